// The back-end image record's starting values and the velocity tuning
// file that overrides its tuning pair.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/TempRoot.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"

namespace {

TEST(BeImgRecordTuning, ValuesFollowEachEqualsSign) {
  struct Case {
    const char* what;
    std::string text;
    int32_t found;
    float a, b;
  };
  const Case cases[] = {
      {"two lines", "x=0.45\ny=0.9\n", 2, 0.45f, 0.9f},
      {"one sign sets a only", "gain = 0.7", 1, 0.7f, -1.0f},
      {"no line feed: to the end", "a=  1.25", 1, 1.25f, -1.0f},
      {"letters give 0", "a=abc\nb=2", 2, 0.0f, 2.0f},
      {"an empty value gives 0", "a=\nb=3", 2, 0.0f, 3.0f},
      {"a third value is ignored", "a=1\nb=2\nc=3", 2, 1.0f, 2.0f},
      {"the number stops at its end", "a=0.5x\r\nb=1e1", 2, 0.5f, 10.0f},
      {"a value over 19 characters is passed over", "a=0.12345678901234567890\nb=4", 2, -1.0f, 4.0f},
      {"nothing", "no values here", 0, -1.0f, -1.0f},
  };
  for (const Case& c : cases) {
    float v[2] = {-1.0f, -1.0f};
    EXPECT_EQ(ParseVelocityTuning(c.text.data(), c.text.size(), v, 2), c.found) << c.what;
    EXPECT_FLOAT_EQ(v[0], c.a) << c.what;
    EXPECT_FLOAT_EQ(v[1], c.b) << c.what;
  }
}

TEST(BeImgRecordTuning, DefaultsTakeTheFileWhenThereIsOne) {
  TempRoot root;
  HBeImgRecord R;
  R.SetDefaults();
  EXPECT_FLOAT_EQ(R.velocityTuning[0], 0.5f);
  EXPECT_FLOAT_EQ(R.velocityTuning[1], 0.8f);
  EXPECT_FLOAT_EQ(R.VelocityTuningProduct(), 0.4f);
  EXPECT_EQ(R.imageRect, (HViewRect{0, 0, 800, 480}));
  EXPECT_EQ(R.grayPalette[0x7F], 0x7F7F7Fu);
  EXPECT_TRUE(R.bTables[0].empty() && R.colourTable.empty() && R.zoomTable.empty());
  root.WriteFile("C:\\VelTDI.txt", "x=0.45\ny=0.9\n");
  R.active = true;
  R.bTables[1].resize(10);
  R.SetDefaults();
  EXPECT_FLOAT_EQ(R.velocityTuning[0], 0.45f);
  EXPECT_FLOAT_EQ(R.velocityTuning[1], 0.9f);
  EXPECT_FALSE(R.active);
  EXPECT_TRUE(R.bTables[1].empty());
  // Only the first 2000 bytes are read: a second value past them is not.
  root.WriteFile("C:\\VelTDI.txt", "a=0.3\n" + std::string(2100, ' ') + "b=0.2\n");
  R.SetDefaults();
  EXPECT_FLOAT_EQ(R.velocityTuning[0], 0.3f);
  EXPECT_FLOAT_EQ(R.velocityTuning[1], 0.8f);
}

}  // namespace
