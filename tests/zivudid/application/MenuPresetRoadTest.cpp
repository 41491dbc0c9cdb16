// Setup's "Menu Preset" in the whole running program: a soft key moved in
// the dialog by clicks shows on live B's bar once Setup is left and after
// the machine is switched off and on, a menu row taken off and put back
// stands at the end of B's menu, and live B's image menu follows: without
// the row, then with it last, where a click steps what it names; an edit
// cancelled leaves the layouts' file byte for byte as it was; a soft key
// taken off leaves its place blank on the live bar.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "SetupRoad.h"
#include "SoftKeyBarProgram.h"
#include "support/GoldenFrame.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/keypresets/HImgKPMPreset.h"
#include "zivudid/application/preset/keypresets/HImgKPMPresetPanel.h"
#include "zivudid/application/preset/keypresets/HSoftKeyPlusMenuPresetDlg.h"
#include "zivudid/application/preset/keypresets/HSoftKeyView.h"
#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HMenu.h"
#include "zivudid/framework/widgets/HMenuResManager.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

namespace fs = std::filesystem;
using SetupRoad::ClickCentre;

class MenuPresetRoad : public SoftKeyBarProgram {
 protected:
  static std::vector<int32_t> FirstRow() { return Row(0); }
  static HSoftKeyPlusMenuPresetDlgEx* Dialog() {
    auto* d = dynamic_cast<HSoftKeyPlusMenuPresetDlgEx*>(FindObjectById(HSoftKeyPlusMenuPresetDlgEx::kObjectId));
    return d && d->IsRunning() ? d : nullptr;
  }
  static HImgKPMPresetPanel* Panel() {
    HKPMCfgPageBase* page = Dialog() ? Dialog()->CurrentPage() : nullptr;
    return page ? page->ShownPanel() : nullptr;
  }
  static bool ClickDialogButton(int32_t id) {
    if (!Dialog()) return false;
    for (HObject* c = Dialog()->GetFirstChild(); c; c = c->IsLastChild() ? nullptr : c->NextSibling())
      if (c->GetObjectId() == id) {
        ClickCentre(dynamic_cast<HGraphObject*>(c));
        return true;
      }
    return false;
  }
  static bool ClickTab(int32_t index) {
    if (!Panel()) return false;
    ClickCentre(Panel()->Pages()->GetEntry(index)->GetTab());
    return true;
  }
  static bool ClickRow(HListView* list, int32_t row) {
    if (!list || !list->IsValidIndex(row)) return false;
    const HRect r = list->GetItemRect(row);
    SetupRoad::ClickAt(list->GetX() + 30, (r.top + r.bottom) / 2);
    return true;
  }
  static HImgKPMSubServer* Store() { return dynamic_cast<HImgKPMSubServer*>(FindObjectById(IMG_KPM_STORE_ID)); }
  std::string LayoutFile() {
    char path[kPresetPathBuffer];
    return Store() && Store()->GetDataFilePath(path, sizeof path) ? root.Host(path) : std::string();
  }
  // The layouts of one context and probe type, live, as the store holds them.
  static HItemSet Layout(int32_t context, int32_t probeType) {
    HContextItemsInfo entry;
    entry.context = context;
    HObject asker;
    asker.SendMail(IMG_KPM_STORE_ID, MAIL_KPM_GET_CONTEXT, 0, reinterpret_cast<intptr_t>(&entry));
    const HItemSet* set = entry.GetItemSet(probeType, kKeyPresetLive);
    return set ? *set : HItemSet{};
  }
  // Setup's "Menu Preset", its soft keys, the second key picked and moved
  // one to the right.
  static std::vector<std::function<bool()>> MoveSecondKeyRight() {
    return {
        [] { return SetupRoad::ClickSetupEntry("Menu Preset"); },
        [] { return Panel() && ClickTab(1); },
        [] {
          HSoftKeyViewBox* box = Panel()->KeyPage()->Box();
          if (!box) return false;
          ClickCentre(box->Key(1));
          return true;
        },
        [] {
          ClickCentre(Panel()->KeyPage()->Button(HImgKeyPresetSubPage::kRight));
          return true;
        },
    };
  }
  static std::vector<std::function<bool()>> Then(std::vector<std::function<bool()>> first,
                                                 const std::vector<std::function<bool()>>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
  }
  // The settled bar's keys from the second to the sixth against a golden
  // frame: the first key and the status icons at the right are left out,
  // what they show depends on the start's timing.
  void ExpectKeysGolden(const char* golden) {
    const std::vector<uint32_t> bar = SettledBarPixels();
    ASSERT_FALSE(bar.empty());
    const int32_t width = KeysRect().Width(), height = KeysRect().Height(), from = 150, to = 1010;
    ASSERT_GT(width, to);
    std::vector<uint32_t> keys;
    for (int32_t y = 0; y < height; ++y) keys.insert(keys.end(), bar.begin() + y * width + from, bar.begin() + y * width + to);
    ExpectGoldenFrame(AppGoldenPath(golden), keys, to - from, height);
  }
  static HCascadingMenu* SystemMenu() {
    auto* manager = dynamic_cast<HMenuResManager*>(FindObjectById(HMenuResManager::kId));
    return manager ? manager->GetMenu() : nullptr;
  }
  // The functions of the rows the system menu offers.
  static std::vector<int32_t> MenuRows() {
    std::vector<int32_t> ids;
    if (HCascadingMenu* menu = SystemMenu())
      for (HMenuElement* e : menu->Navigation())
        if (e->GetFunctionId() > 0) ids.push_back(e->GetFunctionId());
    return ids;
  }
  // The system menu's pixels once two frames in a row are the same.
  std::vector<uint32_t> SettledMenuPixels(HRect& r) {
    std::vector<uint32_t> last;
    const bool settled = Eventually([&] {
      HCascadingMenu* menu = SystemMenu();
      HFrameDevice* device = GetFrameDeviceRegistry().Get(0);
      if (!menu || !device) return false;
      r = HRect(menu->GetX(), menu->GetY(), menu->GetX() + menu->GetWidth(), menu->GetY() + menu->GetHeight());
      std::vector<uint32_t> now(size_t(r.Width()) * size_t(r.Height()));
      device->ReadBlockEx(r.left, r.top, r.Width(), r.Height(), now.data(), r.Width());
      const bool same = now == last;
      last = std::move(now);
      return same;
    });
    return settled ? last : std::vector<uint32_t>{};
  }
  void EnterSetup(SetupRoad::SetupUser& user, size_t steps) {
    WindowInputCapture().KeyDown(SDLK_g, kCtrl, false, false);
    Pump();
    ASSERT_EQ(user.done, steps) << "the user did not get through Setup";
  }
};

