// Setup's "BatchUpdate" entry opens the maintenance page, which draws on the
// ground the System Preset pane's pages show (not on the bare dialog behind
// a panel) and lists what the scanner is; while it is open, Shift+F8's
// function item shows the maintenance menu, whose rows follow the user's
// rights.
#include <gtest/gtest.h>

#include "SetupFixture.h"
#include "zivudid/application/maintenance/HInMaintenancePanel.h"
#include "zivudid/application/maintenance/HMaintConfigServer.h"
#include "zivudid/application/maintenance/HMaintenance.h"
#include "zivudid/application/periapp/player/HFileDlgConfig.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/keypresets/HPresetPackage.h"
#include "zivudid/framework/simulator/HCursor.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HStockDialogs.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"
#include "zivudid/application/setup/HSystemPresetDlg.h"

namespace {

class BatchUpdatePage : public SetupFixture {
 protected:
  BatchUpdatePage() {
    RegisterSystemPresetPage();
    RegisterMaintenancePage();
  }
  // The product's names for the page's list.
  HMaintConfigServer config{App()};
  // A pixel of the page's empty lower part, away from its title and button.
  uint32_t GroundPixel() {
    const HRect r = CurrentSetupPage->GetRect();
    const std::vector<uint32_t> pixel = Capture(HRect(r.left + 400, r.top + 500, r.left + 401, r.top + 501));
    return pixel.empty() ? 0 : pixel[0];
  }
};

TEST_F(BatchUpdatePage, DrawsOnTheGroundOfTheSystemPresetPages) {
  uint32_t presetGround = 0, shellGround = 0, batchGround = 0;
  Script({
      [&] {
        ASSERT_EQ(CurrentSetupPageId, SYSTEM_PRESET_PAGE_ID);
        presetGround = GroundPixel();
        ClickEntry("Exam Preset");
      },
      [&] {
        ASSERT_EQ(CurrentSetupPageId, 845);
        shellGround = GroundPixel();
        ClickEntry("BatchUpdate");
      },
      [&] {
        ASSERT_EQ(CurrentSetupPageId, 952);
        batchGround = GroundPixel();
        ExpectGolden("setup_batch_update_page.png", CurrentSetupPage->GetRect());
        ClickEntry("Exit");
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(batchGround, presetGround);
  EXPECT_NE(batchGround, shellGround) << "a bare panel shows the dialog behind it";
}

// The menu's rows by their captions, sub-menus with their rows.
std::vector<std::string> Captions(const HMenuElemPackageSpec& menu) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < menu.GetChildCount(); ++i) {
    const HMenuElemSpec* child = menu.GetChild(i);
    if (const auto* item = dynamic_cast<const HMenuItemSpec*>(child)) {
      HFuncItem f;
      GetFuncItemCatalog().Find(f, item->GetFunctionId());
      out.push_back(f.name);
    } else if (const auto* sub = dynamic_cast<const HMenuElemPackageSpec*>(child)) {
      std::string text = std::string(sub->GetTitle() ? sub->GetTitle() : "") + ":";
      for (const std::string& c : Captions(*sub)) text += " " + c;
      out.push_back(text);
    }
  }
  return out;
}

TEST_F(BatchUpdatePage, ListsWhatTheScannerIsAndShiftF8ShowsTheMenuOfTheRightsHeld) {
  HMaintenance maintenance(App());
  RegisterMaintenanceFunctionItems();
  std::vector<std::string> rows, menu;
  Script({
      [&] { ClickEntry("BatchUpdate"); },
      [&] {
        auto* page = dynamic_cast<HInMaintenancePanel*>(CurrentSetupPage);
        ASSERT_NE(page, nullptr);
        // The pointer was put on the (hidden) upgrade button's centre.
        auto* upgrade = dynamic_cast<HGraphObject*>(page->FindChildById(0x8000));
        ASSERT_NE(upgrade, nullptr);
        EXPECT_FALSE(upgrade->IsShown());
        const HRect& r = upgrade->GetRect();
        EXPECT_EQ(Screen()->GetCursor()->GetX(), (r.left + r.right) / 2);
        EXPECT_EQ(Screen()->GetCursor()->GetY(), (r.top + r.bottom) / 2);
        for (int32_t i = 0; i < page->GetList()->GetItemCount(); ++i)
          rows.push_back(std::string(page->GetList()->GetCell(0, i)->GetText()) + "|" +
                         page->GetList()->GetCell(1, i)->GetText());
        PostUiInput(0x900C, UI_CLICK, 0);
      },
      [&] {
        ASSERT_NE(maintenance.GetMenuSpec(), nullptr);
        menu = Captions(*maintenance.GetMenuSpec());
        ClickEntry("Exit");
      },
  });
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_TRUE(ScriptDone());
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], "Product|M5");
  EXPECT_EQ(rows[1], "System-Version|V2.3.30");
  EXPECT_EQ(rows[2].substr(0, 11), "HW Version|");
  EXPECT_EQ(rows[3], std::string("Manufacturer|") + kConfigManufacturer);
  // Nobody is logged in: only the row every user has.
  const std::vector<std::string> expected = {"Exit"};
  EXPECT_EQ(menu, expected);
}

