#pragma once
// The rows of an exam's measurement table in memory, the result a controller
// hands to the database, the key a reader asks with, and the one place that
// turns them into statements on the table. Every value reaches SQLite as a
// bound parameter; the table name comes from a fixed list.
#include <cstdint>
#include <string>
#include <vector>

class HDBSession;
class HDBStatement;
struct HDBTableDef;

// ResultNo codes of the measurement table.
enum HMeasResultNo : int32_t {
  MEAS_RESULT_AVG = -1,
  MEAS_RESULT_LAST = -2,
  MEAS_RESULT_SETTING = -3,
  MEAS_RESULT_NEXT = -4,
  MEAS_RESULT_DEFAULT = -5,
  MEAS_RESULT_MIN = -6,
  MEAS_RESULT_MAX = -7,
  MEAS_RESULT_NONE = -8,
};

// Value kinds (DataType) of the stored values.
enum HMeasDataType : int32_t {
  MEAS_TYPE_FLOAT = 0,
  MEAS_TYPE_INT = 1,
  MEAS_TYPE_DATE = 2,
  MEAS_TYPE_INT_ARRAY = 3,
  MEAS_TYPE_FLOAT_ARRAY = 9,
  MEAS_TYPE_HR = 10,
  MEAS_TYPE_TEXT = 12,
  MEAS_TYPE_INT2 = 15,
  MEAS_TYPE_NONE = 18,
};

// One row of the measurement table.
struct HMeasRowData {
  int32_t seriesIndex = -1;
  int32_t category = 18;
  std::string qualifier;
  int32_t dataId = -1;
  int32_t dataItemId = 9;
  int32_t unit = 0;
  std::string value;
  int32_t dataType = MEAS_TYPE_NONE;
  int32_t valid = 0;
  int32_t resultNo = MEAS_RESULT_NONE;
  int32_t edit = 0;
  int32_t scanMode = -1;
  std::string dataGuid;
  std::string measGuid;
  int32_t measId = 0;
  // The value of the number kinds. Integer kinds keep their exact value in
  // `integer` too: a packed date does not fit a float's 24 bits.
  float number = 0;
  int32_t integer = 0;
};

// One value of a result.
struct HResultDataItem {
  int32_t dataItemId = 9;
  int32_t unit = 0;
  int32_t dataType = MEAS_TYPE_NONE;
  int32_t valid = 0;
  float number = 0;
  int32_t integer = 0;
  std::string text;
};

// One result handed to the database: stored under its result number when
// the store flag is set, removed when it is clear.
struct HMeasResultRecord {
  int32_t category = 18;
  int32_t dataId = -1;
  std::string qualifier;
  int32_t resultNo = MEAS_RESULT_NONE;
  int32_t scanMode = -1;
  bool store = false;
  int32_t edit = 0;
  std::vector<HResultDataItem> items;
  std::string measGuid;
  int32_t measId = 0;
};

struct HMeasDBRowKey {
  int32_t category = 18;
  std::string qualifier;
  int32_t dataId = -1;
  int32_t dataItemId = 9;
  int32_t resultNo = MEAS_RESULT_NONE;
  int32_t scanMode = -1;
  std::string measGuid;
};

// The Value text of a result value: floats to 7 decimals, integer kinds in
// decimal, list and text kinds as their own text, nothing for other kinds.
std::string MeasValueText(const HResultDataItem& item);
// Fills number/integer (number kinds) or keeps the text, as a row read does.
void ParseMeasRowValue(HMeasRowData& row);

// How many repetitions an item keeps: 1 until measurement mode is set up.
int16_t& MaxKeptMeasurements();
int32_t GetMaxKeptMeasurements();
void SetMaxKeptMeasurements(int32_t count);

