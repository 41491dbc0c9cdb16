#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "PatientTestSupport.h"
#include "zivudid/component/patient/HExamListSource.h"
#include "zivudid/component/patient/HPatTeleArchivesMng.h"
#include "zivudid/component/patient/database/HDBSession.h"

namespace {

// The archive's settings as a case changes them, put back when it ends.
struct SettingsKept {
  PatientDataSettings kept = PatientDataSettings::Instance();
  ~SettingsKept() { PatientDataSettings::Instance() = kept; }
};

class ArchiveRows : public PatientTest {
 protected:
  void SetUp() override {
    PatientTest::SetUp();
    archives = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
    ASSERT_NE(archives, nullptr);
  }
  void TearDown() override {
    if (archives) HPatientArchivesManager::Instance()->ReleaseArchives(archives);
    PatientTest::TearDown();
  }
  // A new exam of the animal, dated minutes after noon.
  HPatientQueryRecord AddExam(const char* id, int32_t minutes, int32_t studyIndex = 0) {
    HPatientRecord record = Patient(id);
    // A further series joins its study as the archive holds it.
    if (studyIndex > 0) {
      EXPECT_TRUE(archives->LoadStudy(studyIndex, record));
    }
    record.study->TAG_StudyID = std::string(id) + ".1";
    record.series->TAG_SeriesID = std::string(id) + "." + std::to_string(minutes);
    record.series->TAG_SeriesDateTime = int64_t{minutes} * 60000;
    EXPECT_TRUE(archives->AddExam(record, &reporter)) << id;
    return MakeQueryRecord(record);
  }
  HExamFileRecord File(const HPatientQueryRecord& key, const std::string& name, int32_t type, int64_t length = 0) {
    HExamFileRecord file;
    file.TAG_PatientIndex = key.patientIndex;
    file.TAG_StudyIndex = key.studyIndex;
    file.TAG_SeriesIndex = key.seriesIndex;
    file.TAG_ExamFiles = name;
    file.TAG_ImgType = type;
    file.TAG_ExamFileLength = length;
    return file;
  }
  bool DeleteAlone(const HPatientQueryRecord& key) {
    return archives->BeginTransaction() && archives->DeleteExamPermanently(key) && archives->EndTransaction(true);
  }

