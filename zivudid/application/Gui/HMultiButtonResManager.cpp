/*
 * Runs the soft-key bar as a resource that requests claim, release, suspend and resume. The base
 * class decides who holds the bar; this code then rebuilds the keys, mode tabs and navigation key
 * from the holder's request. Relayout hides the rows, recomputes stale rectangles and lets
 * ShowPage show one page of one or two rows. Presses, knob turns, tab clicks and zoom changes
 * arrive through OnMail and act on the selected row. One idle countdown serves both the parameter
 * panel and the bar brought up under zoom.
 */
#include "zivudid/application/Gui/HMultiButtonResManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HInputQueues.h"
#include "zivudid/application/Gui/HMultiButtonElem.h"
#include "zivudid/application/Gui/HMultiButtonSpec.h"
#include "zivudid/application/Gui/HParamMultiButton.h"
#include "zivudid/application/Gui/HParamPanel.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "src/kernel/HResManager.h"
#include "zivudid/application/UltraSys/Para/HZivudidDspPara.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/framework/arch/HLogicalPanel.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HParamToStr.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HWidget.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

constexpr uint16_t kLogSoftKey = 15;
constexpr int32_t kTabWidgetId = 32769;
constexpr int32_t kTabKind = 24;
constexpr int32_t kDisplayModeTab = 8;
// Tabs 0 to 2 are the bar's own, and the owner's modes are numbered from here, so its first mode
// is tab 4. SelectTab relies on the split: it builds a package for 0 to 2 and posts the tab's
// function for the others.
constexpr int32_t kOwnerTabBase = 4;
constexpr int32_t kKeyHeight = 60;
constexpr int32_t kUsbLink = 4;

// The comparison is with the translated word, so a requester has to pass its name in the current
// language. A null name does not match.
bool IsMeasName(const char* name) { return name && std::strcmp(name, Translate("Meas")) == 0; }

// Null and requests of another type both come back as null, so callers need just one test.
const MultiButtonResUserInfo* AsBarRequest(const ResUserInfo* r) {
  return dynamic_cast<const MultiButtonResUserInfo*>(r);
}

// A package that would not fit the bar's 16 rows of 6 keys.
bool TooLarge(const HAbstractMultiButtonSpec* package) {
  // Null and a spec that is not a package count as fitting here; ShowPackage later ignores both.
  const auto* p = dynamic_cast<const HMultiButtonPackageSpec*>(package);
  return p && p->GetButtonCount() > SOFTKEY_MAX_KEYS;
}

// Process-wide converters of the deliver package.
const HParamToStr* IntConverter() {
  // Built at the first call and kept until the program ends, so key specs can hold the pointer
  // without owning it.
  static const HIntToStr converter;
  return &converter;
}

const HParamToStr* FrequencyConverter() {
  static const char* const kTexts[] = {"2 Hz", "5 Hz", "10 Hz", "50 Hz", "100 Hz"};
  // The count has to equal the number of texts in the table above.
  static const HStrArrayToStr converter(5, kTexts);
  return &converter;
}

const HParamToStr* OnOffConverter() {
  static const HBoolToStr converter("On", "Off");
  return &converter;
}

}  // namespace

// Reading the name also empties it: a second call gives an empty string until another named
// request has gone through Apply.
std::string HMultiButtonResManager::TakeLastApplicantName() {
  std::string name;
  name.swap(s_lastApplicantName);
  return name;
}

// ----------------------------------------------------------- construction

HMultiButtonResManager::HMultiButtonResManager(HObject* screen) : HResManager(screen, SOFTKEY_BAR_ID) {
  for (int32_t& id : m_ownerIds) id = SOFTKEY_NO_FUNCTION;
  m_bar = new HColorChangableWidget(screen, kBarWidgetId, Layout("MULTIBUTTONBAR_POSI_X"),
                                    Layout("MULTIBUTTONBAR_POSI_Y"), Layout("MULTIBUTTONBAR_WIDTH"),
                                    Layout("MULTIBUTTONBAR_HEIGHT"));
  // Under everything else on the screen: dialogs and menus cover the bar.
  m_bar->MoveToFront();
  m_bar->SetFocusableFlag(false);
  // The unowned look is two rows of blank keys, the same that ShowUnowned restores later.
  AddBlankKeys(0, 0);
  AddBlankKeys(1, 0);
  const int32_t tabHeight = Layout("MULTIBUTTONBAR_TAB_HEIGHT");
  m_paramPanel = new HParamPanel(m_bar, -1, 0, 0, 800, tabHeight, 0);
  m_paramPanel->SetVisibleFlag(false);
  // Has to agree with the two blank rows made above, because Relayout and ShowPage visit only the
  // rows counted here.
  m_rowCount = 2;
  m_navigationKey = new HNavigationMultiButton(SOFTKEY_NO_FUNCTION, SOFTKEY_NO_FUNCTION, SOFTKEY_NO_FUNCTION);
  m_navigationKey->SetParent(m_bar);
  m_navigationKey->SetBorder(1, 1);
  m_navigationKey->MoveTo(471, tabHeight);
  m_saveKey = new HSaveImgButton;
  m_saveKey->SetParent(m_bar);
  m_saveKey->MoveTo(1030, 60);
  m_saveKey->SetStateBitmapName(0, "save_img");
  m_saveKey->SetStateBitmapName(2, "save_img");
  // The second-host key is made hidden: nothing on the bar switches it yet.
  auto* secondHost = new HSeHostButton;
  secondHost->SetParent(m_bar);
  secondHost->MoveTo(1075, 60);
  secondHost->SetVisibleFlag(false);
  m_freezeKey = new HSingleMultiButton(true, IMG_FUNC_FREEZE);
  m_freezeKey->SetParent(m_bar);
  m_freezeKey->SetMouseTransparent(false);
  m_freezeKey->SetStateBitmapName(0, "single_freeze");
  m_freezeKey->SetStateBitmapName(2, "single_freeze");
  m_freezeKey->MoveTo(Layout("FREEZEBUTTON_POSI_X"), Layout("FREEZEBUTTON_POSI_Y"));
  // Comes after the keys and the navigation key are made, since ShowPage places them and uses
  // their pointers without a test.
  Relayout();
  InstallPanelKeys();
  SubscribeMail(PROBE_MAIL_CONNECTION, SOFTKEY_ANY_SENDER);
  // The freeze key's picture says what a press will do: it is drawn anew
  // when the image freezes or runs again.
  SubscribeMail(FREEZE_MAIL_ANNOUNCE, SOFTKEY_ANY_SENDER);
  m_bar->Show();
}

