/*
 * Builds the imaging preset pages for B, M, colour, power and PW and carries values between their
 * controls and one ImgPresetRecord. Tables of HPresetBoxSpec rows describe the plain combo boxes;
 * the page classes add the radios, check boxes, buttons and lists that need rules of their own.
 * LoadFromPreset() fills the lists first and then shows the record's words, and CommitToPreset()
 * stores the controls and afterwards corrects the words that depend on the probe or on each other.
 * Some changes are stored at once in OnChildMail(), because other lists are worked out from the
 * record. In a load, part 1 means the probe's block, part 2 the exam mode's common block, and
 * other values both.
 */
#include "zivudid/application/preset/imgpreset/HImgPresetPages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "zivudid/application/UltraSys/Para/HBScanPara.h"
#include "zivudid/application/UltraSys/Para/HCDspPara.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/imgpreset/HKeptPresetPages.h"
#include "zivudid/application/preset/imgpreset/HParaPresetRangeManager.h"
#include "zivudid/application/preset/imgpreset/HPresetConverters.h"
#include "zivudid/application/preset/imgpreset/HPresetParamControls.h"
#include "zivudid/application/preset/imgpreset/HPresetStateDlgs.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/commontool/HPrivateProfile.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HWidget.h"
#include "zivudid/application/UltraSys/Para/HSteerPara.h"

namespace W = ImgPresetWord;

