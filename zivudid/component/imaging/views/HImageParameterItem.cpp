#include "zivudid/component/imaging/views/HImageParameterItem.h"

#include "src/kernel/HDeviceMails.h"
#include "src/kernel/HInputMails.h"
#include "src/kernel/HInputQueues.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/arch/HWlanProbeKeys.h"
#include "zivudid/framework/simulator/HPainter.h"

namespace {
constexpr uint16_t kClaimTag = 0;
constexpr int32_t kClaimPriority = RES_DEFAULT_PRIORITY;
constexpr uint16_t kKnobUp = 2;
}  // namespace

HImageParameterItem::HImageParameterItem(HObject* parent, int32_t id, const HValueItemLayout& layout,
                                         int32_t functionId)
    : HValueItem(parent, id, layout),
      m_encoder(new HMultiEncoderResApplicant(this, KNOB_MANAGER_ID)),
      m_mouse(new HMouseResApplicant(this, MOUSE_MANAGER_ID)),
      m_touch(new HTouchScreenResApplicant(this, TOUCH_MANAGER_ID)),
      m_functionId(functionId) {
  ApplyLayout(layout);
  SetCursorShape(kRowCursorShape);
}

HImageParameterItem::~HImageParameterItem() {
  if (IsAdjusting()) {
    m_encoder->Release(RES_TAG_ANY);
    m_mouse->Release(RES_TAG_ANY);
  }
  delete m_encoder;
  delete m_mouse;
  delete m_touch;
  delete m_timer;
}

void HImageParameterItem::ApplyLayout(const HValueItemLayout& layout) {
  m_normalFore = layout.foreColor;
  m_normalBack = layout.backColor;
  m_highlightFore = layout.highlightColor;
  m_activeFore = layout.activeForeColor;
  m_activeBack = layout.activeBackColor;
  HValueItem::ApplyLayout(layout);
  if (m_adjustingLook)
    SetAdjustingColors();
  else
    SetNormalColors();
}

bool HImageParameterItem::IsAdjusting() const { return m_encoder->Query(RES_TAG_ANY) != 0; }
bool HImageParameterItem::HoldsMouse() const { return m_mouse->Query(RES_TAG_ANY) != 0; }
bool HImageParameterItem::HoldsTouch() const { return m_touch->Query(RES_TAG_ANY) != 0; }

void HImageParameterItem::SetHighlighted(bool flag) {
  m_highlighted = flag;
  if (flag)
    SetFontColor(m_highlightFore);
  else
    SetFontColor(IsAdjusting() ? m_activeFore : m_normalFore);
  if (IsShown()) Draw();
}

void HImageParameterItem::SetAdjustingColors() {
  m_adjustingLook = true;
  m_backColor = m_activeBack;
  SetFontColor(m_highlighted ? m_highlightFore : m_activeFore);
  if (IsShown()) Draw();
}

void HImageParameterItem::SetNormalColors() {
  m_adjustingLook = false;
  m_backColor = m_normalBack;
  SetFontColor(m_highlighted ? m_highlightFore : m_normalFore);
  if (IsShown()) Draw();
}

void HImageParameterItem::ArmTimer() {
  if (!m_timer) m_timer = new HAdjustingTimer(this);
  m_timer->Arm();
}

void HImageParameterItem::DropTimer() {
  delete m_timer;
  m_timer = nullptr;
}

void HImageParameterItem::BeginAdjust() {
  if (m_encoder->Query(RES_TAG_ANY) != 2) {
    m_encoder->Apply(kClaimTag, kClaimPriority, nullptr, nullptr);
    if (m_encoder->Query(RES_TAG_ANY) == 2) {
      // The trackball stays with the row, and the cursor where it was.
      m_mouse->Apply(true, false, kClaimTag, kClaimPriority, true, nullptr, false, nullptr, 0);
      if (m_mouse->Query(RES_TAG_ANY) == 2) {
        int32_t cursorWidth = 0, cursorHeight = 0;
        GetMouseInfo(m_savedCursorX, m_savedCursorY, cursorWidth, cursorHeight);
      } else {
        m_mouse->Release(RES_TAG_ANY);
        m_encoder->Release(RES_TAG_ANY);
      }
    } else {
      m_encoder->Release(RES_TAG_ANY);
    }
  }
  if (IsAdjusting()) {
    SetAdjustingColors();
    ArmTimer();
  }
}

