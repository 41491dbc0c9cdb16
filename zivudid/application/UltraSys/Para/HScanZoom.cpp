/*
 * Zooms the B picture onto a box: it keeps the box in lines and points, turns it into a view for
 * the front end, and puts the neighbouring B settings back when the zoom ends. Mails move, resize
 * or replace the box, and Normalise brings it within its limits after a move or resize. With the
 * zoom on, such a change waits for a timer and goes out through ApplyBox; with it off, it is just
 * published. Apply notes the displayed range and the B state before overwriting them, and
 * switching off relies on that saved state. Recalculate adjusts the box to changes in density,
 * scan mode and depth.
 */
#include "zivudid/application/UltraSys/Para/HScanZoom.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HBDispLineRange.h"
#include "zivudid/application/UltraSys/Para/HBScanPara.h"
#include "zivudid/application/UltraSys/Para/HBFocus.h"
#include "zivudid/application/UltraSys/Para/HCDspPara.h"
#include "zivudid/application/UltraSys/Para/HCScanPara.h"
#include "zivudid/application/UltraSys/Para/HDepth.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/application/UltraSys/Para/HParaFunctions.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/application/UltraSys/Para/HSteerPara.h"
#include "zivudid/application/UltraSys/Para/HTimeLineScanPara.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"
#include "zivudid/application/preset/keypresets/HKeyPresetContexts.h"
#include "zivudid/framework/arch/HUICenter.h"

// Named, not anonymous: the folder is compiled as one unit.
namespace scan_zoom {
using FeNotice::kBDispDensity, FeNotice::kBDispDensityMail, FeNotice::kBDispLineRange, FeNotice::kBDispLineRangeMail,
    FeNotice::kBDispPointRange, FeNotice::kBDispPointRangeMail;
constexpr int32_t kDensity = kBDispDensity, kDensityMail = kBDispDensityMail;
constexpr int32_t kShownLines = kBDispLineRange, kShownLinesMail = kBDispLineRangeMail,
                  kWidestLinesMail = HBDispLineRange::kWidestMail;
constexpr int32_t kBPoints = kBDispPointRange, kBPointsMail = kBDispPointRangeMail;
constexpr int32_t kMPoints = HMDispPointRange::kObjectId, kMPointsMail = HMDispPointRange::kMailId;
constexpr int32_t kMLine = 3684, kMLineMail = CURSOR_M_LINE_MAIL;
constexpr int32_t kFocus = HBFocus::kObjectId, kFirstZoneMail = B_FOCUS_MAIL_FIRST_ZONE, kZoneCountMail = HBFocus::kCountMail;
// Same width is switched on its own mail; whether it is in force (on, in a
// scan mode where B and the box share their lines) is asked on another.
constexpr int32_t kSameWidth = HBCSameWidth::kObjectId, kSameWidthSwitchMail = HBCSameWidth::kMailId,
                  kSameWidthMail = HBCSameWidth::kInForceMail;
constexpr int32_t kColourLines = HCDispLineRange::kObjectId, kColourLinesMail = HCDispLineRange::kMailId;
constexpr int32_t kColourPoints = HCDispPointRange::kObjectId, kColourPointsMail = HCDispPointRange::kMailId;
constexpr int32_t kColourDensity = HCDispDensity::kObjectId, kColourDensityMail = HCDispDensity::kMailId;
// The preset's share of the displayed lines and points the default box
// takes, in tenths.
constexpr int32_t kWidthShareMail = HCDispLineRange::kWidthPresetMail, kHeightShareMail = HCDispPointRange::kHeightPresetMail;
// Items that make sense only while the B state is kept, and the same-width
// key the zoom takes away.
constexpr int32_t kSavedItems[] = {53297, 53705, 53282};
constexpr int32_t kSameWidthItem = 53368;
constexpr int32_t kN = HScanZoom::kPoints;

// The halves are signed, so a packed value of 0xFFFF reads as -1.
int16_t Low(uint32_t v) { return static_cast<int16_t>(v & 0xFFFF); }
int16_t High(uint32_t v) { return static_cast<int16_t>(v >> 16); }
// Saturates instead of wrapping, so a box edge pushed past 16 bits does not jump to the other
// side.
int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }
// Half away from zero.
int32_t HalfAway(double v) { return static_cast<int32_t>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }
// first..last of the given width, centred on centre.
void Centre(int16_t& first, int16_t& last, int32_t centre, int32_t width) {
  // The last value is derived from the first, so an odd width is kept exactly: centre 500 with
  // width 5 gives 498 to 503.
  first = Clamp16(centre - width / 2);
  last = Clamp16(first + width);
}
}  // namespace scan_zoom
using namespace scan_zoom;

