// Moving a result group's values to another measurement item over the
// built-in definitions and an exam database in memory: which definitions
// match, how records are built, filtered and re-targeted, the window's
// selection and its two assignment mails, and the values in the exam after
// an assignment.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HMeasLayer.h"
#include "zivudid/component/measure/HMeasResultGroup.h"
#include "zivudid/component/measure/HMeasValue.h"
#include "zivudid/component/measure/HTouchMeasButtons.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasMethods.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/presets/HPWParameterServices.h"
#include "zivudid/component/measure/results/HAssignedResultPanels.h"
#include "zivudid/component/measure/results/HAssignedResultWindow.h"
#include "zivudid/component/measure/results/HMeasResultFactory.h"
#include "zivudid/component/measure/results/HResultAssign.h"
#include "zivudid/component/measure/results/HResultMails.h"
#include "zivudid/component/measure/runtime/HMeasController.h"
#include "zivudid/component/measure/runtime/HMeasControllerDataHandler.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/runtime/HMeasMenuInputController.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"

namespace {

constexpr int32_t kDistanceOp = 100010, kDistItem = 100005, kDepthItem = 100068;  // B.MOPID.GEN.Distance
constexpr int32_t kDogHdOp = 108966, kDogHdItem = 108947;                           // MOPID.DOG.OB.Dog.HD
constexpr int32_t kAreaOp = 100368;                                                 // B.MOPID.GEN.Area
constexpr int32_t kVolumeOp = 100001, kVolumeItem = 100349;                         // B.COPID.GEN.Vol3Dist
constexpr int32_t kRatioAreaOp = 100483;  // two sub-operations
constexpr int32_t kVolumeDists[3] = {100231, 100240, 100245};
constexpr int32_t kVolumeDistOps[3] = {100428, 100432, 100436};

HBaseMeasOpDef* Def(int32_t id) { return HMeasDefManagerEx::Instance().FindDef(id); }

HMeasResultItem FloatItem(int32_t op, int32_t item, float value, int32_t unit, int32_t entry = -8) {
  HMeasResultItem i;
  i.key = std::make_unique<std::string>(MakeResultKey(op, item));
  i.shown = 1;
  i.label = std::make_unique<std::string>("Dist");
  i.value = std::make_unique<HFloatMeasValue>(value);
  i.unit = unit;
  i.entry = entry;
  return i;
}

HMeasResultGroup Group(int32_t id, int32_t definition, std::vector<HMeasResultItem> items, uint8_t locked = 0) {
  HMeasResultGroup g;
  g.id = id;
  g.valid = 1;
  g.word1 = definition;
  g.flag2 = locked;
  g.items = std::move(items);
  return g;
}

HUnivMeasData FloatRecord(int32_t item, float value, uint8_t assigned = 1) {
  HUnivMeasData r;
  r.operationId = kDistanceOp;
  r.itemId = item;
  r.assigned = assigned;
  HResultDataItem v;
  v.dataItemId = 0;
  v.unit = 3001;
  v.dataType = MEAS_TYPE_FLOAT;
  v.number = value;
  r.values.push_back(v);
  return r;
}

HDBMeasManage* g_exam = nullptr;
HDBMeasManage* Exam() { return g_exam; }

// The measurement manager's place: notes the mails, answers 26420 with
// the controller given.
class ManagerStandIn : public HObject {
 public:
  ManagerStandIn() : HObject(nullptr, MEAS_MANAGER_OBJECT_ID) {}
  void OnMail(HMessage& r) override {
    mails.push_back(r.mailId);
    if (r.mailId == MEAS_MAIL_FIND && live)
      r.result = reinterpret_cast<const HFindFunctor*>(r.data)->Test(live) ? reinterpret_cast<intptr_t>(live) : 0;
  }
  std::vector<int32_t> mails;
  HObject* live = nullptr;
};

class LayerStandIn : public HObject {
 public:
  LayerStandIn() : HObject(nullptr, MEAS_LAYER_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == MEAS_MAIL_GROUP_COLOUR) coloured.push_back({r.param, static_cast<uint32_t>(r.data)});
  }
  std::vector<std::pair<int32_t, uint32_t>> coloured;
};

class ResultAssignTest : public WidgetHarness {
 protected:
  ResultAssignTest() {
    if (!HMeasPoolDefEx::GetInstance()->FindItemDef(kDogHdItem)) LoadBuiltinDefinitions();
    SetMaxKeptMeasurements(3);
    g_exam = &exam;
    SetMeasExamDatabaseSource(&Exam);
    window = new HAssignedResultWindow(SystemLayer(), MEAS_RESULT_WINDOW_ID, 100, 100);
    window->SetAllGroups(true);
    window->SetBounds(HRect(0, 55, 800, 600));
    window->Show();
  }
  ~ResultAssignTest() override {
    delete window;
    SetMeasExamDatabaseSource(nullptr);
    g_exam = nullptr;
    SetMaxKeptMeasurements(1);
  }
  // The volume's three lengths, 2, 3 and 4 cm, each under its own step.
  void AddVolumeLengths(HResultRecordController& c) {
    const float lengths[3] = {2.0f, 3.0f, 4.0f};
    for (int i = 0; i < 3; ++i) {
      auto* sub = new HResultRecordController(&c, 1, kVolumeDistOps[i], "", 1, &exam);
      sub->ReplaceRecords({FloatRecord(kVolumeDists[i], lengths[i])});
      c.AddSubController(sub);
    }
  }
  void Publish(const HMeasResultGroup& g) {
    HObject sender;
    sender.PublishMail(MEAS_MAIL_RESULTS, 0, reinterpret_cast<intptr_t>(&g));
  }
  void BatchDone() {
    HObject sender;
    sender.PublishMail(MEAS_MAIL_DONE, 0, 0);
  }
  intptr_t Ask(int32_t mail, intptr_t data = 0) {
    HObject sender;
    return sender.SendMail(MEAS_RESULT_WINDOW_ID, mail, 0, data);
  }
  // The exam's first repetition of the item; NaN when it keeps none.
  float Stored(int32_t item) {
    HDBInterface db(&exam, -1);
    db.ReadItemRows(item, nullptr);
    for (const HMeasRowData& r : db.CachedRows())
      if (r.dataItemId == 0 && r.resultNo == 0) return r.number;
    return std::nanf("");
  }
  // A General distance of the value, kept in the exam as its controller
  // keeps it, shown as group 1 and selected.
  void MeasureGeneralDistance(float value) {
    HObject controller;
    std::vector<HMeasControllerResult> results = {{kDistItem, 15, value, true}};
    ASSERT_EQ(CommitMeasResults(results), 1);
    PublishMeasResults(controller, 1, "Distance", kDistanceOp, results);
    ReportStoredEntries(controller, 1, kDistanceOp, results);
    BatchDone();
  }

