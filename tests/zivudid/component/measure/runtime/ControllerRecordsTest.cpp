// A controller's results as stored records: one per item, the newest last;
// read back as rows for calculations, written through the destination's
// copy without the derived OB values, shown as one group of the
// operation's own items; and the values the rows show.
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HMail.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/HMeasResultGroup.h"
#include "zivudid/component/measure/HMeasValue.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/runtime/HLiveDataStrategy.h"
#include "zivudid/component/measure/runtime/HMeasController.h"
#include "zivudid/component/measure/runtime/HMeasControllerDataHandler.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"

namespace {

// The least a controller needs to be created: Start measures nothing, so the tests put records in
// directly. Every item but 999 counts as the operation's own, which lets a test store a foreign
// record and see that it is not shown.
class RecordsController : public HBaseMeasController {
 public:
  RecordsController(int32_t key, int32_t number, const HDataStrategy* destination = nullptr)
      : HBaseMeasController(nullptr, key, number, destination) {}
  bool Start() override { return false; }
  bool BelongsToOperation(int32_t itemId) const override { return itemId != kForeignItem; }
  static constexpr int32_t kForeignItem = 999;
};

// The kind goes into dataItemId, where 0 is the main value. Both the number and the integer are
// filled whatever the type is, so a case has to set the one its type is read from.
HResultDataItem RecValue(int32_t kind, int32_t type, float number, int32_t integer = 0, const char* text = "") {
  HResultDataItem v;
  v.dataItemId = kind;
  v.dataType = type;
  v.number = number;
  v.integer = integer;
  v.text = text;
  v.valid = MEAS_STATE_VALID;
  return v;
}

// Builds a valid record of operation 7, the key most controllers here are created with. Setting
// assigned to 0 afterwards makes the same record invalid; entry is its data index.
HUnivMeasData RecRecord(int32_t itemId, std::vector<HResultDataItem> values, const std::string& qualifier = "",
                     int32_t entry = 0) {
  HUnivMeasData r;
  r.operationId = 7;
  r.itemId = itemId;
  r.qualifier = qualifier;
  r.entry = entry;
  r.assigned = 1;
  r.values = std::move(values);
  return r;
}

// Keeps what is written through any of its clones.
class RecWrittenRows : public HLiveDataStrategy {
 public:
  // The vector is borrowed, so it has to outlive this object and each clone made from it.
  explicit RecWrittenRows(std::vector<HMeasResultRecord>* out) : m_out(out) {}
  bool ReadRows(std::vector<HMeasRowData>&) override { return false; }
  bool ReadIndexedValues(std::vector<HMeasRowData>&) override { return false; }
  bool WriteRow(const HMeasResultRecord& record, bool) override {
    m_out->push_back(record);
    return true;
  }
  bool HasRows(const HMeasDBRowKey&) override { return false; }
  // A clone gets the same vector pointer, so rows written through a controller's own copy still
  // arrive where the test looks for them.
  std::unique_ptr<HDataStrategy> Clone() const override { return std::make_unique<RecWrittenRows>(m_out); }