const int32_t HScanZoom::kZoomRequestMail = IMG_MAIL_ZOOM_KEY;
const int32_t HScanZoom::kZoomSetUpMail = HolderMail::kZoomSnapshot;
const int32_t HScanZoom::kZoomOffMail = HolderMail::kZoomSnapshotRelease;

void UScanZoomAlarmee::OnTimer() { m_owner.OnAlarm(); }

HScanZoom::HScanZoom(HObject* parent) : HBoolParameter(parent, kObjectId) {
  Configure(kMailId, 1989, false);
  // These four are what Recalculate reacts to; a further input read there needs its own dependency
  // here.
  AddDependency(HDepth::kObjectId);
  AddDependency(kDensity);
  AddDependency(HScanModePara::kObjectId);
  AddDependency(kShownLines);
}

// The timer's callback reaches back into this object through a reference, so it must not fire once
// the object is gone.
HScanZoom::~HScanZoom() { m_timer.Stop(); }

// Sends from a temporary object, which lets static callers use it. The answer is cut to 32 bits,
// so it does not suit mails that answer with a pointer.
int32_t HScanZoom::Ask(int32_t object, int32_t mail, uint8_t op, intptr_t data) {
  HObject asker;
  return static_cast<int32_t>(asker.SendMail(object, mail, op, data));
}

int32_t HScanZoom::DepthLevel() { return Ask(HDepth::kObjectId, HDepth::kMailId); }

float HScanZoom::LevelScale(int32_t level) { return HFeParamFacade::GetDepthScale(level); }

// Snaps the magnification to a scale from the table, so the zoomed view has the scale of a real
// depth level. The wanted factor is kN / points, at most 2, and the first scale not below
// levelScale divided by it is taken. With scales 2, 4, 8 and a level scale of 8, a box of a
// quarter of the points wants 4, is held to 2 and finds scale 4, giving factor 2. A box of two
// thirds wants 1.5, finds 8 and gives factor 1.
float HScanZoom::FactorOf(int32_t points, float levelScale, const float scales[], int32_t levels) {
  // Written as a negated comparison so that a NaN scale also ends in factor 1.
  if (points <= 0 || !(levelScale > 0)) return 1.0f;
  const float f = std::min(static_cast<float>(kN) / static_cast<float>(points), 2.0f);
  float s = levels > 0 ? scales[0] : levelScale;
  for (int32_t p = 0; p < levels; ++p)
    if (scales[p] + 0.00001f > levelScale / f) {
      s = scales[p];
      break;
    }
  return s > 0 ? levelScale / s : 1.0f;
}

void HScanZoom::ComputeFactor() {
  float scales[HFeParamFacade::kDepthLevels];
  for (int32_t p = 0; p < HFeParamFacade::kDepthLevels; ++p) scales[p] = LevelScale(p);
  // The point range is inclusive, hence the added 1.
  m_factor = FactorOf(m_box.lastPoint - m_box.firstPoint + 1, LevelScale(DepthLevel()), scales,
                      HFeParamFacade::kDepthLevels);
  // The depth shown at the first point, in tenths of the depth unit.
  float depth = 0.0f;
  HObject asker;
  asker.SendMail(HDepth::kObjectId, HDepth::kMailId, ParaOp::kQueryAlt, reinterpret_cast<intptr_t>(&depth));
  // Linear from 0 at the first point to the full depth at point kN - 1. At a depth of 15, a box
  // starting a third of the way down begins at 50 tenths. If nothing writes the depth, the start
  // stays 0.
  m_startDepth = depth * 10.0f / static_cast<float>(kN - 1) * static_cast<float>(m_box.firstPoint);
}

// While zoomed, the displayed-lines parameter holds the box itself, so the range noted when the
// zoom went on is given instead. Callers that need the live range set m_value to 0 around the
// call.
void HScanZoom::DisplayedLines(int32_t& first, int32_t& last) {
  if (m_value) {
    first = m_shownFirst;
    last = m_shownLast;
    return;
  }
  const auto shown = static_cast<uint32_t>(Ask(kShownLines, kShownLinesMail));
  first = Low(shown);
  // Lines are counted in sixteenths: 128 lines give 0 to 127 * 16 = 2032.
  last = High(shown);
  // A range never set stands for every line of the density.
  if (first == 0 && last == 0) last = std::max(0, HFeParamFacade::GetBLineCount() - 1) * 16;
}

