
/*
 * Lets the user choose a pattern for every probe and exam mode shown, and exports the choices as
 * text. The maps of the exam modes are fetched by mail and turned round into one table keyed by
 * probe, because the list shows a single probe at a time. What the user picks lives in the list
 * cells until CollectEdits moves it into the table, which must happen before the list is refilled
 * or saved. OK lays the table over freshly fetched maps and mails them back; only then do the
 * stores change.
 */
#include "zivudid/application/preset/HExamPodMapDlgEx.h"

#include <cstring>

#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/probedata/HProbeData.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HWidget.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileUtil.h"

namespace {
constexpr int32_t kEditorWidth = 1024, kEditorHeight = 768;
// The exam modes the list shows, in this order.
constexpr uint16_t kListedExamModes[] = {0, 1, 2, 4, 6, 10, 11, 16, 18, 23, 24, 33};
// The export covers exam modes 0 to 49, more than the rows the list shows.
constexpr int32_t kExamModeSlots = 50;
// The sign bit of a 16-bit selection index.
constexpr int32_t kNoSelection = 0x8000;
}  // namespace

// Looks the probe up without adding it, which table[probe] would do. The pointer leads into the
// table, so edits through it are kept.
std::vector<HExamPodMapItem>* ExamPodMapFindProbe(HExamPodProbeTable& table, int16_t probe) {
  auto it = table.find(probe);
  return it == table.end() ? nullptr : &it->second;
}

void ExamPodMapMergeExam(HExamPodProbeTable& table, uint16_t examMode, const HExamPodMap& map) {
  for (const HExamProbePodMapItem& e : map) {
    const auto probe = static_cast<int16_t>(e.probe);
    // An empty slot holds 0xFFFF, which is -1 as a signed number and so falls under this test.
    if (probe < 1) continue;  // empty slots and probe 0
    std::vector<HExamPodMapItem>& items = table[probe];
    bool found = false;
    // Keeps one item per exam mode and probe, so a later duplicate in the map overwrites the
    // earlier pattern. Merging {5,7} for exam mode 2 leaves the item {2,7,0} under probe 5.
    for (HExamPodMapItem& it : items)
      if (it.examMode == examMode) {
        it.pattern = e.pattern;
        found = true;
        break;
      }
    if (!found) items.push_back({examMode, e.pattern, 0});
  }
}

// Changes only the probes in the table; other entries of the map stay as they were fetched.
void ExamPodMapApplyToExam(HExamPodProbeTable& table, uint16_t examMode, HExamPodMap& map) {
  for (const auto& [probe, items] : table)
    for (const HExamPodMapItem& it : items)
      if (it.examMode == examMode) ExamPodMapSetPod(map, static_cast<uint16_t>(probe), it.pattern);
}

// Replaces bytes 14 to 23 and the listed punctuation by an underscore and returns how many were
// replaced: "A/B:1" becomes "A_B_1" with the answer 2. Null text gives an empty name.
int32_t SanitizeFileName(std::string& destination, const char* text) {
  destination.clear();
  int32_t replaced = 0;
  for (const char* p = text ? text : ""; *p; ++p) {
    const auto b = static_cast<unsigned char>(*p);
    const bool bad = (b >= 14 && b <= 23) || std::strchr("*+,./:;<=>?[\\]", *p) != nullptr;
    destination.push_back(bad ? '_' : *p);
    replaced += bad ? 1 : 0;
  }
  return replaced;
}

HExamPodMapDlgEx::HExamPodMapDlgEx(HObject* parent)
    : HBaseDialog(parent, POD_DLG_ID, 0, 0, 640, 480 - Layout("MUF_FOOTER_HEIGHT"), GetDialogFactory(0)) {
  CreateChildMailQueue(64);
  // The layout: the same for every user-interface language.
  SetWidth(kEditorWidth);
  SetHeight(kEditorHeight);
  SetTitle(Translate("EOD"));
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  const struct {
    int32_t id, x;
    const char* text;
  } buttons[] = {{POD_DLG_OK, 680, "OK"},
                 {POD_DLG_CANCEL, 830, "Cancel"},
                 {POD_DLG_EXPORT, 380, "Export"},
                 {POD_DLG_EXPORT_ALL, 530, "Export All"}};
  for (const auto& b : buttons) {
    HButton* button = f->CreateButton(this, b.id, b.x, 700, 130, 45);
    button->SetText(Translate(b.text));
    if (b.id == POD_DLG_OK) button->SetFocusIndex(1);
    if (b.id == POD_DLG_CANCEL) button->SetFocusIndex(2);
  }
  m_list = f->CreateListView(this, POD_DLG_LIST, 20, 74, 984, 601);
  HLabel* label = f->CreateLabel(this, POD_DLG_PROBE_LABEL, 30, 30, 80, 23);
  label->SetText(Translate("Probe#02"));
  m_probeBox = f->CreateComboBox(this, POD_DLG_PROBE, 120, 30, 165, 23);
  m_message = f->CreateLabel(this, POD_DLG_MESSAGE, 20, 680, 340, 23);
  m_message->SetText("");
  // The order matters: LoadData sets m_probe and the table, SetupControls may change m_probe to a
  // probe the box really has, and FillList then shows that one.
  LoadData();
  SetupControls();
  FillList(m_probe);
}

