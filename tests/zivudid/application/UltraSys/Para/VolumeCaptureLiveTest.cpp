// A 3D/4D capture under the parameter controller on the simulated probe:
// starting it by mail sets the scan mode (so the probe's scan-mode register
// follows), the B display line density, line range and point range, in one
// batch of the controller; the volume-probe control sets the capture rate
// and the frames of one sweep; the capture mode's preset follows whether
// the owner chain reports a mechanical volume probe.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "zivudid/application/UltraSys/FeCalc/FeProbeFixture.h"
#include "zivudid/application/UltraSys/Para/HParaCtrl.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/Para/HVolumeCaptureFrontEnd.h"
#include "zivudid/component/VolumeImaging/HVolumeCapture.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

// The owner chain above the controller: answers the volume-probe query.
class VolumeProbeOwner : public HObject {
 public:
  VolumeProbeOwner() : HObject(nullptr, HObject::AutoId{}) {}
  void OnChildNotify(HChildMessage& record) override {
    // The answer goes back in the record itself; a notice with another mail id passes through
    // unchanged.
    if (record.mailId == VolumeCaptureMail::kVolumeProbeActive) record.result = volumeProbe ? 1 : 0;
  }
  // Changed by tests between two restores to swap the kind of probe.
  bool volumeProbe = true;
};

constexpr int32_t kCaptureMode = 3526, kCaptureModeMail = 24892;
constexpr int32_t kCaptureRate = 3496, kCaptureRateMail = 24916;

// The controller lives strictly inside the simulated probe's lifetime: it is created after the
// base SetUp and destroyed before the base TearDown, so it never works on a probe that is not set
// up.
class VolumeCaptureLive : public FeProbeFixture {
 protected:
  void SetUp() override {
    FeProbeFixture::SetUp();
    ctrl = std::make_unique<HParaCtrl>(&owner);
  }
  void TearDown() override {
    ctrl.reset();
    FeProbeFixture::TearDown();
  }
  intptr_t Query(int32_t object, int32_t mail) { return sender.SendMail(object, mail, ParaOp::kQuery, 0); }
  // The start mail carries no data, so mode and region must be sent before it. The region travels
  // as an address.
  void Start(int32_t mode, const float region[4]) {
    sender.SendMail(kCaptureMode, kCaptureModeMail, ParaOp::kSet, mode);
    sender.SendMail(HVolumeCapture::kObjectId, VolumeCaptureMail::kScanRegion, ParaOp::kSet,
                    reinterpret_cast<intptr_t>(region));
    sender.SendMail(HVolumeCapture::kObjectId, VolumeCaptureMail::kStart, 0, 0);
  }

  // Declared before ctrl, which is given its address, so that it also outlives the controller when
  // members are destroyed.
  VolumeProbeOwner owner;
  std::unique_ptr<HParaCtrl> ctrl;
  HObject sender{nullptr, HObject::AutoId{}};
};

struct StartCase {
  int32_t mode;
  uint32_t scanMode;
};

class VolumeCaptureStart : public VolumeCaptureLive, public testing::WithParamInterface<StartCase> {};

