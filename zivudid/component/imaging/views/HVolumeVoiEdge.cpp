#include "zivudid/component/imaging/views/HVolumeVoiEdge.h"

#include <cmath>

#include "zivudid/component/VolumeImaging/HVolumeRenderEngineAdapter.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/imaging/views/HGradualDashedCurve.h"
#include "zivudid/framework/commontool/HShape.h"

namespace {
struct Vec {
  double x = 0.0, y = 0.0;
  Vec operator+(Vec o) const { return {x + o.x, y + o.y}; }
  Vec operator-(Vec o) const { return {x - o.x, y - o.y}; }
  Vec operator*(double k) const { return {x * k, y * k}; }
};
// The view direction the preview will render from.
constexpr int32_t kViewDirectionMail = 24901;
constexpr uint16_t kQueryOp = 9;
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

void HVolumeVoiUpEdge::Decorate(HBitPattern& pattern, const H3dCaptureWindow& range, HCoordiConvert* convert,
                                const HMarkImgQuery* proxy) {
  m_ticks = 0;
  m_curved = -1;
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
  float proportions[2] = {1.0F, 1.0F};
  HVolumeRenderEngineAdapter::Proportions(proportions);
  const double p = proportions[0], q = proportions[1];
  // The VOI's centre line runs from the box's top middle to its bottom
  // middle; its ends lie (1 - q) / 2 in from each.
  const Vec p1 = m1 + (m2 - m1) * ((1.0 - q) / 2.0), p2 = m1 + (m2 - m1) * ((1.0 + q) / 2.0);
  const Vec lm = (tl + bl) * 0.5, rm = (tr + br) * 0.5, e = (lm + rm) * 0.5;
  Vec c[4];
  if (convert->GetGeometry() && convert->GetGeometry()->ProbeType == 0) {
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
  if (!(height > 0.0)) return;
  const Vec u = axis * (1.0 / height), n{u.y, -u.x};
  const auto pixel = [&](Vec v) {
    double sx = 0.0, sy = 0.0;
    convert->PhysicalToScreen(v.x, v.y, &sx, &sy);
    return HPoint(static_cast<int32_t>(sx + 0.5001), static_cast<int32_t>(sy + 0.5001));
  };
  for (int32_t i = 0; i < 4; ++i) m_corners[static_cast<size_t>(i)] = pixel(c[i]);

  const int32_t state = static_cast<int32_t>(
      pattern.SendMail(VOLUME_BOX_FINDING_ID, FINDER_STATE_QUERY, 0, proxy->GetImgId()));
  const bool solid = state == 0 || state == 2, dashed = state == 1 || state == 4;
  if (!solid && !dashed) return;
  const int32_t direction = static_cast<int32_t>(
      pattern.SendMail(VolumeRenderMail::kPreviewTransmitterId, kViewDirectionMail, kQueryOp, 0));
  const int32_t curved = CurvedSide(direction, proxy->IsLeftRightFlipped());
  // Each side's two ticks, inward: left, right, bottom, top.
  const Vec t = u * kTickMm, s = n * kTickMm;
  const struct {
    Vec from, to;
  } sides[4][2] = {{{c[0], c[0] + t}, {c[1], c[1] - t}},
                   {{c[2], c[2] + t}, {c[3], c[3] - t}},
                   {{c[1], c[1] + s}, {c[3], c[3] - s}},
                   {{c[0], c[0] + s}, {c[2], c[2] - s}}};
  HBitPatternExport sink(&pattern);
  for (int32_t side = 0; side < 4; ++side) {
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
    const HPoint middle((a.x + b.x) / 2, (a.y + b.y) / 2);
    const HPoint curve[] = {a, middle, b};
    if (solid)
      DrawCurve(&sink, curve, 3);
    else
      DrawGradualDashedCurve(&sink, curve, 3, middle.x, middle.y);
    m_curved = curved;
  }
  sink.End();
}
