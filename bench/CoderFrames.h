#pragma once
// Frames and options shared by the coder benchmarks: a speckled echo-like
// picture, the option record of a frame, a frame encoded by our coders, and a
// decode through our coder framework as the DICOM side calls it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/BenchRatio.h"
#include "zivudid/framework/Picture/others/src/dcm/HDcmCoders.h"

namespace coderframes {

constexpr int kW = 640, kH = 480;

inline std::vector<uint8_t> Frame(int samples, int w = kW, int h = kH) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * samples);
  uint32_t seed = 1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < samples; ++c) {
        seed = seed * 1103515245 + 12345;
        // Speckle over a smooth field, as in an echo picture.
        px[(static_cast<size_t>(y) * w + x) * samples + c] =
            static_cast<uint8_t>((x + y) / 5 + ((seed >> 16) & 15) + c * 20);
      }
  return px;
}

inline HCoderOption Option(int samples, int source, int compressed, int level, bool cmpPlanar = false,
                           int w = kW, int h = kH) {
  HCoderOption o;
  o.nCompressLevel = level;
  o.cSourceType = source;
  o.cCompressedType = compressed;
  o.bCompressedByPlane = cmpPlanar;
  o.uCoderType.image.nColumns = w;
  o.uCoderType.image.nRows = h;
  o.uCoderType.image.nBitAllocated = 8 * samples;
  o.uCoderType.image.nBitStored = 8;
  return o;
}

inline std::vector<uint8_t> Encoded(int kind, const HCoderOption& o, const std::vector<uint8_t>& px) {
  uint8_t* stream = nullptr;
  int64_t len = 0;
  EncodeFrame(kind, o, px.data(), stream, len);
  std::vector<uint8_t> v(stream, stream + len);
  delete[] stream;
  return v;
}

// One frame through our coder framework end to end, as the DICOM side calls
// it; false when the decode fails.
inline bool DecodeOnce(int kind, const HCoderOption& o, const std::vector<uint8_t>& stream) {
  uint8_t* out = nullptr;
  int64_t n = 0;
  HDecodedInfo info;
  bool ok = DecodeFrame(kind, o, stream.data(), static_cast<int64_t>(stream.size()), out, n, info);
  benchmark::DoNotOptimize(out);
  delete[] out;
  return ok;
}

}  // namespace coderframes
