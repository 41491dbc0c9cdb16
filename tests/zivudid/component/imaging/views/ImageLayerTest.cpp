// The display-format mail rebuilds the image layer's views: the format's
// views under their fixed ids, their parameter areas stacked in the column,
// and the two zoom views.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "FakeViewImage.h"
#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/image/HImgParaRecord.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeObserver.h"
#include "zivudid/application/UltraSys/SysCtrl/HIdentifiableVariant.h"
#include "src/kernel/HStateMails.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/views/HHeartRateMark.h"
#include "zivudid/component/imaging/views/HImageLayer.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HTimeLineViews.h"
#include "zivudid/framework/simulator/HDockGraphGroup.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

std::vector<HObject*> Children(HObject* parent) {
  std::vector<HObject*> children;
  for (auto it = ChildrenBegin(parent); it != ChildrenEnd(parent); ++it) children.push_back(*it);
  return children;
}

class ImageLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetObjectIds();
    HLayoutInfoFile::Instance().Clear();
    layer = std::make_unique<HImageLayer>(nullptr, IMAGE_LAYER_ID);
  }
  void TearDown() override {
    layer.reset();
    HLayoutInfoFile::Instance().Clear();
  }

  void Publish(const HDispFormatInfo& info) {
    HObject state;
    state.PublishMail(DISP_FORMAT_MAIL, 0, reinterpret_cast<intptr_t>(&info));
  }
  // A record of the code whose every other slot names an image.
  static HDispFormatInfo Record(int32_t code) {
    HDispFormatInfo info;
    info.slots[0] = code;
    for (int32_t i = 1; i < HDispFormatInfo::kSlots; ++i) info.slots[i] = 7000 + i;
    return info;
  }
  // The layer's children with fixed ids that the format made, in creation
  // order (the index panel stays through every format; its own test checks
  // it).
  std::vector<int32_t> ChildIds() const {
    std::vector<int32_t> ids;
    for (HObject* c : Children(layer.get()))
      if (c->GetObjectId() > 0 && c->GetObjectId() != HMITIPanelCtrl::kObjectId &&
          c->GetObjectId() != HHeartRateMark::kObjectId && c->GetObjectId() != HImageLayer::kFreezeMarkId)
        ids.push_back(c->GetObjectId());
    return ids;
  }
  HDockGraphGroup* Column() const {
    for (HObject* c : Children(layer.get()))
      if (auto* dock = dynamic_cast<HDockGraphGroup*>(c); dock && c->GetObjectId() == -1) return dock;
    return nullptr;
  }
  // Ids of the views whose parameter areas lie in the column, in order.
  std::vector<int32_t> DockedViewIds() const {
    std::vector<int32_t> ids;
    if (HDockGraphGroup* column = Column())
      for (HDockGraphGroup* area : column->Docked()) ids.push_back(area->GetParent()->GetObjectId());
    return ids;
  }
  bool AskHasB() const {
    HChildMessage ask{0, IMAGE_LAYER_NOTIFY_HAS_B, 0, 0, 0};
    layer->OnChildNotify(ask);
    return ask.result != 0;
  }
  template <class View>
  const View* ViewAt(int32_t id) const {
    return dynamic_cast<const View*>(FindObjectById(id));
  }

  std::unique_ptr<HImageLayer> layer;
};