void HImageParameterItem::EndAdjust() {
  // Giving the resources back can come back here (a lost resource).
  if (m_ending) return;
  m_ending = true;
  if (HoldsMouse()) m_mouse->SetCursorPosition(m_savedCursorX, m_savedCursorY, kClaimTag);
  m_encoder->Release(RES_TAG_ANY);
  m_mouse->Release(RES_TAG_ANY);
  SetNormalColors();
  m_ending = false;
  // Last: the timer may be what called.
  DropTimer();
}

void HImageParameterItem::BeginTouchAdjust(const HMessage& pointer) {
  if (m_touch->Apply(true, false, kClaimTag, kClaimPriority, true, nullptr, false, nullptr, 0) == 1) {
    SetAdjustingColors();
    ArmTimer();
  }
  m_touchDownY = PointerY(pointer);
}

void HImageParameterItem::SendStep(int32_t direction) {
  if (m_functionId == kNoFunction) return;
  HFuncItem item;
  GetFuncItemCatalog().Find(item, m_functionId);
  if (item.id == FUNC_ITEM_NOT_FOUND) return;
  HProbeKeyRecord step{m_functionId, direction, UI_INC_DEC};
  SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_PARAMETER, WLAN_PROBE_KEY_CODE, reinterpret_cast<intptr_t>(&step));
}

void HImageParameterItem::StepByEncoder(const HMessage& knob) {
  SendStep(knob.param == kKnobUp ? 1 : -1);
}

void HImageParameterItem::StepByTouch(const HMessage& move) {
  const auto d = static_cast<int16_t>(PointerY(move) - m_touchDownY);
  if (d >= kTouchStepDown)
    SendStep(1);
  else if (d < kTouchStepUp)
    SendStep(-1);
}

void HImageParameterItem::SetAdjustable(bool live) {
  if (!live) EndAdjust();
  SetMouseTransparent(!live);
}

void HImageParameterItem::PassToParent(HMessage& mail) {
  HUnownedInput input{this, &mail};
  NotifyParent(kUnownedInputNotice, 0, reinterpret_cast<intptr_t>(&input));
}

void HImageParameterItem::OnBroadcast(HMessage& record) {
  if (record.mailId != INPUT_MAIL_KNOB_STEP) {
    HValueItem::OnBroadcast(record);
    return;
  }
  if (IsAdjusting())
    StepByEncoder(record);
  else
    PassToParent(record);
}

void HImageParameterItem::OnMail(HMessage& record) {
  if (record.mailId == RES_MAIL_LOST) {
    if (record.data == KNOB_MANAGER_ID) EndAdjust();
    return;
  }
  HValueItem::OnMail(record);
}

void HImageParameterItem::DelegateCallA(intptr_t object, intptr_t a, intptr_t b) {
  HValueItem::DelegateCallA(object, a, b);
  EndAdjust();
}

void HImageParameterItem::OnLButtonDown(HMessage&) {
  if (IsAdjusting())
    EndAdjust();
  else
    BeginAdjust();
}

void HImageParameterItem::OnMouseMove(HMessage& mail) {
  if (HoldsMouse()) m_mouse->ApplySimple(PointerX(mail), PointerY(mail), kClaimTag);
  HValueItem::OnMouseMove(mail);
}

void HImageParameterItem::OnMouseEnter(HMessage& mail) {
  HValueItem::OnMouseEnter(mail);
  m_bordered = true;
  if (IsShown()) Draw();
}

void HImageParameterItem::OnMouseLeave() {
  HValueItem::OnMouseLeave();
  m_bordered = false;
  if (IsShown()) Draw();
}

void HImageParameterItem::OnTouchDown(HMessage& mail) {
  HValueItem::OnTouchDown(mail);
  BeginTouchAdjust(mail);
}

void HImageParameterItem::OnTouchMove(HMessage& mail) {
  if (HoldsTouch())
    StepByTouch(mail);
  else
    PassToParent(mail);
}

void HImageParameterItem::OnPointerUp(HMessage& mail) {
  HValueItem::OnPointerUp(mail);
  SetNormalColors();
  DropTimer();
  m_touch->Release(RES_TAG_ANY);
}

void HImageParameterItem::Paint(HPainter& painter) {
  const int32_t right = GetWidth() - 1, bottom = GetHeight() - 1;
  if (m_adjustingLook) {
    painter.SetBackColor(m_backColor);
    painter.FillRect(0, 0, right, bottom);
  }
  if (m_bordered) {
    painter.SetColor(GetFontColor());
    painter.DrawRect(0, 0, right, bottom);
  }
  HValueItem::Paint(painter);
}
