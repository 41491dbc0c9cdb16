// The product's branding server: its answers by mail, and the pictures of
// the configuration folder taken only in their fixed geometry (BMPs written
// by PIL, bottom-up and top-down).
#include <gtest/gtest.h>

#include "src/kernel/HEnvironmentConfig.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/maintenance/HMaintConfigServer.h"

namespace {

class MaintConfigServer : public ::testing::Test {
 protected:
  MaintConfigServer() { HEnvironmentConfig::Instance().Reset(); }
  ~MaintConfigServer() override { HEnvironmentConfig::Instance().Reset(); }
  // A 24-bit BMP of that size; a negative height stores it top-down.
  bool Bitmap(const std::string& path, int32_t width, int32_t height) {
    const std::string script =
        "import sys,struct\nfrom PIL import Image\n"
        "w,h=int(sys.argv[2]),int(sys.argv[3])\n"
        "Image.new('RGB',(w,abs(h)),(200,40,10)).save(sys.argv[1])\n"
        "if h<0:\n"
        "  d=bytearray(open(sys.argv[1],'rb').read()); d[22:26]=struct.pack('<i',h); open(sys.argv[1],'wb').write(d)\n";
    root.WriteFile(path, "");
    return RunProgram({Python3(), "-c", script, root.Host(path), std::to_string(width), std::to_string(height)}).status == 0;
  }
  intptr_t Ask(int32_t mail, uint16_t param = 9, intptr_t data = 0) { return sender.SendMail(270, mail, param, data); }
  TempRoot root;
  HObject sender;
};

TEST_F(MaintConfigServer, PicturesCountOnlyInTheirOwnSizeAndDepthInEitherRowOrder) {
  struct Case {
    int32_t width, height, key;
    bool ok;
  } cases[] = {{100, 45, 4, true}, {100, -45, 4, true}, {100, 46, 4, false}, {24, 24, 7, true}, {24, 24, 5, false}};
  for (const Case& c : cases) {
    ASSERT_TRUE(Bitmap("C:\\cfg\\x.bmp", c.width, c.height)) << "PIL";
    EXPECT_EQ(CheckBitmapFile("C:\\cfg\\x.bmp", c.key), c.ok) << c.width << "x" << c.height << " key " << c.key;
  }
  EXPECT_FALSE(CheckBitmapFile("C:\\cfg\\none.bmp", 4));
  EXPECT_EQ(FindLogoGeometry(9), nullptr);
  EXPECT_STREQ(MaintErrorText(3), "Failure in verifying product logo bitmap file!");
  EXPECT_STREQ(MaintErrorText(15), "");
}

TEST_F(MaintConfigServer, AnswersQueriesOfItsOwnParameterWithTheFolderPictures) {
  root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\nCONFIG_SCRIPT_FILE_DIR=C:\\cfg\\\n");
  HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
  HEnvironmentConfig::Instance().Load();
  ASSERT_TRUE(Bitmap("C:\\cfg\\logo.bmp", 100, 45));
  ASSERT_TRUE(Bitmap("C:\\cfg\\Probe.bmp", 24, 24));
  ASSERT_TRUE(Bitmap("C:\\cfg\\Tissue_Probe.bmp", 24, 25));
  HMaintConfigServer server(nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(Ask(572, 9, 0)), "M5");
  EXPECT_STREQ(reinterpret_cast<const char*>(Ask(570)), kConfigManufacturer);
  EXPECT_EQ(Ask(574), 1);
  const auto* logo = reinterpret_cast<const HDIB*>(Ask(573));
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->GetWidth(), 100);
  EXPECT_EQ(logo->GetHeight(), 45);
  // The picture's pixels: PIL's colour, blue byte first.
  EXPECT_EQ(logo->GetBits()[0], 10);
  EXPECT_EQ(logo->GetBits()[2], 200);
  EXPECT_NE(Ask(571, 9, 0), 0);
  EXPECT_EQ(Ask(571, 9, 1), 0);  // the wrong size
  EXPECT_EQ(Ask(571, 9, 4), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(Ask(623)), "C:\\cfg\\Lumor_main_vet.bmp");
  EXPECT_EQ(Ask(652), 0);
  EXPECT_EQ(Ask(575), 0);
  EXPECT_EQ(Ask(572, 8, 0), 0);
}

}  // namespace
