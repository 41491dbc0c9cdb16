#pragma once
// Holds and builds every widget of the registration dialog: the animal's
// fields with their labels, the exam button row, OK and Cancel and the
// application page control. Layout B serves the Chinese user interface
// (language code 13) and has a single name field; layout A every other.
#include <cstdint>
#include <functional>

#include "zivudid/component/patient/HExamInfoPages.h"

class HAgeInputPanel;
class HBaseDialog;
class HBoolButton;
class HButton;
class HCtrlAbstractFactory;
class HDateEditCtrl;
class HEditText;
class HGenderComboBox;
class HGroupBox;
class HLabel;
class HPageCtrl;
class HVetSpeciesComboBox;

class HPatientInfoForm : public HExamPageHost {
 public:
  static constexpr int32_t kChineseLanguage = 13;
  enum Id : int32_t {
    kMiLabelId = 32769, kMiId = 32772, kFirstNameLabelId = 32778, kFirstNameId = 32781,
    kDataInBoxId = 32964, kViewToggleId = 32965, kButtonRowId = 32966, kNewPatientId = 32967, kNewExamId = 32968,
    kPauseExamId = 32969, kCancelExamId = 32970, kPatientListId = 32971, kWorkListId = 32972,
    kCancelId = 32973, kOkId = 32974, kPatientBoxId = 32975, kAgeLabelId = 32976, kBirthId = 32977,
    kGenderLabelId = 32978, kBirthLabelId = 32979, kAgeId = 32980, kSexId = 32981, kAnimalIdId = 32982,
    kAnimalIdLabelId = 32983, kLastNameLabelId = 32984, kLastNameId = 32985, kSpeciesLabelId = 32986,
    kSpeciesId = 32987, kHostLabelId = 32988, kHostId = 32989, kPageCtrlId = 32990, kBreedLabelId = 32962,
    kBreedId = 32963,
  };

  HPatientInfoForm();
  // Creates the widgets of the language's layout into the dialog, which it
  // makes 1024 x 768 first.
  void Build(HBaseDialog* dialog, int32_t language);
  bool IsLayoutB() const override { return m_language == kChineseLanguage; }
  int32_t GetLanguage() const { return m_language; }
  HBaseDialog* GetDialog() const { return m_dialog; }

  // What the application pages take: the dialog's record and settings.
  void SetPageRecord(HPatientRecord* record) { m_record = record; }
  HPatientRecord& GetPageRecord() override { return *m_record; }
  int32_t GetUnitSystem() const override { return unitSystem; }
  int32_t GetDefaultBsaFormula() const override { return bsaFormula; }
  int32_t GetDateFormat() const override { return dateFormat; }
  // The species chosen in the dialog.
  int32_t GetGestationDays() const override;
  void LoadPreviousObData() override {
    if (previousObData) previousObData();
  }
  bool IsLoginInForce() const override { return loginInForce; }
  HPatientNameLists* GetNameLists() override { return &nameLists; }
  bool loginInForce = false;
  // Diagnosticians, referring physicians, operators: for the dialog's run.
  HPatientNameLists nameLists = HPatientNameLists(3);
  int32_t unitSystem = 0;
  int32_t bsaFormula = 0;
  int32_t dateFormat = 0;
  std::function<void()> previousObData;

  HGroupBox* patientBox = nullptr;
  HLabel* firstNameLabel = nullptr;  // layout A only
  HEditText* firstName = nullptr;    // layout A only
  HLabel* lastNameLabel = nullptr;
  HEditText* lastName = nullptr;
  HLabel* miLabel = nullptr;  // layout A only
  HEditText* mi = nullptr;    // layout A only
  HLabel* animalIdLabel = nullptr;
  HEditText* animalId = nullptr;
  HLabel* genderLabel = nullptr;
  HGenderComboBox* sex = nullptr;
  HLabel* birthLabel = nullptr;
  HDateEditCtrl* birth = nullptr;
  HLabel* ageLabel = nullptr;
  HAgeInputPanel* age = nullptr;
  HLabel* speciesLabel = nullptr;
  HVetSpeciesComboBox* species = nullptr;
  HLabel* hostLabel = nullptr;
  HEditText* host = nullptr;
  HLabel* breedLabel = nullptr;
  HEditText* breed = nullptr;
  HGroupBox* dataInBox = nullptr;
  // Switches between the detail and the basic view; kept hidden.
  HBoolButton* viewToggle = nullptr;
  HGroupBox* buttonRow = nullptr;
  HButton* newPatient = nullptr;
  HButton* newExam = nullptr;
  HButton* pauseExam = nullptr;
  HButton* cancelExam = nullptr;
  HButton* patientList = nullptr;
  HButton* workList = nullptr;
  HButton* cancel = nullptr;
  HButton* ok = nullptr;
  HPageCtrl* pages = nullptr;

 private:
  void BuildFields(bool layoutB);
  void BuildButtons(bool layoutB);

  HCtrlAbstractFactory* m_factory;
  HBaseDialog* m_dialog = nullptr;
  HPatientRecord* m_record = nullptr;
  int32_t m_language = 0;
};
