/*
 * Changes how many of a kind's fixed slots are in use, and applies clear, live and frozen states
 * to just those. A new count first clears the old set, then puts the new one to live, so no
 * partition carries a frozen state across a layout change.
 */
#include "zivudid/component/imaging/cine/HCineMemory.h"

#include <algorithm>

void HCineMemory::ClearAll() {
  for (int32_t i = 0; i < m_active; ++i) Slot(i)->ClearState();
  m_active = 0;
}

bool HCineMemory::SetPartitionCount(int32_t n) {
  if (n == m_active) return false;
  return ResizeCine(n);
}

// The other kinds' engine channels keep fixed places.
bool HCineMemory::ResizeCine(int32_t n) {
  SetActiveCount(n);
  return true;
}

void HCineMemory::SetActiveCount(int32_t n) {
  for (int32_t i = 0; i < m_active; ++i) Slot(i)->ClearState();
  m_active = std::clamp(n, 0, GetSlotCount());
  for (int32_t i = 0; i < m_active; ++i) Slot(i)->ResetToLive();
}

bool HCineMemory::AllLive() const {
  // With nothing in use the loop does not run and the answer is true.
  for (int32_t i = 0; i < m_active; ++i)
    if (!Slot(i)->IsLive()) return false;
  return true;
}

void HCineMemory::FreezeAll() {
  for (int32_t i = 0; i < m_active; ++i) Slot(i)->Freeze();
}

HCinePartition* HCineMemory::GetPartition(int32_t index) const {
  return index >= 0 && index < m_active ? Slot(index) : nullptr;
}

bool HBCCineMemory::ResizeCine(int32_t n) {
  SetActiveCount(n);
  // The clamped count goes to the engine, not n: a request for 6 divides the channels among 4.
  HCineInterface::GetInstance().DivideBcChannels(GetActiveCount());
  return true;
}
