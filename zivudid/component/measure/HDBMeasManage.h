#pragma once
// The exam's measurement database: one SQLite table "TempHistTable" (the
// columns of the patient database's HistMeasTable, so the archive copies
// rows both ways) over the exam's in-memory engine or one of its own. Every
// result is written through WriteRow: repetitions numbered by the table
// access, dependants told by recalculation requests (mail 3430), and the
// exam's settings rows (OB tables per fetus) rewritten by RefreshExam.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/measure/HMeasRowData.h"
#include "zivudid/component/patient/database/HDBSession.h"

// The measurement side's patient data of the current exam.
struct MeasPatientInfo {
  int32_t patientIndex = 0;
  int32_t studyIndex = 0;
  int32_t seriesIndex = 0;
  int32_t inputGA = -1;
  int32_t birth = -1;
  int32_t gestation = 1;
  int32_t gravida = 0;
  int32_t para = 0;
  int32_t ectopic = 0;
  int32_t aborta = 0;
  int32_t lmp = -1;
  int32_t sex = 4;
  int32_t species = -1;
  int64_t studyDateTime = 0;
  int32_t examType = 8;
  int32_t examMode = -1;
  float height = -1.0f;
  int32_t heightUnit = 0;
  float weight = -1.0f;
  int32_t weightUnit = 0;
  int32_t ageValue = -1;
  int32_t ageUnit = 0;
  int32_t bpHigh = 0, bpHighUnit = 0, bpLow = 0, bpLowUnit = 0, hr = 0, hrUnit = 0, raPress = 0, raPressUnit = 0;
  float serumPsa = 0.0f;
  int32_t serumPsaUnit = 0;
  float ppsaCoef = 0.0f;
  int32_t ppsaCoefUnit = 0;
  int32_t bpLeftLow = 0, bpLeftLowUnit = 0, bpLeftHigh = 0, bpLeftHighUnit = 0;
  int32_t bpRightLow = 0, bpRightLowUnit = 0, bpRightHigh = 0, bpRightHighUnit = 0;
  int32_t eddInputDate = -1;
  int32_t eddInputType = 0;
  int32_t bsaFormulaMode = 0;
  std::string patientId, operatorName, user, lastName, firstName, middleName, host, animalNumber, comment, refPhy,
      accession, description, primaryIndications, secondaryIndications, cpt4Code, cpt4Description;
};

// The patient data as the measurement package receives it from the
// patient manager: the same fields, a new record holding no value in each
// (the units being those the registration shows first).
struct HMeasPatientData : MeasPatientInfo {
  HMeasPatientData();
};

// One measured value as the patient manager and the report hand it over:
// the item (DataId), the operation (MeasId), a repetition and its text.
struct HMeasValueRecord {
  int32_t category = 18;
  int32_t studyId = 0;
  int32_t measId = 0;
  int32_t dataId = 0;
  int32_t resultNo = 0;
  std::string qualifier;
  std::string value;
  int32_t unit = 0;
  int32_t dataType = 0;
};

class HDataBaseDataStrategy;
class HDataStrategy;

// The recalculation request (mail 3430): the receiver recomputes the item
// under the qualifier and writes it back through the strategy.
constexpr int32_t MEAS_MAIL_RECALC = 3430;
struct HMeasRecalcRequest {
  int32_t item = 0;
  // The database's own strategy as published; a combining study puts its
  // own in while its controller reads the request.
  HDataStrategy* strategy = nullptr;
  int32_t resultNo = MEAS_RESULT_NONE;
  int32_t selector = 0;
  std::string qualifier;
};
// Notice flags of a write.
enum HMeasNoticeFlags : int32_t {
  // A reader asks for what is computed from an item before it reads it.
  MEAS_NOTICE_READ = 4,
  MEAS_NOTICE_SELECTION = 8,
  MEAS_NOTICE_REP0 = 256,
  MEAS_NOTICE_REP1 = 512,
  MEAS_NOTICE_REP2 = 1024,
};
// How deep recalculation requests may nest: a receiver that writes back
// re-enters the walk, and a cycle in user formulas must not exhaust the stack.
constexpr int32_t kMaxRecalcDepth = 32;

// The items that use an item in their formulas, within a category list.
using HMeasDependentsProvider = std::function<std::vector<int32_t>(int32_t item, int32_t category)>;
// The built-in answer: the calculated items of the category whose formula
// names the item (by its reference or its short name).
std::vector<int32_t> DefaultMeasDependents(int32_t item, int32_t category);
void SetMeasDependentsProvider(HMeasDependentsProvider provider);

