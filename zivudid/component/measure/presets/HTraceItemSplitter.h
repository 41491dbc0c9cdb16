#pragma once
// A spectrum trace yields many results at once. When the user asks for its
// results as menus of their own, each enabled result becomes a user
// measurement that yields that one result (and what it is computed from);
// the pool records them as the trace's split, so that a later split or the
// trace's removal takes them away again.
#include <cstdint>
#include <map>

class HBaseMeasOpDef;
class HMeasOpDef;
class HMeasOpDefCustom;
class HBaseMeasItemDefEx;

class HTraceItemSplitter {
 public:
  explicit HTraceItemSplitter(HBaseMeasOpDef* traceOp);
  // Does nothing unless the operation is a measurement and a spectrum trace.
  void Split();
  // 255 for an item the trace has no result for or whose code the table lacks.
  int32_t MethodCodeOf(int32_t itemId) const;

 private:
  void CopyRangeProperties(HMeasOpDefCustom& target) const;
  void AddCode69Entry(HMeasOpDefCustom& target) const;
  void AddSubItemEntries(int32_t itemId, HMeasOpDefCustom& target, int32_t depth) const;
  int32_t MakeItemOperation(const HBaseMeasItemDefEx& item, int32_t itemId, int32_t secondWord, uint8_t flagA,
                            uint8_t flagB);

  HMeasOpDef* m_trace = nullptr;
  // Item id -> the result kind of its first entry in the trace.
  std::map<int32_t, int32_t> m_codes;
};