  HDBMeasManage exam{MeasPatientInfo{}, "MeasTable", nullptr};
  ManagerStandIn manager;
  LayerStandIn layer;
  HAssignedResultWindow* window;
};

// --------------------------------------------------------------- matching

TEST_F(ResultAssignTest, UnitFamiliesMatchByThousandsWithVolumesAsOne) {
  const struct {
    int32_t a, b;
    bool same;
  } cases[] = {{3001, 3002, true}, {18000, 6001, true}, {6000, 18001, true}, {2002, 3001, false},
               {0, 0, true},       {0, 3001, false},    {12000, 13000, false}};
  for (const auto& c : cases) EXPECT_EQ(IsSameUnitFamily(c.a, c.b), c.same) << c.a << " " << c.b;
}

// A distance goes to a distance item of another package; never to an area
// (no result of the same slot) nor to a calculation.
TEST_F(ResultAssignTest, TargetsMatchByMethodGroupAndResultSlot) {
  const struct {
    int32_t source, target;
    bool match;
  } cases[] = {{kDistanceOp, kDogHdOp, true},  {kDistanceOp, kAreaOp, false},   {kDistanceOp, kVolumeOp, false},
               {kVolumeOp, kVolumeOp, true},   {kVolumeOp, kRatioAreaOp, false}, {kDistanceOp, -5, false}};
  for (const auto& c : cases) EXPECT_EQ(CanAssignTo(Def(c.source), c.target), c.match) << c.source << " -> " << c.target;
}

// --------------------------------------------------------------- records

TEST_F(ResultAssignTest, RangeStatesCompareInTheValuesUnit) {
  const struct {
    float value;
    int32_t unit;
    int32_t state;
  } cases[] = {{3.0f, 3001, 2}, {3.01f, 3001, 1}, {2e15f, 3001, 0}, {30.0f, 3002, 2}, {30.2f, 3002, 1}, {0.99f, 3001, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(HResultGroupControllerLocator::ClassifyRange(c.value, c.unit, 3.0f, 3001, 1.0f, 3001), c.state)
        << c.value << " in unit " << c.unit;
}

TEST_F(ResultAssignTest, RecordsAreBuiltFromEachKindOfStoredValue) {
  HMeasResultItem item = FloatItem(kDistanceOp, kDistItem, 2.0f, 3001, 1);
  HUnivMeasData r;
  HResultGroupControllerLocator::MakeRecord(Def(kDistanceOp), r, item);
  EXPECT_EQ(r.operationId, kDistanceOp);
  EXPECT_EQ(r.itemId, kDistItem);
  EXPECT_EQ(r.property1, 1) << "the General package";
  EXPECT_EQ(r.entry, 1);
  EXPECT_EQ(r.assigned, 1);
  ASSERT_EQ(r.values.size(), 1u);
  EXPECT_EQ(r.values[0].number, 2.0f);
  EXPECT_EQ(r.values[0].valid, 2);

  const struct {
    std::vector<int32_t> ints;
    const char* text;
  } arrays[] = {{{7}, "7,"}, {{}, ""}, {{2, 5}, "2,5,"}};
  for (const auto& a : arrays) {
    item.value = std::make_unique<HIntArrayMeasValue>(static_cast<int32_t>(a.ints.size()), a.ints.data());
    HResultGroupControllerLocator::MakeRecord(Def(kDistanceOp), r, item);
    ASSERT_EQ(r.values.size(), 1u);
    EXPECT_EQ(r.values[0].text, a.text);
  }

  item.value = std::make_unique<HHRValueMeasValue>(HRPair{72, 1000});
  HResultGroupControllerLocator::MakeRecord(Def(kDistanceOp), r, item);
  ASSERT_EQ(r.values.size(), 2u);
  EXPECT_EQ(r.values[0].integer, 72);
  EXPECT_EQ(r.values[1].integer, 1000);
  EXPECT_EQ(r.values[1].unit, 13000);
  EXPECT_EQ(r.values[1].dataType, 1);
  EXPECT_EQ(r.values[1].valid, 2);
}

// The no-value marks after widening to double: the float nearest 1e15
// stays, the next one above is dropped, mirrored below; the integer mark
// only as itself.
TEST_F(ResultAssignTest, RecordsWithoutValueAreDropped) {
  const float nearest = 999999986991104.0f, above = 1000000054099968.0f;
  const struct {
    int32_t type;
    float number;
    int32_t integer;
    bool kept;
  } cases[] = {{MEAS_TYPE_FLOAT, 1e16f, 0, false},   {MEAS_TYPE_FLOAT, nearest, 0, true},
               {MEAS_TYPE_FLOAT, above, 0, false},   {MEAS_TYPE_FLOAT, -nearest, 0, true},
               {MEAS_TYPE_FLOAT, -above, 0, false},  {MEAS_TYPE_HR, 0, std::numeric_limits<int32_t>::min(), false},
               {MEAS_TYPE_HR, 0, -2147483647, true}, {MEAS_TYPE_TEXT, 1e16f, 0, true}};
  for (const auto& c : cases) {
    std::vector<HUnivMeasData> records = {FloatRecord(kDistItem, c.number)};
    records[0].values[0].dataType = c.type;
    records[0].values[0].integer = c.integer;
    HMeasResultAssignStrategy::DropRecordsWithoutValue(records);
    EXPECT_EQ(records.size(), c.kept ? 1u : 0u) << c.type << " " << c.number << " " << c.integer;
  }
}

// The target takes the source's distance in its one slot; the depth has
// no record, and of two records of one item only the first counts. Without
// an exam the entry is the mode.
TEST_F(ResultAssignTest, TheFetchRetargetsTheFirstRecordOfEachSlot) {
  SetMeasExamDatabaseSource(nullptr);
  const std::vector<HUnivMeasData> records = {FloatRecord(kDepthItem, 4.0f, 0), FloatRecord(kDistItem, 2.0f),
                                              FloatRecord(kDistItem, 3.0f)};
  std::vector<HUnivMeasData> out;
  FetchMeasData(nullptr, Def(kDistanceOp), Def(kDogHdOp), records, out, MEAS_RESULT_NEXT);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].itemId, kDogHdItem);
  EXPECT_EQ(out[0].operationId, kDogHdOp);
  EXPECT_EQ(out[0].property1, 10) << "the dog's OB package";
  EXPECT_EQ(out[0].values[0].number, 2.0f);
  EXPECT_EQ(out[0].entry, MEAS_RESULT_NEXT);
  out.clear();
  FetchMeasData(nullptr, Def(kDistanceOp), Def(kAreaOp), records, out, MEAS_RESULT_NEXT);
  EXPECT_TRUE(out.empty()) << "no slot of the area's takes a distance";
}

