#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HObject.h"
#include "support/GoldenFrame.h"
#include "support/ScratchFolder.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/simulator/HPresenter.h"
#include "zivudid/framework/simulator/HShapeGenerator.h"
#include "zivudid/framework/simulator/HSdlPresenter.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <thread>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TiedChild.h"
#include "src/kernel/HInputMails.h"

// ------------------------------------------------------------ DIB and image

TEST(Image, DibConversionTable) {
  uint8_t grey[3] = {0, 1, 255};
  HImage g(HDIB(1, 3, 8, grey));
  EXPECT_EQ(g.GetPixels()[0], 0x010101u);
  EXPECT_EQ(g.GetPixels()[1], 0x010101u);
  EXPECT_EQ(g.GetPixels()[2], 0xFFFFFFu);
  uint8_t bgr[3] = {0x10, 0x20, 0x30};
  HImage c(HDIB(1, 1, 24, bgr));
  EXPECT_EQ(c.GetPixels()[0], 0x302010u);
  uint8_t back[3] = {};
  HDIB out(1, 1, 24, back);
  c.CopyToDIB(out);
  EXPECT_EQ(back[0], 0x10);
  EXPECT_EQ(back[2], 0x30);
  uint8_t rgb[3] = {};
  c.CopyRectToRGB(rgb, HRect(0, 0, 1, 1));
  EXPECT_EQ(rgb[0], 0x30);
  uint8_t w565[4] = {0xFF, 0xFF, 0, 0};
  HImage h(HDIB(1, 2, 16, w565));
  EXPECT_EQ(h.GetPixels()[0], 0xF8FCF8u);
  EXPECT_EQ(h.GetPixels()[1], 0x010101u);
  uint8_t bits[4] = {0xFF, 0xC0, 0x00, 0x00};
  HImage b(HDIB(2, 10, 1, bits));
  for (int i = 0; i < 10; ++i) EXPECT_EQ(b.GetPixels()[i], 0xC8C8C8u);
  EXPECT_EQ(b.GetPixels()[10], 0x010101u);
  EXPECT_EQ(HDIB(3, 3, 1, nullptr).GetImageSize(), 1);
  uint8_t any[8] = {};
  HImage odd(HDIB(2, 2, 4, any));
  EXPECT_EQ(odd.GetPixels()[3], 0x01010101u);
  HImage e;
  e.SetImage(0, 5, nullptr);
  EXPECT_EQ(e.GetPixels(), nullptr);
  EXPECT_EQ(e.GetHeight(), 5);
}

TEST(Image, RecordsThatClaimMoreThanTheyHoldAreRefused) {
  const uint8_t rec[] = {1, 2, 2, 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12};  // 2 x 2 x 32-bit needs 16
  EXPECT_EQ(ImageFromBuiltinRecord(rec, sizeof rec - 1).GetPixels(), nullptr);
  // A descriptor with a bit count the converter does not know is refused, not
  // turned into a picture of the size it claims.
  for (int32_t bits : {0, 2, 4, 7, 64}) {
    std::vector<uint8_t> some(16);
    EXPECT_EQ(HImage(HDIB(4000, 4000, bits, some.data()), some.size()).GetPixels(), nullptr) << bits;
  }
  const uint8_t unknownFormat[] = {9, 200, 200, 1, 2, 3};
  EXPECT_EQ(ImageFromBuiltinRecord(unknownFormat, sizeof unknownFormat).GetPixels(), nullptr);
  HImage ok = ImageFromBuiltinRecord(rec, 3 + 16);
  ASSERT_NE(ok.GetPixels(), nullptr);
  EXPECT_EQ(ok.GetPixels()[0], 0x030201u);
  HImage* cached = HBuiltinImageCache::Instance().GetImage(rec, sizeof rec);
  EXPECT_EQ(HBuiltinImageCache::Instance().GetImage(rec, sizeof rec), cached);
  HImagePtr a(new HImage(2, 2, nullptr));
  {
    HImagePtr b2 = a;
    EXPECT_EQ(a.UseCount(), 2);
  }
  EXPECT_EQ(a.UseCount(), 1);
}

// ------------------------------------------------------------------ painter

namespace {
struct Canvas {
  std::vector<uint32_t> px = std::vector<uint32_t>(20 * 20, 0);
  HGRamDevice dev{px.data(), 20, nullptr};
  HRegion clip{HRect(0, 0, 20, 20)};
  HPainter p{&dev, nullptr, &clip, 0, 0};
  int Count() const {
    int n = 0;
    for (uint32_t v : px) n += v != 0;
    return n;
  }
  uint32_t At(int x, int y) const { return px[static_cast<size_t>(x + 20 * y)]; }
};
}  // namespace

