#pragma once
// The warning shown, without buttons, while a batch run installs a policy,
// and the question a remote update asks once everything is fetched.
#include "zivudid/framework/widgets/HBaseDialog.h"

class HColorChangableWidget;
class HLabel;

class HTipDlg : public HBaseDialog {
 public:
  // Laid out for a screen of that size (the scanner's by default).
  explicit HTipDlg(int32_t screenWidth = 1368, int32_t screenHeight = 768);
  const char* GetClassName() const override { return "HTipDlg"; }
  HColorChangableWidget* GetTextWidget() const { return m_text; }

 private:
  HColorChangableWidget* m_text = nullptr;
};

// Asks whether the fetched update is installed; without an answer it goes
// on by itself after 1500 ticks of the mail loop (about 30 seconds).
class HUpdateConfirmDlg : public HBaseDialog {
 public:
  static constexpr int32_t kOkId = 0x8000, kCancelId = 0x8001, kQuestionId = 0x8002, kCountdownId = 0x8003;
  HUpdateConfirmDlg();
  ~HUpdateConfirmDlg() override;
  const char* GetClassName() const override { return "HUpdateConfirmDlg"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  HLabel* GetCountdownLabel() const { return m_countdownLabel; }
  int32_t GetCountdown() const { return m_countdown; }

 private:
  int32_t m_countdown = 1500;
  HLabel* m_countdownLabel = nullptr;
};
