/*
 * Turns a probe's motor data and the requested scan into step intervals, clock counts and driver
 * settings. Each Compute method reads the probe data into m_input, copies that to m_output and
 * works on the copy, so the request survives for the next run. A sweep goes through
 * BuildStepTable, SplitSweep, SyncFrames and ApplyBacklash in that order, each building on fields
 * the one before it left in m_output. The sweep, static and beta computations also set the driver
 * values and the sine table and log their input and output; the preview does not.
 */
#include "zivudid/application/UltraSys/SysCtrl/H4DProbeCmd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <type_traits>

#include "zivudid/application/UltraSys/SysCtrl/HVolumeProbeData.h"

static_assert(std::is_standard_layout_v<H4DProbeParams>, "the block's words are its fields in order");

// Copies the raw bits, so a float field comes back as its bit pattern: 1.0 reads as 0x3F800000.
// Word(3) covers bytes 12 to 15, and an index outside the block gives 0.
uint32_t H4DProbeParams::Word(int32_t i) const {
  uint32_t word = 0;
  if (i >= 0 && i < kWords) std::memcpy(&word, reinterpret_cast<const char*>(this) + 4 * i, 4);
  return word;
}

namespace {
// A float or double to a whole count, toward zero. A value that is no
// number (a rate of 0, a zero step) gives 0 and one past the range its
// end, so that a probe's bad data never makes an undefined conversion.
int64_t MotorTrunc(double x) {
  // Tested before the clamp, which would let a NaN through to the cast. The limit lies just below
  // 2^63, about 9.22e18, so the cast stays defined.
  if (std::isnan(x)) return 0;
  constexpr double kLimit = 9.0e18;
  return static_cast<int64_t>(std::clamp(x, -kLimit, kLimit));
}
// Keeps the low 32 bits and so wraps instead of stopping at the end of the range: 5000000000
// becomes 705032704.
int32_t MotorWord(int64_t x) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(x))); }
// Half away from zero, on the float.
int32_t MotorRound(float x) { return MotorWord(MotorTrunc(std::round(x))); }
// Rounds down where the language rounds toward zero: -7 by 2 gives -4, not -3. A zero divisor
// gives 0.
int64_t MotorFloorDiv(int64_t a, int64_t b) {
  if (b == 0) return 0;
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
int64_t MotorTowardZeroDiv(int64_t a, int64_t b) { return b == 0 ? 0 : a / b; }
}  // namespace

// Start values for a probe that brings none. ReadProbeData replaces the sync values when the probe
// has them, but never touches vel_init.
H4DProbeCmd::H4DProbeCmd() {
  m_input.vel_init = 18;
  m_input.syncValue1 = 1;
  m_input.syncValue2 = 1;
  m_input.r4dsyncMode = 1;
  m_input.bSupperSpeed = 0;
}

// data may be null. Whatever the probe does not supply keeps its value in m_input, possibly from
// an earlier reading. The exception is angle_step, which falls back to 1 for sweep and static
// readings, while a beta reading keeps the step it finds.
void H4DProbeCmd::ReadProbeData(const HVolumeProbeData* data, Reading reading) {
  H4DProbeParams& in = m_input;
  float f = 0;
  int32_t a = 0, b = 0;
  if (data && data->AngleStep(f))
    in.angle_step = f;
  else if (reading != Reading::Beta)
    in.angle_step = 1.0F;
  if (data && data->StartSpeed(a)) in.vel_start = a;
  int32_t sync[3] = {};
  if (data && data->Sync(sync)) {
    in.syncValue1 = sync[0];
    in.syncValue2 = sync[1];
    in.r4dsyncMode = sync[2];
  }
  if (reading != Reading::Beta && data && data->StepMode(a, b)) {
    in.stepmodespeed = a;
    in.stepmodewaittime = b;
  }
  if (reading == Reading::Sweep) {
    // Super speed uses its own fixed acceleration and top speed and does not ask the probe for
    // either.
    if (in.bSupperSpeed != 0) {
      in.Rate_acc = 100000.0F;
      in.vel_upper = 500;
    } else {
      if (data && data->Acceleration(f)) in.Rate_acc = f;
      if (data && data->TopSpeed(a)) in.vel_upper = a;
    }
  }
  if (data && data->MotorClock(a)) in.sys_clk = a;
  if (reading == Reading::Sweep && data && data->CentreBias(f)) in.Angle_center_bias = f;
  if (reading == Reading::Beta && data && data->BetaViewSpeed(a)) in.BetaViewSpeed = a;
}

