/*
 * Breaks a trace operation into separate operations, one for each enabled result that can stand
 * alone, and links them to the trace in the pool. The constructor indexes the trace's entries by
 * item, and later steps use that index to tell which operands the trace holds and which method
 * fits. Split walks the entries and has MakeItemOperation build each operation with the trace's
 * range properties, its curve entry and a method. Entries added to the trace after construction
 * are missing from the index.
 */
#include "zivudid/component/measure/presets/HTraceItemSplitter.h"

#include <utility>
#include <vector>

#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasModeRequirement.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"

namespace {

HMeasPoolDefEx& SplitPool() { return *HMeasPoolDefEx::GetInstance(); }

// The result kind that carries the trace's own curve: never a measurement
// of its own, copied into each one.
constexpr int32_t kCurveResultKind = 69;
// As a method this means none was found; the 255 in the table's left column below is a result kind
// and does yield a method.
constexpr int32_t kNoMethod = 255;
constexpr int32_t kTraceModeMethod = 66, kTraceModeOwnMethod = 32;
constexpr int32_t kPropTraceSplit = 13;
// Calculated items name calculated items; a formula that reaches itself
// again stops here instead of recursing without end.
constexpr int32_t kMaxSubItemDepth = 16;

// Result kind -> measuring method, looked up in this order.
constexpr std::pair<int32_t, int32_t> kMethodOfCode[] = {
    {32, 18}, {41, 18}, {42, 18}, {43, 18}, {70, 18}, {44, 66}, {45, 18}, {46, 66}, {47, 66}, {48, 9},
    {49, 9},  {50, 43}, {51, 43}, {52, 66}, {53, 43}, {21, 11}, {55, 66}, {54, 66}, {255, 43},
};

int32_t TableMethod(int32_t code) {
  for (const auto& [c, method] : kMethodOfCode)
    if (c == code) return method;
  return kNoMethod;
}

HMeasResultEntry Entry(int32_t itemId, int32_t code, uint8_t flagA, uint8_t flagB) {
  HMeasResultEntry e;
  e.itemId = itemId;
  e.code = code;
  e.enabled = flagA;
  e.second = flagB;
  return e;
}

// The operands come in formula order; an item that is not calculated gives an empty list.
std::vector<int32_t> SubItemsOf(const HBaseMeasItemDefEx& item) {
  std::vector<int32_t> out;
  if (const auto* calc = dynamic_cast<const HCalcItemDefEx*>(&item))
    for (const HFormulaRef& ref : calc->FormulaRefs()) out.push_back(ref.itemId);
  return out;
}

}  // namespace

// A null pointer or another kind of operation leaves m_trace null and the index empty, and Split
// then does nothing.
HTraceItemSplitter::HTraceItemSplitter(HBaseMeasOpDef* traceOp) : m_trace(dynamic_cast<HMeasOpDef*>(traceOp)) {
  for (int32_t i = 0; m_trace && i < m_trace->GetEntryCount(); ++i)
    if (const HMeasResultEntry* e = m_trace->GetEntry(i)) m_codes.emplace(e->itemId, e->code);
}

int32_t HTraceItemSplitter::MethodCodeOf(int32_t itemId) const {
  const auto it = m_codes.find(itemId);
  if (it == m_codes.end()) return kNoMethod;
  // A measured result takes its method from the table, so kind 44 gives 66. A calculated one has
  // no kind of its own to look up, so its method is derived from the indexed entries and stays 255
  // if none is set.
  if (it->second != kMeasCalculatedEntry) return TableMethod(it->second);
  int32_t method = kNoMethod;
  DeriveZivudidTraceMethod({itemId}, m_codes, method);
  return method;
}

void HTraceItemSplitter::CopyRangeProperties(HMeasOpDefCustom& target) const {
  if (!m_trace) return;
  for (int32_t key : {MEAS_PROP_LOC, MEAS_PROP_DIST, MEAS_PROP_FETUS}) target.SetProperty(key, m_trace->GetProperty(key));
}

void HTraceItemSplitter::AddCode69Entry(HMeasOpDefCustom& target) const {
  for (int32_t i = 0; m_trace && i < m_trace->GetEntryCount(); ++i)
    if (const HMeasResultEntry* e = m_trace->GetEntry(i); e && e->code == kCurveResultKind) {
      target.AddEntry(Entry(e->itemId, kCurveResultKind, 0, 1), -1);
      return;
    }
}

