// The function catalogue: what each imaging page offers on its image menu,
// touch panel and soft-key bar, the lookups the soft-key builder and the
// key presets make, the default layouts derived from it, and the converters
// that turn the functions' values into their texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/FeCalc/FeProbeFixture.h"
#include "zivudid/application/UltraSys/probedata/HPodFileSys.h"
#include "zivudid/component/imaging/image/HBCImgBiopsyParams.h"
#include "zivudid/component/imaging/views/HFuncCatalogConverters.h"
#include "zivudid/component/imaging/views/HParaAreaSpecs.h"
#include "zivudid/component/imaging/views/HVolumeParameterToStr.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {

const HMultiFuncLib& Lib() { return HMultiFuncLib::Instance(); }

bool Holds(const std::vector<int32_t>& ids, int32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

std::string Text(const HParamToStr* converter, intptr_t value) {
  std::unique_ptr<char[]> text(converter ? converter->Convert(value) : nullptr);
  return text ? text.get() : "(none)";
}

TEST(FuncCatalog, LookupsFindTheFirstItemOfThePageOrNone) {
  struct Case {
    const char* what;
    int32_t page, funcId;
    bool menu, touch, softKey;
  };
  const Case cases[] = {
      {"B frequency on all three", 0, 53267, true, true, true},
      {"one-key optimisation only on the bar", 0, 53255, false, false, true},
      {"a group child is no top-level touch item", 4, 53617, true, false, true},
      {"the empty key on a page with a bar", 15, FUNC_ID_NONE, false, false, true},
      {"the empty key on a page without libraries", 9, FUNC_ID_NONE, false, false, false},
      {"touch only", 25, 53644, false, true, false},
      {"no page", 17, 53267, false, false, false},
      {"an id the page lacks", 1, 53267, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Lib().FindMenuItem(c.funcId, c.page) != nullptr, c.menu);
    EXPECT_EQ(Lib().FindTouchItem(c.funcId, c.page) != nullptr, c.touch);
    EXPECT_EQ(Lib().FindMButtonItem(c.funcId, c.page) != nullptr, c.softKey);
  }
  for (int32_t page : {9, 10, 11, 17, 20, 21, 23, 24}) EXPECT_FALSE(Lib().HasLibraries(page)) << page;
}

TEST(FuncCatalog, ItemsCarryTheirKindConverterMasksAndResolveMode) {
  const HMenuFuncItem* tdi = Lib().FindMenuItem(53726, 0);
  ASSERT_NE(tdi, nullptr);
  EXPECT_EQ(tdi->type, 3);
  EXPECT_EQ(tdi->probeTypeMask, 4);
  EXPECT_EQ(tdi->freezeMask, 1);
  EXPECT_EQ(tdi->resolveMode, FUNC_RESOLVE_VARIABLE);
  EXPECT_EQ(tdi->converter, CatalogText(kOnOffText));

  const HMultiButtonFuncItem* empty = Lib().FindMButtonItem(FUNC_ID_NONE, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->type, 1);
  EXPECT_EQ(empty->probeTypeMask, 7);
  EXPECT_EQ(empty->freezeMask, 3);

  // The steer keys show the steer text on the bar and the number elsewhere,
  // but page 5's PW steer key keeps the number. The PW steer's text takes
  // the angle its parameter publishes.
  EXPECT_EQ(Lib().FindMButtonItem(53269, 4)->converter, CatalogText(kPwSteerText));
  EXPECT_EQ(Lib().FindMButtonItem(53268, 0)->converter, CatalogText(kSteerText));
  EXPECT_EQ(Lib().FindMenuItem(53269, 4)->converter, CatalogText(kIntText));
  EXPECT_EQ(Lib().FindMButtonItem(53269, 5)->converter, CatalogText(kIntText));
  // The colour scale shows both ends' larger value except on power and
  // tissue-energy imaging.
  EXPECT_EQ(Lib().FindMButtonItem(53467, 2)->converter, CatalogText(kScaleText2Abs));
  EXPECT_EQ(Lib().FindMButtonItem(53467, 3)->converter, CatalogText(kScaleText2));
  // The volume ROI's reset curve answers only its own sender.
  EXPECT_EQ(Lib().FindMButtonItem(53760, 26)->senderFilter, 3503);
  EXPECT_EQ(Lib().FindMButtonItem(53593, 26)->resolveMode, FUNC_RESOLVE_NO_DEFAULT);
  EXPECT_EQ(Lib().FindMButtonItem(53593, 33)->resolveMode, FUNC_RESOLVE_NONE);

  // A touch on/off key never shows a position; a both-side key is wider.
  const HTouchFuncItem* invert = Lib().FindTouchItem(53347, 4);
  ASSERT_NE(invert, nullptr);
  EXPECT_EQ(invert->category, 1);
  EXPECT_FALSE(invert->showPosition);
  const HTouchFuncItem* quickAngle = Lib().FindTouchItem(53458, 4);
  ASSERT_NE(quickAngle, nullptr);
  EXPECT_EQ(quickAngle->sizeClass, 1);
  EXPECT_EQ(quickAngle->category, 0);
  EXPECT_EQ(Lib().FindTouchItem(53607, 29)->type, TOUCH_CELL_SELECTABLE);
  EXPECT_EQ(Lib().FindTouchItem(53607, 29)->converter, CatalogText(kVoiAdjustText));
  EXPECT_EQ(Lib().FindTouchItem(53387, 14)->showPosition, false);
}

TEST(FuncCatalog, TouchGroupsHoldTheirChildrenInOrder) {
  const auto group = [](int32_t page) -> const HTouchGroupFuncItem* {
    return dynamic_cast<const HTouchGroupFuncItem*>(Lib().FindTouchItem(TOUCH_GROUP_FUNC_ID, page));
  };
  struct Case {
    int32_t page;
    std::vector<int32_t> children;
  };
  for (const Case& c : {Case{1, {53648, 53376}}, Case{4, {53617, 53647, 53620}}, Case{35, {53668, 53671, 53670}}}) {
    const HTouchGroupFuncItem* g = group(c.page);
    ASSERT_NE(g, nullptr) << c.page;
    EXPECT_EQ(g->type, TOUCH_CELL_GROUP);
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < g->GetChildCount(); ++i) ids.push_back(g->GetChild(i)->funcId);
    EXPECT_EQ(ids, c.children) << c.page;
  }
}

