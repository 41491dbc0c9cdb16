/*
 * Runs the patient list, a modal dialog that shows one archive's exams and starts the work on the
 * chosen ones. The drive panel picks a drive letter and notifies the dialog, which attaches that
 * drive's archive to m_handle; the exam panel shares this handle by pointer and queries through
 * it. Clicks, soft keys and key mails meet in the same handlers, and button states come from one
 * table over facts the exam panel gathers. Review, info and new exam hide the list while they run,
 * and end the dialog with a result code when another exam takes over.
 */
#include "zivudid/application/patient/HAmbreloDialog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "zivudid/application/HShellObjects.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/patient/HImgReviewDialog.h"
#include "zivudid/application/patient/HPatientBackupDialogs.h"
#include "zivudid/application/patient/HPatientDialogParts.h"
#include "zivudid/application/patient/HPatientApp.h"
#include "zivudid/application/patient/HSendToDialog.h"
#include "zivudid/component/dicom/dicomapp/src/qr/HQRDlg.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientDrvComboBox.h"
#include "zivudid/component/patient/HExamState.h"
#include "zivudid/component/patient/HPatientFileAgent.h"
#include "zivudid/component/patient/HPatientFileSaveStrategy.h"
#include "zivudid/component/patient/HPatientInputWidgets.h"
#include "zivudid/component/patient/HPatientInterfaces.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/component/patient/HPatientTransfer.h"
#include "zivudid/framework/widgets/HStockDialogs.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/ui/HInfoHandlerBox.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HItemSelectionModel.h"
#include "zivudid/framework/commontool/tasks/HColumnRecorder.h"
#include "zivudid/framework/widgets/HNewTreeView.h"
#include "zivudid/framework/widgets/HTypedListCells.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HFileFind.h"

// ------------------------------------------------------------ dialog base

HPatientBaseDialog::HPatientBaseDialog(int32_t objectId, int32_t x, int32_t y, int32_t w, int32_t h, int32_t ownItem)
    : HMultiButtonResDialog(objectId, x, y, w, h, GetDialogFactory(0)), m_ownItem(ownItem) {}

HPatientBaseDialog::~HPatientBaseDialog() = default;

void HPatientBaseDialog::Show() {
  // The off flag of the dialog's own UI item is cleared while the dialog is up and set again in
  // Hide, so the two have to stay paired. An id of 0 or less means there is no such item.
  if (m_ownItem > 0) SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, kClearFlag, reinterpret_cast<intptr_t>(&m_ownItem));
  HMultiButtonResDialog::Show();
}

void HPatientBaseDialog::Hide() {
  if (m_ownItem > 0) SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, kSetFlag, reinterpret_cast<intptr_t>(&m_ownItem));
  HMultiButtonResDialog::Hide();
}

// Takes the dialog off the screen without ending it, so that another screen can run in its place.
// ShowDialog is the counterpart; a path that calls neither ShowDialog nor EndDialog afterwards
// would leave a running dialog nobody can see.
void HPatientBaseDialog::HideDialog() {
  SetShownFlag(false);
  Hide();
}

void HPatientBaseDialog::ShowDialog() {
  SetShownFlag(true);
  Show();
}

// ------------------------------------------------------------ exam panel

namespace {
// The kind number handed to the factory for the exam list. BuildLayout checks the result with a
// dynamic_cast, so a factory that makes another control for it yields a null list and not a
// wrongly typed one.
constexpr int32_t kNewTreeViewKind = 47;

void FillCell(HStudyListColumn* cell, const HExamNodeData* record) { FillExamListCell(*cell, *record); }
}  // namespace

HPatientExamPanel::HPatientExamPanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h)
    : HPanelCtrl(parent, id, x, y, w, h) {
  // The manager does not exist until Setup has run. The query methods below therefore test
  // m_manager and answer with 0, -1, an empty text or an empty list when it is null.
  CreateChildMailQueue(8);
  SetFocusable();
  LoadCurrentExams();
}

namespace {
// The exam list's columns as the user left them, kept per user.
constexpr const char* kExamListWidthsKey = "TAG_PtStudyListViewGUID";
}  // namespace

HPatientExamPanel::~HPatientExamPanel() {
  // The column widths are read from the list itself, so they are saved while it is still there. A
  // panel that never got a list saves nothing and so does not overwrite what the user had stored.
  if (m_list) {
    HTreeViewColumns columns(m_list);
    HColumnRecorder::SaveListViewColumns(kExamListWidthsKey, columns);
  }
  m_manager.reset();
}

// Joins the panel to its list and to the dialog's archive handle. The handle is kept as a pointer
// and not owned: when the dialog attaches another archive to it, the panel sees the new one at the
// next call, so it has to outlive the panel's use of it. A null list still gets a manager, but no
// header.
void HPatientExamPanel::Setup(HNewTreeView* list, HPatientArchivesAccess* handle) {
  m_list = list;
  m_handle = handle;
  m_manager = std::make_unique<HPatientStudyListViewMng>(nullptr, list, &FillCell, handle);
  // The column table is copied into the panel's own array first, since it is the address of
  // m_cells that the manager is given.
  for (int32_t c = 0; c < kExamListColumnCount; ++c) m_cells[c] = StudyListColumns()[c];
  m_manager->SetColumns(m_cells, kExamListColumnCount);
  // A header sorts by what its own column shows.
  std::vector<int32_t> kinds;
  for (int32_t c = 0; c < kExamListColumnCount; ++c) kinds.push_back(ExamListSortKind(c));
  m_manager->GetModel()->SetColumnSortKinds(std::move(kinds));
  if (!m_list) return;
  HPatientExamModel* model = m_manager->GetModel();
  int16_t widths[kExamListColumnCount];
  for (int32_t c = 0; c < kExamListColumnCount; ++c) {
    model->SetHeaderData(c, 0, HVariant(Translate(ExamListColumns()[c].header)), ROLE_DISPLAY);
    widths[c] = ExamListColumns()[c].width;
  }
  m_list->SetRootDecorated(false);
  // The header is made with the default widths, and only then are the user's saved ones loaded
  // over them. The other way round the defaults would win.
  m_list->CreateHeader(kExamListColumnCount, widths);
  m_list->SetColumnDelegate(kExamColumnDateTime, new HPatientAgeDelegate);
  HTreeViewColumns columns(m_list);
  HColumnRecorder::LoadListViewColumns(kExamListWidthsKey, columns);
}

// Tells which exam the machine has under way. The patient application is asked first, and the
// patient manager's record is used only when it answers 0. At most one of the two numbers is
// filled: series 57 in progress gives active 57 and its series ID, while series 57 with any other
// status gives paused 57 and no ID. A series number of 0 or less means no stored exam and leaves
// both as they were made.
HCurrentExams ReadCurrentExams() {
  HCurrentExams exams;
  HPatientRecord current;
  HObject asker;
  if (asker.SendMail(kPatientAppObjectId, PATIENT_MAIL_CURRENT_RECORD, 9, reinterpret_cast<intptr_t>(&current)) == 0)
    HPatientManager::Instance()->GetCurrentRecord(current);
  if (current.series->TAG_SeriesIndex <= 0) return exams;
  if (current.series->TAG_ExamStatus == EXAM_IN_PROGRESS) {
    exams.active = current.series->TAG_SeriesIndex;
    exams.activeId = current.series->TAG_SeriesID;
  } else {
    exams.paused = current.series->TAG_SeriesIndex;
  }
  return exams;
}

// These are copies taken at one moment. Whoever runs a screen that can end or begin an exam calls
// this again before the list and buttons are brought up to date, since deletion and restore are
// judged by these values.
void HPatientExamPanel::LoadCurrentExams() {
  const HCurrentExams exams = ReadCurrentExams();
  m_activeSeries = exams.active;
  m_pausedSeries = exams.paused;
  m_activeSeriesId = exams.activeId;
}

// Lists the attached archive anew and returns the number of rows, or 0 before Setup. The flag for
// the system archive is set ahead of the query, so that it already fits the archive being listed.
int32_t HPatientExamPanel::RunQuery(HPatientFilter* filter) {
  if (!m_manager) return 0;
  SetBrowsingSystemArchive(m_handle && m_handle->IsDefault());
  // Without a filter of the caller's, the listing still keeps to the login.
  m_manager->SetFilter(filter ? filter : &m_filter, 0);
  if (m_list) m_list->Invalidate();
  return RowCount();
}

