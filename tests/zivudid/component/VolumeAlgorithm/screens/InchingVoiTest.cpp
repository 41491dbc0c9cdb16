// The VOI inching finder of the single 3D view: it holds the trackball only
// while switched on with the single layout's 3D view shown, follows layout
// and view changes, and sizes the VOI in the section and along the axis
// the view direction names by each step across, turned round.
#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "support/FakeRenderQuery.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeGeometry.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeInchingVoi.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/imaging/marks/HMarkControls.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

namespace {

// The transmitter: the query, the view direction and the size steps it is sent.
struct Transmitter : HObject {
  using HObject::HObject;
  FakeRenderQuery query;
  int32_t direction = 0;
  std::vector<std::pair<int32_t, std::array<int32_t, 3>>> sized;  // view, delta
  void OnMail(HMessage& r) override {
    if (r.mailId == IMG_MAIL_QUERY_PROXY && (r.param & 0xFF) == IVolumeRenderQuery::kProxyKind)
      r.result = reinterpret_cast<intptr_t>(&query);
    if (r.mailId == 24901) r.result = direction;
    if (r.mailId == VolumeGeometryMail::kSize && r.data) {
      const auto* d = reinterpret_cast<const int32_t*>(r.data);
      sized.push_back({r.param >> 8, {d[0], d[1], d[2]}});
    }
  }
  void Changed(int32_t mail) { PublishMail(mail, 0, 0); }
};

struct InchingVoi : ::testing::Test {
  Transmitter transmitter{nullptr, VolumeRenderMail::kRenderTransmitterId};
  HSingle3DVoiViewFind finder{nullptr};
  HObject asker{nullptr, HObject::AutoId{}};
  void Switch(bool on) { asker.SendMail(HSingle3DVoiViewFind::kObjectId, HInchingVoiViewFind::kSwitchMail, 0, on ? 1 : 0); }
};

TEST_F(InchingVoi, TheFinderHoldsTheTrackballOnlyOnTheSingle3DView) {
  struct Case {
    int32_t layout, view;
    bool allowed;
  } cases[] = {{2, 0, false}, {1, 0, false}, {0, 1, false}, {0, 3, false}, {0, 0, true}};
  for (const Case& c : cases) {
    transmitter.query.layout = c.layout, transmitter.query.select = c.view;
    Switch(true);
    EXPECT_TRUE(finder.IsEnabled());
    EXPECT_EQ(finder.IsActive(), c.allowed) << "layout " << c.layout << ", view " << c.view;
    Switch(false);
    EXPECT_FALSE(finder.IsActive());
    EXPECT_FALSE(finder.IsEnabled());
  }
  // On in quad: inactive until the single 3D view comes, then it follows.
  transmitter.query.layout = 2;
  Switch(true);
  ASSERT_FALSE(finder.IsActive());
  transmitter.query.layout = 0;
  transmitter.Changed(2216);
  EXPECT_TRUE(finder.IsActive()) << "the single 3D view did not activate it";
  transmitter.query.layout = 1;
  transmitter.Changed(2216);
  EXPECT_FALSE(finder.IsActive()) << "dual kept it";
  transmitter.query.layout = 0;
  transmitter.Changed(2216);
  EXPECT_TRUE(finder.IsActive());
  transmitter.query.select = 2;
  transmitter.Changed(2208);
  EXPECT_FALSE(finder.IsActive()) << "section B selected kept it";
  // Off: the changes deactivate and never activate.
  transmitter.query.select = 0;
  transmitter.Changed(2208);
  ASSERT_TRUE(finder.IsActive());
  Switch(false);
  for (int32_t mail : {2208, 2216}) {
    transmitter.Changed(mail);
    EXPECT_FALSE(finder.IsActive()) << mail;
  }
}

TEST_F(InchingVoi, AStepAcrossSizesTheAxisTheViewLooksDown) {
  // The step's up and down never sizes; an unknown direction sizes nothing.
  struct Case {
    int32_t direction, view;
    std::array<int32_t, 3> delta;
  } cases[] = {{0, 1, {-3, 0, 0}}, {1, 1, {-3, 0, 0}}, {2, 1, {0, -3, 0}}, {3, 1, {0, -3, 0}},
               {4, 2, {-3, 0, 0}}, {5, 2, {-3, 0, 0}}, {9, 0, {0, 0, 0}},  {-1, 0, {0, 0, 0}}};
  for (const Case& c : cases) {
    transmitter.direction = c.direction;
    transmitter.sized.clear();
    asker.SendMail(HSingle3DVoiViewFind::kObjectId, HSingle3DVoiViewFind::kStepMail, 0, PackStep(3, -2));
    ASSERT_EQ(transmitter.sized.size(), 1U) << c.direction;
    EXPECT_EQ(transmitter.sized[0].first, c.view) << "direction " << c.direction;
    EXPECT_EQ(transmitter.sized[0].second, c.delta) << "direction " << c.direction;
  }
}

}  // namespace
