/*
 * Turns changes to the M, PW and CW scan settings into calls on HFeParamFacade. Changes come as
 * mails or as direct calls. The OnMail methods answer the few mails that need special handling and
 * leave the rest to the base class. The classes with irregular values, such as the PW scale and
 * the gate size, override Clamp so that steps, presets and new limits end on an entry that may be
 * used. Parameters that follow others register them with AddDependency and work out their value
 * again in Recalculate. Limits that depend on the image are set first, and the owner places the
 * value afterwards.
 */
#include "zivudid/application/UltraSys/Para/HTimeLineScanPara.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>
#include <utility>

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HParaFunctions.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/application/UltraSys/Para/HSteerPara.h"

namespace {
// Indexed by slot: each mail names the slot's preset in ResetToDefault and also answers a query
// for that slot's value in OnMail.
constexpr int32_t kSlotMails[] = {24509, 24510};
constexpr int32_t kTissueSlotMode = 1;

// The static lives inside the function so that it is constructed on first use, even if a source is
// set during static initialisation elsewhere. An empty source means the front end's own table.
HPwProbeFrq::TableSource& TableSourceSlot() {
  static HPwProbeFrq::TableSource source;
  return source;
}
}  // namespace

HMScanPara::HMScanPara(HObject* parent, int32_t id) : HObject(parent, id) {
  new HMDESpeed(this);
  new HMDispPointRange(this);
}

// No pointer to the children is kept: they get this group as parent, and siblings are found by
// object id, as DefaultHprfInputs does.
HPWScanPara::HPWScanPara(HObject* parent, int32_t id) : HObject(parent, id) {
  new HPwScale(this);
  new HPwProbeFrq(this);
  new HDopFocus(this);
  new HPwSteer(this);
  new HPwHprfSampGate(this);
  new HPwHprfSwitch(this);
  new HPwBCSync(this);
}

HDopFocus::HDopFocus(HObject* parent) : HDataParameter(parent, kObjectId) {
  Configure(kMailId, kTargetMailId, 15, 0, 1, false, 0);
  for (int32_t node : {HPwSampleGatePos::kObjectId, HCwGatePos::kObjectId, SCAN_MODE_PARAMETER_ID, HPwProbeFrq::kObjectId})
    AddDependency(node);
}

// The depth table and gate depth are refreshed even when the pick stays the same, so Depths() and
// GateDepth() describe the latest pick, while Update runs only for a new index.
void HDopFocus::Recalculate() {
  HFeParamFacade::FillZivudidFocusTable(m_depths);
  // The gate in force (CW's while CW scans), not a gate held while the user
  // drags it: a focus picked ahead of its gate would send the probe a new
  // sequence at every focus the drag passes.
  m_gateCm = HFeParamFacade::GetZivudidGate();
  const int32_t index = HFeParamFacade::ZivudidFocusForDepth(m_gateCm);
  if (index == m_value) return;
  m_value = index;
  Update();
}

// There is no preset for the focus. Recalculate returns early when the pick equals the stored
// value, so the explicit Apply makes sure the front end gets the focus after a reset.
void HDopFocus::ResetToDefault() {
  Recalculate();
  Apply();
}

void HDopFocus::Apply() { HFeParamFacade::SetZivudidFocus(m_value); }

HPwHprfSwitch::HPwHprfSwitch(HObject* parent) : HDataParameter(parent, kObjectId) {
  Configure(kMailId, kTargetMailId, 1, 0, 1, true, 0);
}

void HPwHprfSwitch::OnMail(HMessage& record) {
  if (record.mailId == GetMailId()) {
    const uint8_t op = ParaOpOf(record);
    // The count in the record is not read: both ops make one step, and the sender gets the value
    // after the step.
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

// The full range is restored before the base reset, so limits narrowed earlier cannot restrict the
// default.
void HPwHprfSwitch::ResetToDefault() {
  m_minimum = 0;
  m_maximum = 1;
  HDataParameter::ResetToDefault();
}

void HPwHprfSwitch::Apply() { HFeParamFacade::SetHprf(m_value != 0); }

HCWScanPara::HCWScanPara(HObject* parent, int32_t id) : HObject(parent, id) {
  new HCwScale(this);
  new HCwFilter(this);
  new HCwResolution(this);
}

HCwResolution::HCwResolution(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, 3, 0, 1, true, 0);
}

void HCwResolution::Apply() { HFeParamFacade::SetCwResolution(m_value); }

HCwFilter::HCwFilter(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, HFeParamFacade::kCwWallFilters - 1, 0, 1, true, 0);
}

