#pragma once
// Which items depend on which, by 32-bit ids, and in which order to recompute
// them when one changes. An edge x -> y means x depends on y. Cycles are
// tolerated: when no item is ready, the pending item with the fewest
// unresolved prerequisites is released next.
#include <cstdint>
#include <vector>

#include "zivudid/framework/commontool/HContainers.h"

// Diagnostic export record: [0] id, [1] prerequisite count n, [2] level,
// [3..] prerequisites (room for 106), [109] dependent count m, [110..]
// dependents (room for 450).
struct HGraphViewNode {
  static constexpr int kMaxPrerequisites = 106;
  static constexpr int kMaxDependents = 450;
  int32_t values[560] = {};
};

class HDepGraph {
 public:
  static constexpr int32_t kVacant = -100;
  static constexpr int32_t kSetCapacity = 450;

  HDepGraph() = default;
  ~HDepGraph();
  HDepGraph(const HDepGraph&) = delete;
  HDepGraph& operator=(const HDepGraph&) = delete;

  void Init(int32_t capacity);
  bool FindNode(int32_t id, int32_t& slot) const;
  void AddEdge(int32_t x, int32_t y);
  int32_t AddNode(int32_t id, const int32_t* prerequisites, int32_t n);
  int32_t AddNodeCounted(int32_t id, const int32_t* counted) { return AddNode(id, counted + 1, counted[0]); }
  void RemoveEdge(int32_t x, int32_t y);
  void RemoveNode(int32_t id);
  bool HasNoPrerequisites(int32_t id) const;
  void CollectRoots(HIntSet& set) const;
  void CollectDependents(int32_t id, HIntSet& set);
  // out[0] = the number of ids to recompute after id, out[1..] at most n of them.
  void TopoOrder(int32_t id, int32_t* out, int32_t n);
  void ExportGraphView(std::vector<HGraphViewNode>& records);

  int32_t Used() const { return m_used; }
  int32_t Capacity() const { return m_capacity; }
  int32_t PrerequisiteCount(int32_t id) const;
  // The prerequisite or dependent ids of a node in list order.
  std::vector<int32_t> Prerequisites(int32_t id) const;
  std::vector<int32_t> Dependents(int32_t id) const;

 private:
  struct Node {
    int32_t id = kVacant;
    int32_t prerequisiteCount = 0;
    HDList<int32_t> prerequisites;
    HDList<int32_t> dependents;
    uint8_t visited = 0;
  };
  // Creates the node when absent; answers its slot or -1.
  int32_t Ensure(int32_t id, bool* created = nullptr);
  Node* Get(int32_t id);
  const Node* Get(int32_t id) const;
  static std::vector<int32_t> ToVector(const HDList<int32_t>& list);

  Node* m_slots = nullptr;
  int32_t m_used = 0;
  int32_t m_capacity = 0;
};
