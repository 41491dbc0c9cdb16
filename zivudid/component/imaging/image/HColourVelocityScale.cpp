/*
 * Turns a pulse rate and a transmit frequency into the velocities a colour bar spans. The full
 * span is split at the base line, then reshaped by map style. ColourBarEnds picks the style from
 * the colour mode and takes a zero span as no range.
 */
#include "zivudid/component/imaging/image/HColourVelocityScale.h"

#include <algorithm>
#include <cmath>

HColourVelocityRange ComputeColourVelocityRange(float prfHz, float txFreqHz, int32_t divisor, int32_t baseline,
                                                int32_t levels, int32_t levelOffset, int32_t mapStyle) {
  const int32_t l = levels - levelOffset;
  if (!(prfHz > 0) || !(txFreqHz > 0) || divisor <= 0 || l <= 0 || !std::isfinite(prfHz) || !std::isfinite(txFreqHz))
    return {};
  // At 4000 Hz pulse rate, 2.5 MHz and divisor 1, this gives 4000 * 154000 / 5000000 = 123.2 cm/s
  // for the whole bar.
  const double scale = static_cast<double>(prfHz) * kColourSoundSpeedCmPerS / (divisor * std::round(txFreqHz) * 2.0);
  const int32_t b = std::clamp(baseline, 0, l);
  double maximum = (l - b) * scale / l, minimum = -b * scale / l;
  double span = maximum - minimum;
  if (mapStyle == 1 || mapStyle == 2 || mapStyle == 6) {
    maximum = (maximum - minimum) / 2;
    minimum = 0;
    span = maximum;
  } else if (mapStyle == 3) {
    maximum = (maximum - minimum) / 2;
    minimum = -maximum;
    span = maximum - minimum;
  }
  return {static_cast<float>(minimum), static_cast<float>(maximum), static_cast<float>(span)};
}

bool ColourBarEnds(int32_t colourMode, float prfHz, float txFreqHz, int32_t baseLine, std::array<float, 2>& ends) {
  if (colourMode < 1 || colourMode > 4) return false;
  // Power maps show how much flow, not which way: one-sided.
  constexpr int32_t kVelocityStyle = 0, kPowerStyle = 2;
  const bool power = colourMode == 2 || colourMode == 4;
  const HColourVelocityRange range = ComputeColourVelocityRange(prfHz, txFreqHz, 1, baseLine, kColourBaseLineLevels, 0,
                                                                power ? kPowerStyle : kVelocityStyle);
  if (range.span <= 0) return false;
  ends = {range.minimum, range.maximum};
  return true;
}
