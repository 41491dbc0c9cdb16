/*
 * Turns presses into input records or device commands, and parameter answers into the text and
 * position a key shows. An ordinary step does not change the key: it is posted to the input queue,
 * and the key learns the outcome when the parameter announces a change. That notice re-reads the
 * range, rebuilds the text and publishes the change. Device command keys instead ask again right
 * after sending. The constructor has to take the function item before the first query, because the
 * receiver, mail id and high parameter byte all come from it.
 */
#include "zivudid/application/Gui/HParamMultiButton.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "src/kernel/HInputQueues.h"
#include "zivudid/application/Gui/HMultiButtonResManager.h"
#include "zivudid/application/UltraSys/Para/HDepth.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/arch/HParamToStr.h"
#include "src/kernel/HProjectOption.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

constexpr int32_t kCursorParam = 12;
constexpr int32_t kEncoderKind = 11;
// Its value is a bit mask, which RefreshRange turns into the number of the lowest set bit.
constexpr int32_t kFuncMask = 53265;

// Functions whose shown value comes from their alternative list.
bool UsesListValue(int32_t id) { return (id >= 53283 && id <= 53286) || id == 53288; }

// Captions whose press opens the parameter panel when the touch screen is on.
constexpr const char* kPanelCaptions[] = {
    "Dynamic Range", "Frequency#01",  "Frequency C",       "Frequency PW", "A.power", "Frame Average",
    "TSI",           "Purvel",        "Colorize Map",      "Gray Map",     "Depth",   "Gain",
    "Focus Position", "Auto Play",    "Packet Size#01",    "Persistence",  "M Soften", "WF",
    "Flow State",    "Scale",         "Map",               "BaseLine",     "Priority", "Angle#02",
    "SV",            "Audio#01",      "B Steer",           "Trace Sensitivity", "Trace Smooth", "Vel",
};

// Device commands of the deliver package's keys, by caption.
struct DeviceCommand {
  const char* caption;
  int32_t mail;
  bool rereadsRange;  // else the key shows the device's answer to a value query
};
constexpr DeviceCommand kDeviceCommands[] = {
    {"Mode", 22610, true},
    {"Start#01", 22616, false},
    {"Pains Start", 22617, false},
    {"Pains Freq", 22611, true},
};

// A float count of values as an int, clamped so that a wild range cannot
// overflow the conversion.
int32_t CountOf(double span) {
  // NaN fails the >= test, so the negated form sends it to 0 together with the negative spans.
  if (!(span >= 0)) return 0;
  if (span >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(span);
}

}  // namespace

HParamMultiButton::HParamMultiButton(int32_t functionId, const HParamToStr* converter, bool hasRange,
                                     int32_t receiverId)
    : HMultiButtonElem(functionId), m_receiverId(receiverId), m_converter(converter), m_hasRange(hasRange) {
  SetMouseTransparent(false);
  SetCursorShape(kCursorParam);
  HFuncItem item;
  // If no item is taken, these fields keep their defaults: zeros, and PQ_VALUE as the query for
  // the shown value.
  if (TakeItem(item)) {
    m_itemReceiver = item.receiver;
    m_itemMail = item.mail;
    m_notifyMail = item.stateMail;
    m_itemParamHigh = static_cast<uint8_t>(item.param >> 8);
    m_shownValueQuery = item.shownValueQuery;
  }
  RefreshRange();
  // Virtual calls made in a constructor stop at this class, so a derived key's override of
  // RefreshValue or ShowValue does not run here.
  RefreshValue();
  if (m_converter) SubscribeMail(m_notifyMail, m_receiverId);
  m_encoderApplicant = std::make_unique<HMultiEncoderResApplicant>(this, kEncoderKind);
}

HParamMultiButton::~HParamMultiButton() = default;

intptr_t HParamMultiButton::Query(uint16_t op, intptr_t data) {
  // The item supplies the high byte and the operation the low byte: a high byte of 3 with
  // PQ_MINIMUM (77, 0x4D) gives 0x034D.
  return SendMail(m_itemReceiver, m_itemMail, static_cast<uint16_t>(m_itemParamHigh * 256 + op), data);
}

// With an integer converter or none, the answer is the number itself. Otherwise it is the address
// of a float, so the caller has to rule out zero first, as RefreshRange does.
float HParamMultiButton::AnswerValue(intptr_t answer) const {
  if (!m_converter || m_converter->IsIntValue()) return static_cast<float>(static_cast<int32_t>(answer));
  float v = 0;
  std::memcpy(&v, reinterpret_cast<const void*>(answer), sizeof v);
  return v;
}