HExamPodMapDlgEx::~HExamPodMapDlgEx() = default;

std::string HExamPodMapDlgEx::Message() const { return m_message->GetText() ? m_message->GetText() : ""; }

void HExamPodMapDlgEx::LoadData() {
  const auto current = static_cast<uint32_t>(SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_CURRENT, 0, 0));
  // The library packs the current probe into the upper 16 bits of its answer.
  m_probe = static_cast<int16_t>(current >> 16);
  HExamPodMapCommonList common;
  SendMail(EXAM_POD_MAP_COMMON_ID, MAIL_POD_COMMON_LIST, 24, reinterpret_cast<intptr_t>(&common));
  m_patternCache.clear();
  // The common list decides which exam modes are edited; OnOK goes through the same list when it
  // stores them.
  for (const auto& item : common.Items()) {
    HExamPodMap map;
    SendMail(EXAM_MODE_MANAGER_ID, MAIL_POD_GET_MAP, item->examMode, reinterpret_cast<intptr_t>(&map));
    ExamPodMapMergeExam(m_table, item->examMode, map);
  }
  SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_LIST_B, 0, reinterpret_cast<intptr_t>(&m_examModes));
  SendMail(EXAM_POD_MAP_COMMON_ID, MAIL_POD_PATTERNS, 0, reinterpret_cast<intptr_t>(&m_patterns));
}

void HExamPodMapDlgEx::SetupControls() {
  const int32_t w = m_list->GetWidth() - Layout("MUF_VSCROLLBAR_WIDTH");
  // The name column gets three fifths of the width and the pattern column two fifths less 8: a
  // width of 960 gives 576 and 376.
  const int16_t widths[] = {static_cast<int16_t>(3 * w / 5), static_cast<int16_t>(2 * w / 5 - 8)};
  const char* titles[] = {Translate("Exam Mode"), Translate("PID Pattern")};
  m_list->SetHeaderTitles(2, widths, titles);
  m_list->SetSortable(true);
  std::vector<int32_t> probes;
  GetPodProbeList(probes);
  // If the current probe is not among those listed, the first one is selected and m_probe follows
  // it below, so the box and the list agree.
  int16_t chosen = 0;
  for (size_t i = 0; i < probes.size(); ++i) {
    m_probeBox->InsertItem(GetProbeModelName(probes[i]).c_str(), -1, probes[i], nullptr, 0);
    if (probes[i] == m_probe) chosen = static_cast<int16_t>(i);
  }
  if (m_probeBox->GetCount() > 0) {
    m_probeBox->SetCurSel(chosen);
    m_probe = static_cast<int16_t>(m_probeBox->GetItemData(chosen));
  }
}

const std::vector<int32_t>& HExamPodMapDlgEx::GetProbePods(int16_t probe) {
  static const std::vector<int32_t> kNone;
  if (probe < 1) return kNone;
  // The patterns of a probe are looked up once and then reused, an empty result included.
  auto it = m_patternCache.find(probe);
  if (it == m_patternCache.end()) {
    std::vector<int32_t> patterns;
    GetProbePodPatterns(probe, patterns);
    it = m_patternCache.emplace(probe, std::move(patterns)).first;
  }
  return it->second;
}

// The names are fixed-size arrays; strnlen stops at the end of the array even when no terminator
// is there.
std::string HExamPodMapDlgEx::GetExamModeName(int32_t examMode, bool longName) const {
  for (const HExamModeDesc& d : m_examModes)
    if (d.id == examMode)
      return longName ? std::string(d.longName, strnlen(d.longName, sizeof d.longName))
                      : std::string(d.name, strnlen(d.name, sizeof d.name));
  return "";
}

std::string HExamPodMapDlgEx::GetPodName(int32_t pattern) const {
  for (const HExamPodDesc& d : m_patterns)
    if (d.pattern == pattern) return std::string(d.name, strnlen(d.name, sizeof d.name));
  return "";
}

