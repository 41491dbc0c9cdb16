/*
 * Holds the general, hospital and biopsy tabs of System Preset, with the lookup and layout helpers
 * they share. A page fetches its records from the stores when it is constructed and keeps a
 * working copy beside a saved one. CreateContent builds the controls, finds them by id and fills
 * them from the working copy; child mails or a read of the edits carry changes back into it.
 * IsPageModified compares the two copies, and ApplyPage sends the working copy to the store and
 * reads the saved one back. The general and hospital pages share the locale record, so each
 * refreshes the other's fields before it writes.
 */
#include "zivudid/application/setup/HSystemPresetPages.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/HPowerIds.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/application/Gui/HDateAndTimeModifyDialog.h"
#include "zivudid/application/UltraSys/probedata/HProbeData.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HPresetPageParts.h"
#include "zivudid/application/preset/HPuncturePreSubServer.h"
#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HDateEditCtrl.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HSpinBox.h"
#include "zivudid/framework/widgets/HTimeEdit.h"
#include "zivudid/framework/widgets/ime/HImeManager.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

// Operation words that go with a store's mail. In ApplyPage the locale, other and system records
// are sent with kStore, the general record with kStoreFields and the puncture record with
// kStoreAndSave.
constexpr uint16_t kFetch = 24, kStore = 20, kStoreFields = 1, kStoreAndSave = 4;
constexpr int32_t kFirstYear = 2010, kLastYear = 2060;
// The spin box's range and ClampDelay both use these limits, so what can be dialled and what can
// be typed stay in step.
constexpr int32_t kDelayMin = 1, kDelayMax = 60;
constexpr int32_t kOnlyEnglishOption = 6;
constexpr int32_t kListSelectOne = 1;

HCtrlAbstractFactory* FactoryOf(HAbstractPage* page) {
  return page->GetFactory() ? page->GetFactory() : GetDialogFactory(0);
}

// A null title and no border make a plain holder, used to keep a set of radio buttons together or
// to give an edit its place.
HGroupBox* PageGroup(HCtrlAbstractFactory* f, HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t w,
                     int32_t h, const char* title, bool border) {
  HGroupBox* group = f->CreateGroupBox(parent, id, x, y, w, h);
  if (title) group->SetText(Translate(title));
  if (!border) group->SetBorder(0, 1);
  group->Show();
  return group;
}

HLabel* PageLabel(HCtrlAbstractFactory* f, HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t w,
                  int32_t h, const char* text) {
  HLabel* label = f->CreateLabel(parent, id, x, y, w, h);
  label->SetText(Translate(text));
  label->Show();
  return label;
}

// The buttons become direct children of the group, which RadioValue and CheckRadio rely on when
// they look for them there. None is checked yet; UpdatePage does that from the records.
void MakeRadios(HCtrlAbstractFactory* f, HGroupBox* group, std::span<const HRadioChoice> choices) {
  for (const HRadioChoice& c : choices) {
    HRadioButton* r = f->CreateRadioButton(group, c.id, c.x, c.y, c.width, 40);
    r->SetText(Translate(c.text));
    r->SetFocusIndex(c.focus);
    r->Show();
  }
}

// The value of the checked choice; -1 when none is checked.
int32_t RadioValue(HGroupBox* group, std::span<const HRadioChoice> choices) {
  // The answer is the value to store, not the button's position: with kFonts, "Small" is the first
  // button but gives 1.
  for (const HRadioChoice& c : choices)
    if (auto* r = dynamic_cast<HRadioButton*>(group->FindChildById(c.id)); r && r->IsSelected()) return c.value;
  return -1;
}

// Checks the choice that stores the value; none when no choice does.
void CheckRadio(HGroupBox* group, std::span<const HRadioChoice> choices, int32_t value) {
  HGraphObject* wanted = nullptr;
  // A stored value without a button leaves wanted null. In kFreeze, for example, the values are 0,
  // 1, 4 and 3, so a stored 2 checks nothing.
  for (const HRadioChoice& c : choices)
    if (c.value == value) wanted = dynamic_cast<HGraphObject*>(group->FindChildById(c.id));
  group->SelectRadio(wanted);
}

HGroupBox* GroupIn(HObject* page, int32_t id) {
  return dynamic_cast<HGroupBox*>(SetupFindDescendant(page, id));
}

// The general page's groups of radio buttons.
constexpr HRadioChoice kUnits[] = {{32795, 0, 0, 91, "Metric", 9, 0}, {32796, 100, 0, 90, "English_Unit", 10, 1}};
// The columns are id, x, y, width, text, focus index and stored value. The last is what the
// records hold, so rows may be moved on the screen but their values must stay: "Large" comes last
// and is stored as 0.
constexpr HRadioChoice kFonts[] = {{32807, 15, 24, 105, "Small", 18, 1},
                                   {32808, 130, 24, 105, "Medium", 19, 2},
                                   {32806, 250, 24, 105, "Large", 20, 0}};
constexpr HRadioChoice kFreeze[] = {{32840, 30, 24, 120, "Cine", 32, 0},
                                    {32841, 225, 24, 120, "Measure#01", 33, 1},
                                    {32844, 420, 24, 120, "Body Mark", 34, 4},
                                    {32843, 595, 24, 120, "Comment", 35, 3}};
constexpr HRadioChoice kDateFormats[] = {{32828, 7, 0, 130, "YYYY/MM/DD", 42, 0},
                                         {32829, 150, 0, 130, "MM/DD/YYYY", 43, 1},
                                         {32830, 300, 0, 130, "DD/MM/YYYY", 44, 2}};
// The stored values are 2 and 0; a record holding 1 would check neither button.
constexpr HRadioChoice kTimeFormats[] = {{32833, 7, 0, 130, "12 Hour", 46, 2}, {32834, 150, 0, 130, "24 Hour", 47, 0}};
// These values match the two answers of StoredDiscOption, so one of the buttons is always found.
constexpr HRadioChoice kDiscFormats[] = {{32846, 15, 24, 140, "ISO 9660", 11, 1}, {32847, 170, 24, 140, "UDF", 12, 2}};
// What a saved still, cine or DICOM object holds of the screen: the image
// area (936 x 544), the wider 1100 x 600 corner or the whole screen.
constexpr HRadioChoice kSaveAreas[] = {{32901, 15, 20, 200, "Image Area", 48, 2},
                                       {32902, 255, 20, 200, "Wide Area", 49, 0},
                                       {32903, 495, 20, 200, "Full Screen", 50, 1}};
constexpr HRadioChoice kDots[] = {{32894, 20, 5, 100, "Thin", 62, 0},
                                  {32895, 160, 5, 100, "Middle", 63, 1},
                                  {32896, 300, 5, 100, "Thick", 64, 2}};

