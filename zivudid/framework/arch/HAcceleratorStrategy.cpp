/*
 * Turns raw pointer and knob counts into accelerated ones. The pointer curves compute a speed from
 * the length v of a report and let ApplySpeed scale both axes by speed / v, so the direction
 * stays. TakeWhole sends out the whole part and carries the fraction into the next report; the
 * conic curve carries it in process-wide variables, the three-area curve in its own members. The
 * knob curve is separate and works in integers, with no fraction carried.
 */
#include "zivudid/framework/arch/HAcceleratorStrategy.h"

#include <cmath>
#include <cstdio>

#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

int32_t ClampLevel(int32_t level) { return level < 0 ? 0 : (level > 2 ? 2 : level); }

// A change of direction must not inherit the old fraction.
void DropRemainderOnTurn(int16_t input, double& remainder) {
  if ((input > 0 && remainder < 0) || (input < 0 && remainder > 0)) remainder = 0;
}

// r += d * s / v; the whole part leaves as the output, the fraction stays.
// Speeds far beyond any real report saturate instead of wrapping.
int16_t TakeWhole(int16_t d, double speed, double v, double& remainder) {
  // Example with the conic default of 0.5 and 0.5, starting without a fraction: five reports of
  // (1, 1) add about 1.207 per axis each and leave as 1, 1, 1, 1, 2.
  remainder += d * speed / v;
  double whole = std::trunc(remainder);
  remainder -= whole;
  if (whole > INT16_MAX) return INT16_MAX;
  if (whole < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(whole);
}

// Both pointer curves share the distribution over the axes.
void ApplySpeed(int16_t dx, int16_t dy, double v, double speed, double& rx, double& ry, int16_t& outDx,
                int16_t& outDy) {
  DropRemainderOnTurn(dx, rx);
  DropRemainderOnTurn(dy, ry);
  if (!std::isfinite(speed)) speed = v;  // degenerate parameters: pass the counts through
  outDx = TakeWhole(dx, speed, v, rx);
  outDy = TakeWhole(dy, speed, v, ry);
}

double ReportLength(int16_t dx, int16_t dy) {
  // 64 bits are needed: two counts of -32768 square to a sum of 2147483648, one more than int32_t
  // holds.
  int64_t squares = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy;
  return std::sqrt(static_cast<double>(squares));
}

double g_conicRemainderX = 0.0;
double g_conicRemainderY = 0.0;

}  // namespace

// ---------------------------------------------------------------- conic

void HConicAcceleratorStrategy::Accelerate(int16_t dx, int16_t dy, int16_t& outDx, int16_t& outDy) {
  double v = ReportLength(dx, dy);
  if (v == 0) {  // an empty report moves nothing and keeps the fractions
    outDx = outDy = 0;
    return;
  }
  double speed = m_quadratic * v * v + m_linear * v;
  ApplySpeed(dx, dy, v, speed, g_conicRemainderX, g_conicRemainderY, outDx, outDy);
}

void HConicAcceleratorStrategy::SetLevel(int32_t level) {
  // Each pair sums to 1, so a report of length 1 leaves at speed 1 on every level.
  static const double kLevels[3][2] = {{0.2, 0.8}, {0.5, 0.5}, {0.7, 0.3}};
  const double* p = kLevels[ClampLevel(level)];
  SetParameters(p[0], p[1]);
}

HMouseAcceleratorStrategy* HConicAcceleratorStrategy::Clone() const {
  return new HConicAcceleratorStrategy(*this);
}

void HConicAcceleratorStrategy::SetParameters(double quadratic, double linear) {
  m_quadratic = quadratic;
  m_linear = linear;
}

void HConicAcceleratorStrategy::ResetRemainders() {
  g_conicRemainderX = 0.0;
  g_conicRemainderY = 0.0;
}

// ----------------------------------------------------------- three-area

void HThreeAreaMouseAcceleratorStrategy::Accelerate(int16_t dx, int16_t dy, int16_t& outDx, int16_t& outDy) {
  double v = ReportLength(dx, dy);
  if (v == 0) {
    outDx = outDy = 0;
    return;
  }
  // With bounds 1 and 15 and gain 2, length 8 gives 8 * 29 / 14 - 15 / 14 = 15.5, and at 15 both
  // the middle and the upper formula give 30.
  const double l = m_lower, u = m_upper, g = m_gain;
  double speed;
  if (v < l)
    speed = v * v / l;
  else if (v < u)
    speed = v * (g * u - l) / (u - l) + (1 - g) * u * l / (u - l);
  else
    speed = v * v * g / u;
  ApplySpeed(dx, dy, v, speed, m_remainderX, m_remainderY, outDx, outDy);
}

void HThreeAreaMouseAcceleratorStrategy::SetLevel(int32_t level) {
  static const double kGains[3] = {1.0, 2.0, 4.0};
  m_gain = kGains[ClampLevel(level)];
}

HMouseAcceleratorStrategy* HThreeAreaMouseAcceleratorStrategy::Clone() const {
  auto* copy = new HThreeAreaMouseAcceleratorStrategy(*this);
  // The clone takes over the parameters but starts without the fraction of movement its source has
  // collected.
  copy->m_remainderX = 0.0;
  copy->m_remainderY = 0.0;
  return copy;
}

void HThreeAreaMouseAcceleratorStrategy::SetParameters(double lower, double upper, double gain) {
  if (lower != -1) m_lower = lower;
  if (upper != -1) m_upper = upper;
  if (gain != -1) m_gain = gain;
}

void HThreeAreaMouseAcceleratorStrategy::SetParametersFromLayout(const char* context) {
  if (!context) return;
  const HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
  double values[3];
  for (int i = 0; i < 3; ++i) {
    char key[96];
    std::snprintf(key, sizeof key, "MA_%s_Param%d", context, i + 1);
    int32_t v = layout.GetValue(key);
    // A 0 becomes the -1 that SetParameters skips, so a bound or gain of 0 cannot be set from the
    // layout.
    values[i] = v == 0 ? -1 : v;
  }
  SetParameters(values[0], values[1], values[2]);
}

// ----------------------------------------------------------------- knobs

int32_t H3AreaMultiEncoderAcceleratorStrategy::Accelerate(int32_t a) {
  // 64-bit intermediates: the products must not overflow for any parameter set.
  int64_t c = a < 0 ? -static_cast<int64_t>(a) : a;
  const int64_t lower = m_lower, upper = m_upper, gain = m_gain;
  if (c >= lower) {
    if (c < upper) {
      if (upper == lower) return a;
      // Both quotients are truncated before use: with (1, 3, 2) the slope 5 / 2 becomes 2 and the
      // offset -3 / 2 becomes -1, so 2 steps give 3. Steps below the lower bound pass unchanged.
      c = c * ((gain * upper - lower) / (upper - lower)) + ((1 - gain) * upper * lower) / (upper - lower);
    } else {
      if (upper == 0) return a;
      c = (gain * c * c) / upper;
    }
  }
  if (c > INT32_MAX) c = INT32_MAX;
  if (c < INT32_MIN) c = INT32_MIN;
  return a > 0 ? static_cast<int32_t>(c) : static_cast<int32_t>(-c);
}

void H3AreaMultiEncoderAcceleratorStrategy::SetParameters(int32_t lower, int32_t upper, int32_t gain) {
  if (lower != -1) m_lower = lower;
  if (upper != -1) m_upper = upper;
  if (gain != -1) m_gain = gain;
}
