/*
 * Implements the colour scan parameters: focus, frequency, density, colour mode and the lines and
 * points of the colour box. They reach one another through SendMail with object and mail ids, and
 * the front end through HFeParamFacade, mostly in Apply. HFeColorMode steers several of them: its
 * main value selects the frequency set in HCProbeFrq and the box in both range parameters, and its
 * Apply tells those ranges to recalculate. A range keeps both ends packed in one integer, where 0
 * stands for no box yet, and needs its bounds set before a reset or recalculation has an effect.
 * ColourModeBoxes remembers one box for each of the two modes.
 */
#include "zivudid/application/UltraSys/Para/HCScanPara.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HBDispLineRange.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HECGScanPara.h"
#include "zivudid/application/UltraSys/Para/HBScanPara.h"
#include "zivudid/application/UltraSys/Para/HCDspPara.h"
#include "zivudid/application/UltraSys/Para/HDepth.h"
#include "zivudid/application/UltraSys/Para/HParamValueList.h"
#include "zivudid/application/UltraSys/Para/HScanZoom.h"
#include "zivudid/application/UltraSys/Para/HSteerPara.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/framework/arch/HUICenter.h"

// Named, not anonymous: the folder is compiled as one unit.
namespace colour_mode {
constexpr int32_t kColourLineRange = HCScanPara::kColourLineRangeId, kColourLineRangeMail = HCScanPara::kColourLineRangeMail;
constexpr int32_t kColourPointRange = HCDispPointRange::kObjectId, kColourPointRangeMail = HCDispPointRange::kMailId;
// These positions are also the order of the four integers in the block message, which a set reads
// by index and a query writes through GetValues, so they cannot be reordered alone.
enum : size_t { kMain, kB, kPwTissue, kM };
}  // namespace colour_mode

HCScanPara::HCScanPara(HObject* parent, int32_t id) : HObject(parent, id) {
  new HCFocus(this);
  new HCProbeFrq(this);
  new HCSteer(this);
  new HCPackSize(this);
  new HCMbp(this);
  new HCDispDensity(this);
  new HCFocusPosScale(this);
  new HFeColorMode(this);
  new HCPriorityEncode(this);
  new HCFrameInterp(this);
}

HCFocus::HCFocus(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, 15, 0, 0, true, 0);
  for (int32_t node : {colour_mode::kColourPointRange, 3667, HCFocusPosScale::kObjectId, 3565}) AddDependency(node);
}

void HCFocus::OnMail(HMessage& record) {
  if (record.mailId == kTableMail) {
    // The caller gets the address of the live table and not a copy, so its contents change with
    // the next Recalculate.
    record.result = reinterpret_cast<intptr_t>(m_depths);
    return;
  }
  HDataParameter::OnMail(record);
}

// The comparison is strict, so a tie keeps the lower index: with depths 10 and 20 and a target of
// 15, the entry at 10 wins.
int32_t HCFocus::NearestEntry(const float depths[16], float target) {
  int32_t best = 0;
  for (int32_t i = 1; i < 16; ++i)
    if (std::fabs(depths[i] - target) < std::fabs(depths[best] - target)) best = i;
  return best;
}

void HCFocus::ResetToDefault() {
  HFeParamFacade::GetCFocusTable(m_depths);
  // Outside the entries 0..15, so the comparison in Recalculate finds a difference and Update runs
  // after a reset even when the same entry is picked again.
  m_value = 65535;
  Recalculate();
}

void HCFocus::Recalculate() {
  // The entries of the probe and colour frequency now in use.
  HFeParamFacade::GetCFocusTable(m_depths);
  // The box's points: the colour point range (last in the high half), or
  // the front end's own while no range parameter answers.
  const auto packed = static_cast<uint32_t>(
      SendMail(colour_mode::kColourPointRange, colour_mode::kColourPointRangeMail, ParaOp::kQuery, 0));
  const FeParaInfo& info = GetFeParaInfo();
  int32_t first = packed ? static_cast<int32_t>(packed & 0xFFFF) : info.C_DispPointStart;
  int32_t last = packed ? static_cast<int32_t>(packed >> 16) : info.C_DispPointEnd;
  // No box yet: the whole display.
  if (last <= first) first = 0, last = 479;
  const float spacing = HFeParamFacade::GetPointSpacing();
  const auto* g = reinterpret_cast<const float*>(
      SendMail(HCFocusPosScale::kObjectId, HCFocusPosScale::kMailId, ParaOp::kQueryAlt, 0));
  const float fraction = g ? *g : 0.5f;
  // The target lies at the chosen fraction of the box's height. Points 100..300 at a spacing of
  // 0.2 run from 20 to 60, and a fraction of 0.5 looks for the entry nearest 40. Without an answer
  // from the position parameter the middle is used.
  const float top = static_cast<float>(first) * spacing, bottom = static_cast<float>(last) * spacing;
  const int32_t entry = NearestEntry(m_depths, top + fraction * (bottom - top));
  if (entry == m_value) return;
  m_value = entry;
  Update();
}