TEST_F(ImageLayerTest, EachFormatMakesItsViewsInOrderThenBothZoomViews) {
  struct Case {
    int32_t code;
    std::vector<int32_t> views;
    bool hasB;
  };
  const Case cases[] = {
      {0, {3762, 3841}, true},
      {1, {3763, 3842, 3764, 3843}, true},
      {2, {3765, 3842, 3766, 3843, 3767, 3844, 3768, 3845}, true},
      {3, {3773}, false},
      {4, {3774}, false},
      {5, {3818}, false},
      {6, {3769, 3771}, true},
      {7, {3775, 3776}, true},
      {8, {3775, 3776}, true},
      {9, {3780}, false},
      {11, {3833}, false},
      {12, {3763, 3842, 3764}, false},
      {13, {3762, 3841}, false},
      {14, {3892, 3893}, true},
      {15, {3894}, false},
      {16, {3769, 3771, 3770, 3772}, true},
      {17, {3763, 3842, 3764, 3843}, true},
      {18, {3762, 3841}, true},
      {19, {3763, 3842, 3764}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("format " + std::to_string(c.code));
    Publish(Record(c.code));
    std::vector<int32_t> expected = c.views;
    expected.push_back(POST_ZOOM_VIEW_ID);
    expected.push_back(SCAN_ZOOM_VIEW_ID);
    EXPECT_EQ(ChildIds(), expected);
    EXPECT_EQ(AskHasB(), c.hasB);
    for (int32_t id : expected) EXPECT_NE(FindObjectById(id), nullptr);
  }
  EXPECT_EQ(layer->GetRefusedFormats(), 0);
}

TEST_F(ImageLayerTest, AFormatWithoutLayoutingLeavesNoViewsAndIsLogged) {
  Publish(Record(0));
  for (int32_t code : {10, 20, -1}) {
    SCOPED_TRACE(code);
    testing::internal::CaptureStderr();
    Publish(Record(code));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("display format " + std::to_string(code)),
              std::string::npos);
    // Only the overlay items stay.
    EXPECT_EQ(Children(layer.get()),
              (std::vector<HObject*>{layer->GetPowerLabel(), layer->GetProbeLabel(), layer->GetMitiPanel(),
                                     layer->GetExamLabel(), layer->GetFreezeMark()}));
    EXPECT_EQ(FindObjectById(3762), nullptr);
    EXPECT_FALSE(AskHasB());
  }
  EXPECT_EQ(layer->GetRefusedFormats(), 3);
}

TEST_F(ImageLayerTest, ASecondMailRebuildsEveryViewAndTheColumn) {
  const HDispFormatInfo info = Record(0);
  Publish(info);
  Publish(info);
  EXPECT_EQ(ChildIds(), (std::vector<int32_t>{3762, 3841, 3852, 3853}));
  // One column, holding the new views' areas only.
  int32_t columns = 0;
  for (HObject* c : Children(layer.get()))
    columns += c->GetObjectId() == -1 && dynamic_cast<HDockGraphGroup*>(c) ? 1 : 0;
  EXPECT_EQ(columns, 1);
  EXPECT_EQ(DockedViewIds(), (std::vector<int32_t>{3762, 3841}));
}

// An image about to go takes the format's views along (they share one
// column); a mail for an image no view shows changes nothing.
TEST_F(ImageLayerTest, AnImageThatGoesTakesTheFormatsViewsAlong) {
  Publish(Record(1));
  const std::vector<int32_t> shown = ChildIds();
  HObject mode;
  mode.SendMail(IMAGE_LAYER_ID, IMAGE_LAYER_MAIL_DROP_VIEW, 0, 7099);
  EXPECT_EQ(ChildIds(), shown);
  mode.SendMail(IMAGE_LAYER_ID, IMAGE_LAYER_MAIL_DROP_VIEW, 0, 7002);
  EXPECT_EQ(ChildIds(), std::vector<int32_t>{});
  EXPECT_EQ(Column(), nullptr);
  EXPECT_FALSE(AskHasB());
  Publish(Record(1));
  EXPECT_EQ(ChildIds().size(), shown.size());
  EXPECT_TRUE(AskHasB());
}

TEST_F(ImageLayerTest, TheColumnSitsWhereTheLayoutFileSays) {
  Publish(Record(3));
  ASSERT_NE(Column(), nullptr);
  EXPECT_EQ(Column()->GetX(), 0);
  EXPECT_EQ(Column()->GetY(), 0);
  EXPECT_EQ(Column()->GetWidth(), 0);
  HLayoutInfoFile::Instance().SetValue("PARAM_AREA_POSI_X", 1200);
  HLayoutInfoFile::Instance().SetValue("PARAM_AREA_POSI_Y", 90);
  HLayoutInfoFile::Instance().SetValue("PARAM_AREA_DOCK_WIDTH", 160);
  Publish(Record(0));
  EXPECT_EQ(Column()->GetX(), 1200);
  EXPECT_EQ(Column()->GetY(), 90);
  EXPECT_EQ(Column()->GetWidth(), 160);
}

