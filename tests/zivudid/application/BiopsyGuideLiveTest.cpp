// The biopsy guide in the whole running program on the simulated convex
// probe: the Biopsy key (Ctrl+Y) shows the guide of the bracket mounted (its
// one channel) as a row of magenta dots down the picture, a labelled dot
// every 2 cm; with the three-channel bracket and "All" chosen three rows
// stand, one per channel, each along its channel's angle; the key again
// takes them away.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "LiveDisplayFixture.h"
#include "PointerClick.h"
#include "support/GoldenFrame.h"
#include "support/ImageArea.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBCImgBiopsyParams.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/image/HPuncture.h"
#include "zivudid/component/imaging/image/HPunctureDialog.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/component/imaging/image/HPunctureShelf.h"
#include "zivudid/component/imaging/views/HBImageArea.h"
#include "zivudid/component/imaging/views/HDispModeLayouting.h"
#include "zivudid/component/imaging/views/HImageAxes.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HMenuFunctionItems.h"
#include "zivudid/component/imaging/views/HPunctureChart.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "src/kernel/HInputQueues.h"

namespace {

class BiopsyGuideLive : public LiveDisplayFixture {
 protected:
  static constexpr uint8_t kCtrl = 4;
  BiopsyGuideLive() : LiveDisplayFixture(WithProbeData) {}
  void SetUp() override { ExpectBImaging(rect); }
  static HBImageArea* Area() {
    auto* view = dynamic_cast<HBImageView*>(FindObjectById(VIEW_ID_SINGLE_B));
    return view ? dynamic_cast<HBImageArea*>(view->GetImageArea()) : nullptr;
  }
  static const HPunctureChart* Chart() { return Area() ? Area()->GetPunctureChart() : nullptr; }
  static const HBCImg* Image() { return dynamic_cast<HBCImg*>(FindObjectById(HBackendControllers::kFirstBImageId)); }
  // Magenta pixels of the screen's overlay inside the picture.
  int64_t GuidePixels() {
    Pump();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    const std::vector<uint32_t> ui = ScreenArea::UiLayer();
    int64_t n = 0;
    for (int32_t y = rect.top; y < rect.bottom; ++y)
      for (int32_t x = rect.left; x < rect.right; ++x)
        n += (ui[static_cast<size_t>(y) * width + x] & 0xFFFFFF) == HPunctureChart::kColour;
    return n;
  }
  struct Dot {
    double x, y;
    std::string label;
  };
  // A line's dots by their centres, in the order they were walked.
  static std::vector<Dot> Dots(const HPunctureChart::HGuideLine* line) {
    std::vector<Dot> out;
    HObject* first = line->GetFirstChild();
    for (HObject* child = first; child; child = child->NextSibling() == first ? nullptr : child->NextSibling()) {
      const auto* dot = dynamic_cast<const HPunctureChart::HDot*>(child);
      if (!dot) continue;
      const HRect& r = dot->GetRect();
      const auto* tips = dynamic_cast<const HPunctureChart::HTipsDot*>(dot);
      out.push_back({(r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0, tips ? tips->GetText() : std::string()});
    }
    return out;
  }
  HViewRect rect{};
};

TEST_F(BiopsyGuideLive, TheBiopsyKeyShowsTheMountedBracketsDotsAndAllItsChannelsFollow) {
  ASSERT_NE(Image(), nullptr);
  ASSERT_NE(Area(), nullptr);
  const auto* shelf = dynamic_cast<const HPunctureShelf*>(FindObjectById(HPunctureShelf::kObjectId));
  ASSERT_NE(shelf, nullptr);
  ASSERT_EQ(shelf->GetTable().size(), 2u) << "the convex probe's two brackets";
  EXPECT_EQ(Chart(), nullptr) << "no guide before the key";
  EXPECT_EQ(GuidePixels(), 0);

  Key(SDLK_y, kCtrl);
  ASSERT_TRUE(shelf->IsShown()) << "the key switches the live guide";
  EXPECT_EQ(Image()->GetParaRec().flag2044, 1);
  ASSERT_EQ(Image()->GetDispParaRec().guideShown, 1);
  ASSERT_NE(Chart(), nullptr);
  ASSERT_EQ(Chart()->GetLines().size(), 1u) << "the single bracket's one channel";
  const std::vector<Dot> single = Dots(Chart()->GetLines().begin()->second);
  ASSERT_GE(single.size(), 8u);
  EXPECT_GT(GuidePixels(), 0);
  // The rows lie over the whole picture but leave the pointer to it.
  WindowInputCapture().MouseMove(static_cast<int32_t>(single[2].x), static_cast<int32_t>(single[2].y));
  Pump();
  const HGraphObject* hover = Area()->GetHoverObject();
  EXPECT_EQ(dynamic_cast<const HPunctureChart::HGuideLine*>(hover), nullptr) << "a guide row took the pointer";
  EXPECT_EQ(dynamic_cast<const HPunctureChart::HDot*>(hover), nullptr) << "a plain dot took the pointer";
  {
    // The pointer resting on a labelled dot for 50 ticks shows its distance
    // 10 pixels right of and below its square; leaving it takes it away.
    const TickTimer ticks;
    ASSERT_TRUE(ticks.started);
    const Dot& labelled = single[4];
    ASSERT_FALSE(labelled.label.empty());
    WindowInputCapture().MouseMove(static_cast<int32_t>(labelled.x), static_cast<int32_t>(labelled.y));
    Pump();
    const auto* tips = dynamic_cast<const HPunctureChart::HTipsDot*>(Area()->GetHoverObject());
    ASSERT_NE(tips, nullptr) << "the labelled dot does not take the pointer";
    EXPECT_EQ(tips->GetTipLabel(), nullptr) << "the label came before the pointer rested";
    ASSERT_TRUE(Eventually([&] { return tips->GetTipLabel() && tips->GetTipLabel()->IsShown(); }))
        << "no label after the pointer rested";
    HLabel* tip = tips->GetTipLabel();
    const int32_t r = tips->GetSize();
    EXPECT_EQ(tip->GetRect().left, tips->GetRect().left + r + 10);
    EXPECT_EQ(tip->GetRect().top, tips->GetRect().top + r + 10);
    EXPECT_EQ(tip->GetRect().Height(), 20);
    EXPECT_EQ(std::string(tip->GetText()), labelled.label);
    EXPECT_TRUE(Eventually([&] {
      Pump();
      const std::vector<uint32_t> ui = ScreenArea::UiLayer();
      const int32_t width = GetDisplayDevice(0)->GetWidth();
      int32_t differ = 0;
      const uint32_t corner = ui[static_cast<size_t>(tip->GetRect().top) * width + tip->GetRect().left] & 0xFFFFFF;
      for (int32_t y = tip->GetRect().top; y < tip->GetRect().bottom; ++y)
        for (int32_t x = tip->GetRect().left; x < tip->GetRect().right; ++x)
          differ += (ui[static_cast<size_t>(y) * width + x] & 0xFFFFFF) != corner;
      return differ > 10;
    })) << "the label's text is not on the screen";
    WindowInputCapture().MouseMove(static_cast<int32_t>(single[2].x), static_cast<int32_t>(single[2].y));
    Pump();
    EXPECT_EQ(tips->GetTipLabel(), nullptr) << "the label stays after the pointer left";
  }
  // Under 8 cm deep: a dot every half centimetre, a label every fourth.
  const float depth = Image()->GetParaRec().depthValue;
  const int32_t every = depth < 8.0f ? 4 : 2;
  const double step = depth < 8.0f ? 0.5 : 0.4;
  int32_t labels = 0;
  for (const Dot& d : single)
    if (!d.label.empty()) ++labels;
  EXPECT_GE(labels, 2);

  // The three-channel bracket, all its channels.
  HObject sender;
  EXPECT_EQ(sender.SendMail(HPuncture::kObjectId, HPunctureShelf::kBracketMail, 4, 1), 1);
  Pump();
  EXPECT_EQ(sender.SendMail(HPuncture::kObjectId, HPunctureShelf::kChannelMail, 4, 3), 3) << "All";
  Pump();
  ASSERT_NE(Chart(), nullptr);
  ASSERT_EQ(Chart()->GetLines().size(), 3u);
  const HPunctureShelfSpec& bracket = Image()->GetParaRec().Bracket();
  auto* view = dynamic_cast<HBImageView*>(FindObjectById(VIEW_ID_SINGLE_B));
  ASSERT_NE(view, nullptr);
  const double pixelsPerCm = view->GetDepthAxis()->GetVerticalAxis()->GetScale().pixelsPerUnit;
  ASSERT_EQ(bracket.thimbles.size(), 3u);
  for (const auto& [channel, line] : Chart()->GetLines()) {
    SCOPED_TRACE(channel);
    const std::vector<Dot> dots = Dots(line);
    ASSERT_GE(dots.size(), 4u);
    // Along the channel's angle from the depth axis, evenly spaced.
    const double angle = bracket.thimbles[static_cast<size_t>(channel)].factors[2].value;
    const Dot& a = dots.front();
    const Dot& b = dots.back();
    const double seen = std::atan2(-(b.x - a.x), b.y - a.y) * 180.0 / 3.14159265358979;
    EXPECT_NEAR(seen, angle, 1.5) << "dots run at the channel's angle";
    const double spacing = std::hypot(b.x - a.x, b.y - a.y) / static_cast<double>(dots.size() - 1);
    // Half a centimetre as the depth axis beside the picture counts it.
    EXPECT_NEAR(spacing, step * pixelsPerCm, 1.0);
    // The labels count the centimetres walked.
    for (size_t j = 0; j < dots.size(); ++j)
      if (!dots[j].label.empty()) {
        EXPECT_DOUBLE_EQ(std::fmod(std::stod(dots[j].label), every * step), 0.0) << dots[j].label;
      }
  }

  // The three rows as the overlay over the picture shows them (the guide's
  // colour alone: the pointer and the bars are other cases' matter).
  {
    Pump();
    const int32_t width = GetDisplayDevice(0)->GetWidth();
    const std::vector<uint32_t> ui = ScreenArea::UiLayer();
    std::vector<uint32_t> crop;
    for (int32_t y = rect.top; y < rect.bottom; ++y)
      for (int32_t x = rect.left; x < rect.right; ++x) {
        const uint32_t p = ui[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
        crop.push_back(p == HPunctureChart::kColour ? p : 0);
      }
    ExpectGoldenFrame(AppGoldenPath("biopsy_dots.png"), crop, rect.Width(), rect.Height());
  }

  // Channel B alone.
  EXPECT_EQ(sender.SendMail(HPuncture::kObjectId, HPunctureShelf::kChannelMail, 4, 1), 1);
  Pump();
  ASSERT_NE(Chart(), nullptr);
  ASSERT_EQ(Chart()->GetLines().size(), 1u);
  EXPECT_EQ(Chart()->GetLines().begin()->first, 1);

  // The image's kit list: Off, the single bracket, then the three-channel
  // one's All, /A, /B, /C. Its /C moves the guide to the third channel, and
  // the image keeps the choice.
  const auto* kit = dynamic_cast<const HBePunctureShelfParam*>(
      const_cast<HBCImg*>(Image())->FindChildById(HBePunctureShelfParam::kLocalId));
  ASSERT_NE(kit, nullptr);
  HImgParaQuery choose{4, HBePunctureShelfParam::kOwnMail, 5, -5};
  sender.SendMail(HBackendControllers::kFirstBImageId, 25018, 0, reinterpret_cast<intptr_t>(&choose));
  Pump();
  ASSERT_EQ(kit->GetMaximum(), 5);
  EXPECT_STREQ(kit->GetItems()[5].name, "CB-3 Multi/C");
  EXPECT_EQ(Image()->GetDispParaRec().kitSelection, 5);
  EXPECT_EQ(shelf->GetChannel(), 2);
  ASSERT_NE(Chart(), nullptr);
  ASSERT_EQ(Chart()->GetLines().size(), 1u);
  EXPECT_EQ(Chart()->GetLines().begin()->first, 2);

  Key(SDLK_y, kCtrl);
  EXPECT_EQ(Image()->GetDispParaRec().kitSelection, 0) << "with the guide off the kit reads Off";
  EXPECT_EQ(Image()->GetDispParaRec().guideShown, 0);
  EXPECT_EQ(Chart(), nullptr);
  EXPECT_EQ(GuidePixels(), 0);
}

}  // namespace

namespace {

// The bracket and channel steps wrap round the probe's two brackets and the
// three channels with "All"; a choice other than a set is not passed on by
// the controller.
TEST_F(BiopsyGuideLive, BracketAndChannelStepsWrapAndTheControllerPassesOnlyChoices) {
  HObject sender;
  const auto step = [&](int32_t mail, uint16_t op) {
    const intptr_t answer = sender.SendMail(HPunctureShelf::kObjectId, mail, op, 1);
    Pump();
    return answer;
  };
  EXPECT_EQ(step(HPunctureShelf::kBracketMail, 1), 1) << "down from the first: the last";
  EXPECT_EQ(Image()->GetParaRec().Bracket().name, "CB-3 Multi");
  EXPECT_EQ(Image()->GetParaRec().Bracket().selectedChannel, 0) << "a new bracket starts on its first channel";
  EXPECT_EQ(step(HPunctureShelf::kChannelMail, 1), 3) << "down from the first channel: All";
  EXPECT_EQ(step(HPunctureShelf::kChannelMail, 0), 0) << "up from All: the first";
  EXPECT_EQ(step(HPunctureShelf::kBracketMail, 0), 0) << "up from the last: the first";
  EXPECT_EQ(step(HPunctureShelf::kChannelMail, 0), 0) << "one channel stays the only one";
  // Through the controller a step changes nothing.
  EXPECT_EQ(sender.SendMail(HPuncture::kObjectId, HPunctureShelf::kBracketMail, 0, 1), 0);
  Pump();
  EXPECT_EQ(Image()->GetParaRec().Bracket().name, "CB-1 Single");
}

}  // namespace

namespace {

// Biopsy from the menu's item turns the guide on and holds the biopsy mode;
// in verifying, the single bracket's channel moved sideways moves the dots
// by as many pixels as the depth axis gives the distance, and Save keeps it
// in the puncture store: after the machine is switched off and on the guide
// stands where it was moved to; the factory values come back on asking.
TEST_F(BiopsyGuideLive, ASavedCalibrationComesBackAfterARestart) {
  const auto shelf = [] { return dynamic_cast<const HPunctureShelf*>(FindObjectById(HPunctureShelf::kObjectId)); };
  ASSERT_NE(shelf(), nullptr);
  ASSERT_EQ(shelf()->GetCurrent().thimbles.size(), 1u);
  const HPunctureShelfSpec::HThimble::HFactor& lateral =
      shelf()->GetCurrent().thimbles[0].factors[HPunctureShelfSpec::HThimble::kLateral];
  const float factory = lateral.value;
  const auto* puncture = dynamic_cast<const HPuncture*>(FindObjectById(HPuncture::kObjectId));
  ASSERT_NE(puncture, nullptr);
  const HPunctureCurrentStatus& status = HPunctureCurrentStatus::Get();

  PostUiInput(MENU_FUNC_BIOPSY, UI_CLICK, 0);
  Pump();
  EXPECT_EQ(status.mode, 1) << "the biopsy mode";
  EXPECT_TRUE(puncture->IsListeningExitKey());
  ASSERT_TRUE(shelf()->IsShown()) << "Biopsy shows the guide";
  ASSERT_NE(Chart(), nullptr);
  // The dot size item: the thick dots (a plain dot 6 pixels wide).
  PostUiInput(HPunctureDialog::kDotSizeItem, UI_SET_VALUE, 2);
  Pump();
  EXPECT_EQ(Image()->GetDispParaRec().guideStyle, 2);
  ASSERT_NE(Chart(), nullptr);
  const std::vector<Dot> before = Dots(Chart()->GetLines().begin()->second);
  ASSERT_GE(before.size(), 2u);
  {
    HObject* dot = Chart()->GetLines().begin()->second->GetFirstChild()->NextSibling();
    const auto* plain = dynamic_cast<const HPunctureChart::HDot*>(dot);
    ASSERT_NE(plain, nullptr);
    if (!dynamic_cast<const HPunctureChart::HTipsDot*>(plain)) {
      EXPECT_EQ(plain->GetRect().Width(), 6);
    }
  }
  // The "Biopsy" dialog stands at the left edge with the mounted bracket
  // chosen; its Verify starts verifying.
  HPunctureDialog* dialog = HPuncture::FindDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(dialog->IsShown());
  EXPECT_EQ(dialog->GetList(HPunctureDialog::kBracketList)->GetCount(), 2);
  EXPECT_EQ(dialog->GetList(HPunctureDialog::kBracketList)->GetCurSel(), 0);
  EXPECT_EQ(dialog->GetList(HPunctureDialog::kGuideList)->GetCount(), 2) << "A and All";
  ClickOn(dialog->GetVerify());
  Pump();
  EXPECT_EQ(status.mode, 2) << "verifying";
  EXPECT_FALSE(dialog->IsOwnEnabled()) << "the biopsy dialog waits while verifying";
  // Only the imaging root's list stays usable: Freeze is out of use, the
  // biopsy key is not.
  constexpr int32_t kBiopsyKey = 0xB040;
  EXPECT_TRUE(GetFuncItemCatalog().IsItemMasked(IMG_FUNC_FREEZE));
  EXPECT_FALSE(GetFuncItemCatalog().IsItemMasked(kBiopsyKey));

  // Four steps of 0.05 cm, towards the side the range leaves room on.
  const uint16_t op = factory + 0.2f <= lateral.upper ? 2 : 3;
  const float moved = op == 2 ? factory + 0.2f : factory - 0.2f;
  // The verify panel below it: four clicks on the position's step.
  HPunctureCalibrateDialog* verify = HPunctureCalibrate::FindDialog();
  ASSERT_NE(verify, nullptr);
  HWidget* step = verify->GetControl(op == 2 ? HPunctureCalibrateDialog::kPositionUp : HPunctureCalibrateDialog::kPositionDown);
  ASSERT_NE(step, nullptr);
  ASSERT_TRUE(step->IsOwnEnabled()) << "one channel: its steps are on";
  for (int32_t i = 0; i < 4; ++i) {
    ClickOn(step);
    Pump();
  }
  EXPECT_NEAR(shelf()->GetPosition(), moved, 1e-4) << "the panel's steps reach the channel while verifying";
  EXPECT_NEAR(Image()->GetParaRec().Bracket().thimbles[0].factors[0].value, moved, 1e-4) << "the image follows";
  ASSERT_NE(Chart(), nullptr);
  const std::vector<Dot> after = Dots(Chart()->GetLines().begin()->second);
  ASSERT_EQ(after.size(), before.size());
  auto* view = dynamic_cast<HBImageView*>(FindObjectById(VIEW_ID_SINGLE_B));
  ASSERT_NE(view, nullptr);
  const double pixelsPerCm = view->GetDepthAxis()->GetVerticalAxis()->GetScale().pixelsPerUnit;
  EXPECT_NEAR(after.front().x - before.front().x, (moved - factory) * pixelsPerCm, 1.5) << "the dots moved sideways";
  EXPECT_NEAR(after.front().y, before.front().y, 1.0);
  char shown[16];
  std::snprintf(shown, sizeof shown, "%0.1fmm", moved * 10.0f);
  EXPECT_EQ(verify->GetControl(HPunctureCalibrateDialog::kPositionLabel)->GetText(), std::string(shown));
  ClickOn(verify->GetControl(HPunctureCalibrateDialog::kSaveButton));
  Pump();
  ClickOn(verify->GetControl(HPunctureCalibrateDialog::kExitButton));
  Pump();
  EXPECT_FALSE(verify->IsShown()) << "Exit puts the panel away";
  EXPECT_EQ(status.mode, 1) << "back in the biopsy mode";
  EXPECT_FALSE(GetFuncItemCatalog().IsItemMasked(IMG_FUNC_FREEZE)) << "the mask was not given back";
  EXPECT_TRUE(dialog->IsOwnEnabled());
  PostUiInput(BIOPSY_FUNC_EXIT, UI_CLICK, 0);
  Pump();
  EXPECT_EQ(status.mode, 0);
  EXPECT_FALSE(puncture->IsListeningExitKey()) << "the Exit key is the others' again";

  Restart();
  ExpectBImaging(rect);
  ASSERT_NE(shelf(), nullptr);
  EXPECT_NEAR(shelf()->GetPosition(), moved, 1e-4) << "the calibration returns";
  Key(SDLK_y, kCtrl);
  ASSERT_NE(Chart(), nullptr);
  EXPECT_NEAR(Image()->GetParaRec().Bracket().thimbles[0].factors[0].value, moved, 1e-4);
  const float start = Chart()->ComputeGuideLine(0).startLateral;

  // Another bracket and back: the calibrated one comes back with its
  // values, kept at its place in the probe's list; the other has its own.
  HObject sender;
  EXPECT_EQ(sender.SendMail(HPuncture::kObjectId, HPunctureShelf::kBracketMail, 4, 1), 1);
  Pump();
  EXPECT_NE(Image()->GetParaRec().Bracket().thimbles.size(), 1u) << "the three-channel bracket";
  EXPECT_EQ(sender.SendMail(HPuncture::kObjectId, HPunctureShelf::kBracketMail, 4, 0), 0);
  Pump();
  EXPECT_NEAR(shelf()->GetPosition(), moved, 1e-4) << "the bracket chosen again lost its calibration";
  ASSERT_NE(Chart(), nullptr);
  EXPECT_NEAR(Chart()->ComputeGuideLine(0).startLateral, start, 1e-3);

  sender.SendMail(HPunctureShelf::kObjectId, HPunctureShelf::kOwnMail,
                  static_cast<uint16_t>(static_cast<int32_t>(HPunctureShelf::Command::kLoadFactory) << 8 | 4), 0);
  Pump();
  EXPECT_NEAR(shelf()->GetPosition(), factory, 1e-4);
  ASSERT_NE(Chart(), nullptr);
  EXPECT_NEAR(Chart()->ComputeGuideLine(0).startLateral, start - (moved - factory), 1e-3)
      << "the dots move back with the channel";
}

}  // namespace