  HPatientArchives* archives = nullptr;
};

TEST_F(ArchiveRows, ARegisteredIdKeepsItsRowAndOnlyNewExamsMoveTheCountsAndWarn) {
  SettingsKept kept;
  PatientDataSettings::Instance().patientLimit = 2;
  EXPECT_EQ(archives->GetPatientCount(), 0);
  const HPatientQueryRecord first = AddExam("VET-1", 1);
  EXPECT_EQ(archives->GetPatientCount(), 1);

  // A record read elsewhere carries another archive's index: the ID's own
  // row is updated, and no other animal's.
  const HPatientQueryRecord other = AddExam("VET-2", 2);
  EXPECT_EQ(reporter.warnings.size(), 1u) << "the second animal reaches the limit of two";
  HPatientRecord stale = Patient("VET-1", "Renamed");
  stale.basic->TAG_PatientIndex = other.patientIndex;
  stale.study->TAG_StudyID = "VET-1.9";
  stale.series->TAG_SeriesID = "VET-1.9.1";
  ASSERT_TRUE(archives->AddExam(stale, &reporter));
  EXPECT_EQ(stale.basic->TAG_PatientIndex, first.patientIndex);
  EXPECT_EQ(Sql("SELECT TAG_PatientID, TAG_PatientsLastName FROM PatientBasicInfo ORDER BY TAG_PatientIndex;"),
            "VET-1|Renamed\nVET-2|\n");
  EXPECT_EQ(archives->GetPatientCount(), 2);

  // A second series of a study is no new exam: nothing counted, no warning.
  reporter.warnings.clear();
  AddExam("VET-2", 3, other.studyIndex);
  EXPECT_EQ(archives->CountSeriesOfStudy(other.studyIndex), 2);
  EXPECT_EQ(archives->GetPatientCount(), 2);
  EXPECT_TRUE(reporter.warnings.empty());

  // The last exam of an animal takes its row and the count with it.
  ASSERT_TRUE(DeleteAlone(first));
  EXPECT_EQ(archives->GetPatientCount(), 2) << "VET-1 still has its renamed exam";
  HPatientQueryRecord renamed = MakeQueryRecord(stale);
  ASSERT_TRUE(DeleteAlone(renamed));
  EXPECT_EQ(archives->GetPatientCount(), 1);
  EXPECT_EQ(Sql("SELECT count(*) FROM PatientBasicInfo;"), "1\n");
  EXPECT_EQ(archives->CountPatients(), archives->GetPatientCount());

  // Counting exams instead.
  PatientDataSettings::Instance().countPatients = false;
  EXPECT_EQ(archives->CountExams(), 2);
  const HPatientQueryRecord third = AddExam("VET-3", 4);
  EXPECT_EQ(archives->GetExamCount(), 3);
  ASSERT_TRUE(DeleteAlone(third));
  EXPECT_EQ(archives->GetExamCount(), 2);
}

TEST_F(ArchiveRows, SavedFilesCountByKindAndEachSaveOrDeletionClearsTheBackedUpAndStoredFlags) {
  const HPatientQueryRecord key = AddExam("VET-F", 1);
  std::string folder;
  ASSERT_TRUE(archives->GetSeriesFolder(key, folder));
  const std::string flags = "SELECT TAG_IsBackedUp, TAG_StoreClientStatus FROM PatientSeriesInfo;";
  const std::string counts = "SELECT TAG_ImageNumber, TAG_ClipNumber, TAG_MaxImgInstanceNumber FROM PatientSeriesInfo;";
  struct Case {
    const char* name;
    int32_t type;
    const char* counts;  // images, clips, next instance number after it
  };
  const Case cases[] = {
      {"A.BMP", 1, "1|0|1\n"},   {"B.SFR", 42, "2|0|2\n"}, {"C.MFR", 2, "2|1|3\n"},
      {"D.AVI", 17, "2|2|4\n"},  {"E.CIN", 23, "2|3|5\n"}, {"F.RTF", 28, "2|3|5\n"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(archives->SetSeriesFlags(key.seriesIndex, -1, 1, 1, true));
    EXPECT_EQ(Sql(flags), "1|1\n");
    HExamFileRecord file = File(key, c.name, c.type);
    ASSERT_TRUE(archives->AddExamFile(file)) << c.name;
    EXPECT_EQ(Sql(flags), "0|0\n") << c.name;
    EXPECT_EQ(Sql(counts), c.counts) << c.name;
    root.WriteFile(folder + "\\" + c.name, "bytes");
  }
  EXPECT_EQ(Sql("SELECT group_concat(TAG_InstanceNumber) FROM ExamFiles;"), "0,1,2,3,4,5\n");
  int32_t images = 0, clips = 0;
  ASSERT_TRUE(archives->GetImageAndClipCount(key.seriesIndex, images, clips));
  EXPECT_EQ(images * 10 + clips, 23);

  // A deletion lowers the counter of the file's kind only.
  ASSERT_TRUE(archives->SetSeriesFlags(key.seriesIndex, 3, 1, 1, true));
  EXPECT_TRUE(archives->DeleteExamFiles(key, {folder + "\\D.AVI", folder + "\\F.RTF"}));
  EXPECT_EQ(Sql(counts + flags + "SELECT TAG_ExamStatus FROM PatientSeriesInfo;"), "2|2|5\n0|0\n3\n");
  EXPECT_FALSE(std::filesystem::exists(root.Host(folder + "\\D.AVI")));
  EXPECT_TRUE(std::filesystem::exists(root.Host(folder + "\\E.CIN")));
  EXPECT_FALSE(archives->DeleteExamFileByPath(key.seriesIndex, folder + "\\NONE.BMP")) << "no row";
}

TEST_F(ArchiveRows, EditedDatesAndTimesAreStoredAsMillisecondsAndComeBackAsTheSamePairs) {
  struct Case {
    int32_t day;
    int32_t ms;  // of the day
    const char* stored;
  };
  const Case cases[] = {
      {45000, 43200000, "3888043200000"},  // noon: d x 86400000 + 43200000
      {45001, 86399999, "3888172799999"},  // the day's last millisecond stays on that day
      {0, 0, "0"},
  };
  for (const Case& c : cases) {
    const std::string id = "VET-DT" + std::to_string(c.day);
    HPatientRecord record = Patient(id.c_str());
    record.study->studyDateTime = HDateTime(HDate(c.day), HTime(c.ms));
    record.series->seriesDateTime = HDateTime(HDate(c.day), HTime(c.ms));
    record.ToStoredDateTimes();
    ASSERT_TRUE(archives->AddExam(record, &reporter)) << id;
    const HPatientQueryRecord key = MakeQueryRecord(record);
    HExamFileRecord file = File(key, id + ".BMP", 1);
    file.savedDateTime = HDateTime(HDate(c.day), HTime(c.ms));
    file.ToStoredDateTime();
    ASSERT_TRUE(archives->AddExamFile(file)) << id;
    EXPECT_EQ(Sql("SELECT s.TAG_StudyDateTime, e.TAG_SeriesDateTime, f.TAG_ImgSavedDateTime FROM PatientStudyInfo s"
                  " JOIN PatientSeriesInfo e USING (TAG_StudyIndex) JOIN ExamFiles f USING (TAG_SeriesIndex)"
                  " WHERE e.TAG_SeriesIndex=" + std::to_string(key.seriesIndex) + ";"),
              std::string(c.stored) + "|" + c.stored + "|" + c.stored + "\n")
        << id;

    HPatientRecord loaded;
    ASSERT_TRUE(archives->LoadStudy(key.studyIndex, loaded));
    ASSERT_TRUE(archives->LoadSeries(key.seriesIndex, loaded));
    HExamFileRecord loadedFile;
    ASSERT_TRUE(archives->LoadExamFileRecord(key, file.TAG_ExamFiles.c_str(), loadedFile));
    FromStoredDateTime(loaded.study.fields);
    FromStoredDateTime(loaded.series.fields);
    FromStoredDateTime(loadedFile);
    for (const HDateTime& pair : {loaded.study->studyDateTime, loaded.series->seriesDateTime, loadedFile.savedDateTime}) {
      EXPECT_EQ(pair.date.DayNumber(), c.day) << id;
      EXPECT_EQ(pair.time.Milliseconds(), c.ms) << id;
    }
  }
}

TEST_F(ArchiveRows, LookupsFindSeriesByTimeStudyAndOrderAndMeasureTheirFiles) {
  const HPatientQueryRecord early = AddExam("VET-L", 10);
  const HPatientQueryRecord late = AddExam("VET-L", 30, early.studyIndex);
  const HPatientQueryRecord middle = AddExam("VET-L", 20, early.studyIndex);
  const HPatientQueryRecord quoted = AddExam("VET-'Q", 40);

  int32_t study = 0, series = 0;
  ASSERT_TRUE(archives->FindSeriesAtTime(early.patientIndex, 20 * 60000, study, series));
  EXPECT_EQ(series, middle.seriesIndex);
  EXPECT_EQ(study, early.studyIndex);
  EXPECT_FALSE(archives->FindSeriesAtTime(early.patientIndex, 25 * 60000, study, series));
  EXPECT_FALSE(archives->FindSeriesAtTime(quoted.patientIndex, 20 * 60000, study, series)) << "another animal's";

  std::vector<HPatientQueryRecord> keys;
  EXPECT_EQ(archives->ListSeriesOfStudy(early.studyIndex, keys), 3);
  EXPECT_EQ(keys.size(), 3u);
  EXPECT_EQ(archives->CountSeriesOfStudy(early.studyIndex), 3);
  EXPECT_EQ(archives->CountStudiesOfPatient(early.patientIndex), 1);
  EXPECT_EQ(archives->CountStudiesOfPatient(0), 0);

  EXPECT_EQ(archives->GetLatestSeries(early.patientIndex), late.seriesIndex);
  int32_t previous = late.seriesIndex;
  ASSERT_TRUE(archives->GetPreviousSeries(early.patientIndex, previous));
  EXPECT_EQ(previous, middle.seriesIndex);
  ASSERT_TRUE(archives->GetPreviousSeries(early.patientIndex, previous));
  EXPECT_EQ(previous, early.seriesIndex);
  EXPECT_FALSE(archives->GetPreviousSeries(early.patientIndex, previous)) << "nothing before the first";
  previous = 0;
  ASSERT_TRUE(archives->GetPreviousSeries(early.patientIndex, previous));
  EXPECT_EQ(previous, late.seriesIndex) << "without a series: the latest";

  // Study IDs under other animals; the quote is a value, not SQL.
  EXPECT_EQ(archives->FindStudyOfOtherPatient("VET-'Q", "VET-L.1"), early.studyIndex);
  EXPECT_EQ(archives->FindStudyOfOtherPatient("VET-L", "VET-L.1"), 0);
  EXPECT_EQ(archives->FindStudyOfOtherPatient("VET-L", "VET-'Q.1"), quoted.studyIndex);
  EXPECT_EQ(archives->FindStudyOfOtherPatient("VET-L", ""), 0);

  // Sizes: the rows' lengths in whole kilobytes, else the folder's.
  for (const auto& [name, length] : {std::pair{"B.BMP", int64_t{2000}}, std::pair{"A.BMP", int64_t{1000}}}) {
    HExamFileRecord file = File(early, name, 1, length);
    ASSERT_TRUE(archives->AddExamFile(file));
  }
  EXPECT_EQ(archives->GetExamFilesSize(early), 2.0);
  std::vector<HExamFileRecord> records;
  std::vector<std::string> paths;
  EXPECT_EQ(archives->GetSeriesFileRecords(early, records, paths), 2);
  std::string folder;
  ASSERT_TRUE(archives->GetSeriesFolder(early, folder));
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0], folder + "\\B.BMP") << "by instance number";
  EXPECT_EQ(folder.rfind(std::string(kFolder) + "\\" + archives->GetPatientPath(early.patientIndex) + "\\", 0), 0u);
  EXPECT_EQ(archives->GetPatientPath(0), "");
  HExamFileRecord unsized = File(late, "C.BMP", 1);
  ASSERT_TRUE(archives->AddExamFile(unsized));
  ASSERT_TRUE(archives->GetSeriesFolder(late, folder));
  root.WriteFile(folder + "\\C.BMP", std::string(4096, 'x'));
  EXPECT_EQ(archives->GetExamFilesSize(late), 4.0) << "measured in its folder";
  HPatientQueryRecord none;
  EXPECT_EQ(archives->GetExamFilesSize(none), 0.0);