// A row's position is also its index in the language box, and both UpdatePage and ChooseLanguage
// count on that. English must stay first, because a scanner limited to English gets the first row
// alone.
constexpr HPresetLanguage kLanguages[] = {
    {"English", 1, 29}, {"Chinese", 13, 4},   {"French", 2, 5},   {"German", 3, 6},  {"Italian", 5, 9},
    {"Portuguese", 6, 24}, {"Spanish", 4, 27}, {"Russian", 7, 25}, {"Czech", 9, 17}, {"Polish", 8, 16},
};

// UTC offsets of the 75 time zones, in minutes.
constexpr int16_t kZoneOffsets[75] = {
    -720, -660, -600, -540, -480, -420, -420, -420, -360, -360, -360, -360, -300, -300, -300, -240, -240, -240, -210,
    -180, -180, -180, -120, -60,  -60,  0,    0,    60,   60,   60,   60,   60,   120,  120,  120,  120,  120,  120,
    180,  180,  180,  180,  210,  240,  240,  270,  300,  300,  330,  345,  360,  360,  360,  390,  420,  420,  480,
    480,  480,  480,  480,  540,  540,  540,  570,  570,  600,  600,  600,  600,  600,  660,  720,  720,  780};

// 0 becomes 1, 75 becomes 60, and 15 stays.
int32_t ClampDelay(int32_t minutes) { return std::clamp(minutes, kDelayMin, kDelayMax); }

// Copies a record out of a store (operation 24), or into it.
template <class T>
void Exchange(HObject& page, int32_t store, int32_t mail, uint16_t op, T& record) {
  // The mail carries the record's address, and callers use the record on the next line. So this
  // has to be SendMail, which is done when it returns, and not a posted mail.
  page.SendMail(store, mail, op, reinterpret_cast<intptr_t>(&record));
}

// The text into a field of that capacity, cut to fit and padded with NULs.
void CopyField(char* to, size_t capacity, const char* text) {
  // Clearing first leaves no remains of a longer old text. At most capacity - 1 bytes are copied,
  // so the last one stays NUL: "abcdef" into 4 bytes gives "abc". A null text empties the field.
  // The text must not lie in the field itself, since it would be cleared before the copy.
  std::memset(to, 0, capacity);
  if (text) std::memcpy(to, text, strnlen(text, capacity - 1));
}

}  // namespace

// Searches depth first, a child's whole branch before its next sibling, and the first match wins;
// ids must therefore be unique within a page. The object itself is not tested.
HObject* SetupFindDescendant(HObject* object, int32_t id) {
  if (!object) return nullptr;
  // The walk stops at the child that reports itself as the last one, without following its sibling
  // link.
  for (HObject* c = object->GetFirstChild(); c; c = c->IsLastChild() ? nullptr : c->NextSibling()) {
    if (c->GetObjectId() == id) return c;
    if (HObject* found = SetupFindDescendant(c, id)) return found;
  }
  return nullptr;
}

std::span<const HPresetLanguage> PresetLanguages() { return kLanguages; }

int32_t TimeZoneOffsetMinutes(int32_t zone) {
  // An index outside the 75 entries counts as offset 0. Index 0 gives -720 and index 27 gives 60.
  return zone >= 0 && zone < static_cast<int32_t>(std::size(kZoneOffsets)) ? kZoneOffsets[zone] : 0;
}

// The zone sits in the upper 16 bits and 1440 minus its offset in the lower ones. Zone 27 gives 27
// * 65536 + 1440 - 60 = 1770852. As the offsets run from -720 to 780, the lower part lies between
// 660 and 2160 and never spills into the zone.
int32_t TimeZoneClockWord(int32_t zone) { return zone * 65536 + 1440 - TimeZoneOffsetMinutes(zone); }

// ------------------------------------------------------------- general

HPageGeneralPreset::HPageGeneralPreset() : HSystemPresetPage(32788, "General#02") {
  // Every record is held twice: the m_ copy takes the edits and the saved copy is what
  // IsPageModified compares it with. Both exist before the tab is first shown, so Apply works on a
  // page the user never opened.
  Exchange(*this, GENERAL_STORE_ID, MAIL_GENERAL_RECORD, kFetch, m_general);
  generalSaved = m_general;
  Exchange(*this, LOCALE_STORE_ID, MAIL_LOCALE_RECORD, kFetch, m_locale);
  localeSaved = m_locale;
  Exchange(*this, OTHER_STORE_ID, MAIL_OTHER_RECORD, kFetch, m_other);
  otherSaved = m_other;
  Exchange(*this, SYSTEM_STORE_ID, MAIL_SYSTEM_RECORD, kFetch, m_system);
  systemSaved = m_system;
  m_discOption = discOptionSaved = StoredDiscOption();
}

HPageGeneralPreset::~HPageGeneralPreset() = default;

// What the burns take: any value but UDF is ISO 9660.
int32_t HPageGeneralPreset::StoredDiscOption() {
  return SendMail(PRINTER_STORE_ID, MAIL_PERI_DISC_OPTION, 0, 0) == 2 ? 2 : 1;
}

