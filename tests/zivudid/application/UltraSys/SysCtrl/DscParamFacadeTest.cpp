// The image side's setters of the scan-conversion inputs: a new value is
// stored and marks the area for its next update, the same value leaves the
// area alone, and an area whose samples are not measured yet gets an empty
// table rather than one made from divisions by zero. The colour window
// follows the box.
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/zivudid/application/UltraSys/SysCtrl/DscFixture.h"
#include "zivudid/component/ultrasys/RecordingWindow.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"

namespace {

class DscParamFacadeTest : public DscFixture {
 protected:
  static DscAreaParam& Area(int32_t a) { return HDscCoefParam::GetInstance()->Area(a); }
  static HDscParamFacade& Facade() { return *HDscParamFacade::GetInstance(); }
};

TEST_F(DscParamFacadeTest, ANewValueIsStoredAndMarksItsAreaOnly) {
  const float triple[3] = {40.0f, 38.5f, 0.0f};
  struct Case {
    std::string name;
    std::function<void(int32_t)> set;
    std::function<bool(const DscAreaParam&)> stored;
  };
  const std::vector<Case> cases = {
      {"geometry", [](int32_t a) { Facade().SetBGeometry(a, 2); }, [](const DscAreaParam& p) { return p.m_BGeometry == 2; }},
      {"radius", [](int32_t a) { Facade().SetRadius(a, 40.0f); },
       [](const DscAreaParam& p) { return p.m_BRadius == 40.0f && p.m_CRadius == 40.0f; }},
      {"half span", [](int32_t a) { Facade().SetBHalfSpan(a, 1.5f); }, [](const DscAreaParam& p) { return p.m_BHalfSpan == 0.75f; }},
      {"line count", [](int32_t a) { Facade().SetBLineCount(a, 128); }, [](const DscAreaParam& p) { return p.m_BLineCount == 128; }},
      {"spacing", [](int32_t a) { Facade().SetBSampleSpacing(a, 0.154f); },
       [](const DscAreaParam& p) { return p.m_BSampleSpacing == 0.154f; }},
      {"pixel size", [](int32_t a) { Facade().SetPixelSize(a, 0.15f); }, [](const DscAreaParam& p) { return p.m_PixelSize == 0.15f; }},
      {"radii", [&](int32_t a) { Facade().SetRadii(a, triple); }, [](const DscAreaParam& p) { return p.m_Radii[1] == 38.5f; }},
      {"samples", [](int32_t a) { Facade().SetBSampleCount(a, 248); },
       [](const DscAreaParam&) { return HBeImgParam::GetInstance()->GetRecord(3)->bSamplesPerLine == 248; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAll();
    c.set(3);
    EXPECT_TRUE(c.stored(Area(3)));
    EXPECT_EQ(Area(3).m_bChanged, 1);
    EXPECT_EQ(Area(3).m_bDirty, 1);
    EXPECT_EQ(Area(2).m_bChanged, 0) << "another area";
  }
}

TEST_F(DscParamFacadeTest, TheSameValueAgainLeavesTheAreaAlone) {
  Facade().SetBHalfSpan(0, 1.2f);
  Facade().SetPixelSize(0, 0.15f);
  Facade().SetBLineCount(0, 200);
  Facade().SetBSampleCount(0, 300);
  Area(0).m_bChanged = 0;
  Facade().SetBHalfSpan(0, 1.2f);
  Facade().SetPixelSize(0, 0.15f);
  Facade().SetBLineCount(0, 200);
  Facade().SetBSampleCount(0, 300);
  EXPECT_EQ(Area(0).m_bChanged, 0);
  // A float that moves by less than its own rounding is the same value.
  Facade().SetBHalfSpan(0, 1.2f + 1e-8f);
  EXPECT_EQ(Area(0).m_bChanged, 0);
  // Exactly compared lengths change on any step.
  Facade().SetPixelSize(0, 0.15f + 1e-7f);
  EXPECT_EQ(Area(0).m_bChanged, 1);
}

TEST_F(DscParamFacadeTest, AViewTransformMarksANewPanAsMovedAndANewViewAsDirty) {
  const struct {
    const char* what;
    float zoom;
    int32_t panDown, panAcross, turns;
    bool h, v;
    uint8_t moved, dirty;
  } cases[] = {
      {"what a fresh area shows", 1.0f, 0, 0, 0, false, false, 0, 0},
      {"a zoom within its rounding", 1.0f + 5e-8f, 0, 0, 4, false, false, 0, 0},
      {"a pan", 1.0f, 12, -7, 0, false, false, 1, 0},
      {"a zoom", 1.2f, 0, 0, 0, false, false, 0, 1},
      {"a turn", 1.0f, 0, 0, 3, false, false, 0, 1},
      {"a mirror", 1.0f, 0, 0, 0, false, true, 0, 1},
      {"both", 2.0f, 0, 5, 0, true, false, 1, 1},
  };
  for (const auto& c : cases) {
    ResetAll();
    Facade().SetViewTransform(1, c.zoom, c.panDown, c.panAcross, c.turns, c.h, c.v);
    EXPECT_EQ(Area(1).m_bTransChanged, c.moved) << c.what;
    EXPECT_EQ(Area(1).m_bDirty, c.dirty) << c.what;
    EXPECT_EQ(Area(1).m_TransValue2, c.panDown) << c.what;
    EXPECT_EQ(Area(1).m_TransValue1, c.panAcross) << c.what;
    EXPECT_EQ(Area(0).m_bDirty, 0) << c.what;
  }
  EXPECT_FLOAT_EQ(Area(1).m_ZoomY, 2.0f);
  EXPECT_EQ(Area(1).m_bMirrorH, 1);
  ResetAll();
  Facade().SetViewTransform(1, 1.0f, 0, 0, 3, false, false);
  EXPECT_NEAR(Area(1).m_Rotation, 3 * 3.1415926f / 2, 1e-5);
}

// The strips' places and show switches: stored as rectangles, a strip
// placed starts over at its size on the time-line thread (seen by a window
// that stands in for it), the anatomical M strip only when it moved, and a
// hidden ECG trace clears its band.
TEST_F(DscParamFacadeTest, AStripPlacedStartsOverAtItsSizeAndAHiddenTraceClearsItsBand) {
  RecordingWindow timeLine{IMG_WINDOW_TIMELINE};
  const int32_t m = HBaseImgParam::AddMParam(), pw = HBaseImgParam::AddPwParam();
  const int32_t cw = HBaseImgParam::AddCwParam(), am = HBaseImgParam::AddAmParam();
  const int32_t ecg = HBaseImgParam::AddEcgParam();
  using Sends = std::vector<std::pair<uint32_t, intptr_t>>;
  const struct {
    const char* what;
    std::function<void()> set;
    Sends sent;
  } cases[] = {
      // The record's own setter tells the thread at once; the strip's
      // place posts a start over of its own.
      {"M", [&] { Facade().SetMRect(m, 10, 300, 640, 180); }, {{1035, 3}, {1035, 3}}},
      {"PW", [] { Facade().SetPwRect(0, 20, 800, 240); }, {{1035, 4}, {1035, 4}}},
      {"PW at the same place", [] { Facade().SetPwRect(0, 20, 800, 240); }, {{1035, 4}, {1035, 4}}},
      {"CW", [] { Facade().SetCwRect(4, 5, 6, 7); }, {{1035, 5}, {1035, 5}}},
      {"anatomical M", [] { Facade().SetAmRect(1, 2, 300, 200); }, {{1035, 9}}},
      {"anatomical M at the same place", [] { Facade().SetAmRect(1, 2, 300, 200); }, {}},
      {"ECG", [&] { Facade().SetEcgRect(ecg, 0, 400, 800, 60); }, {{1035, 6}}},
      {"ECG shown", [&] { Facade().ShowEcgImage(ecg, true); }, {}},
      {"ECG hidden", [&] { Facade().ShowEcgImage(ecg, false); }, {{1035, 6}}},
      {"PW shown", [] { Facade().ShowPwImage(true); }, {}},
      {"an M record that is not there", [] { Facade().SetMRect(-1, 0, 0, 1, 1); }, {}},
  };
  for (const auto& c : cases) {
    timeLine.messages.clear();
    c.set();
    GetImgWindow(IMG_WINDOW_TIMELINE)->Pump();
    Sends sent;
    for (const auto& message : timeLine.messages) sent.emplace_back(message.id, message.wparam);
    EXPECT_EQ(sent, c.sent) << c.what;
  }
  const HImgRect rect = HBaseImgParam::GetPwRect(pw);
  EXPECT_EQ((std::vector<int32_t>{rect.left, rect.top, rect.right, rect.bottom}),
            (std::vector<int32_t>{0, 20, 800, 260}));
  EXPECT_EQ(HBaseImgParam::GetAmRect(am).right, 301);
  EXPECT_EQ(HBaseImgParam::GetCwRect(cw).bottom, 12);
  EXPECT_EQ(HBaseImgParam::GetMRect(m).top, 300);
  EXPECT_TRUE(HBaseImgParam::IsPwShow(pw));
  EXPECT_FALSE(HBaseImgParam::IsEcgShow(ecg));
}

TEST_F(DscParamFacadeTest, AnAreaWithoutMeasuredSamplesGetsAnEmptyTable) {
  for (DscProbe probe : {DscProbe::Convex, DscProbe::Linear, DscProbe::Phased}) {
    SCOPED_TRACE(static_cast<int>(probe));
    ResetAll();
    DscFan::Of(probe).Apply(0);
    HDscCoefCtrl::GetInstance()->UpdateArea(0);
    int64_t before = 0;
    for (int32_t c : Record()->bLineCounts[0]) before += c;
    ASSERT_GT(before, 0);
    // The front end has not measured its samples yet.
    Facade().SetBSampleSpacing(0, 0.0f);
    HDscCoefCtrl::GetInstance()->ResetArea(0);
    HDscCoefCtrl::GetInstance()->UpdateArea(0);
    int64_t after = 0;
    for (int32_t c : Record()->bLineCounts[0]) after += c;
    EXPECT_EQ(after, 0) << "no stale table stays published";
  }
}

// An image object gone leaves its area to the next one: what the area's
// tables were built for is forgotten, so the next image there has them built
// for itself even where its values equal the old image's.
TEST_F(DscParamFacadeTest, AnImageReleasedLeavesItsAreaToBeBuiltAnew) {
  const int32_t area = Facade().AllocBImgIndex();
  ASSERT_GE(area, 0);
  DscFan::Of(DscProbe::Linear).Apply(area);
  HDscCoefCtrl::GetInstance()->UpdateArea(area);
  ASSERT_EQ(Record(area)->dscUpdated, 1);
  const auto rebuilt = [&] {
    Record(area)->dscUpdated = 0;
    Area(area).m_bChanged = 1;
    HDscCoefCtrl::GetInstance()->UpdateArea(area);
    return Record(area)->dscUpdated != 0;
  };
  EXPECT_FALSE(rebuilt()) << "nothing moved while the image stays";
  Facade().ReleaseBImgIndex(area);
  ASSERT_EQ(Facade().AllocBImgIndex(), area);
  EXPECT_TRUE(rebuilt()) << "the next image took the old image's tables";
  Facade().ReleaseBImgIndex(area);
}

// The engine colours inside the image's box, in the colour scan's lines and
// samples; until the image gives one, inside the box the front end scans
// colour in (whose edge lines frame it); with neither the window stays.
TEST_F(DscParamFacadeTest, TheColourWindowIsTheImagesBoxElseTheFrontEndsBox) {
  FeParaInfo& fe = GetFeParaInfo();
  fe.Reset();
  fe.DisplayScale = 0.25f;  // mm a point
  Area(0).m_BLineCount = 129;
  Area(0).m_CLineCount = 65;
  Area(0).m_CSampleSpacing = 0.5f;
  const HColourWindow kept{1, 2, 3.0f, 4.0f};
  Record()->colourWindow = kept;
  Facade().FollowColourBox(0);
  EXPECT_EQ(Record()->colourWindow, kept) << "no box anywhere";
  // What SetCDispLineRange(32, 96) and SetCDispPointRange(120, 360) keep.
  fe.C_DispLineStart = 33;
  fe.C_DispLineEnd = 95;
  fe.C_DispPointStart = 120;
  fe.C_DispPointEnd = 360;
  Facade().FollowColourBox(0);
  EXPECT_EQ(Record()->colourWindow, (HColourWindow{60, 180, 16.0f, 48.0f})) << "the front end's box";
  const int32_t image = Facade().AllocBImgIndex();
  ASSERT_EQ(image, 0);
  Facade().SetCLineRange(0, 64.0f, 128.0f);
  Facade().SetCPointRange(0, 40, 80);
  EXPECT_EQ(Record()->colourWindow, (HColourWindow{20, 40, 32.0f, 64.0f})) << "the image's own box";
  Facade().ReleaseBImgIndex(image);
  fe.Reset();
}

}  // namespace

// The engine draws a B/colour picture through its area's display map: the
// grey map's every second level below, the flow map's upper half above.
TEST_F(DscParamFacadeTest, AnImagesGreyAndFlowMapsAreWhatItsDisplayMapHolds) {
  std::array<uint32_t, 256> grey{}, flow{};
  for (uint32_t i = 0; i < 256; ++i) {
    grey[i] = (255 - i) * 0x010101u;
    flow[i] = 0x0000FFu * (i & 1) + (i << 8);
  }
  const auto lower = [](const HBeImgRecord& r) { return std::vector<uint32_t>(r.displayMap.begin(), r.displayMap.begin() + 128); };
  const auto upper = [](const HBeImgRecord& r) { return std::vector<uint32_t>(r.displayMap.begin() + 128, r.displayMap.end()); };
  std::vector<uint32_t> greyShown(128);
  for (size_t i = 0; i < 128; ++i) greyShown[i] = grey[2 * i];
  const std::vector<uint32_t> flowShown(flow.begin() + 128, flow.end());

  Facade().SetPostProcessGrayMap(2, &grey);
  ASSERT_NE(Record(2), nullptr);
  EXPECT_EQ(Record(2)->grayPalette, grey);
  EXPECT_EQ(lower(*Record(2)), greyShown);
  EXPECT_NE(lower(*Record(3)), greyShown) << "another area";

  // No map keeps the area's and lays it out again.
  Record(2)->grayPalette.fill(0x102030u);
  Facade().SetPostProcessGrayMap(2, nullptr);
  EXPECT_EQ(Record(2)->displayMap[5], 0x102030u);
  Facade().SetPostProcessGrayMap(2, &grey);

  Facade().SetGreyUnderColour(2, false);
  EXPECT_EQ(lower(*Record(2)), std::vector<uint32_t>(128, 0u)) << "the grey still under the flow";
  Facade().SetGreyUnderColour(2, true);
  EXPECT_EQ(lower(*Record(2)), greyShown);

  ASSERT_TRUE(Facade().SetPseudoColorMap(2, {flow, true, false, kPowerDynamicAsStored, kColourBaseLineCentre, true}));
  EXPECT_EQ(Record(2)->colourPalette, flow);
  EXPECT_TRUE(Record(2)->colourPaletteChosen);
  EXPECT_TRUE(Record(2)->colourInverted);
  EXPECT_EQ(Record(2)->colorBarType, 0) << "velocity is two-sided";
  EXPECT_EQ(upper(*Record(2)), flowShown);
  EXPECT_EQ(lower(*Record(2)), greyShown) << "the grey map went with the flow map";

  ASSERT_TRUE(Facade().SetPseudoColorMap(2, {flow, true, false, kPowerDynamicAsStored, kColourBaseLineCentre + 4, false}));
  EXPECT_NE(upper(*Record(2)), flowShown) << "the base line moved nothing";

  ASSERT_TRUE(Facade().SetPseudoColorMap(2, {flow, true, true, kPowerDynamicAsStored, kColourBaseLineCentre, false}));
  EXPECT_EQ(Record(2)->colorBarType, 2) << "power is one-sided";
  EXPECT_EQ(upper(*Record(2)), flowShown);
  ASSERT_TRUE(Facade().SetPseudoColorMap(2, {flow, true, true, kPowerDynamicLowest, kColourBaseLineCentre, false}));
  EXPECT_NE(upper(*Record(2)), flowShown) << "the dynamic range spread nothing";

  EXPECT_FALSE(Facade().SetPseudoColorMap(-1, {flow, true, false, kPowerDynamicAsStored, kColourBaseLineCentre, false}));
}