void HPatientExamPanel::SortBy(int32_t column, int32_t order) {
  // The model reorders its rows; the chosen ones stay chosen.
  if (m_manager) m_manager->GetModel()->Sort(column, order);
  if (m_list) m_list->Invalidate();
}

// A series that is not listed gives row -1 and is passed over. That also covers a missing manager,
// because RowOfSeries answers -1 then.
void HPatientExamPanel::RefreshRow(int32_t series) {
  const int32_t row = RowOfSeries(series);
  if (row >= 0) m_manager->RefreshRow(row);
}

// Brings the rows in line with what a transfer or deletion did, without listing everything again.
// Deleted exams lose their rows, added ones may gain one, and with any other mail the named rows
// are only refreshed.
void HPatientExamPanel::FollowTransfer(int32_t mail, const std::vector<HExamNodeData>& exams) {
  if (!m_manager) return;
  HPatientExamModel* model = m_manager->GetModel();
  if (mail == PATIENT_MAIL_EXAMS_DELETED) {
    for (const HExamNodeData& exam : exams) m_manager->RemoveExam(exam.TAG_SeriesIndex);
  } else if (mail == PATIENT_MAIL_EXAM_ADDED) {
    // Only what the list's filter lists joins: a restricted user sees no
    // other user's exam arrive.
    HExamListSource listing(m_handle ? m_handle->GetArchives() : nullptr);
    // The result is held by reference, so the listing object has to live as long as it is read. If
    // exams 12 and 13 arrive and the filter lists only 13, then 13 alone is appended.
    const std::vector<int32_t>& listed = listing.QueryByDate(model->GetFilter() ? model->GetFilter() : &m_filter);
    std::vector<HExamNodeData> joining;
    for (const HExamNodeData& exam : exams)
      if (std::find(listed.begin(), listed.end(), exam.TAG_SeriesIndex) != listed.end()) joining.push_back(exam);
    m_manager->AppendExams(joining);
  } else {
    for (const HExamNodeData& exam : exams) RefreshRow(exam.TAG_SeriesIndex);
  }
  if (m_list) m_list->Invalidate();
}

int32_t HPatientExamPanel::RowCount() const {
  return m_manager ? static_cast<int32_t>(m_manager->GetModel()->GetSeriesList().size()) : 0;
}

int32_t HPatientExamPanel::SelectedCount() const { return static_cast<int32_t>(SelectedSeries().size()); }

std::vector<int32_t> HPatientExamPanel::SelectedSeries() const {
  return m_manager ? m_manager->SelectedSeries() : std::vector<int32_t>{};
}

int32_t HPatientExamPanel::SeriesOfRow(int32_t row) const { return m_manager ? m_manager->GetModel()->SeriesOfRow(row) : 0; }

int32_t HPatientExamPanel::RowOfSeries(int32_t series) const {
  return m_manager ? m_manager->GetModel()->RowOfSeries(series) : -1;
}

// The text a cell displays. A row outside 0 to RowCount() - 1 gives an empty text, as does a cell
// without a value; the column is not checked here.
std::string HPatientExamPanel::CellText(int32_t row, int32_t column) const {
  if (!m_manager || row < 0 || row >= RowCount()) return "";
  HPatientExamModel* model = m_manager->GetModel();
  HVariant value;
  model->Data(model->Index(row, column, HModelIndex()), value, ROLE_DISPLAY);
  return value.IsEmpty() ? "" : value.ToString();
}

void HPatientExamPanel::SelectAll(bool on) {
  if (m_list) m_list->SelectAll(on);
  NotifyParentAsync(kSelectionNotify, 0, 0);
}

void HPatientExamPanel::SelectRow(int32_t row) {
  // The range check also guarantees the manager used below, since RowCount is 0 without one.
  if (!m_list || row < 0 || row >= RowCount()) return;
  m_list->SetCurrentRow(row, true, false, true);
  // The current row stays current: it is chosen again all the same.
  m_list->SetIndexSelected(m_manager->GetModel()->Index(row, 0, HModelIndex()), true);
  NotifyParentAsync(kSelectionNotify, 0, 0);
}

// Chooses the first row that carries both identifiers and returns true. Earlier choices are
// dropped first, so the match ends up as the only chosen row; when nothing matches, the selection
// stays as it was.
bool HPatientExamPanel::SelectStudy(const std::string& patientId, const std::string& studyId) {
  for (int32_t row = 0; row < RowCount(); ++row) {
    const HExamNodeData& exam = GetExam(SeriesOfRow(row));
    if (exam.TAG_PatientID != patientId || exam.TAG_StudyID != studyId) continue;
    if (m_list) m_list->SelectAll(false);
    SelectRow(row);
    return true;
  }
  return false;
}

// Decides on the selection as a whole: one exam that may not go blocks the deletion of all the
// chosen ones. An archive that is missing or read-only, or an empty selection, gives false.
bool HPatientExamPanel::CanDelete() const {
  HPatientArchives* archives = m_handle ? m_handle->GetArchives() : nullptr;
  if (!archives || archives->IsReadOnly()) return false;
  const std::vector<int32_t> chosen = SelectedSeries();
  if (chosen.empty()) return false;
  // The exam that runs on the machine cannot go from under it.
  const bool activeChosen = std::find(chosen.begin(), chosen.end(), m_activeSeries) != chosen.end();
  // Series numbers belong to one archive. With series 57 running on the machine, a series 57 on
  // another drive is a different exam and may be deleted, so the running number counts only for
  // the system archive.
  return !(m_handle->IsDefault() && activeChosen);
}

// The exam that one-exam commands act on: the list's current row, else the first chosen exam, else
// 0. The current row need not be among the chosen ones.
int32_t HPatientExamPanel::CurrentSeries() const {
  if (m_list) {
    const HModelIndex current = m_list->CurrentIndex();
    // The index is compared with the row count as well, so that one pointing past the end of a
    // shortened list is not used.
    if (current.IsValid() && current.Row() < RowCount()) return SeriesOfRow(current.Row());
  }
  const std::vector<int32_t> chosen = SelectedSeries();
  return chosen.empty() ? 0 : chosen.front();
}

// Reads one exam by its series number. The caller gets a reference and not a copy, so code that
// keeps the data, such as the requests built below, copies it. Without a manager the reference is
// to a shared blank record.
const HExamNodeData& HPatientExamPanel::GetExam(int32_t series) const {
  static const HExamNodeData none;
  if (!m_manager) return none;
  // The source reads the archive as it is now, not the row's cached copy.
  HExamListSource* source = m_manager->GetSource();
  // The handle may hold another archive since the last call, so the source is pointed at the
  // present one before each read.
  source->SetArchives(m_handle ? m_handle->GetArchives() : nullptr);
  return source->GetExam(series);
}

bool HPatientExamPanel::CurrentHasStatus(int32_t status) const {
  HPatientArchives* archives = m_handle ? m_handle->GetArchives() : nullptr;
  // The status counts only for the current row of the writable system archive. Comparing the
  // series number of the record read back with the one asked for rejects an exam that is no longer
  // there, whose record would not carry that number.
  const int32_t series = CurrentSeries();
  // Read again: the exam may have changed since it was listed.
  return archives && m_handle->IsDefault() && !archives->IsReadOnly() && series > 0 &&
         GetExam(series).TAG_SeriesIndex == series && GetExam(series).TAG_ExamStatus == status;
}

// An ended exam can be activated and a paused one continued, so for one current row these two do
// not hold together.
bool HPatientExamPanel::CanActivate() const { return CurrentHasStatus(EXAM_ENDED); }
bool HPatientExamPanel::CanContinue() const { return CurrentHasStatus(EXAM_PAUSED); }

