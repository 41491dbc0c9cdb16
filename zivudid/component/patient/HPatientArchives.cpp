/*
 * Opens, repairs, fills and empties the patient archive: an SQLite database of patients, studies,
 * series and files, with a matching folder tree beside it. The manager keeps a separate
 * HPatientArchives per thread and folder under one recursive lock, and each archive wraps an
 * HDBSession whose schema HPatientDBInit creates or upgrades. Rows and folders change together: a
 * registration claims folders inside its transaction, and a permanent exam deletion moves files
 * aside until EndTransaction() purges them or puts them back. IsReadOnly() also answers true
 * without a session, and the writing methods lean on that. The disk helpers measure space against
 * a configured reserve.
 */
#include "zivudid/component/patient/HPatientArchives.h"

#include "zivudid/component/patient/HPatTeleArchivesMng.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HInterrupt.h"
#include "zivudid/component/patient/HPatTeleArchivesMng.h"
#include "zivudid/component/patient/HPatientArchivesCheck.h"
#include "zivudid/component/patient/database/HDBEventNotify.h"
#include "zivudid/component/patient/database/HDBHost.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/ime/HPinYinTool.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"
#include "zivudid/peripheral/file/HWinFile.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"

namespace {
constexpr const char* kNoSpace = "Operation failed. No enough space. Please clean the disk and retry.";
constexpr const char* kHistorySchema = "Hist_DB";

std::string UpperText(std::string text) {
  ToUpperInPlace(text.data());
  return text;
}

// One key per folder however it is spelt: letters upper-cased and no
// trailing separator, as the archive keeps its folder.
std::string FolderKey(const std::string& folder) {
  // "d:\Data\" and "D:\DATA" both give "D:\DATA". The manager's items and the exam locks are found
  // by this key, so a folder handed to them as the user spelt it would miss its own entries.
  std::string key = UpperText(folder);
  while (!key.empty() && key.back() == '\\') key.pop_back();
  return key;
}

// Folder names come from the clock, never from what the user typed.

// A fresh folder under parent (made when missing): made exclusively, so a
// name another writer took meanwhile is passed by for the next one.
// The file error of the last folder a registration could not make.
thread_local int32_t g_folderError = FILE_ERR_NONE;

bool MakeFolderPath(const std::string& path) {
  if (FolderExists(path.c_str())) return true;
  // errno is cleared first because a call that succeeds, or fails without setting it, leaves an
  // older value standing. With 0 left the general error is recorded instead of a stranger's.
  errno = 0;
  if (CreateFolderPath(path.c_str())) return true;
  g_folderError = errno ? HostErrnoToFileError(errno) : FILE_ERR_GENERAL;
  return false;
}

// On success the bare name goes out through name and the whole path is appended to made, so that a
// registration that fails later can take its folders away again. A parent this call had to create
// is not listed in made. On false g_folderError holds the reason.
bool ClaimFolder(const std::string& parent, std::string& name, std::vector<std::string>& made) {
  constexpr int32_t kTries = 10000;  // every counter value of one second
  if (!MakeFolderPath(parent)) return false;
  HFsObj fs;
  for (int32_t i = 0; i < kTries; ++i) {
    name = MakeSeriesFolderName();
    const std::string path = parent + "\\" + name;
    if (fs.MakeDir(path.c_str())) {
      made.push_back(path);
      return true;
    }
    // A name already taken is the one failure worth another try. A full or write-protected disk
    // would fail the same way for every further name, so it ends the loop at once with its own
    // error.
    if (fs.GetError() != FILE_ERR_EXISTS) {
      g_folderError = fs.GetError();
      return false;
    }
  }
  g_folderError = FILE_ERR_TOO_MANY_FOLDERS;
  return false;
}

// The file error a failed registration gives the user: the database's own
// (a full or read-only disk) before the folder's.
int32_t AddFailure(int32_t databaseError, int32_t folderError) {
  // The primary code, below an extended one's.
  constexpr int32_t kDatabaseReadOnly = 8, kDatabaseFull = 13;
  // The low byte is the primary SQLite code: an extended code of 1032 is 4 * 256 + 8, so the mask
  // leaves 8 and the user hears of write protection. Without the mask such a code would fall
  // through to the folder's error.
  if ((databaseError & 0xFF) == kDatabaseFull) return FILE_ERR_NO_SPACE;
  if ((databaseError & 0xFF) == kDatabaseReadOnly) return FILE_ERR_WRITE_PROTECT;
  return folderError != FILE_ERR_NONE ? folderError : FILE_ERR_GENERAL;
}

void ShowError(HInfoHandlerStrategy* reporter, const char* text) {
  if (reporter) reporter->ShowError(Translate(text));
}

// At opening another program's lock is waited for this long, not the
// engine's whole busy time-out: start-up must not stall on it.
constexpr int32_t kOpenBusyTimeoutMs = 3000;
constexpr const char* kInUse = "Patient Database is in use by another program, it can't be opened!";
constexpr const char* kDamaged = "PDB Damage No Recover";
constexpr const char* kNotThisMachine = "Patient Database isn't Match The Machine Type,It can't be Used!";

// A refused database leaves its reason in the database error log and tells
// the user, each once per file and reason: start-up asks for the archives
// more than once, the first time with nobody to tell.
void Refuse(HInfoHandlerStrategy* reporter, const std::string& path, const char* reason, const std::string& detail,
            const char* text) {
  // Both sets are shared by all threads and are not emptied, so a reason told once for a file
  // stays told until the process ends.
  static std::mutex lock;
  static std::set<std::string> logged, shown;
  // By the host file: the same system path may stand for another tree.
  std::string key;
  GetDBHost().ToHostPath(path.c_str(), key);
  key += std::string("|") + reason;
  bool log = false, show = false;
  {
    std::lock_guard<std::mutex> hold(lock);
    log = logged.insert(key).second;
    // The insert is skipped without a reporter. A first call with nobody to tell therefore writes
    // the log line only, and a second one with a reporter still shows the message but does not log
    // again.
    show = reporter && shown.insert(key).second;
  }
  // Logging and telling come after the lock is given back: a message left standing on the screen
  // does not hold up another thread's refusal.
  if (log)
    AppendToErrorLog(GetDBHost().FormatNow("%Y-%m-%d %H:%M:%S") + "\n" + path + ": " + reason +
                     (detail.empty() ? "" : " (" + detail + ")") + "\n\n");
  if (show) ShowError(reporter, text);
}

// Every listing of the archive may order names by their readings.
void AddNameCollation(HDBSession* session) {
  // SQLite fails a statement that names a collation its connection does not know, so this runs
  // right after an archive file is opened and before it is listed. A session without an engine is
  // passed over.
  if (HDBManage* engine = session->GetEngine())
    engine->CreateCollation(HPinYinTool::kCollation, nullptr, &HPinYinTool::ComparePinyin, nullptr);
}

// One line of the archive's error log, stamped.
void LogArchiveLine(const std::string& line) {
  AppendToErrorLog(GetDBHost().FormatNow("%Y-%m-%d %H:%M:%S") + "\n" + line + "\n\n");
}

// A file the engine cannot take as a database, or a corrupt one.
bool IsRestorableCode(int32_t code) { return code == 11 || code == 26; }

// A condition of one integer column.
struct ByIndex : HQueryExpression {
  // The index goes into the condition unchecked. Methods for which 0 or less means "no such row"
  // test it themselves before they query.
  ByIndex(const char* column, int32_t index) : HQueryExpression(2) { AddAnd(MakeIntEqual(column, index)); }
};
}  // namespace

// -------------------------------------------------------- maintenance

HPatientDBInit::HPatientDBInit(HDBSession* session) : HDBMaintenance(session) {
  AddPatientDatabaseTables(*this);
  Row().MachineType = PatientDataSettings::Instance().machineType;
  Row().FileType = 21;
  Row().FileStrType = ".PID";
}

bool HPatientDBInit::Open(HInfoHandlerStrategy* reporter) {
  HDBSession* session = GetSession();
  const std::string path = session->GetEngine() ? session->GetEngine()->GetPath() : std::string();
  session->GetLastError();
  // The short time-out covers the reading of the version alone. The default is back before a
  // schema is created or upgraded, where giving up after three seconds would cut real work short.
  session->GetEngine()->SetBusyTimeout(kOpenBusyTimeoutMs);
  const int32_t version = session->GetUserVersion();
  session->GetEngine()->SetBusyTimeout(HDBManage::kDefaultBusyTimeout);
  const int32_t code = session->GetLastError();
  const std::string detail = session->GetLastErrorText();
  if (version < 0 && code != 0) {
    // The engine could not even read the header: held by another program,
    // or no database at all.
    const bool busy = code == 5 || code == 6;
    // InitDatabase() passes this code on to HPatientArchives::Open(), which tries a restore for 11
    // and 26 and gives up on any other.
    m_openCode = code;
    // A damage that a restore may still mend is logged but not told yet.
    if (m_restoreLater && IsRestorableCode(code)) reporter = nullptr;
    Refuse(reporter, path, busy ? "held by another program" : IsDamageResultCode(code) ? "damaged" : "unreadable", detail,
           busy ? kInUse : kDamaged);
    return false;
  }
  SetMessage(Translate("Patient Database isn't Match The Machine Type,It can't be Used!"));
  if (version == 0) return CreateSchema(kPatientDatabaseVersion);
  // The record is checked before anything is changed, so a database that does not belong to this
  // machine keeps its old version. The wait message is closed whether or not the upgrade worked.
  if (version > 0 && version < kPatientDatabaseVersion) {
    if (!CheckRecord()) return false;
    if (reporter) reporter->ShowWait(Translate("Please Wait While Updating!"), nullptr);
    const bool ok = UpgradeSchema(version, kPatientDatabaseVersion);
    if (reporter) reporter->CloseWait();
    return ok;
  }
  if (version == kPatientDatabaseVersion) return CheckRecord();
  if (version > kPatientDatabaseVersion && version < 20000) {
    Refuse(reporter, path, "too new", "version " + std::to_string(version),
           "Patient Database is Too New,The System Can't Use It!");
    return false;
  }
  // Reached by a negative version that came without an error code, and by versions from 20000 up.
  session->ReportError();
  return false;
}

bool HPatientDBInit::CheckReadOnly() {
  HDBSession* session = GetSession();
  // True here does not mean that the database can be listed. Versions from 1 to the present one
  // pass and note the file's path for a conversion; 0, negative ones and those from 20000 up pass
  // without one. OpenReadOnly() still compares the version itself and refuses whatever is not the
  // present one.
  if (!session->GetEngine()) {
    m_needsConversion = true;
    return true;
  }
  const int32_t version = session->GetUserVersion();
  if (!CheckRecord()) return false;
  if (version >= 1 && version <= kPatientDatabaseVersion) {
    m_needsConversion = true;
    m_conversionPath = session->GetEngine()->GetPath();
    return true;
  }
  return version <= 0 || version >= 20000;
}

namespace {
bool HasColumn(HDBSession* session, const char* table, const char* column) {
  // The names are compared byte for byte, so the column has to be given as the table spells it.
  std::vector<std::string> names;
  if (!session->GetEngine()) return false;
  session->GetEngine()->GetColumnNames(table, names);
  return std::find(names.begin(), names.end(), column) != names.end();
}

// An older date-time column under its new name, in its new form. A table
// that never had the old column has nothing to convert.
bool RenameAndConvertTime(HDBSession* session, const char* table, const char* oldName, const char* newName) {
  if (!HasColumn(session, table, oldName)) return true;
  if (!session->RenameColumns(table, &oldName, &newName, 1)) return false;
  // The conversion runs in place, after the rename. A second pass no longer finds the old column
  // and returns true above, so values already converted are not put through ConvertTime again.
  const std::string sql = std::string("UPDATE ") + table + " SET " + newName + " = ConvertTime(" + newName + ")";
  return session->Execute(sql.c_str());
}

const HDBColumnDef* FindColumn(const HDBTableDef& table, const char* name) {
  for (int32_t i = 0; i < table.columnCount; ++i)
    if (std::strcmp(table.columns[i].name, name) == 0) return &table.columns[i];
  return nullptr;
}

uint32_t BigEndian32(const uint8_t* b) {
  // The bytes 00 00 01 02 give 256 + 2 = 258. Each byte is widened to 32 unsigned bits before its
  // shift; as a plain int, a first byte of 0x80 or more would be shifted into the sign bit.
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
}

void ConvertTimeFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
  int32_t length = 0;
  const auto* bytes = argc == 1 ? static_cast<const uint8_t*>(DBArgBlob(argv[0], length)) : nullptr;
  // Nothing is read past what the value holds.
  if (!bytes || length < 8) {
    DBResultNull(context);
    return;
  }
  // The old value is two big-endian 32-bit numbers, the day and then the milliseconds within it.
  // The bytes 00 00 00 02 00 00 03 E8 are day 2 and 1000 ms, which makes 2 * 86400000 + 1000 =
  // 172801000. The product is taken in 64 bits, since 25 days of milliseconds already exceed a
  // 32-bit int.
  const auto day = static_cast<int32_t>(BigEndian32(bytes));
  const auto ms = static_cast<int32_t>(BigEndian32(bytes + 4));
  DBResultInt64(context, int64_t{day} * 86400000 + ms);
}
}  // namespace

bool RegisterPatientSqlFunctions(HDBSession* session) {
  if (!session) return false;
  // The function has to be on the session before a schema upgrade runs: RenameAndConvertTime()
  // calls ConvertTime in its SQL, and SQLite refuses a statement that names an unknown function.
  // Open() and OpenReadOnly() therefore call the sqlFunctions hook ahead of HPatientDBInit.
  session->CreateFunction("ConvertTime", nullptr, &ConvertTimeFunction, 1);
  return session->CreateFunction("CmpHzToPy", nullptr, &HPinYinTool::CmpHzToPy, 2);
}

