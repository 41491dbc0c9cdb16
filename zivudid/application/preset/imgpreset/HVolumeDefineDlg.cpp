#include "zivudid/application/preset/imgpreset/HVolumeDefineDlg.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "zivudid/application/preset/imgpreset/HPresetConverters.h"
#include "zivudid/component/imaging/views/HVolumeParameterToStr.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace V = VolumeSubPreset;
namespace R = VolumeRenderSetting;

namespace {

constexpr int32_t kVolumeParams = 3481;
constexpr int32_t kBoxWidth = 150, kBoxHeight = 23;
// The unit the imaging menus also append to angles.
constexpr const char* kAngleUnit = "\x0C";

constexpr const char* kRenderings[] = {"Surface", "Min", "Max", "X Ray"};
constexpr const char* kDirections[] = {"Left2Right", "Right2Left", "Down2Up", "Up2Down", "Back2Front", "Front2Back"};
const HParamToStr* Renderings() {
  static const HStrArrayToStr c(4, kRenderings, 0);
  return &c;
}
const HParamToStr* Directions() {
  static const HStrArrayToStr c(6, kDirections, 0);
  return &c;
}
// The scan types are the volume holder's, as on the imaging screen.
const HParamToStr* Methods() { return &HVolumeParameterToStr::GetInstance().ScanTypeText; }

// The left column's boxes, in list order: the parameter each lists and the
// sub-preset field it edits.
struct ListRow {
  int32_t owner, mail;
  const char* unit;
  const HParamToStr* (*converter)();
  size_t field;
};
// The order is shared: row k belongs to kListCombos[k] and List(k), and row 2 must remain the
// method, whose field Fill reads to enable the distance or the angle.
constexpr ListRow kListRows[10] = {
    {kVolumeParams, 24881, "", &Renderings, 16}, {kVolumeParams, 24901, "", &Directions, 18},
    {kVolumeParams, 24902, "", &Methods, 28},    {kVolumeParams, 24904, "mm", nullptr, 30},
    {kVolumeParams, 24903, kAngleUnit, nullptr, 32}, {3479, 24894, "", nullptr, 34},
    {3478, 24893, kAngleUnit, nullptr, 36},      {3479, 24894, "", nullptr, 38},
    {3478, 24893, kAngleUnit, nullptr, 40},      {kVolumeParams, 24924, kAngleUnit, nullptr, 20}};
constexpr size_t kRoiHeightField = 22, kRoiWidthField = 24, kRoiCentreField = 26;

// A render mode page's items: label, row, parameter, unit and field.
struct ItemRow {
  const char* label;
  int32_t y;
  int32_t mail;
  const char* unit;
  bool zeroOff;
  size_t field;
};
// A page shows the first ItemCount() rows, so the order decides which settings a shorter page
// leaves out. The gap between y 70 and 150 is where CreateContent puts the colorize switch, at
// 110.
constexpr ItemRow kItems[6] = {{"Brightness", 30, 24884, "%", false, R::kBrightness},
                               {"Gamma Bias", 70, 24947, "%", false, R::kGammaBias},
                               {"Colorize Map", 150, 24948, "", true, R::kColourMap},
                               {"Smooth", 190, 24888, "", false, R::kSmooth},
                               {"Threshold Min", 230, 24887, "%", false, R::kThreshold},
                               {"Transparency", 270, 24882, "%", false, R::kTransparency}};
constexpr int32_t kColorizeMapItem = 2;

// The render mode pages by id: the first control id of each follows it.
constexpr struct {
  int32_t id;
  const char* tab;
} kModePages[2][4] = {{{0x8024, "Surface"}, {0x8032, "Min"}, {0x803C, "Max"}, {0x8046, "X Ray"}},
                      {{0x8052, "Surface"}, {0x8060, "Min"}, {0x806C, "Max"}, {0x8078, "X Ray"}}};

HLabel* Label(HCtrlAbstractFactory* f, HGraphObject* parent, int32_t id, int32_t x, int32_t y, const char* text) {
  HLabel* label = f->CreateLabel(parent, id, x, y, kBoxWidth, kBoxHeight);
  label->SetText(Translate(text));
  label->Show();
  return label;
}

HComboBox* Box(HCtrlAbstractFactory* f, HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t focus) {
  HComboBox* combo = f->CreateComboBox(parent, id, x, y, kBoxWidth, kBoxHeight);
  combo->SetFocusIndex(focus);
  combo->Show();
  return combo;
}

// Selects the last entry holding the value, else the first entry, which
// then only stands in for the stored value.
void SelectLast(ParamBoxInfo& box, int32_t value) {
  // -1 means that the entry shown is the stored value itself or the user's own choice.
  box.standIn = -1;
  if (!box.combo || box.combo->GetCount() == 0) return;
  int16_t chosen = -1;
  // The search runs on after a match, so with the values 0, 5, 5 a stored 5 selects index 2. The
  // second limit keeps the index inside the combo.
  for (size_t i = 0; i < box.itemValues.size() && i < static_cast<size_t>(box.combo->GetCount()); ++i)
    if (box.itemValues[i] == value) chosen = static_cast<int16_t>(i);
  if (chosen < 0) box.standIn = chosen = 0;
  box.combo->SetCurSel(chosen);
}

// Selects the first entry holding the value, as the pages do; the entry
// shown for an unlisted value stands in for it.
void SelectFirst(ParamBoxInfo& box, int32_t value) {
  const bool listed = SelectBoxValue(box, value);
  box.standIn = !listed && box.combo && box.combo->GetCount() > 0 ? box.combo->GetCurSel() : int16_t{-1};
}

// The value chosen in the box; false for an empty box and for one still on
// the entry that stands in for a stored value the list does not hold, which
// keeps that value (an untouched box never changes what is stored).
bool ChosenValue(const ParamBoxInfo& box, int32_t& value) {
  // With a list of 0, 5, 10 and a stored 7, SelectLast shows entry 0 and sets standIn to 0. If
  // nobody touches the box, this returns false and the 7 stays; if the user picks entry 0,
  // TakeUsersChoice has set standIn to -1 and the 0 is stored.
  if (box.standIn >= 0 && box.combo && box.combo->GetCurSel() == box.standIn) return false;
  return BoxValue(box, value);
}

// The region boxes, in the order of their stand-ins.
constexpr int32_t kPercentCombos[] = {HVolumeDefineDlg::kRoiHeight, HVolumeDefineDlg::kRoiWidth,
                                      HVolumeDefineDlg::kRoiCentre};

// The user's own choice in the box, whichever entry, is what it stores.
void TakeUsersChoice(ParamBoxInfo& box, const HChildMessage& m) {
  if (m.mailId == COMBO_MAIL_CHOSEN && box.combo && m.senderId == box.combo->GetObjectId()) box.standIn = -1;
}

}  // namespace

