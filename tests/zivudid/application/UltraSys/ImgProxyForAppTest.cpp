// The application-side imaging proxy on its own, with a stand-in for the
// display-mode context and the image exam mode: what it keeps back while the
// images are rebuilt and what one change batch gives the application.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "src/kernel/HObject.h"
#include "src/kernel/HStateMails.h"
#include "zivudid/application/UltraSys/HImgProxyForApp.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeObserver.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/image/HAMImg.h"
#include "zivudid/component/imaging/image/HBeImgExamMode.h"
#include "zivudid/component/imaging/image/HSystemBodyMarkParaKeeper.h"
#include "zivudid/component/patient/annotation/HBodyMarkLayer.h"
#include "zivudid/component/imaging/dispmode/HDispFormatInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "zivudid/component/imaging/dispmode/HModeObjects.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {

struct ProxyHeardMail {
  int32_t mailId;
  uint16_t param;
  intptr_t data;
  bool operator==(const ProxyHeardMail&) const = default;
};

class ProxyListener : public HObject {
 public:
  ProxyListener() {
    for (int32_t mail : {APP_IMG_SET_CHANGED, APP_IMG_MODE_CHANGED, APP_IMG_LIVE_AGAIN, APP_IMG_ABOUT_TO_CHANGE,
                         HBeImgExamMode::kChangeId})
      SubscribeMail(mail, HImgProxyForApp::kObjectId);
  }
  ~ProxyListener() override { UnsubscribeAllMails(); }
  void OnMail(HMessage& r) override { heard.push_back({r.mailId, r.param, r.data}); }
  std::vector<int32_t> Ids() const {
    std::vector<int32_t> ids;
    for (const ProxyHeardMail& m : heard) ids.push_back(m.mailId);
    return ids;
  }
  std::vector<ProxyHeardMail> heard;
};

class ImgProxyForApp : public ::testing::Test {
 protected:
  // The change set's end, as the chief controller's observer sends it.
  void EndBatch() { context.SendMail(HImgProxyForApp::kObjectId, CHANGE_SET_MAIL, 0, 0); }
  void FromContext(int32_t mail, uint16_t param = 0, intptr_t data = 0) { context.PublishMail(mail, param, data); }
  void ExamModeChanged(uint16_t param, intptr_t data) { examMode.PublishMail(HBeImgExamMode::kChangeId, param, data); }

  HObject context{nullptr, 3803};
  HObject examMode{nullptr, 3830};
  HImgProxyForApp proxy{nullptr};
  ProxyListener app;
  HDispModeInfo b1, mb;
};

TEST_F(ImgProxyForApp, WhileRebuildingOnlyExamModeChangesAreKeptAndALaterLayoutChangeAnnouncesThem) {
  b1.modeId = 0x1101;
  mb.modeId = 0x2001;
  ASSERT_TRUE(proxy.IsRebuilding());
  FromContext(DISP_FORMAT_MAIL);
  FromContext(FREEZE_MAIL_ANNOUNCE, 0, 0);
  ExamModeChanged(3, 77);
  ExamModeChanged(4, 78);
  EndBatch();
  EXPECT_TRUE(app.heard.empty()) << "nothing is queued or published while rebuilding";
  EXPECT_EQ(proxy.QueuedCount(), 0u);

  // The first mode change ends the rebuild; its format comes while it runs.
  FromContext(DISP_MODE_MAIL_CHANGING, 0x2001, reinterpret_cast<intptr_t>(&b1));
  EXPECT_FALSE(proxy.IsRebuilding());
  EXPECT_EQ(app.Ids(), std::vector<int32_t>{APP_IMG_ABOUT_TO_CHANGE}) << "published at once";
  FromContext(DISP_FORMAT_MAIL);
  FromContext(DISP_MODE_CHANGED_MAIL, 0, reinterpret_cast<intptr_t>(&mb));
  EXPECT_EQ(app.heard.size(), 1u) << "the rest waits for the batch's end";
  EndBatch();
  const intptr_t set = reinterpret_cast<intptr_t>(&proxy.GetImageSet());
  EXPECT_EQ(app.heard, (std::vector<ProxyHeardMail>{{APP_IMG_ABOUT_TO_CHANGE, 0, 0},
                                                    {APP_IMG_SET_CHANGED, 0, set},
                                                    {HBeImgExamMode::kChangeId, 3, 77},
                                                    {HBeImgExamMode::kChangeId, 4, 78}}));

  // The kept exam-mode changes were announced once; the next completed
  // mode change without a layout change announces the mode alone.
  app.heard.clear();
  FromContext(DISP_MODE_MAIL_CHANGING, 0x1101, reinterpret_cast<intptr_t>(&mb));
  FromContext(DISP_MODE_CHANGED_MAIL, 0, reinterpret_cast<intptr_t>(&b1));
  EndBatch();
  EXPECT_EQ(app.Ids(), (std::vector<int32_t>{APP_IMG_ABOUT_TO_CHANGE, APP_IMG_MODE_CHANGED}));
}

