#pragma once
// The process's volume-probe command manager: picks the motor plan's
// variant by probe id, takes the swing and the probe data, works the plan
// out for the run mode of the scan (4D sweep, static steps, beta view),
// reports the volume rate and the frames of one sweep to the imaging side,
// hands the plan to the motor's controller, and keeps a diagnose log.
// Application thread only (its waits hold it, up to 4 s).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pal/HMonotonicClock.h"
#include "zivudid/application/UltraSys/SysCtrl/H4DProbeCmd.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"

// The motor board behind the commands: whether it is there, the states the
// waits poll, and where a plan goes.
class HVolumeMotorController {
 public:
  virtual ~HVolumeMotorController() = default;
  virtual bool BoardOpen() = 0;
  virtual bool MotorRunning() = 0;
  virtual bool SwingFinished() = 0;
  // The plan just worked out, to start the motor with; null stops it.
  virtual void Load(const H4DProbeCmd* plan) = 0;
};

class HVolumeProbeCmdMng : public HVolumeMotorCommands {
 public:
  enum Kind : int32_t { kNdk = 0, kSonic = 1, kNone = 2 };
  static constexpr float kDefaultVolumeRate = 6.060606F;
  static constexpr float kDefaultFrameAngle = 10.0F;
  static constexpr int64_t kMotorWaitUs = 4000000;
  static constexpr int32_t kMotorPollMs = 100, kSwingPollMs = 10, kForcedStopMs = 1000;
  static constexpr const char* kDiagnoseKey = "VolumeProbeDiagnoseFile";
  static constexpr const char* kDefaultDiagnoseFile = "D:\\T7\\VolumeProbeDiagnoseFile.txt";

  static HVolumeProbeCmdMng& GetInstance();
  static Kind VariantOf(int32_t probeId);
  // Sweeps a second from the probe's frame angle at the frame rate; false
  // for another mode or a failed (or useless) answer.
  static bool VolumeRateFromProbeData(int32_t mode, const HVolumeProbeData* data, uint32_t swing, float frameRate,
                                      float& rate);

  void SelectVariant(int32_t probeId);
  // 0 for a 4D scan, 2 for a static one (1: beta view). The flag is not
  // used.
  void SetMode(int32_t mode, bool flag);
  void Apply();

  bool ReadMotorBoardVersion(uint32_t& version) override;
  bool IsReady() const override { return m_kind != kNone; }
  void SetSwingAngle(uint32_t value) override;
  void SetProbeData(const HVolumeProbeData* data) override { m_data = data; }
  bool Start(bool probePresent) override;
  void Stop(bool probePresent) override;

  Kind GetKind() const { return m_kind; }
  H4DProbeCmd* Block() { return m_block.get(); }
  bool IsRunning() const { return m_running; }
  int32_t Mode() const { return m_mode; }

  // Null: no motor board (every wait succeeds at once, no plan goes out).
  void SetController(HVolumeMotorController* controller) { m_controller = controller; }
  // Null: the installed clock.
  void SetClock(HOperationSystem::HMonotonicClock* clock) { m_clock = clock; }
  // The front end's super-speed test (swing, probe data); none: never.
  void SetSuperSpeedTest(std::function<bool(int32_t, const HVolumeProbeData*)> test) {
    m_superSpeed = std::move(test);
  }
  // Back to the state after construction (tests).
  void Reset();

 private:
  HVolumeProbeCmdMng();
  ~HVolumeProbeCmdMng() override;
  HVolumeProbeCmdMng(const HVolumeProbeCmdMng&) = delete;
  HVolumeProbeCmdMng& operator=(const HVolumeProbeCmdMng&) = delete;

  bool StartMotion(bool probePresent);
  void StopMotion(bool probePresent);
  bool WaitMotor(bool running);
  bool WaitSwing();
  bool Poll(int32_t pauseMs, const std::function<bool()>& reached);
  void ReportSweep();
  void PointDiagnose();
  HOperationSystem::HMonotonicClock& Clock() const;

  Kind m_kind = kNone;
  std::unique_ptr<H4DProbeCmd> m_block;
  bool m_running = false;
  const HVolumeProbeData* m_data = nullptr;
  int32_t m_mode = 0;
  int32_t m_versionReads = -1;
  uint32_t m_version = 0;
  bool m_versionValid = false;
  HVolumeMotorController* m_controller = nullptr;
  HOperationSystem::HMonotonicClock* m_clock = nullptr;
  std::function<bool(int32_t, const HVolumeProbeData*)> m_superSpeed;
};
