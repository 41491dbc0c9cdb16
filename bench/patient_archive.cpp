// The patient archive on a real database file of a drive tree of its own:
// a save's AddExamFile transaction (the series' flags cleared, its instance
// number read, the file row written, its counters raised, committed) beside the same
// statements run in-process on SQLite and in the sqlite3 shell; and opening
// an archive of 2,000 patients and 200,000 files (the version check and the
// counts) and its full file check beside the engine's integrity check. The
// save and its statements in-process alternate for their ratio, and so do
// the file check and the integrity check.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "BenchRatio.h"
#include "BenchSpawn.h"
#include "zivudid/component/patient/HDBHostImp.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientArchivesCheck.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

constexpr const char* kFolder = "D:\\T7\\PATIENTDATA";
constexpr int32_t kPatients = 2000, kFilesPerExam = 100;

// A drive tree of the benchmark's own with the default archive open in it,
// holding one exam to save into.
struct ArchiveTree {
  std::string dir;
  HPatientArchives* archives = nullptr;
  bool ready = false;
  HPatientRecord exam;
  explicit ArchiveTree(const char* pattern) {
    std::string made = pattern;
    if (!mkdtemp(made.data())) return;
    dir = made;
    HHostPath::SetRoot(dir);
    InstallDatabaseHost();
    HPatientManager::StartupSettings().patientDataFolder = kFolder;
    HPatientManager::Instance();
    archives = HPatientArchivesManager::Instance()->GetDefaultArchives(nullptr);
    exam.basic->TAG_PatientID = "BENCH-1";
    ready = archives && archives->AddExam(exam, nullptr);
  }
  ~ArchiveTree() {
    HPatientManager::ReleaseInstance();
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
  std::string DatabaseFile() const { return dir + "/D/T7/PATIENTDATA/PATIENTINFO.UDB"; }
};

// A benchmark without its archive says so and does not run.
bool Usable(const ArchiveTree& tree, benchmark::State& state) {
  if (!tree.ready) state.SkipWithError("no archive");
  return tree.ready;
}

// The archive's database file opened beside the archive; null, the
// benchmark skipped, when there is none.
sqlite3* OpenDatabase(const ArchiveTree& tree, int flags, benchmark::State& state) {
  sqlite3* db = nullptr;
  if (!tree.ready || sqlite3_open_v2(tree.DatabaseFile().c_str(), &db, flags, nullptr) != SQLITE_OK) {
    state.SkipWithError("no archive");
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

// The statements of one AddExamFile, as plain SQL.
std::string AddFileSql(int32_t series, int32_t n) {
  const std::string s = std::to_string(series);
  return "BEGIN IMMEDIATE; UPDATE PatientSeriesInfo SET TAG_IsBackedUp = 0, TAG_StoreClientStatus = 0 WHERE "
         "TAG_SeriesIndex = " + s + "; SELECT TAG_MaxImgInstanceNumber FROM PatientSeriesInfo WHERE TAG_SeriesIndex = " + s +
         "; INSERT INTO ExamFiles (TAG_PatientIndex, TAG_StudyIndex, TAG_SeriesIndex, TAG_ExamFiles, TAG_ImgType, "
         "TAG_ImgSavedDateTime, TAG_ExamFileLength, TAG_InstanceNumber) VALUES (1, 1, " + s + ", 'REF" +
         std::to_string(n) + ".SFR', 1, 0, 1000, 0); UPDATE PatientSeriesInfo SET TAG_MaxImgInstanceNumber = "
         "TAG_MaxImgInstanceNumber + 1, TAG_ImageNumber = TAG_ImageNumber + 1 WHERE TAG_SeriesIndex = " + s +
         "; COMMIT;";
}

bool AddExamFile(ArchiveTree& tree, int32_t n) {
  HExamFileRecord file;
  file.TAG_PatientIndex = tree.exam.basic->TAG_PatientIndex;
  file.TAG_StudyIndex = tree.exam.study->TAG_StudyIndex;
  file.TAG_SeriesIndex = tree.exam.series->TAG_SeriesIndex;
  file.TAG_ExamFiles = "F" + std::to_string(n) + ".SFR";
  file.TAG_ImgType = 1;
  return tree.archives->AddExamFile(file);
}

void BM_AddExamFileThroughArchive(benchmark::State& state) {
  ArchiveTree tree("/tmp/hal-bench-archive-XXXXXX");
  if (!Usable(tree, state)) return;
  int32_t n = 0;
  for (auto _ : state)
    if (!AddExamFile(tree, ++n)) state.SkipWithError("AddExamFile failed");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddExamFileThroughArchive)->Unit(benchmark::kMicrosecond);

void BM_AddExamFileStatementsDirectly(benchmark::State& state) {  // reference
  ArchiveTree tree("/tmp/hal-bench-archive-XXXXXX");
  sqlite3* db = OpenDatabase(tree, SQLITE_OPEN_READWRITE, state);
  if (!db) return;
  int32_t n = 0;
  for (auto _ : state)
    if (sqlite3_exec(db, AddFileSql(tree.exam.series->TAG_SeriesIndex, ++n).c_str(), nullptr, nullptr, nullptr) !=
        SQLITE_OK)
      state.SkipWithError(sqlite3_errmsg(db));
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddExamFileStatementsDirectly)->Unit(benchmark::kMicrosecond);

void BM_AddExamFileBesideStatements(benchmark::State& state) {
  ArchiveTree tree("/tmp/hal-bench-archive-XXXXXX");
  sqlite3* db = OpenDatabase(tree, SQLITE_OPEN_READWRITE, state);
  if (!db) return;
  // Both add to the same series, each its own file names.
  int32_t n = 0, m = 0;
  bool ok = true;
  benchratio::Alternate(
      state, "AddExamFile", "its statements in-process", [&] { ok = AddExamFile(tree, ++n) && ok; },
      [&] {
        ok = sqlite3_exec(db, AddFileSql(tree.exam.series->TAG_SeriesIndex, ++m).c_str(), nullptr, nullptr,
                          nullptr) == SQLITE_OK &&
             ok;
      });
  sqlite3_close(db);
  if (!ok) state.SkipWithError("a save failed");
}
BENCHMARK(BM_AddExamFileBesideStatements)->Unit(benchmark::kMicrosecond);

void BM_AddExamFileStatementsInSqliteShell(benchmark::State& state) {  // reference
  ArchiveTree tree("/tmp/hal-bench-archive-XXXXXX");
  if (!Usable(tree, state)) return;
  int32_t n = 0;
  for (auto _ : state) {
    const std::string sql = AddFileSql(tree.exam.series->TAG_SeriesIndex, ++n);
    // The shell's answer to the SELECT goes nowhere.
    if (benchspawn::Run({"/usr/bin/sqlite3", "-cmd", ".output /dev/null", tree.DatabaseFile(), sql}) != 0)
      state.SkipWithError("sqlite3 failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddExamFileStatementsInSqliteShell)->Unit(benchmark::kMicrosecond);

// The large archive: made once through the archive (its schema), filled
// with plain statements in one transaction, then closed.
const ArchiveTree& LargeArchive() {
  static ArchiveTree tree("/tmp/hal-bench-large-XXXXXX");
  static const bool filled = [] {
    if (!tree.ready) return false;
    HPatientArchivesManager::Instance()->ReleaseArchives(tree.archives);
    tree.archives = nullptr;
    HPatientManager::ReleaseInstance();
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(tree.DatabaseFile().c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, "BEGIN; DELETE FROM ExamFiles; DELETE FROM PatientSeriesInfo; DELETE FROM "
                               "PatientStudyInfo; DELETE FROM PatientBasicInfo;",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt *patient = nullptr, *study = nullptr, *series = nullptr, *file = nullptr;
    ok = ok &&
         sqlite3_prepare_v2(db, "INSERT INTO PatientBasicInfo (TAG_PatientIndex, TAG_PatientID, TAG_PatientPath) "
                                "VALUES (?1, 'P' || ?1, 'P' || ?1)", -1, &patient, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db, "INSERT INTO PatientStudyInfo (TAG_StudyIndex, TAG_PatientIndex, TAG_StudyID, "
                                "TAG_StudyPath) VALUES (?1, ?1, 'S' || ?1, 'S' || ?1)", -1, &study,
                            nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db, "INSERT INTO PatientSeriesInfo (TAG_SeriesIndex, TAG_StudyIndex, TAG_PatientIndex, "
                                "TAG_SeriesID, TAG_SeriesPath, TAG_ExamStatus, TAG_ImageNumber) VALUES (?1, ?1, ?1, "
                                "'E' || ?1, 'E' || ?1, 0, ?2)", -1, &series, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db, "INSERT INTO ExamFiles (TAG_PatientIndex, TAG_StudyIndex, TAG_SeriesIndex, "
                                "TAG_ExamFiles, TAG_ImgType, TAG_InstanceNumber) VALUES (?1, ?1, ?1, 'F' || ?2 || "
                                "'.SFR', 1, ?2)", -1, &file, nullptr) == SQLITE_OK;
    for (int32_t p = 1; ok && p <= kPatients; ++p) {
      for (sqlite3_stmt* s : {patient, study, series}) {
        sqlite3_reset(s);
        sqlite3_bind_int(s, 1, p);
        if (s == series) sqlite3_bind_int(s, 2, kFilesPerExam);
        ok = ok && sqlite3_step(s) == SQLITE_DONE;
      }
      for (int32_t f = 0; ok && f < kFilesPerExam; ++f) {
        sqlite3_reset(file);
        sqlite3_bind_int(file, 1, p);
        sqlite3_bind_int(file, 2, f);
        ok = sqlite3_step(file) == SQLITE_DONE;
      }
    }
    for (sqlite3_stmt* s : {patient, study, series, file}) sqlite3_finalize(s);
    ok = ok && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
  }();
  tree.ready = filled;
  return tree;
}

void BM_OpenLargeArchive(benchmark::State& state) {
  const ArchiveTree& tree = LargeArchive();
  if (!Usable(tree, state)) return;
  for (auto _ : state) {
    HPatientArchives archives(kFolder);
    if (!archives.Open(nullptr)) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(archives.CountPatients());
  }
  state.SetLabel("2,000 patients, 200,000 files");
}
BENCHMARK(BM_OpenLargeArchive)->Unit(benchmark::kMillisecond);

void BM_CheckLargeArchiveFile(benchmark::State& state) {
  const ArchiveTree& tree = LargeArchive();
  if (!Usable(tree, state)) return;
  const std::string path = std::string(kFolder) + "\\PATIENTINFO.UDB";
  for (auto _ : state)
    if (!CheckPatientDatabaseFile(path.c_str(), true)) state.SkipWithError("check failed");
}
BENCHMARK(BM_CheckLargeArchiveFile)->Unit(benchmark::kMillisecond);

void BM_IntegrityCheckLargeArchive(benchmark::State& state) {  // reference
  sqlite3* db = OpenDatabase(LargeArchive(), SQLITE_OPEN_READONLY, state);
  if (!db) return;
  for (auto _ : state)
    if (sqlite3_exec(db, "PRAGMA integrity_check;", nullptr, nullptr, nullptr) != SQLITE_OK)
      state.SkipWithError(sqlite3_errmsg(db));
  sqlite3_close(db);
}
BENCHMARK(BM_IntegrityCheckLargeArchive)->Unit(benchmark::kMillisecond);

void BM_FileCheckBesideIntegrityCheck(benchmark::State& state) {
  sqlite3* db = OpenDatabase(LargeArchive(), SQLITE_OPEN_READONLY, state);
  if (!db) return;
  const std::string path = std::string(kFolder) + "\\PATIENTINFO.UDB";
  bool ok = true;
  benchratio::Alternate(
      state, "archive file check", "PRAGMA integrity_check",
      [&] { ok = CheckPatientDatabaseFile(path.c_str(), true) && ok; },
      [&] { ok = sqlite3_exec(db, "PRAGMA integrity_check;", nullptr, nullptr, nullptr) == SQLITE_OK && ok; });
  sqlite3_close(db);
  if (!ok) state.SkipWithError("a check failed");
}
BENCHMARK(BM_FileCheckBesideIntegrityCheck)->Unit(benchmark::kMillisecond);

}  // namespace

BENCH_RATIO_MAIN({"AddExamFile", "its statements in-process", "a save's file row beside its SQL", 0},
                 {"archive file check", "PRAGMA integrity_check", "200,000-file check beside integrity_check", 0})
