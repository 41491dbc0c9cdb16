// The rendered volume image: its parameter mails change what the engine
// renders (zoom factor, view turn, ray-cast way and levels), a burst of
// changes is one render at the engine, and the trackball renders a quick
// working copy until it has rested 500 ms, then the full scene once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "src/kernel/HInputMails.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "support/FakeClock.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeImageAxis.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRecordStorage.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderImage.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderImageView.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeVoiFinder.h"
#include "zivudid/component/imaging/views/HHandleDots.h"
#include "zivudid/component/imaging/views/HImageAxes.h"
#include "zivudid/component/imaging/views/HDispModeLayouting.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/widgets/HCommonDlgManager.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HGrayMapCompute.h"
#include "zivudid/component/imaging/image/HBPseudoColor.h"
#include "zivudid/component/imaging/image/HMGrayMap.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"
#include "zivudid/application/UltraSys/Para/HSysCtrlFacade.h"
#include "zivudid/application/UltraSys/Image/Volume/HVolumeFrameCollector.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/marks/HMarkControls.h"
#include "zivudid/component/patient/annotation/HBodyMarkLayer.h"
#include "zivudid/peripheral/file/HDataSet.h"

namespace {

// Takes what each render is handed, as the engine does.
struct TakingVolume : HIdleActiveVolume {
  struct Taken {
    bool sceneSet = false, waySet = false, p1 = false, p2 = false, p3 = false, p5 = false, p8 = false;
    bool sectionSet = false;
    bool colourSet = false, viewOptionSet = false;
    int32_t viewOption = -1;
    std::vector<int32_t> sectionTable, colourTable;
    HVolumeScene scene;
    int32_t way = -1;
    float level1 = 0, level2 = 0, level3 = 0, level5 = 0, level8 = 0;
  };
  std::vector<Taken> renders;
  float voxelMm = 0.0F;
  float VoxelSizeMm() override { return voxelMm; }
  std::array<int32_t, 3> sides{};
  std::array<int32_t, 3> VolumeSides() override { return sides; }
  // A new look at the volume's data renders with the arguments as well.
  void UpdateVolume(const HVolumeBlock&, HVolumeRenderArguments* holder) override { ApplyArguments(holder); }
  void ApplyArguments(HVolumeRenderArguments* holder) override {
    std::vector<HArgument*> registry;
    HVolumeRenderArgumentSet set(registry);
    holder->TakeChanged(set);
    Taken t;
    t.sceneSet = set.SceneModel.IsSet;
    t.scene = set.SceneModel.Value.Scene();
    t.waySet = set.RayCastWay.IsSet;
    t.way = set.RayCastWay.Value;
    t.p1 = set.RenderParam1.IsSet;
    t.p2 = set.RenderParam2.IsSet;
    t.p3 = set.RenderParam3.IsSet;
    t.p5 = set.RenderParam5.IsSet;
    t.level1 = set.RenderParam1.Value;
    t.level2 = set.RenderParam2.Value;
    t.level3 = set.RenderParam3.Value;
    t.level5 = set.RenderParam5.Value;
    t.p8 = set.RenderParam8.IsSet;
    t.level8 = set.RenderParam8.Value;
    t.sectionSet = set.SectionColourTable.IsSet;
    t.sectionTable = set.SectionColourTable.Value;
    t.colourSet = set.RenderColourTable.IsSet;
    t.viewOptionSet = set.ViewOption.IsSet;
    t.viewOption = set.ViewOption.Value;
    t.colourTable = set.RenderColourTable.Value;
    renders.push_back(t);
  }
};

// Three section maps; entry i of map m is m << 16 | i, the grey ramp when
// off.
struct ThreeMaps : HSectionPalette {
  int32_t CountMaps() override { return 3; }
  bool BuildTable(int32_t map, bool on, std::vector<int32_t>& out) override {
    if (map > 3) return false;
    out.resize(256);
    for (int32_t i = 0; i < 256; ++i) out[size_t(i)] = on ? std::max(map, 1) << 16 | i : i * 0x010101;
    return true;
  }
};

// The 3D view's maps: entry i of map m is m << 8 | i.
struct TextureMaps : HSectionPalette {
  int32_t CountMaps() override { return 3; }
  bool BuildTable(int32_t map, bool on, std::vector<int32_t>& out) override {
    if (map > 3) return false;
    out.resize(256);
    for (int32_t i = 0; i < 256; ++i) out[size_t(i)] = on ? std::max(map, 1) << 8 | i : i * 0x010101;
    return true;
  }
};

// The render view find as the section areas see it: one find a section
// view, whose VOI find is there while the test adjusts.
struct SectionFinds : HObject {
  std::array<std::unique_ptr<HRefPlaneViewFind>, 3> finds;
  SectionFinds() : HObject(nullptr, VolumeFindMail::kRenderViewFindId) {
    for (int32_t view = 1; view <= 3; ++view)
      finds[static_cast<size_t>(view - 1)] = std::make_unique<HRefPlaneViewFind>(this, view);
  }
  std::vector<intptr_t> chosen;  // the views a press or touch chose
  int32_t active = -1;           // the area it names active
  void OnMail(HMessage& r) override {
    const int32_t view = (r.param >> 8) & 0xFF;
    if (r.mailId == VolumeFindMail::kSelectArea) chosen.push_back(r.data);
    if (r.mailId == VolumeFindMail::kActiveArea) r.result = active;
    if (r.mailId == VolumeFindMail::kFindOfView && view >= 1 && view <= 3)
      r.result = reinterpret_cast<intptr_t>(static_cast<HObject*>(finds[static_cast<size_t>(view - 1)].get()));
  }
  void Adjust(bool on) {
    for (auto& find : finds)
      if (find && on) find->MakeVoiFind();
      else if (find) find->DropVoiFind();
  }
  void Rebuilt() { PublishMail(VolumeFindMail::kFindsRebuilt, 0, 0); }
};

struct RenderImage : ::testing::Test {
  FakeClock clock;
  HVolumeRenderArguments args;
  TakingVolume* engine = new TakingVolume;
  IVolumeRenderInterface vr{std::unique_ptr<IActiveVolume>(engine), &args};
  ThreeMaps palette;
  TextureMaps texturePalette;
  HVolumeRenderImage image{nullptr, vr, clock, HVolumeRenderImage::kRenderImageId, palette, texturePalette};
  HObject sender{nullptr, HObject::AutoId{}};

  void SetUp() override {
    Describe();
    image.StartRendering();
  }
  // A 4D volume of five frames to render.
  void Describe() {
    vr.CurrentData().Change([](HVolumeDescription& d) { d.captureMode = 1; });
    HVolumeFrameStatus s;
    s.count = 5;
    vr.CurrentData().SetFrameStatus(s);
  }
  intptr_t Mail(int32_t mail, uint8_t op, intptr_t data = 0, uint8_t channel = 0) {
    return sender.SendMail(HVolumeRenderImage::kRenderImageId, mail, static_cast<uint16_t>(channel * 256 + op), data);
  }
  // The image's transmitter as the display mode makes it beside the view:
  // what the image reports while it is on show comes out under the
  // transmitter's id.
  struct Transmitter : HObject {
    Transmitter() : HObject(nullptr, VolumeRenderMail::kRenderTransmitterId) {}
    void OnMail(HMessage& r) override {
      const auto* value = reinterpret_cast<const HImgParaValue*>(r.data);
      if (r.mailId == IMG_MAIL_LINK_VALUE && value)
        PublishMailPackParam(value->paraId, static_cast<uint32_t>(value->subCode) & 0xFF, 65, value->value);
    }
  };
  std::unique_ptr<Transmitter> transmitter;
  // The render view as the display-mode layout makes it, over the screen,
  // with the image on show.
  std::unique_ptr<HVolumeRenderImageView> MakeRenderView() {
    if (!transmitter) transmitter = std::make_unique<Transmitter>();
    image.SetShown(true);
    auto view = std::make_unique<HVolumeRenderImageView>(nullptr, VIEW_ID_VOLUME, HVolumeRenderImageViewLayout{},
                                                         HVolumeRenderImage::kRenderImageId);
    view->SetWidth(1368);
    view->SetHeight(768);
    return view;
  }
  size_t Renders() const { return engine->renders.size(); }
  const TakingVolume::Taken& Last() const { return engine->renders.back(); }
  // The zoom of the last scene the engine was handed.
  float TakenZoom() const {
    for (auto t = engine->renders.rbegin(); t != engine->renders.rend(); ++t)
      if (t->sceneSet) return t->scene.zoom;
    return 0.0F;
  }
  void Idle(int64_t ms) {
    clock.Advance(ms);
    sender.SendMail(HVolumeRenderImage::kRenderImageId, 62, 0, 0);
  }
};

TEST_F(RenderImage, StartingRendersOnceWithEveryParameter) {
  ASSERT_EQ(Renders(), 1U) << "the whole start is one burst";
  EXPECT_TRUE(Last().sceneSet);
  EXPECT_TRUE(Last().waySet);
  EXPECT_FLOAT_EQ(Last().scene.zoom, 1.0F);
  image.StartRendering();
  EXPECT_EQ(Renders(), 1U) << "a second start changes nothing";
}

TEST_F(RenderImage, TheZoomReachesTheEngineAsAFactorAndStopsAtItsEnds) {
  struct Case {
    uint8_t op;
    intptr_t data;
    int32_t held;
    float factor;
  } cases[] = {{VolumeParaOp::kSet, 150, 150, 1.5F},       {VolumeParaOp::kSet, 400, 400, 4.0F},
               {VolumeParaOp::kStepUp, 0, 400, 4.0F},      {VolumeParaOp::kSet, 20, 20, 0.2F},
               {VolumeParaOp::kStepDown, 0, 20, 0.2F},     {VolumeParaOp::kStepUp, 0, 40, 0.4F}};
  for (const Case& c : cases) {
    const size_t before = Renders();
    Mail(24891, c.op, c.data);
    EXPECT_EQ(image.Zoom().Value(), c.held);
    EXPECT_EQ(image.Record().zoom, c.held);
    EXPECT_FLOAT_EQ(image.Scene().zoom, c.factor);
    if (Renders() != before) {
      EXPECT_FLOAT_EQ(Last().scene.zoom, c.factor);
    }
    EXPECT_LE(Renders() - before, 1U) << "one render per mail";
  }
}

// The look kept around a 4D cine review comes back in one render; dropped,
// the next restore brings back the look the rendering started with; after
// the rendering stops there is nothing to bring back.
TEST_F(RenderImage, AKeptLookComesBackInOneRenderAndThenTheStartingOne) {
  const HVolumeScene start = image.Scene();
  const auto look = [&](int32_t zoom, int32_t direction, float turn) {
    Mail(24891, VolumeParaOp::kSet, zoom);
    Mail(24901, VolumeParaOp::kSet, direction);
    const float by[3] = {0.0F, turn, 0.0F};
    image.RotateView(by);
    Idle(600);
  };
  look(150, 1, 30.0F);
  const HVolumeScene kept = image.Scene();
  Mail(VolumeRenderMail::kSnapshotScene, 0);
  HVolumeRenderImage::HSceneSnapshot held;
  ASSERT_TRUE(image.GetCineScene(held));
  EXPECT_FLOAT_EQ(held.zoom, 1.5F);
  EXPECT_EQ(held.viewDirection, 1);
  look(300, 4, -50.0F);
  size_t before = Renders();
  Mail(VolumeRenderMail::kRestoreScene, 0, 1);
  EXPECT_EQ(Renders(), before + 1) << "one render for the whole look";
  EXPECT_FLOAT_EQ(Last().scene.zoom, kept.zoom);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(Last().scene.rotationDeg[i], kept.rotationDeg[i]) << i;
  EXPECT_EQ(image.Zoom().Value(), 150);
  EXPECT_FALSE(image.GetCineScene(held)) << "dropped";
  // Without the kept look: the start.
  Mail(VolumeRenderMail::kRestoreScene, 0, 0);
  EXPECT_FLOAT_EQ(Last().scene.zoom, start.zoom);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(Last().scene.rotationDeg[i], start.rotationDeg[i]) << i;
  image.StopRendering();
  before = Renders();
  Mail(VolumeRenderMail::kRestoreScene, 0, 0);
  EXPECT_EQ(Renders(), before) << "nothing to bring back";
}

// The record's own values are answered by address, through the proxy and
// to a value query of the image (as its transmitter asks): what the address
// shows follows the parameter. A 32-bit answer holds none of them.
TEST_F(RenderImage, TheRecordsValuesAreAnsweredByTheirAddress) {
  const HVolumeRenderParaRec& rec = image.Record();
  const auto at = [](const auto& value) { return reinterpret_cast<intptr_t>(&value); };
  const std::pair<int32_t, intptr_t> cases[] = {
      {24835, at(rec.voi)},    {24850, at(rec.sceneSize)},   {24873, at(rec.curver)},      {24874, at(rec.camber)},
      {24885, at(rec.roi)},    {24890, at(rec.texture)},     {24980, at(rec.colourTable)},
  };
  const auto asked = [&](int32_t mail) {
    HImgParaValue query{mail, 0, 0};
    sender.SendMail(HVolumeRenderImage::kRenderImageId, IMG_MAIL_GET_VALUE, 0, reinterpret_cast<intptr_t>(&query));
    return query.value;
  };
  for (const auto& [mail, address] : cases) {
    intptr_t wide = 0;
    EXPECT_TRUE(image.Proxy().QueryValue(mail, &wide)) << mail;
    EXPECT_EQ(wide, address) << mail;
    EXPECT_EQ(asked(mail), address) << mail;
    int32_t narrow = -7;
    EXPECT_FALSE(image.Proxy().QueryValue(mail, &narrow)) << mail;
    EXPECT_EQ(narrow, 0) << mail;
  }
  const float voi[6] = {-0.25F, 0.3F, -0.2F, 0.2F, -0.1F, 0.35F};
  Mail(24835, VolumeParaOp::kSet, reinterpret_cast<intptr_t>(voi));
  const auto* shown = reinterpret_cast<const float*>(asked(24835));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(std::vector<float>(shown, shown + 6), std::vector<float>(std::begin(voi), std::end(voi)));
  HVolumeRoi roi;
  roi.scan = {-20.0F, 0.0F, 20.0F, 60.0F};
  sender.SendMail(HRoi::kObjectId, VolumeRenderMail::kCaptureBoxRoiMail, VolumeParaOp::kSet, reinterpret_cast<intptr_t>(&roi));
  const auto* kept = reinterpret_cast<const HVolumeRoi*>(asked(24885));
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(*kept == roi);
  // A number still comes as it is, and a view's value by its channel.
  Mail(24891, VolumeParaOp::kSet, 150);
  EXPECT_EQ(asked(24891), 150);
  HImgParaValue valid{24898, 0, 0};
  sender.SendMail(HVolumeRenderImage::kRenderImageId, IMG_MAIL_GET_VALUE, 0, reinterpret_cast<intptr_t>(&valid));
  EXPECT_EQ(valid.value, image.Proxy().IsRenderValid(0) ? 1 : 0);
}

// The render view find's level (100 while the VOI is adjusted, 50 else)
// reaches the engine as a fraction, one render each.
TEST_F(RenderImage, TheRenderLevelReachesTheEngineInHundredths) {
  for (const auto& [data, level] : {std::pair{50, 0.5F}, std::pair{100, 1.0F}, std::pair{50, 0.5F}}) {
    const size_t before = Renders();
    Mail(VolumeRenderMail::kRenderLevelMail, 0, data);
    ASSERT_EQ(Renders(), before + 1) << data;
    EXPECT_TRUE(Last().p8) << data;
    EXPECT_FLOAT_EQ(Last().level8, level) << data;
    EXPECT_FALSE(Last().sceneSet) << "the level alone";
  }
}

// The read side: the volume's readers (kind 6) get the proxy, an asker of
// any image's proxy none; it answers what the parameters hold.
TEST_F(RenderImage, TheQueryProxyAnswersWhatTheParametersHold) {
  using VolumeRenderMail::kTextureMode, VolumeRenderMail::kTextureSet;
  EXPECT_EQ(Mail(IMG_MAIL_QUERY_PROXY, 10), 0) << "a scan image's proxy was asked for";
  const auto* query = reinterpret_cast<const IVolumeRenderQuery*>(Mail(IMG_MAIL_QUERY_PROXY, 6));
  ASSERT_EQ(query, &image.Proxy());
  Mail(24891, VolumeParaOp::kSet, 150);
  Mail(kTextureMode, VolumeParaOp::kSet, 2);
  Mail(kTextureSet, VolumeParaOp::kSet, 1);
  int32_t words[IVolumeRenderQuery::kTextureWords];
  std::fill(std::begin(words), std::end(words), -9);
  query->GetTextureWords(words);
  EXPECT_EQ(words[0], 2) << "the mode first";
  EXPECT_EQ(words[IVolumeRenderQuery::kTextureWords - 1], 1) << "the set last";
  struct Case {
    int32_t mail;
    bool known;
    int32_t value;
  } cases[] = {
      {24891, true, 150}, {kTextureMode, true, 2}, {kTextureSet, true, 1}, {24901, true, 3}, {12345, false, 0}};
  for (const Case& c : cases) {
    int32_t out = -7;
    EXPECT_EQ(query->QueryValue(c.mail, &out), c.known) << c.mail;
    EXPECT_EQ(out, c.value) << c.mail;
  }
  EXPECT_EQ(query->GetZoom(), 150);
  int32_t rect[4] = {5, 5, 5, 5};
  EXPECT_FALSE(query->GetRenderRect(4, rect));
  EXPECT_EQ(rect[0] | rect[1] | rect[2] | rect[3], 0) << "an out-of-range view left the caller's values";
  EXPECT_FALSE(query->IsRenderValid(-1));

  // Per view: the valid flag and the rectangle the arrangement gave, the
  // sections' origin; the other two systems are known but say nothing.
  Mail(24920, VolumeParaOp::kSet, 2);
  const float origin[6] = {0.25F, -0.125F, 0.0F, 0.0F, 0.0F, 0.0F};
  Mail(24842, VolumeParaOp::kSet, reinterpret_cast<intptr_t>(origin));
  for (int32_t view = 0; view < 4; ++view) {
    intptr_t v = -1;
    ASSERT_TRUE(image.Proxy().QueryChannelValue(view, 24898, &v));
    EXPECT_EQ(v, query->IsRenderValid(view) ? 1 : 0) << view;
    EXPECT_EQ(v, 1) << view << ": the quad arrangement shows every view";
    ASSERT_TRUE(image.Proxy().QueryChannelValue(view, 24899, &v));
    ASSERT_NE(v, 0);
    const HRect& r = *reinterpret_cast<const HRect*>(v);
    ASSERT_TRUE(query->GetRenderRect(view, rect));
    EXPECT_EQ((std::array<int32_t, 4>{r.left, r.top, r.right, r.bottom}),
              (std::array<int32_t, 4>{rect[0], rect[1], rect[2], rect[3]}));
    ASSERT_TRUE(image.Proxy().QueryChannelValue(view, 24842, &v));
    EXPECT_EQ(reinterpret_cast<const float*>(v)[1], -0.125F);
  }
  intptr_t untouched = 7;
  EXPECT_TRUE(image.Proxy().QueryChannelValue(1, 24840, &untouched));
  EXPECT_TRUE(image.Proxy().QueryChannelValue(1, 24841, &untouched));
  EXPECT_FALSE(image.Proxy().QueryChannelValue(4, 24898, &untouched));
  EXPECT_FALSE(image.Proxy().QueryChannelValue(0, 24891, &untouched));
  EXPECT_EQ(untouched, 7);
}

TEST_F(RenderImage, DirectionAndRotationWrapAndTurnTheRenderedVolume) {
  struct Case {
    int32_t mail;
    uint8_t op;
    intptr_t data;
    int32_t direction, rotation;
    float turn[3];
  } cases[] = {
      {24901, VolumeParaOp::kSet, 5, 5, 0, {-90, 0, 0}},
      {24901, VolumeParaOp::kStepUp, 0, 0, 0, {0, 90, 0}},
      {24901, VolumeParaOp::kStepDown, 0, 5, 0, {-90, 0, 0}},
      {24924, VolumeParaOp::kSet, 270, 5, 270, {-90, 0, 270}},
      {24924, VolumeParaOp::kStepUp, 0, 5, 0, {-90, 0, 0}},
      {24924, VolumeParaOp::kStepDown, 0, 5, 270, {-90, 0, 270}},
      {24901, VolumeParaOp::kSet, 3, 3, 270, {0, 0, 270}},
  };
  for (const Case& c : cases) {
    const size_t before = Renders();
    Mail(c.mail, c.op, c.data);
    EXPECT_EQ(image.ViewDirection().Value(), c.direction);
    EXPECT_EQ(image.ViewDirection().Rotation().Value(), c.rotation);
    EXPECT_EQ(image.Record().viewDirection, c.direction);
    EXPECT_EQ(image.Record().viewRotation, c.rotation);
    ASSERT_EQ(Renders(), before + 1);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(Last().scene.rotationDeg[i], c.turn[i]) << c.mail << " axis " << i;
  }
  const size_t before = Renders();
  Mail(24901, VolumeParaOp::kSet, 3);
  EXPECT_EQ(Renders(), before) << "setting the held value renders nothing";
}

TEST_F(RenderImage, TheTextureModeHandsItsWayAndOnlyItsLevels) {
  Mail(24887, VolumeParaOp::kSet, 35);  // level A of the current (surface) group
  ASSERT_TRUE(Last().p1);
  EXPECT_FLOAT_EQ(Last().level1, 0.35F);
  Mail(24881, VolumeParaOp::kSet, 2);
  EXPECT_EQ(Last().way, 2);
  EXPECT_TRUE(Last().p1) << "level A alone";
  EXPECT_FALSE(Last().p2);
  EXPECT_FALSE(Last().p3);
  EXPECT_FALSE(Last().p5);
  EXPECT_EQ(image.Record().texture.mode, 2);

  const size_t before = Renders();
  Mail(24882, VolumeParaOp::kStepUp);  // level B outside the surface way
  EXPECT_EQ(Renders(), before + 1);
  EXPECT_FALSE(Last().p2) << "level B belongs to the surface way only";
  // Level C's mail reaches the texture as level B's does: its own word of
  // the way's group steps by five and renders once.
  for (const auto& [mail, word] : {std::pair{24882, 7}, std::pair{24889, 8}}) {
    const int32_t was = image.Texture().Record().Group()[word];
    const size_t renders = Renders();
    Mail(mail, VolumeParaOp::kStepUp);
    EXPECT_EQ(Renders(), renders + 1) << mail;
    EXPECT_EQ(image.Texture().Record().Group()[word], std::min(was + 5, 100)) << mail;
  }
  Mail(24881, VolumeParaOp::kSet, 1);
  Mail(24886, VolumeParaOp::kSet, 35);
  EXPECT_TRUE(Last().p5);
  EXPECT_FLOAT_EQ(Last().level5, 0.35F);
  Mail(24881, VolumeParaOp::kStepDown);
  Mail(24881, VolumeParaOp::kStepDown);
  EXPECT_EQ(image.Texture().Record().mode, 3) << "the mode wraps";
}

// The record holds the texture shown from the first render on, not only
// once it is changed: a record loaded back (a kept volume's, the 4D cine's)
// gives the engine the levels it rendered with, not zeros.
TEST_F(RenderImage, ARecordLoadedBackRendersWithTheTexturesLevels) {
  ASSERT_TRUE(Last().p1);
  const float level = Last().level1;
  ASSERT_GT(level, 0.0F) << "the default texture's level A";
  EXPECT_EQ(image.Record().texture, image.Texture().Record());
  const HVolumeRenderParaRec kept = image.Record();
  image.LoadRenderRecord(kept);
  EXPECT_EQ(image.Texture().Record(), kept.texture);
  ASSERT_TRUE(Last().p1);
  EXPECT_FLOAT_EQ(Last().level1, level);
}

// Turning level A renders quick pictures (the surface texture, or the
// second texture set) while it turns, each step once, and the full picture
// once 1000 ms after the last step; a step that leaves level A, or another
// way of the first set, renders in full.
TEST_F(RenderImage, LevelARendersQuickWhileItTurnsAndInFull1000MsAfter) {
  const struct {
    int32_t mode, set;
    bool quick;
  } cases[] = {{0, 0, true}, {1, 0, false}, {3, 0, false}, {1, 1, true}, {0, 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", set " << c.set);
    Mail(VolumeRenderMail::kTextureSet, VolumeParaOp::kSet, c.set);
    Mail(VolumeRenderMail::kTextureMode, VolumeParaOp::kSet, c.mode);
    Mail(VolumeRenderMail::kLevelA, VolumeParaOp::kSet, 50);
    Idle(1001);
    ASSERT_FALSE(image.IsQuickRendering());
    ASSERT_FALSE(Last().scene.quick);
    const size_t before = Renders();
    for (int32_t step = 1; step <= 3; ++step) {
      Mail(VolumeRenderMail::kLevelA, VolumeParaOp::kSet, 50 + step * 5);
      EXPECT_EQ(Renders(), before + static_cast<size_t>(step)) << "one render a step";
      EXPECT_EQ(Last().scene.quick, c.quick);
      Idle(600);
    }
    EXPECT_TRUE(image.IsQuickRendering());
    Idle(400);
    EXPECT_EQ(Renders(), before + 3) << "1000 ms after the last step is not past";
    Idle(1);
    EXPECT_FALSE(image.IsQuickRendering());
    EXPECT_EQ(Renders(), before + (c.quick ? 4u : 3u));
    EXPECT_FALSE(Last().scene.quick) << "the full picture";
  }
  Mail(VolumeRenderMail::kLevelA, VolumeParaOp::kSet, 65);
  EXPECT_FALSE(image.IsQuickRendering()) << "level A as it was";
  image.StopRendering();
  Mail(VolumeRenderMail::kLevelA, VolumeParaOp::kSet, 30);
  EXPECT_FALSE(image.IsQuickRendering()) << "no volume shown";
}

TEST_F(RenderImage, TheTextureRecordIs296LittleEndianBytesAndReadsBack) {
  HVolumeTextureRecord r = image.Texture().Record();
  r.mode = 3;
  r.set = 1;
  r.groups[7][8] = -2;
  uint8_t bytes[HVolumeTextureRecord::kBytes];
  r.Encode(bytes);
  EXPECT_EQ(bytes[0], 3);
  EXPECT_EQ(bytes[292], 1);
  EXPECT_EQ(bytes[288], 0xFE);
  EXPECT_EQ(bytes[291], 0xFF);
  HVolumeTextureRecord back;
  back.Decode(bytes);
  EXPECT_EQ(back, r);
}

TEST_F(RenderImage, TrackballStepsRenderAQuickCopyThenTheFullSceneOnceAfter500Ms) {
  const size_t before = Renders();
  const float step[3] = {0.0F, 5.0F, 0.0F};
  for (int i = 0; i < 3; ++i) {
    sender.SendMail(HVolumeRenderImage::kRenderImageId, 24870, 0, reinterpret_cast<intptr_t>(step));
    EXPECT_TRUE(Last().scene.quick);
    Idle(400);
  }
  EXPECT_EQ(Renders(), before + 3) << "one quick render per step";
  EXPECT_FLOAT_EQ(Last().scene.rotationDeg[1], 15.0F);
  EXPECT_TRUE(image.IsSettling());
  Idle(100);
  EXPECT_EQ(Renders(), before + 3) << "500 ms after the last step is not past";
  Idle(1);
  ASSERT_EQ(Renders(), before + 4);
  EXPECT_FALSE(Last().scene.quick) << "the full scene";
  EXPECT_FLOAT_EQ(Last().scene.rotationDeg[1], 15.0F);
  Idle(1000);
  EXPECT_EQ(Renders(), before + 4) << "once";
  const float wrap[3] = {0.0F, 350.0F, 0.0F};
  sender.SendMail(HVolumeRenderImage::kRenderImageId, 24870, 0, reinterpret_cast<intptr_t>(wrap));
  EXPECT_FLOAT_EQ(Last().scene.rotationDeg[1], 5.0F) << "turns wrap at 360";
  sender.SendMail(HVolumeRenderImage::kRenderImageId, 24870, 4 * 256, reinterpret_cast<intptr_t>(step));
  EXPECT_EQ(Renders(), before + 5) << "a selection past 3 turns nothing";
  // Driven from outside (the auto rotation records each turn), every turn
  // renders in full at once; given back, the scene as it stands renders.
  Mail(VolumeRenderMail::kExternalScene, 0, 1);
  sender.SendMail(HVolumeRenderImage::kRenderImageId, 24870, 0, reinterpret_cast<intptr_t>(step));
  ASSERT_EQ(Renders(), before + 6);
  EXPECT_FALSE(Last().scene.quick);
  EXPECT_FALSE(image.IsSettling());
  Mail(VolumeRenderMail::kExternalScene, 0, 0);
  ASSERT_EQ(Renders(), before + 7);
  EXPECT_FLOAT_EQ(Last().scene.rotationDeg[1], 10.0F);
  Idle(1000);
  EXPECT_EQ(Renders(), before + 7) << "nothing left to settle";
}

TEST_F(RenderImage, ViewRectanglesAndValidFlagsReachThePortLayout) {
  const HRect r(10, 20, 110, 220);
  Mail(24899, VolumeParaOp::kSet, reinterpret_cast<intptr_t>(&r), 2);
  Mail(24898, VolumeParaOp::kSetOn, 0, 2);
  const HVolumeRenderPort& p = vr.PortLayout().Ports[2];
  EXPECT_EQ(p.Left, 10);
  EXPECT_EQ(p.Top, 20);
  EXPECT_EQ(p.Right, 110);
  EXPECT_EQ(p.Bottom, 220);
  EXPECT_TRUE(p.Enabled);
  EXPECT_TRUE(image.Record().valid[2]);
  EXPECT_EQ(image.Record().rects[2], r);
  image.StopRendering();
  const size_t before = Renders();
  Mail(24891, VolumeParaOp::kStepUp);
  EXPECT_EQ(Renders(), before) << "nothing renders once stopped";
}

// The image area and the wire cage's rectangle reach the engine's main port
// together; the cage comes from the layout keys, or takes its own place when
// they give it no width or height.
TEST_F(RenderImage, TheImageAreaAndTheWireCageReachTheMainPort) {
  HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
  const char* keys[4] = {"VOLUME_WIRE_CAGE_X", "VOLUME_WIRE_CAGE_Y", "VOLUME_WIRE_CAGE_WIDTH", "VOLUME_WIRE_CAGE_HEIGTH"};
  int32_t kept[4];
  for (int32_t i = 0; i < 4; ++i) kept[i] = layout.GetValue(keys[i]);
  const struct {
    int32_t x, y, w, h;
    std::array<int32_t, 4> cage;
  } cases[] = {{20, 480, 160, 120, {20, 480, 180, 600}},
               {0, 0, 0, 120, {1056, 539, 1270, 700}},
               {5, 5, 100, -1, {1056, 539, 1270, 700}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.w << ", height " << c.h);
    const int32_t values[4] = {c.x, c.y, c.w, c.h};
    for (int32_t i = 0; i < 4; ++i) layout.SetValue(keys[i], values[i]);
    image.SetImageRect(100, 50, 801, 601);
    const HVolumeRenderPortLayout& p = vr.PortLayout();
    EXPECT_EQ((std::array<int32_t, 4>{p.AreaLeft, p.AreaTop, p.AreaRight, p.AreaBottom}),
              (std::array<int32_t, 4>{100, 50, 901, 651}));
    EXPECT_EQ((std::array<int32_t, 4>{p.CageLeft, p.CageTop, p.CageRight, p.CageBottom}), c.cage);
    EXPECT_EQ(p.AreaEnabled, 1);
    EXPECT_EQ(p.AreaShowImage, 1);
  }
  for (int32_t i = 0; i < 4; ++i) layout.SetValue(keys[i], kept[i]);
}

// The VOI adjustment switch, the slice marks and their style: held, kept
// in the record and answered by the proxy; the style wraps, the switch
// lists its two values.
TEST_F(RenderImage, TheVoiSwitchAndTheSliceMarksAreHeldWrappedAndListed) {
  struct Case {
    int32_t mail;
    uint8_t op;
    intptr_t data;
    int32_t held;
  } cases[] = {{24922, VolumeParaOp::kSet, 2, 2},     {24922, VolumeParaOp::kStepUp, 0, 0},
               {24922, VolumeParaOp::kStepDown, 0, 2}, {24905, VolumeParaOp::kToggle, 0, 1},
               {24946, VolumeParaOp::kSet, 1, 1},      {24946, VolumeParaOp::kClear, 0, 0}};
  for (const Case& c : cases) {
    Mail(c.mail, c.op, c.data);
    int32_t v = -1;
    EXPECT_TRUE(image.Proxy().QueryValue(c.mail, &v));
    EXPECT_EQ(v, c.held) << c.mail << " op " << int(c.op);
  }
  EXPECT_EQ(image.Record().sliceMarkStyle, 2);
  EXPECT_TRUE(image.Record().adjustingVoi);
  EXPECT_TRUE(image.Proxy().IsAdjustingVoi());
  const auto* list = reinterpret_cast<const int32_t*>(Mail(24905, VolumeParaOp::kAllowedList));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(std::vector<int32_t>(list, list + 3), (std::vector<int32_t>{2, 0, 1}));
}

}  // namespace

