/*
 * Draws the soft-key bar's keys and turns mouse, touch and mail events into their state changes. A
 * press on a plain key goes through PressAt, which asks the bar to show the key and then calls the
 * virtual Press; the base version latches, while command keys also post their function as UI
 * input. Release or mouse leave goes through EndPress, after which idle-tick mails count the
 * latched look down. Item-state mails keep the enabled flags current. The navigation, freeze,
 * second-host and save keys replace parts of this path with their own press handling.
 */
#include "zivudid/application/Gui/HMultiButtonElem.h"

#include "src/kernel/HInputQueues.h"
#include "zivudid/application/Gui/HMultiButtonResManager.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/periapp/usbprobe/HWUsbProbe.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

constexpr uint16_t kSecondHostSetting = 153;
constexpr int32_t kCursorArrow = 0;
constexpr int32_t kCursorHand = 4;
constexpr int32_t kTouchResourceKind = 14;

// The layout is read on the first call and kept for the life of the process, so a height changed
// in the layout later is not picked up.
int32_t NormalButtonHeight() {
  static const int32_t height = Layout("NormalButtonHeight");
  return height;
}

}  // namespace

bool FindSoftKeyItem(int32_t id, HFuncItem& out) {
  GetFuncItemCatalog().Find(out, id);
  return out.id != FUNC_ITEM_NOT_FOUND;
}

// ------------------------------------------------------------------ base

HMultiButtonElem::HMultiButtonElem(int32_t functionId)
    : HButton(nullptr, -1, 0, 0, 137, 60), m_functionId(functionId) {
  SetFocusableFlag(false);
  SetFontGroup("MultiButton");
  SubscribeMail(UI_MAIL_ITEM_STATES, SOFTKEY_ANY_SENDER);
  // The idle ticks are what ends the latched look; without this subscription a latched key would
  // stay so until the bar or a page change cleared it.
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, SOFTKEY_ANY_SENDER);
  SetTextAlign(0, 1);
  // The command, navigation and save keys turn this off again in their own constructors and take
  // the hand cursor with it.
  SetMouseTransparent(true);
  SetCursorShape(kCursorArrow);
}

HMultiButtonElem::~HMultiButtonElem() { UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, SOFTKEY_ANY_SENDER); }

// For an unknown function the key keeps its present caption and enabled state, since the return
// comes before either is set.
bool HMultiButtonElem::TakeItem(HFuncItem& item) {
  if (!FindSoftKeyItem(m_functionId, item)) return false;
  SetText(item.name.c_str());
  SetEnabled((item.flags & SK_ITEM_DISABLED) == 0);
  return true;
}

void HMultiButtonElem::OnMail(HMessage& record) {
  switch (record.mailId) {
    case LOOP_MAIL_IDLE_TICKS:
      // Time runs only for a latched key that is no longer held, so a long press keeps its look
      // however many ticks pass. Each mail adds its own tick count: mails of 60 and 50 after a
      // release give 110, which reaches kLatchTicks and unlatches.
      if (m_latched && m_touchSide == kReleased) {
        m_latchTicks = static_cast<int16_t>(m_latchTicks + record.data);
        if (m_latchTicks >= kLatchTicks) {
          Unlatch();
          m_latchTicks = 0;
        }
      }
      break;
    case UI_MAIL_ITEM_STATES: {
      // The mail's data is the address of an array of states and param its length. A null address
      // skips the loop.
      const auto* states = reinterpret_cast<const HFuncItemState*>(record.data);
      // The scan ends at the first record that really changed this key. A record for another id,
      // or one repeating the present state, answers false and the scan goes on.
      for (int32_t i = 0; states && i < record.param; ++i)
        if (ApplyItemState(states[i])) break;
      RepaintWidget();
      return;
    }
    default:
      break;
  }
  HWidget::OnMail(record);
}

// The order of the tests is the priority: disabled hides everything else, a sunk key is not shown
// as hovered, and being on the current page counts only when nothing else applies.
int32_t HMultiButtonElem::GetDrawState() {
  if (IsDisabled()) return 1;
  if (IsSunk()) return 3;
  if (m_hover || m_highlight || IsFocused()) return 2;
  if (m_onPage) return 7;
  return 0;
}

