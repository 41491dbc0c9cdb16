// The wireless probe's touch panels: the manager's routing of the probe's
// keys, the delayed mode choice, the value picker and the colour window.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "WidgetHarness.h"
#include "zivudid/application/Gui/HWlanUi.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HScrollBar.h"

namespace {

// Stands for the parameters behind the entries (answers their range
// queries by function), the touch manager and the colour window; records
// every mail it gets.
class Peer : public HObject {
 public:
  Peer(HObject* parent, int32_t id) : HObject(parent, id) {}
  void OnMail(HMessage& r) override {
    got.emplace_back(r.mailId, r.param, r.data);
    const auto op = static_cast<uint16_t>(r.param & 0xFF);
    auto it = ranges.find(r.mailId);
    if (it == ranges.end()) return;
    if (op == 9 || op == 79) r.result = it->second[0];
    if (op == 77) r.result = it->second[1];
    if (op == 76) r.result = it->second[2];
    if (op == 78) r.result = 1;
  }
  // Query mail -> value, minimum, maximum.
  std::map<int32_t, std::vector<int32_t>> ranges;
  std::vector<std::tuple<int32_t, uint16_t, intptr_t>> got;
};

class WlanPanelTest : public WidgetHarness {
 protected:
  static constexpr int32_t kParams = 700;
  WlanPanelTest() : params(App(), kParams), touch(App(), 1088), window(App(), 3846) {
    // Each function's mail is its id + 0x1000; modes are dialog keys, the rest parameters.
    std::vector<HFuncItem> items;
    for (int32_t f : {0xD020, 0xD01B, 0xD021, 0xD025, 0xD022, 0xD013, 0xD024}) {
      HFuncItem item;
      const bool mode = f == 0xD020 || f == 0xD01B || f == 0xD021;
      item.Set(f, mode ? 21 : 19, 0, kParams, f + 0x1000, 0, 0, 0, "", 0, nullptr, 0);
      items.push_back(item);
    }
    GetFuncItemCatalog().AddItems(items);
    params.ranges[0xD025 + 0x1000] = {40, 0, 100};  // B Gain: many values
    params.ranges[0xD022 + 0x1000] = {3, 1, 4};     // Depth: four
    manager = new HWlanUIManager(App());
  }
  ~WlanPanelTest() override { delete manager; }
  void Key(int32_t mail) {
    App()->SendMail(WLAN_UI_MANAGER_ID, mail, 0, 0);
    Settle();
  }
  // What the UI centre made of the posted inputs for a function.
  std::vector<std::pair<uint16_t, intptr_t>> Inputs(int32_t function) {
    std::vector<std::pair<uint16_t, intptr_t>> out;
    for (const auto& [mail, param, data] : params.got)
      if (mail == function + 0x1000 && param != 9 && param != 76 && param != 77 && param != 78 && param != 79)
        out.push_back({param, data});
    return out;
  }
  std::string Current() { return manager->GetCurrent()->GetLabels()->GetCurrent()->GetText(); }