// Brings the box within its limits: first the edges are put in order, then the size is limited,
// then the box is shifted inside, which keeps its size. Lines are handled before points, and
// neither depends on the other.
void HScanZoom::Normalise() {
  Box& b = m_box;
  if (b.firstLine > b.lastLine) std::swap(b.firstLine, b.lastLine);
  int32_t a = 0, z = 0;
  DisplayedLines(a, z);
  // The widest range comes in whole lines, the box in sixteenths.
  const auto widestLines =
      static_cast<uint32_t>(Ask(kShownLines, kWidestLinesMail, ParaOp::kQuery, Ask(kDensity, kDensityMail)));
  int32_t widest = (static_cast<int32_t>(High(widestLines)) - static_cast<int32_t>(Low(widestLines))) * 16;
  // An empty or reversed answer falls back on the displayed range, so the minimum width below
  // still has something to be a tenth of.
  if (widest <= 0) widest = z - a;
  const int32_t w = widest + 1;
  int32_t first = b.firstLine, last = b.lastLine;
  const int32_t centre = (first + last) / 2;
  // A box narrower than a tenth of the widest range grows about its centre. With a widest range of
  // 2032, w is 2033 and the minimum 203, so 1000 to 1040 becomes 919 to 1122.
  if (last - first < w / 10) {
    first = centre - w / 20;
    last = first + w / 10;
  }
  // This limit comes after the minimum, so it wins where the two conflict. On a halving link the
  // box may take half of the displayed range.
  const int32_t widestAllowed = IsHalvingLink(ProbeLinkType()) ? (z - a) / 2 : z - a;
  if (last - first > widestAllowed) {
    first = centre - widestAllowed / 2;
    last = first + widestAllowed;
  }
  if (first < a) {
    last += a - first;
    first = a;
  }
  if (last > z) {
    first -= last - z;
    last = z;
  }
  b.firstLine = Clamp16(std::max(first, a));
  b.lastLine = Clamp16(last);
  // Points.
  if (b.firstPoint > b.lastPoint) std::swap(b.firstPoint, b.lastPoint);
  int32_t p0 = b.firstPoint, p1 = b.lastPoint;
  const int32_t n = p1 - p0 + 1;
  // Each end moves by half the difference, rounded up, so an odd difference is never left one
  // short. With 5 points too many, each end moves by 3 and the box ends at kN - 1 points.
  if (n > kN) {
    const int32_t h = HalfAway((n - kN) / 2.0);
    p0 += h;
    p1 -= h;
  } else if (n < kN / 10) {
    const int32_t h = HalfAway((kN / 10 - n) / 2.0);
    p0 -= h;
    p1 += h;
  }
  if (p0 < 0) {
    p1 -= p0;
    p0 = 0;
  }
  if (p1 > kN - 1) {
    p0 -= p1 - (kN - 1);
    p1 = kN - 1;
  }
  b.firstPoint = Clamp16(std::max(0, p0));
  b.lastPoint = Clamp16(p1);
}

// Moves by whole line steps sideways and by single points in depth. Where the lines would leave 0
// to 32767 the box stops at the edge with its width kept: 100 to 900 moved by -160 becomes 0 to
// 800. The displayed range is not looked at here, so the caller runs Normalise afterwards.
void HScanZoom::MoveBy(int32_t dx, int32_t dy) {
  const int32_t k = StepOfRange(HFeParamFacade::GetBLineStep());
  int32_t first = m_box.firstLine + dx * k, last = m_box.lastLine + dx * k;
  if (last > 32767) {
    first = 32767 - (m_box.lastLine - m_box.firstLine);
    last = 32767;
  }
  if (first < 0) {
    last = m_box.lastLine - m_box.firstLine;
    first = 0;
  }
  m_box.firstLine = Clamp16(first);
  m_box.lastLine = Clamp16(last);
  m_box.firstPoint = Clamp16(m_box.firstPoint + dy);
  m_box.lastPoint = Clamp16(m_box.lastPoint + dy);
}

// Both edges move, so the width changes by twice the step. With k at 16, dx of -3 would turn 100
// to 180 into 148 to 132, and the lines are then left alone while the points may still change.
void HScanZoom::ResizeBy(int32_t dx, int32_t dy) {
  const int32_t k = StepOfRange(HFeParamFacade::GetBLineStep());
  // A resize that would turn the box inside out is refused, axis by axis.
  const int32_t first = m_box.firstLine - dx * k, last = m_box.lastLine + dx * k;
  if (first < last) {
    m_box.firstLine = Clamp16(first);
    m_box.lastLine = Clamp16(last);
  }
  const int32_t p0 = m_box.firstPoint - dy, p1 = m_box.lastPoint + dy;
  if (p0 < p1) {
    m_box.firstPoint = Clamp16(p0);
    m_box.lastPoint = Clamp16(p1);
  }
}

