#include "zivudid/application/UltraSys/Para/HTimeLineScanPara.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"

namespace {
constexpr int32_t kSlotMails[] = {24509, 24510};
constexpr int32_t kTissueSlotMode = 1;

HPwProbeFrq::TableSource& TableSourceSlot() {
  static HPwProbeFrq::TableSource source;
  return source;
}
}  // namespace

HMScanPara::HMScanPara(HObject* parent, int32_t id) : HObject(parent, id) { new HMDESpeed(this); }

HPWScanPara::HPWScanPara(HObject* parent, int32_t id) : HObject(parent, id) {
  new HPwScale(this);
  new HPwProbeFrq(this);
  new HPwHprfSwitch(this);
  new HPwBCSync(this);
}

HPwHprfSwitch::HPwHprfSwitch(HObject* parent) : HDataParameter(parent, kObjectId) {
  Configure(kMailId, kTargetMailId, 1, 0, 1, true, 0);
}

void HPwHprfSwitch::OnMail(HMessage& record) {
  if (record.mailId == GetMailId()) {
    const uint8_t op = ParaOpOf(record);
    if (op == ParaOp::kStepUp || op == ParaOp::kStepUpBy) {
      StepUp();
      record.result = m_value;
      return;
    }
    if (op == ParaOp::kStepDown || op == ParaOp::kStepDownBy) {
      StepDown();
      record.result = m_value;
      return;
    }
  }
  HDataParameter::OnMail(record);
}

void HPwHprfSwitch::ResetToDefault() {
  m_minimum = 0;
  m_maximum = 1;
  HDataParameter::ResetToDefault();
}

void HPwHprfSwitch::Apply() { HFeParamFacade::SetHprf(m_value != 0); }

HCWScanPara::HCWScanPara(HObject* parent, int32_t id) : HObject(parent, id) { new HCwScale(this); }

// ------------------------------------------------------------------ M speed

HMDESpeed::HMDESpeed(HObject* parent) : HDataParameter(parent, kObjectId) {
  Configure(kMailId, kTargetMailId, 3, 1, 1, true, 0);
}

int32_t HMDESpeed::SpeedFactor(int32_t value) {
  static constexpr int32_t kFactors[] = {0, 4, 8, 16};
  return value >= 0 && value <= 3 ? kFactors[value] : 0;
}

void HMDESpeed::OnMail(HMessage& record) {
  if (IsOwnMail(record.mailId) && ParaOpOf(record) == ParaOp::kQueryAlt) {
    record.result = SpeedFactor(GetValue());
    return;
  }
  HDataParameter::OnMail(record);
}

void HMDESpeed::Apply() { HFeParamFacade::SetMSpeed(SpeedFactor(GetValue())); }

// ---------------------------------------------------------------- PW scale

HPwScale::HPwScale(HObject* parent) : HDataParameter(parent, kObjectId) {
  Configure(24369, 1915, kLevels - 1, 0, 1, false, 0);
  m_available.fill(1);
}

bool HPwScale::Available(int32_t level) const {
  return level >= m_minimum && level <= m_maximum && level >= 0 && level < kLevels &&
         m_available[static_cast<size_t>(level)] != 0;
}

int32_t HPwScale::AvailableNear(int32_t level) const {
  for (int32_t i = std::min(level, m_maximum); i >= m_minimum; --i)
    if (Available(i)) return i;
  for (int32_t i = level + 1; i <= m_maximum; ++i)
    if (Available(i)) return i;
  return std::clamp(level, m_minimum, m_maximum);
}

void HPwScale::Clamp(int32_t& v) {
  HDataParameter::Clamp(v);
  v = AvailableNear(v);
}

int32_t HPwScale::GetDefaultValue() { return PresetDefaultOr(kFactoryLevel); }

void HPwScale::StepUp() {
  for (int32_t i = m_value + 1; i <= m_maximum; ++i)
    if (Available(i)) return ChangeTo(i);
}

void HPwScale::StepDown() {
  for (int32_t i = m_value - 1; i >= m_minimum; --i)
    if (Available(i)) return ChangeTo(i);
}

