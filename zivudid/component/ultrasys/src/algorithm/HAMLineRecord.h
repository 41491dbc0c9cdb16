#pragma once
// One anatomical M line as the AM cine keeps it (2448 bytes): a 32-byte
// header whose first word is the time stamp of its B frame; at 32 the
// source record (time stamp, frame A, frame B, weight of frame B as a
// float, little-endian); at 48 one grey sample per point; then three colour
// layers of 600 bytes each. And the time base that places AM lines between
// the B frames they are taken from, which the capture, the rebuild and a
// cine brought back from a file share.
#include <cstdint>
#include <functional>
#include <vector>

namespace HAMLine {
constexpr int32_t kBytes = 2448;
constexpr int32_t kHeaderBytes = 32;
constexpr int32_t kSourceAt = 32;
constexpr int32_t kGreyAt = 48;
constexpr int32_t kVelocityAt = 648;
constexpr int32_t kV2At = 1248;
constexpr int32_t kV0At = 1848;
// A colour layer as sampled: 256 samples a line.
constexpr int32_t kColourLayerPitch = 256;
constexpr int32_t kMaxPoints = 600;
constexpr int32_t kQueueLines = 500;
// The longest display column.
constexpr int32_t kMaxColumn = 480;
// A B frame as its display cine keeps it: a 32-byte header, then its lines
// one every 512 bytes.
constexpr int32_t kFrameHeaderBytes = 32;
constexpr int32_t kFrameLinePitch = 512;
}  // namespace HAMLine

struct HAMSourceRecord {
  uint32_t time = 0;
  int32_t frameA = 0;
  int32_t frameB = 0;
  float weight = 0;
  void Write(uint8_t* record) const;
  static HAMSourceRecord Read(const uint8_t* record);
};

// The line period's arithmetic: F frames a second, a line every T ms.
class HAMProcessUtil {
 public:
  HAMProcessUtil(float frameRate, int32_t periodMs) : m_frameRate(frameRate), m_period(periodMs) {}
  // The part of a B frame interval between two AM lines (50 and 8 give 0.4).
  float FramesPerLine() const;
  int32_t LineCountForFrames(int32_t frames) const;
  // One source record per AM line of [l0, l1] over the frames [f0, f1];
  // the time of frame n comes from timeOf. The count written.
  using FrameTime = std::function<uint32_t(int32_t)>;
  int32_t BuildFramePairs(int32_t f0, int32_t f1, int32_t l0, int32_t l1, const FrameTime& timeOf,
                          std::vector<HAMSourceRecord>& records) const;

 private:
  float m_frameRate;
  int32_t m_period;
};