namespace {

// The converters are reached through functions so that the tables below can be constexpr: a row
// holds only the function's address, and the converter itself is looked up, or constructed on
// first use, when a page asks for it.
const HParamToStr* ZeroOff() { return &gPresetZeroOffToStr; }
const HParamToStr* Apower() { return &gPresetApowerToStr; }
const HParamToStr* Tsi() { return &HTSI::UToStr(); }
const HParamToStr* FrameComp() {
  static const HBFrameCompToStr c;
  return &c;
}
const HParamToStr* Priority() { return &gPresetPriorityToStr; }
const HParamToStr* Volume() { return &PresetVolumeToStr(); }
const HParamToStr* TraceArea() { return &PresetTraceDirectionToStr(); }
const HParamToStr* DisplayFormat() { return &gPresetDisplayFormatToStr; }
const HParamToStr* GateSize() {
  static const USampGateSizeToStr c;
  return &c;
}

// These are the group a box is placed in. They are not the part numbers of LoadFromPreset(), where
// 1 stands for the probe's block and 2 for the common one.
constexpr int32_t kCommon = 1, kProbe = 2;

// box, combo, group, x, y, label id, label, label x, owner, param, unit, unit first, converter, word, wide
constexpr HPresetBoxSpec kBBoxes[] = {
    {5, 32778, kCommon, 370, 35, 32779, "TSI", 280, 3581, 24356, "", false, &Tsi, W::kTsi, false},
    {2, 32781, kCommon, 120, 35, 32780, "Colorize Map", 15, 3794, 24975, "", false, &ZeroOff, W::kBColorize, false},
    {0, 32782, kCommon, 120, 84, 32783, "A.power", 15, 3604, 24413, "", false, &Apower, W::kAcousticPower, false},
    {6, 32789, kProbe, 120, 40, 32791, "Depth", 15, 3565, 24343, "cm", false, nullptr, W::kDepth, false},
    {7, 32796, kProbe, 370, 40, 32795, "Frequency#01", 246, 3633, 24406, "", false, nullptr, W::kFrequency, false},
    {9, 32821, kProbe, 598, 40, 32822, "Focus Position", 490, 3636, 24395, "cm", false, nullptr, W::kFocus, false},
    {13, 32797, kProbe, 121, 90, 32799, "B Gain#01", 15, 3569, 24348, "", false, nullptr, W::kBGain, false},
    {16, 32798, kProbe, 370, 90, 32800, "THI Gain#01", 246, 3569, 24348, "", false, nullptr, W::kThiGain, false},
    {18, 32808, kProbe, 121, 140, 32807, "Dynamic Range", 15, 3566, 24344, "", false, nullptr, W::kBDynamic, true},
    {21, 32813, kProbe, 370, 140, 32810, "THI Dynamic Range", 246, 3566, 24344, "", false, nullptr, W::kThiDynamic, true},
    {3, 32792, kProbe, 121, 190, 32793, "B Gray Map#01", 15, 3794, 24986, "Gray Map", true, nullptr, W::kBGrayMap, false},
    {4, 32790, kProbe, 370, 190, 32794, "THI Gray Map#01", 246, 3794, 24986, "Gray Map", true, nullptr, W::kThiGrayMap, false},
    {19, 32812, kProbe, 121, 240, 32809, "Frame Average", 15, 3568, 24347, "", false, nullptr, W::kBFrameAverage, true},
    {22, 32814, kProbe, 370, 240, 32811, "THI Frame Average", 246, 3568, 24347, "", false, nullptr, W::kThiFrameAverage, true},
    {17, 32819, kProbe, 370, 290, 32820, "Purvel", 246, 3585, 24417, "", false, nullptr, W::kImageEnhance, true},
};
// Compounding is loaded and stored by the page's own rule, not the table's.
constexpr HPresetBoxSpec kBCompounding = {14, 32817, kProbe, 121, 290, 32818, "Strovi", 15, 3691, 24473, "", false,
                                          &FrameComp, W::kCompounding, false};

// The first column is the box number that Box(), SelectParamValue() and GetParamBoxValue() take,
// not the row's place in the table. "Dynamic Range" here is box 6 although it is the fifth row.
// Rows can therefore be moved freely, but a box number that the page code names must stay.
constexpr HPresetBoxSpec kMBoxes[] = {
    {1, 32828, kCommon, 150, 40, 32826, "Speed", 40, 3673, 24443, "", false, nullptr, W::kMSweepSpeed, false},
    {3, 32829, kCommon, 460, 40, 32827, "Colorize Map", 340, 3795, 24976, "", false, &ZeroOff, W::kMColorize, false},
    {4, 32834, kProbe, 150, 40, 32832, "Gain", 40, 3570, 24349, "", false, nullptr, W::kMGain, false},
    {2, 32833, kProbe, 460, 40, 32831, "Gray Map", 350, 3795, 24987, "Gray Map", true, nullptr, W::kMGrayMap, false},
    {6, 32837, kProbe, 150, 100, 32835, "Dynamic Range", 40, 3574, 24359, "", false, nullptr, W::kMDynamic, true},
    {7, 32838, kProbe, 460, 100, 32836, "M Soften", 350, 3601, 24386, "", false, nullptr, W::kMSoften, true},
};

const HParamToStr* ColourBaseLine() { return &PresetColourBaseLineToStr(); }

// The colour code names these boxes by number: 0 the base line, 1 the scale, 5 the steer, 6 the
// frequency and 12 the map. Boxes with owner 0 have no parameter to ask for their values and stay
// without a list until the page supplies one.
constexpr HPresetBoxSpec kColorBoxes[] = {
    {0, 32852, kCommon, 150, 40, 32847, "BaseLine", 40, kPresetRangeManagerId, 24996, "", false, &ColourBaseLine,
     W::kCBaseLine, false},
    {6, 32879, kProbe, 150, 40, 32867, "Frequency#01", 40, 3626, 24401, " MHz", false, nullptr, W::kCFrequency, false},
    {9, 32881, kProbe, 460, 40, 32870, "Gain", 350, 3599, 24383, "", false, nullptr, W::kCGain, false},
    {5, 32866, kProbe, 460, 100, 32862, "Steer", 350, 3590, 24378, "", false, nullptr, W::kCSteer, false},
    // The page lists the probe's maps.
    {12, 32865, kProbe, 150, 100, 32859, "Map", 40, 0, 25010, "", false, nullptr, W::kCMap, false},
    {17, 32888, kProbe, 150, 160, 32887, "Persistence", 40, 3642, 24415, "", false, nullptr, W::kCPersistence, false},
    // Filled by the page from the range manager.
    {1, 32890, kProbe, 460, 160, 32889, "Vel", 350, 0, 24400, "cm/s", false, nullptr, W::kCScale, false},
    {2, 32878, kProbe, 150, 220, 32868, "WF", 40, 3627, 24384, "", false, nullptr, W::kCWallFilter, false},
    {11, 32871, kProbe, 460, 220, 32872, "Priority", 350, 3600, 24385, "", false, &Priority, W::kCPriority, false},
    {7, 33398, kProbe, 150, 275, 34049, "Packet Size#01", 40, 3591, 24379, "", false, nullptr, W::kCPacketSize, false},
};

// Box 1 is the scale here as on the colour page, which lets HColourFamilyPage treat both alike.
// The other numbers differ: box 6 is the gain here and the frequency there, and there is no base
// line box, so shared code must check the kind before it uses them.
constexpr HPresetBoxSpec kPowerBoxes[] = {
    {8, 32900, kProbe, 150, 40, 32909, "Priority", 40, 3600, 24385, "", false, &Priority, W::kPowerPriority, false},
    {6, 32898, kProbe, 150, 100, 32907, "Gain", 40, 3599, 24383, "", false, nullptr, W::kPowerGain, false},
    {9, 32901, kProbe, 460, 100, 32910, "Dynamic Range", 350, 3640, 24409, "", false, nullptr, W::kPowerDynamic, false},
    {10, 32912, kProbe, 460, 40, 32896, "Map", 350, 0, 25011, "", false, nullptr, W::kPowerMap, false},
    // Filled by the page from the range manager.
    {1, 32917, kProbe, 150, 160, 32918, "Vel", 40, 0, 24400, "cm/s", false, nullptr, W::kPowerScale, false},
    {13, 32916, kProbe, 460, 160, 32915, "Persistence", 350, 3642, 24415, "", false, nullptr, W::kPowerPersistence, false},
    {2, 32906, kProbe, 150, 220, 32905, "WF", 40, 3627, 24384, "", false, nullptr, W::kPowerWallFilter, false},
    {4, 33421, kProbe, 460, 220, 34050, "Packet Size#01", 350, 3591, 24379, "", false, nullptr, W::kPowerPacketSize, false},
};

// "Melk" and "T/F Res" have the same place, 370, 140, in the probe group, so only one of them can
// be shown at a time; kPwHiddenRows keeps the second one hidden.
constexpr HPresetBoxSpec kPwBoxes[] = {
    {0, 33020, kCommon, 130, 38, 33010, "BaseLine", 20, 3811, 25193, "", false, nullptr, W::kPwBaseLine, false},
    {1, 33006, kCommon, 370, 38, 33007, "Speed", 270, 3673, 24443, "", false, nullptr, W::kPwSweepSpeed, false},
    {5, 33002, kCommon, 130, 130, 32999, "Colorize Map", 20, 3811, 24994, "", false, &ZeroOff, W::kPwColorize, false},
    {18, 33021, kCommon, 370, 130, 33022, "Audio#01", 270, 3811, 24322, "", false, &Volume, W::kPwVolume, false},
    {13, 33008, kCommon, 620, 130, 33009, "Dynamic Range", 510, 3811, 25208, "", false, nullptr, W::kPwDynamic, false},
    {2, 33012, kCommon, 130, 220, 33011, "Trace Area", 20, 3811, 25002, "", false, &TraceArea, W::kPwTraceArea, false},
    {6, 33028, kProbe, 130, 40, 33025, "Steer", 22, 3598, 24382, "", false, nullptr, W::kPwSteer, false},
    {7, 33030, kProbe, 370, 40, 33029, "Frequency#01", 272, 3628, 24509, " MHz", false, nullptr, W::kPwFrequency, false},
    // HPwScale's steps, listed by the page from the range manager.
    {8, 33032, kProbe, 620, 40, 33031, "Vel", 512, 0, 24369, "cm/s", false, nullptr, W::kPwScale, false},
    {9, 33034, kProbe, 130, 90, 33033, "Gain", 22, 3811, 25206, "", false, nullptr, W::kPwGain, false},
    {10, 33036, kProbe, 370, 90, 33035, "WF", 272, 3678, 24447, "", false, nullptr, W::kPwWallFilter, false},
    {12, 33040, kProbe, 620, 90, 33039, "SV Size", 512, 3589, 24372, " mm", false, &GateSize, W::kPwGateSize, false},
    // Listed by the page: the gate position in tenths of the depth (stored
    // one above its place) and the "Melk" place.
    {11, 33041, kProbe, 130, 140, 33042, "SV Position", 22, 0, 0, "", false, nullptr, W::kPwGatePosition, false},
    {15, 33027, kProbe, 370, 140, 33026, "Melk", 272, 0, 0, "", false, nullptr, 630, false},
    {16, 33044, kProbe, 620, 140, 33043, "Gray Map", 512, 3811, 25155, "Gray Map", true, nullptr, W::kPwGrayMap, false},
    // Kept and stored but not shown on this unit (kPwHiddenRows): display
    // format, trace sensitivity and smoothing, and the T/F resolution, which
    // is stored as its place in the list.
    {14, 33001, kCommon, 370, 180, 32998, "Display Format#01", 270, 3834, 25057, "", false, &DisplayFormat, 199, false},
    {3, 33000, kCommon, 620, 180, 32997, "Trace Sensitivity", 510, 3811, 25189, "", false, nullptr, 189, false},
    {4, 33014, kCommon, 370, 220, 33013, "Trace Smooth", 270, 3811, 25190, "", false, &ZeroOff, 190, false},
    {17, 33038, kProbe, 370, 140, 33037, "T/F Res", 272, 3717, 24503, "", false, nullptr, 632, false},
};
// The hidden rows' labels and boxes.
constexpr int32_t kPwHiddenRows[] = {32998, 33001, 33000, 32997, 33013, 33014, 33037, 33038};

// The count comes from the array's type, so a row added to a table is counted without a second
// change.
template <size_t N>
constexpr int32_t CountOf(const HPresetBoxSpec (&)[N]) {
  return static_cast<int32_t>(N);
}

// kBCompounding is not part of kBBoxes, so the count leaves it out; HPageBPreset builds, binds,
// loads and stores that box itself.
const HTablePresetPage::Form kBForm = {0, 23, kBBoxes, CountOf(kBBoxes), {40, 5, 700, 130, 40, 190, 711, 340, 60, 155, 160, 145}};
const HTablePresetPage::Form kMForm = {1, 11, kMBoxes, CountOf(kMBoxes), {60, 20, 660, 110, 60, 220, 660, 280, 100, 170, 210, 160}};
const HTablePresetPage::Form kColorForm = {2, 18, kColorBoxes, CountOf(kColorBoxes),
                                           {60, 20, 660, 110, 60, 210, 660, 320, 100, 170, 210, 160}};
const HTablePresetPage::Form kPowerForm = {4, 14, kPowerBoxes, CountOf(kPowerBoxes),
                                           {60, 20, 660, 110, 60, 220, 660, 280, 100, 170, 210, 160}};
const HTablePresetPage::Form kPwForm = {3, 19, kPwBoxes, CountOf(kPwBoxes),
                                        {10, 5, 751, 275, 10, 330, 750, 190, 30, 296, 140, 286}};

// A radio group of two or three choices; the choices take the focus order
// of their creation, so choice k is checked index k + 1.
HGroupBox* MakeRadios(HCtrlAbstractFactory* f, HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t w,
                      int32_t h, const char* title, std::initializer_list<std::pair<const char*, int32_t>> choices,
                      int32_t firstX, int32_t choiceY, int32_t step, int32_t choiceWidth) {
  // Choice i stands at firstX + i * step; with 10 and 110 the three choices are at 10, 120 and
  // 230. Without a title the group gets no text.
  HGroupBox* group = f->CreateGroupBox(parent, id, x, y, w, h);
  if (title) group->SetText(Translate(title));
  int32_t i = 0;
  for (const auto& [text, radioId] : choices) {
    HRadioButton* r = f->CreateRadioButton(group, radioId, firstX + i * step, choiceY, choiceWidth, 40);
    r->SetText(Translate(text));
    r->SetFocusIndex(i + 1);
    r->Show();
    ++i;
  }
  group->Show();
  return group;
}

}  // namespace

