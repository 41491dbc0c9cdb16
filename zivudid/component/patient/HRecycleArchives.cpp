/*
 * Copies rows of exams and single files between the exam tables and their "Bak" twins, lists what
 * the bin holds and deletes it for good. A move copies the patient row first, then study, series,
 * trees, files and measurements, since every copied row gets a new key that the rows below it must
 * refer to. Listing joins the bin tables back along those keys, and the deletion works from the
 * listed keys. The moves only add rows to the bin: the exam rows and the files on disk are left as
 * they are. A table of table definitions drives creating, checking, dropping and clearing.
 */
#include "zivudid/component/patient/HRecycleArchives.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "zivudid/component/patient/HArchiveSql.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/database/HPatientTables.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {
// Ties an exam table to what its bin twin has besides: one index and at most one extra column.
// CreateTables builds from these entries and TableMatches checks against them, so a change here
// makes existing bins count as outdated, and the next CreateTables drops them with their rows.
struct BinTable {
  const HDBTableDef* table;
  // The bin twin gets its single index on this column. It is the key by which the queries here
  // find an item's rows: its own key for patient, study and series, the series key for files and
  // measurements, the tree key for the two trees.
  const char* indexed;
  const char* added;  // the column the bin adds, last
};

// In the order they are dropped and cleared.
const BinTable kBinTables[] = {
    {&PatientBasicInfo, "TAG_PatientIndex", nullptr},  {&PatientStudyInfo, "TAG_StudyIndex", nullptr},
    {&PatientStudyInfoEx, "TAG_TreeID", nullptr},      {&PatientSeriesInfo, "TAG_SeriesIndex", "SeDeleteDateTime"},
    {&PatientSeriesInfoEx, "TAG_TreeID", nullptr},     {&ExamFiles, "TAG_SeriesIndex", "FileDeleteDateTime"},
    {&HistMeasTable, "TAG_SeriesIndex", nullptr},
};

// The columns of the bin's table are the exam table's, in order, and the
// one the bin adds.
bool TableMatches(HDBSession* session, const BinTable& t) {
  // The comparison covers names, count and order, not column types. The added column is expected
  // last because CreateTables appends it with AddColumn after the table is made; a twin with the
  // same columns in another order does not match.
  std::vector<std::string> names, expected;
  session->GetEngine()->GetColumnNames(HRecycleArchives::BakTableName(t.table->name).c_str(), names);
  for (int32_t i = 0; i < t.table->columnCount; ++i) expected.emplace_back(t.table->columns[i].name);
  if (t.added) expected.emplace_back(t.added);
  return names == expected;
}

// The shared pieces under the names used here.
std::string ColumnList(const HDBTableDef& table, bool withKey) { return ArchiveColumnList(table, withKey); }
int64_t QueryInt(HDBSession* db, const std::string& sql) { return ArchiveQueryInt(db, sql); }
std::string QueryText(HDBSession* db, const std::string& sql) { return ArchiveQueryText(db, sql); }
std::string Where(const char* column, int64_t value) { return ArchiveWhere(column, value); }

// Cuts a path down to its last part in upper case: "D:\Exam\a1.jpg" becomes "A1.JPG", a name
// without a backslash is only upper-cased, and a path ending in a backslash gives an empty name.
std::string UpperName(const std::string& path) {
  const size_t cut = path.find_last_of('\\');
  std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  ToUpperInPlace(name.data());
  return name;
}
}  // namespace

// A null archive leaves the session null as well. The moves, the listing and the deletion of items
// test the session before they use it and then report failure or nothing listed.
HRecycleArchives::HRecycleArchives(HPatientArchives* archives)
    : m_archives(archives), m_session(archives ? archives->GetSession() : nullptr) {}

// Existence is checked for all the tables before any columns are compared, so TableMatches only
// asks for the columns of tables that exist. The engine is tested here because TableMatches uses
// it without a check.
bool HRecycleArchives::TablesCurrent(HDBSession* session) {
  if (!session || !session->GetEngine()) return false;
  for (const BinTable& t : kBinTables)
    if (!session->TableExists(HRecycleArchives::BakTableName(t.table->name).c_str())) return false;
  return std::all_of(std::begin(kBinTables), std::end(kBinTables),
                     [session](const BinTable& t) { return TableMatches(session, t); });
}

