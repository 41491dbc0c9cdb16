/*
 * Turns finger movement and four keys into commands for measuring. A touch on the pad records a
 * starting point, later moves send half the distance covered to the measurement layer, and lifting
 * the finger ends it. The rotation keys post knob events, the set key mails the layer, and the
 * escape key posts a UI function. A press on the title instead puts the panel in a moving state
 * that drags it within fixed bounds. The pad starts hidden, and one mail shows or hides it.
 */
#include "zivudid/application/Gui/TouchScreen/HMeasPanel.h"

#include "src/kernel/HInputQueues.h"
#include "zivudid/application/Gui/TouchScreen/HTouchButton.h"
#include "zivudid/component/imaging/views/HMenuFunctionItems.h"
#include "zivudid/component/measure/HMeasLayer.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HInputEventRing.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {
constexpr int32_t kMeasChildMails = 32;
constexpr int32_t kKnobEventType = 13, kKnobEventValue = 4097;
constexpr int32_t kLeaveFunction = MENU_FUNC_CLEAR;
constexpr int32_t kPanelTitleRole = 118;

// Both coordinates share one word, x in the low 16 bits and y in the next 16. The cast to int16_t
// restores the sign: data 0x0005FFFE gives x = -2 and y = 5.
int32_t PointX(const HMessage& m) { return static_cast<int16_t>(m.data & 0xFFFF); }
int32_t PointY(const HMessage& m) { return static_cast<int16_t>((m.data >> 16) & 0xFFFF); }
}  // namespace

// The bar takes its width from the panel, so the panel must have its final width before this call.
// The caption is translated once, here; ShowPanel sets it again.
HDialogTitle* MakeTouchPanelTitle(HWidget* panel, int32_t height, const char* caption, int32_t id) {
  auto* title = new HDialogTitle(panel, id, 0, 0, panel->GetWidth(), height);
  title->SetBorder(3, 1);
  title->SetText(Translate(caption));
  title->SetTextAlign(0, 1);
  title->SetCursorShape(3);
  title->SetBarColours(0x0B173A, 0x0C316C, HColorRoleLib::Instance().GetColor(kPanelTitleRole, 0));
  title->Show();
  return title;
}

HWidget* MakeMeasPanel(HObject* parent, int32_t id, int32_t x, int32_t y) { return new HMeasPanel(parent, id, x, y); }

HMeasPanel::HMeasPanel(HObject* parent, int32_t id, int32_t x, int32_t y)
    : HWidget(parent, id, 0, 0, Layout("MEAS_PANEL_WIDTH"), Layout("MEAS_PANEL_HEIGHT")) {
  MoveTo(x, y);
  SetBorder(3, 1);
  m_title = MakeTouchPanelTitle(this, 40, "Measure OP Panel");
  CreateChildMailQueue(kMeasChildMails);
  // Positions follow the size read from the layout: the rotation keys sit right below the 40-high
  // title, set and escape on the bottom edge.
  const int32_t w = GetWidth(), h = GetHeight();
  auto key = [this](int32_t keyId, const char* picture, int32_t kx, int32_t ky, int32_t kw, int32_t kh) {
    HTouchButton* b = CreateTouchKey(GetTouchCtrlFactory(), this, keyId, kx, ky, kw, kh);
    b->SetPictureName(picture);
    b->Show();
    return b;
  };
  m_rotateCwButton = key(MEAS_PANEL_ROTATE_UP, "Rotation", 0, 40, 40, 40);
  m_rotateCcwButton = key(MEAS_PANEL_ROTATE_DOWN, "Rotation_Anti", w - 40, 40, 40, 40);
  m_setButton = key(MEAS_PANEL_SET, "meas_set", 0, h - 45, 80, 45);
  m_escButton = key(MEAS_PANEL_ESC, "meas_esc", w - 80, h - 45, 80, 45);
  Hide();
}

HMeasPanel::~HMeasPanel() {
  delete m_title;
  delete m_setButton;
  delete m_escButton;
}

