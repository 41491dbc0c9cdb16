// The DICOM service page from its Setup entry: six tabs over one working
// copy; services are added with the defaults of their kind, checked,
// updated, marked default and verified against storescp and a closed port;
// the page stores its copy when it closes.
#include <gtest/gtest.h>

#include "DicomSettingsFixture.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmPageParts.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmServicePresetDataCtrl.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmServicePresetDlg.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HPageTab.h"

namespace {

using GeneralTab = HDcmServicePresetGeneralTabPage;

// The helpers look the page up again through CurrentSetupPage at each call, so a step never works
// on a page that an earlier step left behind. Dialog() is null while another page is current, and
// Tab() is null then too. The other helpers dereference without asking, so they may run only once
// the Setup entry was clicked.
class ServicePage : public DicomSettingsFixture {
 protected:
  static HDcmServicePresetDlg* Dialog() { return dynamic_cast<HDcmServicePresetDlg*>(CurrentSetupPage); }
  static GeneralTab* Tab() { return Dialog() ? Dialog()->CurrentPage() : nullptr; }
  void ShowTab(int32_t index) { ClickCentre(Dialog()->Pages()->GetEntry(index)->GetTab()); }
  void Press(int32_t button) { ClickCentre(Tab()->Button(button)); }
  // A click on one row alone (the storage list adds clicked rows to its selection).
  void ClickRow(int32_t row) {
    Tab()->List()->SelectAllItems(false);
    const HRect r = Tab()->List()->GetItemRect(row);
    Click(Tab()->List()->GetX() + 30, (r.top + r.bottom) / 2);
  }
  // Looks in the page's working copy, not in the preset cache, so a service is found here as soon
  // as it is added and before closing the page stores it. The tests fetch the pointer again in
  // each step instead of keeping it while services are added.
  static const AppDcmRemoteConfig* Stored(const char* name) {
    return Dialog()->Data()->FindService(name);
  }
  // Texts come in row order. The tests read column 2 for the service name and column 5 for the
  // default mark, "Y" or "N".
  static std::vector<std::string> Column(int32_t column) {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < Tab()->List()->GetItemCount(); ++i) texts.push_back(Tab()->List()->GetItemText(column, i));
    return texts;
  }
  // Only the AE title and the port are typed. Device and service name stay as the page filled them
  // in, so with PACS chosen on the storage tab the service becomes "PACS-Storage" unless the test
  // sets a name first. The port is text so that values that are no number can be typed too.
  void AddService(const char* ae, const std::string& port) {
    Tab()->AeTitle()->SetText(ae);
    Tab()->Port()->SetText(port.c_str());
    Press(GeneralTab::kAdd);
  }
};