// The items that keep one value.
bool IsSingleValueItem(int32_t item);

// The notice flags a stored result number raises: a repetition's, or the
// selection setting's; 0 for any other number.
int32_t ResultNoFlags(int32_t resultNo, const HMeasResultRecord& record);
// An age in whole days (-1 for no age).
int64_t ConvertAgeToDays(int32_t value, int32_t unit);

// The database operations the data strategies and interfaces reach.
class HDataBase {
 public:
  virtual ~HDataBase() = default;
  virtual bool ReadRows(std::vector<HMeasRowData>& rows) = 0;
  virtual bool ReadRowsOfScanMode(std::vector<HMeasRowData>& rows) = 0;
  virtual bool WriteRow(const HMeasResultRecord& record, bool notify) = 0;
  virtual bool HasCategory(int32_t category) = 0;
  virtual bool HasRows(const HMeasDBRowKey& key) = 0;
  virtual void SetPatientData(const MeasPatientInfo& info) = 0;
  virtual void GetPatientData(MeasPatientInfo& info) const = 0;
  virtual bool Commit() = 0;
  virtual bool DeleteQualifierRows(const std::string& qualifier) = 0;
  virtual bool DeleteAllRows() = 0;
  virtual bool DeleteItemRows(const HMeasDBRowKey& key) = 0;
  virtual bool DeleteCategoryRows(const HMeasDBRowKey& key) = 0;
  virtual bool DeleteGuidRows(const HMeasDBRowKey& key) = 0;
  virtual bool BeginTransaction() = 0;
  virtual bool Rollback() = 0;
  virtual bool IsLive() const { return false; }
  virtual int32_t GetSelectMode(int32_t item, const std::string& qualifier) = 0;
  virtual void BeginRecalculation() {}
  virtual void EndRecalculation() {}
  virtual void NotifyDependents(int32_t category, int32_t item, const std::string& qualifier) = 0;
  virtual void RecalculateDependents(const HMeasResultRecord& record, int32_t flags) = 0;
  virtual bool ReadAllRows(std::vector<HMeasRowData>& rows) = 0;
  virtual HDBManage* GetDatabaseEngine() const = 0;
  virtual bool ReadRowsById(std::vector<HMeasRowData>& rows) = 0;
  virtual bool SaveGuidRow(const HMeasResultRecord& record) = 0;
  virtual bool IsInTransaction() const = 0;
  // The result number the last stored row took; MEAS_RESULT_NONE before any.
  virtual int32_t GetLastStoredResultNo() const { return MEAS_RESULT_NONE; }
};

class HMeasDataRecord {
 public:
  HMeasDataRecord() { TempHistTableDef(); }
  static const HDBTableDef* TempHistTableDef() { return &MeasTableDef(); }
};

class HDBMeasManage : public HDataBase {
 public:
  static constexpr const char* kHistoryTable = kMeasTableName;

  // The table name is not taken: every exam database's table is
  // "TempHistTable". Without an engine the manager opens an in-memory
  // database of its own.
  HDBMeasManage(const MeasPatientInfo& info, const char* table, HDBManage* engine);
  ~HDBMeasManage() override;
  HDBMeasManage(const HDBMeasManage&) = delete;
  HDBMeasManage& operator=(const HDBMeasManage&) = delete;

  HDBMeasManage* GetMeasManage() { return this; }
  HDBMeasManage* GetDataBase(int32_t) { return this; }
  HDBMeasManage* GetMeasManageFor(int32_t) { return this; }
  // Statements go to another engine from now on; the engine stays its
  // owner's (the manager's own in-memory one is still released with it).
  void SetDatabaseEngine(HDBManage* engine);
  // The items with a stored repetition in the key's category under exactly
  // its qualifier, one row each with only the item filled.
  bool ReadCategoryItemIds(const HMeasDBRowKey& key, std::vector<HMeasRowData>& rows);
  HDBManage* GetEngine() const { return m_engine; }
  const char* GetTableName() const { return kMeasTableName; }
  HDataBaseDataStrategy* GetStrategy() const { return m_strategy.get(); }