TEST(FuncCatalog, DefaultLayoutsFollowTheMasks) {
  std::vector<int32_t> ids;
  // Probe type 0 live has the B steer and not TDI; probe type 2 the reverse.
  Lib().CollectMenuIds(ids, 0, 1, FUNC_STATE_LIVE);
  EXPECT_TRUE(Holds(ids, 53268));
  EXPECT_FALSE(Holds(ids, 53726));
  Lib().CollectMenuIds(ids, 0, 4, FUNC_STATE_LIVE);
  EXPECT_FALSE(Holds(ids, 53268));
  EXPECT_TRUE(Holds(ids, 53726));
  // Neither the empty key nor items kept out of defaults are listed.
  Lib().CollectSoftKeyIds(ids, 0, 1, FUNC_STATE_LIVE);
  EXPECT_FALSE(Holds(ids, FUNC_ID_NONE));
  EXPECT_FALSE(Holds(ids, 53331)) << "kept out of the soft-key defaults";
  EXPECT_EQ(ids.front(), 53267);
  // Frozen B keeps only the functions that work on a frozen picture.
  Lib().CollectSoftKeyIds(ids, 0, 1, FUNC_STATE_FROZEN);
  EXPECT_EQ(ids, (std::vector<int32_t>{53306, 53317, 53319, 53303, 53318, 53724, 53559}));

  struct Case {
    int32_t page;
    std::vector<std::pair<int32_t, int32_t>> entries;
  };
  const Case cases[] = {
      {8, {{7, 2}}},
      {34, {{7, 1}, {7, 2}}},
      {0, {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {4, 1}, {4, 2}}},
      // Live-only page: the frozen entries are empty and dropped.
      {5, {{1, 1}, {2, 1}, {4, 1}}},
      {25, {}},
      {9, {}},
  };
  for (const Case& c : cases) {
    HKPMPageLayout layout;
    layout.page = c.page;
    Lib().BuildDefaultLayouts(layout);
    std::vector<std::pair<int32_t, int32_t>> got;
    for (const auto& e : layout.entries) got.emplace_back(e->probeTypeBits, e->freezeBits);
    EXPECT_EQ(got, c.entries) << "page " << c.page;
  }
  HKPMPageLayout review;
  review.page = 8;
  Lib().BuildDefaultLayouts(review);
  ASSERT_EQ(review.entries.size(), 1u);
  EXPECT_EQ(review.entries[0]->menuIds, (std::vector<int32_t>{53385, 53386, 45091, 53469, 53719, 53733, 53734}));
  // Page 31's first and end frame keys are found but never laid out.
  EXPECT_NE(Lib().FindMenuItem(53385, 31), nullptr);
  Lib().CollectMenuIds(ids, 31, 2, FUNC_STATE_FROZEN);
  EXPECT_FALSE(Holds(ids, 53385));
  EXPECT_FALSE(Holds(ids, 53386));

  // A copy is deep, and an entry is found again or made once.
  HKPMPageLayout copy = review;
  EXPECT_NE(copy.entries[0].get(), review.entries[0].get());
  EXPECT_EQ(copy.FindOrAddEntry(7, 2), copy.entries[0].get());
  HKPMLayoutEntry* made = copy.FindOrAddEntry(2, 1);
  EXPECT_EQ(copy.FindOrAddEntry(2, 1), made);
  EXPECT_EQ(copy.entries.size(), 2u);
}