// A sweep speed can have a twin, a second word that must hold the same value. The twins are copied
// after StoreTable(), from the words it has just written; before it they would get the old speed.
// A word without a twin gives a negative number and is passed over.
void HTablePresetPage::CommitToPreset() {
  StoreTable();
  if (!m_preset) return;
  for (int32_t i = 0; i < m_form.specCount; ++i)
    if (const int32_t twin = ImgPresetSweepSpeedTwin(m_form.specs[i].word); twin >= 0)
      m_preset->SetWord(twin, m_preset->Word(m_form.specs[i].word));
}

HPageMPreset::HPageMPreset() : HTablePresetPage(kMPresetPageId, kMForm) {}
// Power uses the colour family's code with kind 1. Its map is box 10 and its invert check stands
// at x 40, where colour has box 12 and x 350.
HPagePowerPreset::HPagePowerPreset()
    : HColourFamilyPage(kPowerPresetPageId, kPowerForm, {1, 10, 25011, 32920, W::kPowerInvert, 40}) {}
HPagePwPreset::HPagePwPreset() : HTablePresetPage(kPwPresetPageId, kPwForm) {}
HPagePwPreset::~HPagePwPreset() = default;

HTablePresetPage* CreateMPresetPage() { return new HPageMPreset; }
HTablePresetPage* CreateColorPresetPage() { return new HPageCPreset; }
HTablePresetPage* CreatePowerPresetPage() { return new HPagePowerPreset; }
HTablePresetPage* CreatePwPresetPage() { return new HPagePwPreset; }

// ------------------------------------------------------------------ B page

HPageBPreset::HPageBPreset() : HTablePresetPage(kId, kBForm) {}

void HPageBPreset::BuildControls() {
  HTablePresetPage::BuildControls();
  HCtrlAbstractFactory* f = Factory();
  const HPresetBoxSpec& c = kBCompounding;
  AddLabel(m_probeGroup, c.labelId, c.label, c.labelX, c.y + 10, 105);
  HComboBox* compounding = f->CreateComboBox(m_probeGroup, c.comboId, c.x, c.y, 110, 40);
  compounding->Show();
  // Binding the combo to box 14 makes SelectParamValue() and GetParamBoxValue() work for it as for
  // a box from the table.
  BindParamBox(c.box, compounding);
  // The order of the choices fixes their checked index, and the load and the commit rely on it: 1
  // is TIS, 2 is TIC and 3 is TIB.
  m_thermal = MakeRadios(f, m_commonGroup, 32784, 270, 85, 321, 40, nullptr,
                         {{"TIS", 32785}, {"TIC", 32786}, {"TIB", 32787}}, 10, 0, 110, 100);
  // This unit shows no TIC.
  if (auto* tic = dynamic_cast<HWidget*>(m_thermal->FindChildById(32786))) {
    // The TIC button is hidden and not left out, so that TIB keeps index 3.
    tic->Hide();
    tic->SetVisibleFlag(false);
  }
  // In both flip groups the first choice is checked index 1 and stands for word 0, the second is
  // index 2 and stands for word 1.
  m_leftRight = MakeRadios(f, m_probeGroup, 32804, 510, 90, 170, 80, "L/R Flip", {{"Left", 32806}, {"Right", 32805}},
                           10, 30, 80, 70);
  m_upDown = MakeRadios(f, m_probeGroup, 32801, 510, 190, 170, 80, "U/D Flip", {{"Up", 32803}, {"Down#01", 32802}},
                        10, 30, 80, 70);
  m_leftRight->SetBorder(0, 1);
  m_upDown->SetBorder(0, 1);
  m_expand = f->CreateCheckBox(m_probeGroup, 33315, 510, 290, 100, 23);
  m_expand->SetText(Translate("expand mode"));
  m_expand->Show();
}

void HPageBPreset::ReleaseContent() {
  HTablePresetPage::ReleaseContent();
  // The other methods test these pointers to see whether the controls are there, so they must not
  // outlast the content.
  m_thermal = m_leftRight = m_upDown = nullptr;
  m_expand = nullptr;
}

void HPageBPreset::LoadFromPreset(int32_t part) {
  if (!m_preset) return;
  ImgPresetRecord& r = *m_preset;
  // The THI frequency is the least a THI preset starts at.
  if (part != 2 && r.Word(W::kThiSwitch) == 1 && r.Word(W::kFrequency) < r.Word(W::kThiFrequency))
    r.SetWord(W::kFrequency, r.Word(W::kThiFrequency));
  // The frequency has to be raised before this line, so that its box shows the raised value. With
  // the THI switch at 1, a stored frequency of 1 and a THI frequency of 3, the box shows 3.
  LoadTable(part);
  // The switch is cleared once it has been applied; otherwise a later load would raise a lower
  // frequency that the user has since chosen. CommitToPreset() works it out anew from the
  // frequency.
  if (part != 2) r.SetWord(W::kThiSwitch, 0);
  if (part != 1 && m_thermal) {
    // If more than one word is set, the later test wins, so TIB goes before TIC and TIC before
    // TIS. If none is set, TIS is taken and also written to the record, so that the record and the
    // radio agree.
    int32_t checked = 0;
    if (r.Word(W::kTis)) checked = 1;
    if (r.Word(W::kTic)) checked = 2;
    if (r.Word(W::kTib)) checked = 3;
    if (checked == 0) {
      r.SetWord(W::kTis, 1);
      checked = 1;
    }
    m_thermal->SetCheckedIndex(checked);
  }
  if (part == 2) return;
  if (m_expand) {
    m_expand->SetEnabled(true);
    m_expand->SetCheck(r.Word(W::kTrapezoid) != 0);
  }
  // Compounding is for a TYPE1 probe, or for a TYPE0 probe whose B steer and trapezoid words are
  // both 0. CommitToPreset() applies the same rule, and the two must stay alike, or a value shown
  // here would not be the one stored.
  const bool compounds = (InProbeSet(IMG_PROBE_SET_TYPE0) && r.Word(W::kBSteer) == 0 && r.Word(W::kTrapezoid) == 0) ||
                         InProbeSet(IMG_PROBE_SET_TYPE1);
  if (ParamBoxInfo* box = Box(kBCompounding.box); box && box->combo) {
    box->combo->SetEnabled(compounds);
    // Where compounding is not possible the disabled box shows 0; the record's word is left for
    // the commit to clear.
    SelectParamValue(kBCompounding.box, compounds ? r.Word(W::kCompounding) : 0);
  }
  if (m_leftRight) m_leftRight->SetCheckedIndex(r.Word(W::kLeftRightFlip) == 1 ? 2 : 1);
  if (m_upDown) m_upDown->SetCheckedIndex(r.Word(W::kUpDownFlip) == 1 ? 2 : 1);
}