void HMeasPanel::ShowPanel() {
  // The language may have been loaded after the constructor ran, so the caption is translated anew
  // at each show.
  m_title->SetText(Translate("Measure OP Panel"));
  SetVisibleFlag(true);
  MoveToBack();  // the last sibling draws on top
  Show();
}

void HMeasPanel::HidePanel() {
  SetVisibleFlag(false);
  Hide();
}

void HMeasPanel::OnMail(HMessage& record) {
  if (record.mailId == 23891) {
    if (record.param != 0)
      ShowPanel();
    else
      HidePanel();
    return;
  }
  HWidget::OnMail(record);
}

void HMeasPanel::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK) {
    switch (record.senderId) {
      case MEAS_PANEL_ROTATE_UP:
      case MEAS_PANEL_ROTATE_DOWN:
        // One step of the measurement knob, as the control panel gives it.
        PostInputEvent(kKnobEventType, record.senderId == MEAS_PANEL_ROTATE_UP ? 1 : -1, kKnobEventValue, 0);
        break;
      case MEAS_PANEL_SET:
        // Confirm goes out before the move, as in OnTouchMove, but both carry zero data, so the
        // key itself adds no distance.
        SendMail(MEAS_LAYER_ID, MEAS_LAYER_MAIL_PAD_CONFIRM, 0, 0);
        SendMail(MEAS_LAYER_ID, MEAS_LAYER_MAIL_PAD_MOVE_FINE, 0, 0);
        break;
      case MEAS_PANEL_ESC:
        PostUiInput(kLeaveFunction, 2, 0);
        break;
      default:
        break;
    }
  }
  HWidget::OnChildMail(record);
}

void HMeasPanel::OnChildNotify(HChildMessage& record) {
  if ((record.mailId == WN_LEFT_PRESS || record.mailId == WN_TOUCH_PRESS) && record.senderId == MEAS_PANEL_TITLE) {
    const bool touch = record.mailId == WN_TOUCH_PRESS;
    // A drag begun by finger also needs m_movingByTouch, because OnTouchMove hands moves on to
    // HWidget only under that flag.
    SetState(new HGraphObjectEmulationMovingState(this, m_dragBounds, touch));
    if (touch) m_movingByTouch = true;
    return;
  }
  if (record.mailId == WN_LEFT_RELEASE || record.mailId == WN_TOUCH_RELEASE) return;
  HWidget::OnChildNotify(record);
}

void HMeasPanel::OnTouchDown(HMessage& mail) {
  HWidget::OnTouchDown(mail);
  m_padActive = true;
  m_lastX = PointX(mail);
  m_lastY = PointY(mail);
}

void HMeasPanel::OnTouchMove(HMessage& mail) {
  if (m_movingByTouch) HWidget::OnTouchMove(mail);
  const int32_t x = PointX(mail), y = PointY(mail);
  if (x == m_lastX && y == m_lastY) return;
  if (m_padActive) {
    // Half the finger's distance is sent, rounded toward zero: a move from (100, 80) to (107, 75)
    // gives dx = 3 and dy = -2, and a single pixel gives 0.
    const auto dx = static_cast<int16_t>((x - m_lastX) / 2), dy = static_cast<int16_t>((y - m_lastY) / 2);
    // Packed the way PointX and PointY unpack: dx 3 and dy -2 become 0xFFFE0003. Going through
    // uint16_t keeps the sign bits of a negative dx out of dy.
    const auto data = static_cast<intptr_t>(static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(dy)) << 16) |
                                                                 static_cast<uint16_t>(dx)));
    SendMail(MEAS_LAYER_ID, MEAS_LAYER_MAIL_PAD_CONFIRM, 0, data);
    SendMail(MEAS_LAYER_ID, MEAS_LAYER_MAIL_PAD_MOVE, 0, data);
  }
  // The point is kept even while the pad is inactive, so the next difference starts from the
  // latest position.
  m_lastX = x;
  m_lastY = y;
}

void HMeasPanel::OnPointerUp(HMessage& mail) {
  HWidget::OnPointerUp(mail);
  m_padActive = false;
  m_movingByTouch = false;
}
