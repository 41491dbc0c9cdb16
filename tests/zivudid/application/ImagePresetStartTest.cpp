// The image preset panel in the running program: a depth, a dynamic range,
// a focus, a frame average or a colour gain chosen on its pages and
// applied is what the exam mode starts at after the machine is switched off
// and on, "Record Current" takes what imaging runs with, and the colour
// states' scales set in its flow-state table are the scale the front end
// scans colour with.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "AppFixture.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "SetupRoad.h"
#include "UltraSys/ImagingTreeSupport.h"
#include "WidgetGolden.h"
#include "zivudid/application/UltraSys/Para/HBFocus.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include <SDL2/SDL_keycode.h>

#include "src/kernel/HProjectOption.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HZivudidProcTable.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/imaging/marks/HCDDispRange.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/application/preset/imgpreset/HExamImgDlg.h"
#include "zivudid/application/preset/imgpreset/HImgPresetPages.h"
#include "zivudid/application/preset/imgpreset/HKeptPresetPages.h"
#include "zivudid/application/preset/imgpreset/HVolumePresetPage.h"
#include "zivudid/application/preset/imgpreset/HPresetStateDlgs.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/framework/widgets/HPageCtrl.h"

namespace {

class ImagePresetStart : public AppFixture {
 protected:
  // The probe's data gives colour its transmit frequencies.
  ImagePresetStart() : AppFixture(WithProbeData) {}
  static intptr_t Depth(uint8_t op) {
    HObject asker;
    return asker.SendMailPackParam(DEPTH_PARAMETER_ID, DEPTH_MAIL_LEVEL, 0, op, 0);
  }
  static intptr_t Asked(int32_t object, int32_t mail) {
    HObject asker;
    return asker.SendMailPackParam(object, mail, 0, ParaOp::kQuery, 0);
  }
  // B's dynamic range and persistence as they run.
  static intptr_t Dynamic() { return Asked(3566, 24344); }
  static intptr_t Persistence() { return Asked(3568, 24347); }
  // The THI key pressed where harmonic imaging does not stand as asked.
  void Harmonic(bool on) {
    const auto isOn = [] { return Asked(3634, 24429) != 0; };
    if (isOn() != on) PostUiInput(IMG_TOUCH_THI, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([&] { return isOn() == on; })) << "the THI key";
  }
};

TEST_F(ImagePresetStart, TheAppliedDepthIsTheExamModesStartingDepth) {
  Pump();
  const intptr_t before = Depth(ParaOp::kQuery);
  const intptr_t lowest = Depth(ParaOp::kMinimum);
  const intptr_t deepest = Depth(ParaOp::kMaximum);
  ASSERT_LT(lowest, deepest);
  const intptr_t wanted = before == deepest ? lowest : deepest;
  {
    HExamImgDlg panel(nullptr, kImgPresetDlgId, 200, 0, -1, -1);
    HPresetPageBase* page = panel.CurrentPage();
    ASSERT_NE(page, nullptr);
    ParamBoxInfo* box = page->Box(6);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->combo, nullptr);
    int16_t item = -1;
    for (size_t i = 0; i < box->itemValues.size(); ++i)
      if (box->itemValues[i] == wanted) item = static_cast<int16_t>(i);
    ASSERT_GE(item, 0);
    box->combo->SetCurSel(item);
    EXPECT_TRUE(panel.IsModified());
    panel.Apply();
    EXPECT_FALSE(panel.IsModified());
  }
  Restart();
  Pump();
  EXPECT_EQ(Depth(ParaOp::kQuery), wanted);
}

// Setup's "Image Preset" shows the B page's frequency by the name the
// probe's data gives the preset's frequency entry, the entry B scans with
// at factory start; every entry the probe offers is listed by its name,
// none by a bare number, and leaving the page unchanged asks nothing.
TEST_F(ImagePresetStart, TheBPageShowsThePresetsFrequencyByItsName) {
  Pump();
  const auto panel = [] { return dynamic_cast<HExamImgDlg*>(FindObjectById(kImgPresetDlgId)); };
  int32_t stored = -1;
  std::string shown;
  std::vector<std::string> listed;
  SetupRoad::SetupUser user({
      [] { return SetupRoad::ClickSetupEntry("Image Preset"); },
      [&] {
        auto* combo = panel() ? dynamic_cast<HComboBox*>(FindPresetWidget(panel(), 32796)) : nullptr;
        if (!combo || !combo->IsShown() || combo->GetCurSel() < 0) return false;
        stored = panel()->GetWorkingRecord().Word(ImgPresetWord::kFrequency);
        shown = combo->GetItemText(combo->GetCurSel());
        for (int16_t i = 0; i < combo->GetCount(); ++i) listed.emplace_back(combo->GetItemText(i));
        return SetupRoad::ClickSetupEntry("Exit");
      },
  });
  WindowInputCapture().KeyDown(SDLK_g, 4, false, false);
  Pump();
  EXPECT_EQ(user.done, 2u) << "the user did not get through Setup";
  EXPECT_EQ(Asked(3633, 24406), stored) << "B scans at the preset's frequency";
  const std::map<std::string, std::string> names = {{"Gen", "Gen MD"},     {"Pen", "Pen MD"},
                                                    {"Res", "Res MD"},     {"HGen", "TH Gen MD"},
                                                    {"HPen", "TH Pen MD"}, {"HRes", "TH Res MD"}};
  const std::string name = PodGetFreqName(stored);
  ASSERT_FALSE(name.empty()) << "the probe's data names its frequency " << stored;
  EXPECT_EQ(shown, names.count(name) ? names.at(name) : name);
  EXPECT_FALSE(listed.empty());
  for (const std::string& entry : listed)
    EXPECT_NE(entry.find_first_not_of("0123456789"), std::string::npos) << "a bare level number: " << entry;
  EXPECT_TRUE(boxes.questions.empty()) << boxes.questions.front();
}

// "Record Current" takes what the running parameters hold; a dynamic range
// then chosen on the B page and applied is the one B starts with after a
// restart, down to the front end's curve level.
TEST_F(ImagePresetStart, RecordCurrentTakesTheRunningValuesAndTheAppliedDynamicRangeIsTheStart) {
  Pump();
  const intptr_t running = Dynamic();
  intptr_t wanted = -1;
  {
    HExamImgDlg panel(nullptr, kImgPresetDlgId, 200, 0, -1, -1);
    panel.RecordCurrent();
    EXPECT_EQ(panel.GetWorkingRecord().Long(ImgPresetWord::kBDynamic), running);
    EXPECT_EQ(panel.GetWorkingRecord().Word(ImgPresetWord::kDepth), Depth(ParaOp::kQuery));
    ParamBoxInfo* box = panel.CurrentPage()->Box(18);
    ASSERT_NE(box, nullptr);
    ASSERT_GT(box->itemValues.size(), 2u);
    // The page shows the value taken.
    ASSERT_GE(box->combo->GetCurSel(), 0);
    EXPECT_EQ(box->itemValues[static_cast<size_t>(box->combo->GetCurSel())], running);
    const int16_t item = box->itemValues.front() == running ? 1 : 0;
    wanted = box->itemValues[static_cast<size_t>(item)];
    box->combo->SetCurSel(item);
    panel.Apply();
  }
  Restart();
  Pump();
  EXPECT_EQ(Dynamic(), wanted);
  EXPECT_EQ(GetFeParaInfo().Cur_DR_Level, (wanted - 30) / 5);
}