TEST_F(ServicePage, StorageServicesAreAddedWithTheirDefaultsAndVerified) {
  if (!dicomtest::ToolAvailable("storescp")) GTEST_SKIP() << "storescp is not installed";
  // storescp listens on the first port and nothing is started on the second, which gives one
  // service that must verify and one that must fail.
  const uint16_t port = nettest::FreePort(), closed = nettest::FreePort();
  const std::string folder = root.Path() + "/received";
  ASSERT_TRUE(RunTool({"mkdir", "-p", folder}));
  nettest::Peer storescp({"storescp", "-aet", "ARCHIVE", "-od", folder, std::to_string(port)}, port);
  ASSERT_TRUE(storescp.Ready());
  // The list holds name and host in turn. Both devices lead to this machine, so a service added
  // under RIS still reaches the storescp started above.
  HDicomPresetCache::GetInstance().ChangeDevices({"PACS", "127.0.0.1", "RIS", "127.0.0.1"});
  // The steps run in order and share the locals by reference. A click whose effect shows later
  // ends its step, and the next step checks it. A failing ASSERT leaves only its own lambda.
  InSetup({
      [&] { ClickEntry("DICOM Service Setting"); },
      [&] {
        ASSERT_NE(Dialog(), nullptr);
        ASSERT_EQ(Dialog()->Pages()->GetPageCount(), 6);
        ASSERT_NE(Tab(), nullptr);
        EXPECT_EQ(Tab()->Kind(), 3);
        EXPECT_STREQ(Tab()->ServiceName()->GetText(), "PACS-Storage");
        ExpectGolden("dicom_service_storage.png", Dialog()->GetRect());
        Tab()->Device()->SelectAndNotify(1);
      },
      [&] {
        EXPECT_STREQ(Tab()->ServiceName()->GetText(), "RIS-Storage");
        EXPECT_STREQ(Tab()->Port()->GetText(), "104");
        EXPECT_STREQ(Tab()->AeTitle()->GetText(), "");
        // 0 and 65536 lie just outside the port range 1 to 65535; the other two are no numbers at
        // all. Each refusal puts 104 back in the field.
        for (const char* bad : {"0", "65536", "abc", ""}) {
          boxes.boxes.clear();
          AddService("X", bad);
          EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Illegal port."}) << bad;
          EXPECT_STREQ(Tab()->Port()->GetText(), "104");
        }
        boxes.boxes.clear();
        Tab()->ServiceName()->SetText("Archive");
        // A leading plus sign is accepted, and the next step finds the plain number stored.
        AddService("ARCHIVE", "+" + std::to_string(port));
      },
      [&] {
        EXPECT_TRUE(BoxTexts().empty());
        const AppDcmRemoteConfig* s = Stored("Archive");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->associate.port, port);
        EXPECT_STREQ(s->associate.host, "127.0.0.1");
        EXPECT_EQ(s->service.compression, 0);
        EXPECT_TRUE(s->service.allowMultiFrame);
        EXPECT_FALSE(s->service.srEnabled);
        EXPECT_EQ(s->service.maxRetries, 3);
        // The name is unique over all kinds and the page keeps its field.
        AddService("ARCHIVE", std::to_string(port));
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The added service name exists."});
        Tab()->ServiceName()->SetText("Nobody");
        // Adding does not try the connection, so a port where nobody listens is taken here and
        // fails only when verified.
        AddService("NOBODY", std::to_string(closed));
      },
      [&] {
        EXPECT_EQ(Column(2), (std::vector<std::string>{"Archive", "Nobody"}));
        Press(GeneralTab::kVerify);
      },
      [&] {
        EXPECT_STREQ(Tab()->Status()->GetText(), "There is no service that is selected.");
        ClickRow(0);
      },
      [&] {
        EXPECT_FALSE(Tab()->Button(GeneralTab::kUpdate)->IsDisabled());
        Press(GeneralTab::kVerify);
      },
      [&] {
        // Verification goes on after the click has returned, with the status showing the running
        // text meanwhile. Without the wait the next line could compare that text instead of the
        // outcome.
        EXPECT_TRUE(WaitFor([&] { return std::string(Tab()->Status()->GetText()) != "The Verification Service is running!"; }));
        EXPECT_STREQ(Tab()->Status()->GetText(), "Archive Verify Succeed!");
        ClickRow(1);
      },
      [&] { Press(GeneralTab::kVerify); },
      [&] {
        EXPECT_TRUE(WaitFor([&] { return !Dialog()->Data()->IsVerifying(); }));
        EXPECT_STREQ(Tab()->Status()->GetText(), "Nobody Verify Failed!");
        // Several storage defaults; Default again takes one mark off.
        Tab()->List()->SetItemSelected(0, true);
        // Both rows are selected directly because ClickRow would clear the first again. One press
        // of Default then marks the two together.
        Tab()->List()->SetItemSelected(1, true);
        Press(GeneralTab::kDefault);
      },
      [&] {
        EXPECT_EQ(Column(5), (std::vector<std::string>{"Y", "Y"}));
        // With one row selected, Default touches that row alone: the marks go from Y, Y to Y, N.
        ClickRow(1);
      },
      [&] { Press(GeneralTab::kDefault); },
      [&] { EXPECT_EQ(Column(5), (std::vector<std::string>{"Y", "N"})); },
  });
  // Leaving stored the copy; the next start reads it back.
  StopManager();
  // The manager is down while the preset server is replaced, and the new server stands before the
  // manager starts again, so the old server's memory cannot supply what is checked below.
  delete presets;
  presets = new HPresetServerMng(App(), PRESET_MANAGER_ID, 0);
  StartManager();
  HDicomPresetCache& cache = HDicomPresetCache::GetInstance();
  ASSERT_EQ(cache.GetServicesOfType(3).size(), 2u);
  EXPECT_EQ(cache.GetDefaultServiceNames(), HDicomTextList{"Archive"});
}

