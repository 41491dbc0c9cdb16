/*
 * Lays out the TVI and TEI preset pages from constant tables and keeps their controls in step with
 * the preset record. The constructor picks a page's form and extras; the base class handles the
 * table boxes, and the overrides add check boxes, buttons, ROI lists and the map's enabling rules
 * around it. Changes reach the record through OnChildMail, at the moment they are made, or through
 * the modal tables that OpenTableDialog runs. On loading, the map list is filled before the base
 * class loads the boxes, and the map rules run after it, since they read the selected map.
 */
#include "zivudid/application/preset/imgpreset/HTissuePresetPages.h"

#include <cstdio>
#include <string>

#include "zivudid/application/preset/imgpreset/HParaPresetRangeManager.h"
#include "zivudid/application/preset/imgpreset/HPresetStateDlgs.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

namespace W = ImgPresetWord;

// The box tables below are constexpr: they can hold the address of a function, but not a reference
// that a getter returns at run time.
const HParamToStr* TissueBaseLine() { return &PresetColourBaseLineToStr(); }
const HParamToStr* TissueFocus() { return &PresetFocusScaleToStr(); }
const HParamToStr* TissueDensity() { return &PresetLineDensityToStr(); }
const HParamToStr* TissueState() { return &PresetFlowStateToStr(); }
const HParamToStr* TissuePriority() { return &gPresetPriorityToStr; }

constexpr int32_t kGroupA = 1, kGroupB = 2;
// Box numbers of the ROI rows in the TVI table. Those rows carry neither owner nor parameter (both
// 0), so FillRoiLists finds them by number and makes their lists itself.
constexpr int32_t kTviRoiWidth = 11, kTviRoiHeight = 12, kTviRoiCentre = 13;

// box, combo, group, x, y, label id, label, label x, owner, param, unit, unit first, converter, word, wide
constexpr HPresetBoxSpec kTviBoxes[] = {
    {1, 32934, kGroupA, 120, 30, 32933, "Focus Position#01", 10, 3639, 24408, "", false, &TissueFocus, 175, false},
    {0, 32930, kGroupA, 120, 68, 32929, "BaseLine", 10, kPresetRangeManagerId, 25134, "", false, &TissueBaseLine,
     172, false},
    {3, 32936, kGroupB, 120, 30, 32941, "Frequency#01", 10, 3626, 24401, " MHz", false, nullptr, 528, false},
    {4, 32937, kGroupB, 120, 68, 32942, "Packet Size#01", 10, 3591, 24379, "", false, nullptr, 529, false},
    {5, 32938, kGroupB, 120, 106, 32943, "Line Density", 10, 3595, 24373, "", false, &TissueDensity, 530, false},
    {6, 32945, kGroupB, 120, 144, 32944, "Gain", 10, 3599, 24383, "", false, nullptr, 531, false},
    {10, 32946, kGroupB, 120, 182, 32947, "Tissue State", 10, 3686, 24467, "", false, &TissueState, 534, false},
    {8, 32953, kGroupB, 380, 30, 32939, "Priority", 245, 3600, 24385, "", false, &TissuePriority, 532, false},
    {9, 32952, kGroupB, 380, 68, 32940, "Map", 245, 0, 25133, "", false, nullptr, 527, false},
    {kTviRoiWidth, 32957, kGroupB, 380, 106, 32956, "ROI Width", 245, 0, 0, "%", false, nullptr, 536, false},
    {kTviRoiHeight, 32959, kGroupB, 380, 144, 32958, "ROI Height", 245, 0, 0, "%", false, nullptr, 537, false},
    {kTviRoiCentre, 32961, kGroupB, 380, 182, 32960, "ROI Center Depth", 245, 0, 0, "%", false, nullptr, 538, false},
    {7, 32950, kGroupB, 380, 220, 32949, "TVI IP", 245, 3643, 24416, "IP ", true, nullptr, 533, false},
};