// Works depth first, operands before the item itself, and skips whatever the trace does not hold.
// If C is calculated from A and B, and B from D, the operation for C lists A, D, B and then C,
// provided the trace has them all.
void HTraceItemSplitter::AddSubItemEntries(int32_t itemId, HMeasOpDefCustom& target, int32_t depth) const {
  const HBaseMeasItemDefEx* item = SplitPool().FindItemDef(itemId);
  // The first call comes with depth 1, so 16 levels are entered and the next one returns.
  if (!item || depth > kMaxSubItemDepth) return;
  for (int32_t sub : SubItemsOf(*item)) {
    const auto known = m_codes.find(sub);
    if (known == m_codes.end()) continue;
    if (SplitPool().FindCalcDef(sub))
      AddSubItemEntries(sub, target, depth + 1);
    else
      target.AddEntry(Entry(sub, known->second, 0, 0), -1);
  }
  if (const auto own = m_codes.find(itemId); own != m_codes.end()) target.AddEntry(Entry(itemId, own->second, 0, 0), -1);
}

// Needs a trace, which Split has checked. The id is drawn and noted before the kind is known, so
// it comes back even when no operation was made and the caller must look it up in the pool.
int32_t HTraceItemSplitter::MakeItemOperation(const HBaseMeasItemDefEx& item, int32_t itemId, int32_t secondWord,
                                              uint8_t flagA, uint8_t flagB) {
  const int32_t newId = SplitPool().Generator()->NextId(2);
  SplitPool().Generator()->NoteUsedId(2, newId);
  const int32_t package = m_trace->GetProperty(MEAS_PROP_PACKAGE);
  const int32_t kind = item.GetType();
  if (!(kind & (MEAS_KIND_MEASURE | MEAS_KIND_CALC))) return newId;
  auto* op = new HMeasOpDefCustom(newId, item.GetName(), package, itemId);
  CopyRangeProperties(*op);
  // An item with both kinds is handled as measured, so its formula is not followed.
  if (kind & MEAS_KIND_MEASURE) {
    const int32_t method = MethodCodeOf(itemId);
    // A measured item replaces method 66 by 32, while a calculated one below keeps 66 and gets 32
    // as its second method.
    op->SetMethod(method == kTraceModeMethod ? kTraceModeOwnMethod : method);
    op->AddEntry(Entry(itemId, secondWord, flagA, flagB), -1);
    AddCode69Entry(*op);
  } else {
    for (int32_t sub : SubItemsOf(item)) {
      const auto known = m_codes.find(sub);
      if (known == m_codes.end()) continue;
      if (SplitPool().FindCalcDef(sub))
        AddSubItemEntries(sub, *op, 1);
      else
        op->AddEntry(Entry(sub, known->second, 0, 0), -1);
    }
    const auto own = m_codes.find(itemId);
    // The result itself goes in after its operands with both flags 1, while they carry 0. Without
    // an entry in the trace it is marked as calculated.
    op->AddEntry(Entry(itemId, own != m_codes.end() ? own->second : kMeasCalculatedEntry, 1, 1), -1);
    AddCode69Entry(*op);
    const int32_t method = MethodCodeOf(itemId);
    op->SetMethod(method);
    if (method == kTraceModeMethod) {
      op->SetProperty(MEAS_PROP_SECOND_METHOD, kTraceModeOwnMethod);
      op->SetOpFlag(0);
    }
  }
  op->SetProperty(kPropTraceSplit, 1);
  // The pool owns the operation once it accepts it; a refused one is deleted here, and its id then
  // finds nothing.
  if (!SplitPool().AddOpDef(op)) delete op;
  return newId;
}

void HTraceItemSplitter::Split() {
  if (!m_trace || !(m_trace->GetType() & MEAS_KIND_MEASURE) || !IsZivudidTraceOp(m_trace)) return;
  std::vector<int32_t> made;
  // Entries are copied first: nothing below may change the trace's list, but
  // the list must not be walked while the pool grows either.
  std::vector<HMeasResultEntry> entries;
  for (int32_t i = 0; i < m_trace->GetEntryCount(); ++i)
    if (const HMeasResultEntry* e = m_trace->GetEntry(i)) entries.push_back(*e);
  for (const HMeasResultEntry& e : entries) {
    // The curve is no result of its own: AddCode69Entry copies it into each operation instead.
    if (!e.enabled || e.code == kCurveResultKind) continue;
    const HBaseMeasItemDefEx* item = SplitPool().FindItemDef(e.itemId);
    if (!item) continue;
    // An item of neither kind makes nothing, and the record names only what was made.
    const int32_t id = MakeItemOperation(*item, e.itemId, e.code, e.enabled, e.second);
    // The lookup drops ids for which nothing was made or the pool refused the operation.
    if (SplitPool().FindOpDef(id)) made.push_back(id);
  }
  const int32_t traceId = m_trace->GetId();
  // Earlier links are removed first, so after a repeated split the trace is linked to the new
  // operations alone, or to none if nothing was made.
  SplitPool().RemoveLinks(traceId);
  SplitPool().SetLinks(traceId, made);
}