TEST_F(MenuPresetRoad, AMovedSoftKeyShowsOnLiveBAfterSetupAndAfterARestart) {
  std::vector<int32_t> first;
  ASSERT_TRUE(Eventually([&] {
    first = FirstRow();
    return first.size() == 6u;
  }));
  int32_t probeType = 0;
  std::vector<int32_t> menu;
  SetupRoad::SetupUser user(Then(MoveSecondKeyRight(), {
      [&] {
        probeType = Dialog()->GetProbeType();
        EXPECT_EQ(Dialog()->GetContext(), 0) << "live B";
        return ClickTab(0);
      },
      [&] {
        HImgMenuPresetSubPage* page = Panel()->MenuPage();
        if (!page->List() || !page->Ids()) return false;
        menu = *page->Ids();
        return ClickRow(page->List(), 0);
      },
      [&] {
        ClickCentre(Panel()->Button(HImgKPMPresetPanel::kRemove));
        return true;
      },
      [&] {
        // The row taken off is the available list's last, and selected.
        EXPECT_TRUE(Panel()->CanAdd());
        ClickCentre(Panel()->Button(HImgKPMPresetPanel::kAdd));
        return true;
      },
      [] { return ClickDialogButton(HSoftKeyPlusMenuPresetDlgEx::kOk); },
      [] { return !Dialog() && SetupRoad::ClickSetupEntry("Exit"); },
  }));
  EnterSetup(user, 10);
  std::vector<int32_t> moved = first;
  std::swap(moved[1], moved[2]);
  EXPECT_TRUE(Eventually([&] { return FirstRow() == moved; })) << ::testing::PrintToString(FirstRow());
  ASSERT_FALSE(menu.empty());
  std::vector<int32_t> rotated(menu.begin() + 1, menu.end());
  rotated.push_back(menu.front());
  EXPECT_EQ(Layout(0, probeType).menuIds, rotated) << "the menu row put back stands last";
  Restart();
  EXPECT_TRUE(Eventually([&] { return FirstRow() == moved; })) << ::testing::PrintToString(FirstRow());
  EXPECT_EQ(Layout(0, probeType).menuIds, rotated);
  // Live B's bar as it starts: the frame compounding key and the one beside
  // it have changed places.
  ExpectKeysGolden("menu_preset_b_live.png");
}

