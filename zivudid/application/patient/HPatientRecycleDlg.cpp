#include "zivudid/application/patient/HPatientRecycleDlg.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>

#include "src/kernel/HLoopMails.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/patient/HExamListColumns.h"
#include "zivudid/application/patient/HImageListWindow.h"
#include "zivudid/application/patient/HPatientDialogParts.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientDataUtil.h"
#include "zivudid/component/patient/HPatientTransfer.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/tasks/HColumnRecorder.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HNewTreeView.h"
#include "zivudid/framework/widgets/HStockDialogs.h"

namespace {
constexpr int32_t kConflictScreenW = 1368, kConflictScreenH = 768;
constexpr int32_t kBinNameLongest = 44;

HPatientRecycleDlg* g_openBin = nullptr;

std::string BinTimeText(int64_t ms) {
  if (ms <= 0) return "";
  HDateTime dt;
  MsToDateTime(ms, dt);
  char text[96];
  FormatYMDHMS(dt.date.GetYear(), dt.date.GetMonth(), dt.date.GetDay(), dt.time.GetHour(), dt.time.GetMinute(),
               dt.time.GetSecond(), text, sizeof text);
  return text;
}

std::string BinNameText(const std::string& last, const std::string& first, const std::string& middle) {
  std::string name = JoinNames(last.c_str(), first.c_str(), middle.c_str(), ' ');
  if (name.size() > kBinNameLongest) name.resize(kBinNameLongest);
  return name;
}

std::string BinBirthText(int32_t packed) {
  if (packed <= 0) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", packed >> 16, (packed >> 8) & 0xFF, packed & 0xFF);
  return text;
}


// The strategy buttons: what each answers and means.
const struct {
  int32_t id;
  int32_t x;
  const char* text;
  int32_t strategy;
  const char* explanation;
} kBinStrategyButtons[] = {
    {HRecycleConflictDialog::kOverwriteId, 220, "Overwrite", HRecycleArchives::kAnswerReplace,
     "The conflict patient/exam will be deleted and replaced by the resotore item"},
    {HRecycleConflictDialog::kLeaveId, 350, "Leave", HRecycleArchives::kAnswerLeave, "Leave conflict patient/exam"},
    {HRecycleConflictDialog::kYesId, 350, "Yes#01", HRecycleArchives::kAnswerRestore, "Restore the exam to this patient"},
    {HRecycleConflictDialog::kCoalitionId, 480, "Coalition", HRecycleArchives::kAnswerMerge,
     "Coalition exam will coalition the image files to this exam"},
    {HRecycleConflictDialog::kNoId, 480, "No#01", HRecycleArchives::kAnswerLeave, "Cancel the restore of this exam"},
    {HRecycleConflictDialog::kContinueId, 480, "Continue", HRecycleArchives::kAnswerContinue,
     "Confirm conflict info, continue restore"},
    {HRecycleConflictDialog::kCancelId, 610, "Cancel", HRecycleArchives::kAnswerStop,
     "Stop restore, the restored items will be preserved "},
};

// The buttons each kind offers.
const int32_t kBinKindButtons[4][4] = {
    {HRecycleConflictDialog::kOverwriteId, HRecycleConflictDialog::kLeaveId, HRecycleConflictDialog::kCoalitionId,
     HRecycleConflictDialog::kCancelId},
    {HRecycleConflictDialog::kContinueId, HRecycleConflictDialog::kCancelId, 0, 0},
    {HRecycleConflictDialog::kYesId, HRecycleConflictDialog::kNoId, HRecycleConflictDialog::kCancelId, 0},
    {HRecycleConflictDialog::kContinueId, HRecycleConflictDialog::kCancelId, 0, 0},
};
}  // namespace

HButton* MakeShownButton(HCtrlAbstractFactory* factory, HWidget* parent, int32_t id, int32_t x, int32_t y,
                         int32_t w, int32_t h, const char* text, int32_t focus) {
  HButton* b = factory->CreateButton(parent, id, x, y, w, h);
  b->SetText(Translate(text));
  b->SetFocusIndex(focus);
  b->SetVisibleFlag(true);
  b->Show();
  return b;
}

