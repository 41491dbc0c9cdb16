#pragma once
// The power-save controller (object 871): after the preset idle time it
// shows the screen saver, it stops the acquisition while a review or
// playback owns the screen, heads for standby while the machine runs on
// battery, and restores everything on the first input, which it swallows.
// A state machine of thirteen states under one root, each its own class;
// every state traces its entry and exit.
#include <cstdint>
#include <memory>

#include "src/kernel/HObject.h"
#include "src/kernel/HPowerIds.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/arch/HNestedState.h"
#include "zivudid/framework/commontool/HStopwatch.h"

enum HPowerSaveState : int32_t {
  PSC_IDLE = 0,
  PSC_PREPARE = 1,
  PSC_STOP_SCAN_PRE = 2,
  PSC_SCREEN_SAVER_PRE = 3,
  PSC_STOP_SCAN_TO_WAIT_PRE = 4,
  PSC_IDLE_TO_WAIT_PRE = 5,
  PSC_STANDBY_PRE = 6,
  PSC_POWER_SAVE = 7,
  PSC_STOP_SCAN = 8,
  PSC_SLEEP = 9,
  PSC_SCREEN_SAVER = 10,
  PSC_STANDBY_WAIT = 11,
  PSC_STANDBY = 12,
};

enum HPowerSaveMail : int32_t {
  PSC_MAIL_BOX_OPENED = 20,
  PSC_MAIL_POWER_KEY = POWER_MAIL_OFF,
  PSC_MAIL_VETO = POWER_SAVE_MAIL_VETO,
  PSC_MAIL_BACKGROUND = POWER_SAVE_MAIL_BACKGROUND,
  PSC_MAIL_WAKE = POWER_MAIL_SAVE_STATE,
  PSC_MAIL_DISABLE_SAVER = POWER_SAVE_MAIL_DISABLE_SAVER,
  PSC_MAIL_ENABLE_SAVER = POWER_SAVE_MAIL_ENABLE_SAVER,
  PSC_MAIL_INPUT = POWER_SAVE_MAIL_INPUT,
  PSC_MAIL_RELOAD_PRESETS = POWER_SAVE_MAIL_RELOAD_PRESETS,
  PSC_MAIL_ADAPTER = POWER_SAVE_MAIL_ADAPTER,
  PSC_MAIL_ALERT = POWER_SAVE_MAIL_ALERT,
  PSC_MAIL_IGNORED = POWER_SAVE_MAIL_IGNORED,
  PSC_MAIL_ACTIVITY = POWER_SAVE_MAIL_ACTIVITY,
};

class HPSCRoot;
class HWaitingDlgHolder;

class HPowerSaveCtrlContext : public HNestedStateContext, public HObject {
 public:
  static constexpr int32_t kId = POWER_SAVE_CONTROLLER_ID;
  explicit HPowerSaveCtrlContext(HObject* parent);
  ~HPowerSaveCtrlContext() override;
  const char* GetClassName() const override { return "HPowerSaveCtrlContext"; }
  void OnMail(HMessage& record) override;

  int32_t CurrentStateId() const;
  bool IsScreenSaverDisabled() const { return m_saverDisabled; }
  static int32_t DisableCount();

  // Tests and the installation: the host's suspend (true when it slept and
  // woke). By default the host is not suspended here.
  using SuspendAction = bool (*)(bool forced);
  static void SetSuspendAction(SuspendAction action);
  // Tests: the milliseconds the idle time is measured in; null puts the
  // controller's stopwatch back.
  using Clock = uint32_t (*)();
  static void SetClock(Clock clock);

  // What the states do through their controller.
  void Arm(int32_t timeoutMs);
  void ArmScreenSaver() { Arm(m_saverMs); }
  void ArmStandby() { Arm(m_standbyMs); }
  // The screen saver's idle time ran out, and it is enabled and not held off.
  bool SaverDue() const;
  // True when no subscriber objects to going dark (data 0) or towards
  // standby (data 1).
  bool Veto(intptr_t data);
  void Change(int32_t state);
  void HoldInput();
  void ReleaseInput();
  // The host's suspend, tried forced once more; false when both failed.
  bool Suspend();

  // The standby time ran out while standby is enabled (the screen saver
  // and the standby wait arm it).
  bool StandbyDue() const;
  // Heads for standby, the one road there. Force 0 first waits, behind a
  // "Please wait..." box, until no background task runs and nobody objects
  // to going dark (mails 108 and 107, data 0); any other force asks only
  // 107, with the force as data. While someone objects the controller waits
  // in the standby's prepare state and asks again every 500 ms. Input is
  // held from here until the standby ends or the wait is given up.
  void StartStandby(int32_t force);
  bool IsWaitingForStandby() const;
  // Waiting with a force other than 0: the battery's wait, which mains
  // coming back ends.
  bool IsBatteryStandbyWait() const;
  // The wait's end, into the standby or not: no box, no more asking.
  void EndStandbyWait();
  // A poll of the wait: into the standby once nobody objects.
  void PollStandby(int32_t force);

 private:
  class StandbyPollTimer;
  bool StandbyClear(int32_t force);
  void LoadPresets();
  uint32_t NowMs() const;

  std::unique_ptr<HPSCRoot> m_root;
  HStopwatch m_stopwatch;
  bool m_saverEnabled = false;
  bool m_standbyEnabled = false;
  bool m_saverDisabled = false;
  int32_t m_saverMs = 0;
  int32_t m_standbyMs = 0;
  int32_t m_timeoutMs = 0;
  int32_t m_standbyForce = 0;
  uint32_t m_lastActivityMs = 0;
  bool m_inputBlocked = false;
  std::unique_ptr<StandbyPollTimer> m_pollTimer;
  std::unique_ptr<HWaitingDlgHolder> m_waitBox;
};
