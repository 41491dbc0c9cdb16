// Send To in the whole running program: the configured USB folder is a
// mounted USB drive; the strip's Send To opens "Send To", and OK queues the
// copy of the chosen stills as JPEG pictures (djpeg reads them) under
// "<last name><ID>\<exam type><date-time>\" on that drive, as a task of the
// worker; existing files are asked about once each until an All answer or
// Cancel; the choice stays in the user's settings (sqlite3); a last name
// that climbs ("..\") stays inside the drive.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <future>
#include <string>
#include <vector>

#include "../component/dicom/dcmnet/NetTestSupport.h"
#include "AppFixture.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "FrameStands.h"
#include "KeyPresetSteps.h"
#include "PointerClick.h"
#include "UsbStick.h"
#include "WidgetGolden.h"
#include "support/GoldenFrame.h"
#include "support/MessageBoxes.h"
#include "support/PrivateSmbd.h"
#include "support/RunProgram.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmPrtTaskErrorDlg.h"
#include "zivudid/application/patient/HAmbreloDialog.h"
#include "zivudid/application/periapp/player/HAnimationHandler.h"
#include "zivudid/application/patient/HImageListWindow.h"
#include "zivudid/application/patient/HPatientApp.h"
#include "zivudid/application/patient/HSendToDialog.h"
#include "zivudid/application/preset/keypresets/HNetShare.h"
#include "zivudid/application/preset/keypresets/HSmbShareClient.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HBackgroundDicomSender.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomExamObjects.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/component/patient/HPictureOverlay.h"
#include "zivudid/application/preset/keypresets/HNetworkStoragePreset.h"
#include "zivudid/application/preset/keypresets/HNetworkStoragePage.h"
#include "zivudid/application/periapp/player/HNetDiskBrowseDlg.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "DicomSetupPages.h"
#include "SetupRoad.h"
#include "zivudid/component/dicom/dicomapp/src/HDcmMng.h"
#include "zivudid/component/dicom/dicomapp/src/HDicomAppToolkit.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmLocalPresetDlg.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmPresetServerDlg.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmServicePresetDlg.h"
#include "zivudid/component/patient/HPatientInputWidgets.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "pal/HLog.h"
#include "zivudid/component/imaging/cine/HSysFileHandler.h"
#include "zivudid/component/patient/HExamState.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/framework/commontool/tasks/HTaskMng.h"
#include "zivudid/framework/commontool/tasks/HUserConvention.h"
#include "zivudid/framework/commontool/ui/HFileTreeView.h"
#include "zivudid/framework/commontool/ui/HThumbCtrl.h"
#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HSimMmcDrive.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/application/setup/HSystemPresetDlg.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/application/setup/HSystemPresetPages.h"
#include "zivudid/peripheral/OpticalDiscFunc/HOpticalStartup.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/component/patient/database/HDBHost.h"
#include "TypedRegistration.h"
#include "zivudid/os/WinEnv/HDriveScan.h"

namespace send_to_test {

namespace fs = std::filesystem;
constexpr const char* kPatientDb = "D:\\T7\\PATIENTDATA\\PATIENTINFO.UDB";
// The DICOM service kinds of Setup's service page: storage and MPPS.
constexpr int32_t kStorageKind = 3, kMppsKind = 7;

// Runs one action in each dialog that comes up, in order, at the first idle
// pass it runs; a dialog nobody expected is cancelled and counted. A step
// that is not ready within its limit fails the test, and the dialog is
// cancelled, so that a dialog that no longer answers never holds the case.
class DialogQueue : public HObject {
 public:
  struct Step {
    int32_t dialog;
    std::function<void(HBaseDialog*)> act;
    // The step waits while this says no (each idle pass asks again).
    std::function<bool()> ready;
  };
  explicit DialogQueue(HObject* parent) : HObject(parent, HObject::AutoId{}) {
    SubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER);
  }
  ~DialogQueue() override { UnsubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER); }
  void Then(int32_t dialog, std::function<void(HBaseDialog*)> act, std::function<bool()> ready = {}) {
    m_steps.push_back({dialog, std::move(act), std::move(ready)});
  }
  void OnMail(HMessage& r) override {
    if (r.mailId != LOOP_MAIL_IDLE) return;
    for (int32_t id : {HSendToDialog::kObjectId, HFileConflictDialog::kObjectId, HDcmPrtTaskErrorDlg::kObjectId}) {
      auto* d = dynamic_cast<HBaseDialog*>(FindObjectById(id));
      if (!d || !d->IsRunning()) continue;
      if (m_steps.empty() || m_steps.front().dialog != id || ::testing::Test::HasFailure()) {
        ++unexpected;
        if (id == HFileConflictDialog::kObjectId) {
          HChildMessage cancel{HFileConflictDialog::kCancelId, WN_CLICK, 0, 0, 0};
          d->OnChildMail(cancel);
        } else {
          d->OnCancel();
        }
        return;
      }
      if (m_steps.front().ready && !m_steps.front().ready()) {
        const auto now = std::chrono::steady_clock::now();
        if (m_waiting != m_taken) {
          m_waiting = m_taken;
          m_since = now;
        }
        if (now - m_since > SetupRoad::SetupUser::kStepLimit)
          ADD_FAILURE() << "dialog step " << m_taken + 1 << " was not ready within "
                        << SetupRoad::SetupUser::kStepLimit.count() << " s";
        return;
      }
      Step step = std::move(m_steps.front());
      m_steps.pop_front();
      ++m_taken;
      ++asked[id];
      step.act(d);
      return;
    }
  }
  bool Done() const { return m_steps.empty(); }
  std::map<int32_t, int32_t> asked;
  int32_t unexpected = 0;

 private:
  std::deque<Step> m_steps;
  size_t m_taken = 0, m_waiting = SIZE_MAX;
  std::chrono::steady_clock::time_point m_since{};
};

void Click(HBaseDialog* d, int32_t id) {
  HChildMessage click{id, WN_CLICK, 0, 0, 0};
  d->OnChildMail(click);
}

std::vector<uint32_t> DialogFrame() {
  constexpr int32_t x = (1368 - HSendToDialog::kWidth) / 2, y = (768 - HSendToDialog::kHeight) / 2;
  std::vector<uint32_t> frame(size_t(HSendToDialog::kWidth) * HSendToDialog::kHeight);
  if (HFrameDevice* device = GetFrameDeviceRegistry().Get(0))
    device->ReadBlockEx(x, y, HSendToDialog::kWidth, HSendToDialog::kHeight, frame.data(), HSendToDialog::kWidth);
  return frame;
}

// The display's 10-ms tick, which the review and the cine's replay run on,
// while the case lives.
struct DisplayTicks {
  DisplayTicks() { KernelStartDisplayTimer(); }
  ~DisplayTicks() { KernelStopDisplayTimer(); }
};

std::string Md5(const std::string& path) {
  const ProgramResult r = RunProgram({"md5sum", path});
  return r.status == 0 ? r.out.substr(0, 32) : "";
}

// A file server at 10.0.0.7 (a host folder under `servers`) whose share
// "Exams" holds the folder "ward" and which takes only the login vet /
// "s3cret!"; the share client stands for it while this lives.
struct WardServer {
  explicit WardServer(const std::string& servers) : share(servers + "/10.0.0.7/Exams"), client(servers) {
    fs::create_directories(share + "/ward");
    ready = HFolderShareClient::WriteLogin(servers + "/10.0.0.7", "vet", "s3cret!");
    SetNetShareClient(&client);
  }
  ~WardServer() { SetNetShareClient(nullptr); }
  std::string share;
  HFolderShareClient client;
  bool ready = false;
};

// The network storage page and its share browser while the user is on them.
HNetworkStoragePresetDialog* StoragePage() { return dynamic_cast<HNetworkStoragePresetDialog*>(CurrentSetupPage); }
HNetDiskBrowseDlg* RunningBrowser() {
  auto* d = dynamic_cast<HNetDiskBrowseDlg*>(FindObjectById(8));
  return d && d->IsRunning() ? d : nullptr;
}
void ClickListRow(HListView* list, int32_t row) {
  const HRect r = list->GetItemRect(row);
  SetupRoad::ClickAt(list->GetX() + 100, (r.top + r.bottom) / 2);
}
// The second press of a double click on a row the first one picked.
bool SecondPress(HListView* list, int32_t row) {
  if (list->GetFirstSelectedIndex() != row) return false;
  const HRect r = list->GetItemRect(row);
  const int32_t x = list->GetX() + 100, y = (r.top + r.bottom) / 2;
  WindowInputCapture().ButtonDown(HInputCapture::BUTTON_LEFT, x, y, 0, true);
  WindowInputCapture().ButtonUp(HInputCapture::BUTTON_LEFT, x, y, 0);
  return true;
}
// The steps of a double click on a row of the browser's directories, once
// the browser is that deep in the share.
void OpenBrowserRow(std::vector<std::function<bool()>>& steps, int32_t depth, int32_t row) {
  steps.push_back([depth, row] {
    HNetDiskBrowseDlg* d = RunningBrowser();
    if (!d || d->Depth() != depth) return false;
    ClickListRow(d->Directories(), row);
    return true;
  });
  steps.push_back([row] { return RunningBrowser() && SecondPress(RunningBrowser()->Directories(), row); });
}
using StorageField = HEditText* HServiceForm::*;
// The steps of typing into the page's form: each field clicked, then typed
// into once the click has given it the focus, the next field only once the
// last one holds what was typed, and a last step waiting for the last text.
void TypeIntoStorageForm(std::vector<std::function<bool()>>& steps,
                         const std::vector<std::pair<StorageField, std::string>>& fields) {
  StorageField before = nullptr;
  std::string beforeText;
  for (const auto& [field, text] : fields) {
    steps.push_back([field = field, before, beforeText] {
      if (!StoragePage() || (before && (StoragePage()->Form().*before)->GetText() != beforeText)) return false;
      SetupRoad::ClickCentre(StoragePage()->Form().*field);
      return true;
    });
    steps.push_back([field = field, text = text] {
      if (!(StoragePage()->Form().*field)->IsFocused()) return false;
      for (char c : text) WindowInputCapture().Character(static_cast<uint8_t>(c), 0, false);
      return true;
    });
    before = field;
    beforeText = text;
  }
  steps.push_back([before, beforeText] { return (StoragePage()->Form().*before)->GetText() == beforeText; });
}

// Made by openssl at test time; below.
bool MakeTestCertificates(const std::string& folder);

class SendTo : public AppFixture {
 protected:
  // A USB stick plugged in: a host folder outside the drive tree, mounted
  // as the program mounts the configured USB folder at start.
  SendTo() : AppFixture(&WithShippedDriveC), stick(Usb()) {
    HDriverPanel::SetCapacityQuery([](char, uint32_t& total, uint32_t& available) {
      total = 10 * 1024 * 1024;
      available = 2621440;
      return true;
    });
    strip = dynamic_cast<HImageListWindow*>(FindObjectById(HImageListWindow::kObjectId));
    thumbs = strip ? strip->GetThumbCtrl() : nullptr;
  }
  ~SendTo() override {
    HDriverPanel::SetCapacityQuery(nullptr);
    app->ReleaseUiSources();
    StopDisplay();
    ResourcePackInstance().Unload();
  }