  int32_t status = -1;
  ASSERT_TRUE(archives->SetSeriesStoreClientStatus(late.seriesIndex, 1));
  ASSERT_TRUE(archives->GetStoreClientStatus(late.seriesIndex, status));
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(archives->GetStoreClientStatus(0, status));

  // The peer's UID is stored as sent, whatever it holds.
  const char* uid = "1.2'); DROP TABLE ExamFiles; --";
  ASSERT_TRUE(archives->SetMppsInstanceUid(late.seriesIndex, uid));
  EXPECT_EQ(Sql("SELECT TAG_MPPSSOPInstanceUID FROM PatientSeriesInfo WHERE TAG_SeriesIndex = " +
                std::to_string(late.seriesIndex) + "; SELECT count(*) FROM ExamFiles;"),
            std::string(uid) + "\n3\n");
}

TEST_F(ArchiveRows, OneFolderIsOneArchiveHoweverSpeltAndAWholeHoldKeepsOtherThreadsOut) {
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  for (const char* spelt : {"d:\\t7\\patientdata\\", "D:\\T7\\PatientData\\\\"}) {
    HPatientArchives* same = manager->GetArchives(spelt, &reporter);
    EXPECT_EQ(same, archives) << spelt;
    manager->ReleaseArchives(same);
  }
  // Held whole by another thread: not a patient-data folder to anyone else
  // until let go, whatever spelling the holder used.
  std::thread([&] { EXPECT_TRUE(manager->GetExamLockMng().LockArchive("D:\\T7\\PATIENTDATA")); }).join();
  EXPECT_FALSE(HPatientArchivesManager::IsArchivesFolder("d:\\t7\\patientdata\\"));
  EXPECT_EQ(manager->GetArchivesByPath(kFolder, &reporter), nullptr);
  EXPECT_TRUE(manager->GetExamLockMng().UnlockArchive("D:\\T7\\PATIENTDATA", true));
  EXPECT_TRUE(HPatientArchivesManager::IsArchivesFolder(kFolder));
  // A drive's DICOMDIR likewise.
  root.WriteFile("F:\\DICOMDIR", "x");
  EXPECT_TRUE(HPatientArchivesManager::IsDicomDirPath("f:\\anything"));
  std::thread([&] { manager->GetExamLockMng().LockArchive("F:"); }).join();
  EXPECT_FALSE(HPatientArchivesManager::IsDicomDirDrive('f'));
  EXPECT_FALSE(HPatientArchivesManager::IsDicomDirPath(""));
  manager->GetExamLockMng().UnlockArchive("F:", true);
}

