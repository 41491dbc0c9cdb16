/*
 * Keeps a dependency graph in a fixed array of slots and works out the order in which dependents
 * follow a changed item. An edge is recorded at both ends, as a prerequisite on one node and a
 * dependent on the other, and prerequisiteCount moves with the prerequisite list, so a change must
 * touch all of them. Init comes first, since without slots nothing can be stored. TopoOrder
 * gathers the affected ids through CollectDependents and releases them as their counts run out;
 * ExportGraphView runs it from the roots.
 */
#include "zivudid/framework/commontool/HDepGraph.h"

#include <algorithm>
#include <map>

namespace {

// A list never reports the node's own id as present (self-edges are added
// again on every call, as the parameter tables have always relied on).
bool ListHas(const HDList<int32_t>& list, int32_t value, int32_t owner) {
  return value != owner && list.Contains(value);
}

}  // namespace

HDepGraph::~HDepGraph() { delete[] m_slots; }

// Discards the whole graph. The capacity then holds until the next Init, as no other method grows
// the array; zero or less leaves no slots, and Ensure answers -1.
void HDepGraph::Init(int32_t capacity) {
  delete[] m_slots;
  m_capacity = capacity > 0 ? capacity : 0;
  m_slots = m_capacity > 0 ? new Node[static_cast<size_t>(m_capacity)] : nullptr;
  m_used = 0;
}

// On a miss, slot is the first vacant one, or -1 when the array is full. The scan looks one past
// m_used so that the next unused slot can be offered: with m_used 3, no holes and room left, it
// answers 3.
bool HDepGraph::FindNode(int32_t id, int32_t& slot) const {
  slot = -1;
  for (int32_t i = 0; i <= m_used && i < m_capacity; ++i) {
    if (m_slots[i].id == id && id != kVacant) {
      slot = i;
      return true;
    }
    if (slot < 0 && m_slots[i].id == kVacant) slot = i;
  }
  return false;
}

int32_t HDepGraph::Ensure(int32_t id, bool* created) {
  if (created) *created = false;
  int32_t slot;
  if (FindNode(id, slot)) return slot;
  if (slot < 0 || slot >= m_capacity) return -1;
  // Only an append widens the used range; filling a hole left by RemoveNode does not.
  if (slot == m_used) ++m_used;
  m_slots[slot].id = id;
  m_slots[slot].prerequisiteCount = 0;
  if (created) *created = true;
  return slot;
}

HDepGraph::Node* HDepGraph::Get(int32_t id) {
  int32_t slot;
  return FindNode(id, slot) ? &m_slots[slot] : nullptr;
}

const HDepGraph::Node* HDepGraph::Get(int32_t id) const {
  int32_t slot;
  return FindNode(id, slot) ? &m_slots[slot] : nullptr;
}

void HDepGraph::AddEdge(int32_t x, int32_t y) {
  int32_t sx = Ensure(x), sy = Ensure(y);
  if (sx >= 0) {
    Node& nx = m_slots[sx];
    if (!ListHas(nx.prerequisites, y, x)) {
      nx.prerequisites.PushHead(y);
      ++nx.prerequisiteCount;
    }
  }
  if (sy >= 0) {
    Node& ny = m_slots[sy];
    if (!ListHas(ny.dependents, x, y)) ny.dependents.PushHead(x);
  }
}

// Answers how many prerequisites were handled, including one whose own node found no slot, and 0
// when id itself gets none.
int32_t HDepGraph::AddNode(int32_t id, const int32_t* prerequisites, int32_t n) {
  int32_t sid = Ensure(id);
  if (sid < 0) return 0;
  int32_t handled = 0;
  for (int32_t i = 0; i < n; ++i) {
    int32_t p = prerequisites[i];
    m_slots[sid].prerequisites.PushHead(p);
    ++m_slots[sid].prerequisiteCount;
    int32_t sp = Ensure(p);
    if (sp >= 0 && !ListHas(m_slots[sp].dependents, id, p)) m_slots[sp].dependents.PushHead(id);
    ++handled;
  }
  return handled;
}

void HDepGraph::RemoveEdge(int32_t x, int32_t y) {
  if (Node* nx = Get(x)) {
    // The count drops only when the value really was in the list, so removing an absent edge
    // changes nothing.
    if (nx->prerequisites.RemoveValue(y)) --nx->prerequisiteCount;
  }
  if (Node* ny = Get(y)) ny->dependents.RemoveValue(x);
}