// ------------------------------------------------------- render mode page

HVolumeSubParaPage::HVolumeSubParaPage(int32_t id) : HAbstractPage(id) { SetIndices(); }

// Finds type and mode by the page's own id: 0x8060 gives type 1, mode 1. An id that is not in the
// table leaves both as they were.
void HVolumeSubParaPage::SetIndices() {
  for (int32_t type = 0; type < 2; ++type)
    for (int32_t mode = 0; mode < 4; ++mode)
      if (kModePages[type][mode].id == GetObjectId()) {
        m_type = type;
        m_mode = mode;
      }
}

// The request is answered by HVolumeDefineDlg::OnChildNotify with the address of this page's block
// in the working copy. The pointer leads into the dialog's own bytes, so it must not be freed or
// used after the dialog is gone.
uint8_t* HVolumeSubParaPage::Setting() const {
  HObject* page = const_cast<HVolumeSubParaPage*>(this);
  return reinterpret_cast<uint8_t*>(page->NotifyParent(HVolumeDefineDlg::kSettingNotify, static_cast<uint16_t>(m_type),
                                                       static_cast<intptr_t>(m_mode)));
}

void HVolumeSubParaPage::CreateContent() {
  SetIndices();
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  // Ids are given out in building order. With all six items a page uses thirteen after its own:
  // 0x8024 takes 0x8025 to 0x8031, and the next page starts at 0x8032. One more control on such a
  // page would run into it.
  int32_t id = GetObjectId() + 1;
  for (int32_t i = 0; i < 6; ++i) {
    // The colorize switch stands between the second and third rows.
    if (i == kColorizeMapItem) {
      m_colorize = f->CreateCheckBox(this, id++, 20, 110, 231, 17);
      m_colorize->SetText(Translate("Colorize"));
      m_colorize->Show();
    }
    if (i >= ItemCount()) continue;
    Label(f, this, id++, 20, kItems[i].y, kItems[i].label);
    ParamBoxInfo& item = Item(i);
    item.combo = Box(f, this, id++, 170, kItems[i].y, 0);
    // The lists are asked for once per page object.
    if (m_firstBuild) QueryParamValues(kVolumeParams, kItems[i].mail, item);
    const HParamToStr* texts = &gVolumeIntToStr;
    if (kItems[i].zeroOff) texts = &gVolumeZeroOffToStr;
    // The combo is new at each build while the value list is kept, so the texts are put in every
    // time.
    FillBoxTexts(item, kItems[i].unit, false, texts, gVolumeFloatToStr);
  }
  m_firstBuild = false;
  const uint8_t* s = Setting();
  if (!s) return;
  // V::Field32 works on a whole sub-preset buffer, so the block is copied to the start of one and
  // the R offsets count from 0.
  V::Bytes copy{};
  std::memcpy(copy.data(), s, R::kBytes);
  for (int32_t i = 0; i < ItemCount(); ++i) SelectFirst(Item(i), V::Field32(copy, kItems[i].field));
  m_colorize->SetCheck(s[R::kColorize] != 0);
}

