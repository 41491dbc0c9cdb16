// The patient road in the whole running program: the Info key (Ctrl+I)
// registers an animal and starts its exam, the Save key (F10) stores into
// it, End Exam (Ctrl+N) ends it, and after a restart the same ID is known
// again and asked about. What the archive holds is read with sqlite3 and
// the files on the disk.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "../component/dicom/dcmnet/NetTestSupport.h"
#include "AppFixture.h"
#include "PcKeyboard.h"
#include "DialogSteps.h"
#include "PrintServices.h"
#include "SetupRoad.h"
#include "TypedRegistration.h"
#include "LoginSteps.h"
#include "MeasureSteps.h"
#include "RegistrationSteps.h"
#include "ExamModeSteps.h"
#include "MeasureSteps.h"
#include "zivudid/component/measure/runtime/HMeasParamMsgProcessor.h"
#include "zivudid/component/measure/runtime/HMeasMenus.h"
#include "src/kernel/KernelGlue.h"
#include "support/GoldenFrame.h"
#include "support/MeasResultRecords.h"
#include "zivudid/component/measure/HMeasPatientValues.h"
#include "support/RunProgram.h"
#include "support/StillFrame.h"
#include "zivudid/application/HDicomCineReplay.h"
#include "zivudid/application/maintenance/HMaintConfigServer.h"
#include "zivudid/application/patient/HPatientApp.h"
#include "zivudid/application/patient/HPatientTaskMngDlg.h"
#include "zivudid/component/patient/HExamInfoPages.h"
#include "zivudid/component/patient/HPatientTransfer.h"
#include "zivudid/component/measure/HMeasLayer.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/look/HLanguageFiles.h"
#include "zivudid/application/patient/HPatientInfoForm.h"
#include "zivudid/component/patient/HPatientVerifiers.h"
#include "src/kernel/HLoopMails.h"
#include "zivudid/application/preset/HNetAdapter.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/keypresets/HInstallPresetServer.h"
#include "zivudid/component/dicom/dicomapp/src/HDcmMng.h"
#include "zivudid/component/dicom/dicomapp/src/HDicomAppToolkit.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HBackgroundDicomSender.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomPrintBatch.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomSendToTask.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomExamObjects.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomStructuredReport.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HSRMeasDataCollector.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HStorageCommitment.h"
#include "zivudid/component/measure/results/HReportFindings.h"
#include "zivudid/component/patient/HExamState.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/component/dicom/dicomapp/src/worklist/HDicomDetailDialog.h"
#include "zivudid/component/dicom/dicomapp/src/worklist/HWorkListArchives.h"
#include "zivudid/component/dicom/dicomapp/src/worklist/HWorkListDlg.h"
#include "zivudid/component/imaging/cine/HCineFileContent.h"
#include "zivudid/component/Maintenance/HVersionItems.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/component/imaging/image/HUsRegion.h"
#include "zivudid/component/patient/HPatientInputWidgets.h"
#include "zivudid/component/patient/HPatientInterfaces.h"
#include "zivudid/component/patient/HPatTaskInfoRegistry.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HDateEditCtrl.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HNewTreeView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HPageCtrl.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/widgets/HToolBar.h"
#include "zivudid/framework/widgets/HHelpBarResManager.h"
#include "zivudid/framework/commontool/tasks/HTaskMng.h"
#include "../component/dicom/dicomapp/QRArchivePeer.h"
#include "FetusValueSteps.h"
#include "KeyPresetSteps.h"
#include "zivudid/application/periapp/player/HMediaPlayers.h"
#include "RegistrationSteps.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/application/Gui/HMultiButtonElem.h"
#include "zivudid/application/Gui/HMultiButtonResManager.h"
#include "zivudid/application/Gui/HSoftKeyIds.h"
#include "zivudid/application/patient/HAmbreloDialog.h"
#include "zivudid/application/patient/HExamListColumns.h"
#include "zivudid/application/preset/HSiteStores.h"
#include "zivudid/application/setup/HLoginDialogs.h"
#include "zivudid/application/setup/HSessionManager.h"
#include "zivudid/application/setup/HUserAccounts.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"
#include "zivudid/component/dicom/dicomapp/src/qr/HQRDlg.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmCharset.h"
#include "zivudid/component/patient/database/HDBHost.h"
#include "zivudid/component/dicom/dicomapp/src/mpps/HDiscontinuationReasonDialog.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "SetupRoad.h"
#include "UsbStick.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/OpticalDiscFunc/HOpticalStartup.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/application/patient/HPatientBackupDialogs.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmPresetServerDlg.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmServicePresetDlg.h"
#include "zivudid/framework/widgets/HButton.h"

namespace {

namespace fs = std::filesystem;
constexpr const char* kPatientData = "D:\\T7\\PATIENTDATA";

class PatientRoad : public AppFixture {
 protected:
  PatientRoad() = default;
  explicit PatientRoad(void (*prepare)(const TempRoot& root)) : AppFixture(prepare) {}
  std::string Sql(const std::string& command) const {
    const std::string db = root.Host(std::string(kPatientData) + "\\PATIENTINFO.UDB");
    if (!fs::exists(db)) return "";
    return RunProgram({"sqlite3", db, command}).out;
  }
  // The host files the archive names for its exams.
  std::vector<fs::path> NamedFiles() const {
    const std::string rows = Sql(
        "SELECT s.TAG_StudyPath || '\\' || e.TAG_SeriesPath || '\\' || f.TAG_ExamFiles FROM ExamFiles f JOIN "
        "PatientSeriesInfo e USING (TAG_SeriesIndex) JOIN PatientStudyInfo s ON s.TAG_StudyIndex = e.TAG_StudyIndex;");
    std::vector<fs::path> paths;
    for (size_t at = 0, end; (end = rows.find('\n', at)) != std::string::npos; at = end + 1)
      paths.push_back(root.Host(std::string(kPatientData) + "\\" + rows.substr(at, end - at)));
    return paths;
  }
  static std::string CurrentId() {
    HPatientRecord current;
    HPatientManager::Instance()->GetCurrentRecord(current);
    return current.basic->TAG_PatientID;
  }
  // The Info key, with what the user does in the dialog while it runs.
  void Register(std::vector<InDialog::Step> steps) {
    InDialog user(app, std::move(steps));
    Key(SDLK_i, kCtrl);
    ASSERT_TRUE(Eventually([&] { return user.Done() && !FindObjectById(HPatientInfoInputDialog::kObjectId); }));
  }
  static void Accept() { WindowInputCapture().KeyDown(SDLK_i, kCtrl, false, false); }
  // F10 saves a still until the exam names that many files; the picture
  // then runs again and shows a new frame, as the user saves what the live
  // picture shows.
  void SaveWithF10(size_t files) {
    WindowInputCapture().KeyDown(SDLK_F10, 0, false, false);
    ASSERT_TRUE(Eventually([&] { return NamedFiles().size() == files; }));
    PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([] { return !Frozen(); }));
    const int32_t frames = HImagingStarter::Instance().FramesStored2d();
    ASSERT_TRUE(Eventually([&] { return HImagingStarter::Instance().FramesStored2d() > frames + 2; }));
  }
  // The DICOM services as a case found them, put back when it ends: the
  // preset cache outlives each program of this process.
  struct DicomServicesKept {
    DicomServicesKept()
        : list(HDicomPresetCache::GetInstance().GetServerList()),
          defaults(HDicomPresetCache::GetInstance().GetDefaultServiceNames()) {}
    ~DicomServicesKept() { HDicomPresetCache::GetInstance().SetServiceSettings(list, defaults); }
    HDicomServiceList list;
    HDicomTextList defaults;
  };
  // A DICOM print service "FILM" on a loopback port nobody listens on.
  static AppDcmRemoteConfig FilmPrinter() {
    AppDcmRemoteConfig film;
    std::snprintf(film.associate.aeTitle, 17, "FILM");
    std::snprintf(film.associate.host, 64, "127.0.0.1");
    film.associate.port = nettest::FreePort();
    std::snprintf(film.service.serviceName, sizeof(film.service.serviceName), "FILM");
    film.service.serviceType = 11;
    return film;
  }
  // The background sender's tasks, for a failure's message.
  static std::string SendTasks() {
    std::string out;
    for (const HDicomSendTask& t : HBackgroundDicomSender::GetInstance().GetTasks()) {
      out += "task " + std::to_string(t.id) + " state " + std::to_string(t.state) + " " + t.text;
      for (const HDicomSendLeaf& l : t.leaves) out += " [" + l.server + " " + std::to_string(l.state) + " " + l.text + "]";
      out += "\n";
    }
    return out;
  }
};

// The birth date typed on the PC keyboard into the registration's birth
// field, in the settings' date format (with its separators, and as digits
// alone), is the date the field shows and the patient stored has.
TEST_F(PatientRoad, ABirthDateTypedByKeysIsTheOneShownAndStored) {
  ASSERT_TRUE(UntilLive());
  const int32_t packed = (2021 << 16) | (5 << 8) | 14;
  int32_t n = 0;
  for (const std::string keys : {"2021/05/14", "20210514"}) {
    SCOPED_TRACE(keys);
    const std::string id = "VET-B" + std::to_string(++n);
    std::string shown;
    int32_t value = -1;
    Register({[&](HPatientInfoInputDialog* d) {
                d->GetForm().animalId->SetText(id.c_str());
                ClickOn(d->GetForm().birth->GetDateText());
              },
              [&](HPatientInfoInputDialog*) { TypeOnPcKeyboard(keys); },
              [](HPatientInfoInputDialog*) {},
              [&](HPatientInfoInputDialog* d) {
                const HPatientInfoForm& f = d->GetForm();
                shown = f.birth->GetDateText()->JoinedText();
                f.birth->GetDateValue(value);
                Accept();
              }});
    EXPECT_EQ(shown, "2021/05/14");
    EXPECT_EQ(value, packed);
    ASSERT_EQ(CurrentId(), id);
    EXPECT_EQ(Sql("SELECT TAG_Birth FROM PatientBasicInfo WHERE TAG_PatientID = '" + id + "';"),
              std::to_string(packed) + "\n");
    Key(SDLK_n, kCtrl);  // End Exam, for the next animal
    ASSERT_TRUE(Eventually([&] { return CurrentId() != id; }));
  }
}

// The program quit while an animal's exam was open: the next start finds
// that exam paused, to be continued from the list, and no exam active but
// the one the scanner runs (two exams once stood "Active", neither current).
TEST_F(PatientRoad, AnExamOpenAtQuitIsPausedAtTheNextStart) {
  ASSERT_TRUE(UntilLive());
  Register({[](HPatientInfoInputDialog* d) {
              d->GetForm().animalId->SetText("VET-0077");
              d->GetForm().lastName->SetText("Nala");
            },
            [](HPatientInfoInputDialog*) { Accept(); }});
  ASSERT_EQ(CurrentId(), "VET-0077");
  ASSERT_EQ(Sql("SELECT TAG_ExamStatus FROM PatientSeriesInfo;"), "3\n");

  Restart();
  ASSERT_TRUE(UntilLive());
  EXPECT_EQ(Sql("SELECT s.TAG_ExamStatus FROM PatientSeriesInfo s JOIN PatientBasicInfo p USING (TAG_PatientIndex) "
                "WHERE p.TAG_PatientID = 'VET-0077';"),
            "1\n");
  HPatientRecord current;
  HPatientManager::Instance()->GetCurrentRecord(current);
  const std::string active = Sql("SELECT TAG_SeriesIndex FROM PatientSeriesInfo WHERE TAG_ExamStatus = 3;");
  EXPECT_TRUE(active.empty() || active == std::to_string(current.series->TAG_SeriesIndex) + "\n")
      << active << " active, current " << current.series->TAG_SeriesIndex;
}

TEST_F(PatientRoad, AnAnimalRegisteredScannedSavedAndEndedIsKnownAfterARestart) {
  ASSERT_TRUE(UntilLive());
  // The birth date typed gives the age; the pages in use are offered.
  HDate today;
  GetCurrentDate(today);
  const int32_t birth = ((today.GetYear() - 4) << 16) | (today.GetMonth() << 8) | std::min(today.GetDay(), 28);
  std::vector<std::string> tabs;
  int32_t age = -1, unit = -1;
  Register({[birth](HPatientInfoInputDialog* d) {
              const HPatientInfoForm& f = d->GetForm();
              EXPECT_FALSE(f.animalId->IsDisabled());
              f.animalId->SetText("VET-0042");
              f.lastName->SetText("Rex");
              f.host->SetText("Ada Smith");
              f.species->SetCurSel(1);
              f.sex->SetCurSel(3);
              f.birth->SetDateValue(birth);
              f.birth->NotifyParentAsync(WN_TEXT_CHANGED, 0, 0);
            },
            [&](HPatientInfoInputDialog* d) {
              const HPatientInfoForm& f = d->GetForm();
              f.age->GetAge(age, unit);
              for (int32_t i = 0; i < f.pages->GetPageCount(); ++i)
                tabs.push_back(f.pages->GetEntry(i)->GetTab()->GetText());
              Accept();
            }});
  EXPECT_EQ(age, 4);
  EXPECT_EQ(unit, kAgeUnitYears);
  EXPECT_EQ(tabs, (std::vector<std::string>{"ABD", "OB", "GYN", "CARD", "SMP"}));
  EXPECT_EQ(CurrentId(), "VET-0042");
  EXPECT_EQ(Sql("SELECT TAG_PatientID, TAG_PatientsLastName, TAG_AnimalHost, TAG_AnimalSpecies, TAG_PatientsSex, "
                "TAG_Birth FROM PatientBasicInfo;"),
            "VET-0042|Rex|Ada Smith|1|3|" + std::to_string(birth) + "\n");
  EXPECT_EQ(Sql("SELECT TAG_PatientsAgeValue, TAG_PatientsAgeUnit FROM PatientStudyInfo;"), "4|21003\n");

  for (size_t saved = 1; saved <= 3; ++saved) {
    SCOPED_TRACE(saved);
    WindowInputCapture().KeyDown(SDLK_F10, 0, false, false);
    ASSERT_TRUE(Eventually([&] { return NamedFiles().size() == saved; }));
    PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([] { return !Frozen(); }));
    // The user saves what the live picture shows: a new frame first.
    const int32_t frames = HImagingStarter::Instance().FramesStored2d();
    ASSERT_TRUE(Eventually([&] { return HImagingStarter::Instance().FramesStored2d() > frames + 2; }));
  }
  for (const fs::path& file : NamedFiles()) EXPECT_GT(fs::file_size(file), 0u) << file;
  EXPECT_EQ(Sql("SELECT count(*) FROM ExamFiles f JOIN PatientBasicInfo p USING (TAG_PatientIndex) "
                "WHERE p.TAG_PatientID = 'VET-0042';"),
            "3\n");
  EXPECT_EQ(Sql("SELECT TAG_ExamStatus FROM PatientSeriesInfo;"), "3\n");

  Key(SDLK_n, kCtrl);
  ASSERT_TRUE(Eventually([] { return CurrentId() != "VET-0042"; }));
  EXPECT_EQ(Sql("SELECT TAG_ExamStatus FROM PatientSeriesInfo;"), "0\n") << "the exam was ended";
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});

  Restart();
  ASSERT_TRUE(UntilLive());
  EXPECT_EQ(NamedFiles().size(), 3u);
  for (const fs::path& file : NamedFiles()) EXPECT_TRUE(fs::exists(file)) << file;

  // The same ID typed again: declined, the typed ID is dropped.
  boxes.answer = false;
  std::string declinedId = "unset";
  Register({[](HPatientInfoInputDialog* d) {
               d->GetForm().animalId->SetFocus();
               d->GetForm().animalId->SetText("VET-0042");
               d->GetForm().lastName->SetFocus();
             },
            [&](HPatientInfoInputDialog* d) {
              declinedId = d->GetForm().animalId->GetText();
              d->EndDialog(DIALOG_CANCEL);
            }});
  EXPECT_EQ(boxes.questions, std::vector<std::string>{"Confirm: The ID existed, load data?"});
  EXPECT_EQ(declinedId, "");

  // Accepted: the patient's data are loaded and a new exam starts for it.
  boxes.answer = true;
  boxes.questions.clear();
  std::string loadedName, loadedHost;
  bool idLocked = false;
  Register({[](HPatientInfoInputDialog* d) {
               d->GetForm().animalId->SetFocus();
               d->GetForm().animalId->SetText("VET-0042");
               d->GetForm().lastName->SetFocus();
             },
            [&](HPatientInfoInputDialog* d) {
              const HPatientInfoForm& f = d->GetForm();
              loadedName = f.lastName->GetText();
              loadedHost = f.host->GetText();
              idLocked = f.animalId->IsDisabled();
              Accept();
            }});
  EXPECT_EQ(boxes.questions, std::vector<std::string>{"Confirm: The ID existed, load data?"});
  EXPECT_EQ(loadedName, "Rex");
  EXPECT_EQ(loadedHost, "Ada Smith");
  EXPECT_TRUE(idLocked) << "a loaded patient keeps its ID";
  EXPECT_EQ(CurrentId(), "VET-0042");
  EXPECT_EQ(Sql("SELECT count(*) FROM PatientBasicInfo; SELECT count(*) FROM PatientStudyInfo;"
                "SELECT group_concat(TAG_ExamStatus) FROM PatientSeriesInfo;"),
            "1\n2\n0,3\n")
      << "one patient, a second exam in progress";
}

// Sends on what it is given, as the DICOM application would queue it.
class DicomSends : public HDicomAppInterface {
 public:
  DicomSends() { SetInstance(this); }
  ~DicomSends() override { SetInstance(nullptr); }
  bool GetDefaultServers(int32_t kind, std::vector<std::string>& list) override {
    list = kind == 3 ? servers : std::vector<std::string>{};
    return !list.empty();
  }
  bool SendFilesToServers(int32_t kind, const HPatientQueryRecord& files,
                          const std::vector<std::string>& to) override {
    sent.push_back({kind, files.files, to});
    return true;
  }
  struct Sent {
    int32_t kind;
    std::vector<std::string> files, servers;
  };
  std::vector<std::string> servers;
  std::vector<Sent> sent;
};

// With DICOM storage on save set: without a default server the file stays
// in the exam and the user is told; with one, each save sends its own new
// file and none of the exam's earlier ones.
TEST_F(PatientRoad, ASaveIsSentOnToDicomStorageWhenTheSettingAsks) {
  DicomSends dicom;
  ASSERT_TRUE(UntilLive());
  HObject asker;
  asker.SendMail(272, HPatientApp::kDicomStoreOnSaveMail, 4, 1);
  ASSERT_EQ(asker.SendMail(272, HPatientApp::kDicomStoreOnSaveMail, 9, 0), 1);
  auto save = [&](size_t count) { SaveWithF10(count); };
  save(1);
  EXPECT_EQ(boxes.errors, std::vector<std::string>{HPatientApp::kNoDicomServer});
  EXPECT_TRUE(dicom.sent.empty());
  EXPECT_TRUE(fs::exists(NamedFiles()[0])) << "the file is kept";

  dicom.servers = {"PACS"};
  boxes.errors.clear();
  save(2);
  save(3);
  EXPECT_EQ(boxes.errors, std::vector<std::string>{});
  ASSERT_EQ(dicom.sent.size(), 2u);
  const std::vector<fs::path> files = NamedFiles();
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(dicom.sent[i].kind, 3);
    EXPECT_EQ(dicom.sent[i].servers, std::vector<std::string>{"PACS"});
    ASSERT_EQ(dicom.sent[i].files.size(), 1u) << "only the new file";
    EXPECT_EQ(root.Host(dicom.sent[i].files[0]), files[i + 1].string());
  }
}

// DICOM print on save: without a default print server the user is told to
// set one up; with one, the still (whose picture is drawn from the screen
// even where no display runs) goes to the film without a complaint; the
// still stays in the exam each time.
TEST_F(PatientRoad, ADicomPrintOnSaveThatCannotBeMadeIsSaidAndTheStillKept) {
  ASSERT_TRUE(UntilLive());
  const DicomServicesKept kept;
  HDicomPresetCache::GetInstance().SetServiceSettings({}, {});
  HObject asker;
  asker.SendMail(GENERAL_STORE_ID, HPatientApp::kDicomPrintOnSaveMail, 4, 1);
  ASSERT_NO_FATAL_FAILURE(SaveWithF10(1));
  EXPECT_EQ(boxes.errors, std::vector<std::string>{HPatientApp::kNoDicomServer});
  HDicomPresetCache::GetInstance().SetServiceSettings({FilmPrinter()}, {"FILM"});
  boxes.errors.clear();
  ASSERT_NO_FATAL_FAILURE(SaveWithF10(2));
  EXPECT_EQ(boxes.errors, std::vector<std::string>{});
  for (const fs::path& file : NamedFiles()) EXPECT_TRUE(fs::exists(file)) << file;
}

// The key given "Save Full Screen Image" in Key Preset saves a picture of
// the whole screen into the exam (PIL reads it at the screen's size). Once
// the exam has ended, that picture opened from the archive and closed with
// the picture's Exit ends the review and opens the next entry as the
// setting says: a new exam at once, or the registration.
TEST_F(PatientRoad, AFullScreenPictureOfAnEndedExamClosedFromReviewOpensTheNextEntryAsTheSettingSays) {
  ASSERT_TRUE(UntilLive());
  ASSERT_NO_FATAL_FAILURE(GivePanelKey(kFirstBlankKey, 45135));
  Register({[](HPatientInfoInputDialog* d) {
    d->GetForm().animalId->SetText("VET-0077");
    Accept();
  }});
  ASSERT_EQ(CurrentId(), "VET-0077");
  PostInputEvent(INPUT_FUNCTION, 0, kFirstBlankKey, 0);
  ASSERT_TRUE(Eventually([&] { return NamedFiles().size() == 1; }));
  const fs::path picture = NamedFiles()[0];
  EXPECT_EQ(picture.extension(), ".BMP");
  EXPECT_EQ(Sql("SELECT TAG_ImgType FROM ExamFiles;"), "0\n");
  const ProgramResult read = RunProgram(
      {"/usr/bin/python3", "-c",
       "import sys; from PIL import Image; i = Image.open(sys.argv[1]); print(i.format, i.size[0], i.size[1])",
       picture.string()});
  ASSERT_EQ(read.status, 0) << read.out;
  EXPECT_EQ(read.out, "BMP 1368 768\n");
  const std::string keys = Sql("SELECT TAG_PatientIndex, TAG_StudyIndex, TAG_SeriesIndex, TAG_ExamFiles FROM ExamFiles;");
  int32_t patient = 0, study = 0, series = 0;
  char name[64] = {};
  ASSERT_EQ(std::sscanf(keys.c_str(), "%d|%d|%d|%63s", &patient, &study, &series, name), 4) << keys;
  Key(SDLK_n, kCtrl);
  ASSERT_TRUE(Eventually([] { return CurrentId() != "VET-0077"; }));
  EXPECT_EQ(Sql("SELECT TAG_ExamStatus FROM PatientSeriesInfo;"), "0\n");

  auto* patients = dynamic_cast<HPatientApp*>(FindObjectById(HPatientApp::kObjectId));
  ASSERT_NE(patients, nullptr);
  HObject asker;
  for (const int32_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    asker.SendMail(GENERAL_STORE_ID, HPatientApp::kEntryModeSettingMail, 4, mode);
    ASSERT_EQ(asker.SendMail(GENERAL_STORE_ID, HPatientApp::kEntryModeSettingMail, 9, 0), mode);
    // As the Patient List's Open shows a stored file.
    ASSERT_TRUE(patients->OpenArchivedFile(patient, study, series, name))
        << testing::PrintToString(boxes.shown) << keys;
    auto* player = dynamic_cast<HUltraPlayer*>(FindObjectById(HUltraPlayer::kId));
    ASSERT_NE(player, nullptr);
    ASSERT_FALSE(player->GetPath().empty()) << "the picture is shown";
    ASSERT_EQ(CurrentId(), "VET-0077") << "the ended exam is reviewed";
    bool registered = false;
    InDialog user(app, {[&](HPatientInfoInputDialog* d) {
      registered = true;
      d->EndDialog(DIALOG_CANCEL);
    }});
    // The picture's Exit.
    asker.SendMail(HUltraPlayer::kId, INPUT_MAIL_CLOSE, 0, 0);
    if (mode == 1) {
      ASSERT_TRUE(Eventually([&] { return user.Done() && !FindObjectById(HPatientInfoInputDialog::kObjectId); }));
      EXPECT_TRUE(registered);
    } else {
      ASSERT_TRUE(Eventually([] {
        return HPatientManager::Instance()->GetLastOperation() == HPatientApp::kOpAfterReview;
      }));
      // No registration leaves no state of its own: once the mails of the
      // Exit are taken, a wrong one would have opened.
      ASSERT_TRUE(UntilTaken());
      EXPECT_FALSE(registered) << "no registration in this mode";
    }
    EXPECT_TRUE(player->GetPath().empty());
    EXPECT_NE(CurrentId(), "VET-0077") << "the review ended";
  }
  EXPECT_EQ(boxes.errors, std::vector<std::string>{});
}

// With exams not started on their own at the first save, a save on the
// anonymous exam stores nothing and opens the registration; the animal
// registered there gets the next save.
TEST_F(PatientRoad, WithoutQuickExamsASaveOnTheAnonymousExamOpensTheRegistrationFirst) {
  ASSERT_TRUE(UntilLive());
  HObject asker;
  asker.SendMail(GENERAL_STORE_ID, HPatientApp::kQuickExamSettingMail, 4, 0);
  ASSERT_EQ(asker.SendMail(GENERAL_STORE_ID, HPatientApp::kQuickExamSettingMail, 9, 0), 0);
  InDialog user(app, {[](HPatientInfoInputDialog* d) {
    d->GetForm().animalId->SetText("VET-Q001");
    Accept();
  }});
  WindowInputCapture().KeyDown(SDLK_F10, 0, false, false);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !FindObjectById(HPatientInfoInputDialog::kObjectId); }));
  EXPECT_EQ(CurrentId(), "VET-Q001");
  EXPECT_TRUE(NamedFiles().empty()) << "the save on the anonymous exam stored nothing";
  ASSERT_NO_FATAL_FAILURE(SaveWithF10(1));
  EXPECT_EQ(Sql("SELECT count(*) FROM ExamFiles f JOIN PatientBasicInfo p USING (TAG_PatientIndex) "
                "WHERE p.TAG_PatientID = 'VET-Q001';"),
            "1\n");
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});
}

