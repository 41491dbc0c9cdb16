// The image menu controller against stand-ins for the display-mode context,
// the UI centre and the soft-key bar: each family of display modes chooses
// its menu live and frozen through its strategy, a change within a family
// keeps or turns the menu by the family's rule, a mode change in progress
// drops every mail but its end, the physio key shows the physio menu only
// while the physio display is on, and the key states and lamps follow the
// record.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HPowerIds.h"
#include "support/DispModeRecordAnswer.h"
#include "zivudid/application/UltraSys/HImgMenuCtrl.h"
#include "zivudid/application/preset/keypresets/HInstallPresetServer.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderFuncSelection.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/imaging/dispmode/HDispModeIds.h"
#include "zivudid/component/imaging/dispmode/HModeObjects.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HImgParaRecordDop.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/imaging/views/HColorZoomParaAreas.h"
#include "zivudid/component/imaging/views/HImgSoftKeyBar.h"
#include "zivudid/component/imaging/views/HMarkLines.h"
#include "zivudid/component/imaging/views/HViewImgQuery.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {

// The display-mode context: answers the record and publishes its mails.
class Context : public DispModeRecordAnswer {
 public:
  // A whole display-mode change, bracketed as the context brackets it.
  void Change() {
    PublishMail(DISP_MODE_MAIL_CHANGING, 0, 0);
    PublishMail(DISP_MODE_CHANGED_MAIL, 0, reinterpret_cast<intptr_t>(&info));
  }
};

// The UI centre: what each function item was last told.
class UiCenter : public HObject {
 public:
  UiCenter() : HObject(nullptr, UI_CENTER_ID) {}
  void OnMail(HMessage& record) override {
    if (record.mailId == UI_MAIL_SET_MASKED) enabled[static_cast<int32_t>(record.data)] = record.param == 0;
    if (record.mailId == UI_MAIL_SET_OFF) {
      const auto* ids = reinterpret_cast<const int32_t*>(record.data);
      for (int32_t i = 0; i < (record.param & 0xFF); ++i) lit[ids[i]] = (record.param >> 8) == 0;
    }
  }
  std::map<int32_t, bool> enabled, lit;
};

// The soft-key bar: the kinds shown, 0 for a release.
class Bar : public HObject, public HImgSoftKeyBar {
 public:
  explicit Bar(HObject* parent) : HObject(parent, 864) { last = this; }
  ~Bar() override { last = nullptr; }
  void ShowSoftKeys(int32_t kind) override { shown.push_back(kind); }
  void ReleaseBar() override { shown.push_back(0); }
  void RefreshBar() override {}
  std::vector<int32_t> shown;
  static inline Bar* last = nullptr;
};

// Answers one mail with a value a case sets.
class Answerer : public HObject {
 public:
  Answerer(int32_t id, int32_t mail) : HObject(nullptr, id), m_mail(mail) {}
  void OnMail(HMessage& record) override {
    if (record.mailId == m_mail) record.result = answer;
  }
  intptr_t answer = 0;

 private:
  int32_t m_mail;
};

// The rendered volume's transmitter and its read side: the controls act on
// section view 3, the volume was captured in the mode a case sets.
class RenderTransmitter : public HObject, public IVolumeRenderQuery {
 public:
  RenderTransmitter() : HObject(nullptr, VolumeRenderMail::kRenderTransmitterId) {}
  void OnMail(HMessage& record) override {
    if (record.mailId == IMG_MAIL_QUERY_PROXY && record.param == kProxyKind)
      record.result = reinterpret_cast<intptr_t>(static_cast<const IVolumeRenderQuery*>(this));
  }
  void GetTextureWords(int32_t (&)[kTextureWords]) const override {}
  int32_t GetRenderSelect() const override { return 3; }
  int32_t GetCaptureMode() const override { return captureMode; }
  int32_t GetLayoutSelect() const override { return 1; }
  int32_t GetViewDirection() const override { return 0; }
  int32_t GetViewRotation() const override { return 0; }
  int32_t GetZoom() const override { return 100; }
  bool IsRenderValid(int32_t) const override { return true; }
  bool GetRenderRect(int32_t, int32_t (&)[4]) const override { return false; }
  bool QueryValue(int32_t, int32_t*) const override { return false; }
  int32_t captureMode = 0;
};