void HCwFilter::Apply() { HFeParamFacade::SetCwWallFilter(m_value); }

// ------------------------------------------------------------------ M speed

HMDESpeed::HMDESpeed(HObject* parent) : HDataParameter(parent, kObjectId) {
  Configure(kMailId, kTargetMailId, 3, 1, 1, true, 0);
}

// Speeds 1, 2 and 3 give 4, 8 and 16. Entry 0 only keeps the table aligned with the speed, and a
// value outside the table gives 0 instead of reading past it.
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
  // Until the first availability table arrives, every level counts as allowed.
  m_available.fill(1);
}

// The range tests come before the array access, so any integer may be passed. A level outside the
// current limits is unavailable even if the table marks it.
bool HPwScale::Available(int32_t level) const {
  return level >= m_minimum && level <= m_maximum && level >= 0 && level < kLevels &&
         m_available[static_cast<size_t>(level)] != 0;
}

int32_t HPwScale::Search(int32_t level, int32_t way) const {
  if (m_wrap != 0) {
    for (int32_t n = 1, i = level; n <= m_maximum; ++n) {
      // The remainder of a negative number is negative in C++, hence the added kLevels: from level
      // 0 going down, -1 becomes 29, and from 29 going up, 30 becomes 0.
      i = ((i + way) % kLevels + kLevels) % kLevels;
      if (Available(i)) return i;
    }
    return -1;
  }
  // The walk begins next to level, not on it, so the caller must test level itself first, as Clamp
  // does.
  for (int32_t i = level + way; i >= m_minimum && i <= m_maximum; i += way)
    if (Available(i)) return i;
  return -1;
}

void HPwScale::Clamp(int32_t& v) {
  HDataParameter::Clamp(v);
  if (Available(v)) return;
  // The direction matters for steps. With 10 and 11 blocked and the value on 9, a step up asks for
  // 10. Searching upward lands on 12, while searching downward would return to 9 and the user
  // could never pass the gap.
  int32_t found = m_searchUpward ? -1 : Search(v, -1);
  if (found < 0) found = Search(v, 1);
  // Reached when the search found nothing, for example stepping up from the highest allowed level:
  // the current value is kept if it is still allowed. With no level available at all, v keeps the
  // base class's limit.
  if (found < 0 && Available(m_value)) found = m_value;
  if (found >= 0) v = found;
}

template <class Change>
void HPwScale::UserChange(bool upward, Change change) {
  // Clamp reads this flag while the change runs, so it is set before and cleared after. The level
  // remembered is the one the change ended on, not the one asked for.
  m_searchUpward = upward;
  change();
  m_searchUpward = false;
  m_lastApplied = m_value;
}

void HPwScale::SetValue(int32_t v) {
  UserChange(false, [&] { HDataParameter::SetValue(v); });
}
void HPwScale::StepUp() {
  UserChange(true, [&] { HDataParameter::StepUp(); });
}
void HPwScale::StepDown() {
  UserChange(false, [&] { HDataParameter::StepDown(); });
}
void HPwScale::StepUpBy(int32_t n) {
  UserChange(true, [&] { HDataParameter::StepUpBy(n); });
}
void HPwScale::StepDownBy(int32_t n) {
  UserChange(false, [&] { HDataParameter::StepDownBy(n); });
}

// All levels are opened before the base reset, so the previous table cannot shift the new default.
// The result then counts as the user's own level.
void HPwScale::ResetToDefault() {
  m_available.fill(1);
  HDataParameter::ResetToDefault();
  m_lastApplied = m_value;
}