TEST_F(RenderImage, SectionColoursFollowTheMapAndItsOnFlag) {
  ASSERT_TRUE(Last().sectionSet) << "the start hands the sections their colours";
  EXPECT_EQ(Last().sectionTable[7], 1 << 16 | 7);
  // Map steps wrap over 0..3 (0 colours as map 1); off gives the grey ramp.
  struct Case {
    int32_t mail;
    uint8_t op;
    intptr_t data;
    int32_t map;
    bool on;
    int32_t entry7;
  } cases[] = {
      {24918, VolumeParaOp::kStepUp, 0, 2, true, 2 << 16 | 7},
      {24918, VolumeParaOp::kSet, 3, 3, true, 3 << 16 | 7},
      {24918, VolumeParaOp::kStepUp, 0, 0, true, 1 << 16 | 7},
      {24918, VolumeParaOp::kStepDown, 0, 3, true, 3 << 16 | 7},
      {24917, VolumeParaOp::kToggle, 0, 3, false, 0x070707},
      {24917, VolumeParaOp::kSet, 1, 3, true, 3 << 16 | 7},
  };
  for (const Case& c : cases) {
    const size_t before = Renders();
    Mail(c.mail, c.op, c.data);
    ASSERT_EQ(Renders(), before + 1) << c.mail << " " << int(c.op) << ": one re-colour";
    ASSERT_TRUE(Last().sectionSet);
    EXPECT_EQ(Last().sectionTable[7], c.entry7) << c.map;
    EXPECT_EQ(image.Record().sectionMap, c.map);
    EXPECT_EQ(image.Record().sectionColourOn, c.on);
  }
  const size_t before = Renders();
  Mail(24918, VolumeParaOp::kSet, 3);
  EXPECT_EQ(Renders(), before) << "the held map changes nothing";
  EXPECT_EQ(Mail(24918, VolumeParaOp::kQuery), 3);
}

TEST_F(RenderImage, SectionsShowEchoesThroughTheGreyMapACaptureHandsThemFromB) {
  // A capture hands B's grey map over as B's mails: the map number, the
  // shown map's curve (by address), rejection and gamma. The sections then
  // show an echo level at the grey the map gives it, in map 1's colour of
  // that grey (1 << 16 | grey); each map keeps its own edits.
  std::array<uint8_t, 256> inverted{};
  for (int32_t i = 0; i < 256; ++i) inverted[size_t(i)] = static_cast<uint8_t>(255 - i);
  const int32_t dimmed128 = 255 - HGrayMapCompute::RemapCurve(3)[128];
  struct Case {
    int32_t mail;
    intptr_t data;
    int32_t entry7, entry128;
  } cases[] = {
      {24986, 5, 7, 128},                                            // maps start straight
      {24980, reinterpret_cast<intptr_t>(inverted.data()), 248, 127},  // map 5 inverted
      {24981, 2, 0, 127},  // rejection cuts level 7
      {24981, 0, 248, 127},
      {24982, 3, 255 - HGrayMapCompute::RemapCurve(3)[7], dimmed128},  // gamma
      {24986, 6, 7, 128},                                            // map 6 is its own
      {24986, 5, 255 - HGrayMapCompute::RemapCurve(3)[7], dimmed128},  // map 5 kept its edits
  };
  for (const Case& c : cases) {
    const size_t before = Renders();
    Mail(c.mail, VolumeParaOp::kSet, c.data);
    ASSERT_EQ(Renders(), before + 1) << c.mail << " " << c.data << ": one re-colour";
    ASSERT_TRUE(Last().sectionSet);
    EXPECT_EQ(Last().sectionTable[7], 1 << 16 | c.entry7) << c.mail << " " << c.data;
    EXPECT_EQ(Last().sectionTable[128], 1 << 16 | c.entry128) << c.mail << " " << c.data;
    EXPECT_EQ(Last().sectionTable[0], 1 << 16) << "level 0 stays black";
    // The render record keeps the shown map as B's record does: its
    // number, its curve, its rejection and gamma.
    const HVolumeRenderParaRec& rec = image.Record();
    const auto* curve = reinterpret_cast<const uint8_t*>(Mail(24980, VolumeParaOp::kQuery));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(rec.colourCount, Mail(24986, VolumeParaOp::kQuery)) << c.mail << " " << c.data;
    EXPECT_TRUE(std::equal(curve, curve + 256, rec.colourTable)) << c.mail << " " << c.data;
    EXPECT_EQ(rec.lastColour[0], Mail(24981, VolumeParaOp::kQuery)) << c.mail << " " << c.data;
    EXPECT_EQ(rec.lastColour[1], Mail(24982, VolumeParaOp::kQuery)) << c.mail << " " << c.data;
  }
  EXPECT_EQ(Mail(24986, VolumeParaOp::kQuery), 5);
  const auto* shown = reinterpret_cast<const uint8_t*>(Mail(24980, VolumeParaOp::kQuery));
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(std::equal(inverted.begin(), inverted.end(), shown)) << "the shown map's curve";
  const size_t before = Renders();
  Mail(24981, VolumeParaOp::kSet, 0);
  EXPECT_EQ(Renders(), before) << "the held rejection changes nothing";
  // Off, the grey map still shapes the grey ramp.
  Mail(24917, VolumeParaOp::kSet, 0);
  EXPECT_EQ(Last().sectionTable[128], dimmed128 * 0x010101);

  // Kept in a file and read back after other maps were shown, the record
  // shows the sections through the map it kept, edits and all.
  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(WriteRenderParaRec(image.Record(), &set, 40));
  HVolumeRenderParaRec kept;
  ASSERT_TRUE(ReadRenderParaRec(kept, &set, 40));
  const std::vector<int32_t> keptTable = Last().sectionTable;
  Mail(24986, VolumeParaOp::kSet, 6);
  ASSERT_EQ(Last().sectionTable[128], 128 * 0x010101) << "map 6 shows apart";
  image.LoadRenderRecord(kept);
  Idle(HVolumeDataClip::kQuietMs + 1);
  EXPECT_EQ(Mail(24986, VolumeParaOp::kQuery), 5);
  EXPECT_EQ(Mail(24982, VolumeParaOp::kQuery), 3);
  EXPECT_EQ(Last().sectionTable, keptTable);
  EXPECT_EQ(image.Record().colourCount, 5);
}

// A store whose column 5 is its map 1, which a map saved under 1 replaces.
HGrayMapEntry g_storedOne{};
bool SaveStoredOne(int32_t, const HGrayMapSaveRecord& r, const uint8_t* curve, int32_t remap, int32_t reject) {
  if (r.number != 1) return false;
  std::copy_n(curve, 256, g_storedOne.curve);
  g_storedOne.first = remap;
  g_storedOne.second = reject;
  return true;
}
int32_t LoadStoredOne(int32_t, int32_t, int32_t column, HGrayMapEntry& entry) {
  if (column != 5) return 0;
  entry = g_storedOne;
  return 1;
}
constexpr HGrayMapFiles kStoreOfOne{&SaveStoredOne, &LoadStoredOne};

TEST_F(RenderImage, AMapStoredOverAnotherPictureThatTheSectionsShowColoursThemAtOnce) {
  for (int32_t i = 0; i < 256; ++i) g_storedOne.curve[i] = static_cast<uint8_t>(i);
  SetGrayMapFiles(&kStoreOfOne);
  struct Uninstall {
    ~Uninstall() { SetGrayMapFiles(nullptr); }
  } uninstall;
  Mail(24986, VolumeParaOp::kSet, 5);
  ASSERT_EQ(Last().sectionTable[128], 1 << 16 | 128) << "map 5 starts straight";
  // B's picture, at a map of its own, stores an inverted map as map 1.
  std::array<uint8_t, 256> inverted{};
  for (int32_t i = 0; i < 256; ++i) inverted[size_t(i)] = static_cast<uint8_t>(255 - i);
  int32_t remap = 0, reject = 0;
  HGrayMapSaveRecord record{1, {0, 32, 64, 96, 128, 160, 192, 224, 255}};
  HObject asker;
  HMessage store(&asker, 0, IMG_MAIL_GRAY_CURVE, 51, reinterpret_cast<intptr_t>(&record));
  HImgParaValue changed{};
  const size_t before = Renders();
  HPostProcess::EditShownMap(kBGrayCurveMails, store, inverted.data(), remap, reject, changed, nullptr);
  ASSERT_EQ(store.result, 1);
  ASSERT_EQ(Renders(), before + 1) << "the sections are not coloured again";
  EXPECT_EQ(Last().sectionTable[128], 1 << 16 | 127);
  EXPECT_EQ(Last().sectionTable[7], 1 << 16 | 248);
  EXPECT_EQ(image.Record().colourTable[7], 248) << "the render record keeps the map shown";
}

