#include "zivudid/application/preset/imgpreset/HKeptPresetPages.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HECGScanPara.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/preset/imgpreset/HParaPresetRangeManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace W = ImgPresetWord;

namespace {

const HParamToStr* KeptZeroOff() { return &gPresetZeroOffToStr; }
const HParamToStr* KeptVolume() { return &PresetVolumeToStr(); }
const HParamToStr* KeptTraceArea() { return &PresetTraceDirectionToStr(); }
const HParamToStr* KeptDisplayFormat() { return &gPresetDisplayFormatToStr; }

constexpr int32_t kInCommon = 1, kInProbe = 2;
constexpr int32_t kKeptProbeLabelId = 0x40D0;

// box, combo, group, x, y, label id, label, label x, owner, param, unit, unit first, converter, word, wide
constexpr HPresetBoxSpec kCwBoxes[] = {
    {0, 33108, kInCommon, 120, 30, 33101, "BaseLine", 10, 3812, 25193, "", false, nullptr, W::kCwBaseLine, false},
    {1, 33109, kInCommon, 120, 68, 33100, "Speed", 10, 3673, 24443, "", false, nullptr, W::kPwSweepSpeed, false},
    {2, 33110, kInCommon, 120, 258, 33113, "Trace Area", 10, 3812, 25002, "", false, &KeptTraceArea, 292, false},
    {3, 33111, kInCommon, 120, 296, 33114, "Trace Sensitivity", 10, 3812, 25189, "", false, nullptr, 293, false},
    {4, 33112, kInCommon, 120, 334, 33102, "Trace Smooth", 10, 3812, 25190, "", false, &KeptZeroOff, 294, false},
    {5, 33107, kInCommon, 352, 68, 33105, "Colorize Map", 245, 3812, 24994, "", false, &KeptZeroOff, W::kCwColorizeMap, false},
    {10, 33106, kInCommon, 352, 106, 33104, "Display Format#01", 240, 3835, 25058, "", false, &KeptDisplayFormat, 301, false},
    {9, 33119, kInCommon, 352, 144, 33120, "Dynamic Range", 245, 3812, 25208, "", false, nullptr, 300, false},
    // Listed by the page from the range manager.
    {6, 33089, kInProbe, 120, 30, 33086, "Scale", 10, 0, 24444, "cm/s", false, nullptr, W::kCwScale, false},
    {7, 33090, kInProbe, 120, 68, 33088, "Gain", 10, 3812, 25206, "", false, nullptr, 641, false},
    {8, 33091, kInProbe, 120, 106, 33087, "WF", 10, 3677, 24448, "", false, nullptr, 642, false},
    {11, 33092, kInProbe, 120, 144, 33094, "Vastro Ratio", 10, 0, 0, "", false, nullptr, W::kCwRatio, false},
    {12, 33097, kInProbe, 120, 182, 33096, "Gray Map", 10, 3812, 25201, "Gray Map", true, nullptr, 647, false},
    {13, 33093, kInProbe, 120, 220, 33095, "T/F Res", 10, 3718, 24504, "", false, nullptr, 644, false},
};
constexpr HKeptPresetPage::Check kCwChecks[] = {
    {33115, "Invert", kInCommon, 10, 106, 100, W::kCwInvert, false},
    {33116, "Auto Calc", kInCommon, 10, 144, 100, 302, false},
    {33117, "V Max", kInCommon, 10, 182, 100, 290, false},
    {33118, "V Mean", kInCommon, 10, 220, 100, 291, false},
    {33099, "Time Mark", kInCommon, 10, 372, 125, 295, false},
    {33103, "Colorize", kInCommon, 245, 30, 100, W::kCwColorize, false},
};
constexpr HKeptPresetPage::FixedList kCwLists[] = {{11, 4, "%.1f %%", 100, 0, nullptr, false}};

constexpr HPresetBoxSpec kTvdBoxes[] = {
    {7, 33064, kInCommon, 125, 30, 33049, "BaseLine", 10, 3811, 25210, "", false, nullptr, W::kTvdBaseLine, false},
    {8, 33053, kInCommon, 125, 220, 33052, "Trace Area", 10, 3811, 25002, "", false, &KeptTraceArea, 280, false},
    {11, 33061, kInCommon, 125, 258, 33056, "Trace Sensitivity", 10, 3811, 25189, "", false, nullptr, 285, false},
    {9, 33055, kInCommon, 125, 296, 33057, "Trace Smooth", 10, 3811, 25190, "", false, &KeptZeroOff, 281, false},
    {0, 33060, kInCommon, 352, 68, 33059, "Colorize Map", 245, 3811, 24994, "", false, &KeptZeroOff, W::kTvdColorizeMap,
     false},
    {12, 33066, kInCommon, 352, 106, 33067, "Audio#01", 245, 3811, 25212, "", false, &KeptVolume, 287, false},
    {6, 33050, kInCommon, 352, 144, 33051, "Dynamic Range", 245, 3811, 25209, "", false, nullptr, 276, false},
    {2, 33069, kInProbe, 120, 30, 33080, "Frequency#01", 10, 3628, 24510, " MHz", false, nullptr, W::kTvdFrequency, false},
    {3, 33070, kInProbe, 120, 68, 33071, "Scale", 10, 3587, 24369, "cm/s", false, nullptr, W::kTvdScale, false},
    {4, 33073, kInProbe, 120, 106, 33072, "Gain", 10, 3811, 25207, "", false, nullptr, 636, false},
    {5, 33074, kInProbe, 120, 144, 33075, "WF", 10, 3678, 24447, "", false, nullptr, 637, false},
    {1, 33077, kInProbe, 120, 182, 33076, "Gray Map", 10, 3811, 25155, "Gray Map", true, nullptr, 633, false},
    {10, 33078, kInProbe, 120, 220, 33079, "T/F Res", 10, 3717, 24503, "", false, nullptr, 638, false},
};
constexpr HKeptPresetPage::Check kTvdChecks[] = {
    {33063, "Invert", kInCommon, 10, 68, 100, 277, false},
    {33065, "Auto Calc", kInCommon, 10, 106, 100, 286, false},
    {33062, "V Max", kInCommon, 10, 144, 100, 278, false},
    {33054, "V Mean", kInCommon, 10, 182, 100, 279, false},
    {33058, "Colorize", kInCommon, 245, 30, 100, W::kTvdColorize, false},
    {33081, "HRS", kInProbe, 10, 258, 117, 639, true},
};

constexpr HPresetBoxSpec kAmBoxes[] = {
    {0, 33136, kInCommon, 150, 30, 33133, "Speed", 30, 3673, 24443, "", false, nullptr, W::kMSweepSpeed, false},
    {2, 33137, kInCommon, 150, 110, 33135, "Colorize Map", 30, 3884, 25118, "", false, &KeptZeroOff, W::kAmColorize, false},
    {3, 33138, kInCommon, 520, 120, 33134, "Display Format#01", 530, 3899, 25145, "", false, &KeptDisplayFormat,
     W::kAmDisplayFormat, false},
    {1, 33125, kInProbe, 150, 20, 33124, "Gray Map", 30, 3884, 25119, "Gray Map", true, nullptr, W::kAmGrayMap, false},
};
constexpr HKeptPresetPage::Check kAmChecks[] = {
    {33131, "Time Mark", kInCommon, 330, 30, 117, W::kAmTimeMark, false},
    {33132, "Colorize", kInCommon, 330, 110, 117, W::kAmColorizeSwitch, false},
    {33128, "Show A", kInProbe, 20, 90, 100, W::kAmShowA, true},
    {33126, "Show B", kInProbe, 130, 90, 100, W::kAmShowB, true},
    {33127, "Show C", kInProbe, 240, 90, 100, W::kAmShowC, true},
};

constexpr HKeptPresetPage::Check kPansweepChecks[] = {
    {33173, "Pansweep Ruler Display", kInCommon, 20, 30, 215, 0, false}};

constexpr HPresetBoxSpec kPhysioBoxes[] = {
    {0, 33188, kInCommon, 180, 68, 33185, "Position", 20, 0, 0, "", false, nullptr, W::kEcgPosition, true},
    {5, 33180, kInCommon, 180, 144, 33195, "Gain", 20, 0, 0, "", false, nullptr, W::kEcgGain, true},
    // Hidden on this unit.
    {2, 33178, kInCommon, 180, 182, 33184, "T2", 20, 0, 0, "", false, nullptr, W::kEcgDelay2, true},
    {4, 33182, kInCommon, 180, 220, 33193, "Time_Interval", 20, 0, 0, "", false, nullptr, W::kEcgTimerInterval, true},
    {3, 33181, kInCommon, 180, 258, 33186, "AT", 20, 0, 0, "", false, nullptr, W::kEcgAtDelay, true},
    {1, 33189, kInCommon, 180, 296, 33183, "T1", 20, 0, 0, "", false, nullptr, W::kEcgDelay1, true},
};
// The hidden rows' unit labels, beside their boxes.
constexpr struct {
  int32_t id, y;
} kPhysioSeconds[] = {{33179, 182}, {33192, 220}, {33187, 258}, {33190, 296}};
constexpr int32_t kPhysioT1Combo = 33189, kPhysioT2Combo = 33178;
// The delays in milliseconds, and in seconds as the rows show them.
constexpr int32_t kT1Steps[] = {100, 150, 160, 180, 190, 200, 280, 290, 300, 310, 320, 330, 350};
constexpr int32_t kT2Steps[] = {150, 160, 180, 190, 200, 280, 290, 300, 310, 320, 330, 350, 360};
constexpr const char* kT1Texts[] = {"0.10", "0.15", "0.16", "0.18", "0.19", "0.20", "0.28",
                                    "0.29", "0.30", "0.31", "0.32", "0.33", "0.35"};
constexpr const char* kT2Texts[] = {"0.15", "0.16", "0.18", "0.19", "0.20", "0.28", "0.29",
                                    "0.30", "0.31", "0.32", "0.33", "0.35", "0.36"};
// The AT values and the timer's intervals the trigger settings take.
constexpr int32_t kAtValues[] = {25, 50, 75, 100};
constexpr const char* kAtTexts[] = {"25", "50", "75", "100"};
constexpr const char* kIntervalTexts[] = {"0.1", "0.2", "0.3", "0.4",  "0.5",  "1.0",  "2.0", "3.0",
                                          "4.0", "5.0", "10.0", "15.0", "20.0", "25.0", "30.0"};
static_assert(std::size(kIntervalTexts) == HEcgFeParamSet::kIntervals.size());
constexpr HKeptPresetPage::Check kPhysioChecks[] = {
    {33194, "Display", kInCommon, 20, 30, 140, W::kEcgScanOn, false},
    {33191, "Display HR", kInCommon, 20, 106, 140, W::kEcgHeartRateShown, false},
};
// The position in steps of 5 % (0 the window's foot), the gain as its
// level; the hidden rows' lists are ours: T1 and T2 as their steps, AT and
// the interval as the trigger settings step them.
constexpr HKeptPresetPage::FixedList kPhysioLists[] = {
    {0, 21, "%d%%", 5, 0, nullptr, false},
    {5, 31, "%d", 1, 0, nullptr, true},
    {1, 13, nullptr, 1, 0, kT1Texts, false, kT1Steps},
    {2, 13, nullptr, 1, 0, kT2Texts, false, kT2Steps},
    {3, 4, nullptr, 1, 0, kAtTexts, false, kAtValues},
    {4, 15, nullptr, 1, 0, kIntervalTexts, false, HEcgFeParamSet::kIntervals.data()}};

constexpr HPresetBoxSpec kOtherBoxes[] = {
    {0, 33203, 0, 180, 30, 33202, "Default Disp Mode", 20, 0, 0, "", false, nullptr, W::kOtherDisplayMode, false},
};
constexpr HKeptPresetPage::Check kOtherChecks[] = {
    {33201, "Keep 2D Image When New Probe", 0, 20, 68, 300, W::kOtherKeep2D, false},
    {33200, "Enter 1D mode Directly", 0, 20, 106, 300, W::kOtherEnter1D, false},
};
// Shown as they stand: the mode names are not translated.
constexpr const char* kDisplayModes[] = {"B", "Dual", "Quad"};
constexpr HKeptPresetPage::FixedList kOtherLists[] = {{0, 3, nullptr, 1, 0, kDisplayModes, false}};

template <typename T, size_t N>
constexpr int32_t KeptCount(const T (&)[N]) {
  return static_cast<int32_t>(N);
}

// Groups, probe label and selector as the pages place them (labels level
// with 23-high boxes).
const HTablePresetPage::Form kCwForm = {
    6, 14, kCwBoxes, KeptCount(kCwBoxes), {20, 20, 480, 471, 515, 58, 250, 431, 527, 20, 635, 20, 23}};
const HTablePresetPage::Form kTvdForm = {
    13, 13, kTvdBoxes, KeptCount(kTvdBoxes), {10, 20, 480, 471, 505, 58, 250, 431, 515, 20, 625, 20, 23}};
const HTablePresetPage::Form kAmForm = {
    14, 4, kAmBoxes, KeptCount(kAmBoxes), {20, 20, 731, 191, 20, 300, 731, 141, 50, 250, 170, 240, 40, 145}};
const HTablePresetPage::Form kPansweepForm = {8, 1, nullptr, 0, {20, 20, 740, 471, 415, 42, 2, 2, 0, 0, 510, 20, 23}};
const HTablePresetPage::Form kPhysioForm = {
    9, 6, kPhysioBoxes, KeptCount(kPhysioBoxes), {20, 20, 740, 471, 430, 30, 20, 20, 0, 0, 470, 30, 23, 145}};
const HTablePresetPage::Form kOtherForm = {
    5, 1, kOtherBoxes, KeptCount(kOtherBoxes), {410, 20, 30, 30, 500, 20, 20, 20, 0, 0, 460, 50, 23, 145}};

HKeptPresetPage::Extras CwExtras() {
  return {kCwChecks, KeptCount(kCwChecks), kCwLists, KeptCount(kCwLists), {0, 1, 5, 6}, 1, 33103, W::kCwColorize, 5,
          W::kCwColorizeMap, true, false, false, {}};
}
HKeptPresetPage::Extras TvdExtras() {
  return {kTvdChecks, KeptCount(kTvdChecks), nullptr, 0, {0, 7, 2, 3}, -1, 33058, W::kTvdColorize, 0,
          W::kTvdColorizeMap, true, false, false, {}};
}
HKeptPresetPage::Extras AmExtras() {
  return {kAmChecks, KeptCount(kAmChecks), nullptr, 0, {0, 2}, 0, 33132, W::kAmColorizeSwitch, 2, W::kAmColorize,
          false, false, false, {33138, 33134}};
}
HKeptPresetPage::Extras PansweepExtras() {
  return {kPansweepChecks, KeptCount(kPansweepChecks), nullptr, 0, {}, -1, 0, 0, 0, 0, false, true, false, {}};
}
HKeptPresetPage::Extras PhysioExtras() {
  return {kPhysioChecks, KeptCount(kPhysioChecks), kPhysioLists, KeptCount(kPhysioLists), {}, -1, 0, 0, 0, 0, false, true,
          false, {33178, 33184, 33182, 33193, 33181, 33186, 33189, 33183}};
}
HKeptPresetPage::Extras OtherExtras() {
  return {kOtherChecks, KeptCount(kOtherChecks), kOtherLists, KeptCount(kOtherLists), {}, -1, 0, 0, 0, 0, false, true, true, {}};
}

void HideKept(HWidget* w) { ShowPresetWidget(w, false); }

}  // namespace

