#pragma once
// The colour velocity scale: the velocities at the two ends of the colour
// bar, from the pulse rate the colour lines are fired at, the transmit
// frequency and the base line of the velocity map.
#include <array>
#include <cstdint>

// The ends in cm/s and the span the scale covers.
struct HColourVelocityRange {
  float minimum = 0;
  float maximum = 0;
  float span = 0;
};

// Map styles: 1, 2 and 6 (power maps) show a one-sided scale, 3 a symmetric
// one; the others the velocities either side of the base line.
constexpr float kColourSoundSpeedCmPerS = 154000.0f;
constexpr int32_t kColourBaseLineLevels = 16;
// No range (all zero) for inputs without a pulse rate or a frequency.
HColourVelocityRange ComputeColourVelocityRange(float prfHz, float txFreqHz, int32_t divisor, int32_t baseline,
                                                int32_t levels, int32_t levelOffset, int32_t mapStyle);
// The colour bar's ends {lowest, highest} for a colour mode (1 to 4; the
// power kinds one-sided), the velocity kinds' span parted at baseLine of
// kColourBaseLineLevels; false without a colour mode or a range.
bool ColourBarEnds(int32_t colourMode, float prfHz, float txFreqHz, int32_t baseLine, std::array<float, 2>& ends);
