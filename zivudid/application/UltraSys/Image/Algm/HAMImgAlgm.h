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
// point; then three colour layers of 600 bytes each: velocity (128 = no
// flow, the flow's signed phase step added), V2 (the flow's power) and V0
// (the flow's variance; no front end here sends one, so it stays 0).
//
// A B frame with colour, as its display cine keeps it: the header, the B
// lines, their second copy (the one the colour overlay compares against),
// then the colour lines, one every 512 bytes: 256 pairs of (velocity,
// power), or 512 bytes of one of them when the line holds more than 256
// samples.
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HAMLineRecord.h"
#include "zivudid/component/ultrasys/src/algorithm/HAMSamplingParams.h"
#include "zivudid/component/ultrasys/src/algorithm/HTImgAlgm.h"

class HRealCinePartition;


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
  // The colour lines, when the source image's frames carry them: where
  // they start in a frame, how many, how a line is laid out, and the box
  // (in colour line and sample coordinates) that flow is taken inside.
  bool colour = false;
  int32_t colourAt = 0;
  int32_t colourLines = 0;
  // 0: (velocity, power) pairs; 1: velocity bytes; 2: power bytes.
  int32_t colourLayout = 0;
  HAMRange colourRange;
  std::array<HAMSamplePoint, HAMLine::kMaxPoints> colourPoints{};
};
// From the sampling values and the display cine of their source image;
// false when there is nothing to sample (no points, no frames of a B size).
bool LoadAMBuildContext(HAMBuildContext& context);

class HAMDataBuilder {
 public:
  struct Interp {
    float line = 0;
    int16_t sample = 0;
    uint8_t w00 = 0, w10 = 0, w01 = 0, w11 = 0;
  };
  HAMDataBuilder();
  void PrepareSamplePoints(const HAMSamplePoint* points, int32_t count, const HAMRange& range);
  // The colour points get bilinear weights of their own: the colour lines'
  // samples are not spaced as the B lines' are.
  void PrepareColourPoints(const HAMSamplePoint* points, int32_t count, const HAMRange& range);
  void SampleLine(const uint8_t* data, int32_t stride, const HAMSamplePoint* points, int32_t count,
                  int32_t firstLine, const HAMRange& range, uint8_t* out, uint8_t fill) const;
  // The grey samples of one AM line from its frame pair, read from the
  // display cine of the context's source image when reread (else the pair
  // of the last call); false when a frame of the pair has left the cine.
  // With colour in the frames and the overlay on, the three colour layers
  // are sampled too.
  bool BuildLine(const HAMSourceRecord& source, uint8_t* record, bool reread, const HAMBuildContext& context);
  const Interp& Record(int32_t i) const { return m_interp[static_cast<size_t>(i)]; }

 private:
  using Interps = std::array<Interp, HAMLine::kMaxPoints>;
  using Samples = std::array<uint8_t, HAMLine::kMaxPoints>;
  static void Prepare(Interps& interp, const HAMSamplePoint* points, int32_t count, const HAMRange& range);
  static void Sample(const Interps& interp, const uint8_t* data, int32_t stride, const HAMSamplePoint* points,
                     int32_t count, int32_t firstLine, const HAMRange& range, uint8_t* out, uint8_t fill);
  // The frame's colour lines as three layers of 256 samples a line.
  void SampleColour(const uint8_t* frame, const HAMBuildContext& c, size_t f);
  Interps m_interp{};
  Interps m_colourInterp{};
  std::vector<uint8_t> m_frames;
  std::vector<uint8_t> m_layer;
  std::array<Samples, 2> m_grey{};
  // Velocity, V2, V0 of each frame of the pair.
  std::array<std::array<Samples, 3>, 2> m_colour{};
  bool m_colourRead = false;
};

// One per process: fed by the 2-D thread, it queues lines for the live
// strip's algorithm; a new line period starts its time base over.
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
  // The line period the phase counts in.
  int32_t m_period = 0;
};

class HAMImgAlgm : public HTImgAlgm {
 public:
  HAMImgAlgm();
  ~HAMImgAlgm() override;
  void Start(int32_t speedDiv) override;
  bool TakeLine(uint8_t* destination, int32_t serial) override;
  int32_t LinesPerStep() override { return 1; }
  // The grey samples stretched over the strip's height through the AM
  // display map; with the source image's colour and the strip's colour
  // switch on, flow above its threshold and over dark enough tissue in the
  // colour its picture uses.
  bool LineToColumn(const uint8_t* line, const HImgRect& rect, int32_t serial) override;
  void Restart(int32_t serial) override;
  void NoteLine(HRealCinePartition* memory, int32_t page, int32_t width, int32_t serial) override;
  // Every stored AM line of the memory sampled again from its own frame
  // pair along the current points (the lines keep their places; one whose
  // frames are gone goes black).
  void RebuildCineLines(HRealCinePartition* memory) override;

 private:
  void BuildResampleTables(int32_t count, int32_t length);
  // The overlay's look-ups, remade when the source image's colour values
  // change: which (flow, V2, V0, grey) steps show colour, which greys let
  // it through, and the colour of each layer value.
  void FollowColour(int32_t sourceImage);
  void ResampleColourLayers(const uint8_t* line, int32_t n, int32_t m);
  void ComputeColourMask(int32_t m);
  std::vector<uint8_t> m_storage;
  bool m_colourOn = false;
  int32_t m_colourKind = 0;
  int32_t m_threshold = -1;
  float m_priority = -1;
  bool m_power = false;
  uint32_t m_stamp = 0;
  std::array<uint32_t, 256> m_palette{};
  std::array<uint32_t, 256> m_displayColours{};
  std::array<uint32_t, 256> m_colourTable{};
  std::vector<uint8_t> m_colourPriority;
  std::array<uint8_t, 16> m_greyPriority{};
  std::array<std::array<uint8_t, HAMLine::kMaxColumn>, 5> m_columns{};
  HAMDataBuilder m_builder;
  std::vector<float> m_fraction;
  std::vector<int32_t> m_index;
  int32_t m_tableCount = -1;
  int32_t m_tableLength = -1;
};