HMultiButtonResManager::~HMultiButtonResManager() {
  // Done first, so that no subscribed mail reaches the bar while its keys and tabs are being taken
  // apart.
  UnsubscribeAllMails();
  for (int32_t id = SK_FUNC_FIRST_MULTI_KEY; id <= SK_FUNC_LAST_MULTI_KEY; ++id) GetFuncItemCatalog().RemoveItem(id);
  // The keys, the panel and the tabs are the bar's children. When the screen
  // goes first it may already have taken the bar: only a bar still under the
  // screen is ours to delete (its address is compared, never followed).
  HObject* screen = GetParent();
  const bool barAlive = screen && screen->FindChildIf(
                                      [](HObject* child, intptr_t bar) { return reinterpret_cast<intptr_t>(child) == bar; },
                                      reinterpret_cast<intptr_t>(m_bar)) != nullptr;
  // The panel lets go of its key and the tabs are deleted through m_tabs while the bar still
  // stands; deleting the bar then takes the remaining children. If the screen has already taken
  // the bar, these pointers are not touched.
  if (barAlive) {
    m_paramPanel->Bind(nullptr);
    DeleteTabs();
    delete m_bar;
  }
  // Needed for the case where the bar was already gone: the tab pointers are dropped without being
  // deleted a second time.
  m_tabs.clear();
}

namespace {
// A rocker key's function: the bar's position above it (the fourth is the
// navigation key) and the press it gives (up 0, down 1; the four-way key
// left 0, right 1, up 2, down 3).
struct PanelKey {
  int32_t function, position;
  uint16_t action;
  const char* name;
};
constexpr PanelKey kPanelKeys[] = {
    {49273, 1, 0, "1st MultiKey Up"},   {49274, 1, 1, "1st MultiKey Down"}, {49275, 2, 0, "2nd MultiKey Up"},
    {49276, 2, 1, "2nd MultiKey Down"}, {49277, 3, 0, "3rd MultiKey Up"},   {49278, 3, 1, "3rd MultiKey Down"},
    {49279, 4, 0, "4th MultiKey Left"}, {49280, 4, 1, "4th MultiKey Right"}, {49281, 4, 2, "4th MultiKey Up"},
    {49282, 4, 3, "4th MultiKey Down"}, {49283, 5, 0, "5th MultiKey Up"},   {49284, 5, 1, "5th MultiKey Down"},
    {49285, 6, 0, "6th MultiKey Up"},   {49286, 6, 1, "6th MultiKey Down"},
};
// The destructor removes the items by id range, not by this table, so the table must have one
// entry for each id: 49273 to 49286 makes 14.
static_assert(std::size(kPanelKeys) == SK_FUNC_LAST_MULTI_KEY - SK_FUNC_FIRST_MULTI_KEY + 1);
// The item sends its fixed data and parameter.
constexpr int32_t kFixedMailKind = 6;
}  // namespace

void HMultiButtonResManager::InstallPanelKeys() {
  // Without them the rocker keys, which dialogs keep usable while they run,
  // would press nothing on a bar that a dialog covers.
  for (const PanelKey& k : kPanelKeys) {
    // An id already in the catalogue keeps its present item, so a second installation adds no
    // duplicates.
    if (GetFuncItemCatalog().Exists(k.function)) continue;
    HFuncItem item;
    // Position and action return through OnMail as the mail's data and param. "2nd MultiKey Down"
    // therefore ends in PressSoftKey(2, 1), which steps the second key of the selected row with
    // action 1.
    item.Set(k.function, kFixedMailKind, 0, SOFTKEY_BAR_ID, SK_MAIL_PANEL_KEY, 0, k.position, k.action, k.name, 0, "", 0);
    GetFuncItemCatalog().AddItem(item);
  }
}

HMultiButtonResManager* CreateSoftKeyBar(HObject* screen) {
  // No bar is made without a screen or when the layout switches it off, so callers have to expect
  // null.
  if (!screen || Layout("MULTIBUTTONBAR_ON") != 1) return nullptr;
  // One bar per object id: a later call gets the bar that exists, and the screen it passed is not
  // used.
  if (auto* existing = dynamic_cast<HMultiButtonResManager*>(FindObjectById(SOFTKEY_BAR_ID))) return existing;
  return new HMultiButtonResManager(screen);
}

// Null when nobody holds the bar or when the holder is not a bar request.
MultiButtonResUserInfo* HMultiButtonResManager::Owner() const {
  return dynamic_cast<MultiButtonResUserInfo*>(GetHolder());
}

// Null stands for a place outside the grid and also for an empty place, as ClearKeys leaves them.
HMultiButtonElem* HMultiButtonResManager::GetKey(int32_t row, int32_t column) const {
  if (row < 0 || row >= SOFTKEY_ROWS || column < 0 || column >= SOFTKEY_COLUMNS) return nullptr;
  return m_keys[row][column];
}

// ------------------------------------------------------------------ keys

void HMultiButtonResManager::AttachKey(HMultiButtonElem* key, int32_t row, int32_t column) {
  // The key stays hidden until ShowPage reaches its row. The place must be empty beforehand: the
  // pointer is overwritten and an older key there would not be deleted.
  key->SetParent(m_bar);
  key->SetBorder(1, 1);
  key->SetVisibleFlag(false);
  m_keys[row][column] = key;
}

// Fills the row from the given column to its end. After eight keys, for example, the second row
// holds two, and a call with row 1 and column 2 adds the missing four. Blank keys are disabled and
// let the mouse through.
void HMultiButtonResManager::AddBlankKeys(int32_t row, int32_t fromColumn) {
  if (row < 0 || row >= SOFTKEY_ROWS) return;
  for (int32_t c = fromColumn; c < SOFTKEY_COLUMNS; ++c) {
    HMultiButtonElem* key = HMultiButtonSpec(SOFTKEY_NO_FUNCTION).CreateButton();
    AttachKey(key, row, c);
    key->SetMouseTransparent(true);
    key->SetEnabled(false);
  }
}

void HMultiButtonResManager::ClearKeys() {
  // The panel must not keep a key that goes now.
  m_paramPanel->Bind(nullptr);
  m_paramPanel->Hide();
  // Goes through the whole grid and not just the counted rows, so no key survives a change of the
  // row count.
  for (auto& row : m_keys)
    for (HMultiButtonElem*& key : row) {
      delete key;
      key = nullptr;
    }
  // This points to one of the keys just deleted, and SK_MAIL_SPECIAL_KEY would otherwise still
  // follow it.
  m_specialKey = nullptr;
  m_navigationKey->SetIds(SOFTKEY_NO_FUNCTION, SOFTKEY_NO_FUNCTION, SOFTKEY_NO_FUNCTION);
  m_navigationKey->SetText(nullptr);
  // The bar has no rows until the caller counts new ones, and until then presses and page turns
  // find nothing to act on.
  m_rowCount = 0;
}

// Nobody holds the bar: it looks as it did when it was built, two rows of
// blank keys, so that a screen that never asked for the bar (the frozen
// review) gets its blank rows back when a borrower such as the measurement
// keys lets go.
void HMultiButtonResManager::ShowUnowned() {
  ClearKeys();
  AddBlankKeys(0, 0);
  AddBlankKeys(1, 0);
  m_rowCount = 2;
  s_visibleRows = 2;
  m_extraRow = false;
  m_firstRow = 0;
  m_selectedRow = 0;
  m_pageChanged = true;
  // Rectangles computed for one visible row do not suit two, so they have to be computed again
  // before the page is shown.
  m_layoutDirty = true;
  Relayout();
}

