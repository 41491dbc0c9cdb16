// Send To on media whose sending is not here yet (network storage, DICOM
// copies on a drive, a printer while the program has installed no
// printing): the user is told "not available" and the send answers false (a
// queued task answers true). A printer prints each exam's chosen files, or
// all its images. Onto a disc the files go in one burn.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PatientTestSupport.h"
#include "support/MessageBoxes.h"
#include "zivudid/component/patient/HPatientDataUtil.h"
#include "zivudid/component/patient/HSendToManagerEx.h"

namespace {

TEST(SendToMedia, AMediumNotBuiltSaysSo) {
  struct Case {
    const char* what;
    int32_t medium, singleType;
  };
  const Case cases[] = {
      {"printer", SEND_MEDIUM_PRINTER, SEND_TYPE_NONE},
      {"network storage", SEND_MEDIUM_NETWORK, SEND_TYPE_JPG},
      {"DICOM copies on a USB drive", SEND_MEDIUM_USB, SEND_TYPE_DCM},
  };
  HSendToExamItem exam;
  exam.patientId = "VET-1";
  exam.imageCount = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessageBoxes boxes;
    HSendToManagerEx manager(c.medium);
    manager.SetFileTypes(c.singleType, SEND_TYPE_NONE, SEND_TYPE_NONE);
    EXPECT_FALSE(manager.Send({exam}, &boxes));
    EXPECT_EQ(boxes.errors, std::vector<std::string>{"not available"});
  }
}

std::vector<std::vector<std::string>> g_printed;
size_t g_failAt = 99;
bool RecordPrint(const std::vector<std::string>& files, const HSendToPrinterSettings& settings) {
  g_printed.push_back(files);
  g_printed.back().push_back(std::to_string(settings.rows) + "x" + std::to_string(settings.columns));
  return g_printed.size() != g_failAt;
}

// An exam of the machine's archive listing the files (written with their
// name as content when asked); its key and folder are given back.
void AddExamWithFiles(HPatientArchives* own, HPatientRecord record, const std::vector<const char*>& names,
                      const TempRoot* writeIn, HPatientQueryRecord& key, std::string& folder) {
  RecordingReporter reporter;
  ASSERT_TRUE(own->AddExam(record, &reporter));
  key = MakeQueryRecord(record);
  ASSERT_TRUE(own->GetSeriesFolder(key, folder));
  for (const char* name : names) {
    HExamFileRecord file;
    file.TAG_PatientIndex = key.patientIndex;
    file.TAG_StudyIndex = key.studyIndex;
    file.TAG_SeriesIndex = key.seriesIndex;
    file.TAG_ExamFiles = name;
    ASSERT_TRUE(own->AddExamFile(file));
    if (writeIn) writeIn->WriteFile(folder + "\\" + name, std::string("picture ") + name);
  }
}

class SendToPrinter : public PatientTest {};

