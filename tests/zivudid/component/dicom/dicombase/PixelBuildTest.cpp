#include <gtest/gtest.h>

#include <cstring>

#include "../DicomTestSupport.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmFile.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmByteOrder.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPixelDataBuild.h"

using namespace dicomtest;

namespace {

// A stand-in coder: "encodes" a frame as its first bytes (frame index
// dependent length) and decodes by repeating them.
class FakeCoder : public IDcmPixelCoder {
 public:
  bool Encode(const uint8_t* pixels, int32_t, int32_t, int32_t, const char*, int32_t, int32_t, int32_t, int32_t,
              const char* target, int32_t, uint8_t** encoded, uint32_t* length) override {
    lastTarget = target ? target : "";
    *length = 1001 + pixels[0];
    *encoded = new uint8_t[*length];
    std::memset(*encoded, pixels[0], *length);
    return true;
  }
  bool Decode(const uint8_t* coded, uint32_t codedLength, int32_t columns, int32_t rows, int32_t bits, const char*,
              int32_t, int32_t, uint8_t** decoded, uint32_t* length, const char** photometric,
              uint16_t* planar) override {
    *length = static_cast<uint32_t>(columns * rows * 3 * bits / 8);
    *decoded = new uint8_t[*length];
    std::memset(*decoded, codedLength ? coded[0] : 0, *length);
    *photometric = "RGB";
    *planar = 0;
    return true;
  }
  static std::string lastTarget;
};
std::string FakeCoder::lastTarget;

class FakeCoderFactory : public MyDcmPALFactory {
 public:
  IDcmPixelCoder* CreatePixelCoder() override { return new FakeCoder(); }
};

}  // namespace

class DcmPixelBuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallPlatform();
    previous = IDcmPALFactory::m_spPALFactory;
    IDcmPALFactory::m_spPALFactory = &fake;
  }
  void TearDown() override { IDcmPALFactory::m_spPALFactory = previous; }
  TempRoot root;
  FakeCoderFactory fake;
  IDcmPALFactory* previous = nullptr;
};

TEST_F(DcmPixelBuildTest, EncapsulatedLayoutWithOffsetTable) {
  MyDcmFile file;
  void* h = file.Open("D:\\enc.bin", "w+");
  ASSERT_NE(h, nullptr);
  std::unique_ptr<DcmPixelDataBuild> build(CreatePixelDataBuild(EXS_JPEGBaseline, 4, 4, 8, 3, 3, h));
  ASSERT_NE(build, nullptr);
  std::vector<uint8_t> frame(48);
  uint32_t lengths[3];
  for (int f = 0; f < 3; ++f) {
    frame[0] = static_cast<uint8_t>(f);
    lengths[f] = (1001u + f + 3u) & ~3u;
    ASSERT_TRUE(build->AppendFrame(frame.data(), 100, "RGB", 0, 8));
  }
  EXPECT_EQ(FakeCoder::lastTarget, "YBR_FULL_422");
  EXPECT_FALSE(build->AppendFrame(frame.data(), 100, "RGB", 0, 8));
  // The builder that wrote the frames reads them back raw as they lie (a
  // send codes into a scratch file first, then hands the pieces on).
  std::string again;
  std::vector<uint8_t> piece(8192);
  for (int f = 0; f < 3; ++f) {
    uint32_t n = 0;
    ASSERT_TRUE(file.Seek(h, 0, IDcmFile::SEEK_ORIGIN_BEGIN, IDcmFile::SEEK_FORWARD));
    ASSERT_TRUE(build->ReadFrameRawData(f, static_cast<uint32_t>(piece.size()), piece.data(), &n)) << f;
    again.append(reinterpret_cast<char*>(piece.data()), n);
  }
  file.Close(h);
  std::string b = root.ReadFile("D:\\enc.bin");
  EXPECT_EQ(again, b);
  auto le32 = [&](size_t at) { return DcmLoad32(reinterpret_cast<const uint8_t*>(b.data()) + at, EBO_LittleEndian); };
  EXPECT_EQ(b.substr(0, 8), std::string("\xE0\x7F\x10\x00OB\x00\x00", 8));
  EXPECT_EQ(le32(8), 0xFFFFFFFFu);
  EXPECT_EQ(le32(16), 12u);
  EXPECT_EQ(le32(20), 0u);
  EXPECT_EQ(le32(24), lengths[0] + 8);
  EXPECT_EQ(le32(28), lengths[0] + 8 + lengths[1] + 8);
  EXPECT_EQ(le32(36), lengths[0]);
  EXPECT_EQ(static_cast<uint8_t>(b[40 + 1001]), 0);  // padding up to a multiple of 4
  EXPECT_EQ(b.substr(b.size() - 8), std::string("\xFE\xFF\xDD\xE0\0\0\0\0", 8));

  // Reading: raw frames concatenate to the whole element; decoded frame 2.
  h = file.Open("D:\\enc.bin", "rb");
  std::unique_ptr<DcmPixelDataBuild> reader(CreatePixelDataBuild(EXS_JPEGBaseline, 4, 4, 8, 3, 3, h));
  std::string all;
  std::vector<uint8_t> buf(8192);
  for (int f = 0; f < 3; ++f) {
    uint32_t n = 0;
    ASSERT_TRUE(reader->ReadFrameRawData(f, static_cast<uint32_t>(buf.size()), buf.data(), &n)) << f;
    all.append(reinterpret_cast<char*>(buf.data()), n);
  }
  EXPECT_EQ(all, b);
  const char* pi = "YBR_FULL_422";
  int32_t planar = 0;
  uint32_t n = 0;
  EXPECT_FALSE(reader->ReadFrame(2, 10, buf.data(), &n, pi, planar));
  ASSERT_TRUE(reader->ReadFrame(2, static_cast<uint32_t>(buf.size()), buf.data(), &n, pi, planar));
  EXPECT_EQ(n, 48u);
  EXPECT_EQ(buf[0], 2);
  EXPECT_STREQ(pi, "RGB");
  file.Close(h);
}

