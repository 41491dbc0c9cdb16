/*
 * Shows an enlarged body mark with a probe marker over it and lets the user turn or drag the
 * marker. The body mark control on the image announces itself by mail and is remembered but not
 * owned, so its pointer is dropped when the control reports that it is going. Turns and drags are
 * posted to that control, and its position and direction mails set the marker here. Idle ticks run
 * only while the panel is shown and hide it after a time without use.
 */
#include "zivudid/application/Gui/TouchScreen/HBodyMarkPanel.h"

#include <algorithm>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/Gui/HZoomScrnPic.h"
#include "zivudid/application/Gui/TouchScreen/HMeasPanel.h"
#include "zivudid/application/Gui/TouchScreen/HTouchButton.h"
#include "zivudid/application/Gui/TouchScreen/HTouchManager.h"
#include "zivudid/component/patient/annotation/HBodyMark.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {
constexpr int32_t kMarkChildMails = 32;
// Paces a held rotation button, counted in tick mails. The first repeat comes with the 21st mail;
// the count then falls back to 18, so further repeats come with every third one.
constexpr int32_t kRepeatAfter = 20, kRepeatBackTo = 18;
constexpr int32_t kMarkerBottomGap = 10;

// The cast to 16 bits keeps the sign: 0xFFFB is -5, not 65531.
int32_t MarkX(const HMessage& m) { return static_cast<int16_t>(m.data & 0xFFFF); }
int32_t MarkY(const HMessage& m) { return static_cast<int16_t>((m.data >> 16) & 0xFFFF); }
}  // namespace

HWidget* MakeBodyMarkPanel(HObject* parent, int32_t id, int32_t x, int32_t y) {
  return new HBodyMarkPanel(parent, id, x, y);
}

HBodyMarkPanel::HBodyMarkPanel(HObject* parent, int32_t id, int32_t x, int32_t y)
    : HWidget(parent, id, 0, 0, Layout("BODYMARK_PANEL_WIDTH"), Layout("BODYMARK_PANEL_HEIGHT")) {
  SetBorder(3, 1);
  m_title = MakeTouchPanelTitle(this, kTitleHeight, "Body Mark");
  CreateChildMailQueue(kMarkChildMails);
  if (const char* folder = HEnvironmentConfig::Instance().GetValue("BMKDATAPATH_VET"))
    HIconLib::Instance().ScanFolder(folder);
  const int32_t w = GetWidth(), h = GetHeight();
  auto key = [this](int32_t keyId, const char* picture, int32_t kx, int32_t ky) {
    HTouchButton* b = CreateTouchKey(GetTouchCtrlFactory(), this, keyId, kx, ky, 40, 40);
    b->SetPictureName(picture);
    b->Show();
    return b;
  };
  m_rotateCwButton = key(BODYMARK_PANEL_ROTATE_CW, "Rotation", 0, h - 40);
  m_rotateCcwButton = key(BODYMARK_PANEL_ROTATE_CCW, "Rotation_Anti", w - 40, h - 40);
  m_exitButton = key(BODYMARK_PANEL_CLOSE, "Rotation_exit", w - 40, 0);
  // The last two numbers are edges, not a size: the picture is w - 6 wide and ends a title's
  // height above the bottom. It stays empty until SetBodyMark.
  m_picture = new HZoomScrnPic(this, -1, 2, kTitleHeight, w - 4, h - kTitleHeight, nullptr);
  m_picture->SetMouseTransparent(true);  // presses are the panel's, for dragging the marker
  m_picture->Show();
  m_probeMark = new HBodyMarkProbeCtrl(this, BODYMARK_PANEL_MARKER, 0, kTitleHeight, 0);
  m_probeMark->SetColor(kMarkerColour);
  MoveTo(x, y);
  Hide();
}

HBodyMarkPanel::~HBodyMarkPanel() {
  SetTicking(m_tickSubscribed, false);
  delete m_title;
  delete m_rotateCwButton;
  delete m_rotateCcwButton;
  delete m_exitButton;
  delete m_probeMark;
  delete m_picture;
}

// True only while a control has announced itself and its mark is visible. Code that uses
// m_bodyMarkCtrl checks this first, as the pointer may be null.
bool HBodyMarkPanel::BodyMarkValid() const { return m_bodyMarkCtrl && m_bodyMarkCtrl->IsBodyMarkVisible(); }

void HBodyMarkPanel::SetBodyMark(int32_t id) {
  const auto* def = dynamic_cast<const HBodyMarkDefStd*>(HBodyMarkDefPool::Instance().Find(id));
  // An unknown id, or a definition of another kind, gives null and so an empty picture.
  m_pictureName = def ? def->PictureFile() : nullptr;
  m_picture->SetSource(m_pictureName ? HIconLib::Instance().GetIcon(m_pictureName, true) : nullptr);
  Invalidate();
}

