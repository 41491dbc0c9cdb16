/*
 * Builds the parameter objects of B scanning under one parent and turns their values into
 * front-end calls through HFeParamFacade. The objects hold no pointers to one another: they ask
 * and set by object id and mail, and AddDependency names the parameters whose changes concern
 * them. Recalculate is where such a change is followed, with the scan mode as the commonest cause.
 * Frequency, steering and the contrast switch keep a second copy of values that a mode or view
 * displaces, so the old value must be saved before the new one is written.
 */
#include "zivudid/application/UltraSys/Para/HBScanPara.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HParaFunctions.h"
#include "zivudid/framework/arch/HParamToStr.h"
#include "zivudid/application/UltraSys/Para/HBDispLineRange.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HBFocus.h"
#include "zivudid/application/UltraSys/Para/HDepth.h"
#include "zivudid/application/UltraSys/Para/HMiti.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/application/UltraSys/Para/HScanZoom.h"
#include "zivudid/application/UltraSys/Para/HSteerPara.h"

namespace {

// The members whose own behaviour comes with the transmit and receive
// parameters and the scan zoom: their ids, mails, limits and dependencies.
struct PlainMember {
  int32_t id, mail, target, maximum, minimum, step;
  bool wrap;
  int32_t value;
  // The list's backing array lives only as long as the full expression that makes the call, so it
  // is read inside MakePlain and must not be stored.
  std::initializer_list<int32_t> dependsOn;
};

HDataParameter* MakePlain(HObject* parent, const PlainMember& m) {
  auto* p = new HDataParameter(parent, m.id);
  // Configure takes the maximum before the minimum, and PlainMember keeps the same order so that
  // its braces read like a Configure call.
  p->Configure(m.mail, m.target, m.maximum, m.minimum, m.step, m.wrap, m.value);
  for (int32_t node : m.dependsOn) p->AddDependency(node);
  return p;
}

constexpr int32_t kScanMode = HScanModePara::kObjectId;

}  // namespace

HBScanPara::HBScanPara(HObject* parent, int32_t id) : HObject(parent, id) {
  new HAPower(this);
  new HTSI(this);
  new HDepth(this);
  new HBFocus(this);
  // Its constructor names 3634, the id of HBTHI, before that object is created. Dependencies are
  // given by id, so the creation order need not follow them.
  new HBProbeFrq(this);
  new HBTHI(this);
  MakePlain(this, {3580, 24350, 1896, 3, 3, 1, true, 0, {}});  // scan range: published only
  new HBDispDensity(this);
  new HBDispLineRange(this);
  new HBSteer(this);
  new HBTrapezia(this);
  new HFrameRate(this);
  new HBDispPointRange(this);
  new HScanZoom(this);
  // The acoustic indices: a record the front end sends, shown as text.
  new HMiti(this);
  // Stands after power, focus and density because its default is taken from their live values.
  // Created earlier, it would be reached first and keep what they held before their own reset.
  new HBContrastSwitch(this);
  new HContrastMaxFrameRate(this);
  new HBFrameInterp(this);
  new HVolumeProbeAngle(this);
  new HTHIHighFrameRate(this);
  new HTEEProbeAngle(this);
}

HAPower::HAPower(HObject* parent) : HDataParameter(parent, 3604) { Configure(24413, 1955, 15, 0, 1, false, 10); }
void HAPower::Apply() { HFeParamFacade::SetAcousticPower(m_value); }

HTSI::HTSI(HObject* parent) : HDataParameter(parent, 3581) { Configure(24356, 1902, 3, 0, 1, true, 0); }
void HTSI::Apply() { HFeParamFacade::SetTSI(m_value); }
const HParamToStr& HTSI::UToStr() {
  // Indexed by the parameter's value, 0 to 3, so value 2 reads "Fat". The names, the count of 4
  // and the maximum in Configure must change together.
  static const char* const kNames[] = {"General", "Muscle", "Fat", "Fluid"};
  static const HStrArrayToStr converter(4, kNames);
  return converter;
}

