/*
 * Connects touch-pad buttons to a parameter through the function item that describes it.
 * RefreshItem looks the item up, takes over its mail ids and receiver, asks for the current value
 * and subscribes to announcements. OnMail then recognises an announcement and leads it to
 * OnValueChanged, which updates the text. Releases travel the other way: they are posted as UI
 * steps and logged, and the shown value waits for the answer. The progress variants also read a
 * range and count ticks to end their changed look.
 */
#include "zivudid/framework/widgets/HParamTouchPadButton.h"

#include <cstring>
#include <memory>

#include "src/kernel/HInputQueues.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HParamToStr.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

constexpr uint8_t kItemDisabled = 2;
constexpr uint16_t kLogTouchPad = 11;

}  // namespace

std::string TouchPadValueText(const HParamToStr* converter, intptr_t value) {
  // The converter hands over a buffer made with new[], which is freed here after the copy. A
  // missing converter and a null answer both give an empty string.
  std::unique_ptr<char[]> text(converter ? converter->Convert(value) : nullptr);
  return text ? std::string(text.get()) : std::string();
}

// ------------------------------------------------------------ parameter

HParamTouchPadButton::HParamTouchPadButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                           int32_t height)
    : HFuncTouchPadButton(parent, id, x, y, width, height) {
  SetStyle(2);
}

bool HParamTouchPadButton::IsValueMail(const HMessage& record) const {
  // A mail id of 0 means that no value mail is known, so nothing matches. Just the low byte is
  // compared: a param of 0x0341 matches because 0x41 is 65, whatever sub-item the high byte names.
  return m_valueMail != 0 && record.mailId == m_valueMail && (record.param & 0xFF) == TOUCHPAD_OP_PUBLISHED;
}

void HParamTouchPadButton::OnMail(HMessage& record) {
  if (IsValueMail(record)) {
    OnValueChanged(record);
    return;
  }
  HFuncTouchPadButton::OnMail(record);
}

// For an unknown function id the fields and itemParam stay as they were. The disabled flag can
// only switch the button off here; an item without it doesn't switch the button on again.
bool HParamTouchPadButton::ReadItem(uint16_t& itemParam) {
  HFuncItem item;
  GetFuncItemCatalog().Find(item, GetFuncId());
  if (item.id == FUNC_ITEM_NOT_FOUND) return false;
  if (item.flags & kItemDisabled) SetEnabled(false);
  m_valueMail = item.stateMail;
  m_queryMail = item.mail;
  m_receiver = item.receiver;
  // The high byte names the sub-item and is put back into later questions: 0x0209 gives 2.
  m_paramHigh = static_cast<uint8_t>(item.param >> 8);
  m_shownValueQuery = item.shownValueQuery;
  itemParam = item.param;
  return true;
}

void HParamTouchPadButton::SubscribeValueMail() {
  if (m_valueMail != 0) SubscribeMail(m_valueMail, m_targetId);
}

void HParamTouchPadButton::RefreshItem() {
  HFuncItem item;
  GetFuncItemCatalog().Find(item, GetFuncId());
  if (item.id == FUNC_ITEM_NOT_FOUND) return;
  SetText(Translate(item.name.c_str()));
  uint16_t itemParam = 0;
  // This has to run before GetEffectiveTarget, which may answer with the receiver stored here, and
  // before AskParameter, which sends the query mail stored here.
  ReadItem(itemParam);
  // Without a converter there is no text to show, so the button neither asks for the value nor
  // subscribes.
  if (!m_converter) return;
  const int32_t target = GetEffectiveTarget();
  if (IsObjectIdRegistered(target)) {
    m_valueText = TouchPadValueText(m_converter, AskParameter(target, m_paramHigh, m_shownValueQuery));
    m_hasValue = true;
    Invalidate();
  }
  // Also when the parameter is not there yet: its first announcement fills
  // the text.
  SubscribeValueMail();
}

intptr_t HParamTouchPadButton::AskParameter(int32_t target, uint8_t high, uint8_t op) {
  if (!IsObjectIdRegistered(target)) return 0;
  // Sub-item 2 and question 9 are packed as 0x0209. An unregistered target was answered with 0
  // above, which callers can't tell from a real value of 0.
  return SendMail(target, m_queryMail, static_cast<uint16_t>(high << 8 | op), 0);
}

