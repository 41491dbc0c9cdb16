// A USB stick holding a DICOM file-set made by DCMTK (img2dcm, dcmmkdir)
// browsed as an archive: its patients, studies and images as rows, read-only.
#include <filesystem>
#include <fstream>

#include "PatientTestSupport.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

namespace {
namespace fs = std::filesystem;

// An uncompressed 24-bit picture for img2dcm, of one colour.
void WriteBmp(const fs::path& path, uint8_t shade) {
  const int32_t w = 8, h = 8, row = w * 3, size = 54 + row * h;
  std::vector<uint8_t> b(size, 0);
  const auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  b[26] = 1;
  b[28] = 24;
  put32(34, row * h);
  for (int i = 54; i < size; ++i) b[i] = shade;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), size);
}

struct Instance {
  const char* file;
  const char* patient;
  const char* id;
  const char* study;
  const char* series;
  const char* number;
};

class DicomDirArchives : public PatientTest {
 protected:
  void SetUp() override {
    PatientTest::SetUp();
    stick = root.Host("F:\\");
    fs::create_directories(stick / "IMAGES");
    HDrvSymbol::Instance().SetDriveKind('F', DRIVE_USB);
    HDrvSymbol::Instance().SetMounted('F', true);
    const Instance made[] = {
        {"IM2", "Rex^Dog^B", "DOG-1", "1.2.826.0.1.3680043.2.1143.71.1", "1.2.826.0.1.3680043.2.1143.71.1.1", "2"},
        {"IM1", "Rex^Dog^B", "DOG-1", "1.2.826.0.1.3680043.2.1143.71.1", "1.2.826.0.1.3680043.2.1143.71.1.1", "1"},
        {"IM3", "Tom", "CAT-2", "1.2.826.0.1.3680043.2.1143.71.2", "1.2.826.0.1.3680043.2.1143.71.2.1", "1"}};
    const fs::path bmp = stick / "PICTURE.BMP";
    WriteBmp(bmp, 0x80);
    for (const Instance& m : made) {
      ASSERT_EQ(RunProgram({"img2dcm", "-i", "BMP", bmp.string(), (stick / "IMAGES" / m.file).string(), "-k",
                            std::string("PatientName=") + m.patient, "-k", std::string("PatientID=") + m.id, "-k",
                            std::string("StudyInstanceUID=") + m.study, "-k",
                            std::string("SeriesInstanceUID=") + m.series, "-k",
                            std::string("InstanceNumber=") + m.number, "-k", "StudyDate=20120530", "-k",
                            "StudyTime=101500", "-k", "PatientSex=F", "-k", "PatientBirthDate=20100304", "-k",
                            "StudyID=1", "-k", "SeriesNumber=1", "-k", "Modality=US"})
                    .status,
                0)
          << m.file;
    }
    fs::remove(bmp);
    ASSERT_EQ(RunProgram({"dcmmkdir", "+id", stick.string(), "+D", (stick / "DICOMDIR").string(), "+r"}).status, 0);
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

TEST(DicomDirSeriesFolders, OnlyPlainStepsBelowTheRootAreFolders) {
  const struct {
    const char* series;
    bool ok;
    const char* folder;
  } cases[] = {{"", true, "F:"},           {"IMAGES", true, "F:\\IMAGES"}, {"A\\B", true, "F:\\A\\B"},
               {"..\\X", false, ""},        {"\\X", false, ""},            {"A\\..", false, ""},
               {"C:", false, ""},           {"A\\\\B", false, ""},         {"A/B", false, ""}};
  for (const auto& c : cases) {
    std::string folder;
    EXPECT_EQ(DicomDirSeriesFolder("F:", c.series, folder), c.ok) << c.series;
    if (c.ok) EXPECT_EQ(folder, c.folder) << c.series;
  }
}

}  // namespace