void HScanZoom::BoxChanged() {
  PublishMail(kBoxChangedMail, ParaOp::kPublish, 0);
  if (!m_value) return;
  // Each move starts the wait again: the box goes out once the moves pause.
  StopTimer();
  m_timer.Start(UScanZoomAlarmee::kPeriod, false);
  // While this is set, Recalculate returns before it applies the box, which leaves that to
  // OnAlarm.
  m_timerRunning = 1;
}

void HScanZoom::StopTimer() {
  m_timer.Stop();
  m_timerRunning = 0;
}

// A box moved back to where it was applied sends nothing. The flag is cleared last because
// ApplyBox sets the displayed lines, on which this object depends: a Recalculate arriving
// meanwhile must still find the flag set and not apply the box a second time.
void HScanZoom::OnAlarm() {
  if (!(m_box == m_appliedBox) && m_value) {
    ApplyBox();
    m_appliedBox = m_box;
  }
  StopTimer();
}

void HScanZoom::MakeDefaultBox() {
  int32_t f = 0, l = 0;
  const uint8_t on = m_value;
  // The zoom is taken as off for a moment so that the default box is built from the live range and
  // not from the one noted at zoom-on.
  m_value = 0;
  DisplayedLines(f, l);
  m_value = on;
  bool found = false;
  const intptr_t width = QueryPresetValue(kWidthShareMail, found);
  const double r = found ? static_cast<double>(width) / 10.0 : 0.5;
  const double c = (f + l) / 2.0;
  // Half the width, with a fifth added to the preset's share. For a range of 0 to 3200 and no
  // preset, the share is 0.5, the half width 960 and the box 640 to 2560.
  const double h = (l - f) * r * 0.5 * 1.2;
  m_box.firstLine = Clamp16(static_cast<int32_t>(std::max<double>(f, c - h)));
  m_box.lastLine = Clamp16(static_cast<int32_t>(std::min<double>(l, c + h)));
  const intptr_t height = QueryPresetValue(kHeightShareMail, found);
  const double r2 = found ? static_cast<double>(height) / 10.0 : 0.5;
  // The same rule for points: without a preset the half height is about 0.3 of kN, which gives a
  // box of some 60 percent of the picture, centred in depth.
  const auto b = static_cast<int32_t>(static_cast<double>(static_cast<int32_t>(r2 * kN)) * 0.5 * 1.2);
  m_box.firstPoint = Clamp16(std::max(0, kN / 2 - b));
  m_box.lastPoint = Clamp16(std::min(kN - 1, kN / 2 + b));
  // Shown as it will be scanned: within the probe's limits from the start.
  Normalise();
}

void HScanZoom::ResetToDefault() {
  StopTimer();
  // Switching off has to happen while m_saved is still valid, since Apply puts the B state back
  // from it; it is cleared further down.
  if (m_value) {
    m_value = 0;
    Apply();
  }
  m_factor = 1.0f;
  m_startDepth = 0.0f;
  m_box = m_appliedBox = m_colourBox = Box{};
  m_colourBoxValid = 0;
  m_sameWidth = 0;
  m_saved = SavedB{};
  MakeDefaultBox();
  // These three are what Recalculate compares with later. Taking them along with the new box keeps
  // an older difference from being converted into it.
  m_density = Ask(kDensity, kDensityMail);
  m_scanMode = Ask(HScanModePara::kObjectId, HScanModePara::kMailId);
  m_depthLevel = DepthLevel();
  Update();
}

// Gives same width back once the zoom is off, and just when m_sameWidth says it was in force
// before.
void HScanZoom::Update() {
  if (!m_value && m_sameWidth) {
    Enable(kSameWidthItem, false);
    Ask(kSameWidth, kSameWidthSwitchMail, ParaOp::kOn);
    m_sameWidth = 0;
  }
  HBoolParameter::Update();
}

void HScanZoom::SwitchOn() {
  if (m_value) return;
  m_value = 1;
  Update();
}

void HScanZoom::SwitchOff() {
  if (!m_value) return;
  m_value = 0;
  Update();
}

void HScanZoom::Enable(int32_t item, bool on) {
  HObject sender;
  sender.SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, on ? 0 : 1, item);
}

// Keeps the first state when called again during a zoom; a later one would hold the zoomed lines
// and bring those back at the end.
void HScanZoom::SaveBState() {
  if (m_saved.valid) return;
  m_saved.firstZone = Ask(kFocus, kFirstZoneMail);
  m_saved.zoneCount = Ask(kFocus, kZoneCountMail);
  m_saved.lines = Ask(kShownLines, kShownLinesMail);
  m_saved.density = Ask(kDensity, kDensityMail);
  for (int32_t item : kSavedItems) Enable(item, true);
  m_saved.valid = 1;
}

