#include "zivudid/application/UltraSys/Para/HParaDepGraph.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

struct RegistryEntry {
  HParaDepElem* element = nullptr;
  bool used = false;
};

std::array<RegistryEntry, HParaDepGraph::kRegistrySize>& Registry() {
  static std::array<RegistryEntry, HParaDepGraph::kRegistrySize> entries;
  return entries;
}

bool InRegistry(int32_t id) { return id >= 1 && id <= HParaDepGraph::kRegistrySize; }

}  // namespace

HParaDepElem::HParaDepElem(HObject* parent, int32_t id) : HObject(parent, id), m_isNode(true) {
  HParaDepGraph::Instance().AddNode(id);
  HParaDepGraph::Register(id, this);
}

HParaDepElem::~HParaDepElem() {
  if (!m_isNode) return;
  HParaDepGraph::Instance().RemoveNode(GetObjectId());
  HParaDepGraph::Unregister(GetObjectId(), this);
}

void HParaDepElem::UpdateDependents() { HParaDepGraph::Instance().RunUpdatePass(*this); }

HParaDepGraph& HParaDepGraph::Instance() {
  static HParaDepGraph graph;
  return graph;
}

HParaDepGraph::HParaDepGraph() { m_graph.Init(kNodeCapacity); }

bool HParaDepGraph::HasNode(int32_t id) const {
  int32_t slot;
  return m_graph.FindNode(id, slot);
}

void HParaDepGraph::AddEdge(int32_t id, int32_t other) {
  const bool had = HasNode(id) && HasNode(other);
  m_graph.AddEdge(id, other);
  // A half-made edge would list a node without room as a dependent.
  if (!had && !(HasNode(id) && HasNode(other))) m_graph.RemoveEdge(id, other);
  m_cache.clear();
}

void HParaDepGraph::RemoveEdge(int32_t id, int32_t other) {
  m_graph.RemoveEdge(id, other);
  m_cache.clear();
}

void HParaDepGraph::RemoveNode(int32_t id) {
  m_graph.RemoveNode(id);
  m_cache.clear();
}

const std::vector<int32_t>& HParaDepGraph::CachedDependents(int32_t id) {
  auto it = m_cache.find(id);
  if (it != m_cache.end()) return it->second;
  std::array<int32_t, HDepGraph::kSetCapacity + 1> out{};
  m_graph.TopoOrder(id, out.data(), HDepGraph::kSetCapacity);
  const int32_t n = std::min(out[0], HDepGraph::kSetCapacity);
  return m_cache.emplace(id, std::vector<int32_t>(out.begin() + 1, out.begin() + 1 + n)).first->second;
}

int32_t HParaDepGraph::GetDependents(int32_t id, int32_t* out, int32_t capacity) {
  if (capacity < 1) return 0;
  const std::vector<int32_t>& list = CachedDependents(id);
  const int32_t n = std::min(static_cast<int32_t>(list.size()), capacity - 1);
  out[0] = n;
  std::copy_n(list.begin(), n, out + 1);
  return n;
}

bool HParaDepGraph::Register(int32_t id, HParaDepElem* element) {
  if (!InRegistry(id)) return false;
  RegistryEntry& e = Registry()[static_cast<size_t>(id - 1)];
  if (e.used) return false;
  e = {element, true};
  return true;
}

void HParaDepGraph::Unregister(int32_t id, const HParaDepElem* element) {
  if (!InRegistry(id)) return;
  RegistryEntry& e = Registry()[static_cast<size_t>(id - 1)];
  if (e.used && e.element == element) e = {};
}

HParaDepElem* HParaDepGraph::GetElement(int32_t id) {
  if (!InRegistry(id)) return nullptr;
  const RegistryEntry& e = Registry()[static_cast<size_t>(id - 1)];
  return e.used ? e.element : nullptr;
}

void HParaDepGraph::RunUpdatePass(const HParaDepElem& changed) {
  if (!m_propagate) return;
  const int32_t id = changed.GetObjectId();
  if (m_passRunning) {
    // The element whose Recalculate runs has its dependents later in the list.
    if (m_work[m_position] == id) return;
    GetDependents(id, m_scratch, kPassCells);
    const int32_t room = kPassCells - 1 - m_work[0];
    const int32_t n = std::min(m_scratch[0], room);
    std::copy_n(m_scratch + 1, n, m_work + 1 + m_work[0]);
    m_work[0] += n;
    if (n < m_scratch[0]) {
      // Dropping is safer than writing past the list; it means a loop of
      // changes that keeps re-listing the same parameters.
      m_dropped += m_scratch[0] - n;
      std::fprintf(stderr, "HParaDepGraph: update list full, %d dependents of %d dropped\n", m_scratch[0] - n, id);
    }
    return;
  }
  m_passRunning = true;
  GetDependents(id, m_work, kPassCells);
  for (m_position = 1; m_position <= m_work[0]; ++m_position)
    if (HParaDepElem* element = GetElement(m_work[m_position])) element->Recalculate();
  m_position = 0;
  m_passRunning = false;
}