// Two threads at work on one folder at once: each gets an archives of its
// own (its own session), reads what is there while the other writes, and
// every row both wrote arrives; counts taken after a copy reach the other
// thread's archives.
TEST_F(ArchiveRows, TwoThreadsWorkOnOneFolderAtOnceEachThroughItsOwnArchives) {
  SettingsKept kept;
  PatientDataSettings::Instance().countPatients = true;
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  const HPatientQueryRecord key = AddExam("VET-T", 1);
  std::string folder;
  ASSERT_TRUE(archives->GetSeriesFolder(key, folder));
  constexpr int kRounds = 60;
  auto work = [&](HPatientArchives* own, const std::string& prefix) -> std::string {
    for (int i = 0; i < kRounds; ++i) {
      std::string seen;
      if (!own->GetSeriesFolder(key, seen) || seen != folder) return "round " + std::to_string(i) + ": folder " + seen;
      if (own->FindPatientIndex("VET-T") != key.patientIndex) return "round " + std::to_string(i) + ": patient";
      HExamFileRecord file = File(key, prefix + std::to_string(i) + ".SFR", 1);
      if (!own->AddExamFile(file)) return "round " + std::to_string(i) + ": file row";
    }
    return "";
  };
  HPatientArchives* theirs = nullptr;
  HPatientArchives* theirsAgain = nullptr;
  std::string theirFault = "never ran";
  int32_t theirCount = -1;
  std::promise<void> worked, synced;
  std::thread other([&] {
    theirs = manager->GetDefaultArchives(nullptr);
    theirsAgain = manager->GetArchives("d:\\t7\\patientdata", nullptr);
    theirFault = theirs ? work(theirs, "B") : "no archives";
    worked.set_value();
    synced.get_future().wait();
    if (theirs) theirCount = theirs->GetPatientCount();
    manager->ReleaseArchives(theirsAgain);
    manager->ReleaseArchives(theirs);
  });
  const std::string ourFault = work(archives, "A");
  worked.get_future().wait();
  AddExam("VET-U", 2);
  manager->SyncCounters(nullptr, archives);
  synced.set_value();
  other.join();
  EXPECT_NE(theirs, archives);
  EXPECT_EQ(theirsAgain, theirs) << "one thread, one archives of the folder";
  EXPECT_EQ(ourFault, "");
  EXPECT_EQ(theirFault, "");
  EXPECT_EQ(theirCount, 2);
  EXPECT_EQ(Sql("SELECT count(*) FROM ExamFiles; PRAGMA integrity_check;"), std::to_string(2 * kRounds) + "\nok\n");
}

