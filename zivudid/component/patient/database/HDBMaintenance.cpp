/*
 * Creates, checks and upgrades a database's tables by comparing the version registered for each
 * with the one stored in its row of the version table. CheckFileVersion picks the path from the
 * file's user version: CreateSchema, UpgradeSchema or nothing. Both paths handle the version table
 * before the registered ones, because each table's row is kept there. Tables therefore have to be
 * registered, and the values common to all rows set through Row(), before a check starts.
 */
#include "zivudid/component/patient/database/HDBMaintenance.h"

#include <cstring>

#include "zivudid/component/patient/database/HDBHost.h"
#include "zivudid/component/patient/database/HPatientTables.h"

namespace {
const HDBColumnDef kVersionColumns[] = {DbColumn("MachineType", DB_TYPE_STRING), DbColumn("FileType", DB_TYPE_INT),
                                        DbColumn("FileStrType", DB_TYPE_STRING),
                                        DbColumn("FileDescription", DB_TYPE_STRING),
                                        DbColumn("PatientDBVersion", DB_TYPE_INT)};

// One cache serves every HDBMaintenance in the process, so the writing and the reading row objects
// share their statement ids and select.
HRecordKindCache& VersionKind() {
  static HRecordKindCache cache;
  return cache;
}

void BindKind(HPersistObject& object) {
  object.SetStatementSlots(&VersionKind().insertId, &VersionKind().updateId);
  object.SetCachedSelect(&VersionKind().select);
}
}  // namespace

// The 5 has to follow the column array above, and kDBVersionColumnCount and the descriptors below
// have to change with it.
const HDBTableDef PatientDBVersion = {"PatientDBVersion", kVersionColumns, 5, nullptr, 0, nullptr, nullptr, nullptr,
                                      0, nullptr, nullptr, nullptr, 0};

const HColumnDescriptor* DBVersionColumns() {
  using R = HDBVersionRow;
  const HDBTableDef* t = &PatientDBVersion;
  static const HColumnDescriptor columns[] = {
      {t, "MachineType", FieldOffset(&R::MachineType), DB_TYPE_STRING, true, false},
      {t, "FileType", FieldOffset(&R::FileType), DB_TYPE_INT, true, false},
      {t, "FileStrType", FieldOffset(&R::FileStrType), DB_TYPE_STRING, true, false},
      {t, "FileDescription", FieldOffset(&R::FileDescription), DB_TYPE_STRING, true, false},
      {t, "PatientDBVersion", FieldOffset(&R::PatientDBVersion), DB_TYPE_INT, true, false}};
  return columns;
}

HDBMaintenance::HDBMaintenance(const char* path)
    : m_rowObject(DBVersionColumns(), kDBVersionColumnCount, &m_row),
      m_ownedSession(std::make_unique<HDBSession>(path)) {
  // m_ownedSession is declared last in the class, so it does not exist yet when the initializer
  // list reaches m_session; the pointer can only be set here.
  m_session = m_ownedSession.get();
  BindKind(m_rowObject);
}

HDBMaintenance::HDBMaintenance(HDBSession* session)
    : m_session(session), m_rowObject(DBVersionColumns(), kDBVersionColumnCount, &m_row) {
  BindKind(m_rowObject);
}

HDBMaintenance::~HDBMaintenance() = default;

// The version table is not among the registered tables and is answered first. An unregistered
// table gives 0, which makes any stored version from 0 up count as current in CheckTable.
int32_t HDBMaintenance::GetTableVersion(const HDBTableDef* table) const {
  if (!table) return 0;
  if (std::strcmp(table->name, PatientDBVersion.name) == 0) return kVersionTableVersion;
  for (const auto& t : m_tables)
    if (std::strcmp(t.table->name, table->name) == 0) return t.version;
  return 0;
}

// Deletes the table's old row before saving the new one, so that repeated calls do not pile up
// rows for one table. Only the description and version are set here; the machine and file type
// fields keep what the owner put into m_row.
bool HDBMaintenance::WriteVersionRow(const HDBTableDef& table) {
  HQueryExpression where(1);
  where.AddAnd(MakeCharEqual("FileDescription", table.name));
  if (!m_session->DeleteRecords(PatientDBVersion.name, &where)) return false;
  m_row.FileDescription = table.name;
  m_row.PatientDBVersion = GetTableVersion(&table);
  return m_session->SaveObject(&m_rowObject, true);
}

bool HDBMaintenance::CheckTable(const HDBTableDef* table, int32_t& storedVersion) {
  // Rows are read into a separate object: m_row holds the machine type to compare with and the
  // values for the next WriteVersionRow, and a read into it would overwrite them.
  HDBVersionRow read;
  HPersistObject reader(DBVersionColumns(), kDBVersionColumnCount, &read);
  BindKind(reader);
  if (!table) {
    // The machine-type check reads the first row whatever it describes.
    HQueryExpression all(1);
    const bool found = m_session->Query(&all, &reader);
    // Only the first row is read: the query holds the file no longer.
    m_session->FinalizeStatements();
    if (!found) return false;
    storedVersion = read.PatientDBVersion;
    if (read.MachineType == m_row.MachineType) return true;
    ShowMismatchMessage();
    return false;
  }
  if (!m_session->TableExists(table->name)) {
    if (m_session->CreateTable(*table, false, nullptr, true, true)) WriteVersionRow(*table);
    storedVersion = GetTableVersion(table);
    return true;
  }
  HQueryExpression where(1);
  where.AddAnd(MakeCharEqual("FileDescription", table->name));
  if (!m_session->Query(&where, &reader)) return false;
  storedVersion = read.PatientDBVersion;
  // A newer stored version also counts as current: with 4 registered, a stored 3 answers false,
  // while 4 and 5 answer true.
  return storedVersion >= GetTableVersion(table);
}