// Writes to the dialog's working copy; the record itself changes when OK puts that copy back. The
// block is read, changed and written whole, so settings that have no item on this page survive.
// Before the controls are built or after their release it does nothing.
void HVolumeSubParaPage::SaveToRecord() {
  uint8_t* s = Setting();
  if (!s || !m_colorize) return;
  V::Bytes copy{};
  std::memcpy(copy.data(), s, R::kBytes);
  for (int32_t i = 0; i < ItemCount(); ++i) {
    int32_t v = 0;
    if (ChosenValue(Item(i), v)) V::SetField32(copy, kItems[i].field, v);
  }
  copy[R::kColorize] = m_colorize->GetCheck() ? 1 : 0;
  std::memcpy(s, copy.data(), R::kBytes);
}

void HVolumeSubParaPage::ReleaseContent() {
  // Saving has to come before the pointers are cleared, as it reads the combos and the switch. The
  // value lists in m_items stay for the next build.
  if (!m_discarded) SaveToRecord();
  for (ParamBoxInfo& item : m_items) item.combo = nullptr;
  m_colorize = nullptr;
}

// Keeps the colour map and the colorize switch in agreement, map value 0 being off. Choosing 0
// clears the switch, and ticking the switch while the map is 0 moves the map to 1. Clearing the
// switch leaves the map as it is, and choosing another map does not tick the switch.
void HVolumeSubParaPage::OnChildMail(HChildMessage& m) {
  for (ParamBoxInfo& item : m_items) TakeUsersChoice(item, m);
  ParamBoxInfo& map = Item(kColorizeMapItem);
  int32_t v = 0;
  if (m.mailId == COMBO_MAIL_CHOSEN && map.combo && m.senderId == map.combo->GetObjectId()) {
    if (BoxValue(map, v) && v == 0 && m_colorize) m_colorize->SetCheck(false);
    return;
  }
  if (m.mailId == WN_CHECK_TOGGLED && m_colorize && m.senderId == m_colorize->GetObjectId()) {
    if (m_colorize->GetCheck() && BoxValue(map, v) && v == 0) SelectBoxValue(map, 1);
    return;
  }
  HAbstractPage::OnChildMail(m);
}

