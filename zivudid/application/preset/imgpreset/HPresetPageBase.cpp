/*
 * Runs one page of the image preset panel: it builds the page's combo boxes, fills them with value
 * texts, and moves codes between them and the panel's working record. A derived page hands its
 * constant table to BuildFromTable, and the filling, loading and storing then walk that same
 * table. Each box goes through fixed stages: bind a combo, query the codes, make the texts, select
 * the stored code. The file's free functions do the work on a single ParamBoxInfo, so controls
 * outside a page can use them too. Record, probe list and titles are obtained from the panel by
 * mail.
 */
#include "zivudid/application/preset/imgpreset/HPresetPageBase.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "zivudid/application/UltraSys/Para/HParamValueList.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/preset/imgpreset/HParaPresetRangeManager.h"
#include "zivudid/application/preset/imgpreset/HPresetConverters.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

constexpr int32_t kCommonGroupId = 0x40D2, kProbeGroupId = 0x40D3;
constexpr int32_t kComboWidth = 110, kComboHeight = 40, kLabelWidth = 105, kLabelHeight = 23;
constexpr int32_t kProbeLabelId = 0x40D0;

// The unit is translated but the text is taken as it is, and no space is put between them: "12"
// with "cm/s" reads "12cm/s", or "cm/s12" with unitFirst.
std::string Caption(const char* unit, bool unitFirst, const char* text) {
  const std::string u = unit ? Translate(unit) : "";
  return unitFirst ? u + text : std::string(text) + u;
}

// A group box shows its title in its title label; the box's own text would
// be drawn a second time across the middle of the group, under its boxes.
void SetGroupTitle(HGroupBox* group, const std::string& title) {
  if (!group) return;
  group->SetText(title.c_str());
  // The qualified call reaches the base widget's own text past HGroupBox's SetText, so the title
  // set just before stays in its label.
  group->HWidget::SetText("");
  group->Hide();
  group->Show();
}

}  // namespace

HPresetPageBase::HPresetPageBase(int32_t id) : HAbstractPage(id) {
  m_preset = reinterpret_cast<ImgPresetRecord*>(SendMail(kImgPresetDlgId, IMG_DLG_MAIL_RECORD, 0, 0));
}

// A page without a factory of its own builds its widgets with the dialog factory.
HCtrlAbstractFactory* HPresetPageBase::Factory() const { return GetFactory() ? GetFactory() : GetDialogFactory(0); }

void HPresetPageBase::CreateContent() {
  // Resizing keeps the slots that are already there, so lists queried during an earlier showing of
  // the page are still in them.
  m_paramBoxes.resize(static_cast<size_t>(GetItemCount()));
  BuildControls();
  // Done here as well as in BuildFromTable, so a page that builds its probe combo by hand also
  // gets the shared id. It must come before the probe mails below.
  if (m_probeCombo) m_probeCombo->SetObjectId(kPresetProbeComboId);
  if (m_commonGroup) m_commonGroup->SetBorder(3, 1);
  if (m_probeGroup) m_probeGroup->SetBorder(3, 1);
  SendMail(kImgPresetDlgId, IMG_DLG_MAIL_FILL_PROBES, 0, 0);
  RefreshGroupTitles();
  // The parameters are asked once per page object. Later showings reuse the lists, which
  // ReleaseContent leaves in m_paramBoxes.
  if (m_firstInit) {
    m_firstInit = false;
    RefreshValueLists();
  }
  // Needed on every showing, because the combos are new and empty. It must follow the list query
  // and precede the load, since selecting a value searches the itemValues built here.
  FillValueTexts();
  SendMail(kImgPresetDlgId, IMG_DLG_MAIL_SHOW_PROBE, 0, 0);
  auto* host = dynamic_cast<HImgPresetPageHost*>(FindObjectById(kImgPresetDlgId));
  // Asked before the load. If the record was unchanged, the values now shown become the loaded
  // record, so a code replaced by its list's first entry does not count as an edit.
  const bool clean = host && host->IsClean();
  LoadFromPreset(0);
  if (clean) host->TakeShownValues(this);
}

