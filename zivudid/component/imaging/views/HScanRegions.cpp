#include "zivudid/component/imaging/views/HScanRegions.h"

#include <cmath>

#include "src/kernel/HObject.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Angle of p seen from c, counter-clockwise with y up, as the sector takes it.
double AngleFrom(double cx, double cy, HPoint p) { return std::atan2(cy - p.y, p.x - cx); }

double Distance(double cx, double cy, HPoint p) { return std::hypot(p.x - cx, p.y - cy); }

}  // namespace

HRangeCorners RangeCorners(HCoordiConvert& convert, const HScanRange& range) {
  const double nearDepth = range.GetNearDepth(), farDepth = range.GetFarDepth();
  const double start = range.GetStartLine(), end = range.GetEndLine();
  return {{ScanToScreen(convert, start, nearDepth), ScanToScreen(convert, end, nearDepth),
           ScanToScreen(convert, start, farDepth), ScanToScreen(convert, end, farDepth)}};
}

void HScanRegion::DrawOutline(HPointExport* sink, int32_t style) {
  for (HShape* shape : GetShapes()) shape->Export(sink, style);
}

void HScanRegion::DrawOutlineClipped(HPointExport* sink, int16_t on, int16_t off, int16_t pen) {
  for (HShape* shape : GetShapes()) shape->ExportFiltered(sink, on, off, pen);
}

void HScanRegion::DrawHandles(HPointExport* sink, const HPoint* points, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    HRectangle handle(points[i].x - 2, points[i].y - 2, points[i].x + 2, points[i].y + 2);
    handle.Export(sink, 6);
  }
}

void HArcScanRegion::Build(HCoordiConvert& convert, const HScanRange& range) {
  const HRangeCorners c = RangeCorners(convert, range);
  // The two sides, near start to far start and near end to far end, meet at
  // the sector's centre.
  const double ax = c.p[0].x, ay = c.p[0].y, bx = c.p[2].x - ax, by = c.p[2].y - ay;
  const double qx = c.p[1].x, qy = c.p[1].y, dx = c.p[3].x - qx, dy = c.p[3].y - qy;
  const double cross = bx * dy - by * dx;
  if (std::fabs(cross) < 1e-9) {
    // Parallel sides have no centre: nothing to fit.
    m_sector = HAnnulusSector();
    return;
  }
  const double t = ((qx - ax) * dy - (qy - ay) * dx) / cross;
  const double cx = ax + t * bx, cy = ay + t * by;
  double start = AngleFrom(cx, cy, c.p[0]), end = AngleFrom(cx, cy, c.p[1]);
  // The sector runs counter-clockwise from start to end; a box is less than
  // half a turn wide, so the longer way round means the sides are swapped.
  double span = end - start;
  while (span < 0) span += 2 * kPi;
  if (span > kPi) std::swap(start, end);
  const auto inner = static_cast<int16_t>(std::lround(Distance(cx, cy, c.p[0])));
  const auto outer = static_cast<int16_t>(std::lround(Distance(cx, cy, c.p[2])));
  m_sector = HAnnulusSector(HPoint(static_cast<int32_t>(std::lround(cx)), static_cast<int32_t>(std::lround(cy))), inner,
                            outer, static_cast<float>(start), static_cast<float>(end));
}

void HQuadScanRegion::Build(HCoordiConvert& convert, const HScanRange& range) { Build(RangeCorners(convert, range)); }

void HQuadScanRegion::Build(const HRangeCorners& c) {
  m_near = HLine(c.p[0], c.p[1]);
  m_end = HLine(c.p[1], c.p[3]);
  m_far = HLine(c.p[3], c.p[2]);
  m_start = HLine(c.p[2], c.p[0]);
}

H3dCaptureWindow::HWindow H3dCaptureWindow::Window() {
  // The record goes zeroed, so an adjuster that fills nothing shows nothing.
  int32_t record[4] = {0, 0, 0, 0};
  HWindow w;
  if (!FindObjectById(VolumeRenderMail::kCaptureBoxId)) return w;
  HObject asker(nullptr, HObject::AutoId{});
  constexpr uint16_t kWindowParam = 79;
  asker.SendMail(VolumeRenderMail::kCaptureBoxId, VolumeRenderMail::kCaptureBoxRoiMail, kWindowParam,
                 reinterpret_cast<intptr_t>(record));
  w.left = record[0];
  w.top = record[1];
  w.right = record[2];
  w.bottom = record[3];
  return w;
}
