/*
 * Keeps the M trace's grey maps and the position chosen among them, and hands both to the parent
 * image as one value. Mail steps or sets the position, and the store refills the maps; a recorded
 * position or a dialog's edit goes in without a report. The maps share one list of live objects,
 * through which a store change reaches the other traces' maps.
 */
#include "zivudid/component/imaging/image/HMGrayMap.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "zivudid/application/UltraSys/Para/HParaField.h"
#include "zivudid/component/imaging/image/HBPseudoColor.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"

namespace {
// The traces' maps there are (application thread only), which a map stored
// from any picture reaches.
std::vector<HMGrayMap*>& LiveMaps() {
  static std::vector<HMGrayMap*> maps;
  return maps;
}
}  // namespace

HMGrayMap::HMGrayMap(HObject* image) : HObject(image, kLocalId) {
  // Neither remapped nor rejected: the curve alone, as it always drew.
  for (int32_t p = 1; p <= kPositions; ++p) BuildCurve(p, m_value.entries[p - 1].curve);
  m_value.selection = kDefaultPosition;
  LiveMaps().push_back(this);
}

HMGrayMap::~HMGrayMap() {
  std::vector<HMGrayMap*>& maps = LiveMaps();
  // A destroyed map must leave the list, or the next store change would follow a dangling pointer.
  maps.erase(std::remove(maps.begin(), maps.end(), this), maps.end());
}

void HMGrayMap::BuildCurve(int32_t position, uint8_t* out256) {
  // Position 1 gives g = 1 + 0.1 x (1 - 6) = 0.5 and position 18 gives 2.2. With g at 0.5, level
  // 64 becomes about 128.
  const double g = 1.0 + 0.1 * (std::clamp(position, 1, kPositions) - kDefaultPosition);
  for (int32_t i = 0; i < 256; ++i)
    out256[i] = static_cast<uint8_t>(std::lround(255.0 * std::pow(i / 255.0, g)));
}

void HMGrayMap::OnMail(HMessage& record) {
  if (!IsOwnMail(record.mailId)) {
    HObject::OnMail(record);
    return;
  }
  HParaIntField field;
  field.Init(kPositions, 1, 1, true, kMailId, kTargetMailId);
  const int32_t before = m_value.selection;
  record.result = field.Handle(record, m_value.selection);
  if (m_value.selection == before) return;
  Report(HImgIds::kNoteDispValue);
}

void HMGrayMap::ResetToDefault() {
  // Maps and position are both replaced before the single report, so the image is not handed new
  // maps with the old position.
  LoadGrayMapEntries(m_value, kStoreRow, QueryExamKey(*this));
  m_value.selection = PresetGrayMapNumber(*this, kMailId, kPresetKind);
  Report(HImgIds::kNoteStoreDispValue);
}

void HMGrayMap::TakeStoredMap(int32_t storeNumber) {
  if (storeNumber >= 1 && TakeStoredGrayMaps(m_value, kStoreRow, QueryExamKey(*this), storeNumber))
    Report(HImgIds::kNoteDispValue);
}

void HMGrayMap::TakeStoredMapEverywhere(int32_t row, int32_t storeNumber) {
  if (row != kStoreRow) return;
  // An image drawing its changed map may make or end others: walk a copy,
  // and only the maps that are still there.
  const std::vector<HMGrayMap*> maps = LiveMaps();
  for (HMGrayMap* m : maps) {
    const std::vector<HMGrayMap*>& live = LiveMaps();
    if (std::find(live.begin(), live.end(), m) != live.end()) m->TakeStoredMap(storeNumber);
  }
}

void HMGrayMap::Report(int32_t note) {
  // The struct lives on the stack, so a receiver must not keep its address after the call.
  HImgParaValue v{kTargetMailId, 0, reinterpret_cast<intptr_t>(&m_value)};
  NotifyParent(note, 0, reinterpret_cast<intptr_t>(&v));
}

void HMGrayMap::TakePosition(int32_t position) {
  if (position >= 1 && position <= kPositions) m_value.selection = position;
}

void HMGrayMap::TakeEdit(const uint8_t* curve, int32_t remap, int32_t reject) {
  TakeGrayMapEdit(m_value, curve, remap, reject);
}
