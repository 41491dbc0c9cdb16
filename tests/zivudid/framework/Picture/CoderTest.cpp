// Frame coders: the block pool, photometric conversions, RLE packets, and the
// round trips through our coders and DCMTK's tools in both directions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <numeric>
#include <random>

#include "DicomPeer.h"
#include "pal/HAssert.h"
#include "support/ScratchFolder.h"
#include "zivudid/framework/Picture/others/src/Jpeg/HJpegCodec.h"
#include "zivudid/framework/Picture/others/src/Jpeg/HJpegLossless.h"
#include "zivudid/framework/Picture/others/src/dcm/HDcmCoders.h"

namespace {

// A picture with smooth areas, edges and noise, so that every packet kind and
// predictor path is taken.
std::vector<uint8_t> TestPicture(int w, int h, int samples, uint32_t seed = 7) {
  // A fixed seed makes the noise identical on each run, so a failure can be repeated.
  std::mt19937 rng(seed);
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * samples);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < samples; ++c) {
        uint8_t v;
        // The thirds use integer division: width 9 gives columns 0-2 flat, 3-5 ramps and 6-8
        // noise. At width 1 both limits are 0 and the whole picture is noise.
        if (x < w / 3) v = static_cast<uint8_t>(40 + 50 * c);                   // flat
        else if (x < 2 * w / 3) v = static_cast<uint8_t>((x * 3 + y * 5 + c * 60) & 0xFF);  // ramps
        else v = static_cast<uint8_t>(rng());                                     // noise
        // Samples are stored interleaved, pixel by pixel. Tests that need planes convert the
        // result or let the coder do it.
        px[(static_cast<size_t>(y) * w + x) * samples + c] = v;
      }
  return px;
}

// bitsAlloc counts the whole pixel and bitsStored one sample, so 8-bit RGB is 24 and 8. The source
// and compressed types are given separately because a coder may have to convert between them.
HCoderOption Option(int cols, int rows, int bitsAlloc, int bitsStored, int source, int compressed, bool srcPlanar = false,
                    bool cmpPlanar = false, int level = 1) {
  HCoderOption o;
  o.nCompressLevel = level;
  o.cSourceType = source;
  o.bSourceByPlane = srcPlanar;
  o.cCompressedType = compressed;
  o.bCompressedByPlane = cmpPlanar;
  o.uCoderType.image.nColumns = cols;
  o.uCoderType.image.nRows = rows;
  o.uCoderType.image.nBitAllocated = bitsAlloc;
  o.uCoderType.image.nBitStored = bitsStored;
  return o;
}

// Returns an empty vector when the coder refuses, which the tests use as the sign of failure. The
// kinds used here are 0 for JPEG lossless, 1 for JPEG baseline, 2 for RLE and 3 for JPEG 2000. The
// coder's array belongs to the caller, so it is copied and deleted here.
std::vector<uint8_t> Encode(int kind, const HCoderOption& o, const std::vector<uint8_t>& px) {
  uint8_t* out = nullptr;
  int64_t len = 0;
  if (!EncodeFrame(kind, o, px.data(), out, len)) return {};
  std::vector<uint8_t> v(out, out + len);
  delete[] out;
  return v;
}

// Counterpart of Encode with the same rules for failure and ownership. info is written on success
// only, so a refused frame leaves the caller's value as it was.
std::vector<uint8_t> Decode(int kind, const HCoderOption& o, const std::vector<uint8_t>& data, HDecodedInfo* info = nullptr) {
  uint8_t* out = nullptr;
  int64_t len = 0;
  HDecodedInfo i;
  if (!DecodeFrame(kind, o, data.data(), static_cast<int64_t>(data.size()), out, len, i)) return {};
  std::vector<uint8_t> v(out, out + len);
  delete[] out;
  if (info) *info = i;
  return v;
}

// RLE packets of one monochrome row.
std::vector<uint8_t> RlePackets(const std::vector<uint8_t>& row) {
  std::vector<uint8_t> frame = Encode(2, Option(static_cast<int>(row.size()), 1, 8, 8, CT_MONOCHROME2, CT_MONOCHROME2), row);
  // An RLE frame starts with a 64-byte header of the segment count and offsets. A shorter result
  // means the encoder refused, and skipping 64 bytes would run past its end.
  if (frame.size() < 64) return {};
  return std::vector<uint8_t>(frame.begin() + 64, frame.end());
}

std::vector<uint8_t> Samples(const HJpegLossless::Image& img) {
  return std::vector<uint8_t>(img.samples.get(), img.samples.get() + img.SampleCount());
}

// Silences assertions for one scope. The destructor puts back the earlier setting, also when an
// ASSERT macro leaves the test early.
struct QuietAsserts {
  QuietAsserts() : previous(HSetAssertQuiet(true)) {}
  ~QuietAsserts() { HSetAssertQuiet(previous); }
  bool previous;
};

}  // namespace

// --- pool ---

TEST(CoderPool, BlocksGrowAtTheBoundaryAndRewindReusesThem) {
  HUltraCoderMemMng pool;
  std::vector<uint8_t> a(16384);
  std::iota(a.begin(), a.end(), 0);
  // Fills the first block to its last byte, which must not open a second one yet. The single byte
  // appended next does.
  pool.Append(a.data(), 16384);
  EXPECT_EQ(pool.GetBlockCount(), 1);
  uint8_t one = 0xAB;
  pool.Append(&one, 1);
  EXPECT_EQ(pool.GetBlockCount(), 2);
  std::vector<uint8_t> out(16385);
  pool.CopyTo(out.data());
  EXPECT_TRUE(std::equal(a.begin(), a.end(), out.begin()));
  EXPECT_EQ(out[16384], 0xAB);

  // Rewind empties the pool but keeps its blocks: after 100 new bytes the size is 100 while the
  // block count is still 2. Copying out must give the new bytes and none of the old ones.
  pool.Rewind();
  std::vector<uint8_t> b(100, 0x5A);
  pool.Append(b.data(), 100);
  EXPECT_EQ(pool.GetBlockCount(), 2);
  EXPECT_EQ(pool.GetDataSize(), 100);
  std::vector<uint8_t> out2(100);
  pool.CopyTo(out2.data());
  EXPECT_EQ(out2, b);
}