void HPwScale::OnMail(HMessage& record) {
  const uint8_t op = ParaOpOf(record);
  if (IsOwnMail(record.mailId) && (op == ParaOp::kMinimum || op == ParaOp::kMaximum)) {
    int32_t found = -1;
    for (int32_t i = m_minimum; i <= m_maximum; ++i)
      if (Available(i) && (found < 0 || op == ParaOp::kMaximum)) found = i;
    record.result = std::max(found, 0);
    return;
  }
  if (record.mailId == kAvailabilityMail) {
    if (const auto* table = reinterpret_cast<const uint8_t*>(record.data)) {
      std::copy(table, table + kLevels, m_available.begin());
      SetValue(m_value);
    }
    return;
  }
  if (record.mailId == kLevelMail) {
    if (record.param == 69) {
      SetValue(GetDefaultValue());
      return;
    }
    int32_t v = static_cast<int32_t>(record.data);
    Clamp(v);
    m_value = v;
    Update();
    return;
  }
  HDataParameter::OnMail(record);
}

void HPwScale::Apply() { HFeParamFacade::SetPwScale(GetValue()); }

// ---------------------------------------------------------------- CW scale

HCwScale::HCwScale(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, kSteps - 1, 0, 1, false, 0);
}

int32_t HCwScale::GetDefaultValue() { return PresetDefaultOr(kFactoryStep); }

void HCwScale::OnMail(HMessage& record) {
  if (record.mailId == kLimitsMail) {
    // Limits outside the front end's table would let the value leave it.
    const auto limits = static_cast<uint32_t>(record.data);
    SetRange(std::min<int32_t>(static_cast<int16_t>(limits >> 16), kSteps - 1),
             std::max<int32_t>(static_cast<int16_t>(limits & 0xFFFF), 0));
    return;
  }
  HDataParameter::OnMail(record);
}

void HCwScale::Apply() { HFeParamFacade::SetCwScale(GetValue()); }

// ----------------------------------------------------------------- PW/B sync

HPwBCSync::HPwBCSync(HObject* parent) : HBoolParameter(parent, kObjectId) { Configure(24547, 2045, false); }

// ------------------------------------------------------------ PW frequency

void HPwProbeFrq::SetTableSource(TableSource source) { TableSourceSlot() = std::move(source); }

HPwProbeFrq::HPwProbeFrq(HObject* parent) : HDataParameter(parent, kObjectId) {
  Configure(24403, 1948, 1, 0, 1, true, 0);
  AddDependency(ColorModeMail::kObject);
}

int32_t HPwProbeFrq::SlotOfColourMode() {
  return SendMail(ColorModeMail::kObject, ColorModeMail::kTvdState, ParaOp::kQuery, 0) == kTissueSlotMode ? 1 : 0;
}

void HPwProbeFrq::SelectSlot(int32_t slot) {
  m_slot = slot;
  const size_t s = Index(slot);
  m_minimum = m_min[s];
  m_maximum = m_max[s];
  m_value = m_saved[s];
}

void HPwProbeFrq::ResetToDefault() {
  if (TableSourceSlot()) {
    m_table = TableSourceSlot()();
  } else {
    HFeParamFacade::GetPwFrequencyTable(m_table.mhz.data(), m_table.valid.data());
  }
  for (size_t s = 0; s < 2; ++s) {
    const int32_t first = static_cast<int32_t>(2 * s);
    m_min[s] = first;
    // The slot ends where its run of valid entries from the first ends.
    int32_t last = first - 1;
    while (last + 1 <= first + 1 && m_table.valid[static_cast<size_t>(last + 1)]) ++last;
    // A slot without a valid entry keeps its first index: an index below it
    // would leave the table.
    m_max[s] = std::max(last, first);
    bool found = false;
    m_saved[s] = static_cast<int32_t>(QueryPresetValue(kSlotMails[s], found));
  }
  SelectSlot(SlotOfColourMode());
  Clamp(m_value);
  Update();
}

void HPwProbeFrq::Recalculate() {
  m_saved[Index(m_slot)] = m_value;
  const int32_t before = m_value;
  SelectSlot(SlotOfColourMode());
  Clamp(m_value);
  if (m_value != before) Update();
}

void HPwProbeFrq::Apply() { HFeParamFacade::SetPwFrequency(GetValue()); }

void HPwProbeFrq::OnMail(HMessage& record) {
  const uint8_t op = ParaOpOf(record);
  if (IsOwnMail(record.mailId)) {
    if (op == ParaOp::kQueryAlt) {
      const size_t i = static_cast<size_t>(std::clamp(m_value, 0, 3));
      record.result = static_cast<intptr_t>(std::trunc(m_table.mhz[i] * 1000000.0 + 0.5));
      return;
    }
    if (op == 5) {
      SendValue();
      return;
    }
  }
  for (int32_t s = 0; s < 2; ++s) {
    if (record.mailId != kSlotMails[s] || op != ParaOp::kQuery) continue;
    record.result = s == m_slot ? m_value : m_saved[static_cast<size_t>(s)];
    return;
  }
  HDataParameter::OnMail(record);
}
