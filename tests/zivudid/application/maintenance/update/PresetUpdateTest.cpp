// The factory preset package ("PST") through its registration: the law
// files under their law names, the folder swapped in whole, factory.PSD a
// copy of the law's file (`cmp`), and a refused package leaving the preset
// folder as `diff -r` found it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HObject.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/maintenance/HBatchUpdate.h"
#include "zivudid/application/maintenance/update/HPresetUpdate.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/UpdateFrame/HUpdaters.h"

namespace {

constexpr const char* kPresets = "C:\\T7\\app\\Preset";

// The law store and the preset manager as far as the update asks them.
class Answers : public HObject {
 public:
  Answers(int32_t id, int32_t mail, intptr_t answer) : HObject(nullptr, id), m_mail(mail), answer(answer) {}
  void OnMail(HMessage& m) override {
    if (m.mailId == m_mail) {
      m.result = answer;
      ++asked;
    }
  }
  int32_t m_mail;
  intptr_t answer;
  int asked = 0;
};

class PresetPackage : public ::testing::Test {
 protected:
  PresetPackage() {
    root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini",
                   "[CONFIG]\nHardDisk_PRESET_Path=C:\\T7\\app\\Preset\\\nPRESET_CURRENT_PATH=C:\\T7\\Current\\\n");
    HEnvironmentConfig::Instance().Reset();
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HEnvironmentConfig::Instance().Load();
    RegisterUpdateTypes();
    root.WriteFile("C:\\T7\\app\\Preset\\factory.PSD", "old factory");
    root.WriteFile("C:\\T7\\app\\Preset\\Old.PSD", "old preset");
    root.WriteFile("C:\\T7\\Current\\user.PSD", "user");
  }
  ~PresetPackage() override {
    ClearUpdateSettingData();
    HComponentTable::Destroy();
    HEnvironmentConfig::Instance().Reset();
  }
  int32_t Run(const std::vector<HPackedFile>& files) {
    root.WriteFile("C:\\in\\presets.PST", MakePackedUpdateFile("PST", "5.0", files, kPresets));
    std::unique_ptr<HUpdate> u(FindUpdateSettingData(COMPONENT_PST, "C:\\in\\presets.PST"));
    if (!u) return -1;
    const int32_t checked = u->Check();
    if (checked != 0) return checked;
    const int32_t r = u->Run();
    reboot = u->NeedsReboot();
    return r;
  }
  bool Same(const std::string& a, const std::string& b) {
    return RunProgram({"cmp", root.Host(a), root.Host(b)}).status == 0;
  }
  bool Leftovers() {
    return std::filesystem::exists(root.Host("C:\\T7\\app\\Preset.old")) ||
           std::filesystem::exists(root.Host("C:\\TMP_UPDATE_PST")) ||
           std::filesystem::exists(root.Host("C:\\T7\\app\\TMP_UPDATE_PST"));
  }
  TempRoot root;
  Answers law{LAW_STORE_ID, MAIL_LAW_QUERY, 2}, manager{PRESET_MANAGER_ID, MAIL_INSTALL_FACTORY, 1};
  bool reboot = false;
  const std::vector<HPackedFile> package{{"Presets\\Law_CE.PSD", "CE presets"},
                                         {"Presets\\General.PSD", "general"},
                                         {"Region_SFDA.PSD", "SFDA presets"}};
};

TEST_F(PresetPackage, TheLawsFileBecomesFactoryPsdAndTheFolderIsNew) {
  ASSERT_EQ(Run(package), 0);
  EXPECT_EQ(root.ReadFile("C:\\T7\\app\\Preset\\CE.PSD"), "CE presets");
  EXPECT_EQ(root.ReadFile("C:\\T7\\app\\Preset\\SFDA.PSD"), "SFDA presets");
  EXPECT_EQ(root.ReadFile("C:\\T7\\app\\Preset\\Presets\\General.PSD"), "general");
  EXPECT_TRUE(Same("C:\\T7\\app\\Preset\\factory.PSD", "C:\\T7\\app\\Preset\\CE.PSD"));
  EXPECT_EQ(root.ReadFile("C:\\T7\\app\\Preset\\Version.txt"), "5.0");
  EXPECT_FALSE(std::filesystem::exists(root.Host("C:\\T7\\app\\Preset\\Old.PSD")));
  EXPECT_EQ(manager.asked, 1);
  // Nobody confirmed: the user's presets stay and no restart is asked for.
  EXPECT_EQ(root.ReadFile("C:\\T7\\Current\\user.PSD"), "user");
  EXPECT_FALSE(reboot);
  EXPECT_FALSE(Leftovers());
  // A law without a file of its own: factory.PSD goes.
  law.answer = 3;
  ASSERT_EQ(Run(package), 0);
  EXPECT_FALSE(std::filesystem::exists(root.Host("C:\\T7\\app\\Preset\\factory.PSD")));
  EXPECT_EQ(manager.asked, 2);
}

TEST_F(PresetPackage, ARefusedPackageLeavesThePresetFolderAsItWas) {
  std::filesystem::copy(root.Host("C:\\T7"), root.Path() + "/before", std::filesystem::copy_options::recursive);
  auto unchanged = [&] { return RunProgram({"diff", "-r", root.Path() + "/before", root.Host("C:\\T7")}).status == 0; };
  // A name out of the folder: refused while unpacking.
  EXPECT_EQ(Run({{"..\\..\\evil.PSD", "x"}, {"General.PSD", "g"}}), 41);
  EXPECT_TRUE(unchanged());
  // The law's file is missing from the preset folder after the swap: the
  // old folder comes back whole.
  law.answer = 0;
  EXPECT_EQ(Run(package), 44);
  EXPECT_TRUE(unchanged());
  EXPECT_FALSE(Leftovers());
  EXPECT_EQ(manager.asked, 0);
}

}  // namespace