// A moved value keeps the fetus and side it was measured under where the
// target's item asks for them, takes the current ones where it was
// measured without, and has none where the target asks for none.
TEST_F(ResultAssignTest, AMovedValueKeepsItsFetusAndSideAndTakesTheCurrentOnesItLacks) {
  constexpr int32_t kDogBdOp = 108969, kDogBdItem = 108950;
  constexpr int32_t kOvaryLOp = 101986, kOvaryLItem = 101699, kOvaryHOp = 101987, kOvaryHItem = 101701;
  SetMeasExamDatabaseSource(nullptr);
  HMeasParamMng* params = HMeasParamMng::GetInstance();
  params->SetFetusCount(3);
  params->SetFetus(3);
  params->SetSide(2);
  struct Case {
    int32_t sourceOp, sourceItem;
    const char* measured;
    int32_t targetOp, targetItem;
    const char* stored;
  } cases[] = {
      {kDogHdOp, kDogHdItem, "Fetus=B", kDogBdOp, kDogBdItem, "Fetus=B"},
      {kDistanceOp, kDistItem, "", kDogHdOp, kDogHdItem, "Fetus=C"},
      {kOvaryLOp, kOvaryLItem, "Loc=Left", kOvaryHOp, kOvaryHItem, "Loc=Left"},
      {kDistanceOp, kDistItem, "", kOvaryHOp, kOvaryHItem, "Loc=Right"},
      {kDogHdOp, kDogHdItem, "Fetus=B", kDistanceOp, kDistItem, ""},
  };
  for (const Case& c : cases) {
    std::vector<HUnivMeasData> records = {FloatRecord(c.sourceItem, 2.0f)};
    records[0].operationId = c.sourceOp;
    records[0].qualifier = c.measured;
    std::vector<HUnivMeasData> out;
    FetchMeasData(nullptr, Def(c.sourceOp), Def(c.targetOp), records, out, MEAS_RESULT_NEXT);
    ASSERT_EQ(out.size(), 1u) << c.sourceOp << " to " << c.targetOp;
    EXPECT_EQ(out[0].itemId, c.targetItem);
    HMeasQualifier want;
    want.SetText(c.stored);
    EXPECT_EQ(out[0].qualifier, want.GetText()) << c.measured << " to " << c.targetOp;
  }
  params->SetFetusCount(1);
  params->SetFetus(1);
}

// The OB step of a move gives the controller a fresh OB data handler.
TEST_F(ResultAssignTest, AnObValueMovedLeavesTheControllerAFreshObHandler) {
  SetMeasExamDatabaseSource(nullptr);
  HResultRecordController controller(nullptr, 1, kDistanceOp, "Dist", 1, nullptr);
  EXPECT_EQ(controller.GetDataHandler(), nullptr);
  std::vector<HUnivMeasData> out;
  FetchMeasData(&controller, Def(kDistanceOp), Def(kAreaOp), {FloatRecord(kDistItem, 2.0f)}, out, MEAS_RESULT_NEXT);
  EXPECT_EQ(controller.GetDataHandler(), nullptr) << "nothing moved to an OB item";
  FetchMeasData(&controller, Def(kDistanceOp), Def(kDogHdOp), {FloatRecord(kDistItem, 2.0f)}, out, MEAS_RESULT_NEXT);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NE(dynamic_cast<HOBMeasControllerDataHandler*>(controller.GetDataHandler()), nullptr);
}

// A spectrum's velocity keeps its sign unless its item is a Cardiac one
// measured with a spectrum method.
TEST_F(ResultAssignTest, OnlyUnsignedSpectrumItemsLoseTheirSign) {
  int32_t unsignedItem = -1, signedItem = -1;
  for (const auto& [id, def] : HMeasPoolDefEx::GetInstance()->Items()) {
    if (def->GetUnit() / 1000 != 5) continue;  // velocities
    if (IsUnsignedZivudidItem(id)) {
      if (unsignedItem < 0) unsignedItem = id;
    } else if (signedItem < 0 && def->GetProperty(MEAS_PROP_PACKAGE) != 2) {
      signedItem = id;
    }
  }
  ASSERT_GE(unsignedItem, 0) << "a Cardiac velocity of a spectrum method";
  ASSERT_GE(signedItem, 0);
  std::vector<HUnivMeasData> records = {FloatRecord(unsignedItem, -52.3f), FloatRecord(signedItem, -52.3f)};
  HMeasResultAssignStrategy::RectifyZivudidValues(records);
  EXPECT_EQ(records[0].values[0].number, 52.3f);
  EXPECT_EQ(records[1].values[0].number, -52.3f);
}

// ----------------------------------------------------------------- window