TEST_F(ImgProxyForApp, OneBatchAnnouncesEachChangeInOrderAndASameFamilySwitchGivesNoWarning) {
  b1.modeId = 0x4009;  // the B side of PW+B
  mb.modeId = 0x4005;  // its spectrum side
  FromContext(DISP_MODE_MAIL_CHANGING, 0x1101, 0);
  FromContext(DISP_MODE_CHANGED_MAIL, 0, reinterpret_cast<intptr_t>(&b1));
  EndBatch();
  app.heard.clear();

  FromContext(DISP_FORMAT_MAIL);
  FromContext(DISP_FORMAT_MAIL);
  FromContext(FREEZE_MAIL_ANNOUNCE, 0, 0);
  EXPECT_TRUE(app.heard.empty());
  EndBatch();
  EXPECT_EQ(app.Ids(), (std::vector<int32_t>{APP_IMG_SET_CHANGED, APP_IMG_SET_CHANGED, APP_IMG_LIVE_AGAIN}));
  app.heard.clear();
  EndBatch();
  EXPECT_TRUE(app.heard.empty()) << "an empty queue publishes nothing";

  FromContext(DISP_MODE_MAIL_CHANGING, 0x4005, reinterpret_cast<intptr_t>(&b1));
  EXPECT_TRUE(app.heard.empty()) << "B side to spectrum side keeps the pictures";
  FromContext(DISP_FORMAT_MAIL);
  FromContext(DISP_MODE_CHANGED_MAIL, 0, reinterpret_cast<intptr_t>(&mb));
  EndBatch();
  EXPECT_EQ(app.Ids(), std::vector<int32_t>{APP_IMG_MODE_CHANGED}) << "the format is ignored within the family";

  // A released display (the context rebuilding its images) warns at once
  // and starts a rebuild.
  app.heard.clear();
  FromContext(DISP_MODE_MAIL_RELEASED);
  EXPECT_EQ(app.Ids(), std::vector<int32_t>{APP_IMG_ABOUT_TO_CHANGE});
  EXPECT_TRUE(proxy.IsRebuilding());
}

TEST_F(ImgProxyForApp, QueriesWithoutAnImageOrAPointAnswerTheirFailure) {
  HPoint point(100, 100);
  EXPECT_EQ(context.SendMail(HImgProxyForApp::kObjectId, APP_IMG_QUERY_LINE_START, 3737, reinterpret_cast<intptr_t>(&point)), -1);
  EXPECT_EQ(point, HPoint(100, 100));
  EXPECT_EQ(context.SendMail(HImgProxyForApp::kObjectId, APP_IMG_QUERY_LINE_START, 3737, 0), -1);
  HAppPointList none;
  EXPECT_EQ(context.SendMail(HImgProxyForApp::kObjectId, APP_IMG_QUERY_INSIDE_SCAN, 3737, reinterpret_cast<intptr_t>(&none)), 0);
  EXPECT_EQ(context.SendMail(HImgProxyForApp::kObjectId, APP_IMG_QUERY_SHOWN_IMAGES, 0, 0), 0)
      << "no display-mode context, no list";
  const auto* set = reinterpret_cast<const HAppImgSet*>(context.SendMail(HImgProxyForApp::kObjectId, APP_IMG_QUERY_SET, 0, 0));
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->layout, 0);
  EXPECT_EQ(set->count, 0);
  EXPECT_EQ(set->b[0].type, APP_IMG_REC_B) << "each record knows its kind from the start";
  EXPECT_EQ(set->timeLine[3].type, APP_IMG_REC_TIME_LINE);
  EXPECT_EQ(set->volume[0].type, APP_IMG_REC_VOLUME);
  int32_t first = 0;
  std::memcpy(&first, set->b[0].cine[1], sizeof first);
  EXPECT_EQ(first, -1) << "no cine partition";
}

// Saved files name an image by key ("AppIdx<index>_<name>"); the images of
// a loaded file register their names while the images are rebuilt, and only
// then.
TEST_F(ImgProxyForApp, AKeyNamesTheImageThatRegisteredItsNameWhileRebuilding) {
  HObject image(nullptr, 3737), other(nullptr, 3738);
  const auto byKey = [&](const char* key) {
    return context.SendMail(HImgProxyForApp::kObjectId, APP_IMG_QUERY_IMAGE_BY_KEY, 0, reinterpret_cast<intptr_t>(key));
  };
  image.SendMail(HImgProxyForApp::kObjectId, APP_IMG_REGISTER_NAME, 0, reinterpret_cast<intptr_t>("B1"));
  other.SendMail(HImgProxyForApp::kObjectId, APP_IMG_REGISTER_NAME, 0, reinterpret_cast<intptr_t>("B1"));
  EXPECT_EQ(byKey("AppIdx0_B1"), 3738) << "the newer registration of a name holds";
  EXPECT_EQ(byKey("AppIdx0_M1"), 0) << "a name nobody registered";
  for (const char* bad : {"AppIdx", "AppIdxX_B1", "Idx0_B1", "AppIdx0-B1"}) EXPECT_EQ(byKey(bad), 0) << bad;
  EXPECT_EQ(byKey(nullptr), 0);

  FromContext(DISP_MODE_MAIL_CHANGING, 0x1101, 0);
  image.SendMail(HImgProxyForApp::kObjectId, APP_IMG_REGISTER_NAME, 0, reinterpret_cast<intptr_t>("B1"));
  context.SendMail(HImgProxyForApp::kObjectId, APP_IMG_CLEAR_NAMES, 0, 0);
  EXPECT_EQ(byKey("AppIdx0_B1"), 3738) << "outside a rebuild names stay as they are";
  FromContext(DISP_MODE_MAIL_RELEASED);
  context.SendMail(HImgProxyForApp::kObjectId, APP_IMG_CLEAR_NAMES, 0, 0);
  EXPECT_EQ(byKey("AppIdx0_B1"), 0);
}

}  // namespace

