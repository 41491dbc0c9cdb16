// A USB stick holding a DICOM file-set made by DCMTK (img2dcm, dcmmkdir)
// browsed as an archive: its patients, studies and images as rows, read-only.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "PatientTestSupport.h"
#include "support/DicomFileSet.h"
#include "zivudid/component/patient/HPatTeleArchivesMng.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

namespace {
namespace fs = std::filesystem;

class DicomDirArchives : public PatientTest {
 protected:
  void SetUp() override {
    MountStick();
    std::string why;
    ASSERT_TRUE(MakeDicomFileSet(
        stick,
        {{"IM2", "Rex^Dog^B", "DOG-1", "1.2.826.0.1.3680043.2.1143.71.1", "1.2.826.0.1.3680043.2.1143.71.1.1", "2"},
         {"IM1", "Rex^Dog^B", "DOG-1", "1.2.826.0.1.3680043.2.1143.71.1", "1.2.826.0.1.3680043.2.1143.71.1.1", "1"},
         {"IM3", "Tom", "CAT-2", "1.2.826.0.1.3680043.2.1143.71.2", "1.2.826.0.1.3680043.2.1143.71.2.1", "1"}},
        0x80, why))
        << why;
  }
  // Drive F: a USB stick, empty.
  void MountStick() {
    PatientTest::SetUp();
    stick = root.Host("F:\\");
    HDrvSymbol::Instance().SetDriveKind('F', DRIVE_USB);
    HDrvSymbol::Instance().SetMounted('F', true);
    fs::create_directories(stick);
  }
  void TearDown() override {
    HPatientArchivesManager::ReleaseInstance();
    HDrvSymbol::Instance().ResetToHostDefaults();
    PatientTest::TearDown();
  }
  fs::path Cache() { return root.Host("D:\\T7\\temporary\\PatientInfo\\TeleArchives"); }
  fs::path List() { return Cache() / "TeleArchivesList.PID"; }
  // The cached copies' names, in order.
  std::vector<std::string> CachedCopies() {
    std::vector<std::string> names;
    if (!fs::exists(Cache())) return names;
    for (const auto& e : fs::directory_iterator(Cache()))
      if (e.path().filename() != "TeleArchivesList.PID") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string ListRows() {
    if (!fs::exists(List())) return "";
    return RunProgram({"sqlite3", List().string(), "SELECT MD5Code, FileLength > 0 FROM TeleArchivesList;"}).out;
  }
  static std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  }
  std::string Sql(HPatientArchives* archives, const std::string& command) {
    return RunProgram({"sqlite3", root.Host(archives->GetDatabasePath()), command}).out;
  }

