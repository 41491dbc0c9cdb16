#pragma once
// The door through which the rest of the system reaches the front-end
// computation. So far: the change bracket and the deferral of the table
// updates, forwarded to the calculator, and the facade's two flags.
#include <cstdint>

class HFeParamFacade {
 public:
  static void BeginParaChange();
  static void EndParaChange();
  static void BeginDeferredUpdates();
  static void EndDeferredUpdates();
  // While the wireless probe applies values it received, changes are not
  // echoed back to it.
  static void SetProbeSync(bool on) { s_probeSync = on; }
  static bool IsProbeSync() { return s_probeSync; }

 private:
  static inline bool s_probeSync = false;
};
