// The Save keys' mails end to end: the patient application saves a still or
// a frozen cine into the current exam (starting a quick exam when none is
// open), the file lands in the exam's folder with the exam's patient, the
// image clock's date and the screen's cover picture, and both readers read
// it back with the frame that was shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/application/HImgTimer.h"
#include "zivudid/application/HPatientAppStartup.h"
#include "zivudid/application/patient/HPatientApp.h"
#include "zivudid/component/imaging/cine/CineSaveFixture.h"
#include "zivudid/component/imaging/cine/HCineFileContent.h"
#include "zivudid/component/patient/manager/PatientTestSupport.h"
#include "zivudid/framework/commontool/HImageFactories.h"

namespace {

using namespace cinesave;
namespace fs = std::filesystem;

class ExamSave : public CineSave {
 protected:
  void SetUp() override {
    CineSave::SetUp();
    InstallDatabaseHost();
    SetPatientManagerInterface(&face);
    HDicomAppInterface::SetInstance(&dicom);
    GetExamSettings() = HExamSettings();
    GetExamSettings().captureArea[2] = SmallScreen::kWidth;
    GetExamSettings().captureArea[3] = SmallScreen::kHeight;
    HPatientManager::StartupSettings().patientDataFolder = PatientTest::kFolder;
    manager = HPatientManager::Instance();
    InstallOwnFileSaving();
    patientApp = std::make_unique<HPatientApp>(nullptr);
    HDateTime now(HDate::HDateYMD(2026, 12, 18), HTime::HTimeHMS(9, 30, 0, 0));
    sender.SendMail(IMAGE_CLOCK_ID, IMAGE_CLOCK_MAIL_VALUE, 4, reinterpret_cast<intptr_t>(&now));
  }
  void TearDown() override {
    patientApp.reset();
    RemoveOwnFileSaving();
    HPatientManager::ReleaseInstance();
    SetPatientManagerInterface(nullptr);
    HDicomAppInterface::SetInstance(nullptr);
    SetDBHost(nullptr);
    CineSave::TearDown();
  }
  // The own files under the patient data folder.
  std::vector<fs::path> SavedFiles() const {
    std::vector<fs::path> found;
    for (const auto& e : fs::recursive_directory_iterator(root.Host(PatientTest::kFolder)))
      if (e.path().extension() == ".SFR" || e.path().extension() == ".MFR") found.push_back(e.path());
    return found;
  }
  // The system path of a host file under the root.
  std::string SystemPath(const fs::path& host) const {
    std::string relative = fs::relative(host, root.Host("D:\\")).string();
    for (char& c : relative)
      if (c == '/') c = '\\';
    return "D:\\" + relative;
  }