// ------------------------------------------------------- render type page

void HRenderTypeSubPage::CreateContent() {
  m_modes = GetDialogFactory(0)->CreatePageCtrl(this, m_type == 0 ? 0x8023 : 0x8051, 15, 30, 385, 345);
  for (int32_t mode = 0; mode < 4; ++mode) {
    const int32_t id = kModePages[m_type][mode].id;
    // The first mode has the same page class for both types; the other three depend on the type.
    HVolumeSubParaPage* page = mode == 0     ? static_cast<HVolumeSubParaPage*>(new HGenSubParaPage(id))
                               : m_type == 0 ? static_cast<HVolumeSubParaPage*>(new HOtherSubParaPage(id))
                                             : new HInverseSubParaPage(id);
    m_modes->AddPage(Translate(kModePages[m_type][mode].tab), page);
  }
  m_modes->Show();
}

HVolumeSubParaPage* HRenderTypeSubPage::Current() const {
  return m_modes ? dynamic_cast<HVolumeSubParaPage*>(m_modes->GetCurrentPage()) : nullptr;
}

void HRenderTypeSubPage::SaveToRecord() {
  if (HVolumeSubParaPage* page = Current()) page->SaveToRecord();
}

// Keeps the current mode page and this page from saving on release. What was already written to
// the working copy stays there.
void HRenderTypeSubPage::Discard() {
  if (HVolumeSubParaPage* page = Current()) page->Discard();
  m_discarded = true;
}

void HRenderTypeSubPage::ReleaseContent() {
  if (!m_discarded) SaveToRecord();
  // The inner pages go with the page control; none may write afterwards.
  if (HVolumeSubParaPage* page = Current()) page->Discard();
  m_modes = nullptr;
}

// ------------------------------------------------------------- dialog

HVolumeDefineDlg::HVolumeDefineDlg(HObject* parent, int32_t id, int32_t x, int32_t y, ImgPresetRecord* record,
                                   bool showStaticAnd4D, int32_t subPreset, bool showFreehand)
    : HBaseDialog(parent, id, x, y, 838, 720, GetDialogFactory(0)),
      m_record(record),
      m_showStaticAnd4D(showStaticAnd4D),
      m_showFreehand(showFreehand),
      m_subPreset(subPreset) {
  // Copied before the controls exist, because the render pages read their settings from m_working.
  // Fill comes last, as it looks the widgets up by id. With no record nothing is copied here, and
  // OnOK stores nothing.
  if (m_record) m_working = V::Get(*m_record, m_subPreset);
  BuildControls();
  Fill();
}

