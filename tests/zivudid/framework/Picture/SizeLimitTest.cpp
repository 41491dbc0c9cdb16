// Sizes that picture headers claim: the decoders settle them right after the
// header, before anything is allocated for the picture, against their limits,
// against what the bytes present can hold, and in the DICOM coders against
// the data set's columns and rows.
#include <gtest/gtest.h>

#include <jpeglib.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "zivudid/framework/Picture/others/src/Jpeg/HJpegCodec.h"
#include "zivudid/framework/Picture/others/src/Jpeg/HJpegLossless.h"
#include "zivudid/framework/Picture/others/src/dcm/HDcmCoders.h"

// The largest single allocation through new while a test watches: a decoder
// that allocates for a claimed size before checking it shows here.
namespace {
std::atomic<bool> g_watching{false};
std::atomic<size_t> g_largest{0};

void* Allocate(size_t n) {
  if (g_watching.load(std::memory_order_relaxed)) {
    size_t seen = g_largest.load(std::memory_order_relaxed);
    while (n > seen && !g_largest.compare_exchange_weak(seen, n)) {
    }
  }
  return std::malloc(n ? n : 1);
}

// Out of line: GCC at -O2 otherwise inlines the replaced new and delete into
// their callers and takes the free() for a mismatch with new.
[[gnu::noinline]] void Release(void* p) noexcept { std::free(p); }
}  // namespace

void* operator new(size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }

namespace {

// The largest allocation made by f.
size_t LargestAllocation(const std::function<void()>& f) {
  g_largest = 0;
  g_watching = true;
  f();
  g_watching = false;
  return g_largest;
}

std::vector<uint8_t> Grey(int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 7);
  return px;
}

// A grey JPEG made by the JPEG library itself, progressive or sequential.
std::vector<uint8_t> LibraryJpeg(int w, int h, bool progressive) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 1;
  c.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&c);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> px = Grey(w, h);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = px.data() + static_cast<size_t>(c.next_scanline) * w;
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// The stream with the size in its first frame header replaced.
std::vector<uint8_t> Claiming(std::vector<uint8_t> s, uint16_t w, uint16_t h) {
  for (size_t p = 2; p + 9 <= s.size();) {
    uint8_t m = s[p + 1];
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
      s[p + 5] = static_cast<uint8_t>(h >> 8);
      s[p + 6] = static_cast<uint8_t>(h);
      s[p + 7] = static_cast<uint8_t>(w >> 8);
      s[p + 8] = static_cast<uint8_t>(w);
      return s;
    }
    p += 2 + (size_t(s[p + 2]) << 8 | s[p + 3]);
  }
  ADD_FAILURE() << "no frame header";
  return s;
}

HCoderOption Frame(int kind, int cols, int rows) {
  HCoderOption o;
  o.nCompressLevel = kind == 1 ? 3 : 1;
  o.cSourceType = o.cCompressedType = CT_MONOCHROME2;
  o.uCoderType.image.nColumns = cols;
  o.uCoderType.image.nRows = rows;
  o.uCoderType.image.nBitAllocated = 8;
  o.uCoderType.image.nBitStored = 8;
  return o;
}

}  // namespace

