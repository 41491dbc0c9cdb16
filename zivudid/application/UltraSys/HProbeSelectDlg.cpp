#include "zivudid/application/UltraSys/HProbeSelectDlg.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <iterator>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HMail.h"
#include "src/kernel/HStateMails.h"
#include "zivudid/application/preset/HImagingState.h"
#include "zivudid/component/imaging/presets/HExamImgPresetServer.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"
#include "zivudid/application/UltraSys/probedata/HProbeData.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HSettingsPresetServers.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

std::atomic<bool> g_open{false};
HProbeSelectDlg::SoftKeyOffer g_softKeyOffer = nullptr;

// The exam key's item: its indicator is off while the dialog is up.
constexpr int32_t kExamKeyItem = 53305;
constexpr int32_t kExamKeyItems[] = {kExamKeyItem};
// The probe key's notice (normal form) and the exam key's (exam form); the
// other notices that close the dialog.
constexpr int32_t kProbeKeyNotice = PROBE_MAIL_KEY_EVENT, kExamKeyNotice = PROBE_MAIL_DUAL_KEY;
constexpr int32_t kCloseNotices[] = {2455, PROBE_MAIL_CONNECTION};
constexpr int32_t kLateCloseNotices[] = {8, 2036};
// Items usable while the dialog is modal besides the key that opened it.
constexpr int32_t kModalPass[] = {53256, 53280, 53792, 49268};
// Save writes the current settings into the exam's image preset.
constexpr uint16_t kExamQueryOp = 9, kDefaultProbeStoreOp = 20;

struct ColumnBox {
  int16_t x, y, w, h;
};
struct PortLayout {
  int16_t width, height;
  ColumnBox save, saveAs, examPreset, exit;
  bool saveShown;
  ColumnBox button[HProbeSelectDlg::kMaxColumns], list[HProbeSelectDlg::kMaxColumns], name[HProbeSelectDlg::kMaxColumns],
      badge[HProbeSelectDlg::kMaxColumns];
};
constexpr ColumnBox kNoBox{0, 0, 0, 0};

// By port count; column 0 is the rightmost.
constexpr PortLayout kLayouts[] = {
    {1027, 667, {242, 613, 120, 38}, {382, 613, 120, 38}, {522, 613, 120, 38}, {663, 613, 120, 38}, true,
     {{432, 62, 160, 120}}, {{432, 194, 160, 397}}, {{485, 39, 55, 20}}, {}},
    {1024, 736, {30, 70, 51, 21}, {20, 70, 71, 21}, {320, 520, 120, 45}, {580, 520, 120, 45}, false,
     {{557, 62, 160, 120}, {307, 62, 160, 120}}, {{557, 194, 160, 281}, {307, 194, 160, 281}},
     {{610, 39, 55, 20}, {360, 39, 55, 20}}, {}},
    {1024, 768, kNoBox, kNoBox, {362, 670, 120, 38}, {542, 670, 120, 38}, false,
     {{668, 80, 200, 150}, {412, 80, 200, 150}, {156, 80, 200, 150}},
     {{668, 250, 200, 400}, {412, 250, 200, 400}, {156, 250, 200, 400}},
     {{728, 45, 80, 20}, {472, 45, 80, 20}, {216, 45, 80, 20}},
     {{842, 208, 25, 20}, {586, 208, 25, 20}, {330, 208, 25, 20}}},
    {1027, 667, {167, 613, 120, 38}, {357, 613, 120, 38}, {547, 613, 120, 38}, {737, 613, 120, 38}, true,
     {{717, 62, 160, 120}, {527, 62, 160, 120}, {337, 62, 160, 120}, {147, 62, 160, 120}},
     {{717, 194, 160, 397}, {527, 194, 160, 397}, {337, 194, 160, 397}, {147, 194, 160, 397}},
     {{755, 39, 80, 20}, {570, 39, 80, 20}, {380, 39, 80, 20}, {190, 39, 80, 20}}, {}},
};

std::string FixedText(const char* bytes, size_t size) { return std::string(bytes, strnlen(bytes, size)); }

}  // namespace

bool HProbeSelectDlg::IsOpen() { return g_open.load(); }