void HVolumeDefineDlg::BuildControls() {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  SetWidth(840);
  SetHeight(700);
  SetTitle(Translate("Default Sub Preset"));
  Label(f, this, 0x8003, 40, 40, "VolumeRenderModeName");
  m_name = f->CreateEditText(this, kNameEdit, 210, 40, kBoxWidth, kBoxHeight);
  m_name->SetFocusIndex(1);
  m_name->Show();
  const struct {
    int32_t label, combo;
    const char* text;
    int32_t y;
  } kLeft[] = {{0x8000, 0x8004, "Rendering", 80},         {0x8001, 0x8005, "View Direction", 120},
               {0x801F, 0x8020, "Quick Rot.", 160},       {0x8002, kRoiHeight, "ROI Height", 200},
               {0x8011, kRoiWidth, "ROI Width", 240},     {0x8009, kRoiCentre, "ROI Center Depth", 280}};
  // The focus order runs on through the whole dialog: the boxes on the left take 2 to 7, the
  // freehand group 8 with its boxes 9 to 11, the static group 12 to 14, the 4D group 15 to 17, OK
  // 18, Cancel 19 and the render pages 20.
  int32_t focus = 2;
  for (const auto& row : kLeft) {
    Label(f, this, row.label, 40, row.y, row.text);
    Box(f, this, row.combo, 210, row.y, focus++);
  }
  const struct {
    int32_t id;
    const char* title;
    int32_t x, y, w, h;
    struct {
      int32_t label, combo;
      const char* text;
    } rows[3];
  } kGroups[] = {{kFreehandGroup, "Freehand 3D", 40, 330, 340, 180,
                  {{0x8010, kMethod, "Method"}, {0x800B, kDistance, "Distance"}, {0x800C, kFreehandAngle, "Angle"}}},
                 {kStaticGroup, "Static 3D", 40, 530, 340, 140, {{0x8017, 0x8015, "Quality"}, {0x8014, 0x8016, "Angle"}, {}}},
                 {kFourDGroup, "4D", 410, 470, 400, 135, {{0x801B, 0x801D, "Quality"}, {0x801C, 0x801E, "Angle"}, {}}}};
  for (const auto& g : kGroups) {
    HGroupBox* group = f->CreateGroupBox(this, g.id, g.x, g.y, g.w, g.h);
    group->SetText(Translate(g.title));
    group->SetFocusIndex(focus++);
    group->Show();
    // A group ends at its first row without text, which is why the static and 4D groups leave
    // their third row empty. Rows sit at y 40, 80 and 120.
    for (int32_t r = 0; r < 3 && g.rows[r].text; ++r) {
      Label(f, group, g.rows[r].label, 20, 40 + 40 * r, g.rows[r].text);
      Box(f, group, g.rows[r].combo, 170, 40 + 40 * r, focus++);
    }
  }
  const struct {
    int32_t id;
    const char* text;
    int32_t x;
  } kButtons[] = {{DIALOG_OK_ID, "OK", 500}, {DIALOG_CANCEL_ID, "Cancel", 629}};
  for (const auto& b : kButtons) {
    HButton* button = f->CreateButton(this, b.id, b.x, 630, 113, 38);
    button->SetText(Translate(b.text));
    button->SetFocusIndex(focus++);
    button->Show();
  }
  m_renderPages = f->CreatePageCtrl(this, kRenderPages, 400, 34, 420, 420);
  m_renderPages->SetFocusIndex(focus);
  m_renderPages->AddPage(Translate("Gray"), new HRenderTypeSubPage(kGrayPage, 0));
  m_renderPages->AddPage(Translate("Inversion"), new HRenderTypeSubPage(kInversionPage, 1));
  m_renderPages->Show();
}

