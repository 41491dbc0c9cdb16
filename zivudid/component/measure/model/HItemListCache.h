#pragma once
// For each measurement package one graph of its calculated items and the
// items each is computed from, so that the measurement database finds every
// calculated value that depends on a measured one.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/framework/commontool/HDepGraph.h"

class HItemListCache {
 public:
  static constexpr int32_t kMaxCategories = 17;
  // Builds the package's graph once; a package already held is left.
  void Add(int32_t category);
  // Rebuilds the package's graph when held; answers the number of entries.
  int32_t Find(int32_t category);
  // Null for a package not held or never built.
  HDepGraph* GetGraph(int32_t category) const;
  int32_t Count() const { return static_cast<int32_t>(m_entries.size()); }
  void Clear() { m_entries.clear(); }

 private:
  struct Entry {
    int32_t category;
    std::unique_ptr<HDepGraph> graph;
  };
  static void Build(Entry& entry);
  std::vector<Entry> m_entries;
};

HItemListCache& GetItemListCache();