HBProbeFrq::HBProbeFrq(HObject* parent) : HDataParameter(parent, kObjectId) {
  Configure(kMailId, kTargetMailId, kEntries - 1, 0, 1, true, 0);
  AddDependency(3634);
  AddDependency(kScanMode);
}

int32_t HBProbeFrq::SetOfScanMode() {
  // A static method has no object to send from, so a temporary HObject carries the question.
  HObject asker;
  return asker.SendMail(kScanMode, HScanModePara::kMailId, ParaOp::kQuery, 0) == kContrastScanMode ? 1 : 0;
}

void HBProbeFrq::OnMail(HMessage& record) {
  if (record.mailId == kHarmonicMail || record.mailId == kHarmonicItemMail) {
    record.result = m_harmonic ? 1 : 0;
    return;
  }
  if (record.mailId == kOrdinaryIndexMail || record.mailId == kContrastIndexMail) {
    const int32_t set = record.mailId == kContrastIndexMail ? 1 : 0;
    // m_saved of the set in use is only written when Recalculate runs, so the live m_value answers
    // for that set and the saved index for the other.
    record.result = set == m_set ? m_value : m_saved[set];
    return;
  }
  if (IsOwnMail(record.mailId) && ParaOpOf(record) == ParaOp::kQueryAlt) {
    // The table is in MHz: an entry of 3.5 is answered as 3500000. The clamp keeps the index
    // inside the six entries.
    record.result = static_cast<int32_t>(m_table[static_cast<size_t>(std::clamp(m_value, 0, kEntries - 1))] * 1000000.0f);
    return;
  }
  HDataParameter::OnMail(record);
}

void HBProbeFrq::SetValue(int32_t v) {
  // An entry the probe cannot have is refused, not wrapped to another.
  if (v < 0 || v >= kEntries) return;
  HDataParameter::SetValue(v);
}

void HBProbeFrq::StepUp() {
  // The direction must be set before the base step runs, since Clamp reads it to decide which way
  // to leave a missing entry.
  Stepping(kUpward, [this] { HDataParameter::StepUp(); });
}
void HBProbeFrq::StepDown() {
  Stepping(kDownward, [this] { HDataParameter::StepDown(); });
}
void HBProbeFrq::StepUpBy(int32_t n) {
  Stepping(kUpward, [this, n] { HDataParameter::StepUpBy(n); });
}
void HBProbeFrq::StepDownBy(int32_t n) {
  Stepping(kDownward, [this, n] { HDataParameter::StepDownBy(n); });
}

// Limits the index, then walks to an entry the probe has. With limits 0 to 5, entry 0 missing and
// the search going down, 0 leads to -1, below the minimum, so the search turns upward from 0 and
// stops at 1.
void HBProbeFrq::Clamp(int32_t& v) {
  HDataParameter::Clamp(v);
  // A set without an entry of the probe's has crossed limits, which may
  // clamp outside the six.
  v = std::clamp(v, 0, kEntries - 1);
  const int32_t clamped = v;
  int32_t turns = 0;
  while (!Available(v)) {
    if (m_direction == kDownward) {
      if (--v >= m_minimum) continue;
      m_direction = kUpward;
    } else {
      if (++v <= m_maximum) continue;
      m_direction = kDownward;
    }
    // The second search starts from the clamped index again, as the entries on the other side were
    // already found missing. After two turns nothing is available in the range: the clamped index
    // stands and the loop ends.
    v = clamped;
    if (++turns == 2) break;
  }
}

