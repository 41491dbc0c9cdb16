// The animal's fields of the registration dialog: the age input with its
// units and its age from a birth date, the sex and species lists, the two
// layouts, and the checks the dialog makes before it hands a record on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HInterrupt.h"
#include "support/MessageBoxes.h"
#include "zivudid/application/patient/HPatientApp.h"
#include "zivudid/application/patient/HPatientInfoForm.h"
#include "zivudid/component/patient/HPatientInputWidgets.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/component/patient/HExamInfoPages.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HPageCtrl.h"
#include "zivudid/framework/widgets/HDateEditCtrl.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HTypedListCells.h"

namespace {

int32_t Packed(HDate date) {
  int32_t y = 0, m = 0, d = 0;
  date.GetYMD(y, m, d);
  return (y << 16) | (m << 8) | d;
}
HDate Today() {
  HDate today;
  GetCurrentDate(today);
  return today;
}

// The program's clock stands at a fixed day for the ages computed.
class PatientFields : public WidgetHarness {
 protected:
  PatientFields() : m_saved(CurrentDateTime()) {
    CurrentDateTime() = HDateTime(HDate::HDateYMD(2012, 6, 2), HTime::HTimeHMS(9, 0, 0, 0));
  }
  ~PatientFields() override { CurrentDateTime() = m_saved; }

