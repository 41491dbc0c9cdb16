#include <gtest/gtest.h>

#include <vector>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HObject.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HDockGraphGroup.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/simulator/HRectView.h"

namespace {
class DockFixture : public ::testing::Test {
 protected:
  DockFixture() {
    ResetObjectIds();
    root = new HObject(nullptr, 1);
    screen = new HAbstractScreen(root, SCREEN_OBJECT_ID, 0, 0, 64, 120);
    frame = new HFrameDevice(7);
    screen->AttachDevice(frame);
    screen->Show();
    host = new HDockGraphGroup(screen, 0, 5, 3, 40, 0);
  }
  ~DockFixture() override {
    delete root;
    delete frame;
    KernelMailQueue().Clear();
    ResetObjectIds();
  }
  // What the mail loop does with the host's queued layout requests.
  void Drain() {
    HMessage wake{};
    host->OnBroadcast(wake);
  }
  HDockGraphGroup* Panel(int32_t height) {
    auto* g = new HDockGraphGroup(screen, 0, 0, 0, 10, height);
    g->SetKeepHeightWhenEmpty(true);
    return g;
  }
  HObject* root;
  HAbstractScreen* screen;
  HFrameDevice* frame;
  HDockGraphGroup* host;
};
}  // namespace

TEST_F(DockFixture, DockedGroupsStackAndHiddenOnesTakeNoRoom) {
  host->Show();
  HDockGraphGroup* a = Panel(20);
  HDockGraphGroup* b = Panel(30);
  HDockGraphGroup* c = Panel(10);
  for (HDockGraphGroup* g : {a, b, c}) {
    g->Show();
    host->Dock(g);
  }
  host->Dock(b);  // twice: no effect
  EXPECT_EQ(host->Docked().size(), 3u);
  EXPECT_EQ(host->GetHeight(), 0);  // nothing before the mail loop runs
  Drain();
  EXPECT_EQ(host->GetHeight(), 60);
  EXPECT_EQ(a->GetY(), 3);
  EXPECT_EQ(b->GetY(), 23);
  EXPECT_EQ(c->GetY(), 53);
  for (HDockGraphGroup* g : {a, b, c}) {
    EXPECT_EQ(g->GetX(), 5);
    EXPECT_EQ(g->GetWidth(), 40);
    EXPECT_EQ(g->GetHost(), host);
  }

  b->Hide();
  Drain();
  EXPECT_EQ(c->GetY(), 23);
  EXPECT_EQ(host->GetHeight(), 30);

  delete c;  // leaves the column, which closes up
  Drain();
  EXPECT_EQ(host->Docked().size(), 2u);
  EXPECT_EQ(host->GetHeight(), 20);

  host->Undock(a);
  host->Undock(b);
  host->Undock(b);  // not docked: nothing
  Drain();
  EXPECT_EQ(host->GetHeight(), 0);  // an empty host shrinks
}

TEST_F(DockFixture, NestedHostsReportToTheOutermostAndCannotContainThemselves) {
  host->Show();
  HDockGraphGroup* inner = Panel(0);
  inner->SetKeepHeightWhenEmpty(false);
  inner->Show();
  host->Dock(inner);
  HDockGraphGroup* leaf = Panel(15);
  leaf->Show();
  inner->Dock(leaf);
  inner->Dock(host);  // would make a loop: refused
  EXPECT_EQ(inner->Docked().size(), 1u);
  EXPECT_EQ(host->GetHost(), nullptr);
  Drain();  // the inner request went to the outer host's queue
  EXPECT_EQ(inner->GetHeight(), 15);
  EXPECT_EQ(host->GetHeight(), 15);
  EXPECT_EQ(leaf->GetY(), 3);
  EXPECT_EQ(leaf->GetX(), 5);

  // An empty host keeps its height only when asked to.
  HDockGraphGroup* keeper = Panel(12);
  keeper->Relayout();
  EXPECT_EQ(keeper->GetHeight(), 12);
  keeper->SetKeepHeightWhenEmpty(false);
  keeper->Relayout();
  EXPECT_EQ(keeper->GetHeight(), 0);
}

// A group that changes columns or leaves one never reaches a former host
// again, so it may outlive that host.
TEST_F(DockFixture, GroupsLeaveTheirFormerColumnAndOutliveItsHost) {
  host->Show();
  auto* other = new HDockGraphGroup(screen, 0, 50, 3, 10, 0);
  other->Show();
  HDockGraphGroup* a = Panel(20);
  HDockGraphGroup* b = Panel(30);
  for (HDockGraphGroup* g : {a, b}) {
    g->Show();
    host->Dock(g);
  }
  other->Dock(a);  // moves a from host's column into other's
  EXPECT_EQ(a->GetHost(), other);
  EXPECT_EQ(host->Docked(), std::vector<HDockGraphGroup*>{b});
  Drain();
  HMessage wake{};
  other->OnBroadcast(wake);
  EXPECT_EQ(host->GetHeight(), 30);
  EXPECT_EQ(other->GetHeight(), 20);
  EXPECT_EQ(a->GetX(), 50);

  other->Undock(a);
  EXPECT_EQ(a->GetHost(), nullptr);
  delete other;
  a->Hide();  // asks only itself to lay out: no former host is reached
  a->Show();
  delete a;

  host->Undock(b);
  EXPECT_EQ(b->GetHost(), nullptr);
  Drain();
  EXPECT_EQ(host->GetHeight(), 0);
  delete b;
  EXPECT_TRUE(host->Docked().empty());
}