  fs::path stick;
};

TEST_F(DicomDirArchives, TheStickListsItsPatientsStudiesAndImagesReadOnly) {
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  ASSERT_TRUE(HPatientArchivesManager::IsDicomDirDrive('F'));
  EXPECT_FALSE(HPatientArchivesManager::IsDicomDirDrive('G'));
  const std::string before = RunProgram({"md5sum", (stick / "DICOMDIR").string()}).out;
  HPatientArchives* archives = manager->GetDicomDirArchivesOfDrive('F', &reporter);
  ASSERT_NE(archives, nullptr) << (reporter.errors.empty() ? "" : reporter.errors.front());
  EXPECT_TRUE(archives->IsDicomDir());
  EXPECT_TRUE(archives->IsReadOnly());
  EXPECT_EQ(archives->GetFolder(), "F:");
  EXPECT_EQ(archives->CountPatients(), 2);
  EXPECT_EQ(archives->CountExams(), 2);
  EXPECT_EQ(Sql(archives, "SELECT TAG_PatientID,TAG_PatientsLastName,TAG_PatientsFirstName,TAG_PatientsMiName,"
                          "TAG_PatientsSex,TAG_Birth FROM PatientBasicInfo ORDER BY TAG_PatientID"),
            "CAT-2|Tom|||1|" + std::to_string(2010 * 65536 + 3 * 256 + 4) + "\nDOG-1|Rex|Dog|B|1|" +
                std::to_string(2010 * 65536 + 3 * 256 + 4) + "\n");
  EXPECT_EQ(Sql(archives, "SELECT TAG_SeriesPath,TAG_ImageNumber,TAG_MaxImgInstanceNumber FROM PatientSeriesInfo "
                          "ORDER BY TAG_ImageNumber"),
            "IMAGES|1|1\nIMAGES|2|2\n");
  // The files give no age: it is the birth's distance from the study date
  // (4 March 2010 to 30 May 2012, whole years).
  EXPECT_EQ(Sql(archives, "SELECT DISTINCT TAG_PatientsAgeValue,TAG_PatientsAgeUnit FROM PatientStudyInfo"),
            "2|21003\n");
  // The images are the stick's own, in instance order.
  HPatientQueryRecord key;
  key.patientIndex = archives->FindPatientIndex("DOG-1");
  key.studyIndex = archives->FindStudyIndex(key.patientIndex, "1.2.826.0.1.3680043.2.1143.71.1");
  key.seriesIndex = archives->FindSeriesIndex(key.studyIndex, "1.2.826.0.1.3680043.2.1143.71.1.1");
  std::vector<std::string> paths;
  std::vector<int32_t> types;
  ASSERT_EQ(archives->GetStudyImageFiles(key, paths, &types), 2);
  EXPECT_EQ(paths, (std::vector<std::string>{"F:\\IMAGES\\IM1", "F:\\IMAGES\\IM2"}));
  EXPECT_EQ(types, (std::vector<int32_t>{16, 16}));
  // Nothing of the medium is written, and nothing may be deleted there.
  EXPECT_FALSE(archives->DeleteExamRows(key));
  EXPECT_EQ(RunProgram({"md5sum", (stick / "DICOMDIR").string()}).out, before);
  EXPECT_TRUE(fs::exists(stick / "IMAGES" / "IM1"));
  EXPECT_EQ(manager->GetDicomDirArchivesOfDrive('F', &reporter), archives) << "the same DICOMDIR is imported once";
  EXPECT_TRUE(reporter.errors.empty());
}

TEST_F(DicomDirArchives, AFileTheDirectoryNamesButTheStickLacksFailsTheWholeImport) {
  fs::remove(stick / "IMAGES" / "IM3");
  EXPECT_EQ(HPatientArchivesManager::Instance()->GetDicomDirArchivesOfDrive('F', &reporter), nullptr);
  EXPECT_EQ(reporter.errors, std::vector<std::string>{"File Parse Failed."});
  EXPECT_EQ(CachedCopies(), std::vector<std::string>{}) << "nothing half-made is kept";
  EXPECT_EQ(ListRows(), "");
}

TEST_F(DicomDirArchives, TheArchiveClosesWithItsLastHolderOnceTheStickHasLeftAndItsCopyServesItsReturn) {
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  HPatientArchives* first = manager->GetDicomDirArchivesOfDrive('F', &reporter);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(manager->GetDicomDirArchivesOfDrive('F', &reporter), first);
  const std::string md5 = Upper(RunProgram({"md5sum", (stick / "DICOMDIR").string()}).out.substr(0, 32));
  ASSERT_EQ(CachedCopies(), std::vector<std::string>{md5 + ".PID"}) << "named by the DICOMDIR's digest";
  const fs::path copy = Cache() / (md5 + ".PID");
  const auto made = fs::last_write_time(copy);
  // Handed back while the stick is in: kept for the next look.
  manager->ReleaseArchives(first);
  manager->ReleaseArchives(first);
  ASSERT_EQ(manager->GetDicomDirArchivesOfDrive('F', &reporter), first);
  HDrvSymbol::Instance().SetMounted('F', false);
  manager->ReleaseArchives(first);
  // Back in a later run: the copy is opened, not imported again (an image
  // gone from the stick would fail an import).
  HPatientArchivesManager::ReleaseInstance();
  HDrvSymbol::Instance().SetMounted('F', true);
  fs::remove(stick / "IMAGES" / "IM3");
  HPatientArchives* back = HPatientArchivesManager::Instance()->GetDicomDirArchivesOfDrive('F', &reporter);
  ASSERT_NE(back, nullptr) << (reporter.errors.empty() ? "" : reporter.errors.front());
  EXPECT_EQ(back->CountPatients(), 2);
  EXPECT_TRUE(back->IsReadOnly());
  EXPECT_EQ(fs::last_write_time(copy), made);
  EXPECT_EQ(ListRows(), md5 + "|1\n");
}

// A copy deleted by hand is made again under its name; a DICOMDIR that
// changed is another copy beside the first.
TEST_F(DicomDirArchives, AMissingCopyIsMadeAgainAndAChangedDirectoryGetsItsOwn) {
  ASSERT_NE(HPatientArchivesManager::Instance()->GetDicomDirArchivesOfDrive('F', &reporter), nullptr);
  HPatientArchivesManager::ReleaseInstance();
  const std::vector<std::string> one = CachedCopies();
  ASSERT_EQ(one.size(), 1u);
  fs::remove(Cache() / one[0]);
  ASSERT_NE(HPatientArchivesManager::Instance()->GetDicomDirArchivesOfDrive('F', &reporter), nullptr);
  HPatientArchivesManager::ReleaseInstance();
  EXPECT_EQ(CachedCopies(), one);
  EXPECT_EQ(ListRows(), one[0].substr(0, 32) + "|1\n");
  std::string why;
  ASSERT_TRUE(MakeDicomFileSet(stick, {{"IM9", "Max", "DOG-9", "1.2.826.0.1.3680043.2.1143.71.9",
                                        "1.2.826.0.1.3680043.2.1143.71.9.1", "1"}},
                               0x80, why))
      << why;
  HPatientArchives* other = HPatientArchivesManager::Instance()->GetDicomDirArchivesOfDrive('F', &reporter);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->CountPatients(), 3) << "the stick's new directory lists the new image too";
  EXPECT_EQ(CachedCopies().size(), 2u);
  EXPECT_EQ(reporter.errors, std::vector<std::string>{});
}