std::string HProbeSelectDlg::BadgeText(int32_t elements, const char* name) {
  std::string badge(1, elements == 64 ? 'A' : elements == 80 ? 'B' : elements == 128 ? 'C' : 'D');
  const size_t n = name ? std::strlen(name) : 0;
  const auto last = static_cast<unsigned char>(n ? name[n - 1] : 0);
  badge += std::isalpha(last) ? static_cast<char>(std::toupper(last)) : 'X';
  return badge;
}

HProbeSelectDlg::HProbeSelectDlg(int32_t x, int32_t y, int32_t width, int32_t height, bool examMode, int32_t ports)
    : HBaseDialog(nullptr, kObjectId, x, y, width, height, GetDialogFactory(0)), m_ports(ports), m_examMode(examMode) {
  CreateChildMailQueue(32);
  BuildLayout(ports);
  SetTitle(Translate("Probe & Exam"));
  m_currentExam = static_cast<int16_t>(SendMail(CURRENT_EXAM_PARAM_ID, FeNotice::kFeExamModeMail, kExamQueryOp, 0));
  const int32_t opener = examMode ? kExamKeyNotice : kProbeKeyNotice;
  SubscribeMail(opener, ANY_SENDER);
  const int32_t pass[] = {examMode ? 53709 : kExamKeyItem};
  SetModalMailFilter(pass, 1, false);
  SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, 1, reinterpret_cast<intptr_t>(kExamKeyItems));
  for (int32_t notice : kCloseNotices) SubscribeMail(notice, ANY_SENDER);
  for (int32_t notice : kLateCloseNotices) SubscribeMail(notice, ANY_SENDER);
  SubscribeMail(FREEZE_MAIL_ANNOUNCE, ANY_SENDER);
  SetModalMailFilter(kModalPass, static_cast<int32_t>(std::size(kModalPass)), true);
  g_open = true;
}

HProbeSelectDlg::~HProbeSelectDlg() {
  UnsubscribeMail(m_examMode ? kExamKeyNotice : kProbeKeyNotice, ANY_SENDER);
  for (int32_t notice : kCloseNotices) UnsubscribeMail(notice, ANY_SENDER);
  for (int32_t notice : kLateCloseNotices) UnsubscribeMail(notice, ANY_SENDER);
  UnsubscribeMail(FREEZE_MAIL_ANNOUNCE, ANY_SENDER);
  SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, 257, reinterpret_cast<intptr_t>(kExamKeyItems));
  // The bar goes back to whoever had it before the exam keys.
  if (m_offering && g_softKeyOffer) g_softKeyOffer(*this, nullptr);
  // The probe the user left the dialog with is the one the next start
  // prefers; without a column chosen nothing is kept.
  if (m_selectedColumn >= 0 && m_columns[Index(m_selectedColumn)].probe > 0)
    SendMail(SYSTEM_STORE_ID, MAIL_SYSTEM_DEFAULT_PROBE, kDefaultProbeStoreOp, m_columns[Index(m_selectedColumn)].probe);
  g_open = false;
}

void HProbeSelectDlg::BuildLayout(int32_t ports) {
  if (ports < 1 || ports > kMaxColumns) return;
  const PortLayout& l = kLayouts[ports - 1];
  SetWidth(l.width);
  SetHeight(l.height);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  const auto button = [&](int32_t id, const ColumnBox& b, const char* text) {
    HButton* made = f->CreateButton(this, id, b.x, b.y, b.w, b.h);
    made->SetText(Translate(text));
    return made;
  };
  button(kExamPresetId, l.examPreset, "Exam Preset");
  button(kExitId, l.exit, "Exit");
  m_saveAsId = ports == 2 ? 32778 : 32782;
  if (l.save.w > 0) {
    m_save = button(kSaveId, l.save, "Save");
    HButton* saveAs = button(m_saveAsId, l.saveAs, "Save As#01");
    if (!l.saveShown) {
      m_save->Hide();
      saveAs->Hide();
    }
  }
  const int32_t scrollBar = Layout("MUF_VSCROLLBAR_WIDTH");
  for (int32_t n = ports - 1; n >= 0; --n) {
    Column& c = m_columns[Index(n)];
    const ColumnBox& name = l.name[n];
    c.name = f->CreateLabel(this, -2, name.x, name.y, name.w, name.h);
    c.name->SetEnabled(false);
    const ColumnBox& b = l.button[n];
    c.button = f->CreateButton(this, kFirstProbeButtonId + n, b.x, b.y, b.w, b.h);
    c.button->SetEnabled(false);
    c.button->SetBorder(3, 1);
    const ColumnBox& v = l.list[n];
    c.list = f->CreateListView(this, kFirstListId + n, v.x, v.y, v.w, v.h);
    const auto width = static_cast<int16_t>(v.w - 2 * c.list->GetBorderWidth() - scrollBar);
    c.list->SetColumnWidths(1, &width);
    c.list->SetEnabled(false);
    if (l.badge[n].w > 0) {
      const ColumnBox& g = l.badge[n];
      c.badge = f->CreateLabel(this, -2, g.x, g.y, g.w, g.h);
    }
  }
}

