/*
 * Shows the stored files of one exam at a time as a thumbnail grid beside a tree of the exams it
 * was given, and runs the review's commands on them. SelectExam sets m_exam, from which
 * GetChosenExam gives the record, then refills the grid, the title and the buttons. Clicks and
 * soft-key mails meet in OnButtonClick, and UpdateButtons works out again which commands fit after
 * a change. Opening a file, going to the patient list or activating an exam just ends the dialog
 * with a result code; the creator reads GetChosenFile and GetChosenExam and does the rest.
 */
#include "zivudid/application/patient/HImgReviewDialog.h"

#include <algorithm>
#include <unordered_set>

#include "zivudid/application/patient/HImageListWindow.h"
#include "zivudid/application/patient/HSendToDialog.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/ui/HInfoHandlerBox.h"
#include "zivudid/framework/commontool/ui/HThumbCtrl.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/framework/commontool/tasks/HUserConvention.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HNewListView.h"
#include "zivudid/component/patient/HStudyTreeViewMng.h"
#include "zivudid/framework/widgets/HTreeView.h"
#include "zivudid/framework/widgets/HTreeViewMail.h"
#include "zivudid/framework/widgets/HTypedListCells.h"

namespace {
constexpr int32_t kReviewListKind = 48;
constexpr int16_t kGridIndent = 2;

struct ReviewButton {
  int32_t id;
  int32_t x, y, w, h;
  const char* text;
};
const ReviewButton kReviewButtons[] = {
    {HImgReviewDialog::kNewExamId, 30, 670, 110, 45, "New Exam"},
    {HImgReviewDialog::kActivateId, 0, 700, 21, 21, "Activate Exam"},
    {HImgReviewDialog::kOpenId, 170, 670, 110, 45, "Open"},
    {HImgReviewDialog::kPatientListId, 310, 670, 110, 45, "Patient List"},
    {HImgReviewDialog::kExitId, 880, 670, 110, 50, "Exit"},
    {HImgReviewDialog::kDeleteId, 600, 670, 110, 45, "Delete"},
    {HImgReviewDialog::kSendToId, 740, 670, 110, 45, "Send To"},
};

// Empty parts are skipped, so no leading or double space arises: "Rex", "" and "B" give "Rex B".
// The cut to 44 bytes comes last and covers the whole joined name; a shorter one passes unchanged.
std::string JoinedName(const HExamNodeData& exam) {
  std::string name;
  for (const std::string* part : {&exam.TAG_PatientsLastName, &exam.TAG_PatientsFirstName, &exam.TAG_PatientsMiName}) {
    if (part->empty()) continue;
    if (!name.empty()) name += ' ';
    name += *part;
  }
  return name.substr(0, 44);
}

// An exam's node: its date, then its type in parentheses when it has one.
std::string ExamNodeText(const HExamNodeData& exam) {
  std::string text = FormatDateString(exam.date);
  // "No type" is an empty text here, not a null pointer: the test below reads the first character
  // unchecked.
  const char* type = ExamTypeName(exam.TAG_ExamType);
  if (*type) text += std::string("(") + type + ")";
  return text;
}
}  // namespace

// The order matters: Build creates the thumbnails, SelectExam fills them with the first exam's
// files, and a file can be selected by name only after that. An empty request leaves m_exam at -1
// and the grid without files.
HImgReviewDialog::HImgReviewDialog(const HReviewRequest& request, HPatientArchivesAccess* handle)
    : HPatientBaseDialog(kObjectId, 0, 0, 1368, 768, kOwnItem), m_request(request), m_handle(handle) {
  for (int32_t mail : {HAmbreloDialog::kReviewMail, HAmbreloDialog::kPatientListMail})
    SubscribeMail(mail, ANY_SENDER);
  const int32_t keep[] = {45066, 45062, HAmbreloDialog::kFreezeItem, HAmbreloDialog::kBModeItem};
  SetModalMailFilter(keep, static_cast<int32_t>(std::size(keep)), true);
  Build();
  if (!m_request.exams.empty()) SelectExam(0);
  if (m_thumbs && !m_request.filePath.empty()) {
    // The grid is searched by bare file name, so the folder is cut off: "D:\a\b.img" gives
    // "b.img", and a path without a backslash is taken whole.
    const size_t cut = m_request.filePath.find_last_of('\\');
    m_thumbs->SelectByName(m_request.filePath.substr(cut == std::string::npos ? 0 : cut + 1).c_str());
  }
  // SelectByName may have changed the selection after SelectExam set the buttons, so they are
  // worked out once more.
  UpdateButtons();
}