// Box numbers are local to a page: 3 is the frequency in the TVI table and the line density here,
// so code shared by both pages must check the mode before it asks for a box by number.
constexpr HPresetBoxSpec kTeiBoxes[] = {
    {0, 32964, kGroupA, 125, 30, 32967, "Focus Position#01", 10, 3639, 24408, "", false, &TissueFocus, 181, false},
    {2, 32979, kGroupB, 120, 30, 32980, "Packet Size#01", 10, 3591, 24379, "", false, nullptr, 593, false},
    {3, 32974, kGroupB, 120, 68, 32971, "Line Density", 10, 3595, 24373, "", false, &TissueDensity, 594, false},
    {4, 32973, kGroupB, 120, 106, 32972, "Gain", 10, 3599, 24383, "", false, nullptr, 595, false},
    {10, 32982, kGroupB, 120, 144, 32983, "Tissue State", 10, 3686, 24467, "", false, &TissueState, 599, false},
    {6, 32985, kGroupB, 352, 30, 32975, "Priority", 245, 3600, 24385, "", false, &TissuePriority, 596, false},
    {9, 32987, kGroupB, 352, 68, 32977, "Map", 245, 0, 25138, "", false, nullptr, 592, false},
    {8, 32986, kGroupB, 352, 106, 32976, "Dynamic Range", 245, 3640, 24409, "", false, nullptr, 598, false},
    {5, 32988, kGroupB, 352, 144, 32978, "TEI IP", 245, 3643, 24416, "IP ", true, nullptr, 597, false},
};

// The invert has to stay first in both check tables, since ApplyMapRules enables or disables entry
// 0. The last field tells whether a toggle is written to the record at once.
constexpr HTissuePresetPage::Check kTviChecks[] = {{32931, "Invert", 10, 106, 173, true},
                                                    {32932, "B Display", 10, 144, 174, false}};
constexpr HTissuePresetPage::Check kTeiChecks[] = {{32965, "Invert", 10, 68, 179, true},
                                                    {32966, "B Display", 10, 106, 180, false}};
constexpr HTissuePresetPage::Button kTviButtons[] = {{32948, "Tissue State", 217, 258, false},
                                                      {32951, "TVI IP", 384, 258, true}};
constexpr HTissuePresetPage::Button kTeiButtons[] = {{32984, "Tissue State", 250, 182, false},
                                                      {32981, "TEI IP", 364, 182, true}};

template <typename T, size_t N>
constexpr int32_t Count(const T (&)[N]) {
  return static_cast<int32_t>(N);
}

const HTablePresetPage::Form kTviForm = {
    11, 14, kTviBoxes, Count(kTviBoxes), {10, 20, 240, 461, 265, 58, 510, 421, 280, 20, 390, 20, 23}};
const HTablePresetPage::Form kTeiForm = {
    12, 11, kTeiBoxes, Count(kTeiBoxes), {10, 20, 250, 471, 275, 58, 500, 431, 307, 20, 415, 20, 23}};
// The last three values are the map's box number, the mail that lists the maps, and the focus
// word. The focus word has to equal the word of the focus row in the box table (175 here, 181 for
// TEI), because StoredAtOnce compares the two.
const HTissuePresetPage::Extras kTviExtras = {2, kTviChecks, Count(kTviChecks), kTviButtons, Count(kTviButtons),
                                              9, 25133, 175};
const HTissuePresetPage::Extras kTeiExtras = {3, kTeiChecks, Count(kTeiChecks), kTeiButtons, Count(kTeiButtons),
                                              9, 25138, 181};

// The words stored the moment their box changes: the base line and focus.
bool StoredAtOnce(const HPresetBoxSpec& s, const HTissuePresetPage::Extras& e) {
  // For TVI this selects words 175 and 172, for TEI word 181 alone, as no TEI row has the range
  // manager as owner.
  return s.word == e.focusWord || s.owner == kPresetRangeManagerId;
}

}  // namespace

// The extras are copied, but the tables they point to are not, so those must outlive the page.
HTissuePresetPage::HTissuePresetPage(int32_t id, const Form& form, const Extras& extras)
    : HTablePresetPage(id, form), m_extras(extras), m_mapTexts(ColorMapToStrOfKind(extras.mode)) {}