void HPageBPreset::CommitToPreset() {
  // Before the controls are built there is nothing to read, and storing would replace good words
  // with defaults.
  if (!m_preset || !IsBuilt()) return;
  ImgPresetRecord& r = *m_preset;
  StoreTable();
  if (m_thermal) {
    const int32_t checked = m_thermal->GetCheckedIndex();
    // Just one of the three words is left at 1. Anything other than index 2 or 3 counts as TIS, so
    // the record is never without a thermal index.
    r.SetWord(W::kTic, checked == 2 ? 1 : 0);
    r.SetWord(W::kTib, checked == 3 ? 1 : 0);
    r.SetWord(W::kTis, checked == 2 || checked == 3 ? 0 : 1);
  }
  // A frequency of level 3 and above is a THI one.
  int32_t frequency = 0;
  // The switch follows from the chosen level: level 4 stores 1 and level 2 stores 0. With no valid
  // choice in the box it is 0.
  r.SetWord(W::kThiSwitch, GetParamBoxValue(7, frequency) && frequency >= 3 ? 1 : 0);
  if (!InProbeSet(IMG_PROBE_SET_TYPE0)) r.SetWord(W::kBSteer, 0);
  const bool compounds = (InProbeSet(IMG_PROBE_SET_TYPE0) && r.Word(W::kBSteer) == 0 && r.Word(W::kTrapezoid) == 0) ||
                         InProbeSet(IMG_PROBE_SET_TYPE1);
  int32_t v = 0;
  // The compounding word is cleared where the rule forbids it. Where it is allowed but the box has
  // no valid choice, the stored word stays.
  if (!compounds)
    r.SetWord(W::kCompounding, 0);
  else if (GetParamBoxValue(kBCompounding.box, v))
    r.SetWord(W::kCompounding, v);
  if (m_leftRight) r.SetWord(W::kLeftRightFlip, m_leftRight->GetCheckedIndex() == 1 ? 0 : 1);
  if (m_upDown) r.SetWord(W::kUpDownFlip, m_upDown->GetCheckedIndex() == 1 ? 0 : 1);
}

// Lists only the levels this probe offers, so an item's place and its level can differ: with
// levels 0, 2 and 3 available, the second item stands for level 2. itemValues keeps the level of
// every item and has to grow together with the combo.
void HPageBPreset::RefreshProbeLists(int16_t probe) {
  ParamBoxInfo* box = Box(7);
  if (!box) return;
  // The list the parameter gives holds level numbers; the user knows the
  // levels by the names the probe's data gives them.
  float mhz[HFeParamFacade::kFrequencies] = {};
  uint8_t available[HFeParamFacade::kFrequencies] = {};
  HFeParamFacade::GetBFrqTable(mhz, available, probe);
  // All the value lists are emptied together, since they are read side by side and leftovers from
  // the last probe would pair with the wrong level.
  box->values.clear();
  box->intValues.clear();
  box->floatValues.clear();
  box->isFloat = false;
  std::vector<std::string> names;
  static const std::pair<const char*, const char*> kShown[] = {{"Gen", "Gen MD"},     {"Pen", "Pen MD"},
                                                               {"Res", "Res MD"},     {"HGen", "TH Gen MD"},
                                                               {"HPen", "TH Pen MD"}, {"HRes", "TH Res MD"}};
  for (int32_t i = 0; i < HFeParamFacade::kFrequencies; ++i) {
    if (!available[i]) continue;
    const char* stored = HFeParamFacade::BFreqText(i, probe);
    // The stored name is cut to 11 characters before it is compared. A level without a text gets
    // an empty name but is still listed, so that names and values keep the same length.
    std::string name = std::string(stored ? stored : "").substr(0, 11);
    for (const auto& [short_, shown] : kShown)
      if (name == short_) name = shown;
    box->values.push_back(i);
    box->intValues.push_back(i);
    names.push_back(Translate(name.c_str()));
  }
  // The values are useful even without a combo, so they are set first; the items are added only
  // once the page is built.
  if (!IsBuilt() || !box->combo) return;
  box->combo->DeleteAllItems();
  box->itemValues.clear();
  for (size_t i = 0; i < names.size(); ++i) {
    box->itemValues.push_back(box->values[i]);
    box->combo->InsertItem(names[i].c_str(), -1, 0, nullptr, 0);
  }
  // Emptying the combo dropped its selection, so the record's level is chosen again in the new
  // list.
  if (m_preset) SelectParamValue(7, m_preset->Word(W::kFrequency));
}

void HPageBPreset::OnChildMail(HChildMessage& m) {
  if (m_preset && m.mailId == WN_CHECK_TOGGLED && m.senderId == 33315 && m_expand) {
    // The trapezoid word is stored at once, as it also decides whether compounding is allowed at
    // the next load or commit.
    m_preset->SetWord(W::kTrapezoid, m_expand->GetCheck() ? 1 : 0);
    return;
  }
  if (m_preset && m.mailId == COMBO_MAIL_CHOSEN) {
    int32_t v = 0;
    // The map and the depth go to the record as soon as they are chosen. The depth matters to
    // other pages too, which work out their velocity scales from this word. The frequency is
    // stored at once only for probes outside TYPE0; for the others it waits for the commit.
    if (m.senderId == 32781 && GetParamBoxValue(2, v)) m_preset->SetWord(W::kBColorize, v);
    if (m.senderId == 32789 && GetParamBoxValue(6, v)) m_preset->SetWord(W::kDepth, v);
    if (m.senderId == 32796 && !InProbeSet(IMG_PROBE_SET_TYPE0) && GetParamBoxValue(7, v))
      m_preset->SetWord(W::kFrequency, v);
  }
  HTablePresetPage::OnChildMail(m);
}

// ------------------------------------------------------------ colour page

namespace {
bool ProjectSwitchOn(const char* key) {
  char text[16] = {};
  // A missing entry reads as "0" and is off. A text that does not begin with a number also gives
  // 0, and any other number is on.
  GetPrivateProfileText("Project Option", key, "0", text, sizeof text, "C:\\Corbanite\\app\\exe\\ProjectOption.ini");
  return std::atoi(text) != 0;
}
}  // namespace

bool PresetTissuePagesOn() { return ProjectSwitchOn("tissue presets"); }
bool PresetRemovedPagesOn() { return ProjectSwitchOn("removed preset pages"); }

bool PresetSteersLinked() {
  constexpr int32_t kSteerLinkMail = 23656;
  constexpr uint16_t kSettingQuery = 24;
  HObject asker;
  // The setting is stated the other way round: an answer of 0 means that the two steers are one
  // value.
  return asker.SendMail(SYSTEM_STORE_ID, kSteerLinkMail, kSettingQuery, 0) == 0;
}

HPageCPreset::HPageCPreset() : HColourFamilyPage(kId, kColorForm, {0, 12, 25010, 32848, W::kCInvert, 350}) {}

void HPageCPreset::BuildControls() {
  HColourFamilyPage::BuildControls();
  HCtrlAbstractFactory* f = Factory();
  const bool shown = PresetTissuePagesOn();
  const struct {
    int32_t id;
    const char* text;
    int32_t x;
  } kButtons[] = {{kFlowStateButton, "Flow State", 330}, {kIpButton, "Color IP", 470}};
  // The two buttons are created in either case and only their visibility depends on the project
  // switch, so the page has the same children on every system.
  for (const auto& b : kButtons) {
    HButton* button = f->CreateButton(m_probeGroup, b.id, b.x, 272, 120, 40);
    button->SetText(Translate(b.text));
    if (shown) {
      button->Show();
    } else {
      button->SetVisibleFlag(false);
      button->Hide();
    }
  }
}

void HColourFamilyPage::RefreshValueLists() {
  // The base comes first and the scale afterwards, because box 1 has no owner in the table and
  // gets its steps only from BuildScaleList().
  HTablePresetPage::RefreshValueLists();
  if (ParamBoxInfo* scale = Box(1)) BuildScaleList(m_family.kind, *scale);
}

