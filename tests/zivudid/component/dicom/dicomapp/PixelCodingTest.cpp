#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>

#include "../DicomTestSupport.h"
#include "../UltrasoundSample.h"
#include "pal/HAssert.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALErr.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPixelCoder.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmFileService.h"
#include "zivudid/framework/Picture/others/src/Jpeg/HJpegCodec.h"
#include "zivudid/framework/Picture/others/src/dcm/HCoder.h"

using namespace dicomtest;

namespace {

constexpr int kColumns = 64, kRows = 48, kFrames = 3;
constexpr size_t kRgbFrame = size_t(kColumns) * kRows * 3;

// Smooth colour gradients that move from frame to frame, like a cine loop:
// every value occurs, and lossy coders stay close to them.
std::vector<uint8_t> RgbFrame(int frame) {
  std::vector<uint8_t> f(kRgbFrame);
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kColumns; ++x) {
      uint8_t* p = &f[(size_t(y) * kColumns + x) * 3];
      p[0] = static_cast<uint8_t>(x * 4 + frame * 9);
      p[1] = static_cast<uint8_t>(y * 5 + frame * 3);
      p[2] = static_cast<uint8_t>(128 + 100 * std::sin((x + y + frame * 4) / 9.0));
    }
  return f;
}

std::vector<uint8_t> GreyFrame(int columns, int rows) {
  std::vector<uint8_t> f(size_t(columns) * rows);
  for (size_t i = 0; i < f.size(); ++i) f[i] = static_cast<uint8_t>((i % columns) + (i / columns) / 2);
  return f;
}

int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size()) return 256;
  int worst = 0;
  for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
  return worst;
}

double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 256;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
  return sum / a.size();
}

std::string Dump(const std::string& path) {
  std::string dump;
  EXPECT_EQ(RunTool({"dcmdump", "-M", "-Un", path}, &dump), 0) << dump;
  EXPECT_EQ(dump.find("W: "), std::string::npos) << dump;
  EXPECT_EQ(dump.find("E: "), std::string::npos) << dump;
  return dump;
}

enum Kind { BASELINE, LOSSLESS, RLE, J2K };
struct Syntax {
  Kind kind;
  const char* name;
  const char* uid;
  const char* codedPhotometric;
};

const Syntax kSyntaxes[] = {{BASELINE, "baseline", "1.2.840.10008.1.2.4.50", "YBR_FULL_422"},
                            {LOSSLESS, "lossless", "1.2.840.10008.1.2.4.70", "RGB"},
                            {RLE, "rle", "1.2.840.10008.1.2.5", "RGB"},
                            {J2K, "j2k", "1.2.840.10008.1.2.4.90", "YBR_RCT"}};

}  // namespace

class MyDcmPixelCodingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallPlatform();
    haveDcmtk = ToolAvailable("dcmdump") && ToolAvailable("dcmdjpeg") && ToolAvailable("dcmdrle") &&
                ToolAvailable("dcmcjpeg") && ToolAvailable("dcmcrle");
    haveOpenJpeg = ToolAvailable("opj_decompress");
  }

  // A multi-frame ultrasound image written frame by frame by our library.
  void WriteCine(const std::string& path, const char* syntax) {
    DcmToolkit::MakeDirectories(path.c_str());
    DcmMWrite writer(path.c_str(), syntax, "1.2.840.10008.5.1.4.1.1.3.1");
    std::unique_ptr<DcmDataset> ds(MakeUltrasoundImage(kRows, kColumns, kFrames, false));
    ds->Insert(new DcmPixelData(DcmTag(0x7FE0, 0x0010, EVR_OB), kRgbFrame * kFrames), true);
    ASSERT_EQ(writer.Write(ds.get()), DCM_NORMAL);
    for (int f = 0; f < kFrames; ++f) ASSERT_EQ(writer.WriteFrame(RgbFrame(f).data()), DCM_NORMAL) << f;
    ASSERT_EQ(writer.Close(), DCM_NORMAL);
  }

  std::vector<std::vector<uint8_t>> ReadCine(const std::string& path, std::string* photometric = nullptr) {
    DcmMRead reader(path.c_str());
    DcmDataset* ds = nullptr;
    EXPECT_EQ(reader.Read(ds), DCM_NORMAL);
    if (!ds) return {};
    if (photometric) ds->FindString(0x0028, 0x0004, *photometric);
    std::vector<std::vector<uint8_t>> frames;
    for (uint32_t f = 0; f < reader.GetFrameCount(); ++f) {
      std::vector<uint8_t> buffer(kRgbFrame);
      uint32_t length = 0;
      EXPECT_EQ(reader.ReadFrame(f, buffer.data(), static_cast<uint32_t>(buffer.size()), &length), DCM_NORMAL) << f;
      buffer.resize(length);
      frames.push_back(buffer);
    }
    return frames;
  }

  std::string Host(const std::string& p) { return root.Host(p); }

  TempRoot root;
  bool haveDcmtk = false, haveOpenJpeg = false;
};

