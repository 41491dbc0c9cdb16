#include "zivudid/framework/widgets/HMenuSteering.h"

#include "src/kernel/HObject.h"
#include "src/kernel/HResManager.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"

namespace {

HCursorMoveStrategy* g_installed = nullptr;

}  // namespace

void MoveScreenPointer(int32_t x, int32_t y) {
  HObject sender;
  sender.SendMail(SCREEN_OBJECT_ID, RES_MAIL_CURSOR_POS, 0,
                  static_cast<intptr_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF)));
}

void HCursorMoveStrategy::MovePointer(int16_t x, int16_t y, int32_t, int32_t) { MoveScreenPointer(x, y); }

void HCursorMoveStrategy4::Restart(int16_t x, int16_t y) {
  for (int i = 0; i < 4; ++i) {
    m_x[i] = x;
    m_y[i] = y;
  }
}

int16_t HCursorMoveStrategy4::SmoothedY() const {
  // The mean in single precision, lifted by a quarter before truncation, as
  // the pointer always moved on this system.
  const float mean = static_cast<float>(m_y[0] + m_y[1] + m_y[2] + m_y[3]) * 0.25f;
  return static_cast<int16_t>(static_cast<double>(mean) + 0.25);
}

void HCursorMoveStrategy4::MovePointer(int16_t x, int16_t y, int32_t, int32_t) {
  for (int i = 0; i < 3; ++i) {
    m_x[i] = m_x[i + 1];
    m_y[i] = m_y[i + 1];
  }
  m_x[3] = x;
  m_y[3] = y;
  MoveScreenPointer(x, SmoothedY());
}

HCursorMoveStrategy4* GetSmoothingCursorStrategy() {
  static HCursorMoveStrategy4 strategy;
  return &strategy;
}

HCursorMoveStrategy* GetPlainCursorStrategy() {
  static HCursorMoveStrategy strategy;
  return &strategy;
}

HCursorMoveStrategy* GetInstalledCursorStrategy() { return g_installed; }
void InstallCursorStrategy(HCursorMoveStrategy* strategy) { g_installed = strategy; }

bool HMultiEncStepOnDispatchStrategy::Dispatch(HMessage& record) {
  auto* receiver = reinterpret_cast<HObject*>(record.receiver);
  const intptr_t count = record.data;
  if (!receiver || count <= 0) return false;
  record.data = 1;
  for (intptr_t i = 0; i < count; ++i) {
    receiver->OnBroadcast(record);
    receiver->SendMail(SCREEN_OBJECT_ID, SCREEN_MAIL_REPAINT_TICK, 0, 0);
  }
  return true;
}