// A list that is no list: the whole cache goes and that open fails; the
// next one starts with an empty cache.
TEST_F(DicomDirArchives, AListThatIsNoDatabaseEmptiesTheCache) {
  ASSERT_NE(HPatientArchivesManager::Instance()->GetDicomDirArchivesOfDrive('F', &reporter), nullptr);
  HPatientArchivesManager::ReleaseInstance();
  ASSERT_EQ(CachedCopies().size(), 1u);
  std::ofstream(List(), std::ios::trunc) << std::string(4096, 'x');
  EXPECT_EQ(HPatientArchivesManager::Instance()->GetDicomDirArchivesOfDrive('F', &reporter), nullptr);
  HPatientArchivesManager::ReleaseInstance();
  EXPECT_FALSE(fs::exists(Cache()));
  ASSERT_NE(HPatientArchivesManager::Instance()->GetDicomDirArchivesOfDrive('F', &reporter), nullptr);
  EXPECT_EQ(CachedCopies().size(), 1u);
  EXPECT_EQ(ListRows().size(), 35u);
}

// The cache holds at most 81 copies: at 82 the oldest are removed, files and
// rows, until 41 stay.
TEST_F(DicomDirArchives, TheCacheIsTrimmedToFortyOneCopiesOnceItHoldsEightyTwo) {
  for (const int32_t held : {81, 82}) {
    HPatTeleArchivesMng cache(nullptr);
    HPatientArchives scratch("F:");
    HPatTeleArchivesMng owned(&scratch);
    ASSERT_FALSE(owned.OpenConverted("F:\\NOSUCHFILE", 0, false, &reporter)) << "an unreadable source fails";
    ASSERT_EQ(ListRows(), "") << "and leaves the list alone";
    std::string sql = "BEGIN;";
    for (int32_t i = 0; i < held; ++i) {
      const std::string name = std::to_string(1000 + i) + ".PID";
      std::ofstream(Cache() / name) << "x";
      // Made in an order of their own: the digits are not the age.
      sql += "INSERT INTO TeleArchivesList VALUES ('" + std::to_string(1000 + i) + "','" + cache.GetFolder() +
             "\\" + name + "'," + std::to_string((i * 37) % held) + ",1);";
    }
    ASSERT_EQ(RunProgram({"sqlite3", List().string(), sql + "COMMIT;"}).status, 0);
    ASSERT_TRUE(owned.TrimCache()) << held;
    const std::string left = RunProgram({"sqlite3", List().string(),
                                         "SELECT count(*), min(FileCreateDate) FROM TeleArchivesList;"}).out;
    EXPECT_EQ(left, held == 81 ? "81|0\n" : "41|41\n") << held;
    EXPECT_EQ(CachedCopies().size(), held == 81 ? 81u : 41u) << held;
    RunProgram({"sqlite3", List().string(), "DELETE FROM TeleArchivesList;"});
    for (const std::string& name : CachedCopies()) fs::remove(Cache() / name);
  }
}