bool HDBMaintenance::MigrateVersionRows(int32_t storedVersion) {
  // A current version table, or one that does not exist, needs no change and counts as success, so
  // that UpgradeSchema goes on.
  if (storedVersion >= kVersionTableVersion) return true;
  if (!m_session->TableExists(PatientDBVersion.name)) return true;
  HDBColumnValue value("FileDescription", PatientDBVersion.name, false);
  return m_session->UpdateRecords(PatientDBVersion.name, &value, 1, nullptr);
}

bool HDBMaintenance::CreateSchema(int32_t databaseVersion) {
  if (!m_session->BeginTransaction()) return false;
  bool ok = m_session->CreateTable(PatientDBVersion, false, nullptr, true, true) && WriteVersionRow(PatientDBVersion);
  for (const auto& t : m_tables) {
    if (!ok) break;
    ok = m_session->CreateTable(*t.table, false, nullptr, true, true) && WriteVersionRow(*t.table);
  }
  // The user version is set last but inside the transaction: after a rollback the file still reads
  // 0, and the next CheckFileVersion tries again.
  if (ok && m_session->SetUserVersion(databaseVersion)) return m_session->Commit();
  m_session->Rollback();
  return false;
}

// Reports progress once for the version table, once per registered table, once after the user
// version and once at the end. Seven tables give 1 + 7 + 1 + 1 = 10 steps. A failure ends the
// table loop early and so gives fewer steps if tables were left.
bool HDBMaintenance::UpgradeSchema(int32_t oldDatabaseVersion, int32_t newDatabaseVersion) {
  if (!m_session->BeginTransaction()) return false;
  int32_t stored = 0;
  bool ok = CheckTable(&PatientDBVersion, stored) ||
            (MigrateVersionRows(stored) && m_session->UpgradeTable(PatientDBVersion));
  ok = ok && WriteVersionRow(PatientDBVersion);
  Step();
  for (const auto& t : m_tables) {
    if (!ok) break;
    // The order of the tests matters: a current table skips the rest, and for an outdated one the
    // UpgradeTable hook runs while the old table is still in place and can stop the rebuild.
    ok = CheckTable(t.table, stored) ||
         (UpgradeTable(oldDatabaseVersion, stored, *t.table) && m_session->UpgradeTable(*t.table));
    ok = ok && WriteVersionRow(*t.table);
    Step();
  }
  ok = ok && m_session->SetUserVersion(newDatabaseVersion);
  Step();
  if (!ok) {
    m_session->Rollback();
    Step();
    return false;
  }
  ok = m_session->Commit();
  // The upgrade is committed at this point: a failed compaction (a full
  // disk, say) leaves a sound, upgraded database and is only logged.
  if (ok && !m_session->Vacuum()) m_session->ReportError();
  Step();
  return ok;
}

bool HDBMaintenance::CheckFileVersion(int32_t version, const HDBTableDef& probe) {
  HDBSession* session = GetSession();
  if (!session || !session->IsOpen()) return false;
  const int32_t stored = session->GetUserVersion();
  // Tested before the version is judged, because neither creating nor upgrading could write to
  // such a file.
  if (session->IsReadOnly()) return true;
  if (stored < 0) return false;
  // With version 3 wanted, a stored 0 creates the schema, or upgrades from 0 if the probe table
  // exists; 2 upgrades from 2, and 5 is left as it is.
  if (stored == 0) return session->TableExists(probe.name) ? UpgradeSchema(0, version) : CreateSchema(version);
  if (stored < version) return UpgradeSchema(stored, version);
  return true;
}

// Stops at the first failure and opens no transaction of its own; a caller who wants all triggers
// or none has to open one around the call.
bool HDBMaintenance::CreateAllTriggers() {
  for (const auto& t : m_tables)
    if (!m_session->CreateTriggers(*t.table, 7)) return false;
  return true;
}

bool HDBMaintenance::DropAllTriggers() {
  for (const auto& t : m_tables)
    if (!m_session->DropTriggers(*t.table, 7)) return false;
  return true;
}

// The order here is the order in which tables are later created and checked.
void AddPatientDatabaseTables(HDBMaintenance& m) {
  m.AddTable(&PatientBasicInfo, kPatientBasicInfoVersion);
  m.AddTable(&PatientStudyInfo, kPatientStudyInfoVersion);
  m.AddTable(&PatientSeriesInfo, kPatientSeriesInfoVersion);
  m.AddTable(&PatientStudyInfoEx, kPatientStudyInfoExVersion);
  m.AddTable(&PatientSeriesInfoEx, kPatientSeriesInfoExVersion);
  m.AddTable(&ExamFiles, kExamFilesVersion);
  m.AddTable(&HistMeasTable, kHistMeasTableVersion);
}

void HDBMaintenance::ShowMismatchMessage() {
  if (m_message.empty()) return;
  GetDBHost().ShowWarning(m_message.c_str());
  // Clearing the text makes it appear once; later mismatches stay silent until SetMessage is
  // called again.
  m_message.clear();
}