// Gathers what the button table needs to know in one pass. The counts and the active flags look at
// all chosen rows, while canActivate and canContinue look at the current row alone.
HExamButtonFacts HPatientExamPanel::ButtonFacts() const {
  HExamButtonFacts facts;
  const std::vector<int32_t> chosen = SelectedSeries();
  facts.selected = static_cast<int32_t>(chosen.size());
  facts.rows = RowCount();
  facts.systemArchive = m_handle && m_handle->GetArchives() && m_handle->IsDefault();
  facts.activeSelected =
      m_activeSeries > 0 && std::find(chosen.begin(), chosen.end(), m_activeSeries) != chosen.end();
  // The running exam is also looked for by its series ID, because its copy in another archive can
  // have a different number: series 57 on the machine may be series 3 on a medium. The empty ID is
  // left out, or exams without an ID would count as the running one.
  if (!m_activeSeriesId.empty())
    for (int32_t series : chosen)
      if (GetExam(series).TAG_SeriesID == m_activeSeriesId) facts.activeIdSelected = true;
  facts.canDelete = CanDelete();
  facts.canActivate = CanActivate();
  facts.canContinue = CanContinue();
  return facts;
}

// The single table of when a button can be used; the soft keys and the Backup and Restore checks
// draw on it too. With only the running exam chosen in the system archive, Info, Report, Select
// All, New Exam and Review are on, and Delete, Backup, Restore, Activate and Continue are off.
// Exit is not in the table, so its state is not touched.
std::vector<HButtonState> ExamButtonStates(const HExamButtonFacts& f) {
  const int32_t s = f.selected;
  const bool runningChosen = f.systemArchive && f.activeSelected;
  return {
      {HAmbreloDialog::kInfoId, s == 1},
      {HAmbreloDialog::kDeleteId, f.canDelete},
      {HAmbreloDialog::kReportButtonId, s == 1},
      {HAmbreloDialog::kSelectAllId, f.rows > 0},
      {HAmbreloDialog::kBackupId, s > 0 && !runningChosen},
      {HAmbreloDialog::kRestoreId, !f.systemArchive && s > 0 && !f.activeIdSelected},
      {HAmbreloDialog::kNewExamId, s == 1 && f.systemArchive},
      {HAmbreloDialog::kReviewId, s > 0},
      {HAmbreloDialog::kActivateId, !runningChosen && f.canActivate},
      {HAmbreloDialog::kContinueId, f.canContinue},
  };
}

// Deletes the chosen exams after a question. False means that nothing could be deleted or that the
// deletion failed; a user who declines gets true, as that is no failure. With nothing chosen it
// returns false without a message, even on a read-only medium.
bool HPatientExamPanel::DeleteExams() {
  HPatientArchives* shown = m_handle ? m_handle->GetArchives() : nullptr;
  if (shown && shown->IsReadOnly() && !SelectedSeries().empty()) {
    // The medium is only read here: it stays as it is, and the user is told why.
    GetInfoHandlerBox().ShowError(Translate(HFileErrInfo::GetErrorText(FILE_ERR_READ_ONLY)));
    return false;
  }
  if (!CanDelete()) return false;
  HInfoHandlerBox& box = GetInfoHandlerBox();
  if (!box.Confirm(Translate(kDeleteQuestion), Translate("Confirm"), Translate("OK"), Translate("Cancel"))) return true;
  // The records first: the list follows the deletion's mails as it goes.
  std::vector<HExamNodeData> exams;
  // GetExam is copied into a vector of its own here because the selection shrinks as rows leave,
  // so it cannot be walked during the deletion.
  for (int32_t series : SelectedSeries()) exams.push_back(GetExam(series));
  // The rows leave as the deletion tells of the exams gone.
  const bool ok = m_handle->DeleteExams(exams);
  if (!ok) {
    NotifyParentAsync(kDeleteFailedNotify, 0, 0);
    box.ShowError(Translate("Exam In Use"));
  }
  NotifyParentAsync(kSelectionNotify, 0, 0);
  return ok;
}

// Has no entry in the button table, so it checks for an archive and a selection itself. The soft
// key's mail calls it directly and relies on that.
bool HPatientExamPanel::SendTo() {
  HPatientArchives* archives = m_handle ? m_handle->GetArchives() : nullptr;
  const std::vector<int32_t> chosen = SelectedSeries();
  if (!archives || chosen.empty()) return false;
  // Whole exams: no file list, the counts of the archive's rows.
  std::vector<HExamInfoData> exams;
  for (int32_t series : chosen) exams.push_back(ExamInfoOf(GetExam(series), archives->GetFolder(), {}));
  HSendRequest request;
  return request.SendSelectedFiles(exams, &GetInfoHandlerBox());
}

// Backup and Restore act only where the buttons' table enables them.
bool HPatientExamPanel::TableAllows(int32_t button) const {
  // These checks come before the table because callers use m_handle and its archive without
  // testing them once they get a yes. An id that the table does not hold is refused.
  if (!m_handle || !m_handle->GetArchives() || !m_manager) return false;
  for (const HButtonState& state : ExamButtonStates(ButtonFacts()))
    if (state.id == button) return state.enabled;
  return false;
}

bool HPatientExamPanel::CanBackup() const { return TableAllows(HAmbreloDialog::kBackupId); }
bool HPatientExamPanel::CanRestore() const { return TableAllows(HAmbreloDialog::kRestoreId); }

// Hands the chosen exams over for transfer to the destination folder. It may be called only after
// CanBackup or CanRestore said yes, since the archive pointer is not tested. The request carries
// the source folder, the same field by which the dialog's OnMail tells whether a transfer mail
// concerns the archive on show.
bool HPatientExamPanel::QueueTransfer(const std::string& destination, bool move) {
  HPatientArchives* archives = m_handle->GetArchives();
  HPatientTransRequest request;
  request.folder = archives->GetFolder();
  for (int32_t series : SelectedSeries()) request.exams.push_back(GetExam(series));
  HInfoHandlerBox& box = GetInfoHandlerBox();
  return StartPatientTransfer(request, destination, move, &box);
}

bool HPatientExamPanel::Backup() {
  if (!CanBackup()) return false;
  const std::string& own = PatientDataSettings::Instance().patientDataFolder;
  const std::string& folder = m_handle->GetArchives()->GetFolder();
  // Neither the machine's own drive nor the records' drive is offered.
  std::string excluded = own.substr(0, 1);
  // Drive letters are compared without case, and a letter is added only when it differs. Own data
  // on "D:\" with records on "E:\" gives "DE"; records on "d:\" leave it at "D". The casts keep
  // toupper from getting a negative char, which it does not accept.
  if (!folder.empty() && std::toupper(static_cast<unsigned char>(folder[0])) !=
                             std::toupper(static_cast<unsigned char>(excluded.empty() ? 0 : excluded[0])))
    excluded += folder[0];
  HPatientArchiveDlg dialog(folder, excluded);
  // Only a confirmed destination goes on, and only that is remembered for next time. Cancelling
  // returns false with the stored choice unchanged.
  if (dialog.DoModal() != HPatientArchiveDlg::kBackupResult || dialog.GetDestination().empty()) return false;
  HPatientArchiveDlg::SetLastDestination(dialog.GetDestination());
  if (HPatientArchiveDlg::GetDicomFormat()) {
    // The exams as a DICOM file-set at the drive's root.
    std::vector<HPatientQueryRecord> exams;
    for (int32_t series : SelectedSeries())
      exams.push_back(MakeQueryRecord(GetExam(series), m_handle->GetArchives()->GetFolder()));
    // This way out is an export only: the choice to remove exams from their former place is not
    // consulted, so they stay in the archive. If the DICOM part is absent or not available, the
    // result is false.
    HDicomAppInterface* dicom = HDicomAppInterface::GetInstance();
    return dicom && dicom->IsAvailable() &&
           dicom->ExportToMedia(exams, dialog.GetDestination(), HPatientArchiveDlg::GetAttachViewer());
  }
  // Only the drive letter of the destination counts here; the archive folder on that drive is
  // worked out from it. The remove choice turns the copy into a move.
  return QueueTransfer(GetArchivesFolderOfDrive(dialog.GetDestination()[0]), HPatientArchiveDlg::GetRemoveFromFormer());
}

bool HPatientExamPanel::Restore() {
  // The table refuses the system archive as a source, so exams are not restored onto themselves,
  // and it also refuses a copy of the running exam. Passing false for the move leaves the medium's
  // exams where they are.
  return CanRestore() && QueueTransfer(PatientDataSettings::Instance().patientDataFolder, false);
}

