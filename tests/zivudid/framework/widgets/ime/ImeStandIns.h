#pragma once
// Stand-ins for what the input methods talk to: the IME bar control and
// the dialog manager that shows their warning boxes; and a pinyin map for
// one test.
#include <functional>
#include <string>
#include <vector>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HObject.h"
#include "support/TempRoot.h"
#include "zivudid/framework/widgets/HCommonDlgManager.h"
#include "zivudid/framework/widgets/ime/HPinYinTool.h"

// Records the bar requests of a Chinese input method and keeps the caret in
// its code, as the real bar does.

class BarStandIn : public HObject {
 public:
  BarStandIn() : HObject(nullptr, HObject::AutoId{}) {}
  void OnChildNotify(HChildMessage& r) override {
    switch (r.mailId) {
      case 47: open = true; break;
      case 48: r.result = open ? 1 : 0; open = false; caret = 0; break;
      case 49: caret += static_cast<int32_t>(r.data); break;
      case 50: r.result = caret; break;
      case 51: line = r.data ? reinterpret_cast<const char*>(r.data) : ""; break;
      case 52: composition = reinterpret_cast<const char*>(r.data); break;
      case 81: caret = codeLength() - static_cast<int32_t>(r.data); break;
      case 82: caret = static_cast<int32_t>(r.data); break;
      default: break;
    }
  }
  std::function<int32_t()> codeLength;
  bool open = false;
  int32_t caret = 0;
  std::string line, composition;
};

// Records the texts of the warning boxes asked for.
class WarningBoxes : public HObject {
 public:
  WarningBoxes() : HObject(nullptr, COMMON_DLG_MANAGER_ID) {}
  void OnMail(HMessage& r) override {
    auto* info = reinterpret_cast<MUFBoxInfo*>(r.data);
    texts.push_back(info->GetText() ? info->GetText() : "");
    delete info;
  }
  std::vector<std::string> texts;
};

// A pinyin map of these bytes, named by a fresh configuration.
inline void ConfigurePinYinMap(const TempRoot& root, const std::string& map) {
  root.WriteFile("C:\\res\\map.txt", map);
  root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\npinyinmap=C:\\res\\map.txt\n");
  HEnvironmentConfig::Instance().Reset();
  HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
  HEnvironmentConfig::Instance().Load();
}

// Holds the pinyin tool's tables, read from the configured map, for one
// test. The tool's process-wide instance keeps a reference of its own from
// its first use on; that one is handed back once, so that each test reads
// its own map.
class PinYinMapScope {
 public:
  PinYinMapScope() {
    static const bool instanceReleased = [] {
      HPinYinTool::GetInstance();
      HPinYinTool::Unload();
      return true;
    }();
    (void)instanceReleased;
    HPinYinTool::Load();
  }
  ~PinYinMapScope() { HPinYinTool::Unload(); }
  PinYinMapScope(const PinYinMapScope&) = delete;
  PinYinMapScope& operator=(const PinYinMapScope&) = delete;
};
