// The measurement touch pad under the touch manager: the finger's movement
// as caliper steps, the knob and set/leave buttons, and dragging by the title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TouchFixture.h"
#include "zivudid/application/Gui/TouchScreen/HMeasPanel.h"
#include "zivudid/application/Gui/TouchScreen/HTouchButton.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/simulator/HInputEventRing.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

// The measurement layer: every mail with its data.
class LayerStub : public HObject {
 public:
  explicit LayerStub(HObject* parent) : HObject(parent, MEAS_LAYER_ID) {}
  void OnMail(HMessage& r) override { mails.push_back({r.mailId, r.data}); }
  std::vector<std::pair<int32_t, intptr_t>> mails;
};

class MeasPanelTest : public TouchTest {
 protected:
  MeasPanelTest() : layer(App()) {
    HLayoutInfoFile::Instance().SetValue("MEAS_PANEL_WIDTH", 320);
    HLayoutInfoFile::Instance().SetValue("MEAS_PANEL_HEIGHT", 300);
    SetTouchPanelMaker(TOUCH_MEAS_PANEL_ID, &MakeMeasPanel);
    MakeManager();
    panel = dynamic_cast<HMeasPanel*>(FindObjectById(TOUCH_MEAS_PANEL_ID));
  }
  ~MeasPanelTest() override {
    DropManager();
    SetTouchPanelMaker(TOUCH_MEAS_PANEL_ID, nullptr);
  }
  void ShowPanel() {
    Mail(TOUCH_MAIL_MEAS_PANEL, 1);
    Settle();
  }
  void TapKey(int32_t id) {
    auto* key = dynamic_cast<HWidget*>(panel->FindChildById(id));
    ASSERT_NE(key, nullptr) << id;
    const int32_t x = key->GetX() + key->GetWidth() / 2, y = key->GetY() + key->GetHeight() / 2;
    Touch(0x403a, x, y);
    Touch(0x403b, x, y);
  }

  LayerStub layer;
  HMeasPanel* panel = nullptr;
};

TEST_F(MeasPanelTest, AFingerOnThePadMovesTheCaliperByHalfItsMovement) {
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->IsShown());
  ShowPanel();
  ASSERT_TRUE(panel->IsShown());
  EXPECT_EQ(panel->GetX(), 1000);
  EXPECT_EQ(panel->GetY(), 70);
  const int32_t x = panel->GetX() + 160, y = panel->GetY() + 150;  // the pad, between the buttons
  Touch(0x403a, x, y);
  EXPECT_TRUE(panel->IsPadActive());
  Touch(0x4039, x + 7, y - 4);
  Touch(0x4039, x + 7, y - 4);  // the same place again: nothing
  Touch(0x4039, x + 6, y - 4);  // -1 / 2 is 0
  Touch(0x403b, x + 6, y - 4);
  EXPECT_FALSE(panel->IsPadActive());
  // dx 3, dy -2: dy in the high half, dx in the low.
  const intptr_t step = static_cast<int32_t>(0xFFFE0003u);
  EXPECT_EQ(layer.mails, (std::vector<std::pair<int32_t, intptr_t>>{{26622, step}, {26619, step}, {26622, 0}, {26619, 0}}));
  Mail(TOUCH_MAIL_MEAS_PANEL, 0);
  EXPECT_FALSE(panel->IsShown());
}

TEST_F(MeasPanelTest, TheButtonsTurnTheKnobConfirmAndLeave) {
  ShowPanel();
  ResetInputRing();
  TapKey(MEAS_PANEL_ROTATE_UP);
  TapKey(MEAS_PANEL_ROTATE_DOWN);
  std::vector<int32_t> codes;
  HInputEvent e;
  while (PopInputEvent(e)) {
    EXPECT_EQ(e.type, 13);
    EXPECT_EQ(e.value, 4097);
    codes.push_back(e.code);
  }
  EXPECT_EQ(codes, (std::vector<int32_t>{1, -1}));
  TapKey(MEAS_PANEL_SET);
  EXPECT_EQ(layer.mails, (std::vector<std::pair<int32_t, intptr_t>>{{26622, 0}, {26620, 0}}));
}

TEST_F(MeasPanelTest, DraggingTheTitleByTouchMovesThePanelAndSendsNoPadMails) {
  ShowPanel();
  HDialogTitle* title = panel->GetTitle();
  const int32_t x = title->GetX() + 100, y = title->GetY() + 20;
  Touch(0x403a, x, y);
  EXPECT_TRUE(panel->IsMovingByTouch());
  Touch(0x4039, x - 50, y + 30);
  Touch(0x403b, x - 50, y + 30);
  EXPECT_FALSE(panel->IsMovingByTouch());
  // The panel follows centred under the finger and stays on the screen.
  EXPECT_EQ(panel->GetX(), x - 50 - 160);
  EXPECT_EQ(panel->GetY(), 0);
  EXPECT_TRUE(layer.mails.empty());
}

}  // namespace
