/*
 * Works out where the volume of interest lies inside the capture box and draws it into the box's
 * pattern. Decorate carries the box's corners from scan lines and samples to millimetres, shrinks
 * them by the probe's proportions and turns them into pixels. The finding's state then picks solid
 * or dashed strokes, or none, and the view direction picks the side that gets a curve instead of
 * ticks. HVolumeRoiViewFinder owns both this edge and the box finder that draws with it.
 */
#include "zivudid/component/imaging/views/HVolumeVoiEdge.h"

#include <cmath>

#include "zivudid/component/VolumeImaging/HVolumeRenderEngineAdapter.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/imaging/views/HGradualDashedCurve.h"
#include "zivudid/framework/commontool/HShape.h"

namespace {
// A point or a direction in the physical plane, in mm; pixels appear once the geometry is done.
struct Vec {
  double x = 0.0, y = 0.0;
  Vec operator+(Vec o) const { return {x + o.x, y + o.y}; }
  Vec operator-(Vec o) const { return {x - o.x, y - o.y}; }
  Vec operator*(double k) const { return {x * k, y * k}; }
};
// The view direction the preview will render from.
constexpr int32_t kViewDirectionMail = 24901;
constexpr uint16_t kQueryOp = 9;
// The VOI's curve as its three floats, from the capture box.
constexpr uint16_t kCurveRecordParam = 79;
}  // namespace

int32_t HVolumeVoiUpEdge::CurvedSide(int32_t direction, bool mirrored) {
  switch (direction) {
    case 0: return mirrored ? 1 : 0;
    case 1: return mirrored ? 0 : 1;
    case 2: return 2;
    case 3: return 3;
    default: return -1;
  }
}

// Resets the tick count, curved side and control pixel first, so an early return reports nothing
// drawn. The corners are not reset and keep their last values.
void HVolumeVoiUpEdge::Decorate(HBitPattern& pattern, const H3dCaptureWindow& range, HCoordiConvert* convert,
                                const HMarkImgQuery* proxy) {
  m_ticks = 0;
  m_curved = -1;
  m_control = HPoint();
  if (!convert || !proxy) return;
  const H3dCaptureWindow::HWindow w = range.Window();
  const auto plane = [&](double line, double sample) {
    Vec v;
    convert->ScanToPhysical(line, sample, &v.x, &v.y);
    return v;
  };
  const double mid = (w.left + w.right) / 2.0;
  const Vec tl = plane(w.left, w.top), tr = plane(w.right, w.top), bl = plane(w.left, w.bottom),
            br = plane(w.right, w.bottom), m1 = plane(mid, w.top), m2 = plane(mid, w.bottom);
  const int32_t probeType = convert->GetGeometry() ? convert->GetGeometry()->ProbeType : -1;
  float proportions[2] = {1.0F, 1.0F};
  HVolumeRenderEngineAdapter::Proportions(probeType, proportions);
  const double p = proportions[0], q = proportions[1];
  // The VOI's centre line runs from the box's top middle to its bottom
  // middle; its ends lie (1 - q) / 2 in from each.
  const Vec p1 = m1 + (m2 - m1) * ((1.0 - q) / 2.0), p2 = m1 + (m2 - m1) * ((1.0 + q) / 2.0);
  const Vec lm = (tl + bl) * 0.5, rm = (tr + br) * 0.5, e = (lm + rm) * 0.5;
  Vec c[4];
  // Here the box is narrowed level along x: a width of 50 mm with p = 0.8 gives k = 5 mm off each
  // side. For other probe types the side middles are moved along the centre line and p is not
  // used.
  if (probeType == 0) {
    const double k = (rm.x - lm.x) * (1.0 - p) / 2.0, xl = lm.x + k, xr = rm.x - k;
    c[0] = {xl, lm.y + p1.y - e.y};
    c[1] = {xl, lm.y + p2.y - e.y};
    c[2] = {xr, rm.y + p1.y - e.y};
    c[3] = {xr, rm.y + p2.y - e.y};
  } else {
    c[0] = lm + (p1 - e);
    c[1] = lm + (p2 - e);
    c[2] = rm + (p1 - e);
    c[3] = rm + (p2 - e);
  }
  const Vec axis = p2 - p1;
  const double height = std::hypot(axis.x, axis.y);
  // A box without height, or a NaN from the conversion, has no direction to normalise; leaving
  // here avoids the division below.
  if (!(height > 0.0)) return;
  // u runs down the centre line and n across it towards the right-hand corners: u = (0, 1) gives n
  // = (1, 0).
  const Vec u = axis * (1.0 / height), n{u.y, -u.x};
  const auto pixel = [&](Vec v) {
    double sx = 0.0, sy = 0.0;
    convert->PhysicalToScreen(v.x, v.y, &sx, &sy);
    return HPoint(static_cast<int32_t>(sx + 0.5001), static_cast<int32_t>(sy + 0.5001));
  };
  for (int32_t i = 0; i < 4; ++i) m_corners[static_cast<size_t>(i)] = pixel(c[i]);

  const int32_t state = static_cast<int32_t>(
      pattern.SendMail(VOLUME_BOX_FINDING_ID, FINDER_STATE_QUERY, 0, proxy->GetImgId()));
  // State 3 or an unknown value draws nothing, though the corners are already up to date by then.
  const bool solid = state == 0 || state == 2, dashed = state == 1 || state == 4;
  if (!solid && !dashed) return;
  const int32_t direction = static_cast<int32_t>(
      pattern.SendMail(VolumeRenderMail::kPreviewTransmitterId, kViewDirectionMail, kQueryOp, 0));
  const int32_t curved = CurvedSide(direction, proxy->IsLeftRightFlipped());
  // Each side's two ticks, inward: left, right, bottom, top.
  const Vec t = u * kTickMm, s = n * kTickMm;
  // The rows follow CurvedSide's numbering, as do those of kEnds below; reordering one without the
  // others would curve or skip the wrong side.
  const struct {
    Vec from, to;
  } sides[4][2] = {{{c[0], c[0] + t}, {c[1], c[1] - t}},
                   {{c[2], c[2] + t}, {c[3], c[3] - t}},
                   {{c[1], c[1] + s}, {c[3], c[3] - s}},
                   {{c[0], c[0] + s}, {c[2], c[2] - s}}};
  HBitPatternExport sink(&pattern);
  for (int32_t side = 0; side < 4; ++side) {
    // The curved side gives up its two ticks, so six are drawn; with -1 no side matches and all
    // eight are.
    if (side == curved) continue;
    for (const auto& tick : sides[side]) {
      HLine line(pixel(tick.from), pixel(tick.to));
      if (solid)
        line.Export(&sink, 6);
      else
        line.ExportFiltered(&sink, 2, 2, 1);
      ++m_ticks;
    }
  }
  // The curved side's two ends, by side: left, right, bottom, top.
  static constexpr int32_t kEnds[4][2] = {{0, 1}, {2, 3}, {1, 3}, {0, 2}};
  if (curved >= 0) {
    const HPoint a = m_corners[static_cast<size_t>(kEnds[curved][0])];
    const HPoint b = m_corners[static_cast<size_t>(kEnds[curved][1])];
    // The curve's control point: its shares of the VOI's height along the
    // centre line and of its width across it, from the VOI's centre.
    float value[3] = {0.0F, 0.5F, 0.0F};
    // The array's address travels as the mail's data and is filled in place; the preset values
    // stand if nothing is written.
    pattern.SendMail(VolumeRenderMail::kCaptureBoxId, VolumeRenderMail::kCaptureBoxCurveMail, kCurveRecordParam,
                     reinterpret_cast<intptr_t>(value));
    float cu = 0.0F, cv = 0.0F;
    HVolumeRenderEngineAdapter::CurveToControlPoint(value, direction, cu, cv);
    const Vec centre = (p1 + p2) * 0.5;
    const double width = std::hypot(c[0].x - c[2].x, c[0].y - c[2].y);
    // cu and cv count from the centre: cu = 0 with cv = 0.5 lands on the lower end of the centre
    // line, cu = 0.5 half a width towards n.
    HPoint control = pixel(centre + u * (height * cv) + n * (width * cu));
    if (proxy->IsLeftRightFlipped()) control = MirroredAcross(control, m_corners[0], m_corners[2]);
    m_control = control;
    const std::vector<HPoint> curve = CurvePolyline(control, a, b);
    if (solid)
      DrawCurve(&sink, curve.data(), static_cast<int32_t>(curve.size()));
    else
      DrawGradualDashedCurve(&sink, curve.data(), static_cast<int32_t>(curve.size()), control.x, control.y);
    m_curved = curved;
  }
  sink.End();
}