void HCFocus::Apply() { HFeParamFacade::SetCFocus(m_value); }

HCFocusPosScale::HCFocusPosScale(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, 10, 0, 1, false, kStartValue);
}

const float* HCFocusPosScale::Fractions() {
  static const float fractions[11] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
  return fractions;
}

void HCFocusPosScale::OnMail(HMessage& record) {
  if (record.mailId == GetMailId() && ParaOpOf(record) == ParaOp::kQueryAlt) {
    // The pointer refers to a static table and stays valid after the call. The index is clamped,
    // so a value outside 0..10 cannot read beyond the eleven entries.
    record.result = reinterpret_cast<intptr_t>(&Fractions()[std::clamp(m_value, 0, 10)]);
    return;
  }
  HDataParameter::OnMail(record);
}

void HCFocusPosScale::Apply() { HFeParamFacade::SetCFocusPositionRate(Fractions()[std::clamp(m_value, 0, 10)]); }

// The buffer comes from new[] and is not kept here, so it passes to the caller, who has to release
// it with delete[]. Level 3 reads 30%.
char* HCFocusPosScale::UToStr(int32_t value) {
  char* text = new char[14];
  std::snprintf(text, 14, "%d%%", value * 10);
  return text;
}

HCMbp::HCMbp(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, 0, 0, 1, true, 0);
  AddDependency(3595);
}

// A density of 0, 1 or 2 closes the range to the single value 0 and brings the value there, with
// Update only if it was something else. With another answer the limits and the value stay as they
// are.
void HCMbp::Recalculate() {
  const auto density = SendMail(HCDispDensity::kObjectId, HCDispDensity::kMailId, ParaOp::kQuery, 0);
  if (density >= 0 && density <= 2) {
    m_maximum = m_minimum = 0;
    if (m_value != 0) {
      m_value = 0;
      Update();
    }
  }
}

void HCMbp::ResetToDefault() {
  // Settles the limits first, so that the base reset works within them.
  Recalculate();
  HDataParameter::ResetToDefault();
}

void HCMbp::Apply() { HFeParamFacade::SetCMbp(m_value); }

HCFrameInterp::HCFrameInterp(HObject* parent, int32_t id) : HFrameInterpPara(parent, id, kMailId, kTargetMailId) {
  AddDependency(HBFrameComp::kObjectId);
}

void HCFrameInterp::OnMail(HMessage& record) {
  if (record.mailId != kSwitchMail) {
    HFrameInterpPara::OnMail(record);
    return;
  }
  const uint8_t op = ParaOpOf(record);
  if (op == ParaOp::kSet) {
    // The sense is reversed on the way: data 1 sends 0 to the mask, other data sends 1.
    // Recalculate follows so that it runs with the new mask in place.
    SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, record.data == 1 ? 0 : 1, kKeyItem);
    Recalculate();
  } else if (op == ParaOp::kQuery) {
    record.result = Held() ? 1 : 0;
  }
}

// Either source is enough to bar it; the second is not asked once the first has answered non-zero.
bool HCFrameInterp::Barred() {
  return SendMail(HEcgFeParamSet::kObjectId, ECG_MAIL_TRIGGER, ParaOp::kQuery, 0) != 0 ||
         SendMail(HBFrameComp::kObjectId, HBFrameComp::kMailId, ParaOp::kQuery, 0) != 0;
}
void HCFrameInterp::Apply() { HFeParamFacade::SetCFrameInterp(m_value); }

HCPriorityEncode::HCPriorityEncode(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  // Outside its limits until the first reset.
  Configure(kMailId, kTargetMailId, 9, 0, 1, false, -1);
}
void HCPriorityEncode::Apply() { HFeParamFacade::SetCPriorityEncode(m_value); }