TEST_F(ResultAssignTest, TheNewestGroupOfEachBatchIsSelectedUntilItIsRemoved) {
  EXPECT_EQ(Ask(MEAS_RESULT_MAIL_CAN_TAKE), 0) << "an empty window";
  EXPECT_EQ(Ask(MEAS_RESULT_MAIL_START, kDogHdOp), 0);
  for (int32_t id : {1, 2}) Publish(Group(id, kDistanceOp, {FloatItem(kDistanceOp, kDistItem, 1.0f, 3001)}));
  BatchDone();
  EXPECT_EQ(window->GetSelectedGroupId(), 2);
  Publish(Group(3, kDistanceOp, {FloatItem(kDistanceOp, kDistItem, 1.0f, 3001)}));
  BatchDone();
  EXPECT_EQ(window->GetSelectedGroupId(), 3);
  EXPECT_EQ(Ask(MEAS_RESULT_MAIL_CAN_TAKE), 1);
  HMeasResultGroup gone = Group(3, kDistanceOp, {});
  gone.valid = 0;
  Publish(gone);
  EXPECT_EQ(window->GetSelectedGroupId(), -1);
  EXPECT_EQ(Ask(MEAS_RESULT_MAIL_CAN_TAKE), 0);
}

// Only a General measurement's unlocked group may go; a study that keeps
// its values together never.
TEST_F(ResultAssignTest, LockedGroupsApplicationGroupsAndWholeStudiesStay) {
  int32_t wholeStudy = -1;
  for (const auto& [id, def] : HMeasPoolDefEx::GetInstance()->Ops())
    if ((def->GetType() & MEAS_KIND_STUDY) && def->GetProperty(MEAS_PROP_PACKAGE) == 1 &&
        HasIntMapValue(def->Properties(), MEAS_PROP_SUBMENU))
      wholeStudy = id;
  const struct {
    int32_t definition;
    uint8_t locked;
    bool can;
  } cases[] = {{kDistanceOp, 0, true}, {kDistanceOp, 1, false}, {kDogHdOp, 0, false}, {-3, 0, false},
               {wholeStudy, 0, false}};
  for (const auto& c : cases)
    EXPECT_EQ(CanAssignGroup({Group(4, c.definition, {}, c.locked)}, 4), c.can) << c.definition << " " << int(c.locked);
  EXPECT_FALSE(CanAssignGroup({Group(4, kDistanceOp, {})}, 5)) << "no group of the id";
}

// The grid: columns fill from the left two to a column, an odd count leaves
// the leftmost with one, the newest ends the rightmost column (W0); an entry
// of height 0 takes no place.
TEST_F(ResultAssignTest, PanelsLieInAGridOfUpToThreeColumnsOfTwo) {
  struct Grid : HAssignedResultWindow {
    using HAssignedResultWindow::HAssignedResultWindow;
    void Place(const std::vector<int16_t>& heights, uint16_t w0, uint16_t w1, uint16_t w2) {
      DeleteDockedExcept({});
      m_layout.clear();
      for (int16_t h : heights) {
        auto* panel = new HResultGroupPanel(this, -1, 0, 0, static_cast<int32_t>(m_docked.size()) + 1);
        AddDockWidget(panel, true);
        m_layout.push_back({panel, 0, h});
      }
      m_columns[0] = w0, m_columns[1] = w1, m_columns[2] = w2;
      LayoutGroups();
    }
    std::vector<std::array<int32_t, 3>> Placed() const {
      std::vector<std::array<int32_t, 3>> out;
      for (const LayoutData& e : m_layout)
        if (e.height) out.push_back({e.panel->GetX() - GetX(), e.panel->GetY() - GetY(), e.panel->GetWidth()});
      return out;
    }
  };
  delete window;
  auto* grid = new Grid(SystemLayer(), MEAS_RESULT_WINDOW_ID, 0, 0);
  window = grid;
  grid->Show();
  using P = std::vector<std::array<int32_t, 3>>;
  const struct {
    std::vector<int16_t> heights;
    uint16_t w0, w1, w2;
    P want;
  } cases[] = {
      {{30}, 120, 0, 0, P{{0, 15, 120}}},
      {{30, 20}, 120, 0, 0, P{{0, 15, 120}, {0, 45, 120}}},
      {{30, 20, 25}, 120, 100, 0, P{{0, 15, 100}, {100, 15, 120}, {100, 35, 120}}},
      {{30, 0, 20, 25}, 120, 100, 0, P{{0, 15, 100}, {100, 15, 120}, {100, 35, 120}}},
      {{30, 20, 25, 10}, 120, 100, 0, P{{0, 15, 100}, {0, 45, 100}, {100, 15, 120}, {100, 40, 120}}},
      {{30, 20, 25, 10, 5}, 120, 100, 80,
       P{{0, 15, 80}, {80, 15, 100}, {80, 35, 100}, {180, 15, 120}, {180, 25, 120}}},
      {{30, 20, 25, 10, 5, 8}, 120, 100, 80,
       P{{0, 15, 80}, {0, 45, 80}, {80, 15, 100}, {80, 40, 100}, {180, 15, 120}, {180, 20, 120}}},
  };
  for (const auto& c : cases) {
    grid->Place(c.heights, c.w0, c.w1, c.w2);
    EXPECT_EQ(grid->Placed(), c.want) << ::testing::PrintToString(c.heights);
  }
}