// The wide view is listed only once it is no longer live; without the dual
// live view the second contrast picture is listed alone.
TEST_F(ImgProxyForApp, TheWideViewAndTheContrastPicturesHaveTheirLayouts) {
  HModeImage wide(nullptr, "Wide", 5001, HModeImage::kWideView);
  HModeImage first(nullptr, "C1", 5002, HModeImage::kBC), second(nullptr, "C2", 5003, HModeImage::kBC);
  HDispModeInfo info;
  info.modeId = 0x8001;
  info.wideViewReconImg = &wide;
  wide.SetLive(true);
  const HAppImgSet* set = proxy.RebuildImageSet(&info);
  EXPECT_EQ(set->layout, 0);
  EXPECT_EQ(set->count, 0) << "a live wide view";
  wide.SetLive(false);
  set = proxy.RebuildImageSet(&info);
  EXPECT_EQ(set->layout, 12);
  ASSERT_EQ(set->count, 1);
  EXPECT_EQ(set->items[0], &set->wideView);
  EXPECT_EQ(set->items[0]->imageId, 5001);

  info = HDispModeInfo{};
  info.contrastImg[0] = &first;
  info.contrastImg[1] = &second;
  for (const int32_t mode : {0x9001, 0x9002}) {
    info.modeId = mode;
    set = proxy.RebuildImageSet(&info);
    EXPECT_EQ(set->layout, 1) << mode;
    ASSERT_EQ(set->count, 1) << mode;
    EXPECT_EQ(set->items[0], &set->b[0]);
    EXPECT_EQ(set->items[0]->imageId, 5003) << mode;
  }
  // With the dual live switch on, both pictures, linked.
  struct DualLive : HObject {
    DualLive() : HObject(nullptr, CONTRAST_DUAL_LIVE_ID) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == CONTRAST_DUAL_LIVE_MAIL && r.param == 9) r.result = 1;
    }
  } dualLive;
  set = proxy.RebuildImageSet(&info);
  EXPECT_EQ(set->layout, 2);
  ASSERT_EQ(set->count, 2);
  EXPECT_EQ(std::vector<int32_t>({set->items[0]->imageId, set->items[1]->imageId}), std::vector<int32_t>({5002, 5003}));
  EXPECT_EQ(std::vector<const HAppImgRec*>(set->items + HAppImgSet::kFirstGroup, set->items + HAppImgSet::kFirstGroup + 3),
            std::vector<const HAppImgRec*>({set->items[0], set->items[1], nullptr}))
      << "a change to one applies to both";
  info.contrastImg[1] = nullptr;
  EXPECT_EQ(proxy.RebuildImageSet(&info)->count, 0) << "no contrast picture, nothing listed";
}

namespace {

TEST_F(ImgProxyForApp, AnImagesOwnChangeIsQueuedWithItsPlaceAndItsRefreshedRecord) {
  HModeImage first(nullptr, "B1", 5002, HModeImage::kBC), second(nullptr, "B2", 5003, HModeImage::kBC);
  HModeImage pw(nullptr, "PW", 5004, HModeImage::kPw), other(nullptr, "B3", 5009, HModeImage::kBC);
  HDispModeInfo info;
  info.modeId = 0x1211;  // dual B
  info.shown2DCount = 2;
  info.shown2D[0] = &first;
  info.shown2D[1] = &second;
  info.pwImg = &pw;
  FromContext(DISP_MODE_MAIL_CHANGING, 0x1211, 0);
  EndBatch();
  app.heard.clear();
  ProxyListener records;
  records.SubscribeMail(APP_IMG_ONE_CHANGED, HImgProxyForApp::kObjectId);
  records.SubscribeMail(APP_IMG_RECORD_REFRESHED, HImgProxyForApp::kObjectId);

  EXPECT_TRUE(proxy.OnImageParamChanged(&second, &info));
  EXPECT_FALSE(proxy.OnImageParamChanged(&other, &info)) << "not one of the set";
  // The spectrum's record carries its parameter block's trace states.
  HRealDImgBePara& pwBlock = *HBeImgParam::GetPwPara(0);
  const HRealDImgBePara kept = pwBlock;
  pwBlock.AutoTraceSwitch = true;
  pwBlock.MaxVelTrace = false;
  pwBlock.AvgVelTrace = true;
  pwBlock.TraceRng = 3;
  const HAppImgRec* rec = proxy.RefreshImageRecord(5004, &info);
  pwBlock = kept;
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->imageId, 5004);
  EXPECT_EQ(rec->type, APP_IMG_REC_PW);
  const auto* spectrum = static_cast<const HAppZivudidRec*>(rec);
  EXPECT_EQ(std::vector<int32_t>({spectrum->zivudidState1, spectrum->zivudidState2, spectrum->zivudidState3,
                                  spectrum->zivudidState4}),
            std::vector<int32_t>({1, 0, 1, 3}));
  EXPECT_EQ(proxy.RefreshImageRecord(5009, &info), nullptr);
  EXPECT_TRUE(records.heard.empty()) << "nothing before the batch ends";
  EndBatch();
  ASSERT_EQ(records.heard.size(), 2u);
  EXPECT_EQ(records.heard[0].mailId, APP_IMG_ONE_CHANGED);
  EXPECT_EQ(records.heard[0].param, 1) << "the second image of the set";
  EXPECT_EQ(records.heard[0].data, reinterpret_cast<intptr_t>(&proxy.GetImageSet()));
  EXPECT_EQ(records.heard[1], (ProxyHeardMail{APP_IMG_RECORD_REFRESHED, 0, reinterpret_cast<intptr_t>(rec)}));
  records.UnsubscribeAllMails();
}

}  // namespace

namespace {
// An image that records the body-mark payloads it is given.
class PayloadTaker : public HObject {
 public:
  explicit PayloadTaker(int32_t id) : HObject(nullptr, id) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == BODYMARK_MAIL_STORE_BLOCK) taken.emplace_back(r.param, r.data);
  }
  std::vector<std::pair<uint16_t, intptr_t>> taken;
};
}  // namespace

