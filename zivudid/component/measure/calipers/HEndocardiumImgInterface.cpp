/*
 * Holds border contours for the imaging side and lets a user pull their points in or out. Seed
 * points go into the first three slots, the imaging side is started and searches, and the found
 * points come back in the same contour. Dragging works around the contour's centre: a cursor
 * position picks the point at nearly the same angle, which then moves along its own ray. The
 * detection parameters are shared with the imaging side and written when a contour is set up.
 */
#include "zivudid/component/measure/calipers/HEndocardiumImgInterface.h"

#include <algorithm>
#include <cmath>

#include "zivudid/component/measure/presets/HMeasInterfaces.h"

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
// About 6 degrees, in radians.
constexpr float kAngleLimit = 0.1047f;
constexpr float kNearContour = 5.0f;

// Null while no imaging side is set; the callers here test for it.
HMeasImgInterface* Imaging() { return GetMeasImgInterfaceHolder().Get(); }

float Distance(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  const auto dx = static_cast<float>(ax - bx), dy = static_cast<float>(ay - by);
  return std::sqrt(dx * dx + dy * dy);
}

// Low 16 bits, as a screen point carries them.
HPoint PointOf(const HBorderPoint& p) { return HPoint(p.x, p.y); }

struct Kind {
  int32_t points;
  float shape;
};

Kind KindOf(int32_t kind) {
  switch (kind) {
    case 0: return {180, 2.0f};
    case 1: return {180, 5.0f};
    case 2: return {280, -1.0f};
    case 3: return {180, 1.0f};
    // An unknown kind gets no points, hence an empty contour.
    default: return {0, 0.0f};
  }
}

void WriteParams(int32_t count, float shape) {
  if (HMeasImgInterface* image = Imaging())
    if (HBorderDetectParams* params = image->GetBorderDetectParams()) {
      params->values[0] = static_cast<float>(count);
      params->values[6] = shape;
    }
}

}  // namespace

// Angle between two vectors, 0 to 180 without a sign: (5, 0) gives 90 against both (0, 5) and (0,
// -5). A vector of no length gives 0. The clamp matters because rounding can push the cosine past
// 1, where acos yields no number.
float LineAngleDegrees(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  const auto la = static_cast<float>(std::hypot(ax, ay)), lb = static_cast<float>(std::hypot(bx, by));
  if (la <= 0.0f || lb <= 0.0f) return 0.0f;
  const float c = std::clamp(static_cast<float>(ax * bx + ay * by) / (la * lb), -1.0f, 1.0f);
  return static_cast<float>(std::acos(c) * 180.0 / 3.14159265358979323846);
}

void HEndocardiumImgInterface::AllocContour(int32_t count) {
  m_count = std::max(count, 0);
  m_contour.points.assign(static_cast<size_t>(m_count), HBorderPoint{});
  m_contour.centreX = m_contour.centreY = m_flag;
}

bool HEndocardiumImgInterface::HoldsABorder() const {
  // The imaging side may say yes over a contour it shortened or left
  // unmarked; fewer than three found points enclose nothing to measure.
  return std::count_if(m_contour.points.begin(), m_contour.points.end(),
                       [](const HBorderPoint& p) { return p.valid != 0; }) >= 3;
}

// Keeps the distance of from but takes the direction of rayPoint. The angle has no sign, so the
// side of the centre is read from rayPoint.y. With centre (100, 100), from (100, 161) and rayPoint
// (130, 60), r is 61 and the result (136, 52), fractions cut off.
HPoint HEndocardiumImgInterface::ProjectOntoRay(HPoint from, HPoint rayPoint) const {
  const HPoint c = GetCentre();
  const float r = Distance(c.x, c.y, from.x, from.y);
  const float theta = LineAngleDegrees(rayPoint.x - c.x, rayPoint.y - c.y, 5, 0) * kRadiansPerDegree;
  const auto dx = static_cast<int32_t>(std::cos(theta) * r), dy = static_cast<int32_t>(std::sin(theta) * r);
  return HPoint(c.x + dx, rayPoint.y < c.y ? c.y - dy : c.y + dy);
}

HPoint HEndocardiumImgInterface::OffsetFromCentre(int32_t x, int32_t y) const {
  const HPoint c = GetCentre();
  return HPoint(x <= c.x ? x - 10 : x + 10, y <= c.y ? y - 10 : y + 10);
}

// Picks the marked point whose direction from the centre is closest to the cursor's, within the
// limit. With no such point, out keeps the caller's value and the result is still true, so preset
// out to something recognisable.
bool HEndocardiumImgInterface::FindPointByAngle(HPoint cursor, HPoint& out) const {
  const HPoint c = GetCentre();
  float best = kAngleLimit;
  for (const HBorderPoint& p : m_contour.points) {
    if (p.valid != 1) continue;
    const float a = LineAngleDegrees(c.x - cursor.x, c.y - cursor.y, c.x - p.x, c.y - p.y) * kRadiansPerDegree;
    if (a < best) out = PointOf(p), best = a;
  }
  return true;
}