// The automatic calculation's group alone in its panel under the title,
// then one to six groups of one to three rows in the grid, each frame as
// committed.
TEST_F(ResultAssignTest, TheTopPanelAndOneToSixGroupsLookAsCommitted) {
  window->SetAllGroups(false);
  Publish(Group(kAutoCalcGroup, kMeasAutocalcId, {FloatItem(kMeasAutocalcId, kDistItem, 2.5f, 3001)}));
  Publish(Group(2, kDistanceOp, {FloatItem(kDistanceOp, kDistItem, 1.0f, 3001)}));
  Settle();
  ASSERT_NE(window->GetTopPanel(), nullptr);
  EXPECT_TRUE(window->HasAutoCalcPanel());
  EXPECT_TRUE(window->Groups().empty()) << "without the all-groups flag only the top group shows";
  EXPECT_EQ(window->GetSelectedGroupId(), kAutoCalcGroup);
  ExpectGolden("assigned-result-top.png", window->GetRect());
  window->SetAllGroups(true);
  // With every group shown, measurement 1 (the same group id) goes to the
  // grid and the automatic group stays in its panel: both are shown, and
  // either one going leaves the other.
  Publish(Group(kAutoCalcGroup, kDistanceOp, {FloatItem(kDistanceOp, kDistItem, 4.0f, 3001)}));
  Publish(Group(kAutoCalcGroup, kMeasAutocalcId, {FloatItem(kMeasAutocalcId, kDistItem, 2.75f, 3001)}));
  Settle();
  ASSERT_NE(window->GetTopPanel(), nullptr);
  ASSERT_EQ(window->Groups().size(), 1u);
  EXPECT_EQ(window->Groups()[0].word1, kDistanceOp);
  HMeasResultGroup gone = Group(kAutoCalcGroup, kMeasAutocalcId, {});
  gone.valid = 0;
  Publish(gone);
  Settle();
  EXPECT_EQ(window->GetTopPanel(), nullptr);
  EXPECT_EQ(window->Groups().size(), 1u) << "measurement 1 stays";
  HMeasResultGroup first = Group(kAutoCalcGroup, kDistanceOp, {});
  first.valid = 0;
  Publish(first);
  Settle();
  EXPECT_TRUE(window->Groups().empty());
  for (int32_t n = 1; n <= 6; ++n) {
    std::vector<HMeasResultItem> items;
    for (int32_t r = 0; r <= n % 3; ++r) items.push_back(FloatItem(kDistanceOp, kDistItem + r, 1.25f * n + r, 3001));
    Publish(Group(n, kDistanceOp, std::move(items)));
    Settle();
    ExpectGolden("assigned-result-" + std::to_string(n) + ".png", window->GetRect());
  }
}

// An IMT operation's group, any letter case of its key, gets the IMT
// panel: its header first, then the rows by descending item id with their
// captions; the thicknesses in millimetres with three decimals, lengths
// with one, the quality index as any value.
TEST_F(ResultAssignTest, AnImtGroupShowsItsValuesInMillimetresUnderItsHeader) {
  constexpr int32_t kImtOp = 113268;  // MOPID.VAS.Dist.CCA.IMT
  constexpr int32_t kMean = 107352, kMax = 107344, kRoiLength = 107360, kQuality = 107369;
  EXPECT_TRUE(IsIMTOperation(kImtOp));
  EXPECT_FALSE(IsIMTOperation(kDistanceOp));
  std::vector<HMeasResultItem> items;
  items.push_back(FloatItem(kImtOp, kMean, 0.06543f, 3001));
  items.push_back(FloatItem(kImtOp, kMax, 1e16f, 3001));
  items.push_back(FloatItem(kImtOp, kRoiLength, 1.004f, 3001));
  items.push_back(FloatItem(kImtOp, kQuality, 0.8f, 13000));
  Publish(Group(1, kImtOp, std::move(items)));
  Settle();
  ASSERT_EQ(window->Docked().size(), 1u);
  auto* panel = dynamic_cast<HIMTResultPanel*>(window->Docked()[0]);
  ASSERT_NE(panel, nullptr);
  std::vector<std::string> rows;
  const auto text = [](const char* t) { return std::string(t ? t : ""); };
  for (HResultRow* row : panel->DockedRows()) rows.push_back(text(row->GetLabelText()) + "=" + text(row->GetValueText()));
  EXPECT_EQ(rows, (std::vector<std::string>{"IMT =", "Result Window Quality Index=0.80", "Result Window ROI Length=10.0 mm",
                                            "Result Window Mean=0.654 mm", "Result Window Max= mm"}));
  panel->DeleteDockedExcept({});
  EXPECT_EQ(panel->Docked(), std::vector<HDockWidget*>{panel->GetHeaderRow()}) << "the header stays";
}

// The installed factory builds the window's group panels and the result
// window; an object of another kind from it is dropped for the window's own.
class MarkedPanel : public HAssignedResultGroupPanel {
 public:
  using HAssignedResultGroupPanel::HAssignedResultGroupPanel;
};
class ProductFactory : public HKT30MeasFactory {
 public:
  explicit ProductFactory(bool ownKind) : m_ownKind(ownKind) {}
  HObject* CreateResultGroupPanel(HObject* parent, int32_t groupId, int32_t) override {
    if (!m_ownKind) return new HObject(nullptr, -1);
    return new MarkedPanel(parent, -1, 0, 0, groupId);
  }

 private:
  bool m_ownKind;
};

TEST_F(ResultAssignTest, TheInstalledFactoryBuildsTheWindowsPanels) {
  // The product's panel for the first group; the window's own for the
  // second, whose factory answers with another kind.
  for (int32_t group : {1, 2}) {
    GetMeasFactoryHolder().Set(new ProductFactory(group == 1));
    Publish(Group(group, kDistanceOp, {FloatItem(kDistanceOp, kDistItem, 1.0f, 3001)}));
    Settle();
  }
  ASSERT_EQ(window->Docked().size(), 2u);
  int32_t marked = 0;
  for (HDockWidget* panel : window->Docked()) {
    marked += dynamic_cast<MarkedPanel*>(panel) != nullptr;
    EXPECT_NE(dynamic_cast<HAssignedResultGroupPanel*>(panel), nullptr);
  }
  EXPECT_EQ(marked, 1);
  GetMeasFactoryHolder().Set(new HKT30MeasFactory);
  HAssignedResultWindow* made = MakeAssignedResultWindow(SystemLayer(), -1, 0, 0);
  EXPECT_NE(made, nullptr);
  delete made;
  GetMeasFactoryHolder().DeleteHeld();
}

// -------------------------------------------------------------- assigning