// The numbers of the stored repetitions in the order they were written; a
// number used again moves to the end.
class HMeasValueSlots {
 public:
  explicit HMeasValueSlots(int32_t capacity = 0) : m_capacity(capacity) {}
  // Empty, with the given capacity.
  void InitSlots(int32_t capacity);
  // A smaller capacity drops the oldest numbers until the rest fit.
  void SetSlotCapacity(int32_t capacity);
  // False for a number outside 0 .. capacity-1; else it becomes the newest.
  bool UseSlot(int32_t number);
  void ReleaseSlot(int32_t number);
  // The lowest vacant number below the capacity; -1 when all are used.
  int32_t FirstUnusedSlot() const;
  // The lowest vacant number, else the oldest one (full).
  int32_t NextSlot(bool* full = nullptr) const;
  int32_t FirstSlot() const { return m_used.empty() ? -1 : m_used.front(); }
  int32_t LastSlot() const { return m_used.empty() ? -1 : m_used.back(); }
  int32_t Count() const { return static_cast<int32_t>(m_used.size()); }
  const std::vector<int32_t>& Used() const { return m_used; }

 private:
  int32_t m_capacity;
  std::vector<int32_t> m_used;
};

// The measurement table of every exam database: "TempHistTable" with the 19
// columns of the history table and its three indexes.
const HDBTableDef& MeasTableDef();
constexpr const char* kMeasTableName = "TempHistTable";

// The measurement tables statements may name: the exam's and the history's.
bool IsMeasTableName(const char* table);

// Statements on one measurement table over a session the caller keeps.
class HMeasTableAccess {
 public:
  // An unknown table name leaves the access without a table: every
  // operation then does nothing and answers false or empty.
  HMeasTableAccess(HDBSession* session, const char* table = kMeasTableName);
  void SetSession(HDBSession* session) { m_session = session; }
  bool IsUsable() const { return m_session && m_table; }

  bool CreateMeasTable();
  // Returns the result number used (-8 when nothing was written).
  int32_t StoreResult(const HMeasResultRecord& result, int32_t limit);
  bool DeleteAll();
  bool DeleteItem(int32_t dataId);
  bool DeleteItemRows(const HMeasDBRowKey& key);
  bool DeleteQualifierRows(const std::string& qualifier);
  bool DeleteCategoryRows(int32_t category, const std::string& qualifier);
  bool DeleteGuidRows(const std::string& guid);
  // The rows of one study of a patient but its settings rows; with a
  // qualifier only those of it: mode 0 the exact text, 1 a LIKE pattern.
  bool DeleteStudyRows(int32_t patientIndex, int32_t studyIndex, const std::string* qualifier, int32_t mode);
  bool DeleteStudyCategoryRows(int32_t patientIndex, int32_t studyIndex, int32_t category,
                               const std::string* qualifier, int32_t mode);
  bool UpdateItemIdByGuid(const std::string& guid, int32_t newId);
  // An item's values and averages (every repetition, every value of each)
  // under one qualifier move to another; its settings rows stay.
  bool UpdateItemQualifier(int32_t dataId, const std::string& from, const std::string& to);
  bool SaveRow(const HMeasRowData& row);
  bool DeleteGuidTextRow(int32_t dataId, const std::string& measGuid);
  // The report's chosen pictures of a series under one report template:
  // rows of data type 12, item 8, DataId -1, numbered from 1 in report order.
  // Replacing them is all or nothing (a savepoint inside the caller's
  // transaction); false when any statement failed, the old rows then kept.
  bool ReplacePictureRows(int32_t seriesIndex, const std::string& templateKey, const std::vector<std::string>& paths);
  // False when there are none (or they could not be read).
  bool ReadPictureRows(int32_t seriesIndex, const std::string& templateKey, std::vector<std::string>& paths);
  // Whether a statement of this access failed.
  bool Failed() const { return m_failed; }

