/*
 * Implements menu rows that show a parameter's value and let the user step it, switch it or choose
 * it from a list. A row finds its function in the catalogue, queries the current value once and
 * then follows the notice mail. User actions do not write the value: they are posted as input for
 * the function, and the shown text of a stepped row changes when the notice comes back. Adjust
 * mode ties the encoder to a row; the large-scale row adds a mode driven by pointer movement, and
 * the selectable row opens a drop-down list with the mode.
 */
#include "zivudid/framework/widgets/HMenuParamItems.h"

#include <algorithm>
#include <memory>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HInputQueues.h"
#include "src/kernel/HObject.h"
#include "src/kernel/HResManager.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/framework/arch/HParamToStr.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HDateTimeCtrl.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {

// A value list longer than this is not believed.
constexpr int32_t kMaxParamValues = 4096;

// The converter hands over an array that is freed here. No converter, or a null result, gives an
// empty string.
std::string ConvertedText(const HParamToStr* converter, intptr_t value) {
  std::unique_ptr<char[]> text(converter ? converter->Convert(value) : nullptr);
  return text ? std::string(text.get()) : std::string();
}

}  // namespace

// ------------------------------------------------------------ parameter

HMenuParamItem::HMenuParamItem(HObject* parent, int32_t id, int32_t functionId, const HParamToStr* converter,
                               int32_t paramObjectId, bool textAsCaption)
    : HMenuItemElem(parent, id, 0, 0, Layout("MUF_MENU_ITEM_WIDTH"), Layout("MUF_MENU_ITEM_HEIGHT")),
      m_paramObjectId(paramObjectId),
      m_converter(converter),
      m_textAsCaption(textAsCaption ? 1 : 0) {
  SetStrategy(g_menuParamItemStrategy);
  SetFunctionId(functionId);
  SetCursorShape(12);
  HFuncItem function;
  GetFuncItemCatalog().Find(function, functionId);
  m_receiverId = function.receiver;
  m_mailId = function.mail;
  m_notifyMail = function.stateMail;
  // Only the high byte is kept; Query puts the operation into the low byte. A function parameter
  // of 0x1203 leaves 0x12 here.
  m_paramHigh = static_cast<uint8_t>(function.param >> 8);
  SetText(Translate(function.name.c_str()));
  intptr_t value = 0;
  // A row without a converter neither asks for the value nor subscribes to its changes.
  if (m_converter && Query(function.shownValueQuery, value)) UpdateValue(value);
  if (m_converter && m_notifyMail > 0)
    SubscribeMail(m_notifyMail, m_paramObjectId == kParamOfFunction ? m_receiverId : m_paramObjectId);
  if (GetFuncItemCatalog().IsItemMasked(functionId)) SetEnabled(false);
}

HMenuParamItem::~HMenuParamItem() {
  // Leaving adjust mode releases the encoder and tells the strategy while m_knob still exists. In
  // a destructor the call reaches this class's version, not a derived one; a selectable row's list
  // has by then been closed by its own member's destructor.
  if (m_adjustMode) ToggleAdjustMode();
  delete m_knob;
}

// Returns false without touching the answer when the target object does not exist, so callers set
// their default first. With a stored high byte of 0x12, operation 5 is sent as 0x1205. ofReceiver
// goes to the function's receiver even when the row has a parameter object of its own.
bool HMenuParamItem::Query(int32_t op, intptr_t& answer, bool ofReceiver) {
  const int32_t target = ofReceiver || m_paramObjectId == kParamOfFunction ? m_receiverId : m_paramObjectId;
  // A parameter that is not there is never asked.
  if (!FindObjectById(target)) return false;
  answer = SendMail(target, m_mailId, static_cast<uint16_t>(m_paramHigh << 8 | op), 0);
  return true;
}

void HMenuParamItem::UpdateValue(intptr_t value) {
  const std::string text = ConvertedText(m_converter, value);
  // In this mode the converted value replaces the caption, and the separate value text stays as it
  // was.
  if (m_textAsCaption) {
    SetText(text.c_str());
    return;
  }
  m_valueText = text;
  m_hasValue = true;
  Invalidate();
}

int32_t HMenuParamItem::GetDrawState() {
  // Disabled outranks adjusting, so a row disabled during editing is drawn as disabled.
  if (IsDisabled()) return 1;
  if (m_adjustMode) return 7;
  return HMenuItemElem::GetDrawState();
}

bool HMenuParamItem::IsKnobActive() {
  if (m_knob && m_knob->Query(RES_TAG_ANY) == 2) return true;
  return HMenuItemElem::IsKnobActive();
}

