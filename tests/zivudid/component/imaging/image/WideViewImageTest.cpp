// The wide-view image: what it takes over from the B image a panorama was
// built from, the millimetres a screen pixel of the panorama spans at each
// zoom, the view values it stores and publishes (the rotation shown the
// other way round), its own review blocks and its proxy's answers.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/zivudid/component/imaging/image/ImageFixture.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/image/HBPseudoColor.h"
#include "zivudid/component/imaging/image/HImgParaRecordBC.h"
#include "zivudid/component/imaging/image/HMGrayMap.h"
#include "zivudid/component/imaging/image/HWVImg.h"
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepPara.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

constexpr int32_t kProxyMail = 24951, kRotateKeyMail = 25080, kStoreBlock = 24961, kLoadBlock = 24962;

using WideViewImage = ImageFixture;

// A store that answers one mail's query (and the default query) with a
// value and its found flag.
class Answering : public HObject {
 public:
  Answering(int32_t id, int32_t mail, intptr_t value) : HObject(nullptr, id), m_mail(mail), m_value(value) {}
  void OnMail(HMessage& r) override {
    if (r.mailId != m_mail) return;
    if ((r.param & 0xFF) == ParaOp::kDefaultQuery && r.data != 0) *reinterpret_cast<int32_t*>(r.data) = 1;
    r.result = m_value;
  }

 private:
  int32_t m_mail;
  intptr_t m_value;
};

HBCImgParaRec SourceB() {
  HBCImgParaRec b;
  std::strcpy(b.probeName, "L741");
  std::strcpy(b.bFreqText, "7.5MHz");
  b.probeId = 0x0123;
  b.probeType = 0;
  b.acousticPower = 80;
  b.frameRate = 31.5f;
  b.depthValue = 6.0f;
  b.bGain = 120;
  b.bDynamic = 66;
  b.bIP = 3;
  b.pair2001[0] = 4;
  b.pair2001[1] = 9;
  b.depthScale = 0.125f;
  return b;
}

}  // namespace

TEST_F(WideViewImage, ItKeepsTheBValuesAndAPixelSpansTheDepthScaleOverTheDisplayScaleAndZoom) {
  HWVImg image(nullptr);
  HObject asker;
  // The proxy answers for the wide view's own kind and for any kind only.
  const auto* proxy =
      reinterpret_cast<const HWVImgQueryProxy*>(asker.SendMail(HWVImg::kObjectId, kProxyMail, HWVImg::kImgType, 0));
  ASSERT_EQ(proxy, image.GetQueryProxy());
  EXPECT_EQ(asker.SendMail(HWVImg::kObjectId, kProxyMail, 10, 0), reinterpret_cast<intptr_t>(proxy));
  EXPECT_EQ(asker.SendMail(HWVImg::kObjectId, kProxyMail, 0, 0), 0);
  EXPECT_EQ(proxy->GetPixelScale(), 0.0f) << "no panorama yet: no zoom, no scale";
  EXPECT_FALSE(image.IsCineEmpty()) << "its values are always published";

  image.TakeOverBRecord(SourceB(), 1.25f);
  EXPECT_STREQ(image.GetParaRec().probeName, "L741");
  EXPECT_STREQ(proxy->GetProbeFrqText(), "7.5MHz");
  EXPECT_EQ(proxy->GetProbeId(), 0x0123);
  EXPECT_EQ(proxy->GetAcousticPower(), 80);
  EXPECT_EQ(proxy->GetFrameRate(), 31.5f);
  EXPECT_EQ(proxy->GetDepthValue(), 6.0f);
  EXPECT_EQ(proxy->GetBGain(), 120);
  EXPECT_EQ(proxy->GetBDynamic(), 66);
  EXPECT_EQ(proxy->GetBIP(), 3);
  EXPECT_EQ(image.GetParaRec().pair2001[1], 9);

  // Each zoom the review hands over: the record keeps it, the observers hear
  // the value and that the view changed, and the scale follows.
  std::vector<std::string> heard;
  PublicationLog observer(heard, {HWVImg::kZoomMail, HWVImg::kViewChangedMail});
  for (const float zoom : {1.0f, 0.8f, 2.0f}) {
    SCOPED_TRACE(zoom);
    heard.clear();
    float value = zoom;
    asker.SendMail(HWVImg::kObjectId, HWVImg::kZoomMail, 0, reinterpret_cast<intptr_t>(&value));
    EXPECT_EQ(proxy->GetZoomFactor(), zoom);
    EXPECT_FLOAT_EQ(proxy->GetPixelScale(), 0.125f / (1.25f * zoom));
    ASSERT_EQ(heard.size(), 2U);
    EXPECT_EQ(heard[1], "publish 2341(65,0)");
  }
  // A reset puts the record's view back to 1:1 without a panorama's values.
  image.ResetImage();
  EXPECT_EQ(proxy->GetZoomFactor(), 1.0f);
  EXPECT_FLOAT_EQ(proxy->GetPixelScale(), 0.1f);
}

