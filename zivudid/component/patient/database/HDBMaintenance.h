#pragma once
// Keeps a database's tables in step with the program: the owner registers
// its table definitions with their versions; a new database gets every table
// and the version table "PatientDBVersion" in one transaction, an older one
// is checked table by table and rebuilt where outdated, again in one
// transaction, so that either everything changes or nothing does.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/patient/database/HDBSession.h"

constexpr int32_t kVersionTableVersion = 10020;
extern const HDBTableDef PatientDBVersion;

// One row of the version table.
struct HDBVersionRow {
  std::string MachineType;
  int32_t FileType = 0;
  std::string FileStrType;
  std::string FileDescription;
  int32_t PatientDBVersion = 0;
};
constexpr int32_t kDBVersionColumnCount = 5;
const HColumnDescriptor* DBVersionColumns();

class HDBMaintenance;
// Registers the tables of the patient database with their versions.
void AddPatientDatabaseTables(HDBMaintenance& maintenance);

class HDBMaintenance {
 public:
  struct UDBTableDescription {
    const HDBTableDef* table;
    int32_t version;
  };

  // Opens and owns a session on the path.
  explicit HDBMaintenance(const char* path);
  // Works on the caller's session.
  explicit HDBMaintenance(HDBSession* session);
  virtual ~HDBMaintenance();
  HDBMaintenance(const HDBMaintenance&) = delete;
  HDBMaintenance& operator=(const HDBMaintenance&) = delete;

  // Called before an outdated table is rebuilt; false stops the whole check.
  virtual bool UpgradeTable(int32_t oldDatabaseVersion, int32_t storedVersion, const HDBTableDef& table) {
    return true;
  }

  void AddTable(const HDBTableDef* table, int32_t version) { m_tables.push_back({table, version}); }
  int32_t GetTableVersion(const HDBTableDef* table) const;
  bool WriteVersionRow(const HDBTableDef& table);
  // With a table: creates it when missing, else reads its stored version
  // (stored is left alone when it has no row) and answers whether it is
  // current. Without one: the machine-type check of the first row.
  bool CheckTable(const HDBTableDef* table, int32_t& storedVersion);
  // The first row names this machine's type; on a mismatch the message
  // set before is shown.
  bool CheckRecord() {
    int32_t stored = 0;
    return CheckTable(nullptr, stored);
  }
  bool MigrateVersionRows(int32_t storedVersion);
  bool CreateSchema(int32_t databaseVersion);
  bool UpgradeSchema(int32_t oldDatabaseVersion, int32_t newDatabaseVersion);
  // The check of a small file of the program's own: a new file gets every
  // table at the version, one without a version that holds the probe table
  // (saved before versions were kept) or an older one is brought up to it in
  // one transaction; a header that cannot be read is no older version. A
  // read-only file is taken as it is.
  bool CheckFileVersion(int32_t version, const HDBTableDef& probe);
  bool CreateAllTriggers();
  bool DropAllTriggers();
  void ShowMismatchMessage();

  HDBVersionRow& Row() { return m_row; }
  void SetMessage(const char* text) { m_message = text ? text : ""; }
  const std::string& GetMessage() const { return m_message; }
  // Stepped by one per table and phase of an upgrade.
  void SetProgress(std::function<void(int32_t)> progress) { m_progress = std::move(progress); }
  HDBSession* GetSession() const { return m_session; }
  const std::vector<UDBTableDescription>& Tables() const { return m_tables; }

 private:
  void Step() {
    if (m_progress) m_progress(1);
  }

  std::vector<UDBTableDescription> m_tables;
  HDBSession* m_session;
  HDBVersionRow m_row;
  HPersistObject m_rowObject;
  std::function<void(int32_t)> m_progress;
  std::string m_message;
  std::unique_ptr<HDBSession> m_ownedSession;
};