// To a printer: chosen files as they are, an exam sent whole with every
// image of the archive's list, in the manager's grid; a failed job stops
// the exams after it.
TEST_F(SendToPrinter, EachExamPrintsItsChosenFilesOrAllItsImagesUntilAJobFails) {
  HPatientArchives* own = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  ASSERT_NE(own, nullptr);
  HPatientQueryRecord key;
  std::string folder;
  AddExamWithFiles(own, Patient("VET-7", "Rex"), {"A.BMP", "B.SFR"}, nullptr, key, folder);
  if (HasFatalFailure()) return;
  HSendToExamItem whole;
  whole.archiveFolder = kFolder;
  whole.patientIndex = key.patientIndex;
  whole.studyIndex = key.studyIndex;
  whole.examIndex = key.seriesIndex;
  HSendToExamItem chosen = whole;
  chosen.files = {folder + "\\B.SFR"};
  HSendToPrinterSettings grid;
  grid.rows = 2;
  grid.columns = 3;
  SetSendToPrintJob(&RecordPrint);
  const struct {
    size_t failAt;
    bool ok;
    size_t jobs;
  } cases[] = {{99, true, 3}, {1, false, 1}};
  for (const auto& c : cases) {
    g_printed.clear();
    g_failAt = c.failAt;
    HSendToManagerEx send(SEND_MEDIUM_PRINTER);
    send.SetPrinterSettings(grid);
    EXPECT_EQ(send.Send({chosen, whole, chosen}, &reporter), c.ok);
    EXPECT_EQ(g_printed.size(), c.jobs);
  }
  SetSendToPrintJob(nullptr);
  ASSERT_EQ(g_printed.size(), 1u);
  EXPECT_EQ(g_printed[0], (std::vector<std::string>{folder + "\\B.SFR", "2x3"}));
  g_printed.clear();
  g_failAt = 99;
  SetSendToPrintJob(&RecordPrint);
  HSendToManagerEx send(SEND_MEDIUM_PRINTER);
  EXPECT_TRUE(send.Send({whole}, &reporter));
  SetSendToPrintJob(nullptr);
  ASSERT_EQ(g_printed.size(), 1u);
  EXPECT_EQ(g_printed[0], (std::vector<std::string>{folder + "\\A.BMP", folder + "\\B.SFR", "1x1"}));
  HPatientArchivesManager::Instance()->ReleaseArchives(own);
}

class SendToDisc : public PatientTest {};

// The exam's pictures are written into a staging folder in the places they
// take on the disc and burnt in one job: isoinfo lists them, the program
// reads them back with the source's bytes, and the staging is gone.
TEST_F(SendToDisc, TheExamsPicturesAreBurntInOneJob) {
  if (!ProgramAvailable("isoinfo")) GTEST_SKIP() << "isoinfo missing";
  BlankDiscInRecorder disc(root.Host("D:\\disc.img"));
  ASSERT_TRUE(disc.inserted);
  HPatientArchives* own = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  ASSERT_NE(own, nullptr);
  HPatientQueryRecord key;
  std::string folder;
  AddExamWithFiles(own, Patient("VET-8", "Tom"), {"A.JPG", "B.JPG"}, &root, key, folder);
  if (HasFatalFailure()) return;
  HSendToExamItem exam;
  exam.archiveFolder = kFolder;
  exam.patientId = "VET-8";
  exam.patientIndex = key.patientIndex;
  exam.studyIndex = key.studyIndex;
  exam.examIndex = key.seriesIndex;
  exam.imageCount = 2;
  exam.destination = "E:";
  HSendToManagerEx send(SEND_MEDIUM_DISC);
  send.SetPresetAnswer(HFileConflictPrompt::OVERWRITE);
  send.SetFileTypes(SEND_TYPE_JPG, SEND_TYPE_NONE, SEND_TYPE_NONE);
  ASSERT_TRUE(send.Send({exam}, &reporter));
  ASSERT_EQ(HBurnMng::Instance()->WaitForIdle(HOperationSystem::PAL_WAIT_FOREVER), HOperationSystem::PAL_OK);
  const std::string listed = RunPeer({"isoinfo", "-J", "-l", "-i", disc.image});
  for (const char* name : {"A.JPG", "B.JPG"}) EXPECT_NE(listed.find(name), std::string::npos) << listed;
  char exportFolder[512];
  int32_t length = sizeof exportFolder;
  ASSERT_TRUE(GetExportExamFolder(kFolder, key.seriesIndex, "E:", exportFolder, length, nullptr));
  EXPECT_EQ(ReadOffDisc(std::string(exportFolder) + "\\A.JPG"), "picture A.JPG");
  EXPECT_EQ(ReadOffDisc(std::string(exportFolder) + "\\B.JPG"), "picture B.JPG");
  const std::filesystem::path staging = root.Host(std::string(kFolder) + "\\TempCDROMArchives");
  EXPECT_TRUE(!std::filesystem::exists(staging) || std::filesystem::is_empty(staging));
  HPatientArchivesManager::Instance()->ReleaseArchives(own);
}

}  // namespace
