// A backup of 2,000 exam files (20 exams of 100 stills of 16 KiB) from the
// machine's patient archive to a USB-kind folder: the exams' files copied
// and their rows copied into the destination's database, one transaction
// per exam, beside cp -r of the same archive folder (files and database,
// no rows looked at). Each run writes into a new folder of its own; they
// all go with the drive tree at the end. The two alternate, three of each,
// for their ratio.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "BenchRatio.h"
#include "BenchSpawn.h"
#include "src/kernel/HInterrupt.h"
#include "zivudid/component/patient/HDBHostImp.h"
#include "zivudid/component/patient/HExamListSource.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/patient/HPatientTransfer.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/tasks/HTaskMng.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

constexpr const char* kOwn = "D:\\T7\\PATIENTDATA";
// 16 << 10 is 16,384 bytes a file, so the archive holds 20 * 100 * 16,384 = 32,768,000 bytes of
// pictures.
constexpr int kExams = 20, kFilesPerExam = 100, kFileBytes = 16 << 10;

// A drive tree with the machine's archive of 2,000 files.
struct Archive {
  std::string root;
  std::vector<HExamNodeData> exams;
  // Each failing step returns early and leaves exams short of kExams, which is how Ready() learns
  // of it; nothing is thrown or printed here. When mkdtemp fails, root stays empty and the
  // destructor removes nothing.
  Archive() {
    char name[] = "/tmp/patient-transfer-XXXXXX";
    if (!mkdtemp(name)) return;
    root = name;
    std::filesystem::create_directories(root + "/D/T7/PATIENTDATA");
    std::filesystem::create_directories(root + "/F");
    // The root comes first because the D: and F: paths used from here on stand for the D and F
    // folders made above in this tree; ToHost below turns such a path into one std::ofstream can
    // open.
    HHostPath::SetRoot(root);
    RecordApplicationThread();
    InstallDatabaseHost();
    PatientDataSettings::Instance().patientDataFolder = kOwn;
    HDrvSymbol::Instance().SetDriveKind('F', DRIVE_USB);
    HDrvSymbol::Instance().SetMounted('F', true);
    GetTaskMng()->StartWorker(false, nullptr);
    HPatientArchives* own = HPatientArchivesManager::Instance()->GetDefaultArchives(nullptr);
    if (!own) return;
    const std::string bytes(kFileBytes, 'k');
    for (int e = 0; e < kExams; ++e) {
      HPatientRecord record;
      record.basic->TAG_PatientID = "VET-" + std::to_string(e);
      record.study->TAG_StudyID = "1.2." + std::to_string(e);
      record.series->TAG_SeriesID = "1.2." + std::to_string(e) + ".1";
      if (!own->AddExam(record, nullptr)) return;
      // The key is made after AddExam has taken the record, and its patient, study and series
      // indexes then tie each file row to this exam.
      const HPatientQueryRecord key = MakeQueryRecord(record);
      std::string folder, host;
      if (!own->GetSeriesFolder(key, folder) || !HHostPath::ToHost(folder, host)) return;
      for (int f = 0; f < kFilesPerExam; ++f) {
        HExamFileRecord file;
        file.TAG_PatientIndex = key.patientIndex;
        file.TAG_StudyIndex = key.studyIndex;
        file.TAG_SeriesIndex = key.seriesIndex;
        file.TAG_ExamFiles = "IMG" + std::to_string(f) + ".SFR";
        file.TAG_ImgType = 1;
        if (!own->AddExamFile(file)) return;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the exam is read back or copied.
        std::ofstream(host + "/" + file.TAG_ExamFiles, std::ios::binary) << bytes;
      }
      // The exam is read back only once its 100 file rows are in. Getting here 20 times is what
      // makes the archive ready.
      exams.push_back(HExamListSource(own).GetExam(key.seriesIndex));
    }
  }
  // The worker is stopped before the archives are released and the tree is deleted, so no task
  // still runs on files that are going away. The error_code form of remove_all reports a failure
  // there instead of throwing it out of a destructor.
  ~Archive() {
    GetTaskMng()->StopWorker(false);
    DestroyTaskMng();
    HPatientArchivesManager::ReleaseInstance();
    std::error_code ignored;
    if (!root.empty()) std::filesystem::remove_all(root, ignored);
  }
  bool Ready() const { return exams.size() == size_t(kExams); }
};