// This makes the controls with their places and texts only; the values come from UpdatePage. The
// groups' ids are the senders that OnChildMail switches on.
void HSystemPresetUI::SetupGeneralPage(HAbstractPage* page) {
  HCtrlAbstractFactory* f = FactoryOf(page);
  HGroupBox* animal = PageGroup(f, page, 32790, 10, 5, 400, 66, "Animal Info", true);
  PageLabel(f, animal, 32798, 10, 24, 150, 40, "H&W Unit");
  MakeRadios(f, PageGroup(f, animal, HPageGeneralPreset::kUnitGroup, 170, 24, 211, 40, nullptr, false), kUnits);
  // Beside the units, where the row has room: the discs' file system.
  MakeRadios(f, PageGroup(f, page, HPageGeneralPreset::kDiscGroup, 420, 5, 331, 66, "Disc Option", true),
             kDiscFormats);

  HGroupBox* display = PageGroup(f, page, 32804, 10, 75, 741, 85, nullptr, true);
  MakeRadios(f, PageGroup(f, display, HPageGeneralPreset::kFontGroup, 0, 5, 400, 71, "Font Size", true), kFonts);
  HGroupBox* dormancy = PageGroup(f, display, 32813, 410, 5, 331, 71, "System Dormancy", true);
  HCheckBox* saver = f->CreateCheckBox(dormancy, HPageGeneralPreset::kScreenSaver, 5, 24, 181, 40);
  saver->SetText(Translate("Enable ScreenSaver"));
  saver->Show();
  PageLabel(f, dormancy, 32816, 188, 33, 41, 20, "Wait");
  f->CreateSpinBox(dormancy, HPageGeneralPreset::kDelay, 229, 20, 51, 40)->Show();
  PageLabel(f, dormancy, 32817, 281, 30, 42, 23, "min#01");

  HGroupBox* keys = PageGroup(f, page, 32818, 10, 170, 741, 71, "Key Config", true);
  // The order of the entries is the stored value, since the records hold the selected index:
  // "Slow" is 0 and "Fast" is 2. An entry put in between would change the meaning of stored
  // settings.
  const struct {
    int32_t labelId, labelX, labelW, comboId, comboX, comboW;
    const char* label;
    std::initializer_list<const char*> entries;
  } combos[] = {
      {32819, 10, 121, HPageGeneralPreset::kTrackball, 139, 91, "Trackball Speed", {"Slow", "Mean", "Fast"}},
      {32821, 236, 101, HPageGeneralPreset::kKeyVolume, 325, 70, "Key Volume", {"0", "1", "2", "3"}},
      {32823, 430, 100, HPageGeneralPreset::kKeyLightness, 550, 69, "Key Lighteness", {"0", "1", "2", "3"}}};
  for (const auto& c : combos) {
    PageLabel(f, keys, c.labelId, c.labelX, 30, c.labelW, 23, c.label);
    HComboBox* box = f->CreateComboBox(keys, c.comboId, c.comboX, 20, c.comboW, 40);
    for (const char* e : c.entries) box->InsertItem(Translate(e), -1, 0, nullptr, 0);
    box->Show();
  }

  MakeRadios(f, PageGroup(f, page, HPageGeneralPreset::kFreezeGroup, 10, 250, 741, 71, "Frozen when Measurement", true),
             kFreeze);

  HGroupBox* language = PageGroup(f, page, 32799, 10, 326, 741, 64, "Language And TimeZone", true);
  PageLabel(f, language, 32803, 30, 30, 90, 23, "Language");
  HComboBox* languages = f->CreateComboBox(language, HPageGeneralPreset::kLanguage, 130, 20, 581, 40);
  const bool onlyEnglish = HProjectOption::GetInstance().GetValue(kOnlyEnglishOption) != 0;
  for (const HPresetLanguage& l : PresetLanguages()) {
    // English goes by its own name in each interface language; the other names are translated.
    languages->InsertItem(l.code == 1 ? l.name : Translate(l.name), -1, l.code, nullptr, 0);
    if (onlyEnglish) break;
  }
  languages->Show();
  // Below the language, in the room its hidden time zone row left.
  MakeRadios(f, PageGroup(f, page, HPageGeneralPreset::kSaveAreaGroup, 10, 392, 741, 64, "Save Area", true),
             kSaveAreas);

  // The groups are stacked closely: the save area ends at 392 + 64 = 456 and this one starts at
  // 457. Making a group taller means moving those below it.
  HGroupBox* clock = PageGroup(f, page, 32825, 10, 457, 711, 163, "Date And Time", true);
  PageLabel(f, clock, 32826, 10, 28, 90, 23, "Date Format");
  MakeRadios(f, PageGroup(f, clock, HPageGeneralPreset::kDateFormatGroup, 163, 17, 450, 41, nullptr, false),
             kDateFormats);
  PageLabel(f, clock, 32831, 10, 70, 121, 23, "Time Format");
  MakeRadios(f, PageGroup(f, clock, HPageGeneralPreset::kTimeFormatGroup, 163, 64, 300, 41, nullptr, false),
             kTimeFormats);
  PageLabel(f, clock, 32835, 10, 120, 151, 23, "System Date");
  // This frame and the time frame below stay empty here. CreateContent puts the date and time
  // edits into them and takes the size from them.
  PageGroup(f, clock, HPageGeneralPreset::kDateFrame, 163, 110, 151, 40, nullptr, false);
  PageLabel(f, clock, 32836, 343, 120, 100, 23, "System Time");
  PageGroup(f, clock, HPageGeneralPreset::kTimeFrame, 453, 110, 151, 40, nullptr, false);
}

void HPageGeneralPreset::CreateContent() {
  // The layout must run first, because the lookups below find controls by id and use them without
  // a null test.
  HSystemPresetUI::SetupGeneralPage(this);
  m_delay = dynamic_cast<HSpinBox*>(SetupFindDescendant(this, kDelay));
  // Digits only: a typed delay outside 1..60 is corrected, not refused.
  m_delay->SetVerifier(new H0to9Verifier);
  m_delay->SetRange(static_cast<float>(kDelayMin), static_cast<float>(kDelayMax));
  m_delay->SetMaxLength(2);
  m_languageBox = dynamic_cast<HComboBox*>(SetupFindDescendant(this, kLanguage));
  // The date and time edits sit in their frames; the page owns them.
  HGroupBox* dateFrame = GroupIn(this, kDateFrame);
  HGroupBox* timeFrame = GroupIn(this, kTimeFrame);
  // The edit starts in the format of the working record, which may hold a choice not yet applied
  // from an earlier visit to the tab. Its id is -1, as the page reaches it by pointer.
  dateEdit = new HDateEditCtrl(dateFrame, -1, 0, 0, dateFrame->GetWidth(), dateFrame->GetHeight(),
                                 m_locale.dateFormat);
  dateEdit->SetYearRange(kFirstYear, kLastYear);
  dateEdit->Show();
  timeEdit = new HTimeEditCtrl(timeFrame, -1, 0, 0, timeFrame->GetWidth(), timeFrame->GetHeight(),
                                 m_locale.timeFormat);
  timeEdit->Show();
  // This comes last, since it fills the controls created above.
  UpdatePage();
}

// The choices live on in the records and reappear when the tab is shown again. A date or time
// typed but not applied lives in its edit alone and goes with it.
void HPageGeneralPreset::ReleaseContent() {
  KeepHospitalTexts();
  // The controls go with the tab's other children.
  dateEdit = nullptr;
  timeEdit = nullptr;
  m_languageBox = nullptr;
  m_delay = nullptr;
}

// The locale record is stored as a whole, yet its name, address, telephone, website and location
// belong to the hospital page. Taking them from the store just before writing keeps this page's
// older copy from overwriting them.
void HPageGeneralPreset::KeepHospitalTexts() {
  Locale_Preset_Data stored;
  Exchange(*this, LOCALE_STORE_ID, MAIL_LOCALE_RECORD, kFetch, stored);
  CopyField(m_locale.hospitalName, sizeof m_locale.hospitalName, stored.hospitalName);
  CopyField(m_locale.address, sizeof m_locale.address, stored.address);
  CopyField(m_locale.telephone, sizeof m_locale.telephone, stored.telephone);
  CopyField(m_locale.website, sizeof m_locale.website, stored.website);
  CopyField(m_locale.location, sizeof m_locale.location, stored.location);
}

