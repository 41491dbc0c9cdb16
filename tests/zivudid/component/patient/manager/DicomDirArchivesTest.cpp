// A USB stick holding a DICOM file-set made by DCMTK (img2dcm, dcmmkdir)
// browsed as an archive: its patients, studies and images as rows, read-only.
#include <filesystem>

#include "PatientTestSupport.h"
#include "support/DicomFileSet.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

namespace {
namespace fs = std::filesystem;

class DicomDirArchives : public PatientTest {
 protected:
  void SetUp() override {
    PatientTest::SetUp();
    stick = root.Host("F:\\");
    HDrvSymbol::Instance().SetDriveKind('F', DRIVE_USB);
    HDrvSymbol::Instance().SetMounted('F', true);
    std::string why;
    ASSERT_TRUE(MakeDicomFileSet(
        stick,
        {{"IM2", "Rex^Dog^B", "DOG-1", "1.2.826.0.1.3680043.2.1143.71.1", "1.2.826.0.1.3680043.2.1143.71.1.1", "2"},
         {"IM1", "Rex^Dog^B", "DOG-1", "1.2.826.0.1.3680043.2.1143.71.1", "1.2.826.0.1.3680043.2.1143.71.1.1", "1"},
         {"IM3", "Tom", "CAT-2", "1.2.826.0.1.3680043.2.1143.71.2", "1.2.826.0.1.3680043.2.1143.71.2.1", "1"}},
        0x80, why))
        << why;
  }
  void TearDown() override {
    HPatientArchivesManager::ReleaseInstance();
    HDrvSymbol::Instance().ResetToHostDefaults();
    PatientTest::TearDown();
  }
  std::string Sql(HPatientArchives* archives, const std::string& command) {
    return RunProgram({"sqlite3", root.Host(archives->GetDatabasePath()), command}).out;
  }

  fs::path stick;
};

TEST_F(DicomDirArchives, TheStickListsItsPatientsStudiesAndImagesReadOnly) {
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  ASSERT_TRUE(HPatientArchivesManager::HasDicomDir('F'));
  EXPECT_FALSE(HPatientArchivesManager::HasDicomDir('G'));
  const std::string before = RunProgram({"md5sum", (stick / "DICOMDIR").string()}).out;
  HPatientArchives* archives = manager->GetDicomDirArchives('F', &reporter);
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
  EXPECT_EQ(manager->GetDicomDirArchives('F', &reporter), archives) << "the same DICOMDIR is imported once";
  EXPECT_TRUE(reporter.errors.empty());
}

TEST_F(DicomDirArchives, AFileTheDirectoryNamesButTheStickLacksFailsTheWholeImport) {
  fs::remove(stick / "IMAGES" / "IM3");
  EXPECT_EQ(HPatientArchivesManager::Instance()->GetDicomDirArchives('F', &reporter), nullptr);
  EXPECT_EQ(reporter.errors, std::vector<std::string>{"File Parse Failed."});
  EXPECT_TRUE(fs::is_empty(root.Host(std::string(kFolder) + "\\TempCDROMArchives")));
}

TEST_F(DicomDirArchives, TheArchiveClosesWithItsLastHolderOnceTheStickHasLeft) {
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  const fs::path cache = root.Host(std::string(kFolder) + "\\TempCDROMArchives");
  HPatientArchives* first = manager->GetDicomDirArchives('F', &reporter);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(manager->GetDicomDirArchives('F', &reporter), first);
  // Handed back while the stick is in: kept for the next look.
  manager->ReleaseArchives(first);
  manager->ReleaseArchives(first);
  ASSERT_FALSE(fs::is_empty(cache));
  ASSERT_EQ(manager->GetDicomDirArchives('F', &reporter), first);
  HDrvSymbol::Instance().SetMounted('F', false);
  EXPECT_FALSE(fs::is_empty(cache)) << "closed while held";
  manager->ReleaseArchives(first);
  EXPECT_TRUE(fs::is_empty(cache)) << "the rows of a stick that left stay";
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