TEST(Painter, PrimitivesDrawTheirExactPixels) {
  Canvas a, b;
  a.p.SetColor(1);
  b.p.SetColor(1);
  a.p.DrawSlantLine(0, 0, 3, 1);
  b.p.DrawSlantLine(3, 1, 0, 0);
  EXPECT_EQ(a.px, b.px);
  EXPECT_EQ(a.Count(), 4);
  Canvas f;
  f.p.SetBackColor(7);
  f.p.FillRect(5, 5, 4, 9);
  EXPECT_EQ(f.Count(), 0);
  f.p.FillRect(5, 5, 5, 5);
  EXPECT_EQ(f.Count(), 1);
  Canvas g;
  g.p.GradientFill(3, 0, 3, 4, 0x000000, 0x0000FF, 0);
  EXPECT_EQ(g.At(3, 0), 0xFFu);
  EXPECT_EQ(g.p.GetColor(), 0xFFu);
  Canvas d;
  d.p.SetColor(1);
  d.p.DrawDashedHLine(10, 0, 0, 3, 2);
  EXPECT_EQ(d.At(10, 0), 1u);
  EXPECT_EQ(d.At(13, 0), 1u);
  EXPECT_EQ(d.At(9, 0), 0u);
  // The clip region cuts a line; the origin moves it.
  Canvas c;
  c.clip = HRegion(HRect(2, 0, 5, 20));
  c.p.SetOrigin(1, 1);
  c.p.SetColor(9);
  c.p.DrawHLine(0, 10, 0);
  EXPECT_EQ(c.Count(), 3);
  EXPECT_EQ(c.At(2, 1), 9u);
  EXPECT_EQ(c.At(4, 1), 9u);
}

TEST(Painter, RoundRectDrawsEdgesCornerPointsAndCornerFill) {
  Canvas c;
  c.p.DrawRoundRect(2, 2, 9, 7, 2, 2, 1, 5, kRoundAll, true, true);
  const char* want[] = {
      "51111115",
      "10000001",
      "10000001",
      "10000001",
      "10000001",
      "51111115",
  };
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      uint32_t w = 0;
      if (y >= 2 && y <= 7 && x >= 2 && x <= 9) w = static_cast<uint32_t>(want[y - 2][x - 2] - '0');
      EXPECT_EQ(c.At(x, y), w) << x << "," << y;
    }
  }
  // Square corners keep the full edges (the top one stops short of x2).
  Canvas s;
  s.p.DrawRoundRect(0, 0, 5, 2, 1, 9, 3, 3, kRoundTopEdge | kRoundLeftEdge, false, false);
  EXPECT_EQ(s.Count(), 5 + 3 - 1);
  EXPECT_EQ(s.At(4, 0), 3u);
  EXPECT_EQ(s.At(5, 0), 0u);
  EXPECT_EQ(s.At(0, 2), 3u);
  // A vertical radius taller than the rounded side is cut to half its height.
  Canvas h;
  h.p.DrawRoundRect(0, 0, 5, 2, 1, 9, 3, 3, kRoundLeftEdge | kRoundTopLeft | kRoundBottomLeft, false, false);
  EXPECT_EQ(h.Count(), 1);
  EXPECT_EQ(h.At(0, 1), 3u);
  // Equal edge and fill colours drop the corner points on the border rows.
  Canvas e;
  e.p.DrawRoundRect(0, 0, 5, 5, 2, 2, 3, 3, kRoundTopLeft, true, false);
  EXPECT_EQ(e.At(2, 0), 0u);
  EXPECT_EQ(e.At(0, 1), 3u);
  EXPECT_EQ(e.At(0, 2), 3u);
  EXPECT_EQ(e.Count(), 2);
}

TEST(Painter, ArcIsDrawnWithASquarePenAroundADeviceCentre) {
  Canvas c;
  c.p.SetOrigin(3, 3);  // the arc ignores it
  c.p.SetColor(9);
  c.p.DrawArc(10, 10, 5, 0.0f, 1.5707964f, 2);
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) EXPECT_EQ(c.At(15 + dx, 10 + dy), 2u) << dx << "," << dy;
  EXPECT_EQ(c.At(10, 10), 0u);
  EXPECT_EQ(c.At(5, 10), 0u);
  EXPECT_EQ(c.At(18, 13), 0u);
  EXPECT_EQ(c.p.GetColor(), 9u);
  // An angle beyond a full turn is brought back once: the same arc.
  Canvas d;
  d.p.DrawArc(10, 10, 5, 6.2831855f, 6.2831855f + 1.5707964f, 2);
  EXPECT_EQ(c.px, d.px);
}

