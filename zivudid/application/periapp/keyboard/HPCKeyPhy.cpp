#include "zivudid/application/periapp/keyboard/HPCKeyPhy.h"

#include "src/kernel/HInterrupt.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/periapp/keyboard/HPortNotify.h"

HPCKeyPhy& HPCKeyPhy::Instance() {
  static HPCKeyPhy port;
  return port;
}

HPCKeyPhy::HPCKeyPhy() {
  HMultiFunDev::Instance().SetKeyboardReceiver(
      [this](const uint8_t* bytes, int32_t count) { DeliverAux(bytes, count); });
}

HPCKeyPhy::~HPCKeyPhy() { HMultiFunDev::Instance().SetKeyboardReceiver(nullptr); }

void HPCKeyPhy::DeliverAux(const uint8_t* bytes, int32_t count) {
  {
    HOperationSystem::HLockGuard g(m_auxLock);
    for (int32_t i = 0; i < count && !m_aux.IsFull(); ++i) m_aux.Push(bytes[i]);
  }
  NotifyPortData(0);
}

int32_t HPCKeyPhy::DrainAux(uint8_t* out, int32_t capacity) {
  HOperationSystem::HLockGuard g(m_auxLock);
  int32_t copied = 0;
  uint8_t b;
  while (m_aux.Pop(b))
    if (out && copied < capacity) out[copied++] = b;
  return copied;
}