void HDepGraph::RemoveNode(int32_t id) {
  int32_t slot;
  if (!FindNode(id, slot)) return;
  // Copies are walked because, with a self-edge, RemoveValue changes the very list being read.
  for (int32_t d : ToVector(m_slots[slot].dependents)) {
    if (Node* nd = Get(d)) {
      if (nd->prerequisites.RemoveValue(id)) --nd->prerequisiteCount;
    }
  }
  for (int32_t p : ToVector(m_slots[slot].prerequisites)) {
    if (Node* np = Get(p)) np->dependents.RemoveValue(id);
  }
  Node& n = m_slots[slot];
  n.prerequisites.Clear();
  n.dependents.Clear();
  n.id = kVacant;
  n.prerequisiteCount = 0;
  // Only the last slot shortens the range, and by one. A node removed further down leaves a vacant
  // hole, which CollectRoots skips and Ensure can fill again.
  if (slot == m_used - 1) --m_used;
}

bool HDepGraph::HasNoPrerequisites(int32_t id) const {
  const Node* n = Get(id);
  return !n || n->prerequisiteCount == 0;
}

int32_t HDepGraph::PrerequisiteCount(int32_t id) const {
  const Node* n = Get(id);
  return n ? n->prerequisiteCount : 0;
}

std::vector<int32_t> HDepGraph::ToVector(const HDList<int32_t>& list) {
  std::vector<int32_t> v;
  for (auto* n = list.Head(); n; n = n->next) v.push_back(*n->value);
  return v;
}

std::vector<int32_t> HDepGraph::Prerequisites(int32_t id) const {
  const Node* n = Get(id);
  return n ? ToVector(n->prerequisites) : std::vector<int32_t>();
}

std::vector<int32_t> HDepGraph::Dependents(int32_t id) const {
  const Node* n = Get(id);
  return n ? ToVector(n->dependents) : std::vector<int32_t>();
}

void HDepGraph::CollectRoots(HIntSet& set) const {
  set.Clear();
  for (int32_t i = 0; i < m_used && !set.IsFull(); ++i)
    if (m_slots[i].id != kVacant && m_slots[i].prerequisiteCount == 0) set.Add(m_slots[i].id);
}

// Depth first: an id enters the set before its own dependents are explored, so a cycle ends on
// meeting an id already there. The visited marks are not cleared here; TopoOrder resets them
// beforehand, or marks from an earlier walk would cut this one short.
void HDepGraph::CollectDependents(int32_t id, HIntSet& set) {
  Node* n = Get(id);
  if (!n || n->visited || n->dependents.Count() == 0) return;
  for (int32_t d : ToVector(n->dependents)) {
    if (!set.IsFull() && !set.Contains(d)) {
      set.Add(d);
      CollectDependents(d, set);
    }
  }
  n->visited = 1;
}

