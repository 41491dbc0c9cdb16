#pragma once
// "Patient List": the exams of the patient archive, newest first, in ten
// columns, with what the user does with the chosen ones: review their
// images, delete them, select them all. The dialog holds the buttons; the
// exam list panel owns the list and the archive it shows; the data source
// panel shows the drive and how full it is.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HPowerSaveHold.h"
#include "zivudid/application/Gui/HMultiButtonResApplicant.h"
#include "zivudid/application/patient/HExamListColumns.h"
#include "zivudid/component/patient/HExamListSource.h"
#include "zivudid/component/patient/HPatientArchivesAccess.h"
#include "zivudid/component/patient/HPatientDrvComboBox.h"
#include "zivudid/component/patient/HPatientStudyListViewMng.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HBoolButton;
class HButton;
class HComboBox;
class HLabel;
class HNewTreeView;
class HPatientArchives;
class HProgressCtrl;

// The base of the full-screen patient dialogs: the key that opens one stays
// in step with whether it is shown, and the power-save controller knows a
// patient dialog is open for as long as it exists.
class HPatientBaseDialog : public HMultiButtonResDialog {
 public:
  static constexpr uint16_t kClearFlag = 1, kSetFlag = 257;
  HPatientBaseDialog(int32_t objectId, int32_t x, int32_t y, int32_t w, int32_t h, int32_t ownItem);
  ~HPatientBaseDialog() override;
  const char* GetClassName() const override { return "HPatientBaseDialog"; }
  void Show() override;
  void Hide() override;
  // Hidden and shown again around the dialogs opened from here.
  void HideDialog();
  void ShowDialog();

 private:
  int32_t m_ownItem;
  HPowerSaveHold m_powerSaveHold;
};

// What the list's buttons follow: s chosen rows of n, whether the machine's
// own archive is shown, whether the exam running on the machine is among
// the chosen rows (by its key, or on another archive by its series ID), and
// the answers of the rules that read the archive.
struct HExamButtonFacts {
  int32_t selected = 0, rows = 0;
  bool systemArchive = false, activeSelected = false, activeIdSelected = false;
  bool canDelete = false, canActivate = false, canContinue = false;
};
struct HButtonState {
  int32_t id;
  bool enabled;
};
// The enabled state of each of the list's ten exam buttons.
std::vector<HButtonState> ExamButtonStates(const HExamButtonFacts& facts);

class HPatientExamPanel : public HPanelCtrl {
 public:
  // To the browser.
  static constexpr int32_t kDeleteFailedNotify = 2395, kReviewNotify = 2396, kSelectionNotify = 2397;
  static constexpr const char* kNoReport = "There is no report belongs to the exam.";
  static constexpr const char* kDeleteQuestion = "Are you sure you want to delete selected items?";
  HPatientExamPanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h);
  ~HPatientExamPanel() override;
  const char* GetClassName() const override { return "HPatientExamPanel"; }
  void OnChildMail(HChildMessage& record) override;

  void Setup(HNewTreeView* list, HPatientArchivesAccess* handle);
  // Lists the archive through the filter (none: every exam), newest first.
  int32_t RunQuery(HPatientFilter* filter);
  // Lists again in a column's order (-1 descending, 1 ascending).
  void SortBy(int32_t column, int32_t order);
  int32_t RowCount() const;
  int32_t SelectedCount() const;
  // Series keys of the selected rows, in list order.
  std::vector<int32_t> SelectedSeries() const;
  int32_t SeriesOfRow(int32_t row) const;
  // -1 when the series is not listed.
  int32_t RowOfSeries(int32_t series) const;
  // The row of that exam shows what the archive holds now.
  void RefreshRow(int32_t series);
  // The text a cell shows.
  std::string CellText(int32_t row, int32_t column) const;
  void SelectAll(bool on);
  void SelectRow(int32_t row);
  // Chooses the first listed exam of that animal and study alone; false
  // when none is listed.
  bool SelectStudy(const std::string& patientId, const std::string& studyId);
  // Asks, then deletes the selected exams with their files; false when
  // one of them could not go.
  bool DeleteExams();
  bool CanDelete() const;
  // The list's current row (the first chosen one without it); 0 for none.
  int32_t CurrentSeries() const;
  // The current exam, ended (Activate) or paused (Continue), of the
  // machine's own archive, which can be written.
  bool CanActivate() const;
  bool CanContinue() const;
  HExamButtonFacts ButtonFacts() const;
  const HExamNodeData& GetExam(int32_t series) const;
  HPatientArchivesAccess* GetHandle() const { return m_handle; }
  // The list's manager: its model, its source and what is chosen.
  HPatientStudyListViewMng* GetListManager() const { return m_manager.get(); }
  // The list follows what a transfer or a deletion did to the archive it
  // shows: exams gone leave their rows, new ones the filter lists join at
  // the end, changed ones are read again.
  void FollowTransfer(int32_t mail, const std::vector<HExamNodeData>& exams);
  // The selected exams, whole, through Send To; true when a send was queued.
  bool SendTo();
  // The selected exams copied to the drive chosen in "Backup Patient
  // Record" (moved when asked), or into the machine's own archive; true
  // when the transfer was queued.
  bool Backup();
  bool Restore();
  bool CanBackup() const;
  bool CanRestore() const;
  void LoadCurrentExams();
  int32_t GetActiveSeries() const { return m_activeSeries; }
  int32_t GetPausedSeries() const { return m_pausedSeries; }
  HNewTreeView* GetList() const { return m_list; }

 private:
  bool QueueTransfer(const std::string& destination, bool move);
  bool TableAllows(int32_t button) const;
  bool CurrentHasStatus(int32_t status) const;
  HNewTreeView* m_list = nullptr;
  HPatientArchivesAccess* m_handle = nullptr;
  std::unique_ptr<HPatientStudyListViewMng> m_manager;
  // One cell per column, refilled by every read of the model.
  HStudyListColumn m_cells[kExamListColumnCount];
  HPatientExamComboFilter m_filter;
  int32_t m_activeSeries = 0, m_pausedSeries = 0;
  std::string m_activeSeriesId;
};