// A read over a filter hands the output its rows in the output's order,
// between its beginning and its end, and no more than asked for; the
// archive reads on afterwards.
TEST_F(ArchiveRows, AQueryHandsTheOutputItsRowsInItsOrderUpToTheMaximum) {
  for (const char* id : {"VET-B", "VET-C", "VET-A"}) AddExam(id, 1);
  struct Ids : HPatientInfoOutput {
    Ids() {
      reader.SetOwnCursor(true);
      GetProperties()->AddOrderByAsc("TAG_PatientID");
    }
    void BeginRows() override { seen += "["; }
    void AddRow() override { seen += row.TAG_PatientID + " "; }
    void EndRows() override { seen += "]"; }
    HObjectReader* GetRowReader() override { return &reader; }
    HExamNodeData row;
    HObjectReader reader{PatientBrowserColumns(), kPatientBrowserColumnCount, &row};
    std::string seen;
  };
  HPatientFilter onlyC;
  onlyC.GetExpression()->AddAnd(MakeCharEqual("TAG_PatientID", "VET-C"));
  const struct {
    HPatientFilter* filter;
    int32_t maximum, handed;
    const char* seen;
  } rows[] = {{nullptr, -1, 3, "[VET-A VET-B VET-C ]"}, {nullptr, 2, 2, "[VET-A VET-B ]"},
              {nullptr, 0, 0, "[]"},                      {&onlyC, -1, 1, "[VET-C ]"}};
  for (const auto& row : rows) {
    Ids output;
    EXPECT_EQ(archives->QueryInto(row.filter, &output, row.maximum), row.handed) << row.seen;
    EXPECT_EQ(output.seen, row.seen);
    EXPECT_GT(archives->FindPatientIndex("VET-C"), 0) << row.seen;
  }
}