bool HPatientDBInit::UpgradeTable(int32_t v, int32_t, const HDBTableDef& table) {
  // Each threshold is compared with the version the file is upgraded from. A file at 10015 gets
  // the new time columns and TAG_User, but not the renames in HistMeasTable, which it is past
  // already.
  HDBSession* session = GetSession();
  const std::string name = table.name;
  bool ok = true;
  // The counter becomes the number of files plus one, so an exam with 12 files gets 13. The table
  // checks matter because an old database may lack the column or ExamFiles altogether, and the
  // statement would then fail the upgrade.
  if (name == "PatientStudyInfo") {
    // The image counter of exams that predate it starts past their files.
    if (v < 10010 && HasColumn(session, "PatientStudyInfo", "TAG_MaxImgInstanceNumber") &&
        session->TableExists("ExamFiles"))
      ok = session->Execute(
          "UPDATE PatientStudyInfo SET TAG_MaxImgInstanceNumber = (SELECT COUNT(*)+1 FROM ExamFiles WHERE "
          "PatientStudyInfo.TAG_PatientIndex = ExamFiles.TAG_PatientIndex AND "
          "PatientStudyInfo.TAG_StudyIndex = ExamFiles.TAG_StudyIndex)");
    if (v < 10020) ok = RenameAndConvertTime(session, "PatientStudyInfo", "StudyTimeStruct", "TAG_StudyDateTime");
  } else if (name == "PatientSeriesInfo") {
    if (v < 10020) ok = RenameAndConvertTime(session, "PatientSeriesInfo", "SeriesTimeStruct", "TAG_SeriesDateTime");
    if (ok && v < 10200) {
      // The user of an older exam is the operator it names.
      const HDBColumnDef* user = FindColumn(table, "TAG_User");
      // A column that is there already is not added again, which SQLite would refuse. The
      // operators are copied only after the column exists, and a table without TAG_Operator simply
      // keeps its users as they are.
      ok = HasColumn(session, "PatientSeriesInfo", "TAG_User") || (user && session->AddColumn(table, *user));
      if (ok && HasColumn(session, "PatientSeriesInfo", "TAG_Operator"))
        ok = session->Execute("UPDATE PatientSeriesInfo SET TAG_User = TAG_Operator");
    }
  } else if (name == "ExamFiles") {
    if (v < 10020) ok = RenameAndConvertTime(session, "ExamFiles", "TAG_SavedTimeStruct", "TAG_ImgSavedDateTime");
  } else if (name == "HistMeasTable") {
    if (v < 10012) {
      const char* oldNames[] = {"PatientIndex", "StudyIndex", "SeriesIndex"};
      const char* newNames[] = {"TAG_PatientIndex", "TAG_StudyIndex", "TAG_SeriesIndex"};
      // The columns are renamed one at a time and only where the old name is found, so a table
      // that has some of the new names already gets the rest.
      for (int32_t i = 0; ok && i < 3; ++i)
        if (HasColumn(session, "HistMeasTable", oldNames[i]))
          ok = session->RenameColumns("HistMeasTable", &oldNames[i], &newNames[i], 1);
    }
  }
  // This method is called table by table. Clearing m_default makes the recycle bin's tables go
  // with the first call and keeps the later ones from dropping them again. SetDefault() decides
  // beforehand whether it happens at all.
  if (m_default) {
    HRecycleArchives::DropTables(session);
    m_default = false;
  }
  return ok;
}

// ---------------------------------------------------------- exam table

bool HExamDataBase::LoadSeriesMeasurements(const HPatientRecord& record, HDBManage* engine, const char* table,
                                        bool) {
  const int32_t series = record.series->TAG_SeriesIndex;
  // An exam without a stored series has no history to fetch. That is a success, and the working
  // table keeps the rows it has.
  if (series <= 0 || !engine) return true;
  HDBSession db(engine, nullptr);
  if (!db.Attach(m_archives->GetDatabasePath().c_str(), kHistorySchema)) return false;
  ByIndex bySeries("TAG_SeriesIndex", series);
  // The working table is emptied and refilled from the attached archive in one transaction, so a
  // copy that fails halfway gives the earlier rows back instead of leaving part of an exam.
  bool ok = db.BeginTransaction() && db.DeleteRecords(table, nullptr) &&
            db.CopyRows(table, "Hist_DB.HistMeasTable", &bySeries) && db.Commit();
  if (!ok) db.Rollback();
  // SQLite does not detach a database inside a transaction, so this has to stay behind the commit
  // or the rollback. Leaving the schema attached would make the next Attach under the same name
  // fail.
  db.Detach(kHistorySchema);
  return ok;
}

namespace {
// A measured result of an item or of a calculation (data items 0 and 8).
HQueryExpression* MeasuredResult() { return MakeIntIn("DataItemId", std::vector<int32_t>{0, 8}); }

// The values of one integer column of the history rows that meet the
// condition, each once, read to the end.
void QueryHistoryColumn(HDBSession* db, const char* column, HQueryExpression* where, std::vector<int32_t>& out) {
  // Grouping by the column itself is what yields each value once. The first value is read before
  // MoveNext(), so a set that is not null must already stand on its first row; MoveNext() answers
  // 100, SQLite's code for a row, while there are more.
  HDBPropertyExp once(1);
  once.AddGroupBy(column);
  HDBRecordSet* rows = db->SelectPrepared(HistMeasTable.name, column, where, &once, nullptr, 0, nullptr);
  if (!rows) return;
  do {
    out.push_back(rows->GetInt(0, 0));
  } while (rows->MoveNext() == 100);
}
}  // namespace

bool HExamDataBase::HasHistoryMeasurements(int32_t, int32_t seriesIndex) {
  HDBSession* db = m_archives->GetSession();
  if (seriesIndex <= 0 || !db) return false;
  // The exam in progress is taken to have measurements without a query: it works on a table of its
  // own, and SaveExamMeasurementsToHistory() is what copies that into HistMeasTable.
  if (seriesIndex == m_archives->GetCurrentSeries()) return true;
  HQueryExpression where(2);
  where.AddAnd(MakeIntEqual("TAG_SeriesIndex", seriesIndex));
  return db->RecordExists(HistMeasTable.name, &where);
}

int32_t HExamDataBase::GetHistorySeriesDates(int32_t patientIndex, std::vector<int64_t>& dates) {
  HDBSession* db = m_archives->GetSession();
  if (patientIndex <= 0 || !db) return 0;
  // The caller's list is cleared only after the checks above, so a call without a valid patient or
  // session returns 0 and leaves the old dates in it.
  dates.clear();
  HQueryExpression measured(2);
  measured.AddAnd(MakeIntEqual("TAG_PatientIndex", patientIndex));
  measured.AddAnd(MeasuredResult());
  std::vector<int32_t> series;
  QueryHistoryColumn(db, "TAG_SeriesIndex", &measured, series);
  // The work is done in two steps: the series that hold measured results come from HistMeasTable,
  // then their dates from the series table, newest first. Without this return the second query
  // would be asked for an empty list of series.
  if (series.empty()) return 0;
  HQueryExpression where(1);
  where.AddAnd(MakeIntIn("TAG_SeriesIndex", series));
  HDBPropertyExp newest(1);
  newest.AddOrderByDesc("TAG_SeriesDateTime");
  HPatientRecord record;
  for (bool row = db->Query(&where, &record.series.object, &newest); row; row = db->Query(nullptr, &record.series.object))
    dates.push_back(record.series->TAG_SeriesDateTime);
  return static_cast<int32_t>(dates.size());
}

int32_t HExamDataBase::QueryHistoryDataIds(int32_t patientIndex, const char* qualifier, std::vector<int32_t>& ids,
                                           int32_t excludedSeries) {
  HDBSession* db = m_archives->GetSession();
  if (patientIndex <= 0 || !db) return 0;
  ids.clear();
  HQueryExpression where(5);
  where.AddAnd(MakeIntEqual("TAG_PatientIndex", patientIndex));
  where.AddAnd(MakeIntEqual("DataItemId", 0));
  where.AddAnd(MakeCharEqual("Qualifier", qualifier ? qualifier : ""));
  where.AddAnd(MakeIntGreaterEqual("ResultNo", -1));
  where.AddAnd(MakeIntNotEqual("TAG_SeriesIndex", excludedSeries));
  // One entry comes back per DataId, however many exams measured it. A null qualifier is looked up
  // as an empty one, and the excluded series, as a rule the exam on the screen, adds nothing.
  QueryHistoryColumn(db, "DataId", &where, ids);
  return static_cast<int32_t>(ids.size());
}

bool HExamDataBase::QueryHistoryValues(int32_t patientIndex, const char* qualifier, int32_t dataId,
                                       std::vector<HistoryValue>& rows, int32_t excludedSeries) {
  rows.clear();
  HDBSession* db = m_archives->GetSession();
  HDBManage* engine = db ? db->GetEngine() : nullptr;
  if (patientIndex <= 0 || !engine) return false;
  // Every outside value is bound; the series' date comes from the
  // patient's own series rows.
  const char* const sql =
      "SELECT HistMeasTable.rowid, HistMeasTable.TAG_SeriesIndex, Unit, Value, DataItemId, ResultNo, "
      "e.TAG_SeriesDateTime FROM HistMeasTable INNER JOIN (SELECT TAG_SeriesIndex, TAG_SeriesDateTime FROM "
      "PatientSeriesInfo WHERE TAG_PatientIndex = ?1) AS e ON HistMeasTable.TAG_SeriesIndex = e.TAG_SeriesIndex "
      "WHERE HistMeasTable.TAG_PatientIndex = ?1 AND DataId = ?2 AND Qualifier = ?3 AND "
      "HistMeasTable.TAG_SeriesIndex != ?4 ORDER BY HistMeasTable.TAG_SeriesIndex ASC;";
  // The pending error is taken and dropped here so that the same call at the end speaks of this
  // query alone. That final check is how a failed read is told from a patient without values: the
  // one returns false, the other true with no rows.
  engine->TakeLastError();
  HDBStatement* statement = engine->Prepare(sql, -1, true);
  if (!statement) return false;
  // ?1 stands twice in the statement, for the series rows and for the measurements, and is bound
  // once for both. The qualifier is bound as text and so cannot change the statement.
  statement->BindInt(1, patientIndex);
  statement->BindInt(2, dataId);
  statement->BindText(3, qualifier ? qualifier : "");
  statement->BindInt(4, excludedSeries);
  for (HDBRecordSet* set = statement->Execute(); set && !set->IsEOF(); set->MoveNext()) {
    HistoryValue row;
    row.rowId = set->GetInt64(0, 0);
    row.seriesIndex = set->GetInt(1, 0);
    row.unit = set->GetInt(2, 0);
    row.value = set->GetText(3, "");
    row.dataItemId = set->GetInt(4, 0);
    row.resultNo = set->GetInt(5, 0);
    row.seriesDateTime = set->GetInt64(6, 0);
    rows.push_back(std::move(row));
  }
  engine->ReleaseStatement(statement);
  return engine->TakeLastError() == 0;
}

bool HExamDataBase::SaveExamMeasurementsToHistory(HDBManage* engine, const char* table, int32_t patientIndex,
                                           int32_t studyIndex, int32_t seriesIndex, int32_t examStatus, bool changed,
                                           HInfoHandlerStrategy* reporter) {
  if (!engine || m_archives->IsReadOnly() || patientIndex <= 0 || studyIndex <= 0 || seriesIndex <= 0) return false;
  HDBSession db(engine, nullptr);
  if (!db.Attach(m_archives->GetDatabasePath().c_str(), kHistorySchema)) return false;
  // The working table's rows are stamped with the exam's three indexes first, because CopyRows()
  // then carries them into the archive as they are. The series' old history is deleted before the
  // copy, so saving an exam twice replaces its rows instead of doubling them.
  const HDBColumnValue indexes[] = {{"TAG_PatientIndex", patientIndex},
                                    {"TAG_StudyIndex", studyIndex},
                                    {"TAG_SeriesIndex", seriesIndex}};
  const HDBColumnValue status[] = {{"TAG_ExamStatus", examStatus}, {"TAG_IsMeasChanged", changed ? 1 : 0}};
  ByIndex bySeries("TAG_SeriesIndex", seriesIndex);
  bool ok = db.BeginTransaction() && db.UpdateRecords(table, indexes, 3, nullptr) &&
            db.DeleteRecords("Hist_DB.HistMeasTable", &bySeries) && db.CopyRows("Hist_DB.HistMeasTable", table) &&
            db.UpdateRecords("Hist_DB.PatientSeriesInfo", status, 2, &bySeries);
  // The last code tells a full disk from the other failures.
  int32_t code = ok ? 0 : db.GetLastError();
  if (ok) {
    // The deletion, the copy and the exam status reach the archive with this one commit, so a
    // reader does not find a status without its measurements. A commit that fails is told to the
    // user as a lack of space.
    ok = db.Commit();
    if (!ok) code = 13;
  }
  if (!ok) {
    db.Rollback();
    if (code == 13) ShowError(reporter, kNoSpace);
  }
  db.Detach(kHistorySchema);
  return ok;
}

// -------------------------------------------------------------- archive

HPatientArchives::HPatientArchives(const std::string& folder) : m_folder(folder) {
  while (!m_folder.empty() && m_folder.back() == '\\') m_folder.pop_back();
}

// The session is a member and closes after this body. SQLite rolls back a transaction that is
// still open when its connection closes, so the rows of an unfinished deletion return along with
// the files put back here.
HPatientArchives::~HPatientArchives() {
  // A deletion left open is not done.
  for (SetAside& done : m_setAside) PutBack(done);
}

void HPatientArchivesEventNotify::OnCommit() {
  // Any commit on the default archive makes a backup due; the check object picks the flag up
  // later. Archives on other folders leave the flag alone.
  if (m_default) HHostPatientArchivesCheck::GetInstance()->SetBackupDue(true);
}

void HPatientArchivesEventNotify::OnError(int32_t code, const char* message, const char* sql) {
  HDBEventNotify::OnError(code, message, sql);
  if (!m_damage) return;
  // A corrupt file or no database at once; an I/O or open failure only
  // when the call after it fails so too.
  const int32_t last = m_last.exchange(code);
  // With codes 10 and then 14 nothing is noted, as the two differ; 10 followed by 10 sets the flag
  // at the second. The flag only says that a check is wanted: CheckDamage() looks at the file
  // before anything is told.
  if (code == 11 || code == 26 || ((code == 10 || code == 14) && code == last)) m_damage->seen = true;
}

namespace {
constexpr const char* kDamagedUntilRestart =
    "The patient database is damaged. It is repaired from its latest backup when the system starts again.";
}  // namespace

bool HPatientArchives::IsDefaultArchives() const {
  std::string folder = PatientDataSettings::Instance().patientDataFolder;
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  // EqualsNoCase answers 0 for equal texts, as strcmp does. Trailing separators are stripped from
  // the setting above as the constructor strips them from m_folder; otherwise "D:\Data\" would not
  // match "D:\Data".
  return EqualsNoCase(folder.c_str(), m_folder.c_str()) == 0;
}