namespace {
// Puts one point per byte at the pen, one column apart.
struct DotFont : HPainterFont {
  HFontGlyphGrids GetGlyph(const char* p) override {
    static const uint8_t kDot = 0x80;
    HFontGlyphGrids g;
    g.advance = 1;
    if (*p != ' ') {
      g.bitmap = &kDot;
      g.pitch = 1;
      g.rows = 1;
    }
    return g;
  }
  int32_t GetCharWidth(const char*) override { return 1; }
  int32_t GetTextWidth(const char* t, int32_t n) override { return n < 0 ? int32_t(strlen(t)) : n; }
  int32_t GetLineHeight() override { return 1; }
  const char* Next(const char* p) override { return p + 1; }
  bool IsSpace(const char* p) override { return *p == ' '; }
  const char* WordEnd(const char* p) override { return p + 1; }
};
}  // namespace

TEST(Painter, TextGoesThroughTheFontInColourOriginAndClip) {
  Canvas c;
  DotFont font;
  c.clip = HRegion(HRect(0, 0, 6, 20));
  c.p.SetOrigin(2, 3);
  c.p.SetColor(4);
  c.p.DrawText(0, 0, "ab", 2);  // no font yet
  EXPECT_EQ(c.Count(), 0);
  c.p.SetFont(&font);
  c.p.DrawText(0, 0, nullptr, 2);
  c.p.DrawText(0, 0, "ab cdef", 3);
  EXPECT_EQ(c.Count(), 2);
  EXPECT_EQ(c.At(2, 3), 4u);
  EXPECT_EQ(c.At(3, 3), 4u);
  c.p.DrawText(1, 1, "abcdef", 6);  // columns 3..8; the clip keeps 3..5
  EXPECT_EQ(c.Count(), 5);
  EXPECT_EQ(c.At(6, 4), 0u);
}

TEST(ShapeGenerator, RoundedCornersCutOnlyTheirCorner) {
  HRegion r;
  EXPECT_FALSE(HRoundRectGenerator(0, 4, true, true, true, true).Generate(HRect(0, 0, 20, 10), r));
  EXPECT_EQ(r.Rects(), std::vector<HRect>{HRect(0, 0, 20, 10)});
  ASSERT_TRUE(HRoundRectGenerator(4, 4, true, false, false, false).Generate(HRect(10, 10, 30, 30), r));
  EXPECT_FALSE(r.ContainsPoint(10, 10));
  EXPECT_TRUE(r.ContainsPoint(14, 10));
  for (int x = 10; x < 30; ++x) EXPECT_TRUE(r.ContainsPoint(x, 14));
  EXPECT_TRUE(r.ContainsPoint(29, 10));  // the other corners stay square
  EXPECT_TRUE(r.ContainsPoint(10, 29));
}

// --------------------------------------------------------- graph object tree

namespace {
// Paints a view in one colour.
class SolidView : public HRectView {
 public:
  SolidView(HObject* parent, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour)
      : HRectView(parent, 0, x, y, w, h), m_colour(colour) {}
  void Paint(HPainter& p) override {
    ++paints;
    p.SetBackColor(m_colour);
    p.FillRect(0, 0, GetWidth() - 1, GetHeight() - 1);
  }
  void OnLButtonDown(HMessage&) override { ++presses; }
  void OnMouseEnter(HMessage&) override { ++enters; }
  int paints = 0, presses = 0, enters = 0;

 private:
  uint32_t m_colour;
};

class TreeFixture : public ::testing::Test {
 protected:
  TreeFixture() {
    ResetObjectIds();
    root = new HObject(nullptr, 1);
    screen = new HAbstractScreen(root, SCREEN_OBJECT_ID, 0, 0, 64, 48);
    frame = new HFrameDevice(7);  // detached: no display device 7
    screen->AttachDevice(frame);
  }
  ~TreeFixture() override {
    delete root;
    delete frame;
    KernelMailQueue().Clear();
    ResetObjectIds();
  }
  uint32_t Px(int x, int y) { return frame->GetPixel(x, y); }
  HObject* root;
  HAbstractScreen* screen;
  HFrameDevice* frame;
};
}  // namespace

