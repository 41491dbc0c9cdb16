/*
 * Holds the display settings of the B and contrast pictures and passes them to the front end
 * through HFeParamFacade in their Apply methods. HBIP and HContrastHemoIP each choose a group of
 * settings by level: they answer their children's queries from tables and push values into the
 * children when the level or the imaging changes. HBIP keeps one row for fundamental and one for
 * harmonic imaging and exchanges them when the imaging switches. B and contrast enhancement share
 * the same back-end records, so either one writes the level that the scan mode calls for.
 */
#include "zivudid/application/UltraSys/Para/HBDspPara.h"

#include <algorithm>

#include "src/kernel/HProjectOption.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HBScanPara.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/application/UltraSys/Para/HScanZoom.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {

// The scan mode whose pictures take the contrast processing.
constexpr int32_t kContrastScanMode = 16;

// The enhancement library takes the level of the picture being scanned: the
// contrast enhancement while contrast scans, B's otherwise. The asker knows
// its own value; the other's is asked.
void WriteEnhanceInForce(HObject& asker, bool askerIsContrast, int32_t own) {
  const bool contrast =
      asker.SendMail(HScanModePara::kObjectId, HScanModePara::kMailId, ParaOp::kQuery, 0) == kContrastScanMode;
  int32_t level = own;
  if (contrast != askerIsContrast)
    level = static_cast<int32_t>(
        contrast ? asker.SendMail(HContrastHemoImgEnhance::kObjectId, HContrastHemoImgEnhance::kMailId, ParaOp::kQuery, 0)
                 : asker.SendMail(HBImgEnhance::kObjectId, HBImgEnhance::kMailId, ParaOp::kQuery, 0));
  level = std::clamp(level, 0, HBImgEnhance::kLevels);
  HBeImgParam* be = HBeImgParam::GetInstance();
  // The other object's level is asked before this lock is taken, so no mail handler runs from here
  // while the records are held.
  HBeImgParamLock hold(be);
  for (int32_t area = 0; area < 4; ++area) {
    HBeImgRecord* R = be->GetRecord(area);
    if (!R) continue;
    // The level is stored as four bytes, lowest first: level 3 is written as 3, 0, 0, 0. Level 0
    // also clears the enable byte below.
    for (int32_t i = 0; i < 4; ++i)
      R->enhanceBlock[static_cast<size_t>(ENH_BLOCK_LEVEL + i)] = static_cast<uint8_t>(level >> (8 * i));
    R->enhanceBlock[ENH_BLOCK_ENABLED] = level != 0;
  }
}

bool WiderDynamicRange() { return HProjectOption::GetInstance().GetValue(HBDynamic::kDynamicMoreOption) != 0; }

}  // namespace

HBGain::HBGain(HObject* parent, int32_t id) : HGainTableParameter(parent, id, kMailId, kTargetMailId) {
  AddDependency(HBProbeFrq::kObjectId);
}

void HBGain::OnMail(HMessage& record) {
  // These mails answer with a band's gain whatever operation they carry; the gain is not set
  // through them.
  for (int32_t band = 0; band < kBands; ++band)
    if (record.mailId == kBandGainMails[band]) {
      record.result = BandGain(band);
      return;
    }
  HGainTableParameter::OnMail(record);
}

int32_t HBGain::GetDefaultValue() {
  bool found = false;
  const intptr_t first = QueryPresetValue(kBandGainMails[0], found);
  m_saved[0] = found ? static_cast<int32_t>(first) : GetFeParaInfo().B_GainIndex;
  // A band the preset names no gain for starts at the first band's: a zero
  // would blacken the picture as the frequency moves into it.
  for (int32_t band = 1; band < kBands; ++band) {
    const intptr_t gain = QueryPresetValue(kBandGainMails[band], found);
    m_saved[band] = found ? static_cast<int32_t>(gain) : m_saved[0];
  }
  // The value returned is the first band's, so the band must read 0 to match. The Recalculate that
  // follows in ResetToDefault then moves to the band of the current frequency.
  m_band = 0;
  return m_saved[0];
}