void HBProbeFrq::ResetToDefault() {
  // Must come first: the harmonic flag, both ranges and Clamp all depend on the flags read here.
  HFeParamFacade::GetBFrqTable(m_table.data(), m_flags.data());
  m_harmonic = Available(3) || Available(4) || Available(5);
  // Contrast's own set begins past the six: it keeps the top entry.
  const int32_t first[2] = {0, kEntries - 1};
  const HIndexedTable table{m_table.data(), m_flags.data(), kEntries};
  for (int32_t set = 0; set < 2; ++set) {
    m_setMinimum[set] = first[set];
    m_setMaximum[set] = kEntries - 1;
    table.TrimToAvailable(first[set], m_setMaximum[set]);
  }
  bool found = false;
  // Whether the preset named the index is not looked at. The index of the current set is clamped
  // below, the other one when Recalculate enters its set.
  m_saved[0] = static_cast<int32_t>(QueryPresetValue(kOrdinaryIndexMail, found));
  m_saved[1] = static_cast<int32_t>(QueryPresetValue(kContrastIndexMail, found));
  m_set = SetOfScanMode();
  m_maximum = m_setMaximum[m_set];
  m_minimum = m_setMinimum[m_set];
  int32_t v = m_saved[m_set];
  Clamp(v);
  m_value = v;
  // Runs even when the index is the same as before, because the same index can mean another
  // frequency in the newly read table.
  Update();
}

void HBProbeFrq::Recalculate() {
  // Saved under the old set before m_set moves on. With ordinary index 2, entering contrast stores
  // 2 in m_saved[0] and loads m_saved[1]; leaving it brings the 2 back. If the set has not
  // changed, the value is saved and reloaded, and only Clamp can alter it.
  m_saved[m_set] = m_value;
  m_set = SetOfScanMode();
  m_maximum = m_setMaximum[m_set];
  m_minimum = m_setMinimum[m_set];
  int32_t v = m_saved[m_set];
  Clamp(v);
  ChangeTo(v);
}

void HBProbeFrq::BuildValueList(HMessage& record) {
  // The record carries the address of the caller's list as an integer. A null address leaves the
  // record untouched; otherwise the list is emptied first, so a range without available entries
  // yields an empty list and a result of 0.
  auto* list = reinterpret_cast<HParamValueList*>(record.data);
  if (!list) return;
  list->Release();
  auto entries = std::make_unique<std::vector<int32_t>>();
  for (int32_t i = m_minimum; i <= m_maximum; ++i)
    if (Available(i)) entries->push_back(i);
  record.result = 0;
  if (entries->empty()) return;
  list->entries = std::move(entries);
  record.result = record.data;
}

void HBProbeFrq::Apply() { HFeParamFacade::SetBFreq(m_value); }

// Named, not anonymous: the folder is compiled as one unit.
namespace steer_view {
// The probe types whose lines steer and whose view may be expanded.
bool LinearOrConvex(int32_t type) { return type == 0 || type == 1; }
constexpr int32_t kPhasedType = 2;
// Relies on the step ops being numbered from 0 up to kStepDownBy, with no other op among them.
bool IsStep(uint8_t op) { return op <= ParaOp::kStepDownBy; }
}  // namespace steer_view
using steer_view::IsStep;
using steer_view::kPhasedType;
using steer_view::LinearOrConvex;

HBSteer::HBSteer(HObject* parent) : HDataParameter(parent, kObjectId) {
  Configure(kMailId, 1940, 1, -1, 1, true, 0);
  AddDependency(HBTrapezia::kObjectId);
}

bool HBSteer::TrapeziumOn() {
  HObject asker;
  return asker.SendMail(HBTrapezia::kObjectId, HBTrapezia::kMailId, ParaOp::kQuery, 0) != 0;
}