// A General distance of 2.0 cm becomes the dog's HD: the exam keeps it
// under HD and no longer under the distance, the window's group shows HD
// with its age, the manager moves on and the calipers turn yellow.
TEST_F(ResultAssignTest, AnAssignedDistanceMovesToTheItemInTheExamAndTheWindow) {
  MeasureGeneralDistance(2.0f);
  ASSERT_EQ(Stored(kDistItem), 2.0f);
  ASSERT_EQ(window->GetSelectedGroupId(), 1);
  EXPECT_EQ(Ask(MEAS_RESULT_MAIL_CAN_TAKE), 1);
  EXPECT_EQ(Ask(MEAS_RESULT_MAIL_START, kDogHdOp), 1);
  EXPECT_EQ(Stored(kDogHdItem), 2.0f);
  EXPECT_TRUE(std::isnan(Stored(kDistItem))) << "the distance moved";
  ASSERT_EQ(window->Groups().size(), 1u);
  const HMeasResultGroup& g = window->Groups()[0];
  EXPECT_EQ(g.word1, kDogHdOp);
  ASSERT_EQ(g.items.size(), 1u);
  EXPECT_EQ(*g.items[0].key, MakeResultKey(kDogHdOp, kDogHdItem));
  ASSERT_NE(g.items[0].value, nullptr);
  EXPECT_EQ(g.items[0].value->type, MEAS_VALUE_OB) << "HD shows its age";
  EXPECT_EQ(std::count(manager.mails.begin(), manager.mails.end(), MEAS_MAIL_ASSIGNED_RESULTS), 1);
  EXPECT_EQ(layer.coloured, (std::vector<std::pair<int32_t, uint32_t>>{{1, 0xFFFF00}}));
  EXPECT_EQ(Ask(MEAS_RESULT_MAIL_CAN_TAKE), 0) << "an OB group stays where it is";
}

// A value the report's user typed over the measured one takes the measured
// row out of the window: assigning the group afterwards has nothing to
// move, so the typed value stays where it was typed.
TEST_F(ResultAssignTest, AWithdrawnValueIsNoLongerAssigned) {
  MeasureGeneralDistance(2.0f);
  HUnivMeasData typed;
  typed.itemId = kDistItem;
  typed.entry = 0;
  const std::vector<HUnivMeasData> records{typed};
  HMessage apply{};
  apply.data = reinterpret_cast<intptr_t>(&records);
  window->ApplyResults(apply);
  BatchDone();
  ASSERT_EQ(window->Groups().size(), 1u);
  EXPECT_TRUE(window->Groups()[0].items.empty());
  Ask(MEAS_RESULT_MAIL_START, kDogHdOp);
  EXPECT_EQ(Stored(kDistItem), 2.0f);
  EXPECT_TRUE(std::isnan(Stored(kDogHdItem)));
}

// The mails announcing that the automatic calculation's parameters changed.
class ParameterWatcher : public HObject {
 public:
  ParameterWatcher() : HObject(nullptr, HObject::AutoId{}) { SubscribeMail(PW_MAIL_PARAMETERS_CHANGED, ANY_SENDER); }
  void OnMail(HMessage& r) override {
    if (r.mailId == PW_MAIL_PARAMETERS_CHANGED) ++count;
  }
  int32_t count = 0;
};

// A value of the automatic calculation's top panel measured again leaves
// that panel as it is and announces the calculation's parameters changed;
// a value it does not hold changes nothing. In a shown group the value's
// row leaves with the rows of the items its record hides, and nothing is
// announced.
TEST_F(ResultAssignTest, AValueOfTheTopGroupAnnouncesChangedParametersAndLeavesItsPanel) {
  ParameterWatcher watcher;
  window->SetAllGroups(false);
  Publish(Group(kAutoCalcGroup, kMeasAutocalcId,
                {FloatItem(kMeasAutocalcId, kDistItem, 2.5f, 3001, 0),
                 FloatItem(kMeasAutocalcId, kDogHdItem, 3.5f, 3001, 0)}));
  Settle();
  ASSERT_NE(window->GetTopPanel(), nullptr);
  ASSERT_EQ(window->GetTopPanel()->DockedRows().size(), 2u);
  const auto apply = [&](int32_t item, std::vector<int32_t> hides) {
    HUnivMeasData measured;
    measured.itemId = item;
    measured.entry = 0;
    measured.hiddenItems = std::move(hides);
    const std::vector<HUnivMeasData> records{measured};
    HMessage mail{};
    mail.data = reinterpret_cast<intptr_t>(&records);
    window->ApplyResults(mail);
    Settle();
  };
  apply(kDistItem, {});
  EXPECT_EQ(watcher.count, 1);
  EXPECT_EQ(window->GetTopPanel()->DockedRows().size(), 2u) << "the calculation refreshes its panel itself";
  apply(kVolumeDists[0], {});
  EXPECT_EQ(watcher.count, 1) << "a value the top group does not hold";

  HMeasResultGroup gone = Group(kAutoCalcGroup, kMeasAutocalcId, {});
  gone.valid = 0;
  window->UpdateAutoCalcGroup(gone);
  window->SetAllGroups(true);
  Publish(Group(2, kDistanceOp,
                {FloatItem(kDistanceOp, kDistItem, 1.0f, 3001, 0), FloatItem(kDistanceOp, kDogHdItem, 2.0f, 3001, 0),
                 FloatItem(kDistanceOp, kVolumeDists[0], 3.0f, 3001, 0)}));
  Settle();
  apply(kDistItem, {kDogHdItem});
  ASSERT_EQ(window->Groups().size(), 1u);
  ASSERT_EQ(window->Groups()[0].items.size(), 1u);
  EXPECT_EQ(*window->Groups()[0].items[0].key, MakeResultKey(kDistanceOp, kVolumeDists[0]));
  EXPECT_EQ(watcher.count, 1);
}

