// The cut history against the engine's own mask: each operation's picture
// is the one the steps in force and the pending preview make, undo gives
// back the picture before the cut bit for bit, and the marks published
// follow the Parts' preview states. The cut controller greys the keys that
// can do nothing and passes the keys to the history.
#include <gtest/gtest.h>

#include <vector>

#include "support/FakeClock.h"
#include "zivudid/component/VolumeAlgorithm/HVolumeRayCaster.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeCutModel.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderImage.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {

constexpr int32_t kSide = 48;

// An engine of the real ray-caster over a ball, its 3D view kSide square;
// it counts the calls that change the mask.
struct CasterVolume : HIdleActiveVolume {
  HVolumeRayCaster caster;
  HVolumeScene scene;
  int32_t clears = 0, applies = 0;
  CasterVolume() {
    HVolumeGrid g;
    g.Resize(kSide, kSide, kSide);
    for (int32_t z = 0; z < kSide; ++z)
      for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
          g.voxels[g.Index(x, y, z)] = (x - 24) * (x - 24) + (y - 24) * (y - 24) + (z - 24) * (z - 24) < 300 ? 200 : 20;
    caster.SetGrid(std::move(g));
    scene.way = HVolumeScene::kMaximum;
  }
  void PreviewCut(const HVolumeCut& c) override { caster.PreviewCut(scene, c); }
  void DiscardCutPreview() override { caster.DiscardCutPreview(); }
  void ApplyCut(const HVolumeCut& c) override {
    ++applies;
    caster.ApplyCut(scene, c);
  }
  void UndoCut() override { caster.UndoCut(); }
  void RedoCut() override { caster.RedoCut(); }
  void UndoAllCuts() override { caster.UndoAllCuts(); }
  void ClearCuts() override {
    ++clears;
    caster.ClearCuts();
  }
  void GetCutHistory(int32_t* count, int32_t* position) override {
    *count = caster.CutCount();
    *position = caster.CutPosition();
  }
  std::vector<uint8_t> Picture() {
    std::vector<uint8_t> out(size_t(kSide) * kSide);
    EXPECT_TRUE(caster.RenderPort(scene, 0, out.data(), kSide, kSide));
    return out;
  }
};

HVolumeCutRegion Square(int32_t left, int32_t top, int32_t side, uint8_t inside = 1) {
  HVolumeCutRegion r;
  r.inside = inside;
  for (int32_t y = top; y < top + side; ++y) {
    r.rows.push_back(y);
    r.runs.emplace_back(left, left + side - 1);
  }
  return r;
}

// Keeps the marks the history publishes and the items greyed.
struct Listener : HObject {
  using HObject::HObject;
  std::vector<HVolumeCutHistoryMark> marks;
  std::vector<std::pair<int32_t, int32_t>> greyed;  // item, 1 greyed
  void OnMail(HMessage& r) override {
    if (r.mailId == VolumeCutMail::kHistoryChanged) marks.push_back(*reinterpret_cast<const HVolumeCutHistoryMark*>(r.data));
    if (r.mailId == UI_MAIL_SET_MASKED) greyed.emplace_back(static_cast<int32_t>(r.data), r.param);
  }
};

struct CutModel : ::testing::Test {
  CasterVolume* engine = new CasterVolume;
  IVolumeRenderInterface vr{std::unique_ptr<IActiveVolume>(engine)};
  HVolumeCutHistory history{nullptr, vr, [] { return std::pair<int32_t, int32_t>{kSide, kSide}; }};
  Listener listener{nullptr, HObject::AutoId{}};
  HObject sender{nullptr, HObject::AutoId{}};
  std::vector<uint8_t> before;
  void SetUp() override {
    listener.SubscribeMail(VolumeCutMail::kHistoryChanged, VolumeCutMail::kHistoryId);
    before = engine->Picture();
  }
  void Mail(int32_t mail, const HVolumeCutRegion* region = nullptr) {
    sender.SendMail(VolumeCutMail::kHistoryId, mail, 0, reinterpret_cast<intptr_t>(region));
  }
  const HVolumeCutHistoryMark& Mark() const { return history.Value(); }
};

