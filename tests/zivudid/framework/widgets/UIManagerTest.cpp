// The delegate registry: who owns and destroys the delegates, how a widget
// is made and styled through its kind's delegate, and the default look that
// paints a widget from the colour group of its style.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HImageDevice.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/simulator/HUIManager.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

// A registry of its own per test; the process-wide one is used where views
// look their delegate up.
class Registry : public HUIManager {
 public:
  Registry() = default;
};

// Notes what the manager does with it, in order, into a shared log.
class Recorder : public HAbstractUIDelegate {
 public:
  Recorder(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
  ~Recorder() override { m_log.push_back(m_name + " destroyed"); }
  void Paint(HPainter&, HRectView*) override {}
  HWidget* Create(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                  HCtrlAbstractFactory* factory) override {
    m_log.push_back(m_name + " create");
    seenFactory = factory;
    return new HWidget(parent, id, x, y, width, height, 26);
  }
  void ApplyStyle(HWidget* widget, int32_t style) override {
    m_log.push_back(m_name + " style " + std::to_string(style));
    widget->SetStyle(style);
  }
  HCtrlAbstractFactory* seenFactory = nullptr;

 private:
  std::string m_name;
  std::vector<std::string>& m_log;
};

using Log = std::vector<std::string>;

TEST(UIManager, ReplacedAndRemainingDelegatesAreDestroyedExactlyOnce) {
  Log log;
  {
    Registry ui;
    auto* first = new Recorder("first", log);
    auto* second = new Recorder("second", log);
    ui.RegisterDelegate(7, first);
    EXPECT_EQ(ui.GetDelegate(7), first);
    ui.RegisterDelegate(7, second);
    EXPECT_EQ(log, Log{"first destroyed"});
    EXPECT_EQ(ui.GetDelegate(7), second);

    // The object already held for the kind, handed in again, stays alive.
    ui.RegisterDelegate(7, second);
    EXPECT_EQ(ui.GetDelegate(7), second);
    EXPECT_EQ(log.size(), 1u);

    // Refused registrations leave the registry as it was; a refused delegate
    // is not leaked.
    ui.RegisterDelegate(7, nullptr);
    ui.RegisterDelegate(-1, new Recorder("negative", log));
    EXPECT_EQ(ui.GetDelegate(7), second);
    EXPECT_EQ(ui.GetDelegate(-1), nullptr);
    EXPECT_EQ(ui.GetDelegate(66), nullptr);
    EXPECT_EQ(ui.GetDelegateCount(), 1u);
    EXPECT_EQ(log, (Log{"first destroyed", "negative destroyed"}));

    ui.RegisterDelegate(16, new Recorder("line", log));
    log.clear();
  }
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (Log{"line destroyed", "second destroyed"}));
}

TEST(UIManager, CreatesThroughTheKindsDelegateAndStylesBeforeReturning) {
  Log log;
  Registry ui;
  auto* check = new Recorder("check", log);
  ui.RegisterDelegate(26, check);
  ui.RegisterDelegate(27, new Recorder("radio", log));
  auto* factory = reinterpret_cast<HCtrlAbstractFactory*>(0x1234);  // only passed through
  std::unique_ptr<HWidget> w(ui.CreateWidget(26, 1, nullptr, 0, 10, 20, 100, 30, factory));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(log, (Log{"check create", "check style 1"}));
  EXPECT_EQ(w->GetStyle(), 1);
  EXPECT_EQ(w->GetKind(), 26);
  EXPECT_EQ(w->GetRect(), HRect(10, 20, 110, 50));
  EXPECT_EQ(check->seenFactory, factory);

  log.clear();
  EXPECT_EQ(ui.CreateWidget(66, 0, nullptr, 0, 0, 0, 10, 10, nullptr), nullptr);
  EXPECT_TRUE(log.empty());
}

