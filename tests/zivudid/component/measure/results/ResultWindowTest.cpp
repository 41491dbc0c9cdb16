// The result window on a headless desktop: dock lists, the layout of the
// groups (heights, columns, the six newest), the rows' texts, and the
// result view's placements per image layout, kept in the position store's
// file (read back by Python) across a restart.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "support/BareMeasPresets.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/component/measure/HMeasResultGroup.h"
#include "zivudid/component/measure/HMeasValue.h"
#include "zivudid/component/measure/HMeasLayer.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/component/measure/results/HAssignedResultPanels.h"
#include "zivudid/component/measure/results/HAssignedResultWindow.h"
#include "zivudid/component/measure/results/HCustomNewItemDialog.h"
#include "zivudid/component/measure/results/HGraphResultWindow.h"
#include "zivudid/component/measure/results/HKT30GraphResultWindow.h"
#include "zivudid/component/measure/results/HMeasResultFactory.h"
#include "zivudid/component/measure/results/HResultAssign.h"
#include "zivudid/component/measure/results/HResultGroupPanel.h"
#include "zivudid/component/measure/results/HRecordWithdrawal.h"
#include "zivudid/component/measure/results/HResultMails.h"
#include "zivudid/component/measure/results/HResultView.h"
#include "zivudid/component/measure/results/HDBValueFormatter.h"
#include "zivudid/component/measure/results/HResultWindow.h"
#include "zivudid/component/measure/calipers/HRuler.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/runtime/HMeasController.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/component/presetframework/HPlainDataServer.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/HUnits.h"

