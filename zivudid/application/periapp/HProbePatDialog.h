#pragma once
// The probe dialog with patient registration: before an exam the user
// confirms in one modal dialog which animal is scanned (the patient page on
// the left) and with which probe and exam mode (the probe page on the
// right). The USB dialog (object 394) is opened by the probe slots when the
// imaging parameters ask for it (mail 1941 or 2036 with data 255), the
// wireless dialog (object 392) by a press on the WLAN icon. The page
// edits a copy of the current exam's record; the opener starts imaging with
// the chosen probe and starts or updates the exam with the record.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/application/preset/HExamModeConfigLib.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class HAgeInputPanel;
class HButton;
class HDateEditCtrl;
class HEditText;
class HGenderComboBox;
class HGroupBox;
class HLabel;
class HListView;
class HVetSpeciesComboBox;
class HObject;
class HWlanManager;

// What the two probe dialogs share: the patient page and the probe page's
// pictures, status line and exam-mode list.
class HProbePatDialogBase : public HBaseDialog {
 public:
  static constexpr int32_t kWidth = 1360, kHeight = 680;
  // The probe page's left edge in the dialog.
  static constexpr int32_t kPageLeft = 620;
  // The probe page's children.
  enum ProbeChild : int32_t {
    kCentrePictureId = 0x8001, kConnectId = 0x8003, kProbeListId = 0x8004, kRefreshId = 0x8005,
    kProbeTitleId = 0x8006, kStatusId = 0x8007, kExamListId = 0x8008, kExamTitleId = 0x8009, kOkId = 0x800A,
    kCountId = 0x800C, kAgingId = 0x800D, kLeftHeadId = 0x8100, kRightHeadId = 0x8101,
  };
  // The patient page's children.
  enum PatientChild : int32_t {
    kFirstNameLabelId = 32778, kFirstNameId = 32781, kButtonBarId = 32966, kNewPatientId = 32967,
    kNewExamId = 32968, kCancelExamId = 32970, kPatientListId = 32971, kWorkListId = 32972, kPatientBoxId = 32975,
    kAgeLabelId = 32976, kBirthId = 32977, kGenderLabelId = 32978, kBirthLabelId = 32979, kAgeId = 32980,
    kSexId = 32981, kAnimalIdId = 32982, kAnimalIdLabelId = 32983, kLastNameLabelId = 32984, kLastNameId = 32985,
    kSpeciesLabelId = 32986, kSpeciesId = 32987, kHostLabelId = 32988, kHostId = 32989,
  };
  static constexpr intptr_t kPatientListResult = 32971;
  static constexpr const char* kPageStateKey = "TAG_PatientInfoDialogState";

  struct Selection {
    int32_t probe = 0;
    int32_t exam = 0;
    int32_t twoHead = 0;
    int32_t activeHead = 0;
  };

  ~HProbePatDialogBase() override;
  void OnOK() override;
  virtual void SetupPatientPage();
  virtual Selection GetProbeSelection() const = 0;

  const HPatientRecord& GetRecord() const { return m_record; }
  HPatientInfoEx* GetExtendedInfo() const { return m_hasExtendedInfo ? m_extendedInfo.get() : nullptr; }
  void SetButtonsFlag(bool on) { m_buttonsFlag = on; }

  // The exam-mode list of a probe, shared by both pages: rebuilt from
  // scratch; the first row (the probe's default) carries the marker.
  static void FillExamModeList(HListView* list, const std::vector<HExamModeDesc>& modes, bool addNew);
  // The page's controls, for the program's own tests and the screen.
  HListView* ProbeList() const { return m_probeList; }
  HListView* ExamList() const { return m_examList; }
  HLabel* StatusLine() const { return m_status; }
  HButton* ConnectButton() const { return m_connect; }
  HEditText* AnimalIdField() const { return m_animalId; }
  HDateEditCtrl* BirthField() const { return m_birth; }
  HButton* WorkListButton() const { return m_workList; }
  int32_t ChosenExam() const { return m_chosenExam; }

 protected:
  HProbePatDialogBase(HObject* parent, int32_t id, int32_t createdWidth, const HPatientRecord* record,
                      const char* folder);
  void OnModalStart() override;
  void OnChildMail(HChildMessage& record) override;

  // The probe page (the carrying dialog's own half).
  void BuildProbePage(const char* listTitle, const char* const* columns, int16_t firstWidth);
  virtual void StartProbePage() = 0;
  // True when the notification was the probe page's.
  virtual bool OnProbeChildMail(HChildMessage& record) = 0;
  // The row of the probe list whose status cell reads "Connected".
  bool IsRowConnected(int32_t row) const;
  void LoadExamModes(int32_t probe);
  // 0 centre, 1 left head, 2 right head; false without a picture.
  bool SetProbePicture(int32_t slot, const char* modelName);
  void SetStatus(const char* text);
  // The exam-mode row's value, or false when the list is empty (the
  // dialog then ends with OK at once).
  bool ConfirmExamRow(int32_t& exam) const;
  void WriteProbeParameter(uint16_t code, int32_t value);

  // The patient page.
  void BuildPatientPage();
  void InitPatientPage(const HPatientRecord* record, const char* folder);
  bool OnPatientChildMail(HChildMessage& record);
  void ShowRecord();
  void ReloadPage(bool editable);
  void EnablePatientFields(bool on);
  void UpdatePatientButtons();
  void StartNewPatient();
  void ResetForNewExam();
  void ResetForNewPatient();
  bool CollectRecord();
  bool ValidateAndComplete();
  bool CheckBirthDate();
  bool CheckAge();
  // The patient step of OK; false when a check failed (the dialog stays).
  bool StorePatientAndClose(int32_t examMode);
  void ShowAgeFromRecord();
  void StampNow();
  // The modality worklist: an entry taken fills the page (Transfer) or
  // starts the exam at once (Start Exam) unless the archive holds it.
  void RunWorkList();
  void TakeWorkListEntry(const HPatientRecord& chosen, const HPatientInfoEx& info);