HImgReviewDialog::~HImgReviewDialog() {
  for (int32_t mail : {HAmbreloDialog::kReviewMail, HAmbreloDialog::kPatientListMail})
    UnsubscribeMail(mail, ANY_SENDER);
  GetUserConvention().SetInt(kLayoutSetting, m_grid);
  // Both helpers were built on child widgets, m_thumbList and m_tree, and go before the base
  // class's destructor runs.
  m_thumbs.reset();
  m_history.reset();
}

// Lays out the widgets and leaves the grid empty; SelectExam fills it later. The size given to the
// base in the constructor is replaced here by kWidth and kHeight.
void HImgReviewDialog::Build() {
  SetWidth(kWidth);
  SetHeight(kHeight);
  SetTitle(Translate("Review#01"));
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  // The panel paints its ground: a screen hidden for this one leaves its
  // pixels behind it.
  auto* images = new HColorChangableWidget(this, kImagePanelId, 20, 60, 984, 601);
  images->SetBackColor(0x000000);
  m_thumbList = dynamic_cast<HNewListView*>(f->CreateByKind(images, kThumbListId, 0, 0, 722, 581, kReviewListKind));
  // If the factory gives no list of the expected type, m_thumbs stays null. That is why the other
  // methods test m_thumbs before they use it.
  if (m_thumbList) {
    m_thumbList->SetFocusIndex(3);
    m_thumbs = std::make_unique<HThumbCtrl>(m_thumbList);
    m_thumbs->SetSelectionMode(2);
    if (auto* area = dynamic_cast<HGraphObject*>(m_thumbList->GetParent() ? m_thumbList->GetParent()->GetParent() : nullptr))
      area->Show();
  }
  HPanelCtrl* history = f->CreatePanelCtrl(images, kHistoryPanelId, 730, 10, 251, 581);
  m_tree = f->CreateTreeView(history, kExamTreeId, 0, 0, 251, 511);
  m_history = std::make_unique<HPatientStudyTreeViewMng>(m_tree);
  m_history->SetRowTexts(&JoinedName, &ExamNodeText, true);
  m_history->InitTree(false);
  // The first exam listed is the one shown at first.
  const int32_t first = m_request.exams.empty() ? 0 : m_request.exams.front().TAG_SeriesIndex;
  for (const HExamNodeData& exam : m_request.exams) m_history->AddExam(exam, 0, first);
  m_history->ExpandPatients();
  if (m_tree) {
    m_tree->SetFocusIndex(1);
    m_tree->Show();
  }
  // Info and Report sit on the history panel, the buttons of kReviewButtons on the dialog itself.
  // All go into m_buttons, as GetButton, and through it UpdateButtons and OnMail, find nothing
  // else.
  for (const auto& [id, x, y, w, h, text] :
       {ReviewButton{kInfoId, 0, 530, 110, 44, "Info#01"}, ReviewButton{kReportId, 130, 530, 110, 44, "Report"}}) {
    HButton* b = f->CreateButton(history, id, x, y, w, h);
    b->SetText(Translate(text));
    m_buttons.push_back(b);
  }
  m_title = f->CreateLabel(this, kTitleId, 290, 25, 400, 30);
  m_selectAll = new HBoolButton(this, kSelectAllId, 450, 670, 110, 45);
  // State true offers "Select All" and false "Deselect All": the state names what the next press
  // will do.
  m_selectAll->SetStateText(Translate("Select All"), true);
  m_selectAll->SetStateText(Translate("Deselect All"), false);
  m_selectAll->SetState(true);
  m_buttons.push_back(m_selectAll);
  for (const ReviewButton& b : kReviewButtons) {
    HButton* button = f->CreateButton(this, b.id, b.x, b.y, b.w, b.h);
    button->SetText(Translate(b.text));
    m_buttons.push_back(button);
  }
  // The grid choice: the group tells the 1-based position of its radio,
  // which is the grid's own number.
  m_gridChoice = f->CreateGroupBox(this, kGridChoiceId, 20, 26, 250, 32);
  const struct {
    int32_t id, x;
    const char* text;
  } grids[] = {{kGrid1x1Id, 6, "1x1"}, {kGrid2x2Id, 86, "2x2"}, {kGrid4x4Id, 166, "4x4"}};
  for (const auto& g : grids) {
    HWidget* radio = f->CreateRadioButton(m_gridChoice, g.id, g.x, 1, 76, 30);
    radio->SetText(g.text);
    // The ids of the radios follow each other, so 32784, 32785 and 32786 give the focus places 1,
    // 2 and 3.
    radio->SetFocusIndex(g.id - kGrid1x1Id + 1);
  }
  images->MoveToFront();
  history->MoveToBack();
  // The grid the user chose last; the 2 x 2 one the first time.
  int32_t grid = kGrid2x2;
  // A stored number outside 1 to 3, say 7, is replaced by the 2 x 2 choice. SetGridLayout would
  // ignore it and leave the thumbnails without a layout.
  if (!GetUserConvention().GetInt(kLayoutSetting, grid) || grid < kGrid1x1 || grid > kGrid4x4) grid = kGrid2x2;
  SetGridLayout(grid);
}