  // The rows of an item and qualifier (of one repetition when the key's is
  // -3 or above), without and with the scan mode as a condition.
  bool SelectItemRows(const HMeasDBRowKey& key, std::vector<HMeasRowData>& rows);
  bool SelectItemScanRows(const HMeasDBRowKey& key, std::vector<HMeasRowData>& rows);
  // As the selects; the last repetition (-2) of a measured item that has no
  // row of its own is read as the newest stored one.
  bool ReadKeyRows(const HMeasDBRowKey& key, std::vector<HMeasRowData>& rows);
  bool ReadKeyScanRows(const HMeasDBRowKey& key, std::vector<HMeasRowData>& rows);
  bool ReadMainRows(std::vector<HMeasRowData>& rows);
  bool ReadRowsAfter(int32_t dataId, std::vector<HMeasRowData>& rows);
  bool ReadPartRows(int32_t dataItemId, int32_t resultNo, std::vector<HMeasRowData>& rows);
  // The repetitions and the average of one item.
  bool ReadItemValues(int32_t dataId, std::vector<HMeasRowData>& rows);
  bool ReadItemRowsNoQualifier(int32_t dataId, std::vector<HMeasRowData>& rows);
  bool ReadRowsById(int32_t dataId, const std::string& measGuid, std::vector<HMeasRowData>& rows);
  bool ReadSettingRow(int32_t dataId, const std::string& qualifier, int32_t dataItemId, HMeasRowData& row);
  // The items with a stored repetition, each once, in the order first stored.
  void ReadMeasuredItems(std::vector<int32_t>& ids);
  void ReadMeasuredItemsOf(int32_t category, const std::string& qualifier, std::vector<int32_t>& ids);
  std::vector<int32_t> ReadResultNumbers(int32_t dataId, const std::string& qualifier);
  std::vector<std::string> ReadQualifiers(int32_t dataId);
  // ResultNo -8 asks for any number above -2.
  bool HasValue(int32_t dataId, const std::string& qualifier, int32_t resultNo);
  bool HasCategory(int32_t category);
  bool HasPart(int32_t dataItemId, int32_t resultNo);
  bool HasMeasurement(int32_t dataId);
  bool HasStudyCategory(int32_t patientIndex, int32_t category);
  int32_t CountMeasurements();
  // The selection the user chose for an item (its settings row); the
  // smallest and largest are answered with the repetition that holds them.
  // False without a settings row, or for those two without a repetition.
  bool GetSelectedResultNo(int32_t dataId, const std::string& qualifier, int32_t& resultNo);
  // The repetition holding the smallest (-6) or largest (-7) value, compared
  // in the first repetition's unit; false when there is none.
  bool FindExtremeResultNo(int32_t dataId, const std::string& qualifier, int32_t code, int32_t& resultNo);

 private:
  struct Param {
    bool isText;
    int32_t number;
    std::string text;
  };
  bool Run(const std::string& sql, const std::vector<Param>& params);
  // The statement prepared with its parameters bound, or null (the access
  // then counts as failed).
  HDBStatement* PrepareBound(const std::string& sql, const std::vector<Param>& params);
  bool Select(const std::string& where, const std::vector<Param>& params, std::vector<HMeasRowData>& rows);
  bool SelectKey(const HMeasDBRowKey& key, bool byScanMode, std::vector<HMeasRowData>& rows);
  bool ReadResolvingLast(const HMeasDBRowKey& key, bool byScanMode, std::vector<HMeasRowData>& rows);
  bool DeleteStudy(int32_t patientIndex, int32_t studyIndex, const int32_t* category, const std::string* qualifier,
                   int32_t mode);
  void ReplaceResultRows(const HMeasResultRecord& result, int32_t number);
  void UpdateAverages(const HMeasResultRecord& result);
  void StoreAverage(const HMeasResultRecord& result, const HResultDataItem& item);
  static Param Int(int32_t v) { return {false, v, {}}; }
  static Param Text(std::string v) { return {true, 0, std::move(v)}; }

  HDBSession* m_session;
  const char* m_table;
  bool m_failed = false;
};