TEST_F(TreeFixture, ShowRepaintHideAndCoverFollowTheTree) {
  auto* below = new SolidView(screen, 4, 4, 20, 20, 0x0000FF);
  auto* above = new SolidView(screen, 10, 10, 20, 20, 0xFF0000);
  auto* hiddenParent = new HGraphGroup(screen, 0, 40, 0, 20, 20);
  hiddenParent->SetVisibleFlag(false);
  auto* child = new SolidView(hiddenParent, 0, 0, 5, 5, 0x00FF00);
  screen->Show();
  EXPECT_FALSE(child->IsShown());  // its parent is hidden
  ASSERT_TRUE(screen->Repaint());
  EXPECT_EQ(Px(5, 5), 0x0000FFu);
  EXPECT_EQ(Px(12, 12), 0xFF0000u);
  EXPECT_EQ(Px(0, 0), 0u);
  EXPECT_TRUE(below->VisibleRegion().ContainsPoint(5, 5));
  EXPECT_FALSE(below->VisibleRegion().ContainsPoint(12, 12));
  EXPECT_FALSE(screen->Repaint());  // nothing invalid: nothing painted

  // Invalidating a wholly covered part invalidates nothing.
  below->InvalidateRect(HRect(12, 12, 14, 14));
  EXPECT_TRUE(screen->IsInvalidRegionEmpty());

  // Hiding the upper view shows what lay beneath it.
  above->Hide();
  ASSERT_TRUE(screen->Repaint());
  EXPECT_EQ(Px(12, 12), 0x0000FFu);
  EXPECT_EQ(Px(28, 28), 0u);
  int paints = below->paints;
  below->MoveBy(0, 0);
  EXPECT_FALSE(screen->Repaint());
  EXPECT_EQ(below->paints, paints);

  // Moving: the old place is repainted by the screen.
  below->MoveBy(30, 0);
  ASSERT_TRUE(screen->Repaint());
  EXPECT_EQ(Px(5, 5), 0u);
  EXPECT_EQ(Px(35, 5), 0x0000FFu);
  hiddenParent->SetVisibleFlag(true);
  hiddenParent->Show();
  EXPECT_TRUE(child->IsShown());
}

TEST_F(TreeFixture, PointerMailsReachOnlyTheUpperObjectUnderThePointer) {
  auto* lower = new SolidView(screen, 0, 0, 30, 30, 1);
  auto* upper = new SolidView(screen, 10, 10, 30, 30, 2);
  auto* glass = new HGraphGroup(screen, 0, 0, 0);  // no size: mouse transparent
  screen->Show();
  HMessage move(nullptr, 0, INPUT_MAIL_MOVE, 0, PackData(15, 15));
  screen->RouteMailA(move);
  EXPECT_EQ(screen->GetHoverObject(), upper);
  EXPECT_EQ(upper->enters, 1);
  HMessage down(nullptr, 0, INPUT_MAIL_LEFT_BUTTON, 0, PackData(15, 15));
  screen->RouteMailA(down);
  EXPECT_EQ(upper->presses, 1);
  EXPECT_EQ(lower->presses, 0);
  HMessage moveLower(nullptr, 0, INPUT_MAIL_MOVE, 0, PackData(5, 5));
  screen->RouteMailA(moveLower);
  EXPECT_EQ(screen->GetHoverObject(), lower);
  EXPECT_FALSE(upper->IsHover());
  EXPECT_NE(screen->GetHoverObject(), glass);
}

// An object the pointer is over goes (its dialog ended): the screen keeps
// neither it as the hovered object nor as the pointer's target.
TEST_F(TreeFixture, AnObjectUnderThePointerThatGoesLeavesNoTargetBehind) {
  auto* view = new SolidView(screen, 0, 0, 30, 30, 1);
  screen->Show();
  HMessage move(nullptr, 0, INPUT_MAIL_MOVE, 0, PackData(15, 15));
  screen->RouteMailA(move);
  ASSERT_EQ(screen->GetHoverObject(), view);
  ASSERT_EQ(screen->GetPointerTarget(), view);
  delete view;
  EXPECT_EQ(screen->GetHoverObject(), nullptr);
  EXPECT_EQ(screen->GetPointerTarget(), nullptr);
}

TEST_F(TreeFixture, FocusRequestsClimbAndComeBackDown) {
  auto* group = new HGraphGroup(screen, 0, 0, 0, 64, 48);
  group->SetFocusable();
  auto* a = new SolidView(group, 0, 0, 10, 10, 1);
  auto* b = new SolidView(group, 20, 0, 10, 10, 1);
  a->SetFocusable();
  b->SetFocusable();
  screen->Show();
  b->SetFocus();
  EXPECT_EQ(screen->GetFocusLeaf(), b);
  EXPECT_TRUE(group->IsFocused());
  b->PassFocusBackward();
  EXPECT_EQ(screen->GetFocusLeaf(), a);
  EXPECT_FALSE(b->IsFocused());
  a->SetEnabled(false);
  b->SetFocus();
  EXPECT_EQ(screen->GetFocusLeaf(), b);
  a->SetFocus();  // disabled: nothing
  EXPECT_EQ(screen->GetFocusLeaf(), b);
  // Equal indexes: the sibling holding it is pushed on.
  b->SetFocusIndex(a->GetFocusIndex());
  EXPECT_EQ(a->GetFocusIndex(), b->GetFocusIndex() + 1);
}

