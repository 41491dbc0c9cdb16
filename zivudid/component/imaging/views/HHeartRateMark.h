#pragma once
// The heart near the top of the imaging screen while ECG scanning is on,
// with the heart rate beside it when the imaging preset asks for it and a
// rate is known ("%3d bpm"). It follows the ECG switch, the ECG monitor's
// rate and the frozen state through the imaging change sets; frozen, it
// keeps what it shows. A saved image asks for its state and a loaded one
// gives it back. Shown only while it holds the heart or the rate, so that
// it covers nothing on screens without ECG. Application thread only.
#include <cstdint>

#include "src/kernel/HStateMails.h"
#include "zivudid/application/UltraSys/Para/HECGScanPara.h"
#include "zivudid/component/imaging/cine/HCineFileContent.h"
#include "zivudid/component/imaging/views/HChangeInterestedViews.h"

class HSinglePtn;

class HHeartRateMark : public HChangeInterestedColorChangableWidget {
 public:
  static constexpr int32_t kObjectId = HEART_RATE_MARK_ID;
  // The changes it follows: the ECG switch (through the ECG image's link),
  // the monitor's rate valid flag and rate, the display modes' freeze.
  static constexpr int32_t kEcgSwitchChange = HECGScanSwitch::kTargetMailId, kRateValidChange = 1992,
                           kRateChange = 1994, kFrozenChange = FREEZE_MAIL_ANNOUNCE;
  static constexpr int32_t kStateMail = HEART_RATE_MAIL_STATE, kRestoreMail = HEART_RATE_MAIL_RESTORE;
  static constexpr uint32_t kHeartColour = 0xFF0000;
  static constexpr uint32_t kFillColour = 0x010101;

  HHeartRateMark(HObject* parent, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HHeartRateMark"; }
  void OnMail(HMessage& record) override;
  // A layer showing its items leaves the mark hidden while it holds nothing.
  bool CanShow() override;

  const HSinglePtn* GetHeart() const { return m_heart; }
  HColorChangableWidget* GetRateText() const { return m_rateText; }
  int32_t GetHeartRate() const { return m_heartRate; }
  bool IsEcgOn() const { return m_ecgOn != 0; }

  // What the ECG state, the rate and the preset give it now (not the
  // graph object's own Refresh, which lays it out).
  void RefreshMark();
  void ShowRate(bool show);
  void ShowHeart(bool show);

 private:
  // Shown exactly while it has something to show.
  void Present();

  HSinglePtn* m_heart = nullptr;
  HColorChangableWidget* m_rateText = nullptr;
  uint8_t m_ecgOn = 0;
  uint8_t m_rateValid = 0;
  int32_t m_heartRate = -1;
  uint8_t m_frozen = 0;
};
