// An adjustable parameter row on the headless desktop, through the real
// input managers: a click takes the knob (and the trackball) for the row,
// whose knob steps go to the probe terminal as steps of the row's function;
// a second click, three seconds, the knob's loss or freezing end it. A
// touch drag steps once per move beyond nine pixels. Knob and touch events
// the row does not own go to its parent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HDeviceMails.h"
#include "src/kernel/HInputMails.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/imaging/views/HImageParameterItem.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/arch/HWlanProbeKeys.h"

namespace {

constexpr int32_t kRowFunction = 0xD7F1;

// The probe terminal: the steps it is handed, as "function/direction/action".
class StepRecorder : public HObject {
 public:
  StepRecorder() : HObject(nullptr, WIRELESS_PROBE_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId != MAIL_PROBE_PARAMETER || r.param != WLAN_PROBE_KEY_CODE || !r.data) return;
    const auto* k = reinterpret_cast<const HProbeKeyRecord*>(r.data);
    steps.push_back(std::to_string(k->itemId) + "/" + std::to_string(k->value) + "/" + std::to_string(k->action));
  }
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(steps);
    return out;
  }
  std::vector<std::string> steps;
};

// The row's parent: the input the row passes on, as "mail id".
class RowParent : public HGraphGroup {
 public:
  explicit RowParent(HObject* parent) : HGraphGroup(parent, -1, 0, 0, 1368, 768) {}
  void OnChildNotify(HChildMessage& r) override {
    if (r.mailId != HImageParameterItem::kUnownedInputNotice) {
      HGraphGroup::OnChildNotify(r);
      return;
    }
    const auto* input = reinterpret_cast<const HImageParameterItem::HUnownedInput*>(r.data);
    passed.push_back(input->mail->mailId);
    rows.push_back(input->row);
  }
  std::vector<int32_t> passed;
  std::vector<const HImageParameterItem*> rows;
};

class ImageParameterItemTest : public WidgetHarness {
 protected:
  ImageParameterItemTest() {
    HFuncItem item;
    item.Set(kRowFunction, 0, 0, HFuncItem::kNoReceiver, 0, 0, 0, 0, "Row", 0, "", 0);
    GetFuncItemCatalog().AddItem(item);
    parent = new RowParent(SystemLayer());
    parent->Show();
    layout.visible = true;
    layout.text = "Gain";
    layout.Place(100, 100, 120, 20);
    row = new HImageParameterItem(parent, -1, layout, kRowFunction);
    row->Show();
    Settle();
  }
  ~ImageParameterItemTest() override {
    delete row;
    delete parent;
    GetFuncItemCatalog().RemoveItem(kRowFunction);
  }
  void ClickRow() { Click(160, 110); }
  void Knob(uint16_t direction) {
    App()->PostMail(KNOB_MANAGER_ID, INPUT_MAIL_KNOB_STEP, direction, 1);
    Settle();
  }
  void Touch(int32_t mail, int32_t x, int32_t y) {
    App()->SendMail(TOUCH_MANAGER_ID, mail, 0, PackData(y, x));
    Settle();
  }
  // The row's pixels on the screen in its active background.
  int32_t ActivePixels() {
    int32_t n = 0;
    for (uint32_t p : Capture(HRect(100, 100, 220, 120))) n += (p & 0xFFFFFF) == (layout.activeBackColor & 0xFFFFFF);
    return n;
  }
  // The clock moved on, and the loop ran on it.
  void Wait(uint32_t us) {
    m_clock.Advance(us);
    Settle();
  }

  StepRecorder terminal;
  HValueItemLayout layout;
  RowParent* parent = nullptr;
  HImageParameterItem* row = nullptr;
  const std::string up = std::to_string(kRowFunction) + "/1/4", down = std::to_string(kRowFunction) + "/-1/4";
};