// With the automatic ID set, a new animal opens with an ID made from the
// clock and the typing starts in the name.
TEST_F(PatientRoad, TheAutomaticIdSettingGivesANewAnimalAnIdFromTheClock) {
  ASSERT_TRUE(UntilLive());
  HObject asker;
  asker.SendMail(272, 23575, 4, 1);
  std::string shown;
  bool nameFocused = false;
  Register({[](HPatientInfoInputDialog*) {},
            [&](HPatientInfoInputDialog* d) {
              shown = d->GetForm().animalId->GetText();
              nameFocused = d->GetForm().lastName->IsFocused();
              Accept();
            }});
  EXPECT_EQ(shown.size(), 18u) << shown;
  EXPECT_EQ(shown.find_first_not_of("0123456789"), std::string::npos) << shown;
  EXPECT_TRUE(nameFocused);
  EXPECT_EQ(CurrentId(), shown);
}

// The OB page's dating and the CARD page's height and weight, entered in
// the running program, are what the archive keeps for each exam.
TEST_F(PatientRoad, TheObDatingAndTheCardBodyValuesReachTheArchive) {
  ASSERT_TRUE(UntilLive());
  HDate today;
  GetCurrentDate(today);
  const HDate lmp = today.AddDays(-20);
  const int32_t packed = (lmp.GetYear() << 16) | (lmp.GetMonth() << 8) | lmp.GetDay();
  std::string ga;
  std::vector<InDialog::Step> steps = DogWithLmpSteps("VET-OB1", packed);
  steps.push_back([&](HPatientInfoInputDialog* d) {
    ga = d->GetExamPage(EXAM_TYPE_OB)->GetControl(HExamInfoPageOB::kGaResultId)->GetText();
    Accept();
  });
  Register(std::move(steps));
  EXPECT_EQ(ga, "2w6d");
  EXPECT_EQ(Sql("SELECT TAG_ExamType, TAG_EDDInputType, TAG_EDDInputdate, TAG_LMP FROM PatientSeriesInfo;"),
            "0|0|" + std::to_string(packed) + "|" + std::to_string(packed) + "\n");

  Key(SDLK_n, kCtrl);
  ASSERT_TRUE(Eventually([] { return CurrentId() != "VET-OB1"; }));
  Register({[](HPatientInfoInputDialog* d) {
              d->GetForm().animalId->SetText("VET-CARD1");
              d->GetPageCtrl()->SetCurrentPageById(HExamInfoPageCARD::kPageId);
            },
            [](HPatientInfoInputDialog* d) {
              auto* card = dynamic_cast<HExamInfoPageCARD*>(d->GetPageCtrl()->GetCurrentPage());
              ASSERT_NE(card, nullptr);
              card->Control<HHeightControl>(HExamInfoPageCARD::kMetricId)->GetEdit()->SetText("61.5");
              card->Control<HWeightControl>(HExamInfoPageCARD::kWeightId)->GetEdit()->SetText("28.25");
              card->Control<HEditText>(HExamInfoPageCARD::kBpHighId)->SetText("140");
              card->Control<HEditText>(HExamInfoPageCARD::kBpLowId)->SetText("90");
            },
            [](HPatientInfoInputDialog*) { Accept(); }});
  EXPECT_EQ(Sql("SELECT s.TAG_Height, s.TAG_HeightUnit, s.TAG_Weight, s.TAG_WeightUnit, e.TAG_ExamType, e.TAG_BPHigh, "
                "e.TAG_BPLow FROM PatientStudyInfo s JOIN PatientSeriesInfo e USING (TAG_StudyIndex) JOIN "
                "PatientBasicInfo p ON p.TAG_PatientIndex = s.TAG_PatientIndex WHERE p.TAG_PatientID = 'VET-CARD1';"),
            "61.5|3001|28.25|8000|2|140|90\n");
  EXPECT_EQ(boxes.shown, std::vector<std::string>{});

  // The measurement package reads the current exam's record, hands a changed
  // one back for the exam to take over, and reads a stored exam's.
  HMeasPatientData current;
  ASSERT_TRUE(GetCurrentPatientData(current));
  EXPECT_EQ(current.patientId, "VET-CARD1");
  EXPECT_EQ(std::make_pair(current.weight, current.weightUnit), std::make_pair(28.25f, 8000));
  EXPECT_EQ(current.bpHigh, 140);
  current.bpHigh = 150;
  ASSERT_TRUE(SavePatientData(current));
  EXPECT_EQ(Sql("SELECT e.TAG_BPHigh FROM PatientSeriesInfo e JOIN PatientBasicInfo p USING (TAG_PatientIndex) "
                "WHERE p.TAG_PatientID = 'VET-CARD1';"),
            "150\n");
  int32_t obSeries = -1;
  ASSERT_EQ(std::sscanf(Sql("SELECT e.TAG_SeriesIndex FROM PatientSeriesInfo e JOIN PatientBasicInfo p USING "
                            "(TAG_PatientIndex) WHERE p.TAG_PatientID = 'VET-OB1';")
                            .c_str(),
                        "%d", &obSeries),
            1);
  HMeasPatientData stored;
  ASSERT_TRUE(GetPatientDataOfSeries(obSeries, stored));
  EXPECT_EQ(stored.patientId, "VET-OB1");
  EXPECT_EQ(stored.lmp, packed);
  EXPECT_FALSE(GetPatientDataOfSeries(obSeries + 1000, stored));
}

// With login in force, nothing is saved while nobody is logged in. Who logs
// in through the login dialog is the operator and user of the exams
// registered and saved meanwhile, and the patient side knows whether that
// user may modify patient data. A change of user through the session
// dialog logs out first: while the dialog asks, nobody is the user.
TEST_F(PatientRoad, TheLoggedInUserIsTheOperatorOfTheExamsSavedMeanwhile) {
  HObject asker;
  asker.SendMail(ADMIN_PRESET_ID, MAIL_ADMIN_LOGIN_OPTION, ADMIN_SET, 1);
  // The login the start asks for runs once the loop does.
  Restart();
  for (const HUser& account : {HUser("vet1", "secret77", "Operator", MakeProfilePath("vet1"), false),
                               HUser("boss", "secret88", "Administrator", MakeProfilePath("boss"), false)})
    ASSERT_TRUE(HUserCollection::Instance().AddUser(account));
  {
    LoginThroughTheDialog declined(app, "", "");
    ASSERT_TRUE(Eventually([&] { return declined.done; }));
    Pump();
  }
  EXPECT_EQ(asker.PublishMail(HPatientApp::kSaveStillMail, 0, 0), 0) << "nobody is logged in";
  EXPECT_TRUE(NamedFiles().empty());
  {
    LoginThroughTheDialog login(app, "vet1", "secret77");
    asker.PostMail(LOGIN_MANAGER_ID, SESSION_MAIL_STARTUP_LOGIN, 0, 0);
    ASSERT_TRUE(Eventually([&] { return login.done; }));
    Pump();
  }
  EXPECT_TRUE(HPatientSessionManager::LoginInForce());
  EXPECT_EQ(HPatientSessionManager::CurrentUser(), "vet1");
  EXPECT_FALSE(HPatientSessionManager::UserMayModify()) << "an operator lacks the right";
  // What the login started is taken before the first registration.
  ASSERT_TRUE(UntilLive());
  ASSERT_TRUE(UntilTaken());
  auto registerAndSave = [&](const char* id, size_t files) {
    Register({[id](HPatientInfoInputDialog* d) {
      d->GetForm().animalId->SetText(id);
      d->GetForm().lastName->SetText("Rex");
      Accept();
    }});
    SaveWithF10(files);
  };
  registerAndSave("VET-LOG1", 1);
  if (HasFatalFailure()) return;

  {
    LoginThroughTheDialog login(app, "boss", "secret88");
    // The session dialog's "Change User".
    SetupRoad::SetupUser user({[] {
      HSessionMngDlg* d = HSessionMngDlg::Open();
      if (!d || !d->IsRunning()) return false;
      SetupRoad::ClickCentre(dynamic_cast<HGraphObject*>(d->FindChildById(SESSION_CHANGE_USER)));
      return true;
    }});
    asker.PostMail(LOGIN_MANAGER_ID, SESSION_MAIL_SESSION_DIALOG, 0, 0);
    ASSERT_TRUE(Eventually([&] { return login.done; }));
    Pump();
    EXPECT_EQ(login.userWhileAsked, "");
    EXPECT_FALSE(login.mayModifyWhileAsked);
  }
  EXPECT_EQ(HPatientSessionManager::CurrentUser(), "boss");
  EXPECT_TRUE(HPatientSessionManager::UserMayModify());
  Key(SDLK_n, kCtrl);
  ASSERT_TRUE(Eventually([] { return CurrentId() != "VET-LOG1"; }));
  registerAndSave("VET-LOG2", 2);
  EXPECT_EQ(Sql("SELECT p.TAG_PatientID, e.TAG_Operator, e.TAG_User FROM PatientSeriesInfo e JOIN PatientStudyInfo s "
                "USING (TAG_StudyIndex) JOIN PatientBasicInfo p ON p.TAG_PatientIndex = s.TAG_PatientIndex "
                "JOIN ExamFiles f ON f.TAG_SeriesIndex = e.TAG_SeriesIndex ORDER BY 1;"),
            "VET-LOG1|vet1|vet1\nVET-LOG2|boss|boss\n");
}

// The road with the shipped drive C and its display, so that each save
// carries the picture of the screen it was saved from.
// The 10-ms tick runs as the program's main starts it: the DICOM listener
// opens, and the connections it accepted are taken, on the loop's tick mails.
// A worklist entry's name: as the server sends it, in its set, and as UTF-8;
// without a set, the name typed into the registration instead (SDL text
// input, as a layout delivers it).
struct WorklistNameRow {
  const char* id;
  const char* charset;
  const char* sent;  // the entry's bytes
  const char* utf8;
};

class DicomRoad : public PatientRoad {
 protected:
  DicomRoad() : DicomRoad(&WithShippedDriveC) {}
  // prepare opens the shipped drive C as WithShippedDriveC does.
  explicit DicomRoad(void (*prepare)(const TempRoot& root)) : PatientRoad(prepare) { KernelStartDisplayTimer(); }
  // The display the shipped drive opened ends with the program, so that the
  // next test of this program starts its own.
  ~DicomRoad() override {
    KernelStopDisplayTimer();
    app->ReleaseUiSources();
    StopDisplay();
    ResourcePackInstance().Unload();
  }
  // An animal's exam of two stills, then Patient List → Backup in "DICOM
  // Format" onto the drive, with "Attach DICOM Viewer" ticked when asked
  // (else it must not be offered); the list is left once done() holds.
  void BackUpInDicomFormat(const char* animal, char drive, bool viewer, std::function<bool()> done);
  // Three names in three character sets from the archive (dcmqrscp or
  // Orthanc) through the Query/Retrieve screen into the patient archive.
  void RetrieveNamesInEachCharacterSet(bool orthanc);
  // Each row's entry from wlmscpfs through the worklist screen, saved and
  // received by storescp; in a Chinese installation chosen in Setup first.
  void WorklistNamesReachStorage(const std::vector<WorklistNameRow>& rows, bool chinese);
  // How pydicom's FileSet reads the DICOMDIR in the folder.
  static std::string FileSetSummary(const std::string& folder);
  // The program's node HALCYRA (a fresh drive names none, and peers refuse
  // an association without a calling title) and the one default storage
  // server "PACS": ARCHIVE on the loopback port.
  static void UseLocalTitle() {
    DcmFrmDataStruct::DcmLocalConfig local = HDicomPresetCache::GetInstance().GetLocalConfig();
    std::snprintf(local.associate.aeTitle, 17, "HALCYRA");
    HDicomPresetCache::GetInstance().SetLocalConfig(local);
  }
  // The worklist service "RIS": WLM on the loopback port, for this station.
  static AppDcmRemoteConfig WorklistServer(uint16_t port) {
    AppDcmRemoteConfig ris;
    std::snprintf(ris.associate.aeTitle, 17, "WLM");
    std::snprintf(ris.associate.host, 64, "127.0.0.1");
    ris.associate.port = port;
    std::snprintf(ris.service.serviceName, sizeof(ris.service.serviceName), "RIS");
    std::snprintf(ris.service.scheduledStationAE, 17, "HALSCU");
    ris.service.serviceType = 9;
    return ris;
  }
  static void UseDefaultStorage(uint16_t port, bool structuredReports = false, int32_t retries = 0,
                                int32_t retryInterval = 15) {
    UseLocalTitle();
    AppDcmRemoteConfig pacs;
    std::snprintf(pacs.associate.aeTitle, 17, "ARCHIVE");
    std::snprintf(pacs.associate.host, 64, "127.0.0.1");
    pacs.associate.port = port;
    std::snprintf(pacs.service.serviceName, sizeof(pacs.service.serviceName), "PACS");
    pacs.service.serviceType = 3;
    pacs.service.srEnabled = structuredReports;
    pacs.service.maxRetries = retries;
    pacs.service.intervalSeconds = retryInterval;
    HDicomPresetCache::GetInstance().SetServiceSettings({pacs}, {"PACS"});
  }
  // The archive's title ARCHIVE on the loopback port as the one
  // query/retrieve server "QR".
  static void UseQueryRetrieveServer(uint16_t port) {
    AppDcmRemoteConfig qr;
    std::snprintf(qr.associate.aeTitle, 17, "ARCHIVE");
    std::snprintf(qr.associate.host, 64, "127.0.0.1");
    qr.associate.port = port;
    std::snprintf(qr.service.serviceName, sizeof(qr.service.serviceName), "QR");
    qr.service.serviceType = 17;
    HDicomPresetCache::GetInstance().SetServiceSettings({qr}, {"QR"});
  }
  // The default storage on that port, with each save sent there, and the
  // worklist server "RIS" beside it: not a default, so the worklist dialog
  // waits for the keys before it asks.
  static void UseWorklistAndStoreOnSave(uint16_t storage, uint16_t worklist) {
    UseDefaultStorage(storage);
    HDicomServiceList services = HDicomPresetCache::GetInstance().GetServerList();
    services.push_back(WorklistServer(worklist));
    HDicomPresetCache::GetInstance().SetServiceSettings(services, {"PACS"});
    HObject asker;
    asker.SendMail(272, HPatientApp::kDicomStoreOnSaveMail, 4, 1);
  }
  // storescp as ARCHIVE on `storagePort`, writing into `received`; none
  // when it did not start.
  std::unique_ptr<nettest::Peer> StartStorescp() {
    const uint16_t port = storagePort = nettest::FreePort();
    received = root.Path() + "/received";
    fs::create_directories(received);
    auto peer = std::make_unique<nettest::Peer>(
        std::vector<std::string>{"storescp", "-aet", "ARCHIVE", "-od", received, std::to_string(port)}, port);
    if (!peer->Ready()) return nullptr;
    return peer;
  }
  // storescp as the one default storage server PACS on `storagePort`,
  // writing into `received`, with End Exam sending the exam there.
  std::unique_ptr<nettest::Peer> StartEndExamStorage(bool structuredReports = false) {
    std::unique_ptr<nettest::Peer> peer = StartStorescp();
    if (!peer || !UntilLive()) return nullptr;
    UseDefaultStorage(storagePort, structuredReports);
    HObject asker;
    asker.SendMail(272, HPatientApp::kEndExamDicomSendMail, 4, 1);
    return peer;
  }
  // Ctrl+N on the exam of that animal, and the sender's tasks once a task
  // is there and none is pending (a cine is replayed before its send is
  // queued, so nothing pending alone does not yet mean sent).
  std::vector<HDicomSendTask> EndExamAndSend(const std::string& id) {
    Key(SDLK_n, kCtrl);
    EXPECT_TRUE(Eventually([&] { return CurrentId() != id; }));
    EXPECT_TRUE(Eventually([] {
      HBackgroundDicomSender& sender = HBackgroundDicomSender::GetInstance();
      return !sender.GetTasks().empty() && sender.PendingCount() == 0;
    }, 180)) << SendTasks();
    return HBackgroundDicomSender::GetInstance().GetTasks();
  }
  // The server's row in the newest send of the task screen's tree.
  static HDicomSendToTransLeaf* SendLeaf(const std::string& server) {
    std::vector<HTaskObject*> roots;
    GetTaskMng()->GetAllTasks(roots);
    for (HTaskObject* r : roots) {
      if (r->GetType() != kDicomSendJobTaskType) continue;
      for (int32_t i = 0; i < r->GetChildCount(); ++i)
        if (auto* leaf = dynamic_cast<HDicomSendToTransLeaf*>(r->GetChild(i)); leaf && leaf->GetServer() == server)
          return leaf;
      return nullptr;
    }
    return nullptr;
  }
  // The tool bar's Task Management button.
  static HToolButton* TaskButton() {
    auto* bar = dynamic_cast<HToolBar*>(FindObjectById(SYS_TOOL_BAR_ID));
    if (!bar) return nullptr;
    for (HToolButton* b : bar->Buttons())
      if (b->GetKey() == HTaskMngStateNotifyImp::kTaskManagementItem) return b;
    return nullptr;
  }
  // The files storescp has received.
  std::vector<std::string> Received() const {
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(received)) files.push_back(e.path().string());
    return files;
  }
  // Once the ended exam's send is over: the report and the still it sent
  // (storescp names a report's file SR.<uid>).
  void ReceiveReportAndStill(std::string& report, std::string& still) {
    ASSERT_TRUE(Eventually([&] { return Received().size() == 2; })) << "the still and the report\n" << SendTasks();
    ASSERT_TRUE(Eventually([] { return HBackgroundDicomSender::GetInstance().PendingCount() == 0; }));
    for (const std::string& file : Received())
      (fs::path(file).filename().string().rfind("SR", 0) == 0 ? report : still) = file;
    ASSERT_FALSE(report.empty()) << SendTasks();
    ASSERT_FALSE(still.empty()) << SendTasks();
  }
  // DCMTK reads the report as one of the template named; dciodvfy finds no
  // error in it, and dcentvfy finds it and the still of one patient, study
  // and series equipment.
  static void CheckReport(const std::string& report, const std::string& still, const ProgramResult& dump,
                          const char* templateShown) {
    ASSERT_EQ(dump.status, 0) << dump.out;
    EXPECT_NE(dump.out.find(templateShown), std::string::npos) << dump.out;
    const ProgramResult check = RunProgram({"dciodvfy", report}, "", {}, true);
    EXPECT_EQ(check.out.find("Error"), std::string::npos) << check.out;
    if (ProgramAvailable("dcentvfy")) {
      const ProgramResult entities = RunProgram({"dcentvfy", report, still}, "", {}, true);
      EXPECT_EQ(entities.out.find("Error"), std::string::npos) << entities.out;
    }
  }
  // The drive path of a file of the drive tree.
  std::string SystemPath(const fs::path& host) const {
    std::string system = "D:\\" + fs::relative(host, root.Host("D:\\")).string();
    std::replace(system.begin(), system.end(), '/', '\\');
    return system;
  }
  // A saved cine's B part as the file's own reader finds it: its saved
  // position and its frames (more than one).
  static void ReadCinePart(const fs::path& cine, int& position, int& frames) {
    const ProgramResult described = RunProgram(
        {Python3(), std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/component/imaging/cine/own_file_reader.py",
         cine.string()});
    ASSERT_EQ(described.status, 0) << described.out;
    const size_t part = described.out.find("bc-part 0 ");
    ASSERT_NE(part, std::string::npos) << described.out;
    ASSERT_EQ(std::sscanf(described.out.c_str() + part, "bc-part 0 position=%d frames=%d", &position, &frames), 2);
    ASSERT_GT(frames, 1);
  }
  std::string received;
  uint16_t storagePort = 0;
};