 private:
  std::vector<HMeasResultRecord>* m_out;
};

// Listens for result mails from any sender and keeps a copy of each group, so that the tests can
// inspect a group after the call that published it has returned. The subscription is dropped in
// the destructor, before the object goes.
class RecShownGroups : public HObject {
 public:
  RecShownGroups() : HObject(nullptr, HObject::AutoId{}) { SubscribeMail(MEAS_MAIL_RESULTS, ANY_SENDER); }
  ~RecShownGroups() override { UnsubscribeAllMails(); }
  void OnMail(HMessage& r) override {
    // The mail carries the group's address as a plain number. The cast holds for this mail only,
    // which is why the id is tested first.
    if (r.mailId == MEAS_MAIL_RESULTS) groups.push_back(*reinterpret_cast<const HMeasResultGroup*>(r.data));
  }
  std::vector<HMeasResultGroup> groups;
};

// Items are stored in the order 1, 2, 1. The second record of item 1 takes the place of the first
// but goes to the end, leaving 2 and then 1 with the value 3.0, so the last record is the latest
// one stored.
TEST(ControllerRecords, StoringAnItemAgainReplacesItsRecordAndMovesItLast) {
  RecordsController c(7, 1);
  c.StoreResult(RecRecord(1, {RecValue(0, MEAS_TYPE_FLOAT, 1.0f)}));
  c.StoreResult(RecRecord(2, {RecValue(0, MEAS_TYPE_FLOAT, 2.0f)}));
  c.StoreResult(RecRecord(1, {RecValue(0, MEAS_TYPE_FLOAT, 3.0f)}));
  ASSERT_EQ(c.Records().size(), 2u);
  EXPECT_EQ(c.Records()[0].itemId, 2);
  EXPECT_EQ(c.Records()[1].itemId, 1);
  EXPECT_EQ(c.Records()[1].values[0].number, 3.0f);

  HUnivMeasData out;
  EXPECT_TRUE(c.GetDataRecord(1, out));
  EXPECT_EQ(out.values[0].number, 3.0f);
  EXPECT_FALSE(c.GetDataRecord(5, out));
  EXPECT_TRUE(c.OwnsRecord(2));
  EXPECT_FALSE(c.OwnsRecord(5));

  // Forgetting needs both the item and the data index to match. Item 1 holds index 0, so a request
  // with index 4 changes nothing, and one with index 0 sets it to -1. Item 2 has index 0 as well
  // and keeps it, because the item differs.
  HUnivMeasData other = RecRecord(1, {}, "", 4);
  c.ForgetDataIndex(other);
  EXPECT_EQ(c.Records()[1].entry, 0) << "another data index is left alone";
  other.entry = 0;
  c.ForgetDataIndex(other);
  EXPECT_EQ(c.Records()[1].entry, -1);
  EXPECT_EQ(c.Records()[0].entry, 0);

  c.ClearResults();
  EXPECT_FALSE(c.OwnsRecord(1));
}

// A result that names an item gives a record even when its value is unusable, and the record is
// then marked invalid instead of being dropped. Only the result with item -1 leaves no record.
TEST(ControllerRecords, ARulersResultsOfAnItemBecomeRecordsValidOnlyWithAValue) {
  RecordsController c(7, 1);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Five results give four records. Item 1 is valid; item 2 is reported invalid, item 3 is not a
  // number and item 4's -2e15 is too large in size to count as a value, so these three get
  // assigned 0. The second argument, 4, becomes the record kind of each.
  c.TakeRulerResults({{1, 3, 2.5f, true, 0}, {2, 4, 0.0f, false}, {-1, 5, 1.0f, true}, {3, 6, nan, true},
                      {4, 7, -2e15f, true}},
                     4);
  const struct {
    int32_t item;
    uint8_t valid;
  } expected[] = {{1, 1}, {2, 0}, {3, 0}, {4, 0}};
  // Stops the test on a wrong count, since the loop below indexes the records by position.
  ASSERT_EQ(c.Records().size(), std::size(expected)) << "no record without an item";
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(c.Records()[i].itemId, expected[i].item);
    EXPECT_EQ(c.Records()[i].assigned, expected[i].valid);
    EXPECT_EQ(c.Records()[i].recordKind, 4);
    ASSERT_EQ(c.Records()[i].values.size(), 1u);
    EXPECT_EQ(c.Records()[i].values[0].dataType, MEAS_TYPE_FLOAT);
  }
  EXPECT_EQ(c.Records()[0].values[0].number, 2.5f);
  EXPECT_EQ(c.Records()[0].entry, 0);
}