HPresetPageTVI::HPresetPageTVI() : HTissuePresetPage(kTviPresetPageId, kTviForm, kTviExtras) {}
HPresetPageTEI::HPresetPageTEI() : HTissuePresetPage(kTeiPresetPageId, kTeiForm, kTeiExtras) {}
HTissuePresetPage* CreateTviPresetPage() { return new HPresetPageTVI; }
HTissuePresetPage* CreateTeiPresetPage() { return new HPresetPageTEI; }

void HTissuePresetPage::BuildControls() {
  // The base class goes first: the controls added below are placed in its groups, which have to
  // exist by then.
  HTablePresetPage::BuildControls();
  HCtrlAbstractFactory* f = Factory();
  for (int32_t i = 0; i < m_extras.checkCount; ++i) {
    const Check& c = m_extras.checks[i];
    HCheckBox* box = f->CreateCheckBox(m_commonGroup, c.id, c.x, c.y, 100, 23);
    box->SetText(Translate(c.text));
    box->Show();
  }
  for (int32_t i = 0; i < m_extras.buttonCount; ++i) {
    const Button& b = m_extras.buttons[i];
    HButton* button = f->CreateButton(m_probeGroup, b.id, b.x, b.y, 100, 38);
    button->SetText(Translate(b.text));
    button->Show();
  }
}

void HTissuePresetPage::FillRoiLists() {
  // TEI has no ROI boxes.
  if (GetModeCode() != kTviForm.modeCode) return;
  // The ROI boxes list positions (stored from 1) as per cents.
  const struct {
    int32_t box, count, percentStep;
  } kRois[] = {{kTviRoiWidth, 10, 10}, {kTviRoiHeight, 10, 10}, {kTviRoiCentre, 20, 5}};
  for (const auto& roi : kRois) {
    ParamBoxInfo* box = Box(roi.box);
    if (!box) continue;
    box->values.clear();
    box->intValues.clear();
    box->floatValues.clear();
    box->isFloat = false;
    // The record holds the position and the user reads the per cent: width position 3 shows 30,
    // centre position 3 shows 15, and the last positions (10 and 20) both give 100. The two lists
    // have to match entry for entry.
    for (int32_t k = 1; k <= roi.count; ++k) {
      box->values.push_back(k);
      box->intValues.push_back(k * roi.percentStep);
    }
  }
}

void HTissuePresetPage::FillValueTexts() {
  FillRoiLists();
  HTablePresetPage::FillValueTexts();
}

void HTissuePresetPage::FillMapList() {
  if (ParamBoxInfo* box = Box(m_extras.mapBox); box && m_preset)
    FillColourMapList(*m_preset, m_extras.mapMail, *box, m_mapTexts);
}

void HTissuePresetPage::ApplyMapRules() {
  int32_t map = 0;
  // When the map box yields no value, the controls keep their present state.
  if (!GetParamBoxValue(m_extras.mapBox, map)) return;
  // TVI is coloured like colour flow: its map 4 has no base line or invert.
  // TEI like power: maps 1 to 4 have no invert.
  const bool tvi = m_extras.mode == 2;
  // TVI map 4 disables the invert and TVI map 3 enables it; TEI map 3 disables it, while TEI maps
  // 0 and 5 enable it.
  const bool invertable = tvi ? map != 4 : !(map >= 1 && map <= 4);
  if (auto* invert = dynamic_cast<HWidget*>(m_commonGroup ? m_commonGroup->FindChildById(m_extras.checks[0].id) : nullptr)) invert->SetEnabled(invertable);
  if (!tvi) return;
  for (int32_t i = 0; i < m_tableCount; ++i)
    if (m_table[i].owner == kPresetRangeManagerId)
      if (ParamBoxInfo* box = Box(m_table[i].box); box && box->combo) box->combo->SetEnabled(map != 4);
}