bool HPatientArchives::Open(HInfoHandlerStrategy* reporter, bool readOnly, bool seenElsewhere) {
  if (readOnly) {
    // Nothing is read in place: the medium's file is digested and copied
    // into the converted-database cache, and the copy is browsed.
    m_refusedAtOpen = false;
    // The cache calls back into this object: it closes the session, copies the file that
    // GetDatabasePath() names and then opens the copy through OpenAt(). The cache's own list is
    // closed again when this local object ends, while the archive stays open on the copy.
    HPatTeleArchivesMng cache(this);
    if (cache.OpenConverted(GetDatabasePath(), 0, true, reporter)) return true;
    if (!m_refusedAtOpen) Refuse(reporter, GetDatabasePath(), "unreadable", "", kDamaged);
    return false;
  }
  // The file is not replaced under a session another thread has open.
  bool mayRestore = IsDefaultArchives() && !seenElsewhere;
  m_damage.checked = m_damage.mended = false;
  // The loop runs twice at most. The first pass opens the file and may find it damaged; the
  // restore then sets mayRestore to false, and with that the second pass either breaks out or
  // returns.
  for (;;) {
    // The engine owns its notifier.
    auto* notify = new HPatientArchivesEventNotify(IsDefaultArchives(), IsDefaultArchives() ? &m_damage : nullptr);
    // The session is assigned before the schema is touched because InitDatabase(), the collation
    // and the SQL functions all work through m_session. Each way out that fails resets it, so that
    // IsReadOnly() answers true afterwards.
    m_session = std::make_unique<HDBSession>(GetDatabasePath().c_str(), notify);
    if (!m_session->IsOpen()) {
      m_session.reset();
      RefuseUnopened(reporter);
      return false;
    }
    // A damaged file the check could not replace is not used.
    if (m_damage.checked && !notify->WasDamageHandled()) {
      m_session.reset();
      Refuse(reporter, GetDatabasePath(), "damaged, not repaired", "", kDamaged);
      return false;
    }
    AddNameCollation(m_session.get());
    if (PatientDataSettings::Instance().sqlFunctions) PatientDataSettings::Instance().sqlFunctions(m_session.get());
    int32_t code = 0;
    if (InitDatabase(reporter, mayRestore, code)) {
      // A damage found in the last run, or pages that do not hold together
      // past the header the opening read: the check comes before any write.
      std::string fault;
      if (!mayRestore) break;
      // Taking the mark deletes it whatever the check then finds, so one mark leads to one full
      // check. If the marked file proves whole after all, the quick check in the next branch still
      // has its say.
      if (TakeDamageMark() && IsPatientDatabaseDamaged(GetDatabasePath().c_str(), &fault)) {
        LogArchiveLine(GetDatabasePath() + ": damaged (" + fault + "), repaired at opening");
      } else if (!m_session->QuickCheck(&fault)) {
        LogArchiveLine(GetDatabasePath() + ": damaged (quick check: " + fault + "), repaired at opening");
      } else {
        break;
      }
    } else if (!mayRestore || !IsRestorableCode(code)) {
      m_session.reset();
      return false;
    }
    // The session has to be closed before the restore, which puts another file in the place of the
    // one it holds open.
    m_session.reset();
    mayRestore = false;
    // The damage check, after the failing call: only a damaged default
    // database is replaced, once. A refused one (too new, another
    // machine's) stays as it is.
    m_damage.mended = RestoreDatabase();
    m_damage.checked = true;
  }
  // An exam still active here was open when the program last went off: it
  // waits paused, to be continued, rather than standing beside the exam
  // this start runs.
  if (IsDefaultArchives() && IsApplicationThread() &&
      !m_session->Execute("UPDATE PatientSeriesInfo SET TAG_ExamStatus = 1 WHERE TAG_ExamStatus = 3;"))
    LogArchiveLine(GetDatabasePath() + ": exams left active could not be paused");
  // A repair is told here only when there is a reporter. Without one the news is kept, and the
  // manager tells it at a later Open() of the same archives.
  TellRepair(reporter);
  m_exam = std::make_unique<HExamDataBase>(this);
  // Only one of the two counts is kept up, the one the settings limit by. The count starts from
  // the rows and is then moved by AddExam() and the deletions, without another query.
  PatientDataSettings::Instance().countPatients ? CountPatients() : CountExams();
  return true;
}

void HPatientArchives::RefuseUnopened(HInfoHandlerStrategy* reporter) {
  const std::string path = GetDatabasePath();
  HFsObj fs;
  // A folder in the file's place takes no patient data: the user hears of it
  // rather than finding the exams gone.
  if (fs.IsDirectory(path.c_str()))
    Refuse(reporter, path, "a folder in its place", "",
           "The patient database cannot be opened: a folder stands in its place. No patient data can be kept.");
  else
    Refuse(reporter, path, "unopened", "", kDamaged);
}

bool HPatientArchives::InitDatabase(HInfoHandlerStrategy* reporter, bool mayRestore, int32_t& code) {
  HPatientDBInit init(m_session.get());
  // Both settings have to be made before Open(), which reads them: the first lets an upgrade drop
  // the recycle bin's tables, the second keeps a damage that a restore may mend from being told to
  // the user too early.
  init.SetDefault(IsDefaultArchives());
  init.SetRestoreLater(mayRestore);
  const bool ok = init.Open(reporter);
  code = init.GetOpenCode();
  return ok;
}

bool HPatientArchives::OpenReadOnly(HInfoHandlerStrategy* reporter, bool convert) {
  const std::string path = GetDatabasePath();
  m_session = std::make_unique<HDBSession>(path.c_str(), new HPatientArchivesEventNotify(false, nullptr), HDBSession::kReadOnly);
  if (!m_session->IsOpen()) {
    // Unreadable, or its pages failed the quick check.
    m_session.reset();
    // Noted only when there was somebody to tell. Open() then knows whether the user has heard a
    // reason or whether it must give one itself, which keeps one failure from raising two
    // messages.
    m_refusedAtOpen = reporter != nullptr;
    Refuse(reporter, path, "damaged or unreadable", "", kDamaged);
    return false;
  }
  AddNameCollation(m_session.get());
  if (PatientDataSettings::Instance().sqlFunctions) PatientDataSettings::Instance().sqlFunctions(m_session.get());
  const int32_t version = m_session->GetUserVersion();
  HPatientDBInit check(m_session.get());
  const bool usable = check.CheckReadOnly();
  // The conversion writes to the file, so it may happen only to the cache's copy. OpenAt() asks
  // for it except for a DICOMDIR, and the call made after the conversion does not.
  if (convert && usable && check.NeedsConversion() && version < kPatientDatabaseVersion) {
    // An older program's database, sound by the quick check: the copy is
    // brought up to this version, nothing the file holds running with the
    // program's functions, and read again as it now stands.
    const std::string copy = check.GetConversionPath();
    // The path is copied out and the reading session closed before the same file is opened for
    // writing. check still refers to the closed session from here on and must not be used again.
    m_session.reset();
    auto writer = std::make_unique<HDBSession>(copy.c_str(), new HPatientArchivesEventNotify(false, nullptr));
    bool ok = writer->IsOpen() && writer->Execute("PRAGMA trusted_schema=OFF;");
    if (ok) {
      AddNameCollation(writer.get());
      if (PatientDataSettings::Instance().sqlFunctions) PatientDataSettings::Instance().sqlFunctions(writer.get());
      HPatientDBInit init(writer.get());
      init.SetDefault(false);
      init.SetRestoreLater(false);
      ok = init.Open(reporter);
      m_refusedAtOpen = !ok && reporter != nullptr;
    }
    // The writing session is closed before the file is read again. The second call passes convert
    // as false, so a copy whose version is still not the present one is refused there instead of
    // being converted over and over.
    writer.reset();
    return ok && OpenReadOnly(reporter, false);
  }
  // Nothing may be created or upgraded in place: only a database of this
  // version whose tables are whole is listed.
  if (!usable || version != kPatientDatabaseVersion) {
    m_session.reset();
    m_refusedAtOpen = reporter != nullptr;
    Refuse(reporter, path, "not of this version", "", kNotThisMachine);
    return false;
  }
  m_exam = std::make_unique<HExamDataBase>(this);
  return true;
}

bool HPatientArchives::OpenAt(const std::string& path, int32_t, HInfoHandlerStrategy* reporter) {
  const std::string before = m_databasePath;
  // The path is switched before the opening because OpenReadOnly() asks GetDatabasePath() for its
  // file. On failure the old path comes back, but the session is gone: the archives then count as
  // read-only until they are opened again.
  m_databasePath = path;
  const bool ok = OpenReadOnly(reporter, !IsDicomDir());
  if (!ok) {
    CloseSession();
    m_databasePath = before;
  }
  return ok;
}

void HPatientArchives::CloseSession() {
  // The exam part goes first, since it reaches the session through this object.
  m_exam.reset();
  m_session.reset();
}

bool HPatientArchives::RestoreDatabase() {
  std::string aside;
  bool empty = false;
  int64_t recovered = 0;
  // The session on this file must be closed before the call. On success the kind of repair and the
  // name of the file set aside are kept for TellRepair(): empty goes before recovered, and a
  // backup is what remains.
  if (!RestorePatientDatabase(GetDatabasePath().c_str(), &aside, &empty, &recovered)) return false;
  m_untoldRepair = empty ? Repair::Empty : recovered > 0 ? Repair::Recovered : Repair::FromBackup;
  m_keptAside = aside;
  // A mark left by an earlier run spoke of the file just replaced. Left in place, it would have
  // the new one checked at the next start.
  TakeDamageMark();
  return true;
}

bool HPatientArchives::TakeDamageMark() {
  const std::string mark = m_folder + "\\" + kDamageMarkName;
  HFsObj fs;
  return fs.IsFileExist(mark.c_str()) && fs.DeleteFile(mark.c_str());
}

bool HPatientArchives::CheckDamage(HInfoHandlerStrategy* reporter) {
  // The flag is read and taken down in one step, so one damage leads to one check, while an error
  // that comes during the check raises it again. It is taken down even when the archives turn out
  // not to be the default ones.
  if (!m_damage.seen.exchange(false) || !IsDefaultArchives() || IsReadOnly()) return false;
  const std::string path = GetDatabasePath();
  std::string fault;
  if (!IsPatientDatabaseDamaged(path.c_str(), &fault)) {
    if (!CheckPatientDatabaseFile(path.c_str(), false, &fault)) LogArchiveLine(path + ": " + fault);
    return false;
  }
  // Others may hold the archive now: it is mended when it opens again.
  LogArchiveLine(path + ": damaged (" + fault + "), to be repaired at the next opening");
  // Nothing is repaired now. The mark outlives the program, and TakeDamageMark() finds it at the
  // next opening, where the session can be closed around the restore.
  MarkForRepair();
  if (reporter) reporter->ShowWarning(Translate(kDamagedUntilRestart));
  return true;
}

bool HPatientArchives::CheckIntegrity(std::string& fault) const {
  fault.clear();
  if (!IsPatientDatabaseDamaged(GetDatabasePath().c_str(), &fault)) return true;
  LogArchiveLine(GetDatabasePath() + ": damaged (" + fault + "), found by the integrity check");
  return false;
}

bool HPatientArchives::MarkForRepair() {
  // The callback writes nothing and returns true, so an empty file results. Its presence is the
  // whole message.
  return WriteFileReplacing((m_folder + "\\" + kDamageMarkName).c_str(), [](HFile&) { return true; });
}

void HPatientArchives::TellRepair(HInfoHandlerStrategy* reporter) {
  // The state is cleared only at the end of this method, after a message was shown. A call without
  // a reporter returns here and leaves the news for the next one, so the user hears of a repair
  // once and not never.
  if (!reporter || m_untoldRepair == Repair::None) return;
  if (m_untoldRepair == Repair::Empty) {
    reporter->ShowWarning(Translate("Warning PDB Damage"));
  } else if (m_untoldRepair == Repair::Recovered) {
    const size_t slash = m_keptAside.rfind('\\');
    const std::string text = std::string(Translate("The patient database was damaged and had no sound backup. What "
                                                   "could still be read from it was kept; the damaged file was set "
                                                   "aside as")) +
                             " " + m_keptAside.substr(slash == std::string::npos ? 0 : slash + 1) + ".";
    reporter->ShowWarning(text.c_str());
  } else
    reporter->ShowMessage(Translate("The damaged patient database was replaced by its latest backup."),
                          Translate("Information"));
  m_untoldRepair = Repair::None;
}

// Archives without a session count as read-only. Many methods below rely on this: once
// IsReadOnly() has answered false, they use m_session without a test of their own.
bool HPatientArchives::IsReadOnly() const { return m_readOnlyView || !m_session || m_session->IsReadOnly(); }

int32_t HPatientArchives::FindPatientIndex(const char* patientId) {
  if (!m_session) return 0;
  // A null ID is looked up as an empty one, so a patient stored without an ID can be found. The
  // study and series lookups below differ: for them an empty ID is never a match. All three answer
  // 0 for none.
  HQueryExpression where(1);
  where.AddAnd(MakeCharEqual("TAG_PatientID", patientId ? patientId : ""));
  int32_t index = 0;
  return m_session->SelectValue(&index, DB_TYPE_INT, PatientBasicInfo.name, "TAG_PatientIndex", &where) ? index : 0;
}

int32_t HPatientArchives::FindStudyIndex(int32_t patientIndex, const char* studyId) {
  if (!m_session || patientIndex <= 0 || !studyId || !*studyId) return 0;
  HQueryExpression where(2);
  where.AddAnd(MakeIntEqual("TAG_PatientIndex", patientIndex));
  where.AddAnd(MakeCharEqual("TAG_StudyID", studyId));
  int32_t index = 0;
  return m_session->SelectValue(&index, DB_TYPE_INT, PatientStudyInfo.name, "TAG_StudyIndex", &where) ? index : 0;
}

int32_t HPatientArchives::FindSeriesIndex(int32_t studyIndex, const char* seriesId) {
  if (!m_session || studyIndex <= 0 || !seriesId || !*seriesId) return 0;
  HQueryExpression where(2);
  where.AddAnd(MakeIntEqual("TAG_StudyIndex", studyIndex));
  where.AddAnd(MakeCharEqual("TAG_SeriesID", seriesId));
  int32_t index = 0;
  return m_session->SelectValue(&index, DB_TYPE_INT, PatientSeriesInfo.name, "TAG_SeriesIndex", &where) ? index : 0;
}

std::string HPatientArchives::SelectText(const char* table, const char* column, const char* key, int32_t index) {
  std::string text;
  ByIndex where(key, index);
  if (!m_session || !m_session->SelectValue(&text, DB_TYPE_STRING, table, column, &where)) text.clear();
  return text;
}