TEST_F(CutModel, PreviewsStepsUndoAndRedoFollowTheEnginesMask) {
  const HVolumeCutRegion a = Square(10, 10, 14), b = Square(26, 26, 12);
  Mail(VolumeCutMail::kPreview, &a);
  EXPECT_TRUE(Mark().IsPreviewPending());
  EXPECT_EQ(Mark().count, 0) << "a preview is no step";
  const std::vector<uint8_t> withA = engine->Picture();
  EXPECT_NE(withA, before) << "the preview shows";
  // A second preview makes the first a step.
  Mail(VolumeCutMail::kPreview, &b);
  EXPECT_EQ(Mark().count, 1);
  EXPECT_EQ(Mark().region, b);
  const std::vector<uint8_t> withAB = engine->Picture();
  EXPECT_NE(withAB, withA);
  struct Step {
    int32_t mail;
    int32_t count, position;
    uint8_t withdrawn;
    bool pending;
    const std::vector<uint8_t>* picture;
  } steps[] = {
      // Undo withdraws the preview only, then undoes the step.
      {VolumeCutMail::kUndo, 1, 1, 1, false, &withA},
      {VolumeCutMail::kUndo, 1, 0, 1, false, &before},
      // Redo redoes the step first, then shows the preview again.
      {VolumeCutMail::kRedo, 1, 1, 1, false, &withA},
      {VolumeCutMail::kRedo, 1, 1, 0, true, &withAB},
      {VolumeCutMail::kAccept, 2, 2, 0, false, &withAB},
      {VolumeCutMail::kUndoAll, 2, 0, 0, false, &before},
      {VolumeCutMail::kRedo, 2, 1, 0, false, &withA},
      {VolumeCutMail::kRedo, 2, 2, 0, false, &withAB},
  };
  for (const Step& s : steps) {
    Mail(s.mail);
    EXPECT_EQ(Mark().count, s.count) << s.mail;
    EXPECT_EQ(Mark().position, s.position) << s.mail;
    EXPECT_EQ(Mark().withdrawn, s.withdrawn) << s.mail;
    EXPECT_EQ(Mark().IsPreviewPending(), s.pending) << s.mail;
    EXPECT_EQ(engine->Picture(), *s.picture) << s.mail;
  }
  EXPECT_EQ(listener.marks.size(), 2 + std::size(steps)) << "each change published once";
  EXPECT_EQ(listener.marks.back(), Mark());
  Mail(VolumeCutMail::kRedo);
  EXPECT_EQ(listener.marks.size(), 2 + std::size(steps)) << "nothing to redo publishes nothing";
  Mail(VolumeCutMail::kClearAll);
  EXPECT_EQ(Mark(), HVolumeCutHistoryMark{});
  EXPECT_EQ(engine->Picture(), before);
}

TEST_F(CutModel, CutsAtOnceWithdrawnPreviewsAndClearingFollowTheirEdgeCases) {
  const HVolumeCutRegion a = Square(10, 10, 14), outside = Square(6, 6, 36, 0);
  Mail(VolumeCutMail::kPreview, &a);
  HVolumeCutRegion broken = a;
  broken.rows.pop_back();
  // An invalid region still accepts the pending preview, and cuts nothing else.
  Mail(VolumeCutMail::kCutAtOnce, &broken);
  EXPECT_EQ(engine->applies, 1);
  EXPECT_EQ(Mark().count, 1);
  EXPECT_FALSE(Mark().region.IsValid());
  // An outside tool keeps what its region holds.
  Mail(VolumeCutMail::kCutAtOnce, &outside);
  EXPECT_EQ(Mark().count, 2);
  const std::vector<uint8_t> kept = engine->Picture();
  EXPECT_EQ(kept[2 * kSide + 2], 0) << "outside the region is gone";
  EXPECT_EQ(kept[24 * kSide + 30], 200) << "the ball inside stays";
  // Undo all with a withdrawn preview keeps it withdrawn; redo walks the
  // steps, then shows it.
  Mail(VolumeCutMail::kPreview, &a);
  Mail(VolumeCutMail::kUndo);
  ASSERT_EQ(Mark().withdrawn, 1);
  Mail(VolumeCutMail::kUndoAll);
  EXPECT_EQ(Mark().position, 0);
  EXPECT_TRUE(Mark().region.IsValid()) << "the withdrawn preview stays";
  EXPECT_EQ(engine->Picture(), before);
  Mail(VolumeCutMail::kRedo);
  Mail(VolumeCutMail::kRedo);
  EXPECT_EQ(engine->Picture(), kept);
  Mail(VolumeCutMail::kRedo);
  EXPECT_TRUE(Mark().IsPreviewPending());
  // Clearing with nothing to clear leaves the engine alone; the confirm
  // answers 1 without asking.
  Mail(VolumeCutMail::kClearAll);
  EXPECT_EQ(engine->clears, 1);
  Mail(VolumeCutMail::kClearAll);
  EXPECT_EQ(engine->clears, 1);
  EXPECT_EQ(sender.SendMail(VolumeCutMail::kHistoryId, VolumeCutMail::kConfirmClear, 0, 0), 1);
  EXPECT_EQ(engine->Picture(), before);
}

