// The OB table editor's cells on the widget harness's desktop: typed keys
// repaired into GA texts, values in and out of both cell kinds, unit changes,
// and the table checks failing each with its message and focus.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "support/BoxTexts.h"
#include "src/kernel/HObject.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HObTables.h"
#include "zivudid/component/measure/presets/obtable/HObFormulaNameCheckers.h"
#include "zivudid/component/measure/presets/obtable/HObTableCells.h"
#include "zivudid/component/measure/presets/obtable/HObTableVerifiers.h"
#include "zivudid/framework/widgets/HWidget.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {

// Answers the author lists of the GA calculator and the OB preset page.
class AuthorLists : public HObject {
 public:
  explicit AuthorLists(int32_t id) : HObject(nullptr, id) {}
  void OnMail(HMessage& r) override {
    auto* list = reinterpret_cast<HObTableList*>(r.data);
    list->count = 0;
    for (const auto& [id, name] : authors) {
      list->entries[list->count].tableId = id;
      std::snprintf(list->entries[list->count].name, sizeof list->entries[0].name, "%s", name.c_str());
      ++list->count;
    }
  }
  std::vector<std::pair<int32_t, std::string>> authors;
};

// A cell that remembers being brought to, beside doing it.
template <class Base>
class Watched : public Base {
 public:
  Watched(HListItem* owner, UnitType unit, HOBTableListCell** focused) : Base(owner, unit), m_focused(focused) {}
  void Focus() override {
    *m_focused = this;
    Base::Focus();
  }

 private:
  HOBTableListCell** m_focused;
};

// A GA table editor's columns: row number, measured value (mm), SD(-), GA,
// SD(+), the GA ones in weeks and days.
class ObTableCellTest : public WidgetHarness {
 protected:
  static constexpr int32_t kRows = 8;

  ObTableCellTest() {
    // The test thread plays the application thread: boxes go straight to
    // the dialog manager.
    RecordApplicationThread();
    panel = new NoticeRecorder(Screen(), 100, 100, 800, 500);
    panel->Show();
    list = HCtrlAbstractFactory::GetFactory(0)->CreateListView(panel, 0x5001, 10, 10, 700, 300);
    list->SetSelectionMode(0);
    dotLimit.reset(HOBTableUnitRegistry::CreateDotLimitStrategy(2));
    for (int32_t i = 0; i < kRows; ++i) {
      const std::string number = std::to_string(i + 1);
      const char* texts[] = {number.c_str()};
      auto* row = new HListItem(1, texts);
      row->SetOwner(list);
      auto* value = new Watched<HMeasValueListCell>(row, 3002, &focused);
      value->SetTransformer(&length);
      value->SetDotLimit(dotLimit.get());
      row->AddCell(value);
      for (int32_t c = 2; c <= 4; ++c) {
        auto* ga = new Watched<HGAHEditTextCell>(row, 21004, &focused);
        ga->SetTransformer(&gaUnits);
        ga->SetCharFilter(&filter);
        row->AddCell(ga);
      }
      list->InsertItem(row, -1);
    }
    const int16_t widths[] = {60, 150, 150, 150, 150};
    list->SetColumnWidths(5, widths);
    name = HCtrlAbstractFactory::GetFactory(0)->CreateEditText(panel, 0x5002, 10, 320, 200, 30);
    static_cast<HWidget*>(static_cast<HGraphObject*>(list->GetParent())->GetParent())->Show();
    list->Refresh(0);
    name->Show();
    Settle();
  }
  ~ObTableCellTest() override {
    list->EndEdit();
    SetApplicationThreadId(0);
  }

  void ClickCell(int32_t column, int32_t row) {
    const HRect r = list->GetItemRect(row);
    Click(list->GetX() + list->GetItem(row)->GetCellX(column) + 10, (r.top + r.bottom) / 2);
  }
  template <class T = HOBTableListCell>
  T* Cell(int32_t column, int32_t row) const {
    return dynamic_cast<T*>(list->GetCell(column, row));
  }
  HGAHEditTextCell* Ga(int32_t column, int32_t row) const { return Cell<HGAHEditTextCell>(column, row); }
  HMeasValueListCell* Value(int32_t row) const { return Cell<HMeasValueListCell>(1, row); }
  // A GA row: value, SD(-), GA, SD(+) in days; negative leaves a cell empty.
  void FillRow(int32_t row, double value, int32_t low, int32_t ga, int32_t high) {
    if (value >= 0) Value(row)->SetValue(value);
    if (low >= 0) Ga(2, row)->SetDays(low);
    if (ga >= 0) Ga(3, row)->SetDays(ga);
    if (high >= 0) Ga(4, row)->SetDays(high);
  }
  std::string Shown(int32_t column, int32_t row) const { return list->GetItemText(column, row); }

