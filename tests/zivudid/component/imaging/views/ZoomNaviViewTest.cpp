// The display zoom's finder on the navigation thumbnail: the thumbnail shows
// the whole picture's middle at its height, and a corner beyond it is drawn
// on its edge (one pixel inside at the left and top), while the rectangle
// published for the picture's cutting is the finder before that.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/image/HBeGeomTransPara.h"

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

// The touch screen's handle over the thumbnail pans the zoomed picture by
// four times the finger's travel and a pointer drag by six; a finger still
// within two pixels each way pans nothing, and its travel counts at the
// next move that passes.
TEST(ZoomNaviRect, DragsPanTheCurrentBImageByTheirTravel) {
  class BImage : public HObject {
   public:
    BImage() : HObject(nullptr, B_TRANSMITTER_ID) {}
    void OnMail(HMessage& r) override {
      if (r.mailId != HBeGeomTransPara::kGestureMail || (r.param & 0xFF) != HBeGeomTransPara::kGesturePan) return;
      pans.emplace_back(static_cast<int16_t>(r.data & 0xFFFF), static_cast<int16_t>((r.data >> 16) & 0xFFFF));
    }
    std::vector<std::pair<int32_t, int32_t>> pans;
  } image;
  HZoomImageViewRect rect(nullptr, -1, 0, 0, 160, 120);
  auto at = [](int32_t x, int32_t y) {
    HMessage m{};
    m.data = static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                                   static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16);
    return m;
  };
  using Pans = std::vector<std::pair<int32_t, int32_t>>;
  HMessage m = at(100, 100);
  rect.OnTouchDown(m);
  for (auto [x, y] : {std::pair{102, 98}, std::pair{98, 102}}) {
    m = at(x, y);
    rect.OnTouchMove(m);
  }
  EXPECT_EQ(image.pans, Pans{}) << "a finger held still";
  m = at(103, 99);
  rect.OnTouchMove(m);
  m = at(90, 99);
  rect.OnTouchMove(m);
  EXPECT_EQ(image.pans, (Pans{{12, -4}, {-52, 0}}));
  m = at(90, 99);
  rect.OnPointerUp(m);
  m = at(60, 60);
  rect.OnTouchMove(m);
  EXPECT_EQ(image.pans.size(), 2u) << "the finger lifted";

  image.pans.clear();
  m = at(10, 10);
  rect.OnMouseMove(m);
  rect.OnLButtonDown(m);
  m = at(11, 8);
  rect.OnMouseMove(m);
  rect.OnMouseLeave();
  m = at(30, 30);
  rect.OnMouseMove(m);
  EXPECT_EQ(image.pans, (Pans{{6, -12}})) << "a drag ends as the pointer leaves";
}

}  // namespace
