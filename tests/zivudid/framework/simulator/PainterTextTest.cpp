// Text layout of the painter (glyph placement, decorations, ellipsis and
// wrapping) with a block font whose glyphs show where they landed, and the
// segment clip helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HObject.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/simulator/HPresenter.h"

namespace {

// Letters are 4 pixels wide ('W' 6, 'i' 2) and draw a bar over all but their
// last column on the pen's row; '.' is 2 wide and draws one pixel a row
// lower, so dots and letters can be told apart; spaces are 3 wide and
// empty. Line height 3.
class BlockFont : public HPainterFont {
 public:
  static int32_t Width(char c) {
    switch (c) {
      case 'W':
        return 6;
      case 'i':
        return 2;
      case '.':
        return 2;
      case ' ':
        return 3;
      case '\t':
        return 5;  // measured with its own glyph, drawn as a space
      default:
        return 4;
    }
  }
  HFontGlyphGrids GetGlyph(const char* p) override {
    ++glyphRequests;
    const char c = *p == '\t' ? ' ' : *p;
    HFontGlyphGrids g;
    g.advance = static_cast<int16_t>(Width(c));
    g.height = 3;
    if (c == ' ') return g;
    g.bitmap = c == '.' ? kDot : kBar;
    g.pitch = 1;
    g.rows = 1;
    g.top = c == '.' ? 1 : 0;
    if (c != '.') g.bitmap = Width(c) == 6 ? kBar6 : Width(c) == 2 ? kBar2 : kBar;
    return g;
  }
  int32_t GetCharWidth(const char* p) override { return Width(*p); }
  int32_t GetTextWidth(const char* t, int32_t n) override {
    int32_t w = 0;
    for (const char* p = t; *p && (n < 0 || p < t + n); ++p) w += Width(*p);
    return w;
  }
  int32_t GetLineHeight() override { return 3; }
  const char* Next(const char* p) override { return p + 1; }
  bool IsSpace(const char* p) override { return *p == ' ' || (*p >= 9 && *p <= 13); }
  const char* WordEnd(const char* p) override {
    while (*p && !IsSpace(p)) ++p;
    return p;
  }
  bool HasUnderline() override { return underline; }
  int32_t GetUnderlinePosition() override { return 2; }
  int32_t GetUnderlineThickness() override { return 1; }
  bool HasStrikeOut() override { return strike; }
  int32_t GetStrikePosition() override { return 1; }
  int32_t GetStrikeThickness() override { return 2; }

  bool underline = false;
  bool strike = false;
  int glyphRequests = 0;

 private:
  static constexpr uint8_t kBar[1] = {0xE0};
  static constexpr uint8_t kBar6[1] = {0xF8};
  static constexpr uint8_t kBar2[1] = {0x80};
  static constexpr uint8_t kDot[1] = {0x80};
};

constexpr int kW = 32, kH = 16;

struct TextCanvas {
  std::vector<uint32_t> px = std::vector<uint32_t>(kW * kH, 0);
  HGRamDevice dev{px.data(), kW, nullptr};
  HRegion clip{HRect(0, 0, kW, kH)};
  HPainter p{&dev, nullptr, &clip, 0, 0};
  BlockFont font;
  TextCanvas() {
    p.SetFont(&font);
    p.SetColor(1);
  }
  // Rows 0..rows-1, '#' for a drawn pixel, trailing blanks cut.
  std::vector<std::string> Rows(int rows) const {
    std::vector<std::string> out;
    for (int y = 0; y < rows; ++y) {
      std::string s;
      for (int x = 0; x < kW; ++x) s += px[static_cast<size_t>(x + kW * y)] ? '#' : ' ';
      s.erase(s.find_last_not_of(' ') + 1);
      out.push_back(s);
    }
    return out;
  }
};

using Rows = std::vector<std::string>;

}  // namespace

