// The product's branding server: its answers by mail, and the pictures of
// the configuration folder taken only in their fixed geometry (BMPs written
// by PIL, bottom-up and top-down).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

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

// A pack holds the picture's geometry before its pixels; the picture made
// from it shows the pack's own pixels. A pack shorter than its header says,
// or of no picture's geometry, gives none.
TEST(LogoPack, APackedPictureComesBackOverThePacksPixelsAndAShortPackGivesNone) {
  std::vector<uint8_t> pixels(size_t(3) * 2 * 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + 1);
  const HDIB picture(2, 3, 24, pixels.data());
  std::vector<uint8_t> pack(5, 0xEE);
  PackDib(picture, pack);
  ASSERT_EQ(pack.size(), 12 + pixels.size());
  EXPECT_EQ(std::vector<uint8_t>(pack.begin(), pack.begin() + 12),
            (std::vector<uint8_t>{3, 0, 0, 0, 2, 0, 0, 0, 24, 0, 0, 0}));
  std::unique_ptr<HDIB> back = MakeDibFromPack(pack);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetWidth(), 3);
  EXPECT_EQ(back->GetHeight(), 2);
  EXPECT_EQ(back->GetBitCount(), 24);
  EXPECT_EQ(back->GetBits(), pack.data() + 12);
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), back->GetBits()));

  std::vector<uint8_t> shorter(pack.begin(), pack.end() - 1);
  EXPECT_EQ(MakeDibFromPack(shorter), nullptr);
  std::vector<uint8_t> odd = pack;
  odd[8] = 23;  // no picture has 23 bits a pixel
  EXPECT_EQ(MakeDibFromPack(odd), nullptr);
  std::vector<uint8_t> taller = pack;
  taller[4] = 100;  // 100 rows the bytes do not hold
  EXPECT_EQ(MakeDibFromPack(taller), nullptr);
  std::vector<uint8_t> huge = pack;
  huge[3] = 0x40;  // a width of a billion pixels
  EXPECT_EQ(MakeDibFromPack(huge), nullptr);
  std::vector<uint8_t> header(pack.begin(), pack.begin() + 11);
  EXPECT_EQ(MakeDibFromPack(header), nullptr);
}

// Config's set: every picture is checked first, and only a whole set
// replaces the configuration folder, by rename of a staged copy.
TEST_F(MaintConfigServer, AProductSetReplacesTheConfigurationFolderOnlyWhenEveryPictureFits) {
  root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\nCONFIG_SCRIPT_FILE_DIR=C:\\cfg\\\n");
  HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
  HEnvironmentConfig::Instance().Load();
  root.WriteFile("C:\\cfg\\old.bmp", "the set in use");
  const struct {
    const char* name;
    int32_t width, height;
  } set[] = {{"logo.bmp", 100, 46},         {"Lumor_main_vet.bmp", 1024, 768}, {"Probe.bmp", 24, 24},
             {"Non_Probe.bmp", 24, 24},     {"Constrst_Probe.bmp", 24, 24},    {"Tissue_Probe.bmp", 24, 24}};
  for (const auto& picture : set) ASSERT_TRUE(Bitmap(std::string("E:\\set\\") + picture.name, picture.width, picture.height));
  root.WriteFile("E:\\set\\product.PCF", "");
  // A product logo one row too tall: its code alone, and nothing moves.
  HMaintResourceManager check;
  ASSERT_TRUE(check.Load("E:\\set\\"));
  EXPECT_FALSE(check.VerifyBitmaps());
  EXPECT_EQ(check.Errors(), (std::set<int32_t>{3}));
  EXPECT_EQ(sender.SendMail(270, HMaintConfigServer::MAIL_APPLY_CONFIG, 0,
                            reinterpret_cast<intptr_t>("E:\\set\\product.PCF")),
            0) << "no server yet";
  HMaintConfigServer server(nullptr);
  EXPECT_EQ(Ask(HMaintConfigServer::MAIL_APPLY_CONFIG, 0, reinterpret_cast<intptr_t>("E:\\set\\product.PCF")), 1);
  EXPECT_EQ(root.ReadFile("C:\\cfg\\old.bmp"), "the set in use");

  ASSERT_TRUE(Bitmap("E:\\set\\logo.bmp", 100, 45));
  EXPECT_EQ(Ask(HMaintConfigServer::MAIL_APPLY_CONFIG, 0, reinterpret_cast<intptr_t>("E:\\set\\product.PCF")), 1);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(root.Host("C:\\cfg"))) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Constrst_Probe.bmp", "Lumor_main_vet.bmp", "Non_Probe.bmp", "Probe.bmp",
                                             "Tissue_Probe.bmp", "logo.bmp"}));
  EXPECT_FALSE(std::filesystem::exists(root.Host("C:\\cfg.new")));
  EXPECT_FALSE(std::filesystem::exists(root.Host("C:\\cfg.old")));
  EXPECT_TRUE(CheckBitmapFile("C:\\cfg\\logo.bmp", 4));
}

}  // namespace