void HParamMultiButton::RefreshRange() {
  // Losing the range is final here: once m_hasRange is cleared, later calls stop at this line and
  // the numbers keep their last state.
  if (!m_hasRange) return;
  const intptr_t minimum = Query(PQ_MINIMUM), maximum = Query(PQ_MAXIMUM);
  intptr_t value = Query(PQ_VALUE);
  if (UsesListValue(m_functionId)) value = Query(PQ_LIST_VALUE, 1);
  const intptr_t step = Query(PQ_STEP);
  const bool floats = m_converter && !m_converter->IsIntValue();
  // Float answers are pointers: a missing one gives no range rather than a read through none.
  if (step == 0 || (minimum == 0 && maximum == 0) || (floats && (minimum == 0 || maximum == 0 || value == 0))) {
    m_hasRange = false;
    return;
  }
  if (m_functionId == kFuncMask) {
    const uint16_t mask = static_cast<uint16_t>(value);
    // Finds the lowest set bit: 0x0008 gives 3 and 0x000C gives 2. An empty mask gives 0, the same
    // as a mask with bit 0 set.
    int32_t bit = 0;
    while (mask && !(mask & (1u << bit))) ++bit;
    m_value = static_cast<float>(mask ? bit : 0);
  } else {
    m_value = AnswerValue(value);
  }
  m_minimum = AnswerValue(minimum);
  m_maximum = AnswerValue(maximum);
  m_step = AnswerValue(step);
  // For float parameters the earlier test saw only the address of the step, so a step that is
  // itself zero, infinite or NaN is caught here, before the division.
  if (!(m_step != 0) || !std::isfinite(m_step)) {
    m_hasRange = false;
    return;
  }
  // Both ends count: 0 to 100 in steps of 5 gives 21. A partial last step is dropped, so 0 to 10
  // in steps of 4 gives 3.
  m_stepCount = CountOf((static_cast<double>(m_maximum) - m_minimum) / m_step + 1);
}

void HParamMultiButton::RefreshValue() {
  if (!m_converter) return;
  // SOFTKEY_ANY_SENDER names no single object to ask, so the item's own receiver answers then. If
  // the receiver is not registered, the old text stays.
  const int32_t receiver = m_receiverId == SOFTKEY_ANY_SENDER ? m_itemReceiver : m_receiverId;
  if (!IsObjectIdRegistered(receiver)) return;
  ShowValue(SendMail(receiver, m_itemMail, static_cast<uint16_t>(m_itemParamHigh * 256 + PQ_VALUE), 0));
}

void HParamMultiButton::ShowValue(intptr_t value) {
  // Cleared first, so that an early return or a missing converter leaves no outdated text on the
  // key.
  m_valueText.reset();
  if (m_functionId == IMG_TOUCH_DEPTH) {
    const auto* depths = reinterpret_cast<const float*>(SendMail(DEPTH_PARAMETER_ID, DepthMail::kDepthTable, PQ_VALUE, 0));
    // An index outside the table shows nothing rather than a value read past it.
    if (!depths || value < 0 || value >= kParamDepthTableLevels) {
      RepaintWidget();
      return;
    }
    // The depth arrives as a table index and is replaced by the table's depth, cut to an integer:
    // an entry of 15.5 goes to the converter as 15.
    value = static_cast<intptr_t>(depths[value]);
  } else if (UsesListValue(m_functionId)) {
    Query(PQ_LIST_VALUE, 1);
    // The caller's value is dropped for list functions; the text comes from this answer, not from
    // the query with data 1 before it.
    value = Query(PQ_LIST_VALUE);
  } else if (m_shownValueQuery != PQ_VALUE) {
    // A parameter that keeps a code answers what its key shows to a
    // question of its own.
    value = Query(m_shownValueQuery);
  }
  if (m_converter) m_valueText.reset(m_converter->Convert(value));
  RepaintWidget();
}

float HParamMultiButton::PositionFraction() const {
  if (!m_hasRange) return 0;
  if (std::strcmp(m_text ? m_text : "", Translate("B Steer")) == 0) {
    // Steering shows only its side: any negative value sits at 0 and any positive one at 1. Zero
    // falls through to the range, so -15 to 15 puts it at 0.5.
    if (m_value < 0) return 0;
    if (m_value > 0) return 1;
  }
  const float span = m_maximum - m_minimum;
  if (span == 0) return 0;
  return (m_value - m_minimum) / span;
}

bool HParamMultiButton::CaptionIs(const char* source) {
  return std::strcmp(Caption(), Translate(source)) == 0;
}

void HParamMultiButton::Step(int32_t action) {
  if (IsDisabled()) return;
  PostUiInput(m_functionId, UI_INC_DEC, action != 0 ? -1 : 1);
  Latch();
}

