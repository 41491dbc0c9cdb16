#pragma once
// The touch screen on the headless desktop: a temporary drive tree with the
// switch and TGC files named in the configuration, the touch looks, the
// project option on, and a system keyboard that records every key it is
// given before it types it.
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "support/TempRoot.h"
#include "zivudid/application/Gui/TouchScreen/HTouchManager.h"
#include "zivudid/framework/simulator/HSystemKeyboard.h"
#include "zivudid/framework/widgets/HWidget.h"

class RecordingKeyboard : public HSystemKeyboard {
 public:
  void KeyEvent(uint8_t vk, bool up) override {
    events.push_back(std::to_string(vk) + (up ? "u" : "d"));
    HSystemKeyboard::KeyEvent(vk, up);
  }
  // "65d 65u ..."; the record starts again.
  std::string Take();
  std::vector<std::string> events;
};

// Records the mails a fixed object receives: "mail/param".
class MailRecorder : public HObject {
 public:
  MailRecorder(HObject* parent, int32_t id) : HObject(parent, id) {}
  void OnMail(HMessage& r) override;
  std::vector<std::string> mails;
  intptr_t answer = 0;
};

class TouchTest : public WidgetHarness {
 protected:
  static constexpr const char* kSwitchFile = "C:\\T7\\USERDATA\\TouchKBSwitch.dat";
  static constexpr const char* kTgcFile = "C:\\T7\\USERDATA\\TgcSetting.dat";
  static constexpr int32_t kTgcX = 1100, kTgcY = 40;
  TouchTest();
  ~TouchTest() override;
  void MakeManager();
  // The keyboard and the switch belong to the view's tree, not to the
  // manager: they go with it here so that the next manager gets their ids.
  void DropManager();
  intptr_t Mail(int32_t mail, uint16_t param, intptr_t data = 0) {
    return App()->SendMail(TOUCH_KEYBOARD_MANAGER_ID, mail, param, data);
  }
  std::string FileBytes(const char* path) const;
  // A touch-screen mail (press 0x403a, release 0x403b) at a screen point,
  // through the touch input manager.
  void Touch(int32_t mail, int32_t x, int32_t y);

  TempRoot root;
  RecordingKeyboard keys;
  HTouchManager* manager = nullptr;
};