void HPresetPageBase::ReleaseContent() {
  // The write-back has to come first: it reads the selections through the combo pointers, and once
  // those are null BoxValue returns false and nothing would be stored.
  if (!m_storeSuppressed) CommitToPreset();
  for (auto& box : m_paramBoxes)
    if (box) box->combo = nullptr;
  // The widgets are not deleted here, just forgotten. A null m_probeCombo is also what makes
  // IsBuilt answer false.
  m_commonGroup = m_probeGroup = nullptr;
  m_probeCombo = nullptr;
}

void HPresetPageBase::LoadFromPreset(int32_t part) { LoadTable(part); }
void HPresetPageBase::CommitToPreset() { StoreTable(); }

// Replaces the lists alone. The combos keep their old entries and itemValues until FillValueTexts
// runs, so a caller that refreshes must do both, in that order.
void HPresetPageBase::RefreshValueLists() {
  // A row without a parameter is listed by its page.
  for (int32_t i = 0; i < m_tableCount; ++i)
    if (ParamBoxInfo* box = Box(m_table[i].box); box && m_table[i].owner)
      QueryValueList(m_table[i].owner, m_table[i].param, *box);
}

void HPresetPageBase::FillValueTexts() {
  for (int32_t i = 0; i < m_tableCount; ++i) {
    const HPresetBoxSpec& s = m_table[i];
    // The table holds a function that returns the converter, so each fill uses whatever it returns
    // at that moment. Null leads to plain decimal for integers.
    FillParamBox(s.box, s.unit, s.unitFirst, s.converter ? s.converter() : nullptr);
  }
}

HLabel* HPresetPageBase::AddLabel(HGraphObject* parent, int32_t id, const char* text, int32_t x, int32_t y, int32_t w) {
  HLabel* label = Factory()->CreateLabel(parent, id, x, y, w, kLabelHeight);
  label->SetText(Translate(text));
  label->Show();
  return label;
}

// The table is kept by address, not copied. It must outlive the page's use of it, because filling,
// loading and storing read it again.
void HPresetPageBase::BuildFromTable(const HPresetBoxSpec* specs, int32_t count, const HPresetPageLayout& l) {
  m_table = specs;
  m_tableCount = count;
  HCtrlAbstractFactory* f = Factory();
  AddLabel(this, kProbeLabelId, "Probe", l.probeLabelX, l.probeLabelY, 100);
  m_probeCombo = f->CreateComboBox(this, kPresetProbeComboId, l.probeComboX, l.probeComboY, kComboWidth, l.comboHeight);
  m_probeCombo->Show();
  // Both groups must exist before the rows are built, as they become the parents of the rows'
  // labels and combos.
  m_commonGroup = f->CreateGroupBox(this, kCommonGroupId, l.commonX, l.commonY, l.commonWidth, l.commonHeight);
  m_commonGroup->Show();
  m_probeGroup = f->CreateGroupBox(this, kProbeGroupId, l.probeX, l.probeY, l.probeWidth, l.probeHeight);
  m_probeGroup->Show();
  for (int32_t i = 0; i < count; ++i) {
    const HPresetBoxSpec& s = specs[i];
    HGraphObject* parent = s.group == 1 ? static_cast<HGraphObject*>(m_commonGroup)
                         : s.group == 2 ? static_cast<HGraphObject*>(m_probeGroup)
                                        : static_cast<HGraphObject*>(this);
    // A label is 23 high. Beside a box 40 high it starts 10 lower, so a row at y 100 has its label
    // at 110; beside a lower box it starts level with it.
    if (s.label) AddLabel(parent, s.labelId, s.label, s.labelX, s.y + (l.comboHeight >= kComboHeight ? 10 : 0), kLabelWidth);
    HComboBox* combo = f->CreateComboBox(parent, s.comboId, s.x, s.y, l.comboWidth, l.comboHeight);
    combo->Show();
    BindParamBox(s.box, combo);
  }
}