// The list is a file anyone can edit: rows that name files outside the
// cache (its parent, another folder, a folder inside it, the list itself)
// go when they are trimmed or found stale, and those files stay.
TEST_F(DicomDirArchives, OnlyTheCachesOwnCopiesAreDeletedWhateverTheListNames) {
  HPatTeleArchivesMng cache(nullptr);
  HPatientArchives scratch("F:");
  HPatTeleArchivesMng owned(&scratch);
  // The list's table is made by the first use.
  ASSERT_FALSE(owned.OpenConverted("F:\\NOSUCHFILE", 0, false, &reporter));
  const std::string folder = cache.GetFolder();
  const std::vector<std::string> outside = {folder + "\\..\\OUTSIDE.PID", "D:\\T7\\KEEP.PID",
                                            folder + "\\SUB\\DEEP.PID", folder + "\\TeleArchivesList.PID"};
  for (const std::string& path : outside)
    if (path != outside.back()) root.WriteFile(path, "keep");
  std::string sql = "BEGIN;";
  for (int32_t i = 0; i < 82; ++i) {
    std::string path = i < 4 ? outside[static_cast<size_t>(i)] : folder + "\\" + std::to_string(1000 + i) + ".PID";
    if (i >= 4) std::ofstream(Cache() / (std::to_string(1000 + i) + ".PID")) << "x";
    sql += "INSERT INTO TeleArchivesList VALUES ('" + std::to_string(1000 + i) + "','" + path + "'," +
           std::to_string(i) + ",1);";
  }
  ASSERT_EQ(RunProgram({"sqlite3", List().string(), sql + "COMMIT;"}).status, 0);
  ASSERT_TRUE(owned.TrimCache());
  EXPECT_EQ(RunProgram({"sqlite3", List().string(), "SELECT count(*) FROM TeleArchivesList;"}).out, "41\n");
  for (const std::string& path : outside) EXPECT_TRUE(fs::exists(root.Host(path))) << path;

  // A row of the stick's own digest that names a file elsewhere: that file
  // stays, the stick gets a copy of its own.
  RunProgram({"sqlite3", List().string(), "DELETE FROM TeleArchivesList;"});
  const std::string md5 = Upper(RunProgram({"md5sum", (stick / "DICOMDIR").string()}).out.substr(0, 32));
  ASSERT_EQ(RunProgram({"sqlite3", List().string(),
                        "INSERT INTO TeleArchivesList VALUES ('" + md5 + "','D:\\T7\\KEEP.PID',1,1);"})
                .status,
            0);
  ASSERT_NE(HPatientArchivesManager::Instance()->GetDicomDirArchivesOfDrive('F', &reporter), nullptr);
  HPatientArchivesManager::ReleaseInstance();
  EXPECT_EQ(root.ReadFile("D:\\T7\\KEEP.PID"), "keep");
  EXPECT_TRUE(fs::exists(Cache() / (md5 + ".PID")));
}

