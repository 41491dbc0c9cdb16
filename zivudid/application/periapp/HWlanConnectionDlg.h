#pragma once
// The small modal dialog shown while the system joins a wireless probe's
// network: one line of text, a seconds countdown and Cancel. It ends with
// DIALOG_OK_ID when the WLAN manager reports the network joined (mail 666,
// code 1) or after kTimeoutTicks idle mails, and with DIALOG_CANCEL_ID on
// Cancel or a failure (codes 3 and 10); the manager then gives the attempt
// up. The countdown and the time-out count idle mails, not milliseconds.
#include <cstdint>

#include "zivudid/framework/widgets/HBaseDialog.h"

class HLabel;

class HWlanConnectionDlg : public HBaseDialog {
 public:
  static constexpr int32_t kWidth = 584, kHeight = 142;
  static constexpr int32_t kCancelId = 0x8000, kTextId = 0x8001, kCountdownId = 0x8002;
  static constexpr uint32_t kStepTicks = 100, kTimeoutTicks = 600;
  static constexpr int32_t kCountdownStart = 6;

  explicit HWlanConnectionDlg(HObject* parent = nullptr);
  ~HWlanConnectionDlg() override;
  const char* GetClassName() const override { return "HWlanConnectionDlg"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  HLabel* Countdown() const { return m_countdown; }

 private:
  void Layout();
  void OnIdleTick();
  uint32_t m_ticks = 0;
  int32_t m_countdownValue = kCountdownStart;
  HLabel* m_countdown = nullptr;
};
