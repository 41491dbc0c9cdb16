// The menu looks, painted on plain widgets of the menu kinds: where the
// gradient bands meet, which colour family a state takes, the lines under
// (and over) elements, and how a parameter item shares its width.
#include <gtest/gtest.h>

#include <string>

#include "zivudid/application/look/HMenuDelegates.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HImageDevice.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/widgets/HWidget.h"
#include "PaintTarget.h"

namespace {

// Stands in for a real menu element: the state is fixed at construction and handed out by the
// overridden GetDrawState, so a test can ask a look for any state without input events.
class MenuWidget : public HWidget {
 public:
  MenuWidget(int32_t kind, int32_t height, int32_t state) : HWidget(nullptr, 0, 0, 0, 10, height, kind), m_state(state) {}
  int32_t GetDrawState() override { return m_state; }

 private:
  int32_t m_state;
};

// Solid bands: every family's upper colours one value, lower colours another.
void SetFamily(const std::string& stem, uint32_t upper, uint32_t lower) {
  // The stem completes four keys, such as Menu_Normal_Begin_Color. Equal colours at both ends keep
  // each band flat, so the row where the colour changes is exactly where the bands meet.
  HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
  layout.SetValue((stem + "_Begin_Color").c_str(), static_cast<int32_t>(upper));
  layout.SetValue((stem + "_Mid_Up_Color").c_str(), static_cast<int32_t>(upper));
  layout.SetValue((stem + "_Mid_Down_Color").c_str(), static_cast<int32_t>(lower));
  layout.SetValue((stem + "_End_Color").c_str(), static_cast<int32_t>(lower));
}

// Ten pixels wide to match MenuWidget, so the widget fills the picture and column 0 is its left
// edge.
struct Canvas : PaintTarget {
  explicit Canvas(int32_t h) : PaintTarget(10, h) {}
};

class MenuLook : public ::testing::Test {
 protected:
  void SetUp() override {
    // The leading digit names the family (1 normal, 2 float, 3 sink, 4 select) and the second one
    // the band, 1 upper and 2 lower.
    SetFamily("Menu_Normal", 0x111111, 0x121212);
    SetFamily("Menu_Float", 0x211111, 0x221212);
    SetFamily("Menu_Sink", 0x311111, 0x321212);
    SetFamily("Menu_Select", 0x411111, 0x421212);
    HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
    layout.SetValue("Menu_Page_Sink_Begin_Color", 0x0A0A0A);
    layout.SetValue("Menu_Page_Sink_End_Color", 0x0A0A0A);
    layout.SetValue("Menu_Page_Normal_Begin_Color", 0x0B0B0B);
    layout.SetValue("Menu_Page_Normal_End_Color", 0x0B0B0B);
    HColorRoleLib& roles = HColorRoleLib::Instance();
    // The groups are reset to the full role count before any colour is set.
    roles.ResetGroups(HColorRoleLib::kRoleCount);
    // Only style 0 is filled, and with 0x10000 added, unlike NumberRoles, where style 0 gives the
    // bare role number. Role 223 reads 0x100DF here.
    for (int32_t role = 0; role < HColorRoleLib::kRoleCount; ++role) roles.SetColor(0, role, 0x10000u + role);
  }
};

TEST_F(MenuLook, GradientBandsMeetBelowTheMiddleRowAndFollowTheState) {
  struct Case {
    int32_t height, state, lastUpper;
    uint32_t upper, lower;
  } cases[] = {{21, 0, 9, 0x111111, 0x121212}, {20, 0, 8, 0x111111, 0x121212}, {20, 1, 8, 0x111111, 0x121212},
               {20, 2, 8, 0x211111, 0x221212}, {20, 3, 8, 0x311111, 0x321212}, {20, 7, 8, 0x411111, 0x421212}};
  HMenuItemElemUIdel look;
  // The lower band starts at row (height - 1) / 2: row 10 for height 21, row 9 for height 20.
  // States 0 and 1 share the normal family; 2, 3 and 7 take float, sink and select.
  for (const Case& c : cases) {
    Canvas canvas(c.height);
    MenuWidget item(29, c.height, c.state);
    look.Paint(canvas.painter, &item);
    EXPECT_EQ(canvas.At(3, 0), c.upper) << c.height << "/" << c.state;
    EXPECT_EQ(canvas.At(3, c.lastUpper), c.upper) << c.height << "/" << c.state;
    EXPECT_EQ(canvas.At(3, c.lastUpper + 1), c.lower) << c.height << "/" << c.state;
  }
}

TEST_F(MenuLook, ElementsAreUnderlinedAndMenusFramedTopAndBottom) {
  for (int32_t kind : {29, 33}) {
    Canvas canvas(12);
    MenuWidget item(kind, 12, 0);
    item.SetBorder(1, 2);
    HMenuItemElemUIdel element;
    HCascadingMenuUIDel menu;
    // The cast to the base reference gives both branches one type, so the look is bound by
    // reference and not copied.
    HSkinUIDelegate& look = kind == 29 ? static_cast<HSkinUIDelegate&>(element) : menu;
    look.Paint(canvas.painter, &item);
    const uint32_t border = 0x10000u + (kind == 29 ? 223 : 263);
    EXPECT_EQ(canvas.At(0, 11), border) << kind;
    // The border is two pixels thick and its inner row starts one column further in: (1, 10) is
    // line, while (0, 10) is still the normal family's lower colour.
    EXPECT_EQ(canvas.At(1, 10), border) << kind;
    EXPECT_EQ(canvas.At(0, 10), 0x121212u) << kind;  // no sides
    // Comparing two truth values checks both ways: kind 33 must have the top line and kind 29 must
    // not.
    EXPECT_EQ(canvas.At(0, 0) == border, kind == 33) << kind;
  }
}

TEST_F(MenuLook, PageItemsTakeTheSinkColoursWhenNormalFloatOrPressed) {
  HMenuPageItemUIDel look;
  for (int32_t state : {0, 1, 2, 3, 7}) {
    Canvas canvas(8);
    MenuWidget item(30, 8, state);
    look.Paint(canvas.painter, &item);
    // Unlike the elements above, states 0 and 1 differ here: 0 takes the sink colours and 1 the
    // normal ones, as does 7.
    const bool sink = state == 0 || state == 2 || state == 3;
    EXPECT_EQ(canvas.At(4, 4), sink ? 0x0A0A0Au : 0x0B0B0Bu) << state;
  }
}

TEST(MenuParamItem, CaptionAndValueShareTheRoom) {
  struct Case {
    int32_t room, caption, value, captionOut, valueOut;
  } cases[] = {{100, 50, 30, 50, 30}, {100, 90, 30, 70, 30}, {100, 90, 50, 50, 50}, {100, 90, 60, 50, 50},
               {101, 90, 60, 50, 50}};
  for (const Case& c : cases) {
    int32_t cw = c.caption, vw = c.value;
    // Both widths are passed in and changed in place. If they fit, they stay. Otherwise the value
    // keeps its width up to half the room and the caption is cut: 90 and 30 in 100 become 70 and
    // 30, 90 and 60 become 50 and 50. Half is rounded down, so a room of 101 leaves one pixel
    // over.
    HMenuParamItemUIDel::SplitWidths(c.room, cw, vw);
    EXPECT_EQ(cw, c.captionOut) << c.room << " " << c.caption << " " << c.value;
    EXPECT_EQ(vw, c.valueOut) << c.room << " " << c.caption << " " << c.value;
  }
}

}  // namespace