// False means a mix: some twins exist, but the set is incomplete or has other columns. An archive
// that never had a bin passes through the second test, where none of the tables may exist. A null
// session is not consistent.
bool HRecycleArchives::TablesConsistent(HDBSession* session) {
  if (TablesCurrent(session)) return true;
  return session && std::none_of(std::begin(kBinTables), std::end(kBinTables), [&](const BinTable& t) {
           return session->TableExists(HRecycleArchives::BakTableName(t.table->name).c_str());
         });
}

// Stops at the first table that cannot be dropped, which can leave some gone and some standing.
// CreateTables therefore calls it inside a transaction it can roll back.
bool HRecycleArchives::DropTables(HDBSession* session) {
  if (!session) return false;
  for (const BinTable& t : kBinTables)
    if (!session->DropTable(HRecycleArchives::BakTableName(t.table->name).c_str())) return false;
  return true;
}

bool HRecycleArchives::CreateTables(HDBSession* session) {
  // Matching tables are kept with their rows. Anything else is dropped and rebuilt in one
  // transaction, so a failure halfway brings the old tables back.
  if (TablesCurrent(session)) return true;
  if (!session || !session->BeginTransaction()) return false;
  bool ok = DropTables(session);
  for (const BinTable& t : kBinTables) {
    if (!ok) break;
    const std::string name = HRecycleArchives::BakTableName(t.table->name);
    // A shallow copy of the exam table's definition: the columns are shared, only the name and the
    // counts differ. The name points into the local string above, which has to outlive both
    // CreateTable and AddColumn.
    HDBTableDef bin = *t.table;
    bin.name = name.c_str();
    // The exam table's own indexes and triggers are not taken over. The bin's one index is created
    // by hand below, named after the twin, such as ExamFilesBak_INDEX.
    bin.indexCount = 0;
    bin.indexCounts = nullptr;
    bin.indexColumns = nullptr;
    bin.triggerCount = 0;
    ok = session->CreateTable(bin, false, nullptr, false, false);
    if (ok && t.added) {
      const HDBColumnDef added = DbColumn(t.added, DB_TYPE_INT64);
      ok = session->AddColumn(bin, added);
    }
    const std::string index = "CREATE INDEX IF NOT EXISTS " + name + "_INDEX ON " + name + "(" + t.indexed + ")";
    ok = ok && session->Execute(index.c_str());
  }
  if (ok) return session->Commit();
  session->Rollback();
  return false;
}

// Asking for the state already set succeeds without touching anything. The flag changes only after
// the work has succeeded, so a bin that could not be emptied still counts as enabled and one whose
// tables could not be made stays off.
bool HRecycleArchives::SetEnabled(bool on) {
  if (on == m_enabled) return true;
  if (!on) {
    if (!EmptyAll()) return false;
    m_enabled = false;
    return true;
  }
  if (!m_session || m_session->IsReadOnly() || !CreateTables(m_session)) return false;
  m_enabled = true;
  return true;
}

// Deletes rows only; the files of the items stay on disk, unlike with EmptyAll. The tables are
// counted first so that an empty bin needs no transaction, and either all the tables are cleared
// or none.
bool HRecycleArchives::ClearTables() {
  bool any = false;
  for (const BinTable& t : kBinTables)
    if (QueryInt(m_session, "SELECT COUNT(*) FROM " + HRecycleArchives::BakTableName(t.table->name)) > 0) any = true;
  if (!any) return true;
  if (!m_session->BeginTransaction()) return false;
  for (const BinTable& t : kBinTables)
    if (!m_session->DeleteRecords(HRecycleArchives::BakTableName(t.table->name).c_str(), nullptr)) {
      m_session->Rollback();
      return false;
    }
  return m_session->Commit();
}

// Counting patients is enough, because both moves begin by copying a patient row for the new item
// and deleting an item removes that row again.
bool HRecycleArchives::HasItems() { return QueryInt(m_session, "SELECT COUNT(*) FROM PatientBasicInfoBak") > 0; }