// The section colour's map answers its range, in which its keys show where
// it stands. A restore (op 69, and a reset of the image) takes the preset's
// map (none: off) and fresh grey maps at the preset's map number, or at the
// other default number where B's takes it (a frequency default of 3 to 5).
TEST_F(RenderImage, TheSectionColourAnswersItsRangeAndARestoreTakesThePresets) {
  EXPECT_EQ(Mail(24918, VolumeParaOp::kMaximum), 3) << "the palette's maps";
  EXPECT_EQ(Mail(24918, VolumeParaOp::kMinimum), 0);
  EXPECT_EQ(Mail(24918, VolumeParaOp::kStep), 1);
  struct Presets : HObject {
    bool hasFrequency = false, hasMap = true;
    intptr_t frequency = 0;
    Presets() : HObject(nullptr, IMG_PRESET_PROXY_ID) {}
    void OnMail(HMessage& r) override {
      auto* found = reinterpret_cast<int32_t*>(r.data);
      if ((r.param & 0xFF) != VolumeParaOp::kDefaultQuery || !found) return;
      const std::pair<bool, intptr_t> answer = r.mailId == 24497   ? std::pair{hasFrequency, frequency}
                                               : r.mailId == 24918 ? std::pair{hasMap, intptr_t{2}}
                                               : r.mailId == 24986 ? std::pair{true, intptr_t{4}}
                                               : r.mailId == 25085 ? std::pair{true, intptr_t{9}}
                                                                   : std::pair{false, intptr_t{0}};
      *found = answer.first ? 1 : 0;
      r.result = answer.second;
    }
  } presets;
  const auto grey128 = [](int32_t number) {
    uint8_t curve[256], shown[256];
    HMGrayMap::BuildCurve(number, curve);
    HGrayMapCompute::EffectiveMap(curve, 0, 0, shown);
    return int32_t{shown[128]};
  };
  ASSERT_NE(grey128(4), grey128(9)) << "the two defaults must show apart";
  struct Case {
    bool hasFrequency;
    intptr_t frequency;
    bool hasMap;
    int32_t number, map;
  } cases[] = {{false, 4, true, 4, 2}, {true, 0, true, 4, 2}, {true, 3, true, 9, 2}, {true, 3, false, 9, 0},
               {true, 1, true, 4, 2}, {true, 2, true, 4, 2}, {true, 5, true, 9, 2}, {true, 6, true, 4, 2}};
  for (const Case& c : cases) {
    presets.hasFrequency = c.hasFrequency;
    presets.frequency = c.frequency;
    presets.hasMap = c.hasMap;
    Mail(24918, VolumeParaOp::kSet, 3);
    Mail(24917, VolumeParaOp::kSet, 0);
    Mail(24986, VolumeParaOp::kSet, 12);
    const size_t before = Renders();
    Mail(24918, VolumeParaOp::kRestoreDefault);
    ASSERT_GT(Renders(), before) << "no re-colour";
    EXPECT_EQ(Mail(24986, VolumeParaOp::kQuery), c.number) << c.frequency;
    EXPECT_EQ(Mail(24918, VolumeParaOp::kQuery), c.map);
    EXPECT_EQ(Mail(24917, VolumeParaOp::kQuery), c.map != 0);
    EXPECT_EQ(image.Record().sectionMap, c.map);
    EXPECT_EQ(image.Record().sectionColourOn, c.map != 0);
    EXPECT_EQ(image.Record().colourCount, c.number) << "the record keeps the fresh grey maps";
    const int32_t grey = grey128(c.number);
    EXPECT_EQ(Last().sectionTable[128], c.map != 0 ? c.map << 16 | grey : grey * 0x010101) << c.frequency;
  }
  presets.hasMap = true;
  Mail(24918, VolumeParaOp::kSet, 3);
  image.ResetImage();
  EXPECT_EQ(Mail(24918, VolumeParaOp::kQuery), 2) << "a reset kept the section colour";
}

// A reset takes the texture's groups from the image preset (the grey sets,
// then the inverted ones), clamped into the settings' ranges, a tint on
// without a map on map 1, the grey set in force; the engine draws with the
// group in force. Without a preset the texture's own first settings stand.
TEST_F(RenderImage, AResetTakesTheTextureFromTheImagePresetWithinItsRanges) {
  Mail(VolumeRenderMail::kTextureSet, VolumeParaOp::kSet, 1);
  image.ResetImage();
  EXPECT_EQ(Mail(VolumeRenderMail::kTextureValue, VolumeParaOp::kQuery), 10) << "no preset: the first settings";
  struct Presets : HObject {
    Presets() : HObject(nullptr, IMG_PRESET_PROXY_ID) {}
    void OnMail(HMessage& r) override {
      auto* t = reinterpret_cast<HVolumeTextureRecord*>(r.data);
      if (r.mailId != VolumeRenderMail::kTextureRecord || (r.param & 0xFF) != 0 || !t) return;
      for (int32_t g = 0; g < HVolumeTextureRecord::kGroups; ++g) {
        const int32_t words[HVolumeTextureRecord::kWords] = {150, -4, g == 0 ? 25 : g, 1, g == 1 ? 9 : 0, 120, 30, 40, 0};
        std::copy(std::begin(words), std::end(words), t->groups[g]);
      }
    }
  } presets;
  Mail(VolumeRenderMail::kTextureSet, VolumeParaOp::kSet, 1);
  const size_t before = Renders();
  image.ResetImage();
  const HVolumeTextureRecord& t = image.Record().texture;
  EXPECT_EQ(t.mode, 0);
  EXPECT_EQ(t.set, 0) << "the grey set";
  for (int32_t g = 0; g < HVolumeTextureRecord::kGroups; ++g) {
    SCOPED_TRACE(g);
    const int32_t want[HVolumeTextureRecord::kWords] = {100, 0, g == 0 ? 20 : g, 1, g == 1 ? 3 : 1, 100, 30, 40, 0};
    for (int32_t w = 0; w < HVolumeTextureRecord::kWords; ++w) EXPECT_EQ(t.groups[g][w], want[w]) << w;
  }
  EXPECT_EQ(Mail(VolumeRenderMail::kTextureValue, VolumeParaOp::kQuery), 20);
  const auto drawn = std::find_if(engine->renders.rbegin(), engine->renders.rend() - static_cast<ptrdiff_t>(before),
                                   [](const TakingVolume::Taken& r) { return r.p1 && r.p2; });
  ASSERT_NE(drawn, engine->renders.rend() - static_cast<ptrdiff_t>(before)) << "no levels drawn";
  EXPECT_FLOAT_EQ(drawn->level1, 0.30F) << "level A";
  EXPECT_FLOAT_EQ(drawn->level2, 0.40F) << "level B";
}

// The sections' "Curve": the render image asks the gray curve editor for
// the dialog over the sections' map, outside any render update, so that
// what the dialog edits renders while it is open; the block's changes of
// the shown map go out through the transmitter, where the dialog and the
// keys hear them.
TEST_F(RenderImage, TheSectionsCurveOpensTheDialogWhoseEditsRenderWhileItIsOpen) {
  struct Editor : HObject {
    RenderImage& test;
    std::vector<intptr_t> opened;
    size_t rendersWhileOpen = 0;
    explicit Editor(RenderImage& t) : HObject(nullptr, GRAY_CURVE_EDITOR_ID), test(t) {}
    void OnMail(HMessage& r) override {
      if (r.mailId != IMG_MAIL_GRAY_MAP) return;
      opened.push_back(r.data);
      // The dialog's first edit: every level to black.
      static const std::array<uint8_t, 256> black{};
      const size_t before = test.Renders();
      test.Mail(24980, VolumeParaOp::kSet, reinterpret_cast<intptr_t>(black.data()));
      rendersWhileOpen = test.Renders() - before;
    }
  };
  struct Transmitter : HObject {
    std::vector<std::pair<int32_t, intptr_t>> published;
    Transmitter() : HObject(nullptr, VolumeRenderMail::kRenderTransmitterId) {}
    void OnMail(HMessage& r) override {
      if (r.mailId != IMG_MAIL_LINK_VALUE) return;
      const auto* v = reinterpret_cast<const HImgParaValue*>(r.data);
      published.emplace_back(v->paraId, v->value);
    }
  } transmitter;
  image.SetShown(true);
  const size_t alone = Renders();
  Mail(IMG_MAIL_GRAY_MAP, 0);
  EXPECT_EQ(Renders(), alone) << "no editor, no dialog";
  {
    Editor editor(*this);
    Mail(IMG_MAIL_GRAY_MAP, 0);
    EXPECT_EQ(editor.opened, std::vector<intptr_t>{VolumeRenderMail::kRenderTransmitterId});
    EXPECT_EQ(editor.rendersWhileOpen, 1U) << "the edit waited for the dialog to close";
    EXPECT_EQ(Last().sectionTable[200], 1 << 16) << "every level shows black";
  }
  const auto* shown = reinterpret_cast<const uint8_t*>(Mail(24980, VolumeParaOp::kQuery));
  ASSERT_NE(shown, nullptr);
  // What each change of the shown map publishes (the whole set is the
  // image's own business and stays inside; the map's number goes with
  // every edit, and the new colours are told, 2293).
  struct Case {
    int32_t mail;
    intptr_t data;
    int32_t published;
    intptr_t value;
  } cases[] = {
      {24981, 3, 2252, 3},
      {24982, 2, 2253, 2},
      {24986, 7, 2259, 7},
      {24980, 0, 2251, -1},  // made straight (op 12): the curve's address
  };
  for (const Case& c : cases) {
    transmitter.published.clear();
    if (c.mail == 24980)
      Mail(c.mail, 12);
    else
      Mail(c.mail, VolumeParaOp::kSet, c.data);
    const intptr_t value = c.value >= 0 ? c.value : Mail(24980, VolumeParaOp::kQuery);
    EXPECT_NE(std::find(transmitter.published.begin(), transmitter.published.end(), std::pair{c.published, value}),
              transmitter.published.end())
        << c.mail << " did not publish " << c.published;
    for (const auto& [id, v] : transmitter.published)
      EXPECT_TRUE(id == c.published || id == 2259 || id == 2293) << c.mail << " published " << id;
  }
  const intptr_t held = Mail(24981, VolumeParaOp::kQuery);
  transmitter.published.clear();
  Mail(24981, VolumeParaOp::kSet, held);
  EXPECT_TRUE(transmitter.published.empty()) << "a held value published";
}

// Until the display hands it a rectangle, a render image arranges its
// pictures in the layout file's image area.
TEST_F(RenderImage, ANewImageArrangesItsPicturesInTheLayoutFilesImageArea) {
  HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
  const int32_t kept[2] = {Layout("IMAGE_AREA_WIDTH"), Layout("IMAGE_AREA_HEIGHT")};
  layout.SetValue("IMAGE_AREA_WIDTH", 801);
  layout.SetValue("IMAGE_AREA_HEIGHT", 601);
  image.StopRendering();
  {
    constexpr int32_t kFreshImageId = 990001;
    HVolumeRenderImage fresh{nullptr, vr, clock, kFreshImageId, palette, texturePalette};
    fresh.StartRendering();
    int32_t r[4] = {};
    ASSERT_TRUE(fresh.Proxy().GetRenderRect(0, r));
    EXPECT_EQ(HRect(r[0], r[1], r[2], r[3]), GetQuadrantRect(3)) << "the 3D view's quarter";
    EXPECT_EQ(HRect(r[0], r[1], r[2], r[3]), HRect(400, 300, 801, 601));
  }
  layout.SetValue("IMAGE_AREA_WIDTH", kept[0]);
  layout.SetValue("IMAGE_AREA_HEIGHT", kept[1]);
}