TEST(FuncCatalog, PageValues) {
  struct Case {
    int32_t page, touchPages, probeTypes;
  };
  for (const Case& c : {Case{0, 2, 7}, Case{6, 2, 4}, Case{12, 1, 3}, Case{17, 0, 7}, Case{31, 1, 2}}) {
    EXPECT_EQ(Lib().GetTouchPageCount(c.page), c.touchPages) << c.page;
    EXPECT_EQ(Lib().GetPageProbeTypeMask(c.page), c.probeTypes) << c.page;
  }
  EXPECT_EQ(Lib().GetPageFreezeMask(5), 1);
  EXPECT_EQ(Lib().GetPageFreezeMask(13), 2);
  // No installation answers that 4D imaging is there: frozen layouts only.
  EXPECT_EQ(Lib().GetPageFreezeMask(35), 2);
}

TEST(FuncCatalog, EveryNamedFunctionAndTheDepthKeysHaveAnItem) {
  const std::vector<HFuncItem> items = CatalogFunctionItems();
  const auto find = [&](int32_t id) -> const HFuncItem* {
    for (const HFuncItem& i : items)
      if (i.id == id) return &i;
    return nullptr;
  };
  struct Case {
    int32_t id;
    const char* name;
  };
  for (const Case& c : {Case{53267, "Frequency#01"}, Case{53282, "Depth"}, Case{53784, "Move Scan Line To Left"},
                        Case{IMG_FUNC_DEPTH_INC, "Depth Inc"}, Case{IMG_FUNC_DEPTH_DEC, "Depth Dec"}}) {
    const HFuncItem* item = find(c.id);
    ASSERT_NE(item, nullptr) << c.id;
    EXPECT_EQ(item->name, c.name);
  }
  EXPECT_EQ(find(53376), nullptr) << "a function without a row of its own";
  // Each depth key steps the depth parameter by one, up or down.
  for (const auto& [id, direction] : {std::pair{IMG_FUNC_DEPTH_INC, 2}, std::pair{IMG_FUNC_DEPTH_DEC, 3}}) {
    HMessage mail;
    HUICenter::BuildItemMail(UI_CLICK, 0, *find(id), mail);
    EXPECT_EQ(mail.receiver, 3565);
    EXPECT_EQ(mail.mailId, 24343);
    EXPECT_EQ(mail.param, direction);
    EXPECT_EQ(mail.data, 1);
  }
}

// The pad's bottom row holds the sliders and its blanks; every other kind
// is a button.
TEST(FuncCatalog, TouchCellKindsAndTheirRow) {
  struct Case {
    int32_t type;
    bool bottom, button;
  };
  for (const Case& c : {Case{TOUCH_CELL_COMMAND, false, true}, Case{TOUCH_CELL_GROUP, false, true},
                        Case{TOUCH_CELL_PROGRESS, true, false}, Case{TOUCH_CELL_SCALE, true, false},
                        Case{TOUCH_CELL_EMPTY_BOTTOM, true, true}, Case{TOUCH_CELL_PAGING, false, true},
                        Case{12, true, true}}) {
    HTouchPresetInfo cell;
    cell.type = c.type;
    EXPECT_EQ(cell.IsBottomRowType(), c.bottom) << c.type;
    EXPECT_EQ(cell.IsButtonType(), c.button) << c.type;
  }
}

