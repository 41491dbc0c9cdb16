#pragma once
// The mixer of the sound device: mute and volume of four lines (speakers,
// wave output, line input, microphone). The device applies the speakers'
// and the wave output's settings to what it plays. Volumes are held as a
// control value of 0..65535, set and read in percent.
#include <atomic>
#include <cstdint>

class HSoundMixer {
 public:
  static constexpr int32_t kLines = 4;
  static constexpr uint32_t kControlMaximum = 65535;
  enum Line : int32_t { LINE_SPEAKERS = 0, LINE_WAVE = 1, LINE_LINE_IN = 2, LINE_MICROPHONE = 3 };

  // False or 0 for a number that names no line.
  bool GetMute(int32_t line) const;
  bool SetMute(int32_t line, bool on);
  int32_t GetVolume(int32_t line) const;
  bool SetVolume(int32_t line, int32_t percent);

  // The raw control value (tests and the device).
  uint32_t GetControlValue(int32_t line) const;
  bool SetControlValue(int32_t line, uint32_t value);
  // What the device multiplies the played samples by: the speakers' and the
  // wave output's volumes, 0 when either is muted.
  static float OutputGain();
  // Back to unmuted lines at full volume (tests).
  static void ResetAll();
};