TEST_F(ServicePage, KindTabsKeepTheirOwnFieldsAndOneDefault) {
  HDicomPresetCache::GetInstance().ChangeDevices({"PACS", "10.0.0.7", "RIS", "10.0.0.8"});
  // Declared outside the steps because several of them use it. It is set once the print tab shows
  // and is not used after the change to the worklist tab.
  auto* print = static_cast<HDcmServicePresetPrintTabPage*>(nullptr);
  InSetup({
      [&] { ClickEntry("DICOM Service Setting"); },
      [&] { ShowTab(1); },
      [&] {
        print = dynamic_cast<HDcmServicePresetPrintTabPage*>(Tab());
        ASSERT_NE(print, nullptr);
        ExpectGolden("dicom_service_print.png", Dialog()->GetRect());
        print->Combo(HDcmServicePresetPrintTabPage::kCopies)->SetText("101");
        boxes.boxes.clear();
        AddService("PRN", "104");
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The copies is wrong."});
        // Copies go back to a valid value first, so the next refusal can only come from the
        // density: 400 is above the untouched maximum of 300.
        print->Combo(HDcmServicePresetPrintTabPage::kCopies)->SetText("1");
        print->MinDensity()->SetText("400");
        boxes.boxes.clear();
        AddService("PRN", "104");
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"The min density should not bigger than the max density."});
        print->MinDensity()->SetText("0");
        print->Combo(HDcmServicePresetPrintTabPage::kOrientation)->SelectAndNotify(1);
      },
      [&] {
        HComboBox* formats = print->Combo(HDcmServicePresetPrintTabPage::kDisplayFormat);
        EXPECT_EQ(formats->GetCount(), 32);
        EXPECT_STREQ(formats->GetItemText(1), "STANDARD\\2,1");
        // A new device brings portrait back.
        Tab()->Device()->SelectAndNotify(0);
      },
      [&] {
        EXPECT_STREQ(HDcmPageParts::TextOf(print->Combo(HDcmServicePresetPrintTabPage::kOrientation)), "PORTRAIT");
        AddService("PRN", "104");
      },
      [&] {
        const AppDcmRemoteConfig* s = Stored("PACS-Print");
        ASSERT_NE(s, nullptr);
        const DcmFrmDataStruct::DcmPrintServiceParam& p = s->service.print;
        // Copies and minimum density were typed, and the orientation came back with the device.
        // The remaining values are the defaults of a print service, which the test never touched.
        EXPECT_EQ(p.m_numberOfCopies, 1);
        EXPECT_EQ(p.m_filmSizeID, "8INX10IN");
        EXPECT_EQ(p.m_filmDestination, "MAGAZINE");
        EXPECT_EQ(p.m_ConfigParam.photometricInterpretion, "RGB");
        EXPECT_EQ(p.m_imageDisplayFormat, "STANDARD\\1,1");
        EXPECT_EQ(p.m_filmOrientation, "PORTRAIT");
        EXPECT_EQ(p.m_mediumType, "PAPER");
        EXPECT_EQ(p.m_printPriority, "HIGH");
        EXPECT_EQ(p.m_magnificationType, "NONE");
        EXPECT_EQ(p.m_trim, "NO");
        EXPECT_EQ(p.m_minDensity, 0);
        EXPECT_EQ(p.m_maxDensity, 300);
        EXPECT_EQ(s->service.maxRetries, 3);
        ShowTab(2);
      },
      [&] {
        ExpectGolden("dicom_service_worklist.png", Dialog()->GetRect());
        auto* worklist = dynamic_cast<HDcmServicePresetWorklistTabPage*>(Tab());
        ASSERT_NE(worklist, nullptr);
        worklist->ScheduledAe()->SetText("US-ROOM-1");
        AddService("RIS", "104");
        // Changing the device proposes the name "RIS-Worklist", so the second add is no duplicate,
        // and it empties the scheduled AE field. The service already added keeps its own value,
        // "US-ROOM-1".
        Tab()->Device()->SelectAndNotify(1);
      },
      [&] {
        auto* worklist = dynamic_cast<HDcmServicePresetWorklistTabPage*>(Tab());
        EXPECT_STREQ(worklist->ScheduledAe()->GetText(), "");
        AddService("RIS2", "105");
      },
      [&] {
        EXPECT_STREQ(Stored("PACS-Worklist")->service.scheduledStationAE, "US-ROOM-1");
        EXPECT_EQ(Stored("RIS-Worklist")->service.maxRetries, 1);
        ClickRow(0);
      },
      [&] { Press(GeneralTab::kDefault); },
      [&] { ClickRow(1); },
      [&] { Press(GeneralTab::kDefault); },
      [&] {
        // One default worklist service at a time.
        EXPECT_EQ(Column(5), (std::vector<std::string>{"N", "Y"}));
        ClickRow(1);
      },
      [&] { Press(GeneralTab::kDefault); },
      [&] {
        EXPECT_EQ(Column(5), (std::vector<std::string>{"N", "N"}));
        ShowTab(3);
      },
      [&] {
        ExpectGolden("dicom_service_mpps.png", Dialog()->GetRect());
        EXPECT_EQ(Tab()->Kind(), 7);
        EXPECT_STREQ(Tab()->ServiceName()->GetText(), "PACS-MPPS");
        AddService("MPPSSCP", "104");
        const AppDcmRemoteConfig* s = Stored("PACS-MPPS");
        ASSERT_NE(s, nullptr);
        // An MPPS service starts with one retry, like a worklist service, where storage and print
        // start with three.
        EXPECT_EQ(s->service.maxRetries, 1);
        EXPECT_EQ(s->service.intervalSeconds, 15);
        EXPECT_EQ(s->service.timeoutSeconds, 15);
      },
  });
}

