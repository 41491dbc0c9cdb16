#pragma once
// Anatomical M lines: after each B frame reaches its display cine, the
// capture samples the newest pair of frames along the sampling points (as
// many times as the line period asks for) and queues the lines for the
// strip's algorithm on the time-line thread, which turns each into a column.
// While frozen, a moved line rebuilds every stored AM line from the B frames
// it came from.
//
// AM line record (2448 bytes): a 32-byte header whose first word is the time
// stamp of its B frame; at 32 the source record (time stamp, frame A, frame
// B, weight of frame B as a float, little-endian); at 48 one grey sample per
// point; then three colour layers of 600 bytes each (velocity, V2, V0),
// which this build leaves as their fill (no colour overlay on the strip).
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HAMSamplingParams.h"
#include "zivudid/component/ultrasys/src/algorithm/HTImgAlgm.h"

class HRealCinePartition;

namespace HAMLine {
constexpr int32_t kBytes = 2448;
constexpr int32_t kHeaderBytes = 32;
constexpr int32_t kSourceAt = 32;
constexpr int32_t kGreyAt = 48;
constexpr int32_t kVelocityAt = 648;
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

// Where sampling is taken: strictly inside these bounds.
struct HAMRange {
  int32_t lowSample = 0;
  int32_t highSample = 0;
  float lowLine = 0;
  float highLine = 0;
};

// What one build pass reads: the points and the source image's B geometry.
struct HAMBuildContext {
  int32_t count = 0;
  int32_t sourceImage = 0;
  int32_t frameSize = 0;
  int32_t firstLine = 0;
  int32_t lastLine = 0;
  int32_t samplesPerLine = HAMLine::kFrameLinePitch;
  HAMRange range;
  std::array<HAMSamplePoint, HAMLine::kMaxPoints> points{};
};
// From the sampling values and the display cine of their source image;
// false when there is nothing to sample (no points, no frames of a B size).
bool LoadAMBuildContext(HAMBuildContext& context);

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

class HAMDataBuilder {
 public:
  struct Interp {
    float line = 0;
    int16_t sample = 0;
    uint8_t w00 = 0, w10 = 0, w01 = 0, w11 = 0;
  };
  HAMDataBuilder();
  void PrepareSamplePoints(const HAMSamplePoint* points, int32_t count, const HAMRange& range);
  void SampleLine(const uint8_t* data, int32_t stride, const HAMSamplePoint* points, int32_t count,
                  int32_t firstLine, const HAMRange& range, uint8_t* out, uint8_t fill) const;
  // The grey samples of one AM line from its frame pair, read from the
  // display cine of the context's source image when reread (else the pair
  // of the last call); false when a frame of the pair has left the cine.
  bool BuildLine(const HAMSourceRecord& source, uint8_t* record, bool reread, const HAMBuildContext& context);
  const Interp& Record(int32_t i) const { return m_interp[static_cast<size_t>(i)]; }

 private:
  std::array<Interp, HAMLine::kMaxPoints> m_interp{};
  std::vector<uint8_t> m_frames;
  std::array<std::array<uint8_t, HAMLine::kMaxPoints>, 2> m_grey{};
};

// One per process: fed by the 2-D thread, it queues lines for the live
// strip's algorithm.
class HAMCapture {
 public:
  static HAMCapture& GetInstance();
  void SetLineQueue(HTImgBuffer* queue);
  // The lines queued for the newest B frame.
  int32_t Capture();
  // The phase back to 0 (a new live period, tests).
  void ResetPhase();

 private:
  HAMCapture() = default;
  std::mutex m_lock;
  HTImgBuffer* m_queue = nullptr;
  HAMDataBuilder m_builder;
  float m_phase = 0;
};

class HAMImgAlgm : public HTImgAlgm {
 public:
  HAMImgAlgm();
  ~HAMImgAlgm() override;
  void Start(int32_t speedDiv) override;
  bool TakeLine(uint8_t* destination, int32_t serial) override;
  int32_t LinesPerStep() override { return 1; }
  // The grey samples stretched over the strip's height, as grey.
  bool LineToColumn(const uint8_t* line, const HImgRect& rect, int32_t serial) override;
  void Restart(int32_t serial) override;
  void NoteLine(HRealCinePartition* memory, int32_t page, int32_t width, int32_t serial) override;
  // Every stored AM line of the memory sampled again from its own frame
  // pair along the current points (the lines keep their places; one whose
  // frames are gone goes black).
  void RebuildCineLines(HRealCinePartition* memory) override;

 private:
  void BuildResampleTables(int32_t count, int32_t length);
  std::vector<uint8_t> m_storage;
  HAMDataBuilder m_builder;
  std::vector<float> m_fraction;
  std::vector<int32_t> m_index;
  int32_t m_tableCount = -1;
  int32_t m_tableLength = -1;
};
