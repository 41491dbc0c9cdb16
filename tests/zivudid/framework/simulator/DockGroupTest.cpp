#include <gtest/gtest.h>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HObject.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HDockGraphGroup.h"
#include "zivudid/framework/simulator/HFrameDevice.h"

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