namespace {

HMeasResultItem FloatItem(int32_t op, int32_t item, float value, const char* label = "Dist", int32_t unit = 3002) {
  HMeasResultItem i;
  i.key = std::make_unique<std::string>(MakeResultKey(op, item));
  i.shown = 1;
  i.label = std::make_unique<std::string>(label);
  i.value = std::make_unique<HFloatMeasValue>(value);
  i.unit = unit;
  return i;
}

// A group whose height is rows * 21 + 2.
HMeasResultGroup Group(int32_t id, int32_t rows) {
  HMeasResultGroup g;
  g.id = id;
  g.valid = 1;
  g.count = id;
  for (int32_t r = 0; r < rows; ++r) g.items.push_back(FloatItem(100 + id, 1000 + r, 1.5f + static_cast<float>(r)));
  return g;
}

class ResultWindowTest : public WidgetHarness {
 protected:
  ResultWindowTest() {
    window = new HResultWindow(SystemLayer(), MEAS_RESULT_WINDOW_ID, 100, 100);
    window->SetBounds(HRect(0, 55, 800, 600));
    window->Show();
  }
  ~ResultWindowTest() override { delete window; }
  void Publish(const HMeasResultGroup& g) {
    HObject sender;
    sender.PublishMail(MEAS_MAIL_RESULTS, 0, reinterpret_cast<intptr_t>(&g));
  }
  std::vector<int16_t> EntryHeights() const {
    std::vector<int16_t> h;
    for (const HResultWindow::LayoutData& e : window->LayoutEntries()) h.push_back(e.height);
    return h;
  }
  size_t Panels() const { return window->Docked().size(); }
  // Publishes a group of the one item and answers its panel's shown rows as
  // "label=value" (none without a panel).
  std::vector<std::string> ShowAlone(int32_t id, HMeasResultItem item, HResultGroupPanel** panelOut = nullptr) {
    HMeasResultGroup g;
    g.id = id;
    g.valid = 1;
    g.items.push_back(std::move(item));
    Publish(g);
    Settle();
    HResultGroupPanel* panel = window->FindPanel(id);
    if (panelOut) *panelOut = panel;
    std::vector<std::string> shown;
    if (!panel) return shown;
    for (HResultRow* row : panel->DockedRows())
      if (row->IsDockVisible()) shown.push_back(std::string(row->GetLabelText()) + "=" + row->GetValueText());
    return shown;
  }
  HResultWindow* window;
};

TEST_F(ResultWindowTest, DockListsOrderStackAndForgetTheirWidgets) {
  HDockWidget dock(SystemLayer(), -1, 10, 20, 200, 0);
  dock.Relayout();
  EXPECT_EQ(dock.GetHeight(), 0);
  dock.SetHeight(30);
  dock.SetKeepHeight(true);
  dock.Relayout();
  EXPECT_EQ(dock.GetHeight(), 30) << "keep height with an empty list";

  auto* a = new HResultRow(&dock, -1, 0, 0, "1_1");
  auto* b = new HResultRow(&dock, -1, 0, 0, "1_2");
  dock.AddDockWidget(a, true);
  dock.AddDockWidget(b, false);
  dock.AddDockWidget(a, true);
  ASSERT_EQ(dock.Docked(), (std::vector<HDockWidget*>{b, a}));
  EXPECT_EQ(a->GetDockParent(), &dock);
  b->SetDockVisible(false);
  dock.Relayout();
  EXPECT_EQ(dock.GetHeight(), 21) << "a hidden widget takes no place";
  EXPECT_EQ(a->GetY(), 20);
  EXPECT_EQ(a->GetWidth(), 200);
  b->SetDockVisible(true);
  dock.Relayout();
  EXPECT_EQ(dock.GetHeight(), 42);
  EXPECT_EQ(a->GetY(), 41) << "the shown widget takes its slot again";

  delete b;
  EXPECT_EQ(dock.Docked(), std::vector<HDockWidget*>{a}) << "a destroyed widget leaves the list";
  dock.DeleteDockedExcept({a});
  EXPECT_EQ(dock.Docked().size(), 1u);
  dock.DeleteDockedExcept({});
  EXPECT_TRUE(dock.Docked().empty());

  auto* parent = new HDockWidget(SystemLayer(), -1, 0, 0, 10, 10);
  HResultRow orphan(SystemLayer(), -1, 0, 0, "2_1");
  parent->AddDockWidget(&orphan, true);
  delete parent;
  EXPECT_EQ(orphan.GetDockParent(), nullptr);
}

// Heights 44, 65, 86 from the newest to the oldest: the oldest placed first,
// two to a column, the window as tall as its taller column.
TEST_F(ResultWindowTest, GroupsAreLaidOutFromTheNewestInColumnsOfTwo) {
  for (auto [id, rows] : {std::pair{1, 4}, {2, 3}, {3, 2}}) Publish(Group(id, rows));
  EXPECT_TRUE(window->IsRelayoutPending()) << "updates only mark a relayout";
  EXPECT_EQ(window->FitGroups(545, 15), 124);
  EXPECT_EQ(EntryHeights(), (std::vector<int16_t>{86, 65, 44}));
  Settle();
  EXPECT_FALSE(window->IsRelayoutPending()) << "the idle mail ran it";
  EXPECT_EQ(window->GetHeight(), 124);
  EXPECT_GT(window->GetColumnWidth(0), 0);
  EXPECT_GT(window->GetColumnWidth(1), 0);
  EXPECT_EQ(window->GetWidth(), window->GetColumnWidth(0) + window->GetColumnWidth(1));
  HResultGroupPanel* newest = window->FindPanel(3);
  ASSERT_NE(newest, nullptr);
  EXPECT_EQ(newest->GetHeight(), 44);
  EXPECT_EQ(newest->DockedRows().front()->GetY(), newest->GetY() + 1) << "rows of 42 in a panel of 44 start at 1";
}

TEST_F(ResultWindowTest, OnlyTheSixNewestGroupsGetPanelsAndATallOneIsCut) {
  for (int32_t id = 1; id <= 7; ++id) Publish(Group(id, 1));
  Settle();
  EXPECT_EQ(window->Groups().size(), 7u);
  EXPECT_EQ(Panels(), 6u);
  EXPECT_EQ(window->FindPanel(1), nullptr) << "the oldest keeps no panel";
  HMeasResultGroup gone = Group(7, 1);
  gone.valid = 0;
  Publish(gone);
  EXPECT_EQ(window->Groups().size(), 6u) << "a known group not present goes";
  EXPECT_NE(window->FindPanel(1), nullptr) << "the window relayouts at once";
  HMeasResultGroup unknown = Group(42, 1);
  unknown.valid = 0;
  Publish(unknown);
  EXPECT_EQ(window->Groups().size(), 6u);

  window->ClearResults();
  Publish(Group(9, 5));  // 107 high
  EXPECT_EQ(window->FitGroups(100, 15), 80);
  EXPECT_EQ(EntryHeights(), std::vector<int16_t>{65});
}

// A press on the title bar starts the window's drag: the window takes the
// pointer until the drag ends, and a window left with nothing to show ends
// it itself. A press on another child starts nothing.
TEST_F(ResultWindowTest, ATitlePressDragsTheWindowUntilTheDragOrItsRowsEnd) {
  Publish(Group(1, 2));
  Settle();
  ASSERT_GT(window->GetHeight(), 0);
  EXPECT_TRUE(window->IsMouseTransparent());
  const auto press = [&](int32_t child) {
    HChildMessage pressed;
    pressed.senderId = child;
    pressed.mailId = WN_LEFT_PRESS;
    window->OnChildNotify(pressed);
  };
  press(RESULT_WINDOW_TITLE_ID + 1);
  EXPECT_TRUE(window->IsMouseTransparent()) << "not the title bar";
  press(RESULT_WINDOW_TITLE_ID);
  EXPECT_FALSE(window->IsMouseTransparent()) << "a dragged window takes the pointer";
  window->EndMove();
  EXPECT_TRUE(window->IsMouseTransparent());
  press(RESULT_WINDOW_TITLE_ID);
  ASSERT_FALSE(window->IsMouseTransparent());
  window->ClearResults();
  window->Relayout();
  EXPECT_EQ(window->GetHeight(), 0);
  EXPECT_TRUE(window->IsMouseTransparent()) << "nothing to show ends the drag";
}

// Items by key: a later update adds and replaces rows, a hidden item drops
// its row, and a window whose groups have no values has no height.
TEST_F(ResultWindowTest, RowsFollowTheirGroupsItems) {
  HMeasResultGroup g = Group(1, 1);
  Publish(g);
  HMeasResultGroup more;
  more.id = 1;
  more.valid = 1;
  more.items.push_back(FloatItem(101, 1000, 7.5f));
  more.items.push_back(FloatItem(101, 2000, 3.0f, "Vol", 6001));
  Publish(more);
  Settle();
  HResultGroupPanel* panel = window->FindPanel(1);
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->DockedRows().size(), 2u);
  EXPECT_STREQ(panel->DockedRows()[0]->GetLabelText(), "Dist");
  EXPECT_STREQ(panel->DockedRows()[0]->GetValueText(), "7.5 mm");
  EXPECT_STREQ(panel->DockedRows()[1]->GetLabelText(), "Vol");
  HMeasResultGroup hide;
  hide.id = 1;
  hide.valid = 1;
  hide.items.push_back(FloatItem(101, 1000, 7.25f));
  hide.items.back().shown = 0;
  Publish(hide);
  Settle();
  ASSERT_EQ(panel->DockedRows().size(), 1u);
  EXPECT_STREQ(panel->DockedRows()[0]->GetLabelText(), "Vol");