HButton* FindButton(const std::vector<HButton*>& buttons, int32_t id) {
  for (HButton* b : buttons)
    if (b->GetObjectId() == id) return b;
  return nullptr;
}

int32_t HListViewColumns::GetColumnCount() const { return static_cast<int32_t>(m_list->GetColumnWidths().size()); }

int16_t HListViewColumns::GetColumnWidth(int32_t column) const {
  return m_list->GetColumnWidths()[static_cast<size_t>(column)];
}

void HListViewColumns::SetColumnWidth(int32_t column, int16_t width) {
  std::vector<int16_t> widths = m_list->GetColumnWidths();
  widths[static_cast<size_t>(column)] = width;
  SetColumnWidths(static_cast<int32_t>(widths.size()), widths.data());
}

void HListViewColumns::SetColumnWidths(int32_t count, const int16_t* widths) { m_list->SetColumnWidths(count, widths); }

int32_t HTreeViewColumns::GetColumnCount() const { return m_tree ? m_tree->ColumnCount(false) : 0; }

int16_t HTreeViewColumns::GetColumnWidth(int32_t column) const {
  return static_cast<int16_t>(m_tree->ColumnWidth(column));
}

void HTreeViewColumns::SetColumnWidth(int32_t column, int16_t width) {
  if (width < 8 || width > 1024) return;
  m_tree->SetColumnWidth(column, width);
  m_tree->SetHeadButtonWidth(column, width);
}

// ---------------------------------------------------- the bin's rows

HRecycleToListView::HRecycleToListView(HListView* list) : m_list(list) {
  HListViewColumns columns(m_list);
  RestoreListLayout(kWidthsKey, columns);
}

HRecycleToListView::~HRecycleToListView() {
  HListViewColumns columns(m_list);
  SaveListLayout(kWidthsKey, columns);
}

void HRecycleToListView::AddRow() {
  BuildRow(m_entry);
  m_entry = HRecycleItemRecord{};
}

void HRecycleToListView::BuildRow(const HRecycleItemRecord& e) {
  const std::string cells[] = {e.image && !e.fileNames.empty() ? e.fileNames[0] : e.patientId,
                               Translate(HPatientRecycleDlg::ItemTypeText(e).c_str()),
                               BinNameText(e.lastName, e.firstName, e.middleName),
                               ExamTypeName(e.examType),
                               BinTimeText(e.examDateTime),
                               BinTimeText(e.deleteTime)};
  const char* texts[std::size(cells)];
  for (size_t i = 0; i < std::size(cells); ++i) texts[i] = cells[i].c_str();
  auto* row = new HListItem(static_cast<int32_t>(std::size(texts)), texts);
  m_entries.push_back(std::make_unique<HRecycleItemRecord>(e));
  row->SetUserData(reinterpret_cast<intptr_t>(m_entries.back().get()));
  m_list->InsertItem(row, -1);
}

void HRecycleToListView::ForgetEntry(const HRecycleItemRecord* entry) {
  std::erase_if(m_entries, [entry](const std::unique_ptr<HRecycleItemRecord>& e) { return e.get() == entry; });
}

HPatientDeleteDataPanel::HPatientDeleteDataPanel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t w,
                                                 int32_t h)
    : HPanelCtrl(parent, id, x, y, w, h) {
  CreateChildMailQueue(8);
  SetFocusableFlag(true);
}

void HPatientDeleteDataPanel::SetupList(HListView* list) {
  m_list = list;
  const char* titles[] = {Translate("Item Name"), Translate("Type#01"),        Translate("Name"),
                          Translate("Exam Type"), Translate("Exam Date/Time"), Translate("Delete Time")};
  const auto width = static_cast<int16_t>(list->GetWidth() / 6);
  const int16_t widths[] = {width, width, width, width, width, width};
  m_list->SetHeaderTitles(6, widths, titles);
  m_output = std::make_unique<HRecycleToListView>(m_list);
}

int32_t HPatientDeleteDataPanel::LoadPage(HRecycleArchives* bin, int32_t offset) {
  if (!bin || !m_output) return 0;
  std::vector<HRecycleItemRecord> page;
  const int32_t rows = bin->ListEntries(page, offset, HPatientRecycleDlg::kPageRows);
  m_output->BeginRows();
  for (HRecycleItemRecord& e : page) {
    *m_output->GetEntryReader() = std::move(e);
    m_output->AddRow();
  }
  m_output->EndRows();
  if (rows > 0) m_list->NotifyContentChanged();
  return rows;
}