// One keyed row copied between an exam table and its bin under a new key,
// with its references set; 0 when there is not exactly one such row.
int32_t HRecycleArchives::CopyRowBak(HRecycleDirection to, const HDBTableDef& def, const char* key, int64_t value,
                                     const std::string& set) {
  const std::string exam = def.name, bin = HRecycleArchives::BakTableName(def.name);
  const std::string& from = to == RECYCLE_TO_BIN ? exam : bin;
  const std::string& into = to == RECYCLE_TO_BIN ? bin : exam;
  // The list holds the exam table's columns without the key, so the database gives the copy a new
  // key. The column the bin adds is not in the list either, which is why a delete time does not
  // travel back into the exam table.
  const std::string columns = ColumnList(def, false);
  if (QueryInt(m_session, "SELECT COUNT(*) FROM " + from + Where(key, value)) != 1 ||
      !m_session->Execute(
          ("INSERT INTO " + into + " (" + columns + ") SELECT " + columns + " FROM " + from + Where(key, value)).c_str()))
    return 0;
  // The new row's id serves as its key: the update below finds the row by it, and the caller
  // writes it into the rows that refer to this one. A result of 0 tells the caller to stop.
  const int64_t row = m_session->LastInsertRowId();
  if (!set.empty() && !m_session->Execute(("UPDATE " + into + " SET " + set + Where(key, row)).c_str())) return 0;
  return static_cast<int32_t>(row);
}

int32_t HRecycleArchives::CopyPatientRowBak(HRecycleDirection to, int32_t patient) {
  return CopyRowBak(to, PatientBasicInfo, "TAG_PatientIndex", patient, "");
}

int32_t HRecycleArchives::CopyStudyRowBak(HRecycleDirection to, int32_t study, int32_t newPatient) {
  return CopyRowBak(to, PatientStudyInfo, "TAG_StudyIndex", study, "TAG_PatientIndex=" + std::to_string(newPatient));
}

int32_t HRecycleArchives::CopySeriesRowBak(HRecycleDirection to, int32_t series, int32_t newPatient, int32_t newStudy,
                                           int64_t deleteTimeMs) {
  // The copied row still names the source's patient and study, so both references are replaced by
  // the new keys. SeDeleteDateTime exists only in the bin's table, so a delete time of 0 or more
  // fits only a copy to the bin.
  std::string set = "TAG_PatientIndex=" + std::to_string(newPatient) + ",TAG_StudyIndex=" + std::to_string(newStudy);
  // An exam deleted whole is neither backed up nor committed any more.
  if (deleteTimeMs >= 0)
    set += ",TAG_IsBackedUp=0,TAG_StoreClientStatus=0,SeDeleteDateTime=" + std::to_string(deleteTimeMs);
  return CopyRowBak(to, PatientSeriesInfo, "TAG_SeriesIndex", series, set);
}

// Serves both tree tables: TAG_TreeID holds a study key in one and a series key in the other. Rows
// already filed under the new key are deleted first, so that the copy does not mix with another
// tree.
bool HRecycleArchives::CopyTreeBak(HRecycleDirection to, const HDBTableDef& def, int32_t key, int32_t newKey) {
  const std::string exam = def.name, bin = HRecycleArchives::BakTableName(def.name);
  const std::string& from = to == RECYCLE_TO_BIN ? exam : bin;
  const std::string& into = to == RECYCLE_TO_BIN ? bin : exam;
  const int64_t last = QueryInt(m_session, "SELECT IFNULL(MAX(ROWID),0) FROM " + into);
  return m_session->Execute(("DELETE FROM " + into + Where("TAG_TreeID", newKey)).c_str()) &&
         m_session->Execute(("INSERT INTO " + into + " (TAG_TreeID,TAG_UID,TAG_ParentUID,TAG_Tag,TAG_Value) SELECT "
                             "TAG_TreeID,TAG_UID,TAG_ParentUID,TAG_Tag,TAG_Value FROM " + from + Where("TAG_TreeID", key))
                                .c_str()) &&
         m_session->Execute(
             ("UPDATE " + into + " SET TAG_TreeID=" + std::to_string(newKey) + " WHERE ROWID>" + std::to_string(last))
                 .c_str());
}

bool HRecycleArchives::CopyStudyTreeBak(HRecycleDirection to, int32_t study, int32_t newStudy) {
  return CopyTreeBak(to, PatientStudyInfoEx, study, newStudy);
}

bool HRecycleArchives::CopySeriesTreeBak(HRecycleDirection to, int32_t series, int32_t newSeries) {
  return CopyTreeBak(to, PatientSeriesInfoEx, series, newSeries);
}