void HProbeSelectDlg::EmptyColumn(Column& c, bool badge) {
  c.name->SetText("");
  c.name->SetEnabled(false);
  c.button->SetText("");
  c.button->SetEnabled(false);
  c.list->DeleteAllItems();
  c.list->SetEnabled(false);
  if (badge && c.badge) {
    c.badge->SetText("");
    c.badge->SetSkinBitmapName("label_Disable");
  }
  c.probe = 0;
}

// The probe's name above its button; no probe pictures ship, so the button
// carries the name as well.
void HProbeSelectDlg::ShowProbe(Column& c, const HProbeChoiceEntry& probe) {
  const std::string name = FixedText(probe.name, sizeof probe.name);
  c.name->SetEnabled(true);
  c.name->SetText(name.c_str());
  c.button->SetEnabled(true);
  c.button->SetText(name.c_str());
  c.list->SetEnabled(true);
}

void HProbeSelectDlg::AddExamRow(Column& c, const HExamModeDesc& exam) {
  const std::string name = FixedText(exam.name, sizeof exam.name);
  const char* cells[] = {name.c_str()};
  auto* row = new HListItem(1, cells);
  row->SetData(FixedText(exam.longName, sizeof exam.longName).c_str());
  row->SetUserData(exam.id);
  c.list->InsertItem(row, -1);
}

void HProbeSelectDlg::AddPort(int32_t slot, const HProbeChoiceEntry& probe) {
  if (m_filled >= m_ports || m_filled >= kMaxColumns) return;
  const int32_t column = m_filled;
  Column& c = m_columns[Index(column)];
  // A port count without a layout has no columns to fill.
  if (!c.list) return;
  m_quiet = true;
  if (probe.probe == 0) EmptyColumn(c, !m_examMode);
  else if (m_examMode) FillExamModeColumn(c, column, probe);
  else FillColumn(c, column, probe);
  m_quiet = false;
  c.list->Refresh(0);
  c.slot = slot;
  ++m_filled;
}

void HProbeSelectDlg::FillColumn(Column& c, int32_t column, const HProbeChoiceEntry& probe) {
  ShowProbe(c, probe);
  if (c.badge) {
    c.badge->SetText(BadgeText(probe.elements, probe.name).c_str());
    c.badge->SetSkinBitmapName(probe.current ? "label_Float" : "label_Normal");
  }
  MultiFuncGroup group{column, FixedText(probe.name, sizeof probe.name), {}};
  for (const HExamModeDesc& exam : probe.exams) {
    const auto row = static_cast<int32_t>(c.list->GetItemCount());
    AddExamRow(c, exam);
    if (probe.current && exam.id == m_currentExam) m_selectedExam = row;
    group.exams.push_back({row, FixedText(exam.name, sizeof exam.name), FixedText(exam.longName, sizeof exam.longName)});
  }
  const bool offered = !group.exams.empty();
  if (offered) m_groups.push_back(std::move(group));
  c.probe = probe.probe;
  if (!probe.current) return;
  m_selectedColumn = column;
  if (offered) m_currentGroup = static_cast<int32_t>(m_groups.size()) - 1;
  if (m_selectedExam < 0 || m_selectedExam >= c.list->GetItemCount()) m_selectedExam = 0;
  MarkCurrent(c, column);
  m_currentProbe = static_cast<int16_t>(probe.probe);
}

