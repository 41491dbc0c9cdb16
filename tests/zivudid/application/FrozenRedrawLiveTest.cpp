// A frozen B picture in the whole running program on the simulated probe:
// the "Gray Map" and "Colorize Map" keys change the picture on the screen
// there and then, each press drawing it again once, from the frame it
// stands at; a press that changes no display table draws nothing. The cine
// page's "Colorize Map" and "Colorize" tint the picture the mode is about,
// and the Colorize lamp follows the tint.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "LiveDisplayFixture.h"
#include "support/ImageArea.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgDisplayRenderer.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"

namespace {

class FrozenRedraw : public LiveDisplayFixture {
 protected:
  static constexpr int32_t kGrayMapFunction = 53306, kTintFunction = 53303;
  static constexpr int32_t kCineTintMapFunction = 53469, kCineTintFunction = 53468;
  FrozenRedraw() : LiveDisplayFixture(WithProbeDataAndProgramFolder) {}
  static int64_t Rendered() { return HImgDisplayRenderer::GetInstance()->RenderedCount(); }
  static HBCImg* Image() { return dynamic_cast<HBCImg*>(FindObjectById(HBackendControllers::kFirstBImageId)); }
  std::vector<uint32_t> Picture() const { return ScreenArea::Pixels(rect); }
  static bool Tinted(const std::vector<uint32_t>& picture) {
    for (const uint32_t p : picture)
      if (((p >> 16) & 0xFF) != (p & 0xFF)) return true;
    return false;
  }
  static bool ColorizeLit() {
    HFuncItem item;
    GetFuncItemCatalog().Find(item, kCineTintFunction);
    return (item.flags & FUNC_FLAG_OFF) == 0;
  }
  HViewRect rect{};
};

TEST_F(FrozenRedraw, TheMapKeysRedrawTheFrozenPictureOnceAPress) {
  ExpectBImaging(rect);
  ASSERT_NE(Image(), nullptr);
  const int64_t live = Rendered();
  ASSERT_TRUE(Eventually([&] { return Rendered() > live + 3; })) << "no pictures come";
  ToggleFreeze();
  ASSERT_TRUE(Eventually(Frozen));
  ASSERT_FALSE(Image()->IsLive());
  Pump();
  const int64_t frozen = Rendered();
  const std::vector<uint32_t> before = Picture();

  // The batch ends after the thread drew the picture again: nothing is
  // waited for.
  const int32_t map = Image()->GetDispParaRec().graySelection;
  Press(kGrayMapFunction);
  ASSERT_NE(Image()->GetDispParaRec().graySelection, map);
  EXPECT_EQ(Rendered(), frozen + 1) << "not drawn again once";
  const std::vector<uint32_t> mapped = Picture();
  EXPECT_NE(mapped, before) << "the frozen picture kept its old map";
  EXPECT_FALSE(Tinted(mapped));

  Press(kTintFunction);
  ASSERT_NE(Image()->GetDispParaRec().pseudoColorOn, 0);
  EXPECT_EQ(Rendered(), frozen + 2);
  EXPECT_TRUE(Tinted(Picture())) << "the tint did not reach the frozen picture";

  // The picture is drawn again from the frame it stands at: stepped past
  // the last tint and round to the first map, it is the picture of before.
  const int64_t tinted = Rendered();
  int32_t presses = 0;
  for (; Image()->GetDispParaRec().pseudoColorOn != 0 && presses < 40; ++presses) Press(kTintFunction);
  for (; Image()->GetDispParaRec().graySelection != map && presses < 80; ++presses) Press(kGrayMapFunction);
  ASSERT_EQ(Image()->GetDispParaRec().pseudoColorOn, 0);
  ASSERT_EQ(Image()->GetDispParaRec().graySelection, map);
  EXPECT_EQ(Rendered(), tinted + presses);
  EXPECT_EQ(Picture(), before);

  // The cine page's keys reach the B picture's tint: the map key chooses
  // the first tint and switches it on, the switch turns it off again.
  EXPECT_FALSE(ColorizeLit());
  Press(kCineTintMapFunction);
  EXPECT_EQ(Image()->GetDispParaRec().pseudoColorOn, 1);
  EXPECT_EQ(Image()->GetDispParaRec().pseudoColorMap, 1);
  EXPECT_TRUE(Tinted(Picture())) << "the cine page's map key did not tint the frozen picture";
  EXPECT_TRUE(ColorizeLit());
  Press(kCineTintFunction);
  EXPECT_EQ(Image()->GetDispParaRec().pseudoColorOn, 0);
  EXPECT_EQ(Picture(), before);
  EXPECT_FALSE(ColorizeLit());
  EXPECT_EQ(Rendered(), tinted + presses + 2);

  // No display table changed, nothing drawn.
  const int64_t still = Rendered();
  Pump();
  EXPECT_EQ(Rendered(), still);
}

}  // namespace