void HPresetPageBase::LoadTable(int32_t part) {
  if (!m_preset) return;
  for (int32_t i = 0; i < m_tableCount; ++i) {
    const HPresetBoxSpec& s = m_table[i];
    // Part 1 skips the common group and part 2 the probe group. Rows of group 0, directly on the
    // page, are loaded for every part.
    if ((part == 1 && s.group == 1) || (part == 2 && s.group == 2)) continue;
    SelectParamValue(s.box, s.wide ? m_preset->Long(s.word) : m_preset->Word(s.word));
  }
}

void HPresetPageBase::StoreTable() {
  if (!m_preset) return;
  for (int32_t i = 0; i < m_tableCount; ++i) {
    const HPresetBoxSpec& s = m_table[i];
    int32_t v = 0;
    // A box without a combo, entries or a selection leaves its word in the record untouched, so a
    // page whose list came back empty does not overwrite it with 0.
    if (!GetParamBoxValue(s.box, v)) continue;
    if (s.wide)
      m_preset->SetLong(s.word, v);
    else
      m_preset->SetWord(s.word, v);
  }
}

void HPresetPageBase::RefreshGroupTitles() {
  const auto* exam = reinterpret_cast<const char*>(SendMail(kImgPresetDlgId, IMG_DLG_MAIL_EXAM_TEXT, 0, 0));
  const auto* probe = reinterpret_cast<const char*>(SendMail(kImgPresetDlgId, IMG_DLG_MAIL_PROBE_TEXT, 0, 0));
  // Without both texts the titles stay as they were.
  if (!exam || !probe) return;
  std::string name = exam;
  // A name of 15 is kept whole. From 16 on it becomes 11 plus three dots, so "Small Parts General"
  // turns into "Small Parts...".
  if (name.size() >= 16) name = name.substr(0, 11) + "...";
  SetGroupTitle(m_commonGroup, name + "<" + Translate("All Probe") + ">");
  SetGroupTitle(m_probeGroup, name + "<" + probe + ">");
}

// Null means either an index out of range or a slot that no combo was ever bound to, so callers
// must test the result.
ParamBoxInfo* HPresetPageBase::Box(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_paramBoxes.size()) return nullptr;
  return m_paramBoxes[static_cast<size_t>(index)].get();
}

void HPresetPageBase::BindParamBox(int32_t index, HComboBox* combo) {
  if (index < 0 || index >= GetItemCount()) return;
  // Lets a box be bound before CreateContent has sized the slots.
  if (static_cast<size_t>(index) >= m_paramBoxes.size()) m_paramBoxes.resize(static_cast<size_t>(GetItemCount()));
  auto& slot = m_paramBoxes[static_cast<size_t>(index)];
  // An existing entry is reused and only its combo changes; a fresh one would lose the value lists
  // that the first showing queried.
  if (!slot) slot = std::make_unique<ParamBoxInfo>();
  slot->combo = combo;
}

namespace {
// A list is bounded by what a combo can hold.
constexpr size_t kMaxItems = 512;
}  // namespace

// Keeps the display vector in step with the codes even when the answer is short. A missing float
// becomes 0, a missing integer the code itself: codes {0, 1, 2} with integers {5, 10} display 5,
// 10, 2.
void TakeRangeList(const HPresetValueList& list, ParamBoxInfo& info) {
  const size_t n = std::min(list.indices.size(), kMaxItems);
  info.values.assign(list.indices.begin(), list.indices.begin() + static_cast<std::ptrdiff_t>(n));
  info.isFloat = list.real != 0;
  info.floatValues.clear();
  info.intValues.clear();
  for (size_t i = 0; i < n; ++i) {
    if (info.isFloat)
      info.floatValues.push_back(i < list.realValues.size() ? list.realValues[i] : 0.0f);
    else
      info.intValues.push_back(i < list.intValues.size() ? list.intValues[i] : info.values[i]);
  }
}

