#pragma once
// The one object through which the measurement side, the result windows and
// the reports read and write an exam's values: typed value records, a cache
// of one item's rows, the selection of one value by a selection code, the
// writers and deletes, and the obstetric slots (GA, its deviation, EDD)
// computed on the fly from the stored value and the exam date.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/framework/commontool/HDateTime.h"

class HMeasQualifier;
class HPatientData;
class HPatientBasicInfoData;
class HPatientDataItem;
class HPatientValueSlots;
class HStringList;
class HVarTable;
struct HDcmSRMeasInfo;

// A value record: state 0 no value; 1, 2, 3 a value (2 accepted as valid).
struct HDBData {
  virtual ~HDBData() = default;
  int32_t state = 0;
  int32_t unit = 13000;
  bool IsSet() const { return state != 0; }
  bool IsValid() const { return state == 2; }
  // State 2 is also the value several rows combine to (their average).
  bool IsAverage() const { return state == 2; }
  int32_t GetUnit() const { return unit; }
};
struct HDBIntData : HDBData {
  int32_t value = 0;
};
struct HDBFloatData : HDBData {
  float value = 0;
};
struct HDBStrData : HDBData {
  std::string value;
};
struct HDBDateData : HDBData {
  HDate value;
  // The stored packed date (year << 16 | month << 8 | day), bit for bit.
  int32_t packed = 0;
};
// A row of several numbers (the float-array kind); the count is their size.
struct HDBFloatListData : HDBData {
  std::vector<float> values;
};
struct HDBDateTimeData : HDBData {
  HDateTime value;
};
struct HDBHRData : HDBData {
  int32_t value = 0;
  // Kept beside the rate only above 0.
  int16_t second = 0;
};

// Value slots of an item's result.
enum HMeasValueSlot : int32_t {
  MEAS_SLOT_MAIN = 0,
  MEAS_SLOT_GA_AUTHOR = 1,
  MEAS_SLOT_GA = 2,
  MEAS_SLOT_EDD = 3,
  MEAS_SLOT_GA_SD = 4,
  MEAS_SLOT_SECOND = 5,
  MEAS_SLOT_SELECTION = 6,
  MEAS_SLOT_FW_AUTHOR = 7,
  MEAS_SLOT_TEXT = 8,
};
constexpr int32_t kMeasDaysUnit = 4;
// The slot of a report's stored texts; they are kept as settings rows.
constexpr int32_t kMeasStoredTextSlot = 31;

// Which stored rows count as an item's value: its repetitions and their
// average, or those and the one value an entry keeps under the last result
// (the fetal scores, the findings).
enum HItemValueRows : int32_t {
  MEAS_ROWS_MEASURED = 0,
  MEAS_ROWS_WITH_LAST = 1,
};

// The exam date of a patient record, packed; kPackedNoDate for none.
int32_t PackedExamDate(const MeasPatientInfo& info);
// The due date the patient's obstetric reference date (of any kind) gives
// on the exam date, packed; kPackedNoDate for none.
int32_t GetObEdd(const MeasPatientInfo& info);

class HDBInterface {
 public:
  HDBInterface(HDataBase* database, int32_t ignored);
  explicit HDBInterface(std::unique_ptr<HDataStrategy> strategy);
  virtual ~HDBInterface();
  HDBInterface(const HDBInterface&) = delete;
  HDBInterface& operator=(const HDBInterface&) = delete;

  // ----- the row cache
  virtual bool HasResult(int32_t item, int32_t code, HMeasQualifier* q);
  virtual bool HasItemValue(int32_t item, HMeasQualifier* q, HItemValueRows rows = MEAS_ROWS_MEASURED);
  virtual bool ReadItemRows(int32_t item, HMeasQualifier* q);
  virtual bool ReadGuidRows(int32_t item, int32_t ignored, const char* guid);
  void ClearRowCache();
  const std::vector<HMeasRowData>& CachedRows() const { return m_cache; }
  // How many times the strategy was asked for rows.
  int32_t QueryCount() const { return m_queries; }