// Instances written by pydicom and listed by dcmmkdir, as pydicom's own
// FileSet reads the directory back: the program's rows are its image
// records, and the structured report beside them is no exam.
class PydicomFileSet : public DicomDirArchives {
 protected:
  void SetUp() override {
    MountStick();
    ASSERT_EQ(RunProgram({"/usr/bin/python3", kTool, "write", stick.string()}).status, 0);
    const ProgramResult dir =
        RunProgram({"dcmmkdir", "+id", stick.string(), "+D", (stick / "DICOMDIR").string(), "+r"}, "", {}, true);
    ASSERT_EQ(dir.status, 0) << dir.out;
  }
  // What pydicom reads: the image records' lines, then the other records'.
  std::string PydicomRows() {
    const ProgramResult r = RunProgram({"/usr/bin/python3", kTool, "rows", (stick / "DICOMDIR").string()});
    EXPECT_EQ(r.status, 0) << r.out;
    return r.out;
  }
  static constexpr const char* kTool = HALCYRA_SOURCE_DIR "/tests/tools/dicom_file_set.py";
  static constexpr const char* kRows =
      "SELECT b.TAG_PatientID||'|'||s.TAG_StudyID||'|'||e.TAG_SeriesID||'|'||f.TAG_InstanceNumber||'|'||"
      "f.TAG_SOPInstanceUID||'|'||e.TAG_SeriesPath||'\\'||f.TAG_ExamFiles FROM ExamFiles f "
      "JOIN PatientSeriesInfo e ON e.TAG_SeriesIndex=f.TAG_SeriesIndex "
      "JOIN PatientStudyInfo s ON s.TAG_StudyIndex=e.TAG_StudyIndex "
      "JOIN PatientBasicInfo b ON b.TAG_PatientIndex=s.TAG_PatientIndex ORDER BY 1;";
};

TEST_F(PydicomFileSet, TheRowsAreTheImageRecordsPydicomReadsAndTheReportIsLeftOut) {
  const std::string read = PydicomRows();
  const size_t others = read.find("# ");
  ASSERT_NE(others, std::string::npos) << read;
  EXPECT_EQ(read.substr(others), "# SR DOCUMENT\n") << "the medium holds the report";
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetDicomDirArchivesOfDrive('F', &reporter);
  ASSERT_NE(archives, nullptr) << (reporter.errors.empty() ? "" : reporter.errors.front());
  EXPECT_EQ(Sql(archives, kRows), read.substr(0, others));
  // The report's series is no exam of the list.
  EXPECT_EQ(Sql(archives, "SELECT count(*), sum(TAG_ImageNumber), max(TAG_MaxImgInstanceNumber) FROM "
                          "PatientSeriesInfo;"),
            "2|3|2\n");
  // What the cat's image tells of its worklist entry: the request, the
  // protocol code, the performed step and the referenced study, in the
  // exam's key/value rows (tag=value by tag; a sequence's node holds 0).
  const auto tree = [&](const char* table) {
    return Sql(archives, "SELECT group_concat(printf('%x=%s',TAG_Tag,IFNULL(TAG_Value,'')),';') FROM (SELECT * FROM " +
                             std::string(table) + " ORDER BY TAG_Tag);");
  };
  EXPECT_EQ(tree("PatientSeriesInfoEx"),
            "80100=P5;80102=99VET;80103=;80104=Liver;400007=Abdomen;400008=0;400009=SPS-3;400100=0;401001=RP-7\n");
  EXPECT_EQ(tree("PatientStudyInfoEx"), "81110=0;81150=1.2.840.10008.3.1.2.3.1;81155=1.2.826.0.1.3680043.2.1143.72.78\n");
  EXPECT_EQ(Sql(archives, "SELECT TAG_MPPSSOPInstanceUID FROM PatientSeriesInfo WHERE TAG_MPPSSOPInstanceUID<>'';"),
            "1.2.826.0.1.3680043.2.1143.72.77\n");
  EXPECT_TRUE(reporter.errors.empty());
}