  std::string Usb() const { return root.Path() + "/usbstick"; }
  // storescp as `aet` on a free port, keeping what it gets in `folder`.
  static std::unique_ptr<nettest::Peer> Storescp(const char* aet, const std::string& folder, uint16_t& port) {
    fs::create_directories(folder);
    port = nettest::FreePort();
    return std::make_unique<nettest::Peer>(
        std::vector<std::string>{"storescp", "-aet", aet, "-od", folder, std::to_string(port)}, port);
  }
  std::string Sql(const std::string& db, const std::string& command) const {
    return RunProgram({"sqlite3", db, command}).out;
  }
  // The network storage services the store keeps from now on.
  static bool StoreServices(std::vector<HNetworkStoragePresetData>& services) {
    HObject setter;
    return setter.SendMail(NETWORK_STORAGE_STORE_ID, MAIL_NETWORK_STORAGE_LIST, NETWORK_STORAGE_SET,
                           reinterpret_cast<intptr_t>(&services)) == 1;
  }
  static std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path().string());
    return files;
  }
  // A storescp asking TLS with the test CA's `serverCertificate` (its key
  // the server's), set up by keys on Setup's server page with the TLS box,
  // the CA and the client's certificate and key; then one still on the
  // strip by F10. What the peer keeps goes to `received`.
  void StillBesideATlsServer(const char* serverCertificate, const std::string& received,
                             std::unique_ptr<nettest::Peer>& peer) {
    ASSERT_NE(thumbs, nullptr);
    const std::string pki = root.Host("D:\\tls");
    ASSERT_TRUE(MakeTestCertificates(pki));
    fs::create_directories(received);
    const uint16_t port = nettest::FreePort();
    peer = std::make_unique<nettest::Peer>(
        std::vector<std::string>{"storescp", "+tls", pki + "/server.key", pki + "/" + serverCertificate, "+cf",
                                 pki + "/ca.pem", "-aet", "SECURE", "-od", received, std::to_string(port)},
        port);
    ASSERT_TRUE(peer->Ready());
    Pump();
    const TlsFiles tls{"D:\\tls\\ca.pem", "D:\\tls\\client.pem", "D:\\tls\\client.key"};
    SetUpStorageServerInSetup("SECURE", port, &tls);
    ASSERT_TRUE(UntilLive());
    Key(SDLK_F10, 0);
    ASSERT_TRUE(Eventually([&] { return thumbs->GetRowCount() == 1; }));
  }
  // Setup opened by Ctrl+G, the steps taken, then Exit; fails the test
  // when a step did not come about.
  void RunSetup(std::vector<std::function<bool()>> steps) {
    steps.push_back([] { return SetupRoad::ClickSetupEntry("Exit"); });
    const size_t setupSteps = steps.size();
    SetupRoad::SetupUser setup(std::move(steps));
    Key(SDLK_g, kCtrl);
    ASSERT_TRUE(Eventually([&] { return setup.done == setupSteps && !FindObjectById(SETUP_TREE_DIALOG_ID); }, 120))
        << "Setup step " << setup.done + 1 << ", told " << ::testing::PrintToString(boxes.errors);
  }
  // The node's AE title, a server device at 127.0.0.1 (with TLS and its
  // files, when given) and a storage service `aet` of it on `port`, all
  // set up on Setup's DICOM pages by keys and clicks.
  void SetUpStorageServerInSetup(const std::string& aet, uint16_t port, const TlsFiles* tls = nullptr) {
    SetUpStorageServerInSetup(aet, {{aet, port}}, tls);
  }
  // The same with the device named `device` and each of `services` added
  // on the storage tab.
  void SetUpStorageServerInSetup(const std::string& device, const std::vector<StorageService>& services,
                                 const TlsFiles* tls) {
    std::vector<std::function<bool()>> steps;
    DeviceAndServiceTabSteps(steps, device, tls, kStorageKind, 0);
    StorageServiceSteps(steps, services);
    RunSetup(std::move(steps));
    if (HasFatalFailure()) return;
    const auto stored = HDicomPresetCache::GetInstance().GetServicesOfType(3);
    ASSERT_EQ(stored.size(), services.size());
    for (const auto& record : stored) {
      const auto same = std::find_if(services.begin(), services.end(),
                                     [&](const StorageService& s) { return s.aet == record.associate.aeTitle; });
      ASSERT_NE(same, services.end()) << record.associate.aeTitle;
      EXPECT_STREQ(record.associate.host, "127.0.0.1");
      EXPECT_EQ(record.associate.port, same->port);
      EXPECT_EQ(record.associate.tls.enabled, tls != nullptr);
    }
    EXPECT_STREQ(HDicomPresetCache::GetInstance().GetLocalConfig().associate.aeTitle, "VETNODE");
  }
  // The strip's chosen rows sent by Send To onto the DICOM storage servers
  // that the dialog lists on `servers` of its `listed` rows (the one server
  // unless told), by clicks on the dialog's rows, each ticked in turn, and
  // its OK.
  void SendTheStillsToTheDicomServer(DialogQueue& dialogs, const std::vector<int32_t>& rows,
                                     const std::vector<int16_t>& servers = {0}, int32_t listed = 1) {
    using SetupRoad::ClickAt;
    dialogs.Then(HSendToDialog::kObjectId, [&](HBaseDialog* d) {
      auto* send = dynamic_cast<HSendToDialog*>(d);
      const int32_t row = send->FindTarget("DICOM", HSendToDialog::kDicomKind);
      ASSERT_GE(row, 0);
      const HRect r = send->GetTargetList()->GetItemRect(row);
      ClickAt(send->GetTargetList()->GetX() + 60, (r.top + r.bottom) / 2);
    });
    const auto ticked = [](size_t count) {
      auto* d = dynamic_cast<HSendToDialog*>(FindObjectById(HSendToDialog::kObjectId));
      return d && d->GetStorageList()->GetSelectedIndices().size() == count;
    };
    for (size_t i = 0; i < servers.size(); ++i)
      dialogs.Then(
          HSendToDialog::kObjectId,
          [row = servers[i]](HBaseDialog* d) { ClickListRow(dynamic_cast<HSendToDialog*>(d)->GetStorageList(), row); },
          [ticked, listed, i] {
            auto* d = dynamic_cast<HSendToDialog*>(FindObjectById(HSendToDialog::kObjectId));
            return d && d->GetStorageList()->GetItemCount() == listed && ticked(i);
          });
    dialogs.Then(
        HSendToDialog::kObjectId, [&](HBaseDialog* d) { ClickOn(dynamic_cast<HSendToDialog*>(d)->GetOkButton()); },
        [servers] {
          auto* d = dynamic_cast<HSendToDialog*>(FindObjectById(HSendToDialog::kObjectId));
          if (!d) return false;
          std::vector<int16_t> chosen = d->GetStorageList()->GetSelectedIndices(), wanted = servers;
          std::sort(wanted.begin(), wanted.end());
          return chosen == wanted;
        });
    thumbs->SelectRows(rows, true);
    strip->UpdateButtons();
    ASSERT_TRUE(strip->GetButton(HImageListWindow::kSendToId)->IsOwnEnabled());
    HChildMessage press{HImageListWindow::kSendToId, WN_CLICK, 0, 0, 0};
    strip->OnChildMail(press);
  }
  // Ctrl+G, the general tab, a click on the radio button `id`, "Apply" and
  // "Exit".
  void ChooseOnTheGeneralPage(int32_t id) {
    using namespace SetupRoad;
    const auto pane = [] { return dynamic_cast<HSystemPresetDlg*>(CurrentSetupPage); };
    const auto radio = [&] { return pane() ? dynamic_cast<HRadioButton*>(SetupFindDescendant(pane(), id)) : nullptr; };
    SetupUser setup({
        [] { return ClickSystemPresetTab(1); },
        [&] {
          if (!radio() || !radio()->IsShown()) return false;
          ClickCentre(radio());
          return true;
        },
        [&] {
          if (!radio()->IsSelected()) return false;
          ClickCentre(pane()->GetUI().applyButton);
          return true;
        },
        [&] { return !pane()->HasUnsavedChanges() && ClickSetupEntry("Exit"); },
    });
    Key(SDLK_g, kCtrl);
    ASSERT_TRUE(Eventually([&] { return setup.done == 4u && !FindObjectById(SETUP_TREE_DIALOG_ID); }, 120))
        << "Setup step " << setup.done + 1;
  }
  // With DICOM as the saved format (the dialog's disk options stay hidden,
  // so the user's last choice decides), both rows of the strip sent to the
  // USB folder; the two files there.
  void SendBothToTheUsbFolderAsDicom(std::vector<std::string>& files) {
    HSendToChoices saved;
    LoadSendToChoices(saved);
    saved.mediumType = HEquipmentList::kUsb;
    saved.mediumName = std::string(1, UsbLetter()) + ":";
    saved.SetDiskChoices(saved.mediumName, SEND_TYPE_DCM, SEND_TYPE_DCM_CINE, SEND_TYPE_NONE);
    ASSERT_TRUE(SaveSendToChoices(saved));
    DialogQueue dialogs(app);
    ChooseUsbThenOk(dialogs);
    SendBoth(dialogs);
    EXPECT_EQ(dialogs.unexpected, 0);
    files = Sent();
    ASSERT_EQ(files.size(), 2u) << JobTexts();
  }
  // pydicom's pixel array of the DICOM file, as bytes, and what it prints
  // of the attributes `printed` names (of the data set d); "" when it
  // cannot read the file.
  std::string DicomPixels(const std::string& file, const std::string& printed, std::vector<uint8_t>& pixels) const {
    const std::string kept = root.Path() + "/pixels.rgb";
    const ProgramResult read = RunProgram({Python3(), "-c",
                                           "import sys, pydicom\n"
                                           "d = pydicom.dcmread(sys.argv[1])\n"
                                           "open(sys.argv[2], 'wb').write(d.pixel_array.tobytes())\n"
                                           "print(" + printed + ")\n",
                                           file, kept});
    EXPECT_EQ(read.status, 0) << read.out;
    if (read.status != 0) return "";
    std::ifstream in(kept, std::ios::binary);
    pixels.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return read.out;
  }
  void SaveTwoStills() {
    SaveStillsOfTheFrozenPicture(2);
    ASSERT_TRUE(Eventually([&] { return thumbs->GetRowCount() == 2; }));
  }
  // Live a moment, frozen, and the cine saved by the Save key's cine mail.
  void FreezeAndSaveACine() {
    ASSERT_NE(thumbs, nullptr);
    ASSERT_TRUE(UntilProbeSent(kFreshCineFrames));
    PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
    ASSERT_TRUE(Eventually(Frozen));
    HObject keys;
    ASSERT_EQ(keys.PublishMail(HPatientApp::kSaveCineMail, 0, 0), 1);
    ASSERT_TRUE(Eventually([&] { return thumbs->GetRowCount() == 1; }));
  }
  // The letter the USB folder was mounted on.
  static char UsbLetter() {
    char letter = 0;
    return HDrvSymbol::Instance().FindFirstDriveOfKind(letter, DRIVE_USB) ? letter : 0;
  }
  // The dialog on the USB drive (with Export Report ticked when asked),
  // then OK.
  void ChooseUsbThenOk(DialogQueue& dialogs, bool frame = false, bool report = false) {
    dialogs.Then(HSendToDialog::kObjectId, [frame, report](HBaseDialog* d) {
      auto* send = dynamic_cast<HSendToDialog*>(d);
      const std::string usb = std::string(1, UsbLetter()) + ":";
      const int32_t row = send->FindTarget(usb, HEquipmentList::kUsb);
      ASSERT_GE(row, 0);
      send->SelectTarget(row);
      if (report) {
        HChildMessage tick{HSendToDialog::kExportReportId, WN_CHECK_TOGGLED, 1, 0, 0};
        d->OnChildMail(tick);
      }
      EXPECT_TRUE(send->GetOkButton()->IsOwnEnabled());
      if (frame) {
        for (int i = 0; i < 3; ++i) d->Refresh();
        ExpectGoldenFrame(std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/golden/send_to_usb.png",
                          DialogFrame(), HSendToDialog::kWidth, HSendToDialog::kHeight);
      }
      Click(d, DIALOG_OK_ID);
    });
  }
  // A blank CD-R in the simulated recorder E:, burnt as ISO 9660 with
  // Joliet names into the image file; its path.
  std::string BlankDiscInE() {
    fs::create_directories(root.Path() + "/disc");
    const std::string image = root.Path() + "/disc/send.img";
    EXPECT_TRUE(UseSimulatedDisc('E', image, "CD-R"));
    HBurnMng::Instance()->SetDiscFormat(BURN_FORMAT_ISO);
    return image;
  }
  // The dialog on the disc drive E:, then OK.
  static void ChooseDiscThenOk(DialogQueue& dialogs) {
    dialogs.Then(HSendToDialog::kObjectId, [](HBaseDialog* d) {
      auto* send = dynamic_cast<HSendToDialog*>(d);
      const int32_t row = send->FindTarget("E:", HEquipmentList::kDvd);
      ASSERT_GE(row, 0);
      send->SelectTarget(row);
      EXPECT_TRUE(send->GetOkButton()->IsOwnEnabled());
      Click(d, DIALOG_OK_ID);
    });
  }
  // Both stills chosen, Send To pressed, the dialogs answered, the task ended.
  void SendBoth(DialogQueue& dialogs) {
    thumbs->SelectRows({0, 1}, true);
    strip->UpdateButtons();
    ASSERT_TRUE(strip->GetButton(HImageListWindow::kSendToId)->IsOwnEnabled());
    // The job is the one not listed before (it is made before a cancelled
    // job leaves the list, so it never takes that one's place; counting
    // them, or their creation times, proves nothing).
    std::vector<HTaskObject*> before;
    GetTaskMng()->GetAllTasks(before);
    const auto added = [&]() -> HTaskObject* {
      std::vector<HTaskObject*> now;
      GetTaskMng()->GetAllTasks(now);
      for (HTaskObject* t : now)
        if (std::find(before.begin(), before.end(), t) == before.end()) return t;
      return nullptr;
    };
    HChildMessage click{HImageListWindow::kSendToId, WN_CLICK, 0, 0, 0};
    strip->OnChildMail(click);
    // The new job has ended.
    ASSERT_TRUE(Eventually([&] {
      HTaskObject* job = dialogs.Done() ? added() : nullptr;
      return job && (job->PeekState() & (TASK_SUCCESS | TASK_FAILED | TASK_CANCEL)) != 0;
    })) << "dialogs left: " << !dialogs.Done() << ", unexpected: " << dialogs.unexpected;
    lastJob = added();
  }

  // What the job's exams reported ("" when all went well).
  std::string JobTexts() const {
    std::string texts;
    for (int32_t i = 0; lastJob && i < lastJob->GetChildCount(); ++i)
      texts += std::to_string(lastJob->GetChild(i)->GetState()) + ":" + lastJob->GetChild(i)->GetMessageText() + ";";
    return texts;
  }
  HTaskObject* lastJob = nullptr;
  // The files sent, host paths in name order.
  std::vector<std::string> Sent() const {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(Usb()))
      if (e.is_regular_file()) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
  }

  UsbStick stick;
  HImageListWindow* strip = nullptr;
  HThumbCtrl* thumbs = nullptr;
};

// The node's own title (peers refuse an association without one), and a
// list of `count` services whose first is the storage server "PACS"
// (title ARCHIVE) on the loopback port.
HDicomServiceList StorageServerPacs(uint16_t port, size_t count) {
  DcmFrmDataStruct::DcmLocalConfig local = HDicomPresetCache::GetInstance().GetLocalConfig();
  std::snprintf(local.associate.aeTitle, 17, "HALCYRA");
  HDicomPresetCache::GetInstance().SetLocalConfig(local);
  HDicomServiceList servers(count);
  std::snprintf(servers[0].associate.aeTitle, 17, "ARCHIVE");
  std::snprintf(servers[0].associate.host, 64, "127.0.0.1");
  servers[0].associate.port = port;
  std::snprintf(servers[0].service.serviceName, sizeof(servers[0].service.serviceName), "PACS");
  servers[0].service.serviceType = 3;
  return servers;
}

// White pixels of the overlay block's first line band where the cover is
// dark: rgb is a picture of the cover's size, RGB rows top first.
int32_t BlockOverDarkCover(const char* rgbBytes, const HDIB& cover) {
  int32_t written = 0;
  for (int32_t y = kPictureOverlayMargin; y < kPictureOverlayMargin + 12; ++y)
    for (int32_t x = kPictureOverlayMargin; x < std::min(300, cover.GetWidth()); ++x) {
      const size_t at = static_cast<size_t>(y) * cover.GetWidth() + x;
      const auto* rgb = reinterpret_cast<const uint8_t*>(rgbBytes + at * 3);
      const uint8_t* bgr = cover.GetBits() + at * 3;
      written += std::min({rgb[0], rgb[1], rgb[2]}) >= 200 && std::max({bgr[0], bgr[1], bgr[2]}) < 100;
    }
  return written;
}

TEST_F(SendTo, TheStripSendsItsChosenStillsToTheUsbFolderAsJpegPictures) {
  ASSERT_NE(thumbs, nullptr);
  SaveTwoStills();
  DialogQueue dialogs(app);
  ChooseUsbThenOk(dialogs, true);
  SendBoth(dialogs);
  EXPECT_EQ(dialogs.unexpected, 0);
  const std::vector<std::string> files = Sent();
  ASSERT_EQ(files.size(), 2u) << JobTexts();
  std::vector<std::string> sources(2);
  ASSERT_TRUE(thumbs->GetPath(0, sources[0]) && thumbs->GetPath(1, sources[1]));
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    // "<last name><ID>\<type><date-time>\<file>.JPG" below the drive.
    const fs::path rel = fs::relative(files[i], Usb());
    EXPECT_EQ(std::distance(rel.begin(), rel.end()), 3);
    EXPECT_EQ(rel.extension(), ".JPG");
    const ProgramResult ppm = RunProgram({"djpeg", "-pnm", files[i]});
    ASSERT_EQ(ppm.status, 0);
    HDIB cover;
    HDibPixelHolder holder;
    ASSERT_TRUE(HSysFileHandler::ReadCoverPicture(sources[i].c_str(), cover, holder, 0));
    const std::string header = "P6\n" + std::to_string(cover.GetWidth()) + " " + std::to_string(cover.GetHeight());
    EXPECT_EQ(ppm.out.substr(0, header.size()), header);
    // The overlay block's first line (the exam's information) is written
    // into the picture's top-left corner: white where the cover is dark.
    const size_t pixels = ppm.out.size() - static_cast<size_t>(cover.GetWidth()) * cover.GetHeight() * 3;
    EXPECT_GT(BlockOverDarkCover(ppm.out.data() + pixels, cover), 20);
  }
  // The choice stays for the next Send To.
  std::string db;
  ASSERT_TRUE(HHostPath::ToHost(GetUserConvention().GetPath(), db));
  EXPECT_EQ(Sql(db, "SELECT TAG_UserInfoValue FROM UserInfo WHERE TAG_UserInfoID IN ('TAG_SendMediumName',"
                    "'TAG_SendSingleFrameFileType','TAG_SendIsDiskDataValid') ORDER BY TAG_UserInfoID;"),
            "1\n" + std::string(1, UsbLetter()) + ":\n14\n");
}

