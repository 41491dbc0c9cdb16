#pragma once
// The raw receive data of a simulated probe's 32 channel groups, as the
// board hands it over for the channel-group gain calibration: 240 lines of
// 512 bytes, bytes 16c to 16c + 15 of each line from group c. Each group
// has a receive gain of its own (seeded, 0.8 to 1.25); the reference
// capture is the receivers' noise with the test input off, the signal
// capture the board's test tone through each group's gain. Captures are
// taken only while acquisition is stopped, as on the board.
#include <atomic>
#include <cstddef>
#include <cstdint>

class HSimRawChannels {
 public:
  static constexpr int32_t kLines = 240;
  static constexpr int32_t kLineBytes = 512;
  static constexpr int32_t kGroups = 32;
  static constexpr size_t kBytes = static_cast<size_t>(kLines) * kLineBytes;
  // The test tone's level at unity gain.
  static constexpr double kToneLevel = 100.0;

  explicit HSimRawChannels(uint64_t seed);
  double GroupGain(int32_t group) const { return m_gain[group & (kGroups - 1)]; }
  void SetAcquisition(bool running) { m_running = running; }
  bool Acquiring() const { return m_running; }
  // Up to bytes of one capture (signal: the tone; else the reference);
  // false while acquisition runs (out as it was).
  bool Capture(bool signal, uint8_t* out, size_t bytes);
  int32_t Captures() const { return m_captures; }

 private:
  uint64_t m_seed;
  double m_gain[kGroups];
  std::atomic<bool> m_running{true};
  std::atomic<int32_t> m_captures{0};
};