TEST_F(WideViewImage, TheStoredRotationTurnsOneWayAndTheShownOneTheOther) {
  HWVImg image(nullptr);
  HObject asker;
  std::vector<std::string> heard;
  PublicationLog observer(heard, {HWVImg::kRotationMail});
  const struct {
    int32_t stored, shown;
  } cases[] = {{0, 0}, {-5, 5}, {5, 355}, {-355, 355}, {90, 270}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    heard.clear();
    asker.SendMail(HWVImg::kObjectId, HWVImg::kRotationMail, 0, c.stored);
    EXPECT_EQ(image.GetParaRec().rotation, c.stored);
    ASSERT_EQ(heard.size(), 1U);
    EXPECT_EQ(heard[0], "publish 2339(65," + std::to_string(c.shown) + ")");
    EXPECT_EQ(asker.SendMail(HWVImg::kObjectId, kRotateKeyMail, 9, 0), c.shown);
  }
}

TEST_F(WideViewImage, ItKeepsItsTwoReviewBlocksAndAnswersNoFrameBeforeAStore) {
  HWVImg image(nullptr);
  HObject asker;
  uint8_t block[HImgIds::kCineBlockBytes];
  for (uint16_t index : {0, 1, 2}) {
    std::memset(block, 0x55, sizeof block);
    asker.SendMail(HWVImg::kObjectId, kLoadBlock, index, reinterpret_cast<intptr_t>(block));
    int32_t frame = 0;
    std::memcpy(&frame, block, sizeof frame);
    EXPECT_EQ(frame, -1) << index;
    for (size_t i = sizeof frame; i < sizeof block; ++i) ASSERT_EQ(block[i], 0) << index << " byte " << i;
  }
  uint8_t stored[HImgIds::kCineBlockBytes];
  for (size_t i = 0; i < sizeof stored; ++i) stored[i] = static_cast<uint8_t>(i + 1);
  asker.SendMail(HWVImg::kObjectId, kStoreBlock, 1, reinterpret_cast<intptr_t>(stored));
  asker.SendMail(HWVImg::kObjectId, kLoadBlock, 1, reinterpret_cast<intptr_t>(block));
  EXPECT_EQ(std::memcmp(block, stored, sizeof block), 0);
  asker.SendMail(HWVImg::kObjectId, kLoadBlock, 0, reinterpret_cast<intptr_t>(block));
  EXPECT_EQ(block[4], 0) << "block 0 is its own";
}