// Checks the format buttons, sets both edits and publishes the formats. The publishing happens
// before Apply, so listeners follow a choice while it is still pending.
void HPageGeneralPreset::CheckFormats() {
  if (HGroupBox* g = GroupIn(this, kTimeFormatGroup)) CheckRadio(g, kTimeFormats, m_locale.timeFormat);
  if (HGroupBox* g = GroupIn(this, kDateFormatGroup)) CheckRadio(g, kDateFormats, m_locale.dateFormat);
  if (dateEdit) dateEdit->SetFormat(m_locale.dateFormat);
  if (timeEdit) timeEdit->SetFormat(m_locale.timeFormat);
  PublishMail(TIME_EDIT_MAIL_FORMAT, 0, m_locale.timeFormat);
  PublishMail(MAIL_DATE_FORMAT, 0, m_locale.dateFormat);
}

void HPageGeneralPreset::UpdatePage() {
  // OnChildMail drops mails while this is set. Without it, controls being filled could report
  // changes and write half-filled values back into the records.
  m_updating = true;
  if (m_languageBox) {
    // -1 stays when the box does not offer the stored language, and nothing is selected. Code 13
    // finds index 1. The loop is bounded by the box, which may hold English alone.
    int16_t pick = -1;
    for (int16_t i = 0; i < m_languageBox->GetCount(); ++i)
      if (kLanguages[i].code == m_locale.language) pick = i;
    m_languageBox->SetCurSel(pick);
  }
  CheckFormats();
  HDate today;
  GetCurrentDate(today);
  if (dateEdit) dateEdit->SetDate(today);
  // A time the user is typing is not overwritten by the running clock.
  if (timeEdit && !timeEdit->IsEditing()) timeEdit->SyncToClock();
  if (HGroupBox* g = GroupIn(this, kFontGroup)) CheckRadio(g, kFonts, m_general.fontSize);
  if (HGroupBox* g = GroupIn(this, kUnitGroup)) CheckRadio(g, kUnits, m_general.heightWeightUnit);
  if (HGroupBox* g = GroupIn(this, kFreezeGroup)) CheckRadio(g, kFreeze, m_system.frozenImageTool);
  if (HGroupBox* g = GroupIn(this, kDiscGroup)) CheckRadio(g, kDiscFormats, m_discOption);
  // Just the display is clamped, not the record: a stored 5 shows as 2, "Image Area", and -1 as 0,
  // "Wide Area".
  if (HGroupBox* g = GroupIn(this, kSaveAreaGroup)) CheckRadio(g, kSaveAreas, std::clamp(m_general.screenLayout, 0, 2));
  const struct {
    int32_t id, value;
  } combos[] = {{kTrackball, m_other.trackballSpeed}, {kKeyVolume, m_other.keyVolume},
                {kKeyLightness, m_other.keyLightness}};
  // A stored value outside the entries shows an empty choice. OnChildMail ignores a selection of
  // -1, so the record keeps that value until the user picks an entry.
  for (const auto& c : combos)
    if (auto* box = dynamic_cast<HComboBox*>(SetupFindDescendant(this, c.id)))
      box->SetCurSel(static_cast<int16_t>(c.value >= 0 && c.value < box->GetCount() ? c.value : -1));
  if (auto* saver = dynamic_cast<HCheckBox*>(SetupFindDescendant(this, kScreenSaver)))
    saver->SetCheck(m_general.screenSaverEnabled != 0);
  ShowDelay();
  m_updating = false;
}

// The box is greyed while the screen saver is off but still shows its minutes. The clamped number
// goes into the text and not into the record; ReadDelay carries it there.
void HPageGeneralPreset::ShowDelay() {
  if (!m_delay) return;
  m_delay->SetEnabled(m_general.screenSaverEnabled != 0);
  m_delay->SetText(std::to_string(ClampDelay(m_general.screenSaverMinutes)).c_str());
}

// Without the control the record keeps its last value, so IsPageModified and ApplyPage may call
// this while another tab is shown.
void HPageGeneralPreset::ReadDelay() {
  if (!m_delay) return;
  // An empty or unreadable text counts as 0, which becomes the lowest delay.
  const int32_t typed = static_cast<int32_t>(std::strtol(m_delay->GetText(), nullptr, 10));
  const int32_t minutes = ClampDelay(typed);
  m_general.screenSaverMinutes = minutes;
  // Typing "75" stores 60 and rewrites the text; "07" becomes "7". A text that already matches is
  // left alone, which ends the round when the rewrite itself is reported as a text change.
  if (std::to_string(minutes) != m_delay->GetText()) m_delay->SetText(std::to_string(minutes).c_str());
}

// Choosing a language also resets the time format, date order, separator and pattern to those
// m_dateFormat gives for it, replacing formats picked earlier. Index 2 sets code 2 and variant 5.
// An index of -1, which is an empty selection, changes nothing.
void HPageGeneralPreset::ChooseLanguage(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(std::size(kLanguages))) return;
  const HPresetLanguage& l = kLanguages[index];
  m_locale.language = l.code;
  m_locale.region = l.variant;
  m_dateFormat.SetLanguage(l.code, l.variant);
  m_locale.timeFormat = m_dateFormat.GetTimeFormat();
  m_locale.dateFormat = m_dateFormat.GetDateOrder();
  m_locale.dateOption = m_dateFormat.GetSeparator();
  // The buffer has the field's own size, and CopyField then pads the rest of the field with NULs.
  char pattern[sizeof m_locale.datePattern] = {};
  m_dateFormat.GetPattern(pattern);
  CopyField(m_locale.datePattern, sizeof m_locale.datePattern, pattern);
  // Shows the new formats on the buttons and edits and publishes them.
  CheckFormats();
}