// The strip's Send To onto a DICOM server: both stills chosen, Send To,
// the DICOM row, the storage server's row, OK.
// storescp receives an Ultrasound Image of each still, clean under
// dciodvfy, whose pixels (pydicom) are its saved file's picture. With the
// film printer's row chosen too, the stills go in a print send of their
// own beside the store, and dcmprscp gets both on one film of four boxes
// at once.
TEST_F(SendTo, TheStripSendsItsChosenStillsToTheDicomServerChosenInTheDialog) {
  for (const char* tool : {"storescp", "dciodvfy"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " missing";
  ASSERT_NE(thumbs, nullptr);
  const std::string received = root.Path() + "/received";
  uint16_t port = 0;
  const auto peer = Storescp("ARCHIVE", received, port);
  ASSERT_TRUE(peer->Ready());
  // One storage server that is no default: only the dialog's choice sends.
  HDicomServiceList servers = StorageServerPacs(port, 2);
  const bool films = ProgramAvailable("dcmprscp");
  const std::string filmFolder = root.Path() + "/films";
  fs::create_directories(filmFolder);
  const uint16_t printPort = nettest::FreePort();
  const std::string printerCfg = root.Path() + "/printer.cfg";
  std::ofstream(printerCfg) << "[[GENERAL]]\n[DATABASE]\nDirectory = " << filmFolder << "\n[[COMMUNICATION]]\n"
                            << "[FILM]\nAetitle = FILM\nHostname = localhost\nPort = " << printPort << "\n"
                            << "Type = LOCALPRINTER\nDisplayFormat = 2,2\nFilmSizeID = 8INX10IN\n"
                            << "MagnificationType = REPLICATE\nMaxDensity = 320\nMinDensity = 20\n"
                            << "MediumType = PAPER\nFilmDestination = MAGAZINE\nBorderDensity = BLACK\n"
                            << "EmptyImageDensity = BLACK\nMaxPDU = 32768\nPresentationLUTMatchRequired = false\n";
  std::unique_ptr<nettest::Peer> printer;
  if (films) {
    printer = std::make_unique<nettest::Peer>(std::vector<std::string>{"dcmprscp", "-c", printerCfg, "-p", "FILM"},
                                              printPort);
    ASSERT_TRUE(printer->Ready());
  }
  std::snprintf(servers[1].associate.aeTitle, 17, "FILM");
  std::snprintf(servers[1].associate.host, 64, "127.0.0.1");
  servers[1].associate.port = printPort;
  std::snprintf(servers[1].service.serviceName, sizeof(servers[1].service.serviceName), "FILM");
  servers[1].service.serviceType = 11;
  servers[1].service.print.m_imageDisplayFormat = "STANDARD\\2,2";
  servers[1].service.print.m_filmSizeID = "8INX10IN";
  servers[1].service.print.m_magnificationType = "REPLICATE";
  HDicomPresetCache::GetInstance().SetServiceSettings(servers, {});
  SaveTwoStills();
  // Each still's picture as top-down RGB rows.
  std::vector<std::vector<uint8_t>> covers;
  for (int32_t row = 0; row < 2; ++row) {
    std::string path;
    ASSERT_TRUE(thumbs->GetPath(row, path));
    HOwnFileInfo info;
    ASSERT_TRUE(HOwnFile::Load(path, info)) << path;
    covers.emplace_back();
    ASSERT_TRUE(HDicomExamObjects::ToRgb(info.cover.pixels.data(), info.cover.pixels.size(), info.cover.width,
                                         info.cover.height, 3, covers.back()));
  }
  const auto dialog = [] { return dynamic_cast<HSendToDialog*>(FindObjectById(HSendToDialog::kObjectId)); };
  DialogQueue dialogs(app);
  dialogs.Then(HSendToDialog::kObjectId, [&](HBaseDialog* d) {
    auto* send = dynamic_cast<HSendToDialog*>(d);
    const int32_t row = send->FindTarget("DICOM", HSendToDialog::kDicomKind);
    ASSERT_GE(row, 0);
    send->SelectTarget(row);
    HListView* storage = send->GetStorageList();
    ASSERT_EQ(storage->GetItemCount(), 1) << "the configured storage server";
    storage->SetItemSelected(0, true);
    ASSERT_EQ(send->GetPrintList()->GetItemCount(), 1) << "the configured print server";
    if (films) send->GetPrintList()->SetItemSelected(0, true);
    ASSERT_TRUE(send->GetOkButton()->IsOwnEnabled());
    Click(d, DIALOG_OK_ID);
  });
  thumbs->SelectRows({0, 1}, true);
  strip->UpdateButtons();
  HBackgroundDicomSender& sender = HBackgroundDicomSender::GetInstance();
  sender.ClearEndedTasks();
  HChildMessage press{HImageListWindow::kSendToId, WN_CLICK, 0, 0, 0};
  strip->OnChildMail(press);
  ASSERT_TRUE(Eventually([&] { return dialogs.Done() && !dialog(); }))
      << "unexpected: " << dialogs.unexpected << ", asked: " << dialogs.asked[HSendToDialog::kObjectId]
      << ", open: " << (dialog() != nullptr) << ", storage rows: "
      << (dialog() ? dialog()->GetStorageList()->GetItemCount() : -1)
      << ", OK: " << (dialog() && dialog()->GetOkButton()->IsOwnEnabled());
  EXPECT_EQ(dialogs.unexpected, 0);
  ASSERT_TRUE(Eventually([&] { return !sender.GetTasks().empty() && sender.PendingCount() == 0; }));
  std::vector<HDicomSendTask> tasks = sender.GetTasks();
  // The film, when printed, is a task of its own with the printer's row.
  const auto printerRows = [](const std::vector<HDicomSendTask>& all) {
    std::vector<HDicomSendTask> films;
    for (const HDicomSendTask& t : all)
      if (t.leaves.size() == 1 && t.leaves[0].server == "FILM") films.push_back(t);
    return films;
  };
  tasks.erase(std::remove_if(tasks.begin(), tasks.end(),
                             [](const HDicomSendTask& t) { return t.leaves.size() == 1 && t.leaves[0].server == "FILM"; }),
              tasks.end());
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].state, HDicomSendTask::Done) << tasks[0].text;
  ASSERT_EQ(tasks[0].leaves.size(), 1u);
  EXPECT_EQ(tasks[0].leaves[0].server, "PACS");
  // The user is told once the server has the images.
  EXPECT_TRUE(Eventually([&] {
    return std::count(boxes.shown.begin(), boxes.shown.end(), "Information: Sent to DICOM server successfully.") == 1;
  })) << ::testing::PrintToString(boxes.shown);
  std::vector<std::vector<uint8_t>> arrived;
  for (const auto& e : fs::directory_iterator(received)) {
    SCOPED_TRACE(e.path().string());
    const ProgramResult check = RunProgram({"dciodvfy", e.path().string()}, "", {}, true);
    EXPECT_EQ(check.out.find("Error"), std::string::npos) << check.out;
    arrived.emplace_back();
    EXPECT_EQ(DicomPixels(e.path().string(), "d.SOPClassUID", arrived.back()), "1.2.840.10008.5.1.4.1.1.6.1\n");
  }
  std::sort(arrived.begin(), arrived.end());
  std::sort(covers.begin(), covers.end());
  EXPECT_TRUE(arrived == covers) << arrived.size() << " instances";
  if (!films) return;
  // Two hardcopies and the stored print of their one film, beside the
  // printer's own index.
  const auto filmFiles = [&] {
    int32_t n = 0;
    for (const auto& e : fs::directory_iterator(filmFolder)) n += e.path().filename() != "index.dat";
    return n;
  };
  ASSERT_TRUE(Eventually([&] { return filmFiles() >= 3; }, 120));
  EXPECT_EQ(filmFiles(), 3);
  ASSERT_TRUE(Eventually([&] { return sender.PendingCount() == 0; }));
  std::vector<HDicomSendTask> filmTasks = printerRows(sender.GetTasks());
  ASSERT_EQ(filmTasks.size(), 1u);
  EXPECT_EQ(filmTasks[0].state, HDicomSendTask::Done);

  // A clip among the chosen files: the print asks whether the stills go
  // alone, with both counts; OK prints the two stills on a film of their own.
  HObject keys;
  ASSERT_EQ(keys.PublishMail(HPatientApp::kSaveCineMail, 0, 0), 1);
  ASSERT_TRUE(Eventually([&] { return thumbs->GetRowCount() == 3; }));
  dialogs.Then(HSendToDialog::kObjectId, [&](HBaseDialog* d) {
    auto* send = dynamic_cast<HSendToDialog*>(d);
    const int32_t row = send->FindTarget("DICOM", HSendToDialog::kDicomKind);
    ASSERT_GE(row, 0);
    send->SelectTarget(row);
    send->GetStorageList()->SetItemSelected(0, false);
    send->GetPrintList()->SetItemSelected(0, true);
    Click(d, DIALOG_OK_ID);
  });
  std::string stillCount, clipCount;
  dialogs.Then(HDcmPrtTaskErrorDlg::kObjectId, [&](HBaseDialog* d) {
    const auto text = [d](int32_t id) {
      for (HObject* c = d->GetFirstChild(); c; c = c->IsLastChild() ? nullptr : c->NextSibling()) {
        auto* w = dynamic_cast<HWidget*>(c);
        if (c->GetObjectId() == id && w && w->GetText()) return std::string(w->GetText());
      }
      return std::string("<none>");
    };
    stillCount = text(HDcmPrtTaskErrorDlg::kSingleCountId);
    clipCount = text(HDcmPrtTaskErrorDlg::kMultiCountId);
    Click(d, HDcmPrtTaskErrorDlg::kOkId);
  });
  thumbs->SelectRows({0, 1, 2}, true);
  strip->UpdateButtons();
  strip->OnChildMail(press);
  ASSERT_TRUE(Eventually([&] { return dialogs.Done() && !dialog(); }));
  EXPECT_EQ(dialogs.unexpected, 0);
  EXPECT_EQ(stillCount, "2");
  EXPECT_EQ(clipCount, "1");
  ASSERT_TRUE(Eventually([&] { return filmFiles() >= 6; }, 120));
  EXPECT_EQ(filmFiles(), 6) << "two more hardcopies and their stored print";
  ASSERT_TRUE(Eventually([&] { return sender.PendingCount() == 0; }));
  filmTasks = printerRows(sender.GetTasks());
  ASSERT_EQ(filmTasks.size(), 2u);
  EXPECT_EQ(filmTasks[1].state, HDicomSendTask::Done);
}

// Send To by the mouse alone: the dialog opens on the stick, not on the
// drive the system runs from; a click on another row shows that row's page
// (the DICOM row its servers, a drive its folders), and OK sends to the row
// clicked last. A server nobody answers at is said to have failed.
TEST_F(SendTo, AClickOnATargetRowShowsItsPageAndOkSendsToThatTarget) {
  ASSERT_NE(thumbs, nullptr);
  HDicomServiceList servers = StorageServerPacs(nettest::FreePort(), 1);
  HDicomPresetCache::GetInstance().SetServiceSettings(servers, {});
  SaveTwoStills();
  const std::string usb = std::string(1, UsbLetter()) + ":";
  const auto dialog = [] {
    auto* d = dynamic_cast<HSendToDialog*>(FindObjectById(HSendToDialog::kObjectId));
    return d && d->IsRunning() ? d : nullptr;
  };
  const auto clickRow = [](HSendToDialog* d, const std::string& name, int32_t kind) {
    const int32_t row = d->FindTarget(name, kind);
    ASSERT_GE(row, 0) << name;
    const HRect r = d->GetTargetList()->GetItemRect(row);
    SetupRoad::ClickAt(d->GetTargetList()->GetX() + 60, (r.top + r.bottom) / 2);
  };
  const auto treeRoot = [](HSendToDialog* d) {
    char path[512] = {};
    return d->GetTree()->IsShown() && d->GetTree()->GetSelectedPath(path) == 0 ? std::string(path) : std::string();
  };
  const auto pressSendTo = [&] {
    thumbs->SelectRows({0, 1}, true);
    strip->UpdateButtons();
    ASSERT_TRUE(strip->GetButton(HImageListWindow::kSendToId)->IsOwnEnabled());
    HChildMessage press{HImageListWindow::kSendToId, WN_CLICK, 0, 0, 0};
    strip->OnChildMail(press);
  };
  const auto send = [](HBaseDialog* d) { return dynamic_cast<HSendToDialog*>(d); };
  // A step waits for its page, with a deadline: a page that never comes
  // fails the case, and the dialog is cancelled rather than left open.
  const auto page = [&](std::function<bool(HSendToDialog*)> shown) {
    return [&dialog, shown, since = std::chrono::steady_clock::time_point{}]() mutable {
      if (dialog() && shown(dialog())) return true;
      const auto now = std::chrono::steady_clock::now();
      if (since == std::chrono::steady_clock::time_point{}) since = now;
      if (now - since < std::chrono::seconds(30)) return false;
      ADD_FAILURE() << "the clicked row's page was not shown";
      return true;
    };
  };
  DialogQueue dialogs(app);
  dialogs.Then(HSendToDialog::kObjectId, [&](HBaseDialog* d) {
    // The stick first, with its folders.
    HListView* targets = send(d)->GetTargetList();
    ASSERT_GE(targets->GetFirstSelectedIndex(), 0);
    EXPECT_EQ(targets->GetItemText(0, targets->GetFirstSelectedIndex()), usb);
    EXPECT_EQ(treeRoot(send(d)).substr(0, 2), usb);
    clickRow(send(d), "DICOM", HSendToDialog::kDicomKind);
  });
  dialogs.Then(HSendToDialog::kObjectId, [&](HBaseDialog* d) {
    EXPECT_FALSE(send(d)->GetTree()->IsShown());
    const char* server = send(d)->GetStorageList()->GetItemText(1, 0);
    EXPECT_STREQ(server ? server : "", "PACS");
    // The system drive's row, then the stick's: the stick's folders again.
    clickRow(send(d), "C:", HEquipmentList::kHardDisk);
  }, page([](HSendToDialog* d) { return d->GetStorageList()->GetItemCount() == 1; }));
  dialogs.Then(HSendToDialog::kObjectId, [&](HBaseDialog* d) { clickRow(send(d), usb, HEquipmentList::kUsb); },
               page([&](HSendToDialog* d) { return treeRoot(d).substr(0, 2) == "C:"; }));
  dialogs.Then(HSendToDialog::kObjectId, [&](HBaseDialog* d) { ClickOn(send(d)->GetOkButton()); },
               page([&](HSendToDialog* d) { return treeRoot(d).substr(0, 2) == usb; }));
  pressSendTo();
  ASSERT_TRUE(Eventually([&] { return dialogs.Done() && !dialog() && Sent().size() == 2; }))
      << "steps taken: " << dialogs.asked[HSendToDialog::kObjectId] << ", unexpected: " << dialogs.unexpected
      << ", sent: " << Sent().size() << ", open: " << (dialog() != nullptr);
  // Once more onto the DICOM row's server, clicked: nobody answers there.
  dialogs.Then(HSendToDialog::kObjectId, [&](HBaseDialog* d) { clickRow(send(d), "DICOM", HSendToDialog::kDicomKind); });
  dialogs.Then(HSendToDialog::kObjectId, [&](HBaseDialog* d) {
    const HRect server = send(d)->GetStorageList()->GetItemRect(0);
    SetupRoad::ClickAt(send(d)->GetStorageList()->GetX() + 100, (server.top + server.bottom) / 2);
  }, page([](HSendToDialog* d) { return d->GetStorageList()->GetItemCount() == 1; }));
  dialogs.Then(HSendToDialog::kObjectId, [&](HBaseDialog* d) { ClickOn(send(d)->GetOkButton()); },
               page([](HSendToDialog* d) { return d->GetStorageList()->GetFirstSelectedIndex() == 0; }));
  pressSendTo();
  EXPECT_TRUE(Eventually([&] {
    return dialogs.Done() && std::any_of(boxes.shown.begin(), boxes.shown.end(), [](const std::string& b) {
      return b.rfind("Information: Send to DICOM server failed.", 0) == 0;
    });
  }, 120)) << ::testing::PrintToString(boxes.shown) << " steps left: " << !dialogs.Done();
  EXPECT_EQ(dialogs.unexpected, 0);
  EXPECT_EQ(Sent().size(), 2u);
}

// Onto a blank CD-R in the recorder the two stills become JPEG pictures
// burnt in one job, in the exam's folder on the disc as isoinfo lists it;
// the stick gets nothing.
TEST_F(SendTo, TheStripSendsItsChosenStillsOntoADiscInOneBurn) {
  if (!ProgramAvailable("isoinfo")) GTEST_SKIP() << "isoinfo missing";
  ASSERT_NE(thumbs, nullptr);
  const std::string image = BlankDiscInE();
  SaveTwoStills();
  DialogQueue dialogs(app);
  ChooseDiscThenOk(dialogs);
  SendBoth(dialogs);
  EXPECT_EQ(dialogs.unexpected, 0);
  ASSERT_NE(lastJob, nullptr);
  EXPECT_EQ(lastJob->PeekState(), TASK_SUCCESS) << JobTexts();
  const std::string listed = RunProgram({"isoinfo", "-J", "-l", "-i", image}).out;
  size_t pictures = 0;
  for (size_t at = listed.find(".JPG"); at != std::string::npos; at = listed.find(".JPG", at + 1)) ++pictures;
  EXPECT_EQ(pictures, 2u) << listed;
  EXPECT_NE(listed.find("Directory listing of /"), std::string::npos);
  EXPECT_TRUE(Sent().empty());
}