// Stands in for the preset manager while the factory presets load: it
// reports its progress in three thirds and answers as told.
class FactoryLoader : public HObject {
 public:
  explicit FactoryLoader(intptr_t answer) : HObject(nullptr, 0), m_answer(answer) {
    m_manager = FindObjectById(PRESET_MANAGER_ID);
    if (m_manager) m_manager->SetObjectId(0);
    SetObjectId(PRESET_MANAGER_ID);
  }
  ~FactoryLoader() override {
    SetObjectId(0);
    if (m_manager) m_manager->SetObjectId(PRESET_MANAGER_ID);
  }
  void OnMail(HMessage& r) override {
    if (r.mailId == MAIL_SET_PROGRESS) callback = reinterpret_cast<const PresetProgressCallback*>(r.data);
    if (r.mailId != MAIL_IMPORT_ALL) return;
    path = reinterpret_cast<const char*>(r.data);
    for (int i = 0; i < 3 && callback; ++i) {
      callback->progress(1, 3, callback->user);
      positions.push_back(panel->GetProgress()->GetBar()->GetPos());
    }
    r.result = m_answer;
  }
  const PresetProgressCallback* callback = nullptr;
  HInMaintenancePanel* panel = nullptr;
  std::string path;
  std::vector<int32_t> positions;

 private:
  HObject* m_manager = nullptr;
  intptr_t m_answer;
};

TEST_F(BatchUpdatePage, LoadFactoryCarriesItsProgressFractionsAndSaysHowTheLoadEnded) {
  struct Case {
    intptr_t answer;
    bool loaded;
    const char* error;
  } cases[] = {{8, true, ""},
               {0, false, "File is not exist ,Loading Failed!"},
               {2, false, "File is not match, loading failed!"},
               {3, false, "File is destoryed, loading failed!"}};
  for (const Case& c : cases) {
    HInMaintenancePanel::ResetFactoryProgressCarry();
    boxes.boxes.clear();
    HInMaintenancePanel panel(Screen()->GetTopmostLayer(), HInMaintenancePanel::kId, 200, 0, 800, 600);
    FactoryLoader loader(c.answer);
    loader.panel = &panel;
    EXPECT_EQ(panel.RestoreFactorySettings(), c.loaded) << c.answer;
    EXPECT_EQ(loader.path, "C:\\T7\\app\\Preset\\Factory\\Factory_VET.PSD");
    // Thirds of 5000 steps: the fractions carry from call to call.
    EXPECT_EQ(loader.positions, (std::vector<int32_t>{1666, 3333, 5000}));
    EXPECT_EQ(panel.GetProgress(), nullptr);
    EXPECT_EQ(boxes.boxes.empty() ? std::string() : boxes.boxes.back().text, c.error);
  }
}

}  // namespace

namespace {

// While the maintenance page is open the file dialogs start from no folder
// of the user's; leaving gives the folder back. A second entry without a
// leave sets aside the empty folder, and the first one is gone.
TEST_F(BatchUpdatePage, TheFileDialogsFolderIsSetAsideWhileTheMaintenancePageIsOpen) {
  HMaintenance maintenance(App());
  HFileDlgConfig& dialogs = HFileDlgConfig::Instance();
  dialogs.SetFileDlgOption("E:\\Pictures");
  HObject sender;
  sender.SendMail(HMaintenance::kId, HMaintenance::MAINT_MAIL_ENTER, 0, 0);
  EXPECT_EQ(dialogs.GetCurrentFolder(), "");
  sender.SendMail(HMaintenance::kId, HMaintenance::MAINT_MAIL_LEAVE, 0, 0);
  EXPECT_EQ(dialogs.GetCurrentFolder(), "E:\\Pictures");

  sender.SendMail(HMaintenance::kId, HMaintenance::MAINT_MAIL_ENTER, 0, 0);
  sender.SendMail(HMaintenance::kId, HMaintenance::MAINT_MAIL_ENTER, 0, 0);
  sender.SendMail(HMaintenance::kId, HMaintenance::MAINT_MAIL_LEAVE, 0, 0);
  EXPECT_EQ(dialogs.GetCurrentFolder(), "");
  dialogs.Reset();
}

}  // namespace