// The single row passed in is the request. A match replaces it by one row for each value of the
// record, so item 1 with its three values gives three rows; without a match the request row stays
// and the call returns false.
TEST(ControllerRecords, AReadGivesOneRowPerValueOfEachMatchingValidRecordElseTheRequest) {
  RecordsController c(7, 1);
  HUnivMeasData ob = RecRecord(1, {RecValue(0, MEAS_TYPE_FLOAT, 2.5f), RecValue(2, MEAS_TYPE_INT, 0, 50),
                                RecValue(3, MEAS_TYPE_DATE, 0, HDate::YMDToJulianDay(2026, 12, 31))},
                            "Loc=1;", 1);
  // With matchKind set, this is compared with the request's scanMode: 4 finds the record and 5
  // does not. Without matchKind the scanMode is ignored, as the cases with -1 show.
  ob.recordKind = 4;
  c.StoreResult(ob);
  c.StoreResult(RecRecord(2, {RecValue(0, MEAS_TYPE_INT_ARRAY, 0, 0, "1,2,3,")}));
  // Item 3 has a value but is invalid, so reading it ends like reading an item that was never
  // stored.
  HUnivMeasData invalid = RecRecord(3, {RecValue(0, MEAS_TYPE_FLOAT, 9.0f)});
  invalid.assigned = 0;
  c.StoreResult(invalid);

  const struct {
    int32_t item;
    const char* qualifier;
    bool matchKind;
    int32_t kind;
    bool matched;
    size_t rows;
  } cases[] = {
      {1, "Loc=1;", false, -1, true, 3}, {1, "", false, -1, false, 1}, {1, "Loc=1;", true, 4, true, 3},
      {1, "Loc=1;", true, 5, false, 1},  {2, "", false, -1, true, 1},  {3, "", false, -1, false, 1},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(testing::Message() << t.item << " '" << t.qualifier << "' " << t.kind);
    // Each case needs a fresh request, because a successful merge overwrites the rows.
    std::vector<HMeasRowData> rows(1);
    rows[0].dataId = t.item;
    rows[0].qualifier = t.qualifier;
    rows[0].scanMode = t.kind;
    EXPECT_EQ(c.MergeDataRecords(rows, t.matchKind), t.matched);
    ASSERT_EQ(rows.size(), t.rows);
    if (!t.matched) {
      EXPECT_EQ(rows[0].dataItemId, 9) << "the request itself";
    }
  }
  std::vector<HMeasRowData> rows(1);
  rows[0].dataId = 1;
  rows[0].qualifier = "Loc=1;";
  ASSERT_TRUE(c.MergeDataRecords(rows));
  EXPECT_EQ(rows[0].number, 2.5f);
  EXPECT_EQ(rows[0].resultNo, 1);
  EXPECT_EQ(rows[1].integer, 50);
  // The record holds a Julian day, but the row gives the year above the low 16 bits, the month in
  // the next byte and the day in the lowest: 132775936 + 3072 + 31 = 132779039 for 31 December
  // 2026.
  EXPECT_EQ(rows[2].integer, 2026 * 65536 + 12 * 256 + 31) << "dates are read packed";
  rows.assign(1, {});
  rows[0].dataId = 2;
  ASSERT_TRUE(c.MergeDataRecords(rows));
  EXPECT_EQ(rows[0].value, "1,2,3,");
}

