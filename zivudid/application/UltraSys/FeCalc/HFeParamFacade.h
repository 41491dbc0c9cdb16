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
  // The current probe's transmit frequencies in MHz: three fundamental, then
  // three harmonic. The probe's data sets them when it is loaded.
  static constexpr int32_t kFrequencies = 6;
  static float GetFrequency(int32_t index) {
    return index >= 0 && index < kFrequencies ? s_frequencies[index] : 0.0f;
  }
  static void SetFrequency(int32_t index, float mhz) {
    if (index >= 0 && index < kFrequencies) s_frequencies[index] = mhz;
  }

 private:
  static inline bool s_probeSync = false;
  static inline float s_frequencies[kFrequencies] = {};
};
