#pragma once
// The single source of gestational ages computed from fetal sizes and of
// expected sizes at an age: the user's GA and growth tables that the OB
// table store hands over, and the built-in formulas of the species,
// evaluated with the formula calculator. A mail object; callers also reach
// it directly through its holder.
#include <cstdint>
#include <memory>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HObTables.h"

enum HGACalculatorMail : int32_t {
  // Registers a copy of a user table (an HCustomObTable; null: nothing).
  GA_MAIL_REGISTER_TABLE = 26377,
  // An HObTablePartRemoval.
  GA_MAIL_REMOVE_TABLE = 26378,
  // An HCustomObTable: result 1 when an entry of its id and item took it.
  GA_MAIL_CHANGE_TABLE = 26379,
  GA_MAIL_DROP_TABLES = 26382,
  // An HCustomObFormulaInfo naming kind, item and formula id: filled from
  // the user formula record that matches; left as it is without one.
  GA_MAIL_FILL_FORMULA = 26388,
  // Without data: loads the built-in formulas, and copies of the user
  // formula records the OB table store holds.
  GA_MAIL_LOAD_FORMULAS = 26389,
  GA_MAIL_DROP_FORMULAS = 26391,
  // Result: the user formula records (a const std::vector<HCustomObFormulaInfo>*).
  GA_MAIL_USER_FORMULAS = 26455,
  // An HObCurveData: result 1 when a growth entry has its table id.
  GA_MAIL_FILL_CURVE = 26441,
  // The table id as data, the kind (0 GA, 1 growth) as the parameter.
  GA_MAIL_HAS_TABLE = 26442,
  // Result: the first unused user table id, -1 when all are used.
  GA_MAIL_FREE_TABLE_ID = 26445,
  // An HObTableQuery.
  GA_MAIL_COPY_TABLE = 26449,
  // An HObTableList: the item's built-in table, then its user GA tables.
  GA_MAIL_LIST_GA_TABLES = 26447,
  // An HObTableList: the item's user growth tables.
  GA_MAIL_LIST_GROWTH_TABLES = 26452,
  // An HObSizeAtGaRequest: result 1 when a growth entry has its table id.
  GA_MAIL_SIZE_AT_GA = 26465,
  // The item id as data, the table id as the parameter.
  GA_MAIL_MARK_TABLE_ID = 26466,
  GA_MAIL_GA_FROM_SIZE = 26582,
};
// The OB table store of the preset tree, which hands the calculator its
// user tables and keeps the user formula records the calculator copies.
constexpr int32_t OB_TABLE_STORE_ID = 2129;
enum HObTableMail : int32_t {
  OB_MAIL_GET_TABLES = 26380,
  OB_MAIL_GET_FORMULAS = 26390,
  OB_MAIL_EDIT_TABLE = 26446,
  OB_MAIL_SET_FORMULAS = 26454,
  // To the gestational-age calculator.
  OB_MAIL_CALC_REMOVE_PART = GA_MAIL_REMOVE_TABLE,
  OB_MAIL_CALC_CHANGE_TABLE = GA_MAIL_CHANGE_TABLE,
  OB_MAIL_CALC_DROP_TABLES = GA_MAIL_DROP_TABLES,
  OB_MAIL_CALC_DROP_FORMULAS = GA_MAIL_DROP_FORMULAS,
};
// The 16-bit parameter of OB_MAIL_EDIT_TABLE.
enum HObTableEdit : uint16_t { OB_EDIT_CHANGE = 41, OB_EDIT_ADD = 42, OB_EDIT_REMOVE_PART = 44 };

// A user-defined OB formula of a kind (1 GA, 0 growth) for an item (old
// numbering); the OB table store keeps and files them.
struct HObFormulaExpression {
  int32_t variableCount = 0;
  int32_t itemIds[2] = {0, 0};
  int32_t units[2] = {0, 0};
  char text[200] = {};
};
struct HCustomObFormulaInfo {
  int32_t kind = 2, itemId = -1, formulaId = -1;
  char name[24] = {};
  int32_t params[3] = {0, 0, 0};
  HObFormulaExpression expressions[3];
  uint8_t isNew = 0, imported = 0;
};

// User table ids run from 72 to 10071.
constexpr int32_t kFirstUserObTableId = 72;
constexpr int32_t kUserObTableIds = 10000;
constexpr int32_t kGACalculatorId = 2130;

// GA from a size: the item (current numbering), the table, the value in its
// unit; out: the age in days (-1 none), its deviation and two flags.
struct HObGaRequest {
  int32_t itemId = 0;
  int32_t tableId = kNoObTable;
  float value = 0;
  int32_t unit = 0;
  int16_t gaDays = -1;
  float sd = 0;
  uint8_t patientFlag = 0;
  uint8_t hasSd = 0;
};

// Removing a user table: its id and the kind of entry (1 GA, 0 growth); the
// record of the OB table store's removal edit as well.
struct HObTablePartRemoval {
  int16_t tableId = 0;
  int32_t part = 0;
};
// A copy of a user table; the record owns it and drops it on the next query.
struct HObTableQuery {
  int32_t itemId = 0;
  int32_t tableId = kNoObTable;
  int32_t kind = OB_TABLE_NONE;
  std::unique_ptr<HObTable> table;
};
// The tables of an item (old numbering, as the entries keep it).
struct HObTableList {
  static constexpr int32_t kMaxEntries = 20;
  struct Entry {
    int32_t tableId = 0;
    char name[24] = {};
  };
  int32_t itemId = -1;
  int32_t count = 0;
  Entry entries[kMaxEntries];
};