bool HPatientArchives::WriteExamRows(HPatientRecord& record) {
  // The caller must have begun the transaction and must undo everything when this returns false.
  // The order is fixed: a study row needs its patient's index and folder, a series row its
  // study's, and the folders claimed so far stand in m_created for the caller to remove.
  HDBSession& db = *m_session;
  auto& basic = record.basic.fields;
  auto& study = record.study.fields;
  auto& series = record.series.fields;
  std::vector<std::string>& made = m_created.folders;
  std::string name;
  // A registered animal's row is found by its ID, whatever index the
  // record carries (one read from another archive names another row).
  if (basic.TAG_PatientIndex <= 0 || !basic.TAG_PatientID.empty())
    basic.TAG_PatientIndex = FindPatientIndex(basic.TAG_PatientID.c_str());
  const bool newPatient = basic.TAG_PatientIndex <= 0;
  if (!newPatient) {
    record.basic.object.SetRowId(basic.TAG_PatientIndex);
    // The folder of a known patient is read from its row, not taken from the record. A record that
    // came from another archive would name a folder that does not exist here, and the study's
    // folder would be made in the wrong place.
    basic.TAG_PatientPath = SelectText(PatientBasicInfo.name, "TAG_PatientPath", "TAG_PatientIndex",
                                       basic.TAG_PatientIndex);
  } else {
    record.basic.object.SetRowId(0);
    if (!ClaimFolder(m_folder, name, made)) return false;
    basic.TAG_PatientPath = name;
  }
  if (!db.SaveObject(&record.basic.object)) return false;
  // The index is read after the save, which is relied on to have put the new row's number into the
  // record. m_created gets only what this registration added, so RemoveCreatedExam() cannot take
  // an older patient with it.
  if (newPatient) m_created.patientIndex = basic.TAG_PatientIndex;

  study.TAG_PatientIndex = basic.TAG_PatientIndex;
  const bool newStudy = study.TAG_StudyIndex <= 0;
  record.study.object.SetRowId(newStudy ? 0 : study.TAG_StudyIndex);
  if (newStudy) {
    if (!ClaimFolder(m_folder + "\\" + basic.TAG_PatientPath, name, made)) return false;
    // A study keeps the whole path below the archive, a series its own name alone. Patient 111,
    // study 222 and series 333 are stored as "111", "111\222" and "333", and GetSeriesFolder()
    // joins them to m_folder\111\222\333.
    study.TAG_StudyPath = basic.TAG_PatientPath + "\\" + name;
  }
  if (!db.SaveObject(&record.study.object)) return false;
  if (newStudy) m_created.studyIndex = study.TAG_StudyIndex;

  series.TAG_PatientIndex = basic.TAG_PatientIndex;
  series.TAG_StudyIndex = study.TAG_StudyIndex;
  const bool newSeries = series.TAG_SeriesIndex <= 0;
  record.series.object.SetRowId(newSeries ? 0 : series.TAG_SeriesIndex);
  if (newSeries) {
    if (!ClaimFolder(m_folder + "\\" + study.TAG_StudyPath, name, made)) return false;
    series.TAG_SeriesPath = name;
  }
  if (!db.SaveObject(&record.series.object)) return false;
  if (newSeries) m_created.seriesIndex = series.TAG_SeriesIndex;

  HPatientQueryRecord key;
  key.studyIndex = study.TAG_StudyIndex;
  key.seriesIndex = series.TAG_SeriesIndex;
  std::string folder;
  // The folder is worked out from the rows just written, not from the names at hand. A row whose
  // path would later be refused therefore fails the registration now, while it can still be
  // undone.
  return GetSeriesFolder(key, folder) && MakeFolderPath(folder);
}

bool HPatientArchives::AddExam(HPatientRecord& record, HInfoHandlerStrategy* reporter) {
  ForgetCreatedExam();
  // Set ahead of the test so that the early return below already carries its reason; it is cleared
  // right after.
  m_addError = FILE_ERR_READ_ONLY;
  m_addErrorTold = false;
  if (IsReadOnly()) return false;
  m_addError = FILE_ERR_NONE;
  // A copy is needed because WriteExamRows() fills indexes and paths into the caller's record as
  // it goes. After a failure these would name rows that were rolled back.
  const HPatientRecord before = record;
  g_folderError = FILE_ERR_NONE;
  // An earlier statement's failure is not this one's.
  m_session->TakeLastFailure();
  m_session->TakeToldFailure();
  const bool begun = m_session->BeginTransaction();
  // The steps stop at the first that fails. The commit belongs to the condition, so a disk that
  // fills up only then takes the same way back as a failed row.
  if (!begun || !WriteExamRows(record) || !m_session->Commit()) {
    const int32_t databaseError = m_session->TakeLastFailure();
    m_addErrorTold = m_session->TakeToldFailure();
    // When the session has already shown its own message, the general error is given instead of a
    // second explanation of the same failure.
    m_addError = m_addErrorTold ? FILE_ERR_GENERAL : AddFailure(databaseError, g_folderError);
    if (!begun) return false;
    // The rows go first, then the folders, and only then is the list of what was created dropped,
    // as RemoveFolders() reads it.
    m_session->Rollback();
    RemoveFolders(m_created.folders);
    ForgetCreatedExam();
    record = before;  // no half-given indexes
    return false;
  }
  // Only a new exam counts, and only the machine's own archive warns.
  if (m_created.studyIndex <= 0 || m_created.seriesIndex <= 0) return true;
  // The answer is not used: the exam is stored already, and a nearly full disk brings a warning
  // but does not undo it. An exam opened again does not come this far, since it lacks either a new
  // study row or a new series row.
  CheckNewExamDiskSpace(reporter);
  const PatientDataSettings& settings = PatientDataSettings::Instance();
  if (m_created.patientIndex > 0) AddPatientCount(1);
  if (!settings.countPatients) AddExamCount(1);
  if (IsDefaultArchives()) WarnOfKeptCounts(reporter);
  SetCurrentSeries(record);
  return true;
}

void HPatientArchives::WarnOfLimits(HInfoHandlerStrategy* reporter) {
  // Counts the rows afresh, unlike the warning after a registration, which trusts the kept count.
  PatientDataSettings::Instance().countPatients ? CountPatients() : CountExams();
  WarnOfKeptCounts(reporter);
}

void HPatientArchives::WarnOfKeptCounts(HInfoHandlerStrategy* reporter) {
  const PatientDataSettings& settings = PatientDataSettings::Instance();
  if (!reporter) return;
  if (settings.countPatients) {
    // A limit of 0 or less turns the warning off. With a limit of 100 the hundredth patient
    // already brings it, and so does each one after.
    if (settings.patientLimit > 0 && GetPatientCount() >= settings.patientLimit)
      reporter->ShowWarning(Translate("The number of patients is too much!\nPlease clean it as soon as possible."));
    return;
  }
  if (settings.examLimit > 0 && GetExamCount() >= settings.examLimit)
    reporter->ShowWarning(Translate("The number of exams is too much!\nPlease clean it as soon as possible."));
}

void HPatientArchives::RemoveFolders(const std::vector<std::string>& folders) {
  // Deepest first; a folder that holds anything is someone's and stays.
  HFsObj fs;
  // made lists parents before their children, so going backwards meets a folder after what lies in
  // it. The removal of a folder that still holds something fails, and that failure is wanted.
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) fs.RemoveDir(it->c_str());
}

void HPatientArchives::RemoveUnnamedFolders() {
  if (IsReadOnly()) return;
  std::set<std::string> named;
  const HDBRowCallback collect = [](void* out, int, char** v, char**) {
    // Collected in upper case, as the sweep below compares them. A NULL path is passed over, and
    // the 0 returned asks SQLite for the next row.
    if (v[0]) static_cast<std::set<std::string>*>(out)->insert(UpperText(v[0]));
    return 0;
  };
  // The recycle bin's rows name folders in the same tree.
  for (const std::string bak : {"", "Bak"}) {
    const std::string patients = "SELECT TAG_PatientPath FROM PatientBasicInfo" + bak;
    const std::string studies = "SELECT TAG_StudyPath FROM PatientStudyInfo" + bak;
    // A series' row holds only its own folder name, so the study's path is put before it. For the
    // bin, the studies of both tables are joined: a deleted series may belong to a study that is
    // still live.
    const std::string series = "SELECT s.TAG_StudyPath || '\\' || e.TAG_SeriesPath FROM PatientSeriesInfo" + bak +
                               " e JOIN (SELECT TAG_StudyIndex, TAG_StudyPath FROM PatientStudyInfo UNION ALL SELECT "
                               "TAG_StudyIndex, TAG_StudyPath FROM PatientStudyInfo" + bak +
                               ") s USING (TAG_StudyIndex)";
    // A bin table that cannot be read is let pass, as an archive may have none. The three live
    // queries must succeed, otherwise a folder in use could look unnamed.
    const bool read = m_session->Execute(patients.c_str(), collect, &named) &&
                      m_session->Execute(studies.c_str(), collect, &named) &&
                      m_session->Execute(series.c_str(), collect, &named);
    // Without the live rows nothing is known to be unnamed.
    if (!read && bak.empty()) return;
  }
  // Only the names the archive gives its folders, digits alone.
  const auto ours = [](const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); });
  };
  HFsObj fs;
  // Patient, study, series: deepest first, so that a tree left empty goes whole.
  std::function<void(const std::string&, int32_t)> sweep = [&](const std::string& relative, int32_t depth) {
    const std::string path = relative.empty() ? m_folder : m_folder + "\\" + relative;
    std::vector<std::string> children;
    // The children are swept before their parent is judged. If no row names 111, 111\222 or
    // 111\222\333 and the last is empty, all three go in one run; a single file in 333 keeps the
    // whole branch. The archive's own folder has an empty relative path and is never removed.
    if (depth < 3 && HFileUtil::ListSubFolders(path.c_str(), children))
      for (const std::string& child : children)
        if (ours(child)) sweep(relative.empty() ? child : relative + "\\" + child, depth + 1);
    if (!relative.empty() && !named.count(UpperText(relative)) && HFileUtil::IsFolderEmpty(path.c_str()) &&
        fs.RemoveDir(path.c_str()))
      LogArchiveLine(path + ": a folder no exam names, removed");
  };
  sweep("", 0);
}

bool HPatientArchives::RemoveCreatedExam(int32_t seriesIndex) {
  // Works for the last registered exam only, and only with its own series index. m_created is
  // forgotten at the end even when the deletion failed, so a second call for the same exam returns
  // false.
  if (seriesIndex <= 0 || m_created.seriesIndex != seriesIndex || IsReadOnly()) return false;
  HDBSession& db = *m_session;
  ByIndex series("TAG_SeriesIndex", m_created.seriesIndex);
  ByIndex study("TAG_StudyIndex", m_created.studyIndex);
  ByIndex patient("TAG_PatientIndex", m_created.patientIndex);
  // Measurements the exam took over from the anonymous one go with it.
  bool ok = db.BeginTransaction() && db.DeleteRecords(HistMeasTable.name, &series) &&
            db.DeleteRecords(PatientSeriesInfo.name, &series) &&
            (m_created.studyIndex <= 0 || db.DeleteRecords(PatientStudyInfo.name, &study)) &&
            (m_created.patientIndex <= 0 || db.DeleteRecords(PatientBasicInfo.name, &patient)) && db.Commit();
  if (!ok) db.Rollback();
  if (ok) RemoveFolders(m_created.folders);
  ForgetCreatedExam();
  return ok;
}

bool HPatientArchives::AddExamFile(HExamFileRecord& file) {
  if (IsReadOnly()) return false;
  HDBSession& db = *m_session;
  if (!db.BeginTransaction()) return false;
  // The file gets the series' counter as it stands, and the counter moves on afterwards. At 5, the
  // new file becomes number 5 and the counter 6, so the value must be read before the update. The
  // surrounding transaction keeps row and counters in step.
  ByIndex bySeries("TAG_SeriesIndex", file.TAG_SeriesIndex);
  int32_t instance = 0;
  // A file of no series is not registered.
  bool ok = SetSeriesFlags(file.TAG_SeriesIndex, -1, 0, 0, false) &&
            db.SelectValue(&instance, DB_TYPE_INT, PatientSeriesInfo.name, "TAG_MaxImgInstanceNumber", &bySeries);
  // Only pictures and clips move the counters on. A file of another type takes the present number
  // too but leaves it for the next one.
  file.TAG_InstanceNumber = instance;
  HPersistObject object(ExamFileColumns(), kExamFileColumnCount, &file);
  object.SetStatementSlots(&ExamFileKind().insertId, &ExamFileKind().updateId);
  ok = ok && db.SaveObject(&object);
  const bool picture = IsStillImageFileType(file.TAG_ImgType);
  if (ok && (picture || IsMovieFileType(file.TAG_ImgType))) {
    const HDBColumnValue counters[] = {
        {"TAG_MaxImgInstanceNumber", "TAG_MaxImgInstanceNumber+1", true},
        {picture ? "TAG_ImageNumber" : "TAG_ClipNumber", picture ? "TAG_ImageNumber+1" : "TAG_ClipNumber+1", true}};
    // The counters are raised by SQL expressions on the stored value, not by numbers worked out
    // here, so nothing has to be read back first.
    ok = db.UpdateRecords(PatientSeriesInfo.name, counters, 2, &bySeries);
  }
  if (ok && db.Commit()) return true;
  db.Rollback();
  return false;
}

bool HPatientArchives::DeleteExamFiles(const HPatientQueryRecord& key, const std::vector<std::string>& paths) {
  // Each path is deleted in a transaction of its own. When the third of five fails, the first two
  // stay deleted, the answer is false and the last two are not tried. An empty list is a success
  // even on a read-only archive.
  if (paths.empty()) return true;
  if (IsReadOnly() || key.seriesIndex <= 0) return false;
  // An exam another thread works on keeps its files.
  if (HPatientArchivesManager::Instance()->IsSeriesInUse(this, key.seriesIndex)) return false;
  std::string folder;
  if (!GetSeriesFolder(key, folder)) return false;
  HPatientQueryRecord resolved = key;
  if (HasRecycleBin() && !GetExamIndexes(resolved)) return false;
  HDBSession& db = *m_session;
  for (const std::string& path : paths) {
    // Only files of this exam's own folder, by their names.
    const size_t cut = path.find_last_of('\\');
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    // The name is put back onto the exam's own folder and must give the very path that was asked
    // for. "E:\x\A.JPG" thus fails for an exam in another folder, although its name alone could
    // match a row.
    if (!IsPlainArchiveName(name) || UpperText(JoinPath(folder, name)) != UpperText(path)) return false;
    if (!db.BeginTransaction()) return false;
    // With the bin on the file stays; its row goes into the bin first.
    const bool bin = HasRecycleBin();
    // The row is copied into the bin before it is deleted here, as it could not be read
    // afterwards. Rows keep file names in upper case, hence the name's conversion. Without the bin
    // the file itself goes as well.
    bool ok = bin ? m_recycle->MoveFileToBin(resolved.patientIndex, resolved.studyIndex, resolved.seriesIndex,
                                             DateTimeToMs(CurrentDateTime()), path) &&
                        DeleteExamFileRow(key.seriesIndex, UpperText(name))
                  : DeleteExamFileByPath(key.seriesIndex, path);
    // With a file gone, neither the backup nor what was sent to a store still matches the exam, so
    // both marks return to 0. The -1 leaves the exam status alone.
    ok = ok && SetSeriesFlags(key.seriesIndex, -1, 0, 0, false);
    if (!ok || !db.Commit()) {
      db.Rollback();
      return false;
    }
  }
  return true;
}

// ------------------------------------------------------ exam deletion

bool HPatientArchives::EnableRecycleBin(bool on) {
  if (!on) return true;
  if (!m_recycle) m_recycle = std::make_unique<HRecycleArchives>(this);
  return m_recycle->SetEnabled(true);
}

bool HPatientArchives::BeginTransaction() { return m_session && !IsReadOnly() && m_session->BeginTransaction(); }

