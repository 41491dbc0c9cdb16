#include <gtest/gtest.h>

#include <vector>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HObject.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/simulator/HPatternManager.h"

namespace {
class Solid : public HRectView {
 public:
  Solid(HObject* parent, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour)
      : HRectView(parent, 0, x, y, w, h), m_colour(colour) {}
  void Paint(HPainter& p) override {
    p.SetBackColor(m_colour);
    p.FillRect(0, 0, GetWidth() - 1, GetHeight() - 1);
  }

 private:
  uint32_t m_colour;
};

constexpr uint32_t kBlueView = 0x0000FF, kGreen = 0x00FF00, kRed = 0xFF0000, kDarkGrey = 0x404040;

// Screen 64 x 48 filled black; a blue view below the pattern's place in the
// tree and a green one above it.
class PatternFixture : public ::testing::Test {
 protected:
  PatternFixture() {
    ResetObjectIds();
    root = new HObject(nullptr, 1);
    screen = new HAbstractScreen(root, SCREEN_OBJECT_ID, 0, 0, 64, 48);
    frame = new HFrameDevice(7);
    screen->AttachDevice(frame);
    below = new Solid(screen, 0, 0, 20, 20, kBlueView);
    pattern = new HSinglePtn(screen, 0, 0, 0, 40, 40);
    pattern->SetColor(kRed);
    above = new Solid(screen, 10, 10, 10, 10, kGreen);
    screen->Show();
    screen->Repaint();
  }
  ~PatternFixture() override {
    delete root;
    delete frame;
    KernelMailQueue().Clear();
    ResetObjectIds();
  }
  uint32_t Px(int x, int y) { return frame->GetPixel(x, y); }
  HPatternManager* pm() { return screen->GetPatternManager(); }
  HObject* root;
  HAbstractScreen* screen;
  HFrameDevice* frame;
  Solid* below;
  Solid* above;
  HSinglePtn* pattern;
};
}  // namespace

TEST_F(PatternFixture, PointsComposeInTreeOrderWithoutARepaint) {
  pattern->AppendPoint(5, 5);    // over the blue view
  pattern->AppendPoint(15, 15);  // under the green view, which lies above
  pattern->AppendPoint(30, 30);  // over the bare screen
  EXPECT_TRUE(pattern->IsAttached());
  EXPECT_EQ(pm()->EntryCount(), 2);
  EXPECT_TRUE(screen->IsInvalidRegionEmpty());  // nothing waits for a repaint
  EXPECT_EQ(Px(5, 5), kRed);
  EXPECT_EQ(Px(15, 15), kGreen);
  EXPECT_EQ(Px(30, 30), kRed);
  EXPECT_EQ(Px(6, 5), kBlueView);

  // Two points on one pixel: erasing one keeps the colour.
  pattern->AppendPoint(5, 5);
  pattern->RemoveLast(1);
  EXPECT_EQ(Px(5, 5), kRed);
  // Erasing the rest recomposes what lies beneath.
  pattern->RemoveLast(3);
  EXPECT_EQ(pattern->GetPointCount(), 0);
  EXPECT_EQ(Px(5, 5), kBlueView);
  EXPECT_EQ(Px(15, 15), kGreen);
  EXPECT_EQ(Px(30, 30), 0u);  // the screen's own black

  // The background source answers the layers, never the points.
  pattern->AppendPoint(7, 7);
  EXPECT_EQ(pm()->GetColorAt(7, 7), kBlueView);
  EXPECT_EQ(pm()->GetColorAt(15, 15), kGreen);

  // Recolouring recomposes the shown points.
  pattern->SetColor(kDarkGrey);
  EXPECT_EQ(Px(7, 7), kDarkGrey);
}