int32_t HPwScale::GetDefaultValue() { return PresetDefaultOr(kFactoryLevel); }

// A level the new table still allows stays. Otherwise the user's own level
// comes back when it is allowed, else the nearest allowed one below it (the
// way round the levels when the parameter wraps); the user's level is kept
// for the next table.
void HPwScale::TakeTable(const uint8_t* table) {
  // Exactly kLevels bytes are read, so the sender's table must hold that many.
  std::copy(table, table + kLevels, m_available.begin());
  if (Available(m_value)) return;
  // The search starts from the user's level, not the current one. If the user chose 24 and a table
  // blocked 20 and up, the value went to 19; a later table that blocks 19 but allows 24 brings
  // back 24.
  int32_t v = m_lastApplied;
  m_searchUpward = m_wrap != 0;
  Clamp(v);
  m_searchUpward = false;
  // SetValue would record v as the user's choice and lose the remembered level, so the change is
  // made directly.
  ChangeTo(v);
}

void HPwScale::OnMail(HMessage& record) {
  const uint8_t op = ParaOpOf(record);
  if (IsOwnMail(record.mailId) && (op == ParaOp::kMinimum || op == ParaOp::kMaximum)) {
    // A limit query answers with the lowest or highest level that can be chosen, not the raw
    // limits: with only 5 to 18 allowed, the answers are 5 and 18. For the minimum the first hit
    // stays, for the maximum each later hit replaces it. No level at all gives 0.
    int32_t found = -1;
    for (int32_t i = m_minimum; i <= m_maximum; ++i)
      if (Available(i) && (found < 0 || op == ParaOp::kMaximum)) found = i;
    record.result = std::max(found, 0);
    return;
  }
  if (record.mailId == kAvailabilityMail) {
    if (const auto* table = reinterpret_cast<const uint8_t*>(record.data)) TakeTable(table);
    return;
  }
  if (record.mailId == kLevelMail) {
    // The default goes through SetValue and becomes the user's own level. Any other level sent by
    // this mail is stored directly, so m_lastApplied keeps the earlier choice, and Update runs
    // even if the level is unchanged.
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
    // Both halves are read as signed 16-bit numbers: a high half of 40 is cut to 29, and a low
    // half of 0xFFFF means -1 and is raised to 0.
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

// Overwrites m_value with the slot's stored value, so the outgoing value must be saved first. It
// neither clamps nor announces, which is left to the caller.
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
  const HIndexedTable table{m_table.mhz.data(), m_table.valid.data(), static_cast<int32_t>(m_table.mhz.size())};
  for (size_t s = 0; s < 2; ++s) {
    // Slot 0 starts at entry 0 and slot 1 at entry 2, so the two ranges never overlap.
    const int32_t first = static_cast<int32_t>(2 * s);
    m_min[s] = first;
    // The slot ends where its run of valid entries from the first ends.
    int32_t last = first + 1;
    table.TrimToAvailable(first, last);
    // A slot without a valid entry keeps its first index: an index below it
    // would leave the table.
    m_max[s] = std::max(last, first);
    bool found = false;
    // The preset is stored unchecked. The slot in use is clamped below, the other one when
    // Recalculate switches to it.
    m_saved[s] = static_cast<int32_t>(QueryPresetValue(kSlotMails[s], found));
  }
  SelectSlot(SlotOfColourMode());
  Clamp(m_value);
  Update();
}

void HPwProbeFrq::Recalculate() {
  // Saved before SelectSlot replaces m_value, otherwise the choice made in the slot being left
  // would be lost. If the slot has not changed, the same value is simply read back.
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
      // MHz to whole Hz, rounded by adding a half: 3.3 held as a float gives about 3299999.95,
      // which truncation alone would turn into 3299999 instead of 3300000.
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
    // The slot in use is answered from m_value, because its m_saved entry is only brought up to
    // date at the next Recalculate.
    record.result = s == m_slot ? m_value : m_saved[static_cast<size_t>(s)];
    return;
  }
  HDataParameter::OnMail(record);
}

// ------------------------------------------------------ cursor parameters