  // ----- typed reads
  void GetFloatData(HDBFloatData* out, int32_t item, int32_t code, HMeasQualifier* q);
  void GetIntData(int32_t item, int32_t code, HDBIntData* out, HMeasQualifier* q);
  void GetIntDataWithUnit(HDBIntData* out, int32_t item, int32_t code, HMeasQualifier* q);
  void GetStrData(int32_t item, int32_t code, HDBStrData* out, HMeasQualifier* q);
  // The second value of a heart-rate item (slot 5).
  void GetSecondIntData(HDBIntData* out, int32_t item, int32_t code, HMeasQualifier* q);
  void GetFloatListData(int32_t item, int32_t code, HDBFloatListData* out, HMeasQualifier* q);
  // The texts of an item's rows, one a line; 3 when there were any, else 0.
  int32_t GetJoinedText(int32_t item, std::string& out);
  // The text row of an item and measurement GUID (state 3), state 0 for none.
  void GetGuidText(int32_t item, int32_t ignored, HDBStrData* out, const char* guid);
  // The exam's note (item 19999), as SetNoteText left it.
  void GetNoteText(HDBStrData* out);
  // Whether a row of exactly that repetition exists.
  bool HasResultNo(int32_t item, int32_t resultNo, HMeasQualifier* q);
  // How many repetitions the item keeps: 1 for the single-result items, else 3.
  static int32_t GetResultLimit(int32_t item);
  // A calculated item's code: the default reads the last value, any other
  // code the item's own value.
  static int32_t CalcItemCode(int32_t code);
  // The exam's date and time from the patient data (state 3).
  void GetExamDateTime(HDBDateTimeData* out) const;
  // The text a report keeps for an item (its prompt, comments, findings)
  // under a group key (the report template's): valid (state 2) with at most
  // 1024 characters when the exam holds one, also an empty one; state 0,
  // text untouched, when it holds none.
  void GetStoredText(int32_t item, HDBStrData* out, const std::string& groupKey);
  void GetSelectMethodData(HDBIntData* out, int32_t item, HMeasQualifier* q);
  void GetScanMode(int32_t* out, int32_t item, int32_t code, HMeasQualifier* q);
  bool IsEdited(int32_t item, int32_t code, HMeasQualifier* q);
  int32_t GetDataType(int32_t item, HMeasQualifier* q);
  int32_t GetItemCategory(int32_t item) const;
  int32_t GetNextResultNo(int32_t item, HMeasQualifier* q);
  int32_t GetUnusedResultNo(int32_t item, HMeasQualifier* q);
  int32_t GetLastResultNo(int32_t item, HMeasQualifier* q);
  int32_t GetSelectMode(int32_t item, HMeasQualifier* q);
  HDBManage* GetDatabaseEngine() const;
  bool IsReady() const { return true; }

  // ----- writers and deletes (each reports what the data source answered)
  bool SetFloatData(HDBFloatData* value, int32_t item, int32_t resultNo, HMeasQualifier* q);
  // Keeps the scan mode the caller gives.
  bool SetFloatDataEx(HDBFloatData* value, int32_t item, int32_t resultNo, HMeasQualifier* q, bool edit,
                      int32_t scanMode);
  bool SetIntSlotData(HDBIntData* value, int32_t item, int32_t resultNo, int32_t slot, HMeasQualifier* q);
  bool SetStrData(HDBStrData* value, int32_t item, int32_t resultNo, HMeasQualifier* q);
  bool SetHRData(HDBHRData* value, int32_t item, int32_t resultNo, HMeasQualifier* q);
  // Keeps the caller's edit flag and scan mode.
  bool SetHRDataEx(HDBHRData* value, int32_t item, int32_t resultNo, HMeasQualifier* q, bool edit, int32_t scanMode);
  bool SetFloatListData(HDBFloatListData* value, int32_t item, int32_t resultNo, HMeasQualifier* q);
  // The text row of an item and measurement GUID (null: none).
  bool SetGuidText(HDBStrData* value, int32_t item, const char* guid);
  // The exam's note, at most 1024 characters.
  bool SetNoteText(const std::string& text);
  // Removes one repetition of the item (the average follows the others).
  bool DeleteResult(int32_t item, int32_t resultNo, HMeasQualifier* q);
  // Where the last value this interface's database stored went.
  int32_t GetLastStoredResultNo() const;
  // Deletes the item's values (settings rows stay) and those of the items
  // computed from it; returns how many items it processed.
  virtual int32_t DeleteItem(int32_t item, HMeasQualifier* q);
  // Every result of the study's items under the qualifier is deleted; only
  // the IMT studies are known here, any other id deletes nothing. Answers
  // the items processed.
  int32_t DeleteStudyValues(int32_t studyId, HMeasQualifier* q);
  // The values (slots 0 and 5) of the item alone; a left-ventricle length
  // item takes the value derived from it (the next id) along.
  void DeleteItemValues(int32_t item, HMeasQualifier* q);
  // The items of one of the four IMT operations; false for any other.
  virtual bool DeleteOpItems(int32_t operation, HMeasQualifier* q);
  virtual void DeleteCategory(const HMeasDBRowKey& key);
  virtual void DeleteMeasurementTexts(const HMeasDBRowKey& key);
  virtual void ClearQualifierData(HMeasQualifier* q);
  virtual void ClearAll();