// The program's DICOM listener against DCMTK's echoscu: it answers once the
// program is up, still answers after the power-off mail is published by
// something other than the power switch (a probe that opens publishes it
// for the wireless side), closes only on the switch's own question and
// opens again on the patient manager's notice.
TEST_F(DicomRoad, TheListenerClosesOnlyForTheSwitchsPowerOffQuestionAndReopens) {
  if (!ProgramAvailable("echoscu")) GTEST_SKIP() << "DCMTK missing";
  auto* dicom = dynamic_cast<HDcmMng*>(FindObjectById(HDcmMng::kId));
  ASSERT_NE(dicom, nullptr);
  ASSERT_TRUE(Eventually([&] { return dicom->IsListening(); }));
  const std::string port = std::to_string(dicom->GetListenPort());
  // The node's title in memory only, as the fixture gives its port.
  DcmFrmDataStruct::DcmLocalConfig local = HDicomPresetCache::GetInstance().GetLocalConfig();
  std::snprintf(local.associate.aeTitle, 17, "HALCYRA");
  HDicomPresetCache::GetInstance().SetLocalConfig(local);
  const std::string title = "HALCYRA";
  // echoscu runs beside the program's loop, which takes the association.
  const auto echo = [&] {
    auto done = std::async(std::launch::async, [&] { return RunProgram({"echoscu", "-to", "5", "-aec", title, "127.0.0.1", port}); });
    EXPECT_TRUE(Eventually([&] { return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return done.get().status;
  };
  EXPECT_EQ(echo(), 0) << "the listener answers once the program is up";
  PostToAppThread(POWER_MAIL_OFF, 0, 0);
  ASSERT_TRUE(UntilTaken());
  EXPECT_TRUE(dicom->IsListening());
  EXPECT_EQ(echo(), 0) << "a published power-off mail from elsewhere leaves the listener open";
  auto* power = FindObjectById(POWER_SWITCH_ID);
  ASSERT_NE(power, nullptr);
  // The switch's question with no power-off behind it: only its sender
  // matters. The switch asks again until everyone is ready; on a loaded
  // machine the last verification the listener took may still be ending.
  EXPECT_TRUE(Eventually([&] { return power->PublishMail(POWER_MAIL_OFF, 0, 0) == 0; }))
      << "the DICOM manager becomes ready";
  EXPECT_FALSE(dicom->IsListening());
  // The patient manager's notice gives a closed listener its next chance.
  HObject patients;
  patients.PublishMail(PATIENT_MAIL_FORMATS_CHANGED, 0, 0);
  EXPECT_TRUE(dicom->IsListening());
  EXPECT_EQ(echo(), 0) << "the listener answers again after the patient manager's notice";
}

// A calibration as pydicom prints an ultrasound region (B: tissue, cm both
// ways), with the still's screen area taken off its corners: where the
// picture cuts the region, the region starts at the picture's edge and its
// reference pixel stays on the same screen pixel.
std::string RegionLine(const HUsRegion& r, const HRect& area) {
  const int32_t left = std::max(r.minX - area.left, 0), top = std::max(r.minY - area.top, 0);
  const int32_t right = std::min(r.maxX - area.left, area.right - area.left - 1);
  const int32_t bottom = std::min(r.maxY - area.top, area.bottom - area.top - 1);
  char line[256];
  std::snprintf(line, sizeof line, "1 1 1 %d %d %d %d 3 3 %.6f %.6f %d %d %.6f %.6f\n", left, top, right, bottom,
                r.deltaX, r.deltaY, r.referenceX - (left - (r.minX - area.left)),
                r.referenceY - (top - (r.minY - area.top)), r.referenceValueX, r.referenceValueY);
  return line;
}

// The area the program's saves into the exam capture: the settings' third
// one, 936 x 544 off the screen's corner (the general settings' screen
// layout names it, and a still takes it in any case).
struct SmallSaveArea {
  HRect area;
  SmallSaveArea() {
    const int32_t x = HLayoutInfoFile::Instance().GetValue("IMAGE_SAVE_AREA_640_480_POSI_X");
    const int32_t y = HLayoutInfoFile::Instance().GetValue("IMAGE_SAVE_AREA_640_480_POSI_Y");
    area = HRect(x, y, x + 936, y + 544);
  }
};

// Python lines that print each ultrasound region of the data set `d`.
constexpr const char* kPrintRegions =
    "for r in d.SequenceOfUltrasoundRegions:\n"
    "    print(r.RegionSpatialFormat, r.RegionDataType, r.RegionFlags, r.RegionLocationMinX0,\n"
    "          r.RegionLocationMinY0, r.RegionLocationMaxX1, r.RegionLocationMaxY1, r.PhysicalUnitsXDirection,\n"
    "          r.PhysicalUnitsYDirection, '%.6f' % r.PhysicalDeltaX, '%.6f' % r.PhysicalDeltaY,\n"
    "          r.ReferencePixelX0, r.ReferencePixelY0, '%.6f' % r.ReferencePixelPhysicalValueX,\n"
    "          '%.6f' % r.ReferencePixelPhysicalValueY)\n";

// The program's own DICOM application against DCMTK's storescp: with
// DICOM storage on save set, each F10 save reaches the server at once; with
// the send at End Exam set, Ctrl+N sends the whole exam as one task. Each
// still arrives as an Ultrasound Image that dciodvfy finds clean, with the
// animal's non-ASCII name, the site and device as the presets give them,
// the pixels of the saved screen area and the B image's calibration where
// the picture lies in them.
TEST_F(DicomRoad, SavesAndTheEndedExamReachDicomStorage) {
  if (!ProgramAvailable("storescp") || !ProgramAvailable("dciodvfy")) GTEST_SKIP() << "DCMTK or dicom3tools missing";
  const uint16_t port = nettest::FreePort();
  const std::string received = root.Path() + "/received";
  fs::create_directories(received);
  // Unique names: End Exam sends the saved instances again under their UIDs.
  nettest::Peer peer({"storescp", "+uf", "-aet", "ARCHIVE", "-od", received, std::to_string(port)}, port);
  ASSERT_TRUE(peer.Ready());
  ASSERT_TRUE(UntilLive());
  UseDefaultStorage(port);
  // Saved off the screen's corner: the regions must move with the picture.
  const SmallSaveArea smallArea;
  HObject asker;
  asker.SendMail(272, HPatientApp::kDicomStoreOnSaveMail, 4, 1);
  asker.SendMail(272, HPatientApp::kEndExamDicomSendMail, 4, 1);
  ASSERT_EQ(asker.SendMail(272, HPatientApp::kEndExamDicomSendMail, 9, 0), 1);
  const size_t earlierTasks = HBackgroundDicomSender::GetInstance().GetTasks().size();
  // The hospital and the station as Setup would leave them; the serial
  // number is the installation's hardware address.
  asker.SendMail(LOCALE_STORE_ID, MAIL_LOCALE_HOSPITAL_NAME, 4, reinterpret_cast<intptr_t>("North Vale Clinic"));
  // The network presets outlive the program in this process: put back.
  struct StationGuard {
    std::string previous = HNetAdapterMng::GetInstance().StationName();
    std::string location = HNetAdapterMng::GetInstance().StationLocation();
    ~StationGuard() {
      HNetAdapterMng::GetInstance().SetStationName(previous);
      HNetAdapterMng::GetInstance().SetStationLocation(location);
    }
  } station;
  HNetAdapterMng::GetInstance().SetStationName("SCANNER7");
  HNetAdapterMng::GetInstance().SetStationLocation("Ward B");
  const auto* mac =
      reinterpret_cast<const uint8_t*>(asker.SendMail(INSTALL_PRESET_SERVER_ID, MAIL_INSTALL_HARDWARE_ADDRESS, 24, 0));
  ASSERT_NE(mac, nullptr);
  HHardwareAddress address;
  std::copy(mac, mac + address.size(), address.begin());
  const std::string device = "North Vale Clinic SCANNER7 " + FormatHardwareAddress(address, "");
  Register({[](HPatientInfoInputDialog* d) {
    const HPatientInfoForm& f = d->GetForm();
    f.animalId->SetText("VET-0061");
    // "Müller" in the program's code page, whichever it is.
    f.lastName->SetText(GetDBHost().LocalFromUtf8("M\xC3\xBCller").c_str());
    f.sex->SetCurSel(3);  // a spayed bitch
    Accept();
  }});
  ASSERT_EQ(CurrentId(), "VET-0061");
  const auto count = [&] { return std::distance(fs::directory_iterator(received), fs::directory_iterator{}); };
  for (long saved = 1; saved <= 2; ++saved) {
    SCOPED_TRACE(saved);
    WindowInputCapture().KeyDown(SDLK_F10, 0, false, false);
    ASSERT_TRUE(Eventually([&] { return count() == saved; })) << "the save reached storage on its own\n" << SendTasks();
    PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([] { return !Frozen(); }));
    const int32_t frames = HImagingStarter::Instance().FramesStored2d();
    ASSERT_TRUE(Eventually([&] { return HImagingStarter::Instance().FramesStored2d() > frames + 2; }));
  }
  EXPECT_EQ(boxes.errors, std::vector<std::string>{});
  Key(SDLK_n, kCtrl);
  ASSERT_TRUE(Eventually([&] { return count() == 4; })) << "End Exam sent both stills again\n" << SendTasks();
  ASSERT_TRUE(Eventually([] { return HBackgroundDicomSender::GetInstance().PendingCount() == 0; }));
  // The sender outlives the program in this process: the tasks of this
  // test are those after the ones an earlier test left.
  std::vector<HDicomSendTask> tasks = HBackgroundDicomSender::GetInstance().GetTasks();
  ASSERT_GE(tasks.size(), earlierTasks);
  tasks.erase(tasks.begin(), tasks.begin() + static_cast<std::ptrdiff_t>(earlierTasks));
  ASSERT_EQ(tasks.size(), 3u) << "one task per save and one for the exam";
  EXPECT_EQ(tasks[2].instances, 2);
  for (const HDicomSendTask& t : tasks) EXPECT_EQ(t.state, HDicomSendTask::Done) << t.text;

  // Each instance against the still it came from: the exam's files in save
  // order are the covers the instances' pixels must equal.
  std::vector<std::vector<uint8_t>> covers;
  // And the B image's calibration the still keeps, as it must arrive: in
  // the picture's coordinates.
  std::string regions;
  for (const fs::path& file : NamedFiles()) {
    std::string system = "D:\\" + fs::relative(file, root.Host("D:\\")).string();
    std::replace(system.begin(), system.end(), '/', '\\');
    HOwnFileInfo info;
    ASSERT_TRUE(HOwnFile::Load(system, info)) << file;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(HDicomExamObjects::ToRgb(info.cover.pixels.data(), info.cover.pixels.size(), info.cover.width,
                                         info.cover.height, 3, rgb));
    covers.push_back(rgb);
    HUsRegion kept[kMaxUsRegions];
    ASSERT_EQ(HOwnFile::ReadUsRegions(system, kept, kMaxUsRegions), 1) << "one B image on the screen";
    HRect area;
    ASSERT_TRUE(SaveAreaOfPicture(info.cover.width, info.cover.height, area))
        << info.cover.width << " x " << info.cover.height;
    ASSERT_EQ(area, smallArea.area);
    ASSERT_GT(kept[0].deltaX, 0);
    const std::string line = RegionLine(kept[0], area);
    if (regions.empty()) regions = line;
    EXPECT_EQ(regions, line) << "both stills of the same screen";
  }
  ASSERT_EQ(covers.size(), 2u);
  int matched = 0;
  std::set<std::string> uids;
  for (const auto& e : fs::directory_iterator(received)) {
    SCOPED_TRACE(e.path().string());
    const ProgramResult check = RunProgram({"dciodvfy", e.path().string()}, "", {}, true);
    EXPECT_EQ(check.out.find("Error"), std::string::npos) << check.out;
    const std::string pixels = e.path().string() + ".rgb";
    const ProgramResult read = RunProgram(
        {Python3(), "-c",
         "import sys, pydicom\n"
         "d = pydicom.dcmread(sys.argv[1])\n"
         "open(sys.argv[2], 'wb').write(d.pixel_array.tobytes())\n"
         "print(d.SOPInstanceUID)\n"
         "print(d.SOPClassUID, str(d.PatientName), d.PatientID, d.Modality,\n"
         "      d.PatientSex, d.PatientSexNeutered)\n"
         "print(d.Manufacturer, '|', d.ManufacturerModelName, '|', d.SoftwareVersions)\n"
         "print(d.InstitutionName, d.StationName, d.DeviceSerialNumber)\n" +
             std::string(kPrintRegions),
         e.path().string(), pixels});
    ASSERT_EQ(read.status, 0) << read.out;
    const size_t uidEnd = read.out.find('\n');
    uids.insert(read.out.substr(0, uidEnd));
    // The device texts are the running program's own (its maintenance
    // server's names and its version), the site's as the presets give it.
    EXPECT_EQ(read.out.substr(uidEnd + 1), std::string("1.2.840.10008.5.1.4.1.1.6.1 M\xC3\xBCller VET-0061 US F ALTERED\n") +
                                               kConfigManufacturer + " | " + kProductModelName + " | " +
                                               kSystemSoftwareVersion + "\n" + device + "\n" + regions);
    // DCMTK reads the same device and site texts, the department (the
    // network page's location) among them.
    const ProgramResult dump = RunProgram({"dcmdump", "+P", "0008,0070", "+P", "0008,0080", "+P", "0008,1010",
                                           "+P", "0008,1040", "+P", "0008,1090", "+P", "0018,1000", e.path().string()});
    std::string values;
    for (size_t at = dump.out.find('['); at != std::string::npos; at = dump.out.find('[', at + 1))
      values += dump.out.substr(at + 1, dump.out.find(']', at) - at - 1) + "|";
    EXPECT_EQ(values, std::string(kConfigManufacturer) + "|North Vale Clinic|SCANNER7|Ward B|" + kProductModelName +
                          "|" + FormatHardwareAddress(address, "") + "|")
        << dump.out;
    std::ifstream in(pixels, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(pixels);
    matched += bytes == covers[0] || bytes == covers[1];
  }
  EXPECT_EQ(matched, 4) << "every instance carries the pixels of its still";
  EXPECT_EQ(uids.size(), 2u) << "a still is the same instance whenever it is sent";
}

// A still saved from the dual display (the left picture scanning beside its
// frozen partner) keeps a calibration for each picture, side by side, and
// the instance storescp receives carries both as its ultrasound regions in
// the picture's coordinates, which dciodvfy finds clean.
TEST_F(DicomRoad, ADualBStillCarriesARegionForEachPicture) {
  if (!ProgramAvailable("storescp") || !ProgramAvailable("dciodvfy")) GTEST_SKIP() << "DCMTK or dicom3tools missing";
  const uint16_t port = nettest::FreePort();
  const std::string received = root.Path() + "/received";
  fs::create_directories(received);
  nettest::Peer peer({"storescp", "-aet", "ARCHIVE", "-od", received, std::to_string(port)}, port);
  ASSERT_TRUE(peer.Ready());
  ASSERT_TRUE(UntilLive());
  UseDefaultStorage(port);
  HObject asker;
  asker.SendMail(272, HPatientApp::kDicomStoreOnSaveMail, 4, 1);
  Register({[](HPatientInfoInputDialog* d) {
    d->GetForm().animalId->SetText("VET-0062");
    Accept();
  }});
  ASSERT_EQ(CurrentId(), "VET-0062");
  // 2B, the scan handed to the right and back: both pictures hold an image.
  for (int32_t i = 0; i < 3; ++i) {
    Key(SDLK_d, kCtrl);
    ASSERT_TRUE(UntilProbeSent(kFreshCineFrames)) << "no frames for the picture scanned";
  }
  const auto count = [&] { return std::distance(fs::directory_iterator(received), fs::directory_iterator{}); };
  WindowInputCapture().KeyDown(SDLK_F10, 0, false, false);
  ASSERT_TRUE(Eventually([&] { return count() == 1; })) << SendTasks();
  // The file is there as storescp starts writing it; the answer to the
  // store comes once it is whole.
  ASSERT_TRUE(Eventually([] { return HBackgroundDicomSender::GetInstance().PendingCount() == 0; })) << SendTasks();
  EXPECT_EQ(boxes.errors, std::vector<std::string>{});

  const std::vector<fs::path> files = NamedFiles();
  ASSERT_EQ(files.size(), 1u);
  std::string system = "D:\\" + fs::relative(files[0], root.Host("D:\\")).string();
  std::replace(system.begin(), system.end(), '/', '\\');
  HOwnFileInfo info;
  ASSERT_TRUE(HOwnFile::Load(system, info));
  HRect area;
  ASSERT_TRUE(SaveAreaOfPicture(info.cover.width, info.cover.height, area));
  HUsRegion kept[kMaxUsRegions];
  ASSERT_EQ(HOwnFile::ReadUsRegions(system, kept, kMaxUsRegions), 2) << "one region for each B picture";
  EXPECT_LT(kept[0].maxX, kept[1].minX) << "the left picture's area lies left of the right one's";
  std::string regions;
  for (const HUsRegion& r : {kept[0], kept[1]}) {
    EXPECT_GT(r.deltaX, 0);
    EXPECT_DOUBLE_EQ(r.deltaX, kept[0].deltaX) << "one depth, one scale";
    regions += RegionLine(r, area);
  }
  const fs::path instance = fs::directory_iterator(received)->path();
  const ProgramResult check = RunProgram({"dciodvfy", instance.string()}, "", {}, true);
  EXPECT_EQ(check.out.find("Error"), std::string::npos) << check.out;
  const ProgramResult read = RunProgram(
      {Python3(), "-c", std::string("import sys, pydicom\nd = pydicom.dcmread(sys.argv[1])\n") + kPrintRegions,
       instance.string()});
  ASSERT_EQ(read.status, 0) << read.out;
  EXPECT_EQ(read.out, regions);
}

// dsr2xml's text of a report with what changes from run to run named: the
// instance UIDs the program made, the study's ID (made of the time), the
// times, and the dates given.
std::string ReviewedXml(const std::string& report, const std::vector<std::pair<std::string, std::string>>& dates) {
  std::string program =
      "import re, subprocess, sys\n"
      "x = subprocess.run(['dsr2xml', sys.argv[1]], capture_output=True, text=True, check=True).stdout\n"
      "x = re.sub(r'uid=\"(?!1\\.2\\.840\\.10008\\.)[0-9.]+\"', 'uid=\"{UID}\"', x)\n"
      "x = re.sub(r'<time>[0-9:.]+</time>', '<time>{TIME}</time>', x)\n"
      "x = re.sub(r'<serial>[0-9A-F]+</serial>', '<serial>{SERIAL}</serial>', x)\n"
      "x = re.sub(r'(<study uid=\"\\{UID\\}\">\\n<id>)[0-9]+<', r'\\1{STUDY_ID}<', x)\n"
      "for name, value in zip(sys.argv[2::2], sys.argv[3::2]):\n"
      "    x = x.replace(value, '{' + name + '}')\n"
      "sys.stdout.write(x)\n";
  std::vector<std::string> args{Python3(), "-c", program, report};
  for (const auto& [name, value] : dates) {
    args.push_back(name);
    args.push_back(value);
  }
  const ProgramResult r = RunProgram(args, "", {}, true);
  return r.status == 0 ? r.out : "dsr2xml failed: " + r.out;
}

// A reviewed text equal to the golden file of that name (written instead
// when goldens are re-recorded).
void ExpectGoldenXml(const std::string& xml, const char* name) {
  const std::string golden = std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/golden/" + name;
  if (std::getenv("HALCYRA_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << xml;
  std::ifstream in(golden, std::ios::binary);
  EXPECT_EQ(xml, std::string(std::istreambuf_iterator<char>(in), {})) << name;
}

// A dog dated by its LMP 20 days ago, a still, a caliper distance and a head
// diameter of 2.0 cm for fetus 1, then End Exam with the storage server
// asking for structured reports: beside the still storescp receives a
// Comprehensive SR whose OB-GYN report (template 5000) holds the distance
// with the value and unit of the exam's measurement row in the archive, the
// diameter with the age the dog's formula gives it, the dates and ages the
// LMP gives and the still as an image; dsr2xml's text equals the reviewed
// one, dciodvfy finds it clean and dcentvfy consistent with the still.
TEST_F(DicomRoad, TheEndedExamsMeasurementsReachStorageAsAStructuredReport) {
  for (const char* tool : {"storescp", "dsrdump", "dciodvfy", "dsr2xml"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " missing";
  const std::unique_ptr<nettest::Peer> peer = StartEndExamStorage(true);
  ASSERT_TRUE(peer);
  const HDate today = LocalDateTimeNow().date;
  const HDate lmp = today.AddDays(-20);
  std::vector<InDialog::Step> steps = DogWithLmpSteps("VET-SR64", PackDate(lmp.GetYear(), lmp.GetMonth(), lmp.GetDay()));
  steps.push_back([](HPatientInfoInputDialog*) { Accept(); });
  Register(steps);
  ASSERT_EQ(CurrentId(), "VET-SR64");
  ASSERT_EQ(Sql("SELECT TAG_ExamType FROM PatientSeriesInfo;"), "0\n");
  ASSERT_TRUE(UntilLive());
  // The save leaves the image frozen, ready for the calipers.
  WindowInputCapture().KeyDown(SDLK_F10, 0, false, false);
  ASSERT_TRUE(Eventually([&] { return NamedFiles().size() == 1 && Frozen(); })) << "a still saved into the exam";
  Key(SDLK_c, kCtrl);
  auto* layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(Eventually([&] { return layer->GetRuler() != nullptr; })) << "the calipers' Distance";
  layer->ScriptLengths({3.25f});
  HObject trackball;
  trackball.PublishMail(WN_LEFT_RELEASE, 0, 0);
  // The distance is kept once the result window shows its row.
  ASSERT_TRUE(Eventually([] { return ResultWindowRows().size() == 1; })) << testing::PrintToString(ResultWindowRows());
  ASSERT_TRUE(WriteFetusValue(HPatientManager::Instance()->GetMeasDatabase(), 108947, 2.0f, 3001)) << "the dog's HD";
  // Fetus A's heart-rate score, as the report's score page keeps it.
  ASSERT_TRUE(HPatientManager::Instance()->GetMeasDatabase()->WriteRow(
      OneValueResult(7, 8047, MEAS_RESULT_LAST, 2, 0, "Fetus=A", MEAS_TYPE_INT), true));
  Key(SDLK_n, kCtrl);
  ASSERT_TRUE(Eventually([] { return CurrentId() != "VET-SR64"; }));
  {
    // The stored exam's data the report is made of: the score with what it
    // says, and no score that was not given.
    HPatientQueryRecord keys;
    ASSERT_EQ(std::sscanf(Sql("SELECT TAG_PatientIndex, TAG_StudyIndex, TAG_SeriesIndex FROM PatientSeriesInfo;").c_str(),
                          "%d|%d|%d", &keys.patientIndex, &keys.studyIndex, &keys.seriesIndex),
              3);
    HPatientArchives* archives = HPatientArchivesManager::Instance()->GetCurrentArchives(nullptr);
    ASSERT_NE(archives, nullptr);
    std::vector<HDcmSRMeasInfo> gathered;
    HSRMeasDataCollector().Collect(*archives, keys.patientIndex, keys.studyIndex, keys.seriesIndex, gathered);
    HPatientArchivesManager::Instance()->ReleaseArchives(archives);
    std::vector<std::tuple<int32_t, int32_t, std::string, std::string>> scores;
    for (const HDcmSRMeasInfo& v : gathered)
      if (v.m_nItemId >= 8046 && v.m_nItemId <= 8052)
        scores.emplace_back(v.m_nItemId, v.m_nFetus, v.m_strValues[0], v.m_strSecondTexts[0]);
    EXPECT_EQ(scores, (std::vector<std::tuple<int32_t, int32_t, std::string, std::string>>{
                          {8047, 1, "2", FetalScoreText(8047, 2)}}));
    EXPECT_TRUE(std::any_of(gathered.begin(), gathered.end(), [](const HDcmSRMeasInfo& v) { return v.m_nItemId == 100005; }));
  }
  const std::string row = Sql("SELECT Value, Unit FROM HistMeasTable WHERE DataId = 100005 AND ResultNo = -1;");
  double value = 0;
  int unit = 0;
  ASSERT_EQ(std::sscanf(row.c_str(), "%lf|%d", &value, &unit), 2) << "the archive keeps the distance: " << row;
  std::string report, still;
  ASSERT_NO_FATAL_FAILURE(ReceiveReportAndStill(report, still));
  const ProgramResult dump = RunProgram({"dsrdump", "+Pt", "+Pc", report}, "", {}, true);
  ASSERT_NO_FATAL_FAILURE(CheckReport(report, still, dump, "TID 5000 (DCMR)"));
  const std::map<int, std::string> units{{3000, "m,UCUM,\"meter\""}, {3001, "cm,UCUM,\"centimeter\""},
                                         {3002, "mm,UCUM,\"millimeter\""}};
  ASSERT_TRUE(units.count(unit)) << unit;
  const size_t at = dump.out.find("NUM:(121206,DCM,\"Distance\")=\"");
  ASSERT_NE(at, std::string::npos) << dump.out;
  double shown = 0;
  char shownUnit[64] = {};
  ASSERT_EQ(std::sscanf(dump.out.c_str() + at, "NUM:(121206,DCM,\"Distance\")=\"%lf\" (%63[^)])", &shown, shownUnit), 2)
      << dump.out.substr(at, 120);
  EXPECT_NEAR(shown, value, 1e-6) << "the value of the archive's row";
  EXPECT_EQ(shownUnit, units.at(unit));
  // HD 2.0 cm is 50 days of a dog's 64; the LMP 20 days ago.
  const auto text = [](const HDate& d) {
    char t[16];
    std::snprintf(t, sizeof t, "%04d-%02d-%02d", d.GetYear(), d.GetMonth(), d.GetDay());
    return std::string(t);
  };
  const std::string xml = ReviewedXml(report, {{"TODAY", text(today)},
                                               {"LMP", text(lmp)},
                                               {"EDD_LMP", text(lmp.AddDays(64))},
                                               {"EDD_US", text(today.AddDays(64 - 50))}});
  ExpectGoldenXml(xml, "ob_exam_sr.xml");
  // The same exam marked as still running (state 3) and sent again: the
  // archive holds its values and its report's identity, yet the still goes
  // alone, since a running exam's report is not finished.
  for (const std::string& file : Received()) fs::remove(file);
  HBackgroundDicomSender::GetInstance().ClearEndedTasks();
  ASSERT_EQ(Sql("UPDATE PatientSeriesInfo SET TAG_ExamStatus = 3; SELECT changes();"), "1\n");
  HPatientQueryRecord query;
  ASSERT_EQ(std::sscanf(Sql("SELECT TAG_PatientIndex, TAG_StudyIndex, TAG_SeriesIndex FROM PatientSeriesInfo;").c_str(),
                        "%d|%d|%d", &query.patientIndex, &query.studyIndex, &query.seriesIndex),
            3);
  ASSERT_TRUE(HDicomAppInterface::GetInstance()->SendExam(query, nullptr));
  ASSERT_TRUE(Eventually([] {
    HBackgroundDicomSender& sender = HBackgroundDicomSender::GetInstance();
    return !sender.GetTasks().empty() && sender.PendingCount() == 0;
  }, 180)) << SendTasks();
  const std::vector<HDicomSendTask> tasks = HBackgroundDicomSender::GetInstance().GetTasks();
  ASSERT_EQ(tasks.size(), 1u) << SendTasks();
  EXPECT_EQ(tasks[0].state, HDicomSendTask::Done) << SendTasks();
  EXPECT_EQ(tasks[0].instances, 1) << SendTasks();
  const std::vector<std::string> files = Received();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(fs::path(files[0]).filename().string().rfind("SR", 0), 0u) << "no report: " << files[0];
}

// A litter's structured report: the OB exam chosen in Probe & Exam, a
// bitch carrying two registered (the OB page's "Gestations"), a still, and
// on the frozen image Ctrl+M: the head diameter measured for fetus A (2.0
// cm), the menu's Fetus row clicked, the head diameter measured for fetus
// B (1.6 cm). End Exam with the storage server asking for structured
// reports sends a report of two fetuses, each fetus's head diameter with
// its own value and age; dciodvfy finds it clean.
TEST_F(DicomRoad, ALittersReportGivesEachFetusItsOwnHeadDiameterAndAge) {
  constexpr int32_t kDogObPackage = 10, kDogHdOperation = 108966;
  for (const char* tool : {"storescp", "dsrdump", "dciodvfy", "dsr2xml"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " missing";
  const std::unique_ptr<nettest::Peer> peer = StartEndExamStorage(true);
  ASSERT_TRUE(peer);
  ChooseExamModeByKeys(app, "OB", [&](const std::function<bool()>& done) { return Eventually(done); });
  ASSERT_TRUE(Eventually([] { return MeasCurrentExamMode() == 4; }));
  Register({[](HPatientInfoInputDialog* d) {
              d->GetForm().animalId->SetText("VET-LITTER");
              d->GetForm().species->SetCurSel(SPECIES_DOG);
              d->GetPageCtrl()->SetCurrentPageById(HExamInfoPageOB::kPageId);
            },
            [](HPatientInfoInputDialog* d) {
              auto* ob = dynamic_cast<HExamInfoPageOB*>(d->GetPageCtrl()->GetCurrentPage());
              ASSERT_NE(ob, nullptr);
              auto* gestations = ob->Control<HComboBox>(HExamInfoPageOB::kGestationsId);
              gestations->SetCurSel(1);
              gestations->NotifyParentAsync2(COMBO_MAIL_CHOSEN, 1);
            },
            [](HPatientInfoInputDialog*) { Accept(); }});
  ASSERT_EQ(CurrentId(), "VET-LITTER");
  ASSERT_TRUE(UntilLive());
  WindowInputCapture().KeyDown(SDLK_F10, 0, false, false);
  ASSERT_TRUE(Eventually([&] { return NamedFiles().size() == 1 && Frozen(); })) << "a still saved into the exam";
  Key(SDLK_m, kCtrl);
  ASSERT_TRUE(Eventually([] { return RunningMeasStudy() && RunningMeasPackage() == kDogObPackage; }));
  auto* layer = dynamic_cast<HMeasLayer*>(FindObjectById(MEAS_LAYER_ID));
  ASSERT_NE(layer, nullptr);
  HObject trackball;
  auto measure = [&](const char* fetus, float cm) {
    const int32_t hd = MeasMenuSlotFor(MEAS_MAIL_SELECT_ITEM, kDogHdOperation);
    ASSERT_GE(hd, 0);
    PostUiInput(hd, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([&] { return RunningMeasStudy()->GetCurrentItem() == kDogHdOperation && layer->GetRuler(); }));
    layer->ScriptLengths({cm});
    trackball.PublishMail(WN_LEFT_RELEASE, 0, 0);
    char row[64];
    std::snprintf(row, sizeof row, "OB Dog HD(%s)=%.2f cm", fetus, static_cast<double>(cm));
    ASSERT_TRUE(Eventually([&] {
      const std::vector<std::string> rows = ResultWindowRows();
      return std::find(rows.begin(), rows.end(), row) != rows.end();
    })) << row << " " << ::testing::PrintToString(ResultWindowRows());
  };
  ASSERT_NO_FATAL_FAILURE(measure("A", 2.0f));
  const int32_t fetusRow = MeasMenuSlotFor(MEAS_MAIL_FETUS_PARAM, 0);
  ASSERT_GE(fetusRow, 0) << "the menu's Fetus row";
  PostUiInput(fetusRow, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return HMeasParamMng::GetInstance()->GetFetus() == 2; }));
  ASSERT_NO_FATAL_FAILURE(measure("B", 1.6f));
  Key(SDLK_m, kCtrl);
  Key(SDLK_n, kCtrl);
  ASSERT_TRUE(Eventually([] { return CurrentId() != "VET-LITTER"; }));
  std::string report, still;
  ASSERT_NO_FATAL_FAILURE(ReceiveReportAndStill(report, still));
  const ProgramResult dump = RunProgram({"dsrdump", "+Pt", "+Pc", report}, "", {}, true);
  ASSERT_NO_FATAL_FAILURE(CheckReport(report, still, dump, "TID 5000 (DCMR)"));
  const ProgramResult xml = RunProgram({"dsr2xml", report}, "", {}, true);
  ASSERT_EQ(xml.status, 0) << xml.out;
  // The number of fetuses, then a biometry group for each fetus in turn:
  // its head diameter (the report's biparietal diameter) and the age it
  // gives, 2.0 cm 50 days of a dog's 64, 1.6 cm fewer.
  EXPECT_TRUE(std::regex_search(dump.out, std::regex("Number of Fetuses\"\\)=\"2\""))) << dump.out;
  std::vector<std::string> groups;
  for (size_t at = dump.out.find("\"Biometry Group\""); at != std::string::npos;) {
    const size_t next = dump.out.find("\"Biometry Group\"", at + 1);
    groups.push_back(dump.out.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  ASSERT_EQ(groups.size(), 2u) << dump.out;
  const auto age = [](const std::string& group) {
    std::smatch m;
    return std::regex_search(group, m, std::regex("\"Gestational Age\"\\)=\"([0-9]+)\"")) ? std::stoi(m[1]) : -1;
  };
  EXPECT_NE(groups[0].find("\"Biparietal Diameter\")=\"2\""), std::string::npos) << groups[0];
  EXPECT_EQ(groups[0].find("=\"1.6\""), std::string::npos) << groups[0];
  EXPECT_EQ(age(groups[0]), 50) << groups[0];
  EXPECT_NE(groups[1].find("\"Biparietal Diameter\")=\"1.6\""), std::string::npos) << groups[1];
  EXPECT_GT(age(groups[1]), 0) << groups[1];
  EXPECT_LT(age(groups[1]), 50) << groups[1];
}

// A cardiac and a vascular exam, each with a still and the values its
// template reports, then End Exam with the storage server asking for
// structured reports: beside the still storescp receives a report of the
// exam kind's template (5200 with the left ventricle's diameter measured in
// the 2D and the M picture, their cycle point and image modes; 5100 with the
// left common carotid's peak velocity near the probe, its site and side),
// whose dsr2xml text equals the reviewed one; dciodvfy finds it clean and
// dcentvfy consistent with the still.
TEST_F(DicomRoad, CardiacAndVascularExamsEndWithTheirTemplatesStructuredReports) {
  for (const char* tool : {"storescp", "dsrdump", "dciodvfy", "dsr2xml"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " missing";
  const std::unique_ptr<nettest::Peer> peer = StartEndExamStorage(true);
  ASSERT_TRUE(peer);
  struct Value {
    int32_t item;
    float value;
    int32_t unit;
    const char* qualifier;
  };
  struct Case {
    const char* id;
    int32_t examType;
    const char* templateShown;
    std::vector<Value> values;
    std::vector<const char*> shown;
    const char* golden;
  };
  const Case cases[] = {
      {"VET-SR52",
       EXAM_TYPE_CARD,
       "TID 5200 (DCMR)",
       {{102373, 4.1f, 3001, ""}, {102377, 4.3f, 3001, ""}},
       {"NUM:(29436-3,LN,\"Left Ventricle Internal End Diastolic Dimension\")=\"4.1\" (cm,UCUM",
        "NUM:(29436-3,LN,\"Left Ventricle Internal End Diastolic Dimension\")=\"4.3\" (cm,UCUM",
        "(G-0373,SRT,\"Image Mode\")=(G-03A2,SRT,\"2D mode\")", "(G-0373,SRT,\"Image Mode\")=(G-0394,SRT,\"M mode\")"},
       "card_exam_sr.xml"},
      // The measurement names the place along the vessel as it writes the
      // value, as the program's vessel measurements do.
      {"VET-SR51",
       EXAM_TYPE_VAS,
       "TID 5100 (DCMR)",
       {{105093, 82.5f, 5002, "Loc=Left;Dist=Near"}},
       {"NUM:(11726-7,LN,\"Peak Systolic Velocity\")=\"82.5\" (cm/s,UCUM,\"centimeter/second\")",
        "CODE:(G-C0E3,SRT,\"Finding Site\")=(T-45100,SRT,\"Common Carotid Artery\")",
        "CODE:(G-C171,SRT,\"Laterality\")=(G-A101,SRT,\"Left\")"},
       "vas_exam_sr.xml"},
  };
  size_t saved = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    for (const std::string& file : Received()) fs::remove(file);
    if (c.examType == EXAM_TYPE_CARD) {
      // The CARD page is chosen once the typed ID has been looked up.
      Register({[&c](HPatientInfoInputDialog* d) {
                  d->GetForm().animalId->SetText(c.id);
                  d->GetForm().lastName->SetText("Rex");
                },
                [](HPatientInfoInputDialog* d) { d->GetPageCtrl()->SetCurrentPageById(HExamInfoPageCARD::kPageId); },
                [](HPatientInfoInputDialog*) { Accept(); }});
    } else {
      // The registration dialog offers no vascular page: the exam starts as
      // one scheduled from outside does, through the patient manager.
      HPatientRecord record;
      record.basic->TAG_PatientID = c.id;
      record.basic->TAG_PatientsLastName = "Rex";
      record.series->TAG_ExamType = c.examType;
      ASSERT_TRUE(HPatientManager::Instance()->NewExam(&record, &boxes, nullptr, EXAM_OP_NEW));
    }
    ASSERT_EQ(CurrentId(), c.id);
    ASSERT_EQ(Sql("SELECT e.TAG_ExamType FROM PatientSeriesInfo e JOIN PatientStudyInfo s USING (TAG_StudyIndex) JOIN "
                  "PatientBasicInfo p ON p.TAG_PatientIndex = s.TAG_PatientIndex WHERE p.TAG_PatientID = '" +
                  std::string(c.id) + "';"),
              std::to_string(c.examType) + "\n");
    ASSERT_NO_FATAL_FAILURE(SaveWithF10(++saved));
    for (const Value& v : c.values) {
      HMeasQualifier qualifier;
      qualifier.SetText(v.qualifier);
      ASSERT_TRUE(WriteMeasValue(HPatientManager::Instance()->GetMeasDatabase(), v.item, v.value, v.unit, qualifier))
          << v.item;
    }
    Key(SDLK_n, kCtrl);
    ASSERT_TRUE(Eventually([&] { return CurrentId() != c.id; }));
    std::string report, still;
    ASSERT_NO_FATAL_FAILURE(ReceiveReportAndStill(report, still));
    const ProgramResult dump = RunProgram({"dsrdump", "+Pt", "+Pc", report}, "", {}, true);
    ASSERT_NO_FATAL_FAILURE(CheckReport(report, still, dump, c.templateShown));
    for (const char* shown : c.shown) EXPECT_NE(dump.out.find(shown), std::string::npos) << shown << "\n" << dump.out;
    const HDate today = LocalDateTimeNow().date;
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", today.GetYear(), today.GetMonth(), today.GetDay());
    ExpectGoldenXml(ReviewedXml(report, {{"TODAY", date}}), c.golden);
  }
  EXPECT_EQ(boxes.errors, std::vector<std::string>{});
}

// Without the template list of the exam's kind, End Exam sends the still
// alone, and the send's task says why no report went with it.
TEST_F(DicomRoad, WithoutItsTemplateListAnExamEndsWithTheStillAloneAndTheTaskSaysWhy) {
  for (const char* tool : {"storescp", "dcmdump"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " missing";
  const std::unique_ptr<nettest::Peer> peer = StartEndExamStorage(true);
  ASSERT_TRUE(peer);
  HBackgroundDicomSender::GetInstance().ClearEndedTasks();
  // The drive's file is a link of its own to the build's: the build keeps it.
  ASSERT_TRUE(fs::remove(root.Host("C:\\Corbanite\\app\\DCM\\OB_TIDs.txt")));
  std::vector<InDialog::Step> steps = DogWithLmpSteps("VET-SR00", PackDate(2026, 11, 30));
  steps.push_back([](HPatientInfoInputDialog*) { Accept(); });
  Register(steps);
  ASSERT_EQ(CurrentId(), "VET-SR00");
  ASSERT_NO_FATAL_FAILURE(SaveWithF10(1));
  ASSERT_TRUE(WriteFetusValue(HPatientManager::Instance()->GetMeasDatabase(), 108947, 2.0f, 3001));
  const std::vector<HDicomSendTask> tasks = EndExamAndSend("VET-SR00");
  ASSERT_EQ(tasks.size(), 1u) << SendTasks();
  EXPECT_EQ(tasks[0].state, HDicomSendTask::Done) << SendTasks();
  EXPECT_EQ(tasks[0].text, HDicomStructuredReport::kNotMadeText);
  EXPECT_EQ(tasks[0].instances, 1);
  const std::vector<std::string> files = Received();
  ASSERT_EQ(files.size(), 1u);
  const ProgramResult check = RunProgram({"dcmdump", "+P", "0008,0016", files[0]}, "", {}, true);
  EXPECT_NE(check.out.find("=UltrasoundImageStorage"), std::string::npos) << check.out;
}

// A cine saved with Ctrl+S goes at End Exam as one Ultrasound Multi-frame
// instance that dciodvfy finds clean: every frame the file holds (as its
// own reader counts them), each as the program draws it when the file is
// replayed, the saved position's frame the picture the save took, and the
// cine's rate as its Frame Time; live imaging runs again after the replay.
constexpr HRect kImageArea{160, 60, 800, 540};
constexpr int32_t kPointerPixels = 400;
// What the help bar showed while the cine was replayed for its send.
std::string g_helpBarDuringReplay;
bool ReplayWatchingTheHelpBar(const std::string& path, HDicomCineFrames& cine) {
  auto* manager = dynamic_cast<HHelpBarResManager*>(FindObjectById(HELP_BAR_MANAGER_ID));
  HHelpBar* bar = manager ? manager->GetHelpBar() : nullptr;
  g_helpBarDuringReplay = bar && bar->IsShown() && bar->GetText() ? bar->GetText() : "(not shown)";
  return ReplayCineForDicom(path, cine);
}
// With printing after a save on, each F10 still is printed through the page
// device on a page of its own: poppler finds one page per save (only the new
// file, not the exam's earlier ones), and the page drawn carries the dark
// ultrasound picture rather than blank paper.
TEST_F(DicomRoad, ASavedStillIsPrintedOnItsOwnPageWhenTheSettingAsks) {
  for (const char* tool : {"pdfinfo", "pdftoppm"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " (poppler-utils) is not installed";
  ASSERT_TRUE(UntilLive());
  // Printing after a save prints with the default print service.
  AddDigitalPrintService(1, "Stills", 1, 1, true);
  HObject asker;
  asker.SendMail(272, HPatientApp::kPrintOnSaveMail, 4, 1);
  Register({[](HPatientInfoInputDialog* d) {
    d->GetForm().animalId->SetText("VET-PRN1");
    Accept();
  }});
  std::set<std::string> jobs;
  for (size_t saved = 1; saved <= 2; ++saved) {
    SCOPED_TRACE(saved);
    ASSERT_NO_FATAL_FAILURE(SaveWithF10(saved));
    const std::string pdf = GetLastPrintJob().pdf;
    ASSERT_FALSE(pdf.empty());
    EXPECT_TRUE(jobs.insert(pdf).second) << "each save prints a job of its own";
    const ProgramResult info = RunProgram({"pdfinfo", root.Host(pdf)});
    ASSERT_EQ(info.status, 0) << info.out;
    EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
    int64_t total = 0;
    const int64_t dark = DarkPixelsOfPage(root.Host(pdf), 1, root.Path() + "/printed" + std::to_string(saved), &total);
    // The picture spans the page's width at 16:9, about a third of the page.
    EXPECT_GT(dark, total / 6) << dark << " of " << total;
  }
  EXPECT_EQ(boxes.errors, std::vector<std::string>{});
}

// The keys given "Send SFR to Dicom Storage", "Send MFR to Dicom Storage"
// and "Send SFR to Dicom Print" in Key Preset: without a default server each
// says so and saves nothing; with the default storage storescp receives
// each saved file alone (pydicom reads a still and a cine of several
// frames), the files stay in the exam, and the print key with a default
// print server that names no film layout saves and prints a film of the
// default layout at once; with a layout of four boxes the still waits on
// its film until the exam ends, and dcmprscp then receives it.
TEST_F(DicomRoad, TheDicomKeysSaveIntoTheExamAndSendOnlyThatFileOrSayThereIsNoServer) {
  if (!ProgramAvailable("storescp")) GTEST_SKIP() << "DCMTK missing";
  const std::unique_ptr<nettest::Peer> peer = StartStorescp();
  ASSERT_TRUE(peer);
  ASSERT_TRUE(UntilLive());
  const DicomServicesKept kept;
  HDicomPresetCache::GetInstance().SetServiceSettings({}, {});
  constexpr int32_t kStillKey = kFirstBlankKey, kCineKey = 57, kPrintKey = 58;
  for (const auto& [key, function] : {std::pair{kStillKey, 45126}, {kCineKey, 45128}, {kPrintKey, 45127}})
    ASSERT_NO_FATAL_FAILURE(GivePanelKey(key, function));
  Register({[](HPatientInfoInputDialog* d) {
    d->GetForm().animalId->SetText("VET-0090");
    Accept();
  }});
  ASSERT_EQ(CurrentId(), "VET-0090");
  for (const int32_t key : {kStillKey, kCineKey, kPrintKey}) {
    SCOPED_TRACE(key);
    boxes.errors.clear();
    PostInputEvent(INPUT_FUNCTION, 0, static_cast<int16_t>(key), 0);
    ASSERT_TRUE(Eventually([&] { return !boxes.errors.empty(); }));
    EXPECT_EQ(boxes.errors, std::vector<std::string>{HPatientApp::kNoDicomServer});
  }
  EXPECT_TRUE(NamedFiles().empty()) << "nothing is saved for a send that has nowhere to go";

  UseDefaultStorage(storagePort);
  HBackgroundDicomSender::GetInstance().ClearEndedTasks();
  const auto arrived = [&] {
    std::vector<fs::path> files{fs::directory_iterator(received), fs::directory_iterator{}};
    std::sort(files.begin(), files.end());
    return files;
  };
  boxes.errors.clear();
  PostInputEvent(INPUT_FUNCTION, 0, kStillKey, 0);
  ASSERT_TRUE(Eventually([&] { return arrived().size() == 1; }, 120)) << SendTasks();
  ASSERT_EQ(NamedFiles().size(), 1u);
  EXPECT_EQ(NamedFiles()[0].extension(), ".SFR");
  ASSERT_NO_FATAL_FAILURE(FreezeAFreshCine());
  PostInputEvent(INPUT_FUNCTION, 0, kCineKey, 0);
  ASSERT_TRUE(Eventually([&] { return arrived().size() == 2; }, 180)) << SendTasks();
  ASSERT_EQ(NamedFiles().size(), 2u);
  EXPECT_EQ(NamedFiles()[1].extension(), ".MFR");
  EXPECT_EQ(boxes.errors, std::vector<std::string>{});
  // Each file went once: the cine's send did not carry the still again.
  ASSERT_TRUE(Eventually([] { return HBackgroundDicomSender::GetInstance().PendingCount() == 0; }));
  for (const HDicomSendTask& t : HBackgroundDicomSender::GetInstance().GetTasks()) {
    EXPECT_EQ(t.state, HDicomSendTask::Done) << SendTasks();
    EXPECT_EQ(t.instances, 1) << SendTasks();
  }
  std::string classes;
  for (const fs::path& file : arrived()) {
    const ProgramResult read = RunProgram({Python3(), "-c",
                                           "import sys, pydicom\n"
                                           "d = pydicom.dcmread(sys.argv[1])\n"
                                           "print(d.PatientID, d.SOPClassUID, int(d.get('NumberOfFrames', 1)) > 1)\n",
                                           file.string()});
    ASSERT_EQ(read.status, 0) << read.out;
    classes += read.out;
  }
  // An Ultrasound Image of the still, an Ultrasound Multi-frame Image of
  // the cine.
  EXPECT_NE(classes.find("VET-0090 1.2.840.10008.5.1.4.1.1.6.1 False\n"), std::string::npos) << classes;
  EXPECT_NE(classes.find("VET-0090 1.2.840.10008.5.1.4.1.1.3.1 True\n"), std::string::npos) << classes;

  HDicomServiceList servers = HDicomPresetCache::GetInstance().GetServerList();
  servers.push_back(FilmPrinter());
  HDicomPresetCache::GetInstance().SetServiceSettings(servers, {"PACS", "FILM"});
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  // A printer whose page leaves the display format unset takes the still
  // on a film of the default layout, a box a film, printed at once; the
  // printer that is not there fails the film's row with its reason.
  HBackgroundDicomSender& sender = HBackgroundDicomSender::GetInstance();
  const size_t earlier = sender.GetTasks().size();
  PostInputEvent(INPUT_FUNCTION, 0, kPrintKey, 0);
  std::vector<HDicomSendTask> tasks;
  ASSERT_TRUE(Eventually([&] {
    HDicomPrintBatch::GetPrintBatch().WaitForFilms();
    tasks = sender.GetTasks();
    return tasks.size() > earlier && tasks.back().state != HDicomSendTask::Running;
  })) << SendTasks();
  ASSERT_EQ(tasks.size(), earlier + 1) << SendTasks();
  ASSERT_EQ(tasks.back().leaves.size(), 1u);
  EXPECT_EQ(tasks.back().leaves[0].server, "FILM");
  EXPECT_EQ(tasks.back().leaves[0].state, HDicomSendLeaf::Failed);
  EXPECT_EQ(tasks.back().leaves[0].text, "Connection failed");
  EXPECT_EQ(boxes.errors, std::vector<std::string>{});
  EXPECT_EQ(HDicomPrintBatch::GetPrintBatch().PendingImages(), 0);
  ASSERT_EQ(NamedFiles().size(), 3u) << "the still stays in the exam";
  EXPECT_EQ(NamedFiles()[2].extension(), ".SFR");
  EXPECT_EQ(arrived().size(), 2u) << "a print is no store";

  // Once the printer has a film layout of four boxes, the still waits on
  // its film and nothing is said; ending the exam prints that film, which
  // dcmprscp receives.
  if (ProgramAvailable("dcmprscp")) {
    const std::string films = root.Path() + "/films";
    fs::create_directories(films);
    const uint16_t printPort = nettest::FreePort();
    const std::string cfg = root.Path() + "/printer.cfg";
    std::ofstream(cfg) << "[[GENERAL]]\n[DATABASE]\nDirectory = " << films << "\n[[COMMUNICATION]]\n[FILM]\n"
                       << "Aetitle = FILM\nHostname = localhost\nPort = " << printPort << "\nType = LOCALPRINTER\n"
                       << "DisplayFormat = 2,2\nFilmSizeID = 8INX10IN\nMagnificationType = REPLICATE\n"
                       << "MaxDensity = 320\nMinDensity = 20\nMediumType = PAPER\nFilmDestination = MAGAZINE\n"
                       << "BorderDensity = BLACK\nEmptyImageDensity = BLACK\nMaxPDU = 32768\n"
                       << "PresentationLUTMatchRequired = false\n";
    nettest::Peer printer({"dcmprscp", "-c", cfg, "-p", "FILM"}, printPort);
    ASSERT_TRUE(printer.Ready());
    AppDcmRemoteConfig film = FilmPrinter();
    film.associate.port = printPort;
    film.service.print.m_imageDisplayFormat = "STANDARD\\2,2";
    film.service.print.m_filmSizeID = "8INX10IN";
    film.service.print.m_magnificationType = "REPLICATE";
    servers.back() = film;
    HDicomPresetCache::GetInstance().SetServiceSettings(servers, {"PACS", "FILM"});
    boxes.errors.clear();
    PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([] { return !Frozen(); }));
    PostInputEvent(INPUT_FUNCTION, 0, kPrintKey, 0);
    ASSERT_TRUE(Eventually([] { return HDicomPrintBatch::GetPrintBatch().PendingImages() == 1; }));
    ASSERT_EQ(NamedFiles().size(), 4u);
    EXPECT_EQ(boxes.errors, std::vector<std::string>{});
    Key(SDLK_n, kCtrl);
    ASSERT_TRUE(Eventually([&] { return CurrentId() != "VET-0090"; }));
    // A hardcopy of the still and the stored print of its film, beside the
    // printer's own index.
    const auto filmFiles = [&] {
      int32_t n = 0;
      for (const auto& e : fs::directory_iterator(films)) n += e.path().filename() != "index.dat";
      return n;
    };
    ASSERT_TRUE(Eventually([&] { return filmFiles() >= 2; }, 120));
    EXPECT_EQ(filmFiles(), 2);
    EXPECT_EQ(HDicomPrintBatch::GetPrintBatch().PendingImages(), 0);
  }

  // Ending an exam to be sent whose images have no default server left:
  // the user is told, and the exam ends.
  ASSERT_NO_FATAL_FAILURE(SaveWithF10(NamedFiles().size() + 1));
  const std::string ending = CurrentId();
  HDicomPresetCache::GetInstance().SetServiceSettings({}, {});
  HObject asker;
  asker.SendMail(272, HPatientApp::kEndExamDicomSendMail, 4, 1);
  boxes.errors.clear();
  Key(SDLK_n, kCtrl);
  ASSERT_TRUE(Eventually([&] { return CurrentId() != ending; }));
  ASSERT_TRUE(Eventually([&] { return !boxes.errors.empty(); }));
  EXPECT_EQ(boxes.errors, std::vector<std::string>{HPatientApp::kNoDicomServer});
}

// A cine saved from the smaller save area (the settings' third choice, off
// the screen's corner) arrives as one Ultrasound Multi-frame instance: its
// frames as the review shows them, its rate as Frame Time, and the B image's
// calibration the file keeps as its region where the picture lies in the
// sent pixels.
TEST_F(DicomRoad, ASavedCineReachesDicomStorageAsTheProgramShowsIt) {
  if (!ProgramAvailable("storescp") || !ProgramAvailable("dciodvfy")) GTEST_SKIP() << "DCMTK or dicom3tools missing";
  const std::unique_ptr<nettest::Peer> peer = StartEndExamStorage();
  ASSERT_TRUE(peer);
  const SmallSaveArea smallArea;
  ASSERT_GT(smallArea.area.left + smallArea.area.top, 0) << "a save area off the screen's corner shows the shift";
  // The sender outlives each program of this process: its earlier tasks go.
  HBackgroundDicomSender::GetInstance().ClearEndedTasks();
  HDicomExamObjects::SetCineReplayer(&ReplayWatchingTheHelpBar);
  struct PutBack {
    ~PutBack() { InstallDicomCineReplay(); }
  } putBack;
  Register({[](HPatientInfoInputDialog* d) {
    d->GetForm().animalId->SetText("VET-0062");
    d->GetForm().lastName->SetText("Rex");
    Accept();
  }});
  ASSERT_EQ(CurrentId(), "VET-0062");
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Frozen(); }));
  WindowInputCapture().KeyDown(SDLK_s, kCtrl, false, false);
  ASSERT_TRUE(Eventually([&] { return NamedFiles().size() == 1; }));
  const fs::path cine = NamedFiles()[0];
  ASSERT_EQ(cine.extension(), ".MFR");
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));

  const std::vector<HDicomSendTask> tasks = EndExamAndSend("VET-0062");
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].state, HDicomSendTask::Done) << SendTasks();
  EXPECT_EQ(tasks[0].instances, 1);
  EXPECT_TRUE(Eventually([] { return !Frozen(); })) << "the replay left the screen live again";
  // The help bar said what held the screen, and says nothing after: the
  // save's own "Cine Save Succeed!" may come back for what is left of its
  // two seconds when the replay began within them (a loaded machine).
  EXPECT_EQ(g_helpBarDuringReplay, "Preparing DCM File... ");
  auto* help = dynamic_cast<HHelpBarResManager*>(FindObjectById(HELP_BAR_MANAGER_ID));
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(Eventually([&] { return !help->GetHelpBar()->IsShown(); }, 5))
      << (help->GetHelpBar()->GetText() ? help->GetHelpBar()->GetText() : "");

  // The file's own reader: its B part's frames and saved position.
  int position = 0, frames = 0;
  ASSERT_NO_FATAL_FAILURE(ReadCinePart(cine, position, frames));
  const std::string system = SystemPath(cine);
  HOwnFileInfo info;
  ASSERT_TRUE(HOwnFile::Load(system, info));
  std::vector<uint8_t> cover;
  ASSERT_TRUE(HDicomExamObjects::ToRgb(info.cover.pixels.data(), info.cover.pixels.size(), info.cover.width,
                                       info.cover.height, 3, cover));

  const std::vector<fs::path> files{fs::directory_iterator(received), fs::directory_iterator{}};
  ASSERT_EQ(files.size(), 1u);
  const ProgramResult check = RunProgram({"dciodvfy", files[0].string()}, "", {}, true);
  EXPECT_EQ(check.out.find("Error"), std::string::npos) << check.out;
  const std::string pixels = root.Path() + "/saved.rgb";
  const ProgramResult read = RunProgram(
      {Python3(), "-c",
       "import sys, pydicom\n"
       "d = pydicom.dcmread(sys.argv[1])\n"
       "a = d.pixel_array\n"
       "open(sys.argv[2], 'wb').write(a[int(sys.argv[3]) - 1].tobytes())\n"
       "print(d.SOPClassUID, d.NumberOfFrames, d.FrameTime, d.Columns, d.Rows, a.shape[0])\n" +
           std::string(kPrintRegions),
       files[0].string(), pixels, std::to_string(position)});
  ASSERT_EQ(read.status, 0) << read.out;
  HCineFileContent content;
  ASSERT_TRUE(content.Load(system, nullptr));
  char frameTime[32];
  std::snprintf(frameTime, sizeof(frameTime), "%f", 1000.0 / std::lround(content.parts.bc[0].record.frameRate));
  // The B image's calibration the cine keeps, in the picture's coordinates.
  HUsRegion kept[kMaxUsRegions];
  ASSERT_EQ(HOwnFile::ReadUsRegions(system, kept, kMaxUsRegions), 1) << "one B image on the screen";
  HRect area;
  ASSERT_TRUE(SaveAreaOfPicture(info.cover.width, info.cover.height, area));
  ASSERT_EQ(area, smallArea.area);
  EXPECT_EQ(read.out, "1.2.840.10008.5.1.4.1.1.3.1 " + std::to_string(frames) + " " + frameTime + " " +
                          std::to_string(info.cover.width) + " " + std::to_string(info.cover.height) + " " +
                          std::to_string(frames) + "\n" + RegionLine(kept[0], area));
  std::ifstream in(pixels, std::ios::binary);
  const std::vector<uint8_t> saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The saved position shows the picture the save took: the image area
  // alike but for the pointer the program draws over it (the clock, the
  // thumbnails and the cine bar outside it move on).
  ASSERT_EQ(saved.size(), cover.size());
  const int32_t w = info.cover.width;
  int32_t differ = 0;
  for (int32_t row = std::max(kImageArea.top, area.top); row < std::min(kImageArea.bottom, area.bottom); ++row)
    for (int32_t col = std::max(kImageArea.left, area.left); col < std::min(kImageArea.right, area.right); ++col) {
      const size_t at = (size_t(row - area.top) * size_t(w) + size_t(col - area.left)) * 3;
      differ += !std::equal(&saved[at], &saved[at] + 3, &cover[at]);
    }
  EXPECT_LE(differ, kPointerPixels) << "the saved position's frame is the picture the save took";
}

// The program set to Chinese as Setup leaves it, with DICOM storage of
// cines on save and nothing else sent on its own: an F10 still stays in
// the exam, while the cine Ctrl+S saves reaches storescp at once as one
// Ultrasound Multi-frame instance with every frame the file holds and its
// rate as Frame Time; the Chinese names typed (the animal's and its
// owner's) go out under Specific Character Set GB18030, pydicom reads them
// as they were typed, and dciodvfy finds the instance clean.
TEST_F(DicomRoad, ACineSavedInChineseWithItsSettingOnReachesStorageAtOnce) {
  if (!ProgramAvailable("storescp") || !ProgramAvailable("dcmdump")) GTEST_SKIP() << "DCMTK missing";
  const uint16_t port = storagePort = nettest::FreePort();
  received = root.Path() + "/received";
  fs::create_directories(received);
  nettest::Peer peer({"storescp", "-aet", "ARCHIVE", "-od", received, std::to_string(port)}, port);
  ASSERT_TRUE(peer.Ready());
  ASSERT_TRUE(UntilLive());
  UseDefaultStorage(port);
  // The language lives in this process beyond the program: put back.
  struct LanguageBack {
    int32_t ui = CurrentLanguageCode(), names = GetValidationLanguage();
    ~LanguageBack() {
      SetLanguage(ui);
      SetValidationLanguage(names);
    }
  } languageBack;
  HObject asker;
  asker.SendMail(LOCALE_STORE_ID, MAIL_LOCALE_LANGUAGE_FIELD, 20, HPatientInfoForm::kChineseLanguage);
  asker.PostMail(MAIL_BROADCAST, LOOP_MAIL_RECONFIGURE, 0, 1);  // as the end of Setup does
  ASSERT_TRUE(Eventually([] { return GetValidationLanguage() == HPatientInfoForm::kChineseLanguage; }));
  asker.SendMail(272, HPatientApp::kDicomStoreOnSaveMail, 4, 0);
  asker.SendMail(272, HPatientApp::kEndExamDicomSendMail, 4, 0);
  asker.SendMail(272, HPatientApp::kDicomStoreCineOnSaveMail, 4, 1);
  ASSERT_EQ(asker.SendMail(272, HPatientApp::kDicomStoreCineOnSaveMail, 9, 0), 1);
  HBackgroundDicomSender::GetInstance().ClearEndedTasks();
  // One name field in Chinese: "Wang Fang", the host "Li" (GBK bytes, the
  // program's code page in Chinese).
  Register({[](HPatientInfoInputDialog* d) {
    const HPatientInfoForm& f = d->GetForm();
    EXPECT_EQ(f.firstName, nullptr) << "the Chinese layout";
    f.animalId->SetText("VET-0067");
    f.lastName->SetText("\xCD\xF5\xB7\xBC");
    f.host->SetText("\xC0\xEE");
    Accept();
  }});
  ASSERT_EQ(CurrentId(), "VET-0067");
  ASSERT_NO_FATAL_FAILURE(SaveWithF10(1));
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Frozen(); }));
  WindowInputCapture().KeyDown(SDLK_s, kCtrl, false, false);
  ASSERT_TRUE(Eventually([&] { return NamedFiles().size() == 2; }));
  ASSERT_TRUE(Eventually([&] { return Received().size() == 1; }, 120)) << SendTasks();
  ASSERT_TRUE(Eventually([] { return HBackgroundDicomSender::GetInstance().PendingCount() == 0; }));
  EXPECT_EQ(boxes.errors, std::vector<std::string>{});
  const std::vector<HDicomSendTask> tasks = HBackgroundDicomSender::GetInstance().GetTasks();
  ASSERT_EQ(tasks.size(), 1u) << "the still is not sent, the cine is\n" << SendTasks();
  EXPECT_EQ(tasks[0].state, HDicomSendTask::Done) << SendTasks();
  EXPECT_EQ(tasks[0].instances, 1);
  fs::path cine;
  for (const fs::path& f : NamedFiles())
    if (f.extension() == ".MFR") cine = f;
  ASSERT_FALSE(cine.empty());
  HCineFileContent content;
  ASSERT_TRUE(content.Load(SystemPath(cine), nullptr));
  int position = 0, frames = 0;
  ASSERT_NO_FATAL_FAILURE(ReadCinePart(cine, position, frames));

  const std::string file = Received()[0];
  const ProgramResult read = RunProgram(
      {Python3(), "-c",
       "import sys, pydicom\n"
       "d = pydicom.dcmread(sys.argv[1])\n"
       "print(d.SOPClassUID, d.SpecificCharacterSet, d.NumberOfFrames, d.pixel_array.shape[0], d.FrameTime)\n"
       "print(str(d.PatientName), str(d.ResponsiblePerson), d.ResponsiblePersonRole, d.PatientID)\n",
       file});
  ASSERT_EQ(read.status, 0) << read.out;
  char frameTime[32];
  std::snprintf(frameTime, sizeof(frameTime), "%f", 1000.0 / std::lround(content.parts.bc[0].record.frameRate));
  EXPECT_EQ(read.out, "1.2.840.10008.5.1.4.1.1.3.1 GB18030 " + std::to_string(frames) + " " + std::to_string(frames) +
                          " " + frameTime + "\n\xE7\x8E\x8B\xE8\x8A\xB3 \xE6\x9D\x8E OWNER VET-0067\n");
  // DCMTK reads the set and the name's bytes as they went.
  const ProgramResult dump = RunProgram({"dcmdump", "+P", "0008,0005", "+P", "0010,0010", file});
  EXPECT_NE(dump.out.find("[GB18030]"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("[\xCD\xF5\xB7\xBC]"), std::string::npos) << dump.out;
  if (ProgramAvailable("dciodvfy")) {
    const ProgramResult check = RunProgram({"dciodvfy", file}, "", {}, true);
    EXPECT_EQ(check.out.find("Error"), std::string::npos) << check.out;
  }
}

// An exam of every kind of file End Exam sends, ended with Ctrl+N while the
// second of the two default storage servers is stopped and a default
// printer is up: one task tree with a leaf per server (the printer's
// counting the stills and the picture, each printed on a film). The running one receives the two stills as Ultrasound
// Images, the cine as an Ultrasound Multi-frame and the picture as a
// Secondary Capture with its file's pixels, all of one study and series
// and clean under dciodvfy; the stopped one is tried again as its Maximum Retries
// says and fails with its text, and the Task Management button turns to
// its failure icon. No screen files a picture into an exam (saves make
// stills and cines), so the picture is filed in the archive as an import
// would.
TEST_F(DicomRoad, AnExamOfStillsACineAndAPictureIsOneTaskForBothDefaultServers) {
  if (!ProgramAvailable("storescp") || !ProgramAvailable("dciodvfy")) GTEST_SKIP() << "DCMTK or dicom3tools missing";
  const std::unique_ptr<nettest::Peer> peer = StartEndExamStorage();
  ASSERT_TRUE(peer);
  const std::string& out = received;
  const auto server = [](const char* name, uint16_t at, int32_t retries) {
    AppDcmRemoteConfig c;
    std::snprintf(c.associate.aeTitle, 17, "ARCHIVE");
    std::snprintf(c.associate.host, 64, "127.0.0.1");
    c.associate.port = at;
    std::snprintf(c.service.serviceName, sizeof(c.service.serviceName), "%s", name);
    c.service.serviceType = 3;
    c.service.maxRetries = retries;
    c.service.intervalSeconds = 0;
    return c;
  };
  // The second server takes no multi-frame objects: its row counts the
  // stills and the picture only.
  AppDcmRemoteConfig down = server("Down", nettest::FreePort(), 1);
  down.service.allowMultiFrame = false;
  // The default printer prints the stills and the picture, each on a film.
  AppDcmRemoteConfig film = FilmPrinter();
  const std::string films = root.Path() + "/films";
  fs::create_directories(films);
  std::unique_ptr<nettest::Peer> printer;
#ifdef HAL_PRINT_PEER
  printer = std::make_unique<nettest::Peer>(
      std::vector<std::string>{HAL_PRINT_PEER, std::to_string(film.associate.port), "FILM", films, "ok"},
      film.associate.port);
  ASSERT_TRUE(printer->Ready());
#endif
  HDicomPresetCache::GetInstance().SetServiceSettings({server("PACS", storagePort, 0), down, film},
                                                      {"PACS", "Down", "FILM"});
  HBackgroundDicomSender::GetInstance().ClearEndedTasks();
  Register({[](HPatientInfoInputDialog* d) {
    d->GetForm().animalId->SetText("VET-0064");
    d->GetForm().lastName->SetText("Rex");
    Accept();
  }});
  ASSERT_EQ(CurrentId(), "VET-0064");
  SaveWithF10(1);
  SaveWithF10(2);
  if (HasFatalFailure()) return;
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return Frozen(); }));
  WindowInputCapture().KeyDown(SDLK_s, kCtrl, false, false);
  ASSERT_TRUE(Eventually([&] { return NamedFiles().size() == 3; }));
  PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));

  // The picture: 24 bits, a pattern no two neighbours share.
  constexpr int32_t kWidth = 40, kHeight = 30;
  {
    HPatientRecord current;
    HPatientManager::Instance()->GetCurrentRecord(current);
    const HPatientQueryRecord key = MakeQueryRecord(current);
    HPatientArchives* archives = HPatientArchivesManager::Instance()->GetCurrentArchives(nullptr);
    ASSERT_NE(archives, nullptr);
    std::string folder;
    const bool found = archives->GetSeriesFolder(key, folder);
    std::vector<uint8_t> bgr(size_t(kWidth) * kHeight * 3);
    for (size_t i = 0; i < bgr.size(); ++i) bgr[i] = static_cast<uint8_t>(i * 7 + i / 251);
    HBmpFile bmp;
    HExamFileRecord file;
    file.TAG_PatientIndex = key.patientIndex;
    file.TAG_StudyIndex = key.studyIndex;
    file.TAG_SeriesIndex = key.seriesIndex;
    file.TAG_ExamFiles = "PICTURE1.BMP";
    file.TAG_ImgType = 0;
    // Saved earlier than it is sent: the capture is dated by the archive.
    file.savedDateTime = HDateTime(HDate::HDateYMD(2025, 3, 4), HTime::HTimeHMS(5, 6, 7, 0));
    file.ToStoredDateTime();
    const bool filed = found && bmp.SetPixels(kWidth, kHeight, 24, bgr.data()) &&
                       bmp.Save((folder + "\\" + file.TAG_ExamFiles).c_str()) && archives->AddExamFile(file);
    HPatientArchivesManager::Instance()->ReleaseArchives(archives);
    ASSERT_TRUE(filed);
  }
  ASSERT_EQ(NamedFiles().size(), 4u);

  std::vector<HDicomSendTask> tasks = EndExamAndSend("VET-0064");
  // "Down" goes back to the task manager once before its send ends for
  // good, and between the two no send is under way: the sends are read
  // once that retry has ended.
  EXPECT_TRUE(Eventually([] {
    HDicomSendToTransLeaf* down = SendLeaf("Down");
    return down && down->GetRetryCount() == 1 && down->GetState() == TASK_FAILED &&
           HBackgroundDicomSender::GetInstance().PendingCount() == 0;
  }, 180)) << SendTasks();
  tasks = HBackgroundDicomSender::GetInstance().GetTasks();
  // The store's send and the print's, of the stills and the picture.
  ASSERT_EQ(tasks.size(), 2u) << SendTasks();
  EXPECT_EQ(tasks[0].instances, 4);
  EXPECT_EQ(tasks[1].instances, 3);
  ASSERT_EQ(tasks[1].leaves.size(), 1u);
  EXPECT_EQ(tasks[1].leaves[0].server, "FILM");
  if (printer) {
    EXPECT_EQ(tasks[1].leaves[0].state, HDicomSendLeaf::Success) << SendTasks();
    std::ifstream log(films + "/log");
    std::string line;
    int32_t printed = 0;
    while (std::getline(log, line)) printed += line.rfind("N-ACTION", 0) == 0;
    EXPECT_EQ(printed, 3) << "a film for each of three pictures";
  }
  EXPECT_EQ(tasks[0].state, HDicomSendTask::Failed);
  ASSERT_EQ(tasks[0].leaves.size(), 2u);
  EXPECT_EQ(tasks[0].leaves[0].server, "PACS");
  EXPECT_EQ(tasks[0].leaves[0].state, HDicomSendLeaf::Success) << SendTasks();
  EXPECT_EQ(tasks[0].leaves[1].server, "Down");
  EXPECT_EQ(tasks[0].leaves[1].state, HDicomSendLeaf::Failed);
  EXPECT_EQ(tasks[0].leaves[1].text, "Connection failed");
  // Its row went back to the task manager once, as its Maximum Retries
  // says (its job restarted in the send's transaction), and stays failed.
  EXPECT_TRUE(Eventually([] {
    HDicomSendToTransLeaf* down = SendLeaf("Down");
    return down && down->GetRetryCount() == 1 && down->GetState() == TASK_FAILED;
  })) << SendTasks();
  EXPECT_EQ(HBackgroundDicomSender::GetInstance().GetTasks().size(), 2u) << "no send made anew";
  // The task screen's tree of the send: one leaf per server, as it ended.
  const auto leafStates = [] {
    std::vector<HTaskObject*> roots;
    GetTaskMng()->GetAllTasks(roots);
    std::vector<int32_t> states;
    for (HTaskObject* r : roots)
      if (r->GetType() == kDicomSendJobTaskType)
        for (int32_t i = 0; i < r->GetChildCount(); ++i) states.push_back(r->GetChild(i)->GetState());
    return states;
  };
  const int32_t printState = printer ? TASK_SUCCESS : TASK_FAILED;
  EXPECT_TRUE(Eventually([&] { return leafStates() == std::vector<int32_t>{TASK_SUCCESS, TASK_FAILED, printState}; }));
  // Each row counts the files its server is sent.
  {
    std::vector<HTaskObject*> roots;
    GetTaskMng()->GetAllTasks(roots);
    std::vector<std::pair<std::string, int32_t>> rows;
    for (HTaskObject* r : roots)
      if (r->GetType() == kDicomSendJobTaskType)
        for (int32_t i = 0; i < r->GetChildCount(); ++i)
          if (const auto* info = dynamic_cast<const HPatientTaskInfo*>(r->GetChild(i)->GetTaskInfo()))
            rows.emplace_back(info->destination, info->value);
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, int32_t>>{{"PACS", 4}, {"Down", 3}, {"FILM", 3}}));
  }
  HToolButton* button = TaskButton();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(Eventually([&] { return std::string(button->GetPictureName()) == "IconTaskManagerAbnormal"; }));

  const std::string script =
      "import sys, pydicom, numpy\n"
      "i = numpy.arange(" + std::to_string(kWidth * kHeight * 3) + ")\n"
      "bgr = ((i * 7 + i // 251) % 256).astype(numpy.uint8).reshape(" + std::to_string(kHeight) + ", " +
      std::to_string(kWidth) + ", 3)\n"
      "lines, studies, series = [], set(), set()\n"
      "for f in sys.argv[1:]:\n"
      "    d = pydicom.dcmread(f)\n"
      "    studies.add(d.StudyInstanceUID)\n"
      "    series.add(d.SeriesInstanceUID)\n"
      "    same = d.pixel_array.shape == bgr.shape and (d.pixel_array == bgr[:, :, ::-1]).all()\n"
      "    kind = d.SOPClassUID\n"
      "    if kind.endswith('.7'):\n"
      "        capture = d.DateOfSecondaryCapture + ' ' + d.TimeOfSecondaryCapture\n"
      "        kind += ' %s %s %s' % (same, capture, d.ContentDate + ' ' + d.ContentTime == capture)\n"
      "    lines.append(kind)\n"
      "print('\\n'.join(sorted(lines)))\n"
      "print(len(studies), len(series))\n";
  std::vector<std::string> args{Python3(), "-c", script};
  for (const auto& e : fs::directory_iterator(out)) {
    args.push_back(e.path().string());
    const ProgramResult check = RunProgram({"dciodvfy", e.path().string()}, "", {}, true);
    EXPECT_EQ(check.out.find("Error"), std::string::npos) << e.path() << "\n" << check.out;
  }
  ASSERT_EQ(args.size(), 7u) << "four instances arrived";
  const ProgramResult read = RunProgram(args);
  ASSERT_EQ(read.status, 0) << read.out;
  EXPECT_EQ(read.out,
            "1.2.840.10008.5.1.4.1.1.3.1\n1.2.840.10008.5.1.4.1.1.6.1\n1.2.840.10008.5.1.4.1.1.6.1\n"
            "1.2.840.10008.5.1.4.1.1.7 True 20250304 050607 True\n1 1\n");
  HBackgroundDicomSender::GetInstance().ClearEndedTasks();
}

