#include <stdlib.h>
#include <unistd.h>

#include "PatientTestSupport.h"
#include "support/SqliteShell.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/patient/HPatientFileAgent.h"
#include "zivudid/component/patient/HPatientFileSaveStrategy.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

HMeasValueRecord Value(int32_t dataId, const char* text) {
  HMeasValueRecord v;
  v.measId = 7;
  v.dataId = dataId;
  v.value = text;
  return v;
}

// A patient with two exams through the whole cycle: registered, files saved
// into the exam folder, ended and paused, reopened with their measurements;
// a second program instance then sees them.
TEST_F(PatientTest, APatientWithTwoExamsIsSavedClosedAndReopened) {
  HHostArchiveSaveStrategy host;
  HPatientRecord first = Patient("VET-1", "O'Hara");
  first.series->TAG_Gestation = 2;
  ASSERT_TRUE(manager->NewExam(&first, &reporter, nullptr, EXAM_OP_NEW));
  EXPECT_EQ(manager->GetStateId(), 3);
  EXPECT_EQ(face.fetusCounts, std::vector<int32_t>{2});
  EXPECT_TRUE(manager->SaveExamFile(1, &host, 0, &reporter));
  EXPECT_TRUE(manager->SaveExamFile(1, &host, 0, &reporter));
  EXPECT_TRUE(manager->StoreMeasValue(Value(1, "12.5")));
  ASSERT_TRUE(manager->EndExam(&reporter, EXAM_OP_END_QUIET));
  EXPECT_EQ(manager->GetStateId(), 1);
  EXPECT_EQ(dicom.events, (std::vector<int32_t>{5, 7}));

  HPatientRecord second = Patient("VET-1", "O'Hara");
  ASSERT_TRUE(manager->NewExam(&second, &reporter, nullptr, EXAM_OP_NEW));
  EXPECT_TRUE(manager->SaveExamFile(0, &host, 1, &reporter));
  EXPECT_EQ(TestFileHandlers::lastRect, (std::vector<int32_t>{36, 65, 699, 690}));
  ASSERT_TRUE(manager->PauseCurrentExam(&reporter));
  EXPECT_EQ(manager->GetStateId(), 1);

  EXPECT_EQ(Sql("SELECT count(*) FROM PatientBasicInfo;"), "1\n");
  EXPECT_EQ(Sql("SELECT TAG_SeriesIndex, TAG_ExamStatus, TAG_ImageNumber, TAG_ExamType FROM PatientSeriesInfo "
                "ORDER BY TAG_SeriesIndex;"),
            "1|0|2|4\n2|1|1|4\n");
  EXPECT_EQ(Sql("SELECT count(*) FROM HistMeasTable WHERE TAG_SeriesIndex = 1 AND ResultNo >= 0 AND CAST(Value AS REAL) = 12.5;"), "1\n");
  // Each file lies in its exam's folder under the name its row keeps.
  const std::string rows = Sql(
      "SELECT s.TAG_StudyPath || '/' || e.TAG_SeriesPath || '/' || f.TAG_ExamFiles FROM ExamFiles f JOIN "
      "PatientSeriesInfo e USING (TAG_SeriesIndex) JOIN PatientStudyInfo s ON s.TAG_StudyIndex = e.TAG_StudyIndex;");
  size_t files = 0;
  for (size_t at = 0, end; (end = rows.find('\n', at)) != std::string::npos; at = end + 1, ++files) {
    std::string relative = rows.substr(at, end - at);
    for (char& c : relative)
      if (c == '\\') c = '/';
    EXPECT_EQ(access((root.Host(kFolder) + "/" + relative).c_str(), R_OK), 0) << relative;
    EXPECT_EQ(relative, [&] { std::string u = relative; ToUpperInPlace(u.data()); return u; }()) << relative;
  }
  EXPECT_EQ(files, 3u);

  // Reopening: the paused exam resumes, the ended one continues with its
  // stored measurement.
  HPatientRecord paused;
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  HPatientQueryRecord key;
  key.patientIndex = 1;
  key.studyIndex = 2;
  key.seriesIndex = 2;
  ASSERT_TRUE(LoadPatientRecord(archives, key, paused));
  ASSERT_TRUE(manager->ResumeExam(&paused, &reporter));
  EXPECT_EQ(Sql("SELECT TAG_ExamStatus FROM PatientSeriesInfo WHERE TAG_SeriesIndex = 2;"), "3\n");
  ASSERT_TRUE(manager->EndExam(&reporter, EXAM_OP_END_QUIET));

  HPatientRecord ended;
  key.studyIndex = 1;
  key.seriesIndex = 1;
  ASSERT_TRUE(LoadPatientRecord(archives, key, ended));
  ASSERT_TRUE(manager->ContinueExam(&ended, &reporter));
  EXPECT_EQ(manager->GetMeasDatabase()->CountValues(), 1);
  EXPECT_FALSE(manager->GetMeasDatabase()->IsChanged());
  ASSERT_TRUE(manager->EndExam(&reporter, EXAM_OP_END_QUIET));
  EXPECT_EQ(Sql("SELECT count(*) FROM HistMeasTable WHERE TAG_SeriesIndex = 1 AND ResultNo >= 0;"), "1\n");

  // A second program instance reads what the first one left.
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  ProgramResult second_instance = RunProgram(
      {self, "--gtest_filter=SecondInstance.SeesTheExamsOfTheFirst"}, "",
      {"HALCYRA_SECOND_INSTANCE_ROOT=" + root.Path()}, true);
  EXPECT_EQ(second_instance.status, 0) << second_instance.out;
  EXPECT_NE(second_instance.out.find("[  PASSED  ] 1 test"), std::string::npos) << second_instance.out;
}