void HVolumeDefineDlg::Fill() {
  SetTitle(Translate("Default Sub Preset"));
  for (int32_t k = 0; k < 10; ++k) {
    ParamBoxInfo& list = List(k);
    list.combo = dynamic_cast<HComboBox*>(FindPresetWidget(this, kListCombos[k]));
    QueryParamValues(kListRows[k].owner, kListRows[k].mail, list);
    FillBoxTexts(list, kListRows[k].unit, false, kListRows[k].converter ? kListRows[k].converter() : &gVolumeIntToStr,
                 gVolumeFloatToStr);
    SelectLast(list, V::Field(m_working, kListRows[k].field));
  }
  const struct {
    int32_t combo, first, count;
    size_t field;
  } kPercents[] = {{kRoiHeight, 10, 91, kRoiHeightField}, {kRoiWidth, 10, 91, kRoiWidthField},
                   {kRoiCentre, 1, 100, kRoiCentreField}};
  // The order must be that of kPercentCombos, because m_percentStandIns is indexed by position
  // here, in OnChildMail and in OnOK.
  for (size_t i = 0; i < std::size(kPercents); ++i) {
    const auto& p = kPercents[i];
    m_percentStandIns[i] = -1;
    auto* combo = dynamic_cast<HComboBox*>(FindPresetWidget(this, p.combo));
    if (!combo) continue;
    for (int32_t n = 0; n < p.count; ++n) {
      char text[16];
      std::snprintf(text, sizeof text, "%d%%", p.first + n);
      combo->InsertItem(text, -1, 0, nullptr, 0);
    }
    const int32_t entry = V::Field(m_working, p.field) - p.first;
    const bool listed = entry >= 0 && entry < p.count;
    if (!listed) m_percentStandIns[i] = 0;
    combo->SetCurSel(static_cast<int16_t>(listed ? entry : 0));
  }
  m_name->SetMaxLength(static_cast<uint16_t>(V::kNameBytes));
  m_name->SetText(V::Name(m_working).c_str());
  ApplyMethod(V::Field(m_working, kListRows[2].field) != 0 ? 1 : 0);
  ShowPresetWidget(dynamic_cast<HWidget*>(FindPresetWidget(this, kStaticGroup)), m_showStaticAnd4D);
  ShowPresetWidget(dynamic_cast<HWidget*>(FindPresetWidget(this, kFourDGroup)), m_showStaticAnd4D);
  ShowPresetWidget(dynamic_cast<HWidget*>(FindPresetWidget(this, kFreehandGroup)), m_showFreehand);
  Rearrange();
}

void HVolumeDefineDlg::ApplyMethod(int32_t item) {
  // A fan sweeps an angle, a linear scan a distance.
  if (HWidget* angle = FindPresetWidget(this, kFreehandAngle)) angle->SetEnabled(item != 0);
  if (HWidget* distance = FindPresetWidget(this, kDistance)) distance->SetEnabled(item == 0);
}

// Closes the gap left by hidden groups by moving the buttons and changing the dialog's height.
// When all groups are shown the layout of BuildControls stands, and when a widget is missing
// nothing moves.
void HVolumeDefineDlg::Rearrange() {
  if (m_showStaticAnd4D && m_showFreehand) return;
  HWidget* ok = FindPresetWidget(this, DIALOG_OK_ID);
  HWidget* cancel = FindPresetWidget(this, DIALOG_CANCEL_ID);
  HWidget* freehand = FindPresetWidget(this, kFreehandGroup);
  HWidget* still = FindPresetWidget(this, kStaticGroup);
  HWidget* fourD = FindPresetWidget(this, kFourDGroup);
  if (!ok || !cancel || !freehand || !still || !fourD) return;
  // From the left edge of OK to the right edge of Cancel: 113 + (629 - 500) = 242 with the sizes
  // given in BuildControls.
  const int32_t span = ok->GetWidth() + (cancel->GetX() - ok->GetX());
  const int32_t okBottom = ok->GetY() + ok->GetHeight();
  int32_t dx = 0, dy = 0;
  if (m_showFreehand) {
    // Brings the buttons' lower edge level with the group's: 330 + 180 - 668 = -158, which takes
    // the height from 700 to 542.
    dy = freehand->GetY() + freehand->GetHeight() - okBottom;
  } else if (m_showStaticAnd4D) {
    // The static group takes the freehand group's place. The buttons end level with the 4D group,
    // dy = 470 + 135 - 668 = -63, and are centred on the static group's width, dx = 40 + 49 - 500
    // = -411.
    still->MoveBy(0, freehand->GetY() - still->GetY());
    dy = fourD->GetY() + fourD->GetHeight() - okBottom;
    dx = still->GetX() + (still->GetWidth() - span) / 2 - ok->GetX();
  } else {
    // With no group shown, the hidden freehand group still serves as the mark: the buttons end at
    // its middle, dy = 330 + 90 - 668 = -248.
    dy = freehand->GetY() + freehand->GetHeight() / 2 - okBottom;
    dx = freehand->GetX() + (freehand->GetWidth() - span) / 2 - ok->GetX();
  }
  ok->MoveBy(dx, dy);
  cancel->MoveBy(dx, dy);
  SetHeight(GetHeight() + dy);
}