// The B page's "Focus Position" and "Frame Average" show what B runs with,
// and what is applied there and in its THI boxes is where B starts after a
// restart, down to the front end's focus and persistence; the THI boxes'
// dynamic range and persistence are the ones harmonic imaging starts with.
TEST_F(ImagePresetStart, TheAppliedFocusAndFrameAverageAreWhereBStarts) {
  Pump();
  HObject asker;
  const auto firstZone = [&] {
    return asker.SendMailPackParam(HBFocus::kObjectId, HBFocus::kFirstZoneMail, 0, ParaOp::kQuery, 0);
  };
  struct Row {
    const char* name;
    int32_t box;
    bool shown;  // the page shows the running value
    intptr_t running, wanted;
  } rows[] = {{"focus", 9, true, firstZone(), -1},
              {"frame average", 19, true, Persistence(), -1},
              {"THI dynamic range", 21, false, 0, -1},
              {"THI frame average", 22, false, 0, -1}};
  Harmonic(true);
  rows[2].running = Dynamic();
  rows[3].running = Persistence();
  Harmonic(false);
  {
    HExamImgDlg panel(nullptr, kImgPresetDlgId, 200, 0, -1, -1);
    for (Row& row : rows) {
      SCOPED_TRACE(row.name);
      ParamBoxInfo* box = panel.CurrentPage()->Box(row.box);
      ASSERT_NE(box, nullptr);
      ASSERT_GT(box->itemValues.size(), 2u);
      if (row.shown) {
        ASSERT_GE(box->combo->GetCurSel(), 0);
        EXPECT_EQ(box->itemValues[static_cast<size_t>(box->combo->GetCurSel())], row.running) << "the page shows it";
      }
      // One step shallower (the deeper zones may lie past the depth shown)
      // or lower than what runs, else the next.
      int16_t item = 0;
      for (size_t i = 0; i < box->itemValues.size(); ++i)
        if (box->itemValues[i] == row.running) item = static_cast<int16_t>(i);
      item = item > 0 ? static_cast<int16_t>(item - 1) : static_cast<int16_t>(item + 1);
      row.wanted = box->itemValues[static_cast<size_t>(item)];
      ASSERT_NE(row.wanted, row.running);
      box->combo->SetCurSel(item);
    }
    panel.Apply();
  }
  Restart();
  Pump();
  EXPECT_EQ(firstZone(), rows[0].wanted);
  EXPECT_EQ(GetFeParaInfo().B_FocusIndex, rows[0].wanted);
  EXPECT_EQ(Persistence(), rows[1].wanted);
  EXPECT_EQ(GetFeParaInfo().B_PersistLevel, rows[1].wanted);
  Harmonic(true);
  EXPECT_EQ(Dynamic(), rows[2].wanted);
  EXPECT_EQ(Persistence(), rows[3].wanted);
  EXPECT_EQ(GetFeParaInfo().B_PersistLevel, rows[3].wanted);
}

// "Record Current" under the THI key takes the dynamic range harmonic
// imaging runs with as the THI row's and leaves B's own as stored: after a
// restart each imaging starts at its own, down to the front end's curve,
// and harmonic imaging at the enhancement it ran with.
TEST_F(ImagePresetStart, RecordCurrentUnderThiKeepsEachImagingsDynamicRange) {
  Pump();
  HObject asker;
  const auto curve = [](intptr_t range) { return static_cast<int32_t>((range - 30) / 5); };
  Harmonic(false);
  const intptr_t ordinary = Dynamic();
  // The probe's preset stored as ordinary imaging runs: what a capture
  // under THI does not take stays as stored.
  {
    HExamImgDlg panel(nullptr, kImgPresetDlgId, 200, 0, -1, -1);
    panel.RecordCurrent();
    ASSERT_EQ(panel.GetWorkingRecord().Long(ImgPresetWord::kBDynamic), ordinary);
    panel.Apply();
  }
  Harmonic(true);
  intptr_t wanted = -1;
  {
    // A harmonic dynamic range the THI box offers that neither row runs with.
    HExamImgDlg panel(nullptr, kImgPresetDlgId, 200, 0, -1, -1);
    ParamBoxInfo* box = panel.CurrentPage()->Box(21);
    ASSERT_NE(box, nullptr);
    for (const intptr_t v : box->itemValues)
      if (v != ordinary && v != Dynamic()) wanted = v;
  }
  ASSERT_GT(wanted, 30);
  asker.SendMail(3566, 24344, ParaOp::kSet, wanted);
  // The one enhancement both rows start from, set while harmonic.
  const intptr_t enhancement = asker.SendMailPackParam(3585, 24417, 0, ParaOp::kMaximum, 0);
  ASSERT_GT(enhancement, 0);
  asker.SendMail(3585, 24417, ParaOp::kSet, enhancement);
  ASSERT_TRUE(Eventually([&] { return GetFeParaInfo().Cur_DR_Level == curve(wanted); })) << "the harmonic curve";
  {
    HExamImgDlg panel(nullptr, kImgPresetDlgId, 200, 0, -1, -1);
    panel.RecordCurrent();
    EXPECT_EQ(panel.GetWorkingRecord().Long(ImgPresetWord::kThiDynamic), wanted) << "the THI row's";
    EXPECT_EQ(panel.GetWorkingRecord().Long(ImgPresetWord::kBDynamic), ordinary) << "B's own";
    panel.Apply();
  }
  Restart();
  Pump();
  Harmonic(true);
  EXPECT_EQ(Dynamic(), wanted);
  EXPECT_TRUE(Eventually([&] { return GetFeParaInfo().Cur_DR_Level == curve(wanted); })) << "harmonic after the restart";
  EXPECT_EQ(asker.SendMailPackParam(3585, 24417, 0, ParaOp::kQuery, 0), enhancement);
  EXPECT_EQ(GetFeParaInfo().B_EnhanceLevel, enhancement);
  Harmonic(false);
  EXPECT_EQ(Dynamic(), ordinary);
  EXPECT_TRUE(Eventually([&] { return GetFeParaInfo().Cur_DR_Level == curve(ordinary); })) << "ordinary after the restart";
}

// The first "Record Current" of a probe with no preset stored takes both of
// B's rows as they run, whichever imaging runs (the parameter: harmonic
// imaging runs as it is taken): the row of the imaging not in force is the
// one that imaging was left with. The B page's boxes show both, and after a
// restart each imaging starts at its own, down to the front end's curve.
class ImagePresetFirstRecord : public ImagePresetStart, public testing::WithParamInterface<bool> {};