void HBSteer::OnMail(HMessage& record) {
  if (IsOwnMail(record.mailId)) {
    const uint8_t op = ParaOpOf(record);
    if (op == ParaOp::kQueryAlt) {
      record.result = HFeParamFacade::GetBSteerAngle(m_value);
      return;
    }
    if (IsStep(op) && TrapeziumOn()) {
      // Held only around the send, so that a Recalculate caused by the view going off does not
      // restore m_saved. With 1 kept and the view on, a step down then goes from 0 to -1; with the
      // kept value restored first it would go from 1 to 0.
      m_selfChange = true;
      HObject asker;
      asker.SendMail(HBTrapezia::kObjectId, HBTrapezia::kMailId, ParaOp::kSet, 0);
      m_selfChange = false;
    }
  }
  HDataParameter::OnMail(record);
}

void HBSteer::ResetToDefault() {
  const int32_t type = HFeParamFacade::GetProbeType();
  if (LinearOrConvex(type)) {
    m_maximum = 1;
    m_minimum = -1;
    int32_t v = GetDefaultValue();
    v = std::clamp(v, m_minimum, m_maximum);
    m_value = v;
    // Kept before the view is asked about: a preset of 1 under the trapezoid view gives a value of
    // 0 now and 1 when the view goes.
    m_saved = v;
    m_selfChange = false;
    if (TrapeziumOn()) m_value = 0;
  } else if (type == kPhasedType) {
    // Equal limits leave a phased probe no other steering than 0.
    m_maximum = 0;
    m_minimum = 0;
    m_value = 0;
    m_saved = 0;
  } else {
    int32_t v = GetDefaultValue();
    m_value = std::clamp(v, m_minimum, m_maximum);
  }
  Update();
}

void HBSteer::Recalculate() {
  if (TrapeziumOn()) {
    m_saved = m_value;
    if (m_value != 0) SetValue(0);
  } else if (!m_selfChange) {
    SetValue(m_saved);
  }
}

void HBSteer::Apply() { HFeParamFacade::SetBSteer(m_value); }

void HBSteer::Update() {
  // For a linear probe (type 0) in the zoomed state, the colour steering gets the value before
  // this parameter's own update goes out.
  if (HFeParamFacade::GetProbeType() == 0 && SteerHandOver::Zoomed()) SteerHandOver::Hand(HCSteer::kMailId, m_value);
  HDataParameter::Update();
}

HBTrapezia::HBTrapezia(HObject* parent) : HDataParameter(parent, kObjectId) {
  Configure(kMailId, kTargetMailId, 1, 0, 1, true, 0);
}

void HBTrapezia::OnMail(HMessage& record) {
  const uint8_t op = ParaOpOf(record);
  if (!IsOwnMail(record.mailId) || !IsStep(op)) {
    HDataParameter::OnMail(record);
    return;
  }
  // While forced, a step changes nothing but is still answered with the current value.
  if (!m_forced) {
    if (op == ParaOp::kStepUp || op == ParaOp::kStepUpBy)
      StepUp();
    else
      StepDown();
  }
  record.result = m_value;
}

void HBTrapezia::ResetToDefault() {
  m_probeType = HFeParamFacade::GetProbeType();
  // Cleared first, so that a forced view does not outlast the probe that asked for it.
  m_forced = false;
  if (LinearOrConvex(m_probeType)) {
    m_maximum = 1;
    m_minimum = 0;
    m_value = GetDefaultValue();
  } else if (m_probeType == kPhasedType) {
    m_maximum = 0;
    m_minimum = 0;
    m_value = 0;
  }
  // Tested after the probe type, so that forcing overrides the limits and value chosen above, a
  // phased probe's included.
  if (HFeParamFacade::IsTrapeziaForced()) {
    m_forced = true;
    m_maximum = 0;
    m_minimum = 0;
    m_value = 1;
  }
  Update();
}

void HBTrapezia::Apply() { HFeParamFacade::SetExpandMode(m_value != 0 ? 1 : 0); }

HBTHI::HBTHI(HObject* parent) : HBoolParameter(parent, 3634) { Configure(24429, 1965, false); }