void HImgReviewDialog::Show() {
  // The base shows the children, so the hiding below has to come after it. The hidden button stays
  // in m_buttons, where OnMail looks it up for the soft key.
  HPatientBaseDialog::Show();
  // Activate Exam is reached through its soft key only.
  if (HButton* activate = GetButton(kActivateId)) {
    activate->SetShownFlag(false);
    activate->Hide();
  }
}

// Null for an id that is not in m_buttons, such as the grid radios, so callers test the answer.
HButton* HImgReviewDialog::GetButton(int32_t id) const {
  for (HButton* b : m_buttons)
    if (b->GetObjectId() == id) return b;
  return nullptr;
}

// Points into m_request.exams, so it holds as long as that vector keeps its elements in place.
// ShowInfo overwrites an element but adds and removes none. Null while m_exam is -1.
const HExamNodeData* HImgReviewDialog::GetChosenExam() const {
  return m_exam >= 0 && m_exam < static_cast<int32_t>(m_request.exams.size()) ? &m_request.exams[static_cast<size_t>(m_exam)]
                                                                               : nullptr;
}

// Choice 3 gives 4 cells a side, 16 thumbnails in view. Other numbers than 1 to 3 change nothing.
void HImgReviewDialog::SetGridLayout(int32_t choice) {
  if (!m_thumbs || choice < kGrid1x1 || choice > kGrid4x4) return;
  const int32_t cells = choice == kGrid1x1 ? 1 : choice == kGrid2x2 ? 2 : 4;
  m_thumbs->Layout(cells, cells, kGridIndent, kGridIndent);
  m_grid = choice;
  // The comparison lets a call that came from the radios themselves leave them alone.
  if (m_gridChoice && m_gridChoice->GetCheckedIndex() != choice) m_gridChoice->SetCheckedIndex(choice);
}

// An index out of range keeps the exam shown so far. m_exam is set first because the three calls
// after it read the chosen exam.
void HImgReviewDialog::SelectExam(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(m_request.exams.size())) return;
  m_exam = index;
  Reload();
  UpdateTitle();
  UpdateButtons();
}

