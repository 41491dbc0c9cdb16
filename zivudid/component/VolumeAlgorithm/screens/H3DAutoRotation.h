#pragma once
// Auto rotation of the rendered volume: the user sets a start position
// (turning freely with the trackball), an end position reached by turning
// about one axis only (left-right or up-down), and the controller records
// one frame for every step between them, with a progress bar, then plays
// the recorded frames in a loop or back and forth until stopped. The
// function selection owns the controller while auto rotation is selected.
// The volume is turned through the render image's transmitter; recording
// and playback are the active volume's, through the facade. The controller
// holds one state of seven; a state changes it only from its own event
// handler and touches nothing of itself afterwards. Application thread only.
#include <cstdint>
#include <memory>

#include "src/kernel/HObject.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/framework/commontool/HStopwatch.h"

class H3DAutoRotationCtrl;
class HFuncMaskGuard;
class HLabel;
class HMouseResApplicant;
class HProgressCtrl;
class IVolumeRenderInterface;

// The frames recorded so far, shown while they are recorded: a progress
// control and its "value/maximum" label at the system progress place.
// Without a screen (no graph object) only the numbers are kept.
class HAutoRatotaionCapuringProgressBar : public HObject {
 public:
  explicit HAutoRatotaionCapuringProgressBar(HObject* parent);
  ~HAutoRatotaionCapuringProgressBar() override;
  const char* GetClassName() const override { return "HAutoRatotaionCapuringProgressBar"; }
  void SetMaximum(int32_t maximum);
  // By a signed amount, the value kept within 0 and the maximum.
  void Step(int32_t by);
  void Show();
  int32_t Value() const { return m_value; }
  int32_t Maximum() const { return m_maximum; }
  const char* Text() const { return m_text; }

 private:
  void WriteLabel();
  HProgressCtrl* m_progress = nullptr;
  HLabel* m_label = nullptr;
  int32_t m_maximum = 100;
  int32_t m_value = 0;
  char m_text[24] = "0/100";
};

class H3DRotationState {
 public:
  explicit H3DRotationState(H3DAutoRotationCtrl& ctrl) : m_ctrl(ctrl) {}
  virtual ~H3DRotationState() = default;
  H3DRotationState(const H3DRotationState&) = delete;
  H3DRotationState& operator=(const H3DRotationState&) = delete;
  virtual void Enter() {}
  virtual void Exit() {}
  virtual void HandleEvent(int32_t kind, int32_t a, int32_t b) {}
  // The number the controller reports for the state (0 to 6, in the order
  // of the state classes).
  virtual int32_t Number() const = 0;

 protected:
  H3DAutoRotationCtrl& m_ctrl;
};

class H3DAutoRotationCtrl : public HObject {
 public:
  static constexpr int32_t kObjectId = AutoRotationMail::kControllerId;
  static constexpr float kSteps[7] = {1.0F, 2.0F, 3.0F, 5.0F, 7.0F, 10.0F, 15.0F};
  static constexpr int32_t kSpeeds[7] = {0, 4, 16, 32, 64, 128, 256};
  // A trackball count is an eighth of a degree.
  static constexpr float kCountsPerDegree = 8.0F;
  // The end position's "Set As End Position" is offered from this range on.
  static constexpr float kLongRange = 4.0F;
  enum Event : int32_t {
    kTrackball = 0, kAxisChanged = 1, kSet = 2, kFinish = 3, kLeftRight = 4, kUpDown = 5, kRunOn = 6, kRunOff = 7,
    kPassToCine = 8, kTick = 9, kExit = 10
  };
  enum StateNumber : int32_t {
    kLRStart = 0, kLREnd = 1, kUDStart = 2, kUDEnd = 3, kReady = 4, kCapturing = 5, kRotating = 6
  };