class ImageMenuCtrlTest : public testing::Test {
 protected:
  ImageMenuCtrlTest() {
    SetImgSoftKeyBarMaker([](HObject* parent) -> HImgSoftKeyBar* { return new Bar(parent); });
    b.GetParaRec().colorMode = 0;
    bSlot.BindImage(&b);
    pwSlot.BindImage(&pw);
    bSlot.SetLive(true);
    pwSlot.SetLive(true);
  }
  ~ImageMenuCtrlTest() override { SetImgSoftKeyBarMaker(nullptr); }

  void Start() { ctrl = std::make_unique<HImgMenuCtrl>(nullptr); }
  // One B image shown and controlled.
  void SingleB(int32_t modeId, bool frozen = false) {
    context.info = {};
    context.info.modeId = modeId;
    context.info.frozen = frozen;
    context.info.shown2DCount = context.info.active2DCount = 1;
    context.info.shown2D[0] = context.info.active2D[0] = &bSlot;
  }
  void WithPw(int32_t tdiMode) {
    HDopDispParaRec d = pw.GetDispParaRec();
    d.tdiMode = tdiMode;
    pw.ApplyDispParaRec(d);
    context.info.pwShown = 1;
    context.info.pwImg = &pwSlot;
  }
  int32_t Kind() const { return ctrl->GetMenuKind(); }
  int32_t LastBarKind() const { return Bar::last && !Bar::last->shown.empty() ? Bar::last->shown.back() : -100; }
  void Publish(int32_t from, int32_t mail, intptr_t data) {
    HObject sender(nullptr, from);
    sender.PublishMail(mail, 0, data);
  }
  intptr_t Send(int32_t mail, intptr_t data) {
    HObject sender;
    return sender.SendMail(HImgMenuCtrl::kObjectId, mail, 0, data);
  }

  Context context;
  UiCenter ui;
  HBCImg b{nullptr, 60001};
  HPwImg pw{nullptr};
  HModeImage bSlot{nullptr, "b", 60001, HModeImage::kBC};
  HModeImage pwSlot{nullptr, "pw", HPwImg::kObjectId, HModeImage::kPw};
  HModeImage plain{nullptr, "plain", 60002, HModeImage::kBC};
  std::unique_ptr<HImgMenuCtrl> ctrl;
};