// Part 1 leaves the check boxes alone, part 2 leaves the map list and its rules alone, and any
// other value covers both.
void HTissuePresetPage::LoadFromPreset(int32_t part) {
  if (!m_preset) return;
  if (part != 2) FillMapList();
  HTablePresetPage::LoadFromPreset(part);
  for (int32_t i = 0; i < m_extras.checkCount; ++i) {
    const Check& c = m_extras.checks[i];
    // The B display belongs to block A like the invert.
    if (part == 1) continue;
    if (auto* box = dynamic_cast<HCheckBox*>(m_commonGroup ? m_commonGroup->FindChildById(c.id) : nullptr))
      box->SetCheck(m_preset->Word(c.word) != 0);
  }
  if (part != 2) ApplyMapRules();
  RefreshProbeLists(0);
}

// The probe argument is ignored: the whole probe group is enabled or disabled by the
// IMG_PROBE_SET_TYPE2 test. Nothing happens until the page is built.
void HTissuePresetPage::RefreshProbeLists(int16_t) {
  if (IsBuilt() && m_probeGroup) m_probeGroup->SetEnabled(InProbeSet(IMG_PROBE_SET_TYPE2));
}

void HTissuePresetPage::BuildScaleList(ParamBoxInfo& into) {
  if (!m_preset) return;
  // TEI takes the TVI page's list in its own mode, with its own focus.
  const HColourScaleWords words{m_extras.focusWord, 537, 538, 528, 172, false};
  // Words 537, 538, 528 and 172 are the ROI height, ROI centre, frequency and base line of the TVI
  // table, used for TEI as well. Box 3 is the frequency box on the TVI page only, so TEI passes
  // null.
  BuildColourScaleList(*m_preset, words, m_extras.mode, m_extras.mode == 2 ? Box(3) : nullptr, into);
}

void HTissuePresetPage::OpenTableDialog(bool ipTable) {
  if (!m_preset) return;
  if (ipTable) {
    HCIPDlg dialog(this, HCIPDlg::kId, m_preset, m_extras.mode);
    dialog.Run();
  } else {
    // The list is built anew at each opening, since the focus and base line words behind it change
    // as soon as their boxes do.
    ParamBoxInfo scales;
    BuildScaleList(scales);
    HCBloodFlowPresetDlg dialog(this, m_extras.mode == 2 ? HCBloodFlowPresetDlg::kTviId : HCBloodFlowPresetDlg::kTeiId,
                                m_preset, scales, m_extras.mode);
    dialog.Run();
  }
}

// A click on one of the page's buttons ends here; check and combo mails are handled first and then
// still go on to the base class.
void HTissuePresetPage::OnChildMail(HChildMessage& m) {
  if (m_preset && m.mailId == WN_CLICK)
    for (int32_t i = 0; i < m_extras.buttonCount; ++i)
      if (m.senderId == m_extras.buttons[i].id) {
        OpenTableDialog(m_extras.buttons[i].ipTable);
        return;
      }
  if (m_preset && m.mailId == WN_CHECK_TOGGLED)
    for (int32_t i = 0; i < m_extras.checkCount; ++i) {
      const Check& c = m_extras.checks[i];
      if (m.senderId != c.id || !c.atOnce) continue;
      if (auto* box = dynamic_cast<HCheckBox*>(m_commonGroup ? m_commonGroup->FindChildById(c.id) : nullptr))
        m_preset->SetWord(c.word, box->GetCheck() ? 1 : 0);
    }
  if (m_preset && m.mailId == COMBO_MAIL_CHOSEN) {
    for (int32_t i = 0; i < m_tableCount; ++i) {
      const HPresetBoxSpec& s = m_table[i];
      int32_t v = 0;
      if (m.senderId == s.comboId && StoredAtOnce(s, m_extras) && GetParamBoxValue(s.box, v)) m_preset->SetWord(s.word, v);
    }
    // A new map can turn the invert and the base line on or off, so the rules are applied again.
    // The map itself is not written to the record here.
    if (ParamBoxInfo* map = Box(m_extras.mapBox); map && map->combo && m.senderId == map->combo->GetObjectId())
      ApplyMapRules();
  }
  HTablePresetPage::OnChildMail(m);
}
