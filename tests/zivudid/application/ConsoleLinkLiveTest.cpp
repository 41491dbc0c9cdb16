// The engineering console in the whole running program on the simulated
// probe: a service PC's client (Python) connects to the command link the
// settings switch on and sends a test script; the depth it steps is the
// depth the front end works with and the B picture's axis shows.
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AppFixture.h"
#include "support/RunProgram.h"
#include "zivudid/application/UltraSys/FeConsole/HFeNetServer.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HMemSimIO.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/views/HDispModeLayouting.h"
#include "zivudid/component/imaging/views/HImageAxes.h"
#include "zivudid/component/imaging/views/HImageViews.h"

namespace {

void WithConsoleLink(const TempRoot& root) {
  AppFixture::WithProbeData(root);
  root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini",
                 "[CONFIG]\nFE_CONSOLE_ADDRESS=127.0.0.1\nFE_CONSOLE_PORT=0\n");
  HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
}

class ConsoleLinkLive : public AppFixture {
 protected:
  ConsoleLinkLive() : AppFixture(WithConsoleLink) {}

  // The client's reply lines; the program runs on while it talks.
  std::vector<std::string> Send(const std::string& message) {
    const std::vector<std::string> args{Python3(), std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/fe_console_client.py",
                                        std::to_string(HFeNetServer::GetInstance().GetPort()), message};
    std::atomic<bool> done{false};
    ProgramResult result;
    std::thread client([&] {
      result = RunProgram(args);
      done = true;
    });
    EXPECT_TRUE(Eventually([&] { return done.load(); }, 60));
    client.join();
    std::vector<std::string> lines;
    std::istringstream in(result.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  static HBImageView* BView() { return dynamic_cast<HBImageView*>(FindObjectById(VIEW_ID_SINGLE_B)); }
};

TEST_F(ConsoleLinkLive, AScriptFromThePcStepsTheDepthTheFrontEndAndTheAxisUse) {
  Pump();
  ASSERT_TRUE(HFeNetServer::GetInstance().IsListening());
  ASSERT_TRUE(BView() && BView()->GetBProxy() && BView()->GetDepthAxis());
  const int32_t level = GetFeParaInfo().DisplayH_Level;
  const float depth = BView()->GetBProxy()->GetDepthValue();

  EXPECT_EQ(Send("F7F7F7F7:text:#HDepth ADD 2\\r\\n#CMDWriteReg 0x8000 0x12"),
            (std::vector<std::string>{"MSG F7F7F7F7 19 text=Script Cmd Run Ok!", "EOF"}));
  Pump();
  EXPECT_EQ(GetFeParaInfo().DisplayH_Level, level + 2);
  EXPECT_GT(BView()->GetBProxy()->GetDepthValue(), depth);
  EXPECT_TRUE(BView()->GetDepthAxis()->GetVerticalAxis()->IsShownFlag());
  EXPECT_EQ(HMemSimIO::GetInstance().ReadWord(0x8000), 0x12u);

  // Back again, as the next test's program expects the preset's depth.
  EXPECT_EQ(Send("F7F7F7F7:text:#HDepth SUB 2"),
            (std::vector<std::string>{"MSG F7F7F7F7 19 text=Script Cmd Run Ok!", "EOF"}));
  Pump();
  EXPECT_EQ(GetFeParaInfo().DisplayH_Level, level);
  EXPECT_EQ(BView()->GetBProxy()->GetDepthValue(), depth);
}

}  // namespace