// Asked to compute its values again, the window shows each calculation as
// the exam's values give it now, the right atrial pressure entered for the
// exam on a RAP row, and hides what has no value any more.
TEST_F(ResultAssignTest, RecalculatingShowsTheExamsCalculationsAndTheEnteredPressure) {
  // GYN: uterus L, H, W give the volume; the body length needs the cervix.
  constexpr int32_t kUtL = 101687, kUtH = 101688, kUtW = 101692, kUtVol = 101862, kBody = 101864;
  constexpr int32_t kRapItem = 102514;
  Publish(Group(2, kDistanceOp,
                {FloatItem(kDistanceOp, kUtVol, 1.0f, 3005), FloatItem(kDistanceOp, kBody, 1.0f, 3001),
                 FloatItem(kDistanceOp, kRapItem, 0.0f, 0), FloatItem(kDistanceOp, kDistItem, 2.0f, 3001)}));
  Settle();
  std::vector<HMeasControllerResult> measured = {
      {kUtL, 15, 6.0f, true}, {kUtH, 15, 3.0f, true}, {kUtW, 15, 4.0f, true}};
  ASSERT_EQ(CommitMeasResults(measured), 3);
  const auto valueOf = [&](int32_t item) {
    for (const HMeasResultItem& i : window->Groups().at(0).items)
      if (*i.key == MakeResultKey(kDistanceOp, item)) {
        float v = std::nanf("");
        i.value->GetFloat(&v);
        return v;
      }
    return std::nanf("");
  };
  ASSERT_TRUE(SetMeasRAPValue(-1));
  window->RecalculateAll();
  EXPECT_FLOAT_EQ(valueOf(kUtVol), 0.523f * 6 * 3 * 4);
  EXPECT_TRUE(std::isnan(valueOf(kBody))) << "no cervix length: no body length";
  EXPECT_TRUE(std::isnan(valueOf(kRapItem))) << "no pressure entered";
  EXPECT_FLOAT_EQ(valueOf(kDistItem), 2.0f) << "a measured value stays as measured";
  Publish(Group(2, kDistanceOp, {FloatItem(kDistanceOp, kRapItem, 0.0f, 0)}));
  ASSERT_TRUE(SetMeasRAPValue(12));
  window->RecalculateAll();
  EXPECT_FLOAT_EQ(valueOf(kRapItem), 12.0f);
}

// The measurement that wrote a value lets it go once the value stands
// elsewhere: taking that measurement back then leaves the value (one the
// user typed as the same number too). Only the first holder lets go, and
// only when told to; asking changes nothing.
TEST_F(ResultAssignTest, AMeasurementLetsAWithdrawnValueGoAndItsUndoLeavesIt) {
  constexpr int32_t kNumber = 7;
  std::vector<HMeasControllerResult> results = {{kDistItem, 15, 2.0f, true}};
  ASSERT_EQ(CommitMeasResults(results), 1);
  ASSERT_EQ(results[0].entry, 0);
  NoteMeasCommits(kNumber, results);
  EXPECT_FALSE(MatchMeasCommit(kNumber, kDistItem, 0, 1)) << "asking only";
  EXPECT_FALSE(MatchMeasCommit(kNumber, kDistItem, 1, 0)) << "another repetition";
  EXPECT_FALSE(MatchMeasCommit(kNumber + 1, kDistItem, 0, 0)) << "another measurement";
  EXPECT_TRUE(MatchMeasCommit(kNumber, kDistItem, 0, 0));
  EXPECT_FALSE(MatchMeasCommit(kNumber, kDistItem, 0, 0)) << "let go once";
  EXPECT_EQ(UndoMeasCommits(kNumber), 0);
  EXPECT_EQ(Stored(kDistItem), 2.0f);
  NoteMeasCommits(kNumber, results);
  EXPECT_EQ(UndoMeasCommits(kNumber), 1) << "a value still held goes with its measurement";
  EXPECT_TRUE(std::isnan(Stored(kDistItem)));
}

// A target that takes nothing, or a definition that does not match, leaves
// the values where they are.
TEST_F(ResultAssignTest, ARefusedAssignmentChangesNothing) {
  MeasureGeneralDistance(2.0f);
  for (int32_t target : {kAreaOp, kVolumeOp, -7}) {
    EXPECT_EQ(Ask(MEAS_RESULT_MAIL_START, target), 0) << target;
    EXPECT_EQ(Stored(kDistItem), 2.0f);
    ASSERT_EQ(window->Groups().size(), 1u);
    EXPECT_EQ(window->Groups()[0].word1, kDistanceOp);
  }
  EXPECT_TRUE(layer.coloured.empty());
  EXPECT_EQ(std::count(manager.mails.begin(), manager.mails.end(), MEAS_MAIL_ASSIGNED_RESULTS), 0);
}

// A controller the manager still holds is the one that is rewritten; it
// takes the colour itself.
TEST_F(ResultAssignTest, ALiveControllerIsRewrittenInPlace) {
  MeasureGeneralDistance(2.0f);
  HResultRecordController live(nullptr, 1, kDistanceOp, "Distance", 1, &exam);
  HResultGroupSource source(window, 1);
  HResultGroupControllerLocator locator(source);
  locator.FindOrCreateController(Def(kDistanceOp));
  live.ReplaceRecords(locator.GetController()->Records());
  manager.live = &live;
  EXPECT_EQ(Ask(MEAS_RESULT_MAIL_START, kDogHdOp), 1);
  ASSERT_EQ(live.Records().size(), 1u);
  EXPECT_EQ(live.Records()[0].itemId, kDogHdItem);
  EXPECT_EQ(live.GetOperationId(), kDogHdOp);
  EXPECT_EQ(live.ResultItems(), std::vector<int32_t>{kDogHdItem});
  EXPECT_EQ(live.GetGraphicsColour(), 0xFFFF00u);
  EXPECT_EQ(Stored(kDogHdItem), 2.0f);
  manager.live = nullptr;
}

// A calculation's group goes to another calculation of the same steps:
// each step's value to the matching step's item, in the exam and the
// window; the source's values leave the exam.
TEST_F(ResultAssignTest, ACalculationsStepsMoveToTheOtherCalculationsSteps) {
  constexpr int32_t kTraceRatio = 100483, kEllipseRatio = 100484;
  constexpr int32_t kTraceAreaOps[2] = {100450, 100453}, kTraceAreas[2] = {100296, 100301};
  constexpr int32_t kEllipseAreas[2] = {100307, 100311};
  std::vector<HMeasResultItem> items;
  for (int i = 0; i < 2; ++i) {
    std::vector<HMeasControllerResult> stored = {{kTraceAreas[i], 2, 3.0f + i, true}};
    ASSERT_EQ(CommitMeasResults(stored), 1);
    items.push_back(FloatItem(kTraceAreaOps[i], kTraceAreas[i], 3.0f + i, 2002, stored[0].entry));
  }
  Publish(Group(5, kTraceRatio, std::move(items)));
  BatchDone();
  ASSERT_TRUE(CanAssignTo(Def(kTraceRatio), kEllipseRatio));
  EXPECT_EQ(Ask(MEAS_RESULT_MAIL_CAN_TAKE), 1);
  EXPECT_EQ(Ask(MEAS_RESULT_MAIL_START, kEllipseRatio), 1);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Stored(kEllipseAreas[i]), 3.0f + i) << "step " << i;
    EXPECT_TRUE(std::isnan(Stored(kTraceAreas[i]))) << "step " << i;
  }
  ASSERT_EQ(window->Groups().size(), 1u);
  EXPECT_EQ(window->Groups()[0].word1, kEllipseRatio);
  std::vector<std::string> keys;
  for (const HMeasResultItem& item : window->Groups()[0].items) keys.push_back(*item.key);
  // The ratio is computed again from the moved areas, A1 over A2.
  constexpr int32_t kEllipseRatioItem = 100358;
  EXPECT_EQ(keys, (std::vector<std::string>{MakeResultKey(100456, kEllipseAreas[0]), MakeResultKey(100459, kEllipseAreas[1]),
                                            MakeResultKey(kEllipseRatio, kEllipseRatioItem)}));
  if (window->Groups()[0].items.size() == 3) {
    float ratio = 0;
    window->Groups()[0].items[2].value->GetFloat(&ratio);
    EXPECT_FLOAT_EQ(ratio, 3.0f / 4.0f);
  }
}