// Writes the user's choices into the working records, with nothing stored yet. A known sender's
// mail ends here even if its kind is of no interest; unknown senders go to the base class.
void HPageGeneralPreset::OnChildMail(HChildMessage& r) {
  if (m_updating) return;
  // The controls are looked up at each mail rather than kept in members. A missing one gives -1,
  // which the cases below treat as no choice.
  const auto combo = [&](int32_t id) {
    auto* box = dynamic_cast<HComboBox*>(SetupFindDescendant(this, id));
    return box ? box->GetCurSel() : -1;
  };
  const bool chosen = r.mailId == COMBO_MAIL_CHOSEN || r.mailId == COMBO_NOTIFY_SELECTION;
  const bool grouped = r.mailId == WN_GROUP_CHANGED;
  const auto radio = [&](int32_t group, std::span<const HRadioChoice> choices) {
    HGroupBox* g = GroupIn(this, group);
    return g ? RadioValue(g, choices) : -1;
  };
  switch (r.senderId) {
    case kLanguage:
      if (chosen) ChooseLanguage(combo(kLanguage));
      return;
    case kTimeFormatGroup:
      // A group can report a change while no button is checked; the test for 0 or more then keeps
      // the old value.
      if (grouped && radio(kTimeFormatGroup, kTimeFormats) >= 0) {
        m_locale.timeFormat = radio(kTimeFormatGroup, kTimeFormats);
        if (timeEdit) timeEdit->SetFormat(m_locale.timeFormat);
        PublishMail(TIME_EDIT_MAIL_FORMAT, 0, m_locale.timeFormat);
      }
      return;
    case kDateFormatGroup:
      if (grouped && radio(kDateFormatGroup, kDateFormats) >= 0) {
        m_locale.dateFormat = radio(kDateFormatGroup, kDateFormats);
        if (dateEdit) dateEdit->SetFormat(m_locale.dateFormat);
        PublishMail(MAIL_DATE_FORMAT, 0, m_locale.dateFormat);
      }
      return;
    case kFreezeGroup:
      if (grouped && radio(kFreezeGroup, kFreeze) >= 0) m_system.frozenImageTool = radio(kFreezeGroup, kFreeze);
      return;
    case kUnitGroup:
      if (grouped && radio(kUnitGroup, kUnits) >= 0) m_general.heightWeightUnit = radio(kUnitGroup, kUnits);
      return;
    case kFontGroup:
      if (grouped && radio(kFontGroup, kFonts) >= 0) m_general.fontSize = radio(kFontGroup, kFonts);
      return;
    case kSaveAreaGroup:
      if (grouped && radio(kSaveAreaGroup, kSaveAreas) >= 0) m_general.screenLayout = radio(kSaveAreaGroup, kSaveAreas);
      return;
    case kDiscGroup:
      if (grouped && radio(kDiscGroup, kDiscFormats) >= 0) m_discOption = radio(kDiscGroup, kDiscFormats);
      return;
    case kScreenSaver:
      if (r.mailId == WN_CHECK_TOGGLED) {
        auto* saver = dynamic_cast<HCheckBox*>(SetupFindDescendant(this, kScreenSaver));
        m_general.screenSaverEnabled = saver && saver->GetCheck() ? 1 : 0;
        // Switching the screen saver on or off clears the standby flag either way, and
        // IsPageModified sees that, as it compares the whole general record.
        m_general.standbyEnabled = 0;
        ShowDelay();
      }
      return;
    case kDelay:
      // Typing, the spin buttons and leaving the field all end in the same reading and correction.
      if (r.mailId == WN_TEXT_CHANGED || r.mailId == MAIL_SPIN_VALUE || r.mailId == WN_FOCUS_LOST) ReadDelay();
      return;
    case kTrackball:
      if (chosen && combo(kTrackball) >= 0) m_other.trackballSpeed = combo(kTrackball);
      return;
    case kKeyVolume:
      if (chosen && combo(kKeyVolume) >= 0) m_other.keyVolume = static_cast<int16_t>(combo(kKeyVolume));
      return;
    case kKeyLightness:
      if (chosen && combo(kKeyLightness) >= 0) m_other.keyLightness = combo(kKeyLightness);
      return;
    default: HSystemPresetPage::OnChildMail(r);
  }
}

bool HPageGeneralPreset::ClockDiffers() const {
  // True implies that both edits exist, and SetClockFromControls depends on that. A tab that is
  // not shown can't change the clock.
  if (!dateEdit || !timeEdit) return false;
  HDate today, shown;
  GetCurrentDate(today);
  HTime now;
  GetCurrentTime(now);
  int32_t h = -1, m = -1, s = -1;
  timeEdit->GetTimeChecked(h, m, s);
  const bool dateRead = dateEdit->GetDate(shown);
  // A date that can't be read counts as a difference, so the page reports it as modified, although
  // SetClockFromControls will not use it.
  if (!dateRead || shown.DayNumber() != today.DayNumber()) return true;
  // The control follows the clock until the user takes it; until then a
  // minute that turned over between its refresh and now is no change.
  const int32_t apart = std::abs((h * 60 + m) - (now.GetHour() * 60 + now.GetMinute()));
  // The distance is taken round the clock: 23:59 against 00:00 is 1439 minutes one way and 1440 -
  // 1439 = 1 the other, so 1 counts. Seconds play no part.
  const int32_t minutes = std::min(apart, 1440 - apart);
  return timeEdit->IsEditing() ? minutes != 0 : minutes > 1;
}

bool HPageGeneralPreset::IsPageModified() {
  // Picks up a delay still being typed before the comparison.
  ReadDelay();
  // The general record is compared byte by byte, the others by the fields listed. The hospital
  // texts in the locale record are left out, since a difference there is not this page's change.
  return std::memcmp(&m_general, &generalSaved, sizeof m_general) != 0 || ClockDiffers() ||
         m_other.trackballSpeed != otherSaved.trackballSpeed || m_other.keyVolume != otherSaved.keyVolume ||
         m_other.keyLightness != otherSaved.keyLightness ||
         m_system.frozenImageTool != systemSaved.frozenImageTool || m_locale.language != localeSaved.language ||
         m_locale.region != localeSaved.region || m_locale.timeFormat != localeSaved.timeFormat ||
         m_locale.dateFormat != localeSaved.dateFormat || m_locale.timeZone != localeSaved.timeZone ||
         m_discOption != discOptionSaved;
}

// Call this only while the tab's controls exist: the edits are used without a null test. ApplyPage
// ensures it through ClockDiffers.
void HPageGeneralPreset::SetClockFromControls() {
  int32_t ms = -1;
  // An unreadable date or time leaves the clock alone; midnight is a time.
  if (!dateEdit->GetDate(newDate) || !newDate.IsValid() || !timeEdit->GetTimeMs(ms) || !HTime(ms).IsValid()) return;
  newTime = HTime(ms);
  HDateTime wanted;
  wanted.date = newDate;
  wanted.time = newTime;
  // Date and time are set in one call, so the clock never runs with the new date and the old time.
  SetClockKeepingRunTime(*this, wanted);
  timeEdit->SyncToClock();
}