TEST_F(ArchiveRows, HistoryRowsGiveTheMeasuredSeriesNewestFirstAndTheirDataIdsOnce) {
  const HPatientQueryRecord first = AddExam("VET-H", 10);
  const HPatientQueryRecord second = AddExam("VET-H", 20, first.studyIndex);
  const HPatientQueryRecord unmeasured = AddExam("VET-H", 30, first.studyIndex);
  const HPatientQueryRecord other = AddExam("VET-O", 40);
  std::string rows;
  // series, qualifier, data id, data item, result number
  const std::tuple<const HPatientQueryRecord*, const char*, int32_t, int32_t, int32_t> history[] = {
      {&first, "OB", 1, 0, 0},    {&first, "OB", 2, 8, 0},     {&second, "OB", 1, 0, 1}, {&second, "OB", 3, 0, -1},
      {&second, "OB", 4, 0, -2},  {&second, "CA", 5, 0, 0},    {&unmeasured, "OB", 6, 5, 0}, {&other, "OB", 7, 0, 0},
  };
  for (const auto& [key, qualifier, dataId, item, result] : history)
    rows += "INSERT INTO HistMeasTable (TAG_PatientIndex, TAG_StudyIndex, TAG_SeriesIndex, Qualifier, DataId, "
            "DataItemId, ResultNo) VALUES (" + std::to_string(key->patientIndex) + "," +
            std::to_string(key->studyIndex) + "," + std::to_string(key->seriesIndex) + ",'" + qualifier + "'," +
            std::to_string(dataId) + "," + std::to_string(item) + "," + std::to_string(result) + ");";
  Sql(rows);
  HExamDataBase* history_ = archives->GetExamTable();
  const HPatientQueryRecord empty = AddExam("VET-E", 50);
  EXPECT_TRUE(history_->HasHistoryMeasurements(0, first.seriesIndex));
  EXPECT_TRUE(history_->HasHistoryMeasurements(0, unmeasured.seriesIndex)) << "rows of its own, if no result";
  EXPECT_FALSE(history_->HasHistoryMeasurements(0, empty.seriesIndex));
  EXPECT_FALSE(history_->HasHistoryMeasurements(0, 0));
  HPatientRecord performed;
  ASSERT_TRUE(archives->LoadSeries(empty.seriesIndex, performed));
  performed.series->TAG_ExamStatus = 3;
  archives->SetCurrentSeries(performed);
  EXPECT_TRUE(history_->HasHistoryMeasurements(0, empty.seriesIndex)) << "the exam being performed";

  std::vector<int64_t> dates{99};
  EXPECT_EQ(history_->GetHistorySeriesDates(0, dates), 0);
  EXPECT_EQ(dates, std::vector<int64_t>{99}) << "left alone without a patient";
  EXPECT_EQ(history_->GetHistorySeriesDates(first.patientIndex, dates), 2);
  EXPECT_EQ(dates, (std::vector<int64_t>{20 * 60000, 10 * 60000}));

  std::vector<int32_t> ids;
  EXPECT_EQ(history_->QueryHistoryDataIds(first.patientIndex, "OB", ids, 0), 2);
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(history_->QueryHistoryDataIds(first.patientIndex, "OB", ids, second.seriesIndex), 1);
  EXPECT_EQ(ids, std::vector<int32_t>{1});
  EXPECT_EQ(history_->QueryHistoryDataIds(first.patientIndex, "CA'", ids, 0), 0);
}

