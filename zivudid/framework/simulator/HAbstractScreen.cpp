#include "zivudid/framework/simulator/HAbstractScreen.h"

#include "zivudid/framework/simulator/HFrameDevice.h"

HFrameDeviceRegistry& GetFrameDeviceRegistry() {
  static HFrameDeviceRegistry registry;
  return registry;
}

HAbstractScreen::HAbstractScreen(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HObject(parent, id), m_x(x), m_y(y), m_width(width), m_height(height) {}

void HAbstractScreen::OnMail(HMessage& record) {
  if (record.mailId == SCREEN_MAIL_REPAINT_TICK) {
    Repaint();
    return;
  }
  if (record.mailId == SCREEN_MAIL_POINTER_ACTIVITY) {
    OnPointerActivity(record.data == 1);
    return;
  }
  // The widget under the cursor receives what the input managers route here.
  if (record.mailId == SCREEN_MAIL_ROUTE_POINTER) {
    if (auto* routed = reinterpret_cast<HMessage*>(record.data)) record.result = RouteMailA(*routed);
    return;
  }
  if (record.mailId >= SCREEN_MAIL_TOUCH_FIRST && record.mailId <= SCREEN_MAIL_TOUCH_LAST) {
    if (auto* routed = reinterpret_cast<HMessage*>(record.data)) record.result = RouteMailB(*routed);
    return;
  }
  HObject::OnMail(record);
}

void HAbstractScreen::Repaint() {
  if (m_invalid) ++m_repaints;
  m_invalid = false;
  if (HFrameDevice* device = GetFrameDeviceRegistry().Get(0)) device->Flush();
}
