// The DICOM server page from its Setup entry: devices are added with their
// checks and normalised addresses, deleted with the services that used
// them, pinged from the list or the address field, and kept when the page
// closes.
#include <gtest/gtest.h>

#include "DicomSettingsFixture.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmPresetServerDlg.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {

using ServerPage = DicomSettingsFixture;

// Null when the current Setup page is of another type, so the first step that uses it asserts on
// it before any call.
HDcmPresetServerDlg* ServerDlg() { return dynamic_cast<HDcmPresetServerDlg*>(CurrentSetupPage); }

// Reads one column from top to bottom; GetItemText takes the column first, then the row.
std::vector<std::string> ListColumn(HListView* list, int32_t column) {
  std::vector<std::string> texts;
  for (int32_t i = 0; i < list->GetItemCount(); ++i) texts.push_back(list->GetItemText(column, i));
  return texts;
}

// The device name ties a service to a listed device: deleting the device is expected to drop it.
// snprintf cuts an overlong name to the field and still terminates it.
AppDcmRemoteConfig Service(const char* device, const char* name) {
  AppDcmRemoteConfig s;
  std::snprintf(s.associate.deviceName, sizeof s.associate.deviceName, "%s", device);
  std::snprintf(s.service.serviceName, sizeof s.service.serviceName, "%s", name);
  s.service.serviceType = 3;
  return s;
}

TEST_F(ServerPage, AddChecksNamesAndAddressesAndDeleteTakesTheServicesAlong) {
  struct Add {
    const char *name, *address;
    std::vector<std::string> messages;
  };
  // The rows run in order on one growing list. The second "PACS" is a duplicate only because the
  // first went in, while "pacs" passes since case counts. "RIS" is refused once for its address,
  // so its later row is no duplicate. A row with both faults reports the name first, then the
  // address.
  const Add adds[] = {
      {"   ", "10.0.0.1", {"Device name is empty."}},
      {"PACS", "192.168.001.010", {}},
      {"PACS", "10.0.0.2", {"The server name exists!"}},
      {"pacs", "10.0.0.3", {}},
      {"RIS", "10.0.0.255", {"Illegal IP address."}},
      {"", "1.2.3", {"Device name is empty.", "Illegal IP address."}},
      {"RIS", "10.0.0.4", {}},
  };
  // The order differs from the device list on purpose of the check below: dropping services by
  // position, 0 and 1, would leave pacs-Storage instead of RIS-Storage.
  HDicomPresetCache::GetInstance().ChangeServerList({Service("PACS", "PACS-Storage"), Service("RIS", "RIS-Storage"),
                                                     Service("pacs", "pacs-Storage")});
  InSetup({
      [&] { ClickEntry("DICOM Server Setting"); },
      [&] {
        ASSERT_NE(ServerDlg(), nullptr);
        for (const Add& a : adds) {
          // Emptied for each row, so that BoxTexts holds this row's messages alone.
          boxes.boxes.clear();
          ServerDlg()->NameEdit()->SetText(a.name);
          ServerDlg()->AddressEdit()->SetText(a.address);
          ClickCentre(ServerDlg()->Button(HDcmPresetServerDlg::kAdd));
          EXPECT_EQ(BoxTexts(), a.messages) << a.name << " " << a.address;
        }
      },
      [&] {
        EXPECT_EQ(ServerDlg()->ServerList(),
                  (HDicomTextList{"PACS", "192.168.1.10", "pacs", "10.0.0.3", "RIS", "10.0.0.4"}));
        EXPECT_EQ(ListColumn(ServerDlg()->List(), 0), (std::vector<std::string>{"1", "2", "3"}));
        ExpectGolden("dicom_server_page.png", ServerDlg()->GetRect());
        ServerDlg()->List()->SetItemSelected(0, true);
        // The second selection adds to the first, so one Delete takes both rows.
        ServerDlg()->List()->SetItemSelected(1, true);
        boxes.boxes.clear();
        // Set before the click, because the confirmation takes its answer from here.
        boxes.answer = DLG_RESULT_OK;
        ClickCentre(ServerDlg()->Button(HDcmPresetServerDlg::kDelete));
      },
      [&] {
        // One question covers both rows.
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption, "Confirm");
        EXPECT_EQ(ServerDlg()->ServerList(), (HDicomTextList{"RIS", "10.0.0.4"}));
        // The rows are numbered afresh: RIS moves from 3 to 1.
        EXPECT_EQ(ListColumn(ServerDlg()->List(), 0), std::vector<std::string>{"1"});
        EXPECT_EQ(ListColumn(ServerDlg()->List(), 1), std::vector<std::string>{"RIS"});
        // Only the services of the servers still listed stay.
        const HDicomServiceList kept = HDicomPresetCache::GetInstance().GetServerList();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_STREQ(kept[0].service.serviceName, "RIS-Storage");
      },
  });
  // Closing the page stored its list; the next start reads it.
  StopManager();
  // The manager is stopped before the presets are replaced and started again after them.
  delete presets;
  presets = new HPresetServerMng(App(), PRESET_MANAGER_ID, 0);
  StartManager();
  EXPECT_EQ(HDicomPresetCache::GetInstance().GetDevices(), (HDicomTextList{"RIS", "10.0.0.4"}));
}

TEST_F(ServerPage, PingTakesTheChosenRowOrTheTypedAddress) {
  // The second address belongs to a block reserved for documentation, so no host is expected to
  // answer there.
  HDicomPresetCache::GetInstance().ChangeDevices({"HOST", "127.0.0.1", "NOBODY", "198.51.100.1"});
  InSetup({
      [&] { ClickEntry("DICOM Server Setting"); },
      [&] {
        ASSERT_EQ(ServerDlg()->List()->GetItemCount(), 2);
        // Old text makes the later check for an empty result prove that a refused ping clears the
        // field.
        ServerDlg()->Result()->SetText("old");
        ClickCentre(ServerDlg()->Button(HDcmPresetServerDlg::kPing));
      },
      [&] {
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Please input valid ip address of server or select one server"});
        EXPECT_STREQ(ServerDlg()->Result()->GetText(), "");
        // Clicks the middle of the first row's height: a top of 100 and a bottom of 120 would give
        // 110.
        const HRect r = ServerDlg()->List()->GetItemRect(0);
        Click(ServerDlg()->List()->GetX() + 80, (r.top + r.bottom) / 2);
      },
      [&] {
        EXPECT_EQ(ServerDlg()->Source(), HDcmPresetServerDlg::kFromList);
        ClickCentre(ServerDlg()->Button(HDcmPresetServerDlg::kPing));
      },
      [&] {
        EXPECT_STREQ(ServerDlg()->Result()->GetText(), "127.0.0.1connect successful");
        // The result keeps the look's own text colour for it.
        ExpectGolden("dicom_ping_result.png", ServerDlg()->Result()->GetRect());
        // Type names no target, so the field is clicked first; the source then changes from the
        // list to the address field.
        ClickCentre(ServerDlg()->AddressEdit());
      },
      [&] {
        Type("198.51.100.1");
      },
      [&] {
        EXPECT_EQ(ServerDlg()->Source(), HDcmPresetServerDlg::kFromAddressField);
        ClickCentre(ServerDlg()->Button(HDcmPresetServerDlg::kPing));
      },
      [&] { EXPECT_STREQ(ServerDlg()->Result()->GetText(), "198.51.100.1connect failed"); },
  });
}

}  // namespace