TEST(PainterText, GlyphsLandAtThePenPlusOriginAndSkipLineBreaks) {
  TextCanvas c;
  c.p.SetOrigin(1, 1);
  c.p.DrawText(0, 0, "a\nb\r\0c", 6);  // the breaks and the zero draw nothing and take no room
  EXPECT_EQ(c.Rows(2), (Rows{"", " ### ### ###"}));
  TextCanvas d;
  const HFontGlyphGrids g = d.p.DrawChar(2, 0, "W");
  EXPECT_EQ(g.advance, 6);
  EXPECT_EQ(d.Rows(1), (Rows{"  #####"}));
  EXPECT_EQ(d.p.DrawChar(0, 0, "\n").advance, 0);
  EXPECT_EQ(d.font.glyphRequests, 1);  // line breaks never reach the font
  // No text, no font, or a clip that admits nothing: nothing is drawn.
  TextCanvas e;
  e.p.DrawText(0, 0, nullptr, 3);
  e.p.DrawTextEllipsis(0, 0, 20, nullptr);
  e.p.SetFont(nullptr);
  e.p.DrawText(0, 0, "abc", 3);
  EXPECT_EQ(e.p.DrawChar(0, 0, "a").advance, 0);
  EXPECT_EQ(e.p.DrawTextWrapped(0, 0, 20, 20, "abc", 0), 0);
  e.p.SetFont(&e.font);
  HRegion none;
  e.p.SetClipRegion(&none);
  e.p.DrawText(0, 0, "abc", 3);
  EXPECT_EQ(e.Rows(2), (Rows{"", ""}));
}

TEST(PainterText, ClipRegionCutsGlyphsAtItsEdge) {
  TextCanvas c;
  c.clip = HRegion(HRect(2, 0, 7, 2));
  c.p.DrawText(0, 0, "abc", 3);
  EXPECT_EQ(c.Rows(1), (Rows{"  # ###"}));
}

TEST(PainterText, UnderlineAndStrikeOutSpanTheAdvanceFromTheBitmapsLeftColumn) {
  TextCanvas c;
  c.font.underline = true;
  c.p.DrawText(1, 0, "ab", 2);
  // Each glyph's line covers advance + 1 columns, so neighbours join.
  EXPECT_EQ(c.Rows(3), (Rows{" ### ###", "", " #########"}));
  TextCanvas s;
  s.font.strike = true;
  s.p.DrawChar(0, 4, "i");
  EXPECT_EQ(s.Rows(7), (Rows{"", "", "", "", "#", "###", "###"}));
  // A glyph without a bitmap draws no line either.
  TextCanvas sp;
  sp.font.underline = true;
  sp.p.DrawText(0, 0, "  ", 2);
  EXPECT_EQ(sp.Rows(3), (Rows{"", "", ""}));
}

TEST(PainterText, SpacedTextMovesByTheGivenAdvances) {
  TextCanvas c;
  c.font.underline = true;
  const int32_t adv[] = {6, 0, 5};
  // The second advance is 0: the pen stays, so c lands on b, and b's
  // underline spans its glyph's advance (6..10); c's spans 5 (6..11).
  c.p.DrawTextSpaced(0, 0, "abcd", 4, adv, 3);
  EXPECT_EQ(c.Rows(3), (Rows{"###   ###", "", "############"}));
  TextCanvas n;
  n.p.DrawTextSpaced(0, 0, "abcd", 2, adv, 3);  // the length ends it first
  EXPECT_EQ(n.Rows(1), (Rows{"###   ###"}));
}

namespace {
struct EllipsisCase {
  const char* text;
  int32_t width;
  Rows rows;
};
}  // namespace

class PainterEllipsis : public ::testing::TestWithParam<EllipsisCase> {};