 private:
  HDateTime m_saved;
};

TEST_F(PatientFields, TheAgeInputAnswersNoAgeWhenEmptyAndShowsOnlyAgesInRange) {
  HAgeInputPanel age(SystemLayer(), 1, 0, 0, 200, 40, true);
  HAgeInputPanel strict(SystemLayer(), 2, 0, 50, 200, 40, false);
  int32_t value = 0, unit = 0;
  EXPECT_TRUE(age.GetAge(value, unit));
  EXPECT_EQ(value, -1);
  EXPECT_EQ(unit, kAgeUnitYears);
  EXPECT_FALSE(strict.GetAge(value, unit)) << "empty is no answer where an age is needed";
  struct Case {
    int32_t value, unit;
    const char* shown;
    int16_t entry;
  };
  for (const Case& c : {Case{151, kAgeUnitYears, "", 0}, Case{1000, kAgeUnitDays, "", 0}, Case{0, kAgeUnitDays, "", 0},
                        Case{150, kAgeUnitYears, "150", 0}, Case{999, kAgeUnitMonths, "999", 1},
                        Case{12, kAgeUnitDays, "12", 2}}) {
    SCOPED_TRACE(std::to_string(c.value) + " " + std::to_string(c.unit));
    age.SetAge(c.value, c.unit);
    EXPECT_STREQ(age.GetValueEdit()->GetText(), c.shown);
    EXPECT_EQ(age.GetUnitList()->GetCurSel(), c.entry);
  }
  // What the unit's check refuses is no age.
  age.SetAge(12, kAgeUnitYears);
  age.GetValueEdit()->SetText("151");
  EXPECT_FALSE(age.GetAge(value, unit));
  age.SetAge(12, kAgeUnitMonths);
  age.GetValueEdit()->SetText("999");
  EXPECT_TRUE(age.GetAge(value, unit));
  EXPECT_EQ(value, 999);
  EXPECT_EQ(unit, kAgeUnitMonths);
}

TEST_F(PatientFields, TheAgeFromABirthDateTakesTheUnitThatSuitsItAndFollowsTheUnitList) {
  HAgeInputPanel age(SystemLayer(), 1, 0, 0, 200, 40, true);
  struct Case {
    int32_t daysAgo;
    const char* shown;
    int16_t entry;
    const char* inDays;
  };
  for (const Case& c : {Case{400, "1", 0, "400"}, Case{40, "1", 1, "40"}, Case{10, "10", 2, "10"}}) {
    SCOPED_TRACE(c.daysAgo);
    age.SetBirthDate(Packed(Today().AddDays(-c.daysAgo)), true);
    EXPECT_STREQ(age.GetValueEdit()->GetText(), c.shown);
    EXPECT_EQ(age.GetUnitList()->GetCurSel(), c.entry);
    // The user picks days in the list.
    HChildMessage pick{HAgeInputPanel::kUnitId, COMBO_MAIL_CHOSEN, 0, 2, 0};
    age.OnChildMail(pick);
    EXPECT_STREQ(age.GetValueEdit()->GetText(), c.inDays);
  }
  // No date, a date not on the calendar, or a date not to be used: no age.
  for (int32_t date : {0, -1, (2020 << 16) | (2 << 8) | 30}) {
    age.SetBirthDate(date, true);
    EXPECT_STREQ(age.GetValueEdit()->GetText(), "");
  }
  age.SetBirthDate(Packed(Today().AddDays(-400)), false);
  EXPECT_STREQ(age.GetValueEdit()->GetText(), "");
}

TEST_F(PatientFields, TheSexAndSpeciesListsHoldTheRecordsCodesInOrder) {
  HGenderComboBox sex(SystemLayer(), 1, 0, 0, 200, 40);
  HVetSpeciesComboBox species(SystemLayer(), 2, 0, 50, 200, 40);
  std::vector<std::string> sexes, kinds;
  for (int16_t i = 0; i < sex.GetCount(); ++i) sexes.push_back(sex.GetItemText(i));
  for (int16_t i = 0; i < species.GetCount(); ++i) kinds.push_back(species.GetItemText(i));
  EXPECT_EQ(sexes, (std::vector<std::string>{"Male_Vet", "Female_Vet", "Male_Vet_neutered", "Female_Vet_neutered",
                                             "Unknown"}));
  EXPECT_EQ(kinds, (std::vector<std::string>{"Dog", "Cat", "Equine", "Bovine", "Ovine", "Other"}));
  EXPECT_EQ(sex.GetCurSel(), 2);
  EXPECT_EQ(species.GetCurSel(), -1);
}

TEST_F(PatientFields, TheChineseLayoutHasOneNameFieldAndEveryOtherCodeTheThree) {
  for (int32_t language : {0, 1, 10, 12, 13, 14, 16}) {
    SCOPED_TRACE(language);
    HBaseDialog dialog(nullptr, 0x6100, 0, 0, 1368, 768, GetDialogFactory(0));
    HPatientInfoForm form;
    form.Build(&dialog, language);
    const bool b = language == HPatientInfoForm::kChineseLanguage;
    EXPECT_EQ(dialog.GetWidth(), 1024);
    EXPECT_EQ(dialog.GetHeight(), 768);
    EXPECT_EQ(form.firstName == nullptr, b);
    EXPECT_EQ(form.mi == nullptr, b);
    EXPECT_EQ(form.firstNameLabel == nullptr, b);
    ASSERT_NE(form.animalId, nullptr);
    // Places within the patient box, and the pages' within the dialog.
    EXPECT_EQ(form.animalId->GetX() - form.patientBox->GetX(), b ? 500 : 150);
    EXPECT_EQ(form.lastName->GetX() - form.patientBox->GetX(), b ? 150 : 510);
    EXPECT_EQ(form.pages->GetY() - dialog.GetY(), b ? 280 : 270);
  }
}

// The error boxes the dialog would show, as "Error: text".
struct ErrorBoxes : BoxStandIn {
  void ShowError(const char* text) override { shown.push_back(std::string("Error: ") + text); }
};

class RegistrationChecks : public PatientFields {
 protected:
  RegistrationChecks() {
    HPatientRecord record;
    // The exam of 1 June 2012, noon.
    record.study->TAG_StudyDateTime =
        DateTimeToMs(HDateTime(HDate::HDateYMD(2012, 6, 1), HTime::HTimeHMS(12, 0, 0, 0)));
    dialog = std::make_unique<HPatientInfoInputDialog>(&record, nullptr, 0, 0, 1368, 768);
    dialog->Show();
  }
  const HPatientInfoForm& Form() const { return dialog->GetForm(); }
  ErrorBoxes boxes;
  std::unique_ptr<HPatientInfoInputDialog> dialog;
};

TEST_F(RegistrationChecks, ABirthDateMustLieBeforeTheExamAndAtMost150YearsBeforeIt) {
  struct Case {
    int32_t year, month, day;
    bool taken;
  };
  for (const Case& c : {Case{2012, 6, 1, false}, Case{2012, 5, 31, true}, Case{1862, 6, 1, true},
                        Case{1862, 5, 31, false}}) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
    boxes.shown.clear();
    Form().birth->SetYearRange(1800, 2100);
    Form().birth->SetDate(HDate::HDateYMD(c.year, c.month, c.day));
    EXPECT_EQ(dialog->ValidateAndCollect(), c.taken);
    if (c.taken) {
      EXPECT_EQ(dialog->GetRecord().basic->TAG_Birth, (c.year << 16) | (c.month << 8) | c.day);
      EXPECT_TRUE(boxes.shown.empty());
    } else {
      EXPECT_EQ(boxes.shown, std::vector<std::string>{"Error: Invalid date !"});
    }
  }
  Form().birth->ClearDate();
  EXPECT_TRUE(dialog->ValidateAndCollect()) << "no birth date is a valid answer";
  EXPECT_EQ(dialog->GetRecord().basic->TAG_Birth, -1);
}