// Leaves the angle as it is when there is no map or the lookup fails. The callers pass m_output
// fields or a local, never m_input, so a repeated computation does not map an angle twice.
void H4DProbeCmd::MapOutputAngle(const HVolumeProbeData* data, float& angle) const {
  float mapped = 0;
  if (data && data->HasAngleMap() && data->MapAngle(angle, mapped)) angle = mapped;
}

// Fills m_steps with the clocks between successive motor steps at constant acceleration and
// returns how many entries are valid. The squared time grows by 2 / acc with each step. With a
// step of 1, an acceleration of 200, vel_init 20 and a 1 MHz clock, t starts at 0.1 s and the next
// step falls at 0.141421 s, so the first entry is 41421 and the second 31783.
int32_t H4DProbeCmd::BuildStepTable() {
  // A shorter ramp than last time must not leave old intervals behind its end.
  std::fill(std::begin(m_steps), std::end(m_steps), 0);
  const H4DProbeParams& o = m_output;
  const double step = o.angle_step;
  // Divided before the step is checked; a zero step yields infinity or NaN here, and the negated
  // comparisons below turn both away.
  const double acc = static_cast<double>(o.Rate_acc) / step;
  // No acceleration (or no step) is no ramp.
  if (!(step > 0) || !(acc > 0)) return 0;
  const double vmax = static_cast<double>(o.vel_upper) / step;
  const double k = 2.0 / acc;
  double t = static_cast<double>(o.vel_init) / step / acc;
  for (int32_t i = 0; i < kStepEntries; ++i) {
    const double next = std::sqrt(t * t + k);
    // The speed at the end of this step would pass the top speed, so the step is left out and i is
    // the count of those before it.
    if (next * acc > vmax) return i;
    m_steps[i] = MotorWord(MotorTrunc((next - t) * static_cast<double>(o.sys_clk)));
    t = next;
  }
  return kStepEntries;
}

// Divides the period into two equal ramps and a constant part that alone covers the wobble angle.
// That means solving ra * h * (period - 2h) = wobble for the ramp time h. With ra 100, a period of
// 1 s and a wobble of 8, d is 3600 and h is 0.1 s: speed 10 held for 0.8 s covers 8.
void H4DProbeCmd::SplitSweep(int32_t entries) {
  H4DProbeParams& o = m_output;
  entries = std::clamp(entries, 0, kStepEntries);
  const float ra = o.Rate_acc, period = o.ScanPeriod, wobble = o.WobbleAngle;
  const float clk = static_cast<float>(o.sys_clk);
  const float d = ra * ra * (period * period) - 8.0F * ra * wobble;
  int64_t sum = 0;
  for (int32_t i = 0; i < entries; ++i) sum += m_steps[i];
  // A sweep narrower than half a step still takes one.
  const int32_t stable = std::max(1, MotorRound(wobble / o.angle_step));
  bool split = false;
  // A negative d means this acceleration cannot cover the angle within the period. The test on ra
  // also keeps the division below defined.
  if (d >= 0 && ra > 0) {
    // The smaller of the two roots gives the shorter ramp and the slower constant speed. If it is
    // longer than the whole table, the top speed would be exceeded, and the fallback below
    // applies.
    const int64_t h = MotorTrunc((period * ra - std::sqrt(d)) / (4.0F * ra) * clk);
    if (h <= sum) {
      // Only whole table steps are taken, so the ramp ends at or before h. The constant part is
      // computed from the clocks really used and absorbs the difference.
      int64_t run = 0;
      int32_t k = 0;
      while (k < entries && run + m_steps[k] <= h) run += m_steps[k++];
      o.steps_acc = k;
      o.accelerationClocks = MotorWord(run);
      o.constantClocks = MotorWord(MotorTrunc(clk * period) - 2 * run);
      o.steps_stable = stable;
      o.int_step_stable = MotorRound(static_cast<float>(o.constantClocks) / static_cast<float>(stable));
      split = true;
    }
  }
  // Fallback: run the full ramp and hold its last interval for the constant part. The sweep then
  // takes as long as it needs instead of the requested period.
  if (!split) {
    o.steps_acc = entries;
    o.accelerationClocks = MotorWord(sum);
    o.steps_stable = stable;
    o.int_step_stable = entries > 0 ? m_steps[entries - 1] : 0;
    o.constantClocks = MotorWord(static_cast<int64_t>(o.int_step_stable) * stable);
  }
  // Replaces the requested period with what the clocks add up to. The sum is made in 64 bits
  // because doubling the ramp could overflow 32.
  o.ScanPeriod =
      static_cast<float>(static_cast<int64_t>(o.constantClocks) + 2 * static_cast<int64_t>(o.accelerationClocks)) /
      clk;
}