void HBGain::ResetToDefault() {
  HGainTableParameter::ResetToDefault();
  Recalculate();
}

void HBGain::Recalculate() {
  HObject asker;
  const int32_t band = BandOf(static_cast<int32_t>(asker.SendMail(HBProbeFrq::kObjectId, HBProbeFrq::kMailId, ParaOp::kQuery, 0)));
  if (band == m_band) return;
  // The gain in use goes back to the band being left, before m_band changes. With gains 50 and 40
  // in bands 0 and 1, moving to band 1 stores 50 and shows 40, and moving back shows 50 again.
  // While HBTeq is on, the band keeps the gain stored earlier.
  if (asker.SendMail(HBTeq::kObjectId, HBTeq::kMailId, ParaOp::kQuery, 0) == 0) m_saved[m_band] = m_value;
  m_band = band;
  int32_t v = m_saved[band];
  Clamp(v);
  m_value = v;
  Update();
}

void HBGain::Apply() { HFeParamFacade::SetBGain(m_value); }

HContrastHemoGain::HContrastHemoGain(HObject* parent, int32_t id)
    : HGainTableParameter(parent, id, kMailId, kTargetMailId) {
  // Only for the order of the preset load: its default is B's gain, so B's
  // is loaded first. Its change leaves the contrast gain as it is.
  AddDependency(HBGain::kObjectId);
}

void HContrastHemoGain::OnMail(HMessage& record) {
  // Asked for its shown value it answers the table's entry whatever the data.
  if (IsOwnMail(record.mailId) && ParaOpOf(record) == ParaOp::kQueryAlt) {
    record.result = Entry(m_value);
    return;
  }
  HGainTableParameter::OnMail(record);
}

int32_t HContrastHemoGain::GetDefaultValue() {
  bool found = false;
  const intptr_t preset = QueryPresetValue(kMailId, found);
  if (found) return static_cast<int32_t>(preset);
  // B's value, not the front end's: within the preset load the front end
  // takes the values only at the batch's end.
  return static_cast<int32_t>(SendMail(HBGain::kObjectId, HBGain::kMailId, ParaOp::kQuery, 0));
}

void HContrastHemoGain::Apply() { HFeParamFacade::SetContrastGain(m_value); }

HDigitalTGC::HDigitalTGC(HObject* parent, int32_t id) : HParameter(parent, id) {
  SetMailIds(kMailId, kTargetMailId);
  SubscribeMail(UI_MAIL_ITEM_STATES, ANY_SENDER);
}

HDigitalTGC::~HDigitalTGC() { UnsubscribeMail(UI_MAIL_ITEM_STATES, ANY_SENDER); }

bool HDigitalTGC::SliderFunctionEnabled() { return !GetFuncItemCatalog().IsItemMasked(kSliderFunction); }

// Expects kZones bytes. The result tells whether a level differed, which lets the caller skip an
// update when the sliders have not moved.
bool HDigitalTGC::TakeLevels(const uint8_t* positions) {
  bool changed = false;
  for (int32_t i = 0; i < kZones; ++i) {
    const int32_t level = positions[i];
    if (m_levels[static_cast<size_t>(i)] == level) continue;
    m_levels[static_cast<size_t>(i)] = level;
    changed = true;
  }
  return changed;
}

bool HDigitalTGC::ReadSliders() {
  uint8_t block[kZones] = {};
  // Only an answer of 1 means that the panel filled the block; after any other answer the levels
  // stay as they were.
  if (SendMail(PANEL_OBJECT_ID, PANEL_MAIL_SLIDER_BLOCK, kZones, reinterpret_cast<intptr_t>(block)) != 1) return false;
  return TakeLevels(block);
}

