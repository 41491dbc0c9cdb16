#pragma once
// B line timing the front end needs from the beam set-up: where a B line's
// receive window ends, counted in samples after decimation (the probe
// returns that many samples a line, so the depth decides them), and the
// sub-frame timing words that place each line's first sample, its first
// and last line angle and its steering; the quantisation of the receive
// delays into what the delay RAM holds; the colour display sample range.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

class HFeRegImage;

// One spatial-compounding sub-frame as the beam geometry gives it.
struct HSubFrameGeometry {
  float depthMm = 0;  // d_z
  float spacing = 0;  // psi_z: radians between lines, mm on plain linear arrays
  float offset = 0;   // theta_z
  float apexMm = 0;   // a_z
  float steer = 0;    // phi_z, radians
};

struct HBTimingInput {
  int32_t geometry = 0;   // 0 linear, 1 convex, 2 phased
  float depthMm = 0;      // displayed B depth
  float soundMmPerUs = 0;
  int32_t decimation = 0;  // B sample-rate divisor
  int32_t fold2 = 0, fold4 = 0;  // the two receive folds, each used as value + 1
  int32_t blindSamples = 0;      // blind area before the first sample, in clocks
  bool cap1024 = false;          // the probe's long-line switch
  // The array and its sub-frames; without line spacings only the receive
  // start is worked out.
  int32_t linearFormat = 0;  // 2: steered
  int32_t elements = 0;      // N
  int32_t txElements = 0;    // M, even
  float pitchMm = 0;
  float radiusMm = 0;
  std::array<HSubFrameGeometry, 3> sub{};
};

// What the timing leaves beside the control words.
struct HBTimingResult {
  int32_t receiveStart = 0;      // samples to the end of the B window
  float receiveStartDepth = 0;   // mm the blind area covers
  int32_t receiveStartSample = 0;
  bool geometryWritten = false;
};

// The receive start and its halved, capped copy in control word 0x80EE;
// with line spacings for sub-frames 0 and 1, also both timing sets, the
// start code, c0, the steering terms of sub-frame 2 and the geometry
// flags. False, writing nothing, for inputs that would divide by zero.
bool CalcBTxTiming(HFeRegImage& image, const HBTimingInput& in, HBTimingResult* out = nullptr);
// The short form the scan sequence uses.
inline bool CalcBTxTiming(HFeRegImage& image, const HBTimingInput& in, int32_t* receiveStart) {
  HBTimingResult r;
  const bool ok = CalcBTxTiming(image, in, &r);
  if (ok && receiveStart) *receiveStart = r.receiveStart;
  return ok;
}

// Halves away from zero, in double and in single precision.
inline int64_t BeamRound(double x) {
  return static_cast<int64_t>(x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5));
}
inline int64_t BeamRoundF(float x) {
  return static_cast<int64_t>(x < 0 ? -std::floor(-x + 0.5f) : std::floor(x + 0.5f));
}
// The quarter turn the angle words start from.
constexpr double kBeamQuarterTurn = 1.5707963;

// A field at an FPGA control address (0x8000 on), the value cut to its width.
void PutCtrl(HFeRegImage& image, uint32_t address, int32_t width, int64_t value);

// Receive delays (160-MHz ticks) brought into the delay RAM's 9 bits: a
// step of 1, 2 or 4 ticks by their spread and a common base.
struct HDelayQuant {
  int32_t code = 0;  // 0, 1, 2
  int32_t step = 1;  // 1, 2, 4
  int32_t base = 0;
  int32_t offset = 0;
  float largest = 0;
};
// Over every delay of the set; an empty set gives the zero quantisation.
HDelayQuant QuantiseDelays(const float* delays, size_t count);
// One delay in steps after the offset, 0..511.
uint16_t QuantisedDelay(float delay, const HDelayQuant& q);
// Which delay control words take a quantisation: B (0x812C), colour
// (0x8130), PW (both 0x8130 and 0x8138).
enum class HDelayImage { kB, kColour, kPw };
void WriteDelayQuant(HFeRegImage& image, HDelayImage which, const HDelayQuant& q);

// The colour display range in samples from display points out of 480.
struct HCDispRangeInput {
  int32_t geometry = 0;
  int32_t blindByte = 0;  // q
  int32_t decimation = 0;
  float depthMm = 0;
  float soundMmPerUs = 0;
  int32_t factor = 0;     // colour receive factor, used as value + 1
  int32_t r1 = 0;         // a second receive line, used as value + 1
  bool long512 = false;   // control 0x80B4 bit 6
  bool range1023 = false;
};
struct HCDispRange {
  int32_t minDot = 0, maxDot = 0, blindDots = 0;
};
bool SetCDispPointRange(HFeRegImage& image, const HCDispRangeInput& in, int32_t minPt, int32_t maxPt,
                        HCDispRange* out = nullptr);