// A measured item's kept values come with their series' dates, oldest
// series first, only for the patient, data id and qualifier asked.
TEST_F(ArchiveRows, HistoryValuesOfOneItemComeWithTheirSeriesDatesOldestFirst) {
  const HPatientQueryRecord later = AddExam("VET-V", 30);
  const HPatientQueryRecord earlier = AddExam("VET-V", 10, later.studyIndex);
  const HPatientQueryRecord other = AddExam("VET-W", 20);
  std::string rows;
  // series, qualifier, data id, unit, value, data item, result number
  const std::tuple<const HPatientQueryRecord*, const char*, int32_t, int32_t, const char*, int32_t, int32_t> history[] = {
      {&earlier, "OB", 7, 101, "4.5", 0, 0}, {&later, "OB", 7, 101, "5.25", 0, 1}, {&later, "OB", 7, 102, "x", 8, -1},
      {&later, "OB", 8, 101, "9", 0, 0},     {&later, "CA", 7, 101, "3", 0, 0},    {&other, "OB", 7, 101, "1", 0, 0},
  };
  for (const auto& [key, qualifier, dataId, unit, value, item, result] : history)
    rows += "INSERT INTO HistMeasTable (TAG_PatientIndex, TAG_StudyIndex, TAG_SeriesIndex, Qualifier, DataId, Unit, "
            "Value, DataItemId, ResultNo) VALUES (" + std::to_string(key->patientIndex) + "," +
            std::to_string(key->studyIndex) + "," + std::to_string(key->seriesIndex) + ",'" + qualifier + "'," +
            std::to_string(dataId) + "," + std::to_string(unit) + ",'" + value + "'," + std::to_string(item) + "," +
            std::to_string(result) + ");";
  Sql(rows);
  HExamDataBase* history_ = archives->GetExamTable();
  std::vector<HExamDataBase::HistoryValue> values;
  const auto text = [&] {
    std::string out;
    for (const HExamDataBase::HistoryValue& v : values)
      out += std::to_string(v.rowId) + "|" + std::to_string(v.seriesIndex) + "|" + std::to_string(v.unit) + "|" +
             v.value + "|" + std::to_string(v.dataItemId) + "|" + std::to_string(v.resultNo) + "|" +
             std::to_string(v.seriesDateTime) + "\n";
    return out;
  };
  ASSERT_TRUE(history_->QueryHistoryValues(later.patientIndex, "OB", 7, values));
  // What the shell reads from the same rows, by its own join.
  EXPECT_EQ(text(), Sql("SELECT h.rowid, h.TAG_SeriesIndex, Unit, Value, DataItemId, ResultNo, s.TAG_SeriesDateTime "
                        "FROM HistMeasTable h JOIN PatientSeriesInfo s USING (TAG_SeriesIndex) WHERE h.TAG_PatientIndex = " +
                        std::to_string(later.patientIndex) + " AND DataId = 7 AND Qualifier = 'OB' "
                        "ORDER BY h.TAG_SeriesIndex, h.rowid;"));
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0].seriesIndex, later.seriesIndex) << "series order, not date order";
  EXPECT_EQ(values[0].seriesDateTime, 30 * 60000);
  EXPECT_EQ(values[2].seriesIndex, earlier.seriesIndex);
  EXPECT_EQ(values[2].value, "4.5");

  ASSERT_TRUE(history_->QueryHistoryValues(later.patientIndex, "OB", 7, values, later.seriesIndex));
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].seriesIndex, earlier.seriesIndex);
  // An outside qualifier is a value, never part of the statement.
  EXPECT_TRUE(history_->QueryHistoryValues(later.patientIndex, "OB' OR '1'='1", 7, values));
  EXPECT_TRUE(values.empty());
  values.resize(1);
  EXPECT_FALSE(history_->QueryHistoryValues(0, "OB", 7, values));
  EXPECT_TRUE(values.empty()) << "none without a patient";
}

// The converted-database list checks its own file by its version and
// machine; what it refuses it leaves as it was.
TEST_F(PatientTest, TheConvertedDatabaseListIsCheckedByItsVersionAndMachine) {
  struct Case {
    int32_t version;
    bool readOnly;
    const char* machine;
    bool taken;
    int32_t versionAfter;
  };
  const Case cases[] = {
      {0, false, nullptr, true, 10000},   {9999, false, "T7", true, 10000}, {10000, false, "T7", true, 10000},
      {9999, false, "T9", false, 9999},   {10001, false, "T7", false, 10001}, {9999, true, "T7", false, 9999},
      {10000, true, "T7", true, 10000},
  };
  int32_t n = 0;
  for (const Case& c : cases) {
    const std::string path = "D:\\list" + std::to_string(n++) + ".PID";
    const std::string host = root.Host(path);
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    std::string sql = "PRAGMA user_version=" + std::to_string(c.version) + ";";
    if (c.machine)
      sql += "CREATE TABLE PatientDBVersion (MachineType,FileType,FileStrType,FileDescription,PatientDBVersion);"
             "INSERT INTO PatientDBVersion VALUES ('" + std::string(c.machine) + "',21,'.PID','PatientDBVersion',10020);"
             "INSERT INTO PatientDBVersion VALUES ('" + std::string(c.machine) + "',21,'.PID','TeleArchivesList',9999);"
             "CREATE TABLE TeleArchivesList (MD5Code,FilePath,FileCreateDate,FileLength);";
    ASSERT_EQ(RunProgram({"sqlite3", host, sql}).status, 0);
    {
      std::unique_ptr<HDBSession> session = c.readOnly ? std::make_unique<HDBSession>(path.c_str(), nullptr, HDBSession::kReadOnly)
                                                       : std::make_unique<HDBSession>(path.c_str());
      ASSERT_TRUE(session->IsOpen()) << path;
      HPatTeleArchivesMaintenance maintenance(session.get());
      EXPECT_EQ(maintenance.CheckVersion(), c.taken) << c.version << " " << (c.machine ? c.machine : "-");
    }
    EXPECT_EQ(RunProgram({"sqlite3", host, "PRAGMA user_version;"}).out, std::to_string(c.versionAfter) + "\n")
        << c.version;
  }
}