  HGAUnitTransformer gaUnits;
  HMeasValueLengthUnitTransformer length;
  HWeekDayCharFilter filter;
  std::unique_ptr<HOBTableDotLimitStrategy> dotLimit;
  NoticeRecorder* panel;
  HListView* list;
  HEditText* name;
  HOBTableListCell* focused = nullptr;
};

TEST_F(ObTableCellTest, TypedKeysBecomeGATexts) {
  struct {
    const char* keys;
    UnitType unit;
    const char* text;
    int32_t caret;
  } cases[] = {{"1", 21004, "1", 1},       {"12", 21004, "12w", 3},     {"123", 21004, "12w3d", 5},
               {"1234", 21004, "12w3d", 5}, {"60", 21004, "52w", 3},     {"129", 21004, "12w", 3},
               {"52w6", 21004, "52w1d", 4}, {"12d", 21004, "12w", 3},    {"1w2", 21004, "1w2d", 4},
               {"400", 21000, "365d", 3},  {"d", 21000, "", 0},         {"8d7", 21000, "8d", 2},
               {"1w", 21000, "1", 1}};
  int32_t row = 0;
  for (const auto& c : cases) {
    HGAHEditTextCell* cell = Ga(3, row % kRows);
    cell->SetText("");
    cell->SetUnit(c.unit);
    ClickCell(3, row % kRows);
    ASSERT_TRUE(cell->IsEditing()) << c.keys;
    Type(c.keys);
    EXPECT_STREQ(cell->GetEdit()->GetText(), c.text) << c.keys;
    EXPECT_EQ(cell->GetEdit()->GetCaret(), c.caret) << c.keys;
    ClickCell(0, (row + 1) % kRows);
    EXPECT_FALSE(cell->IsEditing());
    ++row;
  }
}

TEST_F(ObTableCellTest, CommitCompletesAndUnitChangesConvert) {
  HGAHEditTextCell* ga = Ga(3, 0);
  ClickCell(3, 0);
  Type("12");
  ClickCell(0, 1);
  EXPECT_EQ(Shown(3, 0), "12w0d");
  EXPECT_EQ(ga->GetValue(), 84);
  ga->SetDays(87);
  EXPECT_EQ(Shown(3, 0), "12w3d");
  ga->SetUnit(21000);
  EXPECT_EQ(Shown(3, 0), "87d");
  EXPECT_EQ(ga->GetValue(), 87);
  ga->SetValue(-5.0);
  EXPECT_EQ(Shown(3, 0), "0d");
  Ga(3, 1)->SetValue(-5);
  EXPECT_EQ(Shown(3, 1), "0w0d");
  EXPECT_EQ(Ga(3, 2)->GetValue(), -1);
  // Backspaces are completed again; an emptied edit empties the cell.
  ClickCell(3, 1);
  Key(KEY_END);
  Key(KEY_BACKSPACE);
  EXPECT_STREQ(Ga(3, 1)->GetEdit()->GetText(), "0w0d");
  Ga(3, 1)->GetEdit()->SetText("");
  ClickCell(0, 2);
  EXPECT_EQ(Shown(3, 1), "");
  EXPECT_EQ(Ga(3, 1)->GetValue(), -1);
}

TEST_F(ObTableCellTest, MeasuredValuesKeepTheirDecimals) {
  HMeasValueListCell* v = Value(0);
  v->SetValue(12.3456);
  EXPECT_EQ(Shown(1, 0), "12.35");
  v->SetValue(-1.0);
  EXPECT_EQ(Shown(1, 0), "");
  EXPECT_EQ(v->GetValue(), -1);
  // Unit 3002 cell given a value in centimetres, and read back in them.
  v->SetValueInUnit(3001, 2.5);
  EXPECT_EQ(Shown(1, 0), "25.00");
  EXPECT_DOUBLE_EQ(GetValueInUnit(*v, 3001), 2.5);
  v->SetUnit(3001);
  EXPECT_EQ(Shown(1, 0), "2.50");
  v->SetUnit(3002);
  // The largest values of a unit are shown whole.
  v->SetValue(1000000.0);
  EXPECT_EQ(Shown(1, 0), "1000000.00");
  // A third decimal typed is cut at once.
  Value(1)->SetValue(12.34);
  ClickCell(1, 1);
  Key(KEY_END);
  Type("5");
  EXPECT_STREQ(Value(1)->GetEdit()->GetText(), "12.34");
  EXPECT_EQ(Value(1)->GetEdit()->GetTextLength(), 5);
}