// ------------------------------------------------------------ pixel coder

TEST_F(MyDcmPixelCodingTest, OptionRecordFollowsTheArguments) {
  HCoderOption o;
  ASSERT_TRUE(MyDcmPixelCoder::EncodeOption(o, 640, 480, 24, "RGB", 1, 0x10008, 2, "YBR_FULL_422", 2));
  EXPECT_EQ(o.nCompressLevel, 3);
  EXPECT_EQ(o.cSourceType, CT_RGB);
  EXPECT_TRUE(o.bSourceByPlane);
  EXPECT_EQ(o.cCompressedType, CT_YBR_FULL_422);
  EXPECT_FALSE(o.bCompressedByPlane);  // only 1 means planar
  EXPECT_EQ(o.uCoderType.image.nColumns, 640);
  EXPECT_EQ(o.uCoderType.image.nRows, 480);
  EXPECT_EQ(o.uCoderType.image.nBitAllocated, 24);
  EXPECT_EQ(o.uCoderType.image.nBitStored, 8);  // a 16-bit value on the way
  ASSERT_TRUE(MyDcmPixelCoder::EncodeOption(o, 1, 1, 8, "rgb", 0, 8, 0, nullptr, 1));
  EXPECT_EQ(o.nCompressLevel, 1);
  EXPECT_EQ(o.cSourceType, CT_UNKNOWN);
  EXPECT_EQ(o.cCompressedType, CT_UNKNOWN);
  EXPECT_TRUE(o.bCompressedByPlane);
  EXPECT_FALSE(MyDcmPixelCoder::EncodeOption(o, 1, 1, 8, "RGB", 0, 8, 4, "RGB", 0));
  MyDcmPixelCoder::DecodeOption(o, 7, 5, 16, "MONOCHROME1", 1);
  EXPECT_EQ(o.nCompressLevel, 0);
  EXPECT_EQ(o.cSourceType, CT_UNKNOWN);
  EXPECT_EQ(o.cCompressedType, CT_MONOCHROME1);
  EXPECT_TRUE(o.bCompressedByPlane);
  EXPECT_EQ(o.uCoderType.image.nBitStored, 0);
}

TEST_F(MyDcmPixelCodingTest, EveryCoderRoundTripsThroughThePixelCoder) {
  MyDcmPixelCoder coder;
  struct Case {
    int32_t codec, level;
    const char* target;
    int32_t compressedPlanar;
    double meanError;
  };
  const std::vector<uint8_t> rgb = RgbFrame(1);
  for (const Case& c : {Case{0, 0, "RGB", 0, 0}, Case{1, 1, "YBR_FULL_422", 0, 2.5}, Case{2, 0, "RGB", 1, 0},
                        Case{3, 0, "YBR_RCT", 0, 0}, Case{3, 1, "YBR_ICT", 0, 2.5}}) {
    SCOPED_TRACE(c.codec * 10 + c.level);
    uint8_t* coded = nullptr;
    uint32_t codedLength = 0;
    ASSERT_TRUE(coder.Encode(rgb.data(), kColumns, kRows, 24, "RGB", 0, 8, c.codec, c.level, c.target,
                             c.compressedPlanar, &coded, &codedLength));
    std::unique_ptr<uint8_t[]> keep(coded);
    ASSERT_GT(codedLength, 0u);
    EXPECT_LT(codedLength, kRgbFrame);
    uint8_t* decoded = nullptr;
    uint32_t decodedLength = 0;
    const char* pi = nullptr;
    uint16_t planar = 9;
    ASSERT_TRUE(coder.Decode(coded, codedLength, kColumns, kRows, 8, c.target, c.compressedPlanar, c.codec, &decoded,
                             &decodedLength, &pi, &planar));
    std::unique_ptr<uint8_t[]> keep2(decoded);
    EXPECT_STREQ(pi, "RGB");
    EXPECT_EQ(pi, MyDcmPixelCoder::PhotometricText(CT_RGB));  // a fixed text, not a copy
    EXPECT_EQ(planar, 0);
    ASSERT_EQ(decodedLength, kRgbFrame);
    std::vector<uint8_t> back(decoded, decoded + decodedLength);
    if (c.meanError == 0) {
      EXPECT_EQ(back, rgb);
    } else {
      EXPECT_LT(MeanDifference(back, rgb), c.meanError);
    }
  }
  // A 512 x 512 grey frame is handed over whole (262144 bytes) and comes back whole.
  std::vector<uint8_t> grey = GreyFrame(512, 512);
  uint8_t* coded = nullptr;
  uint32_t codedLength = 0;
  ASSERT_TRUE(coder.Encode(grey.data(), 512, 512, 8, "MONOCHROME2", 0, 8, 2, 0, "MONOCHROME2", 0, &coded, &codedLength));
  std::unique_ptr<uint8_t[]> keep(coded);
  uint8_t* decoded = nullptr;
  uint32_t decodedLength = 0;
  const char* pi = nullptr;
  uint16_t planar = 0;
  ASSERT_TRUE(coder.Decode(coded, codedLength, 512, 512, 8, "MONOCHROME2", 0, 2, &decoded, &decodedLength, &pi, &planar));
  std::unique_ptr<uint8_t[]> keep2(decoded);
  EXPECT_EQ(decodedLength, 262144u);
  EXPECT_STREQ(pi, "MONOCHROME2");
  EXPECT_EQ(std::vector<uint8_t>(decoded, decoded + decodedLength), grey);
}

