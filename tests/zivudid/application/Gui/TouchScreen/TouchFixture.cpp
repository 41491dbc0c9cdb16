#include "TouchFixture.h"

#include <fstream>
#include <sstream>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/application/Gui/TouchScreen/HTGCDialog.h"
#include "zivudid/application/Gui/TouchScreen/HTouchKeyBoard.h"
#include "zivudid/application/Gui/TouchScreen/HTouchUIDelegates.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/framework/simulator/HInputEventRing.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HUIManager.h"

std::string RecordingKeyboard::Take() {
  std::string out;
  for (const std::string& e : events) out += (out.empty() ? "" : " ") + e;
  events.clear();
  return out;
}

void MailRecorder::OnMail(HMessage& r) {
  mails.push_back(std::to_string(r.mailId) + "/" + std::to_string(r.param));
  r.result = answer;
}

TouchTest::TouchTest() {
  root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini",
                 std::string("[CONFIG]\nTK_SWITCH_PATH=") + kSwitchFile + "\nTGCSETTING_PATH=" + kTgcFile +
                     "\nCHINESEUSERINDEXPATH=C:\\USER\\IME\\cnindex.dat\n"
                     "CHINESEUSERDICTPATH=C:\\USER\\IME\\cndict.dat\n");
  HEnvironmentConfig::Instance().Reset();
  HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
  HEnvironmentConfig::Instance().Load();
  RegisterTouchDelegates(HUIManager::Instance());
  HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
  for (const auto& [key, value] : {std::pair{"TGC_PANEL_X", kTgcX}, {"TGC_PANEL_Y", kTgcY},
                                   {"BODYMARK_PANEL_X", 1048}, {"BODYMARK_PANEL_Y", 60},
                                   {"MEAS_PANEL_X", 1000}, {"MEAS_PANEL_Y", 70}, {"SliderBarBlock_Heigh", 20}})
    layout.SetValue(key, value);
  HProjectOption::GetInstance().SetNumber(PROJECT_OPTION_TOUCH_SCREEN, 1);
  HProbeLink::GetInstance().SetLinkType(0);
  GetTgcArray().fill(TGC_DEFAULT_VALUE);
  InstallSystemKeyboard(&keys);
  ResetInputRing();
}

TouchTest::~TouchTest() {
  InstallSystemKeyboard(nullptr);
  HProjectOption::GetInstance().SetNumber(PROJECT_OPTION_TOUCH_SCREEN, 0);
  HProbeLink::GetInstance().SetLinkType(0);
  HEnvironmentConfig::Instance().Reset();
  ResetInputRing();
}

void TouchTest::MakeManager() {
  manager = new HTouchManager(Screen());
  Settle();
}

void TouchTest::DropManager() {
  delete manager->GetKeyboard();
  delete manager->GetSwitchButton();
  delete manager;
  manager = nullptr;
}

std::string TouchTest::FileBytes(const char* path) const {
  std::ifstream in(root.Host(path), std::ios::binary);
  if (!in) return "absent";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void TouchTest::Touch(int32_t mail, int32_t x, int32_t y) {
  App()->PostMail(TOUCH_MANAGER_ID, mail, 0, PackData(y, x));
  Settle();
}