// Disabled beats latched, and latched beats hover and sunk; state 7 falls through to the normal
// picture. The suffix follows: with two rows a hovered, unlatched key gets
// MainScreen_SoftKey_Float_Background_Meas, while with one row a key lower than the normal height
// gets _izoom1 instead.
bool HMultiButtonElem::BarPictureName(std::string& out, const char* latchedName) {
  const int32_t rows = HMultiButtonResManager::VisibleRows();
  if (rows != 1 && rows != 2) return false;
  const int32_t state = GetDrawState();
  if (IsDisabled())
    out = "MainScreen_SoftKey_Disable_Background";
  else if (m_latched)
    out = latchedName;
  else if (state == 2)
    out = "MainScreen_SoftKey_Float_Background";
  else if (state == 3)
    out = "MainScreen_SoftKey_Sink_Background";
  else
    out = "MainScreen_SoftKey_Normal_Background";
  if (rows == 2)
    out += "_Meas";
  else if (GetHeight() < NormalButtonHeight())
    out += "_izoom1";
  return true;
}

void HMultiButtonElem::GetSkinBitmapName(std::string& out) {
  if (!BarPictureName(out, "MainScreen_SoftKey_Modify_Background")) HButton::GetSkinBitmapName(out);
}

// Integer division rounds the half width down. A key 137 wide at left 100 has its centre at 168,
// so x 168 answers 1 and x 169 answers 0.
int32_t HMultiButtonElem::SideOf(int32_t x) const {
  const int32_t centre = GetRect().left + GetWidth() / 2;
  return centre >= x ? 1 : 0;
}

void HMultiButtonElem::PressAt(int32_t side, int32_t direction) {
  // The side is set before Press latches the key, so the tick count cannot run while the key is
  // held.
  m_touchSide = side;
  // A key still latched from its last press does not ask the bar again. GetFunctionId is virtual,
  // so a derived key may name another function here than m_functionId.
  if (!m_latched) SendMail(SOFTKEY_BAR_ID, SK_MAIL_SHOW_KEY, 0, GetFunctionId());
  Press(direction);
}

void HMultiButtonElem::OnLButtonDown(HMessage& mail) {
  int16_t x = 0, y = 0;
  int32_t cw = 0, ch = 0;
  GetMouseInfo(x, y, cw, ch);
  PressAt(SideOf(x), 0);
  HButton::OnLButtonDown(mail);
}

void HMultiButtonElem::OnRButtonDown(HMessage& mail) {
  // A right press counts as side 1 wherever the pointer is, and passes direction 1 where left and
  // touch presses pass 0.
  PressAt(1, 1);
  HGraphObject::OnRButtonDown(mail);
}

void HMultiButtonElem::OnTouchDown(HMessage& mail) {
  PressAt(SideOf(PointerX(mail)), 0);
  HButton::OnTouchDown(mail);
}

// Zeroing the count here makes the full kLatchTicks run from the release, not from the press.
void HMultiButtonElem::EndPress() {
  m_touchSide = kReleased;
  m_latchTicks = 0;
}

void HMultiButtonElem::OnLButtonUp(HMessage& mail) {
  EndPress();
  HButton::OnLButtonUp(mail);
}

void HMultiButtonElem::OnRButtonUp(HMessage& mail) {
  EndPress();
  HGraphObject::OnRButtonUp(mail);
}

void HMultiButtonElem::OnPointerUp(HMessage& mail) {
  EndPress();
  HButton::OnPointerUp(mail);
}

void HMultiButtonElem::OnMouseLeave() {
  // A pointer that leaves while pressed ends the press too; otherwise m_touchSide could stay set
  // and the latched look would never time out.
  EndPress();
  HButton::OnMouseLeave();
}