  // A picture as the title: the rows start right of it, and a text title
  // takes its place again.
  HResultRow* vol = panel->DockedRows()[0];
  const std::vector<uint32_t> pixels(26 * 18, 0xFAFAFA);
  const HImage picture(26, 18, pixels.data());
  const int32_t textWidth = panel->GetContentWidth();
  panel->SetTitlePicture(nullptr);
  panel->SetTitlePicture(&picture);
  panel->Relayout();
  const auto rowX = [vol] {
    int32_t x = 0, y = 0;
    vol->GetRelativePosition(x, y);
    return x;
  };
  EXPECT_EQ(rowX(), 26);
  EXPECT_EQ(panel->GetContentWidth(), textWidth + 26 - kResultTitleColumn);
  panel->SetTitleText("1");
  panel->Relayout();
  EXPECT_EQ(rowX(), kResultTitleColumn);

  window->ClearResults();
  HMeasResultGroup empty;
  empty.id = 2;
  empty.valid = 1;
  Publish(empty);
  Settle();
  EXPECT_EQ(window->GetHeight(), 0);
}

// A value typed over a measured one (or measured again) takes the newest
// row that stands for it out of the window: same item, same repetition and
// every qualifier slot the row is marked with; an older copy of the row can
// no longer be matched.
TEST_F(ResultWindowTest, AppliedRecordsTakeTheirNewestMatchingRowOut) {
  const struct {
    const char* name;
    int32_t item;
    int32_t entry;
    const char* qualifier;
    std::vector<std::string> left;
  } cases[] = {
      {"the row", 1000, 0, "", {"Vol(A)"}},
      {"another repetition", 1000, 1, "", {"Dist", "Vol(A)"}},
      {"another item", 3000, 0, "", {"Dist", "Vol(A)"}},
      {"the row's fetus", 2000, 0, "Fetus=A", {"Dist"}},
      {"another fetus", 2000, 0, "Fetus=B", {"Dist", "Vol(A)"}},
      {"no fetus", 2000, 0, "", {"Dist", "Vol(A)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window->ClearResults();
    HMeasResultGroup older;
    older.id = 1;
    older.valid = 1;
    older.items.push_back(FloatItem(101, 1000, 7.5f));
    older.items.back().entry = 0;
    HMeasResultGroup newer;
    newer.id = 2;
    newer.valid = 1;
    newer.items.push_back(FloatItem(102, 1000, 7.5f));
    newer.items.push_back(FloatItem(102, 2000, 3.0f, "Vol", 6001));
    for (HMeasResultItem& i : newer.items) i.entry = 0;
    newer.items.back().properties.push_back({QUALIFIER_FETUS, 1});
    Publish(older);
    Publish(newer);
    Settle();
    HUnivMeasData record;
    record.itemId = c.item;
    record.entry = c.entry;
    record.qualifier = c.qualifier;
    std::vector<HUnivMeasData> records{record};
    HMessage apply{};
    apply.data = reinterpret_cast<intptr_t>(&records);
    window->ApplyResults(apply);
    Settle();
    std::vector<std::string> left;
    if (HResultGroupPanel* panel = window->FindPanel(2))
      for (HResultRow* row : panel->DockedRows()) left.push_back(row->GetLabelText());
    EXPECT_EQ(left, c.left);
    ASSERT_EQ(window->Groups().size(), 2u);
    ASSERT_EQ(window->Groups()[0].items.size(), 1u) << "the older group keeps its row";
    EXPECT_EQ(window->Groups()[0].items[0].entry, c.item == 1000 && c.entry == 0 ? -1 : 0);
  }
  HMessage none{};
  window->ApplyResults(none);
}

// A ruler's measurement withdraws what it wrote: each record kept at a
// repetition reaches the window, whose older row of the same value stops
// counting as that repetition; a record kept at none, and a ruler whose
// measurement has gone, send nothing.
TEST_F(ResultWindowTest, ARulersRecordsLeaveTheWindowsOlderRowsOfTheirRepetition) {
  HMeasResultGroup older;
  older.id = 1;
  older.valid = 1;
  older.items.push_back(FloatItem(101, 1000, 7.5f));
  older.items.back().entry = 0;
  HMeasResultGroup newer = older;
  newer.id = 2;
  Publish(older);
  Publish(newer);
  Settle();
  HMeasOpDefCustom op(990101, "Own", 8, -1);
  op.SetMethod(1);
  auto controller = std::make_unique<HRulerController>(nullptr, op, 1);
  HUnivMeasData kept;
  kept.itemId = 1000;
  kept.entry = 0;
  HUnivMeasData none = kept;
  none.entry = MEAS_RESULT_NEXT;
  controller->GetDataRecords()->assign({none, kept});
  HRulerRequest request;
  request.methodCode = 1;
  request.listener = controller.get();
  HRuler ruler(SystemLayer(), nullptr, request);
  HObject sender;
  EXPECT_EQ(WithdrawRulerRecords(sender, ruler), 1);
  ASSERT_EQ(window->Groups().size(), 2u);
  EXPECT_EQ(window->Groups()[0].items[0].entry, -1) << "the older row";
  EXPECT_EQ(window->Groups()[1].items[0].entry, 0) << "the newest stays";
  controller.reset();
  EXPECT_EQ(WithdrawRulerRecords(sender, ruler), 0);
}

TEST(ResultRowTexts, LabelsCarryTheirQualifiersAndValuesTheirMarks) {
  HMeasResultItem item = FloatItem(1, 2, 12.5f, "HD");
  item.properties = {{1, 2}, {2, 3}, {0, 1}};
  EXPECT_EQ(HResultGroupPanel::LabelText(item), "Rt Prox HD(A)");
  item.properties = {{4, 4}};
  EXPECT_EQ(HResultGroupPanel::LabelText(item), "150\x0C HD");
  // Position and wall take the shared converters' words; a value without a
  // word leaves only its space.
  const struct {
    std::vector<HMeasResultItemProperty> properties;
    std::string label;
  } qualified[] = {
      {{{2, 1}}, "Far HD"},
      {{{2, 2}, {3, 1}}, "Mid Near HD"},
      {{{3, 2}}, std::string(Translate("Far#2")) + " HD"},
      {{{2, 4}, {3, 3}}, "  HD"},
  };
  for (const auto& q : qualified) {
    item.properties = q.properties;
    EXPECT_EQ(HResultGroupPanel::LabelText(item), q.label);
  }

  HResultGroupPanel panel(nullptr, -1, 0, 0, 1);
  HResultGroupPanel::Rows rows{};
  struct Case {
    int32_t mark;
    float value;
    const char* text;
  };
  for (const Case& c : {Case{0, 12.5f, "12.5 mm"}, Case{1, 12.5f, "12.5 mm*"}, Case{2, 12.5f, "?"},
                        Case{3, 12.5f, ""}, Case{0, 1e16f, " mm"}}) {
    HMeasResultItem i = FloatItem(1, 2, c.value);
    i.kind = c.mark;
    EXPECT_EQ(panel.ValueText(i, rows), c.text) << c.mark << " " << c.value;
  }
}

// Only the families the user picks a unit for change unit; the others, and
// a family whose option names no unit of it, keep the value's own.
TEST(ResultRowTexts, ValuesTakeTheChosenUnitOnlyWhereTheFamilyHasAChoice) {
  struct Presets final : BareMeasPresets {
    int32_t GetMeasOption(int32_t code) override { return code == 10 ? 3001 : 0; }
  };
  GetMeasPresetInfoAccessorHolder().Set(new Presets);
  const struct {
    float value;
    int32_t unit;
    const char* text;
  } cases[] = {{12.5f, 3002, "1.25 cm"}, {30.0f, 4002, "30.00 mmHg"}, {1.5f, 5000, "1.50 m/s"}, {60.0f, 11000, "60 Bpm"}};
  HResultGroupPanel panel(nullptr, -1, 0, 0, 1);
  HResultGroupPanel::Rows rows{};
  for (const auto& c : cases) EXPECT_EQ(panel.ValueText(FloatItem(1, 2, c.value, "V", c.unit), rows), c.text) << c.unit;
  // The rows and the report read one display record: a unit the table
  // lacks is shown as it stands, never converted into the family's choice.
  const HUnitValue cm = ShownUnitValue(12.5f, 3002);
  EXPECT_EQ(cm.displayUnit, 3001);
  EXPECT_FLOAT_EQ(cm.displayValue, 1.25f);
  EXPECT_EQ(cm.decimals, GetUnitDecimals(3001));
  EXPECT_STREQ(cm.unitName, GetUnitName(3001));
  ASSERT_EQ(FindUnit(3099), nullptr);
  const HUnitValue unknown = ShownUnitValue(7.0f, 3099);
  EXPECT_EQ(unknown.displayUnit, 3099);
  EXPECT_FLOAT_EQ(unknown.displayValue, 7.0f);
  GetMeasPresetInfoAccessorHolder().DeleteHeld();
}

TEST(ResultRowTexts, MarkedNumbersAreReadWithoutTheirMark) {
  const std::pair<const char*, float> cases[] = {{"12.5*", 12.5f}, {"12.5", 12.5f}, {"*", 0.0f},
                                                 {"", 0.0f},       {"1*2", 1.0f},   {" 3.25 mm", 3.25f}};
  for (auto [text, value] : cases) EXPECT_EQ(ParseMarkedNumber(text), value) << text;
  EXPECT_EQ(ParseMarkedNumber(nullptr), 0.0f);
  const std::string longText = std::string(300, '7') + "*";
  EXPECT_GT(ParseMarkedNumber(longText.c_str()), 1e29f) << "a long text is read in place, not cut";
}

TEST_F(ResultWindowTest, RowsSortByTheGroupsOrderThenHighestIdFirst) {
  HMeasResultGroup g;
  g.id = 1;
  g.valid = 1;
  for (int32_t id : {3, 7, 12, 5}) g.items.push_back(FloatItem(1, id, 1.0f));
  g.operationIds = {12, 7};
  Publish(g);
  Settle();
  std::vector<int32_t> ids;
  for (HResultRow* row : window->FindPanel(1)->DockedRows()) ids.push_back(ResultKeyItem(&row->GetKey()));
  EXPECT_EQ(ids, (std::vector<int32_t>{12, 7, 5, 3}));
}

// An OB value's rows: GA and due date shown, the SD row only for a
// deviation within (0.0001, 70], "Error!" for an age that failed.
TEST_F(ResultWindowTest, ObValuesShowTheirAgeDeviationAndDueDate) {
  struct Case {
    float sd;
    int32_t gaState;
    int32_t rows;
    const char* ga;
  };
  int32_t id = 1;
  for (const Case& c : {Case{0.00005f, 0, 3, "7w1d"}, Case{70.0f, 0, 4, "7w1d"}, Case{70.1f, 0, 3, "7w1d"},
                        Case{5.0f, 1, 4, "Error!"}}) {
    SCOPED_TRACE(c.sd);
    const HFloatMeasValue hd(2.0f);
    OBDerivedValue sd;
    sd.value = c.sd;
    sd.code = 4;
    OBDateState due;
    due.date = HDate::HDateYMD(2027, 2, 3);
    HMeasResultItem item = FloatItem(2, 3, 0, "HD", 3001);
    OBDerivedValue noWeight;
    noWeight.state = 2;
    item.value = std::make_unique<HOBDataValue>(&hd, OBGaPair{50, c.gaState}, due, sd, noWeight);
    EXPECT_EQ(ResultItemHeight(item), 21 * c.rows);
    HResultGroupPanel* panel = nullptr;
    const std::vector<std::string> shown = ShowAlone(id++, std::move(item), &panel);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(shown.size(), static_cast<size_t>(c.rows));
    EXPECT_EQ(shown[0], "HD=2.00 cm");
    EXPECT_EQ(shown[1], std::string("GA=") + c.ga);
    EXPECT_EQ(shown.back().substr(0, 4), "EDD=");
    EXPECT_EQ(panel->GetContentHeight(), 21 * c.rows + 2);
  }
}

// Weights read in the chosen form: grams, pounds and ounces, or both;
// kilograms go to grams first, and ounces are whole before the pounds are
// taken off.
TEST(WeightText, EachChoiceWritesTheWeightItsWay) {
  struct Case {
    float value;
    int32_t unit, mode;
    const char* text;
  };
  for (const Case& c : {Case{1500, 8001, 0, "1500g"}, Case{1500, 8001, 1, "3 lbs 5 oz"},
                        Case{1500, 8001, 2, "1500g (3 lbs 5 oz)"}, Case{400, 8001, 1, "14 oz"},
                        Case{1.5f, 8000, 0, "1500g"}, Case{453.0f, 8001, 1, "1 lbs 0 oz"}, Case{1500, 8001, 3, ""}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatWeightText(c.value, c.unit, c.mode), c.text);
  }
}

// An estimated fetal weight (an OB formula item) shows as a weight, with
// its author's deviation beneath when it has one and "?" for a weight out
// of its unit's range; other OB values never show that row.
TEST_F(ResultWindowTest, AFetalWeightShowsItsWeightAndItsAuthorsDeviation) {
  struct Case {
    int32_t item, efwState;
    std::vector<std::string> rows;
  };
  const float weight = 2541.4f, deviation = 0.154f * weight;
  const std::string weightText = FormatWeightText(weight, 8001), deviationText = FormatWeightText(deviation, 8001);
  ASSERT_EQ(weightText.substr(0, 4), "2541");
  int32_t id = 1;
  for (const Case& c : {Case{100034, 0, {"EFW=" + weightText, "EFW_SD=\x06" + deviationText}},
                        Case{100034, 1, {"EFW=" + weightText, "EFW_SD=?"}}, Case{100034, 2, {"EFW=" + weightText}},
                        Case{3, 0, {"EFW=2541 g"}}}) {
    SCOPED_TRACE(c.item);
    SCOPED_TRACE(c.efwState);
    const HFloatMeasValue value(weight);
    OBDerivedValue none, efw;
    none.state = 2;
    efw.value = deviation;
    efw.code = 4;
    efw.state = c.efwState;
    OBDateState due;
    due.state = 1;
    HMeasResultItem item = FloatItem(2, c.item, 0, "EFW", 8001);
    item.value = std::make_unique<HOBDataValue>(&value, OBGaPair{0, 2}, due, none, efw);
    EXPECT_EQ(ShowAlone(id++, std::move(item)), c.rows);
  }
}

TEST_F(ResultWindowTest, TheWindowStaysInsideItsBoundsTopAndLeftFirst) {
  Publish(Group(1, 2));
  Settle();
  window->MoveTo(700, 590);
  Settle();
  EXPECT_LE(window->GetRect().right, 800);
  EXPECT_LE(window->GetRect().bottom, 600);
  window->SetBounds(HRect(50, 55, 60, 100));
  window->Relayout();
  EXPECT_GT(window->GetWidth(), 10);
  EXPECT_EQ(window->GetX(), 50) << "wider than its bounds: the left edge holds";
  EXPECT_EQ(window->GetRect().bottom, 100);
  EXPECT_EQ(window->GetHeight(), 38) << "the group cut to the row that fits";
}

// ------------------------------------------------------------ placements

TEST(ResultPlacementKeys, EachImageLayoutHasItsKey) {
  using L = HMeasImgInterface::DisplayLayout;
  struct Format : HMeasImgInterface {
    int32_t pwFormat = 0, mFormat = 0;
    int32_t GetPwBLayoutCode() override { return LayoutCodeOfFormat(pwFormat); }
    int32_t GetMBLayoutCode() override { return LayoutCodeOfFormat(mFormat); }
  } image;
  image.pwFormat = 2;
  image.mFormat = 1;
  struct Case {
    L layout;
    int32_t key;
  };
  const Case cases[] = {{{1, false, false}, 0}, {{0, true, false}, 1}, {{0, false, true}, 2}, {{2, false, false}, 3},
                        {{1, true, false}, 5},  {{1, false, true}, 6}, {{0, true, true}, 7},  {{3, false, false}, 7},
                        {{4, false, false}, 8}, {{0, false, false}, 8}};
  for (const Case& c : cases) EXPECT_EQ(HResultView::GetPlacementKey(c.layout, &image), c.key) << c.layout.images2D;
  image.pwFormat = 7;
  EXPECT_EQ(HResultView::GetPlacementKey({1, false, true}, &image), 4);
  EXPECT_EQ(HResultView::GetPlacementKey({1, true, false}, nullptr), 4);
}

TEST(ResultPlacementKeys, AStoredPlacementReplacesItsKeysDefaultOnlyWhenItHasAPlace) {
  const std::vector<HResultWindowPos> stored = {{3, -1, 200, 9, 9}, {4, 10, 20, 30, 40}, {3, 50, 60, 70, 80},
                                                {3, 90, 100, 0, 0}};
  struct Case {
    int32_t key;
    bool merged;
    HResultWindowPos after;
  } cases[] = {{3, true, {3, 50, 60, 70, 80}}, {4, true, {4, 10, 20, 30, 40}}, {5, false, {5, 640, 460, 0, 0}}};
  for (const Case& c : cases) {
    HResultWindowPos entry{c.key, 640, 460, 0, 0};
    EXPECT_EQ(HResultView::MergeStoredPlacement(entry, stored), c.merged) << c.key;
    EXPECT_EQ(entry, c.after) << c.key;
  }
}

// The position store in a drive tree of its own, as the program has it.
class ResultPlacements : public WidgetHarness {
 protected:
  ResultPlacements() {
    GetMeasPresetInfoAccessorHolder().Set(new BareMeasPresets);
    Restart();
  }
  ~ResultPlacements() override {
    ResetResultWindowPlacements();
    GetMeasImgInterfaceHolder().Set(nullptr);
    GetMeasPresetInfoAccessorHolder().DeleteHeld();
  }
  // The store read again from its file, and the process-wide lists anew.
  void Restart() {
    ResetResultWindowPlacements();
    root = std::make_unique<HPresetRootServer>(0x100, "D:\\T7\\Preset\\");
    store = new HResultWindowPositionSvr(root.get(), RESULT_WINDOW_POS_SERVER_ID, 2134);
  }
  // The manager's "Result" switch is on.
  struct ResultSwitch : HObject {
    ResultSwitch() : HObject(nullptr, MEAS_MANAGER_OBJECT_ID) {}
    void OnMail(HMessage& r) override {
      if (r.mailId == MEAS_MAIL_PARAM_QUERY) r.result = 1;
    }
  } manager;
  std::string StoreFile() const {
    char path[kPresetPathBuffer] = {};
    store->GetDataFilePath(path, sizeof path);
    return temp.Host(path);
  }
  struct Layout : HMeasImgInterface {
    HMeasImgInterface::DisplayLayout layout{1, false, false, false};
    DisplayLayout GetDisplayLayout() override { return layout; }
  };
  TempRoot temp;
  std::unique_ptr<HPresetRootServer> root;
  HResultWindowPositionSvr* store = nullptr;
};

TEST_F(ResultPlacements, StoredPlacementsAreOnePerKeyAndNeverUnset) {
  HResultWindowPosList& list = GetResultWindowPosList();
  EXPECT_FALSE(list.StorePosition({2, -1, 300, 0, 0}));
  EXPECT_TRUE(list.Entries().empty());
  EXPECT_TRUE(list.StorePosition({2, 10, 20, 0, 0}));
  EXPECT_TRUE(list.StorePosition({2, 10, 20, 0, 0}));
  EXPECT_EQ(list.Entries().size(), 1u);
  std::vector<HResultWindowPos> all;
  list.GetPositions(all, 4);
  EXPECT_EQ(all, (std::vector<HResultWindowPos>{{0, -1, -1, 0, 0}, {1, -1, -1, 0, 0}, {2, 10, 20, 0, 0}, {3, -1, -1, 0, 0}}));
}

// The view hands a request to compute the values again to its window: a
// calculation with no exam to compute it from leaves the window, a
// measured value stays.
TEST_F(ResultPlacements, TheViewPassesARecalculationToItsWindow) {
  constexpr int32_t kUterusVolume = 101862;
  if (!HMeasDefManagerEx::Instance().FindItemDef(kUterusVolume)) LoadBuiltinDefinitions();
  GetMeasImgInterfaceHolder().Set(new Layout);
  auto view = std::make_unique<HResultView>(SystemLayer(), MEAS_RESULT_VIEW_ID, 0, 0, false);
  ASSERT_NE(view->GetResultWindow(), nullptr);
  HMeasResultGroup g;
  g.id = 1;
  g.valid = 1;
  g.items.push_back(FloatItem(101, kUterusVolume, 5.0f, "Vol", 3005));
  g.items.push_back(FloatItem(101, 1000, 2.0f));
  HObject sender;
  sender.PublishMail(MEAS_MAIL_RESULTS, 0, reinterpret_cast<intptr_t>(&g));
  Settle();
  ASSERT_EQ(view->GetResultWindow()->Groups().size(), 1u);
  ASSERT_EQ(view->GetResultWindow()->Groups()[0].items.size(), 2u);
  sender.SendMail(MEAS_RESULT_VIEW_ID, MEAS_MAIL_LAYER_FORWARD, 0, 0);
  ASSERT_EQ(view->GetResultWindow()->Groups()[0].items.size(), 1u);
  EXPECT_EQ(*view->GetResultWindow()->Groups()[0].items[0].key, MakeResultKey(101, 1000));
}

// The window's room is the one the presets' layout gives the screen size,
// read when the window is made and again when the presets change; a room
// without width or height is the whole screen from its corner.
TEST_F(ResultPlacements, TheWindowsRoomIsTheOneThePresetsLayoutGivesTheScreen) {
  struct Room : BareMeasPresets {
    HRect rect;
    bool known = false;
    void GetResultWindowRect(int32_t& l, int32_t& t, int32_t& r, int32_t& b) override {
      if (!known) return;
      l = rect.left;
      t = rect.top;
      r = rect.right;
      b = rect.bottom;
    }
  };
  auto* room = new Room;
  GetMeasPresetInfoAccessorHolder().Set(room);
  GetMeasImgInterfaceHolder().Set(new Layout);
  HObject sender;
  const struct {
    bool known;
    HRect answer, bounds;
  } cases[] = {{false, {}, {0, 55, 800, 600}},
               {true, {155, 55, 795, 535}, {155, 55, 795, 535}},
               {true, {10, 20, 10, 400}, {10, 20, 1368, 768}}};
  for (const auto& c : cases) {
    room->known = c.known;
    room->rect = c.answer;
    auto view = std::make_unique<HResultView>(SystemLayer(), MEAS_RESULT_VIEW_ID, 0, 0, false);
    ASSERT_NE(view->GetResultWindow(), nullptr);
    EXPECT_EQ(view->GetResultWindow()->GetBounds(), c.bounds) << c.answer.left;
    room->known = true;
    room->rect = HRect(1, 2, 3, 4);
    sender.SendMail(MEAS_RESULT_VIEW_ID, MEAS_MAIL_LAYER_PRESETS, 0, 0);
    EXPECT_EQ(view->GetResultWindow()->GetBounds(), HRect(1, 2, 3, 4)) << c.answer.left;
  }
}

// The window moved under one layout and then the layout changed: back in the
// first layout after a restart, the window stands where it was moved to.
TEST_F(ResultPlacements, APlacementSurvivesALayoutChangeAndARestart) {
  auto* image = new Layout;
  GetMeasImgInterfaceHolder().Set(image);
  auto view = std::make_unique<HResultView>(SystemLayer(), MEAS_RESULT_VIEW_ID, 0, 0, false);
  ASSERT_NE(view->GetResultWindow(), nullptr);
  EXPECT_EQ(view->GetPlacement(), (HResultWindowPos{0, 1060, 800, 0, 0})) << "the run's default";
  HObject sender;
  HMeasResultGroup g = Group(1, 2);
  sender.PublishMail(MEAS_MAIL_RESULTS, 0, reinterpret_cast<intptr_t>(&g));
  Settle();
  const HRect inside = view->GetResultWindow()->GetRect();
  EXPECT_LE(inside.right, 800) << "the bounds pull the default in";
  EXPECT_LE(inside.bottom, 600);
  view->GetResultWindow()->MoveTo(210, 150);
  Settle();
  EXPECT_EQ(view->GetPlacement().x, 210) << "the window tells the view its anchor";
  image->layout = {2, false, false, false};
  view->OnImageLayoutChanged();
  EXPECT_EQ(view->GetPlacement().key, 3);
  view.reset();

  const ProgramResult file = RunProgram({"/usr/bin/python3", std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/meas_psd_reader.py",
                                         StoreFile()});
  ASSERT_EQ(file.status, 0) << file.out << RunProgram({"xxd", "-l", "96", StoreFile()}).out;
  EXPECT_EQ(file.out.substr(0, 53), "2134 RstPosi 0=0 1=210 2=150 3=0 4=0\n2134 RstPosi 0=3") << file.out;

  Restart();
  image->layout = {1, false, false, false};
  view = std::make_unique<HResultView>(SystemLayer(), MEAS_RESULT_VIEW_ID, 0, 0, false);
  EXPECT_EQ(view->GetPlacement(), (HResultWindowPos{0, 210, 150, 0, 0}));
  EXPECT_EQ(view->GetResultWindow()->GetX(), 210);
}

}  // namespace

// The installed factory decides the kinds of the result widgets and dialogs:
// the default one the plain widgets and no dialog, the product's its own
// window, rows and value dialogs; nothing is made without a factory.
namespace {
struct Made {
  std::string view, window, graph, row;
  bool hrDialog, spDialog, imt;
  int32_t graphId;
  bool operator==(const Made&) const = default;
};
template <typename T>
std::string KindOf(HObject* made) {
  std::string kind = !made ? "none" : dynamic_cast<T*>(made) ? "plain" : "other";
  delete made;
  return kind;
}
// Whether the product's kind stands in for the plain one.
std::string RowKind(HObject* made) {
  std::string kind = !made ? "none" : dynamic_cast<HAssignedResultRow*>(made) ? "assigned" : "plain";
  delete made;
  return kind;
}
std::string WindowKind(HObject* made) {
  std::string kind = !made ? "none" : dynamic_cast<HAssignedResultWindow*>(made) ? "assigned" : "plain";
  delete made;
  return kind;
}
// Counts the factories that went.
int g_factoriesGone = 0;
class CountedFactory : public HMeasFactoryImp {
 public:
  ~CountedFactory() override { ++g_factoriesGone; }
};
// A desktop without a result window of its own.
class MeasFactory : public WidgetHarness {};
}  // namespace

TEST_F(MeasFactory, TheInstalledFactoryMakesTheResultWidgetsOfItsKind) {
  HMeasFactoryHolder& holder = GetMeasFactoryHolder();
  const auto make = [&]() {
    Made m;
    m.view = KindOf<HResultView>(holder.CreateResultView(SystemLayer(), -1, 0, 0));
    m.window = WindowKind(holder.CreateResultWindow(SystemLayer(), -1, 0, 0));
    HObject* graph = holder.CreateGraphResultWindow(SystemLayer(), 77, 0, 0);
    m.graphId = graph ? graph->GetObjectId() : -1;
    m.graph = KindOf<HGraphResultWindow>(graph);
    m.row = RowKind(holder.CreateResultRow(SystemLayer(), -1, 0, 0, "0_0"));
    HObject* hr = holder.CreateHRInputDialog(SystemLayer(), 0, 509, 234, 323, 183);
    m.hrDialog = hr != nullptr;
    delete hr;
    HObject* sp = holder.CreateSPInputDialog(SystemLayer(), 0, 509, 234, 300, 220, "", "ASP");
    m.spDialog = sp != nullptr;
    delete sp;
    m.imt = holder.HasIMTResultPanel();
    return m;
  };
  holder.Install(nullptr);
  const Made none = make();
  EXPECT_EQ(none, (Made{"none", "none", "none", "none", false, false, false, -1}));
  holder.InstallDefaultIfEmpty();
  ASSERT_NE(dynamic_cast<HMeasDefaultFactory*>(holder.Get()), nullptr) << "the plain kinds stand in";
  EXPECT_EQ(make(), (Made{"plain", "plain", "plain", "plain", false, false, false, GRAPH_RESULT_WINDOW_ID}));
  holder.Install(new HKT30MeasFactory);
  holder.InstallDefaultIfEmpty();
  ASSERT_NE(dynamic_cast<HKT30MeasFactory*>(holder.Get()), nullptr) << "a model's factory stays";
  EXPECT_EQ(make(), (Made{"plain", "assigned", "plain", "assigned", true, false, true, GRAPH_RESULT_WINDOW_ID}));
  EXPECT_NE(dynamic_cast<HKT30GraphResultWindow*>(holder.CreateGraphResultWindow(SystemLayer(), 77, 0, 0)), nullptr)
      << "its charts stand low with their panels";
  int32_t operation = -1;
  HObject* dialog = holder.CreateCustomNewItemDialog(SystemLayer(), 0, 0, 0, 291, 159, &operation);
  EXPECT_NE(dynamic_cast<HKT30CustomNewItemDialog*>(dialog), nullptr);
  delete dialog;
  // Installing replaces and deletes; installing nothing empties the holder.
  holder.Install(new CountedFactory);
  g_factoriesGone = 0;
  holder.Install(new CountedFactory);
  EXPECT_EQ(g_factoriesGone, 1);
  holder.Install(nullptr);
  EXPECT_EQ(g_factoriesGone, 2);
  EXPECT_FALSE(holder.Has());
}