TEST_F(RenderImage, ASectionMovesThroughItsOwnViewsUnitAndStopsAtTheFaces) {
  // Views 1 to 3 show sections A, B and C; nothing maps a section to 7-9.
  for (int32_t s = 0; s < 3; ++s) EXPECT_EQ(HVolumeSectionFrame::ViewOf(s), s + 1);
  // A count is a pixel across and down the view, at the volume's own sides
  // (x 50, y 60, z 40 voxels, two pixels a voxel), and one voxel through it.
  const std::array<int32_t, 3> sides{50, 60, 40};
  const struct {
    int32_t view;
    std::array<float, 3> unit;
  } units[] = {{1, {1 / 100.0F, 1 / 120.0F, 1 / 40.0F}},
               {2, {1 / 80.0F, 1 / 120.0F, 1 / 50.0F}},
               {3, {1 / 100.0F, 1 / 80.0F, 1 / 60.0F}},
               {7, {0, 0, 0}}};
  for (const auto& u : units) {
    const std::array<float, 3> got = HVolumeSceneAlgorithm::ViewPixelScale(sides, 2.0F, u.view);
    for (size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(got[i], u.unit[i]) << u.view << " " << i;
  }
  // Deltas are the view's (across, down, through): in B through is x, in
  // C it is y. A count through moves as far as a count down (0.02), not a
  // third-axis unit (0.05).
  const std::array<float, 3> unit{0.01F, 0.02F, 0.05F};
  struct Case {
    int32_t section;
    float start[3];
    int32_t delta[3];
    bool changed;
    float end[3];
  } cases[] = {
      {0, {0, 0, 0}, {10, -20, 3}, true, {0.1F, -0.4F, 0.06F}},
      {1, {0, 0, 0}, {10, -20, 3}, true, {0.06F, -0.4F, 0.1F}},
      {2, {0, 0, 0}, {10, -20, 3}, true, {0.1F, 0.06F, -0.4F}},
      {2, {0.1F, 0.2F, 0.3F}, {0, 0, -7}, true, {0.1F, 0.06F, 0.3F}},
      {1, {0.45F, 0, -0.5F}, {-5, 0, 1000}, true, {0.5F, 0, -0.5F}},
      {1, {0.5F, 0, -0.5F}, {-5, 0, 1000}, false, {0.5F, 0, -0.5F}},  // at the faces already
      {0, {0, 0, -0.49F}, {0, 0, -1000}, true, {0, 0, -0.5F}},
      {2, {0.1F, 0.2F, 0.3F}, {0, 0, 0}, false, {0.1F, 0.2F, 0.3F}},
      {0, {0.49F, 0, 0}, {1000000, 0, 0}, true, {0.5F, 0, 0}},
  };
  for (const Case& c : cases) {
    float out[3] = {9, 9, 9};
    EXPECT_EQ(HVolumeSectionFrame::MoveBy(c.section, c.start, unit, c.delta, out), c.changed) << c.section;
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(out[i], c.end[i]) << c.section << " " << i;
  }
  // Through the image: section C's plane moves eight counts of C's unit
  // down (its z, 40 voxels at the zoom) in depth (y) and reaches the engine
  // with one render; the others stay.
  engine->sides = sides;
  const int32_t delta[3] = {0, 0, 8};
  const size_t before = Renders();
  Mail(24845, VolumeParaOp::kSet, reinterpret_cast<intptr_t>(delta), 3);
  ASSERT_EQ(Renders(), before + 1);
  ASSERT_GT(image.Scene().zoom, 0.0F);
  EXPECT_FLOAT_EQ(Last().scene.sectionOffset[1], 8.0F / (image.Scene().zoom * 40.0F));
  EXPECT_EQ(Last().scene.sectionOffset[0], 0.0F);
  EXPECT_EQ(Last().scene.sectionOffset[2], 0.0F) << "section A's plane moved";
  EXPECT_FLOAT_EQ(image.Record().coordinates[2][1], Last().scene.sectionOffset[1]) << "the origin of system C";
  ASSERT_NE(image.Proxy().GetSceneModel(), nullptr);
  EXPECT_FLOAT_EQ(image.Proxy().GetSceneModel()->Scene().sectionOffset[1], Last().scene.sectionOffset[1])
      << "the readers' scene";
  Mail(24845, VolumeParaOp::kSet, reinterpret_cast<intptr_t>(delta), 7);
  EXPECT_EQ(Renders(), before + 1) << "high byte 7 is not a section of this frame";
}

// In a section's view the other sections cross at coordinate system C's
// origin and the VOI is a rectangle, both in the view's pixels at the unit a
// section move takes: a move of n counts moves the crossing n pixels in the
// views that show that axis, and no other.
TEST_F(RenderImage, TheSectionViewsPlaceTheCrossingAndTheVoiWhereTheMovesTakeThem) {
  // A volume longer across the lines (x) than in depth (y) or across the
  // sweep (z): each view's axes are drawn at their own sides.
  const std::array<int32_t, 3> sides{100, 60, 80};
  engine->sides = sides;
  image.SetImageRect(0, 0, 801, 601);
  Mail(24920, VolumeParaOp::kSet, 2);
  const float zoom = image.Scene().zoom;
  ASSERT_GT(zoom, 0.0F);
  // Views A, B, C: the grid axes across and down.
  const int32_t axes[3][2] = {{0, 1}, {2, 1}, {0, 2}};
  // A share of a side in a view's pixels.
  const auto place = [&](int32_t pixels, int32_t axis, float share) {
    return static_cast<int32_t>(std::lround(pixels * 0.5 - 0.5 + share * sides[static_cast<size_t>(axis)] * zoom));
  };
  // Where the ray-caster's section looks through a pixel of a view, in
  // voxels along the axis, and the middle of the voxel it shows for a
  // plane at a share: the crossing stands within half a pixel of it.
  const auto looksAt = [&](int32_t pixels, int32_t axis, int32_t pixel) {
    return sides[static_cast<size_t>(axis)] * 0.5 + (pixel + 0.5 - pixels * 0.5) / zoom;
  };
  const auto shownAt = [&](int32_t axis, float share) {
    return HVolumeRayCaster::SectionVoxel(share, sides[static_cast<size_t>(axis)]) + 0.5;
  };
  const double halfPixel = 0.5 / zoom + 1e-4;
  int32_t at[3][2] = {};
  int32_t size[3][2] = {};
  for (int32_t view = 1; view <= 3; ++view) {
    int32_t r[4] = {};
    ASSERT_TRUE(image.Proxy().GetRenderRect(view, r));
    size[view - 1][0] = r[2] - r[0], size[view - 1][1] = r[3] - r[1];
    ASSERT_TRUE(image.Proxy().GetSectionCrossPoint(at[view - 1], view));
    for (int32_t k = 0; k < 2; ++k)
      EXPECT_NEAR(looksAt(size[view - 1][k], axes[view - 1][k], at[view - 1][k]), shownAt(axes[view - 1][k], 0.0F),
                  halfPixel)
          << view << ": the origin";
    // The default VOI, four tenths of the volume each way from the middle,
    // on the volume's picture.
    int32_t voi[4] = {};
    ASSERT_TRUE(image.Proxy().GetSectionVoiRect(voi, view));
    for (int32_t k = 0; k < 2; ++k) {
      EXPECT_NEAR(voi[k], place(size[view - 1][k], axes[view - 1][k], -0.4F), 1) << view << " " << k;
      EXPECT_NEAR(voi[k + 2], place(size[view - 1][k], axes[view - 1][k], 0.4F), 1) << view << " " << k;
    }
  }
  // Ten counts along x from C: ten pixels across in A (view 1) and C
  // (view 3), not in B.
  const int32_t delta[3] = {10, 0, 0};
  Mail(24845, VolumeParaOp::kSet, reinterpret_cast<intptr_t>(delta), 3);
  const int32_t shift[3][2] = {{10, 0}, {0, 0}, {10, 0}};
  for (int32_t view = 1; view <= 3; ++view) {
    int32_t moved[2] = {};
    ASSERT_TRUE(image.Proxy().GetSectionCrossPoint(moved, view));
    EXPECT_NEAR(moved[0] - at[view - 1][0], shift[view - 1][0], zoom) << view;
    EXPECT_EQ(moved[1] - at[view - 1][1], shift[view - 1][1]) << view;
  }
  // Three counts through B: x's plane three of B's pixels down (its y, 60
  // voxels at the zoom) further, and A and C draw the crossing on the voxel
  // of x they show there.
  const float before = image.Record().coordinates[2][0];
  const int32_t through[3] = {0, 0, 3};
  Mail(24845, VolumeParaOp::kSet, reinterpret_cast<intptr_t>(through), 2);
  EXPECT_FLOAT_EQ(image.Record().coordinates[2][0], before + 3.0F / (zoom * 60.0F));
  for (int32_t view : {1, 3}) {
    int32_t moved[2] = {};
    ASSERT_TRUE(image.Proxy().GetSectionCrossPoint(moved, view));
    EXPECT_NEAR(looksAt(size[view - 1][0], 0, moved[0]), shownAt(0, image.Record().coordinates[2][0]), halfPixel)
        << view;
  }
  // The 3D view and views past the sections answer nothing, zeroed.
  for (int32_t view : {0, 4}) {
    int32_t p[2] = {7, 7}, r[4] = {7, 7, 7, 7};
    EXPECT_FALSE(image.Proxy().GetSectionCrossPoint(p, view));
    EXPECT_FALSE(image.Proxy().GetSectionVoiRect(r, view));
    EXPECT_EQ(p[0] | p[1] | r[0] | r[1] | r[2] | r[3], 0) << view;
  }
}

// The VOI is what the 3D view shows: its default box reaches the engine on
// start, sizing, dragging and bending it from a section view re-render once
// each, and the stored VOI follows a drag kept inside the volume.
TEST_F(RenderImage, TheVoiSizedDraggedAndBentInTheSectionsIsWhatTheEngineRenders) {
  using namespace VolumeGeometryMail;
  const float start[6] = {-0.4F, 0.4F, -0.4F, 0.4F, -0.4F, 0.4F};
  for (int32_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(Last().scene.voiShare[i], start[i]) << i;
  EXPECT_FLOAT_EQ(Last().scene.camberShare, 0.0F);
  const float unit = image.SceneAlgorithm().GetViewUnitSize(1)[0];
  ASSERT_GT(unit, 0.0F);
  const int32_t grow[3] = {5, 0, 0};
  Mail(kSize, 0, reinterpret_cast<intptr_t>(grow), 1);
  EXPECT_EQ(Renders(), 1U) << "no section before the VOI is attached";
  Mail(kAttachVoi, 0, 1);
  EXPECT_EQ(image.VoiFrame().CountSections(), 3);
  struct Step {
    const char* what;
    int32_t mail, view, d[3];
  } steps[] = {{"sized across in view 1", kSize, 1, {5, 0, 0}},
               {"dragged past the first face", kDrag, 1, {-1000, 0, 0}},
               {"bent down in view 2", kCurve, 2, {0, 20, 0}}};
  for (const Step& s : steps) {
    const size_t before = Renders();
    Mail(s.mail, 0, reinterpret_cast<intptr_t>(s.d), static_cast<uint8_t>(s.view));
    EXPECT_EQ(Renders(), before + 1) << s.what;
  }
  const float half = 0.4F + 5 * unit;
  EXPECT_FLOAT_EQ(Last().scene.voiShare[0], -0.5F) << "kept inside with its width";
  EXPECT_FLOAT_EQ(Last().scene.voiShare[1], -0.5F + 2 * half);
  EXPECT_FLOAT_EQ(image.Record().voi[0], -0.5F);
  EXPECT_FLOAT_EQ(image.Record().voi[1], Last().scene.voiShare[1]);
  EXPECT_FLOAT_EQ(Last().scene.voiShare[2], -0.4F) << "the depth kept";
  EXPECT_FLOAT_EQ(Last().scene.camberShare, 20 * unit);
  EXPECT_FLOAT_EQ(image.Record().camber[2], -20 * unit);
  // The rotate mail turns the volume only through coordinate system A.
  const float turn[3] = {2.0F, 3.0F, 0.0F};
  const float before[3] = {Last().scene.rotationDeg[0], Last().scene.rotationDeg[1], Last().scene.rotationDeg[2]};
  size_t renders = Renders();
  Mail(kRotate, 0, reinterpret_cast<intptr_t>(turn), 1);
  EXPECT_EQ(Renders(), renders) << "system B turned the volume";
  Mail(kRotate, 0, reinterpret_cast<intptr_t>(turn), 0);
  ASSERT_EQ(Renders(), renders + 1);
  EXPECT_TRUE(Last().scene.quick) << "a turn renders the working copy";
  EXPECT_FLOAT_EQ(Last().scene.rotationDeg[0], before[0] + 2.0F);
  EXPECT_FLOAT_EQ(Last().scene.rotationDeg[1], before[1] + 3.0F);
  // A VOI wider than the volume, as a mail may set it, is not dragged.
  const HVolumeVoi wide{-0.9F, 0.9F, -0.4F, 0.4F, -0.4F, 0.4F};
  Mail(kVoi, VolumeParaOp::kSet, reinterpret_cast<intptr_t>(&wide));
  const int32_t across[3] = {7, 0, 0};
  Mail(kDrag, 0, reinterpret_cast<intptr_t>(across), 1);
  EXPECT_FLOAT_EQ(image.Voi().Value().xMin, -0.9F);
  EXPECT_FLOAT_EQ(Last().scene.voiShare[0], -0.9F);
  // Detached, the sections are gone and their mails do nothing.
  Mail(kAttachVoi, 0, 0);
  renders = Renders();
  Mail(kSize, 0, reinterpret_cast<intptr_t>(grow), 1);
  EXPECT_EQ(Renders(), renders);
}

// A box set again over the volume it was captured in (ROI reset): the VOI
// keeps each point's place within the box, across (x) and in depth (y), and
// never reaches past the captured volume; one render a box.
TEST_F(RenderImage, ABoxSetAgainOverTheVolumeMovesAndScalesTheVoiWithIt) {
  using namespace VolumeGeometryMail;
  const HVolumeVoi start;
  const HVolumeRectF captured{0.2F, 0.2F, 0.8F, 0.8F};
  struct Case {
    const char* what;
    HVolumeRectF box;
    float voi[4];
  } cases[] = {{"half as wide, centred", {0.35F, 0.2F, 0.65F, 0.8F}, {-0.2F, 0.2F, -0.4F, 0.4F}},
               {"the deeper half", {0.2F, 0.5F, 0.8F, 0.8F}, {-0.4F, 0.4F, 0.05F, 0.45F}},
               {"moved right past the volume", {0.6F, 0.2F, 1.2F, 0.8F}, {4.0F / 15.0F, 0.5F, -0.4F, 0.4F}},
               {"no width: across as it was", {0.5F, 0.2F, 0.5F, 0.5F}, {-0.4F, 0.4F, -0.45F, -0.05F}}};
  for (const Case& c : cases) {
    Mail(kVoi, VolumeParaOp::kSet, reinterpret_cast<intptr_t>(&start));
    const size_t before = Renders();
    const HVolumeBoxSetAgain boxes{captured, c.box};
    Mail(VolumeRenderMail::kCaptureBoxRoiMail, VolumeParaOp::kSet, reinterpret_cast<intptr_t>(&boxes));
    EXPECT_EQ(Renders(), before + 1) << c.what;
    for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(Last().scene.voiShare[i], c.voi[i], 1e-6F) << c.what << ", " << i;
    EXPECT_FLOAT_EQ(Last().scene.voiShare[4], -0.4F) << c.what << ": the sweep's axis kept";
    EXPECT_FLOAT_EQ(Last().scene.voiShare[5], 0.4F) << c.what;
  }
  // The same box again changes nothing.
  Mail(kVoi, VolumeParaOp::kSet, reinterpret_cast<intptr_t>(&start));
  const size_t renders = Renders();
  const HVolumeBoxSetAgain same{captured, captured};
  Mail(VolumeRenderMail::kCaptureBoxRoiMail, VolumeParaOp::kSet, reinterpret_cast<intptr_t>(&same));
  EXPECT_EQ(Renders(), renders);
  EXPECT_EQ(image.Voi().Value(), start);
}

// The 3D view's colours: the texture's map (or the grey ramp while off) made
// into the table through the facade with the group's words 0 and 1; choosing
// a map turns the colour on, map 0 turns it off, switching on with map 0
// takes map 1; each change is one render with the new table.
TEST_F(RenderImage, ThePseudoColourMapAndItsOnFlagColourThe3DView) {
  using namespace VolumeRenderMail;
  auto expected = [&](int32_t map, float a, float b) {
    std::vector<int32_t> base(256), out;
    for (int32_t i = 0; i < 256; ++i) base[size_t(i)] = map > 0 ? map << 8 | i : i * 0x010101;
    vr.BuildPseudoColorTable(out, base, a, b);
    return out;
  };
  ASSERT_TRUE(Last().colourSet) << "the start colours the 3D view";
  EXPECT_EQ(Last().colourTable, expected(0, 0.5F, 0.5F)) << "off: the grey ramp";
  struct Case {
    const char* what;
    int32_t mail;
    uint8_t op;
    intptr_t data;
    int32_t on, map;
    float a, b;
  } cases[] = {
      {"map 3 chosen turns the colour on", kPseudoMap, VolumeParaOp::kSet, 3, 1, 3, 0.5F, 0.5F},
      {"word 0 moves the table", kColourWord0, VolumeParaOp::kSet, 80, 1, 3, 0.8F, 0.5F},
      {"word 1 steps by 2", kColourWord1, VolumeParaOp::kStepDown, 0, 1, 3, 0.8F, 0.48F},
      {"map 0 turns it off", kPseudoMap, VolumeParaOp::kSet, 0, 0, 0, 0.8F, 0.48F},
      {"switched on with map 0 takes map 1", kPseudoOn, VolumeParaOp::kToggle, 0, 1, 1, 0.8F, 0.48F},
      {"a step down to map 0 turns it off", kPseudoMap, VolumeParaOp::kStepDown, 0, 0, 0, 0.8F, 0.48F},
      {"below the first the map wraps to the last", kPseudoMap, VolumeParaOp::kStepDown, 0, 1, 3, 0.8F, 0.48F},
  };
  for (const Case& c : cases) {
    const size_t before = Renders();
    Mail(c.mail, c.op, c.data);
    const int32_t* g = image.Record().texture.Group();
    EXPECT_EQ(g[3], c.on) << c.what;
    EXPECT_EQ(g[4], c.map) << c.what;
    EXPECT_EQ(Renders(), before + 1) << c.what;
    EXPECT_TRUE(Last().colourSet) << c.what;
    EXPECT_EQ(Last().colourTable, expected(c.on ? c.map : 0, c.a, c.b)) << c.what;
  }
  // A record whose group is coloured on with map 0 comes in with map 1.
  HVolumeTextureRecord r = image.Texture().Record();
  r.groups[0][3] = 1;
  r.groups[0][4] = 0;
  r.mode = 0, r.set = 0;
  Mail(kTextureRecord, VolumeParaOp::kSet, reinterpret_cast<intptr_t>(&r));
  EXPECT_EQ(image.Texture().Record().groups[0][4], 1);
  EXPECT_EQ(Last().colourTable, expected(1, r.groups[0][0] / 100.0F, r.groups[0][1] / 100.0F));
}

// The render selection is the picture the engine's view shows; it wraps
// over 0 to 3 and lists the sections before the 3D view.
TEST_F(RenderImage, TheRenderSelectionIsTheEnginesViewOptionAndListsTheSectionsFirst) {
  ASSERT_TRUE(Last().viewOptionSet) << "the start hands the selection over";
  EXPECT_EQ(Last().viewOption, 0);
  struct Case {
    uint8_t op;
    intptr_t data;
    int32_t held;
  } cases[] = {{VolumeParaOp::kSet, 2, 2},
               {VolumeParaOp::kStepUp, 0, 3},
               {VolumeParaOp::kStepUp, 0, 0},
               {VolumeParaOp::kStepDown, 0, 3}};
  for (const Case& c : cases) {
    const size_t before = Renders();
    Mail(24906, c.op, c.data);
    EXPECT_EQ(image.Record().renderSelect, c.held);
    ASSERT_EQ(Renders(), before + 1);
    EXPECT_TRUE(Last().viewOptionSet);
    EXPECT_EQ(Last().viewOption, c.held);
  }
  const auto* list = reinterpret_cast<const int32_t*>(Mail(24906, VolumeParaOp::kAllowedList));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(std::vector<int32_t>(list, list + 5), (std::vector<int32_t>{4, 1, 2, 3, 0}));
}

// The freehand quality is kept in the current volume's description for the
// next render, stopping at its ends, and asks for no render itself.
TEST_F(RenderImage, TheFreehandQualityGoesIntoTheVolumeDescriptionAndStopsAtItsEnds) {
  struct Case {
    uint8_t op;
    intptr_t data;
    int32_t held;
  } cases[] = {{VolumeParaOp::kSet, 4, 4}, {VolumeParaOp::kStepUp, 0, 4}, {VolumeParaOp::kSet, 0, 0},
               {VolumeParaOp::kStepDown, 0, 0}, {VolumeParaOp::kStepUp, 0, 1}};
  const size_t renders = Renders();
  for (const Case& c : cases) {
    Mail(24919, c.op, c.data);
    EXPECT_EQ(vr.CurrentData().CopyData().qualityLevel, c.held);
    EXPECT_EQ(image.Record().freehandQuality, c.held);
  }
  EXPECT_EQ(Renders(), renders) << "a render was asked for";
}

namespace {
// The confirmation boxes the user answers: how many were shown, and the
// answer given to each.
struct AnsweringPresenter : HCommonDlgPresenter {
  intptr_t ShowBox(Kind kind, const char*, const char*, const MUFBoxInfo&) override {
    if (kind == BOX_CONFIRM) ++asked;
    return answer;
  }
  int32_t asked = 0;
  intptr_t answer = DLG_RESULT_CANCEL;
};
}  // namespace

// Switching the VOI adjustment on, or another freehand quality, loses the
// cut of the shown volume: the user is asked first. Refused, the mail
// changes nothing; agreed, the cut goes and the change is made. Switching
// the adjustment off, and a volume without cuts, ask nothing.
TEST_F(RenderImage, TheVoiAdjustmentAndTheFreehandQualityAskBeforeTheCutGoes) {
  RecordApplicationThread();
  AnsweringPresenter presenter;
  HCommonDlgManager dialogs{nullptr};
  dialogs.SetPresenter(&presenter);
  HVolumeCutRegion square;
  square.inside = 1;
  for (int32_t y = 10; y < 20; ++y) {
    square.rows.push_back(y);
    square.runs.emplace_back(10, 19);
  }
  const auto cutPending = [&] { return image.CutHistory().Value().IsPreviewPending(); };
  const int32_t quality = image.Record().freehandQuality;
  struct Change {
    int32_t mail;
    uint8_t op;
    intptr_t data;
    std::function<bool()> made;
  } changes[] = {
      {VolumeRenderMail::kAdjustingVoiMail, VolumeParaOp::kSet, 1, [&] { return image.Record().adjustingVoi; }},
      {VolumeRenderMail::kAdjustingVoiMail, VolumeParaOp::kToggle, 0, [&] { return image.Record().adjustingVoi; }},
      {VolumeControls::kFreehandQuality.paraMail, VolumeParaOp::kStepDown, 0,
       [&] { return image.Record().freehandQuality != quality; }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(testing::Message() << c.mail << " op " << int(c.op));
    Mail(VolumeCutMail::kPreview, 0, reinterpret_cast<intptr_t>(&square));
    ASSERT_TRUE(cutPending());
    presenter.asked = 0;
    presenter.answer = DLG_RESULT_CANCEL;
    Mail(c.mail, c.op, c.data);
    EXPECT_EQ(presenter.asked, 1);
    EXPECT_FALSE(c.made()) << "refused, yet changed";
    EXPECT_TRUE(cutPending()) << "refused, yet the cut went";
    presenter.answer = DLG_RESULT_OK;
    Mail(c.mail, c.op, c.data);
    EXPECT_EQ(presenter.asked, 2);
    EXPECT_TRUE(c.made());
    EXPECT_FALSE(cutPending()) << "the cut outlived the change";
    // Without a cut nothing is asked.
    Mail(VolumeRenderMail::kAdjustingVoiMail, VolumeParaOp::kSet, 0);
    Mail(VolumeControls::kFreehandQuality.paraMail, VolumeParaOp::kSet, quality);
    EXPECT_EQ(presenter.asked, 2);
  }
  // Switching the adjustment off loses nothing.
  Mail(VolumeRenderMail::kAdjustingVoiMail, VolumeParaOp::kSet, 1);
  Mail(VolumeCutMail::kPreview, 0, reinterpret_cast<intptr_t>(&square));
  presenter.asked = 0;
  Mail(VolumeRenderMail::kAdjustingVoiMail, VolumeParaOp::kSet, 0);
  EXPECT_EQ(presenter.asked, 0);
  EXPECT_FALSE(image.Record().adjustingVoi);
  dialogs.SetPresenter(nullptr);
  SetApplicationThreadId(0);
}

namespace {
// The render image's transmitter: keeps what reaches it and hands it on.
struct KeepingTransmitter : HObject {
  KeepingTransmitter() : HObject(nullptr, VolumeRenderMail::kRenderTransmitterId) {}
  std::vector<std::pair<uint16_t, std::array<float, 3>>> turns;
  void OnMail(HMessage& record) override {
    const auto* v = reinterpret_cast<const float*>(record.data);
    if (record.mailId == VolumeRenderMail::kRotateView && v) turns.push_back({record.param, {v[0], v[1], v[2]}});
    record.result = SendMail(VolumeRenderMail::kRenderImageId, record.mailId, record.param, record.data);
  }
};
}  // namespace

// The X, Y and Z rotation keys turn 5 degrees a step about their axis, as
// the 3D view shows it (Z mirrored) or as a section does (all mirrored),
// and the image turns its scene by it.
TEST_F(RenderImage, TheRotationKeysTurnFiveDegreesAStepMirroredAsThePictureWorkedOnShowsIt) {
  KeepingTransmitter transmitter;
  HVolumeRotationOnRender rotation(nullptr);
  struct Case {
    int32_t selection, mail;
    uint8_t op;
    intptr_t data;
    std::array<float, 3> turn;
  } cases[] = {{0, HVolumeRotationOnRender::kRotateY, VolumeParaOp::kStepUpBy, 2, {0, 10, 0}},
               {1, HVolumeRotationOnRender::kRotateY, VolumeParaOp::kStepUpBy, 2, {0, -10, 0}},
               {0, HVolumeRotationOnRender::kRotateZ, VolumeParaOp::kStepUp, 0, {0, 0, -5}},
               {0, HVolumeRotationOnRender::kRotateX, VolumeParaOp::kStepUpBy, 3, {15, 0, 0}},
               {2, HVolumeRotationOnRender::kRotateX, VolumeParaOp::kStepUpBy, 3, {-15, 0, 0}},
               {3, HVolumeRotationOnRender::kRotateX, VolumeParaOp::kStepDown, 0, {5, 0, 0}}};
  for (const Case& c : cases) {
    Mail(24906, VolumeParaOp::kSet, c.selection);
    const HVolumeScene before = Last().scene;
    const size_t renders = Renders();
    sender.SendMail(HVolumeRotationOnRender::kObjectId, c.mail, c.op, c.data);
    ASSERT_FALSE(transmitter.turns.empty());
    EXPECT_EQ(transmitter.turns.back().first, c.selection << 8) << "the selection in the high byte";
    EXPECT_EQ(transmitter.turns.back().second, c.turn) << c.selection << " " << c.mail;
    ASSERT_EQ(Renders(), renders + 1);
    for (int i = 0; i < 3; ++i) {
      float want = before.rotationDeg[i] + c.turn[static_cast<size_t>(i)];
      while (want >= 360.0F) want -= 360.0F;
      while (want < 0.0F) want += 360.0F;
      EXPECT_FLOAT_EQ(Last().scene.rotationDeg[i], want) << i;
    }
  }
  const size_t sent = transmitter.turns.size();
  EXPECT_EQ(sender.SendMail(HVolumeRotationOnRender::kObjectId, HVolumeRotationOnRender::kRotateX, VolumeParaOp::kQuery, 0), 0);
  EXPECT_EQ(transmitter.turns.size(), sent) << "a query turned the volume";
}

// Reset Curve while the VOI is adjusted: the upper face comes back straight
// in one render and the trackball bends it from there, whatever it did
// before.
TEST_F(RenderImage, ResetCurveStraightensTheVoiAndHandsTheTrackballTheBend) {
  using namespace VolumeGeometryMail;
  const float unit = image.SceneAlgorithm().GetViewUnitSize(1)[0];
  Mail(24905, VolumeParaOp::kSetOn);
  Mail(24906, VolumeParaOp::kSet, 1);
  const int32_t bend[3] = {0, 20, 0};
  Mail(kCurve, 0, reinterpret_cast<intptr_t>(bend), 2);
  ASSERT_FLOAT_EQ(Last().scene.camberShare, 20 * unit);
  const size_t before = Renders();
  Mail(VolumeRenderMail::kCaptureBoxResetCurve, 0);
  EXPECT_EQ(Renders(), before + 1);
  EXPECT_FLOAT_EQ(Last().scene.camberShare, 0.0F);
  const H3DCoordinate<float> initial = image.SceneAlgorithm().GetInitialCamberPoint();
  EXPECT_FLOAT_EQ(image.Record().camber[1], initial.y);
  EXPECT_FLOAT_EQ(image.Record().camber[2], initial.z);
  const float across = image.Record().voi[0];
  HMessage move(&sender, image.GetObjectId(), INPUT_MAIL_MOVE, 0, PackStep(0, 3));
  EXPECT_EQ(image.RouteMailA(move), 2);
  EXPECT_FLOAT_EQ(image.Record().camber[2], -3 * unit) << "bent, not dragged";
  EXPECT_FLOAT_EQ(image.Record().voi[0], across);
}

// While the VOI is adjusted with a section view selected, the trackball
// drags the VOI there, its key goes on to sizing and bending and back; with
// the 3D view selected, or not adjusting, the trackball turns the volume.
TEST_F(RenderImage, WhileAdjustingTheVoiTheTrackballDragsSizesAndBendsItInTheSelectedSection) {
  const auto route = [&](int32_t mail, intptr_t data) {
    HMessage record(&sender, image.GetObjectId(), mail, 0, data);
    return image.RouteMailA(record);
  };
  const auto key = [&] {
    route(INPUT_MAIL_LEFT_BUTTON, 0);
    route(INPUT_MAIL_LEFT_BUTTON + 1, 0);
  };
  const float unit = image.SceneAlgorithm().GetViewUnitSize(1)[0];
  Mail(24905, VolumeParaOp::kSetOn);
  ASSERT_EQ(image.VoiFrame().CountSections(), 3) << "adjusting attaches the VOI's sections";
  Mail(24906, VolumeParaOp::kSet, 1);
  const float turned = Last().scene.rotationDeg[1];
  size_t renders = Renders();
  EXPECT_EQ(route(INPUT_MAIL_MOVE, PackStep(4, 0)), 2);
  EXPECT_EQ(Renders(), renders + 1);
  EXPECT_FLOAT_EQ(image.Record().voi[0], -0.4F + 4 * unit) << "dragged across";
  EXPECT_FLOAT_EQ(image.Record().voi[1], 0.4F + 4 * unit);
  key();
  route(INPUT_MAIL_MOVE, PackStep(0, 2));
  EXPECT_FLOAT_EQ(image.Record().voi[2], -0.4F - 2 * unit) << "sized down the depth";
  EXPECT_FLOAT_EQ(image.Record().voi[3], 0.4F + 2 * unit);
  key();
  route(INPUT_MAIL_MOVE, PackStep(0, 3));
  EXPECT_FLOAT_EQ(image.Record().camber[2], -3 * unit) << "bent down";
  key();
  route(INPUT_MAIL_MOVE, PackStep(-4, 0));
  EXPECT_FLOAT_EQ(image.Record().voi[0], -0.4F) << "the key came round to dragging";
  EXPECT_FLOAT_EQ(Last().scene.rotationDeg[1], turned) << "the volume turned while the VOI was adjusted";
  // The 3D view selected: the trackball turns the volume, the VOI stays.
  Mail(24906, VolumeParaOp::kSet, 0);
  renders = Renders();
  route(INPUT_MAIL_MOVE, PackStep(3, 0));
  EXPECT_EQ(Renders(), renders + 1);
  EXPECT_NE(Last().scene.rotationDeg[1], turned);
  EXPECT_FLOAT_EQ(image.Record().voi[0], -0.4F);
  // Adjusting ends: the sections go and a section view's trackball turns.
  Mail(24905, VolumeParaOp::kClear);
  EXPECT_EQ(image.VoiFrame().CountSections(), 0);
  Mail(24906, VolumeParaOp::kSet, 2);
  route(INPUT_MAIL_MOVE, PackStep(0, 5));
  EXPECT_FLOAT_EQ(image.Record().voi[2], -0.4F - 2 * unit);
}

// The ROI and the hand's sweep are the data clip's: a run of changes of the
// rendered volume's clip renders once, 300 ms after the last.
TEST_F(RenderImage, ARunOfSweepAndRoiChangesRendersOnceItHasRested) {
  ASSERT_TRUE(vr.IsVolumeActive());
  const size_t before = Renders();
  sender.SendMail(VolumePreviewMail::kSwingAngleId, VolumePreviewMail::kSwingAngle, VolumeParaOp::kStepUp, 0);
  Idle(200);
  HVolumeRoi roi = image.DataRoi().Value();
  roi.box = {0.1F, 0.2F, 0.9F, 0.8F};
  sender.SendMail(HRoi::kObjectId, 24885, VolumeParaOp::kSet, reinterpret_cast<intptr_t>(&roi));
  Idle(200);
  sender.SendMail(VolumePreviewMail::kSwingRangeId, VolumePreviewMail::kSwingRange, VolumeParaOp::kStepUp, 0);
  EXPECT_TRUE(image.DataClip().IsClipping());
  Idle(HVolumeDataClip::kQuietMs);
  EXPECT_EQ(Renders(), before) << "rendered before the changes rested";
  Idle(1);
  EXPECT_FALSE(image.DataClip().IsClipping());
  EXPECT_EQ(Renders(), before + 1) << "one render for the run";
  EXPECT_EQ(vr.UpdateDepth(), 0);
  EXPECT_EQ(image.Record().roi.box.left, 0.1F) << "the render image keeps what the clip took";
}

// A kept record, read back from its tagged data set, is set through every
// parameter: the engine renders it in one burst and the readers see it.
TEST_F(RenderImage, AKeptRecordReadFromItsDataSetIsWhatTheEngineRendersAndTheProxyAnswers) {
  HVolumeRenderParaRec kept;
  kept.sweepType = 1, kept.sweepAngle = 35, kept.sweepRange = 120, kept.freehandQuality = 4;
  kept.roi.box = {0.25F, 0.125F, 0.75F, 0.875F};
  for (int32_t i = 0; i < 6; ++i) kept.voi[i] = (i % 2 ? 0.3F : -0.3F) + 0.01F * static_cast<float>(i);
  kept.zoom = 150, kept.viewDirection = 4, kept.viewRotation = 90;
  kept.camber[1] = 0.25F, kept.curver[1] = 0.75F;
  kept.texture.mode = 2, kept.texture.set = 1;
  for (int32_t w = 0; w < HVolumeTextureRecord::kWords; ++w) kept.texture.groups[6][w] = 60 + w;
  kept.texture.groups[6][3] = 0;
  for (int32_t c = 0; c < 3; ++c)
    for (int32_t i = 0; i < 6; ++i) kept.coordinates[c][i] = 0.05F * static_cast<float>(c + i);
  HGrayMapValue grey;
  grey.selection = 2;
  HImgParaRecord::IdentityCurve(grey.entries[1].curve);
  kept.StoreGrayMaps(grey);
  kept.sectionMap = 3, kept.sectionColourOn = false;
  kept.adjustingVoi = true, kept.layoutSelect = 1, kept.renderSelect = 3;
  kept.sliceMarkStyle = 2, kept.showSliceMark = true;
  HDataSet set(TAG_KIND_INT);
  ASSERT_TRUE(WriteRenderParaRec(kept, &set, 40));
  HVolumeRenderParaRec read;
  ASSERT_TRUE(ReadRenderParaRec(read, &set, 40));

  const size_t before = Renders();
  image.LoadRenderRecord(read);
  // Its ROI and sweep are changes of the data clip, which renders once
  // they have rested.
  EXPECT_EQ(Renders(), before) << "rendered before the clip rested";
  Idle(HVolumeDataClip::kQuietMs + 1);
  ASSERT_EQ(Renders(), before + 1) << "the whole record is one burst";
  const TakingVolume::Taken& r = Last();
  EXPECT_FLOAT_EQ(r.scene.zoom, 1.5F);
  EXPECT_EQ(r.way, 2);
  EXPECT_TRUE(r.p1) << "level A alone";
  EXPECT_FALSE(r.p2 || r.p3 || r.p5);
  EXPECT_FLOAT_EQ(r.level1, 0.66F);
  ASSERT_TRUE(r.sectionSet);
  EXPECT_EQ(r.sectionTable[7], 0x070707) << "map 3 switched off colours grey";
  EXPECT_EQ(r.viewOption, 3);
  EXPECT_EQ(vr.CurrentData().CopyData().qualityLevel, 4);
  EXPECT_FLOAT_EQ(vr.CurrentData().CopyData().sweepAngle, 35.0F) << "the sweep the engine places the frames by";
  EXPECT_FLOAT_EQ(vr.CurrentData().CopyData().sweepRange, 120.0F);

  const HVolumeRenderParaRec& now = image.Record();
  EXPECT_EQ(now.sweepType, 1);
  EXPECT_EQ(now.sweepAngle, 35);
  EXPECT_EQ(now.sweepRange, 120);
  EXPECT_EQ(now.roi.box.bottom, 0.875F);
  EXPECT_EQ(std::vector<float>(std::begin(now.voi), std::end(now.voi)),
            std::vector<float>(std::begin(kept.voi), std::end(kept.voi)));
  EXPECT_EQ(now.camber[1], 0.25F);
  EXPECT_EQ(now.curver[1], 0.75F);
  EXPECT_EQ(now.texture, kept.texture);
  for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(now.coordinates[c][5], 0.05F * static_cast<float>(c + 5)) << c;
  EXPECT_EQ(now.colourCount, 2);
  EXPECT_EQ(Mail(24986, VolumeParaOp::kQuery), 2) << "the sections show the kept grey map";
  EXPECT_EQ(now.sectionMap, 3);
  EXPECT_FALSE(now.sectionColourOn);
  EXPECT_TRUE(now.adjustingVoi);
  EXPECT_EQ(now.sliceMarkStyle, 2);
  EXPECT_TRUE(now.showSliceMark);
  EXPECT_EQ(image.Proxy().GetZoom(), 150);
  EXPECT_EQ(image.Proxy().GetViewDirection(), 4);
  EXPECT_EQ(image.Proxy().GetViewRotation(), 90);
  EXPECT_EQ(image.Proxy().GetLayoutSelect(), 1);
  EXPECT_EQ(image.Proxy().GetRenderSelect(), 3);
  EXPECT_EQ(Mail(24891, VolumeParaOp::kQuery), 150) << "the zoom parameter holds it, not only the record";
  EXPECT_EQ(Mail(24918, VolumeParaOp::kQuery), 3);

  // Values from a file beyond what this program has: the map stays
  // within the maps, and a grey-map number beyond them keeps the one shown.
  HVolumeRenderParaRec odd = read;
  odd.sectionMap = 7, odd.sectionColourOn = true, odd.colourCount = 1000;
  odd.zoom = 5000;
  image.LoadRenderRecord(odd);
  EXPECT_EQ(image.Record().sectionMap, 3);
  EXPECT_EQ(Last().sectionTable[7], 3 << 16 | 7);
  EXPECT_EQ(image.Record().colourCount, 2);
  EXPECT_EQ(Mail(24986, VolumeParaOp::kQuery), 2);
  EXPECT_EQ(image.Record().zoom, 400);
}

namespace {
// A capture parameter: answers its query mail with its value.
struct CaptureValue : HObject {
  CaptureValue(int32_t id, int32_t mail, int32_t v) : HObject(nullptr, id), mail(mail), value(v) {}
  void OnMail(HMessage& record) override {
    if (record.mailId == mail && (record.param & 0xFF) == VolumeParaOp::kQuery) record.result = value;
  }
  int32_t mail, value;
};

// The rendered volume answers for the capture it came from: taken from the
// capture parameters when it is shown, one value or a whole set handed in,
// and taken anew from them on reset.
TEST_F(RenderImage, TheCapturedValuesComeFromTheCaptureParametersAndFromAHandedSet) {
  const HVolumeRenderImgQueryProxy& proxy = image.Proxy();
  CaptureValue mode(VolumeRenderMail::kCaptureModeId, VolumeRenderMail::kCaptureModeMail, 1);
  CaptureValue splay(VolumeCaptureMail::kSplayId, VolumeCaptureMail::kSplayMail, 45);
  CaptureValue quality(VolumeCaptureMail::kQualityId, VolumeCaptureMail::kQualityMail, 3);
  EXPECT_EQ(proxy.GetCapturedSplayAngle(), 0) << "nothing is taken before the volume is shown";
  image.ApplyActive(true);
  image.ApplyActive(false);
  EXPECT_EQ(proxy.GetCaptureMode(), 1);
  EXPECT_EQ(Mail(VolumeRenderMail::kCaptureModeMail, VolumeParaOp::kQuery), 1)
      << "the cine save and the 4D review keys ask the image itself";
  EXPECT_EQ(proxy.GetCapturedSplayAngle(), 45);
  EXPECT_EQ(proxy.GetCapturedScanQuality(), 3);
  int32_t out = -1;
  EXPECT_TRUE(proxy.QueryValue(VolumeCaptureMail::kSplayMail, &out));
  EXPECT_EQ(out, 45);

  // One value at a time, by id: a freehand capture keeps no swept quality.
  struct Case {
    int32_t id;
    intptr_t value;
    int32_t mode, splay, quality;
  } cases[] = {{2197, 60, 1, 60, 3}, {2198, 4, 1, 60, 4}, {2196, 2, 2, 60, 4}, {2198, 1, 2, 60, 4},
               {12345, 9, 2, 60, 4}};
  for (const Case& c : cases) {
    HImgParaValue v{c.id, 0, c.value};
    image.SetParaValue(&v);
    EXPECT_EQ(proxy.GetCaptureMode(), c.mode) << c.id;
    EXPECT_EQ(proxy.GetCapturedSplayAngle(), c.splay) << c.id;
    EXPECT_EQ(proxy.GetCapturedScanQuality(), c.quality) << c.id;
  }

  HVolumeImgParaRec set;
  set.dataCaptureMode = 0, set.capturedSplay = 30, set.capturedQuality = 2, set.value2164 = 12.5F;
  set.arrays[2][7] = 0x5A;
  HImgParaValue whole{HImgIds::kWholeRecord, 0, reinterpret_cast<intptr_t>(&set)};
  image.SetParaValue(&whole);
  EXPECT_EQ(image.ImageRecord(), set);
  EXPECT_EQ(image.ImageRecord().arrays[2][7], 0x5A) << "the whole set, what only files keep too";
  EXPECT_FLOAT_EQ(proxy.GetCaptureRate(), 12.5F);
  {
    // The copy a 4D cine keeps plays its volumes at that rate.
    std::shared_ptr<HImgKeptRecord> copy;
    HImgParaValue asked{HImgIds::kWholeRecord, 0, reinterpret_cast<intptr_t>(&copy)};
    image.GetParaValue(&asked);
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->FrameRate(), 12.5F);
  }
  EXPECT_FALSE(proxy.QueryValue(VolumeRenderMail::kCaptureRateMail, &out)) << "a float is no int answer";
  HImgParaValue none{HImgIds::kWholeRecord, 0, 0};
  image.SetParaValue(&none);
  EXPECT_EQ(proxy.GetCapturedSplayAngle(), 30) << "no set leaves the held one";

  // A reset takes the live values again and drops what only the set held;
  // the look goes back to its defaults.
  Mail(24891, VolumeParaOp::kSet, 150);
  splay.value = 20;
  image.ResetImage();
  EXPECT_EQ(proxy.GetCapturedSplayAngle(), 20);
  EXPECT_EQ(proxy.GetCaptureMode(), 1);
  EXPECT_FLOAT_EQ(proxy.GetCaptureRate(), 0.0F);
  EXPECT_EQ(image.ImageRecord().arrays[2][7], 0);
  EXPECT_EQ(proxy.GetZoom(), 100);
}

// The volume's body-mark blocks stay with its cine: the 4D cine when one is
// attached; without one a hand's sweep keeps them with the B cine it was
// made of, and another volume keeps none (a read gives no frame).
TEST_F(RenderImage, TheBodyMarkBlocksStayWithTheCineTheVolumeCameFrom) {
  struct Blocks {
    std::array<std::array<uint8_t, HImgIds::kCineBlockBytes>, 2> kept{};
    void Store(int32_t i, const void* b) { std::memcpy(kept[size_t(i & 1)].data(), b, kept[0].size()); }
    void Load(int32_t i, void* out) const { std::memcpy(out, kept[size_t(i & 1)].data(), kept[0].size()); }
  };
  struct BCine : HObject, Blocks {
    BCine() : HObject(nullptr, VolumeRenderMail::kFirstBCineId) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == BODYMARK_MAIL_STORE_BLOCK) Store(r.param, reinterpret_cast<const void*>(r.data));
      if (r.mailId == BODYMARK_MAIL_LOAD_BLOCK) Load(r.param, reinterpret_cast<void*>(r.data));
    }
  } bCine;
  struct FourD : HImgCinePartition, Blocks {
    bool IsLive() const override { return false; }
    void Freeze() override {}
    void BeginCapture() override {}
    void Hold() override {}
    int32_t GetMemoryNumber() const override { return 0; }
    int32_t GetFrameValue() const override { return 1; }
    void StoreReviewBlock(int32_t i, const void* b) override { Store(i, b); }
    void LoadReviewBlock(int32_t i, void* out) const override { Load(i, out); }
  } fourD;
  struct Case {
    int32_t mode;
    bool attached;
    const Blocks* keeper;  // none: nothing keeps the blocks
  } cases[] = {{VolumeRenderMail::kFreehandCapture, false, &bCine}, {1, true, &fourD}, {0, true, &fourD},
               {VolumeRenderMail::kFreehandCapture, true, &fourD}, {1, false, nullptr}, {0, false, nullptr}};
  uint8_t mark = 0x10;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.attached ? ", the 4D cine attached" : ""));
    HImgParaValue mode{2196, 0, c.mode};
    image.SetParaValue(&mode);
    image.SetCinePartition(c.attached ? &fourD : nullptr);
    for (int32_t index : {0, 1}) {
      std::array<uint8_t, HImgIds::kCineBlockBytes> block{};
      block.fill(++mark);
      image.StoreCineBlock(index, block.data());
      std::array<uint8_t, HImgIds::kCineBlockBytes> read{};
      read.fill(0xEE);
      image.LoadCineBlock(index, read.data());
      if (c.keeper) {
        EXPECT_EQ(c.keeper->kept[size_t(index)], block) << "block " << index;
        EXPECT_EQ(read, block) << "block " << index;
      } else {
        int32_t frame = 0;
        std::memcpy(&frame, read.data(), sizeof frame);
        EXPECT_EQ(frame, -1) << "block " << index;
        EXPECT_TRUE(std::all_of(read.begin() + 4, read.end(), [](uint8_t b) { return b == 0; })) << "block " << index;
      }
      for (const Blocks* other : {static_cast<const Blocks*>(&bCine), static_cast<const Blocks*>(&fourD)}) {
        if (other != c.keeper) {
          EXPECT_NE(other->kept[size_t(index)], block) << "block " << index << " went astray";
        }
      }
    }
  }
  image.SetCinePartition(nullptr);
}