  HButton* m_centre = nullptr;
  HButton* m_heads[2] = {};
  HLabel* m_status = nullptr;
  HListView* m_probeList = nullptr;
  HListView* m_examList = nullptr;
  HButton* m_connect = nullptr;
  bool m_connected = false;
  int32_t m_selectedProbe = 0;
  int32_t m_chosenExam = 0;

  HPatientRecord m_record;
  std::unique_ptr<HPatientInfoEx> m_extendedInfo;
  bool m_hasExtendedInfo = false;
  bool m_editable = true;
  bool m_archiveFlag = false;
  bool m_buttonsFlag = true;
  bool m_autoId = false;
  intptr_t m_savedCaps = 0;
  int32_t m_pageState = 1;
  std::string m_folder;

  HGroupBox* m_patientBox = nullptr;
  HEditText* m_firstName = nullptr;
  HEditText* m_lastName = nullptr;
  HEditText* m_animalId = nullptr;
  HGenderComboBox* m_sex = nullptr;
  HDateEditCtrl* m_birth = nullptr;
  HAgeInputPanel* m_age = nullptr;
  HVetSpeciesComboBox* m_species = nullptr;
  HEditText* m_host = nullptr;
  std::vector<HWidget*> m_fieldLabels;  // Animal ID, DOB, Gender, Age, First, Last
  HButton* m_newPatient = nullptr;
  HButton* m_newExam = nullptr;
  HButton* m_cancelExam = nullptr;
  HButton* m_patientList = nullptr;
  HButton* m_workList = nullptr;
};

// The USB probe page over the USB probe manager.
class HSUsbProbePatDialog : public HProbePatDialogBase {
 public:
  static constexpr int32_t kObjectId = 394;
  static constexpr int32_t kAgingClicks = 9;
  HSUsbProbePatDialog(HObject* parent, int32_t, int32_t, const HPatientRecord* record, const char* folder);
  ~HSUsbProbePatDialog() override;
  const char* GetClassName() const override { return "HSUsbProbePatDialog"; }
  void OnMail(HMessage& record) override;
  void OnOK() override;
  Selection GetProbeSelection() const override { return {m_selectedProbe, m_chosenExam, 0, 0}; }

  void RefreshProbeList();
  void ShowProbeState(int32_t row);
  void ToggleConnection();
  void RunProbeAging();
  HLabel* CountLabel() const { return m_count; }
  HButton* AgingButton() const { return m_aging; }

 protected:
  void StartProbePage() override { RefreshProbeList(); }
  bool OnProbeChildMail(HChildMessage& record) override;

 private:
  void SwitchHead(int32_t head);
  bool IsTwoHeadProbe() const;
  HLabel* m_count = nullptr;
  HButton* m_aging = nullptr;
  std::string m_remembered;
  uint8_t m_heads8[4] = {};
  int32_t m_pictureClicks = 0;
};

// The wireless probe page over the WLAN manager and the probe terminal: the
// rows are the visible networks of wireless probes.
class HWlanProbePatDialog : public HProbePatDialogBase {
 public:
  static constexpr int32_t kObjectId = 392;
  // Every this many idle mails (from the first) the probe's heads are read.
  static constexpr int32_t kHeadPollEvery = 50;
  HWlanProbePatDialog(HObject* parent, uint32_t index, HWlanManager* manager, const HPatientRecord* record,
                      const char* folder);
  ~HWlanProbePatDialog() override;
  const char* GetClassName() const override { return "HWlanProbePatDialog"; }
  void OnMail(HMessage& record) override;
  void OnOK() override;
  Selection GetProbeSelection() const override {
    return {m_selectedProbe, m_chosenExam, m_twoHeads, m_activeHead};
  }

  // connectedSsid (or none) is shown connected whatever the scan said.
  void RefreshNetworkList(const char* connectedSsid);
  void ShowNetworkState(const std::string& ssid);
  void ToggleConnection();
  // 0 forgets the probe; else, while connected, reads its heads.
  void PollProbeHeads(int32_t active);
  // The exam mode of a connected probe's row told to the probe; false when
  // the patient step is not due (no probe, or its row not connected).
  bool ConfirmProbeSelection(int32_t exam);
  HButton* HeadPicture(int32_t i) const { return m_heads[i]; }
  HButton* CentrePicture() const { return m_centre; }

 protected:
  void StartProbePage() override;
  bool OnProbeChildMail(HChildMessage& record) override;

 private:
  void ShowNoProbe();
  void SwitchHead(int32_t head);
  uint32_t m_index;
  HWlanManager* m_manager;
  std::string m_remembered;
  int32_t m_head1 = 0, m_head2 = 0, m_activeHead = 0, m_twoHeads = 0;
};

// The picture of a network's signal quality (percent) in the wireless
// probe list: three steps up to 100, another past it.
const char* WirelessSignalPicture(uint32_t quality);

// The check before either probe dialog opens: false when user accounts are
// in use and nobody is logged in; when true the user's name is the operator
// the patient page fills in.
bool CheckOperatorSession();

// The probe slots' opening of the USB dialog (after they halted imaging):
// runs it over the current exam's record and hands its result on.
void RunUsbProbePatDialog(HObject* opener);
// What either opener does with the dialog's end: the probe and exam mode to
// the imaging, the patient to the exam (new or updated), or the cancel and
// patient-list answers.
void FinishProbePatDialog(HObject* opener, const HProbePatDialogBase& dialog, intptr_t result, bool wireless);
