/*
 * Keeps one process-wide set of changes keyed by change id, so a repeated change replaces the
 * earlier one. Begin empties the set and advances the collection number, Record and AddChange fill
 * it, and End copies it into a flat array that GetChanges hands out. For delivery the set is taken
 * out whole and goes back only under the collection number it was taken in.
 */
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"

namespace {
std::unique_ptr<HChangeCollector> g_collector;
}

HChangeCollector* HChangeCollector::CreateInstance() {
  g_collector = std::make_unique<HChangeCollector>();
  return g_collector.get();
}

void HChangeCollector::DestroyInstance() { g_collector.reset(); }

HChangeCollector* HChangeCollector::GetInstance() { return g_collector.get(); }

void HChangeCollector::Record(const HIdentifiableVariant& change) {
  if (g_collector) g_collector->AddChange(change);
}

void HChangeCollector::AddChange(const HIdentifiableVariant& change) {
  m_set.insert_or_assign(change.GetChangeId(), change);
}

void HChangeCollector::Begin() {
  m_set.clear();
  m_count = 0;
  ++m_collection;
}

void HChangeCollector::End() {
  m_count = static_cast<int32_t>(m_set.size());
  // The array only grows: after a batch of 10 changes, a batch of 3 reuses it and m_count marks
  // the valid part.
  if (m_capacity < m_count) {
    m_snapshot = std::make_unique<HIdentifiableVariant[]>(static_cast<size_t>(m_count));
    m_capacity = m_count;
  }
  int32_t i = 0;
  for (const auto& entry : m_set) m_snapshot[i++] = entry.second;
}

void HChangeCollector::GetChanges(const HIdentifiableVariant*& changes, int32_t& count) const {
  changes = m_count > 0 ? m_snapshot.get() : nullptr;
  count = m_count;
}

HChangeSet HChangeCollector::TakeChangeSet() {
  HChangeSet taken;
  taken.swap(m_set);
  return taken;
}

void HChangeCollector::PutBackChangeSet(HChangeSet delivered, uint32_t collection) {
  if (collection != m_collection) return;
  // What was recorded during the delivery, outside any batch, is newer.
  for (auto& entry : m_set) delivered.insert_or_assign(entry.first, std::move(entry.second));
  m_set.swap(delivered);
}