// A few hundred bytes claiming thousands of pixels each way: the JPEG library
// fills what the data lack with zeros and would hand out the picture (and a
// progressive one first allocates all of its coefficients); our lossless
// decoder allocated its planes for the claim. Each is refused at the header.
TEST(PictureSizeLimits, HeadersClaimingMoreThanTheirDataAreRefusedBeforeAllocating) {
  struct Case {
    const char* name;
    std::vector<uint8_t> stream;
  };
  std::vector<uint8_t> lossless;
  std::vector<uint8_t> px = Grey(16, 16);
  ASSERT_TRUE(HJpegLossless::Encode8(px.data(), 16, 16, 1, 1, 0, lossless));
  const Case cases[] = {
      {"baseline", Claiming(LibraryJpeg(16, 16, false), 4000, 4000)},
      {"baseline, the largest size", Claiming(LibraryJpeg(16, 16, false), 65535, 65535)},
      {"progressive", Claiming(LibraryJpeg(16, 16, true), 8000, 8000)},
      {"lossless", Claiming(lossless, 16000, 16000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LT(c.stream.size(), 1000u);
    uint8_t* out = nullptr;
    uint16_t w = 0, h = 0;
    HJDecompressIJG8Bit dec;
    size_t largest = LargestAllocation([&] {
      ASSERT_TRUE(dec.Init());
      EXPECT_FALSE(dec.Decode(c.stream.data(), static_cast<uint32_t>(c.stream.size()), out, w, h));
      EXPECT_EQ(DecodeJpegPicture(w, h, c.stream.data(), static_cast<uint32_t>(c.stream.size())), nullptr);
    });
    delete[] out;
    EXPECT_LT(largest, size_t(1) << 20);
    // The library's decoder never started: the header was the end.
    if (std::string(c.name) != "lossless") {
      EXPECT_EQ(dec.GetStage(), 1);
    }
  }
  // The same streams at their true size decode.
  HJDecompressIJG8Bit dec;
  uint8_t* out = nullptr;
  uint16_t w = 0, h = 0;
  std::vector<uint8_t> honest = LibraryJpeg(16, 16, true);
  ASSERT_TRUE(dec.Init());
  ASSERT_TRUE(dec.Decode(honest.data(), static_cast<uint32_t>(honest.size()), out, w, h));
  EXPECT_EQ(w, 16);
  delete[] out;
}

// A caller's own limit: the picture files take no more than the screen.
TEST(PictureSizeLimits, ACallersLimitIsKeptBeforeDecoding) {
  std::vector<uint8_t> stream = LibraryJpeg(64, 48, false);
  uint16_t w = 0, h = 0;
  uint8_t* rgb = DecodeJpegPicture(w, h, stream.data(), static_cast<uint32_t>(stream.size()), 64 * 48);
  ASSERT_NE(rgb, nullptr);
  delete[] rgb;
  EXPECT_EQ(DecodeJpegPicture(w, h, stream.data(), static_cast<uint32_t>(stream.size()), 64 * 48 - 1), nullptr);
  HJpegLossless::Image img;
  std::vector<uint8_t> lossless, px = Grey(64, 48);
  ASSERT_TRUE(HJpegLossless::Encode8(px.data(), 64, 48, 1, 1, 0, lossless));
  HJpegLossless::Limits limits;
  limits.maxPixels = 64 * 48 - 1;
  EXPECT_FALSE(HJpegLossless::Decode(lossless.data(), lossless.size(), img, limits));
  limits.maxPixels = 64 * 48;
  EXPECT_TRUE(HJpegLossless::Decode(lossless.data(), lossless.size(), img, limits));
}

// The DICOM coders decode a frame only at the size its data set gives: a
// stream of another size, or no size to compare with, is refused.
TEST(PictureSizeLimits, DicomCodersDecodeOnlyTheDataSetsSize) {
  const int w = 24, h = 16;
  std::vector<uint8_t> px = Grey(w, h);
  for (int kind : {0, 1, 3}) {
    SCOPED_TRACE(kind);
    uint8_t* stream = nullptr;
    int64_t length = 0;
    ASSERT_TRUE(EncodeFrame(kind, Frame(kind, w, h), px.data(), stream, length));
    struct Size {
      int cols, rows;
      bool ok;
    };
    for (Size s : {Size{w, h, true}, Size{2 * w, h, false}, Size{w, h + 1, false}, Size{w / 2, h / 2, false},
                   Size{0, 0, false}}) {
      uint8_t* out = nullptr;
      int64_t n = 0;
      HDecodedInfo info;
      EXPECT_EQ(DecodeFrame(kind, Frame(kind, s.cols, s.rows), stream, length, out, n, info), s.ok)
          << s.cols << "x" << s.rows;
      if (s.ok) {
        EXPECT_EQ(n, int64_t(w) * h);
        EXPECT_EQ(info.nColumns, w);
      }
      delete[] out;
    }
    delete[] stream;
  }
}

// An RLE frame's segments must be able to hold the data set's rows and
// columns (a segment byte makes at most 64 pixels): a header with nearly no
// segment bytes is refused before the planes are allocated.
TEST(PictureSizeLimits, RleSegmentsTooShortForTheDataSetAreRefused) {
  std::vector<uint8_t> frame(64, 0);
  frame[0] = 1;
  frame[4] = 64;
  frame.insert(frame.end(), {0x81, 7});  // one run of 128
  uint8_t* out = nullptr;
  int64_t n = 0;
  HDecodedInfo info;
  size_t largest = LargestAllocation([&] {
    EXPECT_FALSE(DecodeFrame(2, Frame(2, 512, 512), frame.data(), static_cast<int64_t>(frame.size()), out, n, info));
  });
  delete[] out;
  EXPECT_LT(largest, size_t(1) << 16);
  // The same segment fills a plane of 128 (and one of 129 would need more).
  ASSERT_TRUE(DecodeFrame(2, Frame(2, 16, 8), frame.data(), static_cast<int64_t>(frame.size()), out, n, info));
  EXPECT_EQ(std::vector<uint8_t>(out, out + n), std::vector<uint8_t>(128, 7));
  delete[] out;
  out = nullptr;
  EXPECT_FALSE(DecodeFrame(2, Frame(2, 129, 1), frame.data(), static_cast<int64_t>(frame.size()), out, n, info));
  delete[] out;
}