void HProbeSelectDlg::FillExamModeColumn(Column& c, int32_t column, const HProbeChoiceEntry& probe) {
  const auto exam = std::find_if(probe.exams.begin(), probe.exams.end(),
                                 [&](const HExamModeDesc& e) { return e.id == m_currentExam; });
  if (exam == probe.exams.end() || probe.current) {
    EmptyColumn(c, false);
    if (probe.current) m_currentProbe = static_cast<int16_t>(probe.probe);
    return;
  }
  ShowProbe(c, probe);
  AddExamRow(c, *exam);
  c.probe = probe.probe;
  m_selectedColumn = column;
  m_selectedExam = 0;
  m_groups.push_back({column, FixedText(probe.name, sizeof probe.name),
                      {{0, FixedText(exam->name, sizeof exam->name), FixedText(exam->longName, sizeof exam->longName)}}});
  m_currentGroup = static_cast<int32_t>(m_groups.size()) - 1;
}

// The selected column: its exam row current, its first row marked, its
// button lit.
void HProbeSelectDlg::MarkCurrent(Column& c, int32_t column) {
  (void)column;
  if (c.list->GetItemCount() > 0) {
    c.list->SetCurSel(m_selectedExam, true);
    const char* text = c.list->GetItemText(0, 0);
    const std::string first = std::string(text ? text : "") + kCurrentMark;
    c.list->SetItemText(0, 0, first.c_str());
  }
  c.button->SetBorder(4, 1);
  c.button->SetHighlight(true);
  const HRect row = c.list->GetItemRect(m_selectedExam);
  SetPointerHome((row.left + row.right) / 2, (row.top + row.bottom) / 2);
}

int32_t HProbeSelectDlg::ChosenSlot() const {
  return m_selectedColumn < 0 ? -1 : m_columns[Index(m_selectedColumn)].slot;
}

int32_t HProbeSelectDlg::ChosenProbe() const {
  return m_selectedColumn < 0 ? 0 : m_columns[Index(m_selectedColumn)].probe;
}

int32_t HProbeSelectDlg::ChosenExam() const {
  if (m_selectedColumn < 0) return -1;
  const HListView* list = m_columns[Index(m_selectedColumn)].list;
  return list && list->IsValidIndex(m_selectedExam) ? static_cast<int32_t>(list->GetItemData(m_selectedExam)) : -1;
}

void HProbeSelectDlg::Choose(int32_t column, int32_t row) {
  if (column < 0 || column >= m_filled) return;
  const Column& c = m_columns[Index(column)];
  // A port without a probe, or a row the list does not hold, chooses
  // nothing.
  if (c.probe == 0 || !c.list->IsValidIndex(row)) return;
  m_selectedColumn = column;
  m_selectedExam = row;
  EndDialog(DIALOG_OK);
}

void HProbeSelectDlg::ChangeGroup(int32_t group) {
  if (group < 0 || group >= static_cast<int32_t>(m_groups.size())) return;
  const MultiFuncGroup& g = m_groups[static_cast<size_t>(group)];
  if (g.column == m_selectedColumn) return;
  m_quiet = true;
  if (m_selectedColumn >= 0) {
    Column& old = m_columns[Index(m_selectedColumn)];
    old.button->SetHighlight(false);
    old.list->SelectAllItems(false);
    if (m_currentGroup >= 0 && old.list->GetItemCount() > 0 &&
        !m_groups[static_cast<size_t>(m_currentGroup)].exams.empty())
      old.list->SetItemText(0, 0, m_groups[static_cast<size_t>(m_currentGroup)].exams.front().name.c_str());
    old.list->RepaintAll();
  }
  m_selectedColumn = g.column;
  m_currentGroup = group;
  OfferExams();
  if (m_selectedExam < 0 || m_selectedExam >= m_columns[Index(g.column)].list->GetItemCount()) m_selectedExam = 0;
  MarkCurrent(m_columns[Index(g.column)], g.column);
  m_quiet = false;
}

void HProbeSelectDlg::Save() {
  if (m_currentExam == -1 || m_currentProbe == 0) return;
  if (!ShowConfirmBoxUi(Translate("This option will cover current image preset data,do you sure continue?"),
                        Translate("Confirm"), Translate("OK"), Translate("Cancel")))
    return;
  SendMail(EXAM_MODE_MANAGER_ID, IMG_PRESET_MAIL_TAKE_LIVE, static_cast<uint16_t>(m_currentExam), m_currentProbe);
}

