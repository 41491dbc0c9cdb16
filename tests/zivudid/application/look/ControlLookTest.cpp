// The skinned control looks: their colour rules, focus frame, border rings,
// backgrounds taken from the parent, and which looks replace the defaults.
#include <gtest/gtest.h>

#include <memory>

#include "zivudid/application/look/HControlDelegates.h"
#include "zivudid/application/look/HSkinDelegates.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HImageDevice.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/simulator/HUIManager.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HWidget.h"
#include "PaintTarget.h"

namespace {

using Surface = PaintTarget;

// Paints skinned looks onto small surfaces and reads single pixels back, or asks a look for a
// colour without painting at all. The tests that check role colours call NumberRoles first, so a
// value tells which role it came from: 100 plus the role in the first group, 0x10000 plus the role
// in the group that style 1 selects. The last test works on the shared HUIManager instance instead
// and does not undo its registrations.
TEST(ControlLook, FocusFrameInsetFollowsTheRoomAroundTheText) {
  // The rows fit a quarter of the spare height plus one, with a floor of 2: 24 and 16 leave 8 and
  // give 3, 40 and 16 leave 24 and give 7, while 16 and 16 leave nothing and still give 2.
  struct Case {
    int32_t height, font, inset;
  } cases[] = {{24, 16, 3}, {22, 16, 2}, {16, 16, 2}, {40, 16, 7}};
  for (const Case& c : cases) EXPECT_EQ(HButtonUIDelegate::FocusInset(c.height, c.font), c.inset) << c.height;
}

TEST(ControlLook, ButtonTextTakesItsStateRoleAndTheFocusRole) {
  NumberRoles();
  HButtonUIDelegate look;
  HButton button(nullptr, 0, 0, 0, 40, 20);
  button.SetStyle(1);
  EXPECT_EQ(look.GetTextColor(&button), 0x10000u + 20);
  button.SetEnabled(false);
  EXPECT_EQ(look.GetTextColor(&button), 0x10000u + 24);
  // The button is enabled again before it takes the focus, so the move from role 20 to role 2 is
  // due to the focus alone and the disabled role 24 cannot interfere.
  button.SetEnabled(true);
  button.TakeFocus(0);
  EXPECT_EQ(look.GetTextColor(&button), 0x10000u + 2);
  // Other colours still come from the table.
  EXPECT_EQ(look.GetBorderColor(&button), 0x10000u + 18);
}

TEST(ControlLook, BorderRingsLeaveTheirCornersToTheUpperEdge) {
  NumberRoles();
  Surface s(8, 6);
  HSkinUIDelegate look;
  HWidget w(nullptr, 0, 0, 0, 8, 6, 2);
  w.SetBorder(1, 2);
  // DrawBorderLines takes no painter of its own, so BeginPaint has to hand the look its painter
  // and widget first.
  look.BeginPaint(s.painter, &w);
  look.DrawBorderLines(&w, 0xAA, 0xBB, true, true, true, true);
  EXPECT_EQ(s.At(0, 0), 0xAAu);
  EXPECT_EQ(s.At(7, 0), 0xAAu);   // the top line owns the upper right corner
  EXPECT_EQ(s.At(1, 1), 0xAAu);   // second ring, top line from x 1
  EXPECT_EQ(s.At(6, 1), 0xAAu);   // ... to W - 2
  EXPECT_EQ(s.At(7, 1), 0xBBu);   // the outer right edge starts below the top line
  EXPECT_EQ(s.At(1, 4), 0xBBu);   // second ring's bottom line
  EXPECT_EQ(s.At(6, 4), 0xBBu);
  EXPECT_EQ(s.At(2, 2), 0u);      // inside stays untouched
  // A hidden border draws nothing.
  Surface t(8, 6);
  HWidget plain(nullptr, 0, 0, 0, 8, 6, 2);
  look.BeginPaint(t.painter, &plain);
  look.DrawBorderLines(&plain, 0xAA, 0xBB, true, true, true, true);
  EXPECT_EQ(t.At(0, 0), 0u);
}

TEST(ControlLook, PanelsAndScrollViewsShowTheirParentsBackground) {
  NumberRoles();
  HColorChangableWidget dialog(nullptr, 0, 0, 0, 100, 100);
  dialog.SetUIDelegate(new HColorChangableWidgetUIDel);
  dialog.SetBackColor(0x123456);
  // The panel has no back colour set here; the expected 0x123456 can be reached only through its
  // parent pointer.
  HWidget panel(&dialog, 1, 0, 0, 10, 10, 43);
  HPanelCtrlUIDel panelLook;
  EXPECT_EQ(panelLook.GetBackColor(&panel), 0x123456u);
  HScrollViewUIDel scrollLook;
  EXPECT_EQ(scrollLook.GetBackColor(&panel), 0x123456u);
  // A parent that answers 0 lets whatever lies below show through.
  dialog.SetBackColor(0);
  EXPECT_EQ(scrollLook.GetBackColor(&panel), 0x010101u);
}

TEST(ControlLook, SplitLinesFillWithTheLineColourOfTheDialogGroup) {
  NumberRoles();
  for (int32_t orientation : {0, 1}) {
    HLineUIDelegate look(orientation);
    Surface s(4, 3);
    // Create returns a raw pointer that the caller owns, hence the unique_ptr.
    std::unique_ptr<HWidget> line(look.Create(nullptr, 0, 0, 0, 4, 3, nullptr));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetKind(), orientation == 1 ? 16 : 17);
    // If the style were honoured, role 16 would read 0x10010 instead of 116.
    line->SetStyle(1);  // lines always use the first group
    look.Paint(s.painter, line.get());
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(s.At(x, y), 116u) << orientation << " " << x << "," << y;
  }
}