void ShowPresetWidget(HWidget* w, bool shown) {
  if (!w) return;
  w->SetVisibleFlag(shown);
  if (shown)
    w->Show();
  else
    w->Hide();
}

HWidget* FindPresetWidget(HObject* under, int32_t id) {
  for (HObject* c = under->GetFirstChild(); c; c = c->IsLastChild() ? nullptr : c->NextSibling()) {
    if (c->GetObjectId() == id) return dynamic_cast<HWidget*>(c);
    if (HWidget* found = FindPresetWidget(c, id)) return found;
  }
  return nullptr;
}

HKeptPresetPage::HKeptPresetPage(int32_t id, const Form& form, Extras extras)
    : HTablePresetPage(id, form), m_extras(std::move(extras)) {}

HPageTVDPreset::HPageTVDPreset() : HKeptPresetPage(kTvdPresetPageId, kTvdForm, TvdExtras()) {}
HPresetPageExt::HPresetPageExt() : HKeptPresetPage(kPansweepPresetPageId, kPansweepForm, PansweepExtras()) {}
HPresetPageOther::HPresetPageOther() : HKeptPresetPage(kOtherPresetPageId, kOtherForm, OtherExtras()) {}

HKeptPresetPage* CreateTvdPresetPage() { return new HPageTVDPreset; }
HKeptPresetPage* CreatePansweepPresetPage() { return new HPresetPageExt; }
HKeptPresetPage* CreatePhysioPresetPage() { return new HPresetPagePhysio(); }
HKeptPresetPage* CreateOtherPresetPage() { return new HPresetPageOther; }