// The Task Management button on the screen: a save sent on to a storage
// server that is not there turns it to the failure icon (its red badge on
// the screen), and clearing the ended sends gives back the plain icon.
TEST_F(DicomRoad, TheTaskButtonShowsAFailedSendUntilItIsCleared) {
  ASSERT_TRUE(UntilLive());
  UseDefaultStorage(nettest::FreePort());
  HObject asker;
  asker.SendMail(272, HPatientApp::kDicomStoreOnSaveMail, 4, 1);
  HBackgroundDicomSender::GetInstance().ClearEndedTasks();
  HToolButton* button = TaskButton();
  ASSERT_NE(button, nullptr);
  // The red of the badge on the button's place on the screen.
  const auto red = [&] {
    const HRect area(button->GetX(), button->GetY(), button->GetX() + button->GetWidth(),
                     button->GetY() + button->GetHeight());
    std::vector<uint32_t> pixels(size_t(button->GetWidth()) * size_t(button->GetHeight()));
    if (!GetDisplayDevice(0)->CaptureScreen(false, pixels.data(), button->GetWidth(), &area)) return -1L;
    return static_cast<long>(std::count(pixels.begin(), pixels.end(), 0xD83030u));
  };
  EXPECT_STREQ(button->GetPictureName(), "IconTaskManager");
  EXPECT_EQ(red(), 0);
  Register({[](HPatientInfoInputDialog* d) {
    d->GetForm().animalId->SetText("VET-0063");
    Accept();
  }});
  WindowInputCapture().KeyDown(SDLK_F10, 0, false, false);
  ASSERT_TRUE(Eventually([&] { return std::string(button->GetPictureName()) == "IconTaskManagerAbnormal"; }))
      << SendTasks();
  EXPECT_TRUE(Eventually([&] { return red() > 10; })) << "the red badge is drawn";
  // The button follows the process's task status registry, which holds the
  // failed send and why it failed.
  const std::vector<HDicomSendTask> sends = HBackgroundDicomSender::GetInstance().GetTasks();
  ASSERT_EQ(sends.size(), 1u);
  HPatTaskInfoRegistry& registry = HPatTaskInfoRegistry::Instance();
  HPAT_TASK_INFO status;
  ASSERT_TRUE(registry.GetTaskDetails(sends[0].registryNumber, status));
  EXPECT_EQ(status.status, HPAT_TASK_INFO::kFailed);
  EXPECT_EQ(status.text, "VET-0063");
  ASSERT_TRUE(status.failure);
  EXPECT_NE(*status.failure, "");
  EXPECT_EQ(registry.GetOverallState(), HPatTaskInfoRegistry::kFailures);
  HBackgroundDicomSender::GetInstance().ClearEndedTasks();
  EXPECT_FALSE(registry.GetTaskDetails(sends[0].registryNumber, status));
  EXPECT_EQ(registry.GetOverallState(), HPatTaskInfoRegistry::kIdle);
  ASSERT_TRUE(Eventually([&] { return std::string(button->GetPictureName()) == "IconTaskManager"; }));
  EXPECT_TRUE(Eventually([&] { return red() == 0; }));
}

