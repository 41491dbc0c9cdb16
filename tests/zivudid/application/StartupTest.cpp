#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "graphics/src/HCharsetCodec.h"
#include "AppFixture.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HInputQueues.h"
#include "src/kernel/HInterrupt.h"
#include "support/TempRoot.h"
#include "zivudid/application/HZivudidApp.h"
#include "zivudid/application/look/HLanguageFiles.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/imaging/views/HCinePlayParaTable.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HStopwatch.h"
#include "zivudid/framework/commontool/ui/HThumbCtrl.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/ime/HChnVocabularyFinder.h"
#include "zivudid/application/shellbase/HResultServer.h"
#include "zivudid/peripheral/file/HWinFile.h"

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
    // The language folder is read from the configuration once a process:
    // the programs started after this one read the shipped configuration,
    // which names none.
    LanguageFolder::Instance().SetFolder(LanguageFolder::kDefaultFolder);
    HEnvironmentConfig::Instance().Reset();
    InstallCommonTimer(nullptr);
    ResetInputQueues();
    ResetObjectIds();
  }
  TempRoot root;
  SimulatedProbeKnown probeData;
};

TEST_F(Startup, BuildsTheObjectTreeWithItsWellKnownObjectsAndTakesItDown) {
  // A French language file beside the configuration that names it.
  root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\nNLS_DIR=D:\\nls\n");
  root.WriteFile("C:\\Corbanite\\app\\exe\\nls\\ustrlib_french.nls",
                 std::string("Online help\0Aide en ligne\0", 26));
  HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");

  auto* app = new HZivudidApp;
  app->Init();
  for (int32_t id : {1, 2, 5, 9, 10, 11, 12, 13, 14, 19, 27, 45, 863, 865, 3562})
    EXPECT_NE(FindObjectById(id), nullptr) << "object " << id;
  // The imaging side hears the end of every change batch.
  const int32_t applied = HCinePlayParaTable::Instance().GetApplyCount();
  { HChiefChangeScope batch; }
  EXPECT_EQ(HCinePlayParaTable::Instance().GetApplyCount(), applied + 1);
  EXPECT_EQ(app->GetModalEnable(), 1);
  EXPECT_NE(app->GetUiInputSource(), nullptr);
  // Edit texts reach the input area's Chinese word finder (Chinese texts
  // are GB18030, the Chinese installation's code page).
  int32_t first = 0, end = 0;
  HCharsetCodecRegistry::Instance().SelectForLanguage(13);
  HVocabularyFinder::Instance().FindWord("\xC4\xE3\xBA\xC3", 1, nullptr, first, end);
  EXPECT_NE(dynamic_cast<HChnVocabularyFindStrategy*>(HVocabularyFinder::Instance().GetStrategy()), nullptr);
  HCharsetCodecRegistry::Instance().SelectForLanguage(1);
  // Thumbnail grids can tell clips from single pictures.
  ASSERT_NE(HThumbCtrl::GetMultiFrameChecker(), nullptr);
  EXPECT_TRUE(HThumbCtrl::GetMultiFrameChecker()->IsMultiFrame("D:\\Exam", "LOOP.MFR"));
  EXPECT_FALSE(HThumbCtrl::GetMultiFrameChecker()->IsMultiFrame("D:\\Exam", "IMG.BMP"));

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


// The result window answers the result server through the process-wide
// server: the one the application starts must be that one.
TEST_F(Startup, TheResultServerTheApplicationStartsIsTheOneAnswersReach) {
  const uint16_t port = FreeLoopbackPort();
  ASSERT_NE(port, 0);
  root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini",
                 "[CONFIG]\nRESULT_SERVER_PORT=" + std::to_string(port) + "\n");
  HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
  auto* app = new HZivudidApp;
  app->Init();
  EXPECT_TRUE(ResultServerInstance().IsRunning());
  EXPECT_EQ(ResultServerInstance().GetPort(), port);
  app->ReleaseUiSources();
  delete app;
  EXPECT_FALSE(ResultServerInstance().IsRunning());
}

// The preset folder's key comes from the configuration, the former fixed
// key when the configuration names none.
TEST_F(Startup, ThePresetFolderKeyIsTakenFromTheConfiguration) {
  struct Case {
    const char* config;
    uint8_t key;
  } cases[] = {{"[CONFIG]\n", kDefaultPresetScrambleKey},
               {"[CONFIG]\nPresetScrambleKey=0x3C\n", 0x3C},
               {"[CONFIG]\nPresetScrambleKey=77\n", 77},
               {"[CONFIG]\nPresetScrambleKey=0x1FF\n", kDefaultPresetScrambleKey}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    SetPresetScrambleKey(0);
    HEnvironmentConfig::Instance().Reset();
    root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", c.config);
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    auto* app = new HZivudidApp;
    app->Init();
    EXPECT_EQ(GetPresetScrambleKey(), c.key);
    app->ReleaseUiSources();
    delete app;
    ResetObjectIds();
  }
  SetPresetScrambleKey(kDefaultPresetScrambleKey);
}

}  // namespace
