// The user's road to the node's DICOM identity in the running program:
// Ctrl+G opens Setup, a click on "DICOM Local Setting" opens its page, the
// factory title or a new one and a port are applied with the page's button, and echoscu gets
// its answer under them while the user is still in Setup. On the server
// page the keys still type after a Ping, and the service page refuses a
// service without an AE title or with a port no peer can listen on.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../component/dicom/dcmnet/NetTestSupport.h"
#include "AppFixture.h"
#include "PcKeyboard.h"
#include "DicomSetupPages.h"
#include "SetupRoad.h"
#include "support/FreePort.h"
#include "support/RunProgram.h"
#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmLocalPresetDlg.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmPresetServerDlg.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmServicePresetDlg.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HPageCtrl.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HWaitingDlg.h"

namespace {

using namespace SetupRoad;

class DicomSetupRoad : public AppFixture {
 protected:
  // The manager commits what its listener accepted on the loop's tick
  // mails, which the 10-ms timer drives as it does in the program.
  DicomSetupRoad() : AppFixture(WithProbeData), m_local(HDicomPresetCache::GetInstance().GetLocalConfig()) {
    KernelStartDisplayTimer();
  }
  // The settings cache outlives the program: the next test's program starts
  // from the node it had, not from this one's.
  ~DicomSetupRoad() override {
    KernelStopDisplayTimer();
    HDicomPresetCache::GetInstance().SetLocalConfig(m_local);
    HDicomPresetCache::GetInstance().SetServiceSettings(m_services, m_defaults);
    HDicomPresetCache::GetInstance().SetDevices(m_devices);
  }
  static std::string TextOf(HWidget* w) { return w && w->GetText() ? w->GetText() : ""; }
  DcmFrmDataStruct::DcmLocalConfig m_local;
  HDicomServiceList m_services = HDicomPresetCache::GetInstance().GetServerList();
  HDicomTextList m_defaults = HDicomPresetCache::GetInstance().GetDefaultServiceNames();
  HDicomTextList m_devices = HDicomPresetCache::GetInstance().GetDevices();
};

// The boxes kept as the fixture keeps them, but the waiting box that a
// Ping shows while it runs is the program's own dialog, as the user sees it.
class RealWaitingBox : public MessageBoxes {
 public:
  explicit RealWaitingBox(MessageBoxes& into) : m_into(into), m_previous(GetInfoHandlerBox().SetStandIn(this)) {}
  ~RealWaitingBox() override { GetInfoHandlerBox().SetStandIn(m_previous); }
  void ShowMessage(const char* text, const char* caption) override { m_into.ShowMessage(text, caption); }
  bool Confirm(const char* text, const char* caption, const char* a, const char* b) override {
    return m_into.Confirm(text, caption, a, b);
  }
  void ShowError(const char* text) override { m_into.ShowError(text); }
  void ShowWait(const char* text, const char* caption) override {
    m_waits.push_back(caption ? caption : "");
    m_waiting.Open(text, caption);
  }
  void CloseWait() override { m_waiting.Close(); }
  std::vector<std::string> m_waits;