// Built on the first call and shared by the three benchmarks, which each call it ahead of their
// loop, so making the 2,000 files is not timed. It is destroyed at program exit.
Archive& TheArchive() {
  static Archive archive;
  return archive;
}

// One backup into a folder of its own; false when it failed.
bool Backup(Archive& archive) {
  // The counter lives across benchmarks: when all run in order, BM_PatientBackup writes RUN0 to
  // RUN2 and BM_BackupBesideCp goes on from RUN3, so no backup meets the files of an earlier one.
  static int run = 0;
  const std::string to = "F:\\T7\\RUN" + std::to_string(run++);
  HTaskObject* task = nullptr;
  // The && keeps task from being read when the start fails, as it may still be null then.
  return StartPatientTransfer({kOwn, archive.exams}, to, false, nullptr, &task) && task->GetState() == TASK_SUCCESS;
}

bool CopyRecursive(Archive& archive) {
  static int run = 0;
  // The target must not exist yet: cp -r into an existing folder would put the copy one level
  // deeper, inside it. The numbered name makes CP0, CP1 and so on the copy itself.
  const std::string to = archive.root + "/F/CP" + std::to_string(run++);
  return benchspawn::Run({"/bin/cp", "-r", archive.root + "/D/T7/PATIENTDATA", to}) == 0;
}

void BM_PatientBackup(benchmark::State& state) {
  Archive& archive = TheArchive();
  if (!archive.Ready()) return state.SkipWithError("the archive could not be made");
  for (auto _ : state)
    if (!Backup(archive)) state.SkipWithError("the backup failed");
  // Items are files: three iterations give 3 * 20 * 100 = 6,000 items and 98,304,000 bytes.
  // iterations() is 64 bits wide, so the products are too.
  state.SetItemsProcessed(state.iterations() * kExams * kFilesPerExam);
  state.SetBytesProcessed(state.iterations() * kExams * kFilesPerExam * int64_t(kFileBytes));
}
BENCHMARK(BM_PatientBackup)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CpRecursive(benchmark::State& state) {
  Archive& archive = TheArchive();
  if (!archive.Ready()) return state.SkipWithError("the archive could not be made");
  for (auto _ : state)
    if (!CopyRecursive(archive)) state.SkipWithError("cp failed");
  state.SetItemsProcessed(state.iterations() * kExams * kFilesPerExam);
  state.SetBytesProcessed(state.iterations() * kExams * kFilesPerExam * int64_t(kFileBytes));
}
// cp works in a child process, whose processor time the benchmark's default clock does not see;
// wall time counts it, and the backup is measured the same way.
BENCHMARK(BM_CpRecursive)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BackupBesideCp(benchmark::State& state) {
  Archive& archive = TheArchive();
  if (!archive.Ready()) return state.SkipWithError("the archive could not be made");
  // The call stands before && ok in both lambdas, so a side still runs after an earlier failure
  // and the two stay paired. With ok first, a failed round would turn the later ones into empty
  // timings.
  bool ok = true;
  benchratio::Alternate(
      state, "backup of 2,000 files", "cp -r of the archive", [&] { ok = Backup(archive) && ok; },
      [&] { ok = CopyRecursive(archive) && ok; });
  if (!ok) state.SkipWithError("the backup or cp failed");
}
BENCHMARK(BM_BackupBesideCp)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The first two strings are the names passed to Alternate and must match them exactly, as the
// recorded times are looked up by name.
BENCH_RATIO_MAIN({"backup of 2,000 files", "cp -r of the archive", "patient backup beside cp -r", 0})
