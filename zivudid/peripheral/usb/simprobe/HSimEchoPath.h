#pragma once
// The probe's receive path after the phantom: the digital depth gain and the
// grey curve the front end writes to the probe, applied to the echo samples
// it sends. The depth gain table (0xE400) holds 256 entries over the line's
// depth, B in the low halves and M in the high halves, linear with 1024 for
// unity; the curve table (0xE800) maps an echo level 0..255 to the one sent,
// B low, M high. Until a half is written with something other than zeros
// it leaves the samples as they are: both halves go out in one word, and a
// half never computed is all zeros.
//
// Colour lines pass the flow thresholds (0xF800): 256 entries, one a colour
// sample, that grow with the colour gain. A sample keeps its flow when its
// power times its entry reaches the board's fixed cut; otherwise it is sent
// as still (no velocity, the noise floor's power). Until the table is
// written the flow passes as it is.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class HSimEchoPath {
 public:
  static constexpr uint32_t kGainAddress = 0xE400;
  static constexpr uint32_t kCurveAddress = 0xE800;
  static constexpr uint32_t kFlowThresholdAddress = 0xF800;
  // With the probe data's tables in the middle of the gain range the cut
  // lies far below the vessel's power; near the bottom only the fast core
  // is left, and at the bottom no flow.
  static constexpr uint64_t kFlowCut = 660000;
  static constexpr int32_t kEntries = 256;
  // The phantom's echo levels: 64 dB over 0..254.
  static constexpr double kLevelsPerDb = 254.0 / 64.0;

  enum class Kind { B, M };

  // A word written to the probe's memory; true when it was one of the
  // tables (the echo sent from now on changes).
  bool Write(uint32_t address, uint32_t value);
  // Samples 0..count-1 of one line, the first at echo[0]; span is the
  // number of samples the table's 256 entries spread over (the receive
  // window).
  void Apply(Kind kind, uint8_t* echo, int32_t count, int32_t span) const;
  // One colour line: 256 velocity samples, then their 256 powers.
  void ApplyFlow(uint8_t* line) const;
  // The echo levels the transmit voltage adds to every B and M echo
  // against the default power's (an echo's amplitude follows the voltage
  // the pulser fires with; no echo stays none).
  void SetTransmitLevels(int32_t levels);
  int32_t TransmitLevels() const { return m_b.transmitLevels; }

 private:
  struct Half {
    std::array<int16_t, kEntries> gainLevels{};  // echo levels added per depth entry
    std::array<uint8_t, kEntries> curve{};
    std::array<bool, kEntries> gainNonZero{}, curveNonZero{};
    int32_t gainEntries = 0, curveEntries = 0;  // the entries not zero
    // What Apply reads, made again after a table or the span changes: the
    // gain of each sample (its depth entry's, 0 while no entry is written)
    // and the curve (the levels themselves while none is written). The
    // probe sends millions of samples a second, under its lock; a table of
    // every entry and level in one (64 KB) had come out of the caches on
    // every frame.
    mutable std::vector<int16_t> gainOf;
    mutable int32_t gainOfSpan = 0;
    mutable std::array<uint8_t, 256> sent{};
    mutable bool curveIsLevel = true;
    mutable bool stale = true;
    // Echo levels every echo that is not empty gains from the pulser supply.
    int32_t transmitLevels = 0;
    void SetGain(size_t i, uint32_t entry);
    void SetCurve(size_t i, uint32_t entry);
    void Prepare(int32_t count, int32_t span) const;
  };
  const Half& Of(Kind kind) const { return kind == Kind::B ? m_b : m_m; }
  Half m_b, m_m;
  std::array<uint32_t, kEntries> m_flowThresholds{};
  int32_t m_flowEntries = 0;  // the entries not zero
};