// Run by the test above as a separate process on its drive tree.
TEST(SecondInstance, SeesTheExamsOfTheFirst) {
  const char* rootPath = getenv("HALCYRA_SECOND_INSTANCE_ROOT");
  if (!rootPath) GTEST_SKIP() << "started by another test";
  HHostPath::SetRoot(rootPath);
  InstallDatabaseHost();
  HPatientManager::StartupSettings().patientDataFolder = PatientTest::kFolder;
  HPatientManager::Instance();
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetDefaultArchives(nullptr);
  ASSERT_NE(archives, nullptr);
  const int32_t patient = archives->FindPatientIndex("VET-1");
  EXPECT_EQ(patient, 1);
  HPatientBrowserRow row;
  HObjectReader browser(PatientBrowserColumns(), kPatientBrowserColumnCount, &row);
  browser.SetOwnCursor(true);
  HQueryExpression all(1);
  int32_t exams = 0, images = 0;
  for (bool more = archives->GetSession()->QueryRecords(&all, &browser); more;
       more = archives->GetSession()->QueryRecords(nullptr, &browser)) {
    ++exams;
    images += row.TAG_ImageNumber;
    EXPECT_EQ(row.TAG_PatientsLastName, "O'Hara");
  }
  EXPECT_EQ(exams, 2);
  EXPECT_EQ(images, 3);
  HPatientQueryRecord key;
  key.studyIndex = 1;
  key.seriesIndex = 1;
  HExamFileRecord file;
  std::string folder;
  ASSERT_TRUE(archives->GetSeriesFolder(key, folder));
  HPatientManager::ReleaseInstance();
  SetDBHost(nullptr);
}

