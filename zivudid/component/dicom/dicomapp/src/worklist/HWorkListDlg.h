#pragma once
// The worklist dialog: the search keys and the worklist server chosen in the
// DICOM settings, Query, the list of the scheduled exams the server answered
// (ordered by their scheduled start date), and the buttons that take the
// chosen exam into the registration (Transfer, Start Exam) or leave (Exit).
// The query runs on the job framework's threads; its end comes back to the
// application thread as a mail, and the list follows it there.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HPowerSaveHold.h"
#include "zivudid/component/dicom/dicomapp/src/HDcmMng.h"
#include "zivudid/component/dicom/dicomapp/src/worklist/HWorkListArchives.h"
#include "zivudid/component/dicom/dicomapp/src/worklist/HWorkListDataLayer.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class DcmDataset;
class HButton;
class HCtrlAbstractFactory;
class HComboBox;
class HDicomDetailDialog;
class HDateEditCtrl;
class HEditText;
class HGroupBox;
class HLabel;
class HListView;
class HPatientRecord;
struct HPatientInfoEx;

// A date field's date as eight digits (year, month, day); empty without one.
std::string EightDigitDate(const HDateEditCtrl* field);
// A packed date (year x 65536 + month x 256 + day) as the lists show it;
// empty for none.
std::string PackedDateCell(int32_t packed);
// Eight digits as a packed date; -1 for any other length.
int32_t PackedOfEightDigits(const std::string& text);

// The worklist rows a query hands as the dialog's list items (patient ID,
// name, description, exam date, sex, birth date), each item's data its
// entry's index.
class HWorkListToListView : public HPatientInfoOutput {
 public:
  explicit HWorkListToListView(HListView* list) : m_list(list) {}
  void BeginRows() override;
  void AddRow() override;
  HObjectReader* GetRowReader() override { return &m_reader; }

 private:
  HListView* m_list;
  HWorkListRow m_row;
  HPersistObject m_reader{WorkListPatientColumns(), kWorkListPatientColumnCount, &m_row};
};

// The search keys and the server, with Query and Clear, in their group box.
class HWorkListQueryPanel : public HPanelCtrl {
 public:
  static constexpr int32_t kX = 20, kY = 40, kWidth = 984, kHeight = 180;
  HWorkListQueryPanel(HObject* parent, int32_t id, HCtrlAbstractFactory* factory);
  const char* GetClassName() const override { return "HWorkListQueryPanel"; }
  // The keys as typed; a date field without a valid date gives none.
  WorkListQueryKeys ReadKeys() const;
  // The texts emptied, both dates today.
  void Clear();
  // While a query runs the keys and the server stay as they were.
  bool IsBusy() const { return m_busy; }
  void SetBusy(bool busy);

  HGroupBox* box = nullptr;
  HEditText* name = nullptr;
  HEditText* id = nullptr;
  HDateEditCtrl* from = nullptr;
  HDateEditCtrl* to = nullptr;
  HComboBox* server = nullptr;
  HButton* query = nullptr;
  HButton* clear = nullptr;

 private:
  bool m_busy = false;
};

// The scheduled exams and what can be done with the chosen one; its text
// is the status line above it.
class HQueryResultPanel : public HPanelCtrl {
 public:
  static constexpr int32_t kX = 20, kY = 260, kWidth = 984, kHeight = 500;
  HQueryResultPanel(HObject* parent, int32_t id, HCtrlAbstractFactory* factory, HLabel* status);
  const char* GetClassName() const override { return "HQueryResultPanel"; }
  void SetText(const char* text) override;
  // The store's index of the chosen row; 0 for none.
  int32_t SelectedIndex() const;
  // Start Exam, Transfer and Show Detail only while a row is chosen.
  void UpdateButtons();

  HListView* list = nullptr;
  HButton* startExam = nullptr;
  HButton* transfer = nullptr;
  HButton* showDetail = nullptr;
  HButton* exit = nullptr;

 private:
  HLabel* m_status;
};