HMDScanLine::HMDScanLine(HObject* parent) : HHoldableParameter(parent, kObjectId) {
  Configure(kMailId, kTargetMailId, 8192, 0, 10, false, 0);
}

void HMDScanLine::SetLines(float first, float last) {
  m_step = StepOfRange(static_cast<int32_t>(last - first + 0.5f));
  m_maximum = static_cast<int32_t>(last) * 16;
  m_minimum = static_cast<int32_t>(first) * 16;
}

int32_t HMDScanLine::GetDefaultValue() {
  bool found = false;
  const intptr_t direct = QueryPresetValue(DIRECT_MODE_PRESET_MAIL, found);
  return found && direct != 0 ? m_minimum : (m_minimum + m_maximum) / 2;
}

void HMDScanLine::Apply() {
  const float line = SixteenthsToFloat(m_value);
  if (HFeParamFacade::IsMLineMode(m_scanMode))
    HFeParamFacade::SetMLine(line);
  else
    HFeParamFacade::SetDLine(line);
}

// The line answers to two mail ids, so its value is also published under two, and listeners to
// either one stay current.
void HMDScanLine::SendValue() {
  PublishValue(m_value);
  PublishMail(kLineTargetMailId, ParaOp::kPublish, m_value);
}

HPwSampleGatePos::HPwSampleGatePos(HObject* parent) : HHoldableParameter(parent, kObjectId) {
  Configure(kMailId, kTargetMailId, 1.0f, 0.0f, 0.01f, true, 0.5f);
}

void HPwSampleGatePos::OnMail(HMessage& record) {
  const uint8_t op = ParaOpOf(record);
  if (record.mailId == kMailId && (op == ParaOp::kStepUpBy || op == ParaOp::kStepDownBy)) {
    // Pixels to cm; the float base then steps by the depth itself.
    auto depth = static_cast<float>(static_cast<double>(record.data) * m_mmPerPixel / 10);
    // The base class expects the address of a float, so a copy of the record carries it and the
    // sender's data stays as it was. The address is valid only during this call, and the result
    // has to be copied back.
    HMessage inDepth = record;
    inDepth.data = reinterpret_cast<intptr_t>(&depth);
    HHoldableParameter::OnMail(inDepth);
    record.result = inDepth.result;
    return;
  }
  HHoldableParameter::OnMail(record);
}

void HPwSampleGatePos::SetImageRange(float top, float bottom, float spacingMm, float gateLength) {
  m_spacingMm = spacingMm;
  m_gateLength = gateLength;
  m_maximum = bottom;
  m_minimum = top;
}

// With top 0, bottom 10, length 0.2 and spacing 0.2 mm, the margin is 0.03: a centre of 0.05 moves
// to 0.13, and 9.95 moves to 9.9. The bottom is tested last, so it wins when the gate does not fit
// between both.
float HPwSampleGatePos::ClampCentre(float centre, float length, float top, float bottom, float spacingMm) {
  const float margin = 1.5f * spacingMm / 10;
  if (top + margin > centre - length / 2) centre = top + length / 2 + margin;
  if (bottom < centre + length / 2) centre = bottom - length / 2;
  return centre;
}

void HPwSampleGatePos::Clamp(float& v) { v = ClampCentre(v, m_gateLength, m_minimum, m_maximum, m_spacingMm); }

namespace {
float GateStartDepth(HObject& asker, float shownDepthCm) {
  // The preset keeps the gates' places in tenths of the depth the user set,
  // which the picture's last sample usually lies beyond.
  float depth = 0.0f;
  // The answer is written through the address in the mail. If nothing writes there, depth stays 0
  // and the shown depth is used.
  asker.SendMail(DEPTH_PARAMETER_ID, DEPTH_MAIL_LEVEL, ParaOp::kQueryAlt, reinterpret_cast<intptr_t>(&depth));
  return depth > 0.0f ? depth : shownDepthCm;
}
}  // namespace

