#pragma once
// M packages: lines of 520 bytes (a stamped header, then the samples) are
// smoothed against the previous line, resampled to the strip's speed, and
// handed to the time-line thread as 544-byte M line records.
#include <vector>

#include "zivudid/application/UltraSys/Image/PackageProc/HPackProc.h"

class HMPackProc : public HPackProc {
 public:
  static constexpr int32_t kInLineBytes = 520;
  static constexpr int32_t kLineBytes = 544;
  static constexpr int32_t kSampleOffset = 32;
  static constexpr int32_t kMaxCarry = 32;
  static constexpr int32_t kWorkLines = 64;

  explicit HMPackProc(int32_t argument = 2);
  void Reset() override;
  // False when the package was refused (it then counts as lost).
  bool ProcessPackage(const uint8_t* package, int32_t length, uint32_t number);
  const uint8_t* OutputLines() const { return m_out.data(); }
  int32_t Carried() const { return m_carried; }

 private:
  bool ProcessLines(const uint8_t* payload, int64_t payloadBytes, uint32_t number);
  void Persist(uint8_t* samples, int32_t count, bool first);
  bool Resample(int32_t last);
  uint32_t FrameOf(const std::vector<uint8_t>& lines, int32_t i) const;
  void SetFrame(std::vector<uint8_t>& lines, int32_t i, uint32_t frame);
  uint8_t* Samples(std::vector<uint8_t>& lines, int32_t i) {
    return lines.data() + static_cast<size_t>(i) * kLineBytes + kSampleOffset;
  }

  std::vector<uint8_t> m_reference;
  int32_t m_carried = 0;
  std::vector<uint8_t> m_carry, m_out, m_work;
  int32_t m_samples = 0;
};