// An edit cancelled leaves the layouts' file byte for byte as it was. The
// factory layouts are not taken here: their load unpacks the factory set
// onto drive C, the build's shipped tree that every test shares (the
// dialog's factory load and Cancel are the Setup tests' case, on a drive
// tree of their own).
TEST_F(MenuPresetRoad, AnEditCancelledLeavesTheFileAsItWas) {
  std::vector<int32_t> first;
  ASSERT_TRUE(Eventually([&] {
    first = FirstRow();
    return first.size() == 6u;
  }));
  const std::string file = LayoutFile();
  ASSERT_FALSE(file.empty());
  HObject asker;
  ASSERT_EQ(asker.SendMail(IMG_KPM_STORE_ID, MAIL_KPM_SET_CONTEXT, 1, 0), 1);
  const std::string kept = root.Path() + "/layouts-before.PSD";
  fs::copy_file(file, kept);
  std::vector<int32_t> keysSeen;
  SetupRoad::SetupUser user(Then(MoveSecondKeyRight(), {
      [&] {
        HSoftKeyViewBox* box = Panel() ? Panel()->KeyPage()->Box() : nullptr;
        if (!box) return false;
        box->GetFunctionIds(keysSeen);
        return ClickDialogButton(HSoftKeyPlusMenuPresetDlgEx::kCancel);
      },
      [] { return !Dialog() && SetupRoad::ClickSetupEntry("Exit"); },
  }));
  EnterSetup(user, 6);
  EXPECT_TRUE(boxes.questions.empty());
  // The edit stood in the dialog until Cancel.
  ASSERT_GE(keysSeen.size(), 3u);
  EXPECT_EQ(keysSeen[2], first[1]);
  const ProgramResult cmp = RunProgram({"/usr/bin/cmp", file, kept}, "", {}, true);
  EXPECT_EQ(cmp.status, 0) << cmp.out;
  EXPECT_TRUE(Eventually([&] { return FirstRow() == first; }));
}

// The dialog edits the layouts of the probe kind that is live: the
// simulated convex probe the program starts with reads "Convex" beside
// "Probe Type", and the soft keys shown are the convex layouts'.
TEST_F(MenuPresetRoad, TheDialogOpensOnTheLiveProbesKind) {
  ASSERT_TRUE(Eventually([&] { return FirstRow().size() == 6u; }));
  int32_t probeType = 0;
  std::string shown;
  std::vector<uint32_t> row, last;
  std::chrono::steady_clock::time_point lastChange;
  HRect rowRect;
  SetupRoad::SetupUser user({
      [] { return SetupRoad::ClickSetupEntry("Menu Preset"); },
      [&] {
        HImgParaKPMCfgPage* page = Dialog() ? Dialog()->ImagePage() : nullptr;
        HComboBox* combo = page ? page->Combo(HImgParaKPMCfgPage::kProbeType) : nullptr;
        if (!combo || combo->GetCurSel() < 0) return false;
        probeType = Dialog()->GetProbeType();
        shown = combo->GetItemText(combo->GetCurSel());
        // The label and the combo beside it, once the frame has stood still
        // for a quarter of a second. Two reads in a row were not enough: this
        // step runs on idle mails, and two of them can come before the new
        // dialog is first drawn, when the frame still shows the page before.
        rowRect = HRect(page->GetX() + 20, page->GetY() + 20, page->GetX() + 270, page->GetY() + 43);
        HFrameDevice* device = GetFrameDeviceRegistry().Get(0);
        if (!device) return false;
        std::vector<uint32_t> now(size_t(rowRect.Width()) * size_t(rowRect.Height()));
        device->ReadBlockEx(rowRect.left, rowRect.top, rowRect.Width(), rowRect.Height(), now.data(), rowRect.Width());
        const auto at = std::chrono::steady_clock::now();
        if (now != last) {
          last = std::move(now);
          lastChange = at;
          return false;
        }
        if (at - lastChange < std::chrono::milliseconds(250)) return false;
        row = last;
        return true;
      },
      [] { return ClickDialogButton(HSoftKeyPlusMenuPresetDlgEx::kCancel); },
      [] { return !Dialog() && SetupRoad::ClickSetupEntry("Exit"); },
  });
  EnterSetup(user, 4);
  EXPECT_EQ(probeType, kProbeTypeConvex);
  EXPECT_EQ(shown, "Convex");
  ASSERT_FALSE(row.empty());
  ExpectGoldenFrame(AppGoldenPath("menu_preset_probe_type_convex.png"), row, rowRect.Width(), rowRect.Height());
}