void FillColourMapList(const ImgPresetRecord& record, int32_t mapMail, ParamBoxInfo& box, HColorSpectrumToStr& names) {
  HObject asker;
  // The maps depend on the exam mode and the probe together; the manager turns the pair into one
  // key, by which the range manager lists them.
  const auto key = static_cast<int32_t>(asker.SendMail(EXAM_MODE_MANAGER_ID, EXAM_MAIL_POD_GET,
                                                       static_cast<uint16_t>(record.ExamMode()), record.Probe()));
  HPresetValueList list;
  // The key is sent as a 16-bit value, so one that is negative or too large is not asked for,
  // since cutting it off would name a different entry. The list then stays empty.
  if (key >= 0 && key <= 0xFFFF)
    asker.SendMail(kPresetRangeManagerId, mapMail, static_cast<uint16_t>(key), reinterpret_cast<intptr_t>(&list));
  TakeRangeList(list, box);
  // The converter needs the key to name the maps, so it has to be set before the texts are made.
  names.SetContext(key);
  FillBoxTexts(box, "", false, &names);
}

// The lists are built before the base loads the words, because a stored value can be selected only
// in a list that already contains it.
void HColourFamilyPage::LoadFromPreset(int32_t part) {
  // The scale steps and the maps hang on the probe: listed afresh for block B.
  if (part != 2 && m_preset) {
    if (ParamBoxInfo* scale = Box(1)) {
      BuildScaleList(m_family.kind, *scale);
      FillParamBox(1, "cm/s", false, nullptr);
    }
    if (ParamBoxInfo* map = Box(m_family.mapBox)) FillColourMapList(*m_preset, m_family.mapMail, *map, m_mapTexts);
  }
  HTablePresetPage::LoadFromPreset(part);
  // The invert belongs to the exam mode's block; it always shows the stored word.
  if (part != 1 && m_preset && m_invert) m_invert->SetCheck(m_preset->Word(m_family.invertWord) != 0);
  // The rules look at the map the box now shows, so they come after the load.
  if (part != 2) ApplyMapRules();
}

void HColourFamilyPage::BuildControls() {
  HTablePresetPage::BuildControls();
  m_invert = Factory()->CreateCheckBox(m_commonGroup, m_family.invertId, m_family.invertX, 40, 100, 40);
  m_invert->SetText(Translate("Invert"));
  m_invert->Show();
}

// The base releases the controls, so the pointer is dropped and later loads and mails pass over
// the check box.
void HColourFamilyPage::ReleaseContent() {
  HTablePresetPage::ReleaseContent();
  m_invert = nullptr;
}

void HColourFamilyPage::ApplyMapRules() {
  int32_t map = 0;
  // With no valid map chosen the controls keep the state they have.
  if (!GetParamBoxValue(m_family.mapBox, map)) return;
  const bool colour = m_family.kind == 0;
  // On the colour page map 4 takes neither an invert nor a base line; on the power page maps 1 to
  // 4 take no invert. So map 4 disables the check on both, while map 2 disables it only for power.
  if (m_invert) m_invert->SetEnabled(colour ? map != 4 : !(map >= 1 && map <= 4));
  if (!colour) return;
  if (ParamBoxInfo* baseLine = Box(0); baseLine && baseLine->combo) baseLine->combo->SetEnabled(map != 4);
}

void HColourFamilyPage::OnChildMail(HChildMessage& m) {
  if (m_preset && m_invert && m.mailId == WN_CHECK_TOGGLED && m.senderId == m_family.invertId)
    m_preset->SetWord(m_family.invertWord, m_invert->GetCheck() ? 1 : 0);
  // The user's choice of a map takes effect on the other controls at once; the map's own word is
  // not written here.
  if (m.mailId == COMBO_MAIL_CHOSEN)
    if (ParamBoxInfo* map = Box(m_family.mapBox); map && map->combo && m.senderId == map->combo->GetObjectId())
      ApplyMapRules();
  HTablePresetPage::OnChildMail(m);
}

// Works out the list of velocity steps for colour, power and the dialogs that need one. It packs
// the depth, region, frequency and base line into a request and has the range manager fill the
// list. The words argument says which record words to read, so that one routine serves different
// blocks of the record.
void BuildColourScaleList(const ImgPresetRecord& r, const HColourScaleWords& words, int32_t kind,
                          const ParamBoxInfo* frequencies, ParamBoxInfo& into) {
  float depths[HFeParamFacade::kDepthLevels] = {};
  HFeParamFacade::GetDepthTable(depths);
  const int32_t level = r.Word(W::kDepth);
  HPresetColourScaleRequest q;
  // The record holds a depth level, and the table turns it into centimetres. A level outside the
  // table gives 0.
  q.depthCm = level >= 0 && level < HFeParamFacade::kDepthLevels ? depths[level] : 0.0f;
  // The stored limits when they make a range, else 5 to 100 cm/s.
  float lo = 0, hi = 0;
  if (words.storedLimits) {
    // The limits are floats whose bits are kept in whole-number fields, so the bits are copied and
    // not converted: the stored 0x41200000 is 10.0, where a cast would give more than a thousand
    // million.
    const auto lowBits = static_cast<uint32_t>(r.Long(W::kCMinScaleFloat));
    const auto highBits = static_cast<uint32_t>(r.Long(W::kCMaxScaleFloat));
    std::memcpy(&lo, &lowBits, sizeof lo);
    std::memcpy(&hi, &highBits, sizeof hi);
  }
  // A record whose limits were never set holds zeros, which fail the first test and give 5 to 100.
  // Stored limits of 10 and 80 pass and are used; 80 and 10 do not, because the upper one must be
  // the greater.
  const bool valid = lo >= 1.0f && hi <= 1000.0f && hi > lo;
  q.minimumScale = valid ? lo : 5.0f;
  q.maximumScale = valid ? hi : 100.0f;
  q.unused3 = level;
  q.frontEndC = r.Word(W::kTsi);
  q.roiHeight = r.Word(words.roiHeight);
  q.roiCentre = r.Word(words.roiCentre);
  // The code starts as the stored word, and the frequency box, where there is one, can replace it
  // with what it shows now. The steps then match the screen even before a commit.
  int32_t code = r.Word(words.frequency);
  if (frequencies) BoxValue(*frequencies, code);
  q.frequencyCode = code;
  q.unused8 = r.Word(words.focus);
  // The frequency of that code as the frequency box lists it, else the
  // probe's colour frequency of the code.
  double mhz = 0;
  // values and floatValues run side by side, so the place of the code in one gives its frequency
  // in the other; both lengths are checked in case they differ.
  if (frequencies && frequencies->isFloat)
    for (size_t i = 0; i < frequencies->values.size() && i < frequencies->floatValues.size(); ++i)
      if (frequencies->values[i] == code) mhz = frequencies->floatValues[i];
  if (mhz <= 0 && code >= 0 && code < 4) {
    // Tissue Doppler's two codes name the same two colour entries.
    float listed[4] = {};
    uint8_t available[4] = {};
    HFeParamFacade::GetCFreqList(listed, available);
    // Codes 2 and 3 are brought back to entries 0 and 1; code 3, for example, reads entry 1.
    mhz = listed[code >= 2 ? code - 2 : code];
  }
  // From MHz to Hz: 3.5 becomes 3500000. If no frequency was found this stays 0.
  q.txFrequencyHz = static_cast<int32_t>(mhz * 1e6);
  q.baseLine = r.Word(words.baseLine);
  q.baseLineSteps = 16;
  q.baseLineSubtraction = 0;
  q.probe = r.Probe();
  q.kind = kind;
  HPresetValueList list;
  // The request points at a list on this stack, so the mail has to be answered before SendMail()
  // returns.
  q.list = &list;
  q.unused16 = 1;
  HObject asker;
  asker.SendMail(kPresetRangeManagerId, HCScale::kMailId, ParaOp::kValueList, reinterpret_cast<intptr_t>(&q));
  TakeRangeList(list, into);
}