HCMScanPara::HCMScanPara(HObject* parent, int32_t id) : HObject(parent, id) { new HCMScale(this); }

HCMScale::HCMScale(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, 29, 0, 1, false, 0);
}

void HCMScale::OnMail(HMessage& record) {
  if (record.mailId == kLimitsMail) {
    const auto maximum = static_cast<int32_t>((static_cast<uint32_t>(record.data) >> 16) & 0xFFFF);
    const auto minimum = static_cast<int32_t>(static_cast<uint32_t>(record.data) & 0xFFFF);
    // Crossed limits are dropped before anything is stored, because std::clamp needs its lower
    // bound to be no greater than its upper one.
    if (maximum < minimum) return;
    m_maximum = maximum;
    m_minimum = minimum;
    // Update runs only when the new limits move the value: 20 under limits of 3..15 becomes 15,
    // while 10 stays and sends nothing.
    const int32_t kept = std::clamp(m_value, minimum, maximum);
    if (kept != m_value) {
      m_value = kept;
      Update();
    }
    return;
  }
  HDataParameter::OnMail(record);
}

void HCMScale::Apply() { HFeParamFacade::SetCMScale(m_value); }

HCProbeFrq::HCProbeFrq(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, 1, 0, 1, true, 0);
  AddDependency(HFeColorMode::kObjectId);
}
void HCProbeFrq::Apply() { HFeParamFacade::SetCFreq(m_value); }
void HCProbeFrq::BuildValueList(HMessage& record) {
  AnswerIntValueList(record, m_maximum, m_minimum, 1);
  auto* list = reinterpret_cast<HParamValueList*>(record.result);
  if (!list) return;
  float mhz[4] = {};
  uint8_t valid[4] = {};
  HFeParamFacade::GetCFreqList(mhz, valid);
  auto entries = std::make_unique<std::vector<int32_t>>();
  auto values = std::make_unique<std::vector<float>>();
  for (int32_t v : *list->entries) {
    const int32_t entry = EntryOf(v);
    // Values without a usable frequency are left out, so both vectors grow together and index i of
    // one belongs to index i of the other.
    if (entry < 0 || entry > 1 || !valid[entry]) continue;
    entries->push_back(v);
    values->push_back(mhz[entry]);
  }
  // With nothing valid, the plain integer list built above stays as the answer.
  if (entries->empty()) return;
  // Replaced only after the loop, which walks the old vector.
  list->entries = std::move(entries);
  list->values = std::move(values);
  list->apart = 1;
}
void HCProbeFrq::ResetToDefault() {
  float mhz[4] = {};
  uint8_t valid[4] = {};
  HFeParamFacade::GetCFreqList(mhz, valid);
  // Set 0 covers the values 0..1 and set 1 covers 2..3, and each is cut before its first value
  // that is not valid. If 3 is not valid, set 1 becomes 2..2; if 2 is not, its maximum is 1, below
  // its minimum, which marks an empty set that Clamp treats apart.
  for (int32_t set = 0; set < 2; ++set) {
    m_setMinimum[set] = 2 * set;
    m_setMaximum[set] = 2 * set + 1;
    for (int32_t v = m_setMinimum[set]; v <= 2 * set + 1; ++v) {
      if (valid[EntryOf(v)] == 1) continue;
      m_setMaximum[set] = v - 1;
      break;
    }
  }
  // Reset alone under tissue Doppler, the tissue set stays in force: the
  // front end would take a colour value two entries down.
  LoadSet(TissueSet());
  // GetDefaultValue returns the saved value of m_set, so the set has to be loaded by now.
  HDataParameter::ResetToDefault();
}

int32_t HCProbeFrq::TissueSet() {
  return SendMail(HFeColorMode::kObjectId, HFeColorMode::kMainMail, ParaOp::kQuery, 0) == 1 ? 1 : 0;
}

// More than a getter: it refills the saved values of both sets, so whatever was remembered for the
// set not in force is lost. A set without a preset starts at its minimum.
int32_t HCProbeFrq::GetDefaultValue() {
  for (int32_t set = 0; set < 2; ++set) {
    bool found = false;
    const intptr_t preset = QueryPresetValue(kMailId, found, static_cast<uint32_t>(set));
    m_saved[set] = found ? static_cast<int32_t>(preset) : m_setMinimum[set];
  }
  return m_saved[m_set];
}