// "UDF" chosen under Disc Option on Setup's general page: the burn manager
// takes it when Setup ends, and two stills sent onto a DVD-RAM land on a
// UDF volume that udfinfo reads and 7z lists, their times the instants of
// the burn whatever zone the program's clock keeps.
TEST_F(SendTo, UdfChosenInSetupMakesTheNextBurnAUdfVolume) {
  using namespace SetupRoad;
  for (const char* tool : {"udfinfo", "7z"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " missing";
  ASSERT_NE(thumbs, nullptr);
  HBurnMng::Instance()->SetDiscFormat(BURN_FORMAT_ISO);
  ChooseOnTheGeneralPage(32847);  // "UDF"
  if (HasFatalFailure()) return;
  ASSERT_TRUE(Eventually([] { return HBurnMng::Instance()->GetDiscFormat() == BURN_FORMAT_UDF; }));
  HObject asker;
  EXPECT_EQ(asker.SendMail(PRINTER_STORE_ID, MAIL_PERI_DISC_OPTION, 0, 0), 2) << "the presets keep UDF";

  fs::create_directories(root.Path() + "/disc");
  const std::string image = root.Path() + "/disc/udf.img";
  ASSERT_TRUE(UseSimulatedDisc('E', image, "DVD-RAM"));
  SaveTwoStills();
  DialogQueue dialogs(app);
  ChooseDiscThenOk(dialogs);
  const int64_t start = time(nullptr);
  SendBoth(dialogs);
  const int64_t end = time(nullptr);
  HBurnMng::Instance()->SetDiscFormat(BURN_FORMAT_ISO);
  EXPECT_EQ(dialogs.unexpected, 0);
  ASSERT_NE(lastJob, nullptr);
  EXPECT_EQ(lastJob->PeekState(), TASK_SUCCESS) << JobTexts();

  // The medium as a reader of the whole disc sees it.
  const std::string whole = root.Path() + "/disc/whole.img";
  fs::copy_file(image, whole);
  fs::resize_file(whole, uint64_t{2295104} * 2048);
  const ProgramResult info = RunProgram({"udfinfo", whole});
  EXPECT_EQ(info.status, 0) << info.out;
  EXPECT_NE(info.out.find("udfrev=1.50"), std::string::npos) << info.out;
  const ProgramResult listed = RunProgram({"env", "TZ=UTC", "7z", "l", whole});
  EXPECT_EQ(listed.status, 0) << listed.out;
  std::istringstream lines(listed.out);
  size_t pictures = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find(".JPG") == std::string::npos && line.find(".jpg") == std::string::npos) continue;
    ++pictures;
    struct tm when {};
    ASSERT_NE(strptime(line.c_str(), "%Y-%m-%d %H:%M:%S", &when), nullptr) << line;
    const int64_t instant = timegm(&when);
    EXPECT_GE(instant, start - 1) << line;
    EXPECT_LE(instant, end + 1) << line;
  }
  EXPECT_EQ(pictures, 2u) << listed.out;
}

// "Full Screen" chosen under Save Area on Setup's general page: the next
// still (F10) holds the whole screen, whose image area is the still saved
// before it in the factory's image area, and the two go to the stick as
// DICOM objects whose rows, columns and pixels (pydicom) are their stills'.
TEST_F(SendTo, TheSaveAreaChosenInSetupIsWhatTheNextStillAndItsDicomObjectHold) {
  const DisplayTicks ticks;
  ASSERT_NE(thumbs, nullptr);
  SaveStillsOfTheFrozenPicture(0);
  Key(SDLK_F10, 0);
  ASSERT_TRUE(Eventually([&] { return thumbs->GetRowCount() == 1; }));
  ChooseOnTheGeneralPage(32903);  // "Full Screen"
  if (HasFatalFailure()) return;
  ASSERT_TRUE(Frozen());
  Key(SDLK_F10, 0);
  ASSERT_TRUE(Eventually([&] { return thumbs->GetRowCount() == 2; }));
  HOwnFileInfo stills[2];
  std::vector<std::vector<uint8_t>> covers(2);
  for (int32_t row = 0; row < 2; ++row) {
    std::string path;
    ASSERT_TRUE(thumbs->GetPath(row, path));
    ASSERT_TRUE(HOwnFile::Load(path, stills[row])) << path;
    const HOwnFileCover& c = stills[row].cover;
    ASSERT_TRUE(HDicomExamObjects::ToRgb(c.pixels.data(), c.pixels.size(), c.width, c.height, 3, covers[row]));
  }
  ASSERT_EQ(stills[0].cover.width, 936);
  ASSERT_EQ(stills[0].cover.height, 544);
  ASSERT_EQ(stills[1].cover.width, 1368);
  ASSERT_EQ(stills[1].cover.height, 768);
  const int32_t left = HLayoutInfoFile::Instance().GetValue("IMAGE_SAVE_AREA_640_480_POSI_X");
  const int32_t top = HLayoutInfoFile::Instance().GetValue("IMAGE_SAVE_AREA_640_480_POSI_Y");
  int32_t differing = 0;
  for (int32_t y = 0; y < 544; ++y)
    differing += !std::equal(&covers[0][size_t(y) * 936 * 3], &covers[0][size_t(y + 1) * 936 * 3],
                             &covers[1][(size_t(y + top) * 1368 + size_t(left)) * 3]);
  EXPECT_EQ(differing, 0) << "rows of the image area that differ";

  std::vector<std::string> files;
  SendBothToTheUsbFolderAsDicom(files);
  if (HasFatalFailure()) return;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> objects;
  for (const std::string& file : files) {
    objects.emplace_back();
    objects.back().first = DicomPixels(file, "d.Rows, d.Columns", objects.back().second);
  }
  std::sort(objects.begin(), objects.end());
  ASSERT_EQ(objects[0].first, "544 936\n");
  ASSERT_EQ(objects[1].first, "768 1368\n");
  EXPECT_TRUE(objects[0].second == covers[0]) << "the image area's pixels";
  EXPECT_TRUE(objects[1].second == covers[1]) << "the whole screen's pixels";
}

// The disc taken out of the recorder while Send To shows it: the dialog
// hears the drive's medium event and reads the drive again, so OK waits
// until a disc is back; the drive's row stays all the while.
TEST_F(SendTo, TheDiscPageFollowsADiscTakenOutAndPutBackWhileTheDialogIsOpen) {
  ASSERT_NE(thumbs, nullptr);
  ASSERT_TRUE(UseSimulatedDisc('E', root.Path() + "/disc/send.img", "CD-R"));
  // The disc's room as the recorder tells it; the other drives as before.
  HDriverPanel::SetCapacityQuery([](char drive, uint32_t& total, uint32_t& available) {
    if (drive == 'E') return HBurnMng::Instance()->GetDiscSpace(total, available);
    total = 10 * 1024 * 1024;
    available = 2621440;
    return true;
  });
  SaveTwoStills();
  DialogQueue dialogs(app);
  const auto ok = [] {
    auto* send = dynamic_cast<HSendToDialog*>(FindObjectById(HSendToDialog::kObjectId));
    return send && send->GetOkButton()->IsOwnEnabled();
  };
  // A step whose event never comes goes on at its deadline, and fails.
  std::chrono::steady_clock::time_point deadline;
  const auto restart = [&] { deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30); };
  const auto late = [&] { return std::chrono::steady_clock::now() > deadline; };
  bool leftOk = true, backOk = false;
  dialogs.Then(HSendToDialog::kObjectId, [&](HBaseDialog* d) {
    auto* send = dynamic_cast<HSendToDialog*>(d);
    const int32_t row = send->FindTarget("E:", HEquipmentList::kDvd);
    ASSERT_GE(row, 0);
    send->SelectTarget(row);
    restart();
  });
  bool roomOk = false;
  // Once the page has settled on the disc, it is taken out.
  dialogs.Then(
      HSendToDialog::kObjectId,
      [&](HBaseDialog*) {
        roomOk = ok();
        restart();
        HSimMmcDrive::Instance().SetRemoved(true);
      },
      [&] { return ok() || late(); });
  dialogs.Then(
      HSendToDialog::kObjectId,
      [&](HBaseDialog* d) {
        leftOk = ok();
        EXPECT_GE(dynamic_cast<HSendToDialog*>(d)->FindTarget("E:", HEquipmentList::kDvd), 0);
        restart();
        HSimMmcDrive::Instance().SetRemoved(false);
      },
      [&] { return !ok() || late(); });
  dialogs.Then(
      HSendToDialog::kObjectId,
      [&](HBaseDialog* d) {
        backOk = ok();
        d->OnCancel();
      },
      [&] { return ok() || late(); });
  thumbs->SelectRows({0, 1}, true);
  strip->UpdateButtons();
  HChildMessage click{HImageListWindow::kSendToId, WN_CLICK, 0, 0, 0};
  strip->OnChildMail(click);
  ASSERT_TRUE(Eventually([&] { return dialogs.Done() && !FindObjectById(HSendToDialog::kObjectId); }, 100));
  EXPECT_TRUE(roomOk) << "a blank disc has room";
  EXPECT_FALSE(leftOk) << "OK stayed usable with no disc in the drive";
  EXPECT_TRUE(backOk) << "OK did not come back with the disc";
  EXPECT_EQ(dialogs.unexpected, 0);
  EXPECT_TRUE(Sent().empty());
}

// With Export Report ticked the exam's report goes beside its stills, as an
// RTF file named by the exam's type and date and its report template that an
// office suite opens and that shows the exam's patient.
TEST_F(SendTo, TheExamsReportGoesWithItsStillsToTheUsbFolderAsAnRtfFile) {
  ASSERT_NE(thumbs, nullptr);
  SaveTwoStills();
  DialogQueue dialogs(app);
  ChooseUsbThenOk(dialogs, false, true);
  SendBoth(dialogs);
  EXPECT_EQ(dialogs.unexpected, 0);
  const std::vector<std::string> files = Sent();
  ASSERT_EQ(files.size(), 3u) << JobTexts();
  std::vector<std::string> reports;
  for (const std::string& f : files)
    if (fs::path(f).extension() == ".RTF") reports.push_back(f);
  ASSERT_EQ(reports.size(), 1u) << ::testing::PrintToString(files);
  const fs::path rel = fs::relative(reports[0], Usb());
  EXPECT_EQ(std::distance(rel.begin(), rel.end()), 3) << "in the exam's folder beside the stills";
  EXPECT_EQ(rel.filename().string(), (++rel.begin())->string() + "_1_General.RTF") << "by the exam's own template";
  HPatientRecord current;
  HPatientManager::Instance()->GetCurrentRecord(current);
  ASSERT_FALSE(current.basic->TAG_PatientID.empty());
  if (!ProgramAvailable("soffice") || !ProgramAvailable("pdftotext")) GTEST_SKIP() << "soffice or pdftotext missing";
  const std::string out = root.Path() + "/converted";
  const ProgramResult converted = RunProgram({"soffice", "--headless", "-env:UserInstallation=file://" + out + "/profile",
                                              "--convert-to", "pdf", "--outdir", out, reports[0]});
  ASSERT_EQ(converted.status, 0) << converted.out;
  const ProgramResult text = RunProgram({"pdftotext", out + "/" + rel.stem().string() + ".pdf", "-"});
  ASSERT_EQ(text.status, 0) << text.out;
  EXPECT_NE(text.out.find(current.basic->TAG_PatientID), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Measurements"), std::string::npos) << text.out;
}

TEST_F(SendTo, ExistingFilesAreAskedAboutUntilAnAllAnswerOrCancel) {
  // The worker's questions reach the screen on the loop's tick mails, which
  // the 10-ms timer drives as it does in the program.
  const DisplayTicks ticks;
  SaveTwoStills();
  {
    DialogQueue first(app);
    ChooseUsbThenOk(first);
    SendBoth(first);
  }
  const std::vector<std::string> files = Sent();
  ASSERT_EQ(files.size(), 2u);
  const std::string sent[2] = {Md5(files[0]), Md5(files[1])};
  auto mark = [](const std::string& path) { std::ofstream(path, std::ios::binary) << "kept by the user"; };
  mark(files[0]);
  const std::string marked = Md5(files[0]);
  mark(files[0]);
  struct Case {
    const char* name;
    std::vector<int32_t> answers;  // the buttons, one per question
    bool markSecond;               // the second file gets the user's bytes too
    std::vector<bool> kept;        // which files keep the user's bytes afterwards
  };
  const Case cases[] = {
      {"Leave, then Overwrite All", {HFileConflictDialog::kLeaveId, HFileConflictDialog::kOverwriteAllId}, false,
       {true, false}},
      {"Cancel writes nothing", {HFileConflictDialog::kCancelId}, true, {true, true}},
      {"Leave All asks no more", {HFileConflictDialog::kLeaveAllId}, true, {true, true}},
      {"Overwrite All asks no more", {HFileConflictDialog::kOverwriteAllId}, false, {false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mark(files[0]);
    if (c.markSecond) mark(files[1]);
    DialogQueue dialogs(app);
    ChooseUsbThenOk(dialogs);
    for (int32_t answer : c.answers) dialogs.Then(HFileConflictDialog::kObjectId, [answer](HBaseDialog* d) {
        Click(d, answer);
      });
    SendBoth(dialogs);
    EXPECT_EQ(dialogs.unexpected, 0);
    EXPECT_EQ(dialogs.asked[HFileConflictDialog::kObjectId], static_cast<int32_t>(c.answers.size()));
    ASSERT_EQ(Sent(), files) << "no temporary file is left behind";
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(Md5(files[i]), c.kept[i] ? marked : sent[i]) << i;
  }
}

// A last name typed with letters of the Western code page, beyond Latin-1
// too (Š is 0x8A there), names the exam's folder on the stick in UTF-8 and on the
// disc in its Joliet names exactly, as isoinfo lists them; the disc's
// ISO 9660 names, which hold only A-Z, digits and "_", have "_" in its place.
TEST_F(SendTo, ATypedNameNamesTheExamsFolderOnTheStickAndTheDiscExactly) {
  if (!ProgramAvailable("isoinfo")) GTEST_SKIP() << "isoinfo missing";
  ASSERT_NE(thumbs, nullptr);
  const std::string image = BlankDiscInE();
  const std::string name = "\xC5\xA0imek-Zo\xC3\xA9-M\xC3\xBCller-\xC3\x86r\xC3\xB8";
  RegistrationUser user(TypedRegistrationSteps("VET-S1", name, false, [&](HPatientInfoInputDialog* d) {
    return GetDBHost().LocalToUtf8(d->GetForm().lastName->GetText()) == name;
  }));
  Key(SDLK_i, kCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !FindObjectById(HPatientInfoInputDialog::kObjectId); }));
  SaveTwoStills();
  {
    DialogQueue dialogs(app);
    ChooseDiscThenOk(dialogs);
    SendBoth(dialogs);
    ASSERT_NE(lastJob, nullptr);
    EXPECT_EQ(lastJob->PeekState(), TASK_SUCCESS) << JobTexts();
  }
  DialogQueue dialogs(app);
  ChooseUsbThenOk(dialogs);
  SendBoth(dialogs);
  const std::vector<std::string> files = Sent();
  ASSERT_EQ(files.size(), 2u) << JobTexts();
  EXPECT_EQ(fs::relative(files[0], Usb()).begin()->string(), name + "VET-S1");
  // isoinfo writes Joliet names in a charset it knows (none is UTF-8);
  // ISO-8859-15 holds both letters, so what it prints is the names' UCS-2.
  const std::string joliet = RunProgram({"isoinfo", "-J", "-j", "iso8859-15", "-l", "-i", image}).out;
  EXPECT_NE(joliet.find("Directory listing of /\xA6imek-Zo\xE9-M\xFCller-\xC6r\xF8VET-S1/"), std::string::npos)
      << joliet;
  const std::string iso = RunProgram({"isoinfo", "-l", "-i", image}).out;
  EXPECT_NE(iso.find("Directory listing of /_IMEK-ZO_-M_LLER-_R_VET-S1/"), std::string::npos) << iso;
}

TEST_F(SendTo, ALastNameThatClimbsStaysInsideTheDrive) {
  SaveTwoStills();
  const std::string db = root.Host(kPatientDb);
  Sql(db, "UPDATE PatientBasicInfo SET TAG_PatientsLastName = '..\\..\\..\\out';");
  DialogQueue dialogs(app);
  ChooseUsbThenOk(dialogs);
  SendBoth(dialogs);
  const std::vector<std::string> files = Sent();
  ASSERT_EQ(files.size(), 2u);
  for (const std::string& file : files) {
    const fs::path rel = fs::relative(file, Usb());
    EXPECT_EQ(std::distance(rel.begin(), rel.end()), 3) << file;
    EXPECT_EQ(rel.string().find(".."), std::string::npos) << file;
  }
  // Nothing beside the drive's folder.
  for (const auto& e : fs::directory_iterator(root.Path()))
    EXPECT_NE(e.path().filename(), "out") << e.path();
}

// The header's USB spot: a click puts a picture of the whole screen, as
// the user sees it, at the stick's root, without adding it to the exam;
// with no stick in, the user is told the save failed.
TEST_F(SendTo, TheUsbSpotPutsAPictureOfTheWholeScreenOnTheStick) {
  BoxStandIn boxes;
  ASSERT_TRUE(UntilLive());
  SetupRoad::ClickAt(1004, 15);
  ASSERT_TRUE(Eventually([&] { return Sent().size() == 1; }));
  const fs::path picture = Sent()[0];
  EXPECT_EQ(fs::relative(picture, Usb()).string(), picture.filename().string()) << "at the stick's root";
  EXPECT_EQ(picture.extension(), ".BMP");
  // PIL reads the whole screen, with more than one colour on it.
  const ProgramResult read = RunProgram(
      {"/usr/bin/python3", "-c",
       "import sys; from PIL import Image; i = Image.open(sys.argv[1]); "
       "print(i.format, i.size[0], i.size[1], len(i.getcolors(1 << 20) or [0, 0]) > 1)",
       picture.string()});
  ASSERT_EQ(read.status, 0) << read.out;
  EXPECT_EQ(read.out, "BMP 1368 768 True\n");
  EXPECT_EQ(thumbs->GetRowCount(), 0) << "nothing was added to the exam";
  EXPECT_TRUE(boxes.errors.empty());
  // Saves into the exam take the settings' area again: the still's, off the
  // screen's corner.
  const int32_t* area = GetExamSettings().captureArea;
  EXPECT_EQ(area[0], HLayoutInfoFile::Instance().GetValue("IMAGE_SAVE_AREA_640_480_POSI_X"));
  EXPECT_EQ(area[2] - area[0], 936);

  const char letter = UsbLetter();
  ASSERT_NE(letter, 0);
  HDrvSymbol::Instance().SetMounted(letter, false);
  SetupRoad::ClickAt(1004, 15);
  ASSERT_TRUE(Eventually([&] { return !boxes.errors.empty(); }));
  EXPECT_EQ(boxes.errors, std::vector<std::string>{"File save failed."});
  HDrvSymbol::Instance().SetMounted(letter, true);
  EXPECT_EQ(Sent().size(), 1u);
}

// The key given "Send AVI Cine to USB disk (S2)" in Key Preset puts the
// frozen cine at the stick's root as an AVI clip that ffprobe reads with
// several frames, and adds nothing to the exam; while the picture is live
// the user is told to freeze first, and without a stick that the save
// failed; neither writes anything.
TEST_F(SendTo, TheCineKeyPutsTheFrozenCineOnTheStickAsAnAviClip) {
  ASSERT_NE(thumbs, nullptr);
  const DisplayTicks ticks;
  ASSERT_NO_FATAL_FAILURE(GivePanelKey(kFirstBlankKey, 45117));
  ASSERT_TRUE(UntilProbeSent(kFreshCineFrames));
  ASSERT_FALSE(Frozen());
  PostInputEvent(INPUT_FUNCTION, 0, kFirstBlankKey, 0);
  ASSERT_TRUE(Eventually([&] { return !boxes.shown.empty(); }));
  EXPECT_EQ(boxes.shown, std::vector<std::string>{std::string("Information: ") + HAnimationHandler::kNotFrozenText});
  EXPECT_TRUE(Sent().empty());
  boxes.shown.clear();
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually(Frozen));
  PostInputEvent(INPUT_FUNCTION, 0, kFirstBlankKey, 0);
  ASSERT_TRUE(Eventually([&] { return Sent().size() == 1 && !IsSavingFile(); }));
  const fs::path clip = Sent()[0];
  EXPECT_EQ(fs::relative(clip, Usb()).string(), clip.filename().string()) << "at the stick's root";
  EXPECT_EQ(clip.extension(), ".AVI");
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
  EXPECT_EQ(thumbs->GetRowCount(), 0) << "nothing was added to the exam";
  const ProgramResult probe =
      RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                  "stream=nb_read_frames", "-of", "default=noprint_wrappers=1:nokey=1", clip.string()});
  if (probe.status >= 0) {
    ASSERT_EQ(probe.status, 0) << probe.out;
    EXPECT_GT(std::atoi(probe.out.c_str()), 1) << "a clip of several frames: " << probe.out;
  }

  // With the stick gone the user is told the save failed.
  const char letter = UsbLetter();
  ASSERT_NE(letter, 0);
  HDrvSymbol::Instance().SetMounted(letter, false);
  PostInputEvent(INPUT_FUNCTION, 0, kFirstBlankKey, 0);
  ASSERT_TRUE(Eventually([&] { return !boxes.errors.empty(); }));
  HDrvSymbol::Instance().SetMounted(letter, true);
  EXPECT_EQ(boxes.errors, std::vector<std::string>{"File save failed."});
  EXPECT_EQ(Sent().size(), 1u);
}