TEST_P(PainterEllipsis, DrawsWhatFitsThenDots) {
  const EllipsisCase& k = GetParam();
  TextCanvas c;
  c.p.DrawTextEllipsis(0, 0, k.width, k.text);
  EXPECT_EQ(c.Rows(2), k.rows) << k.text << " in " << k.width;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PainterEllipsis,
    ::testing::Values(
        // Fits exactly: everything, no dots.
        EllipsisCase{"abc", 12, {"### ### ###", ""}},
        // Too long: letters while they leave room for three dots.
        EllipsisCase{"abcd", 12, {"###", "    # # #"}},
        EllipsisCase{"abcd", 14, {"### ###", "        # # #"}},
        // No letter fits before the dots; the dots stop at the width.
        EllipsisCase{"abcd", 7, {"", "# # #"}},
        EllipsisCase{"abcd", 3, {"", "#"}},
        // Narrower than one dot: nothing.
        EllipsisCase{"abcd", 1, {"", ""}},
        EllipsisCase{"", 10, {"", ""}},
        // A wide letter that would cut into the dots' room stops the letters.
        EllipsisCase{"aWb", 13, {"###", "    # # #"}},
        // The fitting text advances by measured widths: a tab measures 5.
        EllipsisCase{"a\tb", 13, {"###      ###", ""}}));

namespace {
struct WrapCase {
  const char* text;
  int32_t width, height, gap;
  int32_t used;
  Rows rows;
};
}  // namespace

class PainterWrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(PainterWrap, BreaksLinesLikeTheMeasurer) {
  const WrapCase& k = GetParam();
  TextCanvas c;
  EXPECT_EQ(c.p.DrawTextWrapped(0, 0, k.width, k.height, k.text, k.gap), k.used) << k.text;
  EXPECT_EQ(c.Rows(static_cast<int>(k.rows.size())), k.rows) << k.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PainterWrap,
    ::testing::Values(
        WrapCase{"", 20, 20, 0, 3, {""}},
        WrapCase{"ab cd", 11, 20, 0, 6, {"### ###", "", "", "### ###"}},
        // The space itself overflows: it wraps first and opens the next
        // line, where the word no longer fits.
        WrapCase{"ab cd", 8, 20, 0, 9, {"### ###", "", "", "", "", "", "### ###"}},
        WrapCase{"a\nb", 20, 20, 0, 6, {"###", "", "", "###"}},
        WrapCase{"a\nb", 20, 20, 2, 8, {"###", "", "", "", "", "###"}},
        // Empty lines take a line height each.
        WrapCase{"\n\nab", 20, 20, 0, 9, {"", "", "", "", "", "", "### ###"}},
        WrapCase{"a\r\rb", 20, 20, 0, 3, {"### ###"}},
        // A word wider than a line is split by characters.
        WrapCase{"abcdef", 9, 20, 0, 9, {"### ###", "", "", "### ###", "", "", "### ###"}},
        // A character wider than the whole width goes alone on its line.
        WrapCase{"WW", 5, 20, 0, 6, {"#####", "", "", "#####"}},
        WrapCase{"W", 5, 20, 0, 3, {"#####"}},
        // It stops once the next line's top lies below the height.
        WrapCase{"ab cd ef", 8, 5, 0, 9, {"### ###", "", "", "", "", "", ""}}));

