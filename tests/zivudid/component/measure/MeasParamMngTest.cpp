// The measurement settings' rules: each setter's range, the location cycle,
// the report's pending fetus, the chosen OB items with their undo, and the
// species gestation pair as the preset stored it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "src/kernel/HObject.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasIds.h"
#include "zivudid/component/measure/model/HMeasMethods.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HMeasUnitDisplay.h"
#include "zivudid/component/measure/presets/HChannelMng.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/presets/HPWParameterServices.h"

namespace {

TEST(MeasParamMngTest, SettersKeepTheirRanges) {
  HMeasParamMng m;
  const struct {
    void (*set)(HMeasParamMng&, int32_t);
    int32_t (*get)(const HMeasParamMng&);
    int32_t in, out;
  } cases[] = {
      {[](HMeasParamMng& p, int32_t v) { p.SetPWScope(v); }, [](const HMeasParamMng& p) { return p.GetPWScope(); }, 3, 0},
      {[](HMeasParamMng& p, int32_t v) { p.SetPWScope(v); }, [](const HMeasParamMng& p) { return p.GetPWScope(); }, -1, 2},
      {[](HMeasParamMng& p, int32_t v) { p.SetAngle(v); }, [](const HMeasParamMng& p) { return p.GetAngle(); }, 0, 1},
      {[](HMeasParamMng& p, int32_t v) { p.SetAngle(v); }, [](const HMeasParamMng& p) { return p.GetAngle(); }, 20, 12},
      {[](HMeasParamMng& p, int32_t v) { p.SetSide(v); }, [](const HMeasParamMng& p) { return p.GetSide(); }, 0, 2},
      {[](HMeasParamMng& p, int32_t v) { p.SetSide(v); }, [](const HMeasParamMng& p) { return p.GetSide(); }, 3, 1},
      {[](HMeasParamMng& p, int32_t v) { p.SetLocation(v); }, [](const HMeasParamMng& p) { return p.GetLocation(); }, 0, 3},
      {[](HMeasParamMng& p, int32_t v) { p.SetLocation(v); }, [](const HMeasParamMng& p) { return p.GetLocation(); }, 4, 1},
      {[](HMeasParamMng& p, int32_t v) { p.SetWall(v); }, [](const HMeasParamMng& p) { return p.GetWall(); }, 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    c.set(m, c.in);
    EXPECT_EQ(c.get(m), c.out);
  }
  m.SetLocation(1);
  m.NextLocation();
  EXPECT_EQ(m.GetLocation(), 3);
  m.PreviousLocation();
  EXPECT_EQ(m.GetLocation(), 1);
  for (int32_t fetus : {0, 16}) {
    m.SetFetus(fetus);
    EXPECT_EQ(m.GetQualifierFetus(), -1);
  }
}

TEST(MeasParamMngTest, ThePendingReportFetusCountsUntilCommittedOrCancelled) {
  HMeasParamMng m;
  m.SelectReportFetus(3);
  EXPECT_EQ(m.GetCurrentFetus(), 3);
  m.CancelReportFetus();
  EXPECT_EQ(m.GetCurrentFetus(), 1);
  m.SelectReportFetus(2);
  m.CommitReportFetus();
  m.SelectReportFetus(4);
  m.CancelReportFetus();
  EXPECT_EQ(m.GetCurrentFetus(), 2);
}

TEST(MeasParamMngTest, UndoAllRevertsOnlyWhenAsked) {
  if (!HMeasPoolDefEx::GetInstance()->FindItemDef(108947)) LoadBuiltinDefinitions();
  HMeasParamMng m;
  m.BuildSelectedItems();
  ASSERT_TRUE(m.IsInIdList(108947)) << "the dog's head diameter is a species GA item";
  EXPECT_TRUE(m.DeselectItemWithUndo(108947));
  EXPECT_FALSE(m.DeselectItemWithUndo(108947)) << "nothing to deselect, nothing to undo";
  m.UndoAll(true);
  EXPECT_TRUE(m.IsInIdList(108947));
  EXPECT_TRUE(m.DeselectItemWithUndo(108947));
  m.UndoAll(false);
  m.UndoAll(true);
  EXPECT_FALSE(m.IsInIdList(108947)) << "a kept change has no undo left";
}

TEST(MeasParamMngTest, TheSpeciesGestationPairIsTheStoredOne) {
  HMeasParamMng m;
  EXPECT_EQ(m.TakeSpeciesGestation(), std::make_pair(0, 64));
  m.SetSpeciesGestation(1, 58);
  EXPECT_EQ(m.TakeSpeciesGestation(), std::make_pair(1, 58));
  EXPECT_EQ(m.TakeSpeciesGestation(), std::make_pair(1, 58));
}

// A family code's tools and its default: the first of them; one tool is
// its own default.
TEST(MeasParamMngTest, AFamilyDefaultsToItsFirstToolAndOneToolToItself) {
  const struct {
    int32_t code, first, toolCount;
  } cases[] = {{44, 5, 2}, {80, 5, 3}, {65, 18, 4}, {85, 87, 2}, {1, 1, 0}, {255, 255, 0}, {45, 54, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    std::vector<int32_t> tools{99};
    HMeasParamMng::GetSubMethods(c.code, tools);
    EXPECT_EQ(static_cast<int32_t>(tools.size()), c.toolCount);
    EXPECT_EQ(HMeasParamMng::DefaultRulerMethod(c.code), c.first);
  }
}

// Choosing an item for the fetal weight marks its name as an input, and
// undoing the change marks it again; the cursor walks the chosen items.
TEST(MeasParamMngTest, ChosenItemsMarkTheirNameAsAWeightInputAndTheCursorWalksThem) {
  if (!HMeasPoolDefEx::GetInstance()->FindItemDef(108947)) LoadBuiltinDefinitions();
  const char* name = HMeasPoolDefEx::GetInstance()->FindItemDef(108947)->GetName();
  HMeasParamMng m;
  EXPECT_TRUE(m.SelectItem(108947));
  EXPECT_TRUE(IsEFWInputUsed(name));
  EXPECT_TRUE(m.DeselectItemWithUndo(108947));
  EXPECT_FALSE(IsEFWInputUsed(name));
  m.UndoAll(true);
  EXPECT_TRUE(IsEFWInputUsed(name));
  m.SelectItem(7);
  std::vector<int32_t> walked;
  for (HMeasParamMng::SelectedItemCursor c(m); c.Next();) walked.push_back(c.Current());
  EXPECT_EQ(walked, std::vector<int32_t>({108947, 7}));
  m.ClearSelectedItems();
  EXPECT_FALSE(HMeasParamMng::SelectedItemCursor(m).Next());
}

// The patient-date mode flips with its key; off, there is no due date.
// A full reset takes the defaults again.
TEST(MeasParamMngTest, ThePatientDateModeFlipsAndAResetTakesTheDefaults) {
  HMeasParamMng m;
  EXPECT_TRUE(m.IsPatientDateMode());
  m.TogglePatientDateMode();
  EXPECT_FALSE(m.IsPatientDateMode());
  EXPECT_FALSE(m.HasPatientDateEDD());
  m.TogglePatientDateMode();
  EXPECT_TRUE(m.IsPatientDateMode());
  m.SetPWScope(0);
  m.SetResultShown(false);
  m.SetFetus(4);
  m.SetSide(1);
  m.SetLocation(1);
  m.SetWall(1);
  m.SetAngle(7);
  m.SetRulerMethod(112276, 100368, 6);
  m.ResetToDefaults();
  EXPECT_EQ(std::vector<int32_t>({m.GetPWScope(), m.IsResultShown(), m.GetFetus(), m.GetSide(), m.GetLocation(),
                                  m.GetWall(), m.GetAngle(), m.StudyChoiceCount()}),
            std::vector<int32_t>({2, 1, 1, 2, 3, 2, -1, 0}));
}

namespace {
// The measurement preset's unit choices (options 10 to 16).
class UnitChoices : public HMeasPresetInfoAccessor {
 public:
  void GetExamReportTemplateId(int32_t, std::string&) override {}
  HReportTemplate* GetReportTemplate(const std::string&) override { return nullptr; }
  void GetReportTemplates(HReportTemplateList&) override {}
  bool SaveReportTemplates(const HReportTemplateList&) override { return false; }
  int32_t GetMeasOption(int32_t code) override {
    // Lengths in mm, areas in cm2, volumes in cm3, times in s, velocities
    // in their own unit; a slope unit of another family and an
    // acceleration unit that is no unit at all.
    const int32_t units[] = {3002, 2002, 6000, 10000, 5002, 5002, 15999};
    return code >= 10 && code <= 16 ? units[code - 10] : 0;
  }
};

class ExamModeImage : public HMeasImgInterface {
 public:
  int32_t GetExamModeId() override { return 7; }
};

// The exam-mode manager: exam mode 7 stores a record with MD and RI.
class ExamModeStores : public HObject {
 public:
  ExamModeStores() : HObject(nullptr, 258) {}
  void OnMail(HMessage& r) override {
    if (r.mailId != PW_MAIL_FETCH_PRESET || r.param != 7) return;
    auto* values = reinterpret_cast<HPWAutoTraceParameterData*>(r.data);
    *values = HPWAutoTraceParameterData();
    values->MD = values->RI = 1;
    r.result = 1;
  }
};
}  // namespace

// A changed measurement preset brings its display units (only units of the
// family they are chosen for) and the measured exam mode's stored PW trace
// parameters into force; a new manager's start takes the units too.
TEST(MeasParamMngTest, APresetChangeTakesItsUnitsAndTheExamModesStoredTraceParameters) {
  ResetPreferredUnits();
  ClearCurrentPWParameterRecords();
  HMeasParamMng m;
  const int32_t species = GetMeasPatientSpecies();
  SetMeasPatientSpecies(2);
  m.LoadFromPreset();
  EXPECT_EQ(GetPreferredUnitOfBase(3000), 3001) << "no preset accessor: the units stay";
  EXPECT_EQ(m.TakeSpeciesGestation(), std::make_pair(0, 64)) << "nor the species pair";
  EXPECT_TRUE(CurrentPWParameterRecords().empty()) << "no image: no exam mode";

  GetMeasPresetInfoAccessorHolder().Set(new UnitChoices);
  GetMeasImgInterfaceHolder().Set(new ExamModeImage);
  ExamModeStores stores;
  m.LoadFromPreset();
  const std::pair<int32_t, int32_t> shown[] = {{3000, 3002}, {2000, 2002}, {6000, 6000}, {10000, 10000},
                                               {5000, 5002}, {17000, 17002}, {15000, 15001}};
  for (auto [family, unit] : shown) EXPECT_EQ(GetPreferredUnitOfBase(family), unit) << family;
  ASSERT_EQ(CurrentPWParameterRecords().size(), 1u);
  const HPWAutoTraceParameterData& inForce = CurrentPWParameterRecords().front();
  EXPECT_EQ(std::vector<int32_t>({inForce.examMode, inForce.MD, inForce.RI, inForce.PS}),
            std::vector<int32_t>({7, 1, 1, 0}));
  EXPECT_FALSE(HMeasParamMng::ApplyPWParameterPreset(-1, 1));

  // The pair follows the exam's species at each load; an unknown species
  // leaves the last one.
  const struct {
    int32_t species;
    std::pair<int32_t, int32_t> pair;
  } gestations[] = {{1, {1, 58}}, {-1, {1, 58}}, {4, {4, 145}}, {0, {0, 64}}};
  for (const auto& g : gestations) {
    SetMeasPatientSpecies(g.species);
    m.LoadFromPreset();
    EXPECT_EQ(m.TakeSpeciesGestation(), g.pair) << g.species;
  }
  SetMeasPatientSpecies(species);

  ResetPreferredUnits();
  m.Initialize();
  EXPECT_EQ(GetPreferredUnitOfBase(10000), 10000);
  GetMeasImgInterfaceHolder().DeleteHeld();
  GetMeasPresetInfoAccessorHolder().DeleteHeld();
  ResetPreferredUnits();
  ClearCurrentPWParameterRecords();
}

// The run-time helpers: caliper letters by their 16-bit index, one
// measurement marker however often it is renewed, the graph studies' one
// number.
TEST(MeasRuntimeHelpers, LettersMarkerAndGraphNumber) {
  const struct {
    int32_t index;
    const char* letter;
  } cases[] = {{1, "A"}, {8, "H"}, {0, ""}, {9, ""}, {0x10003, "C"}};
  for (const auto& c : cases) EXPECT_STREQ(GetRulerLabel(c.index), c.letter) << c.index;
  ASSERT_TRUE(RegisterMeasUid());
  ASSERT_TRUE(RegisterMeasUid());
  const std::string second = GetMeasIdNameMap().FindUid(GetMeasUidKey());
  EXPECT_FALSE(second.empty());
  EXPECT_EQ(std::count_if(GetMeasIdNameMap().Entries().begin(), GetMeasIdNameMap().Entries().end(),
                          [&](const auto& e) { return e.second == second; }),
            1);
  HChannelMng& graph = GetGraphChannelMng();
  EXPECT_EQ(graph.Reset(), 1);
  ASSERT_TRUE(graph.Acquire(1));
  EXPECT_EQ(graph.FindAvailable(), 0) << "none left";
  graph.Reset();
  EXPECT_EQ(graph.FindAvailable(), 1);
  EXPECT_EQ(CombineValueKinds({1, 3}), CombineMeasValueKinds({1, 3}));
}

}  // namespace