void HScanZoom::RestoreBState() {
  if (!m_saved.valid) return;
  for (int32_t item : kSavedItems) Enable(item, false);
  Ask(kFocus, kFirstZoneMail, ParaOp::kSet, m_saved.firstZone);
  Ask(kFocus, kZoneCountMail, ParaOp::kSet, m_saved.zoneCount);
  // The density in force on entry is the one that remains; the saved one is set just in between.
  // The lines come last, so neither density change can alter them after they are put back.
  const int32_t density = Ask(kDensity, kDensityMail);
  Ask(kDensity, kDensityMail, ParaOp::kSet, m_saved.density);
  Ask(kDensity, kDensityMail, ParaOp::kSet, density);
  // The displayed lines do not follow the density here: they are set back
  // as they were.
  Ask(kShownLines, kShownLinesMail, ParaOp::kSet, m_saved.lines);
  m_saved.valid = 0;
}

void HScanZoom::PutRanges() {
  // The M line stays inside the box.
  const int32_t mLine = Ask(kMLine, kMLineMail);
  // An M line outside the box would not be in the zoomed picture, so it moves to the middle; one
  // already inside stays where the user has it.
  if (mLine < m_box.firstLine || mLine > m_box.lastLine)
    Ask(kMLine, kMLineMail, ParaOp::kSet, (m_box.firstLine + m_box.lastLine) / 2);
  Ask(kShownLines, kShownLinesMail, ParaOp::kSet, static_cast<int32_t>(m_box.Lines()));
  const int32_t n = m_box.lastPoint - m_box.firstPoint + 1;
  // The zoomed picture starts at point 0, so the low half of the packed range is 0 and the last
  // point goes in the high half. 200 box points at factor 1.5 give 0 to 299, cut at kN - 1.
  const int32_t last = std::min(static_cast<int32_t>(static_cast<float>(n) * m_factor) - 1, kN - 1);
  const auto points = static_cast<intptr_t>(static_cast<uint32_t>(last) << 16);
  Ask(kBPoints, kBPointsMail, ParaOp::kSet, points);
  Ask(kMPoints, kMPointsMail, ParaOp::kSet, points);
}

// Sends a changed box while the zoom is already on. Unlike Apply it neither normalises the box nor
// saves the B state, and the caller must copy m_box to m_appliedBox afterwards, or the box still
// counts as changed.
void HScanZoom::ApplyBox() {
  NotifyParent(kParaChangeBegin, 0, 0);
  // Goes first because the view below is built from the start depth and factor it sets. Dividing
  // the level's scale by that factor gives back the scale FactorOf picked, for example 8 / 2 = 4.
  ComputeFactor();
  HFeParamFacade::SetZoomView(m_startDepth, LevelScale(DepthLevel()) / m_factor,
                              m_box.lastPoint - m_box.firstPoint + 1, m_box.Lines(), m_box.Points());
  PutRanges();
  UpdateDependents();
  SendValue();
  NotifyParent(kParaChangeEnd, 0, 0);
}

void HScanZoom::Apply() {
  if (m_value) {
    // No saved state means the zoom is just going on. On a later Apply the displayed lines already
    // are the box, and noting them again would shrink the range the box can move in.
    if (!m_saved.valid) {
      // The range the box stays within while zoomed is the one shown now.
      m_value = 0;
      DisplayedLines(m_shownFirst, m_shownLast);
      m_value = 1;
    }
    // Needs the range noted above, as its limits come from DisplayedLines with the zoom on.
    Normalise();
    ComputeFactor();
    HFeParamFacade::SetZoomView(m_startDepth, LevelScale(DepthLevel()) / m_factor,
                                m_box.lastPoint - m_box.firstPoint + 1, m_box.Lines(), m_box.Points());
    // Must precede PutRanges, which overwrites the displayed lines saved here.
    SaveBState();
    PutRanges();
    m_appliedBox = m_box;
    m_applied = 1;
    // Same width would tie the B lines to the colour box, so it is switched off for the zoom, and
    // m_sameWidth makes Update switch it back on.
    if (Ask(kSameWidth, kSameWidthMail, ParaOp::kQuery) != 0) {
      Ask(kSameWidth, kSameWidthSwitchMail, ParaOp::kOff);
      m_sameWidth = 1;
      Enable(kSameWidthItem, true);
    }
    return;
  }
  StopTimer();
  // Off after off (a preset's reset) leaves the neighbours as they are.
  if (!m_applied) return;
  m_applied = 0;
  PublishMail(kZoomOffMail, 0, 0);
  HFeParamFacade::EndZoomView();
  m_factor = 1.0f;
  m_startDepth = 0.0f;
  Ask(kBPoints, kBPointsMail, ParaOp::kReset);
  Ask(kMPoints, kMPointsMail, ParaOp::kReset);
  RestoreBState();
}

