#pragma once
// The imaging side of a 3D/4D capture: the capture parameters (mode, splay
// angle, scan quality, capture rate), the probe's scan region pushed to the
// front end when a capture starts, and a burst of changes during a capture
// turned into one change operation (a parameter batch with rendering held,
// the acquisition restarted) closed once the user has paused for 300 ms.
// The operation stop monitor detects the pause when the application idles.
// The capture is an object of the imaging parameter tree (a child of the
// parameter controller, which brackets its batches): the display modes
// start and stop it by mail, and its four parameters answer the parameter
// mails under their own ids.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "pal/HMonotonicClock.h"
#include "src/kernel/HObject.h"
#include "zivudid/component/VolumeImaging/HMemberEvent.h"

class IVolumeRenderInterface;

// Detects a pause: once started, the first idle call that finds no Touch
// for longer than the delay stops the monitor and raises its event.
class HOperationStopMonitor {
 public:
  HOperationStopMonitor(HOperationSystem::HMonotonicClock& clock, int32_t delayMs)
      : m_clock(clock), m_delayMs(delayMs < 10 ? 10 : delayMs) {}
  void Start();
  void Touch();
  void Stop() { m_running = false; }
  bool IsRunning() const { return m_running; }
  int32_t DelayMs() const { return m_delayMs; }
  // The application's idle notice.
  void OnIdle();
  HEvent<void>& StoppedEvent() { return m_stopped; }

 private:
  HOperationSystem::HMonotonicClock& m_clock;
  int32_t m_delayMs;
  bool m_running = false;
  int64_t m_lastUs = 0;
  HEvent<void> m_stopped;
};

// What the capture sets in the front end and the imaging core.
class IVolumeCaptureFrontEnd {
 public:
  virtual ~IVolumeCaptureFrontEnd() = default;
  // The imaging parameter batch of the capture (opened and closed in
  // pairs).
  virtual void BeginParaBatch() = 0;
  virtual void EndParaBatch() = 0;
  virtual void SetScanMode(int32_t mode) = 0;  // 15: 4D, 14: static 3D
  virtual void SetVolumeSplayAngle(int32_t degrees) = 0;
  virtual void SetVolumeScanQuality(int32_t quality) = 0;
  virtual void SetVolumeCaptureMode(int32_t mode) = 0;
  virtual void SetVolumeFrameCount(int32_t frames) = 0;
  virtual void RestartVolumeAcquisition() = 0;
  virtual void SetLineDensity(int32_t density) = 0;
  // Line range in sixteenths of a line, last in the high half; point range
  // in samples, last in the high half.
  virtual void SetLineRange(uint32_t range) = 0;
  virtual void SetPointRange(uint32_t range) = 0;
  virtual int32_t VolumeLineDensity(int32_t mode, int32_t quality) = 0;
  virtual void LateralRangeToLines(float left, float right, int32_t& first, int32_t& last) = 0;
  virtual void AxialRangeToSamples(float top, float bottom, int32_t& first, int32_t& last) = 0;
  // The current probe's render engine configuration; false when it has
  // none.
  virtual bool BuildVolumeEngineConfig(std::vector<uint8_t>& out) = 0;
  // Whether the imaging system stands frozen: a frozen volume is what the
  // user looks at, and a change made meanwhile frames the next sweep.
  virtual bool IsImagingFrozen() = 0;
};

class HVolumeCapture;

// One of the capture's parameters: answers set (4) and query (9) on its key
// mail, and publishes its change mail (65, the value) after each change. The
// capture rate carries a float (the mail's data points to it), the others
// an int in the mail's data.
class HVolumeCaptureValue : public HObject {
 public:
  enum class Which : int32_t { Mode, Splay, Quality, Rate };
  HVolumeCaptureValue(HVolumeCapture& owner, Which which);
  const char* GetClassName() const override { return "HVolumeCaptureValue"; }
  void OnMail(HMessage& record) override;
  Which Kind() const { return m_which; }
  // The change mail, after the owner took a new value.
  void Published();

 private:
  HVolumeCapture& m_owner;
  Which m_which;
};

// The lines and samples of one slice of the volume probe's sweep: the
// window the capture is given counts in them.
struct HVolumeSweepSlice {
  static constexpr int32_t kLines = 128;
  static constexpr int32_t kSamples = 480;
};

