/*
 * Checks the report screen helpers: where an image save area lands for a format, what text an exam
 * state gives, and how a text buffer is emptied.
 */
#include <gtest/gtest.h>

#include <string>

#include "zivudid/application/report/HReportScreenHelpers.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HRegion.h"

namespace {

// Each screen format's area keeps its size and sits where the layout file
// puts it; a format outside the three leaves the rectangle as it was.
TEST(ReportScreenHelpers, SaveAreasFollowTheLayoutAndOtherFormatsLeaveTheRectangle) {
  HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
  // Wanted corners are position plus size: format 0 at (10, 20) ends at (1110, 620), so its area
  // is 1100 by 600, not the 800 by 600 in its key.
  const struct {
    int32_t format;
    const char *xKey, *yKey;
    HRect want;
  } kCases[] = {
      {0, "IMAGE_SAVE_AREA_800_600_POSI_X", "IMAGE_SAVE_AREA_800_600_POSI_Y", HRect(10, 20, 1110, 620)},
      {1, "IMAGE_SAVE_AREA_1024_768_POSI_X", "IMAGE_SAVE_AREA_1024_768_POSI_Y", HRect(10, 20, 1378, 788)},
      {2, "IMAGE_SAVE_AREA_640_480_POSI_X", "IMAGE_SAVE_AREA_640_480_POSI_Y", HRect(10, 20, 946, 564)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.format);
    layout.SetValue(c.xKey, 10);
    layout.SetValue(c.yKey, 20);
    HRect area(1, 2, 3, 4);
    EXPECT_EQ(GetImageSaveArea(c.format, area), 10);
    EXPECT_EQ(area, c.want);
    // The layout is one shared instance, so 10 and 20 must not stay behind for later tests.
    layout.SetValue(c.xKey, 0);
    layout.SetValue(c.yKey, 0);
  }
  for (int32_t format : {3, -1}) {
    HRect area(1, 2, 3, 4);
    // The result is still the left edge, here the untouched 1.
    EXPECT_EQ(GetImageSaveArea(format, area), 1) << format;
    EXPECT_EQ(area, HRect(1, 2, 3, 4)) << format;
  }
}

TEST(ReportScreenHelpers, ExamStatesAreNamedOthersGetNoNameAndACellCanBeCleared) {
  const char* const kNames[] = {"End Exam", "Paused", "Canceled", "Active"};
  for (int32_t state = 0; state < 4; ++state) EXPECT_STREQ(GetExamStateName(state), kNames[state]);
  EXPECT_STREQ(GetExamStateName(4), "");
  EXPECT_STREQ(GetExamStateName(-1), "");
  char text[8] = "kept";
  // A size of 0 still empties the text.
  ClearTextBuffer(nullptr, text, 0);
  EXPECT_STREQ(text, "");
  // Passes by returning without a crash on a null buffer.
  ClearTextBuffer(nullptr, nullptr, 8);
}

}  // namespace