TEST(CoderPool, UnevenAppendsKeepTheirOrder) {
  HUltraCoderMemMng pool;
  std::vector<uint8_t> all;
  std::mt19937 rng(3);
  for (int i = 0; i < 50; ++i) {
    // Pieces of 0 to 4999 bytes do not divide a 16384-byte block evenly, so some of them are split
    // across two blocks. Empty pieces are skipped because data() of an empty vector may be null.
    std::vector<uint8_t> piece(rng() % 5000);
    for (auto& b : piece) b = static_cast<uint8_t>(rng());
    if (!piece.empty()) pool.Append(piece.data(), static_cast<int64_t>(piece.size()));
    all.insert(all.end(), piece.begin(), piece.end());
  }
  std::vector<uint8_t> out(all.size());
  pool.CopyTo(out.data());
  EXPECT_EQ(out, all);
}

TEST(CoderFramework, NullDestinationAndUnknownKindFail) {
  HDcmRLECoder coder;
  // Without a destination nothing is copied and the reported length is 0.
  EXPECT_EQ(coder.CopyResult(nullptr), 0);
  EXPECT_EQ(CreateCoder(4), nullptr);
  std::vector<uint8_t> px(4);
  uint8_t* out = nullptr;
  int64_t len = 0;
  // Kind 4 is one past the last known coder. EncodeFrame has to report failure here, since
  // CreateCoder gives it nothing to work with.
  EXPECT_FALSE(EncodeFrame(4, Option(2, 2, 8, 8, CT_MONOCHROME2, CT_MONOCHROME2), px.data(), out, len));
  EXPECT_EQ(PhotometricFromText("YBR_FULL_422"), CT_YBR_FULL_422);
  // Names are matched with their case: the lower-case form is unknown.
  EXPECT_EQ(PhotometricFromText("rgb"), CT_UNKNOWN);
}

// --- conversions ---

TEST(Photometric, ConversionsOfTheTable) {
  uint8_t red[3] = {255, 0, 0};
  ASSERT_TRUE(ConvertPhotometric(red, 3, CT_RGB, false, 3, 8, CT_YBR_FULL, false));
  EXPECT_EQ(red[0], 76);   // 76.2
  EXPECT_EQ(red[1], 85);   // 84.98: to the nearest level
  EXPECT_EQ(red[2], 255);  // 255.5, kept in range

  // Changing between the two monochrome types inverts each value against the maximum, here 255 -
  // v.
  uint8_t mono[2] = {0, 255};
  ASSERT_TRUE(ConvertPhotometric(mono, 2, CT_MONOCHROME1, false, 1, 8, CT_MONOCHROME2, false));
  EXPECT_EQ(mono[0], 255);
  EXPECT_EQ(mono[1], 0);

  // With 12 stored bits the maximum is 4095, not 65535, so 0 becomes 0x0FFF, held low byte first
  // as FF 0F.
  uint8_t wide[2] = {0, 0};
  ASSERT_TRUE(ConvertPhotometric(wide, 2, CT_MONOCHROME2, false, 2, 12, CT_MONOCHROME1, false));
  EXPECT_EQ(wide[0] | wide[1] << 8, 4095);

  // Three refusals: 4 bytes cannot be split into three equal planes, YBR_ICT is not a target this
  // conversion offers, and 17 stored bits do not fit a two-byte sample.
  uint8_t planar[4] = {1, 2, 3, 4};
  EXPECT_FALSE(ConvertPhotometric(planar, 4, CT_RGB, true, 3, 8, CT_RGB, false));
  EXPECT_FALSE(ConvertPhotometric(planar, 3, CT_RGB, false, 3, 8, CT_YBR_ICT, false));
  EXPECT_FALSE(ConvertPhotometric(wide, 2, CT_MONOCHROME2, false, 2, 17, CT_MONOCHROME1, false));
}

TEST(Photometric, PlanarRoundTripAndColourRoundTripStayClose) {
  std::vector<uint8_t> px = TestPicture(9, 5, 3), copy = px;
  // 135 is 9 x 5 pixels of 3 samples, so each plane is 45 bytes long. Rearranging alone loses
  // nothing, hence the exact comparison after the way back.
  ASSERT_TRUE(ConvertPhotometric(copy.data(), 135, CT_RGB, false, 3, 8, CT_RGB, true));
  EXPECT_EQ(copy[1], px[3]);  // second R sample is second byte of the R plane
  ASSERT_TRUE(ConvertPhotometric(copy.data(), 135, CT_RGB, true, 3, 8, CT_RGB, false));
  EXPECT_EQ(copy, px);
  // Changes colour and layout in one call, and the next call undoes both. Rounding to whole levels
  // each way may cost one level, so the comparison allows a difference of 1.
  ASSERT_TRUE(ConvertPhotometric(copy.data(), 135, CT_RGB, false, 3, 8, CT_YBR_FULL, true));
  ASSERT_TRUE(ConvertPhotometric(copy.data(), 135, CT_YBR_FULL, true, 3, 8, CT_RGB, false));
  for (size_t i = 0; i < px.size(); ++i) EXPECT_NEAR(copy[i], px[i], 1) << i;
}

// --- RLE ---

