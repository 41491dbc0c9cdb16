#include "zivudid/component/measure/model/HMeasResults.h"

void HMeasResultSet::ClearResults() {
  for (HMeasResult* r : m_results) delete r;
  m_results.clear();
}

bool HMeasResultSet::RemoveResult(const HMeasResult* r) {
  for (auto it = m_results.begin(); it != m_results.end(); ++it)
    if (*it == r) {
      delete *it;
      m_results.erase(it);
      return true;
    }
  return false;
}

const HMeasResult* HMeasResultSet::FindResult(int32_t meaning) const {
  for (const HMeasResult* r : m_results)
    if (r && r->meaning == meaning) return r;
  return nullptr;
}

const HMeasResult* HMeasResultSet::GetResultAt(int32_t index) const {
  return index >= 0 && index < GetResultCount() ? m_results[static_cast<size_t>(index)] : nullptr;
}

int32_t GetDefaultUnit(int32_t meaning) {
  struct Pair {
    int32_t unit;
    int32_t meaning;
  };
  static const Pair kUnits[] = {
      {3002, 0},   {3002, 1},   {3002, 2},   {3002, 3},   {3002, 15},  {3002, 24},   {3002, 25},   {3002, 26},
      {3002, 27},  {3002, 66},  {3002, 67},  {3002, 7},   {3002, 8},   {3002, 9},    {3002, 31},   {10002, 62},
      {10002, 19}, {10002, 48}, {10002, 49}, {10002, 39}, {5002, 41},  {5002, 42},   {5002, 44},   {5002, 34},
      {5002, 36},  {5002, 37},  {5002, 72},  {5002, 73},  {5002, 38},  {5002, 28},   {5002, 32},   {15002, 40},
      {19000, 47}, {4002, 45},  {4002, 46},  {4002, 35},  {13000, 51}, {13000, 52},  {13000, 29},  {13000, 30},
      {13000, 5},  {13000, 53}, {13000, 50}, {14000, 6},  {12000, 22}, {12000, 23},  {12000, 4},   {12000, 69},
      {11000, 21}, {2003, 10},  {17000, 20}, {5000, 71}};
  static_assert(sizeof kUnits / sizeof kUnits[0] == 52);
  for (const Pair& p : kUnits)
    if (p.meaning == meaning) return p.unit;
  return 0;
}
