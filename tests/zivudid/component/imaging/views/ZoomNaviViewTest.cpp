// The display zoom's finder on the navigation thumbnail: the thumbnail shows
// the whole picture's middle at its height, and a corner beyond it is drawn
// on its edge (one pixel inside at the left and top), while the rectangle
// published for the picture's cutting is the finder before that.
#include <gtest/gtest.h>

#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"

namespace {

using Finder = HPostZoomImageView::FinderRect;

TEST(ZoomNaviFinder, TheZoomWindowStandsOnTheThumbnailInsideItsEdges) {
  // A 160 x 120 thumbnail at (0, 480): a quarter pixel a picture unit, its
  // width the picture's middle 640 units (80 to 720).
  const HRect thumbnail(0, 480, 160, 600);
  struct Case {
    const char* what;
    int32_t window[4];
    Finder published, drawn;
  };
  const Case cases[] = {
      {"inside", {200, 120, 600, 360}, {30, 510, 129, 569}, {30, 510, 129, 569}},
      {"beyond the left edge", {0, 0, 400, 240}, {-20, 480, 79, 539}, {1, 480, 79, 539}},
      {"beyond the right and bottom edges", {400, 240, 800, 480}, {80, 540, 179, 599}, {80, 540, 159, 599}},
      {"at 1.2 times about the middle", {67, 40, 733, 440}, {-3, 490, 163, 589}, {1, 490, 159, 589}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HPostZoomImageView::FinderOf(c.window, thumbnail, false), c.published);
    EXPECT_EQ(HPostZoomImageView::FinderOf(c.window, thumbnail, true), c.drawn);
  }
}

}  // namespace
