/*
 * Keeps a zoom level from 0 to 2 and turns it into the rectangle the display presents. Step and
 * Reset change the level first, then run ComputeLevel, Present and SendKeyState in that order,
 * because Present reads the rectangle and SendKeyState the level.
 */
#include "zivudid/application/HScreenZoomCtrl.h"

#include "src/kernel/HMail.h"
#include "zivudid/application/Gui/HSoftKeyIds.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

void SetDisplaySourceRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (HDisplayDevice* display = GetDisplayDevice(0)) {
    const HRect r(left, top, right, bottom);
    display->SetSourceRect(&r);
  }
}

HScreenZoomCtrl::HScreenZoomCtrl(HObject* parent) : HObject(parent, SCREEN_ZOOM_ID) {
  // The level is still 0, so this only fills m_rect, and Reset below only sends the key state;
  // nothing is presented yet.
  ComputeLevel();
  SendMail(SOFTKEY_BAR_ID, SK_MAIL_ZOOM, 1, 0);
  Reset();
  SubscribeMail(ZOOM_MAIL_RESET, ANY_SENDER);
}

HScreenZoomCtrl::~HScreenZoomCtrl() { UnsubscribeMail(ZOOM_MAIL_RESET, ANY_SENDER); }

void HScreenZoomCtrl::OnMail(HMessage& record) {
  switch (record.mailId) {
    case ZOOM_MAIL_STEP:
      Step();
      return;
    case ZOOM_MAIL_RESET:
      if (m_level != 0) Reset();
      return;
    default:
      HObject::OnMail(record);
  }
}

void HScreenZoomCtrl::ComputeLevel() {
  int32_t left, top, right, bottom;
  switch (m_level) {
    case 1:
      left = Layout("IMAGE_SAVE_AREA_800_600_POSI_X");
      top = Layout("IMAGE_SAVE_AREA_800_600_POSI_Y");
      // Multiplying before dividing keeps the ratio: 600 * 1368 / 768 gives 1068, so the width is
      // 1118. Dividing first would give 600.
      right = left + 600 * 1368 / 768 + 50;
      bottom = top + 600;
      break;
    case 2:
      left = Layout("IMAGE_SAVE_AREA_640_480_POSI_X");
      top = Layout("IMAGE_SAVE_AREA_640_480_POSI_Y");
      right = left + Layout("IMAGE_AREA_WIDTH") + 150;
      bottom = top + Layout("IMAGE_AREA_HEIGHT") + 20;
      break;
    default:
      left = Layout("IMAGE_SAVE_AREA_1024_768_POSI_X");
      top = Layout("IMAGE_SAVE_AREA_1024_768_POSI_Y");
      right = left + 1368;
      bottom = top + 768;
      break;
  }
  m_rect = HRect(left, top, right, bottom);
  if (m_level == 0) return;
  // The multi-button bar scales into the zoomed region.
  HRect bar(left, top, right + 1, bottom + 1);
  // The address of a local is sent, so it is valid only until this method returns.
  SendMail(SOFTKEY_BAR_ID, SK_MAIL_ZOOM, 0, reinterpret_cast<intptr_t>(&bar));
}

void HScreenZoomCtrl::Present() {
  SetDisplaySourceRect(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
  HMsgManager* app = HMsgManager::Instance();
  if (HAbstractScreen* screen = app ? app->GetScreen() : nullptr) screen->RedisplayScreen();
  SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_REPAINT_TICK, 0, 0);
}

void HScreenZoomCtrl::SendKeyState() {
  // Count 1 in the low byte, the state flag in the high byte.
  static const int32_t kItems[] = {ZOOM_KEY_ITEM};
  // 257 is 0x0101, count 1 with the flag set, at level 0; levels 1 and 2 send 1, the flag clear.
  SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, m_level == 0 ? 257 : 1, reinterpret_cast<intptr_t>(kItems));
}

void HScreenZoomCtrl::Step() {
  m_level = (m_level + 1) % 3;
  // Levels run 0, 1, 2, 0. ComputeLevel sends the bar nothing at level 0, so its mail goes out
  // here; clearing the flag makes the next step ask for the printer mode again.
  if (m_level == 0) {
    m_printerPrepared = false;
    SendMail(SOFTKEY_BAR_ID, SK_MAIL_ZOOM, 1, 0);
  } else if (!m_printerPrepared) {
    PreparePrinter();
  }
  ComputeLevel();
  Present();
  SendKeyState();
}

void HScreenZoomCtrl::Reset() {
  if (m_level != 0) {
    m_level = 0;
    ComputeLevel();
    SendMail(SOFTKEY_BAR_ID, SK_MAIL_ZOOM, 1, 0);
    Present();
  }
  SendKeyState();
}

void HScreenZoomCtrl::PreparePrinter() {
  m_printerPrepared = true;
  // The receiver gets the address of m_printerMode to write the mode into. Mode 4, for example,
  // then selects area 5; a mode outside 0 to 5 leaves the print area alone.
  SendMail(PRINTER_STORE_ID, MAIL_PERI_VIDEO_OUTPUT, 0, reinterpret_cast<intptr_t>(&m_printerMode));
  int32_t area = 0;
  if (m_printerMode >= 0 && m_printerMode <= 2)
    area = 2;
  else if (m_printerMode >= 3 && m_printerMode <= 5)
    area = 5;
  else
    return;
  // The record's first value is its print-area mode.
  SetVideoPrintMode(this, area);
}