// Does not touch the buttons; SelectExam, Resync and DeleteSelected call UpdateButtons after it.
void HImgReviewDialog::Reload() {
  if (!m_thumbs) return;
  const HExamNodeData* exam = GetChosenExam();
  HPatientArchives* archives = m_handle ? m_handle->GetArchives() : nullptr;
  std::vector<std::string> paths;
  std::vector<int32_t> types;
  if (exam && archives) m_handle->GetExamFolderAndFiles(*exam, nullptr, &paths, &types);
  // No exam, no archive and an exam without files all end here, with the previous exam's
  // thumbnails cleared.
  if (paths.empty()) {
    m_thumbs->LoadFileList(nullptr, {});
    return;
  }
  // The list takes one folder and bare names, so the first path's folder stands for all of them.
  // names and types run in parallel and must keep the same order.
  const std::string folder = GetFolderPart(paths.front().c_str());
  std::vector<std::string> names;
  for (const std::string& p : paths) names.push_back(GetFileName(p.c_str()));
  m_thumbs->LoadFileListWithTypes(folder.c_str(), names, types);
}

void HImgReviewDialog::Resync() {
  const HExamNodeData* exam = GetChosenExam();
  HPatientArchives* archives = m_handle ? m_handle->GetArchives() : nullptr;
  if (!m_thumbs || !exam || !archives || !m_handle->IsDefault()) return;
  HPatientRecord current;
  HPatientManager::Instance()->GetCurrentRecord(current);
  // The series index ties the running exam to the one shown; 0 or less names no stored exam.
  // Without this test a save would add its file to whatever exam is under review.
  if (current.series->TAG_SeriesIndex <= 0 || current.series->TAG_SeriesIndex != exam->TAG_SeriesIndex) return;
  std::vector<std::string> paths;
  std::vector<int32_t> types;
  archives->GetStudyImageFiles(MakeQueryRecord(*exam, archives->GetFolder()), paths, &types);
  // With nothing in the grid there is no folder to append to, so the whole list is loaded instead.
  if (m_thumbs->GetRowCount() == 0) {
    if (!paths.empty()) Reload();
    UpdateButtons();
    return;
  }
  std::vector<std::string> shown;
  for (int32_t row = 0; row < m_thumbs->GetRowCount(); ++row) {
    char name[256] = {};
    if (m_thumbs->GetName(row, name, sizeof name)) shown.emplace_back(name);
  }
  const int32_t missing = FirstUnshownFile(paths, shown);
  if (missing >= 0) {
    const size_t i = static_cast<size_t>(missing);
    // types may come back shorter than paths; a file beyond its end is appended as type 0.
    m_thumbs->AppendFileOfType(GetFileName(paths[i].c_str()).c_str(), i < types.size() ? types[i] : 0);
  }
  UpdateButtons();
}

// Only names are compared, without folders: for paths "D:\x\a.jpg" and "D:\x\b.jpg" with "a.jpg"
// shown the answer is 1. An empty list of paths gives -1.
int32_t FirstUnshownFile(const std::vector<std::string>& paths, const std::vector<std::string>& shown) {
  // A set of the shown names: an exam of thousands of files is not walked
  // once per file.
  const std::unordered_set<std::string> names(shown.begin(), shown.end());
  for (size_t i = 0; i < paths.size(); ++i)
    if (names.count(GetFileName(paths[i].c_str())) == 0) return static_cast<int32_t>(i);
  return -1;
}

void HImgReviewDialog::OnBroadcast(HMessage& record) {
  if (record.mailId == PATIENT_MAIL_FILE_SAVED) {
    Resync();
    return;
  }
  HPatientBaseDialog::OnBroadcast(record);
}

// Name, ID and type stand three spaces apart. Without a name the text starts at the ID, and
// without a type it ends there.
void HImgReviewDialog::UpdateTitle() {
  const HExamNodeData* exam = GetChosenExam();
  if (!m_title) return;
  if (!exam) {
    m_title->SetText("");
    return;
  }
  std::string text = JoinedName(*exam);
  if (!text.empty()) text += "   ";
  text += exam->TAG_PatientID;
  if (const char* type = ExamTypeName(exam->TAG_ExamType); *type) text += std::string("   ") + type;
  m_title->SetText(text.c_str());
}

