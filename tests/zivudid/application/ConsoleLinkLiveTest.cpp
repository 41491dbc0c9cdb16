// The engineering console in the whole running program on the simulated
// probe: a service PC's client (Python) connects to the command link the
// settings switch on and sends a test script; the depth it steps is the
// depth the front end works with and the B picture's axis shows. A service
// engineer's parameter dump over the same link holds the scan's values.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "support/ConsoleClient.h"
#include "zivudid/application/UltraSys/FeConsole/HFeNetServer.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HMemSimIO.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/framework/commontool/ui/HShell.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/views/HDispModeLayouting.h"
#include "zivudid/component/imaging/views/HImageAxes.h"
#include "zivudid/component/imaging/views/HImageViews.h"

namespace {

void WithConsoleLink(const TempRoot& root) {
  AppFixture::WithProbeData(root);
  root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini",
                 "[CONFIG]\nFE_CONSOLE_ADDRESS=127.0.0.1\nFE_CONSOLE_PORT=0\nPresetTempDir=C:\\Corbanite\\app\\exe\\\n");
  HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
}

class ConsoleLinkLive : public AppFixture {
 protected:
  ConsoleLinkLive() : AppFixture(WithConsoleLink) {}

  // The client's reply lines; the program runs on while it talks.
  std::vector<std::string> Send(const std::vector<std::string>& messages) {
    return RunConsoleClient(HFeNetServer::GetInstance().GetPort(), messages, [&](const std::atomic<bool>& done) {
      EXPECT_TRUE(Eventually([&] { return done.load(); }, 60));
    });
  }

  static HBImageView* BView() { return dynamic_cast<HBImageView*>(FindObjectById(VIEW_ID_SINGLE_B)); }
};

TEST_F(ConsoleLinkLive, AScriptFromThePcStepsTheDepthTheFrontEndAndTheAxisUse) {
  Pump();
  ASSERT_TRUE(HFeNetServer::GetInstance().IsListening());
  ASSERT_TRUE(BView() && BView()->GetBProxy() && BView()->GetDepthAxis());
  const int32_t level = GetFeParaInfo().DisplayH_Level;
  const float depth = BView()->GetBProxy()->GetDepthValue();

  // Without the service login the script reaches nothing.
  const std::vector<std::string> script{"F7F7F7F7:text:#HDepth ADD 2\\r\\n#CMDWriteReg 0x8000 0x12"};
  EXPECT_EQ(Send(script), (std::vector<std::string>{"MSG F7F7F7F7 17 text=Invalid command.", "EOF"}));
  Pump();
  EXPECT_EQ(GetFeParaInfo().DisplayH_Level, level);
  EXPECT_EQ(HMemSimIO::GetInstance().ReadWord(0x8000), 0u);
  SetServiceShellAllowed(true);
  EXPECT_EQ(Send(script), (std::vector<std::string>{"MSG F7F7F7F7 19 text=Script Cmd Run Ok!", "EOF"}));
  Pump();
  EXPECT_EQ(GetFeParaInfo().DisplayH_Level, level + 2);
  EXPECT_GT(BView()->GetBProxy()->GetDepthValue(), depth);
  EXPECT_TRUE(BView()->GetDepthAxis()->GetVerticalAxis()->IsShownFlag());
  EXPECT_EQ(HMemSimIO::GetInstance().ReadWord(0x8000), 0x12u);

  // Back again, as the next test's program expects the preset's depth.
  EXPECT_EQ(Send({"F7F7F7F7:text:#HDepth SUB 2"}),
            (std::vector<std::string>{"MSG F7F7F7F7 19 text=Script Cmd Run Ok!", "EOF"}));
  Pump();
  EXPECT_EQ(GetFeParaInfo().DisplayH_Level, level);
  EXPECT_EQ(BView()->GetBProxy()->GetDepthValue(), depth);

  SetServiceShellAllowed(false);
  // The dump is a service command: refused without the service login.
  // A line's answer comes with the probe that ends the exchange.
  const std::vector<std::string> dump{"F1F1F1F1:line:saveimgparam", "F3F3F3F3:hex:"};
  EXPECT_EQ(Send(dump), (std::vector<std::string>{"MSG F1F1F1F1 17 text=Invalid command.",
                                                  "MSG F3F3F3F3 11 text=NetConnect", "EOF"}));
  SetServiceShellAllowed(true);
  EXPECT_EQ(Send(dump), (std::vector<std::string>{"MSG F1F1F1F1 4 text=OK.", "MSG F3F3F3F3 11 text=NetConnect", "EOF"}));
  SetServiceShellAllowed(false);
  // The read thread wrote B's pair before the answer came: the values the
  // scan runs with, under their field names.
  const HBcFePara& bc = HFeImgParam::GetInstance().m_Bc;
  const std::string fe = root.ReadFile("C:\\Corbanite\\app\\exe\\ParamDump\\BC_fe_param.txt");
  for (const std::string& line : {"BLineCount = " + std::to_string(bc.BLineCount) + "\r\nBFrmK = " +
                                      std::to_string(bc.BFrmK) + "\r\n",
                                  std::string("\r\nm_ScanAngle:\r\nm_ScanAngle[0] = ")})
    EXPECT_NE(fe.find(line), std::string::npos) << line << fe.substr(0, 200);
  const std::string be = root.ReadFile("C:\\Corbanite\\app\\exe\\ParamDump\\BC_be_param.txt");
  EXPECT_NE(be.find("m_ColorOn = 0\r\n"), std::string::npos) << be.substr(0, 200);
  EXPECT_NE(be.find("m_DisplayRect:\r\nleft:"), std::string::npos);
  // The live image: its window on, its B picture shown, from its first
  // line, with the B degree value a fresh image has.
  for (const char* line : {"m_WindowOn = 1\r\n", "\r\nm_BOn = 1\r\n", "\r\nm_BScanStartLineNo = 0\r\n",
                           "\r\nm_B_Degree = 1\r\n"})
    EXPECT_NE(be.find(line), std::string::npos) << line << be.substr(0, 400);
  EXPECT_FALSE(std::filesystem::exists(root.Host("C:\\Corbanite\\app\\exe\\ParamDump\\PW_fe_param.txt")))
      << "only what runs is dumped";
}

}  // namespace