void HCProbeFrq::Clamp(int32_t& v) {
  // An empty set has no value inside its limits, so its minimum stands in.
  if (m_maximum < m_minimum) {
    v = m_minimum;
    return;
  }
  HDataParameter::Clamp(v);
}

void HCProbeFrq::LoadSet(int32_t set) {
  m_set = set;
  m_minimum = m_setMinimum[set];
  m_maximum = m_setMaximum[set];
}

void HCProbeFrq::Recalculate() {
  const int32_t set = TissueSet();
  if (set == m_set) return;
  // Stored under the old set, so this must come before LoadSet changes m_set. With colour at 1 and
  // tissue Doppler switched on, 1 is saved for set 0, the limits become those of set 1 and its own
  // saved value returns.
  m_saved[m_set] = m_value;
  LoadSet(set);
  int32_t value = m_saved[set];
  Clamp(value);
  if (value == m_value) return;
  m_value = value;
  Update();
}

HCPackSize::HCPackSize(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, kLevels, 0, 1, true, 0);
}
void HCPackSize::Apply() { HFeParamFacade::SetPacketSize(m_value); }

HCDispDensity::HCDispDensity(HObject* parent, int32_t id) : HDataParameter(parent, id) {
  Configure(kMailId, kTargetMailId, kTop, 0, 1, true, 0);
}
void HCDispDensity::Apply() { HFeParamFacade::SetCDensity(m_value); }

HFeColorMode::HFeColorMode(HObject* parent) : HParameter(parent, kObjectId) {
  using namespace colour_mode;
  SetMailIds(ColorModeMail::kBlock, 1979);
  // After the value and its change flag come the highest value allowed and the mail it is
  // announced with: kB takes 0..4, kM 0..3 and the other two 0 or 1.
  m_values[kMain] = {0, false, 1, 1979};
  m_values[kB] = {0, false, 4, 2011};
  m_values[kPwTissue] = {0, false, 1, 2018};
  m_values[kM] = {0, false, 3, 2012};
}

bool HFeColorMode::IsOwnMail(int32_t mailId) const {
  return mailId == ColorModeMail::kBlock || mailId == kBColourMail || mailId == ColorModeMail::kTvdState ||
         mailId == kMColourMail || mailId == kMainMail;
}

std::array<int32_t, 4> HFeColorMode::GetValues() const {
  using namespace colour_mode;
  return {m_values[kMain].value, m_values[kB].value, m_values[kPwTissue].value, m_values[kM].value};
}

void HFeColorMode::OnMail(HMessage& record) {
  using namespace colour_mode;
  if (!IsOwnMail(record.mailId)) return;
  // The whole parameter word is the operation here: a set with other bits
  // is not a set.
  if (record.param == ParaOp::kQuery) {
    switch (record.mailId) {
      case ColorModeMail::kBlock:
        // The data is the address of room for four integers; a null address leaves the query
        // unanswered.
        if (record.data != 0) {
          const std::array<int32_t, 4> values = GetValues();
          std::copy(values.begin(), values.end(), reinterpret_cast<int32_t*>(record.data));
        }
        break;
      case kBColourMail: record.result = m_values[kB].value; break;
      case ColorModeMail::kTvdState: record.result = m_values[kPwTissue].value; break;
      case kMColourMail: record.result = m_values[kM].value; break;
      default: record.result = m_values[kMain].value; break;
    }
    return;
  }
  if (record.param != ParaOp::kSet || record.mailId != ColorModeMail::kBlock || record.data == 0) return;
  const auto* wanted = reinterpret_cast<const int32_t*>(record.data);
  bool changed = false;
  // An entry of -1 leaves its value alone: {-1, 2, -1, -1} sets kB to 2 and nothing else. Store
  // stands left of the || so that it still runs once an earlier entry has changed. A single Update
  // then covers the whole block.
  for (size_t i = 0; i < m_values.size(); ++i)
    if (wanted[i] != -1) changed = Store(m_values[i], wanted[i]) || changed;
  if (changed) Update();
}

bool HFeColorMode::Store(Value& v, int32_t wanted) {
  // Values beyond the limits are pulled in and not refused: 7 for kB is stored as 4. The flag
  // marks what Apply and SendValue have to pass on.
  const int32_t kept = std::clamp(wanted, 0, v.maximum);
  if (kept == v.value) return false;
  v.value = kept;
  v.changed = true;
  return true;
}

