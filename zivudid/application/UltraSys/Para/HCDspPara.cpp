/*
 * Builds the colour processing parameters as children of one group object and passes their values
 * to the front end or announces them. HCBloodStatus and HCIP are parents in turn: they hold a
 * table of preset entries by colour kind and value, and their children ask them for defaults
 * through NotifyParent. When the colour kind changes, a save message must come first and a switch
 * message after it, so that what the user left in the children is stored before the other kind's
 * values replace it.
 */
#include "zivudid/application/UltraSys/Para/HCDspPara.h"

#include <cstring>
#include <memory>
#include <vector>

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HBoolParameter.h"
#include "zivudid/application/UltraSys/Para/HColorPowerSwitch.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/preset/HPresetIds.h"

namespace colour_processing {
// The child notification a parameter asks its parent's default with.
// (a query of the parent, as op 9 is of a parameter).
constexpr int32_t kParentDefault = ParaOp::kQuery;

// A colour kind's row from the preset's answer: a pair of 16-bit values per
// entry; all 0 when the preset confirms none.
template <class Entry, size_t N>
void TakeRow(intptr_t answer, bool found, std::array<Entry, N>& row) {
  row = {};
  if (!found || !answer) return;
  int16_t values[2 * N];
  // The answer points at packed 16-bit numbers while an entry has 32-bit fields, so they are
  // copied out and widened in pairs. The source must hold 2 * N of them: 6 for three states, 16
  // for eight sets.
  std::memcpy(values, reinterpret_cast<const void*>(answer), sizeof values);
  for (size_t i = 0; i < N; ++i) row[i] = Entry{values[2 * i], values[2 * i + 1]};
}
}  // namespace colour_processing

HCGain::HCGain(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, kTop, 0, 1, false, 0);
}

void HCGain::OnMail(HMessage& record) {
  // Only the alternative query with data 0 is answered in percent; with other data it goes on to
  // the base.
  if (record.mailId == kMailId && ParaOpOf(record) == ParaOp::kQueryAlt && record.data == 0) {
    record.result = Percent();
    return;
  }
  HDataParameter::OnMail(record);
}

int32_t HCGain::GetDefaultValue() { return PresetDefaultOr(kColourGainStartLevel); }

// The division truncates: with a maximum of 49, level 25 gives 2500 / 49 = 51 and level 49 gives
// 100. A maximum of 0 or less returns early, which also keeps the division from failing.
int32_t HCGain::PercentOf(int32_t level) const {
  if (m_maximum <= 0) return 0;
  ClampParaValue(level, m_maximum, m_minimum, false);
  return level * 100 / m_maximum;
}

void HCGain::BuildValueList(HMessage& record) {
  auto* list = reinterpret_cast<HParamValueList*>(record.data);
  // The base goes first because the percentages are worked out from the entries it leaves in the
  // list. One is added per entry in the same order, so both vectors share their index.
  HDataParameter::BuildValueList(record);
  if (!list || !list->entries) return;
  auto percents = std::make_unique<std::vector<float>>();
  for (int32_t level : *list->entries) percents->push_back(static_cast<float>(PercentOf(level)));
  list->values = std::move(percents);
  list->apart = 1;
}

void HCGain::Apply() { HFeParamFacade::SetCGain(m_value); }

HCScale::HCScale(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, kTop, 0, 1, false, 0);
  AddDependency(HCBloodStatus::kObjectId);
}

void HCScale::OnMail(HMessage& record) {
  if (record.mailId == kLimitsMail) {
    // The high half becomes the first argument and the low half the second: 0x00140005 calls
    // SetRange(20, 5).
    const auto packed = static_cast<uint32_t>(record.data);
    // Crossed limits are ignored by the range change itself.
    SetRange(static_cast<int32_t>(packed >> 16), static_cast<int32_t>(packed & 0xFFFF));
    return;
  }
  HDataParameter::OnMail(record);
}

int32_t HCScale::GetDefaultValue() {
  // Answered by HCBloodStatus::OnChildNotify from its current entry, so the default moves with
  // both the blood-flow state and the colour kind.
  return static_cast<int32_t>(NotifyParent(colour_processing::kParentDefault, 0, 0));
}

