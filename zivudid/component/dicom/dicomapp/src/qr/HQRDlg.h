#pragma once
// The query/retrieve screen: the search keys and the source archive, the
// studies of the last query not retrieved yet (several may be chosen and
// retrieved), and the studies retrieved, whose row ends the screen with
// that study picked. The lists always show the result store; they follow
// the keys while the user types. The query and the retrieve report back on
// the application thread (the screen polls the control at every idle turn).
#include <cstdint>
#include <string>
#include <vector>

#include "src/kernel/HPowerSaveHold.h"
#include "zivudid/component/dicom/dicomapp/src/qr/HQueryRetrieveCtrl.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

class HButton;
class HComboBox;
class HDateEditCtrl;
class HEditText;
class HGroupBox;
class HLabel;
class HListView;
class HProgressCtrl;

// The conflict question: the local exam beside the incoming study, and
// four answers (0 replace it, 1 replace all, 2 skip it, 3 skip all).
class HRetrieveConflictDlg : public HBaseDialog {
 public:
  static constexpr int32_t kWidth = 850, kHeight = 580;
  enum Id : int32_t { kYesId = 30640, kAllId, kNoId, kCancelAllId };
  HRetrieveConflictDlg(HObject* parent, const DcmAppStruct::QueryResult& local,
                       const DcmAppStruct::QueryResult& incoming, int32_t x, int32_t y);
  const char* GetClassName() const override { return "HRetrieveConflictDlg"; }
  void OnChildMail(HChildMessage& record) override;

 private:
  void Fill(int32_t group, int32_t x, const char* title, const DcmAppStruct::QueryResult& record);
  HGroupBox* m_compare = nullptr;
};

// Centred on the screen, modal; its answer.
intptr_t ShowRetrieveConflict(HObject* owner, const DcmAppStruct::QueryResult& local,
                              const DcmAppStruct::QueryResult& incoming);

class HQRDlg : public HBaseDialog, public QRNotify {
 public:
  static constexpr int32_t kObjectId = 1406;
  static constexpr int32_t kWidth = 1024, kHeight = 768;
  // Ends: a retrieved study picked, or anything else.
  static constexpr intptr_t kPickedResult = 16385, kClosedResult = 16386;
  // The screen's own keys, each as its button.
  static constexpr int32_t kCancelMail = 30479, kQueryMail = 30480, kClearMail = 30481, kSelectAllMail = 30482,
                           kDeselectAllMail = 30483, kRetrieveMail = 30484;
  static constexpr int32_t kRecordLimit = 10000;
  enum Id : int32_t {
    kServerBoxId = 30600, kSourceLabelId, kSourceId, kDestLabelId, kDestId, kQueryBoxId, kIdLabelId, kIdId,
    kNameLabelId, kNameId, kAccessionLabelId, kAccessionId, kDateLabelId, kDateFromId, kToLabelId, kDateToId,
    kKeyLabelId, kKeyKindId, kKeyTextId, kKeyDateId, kKeyChoiceId, kQueryId, kClearId, kSourceTitleId, kStatusId,
    kSourceListId, kSelectAllId, kDeselectAllId, kRetrieveId, kCancelId, kProgressId, kDestTitleId, kDestListId,
    kExitId,
  };
  static constexpr const char* kServerFile = "server.txt";

  HQRDlg(HObject* parent, int32_t x, int32_t y);
  ~HQRDlg() override;
  const char* GetClassName() const override { return "HQRDlg"; }
  void Show() override;
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnCancel() override;
  intptr_t OnQRNotify(int32_t event, intptr_t first, intptr_t second) override;

  // After the end with kPickedResult.
  void GetPickedStudy(std::string& patientId, std::string& studyUid) const;
  // The last queried server, kept in the temporary patient folder.
  static void SaveLastQueryServer(const std::string& name);
  static bool IsLastQueryServer(const std::string& name);

  HComboBox* SourceBox() const { return m_source; }
  HEditText* IdEdit() const { return m_id; }
  HEditText* NameEdit() const { return m_name; }
  HListView* SourceList() const { return m_sourceList; }
  HListView* DestList() const { return m_destList; }
  HLabel* Status() const { return m_status; }
  HButton* QueryButton() const { return m_query; }
  HButton* RetrieveButton() const { return m_retrieve; }
  HButton* ExitButton() const { return m_exit; }
  bool IsQuerying() const { return m_querying; }
  bool IsRetrieving() const { return m_retrieving; }

 private:
  // The query's own reports.
  class QueryNotify : public QRNotify {
   public:
    explicit QueryNotify(HQRDlg& dlg) : m_dlg(dlg) {}
    intptr_t OnQRNotify(int32_t event, intptr_t, intptr_t) override;

   private:
    HQRDlg& m_dlg;
  };

  void Build();
  void FillServers();
  void ClearKeys();
  void ShowKeyKind();
  DcmAppStruct::SearchKeyWords GetSearchKeys() const;
  void RefillLists();
  void StartQuery();
  void StartRetrieve();
  void EndRetrieve();
  void UpdateButtons();
  void SetProgress(int32_t percent);
  bool ChosenServer(DcmFrmDataStruct::DcmRemoteConfig& remote) const;
  std::string SelectedSource() const;
  void FillList(HListView* list, const std::vector<DcmAppStruct::QueryResult>& rows, bool withStatus,
                std::vector<DcmAppStruct::QueryResult>& kept);

  HQueryRetrieveCtrl* m_ctrl = nullptr;
  QueryNotify m_queryNotify{*this};
  std::vector<DcmFrmDataStruct::DcmRemoteConfig> m_servers;
  std::vector<DcmAppStruct::QueryResult> m_sourceRows, m_destRows;
  std::string m_pickedId, m_pickedUid;
  bool m_querying = false, m_queryFinished = false, m_retrieving = false;
  HGroupBox* m_queryBox = nullptr;
  HComboBox* m_source = nullptr;
  HComboBox* m_dest = nullptr;
  HEditText* m_id = nullptr;
  HEditText* m_name = nullptr;
  HEditText* m_accession = nullptr;
  HDateEditCtrl* m_from = nullptr;
  HDateEditCtrl* m_to = nullptr;
  HComboBox* m_keyKind = nullptr;
  HEditText* m_keyText = nullptr;
  HDateEditCtrl* m_keyDate = nullptr;
  HComboBox* m_keyChoice = nullptr;
  HButton* m_query = nullptr;
  HLabel* m_status = nullptr;
  HListView* m_sourceList = nullptr;
  HButton* m_selectAll = nullptr;
  HButton* m_deselectAll = nullptr;
  HButton* m_retrieve = nullptr;
  HProgressCtrl* m_progress = nullptr;
  HListView* m_destList = nullptr;
  HButton* m_exit = nullptr;
  // Standby and the screen saver wait while the dialog is open.
  HPowerSaveHold m_powerSaveHold;
};