TEST_F(WideViewImage, TheRotationKeysTurnTheEnginesViewFiveDegreesAStep) {
  AuxImaging::HAuxImagePara& engine = AuxImaging::HAuxImagePara::Instance();
  engine.ResetAll();
  HWVImg image(nullptr);
  HObject asker;
  std::vector<std::string> heard;
  PublicationLog observer(heard, {HWVImg::kRotationMail});
  // Each key from the angle the last left: parameters 0 and 2 turn the
  // stored angle back, 1 and 3 on; the shown angle turns the other way.
  const struct {
    uint16_t key;
    int32_t stored, shown;
  } steps[] = {{0, -5, 5}, {2, -10, 10}, {1, -5, 5}, {3, 0, 0}, {3, 5, 355}, {7, 5, 355}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.key);
    heard.clear();
    asker.SendMail(HWVImg::kObjectId, HWVImg::kRotateKeyMail, s.key, 0);
    EXPECT_EQ(engine.View(0).angle, s.stored) << "the engine's view";
    EXPECT_EQ(image.GetParaRec().rotation, s.stored);
    EXPECT_EQ(asker.SendMail(HWVImg::kObjectId, HWVImg::kRotateKeyMail, 9, 0), s.shown);
    if (s.key == 7) EXPECT_TRUE(heard.empty()) << "another parameter does nothing";
    else EXPECT_EQ(heard, std::vector<std::string>{"publish 2339(65," + std::to_string(s.shown) + ")"});
  }
  // Round the whole way the remainder keeps the sum's sign: from 5, 72
  // steps back give -355 (shown 355), one more a whole turn, 0.
  for (int32_t i = 0; i < 72; ++i) asker.SendMail(HWVImg::kObjectId, HWVImg::kRotateKeyMail, 0, 0);
  EXPECT_EQ(engine.View(0).angle, -355);
  EXPECT_EQ(asker.SendMail(HWVImg::kObjectId, HWVImg::kRotateKeyMail, 9, 0), 355);
  asker.SendMail(HWVImg::kObjectId, HWVImg::kRotateKeyMail, 0, 0);
  EXPECT_EQ(engine.View(0).angle, 0);
  engine.ResetAll();
}

TEST_F(WideViewImage, ItsScaleSwitchAndTheEnginesPathsReachTheProxyAsShown) {
  AuxImaging::HAuxImagePara& engine = AuxImaging::HAuxImagePara::Instance();
  engine.ResetAll();
  HWVImg image(nullptr);
  HObject asker;
  const HWVImgQueryProxy* proxy = image.GetQueryProxy();
  std::vector<std::string> heard;
  PublicationLog observer(heard, {HWVImg::kAxisShownMail});
  EXPECT_EQ(proxy->IsAxisShown(), 0) << "off until switched on";
  asker.SendMail(HWVImg::kObjectId, HWVImg::kAxisSwitchMail, 4, 1);
  EXPECT_EQ(proxy->IsAxisShown(), 1);
  EXPECT_EQ(heard, std::vector<std::string>{"publish 2449(65,1)"});
  EXPECT_EQ(asker.SendMail(HWVImg::kObjectId, HWVImg::kAxisSwitchMail, 9, 0), 1) << "the switch answers its value";
  // Its reset takes the system setting, whatever the exam preset holds; so
  // does each new panorama, whatever the last one was switched to.
  for (const intptr_t setting : {0, 1, 0}) {
    Answering system(SYSTEM_STORE_ID, HPansweepAxisDispSwitch::kSystemAxisMail, setting);
    Answering exam(IMG_PRESET_PROXY_ID, HWVImg::kAxisSwitchMail, 1);
    asker.SendMail(HWVImg::kObjectId, HWVImg::kAxisSwitchMail, ParaOp::kReset, 0);
    EXPECT_EQ(proxy->IsAxisShown(), setting) << "the system setting " << setting;
    asker.SendMail(HWVImg::kObjectId, HWVImg::kAxisSwitchMail, 4, 1 - setting);
    image.TakeOverBRecord(SourceB(), 1.0f);
    EXPECT_EQ(proxy->IsAxisShown(), setting) << "a new panorama, the system setting " << setting;
  }

  // A path of three points; the view shows it at zoom 2 from its corner.
  const int16_t x[] = {0, 10, 20}, y[] = {4, 4, 4};
  const int32_t distance[] = {0, 10, 20};
  engine.SetScale(1, 3, x, y, distance);
  float zoom = 2.0f;
  engine.SetZoom(zoom, 0);
  asker.SendMail(HWVImg::kObjectId, HWVImg::kZoomMail, 0, reinterpret_cast<intptr_t>(&zoom));
  EXPECT_EQ(proxy->GetTraceLength(0), 0);
  ASSERT_EQ(proxy->GetTraceLength(1), 3);
  int16_t sx[3] = {}, sy[3] = {};
  int32_t sd[3] = {};
  EXPECT_FALSE(proxy->GetTrace(1, 2, sx, sy, sd)) << "a count that is not the length copies nothing";
  EXPECT_EQ(sx[1], 0);
  ASSERT_TRUE(proxy->GetTrace(1, 3, sx, sy, sd));
  EXPECT_EQ(std::vector<int16_t>(sx, sx + 3), (std::vector<int16_t>{0, 20, 40}));
  EXPECT_EQ(std::vector<int16_t>(sy, sy + 3), (std::vector<int16_t>{8, 8, 8}));
  EXPECT_EQ(std::vector<int32_t>(sd, sd + 3), (std::vector<int32_t>{0, 10, 20})) << "distances along the path as stitched";
  engine.ResetAll();
}