TEST_F(MyDcmPixelCodingTest, RleColourThereAndBackIsWithinOneStep) {
  // Every 5th level of each channel, and the extremes.
  std::vector<uint8_t> rgb;
  for (int r = 0; r <= 255; r += 5)
    for (int g = 0; g <= 255; g += 5)
      for (int b = 0; b <= 255; b += 5) rgb.insert(rgb.end(), {uint8_t(r), uint8_t(g), uint8_t(b)});
  const int32_t columns = 52, rows = static_cast<int32_t>(rgb.size() / 3 / columns);
  rgb.resize(size_t(columns) * rows * 3);
  MyDcmPixelCoder coder;
  uint8_t* coded = nullptr;
  uint32_t codedLength = 0;
  ASSERT_TRUE(coder.Encode(rgb.data(), columns, rows, 24, "RGB", 0, 8, 2, 0, "YBR_FULL", 1, &coded, &codedLength));
  std::unique_ptr<uint8_t[]> keep(coded);
  uint8_t* decoded = nullptr;
  uint32_t decodedLength = 0;
  const char* pi = nullptr;
  uint16_t planar = 0;
  ASSERT_TRUE(coder.Decode(coded, codedLength, columns, rows, 8, "YBR_FULL", 1, 2, &decoded, &decodedLength, &pi,
                           &planar));
  std::unique_ptr<uint8_t[]> keep2(decoded);
  EXPECT_LE(MaxDifference(std::vector<uint8_t>(decoded, decoded + decodedLength), rgb), 1);
}

TEST_F(MyDcmPixelCodingTest, RefusalsLeaveTheBuffersAlone) {
  MyDcmPixelCoder coder;
  HSetAssertQuiet(true);
  std::vector<uint8_t> frame(kRgbFrame);
  uint8_t sentinel = 0;
  uint8_t* out = &sentinel;
  uint32_t length = 77;
  uint64_t asserts = DcmAssertCount();
  EXPECT_FALSE(coder.Encode(frame.data(), kColumns, kRows, 24, "RGB", 0, 8, 1, 4, "YBR_FULL_422", 0, &out, &length));
  EXPECT_EQ(DcmAssertCount(), asserts + 1);
  EXPECT_FALSE(coder.Encode(frame.data(), kColumns, kRows, 24, "RGB", 0, 8, 4, 0, "RGB", 0, &out, &length));
  EXPECT_EQ(DcmAssertCount(), asserts + 1);
  // The baseline coder takes 8 or 24 bits; the lossless one 8 to 16 bits stored.
  EXPECT_FALSE(coder.Encode(frame.data(), 8, 8, 16, "MONOCHROME2", 0, 12, 1, 1, "MONOCHROME2", 0, &out, &length));
  EXPECT_FALSE(coder.Encode(frame.data(), 8, 8, 8, "MONOCHROME2", 0, 7, 0, 0, "MONOCHROME2", 0, &out, &length));
  EXPECT_EQ(out, &sentinel);
  EXPECT_EQ(length, 77u);

  // A colour RLE frame whose stream claims YBR_FULL_422 cannot be turned into
  // RGB; the coder's photometric interpretation is still reported.
  uint8_t* coded = nullptr;
  uint32_t codedLength = 0;
  std::vector<uint8_t> rgb = RgbFrame(0);
  ASSERT_TRUE(coder.Encode(rgb.data(), kColumns, kRows, 24, "RGB", 0, 8, 2, 0, "RGB", 1, &coded, &codedLength));
  std::unique_ptr<uint8_t[]> keep(coded);
  const char* pi = "untouched";
  uint16_t planar = 5;
  EXPECT_FALSE(coder.Decode(coded, codedLength, kColumns, kRows, 8, "YBR_FULL_422", 1, 2, &out, &length, &pi, &planar));
  EXPECT_EQ(out, &sentinel);
  EXPECT_EQ(pi, MyDcmPixelCoder::PhotometricText(0));
  EXPECT_EQ(planar, 0);
  // No coder of kind 4: every output stays as it was.
  pi = "untouched";
  planar = 5;
  EXPECT_FALSE(coder.Decode(coded, codedLength, kColumns, kRows, 8, "RGB", 1, 4, &out, &length, &pi, &planar));
  EXPECT_STREQ(pi, "untouched");
  EXPECT_EQ(planar, 5);
  // A truncated JPEG stream fails in the coder, not in the caller.
  uint8_t* jpeg = nullptr;
  uint32_t jpegLength = 0;
  ASSERT_TRUE(coder.Encode(rgb.data(), kColumns, kRows, 24, "RGB", 0, 8, 1, 1, "YBR_FULL_422", 0, &jpeg, &jpegLength));
  std::unique_ptr<uint8_t[]> keep2(jpeg);
  EXPECT_FALSE(coder.Decode(jpeg, jpegLength / 2, kColumns, kRows, 8, "YBR_FULL_422", 0, 1, &out, &length, &pi, &planar));
  EXPECT_EQ(out, &sentinel);
  HSetAssertQuiet(false);
}