TEST_F(ImageMenuCtrlTest, EachFamilyOfDisplayModesChoosesItsMenuLiveAndFrozen) {
  struct Case {
    std::string what;
    int32_t modeId;
    bool frozen;
    int32_t colour;  // of the B image
    int32_t tdiMode;  // -1: no PW image
    int32_t volumeFunction;
    HImgMenuCtrl::Family family;
    int32_t kind;
  };
  const Case cases[] = {
      {"live B", 4353, false, 0, -1, 0, HImgMenuCtrl::kB, 1},
      {"live B with colour", 4353, false, 1, -1, 0, HImgMenuCtrl::kB, 7},
      {"live B with power", 4624, false, 2, -1, 0, HImgMenuCtrl::kB, 8},
      {"live B with tissue velocity", 4353, false, 3, -1, 0, HImgMenuCtrl::kB, 20},
      {"frozen B", 4353, true, 1, -1, 0, HImgMenuCtrl::kB, 10},
      {"live M", 8193, false, 0, -1, 0, HImgMenuCtrl::kM, 2},
      {"frozen M", 12288, true, 0, -1, 0, HImgMenuCtrl::kM, 10},
      {"live PW", 16388, false, 0, 0, 0, HImgMenuCtrl::kPw, 3},
      {"live PW with TVD", 16388, false, 0, 1, 0, HImgMenuCtrl::kPw, 23},
      {"frozen PW", 16397, true, 0, 0, 0, HImgMenuCtrl::kPw, 10},
      {"live CW", 20484, false, 0, -1, 0, HImgMenuCtrl::kCw, 5},
      {"live anatomical M", 40960, false, 0, -1, 0, HImgMenuCtrl::kAm, 18},
      {"live wide-view capture", 32768, false, 0, -1, 0, HImgMenuCtrl::kWideViewCapture, 11},
      {"wide-view reconstruction", 32769, true, 0, -1, 0, HImgMenuCtrl::kWideViewReconstruct, 12},
      {"wide-view frame browse", 32770, true, 0, -1, 0, HImgMenuCtrl::kWideViewBrowse, 13},
      {"live contrast", 36865, false, 0, -1, 0, HImgMenuCtrl::kContrast, 16},
      {"contrast time-intensity", 36866, false, 0, -1, 0, HImgMenuCtrl::kNull, 0},
      {"volume preview", 28674, false, 0, -1, 0, HImgMenuCtrl::kVolumePreview, 27},
      {"volume render, B function", 28672, false, 0, -1, 0, HImgMenuCtrl::kVolumeRender, 34},
      {"volume render, function without a menu", 28672, false, 0, -1, 4, HImgMenuCtrl::kVolumeRender, -1},
      {"volume render, function that keeps the menu", 28672, true, 0, -1, 7, HImgMenuCtrl::kVolumeRender, 0},
      {"volume ROI reset", 28675, true, 0, -1, 0, HImgMenuCtrl::kVolumeResetRoi, 35},
  };
  Answerer selection(HVolumeRenderFuncSelectionCtrl::kObjectId, HVolumeRenderFuncSelectionCtrl::kSelectMail);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    context.info = {};
    Start();
    SingleB(c.modeId, c.frozen);
    b.GetParaRec().colorMode = c.colour;
    if (c.tdiMode >= 0) WithPw(c.tdiMode);
    selection.answer = c.volumeFunction;
    context.Change();
    EXPECT_EQ(ctrl->GetCurrentFamily(), c.family);
    EXPECT_EQ(Kind(), c.kind);
    EXPECT_EQ(LastBarKind(), c.kind) << "the bar is asked for the kind's soft keys";
    ctrl.reset();
  }
}

TEST_F(ImageMenuCtrlTest, AFrozenBWhoseControlImageHasNothingToShowReleasesTheBar) {
  Start();
  SingleB(4353, true);
  context.info.active2D[0] = context.info.shown2D[0] = &plain;  // not live, no cine
  context.Change();
  EXPECT_EQ(Kind(), 0);
  EXPECT_EQ(LastBarKind(), 0);
  EXPECT_FALSE(ui.enabled[53378]) << "no inspected image, so no B key";
}

TEST_F(ImageMenuCtrlTest, AChangeWithinAFamilyKeepsOrTurnsTheMenuByTheFamilysRule) {
  Start();
  // PW beside B with the B side active: the colour menu follows the B
  // image's colour kind into tissue velocity without a new choice.
  SingleB(16392);
  WithPw(0);
  b.GetParaRec().colorMode = 1;
  context.Change();
  ASSERT_EQ(Kind(), 3);
  Publish(B_TRANSMITTER_ID, CPARA_CHANGE_IMAGE_SET, 1);
  ASSERT_EQ(Kind(), 7) << "the colour key's menu";
  b.GetParaRec().colorMode = 3;
  context.info.modeId = 16393;
  context.Change();
  EXPECT_EQ(Kind(), 20);
  EXPECT_EQ(ctrl->GetCurrentFamily(), HImgMenuCtrl::kPw);
  // The spectrum side active with PW's menu: TVD turns it to TVD's.
  context.info.modeId = 16388;
  context.Change();
  ASSERT_EQ(Kind(), 3) << "another menu than PW's or TVD's takes a new choice";
  WithPw(1);
  context.info.modeId = 16389;
  context.Change();
  EXPECT_EQ(Kind(), 23);
  // M beside B keeps the colour menu from 8193 to 8194.
  SingleB(8193);
  context.info.shownMCount = 1;
  context.info.shownM[0] = &plain;
  context.Change();
  ASSERT_EQ(Kind(), 2);
  Publish(M_TRANSMITTER_ID, MARK_CHANGE_COLOR_M_KIND, 1);
  ASSERT_EQ(Kind(), 7);
  context.info.modeId = 8194;
  context.Change();
  EXPECT_EQ(Kind(), 7);
  EXPECT_EQ(LastBarKind(), 7);
  // A parameter change of another family is not heard: the M strategy
  // took the B image's colour mail with it when it left.
  SingleB(4353);
  b.GetParaRec().colorMode = 0;
  context.Change();
  ASSERT_EQ(ctrl->GetCurrentFamily(), HImgMenuCtrl::kB);
  Publish(M_TRANSMITTER_ID, MARK_CHANGE_COLOR_M_KIND, 2);
  EXPECT_EQ(Kind(), 1);
}