void HFeColorMode::ResetToDefault() {
  for (Value& v : m_values) {
    v.value = 0;
    // Flagged even where the value was already 0, so a reset announces all four again.
    v.changed = true;
  }
  Update();
}

// Reads the change flags but leaves them set, since SendValue clears them; it therefore has to run
// before SendValue.
void HFeColorMode::Apply() {
  using namespace colour_mode;
  // The front end scans the kind: velocity (1, 3), power (2, 4) or none.
  if (m_values[kB].changed) HFeParamFacade::SetCPowerMode(m_values[kB].value);
  // Tissue Doppler on or off: the front end scans with the probe's tissue
  // folder while it is on.
  if (m_values[kMain].changed) HFeParamFacade::SetTdiMode(m_values[kMain].value);
  // The colour box of the new kind is laid out again; colour flow and
  // tissue Doppler each have a box of their own.
  if ((m_values[kB].changed && m_values[kB].value != 0) || m_values[kMain].changed) {
    // Both ranges ask back for the main value while they recalculate. It is already stored at this
    // point, so they find the new mode.
    SendMail(kColourLineRange, kColourLineRangeMail, ParaOp::kRecalculate, 0);
    SendMail(kColourPointRange, kColourPointRangeMail, ParaOp::kRecalculate, 0);
  }
  // Colour M scans straight down: no trapezoid, no steering.
  if (m_values[kM].changed && m_values[kM].value != 0) {
    SendMail(HBTrapezia::kObjectId, HBTrapezia::kMailId, ParaOp::kSet, 0);
    SendMail(HBSteer::kObjectId, HBSteer::kMailId, ParaOp::kSet, 0);
  }
  // The front end's colour-M type follows the kind (a reset to off where it
  // never left off sends nothing).
  if (m_values[kM].changed && m_values[kM].value != m_mApplied) {
    m_mApplied = m_values[kM].value;
    HFeParamFacade::SetCMPowerMode(m_mApplied);
  }
}

void HFeColorMode::SendValue() {
  using namespace colour_mode;
  for (size_t i : {kB, kMain, kPwTissue, kM}) {
    Value& v = m_values[i];
    if (!v.changed) continue;
    // Cleared before publishing, so that a change made in response to the announcement is flagged
    // afresh and not wiped out.
    v.changed = false;
    PublishMail(v.targetMail, ParaOp::kPublish, v.value);
  }
}

namespace {
// Over a USB or a wireless probe's link the colour box spans at most half
// the B lines and half the B points.
bool HalvedColourBox() {
  const int32_t link = HProbeLink::GetInstance().GetLinkType();
  return link == 4 || link == 5;
}
}  // namespace

HCDispLineRange::HCDispLineRange(HObject* parent) : HHoldableParameter(parent, kObjectId) {
  Configure(kMailId, kTargetMailId, 0xFFFF, 0, 1, false, 0);
}

int32_t HCDispLineRange::Pack(float first, float last) {
  return static_cast<int32_t>(PackSixteenthsPair(first, last));
}

int32_t HCDispLineRange::Normalise(int32_t packed, float lower, float upper) {
  // Without a real span there is nothing to fit the box into, so it is returned unchanged.
  if (!(upper > lower)) return packed;
  return NormaliseLines(FirstOf(packed), LastOf(packed), lower, upper);
}

int32_t HCDispLineRange::NormaliseLines(float first, float last, float lower, float upper) {
  // Crossed ends (a box shrunk past nothing) meet at their middle, and the
  // box then takes the narrowest width there.
  if (last < first) first = last = (first + last) / 2;
  // For bounds 0..99 the narrowest width is 10 and the widest 99, or 49.5 when halved. A box of
  // 95..97 is widened about its centre to 91..101 and then shifted to 89..99.
  const float narrowest = (upper - lower + 1) / 10, widest = (upper - lower) / (HalvedColourBox() ? 2 : 1);
  const float centre = (first + last) / 2;
  const float width = std::clamp(last - first, narrowest, widest);
  first = centre - width / 2;
  last = centre + width / 2;
  // Shifted whole inside the span.
  if (first < lower) last += lower - first, first = lower;
  // The widest width is at most the span, so pulling the box in at one side does not push it out
  // at the other.
  if (last > upper) first -= last - upper, last = upper;
  return Pack(first, last);
}