TEST_P(ImagePresetFirstRecord, TakesBothOfBsRowsAsTheyRunAndEachImagingStartsAtItsOwn) {
  const bool harmonicAtCapture = GetParam();
  Pump();
  HObject asker;
  const auto curve = [](intptr_t range) { return static_cast<int32_t>((range - 30) / 5); };
  // Each row's values, ordinary imaging's first: neither the least range a
  // zero would show nor the range B takes without a preset (60).
  struct Row {
    bool harmonic;
    intptr_t dynamic, persistence;
    int32_t dynamicWord, persistenceWord, dynamicBox, persistenceBox;
  } rows[] = {{false, 45, 2, ImgPresetWord::kBDynamic, ImgPresetWord::kBFrameAverage, 18, 19},
              {true, 90, 5, ImgPresetWord::kThiDynamic, ImgPresetWord::kThiFrameAverage, 21, 22}};
  // The row not in force at the capture is set first and left.
  for (const bool last : {false, true}) {
    const Row& row = rows[(harmonicAtCapture == last) ? 1 : 0];
    Harmonic(row.harmonic);
    asker.SendMail(3566, 24344, ParaOp::kSet, row.dynamic);
    asker.SendMail(3568, 24347, ParaOp::kSet, row.persistence);
    ASSERT_EQ(Dynamic(), row.dynamic);
    ASSERT_EQ(Persistence(), row.persistence);
  }
  {
    HExamImgDlg panel(nullptr, kImgPresetDlgId, 200, 0, -1, -1);
    panel.RecordCurrent();
    for (const Row& row : rows) {
      SCOPED_TRACE(row.harmonic ? "harmonic row" : "ordinary row");
      EXPECT_EQ(panel.GetWorkingRecord().Long(row.dynamicWord), row.dynamic);
      EXPECT_EQ(panel.GetWorkingRecord().Long(row.persistenceWord), row.persistence);
      for (const auto& [boxId, value] : {std::pair{row.dynamicBox, row.dynamic}, {row.persistenceBox, row.persistence}}) {
        ParamBoxInfo* box = panel.CurrentPage()->Box(boxId);
        ASSERT_NE(box, nullptr);
        ASSERT_GE(box->combo->GetCurSel(), 0);
        EXPECT_EQ(box->itemValues[static_cast<size_t>(box->combo->GetCurSel())], value) << "the page shows box " << boxId;
      }
    }
    panel.Apply();
  }
  Restart();
  Pump();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.harmonic ? "harmonic after the restart" : "ordinary after the restart");
    Harmonic(row.harmonic);
    EXPECT_EQ(Dynamic(), row.dynamic);
    EXPECT_EQ(Persistence(), row.persistence);
    EXPECT_TRUE(Eventually([&] { return GetFeParaInfo().Cur_DR_Level == curve(row.dynamic); })) << "the curve";
    EXPECT_TRUE(Eventually([&] { return GetFeParaInfo().B_PersistLevel == row.persistence; })) << "the persistence";
  }
}

INSTANTIATE_TEST_SUITE_P(UnderEitherImaging, ImagePresetFirstRecord, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("HarmonicAtCapture") : std::string("OrdinaryAtCapture");
                         });

// "Record Current" in the contrast display takes no dynamic range into B's
// rows: contrast imaging runs its own (harmonic, whichever the THI key
// stands at), so a range set there is neither ordinary nor THI imaging's.
// After a restart each imaging starts at the range stored for it.
TEST_F(ImagePresetStart, RecordCurrentInContrastLeavesBothOfBsDynamicRangesAsStored) {
  constexpr int32_t kContrastKey = 53514;
  Pump();
  HObject asker;
  constexpr intptr_t kOrdinary = 45, kHarmonic = 90, kInContrast = 75;
  Harmonic(true);
  asker.SendMail(3566, 24344, ParaOp::kSet, kHarmonic);
  Harmonic(false);
  asker.SendMail(3566, 24344, ParaOp::kSet, kOrdinary);
  {
    HExamImgDlg panel(nullptr, kImgPresetDlgId, 200, 0, -1, -1);
    panel.RecordCurrent();
    ASSERT_EQ(panel.GetWorkingRecord().Long(ImgPresetWord::kBDynamic), kOrdinary);
    ASSERT_EQ(panel.GetWorkingRecord().Long(ImgPresetWord::kThiDynamic), kHarmonic);
    panel.Apply();
  }
  PostUiInput(kContrastKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x9001; })) << "no contrast display";
  asker.SendMail(3566, 24344, ParaOp::kSet, kInContrast);
  ASSERT_EQ(Dynamic(), kInContrast);
  {
    HExamImgDlg panel(nullptr, kImgPresetDlgId, 200, 0, -1, -1);
    panel.RecordCurrent();
    EXPECT_EQ(panel.GetWorkingRecord().Long(ImgPresetWord::kBDynamic), kOrdinary) << "B's own";
    EXPECT_EQ(panel.GetWorkingRecord().Long(ImgPresetWord::kThiDynamic), kHarmonic) << "the THI row's";
    panel.Apply();
  }
  PostUiInput(kContrastKey, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() != 0x9001; })) << "still in contrast";
  Restart();
  Pump();
  Harmonic(false);
  EXPECT_EQ(Dynamic(), kOrdinary) << "ordinary after the restart";
  Harmonic(true);
  EXPECT_EQ(Dynamic(), kHarmonic) << "harmonic after the restart";
}

// The PW page's gain and base line, applied from single B, are where the
// spectrum starts once PW is entered after a restart (the page first shows
// PW's own start, as nothing is stored): the spectrum's gain step and the
// engine's base line follow, and "Record Current" in PW takes what the
// spectrum then runs with.
TEST_F(ImagePresetStart, ThePwPagesGainAndBaseLineAreWhereTheSpectrumStarts) {
  Pump();
  HObject asker;
  const auto pw = [&](int32_t mail) { return asker.SendMailPackParam(PW_TRANSMITTER_ID, mail, 0, ParaOp::kQuery, 0); };
  struct Row {
    const char* name;
    int32_t box;
    intptr_t first, wanted;
  } rows[] = {{"gain", 9, 15, -1}, {"base line", 0, 4, -1}};
  {
    HExamImgDlg panel(nullptr, kImgPresetDlgId, 200, 0, -1, -1);
    panel.GetPageCtrl()->SetCurrentPageById(kPwPresetPageId);
    for (Row& row : rows) {
      SCOPED_TRACE(row.name);
      ParamBoxInfo* box = panel.CurrentPage()->Box(row.box);
      ASSERT_NE(box, nullptr);
      ASSERT_GT(box->itemValues.size(), 2u);
      ASSERT_GE(box->combo->GetCurSel(), 0);
      const intptr_t shown = box->itemValues[static_cast<size_t>(box->combo->GetCurSel())];
      EXPECT_EQ(shown, row.first) << "the page shows PW's own start";
      // Two steps up from what the page shows, else down.
      const auto item = static_cast<int16_t>(static_cast<size_t>(box->combo->GetCurSel()) + 2 < box->itemValues.size()
                                                 ? box->combo->GetCurSel() + 2
                                                 : box->combo->GetCurSel() - 2);
      row.wanted = box->itemValues[static_cast<size_t>(item)];
      ASSERT_NE(row.wanted, shown);
      box->combo->SetCurSel(item);
    }
    panel.Apply();
  }
  Restart();
  Pump();
  PwKeysToPwB();
  Key(SDLK_F6);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x4004; })) << "the spectrum side of PW+B";
  EXPECT_EQ(pw(25206), rows[0].wanted);
  EXPECT_EQ(GetZivudidProcSelection()->pwGain, rows[0].wanted) << "the spectrum's gain step";
  EXPECT_EQ(pw(25193), rows[1].wanted);
  EXPECT_EQ(HBeImgParam::GetPwBaseLine(0), rows[1].wanted * 32) << "the engine draws at the base line";
  const auto* image = dynamic_cast<const HPwImg*>(FindObjectById(HPwImg::kObjectId));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetDispParaRec().baseline, rows[1].wanted) << "the scale beside the spectrum";
  // Moved in PW, "Record Current" takes them.
  asker.SendMail(PW_TRANSMITTER_ID, 25206, ParaOp::kSet, rows[0].wanted > 15 ? 10 : 20);
  Pump();
  const intptr_t running = pw(25206);
  ASSERT_NE(running, rows[0].wanted);
  HExamImgDlg panel(nullptr, kImgPresetDlgId, 200, 0, -1, -1);
  panel.RecordCurrent();
  EXPECT_EQ(panel.GetWorkingRecord().Word(ImgPresetWord::kPwGain), running);
  EXPECT_EQ(panel.GetWorkingRecord().Word(ImgPresetWord::kPwBaseLine), rows[1].wanted);
}

