// The PW cursor in the whole running program on the simulated probe with the
// probe's real data: PW shows the line and gate over the live B picture, and
// Update, which hands the scan to the spectrum, keeps the B view with its
// cursor over the last B picture, frozen or not. With colour flow, "Duplex"
// scans the spectrum beside the live colour picture, and the colour box
// and the PW cursor move together.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "AppFixture.h"
#include "UltraSys/ImagingTreeSupport.h"
#include "support/FindBArea.h"
#include "zivudid/application/Gui/HSoftKeyIds.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/Para/HCScanPara.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/imaging/marks/HCDDispRange.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/views/HImageLayer.h"
#include "zivudid/component/imaging/views/HMarkLineShowing.h"
#include "zivudid/component/imaging/views/HMarkLines.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"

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
  PwKeysToPwB();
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

// From B with colour flow: PW shows the cursor over the live colour
// picture, Update hands the scan to the spectrum alone (the colour picture
// stands beside it), and "Duplex" scans both: the spectrum runs beside the
// live colour picture with its box. There the box and the PW cursor are
// linked: the trackball drags the box, the line inside it goes along, and
// the front end takes the box and the line together once the drag pauses.
TEST_F(PwCursorLive, WithColourDuplexRunsTheSpectrumAndTheLineFollowsTheDraggedBox) {
  Pump();
  ASSERT_EQ(Mode(), 0x1101);
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == 8; })) << "B with colour";
  PwKeysToPwB();
  ASSERT_EQ(Mode(), 0x4008);
  Key(SDLK_F6);
  ASSERT_EQ(Mode(), 0x4004);
  EXPECT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == 5; })) << "Update: the spectrum alone";
  HObject sender;
  PressFunctionKey(sender, IMG_FUNC_DUPLEX);
  Pump();
  ASSERT_EQ(Mode(), 0x400C);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == 10; })) << "colour dropped from the duplex scan";
  const auto lines = [] {
    HCineMemoryAccess cine(CINE_KIND_PW, 0);
    return cine && cine->GetFrameCount() > 0 ? cine->GetLastWritten() + 1 : 0;
  };
  const int32_t spectrum = lines();
  EXPECT_TRUE(Eventually([&] { return lines() > spectrum + 10; })) << "the spectrum stands still";
  auto* box = dynamic_cast<HCDispLineRange*>(FindObjectById(HCDispLineRange::kObjectId));
  ASSERT_NE(box, nullptr);
  ASSERT_GT(box->Last(), box->First()) << "no colour box";
  EXPECT_EQ(GetFeParaInfo().C_DispLineStart, static_cast<int32_t>(std::lround(box->First())) + 1)
      << "the front end fires no colour lines in the box";
  const auto ask = [&](int32_t mail) { return static_cast<int32_t>(sender.SendMail(CD_DISP_RANGE_ID, mail, 9, 0)); };
  ASSERT_EQ(ask(CD_LINK_KIND_MAIL), CD_LINK_PW_GATE) << "the box and the PW cursor are not linked";

  // The trackball holds the box: the line near its left edge, then the box
  // dragged to the right in one run of trackball steps, past the line.
  sender.SendMail(CD_DISP_RANGE_ID, CURSOR_D_LINE_MAIL, ParaOp::kSet,
                  static_cast<intptr_t>(std::lround((box->First() + 1.0f) * 16)));
  Pump();
  ASSERT_TRUE(Eventually([&] { return ask(HCDDispRange::kAdjustStateMail) == HCDDispRange::kIdle; }));
  const float placed = static_cast<float>(ask(CURSOR_D_LINE_MAIL)) / 16.0f;
  const float first = box->First(), last = box->Last();
  ASSERT_LT(placed, first + 8.0f) << "the line was not placed near the box's left edge";
  const int32_t colourStart = GetFeParaInfo().C_DispLineStart, zivudidLine = GetFeParaInfo().D_TxLineNum;
  // What the front end holds at each change of the adjust state.
  struct States : HObject {
    States() { SubscribeMail(HCDDispRange::kAdjustStateMail, ANY_SENDER); }
    ~States() override { UnsubscribeAllMails(); }
    void OnMail(HMessage& r) override {
      if (r.mailId == HCDDispRange::kAdjustStateMail)
        seen.push_back({static_cast<int32_t>(r.data), GetFeParaInfo().C_DispLineStart, GetFeParaInfo().D_TxLineNum});
    }
    std::vector<std::array<int32_t, 3>> seen;  // {state, colour line start, Zivudid line}
  } states;
  HObject panel;
  for (int32_t i = 0; i < 4; ++i)
    panel.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, static_cast<intptr_t>(static_cast<uint16_t>(8)));
  const float line = static_cast<float>(ask(CURSOR_D_LINE_MAIL)) / 16.0f;
  ASSERT_GT(box->First(), placed) << "the box was not dragged past the line";
  EXPECT_NEAR(box->Last() - box->First(), last - first, 1.0 / 16) << "the box's width";
  EXPECT_GT(line, placed) << "the line did not follow the box";
  EXPECT_GE(line, box->First()) << "the line is left outside the box";
  EXPECT_LE(line, box->Last()) << "the line is left outside the box";
  ASSERT_TRUE(Eventually([&] { return ask(HCDDispRange::kAdjustStateMail) == HCDDispRange::kIdle; }));
  ASSERT_EQ(states.seen.size(), 3u) << "the drag was not applied once";
  EXPECT_EQ(states.seen[0][0], HCDDispRange::kAdjusting);
  EXPECT_EQ(states.seen[1], (std::array<int32_t, 3>{HCDDispRange::kSettling, colourStart, zivudidLine}))
      << "the front end took the box or the line during the drag";
  EXPECT_EQ(states.seen[2][0], HCDDispRange::kIdle);
  EXPECT_EQ(GetFeParaInfo().C_DispLineStart, static_cast<int32_t>(std::lround(box->First())) + 1)
      << "the front end's colour lines after the drag";
  EXPECT_NE(GetFeParaInfo().D_TxLineNum, zivudidLine) << "the front end's Zivudid line after the drag";
  EXPECT_TRUE(Eventually([&] { return lines() > spectrum + 40; })) << "the spectrum stopped with the drag";
}

}  // namespace