// Lays the keys out row by row, six to a row, pads the last row with blanks and returns to the
// first page. It changes neither the claims nor the navigation ids; ClearKeys has blanked the
// navigation key, so callers set it afterwards.
void HMultiButtonResManager::ShowPackage(const HAbstractMultiButtonSpec* spec) {
  // A key made below may claim the bar again and so replace the owner's
  // package while its keys are still being read: they come from a copy.
  const std::unique_ptr<HAbstractMultiButtonSpec> copy(spec ? spec->Clone() : nullptr);
  const auto* package = dynamic_cast<const HMultiButtonPackageSpec*>(copy.get());
  // Null or a spec that is not a package leaves the bar as it is, since nothing has been cleared
  // yet.
  if (!package) return;
  ClearKeys();
  const bool colour = SoftKeyOption(SK_OPTION_COLOR);
  int32_t placed = 0;
  for (int32_t i = 0; i < package->GetButtonCount() && placed < SOFTKEY_MAX_KEYS; ++i) {
    const HMultiButtonSpec* s = package->GetButton(i);
    HMultiButtonElem* key = s ? s->CreateButton() : nullptr;
    // A spec that gives no key leaves no gap: the next key takes the place, because only keys
    // really made are counted.
    if (!key) continue;
    const int32_t id = key->GetFunctionId();
    if (id == SK_FUNC_SPECIAL) {
      m_specialKey = key;
      key->SetEnabled(true);
    }
    // Without the colour option these two keys are disabled but still placed, so the keys after
    // them keep their positions.
    if (!colour && (id == SK_FUNC_COLOR || id == SK_FUNC_POWER)) key->SetEnabled(false);
    AttachKey(key, placed / SOFTKEY_COLUMNS, placed % SOFTKEY_COLUMNS);
    ++placed;
  }
  // Fourteen keys give two full rows and a remainder of two; four blanks complete the third row
  // and the count becomes 3.
  m_rowCount = placed / SOFTKEY_COLUMNS;
  if (placed % SOFTKEY_COLUMNS != 0) {
    AddBlankKeys(m_rowCount, placed % SOFTKEY_COLUMNS);
    ++m_rowCount;
  }
  // With two rows to a page, an odd count gets a blank row: 3 rows become 4. m_extraRow remembers
  // that the last row is padding, so that page turning, the page picture and FillPageEnds can
  // leave it out of their counts.
  m_extraRow = m_rowCount % s_visibleRows != 0;
  if (m_extraRow && m_rowCount < SOFTKEY_ROWS) {
    AddBlankKeys(m_rowCount, 0);
    ++m_rowCount;
  }
  m_firstRow = 0;
  m_selectedRow = 0;
  m_pageChanged = true;
  Relayout();
}

void HMultiButtonResManager::ShowOwnerPackage(const MultiButtonResUserInfo& owner) {
  if (owner.package) {
    ShowPackage(owner.package);
    return;
  }
  // A request without keys owns a bar without keys.
  ClearKeys();
  m_extraRow = false;
  m_firstRow = 0;
  m_selectedRow = 0;
  m_pageChanged = true;
  Relayout();
}

// ---------------------------------------------------------------- layout

void HMultiButtonResManager::Relayout() {
  // Hides and unlatches every key first; ShowPage then brings back just those of the current page.
  // A key latched on the old page therefore does not stay latched after a page turn.
  for (int32_t r = 0; r < m_rowCount && r < SOFTKEY_ROWS; ++r)
    for (HMultiButtonElem* key : m_keys[r]) {
      if (!key) continue;
      key->SetHeight(kKeyHeight);
      key->SetOnPage(false);
      key->Unlatch();
      key->Hide();
      key->SetVisibleFlag(false);
    }
  // The rectangles are kept between calls. Whoever changes the zoom or the number of visible rows
  // has to set the flag, or the keys appear at their old places.
  if (m_layoutDirty) {
    ComputeBarRect();
    ComputeNavRect();
    ComputeKeyRects();
    m_layoutDirty = false;
  }
  ShowPage();
}

void HMultiButtonResManager::ComputeBarRect() {
  int32_t x = Layout("MULTIBUTTONBAR_POSI_X"), y = Layout("MULTIBUTTONBAR_POSI_Y");
  int32_t w = Layout("MULTIBUTTONBAR_WIDTH"), h = Layout("MULTIBUTTONBAR_HEIGHT");
  // Maps the layout rectangle into the zoom window. At scale 0.5 with the window's left edge at
  // 100, a layout x of 200 becomes 100 + 100 = 200.
  if (m_zoomed) {
    x = m_offsetX + static_cast<int32_t>(x * m_scaleX);
    y = m_offsetY + static_cast<int32_t>(y * m_scaleY);
    w = static_cast<int32_t>(w * m_scaleX);
    h = static_cast<int32_t>(h * m_scaleY);
  }
  m_barRect = HRect(x, y, x + w, y + h);
}

void HMultiButtonResManager::ComputeNavRect() {
  int32_t x = Layout("MULTIBUTTONMAT_POSI_X") + 471, y = Layout("MULTIBUTTONBAR_TAB_Y");
  int32_t width = 60, height = 60;
  if (m_zoomed) {
    // The window's offset is left out here and in ComputeKeyRects, because ShowPage adds it when
    // it places the keys.
    x = static_cast<int32_t>(x * m_scaleX);
    y = static_cast<int32_t>(y * m_scaleY);
    height = static_cast<int32_t>(m_scaleY * 60);
    width = static_cast<int32_t>(m_scaleX * 60);
  }
  int32_t t = Layout("MULTIBUTTONBAR_TAB_HEIGHT");
  if (s_visibleRows == 2) t -= 20;
  m_navRect = HRect(x, y + t, x + width, y + t + height);
}

void HMultiButtonResManager::ComputeKeyRects() {
  // At scale 1 the keys are 137 wide and start 157 apart, which leaves 20 between neighbours.
  const int32_t gap = static_cast<int32_t>(m_scaleY * 6), pitch = static_cast<int32_t>(m_scaleX * 157);
  const int32_t width = static_cast<int32_t>(m_scaleX * 137), middle = static_cast<int32_t>(m_scaleX * 80);
  const int32_t left = Layout("MULTIBUTTONMAT_POSI_X");
  int32_t top = Layout("MULTIBUTTONBAR_TAB_Y");
  for (HRect& r : m_keyRects) r = HRect();
  for (int32_t i = 0; i < s_visibleRows && i < m_rowCount && m_firstRow + i < m_rowCount; ++i) {
    const int32_t height = s_visibleRows == 1 ? static_cast<int32_t>(m_scaleY * 60) : 42;
    for (int32_t c = 0; c < SOFTKEY_COLUMNS; ++c) {
      // The last three columns move right to make room for the navigation key. At scale 1 the
      // third key ends at 314 + 137 = 451 and the fourth starts at 471 + 81 = 552, with the
      // navigation key between them from 471 to 531.
      const int32_t x = left + pitch * c + (c >= 3 ? middle + 1 : 0);
      m_keyRects[i * SOFTKEY_COLUMNS + c] = HRect(x, top, x + width, top + height);
    }
    // With two rows at scale 1 the second starts 42 + 6 + 1 = 49 below the first.
    top += height + gap + 1;
  }
}