// The scan reaches the engine as a B record's terms compose it: the apex
// radius is the scale times the radius in samples, a line's sample spacing
// the picture's 480 rows at that scale over the line's samples, and the
// line spacing degrees across a fan (from radians) or millimetres along an
// array (from samples).
TEST_F(RenderImage, TheScanReachesTheEngineAsTheBRecordsScaleComposesIt) {
  struct Case {
    const char* name;
    HVolumeScanGeometry scan;
    float apexMm, sampleMm, lineSpacing;
    int32_t linear;
  } cases[] = {
      {"convex", {1, 0.2F, 150.0F, 400, 0.01F, 0x2000, 25.0F}, 30.0F, 0.24F, 0.5729578F, 0},
      {"phased", {2, 0.1F, 0.0F, 960, 0.02F, 0, 0.0F}, 0.0F, 0.05F, 1.1459156F, 0},
      {"linear", {0, 0.2F, 0.0F, 480, 2.0F, 0, 0.0F}, 0.0F, 0.2F, 0.4F, 1},
      {"a type of no known spacing", {3, 0.2F, 10.0F, 480, 2.0F, 0, 0.0F}, 2.0F, 0.2F, 0.0F, 0},
      {"no samples told", {1, 0.2F, 150.0F, 0, 0.01F, 0, 0.0F}, 30.0F, 0.0F, 0.5729578F, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HVolumeImgParaRec set;
    set.scan = c.scan;
    HImgParaValue whole{HImgIds::kWholeRecord, 0, reinterpret_cast<intptr_t>(&set)};
    image.SetParaValue(&whole);
    const HVolumeDescription d = vr.CurrentData().CopyData();
    EXPECT_EQ(d.setting1, c.scan.probeType);
    EXPECT_EQ(d.setting5, c.linear);
    EXPECT_FLOAT_EQ(d.factor1, c.apexMm);
    EXPECT_FLOAT_EQ(d.factor2, c.sampleMm);
    EXPECT_FLOAT_EQ(d.angle, c.lineSpacing);
    EXPECT_EQ(d.setting8, c.scan.motorCentreHundredths);
    EXPECT_FLOAT_EQ(d.setting9, c.scan.motorRadiusMm);
    HVolumeRenderGeometry g;
    vr.GetRenderGeometry(g);
    EXPECT_FLOAT_EQ(g.apexRadiusMm, c.apexMm) << "the engine's reading";
    EXPECT_FLOAT_EQ(g.sampleMm, c.sampleMm);
  }
}

namespace {
// The imaging core's sweep of the moment: its motor where the test puts it.
struct SweepingCore : IVolumeImagingCore {
  HVolumeScanGeometry scan{1, 0.15F, 266.0F, 480, 0.0087F, 0x2100, 30.0F};
  bool sweeping = true;
  void SendRenderGeometryCommand(const HVolumeRenderGeometry&) override {}
  bool GetScanGeometry(HVolumeScanGeometry& out) override {
    if (sweeping) out = scan;
    return sweeping;
  }
};

// The front end's sample count of a B line, for one test.
struct LineSamples {
  FeParaInfo& info = GetFeParaInfo();
  const int32_t upload = info.BUploadPointNum, points = info.B_LinePointNum;
  LineSamples(int32_t uploaded, int32_t held) { Set(uploaded, held); }
  ~LineSamples() { Set(upload, points); }
  void Set(int32_t uploaded, int32_t held) {
    info.BUploadPointNum = uploaded;
    info.B_LinePointNum = held;
  }
};
}  // namespace

// A B value the volume was swept under is answered by the volume: by the
// value query, by the proxy (an address only wide), and the same by the
// preview's record; what neither record knows stays unanswered.
TEST_F(RenderImage, TheVolumeAnswersTheBValuesItWasSweptUnder) {
  for (const HImgParaValue& v : {HImgParaValue{1900, 0, 7}, HImgParaValue{1892, 0, 42}}) {
    HImgParaValue given = v;
    image.SetParaValue(&given);
  }
  const auto asked = [&](int32_t mail) {
    HImgParaValue query{mail, 0, -5};
    sender.SendMail(HVolumeRenderImage::kRenderImageId, IMG_MAIL_GET_VALUE, 0, reinterpret_cast<intptr_t>(&query));
    return query.value;
  };
  EXPECT_EQ(asked(24343), 7) << "the depth level";
  EXPECT_EQ(asked(24348), 42) << "the gain";
  int32_t narrow = -1;
  EXPECT_TRUE(image.Proxy().QueryValue(24343, &narrow));
  EXPECT_EQ(narrow, 7);
  const intptr_t frameRate = reinterpret_cast<intptr_t>(&image.ImageRecord().bc.frameRate);
  intptr_t wide = 0;
  EXPECT_TRUE(image.Proxy().QueryValue(24397, &wide));
  EXPECT_EQ(wide, frameRate) << "the frame rate by its address";
  EXPECT_EQ(asked(24397), frameRate);
  EXPECT_FALSE(image.Proxy().QueryValue(24397, &narrow)) << "no address in 32 bits";
  EXPECT_EQ(narrow, 0);
  EXPECT_EQ(asked(12345), -5) << "an id neither record knows";

  HVolumeImgParaRec preview;
  preview.Store(1900, 3);
  intptr_t out = -5;
  EXPECT_TRUE(preview.Query(24343, out));
  EXPECT_EQ(out, 3);
  out = -5;
  EXPECT_FALSE(preview.Query(12345, out));
  EXPECT_EQ(out, -5) << "left as it was";
}

// The display point range's rows become the front end's samples of a line:
// given by 1967, asked anew by 1966 from the rows B keeps; the rows are
// answered as they were given. A probe without samples gives the first.
// While the front end sweeps a volume its B line holds one point, and the
// samples are still the line's.
TEST_F(RenderImage, TheDisplayRowsBecomeTheFrontEndsSamples) {
  LineSamples samples(512, 512);
  HImgParaValue rows{1967, 0, 479 << 16 | 120};
  image.SetParaValue(&rows);
  const HVolumeImgParaRec& r = image.ImageRecord();
  EXPECT_EQ(r.sampleRange[0], 128);
  EXPECT_EQ(r.sampleRange[1], 511) << "at most the last sample";
  intptr_t out = 0;
  ASSERT_TRUE(r.Query(1967, out));
  EXPECT_EQ(out, 479 << 16 | 120);
  samples.Set(240, 512);
  HImgParaValue again{1966, 0, 0};
  image.SetParaValue(&again);
  EXPECT_EQ(r.sampleRange[0], 60);
  EXPECT_EQ(r.sampleRange[1], 239) << "at most the last of the line's 240";
  samples.Set(455, 1);
  image.SetParaValue(&rows);
  EXPECT_EQ(r.sampleRange[0], 113) << "a volume's sweep";
  EXPECT_EQ(r.sampleRange[1], 454);
  samples.Set(0, 0);
  image.SetParaValue(&rows);
  EXPECT_EQ(r.sampleRange[0], 0) << "no negative sample";
  EXPECT_EQ(r.sampleRange[1], 0);
}

// The front end keeps the box of lines and samples and the splay of the
// volume shown: a whole set gives all three, 1967 the samples, 2001 the
// lines, 2155, 2156 and 2197 the splay, each leaving the others.
// A hand's volume is clipped within the B frames its record says it was
// made of: the box's share of their lines and samples. A mechanical sweep's
// record hands no ranges on.
TEST_F(RenderImage, AHandsVolumeIsClippedWithinTheFramesItsRecordKeeps) {
  IVolumeRenderInterface& facade = vr;
  HVolumeImgParaRec set;
  set.dataCaptureMode = VolumeRenderMail::kFreehandCapture;
  const int32_t ranges[3][2] = {{0, 63}, {10, 209}, {0, 29}};
  std::memcpy(set.handRanges, ranges, sizeof ranges);
  HImgParaValue whole{HImgIds::kWholeRecord, 0, reinterpret_cast<intptr_t>(&set)};
  image.SetParaValue(&whole);
  for (int32_t i = 0; i < 3; ++i) {
    int32_t first = -1, last = -1;
    ASSERT_TRUE(facade.GetHandSweepRange(i, first, last));
    EXPECT_EQ((std::vector<int32_t>{first, last}), (std::vector<int32_t>(ranges[i], ranges[i] + 2))) << "range " << i;
  }
  const HVolumeScanRanges frames{0, 63, 10, 209};
  int32_t expected[4];
  IVolumeRenderInterface::ComposeClip(2, facade.Roi().box, &frames, expected);
  const HVolumeDescription d = facade.CurrentData().CopyData();
  EXPECT_EQ(std::vector<int32_t>(d.clip, d.clip + 4), std::vector<int32_t>(expected, expected + 4));
  EXPECT_GT(expected[1], expected[0]) << "the box takes none of the lines";
  // A 4D record's zeros reach nobody.
  HVolumeImgParaRec fourD;
  fourD.dataCaptureMode = 1;
  HImgParaValue other{HImgIds::kWholeRecord, 0, reinterpret_cast<intptr_t>(&fourD)};
  image.SetParaValue(&other);
  int32_t first = -1, last = -1;
  ASSERT_TRUE(facade.GetHandSweepRange(IVolumeRenderInterface::kHandSamples, first, last));
  EXPECT_EQ((std::vector<int32_t>{first, last}), (std::vector<int32_t>{10, 209}));
}

TEST_F(RenderImage, TheVolumesBoxAndSplayReachTheFrontEnd) {
  HFeImgParam& fe = HFeImgParam::GetInstance();
  // The block is the process's: what this case changes is put back.
  struct Kept {
    HFeImgParam& fe;
    const HBcFePara bc = fe.m_Bc;
    const int32_t splay = fe.m_Volume.ProbeSplayAngle;
    ~Kept() {
      fe.m_Bc = bc;
      fe.m_Volume.ProbeSplayAngle = splay;
    }
  } kept{fe};
  const auto box = [&fe] {
    const HBcFePara& b = fe.m_Bc;
    return std::vector<int32_t>{b.RoiFirstLine, b.RoiLastLine, b.RoiFirstSample, b.RoiLastSample,
                                fe.m_Volume.ProbeSplayAngle};
  };
  HVolumeImgParaRec set;
  set.pair2001[0] = 12, set.pair2001[1] = 87;
  set.sampleRange[0] = 40, set.sampleRange[1] = 400;
  set.capturedSplay = 60;
  HImgParaValue whole{HImgIds::kWholeRecord, 0, reinterpret_cast<intptr_t>(&set)};
  image.SetParaValue(&whole);
  EXPECT_EQ(box(), (std::vector<int32_t>{12, 87, 40, 400, 60})) << "the whole set";

  LineSamples samples(512, 512);
  const struct {
    int32_t id;
    intptr_t value;
    std::vector<int32_t> after;
  } cases[] = {
      {1967, 479 << 16 | 120, {12, 87, 128, 511, 60}},
      {2001, 90 << 16 | 20, {20, 90, 128, 511, 60}},
      {2197, 75, {20, 90, 128, 511, 75}},
      {2155, 3, {20, 90, 128, 511, 75}},
      {1900, 5, {20, 90, 128, 511, 75}},
  };
  for (const auto& c : cases) {
    HImgParaValue v{c.id, 0, c.value};
    image.SetParaValue(&v);
    EXPECT_EQ(box(), c.after) << c.id;
  }
}

namespace {
// A B display range parameter as the front end keeps it: the packed range
// it answers a query with (the point range's in rows).
struct RangeParameter : HObject {
  int32_t mail;
  intptr_t range;
  RangeParameter(int32_t id, int32_t m, intptr_t r) : HObject(nullptr, id), mail(m), range(r) {}
  void OnMail(HMessage& m) override {
    if (m.mailId == mail && (m.param & 0xFF) == FeNotice::kOpQuery) m.result = range;
  }
};
struct PointRange : RangeParameter {
  explicit PointRange(intptr_t r) : RangeParameter(FeNotice::kBDispPointRange, FeNotice::kBDispPointRangeMail, r) {}
};
// The front end's receive lines, for one test.
struct ReceiveLines {
  FeParaInfo& info = GetFeParaInfo();
  const int32_t first = info.B_RecvLineFirst, last = info.B_RecvLineLast;
  ReceiveLines(int32_t f, int32_t l) { info.B_RecvLineFirst = f, info.B_RecvLineLast = l; }
  ~ReceiveLines() { info.B_RecvLineFirst = first, info.B_RecvLineLast = last; }
};
// What a case changes of the process's front-end block is put back.
struct KeptFrontEnd {
  HFeImgParam& fe = HFeImgParam::GetInstance();
  const HBcFePara bc = fe.m_Bc;
  const int32_t splay = fe.m_Volume.ProbeSplayAngle;
  ~KeptFrontEnd() {
    fe.m_Bc = bc;
    fe.m_Volume.ProbeSplayAngle = splay;
  }
  std::vector<int32_t> Box() const {
    return {fe.m_Bc.RoiFirstLine, fe.m_Bc.RoiLastLine, fe.m_Bc.RoiFirstSample, fe.m_Bc.RoiLastSample};
  }
};
}  // namespace

// A reset takes the lines the front end receives and the rows B shows as
// they stand (in a volume's sweep too), and hands them to the front end;
// the record keeps the capture's line range (in whole lines) and point range.
TEST_F(RenderImage, AResetTakesTheLinesAndSamplesTheFrontEndHasNow) {
  KeptFrontEnd kept;
  LineSamples samples(455, 1);
  ReceiveLines lines(10, 117);
  PointRange range(400 << 16 | 40);
  RangeParameter captured(FeNotice::kBDispLineRange, FeNotice::kBDispLineRangeMail, (101 * 16 + 15) << 16 | 19 * 16);
  image.ResetImage();
  const HVolumeImgParaRec& r = image.ImageRecord();
  EXPECT_EQ((std::vector<int32_t>{r.pair2001[0], r.pair2001[1], r.sampleRange[0], r.sampleRange[1]}),
            (std::vector<int32_t>{10, 117, 37, 379}));
  EXPECT_EQ((std::vector<int32_t>{r.value2155, r.value2156}), (std::vector<int32_t>{101 << 16 | 19, 400 << 16 | 40}));
  EXPECT_EQ(kept.Box(), (std::vector<int32_t>{10, 117, 37, 379})) << "the front end's box";
}

// Other lines make the volume cine anew for slices of their size; the same
// lines again (every record the front end sends repeats them) keep it.
TEST_F(RenderImage, NewLinesMakeTheVolumeCineForTheirSlices) {
  KeptFrontEnd kept;
  struct Given {
    ~Given() { ProgramVolumeCollector().Reset(HVolumeLineWindow{}, true); }
  } given;
  HVolumeImgParaRec set;
  set.pair2001[0] = 0, set.pair2001[1] = 63;
  set.sampleRange[0] = 0, set.sampleRange[1] = 199;
  HImgParaValue whole{HImgIds::kWholeRecord, 0, reinterpret_cast<intptr_t>(&set)};
  image.SetParaValue(&whole);
  HVolumeFrameCollector& cine = ProgramVolumeCollector();
  cine.Reset(HVolumeLineWindow{}, true);
  HImgParaValue lines{2001, 0, 127 << 16 | 0};
  image.SetParaValue(&lines);
  EXPECT_EQ(cine.RecordBytes(), HVolumeFrameCollector::RecordBytesFor({0, 127, 0, 199})) << "the new lines";
  EXPECT_EQ(HSysCtrlFacade::GetInstance().GetVolumeSliceBytes(), 128 * 200 + (128 + 8) * 4);
  LineSamples samples(480, 480);
  HImgParaValue rows{1967, 0, 479 << 16 | 0};
  image.SetParaValue(&rows);
  image.SetParaValue(&lines);
  EXPECT_EQ(cine.RecordBytes(), HVolumeFrameCollector::RecordBytesFor({0, 127, 0, 199})) << "the same lines again";
  HImgParaValue fewer{2001, 0, 95 << 16 | 32};
  image.SetParaValue(&fewer);
  EXPECT_EQ(cine.RecordBytes(), HVolumeFrameCollector::RecordBytesFor({32, 95, 0, 479}));
}

// What the capture changes describes the volume's scan to the engine again
// (the display point range its sample spacing, the line range its line
// spacing, the splay and quality both), over whatever described the probe's
// sweep since.
TEST_F(RenderImage, ACapturesChangeDescribesTheVolumesSpacingsAgain) {
  HVolumeImgParaRec set;
  set.scan = {1, 0.2F, 150.0F, 400, 0.01F, 0x2000, 25.0F};
  HImgParaValue whole{HImgIds::kWholeRecord, 0, reinterpret_cast<intptr_t>(&set)};
  image.SetParaValue(&whole);
  const float sampleMm = 0.24F, degrees = 0.5729578F;
  struct Case {
    int32_t id;
    intptr_t value;
    bool samples, lines;
  } cases[] = {{1967, 479 << 16, true, false}, {2001, 0x00400002, false, true}, {2155, 3, true, true},
               {2156, 4, true, true},          {2197, 40, true, true},          {2198, 2, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    vr.CurrentData().Change([](HVolumeDescription& d) {
      d.factor2 = 9.0F;
      d.angle = 9.0F;
    });
    HImgParaValue v{c.id, 0, c.value};
    image.SetParaValue(&v);
    const HVolumeDescription d = vr.CurrentData().CopyData();
    EXPECT_FLOAT_EQ(d.factor2, c.samples ? sampleMm : 9.0F);
    EXPECT_FLOAT_EQ(d.angle, c.lines ? degrees : 9.0F);
  }
}

// A new capture mode takes the front end's values anew: the motor the probe
// sweeps with now (none without a sweep), and they describe the volume at
// the next start.
TEST_F(RenderImage, ANewCaptureModeTakesTheFrontEndsValuesAnew) {
  SweepingCore core;
  vr.SetImagingCore(&core);
  HVolumeImgParaRec set;
  set.scan = {1, 0.2F, 150.0F, 400, 0.01F, 100, 5.0F};
  set.frontEndVolume = 1.5F;
  HImgParaValue whole{HImgIds::kWholeRecord, 0, reinterpret_cast<intptr_t>(&set)};
  image.SetParaValue(&whole);
  HImgParaValue mode{2196, 0, 1};
  image.SetParaValue(&mode);
  const HVolumeImgParaRec& r = image.ImageRecord();
  EXPECT_EQ(r.scan.motorCentreHundredths, 0x2100);
  EXPECT_FLOAT_EQ(r.scan.motorRadiusMm, 30.0F);
  EXPECT_FLOAT_EQ(r.frontEndVolume, 20.84F);
  EXPECT_FLOAT_EQ(r.scan.scale, 0.2F) << "the volume's own scan stays";
  Mail(24866, 0);
  HVolumeDescription d = vr.CurrentData().CopyData();
  EXPECT_EQ(d.setting8, 0x2100);
  EXPECT_FLOAT_EQ(d.setting9, 30.0F);
  EXPECT_FLOAT_EQ(d.setting7, 20.84F);

  core.sweeping = false;
  HImgParaValue freehand{2196, 0, VolumeRenderMail::kFreehandCapture};
  image.SetParaValue(&freehand);
  EXPECT_EQ(r.scan.motorCentreHundredths, 0);
  EXPECT_FLOAT_EQ(r.scan.motorRadiusMm, 0.0F);
  vr.SetImagingCore(nullptr);
}

// The captured values describe the volume to the engine: the scan as the
// imaging core knew it when the volume was shown (a set without one leaves
// the scan described), the splay, quality and mode from the set. The fit at
// the start, a refit and each scale read the render geometry and hand it to
// the imaging core.
TEST_F(RenderImage, TheCapturedSetDescribesTheVolumeAndTheFitsTellTheImagingCore) {
  struct Core : IVolumeImagingCore {
    std::vector<HVolumeRenderGeometry> commands;
    // A linear array: lines 1.5 samples apart, 400 samples over the
    // picture's rows at 0.2 mm a row.
    HVolumeScanGeometry scan{0, 0.2F, 0.0F, 400, 1.5F, 100, 5.0F};
    void SendRenderGeometryCommand(const HVolumeRenderGeometry& g) override { commands.push_back(g); }
    bool GetScanGeometry(HVolumeScanGeometry& out) override {
      out = scan;
      return true;
    }
    HVolumeScanRanges ranges{20, 70, 8, 400};
    bool GetScanRanges(HVolumeScanRanges& out) override {
      out = ranges;
      return true;
    }
  } core;
  vr.SetImagingCore(&core);
  CaptureValue mode(VolumeRenderMail::kCaptureModeId, VolumeRenderMail::kCaptureModeMail, 0);
  CaptureValue splay(VolumeCaptureMail::kSplayId, VolumeCaptureMail::kSplayMail, 35);
  CaptureValue quality(VolumeCaptureMail::kQualityId, VolumeCaptureMail::kQualityMail, 3);
  image.ApplyActive(true);
  HVolumeDescription d = vr.CurrentData().CopyData();
  EXPECT_EQ(d.captureMode, 0);
  EXPECT_EQ(d.setting3, 3);
  EXPECT_FLOAT_EQ(d.setting6, 35.0F);
  EXPECT_EQ(d.setting2, 1) << "a swept volume";
  EXPECT_EQ(d.setting1, 0);
  EXPECT_EQ(d.setting5, 1) << "lines side by side";
  EXPECT_FLOAT_EQ(d.factor1, 0.0F) << "no apex";
  EXPECT_FLOAT_EQ(d.factor2, 0.24F);
  EXPECT_FLOAT_EQ(d.angle, 0.3F);
  EXPECT_EQ(d.setting8, 100);
  EXPECT_FLOAT_EQ(d.setting9, 5.0F);
  EXPECT_FLOAT_EQ(d.setting7, 20.84F);
  EXPECT_FLOAT_EQ(d.factor3, 1.0F);

  HVolumeImgParaRec set;
  set.dataCaptureMode = 2, set.capturedSplay = 50, set.capturedQuality = 1;
  HImgParaValue whole{HImgIds::kWholeRecord, 0, reinterpret_cast<intptr_t>(&set)};
  image.SetParaValue(&whole);
  d = vr.CurrentData().CopyData();
  EXPECT_EQ(d.captureMode, 2);
  EXPECT_EQ(d.setting2, image.Proxy().GetSweepType()) << "a hand's sweep takes its shape";
  EXPECT_FLOAT_EQ(d.setting6, 50.0F);
  EXPECT_FLOAT_EQ(d.factor2, 0.24F) << "a set without a scan left the scan described";
  EXPECT_EQ(d.setting5, 1);
  // One value at a time goes into the description too; the quality and
  // the angle capture another volume: each hands the imaging core the
  // geometry at once, the mode alone does not.
  HImgParaValue angle{2197, 0, 40}, swept{2198, 0, 4}, captured{2196, 0, 1};
  for (HImgParaValue* v : {&captured, &swept, &angle}) image.SetParaValue(v);
  d = vr.CurrentData().CopyData();
  EXPECT_EQ(d.captureMode, 1);
  EXPECT_EQ(d.setting3, 4);
  EXPECT_FLOAT_EQ(d.setting6, 40.0F);
  ASSERT_EQ(core.commands.size(), 2u) << "the quality and the angle";
  EXPECT_FLOAT_EQ(core.commands.back().sweep, 40.0F);
  // The volume channel's pending list, as the front end hands it on: each
  // value of the capture into the description, a geometry for each, each
  // told beside the volume; a value of no capture is passed over.
  auto view = MakeRenderView();
  std::vector<std::pair<int32_t, intptr_t>> told;
  struct Listener : HObject {
    std::vector<std::pair<int32_t, intptr_t>>& into;
    explicit Listener(std::vector<std::pair<int32_t, intptr_t>>& to) : HObject(nullptr, HObject::AutoId{}), into(to) {
      for (int32_t mail : {2196, 2197, 2198}) SubscribeMail(mail, VolumeRenderMail::kRenderTransmitterId);
    }
    void OnMail(HMessage& r) override { into.emplace_back(r.mailId, r.data); }
  } listener(told);
  HFePendingList pending{{2197, 0, 55}, {4321, 0, 9}, {2198, 0, 2}};
  core.commands.clear();
  image.ReceiveFeParameter({HolderMail::kPendingBlock, 0, reinterpret_cast<intptr_t>(&pending)});
  d = vr.CurrentData().CopyData();
  EXPECT_FLOAT_EQ(d.setting6, 55.0F);
  EXPECT_EQ(d.setting3, 2);
  ASSERT_EQ(core.commands.size(), 2u) << "one geometry for each value of the capture";
  EXPECT_EQ(told, (std::vector<std::pair<int32_t, intptr_t>>{{2197, 55}, {2198, 2}}));
  view.reset();
  image.SetShown(false);
  image.ApplyActive(false);

  image.StopRendering();
  core.commands.clear();
  image.StartRendering();
  ASSERT_EQ(core.commands.size(), 1u) << "the start's fit";
  HVolumeRenderGeometry now;
  EXPECT_EQ(core.commands.back(), vr.GetRenderGeometry(now));
  EXPECT_EQ(core.commands.back().kind, 1);
  const auto clipOf = [](const HVolumeRenderGeometry& g) { return std::vector<int32_t>(g.clip, g.clip + 4); };
  EXPECT_EQ(clipOf(core.commands.back()), (std::vector<int32_t>{0, 50, 8, 400})) << "the swept lines and samples";
  // The ROI the volume was captured with is kept in its record; a refit
  // takes the scan's ranges as they are then.
  HVolumeRoi roi;
  roi.scan = {-20.0F, 0.0F, 20.0F, 60.0F};
  roi.box = {0.1F, 0.2F, 0.6F, 0.9F};
  sender.SendMail(HRoi::kObjectId, VolumeRenderMail::kCaptureBoxRoiMail, VolumeParaOp::kSet, reinterpret_cast<intptr_t>(&roi));
  EXPECT_TRUE(image.Record().roi == roi);
  EXPECT_TRUE(vr.Roi() == roi);
  core.ranges = {30, 90, 10, 380};
  Mail(VolumeRenderMail::kCoordinateReset, VolumeParaOp::kSet, -1);
  EXPECT_EQ(core.commands.size(), 2u) << "the refit";
  EXPECT_EQ(clipOf(core.commands.back()), (std::vector<int32_t>{0, 60, 10, 380}));
  engine->voxelMm = 0.4F;
  EXPECT_FLOAT_EQ(image.Proxy().GetViewScale(0), 0.4F);
  ASSERT_EQ(core.commands.size(), 3u) << "the scale";
  EXPECT_FLOAT_EQ(core.commands.back().voxelMm, 0.4F) << "the engine's voxel in the geometry the core got";
  vr.SetImagingCore(nullptr);
}

// While its view's find adjusts the VOI each section shown carries its VOI
// rectangle, drawn as the VOI finding's state asks; the rectangles follow a
// drag and go when adjusting ends, the view's find goes or the render view
// goes. An area made before the finds binds when they are rebuilt.
TEST_F(RenderImage, WhileAdjustingTheSectionsShowTheVoiInTheFindingsStyle) {
  struct Finding : HObject {
    using HObject::HObject;
    int32_t state = 0;
    void OnMail(HMessage& r) override {
      if (r.mailId == HVoiViewFinder::kFindingStateMail) r.result = state;
    }
  } finding{nullptr, HVoiViewFinder::kFindingId};
  auto view = MakeRenderView();
  image.SetImageRect(100, 50, 801, 601);
  Mail(24920, VolumeParaOp::kSet, 2);
  ASSERT_NE(image.SectionArea(1), nullptr) << "no area on a shown section";
  EXPECT_EQ(image.SectionArea(1)->VoiFinder(), nullptr) << "a finder before adjusting";
  SectionFinds finds;
  Mail(24905, VolumeParaOp::kSetOn);
  finds.Adjust(true);
  EXPECT_EQ(image.SectionArea(1)->BoundViewFind(), nullptr);
  EXPECT_EQ(image.SectionArea(1)->VoiFinder(), nullptr) << "a finder without the view's find";
  finds.Rebuilt();
  for (int32_t section = 1; section <= 3; ++section)
    EXPECT_EQ(image.SectionArea(section)->BoundViewFind(), finds.finds[static_cast<size_t>(section - 1)].get());
  using Points = std::set<std::pair<int32_t, int32_t>>;
  const auto drawn = [&](int32_t section) {
    Points out;
    const HSinglePtn* p = image.SectionArea(section)->VoiFinder()->FramePattern();
    for (int32_t i = 0; i < p->GetPointCount(); ++i) out.emplace(p->GetPoint(i).x, p->GetPoint(i).y);
    return out;
  };
  const auto curve = [&](int32_t section) {
    Points out;
    const HSinglePtn* p = image.SectionArea(section)->VoiFinder()->CurvePattern();
    for (int32_t i = 0; i < p->GetPointCount(); ++i) out.emplace(p->GetPoint(i).x, p->GetPoint(i).y);
    return out;
  };
  // The outline of the proxy's rectangle, from the area's corner on the
  // screen: its straight sides, and its top alone (the VOI's upper face,
  // which the render bends across the lines) in the section along the lines.
  const auto outline = [&](int32_t section, bool top) {
    int32_t v[4] = {}, r[4] = {};
    EXPECT_TRUE(image.Proxy().GetSectionVoiRect(v, section));
    EXPECT_TRUE(image.Proxy().GetRenderRect(section, r));
    const int32_t x = 100 + r[0], y = 50 + r[1];
    Points out;
    for (int32_t i = v[0]; i <= v[2]; ++i) {
      if (top || section != 1) out.emplace(x + i, y + v[1]);
      if (!top) out.emplace(x + i, y + v[3]);
    }
    for (int32_t j = v[1]; j <= v[3] && !top; ++j) out.emplace(x + v[0], y + j), out.emplace(x + v[2], y + j);
    return out;
  };
  for (int32_t section = 1; section <= 3; ++section) {
    HVolumeSectionArea* area = image.SectionArea(section);
    ASSERT_NE(area, nullptr) << section;
    int32_t r[4] = {};
    ASSERT_TRUE(image.Proxy().GetRenderRect(section, r));
    EXPECT_EQ(area->GetX(), 100 + r[0]);
    EXPECT_EQ(area->GetY(), 50 + r[1]);
    EXPECT_EQ(area->GetWidth(), r[2] - r[0]);
    EXPECT_EQ(drawn(section), outline(section, false)) << section;
    EXPECT_EQ(area->VoiFinder()->FramePattern()->GetColor(), HVolumeSectionArea::kVoiColour);
    EXPECT_EQ(area->VoiFinder()->CurvePattern()->GetColor(), HVoiViewFinder::kCurveColour);
    // Unbent, the curved side runs along the top.
    if (section == 1) EXPECT_EQ(curve(section), outline(section, true));
    else EXPECT_TRUE(curve(section).empty()) << "a curved side across the lines in " << section;
  }
  {
    // Bent 12 pixels down, the side passes through the proxy's control
    // point, from corner to corner, no deeper than it.
    const float unit = image.SceneAlgorithm().GetViewUnitSize(1)[0];
    ASSERT_GT(unit, 0.0F);
    image.Camber().SetValue({0.0F, 0.4F, -12 * unit});
    finding.PublishMail(HVoiViewFinder::kFindingChanged, 0, 0);
    int16_t control[2] = {};
    int32_t v[4] = {}, r[4] = {};
    ASSERT_TRUE(image.Proxy().GetSectionCurvePoint(control, 1));
    ASSERT_TRUE(image.Proxy().GetSectionVoiRect(v, 1));
    ASSERT_TRUE(image.Proxy().GetRenderRect(1, r));
    EXPECT_NEAR(control[1], v[1] + 12, 1) << "the control point is not the bend";
    EXPECT_NEAR(control[0], (v[0] + v[2]) / 2, 1) << "the bend is not about the VOI's middle";
    const int32_t x = 100 + r[0], y = 50 + r[1];
    const Points bent = curve(1);
    EXPECT_TRUE(bent.count({x + control[0], y + control[1]})) << "not through the control point";
    EXPECT_TRUE(bent.count({x + v[0], y + v[1]}) && bent.count({x + v[2], y + v[1]})) << "not from corner to corner";
    for (const auto& p : bent) EXPECT_LE(p.second, y + control[1]);
    EXPECT_EQ(drawn(1), outline(1, false)) << "the straight sides moved with the bend";
    // Moving, the curve is dashed, finest about the control point.
    finding.state = 1;
    finding.PublishMail(HVoiViewFinder::kFindingChanged, 0, 0);
    const Points dashed = curve(1);
    EXPECT_LT(dashed.size(), bent.size()) << "not dashed";
    EXPECT_FALSE(dashed.empty());
    // Its dashes step from pixel to neighbouring pixel: within one of the curve.
    for (const auto& p : dashed) {
      bool near = false;
      for (int32_t dx = -1; dx <= 1; ++dx)
        for (int32_t dy = -1; dy <= 1; ++dy) near = near || bent.count({p.first + dx, p.second + dy});
      EXPECT_TRUE(near) << "a dash off the curve at " << p.first << ", " << p.second;
    }
    finding.state = 0;
    image.Camber().SetValue({0.0F, 0.4F, 0.0F});
    finding.PublishMail(HVoiViewFinder::kFindingChanged, 0, 0);
  }
  const Points solid = drawn(1);
  // The finding's states: moving dashes the sides, sizing adds a 6 x 6
  // handle on each corner, turning the 3D view draws nothing.
  int32_t voi[4] = {}, rect[4] = {};
  ASSERT_TRUE(image.Proxy().GetSectionVoiRect(voi, 1));
  ASSERT_TRUE(image.Proxy().GetRenderRect(1, rect));
  for (int32_t state : {1, 2, 3}) {
    finding.state = state;
    finding.PublishMail(HVoiViewFinder::kFindingChanged, 0, 0);
    const Points now = drawn(1);
    if (state == 3) {
      EXPECT_TRUE(now.empty()) << "drawn while the 3D view turns";
    } else if (state == 1) {
      EXPECT_LT(now.size(), solid.size() * 3 / 4) << "not dashed";
      EXPECT_GT(now.size(), solid.size() / 3);
      for (const auto& p : now) EXPECT_TRUE(solid.count(p)) << "a dash off the sides";
    } else {
      for (const int32_t cx : {voi[0], voi[2]})
        for (const int32_t cy : {voi[1], voi[3]})
          for (int32_t y = cy - 3; y < cy + 3; ++y)
            for (int32_t x = cx - 3; x < cx + 3; ++x)
              EXPECT_TRUE(now.count({100 + rect[0] + x, 50 + rect[1] + y})) << "no handle at " << cx << ", " << cy;
      for (const auto& p : solid) EXPECT_TRUE(now.count(p)) << "sizing lost a side";
    }
  }
  finding.state = 0;
  // The 3D view: the VOI's box as the view shows it, centred there and at
  // least the VOI's side across each way, its four corners bracketed; the
  // dots on the sides the view rotation puts first.
  H3DRenderArea* area3d = image.RenderArea3D();
  ASSERT_NE(area3d, nullptr);
  int32_t r0[4] = {};
  ASSERT_TRUE(image.Proxy().GetRenderRect(0, r0));
  EXPECT_EQ(area3d->GetX(), 100 + r0[0]);
  EXPECT_EQ(area3d->GetWidth(), r0[2] - r0[0]);
  struct Rotation {
    int32_t degrees;
    HPoint square, circle;  // 0 the middle, -1 the low side, 1 the high side
  } rotations[] = {{0, {0, -1}, {-1, 0}}, {90, {1, 0}, {0, -1}}, {180, {0, 1}, {1, 0}}, {270, {-1, 0}, {0, 1}}};
  for (const Rotation& rot : rotations) {
    Mail(24924, VolumeParaOp::kSet, rot.degrees);
    const HRect b = image.RenderArea3D()->VoiBox();
    const float side = 0.8F * static_cast<float>(HVolumeGrid::kMaxSide) * image.Scene().zoom;
    EXPECT_GE(b.right - b.left, static_cast<int32_t>(side) - 1) << rot.degrees;
    EXPECT_GE(b.bottom - b.top, static_cast<int32_t>(side) - 1) << rot.degrees;
    EXPECT_NEAR((b.left + b.right) / 2, area3d->GetWidth() / 2, 1) << rot.degrees;
    EXPECT_NEAR((b.top + b.bottom) / 2, area3d->GetHeight() / 2, 1) << rot.degrees;
    const auto place = [&](HPoint side3) {
      return HPoint(side3.x < 0 ? b.left : side3.x > 0 ? b.right : (b.left + b.right) / 2,
                    side3.y < 0 ? b.top : side3.y > 0 ? b.bottom : (b.top + b.bottom) / 2);
    };
    EXPECT_EQ(area3d->SquareDot()->Centre(), place(rot.square)) << rot.degrees;
    EXPECT_EQ(area3d->CircleDot()->Centre(), place(rot.circle)) << rot.degrees;
    const HPoint corners[4] = {{b.left, b.top}, {b.right, b.top}, {b.left, b.bottom}, {b.right, b.bottom}};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(area3d->Corner(i)->CornerPoint(), corners[i]) << i;
    EXPECT_EQ(area3d->SquareDot()->GetColor(), H3DRenderArea::kDotColour);
    EXPECT_EQ(area3d->Corner(0)->GetColor(), H3DRenderArea::kCornerColour);
  }
  Mail(24924, VolumeParaOp::kSet, 0);
  {
    // The trackball turns the volume on the 3D view: the box turns with it.
    const HRect before = image.RenderArea3D()->VoiBox();
    Mail(24906, VolumeParaOp::kSet, 0);
    HMessage turn(&sender, image.GetObjectId(), INPUT_MAIL_MOVE, 0, PackStep(40, 0));
    image.RouteMailA(turn);
    EXPECT_GT(image.RenderArea3D()->VoiBox().right - image.RenderArea3D()->VoiBox().left, before.right - before.left)
        << "the VOI's box did not turn with the volume";
  }
  // A drag moves the rectangle in the sections that show that axis.
  Mail(24906, VolumeParaOp::kSet, 1);
  HMessage move(&sender, image.GetObjectId(), INPUT_MAIL_MOVE, 0, PackStep(6, 0));
  image.RouteMailA(move);
  EXPECT_NE(drawn(1), solid) << "the finder stayed after the drag";
  EXPECT_EQ(drawn(1), outline(1, false));
  EXPECT_EQ(curve(1), outline(1, true)) << "the curved side stayed behind";
  // The finder follows the view's find, not the image's switch.
  finds.finds[0]->DropVoiFind();
  EXPECT_EQ(image.SectionArea(1)->VoiFinder(), nullptr) << "the finder outlived the VOI's find";
  EXPECT_NE(image.SectionArea(2)->VoiFinder(), nullptr);
  finds.finds[0]->MakeVoiFind();
  EXPECT_NE(image.SectionArea(1)->VoiFinder(), nullptr);
  finds.finds[1].reset();
  EXPECT_EQ(image.SectionArea(2)->BoundViewFind(), nullptr) << "bound to a find that went";
  EXPECT_EQ(image.SectionArea(2)->VoiFinder(), nullptr);
  EXPECT_EQ(image.SectionArea(2)->SquareHandle(), nullptr);
  Mail(24905, VolumeParaOp::kClear);
  finds.Adjust(false);
  ASSERT_NE(image.RenderArea3D(), nullptr);
  EXPECT_EQ(image.RenderArea3D()->SquareDot(), nullptr) << "the 3D view's marks outlived adjusting";
  EXPECT_EQ(image.RenderArea3D()->Corner(0), nullptr) << "the 3D view's marks outlived adjusting";
  for (int32_t section = 1; section <= 3; ++section) {
    ASSERT_NE(image.SectionArea(section), nullptr);
    EXPECT_EQ(image.SectionArea(section)->VoiFinder(), nullptr);
    EXPECT_EQ(image.SectionArea(section)->SquareHandle(), nullptr);
    EXPECT_EQ(image.SectionArea(section)->CircleHandle(), nullptr);
  }
  // A touch on an area, or a press of the trackball's key over it, chooses
  // its view; the area's whole rectangle takes them.
  {
    HVolumeSectionArea& c = *image.SectionArea(3);
    HMessage touch(nullptr, 0, GM_TOUCH_DOWN, 0, PackData(c.GetY() + c.GetHeight() - 1, c.GetX() + 5));
    HMessage beside(nullptr, 0, GM_TOUCH_DOWN, 0, PackData(c.GetY() + c.GetHeight(), c.GetX() + 5));
    EXPECT_TRUE(c.HitTest(touch)) << "the picture under the area is the area's";
    EXPECT_FALSE(c.HitTest(beside));
    c.OnTouchDown(touch);
    HMessage press(nullptr, 0, INPUT_MAIL_LEFT_BUTTON, 0, 0);
    image.RenderArea3D()->OnLButtonDown(press);
    EXPECT_EQ(finds.chosen, (std::vector<intptr_t>{3, 0}));
  }
  // The view gone with its areas: the image keeps nothing of them.
  Mail(24905, VolumeParaOp::kSetOn);
  ASSERT_NE(image.SectionArea(2), nullptr);
  view.reset();
  EXPECT_EQ(image.SectionArea(2), nullptr);
  Mail(24905, VolumeParaOp::kClear);
}

// Every shown view has its area with a corner indicator, lit on the selected
// view; each section shows where the other two cut it (solid, end pieces
// only, or nothing, by the style), arrows on the viewed side, and the
// centre dot at the crossing, which follows a moved section; while the VOI
// is adjusted, the handle dots sit on its window where the view direction
// puts them.
TEST_F(RenderImage, TheSectionsShowWhereTheOthersCutThemAndTheSelectedViewIsLit) {
  EXPECT_EQ(HVolumeRenderArea::CornerBox(2, 2, 320, 240), (HRect{3, 213, 27, 237})) << "B in quad";
  EXPECT_EQ(HVolumeRenderArea::CornerBox(1, 0, 320, 240), (HRect{3, 213, 27, 237}));
  EXPECT_EQ(HVolumeRenderArea::CornerBox(0, 3, 320, 240), (HRect{293, 213, 317, 237}));
  EXPECT_EQ(HVolumeRenderArea::CornerBox(7, 1, 320, 240), (HRect{0, 0, 24, 24}));
  const bool left[3][4] = {{true, true, true, true}, {false, true, true, true}, {false, true, false, true}};
  for (int32_t layout = 0; layout < 3; ++layout)
    for (int32_t index = 0; index < 4; ++index)
      EXPECT_EQ(HVolumeRenderArea::IsLeftColumn(layout, index), left[layout][index]) << layout << " " << index;
  EXPECT_FALSE(HVolumeRenderArea::IsLeftColumn(3, 1));

  SectionFinds finds;
  auto view = MakeRenderView();
  image.SetImageRect(100, 50, 801, 601);
  Mail(24920, VolumeParaOp::kSet, 2);
  Mail(24906, VolumeParaOp::kSet, 0);
  ASSERT_NE(image.RenderArea3D(), nullptr);
  const auto areaOf = [&](int32_t index) -> HVolumeRenderArea* {
    return index == 0 ? static_cast<HVolumeRenderArea*>(image.RenderArea3D()) : image.SectionArea(index);
  };
  const HPoint quadCorner[4] = {{0, 0}, {1, 1}, {0, 1}, {1, 0}};  // 0 the near edge, 1 the far one
  for (int32_t select : {0, 2}) {
    Mail(24906, VolumeParaOp::kSet, select);
    for (int32_t index = 0; index < 4; ++index) {
      HVolumeRenderArea* area = areaOf(index);
      ASSERT_NE(area, nullptr) << index;
      const HColorChangableWidget& lamp = *area->Indicator();
      const int32_t w = area->GetWidth(), h = area->GetHeight();
      EXPECT_EQ(lamp.GetX() - area->GetX(), quadCorner[index].x ? w - 27 : 3) << index;
      EXPECT_EQ(lamp.GetY() - area->GetY(), quadCorner[index].y ? h - 27 : 3) << index;
      EXPECT_EQ(lamp.GetWidth(), 24);
      EXPECT_EQ(const_cast<HColorChangableWidget&>(lamp).GetOwnBackColor(),
                index == select ? HVolumeRenderArea::kActiveColour : HVolumeRenderArea::kInactiveColour)
          << "select " << select << ", view " << index;
    }
  }
  EXPECT_STREQ(image.SectionArea(3)->Indicator()->GetText(), "C");
  // The view follows the image's transmitter itself: a new selection moves
  // the light onto the area that is there, a new layout takes every area
  // down until an arrangement comes (here the next idle's).
  const auto lit = [&](int32_t index) {
    return areaOf(index)->Indicator()->GetOwnBackColor() == HVolumeRenderArea::kActiveColour;
  };
  HVolumeRenderArea* const sectionA = areaOf(1);
  transmitter->PublishMail(VolumeRenderMail::kRenderSelectChanged, 65, 1);
  EXPECT_EQ(view->Selection(), 1);
  EXPECT_EQ(areaOf(1), sectionA) << "the area was made anew";
  EXPECT_TRUE(lit(1));
  EXPECT_FALSE(lit(2));
  transmitter->PublishMail(VolumeRenderMail::kLayoutSelectChanged, 65, 2);
  for (int32_t index = 0; index < 4; ++index) EXPECT_EQ(areaOf(index), nullptr) << index;
  EXPECT_EQ(view->Selection(), -1);
  Idle(10);
  for (int32_t index = 0; index < 4; ++index) ASSERT_NE(areaOf(index), nullptr) << index;
  EXPECT_EQ(view->Selection(), 2) << "the image's selection";
  EXPECT_TRUE(lit(2));
  // The image's update (a re-acquire broadcasts it; the image views hear
  // it as every view does): the lamps and the scale go to the area the
  // render view find names active, none named none lit.
  for (int32_t active : {3, -1, 2}) {
    finds.active = active;
    sender.SendMail(VIEW_ID_VOLUME, HImgIds::kUpdate, 0, 0);
    EXPECT_EQ(view->Selection(), active);
    for (int32_t index = 0; index < 4; ++index) {
      EXPECT_EQ(lit(index), index == active) << "active " << active << ", area " << index;
      EXPECT_EQ(areaOf(index)->Axis() != nullptr, index == active) << "active " << active << ", area " << index;
    }
  }
  // The update puts each area on its view's rectangle as the image holds
  // it, which a rectangle set without an arrangement moved, and the lamp
  // in the area's corner; and back.
  const HRect before = image.Record().rects[2];
  HRect moved = before;
  moved.left += 10, moved.top += 6;
  HVolumeRenderArea* const sectionB = areaOf(2);
  for (const HRect& r : {moved, before}) {
    Mail(24899, VolumeParaOp::kSet, reinterpret_cast<intptr_t>(&r), 2);
    sender.SendMail(VIEW_ID_VOLUME, HImgIds::kUpdate, 0, 0);
    ASSERT_EQ(areaOf(2), sectionB) << "the area was made anew";
    EXPECT_EQ(sectionB->GetX(), image.GetRectX() + r.left);
    EXPECT_EQ(sectionB->GetY(), image.GetRectY() + r.top);
    EXPECT_EQ(sectionB->GetWidth(), r.right - r.left);
    EXPECT_EQ(sectionB->GetHeight(), r.bottom - r.top);
    const HRect box = HVolumeRenderArea::CornerBox(image.Record().layoutSelect, 2, r.right - r.left, r.bottom - r.top);
    EXPECT_EQ(sectionB->Indicator()->GetX(), sectionB->GetX() + box.left);
    EXPECT_EQ(sectionB->Indicator()->GetY(), sectionB->GetY() + box.top);
  }

  // Points of a pattern in its area's pixels.
  using Points = std::set<std::pair<int32_t, int32_t>>;
  const auto points = [](const HSinglePtn* p, const HGraphObject& area) {
    Points out;
    for (int32_t i = 0; p && i < p->GetPointCount(); ++i)
      out.emplace(p->GetPoint(i).x - area.GetX(), p->GetPoint(i).y - area.GetY());
    return out;
  };
  const auto crossing = [&](int32_t section) {
    int32_t c[2] = {};
    EXPECT_TRUE(image.Proxy().GetSectionCrossPoint(c, section));
    return HPoint(c[0], c[1]);
  };
  // The dots stand in their area's pixels.
  const auto centreAt = [&](int32_t section) { return image.SectionArea(section)->CentreDot()->Centre(); };
  for (int32_t section = 1; section <= 3; ++section) {
    EXPECT_EQ(image.SectionArea(section)->CutLine(0), nullptr) << "lines without the slice marks";
    EXPECT_EQ(centreAt(section), crossing(section)) << section;
    EXPECT_EQ(image.SectionArea(section)->CentreDot()->GetColor(), HVolumeSectionArea::SectionColour(section));
  }

  Mail(24946, VolumeParaOp::kSetOn);
  // The arrows' tops by the section's signs: above the horizontal line and
  // left of the vertical one where the sign is positive.
  const int32_t signs[3][2] = {{1, -1}, {1, 1}, {-1, -1}};
  for (int32_t style : {0, 1, 2}) {
    Mail(24922, VolumeParaOp::kSet, style);
    for (int32_t section = 1; section <= 3; ++section) {
      SCOPED_TRACE(testing::Message() << "style " << style << ", section " << section);
      const HVolumeSectionArea& a = *image.SectionArea(section);
      ASSERT_NE(a.CutLine(0), nullptr);
      const int32_t w = a.GetWidth(), h = a.GetHeight();
      const HPoint c = crossing(section);
      Points horizontal, vertical;
      const auto span = [](Points& into, int32_t from, int32_t to, bool down, int32_t at) {
        for (int32_t i = from; i < to; ++i) into.emplace(down ? at : i, down ? i : at);
      };
      if (style == 0) {
        span(horizontal, w / 32, w - w / 32, false, c.y);
        span(vertical, h / 32, h - h / 32, true, c.x);
      } else if (style == 1) {
        span(horizontal, w / 32, 3 * w / 32, false, c.y), span(horizontal, w - 3 * w / 32, w - w / 32, false, c.y);
        span(vertical, h / 32, 3 * h / 32, true, c.x), span(vertical, h - 3 * h / 32, h - h / 32, true, c.x);
      }
      EXPECT_EQ(points(a.CutLine(0), a), horizontal);
      EXPECT_EQ(points(a.CutLine(1), a), vertical);
      EXPECT_EQ(a.CutLine(0)->GetColor(), HVolumeSectionArea::LineColour(section, false));
      EXPECT_EQ(a.CutLine(1)->GetColor(), HVolumeSectionArea::LineColour(section, true));
      EXPECT_EQ(centreAt(section), c) << "the centre dot left the crossing";
      if (style == 2) {
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(a.ArrowTab(i)->GetPointCount(), 0) << "an arrow without lines";
        continue;
      }
      const int32_t sh = signs[section - 1][0], sv = signs[section - 1][1];
      for (int32_t i = 0; i < 4; ++i) {
        const Points tab = points(a.ArrowTab(i), a);
        ASSERT_EQ(tab.size(), 58U) << i;
        const bool onVertical = i >= 2;
        const int32_t end = i % 2, extent = onVertical ? h : w;
        const int32_t mid = end == 0 ? (extent / 32 + 3 * extent / 32) / 2 : (2 * extent - 4 * extent / 32) / 2;
        // The arrow's tip: its two-pixel end points at the line.
        int32_t left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
        for (const auto& p : tab)
          left = std::min(left, p.first), top = std::min(top, p.second), right = std::max(right, p.first),
          bottom = std::max(bottom, p.second);
        if (!onVertical) {
          EXPECT_EQ(left, mid - 3) << i;
          EXPECT_EQ(top, sh > 0 ? c.y - 19 : c.y + 5) << i;
          EXPECT_EQ(right - left, 7) << i;
          const int32_t tipRow = sh > 0 ? bottom : top;
          EXPECT_TRUE(tab.count({left + 3, tipRow}) && tab.count({left + 4, tipRow}) && !tab.count({left + 2, tipRow}))
              << "tab " << i << " does not point at the line";
        } else {
          EXPECT_EQ(top, mid - 3) << i;
          EXPECT_EQ(left, sv > 0 ? c.x - 19 : c.x + 5) << i;
          EXPECT_EQ(bottom - top, 7) << i;
          const int32_t tipColumn = sv > 0 ? right : left;
          EXPECT_TRUE(tab.count({tipColumn, top + 3}) && tab.count({tipColumn, top + 4}) && !tab.count({tipColumn, top + 2}))
              << "tab " << i << " does not point at the line";
        }
      }
    }
  }
  {
    // A moved section moves the crossing in the others: dot and lines go with it.
    Mail(24922, VolumeParaOp::kSet, 0);
    const HPoint before[3] = {crossing(1), crossing(2), crossing(3)};
    const int32_t delta[3] = {12, 0, 0};
    image.MoveSection(0, delta);
    bool moved = false;
    for (int32_t section = 1; section <= 3; ++section) {
      moved = moved || !(crossing(section) == before[section - 1]);
      EXPECT_EQ(centreAt(section), crossing(section)) << section;
      const HVolumeSectionArea& a = *image.SectionArea(section);
      EXPECT_EQ(points(a.CutLine(1), a).begin()->first, crossing(section).x) << section;
    }
    EXPECT_TRUE(moved) << "the section moved no crossing";
    // The zoom, then another volume the engine takes, move the crossing on
    // the screen without a mail to the areas: the next idle draws the marks
    // where it now is.
    for (int32_t step = 0; step < 2; ++step) {
      const HPoint was = crossing(1);
      if (step == 0) {
        Mail(24891, VolumeParaOp::kSet, 200);
      } else {
        engine->sides = {90, 70, 50};
      }
      Idle(10);
      EXPECT_FALSE(crossing(1) == was) << "step " << step;
      for (int32_t section = 1; section <= 3; ++section) {
        const HVolumeSectionArea& a = *image.SectionArea(section);
        EXPECT_EQ(centreAt(section), crossing(section)) << "step " << step << ", section " << section;
        EXPECT_EQ(points(a.CutLine(1), a).begin()->first, crossing(section).x) << "step " << step << ", " << section;
        EXPECT_EQ(points(a.CutLine(0), a).begin()->second, crossing(section).y) << "step " << step << ", " << section;
      }
    }
  }
  Mail(24946, VolumeParaOp::kClear);
  EXPECT_EQ(image.SectionArea(1)->CutLine(0), nullptr) << "the lines outlived the slice marks";

  // The handle dots by view direction: where on the VOI's window (0 low
  // edge, 1 middle, 2 high edge), the square and the circle, in A, B, C.
  Mail(24905, VolumeParaOp::kSetOn);
  finds.Adjust(true);
  struct Place {
    int32_t x = -1, y = -1;
  };
  struct Dots {
    Place square, circle;
  };
  const Dots table[6][3] = {
      {{{0, 2}, {}}, {{1, 2}, {0, 1}}, {{}, {0, 2}}}, {{{2, 0}, {}}, {{1, 0}, {0, 1}}, {{}, {2, 2}}},
      {{{2, 2}, {}}, {{}, {0, 2}}, {{2, 1}, {1, 2}}}, {{{0, 0}, {}}, {{}, {0, 0}}, {{0, 1}, {1, 2}}},
      {{{1, 2}, {0, 1}}, {{2, 2}, {}}, {{}, {0, 0}}}, {{{1, 0}, {0, 1}}, {{0, 0}, {}}, {{}, {0, 2}}},
  };
  for (int32_t direction = 0; direction < 6; ++direction) {
    Mail(24901, VolumeParaOp::kSet, direction);
    for (int32_t section = 1; section <= 3; ++section) {
      SCOPED_TRACE(testing::Message() << "direction " << direction << ", section " << section);
      const HVolumeSectionArea& a = *image.SectionArea(section);
      ASSERT_NE(a.VoiFinder(), nullptr);
      const HRect s = a.VoiFinder()->Window().GetRect();
      const HRect r{s.left - a.GetX(), s.top - a.GetY(), s.right - a.GetX(), s.bottom - a.GetY()};
      const auto at = [&](Place p) {
        const int32_t xs[3] = {r.left, (r.left + r.right) / 2, r.right}, ys[3] = {r.top, (r.top + r.bottom) / 2, r.bottom};
        return HPoint(xs[p.x], ys[p.y]);
      };
      const Dots& want = table[direction][section - 1];
      if (want.square.x < 0) {
        EXPECT_EQ(a.SquareHandle(), nullptr);
      } else {
        ASSERT_NE(a.SquareHandle(), nullptr);
        EXPECT_EQ(a.SquareHandle()->Centre(), at(want.square));
        EXPECT_EQ(a.SquareHandle()->GetColor(), HVolumeSectionArea::kHandleColour);
      }
      if (want.circle.x < 0) {
        EXPECT_EQ(a.CircleHandle(), nullptr);
      } else {
        ASSERT_NE(a.CircleHandle(), nullptr);
        EXPECT_EQ(a.CircleHandle()->Centre(), at(want.circle));
      }
    }
  }
  Mail(24905, VolumeParaOp::kClear);
  finds.Adjust(false);
  EXPECT_EQ(image.SectionArea(2)->SquareHandle(), nullptr);
  // Leaving the arrangement's quad: only the shown views keep an area.
  Mail(24920, VolumeParaOp::kSet, 1);
  Mail(24906, VolumeParaOp::kSet, 3);
  EXPECT_EQ(image.SectionArea(1), nullptr);
  EXPECT_EQ(image.SectionArea(2), nullptr);
  ASSERT_NE(image.SectionArea(3), nullptr);
  EXPECT_EQ(image.SectionArea(3)->Indicator()->GetX() - image.SectionArea(3)->GetX(), image.SectionArea(3)->GetWidth() - 27);
  EXPECT_EQ(image.RenderArea3D()->Indicator()->GetX() - image.RenderArea3D()->GetX(), 3) << "the dual's 3D view";
  // A render view made while the image renders (the display's format comes
  // after the start) has its areas once the program is idle.
  view.reset();
  EXPECT_EQ(image.SectionArea(3), nullptr);
  view = MakeRenderView();
  Idle(10);
  ASSERT_NE(image.SectionArea(3), nullptr) << "no area on the new view";
  EXPECT_EQ(image.SectionArea(3)->GetParent(), view.get());
  EXPECT_NE(image.RenderArea3D(), nullptr);
  image.StopRendering();
  EXPECT_EQ(image.RenderArea3D(), nullptr) << "an area outlived the rendering";
}

TEST_F(RenderImage, TheSelectedViewCarriesAScaleOfTheVolumesMillimetres) {
  // What was described to the engine answers for the capture's scales.
  vr.CurrentData().Change([](HVolumeDescription& d) { d.factor1 = 0.15F, d.angle = 0.5F; });
  EXPECT_FLOAT_EQ(image.Proxy().GetScaleProduct(), 0.15F);
  EXPECT_FLOAT_EQ(image.Proxy().GetBFloat(), 0.5F);
  EXPECT_EQ(HVolumeImageAxis::BoundsOf({10, 20, 110, 120}), (HRect{0, 20, 110, 130})) << "never left of the screen";
  EXPECT_EQ(HVolumeImageAxis::BoundsOf({100, 20, 300, 120}), (HRect{70, 20, 300, 130}));

  auto view = MakeRenderView();
  image.SetImageRect(100, 50, 801, 601);
  Mail(24920, VolumeParaOp::kSet, 2);
  Mail(24906, VolumeParaOp::kSet, 1);
  ASSERT_NE(image.SectionArea(1), nullptr);
  ASSERT_NE(image.SectionArea(1)->Axis(), nullptr);
  EXPECT_FLOAT_EQ(image.Proxy().GetViewScale(1), 0.0F) << "a scale before the engine holds a volume";
  EXPECT_FALSE(image.SectionArea(1)->Axis()->GetAxis()->IsShownFlag());
  // The engine takes the volume on its own: the next idle draws the scale.
  engine->voxelMm = 0.5F;
  Idle(10);
  struct Case {
    int32_t layout, select, zoom;
    bool left;
    float pixelMm;
  } cases[] = {{2, 1, 100, true, 0.5F},  {2, 2, 100, false, 0.5F}, {2, 3, 100, true, 0.5F}, {2, 0, 100, false, 0.5F},
               {1, 3, 100, true, 0.5F},  {1, 0, 100, false, 0.5F}, {0, 0, 100, true, 0.5F}, {0, 0, 200, true, 0.25F},
               {0, 0, 50, true, 1.0F}};
  const auto areaOf = [&](int32_t index) -> HVolumeRenderArea* {
    return index == 0 ? static_cast<HVolumeRenderArea*>(image.RenderArea3D()) : image.SectionArea(index);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << c.layout << ", view " << c.select << ", zoom " << c.zoom);
    Mail(24920, VolumeParaOp::kSet, c.layout);
    Mail(24906, VolumeParaOp::kSet, c.select);
    Mail(24891, VolumeParaOp::kSet, c.zoom);
    Idle(10);
    for (int32_t index = 0; index < 4; ++index) {
      if (index != c.select && areaOf(index)) {
        EXPECT_EQ(areaOf(index)->Axis(), nullptr) << "an axis on view " << index;
      }
    }
    const HVolumeRenderArea* area = areaOf(c.select);
    ASSERT_NE(area, nullptr);
    ASSERT_NE(area->Axis(), nullptr);
    EXPECT_FLOAT_EQ(image.Proxy().GetViewScale(c.select), c.pixelMm);
    EXPECT_FLOAT_EQ(area->Axis()->PixelMm(), c.pixelMm);
    const HVerticalAxis& axis = *area->Axis()->GetAxis();
    ASSERT_TRUE(axis.IsShownFlag());
    EXPECT_EQ(axis.GetLine(), c.left ? area->GetX() : area->GetX() + area->GetWidth() - 1) << "the outer edge";
    const HEquidistanceScale& scale = axis.GetScale();
    EXPECT_EQ(scale.firstPixel, area->GetY());
    EXPECT_EQ(scale.lastPixel, area->GetY() + area->GetHeight() - 1);
    EXPECT_FLOAT_EQ(scale.pixelsPerUnit, 10.0F / c.pixelMm) << "pixels a centimetre";
    ASSERT_FALSE(scale.ticks.empty());
    EXPECT_EQ(scale.ticks.front().pixel, area->GetY()) << "0 at the view's top";
    // The ticks run left of the line, within the bounds (the labels go
    // the same way; no fonts here).
    const HSinglePtn* ticks = axis.GetTickPattern();
    ASSERT_NE(ticks, nullptr);
    ASSERT_GT(ticks->GetPointCount(), 0);
    const HRect bounds = HVolumeImageAxis::BoundsOf(
        {area->GetX(), area->GetY(), area->GetX() + area->GetWidth(), area->GetY() + area->GetHeight()});
    int32_t leftmost = axis.GetLine();
    for (int32_t i = 0; i < ticks->GetPointCount(); ++i) {
      EXPECT_LE(ticks->GetPoint(i).x, axis.GetLine());
      leftmost = std::min(leftmost, int32_t(ticks->GetPoint(i).x));
    }
    EXPECT_LT(leftmost, axis.GetLine());
    EXPECT_GE(leftmost, bounds.left);
  }
  // A volume swept by hand has no known size: its view carries no scale.
  Mail(24891, VolumeParaOp::kSet, 100);
  HVolumeImgParaRec set = image.ImageRecord();
  set.dataCaptureMode = 2;
  image.ApplyImageParaSet(set);
  Idle(10);
  ASSERT_NE(image.RenderArea3D(), nullptr);
  ASSERT_NE(image.RenderArea3D()->Axis(), nullptr);
  EXPECT_FALSE(image.RenderArea3D()->Axis()->GetAxis()->IsShownFlag());
  EXPECT_FLOAT_EQ(image.RenderArea3D()->Axis()->PixelMm(), 0.0F);
  view.reset();
  EXPECT_EQ(image.RenderArea3D(), nullptr);
}

TEST_F(RenderImage, EachViewsColoursAreAnsweredForTheBarBesideThem) {
  const auto colours = [&](uint8_t view) {
    return reinterpret_cast<const int32_t*>(Mail(IMG_MAIL_CURRENT_MAP, 0, 0, view));
  };
  ASSERT_EQ(image.Texture().PseudoColor().Table().size(), 256U);
  EXPECT_EQ(colours(0), image.Texture().PseudoColor().Table().data()) << "the 3D view's";
  for (uint8_t view : {1, 2, 3}) {
    ASSERT_NE(colours(view), nullptr) << int(view);
    EXPECT_EQ(colours(view)[17], 1 << 16 | 17) << "the sections' map, 256 entries";
    EXPECT_EQ(colours(view)[255], 1 << 16 | 255);
  }
  Mail(VolumeRenderMail::kSectionMap, VolumeParaOp::kSet, 2);
  EXPECT_EQ(colours(2)[17], 2 << 16 | 17) << "a new map";
  EXPECT_EQ(colours(4), nullptr);
}

TEST_F(RenderImage, AResetFitsTheSceneAgainOrPutsTheSectionsThroughTheMiddle) {
  const int32_t delta[3] = {12, 0, 0};
  image.MoveSection(0, delta);
  ASSERT_FALSE(image.CoordinateSystem(2).Value() == H3DCoordinateSystem<float>{}) << "the section did not move";
  Mail(VolumeRenderMail::kCoordinateReset, 0, 1, 1);
  EXPECT_FALSE(image.CoordinateSystem(2).Value() == H3DCoordinateSystem<float>{}) << "view 1 resets nothing";
  Mail(VolumeRenderMail::kCoordinateReset, 0, 1, 2);
  EXPECT_TRUE(image.CoordinateSystem(2).Value() == H3DCoordinateSystem<float>{}) << "the sections through the middle";
  // Fitted again: zoom 100, no turn, the sections' first origin.
  Mail(24891, VolumeParaOp::kSet, 150);
  const float turn[3] = {10.0F, 20.0F, 0.0F};
  image.RotateView(turn);
  image.MoveSection(1, delta);
  Mail(VolumeRenderMail::kCoordinateReset, 0, 1, 0);
  EXPECT_EQ(image.Proxy().GetZoom(), 150) << "positive data fits nothing";
  const size_t before = Renders();
  Mail(VolumeRenderMail::kCoordinateReset, 0, -1, 0);
  EXPECT_EQ(image.Proxy().GetZoom(), 100);
  float now[3];
  image.GetTurn(now);
  EXPECT_EQ(std::vector<float>(now, now + 3), std::vector<float>(3, 0.0F));
  EXPECT_TRUE(image.CoordinateSystem(2).Value() == H3DCoordinateSystem<float>{});
  EXPECT_EQ(Renders(), before + 1) << "one render for the whole refit";
  EXPECT_FLOAT_EQ(Last().scene.zoom, 1.0F);
}

// Asked to fit on its start, the image makes the volume the engine holds as
// large as the 3D view shows it whole, seen from the view direction: the
// zoom multiplies that size, and the fit follows the arrangement, the
// direction and the next volume the engine takes, each in one render. A
// start without the ask (the ROI set again) keeps the fit, whatever volume
// comes.
TEST_F(RenderImage, TheFitShowsTheEnginesVolumeWholeInThe3DViewAndFollowsItsSize) {
  // Stopped, the volume's data goes with the engine's volume.
  const auto restart = [&](bool fit) {
    image.StopRendering();
    Describe();
    if (fit) Mail(VolumeRenderMail::kFitOnStart, 0, 1);
    image.StartRendering();
  };
  image.SetImageRect(0, 0, 640, 480);
  Mail(24920, VolumeParaOp::kSet, 0);
  engine->sides = {100, 120, 80};
  restart(true);
  EXPECT_FLOAT_EQ(TakenZoom(), 4.0F) << "the depth fills the single view";
  struct Case {
    int32_t layout, zoom, direction;
    float fitted;
  } cases[] = {{1, 100, 3, 3.2F}, {2, 100, 3, 2.0F}, {2, 150, 3, 2.0F}, {2, 150, 4, 3.0F}, {0, 150, 0, 4.0F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << c.layout << ", zoom " << c.zoom << ", direction " << c.direction);
    const size_t before = Renders();
    Mail(24920, VolumeParaOp::kSet, c.layout);
    Mail(24891, VolumeParaOp::kSet, c.zoom);
    Mail(VolumeControls::kViewDirection.paraMail, VolumeParaOp::kSet, c.direction);
    EXPECT_FLOAT_EQ(image.FitScale(), c.fitted);
    EXPECT_FLOAT_EQ(TakenZoom(), c.fitted * static_cast<float>(c.zoom) / 100.0F);
    EXPECT_LE(Renders() - before, 3U);
  }
  // The engine takes a volume of other sides: the next idle fits it.
  engine->sides = {50, 60, 40};
  size_t before = Renders();
  Idle(10);
  EXPECT_FLOAT_EQ(image.FitScale(), 8.0F) << "the depth, 480 / 60";
  EXPECT_FLOAT_EQ(TakenZoom(), 12.0F);
  EXPECT_EQ(Renders(), before + 1);
  Idle(10);
  EXPECT_EQ(Renders(), before + 1) << "the same volume fits once";
  // Started again without the ask (the ROI set again): the fit stays.
  restart(false);
  EXPECT_FLOAT_EQ(TakenZoom(), 12.0F);
  engine->sides = {50, 30, 40};
  Idle(10);
  EXPECT_FLOAT_EQ(image.FitScale(), 8.0F) << "a narrower volume shows narrower";
  // Asked before the engine holds a volume: as large as it makes one, until
  // it takes one.
  engine->sides = {};
  restart(true);
  EXPECT_FLOAT_EQ(image.FitScale(), 3.0F) << "480 / 160";
  engine->sides = {50, 60, 40};
  before = Renders();
  Idle(10);
  EXPECT_FLOAT_EQ(image.FitScale(), 8.0F);
  EXPECT_EQ(Renders(), before + 1);
  // A volume filling the quad's views across: a section moved to the face
  // crosses the others on their last pixel, inside the view.
  engine->sides = {160, 120, 160};
  restart(true);
  Mail(24920, VolumeParaOp::kSet, 2);
  Mail(24891, VolumeParaOp::kSet, 100);
  ASSERT_FLOAT_EQ(image.FitScale(), 2.0F);
  const int32_t far[3] = {1000, 0, 0};
  Mail(24845, VolumeParaOp::kSet, reinterpret_cast<intptr_t>(far), 3);
  int32_t r[4] = {}, cross[2] = {};
  ASSERT_TRUE(image.Proxy().GetRenderRect(1, r));
  ASSERT_TRUE(image.Proxy().GetSectionCrossPoint(cross, 1));
  EXPECT_EQ(cross[0], r[2] - r[0] - 1);
}

// A volume captured otherwise (another splay or quality, or the Reset key's
// look put back over the volume as it is now) is made anew by the engine:
// the geometry goes to the imaging core at once, and the next other volume
// is drawn at the millimetres a pixel showed before, so larger voxels take
// fewer pixels each. What is no other capture keeps the pixels per voxel;
// a fit starts afresh.
TEST_F(RenderImage, AnotherCapturedGeometryKeepsTheMillimetresAPixelShows) {
  struct Core : IVolumeImagingCore {
    int32_t commands = 0;
    void SendRenderGeometryCommand(const HVolumeRenderGeometry&) override { ++commands; }
    bool GetScanGeometry(HVolumeScanGeometry&) override { return false; }
  } core;
  vr.SetImagingCore(&core);
  const auto restart = [&] {
    image.StopRendering();
    Describe();
    Mail(VolumeRenderMail::kFitOnStart, 0, 1);
    image.StartRendering();
  };
  image.SetImageRect(0, 0, 640, 480);
  Mail(24920, VolumeParaOp::kSet, 0);
  engine->sides = {100, 120, 80};
  engine->voxelMm = 0.5F;
  restart();
  ASSERT_FLOAT_EQ(image.FitScale(), 4.0F) << "480 / 120";
  constexpr float kMmPerPixel = 0.5F / 4.0F;
  struct Case {
    int32_t id, value;  // id 0: the Reset key
    std::array<int32_t, 3> sides;
    float voxel, fitted;
    bool transformed;
  } cases[] = {
      {2197, 60, {100, 120, 140}, 0.5F, 4.0F, true},  // wider across the sweep, the same voxels
      {2197, 70, {84, 100, 160}, 0.6F, 4.8F, true},   // the sweep the longest side: larger voxels
      {2198, 1, {160, 150, 100}, 0.3F, 2.4F, true},
      {0, 0, {84, 100, 160}, 0.6F, 4.8F, true},
      {2196, 0, {50, 60, 80}, 1.0F, 4.8F, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << c.id << ", voxel " << c.voxel);
    core.commands = 0;
    if (c.id == 0) {
      sender.SendMail(HVolumeRenderImage::kRenderImageId, VolumeRenderMail::kRestoreScene, 0, 0);
    } else {
      HImgParaValue v{c.id, 0, c.value};
      image.SetParaValue(&v);
    }
    EXPECT_EQ(core.commands, c.transformed ? 1 : 0) << "the geometry to the imaging core";
    engine->sides = c.sides;
    engine->voxelMm = c.voxel;
    Idle(10);
    EXPECT_FLOAT_EQ(image.FitScale(), c.fitted);
    EXPECT_FLOAT_EQ(TakenZoom(), c.fitted) << "zoom 100";
    if (c.transformed) {
      EXPECT_FLOAT_EQ(image.Proxy().GetViewScale(0), kMmPerPixel);
    }
  }
  restart();
  EXPECT_FLOAT_EQ(image.FitScale(), 8.0F) << "fitted afresh: 480 / 60";
  vr.SetImagingCore(nullptr);
}

}  // namespace
