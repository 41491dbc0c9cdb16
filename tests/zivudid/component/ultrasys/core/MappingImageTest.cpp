// The shared picture block: a picture is written only after the reader took
// the last one, the size resets the handshake, the block is its owner's
// alone, the geometry values sit at their offsets; a Python reader maps the
// block by its name and finds the picture and the values there.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/kernel/HEnvironmentConfig.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgDisplayRenderer.h"
#include "zivudid/component/ultrasys/src/algorithm/HMappingImage.h"

namespace {

class MappingImage : public ::testing::Test {
 protected:
  void Configure(const std::string& name) {
    root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\nMappingImage=" + name + "\n");
    HEnvironmentConfig::Instance().Reset();
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HEnvironmentConfig::Instance().Load();
    HMappingImage::GetInstance().Close();
  }
  ~MappingImage() override {
    HMappingImage::GetInstance().Close();
    HEnvironmentConfig::Instance().Reset();
  }
  TempRoot root;
};

TEST_F(MappingImage, APictureWaitsForTheReaderToTakeTheLast) {
  const std::string name = "halcyra_mapping_" + std::to_string(getpid());
  Configure(name);
  HMappingImage& m = HMappingImage::GetInstance();
  ASSERT_NE(m.View(), nullptr);
  m.SetPictureSize(800, 480);
  std::vector<uint8_t> picture(800 * 480);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i % 251);
  uint32_t palette[256];
  for (uint32_t i = 0; i < 256; ++i) palette[i] = i << 16 | (255 - i) << 8 | 7;
  EXPECT_TRUE(m.WritePicture(picture.data(), palette, 800 * 480));
  picture[0] = 99;
  EXPECT_FALSE(m.WritePicture(picture.data(), palette, 800 * 480)) << "the reader has not taken the last";
  m.SetGeometryKind(0);
  m.SetDepthValue(160.0f);
  m.SetScale(1.0f);
  m.SetAngle(1.264f);
  m.SetWidth(80.5f);
  // The reader maps the block by its name, checks it and takes the picture.
  const std::string reader =
      "import mmap, struct, sys\n"
      "f = open('/dev/shm/" + name + "', 'r+b')\n"
      "m = mmap.mmap(f.fileno(), 16777252)\n"
      "ready, size, w, h = m[0], *struct.unpack_from('<iii', m, 4)\n"
      "px = struct.unpack_from('<3I', m, 16)\n"
      "last = struct.unpack_from('<I', m, 16 + 4 * (800 * 480 - 1))[0]\n"
      "geo = struct.unpack_from('<i4f', m, 16777232)\n"
      "ok = (ready, size, w, h) == (1, 800 * 480 * 4, 800, 480)\n"
      "v = (800 * 480 - 1) % 251\n"
      "ok = ok and px == (0x00FF07, 0x01FE07, 0x02FD07) and last == v * 65536 + (255 - v) * 256 + 7\n"
      "ok = ok and geo[0] == 0 and abs(geo[1] - 160) < 1e-4 and geo[2] == 1.0\n"
      "ok = ok and abs(geo[3] - 1.264) < 1e-6 and abs(geo[4] - 80.5) < 1e-6\n"
      "m[0] = 0\n"
      "sys.exit(0 if ok else 1)\n";
  EXPECT_EQ(RunProgram({"/usr/bin/python3", "-c", reader}).status, 0);
  EXPECT_TRUE(m.WritePicture(picture.data(), palette, 800 * 480)) << "taken, so the next one goes in";
  EXPECT_EQ(m.View()[16], 7) << "the new picture's first pixel";
  EXPECT_EQ(m.View()[17], 255 - 99);
  // A new size starts the handshake over, a picture pending or not.
  m.SetPictureSize(640, 480);
  EXPECT_EQ(m.View()[0], 0);
  EXPECT_TRUE(m.WritePicture(picture.data(), palette, 640 * 480));
  EXPECT_FALSE(m.WritePicture(picture.data(), palette, 4194305)) << "more than the block holds";
}

TEST_F(MappingImage, TheRendererPublishesEveryWholePictureItDraws) {
  Configure("halcyra_mapping_r" + std::to_string(getpid()));
  std::vector<uint32_t> screen(400 * 240);
  HImgDisplayRenderer* renderer = HImgDisplayRenderer::GetInstance();
  renderer->SetTarget(screen.data(), 400, 240);
  std::vector<uint8_t> picture(800 * 480);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>((i / 800) % 200);
  uint32_t palette[256];
  for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010101u;
  renderer->Render(picture.data(), HViewRect{}, HViewRect{0, 0, 400, 240}, palette, 800, false, false, 1.0f, false,
                   false);
  renderer->SetTarget(nullptr, 0, 0);
  const uint8_t* block = HMappingImage::GetInstance().View();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block[0], 1);
  uint32_t w = 0, h = 0, pixel = 0;
  std::memcpy(&w, block + 8, 4);
  std::memcpy(&h, block + 12, 4);
  EXPECT_EQ(w, 800u);
  EXPECT_EQ(h, 480u);
  // Row 150 of the whole picture, not of the smaller screen.
  std::memcpy(&pixel, block + 16 + 4 * (150 * 800 + 3), 4);
  EXPECT_EQ(pixel, 150 * 0x010101u);
}

// The block the program makes is its owner's alone; one left open to
// others by whoever made it is neither written nor widened.
TEST_F(MappingImage, TheBlockIsTheOwnersAloneAndOneOpenToOthersIsLeftAlone) {
  const std::string name = "halcyra_mapping_m" + std::to_string(getpid());
  Configure(name);
  ASSERT_NE(HMappingImage::GetInstance().View(), nullptr);
  struct stat st {};
  ASSERT_EQ(stat(("/dev/shm/" + name).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  HMappingImage::GetInstance().Close();

  const std::string open = "halcyra_mapping_o" + std::to_string(getpid());
  const int fd = shm_open(("/" + open).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(fchmod(fd, 0666), 0);
  ASSERT_EQ(ftruncate(fd, 64), 0);
  close(fd);
  Configure(open);
  EXPECT_EQ(HMappingImage::GetInstance().View(), nullptr);
  ASSERT_EQ(stat(("/dev/shm/" + open).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666u);
  EXPECT_EQ(st.st_size, 64) << "the block was resized";
  shm_unlink(("/" + open).c_str());
}

TEST_F(MappingImage, NoNameOrANameWithAPathPublishesNothing) {
  for (const char* name : {"", "../etc/evil", "a/b", ".hidden"}) {
    Configure(name);
    HMappingImage& m = HMappingImage::GetInstance();
    EXPECT_EQ(m.View(), nullptr) << name;
    const uint32_t px[4] = {};
    EXPECT_FALSE(m.WritePicture(px, 4)) << name;
    m.SetDepthValue(1.0f);  // does nothing, and does not fail
  }
}

}  // namespace