  Peer params, touch, window;
  HWlanUIManager* manager = nullptr;
};

TEST_F(WlanPanelTest, AHiddenPanelIsOnlyShownAndSelectSwapsThePanels) {
  EXPECT_EQ(manager->GetCurrent(), manager->GetModePanel());
  EXPECT_FALSE(manager->GetModePanel()->IsPanelShown());
  // The layer showing its children again, as at start-up, leaves both panels off the screen.
  static_cast<HGraphObject*>(manager->GetModePanel()->GetParent())->ShowChildren();
  EXPECT_FALSE(manager->GetModePanel()->IsShown());
  EXPECT_FALSE(manager->GetParamPanel()->IsShown());
  Key(WLAN_MAIL_NEXT);  // only shows
  EXPECT_TRUE(manager->GetModePanel()->IsPanelShown());
  EXPECT_EQ(Current(), "B");
  const struct {
    int32_t mail;
    const char* entry;
  } walk[] = {{WLAN_MAIL_NEXT, "Color"}, {WLAN_MAIL_NEXT, "Power"}, {WLAN_MAIL_NEXT, "B"}, {WLAN_MAIL_PREVIOUS, "Power"}};
  for (const auto& w : walk) {
    Key(w.mail);
    EXPECT_EQ(Current(), w.entry);
  }
  Key(WLAN_MAIL_SELECT);
  EXPECT_EQ(manager->GetCurrent(), manager->GetParamPanel());
  EXPECT_FALSE(manager->GetModePanel()->IsPanelShown());
  EXPECT_TRUE(manager->GetParamPanel()->IsPanelShown());
  EXPECT_EQ(Current(), "B Gain");
  Key(WLAN_MAIL_PREVIOUS);
  EXPECT_EQ(Current(), "C Win");
}

TEST_F(WlanPanelTest, AModeIsAppliedOnlyAfterItStayedSelectedForAMoment) {
  Key(WLAN_MAIL_SHOW);
  Key(WLAN_MAIL_NEXT);  // Color
  Idle(40, 2);
  Settle();
  EXPECT_TRUE(Inputs(0xD01B).empty());
  EXPECT_TRUE(Inputs(0xD020).empty());  // B was left before its moment passed
  Idle(1);
  Settle();
  EXPECT_EQ(Inputs(0xD01B).size(), 1u);
  Idle(100);
  Settle();
  EXPECT_EQ(Inputs(0xD01B).size(), 1u);  // once
}

TEST_F(WlanPanelTest, ParameterStepsRotateTheFunctionAndThePickerShowsTheValues) {
  Key(WLAN_MAIL_SELECT);
  Key(WLAN_MAIL_SELECT);  // the parameter panel
  HLablePanel* labels = manager->GetParamPanel()->GetLabels();
  HWParamPanel* picker = labels->GetValuePanel();
  // B Gain has a hundred values: the slider at its place.
  EXPECT_EQ(picker->GetOwner(), labels->GetCurrent());
  EXPECT_TRUE(picker->GetSlider()->IsShown());
  EXPECT_EQ(picker->GetSlider()->GetPosition(), 40);
  Key(WLAN_MAIL_STEP_UP);
  Key(WLAN_MAIL_STEP_DOWN);
  EXPECT_EQ(Inputs(0xD025), (std::vector<std::pair<uint16_t, intptr_t>>{{2, 1}, {3, 1}}));
  int touchTgc = 0;
  for (const auto& [mail, param, data] : touch.got) touchTgc += mail == 23889 && data == 1;
  EXPECT_EQ(touchTgc, 2);
  // Depth has four: one button each, the current one marked.
  Key(WLAN_MAIL_NEXT);
  EXPECT_FALSE(picker->GetSlider()->IsShown());
  for (int32_t i = 0; i < HWParamPanel::kButtons; ++i)
    EXPECT_EQ(picker->GetButton(i)->IsShown(), i < 4) << i;
  EXPECT_EQ(std::string(picker->GetButton(0)->GetText()), "1");
  EXPECT_EQ(picker->GetSelectedButton(), 2);
  // The frequency offers six indexes.
  Key(WLAN_MAIL_NEXT);
  EXPECT_EQ(Current(), "Frequency#01");
  EXPECT_TRUE(picker->GetButton(5)->IsShown());
  EXPECT_EQ(std::string(picker->GetButton(5)->GetText()), "V5");
}

TEST_F(WlanPanelTest, TheColourWindowEntryCyclesPositionSizeAndBackAndItsKeysMoveTheWindow) {
  Key(WLAN_MAIL_SELECT);
  Key(WLAN_MAIL_SELECT);
  Key(WLAN_MAIL_PREVIOUS);  // C Win
  HHLLabel* entry = manager->GetParamPanel()->GetLabels()->GetCurrent();
  const struct {
    const char* text;
    int32_t height;
  } cycle[] = {{"C WinPos", 50}, {"C WinSize", 50}, {"C Win", 40}};
  for (const auto& c : cycle) {
    Key(WLAN_MAIL_SELECT);  // stays on the parameter panel
    EXPECT_EQ(manager->GetCurrent(), manager->GetParamPanel());
    EXPECT_EQ(std::string(entry->GetText()), c.text);
    EXPECT_EQ(entry->GetHeight(), c.height);
  }
  Key(WLAN_MAIL_SELECT);  // C WinPos
  window.got.clear();
  const struct {
    int32_t key;
    int32_t dx, dy;
  } moves[] = {{WLAN_MAIL_STEP_DOWN, 0, 4}, {WLAN_MAIL_STEP_UP, 0, -4}, {WLAN_MAIL_PREVIOUS, 4, 0}, {WLAN_MAIL_NEXT, -4, 0}};
  for (const auto& m : moves) Key(m.key);
  ASSERT_EQ(window.got.size(), 8u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(std::get<0>(window.got[2 * i]), 2310);
    EXPECT_EQ(std::get<1>(window.got[2 * i]), 0);  // position
    EXPECT_EQ(std::get<0>(window.got[2 * i + 1]), 2469);
    EXPECT_EQ(std::get<2>(window.got[2 * i + 1]),
              static_cast<intptr_t>(static_cast<int32_t>((static_cast<uint32_t>(moves[i].dy) << 16) |
                                                         (moves[i].dx & 0xFFFF))));
  }
  EXPECT_EQ(Current(), "C WinPos");  // the keys did not move the selection
  Key(WLAN_MAIL_SELECT);
  Key(WLAN_MAIL_SELECT);  // back to C Win: the keys walk the entries again
  Key(WLAN_MAIL_NEXT);
  EXPECT_EQ(Current(), "B Gain");
}

}  // namespace