  // ----- the database operations
  bool ReadRows(std::vector<HMeasRowData>& rows) override;
  bool ReadRowsOfScanMode(std::vector<HMeasRowData>& rows) override;
  // False when a statement failed (the caller's value is then not stored).
  bool WriteRow(const HMeasResultRecord& record, bool notify) override;
  int32_t GetLastStoredResultNo() const override { return m_lastStored; }
  bool HasCategory(int32_t category) override;
  bool HasRows(const HMeasDBRowKey& key) override;
  void SetPatientData(const MeasPatientInfo& info) override;
  void GetPatientData(MeasPatientInfo& info) const override { info = m_info; }
  bool Commit() override;
  bool DeleteQualifierRows(const std::string& qualifier) override;
  bool DeleteAllRows() override;
  bool DeleteItemRows(const HMeasDBRowKey& key) override;
  bool DeleteCategoryRows(const HMeasDBRowKey& key) override;
  bool DeleteGuidRows(const HMeasDBRowKey& key) override;
  bool BeginTransaction() override { return m_engine && m_engine->Begin() == 0; }
  bool Rollback() override { return m_engine && m_engine->Rollback() == 0; }
  int32_t GetSelectMode(int32_t item, const std::string& qualifier) override;
  void BeginRecalculation() override { ++m_recalcBrackets; }
  void EndRecalculation() override { --m_recalcBrackets; }
  void NotifyDependents(int32_t category, int32_t item, const std::string& qualifier) override;
  void RecalculateDependents(const HMeasResultRecord& record, int32_t flags) override;
  bool ReadAllRows(std::vector<HMeasRowData>& rows) override;
  HDBManage* GetDatabaseEngine() const override { return m_engine; }
  bool ReadRowsById(std::vector<HMeasRowData>& rows) override;
  bool SaveGuidRow(const HMeasResultRecord& record) override;
  bool IsInTransaction() const override { return m_engine && m_engine->InTransaction(); }

  // The open recalculation brackets (0 when every Begin had its End).
  int32_t OpenRecalcBrackets() const { return m_recalcBrackets; }
  bool IsModified() const { return m_changed; }

  // ----- exam refresh and upkeep
  // Rewrites the settings rows of the patient's species category: the OB
  // table of each item for fetus 1 to 15, and the author of each formula
  // item, which the item then computes with.
  void RefreshExam(bool notify);
  // One settings row (result -3) of an item and qualifier holding an
  // integer in a slot: a table or author the item computes with.
  bool WriteSettingValue(int32_t category, int32_t id, const std::string& qualifier, int32_t slot, int32_t value);
  void EnsureSettingsRows();
  // Whether the row of the record's item, qualifier and result number
  // already holds the record's first value in that value's slot.
  bool HasSameSetting(const HMeasResultRecord& record);
  // Every row of the items above the bound.
  bool ReadRowsAboveId(std::vector<HMeasRowData>& rows, int32_t bound);
  // False only for an obstetric date of kind 5 that is no calendar day.
  bool IsPatientDateValid() const;
  bool DeleteItemsById(std::vector<int32_t> ids);
  bool RenameItemByGuid(const std::string& guid, int32_t newId);
  // An item's measured values under one qualifier go under another; false
  // (nothing moved) when the other already holds values of the item.
  bool RequalifyItemValues(int32_t dataId, const std::string& from, const std::string& to);
  // Each calculation item's values are dropped and asked for again under
  // every qualifier its first formula source holds rows of.
  void RebuildCalcItems(const std::vector<int32_t>& ids);
  // Asks the dependants of an item again, as if it had been stored.
  void NotifyItemChanged(int32_t item);
  // The distinct qualifiers of an item's values and average.
  std::vector<std::string> CollectQualifiers(int32_t item);
  // The item itself and its dependants in the category, each under the
  // qualifier as it uses it.
  void NotifyListDependents(int32_t category, int32_t source, int32_t item, const std::string& qualifier,
                            int32_t flags);
  void RebuildAllCalcItems();
  // Changed items (the patient manager's): each dependant that uses no slot
  // the item lacks is asked for every repetition under each qualifier its
  // slots span, and so is each of its own dependants under that qualifier.
  void NotifyDependentsOfItems(const std::vector<int32_t>& ids);
  // The switchable OB formula items take the authors the exam stored.
  void LoadObAuthorSelections();
  // A stored exam written under another set of custom item ids (its marker
  // row names another run's marker) has the rows of each custom item moved
  // to the id its UID has now, and those of items whose UID is gone
  // deleted; then it takes this run's marker. Rows without a UID stay.
  void RemapCustomItemIds();
  // A stored exam's rows just copied in: the installed upkeep (custom ids,
  // settings rows, calculated items rebuilt), then the authors it holds.
  void AfterHistoryLoad();
  void UpdateForExam(int32_t) {}

