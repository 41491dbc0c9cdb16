// The looks of result panels, body-mark browsers and bitmap items: the
// edges each result kind draws and the fixed colours by draw state.
#include <gtest/gtest.h>

#include "PaintTarget.h"
#include "zivudid/application/look/HPanelDelegates.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

// The draw state is whatever the test passes in, so a look can be asked about a state without
// bringing a real widget into it. The 8 by 6 size matches the paint targets below, which puts the
// outer edges at x 0 and 7 and at y 0 and 5.
class PosedPanel : public HColorChangableWidget {
 public:
  explicit PosedPanel(int32_t state) : HColorChangableWidget(nullptr, 0, 0, 0, 8, 6), m_state(state) {}
  int32_t GetDrawState() override { return m_state; }

 private:
  int32_t m_state;
};

TEST(PanelLook, ResultKindsFrameTheirOwnEdgesInTheDialogGroupsColour) {
  NumberRoles();
  struct Case {
    int32_t kind;
    uint32_t frame;
    bool top, bottom, left, right;
  } cases[] = {
      {75, 393, true, false, false, false},
      {76, 393, false, true, true, true},
      {77, 393, true, true, true, true},
      {78, 394, true, true, false, false},
  };
  for (const Case& c : cases) {
    HResultUIDel look(c.kind);
    PosedPanel panel(0);
    panel.SetBorder(1, 1);
    panel.SetBackColor(0x42);
    PaintTarget s(8, 6);
    look.Paint(s.painter, &panel);
    // Each probe sits partway along its edge, because a corner pixel belongs to two edges and
    // could be coloured by the neighbouring one. Kind 75 has only a top edge, so (3, 0) reads 393
    // while (0, 3) keeps the back colour 0x42.
    EXPECT_EQ(s.At(3, 0), c.top ? c.frame : 0x42u) << c.kind;
    EXPECT_EQ(s.At(3, 5), c.bottom ? c.frame : 0x42u) << c.kind;
    EXPECT_EQ(s.At(0, 3), c.left ? c.frame : 0x42u) << c.kind;
    EXPECT_EQ(s.At(7, 3), c.right ? c.frame : 0x42u) << c.kind;
    EXPECT_EQ(s.At(3, 3), 0x42u) << c.kind;
  }
}

TEST(PanelLook, OnlyMarkedValueListRowsTakeTheTitleGradient) {
  NumberRoles();
  HLayoutInfoFile& file = HLayoutInfoFile::Instance();
  // All three entries hold one colour, so a blend between them is 0x112233 at every height and the
  // test need not work out gradient steps.
  file.SetValue("Dialog_Title_Color", 0x112233);
  file.SetValue("Main_Color_Light", 0x112233);
  file.SetValue("Main_Color_Dark", 0x112233);
  // The mark comes from the second base, beside the widget, while the draw state stays 0. The two
  // rows of kind 78 therefore differ in nothing but their mark.
  struct MarkablePanel : PosedPanel, HMarkableItem {
    explicit MarkablePanel(bool on) : PosedPanel(0), marked(on) {}
    bool IsMarked() const override { return marked; }
    bool marked;
  };
  // The last case is marked but of kind 77, which shows that the mark alone does not bring the
  // gradient.
  const struct {
    int32_t kind;
    bool marked;
    uint32_t inside;
  } cases[] = {{78, true, 0x112233}, {78, false, 0x42}, {77, true, 0x42}};
  for (const auto& c : cases) {
    HResultUIDel look(c.kind);
    MarkablePanel row(c.marked);
    row.SetBorder(1, 1);
    row.SetBackColor(0x42);
    PaintTarget s(8, 6);
    look.Paint(s.painter, &row);
    EXPECT_EQ(s.At(3, 2), c.inside) << c.kind << c.marked;
    EXPECT_EQ(s.At(3, 4), c.inside) << c.kind << c.marked;
  }
}

TEST(PanelLook, BrowsersAndBitmapItemsTakeFixedColoursByState) {
  HBodyMarkBrowserUIDel browser;
  HBitmapItemUIDel item;
  // The two looks part only at state 1, where the browser's text greys and the item's does not.
  // State 7 gets the same colours as state 0.
  struct Case {
    int32_t state;
    uint32_t browserText, itemText, itemBack;
  } cases[] = {
      {0, 0xA4BBD6, 0xA4BBD6, 0},
      {1, 0x666666, 0xAFB4F5, 0x0F0F0F},
      {2, 0xAFB4F5, 0xAFB4F5, 0x0F0F0F},
      {7, 0xA4BBD6, 0xA4BBD6, 0},
  };
  for (const Case& c : cases) {
    PosedPanel w(c.state);
    EXPECT_EQ(browser.GetTextColor(&w), c.browserText) << c.state;
    EXPECT_EQ(browser.GetBorderColor(&w), 0xAFB4F5u);
    EXPECT_EQ(browser.GetBackColor(&w), 0u);
    EXPECT_EQ(item.GetTextColor(&w), c.itemText) << c.state;
    EXPECT_EQ(item.GetBackColor(&w), c.itemBack) << c.state;
  }
}

TEST(PanelLook, BitmapItemEdgesAreRaisedAndGreyWhileDisabled) {
  HBitmapItemUIDel look;
  for (bool enabled : {true, false}) {
    PosedPanel w(0);
    w.SetBorder(1, 1);
    // PosedPanel still reports draw state 0 here, so the grey edges can only come from the enabled
    // flag.
    w.SetEnabled(enabled);
    PaintTarget s(8, 6);
    look.Paint(s.painter, &w);
    EXPECT_EQ(s.At(3, 0), enabled ? 0xAFB4F5u : 0x666666u);
    EXPECT_EQ(s.At(3, 5), enabled ? 0x254D76u : 0x666666u);
  }
}

TEST(PanelLook, CustomPanelsCentreTheirOwnPictureOverTheirBackground) {
  // A 2 by 2 picture whose first pixel is see-through.
  const uint32_t pixels[4] = {0x010101, 0x00FF00, 0x00FF00, 0x00FF00};
  HIconLib::Instance().Put("TestPanelPicture", new HImage(2, 2, pixels));
  HCustomPanelUIDel look;
  for (const char* name : {"TestPanelPicture", "NoSuchPanelPicture"}) {
    struct NamedPanel : PosedPanel {
      explicit NamedPanel(const char* n) : PosedPanel(0), name(n) {}
      void GetSkinBitmapName(std::string& out) override { out = name; }
      const char* name;
    } panel(name);
    panel.SetBorder(0, 0);
    PaintTarget s(8, 6);
    look.Paint(s.painter, &panel);
    const bool shown = std::string(name) == "TestPanelPicture";
    const uint32_t back = look.GetBackColor(&panel);
    EXPECT_EQ(s.At(0, 0), back) << name;
    // Centring puts the picture at x (8 - 2) / 2 = 3 and y (6 - 2) / 2 = 2. This pixel is its
    // see-through first one, so the background shows even when the picture is found.
    EXPECT_EQ(s.At(3, 2), back) << name;
    EXPECT_EQ(s.At(4, 2), shown ? 0x00FF00u : back) << name;
    EXPECT_EQ(s.At(4, 3), shown ? 0x00FF00u : back) << name;
  }
}

}  // namespace