// ------------------------------------------------------------ toolkit

TEST_F(MyDcmPixelCodingTest, SaveJpegWritesPicturesOfEightAndTwentyFourBits) {
  MyDcmToolkit toolkit;
  root.WriteFile("D:\\here", "");  // the drive's folder
  std::vector<uint8_t> rgb = RgbFrame(2);
  std::vector<uint8_t> given = rgb;
  ASSERT_TRUE(toolkit.SaveJpeg(kColumns, kRows, 24, given.data(), "D:\\colour.jpg"));
  // The caller's pixels were turned to blue-green-red on the way.
  EXPECT_EQ(given[0], rgb[2]);
  EXPECT_EQ(given[2], rgb[0]);
  std::string bytes = root.ReadFile("D:\\colour.jpg");
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8");
  uint16_t w = 0, h = 0;
  std::unique_ptr<uint8_t[]> back(
      DecodeJpegPicture(w, h, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size())));
  ASSERT_TRUE(back);
  EXPECT_EQ(w, kColumns);
  EXPECT_EQ(h, kRows);
  // Red stays red: the picture is stored in the right channel order.
  EXPECT_LT(MeanDifference(std::vector<uint8_t>(back.get(), back.get() + kRgbFrame), rgb), 6.0);

  std::vector<uint8_t> grey = GreyFrame(kColumns, kRows);
  std::vector<uint8_t> greyGiven = grey;
  ASSERT_TRUE(toolkit.SaveJpeg(kColumns, kRows, 8, greyGiven.data(), "D:\\grey.jpg"));
  EXPECT_EQ(greyGiven, grey);
  bytes = root.ReadFile("D:\\grey.jpg");
  back.reset(DecodeJpegPicture(w, h, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size())));
  ASSERT_TRUE(back);
  std::vector<uint8_t> widened;
  for (uint8_t g : grey) widened.insert(widened.end(), {g, g, g});
  EXPECT_LT(MeanDifference(std::vector<uint8_t>(back.get(), back.get() + kRgbFrame), widened), 3.0);

  if (haveDcmtk) {
    // DCMTK takes the file as a JPEG picture of the right size.
    std::string out;
    ASSERT_EQ(RunTool({"img2dcm", Host("D:\\colour.jpg"), Host("D:\\colour.dcm")}, &out), 0) << out;
    std::string dump = Dump(Host("D:\\colour.dcm"));
    EXPECT_NE(dump.find("(0028,0010) US 48"), std::string::npos) << dump;
    EXPECT_NE(dump.find("(0028,0011) US 64"), std::string::npos) << dump;
  }

  EXPECT_FALSE(toolkit.SaveJpeg(kColumns, kRows, 16, grey.data(), "D:\\sixteen.jpg"));
  EXPECT_FALSE(toolkit.SaveJpeg(kColumns, kRows, 8, nullptr, "D:\\none.jpg"));
  EXPECT_FALSE(toolkit.SaveJpeg(0, kRows, 8, grey.data(), "D:\\empty.jpg"));
  EXPECT_NE(access(Host("D:\\colour.jpg").c_str(), F_OK), -1);
  EXPECT_EQ(access(Host("D:\\sixteen.jpg").c_str(), F_OK), -1);
  EXPECT_EQ(access(Host("D:\\empty.jpg").c_str(), F_OK), -1);
}

