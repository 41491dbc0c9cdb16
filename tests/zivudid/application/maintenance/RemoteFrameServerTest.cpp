// The remote desktop's in-process screen sharing seen by a real viewer:
// vncsnapshot with the right password gets the presented frame (JPEG, read
// by PIL, within its loss); with a wrong one it gets nothing. The server
// listens on the configured address only. The Remote Desktop item runs the
// password dialog, starts the sharing, and the next time asks to end it.
#include <gtest/gtest.h>
extern "C" {
#include <rfb/rfbproto.h>
}

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "support/BoxTexts.h"
#include "support/PilPixels.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/maintenance/HRemoteDesktop.h"
#include "zivudid/application/maintenance/HRemoteFrameServer.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/commontool/HIniProfile.h"
#include "zivudid/framework/simulator/HPresenter.h"

namespace {

// vncsnapshot with a password file of the viewer's own form.
int ViewerSnapshot(const TempRoot& root, const char* password, int32_t port, const std::string& out) {
  std::string file = root.Path() + "/passwd";
  std::filesystem::remove(file);
  std::string text = password;
  EXPECT_EQ(rfbEncryptAndStorePasswd(text.data(), file.data()), 0);
  return RunProgram({"vncsnapshot", "-quiet", "-passwd", file, "-quality", "100", "127.0.0.1::" + std::to_string(port), out},
                    "", {}, true)
      .status;
}

class RemoteFrame : public ::testing::Test {
 protected:
  RemoteFrame() {
    Configure("RemoteDesktopPort=0\n");
    // Bands of colour and a grey ramp: a picture a wrong offset or channel
    // order would not match.
    frame.resize(size_t(1368) * 768);
    for (int32_t y = 0; y < 768; ++y)
      for (int32_t x = 0; x < 1368; ++x) {
        const uint32_t band = static_cast<uint32_t>(y / 96);
        const uint32_t grey = static_cast<uint32_t>(x * 255 / 1367);
        frame[size_t(y) * 1368 + size_t(x)] = band % 3 == 0 ? grey << 16 : band % 3 == 1 ? grey << 8 : grey;
      }
    presenter.Present(frame.data(), 1368, HRect(0, 0, 1368, 768));
  }
  ~RemoteFrame() override { HEnvironmentConfig::Instance().Reset(); }
  void Configure(const std::string& lines) {
    root.WriteFile(HIniProfile::kEnvConfigPath, "[CONFIG]\n" + lines);
    HEnvironmentConfig::Instance().Reset();
    HEnvironmentConfig::Instance().SetFile(HIniProfile::kEnvConfigPath);
    HEnvironmentConfig::Instance().Load();
  }
    int Snapshot(const char* password, const std::string& out) { return ViewerSnapshot(root, password, server.Port(), out); }
  TempRoot root;
  HHeadlessPresenter presenter;
  HRemoteFrameServer server{presenter};
  std::vector<uint32_t> frame;
};

TEST_F(RemoteFrame, AViewerWithThePasswordSeesThePresentedFrame) {
  ASSERT_TRUE(server.Start("Scan4vet"));
  ASSERT_GT(server.Port(), 0);
  const std::string shot = root.Path() + "/shot.jpg";
  ASSERT_EQ(Snapshot("Scan4vet", shot), 0);
  const std::vector<uint32_t> seen = PilRgbPixels(shot);
  ASSERT_EQ(seen.size(), frame.size());
  // JPEG's loss: every channel close, on average very close.
  int64_t total = 0;
  int32_t worst = 0;
  for (size_t i = 0; i < frame.size(); ++i)
    for (int shift : {0, 8, 16}) {
      const int32_t d = std::abs(static_cast<int32_t>((seen[i] >> shift) & 0xFF) - static_cast<int32_t>((frame[i] >> shift) & 0xFF));
      total += d;
      worst = std::max(worst, d);
    }
  EXPECT_LT(static_cast<double>(total) / (frame.size() * 3.0), 2.0);
  EXPECT_LT(worst, 48);

  const std::string refused = root.Path() + "/refused.jpg";
  EXPECT_NE(Snapshot("Scan4vex", refused), 0);
  EXPECT_FALSE(std::filesystem::exists(refused));
  server.Stop();
  EXPECT_FALSE(server.IsRunning());
}

TEST_F(RemoteFrame, TheServerTakesOnlyAnIpv4AddressAndAPassword) {
  EXPECT_FALSE(server.Start(""));
  Configure("RemoteDesktopPort=0\nRemoteDesktopAddress=::1\n");
  EXPECT_FALSE(server.Start("Scan4vet"));
  Configure("RemoteDesktopPort=0\nRemoteDesktopAddress=127.0.0.2\n");
  ASSERT_TRUE(server.Start("Scan4vet"));
  // Bound to 127.0.0.2: the loopback address 127.0.0.1 has no listener.
  EXPECT_NE(Snapshot("Scan4vet", root.Path() + "/other.jpg"), 0);
}

TEST(RemoteDesktopPassword, LettersAndDigitsOfOneToEight) {
  const struct {
    const char* password;
    const char* error;  // null: accepted
  } cases[] = {{"Scan4vet", nullptr},
               {"Scan-vet", "Password can only consists of letters of the alphabet and decimal digits."},
               {"", "The minimal length of password is 1."},
               {"Scan4vets", "The maximal length of password is 8."},
               {"7", nullptr}};
  for (const auto& c : cases) {
    const char* error = URemoteDesktopPasswordDlg::CheckPassword(c.password);
    EXPECT_EQ(std::string(error ? error : "-"), std::string(c.error ? c.error : "-")) << c.password;
  }
}

class RemoteDesktopItem : public WidgetHarness {
 protected:
  RemoteDesktopItem() {
    root.WriteFile(HIniProfile::kEnvConfigPath, "[CONFIG]\nRemoteDesktopPort=0\n");
    HEnvironmentConfig::Instance().SetFile(HIniProfile::kEnvConfigPath);
    HEnvironmentConfig::Instance().Load();
    manager = new HRemoteDesktopManager(App());
  }
  ~RemoteDesktopItem() override {
    delete manager;
    HEnvironmentConfig::Instance().Reset();
  }
  URemoteDesktopPasswordDlg* Dialog() {
    for (HObject* c = SystemLayer()->GetFirstChild(); c; c = c->IsLastChild() ? nullptr : c->NextSibling())
      if (auto* d = dynamic_cast<URemoteDesktopPasswordDlg*>(c)) return d;
    return nullptr;
  }
  void Toggle(std::vector<std::function<void()>> steps) {
    Script(std::move(steps));
    sender.SendMail(HRemoteDesktopManager::kId, HRemoteDesktopManager::kToggleMail, 0, 0);
    Settle();
  }
  TempRoot root;
  HObject sender;
  BoxTexts boxes{App()};
  HRemoteDesktopManager* manager;
};

TEST_F(RemoteDesktopItem, TheDialogsPasswordStartsTheSharingAndTheNextChoiceEndsIt) {
  // A password with a hyphen is refused and the dialog stays; Exit leaves.
  Toggle({[&] {
            ASSERT_NE(Dialog(), nullptr);
            Dialog()->GetPasswordEdit()->SetText("Scan-vet");
            HChildMessage run{URemoteDesktopPasswordDlg::kRun, WN_CLICK, 0, 0, 0};
            Dialog()->OnChildMail(run);
          },
          [&] {
            ASSERT_NE(Dialog(), nullptr);
            HChildMessage exit{URemoteDesktopPasswordDlg::kExit, WN_CLICK, 0, 0, 0};
            Dialog()->OnChildMail(exit);
          }});
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Password can only consists of letters of the alphabet and decimal digits."});
  EXPECT_FALSE(manager->IsRunning());

  Toggle({[&] {
    ASSERT_NE(Dialog(), nullptr);
    Dialog()->GetPasswordEdit()->SetText("Scan4vet");
    HChildMessage run{URemoteDesktopPasswordDlg::kRun, WN_CLICK, 0, 0, 0};
    Dialog()->OnChildMail(run);
  }});
  ASSERT_TRUE(manager->IsRunning());
  EXPECT_EQ(ViewerSnapshot(root, "Scan4vet", manager->Port(), root.Path() + "/screen.jpg"), 0);
  EXPECT_NE(ViewerSnapshot(root, "Scan4veX", manager->Port(), root.Path() + "/refused.jpg"), 0);

  // Running: the item asks, "Cancel" keeps it, "OK" ends it.
  boxes.texts.clear();
  boxes.answer = DIALOG_CANCEL;
  Toggle({});
  EXPECT_EQ(boxes.texts,
            std::vector<std::string>{"Remote Desktop Service is running, no client has connected, do you want to end the service?"});
  EXPECT_TRUE(manager->IsRunning());
  boxes.answer = DIALOG_OK;
  Toggle({});
  EXPECT_FALSE(manager->IsRunning());
}

}  // namespace
