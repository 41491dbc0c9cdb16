// The 3D/4D key (F12) in the whole running program on the simulated
// mechanical volume probe: the probe is current, so the capture defaults to
// 4D; the key starts it, the probe's registers take the volume scan mode,
// the sweep and the window, the parameters the line density of one, the
// motor's plan for the splay reaches the probe, which sweeps by it, and the
// probe's volume packages reach the program's collector, which closes
// volumes of the plan's frames in the volume cine; a narrower splay plans
// fewer frames. The key again stops and goes back to B.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "AppFixture.h"
#include "SweepWedge.h"
#include "VolumeProbeFixture.h"
#include "zivudid/application/UltraSys/Image/Volume/HVolumeFrameCollector.h"
#include "zivudid/application/UltraSys/SysCtrl/HVolumeProbeCmdMng.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/component/VolumeImaging/HVolumeCapture.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderEngineAdapter.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"

namespace {

class VolumeKeyLive : public AppFixture {
 protected:
  VolumeKeyLive() : AppFixture(Prepare) {}
  ~VolumeKeyLive() override {
    unsetenv("HALCYRA_SIM_PROBE");
    unsetenv("HALCYRA_SIM_STILL_VOLUME");
  }
  static void Prepare(const TempRoot& root) {
    WithProbeData(root);
    WithSimulatedVolumeProbe();
  }
  // What the probe's register holds, read over the probe link.
  static uint32_t ProbeRegister(int32_t r) {
    uint32_t value = 0;
    EXPECT_TRUE(HBackboneDev::Instance().ReadCtrlReg(0, r, &value, 32));
    return value;
  }
  static intptr_t Query(int32_t object, int32_t mail) {
    HObject asker;
    return asker.SendMail(object, mail, 9, 0);
  }
  // The motor plan the probe holds (read back over the probe link).
  struct MotorPlan {
    uint32_t words[8] = {};
    float sweepDeg = 0;
  };
  static MotorPlan ProbeMotorPlan() {
    MotorPlan plan;
    EXPECT_TRUE(HBackboneDev::ReadProbeRegs(0x1FD00, plan.words, 8));
    std::memcpy(&plan.sweepDeg, &plan.words[3], 4);
    return plan;
  }
  std::string DriveFile(const std::string& systemPath) {
    std::string host;
    if (!HHostPath::ToHost(systemPath, host)) return {};
    std::ifstream in(host, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(VolumeKeyLive, TheKeyStartsTheSweepAndItsSlicesCloseVolumesInTheVolumeCine) {
  constexpr int32_t kCaptureMode = 3526, kCaptureModeMail = 24892;
  Pump();
  ASSERT_EQ(Query(kCaptureMode, kCaptureModeMail), 1) << "the volume probe is current: 4D";
  const int32_t before = ProgramVolumeCollector().VolumeCount();
  Key(SDLK_F12);
  EXPECT_EQ(ProbeRegister(1), 15u) << "4D scan mode";
  EXPECT_EQ(Query(3594, 24368), 1) << "line density";
  EXPECT_EQ(ProbeRegister(11), 127u * 16 << 16) << "the probe's whole width, lines 0 to 127";
  EXPECT_EQ(ProbeRegister(13), 479u << 16) << "samples 0 to 479";
  EXPECT_EQ(ProbeRegister(10), 45u | 2u << 8) << "the default splay and the middle quality";
  // The motor's plan for that sweep reached the probe, and the probe sweeps
  // by it.
  const MotorPlan plan = ProbeMotorPlan();
  EXPECT_EQ(plan.words[0], 1u) << "a 4D sweep runs";
  EXPECT_EQ(plan.sweepDeg, 45.0F);
  const H4DProbeCmd* block = HVolumeProbeCmdMng::GetInstance().Block();
  ASSERT_NE(block, nullptr) << "the volume probe's variant";
  const int32_t frames = block->Output().effective_frame_count_pervolume;
  EXPECT_EQ(static_cast<int32_t>(plan.words[4]), frames);
  EXPECT_GT(frames, 40);
  EXPECT_LT(frames, 61) << "0.75 degrees a frame, less the ramps";
  EXPECT_FLOAT_EQ(HFeImgParam::GetInstance().m_VolumeRate.load(), 1.0F / block->Output().ScanPeriod);
  ASSERT_TRUE(Eventually([&] { return ProgramVolumeCollector().VolumeCount() > before; }, 120))
      << "no volume closed";
  HImgDef::VolumeInfo volume;
  ASSERT_TRUE(ProgramVolumeCollector().GetVolume(0, volume));
  EXPECT_NEAR(volume.frameCount, frames, 1) << "one way of the planned sweep";
  EXPECT_GE(StoredFrames(CINE_KIND_4D), volume.frameCount);
  const std::string diagnose = DriveFile("D:\\T7\\VolumeProbeDiagnoseFile.txt");
  EXPECT_NE(diagnose.find("==>start success!"), std::string::npos) << "the motor's diagnose log:\n" << diagnose;
  // A narrower splay (as the splay item sets it) is a new plan: fewer
  // frames a way, and the volumes that close have them.
  HObject knob;
  knob.SendMail(VolumeCaptureMail::kSplayId, VolumeCaptureMail::kSplayMail, 4, 30);
  ASSERT_TRUE(Eventually([&] { return ProbeMotorPlan().sweepDeg == 30.0F; }, 60)) << "no new plan";
  const int32_t fewer = static_cast<int32_t>(ProbeMotorPlan().words[4]);
  EXPECT_LT(fewer, frames - 10) << "30 degrees take fewer frames than 45";
  const int32_t counted = ProgramVolumeCollector().VolumeCount();
  ASSERT_TRUE(Eventually([&] { return ProgramVolumeCollector().VolumeCount() > counted; }, 120))
      << "no volume closed on the new plan";
  ASSERT_TRUE(ProgramVolumeCollector().GetVolume(ProgramVolumeCollector().VolumeCount() - 1, volume));
  EXPECT_NEAR(volume.frameCount, fewer, 1) << "the narrower sweep's frames";
  Key(SDLK_F12);
  EXPECT_EQ(ProbeRegister(1), 0u) << "back in B";
}

// The same key on the simulated convex probe (no volume probe): the capture
// is freehand 3D, the B-mode scan goes on while the hand sweeps, and the key
// again hands the B-mode frames the cine holds to the volume, which gathers
// them onto its grid, one slice a frame.
class FreehandKeyLive : public AppFixture {
 protected:
  FreehandKeyLive() : AppFixture(WithProbeData) {}
};

TEST_F(FreehandKeyLive, TheKeyAgainGathersTheSweptBModeFramesIntoTheVolume) {
  constexpr int32_t kCaptureMode = 3526, kCaptureModeMail = 24892;
  Pump();
  HObject asker;
  ASSERT_EQ(asker.SendMail(kCaptureMode, kCaptureModeMail, 9, 0), 2) << "no volume probe: freehand 3D";
  HVolumeRenderEngineAdapter& engine = HVolumeRenderEngineAdapter::GetInstance();
  // A sweep angle other than the one the program starts with, as the
  // preview's row leaves it: the frames must be placed by this one.
  using namespace VolumePreviewMail;
  ASSERT_NE(asker.SendMail(kSwingAngleId, kSwingAngle, 9, 0), 30);
  ASSERT_EQ(asker.SendMail(kSwingAngleId, kSwingAngle, 4, 30), 30);
  Key(SDLK_F12);
  uint32_t scanMode = 99;
  EXPECT_TRUE(HBackboneDev::Instance().ReadCtrlReg(0, 1, &scanMode, 32));
  EXPECT_EQ(scanMode, 0u) << "the B-mode scan goes on";
  ASSERT_TRUE(Eventually([] { return StoredBModeFrames() >= 8; }, 120)) << "no B-mode frames";
  Key(SDLK_F12);
  ASSERT_TRUE(Eventually([&] { return !engine.GridCopy().Empty(); }, 60)) << "nothing gathered";
  const HVolumeGrid grid = engine.GridCopy();
  EXPECT_TRUE(std::any_of(grid.voxels.begin(), grid.voxels.end(), [](uint8_t v) { return v != 0; }))
      << "the phantom's echoes, not an empty volume";
  // The hand rocked the probe over the sweep's angle: the frames lie by B's
  // geometry in equal-sided voxels, so the section across the sweep widens
  // with depth by 2 tan(angle / 2) (before: a frame a voxel, a rectangle as
  // wide as the frames were many).
  ASSERT_EQ(asker.SendMail(kSwingTypeId, kSwingType, 9, 0), 1) << "rocked";
  constexpr int32_t angle = 30;
  ASSERT_NO_FATAL_FAILURE(ExpectSweepToScale(engine, grid, angle, "the key's sweep"));
}

}  // namespace