bool HRecycleArchives::CopySeriesRowsBak(HRecycleDirection to, const HDBTableDef& def, bool withKey, int32_t series,
                                         const std::string& condition, const std::string& keys) {
  const std::string exam = def.name, bin = HRecycleArchives::BakTableName(def.name);
  const std::string& from = to == RECYCLE_TO_BIN ? exam : bin;
  const std::string& into = to == RECYCLE_TO_BIN ? bin : exam;
  const std::string columns = ColumnList(def, withKey);
  // The copied rows arrive with the source's keys, which may equal those of another item already
  // in the destination, so they cannot be told apart by key. The highest row id before the insert
  // marks them instead: if it is 40 and three rows are copied, they get 41 to 43 and only those
  // are rekeyed. An empty table gives 0. A series without rows copies nothing and still succeeds.
  const int64_t last = QueryInt(m_session, "SELECT IFNULL(MAX(ROWID),0) FROM " + into);
  return m_session->Execute(("INSERT INTO " + into + " (" + columns + ") SELECT " + columns + " FROM " + from +
                             Where("TAG_SeriesIndex", series) + condition)
                                .c_str()) &&
         m_session->Execute(("UPDATE " + into + " SET " + keys + " WHERE ROWID>" + std::to_string(last)).c_str());
}

namespace {
// The three references that file and measurement rows carry, written as the SET part of an update.
// All three change together, since a copied exam gets a new patient, study and series row.
std::string KeysSet(int64_t p, int64_t s, int64_t se) {
  return "TAG_PatientIndex=" + std::to_string(p) + ",TAG_StudyIndex=" + std::to_string(s) +
         ",TAG_SeriesIndex=" + std::to_string(se);
}
}  // namespace

bool HRecycleArchives::CopyExamFilesBak(HRecycleDirection to, int32_t series, int32_t newPatient, int32_t newStudy,
                                        int32_t newSeries) {
  const std::string keys = KeysSet(newPatient, newStudy, newSeries);
  if (to == RECYCLE_FROM_BIN)
    // The marker of an exam without files is no file.
    return CopySeriesRowsBak(to, ExamFiles, false, series, " AND IFNULL(TAG_ExamFiles,'')<>''", keys);
  // An exam without files keeps a marker row, so that it is still listed.
  if (QueryInt(m_session, "SELECT COUNT(*) FROM ExamFiles" + Where("TAG_SeriesIndex", series)) == 0)
    return m_session->Execute(("INSERT INTO ExamFilesBak (TAG_PatientIndex,TAG_StudyIndex,TAG_SeriesIndex) VALUES (" +
                               std::to_string(newPatient) + "," + std::to_string(newStudy) + "," +
                               std::to_string(newSeries) + ")")
                                  .c_str());
  return CopySeriesRowsBak(to, ExamFiles, false, series, "", keys);
}

bool HRecycleArchives::CopyHistMeasToBak(int32_t series, int32_t newPatient, int32_t newStudy, int32_t newSeries) {
  return CopySeriesRowsBak(RECYCLE_TO_BIN, HistMeasTable, true, series, "", KeysSet(newPatient, newStudy, newSeries));
}

bool HRecycleArchives::RestoreHistMeasFromBak(int32_t series, int32_t newPatient, int32_t newStudy,
                                              int32_t newSeries) {
  return CopySeriesRowsBak(RECYCLE_FROM_BIN, HistMeasTable, true, series, "", KeysSet(newPatient, newStudy, newSeries));
}

// Each copy needs the key the one before it returned, and a 0 cuts the chain: without a patient
// row no study row is tried. Rows copied before a failure remain, so the caller has to roll back
// its transaction when this returns false.
bool HRecycleArchives::MoveSeriesToBin(int32_t patient, int32_t study, int32_t series, int64_t deleteTimeMs) {
  if (!m_session) return false;
  const int32_t p = CopyPatientRowBak(RECYCLE_TO_BIN, patient);
  const int32_t s = p ? CopyStudyRowBak(RECYCLE_TO_BIN, study, p) : 0;
  const int32_t se = s ? CopySeriesRowBak(RECYCLE_TO_BIN, series, p, s, deleteTimeMs) : 0;
  return se > 0 && CopyStudyTreeBak(RECYCLE_TO_BIN, study, s) && CopySeriesTreeBak(RECYCLE_TO_BIN, series, se) &&
         CopyExamFilesBak(RECYCLE_TO_BIN, series, p, s, se) && CopyHistMeasToBak(series, p, s, se);
}

