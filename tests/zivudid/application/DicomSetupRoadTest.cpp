// The user's road to the node's DICOM identity in the running program:
// Ctrl+G opens Setup, a click on "DICOM Local Setting" opens its page, a new
// AE title and port are applied with the page's button, and echoscu gets
// its answer under them while the user is still in Setup.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "AppFixture.h"
#include "SetupRoad.h"
#include "support/FreePort.h"
#include "support/RunProgram.h"
#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmLocalPresetDlg.h"
#include "zivudid/framework/widgets/HEditText.h"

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
  }
  DcmFrmDataStruct::DcmLocalConfig m_local;
};

TEST_F(DicomSetupRoad, ANewTitleAndPortAppliedInSetupAnswerEchoscuAtOnce) {
  if (!ProgramAvailable("echoscu")) GTEST_SKIP() << "DCMTK tools are not installed";
  Pump();
  const uint16_t port = FreeLoopbackPort();
  std::atomic<bool> echoed{false};
  int echo = -1;
  std::string out;
  std::thread peer;
  SetupUser user({
      [] { return ClickSetupEntry("DICOM Local Setting"); },
      [&] {
        auto* page = dynamic_cast<HDcmLocalPresetDlg*>(CurrentSetupPage);
        if (!page) return false;
        page->AeTitle()->SetText("VETNODE");
        page->Port()->SetText(std::to_string(port).c_str());
        ClickCentre(page->ApplyButton());
        return true;
      },
      [&] {
        peer = std::thread([&] {
          const ProgramResult r =
              RunProgram({"echoscu", "-to", "10", "-aec", "VETNODE", "127.0.0.1", std::to_string(port)}, "", {}, true);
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
  EXPECT_EQ(echo, 0) << out;
  const DcmFrmDataStruct::DcmLocalConfig local = HDicomPresetCache::GetInstance().GetLocalConfig();
  EXPECT_STREQ(local.associate.aeTitle, "VETNODE");
  EXPECT_EQ(local.associate.port, port);
}

}  // namespace