TEST_F(ImgProxyForApp, ALinkedChangeReachesEveryImageOfItsGroupAndTheBodyMarkKeeperTakesTheRecord) {
  HModeImage first(nullptr, "B1", 5002, HModeImage::kBC), second(nullptr, "B2", 5003, HModeImage::kBC);
  PayloadTaker firstTaker(5002), secondTaker(5003);
  HSystemBodyMarkParaKeeper keeper(nullptr);
  HDispModeInfo info;
  info.shown2DCount = 2;
  info.shown2D[0] = &first;
  info.shown2D[1] = &second;
  HSystemBodyMarkParaKeeper::Record mark{};
  mark[0] = 42;
  HCineCommandRecord change;
  change.data = reinterpret_cast<intptr_t>(mark.data());
  change.slot = 1;
  const struct {
    int32_t mode, target;
    bool live;
    size_t firstTakes, secondTakes;
    bool kept;
  } cases[] = {{0x1401, 5003, false, 1, 1, true},  // the synchronised pair is one link group
               {0x1211, 5003, false, 0, 0, true},  // dual B links nothing: the display context takes it
               {0x1401, 5009, false, 0, 0, false},  // not an image of the set: nothing at all
               // A scanning picture is left out of the set: its own image
               // takes the record all the same, and so does the keeper.
               {0x1101, 5002, true, 1, 0, true},
               {0x1101, 5009, true, 0, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.mode << " " << std::dec << c.target);
    firstTaker.taken.clear();
    secondTaker.taken.clear();
    keeper.Init();
    info.modeId = c.mode;
    first.SetLive(c.live);
    second.SetLive(c.live);
    change.targetId = c.target;
    proxy.LinkedChange(&change, &info);
    using Taken = std::vector<std::pair<uint16_t, intptr_t>>;
    const std::pair<uint16_t, intptr_t> stored{uint16_t{1}, change.data};
    EXPECT_EQ(firstTaker.taken, Taken(c.firstTakes, stored));
    EXPECT_EQ(secondTaker.taken, Taken(c.secondTakes, stored));
    EXPECT_EQ(keeper.GetSlot(1)[0], c.kept ? 42 : 0xFF);
    EXPECT_EQ(keeper.GetSlot(0)[0], 0xFF) << "the other slot stays empty";
  }
  // The keeper answers both slots, the first first.
  uint8_t both[2 * HSystemBodyMarkParaKeeper::kRecordBytes] = {};
  keeper.SendMail(HSystemBodyMarkParaKeeper::kObjectId, HSystemBodyMarkParaKeeper::kWriteMail, 1,
                  reinterpret_cast<intptr_t>(mark.data()));
  keeper.SendMail(HSystemBodyMarkParaKeeper::kObjectId, HSystemBodyMarkParaKeeper::kWriteMail, 2,
                  reinterpret_cast<intptr_t>(mark.data()));
  keeper.SendMail(HSystemBodyMarkParaKeeper::kObjectId, HSystemBodyMarkParaKeeper::kReadMail, 0,
                  reinterpret_cast<intptr_t>(both));
  int32_t ids[2] = {};
  std::memcpy(&ids[0], both, sizeof ids[0]);
  std::memcpy(&ids[1], both + HSystemBodyMarkParaKeeper::kRecordBytes, sizeof ids[1]);
  EXPECT_EQ(std::vector<int32_t>(ids, ids + 2), std::vector<int32_t>({-1, 42})) << "slot 2 does not exist";
  // Volume views and anatomical M lines are held by their images.
  EXPECT_EQ(HImgProxyForApp::ContainerIdOf(3511, 0x7000), 3472);
  EXPECT_EQ(HImgProxyForApp::ContainerIdOf(3875, 0xa000), 3868);
  EXPECT_EQ(HImgProxyForApp::ContainerIdOf(3737, 0xb000), 3737) << "no copy of the side holds it";
  {
    PayloadTaker copy(3915);
    EXPECT_EQ(HImgProxyForApp::ContainerIdOf(3738, 0xb000), 3915);
  }
  EXPECT_EQ(HImgProxyForApp::ContainerIdOf(3737, 0x1101), 3737);
}

namespace {
// What the proxy tells the application of its images' own changes, as
// (mail, parameter) pairs, with the data of the automatic-calculation
// switch.
class ImageChangeListener : public HObject {
 public:
  ImageChangeListener() {
    for (int32_t mail : {APP_IMG_SET_CHANGED, APP_IMG_ONE_CHANGED, APP_IMG_MODE_CHANGED, APP_IMG_RECORD_REFRESHED,
                         APP_IMG_AUTO_CALC_CHANGED, APP_IMG_SCALE_RECORD, APP_IMG_TRACE_CHANGED, APP_IMG_VOLUME_SET,
                         APP_IMG_CINE_MOVED})
      SubscribeMail(mail, HImgProxyForApp::kObjectId);
  }
  ~ImageChangeListener() override { UnsubscribeAllMails(); }
  void OnMail(HMessage& r) override {
    heard.emplace_back(r.mailId, r.param);
    if (r.mailId == APP_IMG_AUTO_CALC_CHANGED) autoCalc = r.data;
    if (r.mailId == APP_IMG_CINE_MOVED) moved.push_back(static_cast<int32_t>(r.data));
    if (r.mailId == APP_IMG_VOLUME_SET) {
      const auto* set = reinterpret_cast<const HAppImgSet*>(r.data);
      volumeSets.push_back({set->layout, set->count});
      for (int32_t i = 0; i < set->count; ++i) volumeSets.back().push_back(set->items[i]->imageId);
    }
  }
  std::vector<std::pair<int32_t, uint16_t>> heard;
  intptr_t autoCalc = -1;
  std::vector<int32_t> moved;
  // Each 2900's layout, count and item ids.
  std::vector<std::vector<int32_t>> volumeSets;
};
using Heard = std::vector<std::pair<int32_t, uint16_t>>;
}  // namespace