void HDigitalTGC::OnMail(HMessage& record) {
  switch (record.mailId) {
    case UI_MAIL_ITEM_STATES: {
      // The mail is taken from any sender, so only a flip of this one function's state goes
      // further. The flip to enabled is just noted; the flip to disabled reads the sliders and
      // updates if one has moved.
      const uint8_t enabled = SliderFunctionEnabled() ? 1 : 0;
      if (enabled == m_functionEnabled) return;
      m_functionEnabled = enabled;
      // Scanning resumed: the sliders may have moved while frozen.
      if (enabled || !ReadSliders()) return;
      UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance();
      // The update is bracketed so that it falls within one change of the chief controller. Begin
      // and end must stay paired; without a controller the update runs alone.
      if (chief) chief->BeginChange();
      Update();
      if (chief) chief->EndChange();
      return;
    }
    case kSlidersMail:
      // Slider moves are dropped while the function is enabled, and so is a mail without data.
      // Otherwise the data is the address of one byte a zone, and the update and the panel's
      // notice follow even when no level changed.
      if (SliderFunctionEnabled() || !record.data) return;
      TakeLevels(reinterpret_cast<const uint8_t*>(record.data));
      Update();
      SendMail(kTgcPanelId, kTgcPanelMail, 0, reinterpret_cast<intptr_t>(m_levels.data()));
      return;
    default:
      if (record.mailId == GetMailId() && ParaOpOf(record) == ParaOp::kQuery) {
        // Answers with the address of the levels themselves, not a copy: the asker sees later
        // moves through it and must not use it after this object is gone.
        record.result = reinterpret_cast<intptr_t>(m_levels.data());
        return;
      }
      HParameter::OnMail(record);
  }
}

void HDigitalTGC::ResetToDefault() {
  // Cleared first, so a panel that does not answer leaves every zone at 0 rather than at the
  // levels of the previous setup. The state noted next is what the following item-states mail is
  // compared with.
  m_levels.fill(0);
  m_functionEnabled = SliderFunctionEnabled() ? 1 : 0;
  ReadSliders();
  Update();
}

void HDigitalTGC::Apply() { HFeParamFacade::SetDtgcLevels(m_levels.data()); }

void HDigitalTGC::SendValue() {
  // Listeners get the levels scaled from 0..100 to a byte, with the fraction cut off: 50 becomes
  // 127. The front end gets the unscaled levels in Apply, so the two must not be mixed up.
  for (int32_t i = 0; i < kZones; ++i)
    m_output[static_cast<size_t>(i)] =
        static_cast<uint8_t>(static_cast<float>(std::clamp(m_levels[static_cast<size_t>(i)], 0, 100)) * 2.55f);
  // The zone count travels in the high byte of the operation word and the operation in the low
  // byte. The bytes sit in a member, so the address stays good after this method returns.
  PublishMail(kTargetMailId, static_cast<uint16_t>(kZones << 8 | ParaOp::kPublish),
              reinterpret_cast<intptr_t>(m_output.data()));
}

HBDynamic::HBDynamic(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  // The option is read at construction and sets both the front end's mode and the top of the
  // range: 150 with it, 120 without. The contrast dynamic range picks its maximum by the same
  // option.
  const bool wider = HProjectOption::GetInstance().GetValue(kDynamicMoreOption) != 0;
  HFeParamFacade::SetDynamicMore(wider);
  Configure(kMailId, kTargetMailId, wider ? 150 : 120, 30, 5, true, kUnsetDefault);
  AddDependency(HBIP::kObjectId);
}

void HBDynamic::Apply() { HFeParamFacade::SetBDynamicRange(m_value); }

HBFrameComp::HBFrameComp(HObject* parent, int32_t id) : HHeldDataParameter(parent, id, kHoldMail, WhileHeld::kParkSettings) {
  Configure(kMailId, kTargetMailId, 1, 0, 1, true, 0);
  AddDependency(HScanModePara::kObjectId);
  AddDependency(HBSteer::kObjectId);
  AddDependency(HBTrapezia::kObjectId);
  AddDependency(HScanZoom::kObjectId);
}

void HBFrameComp::OnMail(HMessage& record) {
  if (record.mailId == kMaximumMail) {
    m_maximum = static_cast<int32_t>(record.data);
    return;
  }
  HHeldDataParameter::OnMail(record);
}