// With a = (100, 50), b = (200, 50) and p = (120, 80), along is -0.3, so x becomes 120 + 60 = 180
// and y stays 80. If a and b coincide there is no axis and p comes back unchanged.
HPoint HVolumeVoiUpEdge::MirroredAcross(HPoint p, HPoint a, HPoint b) {
  // Across the perpendicular bisector of a-b, the midpoint in whole pixels.
  const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
  const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
  if (!(length2 > 0.0)) return p;
  const double along = ((p.x - mx) * dx + (p.y - my) * dy) / length2;
  const double x = p.x - 2.0 * along * dx, y = p.y - 2.0 * along * dy;
  return HPoint(static_cast<int32_t>(x + 0.5), static_cast<int32_t>(y + 0.5));
}

// For a = (0, 0), b = (100, 0) and control (50, 20), the inner control is (50, 40); at i = 8, t is
// 0.5 and y = 2 * 0.25 * 40 = 20, so the curve meets the wanted point. The result has 17 points,
// both ends included.
std::vector<HPoint> HVolumeVoiUpEdge::CurvePolyline(HPoint control, HPoint a, HPoint b) {
  // A parabola from a to b through the control point at its middle: its
  // own control lies twice as far from the chord's middle.
  const double kx = 2.0 * control.x - (a.x + b.x) / 2.0, ky = 2.0 * control.y - (a.y + b.y) / 2.0;
  std::vector<HPoint> out;
  out.reserve(kCurveSteps + 1);
  for (int32_t i = 0; i <= kCurveSteps; ++i) {
    const double t = static_cast<double>(i) / kCurveSteps, s = 1.0 - t;
    const double x = s * s * a.x + 2.0 * s * t * kx + t * t * b.x, y = s * s * a.y + 2.0 * s * t * ky + t * t * b.y;
    out.emplace_back(static_cast<int32_t>(std::floor(x + 0.5)), static_cast<int32_t>(std::floor(y + 0.5)));
  }
  return out;
}

// m_voiEdge is declared before m_finder, so it is already built when its address goes to the
// finder; keep that order in the class.
HVolumeRoiViewFinder::HVolumeRoiViewFinder(HObject* parent, int32_t id, HGraphObject* owner,
                                           const HMarkImgQuery* proxy, HCoordiConvert* convert, int32_t finderId)
    : HChangeInterestedObject(parent, id),
      m_finder(new HVolumeBoxFinder(this, -1, owner, proxy, convert, finderId, &m_voiEdge)) {}

HVolumeRoiViewFinder::~HVolumeRoiViewFinder() { delete m_finder; }

void HVolumeRoiViewFinder::Redraw() { m_finder->Update(); }