HBDispDensity::HBDispDensity(HObject* parent) : HDataParameter(parent, 3594) {
  int32_t minimum = 0, maximum = 0;
  // The range is asked for once, at construction. The getter gives the minimum first, while
  // Configure wants the maximum first.
  HFeParamFacade::GetBLineDensityRange(minimum, maximum);
  Configure(24368, 1914, maximum, minimum, 1, true, 1);
}
void HBDispDensity::Apply() { HFeParamFacade::SetBLineDensity(m_value); }

HBDispPointRange::HBDispPointRange(HObject* parent) : HDataParameter(parent, 3657) {
  // The limits count single points, but the value is a packed pair: the full range is 479 * 65536
  // = 31391744, far above 479. It survives because Clamp is empty in this class.
  Configure(24431, 1967, 479, 0, 1, false, kFullRange);
}
void HBDispPointRange::ResetToDefault() {
  m_maximum = 479;
  m_minimum = 0;
  m_value = kFullRange;
  Update();
}
void HBDispPointRange::Apply() {
  // The low half is the first point and the high half the last: 19660900 is 300 * 65536 + 100, so
  // points 100 to 300 are sent.
  HFeParamFacade::SetBPointRange(static_cast<int16_t>(m_value & 0xFFFF), static_cast<int16_t>(m_value >> 16));
}

HFrameRate::HFrameRate(HObject* parent) : HFloatParameter(parent, 3612) {
  Configure(24397, 1942, 10000.0f, 0.0f, 1.0f, false, 0.0f);
}

HVolumeProbeAngle::HVolumeProbeAngle(HObject* parent) : HDataParameter(parent, 3730) {
  Configure(24525, 2031, 35, -35, 5, false, 0);
}
// Has to be done in this destructor: once the base destructor runs, the virtual Apply would no
// longer be this class's, and the probe would not be told.
HVolumeProbeAngle::~HVolumeProbeAngle() { SetValue(0); }
void HVolumeProbeAngle::Apply() { HFeParamFacade::SetVolumeProbeAngle(m_value); }

HTEEProbeAngle::HTEEProbeAngle(HObject* parent) : HDataParameter(parent, 3736) {
  Configure(24581, 2063, 180, 0, 0, false, 0);
}
int32_t HTEEProbeAngle::GetDefaultValue() { return HFeParamFacade::GetTeeProbeAngle(); }

HTHIHighFrameRate::HTHIHighFrameRate(HObject* parent) : HBoolParameter(parent, 3731) { Configure(24531, 2033, false); }
void HTHIHighFrameRate::Apply() { HFeParamFacade::SetTHIHighFrameRate(m_value != 0); }

HFrameInterpPara::HFrameInterpPara(HObject* parent, int32_t id, int32_t mailId, int32_t targetMailId)
    : HHeldDataParameter(parent, id, kNoHoldMail, WhileHeld::kTakeSettings) {
  Configure(mailId, targetMailId, 1, 0, 1, true, 0);
}

void HFrameInterpPara::ResetToDefault() {
  int32_t v = GetDefaultValue();
  ClampParaValue(v, m_maximum, m_minimum, false);
  ResetTo(v);
}

HBFrameInterp::HBFrameInterp(HObject* parent, int32_t id)
    : HFrameInterpPara(parent, id, kMailId, kTargetMailId) {
  // The dependencies mirror the two questions in Barred. A further condition there needs its own
  // dependency here, or its change would not bring the value to be checked again.
  AddDependency(kScanMode);
  AddDependency(HBFrameComp::kObjectId);
}

bool HBFrameInterp::Barred() {
  return SendMail(kScanMode, HScanModePara::kMailId, ParaOp::kQuery, 0) != 0 ||
         SendMail(HBFrameComp::kObjectId, HBFrameComp::kMailId, ParaOp::kQuery, 0) != 0;
}

void HBFrameInterp::Apply() { HFeParamFacade::SetBFrameInterp(m_value); }