void QueryParamValues(int32_t owner, int32_t param, ParamBoxInfo& info) {
  HObject asker;
  // The range manager fills a different structure from the other parameters. The mail carries just
  // a bare address, so the type passed must match the owner asked.
  if (owner == kPresetRangeManagerId) {
    HPresetValueList ranged;
    asker.SendMailPackParam(owner, param, 0, ParaOp::kValueList, reinterpret_cast<intptr_t>(&ranged));
    TakeRangeList(ranged, info);
    return;
  }
  HParamValueList list;
  asker.SendMailPackParam(owner, param, 0, ParaOp::kValueList, reinterpret_cast<intptr_t>(&list));
  // Cleared before the test for an answer, so a silent parameter gives an empty box instead of its
  // previous list.
  info.values.clear();
  info.floatValues.clear();
  info.intValues.clear();
  info.isFloat = false;
  if (!list.entries) return;
  const size_t n = std::min(list.entries->size(), kMaxItems);
  info.values.assign(list.entries->begin(), list.entries->begin() + static_cast<std::ptrdiff_t>(n));
  // Separate real values make a float list, with the entries as codes; otherwise the codes are
  // also the numbers displayed.
  if (list.apart && list.values) {
    info.isFloat = true;
    for (size_t i = 0; i < n; ++i) info.floatValues.push_back(i < list.values->size() ? (*list.values)[i] : 0.0f);
  } else {
    info.intValues = info.values;
  }
}

void FillBoxTexts(ParamBoxInfo& box, const char* unit, bool unitFirst, const HParamToStr* converter,
                  const HFloatToStr& floats) {
  if (!box.combo) return;
  box.combo->DeleteAllItems();
  box.itemValues.clear();
  const HParamToStr& ints = converter ? *converter : gPresetIntToStr;
  // Adds one itemValues element per combo row, so a row number serves as the index of its code. A
  // null text still inserts a row, which keeps the two aligned. The converter's buffer belongs to
  // this loop and is freed with delete[].
  for (size_t i = 0; i < box.values.size(); ++i) {
    char* text = box.isFloat ? floats.FloatToStr(i < box.floatValues.size() ? box.floatValues[i] : 0.0f)
                             : ints.Convert(i < box.intValues.size() ? box.intValues[i] : 0);
    box.itemValues.push_back(box.values[i]);
    box.combo->InsertItem(Caption(unit, unitFirst, text ? text : "").c_str(), -1, 0, nullptr, 0);
    delete[] text;
  }
}

// With codes {10, 20, 30}, 20 selects row 1 and returns true, while 25 selects row 0 and returns
// false. A later store then writes 10.
bool SelectBoxValue(ParamBoxInfo& box, int32_t value) {
  if (!box.combo) return false;
  const int16_t count = box.combo->GetCount();
  for (int16_t i = 0; i < count && static_cast<size_t>(i) < box.itemValues.size(); ++i)
    if (box.itemValues[static_cast<size_t>(i)] == value) {
      box.combo->SetCurSel(i);
      return true;
    }
  if (count > 0) box.combo->SetCurSel(0);
  return false;
}

// On false the output is left as the caller set it.
bool BoxValue(const ParamBoxInfo& box, int32_t& value) {
  if (!box.combo || box.itemValues.empty()) return false;
  const int16_t sel = box.combo->GetCurSel();
  if (sel < 0 || static_cast<size_t>(sel) >= box.itemValues.size()) return false;
  value = box.itemValues[static_cast<size_t>(sel)];
  return true;
}

void HPresetPageBase::QueryValueList(int32_t owner, int32_t param, ParamBoxInfo& info) {
  QueryParamValues(owner, param, info);
}

void HPresetPageBase::FillParamBox(int32_t index, const char* unit, bool unitFirst, const HParamToStr* converter) {
  if (ParamBoxInfo* box = Box(index)) FillBoxTexts(*box, unit, unitFirst, converter);
}

void HPresetPageBase::SelectParamValue(int32_t index, int32_t value) {
  if (ParamBoxInfo* box = Box(index)) SelectBoxValue(*box, value);
}

bool HPresetPageBase::GetParamBoxValue(int32_t index, int32_t& value) const {
  ParamBoxInfo* box = Box(index);
  return box && BoxValue(*box, value);
}

bool HPresetPageBase::InProbeSet(int32_t set) { return NotifyParent(set, 0, 0) != 0; }
// Empty by default, so a page that does not override it has no groups or probe combo; hence the
// null tests in CreateContent.
void HPresetPageBase::BuildControls() {}
