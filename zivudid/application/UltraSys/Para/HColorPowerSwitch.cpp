#include "zivudid/application/UltraSys/Para/HColorPowerSwitch.h"

#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HCDspPara.h"
#include "zivudid/application/UltraSys/Para/HCScanPara.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HUICenter.h"

// Named, not anonymous: the folder is compiled as one unit.
namespace colour_power {
// The slots of the kinds: each its own, or one slot for both velocity and
// power kinds of flow and one for both tissue kinds.
constexpr std::array<int32_t, HColorPowerSwitch::kKinds> kOwnSlot = {0, 1, 2, 3};
constexpr std::array<int32_t, HColorPowerSwitch::kKinds> kFlowOrTissueSlot = {1, 1, 3, 3};
constexpr int32_t kFrameInterpId = HCFrameInterp::kObjectId;
// The function items of the kinds' own menus.
constexpr int32_t kKindFunctions[HColorPowerSwitch::kKinds] = {53284, 53283, 53284, 53283};
}  // namespace colour_power

HColorPowerSwitch::HColorPowerSwitch(HObject* parent, int32_t id)
    : HDataParameter(parent, id),
      m_entries{{
          {3591, 24379, colour_power::kOwnSlot, {}},
          {3595, 24373, colour_power::kOwnSlot, {}},
          {HCGain::kObjectId, HCGain::kMailId, colour_power::kOwnSlot, {}},
          {3600, 24385, colour_power::kOwnSlot, {}},
          {HCIP::kObjectId, HCIP::kMailId, colour_power::kOwnSlot, {}},
          {HCBloodStatus::kObjectId, HCBloodStatus::kMailId, colour_power::kOwnSlot, {}},
          {3639, 24408, colour_power::kOwnSlot, {}},
          {3655, 24427, colour_power::kOwnSlot, {}},
          {3640, 24409, colour_power::kFlowOrTissueSlot, {}},
          {colour_power::kFrameInterpId, 24493, colour_power::kOwnSlot, {}},
      }} {
  Configure(kMailId, kTargetMailId, kKinds - 1, 0, 0, false, 0);
  AddDependency(HFeColorMode::kObjectId);
  AddDependency(HScanModePara::kObjectId);
}

const HColorPowerSwitch::Entry* HColorPowerSwitch::Find(int32_t mailId) const {
  for (const Entry& e : m_entries)
    if (e.mailId == mailId) return &e;
  return nullptr;
}

void HColorPowerSwitch::OnMail(HMessage& record) {
  if (record.mailId != kMailId) {
    if (ParaOpOf(record) != ParaOp::kQuery) return;
    const Entry* entry = Find(record.mailId);
    const auto kind = static_cast<int32_t>(record.data);
    if (!entry || kind < 0 || kind >= kKinds) return;
    KeepLiveValues(m_value);
    record.result = entry->kept[static_cast<size_t>(entry->slotOfKind[static_cast<size_t>(kind)])];
    return;
  }
  HDataParameter::OnMail(record);
}

int32_t HColorPowerSwitch::GetDefaultValue() {
  for (Entry& e : m_entries)
    for (size_t slot = 0; slot < e.kept.size(); ++slot) {
      e.kept[slot] = 0;
      if (e.slotOfKind[slot] != static_cast<int32_t>(slot)) continue;
      bool found = false;
      const auto preset = static_cast<int32_t>(QueryPresetValue(e.mailId, found, static_cast<uint32_t>(slot)));
      // Without a preset of its own a kind starts where the value stands
      // (its own default): a gain of 0 would show no flow at all. A preset
      // word the value cannot take (one never stored holds 0) is none: set,
      // it would wrap round to the far end of the range.
      const bool takes = found && preset <= SendMail(e.objectId, e.mailId, ParaOp::kMaximum, 0) &&
                         preset >= SendMail(e.objectId, e.mailId, ParaOp::kMinimum, 0);
      e.kept[slot] = takes ? preset : static_cast<int32_t>(SendMail(e.objectId, e.mailId, ParaOp::kQuery, 0));
    }
  return 0;
}

void HColorPowerSwitch::ResetToDefault() {
  m_value = GetDefaultValue();
  m_previous = m_value;
  UpdateFunctionItems();
}

void HColorPowerSwitch::SetValue(int32_t v) {
  Clamp(v);
  if (v == m_value) return;
  m_previous = m_value;
  m_value = v;
  Update();
}

void HColorPowerSwitch::Recalculate() {
  const auto b = SendMail(HFeColorMode::kObjectId, HFeColorMode::kBColourMail, ParaOp::kQuery, 0);
  const auto m = SendMail(HFeColorMode::kObjectId, HFeColorMode::kMColourMail, ParaOp::kQuery, 0);
  int32_t kind = m_value;
  for (int32_t mode = 1; mode <= kKinds; ++mode)
    if (b == mode || m == mode) {
      kind = mode - 1;
      break;
    }
  SetValue(kind);
}

void HColorPowerSwitch::KeepLiveValues(int32_t kind) {
  for (Entry& e : m_entries)
    e.kept[static_cast<size_t>(e.slotOfKind[static_cast<size_t>(kind)])] =
        static_cast<int32_t>(SendMail(e.objectId, e.mailId, ParaOp::kQuery, 0));
}

void HColorPowerSwitch::Apply() {
  SendMail(HCIP::kObjectId, HCIP::kSaveRowMail, 0, m_previous);
  SendMail(HCBloodStatus::kObjectId, HCBloodStatus::kSaveRowMail, 0, m_previous);
  UpdateFunctionItems();
  KeepLiveValues(m_previous);
  // Frames interpolated between triggered or compounded frames would blur
  // them: the interpolation stays off then.
  const bool noInterpolation = SendMail(ECG_PARAMS_ID, ECG_MAIL_TRIGGER, ParaOp::kQuery, 0) != 0 ||
                               SendMail(HBFrameComp::kObjectId, HBFrameComp::kMailId, ParaOp::kQuery, 0) != 0;
  for (const Entry& e : m_entries) {
    const int32_t kept = e.kept[static_cast<size_t>(e.slotOfKind[static_cast<size_t>(m_value)])];
    SendMail(e.objectId, e.mailId, ParaOp::kSet, e.objectId == colour_power::kFrameInterpId && noInterpolation ? 0 : kept);
  }
  SendMail(HCIP::kObjectId, HCIP::kSwitchRowMail, 0, m_value);
  SendMail(HCBloodStatus::kObjectId, HCBloodStatus::kSwitchRowMail, 0, m_value);
  SendMail(HCScanPara::kColourLineRangeId, HCScanPara::kColourLineRangeMail, ParaOp::kRecalculate, 0);
}

void HColorPowerSwitch::UpdateFunctionItems() {
  // The menus of the other kinds come back and the current kind's goes
  // (an item that is masked is not offered).
  const int32_t current = colour_power::kKindFunctions[m_value];
  for (int32_t function : colour_power::kKindFunctions)
    if (function != current) SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, 0, function);
  SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, 1, current);
}
