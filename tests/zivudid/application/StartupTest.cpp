#include <gtest/gtest.h>

#include <string>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HInputQueues.h"
#include "src/kernel/HInterrupt.h"
#include "support/TempRoot.h"
#include "zivudid/application/HZivudidApp.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HStopwatch.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

// The help bar (object 17) is a later widget; a stand-in notes its texts.
class HelpBar : public HObject {
 public:
  explicit HelpBar(HObject* parent) : HObject(parent, 17) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == 0x4016) text = reinterpret_cast<const char*>(r.data);
  }
  std::string text;
};

class Startup : public ::testing::Test {
 protected:
  Startup() {
    ResetObjectIds();
    ResetInputQueues();
    HEnvironmentConfig::Instance().Reset();
    HMsgManager::ResetQuitFlagForTests();
  }
  ~Startup() override {
    UnloadLanguage();
    HEnvironmentConfig::Instance().Reset();
    InstallCommonTimer(nullptr);
    ResetInputQueues();
    ResetObjectIds();
  }
  TempRoot root;
};

TEST_F(Startup, BuildsTheObjectTreeWithItsWellKnownObjectsAndTakesItDown) {
  // A French language file beside the configuration that names it.
  root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\nNLS_DIR=D:\\nls\n");
  root.WriteFile("C:\\Corbanite\\app\\exe\\nls\\ustrlib_french.nls",
                 std::string("Online help\0Aide en ligne\0", 26));
  HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");

  auto* app = new HZivudidApp;
  app->Init();
  for (int32_t id : {1, 2, 9, 10, 11, 12, 13, 14, 19, 27, 45, 863})
    EXPECT_NE(FindObjectById(id), nullptr) << "object " << id;
  EXPECT_EQ(app->GetModalEnable(), 1);
  EXPECT_NE(app->GetUiInputSource(), nullptr);

  // English is loaded at start: the NLS folder has no English file, so texts
  // stay as they are; switching to French translates the UI centre's texts.
  EXPECT_FALSE(SelectLanguageFile(1, "C:\\Corbanite\\app\\exe\\nls"));
  EXPECT_TRUE(SelectLanguageFile(2, "C:\\Corbanite\\app\\exe\\nls\\"));
  EXPECT_FALSE(SelectLanguageFile(17, "C:\\Corbanite\\app\\exe\\nls"));
  // A recorder takes the help-bar manager's place under its id.
  delete FindObjectById(17);
  auto* bar = new HelpBar(app);  // the tree owns it
  app->SendMail(9, UI_MAIL_HELP_MODE, 0, 0);
  EXPECT_EQ(bar->text, "Aide en ligne");

  // A few passes of the loop run with the machine in place.
  for (int i = 0; i < 40; ++i) app->RunPass();

  app->ReleaseUiSources();
  EXPECT_EQ(FindObjectById(19), nullptr);  // the system timer went with the machine's tree
  EXPECT_EQ(ActiveTimerCount(), 0);
  delete app;
  EXPECT_EQ(FindObjectById(1), nullptr);
}

}  // namespace