void HColourFamilyPage::BuildScaleList(int32_t kind, ParamBoxInfo& into) {
  // The kind chooses only the focus word; the region, frequency and base line words are the colour
  // ones for power too.
  if (!m_preset) return;
  const HColourScaleWords words{kind == 1 ? W::kPowerFocus : W::kCFocus, W::kCRoiHeight, W::kCRoiCentre,
                                W::kCFrequency, W::kCBaseLine, true};
  // The colour page's own frequency box names the code; power has none.
  BuildColourScaleList(*m_preset, words, kind, m_family.kind == 0 ? Box(6) : nullptr, into);
}

void HPageCPreset::OpenTableDialog(int32_t button) {
  if (!m_preset) return;
  // What the boxes show goes into the record first: the dialog edits the
  // record, and the boxes then show what it left there.
  CommitToPreset();
  if (button == kFlowStateButton) {
    ParamBoxInfo scales;
    BuildScaleList(0, scales);
    // The dialog gets its own scale list, built after the commit so that it matches the words it
    // will edit.
    HCBloodFlowPresetDlg dialog(this, HCBloodFlowPresetDlg::kTviId, m_preset, scales, 0);
    dialog.Run();
  } else {
    HCIPDlg dialog(this, HCIPDlg::kId, m_preset, 0);
    dialog.Run();
  }
  // Only the probe's block is loaded again, so the common controls are not touched.
  LoadFromPreset(1);
}

void HPageCPreset::LoadFromPreset(int32_t part) {
  const bool steers = InProbeSet(IMG_PROBE_SET_TYPE0);
  // While the steers are one value, the PW steer is the leading one and is copied into the colour
  // word before the load shows it. This is done only for probes that can steer.
  if (m_preset && part != 2 && steers && PresetSteersLinked()) m_preset->SetWord(W::kCSteer, m_preset->Word(W::kPwSteer));
  HColourFamilyPage::LoadFromPreset(part);
  if (part == 2 || !IsBuilt()) return;
  // A probe that cannot steer shows 0, with the label and the box disabled. The load may have
  // selected another value, so this has to follow it.
  if (!steers) SelectParamValue(5, 0);
  for (int32_t id : {kSteerLabel, kSteerCombo})
    if (HWidget* w = FindPresetWidget(this, id)) w->SetEnabled(steers);
}

void HPageCPreset::CommitToPreset() {
  HColourFamilyPage::CommitToPreset();
  // The clearing comes after the base's commit, which stores the steer box and would otherwise put
  // its value back.
  if (m_preset && !InProbeSet(IMG_PROBE_SET_TYPE0)) m_preset->SetWord(W::kCSteer, 0);
}

void HPageCPreset::OnChildMail(HChildMessage& m) {
  if (m.mailId == WN_CLICK && (m.senderId == kFlowStateButton || m.senderId == kIpButton)) {
    // The click is fully dealt with here and is not passed on to the base page.
    OpenTableDialog(m.senderId);
    return;
  }
  // The colour steer itself is kept at commit; the PW steer it stands for follows at once.
  if (m_preset && m.mailId == COMBO_MAIL_CHOSEN && m.senderId == kSteerCombo && PresetSteersLinked()) {
    int32_t v = 0;
    if (GetParamBoxValue(5, v)) m_preset->SetWord(W::kPwSteer, v);
  }
  if (m_preset && m.mailId == COMBO_MAIL_CHOSEN && m.senderId == kBaseLineCombo) {
    int32_t v = 0;
    // The base line is kept at once because the velocity steps are worked out from this word.
    if (GetParamBoxValue(0, v)) m_preset->SetWord(W::kCBaseLine, v);
  }
  HColourFamilyPage::OnChildMail(m);
}

// ------------------------------------------------------------------ PW page

namespace {

// Record words of the PW page, as the store keeps them.
constexpr int32_t kPwInvertWord = W::kPwInvert, kPwTimeMarkWord = W::kPwTimeMark, kPwColorizeWord = W::kPwColorizeSwitch,
                  kPwAutoCalcWord = W::kPwAutoCalc;
constexpr int32_t kPwVMaxWord = W::kPwTraceMax, kPwVMeanWord = W::kPwTraceMean, kPwDuplexWord = W::kPwDuplex,
                  kPwHprfWord = W::kPwHprf, kPwResolutionWord = W::kPwResolution;
constexpr int32_t kPwResolutionBox = 17;
// Words the PW scale request carries as they stand.
constexpr int32_t kPwRequestWordB = 449, kPwRequestFlag = 341, kPwRequestPhase = 7;
// The angle parameter (HDAngle).
constexpr int32_t kPwAngleOwner = 3811;

// One row for each check box of the page. m_checks holds the boxes in the same order, so the same
// index serves both: row i describes m_checks[i].
struct PwCheck {
  int32_t id;
  const char* text;
  int32_t x, y, width;
  int32_t word;
  bool shown;
};
// The HPRF box is committed by its rule, not with the others.
constexpr PwCheck kPwChecks[] = {
    {HPagePwPreset::kColorize, "Colorize", 20, 80, 100, kPwColorizeWord, true},
    {HPagePwPreset::kTimeMark, "Time Mark", 270, 80, 171, kPwTimeMarkWord, true},
    {HPagePwPreset::kInvert, "Invert", 510, 80, 100, kPwInvertWord, true},
    {HPagePwPreset::kAutoCalc, "Auto Calc", 20, 180, 100, kPwAutoCalcWord, true},
    {HPagePwPreset::kDuplex, "Duplex/Triplex", 270, 180, 171, kPwDuplexWord, false},
    {HPagePwPreset::kHprf, "HPRF", 510, 180, 100, kPwHprfWord, false},
    {HPagePwPreset::kVMax, "V Max", 20, 180, 100, kPwVMaxWord, false},
    {HPagePwPreset::kVMean, "V Mean", 270, 180, 100, kPwVMeanWord, false},
};
// Boxes whose word is stored the moment they change: base line, speed,
// colorize map, frequency, scale and gate size (the steer by its own rule).
constexpr int32_t kPwAtOnceBoxes[] = {0, 1, 5, 7, 8, 11, 12};

}  // namespace

void HPagePwPreset::BuildControls() {
  HTablePresetPage::BuildControls();
  HCtrlAbstractFactory* f = Factory();
  m_checks.clear();
  // The hidden boxes are created as well, because the load and the commit go through all rows and
  // need a control to carry each word. "V Max" and "V Mean" lie at the places of "Auto Calc" and
  // "Duplex/Triplex", so they cannot be shown beside them.
  for (const PwCheck& c : kPwChecks) {
    HCheckBox* box = f->CreateCheckBox(m_commonGroup, c.id, c.x, c.y, c.width, 40);
    box->SetText(Translate(c.text));
    ShowPresetWidget(box, c.shown);
    m_checks.push_back(box);
  }
  // The HPRF box is drawn with a thin plain frame even while hidden.
  if (HCheckBox* hprf = GetCheck(kHprf)) hprf->SetBorder(0, 1);
  // These rows stay in the table, so their words are still loaded and stored; only their labels
  // and boxes are hidden.
  for (int32_t id : kPwHiddenRows) ShowPresetWidget(FindPresetWidget(this, id), false);
  AddLabel(m_commonGroup, kAngleLabel, "Angle#02", 510, 46, 100);
  HEditText* edit = f->CreateEditText(m_commonGroup, kAngleEdit, 620, 38, 100, 40);
  edit->Show();
  f->CreateUpDown(m_commonGroup, kAngleSpin, 720, 38, 21, 40)->Show();
  // The edit and the spin buttons are two controls for one number, which m_angle holds. Its limits
  // are fetched here, before any load, because LoadFromPreset() clamps the stored angle to them.
  m_angle = std::make_unique<HSpinBoxComboCtrl>(edit, kAngleEdit);
  m_angle->LoadLimits(kPwAngleOwner, SPECTRAL_ANGLE_MAIL);
}