bool HRecycleArchives::MoveFileToBin(int32_t patient, int32_t study, int32_t series, int64_t deleteTimeMs,
                                     const std::string& path) {
  if (!m_session) return false;
  const std::string name = UpperName(path);
  if (!IsPlainArchiveName(name)) return false;
  const int32_t p = CopyPatientRowBak(RECYCLE_TO_BIN, patient);
  const int32_t s = p ? CopyStudyRowBak(RECYCLE_TO_BIN, study, p) : 0;
  // The series row gets no delete time, as the exam itself lives on; the time goes on the file's
  // row. ListEntries uses exactly this to tell a file item from an exam. Trees and measurements
  // are not copied for a single file.
  const int32_t se = s ? CopySeriesRowBak(RECYCLE_TO_BIN, series, p, s, -1) : 0;
  if (se <= 0) return false;
  const std::string keys = KeysSet(p, s, se);
  // The name is bound: it came from a path.
  HQueryExpression byName(2);
  byName.AddAnd(MakeIntEqual("TAG_SeriesIndex", series));
  byName.AddAnd(MakeCharEqual("TAG_ExamFiles", name.c_str()));
  // The file's row key is looked up first with the bound name, so the copy below can be written
  // with a number alone. No matching row in the exam table ends the move.
  int32_t row = 0;
  if (!m_session->SelectValue(&row, DB_TYPE_INT, ExamFiles.name, "TAG_ExamFileIndex", &byName) || row <= 0)
    return false;
  const int64_t lastFile = QueryInt(m_session, "SELECT IFNULL(MAX(ROWID),0) FROM ExamFilesBak");
  const std::string columns = ColumnList(ExamFiles, false);
  return m_session->Execute(("INSERT INTO ExamFilesBak (" + columns + ") SELECT " + columns + " FROM ExamFiles" +
                             Where("TAG_ExamFileIndex", row)).c_str()) &&
         m_session->Execute(("UPDATE ExamFilesBak SET " + keys + ",FileDeleteDateTime=" + std::to_string(deleteTimeMs) +
                             " WHERE ROWID>" + std::to_string(lastFile)).c_str());
}

// Only the PatientElement part of each record is kept, which is all the deletion needs. A limit of
// -1 means no limit in SQLite.
void HRecycleArchives::ListItems(std::vector<PatientElement>& items) {
  std::vector<HRecycleItemRecord> entries;
  ListEntries(entries, 0, -1);
  for (HRecycleItemRecord& e : entries) items.push_back(std::move(e));
}

// The inner joins leave out an item that lacks its series, study or patient row. Grouping by
// series gives one record for each item, so an exam with 30 files is listed once. New keys grow,
// so the descending order puts the latest item first. Records are appended, and the result counts
// only those added by this call.
int32_t HRecycleArchives::ListEntries(std::vector<HRecycleItemRecord>& entries, int32_t offset, int32_t limit) {
  if (!m_session) return 0;
  const size_t before = entries.size();
  m_session->Execute(
      ("SELECT f.TAG_ExamFiles, f.FileDeleteDateTime, se.SeDeleteDateTime, se.TAG_SeriesID, se.TAG_SeriesIndex, "
       "st.TAG_StudyID, st.TAG_StudyIndex, p.TAG_PatientID, p.TAG_PatientIndex, p.TAG_PatientsLastName, "
       "p.TAG_PatientsFirstName, p.TAG_PatientsMiName, se.TAG_ExamType, se.TAG_SeriesDateTime FROM ExamFilesBak f "
       "JOIN PatientSeriesInfoBak se ON se.TAG_SeriesIndex = f.TAG_SeriesIndex "
       "JOIN PatientStudyInfoBak st ON st.TAG_StudyIndex = se.TAG_StudyIndex "
       "JOIN PatientBasicInfoBak p ON p.TAG_PatientIndex = st.TAG_PatientIndex "
       "GROUP BY se.TAG_SeriesIndex ORDER BY se.TAG_SeriesIndex DESC LIMIT " +
       std::to_string(limit) + " OFFSET " + std::to_string(std::max(0, offset)))
          .c_str(),
      [](void* argument, int, char** v, char**) {
        // The database hands over every value as text, or null for NULL. These helpers turn null
        // into an empty string or 0; wide keeps 64 bits for the times in milliseconds, which do
        // not fit into 32.
        auto text = [&](int i) { return std::string(v[i] ? v[i] : ""); };
        auto number = [&](int i) { return v[i] ? static_cast<int32_t>(std::strtol(v[i], nullptr, 10)) : 0; };
        auto wide = [&](int i) { return v[i] ? static_cast<int64_t>(std::strtoll(v[i], nullptr, 10)) : 0; };
        HRecycleItemRecord e;
        e.seriesId = text(3);
        e.seriesKey = number(4);
        e.studyId = text(5);
        e.studyKey = number(6);
        e.patientId = text(7);
        e.patientKey = number(8);
        e.lastName = text(9);
        e.firstName = text(10);
        e.middleName = text(11);
        e.examType = v[12] ? number(12) : 9;
        e.examDateTime = wide(13);
        // A file item carries its file's delete time, an exam its own.
        e.image = v[1] != nullptr;
        // The file's delete time is set only by MoveFileToBin. A whole exam's file rows, and its
        // marker row, leave it NULL, so such an item shows the series' time and carries no file
        // name.
        e.deleteTime = e.image ? wide(1) : wide(2);
        if (e.image) e.fileNames.push_back(text(0));
        static_cast<std::vector<HRecycleItemRecord>*>(argument)->push_back(std::move(e));
        // A result other than 0 would make SQLite stop the query early.
        return 0;
      },
      &entries);
  return static_cast<int32_t>(entries.size() - before);
}