TEST_F(TreeFixture, ByIndexFocusFollowsTheIndexesNotTheChildOrder) {
  // The moves below stay inside outer: the screen itself re-enters a child
  // by its remembered focus, not by its first or last candidate.
  auto* outer = new HGraphGroup(screen, 0, 0, 0, 64, 48);
  outer->SetFocusable();
  auto* before = new SolidView(outer, 0, 30, 10, 10, 1);
  auto* group = new HGraphGroup(outer, 0, 0, 0, 64, 24);
  auto* after = new SolidView(outer, 20, 30, 10, 10, 1);
  group->SetFocusable();
  group->SetFocusStrategy(GetByIndexStrategy());
  // Child order x, y, z, loose; indexes given in the order y, z, x.
  auto* x = new SolidView(group, 0, 0, 10, 10, 1);
  auto* y = new SolidView(group, 12, 0, 10, 10, 1);
  auto* z = new SolidView(group, 24, 0, 10, 10, 1);
  auto* loose = new SolidView(group, 36, 0, 10, 10, 1);
  y->SetFocusable();
  z->SetFocusable();
  x->SetFocusable();
  loose->SetFocusableFlag(true);  // focusable, but without an index
  before->SetFocusable();
  after->SetFocusable();
  screen->Show();
  ASSERT_EQ(y->GetFocusIndex(), 0);
  ASSERT_EQ(z->GetFocusIndex(), 1);
  ASSERT_EQ(x->GetFocusIndex(), 2);
  ASSERT_EQ(loose->GetFocusIndex(), -1);

  // Entering forward takes the smallest index, whatever the child order.
  before->SetFocus();
  ASSERT_EQ(screen->GetFocusLeaf(), before);
  before->PassFocusForward();
  EXPECT_EQ(screen->GetFocusLeaf(), y);
  y->PassFocusForward();
  EXPECT_EQ(screen->GetFocusLeaf(), z);
  z->PassFocusForward();
  EXPECT_EQ(screen->GetFocusLeaf(), x);
  // The largest index has no next one: the move goes up and on to the
  // group's next sibling; the object without an index is never chosen.
  x->PassFocusForward();
  EXPECT_EQ(screen->GetFocusLeaf(), after);
  EXPECT_FALSE(group->IsFocused());
  EXPECT_FALSE(x->IsFocused());

  // Entering backward takes the largest index; then down the indexes.
  after->PassFocusBackward();
  EXPECT_EQ(screen->GetFocusLeaf(), x);
  x->PassFocusBackward();
  EXPECT_EQ(screen->GetFocusLeaf(), z);
  z->PassFocusBackward();
  EXPECT_EQ(screen->GetFocusLeaf(), y);
  y->PassFocusBackward();
  EXPECT_EQ(screen->GetFocusLeaf(), before);

  // A hidden candidate is passed over.
  z->Hide();
  y->SetFocus();
  y->PassFocusForward();
  EXPECT_EQ(screen->GetFocusLeaf(), x);
}

namespace {
// One column per character, its rows the character's bits, so that every
// digit leaves its own pixels.
struct BitsFont : DotFont {
  HFontGlyphGrids GetGlyph(const char* p) override {
    static uint8_t rows[256][8];
    const auto c = static_cast<uint8_t>(*p);
    for (int r = 0; r < 8; ++r) rows[c][r] = (c >> r) & 1 ? 0x80 : 0;
    HFontGlyphGrids g;
    g.advance = 2;
    g.bitmap = rows[c];
    g.pitch = 1;
    g.rows = 8;
    return g;
  }
};

// A text drawn on nothing, as a parameter row draws its value.
class TextView : public HRectView {
 public:
  TextView(HObject* parent, int32_t x, int32_t y) : HRectView(parent, 0, x, y, 20, 8) { SetSeeThrough(true); }
  void SetText(const char* text) {
    m_text = text;
    if (IsShown()) Draw();
  }
  void Paint(HPainter& p) override {
    p.SetColor(kInk);
    p.DrawText(0, 0, m_text.c_str(), static_cast<int32_t>(m_text.size()));
  }
  static constexpr uint32_t kInk = 0xFFFFFF;

 private:
  std::string m_text;
};
}  // namespace