TEST_F(ImageLayerTest, TwoBFormatsDockTheActiveSidesAreas) {
  struct Case {
    int32_t code;
    uint8_t activeParamsOnly, leftActive;
    std::vector<int32_t> docked;
    bool rightHasColorBar;
  };
  const Case cases[] = {
      {1, 0, 1, {3763, 3842, 3764, 3843}, false},
      {1, 0, 0, {3763, 3842, 3764, 3843}, true},
      {1, 1, 0, {3764, 3843}, true},
      {1, 1, 1, {3763, 3842}, false},
      // Bi-plane keeps the left side's areas whichever side is active.
      {17, 1, 0, {3763, 3842}, true},
  };
  HLayoutInfoFile::Instance().SetValue("COMBO_BAR_TOP", 300);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.activeParamsOnly) + std::to_string(c.leftActive));
    HDispFormatInfo info = Record(c.code);
    info.activeParamsOnly = c.activeParamsOnly;
    info.leftActive = c.leftActive;
    Publish(info);
    EXPECT_EQ(DockedViewIds(), c.docked);
    const auto* left = ViewAt<HBImageView>(3763);
    const auto* right = ViewAt<HBImageView>(3764);
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->GetLayout().watchBothBImages, c.leftActive != 0);
    EXPECT_EQ(right->GetLayout().colorBar.colorBar.y == 320, c.rightHasColorBar);
    EXPECT_EQ(right->GetLayout().colorBarShown, c.rightHasColorBar && c.code == 1);
  }
}

// The contrast pair stands as two B pictures: the tissue picture on the
// side its record gives, the contrast picture on the other, the left one
// watching both and their values in the column; in the review each one's
// cine bar stands under its small picture.
TEST_F(ImageLayerTest, TheContrastPairPutsTheTissuePictureOnItsSide) {
  struct Case {
    int32_t code;
    int32_t tissueLeft;
    int32_t left, right;
    int16_t leftBarY, rightBarX;
  };
  const Case cases[] = {
      {12, 1, 7001, 7002, 550, 540}, {12, 0, 7002, 7001, 550, 540}, {19, 1, 7001, 7002, 300, 540},
      {19, 0, 7002, 7001, 300, 540}};
  for (auto [key, value] : {std::pair<const char*, int32_t>{"CineBarPos_DualB_Left_Y", 550},
                            {"CineBarPos_DualB_Right_X", 540}, {"CineBarPos_QuadB_LT_Y", 300},
                            {"CineBarPos_QuadB_RT_X", 540}})
    HLayoutInfoFile::Instance().SetValue(key, value);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.tissueLeft));
    HDispFormatInfo info = Record(c.code);
    info.slots[7] = c.tissueLeft;
    Publish(info);
    const auto* left = ViewAt<HBImageView>(3763);
    const auto* right = ViewAt<HBImageView>(3764);
    const auto* ecg = ViewAt<HEcgImageView>(3842);
    ASSERT_TRUE(left && right && ecg);
    EXPECT_EQ(left->GetImgId(), c.left);
    EXPECT_EQ(right->GetImgId(), c.right);
    EXPECT_EQ(ecg->GetImgId(), 7006);
    EXPECT_TRUE(left->GetLayout().watchBothBImages);
    EXPECT_EQ(left->GetLayout().cineBar.y, c.leftBarY);
    EXPECT_EQ(right->GetLayout().cineBar.x, c.rightBarX);
    EXPECT_EQ(DockedViewIds(), (std::vector<int32_t>{3763, 3842, 3764}));
  }
  // The contrast picture alone: a single-B view of it and its ECG strip.
  Publish(Record(13));
  const auto* single = ViewAt<HBImageView>(3762);
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->GetImgId(), 7001);
  EXPECT_EQ(DockedViewIds(), (std::vector<int32_t>{3762, 3841}));
}