void HBodyMarkPanel::ShowPanel() {
  m_title->SetText(Translate("Body Mark"));
  if (BodyMarkValid()) {
    int32_t px = 0, py = 0, bx = 0, by = 0;
    m_bodyMarkCtrl->GetProbePosition(px, py);
    m_bodyMarkCtrl->GetBodyMarkPosition(bx, by);
    // The panel shows the mark at four times its size: a probe at (30, 20) on a mark at (10, 5)
    // puts the marker at (80, 60) plus the title's height.
    m_probeMark->MoveTo(4 * (px - bx), 4 * (py - by) + kTitleHeight);
    m_probeMark->SetDirection(m_bodyMarkCtrl->GetProbeDirection());
    m_probeMark->SetColor(kMarkerColour);
    m_probeMark->SetVisibleFlag(true);
    m_probeMark->Show();
  } else {
    // Without a valid mark the panel still opens with its picture, but has no marker to drag.
    m_probeMark->SetVisibleFlag(false);
    m_probeMark->Hide();
  }
  SetVisibleFlag(true);
  MoveToBack();  // the last sibling draws on top
  Show();
  SetTicking(m_tickSubscribed, true);
  m_idleTicks = 0;
}

void HBodyMarkPanel::HidePanel() {
  SetVisibleFlag(false);
  Hide();
  SetTicking(m_tickSubscribed, false);
  m_idleTicks = 0;
}

// Only asks the control for a turn. The marker itself is turned by the direction mail, or when the
// panel is next shown.
void HBodyMarkPanel::Turn(int32_t button) {
  if (!BodyMarkValid()) return;
  PostMail(m_bodyMarkCtrl->GetObjectId(), INPUT_MAIL_KNOB_STEP, button == BODYMARK_PANEL_ROTATE_CW ? 2 : 3, 1);
}

void HBodyMarkPanel::PressRotation(int32_t button, bool byTouch) {
  Turn(button);
  // A held mouse button repeats; a touch gives single steps.
  m_rotating = byTouch ? 0 : (button == BODYMARK_PANEL_ROTATE_CW ? 1 : 2);
  m_repeatCount = 0;
  m_idleTicks = 0;
}

void HBodyMarkPanel::OnMail(HMessage& record) {
  switch (record.mailId) {
    case LOOP_MAIL_IDLE_TICKS:
      if (m_rotating == 1 || m_rotating == 2) {
        ++m_repeatCount;
        // A held button counts as use, so the panel does not hide under it.
        m_idleTicks = 0;
        if (m_repeatCount > kRepeatAfter) {
          m_repeatCount = kRepeatBackTo;
          Turn(m_rotating == 1 ? BODYMARK_PANEL_ROTATE_CW : BODYMARK_PANEL_ROTATE_CCW);
        }
      }
      m_idleTicks += static_cast<int32_t>(record.data);
      if (m_idleTicks > kIdleHideTicks) HidePanel();
      return;
    case TOUCH_MAIL_BODYMARK_PANEL:
      // The control announces itself with its own address; the touch
      // manager passes on show (with the body mark's id) and hide.
      if (record.param == BODYMARK_TOUCH_PANEL_MARK_GONE) {
        // A mark that goes takes the panel with it, if the panel shows it.
        if (record.data == reinterpret_cast<intptr_t>(m_bodyMarkCtrl)) {
          // The pointer is only compared, never followed, since the control is on its way out.
          // Clearing it makes BodyMarkValid false from here on.
          m_bodyMarkCtrl = nullptr;
          HidePanel();
        }
      } else if (record.sender && record.data == reinterpret_cast<intptr_t>(record.sender)) {
        // This test comes after the one for a mark that goes, whose data is the control's address
        // as well. A sender of another class leaves the pointer null.
        m_bodyMarkCtrl = dynamic_cast<HBodyMarkCtrl*>(record.sender);
      } else if (record.param != 0) {
        SetBodyMark(static_cast<int32_t>(record.data));
        ShowPanel();
      } else {
        HidePanel();
      }
      return;
    case BODYMARK_MAIL_MARKER_AT:
      if (!BodyMarkValid()) return;
      // Here x comes in the parameter and y in the low half of the data.
      m_probeMark->MoveTo(record.param, static_cast<int32_t>(record.data & 0xFFFF));
      m_idleTicks = 0;
      return;
    case BODYMARK_PANEL_MAIL_DIRECTION:
      if (!BodyMarkValid()) return;
      m_probeMark->SetDirection(record.param);
      m_probeMark->SetColor(kMarkerColour);
      m_idleTicks = 0;
      return;
    default:
      HWidget::OnMail(record);
  }
}