HRenderTypeSubPage* HVolumeDefineDlg::CurrentRenderPage() const {
  return m_renderPages ? dynamic_cast<HRenderTypeSubPage*>(m_renderPages->GetCurrentPage()) : nullptr;
}

intptr_t HVolumeDefineDlg::Run() {
  // The position is worked out here because Rearrange may have changed the height since the dialog
  // was created.
  MoveTo((kScreenWidth - GetWidth()) / 2, (kScreenHeight - GetHeight()) / 2);
  return DoModal();
}

void HVolumeDefineDlg::OnChildNotify(HChildMessage& m) {
  if (m.mailId == kSettingNotify) {
    const auto type = static_cast<int32_t>(m.param), mode = static_cast<int32_t>(m.data);
    // The page gets an address inside m_working and writes straight into it. A type or mode
    // outside the ranges leaves the result as it came.
    if (type >= 0 && type < 2 && mode >= 0 && mode < 4)
      m.result = reinterpret_cast<intptr_t>(m_working.data() + R::Offset(type, mode));
    return;
  }
  HBaseDialog::OnChildNotify(m);
}

void HVolumeDefineDlg::OnChildMail(HChildMessage& m) {
  for (ParamBoxInfo& list : m_lists) TakeUsersChoice(list, m);
  for (size_t i = 0; i < m_percentStandIns.size(); ++i)
    if (m.mailId == COMBO_MAIL_CHOSEN && m.senderId == kPercentCombos[i]) m_percentStandIns[i] = -1;
  if (m.mailId == COMBO_MAIL_CHOSEN && m.senderId == kMethod) {
    if (auto* method = dynamic_cast<HComboBox*>(FindPresetWidget(this, kMethod))) ApplyMethod(method->GetCurSel());
    return;
  }
  if (EndByButtons(m, DIALOG_OK_ID, DIALOG_CANCEL_ID)) return;
  HBaseDialog::OnChildMail(m);
}

void HVolumeDefineDlg::OnOK() {
  // Everything is gathered in m_working first, so the record gets the finished sub-preset in a
  // single Put.
  V::SetName(m_working, m_name ? m_name->GetText() : "");
  // A box without a usable entry, or untouched on the stand-in for an
  // unlisted value, leaves its field as stored.
  for (int32_t k = 0; k < 10; ++k) {
    int32_t v = 0;
    if (ChosenValue(List(k), v)) V::SetField(m_working, kListRows[k].field, v);
  }
  const struct {
    int32_t combo, first;
    size_t field;
  } kPercents[] = {{kRoiHeight, 10, kRoiHeightField}, {kRoiWidth, 10, kRoiWidthField}, {kRoiCentre, 1, kRoiCentreField}};
  for (size_t i = 0; i < std::size(kPercents); ++i) {
    const auto& p = kPercents[i];
    auto* combo = dynamic_cast<HComboBox*>(FindPresetWidget(this, p.combo));
    if (!combo || combo->GetCurSel() < 0 || combo->GetCurSel() == m_percentStandIns[i]) continue;
    V::SetField(m_working, p.field, combo->GetCurSel() + p.first);
  }
  if (HRenderTypeSubPage* page = CurrentRenderPage()) {
    // The open page still holds its choices in its controls, so they have to be fetched before
    // Put. Discard then keeps its release from writing a second time.
    page->SaveToRecord();
    page->Discard();
  }
  if (m_record) V::Put(*m_record, m_subPreset, m_working);
  HBaseDialog::OnOK();
}

void HVolumeDefineDlg::OnCancel() {
  // Stops the open page from saving on release. A page released earlier may have written to
  // m_working, but that copy is never put into the record on this path.
  if (HRenderTypeSubPage* page = CurrentRenderPage()) page->Discard();
  HBaseDialog::OnCancel();
}