// Of the stored kinds 0, 2, 4, 3 and 5 only 0 and 5 are written; 2, 3 and 4 are left out. The
// filter works on a copy, so the controller's own record still has all five values afterwards and
// can be shown in full.
TEST(ControllerRecords, AWriteSendsCopiesWithoutTheDerivedObValuesAndOnlyWithADestination) {
  std::vector<HMeasResultRecord> written;
  RecWrittenRows destination(&written);
  // The second controller has no destination. It holds the same record, and its write returns
  // without reaching any rows.
  RecordsController c(7, 1, &destination), none(7, 2);
  const HUnivMeasData ob =
      RecRecord(1, {RecValue(0, MEAS_TYPE_FLOAT, 2.5f), RecValue(2, MEAS_TYPE_INT, 0, 50), RecValue(4, MEAS_TYPE_FLOAT, 1.0f),
                 RecValue(3, MEAS_TYPE_DATE, 0, 100), RecValue(5, MEAS_TYPE_INT, 0, 3)});
  c.StoreResult(ob);
  none.StoreResult(ob);
  none.WriteDataRecords(1);
  EXPECT_TRUE(written.empty());
  c.WriteDataRecords(1);
  ASSERT_EQ(written.size(), 1u);
  ASSERT_EQ(written[0].items.size(), 2u);
  EXPECT_EQ(written[0].items[0].dataItemId, 0);
  EXPECT_EQ(written[0].items[1].dataItemId, 5) << "a heart rate's second value stays";
  EXPECT_EQ(written[0].dataId, 1);
  EXPECT_EQ(c.Records()[0].values.size(), 5u) << "the stored record keeps them";
}

// A group is published only if at least one stored record belongs to the operation, and foreign
// records are left out of it. In the third call both records are stored, yet the group has one
// row.
TEST(ControllerRecords, TheGroupShowsOnlyTheOperationsItemsAndRemovalTakesItAway) {
  RecShownGroups shown;
  RecordsController c(7, 3);
  c.PublishResults();
  EXPECT_TRUE(shown.groups.empty()) << "nothing stored, nothing shown";
  c.StoreResult(RecRecord(RecordsController::kForeignItem, {RecValue(0, MEAS_TYPE_FLOAT, 1.0f)}));
  c.PublishResults();
  EXPECT_TRUE(shown.groups.empty()) << "no record of the operation's own";
  c.StoreResult(RecRecord(1, {RecValue(0, MEAS_TYPE_FLOAT, 2.5f)}));
  c.PublishResults();
  ASSERT_EQ(shown.groups.size(), 1u);
  ASSERT_EQ(shown.groups[0].items.size(), 1u);
  const HMeasResultItem& row = shown.groups[0].items[0];
  // The row key joins the operation and the item, 7 and 1, while the group's id is the
  // controller's number, 3. Two controllers of one operation therefore differ by the group id.
  EXPECT_EQ(*row.key, "7_1");
  EXPECT_EQ(shown.groups[0].id, 3);
  float v = 0;
  row.value->GetFloat(&v);
  EXPECT_EQ(v, 2.5f);
  // Removal is sent as one more result group, with valid 0 and no items, so a listener has to look
  // at valid before it treats a group as something to show.
  c.AnnounceRemoval();
  ASSERT_EQ(shown.groups.size(), 2u);
  EXPECT_EQ(shown.groups[1].valid, 0);
  EXPECT_TRUE(shown.groups[1].items.empty());
}

// The exam is reached through a function, so it sits in a global that the test can change between
// two lookups.
HDBMeasManage* g_recordsExam = nullptr;
HDBMeasManage* RecordsExam() { return g_recordsExam; }

// The order of the steps is the test. The first lookup finds no exam and its -1 is kept; the
// second still answers -1 although an exam is now open. Only after ResetValueCache is the exam
// asked, so a change of exam needs that reset to be noticed.
TEST(ControllerRecords, ADataIndexIsAskedOnceUntilTheCacheIsReset) {
  SetMeasExamDatabaseSource(&RecordsExam);
  RecordsController c(7, 1);
  EXPECT_EQ(c.LookupValue(1, ""), -1) << "no exam";
  MeasPatientInfo info;
  HDBMeasManage db(info, nullptr, nullptr);
  g_recordsExam = &db;
  EXPECT_EQ(c.LookupValue(1, ""), -1) << "the cached answer";
  c.ResetValueCache();
  EXPECT_NE(c.LookupValue(1, ""), -1) << "the exam's first index";
  // The exam is a local of this test, so both the global and the source are cleared before it is
  // destroyed.
  g_recordsExam = nullptr;
  SetMeasExamDatabaseSource(nullptr);
}