void HKeptPresetPage::BuildControls() {
  HTablePresetPage::BuildControls();
  HCtrlAbstractFactory* f = Factory();
  m_checks.clear();
  for (int32_t i = 0; i < m_extras.checkCount; ++i) {
    const Check& c = m_extras.checks[i];
    HGraphObject* parent = c.group == 2   ? static_cast<HGraphObject*>(m_probeGroup)
                           : c.group == 1 ? static_cast<HGraphObject*>(m_commonGroup)
                                          : static_cast<HGraphObject*>(this);
    HCheckBox* box = f->CreateCheckBox(parent, c.id, c.x, c.y, c.width, 23);
    box->SetText(Translate(c.text));
    box->Show();
    if (c.hidden) HideKept(box);
    m_checks.push_back(box);
  }
  for (int32_t id : m_extras.hiddenCombos)
    if (m_commonGroup) HideKept(dynamic_cast<HWidget*>(m_commonGroup->FindChildById(id)));
  if (m_extras.noProbePart) {
    HideKept(m_probeCombo);
    HideKept(m_probeGroup);
    HideKept(dynamic_cast<HWidget*>(FindChildById(kKeptProbeLabelId)));
    if (m_extras.noCommonGroup) HideKept(m_commonGroup);
  }
}

void HKeptPresetPage::ReleaseContent() {
  HTablePresetPage::ReleaseContent();
  m_checks.clear();
}