namespace {
class Fill : public HRectView {
 public:
  Fill(HObject* parent, int32_t w, int32_t h, uint32_t colour) : HRectView(parent, 0, 0, 0, w, h), m_colour(colour) {}
  void Paint(HPainter& p) override {
    p.SetBackColor(m_colour);
    p.FillRect(0, 0, GetWidth() - 1, GetHeight() - 1);
  }

 private:
  uint32_t m_colour;
};
}  // namespace

// Moving a host lays its column out at once, wherever the docked groups sit
// in the object tree: beside the host (children of the screen) or inside it.
TEST_F(DockFixture, MovingAHostCarriesItsColumnAlong) {
  host->Show();
  HDockGraphGroup* beside = Panel(20);  // a child of the screen
  auto* inside = new HDockGraphGroup(host, 0, 0, 0, 10, 30);  // a child of the host
  inside->SetKeepHeightWhenEmpty(true);
  HDockGraphGroup* hidden = Panel(7);
  for (HDockGraphGroup* g : {beside, hidden, inside}) {
    if (g != hidden) g->Show();
    host->Dock(g);
  }
  Drain();
  ASSERT_EQ(inside->GetY(), 23);
  const int32_t hiddenX = hidden->GetX(), hiddenY = hidden->GetY();

  host->MoveBy(11, 4);  // no mail loop needed
  EXPECT_EQ(host->GetX(), 16);
  EXPECT_EQ(host->GetY(), 7);
  EXPECT_EQ(beside->GetX(), 16);
  EXPECT_EQ(beside->GetY(), 7);
  EXPECT_EQ(inside->GetX(), 16);  // moved once, not once by the tree and again by the layout
  EXPECT_EQ(inside->GetY(), 27);
  int32_t rx = 0, ry = 0;
  inside->GetRelativePosition(rx, ry);
  EXPECT_EQ(rx, 0);
  EXPECT_EQ(ry, 20);
  EXPECT_EQ(host->GetHeight(), 50);
  EXPECT_EQ(hidden->GetX(), hiddenX);  // a hidden group is not laid out
  EXPECT_EQ(hidden->GetY(), hiddenY);
  Drain();  // requests made during the move change nothing further
  EXPECT_EQ(beside->GetY(), 7);
  EXPECT_EQ(inside->GetY(), 27);

  host->MoveBy(-16, -7);
  EXPECT_EQ(beside->GetX(), 0);
  EXPECT_EQ(inside->GetY(), 20);
  EXPECT_EQ(inside->GetWidth(), 40);
}

TEST_F(DockFixture, MovingAnOuterHostLaysOutTheNestedColumnsAndRepaintsThem) {
  host->Show();
  HDockGraphGroup* inner = Panel(0);
  inner->SetKeepHeightWhenEmpty(false);
  HDockGraphGroup* top = Panel(6);
  HDockGraphGroup* leaf = Panel(8);
  new Fill(leaf, 40, 8, 0x00FF00);
  new Fill(top, 40, 6, 0xFF0000);
  for (HDockGraphGroup* g : {top, inner, leaf}) g->Show();
  host->Dock(top);
  host->Dock(inner);
  inner->Dock(leaf);
  Drain();
  screen->Repaint();
  ASSERT_EQ(leaf->GetY(), 9);
  EXPECT_EQ(frame->GetPixel(6, 10), 0x00FF00u);

  host->MoveBy(4, 30);
  EXPECT_EQ(top->GetY(), 33);
  EXPECT_EQ(inner->GetY(), 39);
  EXPECT_EQ(leaf->GetX(), 9);
  EXPECT_EQ(leaf->GetY(), 39);
  EXPECT_EQ(leaf->GetWidth(), 40);
  EXPECT_EQ(host->GetHeight(), 14);
  screen->Repaint();
  EXPECT_EQ(frame->GetPixel(10, 33), 0xFF0000u);
  EXPECT_EQ(frame->GetPixel(10, 40), 0x00FF00u);
  EXPECT_EQ(frame->GetPixel(48, 46), 0x00FF00u);
  EXPECT_EQ(frame->GetPixel(6, 10), 0u);  // the old place shows the screen again
  EXPECT_EQ(frame->GetPixel(6, 4), 0u);
}