TEST(FuncCatalogTexts, ConvertersGiveTheirTexts) {
  float quarter = 0.25f, one = 1.0f;
  struct Case {
    HCatalogText converter;
    intptr_t value;
    std::string text;
  };
  const Case cases[] = {
      {kRotationRangeText, 1499, "1"},
      {kRotationRangeText, 1500, "2"},
      {kRotationRangeText, -1500, "-2"},
      {kRotationRangeText, 0, "0"},
      {kAngleSpeedText, -3, std::string("1") + kAngleUnitSign},
      {kAngleSpeedText, 6, std::string("15") + kAngleUnitSign},
      {kAngleSpeedText, 9, std::string("15") + kAngleUnitSign},
      {kCineSpeedText, 3, " X 1"},
      {kCineSpeedText, 8, " X 3"},
      {kCineSpeedText, -1, " X 0"},
      {kPositionLevelText, 5, "25 %"},
      {kPositionLevelText, 7, "35 %"},
      {kPositionLevelText, -1, "-5 %"},
      {kGateSizeText, reinterpret_cast<intptr_t>(&quarter), "2.5mm"},
      {kGateSizeText, reinterpret_cast<intptr_t>(&one), "10.0mm"},
      {kMBLayoutText, 1, "V 1:1"},
      {kMBLayoutText, 4, ""},
      {kOnOffText, 7, "On"},
      {kOnOffText, 0, "Off"},
      {kLevelText1, 1, "L"},
      {kLevelText1, 2, "M#01"},
      {kLevelText1, 3, "H"},
      {kLevelText4, 3, "UH"},
      {kTraceAreaText, 0, ""},
      {kAngleText, 30, std::string("30") + kAngleUnitSign},
      {kMillimetreText, 12, "12mm"},
      {kAcousticPowerText, 15, "100%"},
      {kPriorityText, 7, "70%"},
      {kFrameCompText, 1, "On"},
      {kFrameCompText, 3, "3"},
      {kZeroOffText, 0, "Off"},
      {kZeroOffText, 1, "1"},
      {kEmptyText, 42, ""},
      {kTissueText, 2, "Fat"},
      {kVoiAdjustText, 1, "Adjust VOI"},
      {kVoiAdjustText, 0, "Accept VOI"},
      {kVoiAdjustText, 2, "Adjust VOI"},
      // The volume holder's texts: the selected view (none: "3D", then A,
      // B, C in turn), the capture, format, quality and scan tables.
      {kVolumeViewText, 0, "3D"},
      {kVolumeViewText, -5, "3D"},
      {kVolumeViewText, 3, "C"},
      {kVolumeViewText, 7, "A"},
      {kVolumeModeText, 2, "Freehand 3D"},
      {kVolumeFormatText, 1, "Volume Render Display Format Dual"},
      {kVolumeQualityText, 2, "Volume Quality Mid"},
      {kScanShapeText, 0, "Linear_Scan"},
      {kScanShapeText, 1, "Fan"},
      {kPseudoColorText, 0, "Off"},
      {kPseudoColorText, 2, "2"},
      {kNullText, 5, ""},
      {kTeqAdjustText, 5, ""},
      // The first zone's position from 1; none of the 16: 17.
      {kFocusPositionText, 0x0008, "4"},
      {kFocusPositionText, 0x0001, "1"},
      {kFocusPositionText, 0x0028, "4"},
      {kFocusPositionText, 0x8000, "16"},
      {kFocusPositionText, 0x10000, "17"},
      {kFocusPositionText, 0, "0"},
      {kColorFocusScaleText, 6, "60%"},
      {kUpDownArrowText, 3, "\x10 \x11 "},
      // No B image to ask: not zoomed.
      {kZoomScaleText, 5, "1.00"},
      // Nobody to ask: nothing shown.
      {kColorMapText, 0, ""},
      {kPunctureLineText, 1, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Text(CatalogText(c.converter), c.value), c.text) << "converter " << int{c.converter} << " of " << c.value;
  // Converters that are handed floats say so.
  EXPECT_FALSE(CatalogText(kGateSizeText)->IsIntValue());
  EXPECT_FALSE(CatalogText(kRotationRangeText)->IsIntValue());
  EXPECT_TRUE(CatalogText(kCineSpeedText)->IsIntValue());
  EXPECT_EQ(CatalogText(kNoText), nullptr);
  EXPECT_EQ(CatalogText(kCatalogTextCount), nullptr);
  for (int32_t n = 0; n < kCatalogTextCount; ++n)
    EXPECT_NE(CatalogText(static_cast<HCatalogText>(n)), nullptr) << "no object for name " << n;
  EXPECT_NE(CatalogText(kLevelText4), CatalogText(kLevelText4b)) << "two objects";
  // The volume items and the volume layouts' parameter blocks share one holder.
  const HVolumeParameterToStr& volume = HVolumeParameterToStr::GetInstance();
  EXPECT_EQ(CatalogText(kVolumeModeText), &volume.CaptureModeText);
  EXPECT_EQ(CatalogText(kVolumeQualityText), &volume.QualityText);
  EXPECT_EQ(HVolumeRenderParaAreaSpec().qualityNames[4], "Volume Quality High2");
}

// The base lines read from the middle of their range, asked of the image
// they belong to (the CW image's from -8 to 8 here) or fixed; with no image
// to ask the range is empty and the level shows as it is.
TEST(FuncCatalogTexts, BaseLinesReadFromTheMiddleOfTheirRange) {
  struct CwBaseLine : HObject {
    CwBaseLine() : HObject(nullptr, CW_TRANSMITTER_ID) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == 25193 && (r.param & 0xFF) == 76) r.result = 8;
      if (r.mailId == 25193 && (r.param & 0xFF) == 77) r.result = -8;
    }
  };
  {
    CwBaseLine cw;
    EXPECT_EQ(Text(CatalogText(kBaselineText4), 8), "0");
    EXPECT_EQ(Text(CatalogText(kBaselineText4), 0), "-8");
  }
  EXPECT_EQ(Text(CatalogText(kBaselineText4), 3), "3") << "no CW image";
  const HBaseLineIdxToStr fixed(0, 16);
  EXPECT_EQ(Text(&fixed, 8), "0");
  EXPECT_EQ(Text(&fixed, 16), "8");
}