HCheckBox* HKeptPresetPage::CheckById(int32_t id) const {
  for (size_t i = 0; i < m_checks.size(); ++i)
    if (m_extras.checks[i].id == id) return m_checks[i];
  return nullptr;
}

void HKeptPresetPage::FillValueTexts() {
  HTablePresetPage::FillValueTexts();
  for (int32_t i = 0; i < m_extras.listCount; ++i) {
    const FixedList& l = m_extras.lists[i];
    ParamBoxInfo* box = Box(l.box);
    if (!box || !box->combo) continue;
    box->combo->DeleteAllItems();
    box->values.clear();
    box->intValues.clear();
    box->floatValues.clear();
    box->itemValues.clear();
    box->isFloat = false;
    for (int32_t k = 0; k < l.count; ++k) {
      std::string text;
      if (l.texts) {
        text = l.texts[k];
      } else {
        char buffer[32];
        const double v = l.scale * k + l.offset;
        if (std::string(l.format).find('f') != std::string::npos)
          std::snprintf(buffer, sizeof buffer, l.format, v);
        else
          std::snprintf(buffer, sizeof buffer, l.format, static_cast<int32_t>(v));
        text = buffer;
      }
      box->values.push_back(l.ValueOf(k));
      box->intValues.push_back(l.ValueOf(k));
      box->itemValues.push_back(l.ValueOf(k));
      box->combo->InsertItem(text.c_str(), -1, 0, nullptr, 0);
    }
  }
}