TEST_F(ImageParameterItemTest, AClickTakesTheKnobWhoseStepsDriveTheRowsFunctionUntilASecondClick) {
  Knob(2);
  EXPECT_TRUE(terminal.Take().empty()) << "an idle row takes no knob steps";
  EXPECT_EQ(ActivePixels(), 0);
  ClickRow();
  ASSERT_TRUE(row->IsAdjusting());
  EXPECT_EQ(row->GetBackColor(), layout.activeBackColor);
  EXPECT_EQ(row->GetFontColor(), layout.activeForeColor);
  EXPECT_GT(ActivePixels(), 120 * 20 / 2) << "the row's active background";
  Knob(2);
  Knob(3);
  Knob(2);
  EXPECT_EQ(terminal.Take(), (std::vector<std::string>{up, down, up}));
  EXPECT_TRUE(parent->passed.empty());

  // The trackball is the row's: the cursor moves, and goes back where the
  // click left it when the second click ends the adjusting.
  const int16_t x = PointerXNow(), y = PointerYNow();
  MovePointer(400, 300);
  LeftDown();
  LeftUp();
  EXPECT_FALSE(row->IsAdjusting());
  EXPECT_EQ(row->GetBackColor(), layout.backColor);
  EXPECT_EQ(row->GetFontColor(), layout.foreColor);
  EXPECT_FALSE(row->IsTimerArmed());
  EXPECT_EQ(ActivePixels(), 0);
  EXPECT_EQ(PointerXNow(), x);
  EXPECT_EQ(PointerYNow(), y);
  Knob(2);
  EXPECT_TRUE(terminal.Take().empty());
}

TEST_F(ImageParameterItemTest, TheAdjustingEndsThreeSecondsAfterTheClickWhileTheKnobTurns) {
  ClickRow();
  ASSERT_TRUE(row->IsTimerArmed());
  Wait(2400000);
  Knob(2);
  EXPECT_TRUE(row->IsAdjusting()) << "the knob does not restart the three seconds";
  EXPECT_EQ(terminal.Take(), std::vector<std::string>{up});
  Wait(700000);
  EXPECT_FALSE(row->IsAdjusting());
  EXPECT_FALSE(row->IsTimerArmed());
  EXPECT_EQ(row->GetBackColor(), layout.backColor);
  Knob(2);
  EXPECT_TRUE(terminal.Take().empty());
  // A new click starts a new period.
  ClickRow();
  Wait(2400000);
  EXPECT_TRUE(row->IsAdjusting());
  Wait(700000);
  EXPECT_FALSE(row->IsAdjusting());
}

TEST_F(ImageParameterItemTest, TheKnobsLossAFreezeOrNoFunctionLeaveTheRowNormal) {
  // Another claim of higher rank takes the knob.
  ClickRow();
  ASSERT_TRUE(row->IsAdjusting());
  HObject rivalOwner;
  HMultiEncoderResApplicant rival(&rivalOwner, KNOB_MANAGER_ID);
  rival.Apply(0, RES_DEFAULT_PRIORITY + 3, nullptr, nullptr);
  Settle();
  EXPECT_FALSE(row->IsAdjusting());
  EXPECT_EQ(row->GetBackColor(), layout.backColor);
  rival.Release(RES_TAG_ANY);

  // Frozen: the adjusting ends and the pointer passes through the row.
  ClickRow();
  ASSERT_TRUE(row->IsAdjusting());
  row->SetAdjustable(false);
  EXPECT_FALSE(row->IsAdjusting());
  EXPECT_TRUE(row->IsMouseTransparent());
  ClickRow();
  EXPECT_FALSE(row->IsAdjusting());
  row->SetAdjustable(true);

  // Without a function the row holds the knob and sends nothing.
  row->SetFuncItem(HImageParameterItem::kNoFunction);
  ClickRow();
  EXPECT_TRUE(row->IsAdjusting());
  Knob(2);
  EXPECT_TRUE(terminal.Take().empty());
}