// Live B's bar already holds every soft key its functions offer (the
// dialog's available list is empty there). A key taken off it in Setup
// goes back to that list, and the live bar keeps its place as a blank key
// once Setup is left: the bar is built from the stored layout.
TEST_F(MenuPresetRoad, ASoftKeyTakenOffLiveBLeavesABlankKeyOnItsBarAfterSetup) {
  std::vector<int32_t> first;
  ASSERT_TRUE(Eventually([&] {
    first = FirstRow();
    return first.size() == 6u;
  }));
  size_t poolBefore = 1, poolAfter = 0;
  std::vector<int32_t> edited;
  SetupRoad::SetupUser user({
      [] { return SetupRoad::ClickSetupEntry("Menu Preset"); },
      [] { return Panel() && ClickTab(1); },
      [&] {
        HSoftKeyViewBox* box = Panel()->KeyPage()->Box();
        const std::vector<int32_t>* pool = Panel()->PoolIds();
        if (!box || !pool) return false;
        poolBefore = pool->size();
        ClickCentre(box->Key(5));
        return true;
      },
      [] {
        ClickCentre(Panel()->Button(HImgKPMPresetPanel::kRemove));
        return true;
      },
      [&] {
        HSoftKeyViewBox* box = Panel()->KeyPage()->Box();
        if (!box || !Panel()->PoolIds()) return false;
        poolAfter = Panel()->PoolIds()->size();
        box->GetFunctionIds(edited);
        return ClickDialogButton(HSoftKeyPlusMenuPresetDlgEx::kOk);
      },
      [] { return !Dialog() && SetupRoad::ClickSetupEntry("Exit"); },
  });
  EnterSetup(user, 6);
  EXPECT_EQ(poolBefore, 0u);
  EXPECT_EQ(poolAfter, 1u) << "the key went back to the available list";
  std::vector<int32_t> expected = first;
  expected[5] = kBlankSoftKeyFunction;
  ASSERT_GE(edited.size(), 6u);
  EXPECT_EQ(std::vector<int32_t>(edited.begin(), edited.begin() + 6), expected);
  EXPECT_TRUE(Eventually([&] { return FirstRow() == expected; })) << ::testing::PrintToString(FirstRow());
  // The bar as a new start draws it, Setup's last texts gone from the screen.
  Restart();
  EXPECT_TRUE(Eventually([&] { return FirstRow() == expected; })) << ::testing::PrintToString(FirstRow());
  ExpectKeysGolden("menu_preset_b_live_key_taken_off.png");
}

