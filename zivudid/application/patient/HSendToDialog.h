#pragma once
// "Send To": where exam data goes and in which form. The dialog lists the
// mounted drives (hard disks, USB drives), DICOM and the printer, shows the
// chosen drive's folders and space, the DICOM servers or the digital image
// print services, remembers the user's last choice in the
// per-user settings and ends with OK; the send routine then queues the
// background task. Existing destination files are asked about through the
// one shared "File Conflict" prompt.
#include <cstdint>
#include <string>
#include <vector>

#include "src/kernel/HDeviceMails.h"
#include "zivudid/component/patient/HExamListSource.h"
#include "zivudid/component/patient/HPatientDrvComboBox.h"
#include "zivudid/component/patient/HPatientVerifiers.h"
#include "zivudid/component/patient/HSendToManagerEx.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"

class HButton;
class HCheckBox;
class HComboBox;
class HFileTreeView;
class HGroupBox;
class HInfoHandlerStrategy;
class HLabel;
class HListView;
class HProgressCtrl;

// The user's last Send To choice, one group per kind of target.
struct HSendToChoices {
  int32_t mediumType = -1;
  std::string mediumName;
  std::string initPath;
  int32_t singleType = SEND_TYPE_NONE, multiType = SEND_TYPE_NONE, reportType = SEND_TYPE_NONE;
  bool diskValid = false;
  std::vector<std::string> storageServers, printServers;
  bool dicomValid = false;
  std::vector<std::string> networkServices;
  int32_t netSingleType = SEND_TYPE_NONE, netMultiType = SEND_TYPE_NONE, netReportType = SEND_TYPE_NONE;
  bool networkValid = false;
  std::vector<std::string> printers;
  bool printValid = false;

  void SetDiskChoices(const std::string& path, int32_t single, int32_t multi, int32_t report);
  bool GetDiskChoices(std::string& path, int32_t& single, int32_t& multi, int32_t& report) const;
  void SetDicomServers(const std::vector<std::string>& storage, const std::vector<std::string>& print);
  bool GetDicomServers(std::vector<std::string>& storage, std::vector<std::string>& print) const;
  void SetPrinters(const std::vector<std::string>& names);
  bool GetPrinters(std::vector<std::string>& names) const;
  void SetNetworkChoices(int32_t single, int32_t multi, int32_t report, const std::vector<std::string>& services);
  bool GetNetworkChoices(int32_t& single, int32_t& multi, int32_t& report, std::vector<std::string>& services) const;
};

bool LoadSendToChoices(HSendToChoices& choices);
bool SaveSendToChoices(const HSendToChoices& choices);
// The stored form of a list: each item followed by "^".
std::string JoinSendList(const std::vector<std::string>& items);
void SplitSendList(const std::string& text, std::vector<std::string>& items);

// The mounted drives as rows of a list (the drive letter and ":"), each with
// its medium; follows drives that arrive or leave (mail 46) and hands a
// drive's medium events (a disc put in or taken out, mail 76) to the dialog,
// whose page of that drive then reads it again.
class HEquipmentList : public HObject {
 public:
  static constexpr int32_t kDriveChangedMail = DEVICE_MAIL_DRIVES_CHANGED;
  static constexpr int32_t kMediumEventNotify = HPatientDrvComboBox::kMediumNotify, kDriveArrivedOrRemovedNotify = 2659;
  enum Medium : int32_t { kNoMedium = -1, kHardDisk = 0, kUsb = 1, kDvd = 2 };

  HEquipmentList(HObject* dialog, HListView* list);
  ~HEquipmentList() override;
  void OnMail(HMessage& record) override;
  // The medium of a drive kind of the drive table (-1: not listed).
  static int32_t MediumOfKind(int32_t kind);
  void AppendDrive(char letter, int32_t medium);
  HListView* GetList() const { return m_list; }

 private:
  HListView* m_list;
};

// Tests and the USB folder's hook: one drive arrived (or left).
void PublishDriveChange(char letter, bool arrived);

