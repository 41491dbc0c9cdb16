// The Save keys' mails end to end: the patient application saves a still or
// a frozen cine into the current exam (starting a quick exam when none is
// open), the file lands in the exam's folder with the exam's patient, the
// image clock's date and the screen's cover picture, and both readers read
// it back with the frame that was shown.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "zivudid/application/HImgTimer.h"
#include "zivudid/application/HPatientAppStartup.h"
#include "zivudid/application/patient/HPatientApp.h"
#include "zivudid/application/report/HReportScreenHelpers.h"
#include "zivudid/component/imaging/cine/CineSaveFixture.h"
#include "zivudid/component/imaging/cine/HCineFileContent.h"
#include "zivudid/component/patient/manager/PatientTestSupport.h"
#include "support/KillAfterChanges.h"
#include "support/RunProgram.h"
#include "zivudid/framework/commontool/pictures/HImageFactories.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/widgets/HDateTimeCtrl.h"
#include "zivudid/peripheral/file/HHostPath.h"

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
    // The exam settings are the process's: a later program of this process
    // saved with this fixture's capture area otherwise.
    keptSettings = GetExamSettings();
    GetExamSettings() = HExamSettings();
    HPatientManager::StartupSettings().patientDataFolder = PatientTest::kFolder;
    manager = HPatientManager::Instance();
    InstallOwnFileSaving();
    patientApp = std::make_unique<HPatientApp>(nullptr);
    HDateTime now(HDate::HDateYMD(2026, 12, 18), HTime::HTimeHMS(9, 30, 0, 0));
    sender.SendMail(IMAGE_CLOCK_ID, CLOCK_MAIL_ASK_IMAGING, 4, reinterpret_cast<intptr_t>(&now));
  }
  void TearDown() override {
    patientApp.reset();
    RemoveOwnFileSaving();
    HPatientManager::ReleaseInstance();
    SetPatientManagerInterface(nullptr);
    HDicomAppInterface::SetInstance(nullptr);
    SetDBHost(nullptr);
    GetExamSettings() = keptSettings;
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

  HExamSettings keptSettings;
  // The real screen's size: stills and cines take the area the settings
  // give, without a store the 936 x 544 image area off its corner.
  SmallScreen screen{1368, 768};
  static HRect SaveArea() {
    HRect area;
    GetImageSaveArea(2, area);
    return area;
  }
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
                                    std::string("date 0=2026 1=12 2=18 3=9 4=30 5=0\n"), screen.CoverLine(SaveArea())})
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
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    SCOPED_TRACE(path);
    const HRect area = SaveArea();
    const HOwnFileCover cover = screen.Cover(area);
    HDIB picture;
    HLargeBuffer pixels;
    ASSERT_TRUE(LoadImage(path.c_str(), picture, pixels));
    EXPECT_EQ(picture.GetWidth(), area.right - area.left);
    EXPECT_EQ(picture.GetHeight(), area.bottom - area.top);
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

// Without a frozen cine (and no imaging to freeze) nothing is saved: no
// file is left anywhere, and the quick exam the save started goes again.
TEST_F(ExamSave, ACineSaveWithNothingToSaveLeavesNoFileAndNoExam) {
  EXPECT_EQ(sender.PublishMail(1554, 0, 0), 0);
  Deliver();
  EXPECT_TRUE(SavedFiles().empty());
  HPatientRecord current;
  manager->GetCurrentRecord(current);
  EXPECT_TRUE(IsAnonymousPatientId(current.basic->TAG_PatientID.c_str())) << current.basic->TAG_PatientID;
  size_t folders = 0;
  for (const auto& e : fs::recursive_directory_iterator(root.Host(PatientTest::kFolder))) folders += e.is_directory();
  EXPECT_EQ(folders, 0u);
  const ProgramResult rows = RunProgram(
      {"sqlite3", root.Host(std::string(PatientTest::kFolder) + "\\PATIENTINFO.UDB"),
       "SELECT count(*) FROM PatientBasicInfo; SELECT count(*) FROM PatientSeriesInfo;"});
  EXPECT_EQ(rows.out, "0\n0\n");
}