TEST(UIManager, CreationAsksTheOverridableLookup) {
  // A manager that sends every kind to one look.
  class OneLook : public HUIManager {
   public:
    HAbstractUIDelegate* GetDelegate(int32_t) const override { return HUIManager::GetDelegate(2); }
  };
  OneLook ui;
  ui.RegisterDelegate(2, new HWidgetUIDelegate(2));
  std::unique_ptr<HWidget> w(ui.CreateWidget(41, 2, nullptr, 0, 0, 0, 8, 8, nullptr));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->GetKind(), 2);
  EXPECT_EQ(w->GetStyle(), 2);
}

TEST(WidgetLook, DefaultDelegateBuildsItsKindAsAChildWithSquareCorners) {
  HWidgetUIDelegate look(45);
  HWidget parent(nullptr, 0, 0, 0, 200, 100);
  HWidget* w = look.Create(&parent, 0, 5, 6, 40, 20, nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->GetParent(), &parent);
  EXPECT_EQ(w->GetKind(), 45);
  w->SetEdgeVisible(0, true);
  look.ApplyStyle(w, 2);
  EXPECT_EQ(w->GetStyle(), 2);
  for (int32_t corner = 0; corner < 4; ++corner) EXPECT_FALSE(w->IsEdgeVisible(corner)) << corner;
  look.ApplyStyle(nullptr, 1);  // harmless
}

// A view without a delegate of its own is painted by the one registered for
// its kind in the process-wide manager, in the colours of its style's group.
TEST(WidgetLook, ViewsPaintThroughTheRegistryInTheColoursOfTheirStyle) {
  HColorRoleLib& roles = HColorRoleLib::Instance();
  roles.ResetGroups(HColorRoleLib::kRoleCount);
  const uint32_t back[3] = {0x102030, 0x405060, 0x708090};
  for (int32_t style = 0; style < 3; ++style) {
    roles.SetColor(style, ROLE_WIDGET_NORMAL_BACK, back[style]);
    roles.SetColor(style, ROLE_WIDGET_NORMAL_LU_BORDER, 0xAA0000 + style);
    roles.SetColor(style, ROLE_WIDGET_NORMAL_RD_BORDER, 0x00BB00 + style);
  }
  HUIManager::Instance().RegisterDelegate(WIDGET_KIND_PLAIN, new HWidgetUIDelegate);

  for (int32_t style = 0; style < 3; ++style) {
    HWidget w(nullptr, 0, 2, 1, 6, 4);
    w.SetStyle(style);
    w.SetBorder(1, 1);  // the edges are drawn for a widget with a border
    ASSERT_EQ(w.GetUIDelegate(), HUIManager::Instance().GetDelegate(WIDGET_KIND_PLAIN));
    HImage img(10, 6, nullptr);
    HImageDevice dev(&img, 10);
    HRegion clip(HRect(0, 0, 10, 6));
    HPainter p(&dev, nullptr, &clip, w.GetX(), w.GetY());
    w.Paint(p);
    auto at = [&](int32_t x, int32_t y) { return img.GetPixels()[y * 10 + x]; };
    EXPECT_EQ(at(0, 0), 0u);                     // outside the view
    EXPECT_EQ(at(3, 2), back[style]);            // inside
    EXPECT_EQ(at(4, 1), 0xAA0000u + style);      // top edge
    EXPECT_EQ(at(2, 2), 0xAA0000u + style);      // left edge
    EXPECT_EQ(at(7, 2), 0x00BB00u + style);      // right edge (x 2 + 6 - 1)
    EXPECT_EQ(at(4, 4), 0x00BB00u + style);      // bottom edge (y 1 + 4 - 1)
    EXPECT_EQ(at(8, 2), 0u);                     // right of the view
  }
  // Kinds without a delegate paint nothing.
  HWidget other(nullptr, 0, 0, 0, 4, 4, 66);
  EXPECT_EQ(other.GetUIDelegate(), nullptr);
  roles.ResetGroups(HColorRoleLib::kRoleCount);
}

}  // namespace
