/*
 * Builds the 3D/4D page and moves the volume sub-presets between the preset record and editable
 * byte blocks. LoadFromPreset copies the in-use flags into m_enabled, and the choice boxes then
 * list just the sub-presets that are on. A list item and a stored choice are therefore different
 * numbers; ItemOfChoice and ChoiceOfItem convert between them, both from m_enabled. Whatever
 * changes m_enabled or a name has to be followed by FillChoices, or the lists and the record no
 * longer mean the same sub-preset. A button click runs the dialog through DefineSubPreset, and OK
 * brings the new names back to the buttons and lists.
 */
#include "zivudid/application/preset/imgpreset/HVolumePresetPage.h"

#include <algorithm>
#include <cstring>

#include "zivudid/application/preset/imgpreset/HVolumeDefineDlg.h"
#include "zivudid/application/preset/keypresets/HInstallPresetServer.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace W = ImgPresetWord;
namespace V = VolumeSubPreset;

// ------------------------------------------------------------ sub-presets

V::Bytes V::Get(const ImgPresetRecord& r, int32_t n) {
  // The result is a copy, so changes reach the record only through Put. An index outside 0 to 4
  // gives zero bytes, which read as an empty name and a cleared in-use flag. Sub-preset 2, for
  // example, starts at byte 1724 + 2 x 336 = 2396.
  Bytes b{};
  if (n >= 0 && n < kCount) std::memcpy(b.data(), r.bytes.data() + kFirstByte + kBytes * static_cast<size_t>(n), kBytes);
  return b;
}

void V::Put(ImgPresetRecord& r, int32_t n, const Bytes& b) {
  if (n >= 0 && n < kCount) std::memcpy(r.bytes.data() + kFirstByte + kBytes * static_cast<size_t>(n), b.data(), kBytes);
}

std::string V::Name(const Bytes& b) {
  const auto* text = reinterpret_cast<const char*>(b.data());
  // A name that fills its 16 bytes has no terminator, so the search for the end has to stop at
  // kNameBytes.
  return std::string(text, strnlen(text, kNameBytes));
}

void V::SetName(Bytes& b, const std::string& name) {
  // Clearing first keeps the tail of a longer old name from showing behind a shorter new one. A
  // name beyond 16 bytes is cut by bytes.
  std::fill(b.begin(), b.begin() + kNameBytes, 0);
  std::memcpy(b.data(), name.data(), std::min(name.size(), kNameBytes));
}

int16_t V::Field(const Bytes& b, size_t at) {
  // Low byte first, and the cast restores the sign: FF FF reads as -1. An offset whose two bytes
  // would pass the block's end reads as 0, so 334 is the last usable one.
  return at + 2 <= kBytes ? static_cast<int16_t>(b[at] | (b[at + 1] << 8)) : 0;
}