// Stops at the last row of the package, so ShowPage never reads past the counted rows; after
// ClearKeys the answer is 0.
int32_t HMultiButtonResManager::VisibleRowCount() const {
  int32_t n = 0;
  while (n < s_visibleRows && n < m_rowCount && m_firstRow + n < m_rowCount) ++n;
  return n;
}

void HMultiButtonResManager::ShowPage() {
  m_bar->SetGeometry(m_barRect.left, m_barRect.top, m_barRect.Width(), m_barRect.Height());
  // The rectangles are the screen's, moved with the zoom window.
  const int32_t originX = -m_offsetX, originY = -m_offsetY;
  const intptr_t style = SendMail(LOCALE_STORE_ID, MAIL_LOCALE_SKIN, 24, 0);
  const char* styleWord = style == 0 ? "CLASSIC" : style == 3 ? "WINDOWS" : "CAPSULE";
  const bool two = s_visibleRows == 2;
  char name[80];
  // The picture is chosen by page count and current page. Four rows shown in pairs from row 2 give
  // "_2_1"; three rows shown singly from row 1 give "_3_1". A padding row is not counted when rows
  // are shown singly.
  std::snprintf(name, sizeof name, "MainScreen_Navigation_BackGround_%d_%d",
                two ? m_rowCount / 2 : m_rowCount - (m_extraRow ? 1 : 0), two ? m_firstRow / 2 : m_firstRow);
  std::string picture = name;
  const char* folder = HEnvironmentConfig::Instance().GetValue(styleWord);
  HFsObj files;
  // A style without a folder, or a page count without its own picture, falls back to the general
  // one. The zoomed picture then replaces either.
  if (!folder || !files.IsFileExist((std::string(folder) + picture + ".bmp").c_str()))
    picture = "MainScreen_Navigation_BackGround";
  if (m_zoomed) picture = "MainScreen_Navigation_BackGround_izoom1";
  m_navigationKey->SetStateBitmapName(0, picture.c_str());
  m_navigationKey->SetFontGroup("MultiButton");
  m_navigationKey->SetGeometry(m_navRect.left - originX, m_navRect.top - originY, m_navRect.Width(),
                               m_navRect.Height());
  const int32_t tabHeight = Layout("MULTIBUTTONBAR_TAB_HEIGHT");
  // With two rows on the page the control-panel keys address its first row.
  if (two) m_selectedRow = 0;
  const int32_t yOffset = two ? tabHeight - 30 : tabHeight;
  const int32_t rows = VisibleRowCount();
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t c = 0; c < SOFTKEY_COLUMNS; ++c) {
      HMultiButtonElem* key = m_keys[m_firstRow + i][c];
      if (!key) continue;
      const HRect& r = m_keyRects[i * SOFTKEY_COLUMNS + c];
      key->SetOnPage(true);
      key->SetGeometry(r.left - originX, r.top - originY + yOffset, r.Width(), r.Height());
      key->SetVisibleFlag(true);
      key->SetFontGroup("MultiButton");
      key->Show();
    }
  m_bar->RepaintWidget();
}

// ------------------------------------------------------------------ pages

void HMultiButtonResManager::TurnPage(bool backward) {
  const MultiButtonResUserInfo* owner = Owner();
  // Pages turn only while a holder with a package has the bar, and only if there is more than one
  // row.
  if (!owner || !owner->package || m_rowCount <= 1) return;
  const int32_t before = m_firstRow;
  // The page moves by whole pages; with two rows on a page the control-panel
  // keys stay on its first row.
  if (!backward) {
    if (s_visibleRows == 1 || m_selectedRow >= s_visibleRows - 1 || s_visibleRows == 2) {
      m_selectedRow = 0;
      const int32_t next = m_firstRow + s_visibleRows;
      // Forward wraps to the first page: four rows shown in pairs go 0, 2, 0. The padding row is
      // no page of its own: three rows padded to four and shown singly go 0, 1, 2, 0.
      m_firstRow = next < m_rowCount - (m_extraRow ? 1 : 0) ? next : 0;
    }
  } else if (m_firstRow >= s_visibleRows) {
    m_firstRow -= s_visibleRows;
    m_selectedRow = s_visibleRows == 2 ? 0 : s_visibleRows - 1;
  }
  m_pageChanged = m_firstRow != before;
  Relayout();
}

void HMultiButtonResManager::ShowKey(int32_t functionId) {
  for (int32_t r = 0; r < m_rowCount && r < SOFTKEY_ROWS; ++r)
    for (HMultiButtonElem* key : m_keys[r]) {
      if (!key || key->GetFunctionId() != functionId) continue;
      // The page start is the row less its place on the page: row 3 with two visible rows has
      // place 1, so the page starts at row 2. The first key with the id wins, and an unknown id
      // leaves the page alone.
      const int32_t s = r % s_visibleRows;
      if (m_firstRow == r - s && m_selectedRow == s) return;
      m_pageChanged = m_firstRow != r - s;
      m_firstRow = r - s;
      m_selectedRow = s;
      Relayout();
      return;
    }
}

int32_t HMultiButtonResManager::SelectedRowIndex() const {
  if (m_rowCount < 1) return -1;
  // The remainder keeps the row inside the package, and -1 says that the bar has no rows.
  const int32_t row = (m_firstRow + m_selectedRow) % m_rowCount;
  return row < SOFTKEY_ROWS ? row : -1;
}

HMultiButtonElem* HMultiButtonResManager::SelectedRowKey(int32_t column) const {
  const int32_t row = SelectedRowIndex();
  if (row < 0 || column < 0 || column >= SOFTKEY_COLUMNS) return nullptr;
  return m_keys[row][column];
}

void HMultiButtonResManager::SendRowIds(int32_t row) {
  if (row < 0 || row >= SOFTKEY_ROWS) return;
  int32_t ids[SOFTKEY_COLUMNS];
  // An empty place is sent as 0. The array lives on the stack, so the receiver has to read it
  // before SendMail returns.
  for (int32_t c = 0; c < SOFTKEY_COLUMNS; ++c) ids[c] = m_keys[row][c] ? m_keys[row][c]->GetFunctionId() : 0;
  SendMail(PANEL_OBJECT_ID, SK_MAIL_PANEL_IDS, 6, reinterpret_cast<intptr_t>(ids));
}