int32_t HMenuParamItem::GetPreferredWidth() {
  const char* value = GetValueText();
  return HMenuItemElem::GetPreferredWidth() + (value ? TextWidth(m_font, value) : 0) +
         Layout("MUF_Menu_TitleParam_Interval");
}

// The step is only queued here. The value text is left alone until the notice mail brings the new
// value.
void HMenuParamItem::Execute(int32_t delta) {
  PostUiInput(GetFunctionId(), 4, delta);
  HMenuItemElem::Execute(delta);
}

// The flag flips first, so the strategy and overriding classes already see the new mode. The
// encoder applicant is created on first use and kept for later rounds. The dialog mail is
// subscribed only during editing, so that a dialog appearing ends the mode.
void HMenuParamItem::ToggleAdjustMode() {
  m_adjustMode = m_adjustMode ? 0 : 1;
  if (m_adjustMode) {
    if (!m_knob) m_knob = new HMultiEncoderResApplicant(this, KNOB_MANAGER_ID);
    m_knob->Apply(0, 4, nullptr, nullptr);
    if (GetStrategy()) GetStrategy()->OnEditModeChanged(this, true);
    SubscribeMail(DLG_MAIL_SHOWN, ANY_SENDER);
  } else {
    if (m_knob) m_knob->Release(RES_TAG_ANY);
    if (GetStrategy()) GetStrategy()->OnEditModeChanged(this, false);
    UnsubscribeMail(DLG_MAIL_SHOWN, ANY_SENDER);
  }
  Invalidate();
}

void HMenuParamItem::OnMail(HMessage& record) {
  // The test for a positive number keeps a function without a notice mail from matching by
  // accident. The low byte of param tells the kind of notice.
  if (record.mailId == m_notifyMail && m_notifyMail > 0) {
    if ((record.param & 0xFF) == PARAM_NOTICE_VALUE) UpdateValue(record.data);
    if ((record.param & 0xFF) == PARAM_NOTICE_NONE) {
      m_valueText.clear();
      Invalidate();
    }
    return;
  }
  switch (record.mailId) {
    case INPUT_MAIL_CLOSE:
      // The close mail steps the value down only while the pointer is on the row; otherwise the
      // base class gets it.
      if (!m_hookedMail8) break;
      SetRightPressedLook(true);
      Execute(-1);
      SetRightPressedLook(false);
      return;
    case DLG_MAIL_SHOWN:
      if (m_adjustMode) ToggleAdjustMode();
      return;
    case RES_MAIL_LOST:
    case RES_MAIL_GAINED:
      // The look depends on who holds the encoder, so a change there needs a repaint. Gains and
      // losses of other resources end here without one.
      if (record.data == KNOB_MANAGER_ID) Invalidate();
      return;
    default: break;
  }
  HMenuItemElem::OnMail(record);
}

void HMenuParamItem::OnMouseEnter(HMessage& mail) {
  // The flag keeps a repeated enter from subscribing twice, and lets the leave handler remove only
  // what was added.
  if (!m_hookedMail8) {
    SubscribeMail(INPUT_MAIL_CLOSE, ANY_SENDER);
    m_hookedMail8 = 1;
  }
  HMenuItemElem::OnMouseEnter(mail);
}

void HMenuParamItem::OnMouseLeave() {
  if (m_hookedMail8) {
    UnsubscribeMail(INPUT_MAIL_CLOSE, ANY_SENDER);
    m_hookedMail8 = 0;
  }
  HMenuItemElem::OnMouseLeave();
}

// The pressed state is read before the base class handles the release. A delta of 0 skips the step
// but still passes the release on, which the large-scale row relies on.
void HMenuParamItem::ReleaseWithStep(HMessage& mail, int32_t delta, bool left) {
  if (delta != 0 && (left ? IsPressed() : IsRightPressed())) Execute(delta);
  if (left) {
    HMenuItemElem::OnLButtonUp(mail);
  } else {
    HMenuItemElem::OnRButtonUp(mail);
  }
}

void HMenuParamItem::OnLButtonUp(HMessage& mail) { ReleaseWithStep(mail, 1, true); }

void HMenuParamItem::OnPointerUp(HMessage& mail) {
  if (IsPressed()) Execute(1);
  HMenuItemElem::OnPointerUp(mail);
}

void HMenuParamItem::OnRButtonUp(HMessage& mail) { ReleaseWithStep(mail, -1, false); }