// A spectral mode's value as a parameter takes it (object, mail, the value
// set), the record word "Record Current" keeps it under and what it keeps,
// what of it the front end or the spectrum's processing runs with, and
// what the parameter answers for it where that is not the value set. A
// value a mail cannot carry (a float's) is set by change instead.
struct SpectralValue {
  static constexpr int32_t kAsSet = INT32_MIN;
  const char* name;
  int32_t object, mail, set, word, kept;
  std::function<double()> inForce;
  int32_t answered = kAsSet;
  std::function<void()> change = nullptr;
};

class SpectrumPresetStart : public AppFixture {
 protected:
  explicit SpectrumPresetStart(void (*prepare)(const TempRoot& root) = WithProbeData) : AppFixture(prepare) {}
  // Each value set in the running mode is what "Record Current" keeps;
  // applied, it is where the mode starts after the machine is switched off
  // and on (enter: the keys into the mode from the first B, true once it is
  // shown).
  void RecordedAppliedAndInForceAgain(std::vector<SpectralValue>& values, const std::function<bool()>& enter) {
    HObject asker;
    const auto ask = [&](const SpectralValue& v) { return asker.SendMailPackParam(v.object, v.mail, 0, ParaOp::kQuery, 0); };
    std::vector<double> running;
    for (const SpectralValue& v : values) {
      SCOPED_TRACE(v.name);
      const double before = v.inForce();
      if (v.change) {
        v.change();
      } else {
        asker.SendMail(v.object, v.mail, ParaOp::kSet, v.set);
      }
      Pump();
      running.push_back(v.inForce());
      ASSERT_NE(running.back(), before) << "the value moved";
    }
    {
      HExamImgDlg panel(nullptr, kImgPresetDlgId, 200, 0, -1, -1);
      panel.RecordCurrent();
      for (const SpectralValue& v : values) EXPECT_EQ(panel.GetWorkingRecord().Word(v.word), v.kept) << v.name;
      panel.Apply();
    }
    Restart();
    Pump();
    ASSERT_TRUE(enter());
    for (size_t i = 0; i < values.size(); ++i) {
      const SpectralValue& v = values[i];
      SCOPED_TRACE(v.name);
      if (!v.change) {
        EXPECT_EQ(ask(v), v.answered == SpectralValue::kAsSet ? v.set : v.answered);
      }
      EXPECT_EQ(v.inForce(), running[i]) << "what the mode runs with";
    }
  }
};

// PW's trace switches, trace area, sensitivity and smoothing, inversion and
// automatic calculation reach the spectrum's processing, its time mark,
// tint and grey map the spectrum's picture, its scale, transmit frequency,
// high PRF and gate length the front end, and its resolution the
// spectrum's analysis window, from "Record Current" to a fresh PW.
TEST_F(SpectrumPresetStart, RecordCurrentTakesPwsValuesAndAFreshPwStartsFromThem) {
  Pump();
  const FeParaInfo& fe = GetFeParaInfo();
  const auto pw = [] { return HBeImgParam::GetPwPara(0); };
  const auto shown = [] { return dynamic_cast<const HPwImg&>(*FindObjectById(HPwImg::kObjectId)).GetDispParaRec(); };
  HObject asker;
  const auto query = [&](int32_t object, int32_t mail) {
    return static_cast<int32_t>(asker.SendMailPackParam(object, mail, 0, ParaOp::kQuery, 0));
  };
  // A float parameter set through the address of its value.
  const auto setFloat = [&](int32_t object, int32_t mail, float v) {
    asker.SendMail(object, mail, ParaOp::kSet, reinterpret_cast<intptr_t>(&v));
  };
  const auto enter = [&] {
    PwKeysToPwB();
    Key(SDLK_F6);
    return Eventually([] { return Mode() == 0x4004; });
  };
  ASSERT_TRUE(enter());
  // A scale below the running one (any gate reaches it), a frequency and a
  // resolution other than the running ones.
  const int32_t scale = query(PW_SCALE_ID, 24369) - 2;
  const int32_t frequency = query(3628, 24509) == 0 ? 1 : 0;
  const int32_t resolution = query(3717, 24503) == 0 ? 2 : 0;
  namespace W = ImgPresetWord;
  std::vector<SpectralValue> values = {
      {"V max", 3811, 24999, 1, W::kPwTraceMax, 1, [&] { return pw()->MaxVelTrace * 1.0; }},
      {"V mean", 3811, 25000, 1, W::kPwTraceMean, 1, [&] { return pw()->AvgVelTrace * 1.0; }},
      {"invert", 3811, 25021, 1, W::kPwInvert, 1, [&] { return pw()->ReverseImg * 1.0; }},
      {"trace area", 3811, 25002, 2, W::kPwTraceArea, 2, [&] { return pw()->TraceRng * 1.0; }},
      {"sensitivity", 3811, 25189, 4, W::kPwTraceSensitivity, 4,
       [] { return GetZivudidProcSelection()->pwThreshold * 1.0; }},
      {"smoothing", 3811, 25190, 3, W::kPwTraceSmooth, 3, [] { return GetZivudidProcSelection()->pwSmoothing * 1.0; }},
      {"auto calc", 3811, 25092, 1, W::kPwAutoCalc, 1, [&] { return pw()->AutoTraceSwitch * 1.0; }},
      {"time mark", 3811, 25003, 1, W::kPwTimeMark, 1, [&] { return shown().timeMark * 1.0; }},
      {"grey map", 3811, 25155, 2, W::kPwGrayMap, 2, [&] { return shown().graySelection * 1.0; }},
      {"tint switch", 3811, 25030, 1, W::kPwColorizeSwitch, 1, [&] { return shown().pseudoColorOn * 1.0; }},
      {"tint", 3811, 24994, 3, W::kPwColorize, 3, [&] { return shown().pseudoColorMap * 1.0; }},
      {"scale", PW_SCALE_ID, 24369, scale, W::kPwScale, scale, [&] { return fe.D_Scale_Level * 1.0; }},
      {"high PRF", 3649, 24420, 1, W::kPwHprf, 1, [&] { return fe.HighPrf * 1.0; }},
      {"gate length", 3589, 24372, 0, W::kPwGateSize, 50, [&] { return std::round(fe.PW_GateSize * 100); },
       SpectralValue::kAsSet, [&] { setFloat(3589, 24558, 0.5f); }},
      {"frequency", 3628, 24403, frequency, W::kPwFrequency, frequency, [&] { return fe.PW_Freq * 1.0; }},
      {"resolution", 3717, 24503, resolution, W::kPwResolution, resolution,
       [] { return static_cast<double>(HFeImgParam::GetInstance().CopyPwProc().windowLines); }},
      // The correction angle widens the velocity span the spectrum shows.
      {"angle", 3811, 24993, 30, W::kPwAngle, 30, [&] { return shown().velocity[1] * 1.0; }},
  };
  RecordedAppliedAndInForceAgain(values, enter);
}