TEST_P(VolumeCaptureStart, SetsTheScanModeAndTheRegionThroughTheParameters) {
  // The order is first line, first sample, last line, last sample.
  const float region[4] = {10.0F, 0.0F, 20.0F, 479.0F};
  // Takes away the writes logged during set-up, so the later check for a filled log speaks only of
  // the start.
  sim.TakeWriteLog();
  Start(GetParam().mode, region);
  HVolumeCapture* capture = ctrl->GetVolumeCapture();
  ASSERT_NE(capture, nullptr);
  EXPECT_TRUE(capture->IsActive());
  EXPECT_EQ(ctrl->GetBatchDepth(), 0) << "the capture's batch is closed";
  EXPECT_EQ(Query(HParaCtrl::kScanModeId, HParaCtrl::kScanModeMail), static_cast<intptr_t>(GetParam().scanMode));
  EXPECT_EQ(sim.Register(1), GetParam().scanMode) << "the probe's scan-mode register follows";
  EXPECT_EQ(Query(3594, 24368), 1) << "line density";
  // The last line is in the high half and the first in the low half, both times sixteen: 20 * 16 =
  // 320 and 10 * 16 = 160. The point range below has the same layout but holds whole samples.
  EXPECT_EQ(Query(3610, 24367), static_cast<intptr_t>(320u << 16 | 160u)) << "lines 10 to 20 in sixteenths";
  EXPECT_EQ(Query(3657, 24431), static_cast<intptr_t>(479u << 16)) << "samples 0 to 479";
  EXPECT_FALSE(sim.TakeWriteLog().empty()) << "the front end wrote the probe";
  // The volume-probe control's sweep at the middle quality.
  EXPECT_EQ(ctrl->GetVolumeFrontEnd()->State().framesPerSweep, 61);
  EXPECT_EQ(ctrl->GetVolumeFrontEnd()->State().captureMode, GetParam().mode);
  const intptr_t bits = Query(kCaptureRate, kCaptureRateMail);
  float rate = 0.0F;
  // This answer holds the float's bit pattern in its low 32 bits, not an address. Narrowing first
  // makes the copy independent of the byte order and of the width of intptr_t.
  const auto word = static_cast<uint32_t>(bits);
  std::memcpy(&rate, &word, sizeof rate);
  // The period is in microseconds, so 1e6 divided by it gives sweeps per second: a period of
  // 500000 would be a rate of 2.
  EXPECT_NEAR(rate, 1e6 / HVolumeCaptureFrontEnd::SweepPeriodUs(2), 0.01);
  sender.SendMail(HVolumeCapture::kObjectId, VolumeCaptureMail::kStop, 0, 0);
  EXPECT_FALSE(capture->IsActive());
}

// The name function labels the two runs by capture mode, as gtest accepts only letters, digits and
// underscores in these names.
INSTANTIATE_TEST_SUITE_P(Modes, VolumeCaptureStart, testing::Values(StartCase{1, 15u}, StartCase{0, 14u}),
                         [](const testing::TestParamInfo<StartCase>& i) {
                           return i.param.mode == 1 ? std::string("FourD") : std::string("Static");
                         });

TEST_F(VolumeCaptureLive, ASplayChangeWhileRunningIsOneBatchOfTheControllerUntilFinished) {
  const float region[4] = {0.0F, 0.0F, 127.0F, 479.0F};
  Start(1, region);
  HVolumeCapture* capture = ctrl->GetVolumeCapture();
  sender.SendMail(3478, 24893, ParaOp::kSet, 30);
  EXPECT_EQ(ctrl->GetBatchDepth(), 1) << "the change operation holds a batch open";
  sender.SendMail(3478, 24893, ParaOp::kSet, 40);
  EXPECT_EQ(ctrl->GetBatchDepth(), 1) << "a second change joins it";
  EXPECT_EQ(Query(3478, 24893), 40);
  // One finish is enough for both changes because the second opened no level of its own; at a
  // depth of 2 the batch would still be open afterwards.
  EXPECT_EQ(sender.SendMail(HVolumeCapture::kObjectId, VolumeCaptureMail::kFinishOperation, 0, 0), 1);
  EXPECT_EQ(ctrl->GetBatchDepth(), 0);
  // Read once the batch is closed: the front end holds the later of the two angles, and the
  // capture keeps running.
  EXPECT_EQ(ctrl->GetVolumeFrontEnd()->State().splayDeg, 40);
  EXPECT_TRUE(capture->IsActive());
}

TEST_F(VolumeCaptureLive, TheCaptureModePresetFollowsTheVolumeProbe) {
  ctrl->RestoreAllPara();
  EXPECT_EQ(Query(kCaptureMode, kCaptureModeMail), 1) << "4D with a volume probe";
  // Changing the flag only alters what the owner will answer, so the parameters are restored again
  // to choose the preset anew.
  owner.volumeProbe = false;
  ctrl->RestoreAllPara();
  EXPECT_EQ(Query(kCaptureMode, kCaptureModeMail), 2) << "freehand 3D without";
  // Without a volume probe this set is refused and mode 2 stays, so the start below is tried in
  // freehand 3D.
  sender.SendMail(kCaptureMode, kCaptureModeMail, ParaOp::kSet, 1);
  EXPECT_EQ(Query(kCaptureMode, kCaptureModeMail), 2) << "4D is not offered";
  sender.SendMail(HVolumeCapture::kObjectId, VolumeCaptureMail::kStart, 0, 0);
  EXPECT_FALSE(ctrl->GetVolumeCapture()->IsActive()) << "freehand 3D starts no acquisition";
}

}  // namespace