void HDepGraph::TopoOrder(int32_t id, int32_t* out, int32_t n) {
  out[0] = 0;
  if (m_used == 0) return;
  struct Work {
    int32_t remaining;
    bool released;
  };
  std::vector<Work> work(static_cast<size_t>(m_used));
  for (int32_t i = 0; i < m_used; ++i) work[static_cast<size_t>(i)] = {m_slots[i].prerequisiteCount, false};
  auto workOf = [&](int32_t nodeId) -> Work* {
    int32_t slot;
    return FindNode(nodeId, slot) && slot < m_used ? &work[static_cast<size_t>(slot)] : nullptr;
  };

  int32_t sItems[kSetCapacity];
  HIntSet s(sItems, kSetCapacity);
  s.Add(id);
  for (int32_t i = 0; i < m_used; ++i) m_slots[i].visited = 0;
  CollectDependents(id, s);
  // Nothing but id itself is affected, so out[0] stays 0.
  if (s.Count() == 1) return;

  // Prerequisites outside the affected set do not change, so nobody waits for them. If B needs A
  // and X and only A changed, B's count goes from 2 to 1 and A alone makes it ready.
  for (int32_t i = 0; i < s.Count(); ++i) {
    Work* w = workOf(s.At(i));
    if (!w) continue;
    for (int32_t p : Prerequisites(s.At(i)))
      if (!s.Contains(p)) --w->remaining;
  }

  HQueue<int32_t> queue(m_used);
  int32_t oItems[kSetCapacity];
  HIntSet o(oItems, kSetCapacity);
  queue.Push(id);
  for (;;) {
    int32_t c;
    if (!queue.Pop(c)) {
      // The changed item starts the walk but is not part of the answer.
      o.Remove(id);
      break;
    }
    if (!o.Contains(c)) o.Add(c);
    for (int32_t v : Dependents(c)) {
      Work* r = workOf(v);
      if (!r) continue;
      // The released mark says that a decrement has taken place, so a count reaching 0 queues the
      // node once; a later visit finds 0 without the mark and passes on.
      if (r->remaining > 0) {
        r->released = true;
        --r->remaining;
      }
      if (r->remaining == 0 && r->released) {
        r->released = false;
        queue.Push(v);
      }
    }
    if (!queue.IsEmpty() || o.Count() >= s.Count()) continue;
    // Nothing is ready: release the pending item closest to ready.
    int32_t best = -1;
    Work* bestWork = nullptr;
    for (int32_t i = 0; i < s.Count(); ++i) {
      int32_t cand = s.At(i);
      if (o.Contains(cand)) continue;
      Work* w = workOf(cand);
      if (!w || w->remaining >= 1000) continue;
      if (!bestWork || w->remaining < bestWork->remaining) {
        best = cand;
        bestWork = w;
      }
    }
    if (!bestWork) continue;
    // Negating keeps later decrements away: 2 unresolved become -2, which is neither above nor
    // equal to 0, so the item is not queued again when its prerequisites do arrive.
    bestWork->remaining = -bestWork->remaining;
    bestWork->released = false;
    queue.Push(best);
  }
  o.CopyOut(out, n);
}

void HDepGraph::ExportGraphView(std::vector<HGraphViewNode>& records) {
  constexpr int32_t kMaxIds = 451;
  int32_t rItems[kMaxIds];
  HIntSet roots(rItems, kMaxIds);
  CollectRoots(roots);
  std::vector<int32_t> mItems(static_cast<size_t>(std::max(m_used, 1)));
  HIntSet m(mItems.data(), m_used);
  std::vector<int32_t> order(kSetCapacity + 1);
  for (int32_t i = 0; i < roots.Count() && i < kMaxIds; ++i) {
    m.Add(roots.At(i));
    TopoOrder(roots.At(i), order.data(), kSetCapacity);
    int32_t tItems[kSetCapacity];
    HIntSet t(tItems, kSetCapacity);
    for (int32_t k = 0; k < order[0] && k < kSetCapacity; ++k) t.Add(order[static_cast<size_t>(k) + 1]);
    m.Merge(t);
  }
  std::map<int32_t, int32_t> levels;
  for (int32_t i = 0; i < m.Count() && i < kMaxIds; ++i) {
    int32_t id = m.At(i);
    const Node* node = Get(id);
    if (!node) continue;
    HGraphViewNode rec;
    rec.values[0] = id;
    std::vector<int32_t> pre = ToVector(node->prerequisites), dep = ToVector(node->dependents);
    int32_t np = std::min<int32_t>(static_cast<int32_t>(pre.size()), HGraphViewNode::kMaxPrerequisites);
    int32_t nd = std::min<int32_t>(static_cast<int32_t>(dep.size()), HGraphViewNode::kMaxDependents);
    rec.values[1] = np;
    // The level is one more than the highest among the prerequisites written to the record: levels
    // 0 and 2 give 3. A prerequisite without a level yet, as in a cycle, counts as 0.
    int32_t level = 0;
    for (int32_t k = 0; k < np; ++k) {
      rec.values[3 + k] = pre[static_cast<size_t>(k)];
      auto it = levels.find(pre[static_cast<size_t>(k)]);
      level = std::max(level, 1 + (it != levels.end() ? it->second : 0));
    }
    rec.values[2] = level;
    rec.values[109] = nd;
    for (int32_t k = 0; k < nd; ++k) rec.values[110 + k] = dep[static_cast<size_t>(k)];
    levels[id] = level;
    records.push_back(rec);
  }
}