// The PW gate moved, "Record Current" keeps its place in tenths of the
// depth set; applied, the first PW after the machine is switched off and on
// starts the gate there.
TEST_F(SpectrumPresetStart, RecordCurrentTakesThePwGatesPlaceAndAFreshPwStartsItThere) {
  Pump();
  HObject asker;
  const auto range = [] { return dynamic_cast<const HCDDispRange*>(FindObjectById(HCDDispRange::kObjectId)); };
  const auto depthSet = [&] {
    float cm = 0.0f;
    asker.SendMail(DEPTH_PARAMETER_ID, DEPTH_MAIL_LEVEL, ParaOp::kQueryAlt, reinterpret_cast<intptr_t>(&cm));
    return cm;
  };
  const auto enter = [&] {
    PwKeysToPwB();
    return Eventually([&] { return Mode() == 0x4008 && range() && range()->IsSet(); });
  };
  ASSERT_TRUE(enter());
  const float depth = depthSet();
  ASSERT_GT(depth, 0.0f);
  // Eight tenths down: steps of ten pixels, then single ones.
  const float target = depth * 0.8f;
  for (int16_t step : {10, 1})
    for (int32_t i = 0; i < 200 && std::fabs(range()->GetGateDepth() - target) > 0.05f; ++i) {
      const float before = range()->GetGateDepth();
      Trackball(0, target > before ? step : static_cast<int16_t>(-step));
      if ((range()->GetGateDepth() - target) * (before - target) < 0 && step > 1) break;
    }
  const float placed = range()->GetGateDepth();
  ASSERT_NEAR(placed, target, 0.05f) << "the trackball moves the gate";
  ASSERT_TRUE(Eventually([&] { return range()->GetAdjustState() == HCDDispRange::kIdle; }));
  Key(SDLK_F6);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x4004; })) << "the spectrum side of PW+B";
  {
    HExamImgDlg panel(nullptr, kImgPresetDlgId, 200, 0, -1, -1);
    panel.RecordCurrent();
    EXPECT_EQ(panel.GetWorkingRecord().Word(ImgPresetWord::kPwGatePosition), 8);
    panel.Apply();
  }
  Restart();
  Pump();
  ASSERT_TRUE(enter());
  EXPECT_NEAR(range()->GetGateDepth(), placed, depthSet() / 10) << "the gate starts where it was recorded";
}

// The layouts of anatomical M+B, M/B and PW+B and PW+B's duplex scan, from
// "Record Current" to the first of each after the machine is switched off
// and on: where the pictures lie, what the front end scans.
TEST_F(SpectrumPresetStart, RecordCurrentTakesTheLayoutsAndDuplexAndAFreshStartRunsThem) {
  Pump();
  HObject asker;
  const auto rectOf = [](int32_t image) {
    const auto* img = dynamic_cast<const HImg*>(FindObjectById(image));
    return img ? std::vector<int32_t>{img->GetRectX(), img->GetRectY(), img->GetRectWidth(), img->GetRectHeight()}
               : std::vector<int32_t>{};
  };
  constexpr int32_t kMImage = 3741, kMB = 0x2001, kAMB = 0xA000;
  // The anatomical M strip's window, as its engine record holds it.
  const auto amRect = [] {
    const HImgRect r = HBaseImgParam::GetAmRect(HBaseImgParam::GetAmSn(0));
    return std::vector<int32_t>{r.left, r.top, r.right, r.bottom};
  };
  PostUiInput(IMG_FUNC_AM, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == kAMB; })) << std::hex << Mode();
  ASSERT_TRUE(Eventually([&] { return amRect()[2] > amRect()[0]; })) << "no strip window";
  const std::vector<int32_t> amSideBySide = amRect();
  PressFunctionKey(asker, IMG_FUNC_AMB_FORMAT);
  ASSERT_TRUE(Eventually([&] { return asker.SendMail(3803, 25145, ParaOp::kQuery, 0) == 1 && amRect() != amSideBySide; }));
  const std::vector<int32_t> amLayout = amRect();
  Key(SDLK_F1);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; }));
  MKeysToMB();
  ASSERT_TRUE(Eventually([] { return Mode() == kMB; })) << std::hex << Mode();
  const std::vector<int32_t> mSideBySide = rectOf(kMImage);
  // Format 2: B above a trace at two thirds.
  PressFunctionKey(asker, IMG_FUNC_MB_FORMAT);
  PressFunctionKey(asker, IMG_FUNC_MB_FORMAT);
  Pump();
  ASSERT_EQ(asker.SendMail(3803, 25059, ParaOp::kQuery, 0), 2);
  const std::vector<int32_t> mLayout = rectOf(kMImage);
  ASSERT_NE(mLayout, mSideBySide);
  Key(SDLK_F1);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; }));
  PwKeysToPwB();
  Key(SDLK_F6);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x4004; }));
  const std::vector<int32_t> pwSideBySide = rectOf(HPwImg::kObjectId);
  PressFunctionKey(asker, IMG_FUNC_PWB_FORMAT);
  Pump();
  ASSERT_EQ(asker.SendMail(3803, 25057, ParaOp::kQuery, 0), 1);
  const std::vector<int32_t> pwLayout = rectOf(HPwImg::kObjectId);
  ASSERT_NE(pwLayout, pwSideBySide);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == 5; })) << "the spectrum alone";
  PressFunctionKey(asker, IMG_FUNC_DUPLEX);
  Pump();
  ASSERT_EQ(Mode(), 0x400C);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode != 5; })) << "no duplex scan";
  const int32_t duplexScan = GetFeParaInfo().CurScanMode;
  namespace W = ImgPresetWord;
  {
    HExamImgDlg panel(nullptr, kImgPresetDlgId, 200, 0, -1, -1);
    panel.RecordCurrent();
    EXPECT_EQ(panel.GetWorkingRecord().Word(W::kAmDisplayFormat), 1);
    EXPECT_EQ(panel.GetWorkingRecord().Word(W::kMDisplayFormat), 2);
    EXPECT_EQ(panel.GetWorkingRecord().Word(W::kPwDisplayFormat), 1);
    EXPECT_EQ(panel.GetWorkingRecord().Word(W::kPwDuplex), 1);
    panel.Apply();
  }
  Restart();
  Pump();
  PostUiInput(IMG_FUNC_AM, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Mode() == kAMB; })) << std::hex << Mode();
  EXPECT_EQ(asker.SendMail(3803, 25145, ParaOp::kQuery, 0), 1);
  EXPECT_TRUE(Eventually([&] { return amRect() == amLayout; })) << "where the strip lies";
  Key(SDLK_F1);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; }));
  MKeysToMB();
  ASSERT_TRUE(Eventually([] { return Mode() == kMB; })) << std::hex << Mode();
  EXPECT_EQ(asker.SendMail(3803, 25059, ParaOp::kQuery, 0), 2);
  EXPECT_EQ(rectOf(kMImage), mLayout) << "where the trace lies";
  Key(SDLK_F1);
  ASSERT_TRUE(Eventually([] { return Mode() == 0x1101; }));
  PwKeysToPwB();
  // Duplex: one press enters the simultaneous scan.
  EXPECT_TRUE(Eventually([] { return Mode() == 0x400C; })) << std::hex << Mode();
  EXPECT_EQ(asker.SendMail(PW_B_SYNC_ID, 24547, ParaOp::kQuery, 0), 1);
  EXPECT_TRUE(Eventually([&] { return GetFeParaInfo().CurScanMode == duplexScan; })) << GetFeParaInfo().CurScanMode;
  EXPECT_EQ(asker.SendMail(3803, 25057, ParaOp::kQuery, 0), 1);
  EXPECT_EQ(rectOf(HPwImg::kObjectId), pwLayout) << "where the spectrum lies";
}

// PW steers on a linear probe.
class SpectrumPresetOnLinear : public SpectrumPresetStart {
 protected:
  SpectrumPresetOnLinear() : SpectrumPresetStart(WithLinearProbe) {}
  ~SpectrumPresetOnLinear() override { unsetenv("HALCYRA_SIM_PROBE"); }
};

