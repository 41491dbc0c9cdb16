#include "zivudid/peripheral/usb/ddk/CStDriveSignals.h"

#include "pal/HPALFactory.h"
#include "pal/HPALTypes.h"

void CStDriveSignals::Raise(int32_t kind) {
  if (kind < 0 || kind >= kKinds || IsClosed()) return;
  m_kinds[kind].Set();
}

int32_t CStDriveSignals::Wait(HOperationSystem::HEvent* wake) {
  using HOperationSystem::HWaitable;
  // The stop conditions first: the wait answers the lowest index signalled.
  HWaitable* objects[2 + kKinds];
  int32_t count = 0;
  objects[count++] = m_closed.GetWaitable();
  const int32_t stops = wake ? 2 : 1;
  if (wake) objects[count++] = wake->GetWaitable();
  for (HOperationSystem::HEvent& e : m_kinds) objects[count++] = e.GetWaitable();
  for (int32_t i = 0; i < count; ++i)
    if (!objects[i]) return -1;
  int32_t which = -1;
  if (HOperationSystem::WaitForObjects(objects, count, false, HOperationSystem::PAL_WAIT_FOREVER, &which) != 0)
    return -1;
  return which >= stops && which < count ? which - stops : -1;
}

void CStDriveSignals::Close() {
  m_isClosed = true;
  m_closed.Set();
}