TEST_F(RegistrationChecks, AnAgeOutOfRangeIsRefusedAndAnEmptyIdGetsOneFromTheClock) {
  Form().age->SetAge(12, kAgeUnitYears);
  Form().age->GetValueEdit()->SetText("151");
  EXPECT_FALSE(dialog->ValidateAndCollect());
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"Error: Age is invalid!"});
  boxes.shown.clear();
  Form().age->SetAge(150, kAgeUnitYears);
  Form().animalId->SetText("");
  Form().lastName->SetText("Rex");
  Form().species->SetCurSel(2);
  ASSERT_TRUE(dialog->ValidateAndCollect());
  const HPatientRecord& r = dialog->GetRecord();
  EXPECT_EQ(r.basic->TAG_PatientID.size(), 18u) << r.basic->TAG_PatientID;
  EXPECT_EQ(r.basic->TAG_PatientID.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(r.basic->TAG_PatientsLastName, "Rex");
  EXPECT_EQ(r.basic->TAG_AnimalSpecies, 2);
  EXPECT_EQ(r.study->TAG_PatientsAgeValue, 150);
  EXPECT_FALSE(r.study->TAG_StudyID.empty());
  EXPECT_FALSE(r.series->TAG_SeriesID.empty());
  EXPECT_EQ(r.series->TAG_SeriesNumber, "1");
  EXPECT_EQ(r.series->TAG_ExamType, EXAM_TYPE_ABD) << "the first application offered";
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(RegistrationChecks, TheShownDialogOffersTheExamButtonsButNotPauseExam) {
  EXPECT_TRUE(dialog->IsShown());
  EXPECT_FALSE(Form().pauseExam->IsShown());
  EXPECT_FALSE(Form().dataInBox->IsShown());
  for (HWidget* w : std::initializer_list<HWidget*>{Form().newPatient, Form().newExam, Form().cancelExam,
                                                     Form().patientList, Form().workList, Form().ok, Form().cancel})
    EXPECT_TRUE(w->IsShown()) << w->GetText();
  // A new animal: nothing of an exam in progress to cancel yet.
  EXPECT_TRUE(Form().cancelExam->IsDisabled());
  EXPECT_FALSE(Form().animalId->IsDisabled());
}

// The birth date typed shows its age at once, in the unit that suits it;
// the hidden view toggle, were it pressed, folds the pages away and back to
// the same height.
TEST_F(RegistrationChecks, ABirthDateShowsItsAgeAndTheViewToggleFoldsThePagesAwayAndBack) {
  const struct {
    HDate birth;
    int32_t age, unit;
  } rows[] = {{HDate::HDateYMD(2009, 5, 1), 3, kAgeUnitYears}, {HDate::HDateYMD(2012, 5, 26), 7, kAgeUnitDays}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.age);
    Form().birth->SetDate(row.birth);
    HChildMessage typed{HPatientInfoForm::kBirthId, WN_TEXT_CHANGED, 0, 0, 0};
    dialog->OnChildMail(typed);
    int32_t age = -1, unit = -1;
    Form().age->GetAge(age, unit);
    EXPECT_EQ(age, row.age);
    EXPECT_EQ(unit, row.unit);
  }
  const int32_t whole = dialog->GetHeight();
  for (const int32_t view : {0, 1}) {
    Form().viewToggle->SetState(!Form().viewToggle->GetState());
    HChildMessage click{HPatientInfoForm::kViewToggleId, WN_CLICK, 0, 0, 0};
    dialog->OnChildMail(click);
    EXPECT_EQ(dialog->GetViewState(), view);
    EXPECT_EQ(dialog->GetPageCtrl()->IsShown(), view == 1);
    EXPECT_EQ(dialog->GetHeight(), view == 1 ? whole : whole - dialog->GetPageCtrl()->GetHeight());
  }
}