// PW's steer reaches the front end's PW line, from "Record Current" to a
// fresh PW.
TEST_F(SpectrumPresetOnLinear, RecordCurrentTakesPwsSteerAndAFreshPwSteersThere) {
  Pump();
  const FeParaInfo& fe = GetFeParaInfo();
  HObject asker;
  const auto enter = [&] {
    PwKeysToPwB();
    Key(SDLK_F6);
    return Eventually([] { return Mode() == 0x4004; });
  };
  ASSERT_TRUE(enter());
  const auto steer = static_cast<int32_t>(asker.SendMail(3598, 24382, ParaOp::kMaximum, 0));
  ASSERT_GT(steer, 0) << "the probe does not steer PW";
  namespace W = ImgPresetWord;
  std::vector<SpectralValue> values = {
      {"steer", 3598, 24382, steer, W::kPwSteer, steer, [&] { return fe.PW_SteerLevel * 1.0; }},
  };
  RecordedAppliedAndInForceAgain(values, enter);
}

// CW is for phased-array probes.
class CwPresetStart : public SpectrumPresetStart {
 protected:
  CwPresetStart() : SpectrumPresetStart(WithPhasedProbe) {}
  ~CwPresetStart() override { unsetenv("HALCYRA_SIM_PROBE"); }
};

// CW's gain step (its image answers it as a percentage), base line,
// dynamic range, trace switches, trace area, sensitivity and smoothing,
// inversion and automatic calculation reach the spectrum's processing, its
// time mark, tint and grey map the spectrum's picture, its scale the front
// end, its wall filter the spectrum's filter and its resolution the
// analysis window, from "Record Current" to a fresh CW.
TEST_F(CwPresetStart, RecordCurrentTakesCwsValuesAndAFreshCwStartsFromThem) {
  Pump();
  const FeParaInfo& fe = GetFeParaInfo();
  const auto cw = [] { return HBeImgParam::GetCwPara(0); };
  const auto shown = [] { return dynamic_cast<const HCwImg&>(*FindObjectById(HCwImg::kObjectId)).GetDispParaRec(); };
  HObject asker;
  const auto query = [&](int32_t object, int32_t mail) {
    return static_cast<int32_t>(asker.SendMailPackParam(object, mail, 0, ParaOp::kQuery, 0));
  };
  const auto enter = [&] {
    CwKeysToCwB();
    return Eventually([] { return Mode() == 0x5004; });
  };
  ASSERT_TRUE(enter());
  const int32_t scale = query(CW_SCALE_ID, 24444) - 2;
  const int32_t filter = query(3677, 24448) == 1 ? 2 : 1;
  const int32_t resolution = query(3718, 24504) == 0 ? 2 : 0;
  namespace W = ImgPresetWord;
  constexpr int32_t kCw = CW_TRANSMITTER_ID;
  std::vector<SpectralValue> values = {
      {"gain", kCw, 25206, 20, W::kCwGain, 20, [] { return GetZivudidProcSelection()->cwGain * 1.0; }, 20 * 100 / 30},
      {"base line", kCw, 25193, 6, W::kCwBaseLine, 6, [&] { return cw()->BaseLine * 1.0; }},
      {"dynamic range", kCw, 25208, 60, W::kCwDynamic, 60, [] { return GetZivudidProcSelection()->cwCompression * 1.0; }},
      {"V max", kCw, 24999, 1, W::kCwTraceMax, 1, [&] { return cw()->MaxVelTrace * 1.0; }},
      {"V mean", kCw, 25000, 1, W::kCwTraceMean, 1, [&] { return cw()->AvgVelTrace * 1.0; }},
      {"invert", kCw, 25021, 1, W::kCwInvert, 1, [&] { return cw()->ReverseImg * 1.0; }},
      {"trace area", kCw, 25002, 2, W::kCwTraceArea, 2, [&] { return cw()->TraceRng * 1.0; }},
      {"sensitivity", kCw, 25189, 4, W::kCwTraceSensitivity, 4, [] { return GetZivudidProcSelection()->cwThreshold * 1.0; }},
      {"smoothing", kCw, 25190, 3, W::kCwTraceSmooth, 3, [] { return GetZivudidProcSelection()->cwSmoothing * 1.0; }},
      {"auto calc", kCw, 25092, 1, W::kCwAutoCalc, 1, [&] { return cw()->AutoTraceSwitch * 1.0; }},
      {"time mark", kCw, 25003, 1, W::kCwTimeMark, 1, [&] { return shown().timeMark * 1.0; }},
      {"grey map", kCw, 25201, 2, W::kCwGrayMap, 2, [&] { return shown().graySelection * 1.0; }},
      {"tint switch", kCw, 25030, 1, W::kCwColorize, 1, [&] { return shown().pseudoColorOn * 1.0; }},
      {"tint", kCw, 24994, 3, W::kCwColorizeMap, 3, [&] { return shown().pseudoColorMap * 1.0; }},
      {"scale", CW_SCALE_ID, 24444, scale, W::kCwScale, scale, [&] { return fe.CW_ScaleIndex * 1.0; }},
      {"wall filter", 3677, 24448, filter, W::kCwWallFilter, filter,
       [] { return static_cast<double>(HFeImgParam::GetInstance().CopyCwProc().wallB[1]); }},
      {"resolution", 3718, 24504, resolution, W::kCwResolution, resolution,
       [] { return static_cast<double>(HFeImgParam::GetInstance().CopyCwProc().windowLines); }},
      // CW+B's layout, one above the other: where the spectrum lies.
      {"layout", 3803, 25058, 0, W::kCwDisplayFormat, 1,
       [] {
         const auto& img = dynamic_cast<const HImg&>(*FindObjectById(HCwImg::kObjectId));
         return img.GetRectY() * 10000.0 + img.GetRectHeight();
       },
       SpectralValue::kAsSet, [&] { PressFunctionKey(asker, IMG_FUNC_CWB_FORMAT); }},
  };
  RecordedAppliedAndInForceAgain(values, enter);
}