TEST_F(TreeFixture, SeeThroughTextRedrawsOverWhatLiesBeneathIt) {
  BitsFont font;
  HPainterFont* saved = HPainter::GetDefaultFont();
  HPainter::SetDefaultFont(&font);
  // Beneath the text: the bare screen, or a view that half covers it.
  auto* backdrop = new SolidView(screen, 0, 0, 14, 20, 0x0000FF);
  auto* layer = new HGraphGroup(screen, 0, 0, 0);  // a layer: no area of its own
  auto* text = new TextView(layer, 4, 4);
  text->SetText("30");
  screen->Show();
  screen->Repaint();
  // What the frame must show: the text where its glyphs have ink, else what
  // lies beneath it.
  auto expectShows = [&](const char* shown) {
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 24; ++x) {
        const int column = x - 4, row = y - 4;
        bool ink = false;
        if (shown && row >= 0 && row < 8 && column >= 0 && column % 2 == 0 &&
            column / 2 < static_cast<int>(std::strlen(shown)))
          ink = (static_cast<uint8_t>(shown[column / 2]) >> row) & 1;
        const uint32_t beneath = x < 14 ? 0x0000FFu : 0u;
        ASSERT_EQ(Px(x, y), ink ? TextView::kInk : beneath) << "at " << x << "," << y;
      }
  };
  expectShows("30");
  EXPECT_TRUE(backdrop->VisibleRegion().ContainsPoint(5, 5));  // the text hides nothing

  text->SetText("26");
  ASSERT_TRUE(screen->Repaint());
  expectShows("26");

  // Repainted beneath, the text comes back over it.
  backdrop->Invalidate();
  ASSERT_TRUE(screen->Repaint());
  expectShows("26");

  // Moved or taken away, it leaves nothing behind.
  text->MoveBy(0, 20);
  ASSERT_TRUE(screen->Repaint());
  expectShows(nullptr);
  text->Hide();
  ASSERT_TRUE(screen->Repaint());
  expectShows(nullptr);
  HPainter::SetDefaultFont(saved);
}

namespace {
// Every glyph one row of four points, from barely to fully covered, as a
// scalable font's edges come out.
struct GreyFont : DotFont {
  static constexpr uint8_t kCoverage[4] = {40, 100, 160, 255};
  HFontGlyphGrids GetGlyph(const char*) override {
    HFontGlyphGrids g;
    g.advance = 5;
    g.bitmap = kCoverage;
    g.pitch = 4;
    g.rows = 1;
    g.grays = 1;
    return g;
  }
};
}  // namespace

// Text drawn again, as a value row draws its value on each update, gives
// the pixels of its first drawing: the points under half covered show what
// lies beneath (the frame does not blend), the others the ink, whether or
// not a pattern has brought up the pattern layers meanwhile.
TEST_F(TreeFixture, AntiAliasedTextRedrawsAsItFirstDrew) {
  GreyFont font;
  HPainterFont* saved = HPainter::GetDefaultFont();
  HPainter::SetDefaultFont(&font);
  new SolidView(screen, 0, 0, 30, 12, 0x0000FF);
  auto* layer = new HGraphGroup(screen, 0, 0, 0);
  auto* text = new TextView(layer, 2, 2);
  text->SetText("ab");
  screen->Show();
  screen->Repaint();
  const auto row = [&] {
    std::vector<uint32_t> pixels;
    for (int x = 2; x < 12; ++x) pixels.push_back(Px(x, 2));
    return pixels;
  };
  const std::vector<uint32_t> beneathAndInk = {0x0000FF, 0x0000FF, TextView::kInk, TextView::kInk, 0x0000FF,
                                               0x0000FF, 0x0000FF, TextView::kInk, TextView::kInk, 0x0000FF};
  EXPECT_EQ(row(), beneathAndInk) << "first drawing";
  for (int i = 0; i < 3; ++i) {
    text->Draw();
    ASSERT_TRUE(screen->Repaint());
    EXPECT_EQ(row(), beneathAndInk) << "drawn again " << i + 1;
  }
  // A pattern elsewhere on the screen: the manager now keeps layers, the
  // text's own among them.
  auto* pattern = new HSinglePtn(screen, -1, 0, 30, 10, 10);
  pattern->Show();
  screen->Repaint();
  pattern->AppendPoint(1, 31);
  ASSERT_TRUE(pattern->IsAttached());
  for (int i = 0; i < 3; ++i) {
    text->Draw();
    ASSERT_TRUE(screen->Repaint());
    EXPECT_EQ(row(), beneathAndInk) << "drawn again over the layers " << i + 1;
  }
  screen->PaintAll();
  EXPECT_EQ(row(), beneathAndInk) << "the whole screen painted";
  HPainter::SetDefaultFont(saved);
}

// --------------------------------------------------------- golden frame