// Has to run after anything that changes the selection, the file list or the chosen exam, since
// the buttons keep their last state otherwise. Open needs one selected file of the default
// archive; Delete needs a writable archive.
void HImgReviewDialog::UpdateButtons() {
  const bool system = m_handle && m_handle->IsDefault();
  const int32_t chosen = m_thumbs ? m_thumbs->GetSelectedCount() : 0;
  const int32_t shown = m_thumbs ? m_thumbs->GetRowCount() : 0;
  HPatientArchives* archives = m_handle ? m_handle->GetArchives() : nullptr;
  // A button already in the wanted state is left alone, and an id without a button is passed over.
  auto set = [this](int32_t id, bool on) {
    if (HButton* b = GetButton(id); b && b->IsOwnEnabled() != on) b->SetEnabled(on);
  };
  set(kOpenId, system && chosen == 1);
  set(kDeleteId, archives && !archives->IsReadOnly() && chosen > 0);
  set(kSelectAllId, shown > 0);
  // With the grid empty nothing is left to deselect, so the button goes back to offering "Select
  // All".
  if (shown == 0 && m_selectAll) m_selectAll->SetState(true);
  set(kSendToId, GetChosenExam() && chosen > 0);
  const HExamNodeData* exam = GetChosenExam();
  const bool examChosen = exam && exam->TAG_SeriesIndex > 0 && archives;
  set(kNewExamId, system && examChosen && exam->TAG_PatientIndex > 0);
  set(kInfoId, examChosen);
  set(kReportId, examChosen);
  set(kActivateId, CanActivate());
}

bool HImgReviewDialog::CanActivate() const {
  const HExamNodeData* exam = GetChosenExam();
  HPatientArchives* archives = m_handle ? m_handle->GetArchives() : nullptr;
  if (!exam || !archives || !m_handle->IsDefault() || archives->IsReadOnly() || exam->TAG_PatientIndex <= 0 ||
      exam->TAG_SeriesIndex <= 0)
    return false;
  // Read again: the exam may have changed since the review opened.
  HExamListSource source(archives);
  // The record belongs to source, which must live as long as it is read. The index is compared
  // again below, so that an answer for another or no exam does not count.
  const HExamNodeData& now = source.GetExam(exam->TAG_SeriesIndex);
  return now.TAG_SeriesIndex == exam->TAG_SeriesIndex && now.TAG_ExamStatus == EXAM_ENDED &&
         ReadCurrentExams().active != exam->TAG_SeriesIndex;
}

// The dialog hides while the exam's record is open and comes back afterwards, unless a new exam
// came out of it. The record can be edited only for the active exam of the default archive.
void HImgReviewDialog::ShowInfo() {
  const HExamNodeData* exam = GetChosenExam();
  HPatientArchives* archives = m_handle ? m_handle->GetArchives() : nullptr;
  if (!exam || !archives) return;
  const bool editable = m_handle->IsDefault() && ReadCurrentExams().active == exam->TAG_SeriesIndex;
  HideDialog();
  if (ShowExamRecord(archives, *exam, editable)) {
    EndDialog(kNewExamResult);
    return;
  }
  // What was edited shows in the tree and the title.
  HExamListSource source(archives);
  const HExamNodeData& now = source.GetExam(exam->TAG_SeriesIndex);
  // Written over the same element, so the tree's lookup by series index and GetChosenExam still
  // find the exam.
  if (now.TAG_SeriesIndex == exam->TAG_SeriesIndex) m_request.exams[static_cast<size_t>(m_exam)] = now;
  UpdateTitle();
  UpdateButtons();
  ShowDialog();
}

void HImgReviewDialog::ShowReport() {
  const HExamNodeData* exam = GetChosenExam();
  HPatientArchives* archives = m_handle ? m_handle->GetArchives() : nullptr;
  if (!exam || !archives) return;
  const HCurrentExams current = ReadCurrentExams();
  // Series indexes count within one archive, so an equal number means the running or paused exam
  // only in the default one.
  const bool own = m_handle->IsDefault() &&
                   (current.active == exam->TAG_SeriesIndex || current.paused == exam->TAG_SeriesIndex);
  ShowArchivedReport(archives, *exam, own);
}