TEST_F(PatientTest, AnonymousExamsRegisterAndQuickStart) {
  // Scanning without a patient writes nothing; registering keeps the
  // measurements of the same species.
  HPatientRecord anonymous = Patient("");
  ASSERT_TRUE(manager->NewExam(&anonymous, &reporter, nullptr, EXAM_OP_NEW));
  EXPECT_EQ(manager->GetStateId(), 2);
  ASSERT_TRUE(manager->StoreMeasValue(Value(1, "3")));
  HPatientRecord registered = Patient("REG-1");
  ASSERT_TRUE(manager->NewExam(&registered, &reporter, nullptr, EXAM_OP_NEW));
  EXPECT_EQ(manager->GetStateId(), 3);
  EXPECT_EQ(manager->GetMeasDatabase()->CountValues(), 1);
  ASSERT_TRUE(manager->EndExam(&reporter, EXAM_OP_END_QUIET));
  EXPECT_EQ(Sql("SELECT count(*) FROM HistMeasTable WHERE ResultNo >= 0;"), "1\n");

  // Another species drops them, and the screens are told.
  HPatientRecord again = Patient("");
  ASSERT_TRUE(manager->NewExam(&again, &reporter, nullptr, EXAM_OP_NEW));
  manager->StoreMeasValue(Value(2, "4"));
  const int32_t closing = face.closing;
  HPatientRecord cat = Patient("CAT-1");
  cat.basic->TAG_AnimalSpecies = 1;
  ASSERT_TRUE(manager->NewExam(&cat, &reporter, nullptr, EXAM_OP_NEW));
  EXPECT_EQ(face.closing, closing + 1);
  EXPECT_EQ(manager->GetMeasDatabase()->CountValues(), 0);
  ASSERT_TRUE(manager->EndExam(&reporter, EXAM_OP_END_QUIET));

  // The quick exam takes a generated ID; saving a file starts one too.
  HHostArchiveSaveStrategy host;
  ASSERT_TRUE(manager->SaveExamFile(1, &host, 0, &reporter));
  const std::string id = Current().basic->TAG_PatientID;
  EXPECT_EQ(id.size(), 18u);
  ASSERT_TRUE(manager->EndExam(&reporter, EXAM_OP_END_QUIET));
  ASSERT_TRUE(manager->NewAnonymousExam(&reporter));
  EXPECT_NE(Current().basic->TAG_PatientID, id);
  ASSERT_TRUE(manager->EndExam(&reporter, EXAM_OP_END_QUIET));
  GetExamSettings().quickExam = false;
  EXPECT_FALSE(manager->NewAnonymousExam(&reporter));
  EXPECT_EQ(face.registrations, 1);
  EXPECT_EQ(manager->GetStateId(), 1);
}

// The exam the program starts in has no animal: it measures as the
// default species, and registering an animal of that species keeps what
// was measured; another species drops it.
TEST_F(PatientTest, TheStartExamsMeasurementsGoWithAnAnimalOfTheDefaultSpecies) {
  struct KeepDefault {
    int32_t species = GetExamSettings().defaultSpecies;
    ~KeepDefault() { GetExamSettings().defaultSpecies = species; }
  } keep;
  for (const int32_t defaultSpecies : {0, 1}) {
    SCOPED_TRACE("default species " + std::to_string(defaultSpecies));
    GetExamSettings().defaultSpecies = defaultSpecies;
    for (const int32_t registered : {0, 1}) {
      HPatientRecord start;
      ASSERT_TRUE(manager->NewExam(&start, &reporter, nullptr, EXAM_OP_NEW));
      EXPECT_EQ(HMeasParamMng::GetInstance()->GetSpecies(), defaultSpecies);
      ASSERT_TRUE(manager->StoreMeasValue(Value(1, "3")));
      HPatientRecord animal = Patient(("REG-" + std::to_string(defaultSpecies) + std::to_string(registered)).c_str());
      animal.basic->TAG_AnimalSpecies = registered;
      ASSERT_TRUE(manager->NewExam(&animal, &reporter, nullptr, EXAM_OP_NEW));
      EXPECT_EQ(manager->GetMeasDatabase()->CountValues(), registered == defaultSpecies ? 1 : 0) << registered;
      ASSERT_TRUE(manager->EndExam(&reporter, EXAM_OP_END_QUIET));
    }
  }
}