bool HPageGeneralPreset::ApplyPage() {
  ReadDelay();
  SendMail(SYSTEM_TIMER_ID, CLOCK_MAIL_SYSTEM, kStore, TimeZoneClockWord(m_locale.timeZone));
  // Unless the user changed something, the clock is not set; otherwise each Apply would put it
  // back to the minute shown.
  if (ClockDiffers()) SetClockFromControls();
  // The old language must be read before the record is stored. Afterwards the store would hold the
  // new one and no change would ever be seen.
  const auto applied = static_cast<int32_t>(SendMail(LOCALE_STORE_ID, MAIL_LOCALE_LANGUAGE_FIELD, kFetch, 0));
  const bool languageChanged = applied != m_locale.language;
  // In the pane's Apply the hospital page has stored its texts just before, so they have to be
  // fetched again here, right before the whole record is written.
  KeepHospitalTexts();
  Exchange(*this, LOCALE_STORE_ID, MAIL_LOCALE_RECORD, kStore, m_locale);
  Exchange(*this, GENERAL_STORE_ID, MAIL_GENERAL_RECORD, kStoreFields, m_general);
  Exchange(*this, OTHER_STORE_ID, MAIL_OTHER_RECORD, kStore, m_other);
  // The saved copies are read back instead of copied from the working ones, so later comparisons
  // are against what the store really holds.
  Exchange(*this, OTHER_STORE_ID, MAIL_OTHER_RECORD, kFetch, otherSaved);
  Exchange(*this, SYSTEM_STORE_ID, MAIL_SYSTEM_RECORD, kStore, m_system);
  Exchange(*this, SYSTEM_STORE_ID, MAIL_SYSTEM_RECORD, kFetch, systemSaved);
  Exchange(*this, GENERAL_STORE_ID, MAIL_GENERAL_RECORD, kFetch, generalSaved);
  Exchange(*this, LOCALE_STORE_ID, MAIL_LOCALE_RECORD, kFetch, localeSaved);
  if (m_discOption != discOptionSaved) {
    // The store takes the option alone from a buffer in its record's layout.
    std::vector<uint8_t> record(kPeriPresetSize);
    // The record is fetched first so that the buffer holds the store's present values; the next
    // line replaces just the disc option in it.
    SendMail(PRINTER_STORE_ID, MAIL_PERI_GET, 15, reinterpret_cast<intptr_t>(record.data()));
    PutLE32(record.data() + PERI_DISC_OPTION, static_cast<uint32_t>(m_discOption));
    SendMail(PRINTER_STORE_ID, MAIL_PERI_STORE, 4, reinterpret_cast<intptr_t>(record.data()));
    // Read back through the same rule as in the constructor, so the saved value is again 1 or 2.
    discOptionSaved = StoredDiscOption();
  }
  if (languageChanged) {
    // The new language is already stored by now, so the message informs and offers no way back.
    ShowMessageBoxUi(Translate("System language has changed,It is strongly recommended you restart system,or it may "
                             "cause some serious problems!"),
                   Translate("Reboot"));
    // Setup ends once this Apply has returned: the pane is deleted on the way out.
    PostMail(FindObjectById(SETUP_TREE_DIALOG_ID) ? SETUP_TREE_DIALOG_ID : PRESET_MANAGER_ID, MAIL_END_SETUP, 0, 0);
    SendMail(IME_MANAGER_ID, IME_MAIL_SET_LANGUAGE, 0, m_locale.language);
  }
  return true;
}

// ------------------------------------------------------------ hospital

HPageLocalePreset::HPageLocalePreset() : HSystemPresetPage(32770, "Hospital Information") {
  // m_locale takes the edits, localeSaved keeps what the store held. Both outlive the controls,
  // which come and go with the tab.
  Exchange(*this, LOCALE_STORE_ID, MAIL_LOCALE_RECORD, kFetch, m_locale);
  localeSaved = m_locale;
}

void HSystemPresetUI::SetupLocalePage(HAbstractPage* page) {
  HCtrlAbstractFactory* f = FactoryOf(page);
  PageLabel(f, page, 32781, 50, 70, 110, 23, "Name#04");
  HWidget* name = f->CreateEditBox(page, HPageLocalePreset::kName, 170, 70, 550, 91);
  PageLabel(f, page, 32779, 50, 180, 110, 23, "Address");
  HWidget* address = f->CreateEditBox(page, HPageLocalePreset::kAddress, 170, 180, 550, 91);
  const struct {
    int32_t labelId, id, y;
    const char* label;
  } lines[] = {{32785, HPageLocalePreset::kTelephone, 300, "Telephone"},
               {32786, HPageLocalePreset::kWebsite, 350, "Website"},
               {32787, HPageLocalePreset::kLocation, 400, "Location"}};
  // The order of this list is the focus order: name 2, address 3, telephone 4, website 5, location
  // 6.
  std::vector<HWidget*> edits = {name, address};
  for (const auto& l : lines) {
    PageLabel(f, page, l.labelId, 50, l.y, 110, 30, l.label);
    edits.push_back(f->CreateEditText(page, l.id, 170, l.y, 550, 30));
  }
  int32_t focus = 2;
  for (HWidget* w : edits) {
    w->SetFocusIndex(focus++);
    w->Show();
  }
}

void HPageLocalePreset::CreateContent() {
  HSystemPresetUI::SetupLocalePage(this);
  m_name = dynamic_cast<HEditBox*>(SetupFindDescendant(this, kName));
  m_address = dynamic_cast<HEditBox*>(SetupFindDescendant(this, kAddress));
  m_telephone = dynamic_cast<HEditText*>(SetupFindDescendant(this, kTelephone));
  m_website = dynamic_cast<HEditText*>(SetupFindDescendant(this, kWebsite));
  m_location = dynamic_cast<HEditText*>(SetupFindDescendant(this, kLocation));
  UpdatePage();
}

void HPageLocalePreset::UpdatePage() {
  // The five pointers are set and cleared together, so m_name stands for them all.
  if (!m_name) return;
  m_name->SetVerifier(new HSpeCharOutVerifier("\\", true));
  // The limits are set before the text, here and for the other edits. CopyField cuts once more to
  // the field's size when the text is read back.
  m_name->SetMaxLength(128);
  m_name->SetMaxLines(2);
  m_name->SetText(m_locale.hospitalName);
  m_address->SetMaxLength(1024);
  m_address->SetMaxLines(3);
  m_address->SetText(m_locale.address);
  m_telephone->SetMaxLength(16);
  m_telephone->SetVerifier(new HTelephoneNumVerifier);
  m_telephone->SetText(m_locale.telephone);
  m_website->SetMaxLength(1024);
  m_website->SetText(m_locale.website);
  m_location->SetMaxLength(64);
  m_location->SetText(m_locale.location);
}

// Copies the edits into the working record. While the tab is not shown the record keeps the texts
// last read, so the callers need not know which tab is open.
void HPageLocalePreset::ReadEdits() {
  if (!m_name) return;
  const struct {
    char* field;
    size_t capacity;
    HWidget* edit;
  } fields[] = {{m_locale.hospitalName, sizeof m_locale.hospitalName, m_name},
                {m_locale.address, sizeof m_locale.address, m_address},
                {m_locale.telephone, sizeof m_locale.telephone, m_telephone},
                {m_locale.website, sizeof m_locale.website, m_website},
                {m_locale.location, sizeof m_locale.location, m_location}};
  for (const auto& f : fields) CopyField(f.field, f.capacity, f.edit->GetText());
}