void HMultiButtonElem::SetOnPage(bool on) {
  if (m_onPage == on) return;
  m_onPage = on;
  // A key that leaves the page loses its latched look at once. Any ticks already counted do no
  // harm, as Latch starts again from zero.
  if (!on) m_latched = false;
  RepaintWidget();
}

void HMultiButtonElem::Latch() {
  if (IsDisabled()) return;
  if (!m_latched) {
    // The bar is told to unlatch the keys before this one sets its flag; in the other order this
    // key could lose the look it has just gained.
    SendMail(SOFTKEY_BAR_ID, SK_MAIL_UNLATCH_ALL, 0, 0);
    m_latched = true;
    RepaintWidget();
  }
  // Done for a key already latched as well, so pressing again prolongs the look.
  m_latchTicks = 0;
}

void HMultiButtonElem::Press(int32_t) { Latch(); }

void HMultiButtonElem::Unlatch() {
  if (!m_latched) return;
  m_latched = false;
  RepaintWidget();
}

bool HMultiButtonElem::ApplyItemState(const HFuncItemState& record) {
  if (record.id != m_functionId) return false;
  const bool enabled = record.enabled != 0;
  if (enabled == IsOwnEnabled()) return false;
  SetEnabled(enabled);
  return true;
}

// --------------------------------------------------------- command keys

HCmdMultiButton::HCmdMultiButton(int32_t functionId) : HMultiButtonElem(functionId) {
  SetMouseTransparent(false);
  SetCursorShape(kCursorHand);
  HFuncItem item;
  // The answer is not needed: a function without a catalogue item just leaves the base caption and
  // state.
  TakeItem(item);
  SetTextAlign(1, 1);
}

void HCmdMultiButton::Press(int32_t) {
  // Latch makes the same test, but only this one keeps a disabled key from posting its input.
  if (IsDisabled()) return;
  PostUiInput(m_functionId, UI_CLICK, 0);
  Latch();
}

HFixedFuncButton::HFixedFuncButton(int32_t functionId, std::string pictureName)
    : HCmdMultiButton(functionId), m_pictureName(std::move(pictureName)) {}

// ------------------------------------------------------- navigation key

HNavigationMultiButton::HNavigationMultiButton(int32_t current, int32_t previous, int32_t next)
    : HMultiButtonElem(SOFTKEY_NO_FUNCTION), m_currentId(current), m_previousId(previous), m_nextId(next) {
  SetMouseTransparent(false);
  SetCursorShape(kCursorHand);
  SetWidth(60);
  SetHeight(60);
  SetTextAlign(1, 1);
}

// The base was given SOFTKEY_NO_FUNCTION, so the ids live in the three members here and
// m_functionId names none of them.
int32_t HNavigationMultiButton::GetFunctionId(int32_t kind) const {
  if (kind == 2) return m_previousId;
  if (kind == 3) return m_nextId;
  return m_currentId;
}

void HNavigationMultiButton::RefreshArrows() {
  HFuncItem item;
  // A function the catalogue does not know leaves its arrow as it was.
  if (m_previousId != SOFTKEY_NO_FUNCTION && FindSoftKeyItem(m_previousId, item))
    m_previousEnabled = (item.flags & SK_ITEM_DISABLED) == 0;
  if (m_nextId != SOFTKEY_NO_FUNCTION && FindSoftKeyItem(m_nextId, item))
    m_nextEnabled = (item.flags & SK_ITEM_DISABLED) == 0;
}

void HNavigationMultiButton::SetIds(int32_t current, int32_t previous, int32_t next) {
  m_currentId = current;
  m_previousId = previous;
  m_nextId = next;
  RefreshArrows();
  RepaintWidget();
}

// The text is held in m_caption, so the returned pointer is good only until the next call or the
// key's end.
const char* HNavigationMultiButton::GetDisplayText() {
  HFuncItem item;
  if (m_currentId != SOFTKEY_NO_FUNCTION && FindSoftKeyItem(m_currentId, item)) {
    m_caption = Translate(item.name.c_str());
    return m_caption.c_str();
  }
  return HMultiButtonElem::GetDisplayText();
}