TEST_F(ImageMenuCtrlTest, AModeChangeInProgressDropsEveryMailButItsEnd) {
  SingleB(4353);
  Start();
  ASSERT_EQ(Kind(), 1) << "the mode already shown at start";
  Publish(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_CHANGING, 0);
  Send(HImgMenuCtrl::kMenuKindMail, 7);
  Publish(B_TRANSMITTER_ID, CPARA_CHANGE_IMAGE_SET, 2);
  Publish(DISP_MODE_CONTEXT_ID, FREEZE_MAIL_ANNOUNCE, 1);
  EXPECT_EQ(Kind(), 1);
  Publish(DISP_MODE_CONTEXT_ID, DISP_MODE_CHANGED_MAIL, reinterpret_cast<intptr_t>(&context.info));
  EXPECT_EQ(Kind(), 1);
  // Afterwards the keys are heard again; the M key with only an
  // anatomical M image asks for anatomical M's menu.
  Send(HImgMenuCtrl::kMenuKindMail, 7);
  EXPECT_EQ(Kind(), 7);
  context.info.amShown = 1;
  context.info.amImg = &plain;
  Send(HImgMenuCtrl::kMenuKindMail, 2);
  EXPECT_EQ(Kind(), 18);
  EXPECT_EQ(LastBarKind(), 18);
}

TEST_F(ImageMenuCtrlTest, ThePhysioKeyShowsThePhysioMenuOnlyWhileThePhysioDisplayIsOn) {
  HECGImgParaRec ecgPara;
  HECGDispParaRec ecgDisp;
  HECGImgQueryProxy proxy(nullptr, ecgPara, ecgDisp);
  Answerer ecg(DispModeIds::kEcgTransmitter, IMG_MAIL_QUERY_PROXY);
  ecg.answer = reinterpret_cast<intptr_t>(static_cast<const HImgQueryProxy*>(&proxy));
  SingleB(4353);
  Start();
  Publish(PHYSIO_FUNC_MONITOR_ID, MAIL_PHYSIO_MODULE_PRESENT, 1);
  EXPECT_TRUE(ctrl->IsPhysioPresent());
  EXPECT_TRUE(ui.enabled[53698]);
  constexpr int32_t kPhysioKey = 25261;
  Send(kPhysioKey, 0);
  EXPECT_EQ(Kind(), 1) << "the physio display is off: the B menu again";
  ecgDisp.display = 1;
  Send(kPhysioKey, 0);
  EXPECT_EQ(Kind(), 25);
  EXPECT_EQ(LastBarKind(), 25);
  // A freeze within the physio menu leaves it for the frozen one.
  context.info.frozen = 1;
  context.Change();
  EXPECT_EQ(Kind(), 10);
  Publish(PHYSIO_FUNC_MONITOR_ID, MAIL_PHYSIO_MODULE_PRESENT, 0);
  EXPECT_FALSE(ui.enabled[53698]);
}