TEST_F(ObTableCellTest, EditsAreLimitedByTheUnitsLongestText) {
  ClickCell(1, 0);
  Type("123456789012");
  EXPECT_EQ(std::string(Value(0)->GetEdit()->GetText()).size(), 8u);
  ClickCell(3, 1);
  Ga(3, 1)->GetEdit()->SetText("");
  EXPECT_EQ(Ga(3, 1)->GetEdit()->GetMaxLength(), 10);
}

// A cell given a verifier hands its edit a copy of it, which the edit owns:
// typing goes through it (digits and one point, no sign) while the source
// stays the cell's, for the next edit too.
TEST_F(ObTableCellTest, ATypedValueGoesThroughACopyOfTheCellsVerifier) {
  HFloatVerifier source(0.f, 1000.f);
  Value(0)->SetVerifierSource(&source);
  for (int32_t round = 0; round < 2; ++round) {
    ClickCell(1, 0);
    ASSERT_TRUE(Value(0)->IsEditing());
    Value(0)->GetEdit()->SetText("");
    Type("-1.2.5");
    EXPECT_STREQ(Value(0)->GetEdit()->GetText(), "1.25") << "round " << round;
    list->EndEdit();
    EXPECT_DOUBLE_EQ(Value(0)->GetValue(), 1.25);
  }
}

TEST_F(ObTableCellTest, FocusBringsThePointerToTheCellCentre) {
  Ga(4, 2)->Focus();
  Settle();
  const HRect r = list->GetItemRect(2);
  EXPECT_EQ(PointerXNow(), list->GetX() + list->GetItem(2)->GetCellX(4) + 75);
  EXPECT_EQ(PointerYNow(), (r.top + r.bottom) / 2);
}

struct ChainCase {
  const char* what;
  std::vector<std::vector<double>> rows;  // value, SD(-), GA, SD(+) in days; -1 empty
  int32_t sdType;
  const char* message;  // none: the chain passes
  int32_t focusColumn, focusRow;  // -1: no cell
};

TEST_F(ObTableCellTest, GATableChainFailsEachRuleWithItsMessageAndFocus) {
  BoxTexts boxes{App()};
  const ChainCase cases[] = {
      {"all empty", {}, 0, "Empty table is not accepted ", -1, -1},
      {"value without GA", {{10, -1, -1, -1}}, 0, "GA requires a value", 3, 0},
      {"GA without value", {{10, -1, 80, -1}, {-1, -1, 90, -1}}, 0, "Measure value requires a value", 1, 1},
      {"equal values with a gap", {{10, -1, 80, -1}, {12, -1, 85, -1}, {-1, -1, -1, -1}, {12, -1, 90, -1}}, 0,
       "Measure value must be monotone", 1, 3},
      {"equal values in a row", {{10, -1, 80, -1}, {12, -1, 85, -1}, {12, -1, 90, -1}}, 0,
       "Measure value must be monotone", 1, 2},
      {"zero value", {{10, -1, 80, -1}, {0, -1, 85, -1}, {14, -1, 90, -1}}, 0,
       "Illegal Input! Formula cannot contain invalid data.", 1, 1},
      {"GA beyond a year", {{10, -1, 80, -1}, {12, -1, 366, -1}}, 0, "GA can't exceed 365", 3, 1},
      {"falling GA", {{10, -1, 90, -1}, {12, -1, 80, -1}}, 0, "GA value must be monotone", 3, 1},
      {"equal GA passes", {{10, -1, 90, -1}, {12, -1, 90, -1}, {13, -1, 365, -1}}, 0, nullptr, -1, -1},
      {"SD type needs both", {{10, 5, 80, -1}}, 1, "SD Type Conflict with sd data", 4, 0},
      {"SD minus missing", {{10, -1, 80, 6}}, 2, "SD Type Conflict with sd data", 2, 0},
      {"SD 71 days", {{10, 5, 80, 71}}, 1, "SD can't be more than 10 weeks", 4, 0},
      {"SD 70 days", {{10, 70, 80, 70}}, 1, nullptr, -1, -1},
  };
  HCustomObTable table;
  table.itemId = 30001;
  table.tableId = kNoObAuthorId;
  table.isNew = 1;
  name->SetText("Mine");
  for (const auto& c : cases) {
    for (int32_t r = 0; r < kRows; ++r)
      for (int32_t col = 1; col <= 4; ++col) Cell(col, r)->SetText("");
    for (size_t r = 0; r < c.rows.size(); ++r)
      FillRow(static_cast<int32_t>(r), c.rows[r][0], static_cast<int32_t>(c.rows[r][1]),
              static_cast<int32_t>(c.rows[r][2]), static_cast<int32_t>(c.rows[r][3]));
    boxes.texts.clear();
    focused = nullptr;
    auto chain = BuildGATableChain(list, name, &table, c.sdType);
    EXPECT_EQ(RunVerifierChain(chain), c.message == nullptr) << c.what;
    if (c.message) {
      EXPECT_EQ(boxes.texts, std::vector<std::string>{c.message}) << c.what;
      HOBTableListCell* expected = c.focusColumn < 0 ? nullptr : Cell(c.focusColumn, c.focusRow);
      EXPECT_EQ(focused, expected) << c.what;
    } else {
      EXPECT_TRUE(boxes.texts.empty()) << c.what;
    }
  }
}