// The left picture of every side-by-side display (two B, bi-plane, contrast
// and its review) has its depth numbers just outside its left edge, where
// the shared legend place lies: its legend, and the right picture's that
// shares it, stand just inside the picture instead; a layout file without
// that place keeps the shared one. The review's pictures are half as high,
// and so is its legend's bar, the lower label following the bar's end.
TEST_F(ImageLayerTest, TheSideBySideLegendStandsInsideTheLeftPicture) {
  struct Case {
    int32_t code;
    int32_t insideKey;
    int16_t left;
    uint16_t barHeight;
  };
  const Case cases[] = {{17, 178, 178, 256}, {1, 178, 178, 256}, {12, 178, 178, 256}, {19, 178, 178, 128},
                        {17, 0, 140, 256},   {1, 0, 140, 256},   {19, 0, 140, 128}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.insideKey));
    HLayoutInfoFile& file = HLayoutInfoFile::Instance();
    file.Clear();
    for (const auto& [key, value] :
         std::initializer_list<std::pair<const char*, int32_t>>{{"COMBO_BAR_LEFT", 140},
                                                                {"COMBO_BAR_TOP", 100},
                                                                {"COLOR_BAR_WIDTH", 16},
                                                                {"GRAY_BAR_WIDTH", 8},
                                                                {"COLOR_BAR_HEIGHT", 256},
                                                                {"COLOR_BAR_LABEL_WIDTH", 36},
                                                                {"COLOR_BAR_LABEL_HEIGHT", 20},
                                                                {"BBWinHeight", 480},
                                                                {"FourB_WinHeight", 240},
                                                                {"BBLeftColorLevelBarStartX", c.insideKey}})
      file.SetValue(key, value);
    HDispFormatInfo info = Record(c.code);
    info.leftActive = 0;
    Publish(info);
    // The contrast displays keep the legend on the left picture alone.
    const bool contrast = c.code == 12 || c.code == 19;
    for (int32_t id : contrast ? std::vector<int32_t>{3763} : std::vector<int32_t>{3763, 3764}) {
      const auto* view = ViewAt<HBImageView>(id);
      ASSERT_NE(view, nullptr) << id;
      const HColorBarLayout& bars = view->GetLayout().colorBar;
      EXPECT_EQ(bars.colorBar.x, c.left) << id;
      EXPECT_EQ(bars.grayBar.x, c.left + bars.colorBar.width) << id;
      EXPECT_EQ(bars.topLabel.x, c.left) << id;
      EXPECT_EQ(bars.bottomLabel.x, c.left) << id;
      EXPECT_EQ(bars.colorBar.height, c.barHeight) << id;
      EXPECT_EQ(bars.grayBar.height, c.barHeight) << id;
      EXPECT_EQ(bars.colorBar.y, 120) << id;
      EXPECT_EQ(bars.bottomLabel.y, 120 + c.barHeight) << id;
    }
  }
}

TEST_F(ImageLayerTest, TitlesComeFromTheBImagesFaces) {
  FakeViewImage left(7001, 0), right(7002, 0);
  left.face.number = 3;
  right.face.number = 4;
  Publish(Record(1));
  EXPECT_EQ(ViewAt<HBImageView>(3763)->GetLayout().bParams.title.text, "[B3]");
  EXPECT_EQ(ViewAt<HBImageView>(3764)->GetLayout().bParams.title.text, "[B4]");
  EXPECT_EQ(ViewAt<HBImageView>(3763)->GetLayout().markPwImageId, 7005);
  // The docked block shows the title as its caption.
  auto* leftArea = dynamic_cast<HParaArea*>(Column()->Docked().at(0));
  ASSERT_TRUE(leftArea && leftArea->GetCaption());
  EXPECT_EQ(std::string(leftArea->GetCaption()->GetText()), "[B3]");
  EXPECT_EQ(ViewAt<HBImageView>(3763)->GetLayout().markCwImageId, 7004);

  // Without the right image and its ECG image only the left pair stands.
  HDispFormatInfo info = Record(1);
  info.slots[2] = info.slots[7] = 0;
  Publish(info);
  EXPECT_EQ(ChildIds(), (std::vector<int32_t>{3763, 3842, 3852, 3853}));

  // A bi-plane probe names its plane.
  for (auto [plane, title] : {std::pair{1, "Transverse"}, std::pair{0, "Sagittal"}}) {
    left.face.plane = plane;
    Publish(Record(18));
    EXPECT_EQ(ViewAt<HBImageView>(3762)->GetLayout().bParams.title.text, title);
  }
  // An image without a face keeps the default title.
  HDispFormatInfo lone = Record(18);
  lone.slots[1] = 7100;
  Publish(lone);
  EXPECT_EQ(ViewAt<HBImageView>(3762)->GetLayout().bParams.title.text, "[B]");
}