// The keys given "Send Image to Network Storage" and "Send AVI Cine to
// Network Storage": without a default network storage service the user is
// told and nothing is saved; with one, each press saves into the exam and
// copies only the file it saved into the default service's share, the still
// as a JPEG picture (PIL) and the cine as an AVI clip (ffprobe).
TEST_F(SendTo, TheNetworkStorageKeysSaveIntoTheExamAndCopyThatFileToTheDefaultShare) {
  ASSERT_NE(thumbs, nullptr);
  const DisplayTicks ticks;
  const WardServer server(root.Path() + "/servers");
  ASSERT_TRUE(server.ready);
  constexpr int32_t kStillKey = kFirstBlankKey, kCineKey = 57;
  ASSERT_NO_FATAL_FAILURE(GivePanelKey(kStillKey, 45166));
  ASSERT_NO_FATAL_FAILURE(GivePanelKey(kCineKey, 45165));
  std::vector<HNetworkStoragePresetData> services{
      {"Ward PC", "Z:", "10.0.0.7", "vet", "s3cret!", "exams\\ward", false},
      {"Lab PC", "Z:", "10.0.0.8", "", "", "Public", false}};
  ASSERT_TRUE(StoreServices(services));
  ASSERT_TRUE(UntilProbeSent(kFreshCineFrames));
  for (const int32_t key : {kStillKey, kCineKey}) {
    SCOPED_TRACE(key);
    boxes.errors.clear();
    PostInputEvent(INPUT_FUNCTION, 0, static_cast<int16_t>(key), 0);
    ASSERT_TRUE(Eventually([&] { return !boxes.errors.empty(); }));
    EXPECT_EQ(boxes.errors, std::vector<std::string>{HPatientApp::kNoNetworkServer});
  }
  EXPECT_EQ(thumbs->GetRowCount(), 0) << "nothing is saved for a copy that has nowhere to go";

  services[0].isDefault = true;
  ASSERT_TRUE(StoreServices(services));
  const auto onShare = [&] {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(server.share))
      if (e.is_regular_file()) files.push_back(e.path());
    return files;
  };
  boxes.errors.clear();
  PostInputEvent(INPUT_FUNCTION, 0, kStillKey, 0);
  ASSERT_TRUE(Eventually([&] { return onShare().size() == 1 && !GetTaskMng()->IsBusy(); }, 120));
  EXPECT_EQ(thumbs->GetRowCount(), 1);
  const fs::path picture = onShare()[0];
  EXPECT_EQ(picture.extension(), ".JPG");
  EXPECT_EQ(fs::relative(picture, server.share).begin()->string(), "ward") << "below the service's sub-folder";
  const ProgramResult read = RunProgram(
      {"/usr/bin/python3", "-c", "import sys; from PIL import Image; print(Image.open(sys.argv[1]).format)",
       picture.string()});
  ASSERT_EQ(read.status, 0) << read.out;
  EXPECT_EQ(read.out, "JPEG\n");

  ASSERT_NO_FATAL_FAILURE(FreezeAFreshCine());
  PostInputEvent(INPUT_FUNCTION, 0, kCineKey, 0);
  ASSERT_TRUE(Eventually([&] { return onShare().size() == 2 && !GetTaskMng()->IsBusy(); }, 180));
  EXPECT_EQ(thumbs->GetRowCount(), 2);
  std::vector<fs::path> files = onShare();
  std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) { return a.extension() < b.extension(); });
  ASSERT_EQ(files[0].extension(), ".AVI");
  EXPECT_EQ(files[1], picture) << "the still was not copied again";
  EXPECT_EQ(boxes.errors, std::vector<std::string>{});
  const ProgramResult probe =
      RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                  "stream=nb_read_frames", "-of", "default=noprint_wrappers=1:nokey=1", files[0].string()});
  if (probe.status < 0) GTEST_SKIP() << "no ffprobe";
  ASSERT_EQ(probe.status, 0) << probe.out;
  EXPECT_GT(std::atoi(probe.out.c_str()), 1) << probe.out;
}

// The log lines of the running program, kept while a case looks.
struct LogLines {
  LogLines() { previous = HSetLogSink(&Keep); }
  ~LogLines() { HSetLogSink(previous); }
  static void Keep(HLogLevel, const char* text) {
    std::lock_guard<std::mutex> g(lock);
    lines.emplace_back(text ? text : "");
  }
  static bool Hold(const std::string& text) {
    std::lock_guard<std::mutex> g(lock);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  HLogSink previous = nullptr;
  static inline std::mutex lock;
  static inline std::vector<std::string> lines;
};

// Network storage: a file server's share (a host folder behind the share
// client) configured as two services, one with the right login and one
// with a wrong password. The strip's Send To on "Network Storage" with the
// first service puts the stills in the share's sub-folder exactly as the same
// send puts them on the USB drive (md5sum); the second fails with the
// server's own reason and writes nothing; the choice stays (sqlite3); the
// password stands neither in the preset file nor in the log, and no share
// stays mapped.
TEST_F(SendTo, TheStripSendsItsStillsToANetworkShareWithTheServicesLoginAndAWrongPasswordSaysSo) {
  ASSERT_NE(thumbs, nullptr);
  const DisplayTicks ticks;
  const LogLines log;
  const std::string servers = root.Path() + "/servers";
  const WardServer server(servers);
  ASSERT_TRUE(server.ready);
  const std::string& share = server.share;
  std::vector<HNetworkStoragePresetData> services{
      {"Ward PC", "Z:", "10.0.0.7", "vet", "s3cret!", "exams\\ward", true},
      {"Wrong PC", "Z:", "10.0.0.7", "vet", "guess", "Exams", false}};
  ASSERT_TRUE(StoreServices(services));
  SaveTwoStills();
  {
    DialogQueue dialogs(app);
    ChooseUsbThenOk(dialogs);
    SendBoth(dialogs);
  }
  const std::vector<std::string> onUsb = Sent();
  ASSERT_EQ(onUsb.size(), 2u) << JobTexts();
  const auto chooseService = [&](DialogQueue& dialogs, const char* name, bool frame) {
    dialogs.Then(HSendToDialog::kObjectId, [](HBaseDialog* d) {
      auto* send = dynamic_cast<HSendToDialog*>(d);
      const int32_t row = send->FindTarget(Translate("Network Storage"), HSendToDialog::kNetworkKind);
      ASSERT_GE(row, 0);
      send->SelectTarget(row);
    });
    // Once the list's own selection mail has shown the page, the service
    // is ticked.
    dialogs.Then(HSendToDialog::kObjectId, [name](HBaseDialog* d) {
      auto* send = dynamic_cast<HSendToDialog*>(d);
      HListView* list = send->GetServiceList();
      ASSERT_EQ(list->GetItemCount(), 2);
      for (int32_t r = 0; r < list->GetItemCount(); ++r)
        list->SetItemSelected(r, std::string(list->GetItemText(1, r)) == name);
      EXPECT_TRUE(send->GetOkButton()->IsOwnEnabled());
      d->Refresh();
    });
    // The page as the display has composed it.
    auto stands = std::make_shared<LookStands>(&DialogFrame);
    dialogs.Then(
        HSendToDialog::kObjectId,
        [frame, stands](HBaseDialog* d) {
          if (frame)
            ExpectGoldenFrame(std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/golden/send_to_network.png",
                              stands->Frame(), HSendToDialog::kWidth, HSendToDialog::kHeight);
          Click(d, DIALOG_OK_ID);
        },
        [frame, stands] { return !frame || (*stands)(); });
  };
  const auto onShare = [&] {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(share))
      if (e.is_regular_file()) files.push_back(fs::relative(e.path(), share).string());
    std::sort(files.begin(), files.end());
    return files;
  };
  {
    DialogQueue dialogs(app);
    chooseService(dialogs, "Ward PC", true);
    SendBoth(dialogs);
    EXPECT_EQ(dialogs.unexpected, 0);
  }
  ASSERT_NE(lastJob, nullptr);
  EXPECT_EQ(lastJob->PeekState(), TASK_SUCCESS) << JobTexts();
  const std::vector<std::string> files = onShare();
  ASSERT_EQ(files.size(), 2u) << JobTexts();
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    // "ward\<last name><ID>\<type><date-time>\<file>.JPG", as on the stick.
    const fs::path usbRelative = fs::relative(onUsb[i], Usb());
    EXPECT_EQ(fs::path(files[i]), fs::path("ward") / usbRelative);
    EXPECT_EQ(Md5(share + "/" + files[i]), Md5(onUsb[i]));
  }
  EXPECT_NE(HDrvSymbol::Instance().GetDriveKind('Z'), DRIVE_NETWORK);

  {
    DialogQueue dialogs(app);
    chooseService(dialogs, "Wrong PC", false);
    SendBoth(dialogs);
  }
  ASSERT_NE(lastJob, nullptr);
  EXPECT_NE(lastJob->PeekState(), TASK_SUCCESS);
  EXPECT_EQ(JobTexts(), std::to_string(TASK_FAILED) + ":Logon failure: unknown user name or bad password.;");
  EXPECT_EQ(onShare(), files);
  EXPECT_NE(HDrvSymbol::Instance().GetDriveKind('Z'), DRIVE_NETWORK);

  std::string db;
  ASSERT_TRUE(HHostPath::ToHost(GetUserConvention().GetPath(), db));
  EXPECT_EQ(Sql(db, "SELECT TAG_UserInfoValue FROM UserInfo WHERE TAG_UserInfoID IN ('TAG_SendMediumType',"
                    "'TAG_SendNetServiceList','TAG_SendNetSingleFrameFileType','TAG_SendIsNetDataValid') "
                    "ORDER BY TAG_UserInfoID;"),
            "1\n5\nWrong PC^\n14\n");
  for (const auto& e : fs::recursive_directory_iterator(root.Path())) {
    if (!e.is_regular_file() || e.path().filename() != "NetworkStoragePreset.PSD") continue;
    std::ifstream in(e.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find("s3cret!"), std::string::npos) << e.path();
    EXPECT_EQ(bytes.find("guess"), std::string::npos) << e.path();
  }
  EXPECT_FALSE(LogLines::Hold("s3cret!"));
  EXPECT_FALSE(LogLines::Hold("guess"));
}