TEST_F(ObTableCellTest, NameRulesAndRepeatedAuthors) {
  BoxTexts boxes{App()};
  AuthorLists calculator(kGACalculatorId), page(2128);
  calculator.authors = {{3, "Hadlock1"}, {72, "Stored"}, {10374, "Unplaced"}};
  page.authors = {{80, "Listed"}};
  FillRow(0, 10, -1, 80, -1);
  HCustomObTable table;
  table.itemId = 30001;
  table.tableId = kNoObAuthorId;
  table.isNew = 1;
  struct {
    const char* name;
    const char* message;
  } cases[] = {{"", "Please input author name."},       {"   ", "Please input author name."},
               {"1234567890123456789", nullptr},       {"12345678901234567890", "Formula name is too long"},
               {"Hadlock1", "Repeated author name!"},  {"hadlock1", nullptr},
               {"Stored", nullptr},                    {"Listed", "Repeated author name!"}};
  for (const auto& c : cases) {
    boxes.texts.clear();
    name->SetText(c.name);
    auto chain = BuildGATableChain(list, name, &table, 0);
    EXPECT_EQ(RunVerifierChain(chain), c.message == nullptr) << c.name;
    if (c.message) {
      EXPECT_EQ(boxes.texts, std::vector<std::string>{c.message}) << c.name;
      Settle();
      EXPECT_TRUE(name->IsFocused()) << c.name;
      ClickCell(0, 1);
    }
  }
  // An edited table keeps its own name; the page's list counts for it too.
  table.isNew = 0;
  table.tableId = 90;
  std::snprintf(table.name, sizeof table.name, "Listed");
  name->SetText("Listed");
  EXPECT_TRUE(RunVerifierChain(BuildGATableChain(list, name, &table, 0)));
  name->SetText("Listed");
  table.tableId = kNoObAuthorId;
  table.isNew = 1;
  HNewAddedFormulaNameChecker fresh;
  EXPECT_FALSE(fresh.IsRepeated(30001, GA_MAIL_LIST_GA_TABLES, 26524, 85, "Listed", nullptr));
  EXPECT_TRUE(fresh.IsRepeated(30001, GA_MAIL_LIST_GA_TABLES, 26524, kNoObAuthorId, "Listed", nullptr));
  calculator.authors = {{71, "A"}, {10073, "B"}, {10072, "C"}};
  HEditFormulaNameChecker edit;
  EXPECT_TRUE(edit.IsRepeated(30001, GA_MAIL_LIST_GA_TABLES, 26524, 90, "A", "X"));
  EXPECT_TRUE(edit.IsRepeated(30001, GA_MAIL_LIST_GA_TABLES, 26524, 90, "B", "X"));
  EXPECT_FALSE(edit.IsRepeated(30001, GA_MAIL_LIST_GA_TABLES, 26524, 90, "C", "X"));
  EXPECT_FALSE(edit.IsRepeated(30001, GA_MAIL_LIST_GA_TABLES, 26524, 90, "A", "A"));
}