void HEndocardiumImgInterface::InterpolateContour() {
  if (HMeasImgInterface* image = Imaging()) image->InterpolateCardiacBorder(m_contour);
}

bool HEndocardiumImgInterface::IsNearContour(int32_t x, int32_t y) const {
  float m = kNearContour;
  for (const HBorderPoint& p : m_contour.points)
    if (p.valid != 0) m = std::min(m, Distance(x, y, p.x, p.y));
  return m < kNearContour;
}

// Moves the first marked point that matches and stops, so a second one on the same spot stays;
// without a match nothing changes.
void HEndocardiumImgInterface::ReplaceContourPoint(HPoint old, HPoint now) {
  for (HBorderPoint& p : m_contour.points)
    if (p.valid == 1 && PointOf(p) == old) {
      p.x = now.x;
      p.y = now.y;
      return;
    }
}

HEndocardiumTraceImgInterface::HEndocardiumTraceImgInterface(int32_t flag) : HEndocardiumImgInterface(flag) {
  InitContour();
}

HEndocardiumTraceImgInterface::~HEndocardiumTraceImgInterface() {
  if (HMeasImgInterface* image = Imaging()) image->EndBorderDetection();
  ReleaseContour();
}

void HEndocardiumTraceImgInterface::InitContour() {
  WriteParams(kPoints, 5.0f);
  AllocContour(kPoints);
}

// Looks at unmarked points too, and answers 0 when the contour is empty or nothing lies nearer
// than 1000.
int32_t HEndocardiumTraceImgInterface::NearestPointIndex(HPoint point) const {
  float best = 1000.0f;
  int32_t index = 0;
  for (size_t k = 0; k < m_contour.points.size(); ++k)
    if (const float d = Distance(point.x, point.y, m_contour.points[k].x, m_contour.points[k].y); d < best)
      best = d, index = static_cast<int32_t>(k);
  return index;
}

bool HEndocardiumTraceImgInterface::DetectBorder(HPoint p0, HPoint p1, HPoint apex) {
  if (m_contour.points.size() < 3) return false;
  // Our detector searches out from the circle across the long axis: from
  // the apex to the annulus's middle.
  const HPoint mid((p0.x + p1.x) / 2, (p0.y + p1.y) / 2);
  m_contour.points[0].x = apex.x, m_contour.points[0].y = apex.y;
  m_contour.points[1].x = mid.x, m_contour.points[1].y = mid.y;
  m_contour.points[2].x = apex.x, m_contour.points[2].y = apex.y;
  HMeasImgInterface* image = Imaging();
  if (!image) return false;
  // The seeds must be in place before this call, and it must come before detection, which
  // overwrites the same contour.
  image->InitBorderDetection(m_contour);
  return image->DetectCardiacBorder(m_contour) && HoldsABorder();
}

// Seeds both annulus points, the second one twice, and reads the answer from slot 2. If the search
// fails, apex keeps the caller's value.
void HEndocardiumTraceImgInterface::SearchApex(HPoint p0, HPoint p1, HPoint& apex) {
  HMeasImgInterface* image = Imaging();
  if (!image || m_contour.points.size() < 3) return;
  image->BeginBorderDetection();
  m_contour.points[0].x = p0.x, m_contour.points[0].y = p0.y;
  for (size_t k : {size_t{1}, size_t{2}}) m_contour.points[k].x = p1.x, m_contour.points[k].y = p1.y;
  image->InitBorderDetection(m_contour);
  if (image->SearchCardiacApex(m_contour)) apex = PointOf(m_contour.points[2]);
}

HPoint HEndocardiumTraceImgInterface::GetContourPoint(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(m_contour.points.size())) return HPoint(0, 0);
  return PointOf(m_contour.points[static_cast<size_t>(index)]);
}

HEndocardiumTraceImgCommunicator::HEndocardiumTraceImgCommunicator(int32_t flag, int32_t kind)
    : m_flag(static_cast<uint8_t>(flag)) {
  InitContour(kind);
}

HEndocardiumTraceImgCommunicator::~HEndocardiumTraceImgCommunicator() {
  m_contour = HBorderContour();
  if (HMeasImgInterface* image = Imaging()) image->EndBorderDetection();
}

void HEndocardiumTraceImgCommunicator::InitContour(int32_t kind) {
  const Kind k = KindOf(kind);
  WriteParams(k.points, k.shape);
  m_count = k.points;
  m_contour.points.assign(static_cast<size_t>(m_count), HBorderPoint{});
  m_contour.centreX = m_contour.centreY = m_flag;
  if (kind != 2) return;
  int32_t n = k.points, h = 0;
  if (HMeasImgInterface* image = Imaging())
    if (const HBorderDetectParams* params = image->GetBorderDetectParams()) {
      n = static_cast<int32_t>(params->values[0]);
      h = static_cast<int32_t>(params->values[1]);
    }
  // The count comes from shared parameters, so it is limited to the points allocated; a larger one
  // would write past the end.
  InitBandContour(std::clamp(n, 0, m_count), h);
}