void HPageLocalePreset::ReleaseContent() {
  // This must come before the pointers are cleared: with m_name null ReadEdits does nothing and
  // the typed texts would be lost.
  ReadEdits();
  m_name = m_address = nullptr;
  m_telephone = m_website = m_location = nullptr;
  // The general page may have stored the language and formats meanwhile.
  Locale_Preset_Data stored;
  Exchange(*this, LOCALE_STORE_ID, MAIL_LOCALE_RECORD, kFetch, stored);
  m_locale.language = stored.language;
  m_locale.region = stored.region;
  m_locale.timeFormat = stored.timeFormat;
  m_locale.dateFormat = stored.dateFormat;
  m_locale.dateOption = stored.dateOption;
  m_locale.timeZone = stored.timeZone;
}

bool HPageLocalePreset::IsPageModified() {
  ReadEdits();
  // The texts, not what lies after their ends.
  const auto differs = [](const char* a, const char* b, size_t n) { return std::strncmp(a, b, n) != 0; };
  const Locale_Preset_Data& a = m_locale;
  const Locale_Preset_Data& b = localeSaved;
  return differs(a.hospitalName, b.hospitalName, sizeof a.hospitalName) ||
         differs(a.address, b.address, sizeof a.address) || differs(a.telephone, b.telephone, sizeof a.telephone) ||
         differs(a.fax, b.fax, sizeof a.fax) || differs(a.website, b.website, sizeof a.website) ||
         differs(a.location, b.location, sizeof a.location);
}

bool HPageLocalePreset::ApplyPage() {
  ReadEdits();
  // The language and formats are the general page's: they stay as stored.
  Locale_Preset_Data stored;
  Exchange(*this, LOCALE_STORE_ID, MAIL_LOCALE_RECORD, kFetch, stored);
  // Starts from the record as it is in the store and lays the five texts over it, so every field
  // this page does not edit is written back as it was.
  Locale_Preset_Data out = stored;
  CopyField(out.hospitalName, sizeof out.hospitalName, m_locale.hospitalName);
  CopyField(out.address, sizeof out.address, m_locale.address);
  CopyField(out.telephone, sizeof out.telephone, m_locale.telephone);
  CopyField(out.website, sizeof out.website, m_locale.website);
  CopyField(out.location, sizeof out.location, m_locale.location);
  Exchange(*this, LOCALE_STORE_ID, MAIL_LOCALE_RECORD, kStore, out);
  Exchange(*this, LOCALE_STORE_ID, MAIL_LOCALE_RECORD, kFetch, localeSaved);
  // The working copy follows what the store kept, so the page does not count as modified right
  // after Apply.
  m_locale = localeSaved;
  return true;
}

// -------------------------------------------------------------- biopsy

HPagePuncturePreset::HPagePuncturePreset() : HSystemPresetPage(32889, "Biopsy") {
  // The mail answers with a pointer to a specification held elsewhere. It is copied twice, so
  // edits stay on the page until Apply. With a null answer both copies stay empty, which is why
  // the other methods test m_puncture.
  if (auto* held = reinterpret_cast<const HPuncturePresetSpec*>(SendMail(PUNCTURE_STORE_ID, MAIL_PUNCTURE_SPEC, 0, 0))) {
    m_puncture = std::make_unique<HPuncturePresetSpec>(*held);
    punctureSaved = std::make_unique<HPuncturePresetSpec>(*held);
  }
}

void HSystemPresetUI::SetupPuncturePage(HAbstractPage* page) {
  HCtrlAbstractFactory* f = FactoryOf(page);
  HGroupBox* bracket = PageGroup(f, page, 32890, 20, 30, 744, 401, "Bracket", true);
  HListView* probes = f->CreateListView(bracket, HPagePuncturePreset::kProbeList, 20, 40, 421, 191);
  probes->SetFocusIndex(58);
  HListView* brackets = f->CreateListView(bracket, HPagePuncturePreset::kBracketList, 453, 40, 271, 191);
  brackets->SetFocusIndex(59);
  // Both lists allow one selected row, because the page works with the first selected index of
  // each.
  for (HListView* list : {probes, brackets}) {
    list->SetSortable(false);
    list->SetSelectionMode(kListSelectOne);
    list->Show();
  }
  PageLabel(f, bracket, 32898, 18, 304, 260, 23, "Guide Line Dot Size");
  MakeRadios(f, PageGroup(f, bracket, HPagePuncturePreset::kDotGroup, 280, 290, 421, 81, nullptr, false), kDots);
  HButton* factory = f->CreateButton(page, HPagePuncturePreset::kLoadFactory, 840, 543, 113, 38);
  factory->SetText(Translate("Load Factory"));
  factory->Show();
}

void HPagePuncturePreset::CreateContent() {
  HSystemPresetUI::SetupPuncturePage(this);
  // The page finds its controls by their ids before it renumbers the button.
  m_probes = dynamic_cast<HListView*>(SetupFindDescendant(this, kProbeList));
  m_brackets = dynamic_cast<HListView*>(SetupFindDescendant(this, kBracketList));
  m_dots = GroupIn(this, kDotGroup);
  // Under its new id the button's click is recognised by the pane's OnChildMail, which then calls
  // LoadFactory on the current page.
  if (HObject* factory = SetupFindDescendant(this, kLoadFactory)) factory->SetObjectId(kLoadFactoryButtonId);
  UpdatePage();
}

void HPagePuncturePreset::ReleaseContent() {
  m_probes = m_brackets = nullptr;
  m_dots = nullptr;
}

// Answers the probe's id, which FillProbes stored as the row's data, and not the row number; -1
// when no row is selected.
int32_t HPagePuncturePreset::SelectedProbe() const {
  const int32_t row = m_probes ? m_probes->GetFirstSelectedIndex() : -1;
  return row >= 0 ? static_cast<int32_t>(m_probes->GetItemData(row)) : -1;
}

void HPagePuncturePreset::UpdatePage() {
  if (!m_probes) return;
  if (m_puncture) CheckRadio(m_dots, kDots, m_puncture->lineStyle);
  // The probes must be listed before the first can be selected, and it must be selected before
  // SelectedProbe can tell whose brackets to show. Without a specification the probes are still
  // listed, with no bracket names.
  FillProbes();
  m_brackets->DeleteAllItems();
  if (m_puncture && m_probes->GetItemCount() > 0) {
    m_probes->SetItemSelected(0, true);
    FillBrackets(SelectedProbe());
  }
}