// ------------------------------------------------------------ files end to end

TEST_F(MyDcmPixelCodingTest, OurCompressedCinesReadBackInOursAndInDcmtk) {
  std::vector<std::vector<uint8_t>> original;
  for (int f = 0; f < kFrames; ++f) original.push_back(RgbFrame(f));
  for (const Syntax& s : kSyntaxes) {
    SCOPED_TRACE(s.name);
    const std::string file = std::string("D:\\OUT\\") + s.name + ".dcm";
    WriteCine(file, s.uid);
    std::string pi;
    auto ours = ReadCine(file, &pi);
    EXPECT_EQ(pi, s.codedPhotometric);
    ASSERT_EQ(ours.size(), size_t(kFrames));
    for (int f = 0; f < kFrames; ++f) {
      if (s.kind == BASELINE) {
        EXPECT_LT(MeanDifference(ours[f], original[f]), 2.5) << f;
      } else {
        EXPECT_EQ(ours[f], original[f]) << f;
      }
    }
    if (!haveDcmtk) continue;
    const std::string host = Host(file);
    std::string dump = Dump(host);
    EXPECT_NE(dump.find(s.uid), std::string::npos) << dump;
    EXPECT_NE(dump.find(std::string("[") + s.codedPhotometric + "]"), std::string::npos) << dump;
    EXPECT_NE(dump.find("(0028,0008) IS [3]"), std::string::npos) << dump;
    const std::string native = host + ".native.dcm";
    std::string out;
    if (s.kind == BASELINE || s.kind == LOSSLESS) {
      ASSERT_EQ(RunTool({"dcmdjpeg", host, native}, &out), 0) << out;
    } else if (s.kind == RLE) {
      ASSERT_EQ(RunTool({"dcmdrle", host, native}, &out), 0) << out;
    } else {
      // Debian's DCMTK has no JPEG 2000 decoder: OpenJPEG reads each
      // frame's codestream as DCMTK extracts it.
      auto items = DcmtkPixelItems(host, host + ".items");
      ASSERT_EQ(items.size(), size_t(kFrames) + 1);  // the offset table, then one fragment a frame
      if (!haveOpenJpeg) continue;
      for (int f = 0; f < kFrames; ++f)
        EXPECT_EQ(OpenJpegPixels(items[f + 1], host + "." + std::to_string(f), kRgbFrame), original[f]) << f;
      continue;
    }
    std::vector<uint8_t> all = DcmtkNativePixels(native, native + ".raw");
    ASSERT_EQ(all.size(), kRgbFrame * kFrames);
    std::string nativeDump = Dump(native);
    bool byPlane = nativeDump.find("(0028,0006) US 1") != std::string::npos;
    for (int f = 0; f < kFrames; ++f) {
      std::vector<uint8_t> theirs(all.begin() + static_cast<long>(f * kRgbFrame),
                                  all.begin() + static_cast<long>((f + 1) * kRgbFrame));
      if (byPlane) {
        ASSERT_TRUE(PlanarToInterleaved(theirs.data(), static_cast<int64_t>(theirs.size()), 3, false));
      }
      if (s.kind == RLE || s.kind == LOSSLESS) {
        // Lossless means the pixels sent, every one.
        EXPECT_NE(nativeDump.find("[RGB]"), std::string::npos) << nativeDump;
        EXPECT_EQ(theirs, original[f]) << f;
      } else {
        EXPECT_LE(MaxDifference(theirs, ours[f]), 3) << f;
        EXPECT_LT(MeanDifference(theirs, original[f]), 2.5) << f;
      }
    }
  }
}