// The running exam has to end first; if the application does not answer 1, the review stays as it
// is. After that both OK and Cancel of the registration close the review, and other results bring
// it back.
void HImgReviewDialog::StartNewExam() {
  const HExamNodeData* exam = GetChosenExam();
  HPatientArchives* archives = m_handle ? m_handle->GetArchives() : nullptr;
  if (!exam || !archives || !m_handle->IsDefault() || exam->TAG_PatientIndex <= 0) return;
  if (SendMail(kPatientAppObjectId, kPatientExamOperationMail, HAmbreloDialog::kEndCurrentExam, 0) != 1) return;
  HideDialog();
  const intptr_t result = RegisterNewExamOf(archives, *exam);
  if (result == DIALOG_OK || result == DIALOG_CANCEL) {
    EndDialog(kNewExamResult);
    return;
  }
  UpdateButtons();
  ShowDialog();
}

// CanActivate is asked here again because the soft key arrives without looking at the button's
// state. The creator continues the exam once the dialog has ended.
void HImgReviewDialog::ActivateExam() {
  if (!CanActivate()) return;
  if (SendMail(kPatientAppObjectId, kPatientExamOperationMail, HAmbreloDialog::kEndCurrentExam, 0) == 1)
    EndDialog(kActivateResult);
}

void HImgReviewDialog::OpenImage(int32_t index) {
  if (!m_handle || !m_handle->IsDefault() || index < 0 || !m_thumbs) return;
  // Cleared first, so that a path from an earlier choice cannot remain.
  m_chosen.clear();
  if (!m_thumbs->GetPath(index, m_chosen)) return;
  EndDialog(kOpenResult);
}

// Files whose path the thumbnails cannot give are left out, so the result may be shorter than the
// selection.
std::vector<std::string> HImgReviewDialog::SelectedPaths() const {
  std::vector<HModelIndex> rows;
  if (m_thumbs) m_thumbs->GetSelectedIndexes(rows);
  std::vector<std::string> paths;
  for (const HModelIndex& row : rows) {
    std::string path;
    if (m_thumbs->GetPath(row.Row(), path)) paths.push_back(path);
  }
  return paths;
}

// The chosen files of the exam go where the user says; the review stays.
bool HImgReviewDialog::SendSelected() {
  const HExamNodeData* exam = GetChosenExam();
  HPatientArchives* archives = m_handle ? m_handle->GetArchives() : nullptr;
  if (!exam || !archives || !m_thumbs || !m_thumbs->HasSelection()) return false;
  const std::vector<std::string> paths = SelectedPaths();
  return m_sendRequest.SendSelectedFiles({ExamInfoOf(*exam, archives->GetFolder(), paths)}, &GetInfoHandlerBox());
}

bool HImgReviewDialog::DeleteSelected() {
  const HExamNodeData* exam = GetChosenExam();
  HPatientArchives* archives = m_handle ? m_handle->GetArchives() : nullptr;
  if (!exam || !archives || !m_thumbs || !m_thumbs->HasSelection()) return false;
  HInfoHandlerBox& box = GetInfoHandlerBox();
  if (!box.Confirm(Translate(kDeleteQuestion), Translate("Confirm"), Translate("OK"), Translate("Cancel"))) return false;
  // Collected before RemoveSelected, which takes the selection away.
  const std::vector<std::string> paths = SelectedPaths();
  HPatientQueryRecord key = MakeQueryRecord(*exam, archives->GetFolder());
  const bool deleted = m_handle->DeleteFiles(*exam, paths);
  if (deleted) {
    m_thumbs->RemoveSelected();
  } else {
    box.ShowError(Translate(kFilesInUse));
    // Part of the files may be gone although the deletion failed, so the list is read from the
    // archive again. For the same reason m_filesChanged is set in both cases.
    Reload();
  }
  m_filesChanged = true;
  // The strip of the running exam follows.
  PublishMail(HImageListWindow::kFilesChangedMail, m_handle->IsDefault() ? 1 : 0, reinterpret_cast<intptr_t>(&key));
  UpdateButtons();
  return deleted;
}