// The keys are those of the bin's rows. With the patient path "P1", the study path "P1\S1" and the
// series path "E1" the result is the archive's folder followed by \P1\S1\E1. If a path is empty or
// the study names another patient's folder, the result is false and folder is not changed.
bool HRecycleArchives::GetBakSeriesFolder(int32_t patient, int32_t study, int32_t series, std::string& folder) {
  if (!m_session || !m_archives) return false;
  const std::string p = QueryText(m_session, "SELECT TAG_PatientPath FROM PatientBasicInfoBak" +
                                                 Where("TAG_PatientIndex", patient));
  const std::string s = QueryText(m_session, "SELECT TAG_StudyPath FROM PatientStudyInfoBak" +
                                                 Where("TAG_StudyIndex", study));
  const std::string se = QueryText(m_session, "SELECT TAG_SeriesPath FROM PatientSeriesInfoBak" +
                                                  Where("TAG_SeriesIndex", series));
  if (p.empty() || s.empty() || se.empty()) return false;
  // The study path holds the patient's folder before its own; rows that
  // name anything but plain folders under the archive are not followed.
  const size_t cut = s.find('\\');
  const std::string studyName = cut == std::string::npos ? s : s.substr(cut + 1);
  if (!IsPlainArchiveName(p) || !IsPlainArchiveName(studyName) || !IsPlainArchiveName(se) ||
      (cut != std::string::npos && s.substr(0, cut) != p))
    return false;
  folder = m_archives->GetFolder() + "\\" + p + "\\" + studyName + "\\" + se;
  return true;
}

// Removes the exam's folder and then the study's folder above it, each only when empty; the
// patient's folder is left. A folder that is missing or still holds files counts as success, since
// other files of the exam may live there.
bool HRecycleArchives::RemoveEmptyFolders(const std::string& folder) {
  HFsObj fs;
  if (folder.empty() || !fs.IsDirectory(folder.c_str()) || !IsFolderEmpty(folder.c_str())) return true;
  if (!fs.RemoveDir(folder.c_str())) return false;
  const std::string parent = folder.substr(0, folder.find_last_of('\\'));
  return !IsFolderEmpty(parent.c_str()) || fs.RemoveDir(parent.c_str());
}

