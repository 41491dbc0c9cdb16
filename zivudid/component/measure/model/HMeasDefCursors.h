#pragma once
// Walks over the pool's item or operation definitions in ascending id
// order, optionally only one package's and one kind's; and quick
// classifications of a definition.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "zivudid/component/measure/model/HMeasPoolDefEx.h"

// Kind filter: 0 every definition; bit 1 user-defined ones; bit 2 measured
// ones, else bit 4 calculated ones.
bool MeasKindFilterAccepts(int32_t filter, int32_t type);

template <typename Def>
class HMeasDefCursor {
 public:
  using Map = std::map<int32_t, std::unique_ptr<Def>>;
  HMeasDefCursor(const Map& map, int32_t packageId, int32_t filter)
      : m_map(map), m_packageId(packageId), m_filter(filter) {}
  bool Next() {
    if (m_first) {
      m_position = m_map.begin();
      m_first = false;
    } else if (m_position != m_map.end()) {
      ++m_position;
    }
    for (; m_position != m_map.end(); ++m_position) {
      const Def* d = m_position->second.get();
      if (!d) continue;
      if (m_packageId != -1 && !d->IsInPackage(m_packageId)) continue;
      if (MeasKindFilterAccepts(m_filter, d->GetType())) return true;
    }
    return false;
  }
  Def* Current() const { return m_position->second.get(); }

 private:
  const Map& m_map;
  bool m_first = true;
  int32_t m_packageId;
  int32_t m_filter;
  typename Map::const_iterator m_position;
};

class HMeasItemDefIterator : public HMeasDefCursor<HBaseMeasItemDefEx> {
 public:
  HMeasItemDefIterator(const HMeasPoolDefEx* pool, int32_t packageId, int32_t filter, int32_t extra)
      : HMeasDefCursor(pool->Items(), packageId, filter), m_extra(extra) {}
  HMeasItemDefIterator(const HMeasPoolDefEx* pool, int32_t filter, int32_t extra)
      : HMeasItemDefIterator(pool, -1, filter, extra) {}
  int32_t Extra() const { return m_extra; }

 private:
  int32_t m_extra;
};

class HMeasOpDefIterator : public HMeasDefCursor<HBaseMeasOpDef> {
 public:
  HMeasOpDefIterator(const HMeasPoolDefEx* pool, int32_t filter) : HMeasOpDefIterator(pool, -1, filter) {}
  HMeasOpDefIterator(const HMeasPoolDefEx* pool, int32_t packageId, int32_t filter)
      : HMeasDefCursor(pool->Ops(), packageId, filter) {}
};

// 0 the general package, 1 package 7 and the species OB packages 10 to 15,
// 2 every other.
int32_t GetPackageClass(int32_t packageId);
// The class of the package an operation files itself under; an operation
// the pool does not have counts as the general package.
int32_t GetOpPackageClass(int32_t operationId);
// 10 heart-rate items, 9 Simpson disk items, else 0, by their id text.
int32_t GetOpResultKindBySuffix(const HBaseMeasItemDefEx& item);
// The items a calculated item's formula reads, in the formula's order;
// none for a formula over the values its own steps measure.
std::vector<int32_t> CalcItemOperandIds(const HBaseMeasItemDefEx& item);
// Whether the formula reads the item, directly or through the calculated
// items of the pool it reads. Each item is walked once, without recursion,
// so a ring or a long chain of formulas from a damaged file ends.
bool FormulaReadsItem(const HFormulaDefEx& formula, int32_t itemId);