void HScanZoom::Recalculate() {
  const int32_t density = Ask(kDensity, kDensityMail);
  if (density != m_density) {
    // The box counts lines of the old density, so it is converted with m_density before that is
    // replaced; otherwise it would cover another part of the picture.
    const uint32_t lines = HFeParamFacade::ConvertLines(m_box.Lines(), m_density, density);
    m_box.firstLine = Low(lines);
    m_box.lastLine = High(lines);
    m_density = density;
  }
  const int32_t scanMode = Ask(HScanModePara::kObjectId, HScanModePara::kMailId);
  // This and the next check compare with the previous scan mode, so m_scanMode is stored after
  // both.
  if (m_value && scanMode != m_scanMode) MatchSteering(m_scanMode, scanMode);
  // Colour entered while zoomed: its region is made to lie in the box.
  if (m_value && !IsScanModeGroupA(m_scanMode) && IsScanModeGroupA(scanMode)) FitColourRegion();
  m_scanMode = scanMode;
  const int32_t level = DepthLevel();
  // With the zoom off, the points are rescaled so that the box keeps its depth. Going from scale 4
  // to 8 halves them: 100 to 300 becomes 50 to 150. A negative stored level means none is known
  // yet, so there is nothing to convert from.
  if (!m_value && level != m_depthLevel && m_depthLevel >= 0) {
    const float from = LevelScale(m_depthLevel), to = LevelScale(level);
    if (to > 0) {
      const float r = from / to;
      m_box.firstPoint = Clamp16(static_cast<int32_t>(static_cast<float>(m_box.firstPoint) * r + 0.5f));
      m_box.lastPoint = Clamp16(static_cast<int32_t>(static_cast<float>(m_box.lastPoint) * r + 0.5f));
    }
  }
  m_depthLevel = level;
  if (m_value) {
    // A move is still waiting for its pause, and OnAlarm will send the box.
    if (m_timerRunning) return;
    if (!(m_box == m_appliedBox)) {
      ApplyBox();
      m_appliedBox = m_box;
    } else {
      // The box is unchanged, but whatever led here may have altered the displayed lines, so they
      // are set to the box again.
      NotifyParent(kParaChangeBegin, 0, 0);
      Ask(kShownLines, kShownLinesMail, ParaOp::kSet, static_cast<int32_t>(m_box.Lines()));
      NotifyParent(kParaChangeEnd, 0, 0);
    }
    return;
  }
  Normalise();
  PublishMail(kBoxChangedMail, ParaOp::kPublish, 0);
}

// The box is stored before the switch, so the zoom goes on with the new one. If the zoom is on and
// stays on, nothing is sent from here; the box then differs from m_appliedBox, and the next
// Recalculate applies it.
void HScanZoom::TakeState(const State& state) {
  const bool turnsOn = !m_value && state.value != 0;
  m_factor = state.factor;
  m_startDepth = state.startDepth;
  m_box = state.box;
  if (turnsOn) {
    m_value = 1;
    Update();
  } else if (!state.value && m_value) {
    m_value = 0;
    Update();
  }
}