bool HBFrameComp::ProbeCompounds() {
  // Only the low four bits count: 0x11 is taken as type 1 and can compound, 0x12 as type 2 and
  // cannot.
  const int32_t type = HFeParamFacade::GetProbeType() & 0x0F;
  return type == 0 || type == 1;
}

bool HBFrameComp::Allowed() {
  return ProbeCompounds() && SendMail(HBSteer::kObjectId, HBSteer::kMailId, ParaOp::kQuery, 0) == 0 &&
         SendMail(HScanZoom::kObjectId, HScanZoom::kMailId, ParaOp::kQuery, 0) == 0;
}

void HBFrameComp::Check() {
  m_available = Allowed();
  m_minimum = 0;
  m_maximum = 1;
  m_kept = std::min(m_kept, m_maximum);
  if (m_value > m_maximum) SetValue(m_maximum);
  Follow();
}

void HBFrameComp::Recalculate() { Check(); }

void HBFrameComp::ResetToDefault() {
  // An unsupported probe's range is 0..0 while its default is taken.
  m_minimum = 0;
  m_maximum = ProbeCompounds() ? 1 : 0;
  // For an unsupported probe the default is not even asked; the value is 0. The range returns to
  // 0..1 on the next line, so from then on availability, not the range, tells that the probe
  // cannot compound.
  const int32_t chosen = m_maximum == 0 ? 0 : std::clamp(GetDefaultValue(), m_minimum, m_maximum);
  m_maximum = 1;
  // A hold stays with its holder, which gives it back.
  m_available = Allowed();
  ResetTo(chosen);
}

void HBFrameComp::Apply() { HFeParamFacade::SetBCompound(m_value); }

HBTeq::HBTeq(HObject* parent, int32_t id) : HBoolParameter(parent, id) { Configure(kMailId, kTargetMailId, false); }

void HBTeq::OnMail(HMessage& record) {
  if (record.mailId == kMailId && ParaOpOf(record) == ParaOp::kToggle) {
    const intptr_t trigger = SendMail(ECG_PARAMS_ID, ECG_MAIL_TRIGGER, ParaOp::kQuery, 0);
    // With ECG triggering on, a toggle is refused and the trigger's own value is the answer, so
    // the sender can tell. Other operations still pass to the base class.
    if (trigger != 0) {
      record.result = trigger;
      return;
    }
  }
  HBoolParameter::OnMail(record);
}
void HBTeq::Apply() { HFeParamFacade::SetTeqOn(m_value != 0); }

HBImgEnhance::HBImgEnhance(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, kLevels, 0, 1, true, 0);
  AddDependency(HScanModePara::kObjectId);
  AddDependency(HBIP::kObjectId);
}

// The value stays. A new scan mode can change which of the two enhancement levels is in force, so
// the records are written again.
void HBImgEnhance::Recalculate() { WriteEnhanceInForce(*this, false, m_value); }

void HBImgEnhance::Apply() {
  WriteEnhanceInForce(*this, false, m_value);
  // The front end gets B's own level even while contrast scans, whereas the records above get the
  // level in force.
  HFeParamFacade::SetBEnhanceLevel(m_value);
}

HContrastHemoIP::HContrastHemoIP(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, kRows, 1, 1, true, 0);
  new HContrastHemoDynamic(this);
  new HContrastHemoSmooth(this);
  new HContrastHemoNoiseResist(this);
  new HContrastHemoImgEnhance(this);
}

void HContrastHemoIP::OnMail(HMessage& record) {
  if (record.mailId == kTableMail) {
    // Gives out the live table, which is indexed by column first and row second, the reverse of
    // the preset's layout.
    record.result = reinterpret_cast<intptr_t>(&m_table[0][0]);
    return;
  }
  HDataParameter::OnMail(record);
}