class HSendToDialog : public HBaseDialog {
 public:
  static constexpr int32_t kObjectId = 1357;
  static constexpr int32_t kWidth = 593, kHeight = 736;
  enum Id : int32_t {
    kTargetGroupId = 0x801D, kTargetListId = 0x8025, kPropertyGroupId = 0x801E, kTotalLabelId = 0x8022,
    kTotalValueId = 0x801F, kFreeLabelId = 0x8021, kFreeValueId = 0x8020, kUsedBarId = 0x8024,
    kUsedPercentId = 0x8023, kPathGroupId = 0x8011, kTreeId = 0x801C, kDiskOptionsId = 0x8012,
    kFormatTransferId = 0x8014, kFormatGroupId = 0x8017, kJpgId = 0x8018, kBmpId = 0x8019, kTiffId = 0x801A,
    kDcmId = 0x801B, kExportReportId = 0x8015, kServerGroupId = 0x8026, kStorageListId = 0x8028,
    kPrintListId = 0x802A, kDiscMessageId = 0x8000, kPrinterGroupId = 0x800F, kPrinterComboId = 0x8010,
    kNetworkPageId = 0x8003, kServiceGroupId = 0x800D, kServiceListId = 0x800E, kNetOptionsId = 0x8004,
    kNetFormatGroupId = 0x8008, kNetJpgId = 0x8009, kNetBmpId = 0x800A, kNetTiffId = 0x800B, kNetDcmId = 0x800C,
    kNetExportReportId = 0x8006,
  };
  // The items of the DICOM and printer targets.
  static constexpr int32_t kDicomKind = 3;
  static constexpr int32_t kPrinterKind = 4;
  // Offered while at least one network storage service is configured.
  static constexpr int32_t kNetworkKind = 5;

  HSendToDialog();
  ~HSendToDialog() override;
  const char* GetClassName() const override { return "HSendToDialog"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void OnOK() override;

  const HSendToChoices& GetChoices() const { return m_choices; }
  // The target list's row chosen, as the user's click does.
  void SelectTarget(int32_t index);
  int32_t FindTarget(const std::string& name, int32_t kind) const;
  HListView* GetTargetList() const { return m_targets; }
  HFileTreeView* GetTree() const { return m_tree; }
  HButton* GetOkButton() const { return m_ok; }
  HListView* GetStorageList() const { return m_storage; }
  HListView* GetPrintList() const { return m_print; }
  // The print services offered on the printer page.
  HComboBox* GetPrinterCombo() const { return m_printerCombo; }
  // The network storage services offered, and the page's format radios.
  HListView* GetServiceList() const { return m_services; }
  HGroupBox* GetNetworkFormats() const { return m_netFormats; }
  // The DICOM servers offered (tests and the DICOM application fill them).
  using ServerSource = std::vector<std::string> (*)(int32_t serviceKind);
  static void SetServerSource(ServerSource source);

 private:
  void Build();
  void HidePages();
  void OnTargetChanged();
  void ShowDiskPage();
  void ShowDicomPage();
  void ShowPrinterPage();
  void RestorePrinter();
  void ShowNetworkPage();
  void SelectNetworkFormat(int32_t type);
  bool UpdateProperty();
  void LoadTree();
  void CollectPageChoices();
  void RestoreChoices();
  void SelectDiskFormat(int32_t type);
  void SetExportReport(bool on);
  void FillServerLists();
  void MarkSavedNames(HListView* list, const std::vector<std::string>& names);
  // Each row's check cell shows the toolkit font's check mark exactly when
  // the row is chosen, so the marks follow the list's selection.
  static void MarkSelectedRows(HListView* list);
  std::vector<std::string> CheckedNames(HListView* list) const;
  std::string SelectedName() const;
  int32_t SelectedKind() const;
  void SetOkEnabled(bool on);
  // The first use's target: a removable drive, else DICOM when a server is
  // set up, else any drive but the one the system runs from.
  int32_t DefaultTarget() const;
  // The list's highlighted row, once its page is not the one shown.
  void FollowSelection();

  HSendToChoices m_choices;
  // The target whose page is shown (name and kind), so that a click and
  // the keys' selection mail for the same row change the page once.
  std::string m_shownName;
  int32_t m_shownKind = -1;
  HEquipmentList* m_equipment = nullptr;
  HListView* m_targets = nullptr;
  HGroupBox* m_property = nullptr;
  HGroupBox* m_pathGroup = nullptr;
  HGroupBox* m_diskOptions = nullptr;
  HGroupBox* m_formats = nullptr;
  HGroupBox* m_servers = nullptr;
  HListView* m_storage = nullptr;
  HListView* m_print = nullptr;
  HGroupBox* m_printerGroup = nullptr;
  HComboBox* m_printerCombo = nullptr;
  HGroupBox* m_networkPage = nullptr;
  HListView* m_services = nullptr;
  HGroupBox* m_netFormats = nullptr;
  HCheckBox* m_netReport = nullptr;
  HFileTreeView* m_tree = nullptr;
  HCheckBox* m_formatTransfer = nullptr;
  HCheckBox* m_exportReport = nullptr;
  HLabel* m_total = nullptr;
  HLabel* m_free = nullptr;
  HLabel* m_percent = nullptr;
  HProgressCtrl* m_bar = nullptr;
  HButton* m_ok = nullptr;
  // The disk options (their widgets stay hidden).
  bool m_transfer = true, m_report = false;
  int32_t m_format = 0;
  // The network page's format radio (an index of the format table).
  int32_t m_netFormat = 0;
};

// The shared question about an existing destination file, asked on the
// application thread for the worker.
class HFileConflictPromptImp : public HFileConflictPrompt {
 public:
  static HFileConflictPromptImp* Shared();