// A send to a server that is down is a row of Task Management that failed
// and why; once the server is up, the dialog's Retry restarts the send's
// failed job and the row ends in success. With Maximum Retries set, the
// task manager runs that retry itself after the server's interval.
TEST_F(DicomRoad, AFailedSendIsRetriedFromTaskManagementOnceItsServerIsUp) {
  if (!ProgramAvailable("storescp")) GTEST_SKIP() << "DCMTK missing";
  const uint16_t port = nettest::FreePort();
  received = root.Path() + "/received";
  fs::create_directories(received);
  ASSERT_TRUE(UntilLive());
  UseDefaultStorage(port);
  HObject asker;
  asker.SendMail(272, HPatientApp::kEndExamDicomSendMail, 4, 1);
  HBackgroundDicomSender::GetInstance().ClearEndedTasks();
  Register({[](HPatientInfoInputDialog* d) {
    d->GetForm().animalId->SetText("VET-0066");
    d->GetForm().lastName->SetText("Rex");
    Accept();
  }});
  SaveWithF10(1);
  if (HasFatalFailure()) return;
  const std::vector<HDicomSendTask> first = EndExamAndSend("VET-0066");
  ASSERT_EQ(first.size(), 1u) << SendTasks();
  ASSERT_EQ(first[0].state, HDicomSendTask::Failed);
  const auto tasks = [] { return dynamic_cast<HPatientTaskMngDlg*>(FindObjectById(HPatientTaskMngDlg::kObjectId)); };
  const auto cell = [&](int32_t column) {
    HStorageTabPage* page = tasks() ? tasks()->GetPage() : nullptr;
    return page && page->RowCount() == 1 ? page->CellText(0, column) : std::string();
  };
  std::vector<std::string> failed, retried;
  std::string detail;
  std::unique_ptr<nettest::Peer> peer;
  const auto row = [&] {
    std::vector<std::string> r;
    for (int32_t c = 0; c < HStorageTabPage::kColumnCount - 1; ++c) r.push_back(cell(c));
    return r;
  };
  DialogSteps user(app, {{HPatientTaskMngDlg::kObjectId,
                          [&] {
                            failed = row();
                            // The server comes up while the dialog is open.
                            peer = std::make_unique<nettest::Peer>(
                                std::vector<std::string>{"storescp", "-aet", "ARCHIVE", "-od", received,
                                                         std::to_string(port)},
                                port);
                            ASSERT_TRUE(peer->Ready());
                            // Enabled for a failed row, as the user finds it.
                            ASSERT_TRUE(tasks()->GetPage()->GetButton(HStorageTabPage::kRetryId)->IsOwnEnabled());
                            // The user points at the row: the tree tells the
                            // page, which shows why the send failed.
                            HNewTreeView* tree = tasks()->GetPage()->GetTree();
                            SetupRoad::ClickAt(tree->GetX() + 60, tree->GetY() + tree->GetVLineStep() / 2);
                          },
                          [&] { return cell(5) == "Failed"; }},
                         {HPatientTaskMngDlg::kObjectId,
                          [&] {
                            detail = tasks()->GetPage()->GetDetail()->GetText();
                            SetupRoad::ClickCentre(tasks()->GetPage()->GetButton(HStorageTabPage::kRetryId));
                          },
                          [&] {
                            const char* text = tasks()->GetPage()->GetDetail()->GetText();
                            return text && std::string(text).rfind("Failed\n", 0) == 0;
                          }},
                         {HPatientTaskMngDlg::kObjectId,
                          [&] {
                            retried = row();
                            HChildMessage exit{HPatientTaskMngDlg::kExitId, WN_CLICK, 0, 0, 0};
                            tasks()->OnChildMail(exit);
                          },
                          [&] { return cell(5) == "Success"; }}});
  PostUiInput(HTaskMngStateNotifyImp::kTaskManagementItem, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !tasks(); }, 120)) << SendTasks();
  ASSERT_EQ(failed.size(), 7u);
  EXPECT_EQ((std::vector<std::string>{failed[0], failed[1], failed[2], failed[4], failed[5], failed[6]}),
            (std::vector<std::string>{"VET-0066", "Rex", "PACS", "PtTask Send DCM", "Failed", "1"}));
  EXPECT_GT(detail.size(), std::string("Failed\n").size()) << "the reason of the failure: " << detail;
  EXPECT_EQ(retried[5], "Success");
  EXPECT_EQ(retried[3], "100.0%");
  // The retry restarted the failed job of the same send, and storescp
  // holds the still.
  const std::vector<HDicomSendTask> sends = HBackgroundDicomSender::GetInstance().GetTasks();
  ASSERT_EQ(sends.size(), 1u) << SendTasks();
  EXPECT_EQ(sends[0].id, first[0].id);
  EXPECT_EQ(sends[0].state, HDicomSendTask::Done);
  int32_t files = 0;
  for (const auto& e : fs::directory_iterator(received)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);

  // With Maximum Retries, the task manager retries by itself: End Exam while
  // the server refuses the association hands the row back, pending, for
  // another run after the server's interval; once the server accepts, a
  // retry stores the still in the same send.
  peer.reset();
  peer = std::make_unique<nettest::Peer>(
      std::vector<std::string>{"storescp", "--refuse", "-aet", "ARCHIVE", std::to_string(port)}, port);
  ASSERT_TRUE(peer->Ready());
  UseDefaultStorage(port, false, 2, 2);
  HBackgroundDicomSender::GetInstance().ClearEndedTasks();
  Register({[](HPatientInfoInputDialog* d) {
    d->GetForm().animalId->SetText("VET-0067");
    d->GetForm().lastName->SetText("Rex");
    Accept();
  }});
  ASSERT_EQ(CurrentId(), "VET-0067");
  const size_t before = NamedFiles().size();
  WindowInputCapture().KeyDown(SDLK_F10, 0, false, false);
  ASSERT_TRUE(Eventually([&] { return NamedFiles().size() == before + 1; }));
  Key(SDLK_n, kCtrl);
  HDicomSendToTransLeaf* pacs = nullptr;
  ASSERT_TRUE(Eventually([&] {
    pacs = SendLeaf("PACS");
    return pacs && pacs->GetRetryCount() >= 1;
  }, 60)) << SendTasks();
  peer.reset();
  peer = std::make_unique<nettest::Peer>(
      std::vector<std::string>{"storescp", "-aet", "ARCHIVE", "-od", received, std::to_string(port)}, port);
  ASSERT_TRUE(peer->Ready());
  ASSERT_TRUE(Eventually([&] { return pacs->GetState() == TASK_SUCCESS; }, 60)) << SendTasks();
  EXPECT_GE(pacs->GetRetryCount(), 1);
  EXPECT_LE(pacs->GetRetryCount(), 2);
  const std::vector<HDicomSendTask> again = HBackgroundDicomSender::GetInstance().GetTasks();
  ASSERT_EQ(again.size(), 1u) << "the same send's job restarted\n" << SendTasks();
  EXPECT_EQ(again[0].state, HDicomSendTask::Done);
  EXPECT_EQ(again[0].leaves.at(0).tries, 0) << "the send's own wait tried nothing again";
  files = 0;
  for (const auto& e : fs::directory_iterator(received)) files += e.is_regular_file();
  EXPECT_EQ(files, 2);
  HToolButton* button = TaskButton();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(Eventually([&] { return std::string(button->GetPictureName()) == "IconTaskManager"; }))
      << "nothing failed is left";
}