class HWorkListDlg : public HBaseDialog {
 public:
  static constexpr int32_t kObjectId = 1402;
  static constexpr int32_t kWidth = 1024, kHeight = 768;
  // The data layer's query has ended (published on the application thread).
  static constexpr int32_t kQueryEndedMail = DCM_MAIL_RESULT;
  static constexpr uint16_t kQueryEndedParam = 9;
  // Results of DoModal besides OK (Transfer) and Cancel (Exit).
  static constexpr intptr_t kStartExamResult = 0x4100;
  static constexpr int32_t kRecordLimit = 10000;
  // Requests of the screens' own keys, sent to the dialog, each as its
  // button.
  static constexpr int32_t kClearMail = 30474, kQueryMail = 30475, kStartExamMail = 30476, kShowDetailMail = 30477;
  enum Id : int32_t {
    kQueryBoxId = 30560, kNameLabelId, kNameId, kIdLabelId, kIdId, kDateLabelId, kDateFromId, kToLabelId, kDateToId,
    kServerLabelId, kServerId, kQueryId, kClearId, kStatusId, kListId, kStartExamId, kShowDetailId,
    kQueryPanelId, kResultPanelId,
  };
  static constexpr const char* kListedText = "records are listed";
  static constexpr const char* kQueryingText = "Querying,please wait";
  static constexpr const char* kSavedCopySetAsideText =
      "The saved worklist could not be read; it was kept as Worklist.UDB.damaged and the list starts empty.";

  HWorkListDlg(HObject* parent, int32_t objectId, int32_t x, int32_t y);
  ~HWorkListDlg() override;
  const char* GetClassName() const override { return "HWorkListDlg"; }
  void Show() override;
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnOK() override;
  void OnCancel() override;

  // After Transfer or Start Exam: the chosen exam as a new patient record
  // marked as coming from the worklist, and, when info is given, what the
  // entry scheduled as the exam keeps it in its trees; false when no row is
  // chosen.
  bool GetSelectedPatient(HPatientRecord& record, HPatientInfoEx* info = nullptr);

  // What the tests and the registration look at.
  HEditText* NameEdit() const { return m_queryPanel->name; }
  HEditText* IdEdit() const { return m_queryPanel->id; }
  HDateEditCtrl* DateFrom() const { return m_queryPanel->from; }
  HDateEditCtrl* DateTo() const { return m_queryPanel->to; }
  HComboBox* ServerBox() const { return m_queryPanel->server; }
  HListView* List() const { return m_resultPanel->list; }
  HLabel* Status() const { return m_status; }
  HButton* QueryButton() const { return m_queryPanel->query; }
  HButton* TransferButton() const { return m_resultPanel->transfer; }
  HButton* StartExamButton() const { return m_resultPanel->startExam; }
  HButton* ShowDetailButton() const { return m_resultPanel->showDetail; }
  // The detail dialog while it runs over this one (its id is beyond the
  // fixed ids, so it cannot be found by it).
  HDicomDetailDialog* Detail() const { return m_detail; }
  bool IsQuerying() const { return m_queryPanel->IsBusy(); }

 private:
  static const int32_t kHeardMails[2];
  void Build();
  // The dialog's start, once it shows: its data layer, today's dates, the
  // stored entries of today and the servers (the default one asked at once).
  void OnInit();
  void LoadServers();
  void Query();
  void QueryEnded();
  void ShowResults();
  void Clear();
  bool AcceptSelected();
  // The field of the entry that the record validation refused, as the
  // user is told it.
  static const char* InvalidFieldText(int32_t code);
  // The chosen entry's attributes, as stored, in their own dialog.
  void ShowDetail();
  int32_t SelectedIndex() const { return m_resultPanel->SelectedIndex(); }

  std::unique_ptr<HWorkListDataLayer> m_layer;
  std::vector<DcmFrmDataStruct::DcmRemoteConfig> m_servers;
  HWorkListQueryPanel* m_queryPanel = nullptr;
  HQueryResultPanel* m_resultPanel = nullptr;
  HLabel* m_status = nullptr;
  HDicomDetailDialog* m_detail = nullptr;
  // Standby and the screen saver wait while the dialog is open.
  HPowerSaveHold m_powerSaveHold;
};
