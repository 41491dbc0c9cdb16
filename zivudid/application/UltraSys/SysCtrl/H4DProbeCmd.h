#pragma once
// A volume probe's motor plan: from the probe's motor data and the imaging
// settings (swing, frame rate), the step intervals of the acceleration
// ramp, the split of a sweep into acceleration, constant speed and
// backlash, the sweep's fit to whole frames, the driver current's sine
// table and the timing of the stepped (static) and beta-view modes. The
// input block holds the settings, the output block the plan computed from
// a copy of it. Application thread only.
#include <cstdint>
#include <string>

class HVolumeProbeData;

// One parameter block: 53 words, settings and results side by side.
struct H4DProbeParams {
  int32_t variant = 0;  // 0 NDK, 1 Sonic
  int32_t swing = 0;    // 10..70
  float WobbleAngle = 0;
  float ScanPeriod = 0;  // seconds a sweep
  float FrameRate = 0;
  int32_t spare5 = 0;
  int32_t syncValue1 = 0, syncValue2 = 0;
  int32_t r4dsyncMode = 0;
  int32_t startDelayOption = 0;  // non-zero: no start delay computed
  int32_t bSupperSpeed = 0;
  float Rate_acc = 0;
  int32_t sys_clk = 0;
  int32_t vel_upper = 0;
  float angle_step = 0;
  float Pos_backlash_val = 0;
  float Neg_backlash_val = 0;
  float angle_frame = 0;
  float angle_mov = 0;
  int32_t stepmodespeed = 0;
  int32_t stepmodewaittime = 0;
  int32_t sweepDirection = 0;
  float scan_angle = 0;
  int32_t BetaViewSpeed = 0;
  int32_t spare24 = 0;
  int32_t runMode = 0;  // 0 sweep, 1 static steps, 2 beta view
  int32_t constantClocks = 0;
  int32_t int_step_stable = 0;
  int32_t steps_stable = 0;
  int32_t steps_acc = 0;
  int32_t accelerationClocks = 0;
  int32_t count_frame_pulse = 0;
  int32_t int_effective = 0;
  int32_t frameRemainder = 0;
  int32_t effective_frame_count_pervolume = 0;
  int32_t int_neg_backlash = 0;
  int32_t int_pos_backlash = 0;
  int32_t vel_init = 0;
  float Angle_center_bias = 0;
  int32_t vel_start = 0;
  int32_t amp_driver_cur = 0;
  int32_t amp_driver_power = 0;
  int32_t int_start_delay = 0;
  int32_t res_angle_pulse = 0;
  int32_t probe_side_steps = 0;
  int32_t frame_effective_delay = 0;
  int32_t static_3d_frame_angle = 0;
  int32_t static_3d_frame_num = 0;
  int32_t static_3d_update_period = 0;
  int32_t static_3d_start_delay = 0;
  int32_t betaview_int_step = 0;
  int32_t betaview_steps = 0;
  int32_t dir_change_interval = 0;

  static constexpr int32_t kWords = 53;
  // Word i as its 32 bits (a float's bit pattern), in the block's order.
  uint32_t Word(int32_t i) const;
};
static_assert(sizeof(H4DProbeParams) == H4DProbeParams::kWords * 4, "one block is 53 words");

class H4DProbeCmd {
 public:
  static constexpr int32_t kStepEntries = 1023;
  static constexpr int32_t kSineEntries = 128;
  static constexpr float kPi = 3.1415F;

  // The manager deletes a variant through this type.
  virtual ~H4DProbeCmd() = default;
  // The variants differ in their code only.
  virtual void Describe() = 0;

  H4DProbeParams& Input() { return m_input; }
  const H4DProbeParams& Output() const { return m_output; }
  const int32_t* StepTable() const { return m_steps; }
  const int32_t* SineTable() const { return m_sine; }

  // The computations of the run modes: the probe data read into the input
  // block, copied to the output block and worked out there. The preview
  // (what the sweep will be, for the rate shown) and the sweep write the
  // continuous plan; the static and beta starts theirs. The speed the
  // acceleration ends with (the backlash query's argument) is kept.
  void ComputePreview(const HVolumeProbeData* data);
  void ComputeSweep(const HVolumeProbeData* data);
  void ComputeStatic(const HVolumeProbeData* data);
  void ComputeBeta(const HVolumeProbeData* data);

  // The steps of the plan's pieces; each returns what the next needs.
  int32_t BuildStepTable();
  void SplitSweep(int32_t entries);
  void SyncFrames(int32_t entries);
  void ApplyBacklash();
  void BuildSineTable(int32_t amplitude);
  float EndOfRampSpeed() const { return m_rampSpeed; }

  // Where the diagnose records go (the host path; empty: nowhere).
  void SetDiagnoseFile(std::string hostPath) { m_diagnose = std::move(hostPath); }
  void WriteEvent(const char* message) const;

 protected:
  H4DProbeCmd();

 private:
  enum class Reading { Sweep, Static, Beta };
  void ReadProbeData(const HVolumeProbeData* data, Reading reading);
  void MapOutputAngle(const HVolumeProbeData* data, float& angle) const;
  void ContinuousPlan(const HVolumeProbeData* data);
  void DriverAt(const HVolumeProbeData* data, float speed);
  void VelStartClocks();
  void Append(const std::string& text) const;
  void WriteSweepInput() const;
  void WriteSweepOutput() const;
  void WriteStaticInput() const;
  void WriteStaticOutput() const;
  void WriteBetaInput() const;
  void WriteBetaOutput() const;

  float m_pi = kPi;
  int32_t m_steps[kStepEntries] = {};
  int32_t m_sine[kSineEntries] = {};
  H4DProbeParams m_output;
  H4DProbeParams m_input;
  float m_rampSpeed = 0;
  std::string m_diagnose;
};

class H4DProbeNDKCmd : public H4DProbeCmd {
 public:
  H4DProbeNDKCmd() { Input().variant = 0; }
  void Describe() override {}
};

class H4DProbeSonicCmd : public H4DProbeCmd {
 public:
  H4DProbeSonicCmd() { Input().variant = 1; }
  void Describe() override {}
};
