// The page control on the headless desktop: pages build their widgets only
// while current, tabs switch pages by mouse and keys, the parent and the
// operation log hear of the switches, and top tabs that overflow scroll
// behind a left/right scroller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HPageCtrl.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

// A page that writes what happens to it into a shared log and holds one edit
// while it is current.
class LogPage : public HAbstractPage {
 public:
  LogPage(int32_t id, std::string name, std::string* log) : HAbstractPage(id), m_name(std::move(name)), m_log(log) {}
  void CreateContent() override {
    *m_log += "create " + m_name + ", ";
    edit = new HEditText(this, 0x100, 10, 10, 80, 20);
  }
  void ReleaseContent() override {
    *m_log += "release " + m_name + ", ";
    edit = nullptr;
  }
  void OnPageShown() override { *m_log += "shown " + m_name + ", "; }
  void OnPageLeaving() override { *m_log += "leave " + m_name + ", "; }
  HEditText* edit = nullptr;

 private:
  std::string m_name;
  std::string* m_log;
};

class PageCtrlTest : public WidgetHarness {
 protected:
  PageCtrlTest() { parent = new NoticeRecorder(Screen(), 20, 20, 700, 500); }
  ~PageCtrlTest() override { delete parent; }

  HPageCtrl* Make(int32_t orientation, int32_t width, int32_t pages, const std::string& prefix = "P") {
    HPageCtrl* c = HCtrlAbstractFactory::GetFactory(0)->CreatePageCtrl(parent, 0x7500, 10, 10, width, 300,
                                                                       orientation);
    EXPECT_NE(c, nullptr);
    if (!c) return nullptr;
    for (int32_t i = 0; i < pages; ++i) {
      const std::string name = prefix + std::to_string(i);
      auto* page = new LogPage(0x7600 + i, name, &log);
      c->AddPage(name.c_str(), page);
      this->pages.push_back(page);
    }
    parent->Show();
    c->Show();
    Settle();
    return c;
  }
  std::string Current(HPageCtrl* c) {
    auto* p = dynamic_cast<LogPage*>(c->GetCurrentPage());
    return p ? std::to_string(p->GetObjectId() - 0x7600) : "-";
  }
  int32_t Switches() {
    int32_t n = 0;
    for (const Notice& x : parent->notices) n += x.code == PAGE_SWITCHED ? 1 : 0;
    parent->notices.clear();
    return n;
  }
  void ClickTab(HPageCtrl* c, int32_t i) {
    HPageTab* tab = c->GetEntry(i)->GetTab();
    Click(tab->GetX() + tab->GetWidth() / 2, tab->GetY() + tab->GetHeight() / 2);
    Settle();
  }

  NoticeRecorder* parent;
  std::vector<LogPage*> pages;
  std::string log;
};

TEST_F(PageCtrlTest, OnlyTheCurrentPageHoldsItsWidgets) {
  HPageCtrl* c = Make(PAGE_TABS_TOP, 600, 3);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetKind(), 39);
  EXPECT_EQ(c->GetPageCount(), 3);
  EXPECT_EQ(Current(c), "0");  // the first page added became current at once
  EXPECT_EQ(log, "create P0, shown P0, ");
  EXPECT_NE(pages[0]->edit, nullptr);
  EXPECT_EQ(Switches(), 3);  // every addition is told
  EXPECT_EQ(c->FindPageById(0x7602), pages[2]);

  log.clear();
  c->SetCurrentPage(pages[2]);
  EXPECT_EQ(log, "leave P0, create P2, release P0, shown P2, ");
  EXPECT_EQ(pages[0]->GetFirstChild(), nullptr);
  EXPECT_TRUE(pages[2]->IsActive());
  EXPECT_FALSE(pages[0]->IsActive());
  EXPECT_TRUE(c->GetCurrentTab()->IsActive());
  EXPECT_EQ(c->GetCurrentTab()->GetDrawState(), 4);
  log.clear();
  c->SetCurrentPageById(0x7602);  // already current: nothing rebuilt
  EXPECT_EQ(log, "");
}

TEST_F(PageCtrlTest, RemovingPagesKeepsOrMovesTheCurrentOne) {
  HPageCtrl* c = Make(PAGE_TABS_TOP, 600, 3);
  ASSERT_NE(c, nullptr);
  c->SetCurrentPage(pages[2]);
  Switches();
  c->RemovePage(pages[0]);  // not current: the current one stays
  EXPECT_EQ(Current(c), "2");
  EXPECT_EQ(Switches(), 0);
  c->RemovePageById(0x7602);  // the current last one: the first becomes current
  EXPECT_EQ(Current(c), "1");
  EXPECT_EQ(Switches(), 1);
  EXPECT_NE(pages[1]->edit, nullptr);
  c->RemovePage(nullptr);
  c->RemovePage(pages[1]);
  EXPECT_EQ(c->GetPageCount(), 0);
  EXPECT_EQ(c->GetCurrentPage(), nullptr);
}