bool HPatientArchives::EndTransaction(bool commit) {
  if (!m_session) return false;
  // A failed commit is handled like a commit not wanted: it rolls back. ok then decides what
  // happens to the files as well, so rows and files cannot part ways.
  bool ok = commit && m_session->Commit();
  if (!ok) m_session->Rollback();
  // Files follow the rows: gone with a commit, back with a rollback.
  for (SetAside& done : m_setAside) ok ? Purge(done) : PutBack(done);
  m_setAside.clear();
  return ok;
}

bool HPatientArchives::GetExamIndexes(HPatientQueryRecord& key) {
  if (key.seriesIndex <= 0) return false;
  // A caller may know only the series. Two indexes already given are trusted without a query; if
  // either is missing, both are read from the series row, and a row without them is a failure.
  if (key.patientIndex > 0 && key.studyIndex > 0) return true;
  ByIndex bySeries("TAG_SeriesIndex", key.seriesIndex);
  int32_t patient = 0, study = 0;
  if (!m_session->SelectValue(&patient, DB_TYPE_INT, PatientSeriesInfo.name, "TAG_PatientIndex", &bySeries) ||
      !m_session->SelectValue(&study, DB_TYPE_INT, PatientSeriesInfo.name, "TAG_StudyIndex", &bySeries))
    return false;
  key.patientIndex = patient;
  key.studyIndex = study;
  return patient > 0 && study > 0;
}

bool HPatientArchives::DeleteExamRows(const HPatientQueryRecord& asked) {
  HPatientQueryRecord key = asked;
  if (!m_session || !GetExamIndexes(key)) return false;
  HDBSession& db = *m_session;
  // The Ex tables are keyed by TAG_TreeID, which holds the series' index in the one and the
  // study's in the other, hence the two tree conditions beside the three plain ones.
  ByIndex bySeries("TAG_SeriesIndex", key.seriesIndex), byStudy("TAG_StudyIndex", key.studyIndex),
      byPatient("TAG_PatientIndex", key.patientIndex), seriesTree("TAG_TreeID", key.seriesIndex),
      studyTree("TAG_TreeID", key.studyIndex);
  if (!db.DeleteRecords(PatientSeriesInfo.name, &bySeries) || !db.DeleteRecords(ExamFiles.name, &bySeries) ||
      !db.DeleteRecords(HistMeasTable.name, &bySeries) || !db.DeleteRecords(PatientSeriesInfoEx.name, &seriesTree))
    return false;
  // Deletion climbs only as far as nothing is left below. For a patient with one study of two
  // series, the first deletion finds 1 series left and stops; the second finds 0, takes the study,
  // finds 0 studies and takes the patient. The caller's transaction holds it together.
  int32_t left = 0;
  if (!db.SelectValue(&left, DB_TYPE_INT, PatientSeriesInfo.name, "COUNT(*)", &byStudy)) return false;
  if (left > 0) return true;
  if (!db.DeleteRecords(PatientStudyInfo.name, &byStudy) || !db.DeleteRecords(PatientStudyInfoEx.name, &studyTree))
    return false;
  if (!db.SelectValue(&left, DB_TYPE_INT, PatientStudyInfo.name, "COUNT(*)", &byPatient)) return false;
  if (left > 0) return true;
  if (!db.DeleteRecords(PatientBasicInfo.name, &byPatient)) return false;
  if (PatientDataSettings::Instance().countPatients) AddPatientCount(-1);
  return true;
}

// Each file is renamed on its own: a rename needs what a deletion needs, so
// a file that moves can be deleted later, and one that does not stops the
// exam while every earlier move can still be undone.
bool HPatientArchives::MoveAside(const std::string& from, const std::string& to, SetAside& done) {
  HFsObj fs;
  // The tree is mirrored, not moved: folders are made anew under to and the files renamed into
  // them, while the old folders stay behind empty. That is why PutBack() can rename straight back,
  // and why Purge() still has the exam's own folder to remove.
  if (!fs.MakeDir(to.c_str())) return false;
  done.made.push_back(to);
  // The entries are listed in full before the first rename, so the search does not run over a
  // folder that changes under it.
  std::vector<std::pair<std::string, bool>> entries;
  ForEachFoundEntry((from + "\\*.*").c_str(), [&](const HFindRecord& r) {
    if (!IsDotEntry(r.name)) entries.emplace_back(r.name, (r.attribute & FILE_ATTR_DIRECTORY) != 0);
  });
  for (const auto& [name, folder] : entries) {
    const std::string source = from + "\\" + name, target = to + "\\" + name;
    if (folder) {
      if (!MoveAside(source, target, done)) return false;
      continue;
    }
    if (!fs.Rename(source.c_str(), target.c_str())) return false;
    // Noted only after the rename worked, so done describes exactly what PutBack() has to undo,
    // also when this returns false halfway.
    done.moves.emplace_back(source, target);
  }
  return true;
}

void HPatientArchives::PutBack(SetAside& done) {
  HFsObj fs;
  // Files go back first, and the mirror folders are removed only once they are empty, deepest
  // first. Resetting done makes a second call harmless: it finds nothing to move.
  for (auto it = done.moves.rbegin(); it != done.moves.rend(); ++it) fs.Rename(it->second.c_str(), it->first.c_str());
  for (auto it = done.made.rbegin(); it != done.made.rend(); ++it) fs.RemoveDir(it->c_str());
  done = SetAside{};
}

void HPatientArchives::Purge(SetAside& done) {
  HFsObj fs;
  if (!done.aside.empty()) DeleteFolderTree(done.aside.c_str());
  // The exam's own folder, emptied, and its study's folder once empty.
  if (DeleteFolderTree(done.folder.c_str())) {
    const size_t cut = done.folder.find_last_of('\\');
    const std::string study = cut == std::string::npos ? std::string() : done.folder.substr(0, cut);
    // The length test keeps the archive's own folder: an exam lying directly below it has the
    // archive as its parent, and the two lengths are then equal. An emptied patient folder is left
    // here; RemoveUnnamedFolders() takes it at a later opening.
    if (!study.empty() && study.size() > m_folder.size() && IsFolderEmpty(study.c_str())) fs.RemoveDir(study.c_str());
  }
  done = SetAside{};
}

bool HPatientArchives::DeleteExam(const HPatientQueryRecord& key) { return DeleteExamAs(key, HasRecycleBin()); }

bool HPatientArchives::DeleteExamPermanently(const HPatientQueryRecord& key) { return DeleteExamAs(key, false); }

bool HPatientArchives::DeleteSeriesFolder(const HPatientQueryRecord& asked) {
  HPatientQueryRecord key = asked;
  std::string folder;
  // The caller's transaction must be open already, because the files are purged or put back by
  // EndTransaction().
  if (IsReadOnly() || !m_session->InTransaction() || !GetExamIndexes(key) || !GetSeriesFolder(key, folder))
    return false;
  HDBSession& db = *m_session;
  // A savepoint lets this exam fail alone: its rows return while those the caller deleted before
  // stay deleted in the outer transaction.
  if (!db.Execute("SAVEPOINT series_folder")) return false;
  SetAside done;
  done.folder = folder;
  HFsObj fs;
  bool ok = DeleteExamRows(key);
  if (ok && fs.IsDirectory(folder.c_str())) {
    // Beside the exam's folder under a name nobody holds.
    for (int32_t n = 0; n < 1000 && done.aside.empty(); ++n) {
      // The names tried are folder_bak, folder_bak1 and so on up to folder_bak999. An earlier run
      // cut off in the middle may have left one of them. When all are taken, the deletion fails
      // below and nothing is moved.
      const std::string aside = folder + "_bak" + (n ? std::to_string(n) : "");
      if (!fs.IsFileExist(aside.c_str()) && !fs.IsDirectory(aside.c_str())) done.aside = aside;
    }
    ok = !done.aside.empty() && MoveAside(folder, done.aside, done);
  }
  if (ok) ok = db.Execute("RELEASE series_folder");
  if (!ok) {
    // PutBack() also handles a MoveAside() that stopped halfway. In SQLite, ROLLBACK TO undoes the
    // changes but leaves the savepoint itself standing, so the RELEASE after it is needed to take
    // it off the stack.
    PutBack(done);
    db.Execute("ROLLBACK TO series_folder");
    db.Execute("RELEASE series_folder");
    return false;
  }
  // The files go for good with the caller's commit.
  m_setAside.push_back(std::move(done));
  return true;
}

bool HPatientArchives::DeleteExamAs(const HPatientQueryRecord& asked, bool useBin) {
  HPatientQueryRecord key = asked;
  if (IsReadOnly() || !m_session->InTransaction()) return false;
  // The exam must not be locked by another thread. The lock is asked for after the indexes are
  // filled in, as the caller's key may lack them.
  bool ok = GetExamIndexes(key) && !HPatientArchivesManager::Instance()->IsSeriesInUse(this, key.seriesIndex);
  std::string folder;
  ok = ok && GetSeriesFolder(key, folder);
  HDBSession& db = *m_session;
  ok = ok && db.Execute("SAVEPOINT exam_delete");
  // The number of deletions already waiting is remembered, so that a failure puts back this exam's
  // files only. Those of earlier exams in the same transaction stay aside for the commit.
  const size_t asideBefore = m_setAside.size();
  if (ok) {
    // Files in the bin stay where they are.
    ok = useBin ? m_recycle->MoveSeriesToBin(key.patientIndex, key.studyIndex, key.seriesIndex,
                                             DateTimeToMs(CurrentDateTime())) &&
                      DeleteExamRows(key)
                : DeleteSeriesFolder(key);
    if (ok) {
      ok = db.Execute("RELEASE exam_delete");
    }
    if (!ok) {
      // Rows back, so the files come back too.
      for (size_t i = asideBefore; i < m_setAside.size(); ++i) PutBack(m_setAside[i]);
      m_setAside.resize(asideBefore);
      db.Execute("ROLLBACK TO exam_delete");
      db.Execute("RELEASE exam_delete");
    }
  }
  // With three exams to delete and the second failing, the first is committed and its files are
  // purged at that point; the caller gets false for the second and can try the third in the
  // transaction opened anew. A caller can therefore not undo the first by rolling back later.
  if (ok) {
    if (!PatientDataSettings::Instance().countPatients) AddExamCount(-1);
    return true;
  }
  // What was deleted before this exam is kept; the caller goes on in a new
  // transaction.
  if (EndTransaction(true)) BeginTransaction();
  return false;
}

bool HPatientArchives::LoadRecord(int32_t patientIndex, int32_t studyIndex, int32_t seriesIndex,
                                  HPatientRecord& record) {
  if (!m_session) return false;
  ByIndex byPatient("TAG_PatientIndex", patientIndex);
  ByIndex byStudy("TAG_StudyIndex", studyIndex);
  // The three reads stop at the first that finds nothing, so a false answer can leave the record
  // filled in part.
  return m_session->Query(&byPatient, &record.basic.object) && m_session->Query(&byStudy, &record.study.object) &&
         LoadSeries(seriesIndex, record);
}

bool HPatientArchives::LoadBasic(int32_t patientIndex, HPatientRecord& record) {
  ByIndex byPatient("TAG_PatientIndex", patientIndex);
  return m_session && patientIndex > 0 && m_session->Query(&byPatient, &record.basic.object);
}

bool HPatientArchives::LoadSeries(int32_t seriesIndex, HPatientRecord& record) {
  ByIndex bySeries("TAG_SeriesIndex", seriesIndex);
  return m_session && m_session->Query(&bySeries, &record.series.object);
}

bool HPatientArchives::LoadStudyTree(int32_t patientIndex, int32_t studyIndex, HSimplePersistTree& tree) {
  if (!m_session || studyIndex <= 0) return false;
  // The tree is emptied and given its index before the read, so it can be saved for this study
  // even if no rows were found.
  tree.Clear();
  tree.SetTreeId(studyIndex);
  ByIndex byTree("TAG_TreeID", studyIndex);
  return m_session->ReadTree(&byTree, &tree);
}

bool HPatientArchives::LoadRecordTrees(const HPatientQueryRecord& query, HPatientInfoEx& trees) {
  if (!m_session) return false;
  trees.study.SetTreeId(query.studyIndex);
  trees.series.SetTreeId(query.seriesIndex);
  ByIndex byStudy("TAG_TreeID", query.studyIndex);
  ByIndex bySeries("TAG_TreeID", query.seriesIndex);
  const bool study = query.studyIndex > 0 && m_session->ReadTree(&byStudy, &trees.study);
  const bool series = query.seriesIndex > 0 && m_session->ReadTree(&bySeries, &trees.series);
  // One of the two trees is enough for true; a caller who needs a certain one has to look at it.
  return study || series;
}

bool HPatientArchives::SaveStudyTree(HPatientInfoEx& trees) {
  if (!m_session) return false;
  return m_session->SaveObjects(&trees.study);
}

bool HPatientArchives::SaveExamInfoTrees(HPatientInfoEx& trees, HInfoHandlerStrategy* reporter) {
  if (IsReadOnly()) return false;
  HDBSession& db = *m_session;
  bool ok = db.BeginTransaction() && SaveStudyTree(trees) && db.SaveObjects(&trees.series);
  // The code is read before the rollback, which runs a statement of its own on the same session.
  const int32_t code = ok ? 0 : db.GetLastError();
  if (ok && db.Commit()) return true;
  db.Rollback();
  if (code == 13) ShowError(reporter, kNoSpace);
  return false;
}

void HPatientArchives::SetCurrentSeries(const HPatientRecord& record) {
  // 3 is the status of an exam in progress, the one Open() sets to paused at a start. Any other
  // status makes the current series 0, so HasHistoryMeasurements() goes to the table for it.
  m_activeSeries = record.series->TAG_ExamStatus == 3 ? record.series->TAG_SeriesIndex : 0;
}

bool HPatientArchives::SetMppsInstanceUid(int32_t seriesIndex, const char* uid) {
  if (IsReadOnly() || !m_session->BeginTransaction()) return false;
  // The UID is a bound value, whatever the peer sent.
  const HDBColumnValue value("TAG_MPPSSOPInstanceUID", uid ? uid : "", false);
  ByIndex bySeries("TAG_SeriesIndex", seriesIndex);
  if (m_session->UpdateRecords(PatientSeriesInfo.name, &value, 1, &bySeries)) return m_session->Commit();
  m_session->Rollback();
  return false;
}

