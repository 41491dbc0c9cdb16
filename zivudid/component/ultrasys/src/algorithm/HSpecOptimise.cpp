/*
 * Passes the newest proposal between threads through one slot: Put overwrites it, Take copies it
 * out and empties the slot, and one mutex covers proposal and flag together.
 */
#include "zivudid/component/ultrasys/src/algorithm/HSpecOptimise.h"

HSpecOptimiseBox& HSpecOptimiseBox::GetInstance() {
  static HSpecOptimiseBox box;
  return box;
}

void HSpecOptimiseBox::Put(const HSpecOptimiseProposal& proposal) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_proposal = proposal;
  m_full = true;
}

bool HSpecOptimiseBox::Take(HSpecOptimiseProposal& proposal) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_full) return false;
  proposal = m_proposal;
  m_full = false;
  return true;
}

void HSpecOptimiseBox::Clear() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_full = false;
}