// A saved cine goes to the USB folder as an AVI clip: the review shows each
// of its frames and the cine export takes the save area; ffprobe and ffmpeg
// read the clip whole.
TEST_F(SendTo, ASavedCineGoesToTheUsbFolderAsAnAviClip) {
  const DisplayTicks ticks;
  FreezeAndSaveACine();
  if (HasFatalFailure()) return;
  std::string source;
  ASSERT_TRUE(thumbs->GetPath(0, source));
  ASSERT_EQ(fs::path(source).extension(), ".MFR");
  HRect area;
  ASSERT_TRUE(HSysFileHandler::ReadCoverPictureArea(source.c_str(), area));
  DialogQueue dialogs(app);
  ChooseUsbThenOk(dialogs);
  thumbs->SelectRows({0}, true);
  strip->UpdateButtons();
  std::vector<HTaskObject*> before;
  GetTaskMng()->GetAllTasks(before);
  HChildMessage click{HImageListWindow::kSendToId, WN_CLICK, 0, 0, 0};
  strip->OnChildMail(click);
  ASSERT_TRUE(Eventually([&] {
    std::vector<HTaskObject*> now;
    GetTaskMng()->GetAllTasks(now);
    for (HTaskObject* t : now)
      if (std::find(before.begin(), before.end(), t) == before.end()) lastJob = t;
    return dialogs.Done() && lastJob && (lastJob->PeekState() & (TASK_SUCCESS | TASK_FAILED | TASK_CANCEL)) != 0;
  }));
  EXPECT_EQ(dialogs.unexpected, 0);
  const std::vector<std::string> files = Sent();
  ASSERT_EQ(files.size(), 1u) << JobTexts();
  EXPECT_EQ(fs::path(files[0]).extension(), ".AVI");
  const ProgramResult probe =
      RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                  "stream=codec_name,width,height,nb_read_frames", "-of", "default=noprint_wrappers=1", files[0]});
  if (probe.status < 0) GTEST_SKIP() << "no ffprobe";
  EXPECT_NE(probe.out.find("codec_name=mjpeg"), std::string::npos) << probe.out;
  EXPECT_NE(probe.out.find("width=" + std::to_string(area.right - area.left)), std::string::npos) << probe.out;
  EXPECT_EQ(probe.out.find("nb_read_frames=1\n"), std::string::npos) << "a clip of several frames: " << probe.out;
  const ProgramResult decode = RunProgram({"ffmpeg", "-v", "error", "-i", files[0], "-f", "null", "-"}, "", {}, true);
  EXPECT_EQ(decode.status, 0);
  EXPECT_EQ(decode.out, "");
  // The overlay block's first line is on the first and on the last frame:
  // white where the cine's cover is dark.
  HDIB cover;
  HDibPixelHolder holder;
  ASSERT_TRUE(HSysFileHandler::ReadCoverPicture(source.c_str(), cover, holder, 0));
  const ProgramResult frames =
      RunProgram({"ffmpeg", "-v", "error", "-i", files[0], "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
  const size_t frameBytes = static_cast<size_t>(cover.GetWidth()) * cover.GetHeight() * 3;
  ASSERT_EQ(frames.status, 0);
  ASSERT_GE(frames.out.size(), 2 * frameBytes);
  ASSERT_EQ(frames.out.size() % frameBytes, 0u);
  for (size_t first : {size_t{0}, frames.out.size() - frameBytes})
    EXPECT_GT(BlockOverDarkCover(frames.out.data() + first, cover), 20) << "frame at byte " << first;
}

// With DICOM as the saved format (the dialog's disk options stay hidden, so
// the user's last choice decides), a still and a saved cine go to the USB
// folder as the DICOM files a send to a server carries: dciodvfy finds them
// clean, pydicom reads the running animal's ID, the classes of a still and
// of a cine with its frames, and the UIDs the archive gave the files.
TEST_F(SendTo, AStillAndACineGoToTheUsbFolderAsDicomFilesWithTheArchivesUids) {
  const DisplayTicks ticks;
  FreezeAndSaveACine();
  if (HasFatalFailure()) return;
  SaveStillsOfTheFrozenPicture(1);
  ASSERT_TRUE(Eventually([&] { return thumbs->GetRowCount() == 2; }));
  std::vector<std::string> files;
  SendBothToTheUsbFolderAsDicom(files);
  if (HasFatalFailure()) return;
  HPatientRecord current;
  HPatientManager::Instance()->GetCurrentRecord(current);
  std::string db;
  ASSERT_TRUE(HHostPath::ToHost(kPatientDb, db));
  std::vector<std::string> read;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    EXPECT_EQ(fs::path(file).extension(), ".DCM");
    const ProgramResult check = RunProgram({"dciodvfy", file}, "", {}, true);
    if (check.status >= 0) {
      EXPECT_EQ(check.out.find("Error"), std::string::npos) << check.out;
    }
    // DCMTK reads the whole file, and its meta information names the class
    // and the instance the data set holds.
    const ProgramResult dump = RunProgram({"dcmdump", "-q", "+P", "0002,0002", "+P", "0002,0003", "+P", "0008,0016",
                                           "+P", "0008,0018", file},
                                          "", {}, true);
    if (dump.status >= 0) {
      ASSERT_EQ(dump.status, 0) << dump.out;
      std::vector<std::string> uids;
      for (size_t at = dump.out.find("UI "); at != std::string::npos; at = dump.out.find("UI ", at + 1))
        uids.push_back(dump.out.substr(at + 3, dump.out.find_first_of(" \n", at + 3) - at - 3));
      // In the file's order: the meta's class and instance, then the data set's.
      ASSERT_EQ(uids.size(), 4u) << dump.out;
      EXPECT_EQ(uids[0], uids[2]) << dump.out;
      EXPECT_EQ(uids[1], uids[3]) << dump.out;
    }
    const char* script =
        "import sys, pydicom\n"
        "d = pydicom.dcmread(sys.argv[1])\n"
        "print(d.PatientID, d.SOPClassUID, getattr(d, 'NumberOfFrames', 1) > 1, d.SOPInstanceUID)\n";
    const ProgramResult py = RunProgram({"/usr/bin/python3", "-c", script, file});
    ASSERT_EQ(py.status, 0) << py.out;
    const std::string name = fs::path(file).stem().string();
    const std::string uid = Sql(db, "SELECT TAG_SOPInstanceUID FROM ExamFiles WHERE TAG_ExamFiles LIKE '" + name + ".%';");
    ASSERT_FALSE(uid.empty());
    const std::string line = py.out.substr(0, py.out.rfind(' ') + 1);
    EXPECT_EQ(py.out.substr(line.size()), uid) << "the archive's UID";
    read.push_back(line);
  }
  std::sort(read.begin(), read.end());
  const std::string id = current.basic->TAG_PatientID;
  EXPECT_EQ(read, (std::vector<std::string>{id + " 1.2.840.10008.5.1.4.1.1.3.1 True ",
                                            id + " 1.2.840.10008.5.1.4.1.1.6.1 False "}));
}

