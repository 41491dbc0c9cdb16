// The remote desktop's in-process screen sharing seen by a real viewer:
// vncsnapshot with the right password gets the presented frame (JPEG, read
// by PIL, within its loss); with a wrong one it gets nothing. The server
// listens on the configured address only.
#include <gtest/gtest.h>
extern "C" {
#include <rfb/rfbproto.h>
}

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "src/kernel/HEnvironmentConfig.h"
#include "support/PilPixels.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/maintenance/HRemoteFrameServer.h"
#include "zivudid/framework/commontool/HIniProfile.h"
#include "zivudid/framework/simulator/HPresenter.h"

namespace {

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
  // vncsnapshot with a password file of the viewer's own form.
  int Snapshot(const char* password, const std::string& out) {
    std::string file = root.Path() + "/passwd";
    std::filesystem::remove(file);
    std::string text = password;
    EXPECT_EQ(rfbEncryptAndStorePasswd(text.data(), file.data()), 0);
    return RunProgram({"vncsnapshot", "-quiet", "-passwd", file, "-quality", "100", "127.0.0.1::" + std::to_string(server.Port()),
                       out},
                      "", {}, true)
        .status;
  }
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

}  // namespace