void HCScale::ResetToDefault() {
  // A limits message may have narrowed the range. It is opened again before the base reset, so
  // that the default is not held to old limits.
  m_maximum = kTop;
  m_minimum = 0;
  HDataParameter::ResetToDefault();
}

void HCScale::Apply() { HFeParamFacade::SetCScale(m_value); }

template <class Entry, size_t Count>
void HColourKindRows<Entry, Count>::ResetToDefault() {
  for (int32_t k = 0; k < kKinds; ++k) {
    auto& row = m_rows[static_cast<size_t>(k)];
    bool found = false;
    const intptr_t rows = QueryPresetValue(m_rowsMail, found, static_cast<uint32_t>(k));
    colour_processing::TakeRow(rows, found, row);
    auto value = static_cast<int32_t>(QueryPresetValue(GetMailId(), found, static_cast<uint32_t>(k)));
    if (!found) value = m_minimum;
    ClampParaValue(value, m_maximum, m_minimum, true);
    // Values count from 1 and the row from 0, so value 2 picks row[1]. The value must therefore be
    // at least 1 here, which the minimum of 1 set by both derived classes provides for.
    m_kept[static_cast<size_t>(k)] = row[static_cast<size_t>(value - 1)];
  }
  // Kind 0 has to be current before the base reset, since Current() and the defaults the children
  // ask for read this row.
  m_row = 0;
  HDataParameter::ResetToDefault();
}

template <class Entry, size_t Count>
void HColourKindRows<Entry, Count>::OnMail(HMessage& record) {
  const auto kind = static_cast<int32_t>(record.data);
  const bool aKind = kind >= 0 && kind < kKinds;
  if (record.mailId == m_saveRowMail) {
    // The sender names the kind to save under and m_row is not looked at, so this message has to
    // arrive while the children still hold that kind's values.
    if (aKind) SaveLive(m_kept[static_cast<size_t>(kind)]);
    return;
  }
  if (record.mailId == m_switchRowMail) {
    // A switch to the current kind is dropped; otherwise the older kept entry would overwrite the
    // live values.
    if (!aKind || kind == m_row) return;
    // Set before the children change, so that a default or a query asked meanwhile already finds
    // the new row.
    m_row = kind;
    ShowKept(m_kept[static_cast<size_t>(kind)]);
    return;
  }
  HDataParameter::OnMail(record);
}

template <class Entry, size_t Count>
bool HColourKindRows<Entry, Count>::AnswerKindQuery(HMessage& record, int32_t mailId, HDataParameter* live,
                                                    int32_t Entry::*field) {
  if (record.mailId != mailId || ParaOpOf(record) != ParaOp::kQuery) return false;
  const auto kind = static_cast<int32_t>(record.data);
  // An unknown kind still counts as handled: the result stays as it was and the message goes no
  // further.
  if (kind < 0 || kind >= kKinds) return true;
  // The kept entry of the current kind is as old as its last save, so the live parameter answers
  // for it when there is one.
  record.result = kind == m_row && live ? live->GetValue() : m_kept[static_cast<size_t>(kind)].*field;
  return true;
}

// The member functions are defined here and not in the header, so each pair of entry type and
// count in use needs its instantiation here to link.
template class HColourKindRows<HCBloodStatusEntry, 3>;
template class HColourKindRows<HCIPEntry, 8>;

HCBloodStatus::HCBloodStatus(HObject* parent, int32_t id)
    : HColourKindRows(parent, id, kRowsMail, kSaveRowMail, kSwitchRowMail) {
  Configure(kMailId, kTargetMailId, kStates, 1, 1, true, 1);
  new HCScale(this);
  new HCWallFilter(this);
}

// Null when the child is absent or of another type, which is why the callers test the result.
HCScale* HCBloodStatus::Scale() { return dynamic_cast<HCScale*>(FindChildById(HCScale::kObjectId)); }
HDataParameter* HCBloodStatus::WallFilter() {
  return dynamic_cast<HDataParameter*>(FindChildById(HCWallFilter::kObjectId));
}