TEST_F(ImageParameterItemTest, ATouchDragStepsOncePerMoveBeyondItsThreshold) {
  Touch(GM_TOUCH_DOWN, 160, 110);
  ASSERT_EQ(row->GetBackColor(), layout.activeBackColor);
  EXPECT_TRUE(row->IsTimerArmed());
  const struct {
    int32_t y;
    std::vector<std::string> steps;
  } moves[] = {{118, {}}, {119, {up}}, {120, {up}}, {119, {up}}, {103, {}}, {102, {}}, {101, {down}}, {90, {down}}};
  for (const auto& m : moves) {
    Touch(GM_TOUCH_MOVE, 160, m.y);
    EXPECT_EQ(terminal.Take(), m.steps) << "at " << m.y - 110 << " pixels";
  }
  Touch(GM_TOUCH_UP, 160, 90);
  EXPECT_EQ(row->GetBackColor(), layout.backColor);
  EXPECT_FALSE(row->IsTimerArmed());
  // The touch screen is no longer the row's: a move is its parent's.
  HMessage move(nullptr, 0, GM_TOUCH_MOVE, 0, PackData(130, 160));
  row->OnTouchMove(move);
  EXPECT_TRUE(terminal.Take().empty());
  EXPECT_EQ(parent->passed, std::vector<int32_t>{GM_TOUCH_MOVE});
}

TEST_F(ImageParameterItemTest, KnobStepsTheRowDoesNotHoldGoToItsParent) {
  HMessage step(nullptr, 0, INPUT_MAIL_KNOB_STEP, 2, 1);
  row->OnBroadcast(step);
  EXPECT_TRUE(terminal.Take().empty());
  EXPECT_EQ(parent->passed, std::vector<int32_t>{INPUT_MAIL_KNOB_STEP});
  EXPECT_EQ(parent->rows, std::vector<const HImageParameterItem*>{row});
}

TEST_F(ImageParameterItemTest, TheHighlightColourStandsOverTheActiveOne) {
  ClickRow();
  row->SetHighlighted(true);
  EXPECT_EQ(row->GetFontColor(), layout.highlightColor);
  row->SetHighlighted(false);
  EXPECT_EQ(row->GetFontColor(), layout.activeForeColor);
  LeftDown();
  EXPECT_EQ(row->GetFontColor(), layout.foreColor);
}

// The area's row slot made again from a new layout: the same row takes the
// layout's caption, unit, decimals and colours (the active ones too); a
// hidden layout deletes the row, and showing it again makes a new one bound
// to the slot's function.
TEST_F(ImageParameterItemTest, ANewLayoutReconfiguresTheRowAndAHiddenOneDeletesIt) {
  row->SetFloatValue(2.5f);
  ASSERT_EQ(row->GetValueText(), "2.5");
  HValueItemLayout next = layout;
  next.text = "Depth";
  next.unitText = "cm";
  next.decimals = 2;
  next.foreColor = 0x112233;
  next.activeBackColor = 0x445566;
  next.Place(100, 100, 140, 20);
  HImageParameterItem* const before = row;
  EnsureValueItem(parent, row, next, kRowFunction);
  ASSERT_EQ(row, before);
  EXPECT_EQ(row->GetWidth(), 140);
  EXPECT_EQ(row->GetLabel(), "Depth");
  EXPECT_EQ(row->GetUnit(), "cm");
  EXPECT_EQ(row->GetFontColor(), 0x112233u);
  row->SetFloatValue(2.5f);
  EXPECT_EQ(row->GetValueText(), "2.50");
  ClickRow();
  EXPECT_EQ(row->GetBackColor(), 0x445566u);
  LeftDown();

  next.visible = false;
  EnsureValueItem(parent, row, next, kRowFunction);
  ASSERT_EQ(row, nullptr);
  next.visible = true;
  EnsureValueItem(parent, row, next, kRowFunction);
  ASSERT_NE(row, nullptr);
  row->Show();
  ClickRow();
  Knob(2);
  EXPECT_EQ(terminal.Take(), std::vector<std::string>{up});
}

}  // namespace