// Fits the constant part to a whole number of image frames. With a 10 MHz clock, 30 frames per
// second and 1000000 constant clocks, a frame is 333333 clocks, so three frames make 999999
// effective clocks. Spread over 100 steps that is an interval of 10000, leaving a frameRemainder
// of 1.
void H4DProbeCmd::SyncFrames(int32_t entries) {
  H4DProbeParams& o = m_output;
  entries = std::clamp(entries, 0, kStepEntries);
  // At least one clock a frame, whatever rate the imaging reports.
  const auto b = static_cast<int32_t>(std::clamp<int64_t>(MotorTrunc(static_cast<float>(o.sys_clk) / o.FrameRate), 1,
                                                           std::numeric_limits<int32_t>::max()));
  o.count_frame_pulse = b;
  const int64_t c =
      MotorTrunc(std::round(static_cast<float>(o.constantClocks) / static_cast<float>(b)) * static_cast<float>(b));
  o.int_effective = MotorWord(c);
  o.effective_frame_count_pervolume = MotorWord(MotorTowardZeroDiv(o.int_effective, b));
  const int32_t stable = std::max(1, o.steps_stable);
  // Adding one after the floor makes the steps together outlast the effective clocks, by at least
  // 1 and at most the number of steps. ApplyBacklash shares that surplus between the two sides.
  const int64_t x = MotorFloorDiv(o.int_effective, stable) + 1;
  o.int_step_stable = MotorWord(x);
  // The ramp is cut again for the new interval: it takes steps while they are at least as long as
  // x, so it never runs faster than the constant part.
  int64_t run = 0;
  int32_t k = 0;
  while (k < entries && m_steps[k] >= x) run += m_steps[k++];
  o.steps_acc = k;
  o.accelerationClocks = MotorWord(run);
  o.frameRemainder = MotorWord(x * o.steps_stable - o.int_effective);
}

// Adds the backlash travel at each end of the sweep. It must run just once on each plan, since it
// adds to steps_stable.
void H4DProbeCmd::ApplyBacklash() {
  H4DProbeParams& o = m_output;
  const int64_t p = MotorTrunc(o.Pos_backlash_val / o.angle_step);
  const int64_t n = MotorTrunc(o.Neg_backlash_val / o.angle_step);
  // Half of the surplus goes to each side; an odd clock is dropped, so 5 gives 2 and 2.
  const int64_t half = MotorTowardZeroDiv(o.frameRemainder, 2);
  o.int_pos_backlash = MotorWord(p * o.int_step_stable + half);
  o.int_neg_backlash = MotorWord(n * o.int_step_stable + half);
  const int64_t delay = static_cast<int64_t>(o.accelerationClocks) + o.int_pos_backlash;
  // Pads the lead-in up to a frame pulse: a delay of 1050 with a pulse of 400 waits 150 to reach
  // 1200. A delay already on a pulse waits one full frame, never 0. With another option,
  // int_start_delay stays as copied from the input.
  if (o.startDelayOption == 0) {
    const int64_t pulse = std::max(1, o.count_frame_pulse);
    o.int_start_delay = MotorWord((MotorFloorDiv(delay, pulse) + 1) * pulse - delay);
  }
  // Taken before the backlash steps are added on the next line, so it counts only the steps of the
  // effective sweep.
  o.res_angle_pulse = MotorWord(MotorTowardZeroDiv(o.int_effective, o.steps_stable));
  o.steps_stable = MotorWord(o.steps_stable + p + n);
  o.frame_effective_delay = MotorWord(delay);
  // Half of the constant travel, now including backlash, plus the centre bias and one ramp, all in
  // steps.
  o.probe_side_steps =
      MotorWord(MotorTowardZeroDiv(o.steps_stable, 2) + MotorTrunc(o.Angle_center_bias / o.angle_step) + o.steps_acc);
  const int64_t clocks = static_cast<int64_t>(o.int_pos_backlash) + 2 * static_cast<int64_t>(o.accelerationClocks) +
                         o.int_neg_backlash + o.int_effective;
  o.ScanPeriod = static_cast<float>(clocks) / static_cast<float>(o.sys_clk);
}