TEST(RleCoder, PacketsOfTheTypicalRows) {
  struct Case {
    std::vector<uint8_t> row, packets;
  };
  // 129 different values are one more than a literal packet can hold, which forces a split into
  // 128 and 1.
  std::vector<uint8_t> distinct(129);
  std::iota(distinct.begin(), distinct.end(), 0);
  std::vector<uint8_t> lit128 = {0x7F};
  lit128.insert(lit128.end(), distinct.begin(), distinct.begin() + 128);
  lit128.push_back(0x00);
  lit128.push_back(128);
  // A header byte n up to 127 announces n + 1 literal bytes, and one from 129 repeats the next
  // byte 257 - n times. So 300 equal bytes are 128 + 128 + 44, with 257 - 44 = 213 = 0xD5. In the
  // run of 129, the single byte left over becomes a literal. Row 1, 2 gives three bytes: this last
  // segment is not padded to even length.
  const Case cases[] = {
      {{7, 7, 7, 7}, {0xFD, 7}},
      {{1, 2}, {0x01, 1, 2}},
      {{9, 5, 5}, {0x00, 9, 0xFF, 5}},
      {std::vector<uint8_t>(300, 4), {0x81, 4, 0x81, 4, 0xD5, 4}},
      {std::vector<uint8_t>(129, 6), {0x81, 6, 0x00, 6}},
      {distinct, lit128},
  };
  for (const Case& c : cases) EXPECT_EQ(RlePackets(c.row), c.packets) << c.row.size();
}

TEST(RleCoder, ColourSegmentsStartEvenAndRoundTrip) {
  // One pixel row whose R plane codes to an odd length (a 1-byte literal: 2 bytes + ...).
  std::vector<uint8_t> px = {1, 2, 2, 1, 2, 2, 1, 2, 2};  // R plane 1,1,1 -> FE 01 (2 bytes)
  px = {1, 9, 9, 2, 9, 9, 3, 9, 9};                         // R plane 1,2,3 -> 02 1 2 3 (4 bytes)
  px = {5, 0, 0, 6, 0, 0};                                   // R plane 5,6 -> 01 5 6 (3 bytes: odd)
  HCoderOption o = Option(2, 1, 24, 8, CT_RGB, CT_RGB, false, true);
  std::vector<uint8_t> frame = Encode(2, o, px);
  ASSERT_GE(frame.size(), 64u);
  // The header holds little-endian 32-bit numbers: the segment count at 0, then one offset per
  // segment from byte 4. The two low bytes are enough for an offset this small.
  uint32_t seg2 = frame[8] | frame[9] << 8;
  EXPECT_EQ(frame[0], 3);
  EXPECT_EQ(seg2 % 2, 0u);
  EXPECT_EQ(seg2, 68u);  // 64 + 3 + one pad byte
  EXPECT_EQ(frame[67], 0);
  HDecodedInfo info;
  // The planes are put back together on decoding, so the result is interleaved like the source
  // although the frame was coded by plane.
  EXPECT_EQ(Decode(2, o, frame, &info), px);
  EXPECT_EQ(info.nBitsPerPixel, 24);
  EXPECT_EQ(info.cPhotometric, CT_RGB);
}

TEST(RleCoder, RefusalsAndTolerances) {
  std::vector<uint8_t> px(32, 1);
  // The encoder refuses 16-bit pixels, while the decoder below accepts them as two segments.
  EXPECT_TRUE(Encode(2, Option(4, 4, 16, 12, CT_MONOCHROME2, CT_MONOCHROME2), px).empty());

  // Two segments: high bytes then low bytes give little-endian words.
  std::vector<uint8_t> frame(64, 0);
  // Two segments at offsets 64 and 68. Their order matters: RLE stores the most significant byte
  // plane first.
  frame[0] = 2;
  frame[4] = 64;
  frame[8] = 68;
  std::vector<uint8_t> segs = {0xFF, 0x12, 0x00, 0x00, 0xFF, 0x34};  // 2 x 0x12 | pad, 2 x 0x34
  // FF 12 means two bytes of 0x12. The 0x80 is a header that produces nothing, and a filler byte
  // brings the second segment to 64 + 4 = 68. Each pixel then reads 0x1234, low byte first in
  // memory.
  segs = {0xFF, 0x12, 0x80, 0x00, 0xFF, 0x34};
  frame.insert(frame.end(), segs.begin(), segs.end());
  HDecodedInfo info;
  std::vector<uint8_t> words = Decode(2, Option(2, 1, 16, 16, CT_MONOCHROME2, CT_MONOCHROME2), frame, &info);
  EXPECT_EQ(words, (std::vector<uint8_t>{0x34, 0x12, 0x34, 0x12}));
  EXPECT_EQ(info.nBitsPerPixel, 16);

  // A run past the plane is cut; what follows in the next plane still lands.
  std::vector<uint8_t> over(64, 0);
  over[0] = 1;
  over[4] = 64;
  // The run asks for 257 - 0x81 = 128 nines while the plane holds 2 x 2 = 4 bytes. The literal 1
  // behind it finds no room, so four nines remain.
  for (uint8_t b : {0x81, 9, 0x00, 1}) over.push_back(b);
  EXPECT_EQ(Decode(2, Option(2, 2, 8, 8, CT_MONOCHROME2, CT_MONOCHROME2), over), std::vector<uint8_t>(4, 9));

  // Headers the format cannot describe.
  std::vector<uint8_t> bad(64, 0);
  // The 64 bytes hold the count and 15 offsets, so 16 segments cannot be described. The next cases
  // are an offset of 200 in a 64-byte frame, and a frame shorter than the header.
  bad[0] = 16;
  EXPECT_TRUE(Decode(2, Option(2, 2, 8, 8, CT_MONOCHROME2, CT_MONOCHROME2), bad).empty());
  bad[0] = 1;
  bad[4] = 200;
  EXPECT_TRUE(Decode(2, Option(2, 2, 8, 8, CT_MONOCHROME2, CT_MONOCHROME2), bad).empty());
  EXPECT_TRUE(Decode(2, Option(2, 2, 8, 8, CT_MONOCHROME2, CT_MONOCHROME2), std::vector<uint8_t>(10)).empty());
}