TEST_F(ImageLayerTest, TraceLabelsSitAroundTheTraceByVariant) {
  FakeViewImage pw(7002, IMG_PROXY_PW);
  pw.face.x = 100;
  pw.face.y = 300;
  pw.face.height = 200;
  struct Case {
    int32_t variant;
    int32_t label1X;
    int32_t scaleValue3;
    bool traceFlag;
  };
  for (const Case& c : {Case{0, 108, 30, true}, Case{1, 108, 18, true}, Case{2, 140, 30, false}}) {
    SCOPED_TRACE(c.variant);
    HDispFormatInfo info = Record(7);
    info.slots[5] = c.variant;
    Publish(info);
    const auto& trace = ViewAt<HPwImageView>(3776)->GetLayout();
    EXPECT_EQ(trace.label1.x, c.label1X);
    EXPECT_EQ(trace.label1.y, 278);
    EXPECT_EQ(trace.label2.x, c.label1X + 43);
    EXPECT_EQ(trace.label3.x, 108);
    EXPECT_EQ(trace.label3.y, 502);
    EXPECT_EQ(trace.traceAxis.scale.value3, c.scaleValue3);
    EXPECT_EQ(trace.traceAxis.traceFlag, c.traceFlag);
    EXPECT_FALSE(trace.grayScale.visible);
    EXPECT_FALSE(ViewAt<HBImageView>(3775)->GetLayout().angleItem.visible);
  }
}

TEST_F(ImageLayerTest, AnUnknownMBVariantKeepsTheDefaultLayouts) {
  HLayoutInfoFile::Instance().SetValue("CineBarPos_1D2D_LR_2D_X", 33);
  HDispFormatInfo info = Record(6);
  info.slots[5] = 3;
  Publish(info);
  const HBImageViewLayout defaults;
  const auto& b = ViewAt<HBImageView>(3769)->GetLayout();
  EXPECT_EQ(b.cineBar.x, 0);
  EXPECT_EQ(b.markMImageId, 0);
  EXPECT_TRUE(b.colorBar.colorBar.visible);
  EXPECT_EQ(ViewAt<HMImageView>(3771)->GetLayout().mParams.visible, true);
  info.slots[5] = 0;
  Publish(info);
  EXPECT_EQ(ViewAt<HBImageView>(3769)->GetLayout().cineBar.x, 33);
  EXPECT_EQ(ViewAt<HBImageView>(3769)->GetLayout().depthAxis.rightOffset, -18);
  EXPECT_FALSE(ViewAt<HMImageView>(3771)->GetLayout().mParams.visible);
  EXPECT_EQ(defaults.depthAxis.rightOffset, 0);
}