void HEndocardiumTraceImgCommunicator::ResetContour(int32_t kind) {
  m_contour = HBorderContour();
  if (HMeasImgInterface* image = Imaging()) image->EndBorderDetection();
  InitContour(kind);
}

// Lays the points as a loop round (500, 500): upper row left to right, lower row right to left.
// With n = 280 and h = 20 the rows run from x 430 to 569 at y 490, and back from 569 to 430 at y
// 510.
void HEndocardiumTraceImgCommunicator::InitBandContour(int32_t n, int32_t h) {
  m_contour.centreX = m_contour.centreY = 500;
  const int32_t upper = n / 2;
  for (int32_t k = 0; k < upper; ++k) {
    m_contour.points[static_cast<size_t>(k)].x = 500 + k - n / 4;
    m_contour.points[static_cast<size_t>(k)].y = 500 - h / 2;
  }
  for (int32_t m = 0; upper + m < n; ++m) {
    m_contour.points[static_cast<size_t>(upper + m)].x = 500 + n / 4 - 1 - m;
    m_contour.points[static_cast<size_t>(upper + m)].y = 500 + h / 2;
  }
}

void HEndocardiumTraceImgCommunicator::SetSeedPoint(int32_t x, int32_t y, int32_t index) {
  if (index < 0 || index > 2 || index >= static_cast<int32_t>(m_contour.points.size())) return;
  m_contour.points[static_cast<size_t>(index)].x = x;
  m_contour.points[static_cast<size_t>(index)].y = y;
  // Seed 2 has to be set last: it fills the contour from slot 2 to the end and starts detection.
  if (index != 2) return;
  for (size_t k = 2; k < m_contour.points.size(); ++k) m_contour.points[k].x = x, m_contour.points[k].y = y;
  if (HMeasImgInterface* image = Imaging()) image->BeginBorderDetection();
}

void HEndocardiumTraceImgCommunicator::GetSeedPoint(int32_t index, HPoint& out) const {
  if (index < 0 || index > 2 || index >= static_cast<int32_t>(m_contour.points.size())) return;
  out = PointOf(m_contour.points[static_cast<size_t>(index)]);
}

void HEndocardiumTraceImgCommunicator::MoveContourTo(int32_t x, int32_t y) {
  // The shift is measured from the stored centre: from (500, 500) to (520, 490) the points move by
  // (20, -10).
  const int32_t dx = x - m_contour.centreX, dy = y - m_contour.centreY;
  for (HBorderPoint& p : m_contour.points) p.x += dx, p.y += dy;
  m_contour.centreX = x;
  m_contour.centreY = y;
}

void HEndocardiumTraceImgCommunicator::GetDetectionLimits(float& angle, int32_t& distance) const {
  angle = 90.0f;
  distance = 500;
  HMeasImgInterface* image = Imaging();
  const HBorderDetectParams* params = image ? image->GetBorderDetectParams() : nullptr;
  if (!params) return;
  // A zero entry counts as not set and leaves the default.
  if (params->values[7] != 0.0f) angle = params->values[7];
  if (params->values[8] != 0.0f) distance = static_cast<int32_t>(params->values[8]);
}

// Fills the gap between two cursor positions, about one point per 3 degrees of turn, so that a
// quick drag skips no contour points. A turn of 30 degrees gives 10 points between, 2 degrees
// none. They run from now back towards last, and now itself closes the list. A last position with
// a zero coordinate counts as none.
std::vector<HPoint> FillCursorPath(HPoint now, HPoint last, HPoint centre) {
  std::vector<HPoint> path;
  if (last.x != 0 && last.y != 0) {
    const float turn = std::fabs(LineAngleDegrees(now.x - centre.x, now.y - centre.y, last.x - centre.x, last.y - centre.y));
    const auto steps = static_cast<int32_t>(turn * 0.34f);
    for (int32_t i = 1; i <= steps; ++i)
      path.emplace_back(((steps + 1 - i) * now.x + i * last.x) / (steps + 1),
                        ((steps + 1 - i) * now.y + i * last.y) / (steps + 1));
  }
  path.push_back(now);
  return path;
}

// For each position on the path, the contour point nearest in angle moves along its own ray to the
// cursor's distance from the centre. Where no point is near enough, target stays (0, 0), and
// nothing is replaced unless a marked point lies there.
void DragContourAlong(HEndocardiumImgInterface& image, HPoint now, HPoint last) {
  for (HPoint s : FillCursorPath(now, last, image.GetCentre())) {
    HPoint target(0, 0);
    image.FindPointByAngle(s, target);
    image.ReplaceContourPoint(target, image.ProjectOntoRay(s, target));
  }
}
