// The B focal zones: where a group of zones is placed inside the displayed
// depth, and the focus parameter in the parameter tree on the simulated
// probe, whose zones reach the front end's transmit focus and follow the
// depth.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>

#include "ParaTestSupport.h"
#include "zivudid/application/UltraSys/FeCalc/FeProbeFixture.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/Para/HBFocus.h"
#include "zivudid/application/UltraSys/Para/HDepth.h"
#include "zivudid/application/UltraSys/Para/HParaCtrl.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"

namespace {

// Positions 0.5, 1.0, ... 8.0 cm.
HBFocus::Window WindowTo(float end, int32_t maxCount = HBFocus::kMaxZones) {
  HBFocus::Window w;
  for (int32_t i = 0; i < HBFocus::kPositions; ++i) w.positions[static_cast<size_t>(i)] = 0.5f * static_cast<float>(i + 1);
  w.start = 0.0f;
  w.end = end;
  w.maxCount = maxCount;
  return w;
}

TEST(FocusZones, AGroupIsPlacedInsideTheDepthShown) {
  struct Case {
    const char* name;
    float end;
    int32_t maxCount, count, first;
    int32_t mask, placed, placedFirst;
  };
  const Case cases[] = {
      {"a pair stands two positions apart", 6.0f, 4, 2, 0, 0b101, 2, 0},
      {"one zone", 6.0f, 4, 1, 5, 1 << 5, 1, 5},
      {"no count is one zone", 6.0f, 4, 0, 3, 1 << 3, 1, 3},
      {"four past the depth move up inside it", 6.0f, 4, 4, 14, 0b1111 << 8, 4, 8},
      {"a pair past the depth moves up", 6.0f, 4, 2, 13, (1 << 9) | (1 << 11), 2, 9},
      {"a shallow depth holds three", 1.5f, 4, 4, 0, 0b111, 3, 0},
      {"the largest count allowed", 6.0f, 2, 4, 2, 0b1100, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t count = c.count, first = c.first;
    EXPECT_EQ(HBFocus::ComputeZones(WindowTo(c.end, c.maxCount), count, first), c.mask);
    EXPECT_EQ(count, c.placed);
    EXPECT_EQ(first, c.placedFirst);
  }
}

class FocusLive : public FeProbeFixture {
 protected:
  void SetUp() override {
    FeProbeFixture::SetUp();
    ctrl = std::make_unique<HParaCtrl>(nullptr);
    // The probe's depths first: the zones lie inside the depth shown.
    sender.SendMail(HDepth::kObjectId, HDepth::kMailId, ParaOp::kReset, 0);
    sender.SendMail(HBFocus::kObjectId, HBFocus::kMailId, ParaOp::kReset, 0);
  }
  void TearDown() override {
    ctrl.reset();
    FeProbeFixture::TearDown();
  }
  int32_t Mask() { return static_cast<int32_t>(sender.SendMail(HBFocus::kObjectId, HBFocus::kMailId, ParaOp::kQuery, 0)); }
  int32_t Count() { return static_cast<int32_t>(sender.SendMail(HBFocus::kObjectId, HBFocus::kCountMail, ParaOp::kQuery, 0)); }
  int32_t First() {
    return static_cast<int32_t>(sender.SendMail(HBFocus::kObjectId, HBFocus::kFirstZoneMail, ParaOp::kQuery, 0));
  }
  const float* Positions() {
    return reinterpret_cast<const float*>(sender.SendMail(HBFocus::kObjectId, HBFocus::kPositionsMail, ParaOp::kQuery, 0));
  }
  std::unique_ptr<HParaCtrl> ctrl;
  HObject sender{nullptr, HObject::AutoId{}};
};

TEST_F(FocusLive, TheZonesReachTheTransmitFocusAndArePublishedWithTheirCount) {
  PublishTap masks(HBFocus::kTargetMailId), counts(HBFocus::kCountTargetMail);
  ASSERT_NE(Positions(), nullptr);
  ASSERT_GT(Positions()[0], 0.0f) << "the probe's focus positions";
  EXPECT_EQ(Mask(), 1 << HBFocus::kUnsetFirstZone);
  sender.SendMail(HBFocus::kObjectId, HBFocus::kMailId, ParaOp::kSet, 1);
  EXPECT_EQ(Mask(), 0b10);
  const int32_t before = GetFeRegImage().Setup().bFocusTimes[0];
  // Deeper by two positions: the transmit focus goes with it.
  sender.SendMail(HBFocus::kObjectId, HBFocus::kMailId, ParaOp::kStepUpBy, 2);
  EXPECT_EQ(First(), 3);
  EXPECT_EQ(GetFeParaInfo().B_FocusIndex, 3);
  EXPECT_GT(GetFeRegImage().Setup().bFocusTimes[0], before);
  // A second zone: the pair starts one shallower, two apart, and the focus
  // lies in its middle.
  sender.SendMail(HBFocus::kObjectId, HBFocus::kCountMail, ParaOp::kStepUp, 0);
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(Mask(), 0b10100);
  EXPECT_EQ(GetFeParaInfo().B_FocusIndex, 3);
  ASSERT_FALSE(masks.seen.empty());
  EXPECT_EQ(masks.seen.back().second, 0b10100);
  ASSERT_FALSE(counts.seen.empty());
  EXPECT_EQ(counts.seen.back().second, 2);
  // Back to one zone where it was; then down as far as the depth shown
  // lets it go, and no further.
  sender.SendMail(HBFocus::kObjectId, HBFocus::kCountMail, ParaOp::kStepDown, 0);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Mask(), 0b1000);
  sender.SendMail(HBFocus::kObjectId, HBFocus::kMailId, ParaOp::kStepUpBy, 15);
  const float end = dynamic_cast<HBFocus*>(FindObjectById(HBFocus::kObjectId))->GetWindow().end;
  EXPECT_LE(Positions()[First()], end);
  EXPECT_GT(Positions()[First() + 1], end);
}

// A volume scan keeps the zones aside; what the user did meanwhile gives
// way to them when it ends; taken back without being kept, nothing moves.
TEST_F(FocusLive, ZonesKeptAsideComeBackWhereTheyWere) {
  sender.SendMail(HBFocus::kObjectId, HBFocus::kMailId, ParaOp::kSet, 2);
  ASSERT_EQ(First(), 2);
  sender.SendMail(HBFocus::kObjectId, HBFocus::kLockMail, HBFocus::kKeepAsideOp, 0);
  sender.SendMail(HBFocus::kObjectId, HBFocus::kMailId, ParaOp::kStepUpBy, 3);
  ASSERT_EQ(First(), 5);
  sender.SendMail(HBFocus::kObjectId, HBFocus::kLockMail, HBFocus::kTakeBackOp, 0);
  EXPECT_EQ(First(), 2);
  EXPECT_EQ(Mask(), 0b100);
  EXPECT_EQ(GetFeParaInfo().B_FocusIndex, 2) << "the transmit focus goes back with it";
  sender.SendMail(HBFocus::kObjectId, HBFocus::kMailId, ParaOp::kStepUpBy, 1);
  sender.SendMail(HBFocus::kObjectId, HBFocus::kLockMail, HBFocus::kTakeBackOp, 0);
  EXPECT_EQ(First(), 3);
}

TEST_F(FocusLive, TheZoneCountStaysOutsidePlainB) {
  sender.SendMail(HParaCtrl::kScanModeId, HParaCtrl::kScanModeMail, ParaOp::kSet, 1);
  ASSERT_NE(sender.SendMail(HParaCtrl::kScanModeId, HParaCtrl::kScanModeMail, ParaOp::kQuery, 0), 0);
  const int32_t mask = Mask();
  sender.SendMail(HBFocus::kObjectId, HBFocus::kCountMail, ParaOp::kStepUp, 0);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Mask(), mask);
}