  // ----- obstetric slots
  void GetGAAuthorData(HDBIntData* out, int32_t item, HMeasQualifier* q);
  void GetFWAuthorData(HDBIntData* out, int32_t item, HMeasQualifier* q);
  void GetGAData(HDBIntData* out, int32_t item, int32_t code, HMeasQualifier* q);
  void GetEDDData(HDBDateData* out, int32_t item, int32_t code, HMeasQualifier* q);
  void GetGADeviationData(HDBFloatData* out, int32_t item, int32_t code, HMeasQualifier* q);
  // The average GA of the items that have a valid one (truncated); the
  // fetal-weight formula items take no part.
  int32_t CalcAUAFromItems(HDBIntData* out, HMeasQualifier* q, const std::vector<int32_t>& items);
  // The same over the OB items that date a pregnancy.
  int32_t CalcAUA(HDBIntData* out, HMeasQualifier* q);
  int32_t GetCUADataFromItems(HDBIntData* out, HMeasQualifier* q, const std::vector<int32_t>& items);
  // By the parameter manager's age method: 0 the composite age, 1 the
  // average; another method leaves the record alone and answers method - 1.
  int32_t GetUSAgeData(HDBIntData* out, HMeasQualifier* q);
  int32_t GetUSAgeDataFromItems(HDBIntData* out, HMeasQualifier* q, const std::vector<int32_t>& items);
  // The items of the list (fetal-weight formula items left out) whose GA by
  // their selection is valid and above 0, appended.
  void CollectItemsWithGA(HMeasQualifier* q, const std::vector<int32_t>& items, std::vector<int32_t>& out);
  bool HasAnyValidGA(HMeasQualifier* q);
  // Whether the patient's obstetric reference date gives a due date.
  bool HasValidObEdd() const;
  // The composite age in days from the enabled BPD, HC, AC and FL keys that
  // hold a value dated by their own regression; -1 when none does.
  int32_t CalcCUA(HMeasQualifier* q);
  // The same over the enabled keys whose items are in the list.
  int32_t CalcCUAFromItems(HMeasQualifier* q, const std::vector<int32_t>& items);
  // The fetus's ultrasound age in days (the composite age, else the average
  // of its dated OB items) and the due date that age gives on the exam's
  // date; state 0 for none. edd may be null.
  void GetUltrasoundAgeData(HDBIntData* age, HDBDateData* edd, HMeasQualifier* q, bool composite);
  // CalcCUA as a record: state 0 for none, 2 for a valid age, else 1.
  int32_t GetCUAData(HDBIntData* out, HMeasQualifier* q);
  // Sets each key's size in centimetres; a key that cannot take part
  // (no item, no valid age, another author, no value) leaves the list.
  void FillCUAVariables(HMeasQualifier* q, HStringList& keys, HVarTable& table);

  // ----- the structured report's records: one per item and qualifier of
  // the fetuses 1 to fetusCount (and of no fetus), then each fetus's
  // ultrasound age; appended to the list
  void GetSRMeasInfo(int32_t fetusCount, std::vector<HDcmSRMeasInfo>& list);
  void AddUltrasoundAgeSRMeasInfo(int32_t fetusCount, std::vector<HDcmSRMeasInfo>& list);
  // The reported value of a measured item as the report prints it, by the
  // item's selection; state 0 when it has none.
  void GetValueText(int32_t item, HMeasQualifier* q, std::string& text, int32_t& unit, int32_t& state,
                    int32_t& scanMode);