  SmallScreen screen;
  HImgTimer clock{nullptr};
  RecordingFace face;
  DicomRecorder dicom;
  HPatientManager* manager = nullptr;
  std::unique_ptr<HPatientApp> patientApp;
};

TEST_F(ExamSave, SaveMailsWriteIntoTheCurrentExamWithEveryGroup) {
  Freeze(3, 7);
  const int32_t position = memory.GetPartition(0)->GetPosition();
  struct Case {
    int32_t mail;
    const char* kind;
  };
  for (const Case& c : {Case{1555, "kind SFR\n"}, Case{1554, "kind MFR\n"}}) {
    SCOPED_TRACE(c.mail);
    EXPECT_EQ(sender.PublishMail(c.mail, 0, 0), 1);
    Deliver();
  }
  HPatientRecord current;
  manager->GetCurrentRecord(current);
  const std::string id = current.basic->TAG_PatientID;
  ASSERT_FALSE(id.empty()) << "a quick exam was started for the save";
  const std::vector<fs::path> files = SavedFiles();
  ASSERT_EQ(files.size(), 2u);
  for (const fs::path& file : files) {
    const std::string path = SystemPath(file);
    SCOPED_TRACE(path);
    const std::string out = Reader(path);
    const bool cine = file.extension() == ".MFR";
    for (const std::string& line : {std::string(cine ? "kind MFR\n" : "kind SFR\n"),
                                    "patient 6=4 7=" + std::to_string(id.size()) + " 8=", " 0=" + id + " ",
                                    std::string("date 0=2026 1=12 2=18 3=9 4=30 5=0\n"), screen.CoverLine()})
      EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
    // Loading it back gives the frame that was on screen.
    HOwnFileInfo info;
    HCineFileContent content;
    ASSERT_TRUE(HOwnFile::Load(path, info));
    ASSERT_TRUE(content.Load(path, nullptr));
    std::vector<uint8_t> back, shown;
    ASSERT_TRUE(HOwnFile::ReadFrame(path, info, content.parts.bc[0].frameCount, content.parts.bc[0].position - 1, back));
    ASSERT_TRUE(HCineInterface::GetInstance().CopyFrame(0, cine ? std::min(std::max(position, 3), 7) : position, shown));
    EXPECT_EQ(back, shown);
  }
  // Nothing but the two files was left in the exam's folder.
  for (const auto& e : fs::directory_iterator(files[0].parent_path()))
    EXPECT_TRUE(e.path().extension() == ".SFR" || e.path().extension() == ".MFR") << e.path();
}

// What the exam's thumbnail strip is given: the exam's files in the order
// saved with their types, each shown by the cover picture it carries.
TEST_F(ExamSave, TheExamListsItsFilesInSaveOrderAndEachShowsItsCover) {
  RegisterImageFactories();
  Freeze(3, 7);
  for (int32_t mail : {1555, 1554, 1555}) {
    ASSERT_EQ(sender.PublishMail(mail, 0, 0), 1) << mail;
    Deliver();
  }
  HPatientRecord current;
  manager->GetCurrentRecord(current);
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetCurrentArchives(nullptr);
  ASSERT_NE(archives, nullptr);
  std::vector<std::string> paths;
  std::vector<int32_t> types;
  EXPECT_EQ(archives->GetStudyImageFiles(MakeQueryRecord(current), paths, &types), 3);
  HPatientQueryRecord none;
  std::vector<std::string> nothing{"stale"};
  EXPECT_EQ(archives->GetStudyImageFiles(none, nothing, nullptr), 0);
  EXPECT_TRUE(nothing.empty());
  HPatientArchivesManager::Instance()->ReleaseArchives(archives);
  EXPECT_EQ(types, (std::vector<int32_t>{1, 2, 1}));
  const HOwnFileCover cover = HOwnFileCover::FromScreen(screen.pixels.data(), SmallScreen::kWidth, SmallScreen::kHeight);
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    HDIB picture;
    HLargeBuffer pixels;
    ASSERT_TRUE(LoadImage(path.c_str(), picture, pixels));
    EXPECT_EQ(picture.GetWidth(), SmallScreen::kWidth);
    EXPECT_EQ(picture.GetHeight(), SmallScreen::kHeight);
    EXPECT_EQ(picture.GetBitCount(), 24);
    EXPECT_EQ(std::vector<uint8_t>(picture.GetBits(), picture.GetBits() + cover.pixels.size()), cover.pixels);
    FreeBuffer(pixels);
  }
  // A file that is not an own file has no cover to show.
  root.WriteFile("D:\\T7\\BROKEN.SFR", "not an image file");
  HDIB picture;
  HLargeBuffer pixels;
  EXPECT_FALSE(HSysImageFactory().Load("D:\\T7\\BROKEN.SFR", picture, pixels));
  FreeBuffer(pixels);
}

// Without a frozen cine nothing is saved and no file is left anywhere.
TEST_F(ExamSave, ACineSaveWhileLiveLeavesNoFile) {
  EXPECT_EQ(sender.PublishMail(1554, 0, 0), 0);
  Deliver();
  EXPECT_TRUE(SavedFiles().empty());
}

}  // namespace
