#pragma once
// Which imaging parameters depend on which. Every element is a node of one
// process-wide graph (its object id is its node id) and depends on a root
// node; a change of one runs the Recalculate of everything that depends on
// it, directly or through others, once each, each after what it depends on.
// Application thread only, no locks: the graph, the registry that maps a
// node id back to its element and the update pass are shared state.
#include <cstdint>
#include <map>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/framework/commontool/HDepGraph.h"

class HParaDepElem : public HObject {
 public:
  // Joins the parent, becomes a node depending on the root and is entered
  // in the registry (the first element under an id keeps the entry).
  HParaDepElem(HObject* parent, int32_t id);
  // A bare object: no node, no registry entry.
  HParaDepElem() = default;
  ~HParaDepElem() override;

  virtual void UpdateDependents();
  virtual void ResetToDefault() {}
  virtual void Recalculate() {}

 private:
  bool m_isNode = false;
};

class HParaDepGraph {
 public:
  static constexpr int32_t kRootNode = -87654321;
  static constexpr int32_t kNodeCapacity = 1000;
  static constexpr int32_t kRegistrySize = 8192;
  // Cells of the pass's work and scratch lists: the count, then 399 ids.
  static constexpr int32_t kPassCells = 400;

  static HParaDepGraph& Instance();
  virtual ~HParaDepGraph() = default;
  HParaDepGraph(const HParaDepGraph&) = delete;
  HParaDepGraph& operator=(const HParaDepGraph&) = delete;

  // Every structural change forgets the cached dependents lists.
  void AddNode(int32_t id) { AddEdge(id, kRootNode); }
  // id depends on other. An edge naming a node that finds no room in the
  // table is dropped whole.
  void AddEdge(int32_t id, int32_t other);
  void RemoveEdge(int32_t id, int32_t other);
  void RemoveNode(int32_t id);
  bool HasNode(int32_t id) const;
  // out[0] = n, out[1..n] the dependents of id in update order, id itself
  // left out; n is cut to capacity - 1.
  int32_t GetDependents(int32_t id, int32_t* out, int32_t capacity);

  static bool Register(int32_t id, HParaDepElem* element);
  // Clears the entry only while it holds this element.
  static void Unregister(int32_t id, const HParaDepElem* element);
  static HParaDepElem* GetElement(int32_t id);

  // Step 3 of a change: one pass at a time; a change inside a pass extends
  // it at its end instead of starting another.
  void RunUpdatePass(const HParaDepElem& changed);
  void SetPropagation(bool on) { m_propagate = on; }
  bool IsPropagating() const { return m_propagate; }
  bool IsPassRunning() const { return m_passRunning; }
  // Ids a nested change could not append because the work list was full.
  int64_t DroppedIds() const { return m_dropped; }

 private:
  HParaDepGraph();
  const std::vector<int32_t>& CachedDependents(int32_t id);

  HDepGraph m_graph;
  std::map<int32_t, std::vector<int32_t>> m_cache;
  bool m_propagate = true;
  bool m_passRunning = false;
  int32_t m_position = 0;
  int32_t m_work[kPassCells] = {};
  int32_t m_scratch[kPassCells] = {};
  int64_t m_dropped = 0;
};