namespace {
// A small scene through the whole display path: views painted by the
// screen's repaint into the frame device, flushed into the frame layer over
// an image layer and an overlay, composed and presented.
void RenderScene(HPresenter* presenter, std::vector<uint32_t>& frameOut, int32_t& w, int32_t& h) {
  ResetObjectIds();
  ASSERT_TRUE(StartDisplay(presenter, 64, 48));
  HDisplayDevice* d = GetDisplayDevice(0);
  HRect imageRect(0, 24, 64, 48);
  d->GetSurface(MainLayerHandle())->Fill(0x203040, &imageRect);
  HRect overlayRect(40, 30, 60, 34);
  d->GetSurface(OverlayLayerHandle())->Fill(0xFFFF00, &overlayRect);
  HFrameDevice* frame = RegisterMainFrameDevice();
  auto* root = new HObject(nullptr, 1);
  auto* screen = new HAbstractScreen(root, SCREEN_OBJECT_ID, 0, 0, 64, 48);
  screen->AttachDevice(frame);
  new SolidView(screen, 4, 4, 24, 16, 0x3366CC);
  auto* rounded = new SolidView(screen, 20, 8, 30, 30, 0xE04020);
  rounded->SetEdgeVisible(4, true);
  struct Lines : HRectView {
    Lines(HObject* p) : HRectView(p, 0, 2, 26, 36, 20) {}
    void Paint(HPainter& p) override {
      p.SetBackColor(0x101010);
      p.FillRect(0, 0, 35, 19);
      p.SetColor(0x00FF80);
      p.DrawLine(0, 0, 35, 19);
      p.DrawRect(2, 2, 33, 17);
      p.GradientFill(4, 12, 30, 15, 0x0000FF, 0xFF0000, 0);
    }
  };
  auto* lines = new Lines(screen);
  lines->MoveToFront();  // to the bottom of the screen's children
  screen->Show();
  screen->Repaint();
  d->SetChanged();
  PresentNow();
  delete root;
  ASSERT_TRUE(presenter->CopyFrame(frameOut, w, h));
  StopDisplay();
  KernelMailQueue().Clear();
  ResetObjectIds();
}

std::string Golden() { return std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/framework/simulator/golden/scene.png"; }
}  // namespace

TEST(GoldenFrame, HeadlessFrameMatchesTheCommittedPicture) {
  HHeadlessPresenter presenter;
  std::vector<uint32_t> frame;
  int32_t w = 0, h = 0;
  RenderScene(&presenter, frame, w, h);
  ASSERT_EQ(w, 64);
  ExpectGoldenFrame(Golden(), frame, w, h);
}

// The window presenter under a real X server: a screenshot of its window
// taken by another program equals the headless frame of the same scene.
TEST(XvfbWindow, ScreenshotEqualsTheHeadlessFrame) {
  if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string fd = std::to_string(fds[1]);
  const pid_t pid = SpawnTied({"Xvfb", "-displayfd", fd, "-screen", "0", "320x240x24", "-nolisten", "tcp"});
  ASSERT_GT(pid, 0);
  close(fds[1]);
  char buf[32] = {};
  ssize_t n = read(fds[0], buf, sizeof buf - 1);  // the server writes its display number when ready
  close(fds[0]);
  ASSERT_GT(n, 0) << "Xvfb did not start";
  std::string display = ":" + std::to_string(std::atoi(buf));
  std::string oldDisplay = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  setenv("DISPLAY", display.c_str(), 1);
  setenv("SDL_RENDER_DRIVER", "software", 1);  // no GL driver is loaded into the test

  std::vector<uint32_t> headless;
  int32_t w = 0, h = 0;
  {
    HHeadlessPresenter plain;
    RenderScene(&plain, headless, w, h);
  }
  const ScratchFolder scratch("xvfb-shot");
  const std::string shot = scratch / "xvfb_shot.png";
  // The window side runs in a child process that ends with _exit: the X and
  // D-Bus client libraries SDL loads keep allocations the leak checker of
  // this process would otherwise report.
  pid_t child = ForkTied();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HSdlPresenter sdl;
    if (!sdl.Create("Zivudid", 64, 48)) _exit(2);
    std::vector<uint32_t> shown;
    int32_t sw = 0, sh = 0;
    RenderScene(&sdl, shown, sw, sh);
    for (int i = 0; i < 200 && sdl.ShownCount() == 0; ++i) sdl.Pump(20);
    if (sdl.ShownCount() == 0) _exit(3);
    for (int i = 0; i < 5; ++i) sdl.Pump(20);  // let the server draw the window
    std::string cmd = "/usr/bin/python3 -c \"from PIL import ImageGrab; ImageGrab.grab(xdisplay='" + display +
                      "', bbox=(0, 0, 64, 48)).convert('RGB').save('" + shot + "')\"";
    if (system(cmd.c_str()) != 0) _exit(4);
    // A minimise asked from another thread is carried out by the pump.
    std::thread([&sdl] { sdl.RequestMinimize(); }).join();
    for (int i = 0; i < 50 && sdl.MinimizedCount() == 0; ++i) sdl.Pump(20);
    if (sdl.MinimizedCount() != 1) _exit(6);
    // Stepping aside for another program and coming back, asked the same way.
    for (const bool hidden : {true, false}) {
      std::thread([&sdl, hidden] { sdl.RequestHidden(hidden); }).join();
      for (int i = 0; i < 50 && sdl.IsWindowShown() == hidden; ++i) sdl.Pump(20);
      if (sdl.IsWindowShown() == hidden) _exit(hidden ? 7 : 8);
    }
    _exit(shown == headless ? 0 : 5);
  }
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "window side failed with " << status;
  StopChild(pid);
  if (oldDisplay.empty()) {
    unsetenv("DISPLAY");
  } else {
    setenv("DISPLAY", oldDisplay.c_str(), 1);
  }
  std::vector<uint32_t> grabbed;
  int32_t gw = 0, gh = 0;
  ASSERT_TRUE(ReadPngFile(shot, grabbed, gw, gh));
  ASSERT_EQ(gw, 64);
  ASSERT_EQ(gh, 48);
  EXPECT_EQ(grabbed, headless);
}