bool HContrastHemoIP::ChildEntry(int32_t childId, int32_t& entry) const {
  // Levels count from 1 and rows from 0: level 3 reads row 2. A level outside the table takes the
  // nearest row.
  const int32_t row = std::clamp(m_value - 1, 0, kRows - 1);
  switch (childId) {
    case HContrastHemoDynamic::kObjectId: entry = m_table[kDynamicColumn][row]; return true;
    case HContrastHemoSmooth::kObjectId: entry = m_table[kSmoothColumn][row]; return true;
    case HContrastHemoImgEnhance::kObjectId: entry = m_table[kEnhanceColumn][row]; return true;
    case HContrastHemoNoiseResist::kObjectId: entry = m_table[kNoiseColumn][row]; return true;
    default: return false;
  }
}

void HContrastHemoIP::OnChildNotify(HChildMessage& record) {
  int32_t entry = 0;
  // In a child's notice the mail id field carries the operation. A sender that is not one of the
  // four children falls through to the base class.
  if (record.mailId == ParaOp::kQuery && ChildEntry(record.senderId, entry)) {
    record.result = entry;
    return;
  }
  HDataParameter::OnChildNotify(record);
}

void HContrastHemoIP::ResetToDefault() {
  bool found = false;
  const intptr_t answer = QueryPresetValue(kRowsMail, found);
  // Eight rows of six as the preset keeps them; the fourth value is not
  // taken.
  const auto* rows = found ? reinterpret_cast<const int32_t*>(answer) : nullptr;
  // Turns the preset's rows into columns: row 2, column 1 comes from its word 13. Without a preset
  // each row is the fallback row, so the level then makes no difference to the children.
  for (int32_t r = 0; r < kRows; ++r)
    for (int32_t c = 0; c < kColumns; ++c)
      m_table[c][r] = c == kFourthColumn ? 0 : rows ? rows[r * kColumns + c] : kFallbackRow[c];
  // The table has to be filled by now, because Update sends the chosen row's entries to the
  // children.
  int32_t v = GetDefaultValue();
  Clamp(v);
  m_value = v;
  Update();
}

void HContrastHemoIP::Update() {
  // A level carries its whole row: values set on the children since the last update are
  // overwritten. A child that is not found is passed over, and the children take their entries
  // before this object's own update.
  for (const int32_t childId : {HContrastHemoDynamic::kObjectId, HContrastHemoSmooth::kObjectId,
                                HContrastHemoImgEnhance::kObjectId, HContrastHemoNoiseResist::kObjectId}) {
    int32_t entry = 0;
    auto* child = dynamic_cast<HDataParameter*>(FindChildById(childId));
    if (child && ChildEntry(childId, entry)) child->SetValue(entry);
  }
  HDataParameter::Update();
}

HContrastHemoLevel::HContrastHemoLevel(HObject* parent, int32_t id, int32_t mailId, int32_t targetMailId,
                                       int32_t maximum, int32_t minimum, int32_t step, Setter setter)
    : HDataParameter(parent, id), m_setter(setter) {
  Configure(mailId, targetMailId, maximum, minimum, step, true, 0);
  AddDependency(HContrastHemoIP::kObjectId);
}

// The parent answers from the row of its present level, through HContrastHemoIP::OnChildNotify, so
// the default follows the level and not the 0 given to Configure.
int32_t HContrastHemoLevel::GetDefaultValue() { return static_cast<int32_t>(NotifyParent(ParaOp::kQuery, 0, 0)); }

HContrastHemoDynamic::HContrastHemoDynamic(HObject* parent)
    : HContrastHemoLevel(parent, kObjectId, kMailId, kTargetMailId, WiderDynamicRange() ? 150 : 120, 30, 5,
                         &HFeParamFacade::SetContrastDynamicRange) {}

HContrastHemoSmooth::HContrastHemoSmooth(HObject* parent)
    : HContrastHemoLevel(parent, kObjectId, kMailId, kTargetMailId, 4, 1, 1, [](int32_t) {}) {}

HContrastHemoNoiseResist::HContrastHemoNoiseResist(HObject* parent)
    : HContrastHemoLevel(parent, kObjectId, kMailId, kTargetMailId, 3, 0, 1, &HFeParamFacade::SetContrastNoiseResist) {}