// Class 0 is not proof of a usable reading: a heart rate of INT32_MIN and a float of 1e16 get it
// just as a heart rate of 60 does. Class 2 goes to the negative rate -5, to a record marked
// invalid and to a record without a main value.
TEST(ControllerRecords, TheRangeClassOfAMainValue) {
  const struct {
    int32_t type;
    float number;
    int32_t integer;
    bool valid;
    int32_t range;
  } cases[] = {
      {MEAS_TYPE_HR, 0, INT32_MIN, true, 0}, {MEAS_TYPE_HR, 0, -5, true, 2}, {MEAS_TYPE_HR, 0, 60, true, 0},
      {MEAS_TYPE_FLOAT, 1e16f, 0, true, 0},   {MEAS_TYPE_FLOAT, 2.0f, 0, false, 2}, {MEAS_TYPE_TEXT, 0, 0, true, 0},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(testing::Message() << t.type << " " << t.number << " " << t.integer);
    HUnivMeasData r = RecRecord(12345678, {RecValue(0, t.type, t.number, t.integer)});
    r.assigned = t.valid ? 1 : 0;
    EXPECT_EQ(HBaseMeasController::GetRangeClass(r), t.range);
  }
  // The only value is of kind 5, so there is no kind 0 entry to classify.
  EXPECT_EQ(HBaseMeasController::GetRangeClass(RecRecord(1, {RecValue(5, MEAS_TYPE_INT, 0, 3)})), 2) << "no main value";
  EXPECT_EQ(InItemRange(2e15f, 0, nullptr), MEAS_STATE_NO_VALUE);
}

// The kind and the value object are decided separately. An integer array with empty text and a
// float array of "0:" keep their array kinds, but no object is made for them, so a caller has to
// test for null even when the kind is known. A float with an entry of kind 2 beside it becomes an
// OB value instead of a plain float.
TEST(ControllerValues, EachRecordKindGivesItsShownValue) {
  const struct {
    std::vector<HResultDataItem> values;
    int32_t kind;
    int32_t valueType;  // MEAS_VALUE_NONE: no value object
  } cases[] = {
      {{}, MEAS_VALUE_NONE, MEAS_VALUE_NONE},
      {{RecValue(0, MEAS_TYPE_FLOAT, 2.5f)}, MEAS_VALUE_FLOAT, MEAS_VALUE_FLOAT},
      {{RecValue(0, MEAS_TYPE_INT, 0, 4)}, MEAS_VALUE_INT, MEAS_VALUE_INT},
      {{RecValue(0, MEAS_TYPE_DATE, 0, 2460000)}, MEAS_VALUE_DATE, MEAS_VALUE_DATE},
      {{RecValue(0, MEAS_TYPE_INT_ARRAY, 0, 0, "1,2,3,")}, MEAS_VALUE_INT_ARRAY, MEAS_VALUE_INT_ARRAY},
      {{RecValue(0, MEAS_TYPE_INT_ARRAY, 0, 0, "")}, MEAS_VALUE_INT_ARRAY, MEAS_VALUE_NONE},
      {{RecValue(0, MEAS_TYPE_TEXT, 0, 0, "IIa")}, MEAS_VALUE_STRING, MEAS_VALUE_STRING},
      {{RecValue(0, MEAS_TYPE_FLOAT_ARRAY, 0, 0, "0:")}, MEAS_VALUE_FLOAT_ARRAY, MEAS_VALUE_NONE},
      {{RecValue(0, MEAS_TYPE_HR, 0, 72), RecValue(5, MEAS_TYPE_INT, 0, 0x10003)}, MEAS_VALUE_HR, MEAS_VALUE_HR},
      {{RecValue(0, MEAS_TYPE_FLOAT, 2.5f), RecValue(2, MEAS_TYPE_INT, 0, 50)}, MEAS_VALUE_OB, MEAS_VALUE_OB},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const HUnivMeasData r = RecRecord(1, cases[i].values);
    EXPECT_EQ(GetValueKind(r), cases[i].kind);
    const std::unique_ptr<HMeasValue> value = MakeMeasValue(r);
    if (cases[i].valueType == MEAS_VALUE_NONE) {
      EXPECT_EQ(value, nullptr);
    } else {
      ASSERT_NE(value, nullptr);
      EXPECT_EQ(value->type, cases[i].valueType);
    }
  }
  HRPair pair;
  // Takes the heart rate case by its position, so the index has to follow if cases are inserted
  // before it. Its second value 0x10003 keeps only the low 16 bits, which gives 3 cycles.
  MakeHeartRateValue(RecRecord(1, cases[8].values))->GetHR(&pair);
  EXPECT_EQ(pair.rate, 72);
  EXPECT_EQ(pair.cycles, 3) << "the low 16 bits";

  HResultDataItem found;
  HUnivMeasData r = RecRecord(1, {RecValue(0, MEAS_TYPE_FLOAT, 2.5f), RecValue(2, MEAS_TYPE_INT, 0, 50)});
  EXPECT_TRUE(FindValueEntry(r, found, 2));
  EXPECT_EQ(found.integer, 50);
  // An invalid record gives no entry even though the value is still in it. The output is reset to
  // the none kind, so the 50 found just before cannot be taken for a new result.
  r.assigned = 0;
  EXPECT_FALSE(FindValueEntry(r, found, 2));
  EXPECT_EQ(found.dataItemId, MEAS_VALUE_KIND_NONE);
  std::vector<HMeasRowData> rows(2);
  rows[1].dataItemId = 4;
  rows[1].number = 1.5f;
  HMeasRowData row;
  EXPECT_TRUE(FindRowByKind(rows, row, 4));
  EXPECT_EQ(row.number, 1.5f);
  // A failed row search resets its output in the same way, here after a successful one had filled
  // it.
  EXPECT_FALSE(FindRowByKind(rows, row, 3));
  EXPECT_EQ(row.dataItemId, MEAS_VALUE_KIND_NONE);
}