TEST(RleCoder, DcmtkReadsOursAndWeReadDcmtks) {
  const ScratchFolder dir("halcyra-coder");
  struct Case {
    int samples;
    const char* photometric;
    int code;
  };
  for (const Case& c : {Case{1, "MONOCHROME2", CT_MONOCHROME2}, Case{3, "RGB", CT_RGB}}) {
    // Both sides are odd on purpose: 301 x 37 = 11137 samples, and three times that is odd as
    // well, so the native files carry a pad byte.
    const int w = 301, h = 37;
    std::vector<uint8_t> px = TestPicture(w, h, c.samples);
    // RLE stores colour by plane, so the RGB file is declared planar and dcmdrle writes its output
    // in planes.
    dicompeer::Frame f{h, w, c.samples, c.samples * 8 == 8 ? 8 : 8, 8, c.samples == 3 ? 1 : 0, c.photometric};
    // Ours -> dcmdrle.
    std::vector<uint8_t> frame =
        Encode(2, Option(w, h, 8 * c.samples, 8, c.code, c.code, false, c.samples == 3), px);
    ASSERT_FALSE(frame.empty());
    dicompeer::Write(dir / "ours.dcm", f, dicompeer::kRle, frame);
    ASSERT_TRUE(dicompeer::Run({"/usr/bin/dcmdrle", dir / "ours.dcm", dir / "plain.dcm"}));
    std::vector<uint8_t> planes = dicompeer::NativePixels(dir / "plain.dcm");
    ASSERT_GE(planes.size(), px.size());
    // The pad byte has to go before the planes are merged: 33411 bytes split into three planes of
    // 11137, 33412 do not.
    planes.resize(px.size());  // odd lengths come padded
    if (c.samples == 3) {
      ASSERT_TRUE(PlanarToInterleaved(planes.data(), static_cast<int64_t>(planes.size()), 3, false));
    }
    EXPECT_EQ(planes, px) << c.photometric;

    // dcmcrle -> ours.
    f.planar = 0;
    dicompeer::Write(dir / "native.dcm", f, dicompeer::kExplicitLE, px);
    ASSERT_TRUE(dicompeer::Run({"/usr/bin/dcmcrle", dir / "native.dcm", dir / "theirs.dcm"}));
    std::vector<uint8_t> theirs = dicompeer::CompressedFrame(dir / "theirs.dcm");
    ASSERT_FALSE(theirs.empty());
    // Whatever layout the other tool's segments have, our decoder is asked for interleaved pixels
    // and must match px exactly.
    EXPECT_EQ(Decode(2, Option(w, h, 8 * c.samples, 8, c.code, c.code), theirs), px) << c.photometric;
  }
}

// --- JPEG lossless ---

TEST(JpegLossless, EveryPredictorRoundTripsEverySize) {
  for (int predictor = 1; predictor <= 7; ++predictor)
    for (auto [w, h, comps] : {std::tuple{1, 1, 1}, {17, 3, 1}, {64, 33, 3}, {5, 40, 3}, {8, 8, 4}}) {
      // The predictor number seeds the noise, so each predictor gets a different picture. The 1 x
      // 1 size has no neighbours to predict from, and the 5 x 40 one has many short lines.
      std::vector<uint8_t> px = TestPicture(w, h, comps, static_cast<uint32_t>(predictor));
      std::vector<uint8_t> stream;
      ASSERT_TRUE(HJpegLossless::Encode8(px.data(), w, h, comps, predictor, 0, stream));
      HJpegLossless::Image img;
      ASSERT_TRUE(HJpegLossless::Decode(stream.data(), stream.size(), img)) << predictor << " " << w;
      EXPECT_EQ(Samples(img), px) << "predictor " << predictor << " " << w << "x" << h;
    }
}

TEST(JpegLossless, PointTransformDropsLowBits) {
  std::vector<uint8_t> px = TestPicture(20, 10, 1), stream;
  // A point transform of 2 shifts each sample right by two bits before coding and back after
  // decoding: 203 comes out as 200. That equals masking with 0xFC.
  ASSERT_TRUE(HJpegLossless::Encode8(px.data(), 20, 10, 1, 1, 2, stream));
  HJpegLossless::Image img;
  ASSERT_TRUE(HJpegLossless::Decode(stream.data(), stream.size(), img));
  for (size_t i = 0; i < px.size(); ++i) EXPECT_EQ(img.samples[i], px[i] & 0xFC);
}

TEST(JpegLossless, CoderRefusalsAndInversion) {
  std::vector<uint8_t> px = {0, 10, 200, 255};
  // The source is MONOCHROME1 and the stream MONOCHROME2, so the coder inverts while encoding.
  // Decoding with MONOCHROME2 on both sides then shows the inverted values: 10 became 245.
  HCoderOption o = Option(2, 2, 8, 8, CT_MONOCHROME1, CT_MONOCHROME2);
  std::vector<uint8_t> stream = Encode(0, o, px);
  ASSERT_FALSE(stream.empty());
  EXPECT_EQ(stream.size() % 2, 0u);
  EXPECT_EQ(Decode(0, Option(2, 2, 8, 8, CT_MONOCHROME2, CT_MONOCHROME2), stream),
            (std::vector<uint8_t>{255, 245, 55, 0}));
  EXPECT_EQ(px[0], 0);  // the caller's pixels are not touched

  // This coder wants all allocated bits in use: neither 12 of 16 nor 7 of 8 is accepted.
  std::vector<uint8_t> wide(8, 1);
  EXPECT_TRUE(Encode(0, Option(2, 2, 16, 12, CT_MONOCHROME2, CT_MONOCHROME2), wide).empty());
  EXPECT_TRUE(Encode(0, Option(2, 2, 8, 7, CT_MONOCHROME2, CT_MONOCHROME2), px).empty());

  std::vector<uint8_t> p17 = stream;
  // The frame header follows SOI directly; its precision byte is at offset 6.
  ASSERT_EQ(p17[3], 0xC3);
  p17[6] = 17;
  // FindPrecision reports what the header says, even a value the format does not allow. Refusing
  // 17 is left to the decoder, as the next line shows.
  EXPECT_EQ(HDcmJpegLosslessCoder::FindPrecision(p17.data(), static_cast<int64_t>(p17.size())), 17);
  EXPECT_TRUE(Decode(0, Option(2, 2, 8, 8, CT_MONOCHROME2, CT_MONOCHROME2), p17).empty());
}

