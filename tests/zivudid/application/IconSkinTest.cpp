#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "src/kernel/HEnvironmentConfig.h"
#include "support/TempRoot.h"
#include "zivudid/application/HIconSkin.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"

namespace {

class IconSkin : public ::testing::Test {
 protected:
  IconSkin() { HEnvironmentConfig::Instance().Reset(); }
  ~IconSkin() override {
    HIconLib::Instance().Clear();
    HIconLib::Instance().SetParser(nullptr);
    HEnvironmentConfig::Instance().Reset();
  }
  // The shipped progress pictures into the start-up folder of the root.
  void CopyShippedPictures() {
    for (const char* name : {"StartupProgress_BackGround.bmp", "StartupProgress_FrontGround.bmp"}) {
      std::ifstream in(std::string(HALCYRA_SOURCE_DIR) + "/data/resources/res/startup/" + name, std::ios::binary);
      ASSERT_TRUE(in) << name;
      root.WriteFile(std::string("C:\\Corbanite\\res\\startup\\") + name,
                     std::string(std::istreambuf_iterator<char>(in), {}));
    }
  }
  TempRoot root;
};

TEST_F(IconSkin, SkinSettingsNameTheirFolderKeys) {
  EXPECT_STREQ(SkinFolderKey(0), "CLASSIC");
  EXPECT_STREQ(SkinFolderKey(2), "WINDOWS");
  for (int32_t other : {1, 3, -1}) EXPECT_STREQ(SkinFolderKey(other), "CAPSULE") << other;
}

TEST_F(IconSkin, StartUpLoadsTheProgressPicturesThenTheSkin) {
  CopyShippedPictures();
  root.WriteFile("C:\\Corbanite\\res\\windows\\placeholder.txt", "");
  root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini",
                 "[CONFIG]\nCONFIG_SCRIPT_FILE_DIR=C:\\Corbanite\\res\\startup\\\n"
                 "CLASSIC=C:\\Corbanite\\res\\startup\\\nWINDOWS=C:\\Corbanite\\res\\windows\\\n");
  HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
  HEnvironmentConfig::Instance().Load();

  ASSERT_TRUE(LoadStartupPictures());
  HImage* back = HIconLib::Instance().GetIcon("StartupProgress_BackGround", true);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetWidth(), 64);
  EXPECT_EQ(back->GetHeight(), 18);

  // The skin follows without destroying what the start-up screen shows.
  SetupIconSkin(2, false);
  EXPECT_EQ(HIconLib::Instance().GetIcon("StartupProgress_BackGround", true), back);
  for (const char* name : {"IconPlay", "IconPause", "RectGenerator_Pic", "IconVolumePro"})
    EXPECT_NE(HIconLib::Instance().GetIcon(name, true), nullptr) << name;

  // A change of skin starts afresh: the skin folder has no progress pictures.
  SetupIconSkin(2, true);
  EXPECT_EQ(HIconLib::Instance().GetIcon("StartupProgress_BackGround", true), nullptr);
  EXPECT_NE(HIconLib::Instance().GetIcon("IconPlay", true), nullptr);
}

TEST_F(IconSkin, MissingPicturesAreReportedNotFatal) {
  EXPECT_FALSE(LoadStartupPictures());  // nothing configured
  StartIconLibrary(0);
  EXPECT_NE(HIconLib::Instance().GetIcon("IconStop", true), nullptr);
}

}  // namespace
