// From the main screen to the system information: the patient side's
// "Preset" button on the system tool bar enters Setup, whose "About" entry
// stands above "Exit" and opens the system information panel as the Setup
// tree's page.
#include <gtest/gtest.h>

#include "SetupFixture.h"
#include "src/kernel/HInputQueues.h"
#include "zivudid/application/maintenance/HMaintConfigServer.h"
#include "zivudid/application/maintenance/HMaintSysInfoDlg.h"
#include "zivudid/application/maintenance/HSystemInfoEntry.h"
#include "zivudid/application/maintenance/HSystemVersionCode.h"
#include "zivudid/component/Maintenance/HVersionItems.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/application/patient/HPatientApp.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HSysToolBar.h"
#include "zivudid/framework/widgets/HWidgetToolkit.h"

namespace {

class SystemInfoEntry : public SetupFixture {
 protected:
  SystemInfoEntry() : bar(CreateSystemToolBar(Screen()->GetTopmostLayer())), patients(new HPatientApp(App())) {
    bar->Show();
    InstallSystemInfoEntry();
  }
  ~SystemInfoEntry() override {
    RemoveSystemInfoEntry();
    delete patients;
    delete bar;
  }
  HToolButton* ToolButton(int32_t function) const {
    for (HToolButton* b : bar->Buttons())
      if (b->GetKey() == function) return b;
    return nullptr;
  }

  static std::vector<std::string> Rows(HListView* list) {
    std::vector<std::string> rows;
    if (!list) return rows;
    for (int32_t i = 0; i < list->GetItemCount(); ++i)
      rows.push_back(std::string(list->GetCell(0, i)->GetText()) + "|" + list->GetCell(1, i)->GetText());
    return rows;
  }
  // The installation's adapter address, as its preset server answers it.
  class MacServer : public HObject {
   public:
    MacServer(HObject* parent, const uint8_t* mac) : HObject(parent, 269), m_mac(mac) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == 559 && r.param == 24) r.result = reinterpret_cast<intptr_t>(m_mac);
    }

   private:
    const uint8_t* m_mac;
  };

  HSysToolBar* bar;
  HPatientApp* patients;
};

TEST_F(SystemInfoEntry, ThePatientSidePutsItsThreeButtonsOnTheSystemToolBarAndTakesThemAway) {
  for (int32_t function : {45131, 36881, 36912}) EXPECT_NE(ToolButton(function), nullptr) << function;
  delete patients;
  patients = nullptr;
  EXPECT_TRUE(bar->Buttons().empty());
}

// What the About page lists and exports, from the servers that know it and
// the version items: the fixed lines, then the data packages in their order.
TEST_F(SystemInfoEntry, AboutInTheSetupTreeOpensTheSystemInformationPageWithItsLinesAndItsExport) {
  HMaintConfigServer config(App());
  static const uint8_t kMac[6] = {0x00, 0x1B, 0x18, 0x22, 0x02, 0x0A};
  MacServer mac(App(), kMac);
  root.WriteFile("D:\\img\\Version.txt", "IMG 4.1\r\n");
  root.WriteFile("D:\\exe\\Version.txt", "EXE 2.0");
  HVersionItemManager& versions = HVersionItemManager::Instance();
  versions.Register(0xF000, "UPG Version", &CreateVersionSource<HVersionFromSystemSoft>, nullptr, 1);
  versions.Register(0xF0F0, "Image Data Version", &CreateVersionSource<HVersionFromDirFile>, "D:\\img\\", 0);
  versions.Register(0xF0F5, "Exe Data Version", &CreateVersionSource<HVersionFromDirFile>, "D:\\exe\\", 0);
  std::vector<std::string> entries, aboutRows, detailRows;
  std::string exportText, written;
  std::vector<std::string> failedExport;
  WhenShown<HPresetTreeDlg>([&](HPresetTreeDlg* tree) {
    entries = Entries(tree);
    Script({[&] {
      ASSERT_EQ(CurrentSetupPageId, HMaintSysInfoDlg::kId);
      auto* panel = dynamic_cast<HMaintSysInfoDlg*>(CurrentSetupPage);
      ASSERT_NE(panel, nullptr);
      aboutRows = Rows(panel->GetAboutPage()->GetList());
      exportText = panel->ExportText();
      root.WriteFile("D:\\info\\old.txt", "older and longer text than the export");
      EXPECT_TRUE(panel->ExportTo("D:\\info\\old.txt"));
      written = root.ReadFile("D:\\info\\old.txt");
      // A file that cannot be written is said so, not taken for exported.
      boxes.boxes.clear();
      EXPECT_FALSE(panel->ExportTo("D:\\info\\old.txt\\inside.txt"));
      for (const ScriptedBoxes::Box& box : boxes.boxes) failedExport.push_back(box.text);
      ExpectGolden("setup_about_page.png", panel->GetRect());
      panel->GetPageCtrl()->SetCurrentPage(panel->GetDetailPage());
      detailRows = Rows(panel->GetDetailPage()->GetList());
      ClickEntry("Exit");
    }});
    ClickEntry("About");
  });
  HToolButton* preset = ToolButton(SETUP_FUNC_ENTER);
  ASSERT_NE(preset, nullptr);
  ClickCentre(preset);
  Settle();
  EXPECT_TRUE(ScriptDone());
  ASSERT_GE(entries.size(), 2u);
  EXPECT_EQ(entries[entries.size() - 2], "About");
  const std::string code = HSystemVersionCode().GetText();
  const std::vector<std::string> expected = {"Product|M5",
                                             "System Version|" + code,
                                             "UPG Version|V2.3.30TestVersion",
                                             std::string("Manufacturer|") + kConfigManufacturer,
                                             // No configuration folder here: no product configuration.
                                             "Product Logo|Off",
                                             "MAC Address|00 1B 18 22 02 0A",
                                             "Regulation Type|FDA",
                                             "Image Data Version|IMG 4.1\r\n",
                                             "Exe Data Version|EXE 2.0"};
  EXPECT_EQ(aboutRows, expected);
  EXPECT_TRUE(detailRows.empty());
  std::string text;
  for (const std::string& row : expected) text += row.substr(0, row.find('|')) + ":" + row.substr(row.find('|') + 1) + "\n";
  const std::string separator(53, '=');
  EXPECT_EQ(exportText, text + "  \n" + separator + "\n" + separator + "\n");
  EXPECT_EQ(written, exportText);
  EXPECT_EQ(failedExport, std::vector<std::string>{"Error while writing data."});
  EXPECT_EQ(SetupScreen(), nullptr);
  versions.Clear();
}

}  // namespace