HContrastHemoImgEnhance::HContrastHemoImgEnhance(HObject* parent)
    : HContrastHemoLevel(parent, kObjectId, kMailId, kTargetMailId, 4, 0, 1, &HFeParamFacade::SetContrastEnhanceLevel) {
  AddDependency(HScanModePara::kObjectId);
}

// Contrast's side of the shared records: as contrast scanning starts or ends, the level in force
// is written again although this value has not changed.
void HContrastHemoImgEnhance::Recalculate() { WriteEnhanceInForce(*this, true, m_value); }

void HContrastHemoImgEnhance::Apply() {
  WriteEnhanceInForce(*this, true, m_value);
  HContrastHemoLevel::Apply();
}

HBFrameCorre::HBFrameCorre(HObject* parent, int32_t id) : HHeldDataParameter(parent, id, kHoldMail, WhileHeld::kParkSettings) {
  Configure(kMailId, kTargetMailId, kLevels, 0, 1, true, 0);
  AddDependency(HBIP::kObjectId);
}
void HBFrameCorre::Apply() { HFeParamFacade::SetBFrameCorre(m_value); }

HBIP::HBIP(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, 0, 0, 1, false, 0);
  AddDependency(kHarmonicObject);
  // Filled before the children are made, so a child that asks for its default ahead of
  // ResetToDefault gets the unset mark and not a number it would take for a range.
  for (auto& row : m_rows) row[kDynamicColumn] = HBDynamic::kUnsetDefault;
  new HBDynamic(this);
  new HBFrameCorre(this);
  new HBImgEnhance(this);
}

bool HBIP::HarmonicOn() { return SendMail(kHarmonicObject, kHarmonicMail, ParaOp::kQuery, 0) != 0; }

namespace {

constexpr int32_t kIpChildren[HBIP::kColumnCount] = {HBDynamic::kObjectId, HBFrameCorre::kObjectId,
                                                     HBImgEnhance::kObjectId};
// Indexed by HBIP's row and column constants, so the order must match them. The first row holds
// the children's own mails; the second names the harmonic values, which HBIP itself answers for.
constexpr int32_t kIpMails[HBIP::kRowCount][HBIP::kColumnCount] = {
    {HBDynamic::kMailId, HBFrameCorre::kMailId, HBImgEnhance::kMailId},
    {HBIP::kHarmonicDynamicMail, HBIP::kHarmonicCorreMail, HBIP::kHarmonicEnhanceMail}};

}  // namespace

void HBIP::OnMail(HMessage& record) {
  for (int32_t r = 0; r < kRowCount; ++r)
    for (int32_t c = 0; c < kColumnCount; ++c)
      if (record.mailId == kIpMails[r][c]) {
        // Only a query is answered; any other operation on these mails ends here without effect.
        if (ParaOpOf(record) == ParaOp::kQuery) record.result = RowValue(r, c);
        return;
      }
  HDataParameter::OnMail(record);
}

int32_t HBIP::RowValue(int32_t row, int32_t column) {
  // The row in force lives in the children, where it may have been adjusted since it was loaded,
  // so they are asked. They know only their own mails, hence the fundamental ones even for the
  // harmonic row. The other row is read from the table.
  if ((row == kHarmonic) == m_harmonic)
    return static_cast<int32_t>(SendMail(kIpChildren[column], kIpMails[kFundamental][column], ParaOp::kQuery, 0));
  return m_rows[row][column];
}