// A kind starts at the scale and wall filter of the state it starts in
// (the first state's scale is the slowest pulse rate) and keeps what the
// user left in them.
void HCBloodStatus::SaveLive(Entry& kept) {
  if (HCScale* scale = Scale()) kept.scale = scale->GetValue();
  if (HDataParameter* filter = WallFilter()) kept.wallFilter = filter->GetValue();
}

void HCBloodStatus::ShowKept(const Entry& kept) {
  if (HCScale* scale = Scale()) scale->SetValue(kept.scale);
  if (HDataParameter* filter = WallFilter()) filter->SetValue(kept.wallFilter);
}

// These queries carry a child's mail id but are sent to this object, so they are picked out before
// the base handles the rest.
void HCBloodStatus::OnMail(HMessage& record) {
  // The scale and wall filter of a colour kind's row: the live ones for the
  // current row.
  if (AnswerKindQuery(record, HCScale::kMailId, Scale(), &Entry::scale)) return;
  if (AnswerKindQuery(record, HCWallFilter::kMailId, WallFilter(), &Entry::wallFilter)) return;
  HColourKindRows::OnMail(record);
}

void HCBloodStatus::OnChildNotify(HChildMessage& record) {
  if (record.mailId == colour_processing::kParentDefault &&
      (record.senderId == HCScale::kObjectId || record.senderId == HCWallFilter::kObjectId)) {
    // Current() looks up m_rows by row and value: with row 0 and state 2 a child gets its field of
    // m_rows[0][1].
    record.result = record.senderId == HCScale::kObjectId ? Current().scale : Current().wallFilter;
    return;
  }
  HDataParameter::OnChildNotify(record);
}

HCWallFilter::HCWallFilter(HObject* parent) : HDataParameter(parent, kObjectId) {
  Configure(kMailId, kTargetMailId, kTop, 0, 1, true, 0);
  AddDependency(HCBloodStatus::kObjectId);
}
int32_t HCWallFilter::GetDefaultValue() {
  return static_cast<int32_t>(NotifyParent(colour_processing::kParentDefault, 0, 0));
}
void HCWallFilter::Apply() { HFeParamFacade::SetCWallFilter(m_value); }

// The states 1..3 go to the front end as 0..2.
void HCBloodStatus::Apply() { HFeParamFacade::SetCBloodStatus(m_value - 1); }

// The setter is called on each Apply without a test, so it must not be null.
HCIPLevel::HCIPLevel(HObject* parent, int32_t id, int32_t mailId, int32_t targetMailId, Setter setter)
    : HDataParameter(parent, id), m_setter(setter) {
  Configure(mailId, targetMailId, 4, 0, 1, true, 0);
  AddDependency(HCIP::kObjectId);
}
int32_t HCIPLevel::GetDefaultValue() {
  return static_cast<int32_t>(NotifyParent(colour_processing::kParentDefault, 0, 0));
}

HCSmooth::HCSmooth(HObject* parent)
    : HCIPLevel(parent, kObjectId, kMailId, kTargetMailId, &HFeParamFacade::SetCSmoothLevel) {}

HCFrameCorr::HCFrameCorr(HObject* parent)
    : HCIPLevel(parent, kObjectId, kMailId, kTargetMailId, &HFeParamFacade::SetCFrameCorre) {}

HCIP::HCIP(HObject* parent, int32_t id) : HColourKindRows(parent, id, kRowsMail, kSaveRowMail, kSwitchRowMail) {
  Configure(kMailId, kTargetMailId, kSets, 1, 1, true, 1);
  new HCSmooth(this);
  new HCFrameCorr(this);
}

HDataParameter* HCIP::Child(int32_t id) { return dynamic_cast<HDataParameter*>(FindChildById(id)); }

void HCIP::SaveLive(Entry& kept) {
  HDataParameter* smooth = Child(HCSmooth::kObjectId);
  HDataParameter* frameCorr = Child(HCFrameCorr::kObjectId);
  // The pair is replaced whole: if either child is missing, the kept entry stays as it was.
  if (smooth && frameCorr) kept = {smooth->GetValue(), frameCorr->GetValue()};
}