TEST_F(PatternFixture, PointListEdges) {
  pattern->AppendPoint(45, 5);  // outside the pattern's rectangle
  EXPECT_EQ(pattern->GetPointCount(), 0);
  const HPatternPoint pts[3] = {{1, 1}, {2, 2}, {3, 3}};
  pattern->AppendPoints(pts, 3);
  pattern->RemoveLast(5);
  EXPECT_EQ(pattern->GetPointCount(), 3);
  pattern->PrependPoint(9, 9);
  EXPECT_EQ(pattern->GetPoint(0).x, 9);
  EXPECT_EQ(pattern->GetLastPoint().y, 3);
  pattern->RemoveFirst(1);
  EXPECT_EQ(pattern->GetPoint(0).x, 1);
  EXPECT_EQ(Px(9, 9), kBlueView);
  // The ring grows past its first capacity and keeps the order.
  for (int i = 0; i < 130; ++i) pattern->AppendPoint(i % 40, 39);
  EXPECT_EQ(pattern->GetPointCount(), 133);
  EXPECT_EQ(pattern->GetPoint(3).x, 0);
  EXPECT_EQ(pattern->GetPoint(132).x, 129 % 40);
}

TEST_F(PatternFixture, HidingAndMovingRestoreWhatWasCovered) {
  pattern->AppendPoint(5, 5);
  pattern->SetPosition(2, 0);
  EXPECT_EQ(Px(5, 5), kBlueView);
  EXPECT_EQ(Px(7, 5), kRed);
  EXPECT_EQ(pattern->GetPoint(0).x, 7);
  pattern->Hide();
  EXPECT_FALSE(pattern->IsAttached());
  EXPECT_EQ(pm()->EntryCount(), 1);
  screen->Repaint();
  EXPECT_EQ(Px(7, 5), kBlueView);
}

TEST_F(PatternFixture, SinkBatchesAHundredPoints) {
  HBitPatternExport sink(pattern);
  for (int i = 0; i < 101; ++i) sink.PutPoint(i % 40, i / 40, true);
  EXPECT_EQ(pattern->GetPointCount(), 100);
  EXPECT_EQ(sink.Batched(), 1);
  sink.End();
  EXPECT_EQ(pattern->GetPointCount(), 101);
  sink.Clear();
  EXPECT_EQ(pattern->GetPointCount(), 0);
}

TEST_F(PatternFixture, AFullTableLeavesTheNextPatternAnOrdinaryObject) {
  std::vector<HSinglePtn*> more;
  for (int i = 0; i < HPatternManager::kMaxEntries; ++i) {
    auto* p = new HSinglePtn(screen, 0, 40, 0, 20, 20);
    p->SetColor(kGreen);
    p->Show();
    more.push_back(p);
  }
  screen->Repaint();
  for (HSinglePtn* p : more) p->AppendPoint(50, 2 + (p == more.back() ? 10 : 0));
  EXPECT_EQ(pm()->EntryCount(), HPatternManager::kMaxEntries);
  EXPECT_FALSE(more.back()->IsAttached());
  EXPECT_EQ(more.back()->GetPointCount(), 1);
  // Drawn by the next repaint like any graph object.
  EXPECT_EQ(Px(50, 12), 0u);
  screen->Repaint();
  EXPECT_EQ(Px(50, 12), kGreen);
  EXPECT_EQ(Px(50, 2), kGreen);
  more.back()->RemoveLast(1);
  screen->Repaint();
  EXPECT_EQ(Px(50, 12), 0u);
}