// One sine period spans 128 entries, raised by the amplitude so that it does not go below zero. An
// amplitude of 1000 gives 1000 at i = 0, 2000 at 32 and 0 at 96.
void H4DProbeCmd::BuildSineTable(int32_t amplitude) {
  for (int32_t i = 0; i < kSineEntries; ++i) {
    const double s = std::sin(static_cast<double>(m_pi) * 2.0 * i * 0.0078125);
    const auto product = static_cast<float>(static_cast<double>(amplitude) * s);
    m_sine[i] = MotorWord(static_cast<int64_t>(amplitude) + MotorRound(product));
  }
}

// The angle is mapped first because the split depends on it. The backlash lookup needs the ramp
// speed, which is known only once SyncFrames has settled accelerationClocks: 2000000 clocks at 10
// MHz and an acceleration of 100 give 20. If the lookup fails, the input's backlash values stay.
void H4DProbeCmd::ContinuousPlan(const HVolumeProbeData* data) {
  H4DProbeParams& o = m_output;
  MapOutputAngle(data, o.WobbleAngle);
  const int32_t entries = BuildStepTable();
  SplitSweep(entries);
  SyncFrames(entries);
  m_rampSpeed = static_cast<float>(o.accelerationClocks) * o.Rate_acc / static_cast<float>(o.sys_clk);
  float positive = 0, negative = 0;
  if (data && data->Backlash(m_rampSpeed, positive, negative)) {
    o.Pos_backlash_val = positive;
    o.Neg_backlash_val = negative;
  }
  ApplyBacklash();
}

// Plans the sweep only, but still overwrites m_output and m_steps. vel_start remains a speed here,
// as VelStartClocks is not run.
void H4DProbeCmd::ComputePreview(const HVolumeProbeData* data) {
  ReadProbeData(data, Reading::Sweep);
  m_output = m_input;
  ContinuousPlan(data);
}

// A value the probe cannot give for this speed stays as copied from the input. The sine table is
// rebuilt in either case, from the current now in force.
void H4DProbeCmd::DriverAt(const HVolumeProbeData* data, float speed) {
  H4DProbeParams& o = m_output;
  float value = 0;
  if (data && data->DriverPower(speed, value)) o.amp_driver_power = MotorWord(MotorTrunc(value));
  if (data && data->DriverCurrent(speed, value)) o.amp_driver_cur = MotorWord(MotorTrunc(value));
  BuildSineTable(o.amp_driver_cur);
}

// Converts vel_start in place from a speed to clocks per step: at 10 MHz, a speed of 20 and a step
// of 0.5 become 250000. It must run once per copy of the input, as a second call would take the
// clocks for a speed.
void H4DProbeCmd::VelStartClocks() {
  H4DProbeParams& o = m_output;
  o.vel_start = MotorRound(static_cast<float>(o.sys_clk) / (static_cast<float>(o.vel_start) / o.angle_step));
}

void H4DProbeCmd::ComputeSweep(const HVolumeProbeData* data) {
  ReadProbeData(data, Reading::Sweep);
  m_output = m_input;
  // Logged after the probe data is read, so the record shows the values the plan really starts
  // from, with the angle still unmapped.
  WriteSweepInput();
  ContinuousPlan(data);
  H4DProbeParams& o = m_output;
  if (o.bSupperSpeed != 0) {
    o.amp_driver_power = 4000;
    o.amp_driver_cur = 2030;
    BuildSineTable(o.amp_driver_cur);
  } else {
    DriverAt(data, m_rampSpeed);
  }
  // The wait time is in microseconds: at 10 MHz, 500 becomes 5000 clocks. The clock is divided
  // down to whole megahertz first, and the product is formed in 64 bits.
  o.dir_change_interval = MotorWord(static_cast<int64_t>(o.sys_clk / 1000000) * o.stepmodewaittime);
  VelStartClocks();
  WriteSweepOutput();
}