void HCDispLineRange::OnMail(HMessage& record) {
  if (record.mailId == kMailId && ParaOpOf(record) == ParaOp::kQuery) {
    // The answer carries the halves the other way round from the stored value: 0x00640032 is
    // answered as 0x00320064.
    record.result = static_cast<intptr_t>((static_cast<uint32_t>(m_value & 0xFFFF) << 16) |
                                          (static_cast<uint32_t>(m_value) >> 16 & 0xFFFF));
    return;
  }
  HHoldableParameter::OnMail(record);
}

// Stores the limits and leaves the box alone; it is fitted to them at the next clamp, move or
// recalculation.
void HCDispLineRange::SetBounds(float lower, float upper) {
  m_lower = lower;
  m_upper = upper;
}

void HCDispLineRange::Clamp(int32_t& v) { v = Normalise(v, m_lower, m_upper); }

int32_t ColourModeBoxes::ModeNow(HObject& asker) {
  return asker.SendMail(HFeColorMode::kObjectId, HFeColorMode::kMainMail, ParaOp::kQuery, 0) == 1 ? 1 : 0;
}

int32_t ColourModeBoxes::Reset(HObject& asker, const DefaultOf& defaultOf) {
  // Both modes get their default, but the one in force decides which is returned, so it is read
  // afresh here.
  m_mode = ModeNow(asker);
  m_boxes[0] = defaultOf(0);
  m_boxes[1] = defaultOf(1);
  return m_boxes[m_mode];
}

std::optional<int32_t> ColourModeBoxes::Follow(HObject& asker, int32_t current, const DefaultOf& defaultOf) {
  const int32_t mode = ModeNow(asker);
  // No value means that the mode is unchanged and the caller goes on with its current box.
  if (mode == m_mode) return std::nullopt;
  // The box on screen belongs to the mode being left, so it is stored before m_mode changes.
  m_boxes[m_mode] = current;
  m_mode = mode;
  // A mode that never had a box starts at its preset's.
  if (m_boxes[mode] == 0 && current != 0) m_boxes[mode] = defaultOf(mode);
  return m_boxes[mode];
}

// An empty slot stays 0, so a mode without a box can still be recognised by Follow.
void ColourModeBoxes::Map(const std::function<int32_t(int32_t box)>& change) {
  for (int32_t& box : m_boxes)
    if (box != 0) box = change(box);
}

int32_t HCDispLineRange::DefaultOfMode(int32_t mode) {
  bool found = false;
  const intptr_t tenths = QueryPresetValue(mode ? kTissueWidthPresetMail : kWidthPresetMail, found);
  // The preset counts tenths of the span: 7 gives 0.7 of the width. A missing, zero or negative
  // one gives half.
  return DefaultBox(m_lower, m_upper, found && tenths > 0 ? static_cast<float>(tenths) / 10.0f : 0.5f);
}

void HCDispLineRange::ResetToDefault() {
  if (!HasBounds()) return;
  m_value = m_boxes.Reset(*this, [this](int32_t mode) { return DefaultOfMode(mode); });
  Update();
}

int32_t HCDispLineRange::DefaultBox(float lower, float upper, float width) {
  // For bounds 0..99 and a width of 0.5 the margin is 50 / 2 = 25, which gives the box 25..74.
  const float margin = std::trunc((1.0f - width) * (upper - lower + 1)) / 2;
  return Normalise(Pack(lower + margin, upper - margin), lower, upper);
}

void HCDispLineRange::Recalculate() {
  if (!HasBounds()) return;
  const int32_t box = m_boxes.Follow(*this, m_value, [this](int32_t mode) { return DefaultOfMode(mode); }).value_or(m_value);
  // No box set yet: the front end keeps its own lines.
  if (box == 0) return;
  // The box passes through here even when the mode is the same, so bounds that moved since the
  // last time are applied to it.
  ClampAndChange(box);
}