TEST_F(WideViewImage, ItsGreyMapDrawsThePanoramasLevelsAndATintNeedsTintMaps) {
  AuxImaging::HAuxImagePara& engine = AuxImaging::HAuxImagePara::Instance();
  engine.ResetAll();
  HWVImg image(nullptr);
  HObject asker;
  std::vector<std::string> heard;
  PublicationLog observer(heard, {kWVPostProcMode.numberTarget});
  // Made with the straight map in the middle of the eighteen.
  const HWVImgParaRec& r = image.GetParaRec();
  EXPECT_EQ(r.graySelection, HMGrayMap::kDefaultPosition);
  for (int32_t i = 0; i < 256; i += 51) EXPECT_EQ(r.grayCurve[i], i);
  // A step to the next map draws the panorama's levels through it (the
  // engine keeps every other of the 256 entries: its levels are halved).
  asker.SendMail(HWVImg::kObjectId, kWVPostProcMode.numberMail, 0, 1);
  EXPECT_EQ(r.graySelection, HMGrayMap::kDefaultPosition + 1);
  EXPECT_EQ(heard, std::vector<std::string>{"publish 2293(65," + std::to_string(r.graySelection) + ")"});
  uint8_t curve[256];
  HMGrayMap::BuildCurve(HMGrayMap::kDefaultPosition + 1, curve);
  for (int32_t level : {10, 64, 120}) EXPECT_EQ(engine.BlackMap()[level], curve[2 * level] * 0x010101u) << level;
  asker.SendMail(HWVImg::kObjectId, kWVPostProcMode.numberMail, 4, HMGrayMap::kDefaultPosition);
  for (int32_t level : {10, 64, 120}) EXPECT_EQ(engine.BlackMap()[level], 2 * level * 0x010101u) << level;
  // No tint maps here: the tint stays off.
  asker.SendMail(HWVImg::kObjectId, kWVPostProcMode.switchMail, 2, 1);
  EXPECT_EQ(r.pseudoColorOn, 0);
  engine.ResetAll();
}

