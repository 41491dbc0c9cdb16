// The skinned looks of fields, bars, sliders and tool buttons: which
// picture and margins they choose, their colour rules, and what the
// picture-free ones paint.
#include <gtest/gtest.h>

#include <string>

#include "zivudid/application/look/HFieldDelegates.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HImgUiInfo.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "PaintTarget.h"

namespace {

// Checks the choices the field looks make before painting, such as roles, margins, picture names
// and fill ends, through functions fed with plain numbers, and paints the picture-free looks onto
// small targets to read pixels back. Layout colours and sizes go into the shared HLayoutInfoFile
// before the look or function that reads them runs, and they stay there for later tests. Touch
// keys are driven by two helpers: one fixes the widget's draw state, the other answers the look's
// questions about light, alternate look and icon.
HRegion Box(int32_t w, int32_t h) { return HRegion(HRect(0, 0, w, h)); }

TEST(FieldLook, EditTextColourFollowsTheDrawState) {
  NumberRoles();
  HEditTextUIDelegate look;
  // Indexed by draw state. States 0, 3, 6, 8 and 9 share role 69, states 10 and 11 repeat the
  // roles of 2 and 1, and 4, 5 and 7 have roles of their own.
  const int32_t roles[12] = {69, 73, 77, 69, 81, 85, 69, 88, 69, 69, 77, 73};
  for (int32_t state = 0; state < 12; ++state) EXPECT_EQ(HEditTextUIDelegate::TextRole(state), roles[state]) << state;
  HEditText edit(nullptr, 0, 0, 0, 60, 20);
  edit.SetStyle(1);
  // Looks the role up by the state the widget reports, so the check does not depend on which state
  // a new field starts in; it does need that state to lie within 0 to 11.
  EXPECT_EQ(look.GetTextColor(&edit), 0x10000u + static_cast<uint32_t>(roles[edit.GetDrawState()]));
}

TEST(FieldLook, FieldMarginsTakeTheLargerCornerOfEachSide) {
  ImgUiInfo layout;
  layout.topLeft = Box(4, 3);
  layout.topRight = Box(6, 5);
  layout.bottomLeft = Box(2, 7);
  layout.bottomRight = Box(9, 1);
  // The left side answers the passed 15, not 4, the wider of its two corners. The argument leaves
  // the right side alone, which gives max(6, 9) = 9; top is max(3, 5) and bottom max(7, 1).
  const HFieldMargins m = FieldMargins(layout, 15);
  EXPECT_EQ(m.left, 15);
  EXPECT_EQ(m.right, 9);
  EXPECT_EQ(m.top, 5);
  EXPECT_EQ(m.bottom, 7);
}

TEST(FieldLook, ScrollBarMarginsComeFromTheNameAndTheLayoutFile) {
  HLayoutInfoFile& file = HLayoutInfoFile::Instance();
  file.SetValue("MUF_ScrollBar_Foot_H_W", 11);
  file.SetValue("VSlideBlock_Start_Y_One_End", 22);
  file.SetValue("HSlideBlock_Start_X_One_End", 33);
  ImgUiInfo layout;
  // All border and file values differ, so a margin taken from the wrong source shows up. The sides
  // across the bar use these borders; the ends along it use the file's numbers, with the foot size
  // 11 at both ends of a Two_End bar.
  layout.leftBorder = 1, layout.rightBorder = 2, layout.topBorder = 3, layout.bottomBorder = 4;
  struct Case {
    const char* name;
    bool known;
    HFieldMargins margins;
  } cases[] = {
      {"ScrollBar_Vertial", true, {1, 2, 22, 11}},
      {"ScrollBar_Vertial_Two_End", true, {1, 2, 11, 11}},
      {"ScrollBar_Horizontal", true, {33, 11, 3, 4}},
      {"ScrollBar_Horizontal_Two_End", true, {11, 11, 3, 4}},
      {"ScrollBar_Vertical", false, {}},  // compared exactly as the bars name it
      {"", false, {}},
  };
  for (const Case& c : cases) {
    HFieldMargins m;
    ASSERT_EQ(ScrollBarMargins(c.name, layout, m), c.known) << c.name;
    // For an unknown name only the false result counts; what the margins hold then is left
    // unchecked.
    if (!c.known) continue;
    EXPECT_EQ(m.left, c.margins.left) << c.name;
    EXPECT_EQ(m.right, c.margins.right) << c.name;
    EXPECT_EQ(m.top, c.margins.top) << c.name;
    EXPECT_EQ(m.bottom, c.margins.bottom) << c.name;
  }
}

TEST(FieldLook, PictureNamesFollowSizeOrientationAndState) {
  // The long picture starts one pixel past the limit, which is 600 of width for horizontal bars
  // and 400 of height for vertical ones. State 3 adds the Sink ending, while state 2 keeps the
  // plain name.
  struct Case {
    bool vertical;
    int32_t w, h, state;
    const char* name;
  } sliders[] = {
      {false, 601, 20, 0, "Long_SliderBar_Horizontal"}, {false, 600, 20, 0, "SliderBar_Horizontal"},
      {false, 600, 20, 3, "SliderBar_Horizontal_Sink"}, {true, 20, 401, 0, "Long_SliderBar_Vertical"},
      {true, 20, 400, 3, "SliderBar_Vertical_Sink"},    {true, 20, 400, 2, "SliderBar_Vertical"},
  };
  for (const Case& c : sliders)
    EXPECT_EQ(HHSliderBarUIDel::PictureName(c.vertical, c.w, c.h, c.state), c.name) << c.w << "x" << c.h;
  // Indexed by state: 1, 2 and 3 have icons of their own, and 0 as well as 4 to 7 fall back to the
  // normal one.
  const char* tools[] = {"Freeze_Normal", "Freeze_Disable", "Freeze_Float", "Freeze_Sink",
                         "Freeze_Normal", "Freeze_Normal", "Freeze_Normal", "Freeze_Normal"};
  for (int32_t state = 0; state < 8; ++state)
    EXPECT_EQ(HToolButtonUIDel::IconName("Freeze", state), tools[state]) << state;
}

TEST(FieldLook, ProgressFillStopsInsideTheBorderAndInset) {
  // The end is border plus inset plus the filled share of the room between them. For 50 of 100 in
  // 104 the room is 104 - 4 = 100, so the fill ends at 2 + 50 = 52. A value above the maximum is
  // held at full, and a maximum of 0 also gives a full bar instead of a division by zero.
  struct Case {
    int32_t border, inset, value, maximum, width, end;
  } cases[] = {
      {1, 1, 0, 100, 104, 2},     {1, 1, 50, 100, 104, 52},  {1, 1, 100, 100, 104, 102},
      {1, 1, 300, 100, 104, 102}, {0, 5, 1, 2, 30, 15},      {1, 1, 7, 0, 104, 102},
      {2, 8, 5, 10, 10, 10},  // no room at all: nothing beyond border and inset
  };
  for (const Case& c : cases)
    EXPECT_EQ(HProgressCtrlUIDelegate::FillEnd(c.border, c.inset, c.value, c.maximum, c.width), c.end)
        << c.value << "/" << c.maximum << " in " << c.width;
}

TEST(FieldLook, FocusFrameRadiiShrinkToFitItsInset) {
  // A radius is cut when twice its size reaches the side less both insets. In the last row 10 >=
  // 12 - 4, so rx becomes (8 - 1) / 2 = 3. The smaller radius then serves both directions, but a
  // zero radius is left as it is and does not pull the other one down.
  struct Case {
    int32_t w, h, f, rx, ry, outX, outY;
  } cases[] = {
      {40, 24, 3, 0, 6, 0, 6},   // square corners stay square
      {40, 24, 3, 4, 4, 4, 4},   // room enough
      {40, 24, 3, 9, 9, 8, 8},   // 18 >= 24 - 6: (24 - 6 - 1) / 2
      {12, 40, 2, 5, 3, 3, 3},   // the width limits, then the smaller for both
  };
  for (const Case& c : cases) {
    // FocusRadii changes the radii in place, so it works on copies and the row keeps its input for
    // the messages.
    int32_t rx = c.rx, ry = c.ry;
    HButtonUIDelegate::FocusRadii(c.w, c.h, c.f, rx, ry);
    EXPECT_EQ(rx, c.outX) << c.w << "x" << c.h << " r " << c.rx;
    EXPECT_EQ(ry, c.outY) << c.w << "x" << c.h << " r " << c.rx;
  }
}

TEST(FieldLook, ContainersPaintTheirParentsColourAndGroupBoxesWithoutTitleToo) {
  NumberRoles();
  HColorChangableWidget dialog(nullptr, 0, 0, 0, 40, 40);
  dialog.SetUIDelegate(new HColorChangableWidgetUIDel);
  dialog.SetBackColor(0x123456);
  // The look is built with the same kind number as the widget, and opposite corners are read to
  // show that the fill reaches the whole 6 by 4 area.
  for (int32_t kind : {4, 5, 39}) {
    PaintTarget s(6, 4);
    HWidget w(&dialog, 1, 0, 0, 6, 4, kind);
    HParentFillUIDel look(kind);
    look.Paint(s.painter, &w);
    EXPECT_EQ(s.At(0, 0), 0x123456u) << kind;
    EXPECT_EQ(s.At(5, 3), 0x123456u) << kind;
  }
  HGroupBox box(&dialog, 2, 0, 0, 20, 20);
  HGroupBoxUIDel look;
  EXPECT_EQ(look.GetBackColor(&box), 0x123456u);
  PaintTarget s(20, 20);
  look.Paint(s.painter, &box);
  EXPECT_EQ(s.At(10, 10), 0x123456u);
}

TEST(FieldLook, TouchKeyboardIsGreyWithDarkEdgesAndADoubleRightEdge) {
  HLayoutInfoFile::Instance().SetValue("Main_Color_Dark", 0x0A0B0C);
  HWidget pad(nullptr, 0, 0, 0, 8, 6, 62);
  pad.SetText("");
  HTouchKeyBoardUIDel look;
  PaintTarget s(8, 6);
  look.Paint(s.painter, &pad);
  // On a pad 8 wide the right edge takes columns 6 and 7, so column 5 is the first grey one from
  // that side; the other edges are read at their outermost row or column.
  const uint32_t dark = 0x0A0B0C, grey = 0xB4B4B4;
  const struct {
    int32_t x, y;
    uint32_t colour;
  } points[] = {{3, 0, dark}, {0, 3, dark}, {3, 5, dark}, {7, 3, dark}, {6, 3, dark}, {5, 3, grey}, {1, 1, grey}};
  for (const auto& p : points) EXPECT_EQ(s.At(p.x, p.y), p.colour) << p.x << "," << p.y;
}

// A key whose light, alternate look and icon the test sets.
class PosedTouchKey : public HTouchKeyLookUIDel {
 public:
  // Set these before Paint, since the overrides below hand them to the look whatever widget it
  // asks about.
  bool lit = false, alternate = false;
  // Not owned: the image must outlive each Paint that uses it. Null stands for a key without an
  // icon.
  const HImage* icon = nullptr;