TEST(JpegLossless, TruncatedAndCorruptStreamsAreRefused) {
  std::vector<uint8_t> px = TestPicture(40, 30, 3), stream;
  ASSERT_TRUE(HJpegLossless::Encode8(px.data(), 40, 30, 3, 1, 0, stream));
  HJpegLossless::Image img;
  // The cuts fall right after SOI, at byte 20, halfway and just short of the end, so both headers
  // and coded data run out early.
  for (size_t cut : {size_t(3), size_t(20), stream.size() / 2, stream.size() - 3})
    EXPECT_FALSE(HJpegLossless::Decode(stream.data(), cut, img)) << cut;
  std::mt19937 rng(11);
  for (int i = 0; i < 200; ++i) {
    std::vector<uint8_t> bad = stream;
    // Overwrites up to four random bytes per round, in headers or in data. The result is not
    // checked because a damaged sample can still decode to a picture. img is reused, so each call
    // also starts from what the previous one left.
    for (int k = 0; k < 4; ++k) bad[rng() % bad.size()] = static_cast<uint8_t>(rng());
    HJpegLossless::Decode(bad.data(), bad.size(), img);  // must not crash
  }
}

TEST(JpegLossless, DcmtkReadsOursAndWeReadDcmtks) {
  const ScratchFolder dir("halcyra-coder");
  struct Case {
    int samples;
    const char* photometric;
    int code;
  };
  for (const Case& c : {Case{1, "MONOCHROME2", CT_MONOCHROME2}, Case{3, "RGB", CT_RGB}}) {
    const int w = 123, h = 45;
    std::vector<uint8_t> px = TestPicture(w, h, c.samples);
    // Lossless JPEG keeps colour interleaved here, so the planar setting stays 0 in both
    // directions, unlike in the RLE test.
    dicompeer::Frame f{h, w, c.samples, 8, 8, 0, c.photometric};
    std::vector<uint8_t> ours = Encode(0, Option(w, h, 8 * c.samples, 8, c.code, c.code), px);
    ASSERT_FALSE(ours.empty());
    dicompeer::Write(dir / "ours.dcm", f, dicompeer::kLosslessSV1, ours);
    ASSERT_TRUE(dicompeer::Run({"/usr/bin/dcmdjpeg", dir / "ours.dcm", dir / "plain.dcm"}));
    std::vector<uint8_t> plain = dicompeer::NativePixels(dir / "plain.dcm");
    ASSERT_GE(plain.size(), px.size());
    plain.resize(px.size());  // odd lengths come padded
    EXPECT_EQ(plain, px) << c.photometric;

    dicompeer::Write(dir / "native.dcm", f, dicompeer::kExplicitLE, px);
    for (int sv = 1; sv <= 7; ++sv) {
      std::vector<std::string> args = {"/usr/bin/dcmcjpeg", "+el", "+sv", std::to_string(sv), dir / "native.dcm",
                                        dir / "theirs.dcm"};
      // Selection value 1 has a transfer syntax of its own, which dcmcjpeg writes with +e1. Going
      // through both options makes our decoder read both kinds of file.
      if (sv == 1) args = {"/usr/bin/dcmcjpeg", "+e1", dir / "native.dcm", dir / "theirs.dcm"};
      ASSERT_TRUE(dicompeer::Run(args));
      // Takes the bare JPEG stream out of the DICOM file, since the coder works on frames and
      // knows nothing of the file around them.
      std::vector<uint8_t> theirs = dicompeer::CompressedFrame(dir / "theirs.dcm");
      ASSERT_FALSE(theirs.empty());
      EXPECT_EQ(Decode(0, Option(w, h, 8 * c.samples, 8, c.code, c.code), theirs), px) << c.photometric << " sv " << sv;
    }
  }
}

