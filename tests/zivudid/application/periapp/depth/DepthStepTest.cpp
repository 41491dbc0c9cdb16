// A turn of the panel's depth knob, end to end on the simulated probe: the
// encoder frame goes through the panel's protocol port and the panel object
// to a UI record, which the UI centre makes the depth parameter's mail. The
// step is one batch: the probe's register image is rewritten once and the
// views' change fan-out sees the change set once, with the B image's new
// depth in it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "support/NullKeyHal.h"
#include "support/SimUsbProbeSession.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/ImagingTreeSupport.h"
#include "zivudid/application/UltraSys/Para/HDepth.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeObserver.h"
#include "zivudid/application/UltraSys/UltraSysObjectTreeRoot.h"
#include "zivudid/application/periapp/HPCPanel.h"
#include "zivudid/application/periapp/keyboard/HKeyApp.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "src/kernel/HInputQueues.h"
#include "src/kernel/HInterrupt.h"

namespace {

// The views' side: the depth's publication, and the change sets of the fan-out.
class ViewSide : public HObject {
 public:
  ViewSide() : HObject(nullptr, CHANGE_IMAGE_LAYER_ID) { SubscribeMail(HDepth::kTargetMailId, ANY_SENDER); }
  ~ViewSide() override { UnsubscribeMail(HDepth::kTargetMailId, ANY_SENDER); }
  void OnMail(HMessage& r) override {
    if (r.mailId == CHANGE_SET_MAIL) {
      ++sets;
      const auto* changes = reinterpret_cast<const HChangeSet*>(r.data);
      if (changes && changes->count(MakeChangeId(kBImageId, HDepth::kTargetMailId))) ++imageDepthChanges;
    }
    if (r.mailId == CHANGE_SET_MAIL || r.mailId == HDepth::kTargetMailId) seen.push_back(r.mailId);
  }
  static constexpr int32_t kBImageId = 3737;
  int32_t sets = 0;
  int32_t imageDepthChanges = 0;
  std::vector<int32_t> seen;
};

class PanelDepthStep : public ::testing::Test, public SimUsbProbeSession {
 protected:
  PanelDepthStep() : SimUsbProbeSession(HSimProbeConfig{}) {
    KnownProbes({5});
    exams.Give(5, {{11, "Small Parts"}});
    ResetInputQueues();
    InitInterrupts();
    testing::internal::CaptureStdout();
    tree = std::make_unique<UltraSysObjectTreeRoot>(nullptr, UltraSysEngine{}, *clock);
    testing::internal::GetCapturedStdout();
    RegisterImgTouchFunctionItems();
    app = new HKT30KeyApp(&top, KEY_APP_OBJECT_ID, &hal);
    panel = new HPCPanel(&top, &hal, app, &config);
    TakeUi();
  }
  ~PanelDepthStep() override {
    delete panel;
    delete app;
    tree.reset();
    ReleaseImagingTreeState();
    ResetInputQueues();
    InitInterrupts();
  }
  static std::vector<HStandardUi> TakeUi() {
    std::vector<HStandardUi> out;
    HStandardUi r;
    while (PopUiInput2(r)) out.push_back(r);
    return out;
  }
  // The panel's bytes arrive, the key port's line brings mail 565, and the
  // UI centre hands each record to its function's receiver.
  void PanelSends(const std::vector<uint8_t>& frame) {
    for (uint8_t b : frame) port.ReceiveRing().Push(b);
    sender.SendMail(KEY_APP_OBJECT_ID, KEY_APP_MAIL_DATA, 0, 0);
    for (const HStandardUi& ui : TakeUi()) {
      HFuncItem item;
      GetFuncItemCatalog().Find(item, ui.itemId);
      ASSERT_EQ(item.id, ui.itemId) << "no such function";
      HMessage mail;
      HUICenter::BuildItemMail(ui.action, ui.value, item, mail);
      sender.SendMail(static_cast<int32_t>(mail.receiver), mail.mailId, mail.param, mail.data);
    }
  }
  int32_t RegisterImageWrites() {
    int32_t n = 0;
    for (const HSimProbe::RegisterWrite& w : sim.TakeWriteLog()) n += w.address == 0x00000 ? 1 : 0;
    return n;
  }