// A commitment service names one storage service of the working copy as
// it stands (storage added meanwhile included); the query/retrieve tab
// keeps the archives the Patient List's screen asks, and both reach the
// settings when the page closes.
TEST_F(ServicePage, CommitmentNamesAStorageServiceAndQueryRetrieveServicesAreKept) {
  HDicomPresetCache& cache = HDicomPresetCache::GetInstance();
  cache.ChangeDevices({"PACS", "10.0.0.7"});
  InSetup({
      [&] { ClickEntry("DICOM Service Setting"); },
      [&] { AddService("STORE", "104"); },
      [&] { ShowTab(4); },
      [&] {
        ASSERT_NE(dynamic_cast<HDcmServicePresetSCTabPage*>(Tab()), nullptr);
        ExpectGolden("dicom_service_commitment.png", Dialog()->GetRect());
        HComboBox* storage = static_cast<HDcmServicePresetSCTabPage*>(Tab())->AssociatedStorage();
        ASSERT_EQ(storage->GetCount(), 2);
        EXPECT_STREQ(storage->GetItemText(0), "None");
        EXPECT_STREQ(storage->GetItemText(1), "PACS-Storage");
        EXPECT_STREQ(HDcmPageParts::TextOf(storage), "None");
        storage->SelectAndNotify(1);
        EXPECT_STREQ(Tab()->ServiceName()->GetText(), "PACS-SC");
        AddService("COMMIT", "104");
      },
      [&] {
        ASSERT_NE(Stored("PACS-SC"), nullptr);
        EXPECT_STREQ(Stored("PACS-SC")->service.associatedStorageService, "PACS-Storage");
        EXPECT_EQ(Stored("PACS-SC")->service.serviceType, 5);
        // A device chosen again goes back to none.
        Tab()->Device()->SelectAndNotify(0);
      },
      [&] {
        EXPECT_STREQ(HDcmPageParts::TextOf(static_cast<HDcmServicePresetSCTabPage*>(Tab())->AssociatedStorage()),
                     "None");
        // Selecting the row must load the service's own values into the fields. The combo was just
        // reset to "None", so "PACS-Storage" in the next step can only come from the selected
        // service.
        ClickRow(0);
      },
      [&] {
        EXPECT_STREQ(HDcmPageParts::TextOf(static_cast<HDcmServicePresetSCTabPage*>(Tab())->AssociatedStorage()),
                     "PACS-Storage");
        ShowTab(5);
      },
      [&] {
        ExpectGolden("dicom_service_query_retrieve.png", Dialog()->GetRect());
        EXPECT_EQ(Tab()->Kind(), 17);
        EXPECT_STREQ(Tab()->ServiceName()->GetText(), "PACS-QueryRetrieve");
        AddService("ARCHIVE", "11112");
      },
      [&] { ClickRow(0); },
      [&] { Press(GeneralTab::kDefault); },
      [&] { EXPECT_EQ(Column(5), std::vector<std::string>{"Y"}); },
  });
  // InSetup has returned, so the page is closed and the cache holds its copy; no restart is needed
  // to see it. Kind 17 is the one the query/retrieve tab reported.
  const auto qr = cache.GetDefaultServices(17);
  ASSERT_EQ(qr.size(), 1u);
  EXPECT_STREQ(qr[0].associate.aeTitle, "ARCHIVE");
  EXPECT_STREQ(qr[0].associate.host, "10.0.0.7");
  EXPECT_EQ(qr[0].associate.port, 11112);
  EXPECT_EQ(qr[0].service.maxRetries, 1);
  // The commitment service was never marked default, so it is read by its type and not from the
  // defaults.
  ASSERT_EQ(cache.GetServicesOfType(5).size(), 1u);
  EXPECT_STREQ(cache.GetServicesOfType(5)[0].service.associatedStorageService, "PACS-Storage");
}

}  // namespace