bool HPatientArchives::SetSeriesFlags(int32_t seriesIndex, int32_t examStatus, int32_t backedUp,
                                      int32_t storeStatus, bool own) {
  if (!m_session) return false;
  std::vector<HDBColumnValue> values;
  // A negative argument leaves its column alone: -1, 0, 0 clears the two marks and keeps the
  // status. With all three negative there is nothing to write, and the answer is true without a
  // look at the series.
  if (examStatus >= 0) values.emplace_back("TAG_ExamStatus", examStatus);
  if (backedUp >= 0) values.emplace_back("TAG_IsBackedUp", backedUp);
  if (storeStatus >= 0) values.emplace_back("TAG_StoreClientStatus", storeStatus);
  if (values.empty()) return true;
  // own tells whose transaction it is. Callers already inside one pass false and commit or roll
  // back themselves; with true, this method opens and closes its own.
  if (own && !m_session->BeginTransaction()) return false;
  ByIndex bySeries("TAG_SeriesIndex", seriesIndex);
  const bool done =
      m_session->UpdateRecords(PatientSeriesInfo.name, values.data(), static_cast<int32_t>(values.size()), &bySeries);
  if (!own) return done;
  if (done) return m_session->Commit();
  m_session->Rollback();
  return false;
}

bool HPatientArchives::SetSeriesStoreClientStatus(int32_t seriesIndex, int32_t status) {
  if (IsReadOnly() || seriesIndex <= 0) return false;
  // No transaction is begun here: the update joins the caller's if one is open, and otherwise
  // SQLite commits it by itself.
  return SetSeriesFlags(seriesIndex, -1, -1, status, false);
}

bool HPatientArchives::DeleteExamFileRow(int32_t seriesIndex, const std::string& name) {
  if (!m_session) return false;
  HQueryExpression where(2);
  where.AddAnd(MakeIntEqual("TAG_SeriesIndex", seriesIndex));
  where.AddAnd(MakeCharEqual("TAG_ExamFiles", name.c_str()));
  // The type has to be read before the row goes, since it decides which counter is lowered. A name
  // without a row fails here. The instance counter is not lowered, so the number of a deleted file
  // is not given out again.
  int32_t type = -1;
  HDBSession& db = *m_session;
  if (!db.SelectValue(&type, DB_TYPE_INT, ExamFiles.name, "TAG_ImgType", &where) ||
      !db.DeleteRecords(ExamFiles.name, &where))
    return false;
  const bool picture = IsStillImageFileType(type);
  if (!picture && !IsMovieFileType(type)) return true;
  const HDBColumnValue counter{picture ? "TAG_ImageNumber" : "TAG_ClipNumber",
                               picture ? "TAG_ImageNumber-1" : "TAG_ClipNumber-1", true};
  ByIndex bySeries("TAG_SeriesIndex", seriesIndex);
  return db.UpdateRecords(PatientSeriesInfo.name, &counter, 1, &bySeries);
}

bool HPatientArchives::DeleteExamFileByPath(int32_t seriesIndex, const std::string& path) {
  const size_t cut = path.find_last_of('\\');
  const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  // The row is deleted first because that can be rolled back and a deleted file cannot. The caller
  // must roll back on false; a file that was missing already counts as deleted.
  if (!DeleteExamFileRow(seriesIndex, UpperText(name))) return false;
  // The row goes with its file: a file that cannot be deleted keeps it.
  HFsObj fs;
  return !fs.IsFileExist(path.c_str()) || fs.DeleteFile(path.c_str());
}

int32_t HPatientArchives::GetExamStatus(int32_t seriesIndex) {
  int32_t status = -1;
  ByIndex bySeries("TAG_SeriesIndex", seriesIndex);
  return m_session && seriesIndex > 0 &&
                 m_session->SelectValue(&status, DB_TYPE_INT, PatientSeriesInfo.name, "TAG_ExamStatus", &bySeries)
             ? status
             : -1;
}

bool HPatientArchives::SetBackedUp(int32_t seriesIndex, bool backedUp, bool own) {
  if (IsReadOnly() || seriesIndex <= 0) return false;
  if (own && !m_session->BeginTransaction()) return false;
  const HDBColumnValue value("TAG_IsBackedUp", backedUp ? 1 : 0);
  ByIndex bySeries("TAG_SeriesIndex", seriesIndex);
  const bool done = m_session->UpdateRecords(PatientSeriesInfo.name, &value, 1, &bySeries);
  if (!own) return done;
  if (done) return m_session->Commit();
  m_session->Rollback();
  return false;
}

bool IsPlainArchiveName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // "111" and "A.JPG" pass; "..", "C:A" and "sub\A" do not. With a separator or a colon, a name
  // joined to a folder could lead out of it, and the paths built from rows below lean on this
  // test.
  return name.find_first_of("\\/:") == std::string::npos;
}

namespace {
// A study path is the patient's folder and the study's, each a plain name.
bool IsStudyPath(const std::string& path) {
  // The cut is made at the first separator, and the rest must be plain as well. "111\222" passes,
  // while "111" has no separator and "111\222\333" keeps one in its second part.
  const size_t cut = path.find('\\');
  return cut != std::string::npos && IsPlainArchiveName(path.substr(0, cut)) &&
         IsPlainArchiveName(path.substr(cut + 1));
}
}  // namespace

bool IsArchiveStudyPath(const std::string& path) { return IsStudyPath(path); }

std::string MakeSeriesFolderName() {
  char name[32];
  MakeUniqueName(name, sizeof name);
  return name;
}

bool ClaimArchiveFolder(const std::string& parent, std::string& name, std::vector<std::string>& made) {
  return ClaimFolder(parent, name, made);
}

bool HPatientArchives::GetSeriesFolder(const HPatientQueryRecord& key, std::string& folder) {
  // A row that is missing gives an empty text, which fails the tests below, so an unknown study or
  // series ends in false and folder is left as it was.
  const std::string study = SelectText(PatientStudyInfo.name, "TAG_StudyPath", "TAG_StudyIndex", key.studyIndex);
  const std::string series =
      SelectText(PatientSeriesInfo.name, "TAG_SeriesPath", "TAG_SeriesIndex", key.seriesIndex);
  // The rows name folders under the archive's own; a database from
  // elsewhere that names any other place (a drive, a parent, a deeper
  // path) gets none of its folders used, and nothing there is read or
  // deleted on its word.
  if (IsDicomDir()) return DicomDirSeriesFolder(m_folder, series, folder);
  if (!IsStudyPath(study) || !IsPlainArchiveName(series)) return false;
  folder = m_folder + "\\" + study + "\\" + series;
  return true;
}

bool HPatientArchives::LoadExamFileRecord(const HPatientQueryRecord& key, const char* fileName,
                                         HExamFileRecord& file) {
  if (!m_session || !fileName) return false;
  // The name is looked up in upper case, the form the rows are searched by in this class. The
  // whole row is read into file; on false its contents should not be used.
  HQueryExpression where(2);
  where.AddAnd(MakeIntEqual("TAG_SeriesIndex", key.seriesIndex));
  where.AddAnd(MakeCharEqual("TAG_ExamFiles", UpperText(fileName).c_str()));
  HPersistObject object(ExamFileColumns(), kExamFileColumnCount, &file);
  object.SetCachedSelect(&ExamFileKind().select);
  return m_session->Query(&where, &object);
}

int32_t HPatientArchives::GetStudyImageFiles(const HPatientQueryRecord& key, std::vector<std::string>& paths,
                                             std::vector<int32_t>* types) {
  paths.clear();
  if (types) types->clear();
  std::string folder;
  if (!m_session || key.seriesIndex <= 0 || !GetSeriesFolder(key, folder)) return 0;
  ByIndex bySeries("TAG_SeriesIndex", key.seriesIndex);
  HDBPropertyExp order(2);
  order.AddOrderByAsc("TAG_InstanceNumber");
  order.AddOrderByAsc("TAG_ExamFileIndex");
  HExamFileRecord file;
  HPersistObject object(ExamFileColumns(), kExamFileColumnCount, &file);
  // The first call runs the query, each further call without a condition
  // reads its next row.
  for (bool row = m_session->Query(&bySeries, &object, &order); row; row = m_session->Query(nullptr, &object)) {
    // A row with a name that is not plain is left out of both lists, so paths and types stay in
    // step, but the count may be lower than the number of rows.
    if (!IsPlainArchiveName(file.TAG_ExamFiles)) continue;
    paths.push_back(JoinPath(folder, file.TAG_ExamFiles));
    if (types) types->push_back(file.TAG_ImgType);
  }
  return static_cast<int32_t>(paths.size());
}

int32_t HPatientArchives::CountPatients() {
  // The query runs before the lock is taken, so the lock is held for the assignment alone. It is
  // needed because SyncCounters() sets the counts of archives that belong to other threads.
  const int32_t n = CountRows(PatientBasicInfo.name);
  std::lock_guard<std::mutex> hold(m_countLock);
  return m_patientCount = n;
}

int32_t HPatientArchives::CountExams() {
  const int32_t n = CountRows(PatientSeriesInfo.name);
  std::lock_guard<std::mutex> hold(m_countLock);
  return m_examCount = n;
}

int32_t HPatientArchives::GetPatientCount() const {
  std::lock_guard<std::mutex> hold(m_countLock);
  return m_patientCount;
}

int32_t HPatientArchives::GetExamCount() const {
  std::lock_guard<std::mutex> hold(m_countLock);
  return m_examCount;
}

void HPatientArchives::AddPatientCount(int32_t delta) {
  std::lock_guard<std::mutex> hold(m_countLock);
  m_patientCount += delta;
}

void HPatientArchives::AddExamCount(int32_t delta) {
  std::lock_guard<std::mutex> hold(m_countLock);
  m_examCount += delta;
}

void HPatientArchives::SetCounts(int32_t patients, int32_t exams) {
  std::lock_guard<std::mutex> hold(m_countLock);
  m_patientCount = patients;
  m_examCount = exams;
}

int32_t HPatientArchives::CountRows(const char* table) {
  int32_t n = 0;
  HQueryExpression all(1);
  return m_session && m_session->SelectValue(&n, DB_TYPE_INT, table, "count(*)", &all) ? n : 0;
}

namespace {
// The patient's latest series that the condition admits; 0 for none.
int32_t LatestSeries(HDBSession* session, int32_t patientIndex, HQueryExpression* condition) {
  // The condition is owned from the first line on, so the early return frees it. It is released
  // only when it is handed to where, which takes it over.
  std::unique_ptr<HQueryExpression> owned(condition);
  if (!session || patientIndex <= 0) return 0;
  HQueryExpression where(2);
  where.AddAnd(MakeIntEqual("TAG_PatientIndex", patientIndex));
  if (owned) where.AddAnd(owned.release());
  HDBPropertyExp latest(1);
  latest.AddOrderByDesc("TAG_SeriesDateTime");
  latest.SetLimit(1);
  int32_t series = 0;
  return session->SelectValue(&series, DB_TYPE_INT, PatientSeriesInfo.name, "TAG_SeriesIndex", &where, &latest)
             ? series
             : 0;
}
}  // namespace

int32_t HPatientArchives::GetLatestObExam(int32_t patientIndex) {
  return LatestSeries(m_session.get(), patientIndex, MakeIntGreater("TAG_EDDInputdate", 0));
}

int32_t HPatientArchives::GetLatestSeriesBefore(int32_t patientIndex, int64_t seriesDateTime) {
  // Strictly earlier: a series stored with the very same time is not found, and the one asked
  // about cannot be returned as its own predecessor.
  return LatestSeries(m_session.get(), patientIndex, MakeInt64Less("TAG_SeriesDateTime", seriesDateTime));
}

int32_t HPatientArchives::GetLatestSeries(int32_t patientIndex) {
  return LatestSeries(m_session.get(), patientIndex, nullptr);
}

bool HPatientArchives::GetPreviousSeries(int32_t patientIndex, int32_t& seriesIndex) {
  // Lets a caller step back through a patient's exams. With series 1, 2 and 3 in order of time, a
  // start at 0 gives 3, then 2, then 1; the next call returns false and leaves 1 standing.
  if (seriesIndex <= 0) {
    seriesIndex = GetLatestSeries(patientIndex);
    return seriesIndex > 0;
  }
  int64_t when = 0;
  ByIndex bySeries("TAG_SeriesIndex", seriesIndex);
  if (!m_session ||
      !m_session->SelectValue(&when, DB_TYPE_INT64, PatientSeriesInfo.name, "TAG_SeriesDateTime", &bySeries))
    return false;
  const int32_t before = GetLatestSeriesBefore(patientIndex, when);
  if (before <= 0) return false;
  seriesIndex = before;
  return true;
}

int32_t HPatientArchives::FindStudyOfOtherPatient(const char* patientId, const char* studyId) {
  if (!m_session || !studyId || !*studyId) return 0;
  // The study IDs of every other patient's studies, by their patients' rows.
  HQueryExpression others(1);
  others.AddAnd(MakeCharNotEqual("TAG_PatientID", patientId ? patientId : ""));
  std::vector<int32_t> patients;
  HPatientRecord record;
  for (bool row = m_session->Query(&others, &record.basic.object); row;
       row = m_session->Query(nullptr, &record.basic.object))
    patients.push_back(record.basic->TAG_PatientIndex);
  // Answered in two steps, the other patients first and then their studies. With no other patient
  // there is nothing to search, and the second query would have an empty list. Of several matches
  // the study with the lowest index is returned.
  if (patients.empty()) return 0;
  HQueryExpression where(2);
  where.AddAnd(MakeIntIn("TAG_PatientIndex", patients));
  where.AddAnd(MakeCharEqual("TAG_StudyID", studyId));
  HDBPropertyExp first(1);
  first.AddOrderByAsc("TAG_StudyIndex");
  first.SetLimit(1);
  int32_t study = 0;
  return m_session->SelectValue(&study, DB_TYPE_INT, PatientStudyInfo.name, "TAG_StudyIndex", &where, &first) ? study
                                                                                                             : 0;
}

std::string HPatientArchives::GetPatientPath(int32_t patientIndex) {
  return patientIndex > 0 ? SelectText(PatientBasicInfo.name, "TAG_PatientPath", "TAG_PatientIndex", patientIndex)
                          : std::string();
}

int32_t HPatientArchives::ListSeriesFileRecords(int32_t seriesIndex, std::vector<HExamFileRecord>& files) {
  if (!m_session || seriesIndex <= 0) return 0;
  ByIndex bySeries("TAG_SeriesIndex", seriesIndex);
  HDBPropertyExp order(2);
  order.AddOrderByAsc("TAG_InstanceNumber");
  order.AddOrderByAsc("TAG_ExamFileIndex");
  // One record is filled again for each row, so it has to be copied into files before the next
  // read. Rows are appended and earlier entries of the vector stay; the count returned covers the
  // new ones alone.
  HExamFileRecord file;
  HPersistObject object(ExamFileColumns(), kExamFileColumnCount, &file);
  int32_t count = 0;
  // The first call runs the query, each further call without a condition
  // reads its next row.
  for (bool row = m_session->Query(&bySeries, &object, &order); row; row = m_session->Query(nullptr, &object)) {
    files.push_back(file);
    ++count;
  }
  return count;
}

int32_t HPatientArchives::GetSeriesFiles(const HPatientQueryRecord& key, std::vector<std::string>& names,
                                         std::vector<int32_t>* types) {
  std::vector<HExamFileRecord> files;
  ListSeriesFileRecords(key.seriesIndex, files);
  for (const HExamFileRecord& file : files) {
    names.push_back(file.TAG_ExamFiles);
    if (types) types->push_back(file.TAG_ImgType);
  }
  // The size of the whole list, including names the caller had in it before; names is not cleared.
  return static_cast<int32_t>(names.size());
}

