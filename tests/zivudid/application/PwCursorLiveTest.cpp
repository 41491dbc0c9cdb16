// The PW cursor in the whole running program on the simulated probe with the
// probe's real data: PW shows the line and gate over the live B picture, and
// Update, which hands the scan to the spectrum, keeps the B view with its
// cursor over the last B picture, frozen or not.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>

#include "AppFixture.h"
#include "support/FindBArea.h"
#include "zivudid/application/Gui/HSoftKeyIds.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/views/HImageLayer.h"
#include "zivudid/component/imaging/views/HMarkLineShowing.h"
#include "zivudid/component/imaging/views/HMarkLines.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"

namespace {

class PwCursorLive : public AppFixture {
 protected:
  PwCursorLive() : AppFixture(WithProbeData) {}
  static const HMarkLine* Line() {
    HObject* layer = FindObjectById(IMAGE_LAYER_ID);
    HBImageArea* area = layer ? FindBArea(layer) : nullptr;
    return area && area->GetMarkLines() ? area->GetMarkLines()->GetLine() : nullptr;
  }
  // How far apart (pixels) the points of one layer of the line lie, down
  // the picture; -1 when the layer is empty.
  static int32_t Height(const HMarkLine* line, int32_t layer) {
    const HSinglePtn* points = line->GetLayers()[static_cast<size_t>(layer)];
    if (points->GetPointCount() == 0) return -1;
    int32_t top = 1 << 30, bottom = -(1 << 30);
    for (int32_t i = 0; i < points->GetPointCount(); ++i) {
      top = std::min<int32_t>(top, points->GetPoint(i).y);
      bottom = std::max<int32_t>(bottom, points->GetPoint(i).y);
    }
    return bottom - top;
  }
  static int32_t GateTop(const HMarkLine* line) { return line->GetLayers()[HDMarkLine::GATE_TOP]->GetPoint(0).y; }
  static int32_t GateBottom(const HMarkLine* line) {
    return line->GetLayers()[HDMarkLine::GATE_BOTTOM]->GetPoint(0).y;
  }
};

TEST_F(PwCursorLive, TheLineAndGateStandOverTheBPictureOnBothSidesOfPwB) {
  Pump();
  ASSERT_FALSE(HFeParamCalc::GetInstance()->CurPodDir().empty()) << "the probe's data was not found";
  ASSERT_EQ(Mode(), 0x1101);
  Key(SDLK_F5);
  ASSERT_EQ(Mode(), 0x4008);
  const HMarkLine* line = Line();
  ASSERT_NE(line, nullptr) << "no PW cursor over the live B picture";
  EXPECT_STREQ(line->GetClassName(), "HDMarkLine");
  // Drawn with the probe's geometry: the cursor runs down the picture and
  // the gate's bars lie apart (without geometry every point falls on one).
  EXPECT_GT(Height(line, HDMarkLine::CURSOR), 100);
  ASSERT_GT(line->GetLayers()[HDMarkLine::GATE_TOP]->GetPointCount(), 0);
  ASSERT_GT(line->GetLayers()[HDMarkLine::GATE_BOTTOM]->GetPointCount(), 0);
  const int32_t gate = GateBottom(line) - GateTop(line);
  EXPECT_GT(gate, 0);
  const int32_t cursor = Height(line, HDMarkLine::CURSOR);

  Key(SDLK_F6);
  ASSERT_EQ(Mode(), 0x4004) << "Update: the spectrum side";
  line = Line();
  ASSERT_NE(line, nullptr) << "the B view was taken down with the spectrum running";
  EXPECT_EQ(Height(line, HDMarkLine::CURSOR), cursor) << "the cursor stands where it stood";
  EXPECT_EQ(GateBottom(line) - GateTop(line), gate);
  // Frozen the spectrum is reviewed beside the same B picture; live again
  // it runs on beside it; B gives the live B picture back with its view.
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually(Frozen));
  EXPECT_EQ(Mode(), 0x4004);
  EXPECT_NE(Line(), nullptr) << "the B view was taken down by the freeze";
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  EXPECT_NE(Line(), nullptr) << "the B view was taken down by scanning again";
  Key(SDLK_F1);
  ASSERT_EQ(Mode(), 0x1101);
  EXPECT_EQ(Line(), nullptr) << "single B shows no PW cursor";
  HObject* layer = FindObjectById(IMAGE_LAYER_ID);
  EXPECT_NE(layer ? FindBArea(layer) : nullptr, nullptr) << "no view over the live B picture";
}

}  // namespace