TEST_F(MyDcmPixelCodingTest, DcmtkCompressedCinesDecodeInOurs) {
  if (!haveDcmtk) GTEST_SKIP() << "DCMTK tools are not installed";
  WriteCine("D:\\IN\\native.dcm", "1.2.840.10008.1.2.1");
  const std::string native = Host("D:\\IN\\native.dcm");
  std::vector<std::vector<uint8_t>> original;
  for (int f = 0; f < kFrames; ++f) original.push_back(RgbFrame(f));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool exact;
  };
  for (const Case& c : {Case{"sv1", {"dcmcjpeg"}, true}, Case{"baseline", {"dcmcjpeg", "+eb"}, false},
                        Case{"rle", {"dcmcrle"}, true}}) {
    SCOPED_TRACE(c.name);
    std::string out;
    const std::string file = std::string("D:\\IN\\") + c.name + ".dcm";
    std::vector<std::string> args = c.args;
    args.push_back(native);
    args.push_back(Host(file));
    ASSERT_EQ(RunTool(args, &out), 0) << out;
    auto ours = ReadCine(file);
    ASSERT_EQ(ours.size(), size_t(kFrames));
    if (c.exact) {
      for (int f = 0; f < kFrames; ++f) EXPECT_EQ(ours[f], original[f]) << f;
      continue;
    }
    // Lossy: ours and DCMTK's own decoding of the same stream agree.
    const std::string back = Host(file) + ".native.dcm";
    ASSERT_EQ(RunTool({"dcmdjpeg", Host(file), back}, &out), 0) << out;
    std::vector<uint8_t> all = DcmtkNativePixels(back, back + ".raw");
    ASSERT_EQ(all.size(), kRgbFrame * kFrames);
    for (int f = 0; f < kFrames; ++f) {
      std::vector<uint8_t> theirs(all.begin() + static_cast<long>(f * kRgbFrame),
                                  all.begin() + static_cast<long>((f + 1) * kRgbFrame));
      EXPECT_LE(MaxDifference(ours[f], theirs), 3) << f;
      EXPECT_LT(MeanDifference(ours[f], original[f]), 4.0) << f;
    }
  }
}

// ------------------------------------------------------------ syntaxes of other makers

