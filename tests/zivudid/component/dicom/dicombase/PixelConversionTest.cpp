// Frames turned into display forms: grey through stored bits, sign,
// rescale and window; colour into blue, green, red.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/Framework/DcmPixelConversion.h"

namespace {

using PixelBytes = std::vector<uint8_t>;

DcmPixelDescription Grey(uint16_t depth, uint16_t stored, const char* photometric = "MONOCHROME2") {
  DcmPixelDescription d;
  d.pixelDepth = depth;
  d.bitsAllocated = depth;
  d.bitsStored = stored;
  d.highBit = static_cast<uint16_t>(stored - 1);
  d.photometric = photometric;
  return d;
}

DcmPixelDescription Colour(const char* photometric, uint16_t planar) {
  DcmPixelDescription d;
  d.pixelDepth = 24;
  d.samplesPerPixel = 3;
  d.planarConfiguration = planar;
  d.photometric = photometric;
  return d;
}

std::vector<uint16_t> Words(const PixelBytes& b) {
  std::vector<uint16_t> w(b.size() / 2);
  std::memcpy(w.data(), b.data(), w.size() * 2);
  return w;
}

TEST(PixelConversion, GreyGoesThroughStoredBitsSignRescaleAndWindow) {
  struct Case {
    const char* name;
    DcmPixelDescription d;
    PixelBytes in;
    PixelBytes out;  // 8-bit grey
  };
  DcmPixelDescription windowed = Grey(8, 8);
  windowed.voiMode = 2;
  windowed.windowCentre = 128;
  windowed.windowWidth = 256;
  DcmPixelDescription narrow = windowed;
  narrow.windowWidth = 1;  // no values inside the window: below or above it
  DcmPixelDescription otherSelector = windowed;
  otherSelector.voiOutput = 1;
  DcmPixelDescription rescaled = Grey(8, 8);
  rescaled.rescaleMode = 2;
  rescaled.rescaleSlope = 0.5;
  rescaled.rescaleIntercept = 10;
  rescaled.voiMode = 3;  // keeps the rescaled range 0..137
  DcmPixelDescription uniform = Grey(8, 8);
  uniform.voiMode = 3;
  DcmPixelDescription high = Grey(8, 4);
  high.highBit = 7;  // the stored bits are the upper four
  const Case cases[] = {
      {"8-bit grey unchanged", Grey(8, 8), {0, 1, 128, 255}, {0, 1, 128, 255}},
      {"MONOCHROME1 inverted", Grey(8, 8, "MONOCHROME1"), {0, 1, 128, 255}, {255, 254, 127, 0}},
      {"window centre 128 width 256", windowed, {0, 128, 255}, {0, 128, 255}},
      {"window of width 1", narrow, {0, 127, 128, 255}, {0, 0, 255, 255}},
      {"window to an unknown output maps to 0", otherSelector, {0, 128, 255}, {0, 0, 0}},
      {"rescale then the frame's own range", rescaled, {0, 100, 255}, {18, 111, 255}},
      {"a uniform frame has no range: black", uniform, {0, 0, 0}, {0, 0, 0}},
      {"stored bits above the low bits", high, {0xF0, 0x80, 0x0F}, {255, 136, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PixelBytes buffer = c.in;
    uint32_t length = static_cast<uint32_t>(buffer.size());
    ASSERT_TRUE(DcmPixelConversion(c.d).ConvertToGray8(buffer.data(), static_cast<uint32_t>(buffer.size()), length));
    buffer.resize(length);
    EXPECT_EQ(buffer, c.out);
  }
}

TEST(PixelConversion, SixteenBitSamplesTakeTheirSignFromTheStoredBits) {
  // 12 stored bits, signed: 0x0FFF is -1 and 0x0800 the least value.
  DcmPixelDescription d = Grey(16, 12);
  d.pixelRepresentation = 1;
  d.voiMode = 3;
  PixelBytes buffer = {0xFF, 0x0F, 0x00, 0x08, 0xFF, 0x07, 0x00, 0x00};
  uint32_t length = 8;
  ASSERT_TRUE(DcmPixelConversion(d).ConvertToGray16(buffer.data(), 8, length));
  // The range -2048..2047 spread over 0..4095.
  EXPECT_EQ(Words(buffer), (std::vector<uint16_t>{2047, 0, 4095, 2048}));
  // A whole-word signed sample of 0xFFFF is -1; big-endian words are swapped.
  DcmPixelDescription big = Grey(16, 16);
  big.pixelRepresentation = 1;
  big.byteOrder = 2;
  big.voiMode = 3;
  PixelBytes words = {0xFF, 0xFF, 0x00, 0x01, 0x00, 0x00};
  length = 6;
  ASSERT_TRUE(DcmPixelConversion(big).ConvertToGray16(words.data(), 6, length));
  // -1, 1 and 0 over the range -1..1.
  EXPECT_EQ(Words(words), (std::vector<uint16_t>{0, 65535, 32767}));
  // Too little room: refused and untouched.
  PixelBytes small = {1, 2, 3, 4};
  length = 4;
  EXPECT_FALSE(DcmPixelConversion(Grey(8, 8)).ConvertToRGB24(small.data(), 4, length));
  EXPECT_EQ(small, (PixelBytes{1, 2, 3, 4}));
}

TEST(PixelConversion, ColourBecomesBlueGreenRed) {
  struct Case {
    const char* name;
    DcmPixelDescription d;
    PixelBytes in;
    uint32_t capacity;
    bool ok;
    PixelBytes out;
  };
  const Case cases[] = {
      {"RGB interleaved", Colour("RGB", 0), {1, 2, 3, 4, 5, 6}, 6, true, {3, 2, 1, 6, 5, 4}},
      {"RGB planes", Colour("RGB", 1), {1, 2, 3, 4, 5, 6}, 6, true, {5, 3, 1, 6, 4, 2}},
      {"YBR_FULL planes, neutral and red", Colour("YBR_FULL", 1), {100, 76, 128, 85, 128, 255}, 6, true,
       {100, 100, 100, 0, 0, 254}},
      {"YBR_FULL interleaved is refused", Colour("YBR_FULL", 0), {100, 128, 128}, 3, false, {100, 128, 128}},
      {"YBR_FULL_422: 8 bytes give 4 pixels", Colour("YBR_FULL_422", 0), {10, 20, 128, 128, 30, 40, 128, 128}, 12,
       true, {10, 10, 10, 20, 20, 20, 30, 30, 30, 40, 40, 40}},
      {"YBR_FULL_422 without room", Colour("YBR_FULL_422", 0), {10, 20, 128, 128}, 4, false, {10, 20, 128, 128}},
      {"grey as RGB24", Grey(8, 8), {0, 255}, 6, true, {0, 0, 0, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PixelBytes buffer = c.in;
    buffer.resize(std::max<size_t>(buffer.size(), c.capacity));
    uint32_t length = static_cast<uint32_t>(c.in.size());
    EXPECT_EQ(DcmPixelConversion(c.d).ConvertToRGB24(buffer.data(), c.capacity, length), c.ok);
    buffer.resize(c.ok ? length : c.in.size());
    EXPECT_EQ(buffer, c.out);
  }
  // A colour frame to grey: 0.587 G + 0.299 R + 0.114 B, cut toward zero.
  PixelBytes rgb = {200, 100, 50, 0, 0, 255};
  uint32_t length = 6;
  DcmPixelDescription d = Colour("RGB", 0);
  d.rows = 1;
  d.columns = 2;
  ASSERT_TRUE(DcmPixelConversion(d).ConvertToGray8(rgb.data(), 6, length));
  rgb.resize(length);
  EXPECT_EQ(rgb, (PixelBytes{124, 29}));
}

}  // namespace