// A medium that lists one series twice (written in two sessions) gives one
// series row holding both images: the counts add up, the highest instance
// number is the larger of the two, not their sum.
TEST_F(PydicomFileSet, ASeriesListedTwiceIsOneExamWithTheLargerInstanceNumber) {
  ASSERT_EQ(RunProgram({"/usr/bin/python3", kTool, "split-series", (stick / "DICOMDIR").string()}).status, 0);
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetDicomDirArchivesOfDrive('F', &reporter);
  ASSERT_NE(archives, nullptr) << (reporter.errors.empty() ? "" : reporter.errors.front());
  EXPECT_EQ(Sql(archives, "SELECT b.TAG_PatientID, e.TAG_ImageNumber, e.TAG_MaxImgInstanceNumber, "
                          "(SELECT count(*) FROM ExamFiles f WHERE f.TAG_SeriesIndex = e.TAG_SeriesIndex) "
                          "FROM PatientSeriesInfo e JOIN PatientBasicInfo b USING (TAG_PatientIndex) ORDER BY 1;"),
            "CAT-2|1|1|1\nDOG-1|2|2|2\n");
}

// A file ID that climbs out of the medium names a file there that exists:
// the import still fails as a whole, keeps no copy and lists nothing.
TEST_F(PydicomFileSet, AFileIdLeavingTheMediumFailsTheWholeImportWithNoRows) {
  const fs::path dicomdir = stick / "DICOMDIR";
  std::string bytes;
  {
    std::ifstream in(dicomdir, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::string plain = "IMAGES\\IM3", climbing = "..\\IMAGES3";
  const size_t at = bytes.find(plain);
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(bytes.find(plain, at + 1), std::string::npos);
  bytes.replace(at, plain.size(), climbing);
  std::ofstream(dicomdir, std::ios::binary | std::ios::trunc) << bytes;
  fs::copy_file(stick / "IMAGES" / "IM3", fs::weakly_canonical(stick / "..") / "IMAGES3");
  ASSERT_NE(PydicomRows().find("|..\\IMAGES3\n"), std::string::npos) << "pydicom reads the climbing ID";
  EXPECT_EQ(HPatientArchivesManager::Instance()->GetDicomDirArchivesOfDrive('F', &reporter), nullptr);
  EXPECT_EQ(reporter.errors, std::vector<std::string>{"File Parse Failed."});
  EXPECT_EQ(CachedCopies(), std::vector<std::string>{});
  EXPECT_EQ(ListRows(), "");
}

TEST(DicomDirSeriesFolders, OnlyPlainStepsBelowTheRootAreFolders) {
  const struct {
    const char* series;
    bool ok;
    const char* folder;
  } cases[] = {{"", true, "F:"},           {"IMAGES", true, "F:\\IMAGES"}, {"A\\B", true, "F:\\A\\B"},
               {"..\\X", false, ""},        {"\\X", false, ""},            {"A\\..", false, ""},
               {"C:", false, ""},           {"A\\\\B", false, ""},         {"A/B", false, ""},
               {"IM_1\\A9", true, "F:\\IM_1\\A9"}, {"images", false, ""}, {"IM 1", false, ""},
               {"IM.1", false, ""}};
  for (const auto& c : cases) {
    std::string folder;
    EXPECT_EQ(DicomDirSeriesFolder("F:", c.series, folder), c.ok) << c.series;
    if (c.ok) {
      EXPECT_EQ(folder, c.folder) << c.series;
    }
  }
}

}  // namespace