void H4DProbeCmd::ComputeStatic(const HVolumeProbeData* data) {
  ReadProbeData(data, Reading::Static);
  m_output = m_input;
  WriteStaticInput();
  H4DProbeParams& o = m_output;
  MapOutputAngle(data, o.angle_mov);
  // The frame angle is mapped in a local, so o.angle_frame keeps the requested value. Step and
  // frame counts both use mapped angles: a travel of 60 with frames of 0.8 and a step of 0.1 gives
  // 8 steps per frame and 75 frames.
  float frame = o.angle_frame;
  MapOutputAngle(data, frame);
  const float clk = static_cast<float>(o.sys_clk);
  o.static_3d_frame_angle = MotorRound(frame / o.angle_step);
  o.static_3d_frame_num = MotorRound(o.angle_mov / frame);
  o.static_3d_update_period = MotorRound(clk / (static_cast<float>(o.stepmodespeed) / o.angle_step));
  // Kept as a double so that a clock of 12.5 MHz counts in full: 100 microseconds give 1250
  // clocks.
  const double clocksPerUs = static_cast<double>(o.sys_clk) / 1000000.0;
  o.static_3d_start_delay = MotorWord(MotorTrunc(std::round(clocksPerUs * static_cast<double>(o.stepmodewaittime))));
  DriverAt(data, static_cast<float>(o.stepmodespeed));
  VelStartClocks();
  WriteStaticOutput();
}

// At 10 MHz, a BetaViewSpeed of 50 and a step of 0.5 give 100000 clocks per step, and a scan angle
// of 90 takes 180 steps. vel_start is not converted for this scan.
void H4DProbeCmd::ComputeBeta(const HVolumeProbeData* data) {
  ReadProbeData(data, Reading::Beta);
  m_output = m_input;
  WriteBetaInput();
  H4DProbeParams& o = m_output;
  MapOutputAngle(data, o.scan_angle);
  o.betaview_int_step =
      MotorRound(static_cast<float>(o.sys_clk) / (static_cast<float>(o.BetaViewSpeed) / o.angle_step));
  o.betaview_steps = MotorRound(o.scan_angle / o.angle_step);
  DriverAt(data, static_cast<float>(o.BetaViewSpeed));
  WriteBetaOutput();
}

// ------------------------------------------------------------- diagnose

namespace {
constexpr const char* kMotorInputHeader = "-------------------Input Para:------------------\r\n";
constexpr const char* kMotorOutputHeader = "-------------------Output Para:------------------\r\n";

class DiagnoseLines {
 public:
  // The format must suit T: %d for the integers and %f for floating values, which are passed on as
  // double. Text beyond 159 characters is cut off.
  template <typename T>
  DiagnoseLines& Add(const char* format, T value) {
    char line[160];
    if constexpr (std::is_floating_point_v<T>)
      std::snprintf(line, sizeof line, format, static_cast<double>(value));
    else
      std::snprintf(line, sizeof line, format, value);
    m_text += line;
    m_text += "\r\n";
    return *this;
  }
  DiagnoseLines& Raw(const char* text) {
    m_text += text;
    return *this;
  }
  const std::string& Text() const { return m_text; }

 private:
  std::string m_text;
};
}  // namespace