HContrastMaxFrameRate::HContrastMaxFrameRate(HObject* parent) : HDataParameter(parent, kObjectId) {
  // The maximum follows the size of kLimits, so a rate added there becomes selectable without a
  // change here.
  Configure(kMailId, kTargetMailId, static_cast<int32_t>(kLimits.size()) - 1, 0, 1, true, 0);
  AddDependency(kScanMode);
}

void HContrastMaxFrameRate::Recalculate() {
  HObject asker;
  m_scanMode = static_cast<int32_t>(asker.SendMail(kScanMode, HScanModePara::kMailId, ParaOp::kQuery, 0));
  // The value itself has not changed, only whether it counts, so Apply is called directly. It
  // works from the m_scanMode stored here and does not ask again.
  Apply();
}

void HContrastMaxFrameRate::Apply() {
  const bool contrast = m_scanMode == HBContrastSwitch::kContrastScanMode;
  // Outside contrast the limit is lifted once, by sending 0, and only if this object had set it;
  // after that nothing is sent. In contrast, value 2 sends 15 frames per second.
  if (!contrast && !m_limiting) return;
  const size_t index = static_cast<size_t>(std::clamp<int32_t>(m_value, 0, static_cast<int32_t>(kLimits.size()) - 1));
  HFeParamFacade::SetMaxFrameRate(contrast ? kLimits[index] : 0.0f);
  m_limiting = contrast;
}

namespace contrast_sets {
// Where each value of a set lives: object, mail.
struct Member {
  int32_t object, mail;
};
constexpr Member kDensity{3594, 24368}, kPower{3604, 24413}, kFocus{HBFocus::kObjectId, HBFocus::kFirstZoneMail},
    kHarmonic{3634, 24429}, kFrameCorre{3568, 24347}, kTeq{FREEZE_DISPLAY_ID, 24476};
// The mails that ask for a set's values: ordinary imaging's (set 1) and
// contrast imaging's (set 0).
constexpr int32_t kOrdinaryFocusMail = HBFocus::kMailId, kOrdinaryHarmonicMail = 24564;
constexpr int32_t kContrastFrameCorreMail = 24520, kContrastDensityMail = 24483, kContrastPowerMail = 24482;
// The preset's ordinary first focal zone.
constexpr int32_t kPresetFocusMail = HBFocus::kPresetFirstZoneMail;
}  // namespace contrast_sets

HBContrastSwitch::HBContrastSwitch(HObject* parent, int32_t id) : HBoolParameter(parent, id) {
  Configure(kMailId, kTargetMailId, true);
  AddDependency(kScanMode);
}

// Writes into the set that m_value selects at the moment of the call, so it must run before
// m_value changes.
void HBContrastSwitch::KeepLiveValues() {
  using namespace contrast_sets;
  HObject asker;
  const auto live = [&asker](const Member& m) {
    return static_cast<int32_t>(asker.SendMail(m.object, m.mail, ParaOp::kQuery, 0));
  };
  ValueSet& set = m_sets[m_value ? 1 : 0];
  set.density = live(kDensity);
  set.power = live(kPower);
  set.focus = live(kFocus);
  set.frameCorre = live(kFrameCorre);
  // Contrast imaging is always harmonic: only the ordinary set keeps it.
  if (m_value) set.harmonic = live(kHarmonic) != 0 ? 1 : 0;
}

