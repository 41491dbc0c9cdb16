#pragma once
// The system control's record of the scan timing the front-end computation
// settles on: the Zivudid PRF it publishes and which Zivudid scale levels
// the probe and the gate depth can reach. The scan control and the scale
// menus read it; the front-end computation alone writes it, on the
// application thread.
#include <array>
#include <cstdint>

struct HScanTimingState {
  static constexpr int32_t kScaleLevels = 30;
  int32_t dPrfHz = 0;     // published Zivudid PRF, whole Hz
  float dPrfNotified = 0;  // the PRF (Hz) told at the last change, before rounding
  std::array<uint8_t, kScaleLevels> dLevelReachable{};
  int32_t dInterleaveBLines = 0;  // B lines between two Zivudid lines when interleaved
  float cPrfHz = 0;               // the colour PRF of the current scale level

  void Reset() { *this = HScanTimingState{}; }
};

inline HScanTimingState& GetScanTimingState() {
  static HScanTimingState state;
  return state;
}