TEST_F(ImageMenuCtrlTest, TheKeysAndLampsFollowTheDisplayModeRecord) {
  struct Case {
    std::string what;
    int32_t modeId;
    bool frozen;
    int32_t colour;
    int32_t tdiMode;  // -1: no PW image
    bool am, contrast;
    std::map<int32_t, bool> enabled, lit;
  };
  const Case cases[] = {
      {"live single B", 4353, false, 0, -1, false, false,
       {{53378, true}, {53380, false}, {53381, false}, {53566, false}, {53567, false}, {53515, false},
        {53379, false}, {53382, false}, {53253, true}, {53559, true}},
       {{53280, true}, {53275, false}, {53270, false}, {53572, false}}},
      {"frozen single B with colour", 4353, true, 1, -1, false, false,
       {{53378, true}, {53380, true}, {53381, false}},
       {{53280, true}, {53275, true}, {53281, false}}},
      {"frozen contrast", 36865, true, 0, -1, false, true, {{53515, true}, {53378, false}}, {}},
      {"frozen wide-view reconstruction", 32769, true, 0, -1, false, false, {{53378, false}}, {{53280, false}}},
      {"anatomical M", 40960, false, 0, -1, true, false, {{53559, true}, {53253, false}, {53379, true}},
       {{53559, true}, {53270, true}}},
      {"frozen compare", 45056, true, 0, -1, false, false, {{53253, false}}, {{53719, true}}},
      {"live PW with TVD", 16388, false, 0, 1, false, false, {{53616, true}, {53382, false}, {53559, false}},
       {{53572, true}, {53279, true}}},
      {"frozen PW with TVD", 16388, true, 0, 1, false, false, {{53616, true}}, {{53572, false}}},
      {"volume render", 28672, true, 0, -1, false, false,
       {{53437, true}, {53762, true}, {53764, true}, {53378, true}}, {}},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SingleB(c.modeId, c.frozen);
    b.GetParaRec().colorMode = c.colour;
    if (c.tdiMode >= 0) WithPw(c.tdiMode);
    context.info.amShown = c.am;
    context.info.amImg = c.am ? &plain : nullptr;
    context.info.contrastShown = c.contrast;
    context.info.volumeRenderShown = c.modeId == 28672;
    ui.enabled.clear();
    ui.lit.clear();
    context.Change();
    for (const auto& [id, on] : c.enabled) {
      ASSERT_TRUE(ui.enabled.contains(id)) << id << " was not sent";
      EXPECT_EQ(ui.enabled[id], on) << id;
    }
    for (const auto& [id, on] : c.lit) {
      ASSERT_TRUE(ui.lit.contains(id)) << id << " was not sent";
      EXPECT_EQ(ui.lit[id], on) << id;
    }
  }
  // The spectrum's automatic calculation switched while a PW image is shown.
  Publish(PW_TRANSMITTER_ID, 2342, 1);
  EXPECT_FALSE(ui.lit[53460]) << "no PW image in the volume display";
  SingleB(16388);
  WithPw(0);
  context.Change();
  Publish(PW_TRANSMITTER_ID, 2342, 1);
  EXPECT_TRUE(ui.lit[53460]);
  // Its end unlights the eight mode lamps.
  ui.lit[53280] = true;
  ctrl.reset();
  for (int32_t id : {53280, 53275, 53281, 53270, 53279, 53274, 53252, 53253}) EXPECT_FALSE(ui.lit[id]) << id;
}

// The render display's titles and its menu follow how the volume was
// captured (static 3D, 4D, freehand), whichever view the controls act on.
TEST_F(ImageMenuCtrlTest, TheRenderDisplaysTitlesFollowTheCaptureMode) {
  struct Case {
    int32_t captureMode;
    bool static3D, fourD, freehand;
    int32_t liveKind;
  } cases[] = {{0, true, false, false, 28}, {1, false, true, false, 30}, {2, false, false, true, 29}};
  RenderTransmitter render;
  Answerer selection(HVolumeRenderFuncSelectionCtrl::kObjectId, HVolumeRenderFuncSelectionCtrl::kSelectMail);
  selection.answer = HVolumeRenderFuncSelectionCtrl::kRender;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.captureMode);
    render.captureMode = c.captureMode;
    Start();
    SingleB(28672, true);
    context.info.volumeRenderShown = 1;
    ui.enabled.clear();
    context.Change();
    EXPECT_EQ(ui.enabled[53766], c.static3D);
    EXPECT_EQ(ui.enabled[53767], c.fourD);
    EXPECT_EQ(ui.enabled[53768], c.fourD) << "the 4D freeze function";
    EXPECT_EQ(ui.enabled[53765], c.freehand);
    SingleB(28672, false);
    context.info.volumeRenderShown = 1;
    context.Change();
    EXPECT_EQ(LastBarKind(), c.liveKind) << "the render function's menu";
    ctrl.reset();
  }
}

}  // namespace