  // ----- patient information
  void GetPatientData(MeasPatientInfo* out) const;
  bool SetPatientData(const MeasPatientInfo* info);
  // The exam's date and time replaced in its patient data.
  bool SetExamDateTime(const HDBDateTimeData* value);
  // Commits the data source and hands its patient data to the exam open now.
  void CommitPatientInfo();
  bool HasCategory(int32_t category) { return m_strategy->HasCategory(category); }
  // The data source has the values computed from the record's item brought
  // up to date (their calculators write them back); the row cache is
  // dropped, as what it holds may have changed.
  void UpdateDerived(const HMeasResultRecord& record, int32_t code);
  // Categories 2 to 17: whether the data source holds rows of each.
  void RefreshCategoryFlags();
  bool GetCategoryFlag(int32_t category) const {
    return category >= 0 && category < kCategoryFlags && m_categoryFlags[category];
  }
  // The exam date, packed; kPackedNoDate when the exam has none.
  int32_t GetExamDatePacked() const;
  // The patient record's answers, each read after the record is refreshed
  // from the data source; state 0 when the record holds none.
  void GetPatientIdData(HDBStrData* out);
  void GetPatientNameData(HDBStrData* out);
  void GetPatientSexData(HDBStrData* out);
  void GetBirthDateData(HDBDateData* out);
  void GetHeightData(HDBFloatData* out);
  void GetWeightData(HDBFloatData* out);
  void GetBsaData(HDBFloatData* out);
  void GetAgeData(HDBIntData* out);
  void GetFetusCountData(HDBIntData* out);
  void GetLmpDateData(HDBDateData* out);
  void GetLmpEddData(HDBDateData* out);
  void GetLmpGaData(HDBIntData* out);
  void GetObKind3DateData(HDBDateData* out);
  void GetObEddData(HDBDateData* out);
  void GetObGaData(HDBIntData* out);
  // The patient data of an item: the patient's own for 1024 to 1054, else
  // one fetus's obstetric item of the item's category.
  std::unique_ptr<HPatientDataItem> CreatePatientDataItem(int32_t item, int32_t value, int32_t fetus);
  // A measured item's values as the exam holds them under the qualifier:
  // repetitions 1 to 3 (slots 0 to 2), the last value (slot 3) and the one
  // reported (slot 4), with the number of repetitions and the values' unit
  // (13000 when none is held); false when the item holds none.
  bool FillPatientValueSlots(int32_t item, HMeasQualifier* q, HPatientValueSlots& slots, int32_t& unit);
  // The provider of a measured item filled from the exam: one fetus's
  // obstetric provider when the qualifier names a fetus, else the item's
  // category's own.
  std::unique_ptr<HPatientData> LoadPatientData(int32_t item, HMeasQualifier* q);

 private:
  enum CacheKind { CACHE_NONE, CACHE_ITEM, CACHE_GUID };
  int32_t ResolveSelectCode(int32_t code) const;
  int32_t KindCode(int32_t item, int32_t code, bool* readable) const;
  // The index of the selected cached row, -1 for none.
  int32_t SelectRow(int32_t code, int32_t slot);
  // The selected row of the slot with the record's state and unit from it;
  // null with state 0 when there is none.
  const HMeasRowData* ReadSelected(HDBData* out, int32_t item, int32_t code, HMeasQualifier* q, int32_t slot);
  bool Write(HMeasResultRecord& record);
  void ComputeGa(int32_t item, int32_t code);
  // The formula chosen for the first fetus when the cached rows carry no
  // fetus of their own; -1 for none.
  int32_t FirstFetusAuthor(int32_t item);
  void DeriveEdd(int32_t code);
  int32_t FindRow(int32_t code, int32_t slot);
  // The repetitions of the cached item, oldest first.
  HMeasValueSlots UsedSlots(int32_t item);

  HPatientBasicInfoData& Patient();

  std::unique_ptr<HDataStrategy> m_strategy;
  std::unique_ptr<HPatientBasicInfoData> m_patient;
  std::vector<HMeasRowData> m_cache;
  CacheKind m_cacheKind = CACHE_NONE;
  int32_t m_cacheItem = -1;
  std::string m_cacheKey;
  int32_t m_queries = 0;
  static constexpr int32_t kCategoryFlags = 18;
  bool m_categoryFlags[kCategoryFlags] = {};
};

// An interface bound to one fetus: its patient data items are that fetus's.
class HOBDBInterface : public HDBInterface {
 public:
  HOBDBInterface(HDataBase* database, int32_t ignored, int32_t fetus);
  ~HOBDBInterface() override;
  int32_t GetFetus() const { return m_fetus; }
  // Another fetus empties the row cache.
  void SetFetus(int32_t fetus);
  HMeasQualifier* GetFetusQualifier() const { return m_qualifier.get(); }
  std::unique_ptr<HPatientDataItem> CreatePatientDataItem(int32_t item, int32_t value);

 private:
  int32_t m_fetus;
  std::unique_ptr<HMeasQualifier> m_qualifier;
};
