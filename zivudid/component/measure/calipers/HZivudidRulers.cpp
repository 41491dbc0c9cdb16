/*
 * Turns the points that a drawer holds on a spectral, colour or time-line image into measured
 * values. Each ruler's constructor builds its drawer, sets it up and hands it to Install;
 * FillResults later reads the points back from GetDrawer(), converts pixels with the scales and
 * appends the values Asks() wants. The spectral rulers share one set of scales, read from the view
 * at construction, and the region test IsInSpectralRegion. Values that cannot be formed are mostly
 * appended as kNoValue, while points not yet placed or not yet apart usually append nothing.
 */
#include "zivudid/component/measure/calipers/HZivudidRulers.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>

#include "zivudid/component/measure/calipers/HRulerGreyLevels.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {


// Without a view the scales keep the defaults of HZivudidScales.
HZivudidScales ScalesOf(HRulerView* view) {
  HZivudidScales s;
  if (!view) return s;
  s.velocityPerPixel = view->GetVelocityPerPixel();
  s.baseline = view->GetBaselineRow();
  s.inverted = view->IsDisplayInverted();
  s.msPerPixel = view->GetMsPerPixel();
  s.angle = view->GetZivudidAngle();
  return s;
}

}  // namespace

// The scales are filled before any derived constructor body runs, which is why those bodies can
// already pass Scales() on to their drawers.
HZivudidRuler::HZivudidRuler(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HSingleShapeDrawerRuler(parent, view, request), m_scales(ScalesOf(view)) {}

// Rows grow downwards, so a point above the baseline is positive and an inverted display flips the
// sign. With the baseline at row 200 and 0.5 cm/s per pixel, row 150 gives 25 cm/s, or -25
// inverted. Only the column is tested against the region, not the row.
float HZivudidRuler::VelocityAt(HPoint p) const {
  if (!IsInSpectralRegion(p.x)) return kNoValue;
  const float v = static_cast<float>(m_scales.baseline - p.y) * m_scales.velocityPerPixel;
  return m_scales.inverted ? -v : v;
}

// The simplified Bernoulli equation, 4 v squared with v in m/s; the 10000 converts from cm/s
// squared. 200 cm/s gives 16 mmHg, and the sign of v is lost. kNoValue must pass through
// untouched, or it would be squared into a pressure.
float HZivudidRuler::Gradient(float v) { return v == kNoValue ? kNoValue : 4.0f * v * v / 10000.0f; }

// Binds the spectral rulers to the region variant; HRulerTime steps around this override when its
// image is not a spectrum.
void HZivudidRuler::UpdateResultsAt(HPoint p) { UpdateResultsAtInRegion(p); }

// ---------------------------------------------------------------- velocity

HRulerVelo::HRulerVelo(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HZivudidRuler(parent, view, request) {
  // FillResults casts GetDrawer() back to this class without a check, so the type installed here
  // and the type in that cast must change together. The other rulers with a static_cast depend on
  // the same pairing.
  auto* drawer = new HDrawerVelo(this, Marks());
  drawer->SetDashPattern(8, 7, 1);
  Install(drawer);
}

bool HRulerVelo::IsReadyAtStart() const { return IsInSpectralRegion(GetCursor().x); }

void HRulerVelo::FillResults(std::vector<HRulerValue>& set) {
  const auto* drawer = static_cast<const HDrawerVelo*>(GetDrawer());
  HPoint p;
  // With the point off the image region nothing is appended, not even the angle.
  if (!drawer || !drawer->GetPointInRegion(p)) return;
  const float v = VelocityAt(p), pg = Gradient(v);
  const auto add = [&](int32_t meaning, int32_t unit, float value) {
    if (Asks(meaning)) set.push_back({meaning, unit, value});
  };
  add(32, ZIVUDID_UNIT_CM_PER_S, v);
  add(35, ZIVUDID_UNIT_MMHG, pg);
  add(69, ZIVUDID_UNIT_DEGREE, static_cast<float>(Scales().angle));
  // One velocity goes out under several meanings, since different items ask for it by different
  // numbers; Asks() filters each separately.
  add(41, ZIVUDID_UNIT_CM_PER_S, v);
  add(42, ZIVUDID_UNIT_CM_PER_S, v);
  add(43, ZIVUDID_UNIT_CM_PER_S, v);
  add(70, ZIVUDID_UNIT_CM_PER_S, v);
  add(45, ZIVUDID_UNIT_MMHG, pg);
}

// ---------------------------------------------------------- colour velocity

HRulerVeloC::HRulerVeloC(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HSingleShapeDrawerRuler(parent, view, request) {
  auto* drawer = new HDrawerVeloC(this, Marks());
  drawer->SetLastPosition(GetCursor().x, GetCursor().y);
  Install(drawer);
}

// A live image refuses the [Set] with a warning. On a frozen one the beam through the measured
// point is kept in m_beam for FillResults and also becomes the drawer's reference line, from which
// the knob steps keep the direction line away from the perpendicular. If no beam is found the
// earlier reference line stays.
bool HRulerVeloC::AcceptsSet() {
  if (View() && !View()->IsImageFrozen()) {
    ShowWarningBox(Translate(kFreezeWarning));
    return false;
  }
  auto* drawer = static_cast<HDrawerVeloC*>(GetDrawer());
  if (drawer && View() && View()->GetBeamLine(drawer->GetMeasurePoint(), m_beam)) drawer->SetReferenceLine(m_beam);
  return true;
}

void HRulerVeloC::FillResults(std::vector<HRulerValue>& set) {
  const auto* drawer = static_cast<const HDrawerVeloC*>(GetDrawer());
  if (!drawer || !View()) return;
  // The beam is asked for again at the current point, into a copy, so that m_beam keeps what
  // AcceptsSet stored.
  HLine beam = m_beam;
  View()->GetBeamLine(drawer->GetMeasurePoint(), beam);
  float high = 0, low = 0;
  float v = kNoValue;
  HFrozenImageView frame;
  // The scale limits are checked first, so no frame is borrowed when there is no scale to convert
  // with. A frame that was lent must go back through ReturnFrozenImage, so put no early exit
  // between the two calls.
  if (View()->GetColorScaleLimits(high, low) && LendFrozenImage(frame)) {
    v = ConvertedPixelAt(frame, drawer->GetMeasurePoint(), low, high);
    ReturnFrozenImage(frame);
  }
  // The angle correction divides the measured velocity by the cosine of the acute angle between
  // flow direction and beam: 30 cm/s at 60 degrees becomes 60 cm/s.
  const int32_t theta = FoldAngleTo90(AngleToLine(drawer->GetCursorAngle(), beam));
  const float c = std::fabs(std::cos(static_cast<float>(theta) * 3.1415926f / 180.0f));
  if (Asks(4)) set.push_back({4, ZIVUDID_UNIT_DEGREE, static_cast<float>(theta)});
  // Theta is in whole degrees, so only 90 falls below the cosine limit and gives kNoValue; at 89
  // the cosine is still about 0.017 and the division is made.
  if (Asks(28)) set.push_back({28, ZIVUDID_UNIT_CM_PER_S, v == kNoValue || c < 1e-6f ? kNoValue : v / c});
}

// ------------------------------------------------------------ acceleration

HRulerAcceleration::HRulerAcceleration(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HZivudidRuler(parent, view, request) {
  auto* drawer = new HDrawerAcceleration(this, Marks());
  drawer->SetDashPattern(8, 7, 1);
  Install(drawer);
}

void HRulerAcceleration::FillResults(std::vector<HRulerValue>& set) {
  auto* drawer = static_cast<HDrawerAcceleration*>(GetDrawer());
  if (!drawer) return;
  const auto add = [&](int32_t meaning, int32_t unit, float value) {
    if (Asks(meaning)) set.push_back({meaning, unit, value});
  };
  const HPoint p1 = drawer->Line().Start(), p2 = drawer->Line().End();
  const float va = VelocityAt(p1);
  add(36, ZIVUDID_UNIT_CM_PER_S, va);
  add(72, ZIVUDID_UNIT_MMHG, Gradient(va));
  // While both ends coincide only the first point's velocity and gradient are given, along with
  // the angle; the differences wait for a second position.
  if (p1 != p2) {
    const float vb = VelocityAt(p2);
    add(37, ZIVUDID_UNIT_CM_PER_S, vb);
    add(73, ZIVUDID_UNIT_MMHG, Gradient(vb));
    float dv = kNoValue, dt = kNoValue, a = kNoValue;
    // Both columns are tested again here so that a kNoValue from VelocityAt is never subtracted as
    // if it were a velocity.
    if (IsInSpectralRegion(p1.x) && IsInSpectralRegion(p2.x)) {
      // 20 and 80 cm/s, 30 columns apart at 2 ms each, give dv 60 cm/s, dt 60 ms and an
      // acceleration of 1000 cm/s2. Two points in one column give an acceleration of 0, not
      // kNoValue.
      dv = std::fabs(vb - va);
      dt = static_cast<float>(std::abs(p2.x - p1.x)) * Scales().msPerPixel;
      // cm/s over ms: a thousand times as many cm/s each second.
      a = std::fabs(dt) < 1e-6f ? 0.0f : dv / dt * 1000.0f;
    }
    add(38, ZIVUDID_UNIT_CM_PER_S, dv);
    add(39, ZIVUDID_UNIT_MS, dt);
    add(40, ZIVUDID_UNIT_CM_PER_S2, a);
  }
  add(69, ZIVUDID_UNIT_DEGREE, static_cast<float>(Scales().angle));
}

// ------------------------------------------------------------------- traces

// The Doppler angle the spectrum was taken at goes with every trace: the
// vessels' items keep it beside the trace's own values.
bool HRulerPWMark::AsksTraceValue(int32_t meaning) const { return meaning == kAngleMeaning || Asks(meaning); }

// Shared by the hand, spline and automatic traces, which differ only in the drawer and the virtual
// hooks called here. The count is in drawn pixels, not in points the user set; one pixel or none
// goes to the single-point path.
void HRulerPWMark::FillResults(std::vector<HRulerValue>& set) {
  const auto* drawer = dynamic_cast<const HPWCurveDrawer*>(GetDrawer());
  if (!drawer) return;
  const int32_t n = drawer->GetTracePointCount();
  if (n <= 1) {
    FillSinglePointResults(set);
    return;
  }
  std::vector<int16_t> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
  drawer->GetTracePoints(xs.data(), ys.data());
  // This must come before the results are computed, because an override may rewrite the rows in
  // place, as the automatic trace does.
  PrepareTraceValues(ys.data(), n);
  FillPWTraceResults(xs.data(), ys.data(), n, Scales(), [this](int32_t m) { return AsksTraceValue(m); }, set,
                     TracesTheStripsEnvelope());
}

HRulerPWTrace::HRulerPWTrace(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HRulerPWMark(parent, view, request) {
  auto* drawer = new HDrawerPWTrace(this, Marks());
  drawer->SetDashPattern(8, 7, 1);
  Install(drawer);
}

HRulerSplinePW::HRulerSplinePW(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HRulerPWMark(parent, view, request) {
  auto* drawer = new HSplinePWDrawer(this, Marks(), HSplinePWDrawer::kMaxControlPoints);
  drawer->SetDashPattern(8, 7, 1);
  Install(drawer);
}

// A single control point does not yet count as a measurement in progress.
bool HRulerSplinePW::IsInProgress() const {
  const auto* drawer = static_cast<const HSplinePWDrawer*>(GetDrawer());
  return drawer && drawer->GetControlCount() > 1;
}

// The region is copied once and used three times: for the baseline level, for the drawer and later
// for converting the trace rows. All three must see the same rectangle.
HRulerAutoPWMark::HRulerAutoPWMark(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HRulerPWMark(parent, view, request), m_region(view ? view->GetImageRegion() : HRect()) {
  const HZivudidScales& s = Scales();
  const int32_t level = HPWAutoDataReader::ComputeBaselineLevel(s.inverted, m_region.top, m_region.bottom, s.baseline);
  // The reader is moved into the drawer, so the ruler holds no pointer to it afterwards.
  auto reader = std::make_unique<HPWAutoDataReader>(view, s.inverted, level, s.baseline);
  auto* drawer = new HPWAutoTraceDrawer(this, Marks(), m_region, std::move(reader));
  drawer->SetDashPattern(8, 7, 1);
  Install(drawer);
}

// Only a live image blocks the [Set]; with no view at all it is accepted.
bool HRulerAutoPWMark::AcceptsSet() {
  if (!View() || View()->IsImageFrozen()) return true;
  ShowWarningBox(Translate(kFreezeWarning));
  return false;
}

// Converts the rows in place before FillPWTraceResults reads them, using the region the drawer was
// built with; the columns stay as they are.
void HRulerAutoPWMark::PrepareTraceValues(int16_t* ys, int32_t count) {
  if (const auto* drawer = static_cast<const HPWAutoTraceDrawer*>(GetDrawer()))
    drawer->ConvertTraceValues(ys, count, m_region);
}

// The caller counted drawn pixels, while this counts stored trace points, so it checks for exactly
// one before reading the first. An empty trace appends nothing.
void HRulerPWTrace::FillSinglePointResults(std::vector<HRulerValue>& set) {
  const auto* drawer = static_cast<const HDrawerPWTrace*>(GetDrawer());
  if (!drawer || drawer->Trace().Count() != 1) return;
  FillPWSinglePointResults(drawer->Trace().Points()[0], Scales(), [this](int32_t m) { return AsksTraceValue(m); },
                           set);
}

// ------------------------------------------------------------- M slope

HRulerSlope::HRulerSlope(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HSingleShapeDrawerRuler(parent, view, request), m_msPerPixel(view ? view->GetMsPerPixel() : 0.0f) {
  auto* drawer = new HDrawerAcceleration(this, Marks());
  drawer->SetDashPattern(8, 7, 1);
  Install(drawer);
}

// Millimetres per millisecond are metres per second.
void HRulerSlope::FillResults(std::vector<HRulerValue>& set) {
  // The points are read through the general anchor interface, where a missing anchor is null;
  // nothing is appended until both exist and differ.
  const HShapeDrawer* drawer = GetDrawer();
  const HPoint* p1 = drawer ? drawer->GetAnchor(0) : nullptr;
  const HPoint* p2 = drawer ? drawer->GetAnchor(1) : nullptr;
  if (!p1 || !p2 || *p1 == *p2) return;
  const float dy = static_cast<float>(std::abs(p1->y - p2->y)) * GetMmPerPixel();
  const float dt = static_cast<float>(std::abs(p1->x - p2->x)) * m_msPerPixel;
  // 60 rows at 0.2 mm and 40 columns at 5 ms give 12 mm over 200 ms, a slope of 0.06. Absolute
  // distances are used, so rising and falling slopes look alike. Two points in one column still
  // report distance and time, but no slope.
  const float slope = dt < 0.001f ? kNoValue : dy / dt;
  if (Asks(15)) set.push_back({15, 3002, dy});
  if (Asks(19)) set.push_back({19, ZIVUDID_UNIT_MS, dt});
  if (Asks(20)) set.push_back({20, 17000, slope});
  if (Asks(71)) set.push_back({71, 5000, slope});
}

// -------------------------------------------------------- mitral rulers

HRulerMRIntegral::HRulerMRIntegral(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HZivudidRuler(parent, view, request) {
  SetNudgeDefault(false);
  auto* drawer = new HMRIntegralDrawer(this, Marks());
  // The drawer keeps its own copies of these scales, from which it places the level lines.
  drawer->SetScales(Scales().velocityPerPixel, Scales().msPerPixel, Scales().baseline, Scales().inverted);
  drawer->SetDashPattern(8, 7, 1);
  Install(drawer);
}

// The points rest on the 1 m/s and 3 m/s levels, whose gradients are 4 and 36 mmHg; the pressure
// step is therefore a fixed 32 mmHg and only the time between them is measured. Both points start
// at (0, 0), so nothing is appended until they differ.
void HRulerMRIntegral::FillResults(std::vector<HRulerValue>& set) {
  const auto* drawer = static_cast<const HMRIntegralDrawer*>(GetDrawer());
  if (!drawer || drawer->Point1() == drawer->Point2()) return;
  const HPoint p1 = drawer->Point1(), p2 = drawer->Point2();
  const float t = IsInSpectralRegion(p1.x) && IsInSpectralRegion(p2.x)
                      ? static_cast<float>(std::abs(p2.x - p1.x)) * Scales().msPerPixel
                      : kNoValue;
  if (Asks(19)) set.push_back({19, ZIVUDID_UNIT_MS, t});
  // The method's own value is the same time: dP/dt follows from it.
  if (Asks(62)) set.push_back({62, ZIVUDID_UNIT_MS, t});
}

// Tells whether both velocity levels fall inside the image. With the baseline at row 100 and 2
// cm/s per pixel the levels lie on rows 150 and 250, so the region's bottom must be at least 251.
// Inverted, they lie above the baseline instead.
bool CanMeasureMRIntegral(HRulerView* view) {
  if (!view) return false;
  const float vs = view->GetVelocityPerPixel();
  // Written as a negation so that a NaN scale is refused along with zero and negative ones, before
  // the division below.
  if (!(vs > 0)) return false;
  const int32_t y0 = view->GetBaselineRow();
  const HRect r = view->GetImageRegion();
  const bool inverted = view->IsDisplayInverted();
  const auto row = [&](float v) {
    const auto rows = static_cast<int32_t>(v / vs);
    return inverted ? y0 - rows : y0 + rows;
  };
  const int32_t r1 = row(100.0f), r3 = row(300.0f);
  return r.top <= r1 && r1 < r.bottom && r.top <= r3 && r3 < r.bottom;
}

HRulerMVDct::HRulerMVDct(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HZivudidRuler(parent, view, request) {
  auto* drawer = new HMVDctDrawer(this, Marks());
  drawer->SetDashPattern(8, 7, 1);
  drawer->SetBaseline(Scales().baseline);
  Install(drawer);
}

void HRulerMVDct::FillResults(std::vector<HRulerValue>& set) {
  const auto* drawer = static_cast<const HMVDctDrawer*>(GetDrawer());
  if (!drawer) return;
  const HLine& line = drawer->GetMeasureLine();
  // A line without length appends nothing; a vertical one appends a time of 0 and a slope of
  // kNoValue.
  if (line.Start() == line.End()) return;
  const float dt = static_cast<float>(std::abs(line.End().x - line.Start().x)) * Scales().msPerPixel;
  if (Asks(19)) set.push_back({19, ZIVUDID_UNIT_MS, dt});
  // cm/s lost per ms, as the items' formulas take it.
  const float slope =
      dt < 0.001f ? kNoValue
                  : std::fabs(Scales().velocityPerPixel * static_cast<float>(std::abs(line.End().y - line.Start().y)) / dt);
  if (Asks(40)) set.push_back({40, ZIVUDID_UNIT_CM_PER_S2, slope});
}

HRulerMVPht::HRulerMVPht(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HZivudidRuler(parent, view, request) {
  SetNudgeDefault(false);
  auto* drawer = new HMVPhtDrawer(this, Marks());
  drawer->SetDashPattern(8, 7, 1);
  drawer->SetBaseline(Scales().baseline);
  Install(drawer);
}

// Pressure goes with velocity squared, so the row of peak / sqrt(2) is where it has halved: 100
// cm/s is 4 mmHg and 70.7 cm/s is 2 mmHg. The time from the peak to that row is thus the half-time
// itself, with no further factor.
void HRulerMVPht::FillResults(std::vector<HRulerValue>& set) {
  const auto* drawer = static_cast<const HMVPhtDrawer*>(GetDrawer());
  if (!drawer) return;
  const HLine& line = drawer->GetMeasureLine();
  const HPoint p1 = line.Start(), p2 = line.End();
  float dv = kNoValue, dt = kNoValue;
  if (IsInSpectralRegion(p1.x) && IsInSpectralRegion(p2.x)) {
    dv = Scales().velocityPerPixel * static_cast<float>(std::abs(p2.y - p1.y));
    dt = static_cast<float>(std::abs(p2.x - p1.x)) * Scales().msPerPixel;
  }
  if (Asks(19)) set.push_back({19, ZIVUDID_UNIT_MS, dt});
  if (Asks(32)) set.push_back({32, ZIVUDID_UNIT_CM_PER_S, VelocityAt(p1)});
  // kNoValue is tested before dividing, so that a point off the spectrum does not yield a number
  // that looks like a slope.
  const float slope = dv == kNoValue || dt == kNoValue || dt < 0.001f ? kNoValue : dv / dt;
  if (Asks(40)) set.push_back({40, ZIVUDID_UNIT_CM_PER_S2, slope});
}

// ------------------------------------------------------- time and RI

HRulerTime::HRulerTime(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HZivudidRuler(parent, view, request) {
  auto* drawer = new HTimeDrawer(this, Marks());
  drawer->SetDashPattern(8, 7, 1);
  Install(drawer);
}

// There are 60000 ms in a minute: 2 cycles in 1500 ms give 80 beats. The result is cut to a whole
// number, not rounded, so 1 cycle in 700 ms gives 85. The negated range test turns a NaN time into
// kNoRate as well.
float HRulerTime::HeartRate(int32_t cycles, float t) {
  if (!(t >= 1e-5f && t < 1e15f)) return kNoRate;
  return static_cast<float>(static_cast<int32_t>(static_cast<float>(cycles) * 60000.0f / t));
}

void HRulerTime::FillResults(std::vector<HRulerValue>& set) {
  const auto* drawer = static_cast<const HTimeDrawer*>(GetDrawer());
  if (!drawer) return;
  const int32_t x1 = drawer->Line().Start().x, x2 = drawer->Line().End().x;
  // A positive velocity scale marks the image as a spectrum. Only then must both columns lie in
  // the spectral region; on other time-line images any two columns are timed.
  const bool spectrum = Scales().velocityPerPixel > 0;
  const float t = spectrum && !(IsInSpectralRegion(x1) && IsInSpectralRegion(x2))
                      ? kNoValue
                      : static_cast<float>(std::abs(x1 - x2)) * Scales().msPerPixel;
  const auto add = [&](int32_t meaning, int32_t unit, float value) {
    if (Asks(meaning)) set.push_back({meaning, unit, value});
  };
  add(19, ZIVUDID_UNIT_MS, t);
  add(21, ZIVUDID_UNIT_BPM, HeartRate(HeartCycles(), t));
  add(48, ZIVUDID_UNIT_MS, t);
  add(49, ZIVUDID_UNIT_MS, t);
  add(69, ZIVUDID_UNIT_DEGREE, static_cast<float>(Scales().angle));
}

int32_t HRulerTime::HeartCycles() {
  constexpr int32_t kHeartCyclesOption = 1;
  HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get();
  const int32_t cycles = presets ? presets->GetMeasOption(kHeartCyclesOption) : 1;
  // The options keep 0 to 8; none counted is one.
  return cycles >= 1 && cycles <= 8 ? cycles : 1;
}

// The heart rate has its own empty value, kNoRate, so it is added here after the base's entries.
void HRulerTime::AddStandardResults(std::vector<HRulerValue>& set) {
  HZivudidRuler::AddStandardResults(set);
  if (Asks(21)) set.push_back({21, ZIVUDID_UNIT_BPM, kNoRate});
}

void HRulerTime::UpdateResultsAt(HPoint p) {
  // Off the spectrum the call goes past HZivudidRuler to its base, because HZivudidRuler's version
  // would apply the region handling. IsInProgress makes the same split, and the two should stay in
  // step.
  if (OnSpectrum())
    HZivudidRuler::UpdateResultsAt(p);
  else
    HSingleShapeDrawerRuler::UpdateResultsAt(p);
}

bool HRulerTime::IsInProgress() const { return OnSpectrum() ? IsInProgressInRegion() : IsStarted(); }

HRulerRI::HRulerRI(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HZivudidRuler(parent, view, request) {
  auto* drawer = new HRIDrawer(this, Marks());
  drawer->SetLineStep(1);
  Install(drawer);
}

// Results grow in two stages: the angle and the first velocity as soon as the first point is
// placed, the second velocity and the ratios once both are.
void HRulerRI::FillResults(std::vector<HRulerValue>& set) {
  const auto* drawer = static_cast<const HRIDrawer*>(GetDrawer());
  if (!drawer) return;
  const auto add = [&](int32_t meaning, int32_t unit, float value) {
    if (Asks(meaning)) set.push_back({meaning, unit, value});
  };
  const HPoint s = drawer->RiPoint(0), d = drawer->RiPoint(1);
  // (0, 0) is the drawer's initial value and stands for a point not yet placed.
  const bool hasS = s != HPoint(0, 0), hasD = d != HPoint(0, 0);
  add(69, ZIVUDID_UNIT_DEGREE, static_cast<float>(Scales().angle));
  float c = 0;
  if (hasS) {
    c = VelocityAt(s);
    add(33, ZIVUDID_UNIT_CM_PER_S, c);
    add(41, ZIVUDID_UNIT_CM_PER_S, c);
  }
  if (!hasS || !hasD) return;
  const float t = VelocityAt(d);
  add(34, ZIVUDID_UNIT_CM_PER_S, t);
  float ri = kNoValue, sd = kNoValue;
  if (std::fabs(c) <= 1e15f && std::fabs(t) <= 1e15f) {
    // With 100 and 40 cm/s, ri is 60 / 100 = 0.6 and sd is 100 / 40 = 2.5. Each ratio needs its
    // own divisor to be clear of zero.
    if (std::fabs(c) > 0.01f) ri = std::fabs(c - t) / std::fabs(c);
    if (std::fabs(t) > 0.01f) sd = std::fabs(c / t);
  }
  // These flags leave a ratio out altogether when its divisor is near zero, whereas a kNoValue
  // ratio is still appended.
  const bool peak = std::fabs(c) > 0.01f, end = std::fabs(t) > 0.01f;
  if (peak) add(29, ZIVUDID_UNIT_RATIO, ri);
  if (end) add(30, ZIVUDID_UNIT_RATIO, sd);
  add(42, ZIVUDID_UNIT_CM_PER_S, t);
  if (peak) add(53, ZIVUDID_UNIT_RATIO, ri);
  if (end) add(50, ZIVUDID_UNIT_RATIO, sd);
  // The peak test also protects the reciprocal: a first velocity of 0 makes sd 0, and 1 / sd would
  // divide by zero.
  if (peak) add(51, ZIVUDID_UNIT_RATIO, sd == kNoValue ? kNoValue : 1.0f / sd);
  add(45, ZIVUDID_UNIT_MMHG, sd == kNoValue ? kNoValue : Gradient(c));
}

// Blanks the second point's velocity in place, so the entry keeps its position in the list and the
// others stay unchanged.
void HRulerRI::AdjustCursorResults(std::vector<HRulerValue>& set) {
  for (HRulerValue& r : set)
    if (r.meaning == 42) r = {42, 5002, kNoValue};
}