// A preset of 3 at a depth of 16 cm gives 4.8 cm, and without a preset 5 tenths give 8 cm. Clamp
// uses the image's limits and gate length, so SetImageRange has to come first.
float HPwSampleGatePos::DefaultCentre(float shownDepthCm) {
  constexpr int32_t kPresetMail = 24329;
  bool found = false;
  const intptr_t tenths = QueryPresetValue(kPresetMail, found);
  float v = static_cast<float>(found ? tenths : 5) * GateStartDepth(*this, shownDepthCm) / 10;
  Clamp(v);
  return v;
}

void HPwSampleGatePos::Apply() { HFeParamFacade::SetPwGatePosition(m_value); }

HCwGatePos::HCwGatePos(HObject* parent) : HHoldableParameter(parent, kObjectId) {
  Configure(kMailId, kTargetMailId, 1.0f, 0.0f, 0.01f, false, 0.5f);
}

float HCwGatePos::DefaultDepth(float shownDepthCm) {
  constexpr int32_t kPresetMail = 24325;
  bool found = false;
  const intptr_t tenths = QueryPresetValue(kPresetMail, found);
  return static_cast<float>(found ? tenths : 5) * GateStartDepth(*this, shownDepthCm) / 10;
}

void HCwGatePos::Apply() { HFeParamFacade::SetCwGatePos(m_value); }

HPwSampleGateSize::HPwSampleGateSize(HObject* parent) : HHoldableParameter(parent, kObjectId) {
  Configure(kMailId, kTargetMailId, kDefaultMaximum, kDefaultMinimum, 0.05f, false, 0.0f);
}

// The strict comparison keeps the shorter size on a tie: 1.25 lies midway between 1.0 and 1.5 and
// gives 1.0.
size_t HPwSampleGateSize::Nearest(float x, size_t low, size_t high) {
  size_t best = low;
  for (size_t i = low; i <= high; ++i)
    if (std::fabs(kSizes[i] - x) < std::fabs(kSizes[best] - x)) best = i;
  return best;
}

size_t HPwSampleGateSize::HighIndex() const {
  size_t high = 0;
  for (size_t i = 0; i < std::size(kSizes); ++i)
    if (kSizes[i] <= m_maximum + 0.0001f) high = i;
  return high;
}

size_t HPwSampleGateSize::LowIndex() const {
  for (size_t i = 0; i < std::size(kSizes); ++i)
    if (kSizes[i] >= m_minimum - 0.0001f) return i;
  return std::size(kSizes) - 1;
}

void HPwSampleGateSize::Clamp(float& v) {
  const size_t low = LowIndex(), high = std::max(low, HighIndex());
  // The whole table is searched here so that a value beyond the limits is noticed. With limits
  // 0.05 to 2.0, a value of 2.5 becomes 2.0, or 0.05 when the parameter wraps.
  const size_t i = Nearest(v);
  if (i > high)
    v = kSizes[m_wrap != 0 ? low : high];
  else if (i < low)
    v = kSizes[m_wrap != 0 ? high : low];
  else
    v = kSizes[i];
}

// Unlike Clamp, this searches only between the limits, so a length that is too long gives the
// longest allowed one and never wraps round.
void HPwSampleGateSize::SetValue(float x) {
  const size_t low = LowIndex(), high = std::max(low, HighIndex());
  ChangeTo(kSizes[Nearest(x, low, high)]);
}

void HPwSampleGateSize::StepUp() {
  // The next entry may lie beyond the limits: from 2.0 the step asks for 2.5, and Clamp decides
  // between staying and wrapping. The index itself stops at the table's end.
  float v = kSizes[std::min(Nearest(m_value) + 1, std::size(kSizes) - 1)];
  ClampAndChange(v);
}

void HPwSampleGateSize::StepDown() {
  const size_t i = Nearest(m_value);
  ClampAndChange(kSizes[i == 0 ? 0 : i - 1]);
}

// SetImageSpan may have lowered the default maximum for the last image, so the defaults are
// restored before the base class resets.
void HPwSampleGateSize::ResetToDefault() {
  m_defaultMaximum = kDefaultMaximum;
  m_defaultMinimum = kDefaultMinimum;
  HFloatParameter::ResetToDefault();
}

