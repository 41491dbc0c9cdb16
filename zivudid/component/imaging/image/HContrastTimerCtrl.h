#pragma once
// The contrast agent's stopwatch (object 3861), a child of the back-end
// controllers: the "Timer" key starts it when the agent is given and stops
// it; while it runs it tells the stopwatch view (3862) when it started and
// how long ago, on every tick of its timer. The contrast display makes it
// tick slowly while it is shown and stops it when it is left or frozen.
// Times are the program's date and time; elapsed times are milliseconds.
// Application thread only.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/framework/arch/HChangeBatch.h"

class HContrastTimerCtrl;

class HContrastTimerAlarmee : public HAsyncTimerForUISC {
 public:
  explicit HContrastTimerAlarmee(HContrastTimerCtrl& owner) : m_owner(owner) {}
  void OnTimer() override;

 private:
  HContrastTimerCtrl& m_owner;
};

class HContrastTimerCtrl : public HObject {
 public:
  static constexpr int32_t kObjectId = 3861, kViewId = 3862;
  // To this object: on/off (2 toggles, 4 sets, 9 asks), the slow tick, a
  // restart, a stop, the start (param 0) or the elapsed time (param 2)
  // written to the data's address, and the return to live (data 0).
  static constexpr int32_t kSwitchMail = 25099, kSlowTickMail = 25100, kRestartMail = 25195, kStopMail = 25196,
                           kReadMail = 25197, kLiveMail = HolderMail::kFreeze;
  // To the view: the start (param 0, data the address of an HContrastTimerStart) or the
  // elapsed time (param 2, data the milliseconds); the running flag; a
  // return to live (param 1).
  static constexpr int32_t kViewTimeMail = 25103, kViewRunningMail = 25102, kViewResetMail = 25104;
  // Published, and recorded as a change, with the running flag.
  static constexpr int32_t kChangedMail = 2348;
  static constexpr uint16_t kChangeOp = 65;
  // What the imaging engine is told: the elapsed time, with this bit while
  // the stopwatch runs over live pictures (none when it stops or the
  // pictures go live again).
  static constexpr uint32_t kEngineRunning = 0x80000000u;
  // The tick's period, in milliseconds, before and after the slow tick.
  static constexpr int32_t kFirstPeriodMs = 10, kSlowPeriodMs = 500;

  explicit HContrastTimerCtrl(HObject* parent);
  const char* GetClassName() const override { return "HContrastTimerCtrl"; }
  void OnMail(HMessage& record) override;

  bool IsRunning() const { return m_running != 0; }
  int32_t GetPeriodMs() const { return m_periodMs; }
  int32_t GetElapsedMs() const { return m_elapsed; }
  int32_t GetStartDay() const { return m_startDate; }
  int32_t GetStartMs() const { return m_startTime; }
  const HContrastTimerAlarmee& GetAlarmee() const { return m_alarmee; }
  void OnTick();

 private:
  void OnSwitch(HMessage& record);
  void SetRunning(bool on);
  void Start();
  void Stop();
  void TakeStart();
  void SendStart();
  void SendElapsed();
  bool IsFrozen();
  void TellEngine(uint32_t word);

  HContrastTimerAlarmee m_alarmee{*this};
  uint8_t m_running = 0;
  int32_t m_periodMs = kFirstPeriodMs;
  int32_t m_startDate = 0;
  int32_t m_startTime = 0;
  int32_t m_elapsed = 0;
  int32_t m_elapsedCopy = 0;
};

// What the view is told the stopwatch started at: the program's day number
// and the milliseconds of that day.
struct HContrastTimerStart {
  int32_t day;
  int32_t milliseconds;
};