  // ----- the patient manager's calls
  void SetPatientInfo(const MeasPatientInfo& info) { SetPatientData(info); }
  const MeasPatientInfo& GetPatientInfo() const { return m_info; }
  bool IsChanged() const { return m_changed; }
  void SetChanged(bool changed) { m_changed = changed; }
  // One value as repetition record.resultNo of item record.dataId, slot 0.
  bool StoreRecord(const HMeasValueRecord& record) { return StoreValue(record, true); }
  bool StoreValue(const HMeasValueRecord& record, bool replace);
  bool DeleteRecord(int32_t dataId);
  // A new exam starts without the rows of the one before.
  void ClearHistory() { DeleteAllRows(); }
  // The measured values (repetitions) of the exam.
  int32_t CountValues();
  // The main values (repetitions and averages) in the order they were stored.
  std::vector<HMeasValueRecord> ReadValues();

 private:
  void PublishRecalc(int32_t item, const std::string& qualifier, int32_t flags);
  void Publish(HMeasRecalcRequest& request);
  // Whether a patient value differed.
  bool OnPatientValuesChanged();
  void NotifyPatientItem(const std::vector<int32_t>& list, int32_t category);
  void UpdateObScoreTotal(const std::string& qualifier);
  std::vector<int32_t> CollectDependents(int32_t item, int32_t category, bool* found);

  std::unique_ptr<HDBSession> m_ownSession;
  HDBManage* m_engine;
  std::unique_ptr<HDBSession> m_session;
  std::unique_ptr<HDataBaseDataStrategy> m_strategy;
  MeasPatientInfo m_previous;
  MeasPatientInfo m_info;
  bool m_changed = false;
  int32_t m_recalcBrackets = 0;
  int32_t m_lastStored = MEAS_RESULT_NONE;
};

// Where readers and writers of results get and put them: the exam's
// database, the controller measuring now, or a run-time study. What makes
// no sense for a source answers that nothing was done.
class HDataStrategy {
 public:
  enum Kind : int32_t { KIND_DATABASE = 0, KIND_CONTROLLER = 1, KIND_STUDY = 2, KIND_NONE = 3 };
  virtual bool ReadRows(std::vector<HMeasRowData>& rows) = 0;
  virtual bool ReadIndexedValues(std::vector<HMeasRowData>& rows) = 0;
  virtual bool WriteRow(const HMeasResultRecord& record, bool recalc) = 0;
  virtual void Commit(int32_t) {}
  virtual bool HasCategory(int32_t category) = 0;
  virtual bool HasRows(const HMeasDBRowKey& key) = 0;
  virtual bool DeleteItemRows(const HMeasDBRowKey& key) = 0;
  virtual bool DeleteCategoryRows(const HMeasDBRowKey& key) = 0;
  virtual bool DeleteGuidRows(const HMeasDBRowKey&) { return false; }
  virtual bool DeleteQualifierRows(const std::string& qualifier) = 0;
  virtual bool DeleteAllRows() = 0;
  virtual bool IsLive() const = 0;
  virtual void SetPatientData(const MeasPatientInfo& info) = 0;
  virtual void GetPatientData(MeasPatientInfo& info) const = 0;
  virtual int32_t GetSelectMode(int32_t item, const std::string& qualifier) = 0;
  virtual void BeginRecalculation() = 0;
  virtual void EndRecalculation() = 0;
  virtual void NotifyDependents(int32_t category, int32_t item, const std::string& qualifier) = 0;
  virtual int32_t GetKind() const { return KIND_NONE; }
  virtual bool IsSame(const HDataStrategy&) const { return false; }
  virtual void RecalculateDependents(const HMeasResultRecord& record, int32_t flags) = 0;
  // A new strategy on the same source, the caller's to own.
  virtual std::unique_ptr<HDataStrategy> Clone() const = 0;
  virtual bool ReadAllRows(std::vector<HMeasRowData>& rows) = 0;
  virtual HDBManage* GetDatabaseEngine() const { return nullptr; }
  virtual bool ReadRowsById(std::vector<HMeasRowData>&) { return false; }
  virtual bool SaveGuidRow(const HMeasResultRecord&) { return false; }
  virtual int32_t GetLastStoredResultNo() const { return MEAS_RESULT_NONE; }
  // The database behind the strategy; null for the other kinds.
  virtual HDataBase* GetDataBaseOrNull() const { return nullptr; }
  virtual ~HDataStrategy() = default;