void HBContrastSwitch::OnMail(HMessage& record) {
  using namespace contrast_sets;
  const ValueSet& ordinary = m_sets[1];
  const ValueSet& contrast = m_sets[0];
  // The table holds addresses, not values, because KeepLiveValues refreshes the current set after
  // a row has matched; copies taken here would answer with old values. The harmonic value is a
  // uint8_t and is therefore answered separately below.
  const struct {
    int32_t mail;
    const int32_t* value;
  } answers[] = {{kFrameCorre.mail, &ordinary.frameCorre}, {kDensity.mail, &ordinary.density},
                 {kOrdinaryFocusMail, &ordinary.focus},    {kPower.mail, &ordinary.power},
                 {kContrastFrameCorreMail, &contrast.frameCorre}, {kContrastDensityMail, &contrast.density},
                 {kFocus.mail, &contrast.focus},           {kContrastPowerMail, &contrast.power}};
  for (const auto& a : answers) {
    if (record.mailId != a.mail) continue;
    KeepLiveValues();
    record.result = *a.value;
    return;
  }
  if (record.mailId == kOrdinaryHarmonicMail) {
    KeepLiveValues();
    record.result = ordinary.harmonic;
    return;
  }
  HBoolParameter::OnMail(record);
}

bool HBContrastSwitch::GetDefaultValue() {
  using namespace contrast_sets;
  // Ordinary imaging starts from the values it has: a value the preset
  // does not name must not move a parameter that already took its own.
  const uint8_t was = m_value;
  // Borrowed for the call only: KeepLiveValues picks its set by m_value, and the live values must
  // land in the ordinary set even if contrast was on.
  m_value = 1;
  KeepLiveValues();
  m_value = was;
  const auto preset = [this](int32_t mail, int32_t& into) {
    // A value the preset lacks leaves the target as it was: the live value in the ordinary set, 0
    // in the contrast set.
    bool found = false;
    const intptr_t v = QueryPresetValue(mail, found);
    if (found) into = static_cast<int32_t>(v);
  };
  ValueSet& ordinary = m_sets[1];
  ValueSet& contrast = m_sets[0];
  // Goes through an int32_t because the helper takes a reference to one, and is then brought to 0
  // or 1.
  int32_t harmonic = ordinary.harmonic;
  preset(kHarmonic.mail, harmonic);
  ordinary.harmonic = harmonic != 0 ? 1 : 0;
  preset(kPower.mail, ordinary.power);
  preset(kDensity.mail, ordinary.density);
  preset(kPresetFocusMail, ordinary.focus);
  // The contrast set as the preset gives it; what it does not name is 0,
  // the lowest power and density and the first zone.
  contrast = ValueSet{};
  contrast.harmonic = 1;
  preset(kContrastPowerMail, contrast.power);
  preset(kContrastDensityMail, contrast.density);
  preset(kFocus.mail, contrast.focus);
  preset(kContrastFrameCorreMail, contrast.frameCorre);
  return true;
}

void HBContrastSwitch::Recalculate() {
  HObject asker;
  const bool ordinary =
      asker.SendMail(kScanMode, HScanModePara::kMailId, ParaOp::kQuery, 0) != kContrastScanMode;
  // Only a crossing between contrast and the rest counts; a change from one ordinary scan mode to
  // another must not set the values again.
  if (ordinary == (m_value != 0)) return;
  // Must come before m_value flips. With ordinary power 10 and contrast power 4, entering contrast
  // stores 10 in set 1 and then uses set 0; flipped first, the 10 would overwrite the 4.
  KeepLiveValues();
  m_value = ordinary ? 1 : 0;
  Update();
}

void HBContrastSwitch::Apply() {
  using namespace contrast_sets;
  // Values go out as set mails to the owning parameters, so their own SetValue rules and front-end
  // calls still apply.
  HObject sender;
  const auto set = [&sender](const Member& m, int32_t v) { sender.SendMail(m.object, m.mail, ParaOp::kSet, v); };
  const ValueSet& s = GetSet(m_value);
  set(kHarmonic, s.harmonic);
  set(kDensity, s.density);
  if (m_value) {
    set(kPower, s.power);
    set(kFocus, s.focus);
  } else {
    set(kFocus, s.focus);
    set(kPower, s.power);
    // Equalisation would even out the agent's echo against the tissue.
    set(kTeq, 0);
  }
  set(kFrameCorre, s.frameCorre);
}