// Turns the tree view's notices into the panel's own, so that the dialog has to know only those.
// They are sent on asynchronously, which lets the list finish its own handling before a review
// opens over it.
void HPatientExamPanel::OnChildMail(HChildMessage& record) {
  // The list's notices: a row opened again, another row, no row.
  const int32_t notice = record.mailId;
  if (notice == TV_ACTIVATED) {
    NotifyParentAsync(kReviewNotify, 0, 0);
    return;
  }
  if (notice == TV_ROW_SELECTED || notice == TV_CLICK_BELOW_ROWS) {
    NotifyParentAsync(kSelectionNotify, 0, 0);
    return;
  }
  HPanelCtrl::OnChildMail(record);
}

// ------------------------------------------------------------ data source

namespace {
// One query shared by all drive panels, empty until SetCapacityQuery fills it. Keeping it inside a
// function means it is constructed on first use, whatever the order in which static objects are
// set up.
HDriverPanel::CapacityQuery& CapacityOverride() {
  static HDriverPanel::CapacityQuery query;
  return query;
}

// Sizes of a drive, from the query set by SetCapacityQuery if there is one, else from the patient
// manager, which is given a root path: 'D' becomes "D:\".
bool DiskCapacity(char drive, uint32_t& total, uint32_t& available) {
  if (CapacityOverride()) return CapacityOverride()(drive, total, available);
  const char root[] = {drive, ':', '\\', 0};
  return GetPatientManagerInterface().GetDriveSpace(root, total, available);
}
}  // namespace

HDriverPanel::HDriverPanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h)
    : HPanelCtrl(parent, id, x, y, w, h) {
  CreateChildMailQueue(8);
  SetFocusable();
}

HDriverPanel::~HDriverPanel() = default;

// Applies to every panel and to QueryDriveCapacity from the next call on, until it is set again.
// An empty query brings back the real drive sizes.
void HDriverPanel::SetCapacityQuery(CapacityQuery query) { CapacityOverride() = std::move(query); }

bool QueryDriveCapacity(char drive, uint32_t& total, uint32_t& available) {
  return DiskCapacity(drive, total, available);
}

void HDriverPanel::Setup(HPatientDrvComboBox* drives, HLabel* percent, HProgressCtrl* bar) {
  m_drives = drives;
  m_percent = percent;
  m_bar = bar;
  // The machine's own patient data drive, listed first.
  const PatientDataSettings& settings = PatientDataSettings::Instance();
  // Only the letter is kept: a data folder of "D:\Patients" gives "D". It is both the first source
  // shown and the one the panel falls back to when a medium goes away.
  if (!settings.patientDataFolder.empty()) m_dataDrive = settings.patientDataFolder.substr(0, 1);
  m_source = m_dataDrive;
  // The controls may be null. Without the drive box the source is still set, and UpdateCapacity
  // tests the bar and the label one by one.
  if (!m_drives) return;
  m_drives->SetLeadingEntry(m_dataDrive + ":", m_dataDrive[0]);
  m_drives->SelectDrive(m_source);
}

// Makes a drive the source and tells the dialog. The notice goes out even for the same drive, with
// its data saying whether the letter changed ("d" after "D" has not), because choosing a drive
// again is how a newly inserted disc gets listed. m_source is set first, as the dialog reads it
// when the notice arrives.
void HDriverPanel::ChooseSource(const std::string& source) {
  const bool changed = CompareNoCase(source.c_str(), m_source.c_str()) != 0;
  m_source = source;
  UpdateCapacity(m_source);
  NotifyParentAsync(kSourceChangedNotify, 0, changed ? 1 : 0);
}

void HDriverPanel::OnChildMail(HChildMessage& record) {
  if (record.senderId != HAmbreloDialog::kDriveComboId || !m_drives) {
    HPanelCtrl::OnChildMail(record);
    return;
  }
  switch (record.mailId) {
    case COMBO_MAIL_CHOSEN: {
      // A letter of 0 means that the box has no drive at that entry, and the source stays as it
      // is.
      const char letter = m_drives->LetterAt(m_drives->GetCurSel());
      if (letter) ChooseSource(std::string(1, letter));
      return;
    }
    case HPatientDrvComboBox::kDrivesChangedNotify: {
      // The drive shown went away: the box chose the machine's own drive.
      if (record.param != 1) return;
      // The low byte of the data is the letter the box now shows. When it is 0, the machine's own
      // data drive is taken.
      const char letter = static_cast<char>(record.data & 0xFF);
      ChooseSource(letter ? std::string(1, letter) : m_dataDrive);
      return;
    }
    case HPatientDrvComboBox::kMediumNotify: {
      // The disc of the drive shown was taken out: its archive is gone, so
      // the machine's own drive is listed instead; a disc put in changes
      // nothing until the user chooses that drive again.
      const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(record.data & 0xFF)));
      if (record.param == 0 && !m_source.empty() && std::toupper(static_cast<unsigned char>(m_source[0])) == letter)
        ChooseSource(m_dataDrive);
      return;
    }
    default: HPanelCtrl::OnChildMail(record); return;
  }
}

// Shows how full a drive is and returns whether its sizes could be read. On failure, or with a
// total of 0, bar and label keep their last values, which also keeps the division below from
// dividing by zero.
bool HDriverPanel::UpdateCapacity(const std::string& source) {
  if (source.empty()) return false;
  uint32_t total = 0, available = 0;
  const bool ok = DiskCapacity(source[0], total, available);
  if (!ok || total == 0) return ok;
  // With a total of 500 and 125 available, used is 375 / 500 = 0.75, shown as a bar at 75 and
  // "75%". The min keeps the unsigned subtraction from wrapping round when a drive reports more
  // available than total.
  const float used = static_cast<float>(total - std::min(available, total)) / static_cast<float>(total);
  if (m_bar) {
    // The bar is filled by one step, so it is reset first; otherwise repeated calls would add up.
    // The step cuts off decimals while the label rounds, so 75.6 shows as 75 on the bar and "76%"
    // in the text.
    m_bar->Reset(100);
    m_bar->SetRange(100);
    m_bar->StepBy(static_cast<int32_t>(used * 100));
    m_bar->SetProgressText(nullptr);
  }
  if (m_percent) {
    char text[16];
    std::snprintf(text, sizeof text, "%.0f%%", static_cast<double>(used * 100));
    m_percent->SetText(text);
  }
  return ok;
}

// ------------------------------------------------------------ the dialog