// A frozen PW+B screen: each image is followed by its kind's mails; a
// mail whose image's record is as the application last heard of it
// announces nothing, a changed record announces its place once, and the
// trace and calculation mails of the spectrum give their own notices.
TEST_F(ImgProxyForApp, EachImageIsFollowedByItsKindsMailsAndOnlyAChangedRecordIsAnnounced) {
  HModeImage b(nullptr, "B1", 5002, HModeImage::kBC), pw(nullptr, "PW", 5004, HModeImage::kPw);
  HObject bImage(nullptr, 5002), pwImage(nullptr, 5004);
  for (HModeImage* image : {&b, &pw}) image->SetActive(true);
  HDispModeInfo info;
  info.modeId = 0x4004;  // PW+B, the spectrum's side
  info.frozen = 1;
  info.shown2DCount = 1;
  info.shown2D[0] = &b;
  info.pwShown = 1;
  info.pwImg = &pw;
  proxy.SetStandInDescription(&info);
  FromContext(DISP_MODE_MAIL_CHANGING, 0x4004, 0);
  FromContext(DISP_MODE_CHANGED_MAIL, 0, reinterpret_cast<intptr_t>(&info));
  EndBatch();
  ImageChangeListener told;
  HRealDImgBePara& pwBlock = *HBeImgParam::GetPwPara(0);
  const HRealDImgBePara kept = pwBlock;
  const struct {
    HObject* image;
    int32_t mail;
    intptr_t data;
    void (*change)(HModeImage& b, HRealDImgBePara& pw);
    Heard expected;
  } cases[] = {
      {&bImage, 2337, 0, nullptr, {}},  // the geometry mail, nothing changed
      {&bImage, 2312, 0, [](HModeImage& image, HRealDImgBePara&) { image.SetColorMode(1); }, {{2893, 0}}},
      {&bImage, 2312, 0, nullptr, {}},  // the same record again
      {&pwImage, 2294, 0, [](HModeImage&, HRealDImgBePara& block) { block.TraceRng = 2; }, {{2893, 1}}},
      {&pwImage, 2292, 0, nullptr, {}},
      {&pwImage, 2274, 0, nullptr, {{2899, 0}}},
      {&pwImage, 2342, 1, nullptr, {{2897, 0}}},
      {&pwImage, 2428, 0, nullptr, {}},  // a frozen trace is not traced again
      {&pwImage, 2059, 0, nullptr, {{2896, 0}}},
      {&pwImage, 2337, 0, nullptr, {}},  // not a spectrum's mail
      {&bImage, 2294, 0, nullptr, {}},   // nor a B image's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mail);
    told.heard.clear();
    if (c.change) c.change(b, pwBlock);
    c.image->PublishMail(c.mail, 0, c.data);
    EXPECT_TRUE(told.heard.empty()) << "nothing before the batch ends";
    EndBatch();
    EXPECT_EQ(told.heard, c.expected);
  }
  EXPECT_EQ(told.autoCalc, 1);

  // Running again, the spectrum is no longer followed; the B image is.
  told.heard.clear();
  info.frozen = 0;
  pw.SetLive(true);
  b.SetLive(true);
  FromContext(FREEZE_MAIL_ANNOUNCE, 0, 0);
  EndBatch();
  told.heard.clear();
  pwBlock.TraceRng = 3;
  pwImage.PublishMail(2294, 0, 0);
  b.SetColorMode(2);
  bImage.PublishMail(2312, 0, 0);
  EndBatch();
  pwBlock = kept;
  EXPECT_EQ(told.heard, (Heard{{2893, 0}})) << "PW+B lists the live B image";
  proxy.SetStandInDescription(nullptr);
}