TEST(ControlLook, DialogsCoveringTheScreenHaveNoEdges) {
  NumberRoles();
  HDialogUIDelegate look;
  // Position counts as well as size: the 1368 by 768 dialog loses its edges at 0,0 and has them
  // again one pixel to the right.
  struct Case {
    int32_t x, y, w, h;
    bool edges;
  } cases[] = {{0, 0, 1368, 768, false}, {1, 0, 1368, 768, true}, {0, 0, 800, 600, false}, {0, 0, 300, 200, true}};
  for (const Case& c : cases) {
    // The surface reaches to the dialog's far corner, so the shifted dialog still fits and its
    // last pixel can be read.
    Surface s(c.x + c.w, c.y + c.h);
    HWidget dialog(nullptr, 0, c.x, c.y, c.w, c.h, 11);
    s.painter.SetOrigin(c.x, c.y);
    look.Paint(s.painter, &dialog);
    // Role 19 colours the upper left edge, role 20 the lower right one and role 18 the face;
    // without edges the face colour runs into the corners.
    EXPECT_EQ(s.At(c.x, c.y), c.edges ? 119u : 118u) << c.x << " " << c.w;
    EXPECT_EQ(s.At(c.x + c.w - 1, c.y + c.h - 1), c.edges ? 120u : 118u) << c.x << " " << c.w;
    EXPECT_EQ(s.At(c.x + 5, c.y + 5), 118u);
  }
}

TEST(ControlLook, SkinnedLooksReplaceTheirKindsOnly) {
  HUIManager& ui = HUIManager::Instance();
  // This has to come before RegisterSkinDelegates, because the pointer comparison afterwards shows
  // that the skinned set left kind 66 alone.
  ui.RegisterDelegate(66, new HLineUIDelegate(0));  // stands in for a kind without a skinned look
  HAbstractUIDelegate* other = ui.GetDelegate(66);
  RegisterSkinDelegates(ui);
  EXPECT_EQ(ui.GetDelegate(66), other);
  for (int32_t kind : SkinDelegateKinds()) EXPECT_NE(ui.GetDelegate(kind), nullptr) << kind;
  EXPECT_NE(dynamic_cast<HButtonUIDelegate*>(ui.GetDelegate(49)), nullptr);
  EXPECT_NE(dynamic_cast<HLabelUIDel*>(ui.GetDelegate(26)), nullptr);
  EXPECT_EQ(dynamic_cast<HLineUIDelegate*>(ui.GetDelegate(16))->GetOrientation(), 1);
  EXPECT_EQ(NewSkinDelegate(66), nullptr);
  // Creates through the registered look, which shows that kind 7 builds a real HButton and that
  // the second argument arrives as its style.
  std::unique_ptr<HWidget> w(ui.CreateWidget(7, 1, nullptr, 0, 0, 0, 30, 20, nullptr));
  ASSERT_NE(dynamic_cast<HButton*>(w.get()), nullptr);
  EXPECT_EQ(w->GetStyle(), 1);
}

}  // namespace