void HBIP::ResetToDefault() {
  // A value the preset lacks starts where the value starts without any:
  // the unset dynamic range, no persistence, no enhancement.
  for (int32_t r = 0; r < kRowCount; ++r)
    for (int32_t c = 0; c < kColumnCount; ++c) {
      bool found = false;
      const intptr_t answer = QueryPresetValue(kIpMails[r][c], found);
      m_rows[r][c] = found ? static_cast<int32_t>(answer) : c == kDynamicColumn ? HBDynamic::kUnsetDefault : 0;
    }
  int32_t level = GetDefaultValue();
  Clamp(level);
  // A negative entry means that the level names no set, and the single values read above stand.
  // Otherwise each set the preset holds replaces all three values of its row; entry 2 starts at
  // word 2 * kSetWords.
  const int32_t entry = SetEntryOf(level);
  constexpr int32_t kSetWordOf[kColumnCount] = {kSetDynamic, kSetCorre, kSetEnhance};
  for (int32_t r = 0; r < kRowCount && entry >= 0; ++r) {
    bool found = false;
    const auto* sets = reinterpret_cast<const Sets*>(QueryPresetValue(kSetsMail[r], found));
    if (!found || !sets) continue;
    for (int32_t c = 0; c < kColumnCount; ++c) m_rows[r][c] = (*sets)[static_cast<size_t>(entry * kSetWords + kSetWordOf[c])];
  }
  // Must match the imaging the children are about to be loaded for; otherwise the next Recalculate
  // would see a switch that did not happen and store their values in the wrong row.
  m_harmonic = HarmonicOn();
  HDataParameter::ResetToDefault();
}

void HBIP::OnChildNotify(HChildMessage& record) {
  if (record.mailId == ParaOp::kQuery) {
    // Asks the harmonic switch itself, since m_harmonic still names the earlier imaging until
    // Recalculate or a reset has run.
    const int32_t* row = m_rows[HarmonicOn() ? kHarmonic : kFundamental];
    for (int32_t c = 0; c < kColumnCount; ++c)
      if (record.senderId == kIpChildren[c]) {
        record.result = row[c];
        return;
      }
  }
  HDataParameter::OnChildNotify(record);
}

void HBIP::Recalculate() {
  const bool harmonic = HarmonicOn();
  // Only a real switch moves the values between the rows: a pass with the
  // same imaging would write one row's values into the other.
  if (harmonic == m_harmonic) return;
  // The children's values are saved under the old imaging before m_harmonic changes and before new
  // ones are set. With a dynamic range of 60 in use and 75 in the harmonic row, switching to
  // harmonic stores 60 in the fundamental row and sets 75.
  int32_t* left = m_rows[m_harmonic ? kHarmonic : kFundamental];
  for (int32_t c = 0; c < kColumnCount; ++c)
    left[c] = static_cast<int32_t>(SendMail(kIpChildren[c], kIpMails[kFundamental][c], ParaOp::kQuery, 0));
  m_harmonic = harmonic;
  const int32_t* now = m_rows[harmonic ? kHarmonic : kFundamental];
  // The enhancement keeps its value across the switch.
  for (const int32_t c : {kDynamicColumn, kCorreColumn})
    if (auto* child = dynamic_cast<HDataParameter*>(FindChildById(kIpChildren[c]))) child->SetValue(now[c]);
  int32_t item = kHarmonicItem;
  // The item is passed by the address of a local, so the receiver has to read it during the call.
  SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, harmonic ? 1 : 257, reinterpret_cast<intptr_t>(&item));
}

HBTeqAjust::HBTeqAjust(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, 8, 0, 1, true, 4);
}
void HBTeqAjust::Apply() { HFeParamFacade::SetBTeqAjust(m_value); }

HBTeqBrightness::HBTeqBrightness(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, 4, 0, 1, true, 2);
}
void HBTeqBrightness::Apply() { HFeParamFacade::SetBTeqBrightness(m_value); }

HBDspPara::HBDspPara(HObject* parent, int32_t id) : HObject(parent, id) {
  // No pointers are kept to these objects. They reach each other by object id and mail, as HBGain
  // does when it asks HBTeq, so the ids must stay in step with their askers.
  new HBGain(this);
  new HDigitalTGC(this);
  new HBIP(this);
  new HContrastHemoGain(this);
  new HBTeq(this);
  new HBTeqAjust(this);
  new HBTeqBrightness(this);
  new HBFrameComp(this);
  new HContrastHemoIP(this);
  new HBNewMBP(this);
}