// A live switch from PW+B's B side to its spectrum side keeps both
// pictures: the spectrum, which nothing followed while it ran, is announced
// once the switch completes, before the mode; the B image, whose record is
// as it was, is not. Frozen, the spectrum's changes heard during a switch
// are kept (five, the sixth dropped) and announced once it completes.
TEST_F(ImgProxyForApp, ASwitchWithinTheFamilyAnnouncesWhatStaysAndWhatWasHeardOnceItCompletes) {
  HModeImage b(nullptr, "B1", 5002, HModeImage::kBC), pw(nullptr, "PW", 5004, HModeImage::kPw);
  HObject bImage(nullptr, 5002), pwImage(nullptr, 5004);
  for (HModeImage* image : {&b, &pw}) {
    image->SetActive(true);
    image->SetLive(true);
  }
  HDispModeInfo bSide, pwSide;
  for (HDispModeInfo* info : {&bSide, &pwSide}) {
    info->shown2DCount = 1;
    info->shown2D[0] = &b;
    info->pwShown = 1;
    info->pwImg = &pw;
  }
  bSide.modeId = 0x4009;
  pwSide.modeId = 0x4005;
  const auto change = [&](HDispModeInfo& from, HDispModeInfo& to, const std::function<void()>& meanwhile) {
    FromContext(DISP_MODE_MAIL_CHANGING, static_cast<uint16_t>(to.modeId), reinterpret_cast<intptr_t>(&from));
    meanwhile();
    proxy.SetStandInDescription(&to);
    FromContext(DISP_MODE_CHANGED_MAIL, 0, reinterpret_cast<intptr_t>(&to));
    EndBatch();
  };
  proxy.SetStandInDescription(&bSide);
  FromContext(DISP_MODE_MAIL_CHANGING, 0x4009, 0);
  FromContext(DISP_MODE_CHANGED_MAIL, 0, reinterpret_cast<intptr_t>(&bSide));
  EndBatch();
  ImageChangeListener told;
  app.heard.clear();

  change(bSide, pwSide, [&] {
    EXPECT_TRUE(app.heard.empty()) << "no warning within the family";
    bImage.PublishMail(2301, 0, 0);
    bImage.PublishMail(2312, 0, 0);  // neither kept nor collected
  });
  EXPECT_EQ(told.heard, (Heard{{2893, 1}, {2895, 0}}));

  told.heard.clear();
  for (HDispModeInfo* info : {&bSide, &pwSide}) info->frozen = 1;
  for (HModeImage* image : {&b, &pw}) image->SetLive(false);
  FromContext(FREEZE_MAIL_ANNOUNCE, 0, 1);
  EndBatch();
  told.heard.clear();
  change(pwSide, bSide, [&] {
    for (int32_t i = 0; i < 6; ++i) pwImage.PublishMail(2274, 0, 0);
  });
  EXPECT_EQ(told.heard, (Heard{{2899, 0}, {2899, 0}, {2899, 0}, {2899, 0}, {2899, 0}, {2895, 0}}));
  proxy.SetStandInDescription(nullptr);
}

namespace {
// An anatomical M strip at (100, 200), 400 by 480 (its unzoomed height),
// showing lines 0 and 2.
struct StripOfTwoLines {
  StripOfTwoLines() {
    am.SetImageRect(100, 200, 400, 480);
    lines = dynamic_cast<HAnatomicMMarkModelPack*>(am.FindChildById(HAnatomicMMarkModelPack::kObjectId));
    if (!lines) return;
    for (int32_t i : {0, 2}) {
      lines->GetModel(i).state = 2;
      lines->GetModel(i).included = 1;
    }
    strip.BindImage(&am);
  }
  HAMImg am{nullptr};
  HAnatomicMMarkModelPack* lines = nullptr;
  HModeImage strip{nullptr, "AM", HAMImg::kObjectId, HModeImage::kAM};
};
}  // namespace

// The frozen anatomical M strip alone: its shown lines are the set's items,
// each the band the strip lays for it (the 480 rows less a 10-row gap
// between two, shared); the strip speaks for its lines, so its own
// mails announce each line whose record changed, a line's mail its line,
// and a new line set the set again.
TEST_F(ImgProxyForApp, TheAnatomicMStripsLinesAreItsItemsAndTheStripSpeaksForThem) {
  StripOfTwoLines two;
  ASSERT_NE(two.lines, nullptr);
  HAMImg& am = two.am;
  HAnatomicMMarkModelPack* lines = two.lines;
  HModeImage& strip = two.strip;
  am.SetActive(true);
  HDispModeInfo info;
  info.modeId = 0xa004;
  info.frozen = 1;
  info.amShown = 1;
  info.amImg = &strip;
  proxy.SetStandInDescription(&info);
  const auto items = [](const HAppImgSet& set) {
    std::vector<std::vector<int32_t>> out;
    for (int32_t i = 0; i < set.count; ++i) out.push_back({set.items[i]->imageId, set.items[i]->top, set.items[i]->height});
    return out;
  };
  const HAppImgSet* set = proxy.RebuildImageSet(&info);
  EXPECT_EQ(set->layout, 14);
  EXPECT_EQ(items(*set), (std::vector<std::vector<int32_t>>{{3871, 200, 235}, {3873, 445, 235}}));
  EXPECT_EQ(set->items[HAppImgSet::kFirstGroup + 1], set->items[1]) << "the lines are linked";

  FromContext(DISP_MODE_MAIL_CHANGING, 0xa004, 0);
  FromContext(DISP_MODE_CHANGED_MAIL, 0, reinterpret_cast<intptr_t>(&info));
  EndBatch();
  ImageChangeListener told;
  am.PublishMail(2301, 0, 0);
  EndBatch();
  EXPECT_TRUE(told.heard.empty()) << "no line changed";
  lines->GetModel(1).state = 2;  // shown, but left out of the strip: no band
  am.PublishMail(2059, 0, 0);
  EndBatch();
  EXPECT_EQ(items(proxy.GetImageSet()),
            (std::vector<std::vector<int32_t>>{{3871, 200, 235}, {3872, 200, 0}, {3873, 445, 235}}));
  told.heard.clear();
  lines->GetModel(1).included = 1;  // a third band: every line's band moves
  am.PublishMail(2059, 0, 0);
  EndBatch();
  EXPECT_EQ(told.heard, (Heard{{2893, 0}, {2896, 0}, {2893, 1}, {2896, 0}, {2893, 2}, {2896, 0}}));
  EXPECT_EQ(items(proxy.GetImageSet()),
            (std::vector<std::vector<int32_t>>{{3871, 200, 153}, {3872, 363, 153}, {3873, 526, 153}}));
  told.heard.clear();
  am.PublishMail(2361, 0, 0);  // the second line moved, its band did not
  am.PublishMail(2363, 0, 0);
  EndBatch();
  EXPECT_EQ(told.heard, (Heard{{2892, 0}}));
  EXPECT_EQ(proxy.GetImageSet().b[0].notify, 1) << "a new line set is flagged";
  proxy.SetStandInDescription(nullptr);
}