void HKeptPresetPage::LoadFromPreset(int32_t part) {
  if (!m_preset) return;
  ImgPresetRecord& r = *m_preset;
  // A switched-on colorize with no map shows (and keeps) the first map.
  if (part != 1 && m_extras.colorizeWord && r.Word(m_extras.colorizeWord) != 0 && r.Word(m_extras.mapWord) == 0)
    r.SetWord(m_extras.mapWord, 1);
  LoadTable(part);
  for (int32_t i = 0; i < m_extras.listCount; ++i) {
    const FixedList& l = m_extras.lists[i];
    ParamBoxInfo* box = Box(l.box);
    if (!l.exactOnly || !box || !box->combo) continue;
    for (int32_t t = 0; t < m_tableCount; ++t) {
      const HPresetBoxSpec& s = m_table[t];
      const int32_t v = s.wide ? r.Long(s.word) : r.Word(s.word);
      bool listed = false;
      for (int32_t k = 0; k < l.count; ++k) listed = listed || l.ValueOf(k) == v;
      if (s.box == l.box && !listed) box->combo->SetCurSel(-1);
    }
  }
  for (size_t i = 0; i < m_checks.size(); ++i) {
    const Check& c = m_extras.checks[i];
    if (!c.word || (part == 1 && c.group == 1) || (part == 2 && c.group == 2)) continue;
    m_checks[i]->SetCheck(r.Word(c.word) != 0);
  }
  RefreshProbeLists(r.Probe());
}

