#pragma once
// The biopsy guide controller (object 3782). It masks the "Biopsy" item
// unless a live B image's probe takes a bracket; carries the user through
// the biopsy mode (run mode 6 with the menu, the Exit key heard) and the
// verify mode (the calibrator, which saves, takes the factory values or
// restores the stored calibration); switches the guide display (live: the
// bracket parameter's, frozen: the image's own); reminds once after a probe
// change or reset to verify the guide; shows the "Biopsy" dialog while a
// guide is shown; and passes the bracket and channel choices on to the
// bracket parameter. Application thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "src/kernel/HInterrupt.h"
#include "src/kernel/HObject.h"
#include "src/kernel/HResManager.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/component/imaging/image/HBCImgBiopsyParams.h"
#include "zivudid/component/imaging/image/HPunctureTexts.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

class HBCImgQueryProxy;
class HPunctureCalibrateDialog;
class HPunctureDialog;
class HPuncture;

// The biopsy guide's state, one for the process: mode 0 none, 1 biopsy,
// 2 verify, and the verify reminder.
class HPunctureCurrentStatus {
 public:
  virtual ~HPunctureCurrentStatus() = default;
  static HPunctureCurrentStatus& Get();
  int32_t mode = 0;
  uint8_t reminderArmed = 0;
  uint8_t guideOnLive = 0;
  uint8_t guideOnLiveBefore = 0;
  uint8_t reminderForced = 0;
};

// Clears the help bar's notice five seconds after it was put there.
class HPunctureInfoAlarmee : public HAsyncTimerForUISC {
 public:
  static constexpr uint32_t kPeriod = 5000000;
  explicit HPunctureInfoAlarmee(HPuncture* owner) : m_owner(owner) {}
  void OnTimer() override;

 private:
  HPuncture* m_owner;
};

// The verify mode: the function mask, the saved channel and display, and
// on leaving the question whether to keep changed calibration values.
class HPunctureCalibrate : public HObject {
 public:
  // Asked of the imaging root: the items left usable while verifying.
  static constexpr int32_t kVerifyKeys = 4056;
  explicit HPunctureCalibrate(HObject* parent);
  ~HPunctureCalibrate() override;
  const char* GetClassName() const override { return "HPunctureCalibrate"; }
  void OnMail(HMessage& record) override;
  void EnterVerify();
  void ExitVerify();
  void SetVerifyMenu(bool on);
  // The verify mode ended by another road (the run mode lost, the probe
  // changed, a reset): its mask and menu are given back too, or they would
  // keep the other items masked and the biopsy menu out for good.
  void Abandon();
  HMenuResApplicant& Menu() { return *m_menu; }
  // The verify panel on the screen, or none.
  static HPunctureCalibrateDialog* FindDialog();

 private:
  struct HSavedState {
    int32_t channel = 0;
    uint8_t display = 0;
  };
  void Unmask();
  HSavedState m_saved;
  // Kept while the mask stands: the UI centre holds its address.
  HMaskFuncReqParam m_mask;
  bool m_masked = false;
  std::unique_ptr<HMenuResApplicant> m_menu;
  HPunctureThimbleSelectionMenuStr m_channelTexts;
  HPunctureThimbleAngleMenuStr m_angleTexts;
  HPunctureThimbleLocationMenuStr m_positionTexts;
};

class HPuncture : public HObject, public HRunMode {
 public:
  static constexpr int32_t kObjectId = GUIDE_CONTROLLER_ID;
  static constexpr int32_t kGuideMail = HPuncturePilot::kShownMail;
  static constexpr int32_t kOpenMail = 2284, kExitMail = 2285, kVerifyMail = 25006, kSaveMail = 25007,
                           kFactoryMail = 25008, kVerifyExitMail = 25009, kMenuShownMail = 24970;
  static constexpr int32_t kBiopsyItem = 53330;
  static constexpr int32_t kRunMode = 6;
  explicit HPuncture(HObject* parent);
  ~HPuncture() override;
  const char* GetClassName() const override { return "HPuncture"; }
  void OnMail(HMessage& record) override;
  bool OnModeEntered() override;
  void OnModeLeft() override;

  // The probe's brackets afresh (the probe, exam or preset switched).
  void Reset();
  void Update() { Reset(); }
  int32_t Updates() const { return m_updates; }

  void RefreshBracketNames();
  void SetBiopsyMode(bool on);
  void ShowBiopsyDialog();
  // The biopsy dialog on the screen, or none.
  static HPunctureDialog* FindDialog();
  static bool IsGuideShown();
  static bool IsGuideOnLiveImage();
  static bool IsGuideOnCurrentImage();
  static bool IsBiopsyAvailable();
  // Puts a notice on the help bar for five seconds.
  void Notice(const char* text);
  bool IsListeningExitKey() const { return m_listeningExit; }
  const std::vector<HPunctureShelfModelMapItem>& GetBracketNames() const { return m_names; }
  const HPunctureShelfModelIndexToStr& BracketTexts() const { return m_bracketTexts; }
  HPunctureCalibrate& Calibrator() { return *m_calibrate; }
  HPunctureInfoAlarmee& Alarmee() { return m_alarmee; }

 private:
  intptr_t SwitchGuide(HMessage& record);
  void UpdateBiopsyItem();
  void ListenExitKey(bool on);
  void ArmReminder();
  void DisarmReminder();
  void CheckReminder();
  void LeaveAnyMode();

  int32_t m_updates = 0;
  bool m_listeningExit = false;
  bool m_listeningIdle = false;
  std::unique_ptr<HMenuResApplicant> m_menu;
  HPunctureInfoAlarmee m_alarmee{this};
  HPunctureCalibrate* m_calibrate = nullptr;
  std::vector<HPunctureShelfModelMapItem> m_names;
  HPunctureShelfModelIndexToStr m_bracketTexts{m_names};
  HPunctureThimbleSelectionMenuStr m_channelTexts;
  HPuncturePilotSpec::HLineStyleToStr m_dotSizeTexts;
};