std::vector<PatientElement> HPatientDeleteDataPanel::CollectItems(const std::vector<int16_t>* rows) const {
  std::vector<PatientElement> keys;
  const auto add = [&](int32_t row) {
    if (const auto* e = reinterpret_cast<const HRecycleItemRecord*>(m_list->GetItem(row)->GetUserData())) keys.push_back(*e);
  };
  if (rows)
    for (int16_t row : *rows) add(row);
  else
    for (int32_t row = 0; row < m_list->GetItemCount(); ++row) add(row);
  return keys;
}

// ------------------------------------------------------------ the bin

HPatientRecycleDlg::HPatientRecycleDlg(HPatientArchives* archives, const std::string& activePatientId,
                                       const std::string& activeSeriesId)
    : HBaseDialog(nullptr, kObjectId, 0, 0, kWidth, kHeight, GetDialogFactory(0)), m_archives(archives) {
  CreateChildMailQueue(16);
  SetTitle(Translate("Patient Recycle Bin"));
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  const struct {
    int32_t id, x;
    const char* text;
    int32_t focus;
  } buttons[] = {{kRestoreId, 20, "Restore Items", 3},
                 {kRestoreAllId, 172, "Restore All Items", 4},
                 {kDeleteId, 324, "Delete", 5},
                 {kEmptyId, 476, "Empty Recycle bin", 6},
                 {kExitId, 780, "Exit", 7}};
  for (const auto& b : buttons) m_buttons.push_back(MakeShownButton(f, this, b.id, b.x, 700, 130, 45, b.text, b.focus));
  m_panel = new HPatientDeleteDataPanel(this, kPanelId, 20, 40, 984, 635);
  m_panel->SetFocusIndex(1);
  m_panel->Show();
  m_list = f->CreateListView(m_panel, kListId, 0, 0, 984, 635);
  m_list->SetFocusIndex(2);
  m_panel->SetupList(m_list);
  m_list->SetSortable(true);
  m_list->SetSelectionMode(1);
  m_list->Show();
  if (m_archives && m_archives->GetRecycleBin())
    m_archives->GetRecycleBin()->SetActiveExamIds(activePatientId, activeSeriesId);
  g_openBin = this;
  SubscribeMail(LOOP_MAIL_LONG_IDLE, ANY_SENDER);
}

HPatientRecycleDlg::~HPatientRecycleDlg() {
  UnsubscribeMail(LOOP_MAIL_LONG_IDLE, ANY_SENDER);
  if (g_openBin == this) g_openBin = nullptr;
}

HPatientRecycleDlg* HPatientRecycleDlg::Current() { return g_openBin; }

HButton* HPatientRecycleDlg::GetButton(int32_t id) const { return FindButton(m_buttons, id); }

void HPatientRecycleDlg::OnInitDialog() {
  m_list->DeleteAllItems();
  m_panel->GetOutput()->ForgetAll();
  m_loaded = 0;
  m_moreRows = LoadPage() == kPageRows;
  UpdateButtons();
  HBaseDialog::OnModalStart();
}

std::string HPatientRecycleDlg::ItemTypeText(const HRecycleItemRecord& e) { return e.image ? "Image" : "Exam Type"; }

int32_t HPatientRecycleDlg::LoadPage() {
  const int32_t rows = m_panel->LoadPage(m_archives ? m_archives->GetRecycleBin() : nullptr, m_loaded);
  m_loaded += rows;
  return rows;
}

void HPatientRecycleDlg::UpdateButtons() {
  const bool any = m_list->GetItemCount() > 0, chosen = m_list->HasSelection();
  const struct {
    int32_t id;
    bool on;
  } states[] = {{kEmptyId, any}, {kRestoreAllId, any}, {kDeleteId, chosen}, {kRestoreId, chosen}};
  for (const auto& s : states)
    if (HButton* b = GetButton(s.id); b && b->IsOwnEnabled() != s.on) b->SetEnabled(s.on);
}