// A database that may not be written where it lies is copied and converted
// when it is of this version or older; another machine's or a too new one is
// refused; a later layout is left alone.
TEST_F(PatientTest, AReadOnlyDatabaseIsMarkedForConversionUnderItsOwnFileNameByItsVersionAndMachine) {
  struct Case {
    int32_t version;
    const char* machine;
    bool usable;
    bool converted;
  };
  const Case cases[] = {
      {10120, "T7", true, true}, {10200, "T7", true, true},   {10300, "T7", false, false},
      {25000, "T7", true, false}, {10120, "T9", false, false},
  };
  int32_t n = 0;
  for (const Case& c : cases) {
    const std::string path = "D:\\ro" + std::to_string(n++) + ".UDB";
    const std::string host = root.Host(path);
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    const std::string sql = "PRAGMA user_version=" + std::to_string(c.version) +
                            ";CREATE TABLE PatientDBVersion (MachineType,FileType,FileStrType,FileDescription,"
                            "PatientDBVersion);INSERT INTO PatientDBVersion VALUES ('" + c.machine +
                            "',20,'.UDB','PatientDBVersion',10000);";
    ASSERT_EQ(RunProgram({"sqlite3", host, sql}).status, 0);
    const std::string before = RunProgram({"sqlite3", host, ".dump"}).out;
    {
      HDBSession session(path.c_str(), nullptr, HDBSession::kReadOnly);
      ASSERT_TRUE(session.IsOpen()) << path;
      HPatientDBInit check(&session);
      EXPECT_EQ(check.CheckReadOnly(), c.usable) << c.version << " " << c.machine;
      EXPECT_EQ(check.NeedsConversion(), c.converted) << c.version << " " << c.machine;
      EXPECT_EQ(check.GetConversionPath(), c.converted ? path : std::string()) << c.version;
    }
    EXPECT_EQ(RunProgram({"sqlite3", host, ".dump"}).out, before) << c.version;
  }
}

}  // namespace

// What a registration cut off inside its transaction leaves (an empty
// patient, study and series tree no row names) goes at the next opening;
// a folder that holds a file, the exams' own and others' names stay.
TEST_F(ArchiveRows, TheNextOpeningRemovesTheEmptyFoldersNoRowNames) {
  namespace fs = std::filesystem;
  const HPatientQueryRecord kept = AddExam("VET-1", 1);
  std::string series;
  ASSERT_TRUE(archives->GetSeriesFolder(kept, series));
  const fs::path top = root.Host(archives->GetFolder());
  const fs::path own = root.Host(series);
  const fs::path cut = top / "202701040000000001" / "202701040000000002" / "202701040000000003";
  const fs::path holding = top / "202701040000000004" / "202701040000000005";
  const fs::path emptyStudyOfNamed = own.parent_path().parent_path() / "202701040000000006";
  fs::create_directories(cut);
  fs::create_directories(holding);
  fs::create_directories(emptyStudyOfNamed);
  fs::create_directories(top / "Keep");
  std::ofstream(holding / "A.BMP") << "x";
  HPatientArchivesManager::Instance()->ReleaseArchives(archives);
  HPatientArchivesManager::Instance()->CloseAllArchives();
  archives = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  ASSERT_NE(archives, nullptr);
  EXPECT_TRUE(fs::is_directory(own));
  EXPECT_FALSE(fs::exists(top / "202701040000000001")) << "the cut-off tree goes whole";
  EXPECT_FALSE(fs::exists(emptyStudyOfNamed));
  EXPECT_TRUE(fs::exists(holding / "A.BMP"));
  EXPECT_TRUE(fs::is_directory(top / "Keep"));
}