// The reverse of GetPodName: the list cells hold only text, so the name has to lead back to the
// number. "Pattern 7" gives 7, and text that matches no name gives kNoProbe.
uint16_t HExamPodMapDlgEx::FindPodByName(const char* text) const {
  if (!text || !*text) return kNoProbe;
  for (const HExamPodDesc& d : m_patterns)
    if (std::strncmp(d.name, text, sizeof d.name) == 0) return static_cast<uint16_t>(d.pattern);
  return kNoProbe;
}

void HExamPodMapDlgEx::FillList(int16_t probe) {
  if (!m_list) return;
  m_list->DeleteAllItems();
  std::vector<HExamPodMapItem>* items = ExamPodMapFindProbe(m_table, probe);
  if (items) {
    const std::vector<int32_t>& pods = GetProbePods(probe);
    for (uint16_t k : kListedExamModes) {
      const HExamPodMapItem* item = nullptr;
      for (const HExamPodMapItem& it : *items)
        if (it.examMode == k) {
          item = &it;
          break;
        }
      // An exam mode whose map has no entry for this probe gets no row.
      if (!item) continue;
      auto* row = new HListItem(GetExamModeName(k, false).c_str());
      row->SetOwner(m_list);
      auto* name = new HListCell(row);
      name->SetText(GetExamModeName(k, false).c_str());
      row->AddCell(name);
      // The combo must stay the second cell, because CollectEdits reads the choice from cell 1.
      auto* combo = new HComboBoxListColumn(row);
      // Choices follow the order of the probe's own patterns; a pattern without a description is
      // left out.
      for (int32_t q : pods)
        for (const HExamPodDesc& d : m_patterns)
          if (d.pattern == q) {
            combo->AddChoice(d.name);
            break;
          }
      // Shows the stored pattern even if it is not among the choices.
      combo->SetText(GetPodName(item->pattern).c_str());
      row->AddCell(combo);
      row->SetData(GetExamModeName(k, true).c_str());
      // The user can sort the list, so the row carries its exam mode instead of relying on its
      // position.
      row->SetUserData(k);
      m_list->InsertItem(row, -1);
    }
  }
  m_list->Refresh(0);
}

// Copies the rows into the table under the given probe, which has to be the one the list was
// filled for.
void HExamPodMapDlgEx::CollectEdits(int16_t probe) {
  if (!m_list || probe < 1) return;
  std::vector<HExamPodMapItem>* items = ExamPodMapFindProbe(m_table, probe);
  if (!items) return;
  for (int32_t i = 0; i < m_list->GetItemCount(); ++i) {
    HListItem* row = m_list->GetItem(i);
    const auto k = static_cast<uint16_t>(row->GetUserData());
    const uint16_t q = FindPodByName(row->GetCell(1)->GetText());
    for (HExamPodMapItem& it : *items)
      if (it.examMode == k) {
        it.pattern = q;
        break;
      }
  }
}

void HExamPodMapDlgEx::OnProbeChanged() {
  const int16_t sel = m_probeBox->GetCurSel();
  if (sel < 0 || (sel & kNoSelection)) return;
  const auto probe = static_cast<int16_t>(m_probeBox->GetItemData(sel));
  // Choosing the same probe again must not refill the list, as that would throw away choices not
  // yet collected.
  if (probe == m_probe) return;
  // Collected under the old probe, before m_probe changes and FillList deletes the rows.
  CollectEdits(m_probe);
  m_probe = probe;
  FillList(m_probe);
}

void HExamPodMapDlgEx::OnOK() {
  // Ends an edit still open in a cell before the cells are read.
  if (m_list) m_list->EndEdit();
  CollectEdits(m_probe);
  HExamPodMapCommonList common;
  SendMail(EXAM_POD_MAP_COMMON_ID, MAIL_POD_COMMON_LIST, 24, reinterpret_cast<intptr_t>(&common));
  bool saved = true;
  for (const auto& item : common.Items()) {
    // Each map is fetched again, so entries the table does not hold go back unchanged.
    HExamPodMap map;
    SendMail(EXAM_MODE_MANAGER_ID, MAIL_POD_GET_MAP, item->examMode, reinterpret_cast<intptr_t>(&map));
    ExamPodMapApplyToExam(m_table, item->examMode, map);
    // The mail stands to the left of &&, so it is sent even after an earlier failure and the
    // remaining exam modes are still stored. Only kPodSaveFailed counts as a failure; an answer of
    // 0 does not.
    saved = SendMail(EXAM_MODE_MANAGER_ID, MAIL_POD_SET_MAP, item->examMode, reinterpret_cast<intptr_t>(&map)) !=
                kPodSaveFailed && saved;
  }
  saved = SendMail(EXAM_POD_MAP_COMMON_ID, MAIL_POD_COMMON_LIST, 20, reinterpret_cast<intptr_t>(&common)) !=
              kPodSaveFailed && saved;
  // The edits stay in the dialog, so the user can try again or cancel.
  if (!saved) {
    m_message->SetText(Translate("Save failed!"));
    return;
  }
  HBaseDialog::OnOK();
}

