/*
 * Works out which mode code a set of measurement items requires. Each item code contributes a mask
 * from a small table, formulas are followed down to their operands, and the collected mask is
 * translated back into a mode code through the same table. The mask starts at 1 and only gains
 * bits, so 7 is final. A separate function tells whether an operation, or the one a pseudo
 * operation refers to, uses a trace method.
 */
#include "zivudid/component/measure/model/HMeasModeRequirement.h"

#include <set>

#include "zivudid/component/measure/model/HMeasDefCursors.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"

namespace {
struct ModeRow {
  int32_t itemCode, modeCode, mask;
};
// Read in both directions, so rows with the same mask must keep the same mode code: 1 is 18, 3 is
// 43 and 7 is 66. The 255 row has to stay last, because IsModeTableCode leaves out the final row.
constexpr ModeRow kModeRows[] = {{70, 18, 1}, {41, 18, 1}, {42, 18, 1}, {43, 18, 1}, {44, 66, 7}, {45, 18, 1},
                             {46, 66, 7}, {47, 66, 7}, {48, 66, 7}, {49, 66, 7}, {50, 43, 3}, {51, 43, 3},
                             {52, 66, 7}, {53, 43, 3}, {21, 66, 7}, {55, 66, 7}, {54, 66, 7}, {255, 43, 3}};
constexpr int32_t kNoOwnCode = 255;

bool IsComposite(const HBaseMeasItemDefEx& def) { return (def.GetType() & MEAS_KIND_CALC) != 0; }

struct ModeWalk {
  const HMeasItemCodeMap& codes;
  const HMeasPoolDefEx& pool;
  std::set<int32_t> counted;
  std::set<int32_t> walking;
  int32_t mask = 1;
  int32_t counter = 0;

  void Count(int32_t id, int32_t code) {
    // Counted by id, so an operand shared by two formulas adds to the counter once.
    if (!counted.insert(id).second) return;
    AccumulateModeMask(code, mask, counter);
  }
  void Walk(const HBaseMeasItemDefEx& def) {
    // A formula that reaches itself again is walked once.
    if (mask == 7 || !walking.insert(def.GetId()).second) return;
    for (int32_t sub : CalcItemOperandIds(def)) {
      const HBaseMeasItemDefEx* d = pool.FindItemDef(sub);
      if (!d) continue;
      if (IsComposite(*d)) {
        Walk(*d);
        continue;
      }
      if (auto it = codes.find(sub); it != codes.end()) Count(sub, it->second);
    }
    walking.erase(def.GetId());
  }
};
}  // namespace

bool IsModeTableCode(int32_t code) {
  for (size_t i = 0; i + 1 < std::size(kModeRows); ++i)
    if (kModeRows[i].itemCode == code) return true;
  return false;
}

void AccumulateModeMask(int32_t code, int32_t& mask, int32_t& counter) {
  for (const ModeRow& r : kModeRows) {
    if (r.itemCode != code) continue;
    // Two items of mask 1 together need more than one alone: from mask 1, code 41 gives counter 1
    // and mask 1, then 42 gives counter 2 and mask 3.
    if (counter < 2 && r.mask == 1) ++counter;
    mask = mask > 3 ? 7 : (mask | r.mask | counter);
  }
}

void MaskToModeCode(int32_t mask, int32_t& result) {
  for (const ModeRow& r : kModeRows)
    if (r.mask == mask) result = r.modeCode;
}

void GetItemsModeCode(const std::vector<int32_t>& itemIds, const HMeasItemCodeMap& codes, int32_t& result) {
  ModeWalk w{codes, *HMeasPoolDefEx::GetInstance(), {}, {}};
  for (int32_t id : itemIds) {
    const auto it = codes.find(id);
    if (it == codes.end()) continue;
    const HBaseMeasItemDefEx* def = w.pool.FindItemDef(id);
    if (it->second == kNoOwnCode || (def && IsComposite(*def))) {
      if (def) w.Walk(*def);
    } else {
      w.Count(id, it->second);
    }
  }
  // Code 43 together with another mask 1 item raises the result to 7; only the requested ids are
  // searched, not operands.
  if (w.mask < 4 && w.counter == 2)
    for (int32_t id : itemIds)
      if (auto it = codes.find(id); it != codes.end() && it->second == 43) w.mask = 7;
  MaskToModeCode(w.mask, result);
}

bool IsZivudidTraceOp(const HBaseMeasOpDef* def) {
  if (!def || !(def->GetType() & MEAS_KIND_MEASURE)) return false;
  const HMeasOpDef* measured = dynamic_cast<const HMeasOpDef*>(def);
  if (def->GetType() & MEAS_KIND_PSEUDO) {
    const auto* pseudo = dynamic_cast<const HMeasPseudoOpDef*>(def);
    const HBaseMeasOpDef* ref = pseudo ? HMeasPoolDefEx::GetInstance()->FindRefOpDef(*pseudo) : nullptr;
    // A referred operation the pool lacks is no trace.
    measured = dynamic_cast<const HMeasOpDef*>(ref);
  }
  return measured && IsZivudidTraceMethod(measured->GetMethod());
}