void HCDispLineRange::Apply() {
  // One download: the colour lines and the scan sequence they time.
  // The box's ends keep sixteenths of a line; rounding each on its own
  // would widen or narrow a box that only moved by a line.
  const auto first = static_cast<int32_t>(std::lround(First()));
  // A box of 10.375..20.625 goes out as 10 and a width of 10, so 10..20, where rounding the ends
  // separately would give 10..21.
  const auto width = static_cast<int32_t>(std::lround(Last() - First()));
  HFeParamFacade::BeginParaChange();
  HFeParamFacade::SetCDispLineRange(first, first + width);
  HFeParamFacade::EndParaChange();
}

void HCDispLineRange::UpdateDependents() {
  HHoldableParameter::UpdateDependents();
  // Asked after the dependents have been updated; the B lines are told to take over only while the
  // shared width is in force.
  if (SendMail(HBCSameWidth::kObjectId, HBCSameWidth::kInForceMail, ParaOp::kQuery, 0) != 0)
    SendMail(HBDispLineRange::kObjectId, HBDispLineRange::kTakeOverMail, ParaOp::kSet, 0);
}

int32_t HCDispLineRange::StepSixteenths() const {
  return StepOfRange(FloatToSixteenths(m_upper - m_lower));
}

void HCDispLineRange::MoveBy(int32_t n) {
  const float b = SixteenthsToFloat(n * StepSixteenths());
  // Moved whole: the width stays where a side meets the span's edge.
  ClampAndChange(NormaliseLines(First() + b, Last() + b, m_lower, m_upper));
}

void HCDispLineRange::ResizeBy(int32_t n) {
  // Both sides move by the same amount, so the width changes by twice that about a fixed centre:
  // 40..60 with b = 2 becomes 38..62. A negative n can cross the ends, which NormaliseLines
  // resolves.
  const float b = SixteenthsToFloat(n * StepSixteenths());
  ClampAndChange(NormaliseLines(First() - b, Last() + b, m_lower, m_upper));
}

HCDispPointRange::HCDispPointRange(HObject* parent) : HHoldableParameter(parent, kObjectId) {
  Configure(kMailId, kTargetMailId, 0x7FFFFFFF, 0, 1, false, 0);
  AddDependency(HDepth::kObjectId);
}

int32_t HCDispPointRange::Rescaled(int32_t box, const Scale& from, const Scale& to) {
  if (!(from.spacingMm > 0) || !(to.spacingMm > 0)) return box;
  const auto onto = [&](int32_t point) {
    // Keeps the depth in mm and looks up its point on the new scale, rounded. Point 100 at 0.5 mm
    // lies at 50 mm; at 0.25 mm from the same origin it becomes 200, and with the new origin at 10
    // mm it becomes 160. The clamp keeps the result within its 16-bit half.
    const float p = (static_cast<float>(point) * from.spacingMm + from.originMm - to.originMm) / to.spacingMm + 0.5f;
    return std::clamp(static_cast<int32_t>(p), 0, 0xFFFF);
  };
  return Pack(onto(box & 0xFFFF), onto(box >> 16 & 0xFFFF));
}

HCDispPointRange::Scale HCDispPointRange::ScaleNow() {
  // The zoom answers where its picture starts, in mm.
  const auto* start =
      reinterpret_cast<const float*>(SendMail(HScanZoom::kObjectId, HScanZoom::kStartDepthMail, ParaOp::kQuery, 0));
  return {HFeParamFacade::GetPointSpacing(), start ? *start : 0.0f};
}

int32_t HCDispPointRange::Normalise(int32_t first, int32_t last, const Image& image) {
  if (!(image.lastPoint > image.firstPoint) || !(image.spacingMm > 0)) return Pack(first, last);
  if (last < first) first = last = (first + last) / 2;
  if (last - first + 1 < kMinimumPoints) {
    // Each side grows by half the missing points plus one, so an odd shortage is covered too: 3
    // missing points add 2 on either side.
    const int32_t grow = (first - last + kMinimumPoints - 1) / 2 + 1;
    first -= grow;
    last += grow;
  }
  const int32_t count = (image.lastPoint - image.firstPoint + 1) / (HalvedColourBox() ? 2 : 1);
  if (last - first + 1 > count) {
    const int32_t excess = last - first + 1 - count;
    first += excess / 2;
    // Derived from the new first point, so the height is exact even for an odd excess. With room
    // for 100 points, 0..149 becomes 25..124.
    last = first + count - 1;
  }
  if (first < image.firstPoint) last += image.firstPoint - first, first = image.firstPoint;
  if (last > image.lastPoint) first -= last - image.lastPoint, last = image.lastPoint;
  // Colour never reaches below 250 mm: the box moves up, its top no higher
  // than the image's.
  const float deepest = static_cast<float>(last) * image.spacingMm + image.originMm;
  if (deepest > kDeepestMm) {
    // At 0.5 mm a point and origin 0, a box ending at point 520 reaches 260 mm and moves up 20
    // points to end at 500.
    const auto up = static_cast<int32_t>((deepest - kDeepestMm) / image.spacingMm);
    first -= up;
    last -= up;
    // Where the move would lift the top out of the image, the top stays at the first point and the
    // box loses height instead.
    if (first < image.firstPoint && last > image.firstPoint) first = image.firstPoint;
  }
  // A negative point would spill into the other half when packed, so both ends stop at 0.
  return Pack(std::max(first, 0), std::max(last, 0));
}