// Storage commitment at End Exam against Orthanc: once a server has stored
// the exam, the commitment servers naming it are asked in a transaction of
// their own (no row of the send's task). Stored on Orthanc and committed,
// the series is marked committed (TAG_StoreClientStatus 1); stored
// elsewhere, Orthanc knows none of its instances and the series stays 0.
TEST_F(DicomRoad, ACommittedExamIsMarkedAndAnUnknownOneIsNot) {
  if (!ProgramAvailable("Orthanc") || !ProgramAvailable("storescp")) GTEST_SKIP() << "Orthanc or DCMTK missing";
  ASSERT_TRUE(UntilLive());
  DcmFrmDataStruct::DcmLocalConfig local = HDicomPresetCache::GetInstance().GetLocalConfig();
  std::snprintf(local.associate.aeTitle, 17, "HALCYRA");
  // In memory only, as the fixture gives the port: the stored node is not
  // this test's.
  HDicomPresetCache::GetInstance().SetLocalConfig(local);
  // Orthanc reports to the port the program listens on.
  auto* dicom = dynamic_cast<HDcmMng*>(FindObjectById(HDcmMng::kId));
  ASSERT_NE(dicom, nullptr);
  ASSERT_TRUE(Eventually([&] { return dicom->IsListening(); }));
  const uint16_t listening = dicom->GetListenPort();
  const uint16_t orthancPort = nettest::FreePort(), otherPort = nettest::FreePort();
  const std::string store = root.Path() + "/orthanc", other = root.Path() + "/other";
  fs::create_directories(store);
  fs::create_directories(other);
  const std::string cfg = root.Path() + "/orthanc.json";
  std::ofstream(cfg) << "{ \"Name\" : \"commitment\", \"StorageDirectory\" : \"" << store << "\", \"IndexDirectory\" : \""
                     << store << "\", \"HttpServerEnabled\" : false, \"HttpPort\" : " << nettest::FreePort()
                     << ", \"RemoteAccessAllowed\" : false, \"DicomServerEnabled\" : true, \"DicomAet\" : \"ARCHIVE\","
                     << " \"DicomPort\" : " << orthancPort << ", \"DicomModalities\" : { \"hal\" : { \"AET\" : "
                     << "\"HALCYRA\", \"Host\" : \"127.0.0.1\", \"Port\" : " << listening
                     << ", \"AllowStorageCommitment\" : true } } }\n";
  nettest::Peer orthanc({"Orthanc", cfg}, orthancPort, 6000);
  nettest::Peer elsewhere({"storescp", "-aet", "ARCHIVE", "-od", other, std::to_string(otherPort)}, otherPort);
  ASSERT_TRUE(orthanc.Ready());
  ASSERT_TRUE(elsewhere.Ready());
  const auto server = [](const char* name, int32_t type, uint16_t port, const char* storage) {
    AppDcmRemoteConfig c;
    std::snprintf(c.associate.aeTitle, 17, "ARCHIVE");
    std::snprintf(c.associate.host, 64, "127.0.0.1");
    c.associate.port = port;
    std::snprintf(c.service.serviceName, sizeof(c.service.serviceName), "%s", name);
    c.service.serviceType = type;
    std::snprintf(c.service.associatedStorageService, sizeof(c.service.associatedStorageService), "%s", storage);
    c.service.fourthTiming = 5;
    return c;
  };
  HObject asker;
  asker.SendMail(272, HPatientApp::kEndExamDicomSendMail, 4, 1);
  struct Case {
    const char* storage;
    const char* status;
  };
  int exam = 0;
  for (const Case& c : {Case{"Orthanc", "1\n"}, Case{"Elsewhere", "0\n"}}) {
    SCOPED_TRACE(c.storage);
    // The commitment server is Orthanc in both; only the storage differs.
    HDicomPresetCache::GetInstance().SetServiceSettings(
        {server("Orthanc", 3, orthancPort, ""), server("Elsewhere", 3, otherPort, ""),
         server("Commit", 5, orthancPort, c.storage)},
        {c.storage});
    const std::string id = "VET-C" + std::to_string(++exam);
    Register({[&](HPatientInfoInputDialog* d) {
      d->GetForm().animalId->SetText(id.c_str());
      d->GetForm().lastName->SetText("Rex");
      Accept();
    }});
    ASSERT_EQ(CurrentId(), id);
    const size_t before = NamedFiles().size();
    WindowInputCapture().KeyDown(SDLK_F10, 0, false, false);
    ASSERT_TRUE(Eventually([&] { return NamedFiles().size() == before + 1; }));
    Key(SDLK_n, kCtrl);
    ASSERT_TRUE(Eventually([&] { return CurrentId() != id; }));
    ASSERT_TRUE(Eventually([] { return HBackgroundDicomSender::GetInstance().PendingCount() == 0; }, 90)) << SendTasks();
    const std::vector<HDicomSendTask> tasks = HBackgroundDicomSender::GetInstance().GetTasks();
    ASSERT_FALSE(tasks.empty());
    ASSERT_EQ(tasks.back().leaves.size(), 1u) << "the commitment has no row of the send";
    EXPECT_EQ(tasks.back().leaves[0].state, HDicomSendLeaf::Success) << SendTasks();
    // Asked while the send ran; its answer ends its transaction.
    EXPECT_TRUE(Eventually([] { return HSCBackgroundSender::GetInstance().PendingCount() == 0; }, 60));
    EXPECT_TRUE(HSCBackgroundSender::GetInstance().IsWorkerRunning()) << "a commitment was asked";
    // The mark is made on the loop's tick once the report has come.
    const std::string status = "SELECT s.TAG_StoreClientStatus FROM PatientSeriesInfo s JOIN PatientBasicInfo p USING "
                               "(TAG_PatientIndex) WHERE p.TAG_PatientID = '" + id + "';";
    Eventually([&] { return Sql(status) == c.status; }, 10);
    EXPECT_EQ(Sql(status), c.status);
  }
}

}  // namespace

namespace {
// Acts on every idle pass of whatever loop runs: each step says whether it
// is done, so that one can wait for a dialog opening over another.
class Waiter : public HObject {
 public:
  using Step = std::function<bool()>;
  Waiter(HObject* parent, std::vector<Step> steps) : HObject(parent, HObject::AutoId{}), m_steps(std::move(steps)) {
    SubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER);
  }
  ~Waiter() override { UnsubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER); }
  void OnMail(HMessage& r) override {
    if (r.mailId != LOOP_MAIL_IDLE || Done() || m_inStep) return;
    m_inStep = true;
    if (m_steps[m_next]()) ++m_next;
    m_inStep = false;
    // A step that waits inside a dialog's loop is bounded here: the test's
    // own wait only runs again once the dialogs have ended.
    if (!Done() && std::chrono::steady_clock::now() > m_deadline) ADD_FAILURE() << "step " << m_next << " never came";
    // A failed step leaves the dialogs, so that the test never stays in a
    // modal loop.
    if (::testing::Test::HasFatalFailure() || ::testing::Test::HasFailure()) {
      if (auto* w = dynamic_cast<HWorkListDlg*>(FindObjectById(HWorkListDlg::kObjectId)); w && w->Detail())
        w->Detail()->OnCancel();
      for (int32_t id : {HWorkListDlg::kObjectId, HPatientInfoInputDialog::kObjectId})
        if (auto* d = dynamic_cast<HBaseDialog*>(FindObjectById(id)); d && d->IsRunning()) d->OnCancel();
      m_next = m_steps.size();
    }
  }
  bool Done() const { return m_next == m_steps.size(); }

 private:
  std::vector<Step> m_steps;
  size_t m_next = 0;
  bool m_inStep = false;
  std::chrono::steady_clock::time_point m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
};

// A real press and release of the left button on the middle of a widget.
void ClickOn(const HWidget* w) {
  const int32_t x = w->GetX() + w->GetWidth() / 2, y = w->GetY() + w->GetHeight() / 2;
  WindowInputCapture().MouseMove(x, y);
  WindowInputCapture().ButtonDown(HInputCapture::BUTTON_LEFT, x, y, 0, false);
  WindowInputCapture().ButtonUp(HInputCapture::BUTTON_LEFT, x, y, 0);
}

template <typename T>
T* Running(int32_t id) {
  auto* d = dynamic_cast<T*>(FindObjectById(id));
  return d && d->IsRunning() ? d : nullptr;
}

// A click on the registration's WorkList button once the registration runs.
bool OpenTheWorklist() {
  auto* d = Running<HPatientInfoInputDialog>(HPatientInfoInputDialog::kObjectId);
  if (d) ClickOn(d->GetForm().workList);
  return d != nullptr;
}

// The year 2024 as the worklist's dates, and a click on Query.
void QueryTheYear2024(HWorkListDlg* w) {
  w->DateFrom()->SetDateValue((2024 << 16) | (1 << 8) | 1);
  w->DateTo()->SetDateValue((2024 << 16) | (12 << 8) | 31);
  ClickOn(w->QueryButton());
}

// The worklist dialog once the answers of its query are listed.
HWorkListDlg* ListedWorklist() {
  auto* w = Running<HWorkListDlg>(HWorkListDlg::kObjectId);
  return w && !w->IsQuerying() && w->List()->GetItemCount() > 0 ? w : nullptr;
}
}  // namespace

// With the entry mode set to the worklist, End Exam after an animal's exam
// opens the registration on its worklist; both cancelled, the animal's exam
// stays ended.
TEST_F(PatientRoad, EndExamOpensTheRegistrationOnItsWorklistWhenTheEntryModeAsks) {
  ASSERT_TRUE(UntilLive());
  HObject asker;
  asker.SendMail(GENERAL_STORE_ID, HPatientApp::kEntryModeSettingMail, 4, 2);
  Register({[](HPatientInfoInputDialog* d) {
    d->GetForm().animalId->SetText("VET-W001");
    Accept();
  }});
  ASSERT_EQ(CurrentId(), "VET-W001");
  bool overRegistration = false;
  Waiter user(app, {[&] {
                      auto* w = Running<HWorkListDlg>(HWorkListDlg::kObjectId);
                      if (!w) return false;
                      overRegistration = Running<HPatientInfoInputDialog>(HPatientInfoInputDialog::kObjectId);
                      w->OnCancel();
                      return true;
                    },
                    [] {
                      auto* d = Running<HPatientInfoInputDialog>(HPatientInfoInputDialog::kObjectId);
                      if (d) d->OnCancel();
                      return d != nullptr;
                    }});
  Key(SDLK_n, kCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !FindObjectById(HPatientInfoInputDialog::kObjectId); }));
  EXPECT_TRUE(overRegistration) << "the worklist opened over the registration";
  EXPECT_EQ(Sql("SELECT TAG_ExamStatus FROM PatientSeriesInfo;"), "0\n") << "the exam was ended";
  EXPECT_NE(CurrentId(), "VET-W001");
}

