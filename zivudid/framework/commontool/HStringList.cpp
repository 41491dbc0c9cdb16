#include "zivudid/framework/commontool/HStringList.h"

#include <algorithm>
#include <cstring>

namespace {

char* Copy(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text) + 1;
  char* c = new char[n];
  std::memcpy(c, text, n);
  return c;
}

int Compare(const char* a, const char* b) {
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  return std::strcmp(a, b);
}

}  // namespace

void HStringList::Assign(const HStringList& other) {
  Clear();
  m_items.reserve(other.m_items.size());
  for (const char* t : other.m_items) m_items.push_back(Copy(t));
}

void HStringList::Add(const char* text) { m_items.push_back(Copy(text)); }

void HStringList::AddN(const char* text, int32_t n) {
  if (n < 0) n = 0;
  char* c = new char[static_cast<size_t>(n) + 1]();
  if (text) {
    size_t len = strnlen(text, static_cast<size_t>(n));
    std::memcpy(c, text, len);
  }
  m_items.push_back(c);
}

const char* HStringList::GetAt(int32_t i) const {
  if (i < 0 || i >= GetCount()) return nullptr;
  return m_items[static_cast<size_t>(i)];
}

bool HStringList::Contains(const char* text) const {
  for (const char* t : m_items)
    if (Compare(t, text) == 0) return true;
  return false;
}

bool HStringList::RemoveAt(int32_t i) {
  if (i < 0 || i >= GetCount()) return false;
  delete[] m_items[static_cast<size_t>(i)];
  m_items.erase(m_items.begin() + i);
  return true;
}

void HStringList::Clear() {
  for (char* t : m_items) delete[] t;
  m_items.clear();
}

void HStringList::Sort(int32_t order) {
  if (order == 1) {
    std::sort(m_items.begin(), m_items.end(), [](const char* a, const char* b) { return Compare(a, b) < 0; });
  } else {
    std::sort(m_items.begin(), m_items.end(), [](const char* a, const char* b) { return Compare(a, b) > 0; });
  }
}
