#pragma once
// B line timing the front end needs from the beam set-up: where a B line's
// receive window ends, counted in samples after decimation. The probe
// returns that many samples a line, so the depth decides them.
#include <cstdint>

class HFeRegImage;

struct HBTimingInput {
  int32_t geometry = 0;   // 0 linear, 1 convex, 2 phased
  float depthMm = 0;      // displayed B depth
  float soundMmPerUs = 0;
  int32_t decimation = 0;  // B sample-rate divisor
  int32_t fold2 = 0, fold4 = 0;  // the two receive folds, each used as value + 1
  int32_t blindSamples = 0;      // blind area before the first sample, in clocks
  bool cap1024 = false;          // the probe's long-line switch
};

// The receive start (samples to the end of the B window) and its halved,
// capped copy in control word 0x80EE; false, writing nothing, for inputs
// that would divide by zero.
bool CalcBTxTiming(HFeRegImage& image, const HBTimingInput& in, int32_t* receiveStart = nullptr);