// Total and available kilobytes of a drive (the tests' answer when they set
// one); false when unknown.
bool QueryDriveCapacity(char drive, uint32_t& total, uint32_t& available);

// The chosen drive and its used capacity.
class HDriverPanel : public HPanelCtrl {
 public:
  // Total and available kilobytes of a drive; false when unknown.
  using CapacityQuery = std::function<bool(char drive, uint32_t& total, uint32_t& available)>;
  // To the browser: the data source changed (data: not the same drive).
  static constexpr int32_t kSourceChangedNotify = 2394;
  HDriverPanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h);
  ~HDriverPanel() override;
  const char* GetClassName() const override { return "HDriverPanel"; }
  void Setup(HPatientDrvComboBox* drives, HLabel* percent, HProgressCtrl* bar);
  bool UpdateCapacity(const std::string& source);
  // The chosen drive's letter, as text.
  const std::string& GetSource() const { return m_source; }
  HPatientDrvComboBox* GetDrives() const { return m_drives; }
  // The drive box's choice, the drives it lists and its drive's medium.
  void OnChildMail(HChildMessage& record) override;
  // Tests answer for the disk.
  static void SetCapacityQuery(CapacityQuery query);

 private:
  void ChooseSource(const std::string& source);
  std::string m_dataDrive = "D";
  HPatientDrvComboBox* m_drives = nullptr;
  HLabel* m_percent = nullptr;
  HProgressCtrl* m_bar = nullptr;
  std::string m_source = "D";
};

class HImgReviewDialog;

// The machine's running exam: its series while it runs (with its ID) or
// while it is paused; 0 for none.
struct HCurrentExams {
  int32_t active = 0, paused = 0;
  std::string activeId;
};
HCurrentExams ReadCurrentExams();
// A new exam of that exam's animal through the registration dialog, once
// the running exam has ended; its record (or none, on Cancel) goes to the
// patient application. The dialog's result.
intptr_t RegisterNewExamOf(HPatientArchives* archives, const HExamNodeData& exam);
// The exam's record in the registration dialog; edits of the running exam
// are stored. True when the dialog began another exam, which now runs.
bool ShowExamRecord(HPatientArchives* archives, const HExamNodeData& exam, bool editable);
// The exam's report through the measurement manager; the running or
// paused exam has one always, another only when its measurements are
// stored, else a warning says so.
void ShowArchivedReport(HPatientArchives* archives, const HExamNodeData& exam, bool current);