void HImgReviewDialog::OnMail(HMessage& record) {
  if (record.mailId == HAmbreloDialog::kReviewMail) {
    // HPatientApp opens a review when this mail arrives unhandled; without the mark the press that
    // closes this one would open the next.
    MarkHandled(record);
    OnCancel();
    return;
  }
  // The soft keys' mails, as the buttons.
  const struct {
    int32_t mail, button;
  } softKeys[] = {{HAmbreloDialog::kInfoMail, kInfoId}, {HAmbreloDialog::kReportMail, kReportId},
                  {HAmbreloDialog::kNewExamMail, kNewExamId}, {HAmbreloDialog::kActivateMail, kActivateId},
                  {HAmbreloDialog::kSendToMail, kSendToId}};
  for (const auto& k : softKeys)
    if (record.mailId == k.mail) {
      // Marked even when the button is disabled: the press belongs to this dialog and is not
      // passed to the base.
      MarkHandled(record);
      // Activate Exam is hidden: only its own rule decides.
      if (HButton* b = GetButton(k.button); b && (k.button == kActivateId || !b->IsDisabled())) OnButtonClick(k.button);
      return;
    }
  if (record.mailId == HAmbreloDialog::kPatientListMail) {
    MarkHandled(record);
    if (HButton* list = GetButton(kPatientListId); list && !list->IsDisabled()) EndDialog(kPatientListResult);
    return;
  }
  HPatientBaseDialog::OnMail(record);
}

// True means the id is one of this dialog's, whether or not the command did anything; false lets
// OnChildMail pass the click to the base.
bool HImgReviewDialog::OnButtonClick(int32_t id) {
  switch (id) {
    case kOpenId: {
      std::vector<HModelIndex> rows;
      if (m_thumbs) m_thumbs->GetSelectedIndexes(rows);
      if (!rows.empty()) OpenImage(rows.front().Row());
      return true;
    }
    case kPatientListId: EndDialog(kPatientListResult); return true;
    case kExitId: OnCancel(); return true;
    case kSelectAllId:
      if (m_thumbs && m_selectAll) {
        std::vector<int32_t> all(static_cast<size_t>(m_thumbs->GetRowCount()));
        for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int32_t>(i);
        // The state read here is the one after the press. A press on "Select All" has turned it to
        // false, and its negation selects all rows.
        m_thumbs->SelectRows(all, !m_selectAll->GetState());
      }
      UpdateButtons();
      return true;
    case kDeleteId: DeleteSelected(); return true;
    case kSendToId: SendSelected(); return true;
    case kInfoId: ShowInfo(); return true;
    case kReportId: ShowReport(); return true;
    case kNewExamId: StartNewExam(); return true;
    case kActivateId: ActivateExam(); return true;
    default: return false;
  }
}

void HImgReviewDialog::OnChildMail(HChildMessage& record) {
  switch (record.mailId) {
    case WN_CLICK:
      if (OnButtonClick(record.senderId)) return;
      break;
    case WN_GROUP_CHANGED:
      if (record.senderId == kGridChoiceId) {
        SetGridLayout(record.param);
        return;
      }
      break;
    case IV_ACTIVATED:
      if (record.senderId == kThumbListId) {
        OpenImage(static_cast<int32_t>(record.data));
        return;
      }
      break;
    case IV_CURRENT_ROW:
    case IV_CLICK_ON_NOTHING:
      UpdateButtons();
      return;
    case TV_ACTIVATED:
    case TV_ROW_SELECTED:
    case TV_ROW_EXPANDED:
      if (record.senderId == kExamTreeId && m_history) {
        // Expanding a row goes to the tree helper too but chooses no exam.
        m_history->HandleUiEvent(record.mailId);
        // The exam chosen in the tree, by its place in the list asked for.
        if (const HExamNodeData* exam = m_history->GetSelectedRecord(); exam && record.mailId != TV_ROW_EXPANDED)
          for (size_t i = 0; i < m_request.exams.size(); ++i)
            if (m_request.exams[i].TAG_SeriesIndex == exam->TAG_SeriesIndex) {
              // The exam already shown is not loaded again, which would drop the selection in the
              // grid.
              if (static_cast<int32_t>(i) != m_exam) SelectExam(static_cast<int32_t>(i));
              break;
            }
        return;
      }
      break;
    default: break;
  }
  HPatientBaseDialog::OnChildMail(record);
}
