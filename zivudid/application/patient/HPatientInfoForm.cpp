#include "zivudid/application/patient/HPatientInfoForm.h"

#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/patient/HPatientInputWidgets.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HDateEditCtrl.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HPageCtrl.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HTypedListCells.h"

namespace {
constexpr int32_t kDialogWidth = 1024, kDialogHeight = 768;

struct Place {
  int32_t x = 0, y = 0, w = 0, h = 0, tab = -1;
};
enum Kind { kEdit, kSex, kBirth, kAge, kSpecies };

// The animal's fields in creation order of layout A; an empty place (w 0)
// is a field the layout does not have.
struct FieldRow {
  const char* text;
  int32_t labelId;
  Place labelA, labelB;
  int32_t id;
  Kind kind;
  Place a, b;
};
const FieldRow kFields[] = {
    {"First Name", HPatientInfoForm::kFirstNameLabelId, {20, 40, 110, 23}, {}, HPatientInfoForm::kFirstNameId, kEdit,
     {150, 30, 200, 40, 2}, {}},
    {"Last Name", HPatientInfoForm::kLastNameLabelId, {380, 40, 110, 23}, {20, 40, 110, 23},
     HPatientInfoForm::kLastNameId, kEdit, {510, 30, 191, 40, 3}, {150, 30, 200, 40, 3}},
    {"M.I.", HPatientInfoForm::kMiLabelId, {720, 40, 110, 23}, {}, HPatientInfoForm::kMiId, kEdit,
     {810, 30, 191, 40, 4}, {}},
    {"Animal ID", HPatientInfoForm::kAnimalIdLabelId, {20, 90, 110, 23}, {370, 40, 110, 23},
     HPatientInfoForm::kAnimalIdId, kEdit, {150, 80, 200, 40, 5}, {500, 30, 200, 40, 1}},
    {"Gender", HPatientInfoForm::kGenderLabelId, {380, 90, 110, 23}, {20, 100, 110, 23}, HPatientInfoForm::kSexId,
     kSex, {510, 80, 200, 40, 6}, {150, 90, 200, 40, 5}},
    {"DOB", HPatientInfoForm::kBirthLabelId, {20, 140, 110, 23}, {20, 160, 110, 23}, HPatientInfoForm::kBirthId,
     kBirth, {150, 130, 200, 40, 7}, {150, 150, 200, 40, 6}},
    {"Age", HPatientInfoForm::kAgeLabelId, {380, 140, 110, 23}, {370, 100, 110, 23}, HPatientInfoForm::kAgeId, kAge,
     {510, 130, 191, 40, 8}, {500, 90, 200, 40, 6}},
    {"Animal", HPatientInfoForm::kSpeciesLabelId, {20, 190, 81, 31}, {720, 40, 81, 31}, HPatientInfoForm::kSpeciesId,
     kSpecies, {150, 190, 121, 40, 9}, {810, 30, 121, 40, 4}},
    {"Host", HPatientInfoForm::kHostLabelId, {380, 190, 111, 30}, {370, 160, 111, 30}, HPatientInfoForm::kHostId,
     kEdit, {510, 180, 191, 40}, {500, 150, 201, 40}},
    // The free third column: beside Host in layout A, under the species in B.
    {"Breed", HPatientInfoForm::kBreedLabelId, {720, 190, 81, 30}, {720, 100, 81, 30}, HPatientInfoForm::kBreedId,
     kEdit, {810, 180, 131, 40}, {810, 90, 161, 40}},
};

struct ButtonRow {
  const char* text;
  int32_t id;
  Place a, b;
  bool inRow;
};
const ButtonRow kButtons[] = {
    {"New Patient", HPatientInfoForm::kNewPatientId, {30, 0, 113, 44, 10}, {30, 0, 113, 44, 14}, true},
    {"New Exam", HPatientInfoForm::kNewExamId, {220, 0, 113, 44, 11}, {230, 0, 113, 44, 8}, true},
    {"Pause Exam", HPatientInfoForm::kPauseExamId, {350, 10, 31, 20, 16}, {350, 10, 31, 21, 13}, true},
    {"Cancel Exam", HPatientInfoForm::kCancelExamId, {410, 0, 113, 44, 12}, {430, 0, 113, 44, 9}, true},
    {"Patient List", HPatientInfoForm::kPatientListId, {600, 0, 121, 44, 13}, {620, 0, 113, 44, 10}, true},
    {"WorkList", HPatientInfoForm::kWorkListId, {800, 0, 121, 44, 18}, {810, 0, 111, 44, 16}, true},
    {"Cancel", HPatientInfoForm::kCancelId, {520, 690, 130, 45, 15}, {522, 700, 130, 45, 12}, false},
    {"OK", HPatientInfoForm::kOkId, {368, 690, 130, 45, 14}, {370, 700, 130, 45, 11}, false},
};
}  // namespace