namespace {
// Place, caption and focus number of one button. BuildLayout turns each entry into a control, and
// the captions are passed through Translate, so they are keys for the translation and not final
// texts.
struct ButtonPlace {
  int32_t id;
  int32_t x, y, w, h;
  const char* text;
  // Handed to SetFocusIndex. The numbers here and those given directly in BuildLayout (8, 10, 11,
  // 12, 20, 22 and 29) do not repeat, and a new button needs a free one.
  int32_t focus;
};
// The dialog's own buttons.
const ButtonPlace kBrowserButtons[] = {
    {HAmbreloDialog::kReviewId, 775, 690, 103, 38, "Review#01", 27},
    {HAmbreloDialog::kExitId, 900, 690, 103, 38, "Exit", 30},
    {HAmbreloDialog::kInfoId, 20, 690, 103, 38, "Info#01", 16},
    {HAmbreloDialog::kDeleteId, 522, 690, 103, 38, "Delete", 21},
    {HAmbreloDialog::kReportButtonId, 144, 690, 103, 38, "Report", 17},
    {HAmbreloDialog::kBackupId, 269, 690, 103, 38, "Backup", 18},
    {HAmbreloDialog::kRestoreId, 395, 690, 103, 38, "Restore", 19},
    {HAmbreloDialog::kActivateId, 760, 60, 125, 38, "Activate Exam", 26},
    {HAmbreloDialog::kNewExamId, 460, 60, 125, 38, "New Exam", 25},
    {HAmbreloDialog::kContinueId, 610, 60, 125, 38, "Continue Exam", 28},
};
// The list's soft keys: what each sends and the button whose state it
// shows (0: usable whenever exams are chosen).
struct SoftKey {
  // The function's id in the item catalogue, and the mail that a press sends to this dialog, where
  // OnMail takes it.
  int32_t function, mail;
  const char* caption;
  // Besides 0 and real button ids it can hold kBinHoldsItems or kAlwaysUsable. UpdateButtons tests
  // those two before it looks for a button, so they must not equal the id of one.
  int32_t button;
};
// The first row holds what the rocker keys under its five first places
// press most; Activate and Continue wait on the next page.
const SoftKey kSoftKeys[] = {
    {HAmbreloDialog::kInfoFunction, HAmbreloDialog::kInfoMail, "Info#01", HAmbreloDialog::kInfoId},
    {HAmbreloDialog::kReportFunction, HAmbreloDialog::kReportMail, "Report", HAmbreloDialog::kReportButtonId},
    {HAmbreloDialog::kReviewFunction, HAmbreloDialog::kReviewKeyMail, "Review#01", HAmbreloDialog::kReviewId},
    {HAmbreloDialog::kSendToFunction, HAmbreloDialog::kSendToMail, "Send To", 0},
    {HAmbreloDialog::kNewExamFunction, HAmbreloDialog::kNewExamMail, "New Exam", HAmbreloDialog::kNewExamId},
    {HAmbreloDialog::kExitFunction, HAmbreloDialog::kCloseMail, "Exit", HAmbreloDialog::kExitId},
    {HAmbreloDialog::kActivateFunction, HAmbreloDialog::kActivateMail, "Activate Exam", HAmbreloDialog::kActivateId},
    {HAmbreloDialog::kContinueFunction, HAmbreloDialog::kContinueMail, "Continue Exam", HAmbreloDialog::kContinueId},
    {HAmbreloDialog::kRecycleBinFunction, HPatientApp::kRecycleBinMail, "Recycle Bin", HAmbreloDialog::kBinHoldsItems},
    {HAmbreloDialog::kTaskManagementFunction, HPatientApp::kTaskManagementMail, "Task Management",
     HAmbreloDialog::kAlwaysUsable},
    {HAmbreloDialog::kQueryRetrieveFunction, HAmbreloDialog::kQueryRetrieveMail, "Query/Retrieve", 0},
};
// Its fixed data and parameter go with the item's mail.
constexpr int32_t kFixedMailKind = 6;

// The keys the list takes while it is open: itself, Info, Review, Report.
const int32_t kBrowserKeyMails[] = {HAmbreloDialog::kPatientListMail, HPatientInfoInputDialog::kAcceptMail,
                                    HAmbreloDialog::kReviewMail, REPORT_MAIL_KEY};
// What a backup, restore or move changed in an archive.
const int32_t kTransferMails[] = {PATIENT_MAIL_EXAMS_CHANGED, PATIENT_MAIL_EXAMS_DELETED, PATIENT_MAIL_EXAM_ADDED};
}  // namespace

HAmbreloDialog::HAmbreloDialog(int32_t x, int32_t y, int32_t w, int32_t h)
    : HPatientBaseDialog(kObjectId, x, y, w, h, kOwnItem) {
  // The destructor walks the same two arrays to unsubscribe, so a mail added to either array is
  // covered at both ends.
  for (int32_t mail : kBrowserKeyMails) SubscribeMail(mail, ANY_SENDER);
  for (int32_t mail : kTransferMails) SubscribeMail(mail, ANY_SENDER);
  // The keys that open the patient screens stay usable while the list runs,
  // and so do Freeze and B for the picture behind it.
  const int32_t keep[] = {45062, 45059, 45066, 44983, 53305, 53752, kFreezeItem, kBModeItem};
  SetModalMailFilter(keep, static_cast<int32_t>(std::size(keep)), true);
  BuildLayout();
  BuildSoftKeys();
}

void HAmbreloDialog::BuildSoftKeys() {
  // The running dialog lends them to the catalogue and keeps them usable.
  std::vector<HFuncItem> items;
  std::vector<int32_t> ids;
  for (const SoftKey& k : kSoftKeys) {
    HFuncItem item;
    // The item carries the dialog's object id as receiver together with the key's mail, so a press
    // comes back through OnMail and not as a button click.
    item.Set(k.function, kFixedMailKind, 0, kObjectId, k.mail, 0, 0, 0, Translate(k.caption), 0, "", 0);
    items.push_back(item);
    ids.push_back(k.function);
  }
  // The items themselves are handed over before the list of ids that refers to them.
  SetFuncItems(items);
  SetSoftKeys(ids);
}

void HAmbreloDialog::Show() {
  // The states are worked out before the dialog appears, so it does not come up with buttons left
  // over from an earlier selection.
  UpdateButtons();
  HPatientBaseDialog::Show();
}

HAmbreloDialog::~HAmbreloDialog() {
  for (int32_t mail : kBrowserKeyMails) UnsubscribeMail(mail, ANY_SENDER);
  for (int32_t mail : kTransferMails) UnsubscribeMail(mail, ANY_SENDER);
}

// Creates all controls at fixed places and only then ties them together. The exam panel is set up
// last, with the address of m_handle, which may still be empty; OpenDataSource attaches the
// archive and fills the list.
void HAmbreloDialog::BuildLayout() {
  SetWidth(kWidth);
  SetHeight(kHeight);
  SetTitle(Translate("Patient List"));
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  m_examPanel = new HPatientExamPanel(this, kExamPanelId, 10, 110, 1001, 561);
  m_examPanel->SetFocusIndex(11);
  auto* list = dynamic_cast<HNewTreeView*>(f->CreateByKind(m_examPanel, kExamListId, 0, 10, 991, 551, kNewTreeViewKind));
  if (list) {
    list->SetBorder(3, 1);
    list->SetFocusIndex(12);
  }
  // The panel's own small Send To and Query/Retrieve stay hidden: their
  // soft keys do what they would.
  struct SmallButton {
    int32_t id, x, y, w, h;
    const char* text;
    int32_t focus;
  };
  for (const SmallButton& b : {SmallButton{kPanelSendToId, 980, 210, 20, 16, "Send To", 20},
                               SmallButton{kQueryRetrieveId, 980, 240, 16, 16, "Query/Retrieve", 29}}) {
    // These two are not put into m_buttons, so GetButton does not find them and UpdateButtons
    // leaves them alone.
    HButton* button = f->CreateButton(m_examPanel, b.id, b.x, b.y, b.w, b.h);
    button->SetText(Translate(b.text));
    button->SetFocusIndex(b.focus);
    button->SetVisibleFlag(false);
    button->Hide();
  }
  // The search and the image list exist but are never shown here.
  m_queryPanel = f->CreatePanelCtrl(this, kQueryPanelId, 500, 86, 20, 20);
  m_imagePanel = f->CreatePanelCtrl(this, kImagePanelId, 0, 750, 21, 20);
  m_driverPanel = new HDriverPanel(this, kDriverPanelId, 10, 30, 391, 81);
  m_driverPanel->SetFocusIndex(8);
  HGroupBox* source = f->CreateGroupBox(m_driverPanel, kDataSourceBoxId, 0, 0, 391, 81);
  source->SetText(Translate("Data Source"));
  auto* drives = new HPatientDrvComboBox(source, kDriveComboId, 20, 30, 150, 40, 0, f);
  drives->SetFocusIndex(10);
  HLabel* percent = f->CreateLabel(source, kPercentId, 330, 50, 55, 21);
  HLabel* used = f->CreateLabel(source, kUsedCapacityId, 200, 25, 120, 20);
  used->SetText(Translate("Used Capacity"));
  HProgressCtrl* bar = f->CreateProgressCtrl(source, kCapacityBarId, 200, 50, 130, 20);
  m_driverPanel->Setup(drives, percent, bar);

  // A button with two captions: state true shows "Select All" and false shows "Deselect All". It
  // starts at true because nothing is chosen yet.
  auto* selectAll = new HBoolButton(this, kSelectAllId, 650, 690, 103, 38);
  selectAll->SetStateText(Translate("Select All"), true);
  selectAll->SetStateText(Translate("Deselect All"), false);
  selectAll->SetState(true);
  selectAll->SetFocusIndex(22);
  selectAll->SetEdgeVisible(4, true);
  m_buttons.push_back(selectAll);
  for (const ButtonPlace& b : kBrowserButtons) {
    HButton* button = f->CreateButton(this, b.id, b.x, b.y, b.w, b.h);
    button->SetText(Translate(b.text));
    button->SetFocusIndex(b.focus);
    m_buttons.push_back(button);
  }
  for (HGraphObject* hidden : {static_cast<HGraphObject*>(m_queryPanel), static_cast<HGraphObject*>(m_imagePanel)}) {
    if (!hidden) continue;
    hidden->SetShownFlag(false);
    hidden->Hide();
  }
  m_examPanel->MoveToFront();
  m_examPanel->Setup(list, &m_handle);
}

