#pragma once
// How the user moves through a frozen cine: not at all (Off), frame by frame
// with the trackball and the knob (Manual), by playback (Auto), or not for
// the moment because another control took the trackball or the knob
// (Suspend). The cine control holds exactly one state and hands it the
// mails it receives; a state asks the control for a change and never touches
// itself after that. Application thread only.
#include <cstdint>
#include <memory>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/HMail.h"
#include "src/kernel/HResManager.h"
#include "zivudid/application/UltraSys/Para/HDispFormatPara.h"
#include "zivudid/framework/arch/HChangeBatch.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HStopwatch.h"

class HCinePlayerCtrl;
class HCinePlayer;
class HCinemaStateManual;

// Mails the states take, with the control's own.
namespace HCineMail {
constexpr int32_t kMenu = 21;
constexpr int32_t kFreeze = 24979;
constexpr int32_t kFrameCount = 25060;
constexpr int32_t kGoToFrame = 25061;
constexpr int32_t kTotalTime = 25070;
constexpr int32_t kSpeed = 25079;
constexpr int32_t kPlay = 25086;
constexpr int32_t kFirst = 25232;
constexpr int32_t kLast = 25233;
constexpr int32_t kStep = 25238;
constexpr int32_t kHasFrames = 25240;
constexpr int32_t kCurrent = 25241;
constexpr int32_t kMarkStart = 25253;
constexpr int32_t kMarkEnd = 25254;
constexpr int32_t kStepOne = 25276;
constexpr int32_t kStepBackOne = 25277;
constexpr int32_t kSpeedShown = 2338;
constexpr int32_t kCoefficients = 4095;
constexpr int32_t kVolumeCoefficients = 4102;
// The "Cine" key's item: its lamp is off while a cine plays or is stepped.
constexpr int32_t kCineItem = 53254;
constexpr int32_t kKnobResource = 11;
}  // namespace HCineMail

class HCinemaState {
 public:
  enum Number : int32_t { kOff = 0, kManual = 1, kAuto = 2, kSuspend = 3 };
  explicit HCinemaState(HCinePlayerCtrl& ctrl) : m_ctrl(ctrl) {}
  virtual ~HCinemaState() = default;
  HCinemaState(const HCinemaState&) = delete;
  HCinemaState& operator=(const HCinemaState&) = delete;

  virtual void Enter() {}
  virtual void Exit() {}
  virtual void OnMail(HMessage& record) = 0;
  virtual void OnTrackballLost() {}
  virtual void OnTrackballRegained() {}
  virtual int32_t GetNumber() const = 0;

 protected:
  HCinePlayer* Player() const;
  // The mails every state answers alike; false when the mail is not one.
  bool OnCommonMail(HMessage& record);
  // The speed mail's operations, which differ by state.
  void OnSpeedMail(HMessage& record);
  // Every state but Auto starts playback.
  virtual void SpeedUp();
  virtual void SpeedDown() {}
  virtual void SetSpeed(int32_t value) = 0;
  virtual int32_t QuerySpeed() const { return 0; }
  // Back to the state the resume number names.
  void Resume(int32_t resumeNumber);
  bool AcquireResources(int32_t mask);
  void PublishSpeed(int32_t value);
  void SetCineLamp(bool on);
  bool PlayerHasFrames() const;

  HCinePlayerCtrl& m_ctrl;
};

class HCinemaStateOff : public HCinemaState {
 public:
  HCinemaStateOff(HCinePlayerCtrl& ctrl, int32_t resumeNumber = -1) : HCinemaState(ctrl), m_resume(resumeNumber) {}
  void Enter() override;
  void OnMail(HMessage& record) override;
  int32_t GetNumber() const override { return kOff; }
  int32_t GetResumeNumber() const { return m_resume; }

 protected:
  void SetSpeed(int32_t value) override;

 private:
  int32_t m_resume;
};

