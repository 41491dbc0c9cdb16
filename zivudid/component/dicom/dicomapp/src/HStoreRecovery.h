#pragma once
// What the DICOM stores with a working database (the worklist, the
// query/retrieve answers) do when that database meets damage while they
// run: its error receiver notes the damage (an I/O error, a corrupt file,
// one that cannot be opened, or no database; a refused statement is none),
// and once the failing operation has returned, the store starts over from
// its saved copy and runs the operation once more. Never from inside a
// start-over, and an operation called from within another is left to the
// outer one.
#include <cstdint>
#include <functional>

#include "zivudid/component/patient/database/HDBEventNotify.h"

bool IsStoreDamageCode(int32_t code);

class HStoreRecovery {
 public:
  // restart: a fresh working database filled from the saved copy; false
  // when none could be opened.
  bool Run(const std::function<bool()>& operation, const std::function<bool()>& restart);
  void NoteDamage() { m_damaged = true; }
  // How often damage made the store start over.
  int32_t Recoveries() const { return m_recoveries; }

 private:
  int32_t m_depth = 0;
  bool m_damaged = false;
  bool m_restarting = false;
  int32_t m_recoveries = 0;
};

// A working database's receiver of errors: it logs as every database's
// does and notes damage with the store's recovery.
class HStoreDamageNotify : public HDBEventNotify {
 public:
  explicit HStoreDamageNotify(HStoreRecovery* recovery) : m_recovery(recovery) {}
  void OnError(int32_t code, const char* message, const char* sql) override;

 private:
  HStoreRecovery* m_recovery;
};
