/*
 * Slices a drawn outline into discs and derives volume, area, disc height and axis length from
 * them. A derived ruler installs its outline drawer first and m_segment second. When the outline
 * is finished, OnDrawerFinished fetches its pixels through GetContourPoints and hands them to
 * m_segment, whose axis and disc diameters DiscValues then works on. Volume and area are given
 * only with the final results.
 */
#include "zivudid/component/measure/calipers/HRulerLV.h"

#include <algorithm>
#include <cmath>

#include "zivudid/component/measure/calipers/HCursorShapeSet.h"
#include "zivudid/component/measure/calipers/HDrawerTrace.h"
#include "zivudid/component/measure/calipers/HSplineDrawer.h"

namespace {
constexpr int32_t kLVVolumeMeaning = 64, kLVDiscHeightMeaning = 66, kLVAxisMeaning = 67, kLVAreaMeaning = 74;
constexpr int32_t kLVMillilitreUnit = 18000, kLVMillimetreUnit = 3002, kLVSquareMillimetreUnit = 2003;
}  // namespace

// The segment drawer is made here but installed by the derived classes, which know the outline
// drawer that goes before it.
HRulerLV::HRulerLV(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HMultipleShapeDrawerRuler(parent, view, request), m_segment(new HDrawerSegment(this, Marks(), kDiscs)) {}

void HRulerLV::DiscValues(const std::vector<float>& diameters, float axisLength, float s, bool final,
                          std::vector<HRulerValue>& out) {
  // No discs, no values; this also keeps n from being zero in the division below.
  if (diameters.empty()) return;
  const auto n = static_cast<float>(diameters.size());
  const float h = std::fabs(axisLength * s) / n;
  if (final) {
    float squares = 0, widths = 0;
    for (float d : diameters) {
      squares += d * d;
      widths += d * s;
    }
    // Sums discs of pi * d * d / 4 * h; 4000 joins that 4 with the 1000 cubic millimetres of a
    // millilitre. Diameters of 40 and 20 pixels, an axis of 50 and s = 0.5 give h = 12.5 mm, about
    // 4.9 ml and an area of 30 * 12.5 = 375 square millimetres.
    out.push_back({kLVVolumeMeaning, kLVMillilitreUnit, squares * s * s * 3.1415926f * h / 4000.0f});
    out.push_back({kLVAreaMeaning, kLVSquareMillimetreUnit, widths * h});
  }
  out.push_back({kLVDiscHeightMeaning, kLVMillimetreUnit, h});
  out.push_back({kLVAxisMeaning, kLVMillimetreUnit, n * h});
}

void HRulerLV::Values(bool final, std::vector<HRulerValue>& set) {
  std::vector<HRulerValue> all;
  DiscValues(m_segment->GetDiscDiameters(), m_segment->GetAxis().Length(), GetMmPerPixel(), final, all);
  for (const HRulerValue& v : all)
    if (AsksOrUnlisted(v.meaning)) set.push_back(v);
}

void HRulerLV::FillResults(std::vector<HRulerValue>& set) { Values(false, set); }

void HRulerLV::FillFinalResults(std::vector<HRulerValue>& set) { Values(true, set); }

void HRulerLV::OnDrawerFinished() {
  HMultipleShapeDrawerRuler::OnDrawerFinished();
  // The contour is handed over only when the segment drawer's turn has come, after the base class
  // has moved on.
  if (GetDrawer() != m_segment) return;
  const std::vector<HPoint> contour = GetContourPoints();
  // An empty outline leaves the segment drawer as it was.
  if (!contour.empty()) m_segment->SetContour(contour);
}

HRulerEndocardiumTrace::HRulerEndocardiumTrace(HObject* parent, HRulerView* view, const HRulerStartInfo& request,
                                               int32_t)
    : HRulerLV(parent, view, request), m_trace(InstallHandTrace()) {}

std::vector<HPoint> HRulerEndocardiumTrace::GetContourPoints() const { return TracedOutline(*m_trace); }

HRulerLVSimpsonTrace::HRulerLVSimpsonTrace(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HRulerLV(parent, view, request), m_trace(InstallHandTrace()) {}

std::vector<HPoint> HRulerLVSimpsonTrace::GetContourPoints() const { return TracedOutline(*m_trace); }

// Derived classes call this while initialising m_trace; m_segment exists by then, as the base part
// is built first.
HDrawerTrace* HRulerLV::InstallHandTrace() {
  auto* trace = new HDrawerTrace(this, Marks());
  trace->SetLineStep(0);
  SetNudgeDefault(false);
  // The order is the order of drawing: the segment drawer needs the finished outline.
  SetDrawers(trace, m_segment, nullptr, nullptr);
  return trace;
}

std::vector<HPoint> HRulerLV::TracedOutline(const HDrawerTrace& trace) {
  // Every pixel of the outline, without the gaps a dashed drawing leaves.
  HErose copy(trace.Trace());
  UVectorExport sink;
  // Exported from a copy, as the trace comes in const.
  copy.Export(&sink, 0);
  // A segment's raster may stop one pixel short of its end: the outline
  // ends where it was traced to, which the base line starts from.
  if (copy.Count() > 0 && (sink.points.empty() || !(sink.points.back() == copy.GetLastPoint())))
    sink.points.push_back(copy.GetLastPoint());
  return sink.points;
}

HRulerLVSimpsonSpline::HRulerLVSimpsonSpline(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HRulerLV(parent, view, request), m_spline(new HSplineDrawer(this, Marks(), false)) {
  m_spline->SetLineStep(0);
  m_spline->SetMarkStyle(GetRulerMarkSize());
  SetNudgeDefault(false);
  SetDrawers(m_spline, m_segment, nullptr, nullptr);
}

std::vector<HPoint> HRulerLVSimpsonSpline::GetContourPoints() const {
  // The curve's pixels as drawn, segment after segment, so that the axis
  // ends where the curve does.
  const HImpSpline& curve = m_spline->Spline();
  // A negative count would become a huge size, hence the floor of 0.
  std::vector<uint32_t> packed(static_cast<size_t>(std::max(curve.CountPoints(), 0)));
  // Cut to the number of points really collected, so that no unused zero entries become points at
  // the origin.
  packed.resize(static_cast<size_t>(curve.CollectPoints(packed.data(), static_cast<int32_t>(packed.size()))));
  std::vector<HPoint> points;
  points.reserve(packed.size());
  // Each word holds x in its low half and y in its high half. The 16-bit casts bring the sign
  // back: 0xFFFE0005 is (5, -2).
  for (uint32_t p : packed)
    points.emplace_back(static_cast<int16_t>(p & 0xFFFF), static_cast<int16_t>(p >> 16));
  return points;
}