void HPagePwPreset::FillValueTexts() {
  // The base fills the boxes that have a parameter behind them; the two below have none and would
  // stay empty.
  HTablePresetPage::FillValueTexts();
  // The page's own lists: "10 %" to "100 %" for the gate position (codes 1
  // to 10), and 1 to 3 for "Melk" (codes 0 to 2).
  const struct {
    int32_t box, count, firstCode, scale;
    const char* format;
  } kLists[] = {{11, 10, 1, 10, "%d %%"}, {15, 3, 0, 1, "%d"}};
  for (const auto& l : kLists) {
    ParamBoxInfo* box = Box(l.box);
    if (!box || !box->combo) continue;
    box->combo->DeleteAllItems();
    box->itemValues.clear();
    for (int32_t i = 0; i < l.count; ++i) {
      char text[16];
      // Item i shows scale * (i + 1) and stands for firstCode + i. For the gate the first item is
      // "10 %" with code 1 and the last "100 %" with code 10; for "Melk" the first item shows 1
      // but stands for code 0.
      std::snprintf(text, sizeof text, l.format, l.scale * (i + 1));
      box->itemValues.push_back(l.firstCode + i);
      box->combo->InsertItem(text, -1, 0, nullptr, 0);
    }
  }
}

void HPagePwPreset::ReleaseContent() {
  HTablePresetPage::ReleaseContent();
  // The angle object works on the edit made in BuildControls(), so it goes with the content and is
  // made anew with the next build.
  m_angle.reset();
  m_checks.clear();
}

HCheckBox* HPagePwPreset::GetCheck(int32_t id) const {
  // The loop runs over m_checks and not over the table, so before the build it finds nothing and
  // the result is null; callers have to test for that.
  for (size_t i = 0; i < m_checks.size(); ++i)
    if (kPwChecks[i].id == id) return m_checks[i];
  return nullptr;
}

// Asks the range manager for the velocity steps that the present depth, frequency, gate, angle and
// base line allow. Apart from the transmit frequency, which may come from box 7's list, these
// inputs are read from the record and not from the controls, so a changed word has to be stored
// before this is called. With snap the stored scale is also fitted to the new list; without it the
// word stays even if the list no longer has it.
void HPagePwPreset::BuildScaleList(bool snap) {
  ParamBoxInfo* box = Box(8);
  if (!box || !m_preset) return;
  ImgPresetRecord& r = *m_preset;
  float depths[HFeParamFacade::kDepthLevels] = {};
  HFeParamFacade::GetDepthTable(depths);
  const int32_t level = r.Word(W::kDepth);
  HPresetPwScaleRequest q;
  q.depthCm = level >= 0 && level < HFeParamFacade::kDepthLevels ? depths[level] : 0.0f;
  q.frequencyCode = r.Word(W::kPwFrequency);
  q.gatePosition = r.Word(W::kPwGatePosition);
  q.gateSize = r.Word(W::kPwGateSize);
  q.frontEndB = r.Word(kPwRequestWordB);
  q.frontEndC = 8;
  q.flag = r.Word(kPwRequestFlag);
  q.linePhase = r.Word(kPwRequestPhase);
  // The frequency of the code as the frequency box lists it, else the
  // probe's PW frequency of the code.
  const int32_t code = q.frequencyCode;
  double frequency = 0;
  // Only a list of real frequencies can be read here. BuildFrequencyList() makes it so, with
  // values and floatValues side by side.
  if (const ParamBoxInfo* f = Box(7); f && f->isFloat)
    for (size_t i = 0; i < f->values.size() && i < f->floatValues.size(); ++i)
      if (f->values[i] == code) frequency = f->floatValues[i];
  if (frequency <= 0 && code >= 0 && code < 4) {
    float mhz[4] = {};
    uint8_t available[4] = {};
    HFeParamFacade::GetPwFrequencyTable(mhz, available);
    frequency = mhz[code];
  }
  q.txFrequencyHz = static_cast<int32_t>(frequency * 1e6);
  q.steerDegrees = r.Word(W::kPwAngle);
  q.baseLine = r.Word(W::kPwBaseLine);
  // The PW base line is counted in 8 steps, where the colour request uses 16.
  q.baseLineSteps = 8;
  q.baseLineSubtraction = 0;
  q.probe = r.Probe();
  HPresetValueList list;
  q.list = &list;
  HObject asker;
  asker.SendMailPackParam(kPresetRangeManagerId, PW_SCALE_MAIL, 0, ParaOp::kValueList, reinterpret_cast<intptr_t>(&q));
  TakeRangeList(list, *box);
  if (IsBuilt()) FillBoxTexts(*box, "cm/s", false, nullptr);
  // An empty list has nothing to fit the scale to, so the stored word is kept. The word is written
  // only if fitting really changes it.
  if (snap && !box->values.empty()) {
    const int32_t snapped = HCBloodFlowPresetDlg::Snap(box->values, r.Word(W::kPwScale));
    if (snapped != r.Word(W::kPwScale)) r.SetWord(W::kPwScale, snapped);
  }
  // The list was just replaced, so the stored scale has to be selected again, whether or not it
  // was fitted.
  SelectParamValue(8, r.Word(W::kPwScale));
}

void HPagePwPreset::BuildFrequencyList() {
  ParamBoxInfo* box = Box(kPwFrequencyBox);
  if (!box) return;
  // The front end's table for the probe as it now stands: the transmit
  // frequencies of the two PW slots that the probe offers.
  float mhz[4] = {};
  uint8_t available[4] = {};
  HFeParamFacade::GetPwFrequencyTable(mhz, available);
  box->values.clear();
  box->intValues.clear();
  box->floatValues.clear();
  box->isFloat = true;
  // The value is the slot's number and not the item's place: if only slot 1 is available, the
  // single item carries code 1. That is the code the record keeps.
  for (int32_t i = 0; i < 2; ++i)
    if (available[i]) {
      box->values.push_back(i);
      box->floatValues.push_back(mhz[i]);
    }
  if (IsBuilt()) FillBoxTexts(*box, "MHz", false, nullptr);
  if (m_preset) SelectParamValue(kPwFrequencyBox, m_preset->Word(W::kPwFrequency));
}

// The steer codes stay the same for all probes, but the angles they stand for do not. The codes
// are sent out as indices and the angles come back in the same order, to be shown in their place.
void HPagePwPreset::RefreshProbeLists(int16_t probe) {
  BuildFrequencyList();
  ParamBoxInfo* steer = Box(6);
  if (!steer || steer->values.empty()) return;
  HPresetValueList angles;
  angles.indices = steer->values;
  HPresetAngleRequest q{probe, &angles};
  HObject asker;
  asker.SendMailPackParam(kPresetRangeManagerId, HPwSteer::kMailId, 0, ParaOp::kValueList, reinterpret_cast<intptr_t>(&q));
  // An answer of a different length cannot be matched to the codes, so the texts already there are
  // kept.
  if (angles.intValues.size() != steer->values.size()) return;
  steer->isFloat = false;
  steer->intValues = angles.intValues;
  if (!IsBuilt()) return;
  FillBoxTexts(*steer, "", false, nullptr);
  if (m_preset) ShowSteer();
}

