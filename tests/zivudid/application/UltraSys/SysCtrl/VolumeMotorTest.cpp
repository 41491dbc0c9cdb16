// The volume probe's motor plan and its command manager: the plan's words
// and tables equal an independent Python model across sweeps, steps and
// beta views (with failing probe data, super speed, a capped ramp and a
// sweep too short to reach speed); the manager's variant, swing, mode,
// reports, diagnose log and waits; the probe link forwarding to it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "support/FakeClock.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/UltraSys/SysCtrl/H4DProbeCmd.h"
#include "zivudid/application/UltraSys/SysCtrl/HVolumeProbeCmdMng.h"
#include "zivudid/application/UltraSys/SysCtrl/HVolumeProbeData.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"

namespace {

// Copies the bit pattern rather than the value, so a float goes into the case file exactly, with
// no rounding through decimal text. 1.0F, for example, is written as 3f800000.
uint32_t MotorBits(float f) {
  uint32_t w = 0;
  std::memcpy(&w, &f, 4);
  return w;
}

class MotorPlanBlock : public H4DProbeNDKCmd {};

// The enumerator's value is the index into kKinds in the model test, so both lists must keep the
// same order.
enum class PlanKind { Preview, Sweep, Static, Beta };

// The cases below fill these fields by position. A new field therefore belongs at the end with a
// default, or the later values of the longer rows shift into the wrong fields.
struct MotorPlanCase {
  const char* name;
  PlanKind kind;
  int32_t swing;
  float scanPeriod;
  float frameRate;
  // A mask of HVolumeMotorData's bits for the questions the probe fails to answer; 0 lets all of
  // them succeed and ~0u fails them all.
  uint32_t failing = 0;
  bool superSpeed = false;
  int32_t startDelayOption = 0;
  bool angleMap = false;
  // Changes to the motor data.
  float acceleration = 20000.0F;
  int32_t topSpeed = 400;
};

// The first row has to stay the middle sweep: TheSweepFitsWholeFramesAndItsRampAndBacklash takes
// it by index 0, and its expected numbers hold for that row alone.
const MotorPlanCase kMotorPlanCases[] = {
    {"middle", PlanKind::Sweep, 45, 0.4F, 156.25F},
    {"preview", PlanKind::Preview, 45, 0.4F, 156.25F},
    {"narrow_fast", PlanKind::Sweep, 10, 0.1F, 300.0F},
    {"wide_slow", PlanKind::Sweep, 70, 3.0F, 20.0F},
    {"super_speed", PlanKind::Sweep, 10, 0.05F, 156.25F, 0, true},
    {"start_delay_given", PlanKind::Sweep, 45, 0.4F, 156.25F, 0, false, 3},
    {"mapped", PlanKind::Sweep, 45, 0.4F, 156.25F, 0, false, 0, true},
    {"no_probe_answers", PlanKind::Sweep, 30, 0.5F, 60.0F, ~0u},
    {"no_backlash_no_driver", PlanKind::Sweep, 45, 0.4F, 156.25F,
     HVolumeMotorData::kBacklash | HVolumeMotorData::kDriver},
    // The ramp never ends before the top speed: all 1023 steps.
    {"capped_ramp", PlanKind::Sweep, 45, 0.4F, 156.25F, 0, false, 0, false, 5.0F, 100000},
    // Too little acceleration for the period: no constant-speed split.
    {"never_at_speed", PlanKind::Sweep, 70, 0.05F, 156.25F, 0, false, 0, false, 2000.0F},
    {"first_step_too_fast", PlanKind::Sweep, 45, 0.4F, 156.25F, 0, false, 0, false, 20000.0F, 1},
    {"static", PlanKind::Static, 45, 0.4F, 156.25F},
    {"static_mapped", PlanKind::Static, 30, 0.4F, 156.25F, 0, false, 0, true},
    {"beta", PlanKind::Beta, 45, 0.4F, 156.25F},
    {"beta_no_step", PlanKind::Beta, 45, 0.4F, 156.25F, HVolumeMotorData::kAngleStep},
};

// Values not set here keep the defaults of HVolumeMotorData::Values. The model test calls this
// twice for a case, once for the plan and once for the answers it writes out, so the result must
// depend on the case alone.
HVolumeMotorData MotorDataOf(const MotorPlanCase& c) {
  HVolumeMotorData::Values v;
  v.acceleration = c.acceleration;
  v.topSpeed = c.topSpeed;
  v.angleMap = c.angleMap;
  v.mapScale = 0.9F;
  return HVolumeMotorData(v, c.failing);
}

// The input has to be complete before the Compute call at the end, which works from it. Words not
// set here keep what a new block starts with, so each case needs its own fresh block.
void ComputePlan(MotorPlanBlock& plan, const MotorPlanCase& c, const HVolumeMotorData& data) {
  H4DProbeParams& in = plan.Input();
  in.swing = c.swing;
  in.WobbleAngle = static_cast<float>(c.swing);
  in.angle_mov = static_cast<float>(c.swing);
  in.ScanPeriod = c.scanPeriod;
  in.FrameRate = c.frameRate;
  in.bSupperSpeed = c.superSpeed ? 1 : 0;
  in.startDelayOption = c.startDelayOption;
  in.angle_frame = 0.75F;
  in.scan_angle = 30.0F;
  in.angle_step = 0.2F;  // kept by the beta view when the probe has none
  switch (c.kind) {
    case PlanKind::Preview: plan.ComputePreview(&data); break;
    case PlanKind::Sweep: plan.ComputeSweep(&data); break;
    case PlanKind::Static: plan.ComputeStatic(&data); break;
    case PlanKind::Beta: plan.ComputeBeta(&data); break;
  }
}

// One line per group: the tag, then each word as a space and hex digits without a 0x prefix. The
// model script reads this form, so a change here needs the same change there.
void WriteMotorWords(std::FILE* f, const char* tag, const uint32_t* words, int32_t n) {
  std::fprintf(f, "%s", tag);
  for (int32_t i = 0; i < n; ++i) std::fprintf(f, " %x", words[i]);
  std::fprintf(f, "\n");
}

// Each case becomes a group of lines in one text file: its name and kind, the input and output
// words, both tables, and the probe's answers. The script then checks the whole file in a single
// run.
TEST(VolumeMotorPlan, TheBlocksAndTablesEqualThePythonModel) {
  TempRoot root;
  const std::string path = root.Path() + "/motor_cases.txt";
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  static const char* const kKinds[] = {"preview", "sweep", "static", "beta"};
  for (const MotorPlanCase& c : kMotorPlanCases) {
    MotorPlanBlock plan;
    const HVolumeMotorData data = MotorDataOf(c);
    ComputePlan(plan, c, data);
    std::fprintf(f, "case %s %s\n", c.name, kKinds[static_cast<int>(c.kind)]);
    uint32_t in[H4DProbeParams::kWords], out[H4DProbeParams::kWords];
    // Both blocks are read after the computation, so the "in" line shows the input as the plan
    // left it, including any word the computation itself changed there.
    for (int32_t i = 0; i < H4DProbeParams::kWords; ++i) {
      in[i] = plan.Input().Word(i);
      out[i] = plan.Output().Word(i);
    }
    WriteMotorWords(f, "in", in, H4DProbeParams::kWords);
    WriteMotorWords(f, "out", out, H4DProbeParams::kWords);
    // The table is written at its full length rather than up to steps_acc, so the entries behind
    // the end of the ramp reach the model too.
    WriteMotorWords(f, "steps", reinterpret_cast<const uint32_t*>(plan.StepTable()), H4DProbeCmd::kStepEntries);
    WriteMotorWords(f, "sine", reinterpret_cast<const uint32_t*>(plan.SineTable()), H4DProbeCmd::kSineEntries);
    const HVolumeMotorData::Values v = MotorDataOf(c).Edit();
    // The map counts as on when the data asks for it and the probe also answers the question. A
    // case that asks for it while failing kAngleMap would be written as 0.
    const bool mapOn = v.angleMap && !(c.failing & HVolumeMotorData::kAngleMap);
    // The order of these 13 words is fixed, because they carry no names. Backlash and driver
    // values are written even when the probe fails them; the last two words, 0 for failing, tell
    // the model so.
    const uint32_t answers[13] = {MotorBits(v.backlash[0][0]),
                                  MotorBits(v.backlash[0][1]),
                                  MotorBits(v.backlash[1][0]),
                                  MotorBits(v.backlash[1][1]),
                                  MotorBits(v.current[0]),
                                  MotorBits(v.current[1]),
                                  MotorBits(v.power[0]),
                                  MotorBits(v.power[1]),
                                  0,
                                  MotorBits(v.mapScale),
                                  mapOn ? 1u : 0u,
                                  (c.failing & HVolumeMotorData::kBacklash) ? 0u : 1u,
                                  (c.failing & HVolumeMotorData::kDriver) ? 0u : 1u};
    WriteMotorWords(f, "data", answers, 13);
  }
  // The file must be closed before the script starts, or lines still in the stream's buffer would
  // be missing from what it reads.
  std::fclose(f);
  const ProgramResult r =
      RunProgram({"/usr/bin/python3", std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/volume_motor_model.py", path},
                 "", {}, true);
  EXPECT_EQ(r.status, 0) << r.out;
  // The count is part of the answer: with the 16 cases above it must be "ok 16", so a script that
  // stops early without an error still fails the test.
  EXPECT_EQ(r.out, "ok " + std::to_string(std::size(kMotorPlanCases)) + "\n");
}

TEST(VolumeMotorPlan, TheSweepFitsWholeFramesAndItsRampAndBacklash) {
  // The middle sweep as the capture runs it: 45 degrees at 156.25 frames a
  // second, 0.75 degrees a frame.
  MotorPlanBlock plan;
  const HVolumeMotorData data;
  ComputePlan(plan, kMotorPlanCases[0], data);
  const H4DProbeParams& o = plan.Output();
  EXPECT_EQ(o.count_frame_pulse, 64000) << "10 MHz over 156.25 frames a second";
  EXPECT_EQ(o.int_effective % o.count_frame_pulse, 0) << "constant speed lasts whole frames";
  // At 0.75 degrees a frame the full 45 degrees would take 60 frames. The count depends on the
  // ramp and on rounding to whole frames, so it is held to 41 to 61 instead of one number.
  EXPECT_GT(o.effective_frame_count_pervolume, 40);
  EXPECT_LT(o.effective_frame_count_pervolume, 62);
  EXPECT_GT(o.steps_acc, 0);
  EXPECT_LT(o.steps_acc, H4DProbeCmd::kStepEntries);
  // A smaller entry means a faster step. Neighbours may be equal, but no entry may be larger than
  // the one before it. Entries from steps_acc on are not part of the ramp and are left out.
  for (int32_t i = 1; i < o.steps_acc; ++i)
    EXPECT_LE(plan.StepTable()[i], plan.StepTable()[i - 1]) << "the ramp speeds up";
  EXPECT_EQ(o.steps_stable, 900 + 8 + 7) << "45 / 0.05 steps and the backlash steps of both ways";
  EXPECT_EQ(o.amp_driver_cur, plan.SineTable()[0]) << "the sine starts at its middle";
  // Entry 32 is a quarter turn, so a full turn takes 128 entries. The top is twice the middle
  // value, so the sine is shifted up by its own amplitude.
  EXPECT_EQ(plan.SineTable()[32], 2 * o.amp_driver_cur) << "a quarter turn later at its top";
  EXPECT_GT(o.ScanPeriod, 0.0F);
}

TEST(VolumeMotorPlan, TheRampTableStaysInsideItsEntries) {
  // Without probe data the step is 1.0; an acceleration of 1 never reaches
  // the top speed within the table.
  MotorPlanBlock plan;
  H4DProbeParams& in = plan.Input();
  in.sys_clk = 10000000;
  in.Rate_acc = 1.0F;
  in.vel_upper = 1000000;
  in.FrameRate = 30.0F;
  // The preview runs first with no probe data, which gives the step of 1.0. The table is then
  // built once more by itself, because its return value, the number of entries filled, is what the
  // test needs.
  plan.ComputePreview(nullptr);
  EXPECT_EQ(plan.BuildStepTable(), H4DProbeCmd::kStepEntries) << "never past the last entry";
  EXPECT_GT(plan.StepTable()[H4DProbeCmd::kStepEntries - 1], 0);
  MotorPlanBlock slow;
  // The second plan gets the same input with just the top speed changed to 0, so the empty ramp
  // can come from nothing else.
  slow.Input() = in;
  slow.Input().vel_upper = 0;
  slow.ComputePreview(nullptr);
  EXPECT_EQ(slow.BuildStepTable(), 0) << "a first step above the top speed leaves no ramp";
  EXPECT_EQ(slow.StepTable()[0], 0);
  EXPECT_EQ(slow.Output().steps_acc, 0);
}

// ------------------------------------------------------------ the manager

// The imaging side the manager reports to, and the frame rate it asks for.
class MotorReceiver : public HObject {
 public:
  explicit MotorReceiver(int32_t id) : HObject(nullptr, id) {}
  // Mail 24397 with param 9 is a question: the answer is the address of frameRate, so the receiver
  // must still exist when the asker reads it. Mails 2228 and 24916 bring a frame count and a rate,
  // copied here at once.
  void OnMail(HMessage& m) override {
    mails.push_back(m.mailId);
    params.push_back(m.param);
    if (m.mailId == 24397 && m.param == 9) m.result = reinterpret_cast<intptr_t>(&frameRate);
    if (m.mailId == 2228 && m.data) frames = *reinterpret_cast<const int32_t*>(m.data);
    if (m.mailId == 24916 && m.data) rate = *reinterpret_cast<const float*>(m.data);
  }
  std::vector<int32_t> mails;
  std::vector<uint16_t> params;
  float frameRate = 156.25F;
  // -1 stands for "never reported", as no real count is negative. A test can set it back to -1 to
  // prove that a later step sends nothing.
  int32_t frames = -1;
  float rate = -1;
};

// A motor board whose states follow what the test says.
class MotorBoard : public HVolumeMotorController {
 public:
  bool BoardOpen() override { return open; }
  // Counts the questions as well as answering them, so a test can tell how often the manager
  // polled, not just how long it waited.
  bool MotorRunning() override {
    ++polls;
    return running;
  }
  bool SwingFinished() override { return swung; }
  // Keeps whether a plan came, not the plan itself: true for a plan, false for the null that the
  // manager passes on a forced stop.
  void Load(const H4DProbeCmd* plan) override { loads.push_back(plan != nullptr); }
  bool open = true, running = false, swung = false;
  int32_t polls = 0;
  std::vector<bool> loads;
};

class MotorManager : public testing::Test {
 protected:
  // The manager and the probe link are singletons, so a block, mode or socket left by an earlier
  // test would otherwise show up in this one.
  void SetUp() override {
    motor.Reset();
    HProbeLink::GetInstance().Sockets() = HProbeSockets{};
    root.WriteFile("D:\\T7\\keep.txt", "");
  }
  void TearDown() override {
    // The manager outlives the fixture and has been given the address of its data member, so it is
    // reset here, before the fixture's members are destroyed.
    motor.Reset();
    HProbeLink::GetInstance().Sockets() = HProbeSockets{};
  }
  std::string Diagnose() const { return root.ReadFile(HVolumeProbeCmdMng::kDefaultDiagnoseFile); }
  // Selected, 4D, applied.
  void Ready(int32_t probe = 216, int32_t mode = 0) {
    // The order matters. Selecting the variant creates the block the swing is written to, the mode
    // reads the volume type from the probe data, and Apply computes from all of them. Mode 0 leads
    // to the sweep, 1 to the beta view and 2 to the static scan.
    motor.SelectVariant(probe);
    motor.SetProbeData(&data);
    motor.SetSwingAngle(45);
    motor.SetMode(mode, false);
    motor.Apply();
  }

  TempRoot root;
  HVolumeProbeCmdMng& motor = HVolumeProbeCmdMng::GetInstance();
  HVolumeMotorData data;
  // Each id has its own receiver, so a report sent to the wrong one is noticed: the frame count is
  // read from capture and the volume rate from captureRate.
  MotorReceiver frameRate{3612}, capture{3476}, captureRate{3496};
};

TEST_F(MotorManager, TheVariantFollowsTheProbeAndAKeptBlockKeepsItsSettings) {
  motor.SelectVariant(216);
  ASSERT_EQ(motor.GetKind(), HVolumeProbeCmdMng::kNdk);
  H4DProbeCmd* first = motor.Block();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Input().variant, 0);
  EXPECT_EQ(first->Input().vel_init, 18);
  motor.SetSwingAngle(33);
  // Probes 216 and 232 share the NDK variant. The swing of 33 set just before shows that the
  // settings survive along with the pointer.
  motor.SelectVariant(232);
  EXPECT_EQ(motor.Block(), first) << "the same variant keeps its block";
  EXPECT_EQ(motor.Block()->Input().swing, 33);
  // Another variant brings another block, so first is not used from here on and Block() is asked
  // again.
  motor.SelectVariant(231);
  ASSERT_EQ(motor.GetKind(), HVolumeProbeCmdMng::kSonic);
  EXPECT_EQ(motor.Block()->Input().variant, 1);
  EXPECT_TRUE(motor.IsReady());
  motor.SelectVariant(100);
  EXPECT_EQ(motor.Block(), nullptr);
  EXPECT_FALSE(motor.IsReady());
  EXPECT_FALSE(motor.Start(true)) << "no block, no start";
}

// The high half is dropped before the clamp: 0x1000A as a whole is 65546 and would clamp to 70,
// but its low half is 10. In the same way 0xFFFF0030 gives 0x30, which is 48, and not the lower
// end it would give as a negative number.
TEST_F(MotorManager, TheSwingIsItsLowHalfClampedToTheMotorsRange) {
  motor.SelectVariant(216);
  const struct {
    uint32_t value;
    int32_t swing;
  } kSwings[] = {{5, 10}, {90, 70}, {0x1000A, 10}, {45, 45}, {0xFFFF0030, 48}};
  for (const auto& s : kSwings) {
    motor.SetSwingAngle(s.value);
    EXPECT_EQ(motor.Block()->Input().swing, s.swing) << s.value;
    EXPECT_EQ(motor.Block()->Input().WobbleAngle, static_cast<float>(s.swing));
    EXPECT_EQ(motor.Block()->Input().angle_mov, static_cast<float>(s.swing));
  }
}

TEST_F(MotorManager, TheModeAndTheProbesVolumeTypeGiveTheRunMode) {
  // Mode 0 looks at volumeType[0] and mode 2 at volumeType[1]; a value of 1 gives run mode 1, the
  // static scan. When the probe fails the question, mode 2 also steps, even though the stored
  // value is 0. Mode 1 gives run mode 2, and the unknown mode 7 falls back to 0.
  const struct {
    int32_t mode;
    uint32_t failing;
    int32_t volumeType[2];
    int32_t run;
    int32_t option;
  } kModes[] = {
      {0, 0, {0, 1}, 0, 13},  {0, 0, {1, 1}, 1, 13}, {1, 0, {0, 1}, 2, 11},
      {2, 0, {0, 1}, 1, 12},  {2, 0, {0, 3}, 0, 12}, {2, HVolumeMotorData::kVolumeType, {0, 0}, 1, 12},
      {7, 0, {0, 1}, 0, 0},
  };
  motor.SelectVariant(216);
  for (const auto& m : kModes) {
    HVolumeMotorData::Values v;
    // Three different numbers show which entry was taken: mode 0 takes the third, mode 1 the first
    // and mode 2 the second.
    v.syncMode[0] = 11, v.syncMode[1] = 12, v.syncMode[2] = 13;
    v.volumeType[0] = m.volumeType[0], v.volumeType[1] = m.volumeType[1];
    const HVolumeMotorData d(v, m.failing);
    // The same block serves all rows, so the option is cleared first. Otherwise mode 7, which sets
    // none, would still show the 12 of the row before.
    motor.Block()->Input().startDelayOption = 0;
    motor.SetProbeData(&d);
    motor.SetMode(m.mode, true);
    EXPECT_EQ(motor.Block()->Input().runMode, m.run) << "mode " << m.mode;
    EXPECT_EQ(motor.Block()->Input().startDelayOption, m.option) << "mode " << m.mode;
  }
  // The last d ended with its pass of the loop, so the manager must not go on holding its address.
  motor.SetProbeData(nullptr);
}

TEST_F(MotorManager, ApplyReportsTheSweepsRateAndFramesFromTheFrameRate) {
  Ready();
  const H4DProbeParams& in = motor.Block()->Input();
  // 0.75 degrees at 156.25 frames a second is 117.1875 degrees a second, so 45 degrees take 0.384
  // s.
  EXPECT_FLOAT_EQ(in.ScanPeriod, 45.0F / (0.75F * 156.25F)) << "the probe's frame angle at the frame rate";
  EXPECT_EQ(in.FrameRate, 156.25F);
  EXPECT_EQ(in.angle_frame, 0.75F);
  EXPECT_TRUE(motor.IsRunning());
  const H4DProbeParams& out = motor.Block()->Output();
  EXPECT_EQ(capture.frames, out.effective_frame_count_pervolume);
  // The reported rate comes from the period the plan arrived at, not from the 0.384 s asked for,
  // since fitting whole frames can change it.
  EXPECT_FLOAT_EQ(captureRate.rate, 1.0F / out.ScanPeriod);
  EXPECT_EQ(captureRate.params.back(), 4) << "set";
  EXPECT_FLOAT_EQ(HFeImgParam::GetInstance().m_VolumeRate.load(), captureRate.rate);
  EXPECT_TRUE(Diagnose().empty()) << "the preview writes no record";
  // No frame angle: the default rate.
  HVolumeMotorData none(HVolumeMotorData::Values{}, HVolumeMotorData::kFrameAngle);
  // The local none is in use only until the Ready call below, which hands the fixture's data back
  // to the manager.
  motor.SetProbeData(&none);
  motor.Apply();
  EXPECT_FLOAT_EQ(motor.Block()->Input().ScanPeriod, 1.0F / HVolumeProbeCmdMng::kDefaultVolumeRate);
  EXPECT_EQ(motor.Block()->Input().angle_frame, HVolumeProbeCmdMng::kDefaultFrameAngle);
  // A static scan steps: nothing to preview or report.
  capture.frames = -1;
  Ready(216, 2);
  EXPECT_EQ(motor.Block()->Input().runMode, 1);
  EXPECT_EQ(capture.frames, -1);
}

TEST_F(MotorManager, StartWritesTheRecordsAndEventsOfTheRunMode) {
  Ready();
  ASSERT_TRUE(motor.Start(true)) << "no board: the motor is taken as started";
  std::string log = Diagnose();
  // Line ends are part of the expected record: parameter lines end in \r\n, while the bSupperSpeed
  // line and the event lines end in a plain \n.
  EXPECT_NE(log.find("-------------------Input Para:------------------\r\nvel_init=18\r\nvel_start=30\r\n"),
            std::string::npos);
  EXPECT_NE(log.find("WobbleAngle=45.000000\r\nScanPeriod="), std::string::npos);
  EXPECT_NE(log.find("bSupperSpeed=false\n-------------------Output Para:------------------\r\n"), std::string::npos);
  char frames[64];
  std::snprintf(frames, sizeof frames, "effective_frame_count_pervolume=%d\r\n",
                motor.Block()->Output().effective_frame_count_pervolume);
  EXPECT_NE(log.find(frames), std::string::npos);
  EXPECT_NE(log.find("==>start success!\n\n"), std::string::npos);
  EXPECT_EQ(log.compare(log.size() - 2, 2, "\n\n"), 0);
  motor.Stop(false);
  EXPECT_FALSE(motor.IsRunning());
  EXPECT_NE(Diagnose().find("==>no probe stopped sucess!\n\n"), std::string::npos);
  EXPECT_TRUE(motor.Start(false));
  EXPECT_NE(Diagnose().find("==>no probe start success!\n\n"), std::string::npos);
  // Static and beta records.
  Ready(216, 2);
  ASSERT_TRUE(motor.Start(true));
  log = Diagnose();
  EXPECT_NE(log.find("angle_frame=0.750000\r\nangle_mov=45.000000\r\nstepmodespeed=150\r\nstepmodewaittime=2000\r\n"),
            std::string::npos);
  // 45 degrees at 0.75 a frame make 60 frames.
  EXPECT_NE(log.find("static_3d_frame_num=60\r\n"), std::string::npos);
  Ready(216, 1);
  ASSERT_TRUE(motor.Start(true));
  log = Diagnose();
  EXPECT_NE(log.find("BetaViewSpeed=90\r\n"), std::string::npos);
  // The text is spelled as bytes so that it matches whatever encoding this source is saved in.
  // Without a board the swing counts as finished; the waits test expects the other text.
  EXPECT_NE(log.find("==>swing \xB0\xDA\xB6\xAF\xBD\xE1\xCA\xF8 !\n\n"), std::string::npos) << "in GBK";
  // Written straight into the block, because the modes tried above lead to run modes 0 to 2 and
  // never to an unknown one.
  motor.Block()->Input().runMode = 5;
  EXPECT_FALSE(motor.Start(true)) << "an unknown run mode";
}

TEST_F(MotorManager, TheWaitsPollTheBoardUntilFourSecondsHavePassed) {
  FakeClock clock;
  // The clock moves on by itself when the manager waits, so the four-second limits pass without
  // real time going by.
  clock.SetAutoAdvance(true);
  MotorBoard board;
  motor.SetController(&board);
  motor.SetClock(&clock);
  Ready();
  board.running = true;
  ASSERT_TRUE(motor.Start(true));
  EXPECT_EQ(board.polls, 1) << "a running motor is seen at once";
  EXPECT_EQ(clock.NowMs(), 0);
  EXPECT_EQ(board.loads, std::vector<bool>{true}) << "the plan went to the motor";
  // It never stops: four seconds of polls every 100 ms, then a forced stop.
  board.polls = 0;
  motor.Stop(true);
  EXPECT_NE(Diagnose().find("==>stopped failure! forced stop! \n\n"), std::string::npos);
  // The poll at 4000 ms is not yet past the limit, so one more follows at 4100: 4100 / 100 + 1 =
  // 42.
  EXPECT_EQ(board.polls, 42) << "at 0, 100, ... 4100 ms";
  EXPECT_EQ(clock.NowMs(), 4100 + HVolumeProbeCmdMng::kForcedStopMs);
  EXPECT_EQ(board.loads, (std::vector<bool>{true, false}));
  board.running = false;
  // A motor that never starts is reported in the log alone; Start still returns true.
  ASSERT_TRUE(motor.Start(true));
  EXPECT_NE(Diagnose().find("==>start fail!\n\n"), std::string::npos);
  // Beta view: the swing never finishes.
  Ready(216, 1);
  const int64_t before = clock.NowMs();
  ASSERT_TRUE(motor.Start(true));
  EXPECT_NE(Diagnose().find("==>swing \xB0\xDA\xB6\xAF\xCE\xB4\xBD\xE1\xCA\xF8!\n\n"), std::string::npos);
  // The limit is passed at the first 10 ms poll after 4000. The motor is not running here either,
  // yet no 4100 ms are added, so a beta start waits for the swing alone.
  EXPECT_EQ(clock.NowMs() - before, 4010) << "10 ms polls";
}

TEST_F(MotorManager, TheBoardVersionIsReadOnceAndKept) {
  FakeClock clock;
  clock.SetAutoAdvance(true);
  MotorBoard board;
  motor.SetController(&board);
  motor.SetClock(&clock);
  // 7 is a marker: reading 0 afterwards proves that the call wrote the value.
  uint32_t version = 7;
  EXPECT_TRUE(HProbeLink::GetInstance().ReadMotorBoardVersion(version));
  EXPECT_EQ(version, 0u);
  EXPECT_EQ(clock.NowMs(), 10) << "the open board is given 10 ms";
  EXPECT_TRUE(HProbeLink::GetInstance().ReadMotorBoardVersion(version));
  EXPECT_EQ(clock.NowMs(), 10) << "read once";
}

TEST_F(MotorManager, TheProbeLinkStartsTheMotorOfAVolumeProbeInUseOnly) {
  HProbeLink& link = HProbeLink::GetInstance();
  // No block exists yet, so the link has to remember the swing and hand it over when SelectVariant
  // creates one.
  link.SetSwingAngle(50);
  EXPECT_EQ(link.Sockets().swingAngle, 50);
  motor.SelectVariant(216);
  EXPECT_EQ(motor.Block()->Input().swing, 50) << "a new block takes the link's last swing";
  EXPECT_TRUE(link.IsVolumeCommandReady());
  link.SetVolumeProbeData(&data);
  motor.SetMode(0, false);
  motor.Apply();
  HProbeSockets& sockets = link.Sockets();
  sockets.inUse = 5;
  link.StartVolumeMotor();
  EXPECT_TRUE(Diagnose().empty()) << "a linear probe has no motor";
  // The motor is run when the probe in use is also the one at the current socket: ids[1] is 216,
  // the same as inUse. With current set to 0 below, ids[0] is 0, so the stop is recorded as having
  // no probe.
  sockets.inUse = 216;
  sockets.current = 1;
  sockets.ids = {0, 216, 0};
  link.StartVolumeMotor();
  EXPECT_NE(Diagnose().find("==>start success!"), std::string::npos);
  sockets.current = 0;
  link.StopVolumeMotor();
  EXPECT_NE(Diagnose().find("==>no probe stopped sucess!"), std::string::npos) << "the socket shown is another";
}

}  // namespace