// A save runs in a child process that is killed at one moment of it after
// another: at the k-th change the save makes in the exam's folder. Whatever
// the moment, every file the database names is whole and read by the
// independent reader, no final name holds a torn file, and what the kill
// left under temporary names is cleared at the next start.
class KilledSave {
 public:
  ~KilledSave() {
    if (!m_root.empty()) fs::remove_all(m_root);
  }
  // Starts the child; false when it did not get ready.
  bool Start() {
    std::string ready;
    if (!m_child.Start("ExamSave.ChildSavesUntilKilled", "HALCYRA_KILLED_SAVE_CHILD=1", &ready)) return false;
    const size_t cut = ready.find(' ');
    m_root = ready.substr(0, cut);
    m_series = cut == std::string::npos ? std::string() : ready.substr(cut + 1);
    return true;
  }
  // Lets the child save and kills it at the k-th change in the folder.
  bool KillAt(int32_t k) { return m_child.KillAt(k, {m_series}, IN_MODIFY | IN_CREATE | IN_MOVED_TO | IN_DELETE); }
  const std::string& Root() const { return m_root; }
  const std::string& Series() const { return m_series; }

 private:
  ChildKilledAtAChange m_child;
  std::string m_root, m_series;
};

TEST(ExamSaveKilled, AKillAtAnyMomentLeavesTheOldStateOrTheWholeFileWithItsRow) {
  for (int32_t k = 1; k <= 36; k += 2) {
    SCOPED_TRACE("killed at change " + std::to_string(k));
    KilledSave child;
    ASSERT_TRUE(child.Start());
    ASSERT_TRUE(child.KillAt(k));
    const std::string db = child.Root() + "/D/T7/PATIENTDATA/PATIENTINFO.UDB";
    const ProgramResult rows = RunProgram({"sqlite3", db, "SELECT TAG_ExamFiles FROM ExamFiles;"});
    ASSERT_EQ(rows.status, 0);
    std::set<std::string> named;
    for (size_t at = 0, end; (end = rows.out.find('\n', at)) != std::string::npos; at = end + 1)
      named.insert(rows.out.substr(at, end - at));
    ASSERT_FALSE(named.empty()) << "the save before the kill";
    for (const auto& e : fs::directory_iterator(child.Series())) {
      const std::string name = e.path().filename().string();
      if (e.path().extension() != ".SFR" && e.path().extension() != ".MFR") continue;
      // A file under its own name is whole, named by its row or not yet.
      const ProgramResult read = RunProgram(
          {Python3(), std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/component/imaging/cine/own_file_reader.py",
           e.path().string()});
      EXPECT_EQ(read.status, 0) << name << read.out;
      named.erase(name);
    }
    EXPECT_TRUE(named.empty()) << "rows without their file";
    // The next start clears what the kill left under temporary names.
    const std::string previous = HHostPath::Root();
    HHostPath::SetRoot(child.Root());
    HOwnFile::ClearStaleSaveFiles(PatientTest::kFolder);
    HHostPath::SetRoot(previous);
    for (const auto& e : fs::directory_iterator(child.Series()))
      EXPECT_TRUE(e.path().extension() == ".SFR" || e.path().extension() == ".MFR") << e.path();
  }
}

// A saved cine carries its B/colour memory's acquisition record beside the
// frames, where an independent reader finds it.
TEST_F(ExamSave, ASavedCineCarriesItsBcRecord) {
  Freeze(3, 7);
  ASSERT_EQ(sender.PublishMail(1554, 0, 0), 1);
  Deliver();
  const std::vector<fs::path> files = SavedFiles();
  ASSERT_EQ(files.size(), 1u);
  if (!ProgramAvailable(Python3())) GTEST_SKIP() << "no python3";
  const ProgramResult r =
      RunProgram({Python3(), std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/cine_para_reader.py", files[0].string(), "0"},
                 "", {}, true);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.rfind("bytes=380 version=20100817 ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find(" reserved=zero one=1"), std::string::npos) << r.out;
}

// The child of the test above: one save, then saves without end once told.
TEST_F(ExamSave, ChildSavesUntilKilled) {
  if (!std::getenv("HALCYRA_KILLED_SAVE_CHILD")) GTEST_SKIP() << "started by ExamSaveKilled";
  Freeze(3, 7);
  ASSERT_EQ(sender.PublishMail(1555, 0, 0), 1);
  Deliver();
  const std::vector<fs::path> files = SavedFiles();
  ASSERT_EQ(files.size(), 1u);
  std::cout << "READY " << root.Path() << " " << files[0].parent_path().string() << std::endl;
  std::string go;
  std::getline(std::cin, go);
  for (int32_t n = 0;; ++n) {
    sender.PublishMail(n % 2 ? 1554 : 1555, 0, 0);
    Deliver();
  }
}

}  // namespace