TEST_F(PatternFixture, GroupMembersShareOneEntry) {
  auto* group = new HBitPtnGroup(screen, 0, 30, 30, 20, 10);
  group->SetColor(kRed);
  HInGroupPtn* a = group->CreateMember(0, 0, 0);
  HInGroupPtn* b = group->CreateMember(0, 2, 0);
  const HRectangle shape = group->GetShape();  // inclusive corners
  EXPECT_EQ(shape.X1(), 30);
  EXPECT_EQ(shape.Y1(), 30);
  EXPECT_EQ(shape.X2(), 49);
  EXPECT_EQ(shape.Y2(), 39);
  group->Show();
  screen->Repaint();
  a->AppendPoint(35, 32);
  b->AppendPoint(35, 32);
  EXPECT_EQ(pm()->EntryCount(), 2);  // one entry for the whole group
  EXPECT_EQ(Px(35, 32), kRed);
  a->RemoveLast(1);
  EXPECT_EQ(Px(35, 32), kRed);
  b->RemoveLast(1);
  EXPECT_EQ(Px(35, 32), 0u);
  group->Hide();
  EXPECT_EQ(pm()->EntryCount(), 1);
}

TEST_F(PatternFixture, RecordsLoadAndShortRecordsAreIgnored) {
  // Two points from origin (4, 6), colour 0x00123456; the rectangle moves to
  // the origin, so a point left of it is dropped.
  const uint8_t rec[] = {3, 0, 0, 0, 0x12, 0, 0x56, 0x34, 4, 0, 6, 0, 0, 0, 0, 0,
                         1, 0, 0, 0, 0xFF, 0xFF, 2, 0, 2, 0, 2, 0};
  pattern->LoadRecord(rec, sizeof rec - 1);
  EXPECT_EQ(pattern->GetPointCount(), 0);
  pattern->LoadRecord(rec, sizeof rec);
  ASSERT_EQ(pattern->GetPointCount(), 2);
  EXPECT_EQ(pattern->GetColor(), 0x123456u);
  EXPECT_EQ(pattern->GetPoint(0).x, 5);
  EXPECT_EQ(pattern->GetPoint(0).y, 6);
  EXPECT_EQ(pattern->GetPoint(1).x, 6);
  EXPECT_EQ(pattern->GetPoint(1).y, 8);
  EXPECT_EQ(Px(5, 6), 0x123456u);
}

TEST_F(PatternFixture, ReloadingAShownPatternTakesItsOldPointsOffTheScreen) {
  pattern->AppendPoint(30, 30);
  ASSERT_TRUE(pattern->IsAttached());
  ASSERT_EQ(Px(30, 30), kRed);
  // One point at (2, 2) from origin (4, 6): the rectangle moves by (4, 6).
  const uint8_t rec[] = {1, 0, 0, 0, 0, 0, 0xFF, 0, 4, 0, 6, 0, 0, 0, 0, 0, 2, 0, 2, 0};
  pattern->LoadRecord(rec, sizeof rec);
  ASSERT_EQ(pattern->GetPointCount(), 1);
  EXPECT_EQ(Px(30, 30), 0u);   // the old point is gone, the screen shows again
  EXPECT_EQ(Px(6, 8), 0xFFu);  // the new one, in the record's colour
  const HPatternCoverageMap* map = pattern->GetCoverageMap();
  const HRect* r = pattern->GetMapRect();
  ASSERT_EQ(r->left, 4);
  ASSERT_EQ(r->top, 6);
  int32_t total = 0;
  for (int32_t y = 0; y < map->Height(); ++y)
    for (int32_t x = 0; x < map->Width(); ++x) total += map->CountAt(x, y);
  EXPECT_EQ(total, 1);  // only the new point is counted
  EXPECT_EQ(map->CountAt(2, 2), 1);
}

// An ordinary object below a pattern in the tree, painted again, leaves the
// pattern's points on top: the picture follows the tree, not which of them
// was drawn last.
TEST_F(PatternFixture, AnOrdinaryObjectPaintedAgainStaysBelowThePatternAboveIt) {
  pattern->AppendPoint(5, 5);
  ASSERT_TRUE(pattern->IsAttached());
  ASSERT_EQ(Px(5, 5), kRed);
  below->Invalidate(nullptr);
  screen->Repaint();
  EXPECT_EQ(Px(5, 5), kRed);
  HRegion spot(HRect(4, 4, 7, 7));
  below->Invalidate(&spot);
  screen->Repaint();
  EXPECT_EQ(Px(5, 5), kRed);
  EXPECT_EQ(Px(4, 4), kBlueView);
}