// Acts as a toggle: with the zoom on, a request ends it. Otherwise the box is made from the colour
// region, either exactly or, with margins, a little larger and in lines of the B density.
void HScanZoom::FromColourRegion(bool margins) {
  if (m_value) {
    m_colourBoxValid = 0;
    m_factor = 1.0f;
    SwitchOff();
    return;
  }
  m_sameWidth = Ask(kSameWidth, kSameWidthMail, ParaOp::kQuery) != 0 ? 1 : 0;
  // The colour lines answer the first line in the high half.
  const auto asked = static_cast<uint32_t>(Ask(kColourLines, kColourLinesMail));
  const uint32_t lines = PackPair(High(asked), Low(asked));
  const auto points = static_cast<uint32_t>(Ask(kColourPoints, kColourPointsMail));
  const float scale = LevelScale(DepthLevel());
  const float spacing = HFeParamFacade::GetPointSpacing();
  // Turns a colour point into a depth and that into the nearest B point, held within 0 to kN - 1.
  // With spacing 0.5, start depth 10 and scale 2, colour point 40 lies at 30 and becomes point 15.
  // A scale of 0 gives point 0 and avoids the division.
  auto toB = [&](int32_t colourPoint) {
    const float p = scale > 0 ? (static_cast<float>(colourPoint) * spacing + m_startDepth) / scale + 0.5f : 0.0f;
    return Clamp16(std::clamp(static_cast<int32_t>(p), 0, kN - 1));
  };
  if (!margins) {
    PublishMail(kZoomSetUpMail, 0, 0);
    m_box.firstLine = Low(lines);
    m_box.lastLine = High(lines);
    m_box.firstPoint = toB(Low(points));
    m_box.lastPoint = toB(High(points));
    // Kept for FitColourRegion, which uses it once, when colour is entered during the zoom, in
    // place of asking for the region.
    m_colourBox = m_box;
    m_colourBoxValid = 1;
    ComputeFactor();
    SwitchOn();
    return;
  }
  const int32_t scanMode = Ask(HScanModePara::kObjectId, HScanModePara::kMailId);
  MatchSteering(m_scanMode, scanMode);
  m_scanMode = scanMode;
  const uint32_t bLines = HFeParamFacade::ConvertLines(lines, Ask(kColourDensity, kColourDensityMail), Ask(kDensity, kDensityMail));
  int32_t first = Low(bLines), last = High(bLines);
  int32_t p0 = toB(Low(points)), p1 = toB(High(points));
  const int32_t dl = static_cast<int32_t>((last - first) * 0.5 * 0.2), dp = static_cast<int32_t>((p1 - p0) * 0.5 * 0.2);
  int32_t a = 0, z = 0;
  DisplayedLines(a, z);
  m_box.firstLine = Clamp16(std::max(a, first - dl));
  m_box.lastLine = Clamp16(std::min(z, last + dl));
  m_box.firstPoint = Clamp16(std::max(0, p0 - dp));
  m_box.lastPoint = Clamp16(std::min(kN - 1, p1 + dp));
  ComputeFactor();
  PublishMail(kBoxChangedMail, ParaOp::kPublish, 0);
  PublishMail(kZoomSetUpMail, 0, 0);
  SwitchOn();
}

// Has three outcomes. A region larger than the box in either direction is resized in both to 83
// percent of the box and centred: a box of 0 to 1000 and a region 1200 wide give 85 to 915, unless
// fewestLines asks for more. One that fits but sticks out keeps its size and is centred. One lying
// inside is returned unchanged.
HScanZoom::Box HScanZoom::FitInto(const Box& region, const Box& box, int32_t fewestLines) {
  const int32_t boxWidth = box.lastLine - box.firstLine, boxHeight = box.lastPoint - box.firstPoint;
  const int32_t width = region.lastLine - region.firstLine, height = region.lastPoint - region.firstPoint;
  const int32_t lineCentre = (box.firstLine + box.lastLine) / 2, pointCentre = (box.firstPoint + box.lastPoint) / 2;
  Box fitted = region;
  if (boxWidth < width || boxHeight < height) {
    Centre(fitted.firstLine, fitted.lastLine, lineCentre,
           std::max(static_cast<int32_t>(boxWidth * 0.83), fewestLines));
    Centre(fitted.firstPoint, fitted.lastPoint, pointCentre,
           std::max(static_cast<int32_t>(boxHeight * 0.83), boxHeight / 10));
  } else if (region.firstLine < box.firstLine || region.lastLine > box.lastLine || region.firstPoint < box.firstPoint ||
             region.lastPoint > box.lastPoint) {
    Centre(fitted.firstLine, fitted.lastLine, lineCentre, width);
    Centre(fitted.firstPoint, fitted.lastPoint, pointCentre, height);
  }
  return fitted;
}

// Moving between scan modes with a colour box, B takes the box's steer
// (within its own three positions); coming into one, the box takes B's.
void HScanZoom::MatchSteering(int32_t from, int32_t to) {
  const int32_t type = HFeParamFacade::GetProbeType();
  // Other probes do not steer: the steering control would pan their lines.
  if ((type != 0 && type != 1) || !IsScanModeGroupA(to)) return;
  // The direction depends on where the change comes from: between two modes of the group the box's
  // steer is handed to B, so a colour steer of 2 arrives as 1. On entering the group, B's steer is
  // handed to the box, limited to two positions either way.
  if (IsScanModeGroupA(from)) {
    const int32_t colour = std::clamp(Ask(HCSteer::kObjectId, HCSteer::kMailId), -1, 1);
    Ask(SteerHandOver::kSteerCtrl, HBSteer::kMailId, ParaOp::kSet, colour);
  } else {
    const int32_t b = std::clamp(Ask(HBSteer::kObjectId, HBSteer::kMailId), -2, 2);
    Ask(SteerHandOver::kSteerCtrl, HCSteer::kMailId, ParaOp::kSet, b);
  }
}