void HMultiButtonResManager::PressSoftKey(int32_t position, int32_t action) {
  if (m_rowCount < 1) return;
  // The navigation key turns pages with actions 0 (back) and 1 (forward) and steps through the
  // owner's functions with 2 and 3. Either way the row ids count as changed, so the next key press
  // sends them to the panel.
  if (position == 4) {
    if (m_zoomed && m_bar->IsShown()) AutoShow(true);
    if (action == 0)
      TurnPage(true);
    else if (action == 1)
      TurnPage(false);
    else if (action == 2 || action == 3)
      StepFunction(action);
    s_idsChanged = true;
    return;
  }
  if (position < 1 || position > 7) return;
  // When zoom has hidden the bar, the first press just brings it up; pressing a key nobody can see
  // would surprise the user.
  if (m_zoomed && !m_bar->IsShown()) {
    AutoShow(true);
    return;
  }
  // Position 4 is no key of the row, so later positions shift by one more: 3 is column 2, and 5 is
  // column 3.
  HMultiButtonElem* key = SelectedRowKey(position < 4 ? position - 1 : position - 2);
  if (!key) return;
  key->Step(action);
  SendMail(OPERATION_LOGGER_ID, UI_MAIL_LOG_INPUT, kLogSoftKey, reinterpret_cast<intptr_t>(key));
  // The ids go out once after a change and not with each press.
  if (s_idsChanged) {
    SendRowIds(SelectedRowIndex());
    s_idsChanged = false;
  }
}

void HMultiButtonResManager::TurnKnob(int32_t column, int32_t param, intptr_t repeat) {
  // Param 2 turns towards direction 0 and param 3 towards direction 1; other values are ignored.
  if (param != 2 && param != 3) return;
  const int32_t direction = param == 2 ? 0 : 1;
  HMultiButtonElem* key = SelectedRowKey(column);
  if (!key) return;
  HFuncItem item;
  // Knobs work only on parameter items, so turning one cannot fire a plain function key again and
  // again.
  if (!FindSoftKeyItem(key->GetFunctionId(direction), item) || item.kind != SK_ITEM_KIND_PARAMETER) return;
  for (intptr_t i = 0; i < repeat; ++i) key->Step(direction);
}

void HMultiButtonResManager::OwnerNeighbours(int32_t index, int32_t& current, int32_t& previous,
                                             int32_t& next) const {
  // Finds the neighbours on a ring. With three ids and index 0 the next is ids[1] and the previous
  // ids[2]; with two ids both neighbours are the same one. With fewer than two there are none.
  const int32_t n = std::clamp(m_ownerIdCount, 0, MultiButtonResUserInfo::kButtons);
  current = index >= 0 && index < n ? m_ownerIds[index] : SOFTKEY_NO_FUNCTION;
  if (n < 2) {
    previous = next = SOFTKEY_NO_FUNCTION;
    return;
  }
  // Adding n before the second remainder keeps a negative index in range: -1 with three ids gives
  // 2. The current id has already been set to none in that case.
  const int32_t k = ((index % n) + n) % n;
  next = m_ownerIds[(k + 1) % n];
  previous = m_ownerIds[(k + n - 1) % n];
}

void HMultiButtonResManager::StepFunction(int32_t direction) {
  if (m_ownerIdCount < 2) return;
  if (m_navigationKey->GetFunctionId(direction) == SOFTKEY_NO_FUNCTION) return;
  int32_t current, previous, next;
  OwnerNeighbours(m_ownerIndex, current, previous, next);
  m_navigationKey->SetIds(current, previous, next);
  // Only the click is posted and m_ownerIndex stays as it is. It moves when the owner's new
  // request or update comes through ApplyOwner.
  PostUiInput(m_navigationKey->GetFunctionId(direction), UI_CLICK, 0);
}

// ------------------------------------------------------------ ownership

void HMultiButtonResManager::ApplyOwner(const MultiButtonResUserInfo& request) {
  // Takes the owner's ids, index and name into the bar. The count is clamped to the array, and
  // places beyond it are set to none, so no id of the former owner remains.
  m_ownerIdCount = std::clamp(request.idCount, 0, MultiButtonResUserInfo::kButtons);
  for (int32_t i = 0; i < MultiButtonResUserInfo::kButtons; ++i)
    m_ownerIds[i] = request.ids && i < m_ownerIdCount ? request.ids[i] : SOFTKEY_NO_FUNCTION;
  m_ownerIndex = request.index;
  // An owner without navigation ids shows its name on the navigation key and has no tabs; one with
  // ids gets tabs instead.
  if (m_ownerIdCount < 1) {
    m_navigationKey->SetIds(SOFTKEY_NO_FUNCTION, SOFTKEY_NO_FUNCTION, SOFTKEY_NO_FUNCTION);
    m_navigationKey->SetText(request.name);
    HideTabs();
  } else {
    int32_t current, previous, next;
    OwnerNeighbours(request.index, current, previous, next);
    m_navigationKey->SetIds(current, previous, next);
    // Reads m_ownerIds and m_ownerIndex, so both must be set by now.
    BuildTabs();
  }
  // One function has nothing to step to, so arrows need at least two. A disabled navigation item
  // in the catalogue switches them off as well.
  bool arrows = m_ownerIdCount > 1;
  HFuncItem mode;
  if (FindSoftKeyItem(SK_FUNC_NAV_MODE, mode) && (mode.flags & SK_ITEM_DISABLED)) arrows = false;
  m_navigationKey->SetArrowsEnabled(arrows, arrows);
  // Two rows are for the measurement name alone, and only while the catalogue has the navigation
  // item. This can change the count that Apply chose, so the rectangles are marked stale next.
  s_visibleRows = request.name && GetFuncItemCatalog().Exists(SK_FUNC_NAV_MODE) && IsMeasName(request.name) ? 2 : 1;
  m_layoutDirty = true;
  Relayout();
}

intptr_t HMultiButtonResManager::Apply(const ResUserInfo& request) {
  const MultiButtonResUserInfo* r = AsBarRequest(&request);
  // Only the bar's own requests, and never more keys than the bar has places for.
  if (!r || TooLarge(r->package)) return 0;
  if (m_zoomed) AutoShow(true);
  // Set before the package is shown, because ShowPackage pads the rows according to this count.
  s_visibleRows = IsMeasName(r->name) ? 2 : 1;
  const intptr_t answer = HResManager::Apply(request);
  if (answer == 1) {
    // The keys come from the holder that the base class now keeps, not from the request passed in.
    if (const MultiButtonResUserInfo* owner = Owner()) {
      ShowOwnerPackage(*owner);
      ApplyOwner(*owner);
    }
  }
  // The name is recorded whatever the answer was, cut to kLastNameLength characters.
  if (r->name) s_lastApplicantName.assign(r->name, strnlen(r->name, kLastNameLength));
  m_appliedSinceUpdate = true;
  return answer;
}

void HMultiButtonResManager::Release(const ResUserInfo& request) {
  if (m_claims.empty()) return;
  // A copy, because the holder may no longer exist after the base class has released the claim,
  // and it is still needed for the comparison.
  std::unique_ptr<ResUserInfo> previous(GetHolder() ? GetHolder()->Clone() : nullptr);
  HResManager::Release(request);
  // Releasing a claim that was only waiting leaves the visible keys alone.
  if (previous && Match(request, *previous)) {
    ClearKeys();
    s_visibleRows = 1;
    ReshowForOwner(previous.get());
  }
}

bool HMultiButtonResManager::SuspendClaim(const ResUserInfo& request) {
  std::unique_ptr<ResUserInfo> previous(GetHolder() ? GetHolder()->Clone() : nullptr);
  const bool done = HResManager::SuspendClaim(request);
  // The bar is rebuilt only if suspending the claim changed the holder; ReshowForOwner compares it
  // with the copy.
  ReshowForOwner(previous.get());
  return done;
}