// Live B's image menu is the stored menu of B live for the probe: a row
// the user takes off in Setup's "Menu Preset" is gone from it once Setup is
// left; put back (added from the available list) it is the menu's last
// row. The pointer in the menu's hot area opens the menu, and a click on
// the row steps the B picture's grey map it names.
TEST_F(MenuPresetRoad, AMenuRowAddedInSetupIsLiveBsLastMenuRowAndStepsWhatItNames) {
  constexpr int32_t kGrayMap = 53306, kPunctureLine = 53756, kBImageLink = 3794, kGrayMapMail = 24986;
  ASSERT_TRUE(Eventually([&] { return FirstRow().size() == 6u; }));
  ASSERT_TRUE(Eventually([&] {
    const std::vector<int32_t> rows = MenuRows();
    return std::count(rows.begin(), rows.end(), kGrayMap) == 1;
  })) << "live B's menu offers the grey map as it starts";
  int32_t probeType = 0;
  const auto openMenuPage = std::vector<std::function<bool()>>{
      [] { return SetupRoad::ClickSetupEntry("Menu Preset"); },
      [] { return Panel() && ClickTab(0); },
  };
  const auto okAndExit = std::vector<std::function<bool()>>{
      [] { return ClickDialogButton(HSoftKeyPlusMenuPresetDlgEx::kOk); },
      [] { return !Dialog() && SetupRoad::ClickSetupEntry("Exit"); },
  };
  const auto at = [](const std::vector<int32_t>* ids, int32_t id) {
    const auto it = ids ? std::find(ids->begin(), ids->end(), id) : std::vector<int32_t>::const_iterator{};
    return ids && it != ids->end() ? static_cast<int32_t>(it - ids->begin()) : -1;
  };
  SetupRoad::SetupUser off(Then(Then(openMenuPage, {
      [&] {
        HImgMenuPresetSubPage* page = Panel()->MenuPage();
        probeType = Dialog()->GetProbeType();
        return page->List() && ClickRow(page->List(), at(page->Ids(), kGrayMap));
      },
      [] {
        ClickCentre(Panel()->Button(HImgKPMPresetPanel::kRemove));
        return true;
      },
  }), okAndExit));
  EnterSetup(off, 6);
  EXPECT_TRUE(Eventually([&] {
    const std::vector<int32_t> rows = MenuRows();
    return !rows.empty() && std::count(rows.begin(), rows.end(), kGrayMap) == 0;
  })) << ::testing::PrintToString(MenuRows());
  SetupRoad::SetupUser on(Then(Then(openMenuPage, {
      [&] { return Panel()->AvailableList() && ClickRow(Panel()->AvailableList(), at(Panel()->PoolIds(), kGrayMap)); },
      [] {
        ClickCentre(Panel()->Button(HImgKPMPresetPanel::kAdd));
        return true;
      },
  }), okAndExit));
  EnterSetup(on, 6);
  const std::vector<int32_t> stored = Layout(0, probeType).menuIds;
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(stored.back(), kGrayMap);
  // Every stored row in its order, the biopsy kit among them: the convex
  // probe has brackets to choose from.
  ASSERT_NE(std::find(stored.begin(), stored.end(), kPunctureLine), stored.end());
  EXPECT_TRUE(Eventually([&] { return MenuRows() == stored; }))
      << ::testing::PrintToString(MenuRows()) << " of " << ::testing::PrintToString(stored);

  // The user opens the menu with the pointer and clicks the row.
  HObject asker;
  const auto grayMap = [&] { return asker.SendMail(kBImageLink, kGrayMapMail, 9, 0); };
  const intptr_t before = grayMap();
  WindowInputCapture().MouseMove(::Layout("MENU_HOTSPOT_X") + 5, ::Layout("MENU_HOTSPOT_Y") + 5);
  ASSERT_TRUE(Eventually([&] { return SystemMenu() && SystemMenu()->IsShown(); }));
  HMenuElement* row = SystemMenu()->FindElementById(kGrayMap);
  ASSERT_NE(row, nullptr);
  ClickCentre(row);
  EXPECT_TRUE(Eventually([&] { return grayMap() != before; })) << "the grey map stays " << before;
  HRect rect;
  const std::vector<uint32_t> menu = SettledMenuPixels(rect);
  ASSERT_FALSE(menu.empty());
  ExpectGoldenFrame(AppGoldenPath("menu_preset_b_live_menu_row_added.png"), menu, rect.Width(), rect.Height());
}

}  // namespace
