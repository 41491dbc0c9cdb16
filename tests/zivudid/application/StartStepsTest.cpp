// The peripheral's and the platform's start steps, each on its own: the
// saved brightness and the panel's start, and the notice of an update that
// stopped half-way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "support/TempRoot.h"
#include "zivudid/application/HZivudidApp.h"
#include "zivudid/application/periapp/brightness/HBrightnessSetting.h"
#include "zivudid/framework/commontool/HIniProfile.h"
#include "zivudid/framework/widgets/HCommonDlgManager.h"

namespace {

class MailLog : public HObject {
 public:
  explicit MailLog(int32_t id) : HObject(nullptr, id) {}
  void OnMail(HMessage& r) override {
    mails.push_back(r.mailId);
    if (auto* info = reinterpret_cast<MUFBoxInfo*>(r.data); info && r.mailId == COMMON_DLG_MAIL_WARNING) {
      texts.push_back(info->GetText());
      delete info;  // message records are taken over
    }
  }
  std::vector<int32_t> mails;
  std::vector<std::string> texts;
};

class StartSteps : public ::testing::Test {
 protected:
  StartSteps() {
    ResetObjectIds();
    RecordApplicationThread();
    HEnvironmentConfig::Instance().Reset();
  }
  ~StartSteps() override {
    HEnvironmentConfig::Instance().Reset();
    SetApplicationThreadId(0);
    ResetObjectIds();
  }
  void Configure(const std::string& lines) {
    root.WriteFile(HIniProfile::kEnvConfigPath, "[CONFIG]\n" + lines);
    HEnvironmentConfig::Instance().SetFile(HIniProfile::kEnvConfigPath);
    HEnvironmentConfig::Instance().Load();
  }
  TempRoot root;
};

TEST_F(StartSteps, TheSavedBrightnessIsAppliedAndThePanelStarts) {
  Configure("BRIGHTNESS_PATH=C:\\\\data\\\\bright.bin\n");
  struct Case {
    std::string bytes;
    int32_t level;  // what the setting holds afterwards
  };
  const Case cases[] = {{std::string("\x07\x00\x00\x00", 4), 7},
                        {std::string("\xff\xff\xff\xff", 4), 0},  // none saved
                        {std::string("\x09\x00", 2), 0}};         // short file
  for (const Case& c : cases) {
    GetBrightnessSetting().SetLevel(0);
    root.WriteFile("C:\\data\\bright.bin", c.bytes);
    MailLog panel(10);
    HObject machine;
    HZivudidPeripheral peripheral(&machine);
    peripheral.Start();
    EXPECT_EQ(GetBrightnessSetting().GetLevel(), c.level);
    ASSERT_FALSE(panel.mails.empty());
    EXPECT_EQ(panel.mails.back(), 517);
    EXPECT_EQ(panel.mails.size(), c.level ? 2u : 1u);  // the level goes to the panel first
  }
}

TEST_F(StartSteps, OnlyAnUnfinishedUpdateIsPointedOut) {
  Configure("UpdateStrategyFile=C:\\\\update\\\\strategy.ini\n");
  for (const char* status : {"NO_COMPLETE", "UPDATE_COMPLETE", "UPDATE_ERRO", ""}) {
    root.WriteFile("C:\\update\\strategy.ini",
                   std::string("[UpdateStrategy]\nStrategyStatus=") + status + "\nAttribute=Local\n");
    MailLog boxes(COMMON_DLG_MANAGER_ID);
    HObject machine;
    HZivudidPlatform platform(&machine);
    platform.Start();
    EXPECT_EQ(boxes.texts.size(), std::string(status) == "NO_COMPLETE" ? 1u : 0u) << status;
  }
}

}  // namespace