void HPagePuncturePreset::FillProbes() {
  m_probes->DeleteAllItems();
  std::vector<int32_t> ids;
  GetPodProbeList(ids);
  if (ids.empty()) return;
  const int16_t widths[] = {150, 200};
  const char* titles[] = {Translate("Probe Model"), Translate("Bracket Model")};
  m_probes->SetHeaderTitles(2, widths, titles);
  std::vector<HPresetPageParts::Row> rows;
  for (int32_t id : ids) {
    std::string bracket;
    // The bracket column stays blank for a probe the specification does not know, one without
    // shelves, or a selected index out of range, such as 2 with two shelves.
    if (HPuncturePresetSpec::HProbeSpec* p = m_puncture ? m_puncture->FindProbe(id) : nullptr;
        p && !p->shelves.empty() && p->selectedShelf >= 0 && p->selectedShelf < static_cast<int32_t>(p->shelves.size()))
      bracket = p->shelves[static_cast<size_t>(p->selectedShelf)].name;
    rows.push_back({id, {GetProbeModelName(id), bracket}});
  }
  HPresetPageParts::FillList(m_probes, rows);
}

void HPagePuncturePreset::FillBrackets(int32_t probeId) {
  // The list is emptied first, so a probe id of -1 or a probe without shelves leaves no brackets
  // of the previous probe behind.
  m_brackets->DeleteAllItems();
  const int16_t widths[] = {150};
  const char* titles[] = {Translate("Bracket Model")};
  m_brackets->SetHeaderTitles(1, widths, titles);
  HPuncturePresetSpec::HProbeSpec* p = m_puncture && probeId >= 0 ? m_puncture->FindProbe(probeId) : nullptr;
  if (!p || p->shelves.empty()) return;
  std::vector<HPresetPageParts::Row> rows;
  // Rows are numbered 0, 1, 2 in the order of the shelves. ChooseBracket takes the row as the
  // index into shelves, so none may be skipped or sorted here.
  for (const HPunctureShelfSpec& s : p->shelves) rows.push_back({static_cast<int32_t>(rows.size()), {s.name}});
  HPresetPageParts::FillList(m_brackets, rows, p->selectedShelf);
}

void HPagePuncturePreset::ChooseBracket() {
  const int32_t probeRow = m_probes->GetFirstSelectedIndex();
  HPuncturePresetSpec::HProbeSpec* p = m_puncture && probeRow >= 0 ? m_puncture->FindProbe(SelectedProbe()) : nullptr;
  if (!p) return;
  const int32_t pick = m_brackets->GetFirstSelectedIndex();
  // Picking the bracket that is already selected ends here, so a selection reported twice does no
  // harm.
  if (pick < 0 || pick >= static_cast<int32_t>(p->shelves.size()) || pick == p->selectedShelf) return;
  // Changes the page's copy only; the store gets it on Apply.
  p->selectedShelf = static_cast<int16_t>(pick);
  // Column 1 of the probe list repeats the bracket's name and has to be kept in step by hand. The
  // probe row is then selected again, as the next choice of a bracket needs it.
  m_probes->SetItemText(1, probeRow, p->shelves[static_cast<size_t>(pick)].name.c_str());
  m_probes->RepaintItemAt(probeRow);
  m_probes->SetItemSelected(probeRow, true);
}

void HPagePuncturePreset::OnChildMail(HChildMessage& r) {
  // A click on a row, or a row chosen by key.
  const bool picked = r.mailId == IV_CURRENT_ROW || r.mailId == LV_MAIL_SELECTION;
  const auto row = static_cast<int32_t>(r.data);
  if (picked && r.senderId == kProbeList && m_probes) {
    // For this mail the data is the row, which may lie outside the list. The selection is moved
    // first because FillBrackets works from the selected row.
    if (r.mailId == IV_CURRENT_ROW && row >= 0 && row < m_probes->GetItemCount()) m_probes->SetCurSel(row, true);
    FillBrackets(SelectedProbe());
    return;
  }
  if (picked && r.senderId == kBracketList && m_brackets) {
    if (r.mailId == IV_CURRENT_ROW && row >= 0 && row < m_brackets->GetItemCount()) m_brackets->SetCurSel(row, true);
    ChooseBracket();
    return;
  }
  if (r.mailId == WN_GROUP_CHANGED && r.senderId == kDotGroup && m_dots && m_puncture) {
    if (const int32_t dots = RadioValue(m_dots, kDots); dots >= 0) m_puncture->lineStyle = dots;
    return;
  }
  HSystemPresetPage::OnChildMail(r);
}

bool HPagePuncturePreset::IsPageModified() {
  // Without both copies there is nothing to compare, and the page counts as unmodified.
  return m_puncture && punctureSaved && !(*m_puncture == *punctureSaved);
}

bool HPagePuncturePreset::ApplyPage() {
  if (!m_puncture) return true;
  SendMail(PUNCTURE_STORE_ID, MAIL_PUNCTURE_SET, kStoreAndSave, reinterpret_cast<intptr_t>(m_puncture.get()));
  // punctureSaved exists whenever m_puncture does, since the constructor and LoadFactory fill
  // both; that is why it is written here without a test.
  if (auto* held = reinterpret_cast<const HPuncturePresetSpec*>(SendMail(PUNCTURE_STORE_ID, MAIL_PUNCTURE_SPEC, 0, 0)))
    *punctureSaved = *held;
  return true;
}

bool ConfirmFactoryRestore(HObject& asker, int32_t storeId) {
  if (!asker.SendMail(storeId, MAIL_PRESET_HAS_FACTORY, 0, 0)) {
    ShowErrorBoxUi(Translate("No Factory Data!"));
    return false;
  }
  return ShowConfirmBoxUi(Translate("This option will cover current data,are you sure continue?"), Translate("Confirm"),
                          Translate("OK"), Translate("Cancel"));
}

// Unlike the edits on this page, the restore changes the store's data at once, and choices not yet
// applied are replaced by what the store then holds.
bool HPagePuncturePreset::LoadFactory() {
  if (!ConfirmFactoryRestore(*this, PUNCTURE_STORE_ID)) return false;
  const bool reloaded = SendMail(PUNCTURE_STORE_ID, MAIL_PRESET_RESTORE_BLOCK, 0, 0) != 0;
  // The refresh is sent even when the restore did not succeed; in that case the page's copies and
  // controls stay as they are.
  SendMail(PUNCTURE_STORE_ID, MAIL_PUNCTURE_REFRESH, 0, 0);
  if (!reloaded) return false;
  if (auto* held = reinterpret_cast<const HPuncturePresetSpec*>(SendMail(PUNCTURE_STORE_ID, MAIL_PUNCTURE_SPEC, 0, 0))) {
    if (m_puncture) *m_puncture = *held;
    else m_puncture = std::make_unique<HPuncturePresetSpec>(*held);
    // An existing saved copy is left alone on purpose: the restored data then differ from it, and
    // the page reports a change until Apply. If they are equal to it, nothing is reported.
    if (!punctureSaved) punctureSaved = std::make_unique<HPuncturePresetSpec>(*held);
  }
  // Fills both lists anew, so the selection goes back to the first probe.
  UpdatePage();
  return true;
}