float HPwSampleGateSize::PresetLengthOr(float fallback) {
  bool found = false;
  const intptr_t at = QueryPresetDefault(found);
  float length = 0.0f;
  // The preset hands over the address of a float, not the number itself. A missing, zero or
  // negative length gives the fallback.
  if (found && at) std::memcpy(&length, reinterpret_cast<const void*>(at), sizeof length);
  return length > 0.0f ? length : fallback;
}

void HPwSampleGateSize::SetImageSpan(float span) {
  m_defaultMaximum = std::min(span, kDefaultMaximum);
  if (m_defaultMaximum < m_defaultMinimum) return;
  m_maximum = m_defaultMaximum;
  m_minimum = m_defaultMinimum;
}

void HPwSampleGateSize::OnMail(HMessage& record) {
  const uint8_t op = ParaOpOf(record);
  if (record.mailId == kIgnoredMail) return;
  if (record.mailId == kSetSizeMail) {
    float x = 0;
    // Without data x stays 0, and SetValue then picks the shortest size the limits allow.
    if (record.data) std::memcpy(&x, reinterpret_cast<const void*>(record.data), sizeof x);
    SetValue(x);
    return;
  }
  if (record.mailId == kLimitsMail) {
    if ((record.param & 0xFF) == 1) {
      m_maximum = m_defaultMaximum;
      m_minimum = m_defaultMinimum;
    } else if (record.data) {
      float limits[2] = {};
      std::memcpy(limits, reinterpret_cast<const void*>(record.data), sizeof limits);
      // Reversed limits are ignored and the old ones stay in force.
      if (limits[1] < limits[0]) return;
      m_minimum = limits[0];
      m_maximum = limits[1];
    }
    // Brings the current length into the new limits: 0.5 becomes 0.4 when the limits are now 0.1
    // to 0.4.
    SetValue(m_value);
    return;
  }
  // A step by any count is one entry of the table.
  if (record.mailId == kMailId && (op == ParaOp::kStepUpBy || op == ParaOp::kStepDownBy)) {
    if (op == ParaOp::kStepUpBy)
      StepUp();
    else
      StepDown();
    record.result = Answer(m_value);
    return;
  }
  HFloatParameter::OnMail(record);
}

void HPwSampleGateSize::BuildValueList(HMessage& record) {
  // Entries 1..12 in hundredths of a centimetre, in both lists.
  auto* list = reinterpret_cast<HParamValueList*>(record.data);
  if (!list) return;
  list->Release();
  list->apart = 1;
  list->entries = std::make_unique<std::vector<int32_t>>();
  list->values = std::make_unique<std::vector<float>>();
  for (size_t i = 1; i <= 12; ++i) {
    // Rounded, because a float product can fall just short of the whole number. The list runs from
    // 5 to 200 whatever the current limits are.
    const auto hundredths = static_cast<int32_t>(std::lround(kSizes[i] * 100));
    list->entries->push_back(hundredths);
    list->values->push_back(static_cast<float>(hundredths));
  }
  record.result = record.data;
}

void HPwSampleGateSize::Apply() { HFeParamFacade::SetPwGateSize(m_value); }

namespace {
HPwHprfSampGate::InputSource& HprfInputSlot() {
  static HPwHprfSampGate::InputSource source;
  return source;
}

// A sibling that does not exist leaves its field at the default, so without the switch object the
// high-PRF gates stay off.
HPwHprfSampGate::Inputs DefaultHprfInputs(HPwHprfSampGate& gate) {
  HPwHprfSampGate::Inputs in;
  if (const auto* sw = dynamic_cast<const HPwHprfSwitch*>(FindObjectById(HPwHprfSwitch::kObjectId)))
    in.on = sw->GetValue() != 0;
  if (const auto* pos = dynamic_cast<const HPwSampleGatePos*>(FindObjectById(HPwSampleGatePos::kObjectId)))
    in.centreCm = pos->GetValue();
  in.scanMode = static_cast<int32_t>(gate.SendMail(SCAN_MODE_PARAMETER_ID, SCAN_MODE_MAIL, ParaOp::kQuery, 0));
  in.prfHz = HFeParamFacade::GetPwScaleVelocity();
  return in;
}
}  // namespace