// Looks up one of the buttons kept in m_buttons, Select All included, and gives null for any other
// id. OnChildMail uses that null to tell the dialog's own buttons from other senders.
HButton* HAmbreloDialog::GetButton(int32_t id) const {
  for (HButton* b : m_buttons)
    if (b->GetObjectId() == id) return b;
  return nullptr;
}

namespace {
// The archive of the chosen drive: the machine's own, or the one a medium
// holds (browsed read-only when it is removable): a patient database or a
// DICOMDIR, the user choosing when it holds both; none when it holds
// neither, and nothing is made there.
HPatientArchives* SourceArchives(const std::string& source) {
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  const std::string& ownFolder = PatientDataSettings::Instance().patientDataFolder;
  // Drives are compared by letter without case, so "d" matches a data folder on "D:\". An empty
  // source, or a machine without a data folder, also ends in the current archive.
  if (source.empty() || ownFolder.empty() ||
      CompareNoCase(source.substr(0, 1).c_str(), ownFolder.substr(0, 1).c_str()) == 0)
    return manager->GetCurrentArchives(nullptr);
  const std::string folder = GetArchivesFolderOfDrive(source[0]);
  HFsObj fs;
  // The folder can count as an archive without holding the database file, so the two are asked
  // separately. In that case the browsing branch opens nothing and the marker check further down
  // decides.
  const bool database = fs.IsFileExist((folder + "\\" + HPatientArchives::kDatabaseName).c_str());
  const bool own = HPatientArchivesManager::IsArchivesFolder(folder);
  const bool dicom = HPatientArchivesManager::IsDicomDirDrive(source[0]);
  HPatientArchives* archives = nullptr;
  // The question comes up only when both kinds are present, since the tests before it cut it short
  // otherwise. Confirming takes the database; the other answer goes on to the DICOMDIR branch.
  if (own && (!dicom || GetInfoHandlerBox().Confirm(Translate("There are two kinds of data on the media, SFR/MFR and "
                                                              "DICOMDIR. Please confirm one format and open this file."),
                                                    Translate("Confirm"), "SFR/MFR", "DICOMDIR"))) {
    if (database) archives = manager->GetArchivesForBrowsing(folder.c_str(), &GetInfoHandlerBox());
  } else if (dicom) {
    archives = manager->GetDicomDirArchivesOfDrive(source[0], &GetInfoHandlerBox());
  }
  // A folder marked by the older "DBFILE.DBF" alone gets its database made
  // beside it on a hard disk; a removable medium is browsed and never
  // written, so there it lists nothing.
  if (!archives && !database && HPatientArchivesManager::HasOlderDatabaseMarker(folder) &&
      HDrvSymbol::Instance().GetDriveKind(source[0]) == DRIVE_HARD_DISK)
    archives = manager->GetArchives(folder.c_str(), &GetInfoHandlerBox());
  return archives;
}
}  // namespace

// Lists the chosen drive from scratch. The order matters: the archive is attached before the query
// that reads it, and the buttons come last because they depend on the rows, the selection and the
// running exam. A drive without an archive attaches null, and the button table then works with an
// empty list.
void HAmbreloDialog::OpenDataSource() {
  m_handle.Attach(SourceArchives(m_driverPanel->GetSource()));
  m_examPanel->LoadCurrentExams();
  m_examPanel->RunQuery(nullptr);
  if (m_examPanel->RowCount() > 0) m_examPanel->SelectRow(0);
  m_driverPanel->UpdateCapacity(m_driverPanel->GetSource());
  UpdateButtons();
}

// Brings buttons and soft keys in line with the present selection. It is called after everything
// that can change the rows, the selection or the running exam, and it touches only controls whose
// state differs.
void HAmbreloDialog::UpdateButtons() {
  const HExamButtonFacts facts = m_examPanel->ButtonFacts();
  for (const HButtonState& state : ExamButtonStates(facts))
    if (HButton* b = GetButton(state.id); b && b->IsOwnEnabled() != state.enabled) b->SetEnabled(state.enabled);
  // An empty list has nothing to deselect, so the button goes back to its "Select All" caption.
  if (facts.rows == 0)
    if (auto* all = dynamic_cast<HBoolButton*>(GetButton(kSelectAllId))) all->SetState(true);
  // The soft keys show what their buttons allow.
  for (const SoftKey& k : kSoftKeys) {
    const bool on = k.button == kBinHoldsItems  ? BinHoldsItems()
                    : k.button == kAlwaysUsable ? true
                    : k.button                  ? IsButtonEnabled(k.button)
                                                : facts.selected > 0;
    HFuncItem item;
    GetFuncItemCatalog().Find(item, k.function);
    // A function that the catalogue does not know comes back with another id and is passed over.
    // Otherwise a key is left alone if it is already right: a masked key that should be on
    // compares false with true, so the mail goes out with 0 to unmask it.
    if (item.id != k.function || ((item.flags & FUNC_FLAG_MASKED) == 0) == on) continue;
    SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, on ? 0 : 1, k.function);
  }
}

bool HAmbreloDialog::BinHoldsItems() const {
  HPatientArchives* archives = m_handle.GetArchives();
  // HasRecycleBin is asked first because the bin is used through its pointer right after; an
  // archive without one counts as empty.
  return archives && archives->HasRecycleBin() && archives->GetRecycleBin()->HasItems();
}

void HAmbreloDialog::ShowRecycleBin() {
  if (!BinHoldsItems()) return;
  HideDialog();
  // The same mail number that the soft key sent here goes on to the patient application. SendMail
  // returns only once it has been handled, so the list comes back after the bin has closed.
  SendMail(HPatientApp::kObjectId, HPatientApp::kRecycleBinMail, 0, 0);
  ShowDialog();
  // What came back is listed again.
  m_examPanel->RunQuery(nullptr);
  UpdateButtons();
}

// An id without a button counts as not enabled, so the keys that ask here do nothing for it.
bool HAmbreloDialog::IsButtonEnabled(int32_t id) const {
  HButton* b = GetButton(id);
  return b && !b->IsDisabled();
}

// Appends to the caller's list and does not clear it. The texts are set only when a review ends by
// opening a file: patient, study and series numbers, then the file.
void HAmbreloDialog::GetResultTexts(std::vector<std::string>& out) const {
  out.insert(out.end(), m_resultTexts.begin(), m_resultTexts.end());
}

// Runs the review over the chosen exams and acts on how it ended: the dialog closes with the file
// to open, with a cancel, or for another exam, or the list comes back. On the closing paths it
// stays hidden, and only the last one calls ShowDialog.
void HAmbreloDialog::ReviewExams() {
  HExamSelection chosen;
  if (m_examPanel->GetListManager()->GetSelectedExams(chosen) == 0) return;
  HReviewRequest request;
  // Copied, so that the request does not depend on the rows behind the pointers while the review
  // runs.
  for (const HExamNodeData* exam : chosen.exams) request.exams.push_back(*exam);
  HideDialog();
  HImgReviewDialog review(request, &m_handle);
  // Points to a local object, so it is valid only while DoModal runs and has to be cleared
  // straight afterwards.
  m_review = &review;
  const intptr_t result = review.DoModal();
  m_review = nullptr;
  if (result == HImgReviewDialog::kOpenResult && m_handle.IsDefault() && review.GetChosenExam()) {
    const HExamNodeData& exam = *review.GetChosenExam();
    m_resultTexts = {std::to_string(exam.TAG_PatientIndex), std::to_string(exam.TAG_StudyIndex),
                     std::to_string(exam.TAG_SeriesIndex), review.GetChosenFile()};
    OnOK();
    return;
  }
  if (result == DIALOG_CANCEL) {
    OnCancel();
    return;
  }
  // The review registered a new exam (posted already), or ended the running
  // exam for the one it chose: the list gives way as its own keys would.
  if (result == HImgReviewDialog::kNewExamResult) {
    EndDialog(kNewExamResult);
    return;
  }
  if (result == HImgReviewDialog::kActivateResult && review.GetChosenExam()) {
    // The chosen exam belongs to the review, which goes away at the end of this method, so it is
    // copied into m_selection before the dialog ends.
    m_selection = *review.GetChosenExam();
    EndDialog(kActivateResult);
    return;
  }
  // Back to the list: what the review deleted is gone from it.
  if (review.FilesChanged()) {
    m_examPanel->RunQuery(nullptr);
    if (m_examPanel->RowCount() > 0) m_examPanel->SelectRow(0);
  }
  UpdateButtons();
  ShowDialog();
}