void V::SetField(Bytes& b, size_t at, int32_t value) {
  if (at + 2 > kBytes) return;
  // Only the low 16 bits are kept; a value outside the signed 16-bit range reads back as a
  // different number.
  const auto v = static_cast<uint16_t>(value);
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

int32_t V::Field32(const Bytes& b, size_t at) {
  if (at + 4 > kBytes) return 0;
  // The bytes are widened to unsigned before shifting, so that a top byte of 80 or more (hex) does
  // not shift into a sign bit.
  return static_cast<int32_t>(static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
                              static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}

void V::SetField32(Bytes& b, size_t at, int32_t value) {
  if (at + 4 > kBytes) return;
  const auto v = static_cast<uint32_t>(value);
  for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t V::ItemOfChoice(const std::array<bool, kCount>& enabled, int32_t choice) {
  if (choice < 1 || choice >= kCount || !enabled[static_cast<size_t>(choice)]) return 0;
  // Counts the sub-presets in use from 1 up to the choice. With 1 and 3 on, choice 3 is item 2;
  // choice 2 is off and falls back to item 0, the first sub-preset.
  return static_cast<int32_t>(std::count(enabled.begin() + 1, enabled.begin() + choice + 1, true));
}

int32_t V::ChoiceOfItem(const std::array<bool, kCount>& enabled, int32_t item) {
  int32_t seen = 0;
  // The inverse walk: with 1 and 3 on, item 2 passes 1, skips 2 and returns 3. Item 0, a negative
  // item or one past the list gives sub-preset 0.
  for (int32_t n = 1; n < kCount && item > 0; ++n)
    if (enabled[static_cast<size_t>(n)] && ++seen == item) return n;
  return 0;
}

// ------------------------------------------------------------------ page

namespace {

constexpr const char* kCutTypes[] = {"Inside Contour", "Outside Contour", "Inside Rect",    "Outside Rect",
                                     "Big Rubber",     "Small Rubber",    "Inside Polygon", "Outside Polygon"};
constexpr const char* kHelpLines[] = {"Entire", "Partialness", "Off"};
// The box table holds this function rather than a converter object, which lets the table stay
// constexpr; the converter is built on the first call and lives until the program ends. Its count
// has to match kCutTypes.
const HParamToStr* CutTypes() {
  static const HStrArrayToStr c(8, kCutTypes, 0);
  return &c;
}
const HParamToStr* HelpLines() {
  static const HStrArrayToStr c(3, kHelpLines, 0);
  return &c;
}

// box, combo, group, x, y, label id, label, label x, owner, param, unit, unit first, converter, word, wide
constexpr HPresetBoxSpec k3DBoxes[] = {
    {0, 33145, 1, 120, 30, 33146, "Display Format", 10, 3481, 24920, "", false, nullptr, W::k3DDisplayFormat, false},
    {3, 33148, 1, 120, 110, 33144, "Cut Type", 10, 3491, 24909, "", false, &CutTypes, W::k3DCutType, false},
    {1, 33147, 1, 120, 190, 33141, "Cut Depth", 10, 3492, 24849, "%", false, nullptr, W::k3DCutDepth, false},
    {2, 33143, 1, 120, 270, 33142, "Section Help Line", 10, 3481, 24922, "", false, &HelpLines, W::k3DSectionHelpLine,
     false},
};
const HTablePresetPage::Form k3DForm = {7, 4, k3DBoxes, 4, {10, 20, 250, 471, 280, 90, 470, 431, 310, 30, 417, 20, 40}};

constexpr int32_t kSubPresetGroup = 33152, kDefaultLabel = 33153;
// The choice rows: label and box of freehand 3D, static 3D and 4D.
constexpr struct {
  int32_t label, combo;
  const char* text;
  int32_t labelY, comboY;
} kChoiceRows[] = {{33168, HPresetPage3D::kFreehandChoice, "Freehand 3D", 270, 258},
                   {33167, HPresetPage3D::kStaticChoice, "Static 3D", 320, 310},
                   {33163, HPresetPage3D::kFourDChoice, "4D", 380, 370}};
// Volume probes, and the installation setting that lets them scan volumes.
constexpr int32_t kVolumeProbes[] = {216, 231, 232};
constexpr int32_t kInstallSettings = INSTALL_PRESET_SERVER_ID, kVolumeInstalled = MAIL_INSTALL_VOLUME;

}  // namespace

HPresetPage3D::HPresetPage3D() : HKeptPresetPage(kId, k3DForm, {nullptr, 0, nullptr, 0, {}, -1, 0, 0, 0, 0, false, false, false, {}}) {}

HWidget* HPresetPage3D::Child(int32_t id) const { return FindPresetWidget(const_cast<HPresetPage3D*>(this), id); }

void HPresetPage3D::BuildControls() {
  // The base goes first because the controls below are placed in m_probeGroup, which this method
  // does not create itself.
  HKeptPresetPage::BuildControls();
  HCtrlAbstractFactory* f = Factory();
  HGroupBox* group = f->CreateGroupBox(m_probeGroup, kSubPresetGroup, 10, 30, 440, 200);
  group->SetText(Translate("Sub Preset"));
  group->Show();
  AddLabel(group, kDefaultLabel, "Default#02", 10, 37, 80);
  const struct {
    int32_t n, x, y;
    const char* text;
  } kRows[] = {{0, 90, 30, "User Define"},    {2, 310, 30, "User Define 2"}, {1, 90, 83, "User Define 1"},
               {3, 310, 83, "User Define 3"}, {4, 90, 136, "User Define 4"}};
  for (const auto& row : kRows) {
    // Sub-preset 0 gets no check box, since it cannot be switched off; its place in kChecks is 0.
    if (row.n > 0) {
      HCheckBox* check = f->CreateCheckBox(group, kChecks[row.n], row.x - 80, row.y + 6, 80, 23);
      check->Show();
    }
    HButton* button = f->CreateButton(group, kButtons[row.n], row.x, row.y, 113, 38);
    button->SetText(Translate(row.text));
    button->Show();
  }
  for (const auto& row : kChoiceRows) {
    AddLabel(m_probeGroup, row.label, row.text, 10, row.labelY, 100);
    f->CreateComboBox(m_probeGroup, row.combo, 120, row.comboY, 110, 40)->Show();
  }
  // Without freehand scanning its row goes and the two below close the gap.
  if (!m_freehandAvailable) {
    ShowPresetWidget(Child(kChoiceRows[0].label), false);
    ShowPresetWidget(Child(kChoiceRows[0].combo), false);
    // Labels and boxes move by their own row distance: labels by 270 - 320 = -50, boxes by 258 -
    // 310 = -52. The 4D label thus goes from 380 to 330 and its box from 370 to 318.
    for (size_t i = 1; i < 3; ++i) {
      if (HWidget* label = Child(kChoiceRows[i].label)) label->MoveBy(0, kChoiceRows[0].labelY - kChoiceRows[1].labelY);
      if (HWidget* combo = Child(kChoiceRows[i].combo)) combo->MoveBy(0, kChoiceRows[0].comboY - kChoiceRows[1].comboY);
    }
  }
  ShowNames();
}

void HPresetPage3D::ReleaseContent() { HKeptPresetPage::ReleaseContent(); }

void HPresetPage3D::RefreshProbeLists(int16_t probe) {
  if (!IsBuilt()) return;
  // A probe of 0 or less means the one the loaded preset belongs to; without a preset the key is
  // 0, which matches no volume probe.
  const int16_t key = probe > 0 ? probe : (m_preset ? m_preset->Probe() : 0);
  const bool volumeProbe = std::find(std::begin(kVolumeProbes), std::end(kVolumeProbes), key) != std::end(kVolumeProbes);
  // The installation server is asked only for a volume probe. The result hides or shows the static
  // 3D and 4D rows here and is later handed to the sub-preset dialog.
  m_volumeAvailable = volumeProbe && SendMailPackParam(kInstallSettings, kVolumeInstalled, 0, 24, 0) != 0;
  for (size_t i = 1; i < 3; ++i) {
    ShowPresetWidget(Child(kChoiceRows[i].label), m_volumeAvailable);
    ShowPresetWidget(Child(kChoiceRows[i].combo), m_volumeAvailable);
  }
}

void HPresetPage3D::ShowNames() {
  if (!m_preset) return;
  for (int32_t n = 0; n < V::kCount; ++n) {
    const std::string name = V::Name(V::Get(*m_preset, n));
    // An empty stored name leaves the caption as it is, so a newly built button keeps its "User
    // Define" text.
    if (auto* button = dynamic_cast<HButton*>(Child(kButtons[n])); button && !name.empty()) button->SetText(name.c_str());
  }
}

void HPresetPage3D::FillChoices() {
  if (!m_preset) return;
  for (size_t row = 0; row < 3; ++row) {
    auto* combo = dynamic_cast<HComboBox*>(Child(kChoiceRows[row].combo));
    if (!combo) continue;
    combo->DeleteAllItems();
    for (int32_t n = 0; n < V::kCount; ++n) {
      // Leaving out the sub-presets that are off is what makes item numbers differ from sub-preset
      // numbers.
      if (!m_enabled[static_cast<size_t>(n)]) continue;
      std::string name = V::Name(V::Get(*m_preset, n));
      if (name.empty()) name = n == 0 ? Translate("Default#02") : Translate("User Define") + std::string(" ") + std::to_string(n);
      combo->InsertItem(name.c_str(), -1, 0, nullptr, 0);
    }
    // A stored choice that is switched off shows as item 0, but the record's word is not changed
    // by that.
    combo->SetCurSel(static_cast<int16_t>(V::ItemOfChoice(m_enabled, m_preset->Word(V::kChoiceWords[row]))));
  }
}

void HPresetPage3D::LoadFromPreset(int32_t part) {
  HKeptPresetPage::LoadFromPreset(part);
  // The flags must be read before FillChoices, which builds its lists from them.
  if (!m_preset || part == 2) return;
  for (int32_t n = 1; n < V::kCount; ++n) {
    const bool on = V::Field(V::Get(*m_preset, n), V::kEnabledAt) != 0;
    m_enabled[static_cast<size_t>(n)] = on;
    if (HWidget* button = Child(kButtons[n])) button->SetEnabled(on);
    if (auto* check = dynamic_cast<HCheckBox*>(Child(kChecks[n]))) check->SetCheck(on);
  }
  ShowNames();
  FillChoices();
}

bool HPresetPage3D::DefineSubPreset(int32_t n) {
  if (!m_preset) return false;
  HVolumeDefineDlg dialog(this, kDialogId, 0, 0, m_preset, m_volumeAvailable, n, m_freehandAvailable);
  // False also when no preset is loaded, so the caller refreshes names only after OK.
  return dialog.Run() == DIALOG_OK;
}

void HPresetPage3D::OnChildMail(HChildMessage& m) {
  for (int32_t n = 0; n < V::kCount; ++n) {
    if (m.mailId == WN_CLICK && m.senderId == kButtons[n]) {
      if (DefineSubPreset(n)) {
        ShowNames();
        FillChoices();
      }
      return;
    }
    if (n > 0 && m.mailId == WN_CHECK_TOGGLED && m.senderId == kChecks[n]) {
      // The page keeps the switch; its store is not run on this unit.
      auto* check = dynamic_cast<HCheckBox*>(Child(kChecks[n]));
      m_enabled[static_cast<size_t>(n)] = check && check->GetCheck();
      if (HWidget* button = Child(kButtons[n])) button->SetEnabled(m_enabled[static_cast<size_t>(n)]);
      // The switch shifts the items behind it: with 1 and 3 on, sub-preset 3 is item 2, and
      // becomes item 1 once 1 is off. Without a refill the next choice would store the wrong
      // sub-preset.
      FillChoices();
      return;
    }
  }
  if (m_preset && m.mailId == COMBO_MAIL_CHOSEN)
    for (size_t row = 0; row < 3; ++row)
      if (m.senderId == kChoiceRows[row].combo)
        if (auto* combo = dynamic_cast<HComboBox*>(Child(kChoiceRows[row].combo)); combo && combo->GetCurSel() >= 0)
          m_preset->SetWord(V::kChoiceWords[row], V::ChoiceOfItem(m_enabled, combo->GetCurSel()));
  // Reached after a choice has been stored too, so the base sees the choice boxes' mails as well;
  // handled button and check box mails have returned above.
  HKeptPresetPage::OnChildMail(m);
}
