// Send To on media whose sending is not here (network storage; DICOM copies
// on a drive and a printer while the program has installed no DICOM
// application or no printing): the user is told "not available" and the
// send answers false (a queued task answers true). A printer prints each
// exam's chosen files, or all its images. Onto a disc the files go in one
// burn, DICOM files with the configured viewer at the disc's root.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PatientTestSupport.h"
#include "support/MessageBoxes.h"
#include "zivudid/component/patient/HPatientDataUtil.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/component/patient/HPatientInterfaces.h"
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

// An exam without a still, a clip or a report to copy queues no task and
// says so.
TEST(SendToMedia, NothingToSendAnswersFalse) {
  HSendToExamItem exam;
  exam.patientId = "VET-1";
  for (int32_t medium : {SEND_MEDIUM_DISK, SEND_MEDIUM_USB, SEND_MEDIUM_DISC}) {
    SCOPED_TRACE(medium);
    MessageBoxes boxes;
    HSendToManagerEx manager(medium);
    manager.SetFileTypes(SEND_TYPE_JPG, SEND_TYPE_NONE, SEND_TYPE_NONE);
    EXPECT_FALSE(manager.Send({exam}, &boxes));
    EXPECT_EQ(boxes.errors, std::vector<std::string>{"No data for creating the task"});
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

// The DICOM application as far as a send needs it: each file "converted"
// into a text naming its source.
class DicomFilesStandIn : public HDicomAppInterface {
 public:
  bool ConvertFileToDicom(const HPatientQueryRecord&, const std::string& source, const std::string& target,
                          std::string& error) override {
    std::string host;
    if (!HHostPath::ToHost(target, host)) return false;
    std::ofstream(host) << "DICOM of " << source;
    error.clear();
    return true;
  }
  bool IsAvailable() override { return true; }
};

// In DICOM the exam's pictures reach the disc as DICOM files, and the viewer
// folder the DICOM configuration names (files and sub-folders) goes to the
// disc's root; without the configuration key, or in JPEG, no viewer goes.
TEST_F(SendToDisc, DicomFilesTakeTheConfiguredViewerToTheDiscsRoot) {
  if (!ProgramAvailable("isoinfo")) GTEST_SKIP() << "isoinfo missing";
  root.WriteFile("C:\\cfg\\showcase\\VIEWER.HTM", "<p>viewer</p>\n");
  root.WriteFile("C:\\cfg\\showcase\\js\\VIEW.JS", "view();\n");
  HPatientArchives* own = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  ASSERT_NE(own, nullptr);
  HPatientQueryRecord key;
  std::string folder;
  AddExamWithFiles(own, Patient("VET-9", "Kit"), {"A.SFR"}, &root, key, folder);
  if (HasFatalFailure()) return;
  HSendToExamItem exam;
  exam.archiveFolder = kFolder;
  exam.patientId = "VET-9";
  exam.patientIndex = key.patientIndex;
  exam.studyIndex = key.studyIndex;
  exam.examIndex = key.seriesIndex;
  exam.imageCount = 1;
  exam.destination = "E:";
  DicomFilesStandIn dicom;
  HDicomAppInterface* before = HDicomAppInterface::GetInstance();
  HDicomAppInterface::SetInstance(&dicom);
  const struct {
    const char* config;
    int32_t single;
    bool viewer;
  } cases[] = {{"[CONFIG]\nDICOMCONFIG=C:\\cfg\n", SEND_TYPE_DCM, true},
               {"[CONFIG]\n", SEND_TYPE_DCM, false},
               {"[CONFIG]\nDICOMCONFIG=C:\\cfg\n", SEND_TYPE_JPG, false}};
  int disc = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.config) + std::to_string(c.single));
    BlankDiscInRecorder blank(root.Host("D:\\disc" + std::to_string(++disc) + ".img"));
    ASSERT_TRUE(blank.inserted);
    root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", c.config);
    HEnvironmentConfig::Instance().Reset();
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HEnvironmentConfig::Instance().Load();
    HSendToManagerEx send(SEND_MEDIUM_DISC);
    send.SetPresetAnswer(HFileConflictPrompt::OVERWRITE);
    send.SetFileTypes(c.single, SEND_TYPE_NONE, SEND_TYPE_NONE);
    ASSERT_TRUE(send.Send({exam}, &reporter));
    ASSERT_EQ(HBurnMng::Instance()->WaitForIdle(HOperationSystem::PAL_WAIT_FOREVER), HOperationSystem::PAL_OK);
    char exportFolder[512];
    int32_t length = sizeof exportFolder;
    ASSERT_TRUE(GetExportExamFolder(kFolder, key.seriesIndex, "E:", exportFolder, length, nullptr));
    if (c.single == SEND_TYPE_DCM) {
      EXPECT_EQ(ReadOffDisc(std::string(exportFolder) + "\\A.DCM"), "DICOM of " + folder + "\\A.SFR");
    }
    const std::string listed = RunPeer({"isoinfo", "-J", "-l", "-i", blank.image});
    EXPECT_EQ(listed.find("VIEW.JS") != std::string::npos, c.viewer) << listed;
    EXPECT_EQ(ReadOffDisc("E:\\VIEWER.HTM"), c.viewer ? "<p>viewer</p>\n" : "");
    EXPECT_EQ(ReadOffDisc("E:\\js\\VIEW.JS"), c.viewer ? "view();\n" : "");
  }
  HDicomAppInterface::SetInstance(before);
  HEnvironmentConfig::Instance().Reset();
  HPatientArchivesManager::Instance()->ReleaseArchives(own);
}

}  // namespace