HPatientInfoForm::HPatientInfoForm() : m_factory(GetDialogFactory(0)) {}

int32_t HPatientInfoForm::GetGestationDays() const {
  int32_t code = species ? species->GetCurSel() : -1;
  if (code < 0 && m_record) code = m_record->basic->TAG_AnimalSpecies;
  return GestationDaysForSpecies(code);
}

void HPatientInfoForm::Build(HBaseDialog* dialog, int32_t language) {
  m_dialog = dialog;
  m_language = language;
  // Whatever size the caller asked for.
  dialog->SetWidth(kDialogWidth);
  dialog->SetHeight(kDialogHeight);
  const bool b = IsLayoutB();
  BuildFields(b);
  BuildButtons(b);
  const Place pages = b ? Place{40, 280, 950, 361} : Place{30, 270, 950, 351};
  this->pages = m_factory->CreatePageCtrl(dialog, kPageCtrlId, pages.x, pages.y, pages.w, pages.h);
  this->pages->Show();
}

void HPatientInfoForm::BuildFields(bool layoutB) {
  const Place box = layoutB ? Place{30, 30, 971, 230, 2} : Place{30, 30, 950, 230, 1};
  patientBox = m_factory->CreateGroupBox(m_dialog, kPatientBoxId, box.x, box.y, box.w, box.h);
  patientBox->Show();
  for (const FieldRow& row : kFields) {
    const Place& l = layoutB ? row.labelB : row.labelA;
    const Place& c = layoutB ? row.b : row.a;
    if (c.w == 0) continue;
    HLabel* label = m_factory->CreateLabel(patientBox, row.labelId, l.x, l.y, l.w, l.h);
    label->SetText(Translate(row.text));
    label->Show();
    HWidget* control = nullptr;
    switch (row.kind) {
      case kEdit: {
        HEditText* edit = m_factory->CreateEditText(patientBox, row.id, c.x, c.y, c.w, c.h);
        control = edit;
        if (row.id == kFirstNameId) firstName = edit, firstNameLabel = label;
        else if (row.id == kLastNameId) lastName = edit, lastNameLabel = label;
        else if (row.id == kMiId) mi = edit, miLabel = label;
        else if (row.id == kAnimalIdId) animalId = edit, animalIdLabel = label;
        else if (row.id == kBreedId) breed = edit, breedLabel = label;
        else host = edit, hostLabel = label;
        break;
      }
      case kSex:
        control = sex = new HGenderComboBox(patientBox, row.id, c.x, c.y, c.w, c.h);
        genderLabel = label;
        break;
      case kBirth:
        control = birth = new HDateEditCtrl(patientBox, row.id, c.x, c.y, c.w, c.h, 0);
        birthLabel = label;
        break;
      case kAge:
        // An empty age is a valid answer (no age).
        control = age = new HAgeInputPanel(patientBox, row.id, c.x, c.y, c.w, c.h, true);
        ageLabel = label;
        break;
      case kSpecies:
        control = species = new HVetSpeciesComboBox(patientBox, row.id, c.x, c.y, c.w, c.h);
        speciesLabel = label;
        break;
    }
    if (c.tab >= 0) control->SetFocusIndex(c.tab);
    control->Show();
  }
}

void HPatientInfoForm::BuildButtons(bool layoutB) {
  const Place dataIn = layoutB ? Place{970, 0, 41, 31} : Place{930, 10, 61, 31};
  dataInBox = m_factory->CreateGroupBox(m_dialog, kDataInBoxId, dataIn.x, dataIn.y, dataIn.w, dataIn.h);
  const Place toggle = layoutB ? Place{0, 10, 16, 16, 17} : Place{20, 10, 21, 16, 19};
  viewToggle = new HBoolButton(dataInBox, kViewToggleId, toggle.x, toggle.y, toggle.w, toggle.h);
  viewToggle->SetStateText(Translate("Detail"), true);
  viewToggle->SetStateText(Translate("Basic"), false);
  viewToggle->SetFocusIndex(toggle.tab);
  const Place row = layoutB ? Place{30, 650, 951, 45} : Place{30, 640, 951, 44};
  buttonRow = m_factory->CreateGroupBox(m_dialog, kButtonRowId, row.x, row.y, row.w, row.h);
  buttonRow->Show();
  HButton** slots[] = {&newPatient, &newExam, &pauseExam, &cancelExam, &patientList, &workList, &cancel, &ok};
  for (size_t i = 0; i < std::size(kButtons); ++i) {
    const ButtonRow& button = kButtons[i];
    const Place& p = layoutB ? button.b : button.a;
    HGraphObject* parent = button.inRow ? static_cast<HGraphObject*>(buttonRow) : m_dialog;
    HButton* made = m_factory->CreateButton(parent, button.id, p.x, p.y, p.w, p.h);
    made->SetText(Translate(button.text));
    made->SetFocusIndex(p.tab);
    made->Show();
    *slots[i] = made;
  }
}
