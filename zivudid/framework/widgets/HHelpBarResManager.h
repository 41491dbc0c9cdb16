#pragma once
// The help-bar resource manager (object 17): it owns the help bar and shows
// the text of whichever request owns it; besides the arbitrated requests it
// shows short-lived texts published with mail 118, and it releases a request
// on its owner's behalf after a delay.
#include <cstdint>

#include "src/kernel/HInterrupt.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"

class HHelpBar;

constexpr int32_t HELP_BAR_ID = 20;
constexpr int32_t HELP_BAR_MAIL_TRANSIENT = 118;

class HHelpBarManagerAlarmee : public HInterrupt {
 public:
  void OnInterrupt() override;
  HObject* target = nullptr;
};

class HHelpBarResManager : public HResManager {
 public:
  // The apply parameter of a request whose text is shown as it is; with 1
  // only the status texts are shown.
  static constexpr int32_t kPromptParam = 2;
  explicit HHelpBarResManager(HObject* parent);
  ~HHelpBarResManager() override;
  void OnMail(HMessage& record) override;
  intptr_t Apply(const ResUserInfo& request) override;
  void NotifyLost(const ResUserInfo& previous, const ResUserInfo& current) override;
  void NotifyGained(const ResUserInfo& previous, const ResUserInfo& current) override;
  void PublishOwner() override;

  HHelpBar* GetHelpBar() const { return m_bar; }
  bool IsTransientShown() const { return m_transientShown; }
  HHelpBarManagerAlarmee& GetAlarmee() { return *m_alarmee; }

 private:
  void ShowRequest(const ResUserInfo& request);
  void ClearBar();

  HHelpBar* m_bar;  // a child of the system layer
  HHelpBarManagerAlarmee* m_alarmee;
  int32_t m_ticks = 0;
  bool m_transientShown = false;
};

// The request of an object: apply with a text (1: granted) and release.
intptr_t ShowHelpBarText(HObject* sender, const char* text);
// The sender's prompt on the help bar, while its request holds the bar.
intptr_t ShowHelpBarPrompt(HObject* sender, const char* text);
void ClearHelpBarText(HObject* sender);