// Two M-B pairs list each pair that stands still, each pair its own link
// group; the zoomed pair lists both pictures whatever they do and keeps the
// groups the set had.
TEST_F(ImgProxyForApp, TheDualMbPairsAndTheZoomedPairHaveTheirItemsAndGroups) {
  HModeImage b1(nullptr, "B1", 5002, HModeImage::kBC), b2(nullptr, "B2", 5003, HModeImage::kBC);
  HModeImage m1(nullptr, "M1", 5006, HModeImage::kM), m2(nullptr, "M2", 5007, HModeImage::kM);
  HDispModeInfo info;
  info.modeId = 0xc005;
  info.shown2DCount = info.shownMCount = 2;
  info.shown2D[0] = &b1;
  info.shown2D[1] = &b2;
  info.shownM[0] = &m1;
  info.shownM[1] = &m2;
  for (HModeImage* live : {&b2, &m2}) live->SetLive(true);
  const auto ids = [](HAppImgRec* const* from, int32_t n) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < n; ++i) out.push_back(from[i] ? from[i]->imageId : 0);
    return out;
  };
  const HAppImgSet* set = proxy.RebuildImageSet(&info);
  EXPECT_EQ(set->count, 2) << "the second pair runs";
  EXPECT_EQ(ids(set->items, 12), (std::vector<int32_t>{5002, 5006, 0, 0, 5002, 5006, 0, 0, 0, 0, 0, 0}));
  m2.SetLive(false);
  set = proxy.RebuildImageSet(&info);
  EXPECT_EQ(set->count, 4);
  EXPECT_EQ(ids(set->items, 12), (std::vector<int32_t>{5002, 5006, 5003, 5007, 5002, 5006, 0, 0, 5003, 5007, 0, 0}));

  info.modeId = 0xd001;
  for (HModeImage* live : {&b1, &b2}) live->SetLive(true);
  set = proxy.RebuildImageSet(&info);
  EXPECT_EQ(set->layout, 2);
  EXPECT_EQ(ids(set->items, 12), (std::vector<int32_t>{5002, 5003, 0, 0, 5002, 5006, 0, 0, 5003, 5007, 0, 0}))
      << "both pictures; the groups as they were";
}

namespace {
// A time line's review standing at one column of those stored.
class ReviewAt : public H1DCinePlayer {
 public:
  explicit ReviewAt(HObject* image) : H1DCinePlayer(image) {}
  int32_t GetCurrent() const override { return current; }
  int32_t GetLast() const override { return last; }
  int32_t current = 0, last = 0;
};

// The rendered volume as its readers ask it: its views' valid flags and
// rectangles, the layout and the section worked on.
class RenderedVolume : public HAMImg, public IVolumeRenderQuery {
 public:
  RenderedVolume() : HAMImg(nullptr, VolumeRenderMail::kRenderImageId) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == IMG_MAIL_QUERY_PROXY && r.param == IVolumeRenderQuery::kProxyKind) {
      r.result = reinterpret_cast<intptr_t>(static_cast<const IVolumeRenderQuery*>(this));
      return;
    }
    HAMImg::OnMail(r);
  }
  void GetTextureWords(int32_t (&words)[kTextureWords]) const override { std::fill(std::begin(words), std::end(words), 0); }
  int32_t GetRenderSelect() const override { return select; }
  int32_t GetCaptureMode() const override { return 0; }
  int32_t GetLayoutSelect() const override { return layout; }
  int32_t GetViewDirection() const override { return 0; }
  int32_t GetViewRotation() const override { return 0; }
  int32_t GetZoom() const override { return zoom; }
  bool IsRenderValid(int32_t view) const override { return view >= 0 && view < 4 && valid[view]; }
  bool GetRenderRect(int32_t view, int32_t (&out)[4]) const override {
    if (view < 0 || view >= 4) return false;
    std::copy(std::begin(rects[view]), std::end(rects[view]), out);
    return true;
  }
  bool QueryValue(int32_t, int32_t* out) const override { return *out = 0, false; }
  bool valid[4] = {true, false, true, false};
  int32_t rects[4][4] = {{0, 0, 200, 150}, {200, 0, 400, 150}, {0, 150, 200, 300}, {200, 150, 400, 300}};
  int32_t layout = 2, select = 2, zoom = 150;
};
}  // namespace

