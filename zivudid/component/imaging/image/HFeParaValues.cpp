
/*
 * Turns what a front-end channel delivers into id and value pairs, hands them to an image as one
 * batch, and answers two lookups, depth and focus, from tables that other parameter objects return
 * by address.
 */
#include "zivudid/component/imaging/image/HFeParaValues.h"

#include <algorithm>
#include <cstring>

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HBFocus.h"
#include "zivudid/application/UltraSys/Para/HDepth.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

std::vector<HImgParaValue> FeParaValues(const HFeParaRecord& record) {
  std::vector<HImgParaValue> values;
  // In the two block mails data is an address, and a null one gives an empty list. For other ids
  // data is the value itself, so a zero still makes one entry.
  if (record.mailId == HolderMail::kPendingBlock) {
    if (const auto* pending = reinterpret_cast<const HFePendingList*>(record.data))
      for (const HFeChangeEntry& e : *pending) values.push_back({e.mailId, 0, e.data});
  } else if (record.mailId == HolderMail::kRecordBlock) {
    if (const auto* whole = reinterpret_cast<const HFeModeRecord*>(record.data))
      for (const auto& [mailId, data] : whole->values) values.push_back({mailId, 0, data});
  } else {
    values.push_back({record.mailId, 0, record.data});
  }
  return values;
}

void SetFeParaValues(HImg& image, const HFeParaRecord& record) {
  std::vector<HImgParaValue> values = FeParaValues(record);
  if (values.empty()) return;
  HChiefChangeScope batch;
  // The batch carries the address of the local vector, which is valid only until SetParaValue
  // returns.
  HImgParaValue all{HImgIds::kBatch, 0, reinterpret_cast<intptr_t>(&values)};
  image.SetParaValue(&all);
}

float DepthOfLevel(HObject& asker, int32_t level, float current) {
  const auto* depths =
      reinterpret_cast<const float*>(asker.SendMail(DEPTH_PARAMETER_ID, DepthMail::kDepthTable, ParaOp::kQuery, 0));
  if (!depths || level < 0 || level >= HFeParamFacade::kDepthLevels) return current;
  return depths[level];
}

void FocusZoneDepths(HObject& asker, int32_t mask, int32_t out[4]) {
  std::fill(out, out + 4, 0);
  const auto* positions = reinterpret_cast<const float*>(asker.SendMail(HBFocus::kObjectId, HBFocus::kPositionsMail, ParaOp::kQuery, 0));
  if (!positions) return;
  int32_t k = 0;
  // Zones are packed from the front: mask 0b10110 puts positions 1, 2 and 4 into out[0] to out[2]
  // and leaves out[3] zero. The memcpy keeps the float's bits, where an assignment would convert
  // it to a whole number.
  for (int32_t bit = 0; bit < HBFocus::kPositions && k < 4; ++bit)
    if (static_cast<uint32_t>(mask) & (1u << bit)) std::memcpy(&out[k++], &positions[bit], sizeof out[0]);
}