// The measurement side follows the registered animal: its parameters name
// the exam's species and OB dates use that species' gestation length, through
// a new exam, a registration that changes the anonymous exam's species, and a
// reopened exam.
TEST_F(PatientTest, TheExamsSpeciesReachesTheMeasurementParameters) {
  struct Case {
    int32_t species, days;
  } cases[] = {{1, 58}, {0, 64}, {2, 330}, {4, 145}, {5, 64}};
  HMeasParamMng* params = HMeasParamMng::GetInstance();
  for (const Case& c : cases) {
    HPatientRecord exam = Patient(("S-" + std::to_string(c.species)).c_str());
    exam.basic->TAG_AnimalSpecies = c.species;
    ASSERT_TRUE(manager->NewExam(&exam, &reporter, nullptr, EXAM_OP_NEW));
    EXPECT_EQ(params->GetSpecies(), c.species);
    EXPECT_EQ(params->GetGestationDays(), c.days);
    EXPECT_EQ(GetGestationDays(), c.days) << c.species;
    ASSERT_TRUE(manager->EndExam(&reporter, EXAM_OP_END_QUIET));
  }

  HPatientRecord anonymous = Patient("");
  anonymous.basic->TAG_AnimalSpecies = 0;
  ASSERT_TRUE(manager->NewExam(&anonymous, &reporter, nullptr, EXAM_OP_NEW));
  anonymous.basic->TAG_AnimalSpecies = 1;
  ASSERT_TRUE(manager->UpdateExam(&anonymous, &reporter));
  EXPECT_EQ(params->GetSpecies(), 1);
  EXPECT_EQ(GetGestationDays(), 58);
  ASSERT_TRUE(manager->EndExam(&reporter, EXAM_OP_END_QUIET));

  // The first (cat) exam, continued after a dog's, dates as a cat again.
  HPatientRecord cat;
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  HPatientQueryRecord key;
  key.patientIndex = key.studyIndex = key.seriesIndex = 1;
  ASSERT_TRUE(LoadPatientRecord(archives, key, cat));
  HPatientArchivesManager::Instance()->ReleaseArchives(archives);
  ASSERT_EQ(cat.basic->TAG_AnimalSpecies, 1);
  ASSERT_TRUE(manager->ContinueExam(&cat, &reporter));
  EXPECT_EQ(params->GetSpecies(), 1);
  EXPECT_EQ(GetGestationDays(), 58);
  ASSERT_TRUE(manager->EndExam(&reporter, EXAM_OP_END_QUIET));
}

TEST_F(PatientTest, ReopeningChecksTheExamStatus) {
  HPatientRecord exam = Patient("P");
  ASSERT_TRUE(manager->NewExam(&exam, &reporter, nullptr, EXAM_OP_NEW));
  ASSERT_TRUE(manager->EndExam(&reporter, EXAM_OP_END_QUIET));
  HPatientRecord stored;
  HPatientQueryRecord key;
  key.patientIndex = key.studyIndex = key.seriesIndex = 1;
  ASSERT_TRUE(LoadPatientRecord(HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter), key, stored));

  // An ended exam does not resume; the fall-back is an empty anonymous exam.
  HPatientRecord copy = stored;
  EXPECT_FALSE(manager->ResumeExam(&copy, &reporter));
  EXPECT_EQ(manager->GetStateId(), 2);
  EXPECT_EQ(Current().basic->TAG_PatientID, "");
  ASSERT_TRUE(manager->EndExam(&reporter, EXAM_OP_END_QUIET));
  HPatientRecord unnamed;
  unnamed.series->TAG_ExamStatus = 0;
  EXPECT_TRUE(manager->ContinueExam(&unnamed, &reporter));
  EXPECT_EQ(manager->GetStateId(), 2);
  ASSERT_TRUE(manager->EndExam(&reporter, EXAM_OP_END_QUIET));
  EXPECT_FALSE(manager->ContinueExam(nullptr, &reporter));

  // Reviewing keeps the status; a pause request closes the review.
  copy = stored;
  ASSERT_TRUE(manager->ReviewExam(&copy, &reporter));
  EXPECT_EQ(manager->GetStateId(), 4);
  ASSERT_TRUE(manager->PauseCurrentExam(&reporter));
  EXPECT_EQ(manager->GetStateId(), 1);
  EXPECT_EQ(Sql("SELECT TAG_ExamStatus FROM PatientSeriesInfo;"), "0\n");
}

TEST_F(PatientTest, EndingAsksOnlyWhenTheScreensAskAndFlushesTheDicomJob) {
  GetExamSettings().confirmEndExam = true;
  struct Case {
    int32_t code;
    bool answer;
    bool ended;
    size_t questions;
    int32_t flushes;
  } cases[] = {{EXAM_OP_END_ASKED, false, false, 1, 0},
               {EXAM_OP_END_ASKED, true, true, 1, 1},
               {EXAM_OP_END_QUIET, false, true, 0, 0}};
  for (const Case& c : cases) {
    HPatientRecord exam = Patient("ASK");
    if (manager->GetStateId() != 3) {
      ASSERT_TRUE(manager->NewExam(&exam, &reporter, nullptr, EXAM_OP_NEW));
    }
    reporter.questions.clear();
    reporter.answer = c.answer;
    face.flushes = 0;
    EXPECT_EQ(manager->EndExam(&reporter, c.code), c.ended);
    EXPECT_EQ(reporter.questions.size(), c.questions);
    EXPECT_EQ(face.flushes, c.flushes);
    EXPECT_EQ(manager->GetStateId(), c.ended ? 1 : 3);
  }
}

