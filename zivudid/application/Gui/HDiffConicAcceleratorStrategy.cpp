#include "zivudid/application/Gui/HDiffConicAcceleratorStrategy.h"

#include <cmath>
#include <cstdlib>

namespace {

float g_restX = 0.0f;
float g_restY = 0.0f;

void ClearOnTurn(int16_t d, float& rest) {
  if ((d > 0 && rest < 0) || (d < 0 && rest > 0)) rest = 0.0f;
}

// The whole steps of v leave; the fraction stays. Far beyond any real report
// the steps saturate instead of overflowing.
int16_t TakeSteps(float v, float& rest) {
  const float whole = std::trunc(v);
  rest = v - whole;
  if (whole > INT16_MAX) return INT16_MAX;
  if (whole < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(whole);
}

}  // namespace

void HDiffConicAcceleratorStrategy::ResetRemainders() { g_restX = g_restY = 0.0f; }

void HDiffConicAcceleratorStrategy::SetCoefficients(float a, float b, float c) {
  m_a = a;
  m_b = b;
  m_c = c;
}

void HDiffConicAcceleratorStrategy::SetLevel(int32_t level) {
  static const float kCoefficients[3][3] = {{0.005f, 0.5f, 0.495f}, {0.0f, 1.0f, 0.0f}, {0.02f, 0.88f, 0.1f}};
  m_level = level < 0 ? 0 : (level > 2 ? 2 : level);
  const float* k = kCoefficients[m_level];
  SetCoefficients(k[0], k[1], k[2]);
}

void HDiffConicAcceleratorStrategy::Accelerate(int16_t dx, int16_t dy, int16_t& outDx, int16_t& outDy) {
  if (m_level == 1) {
    outDx = dx;
    outDy = dy;
    return;
  }
  ClearOnTurn(dx, g_restX);
  ClearOnTurn(dy, g_restY);
  if (dx == 0 && dy == 0) return;
  if (dx == 0 || dy == 0) {
    const int16_t d = dx != 0 ? dx : dy;
    float& rest = dx != 0 ? g_restX : g_restY;
    const auto m = static_cast<float>(std::abs(static_cast<int32_t>(d)));
    const float s = m_a * m * m + m_b * m + m_c;
    (dx != 0 ? outDx : outDy) = TakeSteps(d > 0 ? rest + s : rest - s, rest);
    return;
  }
  const int64_t squares = int64_t{dx} * dx + int64_t{dy} * dy;
  const auto r = static_cast<float>(std::sqrt(static_cast<double>(squares)));
  const float k = m_a * r + m_b + m_c / r;
  outDx = TakeSteps(dx * k + g_restX, g_restX);
  outDy = TakeSteps(dy * k + g_restY, g_restY);
}