// The registration's WorkList button against DCMTK's wlmscpfs serving
// entries made by dump2dcm: the worklist dialog asks the server of the
// settings for the dates typed, lists the answers by their scheduled start
// (the golden frame), Transfer fills the registration's fields with the
// first, and the exam registered from them carries the accession number,
// the scheduled study and the entry's request attributes into the image
// storescp receives.
TEST_F(DicomRoad, TheWorkListButtonFillsTheRegistrationFromTheServersAnswers) {
  for (const char* tool : {"wlmscpfs", "dump2dcm", "storescp", "dcmdump"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " missing";
  uint16_t wlPort = 0;
  auto worklist = nettest::StartWorklistPeer(root.Path(),
                                             {{1, "DOE^JOHN", "US", "20240105", "VET-WL1"},
                                              {2, "DOE^JANE", "US", "20240102", "VET-WL2"},
                                              {3, "SMITH^ANN", "MR", "20240103", "VET-WL3"},
                                              {4, "LATE^LUCY", "US", "20250301", "VET-WL4"}},
                                             wlPort);
  ASSERT_NE(worklist, nullptr);
  const uint16_t port = nettest::FreePort();
  const std::string received = root.Path() + "/received";
  fs::create_directories(received);
  nettest::Peer storage({"storescp", "+uf", "-aet", "ARCHIVE", "-od", received, std::to_string(port)}, port);
  ASSERT_TRUE(storage.Ready());
  ASSERT_TRUE(UntilLive());
  UseWorklistAndStoreOnSave(port, wlPort);

  constexpr int32_t kAnswersTop = 222;
  StillFrame frame;
  std::vector<std::string> rows;
  std::string status, filled;
  bool pointerAway = false;
  Waiter user(app, {
      OpenTheWorklist,
      [] {
        auto* w = Running<HWorkListDlg>(HWorkListDlg::kObjectId);
        if (!w) return false;
        EXPECT_STREQ(w->GetTitle()->GetText(), "WorkList");
        EXPECT_EQ(w->ServerBox()->GetCount(), 1);
        EXPECT_FALSE(w->IsQuerying()) << "no default worklist server: nothing asked yet";
        QueryTheYear2024(w);
        return true;
      },
      [&] {
        auto* w = ListedWorklist();
        if (!w) return false;
        // The pointer leaves the Query button, whose hover look (and tip)
        // would follow the time it rests there.
        if (!pointerAway) {
          WindowInputCapture().MouseMove(980, 236);
          pointerAway = true;
          return false;
        }
        // The frame once it has stood still for a while: what the answers
        // and the click changed has been drawn (two passes of the loop in a
        // row composed the same before a repaint on a loaded machine).
        // The answers' part of the dialog: the Query button's own look after
        // the click (its text colour follows focus) is not the answers'.
        const HRect area(0, kAnswersTop, HWorkListDlg::kWidth, HWorkListDlg::kHeight);
        std::vector<uint32_t> now(size_t(area.Width()) * area.Height());
        EXPECT_TRUE(GetDisplayDevice(0)->ComposeScreen(now.data(), HWorkListDlg::kWidth, &area));
        if (!frame.Stands(std::move(now))) return false;
        for (int32_t i = 0; i < w->List()->GetItemCount(); ++i)
          rows.push_back(std::string(w->List()->GetItemText(0, i)) + " " + w->List()->GetItemText(3, i));
        status = w->Status()->GetText();
        ClickOn(w->TransferButton());
        return true;
      },
      [&] {
        auto* d = Running<HPatientInfoInputDialog>(HPatientInfoInputDialog::kObjectId);
        if (!d || FindObjectById(HWorkListDlg::kObjectId)) return false;
        const HPatientInfoForm& f = d->GetForm();
        int32_t birth = 0;
        f.birth->GetDateValue(birth);
        filled = std::string(f.animalId->GetText()) + "|" + f.lastName->GetText() + "|" +
                 (f.firstName ? f.firstName->GetText() : "") + "|" + std::to_string(birth) + "|" +
                 std::to_string(f.sex->GetCurSel());
        Accept();
        return true;
      },
  });
  Key(SDLK_i, kCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !FindObjectById(HPatientInfoInputDialog::kObjectId); }));
  // The MR entry is not asked for, the entry of 2025 is outside the dates.
  EXPECT_EQ(rows, (std::vector<std::string>{"VET-WL2 2024/01/02", "VET-WL1 2024/01/05"}));
  EXPECT_EQ(status, "2 records are listed");
  ExpectGoldenFrame(std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/golden/worklist_answers.png", frame.Frame(),
                    HWorkListDlg::kWidth, HWorkListDlg::kHeight - kAnswersTop);
  EXPECT_EQ(filled, "VET-WL2|DOE|JANE|" + std::to_string((2020 << 16) | (1 << 8) | 1) + "|4");
  ASSERT_EQ(CurrentId(), "VET-WL2");
  // What the server answered was kept for the next time.
  EXPECT_EQ(RunProgram({"sqlite3", root.Host("D:\\T7\\temporary\\PatientInfo\\Worklist.UDB"),
                        "SELECT TAG_PatientID, TAG_Accession FROM WorkListPatientInfo ORDER BY "
                        "TAG_ScheduledProcedureStepStartDate;"})
                .out,
            "VET-WL2|ACC2\nVET-WL1|ACC1\n");
  EXPECT_EQ(Sql("SELECT s.TAG_Accession, s.TAG_StudyID, e.TAG_IsFromWorklist FROM PatientStudyInfo s JOIN "
                "PatientSeriesInfo e USING (TAG_StudyIndex) JOIN PatientBasicInfo p ON p.TAG_PatientIndex = "
                "s.TAG_PatientIndex WHERE p.TAG_PatientID = 'VET-WL2';"),
            "ACC2|1.2.826.0.1.98.1.2|1\n");
  // A save reaches storage with what the worklist scheduled.
  WindowInputCapture().KeyDown(SDLK_F10, 0, false, false);
  ASSERT_TRUE(Eventually([&] { return !fs::is_empty(received); })) << SendTasks();
  ASSERT_TRUE(Eventually([] { return HBackgroundDicomSender::GetInstance().PendingCount() == 0; }));
  const fs::path image = fs::directory_iterator(received)->path();
  const ProgramResult dump = RunProgram({"dcmdump", "+P", "0008,0050", "+P", "0020,000d", "+P", "0010,0020",
                                         image.string()});
  EXPECT_NE(dump.out.find("[ACC2]"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("[1.2.826.0.1.98.1.2]"), std::string::npos) << dump.out;
  EXPECT_NE(dump.out.find("[VET-WL2]"), std::string::npos) << dump.out;
  // And what the entry requested: its procedure, step and the step's text,
  // in the Request Attributes Sequence (the dump of that sequence alone).
  const ProgramResult request = RunProgram({"dcmdump", "+P", "0040,0275", image.string()});
  for (const char* value : {"(0040,1001) SH [RP2]", "(0040,0009) SH [SPS2]", "(0040,0007) LO [Scan]"})
    EXPECT_NE(request.out.find(value), std::string::npos) << value << "\n" << request.out;
}

namespace {

// The worklist row showing that animal ID, chosen as a click would; false
// when the list has none.
bool ChooseRow(HWorkListDlg* w, const char* id) {
  for (int32_t i = 0; i < w->List()->GetItemCount(); ++i)
    if (std::string(w->List()->GetItemText(0, i)) == id) {
      w->List()->SetCurSel(i, true);
      return w->TransferButton()->IsOwnEnabled();
    }
  return false;
}

}  // namespace

// The worklist's Show Detail opens the chosen entry in full over the list,
// which stays; an entry whose scheduled study was taken into an exam
// before, or whose study is filed under another animal, is refused with its
// message and the list stays open for another choice.
TEST_F(DicomRoad, TheWorklistShowsAnEntryInFullAndRefusesAStudyTakenBefore) {
  for (const char* tool : {"wlmscpfs", "dump2dcm"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " missing";
  uint16_t wlPort = 0;
  auto worklist = nettest::StartWorklistPeer(root.Path(),
                                             {{1, "DOE^JOHN", "US", "20240105", "VET-WL1"},
                                              {2, "DOE^JANE", "US", "20240102", "VET-WL2"},
                                              {3, "OTHER^OLLY", "US", "20240103", "VET-WL3", "1.2.826.0.1.98.1.2"}},
                                             wlPort);
  ASSERT_NE(worklist, nullptr);
  ASSERT_TRUE(UntilLive());
  UseLocalTitle();
  HDicomPresetCache::GetInstance().SetServiceSettings({WorklistServer(wlPort)}, {});

  const auto openAndQuery = [] {
    return std::vector<Waiter::Step>{
        OpenTheWorklist,
        [] {
          auto* w = Running<HWorkListDlg>(HWorkListDlg::kObjectId);
          if (!w) return false;
          w->DateFrom()->SetDateValue((2024 << 16) | (1 << 8) | 1);
          w->DateTo()->SetDateValue((2024 << 16) | (12 << 8) | 31);
          ClickOn(w->QueryButton());
          return true;
        },
    };
  };
  const auto answered = [] {
    auto* w = Running<HWorkListDlg>(HWorkListDlg::kObjectId);
    return w && !w->IsQuerying() && w->List()->GetItemCount() == 3 ? w : nullptr;
  };
  std::vector<std::pair<std::string, std::string>> detail;
  std::string detailTitle;
  std::vector<Waiter::Step> first = openAndQuery();
  first.push_back([&] {
    auto* w = answered();
    if (!w || !ChooseRow(w, "VET-WL2")) return false;
    EXPECT_TRUE(w->ShowDetailButton()->IsOwnEnabled());
    ClickOn(w->ShowDetailButton());
    return true;
  });
  first.push_back([&] {
    auto* w = Running<HWorkListDlg>(HWorkListDlg::kObjectId);
    HDicomDetailDialog* d = w ? w->Detail() : nullptr;
    if (!d || !d->IsRunning()) return false;
    detailTitle = d->GetTitle()->GetText();
    for (int32_t i = 0; i < d->List()->GetItemCount(); ++i)
      detail.emplace_back(d->List()->GetItemText(0, i), d->List()->GetItemText(1, i));
    ClickOn(d->OkButton());
    return true;
  });
  first.push_back([&] {
    // The worklist is back, with its choice.
    auto* w = Running<HWorkListDlg>(HWorkListDlg::kObjectId);
    if (!w || w->Detail()) return false;
    EXPECT_STREQ(w->List()->GetItemText(0, w->List()->GetFirstSelectedIndex()), "VET-WL2");
    ClickOn(w->TransferButton());
    return true;
  });
  first.push_back([] {
    auto* d = Running<HPatientInfoInputDialog>(HPatientInfoInputDialog::kObjectId);
    if (!d || FindObjectById(HWorkListDlg::kObjectId)) return false;
    Accept();
    return true;
  });
  {
    Waiter user(app, first);
    Key(SDLK_i, kCtrl);
    ASSERT_TRUE(Eventually([&] { return user.Done() && !FindObjectById(HPatientInfoInputDialog::kObjectId); }));
  }
  EXPECT_EQ(detailTitle, "WorkList  Information");
  ASSERT_EQ(detail.size(), size_t(HDicomDetailDialog::kRowCount));
  const std::map<std::string, std::string> wanted = {
      {"Animal Name", "DOE JANE"},           {"Animal ID", "VET-WL2"},
      {"Animal's Birth Date", "2020/01/01"}, {"Animal's Weight", ""},
      {">Modality", "US"},                   {">Scheduled Procedure Step Start Date", "2024/01/02"},
      {">Scheduled Procedure Step ID", "SPS2"}, {"Study Instance HID", "1.2.826.0.1.98.1.2"},
      {"Requested Procedure Description", "Abdomen"}, {"Requested Procedure ID", "RP2"},
      {"Accession Number", "ACC2"},
  };
  for (const auto& want : wanted) {
    const auto row = std::find_if(detail.begin(), detail.end(), [&](const auto& r) { return r.first == want.first; });
    ASSERT_NE(row, detail.end()) << want.first;
    EXPECT_EQ(row->second, want.second) << want.first;
  }
  ASSERT_EQ(CurrentId(), "VET-WL2");
  Key(SDLK_n, kCtrl);
  ASSERT_TRUE(Eventually([] { return CurrentId() != "VET-WL2"; }));

  // Again: the entry taken, then the one naming its study for another
  // animal, are refused; the third is taken.
  std::vector<std::string> errorsAfterUsed, errorsAfterOther;
  std::vector<Waiter::Step> second = openAndQuery();
  second.push_back([&] {
    auto* w = answered();
    if (!w || !ChooseRow(w, "VET-WL2")) return false;
    ClickOn(w->TransferButton());
    return true;
  });
  second.push_back([&] {
    auto* w = Running<HWorkListDlg>(HWorkListDlg::kObjectId);
    if (!w || boxes.errors.empty()) return false;
    errorsAfterUsed = boxes.errors;
    if (!ChooseRow(w, "VET-WL3")) return false;
    ClickOn(w->TransferButton());
    return true;
  });
  second.push_back([&] {
    auto* w = Running<HWorkListDlg>(HWorkListDlg::kObjectId);
    if (!w || boxes.errors.size() < 2) return false;
    errorsAfterOther = boxes.errors;
    if (!ChooseRow(w, "VET-WL1")) return false;
    ClickOn(w->TransferButton());
    return true;
  });
  second.push_back([] {
    auto* d = Running<HPatientInfoInputDialog>(HPatientInfoInputDialog::kObjectId);
    if (!d || FindObjectById(HWorkListDlg::kObjectId)) return false;
    EXPECT_STREQ(d->GetForm().animalId->GetText(), "VET-WL1");
    Accept();
    return true;
  });
  {
    Waiter user(app, second);
    Key(SDLK_i, kCtrl);
    ASSERT_TRUE(Eventually([&] { return user.Done() && !FindObjectById(HPatientInfoInputDialog::kObjectId); }));
  }
  EXPECT_EQ(errorsAfterUsed, std::vector<std::string>{"The selected item was used."});
  EXPECT_EQ(errorsAfterOther, (std::vector<std::string>{"The selected item was used.", "Study is invalid. "}));
  EXPECT_EQ(CurrentId(), "VET-WL1");
  EXPECT_EQ(Sql("SELECT p.TAG_PatientID FROM PatientStudyInfo s JOIN PatientBasicInfo p USING (TAG_PatientIndex) "
                "WHERE s.TAG_StudyID = '1.2.826.0.1.98.1.2';"),
            "VET-WL2\n");
}

// Names from wlmscpfs, each entry in its own set (Latin-1, UTF-8 or
// GB18030) that the answer names, taken through the worklist screen and
// saved: the program keeps each name as its code page holds it ("?" for
// what it cannot, never other text), and the still storescp receives is
// labelled by a set that holds the name, pydicom reading it back as kept and
// dciodvfy finding nothing wrong. In a Chinese installation, chosen in Setup,
// the code page holds every name whole, four-byte letters among them.
void DicomRoad::WorklistNamesReachStorage(const std::vector<WorklistNameRow>& rows, bool chinese) {
  for (const char* tool : {"wlmscpfs", "dump2dcm", "storescp", "dciodvfy"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " missing";
  std::vector<nettest::WorklistEntry> entries;
  int number = 0;
  for (const WorklistNameRow& r : rows) {
    if (!r.charset) continue;
    nettest::WorklistEntry e{++number, r.sent, "US", "20240102", r.id};
    e.charset = r.charset;
    entries.push_back(e);
  }
  uint16_t wlPort = 0;
  auto worklist = nettest::StartWorklistPeer(root.Path(), entries, wlPort, true);
  ASSERT_NE(worklist, nullptr);
  auto storage = StartStorescp();
  ASSERT_NE(storage, nullptr);
  ASSERT_TRUE(UntilLive());
  SetupRoad::LanguageBack languageBack;
  if (chinese) {
    SetupRoad::ChooseChinese([&] { Key(SDLK_g, kCtrl); },
                             [&](const std::function<bool()>& state) { return Eventually(state); });
    if (HasFatalFailure()) return;
  }
  UseWorklistAndStoreOnSave(storagePort, wlPort);

  for (const WorklistNameRow& r : rows) {
    SCOPED_TRACE(r.id);
    // What the program's code page keeps of the name.
    const std::string kept = GetDBHost().LocalToUtf8(GetDBHost().LocalFromUtf8(r.utf8));
    if (chinese) {
      EXPECT_EQ(kept, r.utf8) << "the Chinese code page holds every letter";
    }
    std::string latin1;
    const char* label = chinese                                         ? "GB18030"
                        : DcmCharset::Encode(kept, "ISO_IR 100", latin1) ? "ISO_IR 100"
                                                                         : "ISO_IR 192";
    const size_t before = Received().size();
    if (!r.charset) {
      // Typed: the single name field of the Chinese layout is the last name.
      RegistrationUser typist(TypedRegistrationSteps(r.id, r.utf8, false, [&](HPatientInfoInputDialog* d) {
        return GetDBHost().LocalToUtf8(d->GetForm().lastName->GetText()) == r.utf8;
      }));
      Key(SDLK_i, kCtrl);
      ASSERT_TRUE(Eventually([&] { return typist.Done() && !FindObjectById(HPatientInfoInputDialog::kObjectId); }));
    } else {
      Waiter user(app, {
          OpenTheWorklist,
          [] {
            auto* w = Running<HWorkListDlg>(HWorkListDlg::kObjectId);
            if (!w) return false;
            QueryTheYear2024(w);
            return true;
          },
          [&] {
            auto* w = ListedWorklist();
            if (!w || !ChooseRow(w, r.id)) return false;
            ClickOn(w->TransferButton());
            return true;
          },
          [] {
            auto* d = Running<HPatientInfoInputDialog>(HPatientInfoInputDialog::kObjectId);
            if (!d || FindObjectById(HWorkListDlg::kObjectId)) return false;
            Accept();
            return true;
          },
      });
      Key(SDLK_i, kCtrl);
      ASSERT_TRUE(Eventually([&] { return user.Done() && !FindObjectById(HPatientInfoInputDialog::kObjectId); }));
    }
    ASSERT_EQ(CurrentId(), r.id);
    EXPECT_EQ(Sql("SELECT TAG_PatientsLastName || '^' || TAG_PatientsFirstName FROM PatientBasicInfo WHERE "
                  "TAG_PatientID = '" + std::string(r.id) + "';"),
              kept + (r.charset ? "\n" : "^\n"));
    WindowInputCapture().KeyDown(SDLK_F10, 0, false, false);
    ASSERT_TRUE(Eventually([&] { return Received().size() > before; })) << SendTasks();
    ASSERT_TRUE(Eventually([] { return HBackgroundDicomSender::GetInstance().PendingCount() == 0; }));
    // The still of this animal once storescp has written it whole.
    std::string image;
    ASSERT_TRUE(Eventually([&] {
      for (const std::string& f : Received())
        if (RunProgram({"dcmdump", "+P", "0010,0020", f}).out.find(std::string("[") + r.id + "]") != std::string::npos)
          image = f;
      return !image.empty();
    }));
    const ProgramResult read = RunProgram({Python3(), "-c",
                                           "import sys, pydicom\n"
                                           "d = pydicom.dcmread(sys.argv[1])\n"
                                           "print(d.SpecificCharacterSet)\n"
                                           "sys.stdout.buffer.write(str(d.PatientName).encode('utf-8') + b'\\n')\n",
                                           image});
    EXPECT_EQ(read.out, std::string(label) + "\n" + kept + "\n");
    const ProgramResult check = RunProgram({"dciodvfy", image}, "", {}, true);
    EXPECT_EQ(check.out.find("Error"), std::string::npos) << check.out;
    Key(SDLK_n, kCtrl);
    ASSERT_TRUE(Eventually([&] { return CurrentId() != r.id; }));
  }
}


TEST_F(DicomRoad, WorklistNamesReachStorageInTheSetTheirLabelNames) {
  WorklistNamesReachStorage(
      {
          {"VET-N1", "ISO_IR 100", "DOE^JANE", "DOE^JANE"},
          {"VET-N2", "ISO_IR 100", "M\xFCller^Rex", "M\xC3\xBCller^Rex"},
          {"VET-N3", "ISO_IR 100", "Zo\xE9^Bella", "Zo\xC3\xA9^Bella"},
          {"VET-N4", "ISO_IR 100", "\xC6r\xF8^Max", "\xC3\x86r\xC3\xB8^Max"},
          {"VET-N5", "ISO_IR 192", "\xE5\xB0\x8F\xE7\x99\xBD^Wang", "\xE5\xB0\x8F\xE7\x99\xBD^Wang"},
          {"VET-N7", nullptr, nullptr, "M\xC3\xBCller-\xC3\x86r\xC3\xB8"},
          {"VET-N6", "ISO_IR 192", "\xD0\xA8\xD0\xB0\xD1\x80\xD0\xB8\xD0\xBA^\xD0\x91\xD0\xBE\xD0\xB1\xD0\xB8\xD0\xBA",
           "\xD0\xA8\xD0\xB0\xD1\x80\xD0\xB8\xD0\xBA^\xD0\x91\xD0\xBE\xD0\xB1\xD0\xB8\xD0\xBA"},
      },
      false);
}

TEST_F(DicomRoad, WorklistNamesWithFourByteLettersReachStorageWholeInAChineseInstallation) {
  WorklistNamesReachStorage(
      {
          {"VET-C1", "ISO_IR 100", "\xC6r\xF8^Max", "\xC3\x86r\xC3\xB8^Max"},
          {"VET-C2", "ISO_IR 192", "\xF0\xA0\x80\x80\xE5\xB0\x8F^Zo\xC3\xA9",
           "\xF0\xA0\x80\x80\xE5\xB0\x8F^Zo\xC3\xA9"},
          {"VET-C3", "GB18030", "\x95\x32\x82\x37\xD5\xC5^\x81\x30\x87\x34",
           "\xF0\xA0\x80\x81\xE5\xBC\xA0^\xC3\x86"},
          {"VET-C5", nullptr, nullptr, "\xF0\xA0\x80\x80\xC3\x86r\xC3\xB8"},
          {"VET-C4", "ISO_IR 192", "\xD0\xA8\xD0\xB0\xD1\x80\xD0\xB8\xD0\xBA^\xD0\x91\xD0\xBE\xD0\xB1\xD0\xB8\xD0\xBA",
           "\xD0\xA8\xD0\xB0\xD1\x80\xD0\xB8\xD0\xBA^\xD0\x91\xD0\xBE\xD0\xB1\xD0\xB8\xD0\xBA"},
      },
      true);
}

// The worklist takes an entry only when what the server sent would pass as
// typed data (the first refused field named in a "Warning" box), and only
// once the patient application lets the running exam go: refused, the list
// stays open and that exam runs on; allowed, it is ended before the entry's
// exam starts. The query and the last Transfer come as the keys' requests;
// a service stored meanwhile is offered at once.
TEST_F(DicomRoad, TheWorklistTakesOnlySoundEntriesOnceTheRunningExamGivesWay) {
  for (const char* tool : {"wlmscpfs", "dump2dcm"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " missing";
  struct Refused {
    const char* id;
    const char* warning;
  };
  const std::vector<Refused> refused = {
      {"VET-BD", "Warning: Birthday is invalid. "},
      {"VET-HT", "Warning: Height is invalid. "},
      {"VET-WT", "Warning: Weight is invalid."},
      {"VET-ST", "Warning: Study is invalid. "},
  };
  uint16_t wlPort = 0;
  auto worklist = nettest::StartWorklistPeer(
      root.Path(),
      {{1, "GOOD^GUS", "US", "20240102", "VET-OK"},
       {2, "FUTURE^FIDO", "US", "20240102", "VET-BD", nullptr, "20991231"},
       {3, "TALL^TOM", "US", "20240102", "VET-HT", nullptr, "20200101", "(0010,1020) DS [12.5]\n"},
       {4, "HEAVY^HAL", "US", "20240102", "VET-WT", nullptr, "20200101", "(0010,1030) DS [1500]\n"},
       {5, "ODD^OTTO", "US", "20240102", "VET-ST", "1.2_9"}},
      wlPort);
  ASSERT_NE(worklist, nullptr);
  ASSERT_TRUE(UntilLive());
  UseLocalTitle();
  HDicomPresetCache::GetInstance().SetServiceSettings({WorklistServer(wlPort)}, {});
  Register({[&](HPatientInfoInputDialog* d) {
    d->GetForm().animalId->SetText("VET-RUN");
    d->GetForm().lastName->SetText("Runner");
    Accept();
  }});
  ASSERT_EQ(CurrentId(), "VET-RUN");
  // Ending an exam asks first; the first answer keeps it.
  GetExamSettings().confirmEndExam = true;
  boxes.answer = false;
  HObject keys;

  std::vector<std::string> warnings, questionsAfterRefusal;
  bool openAfterRefusal = false;
  std::vector<Waiter::Step> steps = {
      OpenTheWorklist,
      [&] {
        auto* w = Running<HWorkListDlg>(HWorkListDlg::kObjectId);
        if (!w) return false;
        w->DateFrom()->SetDateValue((2024 << 16) | (1 << 8) | 1);
        w->DateTo()->SetDateValue((2024 << 16) | (12 << 8) | 31);
        keys.SendMail(HWorkListDlg::kObjectId, HWorkListDlg::kQueryMail, 0, 0);
        return true;
      },
  };
  for (size_t i = 0; i < refused.size(); ++i)
    steps.push_back([&, i] {
      auto* w = Running<HWorkListDlg>(HWorkListDlg::kObjectId);
      if (!w || w->IsQuerying() || w->List()->GetItemCount() != static_cast<int32_t>(refused.size()) + 1 ||
          boxes.shown.size() != i)
        return false;
      if (!ChooseRow(w, refused[i].id)) return false;
      ClickOn(w->TransferButton());
      return true;
    });
  // A service stored while the list is open joins its servers.
  AppDcmRemoteConfig second = WorklistServer(wlPort);
  std::snprintf(second.service.serviceName, sizeof(second.service.serviceName), "RIS 2");
  steps.push_back([&] {
    if (boxes.shown.size() != refused.size()) return false;
    HDicomPresetCache::GetInstance().SetServiceSettings({WorklistServer(wlPort), second}, {});
    return true;
  });
  steps.push_back([&] {
    auto* w = Running<HWorkListDlg>(HWorkListDlg::kObjectId);
    if (!w || w->ServerBox()->GetCount() != 2) return false;
    warnings = boxes.shown;
    if (!ChooseRow(w, "VET-OK")) return false;
    ClickOn(w->TransferButton());
    return true;
  });
  steps.push_back([&] {
    if (boxes.questions.empty()) return false;
    questionsAfterRefusal = boxes.questions;
    openAfterRefusal = Running<HWorkListDlg>(HWorkListDlg::kObjectId) != nullptr;
    boxes.answer = true;
    keys.SendMail(HWorkListDlg::kObjectId, DLG_MAIL_CONFIRM, 0, 0);
    return true;
  });
  steps.push_back([] {
    auto* d = Running<HPatientInfoInputDialog>(HPatientInfoInputDialog::kObjectId);
    if (!d || FindObjectById(HWorkListDlg::kObjectId)) return false;
    EXPECT_STREQ(d->GetForm().animalId->GetText(), "VET-OK");
    Accept();
    return true;
  });
  {
    Waiter user(app, steps);
    Key(SDLK_i, kCtrl);
    ASSERT_TRUE(Eventually([&] { return user.Done() && !FindObjectById(HPatientInfoInputDialog::kObjectId); }));
  }
  GetExamSettings().confirmEndExam = false;
  std::vector<std::string> wanted;
  for (const Refused& r : refused) wanted.push_back(r.warning);
  EXPECT_EQ(warnings, wanted);
  EXPECT_EQ(boxes.errors, std::vector<std::string>{});
  EXPECT_EQ(questionsAfterRefusal, std::vector<std::string>{"Confirm: Do you want to end the current/active exam?"});
  EXPECT_TRUE(openAfterRefusal) << "a refused go-ahead leaves the list open";
  EXPECT_EQ(CurrentId(), "VET-OK");
  // The running exam was ended by the go-ahead, once; the refused entries
  // left no rows.
  EXPECT_EQ(Sql("SELECT p.TAG_PatientID, e.TAG_ExamStatus FROM PatientSeriesInfo e JOIN PatientBasicInfo p USING "
                "(TAG_PatientIndex) ORDER BY p.TAG_PatientID;"),
            "VET-OK|3\nVET-RUN|0\n");
}

namespace {

// A background job that notes the thread it ran on.
class ThreadNotingJob : public HTaskObject {
 public:
  explicit ThreadNotingJob(std::atomic<std::thread::id>* ranOn) : HTaskObject(nullptr, nullptr), m_ranOn(ranOn) {}
  bool Execute() override {
    HTaskObject::Execute();
    m_ranOn->store(std::this_thread::get_id());
    SetState(TASK_SUCCESS, nullptr, -1.0, nullptr, false);
    return true;
  }

 private:
  std::atomic<std::thread::id>* m_ranOn;
};

}  // namespace

// The program starts the background-task worker with the patient side's
// state listener: a job runs on that worker, not on the thread that added
// it, and a restarted program has its own worker again.
TEST_F(PatientRoad, BackgroundJobsRunOnTheTaskWorkerOfTheRunningProgram) {
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    if (run == 1) Restart();
    ASSERT_TRUE(UntilLive());
    HTaskMng* tasks = GetTaskMng();
    ASSERT_FALSE(tasks->IsWorkerEnded());
    EXPECT_NE(tasks->GetStateNotify(), nullptr);
    EXPECT_NE(dynamic_cast<HTaskMngStateNotifyImp*>(tasks->GetStateNotify()), nullptr);
    std::atomic<std::thread::id> ranOn{};
    ASSERT_TRUE(tasks->AddTask(new ThreadNotingJob(&ranOn), nullptr));
    ASSERT_TRUE(Eventually([&] { return ranOn.load() != std::thread::id{}; }));
    EXPECT_NE(ranOn.load(), std::this_thread::get_id());
  }
}

// The exam's procedure steps in the running program: with the test-only
// MPPS peer as the default MPPS server, registering an animal starts a step
// (N-CREATE "IN PROGRESS") whose answered UID the exam keeps, and Ctrl+N
// ends it with an N-SET that names that UID.
TEST_F(DicomRoad, AnExamsStartAndEndReachTheMppsServerAsOneStep) {
#ifndef HAL_MPPS_PEER
  GTEST_SKIP() << "DCMTK's library is not installed";
#else
  const uint16_t port = nettest::FreePort();
  const std::string log = root.Path() + "/mpps.log";
  nettest::Peer peer({HAL_MPPS_PEER, std::to_string(port), "MPPS", log}, port);
  ASSERT_TRUE(peer.Ready());
  ASSERT_TRUE(UntilLive());
  UseLocalTitle();
  AppDcmRemoteConfig ris;
  std::snprintf(ris.associate.aeTitle, 17, "MPPS");
  std::snprintf(ris.associate.host, 64, "127.0.0.1");
  ris.associate.port = port;
  std::snprintf(ris.service.serviceName, sizeof(ris.service.serviceName), "RIS-MPPS");
  ris.service.serviceType = 7;
  HDicomPresetCache::GetInstance().SetServiceSettings({ris}, {"RIS-MPPS"});
  const auto lines = [&] {
    std::vector<std::string> out;
    std::ifstream in(log);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  };
  const auto storedUid = [] {
    HPatientRecord current;
    HPatientManager::Instance()->GetCurrentRecord(current);
    return current.series->TAG_MPPSSOPInstanceUID;
  };
  Register({[](HPatientInfoInputDialog* d) {
    d->GetForm().animalId->SetText("VET-MPPS");
    d->GetForm().lastName->SetText("Rex");
    Accept();
  }});
  ASSERT_EQ(CurrentId(), "VET-MPPS");
  ASSERT_TRUE(Eventually([&] { return !storedUid().empty(); })) << "no step was stored with the exam";
  const std::string uid = storedUid();
  std::vector<std::string> got = lines();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].rfind("N-CREATE 1 " + uid + " 0 0000", 0), 0u) << got[0];
  Key(SDLK_n, kCtrl);
  ASSERT_TRUE(Eventually([&] { return lines().size() == 2; })) << "the ended exam sent no N-SET";
  EXPECT_EQ(lines()[1], "N-SET 1 " + uid + " 0 0000");

  // The next exam cancelled from the registration: the user is asked why,
  // and the N-SET discontinues that exam's own step.
  Register({[](HPatientInfoInputDialog* d) {
    d->GetForm().animalId->SetText("VET-MPPS2");
    d->GetForm().lastName->SetText("Bo");
    Accept();
  }});
  ASSERT_TRUE(Eventually([&] { return lines().size() == 3 && !storedUid().empty() && storedUid() != uid; }));
  const std::string second = storedUid();
  EXPECT_EQ(lines()[2].rfind("N-CREATE 1 " + second + " 0 0000", 0), 0u) << lines()[2];
  const auto reasonDialog = [] {
    HDiscontinuationReasonDialog* found = nullptr;
    std::function<void(HObject*)> walk = [&](HObject* o) {
      for (HObject* c = o->GetFirstChild(); c; c = c->IsLastChild() ? nullptr : c->NextSibling()) {
        if (auto* d = dynamic_cast<HDiscontinuationReasonDialog*>(c); d && d->IsRunning()) found = d;
        walk(c);
      }
    };
    if (HObject* screen = FindObjectById(SCREEN_OBJECT_ID)) walk(screen);
    return found;
  };
  boxes.answer = true;
  boxes.questions.clear();
  Waiter user(app, {
                       [&] {
                         if (!Running<HPatientInfoInputDialog>(HPatientInfoInputDialog::kObjectId)) return false;
                         HObject key;
                         key.PostMail(HPatientInfoInputDialog::kObjectId, HPatientInfoInputDialog::kCancelExamMail, 0, 0);
                         return true;
                       },
                       [&] {
                         HDiscontinuationReasonDialog* d = reasonDialog();
                         if (!d) return false;
                         d->Reasons()->SetCurSel(HDiscontinuationReasonDialog::kReasonCount - 1);
                         HChildMessage ok{HDiscontinuationReasonDialog::kOkId, WN_CLICK, 0, 0, 0};
                         d->OnChildMail(ok);
                         return true;
                       },
                       [&] {
                         auto* d = Running<HPatientInfoInputDialog>(HPatientInfoInputDialog::kObjectId);
                         if (!d || reasonDialog() || lines().size() < 4) return false;
                         d->OnCancel();
                         return true;
                       },
                   });
  Key(SDLK_i, kCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !FindObjectById(HPatientInfoInputDialog::kObjectId); }));
  EXPECT_EQ(boxes.questions,
            std::vector<std::string>{"Confirm: The canceled exam can't be restored, are you sure to cancel the exam?"});
  ASSERT_EQ(lines().size(), 4u);
  EXPECT_EQ(lines()[3], "N-SET 1 " + second + " 0 0000");
  EXPECT_EQ(Sql("SELECT TAG_ExamStatus FROM PatientSeriesInfo ORDER BY TAG_SeriesIndex;"), "0\n2\n");
#endif
}

// In the Patient List: the Query/Retrieve soft key, found on the bar's
// pages; false while the key is not on the page shown.
bool PressQueryRetrieveKey(int32_t& pagesTurned) {
  auto* bar = dynamic_cast<HMultiButtonResManager*>(FindObjectById(SOFTKEY_BAR_ID));
  if (!bar) return false;
  for (int32_t r = 0; r < 2; ++r)
    for (int32_t c = 0; c < SOFTKEY_COLUMNS; ++c)
      if (HMultiButtonElem* k = bar->GetKey(r, c);
          k && k->IsShown() && k->GetFunctionId() == HAmbreloDialog::kQueryRetrieveFunction) {
        // The key's item posts its mail to the list, as a press of the
        // panel's key under it does.
        HObject press;
        press.PostMail(HAmbreloDialog::kObjectId, HAmbreloDialog::kQueryRetrieveMail, 0, 0);
        return true;
      }
  // The key waits on the bar's next page: the panel's page key turns it.
  if (++pagesTurned > 4) {
    ADD_FAILURE() << "no Query/Retrieve soft key";
    return true;
  }
  HObject panel;
  panel.SendMail(SOFTKEY_BAR_ID, SK_MAIL_TURN_PAGE, 2, 0);
  return false;
}

// The open query/retrieve screen's Query button; false while it is not open.
bool PressQuery() {
  auto* d = Running<HQRDlg>(HQRDlg::kObjectId);
  if (!d) return false;
  ClickOn(d->QueryButton());
  return true;
}

// Once the Query/Retrieve screen has closed, the Patient List is left.
bool LeaveThePatientListAfterQR() {
  auto* list = Running<HAmbreloDialog>(HAmbreloDialog::kObjectId);
  if (!list || FindObjectById(HQRDlg::kObjectId)) return false;
  list->OnCancel();
  return true;
}

// The screen once its query has listed answers (the first row's text in
// first); null before.
HQRDlg* Answered(std::string& first) {
  auto* d = Running<HQRDlg>(HQRDlg::kObjectId);
  if (!d || d->IsQuerying() || d->SourceList()->GetItemCount() == 0) return nullptr;
  first = d->SourceList()->GetItemText(0, 0);
  return d;
}

// The Patient List's Query/Retrieve soft key against DCMTK's dcmqrscp as
// the one query/retrieve server: the screen's Query lists the archive's
// study, Retrieve moves it to the program's own listener, and the animal
// and its two images are in the patient archive (sqlite3) and in the list
// once the screen is left with a double click on the retrieved study, which
// the list then has chosen.
TEST_F(DicomRoad, TheQueryRetrieveKeyBringsAnArchivedStudyIntoThePatientList) {
  for (const char* tool : {"dcmqrscp", "dump2dcm", "storescu"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " missing";
  auto* dicom = dynamic_cast<HDcmMng*>(FindObjectById(HDcmMng::kId));
  ASSERT_NE(dicom, nullptr);
  ASSERT_TRUE(Eventually([&] { return dicom->IsListening(); }));
  UseLocalTitle();
  qrtest::ArchivePeer archive(root.Path() + "/archive", {{"HALCYRA", dicom->GetListenPort()}});
  ASSERT_TRUE(archive.Ready());
  qrtest::Instance first("VET-QR", "Rex^Bello", "1.2.9", "1.2.9.1", "1.2.9.1.1", "US", "20240103");
  ASSERT_TRUE(archive.Store(first, 3));
  first.sopUid = "1.2.9.1.2";
  first.instanceNumber = "2";
  ASSERT_TRUE(archive.Store(first, 5));
  UseQueryRetrieveServer(archive.Port());

  std::string listed, retrieved, chosen;
  int32_t rowsBefore = -1, rowsAfter = -1, pagesTurned = 0;
  Waiter user(app, {
      [&] {
        auto* list = Running<HAmbreloDialog>(HAmbreloDialog::kObjectId);
        auto* bar = dynamic_cast<HMultiButtonResManager*>(FindObjectById(SOFTKEY_BAR_ID));
        if (!list || !bar) return false;
        rowsBefore = list->GetExamPanel()->RowCount();
        return PressQueryRetrieveKey(pagesTurned);
      },
      PressQuery,
      [&] {
        HQRDlg* d = Answered(listed);
        if (!d) return false;
        d->SourceList()->SetItemSelected(0, true);
        ClickOn(d->RetrieveButton());
        return true;
      },
      [&] {
        auto* d = Running<HQRDlg>(HQRDlg::kObjectId);
        if (!d || d->IsRetrieving() || d->DestList()->GetItemCount() == 0) return false;
        if (std::string(d->DestList()->GetItemText(5, 0)) != "2") return false;
        retrieved = std::string(d->DestList()->GetItemText(0, 0)) + " " + d->DestList()->GetItemText(5, 0);
        // A double click on the retrieved study ends the screen with it.
        const HRect r = d->DestList()->GetItemRect(0);
        const int32_t x = d->DestList()->GetX() + 40, y = (r.top + r.bottom) / 2;
        for (bool second : {false, true}) {
          WindowInputCapture().MouseMove(x, y);
          WindowInputCapture().ButtonDown(HInputCapture::BUTTON_LEFT, x, y, 0, second);
          WindowInputCapture().ButtonUp(HInputCapture::BUTTON_LEFT, x, y, 0);
        }
        return true;
      },
      [&] {
        auto* list = Running<HAmbreloDialog>(HAmbreloDialog::kObjectId);
        if (!list || FindObjectById(HQRDlg::kObjectId)) return false;
        rowsAfter = list->GetExamPanel()->RowCount();
        for (int32_t series : list->GetExamPanel()->SelectedSeries())
          chosen += list->GetExamPanel()->GetExam(series).TAG_PatientID + " " +
                    list->GetExamPanel()->GetExam(series).TAG_StudyID + "\n";
        list->OnCancel();
        return true;
      },
  });
  Key(SDLK_o, kCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !FindObjectById(HAmbreloDialog::kObjectId); }, 120));
  EXPECT_EQ(listed, "VET-QR");
  EXPECT_EQ(retrieved, "VET-QR 2");
  EXPECT_EQ(rowsAfter, rowsBefore + 1);
  EXPECT_EQ(chosen, "VET-QR 1.2.9\n") << "the picked study is the one chosen in the list";
  EXPECT_EQ(Sql("SELECT p.TAG_PatientID, p.TAG_PatientsLastName, f.TAG_SOPInstanceUID FROM ExamFiles f JOIN "
                "PatientBasicInfo p USING (TAG_PatientIndex) ORDER BY f.TAG_SOPInstanceUID;"),
            "VET-QR|Rex|1.2.9.1.1\nVET-QR|Rex|1.2.9.1.2\n");
  for (const fs::path& file : NamedFiles()) EXPECT_TRUE(fs::exists(file)) << file;
}

// Names an archive holds under ISO_IR 100, ISO_IR 192 and ISO 2022 IR 87
// (stored there by DCMTK's storescu) are listed by the Query/Retrieve
// screen and come into the patient archive exactly, each read by the
// character set its answer names.
void DicomRoad::RetrieveNamesInEachCharacterSet(bool orthanc) {
  for (const char* tool : {orthanc ? "Orthanc" : "dcmqrscp", "dump2dcm", "storescu"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " missing";
  auto* dicom = dynamic_cast<HDcmMng*>(FindObjectById(HDcmMng::kId));
  ASSERT_NE(dicom, nullptr);
  ASSERT_TRUE(Eventually([&] { return dicom->IsListening(); }));
  UseLocalTitle();
  // Orthanc set to answer in UTF-8: in its default Latin-1 it sends the
  // Cyrillic and Japanese names as "^".
  qrtest::ArchivePeer archive(root.Path() + "/archive", {{"HALCYRA", dicom->GetListenPort()}}, orthanc, "Utf8");
  ASSERT_TRUE(archive.Ready());
  struct Row {
    const char* id;
    const char* charset;
    const char* name;
    const char* stored;  // family|given as sqlite3 reads them
  };
  const Row rows[] = {
      {"VET-C1", "ISO_IR 100", "M\xFCller^R\xE9x", "M\xC3\xBCller|R\xC3\xA9x"},
      {"VET-C2", "ISO_IR 192", "\xD0\xA8\xD0\xB0\xD1\x80\xD0\xB8\xD0\xBA^\xD0\x91\xD0\xBE\xD0\xB1",
       "\xD0\xA8\xD0\xB0\xD1\x80\xD0\xB8\xD0\xBA|\xD0\x91\xD0\xBE\xD0\xB1"},
      {"VET-C3", "\\ISO 2022 IR 87", "\x1B$B;3ED\x1B(B^\x1B$BB@O:\x1B(B",
       "\xE5\xB1\xB1\xE7\x94\xB0|\xE5\xA4\xAA\xE9\x83\x8E"},
  };
  std::string expected;
  int n = 0;
  for (const Row& r : rows) {
    ++n;
    const std::string study = "1.2.9." + std::to_string(n);
    qrtest::Instance i(r.id, r.name, study, study + ".1", study + ".1.1", "US", "20240103");
    i.charset = r.charset;
    ASSERT_TRUE(archive.Store(i));
    expected += std::string(r.id) + "|" + GetDBHost().LocalToUtf8(GetDBHost().LocalFromUtf8(r.stored)) + "\n";
  }
  UseQueryRetrieveServer(archive.Port());

  int32_t pagesTurned = 0;
  Waiter user(app, {
      [&] { return Running<HAmbreloDialog>(HAmbreloDialog::kObjectId) && PressQueryRetrieveKey(pagesTurned); },
      PressQuery,
      [&] {
        auto* d = Running<HQRDlg>(HQRDlg::kObjectId);
        if (!d || d->IsQuerying() || d->SourceList()->GetItemCount() != 3) return false;
        for (int32_t i = 0; i < 3; ++i) d->SourceList()->SetItemSelected(i, true);
        ClickOn(d->RetrieveButton());
        return true;
      },
      [&] {
        auto* d = Running<HQRDlg>(HQRDlg::kObjectId);
        if (!d || d->IsRetrieving() || d->DestList()->GetItemCount() != 3) return false;
        ClickOn(d->ExitButton());
        return true;
      },
      LeaveThePatientListAfterQR,
  });
  Key(SDLK_o, kCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !FindObjectById(HAmbreloDialog::kObjectId); }, 120));
  EXPECT_TRUE(Eventually([&] {
    return Sql("SELECT TAG_PatientID, TAG_PatientsLastName, TAG_PatientsFirstName FROM PatientBasicInfo WHERE "
               "TAG_PatientID LIKE 'VET-C%' ORDER BY TAG_PatientID;") == expected;
  })) << Sql("SELECT TAG_PatientID, TAG_PatientsLastName, TAG_PatientsFirstName FROM PatientBasicInfo;");
}

TEST_F(DicomRoad, NamesDcmqrscpHoldsInEachCharacterSetAreRetrievedExactly) { RetrieveNamesInEachCharacterSet(false); }

TEST_F(DicomRoad, NamesOrthancHoldsInEachCharacterSetAreRetrievedExactly) { RetrieveNamesInEachCharacterSet(true); }

void DicomRoad::BackUpInDicomFormat(const char* animal, char drive, bool viewer, std::function<bool()> done) {
  HDriverPanel::SetCapacityQuery([](char, uint32_t& total, uint32_t& available) {
    total = 1000000;
    available = 750000;
    return true;
  });
  struct Undo {
    ~Undo() { HDriverPanel::SetCapacityQuery(nullptr); }
  } undo;
  Register({[animal](HPatientInfoInputDialog* d) {
    d->GetForm().animalId->SetText(animal);
    d->GetForm().lastName->SetText("Rex");
    Accept();
  }});
  SaveWithF10(1);
  SaveWithF10(2);
  Key(SDLK_n, kCtrl);
  ASSERT_TRUE(Eventually([animal] { return CurrentId() != animal; }));
  Waiter user(app, {
      [&] {
        auto* list = Running<HAmbreloDialog>(HAmbreloDialog::kObjectId);
        if (!list || list->GetExamPanel()->RowCount() == 0) return false;
        list->GetExamPanel()->SelectAll(true);
        list->UpdateButtons();
        ClickOn(list->GetButton(HAmbreloDialog::kBackupId));
        return true;
      },
      [&] {
        auto* d = Running<HPatientArchiveDlg>(HPatientArchiveDlg::kObjectId);
        if (!d) return false;
        HComboBox* drives = d->GetDrives();
        for (int16_t i = 0; i < drives->GetCount(); ++i)
          if (drives->GetItemData(i) == drive) {
            drives->SetCurSel(i);
            HChildMessage changed{HPatientArchiveDlg::kDriveComboId, 12, 0, i, 0};
            d->OnChildMail(changed);
          }
        // The boxes keep the last backup's choices.
        if (!d->GetDicomFormatBox()->GetCheck()) ClickOn(d->GetDicomFormatBox());
        return true;
      },
      [&] {
        auto* d = Running<HPatientArchiveDlg>(HPatientArchiveDlg::kObjectId);
        if (!d || !d->GetDicomFormatBox()->GetCheck()) return false;
        if (!viewer) {
          EXPECT_FALSE(d->GetViewerBox()->IsShown()) << "the viewer goes only onto a disc";
          return true;
        }
        if (!d->GetViewerBox()->IsShown()) return false;
        if (!d->GetViewerBox()->GetCheck()) ClickOn(d->GetViewerBox());
        return true;
      },
      [&] {
        auto* d = Running<HPatientArchiveDlg>(HPatientArchiveDlg::kObjectId);
        if (!d || d->GetViewerBox()->GetCheck() != viewer) return false;
        HChildMessage click{HPatientArchiveDlg::kBackupId, WN_CLICK, 0, 0, 0};
        d->OnChildMail(click);
        return true;
      },
      [&] {
        auto* list = Running<HAmbreloDialog>(HAmbreloDialog::kObjectId);
        if (!list || FindObjectById(HPatientArchiveDlg::kObjectId) || !done()) return false;
        list->OnCancel();
        return true;
      },
  });
  Key(SDLK_o, kCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !FindObjectById(HAmbreloDialog::kObjectId); }, 120))
      << SendTasks();
}