// The mails the capture answers.
namespace VolumeCaptureMail {
constexpr int32_t kStart = 24877;
constexpr int32_t kStop = 24878;
constexpr int32_t kFinishOperation = 24855;
constexpr int32_t kScanRegion = 24949;
constexpr int32_t kSweepFrames = 2228;
// The capture's splay angle and scan quality values (the mode's are
// VolumeRenderMail's): their objects and mails.
constexpr int32_t kSplayId = 3478, kSplayMail = 24893, kQualityId = 3479, kQualityMail = 24894;
// The child query up the owner chain: is a mechanical volume probe the
// current probe.
constexpr int32_t kVolumeProbeActive = 4103;
// The imaging tree's 3D/4D on/off (the panel's 3D/4D key toggles it): its
// object, its own mail and the change it publishes (the value in the data).
constexpr int32_t kVolumeOnOffId = 3502;
constexpr int32_t kVolumeOnOffMail = 24935;
constexpr int32_t kVolumeOnOffChanged = 2230;
}  // namespace VolumeCaptureMail

// A capture started again waits for the volume data to be ready: asked at
// once and after every pause of 10 ms, given up once more than 15 s have
// passed, measured after a pause (elapsed in 32-bit modulo arithmetic, as
// the stopwatch counts). True when the data became ready. It holds the
// calling thread.
struct HVolumeDataWait {
  static constexpr int32_t kPauseMs = 10;
  static constexpr uint32_t kGiveUpMs = 15000;
  static bool Wait(HOperationSystem::HMonotonicClock& clock, const std::function<bool()>& ready);
  // Until the current volume can be rendered.
  static bool WaitForCurrentVolume(HOperationSystem::HMonotonicClock& clock);
};

class HVolumeCapture : public HObject {
 public:
  static constexpr int32_t kObjectId = 3476;
  static constexpr int32_t kQuietMs = 300;
  // A parent that brackets parameter batches gets child notifications
  // 4001 (open) and 4002 (close) from the front end's batch calls.
  HVolumeCapture(IVolumeCaptureFrontEnd& frontEnd, IVolumeRenderInterface& volume,
                 HOperationSystem::HMonotonicClock& clock, HObject* parent = nullptr);
  ~HVolumeCapture() override;
  const char* GetClassName() const override { return "HVolumeCapture"; }
  void OnMail(HMessage& record) override;

  void SetScanRegion(float left, float top, float right, float bottom);
  void StartCapture();
  void StopCapture();
  // Stops a running sweep and gives the probe back to the B scan.
  void EndSweep();
  // Ends a freehand capture: hands the B-mode frames the cine holds (at most
  // kMaxFreehandFrames) to the volume, which gathers them; the frames
  // handed, 0 with fewer than two.
  static constexpr int32_t kMaxFreehandFrames = 600;
  int32_t FinishFreehand();
  bool FinishChangeOperation();
  // The user's changes (the parameters clamp to their ranges).
  void SetCaptureMode(int32_t mode);
  void SetSplayAngle(int32_t degrees);
  void SetScanQuality(int32_t quality);
  void SetCaptureRate(float rate);
  // A B-mode frequency, harmonic or tissue change.
  void OnBModeChange() { BeginChangeOperation(); }
  // The volume-probe control's frame count of one sweep.
  void SetVolumeFrameCount(int32_t frames) { m_frontEnd.SetVolumeFrameCount(frames); }
  void OnIdle() { m_monitor.OnIdle(); }
  // The parameters' preset state: the capture mode offers 4D and static 3D
  // only while the owner chain reports a mechanical volume probe, and
  // defaults to 4D then, else to freehand 3D.
  void RestoreDefaults();
  const std::vector<int32_t>& AllowedModes() const { return m_allowedModes; }

  bool IsActive() const { return m_active; }
  int32_t CaptureMode() const { return m_mode; }
  int32_t SplayAngle() const { return m_splay; }
  int32_t ScanQuality() const { return m_quality; }
  float CaptureRate() const { return m_rate; }
  const float* CaptureRateAddress() const { return &m_rate; }
  const HOperationStopMonitor& Monitor() const { return m_monitor; }
  const HVolumeCaptureValue& Value(HVolumeCaptureValue::Which which) const {
    return *m_values[static_cast<size_t>(which)];
  }

 private:
  void BeginChangeOperation();
  void OnChangeOperationStopped();
  void OpenBatch();
  void CloseBatch();
  void ApplyScanRegion();
  // A parameter's change: opens or extends the operation when a capture
  // runs, then applies it.
  template <typename Apply>
  void Changed(bool changed, Apply&& apply);

  IVolumeCaptureFrontEnd& m_frontEnd;
  IVolumeRenderInterface& m_volume;
  HOperationStopMonitor m_monitor;
  bool m_active = false;
  // A freehand sweep runs (from the 3D/4D key on to off).
  bool m_freehand = false;
  int32_t m_mode = 0;
  int32_t m_splay = 45;
  int32_t m_quality = 2;
  float m_rate = 0.0F;
  // Not set: the probe's whole width and depth.
  float m_region[4] = {NAN, NAN, NAN, NAN};
  std::unique_ptr<HVolumeCaptureValue> m_values[4];
  std::vector<int32_t> m_allowedModes{0, 1, 2};
};