void HBodyMarkPanel::OnChildMail(HChildMessage& record) {
  const bool rotation = record.senderId == BODYMARK_PANEL_ROTATE_CW || record.senderId == BODYMARK_PANEL_ROTATE_CCW;
  if (rotation && (record.mailId == WN_LEFT_PRESS || record.mailId == WN_TOUCH_PRESS)) {
    PressRotation(record.senderId, record.mailId == WN_TOUCH_PRESS);
    return;
  }
  if (rotation && record.mailId == WN_TOUCH_HOLD) {
    // Repeats of a held touch come from these hold mails, one turn each; the tick repeat is off
    // for touches.
    m_idleTicks = 0;
    Turn(record.senderId);
    return;
  }
  if (record.mailId == WN_LEFT_RELEASE || record.mailId == WN_TOUCH_RELEASE) {
    if (rotation) {
      m_rotating = 0;
      m_idleTicks = 0;
      return;
    }
    // The panel closes on the release, not on the press.
    if (record.senderId == BODYMARK_PANEL_CLOSE) {
      HidePanel();
      return;
    }
  }
  HWidget::OnChildMail(record);
}

// Shared by mouse and touch. It works in steps from the last pointer position, so a press must
// have set m_lastX and m_lastY first.
void HBodyMarkPanel::DragTo(int32_t x, int32_t y) {
  int32_t dx = x - m_lastX, dy = y - m_lastY;
  // Done before the drag check: merely moving the pointer over the panel keeps it open.
  m_idleTicks = 0;
  if (!m_dragging) return;
  // The marker's bottom stays at least 10 pixels above the panel's bottom.
  const int32_t lowest = GetY() + GetHeight() - kMarkerBottomGap - m_probeMark->GetHeight();
  // With the limit at 470 and the marker at 465, a step of 12 is cut to 5. A marker already below
  // the limit gets a negative step and is pushed back up.
  dy = std::min(dy, lowest - m_probeMark->GetY());
  // dy goes in the high half and dx in the low. The 16-bit casts keep a negative dx out of dy's
  // half: dx = -3 with dy = 5 gives 0x0005FFFD.
  HMessage move(this, reinterpret_cast<intptr_t>(m_probeMark), BODYMARK_MAIL_MARKER_MOVE, 0,
                static_cast<intptr_t>(static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(dy)) << 16) |
                                                           static_cast<uint16_t>(dx))));
  // Called directly and not posted, because the marker's new position is read just below.
  m_probeMark->OnMail(move);
  if (BodyMarkValid()) {
    const int32_t mx = m_probeMark->GetX() - GetX(), my = m_probeMark->GetY() - GetY();
    // Back to the mark's own scale, measured from the picture's corner: mx = 82 gives (82 - 2) / 4
    // = 20.
    const auto bx = static_cast<uint16_t>((mx - 2) / 4), by = static_cast<uint16_t>((my - kTitleHeight) / 4);
    // The halves are the other way round from the move mail above: x is high, y is low.
    PostMail(m_bodyMarkCtrl->GetObjectId(), BODYMARK_MAIL_MARKER_AT, 0,
             static_cast<intptr_t>(static_cast<int32_t>((static_cast<uint32_t>(bx) << 16) | by)));
  }
  // The full pointer position is kept even when dy was cut, so the marker moves up again as soon
  // as the pointer turns back.
  m_lastX = x;
  m_lastY = y;
}

void HBodyMarkPanel::OnLButtonDown(HMessage& mail) {
  m_dragging = true;
  m_lastX = MarkX(mail);
  m_lastY = MarkY(mail);
  HWidget::OnLButtonDown(mail);
}

void HBodyMarkPanel::OnMouseMove(HMessage& mail) {
  DragTo(MarkX(mail), MarkY(mail));
  HWidget::OnMouseMove(mail);
}

void HBodyMarkPanel::OnLButtonUp(HMessage& mail) {
  m_dragging = false;
  HWidget::OnLButtonUp(mail);
}

void HBodyMarkPanel::OnMouseLeave() {
  // Leaving the panel ends the drag; coming back with the button still held does not resume it.
  m_dragging = false;
  HWidget::OnMouseLeave();
}

void HBodyMarkPanel::OnTouchDown(HMessage& mail) {
  HWidget::OnTouchDown(mail);
  m_dragging = true;
  m_lastX = MarkX(mail);
  m_lastY = MarkY(mail);
}

void HBodyMarkPanel::OnTouchMove(HMessage& mail) { DragTo(MarkX(mail), MarkY(mail)); }

void HBodyMarkPanel::OnPointerUp(HMessage& mail) {
  m_dragging = false;
  HWidget::OnPointerUp(mail);
}