// A new exam was stored: every column shows its probe's exams as the store
// holds them now.
void HProbeSelectDlg::SaveAs() {
  if (SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_SAVE_AS, 0, 0) == 0) return;
  m_quiet = true;
  for (int32_t n = 0; n < m_filled; ++n) {
    Column& c = m_columns[Index(n)];
    if (c.probe == 0) continue;
    std::vector<HExamModeDesc> exams;
    SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_PROBE_MODES, static_cast<uint16_t>(c.probe), reinterpret_cast<intptr_t>(&exams));
    const bool current = !m_examMode && c.probe == m_currentProbe;
    for (const HExamModeDesc& exam : exams) {
      int32_t row = -1;
      for (int32_t i = 0; i < c.list->GetItemCount(); ++i)
        if (c.list->GetItemData(i) == exam.id) row = i;
      if (row >= 0) {
        std::string name = FixedText(exam.name, sizeof exam.name);
        if (row == 0 && current) name += kCurrentMark;
        c.list->SetItemText(0, row, name.c_str());
        c.list->GetItem(row)->SetData(FixedText(exam.longName, sizeof exam.longName).c_str());
      } else if (current) {
        AddExamRow(c, exam);
      }
    }
    c.list->Refresh(0);
  }
  m_quiet = false;
}

void HProbeSelectDlg::OpenExamPreset() {
  PostMail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  PostUiInput(SETUP_FUNC_EXAM, UI_CLICK, 0);
  EndDialog(DIALOG_CANCEL);
}

// Leaving gives imaging back as the probe left it.
void HProbeSelectDlg::Leave() {
  g_open = false;
  PostMail(MAIL_BROADCAST, LOOP_MAIL_RECONFIGURE, 0, 0);
  EndDialog(DIALOG_CANCEL);
}

void HProbeSelectDlg::OnModalStart() {
  HBaseDialog::OnModalStart();
  m_freezeWatch.Start(AskImageFrozen(*this));
  m_offering = true;
  OfferExams();
}

void HProbeSelectDlg::SetSoftKeyOffer(SoftKeyOffer offer) { g_softKeyOffer = offer; }

void HProbeSelectDlg::OfferExams() {
  if (!m_offering || !g_softKeyOffer) return;
  if (m_currentGroup < 0 || m_currentGroup >= static_cast<int32_t>(m_groups.size())) return;
  g_softKeyOffer(*this, &m_groups[static_cast<size_t>(m_currentGroup)]);
}

void HProbeSelectDlg::OnMail(HMessage& record) {
  const int32_t id = record.mailId;
  if (id == kChooseExamMail) {
    if (m_selectedColumn >= 0) Choose(m_selectedColumn, static_cast<int32_t>(record.data));
    return;
  }
  if (id == kChooseGroupMail) {
    ChangeGroup(static_cast<int32_t>(record.data));
    return;
  }
  const bool closes = id == (m_examMode ? kExamKeyNotice : kProbeKeyNotice) ||
                      std::find(std::begin(kCloseNotices), std::end(kCloseNotices), id) != std::end(kCloseNotices) ||
                      std::find(std::begin(kLateCloseNotices), std::end(kLateCloseNotices), id) !=
                          std::end(kLateCloseNotices);
  if (closes && IsRunning()) {
    // The key that opened the dialog closes it, and nobody else sees it.
    MarkHandled(record);
    Leave();
    return;
  }
  if (id == FREEZE_MAIL_ANNOUNCE) {
    // The notice stays for its other listeners.
    if (IsRunning() && m_freezeWatch.Changed(record)) Leave();
    return;
  }
  HBaseDialog::OnMail(record);
}

void HProbeSelectDlg::OnChildMail(HChildMessage& record) {
  const int32_t sender = record.senderId;
  if (record.mailId == WN_CLICK) {
    if (sender == kExamPresetId) return OpenExamPreset();
    if (sender == kSaveId) return Save();
    if (sender == m_saveAsId && m_save) return SaveAs();
    if (sender == kExitId) return Leave();
    if (sender >= kFirstProbeButtonId && sender < kFirstProbeButtonId + m_filled)
      return Choose(sender - kFirstProbeButtonId, 0);
  }
  // A row the user made current, by a click or as the list's activation.
  const bool row = (record.mailId == IV_CURRENT_ROW && record.param == 0) || record.mailId == IV_ACTIVATED;
  if (row && sender >= kFirstListId && sender < kFirstListId + m_filled) {
    if (!m_quiet) Choose(sender - kFirstListId, static_cast<int32_t>(record.data));
    return;
  }
  HBaseDialog::OnChildMail(record);
}