void HPwHprfSampGate::SetInputSource(InputSource source) { HprfInputSlot() = std::move(source); }

HPwHprfSampGate::HPwHprfSampGate(HObject* parent) : HParameter(parent, kObjectId) {
  SetMailIds(kMailId, kTargetMailId);
  // The scale, the gate, the scan mode and the switch move the gates.
  for (int32_t node : {PW_SCALE_ID, HPwSampleGatePos::kObjectId, HPwSampleGateSize::kObjectId, SCAN_MODE_PARAMETER_ID,
                       HPwHprfSwitch::kObjectId})
    AddDependency(node);
}

// At 15400 Hz the interval is 154000 / 30800 = 5 cm. A centre of 12 cm then gives 2, 7 and 12,
// since 12 - 15 would lie above the face. The gate itself is the last entry.
HPwHprfSampGate::Record HPwHprfSampGate::ComputeGates(float centreCm, float prfHz) {
  constexpr float kSoundSpeedCmPerS = 154000.0f;
  Record r;
  // An interval of 0 avoids dividing by zero and also stops the loop below, leaving the gate
  // alone.
  const float interval = prfHz > 0 ? kSoundSpeedCmPerS / (2 * prfHz) : 0;
  int32_t above = 0;
  while (interval > 0 && above + 1 < kMaxGates && centreCm - static_cast<float>(above + 1) * interval > 0) ++above;
  r.count = above + 1;
  for (int32_t i = 0; i <= above; ++i)
    r.depths[static_cast<size_t>(i)] = centreCm - static_cast<float>(above - i) * interval;
  return r;
}

void HPwHprfSampGate::Recalculate() {
  const Inputs in = HprfInputSlot() ? HprfInputSlot()(*this) : DefaultHprfInputs(*this);
  const bool pwMode = in.scanMode == 0 || in.scanMode == 5 || in.scanMode == 8;
  // While on, each recalculation announces the gates, even unchanged ones. Switching off announces
  // an empty record once, and later calls stay silent because count is already 0.
  if (in.on && pwMode) {
    m_record = ComputeGates(in.centreCm, in.prfHz);
    Update();
  } else if (m_record.count != 0) {
    m_record = Record{};
    Update();
  }
}

void HPwHprfSampGate::ResetToDefault() {
  // The count of -1 differs from 0, so Recalculate announces the record after a reset even if the
  // gates were already off.
  m_record.count = -1;
  Recalculate();
}

void HPwHprfSampGate::OnMail(HMessage& record) {
  if (record.mailId == kMailId && ParaOpOf(record) == ParaOp::kQuery) {
    // The answer is the address of the member itself, so its contents change with the next
    // Recalculate; a receiver that needs them longer has to copy them.
    record.result = reinterpret_cast<intptr_t>(&m_record);
    return;
  }
  HParameter::OnMail(record);
}

void HPwHprfSampGate::Apply() {
  // A count of -1 marks a record not yet computed and must not reach the front end as a number of
  // gates.
  HFeParamFacade::SetHprfGates(std::max(0, m_record.count), m_record.depths.data());
}

void HPwHprfSampGate::SendValue() { PublishValue(reinterpret_cast<intptr_t>(&m_record)); }

HMDispPointRange::HMDispPointRange(HObject* parent) : HDataParameter(parent, kObjectId) {
  // The value packs two numbers and so lies far above the maximum: 0 to 479 packs to 479 * 65536 =
  // 31391744. That is why Clamp does nothing in this class; an ordinary limit would cut the value
  // to 479, read as start 479 and end 0.
  Configure(kMailId, kTargetMailId, kLastSample, 0, 1, false, Pack(0, kLastSample));
}

// Sets the full range directly instead of calling the base reset, so no preset is consulted, and
// Update runs even if nothing changed.
void HMDispPointRange::ResetToDefault() {
  m_maximum = kLastSample;
  m_minimum = 0;
  m_value = Pack(0, kLastSample);
  Update();
}