TEST_F(PageCtrlTest, ClickingATabSwitchesAndIsLogged) {
  HPageCtrl* c = Make(PAGE_TABS_TOP, 600, 3);
  ASSERT_NE(c, nullptr);
  Switches();
  ClickTab(c, 1);
  EXPECT_EQ(Current(c), "1");
  EXPECT_GE(Switches(), 1);
  ASSERT_FALSE(Log()->reports.empty());
  EXPECT_EQ(Log()->reports.back(), (std::pair<uint16_t, intptr_t>{24, reinterpret_cast<intptr_t>(c->GetCurrentTab())}));
  ClickTab(c, 2);  // the control has the focus now: the switch runs on the next dispatch
  EXPECT_EQ(Current(c), "2");
  EXPECT_TRUE(c->GetCurrentTab()->IsFocused());
  // The active tab's span, for the page frame left open under it.
  int32_t left = 0, right = 0;
  pages[2]->GetActiveTabSpan(left, right);
  EXPECT_EQ(left, c->GetCurrentTab()->GetX() - c->GetX());
  EXPECT_EQ(right, left + c->GetCurrentTab()->GetWidth());
}

TEST_F(PageCtrlTest, ArrowKeysOnTheTabsSwitchPagesWithoutWrapping) {
  struct Case {
    int32_t orientation, forward, backward;
  };
  for (const Case& k : {Case{PAGE_TABS_LEFT, 0x91, 0x90}, Case{PAGE_TABS_TOP, 0x92, 0x93}}) {
    HPageCtrl* c = Make(k.orientation, 600, 3);
    ASSERT_NE(c, nullptr);
    c->GetCurrentTab()->SetFocus();
    Settle();
    Switches();
    // Backward on the first page re-selects it and tells the parent again;
    // forward on the last one does nothing.
    struct Step {
      int32_t key;
      const char* current;
      bool told;
    };
    const Step steps[] = {{k.forward, "1", true},   {k.forward, "2", true},   {k.forward, "2", false},
                          {k.backward, "1", true},  {k.backward, "0", true},  {k.backward, "0", true}};
    for (const Step& step : steps) {
      Key(step.key);
      Settle();
      EXPECT_EQ(Current(c), step.current) << k.orientation;
      EXPECT_TRUE(c->GetCurrentTab()->IsFocused()) << k.orientation;
      EXPECT_EQ(Switches() > 0, step.told) << k.orientation << " " << step.current;
    }
    delete c;
    pages.clear();
  }
}

TEST_F(PageCtrlTest, TopTabsThatOverflowScrollBehindTheScroller) {
  HPageCtrl* c = Make(PAGE_TABS_TOP, 300, 6);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->GetScroller(), nullptr);
  HChildMessage ask{0, PAGE_HAS_SCROLLER, 0, 0, 0};
  c->OnChildNotify(ask);
  EXPECT_EQ(ask.result, 1);
  const int32_t visible = c->GetVisibleTabCount();
  EXPECT_LT(visible, 6);
  EXPECT_TRUE(c->GetScroller()->GetLeft()->IsDisabled());

  c->ScrollTabsRight();
  EXPECT_EQ(c->GetFirstShownTab(), 1);
  EXPECT_FALSE(c->GetScroller()->GetLeft()->IsDisabled());
  EXPECT_FALSE(c->GetEntry(0)->GetTab()->IsShown());
  c->ScrollTabsLeft();
  c->ScrollTabsLeft();  // not below the first
  EXPECT_EQ(c->GetFirstShownTab(), 0);

  c->SetCurrentPage(pages[5]);  // the current tab is brought into the strip
  EXPECT_TRUE(c->GetCurrentTab()->IsShown());
  EXPECT_GT(c->GetFirstShownTab(), 0);
  for (int32_t i = 0; i < 5; ++i) c->RemovePage(pages[static_cast<size_t>(i)]);
  EXPECT_EQ(c->GetScroller(), nullptr);  // one tab fits again
  EXPECT_EQ(c->GetFirstShownTab(), 0);
}

TEST_F(PageCtrlTest, TabSizesFollowTheLayout) {
  HPageCtrl* c = Make(PAGE_TABS_TOP, 600, 2);
  ASSERT_NE(c, nullptr);
  const int32_t minTab = Layout("MinTabWidth"), widen = Layout("MUF_ActiveTabWiden");
  EXPECT_EQ(c->GetEntry(1)->GetTab()->GetWidth(), minTab);  // a short text still gets the minimum
  EXPECT_EQ(c->GetEntry(0)->GetTab()->GetWidth(), minTab + 2 * widen);  // the active tab is wider
  c->GetEntry(1)->GetTab()->SetWidth(1);
  EXPECT_EQ(c->GetEntry(1)->GetTab()->GetWidth(), Layout("MUF_MinHorizonalTabWidth"));

  // Left tabs: every tab is placed, whatever the height, and never a scroller.
  HPageCtrl* left = Make(PAGE_TABS_LEFT, 200, 12, "L");
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->GetScroller(), nullptr);
  EXPECT_EQ(left->GetVisibleTabCount(), 12);
  for (int32_t i = 0; i < 12; ++i)
    EXPECT_EQ(left->GetEntry(i)->GetTab()->GetY() - left->GetY(),
              i * Layout("MUF_VERTICAL_TAB_HEIGHT") + left->GetBorderWidth()) << i;

  // The span question answers nothing while the current tab is hidden.
  c->GetCurrentTab()->Hide();
  c->GetCurrentTab()->SetShownFlag(false);
  HChildMessage span{0, PAGE_ACTIVE_TAB_SPAN, 0, 0, 0};
  c->OnChildNotify(span);
  EXPECT_EQ(span.result, 0);
}

}  // namespace