  // facade: the process-wide one unless a test gives its own.
  explicit H3DAutoRotationCtrl(HObject* parent, IVolumeRenderInterface* facade = nullptr);
  ~H3DAutoRotationCtrl() override;
  const char* GetClassName() const override { return "H3DAutoRotationCtrl"; }
  void OnMail(HMessage& record) override;
  intptr_t HandleMailA(HMessage& record, uint8_t phase) override;
  // Deletes the controller, or, while one of its mails is being handled
  // (the close key ends the function from inside its own handler), once
  // that mail has returned.
  void Retire();

  int32_t StateNumber() const { return m_state->Number(); }
  int32_t Axis() const { return m_axis; }
  int32_t BackAndForth() const { return m_backAndForth; }
  int32_t StepIndex() const { return m_stepIndex; }
  int32_t SpeedIndex() const { return m_speedIndex; }
  bool Running() const { return m_running; }
  float RangeAngle() const { return m_rangeAngle; }
  int32_t FrameCount() const { return m_frameCount; }
  int32_t FrameIndex() const { return m_frameIndex; }
  float Step() const { return kSteps[m_stepIndex]; }
  // Frames per second of playback.
  float FrameRate() const { return static_cast<float>(kSpeeds[m_speedIndex]) / Step(); }
  // The function items open in the current state (the mask request's list).
  const int32_t* MaskItems() const { return m_maskItems; }
  int32_t MaskCount() const { return m_maskCount; }
  HAutoRatotaionCapuringProgressBar* ProgressBar() const { return m_progress; }

  // --- for the states ---
  void ChangeState(std::unique_ptr<H3DRotationState> next);
  // Installs the list, the previous request removed first.
  void InstallMask(const int32_t* items, int32_t count);
  // Turns the volume by {up-down, left-right, 0} degrees from where it is.
  void Turn(float upDown, float leftRight);
  // Turns about the axis and moves the range with it, wrapped within
  // (-360, 360) unless told not to.
  void TurnWithRange(float delta, bool wrap = true);
  void SetRange(float angle) { m_rangeAngle = angle; }
  void ReportRange();
  void Report(int32_t change, int32_t value);
  void SetRunning(bool on);
  void SetFrameCount(int32_t n) { m_frameCount = n; }
  void SetFrameIndex(int32_t n) { m_frameIndex = n; }
  bool HoldsTrackball();
  void ApplyTrackball();
  void ReleaseTrackball();
  void ListenTicks(bool on);
  // The render image renders every turn in full while the flag is on.
  void SetExternalScene(bool on);
  void ShowRotationMenu();
  void ShowHelp(const char* text);
  void ClearHelp();
  void CreateProgressBar();
  void DeleteProgressBar();
  void SetMailResult(intptr_t v);
  IVolumeRenderInterface& Facade() { return m_facade; }
  HStopwatch& Stopwatch() { return m_stopwatch; }
  uint32_t StopwatchUs() const;

 private:
  // The value protocol of the menus: steps, a query and the bounds.
  void OnValueMail(HMessage& record);
  void HandleMail(HMessage& record);
  void OnExitMail(HMessage& record);
  void Dispatch(int32_t kind, int32_t a = 0, int32_t b = 0);

  IVolumeRenderInterface& m_facade;
  std::unique_ptr<HMouseResApplicant> m_trackball;
  std::unique_ptr<H3DRotationState> m_state;
  std::unique_ptr<HFuncMaskGuard> m_mask;
  const int32_t* m_maskItems = nullptr;
  int32_t m_maskCount = 0;
  HAutoRatotaionCapuringProgressBar* m_progress = nullptr;
  HStopwatch m_stopwatch;
  HMessage* m_mail = nullptr;
  int32_t m_axis = 0;
  int32_t m_backAndForth = 1;
  int32_t m_stepIndex = 1;
  bool m_running = false;
  float m_rangeAngle = 0.0F;
  int32_t m_frameCount = -1;
  int32_t m_frameIndex = 0;
  int32_t m_speedIndex = 3;
  bool m_listening = false;
  int32_t m_handling = 0;
  bool m_retired = false;
};