HOnOffMenuItem::HOnOffMenuItem(int32_t functionId, const HParamToStr* converter, int32_t paramObjectId,
                               bool textAsCaption)
    : HMenuParamItem(nullptr, -1, functionId, converter, paramObjectId, textAsCaption) {
  // The base constructor has already set the strategy for value items, so this must come after it
  // to take effect.
  SetStrategy(g_menuOnOffItemStrategy);
}

// ---------------------------------------------------------- large scale

HMenuLargeScaleParamItem::HMenuLargeScaleParamItem(HObject* parent, int32_t id, int32_t functionId,
                                                   const HParamToStr* converter, int32_t paramObjectId,
                                                   bool textAsCaption)
    : HMenuParamItem(parent, id, functionId, converter, paramObjectId, textAsCaption),
      m_mouse(new HMouseResApplicant(this, MOUSE_MANAGER_ID)) {}

HMenuLargeScaleParamItem::~HMenuLargeScaleParamItem() { delete m_mouse; }

// A click switches the movement mode instead of stepping. The mode starts only when the mouse
// manager grants the request, and ending it releases the mouse. The step of 0 keeps the click
// itself from changing the value.
void HMenuLargeScaleParamItem::OnLButtonUp(HMessage& mail) {
  if (IsPressed()) {
    if (m_mouseMode) {
      m_mouseMode = 0;
      m_mouse->Release(RES_TAG_ANY);
    } else if (m_mouse->Apply(false, false, 0, 2, false, nullptr, true, nullptr, 0) == 1) {
      m_mouseMode = 1;
    }
  }
  ReleaseWithStep(mail, 0, true);
}

void HMenuLargeScaleParamItem::OnPointerUp(HMessage& mail) {
  if (IsPressed()) m_mouseMode = m_mouseMode ? 0 : 1;
  // Goes past HMenuParamItem on purpose of the result: its version would also step the value by 1.
  HMenuItemElem::OnPointerUp(mail);
}

// The right button only presses the look: steps come from the trackball.
void HMenuLargeScaleParamItem::OnRButtonUp(HMessage& mail) { ReleaseWithStep(mail, 0, false); }

void HMenuLargeScaleParamItem::StepByMove(HMessage& mail, bool touch) {
  const int16_t dy = PointerY(mail);
  // Only the direction counts, so movements of -7 and -1 both post -1, and a purely sideways move
  // posts nothing. Posting directly, without Execute, keeps the base class's handling of a chosen
  // item out of each step.
  if (dy != 0) PostUiInput(GetFunctionId(), 4, dy < 0 ? -1 : 1);
  // The pointer stays where it was while the trackball steps the value.
  if (!touch && m_mouse->Query(RES_TAG_ANY) == 2) m_mouse->ApplySimple(PointerX(mail), PointerY(mail), 0);
}

void HMenuLargeScaleParamItem::OnMouseMove(HMessage& mail) {
  if (m_mouseMode) {
    StepByMove(mail, false);
    return;
  }
  HMenuParamItem::OnMouseMove(mail);
}

void HMenuLargeScaleParamItem::OnTouchMove(HMessage& mail) {
  if (m_mouseMode) {
    StepByMove(mail, true);
    return;
  }
  HMenuParamItem::OnTouchMove(mail);
}

// ---------------------------------------------------------- selectable

HMenuSelectableParamItem::HMenuSelectableParamItem(int32_t functionId, const HParamToStr* converter,
                                                   int32_t paramObjectId, bool textAsCaption)
    : HMenuParamItem(nullptr, -1, functionId, converter, paramObjectId, textAsCaption) {
  ForgetValue();
  CreateChildMailQueue(32);
  // The values must be read before the current one is looked up. With values 10, 20 and 40, a
  // current value of 20 selects index 1, while 30 selects -1, meaning none.
  RefreshValues();
  intptr_t current = 0;
  if (Query(PARAM_OP_VALUE, current)) {
    const auto at = std::find(m_values.begin(), m_values.end(), static_cast<int32_t>(current));
    SetSelection(at == m_values.end() ? -1 : static_cast<int32_t>(at - m_values.begin()));
  }
}

// The output is emptied first, so a failed read leaves no values rather than old ones. An answer
// of {3, 10, 20, 40} yields 10, 20 and 40.
bool HMenuSelectableParamItem::ReadValues(std::vector<int32_t>& out) {
  out.clear();
  intptr_t answer = 0;
  if (!Query(PARAM_OP_VALUES, answer, true) || !answer) return false;
  // {count, values...}: a count outside reason is not believed.
  const auto* list = reinterpret_cast<const int32_t*>(answer);
  if (list[0] < 0 || list[0] > kMaxParamValues) return false;
  out.assign(list + 1, list + 1 + list[0]);
  return true;
}