// The index panel at its layout keys shows the text a view tells it, keeps
// it through a new format, and hides and shows by the published mail while
// still taking new texts.
TEST_F(ImageLayerTest, TheIndexPanelShowsTheViewsTextAndOutlivesEveryFormat) {
  layer.reset();
  HLayoutInfoFile::Instance().SetValue("MITI_POSI_X", 560);
  HLayoutInfoFile::Instance().SetValue("MITI_POSI_Y", 5);
  HLayoutInfoFile::Instance().SetValue("MITI_WIDTH", 220);
  HLayoutInfoFile::Instance().SetValue("MITI_HEIGHT", 20);
  for (const auto& [key, value] : {std::pair{"HEARTRATEMARK_POSI_X", 740}, std::pair{"HEARTRATEMARK_POSI_Y", 30},
                                   std::pair{"HEARTRATEMARK_WIDTH", 60}, std::pair{"HEARTRATEMARK_HEIGHT", 18}})
    HLayoutInfoFile::Instance().SetValue(key, value);
  layer = std::make_unique<HImageLayer>(nullptr, IMAGE_LAYER_ID);
  HMITIPanelCtrl* panel = layer->GetMitiPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(FindObjectById(HMITIPanelCtrl::kObjectId), panel);
  EXPECT_EQ(panel->GetX(), 560);
  EXPECT_EQ(panel->GetY(), 5);
  EXPECT_EQ(panel->GetWidth(), 220);
  EXPECT_EQ(panel->GetHeight(), 20);

  auto tell = [&](const char* text) {
    HMitiRecord record;
    std::strncpy(record.text, text, sizeof record.text - 1);
    HChildMessage notice{0, VIEW_NOTIFY_MITI, 0, reinterpret_cast<intptr_t>(&record), 0};
    layer->OnChildNotify(notice);
  };
  tell("MI 1.1 TIS 0.4 TIB 0.2 ");
  EXPECT_STREQ(panel->GetText(), "MI 1.1 TIS 0.4 TIB 0.2 ");
  // The first change set, even an empty one, makes the heart-rate mark at
  // its layout keys; it too outlives every format.
  EXPECT_EQ(layer->GetHeartRateMark(), nullptr);
  HChangeSet none;
  HObject changes;
  changes.SendMail(IMAGE_LAYER_ID, CHANGE_SET_MAIL, 0, reinterpret_cast<intptr_t>(&none));
  HHeartRateMark* heart = layer->GetHeartRateMark();
  ASSERT_NE(heart, nullptr);
  EXPECT_EQ(heart->GetX(), 740);
  EXPECT_EQ(heart->GetY(), 30);
  EXPECT_EQ(heart->GetWidth(), 60);
  EXPECT_EQ(heart->GetHeight(), 18);
  changes.SendMail(IMAGE_LAYER_ID, CHANGE_SET_MAIL, 0, reinterpret_cast<intptr_t>(&none));
  EXPECT_EQ(layer->GetHeartRateMark(), heart) << "made once";
  Publish(Record(1));
  Publish(Record(3));
  EXPECT_EQ(FindObjectById(HHeartRateMark::kObjectId), heart);
  EXPECT_EQ(layer->GetMitiPanel(), panel);
  EXPECT_EQ(FindObjectById(HMITIPanelCtrl::kObjectId), panel);
  EXPECT_STREQ(panel->GetText(), "MI 1.1 TIS 0.4 TIB 0.2 ");

  // On a screen, so that showing and hiding take effect.
  layer->SetShownFlag(true);
  HObject sender;
  sender.PublishMail(MITI_PANEL_MAIL_SHOWN, 0, 0);
  EXPECT_FALSE(panel->IsShown());
  tell("MI 0.9 ");
  EXPECT_STREQ(panel->GetText(), "MI 0.9 ");
  sender.PublishMail(MITI_PANEL_MAIL_SHOWN, 0, 1);
  EXPECT_TRUE(panel->IsShown());
}

// Who hears the layer: the soft-key bar keeps the probe's name; the exam
// mode answers its name.
class Listener : public HObject {
 public:
  Listener(int32_t id, int32_t mail) : HObject(nullptr, id), m_mail(mail) {}
  void OnMail(HMessage& r) override {
    if (r.mailId != m_mail) return;
    ++heard;
    param = r.param;
    text = r.data ? reinterpret_cast<const char*>(r.data) : "";
    r.result = answer;
  }
  int32_t heard = 0;
  uint16_t param = 0;
  std::string text;
  intptr_t answer = 0;

 private:
  int32_t m_mail;
};