int32_t HPatientArchives::GetSeriesFileRecords(const HPatientQueryRecord& key, std::vector<HExamFileRecord>& files,
                                               std::vector<std::string>& paths) {
  const size_t first = files.size();
  const int32_t count = ListSeriesFileRecords(key.seriesIndex, files);
  std::string folder;
  // If the folder cannot be worked out, the records are still returned but no path is added.
  // Otherwise one path goes in per new record, an empty one for a refused name, so that the two
  // lists keep step.
  if (count <= 0 || !GetSeriesFolder(key, folder)) return count;
  // A name that is not a plain file name gets no path out of the folder.
  for (size_t i = first; i < files.size(); ++i)
    paths.push_back(IsPlainArchiveName(files[i].TAG_ExamFiles) ? JoinPath(folder, files[i].TAG_ExamFiles)
                                                                : std::string());
  return count;
}

double HPatientArchives::GetExamFilesSize(const HPatientQueryRecord& key) {
  if (!m_session || key.seriesIndex <= 0) return 0;
  ByIndex bySeries("TAG_SeriesIndex", key.seriesIndex);
  int64_t bytes = 0;
  m_session->SelectValue(&bytes, DB_TYPE_INT64, ExamFiles.name, "TOTAL(TAG_ExamFileLength)", &bySeries);
  // In whole kilobytes, rounded down: 1536 bytes give 1. Rows that carry no lengths add up to 0,
  // and the folder itself is measured then. The answer is -1 when that fails, and 0 when there is
  // no folder to ask.
  if (bytes > 0) return static_cast<double>(bytes / 1024);
  std::string folder;
  if (!GetSeriesFolder(key, folder)) return 0;
  // The folder's bytes, in whole kilobytes as the rows' are.
  const double measured = GetFolderSize(folder.c_str());
  return measured < 0 ? -1 : std::floor(measured / 1024);
}

bool HPatientArchives::GetStoreClientStatus(int32_t seriesIndex, int32_t& status) {
  ByIndex bySeries("TAG_SeriesIndex", seriesIndex);
  return m_session && seriesIndex > 0 &&
         m_session->SelectValue(&status, DB_TYPE_INT, PatientSeriesInfo.name, "TAG_StoreClientStatus", &bySeries);
}

bool HPatientArchives::LoadStudy(int32_t studyIndex, HPatientRecord& record) {
  ByIndex byStudy("TAG_StudyIndex", studyIndex);
  return m_session && studyIndex > 0 && m_session->Query(&byStudy, &record.study.object);
}

bool HPatientArchives::GetImageAndClipCount(int32_t seriesIndex, int32_t& images, int32_t& clips) {
  HPatientRecord record;
  if (!LoadSeries(seriesIndex, record) || seriesIndex <= 0) return false;
  images = record.series->TAG_ImageNumber;
  clips = record.series->TAG_ClipNumber;
  return true;
}

bool HPatientArchives::FindSeriesAtTime(int32_t patientIndex, int64_t seriesDateTime, int32_t& studyIndex,
                                        int32_t& seriesIndex) {
  if (!m_session || patientIndex <= 0) return false;
  HQueryExpression where(2);
  where.AddAnd(MakeIntEqual("TAG_PatientIndex", patientIndex));
  where.AddAnd(MakeInt64Equal("TAG_SeriesDateTime", seriesDateTime));
  HPatientRecord record;
  if (!m_session->Query(&where, &record.series.object)) return false;
  studyIndex = record.series->TAG_StudyIndex;
  seriesIndex = record.series->TAG_SeriesIndex;
  return true;
}

int32_t HPatientArchives::ListSeriesOfStudy(int32_t studyIndex, std::vector<HPatientQueryRecord>& keys) {
  if (!m_session || studyIndex <= 0) return 0;
  ByIndex byStudy("TAG_StudyIndex", studyIndex);
  HPatientRecord record;
  int32_t count = 0;
  for (bool row = m_session->Query(&byStudy, &record.series.object); row;
       row = m_session->Query(nullptr, &record.series.object)) {
    HPatientQueryRecord key;
    key.patientIndex = record.series->TAG_PatientIndex;
    key.studyIndex = record.series->TAG_StudyIndex;
    key.seriesIndex = record.series->TAG_SeriesIndex;
    keys.push_back(key);
    ++count;
  }
  return count;
}

int32_t HPatientArchives::CountRowsOf(const char* table, const char* key, int32_t index) {
  int32_t n = 0;
  ByIndex where(key, index);
  return m_session && index > 0 && m_session->SelectValue(&n, DB_TYPE_INT, table, "COUNT(*)", &where) ? n : 0;
}

int32_t HPatientArchives::CountSeriesOfStudy(int32_t studyIndex) {
  return CountRowsOf(PatientSeriesInfo.name, "TAG_StudyIndex", studyIndex);
}

int32_t HPatientArchives::CountStudiesOfPatient(int32_t patientIndex) {
  return CountRowsOf(PatientStudyInfo.name, "TAG_PatientIndex", patientIndex);
}

namespace {
// The leading decimal number of a text, in the C locale; false when the text
// does not begin with one.
bool LeadingNumber(const char* text, double& value) {
  if (!text) return false;
  while (*text == ' ' || *text == '\t') ++text;
  const char* end = text + std::strlen(text);
  // from_chars does not depend on the locale, so "0.1" reads the same where a comma is the decimal
  // sign. Text after the number is ignored: "200 MB" gives 200. It skips no blanks itself, hence
  // the loop above, and leaves value alone when it fails.
  const auto [stop, error] = std::from_chars(text, end, value);
  return error == std::errc() && stop != text;
}

}  // namespace

HPatientDiskLimits ReadPatientDiskLimits(const char* deadLine, const char* startWarning, const char* newExamWarning) {
  HPatientDiskLimits limits;
  double value = 0;
  // A value that is missing, unreadable or out of range leaves the structure's default in place. A
  // warning of "0.1" is taken as a share of the disk, "10" is refused because it is not below 1.
  if (LeadingNumber(deadLine, value) && value > 0) limits.deadLineMB = static_cast<float>(value);
  if (LeadingNumber(startWarning, value) && value > 0 && value < 1.0) limits.startWarning = static_cast<float>(value);
  if (LeadingNumber(newExamWarning, value) && value > 0 && value < 1.0)
    limits.newExamWarning = static_cast<float>(value);
  return limits;
}

HPatientDiskLimits PatientDiskLimits() {
  const HEnvironmentConfig& config = HEnvironmentConfig::Instance();
  return ReadPatientDiskLimits(config.GetValue("PatDiskDeadLine"), config.GetValue("PatDiskStartWarning"),
                               config.GetValue("PatDiskNewExamWarning"));
}

int64_t PatientDiskReserveKiB() { return static_cast<int64_t>(double(PatientDiskLimits().deadLineMB) * 1024.0); }

bool GetDriveSpace(const char* drive, uint32_t& totalKb, uint32_t& availableKb) {
  // Both figures are set first, so a caller that overlooks a false answer reads 0 and not an old
  // value. Drive S is answered with true and two zeros.
  totalKb = availableKb = 0;
  if (!drive || !std::isalpha(static_cast<unsigned char>(drive[0]))) return false;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0])));
  if (letter == 'S') return true;
  // A disc's room is the burner's to tell (none while it burns).
  if (HDrvSymbol::Instance().GetDriveKind(letter) == DRIVE_RECORDER) {
    HBurnMng* burner = HBurnMng::Instance();
    return burner && burner->GetDiscSpace(totalKb, availableKb);
  }
  const char root[] = {letter, ':', '\\', 0};
  HFsObj fs;
  // Both are read; a figure that cannot be read stays 0.
  const bool total = fs.GetDiskTotalSpace(root, totalKb);
  if (!fs.GetDiskFreeSpace(root, availableKb) || !total) return false;
  const std::string& data = PatientDataSettings::Instance().patientDataFolder;
  if (!data.empty() && std::toupper(static_cast<unsigned char>(data[0])) == letter) {
    // On the drive with the patient data, a tenth of the reserve is held back from both figures.
    // With a reserve of 200 MB, 204800 KiB, that is 20480: a free space of 30000 is told as 9520,
    // and one of 15000 as 0 instead of wrapping round below zero.
    const int64_t kept = static_cast<int64_t>(static_cast<double>(PatientDiskReserveKiB()) / 10.0);
    const auto less = [kept](uint32_t& figure) {
      figure = static_cast<int64_t>(figure) > kept ? static_cast<uint32_t>(figure - kept) : 0;
    };
    less(totalKb);
    less(availableKb);
  }
  return true;
}