// The window uploads to its texture only what a present changed, and nothing
// for a present that repeats the last frame; what the window shows is still
// the whole composed frame (a screenshot equals the headless frame).
TEST(XvfbWindow, UploadsOnlyWhatAPresentChanged) {
  if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = SpawnTied({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "320x240x24", "-nolisten", "tcp"});
  ASSERT_GT(pid, 0);
  close(fds[1]);
  char buf[32] = {};
  ssize_t n = read(fds[0], buf, sizeof buf - 1);
  close(fds[0]);
  ASSERT_GT(n, 0) << "Xvfb did not start";
  const std::string display = ":" + std::to_string(std::atoi(buf));
  const ScratchFolder scratch("xvfb-uploads");
  const std::string shot = scratch / "xvfb_uploads.png";
  // The window side runs in a child that ends with _exit (see above); its
  // exit code names the check that failed.
  pid_t child = ForkTied();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    HSdlPresenter sdl;
    if (!sdl.Create("Zivudid", 64, 48)) _exit(2);
    if (!StartDisplay(&sdl, 64, 48)) _exit(3);
    HDisplayDevice* d = GetDisplayDevice(0);
    HRect all(0, 0, 64, 48);
    d->GetSurface(MainLayerHandle())->Fill(0x203040, &all);
    d->SetChanged();
    PresentNow();
    for (int i = 0; i < 200 && sdl.ShownCount() == 0; ++i) sdl.Pump(20);
    if (sdl.UploadCount() != 1 || !(sdl.LastUpload() == all)) _exit(4);
    // Presents that compose nothing upload nothing and show nothing anew.
    const uint64_t shown = sdl.ShownCount();
    for (int i = 0; i < 3; ++i) {
      d->SetChanged();
      PresentNow();
      sdl.Pump(0);
    }
    if (sdl.UploadCount() != 1 || sdl.ShownCount() != shown) _exit(5);
    // A band of rows changes: only it goes up.
    HRect band(0, 10, 64, 20);
    d->GetSurface(MainLayerHandle())->Fill(0xC08020, &band);
    HRect spot(30, 30, 34, 33);
    d->GetSurface(OverlayLayerHandle())->Fill(0x00FF00, &spot);
    d->SetChanged();
    PresentNow();
    for (int i = 0; i < 200 && sdl.UploadCount() == 1; ++i) sdl.Pump(20);
    if (sdl.UploadCount() != 2 || !(sdl.LastUpload() == HRect(0, 10, 64, 33))) _exit(6);
    std::vector<uint32_t> frame;
    int32_t w = 0, h = 0;
    if (!sdl.CopyFrame(frame, w, h)) _exit(7);
    // What the screen shows, checked against the frame; false when it
    // could not be read.
    auto screenIsFrame = [&](bool& same) {
      for (int i = 0; i < 5; ++i) sdl.Pump(20);  // let the server draw the window
      const std::string cmd = "/usr/bin/python3 -c \"from PIL import ImageGrab; ImageGrab.grab(xdisplay='" +
                              display + "', bbox=(0, 0, 64, 48)).convert('RGB').save('" + shot + "')\"";
      std::vector<uint32_t> grabbed;
      int32_t gw = 0, gh = 0;
      if (system(cmd.c_str()) != 0 || !ReadPngFile(shot, grabbed, gw, gh) || gw != 64 || gh != 48) return false;
      same = grabbed == frame;
      return true;
    };
    bool same = false;
    if (!screenIsFrame(same)) _exit(8);
    if (!same) _exit(10);
    // The window drawn whole again (as after being uncovered) comes from the
    // texture, which must hold the band that went straight to the window.
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    SDL_PushEvent(&exposed);
    const uint64_t before = sdl.ShownCount();
    for (int i = 0; i < 200 && sdl.ShownCount() == before; ++i) sdl.Pump(20);
    if (sdl.ShownCount() == before || sdl.UploadCount() != 2) _exit(11);
    if (!screenIsFrame(same)) _exit(8);
    StopDisplay();
    _exit(same ? 0 : 12);
  }
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "window side failed with " << status;
  StopChild(pid);
}