// The expected size at an age: -1 and no unit when unknown.
struct HObSizeAtGaRequest {
  int32_t tableId = kNoObTable;
  int32_t gaDays = 0;
  float value = -1;
  int32_t unit = 13000;
};

class HObTableStore {
 public:
  HObTableStore() { LoadBuiltinFormulas(); }
  void LoadBuiltinFormulas();
  bool HasFormulaItems() const { return m_loaded; }
  const HGAFormulaRow* FindFormula(int32_t tableId) const;
  size_t FormulaCount() const { return m_formulas.size(); }

  // A table with a GA part is kept for GA lookups only (without its growth
  // part), else one with a growth part for growth lookups.
  void Register(const HCustomObTable& table);
  void Remove(const HObTablePartRemoval& removal);
  bool Change(const HCustomObTable& table);
  // Drops every entry and frees every id.
  void ClearTables();
  const HObTableEntry* FindGaEntry(int32_t tableId) const;
  const HObTableEntry* FindGrowthEntry(int32_t tableId) const;
  bool HasTable(int32_t tableId, int32_t kind) const;
  int32_t FirstUnusedId() const;
  void MarkId(int32_t tableId, int32_t itemId);
  bool IsIdUsed(int32_t tableId) const;
  bool SizeAtGa(HObSizeAtGaRequest& request) const;
  bool FillCurve(HObCurveData& curve) const;
  void CopyTable(HObTableQuery& query) const;
  // The item's built-in table first (when the pool has the item), then its
  // user GA tables; at most 20.
  void ListGaTables(HObTableList& list) const;
  void ListGrowthTables(HObTableList& list) const;
  size_t GaEntryCount() const { return m_gaEntries.size(); }
  size_t GrowthEntryCount() const { return m_growthEntries.size(); }

  // The user formula records: listed, searched, copied out and cleared.
  void SetUserFormulas(const std::vector<HCustomObFormulaInfo>& formulas) { m_userFormulas = formulas; }
  void ClearUserFormulas() { m_userFormulas.clear(); }
  const std::vector<HCustomObFormulaInfo>& UserFormulas() const { return m_userFormulas; }
  // The item's formulas of a kind as {id, name}, after what the list holds
  // when appending; at most 20 in all.
  void ListFormulas(int32_t kind, HObTableList& list, bool append) const;
  // Copies the record of the query's kind, item and formula id over it.
  bool FillFormula(HCustomObFormulaInfo& query) const;

 private:
  struct IdRecord {
    bool used = false;
    int32_t itemId = -1;
  };
  IdRecord* Record(int32_t tableId);

  std::vector<HObTableEntry> m_gaEntries;
  std::vector<HObTableEntry> m_growthEntries;
  std::vector<IdRecord> m_ids = std::vector<IdRecord>(kUserObTableIds);
  std::vector<HGAFormulaRow> m_formulas;
  bool m_loaded = false;
  std::vector<HCustomObFormulaInfo> m_userFormulas;
};

// GA from a size by a store's user GA tables, else its formulas: fills
// gaDays and the flags; true when a source answered. useGaTables is the
// answer to the patient question; without it the growth part is asked.
bool LookUpGaInStore(const HObTableStore& store, HObGaRequest& request, bool useGaTables);
// The built-in formulas, for readers that run without a calculator object.
const HObTableStore& BuiltinObTableStore();

// The fixed OB tables: the built-in formula tables the program starts with,
// apart from the user's. Made before the measurement manager, which keeps
// it; one per program.
class HFixedObTableHandler {
 public:
  HFixedObTableHandler() = default;
  const HGAFormulaRow* FindFormula(int32_t tableId) const { return m_tables.FindFormula(tableId); }
  size_t FormulaCount() const { return m_tables.FormulaCount(); }

 private:
  HObTableStore m_tables;
};

class HGACalculator : public HObject {
 public:
  explicit HGACalculator(HObject* parent, int32_t id = kGACalculatorId);
  ~HGACalculator() override;
  void OnMail(HMessage& record) override;
  // Fills gaDays and the flags; true when a source answered with a usable age.
  bool LookUpRowGa(HObGaRequest& request);
  HObTableStore& Store() { return m_store; }

 private:
  HObTableStore m_store;
};

// The calculator the measurement side installed; null until then (callers
// that find none skip GA work).
class HGACalculatorHolder {
 public:
  HGACalculator* GetCalculator() const { return m_calculator; }
  void SetCalculator(HGACalculator* calculator) { m_calculator = calculator; }

 private:
  HGACalculator* m_calculator = nullptr;
};
HGACalculatorHolder& GetGACalculatorHolder();
HGACalculator* GetGACalculator();
void SetGACalculator(HGACalculator* calculator);

// The patient question the calculator asks (yes: use the GA tables rather
// than the growth tables). Without an answer installed it is yes.
using HMeasPatientQuestion = bool (*)();
void SetMeasPatientQuestion(HMeasPatientQuestion question);