int32_t HNavigationMultiButton::CaptionRole() const {
  HFuncItem item;
  if (m_currentId != SOFTKEY_NO_FUNCTION && FindSoftKeyItem(m_currentId, item)) return 8;
  return m_modeActive ? 8 : 12;
}

void HNavigationMultiButton::OnMail(HMessage& record) {
  if (record.mailId != UI_MAIL_ITEM_STATES) {
    HMultiButtonElem::OnMail(record);
    return;
  }
  const auto* states = reinterpret_cast<const HFuncItemState*>(record.data);
  // Only the navigation mode is taken from the records, the last one winning if it is repeated.
  // The arrows are read afresh from the catalogue below.
  for (int32_t i = 0; states && i < record.param; ++i)
    if (states[i].id == SK_FUNC_NAV_MODE) m_modeActive = states[i].enabled != 0;
  RefreshArrows();
  RepaintWidget();
}

bool HNavigationMultiButton::ApplyItemState(const HFuncItemState& record) {
  // An absent neighbour is stored as this same id, so without the test such a record would switch
  // an arrow that has no function.
  if (record.id == SOFTKEY_NO_FUNCTION) return false;
  if (record.id == m_previousId) m_previousEnabled = record.enabled != 0;
  if (record.id == m_nextId) m_nextEnabled = record.enabled != 0;
  return record.id == m_previousId || record.id == m_nextId;
}

void HNavigationMultiButton::OnLButtonDown(HMessage& mail) {
  SendMail(SOFTKEY_BAR_ID, SK_MAIL_PANEL_KEY, 1, 4);
  HButton::OnLButtonDown(mail);
}

void HNavigationMultiButton::OnTouchDown(HMessage& mail) {
  SendMail(SOFTKEY_BAR_ID, SK_MAIL_PANEL_KEY, 1, 4);
  HButton::OnTouchDown(mail);
}

void HNavigationMultiButton::OnMouseMove(HMessage& mail) {
  const int32_t x = PointerX(mail) - GetRect().left, y = PointerY(mail) - GetRect().top;
  const int32_t w = GetWidth(), h = GetHeight();
  int32_t shape = kCursorArrow;
  // The hand shows only over an enabled arrow, in the middle third of the height. On a 60 by 60
  // key that is y 20 to 39, with x 0 to 19 for previous and 40 to 59 for next.
  if (y >= h / 3 && y < 2 * h / 3) {
    if (x >= 0 && x < w / 3 && m_previousEnabled) shape = kCursorHand;
    if (x >= 2 * w / 3 && x < w && m_nextEnabled) shape = kCursorHand;
  }
  SetCursorShape(shape);
  HButton::OnMouseMove(mail);
}

// ----------------------------------------------------------- freeze key

HSingleMultiButton::HSingleMultiButton(bool ringHidden, int32_t functionId)
    : HMultiButtonElem(functionId),
      m_touch(std::make_unique<HTouchScreenResApplicant>(this, kTouchResourceKind)),
      m_ringHidden(ringHidden) {
  SetWidth(80);
  SetHeight(80);
  SetTextAlign(1, 1);
}

HSingleMultiButton::~HSingleMultiButton() = default;

void HSingleMultiButton::GetSkinBitmapName(std::string& out) {
  out = SendMail(IMAGING_SYSTEM_ID, MAIL_IMAGING_STOPPED, 0, 0) != 0 ? "single_unfreeze" : "single_freeze";
}

void HSingleMultiButton::OnLButtonDown(HMessage& mail) {
  PostUiInput(m_functionId, UI_CLICK, 0);
  HButton::OnLButtonDown(mail);
}

void HSingleMultiButton::OnTouchDown(HMessage& mail) {
  m_downX = GetX();
  m_downY = GetY();
  // With imaging stopped the touch starts a drag and asks for the touch resource, and the click
  // waits for OnTouchMove. With imaging running the click is posted at once.
  if (SendMail(IMAGING_SYSTEM_ID, MAIL_IMAGING_STOPPED, 0, 0) != 0) {
    m_dragging = true;
    m_lastX = PointerX(mail);
    m_touch->Apply(true, false, 0, RES_DEFAULT_PRIORITY, false, nullptr, false, nullptr, 0);
  } else {
    PostUiInput(m_functionId, UI_CLICK, 0);
  }
  HButton::OnTouchDown(mail);
}