void HKeptPresetPage::RefreshProbeLists(int16_t) {
  if (m_extras.phasedProbePart && IsBuilt() && m_probeGroup)
    m_probeGroup->SetEnabled(InProbeSet(IMG_PROBE_SET_TYPE2));
}

void HKeptPresetPage::OnChildMail(HChildMessage& m) {
  if (m_preset && m.mailId == COMBO_MAIL_CHOSEN) {
    ImgPresetRecord& r = *m_preset;
    for (int32_t i = 0; i < m_tableCount; ++i) {
      const HPresetBoxSpec& s = m_table[i];
      int32_t v = 0;
      if (m.senderId != s.comboId || !GetParamBoxValue(s.box, v)) continue;
      if (std::find(m_extras.atOnce.begin(), m_extras.atOnce.end(), s.box) == m_extras.atOnce.end()) continue;
      r.SetWord(s.word, v);
      if (s.box == m_extras.speedBox) r.SetWord(ImgPresetSweepSpeedTwin(s.word), v);
      if (m_extras.colorizeWord && s.box == m_extras.mapBox && v == 0) {
        r.SetWord(m_extras.colorizeWord, 0);
        if (HCheckBox* box = CheckById(m_extras.colorizeCheck)) box->SetCheck(false);
      }
      AfterStore(s.box);
    }
  }
  if (m_preset && m.mailId == WN_CHECK_TOGGLED && m_extras.colorizeWord && m.senderId == m_extras.colorizeCheck)
    if (HCheckBox* box = CheckById(m_extras.colorizeCheck); box && box->GetCheck() && m_preset->Word(m_extras.mapWord) == 0) {
      m_preset->SetWord(m_extras.mapWord, 1);
      SelectParamValue(m_extras.mapBox, 1);
    }
  HTablePresetPage::OnChildMail(m);
}

// ------------------------------------------------------------------ CW

HPageCwPreset::HPageCwPreset() : HKeptPresetPage(kId, kCwForm, CwExtras()) {}

void HPageCwPreset::BuildScaleList() {
  ParamBoxInfo* box = Box(6);
  if (!box || !m_preset) return;
  HPresetPwScaleRequest q;
  q.txFrequencyHz = static_cast<int32_t>(HFeParamFacade::GetCwFreqHz());
  q.steerDegrees = m_preset->Word(W::kPwAngle);
  q.baseLine = m_preset->Word(W::kCwBaseLine);
  q.baseLineSteps = 8;
  q.baseLineSubtraction = 0;
  q.probe = m_preset->Probe();
  HPresetValueList list;
  q.list = &list;
  HObject asker;
  asker.SendMailPackParam(kPresetRangeManagerId, CW_SCALE_MAIL, 0, ParaOp::kValueList, reinterpret_cast<intptr_t>(&q));
  TakeRangeList(list, *box);
  if (IsBuilt()) FillBoxTexts(*box, "cm/s", false, nullptr);
}

void HPageCwPreset::LoadFromPreset(int32_t part) {
  if (part != 2) BuildScaleList();
  HKeptPresetPage::LoadFromPreset(part);
}

void HPageCwPreset::AfterStore(int32_t box) {
  // The base line moves the scales' limits.
  if (box != 0 || !m_preset) return;
  BuildScaleList();
  SelectParamValue(6, m_preset->Word(W::kCwScale));
}