bool HMultiButtonResManager::ResumeClaim(const ResUserInfo& request) {
  std::unique_ptr<ResUserInfo> previous(GetHolder() ? GetHolder()->Clone() : nullptr);
  const bool done = HResManager::ResumeClaim(request);
  ReshowForOwner(previous.get());
  return done;
}

void HMultiButtonResManager::ReshowForOwner(const ResUserInfo* previous) {
  // Three outcomes: no claims left gives the blank bar; no holder, or one that matches the
  // previous, leaves the bar as it is; a new holder gets its keys first and then its navigation
  // ids and tabs.
  if (m_claims.empty()) {
    m_navigationKey->SetIds(SOFTKEY_NO_FUNCTION, SOFTKEY_NO_FUNCTION, SOFTKEY_NO_FUNCTION);
    m_navigationKey->SetText(nullptr);
    // The last owner's mode tabs go with it.
    HideTabs();
    ShowUnowned();
    return;
  }
  const MultiButtonResUserInfo* owner = Owner();
  if (!owner || (previous && Match(*owner, *previous))) return;
  ShowOwnerPackage(*owner);
  ApplyOwner(*owner);
}

void HMultiButtonResManager::Update(const MultiButtonResUserInfo& update) {
  s_idsChanged = true;
  // An update is held to the same limit as a request, so a package that is too large changes no
  // claim.
  if (TooLarge(update.package)) return;
  auto take = [&update](MultiButtonResUserInfo& into) {
    into.index = update.index;
    into.SetName(update.name);
    into.idCount = std::clamp(update.idCount, 0, MultiButtonResUserInfo::kButtons);
    for (int32_t i = 0; i < MultiButtonResUserInfo::kButtons; ++i)
      into.ids[i] = update.ids && i < into.idCount ? update.ids[i] : SOFTKEY_NO_FUNCTION;
    // The claim owns its package: the old one is deleted and the update's is cloned, so the sender
    // keeps its own.
    delete into.package;
    into.package = update.package ? update.package->Clone() : nullptr;
  };
  MultiButtonResUserInfo* owner = Owner();
  if (owner && Match(*owner, update)) {
    take(*owner);
    ShowOwnerPackage(*owner);
    ApplyOwner(*owner);
  } else {
    // An update for a waiting claim is stored without drawing; its keys appear when that claim
    // gets the bar. Only the first match is changed.
    for (ResUserInfo* claim : m_claims) {
      auto* waiting = dynamic_cast<MultiButtonResUserInfo*>(claim);
      if (waiting && waiting != owner && Match(*waiting, update)) {
        take(*waiting);
        break;
      }
    }
  }
  // With the deliver option, the first update after a request opens the Deliver tab. Clearing the
  // flag keeps later updates from pulling the user back to it.
  if (SoftKeyOption(SK_OPTION_BIO_DELIVER) && m_appliedSinceUpdate) {
    SelectTabByIndex(2);
    m_appliedSinceUpdate = false;
  }
}

// ------------------------------------------------------------------ tabs

void HMultiButtonResManager::HideTabs() {
  for (HModeTab* tab : m_tabs) {
    tab->SetVisibleFlag(false);
    tab->Hide();
    // The tabs stay in m_tabs, so the id is cleared to keep the former owner's function from being
    // posted by a later selection.
    tab->functionId = SOFTKEY_NO_FUNCTION;
  }
}

void HMultiButtonResManager::DeleteTabs() {
  for (HModeTab* tab : m_tabs) delete tab;
  m_tabs.clear();
}

void HMultiButtonResManager::BuildTabs() {
  // Tabs are made anew each time, as their number and captions depend on the owner and the
  // options.
  DeleteTabs();
  const int32_t w = Layout("MULTIBUTTONBAR_TAB_WIDTH"), h = Layout("MULTIBUTTONBAR_TAB_HEIGHT");
  const int32_t d = Layout("MULTIBUTTONBAR_TAB_DISTANCE");
  int32_t x = 0;
  auto add = [&](int32_t index, int32_t functionId, const char* caption, bool selected) {
    auto* tab = new HModeTab("", kTabWidgetId, w - 1, h);
    tab->SetKind(kTabKind);
    tab->SetParent(m_bar);
    tab->MoveTo(x + 5, 0);
    // The tabs stand side by side in the order added: with a width of 100 and a distance of 10
    // they start at 5, 115 and 225.
    x += d + w;
    tab->index = index;
    tab->functionId = functionId;
    tab->SetText(caption);
    tab->SetSelected(selected);
    tab->SetVisibleFlag(true);
    tab->Show();
    m_tabs.push_back(tab);
  };
  const bool touch = SoftKeyOption(SK_OPTION_TOUCH_SCREEN);
  if (touch) {
    add(0, SOFTKEY_NO_FUNCTION, Translate("Function#01"), false);
    add(1, SOFTKEY_NO_FUNCTION, Translate("Image Mode"), false);
  }
  if (SoftKeyOption(SK_OPTION_BIO_DELIVER)) add(2, SOFTKEY_NO_FUNCTION, Translate("Deliver"), false);
  // An index outside the owner's ids selects none of its modes by position.
  const int32_t current = m_ownerIndex >= 0 && m_ownerIndex < m_ownerIdCount ? m_ownerIds[m_ownerIndex]
                                                                               : SOFTKEY_NO_FUNCTION;
  for (int32_t i = 0; i < m_ownerIdCount; ++i) {
    HFuncItem item;
    FindSoftKeyItem(m_ownerIds[i], item);
    // The catalogue keeps the mode's name as the program knows it ("Freeze#03"); the tab shows its text.
    const std::string caption = std::string(Translate(item.name.c_str())).substr(0, kLastNameLength);
    add(kOwnerTabBase + i, m_ownerIds[i], caption.c_str(), m_ownerIds[i] == current);
  }
  if (!touch) return;
  const intptr_t mode = SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_RECORD, 0, 0);
  if (mode >= 4865 && mode <= 4868)
    add(kDisplayModeTab, 53253, "4B", true);
  else if (mode == 4625 || mode == 4626 || mode == 4643 || mode == 4644 || mode == 45056 || mode == 45057)
    add(kDisplayModeTab, 53252, "2B", true);
}

void HMultiButtonResManager::ClickTab(int32_t index, intptr_t data) {
  // Marks the tab with this index and unmarks the others; an index that no tab has unmarks them
  // all.
  HModeTab* chosen = nullptr;
  for (HModeTab* tab : m_tabs) {
    tab->SetSelected(tab->index == index);
    if (tab->index == index) chosen = tab;
  }
  if (m_rowCount <= 0) return;
  // Only data 9 carries out the selection. Any other value wakes a bar hidden by zoom or, if it is
  // not hidden, sends changed row ids to the panel.
  if (data == 9) {
    if (m_zoomed && m_bar->IsShown()) AutoShow(true);
    if (index != -1 && chosen) SelectTab(chosen);
    s_idsChanged = true;
  } else if (m_zoomed && !m_bar->IsShown()) {
    AutoShow(true);
  } else if (s_idsChanged) {
    SendRowIds(SelectedRowIndex());
    s_idsChanged = false;
  }
}