 private:
  MessageBoxes& m_into;
  HInfoHandlerStrategy* m_previous;
  HWaitingDlgHolder m_waiting;
};

// First the title a fresh installation shows is kept and only a port is
// applied, then a title of the user's own: echoscu is answered under each.
TEST_F(DicomSetupRoad, ANewTitleAndPortAppliedInSetupAnswerEchoscuAtOnce) {
  if (!ProgramAvailable("echoscu")) GTEST_SKIP() << "DCMTK tools are not installed";
  Pump();
  const struct {
    const char* typed;  // nullptr: the title shown is left as it is
    const char* title;
  } rows[] = {{nullptr, "HALCYRA"}, {"VETNODE", "VETNODE"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.title);
    const uint16_t port = FreeLoopbackPort();
    std::atomic<bool> echoed{false};
    int echo = -1;
    std::string out, shown;
    std::thread peer;
    SetupUser user({
        [] { return ClickSetupEntry("DICOM Local Setting"); },
        [&] {
          auto* page = dynamic_cast<HDcmLocalPresetDlg*>(CurrentSetupPage);
          if (!page) return false;
          shown = TextOf(page->AeTitle());
          if (row.typed) page->AeTitle()->SetText(row.typed);
          page->Port()->SetText(std::to_string(port).c_str());
          ClickCentre(page->ApplyButton());
          return true;
        },
        [&] {
          peer = std::thread([&] {
            const ProgramResult r =
                RunProgram({"echoscu", "-to", "10", "-aec", row.title, "127.0.0.1", std::to_string(port)}, "", {}, true);
            echo = r.status;
            out = r.out;
            echoed = true;
          });
          return true;
        },
        [&] { return echoed && ClickSetupEntry("Exit"); },
    });
    WindowInputCapture().KeyDown(SDLK_g, 4, false, false);  // Ctrl+G: Setup, until the user leaves it
    Pump();
    if (peer.joinable()) peer.join();
    EXPECT_EQ(user.done, 4u) << "the user did not get through Setup";
    EXPECT_EQ(FindObjectById(SETUP_TREE_DIALOG_ID), nullptr) << "Setup is still open";
    if (!row.typed) {
      EXPECT_EQ(shown, row.title) << "the page of a fresh installation shows its title";
    }
    EXPECT_EQ(echo, 0) << out;
    const DcmFrmDataStruct::DcmLocalConfig local = HDicomPresetCache::GetInstance().GetLocalConfig();
    EXPECT_STREQ(local.associate.aeTitle, row.title);
    EXPECT_EQ(local.associate.port, port);
  }
}

// The server page: an address typed by keys, Ping (its waiting box shown
// and closed), then a name typed by keys reaches the name field and the
// server is added; the address pinged is where storescp listens. The
// service page's storage tab refuses a service with no AE title, and then
// one with the title and port 0, each with a message, and keeps none (the
// port field shows the default again); with the title and the peer's port
// typed the service is added and kept.
TEST_F(DicomSetupRoad, KeysTypeAfterPingAndAServiceWithoutAnAeTitleOrWithAPortOfZeroIsRefused) {
  if (!ProgramAvailable("storescp")) GTEST_SKIP() << "DCMTK tools are not installed";
  const uint16_t port = nettest::FreePort();
  nettest::Peer peer({"storescp", "-aet", "ARCHIVE", "-od", root.Path(), std::to_string(port)}, port);
  ASSERT_TRUE(peer.Ready());
  RealWaitingBox waiting(boxes);
  Pump();
  const auto servers = DicomServerPage;
  const auto tab = DicomServiceTab;
  using Tab = HDcmServicePresetGeneralTabPage;
  // A step of keys typed, and one of a click on the control it names.
  const auto Type = [](std::string keys) {
    return [keys] {
      TypeOnPcKeyboard(keys);
      return true;
    };
  };
  const auto Click = [](std::function<HGraphObject*()> control) {
    return [control] {
      ClickCentre(control());
      return true;
    };
  };
  std::string typedAddress, pinged, typedName;
  size_t errorsBefore = 0, errorsBeforePort = 0;
  int32_t rowsBefore = -1, rowsRefused = -1, rowsPortRefused = -1;
  std::string portShown;
  SetupUser user({
      [] { return ClickSetupEntry("DICOM Server Setting"); },
      [&] {
        if (!servers()) return false;
        ClickCentre(servers()->AddressEdit());
        return true;
      },
      Type("127.0.0.1"),
      [&] {
        typedAddress = TextOf(servers()->AddressEdit());
        ClickCentre(servers()->Button(HDcmPresetServerDlg::kPing));
        return true;
      },
      [&] {
        pinged = TextOf(servers()->Result());
        if (pinged.empty()) return false;
        ClickCentre(servers()->NameEdit());
        return true;
      },
      Type("ARCHIVE"),
      [&] {
        typedName = TextOf(servers()->NameEdit());
        ClickCentre(servers()->Button(HDcmPresetServerDlg::kAdd));
        return true;
      },
      Click([&] { return servers()->Button(HDcmPresetServerDlg::kApply); }),
      [] { return ClickSetupEntry("DICOM Service Setting"); },
      [&] {
        if (!tab()) return false;
        if (tab()->Kind() == 3) return true;
        auto* page = dynamic_cast<HDcmServicePresetDlg*>(CurrentSetupPage);
        ClickCentre(page->Pages()->GetEntry(0)->GetTab());
        return false;
      },
      // The storage tab with the default port and no AE title.
      [&] {
        errorsBefore = boxes.errors.size();
        rowsBefore = tab()->List()->GetItemCount();
        ClickCentre(tab()->Button(Tab::kAdd));
        return true;
      },
      [&] {
        rowsRefused = tab()->List()->GetItemCount();
        ClickCentre(tab()->AeTitle());
        return true;
      },
      Type("ARCHIVE"),
      Click([&] { return tab()->Port(); }),
      Type("\x01\b\b\b\b\b\b0"),
      [&] {
        errorsBeforePort = boxes.errors.size();
        ClickCentre(tab()->Button(Tab::kAdd));
        return true;
      },
      [&] {
        rowsPortRefused = tab()->List()->GetItemCount();
        portShown = TextOf(tab()->Port());
        ClickCentre(tab()->Port());
        return true;
      },
      Type("\x01\b\b\b\b\b\b" + std::to_string(port)),
      Click([&] { return tab()->Button(Tab::kAdd); }),
      [&] { return tab()->List()->GetItemCount() == rowsBefore + 1 && ClickSetupEntry("Exit"); },
  });
  WindowInputCapture().KeyDown(SDLK_g, 4, false, false);  // Ctrl+G: Setup, until the user leaves it
  Pump();
  EXPECT_EQ(user.done, 20u) << "the user did not get through Setup";
  EXPECT_EQ(FindObjectById(SETUP_TREE_DIALOG_ID), nullptr) << "Setup is still open";
  EXPECT_EQ(typedAddress, "127.0.0.1");
  EXPECT_EQ(waiting.m_waits, std::vector<std::string>{"Ping"});
  EXPECT_EQ(pinged, "127.0.0.1connect successful");
  EXPECT_EQ(typedName, "ARCHIVE") << "the keys typed after the Ping";
  ASSERT_GT(boxes.errors.size(), errorsBefore);
  EXPECT_EQ(boxes.errors[errorsBefore], "The AE title should not be empty.");
  EXPECT_EQ(rowsRefused, rowsBefore) << "the refused service was listed";
  ASSERT_GT(boxes.errors.size(), errorsBeforePort);
  EXPECT_EQ(boxes.errors[errorsBeforePort], "Illegal port.");
  EXPECT_EQ(rowsPortRefused, rowsBefore) << "the service with port 0 was listed";
  EXPECT_EQ(portShown, "104");
  const auto stored = HDicomPresetCache::GetInstance().GetServicesOfType(3);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_STREQ(stored[0].associate.aeTitle, "ARCHIVE");
  EXPECT_STREQ(stored[0].associate.host, "127.0.0.1");
  EXPECT_EQ(stored[0].associate.port, port);
}

}  // namespace