// The locator's own controller writes nothing when it goes.
TEST_F(ResultAssignTest, TheLocatorsControllerNeverWritesBack) {
  HResultGroupSource source({Group(2, kDistanceOp, {FloatItem(kDistanceOp, kDistItem, 5.0f, 3001)})}, 2);
  {
    HResultGroupControllerLocator locator(source);
    HResultRecordController* c = locator.FindOrCreateController(Def(kDistanceOp));
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->GetWriteBack());
    EXPECT_EQ(c->GetParent(), nullptr) << "never registered";
    ASSERT_EQ(c->Records().size(), 1u);
  }
  EXPECT_TRUE(std::isnan(Stored(kDistItem)));
}

// The sub-operations walk in step: three against two runs two pairs, and a
// missing sub-controller skips its pair keeping the result before it.
TEST_F(ResultAssignTest, TheTravelRunsThePairsBothDefinitionsHave) {
  struct Noting : HTravelExeHelper {
    using HTravelExeHelper::HTravelExeHelper;
    bool Execute(HResultRecordController* sub, const HBaseMeasOpDef*, const HBaseMeasOpDef*) override {
      ran.push_back(sub->GetOperationId());
      return sub->GetOperationId() != kVolumeDistOps[1];
    }
    std::vector<int32_t> ran;
  };
  HResultRecordController c(nullptr, 1, kVolumeOp, "Volume", 1, nullptr);
  for (int32_t op : kVolumeDistOps) c.AddSubController(new HResultRecordController(&c, 1, op, "", 1, nullptr));
  HCompositeMeasResultAssignStrategy strategy;
  Noting shorter(&strategy, &c, Def(kVolumeOp), Def(kRatioAreaOp), MEAS_RESULT_LAST);
  EXPECT_FALSE(shorter.Travel()) << "the second pair's answer";
  EXPECT_EQ(shorter.ran, (std::vector<int32_t>{kVolumeDistOps[0], kVolumeDistOps[1]}));
  c.SubControllers()[1] = nullptr;
  Noting gap(&strategy, &c, Def(kVolumeOp), Def(kVolumeOp), MEAS_RESULT_LAST);
  EXPECT_TRUE(gap.Travel());
  EXPECT_EQ(gap.ran, (std::vector<int32_t>{kVolumeDistOps[0], kVolumeDistOps[2]}));
}

// During an assignment the exam's request for the volume makes it be
// computed from the controller's distances and written; a request for an
// item of another operation is left alone.
TEST_F(ResultAssignTest, RecalculationRequestsOfTheTargetsItemsAreEvaluatedAtOnce) {
  HResultRecordController c(nullptr, 1, kVolumeOp, "Volume", 1, &exam);
  AddVolumeLengths(c);
  HResultAssignValueRelativeCalcController relative(&c, kVolumeOp);
  HObject sender;
  for (int32_t item : {kDogHdItem, kVolumeItem}) {
    HMeasRecalcRequest request;
    request.item = item;
    request.strategy = exam.GetStrategy();
    sender.PublishMail(MEAS_MAIL_RECALC, 0, reinterpret_cast<intptr_t>(&request));
  }
  EXPECT_EQ(relative.EvaluationCount(), 1);
  EXPECT_NEAR(Stored(kVolumeItem), 0.5235988 * 2 * 3 * 4, 1e-4);
  EXPECT_TRUE(std::isnan(Stored(kDogHdItem)));
}

// An exam whose first stored value asks for the target's items to be
// recalculated again, as a dependent calculation's write does.
class EchoingExam : public HDBMeasManage {
 public:
  EchoingExam() : HDBMeasManage(MeasPatientInfo{}, "MeasTable", nullptr) {}
  bool WriteRow(const HMeasResultRecord& record, bool notify) override {
    const bool written = HDBMeasManage::WriteRow(record, notify);
    if (echoes-- > 0) {
      HMeasRecalcRequest request;
      request.item = kVolumeDists[0];
      request.strategy = GetStrategy();
      HObject().PublishMail(MEAS_MAIL_RECALC, 0, reinterpret_cast<intptr_t>(&request));
    }
    return written;
  }
  int32_t echoes = 1;
};

// A request that arrives while an evaluation writes waits until that
// evaluation has returned, and then runs: nothing is torn down under it.
TEST_F(ResultAssignTest, ARecalculationAskedForDuringAnEvaluationRunsAfterIt) {
  HResultRecordController c(nullptr, 1, kVolumeOp, "Volume", 1, &exam);
  AddVolumeLengths(c);
  HResultAssignValueRelativeCalcController relative(&c, kVolumeOp);
  EchoingExam echoing;
  HMeasRecalcRequest request;
  request.item = kVolumeItem;
  request.strategy = echoing.GetStrategy();
  HObject().PublishMail(MEAS_MAIL_RECALC, 0, reinterpret_cast<intptr_t>(&request));
  EXPECT_EQ(echoing.echoes, 0) << "the evaluation wrote and asked again";
  EXPECT_EQ(relative.EvaluationCount(), 2);
}

}  // namespace