namespace {

// A menu item with a mark and nothing else to show.
class MarkedItem : public HWidget, public HMenuItemTexts {
 public:
  MarkedItem(int32_t kind, int32_t border) : HWidget(nullptr, 0, 0, 0, 20, 12, kind) {
    SetBorder(1, border);
    // Offsets of 1 show which of them a look applies, and the two points are opposite corners of
    // the 4 by 4 mark, so hitting both fixes its place and size.
    m_glyph.xOffset = 1, m_glyph.yOffset = 1, m_glyph.width = 4, m_glyph.height = 4;
    m_glyph.points = {{0, 0}, {3, 3}};
  }
  // The pointer leads into the item itself and is good only as long as the item lives.
  const HMarkGlyph* GetMarkGlyph() override { return &m_glyph; }

 private:
  HMarkGlyph m_glyph;
};

TEST(MenuItemMarks, CommandMarksSitAtTheRightAndSelectableMarksInTheMiddle) {
  NumberRoles();
  HMenuCmdSelectableItemUIDel command;
  HMenuSelectableParamItemUIDel selectable;
  struct Case {
    HMenuItemElemUIdel* look;
    int32_t kind, border;
    int32_t x, y;  // where the mark's first point lands; its last is (x + 3, y + 3)
  } cases[] = {
      // W - border - width; (H - height) / 2 + y offset, no x offset.
      {&command, 31, 1, 15, 5},
      {&command, 31, 3, 13, 5},
      // Centred between the borders (without texts), plus the x offset.
      {&selectable, 35, 1, 9, 5},
      {&selectable, 35, 3, 9, 5},
  };
  // In the 20 by 12 item with border 3, the command mark lands at 20 - 3 - 4 = 13, the selectable
  // one at 3 + (14 - 4) / 2 + 1 = 9. Both have y = (12 - 4) / 2 + 1 = 5.
  for (const Case& c : cases) {
    MarkedItem item(c.kind, c.border);
    PaintTarget s(20, 12);
    c.look->BeginPaint(s.painter, &item);
    // Only the text step runs, without a background, so pixels the mark leaves out still read 0.
    c.look->DrawText(&item);
    const uint32_t pen = c.look->GetTextColor(&item);
    EXPECT_EQ(s.At(c.x, c.y), pen) << c.kind << " border " << c.border;
    EXPECT_EQ(s.At(c.x + 3, c.y + 3), pen) << c.kind << " border " << c.border;
    // The neighbour of the first point is not in the glyph; it would be coloured if the mark were
    // filled as a block.
    EXPECT_EQ(s.At(c.x + 1, c.y), 0u) << c.kind << " border " << c.border;
  }
}

}  // namespace