// An empty m_diagnose switches logging off, and a file that cannot be opened drops the text
// without a report. Binary mode keeps the line ends as given.
void H4DProbeCmd::Append(const std::string& text) const {
  if (m_diagnose.empty()) return;
  // Each record is appended and the file closed again, so a crash loses
  // nothing written before it.
  std::FILE* f = std::fopen(m_diagnose.c_str(), "ab");
  if (!f) return;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// If the local time cannot be had, the stamp stays empty and the message is still written.
void H4DProbeCmd::WriteEvent(const char* message) const {
  char stamp[32] = "";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
  Append(std::string(stamp) + "==>" + message + "\n" + "\n");
}

void H4DProbeCmd::WriteSweepInput() const {
  const H4DProbeParams& i = m_input;
  DiagnoseLines l;
  l.Raw(kMotorInputHeader)
      .Add("vel_init=%d", i.vel_init)
      .Add("vel_start=%d", i.vel_start)
      .Add("angle_step=%f", i.angle_step)
      .Add("Rate_acc=%f", i.Rate_acc)
      .Add("vel_upper=%d", i.vel_upper)
      .Add("sys_clk=%d", i.sys_clk)
      .Add("Angle_center_bias=%f", i.Angle_center_bias)
      .Add("r4dsyncMode=%d", i.r4dsyncMode)
      .Add("FrameRate=%f", i.FrameRate)
      .Add("WobbleAngle=%f", i.WobbleAngle)
      .Add("ScanPeriod=%f", i.ScanPeriod)
      .Raw(i.bSupperSpeed != 0 ? "bSupperSpeed=true\n" : "bSupperSpeed=false\n");
  Append(l.Text());
}

// Runs after VelStartClocks, so vel_start appears here in clocks per step, while the input record
// shows it as a speed. The first line prints frameRemainder under a backlash label.
void H4DProbeCmd::WriteSweepOutput() const {
  const H4DProbeParams& o = m_output;
  DiagnoseLines l;
  l.Raw(kMotorOutputHeader)
      .Add("before ThirdVelocityCurve:int_neg_backlash=%d", o.frameRemainder)
      .Add("before ThirdVelocityCurve:Pos_backlash_val=%f", o.Pos_backlash_val)
      .Add("before ThirdVelocityCurve:Neg_backlash_val=%f", o.Neg_backlash_val)
      .Add("In ThirdVelocityCurve:int_neg_backlash=%d", o.int_neg_backlash)
      .Add("In ThirdVelocityCurve:int_pos_backlash=%d", o.int_pos_backlash)
      .Add("effective_frame_count_pervolume=%d", o.effective_frame_count_pervolume)
      .Add("count_frame_pulse=%d", o.count_frame_pulse)
      .Add("WobbleAngle=%f", o.WobbleAngle)
      .Add("int_start_delay=%d", o.int_start_delay)
      .Add("steps_acc=%d", o.steps_acc)
      .Add("dir_change_interval=%d", o.dir_change_interval)
      .Add("frame_effective_delay=%d", o.frame_effective_delay)
      .Add("int_effective=%d", o.int_effective)
      .Add("int_step_stable=%d", o.int_step_stable)
      .Add("steps_stable=%d", o.steps_stable)
      .Add("res_angle_pulse=%d", o.res_angle_pulse)
      .Add("vel_start=%d", o.vel_start)
      .Add("amp_driver_cur=%d", o.amp_driver_cur)
      .Add("probe_side_steps=%d", o.probe_side_steps);
  Append(l.Text());
}

void H4DProbeCmd::WriteStaticInput() const {
  const H4DProbeParams& i = m_input;
  DiagnoseLines l;
  l.Raw(kMotorInputHeader)
      .Add("angle_step=%f", i.angle_step)
      .Add("sys_clk=%d", i.sys_clk)
      .Add("angle_frame=%f", i.angle_frame)
      .Add("angle_mov=%f", i.angle_mov)
      .Add("stepmodespeed=%d", i.stepmodespeed)
      .Add("stepmodewaittime=%d", i.stepmodewaittime);
  Append(l.Text());
}

void H4DProbeCmd::WriteStaticOutput() const {
  const H4DProbeParams& o = m_output;
  DiagnoseLines l;
  l.Raw(kMotorOutputHeader)
      .Add("angle_mov=%f", o.angle_mov)
      .Add("static_3d_frame_angle=%d", o.static_3d_frame_angle)
      .Add("static_3d_frame_num=%d", o.static_3d_frame_num)
      .Add("static_3d_update_period=%d", o.static_3d_update_period)
      .Add("static_3d_start_delay=%d", o.static_3d_start_delay)
      .Add("amp_driver_power=%d", o.amp_driver_power)
      .Add("amp_driver_cur=%d", o.amp_driver_cur);
  Append(l.Text());
}

void H4DProbeCmd::WriteBetaInput() const {
  const H4DProbeParams& i = m_input;
  DiagnoseLines l;
  // The beta record's "angle_step" line carries the start speed.
  l.Raw(kMotorInputHeader)
      .Add("scan_angle=%f", i.scan_angle)
      .Add("angle_step=%d", i.vel_start)
      .Add("sys_clk=%d", i.sys_clk)
      .Add("BetaViewSpeed=%d", i.BetaViewSpeed);
  Append(l.Text());
}

// The scan angle here is the mapped one; the input record holds the angle as requested.
void H4DProbeCmd::WriteBetaOutput() const {
  const H4DProbeParams& o = m_output;
  DiagnoseLines l;
  l.Raw(kMotorOutputHeader)
      .Add("scan_angle=%f", o.scan_angle)
      .Add("betaview_int_step=%d", o.betaview_int_step)
      .Add("betaview_steps=%d", o.betaview_steps)
      .Add("amp_driver_cur=%d", o.amp_driver_cur)
      .Add("amp_driver_power=%d", o.amp_driver_power);
  Append(l.Text());
}