// The two states that hold the resources while they play or step.
class HCinemaStatePlay : public HCinemaState {
 public:
  using HCinemaState::HCinemaState;
  bool IsEntered() const { return m_entered != 0; }
  void OnTrackballLost() override;

 protected:
  // The system is frozen and the player has more than one frame, and the
  // knob is there to take.
  bool PlayEnterCheck();
  // Leaving review, losing the knob, unfreezing and the speed, as both play
  // states take them: Off and Suspend remember the state left.
  void OnPlayMail(HMessage& record);

  uint8_t m_entered = 0;
};

// The Manual state's 20 ms tick; a tick runs inside a change batch.
class HCineTimeAlarmee : public HAsyncTimerForUISC {
 public:
  static constexpr uint32_t kPeriodUs = 20000;
  explicit HCineTimeAlarmee(HCinemaStateManual& state) : m_state(state) {}
  void OnTimer() override;

 private:
  HCinemaStateManual& m_state;
};

class HCinemaStateManual : public HCinemaStatePlay {
 public:
  static constexpr float kDefaultA = 0.012f;
  static constexpr float kDefaultB = 0.01f;
  // Steps in one tick above which the trackball is taken for "play".
  static constexpr int32_t kPlaySteps = 64;
  using HCinemaStatePlay::HCinemaStatePlay;
  ~HCinemaStateManual() override;
  void Enter() override;
  void Exit() override;
  void OnMail(HMessage& record) override;
  int32_t GetNumber() const override { return kManual; }
  // One tick of the accumulated trackball counts.
  void OnTick();

  bool IsTimerRunning() const { return m_timerRunning != 0; }
  int32_t GetSum() const { return m_sum; }
  float GetFraction() const { return m_fraction; }

 protected:
  void SetSpeed(int32_t value) override;

 private:
  void OnTrackball(int16_t dx);
  void StopAlarm();

  uint8_t m_timerRunning = 0;
  int32_t m_sum = 0;
  float m_fraction = 0.0f;
  float m_a = kDefaultA;
  float m_b = kDefaultB;
  std::unique_ptr<HCineTimeAlarmee> m_alarm;
  int32_t m_lastSteps = 0;
  int32_t m_previousSteps = 0;
};

class HCinemaStateAuto : public HCinemaStatePlay {
 public:
  // Idle ticks closer than this do nothing.
  static constexpr uint32_t kGateUs = 40000;
  // The trackball that started playback does not stop it at once.
  static constexpr uint32_t kTrackballGraceMs = 1000;
  explicit HCinemaStateAuto(HCinePlayerCtrl& ctrl);
  void Enter() override;
  void Exit() override;
  void OnMail(HMessage& record) override;
  int32_t GetNumber() const override { return kAuto; }
  void OnIdle();
  // The gate all playbacks share (tests start from a known one).
  static void ResetGate() { s_gateUs = 0; }

 protected:
  void SpeedUp() override;
  void SpeedDown() override;
  void SetSpeed(int32_t value) override;
  int32_t QuerySpeed() const override;

 private:
  uint32_t NowUs() const;

  uint32_t m_startUs = 0;
  HStopwatch m_stopwatch;
  uint32_t m_entryMs;
  static uint32_t s_gateUs;
};

class HCinemaStateSuspend : public HCinemaState {
 public:
  HCinemaStateSuspend(HCinePlayerCtrl& ctrl, int32_t resumeNumber) : HCinemaState(ctrl), m_resume(resumeNumber) {}
  void Enter() override;
  void Exit() override;
  void OnMail(HMessage& record) override;
  void OnTrackballRegained() override { Resume(m_resume); }
  int32_t GetNumber() const override { return kSuspend; }
  int32_t GetResumeNumber() const { return m_resume; }

 protected:
  void SetSpeed(int32_t value) override;

 private:
  int16_t m_resume;
};

// Milliseconds and microseconds of the common timer (tests replace it).
uint32_t CineClockMs();
uint32_t CineClockUs();