// The scale levels read the other way up, from the range the mode's scale
// answers; another mode shows nothing.
TEST(FuncCatalogTexts, ScaleLevelsReadFromTheTopOfTheModesRange) {
  struct Scale : HObject {
    Scale(int32_t id, int32_t mail, int32_t lower, int32_t upper) : HObject(nullptr, id), mail(mail), lower(lower), upper(upper) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == mail && (r.param & 0xFF) == 76) r.result = upper;
      if (r.mailId == mail && (r.param & 0xFF) == 77) r.result = lower;
    }
    int32_t mail, lower, upper;
  };
  struct Case {
    int32_t mode;
    intptr_t value;
    const char* text;
  };
  Scale colour(3625, 24400, 0, 10), cw(3674, 24444, 2, 14), pw(3587, 24369, 1, 20);
  const Case cases[] = {{2, 0, "10"}, {2, 10, "0"}, {2, 3, "7"}, {4, 2, "14"}, {4, 14, "2"},
                        {5, 1, "20"}, {5, 5, "16"}, {3, 5, ""}};
  for (const Case& c : cases) {
    const HScaleIntToStr converter(c.mode);
    EXPECT_EQ(Text(&converter, c.value), c.text) << "mode " << c.mode << ", value " << c.value;
  }
}

// The brightness steps around the middle, a text by address copied (none
// for none).
TEST(FuncCatalogTexts, BrightnessStepsAndTextsByAddress) {
  const HBTeqBrightnessIdxToStr brightness;
  const std::pair<intptr_t, const char*> steps[] = {{0, "-2"}, {2, "0"}, {4, "2"}, {9, "2"}, {-1, "-2"}};
  for (const auto& [value, text] : steps) EXPECT_EQ(Text(&brightness, value), text) << value;
  const HStringToStr copy;
  const char text[] = "TH 4.0 MD";
  std::unique_ptr<char[]> copied(copy.Convert(reinterpret_cast<intptr_t>(text)));
  ASSERT_NE(copied, nullptr);
  EXPECT_STREQ(copied.get(), text);
  EXPECT_NE(copied.get(), text) << "a copy";
  EXPECT_EQ(std::unique_ptr<char[]>(copy.Convert(0)), nullptr);
}