// The patient application's side of the exam keys: each request it gets,
// the animal it was handed, and one answer for all.
class ExamOperations : public HObject {
 public:
  ExamOperations(HObject* parent, intptr_t answer) : HObject(parent, HPatientApp::kObjectId), m_answer(answer) {}
  void OnMail(HMessage& r) override {
    if (r.mailId != HPatientApp::kExamOperationMail) return;
    asked.push_back(r.param);
    ids.push_back(r.data ? reinterpret_cast<const HPatientRecord*>(r.data)->basic->TAG_PatientID : "(none)");
    r.result = m_answer;
  }
  std::vector<int32_t> asked;
  std::vector<std::string> ids;

 private:
  intptr_t m_answer;
};

// Pause and Cancel hand the exam over with what the fields hold, New
// Patient asks for the running exam's end; by key mail as by button. Taken,
// the dialog starts over with a new animal; refused, the fields stay.
TEST_F(RegistrationChecks, PauseCancelAndNewPatientGoToTheApplicationByKeyAndByButton) {
  const struct {
    bool click;
    int32_t id;
    uint16_t operation;
    const char* handed;
  } roads[] = {
      {false, HPatientInfoInputDialog::kPauseExamMail, HPatientApp::kOpPause, "VET-7"},
      {true, HPatientInfoForm::kPauseExamId, HPatientApp::kOpPause, "VET-7"},
      {false, HPatientInfoInputDialog::kCancelExamMail, HPatientApp::kOpCancel, "VET-7"},
      {true, HPatientInfoForm::kCancelExamId, HPatientApp::kOpCancel, "VET-7"},
      {false, HPatientApp::kEndExamMail, HPatientApp::kOpEnd, "(none)"},
      {true, HPatientInfoForm::kNewPatientId, HPatientApp::kOpEnd, "(none)"},
  };
  for (const intptr_t answer : {intptr_t{0}, intptr_t{1}}) {
    for (const auto& road : roads) {
      SCOPED_TRACE(std::to_string(road.id) + (road.click ? " clicked, answer " : " mailed, answer ") +
                   std::to_string(answer));
      ExamOperations app(App(), answer);
      Form().animalId->SetText("VET-7");
      Form().lastName->SetText("Rex");
      if (road.click) {
        HChildMessage click{road.id, WN_CLICK, 0, 0, 0};
        dialog->OnChildMail(click);
      } else {
        HMessage key{};
        key.mailId = road.id;
        dialog->OnMail(key);
      }
      EXPECT_EQ(app.asked, std::vector<int32_t>{road.operation});
      EXPECT_EQ(app.ids, std::vector<std::string>{road.handed});
      EXPECT_EQ(std::string(Form().animalId->GetText()), answer ? "" : "VET-7");
    }
  }
}

}  // namespace
