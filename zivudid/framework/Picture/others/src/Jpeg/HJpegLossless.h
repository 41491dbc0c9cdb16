#pragma once
// The lossless JPEG process (SOF3, Huffman coded, predictors 1-7) for 8-bit
// samples, which the installed JPEG library lacks. The encoder writes one
// interleaved scan with Huffman tables fitted to the picture; the decoder
// reads interleaved and non-interleaved scans with restart intervals.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace HJpegLossless {

// Samples interleaved per pixel, rows from the top; 1 to 4 components.
bool Encode8(const uint8_t* pixels, int32_t width, int32_t height, int32_t components, int32_t predictor,
             int32_t pointTransform, std::vector<uint8_t>& out);

struct Image {
  int32_t width = 0;
  int32_t height = 0;
  int32_t components = 0;
  int32_t precision = 0;
  bool jfif = false;         // a JFIF marker was seen
  int32_t adobeTransform = -1;  // transform of an Adobe marker, -1 without one
  // Interleaved, one byte per sample, allocated with new[]: a caller may
  // take the buffer over.
  std::unique_ptr<uint8_t[]> samples;
  size_t SampleCount() const { return static_cast<size_t>(width) * static_cast<size_t>(height) * components; }
};

// Largest picture the decoder accepts (samples), so hostile headers cannot
// make it take unbounded memory.
constexpr int64_t kMaxSamples = int64_t(1) << 28;

// What a caller accepts: the size it expects (0: any) and the most pixels
// (at most kMaxSamples samples are taken in any case).
struct Limits {
  int32_t width = 0;
  int32_t height = 0;
  int64_t maxPixels = kMaxSamples;
};

// Whether the first frame header of the stream is a lossless (SOF3) one.
bool IsLossless(const uint8_t* data, size_t length);
// Decodes a lossless stream of 2- to 8-bit precision; false for anything
// malformed or truncated, and, right after the frame header, for a size
// beyond the limits or beyond what the data can hold.
bool Decode(const uint8_t* data, size_t length, Image& image, const Limits& limits = Limits());

}  // namespace HJpegLossless