// Nothing has to be undone, since the edits exist only in the cells and the table until OnOK.
void HExamPodMapDlgEx::OnCancel() { HBaseDialog::OnCancel(); }

bool HExamPodMapDlgEx::WriteProbeText(int16_t probe, const char* path) {
  std::vector<HExamPodMapItem>* items = ExamPodMapFindProbe(m_table, probe);
  // A probe without entries counts as a success, and no file is created for it.
  if (!items) return true;
  std::string text;
  for (int32_t k = 0; k < kExamModeSlots; ++k)
    for (const HExamPodMapItem& it : *items)
      if (it.examMode == k) {
        // One line per exam mode, in rising order; a mode called "Name" with id 2 and pattern 7
        // gives "[Name(2)]::[Pattern 7(7)]".
        text += "[" + GetExamModeName(k, false) + "(" + std::to_string(k) + ")]::[" + GetPodName(it.pattern) + "(" +
                std::to_string(it.pattern) + ")]\n\r";
        break;
      }
  HFile file;
  if (!file.Open(path, HFile::MODE_CREATE_TRUNCATE)) return false;
  const bool written = file.Write(text.data(), static_cast<int32_t>(text.size())) == static_cast<int32_t>(text.size());
  // Close comes first so that the file is closed even after a short write; either failure makes
  // the result false.
  return file.Close() && written;
}

std::string HExamPodMapDlgEx::ProbeFileName(int32_t index) const {
  std::string name;
  SanitizeFileName(name, m_probeBox->GetItemText(static_cast<int16_t>(index)));
  return name + ".TXT";
}

bool HExamPodMapDlgEx::Export() {
  const int16_t sel = m_probeBox->GetCurSel();
  // The folder is made only if a probe is selected, and the file is written only if both succeed.
  bool ok = sel >= 0 && !(sel & kNoSelection) && HFileUtil().MakeDirs(m_exportFolder.c_str());
  // What the list shows since the probe was chosen is not collected first.
  if (ok) ok = WriteProbeText(m_probe, (m_exportFolder + ProbeFileName(sel)).c_str());
  m_message->SetText(Translate(ok ? "Export done." : "Export failed!"));
  return ok;
}

bool HExamPodMapDlgEx::ExportAll(const char* folder) {
  std::string base = folder ? folder : "";
  // File names are appended directly, so the folder has to end in a backslash: "out" becomes
  // "out\".
  if (base.empty() || base.back() != '\\') base += '\\';
  const bool folderMade = HFileUtil().MakeDirs(base.c_str());
  bool ok = folderMade;
  // A probe whose file cannot be written does not stop the others.
  for (int32_t i = 0; folderMade && i < m_probeBox->GetCount(); ++i) {
    const auto probe = static_cast<int16_t>(m_probeBox->GetItemData(static_cast<int16_t>(i)));
    // WriteProbeText stands before && so that it runs for this probe even when an earlier one
    // failed.
    ok = WriteProbeText(probe, (base + ProbeFileName(i)).c_str()) && ok;
  }
  m_message->SetText(Translate(ok ? "Export done." : "Export failed!"));
  return ok;
}

void HExamPodMapDlgEx::OnChildMail(HChildMessage& record) {
  // For OK, Cancel and the probe box, mails other than the expected one go on to the base class;
  // for the two export buttons they end here.
  switch (record.senderId) {
    case POD_DLG_OK:
      if (record.mailId == WN_CLICK) OnOK();
      else HBaseDialog::OnChildMail(record);
      return;
    case POD_DLG_CANCEL:
      if (record.mailId == WN_CLICK) OnCancel();
      else HBaseDialog::OnChildMail(record);
      return;
    case POD_DLG_PROBE:
      if (record.mailId == COMBO_MAIL_CHOSEN) OnProbeChanged();
      else HBaseDialog::OnChildMail(record);
      return;
    case POD_DLG_EXPORT:
      if (record.mailId == WN_CLICK) Export();
      return;
    case POD_DLG_EXPORT_ALL:
      if (record.mailId == WN_CLICK) ExportAll(m_exportFolder.c_str());
      return;
    default: HBaseDialog::OnChildMail(record); return;
  }
}