// Streams written by hand, bit by bit: "|" ends the entropy-coded bits of a
// restart interval (the byte padded with ones) and puts the next restart
// marker there. One Huffman table codes category 0 as "0" and category 1 as
// "1" (a difference of -1 with extra bit 0, +1 with 1).
std::vector<uint8_t> HandWritten(int w, int h, int components, int restartInterval,
                                 const std::vector<std::pair<std::vector<int>, std::string>>& scans, int predictor) {
  // SOI and a lossless frame header with 8-bit precision. Its length is 8 + 3 per component, so 11
  // for one. Height and width are written with a high byte of 0 and must stay below 256.
  std::vector<uint8_t> s = {0xFF, 0xD8, 0xFF, 0xC3, 0, static_cast<uint8_t>(8 + 3 * components), 8,
                            0, static_cast<uint8_t>(h), 0, static_cast<uint8_t>(w), static_cast<uint8_t>(components)};
  // Components are numbered from 1 and sampled 1 x 1, so all of them have the full picture size.
  for (int c = 0; c < components; ++c) s.insert(s.end(), {static_cast<uint8_t>(c + 1), 0x11, 0});
  // The length 21 covers itself (2), the table number (1), sixteen counts and two symbols. The
  // first count says that two codes have one bit: they are 0 for category 0 and 1 for category 1.
  s.insert(s.end(), {0xFF, 0xC4, 0, 21, 0x00, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
  // With an interval of 0 the segment is left out altogether, so the stream declares no restarts.
  if (restartInterval) s.insert(s.end(), {0xFF, 0xDD, 0, 4, 0, static_cast<uint8_t>(restartInterval)});
  for (const auto& [ids, bits] : scans) {
    // The scan header is 6 bytes plus 2 for each component in the scan. The scans may list the
    // components in any order.
    s.insert(s.end(), {0xFF, 0xDA, 0, static_cast<uint8_t>(6 + 2 * ids.size()), static_cast<uint8_t>(ids.size())});
    for (int id : ids) s.insert(s.end(), {static_cast<uint8_t>(id), 0x00});
    s.insert(s.end(), {static_cast<uint8_t>(predictor), 0, 0});
    uint32_t acc = 0;
    int n = 0, rst = 0;
    // Pads to a whole byte with ones and writes it: "11 10 0" becomes 11100111 = E7. It does not
    // insert the zero byte that JPEG requires after an FF in coded data, so a new bit string must
    // not produce an FF byte.
    auto flush = [&] {
      while (n % 8) {
        acc = acc << 1 | 1;
        ++n;
      }
      for (; n; n -= 8) s.push_back(static_cast<uint8_t>(acc >> (n - 8)));
    };
    for (char b : bits) {
      if (b == '|') {
        flush();
        // Restart markers count from D0 to D7 and then begin again.
        s.insert(s.end(), {0xFF, static_cast<uint8_t>(0xD0 + (rst++ & 7))});
      } else if (b == '0' || b == '1') {
        // Other characters, such as the blanks between differences, are ignored and serve just the
        // reader.
        acc = acc << 1 | (b - '0');
        // Writes as soon as a byte is full, so n is 0 again and the padding loop has nothing to
        // add.
        if (++n == 8) flush();
      }
    }
    // Ends the last interval of the scan. If the bits already filled whole bytes, nothing is
    // written.
    flush();
  }
  s.insert(s.end(), {0xFF, 0xD9});
  return s;
}

// A restart interval of one line makes the next line a first line again
// (predicted from the left, its first sample from the middle of the range);
// scans may hold one component each; a restart inside a line, a missing
// marker or data running out are faults.
TEST(JpegLossless, HandWrittenStreamsOfRestartsAndSeparateScans) {
  // Line 1: +1, -1, 0 from 128; line 2 after the restart: 0, +1, 0 from the left.
  const std::string twoLines = "11 10 0 | 0 11 0";
  struct Case {
    const char* name;
    std::vector<uint8_t> stream;
    std::vector<uint8_t> samples;  // empty: refused
  };
  const Case cases[] = {
      {"restart per line, predictor 2", HandWritten(3, 2, 1, 3, {{{1}, twoLines}}, 2), {129, 128, 128, 128, 129, 129}},
      {"no restarts, predictor 2", HandWritten(3, 2, 1, 0, {{{1}, "11 10 0 0 11 0"}}, 2),
       {129, 128, 128, 129, 129, 128}},
      {"restart inside a line", HandWritten(3, 2, 1, 2, {{{1}, "11 10 | 0 0 11 0"}}, 2), {}},
      {"marker missing", HandWritten(3, 2, 1, 3, {{{1}, "11 10 0 0 11 0"}}, 2), {}},
      {"data run out", HandWritten(3, 2, 1, 0, {{{1}, "11 10 0 0 1"}}, 2), {}},
      {"one scan per component", HandWritten(2, 1, 2, 0, {{{2}, "0 11"}, {{1}, "11 0"}}, 1), {129, 128, 129, 129}},
      {"a component never coded", HandWritten(2, 1, 2, 0, {{{2}, "0 11"}}, 1), {}},
  };
  for (const Case& c : cases) {
    HJpegLossless::Image img;
    bool ok = HJpegLossless::Decode(c.stream.data(), c.stream.size(), img);
    // An empty list of expected samples marks a stream that has to be refused, so this one line
    // covers both outcomes.
    EXPECT_EQ(ok, !c.samples.empty()) << c.name;
    if (ok) {
      EXPECT_EQ(Samples(img), c.samples) << c.name;
    }
  }
}

// DCMTK's encoder with every selection value and several point transforms:
// our decoder gives exactly what DCMTK's decoder gives for the same files.
TEST(JpegLossless, EveryPredictorAndPointTransformDecodesAsDcmdjpegDoes) {
  const ScratchFolder dir("halcyra-coder");
  struct Case {
    int samples;
    const char* photometric;
    int code;
    std::vector<std::pair<int, int>> predictorAndTransform;
  };
  // Pairs of selection value and point transform. A transform of 7 leaves a single significant bit
  // per sample, the extreme case for 8-bit data.
  for (const Case& c : {Case{1, "MONOCHROME2", CT_MONOCHROME2, {{1, 0}, {2, 3}, {3, 1}, {4, 0}, {5, 7}, {6, 2}, {7, 0}}},
                        Case{3, "RGB", CT_RGB, {{4, 2}, {7, 5}}}}) {
    const int w = 67, h = 29;
    std::vector<uint8_t> px = TestPicture(w, h, c.samples, 3);
    dicompeer::Frame f{h, w, c.samples, 8, 8, 0, c.photometric};
    dicompeer::Write(dir / "native.dcm", f, dicompeer::kExplicitLE, px);
    for (auto [sv, pt] : c.predictorAndTransform) {
      SCOPED_TRACE(std::string(c.photometric) + " sv " + std::to_string(sv) + " pt " + std::to_string(pt));
      ASSERT_TRUE(dicompeer::Run({"/usr/bin/dcmcjpeg", "+el", "+sv", std::to_string(sv), "+pt", std::to_string(pt),
                                  dir / "native.dcm", dir / "theirs.dcm"}));
      ASSERT_TRUE(dicompeer::Run({"/usr/bin/dcmdjpeg", dir / "theirs.dcm", dir / "plain.dcm"}));
      // The reference is DCMTK's own decoding, not px, because a point transform above 0 drops low
      // bits and the source can no longer be expected back.
      std::vector<uint8_t> expected = dicompeer::NativePixels(dir / "plain.dcm");
      ASSERT_GE(expected.size(), px.size());
      expected.resize(px.size());  // odd lengths come padded
      std::vector<uint8_t> ours =
          Decode(0, Option(w, h, 8 * c.samples, 8, c.code, c.code), dicompeer::CompressedFrame(dir / "theirs.dcm"));
      EXPECT_EQ(ours, expected);
      // Without a point transform the coding is lossless, so the result must also equal the
      // source. This rules out both decoders being wrong in the same way.
      if (pt == 0) {
        EXPECT_EQ(ours, px);
      }
    }
  }
}

// --- JPEG baseline ---

TEST(JpegBaseline, RefusalsOfTheCoder) {
  // The last call of this test breaks a precondition on purpose, and the assertion it sets off
  // must not disturb the run.
  QuietAsserts quiet;
  std::vector<uint8_t> wide(32, 1);
  EXPECT_TRUE(Encode(1, Option(4, 4, 16, 12, CT_MONOCHROME2, CT_MONOCHROME2, false, false, 2), wide).empty());
  std::vector<uint8_t> px = TestPicture(16, 16, 3);
  std::vector<uint8_t> stream = Encode(1, Option(16, 16, 24, 8, CT_RGB, CT_YBR_FULL_422, false, false, 3), px);
  ASSERT_FALSE(stream.empty());
  // The compressed type given for decoding has to be the one the stream was made with. Neither RGB
  // nor YBR_FULL is accepted for a YBR_FULL_422 stream.
  EXPECT_TRUE(Decode(1, Option(16, 16, 24, 8, CT_RGB, CT_RGB), stream).empty());
  EXPECT_TRUE(Decode(1, Option(16, 16, 24, 8, CT_RGB, CT_YBR_FULL), stream).empty());
  HDecodedInfo info;
  std::vector<uint8_t> rgb = Decode(1, Option(16, 16, 24, 8, CT_RGB, CT_YBR_FULL_422), stream, &info);
  // Just the size is compared, 16 x 16 x 3 = 768: baseline coding with reduced colour resolution
  // does not give the source values back.
  EXPECT_EQ(rgb.size(), px.size());
  EXPECT_EQ(info.nBitsPerPixel, 24);
  EXPECT_EQ(info.cPhotometric, CT_RGB);
  // Colour with any target but YBR_FULL_422 is a broken precondition.
  EXPECT_TRUE(Encode(1, Option(16, 16, 24, 8, CT_RGB, CT_RGB, false, false, 3), px).empty());
}

TEST(JpegBaseline, CloseToTheSourceAndReadableByDcmtk) {
  const ScratchFolder dir("halcyra-coder");
  const int w = 96, h = 64;
  std::vector<uint8_t> px(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(x * 2 + y);
  std::vector<uint8_t> stream = Encode(1, Option(w, h, 8, 8, CT_MONOCHROME2, CT_MONOCHROME2, false, false, 2), px);
  ASSERT_FALSE(stream.empty());
  HDecodedInfo info;
  std::vector<uint8_t> back = Decode(1, Option(w, h, 8, 8, CT_MONOCHROME2, CT_MONOCHROME2), stream, &info);
  ASSERT_EQ(back.size(), px.size());
  EXPECT_EQ(info.cPhotometric, CT_MONOCHROME2);
  for (size_t i = 0; i < px.size(); ++i) EXPECT_NEAR(back[i], px[i], 3);

  dicompeer::Write(dir / "ours.dcm", dicompeer::Frame{h, w, 1, 8, 8, 0, "MONOCHROME2"}, dicompeer::kBaseline, stream);
  ASSERT_TRUE(dicompeer::Run({"/usr/bin/dcmdjpeg", dir / "ours.dcm", dir / "plain.dcm"}));
  // Compared for equality with our own decoding, not with px: both decoders must arrive at the
  // same pixels. 96 x 64 is even, so no pad byte has to be removed.
  EXPECT_EQ(dicompeer::NativePixels(dir / "plain.dcm"), back);
}

TEST(JpegPicture, HelpersOfThePictureFiles) {
  // Recognisable start values. A width of 0 must be refused with len still at 77. The pointer is
  // made up and must not be read or deleted.
  uint8_t* out = reinterpret_cast<uint8_t*>(0x1);
  uint32_t len = 77;
  uint8_t px[3] = {1, 2, 3};
  EXPECT_FALSE(EncodeJpegPicture(out, len, px, 0, 1, true, 80));
  EXPECT_EQ(len, 77u);
  uint16_t w = 5, h = 5;
  // One byte is no JPEG stream: the decoder has to answer with null, not an empty picture.
  EXPECT_EQ(DecodeJpegPicture(w, h, px, 1), nullptr);

  std::vector<uint8_t> grey = TestPicture(33, 21, 1);
  ASSERT_TRUE(EncodeJpegPicture(out, len, grey.data(), 33, 21, false, 90));
  EXPECT_EQ(len % 2, 0u);
  // The decoder gives three bytes per pixel even for a grey stream, so the loop below expects
  // equal red, green and blue.
  uint8_t* rgb = DecodeJpegPicture(w, h, out, len);
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(w, 33);
  EXPECT_EQ(h, 21);
  for (int i = 0; i < 33 * 21; ++i) {
    EXPECT_EQ(rgb[3 * i], rgb[3 * i + 1]);
    EXPECT_EQ(rgb[3 * i], rgb[3 * i + 2]);
  }
  delete[] rgb;
  // Truncated streams give null, even when four bytes are missing at the end. out is still needed
  // for these cuts, hence the delete after the loop.
  for (uint32_t cut : {len / 2, len - 4, 10u}) EXPECT_EQ(DecodeJpegPicture(w, h, out, cut), nullptr) << cut;
  delete[] out;

  uint8_t s[3] = {1, 2, 3};
  ASSERT_TRUE(SwapRedBlue(s, 1, 1));
  EXPECT_EQ(s[0], 3);
  EXPECT_EQ(s[2], 1);
  uint8_t r[3] = {255, 0, 0};
  ASSERT_TRUE(ConvertRgbToGrey(r, 1, 1));
  // Red weighs 0.299 in the grey value: 0.299 * 255 = 76.2, stored as 76 in all three bytes of the
  // pixel.
  EXPECT_EQ(r[0], 76);
  EXPECT_EQ(r[2], 76);
  EXPECT_FALSE(SwapRedBlue(nullptr, 1, 1));
}

TEST(JpegPicture, OddStreamsArePaddedToEvenLength) {
  // Some quality of some picture gives an odd stream; it comes out one byte longer, ending in 0.
  std::vector<uint8_t> px = TestPicture(40, 40, 3);
  bool sawOdd = false;
  // Whether a length is odd depends on the picture and the quality, so qualities are tried until
  // one shows the padding. Each result along the way must have even length too.
  for (int q = 50; q <= 100 && !sawOdd; ++q) {
    HJCompressIJG8Bit enc(EJM_baseline, static_cast<uint8_t>(q));
    uint8_t* out = nullptr;
    uint32_t len = 0;
    ASSERT_TRUE(enc.Encode8Bit(40, 40, JCM_RGB, 3, px.data(), out, len));
    EXPECT_EQ(len % 2, 0u);
    // A JPEG stream ends in FF D9. A 0 behind the D9 is therefore the added pad byte, while an
    // unpadded stream has D9 itself last.
    if (out[len - 1] == 0 && out[len - 2] == 0xD9) sawOdd = true;
    delete[] out;
  }
  EXPECT_TRUE(sawOdd);
}

// --- JPEG 2000 ---

TEST(Jpeg2000, LosslessAtLevelOneForEveryLayout) {
  struct Case {
    int bitsAlloc, bitsStored, source, compressed;
  };
  for (const Case& c : {Case{8, 8, CT_MONOCHROME2, CT_MONOCHROME2}, Case{16, 12, CT_MONOCHROME2, CT_MONOCHROME2},
                        Case{24, 8, CT_RGB, CT_YBR_RCT}}) {
    const int w = 50, h = 31;
    int bytes = c.bitsAlloc / 8;
    // Two bytes per pixel are made as if they were two samples, which fills both halves of a
    // 16-bit word.
    std::vector<uint8_t> px = TestPicture(w, h, bytes);
    if (c.bitsAlloc == 16)
      for (size_t i = 1; i < px.size(); i += 2) px[i] &= 0x0F;
    std::vector<uint8_t> stream = Encode(3, Option(w, h, c.bitsAlloc, c.bitsStored, c.source, c.compressed, false, false, 1), px);
    ASSERT_FALSE(stream.empty());
    std::string text(stream.begin(), stream.end());
    // The encoder leaves a comment naming its library in the codestream, and the exact text is
    // checked here.
    EXPECT_NE(text.find("Created by OpenJPEG version 1.3.0"), std::string::npos);
    HDecodedInfo info;
    EXPECT_EQ(Decode(3, Option(w, h, c.bitsAlloc, c.bitsStored, c.source, c.compressed), stream, &info), px);
    EXPECT_EQ(info.nBitsPerPixel, c.bitsAlloc);
    // YBR_RCT exists inside the stream only: the decoder undoes it and reports the pixels as RGB.
    EXPECT_EQ(info.cPhotometric, c.bitsAlloc == 24 ? CT_RGB : CT_MONOCHROME2);
  }
}

TEST(Jpeg2000, QualityLevelsAndYbrSources) {
  std::vector<uint8_t> px = TestPicture(32, 32, 3);
  // Level 1 means lossless, which the irreversible YBR_ICT transform cannot provide, so it is
  // refused. The same source passes at level 2.
  EXPECT_TRUE(Encode(3, Option(32, 32, 24, 8, CT_YBR_FULL, CT_YBR_ICT, false, false, 1), px).empty());
  std::vector<uint8_t> lossy = Encode(3, Option(32, 32, 24, 8, CT_YBR_FULL, CT_YBR_ICT, false, false, 2), px);
  EXPECT_FALSE(lossy.empty());
  std::vector<uint8_t> l4 = Encode(3, Option(32, 32, 24, 8, CT_RGB, CT_YBR_ICT, false, false, 4), px);
  std::vector<uint8_t> l1 = Encode(3, Option(32, 32, 24, 8, CT_RGB, CT_YBR_RCT, false, false, 1), px);
  // A higher level means stronger compression: level 4 must be smaller than the lossless stream of
  // the same picture.
  EXPECT_LT(l4.size(), l1.size());
}

TEST(Jpeg2000, OpenJpegToolsReadOursAndJp2MatchesCodestream) {
  const ScratchFolder dir("halcyra-coder");
  const int w = 40, h = 24;
  std::vector<uint8_t> px = TestPicture(w, h, 1);
  std::vector<uint8_t> stream = Encode(3, Option(w, h, 8, 8, CT_MONOCHROME2, CT_MONOCHROME2, false, false, 1), px);
  ASSERT_FALSE(stream.empty());
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the tool opens it.
  std::ofstream(dir / "ours.j2k", std::ios::binary).write(reinterpret_cast<const char*>(stream.data()),
                                                         static_cast<std::streamsize>(stream.size()));
  ASSERT_EQ(RunProgram({"/usr/bin/opj_decompress", "-i", dir / "ours.j2k", "-o", dir / "ours.pgm"}).status, 0);
  std::string pgm = dicompeer::Slurp(dir / "ours.pgm");
  ASSERT_GE(pgm.size(), px.size());
  // A PGM file has a text header of varying length in front of the pixels, so the last 40 x 24 =
  // 960 bytes are compared.
  EXPECT_EQ(pgm.substr(pgm.size() - px.size()), std::string(px.begin(), px.end()));

  // The tool's JP2 file of the same picture decodes to the same pixels.
  ASSERT_EQ(RunProgram({"/usr/bin/opj_compress", "-i", dir / "ours.pgm", "-o", dir / "tool.jp2", "-n", "3"}).status, 0);
  std::string jp2 = dicompeer::Slurp(dir / "tool.jp2");
  HJpeg2000Decoder dec;
  uint8_t* out = nullptr;
  uint16_t ow = 0, oh = 0;
  // This decoder is given the whole JP2 file, boxes included, and reports the size it found. Grey
  // pixels take one byte each, so the output is ow * oh bytes long.
  ASSERT_TRUE(dec.Decode(reinterpret_cast<const uint8_t*>(jp2.data()), static_cast<uint32_t>(jp2.size()), out, ow, oh));
  EXPECT_EQ(std::vector<uint8_t>(out, out + static_cast<size_t>(ow) * oh), px);
  delete[] out;

  dicompeer::Write(dir / "ours.dcm", dicompeer::Frame{h, w, 1, 8, 8, 0, "MONOCHROME2"}, dicompeer::kJ2kLossless, stream);
  // dcmdump shows that the file is well formed as DICOM. It does not decode the pixels, which the
  // steps above have covered.
  EXPECT_EQ(RunProgram({"/usr/bin/dcmdump", dir / "ours.dcm"}).status, 0);
}