TEST_F(FocusLive, TheZonesKeepTheirPlaceInTheDepthWhenItChangesMuch) {
  // A shallow level with the zone at half of it, then a deep one.
  sender.SendMail(HDepth::kObjectId, HDepth::kMailId, ParaOp::kSet, 4);
  const float* depths = reinterpret_cast<const float*>(
      sender.SendMail(HDepth::kObjectId, DepthMail::kDepthTable, ParaOp::kQuery, 0));
  ASSERT_NE(depths, nullptr);
  const auto depthNow = [&] {
    return depths[sender.SendMail(HDepth::kObjectId, HDepth::kMailId, ParaOp::kQuery, 0)];
  };
  const float shallow = depthNow();
  const float* positions = Positions();
  auto nearest = [&](float depth) {
    int32_t best = 0;
    for (int32_t i = 1; i < HBFocus::kPositions; ++i)
      if (std::abs(positions[i] - depth) < std::abs(positions[best] - depth)) best = i;
    return best;
  };
  sender.SendMail(HBFocus::kObjectId, HBFocus::kMailId, ParaOp::kSet, nearest(shallow / 2));
  const float relative = positions[First()] / shallow;
  sender.SendMail(HDepth::kObjectId, HDepth::kMailId, ParaOp::kStepUpBy, 8);
  const float deep = depthNow();
  ASSERT_GT(deep - shallow, 0.48f);
  EXPECT_EQ(First(), nearest(relative * deep)) << shallow << " cm to " << deep << " cm";
  EXPECT_NE(First(), nearest(relative * shallow));
  EXPECT_EQ(std::popcount(static_cast<uint32_t>(Mask())), 1);
}

}  // namespace
