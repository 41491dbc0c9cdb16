/*
 * Keeps one dependency graph per measurement package, built from the definition pool. Add creates
 * an entry and fills it, Find fills a held one again after definitions change, and GetGraph lends
 * out the graph, which the entry goes on owning.
 */
#include "zivudid/component/measure/model/HItemListCache.h"

#include "zivudid/component/measure/model/HMeasDefCursors.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"

namespace {
// Two OB items whose values also follow item 38037, both ways.
constexpr int32_t kLinkedTo = 38037;
}  // namespace

void HItemListCache::Build(Entry& e) {
  const HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  int32_t count = 0;
  for (HMeasItemDefIterator it(pool, e.category, 0, 0); it.Next();) ++count;
  // A package without items keeps the graph it had.
  if (count == 0) return;
  // This frees the package's former graph, so a pointer taken from GetGraph before a rebuild must
  // be fetched again.
  e.graph = std::make_unique<HDepGraph>();
  e.graph->Init(count + 10);
  for (HMeasItemDefIterator it(pool, e.category, MEAS_KIND_CALC, 0); it.Next();) {
    const HBaseMeasItemDefEx* item = it.Current();
    const std::vector<int32_t> operands = CalcItemOperandIds(*item);
    // Calculated items whose formula names no items get no node here.
    if (!operands.empty()) e.graph->AddNode(item->GetId(), operands.data(), static_cast<int32_t>(operands.size()));
    const int32_t id = item->GetId();
    if (id == ConvertToNewMeasId(38034) || id == ConvertToNewMeasId(38036)) {
      e.graph->AddEdge(id, kLinkedTo);
      e.graph->AddEdge(kLinkedTo, id);
    }
  }
}

void HItemListCache::Add(int32_t category) {
  for (const Entry& e : m_entries)
    if (e.category == category) return;
  // At the limit of 17 a further package is dropped silently, and GetGraph then answers null for
  // it.
  if (Count() >= kMaxCategories) return;
  m_entries.push_back({category, nullptr});
  Build(m_entries.back());
}

int32_t HItemListCache::Find(int32_t category) {
  for (Entry& e : m_entries)
    if (e.category == category) {
      Build(e);
      break;
    }
  return Count();
}

HDepGraph* HItemListCache::GetGraph(int32_t category) const {
  for (const Entry& e : m_entries)
    if (e.category == category) return e.graph.get();
  return nullptr;
}

HItemListCache& GetItemListCache() {
  // Never destroyed: the pool it reads outlives every user.
  static HItemListCache* cache = new HItemListCache;
  return *cache;
}