class HAmbreloDialog : public HPatientBaseDialog {
 public:
  static constexpr int32_t kObjectId = 1348;
  static constexpr int32_t kOwnItem = 45062;
  // Imaging items the patient screens leave usable while they run.
  static constexpr int32_t kFreezeItem = 53256, kBModeItem = 53280;
  static constexpr int32_t kWidth = 1024, kHeight = 768;
  // The keys that work while the list is open.
  static constexpr int32_t kPatientListMail = 3171, kReviewMail = 1538;
  // The mails of the list's soft keys, which the bar carries while the
  // list is shown: the control panel's rocker keys press them.
  static constexpr int32_t kNewExamMail = 23821, kCloseMail = DLG_MAIL_CANCEL, kActivateMail = 23841, kInfoMail = 23842,
                           kReportMail = 23843, kReviewKeyMail = 23844, kSendToMail = 23845, kContinueMail = 23867,
                           kQueryRetrieveMail = 23846;
  // Their function ids, in the bar's order.
  static constexpr int32_t kInfoFunction = 45240, kReportFunction = 45241, kReviewFunction = 45242,
                           kSendToFunction = 45243, kNewExamFunction = 45244, kExitFunction = 45245,
                           kActivateFunction = 45246, kContinueFunction = 45247, kRecycleBinFunction = 45248, kTaskManagementFunction = 45249,
                           kQueryRetrieveFunction = 45250;
  // The recycle bin key is usable while the bin holds something, the task
  // key always.
  static constexpr int32_t kBinHoldsItems = -1, kAlwaysUsable = -2;
  enum Id : int32_t {
    kReviewId = 32768, kExitId = 32769, kExamPanelId = 32770, kExamListId = 32771, kPanelSendToId = 32772,
    kQueryRetrieveId = 32773, kQueryPanelId = 32774, kImagePanelId = 32784, kDriverPanelId = 32788,
    kDataSourceBoxId = 32789, kDriveComboId = 32790, kPercentId = 32791, kUsedCapacityId = 32792,
    kCapacityBarId = 32793, kSelectAllId = 32794, kInfoId = 32795, kDeleteId = 32796, kReportButtonId = 32797,
    kBackupId = 32798, kRestoreId = 32799, kActivateId = 32800, kNewExamId = 32801, kContinueId = 32802,
  };
  // The running exam must give way first (the patient application's answer).
  static constexpr uint16_t kEndCurrentExam = 7, kNewExamOperation = 5;
  // How the dialog ended, for the patient application.
  static constexpr intptr_t kActivateResult = 32800, kNewExamResult = 32801, kContinueResult = 32802;

  HAmbreloDialog(int32_t x, int32_t y, int32_t w, int32_t h);
  ~HAmbreloDialog() override;
  const char* GetClassName() const override { return "HAmbreloDialog"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnBroadcast(HMessage& record) override;
  // The soft keys follow the buttons' states before the bar shows them.
  void Show() override;

  // Opens the data source and lists it; run before the dialog shows.
  void OpenDataSource();
  void ReviewExams();
  void UpdateButtons();
  // The list's current exam, read again: the ended one continues (Activate,
  // 32800), the paused one resumes (Continue, 32802), once the running exam
  // has ended; the patient application does it after the dialog.
  void ActivateExam();
  void ContinueExam();
  // A new exam of the current exam's animal through the registration dialog.
  void NewExam();
  // The current exam's record in the registration dialog; only the running
  // exam of the machine's own archive can be edited there.
  void ShowInfo();
  // The archive's recycle bin over the list, which lists again after it.
  void ShowRecycleBin();
  bool BinHoldsItems() const;
  // The exam Activate or Continue chose.
  const HExamNodeData& GetSelection() const { return m_selection; }
  // Patient, study and series key and the file path, when a review ended
  // by opening one file.
  void GetResultTexts(std::vector<std::string>& out) const;

  HPatientExamPanel* GetExamPanel() const { return m_examPanel; }
  HDriverPanel* GetDriverPanel() const { return m_driverPanel; }
  // The archive the list shows (none when the drive holds none).
  HPatientArchives* GetShownArchives() const { return m_handle.GetArchives(); }
  HButton* GetButton(int32_t id) const;
  HImgReviewDialog* GetReview() const { return m_review; }

 private:
  void OnButtonClick(int32_t id);
  void BuildLayout();
  void BuildSoftKeys();
  bool IsButtonEnabled(int32_t id) const;
  // Ends the dialog with code once the running exam has ended.
  void EndWithCurrentExam(intptr_t code);
  // The report of the one selected exam, through the measurement manager.
  void ShowReport();
  // The query/retrieve screen over the list; a retrieved study picked
  // there is chosen in the list.
  void QueryRetrieve();
  HPatientExamPanel* m_examPanel = nullptr;
  HDriverPanel* m_driverPanel = nullptr;
  HPanelCtrl* m_queryPanel = nullptr;
  HPanelCtrl* m_imagePanel = nullptr;
  std::vector<HButton*> m_buttons;
  HPatientArchivesAccess m_handle;
  std::vector<std::string> m_resultTexts;
  HImgReviewDialog* m_review = nullptr;
  // While the report runs, its own keys reach it.
  bool m_reportRunning = false;
  HExamNodeData m_selection;
};