void HCDispPointRange::SetBounds(int32_t firstPoint, int32_t lastPoint, float spacingMm, float originMm) {
  m_image = {firstPoint, lastPoint, spacingMm, originMm};
}

void HCDispPointRange::Clamp(int32_t& v) { v = Normalise(v & 0xFFFF, v >> 16 & 0xFFFF, m_image); }

int32_t HCDispPointRange::DefaultOfMode(int32_t mode) {
  bool found = false;
  const intptr_t tenths = QueryPresetValue(mode ? kTissueHeightPresetMail : kHeightPresetMail, found);
  const float r = found && tenths > 0 ? static_cast<float>(tenths) / 10.0f : 0.5f;
  const intptr_t twentieths = QueryPresetValue(mode ? kTissueCentrePresetMail : kCentrePresetMail, found);
  // A found centre of 0 is accepted, unlike a height of 0; DefaultBox then moves it far enough in
  // for the box to fit.
  return DefaultBox(m_image, r, found ? static_cast<float>(twentieths) / 20.0f : 0.5f);
}

void HCDispPointRange::ResetToDefault() {
  // Stored before the bounds are tested, so that the next Recalculate converts from the scale in
  // use now even if this reset goes no further.
  m_scale = ScaleNow();
  if (!HasBounds()) return;
  m_value = m_boxes.Reset(*this, [this](int32_t mode) { return DefaultOfMode(mode); });
  Update();
}

void HCDispPointRange::Recalculate() {
  const Scale from = m_scale;
  m_scale = ScaleNow();
  if (!HasBounds()) return;
  // No box set yet (0) has no points to move.
  const auto onto = [&](int32_t box) { return box != 0 ? Rescaled(box, from, m_scale) : 0; };
  const int32_t current = onto(m_value);
  // The remembered boxes are converted together with the live one and before Follow, which may
  // hand one of them back and must find it on the new scale.
  m_boxes.Map(onto);
  const int32_t box =
      m_boxes.Follow(*this, current, [this](int32_t mode) { return DefaultOfMode(mode); }).value_or(current);
  if (box != 0) ClampAndChange(box);
}

int32_t HCDispPointRange::DefaultBox(const Image& image, float height, float centre) {
  const float r = height, f = std::clamp(centre, r / 2, 1 - r / 2);
  const auto c = static_cast<float>(image.lastPoint - image.firstPoint + 1);
  // For an image of 0..479 with height and centre 0.5, first is 0.25 * 480 = 120 and last 479 -
  // 120 = 359. A centre of 0 is raised to 0.25 and gives 0..239.
  const int32_t first = static_cast<int32_t>((f - r / 2) * c) + image.firstPoint;
  const int32_t last = image.lastPoint - static_cast<int32_t>((1 - f - r / 2) * c);
  return Normalise(first, last, image);
}

void HCDispPointRange::Apply() {
  HFeParamFacade::BeginParaChange();
  HFeParamFacade::SetCDispPointRange(First(), Last());
  HFeParamFacade::EndParaChange();
}

void HCDispPointRange::MoveBy(int32_t n) {
  // Moved whole: the height stays where a side meets the image's edge.
  ClampAndChange(Normalise(First() + n, Last() + n, m_image));
}

// Here n counts points directly, not steps derived from the span as for the lines. Both ends move,
// so the height changes by 2 * n before Normalise applies its limits.
void HCDispPointRange::ResizeBy(int32_t n) { ClampAndChange(Normalise(First() - n, Last() + n, m_image)); }
