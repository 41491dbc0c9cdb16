#include "zivudid/component/imaging/image/HBPseudoColor.h"

#include <algorithm>

#include "zivudid/application/UltraSys/Para/HParaField.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HMGrayMap.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"

namespace {

// The B image's kind in the preset's high byte.
constexpr int32_t kBImageKind = 0;

}  // namespace

// ---------------------------------------------------------------- grey maps

HPostProcess::HPostProcess(HObject* parent) : HObject(parent, kLocalId) {}

void HPostProcess::OnMail(HMessage& record) {
  if (!Takes(record.mailId)) {
    HObject::OnMail(record);
    return;
  }
  HParaIntField field;
  field.Init(kMaps, 1, 1, true, kNumberMail, kNumberTarget);
  const int32_t before = m_set.selection;
  record.result = field.Handle(record, m_set.selection);
  if (m_set.selection != before) Report(HImgIds::kNoteDispValue);
}

void HPostProcess::ResetToDefault() {
  // The same family of curves as the M trace's: the straight one in the
  // middle, lifting the weak echoes below it and pressing them above.
  for (int32_t n = 1; n <= kMaps; ++n) {
    HGrayMapEntry& e = m_set.entries[n - 1];
    HMGrayMap::BuildCurve(n, e.curve);
    e.first = 0;
    e.second = 0;
  }
  int32_t found = 0;
  const intptr_t preset = QueryImagePreset(*this, kNumberMail, kBImageKind, found);
  m_set.selection = found ? std::clamp(static_cast<int32_t>(preset), 1, kMaps) : HMGrayMap::kDefaultPosition;
  Report(HImgIds::kNoteStoreDispValue);
}

void HPostProcess::TakeEdit(const uint8_t* curve, int32_t remap, int32_t reject) {
  if (m_set.selection < 1 || m_set.selection > kMaps) return;
  HGrayMapEntry& e = m_set.entries[m_set.selection - 1];
  if (curve) std::copy_n(curve, sizeof e.curve, e.curve);
  e.first = remap;
  e.second = reject;
}

void HPostProcess::Report(int32_t note) {
  ReportToImage(*this, note, kSetTarget, reinterpret_cast<intptr_t>(&m_set));
  ReportToImage(*this, note, kNumberTarget, m_set.selection);
}

// ---------------------------------------------------------------- tint

HBPseudoColor::HBPseudoColor(HObject* image) : HObject(image, kLocalId), m_grayMaps(new HPostProcess(this)) {}

bool HBPseudoColor::Takes(int32_t mailId) {
  return mailId == kIndexMail || mailId == kSwitchMail || HPostProcess::Takes(mailId);
}

int32_t HBPseudoColor::MaximumIndex() {
  const HSpectrumTints* tints = GetSpectrumTints();
  return tints && tints->count ? std::max(tints->count(QueryExamKey(*this)), 0) : 0;
}

void HBPseudoColor::OnMail(HMessage& record) {
  if (HPostProcess::Takes(record.mailId)) {
    m_grayMaps->OnMail(record);
    return;
  }
  const int32_t index = m_index;
  const uint8_t on = m_on;
  if (record.mailId == kIndexMail) {
    HParaIntField field;
    field.Init(MaximumIndex(), 0, 1, true, kIndexMail, kIndexTarget);
    record.result = field.Handle(record, m_index);
    if (m_index != index) m_on = m_index != 0 ? 1 : 0;
  } else if (record.mailId == kSwitchMail) {
    record.result = HParaSwitchField(kSwitchMail, kSwitchTarget).Handle(record, m_on);
    // Without a tint map there is nothing to switch on.
    if (m_on && MaximumIndex() == 0) m_on = 0;
    if (m_on && m_index == 0) m_index = 1;
  } else {
    HObject::OnMail(record);
    return;
  }
  if (index == m_index && on == m_on) return;
  Report(HImgIds::kNoteDispValue);
}

void HBPseudoColor::ResetToDefault() {
  int32_t found = 0;
  const intptr_t index = QueryImagePreset(*this, kIndexMail, kBImageKind, found);
  m_index = found ? std::clamp(static_cast<int32_t>(index), 0, MaximumIndex()) : 0;
  m_on = m_index != 0 ? 1 : 0;
  m_grayMaps->ResetToDefault();
  Report(HImgIds::kNoteStoreDispValue);
}

bool HBPseudoColor::TintTable(uint32_t* out256) {
  const HSpectrumTints* tints = GetSpectrumTints();
  return m_on && tints && tints->table && tints->table(QueryExamKey(*this), std::max(m_index, 1), out256);
}

void HBPseudoColor::Report(int32_t note) {
  // The switch last: the image draws its palette once both are stored.
  ReportToImage(*this, note, kIndexTarget, m_index);
  ReportToImage(*this, note, kSwitchTarget, m_on);
}
