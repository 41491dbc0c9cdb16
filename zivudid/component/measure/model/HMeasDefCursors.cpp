/*
 * Answers questions about single definitions and about what a formula depends on, reading the
 * shared definition pool. The kind filter serves the cursor walks, and the operand list feeds the
 * search through nested formulas.
 */
#include "zivudid/component/measure/model/HMeasDefCursors.h"

#include <cstring>
#include <set>

bool MeasKindFilterAccepts(int32_t filter, int32_t type) {
  if (filter == 0) return true;
  // The user bit narrows the other kinds: user and calculated together refuse a built-in
  // calculated item.
  if ((filter & MEAS_KIND_USER) && !(type & MEAS_KIND_USER)) return false;
  // The measured bit is tested first, so with both kind bits set the calculated one has no effect.
  if (filter & MEAS_KIND_MEASURE) return (type & MEAS_KIND_MEASURE) != 0;
  if (filter & MEAS_KIND_CALC) return (type & MEAS_KIND_CALC) != 0;
  // Exactly the user bit: every user-defined definition. Other bits have no
  // meaning of their own and accept nothing more.
  return filter == MEAS_KIND_USER;
}

int32_t GetPackageClass(int32_t packageId) {
  if (packageId == 1) return 0;
  if (packageId == 7 || (packageId >= 10 && packageId <= 15)) return 1;
  return 2;
}

int32_t GetOpPackageClass(int32_t operationId) {
  const HBaseMeasOpDef* op = HMeasPoolDefEx::GetInstance()->FindOpDef(operationId);
  return GetPackageClass(op ? op->GetProperty(MEAS_PROP_PACKAGE) : 1);
}

int32_t GetOpResultKindBySuffix(const HBaseMeasItemDefEx& item) {
  const char* text = item.GetIdText();
  if (!text) return 0;
  // The mark may stand anywhere in the id text, and case matters.
  if (std::strstr(text, ".HR") || std::strstr(text, ".FHR")) return 10;
  for (const char* disk : {".rs2i", ".rd2i", ".rs4i", ".rd4i"})
    if (std::strstr(text, disk)) return 9;
  return 0;
}

std::vector<int32_t> CalcItemOperandIds(const HBaseMeasItemDefEx& item) {
  std::vector<int32_t> ids;
  // Measured items fail the cast and give an empty list, which ends a branch of the walk below.
  if (const auto* calc = dynamic_cast<const HCalcItemDefEx*>(&item))
    for (const HFormulaRef& r : calc->FormulaRefs()) ids.push_back(r.itemId);
  return ids;
}

bool FormulaReadsItem(const HFormulaDefEx& formula, int32_t itemId) {
  std::vector<int32_t> pending;
  for (const HFormulaRef& r : formula.Refs()) pending.push_back(r.itemId);
  std::set<int32_t> walked;
  const HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  while (!pending.empty()) {
    const int32_t id = pending.back();
    pending.pop_back();
    // Tested before the walked set, so a formula that names the item directly is caught at once.
    if (id == itemId) return true;
    if (!walked.insert(id).second) continue;
    // An id the pool does not know is passed over as having no operands.
    if (const HBaseMeasItemDefEx* def = pool->FindItemDef(id))
      for (int32_t operand : CalcItemOperandIds(*def)) pending.push_back(operand);
  }
  return false;
}
