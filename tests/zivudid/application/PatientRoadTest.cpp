// The patient road in the whole running program: the Info key (Ctrl+I)
// registers an animal and starts its exam, the Save key (F10) stores into
// it, End Exam (Ctrl+N) ends it, and after a restart the same ID is known
// again and asked about. What the archive holds is read with sqlite3 and
// the files on the disk.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "support/RunProgram.h"
#include "zivudid/application/patient/HPatientApp.h"
#include "zivudid/component/patient/HExamInfoPages.h"
#include "zivudid/component/patient/HPatientInputWidgets.h"
#include "zivudid/component/patient/HPatientInterfaces.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HDateEditCtrl.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HPageCtrl.h"

namespace {

namespace fs = std::filesystem;
constexpr uint8_t kCtrl = 4;
constexpr const char* kPatientData = "D:\\T7\\PATIENTDATA";

// Acts in the registration dialog's own loop once it runs: one step per
// pass of the loop, so that what a step posted (a field's notices) has
// been handled before the next.
class InDialog : public HObject {
 public:
  using Step = std::function<void(HPatientInfoInputDialog*)>;
  InDialog(HObject* parent, std::vector<Step> steps) : HObject(parent, HObject::AutoId{}), m_steps(std::move(steps)) {
    SubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER);
  }
  ~InDialog() override { UnsubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER); }
  void OnMail(HMessage& r) override {
    auto* d = dynamic_cast<HPatientInfoInputDialog*>(FindObjectById(HPatientInfoInputDialog::kObjectId));
    if (r.mailId != LOOP_MAIL_IDLE || !d || !d->IsRunning() || Done()) return;
    m_steps[m_next++](d);
  }
  bool Done() const { return m_next == m_steps.size(); }

 private:
  std::vector<Step> m_steps;
  size_t m_next = 0;
};

class PatientRoad : public AppFixture {
 protected:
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
};

TEST_F(PatientRoad, AnAnimalRegisteredScannedSavedAndEndedIsKnownAfterARestart) {
  RunFor(1000);
  Register({[](HPatientInfoInputDialog* d) {
    const HPatientInfoForm& f = d->GetForm();
    EXPECT_FALSE(f.animalId->IsDisabled());
    f.animalId->SetText("VET-0042");
    f.lastName->SetText("Rex");
    f.host->SetText("Ada Smith");
    f.species->SetCurSel(1);
    f.sex->SetCurSel(3);
    f.age->SetAge(4, kAgeUnitYears);
    Accept();
  }});
  EXPECT_EQ(CurrentId(), "VET-0042");
  EXPECT_EQ(Sql("SELECT TAG_PatientID, TAG_PatientsLastName, TAG_AnimalHost, TAG_AnimalSpecies, TAG_PatientsSex "
                "FROM PatientBasicInfo;"),
            "VET-0042|Rex|Ada Smith|1|3\n");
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
  RunFor(500);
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
  RunFor(1000);
  HObject asker;
  asker.SendMail(272, HPatientApp::kDicomStoreOnSaveMail, 4, 1);
  ASSERT_EQ(asker.SendMail(272, HPatientApp::kDicomStoreOnSaveMail, 9, 0), 1);
  auto save = [&](size_t count) {
    WindowInputCapture().KeyDown(SDLK_F10, 0, false, false);
    ASSERT_TRUE(Eventually([&] { return NamedFiles().size() == count; }));
    PostUiInput(IMG_FUNC_FREEZE, UI_CLICK, 0);
    ASSERT_TRUE(Eventually([] { return !Frozen(); }));
    // The user saves what the live picture shows: a new frame first.
    const int32_t frames = HImagingStarter::Instance().FramesStored2d();
    ASSERT_TRUE(Eventually([&] { return HImagingStarter::Instance().FramesStored2d() > frames + 2; }));
  };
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

// With the automatic ID set, a new animal opens with an ID made from the
// clock and the typing starts in the name.
TEST_F(PatientRoad, TheAutomaticIdSettingGivesANewAnimalAnIdFromTheClock) {
  RunFor(500);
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
  RunFor(1000);
  HDate today;
  GetCurrentDate(today);
  const HDate lmp = today.AddDays(-20);
  const int32_t packed = (lmp.GetYear() << 16) | (lmp.GetMonth() << 8) | lmp.GetDay();
  std::string ga;
  Register({[](HPatientInfoInputDialog* d) {
              d->GetForm().animalId->SetText("VET-OB1");
              d->GetForm().species->SetCurSel(0);
              d->GetPageCtrl()->SetCurrentPageById(HExamInfoPageOB::kPageId);
            },
            [&](HPatientInfoInputDialog* d) {
              auto* ob = dynamic_cast<HExamInfoPageOB*>(d->GetPageCtrl()->GetCurrentPage());
              ASSERT_NE(ob, nullptr);
              // The method chosen from its list, the date from the calendar.
              auto* method = ob->Control<HComboBox>(HExamInfoPageOB::kMethodId);
              method->SetCurSel(OB_KIND_LMP);
              method->NotifyParentAsync2(COMBO_MAIL_CHOSEN, OB_KIND_LMP);
            },
            [&](HPatientInfoInputDialog* d) {
              auto* ob = dynamic_cast<HExamInfoPageOB*>(d->GetPageCtrl()->GetCurrentPage());
              ASSERT_NE(ob, nullptr);
              auto* date = ob->Control<HDateEditCtrl>(HExamInfoPageOB::kDateId);
              date->SetDateValue(packed);
              date->NotifyParentAsync(WN_TEXT_CHANGED, 0, 0);
            },
            [&](HPatientInfoInputDialog* d) {
              ga = d->GetExamPage(EXAM_TYPE_OB)->GetControl(HExamInfoPageOB::kGaResultId)->GetText();
              Accept();
            }});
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
}

}  // namespace