// Tissue Doppler's own set of the PW spectrum (its gain step, base line,
// dynamic range, volume, trace switches, area, sensitivity and smoothing,
// inversion and automatic calculation) reaches the spectrum's processing,
// its grey map the levels it is drawn through, its tint the spectrum's
// picture, and the scale, wall filter and resolution the tissue switch keeps
// for it the front end and the analysis window, from "Record Current" to a
// fresh tissue Doppler PW.
TEST_F(CwPresetStart, RecordCurrentTakesTissueDopplersValuesAndAFreshOneStartsFromThem) {
  Pump();
  const FeParaInfo& fe = GetFeParaInfo();
  const auto pw = [] { return HBeImgParam::GetPwPara(0); };
  const auto shown = [] { return dynamic_cast<const HPwImg&>(*FindObjectById(HPwImg::kObjectId)).GetDispParaRec(); };
  HObject asker;
  const auto query = [&](int32_t object, int32_t mail) {
    return static_cast<int32_t>(asker.SendMailPackParam(object, mail, 0, ParaOp::kQuery, 0));
  };
  // The levels the spectrum is drawn through.
  const auto drawnThrough = [] {
    const uint32_t* map = HBeImgParam::GetPwColorMap(0);
    double sum = 0;
    for (int32_t i = 0; i < 256; ++i) sum += static_cast<double>(map[i] & 0xFF) * (i + 1);
    return sum;
  };
  constexpr uint8_t kCtrl = 4;
  const auto enter = [&] {
    Key(SDLK_u, kCtrl);
    PwKeysToPwB();
    Key(SDLK_F6);
    return Eventually([&] { return Mode() == 0x4004 && query(3811, 25160) == 1; });
  };
  ASSERT_TRUE(enter());
  const int32_t scale = query(PW_SCALE_ID, 24369) - 2;
  const int32_t filter = query(3678, 24447) == 1 ? 2 : 1;
  const int32_t resolution = query(3717, 24503) == 0 ? 2 : 0;
  const auto paraRec = [] { return dynamic_cast<const HPwImg&>(*FindObjectById(HPwImg::kObjectId)).GetParaRec(); };
  namespace W = ImgPresetWord;
  std::vector<SpectralValue> values = {
      {"gain", 3811, 25207, 20, W::kTvdGain, 20, [] { return GetZivudidProcSelection()->pwGain * 1.0; }},
      {"base line", 3811, 25210, 6, W::kTvdBaseLine, 6, [&] { return pw()->BaseLine * 1.0; }},
      {"dynamic range", 3811, 25209, 60, W::kTvdDynamic, 60, [] { return GetZivudidProcSelection()->pwCompression * 1.0; }},
      {"volume", 3811, 25212, 70, W::kTvdVolume, 70, [&] { return pw()->SoundGain * 1.0; }},
      {"V max", 3811, 25180, 1, W::kTvdTraceMax, 1, [&] { return pw()->MaxVelTrace * 1.0; }},
      {"V mean", 3811, 25182, 1, W::kTvdTraceMean, 1, [&] { return pw()->AvgVelTrace * 1.0; }},
      {"invert", 3811, 25179, 1, W::kTvdInvert, 1, [&] { return pw()->ReverseImg * 1.0; }},
      {"trace area", 3811, 25181, 2, W::kTvdTraceArea, 2, [&] { return pw()->TraceRng * 1.0; }},
      {"sensitivity", 3811, 25217, 4, W::kTvdTraceSensitivity, 4, [] { return GetZivudidProcSelection()->pwThreshold * 1.0; }},
      {"smoothing", 3811, 25211, 3, W::kTvdTraceSmooth, 3, [] { return GetZivudidProcSelection()->pwSmoothing * 1.0; }},
      {"auto calc", 3811, 25191, 1, W::kTvdAutoCalc, 1, [&] { return pw()->AutoTraceSwitch * 1.0; }},
      {"grey map", 3811, 25161, 2, W::kTvdGrayMap, 2, drawnThrough},
      {"tint switch", 3811, 25163, 1, W::kTvdColorize, 1, [&] { return shown().tdiFlag * 1.0; }},
      {"tint", 3811, 25162, 3, W::kTvdColorizeMap, 3, [&] { return shown().tdiPseudoColorMap * 1.0; }},
      {"scale", PW_SCALE_ID, 24369, scale, W::kTvdScale, scale, [&] { return fe.D_Scale_Level * 1.0; }},
      {"wall filter", 3678, 24447, filter, W::kTvdWallFilter, filter, [&] { return fe.D_WallFilterLevel * 1.0; }},
      {"resolution", 3717, 24503, resolution, W::kTvdResolution, resolution,
       [] { return static_cast<double>(HFeImgParam::GetInstance().CopyPwProc().windowLines); }},
      // High resolution spectrum: kept in the PW image's record.
      {"HRS", 3719, 24505, 1, W::kTvdHrs, 1, [&] { return paraRec().hrs * 1.0; }},
  };
  RecordedAppliedAndInForceAgain(values, enter);
}

TEST_F(ImagePresetStart, TheAppliedFlowStateTableAndGainAreWhatColourScansWith) {
  Pump();
  HProjectOption& options = HProjectOption::GetInstance();
  const int32_t colourOption = options.GetValue(18);
  options.SetNumber(18, 1);
  // Low, medium and high flow: scale steps 3, 5 and 7 (the shipped medium is 19).
  const int32_t steps[3] = {3, 5, 7};
  constexpr int32_t kBaseLine = 5;
  int32_t colourGain = -1;
  {
    HExamImgDlg panel(nullptr, kImgPresetDlgId, 200, 0, -1, -1);
    panel.GetPageCtrl()->SetCurrentPageById(kColorPresetPageId);
    auto* page = dynamic_cast<HPageCPreset*>(panel.CurrentPage());
    ASSERT_NE(page, nullptr);
    ParamBoxInfo scales;
    page->BuildScaleList(0, scales);
    ASSERT_GT(scales.values.size(), 7u);
    HCBloodFlowPresetDlg flow(page, HCBloodFlowPresetDlg::kTviId, page->GetPreset(), scales, 0);
    for (int32_t k = 0; k < 3; ++k) {
      ParamBoxInfo& cell = flow.Cell(0, k);
      for (size_t i = 0; i < cell.itemValues.size(); ++i)
        if (cell.itemValues[i] == steps[k]) cell.combo->SetCurSel(static_cast<int16_t>(i));
    }
    flow.OnOK();
    page->LoadFromPreset(1);
    // A colour gain other than the running one.
    ParamBoxInfo* gain = page->Box(9);
    ASSERT_NE(gain, nullptr);
    ASSERT_GT(gain->itemValues.size(), 1u);
    const int32_t running = static_cast<int32_t>(HObject().SendMailPackParam(3599, 24383, 0, ParaOp::kQuery, 0));
    const int16_t item = gain->itemValues.front() == running ? 1 : 0;
    colourGain = gain->itemValues[static_cast<size_t>(item)];
    gain->combo->SetCurSel(item);
    // A base line off the middle, which a new record holds.
    ParamBoxInfo* baseLine = page->Box(0);
    ASSERT_NE(baseLine, nullptr);
    ASSERT_GE(baseLine->combo->GetCurSel(), 0);
    EXPECT_EQ(baseLine->itemValues[static_cast<size_t>(baseLine->combo->GetCurSel())], 8);
    for (size_t i = 0; i < baseLine->itemValues.size(); ++i)
      if (baseLine->itemValues[i] == kBaseLine) baseLine->combo->SetCurSel(static_cast<int16_t>(i));
    // Power's steps are the mean of both limits: with colour's base line in
    // the middle, colour's own.
    panel.GetPageCtrl()->SetCurrentPageById(kPowerPresetPageId);
    auto* power = dynamic_cast<HColourFamilyPage*>(panel.CurrentPage());
    ASSERT_NE(power, nullptr);
    ParamBoxInfo powerScales;
    power->BuildScaleList(1, powerScales);
    ASSERT_EQ(powerScales.floatValues.size(), scales.floatValues.size());
    EXPECT_NEAR(powerScales.floatValues[0], scales.floatValues[0], 0.01);
    panel.Apply();
  }
  options.SetNumber(18, colourOption);
  Restart();
  Pump();
  Key(SDLK_F3);
  ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == 8; })) << "B with colour";
  // Colour starts in the medium-flow state, at the gain applied.
  EXPECT_EQ(GetFeParaInfo().C_Scale_Level, steps[1]);
  EXPECT_EQ(HObject().SendMailPackParam(3599, 24383, 0, ParaOp::kQuery, 0), colourGain);
  // and with the velocity map parted at the base line applied.
  EXPECT_EQ(HObject().SendMailPackParam(B_TRANSMITTER_ID, 24996, 0, ParaOp::kQuery, 0), kBaseLine);
}