// The right atrial pressure typed in measurement mode lives in the
// measurement side's patient data; ending or pausing the exam (and ending a
// review) writes it into the exam's row, where the stored exam's report and
// information page read it. An exam whose pressure nobody typed keeps its row.
TEST_F(PatientTest, APressureTypedInMeasurementReachesTheExamsRowWhenItCloses) {
  struct Case {
    const char* id;
    int32_t typed;  // -1: nothing typed
    bool pause;
    const char* row;
  } cases[] = {{"RAP-END", 12, false, "12|4002\n"},
               {"RAP-PAUSE", 7, true, "7|4002\n"},
               {"RAP-NONE", -1, false, "-1|4002\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    HPatientRecord exam = Patient(c.id);
    ASSERT_TRUE(manager->NewExam(&exam, &reporter, nullptr, EXAM_OP_NEW));
    if (c.typed >= 0) {
      MeasPatientInfo info;
      manager->GetMeasDatabase()->GetPatientData(info);
      info.raPress = c.typed;
      info.raPressUnit = 4002;
      manager->GetMeasDatabase()->SetPatientData(info);
    }
    ASSERT_TRUE(c.pause ? manager->PauseCurrentExam(&reporter) : manager->EndExam(&reporter, EXAM_OP_END_QUIET));
    EXPECT_EQ(Sql(std::string("SELECT s.TAG_RAPress, s.TAG_RAPressUnit FROM PatientSeriesInfo s JOIN PatientBasicInfo b "
                              "USING (TAG_PatientIndex) WHERE b.TAG_PatientID = '") +
                  c.id + "';"),
              c.row);
  }
}

// A store that fails leaves everything as it was and tells the screens nothing.
TEST_F(PatientTest, AFailedStoreKeepsTheExamOpen) {
  HPatientRecord exam = Patient("BUSY");
  ASSERT_TRUE(manager->NewExam(&exam, &reporter, nullptr, EXAM_OP_NEW));
  manager->StoreMeasValue(Value(1, "1"));
  manager->GetMeasDatabase()->GetEngine()->SetBusyTimeout(5);
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  archives->GetSession()->GetEngine()->SetBusyTimeout(5);
  const int32_t closing = face.closing, resets = face.resets;
  {
    // Another program holds the database.
    SqliteShell shell(DatabaseFile());
    ASSERT_NE(shell.Run("BEGIN EXCLUSIVE;").find("done-marker"), std::string::npos);
    EXPECT_FALSE(manager->EndExam(&reporter, EXAM_OP_END_QUIET));
    HPatientRecord copy = Current();
    reporter.answer = true;
    EXPECT_FALSE(manager->CancelExam(&copy, &reporter));
    EXPECT_FALSE(manager->PauseCurrentExam(&reporter));
  }
  EXPECT_EQ(manager->GetStateId(), 3);
  EXPECT_EQ(face.closing, closing);
  EXPECT_EQ(face.resets, resets);
  EXPECT_EQ(Current().basic->TAG_PatientID, "BUSY");
  EXPECT_TRUE(manager->GetMeasDatabase()->IsChanged());
  ASSERT_TRUE(manager->EndExam(&reporter, EXAM_OP_END_QUIET));
  EXPECT_EQ(Sql("SELECT count(*) FROM HistMeasTable WHERE ResultNo >= 0;"), "1\n");
  // The next exam starts unchanged.
  HPatientRecord next = Patient("NEXT");
  ASSERT_TRUE(manager->NewExam(&next, &reporter, nullptr, EXAM_OP_NEW));
  EXPECT_FALSE(manager->GetMeasDatabase()->IsChanged());
  EXPECT_EQ(manager->GetMeasDatabase()->CountValues(), 0);

  // Without its archive an edit is refused and nothing changes.
  PatientDataSettings::Instance().patientDataFolder = "D:\\NOWHERE";
  HPatientRecord edited = Current();
  edited.basic->TAG_PatientsLastName = "Changed";
  EXPECT_FALSE(manager->UpdateExam(&edited, &reporter));
  EXPECT_EQ(Current().basic->TAG_PatientsLastName, "");
  PatientDataSettings::Instance().patientDataFolder = kFolder;
}

TEST_F(PatientTest, SavesAreGuardedAndNamed) {
  HHostArchiveSaveStrategy host;
  HPatientRecord exam = Patient("SAVE");
  ASSERT_TRUE(manager->NewExam(&exam, &reporter, nullptr, EXAM_OP_NEW));
  // A save while another runs is refused with the warning box.
  SetSavingFile(true);
  EXPECT_FALSE(manager->SaveExamFile(1, &host, 0, &reporter));
  EXPECT_FALSE(manager->PauseCurrentExam(&reporter));
  SetSavingFile(false);
  ASSERT_EQ(reporter.warnings.size(), 1u);
  EXPECT_EQ(reporter.warnings[0], "Can not save file again while saving file.");

  // Two files in one second differ in their counter.
  ASSERT_TRUE(manager->SaveExamFile(1, &host, 0, &reporter));
  const std::string a = host.GetFileName();
  ASSERT_TRUE(manager->SaveExamFile(1, &host, 0, &reporter));
  EXPECT_NE(host.GetFileName(), a);
  EXPECT_EQ(a.size(), std::string("20120601120000" "0001.SFR").size());

  // DICOM storage without a server writes nothing; with one it stores and
  // registers the file.
  HDcmStorageStrategy storage;
  EXPECT_FALSE(manager->SaveExamFile(16, &storage, 0, &reporter));
  ASSERT_EQ(reporter.errors.size(), 1u);
  EXPECT_EQ(reporter.errors[0], "Please setup a default dicom server and try again.");
  dicom.servers = {"PACS"};
  ASSERT_TRUE(manager->SaveExamFile(1, &storage, 0, &reporter));
  EXPECT_EQ(Sql("SELECT count(*) FROM ExamFiles;"), "3\n");

  // A USB save without a removable drive fails without a message.
  HUSBSaveStrategy usb;
  EXPECT_FALSE(manager->SaveToTarget(1, &usb, 0, &reporter));
  EXPECT_EQ(reporter.errors.size(), 1u);
  root.WriteFile("F:\\disk", "");
  files.usbDestination = "F:\\export";
  EXPECT_TRUE(manager->SaveToTarget(1, &usb, 0, &reporter));
  EXPECT_EQ(Sql("SELECT count(*) FROM ExamFiles;"), "3\n");

  // Automatic sending takes the registered single-frame files only.
  face.autoSendTo = "PACS";
  ASSERT_TRUE(manager->SaveExamFile(1, &host, 0, &reporter));
  ASSERT_TRUE(manager->SaveExamFile(0, &host, 0, &reporter));
  EXPECT_EQ(face.autoSent.size(), 1u);
}

// Names are kept upper-case and found whatever case is asked for, also on
// a file system that tells cases apart.
TEST_F(PatientTest, ExamFileNamesAreStoredAndFoundOneWay) {
  HPatientRecord exam = Patient("CASE");
  ASSERT_TRUE(manager->NewExam(&exam, &reporter, nullptr, EXAM_OP_NEW));
  HPatientRecord current = Current();
  HPatientArchives* archives = HPatientArchivesManager::Instance()->GetDefaultArchives(&reporter);
  HPatientQueryRecord key = MakeQueryRecord(current);
  key.archiveFolder = kFolder;
  std::string folder;
  ASSERT_TRUE(archives->GetSeriesFolder(key, folder));
  HExamFileRequest request;
  request.archiveFolder = kFolder;
  request.patientIndex = key.patientIndex;
  request.studyIndex = key.studyIndex;
  request.seriesIndex = key.seriesIndex;
  request.filePath = folder + "\\shot.bmp";
  ASSERT_TRUE(TestFileHandlers::WriteBytes(request.filePath.c_str(), "bmp bytes"));
  ASSERT_TRUE(manager->GetFileAgent()->RegisterExamFile(request, 0, &reporter));
  HExamFileRecord file;
  ASSERT_TRUE(archives->LoadExamFileRecord(key, "Shot.Bmp", file));
  EXPECT_EQ(file.TAG_ExamFiles, "SHOT.BMP");
  EXPECT_EQ(file.TAG_ExamFileLength, 9);
  HFile stored;
  EXPECT_TRUE(stored.Open((folder + "\\" + file.TAG_ExamFiles).c_str(), HFile::MODE_READ));
}

}  // namespace