// The user's road to a network storage service: Ctrl+G, "Network Storage",
// the form typed in, "Browse" opening the server's share and a folder of
// it, "Add", the row marked default, "Apply". The preset file then holds
// the service (Python reads its records: the default flag 00 00 00 01, the
// password in no plain form anywhere in the bytes), no share stays mapped,
// and the strip's Send To lists the service under "Network Storage".
TEST_F(SendTo, AServiceAddedOnTheNetworkStoragePageIsStoredAndOfferedBySendTo) {
  using namespace SetupRoad;
  ASSERT_NE(thumbs, nullptr);
  const std::string servers = root.Path() + "/servers";
  const WardServer server(servers);
  ASSERT_TRUE(server.ready);
  fs::create_directories(servers + "/10.0.0.7/Public");
  Pump();
  const auto page = StoragePage;
  const auto browser = RunningBrowser;
  const auto secondPress = SecondPress;
  const auto clickRow = ClickListRow;
  char mappedDrive = 0;
  std::vector<std::function<bool()>> steps{[] { return ClickSetupEntry("Network Storage"); }};
  TypeIntoStorageForm(steps, {{&HServiceForm::name, "Ward PC"},
                              {&HServiceForm::device, "Z:"},
                              {&HServiceForm::ip, "10.0.0.7"},
                              {&HServiceForm::user, "vet"},
                              {&HServiceForm::password, "s3cret!"}});
  std::vector<std::function<bool()>> road({
      // Cancel inside a share: nothing chosen, the drive given back.
      [&] {
        ClickCentre(page()->Form().browse);
        return true;
      },
      [&] {
        HNetDiskBrowseDlg* d = browser();
        if (!d) return false;
        clickRow(d->Directories(), 0);
        return true;
      },
      [&] { return secondPress(browser()->Directories(), 0); },
      [&] {
        HNetDiskBrowseDlg* d = browser();
        if (!d || d->Depth() != 1) return false;
        EXPECT_EQ(HDrvSymbol::Instance().GetDriveKind(d->DriveLetter()), DRIVE_NETWORK);
        mappedDrive = d->DriveLetter();
        ClickCentre(dynamic_cast<HGraphObject*>(d->FindChildById(DIALOG_CANCEL_ID)));
        return true;
      },
      [&] {
        if (browser()) return false;
        EXPECT_NE(HDrvSymbol::Instance().GetDriveKind(mappedDrive), DRIVE_NETWORK);
        EXPECT_STREQ(page()->Form().share->GetText(), "");
        ClickCentre(page()->Form().browse);
        return true;
      },
      [&] {
        HNetDiskBrowseDlg* d = browser();
        if (!d) return false;
        EXPECT_EQ(d->Depth(), 0);
        clickRow(d->Directories(), 0);  // "Exams", listed first
        return true;
      },
      [&] { return secondPress(browser()->Directories(), 0); },
      [&] {
        HNetDiskBrowseDlg* d = browser();
        if (!d || d->Depth() != 1) return false;
        // ".." first, then the share's folder.
        clickRow(d->Directories(), 1);
        return true;
      },
      [&] {
        HNetDiskBrowseDlg* d = browser();
        if (!d) return false;
        ExpectWidgetGolden(d, "network_storage_browse.png");
        ClickCentre(dynamic_cast<HGraphObject*>(d->FindChildById(DIALOG_OK_ID)));
        return true;
      },
      [&] {
        if (browser()) return false;
        HServiceForm& f = page()->Form();
        EXPECT_STREQ(f.share->GetText(), "Exams\\ward");
        EXPECT_STREQ(f.password->GetText(), "s3cret!");
        ClickCentre(f.add);
        return true;
      },
      [&] {
        clickRow(page()->Form().list, 0);
        return true;
      },
      [&] {
        ClickCentre(page()->Form().makeDefault);
        return true;
      },
      [&] {
        ClickCentre(page()->Form().apply);
        return true;
      },
      [&] {
        if (page()->IsModified()) return false;
        ExpectWidgetGolden(page(), "network_storage_page.png");
        return ClickSetupEntry("Exit");
      },
  });
  steps.insert(steps.end(), road.begin(), road.end());
  SetupUser user(steps);
  WindowInputCapture().KeyDown(SDLK_g, 4, false, false);  // Ctrl+G: Setup
  Pump();
  EXPECT_EQ(user.done, steps.size()) << "the user did not get through Setup";
  ASSERT_EQ(FindObjectById(SETUP_TREE_DIALOG_ID), nullptr) << "Setup is still open";
  // The drive the browser used is no longer mapped.
  ASSERT_NE(mappedDrive, 0);
  EXPECT_NE(HDrvSymbol::Instance().GetDriveKind(mappedDrive), DRIVE_NETWORK);

  char path[kPresetPathBuffer] = "";
  auto* store = dynamic_cast<HDataServerBase*>(FindObjectById(NETWORK_STORAGE_STORE_ID));
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(store->GetDataFilePath(path, sizeof path));
  const std::string file = root.Host(path);
  const ProgramResult r = RunProgram({"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/psd_records.py", file}, "", {}, true);
  ASSERT_EQ(r.status, 0) << r.out;
  const auto hex = [](const std::string& text) {
    std::string h;
    static const char digits[] = "0123456789abcdef";
    for (unsigned char c : text) h += {digits[c >> 4], digits[c & 15]};
    return h;
  };
  EXPECT_NE(r.out.find("/00804037/00804038/00804039 " + hex("Ward PC") + "\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("/00804037/00804038/0080403E " + hex("Exams\\ward") + "\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("/00804037/00804038/00804040 00000001"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("/00804037/00804038/0080403D "), std::string::npos) << r.out;
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.find("s3cret!"), std::string::npos);
  EXPECT_EQ(r.out.find(hex("s3cret!")), std::string::npos);

  SaveTwoStills();
  std::vector<std::string> offered;
  {
    DialogQueue dialogs(app);
    dialogs.Then(HSendToDialog::kObjectId, [](HBaseDialog* d) {
      auto* send = dynamic_cast<HSendToDialog*>(d);
      const int32_t row = send->FindTarget(Translate("Network Storage"), HSendToDialog::kNetworkKind);
      ASSERT_GE(row, 0);
      send->SelectTarget(row);
    });
    dialogs.Then(HSendToDialog::kObjectId, [&](HBaseDialog* d) {
      HListView* list = dynamic_cast<HSendToDialog*>(d)->GetServiceList();
      for (int32_t i = 0; i < list->GetItemCount(); ++i) offered.push_back(list->GetItemText(1, i));
      Click(d, DIALOG_CANCEL_ID);
    });
    thumbs->SelectRows({0, 1}, true);
    strip->UpdateButtons();
    HChildMessage click{HImageListWindow::kSendToId, WN_CLICK, 0, 0, 0};
    strip->OnChildMail(click);
    ASSERT_TRUE(Eventually([&] { return !FindObjectById(HSendToDialog::kObjectId); }));
    EXPECT_EQ(dialogs.unexpected, 0);
  }
  EXPECT_EQ(offered, std::vector<std::string>{"Ward PC"});
}

// The user's Browse on the network storage page reaching a real file
// server: a private smbd on the loopback address serving "share", which
// holds a\b, and the program's file-server client on its port. Ctrl+G,
// "Network Storage", the form typed in, "Browse": the server's share is
// listed; double clicks open it (its letter a drive of the server's), a and
// b (the files list shows what b holds on the server); "OK" puts
// "share\a\b" into the form and gives the letter back. A second Browse
// left with "Cancel" inside the share gives the letter back too and keeps
// the form's folder.
TEST_F(SendTo, BrowseOnTheNetworkStoragePageWalksAFileServersShareToAAndB) {
  using namespace SetupRoad;
  if (!PrivateSmbd::Installed()) GTEST_SKIP() << "no file server: smbd or smbclient (packages samba, smbclient) missing";
  PrivateSmbd server;
  ASSERT_TRUE(server.Running()) << server.Problem();
  { std::ofstream(server.ShareFolder() + "/a/b/note.txt") << "on the server"; }
  HSmbShareClient client(server.Port(), 5000);
  SetNetShareClient(&client);
  struct Uninstall {
    ~Uninstall() { SetNetShareClient(nullptr); }
  } uninstall;
  Pump();
  const auto anyNetworkLetter = [] {
    for (char letter = 'A'; letter <= 'Z'; ++letter)
      if (HDrvSymbol::Instance().GetDriveKind(letter) == DRIVE_NETWORK) return true;
    return false;
  };
  std::vector<std::function<bool()>> steps{[] { return ClickSetupEntry("Network Storage"); }};
  TypeIntoStorageForm(steps, {{&HServiceForm::name, "Ward PC"},
                              {&HServiceForm::device, "Z:"},
                              {&HServiceForm::ip, "127.0.0.1"},
                              {&HServiceForm::user, server.User()},
                              {&HServiceForm::password, server.Password()}});
  steps.push_back([] {
    ClickCentre(StoragePage()->Form().browse);
    return true;
  });
  std::vector<std::string> shares, files;
  std::string pathLabel;
  char letter = 0;
  steps.push_back([&] {
    HNetDiskBrowseDlg* d = RunningBrowser();
    if (!d) return false;
    for (int32_t i = 0; i < d->Directories()->GetItemCount(); ++i) shares.push_back(d->Directories()->GetItem(i)->GetName());
    return true;
  });
  OpenBrowserRow(steps, 0, 0);  // "share"
  OpenBrowserRow(steps, 1, 1);  // "a", after ".."
  OpenBrowserRow(steps, 2, 1);  // "b"
  steps.push_back([&] {
    HNetDiskBrowseDlg* d = RunningBrowser();
    if (!d || d->Depth() != 3) return false;
    letter = d->DriveLetter();
    EXPECT_EQ(HDrvSymbol::Instance().GetFsType(letter), Fs_Network);
    for (int32_t i = 0; i < d->Files()->GetItemCount(); ++i) files.push_back(d->Files()->GetItem(i)->GetName());
    pathLabel = dynamic_cast<HLabel*>(d->FindChildById(HNetDiskBrowseDlg::kPathValue))->GetText();
    ClickCentre(dynamic_cast<HGraphObject*>(d->FindChildById(DIALOG_OK_ID)));
    return true;
  });
  steps.push_back([&] {
    if (RunningBrowser()) return false;
    EXPECT_STREQ(StoragePage()->Form().share->GetText(), "share\\a\\b");
    EXPECT_FALSE(anyNetworkLetter());
    ClickCentre(StoragePage()->Form().browse);
    return true;
  });
  OpenBrowserRow(steps, 0, 0);
  steps.push_back([&] {
    HNetDiskBrowseDlg* d = RunningBrowser();
    if (!d || d->Depth() != 1) return false;
    EXPECT_TRUE(anyNetworkLetter());
    ClickCentre(dynamic_cast<HGraphObject*>(d->FindChildById(DIALOG_CANCEL_ID)));
    return true;
  });
  steps.push_back([&] {
    if (RunningBrowser()) return false;
    EXPECT_FALSE(anyNetworkLetter());
    EXPECT_STREQ(StoragePage()->Form().share->GetText(), "share\\a\\b");
    return ClickSetupEntry("Exit");
  });
  SetupUser user(steps);
  WindowInputCapture().KeyDown(SDLK_g, 4, false, false);  // Ctrl+G: Setup
  Pump();
  EXPECT_EQ(user.done, steps.size()) << "the user did not get through Setup";
  ASSERT_EQ(FindObjectById(SETUP_TREE_DIALOG_ID), nullptr) << "Setup is still open";
  EXPECT_EQ(shares, std::vector<std::string>{"share"});
  EXPECT_EQ(files, std::vector<std::string>{"note.txt"});
  EXPECT_EQ(pathLabel, "share\\a\\b");
  EXPECT_NE(letter, 0);
  EXPECT_FALSE(anyNetworkLetter());
}

// A dog's breed typed in the registration reaches a DICOM server with the
// still: the server and its storage service set up on Setup's DICOM pages
// by keys and clicks, the dog registered with "Beagle" typed into Breed, a
// still saved with F10 and sent by the strip's Send To onto that server.
// storescp keeps an instance dciodvfy finds clean, whose species and breed
// pydicom reads as typed.
TEST_F(SendTo, ABreedTypedInTheRegistrationReachesTheServerSetUpInSetup) {
  using namespace SetupRoad;
  for (const char* tool : {"storescp", "dciodvfy"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " missing";
  ASSERT_NE(thumbs, nullptr);
  const std::string received = root.Path() + "/received";
  uint16_t port = 0;
  const auto peer = Storescp("BREEDS", received, port);
  ASSERT_TRUE(peer->Ready());
  Pump();
  SetUpStorageServerInSetup("BREEDS", port);

  // Dog, then "Beagle" typed into Breed.
  std::vector<RegistrationUser::Step> registration{
      [](HPatientInfoInputDialog* d) {
        ClickOn(d->GetForm().species);
        return true;
      },
      [](HPatientInfoInputDialog* d) {
        if (!d->GetForm().species->IsDropDownOpen()) return false;
        ClickOn(d->GetForm().species->GetDropDownList()->GetItemRect(0));  // "Dog"
        return true;
      },
      [](HPatientInfoInputDialog* d) {
        if (d->GetForm().species->IsDropDownOpen()) return false;
        ClickOn(d->GetForm().breed);
        return true;
      },
      [](HPatientInfoInputDialog* d) {
        if (!d->GetForm().breed->IsFocused()) return false;
        TypeOnPcKeyboard("Beagle");
        return true;
      },
  };
  for (auto& s : TypedRegistrationSteps("VET-B7", "Rex", false, [](HPatientInfoInputDialog* d) {
         return std::string(d->GetForm().breed->GetText()) == "Beagle" && d->GetForm().species->GetCurSel() == 0 &&
                std::string(d->GetForm().lastName->GetText()) == "Rex";
       }))
    registration.push_back(s);
  RegistrationUser user(std::move(registration));
  Key(SDLK_i, kCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !FindObjectById(HPatientInfoInputDialog::kObjectId); }));
  ASSERT_TRUE(UntilLive());
  Key(SDLK_F10, 0);
  ASSERT_TRUE(Eventually([&] { return thumbs->GetRowCount() == 1; }));

  DialogQueue dialogs(app);
  SendTheStillsToTheDicomServer(dialogs, {0});
  const auto arrived = [&] { return FilesIn(received); };
  ASSERT_TRUE(Eventually([&] { return dialogs.Done() && arrived().size() == 1; }, 120))
      << "dialog steps left: " << !dialogs.Done() << ", unexpected: " << dialogs.unexpected << ", told "
      << ::testing::PrintToString(boxes.shown) << ::testing::PrintToString(boxes.errors);
  EXPECT_EQ(dialogs.unexpected, 0);
  const std::string file = arrived()[0];
  const ProgramResult check = RunProgram({"dciodvfy", file}, "", {}, true);
  EXPECT_EQ(check.out.find("Error"), std::string::npos) << check.out;
  const ProgramResult read = RunProgram({Python3(), "-c",
                                         "import sys, pydicom\n"
                                         "d = pydicom.dcmread(sys.argv[1])\n"
                                         "print(d.PatientID, '|', d.PatientSpeciesDescription, '|', d.PatientBreedDescription,\n"
                                         "      '|', d.PatientSpeciesCodeSequence[0].CodeValue)\n",
                                         file});
  ASSERT_EQ(read.status, 0) << read.out;
  EXPECT_EQ(read.out, "VET-B7 | Canis lupus familiaris (domestic dog) | Beagle | 448771007\n");
}

// The compression chosen per storage service on Setup's storage tab reaches
// the wire: one Send To of a still to three services of one device, ticked
// by clicks. The one set to RLE arrives in RLE at a peer that prefers it,
// the one set to JPEG lossless in JPEG lossless at a peer that prefers
// that, and one set to RLE at a peer that takes only the plain syntaxes
// arrives plain. Both compressed files decode to exactly the plain file's
// pixels (pydicom; DCMTK's decoder for the JPEG one).
TEST_F(SendTo, TheCompressionChosenPerServiceInSetupIsSentAndDecodesToThePixelsSent) {
  for (const char* tool : {"storescp", "dcmdjpeg"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " missing";
  ASSERT_NE(thumbs, nullptr);
  // Rows of the storage tab's boxes: mode "RLE" 1, "JPEG" 2; ratio "Lossless" 0.
  struct Target {
    const char* ae;
    const char* accepts;  // the peer's transfer syntax option, "" for its plain default
    int32_t mode, ratio;
    std::string folder;
    uint16_t port = 0;
    std::unique_ptr<nettest::Peer> peer;
  };
  Target targets[] = {{"RLEPACS", "+xr", 1, -1, "", 0, nullptr},
                      {"JLPACS", "+xs", 2, 0, "", 0, nullptr},
                      {"PLAINPACS", "", 1, -1, "", 0, nullptr}};
  std::vector<StorageService> services;
  for (Target& t : targets) {
    t.folder = root.Path() + "/received/" + t.ae;
    fs::create_directories(t.folder);
    t.port = nettest::FreePort();
    std::vector<std::string> argv{"storescp", "-aet", t.ae, "-od", t.folder};
    if (*t.accepts) argv.push_back(t.accepts);
    argv.push_back(std::to_string(t.port));
    t.peer = std::make_unique<nettest::Peer>(argv, t.port);
    ASSERT_TRUE(t.peer->Ready()) << t.ae;
    services.push_back({t.ae, t.port, t.mode, t.ratio});
  }
  Pump();
  SetUpStorageServerInSetup("PACS", services, nullptr);
  if (HasFatalFailure()) return;
  std::map<std::string, int32_t> codes;
  std::map<std::string, std::string> names;
  for (const auto& service : HDicomPresetCache::GetInstance().GetServicesOfType(3)) {
    codes[service.associate.aeTitle] = service.service.compression;
    names[service.service.serviceName] = service.associate.aeTitle;
  }
  EXPECT_EQ(codes, (std::map<std::string, int32_t>{{"JLPACS", 6}, {"PLAINPACS", 1}, {"RLEPACS", 1}}));
  ASSERT_EQ(names.size(), 3u) << "each service has a name of its own";
  ASSERT_TRUE(UntilLive());
  Key(SDLK_F10, 0);
  ASSERT_TRUE(Eventually([&] { return thumbs->GetRowCount() == 1; }));

  DialogQueue dialogs(app);
  SendTheStillsToTheDicomServer(dialogs, {0}, {2, 0, 1}, 3);
  const auto received = [&] {
    size_t n = 0;
    for (const Target& t : targets) n += FilesIn(t.folder).size();
    return n;
  };
  ASSERT_TRUE(Eventually([&] { return dialogs.Done() && received() == 3; }, 120))
      << "dialog steps left: " << !dialogs.Done() << ", unexpected: " << dialogs.unexpected << ", told "
      << ::testing::PrintToString(boxes.shown) << ::testing::PrintToString(boxes.errors);
  EXPECT_EQ(dialogs.unexpected, 0);
  std::map<std::string, std::string> file;
  for (const Target& t : targets) {
    const std::vector<std::string> got = FilesIn(t.folder);
    ASSERT_EQ(got.size(), 1u) << t.ae;
    file[t.ae] = got[0];
  }
  const std::string decoded = root.Path() + "/received/jl-decoded.dcm";
  const ProgramResult djpeg = RunProgram({"dcmdjpeg", file["JLPACS"], decoded}, "", {}, true);
  ASSERT_EQ(djpeg.status, 0) << djpeg.out;
  // A decoder's warning (an RLE segment running past its frame, say) fails.
  const ProgramResult check = RunProgram({Python3(), "-W", "error::UserWarning", "-c",
                                          "import sys, numpy, pydicom\n"
                                          "rle, jl, plain, dec = (pydicom.dcmread(f) for f in sys.argv[1:5])\n"
                                          "print(rle.file_meta.TransferSyntaxUID, jl.file_meta.TransferSyntaxUID,\n"
                                          "      plain.file_meta.TransferSyntaxUID, plain.PhotometricInterpretation)\n"
                                          "p = plain.pixel_array\n"
                                          "print(p.size > 0, numpy.array_equal(rle.pixel_array, p),\n"
                                          "      numpy.array_equal(dec.pixel_array, p))\n",
                                          file["RLEPACS"], file["JLPACS"], file["PLAINPACS"], decoded});
  ASSERT_EQ(check.status, 0) << check.out;
  std::istringstream words(check.out);
  std::string rleSyntax, jlSyntax, plainSyntax, photometric, some, rleSame, jlSame;
  words >> rleSyntax >> jlSyntax >> plainSyntax >> photometric >> some >> rleSame >> jlSame;
  EXPECT_EQ(rleSyntax, "1.2.840.10008.1.2.5") << check.out;
  EXPECT_EQ(jlSyntax, "1.2.840.10008.1.2.4.70") << check.out;
  EXPECT_TRUE(plainSyntax == "1.2.840.10008.1.2.1" || plainSyntax == "1.2.840.10008.1.2") << check.out;
  EXPECT_EQ(some + rleSame + jlSame, "TrueTrueTrue") << check.out;
}

// An exam started by registering an animal by keys and ended by Ctrl+N,
// with the MPPS service set up and made the default in Setup: an MPPS peer
// keeps the N-CREATE's and the N-SET's data sets. The step as created (its
// UIDs from the command beside it) and the step as the N-SET leaves it (the
// N-CREATE's attributes with the N-SET's over them) are instances of the
// MPPS object in which dciodvfy finds no error; neither data set repeats
// the instance's UIDs. Two peers that share no code: one on DCMTK's
// library, one on the dcmjs-dimse package under node.
struct MppsPeer {
  const char* name;
  // The peer's command before its port, AE title, log and data set folder;
  // empty when it cannot run here (and why, in `missing`).
  std::vector<std::string> command;
  const char* missing;
};

MppsPeer DcmtkMppsPeer() {
#ifdef HAL_MPPS_PEER
  return {"DcmtkLibrary", {HAL_MPPS_PEER}, ""};
#else
  return {"DcmtkLibrary", {}, "DCMTK's library is not installed"};
#endif
}

MppsPeer DcmjsMppsPeer() {
  const std::string folder = std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/component/dicom/mpps_js";
  if (!ProgramAvailable("node") || !fs::exists(folder + "/node_modules/dcmjs-dimse"))
    return {"DcmjsDimse", {}, "node or the dcmjs-dimse package (npm ci in mpps_js) missing"};
  return {"DcmjsDimse", {"node", folder + "/mpps_peer.js"}, ""};
}

class SendToMppsPeer : public SendTo, public ::testing::WithParamInterface<MppsPeer (*)()> {};

TEST_P(SendToMppsPeer, AnExamStartedAndEndedByKeysSendsAStepThatDciodvfyFindsClean) {
  using namespace SetupRoad;
  const MppsPeer mpps = GetParam()();
  if (mpps.command.empty()) GTEST_SKIP() << mpps.missing;
  if (!ProgramAvailable("dciodvfy")) GTEST_SKIP() << "dciodvfy missing";
  const std::string sets = root.Path() + "/mpps", log = root.Path() + "/mpps.log";
  fs::create_directories(sets);
  const uint16_t port = nettest::FreePort();
  std::vector<std::string> command = mpps.command;
  for (const std::string& a : {std::to_string(port), std::string("RISMPPS"), log, sets}) command.push_back(a);
  const std::string said = root.Path() + "/mpps.out";
  nettest::Peer peer(command, port, 400, said);
  ASSERT_TRUE(peer.Ready());
  const auto peerSaid = [&] {
    std::ifstream in(said);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  Pump();
  using Tab = HDcmServicePresetGeneralTabPage;
  const auto tab = DicomServiceTab;
  std::vector<std::function<bool()>> steps;
  DeviceAndServiceTabSteps(steps, "RIS", nullptr, kMppsKind, 3);
  ClickThenType(steps, [&] { return tab()->AeTitle(); }, "RISMPPS");
  ClickThenType(steps, [&] { return tab()->Port(); }, "\x01\b\b\b\b\b\b" + std::to_string(port));
  steps.push_back([&] {
    ClickCentre(tab()->Button(Tab::kAdd));
    return true;
  });
  steps.push_back([&] {
    if (tab()->List()->GetItemCount() != 1) return false;
    ClickListRow(tab()->List(), 0);
    return true;
  });
  steps.push_back([&] {
    if (tab()->List()->GetFirstSelectedIndex() != 0) return false;
    ClickCentre(tab()->Button(Tab::kDefault));
    return true;
  });
  RunSetup(std::move(steps));
  if (HasFatalFailure()) return;
  std::vector<DcmFrmDataStruct::DcmRemoteConfig> defaults;
  HDicomAppToolkit::GetInstance().GetDefaultRemoteConfigs(kMppsKind, defaults);
  ASSERT_EQ(defaults.size(), 1u) << "the MPPS service is the default";
  const auto lines = [&] {
    std::vector<std::string> out;
    std::ifstream in(log);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  };
  RegistrationUser user(TypedRegistrationSteps("VET-MPPS", "Rex", false, [](HPatientInfoInputDialog* d) {
    return std::string(d->GetForm().lastName->GetText()) == "Rex";
  }));
  Key(SDLK_i, kCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !FindObjectById(HPatientInfoInputDialog::kObjectId); }));
  ASSERT_TRUE(Eventually([&] { return lines().size() == 1 && fs::exists(sets + "/1.dcm"); }))
      << "no N-CREATE came; the peer said " << peerSaid();
  Key(SDLK_n, kCtrl);
  ASSERT_TRUE(Eventually([&] { return lines().size() == 2 && fs::exists(sets + "/2.dcm"); }))
      << "no N-SET came; the peer said " << peerSaid();
  std::istringstream created(lines()[0]), set(lines()[1]);
  std::string word, id, uid, setUid, status, setStatus;
  created >> word >> id >> uid >> word >> status;
  set >> word >> id >> setUid >> word >> setStatus;
  EXPECT_EQ(status + setStatus, "00000000") << lines()[0] << " / " << lines()[1];
  EXPECT_EQ(setUid, uid);
  const ProgramResult made = RunProgram({Python3(), "-c",
                                         "import sys, pydicom\n"
                                         "from pydicom.dataset import FileMetaDataset\n"
                                         "folder, uid = sys.argv[1:3]\n"
                                         "create = pydicom.dcmread(folder + '/1.dcm', force=True)\n"
                                         "modify = pydicom.dcmread(folder + '/2.dcm', force=True)\n"
                                         "uids = [e.keyword for d in (create, modify) for e in d\n"
                                         "        if e.tag in (0x00080016, 0x00080018)]\n"
                                         "meta = FileMetaDataset()\n"
                                         "meta.MediaStorageSOPClassUID = '1.2.840.10008.3.1.2.3.3'\n"
                                         "meta.MediaStorageSOPInstanceUID = uid\n"
                                         "meta.TransferSyntaxUID = '1.2.840.10008.1.2.1'\n"
                                         "create.file_meta = meta\n"
                                         "create.is_little_endian, create.is_implicit_VR = True, False\n"
                                         "create.SOPClassUID = '1.2.840.10008.3.1.2.3.3'\n"
                                         "create.SOPInstanceUID = uid\n"
                                         "create.save_as(folder + '/created.dcm', write_like_original=False)\n"
                                         "for e in modify: create[e.tag] = e\n"
                                         "create.save_as(folder + '/ended.dcm', write_like_original=False)\n"
                                         "print(create.PerformedProcedureStepStatus, len(uids))\n",
                                         sets, uid});
  ASSERT_EQ(made.status, 0) << made.out;
  EXPECT_EQ(made.out, "COMPLETED 0\n");
  // dciodvfy's tables hold no MPPS object: it says so and checks every
  // attribute's VR, value and form all the same. Any other error fails.
  for (const char* name : {"created.dcm", "ended.dcm"}) {
    SCOPED_TRACE(name);
    const ProgramResult check = RunProgram({"dciodvfy", sets + "/" + name}, "", {}, true);
    std::istringstream said(check.out);
    for (std::string line; std::getline(said, line);)
      if (line.rfind("Error", 0) == 0 && line != "Error - Information Object Not found") ADD_FAILURE() << line;
  }
}

INSTANTIATE_TEST_SUITE_P(SendTo, SendToMppsPeer, ::testing::Values(&DcmtkMppsPeer, &DcmjsMppsPeer),
                         [](const ::testing::TestParamInfo<MppsPeer (*)()>& info) {
                           return std::string(info.param().name);
                         });

// The send tasks as the task screen lists them: state, then each server's
// row and its text.
std::string SendTaskTexts() {
  std::string out;
  for (const HDicomSendTask& t : HBackgroundDicomSender::GetInstance().GetTasks()) {
    out += "[" + std::to_string(t.state) + " " + t.text;
    for (const HDicomSendLeaf& l : t.leaves) out += " | " + l.server + ": " + l.text;
    out += "]";
  }
  return out;
}

// The check cells of the storage list follow the rows ticked by clicks:
// two services of one device, the second ticked, then the first, then the
// second again taken away. Each row's check cell holds the toolkit font's
// check mark exactly while the row is chosen, and the screen shows the
// list so (its committed picture).
TEST_F(SendTo, TheStorageRowsTickedByClicksShowTheCheckMark) {
  ASSERT_NE(thumbs, nullptr);
  SetUpStorageServerInSetup("PACS", {{"FIRSTPACS", nettest::FreePort()}, {"SECONDPACS", nettest::FreePort()}}, nullptr);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(UntilLive());
  Key(SDLK_F10, 0);
  ASSERT_TRUE(Eventually([&] { return thumbs->GetRowCount() == 1; }));
  const auto storage = [] {
    auto* d = dynamic_cast<HSendToDialog*>(FindObjectById(HSendToDialog::kObjectId));
    return d ? d->GetStorageList() : nullptr;
  };
  // Each row as last looked at: its check cell's text, chosen or not.
  std::string seen;
  const auto shows = [storage, &seen](std::vector<bool> wanted) {
    HListView* list = storage();
    if (!list || list->GetItemCount() != static_cast<int32_t>(wanted.size())) return false;
    bool same = true;
    seen.clear();
    for (int32_t row = 0; row < list->GetItemCount(); ++row) {
      const char* text = list->GetItemText(0, row);
      const std::string cell = text ? text : "(none)";
      const bool chosen = list->GetItem(row)->IsSelected();
      same = same && cell == (wanted[row] ? "\x19" : "") && chosen == wanted[row];
      seen += "[" + ::testing::PrintToString(cell) + (chosen ? " chosen" : "") + "]";
    }
    return same;
  };
  DialogQueue dialogs(app);
  dialogs.Then(HSendToDialog::kObjectId, [&](HBaseDialog* d) {
    auto* send = dynamic_cast<HSendToDialog*>(d);
    const int32_t row = send->FindTarget("DICOM", HSendToDialog::kDicomKind);
    ASSERT_GE(row, 0);
    const HRect r = send->GetTargetList()->GetItemRect(row);
    SetupRoad::ClickAt(send->GetTargetList()->GetX() + 60, (r.top + r.bottom) / 2);
  });
  const struct {
    int32_t click;
    std::vector<bool> before;
  } clicks[] = {{1, {false, false}}, {0, {false, true}}, {1, {true, true}}};
  for (const auto& c : clicks)
    dialogs.Then(
        HSendToDialog::kObjectId, [row = c.click, storage](HBaseDialog*) { ClickListRow(storage(), row); },
        [shows, before = c.before] { return shows(before); });
  // The first row with its mark, the second, which the pointer has just
  // left unticked, without.
  dialogs.Then(
      HSendToDialog::kObjectId,
      [storage](HBaseDialog* d) {
        ExpectWidgetGolden(storage(), "send_to_storage_marks.png");
        d->OnCancel();
      },
      [shows] { return shows({true, false}); });
  thumbs->SelectRows({0}, true);
  strip->UpdateButtons();
  HChildMessage press{HImageListWindow::kSendToId, WN_CLICK, 0, 0, 0};
  strip->OnChildMail(press);
  EXPECT_TRUE(Eventually([&] { return dialogs.Done() && !FindObjectById(HSendToDialog::kObjectId); }, 120))
      << "dialog steps left, unexpected: " << dialogs.unexpected << ", rows " << seen;
  EXPECT_EQ(dialogs.unexpected, 0);
}

// A test CA with a server's and a client's certificate, and a second CA
// that signed the same server key as well, made by openssl in `folder`.
// The server's certificate names 127.0.0.1 (and localhost); "elsewhere"
// is the same key, signed by the test CA, for another host. False when a
// command failed.
bool MakeTestCertificates(const std::string& folder) {
  fs::create_directories(folder);
  const auto run = [&](std::vector<std::string> args) { return RunProgram(args, folder, {}, true).status == 0; };
  const auto selfSigned = [&](const std::string& name) {
    return run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=" + name,
                "-keyout", name + ".key", "-out", name + ".pem"});
  };
  const auto signedBy = [&](const std::string& ca, const std::string& name, const std::string& out,
                            const std::string& names = "") {
    std::vector<std::string> args{"openssl", "x509", "-req", "-in", name + ".csr", "-CA", ca + ".pem", "-CAkey",
                                  ca + ".key", "-CAcreateserial", "-days", "2", "-out", out + ".pem"};
    if (!names.empty()) {
      std::ofstream(folder + "/" + out + ".ext") << "subjectAltName=" << names << "\n";
      args.insert(args.end(), {"-extfile", out + ".ext"});
    }
    return run(args);
  };
  bool ok = selfSigned("ca") && selfSigned("otherca");
  for (const char* name : {"server", "client"})
    ok = ok && run({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", std::string("/CN=") + name, "-keyout",
                    std::string(name) + ".key", "-out", std::string(name) + ".csr"});
  return ok && signedBy("ca", "server", "server", "IP:127.0.0.1,DNS:localhost") && signedBy("ca", "client", "client") &&
         signedBy("ca", "server", "elsewhere", "IP:10.0.0.1,DNS:pacs.elsewhere.example") &&
         signedBy("otherca", "server", "rogue", "IP:127.0.0.1");
}