void HMultiButtonResManager::SelectTabByIndex(int32_t index) {
  HModeTab* chosen = nullptr;
  for (HModeTab* tab : m_tabs) {
    tab->SetSelected(tab->index == index);
    if (tab->index == index) chosen = tab;
  }
  if (m_rowCount > 0 && index != -1 && chosen) SelectTab(chosen);
}

void HMultiButtonResManager::SelectTab(HModeTab* tab) {
  // Tabs 0 to 2 put one of the bar's own packages on the keys while the claims stay as they are.
  // The other tabs post their function as a click and leave the keys alone.
  switch (tab->index) {
    case 0: BuildFunctionPackage(); break;
    case 1: BuildQuickPackage(); break;
    case 2: BuildDeliverPackage(); break;
    default: {
      int32_t current, previous, next;
      OwnerNeighbours(m_ownerIndex, current, previous, next);
      m_navigationKey->SetIds(current, previous, next);
      PostUiInput(tab->functionId, UI_CLICK, 0);
    }
  }
  for (HModeTab* t : m_tabs) {
    t->SetSelected(t == tab);
    t->SetVisibleFlag(true);
    t->Show();
  }
}

void HMultiButtonResManager::ShowOwnPackage(HMultiButtonPackageSpec* package, const char* caption) {
  // Takes over the package and frees the one shown this way before.
  m_ownPackage.reset(package);
  ShowPackage(m_ownPackage.get());
  // Has to follow ShowPackage, which clears the navigation key's text along with its ids.
  m_navigationKey->SetText(caption);
}

void HMultiButtonResManager::BuildFunctionPackage() {
  // The order here is the order on the bar: twelve keys fill exactly two rows.
  static const struct {
    int32_t id;
    const char* picture;
  } kKeys[] = {
      {45059, "patientinfo"}, {53273, "exam_end"}, {49163, "save"},  {36924, ""},
      {44984, "MeasStaffGuage"}, {45129, "clear"}, {53276, "zoom"}, {45060, "annotation"},
      {45065, "BodyMark"}, {45062, "patientlist"}, {44983, "report"}, {45064, "arrow"},
  };
  auto* package = new HMultiButtonPackageSpec;
  for (const auto& k : kKeys) package->AddButton(new HFuncMultiButtonSpec(k.picture, k.id));
  ShowOwnPackage(package, "F");
}

void HMultiButtonResManager::BuildQuickPackage() {
  // B, 2B and M have to stay at the head, because with a USB probe only the first three entries
  // are used.
  static const struct {
    int32_t id;
    const char* picture;
  } kKeys[] = {
      {53280, "B"}, {53252, "2B"}, {53270, "M"}, {53275, "color"}, {53281, "power"}, {53279, "pw"},
  };
  // A USB probe images in B, dual B and M only.
  const int32_t count = HProbeLink::GetInstance().GetLinkType() == kUsbLink ? 3 : 6;
  auto* package = new HMultiButtonPackageSpec;
  for (int32_t i = 0; i < count; ++i) package->AddButton(new HFuncMultiButtonSpec(kKeys[i].picture, kKeys[i].id));
  ShowOwnPackage(package, "Q");
}

void HMultiButtonResManager::BuildDeliverPackage() {
  auto* package = new HMultiButtonPackageSpec;
  // Fifteen ids fill two rows and half of a third, and ShowPackage completes that row with three
  // blanks. Ids with a converter become parameter keys, the rest plain function keys.
  for (int32_t id = 45169; id <= 45183; ++id) {
    if (id == 45171)
      package->AddButton(new HParamMultiButtonSpec(id, IntConverter(), true, DELIVER_MANAGER_ID));
    else if (id == 45172)
      package->AddButton(new HParamMultiButtonSpec(id, FrequencyConverter(), true, DELIVER_MANAGER_ID));
    else if (id == 45177 || id == 45178)
      package->AddButton(new HParamMultiButtonSpec(id, OnOffConverter(), false, DELIVER_MANAGER_ID));
    else
      package->AddButton(new HFuncMultiButtonSpec("", id));
  }
  ShowOwnPackage(package, "De");
}

// --------------------------------------------------- panel and countdown

void HMultiButtonResManager::OpenParamPanel(intptr_t data) {
  if (!SoftKeyOption(SK_OPTION_TOUCH_SCREEN)) return;
  // Only a key on the bar now: an address that no longer names one of its
  // keys (a mail that waited while the package changed) is never followed.
  HParamMultiButton* key = nullptr;
  for (auto& row : m_keys)
    for (HMultiButtonElem* k : row) {
      // Compares addresses only, so data is never used as a pointer. Blank and plain function keys
      // drop out through the cast.
      auto* p = dynamic_cast<HParamMultiButton*>(k);
      if (p && reinterpret_cast<intptr_t>(p) == data) key = p;
    }
  if (!key) {
    m_paramPanel->Bind(nullptr);
    m_paramPanel->Hide();
    return;
  }
  m_paramPanel->MoveToBack();
  m_paramPanel->Bind(key);
  m_paramPanel->Build(key->GetStepCount() < 7);
  m_paramPanel->Show();
  if (std::strcmp(key->Caption(), Translate("Gain")) == 0) SendMail(TOUCH_KEYBOARD_MANAGER_ID, HGainTableParameter::kTouchMail, 1, 0);
  // The panel and the bar shown under zoom share one counter and one limit, so whichever opened
  // last decides how long the wait is.
  m_tickLimit = kPanelTickLimit;
  if (m_tickCount == 0)
    ArmCountdown(true);
  else
    m_tickCount = 0;
}

void HMultiButtonResManager::ArmCountdown(bool on) {
  // Subscribes or unsubscribes only on a change, so repeated calls do not pile up subscriptions.
  if (on == m_countdownArmed) return;
  m_countdownArmed = on;
  if (on)
    SubscribeMail(LOOP_MAIL_IDLE_TICKS, SOFTKEY_ANY_SENDER);
  else
    UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, SOFTKEY_ANY_SENDER);
}

void HMultiButtonResManager::CountdownStep() {
  if (!m_countdownArmed) return;
  // Expires on the tick after the limit: with a limit of 3, ticks 1 to 3 return here and the
  // fourth goes on.
  if (++m_tickCount <= m_tickLimit) return;
  m_tickCount = 0;
  if (SoftKeyOption(SK_OPTION_TOUCH_SCREEN)) {
    ArmCountdown(false);
    m_paramPanel->Hide();
  }
}

void HMultiButtonResManager::ShowBar(bool on) {
  m_bar->SetVisibleFlag(on);
  if (on)
    m_bar->Show();
  else
    m_bar->Hide();
}