  FakeExamLibrary exams;
  FakeSystemStore system;
  MailLog imageClock{26}, uiCenter{9}, cinePlayer{3781};
  std::unique_ptr<UltraSysObjectTreeRoot> tree;
  HObject top{nullptr, 1};
  HObject sender;
  HFakePort port{0, 0, 0};
  NullKeyHal hal{&port};
  HPanelConfig config = HPanelConfig::Build(PANEL_BRAND_DEFAULT);
  HKT30KeyApp* app = nullptr;
  HPCPanel* panel = nullptr;
};

TEST_F(PanelDepthStep, OneEncoderFrameIsOneRewriteAndOneChangeSetForTheViews) {
  ViewSide views;
  const int32_t levelBefore = GetFeParaInfo().DisplayH_Level;
  RegisterImageWrites();
  // Encoder 8, the depth knob, one step deeper.
  PanelSends({0xAA, 0x03, 0x01, 0x02, 0x00, 8, 0x01});
  EXPECT_EQ(GetFeParaInfo().DisplayH_Level, levelBefore + 1);
  EXPECT_EQ(RegisterImageWrites(), 1) << "the register image goes out once";
  // The new depth is published inside the step's batch; its end fans the
  // change set out once.
  ASSERT_FALSE(views.seen.empty());
  EXPECT_EQ(views.seen.front(), HDepth::kTargetMailId);
  EXPECT_EQ(views.seen.back(), CHANGE_SET_MAIL);
  EXPECT_EQ(views.sets, 1) << "one change set for one step";
  EXPECT_EQ(views.imageDepthChanges, 1) << "the B image tells its views of the new depth";

  // The shallower way back is one step as well.
  views.seen.clear();
  PanelSends({0xAA, 0x03, 0x01, 0x02, 0x00, 8, 0xFF});
  EXPECT_EQ(GetFeParaInfo().DisplayH_Level, levelBefore);
  EXPECT_EQ(RegisterImageWrites(), 1);
  EXPECT_EQ(views.sets, 2);
  EXPECT_EQ(views.imageDepthChanges, 2);
}

// The depth keys (Ctrl+, and Ctrl+. on a keyboard) post "Depth Inc" and
// "Depth Dec": each steps the depth one level, as the knob does, and the
// front end scans at the new depth.
TEST_F(PanelDepthStep, TheDepthKeysStepTheDepthOneLevel) {
  const int32_t levelBefore = GetFeParaInfo().DisplayH_Level;
  RegisterImageWrites();
  const auto press = [&](int32_t function) {
    HFuncItem item;
    GetFuncItemCatalog().Find(item, function);
    ASSERT_EQ(item.id, function) << "no function item " << function;
    HMessage mail;
    HUICenter::BuildItemMail(UI_CLICK, 0, item, mail);
    sender.SendMail(static_cast<int32_t>(mail.receiver), mail.mailId, mail.param, mail.data);
  };
  ASSERT_NO_FATAL_FAILURE(press(45141));
  EXPECT_EQ(GetFeParaInfo().DisplayH_Level, levelBefore + 1) << "Depth Inc";
  EXPECT_EQ(RegisterImageWrites(), 1) << "the front end takes the new depth";
  ASSERT_NO_FATAL_FAILURE(press(45142));
  ASSERT_NO_FATAL_FAILURE(press(45142));
  EXPECT_EQ(GetFeParaInfo().DisplayH_Level, levelBefore - 1) << "Depth Dec";
}

// The B image shows what the imaging parameters hold: the depth of the
// depth level, the name of the B frequency, the gain, the dynamic range and
// the frame rate the front end scans at; it follows a depth step and a gain
// step from the panel. (This tree's probe has no data of its own, so its
// depths and names are empty; the running program shows the real ones.)
TEST_F(PanelDepthStep, TheBImageHoldsTheParametersValuesAndFollowsTheirSteps) {
  const auto* image = dynamic_cast<HBCImg*>(FindObjectById(ViewSide::kBImageId));
  ASSERT_NE(image, nullptr);
  const HBCImgQueryProxy& b = *image->GetQueryProxy();
  const auto* depth = dynamic_cast<HDepth*>(FindObjectById(HDepth::kObjectId));
  ASSERT_NE(depth, nullptr);
  const auto shows = [&](const char* when) {
    EXPECT_EQ(b.GetDepth(), depth->GetValue()) << when;
    EXPECT_EQ(b.GetDepthValue(), depth->CurrentDepth()) << when;
    EXPECT_STREQ(b.GetBProbeFrqText(), HFeParamFacade::BFreqText(b.GetBProbeFrq())) << when;
    EXPECT_EQ(b.GetBGain(), 100 * GetFeParaInfo().B_GainIndex / 53) << when << ": the gain table's entry";
    EXPECT_EQ(b.GetBDynamic(), 60) << when << ": without a preset";
    EXPECT_GT(b.GetFrameRate(), 0.0f) << when;
    EXPECT_EQ(b.GetFrameRate(), GetFeRegImage().GetFrameRate()) << when;
  };
  shows("at start");

  const int32_t level = b.GetDepth();
  PanelSends({0xAA, 0x03, 0x01, 0x02, 0x00, 8, 0x01});
  EXPECT_EQ(b.GetDepth(), level + 1);
  shows("after a depth step");

  // Without a preset the gain stays where the front end set it up; a step
  // of the gain knob (encoder 11) reaches the front end and the image.
  const int32_t gainIndex = GetFeParaInfo().B_GainIndex;
  PanelSends({0xAA, 0x03, 0x01, 0x02, 0x00, 11, 0x01});
  EXPECT_EQ(GetFeParaInfo().B_GainIndex, gainIndex + 1);
  shows("after a gain step");
}

}  // namespace