bool HSingleMultiButton::HoldsTouch() { return m_touch->Query(RES_TAG_ANY) == 2; }

void HSingleMultiButton::GoHome() { MoveTo(Layout("FREEZEBUTTON_POSI_X"), Layout("FREEZEBUTTON_POSI_Y")); }

void HSingleMultiButton::OnTouchMove(HMessage& mail) {
  // The first move that finds the touch resource held posts the click, puts the key back and ends
  // the drag, so further moves of the same touch post nothing.
  if (m_dragging && HoldsTouch()) {
    MoveBy(PointerX(mail) - m_lastX, 0);
    m_lastX = PointerX(mail);
    PostUiInput(m_functionId, UI_CLICK, 0);
    GoHome();
    m_touch->Release(RES_TAG_ANY);
    m_dragging = false;
  }
  HButton::OnTouchMove(mail);
}

void HSingleMultiButton::OnPointerUp(HMessage& mail) {
  // Covers a touch lifted before a move used up the resource: the key goes to its layout place and
  // the resource is given back.
  if (HoldsTouch()) {
    GoHome();
    m_touch->Release(RES_TAG_ANY);
  }
  m_dragging = false;
  HMultiButtonElem::OnPointerUp(mail);
}

void HSingleMultiButton::SetRingPercent(int32_t percent) {
  m_ringPercent = percent;
  RepaintWidget();
}

// ------------------------------------------------------ second-host key

HSeHostButton::HSeHostButton() : HSingleMultiButton(true, 0) {
  SetWidth(50);
  SetHeight(50);
}

void HSeHostButton::Toggle() {
  m_on = !m_on;
  // The terminal sends the byte its data points to.
  const uint8_t state = m_on ? 1 : 0;
  // The mail carries the address of a local, so the receiver has to read the byte before SendMail
  // returns.
  SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_PARAMETER, kSecondHostSetting, reinterpret_cast<intptr_t>(&state));
  RepaintWidget();
}

void HSeHostButton::OnLButtonUp(HMessage& mail) {
  Toggle();
  HMultiButtonElem::OnLButtonUp(mail);
}

void HSeHostButton::OnPointerUp(HMessage& mail) {
  Toggle();
  HMultiButtonElem::OnPointerUp(mail);
}

// Changes only the look; unlike Toggle it sends nothing to the probe.
void HSeHostButton::SetOn(bool on) {
  m_on = on;
  RepaintWidget();
}

// ------------------------------------------------------------- save key

HSaveImgButton::HSaveImgButton() : HMultiButtonElem(0) {
  SetMouseTransparent(false);
  SetCursorShape(kCursorHand);
  SetWidth(50);
  SetHeight(50);
}

void HSaveImgButton::GetSkinBitmapName(std::string& out) {
  const int32_t state = GetDrawState();
  if (state == 0)
    out = m_bitmapNames[0].empty() ? "save_img" : m_bitmapNames[0];
  else if (state == 2 || state == 3)
    out = "save_img_disable";
  else
    out = "save_img_float";
}

void HSaveImgButton::OnLButtonDown(HMessage& mail) {
  SetStateBitmapName(0, "save_img_disable");
  HMultiButtonElem::OnLButtonDown(mail);
}

void HSaveImgButton::OnLButtonUp(HMessage& mail) {
  // The function is named outright because this key was built with id 0. Input is posted on
  // release, not on press.
  PostUiInput(SK_FUNC_SAVE_IMAGE, UI_CLICK, 0);
  HMultiButtonElem::OnLButtonUp(mail);
}

void HSaveImgButton::OnPointerUp(HMessage& mail) {
  PostUiInput(SK_FUNC_SAVE_IMAGE, UI_CLICK, 0);
  HMultiButtonElem::OnPointerUp(mail);
}