// A server set up for TLS on Setup's server page (the TLS box, the test
// CA, the client's certificate and key) gets the still only over TLS:
// storescp, asking TLS with the CA's server certificate, keeps an instance
// that pydicom reads and dciodvfy finds clean.
TEST_F(SendTo, AServerSetUpForTlsGetsTheStillOverTls) {
  for (const char* tool : {"storescp", "dciodvfy", "openssl"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " missing";
  const std::string received = root.Path() + "/received";
  std::unique_ptr<nettest::Peer> peer;
  StillBesideATlsServer("server.pem", received, peer);
  ASSERT_FALSE(HasFatalFailure());
  DialogQueue dialogs(app);
  SendTheStillsToTheDicomServer(dialogs, {0});
  ASSERT_TRUE(Eventually([&] { return dialogs.Done() && FilesIn(received).size() == 1; }, 120))
      << "told " << ::testing::PrintToString(boxes.shown) << ::testing::PrintToString(boxes.errors) << " "
      << SendTaskTexts();
  const std::string file = FilesIn(received)[0];
  const ProgramResult check = RunProgram({"dciodvfy", file}, "", {}, true);
  EXPECT_EQ(check.out.find("Error"), std::string::npos) << check.out;
  const ProgramResult read = RunProgram(
      {Python3(), "-c", "import sys, pydicom\nprint(pydicom.dcmread(sys.argv[1]).SOPClassUID)\n", file});
  ASSERT_EQ(read.status, 0) << read.out;
  EXPECT_EQ(read.out, "1.2.840.10008.5.1.4.1.1.6.1\n");
}

// A server whose certificate does not stand for it is refused before
// anything goes to it: one another CA signed, and one the test CA signed
// for another host while the service names 127.0.0.1. The send's row says
// which, and storescp keeps nothing.
struct TlsRefusal {
  const char* name;
  const char* certificate;
  const char* told;
};

class SendToRefusedServer : public SendTo, public ::testing::WithParamInterface<TlsRefusal> {};

TEST_P(SendToRefusedServer, IsToldOnTheSendsRowAndGetsNothing) {
  for (const char* tool : {"storescp", "openssl"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " missing";
  const std::string received = root.Path() + "/received";
  std::unique_ptr<nettest::Peer> peer;
  StillBesideATlsServer(GetParam().certificate, received, peer);
  ASSERT_FALSE(HasFatalFailure());
  HBackgroundDicomSender& sender = HBackgroundDicomSender::GetInstance();
  sender.ClearEndedTasks();
  DialogQueue dialogs(app);
  SendTheStillsToTheDicomServer(dialogs, {0});
  std::vector<HDicomSendTask> tasks;
  ASSERT_TRUE(Eventually([&] {
    tasks = sender.GetTasks();
    return dialogs.Done() && tasks.size() == 1 && tasks[0].state != HDicomSendTask::Running &&
           tasks[0].state != HDicomSendTask::Queued;
  }, 120)) << SendTaskTexts();
  ASSERT_EQ(tasks[0].leaves.size(), 1u);
  EXPECT_EQ(tasks[0].leaves[0].state, HDicomSendLeaf::Failed);
  EXPECT_EQ(tasks[0].leaves[0].text, GetParam().told);
  EXPECT_TRUE(Eventually([&] {
    return std::any_of(boxes.shown.begin(), boxes.shown.end(), [](const std::string& b) {
      return b.rfind("Information: Send to DICOM server failed.", 0) == 0;
    });
  })) << ::testing::PrintToString(boxes.shown);
  EXPECT_TRUE(FilesIn(received).empty());
}

INSTANTIATE_TEST_SUITE_P(
    SendTo, SendToRefusedServer,
    ::testing::Values(TlsRefusal{"SignedByAnotherCa", "rogue.pem", "TLS: the server's certificate could not be verified"},
                      TlsRefusal{"MadeOutToAnotherHost", "elsewhere.pem",
                                 "TLS: the server's certificate is made out to another host"}),
    [](const ::testing::TestParamInfo<TlsRefusal>& info) { return std::string(info.param.name); });

// The listener's TLS port set on the local DICOM page (the port, the test
// CA, the server's certificate and key): echoscu over TLS with the client's
// certificate is answered there, while the plain port stays as it was.
TEST_F(SendTo, TheLocalPagesTlsPortAnswersAnEchoOverTls) {
  for (const char* tool : {"echoscu", "openssl"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " missing";
  const std::string pki = root.Host("D:\\tls");
  ASSERT_TRUE(MakeTestCertificates(pki));
  // The manager serves what its listener accepted on the loop's tick
  // mails, which the 10-ms timer drives as it does in the program.
  KernelStartDisplayTimer();
  struct StopTimer {
    ~StopTimer() { KernelStopDisplayTimer(); }
  } stopTimer;
  auto* manager = dynamic_cast<HDcmMng*>(FindObjectById(HDcmMng::kObjectId));
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->GetSecureListenPort(), 0) << "no TLS port before one is set";
  const uint16_t port = nettest::FreePort();
  uint16_t tlsPort = nettest::FreePort();
  while (tlsPort == port) tlsPort = nettest::FreePort();
  std::vector<std::function<bool()>> steps;
  SetUpLocalNodeSteps(steps, port, tlsPort, {"D:\\tls\\ca.pem", "D:\\tls\\server.pem", "D:\\tls\\server.key"});
  RunSetup(std::move(steps));
  if (HasFatalFailure()) return;
  ASSERT_TRUE(Eventually([&] { return manager->GetListenPort() == port && manager->GetSecureListenPort() == tlsPort; }));
  const auto echo = [&](std::vector<std::string> tlsArgs, uint16_t port) {
    std::vector<std::string> args{"echoscu"};
    args.insert(args.end(), tlsArgs.begin(), tlsArgs.end());
    for (const std::string& a : {std::string("-to"), std::string("10"), std::string("-aec"), std::string("VETNODE"),
                                 std::string("127.0.0.1"), std::to_string(port)})
      args.push_back(a);
    // The program serves the association from its own loop: echoscu runs
    // beside it while the loop turns, until it has ended.
    auto run = std::async(std::launch::async, [args] { return RunProgram(args, "", {}, true); });
    EXPECT_TRUE(Eventually([&] { return run.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 60));
    return run.get();
  };
  const ProgramResult secure =
      echo({"+tls", pki + "/client.key", pki + "/client.pem", "+cf", pki + "/ca.pem"}, tlsPort);
  EXPECT_EQ(secure.status, 0) << secure.out;
  // A client whose certificate another CA signed is turned away.
  const ProgramResult stranger =
      echo({"+tls", pki + "/server.key", pki + "/rogue.pem", "+cf", pki + "/ca.pem"}, tlsPort);
  EXPECT_NE(stranger.status, 0) << stranger.out;
  const ProgramResult plain = echo({}, port);
  EXPECT_EQ(plain.status, 0) << plain.out;
}

}  // namespace send_to_test