// Ends the running exam and closes the list with the given code. The chosen exam is copied first,
// while the list and archive are still as the user saw them. Only an answer of 1 means that the
// exam has ended; with any other the list stays open.
void HAmbreloDialog::EndWithCurrentExam(intptr_t code) {
  const int32_t series = m_examPanel->CurrentSeries();
  if (series <= 0) return;
  m_selection = m_examPanel->GetExam(series);
  if (SendMail(kPatientAppObjectId, kPatientExamOperationMail, kEndCurrentExam, 0) == 1) EndDialog(code);
}

void HAmbreloDialog::ActivateExam() {
  // The status is read again at this moment, so an exam that changed since the button was enabled
  // is not activated. ContinueExam relies on the same check.
  if (m_examPanel->CanActivate()) EndWithCurrentExam(kActivateResult);
}

void HAmbreloDialog::ContinueExam() {
  if (m_examPanel->CanContinue()) EndWithCurrentExam(kContinueResult);
}

namespace {
// A heap record for the patient application, which frees it.
void PostNewExam(const HPatientRecord* record) {
  // PostMail returns before the receiver has run, so the address of a local record would be
  // dangling by then. A null record stands for the anonymous exam.
  HObject sender;
  sender.PostMail(kPatientAppObjectId, kPatientExamOperationMail, HAmbreloDialog::kNewExamOperation,
                  reinterpret_cast<intptr_t>(record ? new HPatientRecord(*record) : nullptr));
}
}  // namespace

// Registers a new exam for the patient of an existing one and returns the registration dialog's
// result. The archive must not be null, and the running exam has to be ended before the call,
// because both OK and Cancel post an exam to follow it. Any other result posts nothing, and the
// caller has to deal with it.
intptr_t RegisterNewExamOf(HPatientArchives* archives, const HExamNodeData& exam) {
  // The animal as the archive has it; the exam is a new one.
  HPatientRecord record;
  archives->LoadBasic(exam.TAG_PatientIndex, record);
  HDate today;
  GetCurrentDate(today);
  int32_t value = 0, unit = 0;
  // The age is worked out from the birth date for today. Without a birth date, or when no age
  // comes out of it, the fields are left alone.
  if (record.basic->TAG_Birth > 0 && AgeFromBirthDate(record.basic->TAG_Birth, today, value, unit)) {
    record.study->TAG_PatientsAgeValue = value;
    record.study->TAG_PatientsAgeUnit = unit;
  }
  // There may be no operator name, and a null pointer must not be assigned to the string, so the
  // field is set only when there is one.
  if (const char* user = HPatientSessionManager::OperatorName()) record.series->TAG_Operator = user;
  intptr_t result = DIALOG_CANCEL;
  HPatientRecord edited;
  {
    // The inner block destroys the dialog before the new exam is posted; the edited record is
    // copied out in time.
    HPatientInfoInputDialog registration(&record, archives->GetFolder().c_str(), 0, 0, HAmbreloDialog::kWidth,
                                         HAmbreloDialog::kHeight);
    result = registration.DoModal();
    edited = registration.GetRecord();
  }
  // The running exam has ended: without a new one the anonymous exam follows.
  if (result == DIALOG_OK || result == DIALOG_CANCEL) PostNewExam(result == DIALOG_OK ? &edited : nullptr);
  return result;
}

void HAmbreloDialog::NewExam() {
  HPatientArchives* archives = m_handle.GetArchives();
  const int32_t series = m_examPanel->CurrentSeries();
  // All conditions are checked before the next line, since ending the running exam cannot be taken
  // back here.
  if (!archives || !m_handle.IsDefault() || series <= 0) return;
  if (SendMail(kPatientAppObjectId, kPatientExamOperationMail, kEndCurrentExam, 0) != 1) return;
  HideDialog();
  m_selection = m_examPanel->GetExam(series);
  const intptr_t result = RegisterNewExamOf(archives, m_selection);
  // OK and Cancel both close the list, because a new or an anonymous exam has been posted by then.
  // With any other result the running exam is read anew and the list returns.
  if (result == DIALOG_OK || result == DIALOG_CANCEL) {
    EndDialog(kNewExamResult);
    return;
  }
  m_examPanel->LoadCurrentExams();
  m_examPanel->RunQuery(nullptr);
  UpdateButtons();
  ShowDialog();
}

// Shows an exam's record and returns true only if another exam was begun from it, in which case
// the calling screen should close. False covers the rest: a record that could not be loaded, a
// cancel, a view without editing, and changes that were stored.
bool ShowExamRecord(HPatientArchives* archives, const HExamNodeData& exam, bool editable) {
  HPatientRecord record;
  if (!archives->LoadRecord(exam.TAG_PatientIndex, exam.TAG_StudyIndex, exam.TAG_SeriesIndex, record)) return false;
  intptr_t result = DIALOG_CANCEL;
  HPatientRecord edited;
  {
    HPatientInfoInputDialog registration(&record, archives->GetFolder().c_str(), 0, 0, HAmbreloDialog::kWidth,
                                         HAmbreloDialog::kHeight);
    registration.SetEditingAllowed(editable);
    result = registration.DoModal();
    edited = registration.GetRecord();
  }
  if (result != DIALOG_OK || !editable) return false;
  // The series number tells the two cases apart: opened with 57 and returned with 57, the record
  // was edited and is stored; returned with another number, it is a new exam.
  if (edited.series->TAG_SeriesIndex != exam.TAG_SeriesIndex) {
    // The dialog began another exam (its New Patient or New Exam): it runs
    // from now on, and the screen that asked gives way to it.
    PostNewExam(&edited);
    return true;
  }
  HObject sender;
  // A local record can be passed by address here, unlike in PostNewExam, because SendMail has
  // finished with it when it returns.
  sender.SendMail(kPatientAppObjectId, PATIENT_MAIL_CURRENT_RECORD, HPatientApp::kStoreRecord,
                  reinterpret_cast<intptr_t>(&edited));
  return false;
}

void HAmbreloDialog::ShowInfo() {
  HPatientArchives* archives = m_handle.GetArchives();
  const int32_t series = m_examPanel->CurrentSeries();
  if (!archives || series <= 0) return;
  const HExamNodeData exam = m_examPanel->GetExam(series);
  // Only the exam running on the machine can be edited. The archive is tested as well, because an
  // exam on another drive can have the same series number.
  const bool editable = m_handle.IsDefault() && series == m_examPanel->GetActiveSeries();
  HideDialog();
  if (ShowExamRecord(archives, exam, editable)) {
    EndDialog(kNewExamResult);
    return;
  }
  m_examPanel->LoadCurrentExams();
  m_examPanel->RunQuery(nullptr);
  // The query may have moved the exam to another row, so it is found again by its series. If it is
  // no longer listed, no row is chosen here.
  const int32_t row = m_examPanel->RowOfSeries(series);
  if (row >= 0) m_examPanel->SelectRow(row);
  UpdateButtons();
  ShowDialog();
}