// Centres the text across the button and within its lower half, raised by 4. A 40 by 20 text in a
// 100 by 60 button goes to x = 30 and y = 30 + 5 - 4 = 31. Without a value the position is 0, 0.
void HParamTouchPadButton::GetValueTextPos(int16_t& x, int16_t& y) {
  x = y = 0;
  if (!m_hasValue) return;
  const int32_t w = TextWidth(GetFont(), m_valueText.c_str());
  const int32_t h = LineHeight();
  x = static_cast<int16_t>((GetWidth() - w) / 2);
  y = static_cast<int16_t>(GetHeight() / 2 + (GetHeight() / 2 - h) / 2 - 4);
}

void HParamTouchPadButton::ShowValue(intptr_t raw) {
  m_valueText = TouchPadValueText(m_converter, raw);
  m_hasValue = true;
  Invalidate();
}

void HParamTouchPadButton::OnValueChanged(const HMessage& record) { ShowValue(record.data); }

void HParamTouchPadButton::PostSteps(int32_t steps) {
  PostUiInput(GetFuncId(), UI_INC_DEC, steps);
  LogOperation(kLogTouchPad, reinterpret_cast<intptr_t>(GetText()));
}

void HParamTouchPadButton::ReleaseStepping(HMessage& mail, int32_t steps) {
  // Only a press that began here steps; the input is queued before the
  // parent hears of the click.
  if (IsPressed()) PostSteps(steps);
  HButton::OnLButtonUp(mail);
}

// ---------------------------------------------------------------- cycle

HCycleTouchPadButton::HCycleTouchPadButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                           int32_t height)
    : HParamTouchPadButton(parent, id, x, y, width, height) {
  SetTextAlign(1, 0);
}

void HCycleTouchPadButton::OnLButtonUp(HMessage& mail) { ReleaseStepping(mail, 1); }

HBothsideTouchPadButton::HBothsideTouchPadButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                                 int32_t height)
    : HParamTouchPadButton(parent, id, x, y, width, height) {
  SetTextAlign(1, 0);
}

// Pointer coordinates are made relative to the button first. With a width of 101 the left half
// covers 0 to 50 exclusive. A point outside the button also gives false, which OnLButtonUp treats
// as a step up.
bool HBothsideTouchPadButton::IsOnLeftHalf(const HMessage& mail) const {
  const int32_t x = PointerX(mail) - GetX(), y = PointerY(mail) - GetY();
  return x >= 0 && x < GetWidth() / 2 && y >= 0 && y < GetHeight();
}

void HBothsideTouchPadButton::OnLButtonUp(HMessage& mail) { ReleaseStepping(mail, IsOnLeftHalf(mail) ? -1 : 1); }

// ----------------------------------------------------------------- bool

HBoolTouchPadButton::HBoolTouchPadButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                         int32_t height)
    : HParamTouchPadButton(parent, id, x, y, width, height) {
  SetTextAlign(1, 1);
}

void HBoolTouchPadButton::OnLButtonUp(HMessage& mail) { ReleaseStepping(mail, 1); }

void HBoolTouchPadButton::RefreshItem() {
  HParamTouchPadButton::RefreshItem();
  // The base call must come first, as it fills in the receiver and the query mail used here. While
  // the receiver isn't registered the answer is 0, so IsOn() gives false.
  m_raw = AskParameter(GetItemReceiverId(), 0, TOUCHPAD_OP_VALUE);
}

void HBoolTouchPadButton::GetValueTextPos(int16_t& x, int16_t& y) {
  y = 0;
  const char* text = GetValueText();
  // The text ends 9 before the right edge: a text 30 wide in a button of 120 starts at 81. Without
  // a value x is the full width.
  x = static_cast<int16_t>(text ? GetWidth() - TextWidth(GetFont(), text) - 9 : GetWidth());
}

void HBoolTouchPadButton::OnValueChanged(const HMessage& record) {
  // Stored before the base class invalidates the button, so IsOn() already agrees with the new
  // text when it is drawn.
  m_raw = record.data;
  HParamTouchPadButton::OnValueChanged(record);
}

HBoolUDTouchPadButton::HBoolUDTouchPadButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                             int32_t height)
    : HBoolTouchPadButton(parent, id, x, y, width, height) {
  SetStyle(2);
}

// ------------------------------------------------------------- progress

HProgressTouchPadButton::HProgressTouchPadButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                                 int32_t)
    : HParamTouchPadButton(parent, id, x, y, width, TOUCHPAD_BOTTOM_HEIGHT) {
  SetTextAlign(1, 0);
  SetEdgeVisible(4, false);
  SetFontGroup("TouchPadProgressButton");
}