TEST_F(DcmPixelBuildTest, EmptyOffsetTableOnlyForOneFrame) {
  std::string element("\xE0\x7F\x10\x00OB\x00\x00\xFF\xFF\xFF\xFF", 12);
  element += std::string("\xFE\xFF\x00\xE0\x00\x00\x00\x00", 8);
  element += std::string("\xFE\xFF\x00\xE0\x04\x00\x00\x00\x07\x07\x07\x07", 12);
  element += std::string("\xFE\xFF\xDD\xE0\x00\x00\x00\x00", 8);
  root.WriteFile("D:\\one.bin", element);
  MyDcmFile file;
  std::vector<uint8_t> buf(48);
  const char* pi = "RGB";
  int32_t planar = 0;
  uint32_t n = 0;
  void* h = file.Open("D:\\one.bin", "rb");
  std::unique_ptr<DcmPixelDataBuild> one(CreatePixelDataBuild(EXS_JPEGBaseline, 4, 4, 8, 3, 1, h));
  EXPECT_TRUE(one->ReadFrame(0, 48, buf.data(), &n, pi, planar));
  EXPECT_EQ(buf[5], 7);
  std::unique_ptr<DcmPixelDataBuild> two(CreatePixelDataBuild(EXS_JPEGBaseline, 4, 4, 8, 3, 2, h));
  EXPECT_FALSE(two->ReadFrame(0, 48, buf.data(), &n, pi, planar));
  file.Close(h);
}

TEST_F(DcmPixelBuildTest, NativeFramesLieBackToBack) {
  MyDcmFile file;
  void* h = file.Open("D:\\nat.bin", "w+");
  std::unique_ptr<DcmPixelDataBuild> build(CreatePixelDataBuild(EXS_LittleEndianExplicit, 512, 512, 16, 1, 2, h));
  std::vector<uint8_t> f0(524288, 1), f1(524288, 2);
  ASSERT_TRUE(build->AppendFrame(f0.data(), 0, "MONOCHROME2", 0, 12));
  ASSERT_TRUE(build->AppendFrame(f1.data(), 0, "MONOCHROME2", 0, 12));
  ASSERT_TRUE(file.Seek(h, 0, IDcmFile::SEEK_ORIGIN_BEGIN, IDcmFile::SEEK_FORWARD));
  std::vector<uint8_t> got(524288);
  uint32_t n = 0;
  ASSERT_TRUE(build->ReadFrameRawData(1, static_cast<uint32_t>(got.size()), got.data(), &n));
  EXPECT_EQ(got, f1);
  EXPECT_EQ(file.Tell(h), 0);
  file.Close(h);
}