// Only a valid record of item 100039 is changed: 1 becomes "I", 3 "IIb" and 6 "III", and 9 gives
// question marks. The number 7 keeps the text it had but still turns into a text value. An invalid
// record and item 100040 stay as they were.
TEST(ControllerValues, TheHipTypesNumberBecomesItsText) {
  const struct {
    int32_t item;
    bool valid;
    int32_t type;
    const char* text;
    int32_t dataType;
  } cases[] = {
      {100039, true, 1, "I", MEAS_TYPE_TEXT},     {100039, true, 3, "IIb", MEAS_TYPE_TEXT},
      {100039, true, 6, "III", MEAS_TYPE_TEXT},   {100039, true, 9, "?????", MEAS_TYPE_TEXT},
      {100039, true, 7, "old", MEAS_TYPE_TEXT},   {100039, false, 1, "old", MEAS_TYPE_INT},
      {100040, true, 1, "old", MEAS_TYPE_INT},
  };
  HHIPMeasControllerDataHandler handler;
  for (const auto& t : cases) {
    SCOPED_TRACE(testing::Message() << t.item << " " << t.type);
    HUnivMeasData r = RecRecord(t.item, {RecValue(0, MEAS_TYPE_INT, 0, t.type, "old")});
    // Starting from the outside state makes the adjustment visible, since a converted value ends
    // up valid and an untouched one stays outside.
    r.values[0].valid = MEAS_STATE_OUTSIDE;
    r.assigned = t.valid ? 1 : 0;
    handler.Adjust(r);
    EXPECT_EQ(r.values[0].text, t.text);
    EXPECT_EQ(r.values[0].dataType, t.dataType);
    EXPECT_EQ(r.values[0].valid, t.dataType == MEAS_TYPE_TEXT ? MEAS_STATE_VALID : MEAS_STATE_OUTSIDE);
  }
}