// An FG table: row number, GA, SD(-), mean, SD(+); the values in mm.
TEST_F(ObTableCellTest, FGChainChecksValuesAgainstTheirBounds) {
  BoxTexts boxes{App()};
  // The FG layout in the same list: columns 1 and 3 swap their meaning, so
  // build a fresh list with measured cells in 2 to 4 and a GA cell in 1.
  HListView* fg = HCtrlAbstractFactory::GetFactory(0)->CreateListView(panel, 0x5003, 10, 360, 700, 120);
  HOBTableListCell* fgFocus = nullptr;
  for (int32_t i = 0; i < 3; ++i) {
    const char* texts[] = {"r"};
    auto* row = new HListItem(1, texts);
    row->SetOwner(fg);
    auto* ga = new Watched<HGAHEditTextCell>(row, 21000, &fgFocus);
    ga->SetTransformer(&gaUnits);
    row->AddCell(ga);
    for (int32_t c = 2; c <= 4; ++c) {
      auto* v = new Watched<HMeasValueListCell>(row, c == 2 ? 3001 : 3002, &fgFocus);
      v->SetTransformer(&length);
      v->SetDotLimit(dotLimit.get());
      row->AddCell(v);
    }
    fg->InsertItem(row, -1);
  }
  const int16_t widths[] = {60, 150, 150, 150, 150};
  fg->SetColumnWidths(5, widths);
  auto cell = [&](int32_t c, int32_t r) { return dynamic_cast<HOBTableListCell*>(fg->GetCell(c, r)); };
  name->SetText("Growth");
  HCustomObTable table;
  table.tableId = kNoObAuthorId;
  table.isNew = 1;
  // GA 100 days, mean 50 mm, SD(-) 4.5 cm (45 mm): the SD(+) missing.
  cell(1, 0)->SetValue(100);
  cell(3, 0)->SetValue(50.0);
  cell(2, 0)->SetValue(4.5);
  EXPECT_FALSE(RunVerifierChain(BuildFGTableChain(fg, name, &table, 1, 3002)));
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"SD Type Conflict with sd data"});
  EXPECT_EQ(fgFocus, cell(4, 0));
  // The bound check alone focuses SD(+) for the same row.
  boxes.texts.clear();
  HDataMagnitudeVerifier magnitude(fg, 3, 2, 4, 320, 3002);
  EXPECT_FALSE(magnitude.Verify());
  EXPECT_EQ(fgFocus, cell(4, 0));
  // SD(-) 5.5 cm lies above the mean of 50 mm.
  cell(4, 0)->SetValue(60.0);
  cell(2, 0)->SetValue(5.5);
  boxes.texts.clear();
  EXPECT_FALSE(RunVerifierChain(BuildFGTableChain(fg, name, &table, 1, 3002)));
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Measure value must be more than sd minus and less than sd plus"});
  EXPECT_EQ(fgFocus, cell(2, 0));
  cell(2, 0)->SetValue(4.5);
  EXPECT_TRUE(RunVerifierChain(BuildFGTableChain(fg, name, &table, 1, 3002)));
  // Without an SD type the bounds are not looked at.
  cell(4, 0)->SetText("");
  EXPECT_TRUE(RunVerifierChain(BuildFGTableChain(fg, name, &table, 0, 3002)));
  fg->EndEdit();
}

}  // namespace

namespace {

// A page that claims more authors than its list holds and fills every name
// to the last byte of its field, without a terminator.
class HostileAuthorList : public HObject {
 public:
  HostileAuthorList() : HObject(nullptr, 2128) {}
  void OnMail(HMessage& r) override {
    auto* list = reinterpret_cast<HObTableList*>(r.data);
    list->count = 1000;
    for (HObTableList::Entry& e : list->entries) std::memset(e.name, 'x', sizeof e.name);
    std::memcpy(list->entries[HObTableList::kMaxEntries - 1].name, "Last", 4);
  }
};

// The checker reads at most the list's twenty entries and each name within
// its field, whatever the page claims.
TEST_F(ObTableCellTest, AnOverlongAuthorListIsReadWithinItsBounds) {
  HostileAuthorList page;
  const std::string full(sizeof HObTableList::Entry::name, 'x');
  const struct {
    std::string name;
    bool repeated;
  } cases[] = {{full, true}, {full + "x", false}, {"Last" + full.substr(4), true}, {"x", false}};
  for (const auto& c : cases) {
    HEditFormulaNameChecker edit;
    EXPECT_EQ(edit.IsRepeated(30001, GA_MAIL_LIST_GA_TABLES, 26524, 85, c.name.c_str(), nullptr), c.repeated) << c.name;
  }
}

}  // namespace