void ShowArchivedReport(HPatientArchives* archives, const HExamNodeData& exam, bool current) {
  const int32_t series = exam.TAG_SeriesIndex;
  // A stored exam needs measurements in its history, and an archive without an exam table counts
  // as having none. For the current exam the check is skipped.
  if (!current && !(archives->GetExamTable() && archives->GetExamTable()->HasHistoryMeasurements(0, series))) {
    GetInfoHandlerBox().ShowMessage(Translate(HPatientExamPanel::kNoReport), Translate("Warning"));
    return;
  }
  // The request is an array of pointers into these strings, so they have to live until SendMail
  // returns. There are five of them, and REPORT_ARCHIVED_TEXTS must not be larger, or the loop
  // would read past the end.
  const std::string texts[] = {std::to_string(exam.TAG_PatientIndex), std::to_string(exam.TAG_StudyIndex),
                               std::to_string(series), archives->GetFolder(), std::to_string(exam.TAG_ExamMode)};
  const char* request[REPORT_ARCHIVED_TEXTS];
  for (int32_t i = 0; i < REPORT_ARCHIVED_TEXTS; ++i) request[i] = texts[i].c_str();
  HObject sender;
  sender.SendMail(MEAS_MANAGER_OBJECT_ID, REPORT_MAIL_ARCHIVED, REPORT_ARCHIVED_TEXTS, reinterpret_cast<intptr_t>(request));
}

void HAmbreloDialog::ShowReport() {
  const std::vector<int32_t> chosen = m_examPanel->SelectedSeries();
  HPatientArchives* archives = m_handle.GetArchives();
  // The report runs inside this call, so m_reportRunning stays set for as long as it is open and
  // keeps a second one from starting on top of it.
  if (chosen.size() != 1 || !archives || m_reportRunning) return;
  const int32_t series = chosen.front();
  // The machine's own exam has its report in its running data, stored or not.
  const bool current = series == m_examPanel->GetActiveSeries() || series == m_examPanel->GetPausedSeries();
  // A source of its own is used, so the record passed on by reference does not depend on the exam
  // panel's source while the report is open.
  HExamListSource source(archives);
  m_reportRunning = true;
  ShowArchivedReport(archives, source.GetExam(series), current);
  m_reportRunning = false;
}

// The common end of mouse clicks and of the soft keys in the table of OnMail. It does not test
// whether the button is enabled; the soft key path does that before calling.
void HAmbreloDialog::OnButtonClick(int32_t id) {
  switch (id) {
    case kReviewId: ReviewExams(); return;
    case kReportButtonId: ShowReport(); return;
    case kExitId: OnCancel(); return;
    case kSelectAllId: {
      auto* all = dynamic_cast<HBoolButton*>(GetButton(kSelectAllId));
      // The button has flipped already: showing "Deselect All" now means
      // everything was chosen.
      m_examPanel->SelectAll(all && !all->GetState());
      UpdateButtons();
      return;
    }
    case kDeleteId:
      m_examPanel->DeleteExams();
      UpdateButtons();
      return;
    case kBackupId: m_examPanel->Backup(); return;
    case kRestoreId: m_examPanel->Restore(); return;
    case kInfoId: ShowInfo(); return;
    case kActivateId: ActivateExam(); return;
    case kNewExamId: NewExam(); return;
    case kContinueId: ContinueExam(); return;
    case kPanelSendToId: m_examPanel->SendTo(); return;
    case kQueryRetrieveId: QueryRetrieve(); return;
    default: break;
  }
}

void HAmbreloDialog::OnBroadcast(HMessage& record) {
  if (record.mailId == PATIENT_MAIL_FILE_SAVED) {
    // A file saved into the machine's exam: its counts and the disk follow.
    m_driverPanel->UpdateCapacity(m_driverPanel->GetSource());
    // The running exam comes first and the paused one is used only without it. RefreshRow ignores
    // a series that is not listed.
    const int32_t running = m_examPanel->GetActiveSeries() > 0 ? m_examPanel->GetActiveSeries()
                                                                : m_examPanel->GetPausedSeries();
    if (running > 0) m_examPanel->RefreshRow(running);
    return;
  }
  HPatientBaseDialog::OnBroadcast(record);
}

void HAmbreloDialog::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kReviewMail:
      // The key sends its mail whatever the button looks like, so the state is tested here. The
      // mail is marked handled even if the button is disabled, so a press without effect does not
      // travel on.
      if (HButton* review = GetButton(kReviewId); review && !review->IsDisabled()) ReviewExams();
      MarkHandled(record);
      return;
    case REPORT_MAIL_KEY:
      // The open report closes on its own key.
      if (m_reportRunning) break;
      if (HButton* report = GetButton(kReportButtonId); report && !report->IsDisabled()) ShowReport();
      MarkHandled(record);
      return;
    case HPatientInfoInputDialog::kAcceptMail:
      if (IsButtonEnabled(kInfoId)) ShowInfo();
      MarkHandled(record);
      return;
    case kPatientListMail:
      OnCancel();
      MarkHandled(record);
      return;
    case kSendToMail:
      m_examPanel->SendTo();
      return;
    case kQueryRetrieveMail:
      // Marked before the call and not after it, since QueryRetrieve runs a modal screen and
      // returns only when that has closed.
      MarkHandled(record);
      QueryRetrieve();
      return;
    case PATIENT_MAIL_EXAMS_CHANGED:
    case PATIENT_MAIL_EXAMS_DELETED:
    case PATIENT_MAIL_EXAM_ADDED: {
      // The list follows what a transfer did to the archive it shows.
      const auto* request = reinterpret_cast<const HPatientTransRequest*>(record.data);
      // These mails arrive from any sender and for any archive, so the folder decides, compared
      // without case. A transfer from another archive leaves this list alone.
      if (request && m_handle.GetArchives() && CompareNoCase(request->folder.c_str(), m_handle.GetFolder().c_str()) == 0) {
        m_examPanel->FollowTransfer(record.mailId, request->exams);
        UpdateButtons();
      }
      return;
    }
    case kCloseMail:
      OnCancel();
      return;
    case HPatientApp::kRecycleBinMail:
      ShowRecycleBin();
      return;
    case HPatientApp::kTaskManagementMail:
      // Over the list, which shows what the tasks changed afterwards.
      HideDialog();
      SendMail(HPatientApp::kObjectId, HPatientApp::kTaskManagementMail, 0, 0);
      ShowDialog();
      m_examPanel->RunQuery(nullptr);
      UpdateButtons();
      return;
    default: break;
  }
  // The soft keys of the buttons act as their buttons do, and only when those can.
  static constexpr struct {
    int32_t mail, button;
  } kKeyButtons[] = {{kInfoMail, kInfoId},         {kReportMail, kReportButtonId}, {kReviewKeyMail, kReviewId},
                     {kNewExamMail, kNewExamId},   {kActivateMail, kActivateId},   {kContinueMail, kContinueId}};
  for (const auto& k : kKeyButtons) {
    if (record.mailId != k.mail) continue;
    // A key whose button is disabled does nothing, and its mail still ends here.
    if (IsButtonEnabled(k.button)) OnButtonClick(k.button);
    return;
  }
  HPatientBaseDialog::OnMail(record);
}

void HAmbreloDialog::OnChildMail(HChildMessage& record) {
  switch (record.mailId) {
    case WN_CLICK:
      // A click from a child that is not in m_buttons is left to the base class.
      if (GetButton(record.senderId)) {
        OnButtonClick(record.senderId);
        return;
      }
      break;
    case HPatientExamPanel::kDeleteFailedNotify:
    case HPatientExamPanel::kSelectionNotify:
      // A deletion changes the space on the drive as well as the selection, so both are brought up
      // to date. SelectRow and SelectAll end here too, through the same notice.
      m_driverPanel->UpdateCapacity(m_driverPanel->GetSource());
      UpdateButtons();
      return;
    case HPatientExamPanel::kReviewNotify:
      ReviewExams();
      return;
    case HDriverPanel::kSourceChangedNotify:
      // Another drive, or the same one chosen again: it is listed anew.
      OpenDataSource();
      return;
    default: break;
  }
  HPatientBaseDialog::OnChildMail(record);
}

void HAmbreloDialog::QueryRetrieve() {
  std::string patientId, studyUid;
  {
    // The inner block closes and destroys the screen before the list is queried. The two texts
    // stay empty unless a study was picked, and then the query alone decides what is shown.
    HQRDlg screen(nullptr, 0, 0);
    if (screen.DoModal() == HQRDlg::kPickedResult) screen.GetPickedStudy(patientId, studyUid);
  }
  // What a retrieve filed is listed; the list shows the archive it shows,
  // with the study picked on the screen (a retrieved study's local exam
  // carries its instance UID) chosen.
  m_examPanel->RunQuery(nullptr);
  if (!patientId.empty()) m_examPanel->SelectStudy(patientId, studyUid);
  UpdateButtons();
}