// Texts other objects name: the B image's kit entries and the colour
// transmitter's map, each cut to what its key holds.
TEST(FuncCatalogTexts, NamedEntriesAreAskedForAndCut) {
  class Namer : public HObject {
   public:
    Namer(int32_t id, int32_t mail) : HObject(nullptr, id), m_mail(mail) {}
    void OnMail(HMessage& r) override {
      if (r.mailId != m_mail) return;
      static const char* const kNames[] = {"Off", "CB-3 Multi/C", "A kit name longer than any key"};
      r.result = r.data >= 0 && r.data < 3 ? reinterpret_cast<intptr_t>(kNames[r.data]) : 0;
    }

   private:
    int32_t m_mail;
  };
  {
    Namer image(B_TRANSMITTER_ID, HBePunctureShelfParam::kNameMail);
    EXPECT_EQ(Text(CatalogText(kPunctureLineText), 0), "Off");
    EXPECT_EQ(Text(CatalogText(kPunctureLineText), 1), "CB-3 Multi/C");
    EXPECT_EQ(Text(CatalogText(kPunctureLineText), 2), "A kit name longer t");
    EXPECT_EQ(Text(CatalogText(kPunctureLineText), 7), "");
    EXPECT_TRUE(CatalogText(kPunctureLineText)->IsTextValue());
  }
  Namer colour(HColorSpectrumSelToStr::kColourTransmitter, HColorSpectrumSelToStr::kMapNameMail);
  // The map in force is asked for (the value is not the name's place).
  EXPECT_EQ(Text(CatalogText(kColorMapText), 5), "Off");
}

// The frequency and velocity texts the soft keys show, and what they show
// with no image to ask.
TEST(FuncCatalogTexts, FrequencyAndVelocityTexts) {
  struct FreqCase {
    const char* text;
    bool figures;
    const char* shown;
  };
  for (const FreqCase& c : {FreqCase{"5.0", false, "5.0 MD"}, FreqCase{"H4.0", false, "TH 4.0 MD"},
                            FreqCase{"5.0 MD", false, "5.0 MD"}, FreqCase{"H4.0", true, "H4.0"},
                            FreqCase{"5.0", true, "5.0"}, FreqCase{"", false, ""}})
    EXPECT_EQ(HFreqIndxToStr::FormatBText(c.text, c.figures), c.shown) << c.text << (c.figures ? " figures" : "");
  struct VelocityCase {
    float value;
    bool colour;
    const char* shown;
  };
  for (const VelocityCase& c : {VelocityCase{100.97f, true, "100.9 cm/s"}, VelocityCase{99.97f, true, "100.0 cm/s"},
                                VelocityCase{100.97f, false, "101.0 cm/s"}, VelocityCase{77.0f, true, "77.0 cm/s"},
                                VelocityCase{-3.0f, false, "0.0 cm/s"}, VelocityCase{200000.0f, false, "0.0 cm/s"}})
    EXPECT_EQ(HScaleIdxToStr::FormatVelocity(c.value, c.colour), c.shown) << c.value;
  for (HCatalogText t : {kFreqText0, kFreqText5})
    EXPECT_EQ(Text(CatalogText(t), 0), "") << "no image";
  EXPECT_EQ(Text(CatalogText(kScaleText2), 0), "0.0 cm/s") << "no image";
}

// The steer texts on the simulated linear probe, whose steering rows all
// hold 15 degrees either side: a B level and a colour code become their
// row's angle, a value already an angle (the spectrum's steer publishes
// its angle) stays as it is however small; a phased array shows none.
class SteerTexts : public FeProbeFixture {};

TEST_F(SteerTexts, LevelsBecomeTheirRowsAngleAndAnAngleStaysAsItIs) {
  ASSERT_EQ(HFeParamFacade::GetProbeType(), 0);
  struct Case {
    HCatalogText converter;
    intptr_t value;
    const char* text;
  };
  const Case cases[] = {
      {kSteerText, 1, "15"},        {kSteerText, -1, "-15"},      {kSteerText, 0, "0"},
      {kSteerText, 20, "20"},       {kColourSteerText, 2, "15"},  {kColourSteerText, -2, "-15"},
      {kColourSteerText, 0, "0"},   {kPwSteerText, 15, "15"},     {kPwSteerText, -15, "-15"},
      {kPwSteerText, 1, "1"},       {kPwSteerText, -3, "-3"},     {kPwSteerText, 5, "5"},
      {kPwSteerText, 0, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(CatalogText(c.converter), c.value), c.text) << c.converter << " " << c.value;
  WriteProbe("PV-115", ShippedProbes()[2], true);
  ReleasePodStore();
  ASSERT_FALSE(SelectProbePodSet(115, 0, 0).empty());
  ASSERT_EQ(HFeParamFacade::GetProbeType(), 2);
  for (const Case& c : cases) EXPECT_EQ(Text(CatalogText(c.converter), c.value), "") << c.converter << " " << c.value;
}

}  // namespace