// ------------------------------------------------------------ Tiltway M

HPageAMPreset::HPageAMPreset() : HKeptPresetPage(kId, kAmForm, AmExtras()) {}

void HPageAMPreset::LoadFromPreset(int32_t part) {
  HKeptPresetPage::LoadFromPreset(part);
  if (!m_preset || part == 2) return;
  // One of the three is always on: none stored shows (and stores) B.
  if (!m_preset->Word(W::kAmShowA) && !m_preset->Word(W::kAmShowB) && !m_preset->Word(W::kAmShowC)) {
    m_preset->SetWord(W::kAmShowB, 1);
    if (HCheckBox* b = CheckById(33126)) b->SetCheck(true);
  }
}

void HPageAMPreset::OnChildMail(HChildMessage& m) {
  if (m.mailId == WN_CHECK_TOGGLED && (m.senderId == 33128 || m.senderId == 33126 || m.senderId == 33127)) {
    HCheckBox* boxes[] = {CheckById(33128), CheckById(33126), CheckById(33127)};
    if (std::none_of(std::begin(boxes), std::end(boxes), [](HCheckBox* b) { return b && b->GetCheck(); }))
      if (HCheckBox* b = CheckById(m.senderId)) b->SetCheck(true);
    return;
  }
  HKeptPresetPage::OnChildMail(m);
}

// -------------------------------------------------------------- Physio

HPresetPagePhysio::HPresetPagePhysio() : HKeptPresetPage(kPhysioPresetPageId, kPhysioForm, PhysioExtras()) {}

const std::vector<int32_t>& HPresetPagePhysio::T1Steps() {
  static const std::vector<int32_t> steps(std::begin(kT1Steps), std::end(kT1Steps));
  return steps;
}
const std::vector<int32_t>& HPresetPagePhysio::T2Steps() {
  static const std::vector<int32_t> steps(std::begin(kT2Steps), std::end(kT2Steps));
  return steps;
}

std::pair<int32_t, int32_t> HPresetPagePhysio::KeepApart(int32_t t1, int32_t t2, bool t1Changed) {
  const std::vector<int32_t>& a = T1Steps();
  const std::vector<int32_t>& b = T2Steps();
  const auto in = [](const std::vector<int32_t>& v, int32_t i) { return std::clamp<int32_t>(i, 0, static_cast<int32_t>(v.size()) - 1); };
  t1 = in(a, t1);
  t2 = in(b, t2);
  if (t1Changed) {
    // The last T1 step below T2 (the first T1 step lies below every T2 step).
    while (t1 > 0 && a[static_cast<size_t>(t1)] >= b[static_cast<size_t>(t2)]) --t1;
  } else {
    // The first T2 step above T1 (the last T2 step lies above every T1 step).
    if (b[static_cast<size_t>(t2)] <= a[static_cast<size_t>(t1)]) {
      t2 = 0;
      while (b[static_cast<size_t>(t2)] <= a[static_cast<size_t>(t1)]) ++t2;
    }
  }
  return {t1, t2};
}

void HPresetPagePhysio::BuildControls() {
  HKeptPresetPage::BuildControls();
  for (const auto& s : kPhysioSeconds)
    ShowPresetWidget(AddLabel(m_commonGroup, s.id, "s", 330, s.y, 41), false);
}

void HPresetPagePhysio::OnChildMail(HChildMessage& m) {
  if (m.mailId == COMBO_MAIL_CHOSEN && (m.senderId == kPhysioT1Combo || m.senderId == kPhysioT2Combo)) {
    HComboBox* t1 = dynamic_cast<HComboBox*>(FindPresetWidget(this, kPhysioT1Combo));
    HComboBox* t2 = dynamic_cast<HComboBox*>(FindPresetWidget(this, kPhysioT2Combo));
    if (t1 && t2 && t1->GetCurSel() >= 0 && t2->GetCurSel() >= 0) {
      const auto [a, b] = KeepApart(t1->GetCurSel(), t2->GetCurSel(), m.senderId == kPhysioT1Combo);
      t1->SetCurSel(static_cast<int16_t>(a));
      t2->SetCurSel(static_cast<int16_t>(b));
    }
  }
  HKeptPresetPage::OnChildMail(m);
}