// What lies beneath a pattern is damaged and, before the screen repaints,
// the pattern moves (its points go straight to the screen): the repaint of
// what lies beneath must not paint over the pattern at its new place, nor
// over a pattern above it that moved as well.
TEST_F(PatternFixture, APatternMovedBeforeTheRepaintStaysAboveWhatRepaintsBeneathIt) {
  auto* ground = new Solid(screen, 24, 24, 20, 20, kBlueView);
  ground->Show();
  auto* dot = new HSinglePtn(screen, 0, 30, 30, 3, 3);
  dot->SetColor(kDarkGrey);
  dot->Show();
  for (int y = 30; y < 33; ++y)
    for (int x = 30; x < 33; ++x) dot->AppendPoint(x, y);
  auto* line = new HSinglePtn(screen, 0, 31, 24, 1, 20);
  line->SetColor(kRed);
  line->Show();
  for (int y = 24; y < 44; ++y) line->AppendPoint(31, y);
  screen->Repaint();
  ASSERT_TRUE(dot->IsAttached());
  ASSERT_TRUE(line->IsAttached());
  ASSERT_EQ(Px(31, 31), kRed);

  ground->Invalidate(nullptr);
  line->SetPosition(32, 24);
  dot->SetPosition(31, 30);
  screen->Repaint();
  for (int y = 30; y < 33; ++y) EXPECT_EQ(Px(32, y), kRed) << "the line at y " << y;
  EXPECT_EQ(Px(31, 31), kDarkGrey);
  EXPECT_EQ(Px(30, 31), kBlueView);
  EXPECT_EQ(Px(32, 40), kRed);
  EXPECT_EQ(Px(31, 40), kBlueView);
}

// A pattern left ordinary by a full table, below an attached one in the
// tree, stays below it when it moves under it, and again once a move finds
// room in the table for it.
TEST_F(PatternFixture, APatternBelowAnotherStaysBelowItWhetherOrNotItStandsInTheTable) {
  std::vector<HSinglePtn*> more;
  for (int i = 0; i < HPatternManager::kMaxEntries; ++i) {
    auto* p = new HSinglePtn(screen, 0, 40, 0, 20, 20);
    p->SetColor(kGreen);
    p->Show();
    p->AppendPoint(50, 2);
    more.push_back(p);
  }
  auto* dot = new HSinglePtn(screen, 0, 20, 30, 3, 3);
  dot->SetColor(kDarkGrey);
  dot->Show();
  for (int y = 30; y < 33; ++y)
    for (int x = 20; x < 23; ++x) dot->AppendPoint(x, y);
  screen->Repaint();
  ASSERT_FALSE(dot->IsAttached());
  const auto room = [&] {
    delete more.front();
    more.erase(more.begin());
  };
  room();
  auto* line = new HSinglePtn(screen, 0, 0, 35, 64, 1);
  line->SetColor(kRed);
  line->Show();
  for (int x = 0; x < 64; ++x) line->AppendPoint(x, 35);
  ASSERT_TRUE(line->IsAttached());
  dot->SetPosition(30, 34);
  screen->Repaint();
  ASSERT_FALSE(dot->IsAttached());
  EXPECT_EQ(Px(31, 35), kRed);
  EXPECT_EQ(Px(31, 34), kDarkGrey);
  room();
  dot->SetPosition(20, 34);
  screen->Repaint();
  ASSERT_TRUE(dot->IsAttached());
  EXPECT_LT(pm()->IndexOfOwner(dot), pm()->IndexOfOwner(line));
  EXPECT_EQ(Px(21, 35), kRed);
  EXPECT_EQ(Px(31, 35), kRed);
  EXPECT_EQ(Px(21, 34), kDarkGrey);
  EXPECT_EQ(Px(31, 34), 0u);
}