// Tries three meanings in order: a device command, which ignores the direction, then the parameter
// panel, then a plain step of +1 for direction 0 and -1 otherwise.
void HParamMultiButton::Press(int32_t direction) {
  if (IsDisabled()) return;
  for (const DeviceCommand& c : kDeviceCommands) {
    if (!CaptionIs(c.caption)) continue;
    SendMail(DELIVER_MANAGER_ID, c.mail, 2, 0);
    Latch();
    if (c.rereadsRange) {
      // Has to come before ShowValue, which is given the m_value read here.
      RefreshRange();
      ShowValue(static_cast<intptr_t>(m_value));
    } else {
      ShowValue(Query(PQ_VALUE));
    }
    return;
  }
  if (SoftKeyOption(SK_OPTION_TOUCH_SCREEN)) {
    for (const char* caption : kPanelCaptions) {
      if (!CaptionIs(caption)) continue;
      // The bar receives the key's address, and the press ends without a step or a latch.
      SendMail(SOFTKEY_BAR_ID, HBImageView::kSoftKeyBarMail, 0, reinterpret_cast<intptr_t>(this));
      return;
    }
  }
  PostUiInput(m_functionId, UI_INC_DEC, direction == 0 ? 1 : -1);
  Latch();
}

void HParamMultiButton::OnTouchDown(HMessage& mail) {
  const int32_t side = SideOf(PointerX(mail));
  PressAt(side, side);
  HButton::OnTouchDown(mail);
}

void HParamMultiButton::OnMouseEnter(HMessage& mail) {
  // The flag keeps a second enter from subscribing again, and OnMail acts on the close mail only
  // while it is set.
  if (!m_listening) m_listening = SubscribeMail(INPUT_MAIL_CLOSE2, SOFTKEY_ANY_SENDER);
  HMultiButtonElem::OnMouseEnter(mail);
}

void HParamMultiButton::OnMouseLeave() {
  if (m_listening) UnsubscribeMail(INPUT_MAIL_CLOSE2, SOFTKEY_ANY_SENDER);
  m_listening = false;
  HMultiButtonElem::OnMouseLeave();
}

void HParamMultiButton::OnMail(HMessage& record) {
  // The zero test keeps a key without a change notice from matching a mail with id 0. A matching
  // notice always ends here, but only a low byte of 'A' updates the key.
  if (m_notifyMail != 0 && record.mailId == m_notifyMail) {
    if ((record.param & 0xFF) == 'A') {
      RefreshRange();
      ShowValue(record.data);
      PublishMail(SK_MAIL_PUBLISH_CHANGE, 0, 0);
    }
    return;
  }
  if (record.mailId == INPUT_MAIL_CLOSE2 && m_listening) {
    const std::string last = HMultiButtonResManager::TakeLastApplicantName();
    for (const char* owner : {"Comment", "Picto", "Meas"})
      if (last == Translate(owner)) return;
    // One step down, as a right click.
    HMessage click(nullptr, 0, INPUT_MAIL_RIGHT_BUTTON, 0, 0);
    // One record serves both halves of the click, so its mail id has to be switched to the
    // button-up id before the second handler sees it.
    OnRButtonDown(click);
    EndPress();
    click.mailId = GM_RBUTTON_UP;
    OnRButtonUp(click);
    return;
  }
  HMultiButtonElem::OnMail(record);
}

void HParamMultiButton::OnBroadcast(HMessage& record) {
  if (record.mailId == INPUT_MAIL_KNOB_STEP) {
    const int32_t code = record.param & 0xFF;
    if (code == 2 || code == 3) {
      // On a plain key, knob code 2 steps up and code 3 steps down.
      Press(code == 2 ? 0 : 1);
      return;
    }
  }
  HMultiButtonElem::OnBroadcast(record);
}

void HParamMultiButton::GetSkinBitmapName(std::string& out) {
  // A latched key without a range has no position to draw, so it gets a picture chosen by the
  // number of visible rows. If the bar has no such picture, the base class decides.
  if (m_latched && !m_hasRange) {
    const bool twoRows = HMultiButtonResManager::VisibleRows() == 2;
    if (BarPictureName(out, twoRows ? "MainScreen_SoftKey_Normal_Background" : "MainScreen_SoftKey_Modify_Progress"))
      return;
  }
  HMultiButtonElem::GetSkinBitmapName(out);
}

HSwitchParamMultiButton::HSwitchParamMultiButton(int32_t functionId, const HParamToStr* converter, bool hasRange,
                                                 int32_t receiverId)
    : HParamMultiButton(functionId, converter, hasRange, receiverId) {
  // Set after the base constructor, so the blank replaces any earlier caption. Press then finds no
  // command or panel caption to match and goes on to the step, provided no translation is itself a
  // single blank.
  SetText(" ");
}
