#pragma once
// The colour velocity scale: the velocities at the two ends of the colour
// bar, from the pulse rate the colour lines are fired at, the transmit
// frequency and the base line of the velocity map.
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