// Two things have to agree, the operation's key and the side in the record's qualifier. Both
// controllers hold a record of side 1, but only the first has key 7; once side 2 is chosen, that
// one is refused as well. An object that is no controller is simply not a match.
TEST(ControllerFind, ByOperationAControllerHoldingARecordOfTheSideChosenNow) {
  RecordsController c(7, 1), other(8, 2);
  HMeasQualifier left;
  left.SetLoc(1);
  c.StoreResult(RecRecord(1, {RecValue(0, MEAS_TYPE_FLOAT, 1.0f)}, left.GetText()));
  other.StoreResult(RecRecord(1, {RecValue(0, MEAS_TYPE_FLOAT, 1.0f)}, left.GetText()));
  HMeasParamMng* params = HMeasParamMng::GetInstance();
  // The chosen side belongs to a shared instance, so it is put back at the end. The checks in
  // between are EXPECTs, which continue after a failure, so the last line is reached.
  const int32_t side = params->GetSide();
  params->SetSide(1);
  const HMeasControllerFindFunctorById byId(7);
  EXPECT_TRUE(byId.Test(&c));
  EXPECT_FALSE(byId.Test(&other)) << "another operation";
  params->SetSide(2);
  EXPECT_FALSE(byId.Test(&c)) << "measured on the other side";
  HObject notAController;
  EXPECT_FALSE(byId.Test(&notAController));
  params->SetSide(side);
}

}  // namespace

namespace {
// The second table value's state in an OB record's shown value: checked
// against 70 (with its 1e-6 of slack) only with a valid age, a valid entry
// and the limit check on.
TEST(ControllerValues, AnObRecordsSecondValueIsCheckedOnlyWithAValidAgeAndTheLimitOn) {
  // State 0 needs all the conditions together. State 2 covers both a value that failed the check
  // and one that was never checked: 69.9 gives 0 with an age of 30 days, but 2 with the limit off
  // or with an age of 0.
  const struct {
    const char* name;
    int32_t ageDays;
    float second;
    bool checkLimit;
    int32_t state;
  } cases[] = {
      {"inside the limit", 30, 69.9f, true, 0},
      {"just past the limit's slack", 30, 70.000001f, true, 2},
      {"limit check off", 30, 69.9f, false, 2},
      {"no valid age", 0, 69.9f, true, 2},
  };
  // The length of gestation is a global setting, so the old one is kept here and restored after
  // the loop.
  const int32_t gestation = GetGestationDays();
  SetGestationDays(63);  // a dog's
  for (const auto& c : cases) {
    // Kind 2 carries the age in days and kind 4 the second value. An age of 0 is still entered but
    // not accepted, which shows as gaFlag 1.
    const HUnivMeasData r = RecRecord(1, {RecValue(0, MEAS_TYPE_FLOAT, 2.5f), RecValue(2, MEAS_TYPE_INT, 0, c.ageDays),
                                          RecValue(4, MEAS_TYPE_FLOAT, c.second)});
    const std::unique_ptr<HMeasValue> value = MakeOBDataValue(r, c.checkLimit);
    ASSERT_NE(value, nullptr) << c.name;
    OBGaPair age;
    OBDateState due;
    OBDerivedValue second, ratio;
    value->GetOBData(nullptr, &age, &due, &second, &ratio);
    EXPECT_EQ(second.state, c.state) << c.name;
    EXPECT_EQ(age.gaFlag, c.ageDays > 0 ? 0 : 1) << c.name;
    EXPECT_EQ(due.state, MEAS_STATE_VALID) << c.name << ": no due date entry";
  }
  SetGestationDays(gestation);
  // Without an exam's database the item has no table: nothing is added.
  HOBMeasControllerDataHandler handler;
  HUnivMeasData r = RecRecord(1, {RecValue(0, MEAS_TYPE_FLOAT, 2.5f)});
  handler.Adjust(r);
  EXPECT_EQ(r.values.size(), 1u);
  EXPECT_EQ(handler.AuthorOf(r), 10374);
}
}  // namespace
