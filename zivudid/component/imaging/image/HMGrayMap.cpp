#include "zivudid/component/imaging/image/HMGrayMap.h"

#include <algorithm>
#include <cmath>

#include "zivudid/application/UltraSys/Para/HParaField.h"
#include "zivudid/component/imaging/image/HImg.h"

HMGrayMap::HMGrayMap(HObject* image) : HObject(image, kLocalId) {
  for (int32_t p = 1; p <= kPositions; ++p) {
    HGrayMapEntry& e = m_value.entries[p - 1];
    BuildCurve(p, e.curve);
    e.first = 0;
    e.second = 255;
  }
  m_value.selection = kDefaultPosition;
}

void HMGrayMap::BuildCurve(int32_t position, uint8_t* out256) {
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
  HImgParaValue v{kTargetMailId, 0, reinterpret_cast<intptr_t>(&m_value)};
  NotifyParent(HImgIds::kNoteDispValue, 0, reinterpret_cast<intptr_t>(&v));
}

void HMGrayMap::ResetToDefault() {
  m_value.selection = kDefaultPosition;
  HImgParaValue v{kTargetMailId, 0, reinterpret_cast<intptr_t>(&m_value)};
  NotifyParent(HImgIds::kNoteStoreDispValue, 0, reinterpret_cast<intptr_t>(&v));
}

void HMGrayMap::TakePosition(int32_t position) {
  if (position >= 1 && position <= kPositions) m_value.selection = position;
}
