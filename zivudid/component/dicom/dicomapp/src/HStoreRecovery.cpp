/*
 * Runs a store operation and, when the error receiver flagged damage meanwhile, restarts the store
 * and repeats the operation a single time.
 */
#include "zivudid/component/dicom/dicomapp/src/HStoreRecovery.h"

bool IsStoreDamageCode(int32_t code) { return code == 10 || code == 11 || code == 14 || code == 26; }

bool HStoreRecovery::Run(const std::function<bool()>& operation, const std::function<bool()>& restart) {
  if (m_depth > 0 || m_restarting) return operation();
  // Damage noted in an earlier call is not this call's.
  m_damaged = false;
  ++m_depth;
  const bool ok = operation();
  --m_depth;
  // The flag decides, not the result: an operation that returned true is still repeated if damage
  // was noted while it ran.
  if (!m_damaged) return ok;
  m_damaged = false;
  m_restarting = true;
  ++m_recoveries;
  const bool restarted = restart();
  m_restarting = false;
  if (!restarted) return false;
  ++m_depth;
  const bool again = operation();
  --m_depth;
  return again;
}

void HStoreDamageNotify::OnError(int32_t code, const char* message, const char* sql) {
  HDBEventNotify::OnError(code, message, sql);
  if (m_recovery && IsStoreDamageCode(code)) m_recovery->NoteDamage();
}