void HPatientRecycleDlg::OnMail(HMessage& record) {
  if (record.mailId == LOOP_MAIL_LONG_IDLE) {
    if (m_moreRows) m_moreRows = LoadPage() == kPageRows;
    return;
  }
  HBaseDialog::OnMail(record);
}

void HPatientRecycleDlg::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK) {
    HButton* b = GetButton(record.senderId);
    if (b && !b->IsOwnEnabled()) return;
    switch (record.senderId) {
      case kExitId: EndDialog(kExitId); return;
      case kRestoreId: RestoreSelected(); return;
      case kEmptyId: EmptyBin(); return;
      case kRestoreAllId: RestoreAll(); return;
      case kDeleteId: DeleteSelected(); return;
      default: break;
    }
  }
  if (record.senderId == kListId) UpdateButtons();
  HBaseDialog::OnChildMail(record);
}

void HPatientRecycleDlg::Run(bool all, bool restore) {
  HRecycleArchives* bin = m_archives ? m_archives->GetRecycleBin() : nullptr;
  if (!bin) return;
  // The rows to work on, in list order; every row of the bin for "all",
  // the pages not shown yet included.
  std::vector<HListItem*> rows;
  const std::vector<int16_t> selected = m_list->GetSelectedIndices();
  if (all) {
    while (m_moreRows) m_moreRows = LoadPage() == kPageRows;
    for (int32_t i = 0; i < m_list->GetItemCount(); ++i) rows.push_back(m_list->GetItem(i));
  } else {
    for (int16_t i : selected) rows.push_back(m_list->GetItem(i));
  }
  if (rows.empty()) return;
  const std::vector<PatientElement> keys = m_panel->CollectItems(all ? nullptr : &selected);
  // A row that goes takes its entry's copy with it.
  const auto removeRow = [this](HListItem* row) {
    const auto* entry = reinterpret_cast<const HRecycleItemRecord*>(row->GetUserData());
    m_list->RemoveItem(row);
    m_panel->GetOutput()->ForgetEntry(entry);
  };
  bool failed = false;
  {
    HProgressDlgHolder progress(Translate("Information"), static_cast<int32_t>(keys.size()) + 1,
                                Translate(restore ? "Recycle Restore Waiting" : "Recycle Clean Waiting"));
    if (restore) {
      std::vector<HListItem*> done;
      const int32_t result = bin->RestoreItems(
          keys, [&](size_t i) { done.push_back(rows[i]); }, [&] { UpdateProgressCounter(progress, 1); });
      for (HListItem* row : done) removeRow(row);
      failed = result == HRecycleArchives::kFailed;
    } else {
      // Deleted for good in slices, so that what went is known row by row.
      size_t at = 0;
      for (; at < keys.size(); ++at) {
        if (!bin->DeleteItems({keys[at]})) break;
        removeRow(rows[at]);
        UpdateProgressCounter(progress, 1);
      }
      failed = at < keys.size();
    }
    m_list->NotifyContentChanged();
    UpdateButtons();
    SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, bin->HasItems() ? 0 : 1, kRecycleBinFunction);
    Publish(restore);
  }
  if (failed) ShowErrorBoxUi(Translate(restore ? "Restore Failed!" : "Clean Failed!"));
}

void HPatientRecycleDlg::Publish(bool restore) {
  HPatientTransRequest changed;
  changed.folder = m_archives->GetFolder();
  HObject sender;
  if (restore) {
    sender.PublishMailPackParam(HImageListWindow::kFilesChangedMail, 0, 1, 0);
    sender.PublishMail(kRestoredMail, 0, reinterpret_cast<intptr_t>(&changed));
  } else {
    sender.PublishMail(PATIENT_MAIL_EXAMS_DELETED, 0, reinterpret_cast<intptr_t>(&changed));
  }
}

// ------------------------------------------------------- the question