bool HRecycleArchives::DeleteSeriesItem(const PatientElement& item) {
  std::string folder;
  bool ok = GetBakSeriesFolder(item.patientKey, item.studyKey, item.seriesKey, folder);
  HFsObj fs;
  // An exam whose folder is already gone has no files to delete, and only its rows are removed.
  if (ok && fs.IsDirectory(folder.c_str())) {
    std::vector<std::string> names;
    m_session->Execute(("SELECT TAG_ExamFiles FROM ExamFilesBak" + Where("TAG_SeriesIndex", item.seriesKey)).c_str(),
                       [](void* out, int, char** v, char**) {
                         // The marker row of an exam without files has no name and is skipped;
                         // joined to the folder it would name the folder itself.
                         if (v[0] && *v[0]) static_cast<std::vector<std::string>*>(out)->emplace_back(v[0]);
                         return 0;
                       },
                       &names);
    for (const std::string& name : names) {
      const std::string path = folder + "\\" + name;
      // The name comes from a table row and becomes part of a path to delete, so anything but a
      // plain name fails the item. A file that no longer exists is not an error.
      if (!IsPlainArchiveName(name) || (fs.IsFileExist(path.c_str()) && !fs.DeleteFile(path.c_str()))) {
        ok = false;
        break;
      }
    }
    ok = ok && RemoveEmptyFolders(folder);
  }
  const std::string p = std::to_string(item.patientKey), s = std::to_string(item.studyKey),
                    se = std::to_string(item.seriesKey);
  // The rows go last, because the folder and the file names are read from them. Patient and study
  // rows can be deleted without looking for other users: each move made its own copies.
  ok = ok && m_session->Execute(("DELETE FROM PatientBasicInfoBak WHERE TAG_PatientIndex=" + p +
                                 "; DELETE FROM PatientStudyInfoBak WHERE TAG_StudyIndex=" + s +
                                 "; DELETE FROM PatientSeriesInfoBak WHERE TAG_SeriesIndex=" + se +
                                 "; DELETE FROM ExamFilesBak WHERE TAG_SeriesIndex=" + se +
                                 "; DELETE FROM HistMeasTableBak WHERE TAG_SeriesIndex=" + se +
                                 "; DELETE FROM PatientStudyInfoExBak WHERE TAG_TreeID=" + s +
                                 "; DELETE FROM PatientSeriesInfoExBak WHERE TAG_TreeID=" + se)
                                    .c_str());
  // The items before this one lost their files already: their rows go too.
  if (!ok) m_session->Commit();
  return ok;
}

bool HRecycleArchives::DeleteFileItem(const PatientElement& item, const std::string& name) {
  std::string folder;
  HFsObj fs;
  bool ok = IsPlainArchiveName(name) && GetBakSeriesFolder(item.patientKey, item.studyKey, item.seriesKey, folder);
  const std::string path = folder + "\\" + name;
  // The steps stop at the first failure, so nothing is deleted when the folder could not be worked
  // out. The folder often still holds the exam's other files and then stays.
  ok = ok && (!fs.IsFileExist(path.c_str()) || fs.DeleteFile(path.c_str())) && RemoveEmptyFolders(folder);
  const std::string p = std::to_string(item.patientKey), s = std::to_string(item.studyKey),
                    se = std::to_string(item.seriesKey);
  // The tree and measurement tables are not touched, since moving a single file put nothing into
  // them.
  ok = ok && m_session->Execute(("DELETE FROM PatientBasicInfoBak WHERE TAG_PatientIndex=" + p +
                                 "; DELETE FROM PatientStudyInfoBak WHERE TAG_StudyIndex=" + s +
                                 "; DELETE FROM PatientSeriesInfoBak WHERE TAG_SeriesIndex=" + se +
                                 "; DELETE FROM ExamFilesBak WHERE TAG_SeriesIndex=" + se)
                                    .c_str());
  if (!ok) m_session->Commit();
  return ok;
}

bool HRecycleArchives::DeleteItems(const std::vector<PatientElement>& items) {
  if (!m_session || !m_session->BeginTransaction()) return false;
  for (size_t i = 0; i < items.size(); ++i) {
    const PatientElement& item = items[i];
    bool ok = true;
    if (item.fileNames.empty()) {
      ok = DeleteSeriesItem(item);
    } else {
      for (const std::string& name : item.fileNames)
        if (!(ok = DeleteFileItem(item, name))) break;
    }
    if (!ok) {
      m_session->Rollback();
      return false;
    }
    // Committing in between limits how many items share one transaction. With 250 items the
    // commits come after the 101st and the 201st, and the last one below covers the remaining 49.
    if (i > 0 && i % 100 == 0 && (!m_session->Commit() || !m_session->BeginTransaction())) return false;
  }
  return m_session->Commit();
}

// Goes through the listed items one by one rather than clearing the tables, because the files on
// disk have to go too. An empty bin succeeds at once.
bool HRecycleArchives::EmptyAll() {
  std::vector<PatientElement> items;
  ListItems(items);
  return items.empty() || DeleteItems(items);
}
