// The ECG area's sync mark: a magenta triangle on the trace's zero line, in
// the band the engine keeps inside the image, shown while the trace is.
#include <gtest/gtest.h>

#include "FakeViewImage.h"
#include "OverlayGeometry.h"
#include "zivudid/component/imaging/views/HEcgImageArea.h"

namespace {

TEST(EcgSyncMarkRow, TheMarkStandsOnTheZeroLineOfTheBandInItsImage) {
  struct Case {
    const char* what;
    float scale;
    int32_t y, height, position, sample;
    int32_t row;
  };
  for (const Case& c : {Case{"half way", 1.0f, 100, 200, 10, 0, 158},
                        Case{"at the foot, the band held inside", 1.0f, 100, 200, 0, 0, 194},
                        Case{"at the top, the band held inside", 1.0f, 100, 200, 20, 0, 131},
                        Case{"a sample lifts it", 1.0f, 100, 200, 10, 50, 108},
                        Case{"a tall image", 1.0f, 60, 548, 5, 0, 469}}) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(EcgSyncMarkRow(c.scale, c.y, c.height, c.position, c.sample), c.row);
  }
}

class EcgAreaTest : public ::testing::Test {
 protected:
  EcgAreaTest() {
    face.id = 3756;
    face.type = 4;
    face.y = 100;
    face.height = 200;
  }
  void Mail(int32_t mailId, uint16_t param, intptr_t data = 0) {
    HMessage change(nullptr, 0, mailId, param, data);
    area.OnMail(change);
  }
  FakeFaceBase<HViewImgQuery> face;
  HGraphGroup view{nullptr, -1, 0, 0, 1368, 768};
  HEcgArea area{&view, -1, &face};
};

TEST_F(EcgAreaTest, TheCineCursorBringsAnOutlinedTriangleAndTakesItAway) {
  EXPECT_EQ(area.GetSyncMark(), nullptr);
  Mail(HEcgArea::kShown, 0, 1);  // no mark yet: nothing to show
  Mail(HEcgArea::kCineCursor, 1);
  ASSERT_NE(area.GetSyncMark(), nullptr);
  const HSinglePtn* triangle = area.GetSyncMark()->GetTriangle();
  EXPECT_EQ(triangle->GetColor() & 0xFFFFFF, HEcgSyncMark::kColour);
  // No image to read: hidden (the program's screen shows it with the
  // trace), where it was made.
  EXPECT_FALSE(triangle->IsShown());
  const int32_t x = triangle->GetRect().left, y = triangle->GetRect().top;
  const PointSet want = {{x, y},     {x + 1, y},     {x + 2, y},     {x + 3, y},     {x + 4, y},     {x + 5, y},
                         {x + 6, y}, {x + 1, y + 1}, {x + 5, y + 1}, {x + 2, y + 2}, {x + 4, y + 2}, {x + 3, y + 3}};
  EXPECT_EQ(PointsOf(triangle), want);
  area.GetSyncMark()->MoveTo(40, 158);
  EXPECT_EQ(triangle->GetRect().left, area.GetRect().left + 40);
  EXPECT_EQ(triangle->GetRect().top, area.GetRect().top + 158);
  // The cursor gone, the mark goes; back, a new one comes.
  Mail(HEcgArea::kCineCursor, 0);
  EXPECT_EQ(area.GetSyncMark(), nullptr);
  Mail(HEcgArea::kCineCursor, 1);
  EXPECT_NE(area.GetSyncMark(), nullptr);
}

}  // namespace