HRecycleConflictDialog::HRecycleConflictDialog(int32_t kind, const HRecycleConflictInfo& info)
    : HBaseDialog(nullptr, kObjectId, (kConflictScreenW - kWidth) / 2, (kConflictScreenH - kHeight) / 2, kWidth, kHeight,
                  GetDialogFactory(0)),
      m_kind(kind) {
  CreateChildMailQueue(16);
  SetTitle(Translate("Restore Items Confirm"));
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  for (size_t i = 0; i < std::size(kBinStrategyButtons); ++i) {
    const auto& b = kBinStrategyButtons[i];
    HButton* button = MakeShownButton(f, this, b.id, b.x, 590, 113, 38, b.text, static_cast<int32_t>(i) + 2);
    button->SetVisibleFlag(false);
    button->Hide();
    button->SetEnabled(false);
    m_buttons.push_back(button);
  }
  m_sameForAll = f->CreateCheckBox(this, kSameForAllId, 20, 530, 341, 23);
  m_sameForAll->SetText(Translate("All conflict use same Strategy"));
  m_sameForAll->SetFocusIndex(1);
  m_sameForAll->Show();
  m_compare = f->CreateGroupBox(this, kCompareId, 20, 154, 701, 231);
  m_compare->SetText(Translate("Patient Basic Info Compare"));
  m_compare->Show();
  m_recycled = f->CreateGroupBox(m_compare, 0x801D, 20, 30, 320, 181);
  m_recycled->SetText(Translate("Patient Recycle Bin"));
  m_recycled->Show();
  m_listed = f->CreateGroupBox(m_compare, 0x8014, 360, 30, 320, 181);
  m_listed->SetText(Translate("Patient List"));
  m_listed->Show();
  m_promptGroup = f->CreateGroupBox(this, 0x8027, 20, 399, 701, 111);
  m_promptGroup->SetText(Translate("Operation prompt information"));
  m_promptGroup->Show();
  m_explain = AddLabel(m_promptGroup, kExplainId, 20, 60, 640, "");
  if (kind >= HRecycleArchives::kExamExists && kind <= HRecycleArchives::kPatientDiffers)
    FillExamConflict(info);
  else if (kind == HRecycleArchives::kNoTarget)
    FillImageConflict(info);
}

void HRecycleConflictDialog::FillExamConflict(const HRecycleConflictInfo& info) {
  FillItemFields(info, true);
  AddLabel(m_promptGroup, kPromptId, 20, 20, 640, Translate(PromptOf(m_kind)));
  SetUpButtons();
  // Only a decision on an exam that exists may hold for all; only a patient
  // that differs is compared.
  if (m_kind != HRecycleArchives::kExamExists) m_sameForAll->SetEnabled(false);
  if (m_kind == HRecycleArchives::kPatientDiffers)
    FillCompare(info);
  else
    m_compare->SetEnabled(false);
}

void HRecycleConflictDialog::FillImageConflict(const HRecycleConflictInfo& info) {
  FillItemFields(info, false);
  AddLabel(m_promptGroup, kPromptId, 20, 20, 640, Translate(PromptOf(m_kind)));
  SetUpButtons();
  m_compare->SetEnabled(false);
  m_sameForAll->SetEnabled(false);
}

void HRecycleConflictDialog::FillItemFields(const HRecycleConflictInfo& info, bool exam) {
  const struct {
    int32_t labelId, valueId, x, y;
    const char* label;
    std::string value;
  } fields[] = {
      {0x8009, 0x800D, 20, 40, "Item Name:", exam ? info.recycle.patientId : info.fileName},
      {0x800E, 0x8011, 360, 40, "Type:", Translate(exam ? "Exam Type" : "Image")},
      {0x8006, 0x800B, 20, 78, "Name#01:", BinNameText(info.recycle.lastName, info.recycle.firstName, info.recycle.middleName)},
      {0x8007, 0x800A, 360, 78, "Exam Type:", ExamTypeName(info.examType)},
      {0x8005, 0x800C, 20, 116, "Exam Time:", BinTimeText(info.examDateTime)},
      {0x8008, 0x8010, 360, 116, "Delete Time:", BinTimeText(info.deleteTime)},
  };
  for (const auto& field : fields) {
    AddLabel(this, field.labelId, field.x, field.y, 100, Translate(field.label));
    AddLabel(this, field.valueId, field.x + 90, field.y, 181, field.value);
  }
}

void HRecycleConflictDialog::SetUpButtons() {
  if (m_kind < 0 || m_kind >= 4) return;
  for (int32_t id : kBinKindButtons[m_kind])
    if (HButton* b = GetButton(id)) {
      b->SetEnabled(true);
      b->SetVisibleFlag(true);
      b->Show();
    }
}