TEST(PainterText, NoticeBoxFillsAndWritesOnTheMainFrameDevice) {
  ResetObjectIds();
  HHeadlessPresenter presenter;
  ASSERT_TRUE(StartDisplay(&presenter, 40, 20));
  HFrameDevice* frame = RegisterMainFrameDevice();
  BlockFont font;
  // Without a screen (and so without its clip) nothing is drawn.
  SetNoticeFont(&font);
  DrawNoticeBox(2, 2, 20, 10, "ab", 0x00FF00, 0x0000FF);
  EXPECT_EQ(frame->GetPixel(2, 2), 0u);
  auto* root = new HObject(nullptr, 1);
  auto* screen = new HAbstractScreen(root, SCREEN_OBJECT_ID, 0, 0, 40, 20);
  screen->AttachDevice(frame);
  const uint64_t flushes = frame->FlushCount();
  DrawNoticeBox(2, 2, 20, 10, "ab", 0x00FF00, 0x0000FF);
  EXPECT_EQ(frame->FlushCount(), flushes + 1);
  EXPECT_EQ(frame->GetPixel(2, 2), 0x0000FFu);
  EXPECT_EQ(frame->GetPixel(21, 11), 0x0000FFu);
  EXPECT_EQ(frame->GetPixel(22, 11), 0u);
  // The text starts 5 right and 4 down of the box's corner.
  EXPECT_EQ(frame->GetPixel(7, 6), 0x00FF00u);
  EXPECT_EQ(frame->GetPixel(10, 6), 0x0000FFu);
  EXPECT_EQ(frame->GetPixel(11, 6), 0x00FF00u);
  // Text that does not fit stays inside the box, 5 pixels from its sides.
  HRect box(24, 2, 38, 9);
  DrawNoticeBox(24, 2, 14, 7, "abcdefgh", 0x00FF00, 0x0000FF);
  EXPECT_EQ(frame->GetPixel(29, 6), 0x00FF00u);  // a
  EXPECT_EQ(frame->GetPixel(33, 6), 0x0000FFu);  // b goes to the next line
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 23; x < 40; ++x)
      if (!box.ContainsPoint(x, y)) { EXPECT_EQ(frame->GetPixel(x, y), 0u) << x << "," << y; }
  SetNoticeFont(nullptr);
  DrawNoticeBox(30, 12, 5, 5, "ab", 0x00FF00, 0x0000FF);  // no notice font: nothing
  EXPECT_EQ(frame->GetPixel(30, 12), 0u);
  delete root;
  StopDisplay();
  KernelMailQueue().Clear();
  ResetObjectIds();
}

TEST(PainterText, NewPaintersStartWithTheDefaultFont) {
  BlockFont font;
  HPainter::SetDefaultFont(&font);
  TextCanvas c;  // replaces it with its own font
  HPainter p(&c.dev, nullptr, &c.clip, 0, 0);
  EXPECT_EQ(p.GetFont(), &font);
  HPainter::SetDefaultFont(nullptr);
  EXPECT_EQ(HPainter(&c.dev, nullptr, &c.clip, 0, 0).GetFont(), nullptr);
}

// ------------------------------------------------------------- clip helpers

TEST(ClipHelpers, OutCodeNamesTheSidesAPointLiesBeyond) {
  struct Case {
    int32_t x, y, code;
  } cases[] = {{0, 0, 0},   {9, 9, 0},   {-1, 5, kClipLeft}, {10, 5, kClipRight}, {5, -1, kClipAbove},
               {5, 10, kClipBelow}, {-1, -1, kClipLeft | kClipAbove}, {10, 10, kClipRight | kClipBelow}};
  for (const Case& c : cases) EXPECT_EQ(ClipOutCode(c.x, c.y, 0, 0, 9, 9), c.code) << c.x << "," << c.y;
}