// The power, probe and exam labels show what the views and the exam mode
// tell, composed within their 64 bytes however long the text; the probe's
// own name goes on to the soft-key bar. The freeze mark and the exam label
// follow their changes, and all four outlive every format.
TEST_F(ImageLayerTest, TheLabelsShowPowerProbeAndExamBoundedAndTheFreezeMarkFollowsFreezing) {
  Listener softKeys(SOFTKEY_BAR_ID, HImageLayer::kProbeNameMail);
  Listener exam(BE_EXAM_MODE_ID, HImageLayer::kExamNameMail);
  const std::string longText(100, 'x');
  auto tell = [&](int32_t code, const std::string& text) {
    HChildMessage notice{0, code, 0, reinterpret_cast<intptr_t>(text.c_str()), 0};
    layer->OnChildNotify(notice);
  };
  struct Case {
    int32_t code;
    std::string told, shown;
  };
  const Case cases[] = {
      {VIEW_NOTIFY_ACOUSTIC_POWER, "100%", "AP  100%"},
      {VIEW_NOTIFY_ACOUSTIC_POWER, longText, "AP  " + longText.substr(0, 59)},
      {VIEW_NOTIFY_PROBE_NAME, "C5-2", "C5-2Vet"},
      {VIEW_NOTIFY_PROBE_NAME, "L12-5V", "L12-5V"},
      {VIEW_NOTIFY_PROBE_NAME, longText, longText.substr(0, 60) + "Vet"},
      {VIEW_NOTIFY_PROBE_NAME, longText.substr(0, 62) + "V", longText.substr(0, 62) + "V"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    tell(c.code, c.told);
    HColorChangableWidget* label = c.code == VIEW_NOTIFY_PROBE_NAME ? layer->GetProbeLabel() : layer->GetPowerLabel();
    EXPECT_EQ(std::string(label->GetText()), c.shown);
    if (c.code == VIEW_NOTIFY_PROBE_NAME) {
      EXPECT_EQ(softKeys.text, c.told.substr(0, 63));
    }
  }
  EXPECT_EQ(softKeys.heard, 4);

  auto change = [&](int32_t objectId, int32_t mailId, intptr_t data) {
    HChangeSet set;
    const HIdentifiableVariant entry(objectId, mailId, 0, data);
    set[entry.GetChangeId()] = entry;
    HObject sender;
    sender.SendMail(IMAGE_LAYER_ID, CHANGE_SET_MAIL, 0, reinterpret_cast<intptr_t>(&set));
  };
  layer->SetShownFlag(true);
  HPicture* freeze = layer->GetFreezeMark();
  EXPECT_EQ(FindObjectById(HImageLayer::kFreezeMarkId), freeze);
  EXPECT_FALSE(freeze->IsShown());
  change(DISP_MODE_CONTEXT_ID, FREEZE_MAIL_ANNOUNCE, 1);
  EXPECT_TRUE(freeze->IsShown());
  change(DISP_MODE_CONTEXT_ID, FREEZE_MAIL_ANNOUNCE, 0);
  EXPECT_FALSE(freeze->IsShown());

  const std::string examName = "Abdomen";
  exam.answer = reinterpret_cast<intptr_t>(examName.c_str());
  change(BE_EXAM_MODE_ID, IMAGE_EXAM_MODE_MAIL_CHANGED, 0);
  EXPECT_EQ(exam.param, HImageLayer::kExamNameParam);
  EXPECT_STREQ(layer->GetExamLabel()->GetText(), "Abdomen");
  // No name: the label keeps what it shows.
  exam.answer = 0;
  change(BE_EXAM_MODE_ID, IMAGE_EXAM_MODE_MAIL_CHANGED, 0);
  EXPECT_STREQ(layer->GetExamLabel()->GetText(), "Abdomen");

  Publish(Record(1));
  Publish(Record(5));
  EXPECT_STREQ(layer->GetExamLabel()->GetText(), "Abdomen");
  EXPECT_STREQ(layer->GetPowerLabel()->GetText(), ("AP  " + longText.substr(0, 59)).c_str());
  EXPECT_EQ(FindObjectById(HImageLayer::kFreezeMarkId), freeze);
}

}  // namespace