void HRecycleConflictDialog::FillCompare(const HRecycleConflictInfo& info) {
  FillSide(m_recycled, {0x8025, 0x8024, 0x8023, 0x8022}, 20, info.recycle);
  FillSide(m_listed, {0x8019, 0x801C, 0x801A, 0x801B}, 10, info.main);
}

HLabel* HRecycleConflictDialog::AddLabel(HWidget* parent, int32_t id, int32_t x, int32_t y, int32_t w,
                                         const std::string& text) {
  HLabel* label = GetDialogFactory(0)->CreateLabel(parent, id, x, y, w, 23);
  label->SetText(text.c_str());
  label->Show();
  m_labels.push_back(label);
  return label;
}

void HRecycleConflictDialog::FillSide(HWidget* group, const std::array<int32_t, 4>& valueIds, int32_t labelX,
                                      const HRecyclePatientInfo& p) {
  const struct {
    const char* label;
    std::string value;
  } rows[] = {{"Patient ID:", p.patientId},
              {"Name#01:", BinNameText(p.lastName, p.firstName, p.middleName)},
              {"Gender:", Translate(SexCodeToText(p.sex))},
              {"DOB#01:", BinBirthText(p.birth)}};
  for (size_t i = 0; i < std::size(rows); ++i) {
    const int32_t y = 30 + 38 * static_cast<int32_t>(i);
    AddLabel(group, 0, labelX, y, 111, Translate(rows[i].label));
    AddLabel(group, valueIds[i], labelX + 130, y, 160, rows[i].value);
  }
}

HButton* HRecycleConflictDialog::GetButton(int32_t id) const { return FindButton(m_buttons, id); }

HLabel* HRecycleConflictDialog::GetLabel(int32_t id) const {
  for (HLabel* l : m_labels)
    if (l->GetObjectId() == id) return l;
  return nullptr;
}

bool HRecycleConflictDialog::IsSameForAll() const { return m_sameForAll->IsOwnEnabled() && m_sameForAll->GetCheck(); }

const char* HRecycleConflictDialog::PromptOf(int32_t kind) {
  switch (kind) {
    case HRecycleArchives::kExamExists: return "This exam has existed";
    case HRecycleArchives::kOpenExam: return "Can not modify the current patient/exam";
    case HRecycleArchives::kPatientDiffers:
      return "This patient has existed, but basic info is not match, restore exam?";
    case HRecycleArchives::kNoTarget: return "Patient/exam is not existed(can't restore image file)";
    default: return "";
  }
}

const char* HRecycleConflictDialog::ExplanationOf(int32_t button) {
  for (const auto& b : kBinStrategyButtons)
    if (b.id == button) return b.explanation;
  return "";
}

void HRecycleConflictDialog::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK)
    for (const auto& b : kBinStrategyButtons)
      if (b.id == record.senderId) {
        if (HButton* button = GetButton(b.id); !button || !button->IsOwnEnabled()) return;
        m_strategy = b.strategy;
        EndDialog(b.id);
        return;
      }
  if (record.mailId == WN_POINTER_ENTERED && GetButton(record.senderId))
    m_explain->SetText(Translate(ExplanationOf(record.senderId)));
  HBaseDialog::OnChildMail(record);
}

void HRecycleConflictDialog::OnMouseMove(HMessage& mail) {
  if (m_explain->GetText() && *m_explain->GetText()) m_explain->SetText("");
  HBaseDialog::OnMouseMove(mail);
}

int32_t RecycleConflictPrompt(int32_t kind, uint8_t* sameForAll) {
  HRecycleConflictInfo info;
  if (HPatientRecycleDlg* bin = HPatientRecycleDlg::Current();
      bin && bin->GetArchives() && bin->GetArchives()->GetRecycleBin())
    bin->GetArchives()->GetRecycleBin()->GetConflictInfo(info);
  HRecycleConflictDialog dialog(kind, info);
  dialog.DoModal();
  if (sameForAll) *sameForAll = dialog.IsSameForAll() ? 1 : 0;
  return dialog.GetStrategy();
}