namespace {

// A native two-frame image of the given kind, written by our writer.
struct Plain {
  const char* name;
  uint16_t samples, bits, stored;
};

std::vector<uint8_t> PlainFrame(const Plain& p, int frame) {
  std::vector<uint8_t> f(size_t(kColumns) * kRows * p.samples * (p.bits / 8));
  if (p.bits == 8) {
    for (size_t i = 0; i < f.size(); ++i) f[i] = static_cast<uint8_t>(i * 3 + (i / kColumns) * 7 + frame * 11);
  } else {
    for (size_t i = 0; i < f.size() / 2; ++i) {
      uint16_t v = static_cast<uint16_t>((i * 37 + (i / kColumns) * 101 + frame * 500) & ((1u << p.stored) - 1));
      f[2 * i] = static_cast<uint8_t>(v);
      f[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
  }
  return f;
}

void WritePlain(const Plain& p, const std::string& path) {
  DcmToolkit::MakeDirectories(path.c_str());
  DcmMWrite writer(path.c_str(), "1.2.840.10008.1.2.1", "1.2.840.10008.5.1.4.1.1.3.1");
  std::unique_ptr<DcmDataset> ds(MakeUltrasoundImage(kRows, kColumns, 2, false));
  ds->PutUint16(0x0028, 0x0002, p.samples);
  ds->PutString(0x0028, 0x0004, p.samples == 3 ? "RGB" : "MONOCHROME2");
  if (p.samples == 1) delete ds->Remove(DcmTag(0x0028, 0x0006));
  ds->PutUint16(0x0028, 0x0100, p.bits);
  ds->PutUint16(0x0028, 0x0101, p.stored);
  ds->PutUint16(0x0028, 0x0102, static_cast<uint16_t>(p.stored - 1));
  uint32_t frameSize = static_cast<uint32_t>(PlainFrame(p, 0).size());
  ds->Insert(new DcmPixelData(DcmTag(0x7FE0, 0x0010, p.bits > 8 ? EVR_OW : EVR_OB), frameSize * 2), true);
  ASSERT_EQ(writer.Write(ds.get()), DCM_NORMAL);
  for (int f = 0; f < 2; ++f) ASSERT_EQ(writer.WriteFrame(PlainFrame(p, f).data()), DCM_NORMAL);
  ASSERT_EQ(writer.Close(), DCM_NORMAL);
}

}  // namespace

TEST_F(MyDcmPixelCodingTest, DcmtkLosslessOfAnyPredictorDecodesInOurs) {
  if (!haveDcmtk) GTEST_SKIP() << "DCMTK tools are not installed";
  for (const Plain& p : {Plain{"grey", 1, 8, 8}, Plain{"rgb", 3, 8, 8}}) {
    WritePlain(p, std::string("D:\\LL\\") + p.name + ".dcm");
    const std::string native = Host(std::string("D:\\LL\\") + p.name + ".dcm");
    // Every predictor, and point transforms with the simplest and the most
    // involved one.
    for (auto [predictor, pointTransform] : std::vector<std::pair<int, int>>{
             {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {1, 2}, {7, 3}}) {
      SCOPED_TRACE(std::string(p.name) + " predictor " + std::to_string(predictor) + " point transform " +
                   std::to_string(pointTransform));
      const std::string tag = std::string(p.name) + "_" + std::to_string(predictor) + std::to_string(pointTransform);
      const std::string coded = Host("D:\\LL\\" + tag + ".dcm"), back = coded + ".native.dcm";
      std::string out;
      ASSERT_EQ(RunTool({"dcmcjpeg", "+el", "+sv", std::to_string(predictor), "+pt", std::to_string(pointTransform),
                         native, coded},
                        &out),
                0)
          << out;
      ASSERT_EQ(RunTool({"dcmdjpeg", coded, back}, &out), 0) << out;
      std::vector<uint8_t> theirs = DcmtkNativePixels(back, back + ".raw");
      DcmMRead reader(("D:\\LL\\" + tag + ".dcm").c_str());
      DcmDataset* ds = nullptr;
      ASSERT_EQ(reader.Read(ds), DCM_NORMAL);
      ASSERT_EQ(reader.GetFrameCount(), 2u);
      const size_t frameSize = PlainFrame(p, 0).size();
      ASSERT_EQ(theirs.size(), 2 * frameSize);
      for (uint32_t f = 0; f < 2; ++f) {
        std::vector<uint8_t> ours(frameSize);
        uint32_t length = 0;
        ASSERT_EQ(reader.ReadFrame(f, ours.data(), static_cast<uint32_t>(ours.size()), &length), DCM_NORMAL) << f;
        ASSERT_EQ(length, frameSize);
        EXPECT_EQ(ours, std::vector<uint8_t>(theirs.begin() + static_cast<long>(f * frameSize),
                                             theirs.begin() + static_cast<long>((f + 1) * frameSize)))
            << f;
        if (pointTransform == 0) {
          EXPECT_EQ(ours, PlainFrame(p, static_cast<int>(f))) << f;
        }
      }
    }
  }
}

// Pictures without runs grow under RLE, and colour with predictors 2 and 3
// grows under lossless JPEG: their coded frames are longer than the decoded
// ones and must still be read.
TEST_F(MyDcmPixelCodingTest, FramesCodedLongerThanTheirPixelsAreRead) {
  if (!haveDcmtk) GTEST_SKIP() << "DCMTK tools are not installed";
  struct Case {
    Plain plain;
    std::vector<std::string> coder;
  };
  for (const Case& c : {Case{{"grey", 1, 8, 8}, {"dcmcrle"}}, Case{{"rgb", 3, 8, 8}, {"dcmcrle"}},
                        Case{{"rgb", 3, 8, 8}, {"dcmcjpeg", "+el", "+sv", "2"}},
                        Case{{"rgb", 3, 8, 8}, {"dcmcjpeg", "+el", "+sv", "3"}}}) {
    const std::string tag = std::string(c.plain.name) + "_" + c.coder.back();
    SCOPED_TRACE(tag);
    const std::string plainPath = "D:\\LONG\\" + tag + ".dcm", codedPath = "D:\\LONG\\" + tag + "_coded.dcm";
    WritePlain(c.plain, plainPath);
    std::vector<std::string> args = c.coder;
    args.push_back(Host(plainPath));
    args.push_back(Host(codedPath));
    std::string out;
    ASSERT_EQ(RunTool(args, &out), 0) << out;
    DcmMRead reader(codedPath.c_str());
    DcmDataset* ds = nullptr;
    ASSERT_EQ(reader.Read(ds), DCM_NORMAL);
    const size_t frameSize = PlainFrame(c.plain, 0).size();
    auto items = DcmtkPixelItems(Host(codedPath), Host(codedPath) + ".items");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_GT(items[1].size(), frameSize);  // what makes the case
    for (uint32_t f = 0; f < 2; ++f) {
      std::vector<uint8_t> ours(frameSize);
      uint32_t length = 0;
      ASSERT_EQ(reader.ReadFrame(f, ours.data(), static_cast<uint32_t>(ours.size()), &length), DCM_NORMAL) << f;
      EXPECT_EQ(ours, PlainFrame(c.plain, static_cast<int>(f))) << f;
    }
  }
}

TEST_F(MyDcmPixelCodingTest, SyntaxesWithoutACoderAreRefusedNotReadAsPixels) {
  if (!haveDcmtk || !ToolAvailable("dcmcjpls")) GTEST_SKIP() << "DCMTK tools are not installed";
  const Plain grey{"grey8", 1, 8, 8};
  WritePlain(grey, "D:\\NO\\native.dcm");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* uid;
  };
  for (const Case& c : {Case{"extended", {"dcmcjpeg", "+ee"}, "1.2.840.10008.1.2.4.51"},
                        Case{"jpeg-ls", {"dcmcjpls"}, "1.2.840.10008.1.2.4.80"},
                        Case{"jpeg-ls near lossless", {"dcmcjpls", "+en"}, "1.2.840.10008.1.2.4.81"}}) {
    SCOPED_TRACE(c.name);
    const std::string file = std::string("D:\\NO\\") + c.name + ".dcm";
    std::vector<std::string> args = c.args;
    args.push_back(Host("D:\\NO\\native.dcm"));
    args.push_back(Host(file));
    std::string out;
    ASSERT_EQ(RunTool(args, &out), 0) << out;
    ASSERT_NE(Dump(Host(file)).find(c.uid), std::string::npos);
    DcmMRead reader(file.c_str());
    DcmDataset* ds = nullptr;
    EXPECT_EQ(reader.Read(ds), DCM_ERR_UNSUPPORTED_TRANSFER_SYNTAX);
    EXPECT_EQ(ds, nullptr);
    std::vector<uint8_t> frame(size_t(kColumns) * kRows);
    uint32_t length = 1;
    EXPECT_EQ(reader.ReadFrame(0, frame.data(), static_cast<uint32_t>(frame.size()), &length), DCM_UNKNOWN);
    EXPECT_EQ(length, 0u);
  }
}

TEST_F(MyDcmPixelCodingTest, WrittenFilesSayWhatTheCoderMadeOfTheirFrames) {
  struct Case {
    const char* uid;
    const char* photometric;
    const char* planar;
    const char* method;  // null: lossless, Lossy Image Compression stays "00"
  };
  const Case cases[] = {
      {"1.2.840.10008.1.2.5", "RGB", "1", nullptr},
      {"1.2.840.10008.1.2.4.70", "RGB", "0", nullptr},
      {"1.2.840.10008.1.2.4.90", "YBR_RCT", "0", nullptr},
      {"1.2.840.10008.1.2.4.50", "YBR_FULL_422", "0", "ISO_10918_1"},
      {"1.2.840.10008.1.2.4.91", "YBR_ICT", "0", "ISO_15444_1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uid);
    const std::string file = std::string("D:\\ANN\\") + c.uid + ".dcm";
    WriteCine(file, c.uid);
    DcmMRead reader(file.c_str());
    DcmDataset* ds = nullptr;
    ASSERT_EQ(reader.Read(ds), DCM_NORMAL);
    std::string text;
    uint16_t planar = 9;
    EXPECT_TRUE(ds->FindString(0x0028, 0x0004, text));
    EXPECT_EQ(text, c.photometric);
    EXPECT_TRUE(ds->FindUint16(0x0028, 0x0006, planar));
    EXPECT_EQ(std::to_string(planar), c.planar);
    EXPECT_TRUE(ds->FindString(0x0028, 0x2110, text));
    EXPECT_EQ(text, c.method ? "01" : "00");
    if (c.method) {
      EXPECT_TRUE(ds->FindString(0x0028, 0x2114, text));
      EXPECT_EQ(text, c.method);
      // The ratio: what the frames were over what the coder made of them.
      ASSERT_TRUE(ds->FindString(0x0028, 0x2112, text));
      auto items = haveDcmtk ? DcmtkPixelItems(Host(file), Host(file) + ".items") : std::vector<std::vector<uint8_t>>();
      double ratio = std::atof(text.c_str());
      EXPECT_GT(ratio, 1.0) << text;
      if (!items.empty()) {
        size_t coded = 0;
        for (size_t i = 1; i < items.size(); ++i) coded += items[i].size();
        EXPECT_NEAR(ratio, double(kRgbFrame) * kFrames / coded, 0.05 * ratio) << text;
      }
    } else {
      EXPECT_EQ(ds->FindElement(0x0028, 0x2114), nullptr);
    }
    if (!ToolAvailable("dciodvfy")) continue;
    std::string out;
    RunTool({"dciodvfy", "-new", Host(file)}, &out);
    for (const char* word : {"Planar", "Lossy", "Photometric"}) {
      std::istringstream lines(out);
      for (std::string line; std::getline(lines, line);) {
        if (line.find(word) == std::string::npos) continue;
        EXPECT_EQ(line.find("Error"), std::string::npos) << line;
        EXPECT_EQ(line.find("Warning"), std::string::npos) << line;
      }
    }
  }
}