// On brings the bar up and starts the wait afresh, also when it is already showing. Off stops the
// countdown and hides the bar only under zoom.
void HMultiButtonResManager::AutoShow(bool on) {
  if (on) {
    if (!m_bar->IsShown()) ShowBar(true);
    ArmCountdown(true);
    m_tickCount = 0;
    m_tickLimit = Layout("MULTIBUTTONBAR_AUTOSHOW_INTERVALS");
  } else {
    ArmCountdown(false);
    ShowBar(!m_zoomed);
    m_tickCount = 0;
  }
}

void HMultiButtonResManager::SetZoom(bool zoomed, float scaleX, float scaleY) {
  m_zoomed = zoomed;
  if (std::abs(scaleX - m_scaleX) >= 0.0001f && std::abs(scaleY - m_scaleY) >= 0.0001f) {
    m_scaleX = scaleX;
    m_scaleY = scaleY;
    m_layoutDirty = true;
    Relayout();
  } else {
    m_layoutDirty = false;
  }
  ArmCountdown(false);
  // Under zoom the bar is hidden until a key, a tab or a new request calls AutoShow; without zoom
  // it is shown at once.
  ShowBar(!m_zoomed);
  m_tickCount = 0;
}

// ------------------------------------------------------------------ mails

void HMultiButtonResManager::UnlatchAll() {
  for (auto& row : m_keys)
    for (HMultiButtonElem* key : row)
      if (key) key->Unlatch();
}

// Writes two bytes, so the caller's buffer must hold both: first whether the selection is at the
// very top, then whether it has reached the last row. With rows shown singly, three rows end at
// row 2, and so do three rows padded to four.
void HMultiButtonResManager::FillPageEnds(uint8_t* ends) const {
  ends[0] = m_firstRow == 0 && m_selectedRow == 0 ? 1 : 0;
  ends[1] = m_firstRow + m_selectedRow >= m_rowCount + (m_extraRow ? 0 : 1) - 2 ? 1 : 0;
}

// A latched key on any row comes before the selection; without one, the first key of the selected
// row answers.
int32_t HMultiButtonResManager::CurrentFunction() const {
  for (const auto& row : m_keys)
    for (const HMultiButtonElem* key : row)
      if (key && key->IsLatched()) return key->GetFunctionId();
  const int32_t row = m_firstRow + m_selectedRow;
  if (row < 0 || row >= m_rowCount || row >= SOFTKEY_ROWS || !m_keys[row][0]) return SOFTKEY_NO_FUNCTION;
  return m_keys[row][0]->GetFunctionId();
}

void HMultiButtonResManager::OnResourceMail(HMessage& record) {
  if (record.mailId == RES_MAIL_SHOW_MENU) {
    // Data has to point to a ResUserInfo or be null. A request of another type is ignored.
    if (const MultiButtonResUserInfo* update = AsBarRequest(reinterpret_cast<const ResUserInfo*>(record.data)))
      Update(*update);
  }
}

void HMultiButtonResManager::OnMail(HMessage& record) {
  switch (record.mailId) {
    case LOOP_MAIL_IDLE_TICKS:
      CountdownStep();
      return;
    case SK_MAIL_ZOOM:
      // Param 1 ends the zoom; otherwise data gives the window, and null changes nothing. A window
      // 400 wide on a layout width of 800 gives a scale of 0.5.
      if (record.param == 1) {
        m_offsetX = m_offsetY = 0;
        SetZoom(false, 1.0f, 1.0f);
      } else if (const auto* window = reinterpret_cast<const HRect*>(record.data)) {
        // The offsets are set before SetZoom, which may compute the bar's rectangle from them.
        m_offsetX = window->left;
        m_offsetY = window->top;
        SetZoom(true, static_cast<float>(window->Width()) / Layout("MUF_SCREEN_WIDTH"),
                static_cast<float>(window->Height()) / Layout("MUF_SCREEN_HEIGHT"));
      }
      return;
    case SK_MAIL_UNLATCH_ALL:
      UnlatchAll();
      return;
    case SK_MAIL_PANEL_KEY:
      PressSoftKey(static_cast<int32_t>(record.data), record.param);
      return;
    case SK_MAIL_PAGE_ENDS:
      if (record.data) FillPageEnds(reinterpret_cast<uint8_t*>(record.data));
      return;
    case SK_MAIL_TAB_CLICK:
      // The narrowing cast turns 65535 into -1, the index that ClickTab treats as no tab.
      ClickTab(static_cast<int16_t>(record.param), record.data);
      return;
    case SK_MAIL_DELIVER_TAB:
      SelectTabByIndex(2);
      return;
    case PROBE_MAIL_CONNECTION:
    case DEPTH_MAIL_LEVEL:
      m_freezeKey->SetRingPercent(static_cast<int32_t>(record.data));
      return;
    case FREEZE_MAIL_ANNOUNCE:
      // A repaint is enough: the announcement's data is not used here.
      m_freezeKey->RepaintWidget();
      return;
    case SK_MAIL_CURRENT_FUNCTION:
      record.result = CurrentFunction();
      return;
    case SK_MAIL_PANEL_PRESS:
      // Positions map to columns as in PressSoftKey, but the key always gets action 0, and only if
      // the catalogue knows its function. Position 4 steps the navigation key with direction 2.
      if (record.data == 4) {
        StepFunction(2);
      } else if (record.data >= 1 && record.data <= 7) {
        HMultiButtonElem* key = SelectedRowKey(record.data < 4 ? static_cast<int32_t>(record.data) - 1
                                                               : static_cast<int32_t>(record.data) - 2);
        if (key && GetFuncItemCatalog().Exists(key->GetFunctionId())) key->Step(0);
      }
      return;
    // The six knob mails address columns 0 to 5 of the selected row, with the direction in param
    // and the number of steps in data.
    case 22539: TurnKnob(0, record.param, record.data); return;
    case 22540: TurnKnob(1, record.param, record.data); return;
    case 22543: TurnKnob(2, record.param, record.data); return;
    case 22544: TurnKnob(3, record.param, record.data); return;
    case 22545: TurnKnob(4, record.param, record.data); return;
    case 22590: TurnKnob(5, record.param, record.data); return;
    case SK_MAIL_SHOW_KEY:
      ShowKey(static_cast<int32_t>(record.data));
      return;
    case SK_MAIL_TURN_PAGE:
      // Param 3 goes back and param 2 forward. The ids are marked as changed, so the next soft-key
      // press tells the panel about the new row.
      if (record.param == 2 || record.param == 3) {
        TurnPage(record.param == 3);
        s_idsChanged = true;
      }
      return;
    case SK_MAIL_IGNORED:
      return;
    case SK_MAIL_STORED:
      m_stored = record.data;
      return;
    case HBImageView::kSoftKeyBarMail:
      OpenParamPanel(record.data);
      return;
    case SK_MAIL_PANEL_ACTIVE:
      // Use of the panel restarts the wait, so it does not close while someone is working in it.
      m_tickCount = 0;
      return;
    case SK_MAIL_SPECIAL_KEY:
      // Data 0 enables the key and any other value disables it. The pointer is null when the
      // current package has no such key.
      if (m_specialKey) m_specialKey->SetEnabled(record.data == 0);
      return;
    default:
      HResManager::OnMail(record);
  }
}
