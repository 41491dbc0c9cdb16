// The application's body-mark preset interface against the layout values
// and settings it reads: the image area's edges and the configuration
// values the body-mark layer starts from.
#include <gtest/gtest.h>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/Gui/HBodyMarkPresetParamImp.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

class BodyMarkPresetParam : public ::testing::Test {
 protected:
  BodyMarkPresetParam() { HLayoutInfoFile::Instance().Clear(); }
  ~BodyMarkPresetParam() override {
    HLayoutInfoFile::Instance().Clear();
    BodyMarkConfig() = HBodyMarkConfig{};
  }
  static void Set(const char* name, int32_t value) { HLayoutInfoFile::Instance().SetValue(name, value); }
  HBodyMarkPresetParamInterfaceImp imp;
};

TEST_F(BodyMarkPresetParam, TheImageAreaIsHalfOpenAndReadAtEveryCall) {
  EXPECT_FALSE(imp.IsInImageArea({0, 0})) << "without layout values no point is inside";
  Set("IMAGE_AREA_POSI_X", 0);
  Set("IMAGE_AREA_POSI_Y", 0);
  Set("IMAGE_AREA_WIDTH", 640);
  Set("IMAGE_AREA_HEIGHT", 480);
  const struct {
    int16_t x, y;
    bool inside;
  } cases[] = {{0, 0, true}, {639, 479, true}, {640, 0, false}, {0, 480, false}, {-1, 10, false}};
  for (const auto& c : cases) EXPECT_EQ(imp.IsInImageArea({c.x, c.y}), c.inside) << c.x << "," << c.y;
  Set("IMAGE_AREA_POSI_X", 100);
  EXPECT_FALSE(imp.IsInImageArea({0, 0})) << "a moved area counts at once";
  EXPECT_TRUE(imp.IsInImageArea({739, 0}));
}

TEST_F(BodyMarkPresetParam, InitTakesTheColoursOnlyWhenTheFirstIsSet) {
  Set("BodyMarkFirstColor", 77);
  imp.Init();
  const HBodyMarkConfig& c = BodyMarkConfig();
  EXPECT_EQ(c.itemColour, 1u);
  EXPECT_EQ(c.firstItemColour, 2u) << "the item colour is 0: the built-in colours stay";
  EXPECT_EQ(c.browserItemColour, 4u);
  EXPECT_EQ(c.browserItemWidth, 57);
  EXPECT_EQ(c.browserItemsPerPage, 9);
  ASSERT_NE(c.pictureFolder, nullptr);
  const char* setting = HEnvironmentConfig::Instance().GetValue("BMKDATAPATH_VET");
  EXPECT_STREQ(c.pictureFolder, setting ? setting : "C:\\T7\\app\\bodymark_vet\\");

  Set("BodyMarkItemColor", 0xFF00FF);
  imp.Init();
  EXPECT_EQ(c.itemColour, 0xFF00FFu);
  EXPECT_EQ(c.firstItemColour, 77u);
  EXPECT_EQ(c.browserItemColour, 0u) << "a missing key reads as 0 once the first is set";
  EXPECT_EQ(imp.GetPresetLibraryOffset(), -1);
}

}  // namespace