// The colour page's frequency box lists the probe's two colour frequencies
// in MHz, as its data hold them in tenths, each the value colour scans at.
TEST_F(ImagePresetStart, TheColourPagesFrequenciesAreTheProbesColourEntries) {
  Pump();
  HProjectOption& options = HProjectOption::GetInstance();
  const int32_t colourOption = options.GetValue(18);
  options.SetNumber(18, 1);
  std::vector<std::string> texts, expected;
  std::vector<int32_t> values;
  {
    HExamImgDlg panel(nullptr, kImgPresetDlgId, 200, 0, -1, -1);
    panel.GetPageCtrl()->SetCurrentPageById(kColorPresetPageId);
    auto* page = dynamic_cast<HPageCPreset*>(panel.CurrentPage());
    ASSERT_NE(page, nullptr);
    ParamBoxInfo* box = page->Box(6);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->combo, nullptr);
    for (int16_t i = 0; i < box->combo->GetCount(); ++i) texts.push_back(box->combo->GetItemText(i));
    values = box->itemValues;
  }
  options.SetNumber(18, colourOption);
  for (int32_t entry : {0, 1}) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MHz", static_cast<double>(PodGetFreqCode(6 + entry)) / 10.0);
    expected.push_back(text);
  }
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(values, (std::vector<int32_t>{0, 1}));
}

// With the project switch that keeps them, the pages this unit otherwise
// leaves out are in the running program's panel, after PW; their boxes list
// what the running parameters answer, and a Tiltway M speed chosen there is
// the exam mode's stored M speed after Apply and a restart, and the speed
// the exam mode scans at.
class ImagePresetKept : public AppFixture {
 protected:
  ImagePresetKept() : AppFixture(&Prepare) {}
  static void Prepare(const TempRoot& root) {
    WithProbeData(root);
    root.WriteFile("C:\\Corbanite\\app\\exe\\ProjectOption.ini", "[Project Option]\nremoved preset pages=1\n");
  }
  static int16_t StoredMSpeed() {
    HExamImgDlg panel(nullptr, kImgPresetDlgId, 200, 0, -1, -1);
    return panel.GetWorkingRecord().Word(ImgPresetWord::kMSweepSpeed);
  }
};

TEST_F(ImagePresetKept, TheKeptPagesListTheRunningParametersAndTiltwayMsSpeedIsStored) {
  Pump();
  const int16_t before = StoredMSpeed();
  int32_t chosen = -1;
  {
    HExamImgDlg panel(nullptr, kImgPresetDlgId, 200, 0, -1, -1);
    HPageCtrl* pages = panel.GetPageCtrl();
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < pages->GetPageCount(); ++i) ids.push_back(pages->GetEntry(i)->GetPage()->GetObjectId());
    const std::vector<int32_t> tail(ids.end() - 7, ids.end());
    EXPECT_EQ(tail, (std::vector<int32_t>{kTvdPresetPageId, HPageCwPreset::kId, HPageAMPreset::kId, HPresetPage3D::kId,
                                          kPansweepPresetPageId, kPhysioPresetPageId, kOtherPresetPageId}));
    // The CW page's gain, Tiltway M's speed: lists of the running parameters.
    pages->SetCurrentPageById(HPageCwPreset::kId);
    ParamBoxInfo* cwGain = panel.CurrentPage() ? panel.CurrentPage()->Box(7) : nullptr;
    ASSERT_NE(cwGain, nullptr);
    EXPECT_FALSE(cwGain->itemValues.empty()) << "the CW gain parameter listed nothing";
    pages->SetCurrentPageById(HPageAMPreset::kId);
    HPresetPageBase* am = panel.CurrentPage();
    ASSERT_NE(am, nullptr);
    ParamBoxInfo* speed = am->Box(0);
    ASSERT_NE(speed, nullptr);
    ASSERT_NE(speed->combo, nullptr);
    ASSERT_GT(speed->itemValues.size(), 1u);
    for (size_t i = 0; i < speed->itemValues.size() && chosen < 0; ++i)
      if (speed->itemValues[i] != before) {
        chosen = speed->itemValues[i];
        speed->combo->SetCurSel(static_cast<int16_t>(i));
        HChildMessage m;
        m.senderId = speed->combo->GetObjectId();
        m.mailId = COMBO_MAIL_CHOSEN;
        am->OnChildMail(m);
      }
    ASSERT_GE(chosen, 0);
    panel.Apply();
  }
  Restart();
  Pump();
  EXPECT_EQ(StoredMSpeed(), chosen);
  // The one sweep speed of M and the spectral modes starts there.
  EXPECT_EQ(HObject().SendMailPackParam(3673, 24443, 0, ParaOp::kQuery, 0), chosen);
}

// The kept pages with the program folder as shipped: its skin draws them.
class ImagePresetOnScreen : public AppFixture {
 protected:
  ImagePresetOnScreen() : AppFixture(&Prepare) {}
  static void Prepare(const TempRoot& root) {
    WithProbeData(root);
    WithShippedProgramFolder(root);
    root.WriteFile("C:\\Corbanite\\app\\exe\\ProjectOption.ini", "[Project Option]\nremoved preset pages=1\n");
  }
};

// Setup's "Image Preset" in the running program opens the real panel; on
// its 3D/4D page the sub-preset switches draw with the shipped skin's
// check box, cleared and ticked again when clicked, beside their "User
// Define" buttons.
TEST_F(ImagePresetOnScreen, TheSetupEntryOpensThePanelWhose3DSubPresetSwitchesDrawTheirState) {
  Pump();
  const auto panel = [] { return dynamic_cast<HExamImgDlg*>(FindObjectById(kImgPresetDlgId)); };
  const auto check = [&](int32_t i) {
    return panel() ? dynamic_cast<HCheckBox*>(FindPresetWidget(panel(), HPresetPage3D::kChecks[i])) : nullptr;
  };
  bool iconsDrawn = false, ticked = false;
  SetupRoad::SetupUser user({
      [] { return SetupRoad::ClickSetupEntry("Image Preset"); },
      [&] {
        if (!panel()) return false;
        HPageCtrl* pages = panel()->GetPageCtrl();
        for (int32_t i = 0; i < pages->GetPageCount(); ++i)
          if (pages->GetEntry(i)->GetPage()->GetObjectId() == HPresetPage3D::kId)
            SetupRoad::ClickCentre(pages->GetEntry(i)->GetTab());
        return true;
      },
      [&] {
        if (!check(1) || !check(1)->IsShown()) return false;
        iconsDrawn = true;
        for (int32_t i = 1; i < VolumeSubPreset::kCount; ++i) iconsDrawn = iconsDrawn && check(i)->GetIconImage();
        // A probe's first record holds every user preset switched on: the
        // first click clears the switch, the second ticks it again.
        SetupRoad::ClickCentre(check(1));
        return true;
      },
      [&] {
        if (check(1)->GetCheck()) return false;
        SetupRoad::ClickCentre(check(1));
        return true;
      },
      [&] {
        if (!check(1)->GetCheck()) return false;
        ticked = true;
        // The pointer goes out of the frame, which it would otherwise cross
        // for as long as it has not hidden.
        WindowInputCapture().MouseMove(5, 5);
        return true;
      },
      [&] {
        if (check(1)->IsHover()) return false;
        ExpectWidgetGolden(FindPresetWidget(panel(), 33152), "image_preset_3d_sub_presets.png");
        return SetupRoad::ClickSetupEntry("Exit");
      },
  });
  WindowInputCapture().KeyDown(SDLK_g, 4, false, false);
  Pump();
  EXPECT_EQ(user.done, 6u) << "the user did not get through Setup";
  EXPECT_TRUE(iconsDrawn) << "the skin gave the switches no picture";
  EXPECT_TRUE(ticked);
}

}  // namespace