  bool operator==(const HDataStrategy& other) const { return GetKind() == other.GetKind() && IsSame(other); }
  bool operator!=(const HDataStrategy& other) const { return !(*this == other); }
};

// The database of the exam open now (null when none): the patient manager
// installs where it comes from.
using HMeasExamDatabaseSource = HDBMeasManage* (*)();
void SetMeasExamDatabaseSource(HMeasExamDatabaseSource source);
HDBMeasManage* MeasExamDatabase();

// Forwards every operation to a database; without one every answer is
// false, -2 or nothing. Patient data go to the exam's database open now
// when this one is missing or live.
class HDataBaseDataStrategy : public HDataStrategy {
 public:
  explicit HDataBaseDataStrategy(HDataBase* database = nullptr) : m_database(database) {}
  void Set(HDataBase* database) { m_database = database; }
  HDataBase* GetDataBase() const { return m_database; }
  HDataBase* GetDataBaseOrNull() const override { return m_database; }
  bool ReadRows(std::vector<HMeasRowData>& rows) override { return m_database && m_database->ReadRows(rows); }
  bool ReadIndexedValues(std::vector<HMeasRowData>& rows) override {
    return m_database && m_database->ReadRowsOfScanMode(rows);
  }
  bool ReadRowsById(std::vector<HMeasRowData>& rows) override { return m_database && m_database->ReadRowsById(rows); }
  bool ReadAllRows(std::vector<HMeasRowData>& rows) override { return m_database && m_database->ReadAllRows(rows); }
  bool WriteRow(const HMeasResultRecord& record, bool notify) override {
    return m_database && m_database->WriteRow(record, notify);
  }
  void Commit(int32_t) override {
    if (m_database) m_database->Commit();
  }
  bool SaveGuidRow(const HMeasResultRecord& record) override { return m_database && m_database->SaveGuidRow(record); }
  bool HasCategory(int32_t category) override { return m_database && m_database->HasCategory(category); }
  bool HasRows(const HMeasDBRowKey& key) override { return m_database && m_database->HasRows(key); }
  bool DeleteItemRows(const HMeasDBRowKey& key) override { return m_database && m_database->DeleteItemRows(key); }
  bool DeleteQualifierRows(const std::string& q) override { return m_database && m_database->DeleteQualifierRows(q); }
  bool DeleteCategoryRows(const HMeasDBRowKey& key) override {
    return m_database && m_database->DeleteCategoryRows(key);
  }
  bool DeleteGuidRows(const HMeasDBRowKey& key) override { return m_database && m_database->DeleteGuidRows(key); }
  bool DeleteAllRows() override { return m_database && m_database->DeleteAllRows(); }
  void GetPatientData(MeasPatientInfo& info) const override;
  void SetPatientData(const MeasPatientInfo& info) override;
  int32_t GetSelectMode(int32_t item, const std::string& q) override {
    return m_database ? m_database->GetSelectMode(item, q) : MEAS_RESULT_LAST;
  }
  bool IsLive() const override { return m_database && m_database->IsLive(); }
  void BeginRecalculation() override {
    if (m_database) m_database->BeginRecalculation();
  }
  void EndRecalculation() override {
    if (m_database) m_database->EndRecalculation();
  }
  void NotifyDependents(int32_t category, int32_t item, const std::string& qualifier) override {
    if (m_database) m_database->NotifyDependents(category, item, qualifier);
  }
  void RecalculateDependents(const HMeasResultRecord& record, int32_t flags) override {
    if (m_database) m_database->RecalculateDependents(record, flags);
  }
  int32_t GetKind() const override { return KIND_DATABASE; }
  bool IsSame(const HDataStrategy& other) const override {
    return other.GetKind() == KIND_DATABASE &&
           static_cast<const HDataBaseDataStrategy&>(other).m_database == m_database;
  }
  std::unique_ptr<HDataStrategy> Clone() const override { return std::make_unique<HDataBaseDataStrategy>(m_database); }
  HDBManage* GetDatabaseEngine() const override { return m_database ? m_database->GetDatabaseEngine() : nullptr; }
  int32_t GetLastStoredResultNo() const override {
    return m_database ? m_database->GetLastStoredResultNo() : MEAS_RESULT_NONE;
  }

 private:
  // The database patient data go to: this one unless missing or live.
  HDataBase* PatientDatabase() const;

  HDataBase* m_database;
};
