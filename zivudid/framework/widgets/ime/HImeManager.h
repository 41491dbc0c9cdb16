#pragma once
// The input method manager (object 5): every typed key passes it on its
// way to the focused widget. One language state, made from the system
// language, decides which input methods exist and what the switch key does.
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/widgets/HImeBar.h"

class HUserCnDict;
class HUserEnDict;

// Pass-through: ordinary keys reach the widget, left-Alt combinations not.
class HDumbIme : public HImeBase {
 public:
  explicit HDumbIme(HObject* parent) : HImeBase(parent, -1) {}
  const char* GetClassName() const override { return "HDumbIme"; }
  int32_t ProcessKey(HMessage& key) override { return (key.param >> 8) & 0x10 ? 1 : 0; }
  const char* GetResult() override { return nullptr; }
};

class HImeManager : public HAbstractImeManager {
 public:
  static constexpr int32_t kObjectId = IME_MANAGER_ID;
  explicit HImeManager(HObject* parent);
  ~HImeManager() override;
  const char* GetClassName() const override { return "HImeManager"; }

  void SwitchToEnglish() override;
  void SwitchToPassThrough() override;
  void CloseInput() override;
  void SetLanguage(HMessage& mail) override;
  void ToggleInput() override;

  // Deletes the shown bar and the current input method, then makes the new
  // one current.
  void ReplaceInputMethod(HImeBase* ime);
  // Mail 12 to its subscribers: parameter 0 after a switch, 4 with the
  // indicator after a toggle.
  void PublishSwitch(const char* icon = nullptr, const char* caption = nullptr);
};

// Language codes of IME_MAIL_SET_LANGUAGE.
enum HImeLanguage : int32_t { IME_LANG_ENGLISH = 1, IME_LANG_CHINESE = 13, IME_LANG_SWEDISH = 16 };

// The record of mail 12 with parameter 4.
struct HImeSwitchRecord {
  const char* icon;
  const char* caption;
};

class HEnglishImeState : public HLanguageState {
 public:
  using HLanguageState::HLanguageState;
  void Enter() override;
  void Toggle() override {}
  void SwitchToEnglish() override;
  void SwitchToPassThrough() override;
};

class HChineseImeState : public HLanguageState {
 public:
  using HLanguageState::HLanguageState;
  void Enter() override;
  void Toggle() override;
  void SwitchToEnglish() override;
  void SwitchToPassThrough() override;
};

class HEuropeanImeState : public HLanguageState {
 public:
  HEuropeanImeState(HAbstractImeManager* manager, int32_t language)
      : HLanguageState(manager), m_nLanguage(language) {}
  void Enter() override;
  void Toggle() override;
  void SwitchToEnglish() override {}
  void SwitchToPassThrough() override {}

 private:
  int32_t m_nLanguage;
};

// The input methods the states make, with the bar control as parent.
HImeBase* CreateEnglishIme(HObject* barCtrl);
HImeBase* CreatePinYinIme(HObject* barCtrl);