// The record keeps the stitched picture and its paths; applied to an image
// it shows them again with the record's grey curve, scale switch and view,
// the zoom held to what the engine takes and kept as taken.
TEST_F(WideViewImage, AStoredPanoramaComesBackWithItsViewAndTheZoomTheEngineTakes) {
  AuxImaging::HAuxImagePara& engine = AuxImaging::HAuxImagePara::Instance();
  engine.ResetAll();
  std::vector<uint8_t> pixels(40 * 20);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
  ASSERT_TRUE(engine.SetImage(pixels.data(), 40, 20));
  const int16_t x[] = {0, 8, 16}, y[] = {4, 4, 5};
  const int32_t distance[] = {0, 8, 16};
  engine.SetScale(0, 3, x, y, distance);
  HWVImgParaRec kept;
  {
    HWVImg built(nullptr);
    built.StoreEngineState();
    kept = built.GetParaRec();
  }
  ASSERT_EQ(kept.StateLength(), 8 + 40 * 20);
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), kept.EngineState().begin() + 8));
  ASSERT_EQ(kept.StoredTrace(0).length, 3);
  EXPECT_EQ(kept.StoredTrace(1).length, 0);
  kept.zoomFactor = 3.0f;
  kept.rotation = -10;
  kept.scaleDisplay = 1;
  for (int32_t i = 0; i < 256; ++i) kept.grayCurve[i] = static_cast<uint8_t>(255 - i);

  engine.ResetAll();
  HWVImg shown(nullptr);
  shown.ApplyParaRec(nullptr);
  int32_t w = 0, h = 0;
  EXPECT_EQ(engine.GetImage(w, h), nullptr) << "no record, nothing shown";
  shown.ApplyParaRec(&kept);
  const uint8_t* picture = engine.GetImage(w, h);
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(std::pair(w, h), std::pair(40, 20));
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), picture));
  EXPECT_FLOAT_EQ(engine.View(0).zoom, 2.0f) << "held to the engine's largest";
  EXPECT_FLOAT_EQ(shown.GetParaRec().zoomFactor, 2.0f) << "kept as the engine took it";
  EXPECT_EQ(engine.View(0).angle, -10);
  EXPECT_EQ(shown.GetQueryProxy()->IsAxisShown(), 1);
  ASSERT_EQ(engine.GetScaleCount(0), 3);
  int16_t sx[3] = {}, sy[3] = {};
  int32_t sd[3] = {};
  engine.GetScaleRaw(0, sx, sy, sd);
  EXPECT_EQ(std::vector<int16_t>(sy, sy + 3), (std::vector<int16_t>{4, 4, 5}));
  EXPECT_EQ(engine.GetScaleCount(1), 0);
  EXPECT_EQ(shown.GetQueryProxy()->GetTraceLength(0), 3) << "the paths as shown";
  // The record's curve: every other of its 256 entries, turned over.
  for (int32_t level : {10, 64, 120}) EXPECT_EQ(engine.BlackMap()[level], (255 - 2 * level) * 0x010101u) << level;
  engine.ResetAll();
}

// The image's rectangle is where the engine draws the panorama; its
// navigation thumbnail goes where the layout places the zoom's navigation
// picture, whatever the panorama's place; an empty place leaves the
// panorama where it was.
TEST_F(WideViewImage, ItsRectangleIsWhereTheEngineDrawsThePanoramaAndItsThumbnail) {
  AuxImaging::HAuxImagePara& engine = AuxImaging::HAuxImagePara::Instance();
  engine.ResetAll();
  HWVImg image(nullptr);
  auto rect = [&](int32_t view) {
    const AuxImaging::HAuxViewPara& v = engine.View(view);
    return std::vector<int32_t>{v.x, v.y, v.width, v.height};
  };
  HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
  const std::vector<int32_t> navi{12, 470, 150, 110};
  layout.SetValue("Kavrin_ZOOM_NAVI_IMG_X", navi[0]);
  layout.SetValue("Kavrin_ZOOM_NAVI_IMG_Y", navi[1]);
  layout.SetValue("Kavrin_ZOOM_NAVI_IMG_WIDTH", navi[2]);
  layout.SetValue("Kavrin_ZOOM_NAVI_IMG_HEIGHT", navi[3]);
  image.SetImageRect(160, 60, 640, 480);
  EXPECT_EQ(rect(0), (std::vector<int32_t>{160, 60, 640, 480}));
  EXPECT_EQ(rect(1), navi);
  EXPECT_TRUE(engine.m_NavEnabled);
  image.SetImageRect(0, 0, 0, 480);
  EXPECT_EQ(rect(0), (std::vector<int32_t>{160, 60, 640, 480})) << "an empty place";
  image.SetImageRect(100, 60, 200, 480);
  EXPECT_EQ(rect(0), (std::vector<int32_t>{100, 60, 200, 480}));
  EXPECT_EQ(rect(1), navi) << "a narrow panorama keeps its thumbnail's place";
  // A stored panorama shown after the engine lost its views (as at a fresh
  // start) stands in the image's place again.
  image.SetImageRect(160, 60, 640, 480);
  engine.ResetAll();
  HWVImgParaRec stored;
  image.ApplyParaRec(&stored);
  EXPECT_EQ(rect(0), (std::vector<int32_t>{160, 60, 640, 480}));
  EXPECT_EQ(rect(1), navi);
  engine.ResetAll();
  layout.Clear();
}