 protected:
  void Run() override;
};

class HFileConflictDialog : public HBaseDialog {
 public:
  static constexpr int32_t kObjectId = 1358;
  static constexpr int32_t kWidth = 673, kHeight = 228;
  enum Id : int32_t { kQuestionId = 32768, kNameId = 32769, kOverwriteId = 32770, kLeaveId = 32771,
                      kOverwriteAllId = 32772, kLeaveAllId = 32773, kCancelId = 32774 };
  explicit HFileConflictDialog(const std::string& name);
  const char* GetClassName() const override { return "HFileConflictDialog"; }
  void OnChildMail(HChildMessage& record) override;
  // The prompt's answer code; Cancel for a dialog ended any other way.
  int32_t GetChoice() const { return m_choice; }

 private:
  int32_t m_choice = HFileConflictPrompt::CANCEL;
};

// One exam with the files chosen in it.
struct HExamInfoData {
  std::string archiveFolder;
  int32_t patientIndex = 0, studyIndex = 0, seriesIndex = 0;
  std::string patientId, studyText, seriesText, patientName;
  int32_t examType = 0;
  int64_t examDateTime = 0;
  int32_t stillCount = 0, cineCount = 0;
  std::vector<std::string> files;
};

// An exam of the list with the files chosen in it.
HExamInfoData ExamInfoOf(const HExamNodeData& exam, const std::string& folder, const std::vector<std::string>& files);

// The settings of the user's print service of that name (its printer, paper,
// grid and margins); false when there is none.
bool FindPrintService(const std::string& name, HSendToPrinterSettings& settings);

struct HNetworkStoragePresetData;
// One item per chosen service and exam (by service, then exam), each with
// the service's texts; a name no configured service has adds nothing.
std::vector<HSendToExamItem> NetworkItems(const std::vector<HSendToExamItem>& exams,
                                          const std::vector<std::string>& chosen,
                                          const std::vector<HNetworkStoragePresetData>& services);

// The request a screen starts a send with; it keeps the last choice.
struct HSendRequest {
  std::string destination;
  int32_t medium = 0;
  int32_t singleType = SEND_TYPE_NONE, multiType = SEND_TYPE_NONE, reportType = SEND_TYPE_NONE;
  std::vector<std::string> storageServers, printServers, printers, networkServices;

  bool ChooseSendDestination();
  // True when a job was queued. A printer send prints with the print
  // service the first printer name names.
  bool SendSelectedFiles(const std::vector<HExamInfoData>& exams, HInfoHandlerStrategy* reporter);
  // The choice already made (tests, automatic export): the items, queued.
  bool Queue(const std::vector<HExamInfoData>& exams, HInfoHandlerStrategy* reporter);
};