// Reads the record without a test, so callers make sure that m_preset is set.
void HPagePwPreset::ShowSteer() {
  // Only the probes of the steering kind steer the PW beam.
  const bool steers = InProbeSet(IMG_PROBE_SET_TYPE0);
  // Other probes show 0 in a disabled box. The stored word is not changed here; the commit clears
  // it.
  SelectParamValue(6, steers ? m_preset->Word(W::kPwSteer) : 0);
  if (ParamBoxInfo* steer = Box(6); steer && steer->combo) steer->combo->SetEnabled(steers);
}

// HPRF and duplex exclude each other, and duplex wins: while it is on, the HPRF word is cleared
// and its box is unchecked and disabled. With duplex off the box shows the stored word.
void HPagePwPreset::ApplyHprfRule() {
  HCheckBox* hprf = GetCheck(kHprf);
  if (!m_preset || !hprf) return;
  const bool single = m_preset->Word(kPwDuplexWord) == 0;
  if (!single) m_preset->SetWord(kPwHprfWord, 0);
  hprf->SetCheck(single && m_preset->Word(kPwHprfWord) != 0);
  hprf->SetEnabled(single);
}

void HPagePwPreset::LoadFromPreset(int32_t part) {
  if (!m_preset) return;
  ImgPresetRecord& r = *m_preset;
  // A switched-on colorize with no map shows (and keeps) the first map.
  if (part != 1 && r.Word(kPwColorizeWord) != 0 && r.Word(W::kPwColorize) == 0) r.SetWord(W::kPwColorize, 1);
  // The steps are listed and the stored scale is fitted to them before LoadTable(), so that the
  // table finds the scale in the list when it selects it.
  if (part != 2) BuildScaleList(true);
  LoadTable(part);
  if (part != 2 && IsBuilt()) {
    // The table has just selected the stored steer for any probe, so the rule for probes that do
    // not steer is applied after it.
    ShowSteer();
    // The resolution word is the box's place, not a value of its list.
    if (ParamBoxInfo* res = Box(kPwResolutionBox); res && res->combo && r.Word(kPwResolutionWord) >= 0 &&
                                                     r.Word(kPwResolutionWord) < res->combo->GetCount())
      res->combo->SetCurSel(static_cast<int16_t>(r.Word(kPwResolutionWord)));
  }
  if (part == 1) return;
  // These boxes belong to the common block, so a load of the probe's block has returned before
  // this line. The HPRF rule comes last, since it overrides what its row has just shown.
  for (size_t i = 0; i < m_checks.size(); ++i) m_checks[i]->SetCheck(r.Word(kPwChecks[i].word) != 0);
  ApplyHprfRule();
  if (m_angle) {
    // Shown within the parameter's range; the word keeps its value until a commit.
    const int32_t stored = r.Word(W::kPwAngle);
    // std::clamp() needs a lower limit that is not above the upper one, so the upper limit is
    // raised to the lower if they come reversed. With limits of 0 and 60, a stored 75 is shown as
    // 60.
    m_angle->SetValue(std::clamp(stored, m_angle->GetMinimum(), std::max(m_angle->GetMinimum(), m_angle->GetMaximum())));
    m_angle->ShowValue();
  }
}

void HPagePwPreset::CommitToPreset() {
  // The table is stored first and the lines below then correct some of its words: the steer is
  // cleared for probes that do not steer, and the resolution is replaced by its place in the list.
  // In the opposite order the table would undo both.
  HTablePresetPage::CommitToPreset();
  if (!m_preset) return;
  ImgPresetRecord& r = *m_preset;
  for (size_t i = 0; i < m_checks.size(); ++i)
    if (kPwChecks[i].id != kHprf) r.SetWord(kPwChecks[i].word, m_checks[i]->GetCheck() ? 1 : 0);
  const HCheckBox* hprf = GetCheck(kHprf);
  // This depends on the duplex word, so it follows the loop that stores it. HPRF is kept only if
  // its box is checked and duplex is off.
  if (hprf) r.SetWord(kPwHprfWord, r.Word(kPwDuplexWord) == 0 && hprf->GetCheck() ? 1 : 0);
  if (m_angle) r.SetWord(W::kPwAngle, m_angle->GetValue());
  if (!InProbeSet(IMG_PROBE_SET_TYPE0)) r.SetWord(W::kPwSteer, 0);
  if (const ParamBoxInfo* res = Box(kPwResolutionBox); res && res->combo && res->combo->GetCurSel() >= 0)
    r.SetWord(kPwResolutionWord, res->combo->GetCurSel());
}

void HPagePwPreset::OnChildMail(HChildMessage& m) {
  if (!m_preset) {
    HTablePresetPage::OnChildMail(m);
    return;
  }
  ImgPresetRecord& r = *m_preset;
  if (m_angle && (m.senderId == kAngleSpin || m.senderId == kAngleEdit)) {
    // The old angle is kept for comparison, so the record is written and the steps are listed
    // again only when the number really changed.
    const int32_t before = m_angle->GetValue();
    const bool handled = m.senderId == kAngleSpin ? m_angle->OnSpin(m) : m_angle->OnEdit(m);
    if (handled && m_angle->GetValue() != before) {
      // The angle is part of the scale request, so the word is stored before the list is built.
      r.SetWord(W::kPwAngle, m_angle->GetValue());
      BuildScaleList(false);
    }
    if (handled) return;
  }
  if (m.mailId == COMBO_MAIL_CHOSEN && m.senderId == kSteerCombo) {
    // Nothing valid chosen stores no steer; while the steers are one value
    // the colour steer follows.
    int32_t v = 0;
    if (!GetParamBoxValue(6, v)) v = 0;
    r.SetWord(W::kPwSteer, v);
    // This is the other half of the rule on the colour page, where a new colour steer sets the PW
    // word in the same way.
    if (PresetSteersLinked()) r.SetWord(W::kCSteer, v);
  }
  if (m.mailId == COMBO_MAIL_CHOSEN)
    for (int32_t i = 0; i < m_tableCount; ++i) {
      const HPresetBoxSpec& s = m_table[i];
      int32_t v = 0;
      if (m.senderId != s.comboId || std::find(std::begin(kPwAtOnceBoxes), std::end(kPwAtOnceBoxes), s.box) ==
                                         std::end(kPwAtOnceBoxes))
        continue;
      // Without a valid choice the word keeps its value and none of the rules below apply.
      if (!GetParamBoxValue(s.box, v)) continue;
      r.SetWord(s.word, v);
      // The twin of the sweep speed follows at once, as it does at a commit.
      if (s.box == 1) r.SetWord(ImgPresetSweepSpeedTwin(s.word), v);
      // Map 0 means no colorizing, so the switch word and its box go off with it. The check box
      // rule further down covers the opposite case, and together they keep a switched-on colorize
      // from standing beside map 0.
      if (s.box == 5 && v == 0) {
        r.SetWord(kPwColorizeWord, 0);
        if (HCheckBox* box = GetCheck(kColorize)) box->SetCheck(false);
      }
      // The base line, frequency and gate move the velocity steps.
      if (s.box == 0 || s.box == 7) BuildScaleList(false);
      // After a change of the gate the scale is also fitted to the new steps, while a new base
      // line or frequency only lists them and leaves the stored scale alone.
      if (s.box == 11 || s.box == 12) {
        BuildScaleList(true);
        BuildFrequencyList();
      }
    }
  // Switching colorize on while the map is 0 picks map 1, in the record and in the box, as the
  // load does for a stored record.
  if (m.mailId == WN_CHECK_TOGGLED && m.senderId == kColorize)
    if (HCheckBox* box = GetCheck(kColorize); box && box->GetCheck() && r.Word(W::kPwColorize) == 0) {
      r.SetWord(W::kPwColorize, 1);
      SelectParamValue(5, 1);
    }
  // The base page sees the mail last, when the record already holds the new words.
  HTablePresetPage::OnChildMail(m);
}