void HProgressTouchPadButton::OnMail(HMessage& record) {
  if (record.mailId == LOOP_MAIL_IDLE_TICKS && m_recent) {
    // The first tick mail counts as 1 whatever amount it carries, later ones add their amount.
    // With 20 per mail the count runs 1, 21, 41, 61 and the look ends at the fourth. The mail
    // isn't used up here and still reaches the base class.
    m_ticks = m_ticks == 0 ? 1 : m_ticks + static_cast<int32_t>(record.data);
    if (m_ticks >= TOUCHPAD_CHANGED_TICKS) {
      SetTicking(m_ticking, false);
      m_recent = false;
      m_ticks = 0;
      Invalidate();
    }
  }
  if (record.mailId == TOUCHPAD_MAIL_STEP_UP) {
    PostSteps(1);
    return;
  }
  if (record.mailId >= TOUCHPAD_MAIL_STEP_FIRST && record.mailId <= TOUCHPAD_MAIL_STEP_LAST) {
    if (IsDisabled()) return;
    const auto amount = static_cast<int32_t>(record.data);
    // The param gives the direction and the data the amount: 2 steps up, 3 steps down. Other
    // params become a step of 0, which is still posted and logged.
    PostSteps(record.param == 2 ? amount : record.param == 3 ? -amount : 0);
    return;
  }
  HParamTouchPadButton::OnMail(record);
}

void HProgressTouchPadButton::OnLButtonUp(HMessage& mail) {
  // Every release steps, also one whose press began elsewhere.
  PostUiInput(GetFuncId(), UI_INC_DEC, 1);
  HButton::OnLButtonUp(mail);
  LogOperation(kLogTouchPad, reinterpret_cast<intptr_t>(GetText()));
}

void HProgressTouchPadButton::RefreshItem() {
  // The range questions need the receiver and query mail that the base class reads from the item.
  HParamTouchPadButton::RefreshItem();
  ReadRange();
}

void HProgressTouchPadButton::ReadRange() {
  if (!m_hasRange) return;
  const int32_t receiver = GetItemReceiverId();
  const intptr_t minimum = AskParameter(receiver, 0, TOUCHPAD_OP_MINIMUM);
  const intptr_t maximum = AskParameter(receiver, 0, TOUCHPAD_OP_MAXIMUM);
  const intptr_t current = AskParameter(receiver, 0, TOUCHPAD_OP_VALUE);
  const intptr_t step = AskParameter(receiver, 0, TOUCHPAD_OP_STEP);
  if (step == 0 || (minimum == 0 && maximum == 0)) {
    // A parameter without a range never gets one later.
    m_hasRange = false;
    return;
  }
  const HParamToStr* converter = GetConverter();
  if (!converter || converter->IsIntValue()) {
    // The answers are narrowed to 32 bits before the conversion, so a negative value keeps its
    // sign even if it arrives in the low half of a wider word.
    m_minimum = static_cast<float>(static_cast<int32_t>(minimum));
    m_maximum = static_cast<float>(static_cast<int32_t>(maximum));
    m_current = static_cast<float>(static_cast<int32_t>(current));
    return;
  }
  // Float parameters answer with pointers to their values.
  auto read = [](intptr_t word, float& out) {
    // A null pointer leaves the previous float in place. memcpy reads the value without asking
    // anything of its alignment.
    if (word) std::memcpy(&out, reinterpret_cast<const void*>(word), sizeof out);
  };
  read(minimum, m_minimum);
  read(maximum, m_maximum);
  read(current, m_current);
}

void HProgressTouchPadButton::OnValueChanged(const HMessage& record) {
  // The position in the range comes from a fresh question to the receiver, not from the announced
  // data, which is used for the text.
  ReadRange();
  if (GetConverter()) {
    const std::string text = TouchPadValueText(GetConverter(), record.data);
    const char* shown = GetValueText();
    // A repeated announcement with the same wording doesn't start the changed look.
    if (!shown || text != shown) {
      ShowValue(record.data);
      m_recent = true;
    }
  }
  SetTicking(m_ticking, true);
  // Restarts the count with each announcement, so a running changed look lasts until the value has
  // been quiet for the whole time.
  m_ticks = 0;
}

// A range of -20 to 80 with a current value of 5 gives 25 / 100 = 0.25. The result isn't limited
// to 0..1 if the value lies outside its range.
float HProgressTouchPadButton::GetFraction() const {
  return RangeUsable() ? RangeFraction() : 0.0f;
}

// The same 0.25 becomes 0.75 here, and an unusable range gives 1, the counterpart of the base
// class's 0.
float HScaleTouchPadButton::GetFraction() const {
  return RangeUsable() ? 1.0f - RangeFraction() : 1.0f;
}
