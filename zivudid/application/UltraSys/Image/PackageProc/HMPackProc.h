#pragma once
// M packages: lines of 520 bytes (a stamped header, then the samples) are
// smoothed against the previous line, resampled to the strip's speed, and
// handed to the time-line thread as 544-byte M line records.
//
// Colour M: the probe sends each block of flow lines (mode 8, laid out as
// the M lines, one velocity code a sample: 0x7F still, below it towards the
// probe) just before the M block of the same moments. The flow is held and
// laid into the next M block's lines after their smoothing: the echo keeps
// 7 bits, flow inside the colour stretch takes the 2-D picture's colour
// codes from 128 up, and the lines are then taken whole, never blended
// with their neighbours.
#include <vector>

#include "zivudid/application/UltraSys/Image/PackageProc/HPackProc.h"

class HMPackProc : public HPackProc {
 public:
  static constexpr int32_t kInLineBytes = 520;
  static constexpr int32_t kLineBytes = 544;
  static constexpr int32_t kSampleOffset = 32;
  static constexpr int32_t kMaxCarry = 32;
  static constexpr int32_t kWorkLines = 64;
  // The package mode of the flow lines.
  static constexpr uint8_t kFlowMode = 8;

  explicit HMPackProc(int32_t argument = 2);
  void Reset() override;
  // False when the package was refused (it then counts as lost).
  bool ProcessPackage(const uint8_t* package, int32_t length, uint32_t number);
  const uint8_t* OutputLines() const { return m_out.data(); }
  // The least velocity code (either way) shown as flow.
  static constexpr int32_t kFlowThreshold = 2;
  // One line's samples with the flow laid in: samples from first to last
  // (inclusive) whose 7-bit echo is at most the priority threshold show the
  // flow's colour code where there is flow.
  static void LayInFlow(uint8_t* samples, const uint8_t* flow, int32_t count, int32_t first, int32_t last,
                        int32_t priorityTh);
  int32_t Carried() const { return m_carried; }

 private:
  bool ProcessLines(const uint8_t* payload, int64_t payloadBytes, uint32_t number);
  bool TakeFlowLines(const uint8_t* payload, int64_t payloadBytes);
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
  // The flow block waiting for its M block, and its line count (0: none).
  std::vector<uint8_t> m_flow;
  int32_t m_flowLines = 0;
};