void HMenuSelectableParamItem::RefreshValues() { ReadValues(m_values); }

void HMenuSelectableParamItem::SetSelection(int32_t index) {
  if (index == m_selection) return;
  m_selection = index;
  // An index outside the list, such as -1, is kept as the selection but shows an empty text.
  const bool inside = index >= 0 && index < static_cast<int32_t>(m_values.size());
  m_selectionText = inside ? ConvertedText(Converter(), m_values[static_cast<size_t>(index)]) : std::string();
  Invalidate();
}

void HMenuSelectableParamItem::ChooseIndex(int32_t index) {
  SetSelection(index);
  std::vector<int32_t> fresh;
  // The list is read again because it may have changed since the row was shown. The value now at
  // that index is posted, and nothing is posted if the list has become too short.
  if (index >= 0 && ReadValues(fresh) && index < static_cast<int32_t>(fresh.size()))
    PostUiInput(GetFunctionId(), 5, fresh[static_cast<size_t>(index)]);
  // Calls the base version directly, since HMenuParamItem::Execute would also post a step.
  HMenuItemElem::Execute(0);
}

void HMenuSelectableParamItem::OnMail(HMessage& record) {
  if (record.mailId == NotifyMail() && NotifyMail() > 0) {
    if ((record.param & 0xFF) == PARAM_NOTICE_NONE) {
      SetSelection(-1);
      return;
    }
    if ((record.param & 0xFF) != PARAM_NOTICE_VALUE) return;
    auto at = std::find(m_values.begin(), m_values.end(), static_cast<int32_t>(record.data));
    if (at == m_values.end()) {
      // A value not known yet: the list may have changed.
      RefreshValues();
      // The search has to be repeated from the start, because refilling the vector invalidates the
      // earlier iterator.
      at = std::find(m_values.begin(), m_values.end(), static_cast<int32_t>(record.data));
    }
    SetSelection(at == m_values.end() ? -1 : static_cast<int32_t>(at - m_values.begin()));
    return;
  }
  // A mail that names another frame is not taken here and goes on to the base class.
  if (record.mailId == MENU_MAIL_SUBMENU_GONE && m_list.Forget(record.data)) return;
  HMenuParamItem::OnMail(record);
}

void HMenuSelectableParamItem::OnChildMail(HChildMessage& record) {
  switch (record.mailId) {
    case IV_CURRENT_ROW: {
      const auto row = static_cast<int32_t>(record.data);
      // An invalid row is ignored and leaves the list open.
      if (row < 0 || row >= static_cast<int32_t>(m_values.size())) return;
      m_list.Close();
      ChooseIndex(row);
      if (record.param == 0xFFFF) RequestCurrent(true);
      // Ending the mode closes the list a second time, which does nothing because Close has
      // already cleared its pointers.
      if (IsEditing()) ToggleAdjustMode();
      return;
    }
    case CLOCK_MAIL_IMAGING_TIME: m_listIndex = static_cast<int32_t>(record.data); return;
    case IV_CLICK_ON_NOTHING: m_list.Close(); return;
    default: HMenuParamItem::OnChildMail(record);
  }
}

void HMenuSelectableParamItem::ToggleAdjustMode() {
  // The base class flips the mode first, so IsEditing below gives the new state. As the method is
  // virtual, leaving the mode because a dialog appeared closes the list as well.
  HMenuParamItem::ToggleAdjustMode();
  if (IsEditing()) {
    OpenList();
  } else {
    m_list.Close();
  }
}

void HMenuSelectableParamItem::OpenList() {
  std::vector<std::string> rows;
  rows.reserve(m_values.size());
  // Rows are added in the order of m_values, even when a text is empty, so a row number from the
  // list can be used directly as a value index.
  for (int32_t v : m_values) rows.push_back(ConvertedText(Converter(), v));
  m_list.Open(*this, rows, m_selection, TextWidth(GetFont(), m_selectionText.c_str()), 0);
}

void HMenuSelectableParamItem::ReleaseOnArea() {
  if (IsPressed() && PointerInDropDownArea(*this, m_selectionText.c_str()))
    ToggleAdjustMode();
}

void HMenuSelectableParamItem::OnLButtonUp(HMessage& mail) {
  // Comes before the base handler because it needs the row to be still pressed.
  ReleaseOnArea();
  HMenuParamItem::OnLButtonUp(mail);
}

void HMenuSelectableParamItem::OnPointerUp(HMessage& mail) {
  ReleaseOnArea();
  HMenuParamItem::OnPointerUp(mail);
}