namespace {
// The translated pattern with its first "%s" replaced by the argument and
// "%%" by "%"; any other byte is kept, so a language file never becomes a
// format string.
std::string FillTextPlaceholder(const char* pattern, const char* argument) {
  std::string out;
  bool filled = false;
  for (const char* p = pattern; *p; ++p) {
    // "%%" is looked at first and skipped as a pair, so "%%s" gives "%s" and is not taken for the
    // placeholder. A second "%s" is copied as it stands.
    if (p[0] == '%' && p[1] == '%') {
      out += '%';
      ++p;
    } else if (!filled && p[0] == '%' && p[1] == 's') {
      out += argument;
      filled = true;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

// The disk messages' re-entry flags: one message of each kind at a time.
bool g_fullWarningShown = false;
bool g_fullRefusalShown = false;

void ShowFullWarning(HInfoHandlerStrategy* handler) {
  // A call that comes in while ShowWarning() is still running finds the flag set and returns, so
  // the same warning is not stacked on itself.
  if (g_fullWarningShown || !handler) return;
  g_fullWarningShown = true;
  handler->ShowWarning(Translate("No Space Warning"));
  g_fullWarningShown = false;
}
}  // namespace

bool CheckDiskFreeSpace(double ratio, HInfoHandlerStrategy* handler, bool warn) {
  const std::string& data = PatientDataSettings::Instance().patientDataFolder;
  if (data.empty()) return false;
  const char root[] = {data[0], ':', '\\', 0};
  HFsObj fs;
  uint32_t total = 0, free = 0;
  // A disk whose figures cannot be read gives false without a message, the same answer as too
  // little space.
  if (!fs.GetDiskTotalSpace(root, total) || !fs.GetDiskFreeSpace(root, free)) return false;
  const int64_t reserve = PatientDiskReserveKiB();
  const double usableTotal = reserve < int64_t(total) ? double(int64_t(total) - reserve) : 0.0;
  const double usableFree = reserve < int64_t(free) ? double(int64_t(free) - reserve) : 0.0;
  // The reserve is taken off both figures first. With a reserve of 1024, a total of 101024 and a
  // ratio of 0.01, more than 1000 must be free beyond the reserve, so 2024 fails and 2025 passes.
  // With a ratio of 0 it fails once the free space is down to the reserve.
  if (usableFree > usableTotal * ratio) return true;
  if (warn && handler) {
    char percent[16] = {};
    // The small addition makes up for the cut to a whole number. 0.01 read as a float lies just
    // under 0.01 and would be told as 0 percent; with 0.001 added it comes to about 1.1 and is
    // told as 1.
    IntToDecimal(static_cast<int32_t>((ratio + 0.001) * 100.0), percent);
    const std::string text = FillTextPlaceholder(Translate("FreeSpace Less Warning"), percent);
    handler->ShowMessage(text.c_str(), Translate("Warning"));
  }
  return false;
}

bool CheckStartupDiskSpace(HInfoHandlerStrategy* handler) {
  return CheckDiskFreeSpace(PatientDiskLimits().startWarning, handler, true);
}

bool CheckNewExamDiskSpace(HInfoHandlerStrategy* handler) {
  return CheckDiskFreeSpace(PatientDiskLimits().newExamWarning, handler, true);
}

void WarnIfDiskFull(HInfoHandlerStrategy* handler) {
  if (!CheckDiskFreeSpace(0, handler, false)) ShowFullWarning(handler);
}

bool RefuseIfDiskFull(HInfoHandlerStrategy* handler) {
  if (CheckDiskFreeSpace(0, handler, false)) return true;
  // The flag holds back a second message only. The refusal itself is returned in either case, so
  // saving stays blocked while the first message is still on the screen.
  if (!g_fullRefusalShown && handler) {
    g_fullRefusalShown = true;
    handler->ShowError(Translate(kNoSpace));
    g_fullRefusalShown = false;
  }
  return false;
}

void HPatientArchives::CheckSpaceAfterSave(HInfoHandlerStrategy* reporter) {
  HFsObj fs;
  uint32_t kilobytes = 0;
  // Looks at the drive of these archives, which need not be the one with the default data. Space
  // that cannot be read is passed over here without a word.
  if (!fs.GetDiskFreeSpace(m_folder.c_str(), kilobytes)) return;
  if (static_cast<int64_t>(kilobytes) > PatientDiskReserveKiB()) return;
  ShowFullWarning(reporter);
}

bool LoadPatientRecord(HPatientArchives* archives, const HPatientQueryRecord& key, HPatientRecord& record) {
  return archives && archives->LoadRecord(key.patientIndex, key.studyIndex, key.seriesIndex, record);
}

// -------------------------------------------------------------- manager

namespace {
HPatientArchivesManager* g_manager = nullptr;

// A thread that opened archives closes them as it ends. The application
// thread's stay until the manager ends, and so do those of the process's
// first thread (it ends with the process).
struct ThreadArchivesEnd {
  bool armed = false;
  ~ThreadArchivesEnd() {
    // Runs when the thread's local objects are destroyed. The manager may be gone by then, having
    // closed everything itself, so its pointer is tested first.
    if (armed && g_manager) g_manager->CloseThreadArchives();
  }
};
thread_local ThreadArchivesEnd t_archivesEnd;

// On Linux the first thread's ID equals the process ID, which is how it is told from the others.
bool ThreadKeepsArchivesToTheEnd() { return IsApplicationThread() || ::gettid() == ::getpid(); }

void CloseArchivesAtThreadEnd() {
  if (!ThreadKeepsArchivesToTheEnd()) t_archivesEnd.armed = true;
}
}  // namespace

HPatientArchivesManager* HPatientArchivesManager::Instance() {
  if (!g_manager) g_manager = new HPatientArchivesManager;
  return g_manager;
}

void HPatientArchivesManager::ReleaseInstance() {
  delete g_manager;
  g_manager = nullptr;
}

void HPatientArchivesManager::CloseAllArchives() {
  // The lock is recursive because methods that hold it call others that take it again, as
  // LockSeries() does with IsSeriesInUse().
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  CloseItems([](const PatientArchiveItem&) { return true; });
}

void HPatientArchivesManager::CloseThreadArchives() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  const std::thread::id self = std::this_thread::get_id();
  CloseItems([&](const PatientArchiveItem& item) { return item.ownerThread == self; });
}

bool HPatientArchivesManager::IsOpenElsewhere(const std::string& key) const {
  for (const PatientArchiveItem& item : m_items)
    if (item.key == key && item.ownerThread != std::this_thread::get_id()) return true;
  return false;
}

HPatientArchivesManager::PatientArchiveItem* HPatientArchivesManager::FindOwnItem(const std::string& key) {
  // Matches the key and the calling thread, so a thread never gets a session that another one
  // opened. The pointer leads into m_items and must not be kept past a change to the list.
  for (PatientArchiveItem& item : m_items)
    if (item.key == key && item.ownerThread == std::this_thread::get_id()) return &item;
  return nullptr;
}

HPatientArchivesManager::PatientArchiveItem* HPatientArchivesManager::FindItem(const HPatientArchives* archives) {
  for (PatientArchiveItem& item : m_items)
    if (item.archives.get() == archives) return &item;
  return nullptr;
}

HPatientArchives* HPatientArchivesManager::AddItem(const std::string& key, std::unique_ptr<HPatientArchives> archives) {
  // Arms the thread's end before the item is stored. A new item starts as not counted;
  // HandOutBrowsing() turns those for browsing into counted ones.
  CloseArchivesAtThreadEnd();
  HPatientArchives* added = archives.get();
  m_items.push_back({kNotCounted, std::move(archives), std::this_thread::get_id(), key});
  return added;
}

void HPatientArchivesManager::StopArchiveCheck() { HHostPatientArchivesCheck::GetInstance()->Shutdown(); }

bool HPatientArchivesManager::FinishArchiveCheck() { return HHostPatientArchivesCheck::GetInstance()->Stop(); }

bool HPatientArchivesManager::IsDicomDirPath(const char* path) { return path && *path && IsDicomDirDrive(path[0]); }

void CompactAndBackUp(HInfoHandlerStrategy* reporter, bool showWait) {
  static std::atomic<bool> running{false};
  // A second call, from any thread, returns at once while the first is still at work.
  if (running.exchange(true)) return;
  const bool box = showWait && reporter && IsApplicationThread();
  if (box) reporter->ShowWait(Translate("Wait For PDB BackUp"), Translate("Please wait..."));
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  if (HPatientArchives* archives = manager->GetCurrentArchives(reporter)) {
    HDBSession* session = archives->GetSession();
    // The file is rewritten only when at least half its pages are free: with 1000 pages, 500 free
    // ones are enough and 499 are not. SQLite keeps the pages of deleted rows in the file until
    // then, and the backup would copy them along.
    if (session && !archives->IsReadOnly() && 2 * session->FreelistCount() >= session->PageCount() &&
        !session->Vacuum())
      session->ReportError();
    manager->ReleaseArchives(archives);
  }
  HHostPatientArchivesCheck::GetInstance()->BackupPatientDatabase();
  if (box) reporter->CloseWait();
  running = false;
}

HPatientArchivesManager::~HPatientArchivesManager() {
  std::string temp = PatientDataSettings::Instance().patientDataFolder + "\\TempCDROMArchives";
  // The archives are closed before the temporary folder is deleted, as one of them may still have
  // a file in it open.
  CloseAllArchives();
  if (FolderExists(temp.c_str())) DeleteFolderTree(temp.c_str());
}

namespace {
// The host file behind a folder's database, as device and inode; empty when
// there is none.
std::string DatabaseFileIdentity(const std::string& folder) {
  std::string host;
  struct stat info {};
  if (!GetDBHost().ToHostPath((folder + "\\" + HPatientArchives::kDatabaseName).c_str(), host) ||
      ::stat(host.c_str(), &info) != 0)
    return {};
  // Device and inode together name one file, for example "2049:131". Two sticks put into the same
  // drive one after the other give different texts, although the path is the same.
  return std::to_string(static_cast<uint64_t>(info.st_dev)) + ":" + std::to_string(static_cast<uint64_t>(info.st_ino));
}
}  // namespace

HPatientArchives* HPatientArchivesManager::Open(const std::string& folder, HInfoHandlerStrategy* reporter,
                                                bool create, bool readOnly) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (folder.empty()) return nullptr;
  // A read-only archive is kept apart: a writer of the same folder (a
  // backup onto the medium) still gets its own. It is known by its file as
  // well: another stick in the same drive is another archive (the one of
  // the stick before stays, as whoever holds it may still read it).
  const std::string key = FolderKey(folder) + (readOnly ? "|READ-ONLY|" + DatabaseFileIdentity(folder) : "");
  // Archives of media that have been taken out are closed first, provided nobody holds them, so
  // the list does not grow with each change of medium.
  if (readOnly) CloseLeftBrowsing();
  // A hit is returned as it is, without a look at the folder. It is also the moment when errors
  // seen since the last call are followed up and a repair not yet told is reported.
  if (PatientArchiveItem* item = FindOwnItem(key)) {
    HPatientArchives* archives = item->archives.get();
    archives->CheckDamage(reporter);
    archives->TellRepair(reporter);
    return readOnly ? HandOutBrowsing(archives) : archives;
  }
  if (!FolderExists(folder.c_str()) && !(create && CreateFolderPath(folder.c_str()))) return nullptr;
  // Asked before the opening, since it decides whether a damaged file may be replaced: another
  // thread's session would go on reading the old one. The manager's lock is held throughout, so no
  // other thread can open the folder in between.
  const bool seenElsewhere = IsOpenElsewhere(key);
  auto archives = std::make_unique<HPatientArchives>(folder);
  if (!archives->Open(reporter, readOnly, seenElsewhere)) return nullptr;
  // Nobody else has the machine's archive open: no registration is on its
  // way, so what a cut-off one left is taken away now.
  if (!readOnly && !seenElsewhere && key == FolderKey(PatientDataSettings::Instance().patientDataFolder))
    archives->RemoveUnnamedFolders();
  // The application's default archives take over the exam's in-memory
  // measurement session: never those of a thread that closes them when it
  // ends.
  if (!seenElsewhere && key == FolderKey(PatientDataSettings::Instance().patientDataFolder) &&
      ThreadKeepsArchivesToTheEnd())
    if (HDBSession* meas = TakeExamMeasSession()) archives->AdoptMeasSession(meas);
  HPatientArchives* made = AddItem(key, std::move(archives));
  return readOnly ? HandOutBrowsing(made) : made;
}

HPatientArchives* HPatientArchivesManager::HandOutBrowsing(HPatientArchives* archives) {
  // The max brings a count below 0 up to 0 first, so the first hand-out gives 1 and the next 2.
  // Each needs its own ReleaseArchives().
  if (PatientArchiveItem* item = FindItem(archives)) item->references = std::max(item->references, 0) + 1;
  return archives;
}

void HPatientArchivesManager::CloseLeftBrowsing() {
  // Its converted copy stays in the cache for the medium's next visit.
  CloseItems([](const PatientArchiveItem& item) {
    const std::string& folder = item.archives->GetFolder();
    // Only a folder with a drive letter can have left. A count of 0 is asked for as well, so
    // archives in use stay open even when their medium is gone.
    const bool left = folder.size() >= 2 && folder[1] == ':' && !HDrvSymbol::Instance().IsMounted(folder[0]);
    return item.references == 0 && left;
  });
}

HPatientArchives* HPatientArchivesManager::GetDefaultArchives(HInfoHandlerStrategy* reporter) {
  return Open(PatientDataSettings::Instance().patientDataFolder, reporter, true);
}

HPatientArchives* HPatientArchivesManager::GetCurrentArchives(HInfoHandlerStrategy* reporter) {
  return GetArchivesByPath(PatientDataSettings::Instance().patientDataFolder.c_str(), reporter);
}

HPatientArchives* HPatientArchivesManager::GetArchivesByPath(const char* folder, HInfoHandlerStrategy* reporter) {
  const std::string path = folder ? folder : "";
  // A folder that another thread holds whole is not opened, and neither is a missing one made.
  // GetArchives() does create it and does not ask about the hold.
  return IsArchiveHeldByOther(path) ? nullptr : Open(path, reporter, false);
}

HPatientArchives* HPatientArchivesManager::GetArchives(const char* folder, HInfoHandlerStrategy* reporter) {
  return Open(folder ? folder : "", reporter, true);
}

std::string GetArchivesFolderOfDrive(char letter) {
  const std::string& own = PatientDataSettings::Instance().patientDataFolder;
  if (own.empty() || letter == '\0') return {};
  // The other drive is expected to use the same path as this machine's own data: with "D:\Data"
  // and the letter e the answer is "E:\Data". An unset data folder gives an empty text.
  return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))) + own.substr(1);
}

HPatientArchives* HPatientArchivesManager::GetArchivesOfDrive(char letter, HInfoHandlerStrategy* reporter) {
  const std::string folder = GetArchivesFolderOfDrive(letter);
  if (folder.empty() || !IsArchivesFolder(folder)) return nullptr;
  return GetArchivesByPath(folder.c_str(), reporter);
}

HPatientArchives* HPatientArchivesManager::GetArchivesForBrowsing(const char* folder, HInfoHandlerStrategy* reporter) {
  const std::string path = folder ? folder : "";
  // A USB or disc drive is browsed through the converted copy and counted; any other folder is
  // opened in the ordinary way and stays uncounted.
  return Open(path, reporter, false, IsRemovableFolder(path));
}

bool IsRemovableFolder(const std::string& folder) {
  if (folder.size() < 2 || folder[1] != ':') return false;
  const int32_t kind = HDrvSymbol::Instance().GetDriveKind(folder[0]);
  return kind == DRIVE_USB || kind == DRIVE_RECORDER;
}

void HPatientArchivesManager::ReleaseArchives(HPatientArchives* archives, bool flag) {
  // The others stay open until the manager ends.
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  PatientArchiveItem* item = FindItem(archives);
  if (!item || item->references == kNotCounted) return;
  // A count that reaches 0 does not close the archives. They stay for the next visit and go only
  // when their medium has been removed.
  if (item->references > 0) --item->references;
  if (item->references == 0) CloseLeftBrowsing();
}

bool HPatientArchivesManager::IsSeriesInUse(HPatientArchives* archives, int32_t seriesIndex) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!archives) return false;
  return m_locks.IsExamLockedByOther(FolderKey(archives->GetFolder()), seriesIndex);
}

bool HPatientArchivesManager::FindAndLockExam(HPatientArchives* archives, const char* patientId,
                                              const char* studyId, const char* seriesId, int32_t& patientIndex,
                                              int32_t& studyIndex, int32_t& seriesIndex) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (!archives) return false;
  // A miss hands its 0 down: without a patient the study lookup returns 0, and without a study the
  // series lookup does too. The indexes are set even when the answer is false, so a caller can see
  // how far the search came.
  patientIndex = archives->FindPatientIndex(patientId);
  studyIndex = archives->FindStudyIndex(patientIndex, studyId);
  seriesIndex = archives->FindSeriesIndex(studyIndex, seriesId);
  if (patientIndex <= 0 || studyIndex <= 0 || seriesIndex <= 0 || IsSeriesInUse(archives, seriesIndex)) return false;
  // The test and the locking happen under one hold of the manager's lock, so another thread cannot
  // take the exam between them.
  return m_locks.LockExam(FolderKey(archives->GetFolder()), seriesIndex);
}

bool HPatientArchivesManager::HasOlderDatabaseMarker(const std::string& folder) {
  HFsObj fs;
  return !folder.empty() && fs.IsFileExist((UpperText(folder) + "\\DBFILE.DBF").c_str());
}

bool HPatientArchivesManager::IsArchiveHeldByOther(const std::string& folder) {
  // The lock table guards itself; the manager's lock is not needed.
  if (!g_manager) return false;
  return g_manager->m_locks.IsArchiveLockedByOther(FolderKey(folder));
}

bool HPatientArchivesManager::IsArchivesFolder(const std::string& folder) {
  HFsObj fs;
  // A folder another thread holds whole is nobody else's to open.
  if (IsArchiveHeldByOther(folder)) return false;
  return !folder.empty() &&
         (fs.IsFileExist((folder + "\\" + HPatientArchives::kDatabaseName).c_str()) || HasOlderDatabaseMarker(folder));
}

bool HPatientArchivesManager::LockSeries(HPatientArchives* archives, int32_t seriesIndex) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // The exam counts as taken only when another thread has locked it; the caller's own lock does
  // not stand in the way at this point.
  if (!archives || seriesIndex <= 0 || IsSeriesInUse(archives, seriesIndex)) return false;
  return m_locks.LockExam(FolderKey(archives->GetFolder()), seriesIndex);
}

bool HPatientArchivesManager::IsOnDefaultDrive(const std::string& path) {
  const std::string& own = PatientDataSettings::Instance().patientDataFolder;
  return !path.empty() && !own.empty() &&
         std::toupper(static_cast<unsigned char>(path[0])) == std::toupper(static_cast<unsigned char>(own[0]));
}

void HPatientArchivesManager::SyncCounters(HPatientArchives* source, HPatientArchives* destination) {
  if (destination) {
    const bool byPatients = PatientDataSettings::Instance().countPatients;
    // The destination is counted from its rows once, and the result is handed to the other
    // threads' archives of the same folder, whose kept numbers know nothing of rows written
    // elsewhere. The source is not counted again.
    const int32_t count = byPatients ? destination->CountPatients() : destination->CountExams();
    // The other threads' archives of the folder take the new count; the one
    // not counted is not used while the setting stays.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const std::string key = FolderKey(destination->GetFolder());
    for (const PatientArchiveItem& item : m_items)
      if (item.key == key && item.archives.get() != destination)
        item.archives->SetCounts(byPatients ? count : 0, byPatients ? 0 : count);
  }
  if ((source && source->IsDefaultArchives()) || (destination && destination->IsDefaultArchives()))
    HHostPatientArchivesCheck::GetInstance()->SetBackupDue(true);
}

bool HPatientArchivesManager::CloseArchives(const std::string& folder) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // Every thread's archives of the folder, or none.
  const std::string key = FolderKey(folder);
  bool any = false;
  for (const PatientArchiveItem& item : m_items) {
    if (item.key != key) continue;
    if (item.references > 0) return false;
    any = true;
  }
  if (!any) return true;
  if (m_locks.HasExamLocks(key)) return false;
  CloseItems([&](const PatientArchiveItem& item) { return item.key == key; });
  return true;
}

void HPatientArchivesManager::UnlockExam(const char* folder, int32_t seriesIndex) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_locks.UnlockExam(FolderKey(folder ? folder : ""), seriesIndex, true);
}

std::string CurrentArchivesFolder() {
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  HPatientArchives* archives = manager->GetCurrentArchives(nullptr);
  // The text is copied before the archives are released, as they may not outlast that call. An
  // empty text means that none could be opened; with no reporter, nobody is told.
  std::string folder = archives ? archives->GetFolder() : std::string();
  manager->ReleaseArchives(archives);
  return folder;
}