TEST(ClipHelpers, SegmentsAreCutToTheInclusiveRectangle) {
  struct Case {
    int32_t x1, y1, x2, y2;
    bool visible;
    int32_t cx1, cy1, cx2, cy2;
  } cases[] = {
      {2, 3, 7, 8, true, 2, 3, 7, 8},             // inside: unchanged
      {-5, 5, 15, 5, true, 0, 5, 9, 5},           // across, horizontal
      {5, 20, 5, -10, true, 5, 9, 5, 0},          // across, vertical, reversed
      {-10, -10, 20, 20, true, 0, 0, 9, 9},       // the diagonal
      {-3, 12, 12, -3, true, 0, 9, 9, 0},         // the other diagonal
      {-4, 2, 5, 2, true, 0, 2, 5, 2},            // one end inside
      {-5, -5, -1, 20, false, -5, -5, -1, 20},    // left of it
      {-5, 3, 3, -5, false, -5, 3, 3, -5},        // passes by the corner
      {10, 0, 10, 9, false, 10, 0, 10, 9},        // one column right of it
      {-1, 10, 10, -1, true, 0, 9, 9, 0},         // ends beyond two corners
  };
  for (const Case& c : cases) {
    int32_t x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    EXPECT_EQ(ClipSegment(x1, y1, x2, y2, 0, 0, 9, 9), c.visible) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    EXPECT_EQ((std::vector<int32_t>{x1, y1, x2, y2}), (std::vector<int32_t>{c.cx1, c.cy1, c.cx2, c.cy2}))
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

// ------------------------------------------------------ block scaling helpers

TEST(ScaleHelpers, TransparentBlocksKeepKeyedPixelsAndRowsArePacked) {
  const uint32_t src[] = {1, 9, 3, 4};  // 2 x 2, 9 is the key
  HImage image(2, 2, src);
  std::vector<uint32_t> dst(4 * 4, 7);
  ScaleImageBlockTransparent(dst.data(), 0, 0, 4, 4, 2, image, 0, 0, 2, 2, 2, 9);
  EXPECT_EQ(dst, (std::vector<uint32_t>{1, 1, 7, 7, 3, 3, 4, 4, 7, 7, 7, 7, 7, 7, 7, 7}));
  std::vector<uint32_t> same(dst);
  ScaleImageBlockTransparent(same.data(), 0, 0, 0, 4, 2, image, 0, 0, 2, 2, 2, 9);  // no row length
  EXPECT_EQ(same, dst);
  std::vector<uint32_t> rows(3 * 1);
  ScaleImageRows(rows.data(), 3, 1, image, 0, 1, 2, 1);
  EXPECT_EQ(rows, (std::vector<uint32_t>{3, 3, 4}));
}

// ----------------------------------------------------------- dotted outline

TEST(PainterDotted, SquareOutlineDotsEverySecondPixelThroughTheSink) {
  TextCanvas c, old;
  c.p.SetOrigin(1, 1);
  c.p.DrawDottedRect(HRect(0, 0, 7, 6), 0, 0, 5, false);
  EXPECT_EQ(c.Rows(8), (Rows{"", " # # # #", "", " #     #", "", " #     #", " # # # #", ""}));
  // The same dots as the plain dotted outline.
  old.p.SetOrigin(1, 1);
  old.p.DrawDottedRect(HRect(0, 0, 7, 6), 5);
  EXPECT_EQ(c.px, old.px);
  EXPECT_EQ(c.px[static_cast<size_t>(1 + kW)], 5u);
  // Too low for sides: the two rows only, nothing below the rectangle.
  TextCanvas low;
  low.p.DrawDottedRect(HRect(0, 0, 5, 2), 0, 0, 5, false);
  EXPECT_EQ(low.Rows(4), (Rows{"# # #", "# # #", "", ""}));
  TextCanvas none;
  none.p.DrawDottedRect(HRect(3, 3, 3, 9), 2, 2, 5, true);
  EXPECT_EQ(none.Rows(10), Rows(10, ""));
}

TEST(PainterDotted, RoundedCornersAreDottedQuarterCircles) {
  TextCanvas c;
  c.p.DrawDottedRect(HRect(0, 0, 12, 9), 3, 3, 5, true);
  // Quarter table for r = 3: (3,1) (2,2) (1,3), of which the first and the
  // third are drawn; runs start at the arcs' end points.
  EXPECT_EQ(c.Rows(9), (Rows{"  ## # # #", "", "#          #", "#          #", "", "#          #", "#          #", "",
                             "  ## # # #"}));
  // A radius larger than the rectangle is cut to fit: (5 - 1) / 2 = 2.
  TextCanvas s;
  s.p.DrawDottedRect(HRect(0, 0, 5, 5), 9, 9, 5, true);
  // Table (2,1) (1,2): only (2,1) is drawn; the runs shrink to one dot.
  EXPECT_EQ(s.Rows(5), (Rows{"  #", "#   #", "#   #", "#   #", "  #"}));
}