void HCIP::ShowKept(const Entry& kept) {
  if (HDataParameter* smooth = Child(HCSmooth::kObjectId)) smooth->SetValue(kept.smooth);
  if (HDataParameter* frameCorr = Child(HCFrameCorr::kObjectId)) frameCorr->SetValue(kept.frameCorr);
}

// A change of set first pushes that set's preset entry into the two children, replacing what the
// user had there, and then runs the inherited sequence. A switch of the colour kind goes through
// ShowKept alone and so brings back the kept values instead.
void HCIP::Update() {
  ShowKept(Current());
  HDataParameter::Update();
}

void HCIP::OnMail(HMessage& record) {
  // A colour kind's row: the live value for the current row.
  if (AnswerKindQuery(record, kSmoothMail, Child(HCSmooth::kObjectId), &Entry::smooth)) return;
  if (AnswerKindQuery(record, kFrameCorrMail, Child(HCFrameCorr::kObjectId), &Entry::frameCorr)) return;
  HColourKindRows::OnMail(record);
}

void HCIP::OnChildNotify(HChildMessage& record) {
  if (record.mailId == colour_processing::kParentDefault &&
      (record.senderId == HCSmooth::kObjectId || record.senderId == HCFrameCorr::kObjectId)) {
    record.result = record.senderId == HCSmooth::kObjectId ? Current().smooth : Current().frameCorr;
    return;
  }
  HDataParameter::OnChildNotify(record);
}

HCPriority::HCPriority(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, kTop, 0, 1, true, kStartValue);
  AddDependency(BE_EXAM_MODE_ID);
}

HCPowerDynamic::HCPowerDynamic(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, kHighest, kLowest, kStep, true, kStartValue);
}

int32_t HCPowerDynamic::GetDefaultValue() {
  // A preset that never stored one holds 0, which is no range at all.
  const int32_t preset = PresetDefaultOr(kStartValue);
  // A stored 0 becomes 50, while a stored 35 is used as it is.
  return preset >= kLowest && preset <= kHighest ? preset : kStartValue;
}

HBColor_Realtime::HBColor_Realtime(HObject* parent, int32_t id) : HBoolParameter(parent, id) {
  Configure(kMailId, kTargetMailId, true);
}

bool HBColor_Realtime::GetDefaultValue() {
  bool found = false;
  const intptr_t answer = QueryPresetDefault(found);
  // The reverse of the base class for a missing preset: that counts as on, and only a found 0
  // turns it off.
  return !found || answer != 0;
}

HBCSameWidth::HBCSameWidth(HObject* parent, int32_t id) : HBoolParameter(parent, id) {
  Configure(kMailId, kTargetMailId, false);
  AddDependency(HScanModePara::kObjectId);
}

bool HBCSameWidth::SharesTheWidth(int32_t scanMode) {
  switch (scanMode) {
    case 2: case 3: case 8: case 10: case 13: case 18: return true;
    default: return false;
  }
}

void HBCSameWidth::OnMail(HMessage& record) {
  // Answered whatever the operation is, with the state worked out at the last Apply; a set sent
  // with this id changes nothing.
  if (record.mailId == kInForceMail) {
    record.result = m_inForce;
    return;
  }
  HBoolParameter::OnMail(record);
}

// The scan mode is asked anew here, and Recalculate leads here too, so a change of mode can alter
// m_inForce while the set value stays. With the value on, mode 2 gives 1 and mode 0 gives 0.
void HBCSameWidth::Apply() {
  m_eligible = SharesTheWidth(static_cast<int32_t>(SendMail(HScanModePara::kObjectId, HScanModePara::kMailId,
                                                            ParaOp::kQuery, 0)))
                   ? 1
                   : 0;
  m_inForce = m_eligible && m_value ? 1 : 0;
}

HCDspPara::HCDspPara(HObject* parent, int32_t id) : HObject(parent, id) {
  new HCGain(this);
  new HCPowerDynamic(this);
  new HCIP(this);
  new HCBloodStatus(this);
  new HCPriority(this);
  new HBColor_Realtime(this);
  // After the values it keeps per colour kind: its reset reads them.
  new HColorPowerSwitch(this);
  new HBCSameWidth(this);
  new HCTeq(this);
}