// On a frozen screen a review that moves to another frame tells which
// image (an anatomical M strip's shown lines, a volume's shown views) no
// longer shows the frame drawn on; a strip whose trace fits on it whole,
// the wide view, a live screen, another player notice and a mode change
// under way tell nothing.
TEST_F(ImgProxyForApp, AFrozenReviewOnAnotherFrameTellsWhichImagesMoved) {
  HModeImage b(nullptr, "B1", 5002, HModeImage::kBC), wide(nullptr, "WV", 3745, HModeImage::kWideView);
  HObject bImage(nullptr, 5002), wideImage(nullptr, 3745);
  StripOfTwoLines two;
  ASSERT_NE(two.lines, nullptr);
  HAMImg& am = two.am;
  auto* review = new ReviewAt(&am);
  am.SetCinePlayerLink(review);
  RenderedVolume volume;
  HModeImage render(nullptr, "VR", VolumeRenderMail::kRenderImageId, HModeImage::kVolumeRender);
  render.BindImage(&volume);
  HDispModeInfo info;
  info.modeId = 0xa000;
  info.frozen = 1;
  info.shown2DCount = 1;
  info.shown2D[0] = &b;
  info.amShown = 1;
  info.amImg = &two.strip;
  info.volumeRenderImg = &render;
  info.wideViewReconImg = &wide;
  proxy.SetStandInDescription(&info);
  FromContext(DISP_MODE_MAIL_CHANGING, 0xa000, 0);
  FromContext(DISP_MODE_CHANGED_MAIL, 0, reinterpret_cast<intptr_t>(&info));
  FromContext(FREEZE_MAIL_ANNOUNCE, 0, 1);
  EndBatch();
  ImageChangeListener told;
  const struct {
    const char* what;
    HObject* image;
    uint16_t param;
    int32_t column;
    std::vector<int32_t> moved;
  } cases[] = {
      {"the B picture's frame", &bImage, 0, 0, {5002}},
      {"its play range", &bImage, 1, 0, {}},
      {"the strip's trace fits its width", &am, 0, 350, {}},
      {"the strip scrolls", &am, 0, 450, {3871, 3873}},
      {"the volume's shown views", &volume, 0, 0, {3509, 3511}},
      {"the wide view", &wideImage, 0, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    told.moved.clear();
    review->current = review->last = c.column;
    c.image->PublishMail(HImgIds::kBackendChanged, c.param, 0);
    EndBatch();
    EXPECT_EQ(told.moved, c.moved);
  }
  told.moved.clear();
  FromContext(DISP_MODE_MAIL_CHANGING, 0xa000, reinterpret_cast<intptr_t>(&info));
  bImage.PublishMail(HImgIds::kBackendChanged, 0, 0);
  FromContext(DISP_MODE_CHANGED_MAIL, 0, reinterpret_cast<intptr_t>(&info));
  FromContext(FREEZE_MAIL_ANNOUNCE, 0, 0);
  bImage.PublishMail(HImgIds::kBackendChanged, 0, 0);
  EndBatch();
  EXPECT_TRUE(told.moved.empty()) << "during a mode change and live, nothing";
  proxy.SetStandInDescription(nullptr);
}

// The rendered volume: its shown views are the set's items, each with its
// rectangle on the screen, linked; a new layout choice (2208) sets them
// again by the layout (the one named, with its partner, or all four). A
// volume that shows two views speaks for both; showing one, it is that one.
TEST_F(ImgProxyForApp, TheRenderedVolumesShownViewsAreItsItemsAndALayoutChoiceSetsThemAgain) {
  RenderedVolume volume;
  volume.SetImageRect(100, 50, 400, 300);
  volume.SetActive(true);
  HModeImage render(nullptr, "VR", VolumeRenderMail::kRenderImageId, HModeImage::kVolumeRender);
  render.BindImage(&volume);
  HDispModeInfo info;
  info.modeId = 0x7000;
  info.frozen = 1;
  info.volumeRenderShown = 1;
  info.volumeRenderImg = &render;
  proxy.SetStandInDescription(&info);
  const HAppImgSet* set = proxy.RebuildImageSet(&info);
  EXPECT_EQ(set->layout, 20);
  ASSERT_EQ(set->count, 2);
  std::vector<std::vector<int32_t>> records;
  for (int32_t i = 0; i < set->count; ++i) {
    const auto* v = static_cast<const HAppVolumeRec*>(set->items[i]);
    records.push_back({v->imageId, v->type, v->left, v->top, v->width, v->height, v->live, v->viewFlag, v->currentView});
  }
  EXPECT_EQ(records, (std::vector<std::vector<int32_t>>{{3509, APP_IMG_REC_VOLUME, 100, 50, 200, 150, 1, 0, 0},
                                                        {3511, APP_IMG_REC_VOLUME, 100, 200, 200, 150, 1, 1, 1}}));
  EXPECT_FLOAT_EQ(set->volume[2].viewValue2, 1.5f) << "the render zoom";
  EXPECT_EQ(set->items[HAppImgSet::kFirstGroup + 1], set->items[1]) << "the views are linked";

  FromContext(DISP_MODE_MAIL_CHANGING, 0x7000, 0);
  FromContext(DISP_MODE_CHANGED_MAIL, 0, reinterpret_cast<intptr_t>(&info));
  EndBatch();
  ImageChangeListener told;
  const struct {
    int32_t layout;
    intptr_t named;
    std::vector<int32_t> expected;  // layout, count, the views' ids
  } choices[] = {{2, 1, {20, 4, 3509, 3510, 3511, 3512}},
                 {1, 2, {19, 2, 3509, 3511}},  // a section with the 3D view
                 {1, 0, {19, 2, 3509, 3511}},  // the 3D view with the first section shown
                 {0, 3, {18, 1, 3512}}};
  for (const auto& c : choices) {
    SCOPED_TRACE(testing::Message() << c.layout << " " << c.named);
    told.volumeSets.clear();
    volume.layout = c.layout;
    volume.PublishMail(VolumeRenderMail::kRenderSelectChanged, 0, c.named);
    EndBatch();
    EXPECT_EQ(told.volumeSets, std::vector<std::vector<int32_t>>{c.expected});
  }
  EXPECT_EQ(proxy.GetImageSet().items[HAppImgSet::kFirstGroup], nullptr) << "one view links nothing";

  volume.layout = 2;
  told.heard.clear();
  volume.PublishMail(2059, 0, 0);
  EndBatch();
  EXPECT_EQ(told.heard, (Heard{{2896, 0}, {2896, 0}})) << "both views refreshed, neither changed";
  told.heard.clear();
  volume.valid[0] = false;
  volume.zoom = 200;
  volume.PublishMail(2059, 0, 0);
  EndBatch();
  EXPECT_EQ(told.heard, (Heard{{2893, 0}, {2896, 0}})) << "the one view shown, zoomed, is the volume";
  proxy.SetStandInDescription(nullptr);
}
