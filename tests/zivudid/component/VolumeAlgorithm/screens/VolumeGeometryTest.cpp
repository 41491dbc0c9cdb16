// The rendered volume's geometry: the VOI sized, dragged and bent from the
// section views stays inside the volume and its own bounds, the coordinate
// systems turn or move only what their kind says, and the VOI section frame
// keeps three sections while a VOI is attached.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "zivudid/component/VolumeAlgorithm/screens/HVolumeGeometry.h"

namespace {

// Records what the geometry hands the scene; one screen count is 0.01 of
// the volume in every view.
struct RecordingGeometryScene : HVolumeSceneAlgorithm {
  std::vector<std::array<float, 3>> turns;
  std::vector<H3DCoordinateSystem<float>> systems;
  std::vector<HVolumeVoi> vois;
  std::vector<H3DCoordinate<float>> cambers;
  std::vector<std::pair<int32_t, H3DCoordinate<float>>> moves;
  std::vector<int32_t> states;
  std::vector<int32_t> unitViews;
  void SetZoom(float) override {}
  void SetViewDirection(int32_t, int32_t) override {}
  void SetViewRotation(int32_t, int32_t) override {}
  void RotateRenderView(int32_t, const float*) override {}
  void SetSceneRenderSize(int32_t, int32_t) override {}
  void RotateVolume(const float i[3]) override { turns.push_back({i[0], i[1], i[2]}); }
  void SetSectionCoordinateSystem(const H3DCoordinateSystem<float>& v) override { systems.push_back(v); }
  void SetVoi(const HVolumeVoi& v) override { vois.push_back(v); }
  void SetVoiCamber(const H3DCoordinate<float>& c) override { cambers.push_back(c); }
  void MoveVoiInSection(int32_t s, const H3DCoordinate<float>& by) override { moves.push_back({s, by}); }
  void SetVoiSectionState(int32_t s) override { states.push_back(s); }
  std::array<float, 3> GetViewUnitSize(int32_t view) const override {
    const_cast<RecordingGeometryScene*>(this)->unitViews.push_back(view);
    return {0.01F, 0.01F, 0.01F};
  }
};

// Keeps the change notices its children send.
struct GeometryOwner : HObject {
  GeometryOwner() : HObject(nullptr, HObject::AutoId{}) {}
  std::vector<intptr_t> changes;
  void OnChildNotify(HChildMessage& record) override {
    if (record.mailId == kVolumeParaPeers.changed && record.data)
      changes.push_back(reinterpret_cast<const HVolumeParaNotice*>(record.data)->publishMail);
  }
};

struct Geometry : ::testing::Test {
  RecordingGeometryScene scene;
  GeometryOwner owner;
  HVoi* voi = new HVoi(&owner, scene);
  HVoiCamber* camber = new HVoiCamber(&owner, scene);
  HVoiSectionFrame* frame = new HVoiSectionFrame(&owner, scene);
  HObject sender{nullptr, HObject::AutoId{}};
  void SetUp() override { frame->AttachVoi(voi, camber); }
  void Send(int32_t view, int32_t mail, int32_t dx, int32_t dy, int32_t dz = 0) {
    const int32_t d[3] = {dx, dy, dz};
    HMessage record(&sender, frame->GetObjectId(), mail, static_cast<uint16_t>(view << 8), reinterpret_cast<intptr_t>(d));
    frame->SectionOfView(view)->OnMail(record);
  }
};

void ExpectVoiBox(const HVolumeVoi& v, const float (&want)[6], const char* what) {
  for (int32_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(v.Axis(k)[0], want[2 * k], 1e-6F) << what << " axis " << k;
    EXPECT_NEAR(v.Axis(k)[1], want[2 * k + 1], 1e-6F) << what << " axis " << k;
  }
}

// Sizing is symmetric about the box's middle, in the section's own axes
// (view 2 runs across the sweep, z, and down the depth, y; view 3 across x
// and down the sweep), and each sized axis is fitted back into the volume.
TEST_F(Geometry, ASizedVoiIsNeverThinnerThanItsLeastNorWiderThanTheVolumeAndStaysInside) {
  struct Case {
    const char* what;
    HVolumeVoi start;
    int32_t view, dx, dy;
    float want[6];
  } cases[] = {
      {"grown on x and y in view 1", {}, 1, 5, -10, {-0.45F, 0.45F, -0.3F, 0.3F, -0.4F, 0.4F}},
      {"view 2 sizes the sweep across", {}, 2, 5, 0, {-0.4F, 0.4F, -0.4F, 0.4F, -0.45F, 0.45F}},
      {"view 3 sizes the sweep down", {}, 3, 0, -20, {-0.4F, 0.4F, -0.4F, 0.4F, -0.2F, 0.2F}},
      {"thinner than 0.04 about the middle", {0.1F, 0.2F, -0.4F, 0.4F, -0.4F, 0.4F}, 1, -4, 0,
       {0.13F, 0.17F, -0.4F, 0.4F, -0.4F, 0.4F}},
      {"wider than the volume", {}, 1, 20, 0, {-0.5F, 0.5F, -0.4F, 0.4F, -0.4F, 0.4F}},
      {"past the last face, shifted back", {0.3F, 0.48F, -0.4F, 0.4F, -0.4F, 0.4F}, 1, 5, 0,
       {0.22F, 0.5F, -0.4F, 0.4F, -0.4F, 0.4F}},
      {"past the first face, shifted on", {-0.4F, 0.4F, -0.49F, -0.2F, -0.4F, 0.4F}, 1, 0, 3,
       {-0.4F, 0.4F, -0.5F, -0.15F, -0.4F, 0.4F}},
  };
  for (const Case& c : cases) {
    voi->SetValue(c.start);
    const size_t before = owner.changes.size();
    Send(c.view, VolumeGeometryMail::kSize, c.dx, c.dy);
    ExpectVoiBox(voi->Value(), c.want, c.what);
    ExpectVoiBox(scene.vois.back(), c.want, c.what);
    EXPECT_EQ(owner.changes.size(), before + 1) << c.what;
    EXPECT_EQ(scene.unitViews.back(), c.view) << "the section's own view's scale";
  }
  // A step of nothing sets the same box: no Apply, no change.
  const size_t applied = scene.vois.size(), told = owner.changes.size();
  Send(1, VolumeGeometryMail::kSize, 0, 0);
  EXPECT_EQ(scene.vois.size(), applied);
  EXPECT_EQ(owner.changes.size(), told);
}

// The drag hands the scaled move to the scene and leaves the VOI; the curve
// moves the camber point within the VOI's central 80 % across and from its
// middle to half its depth above its upper face.
TEST_F(Geometry, DragsGoToTheSceneAndTheCamberStaysWhereItMayBendTheVoi) {
  Send(2, VolumeGeometryMail::kDrag, 3, -4, 2);
  ASSERT_EQ(scene.moves.size(), 1U);
  EXPECT_EQ(scene.moves[0].first, 1);
  EXPECT_FLOAT_EQ(scene.moves[0].second.x, 0.03F);
  EXPECT_FLOAT_EQ(scene.moves[0].second.y, -0.04F);
  EXPECT_FLOAT_EQ(scene.moves[0].second.z, 0.02F);
  EXPECT_TRUE(voi->Value() == HVolumeVoi{}) << "the drag changed the stored VOI";

  // The VOI is 0.8 each way: x within [-0.32, 0.32], the sweep too, the
  // height from -0.4 (its middle) to 0.4 above the upper face.
  struct Case {
    const char* what;
    int32_t view, dx, dy;
    float x, y, z;
  } cases[] = {
      {"down into the VOI in view 1", 1, 10, 20, 0.1F, 0.32F, -0.2F},
      {"past the middle", 1, 0, 30, 0.1F, 0.32F, -0.4F},
      {"far up, to half the depth above", 1, 0, -200, 0.1F, 0.32F, 0.4F},
      {"across past the central 80 %", 1, 100, 0, 0.32F, 0.32F, 0.4F},
      {"the sweep in view 3", 3, -20, -100, 0.12F, -0.32F, 0.4F},
  };
  for (const Case& c : cases) {
    Send(c.view, VolumeGeometryMail::kCurve, c.dx, c.dy);
    EXPECT_NEAR(camber->Value().x, c.x, 1e-6F) << c.what;
    EXPECT_NEAR(camber->Value().y, c.y, 1e-6F) << c.what;
    EXPECT_NEAR(camber->Value().z, c.z, 1e-6F) << c.what;
    EXPECT_TRUE(scene.cambers.back() == camber->Value()) << c.what;
  }
  EXPECT_EQ(std::count(owner.changes.begin(), owner.changes.end(), VolumeGeometryMail::kCamberChanged), 5);
  // Mails without their counts do nothing.
  HMessage empty(&sender, frame->GetObjectId(), VolumeGeometryMail::kCurve, 1 << 8, 0);
  frame->SectionOfView(1)->OnMail(empty);
  EXPECT_EQ(scene.cambers.size(), 5U);
}

TEST_F(Geometry, TheFrameKeepsThreeSectionsWhileAVoiIsAttached) {
  EXPECT_EQ(frame->CountSections(), 3);
  frame->AttachVoi(voi, camber);
  EXPECT_EQ(frame->CountSections(), 3) << "attaching the same VOI again";
  EXPECT_EQ(scene.states, (std::vector<int32_t>{0, 0}));
  for (int32_t view = 1; view <= 3; ++view) {
    ASSERT_NE(frame->SectionOfView(view), nullptr);
    EXPECT_EQ(frame->SectionOfView(view)->Section(), view - 1);
    EXPECT_EQ(frame->SectionOfView(view)->ViewIndex(), view);
  }
  EXPECT_EQ(frame->SectionOfView(0), nullptr) << "the 3D view has no section";
  EXPECT_EQ(frame->SectionOfView(4), nullptr);
  frame->DetachVoi();
  EXPECT_EQ(frame->CountSections(), 0);
  EXPECT_EQ(frame->Voi(), nullptr);
  EXPECT_EQ(scene.states.back(), 1);
}

// A turns the rendered volume; B and C hand on no turn. Only C's value moves
// the sections; an equal value is not applied or told again.
TEST_F(Geometry, OnlyTheFirstCoordinateSystemTurnsAndOnlyTheThirdMovesTheSections) {
  H3DCoordinatesSystem a(&owner, -1, 0, scene), b(&owner, -1, 1, scene), c(&owner, -1, 2, scene);
  EXPECT_EQ(a.ParaMail(), VolumeGeometryMail::kCoordA);
  EXPECT_EQ(c.PublishMailId(), VolumeGeometryMail::kCoordCChanged);
  const float by[3] = {1.5F, -2.0F, 0.5F};
  a.Rotate(by);
  b.Rotate(by);
  c.Rotate(by);
  ASSERT_EQ(scene.turns.size(), 3U);
  EXPECT_EQ(scene.turns[0], (std::array<float, 3>{1.5F, -2.0F, 0.5F}));
  EXPECT_EQ(scene.turns[1], (std::array<float, 3>{0.0F, 0.0F, 0.0F}));
  EXPECT_EQ(scene.turns[2], (std::array<float, 3>{0.0F, 0.0F, 0.0F}));
  H3DCoordinateSystem<float> v;
  v.v[0] = 0.25F;
  const size_t told = owner.changes.size();
  a.SetValue(v);
  b.SetValue(v);
  EXPECT_TRUE(scene.systems.empty());
  c.SetValue(v);
  c.SetValue(v);
  ASSERT_EQ(scene.systems.size(), 1U);
  EXPECT_FLOAT_EQ(scene.systems[0].v[0], 0.25F);
  EXPECT_EQ(owner.changes.size(), told + 3) << "A, B and C once each";
}

TEST(VoiScale, AVectorInTheVoisUnitsAndBack) {
  const HVolumeVoi voi{-0.25F, 0.25F, -0.1F, 0.3F, 0.0F, 0.2F};
  const H3DCoordinate<float> in{0.1F, 0.2F, 0.05F};
  const H3DCoordinate<float> to = ScaleToVoi(in, voi);
  EXPECT_FLOAT_EQ(to.x, 0.2F);
  EXPECT_FLOAT_EQ(to.y, 0.5F);
  EXPECT_FLOAT_EQ(to.z, 0.25F);
  const H3DCoordinate<float> back = ScaleFromVoi(to, voi);
  EXPECT_FLOAT_EQ(back.x, 0.1F);
  EXPECT_FLOAT_EQ(back.y, 0.2F);
  EXPECT_FLOAT_EQ(back.z, 0.05F);
}


// The fitted size: the volume's box as the view shows it, as large as the
// area holds it whole.
TEST(SceneFit, TheVolumeSeenWholeFillsTheAreaOnItsTighterSide) {
  struct Case {
    std::array<int32_t, 3> sides;
    float rotation[3];
    int32_t width, height;
    float zoom;
  } cases[] = {{{160, 90, 100}, {0, 0, 0}, 640, 480, 4.0F},          // across
               {{160, 120, 100}, {0, 0, 0}, 640, 480, 4.0F},         // both
               {{100, 120, 80}, {0, 0, 0}, 640, 480, 4.0F},          // down
               {{160, 90, 100}, {0, 90, 0}, 640, 480, 480.0F / 90},  // z across
               {{160, 90, 100}, {90, 0, 0}, 640, 480, 4.0F},         // z down
               {{160, 90, 100}, {0, 0, 90}, 640, 480, 3.0F},         // x down
               {{100, 100, 100}, {0, 0, 45}, 400, 400, 2.828427F},   // the diagonal
               {{0, 90, 100}, {0, 0, 0}, 640, 480, 0.0F},
               {{160, 90, 100}, {0, 0, 0}, 0, 480, 0.0F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sides[0] << " x " << c.sides[1] << " x " << c.sides[2] << " turned "
                                    << c.rotation[0] << ", " << c.rotation[1] << ", " << c.rotation[2]);
    EXPECT_NEAR(HVolumeSceneAlgorithm::FittedZoom(c.sides, c.rotation, c.width, c.height), c.zoom, 1e-4);
  }
}

}  // namespace