std::string DicomRoad::FileSetSummary(const std::string& folder) {
  const char* script =
      "import sys, os, pydicom\n"
      "from pydicom.fileset import FileSet\n"
      "fs = FileSet(pydicom.dcmread(os.path.join(sys.argv[1], 'DICOMDIR')))\n"
      "print(len(fs), sorted(set(i.PatientID for i in fs)), sorted(set(i.load().Modality for i in fs)))\n";
  return RunProgram({"/usr/bin/python3", "-c", script, folder}).out;
}

// // "Backup" in "DICOM Format" from the Patient List: the saved exam goes to
// the USB stick as a DICOM file-set that dciodvfy finds clean and pydicom's
// FileSet reads back, with its two stills, the read-me and the pages, and
// the archive keeps the exam.
TEST_F(DicomRoad, ABackupInDicomFormatPutsTheExamOnTheUsbStickAsAFileSet) {
  if (!ProgramAvailable("dciodvfy")) GTEST_SKIP() << "dicom3tools missing";
  const std::string usb = root.Path() + "/dicomstick";
  UsbStick stick(usb);
  ASSERT_NE(stick.letter, 0);
  BackUpInDicomFormat("VET-DIR", stick.letter, false, [&] { return fs::exists(usb + "/IHE_PDI/Patients.htm"); });
  if (HasFatalFailure()) return;
  const std::string report = RunProgram({"dciodvfy", usb + "/DICOMDIR"}, "", {}, true).out;
  EXPECT_EQ(report.find("Error"), std::string::npos) << report;
  EXPECT_EQ(FileSetSummary(usb), "2 ['VET-DIR'] ['US']\n");
  EXPECT_TRUE(fs::exists(usb + "/README.TXT"));
  EXPECT_TRUE(fs::exists(usb + "/INDEX.HTM"));
  EXPECT_EQ(Sql("SELECT count(*) FROM ExamFiles;"), "2\n") << "the archive keeps its exam";
  // The pages the set carries are sound HTML: tidy reports no error or
  // warning in any of them.
  if (!ProgramAvailable("tidy")) return;
  int32_t pages = 0;
  for (const auto& e : fs::recursive_directory_iterator(usb)) {
    std::string ext = e.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!e.is_regular_file() || ext != ".htm") continue;
    ++pages;
    const ProgramResult tidy = RunProgram({"tidy", "-e", "-q", e.path().string()}, "", {}, true);
    EXPECT_EQ(tidy.status, 0) << e.path() << "\n" << tidy.out;
  }
  EXPECT_GE(pages, 3) << "the index page and the patients' and pictures' pages";
}

// The same onto a blank CD-R in the recorder, with "Attach DICOM Viewer"
// (offered for a disc): one burn leaves the file-set with the viewer's page
// on the disc, and pydicom's FileSet reads the DICOMDIR 7z takes off the
// disc image.
TEST_F(DicomRoad, ABackupInDicomFormatWithTheViewerPutsTheExamOntoADisc) {
  if (!ProgramAvailable("7z")) GTEST_SKIP() << "7z missing";
  fs::create_directories(root.Path() + "/disc");
  const std::string image = root.Path() + "/disc/dicom.img";
  ASSERT_TRUE(UseSimulatedDisc('E', image, "CD-R"));
  HBurnMng::Instance()->SetDiscFormat(BURN_FORMAT_ISO);
  BackUpInDicomFormat("VET-CD", 'E', true,
                      [] { return HFsObj().IsFileExist("E:\\DICOMDIR") && !HBurnMng::Instance()->IsBusy(); });
  if (HasFatalFailure()) return;
  EXPECT_TRUE(HPatientArchiveDlg::GetAttachViewer());
  const std::string out = root.Path() + "/disc/out";
  ASSERT_EQ(RunProgram({"7z", "x", "-y", "-o" + out, image}).status, 0);
  EXPECT_EQ(FileSetSummary(out), "2 ['VET-CD'] ['US']\n");
  EXPECT_TRUE(fs::exists(out + "/VIEWER.HTM")) << "the viewer's page";
  EXPECT_TRUE(fs::exists(out + "/INDEX.HTM"));
  EXPECT_EQ(Sql("SELECT count(*) FROM ExamFiles;"), "2\n") << "the archive keeps its exam";
}

// Setup, like the road below, leaves its trace on a later program of the
// same process: these cases run in the Setup roads' process, and leave the
// settings cache without the devices and services they made.
class QRSetupRoad : public DicomRoad {
 protected:
  ~QRSetupRoad() override {
    HDicomPresetCache::GetInstance().SetServiceSettings({}, {});
    HDicomPresetCache::GetInstance().ChangeDevices({});
  }
};

// The user reaches a query/retrieve server only through Setup: the archive
// (dcmqrscp) is added as a server device and pinged, its title and port
// become the default service of the Query/Retrieve tab and answer Verify;
// after Setup the Patient List's Query/Retrieve screen lists its study.
TEST_F(QRSetupRoad, AServerSetUpInSetupIsPingedVerifiedAndQueriedFromThePatientList) {
  for (const char* tool : {"dcmqrscp", "dump2dcm", "storescu", "ping"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " missing";
  auto* dicom = dynamic_cast<HDcmMng*>(FindObjectById(HDcmMng::kId));
  ASSERT_NE(dicom, nullptr);
  ASSERT_TRUE(Eventually([&] { return dicom->IsListening(); }));
  UseLocalTitle();
  HDicomPresetCache::GetInstance().SetServiceSettings({}, {});
  HDicomPresetCache::GetInstance().ChangeDevices({});
  qrtest::ArchivePeer archive(root.Path() + "/archive", {{"HALCYRA", dicom->GetListenPort()}});
  ASSERT_TRUE(archive.Ready());
  ASSERT_TRUE(archive.Store(qrtest::Instance("VET-SET", "Mira^Bello", "1.2.7", "1.2.7.1", "1.2.7.1.1", "US"), 2));

  using Tab = HDcmServicePresetGeneralTabPage;
  const auto servers = [] { return dynamic_cast<HDcmPresetServerDlg*>(CurrentSetupPage); };
  const auto tab = [] {
    auto* page = dynamic_cast<HDcmServicePresetDlg*>(CurrentSetupPage);
    return page ? page->CurrentPage() : nullptr;
  };
  const auto clickFirstRow = [&] {
    HListView* list = tab()->List();
    if (list->GetItemCount() == 0) return false;
    const HRect r = list->GetItemRect(0);
    SetupRoad::ClickAt(list->GetX() + 30, (r.top + r.bottom) / 2);
    return list->GetSelectedIndices().size() == 1;
  };
  std::string pinged, verified, listed;
  int32_t pagesTurned = 0;
  Waiter user(app, {
      [] { return SetupRoad::ClickSetupEntry("DICOM Server Setting"); },
      [&] {
        if (!servers()) return false;
        servers()->NameEdit()->SetText("ARCHIVE");
        servers()->AddressEdit()->SetText("127.0.0.1");
        ClickOn(servers()->Button(HDcmPresetServerDlg::kAdd));
        return true;
      },
      [&] {
        // The address just typed is pinged (the page blocks meanwhile).
        ClickOn(servers()->AddressEdit());
        ClickOn(servers()->Button(HDcmPresetServerDlg::kPing));
        return true;
      },
      [&] {
        const char* result = servers() ? servers()->Result()->GetText() : nullptr;
        if (!result || !*result) return false;
        pinged = result;
        ClickOn(servers()->Button(HDcmPresetServerDlg::kApply));
        return true;
      },
      [] { return SetupRoad::ClickSetupEntry("DICOM Service Setting"); },
      [&] {
        auto* page = dynamic_cast<HDcmServicePresetDlg*>(CurrentSetupPage);
        if (!page) return false;
        ClickOn(page->Pages()->GetEntry(5)->GetTab());
        return true;
      },
      [&] {
        if (!tab() || tab()->Kind() != 17) return false;
        tab()->AeTitle()->SetText("ARCHIVE");
        tab()->Port()->SetText(std::to_string(archive.Port()).c_str());
        ClickOn(tab()->Button(Tab::kAdd));
        return true;
      },
      [&] { return clickFirstRow(); },
      [&] {
        ClickOn(tab()->Button(Tab::kDefault));
        return true;
      },
      [&] { return clickFirstRow(); },
      [&] {
        ClickOn(tab()->Button(Tab::kVerify));
        return true;
      },
      [&] {
        verified = tab()->Status()->GetText() ? tab()->Status()->GetText() : "";
        if (verified.find("Verify Succeed!") == std::string::npos && verified.find("Failed") == std::string::npos)
          return false;
        return SetupRoad::ClickSetupEntry("Exit");
      },
      [] { return !FindObjectById(SETUP_TREE_DIALOG_ID); },
  });
  WindowInputCapture().KeyDown(SDLK_g, kCtrl, false, false);  // Ctrl+G: Setup, until the user leaves it
  ASSERT_TRUE(Eventually([&] { return user.Done(); }, 120));
  EXPECT_EQ(pinged, "127.0.0.1connect successful");
  EXPECT_EQ(verified, "ARCHIVE-QueryRetrieve Verify Succeed!");
  const auto stored = HDicomPresetCache::GetInstance().GetDefaultServices(17);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_STREQ(stored[0].associate.aeTitle, "ARCHIVE");
  EXPECT_STREQ(stored[0].associate.host, "127.0.0.1");
  EXPECT_EQ(stored[0].associate.port, archive.Port());

  Waiter list(app, {
      [&] { return Running<HAmbreloDialog>(HAmbreloDialog::kObjectId) && PressQueryRetrieveKey(pagesTurned); },
      PressQuery,
      [&] {
        HQRDlg* d = Answered(listed);
        if (!d) return false;
        ClickOn(d->ExitButton());
        return true;
      },
      LeaveThePatientListAfterQR,
  });
  Key(SDLK_o, kCtrl);
  ASSERT_TRUE(Eventually([&] { return list.Done() && !FindObjectById(HAmbreloDialog::kObjectId); }, 60));
  EXPECT_EQ(listed, "VET-SET");
}

namespace {

// The shipped drive C with the patient side's temporary folder moved by
// "PatTempDir", where a saved worklist cut short waits.
constexpr const char* kMovedTemporaryFolder = "D:\\Elsewhere\\PatTemp";
void WithMovedTemporaryFolder(const TempRoot& root) {
  WithShippedDriveC(root);
  std::ifstream in(root.Host("C:\\Corbanite\\app\\exe\\envconfig.ini"));
  const std::string shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Under a name of its own: a file named envconfig.ini is read from the
  // program folder whatever folder is given.
  root.WriteFile("D:\\Config\\moved.ini", shipped + "\nPatTempDir=" + kMovedTemporaryFolder + "\n");
  HEnvironmentConfig::Instance().SetFile("D:\\Config\\moved.ini");
  root.WriteFile(std::string(kMovedTemporaryFolder) + "\\Worklist.UDB", "a worklist cut short");
}

class DicomRoadMovedTemp : public DicomRoad {
 protected:
  DicomRoadMovedTemp() : DicomRoad(&WithMovedTemporaryFolder) {}
};

}  // namespace

// The worklist is kept in the folder "PatTempDir" names: the dialog finds
// the saved copy there unreadable, says so as it opens, keeps the file
// whole beside, and saves the next answers there afresh.
TEST_F(DicomRoadMovedTemp, TheWorklistInTheConfiguredFolderIsSetAsideWhenUnreadableAndSavedThereAgain) {
  for (const char* tool : {"wlmscpfs", "dump2dcm", "sqlite3"})
    if (!ProgramAvailable(tool)) GTEST_SKIP() << tool << " missing";
  uint16_t wlPort = 0;
  auto worklist = nettest::StartWorklistPeer(root.Path(), {{1, "DOE^JOHN", "US", "20240105", "VET-WL1"}}, wlPort);
  ASSERT_NE(worklist, nullptr);
  ASSERT_TRUE(UntilLive());
  UseLocalTitle();
  HDicomPresetCache::GetInstance().SetServiceSettings({WorklistServer(wlPort)}, {});
  std::vector<std::string> errorsOnOpen;
  int32_t listed = 0;
  Waiter user(app, {
      OpenTheWorklist,
      [&] {
        auto* w = Running<HWorkListDlg>(HWorkListDlg::kObjectId);
        if (!w) return false;
        errorsOnOpen = boxes.errors;
        QueryTheYear2024(w);
        return true;
      },
      [&] {
        auto* w = ListedWorklist();
        if (!w) return false;
        listed = w->List()->GetItemCount();
        w->OnCancel();
        return true;
      },
      [] {
        if (FindObjectById(HWorkListDlg::kObjectId)) return false;
        auto* d = Running<HPatientInfoInputDialog>(HPatientInfoInputDialog::kObjectId);
        if (d) d->OnCancel();
        return d != nullptr;
      },
  });
  Key(SDLK_i, kCtrl);
  ASSERT_TRUE(Eventually([&] { return user.Done() && !FindObjectById(HPatientInfoInputDialog::kObjectId); }));
  EXPECT_EQ(errorsOnOpen, std::vector<std::string>{HWorkListDlg::kSavedCopySetAsideText});
  EXPECT_EQ(listed, 1);
  const std::string saved = std::string(kMovedTemporaryFolder) + "\\Worklist.UDB";
  EXPECT_EQ(root.ReadFile(saved + HWorkListArchives::kSetAsideSuffix), "a worklist cut short");
  EXPECT_EQ(RunProgram({"sqlite3", root.Host(saved), "PRAGMA integrity_check; SELECT TAG_PatientID FROM "
                                                    "WorkListPatientInfo;"})
                .out,
            "ok\nVET-WL1\n");
  EXPECT_FALSE(fs::exists(root.Host("D:\\T7\\temporary\\PatientInfo\\Worklist.UDB")));
}