// The render image holds the history behind its transmitter; the cut
// controller passes the keys to it and greys what cannot be done.
TEST(CutController, ForwardsTheKeysAndGreysWhatCannotBeDone) {
  FakeClock clock;
  HVolumeRenderArguments args;
  auto* engine = new CasterVolume;
  IVolumeRenderInterface vr{std::unique_ptr<IActiveVolume>(engine), &args};
  // Seen as the transmitter, as the render display's partner is.
  HVolumeRenderImage image{nullptr, vr, clock, VolumeRenderMail::kRenderTransmitterId};
  HRect view{0, 0, kSide, kSide};
  HObject sender{nullptr, HObject::AutoId{}};
  sender.SendMail(VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kViewRect, 4, reinterpret_cast<intptr_t>(&view));
  Listener ui{nullptr, UI_CENTER_ID};
  HVolumeCutCtrl ctrl{nullptr, vr};
  // Nothing to undo, redo or accept yet.
  const std::vector<std::pair<int32_t, int32_t>> none{{VolumeCutMail::kAcceptItem, 1},
                                                      {VolumeCutMail::kUndoAllItem, 1},
                                                      {VolumeCutMail::kUndoItem, 1},
                                                      {VolumeCutMail::kRedoItem, 1}};
  EXPECT_EQ(ui.greyed, none);
  // The history's change reaches the controller as the transmitter's.
  ctrl.SubscribeMail(VolumeCutMail::kHistoryChanged, VolumeCutMail::kHistoryId);
  const HVolumeCutRegion a = Square(10, 10, 14);
  ui.greyed.clear();
  sender.SendMail(VolumeRenderMail::kRenderTransmitterId, VolumeCutMail::kPreview, 0, reinterpret_cast<intptr_t>(&a));
  EXPECT_EQ(ui.greyed, (std::vector<std::pair<int32_t, int32_t>>{{VolumeCutMail::kAcceptItem, 0},
                                                                  {VolumeCutMail::kUndoAllItem, 0},
                                                                  {VolumeCutMail::kUndoItem, 0},
                                                                  {VolumeCutMail::kRedoItem, 1}}));
  HVolumeCutHistoryMark state;
  ASSERT_TRUE(image.Proxy().GetCutState(state));
  EXPECT_TRUE(state.IsPreviewPending()) << "the proxy reads the history";
  sender.SendMail(VolumeCutMail::kControllerId, VolumeCutMail::kAccept, 0, 0);
  EXPECT_EQ(image.CutHistory().Value().count, 1);
  EXPECT_EQ(image.CutHistory().Value().position, 1);
  sender.SendMail(VolumeCutMail::kControllerId, VolumeCutMail::kUndo, 0, 0);
  EXPECT_EQ(image.CutHistory().Value().position, 0);
  EXPECT_EQ(ui.greyed.back(), (std::pair<int32_t, int32_t>{VolumeCutMail::kRedoItem, 0}));
  // Without the cut toolkit every cut goes the whole way through.
  EXPECT_FLOAT_EQ(args.Set().CutParameter.Value, 1.0F);
}

// The cut tools' values: the tool wraps, the depth stops at its ends, the
// engine's cut depth follows full depth and the depth, and the depth's key
// is greyed while full depth is on.
TEST(CutToolkit, TheDepthReachesTheEngineAsAShareUnlessFullDepthIsOn) {
  FakeClock clock;
  HVolumeRenderArguments args;
  IVolumeRenderInterface vr{std::unique_ptr<IActiveVolume>(new HIdleActiveVolume), &args};
  Listener ui{nullptr, UI_CENTER_ID};
  HVolumeRenderImage image{nullptr, vr, clock, VolumeRenderMail::kRenderTransmitterId};
  HObject sender{nullptr, HObject::AutoId{}};
  const auto mail = [&](int32_t m, uint8_t op, intptr_t data = 0) {
    return sender.SendMail(VolumeRenderMail::kRenderTransmitterId, m, op, data);
  };
  const auto depth = [&] { return args.Set().CutParameter.Value; };
  using Kit = HVolumeCutToolkit;
  EXPECT_FLOAT_EQ(depth(), 1.0F);
  mail(Kit::kDepthMail, VolumeParaOp::kSet, 35);
  EXPECT_FLOAT_EQ(depth(), 1.0F) << "full depth is on";
  mail(Kit::kFullDepthMail, VolumeParaOp::kToggle);
  EXPECT_FLOAT_EQ(depth(), 0.35F);
  EXPECT_EQ(ui.greyed.back(), (std::pair<int32_t, int32_t>{VolumeCutMail::kCutDepthItem, 0}));
  struct Step {
    int32_t mail;
    uint8_t op;
    int32_t value;
  } steps[] = {{Kit::kDepthMail, VolumeParaOp::kSet, 100}, {Kit::kDepthMail, VolumeParaOp::kStepUp, 100},
               {Kit::kDepthMail, VolumeParaOp::kSet, 0},   {Kit::kDepthMail, VolumeParaOp::kStepDown, 0},
               {Kit::kToolMail, VolumeParaOp::kSet, 7},    {Kit::kToolMail, VolumeParaOp::kStepUp, 0},
               {Kit::kToolMail, VolumeParaOp::kStepDown, 7}};
  for (const Step& s : steps) {
    mail(s.mail, s.op);
    if (s.op == VolumeParaOp::kSet) mail(s.mail, s.op, s.value);
    const int32_t held = s.mail == Kit::kDepthMail ? image.CutToolkit().Depth().Value() : image.CutToolkit().Tool().Value();
    EXPECT_EQ(held, s.value) << s.mail << " op " << int(s.op);
  }
  EXPECT_FLOAT_EQ(depth(), 0.0F);
  mail(Kit::kFullDepthMail, VolumeParaOp::kToggle);
  EXPECT_FLOAT_EQ(depth(), 1.0F);
  EXPECT_EQ(ui.greyed.back(), (std::pair<int32_t, int32_t>{VolumeCutMail::kCutDepthItem, 1}));
}

}  // namespace
