/*
 * Keeps the wide-view zoom, angle and pan in one shared object and asks for a new picture through
 * a replaceable function pointer. A changing call stores its value first and then requests the
 * redraw. The pointer lives outside the object, so Reset leaves an installed replacement in place.
 */
#include "zivudid/application/UltraSys/FeCalc/HAuxImgInterface.h"

#include <algorithm>
#include <atomic>

#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"

namespace {

// The 2-D thread's wide-view request with its "draw again" word.
void RequestWideViewRedraw() { HRealImgCmd::GetInstance().SetWvCapture(1); }

std::atomic<HAuxImgInterface::RedrawFn> g_redraw{&RequestWideViewRedraw};

}  // namespace

HAuxImgInterface& HAuxImgInterface::GetInstance() {
  static HAuxImgInterface instance;
  return instance;
}

HAuxImgInterface::RedrawFn HAuxImgInterface::SetRedraw(RedrawFn redraw) {
  // Null puts the default request back, so Redraw never calls through a null pointer.
  return g_redraw.exchange(redraw ? redraw : &RequestWideViewRedraw);
}

void HAuxImgInterface::Redraw() { g_redraw.load()(); }

void HAuxImgInterface::Reset() { *this = HAuxImgInterface(); }

float HAuxImgInterface::ResetZoom() {
  m_zoom = 1.0f;
  m_zoomApplied = true;
  Redraw();
  return 1.0f;
}

void HAuxImgInterface::ZoomBy(float factor, float& zoom) {
  const float before = m_zoom;
  zoom = std::clamp(m_zoom * factor, kMinZoom, kMaxZoom);
  m_zoom = zoom;
  m_zoomApplied = true;
  if (zoom != before) Redraw();
}

void HAuxImgInterface::RotateBy(int32_t degrees, int32_t& angle) {
  // The remainder takes the sign of the sum: 350 plus 20 gives 10, and -350 minus 20 gives -10.
  const int32_t before = m_angle;
  // In 64 bits, so that no step can overflow before the remainder.
  angle = static_cast<int32_t>((static_cast<int64_t>(m_angle) + degrees) % 360);
  m_angle = angle;
  if (angle != before) Redraw();
}

void HAuxImgInterface::PanTo(int32_t x, int32_t y, int32_t& outX, int32_t& outY) {
  if (x == 0 && y == 0) return;
  const bool moved = x != m_panX || y != m_panY;
  m_panX = x;
  m_panY = y;
  outX = -m_panX;
  outY = -m_panY;
  if (moved) Redraw();
}

void HAuxImgInterface::SetLineRange(int32_t first, int32_t last, int32_t points) {
  m_lines = last - first + 1;
  m_points = points;
}