 protected:
  bool UsesAlternateLook(HWidget*) override { return alternate; }
  bool IsLit(HWidget*) override { return lit; }
  const HImage* KeyIcon(HWidget*) override { return icon; }
};

class StatedWidget : public HWidget {
 public:
  StatedWidget(int32_t kind, int32_t state) : HWidget(nullptr, 0, 0, 0, 8, 8, kind), m_state(state) {}
  // Overrides the widget's own answer, so a look can be shown any state without posing focus,
  // mouse or enabling.
  int32_t GetDrawState() override { return m_state; }

 private:
  int32_t m_state;
};

TEST(FieldLook, TouchKeysTakeTheirGradientByStateLightAndAlternateLook) {
  HLayoutInfoFile& file = HLayoutInfoFile::Instance();
  file.SetValue("Dialog_Title_Color", 0x112233);
  // Begin equals mid-up and mid-down equals end, so both halves are flat and the pixels read at
  // rows 1 and 6 do not depend on how the gradient is stepped.
  file.SetValue("Touch_Button_Sink_Begin_Color", 0x400000);
  file.SetValue("Touch_Button_Sink_Mid_Up_Color", 0x400000);
  file.SetValue("Touch_Button_Sink_Mid_Down_Color", 0x004000);
  file.SetValue("Touch_Button_Sink_End_Color", 0x004000);
  // Light wins over everything: lit keys take the title colour in state 3 and with the alternate
  // look too. Unlit, the state decides, and the alternate look swaps the sunk gradient for
  // 0x569FFF and the normal one for 0.
  const struct {
    int32_t state;
    bool lit, alternate;
    uint32_t upper, lower;
  } cases[] = {
      {0, false, false, 0x020202, 0x020202}, {2, false, false, 0x020202, 0x020202},
      {3, false, false, 0x400000, 0x004000}, {1, false, false, 0, 0},
      {3, true, false, 0x112233, 0x112233},  {0, true, true, 0x112233, 0x112233},
      {3, false, true, 0x569FFF, 0x569FFF},  {0, false, true, 0, 0},
  };
  for (const auto& c : cases) {
    PosedTouchKey look;
    look.lit = c.lit;
    look.alternate = c.alternate;
    StatedWidget key(61, c.state);
    key.SetText("");
    PaintTarget s(8, 8);
    look.Paint(s.painter, &key);
    EXPECT_EQ(s.At(3, 1), c.upper) << c.state << c.lit << c.alternate;
    EXPECT_EQ(s.At(3, 6), c.lower) << c.state << c.lit << c.alternate;
  }
}

TEST(FieldLook, TouchKeyIconsSitCentredWithTheirKeyColourSeeThrough) {
  // Two by two: one see-through pixel, three white.
  const uint32_t pixels[4] = {0x010101, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
  // The 2 by 2 icon on an 8 by 8 key starts at (8 - 2) / 2 = 3, so it covers columns and rows 3
  // and 4.
  HImage icon(2, 2, pixels);
  PosedTouchKey look;
  look.icon = &icon;
  StatedWidget key(61, 0);
  key.SetText("");
  PaintTarget s(8, 8);
  look.Paint(s.painter, &key);
  // The key's own 0x020202 for state 0 remains where the icon's first pixel is see-through.
  EXPECT_EQ(s.At(3, 3), 0x020202u);
  EXPECT_EQ(s.At(4, 3), 0xFFFFFFu);
  EXPECT_EQ(s.At(4, 4), 0xFFFFFFu);
}

TEST(FieldLook, TheHelpLineIsDarkBehindItsText) {
  HLayoutInfoFile::Instance().SetValue("Main_Color_Dark", 0x0A0B0C);
  HHelpBar bar(nullptr, 0, 0, 0, 12, 6);
  bar.SetText("Help");
  HHelpBarUIDel look;
  PaintTarget s(12, 6);
  look.Paint(s.painter, &bar);
  // Opposite corners show that the dark colour fills the whole bar; where the text lands is not
  // checked.
  EXPECT_EQ(s.At(0, 0), 0x0A0B0Cu);
  EXPECT_EQ(s.At(11, 5), 0x0A0B0Cu);
}

TEST(FieldLook, CoolBarsEndInWhiteLinesOverTheirOwnBackground) {
  // The bar has no parent, so the colour between the end lines can only be its own.
  HColorChangableWidget bar(nullptr, 0, 0, 0, 10, 4);
  bar.SetBackColor(0x203040);
  HCoolBarUIDel look;
  PaintTarget s(10, 4);
  look.Paint(s.painter, &bar);
  EXPECT_EQ(s.At(0, 2), 0xFFFFFFu);
  EXPECT_EQ(s.At(9, 2), 0xFFFFFFu);
  EXPECT_EQ(s.At(5, 2), 0x203040u);
}

}  // namespace