void HScanZoom::FitColourRegion() {
  Box region;
  if (m_colourBoxValid) {
    region = m_colourBox;
    m_colourBoxValid = 0;
  } else {
    // The colour lines answer the first line in the high half.
    const auto asked = static_cast<uint32_t>(Ask(kColourLines, kColourLinesMail));
    const auto points = static_cast<uint32_t>(Ask(kColourPoints, kColourPointsMail));
    region = {Low(asked), High(asked), High(points), Low(points)};
  }
  // No colour box yet: the front end keeps its own until one is placed.
  if (region.Lines() == 0 && region.Points() == 0) return;
  // Lines are compared in the B density's.
  const int32_t colourDensity = Ask(kColourDensity, kColourDensityMail), bDensity = Ask(kDensity, kDensityMail);
  const uint32_t lines = HFeParamFacade::ConvertLines(region.Lines(), colourDensity, bDensity);
  region.firstLine = Low(lines);
  region.lastLine = High(lines);
  const auto bPoints = static_cast<uint32_t>(Ask(kBPoints, kBPointsMail));
  const int32_t shownPoints = High(bPoints) - Low(bPoints) + 1;
  const Box fitted = FitInto(region, m_box, shownPoints / 10);
  // The fit was made in B lines, while the colour parameter takes lines of its own density, so the
  // result is converted back.
  const uint32_t colourLines = HFeParamFacade::ConvertLines(fitted.Lines(), bDensity, colourDensity);
  // The zoomed picture shows the box's first point at its top, the factor
  // larger.
  const auto zoomed = [&](int32_t point) {
    // With the box starting at point 100 and a factor of 2, point 150 is shown at 100.
    return std::clamp(static_cast<int32_t>(static_cast<float>(point - m_box.firstPoint) * m_factor), 0, kN - 1);
  };
  Ask(kColourLines, kColourLinesMail, ParaOp::kSet, static_cast<intptr_t>(colourLines));
  Ask(kColourPoints, kColourPointsMail, ParaOp::kSet,
      static_cast<intptr_t>(PackPair(zoomed(fitted.firstPoint), zoomed(fitted.lastPoint))));
}

void HScanZoom::OnMail(HMessage& record) {
  // Both halves are signed: data of 0x0003FFFE means dx -2 and dy 3. They have a meaning just for
  // the move and resize mails.
  const auto dx = static_cast<int16_t>(record.data & 0xFFFF);
  const auto dy = static_cast<int16_t>((record.data >> 16) & 0xFFFF);
  switch (record.mailId) {
    case kBoxLinesMail:
      record.result = m_box.Lines();
      return;
    case kBoxPointsMail:
      record.result = m_box.Points();
      return;
    case kStartDepthMail:
      // The answer points at the member itself, so the reader sees later changes and must not use
      // it after this object is gone.
      record.result = reinterpret_cast<intptr_t>(&m_startDepth);
      return;
    case kFactorMail:
      record.result = reinterpret_cast<intptr_t>(&m_factor);
      return;
    case kSelfMail:
      record.result = reinterpret_cast<intptr_t>(this);
      return;
    case kResizeMail:
    case kMoveMail: {
      const Box before = m_box;
      if (record.mailId == kResizeMail) ResizeBy(dx, dy);
      else MoveBy(dx, dy);
      Normalise();
      // Compared after Normalise, so pushing the box against a limit it already touches neither
      // publishes a change nor restarts the timer.
      if (!(m_box == before)) BoxChanged();
      record.result = 1;
      return;
    }
    case kStateMail:
      if (const auto* state = reinterpret_cast<const State*>(record.data)) TakeState(*state);
      return;
    default:
      break;
  }
  if (record.mailId == kZoomRequestMail) {
    // A data value of 1 asks for the margins; other values take the region exactly.
    FromColourRegion(record.data == 1);
    return;
  }
  if (record.mailId == kZoomSetUpMail) {
    PublishMail(kZoomSetUpMail, 0, record.data);
    return;
  }
  if (record.mailId == GetMailId() && ParaOpOf(record) == ParaOp::kValueList) {
    auto* out = reinterpret_cast<State*>(record.data);
    // Fills the caller's State with what TakeState accepts, so a zoom read here can be brought
    // back through kStateMail. A null pointer is answered with 0 and nothing is written.
    if (out) *out = State{m_value, m_factor, m_startDepth, m_box};
    record.result = out ? 1 : 0;
    return;
  }
  HBoolParameter::OnMail(record);
}
