#pragma once
// The door through which the rest of the system reaches the front-end
// computation. So far: the change bracket and the deferral of the table
// updates, forwarded to the calculator, the probe, slot and exam the front
// end is set up for, its frozen state, and the facade's two flags.
#include <cstdint>

class HFeParamFacade {
 public:
  static void BeginParaChange();
  static void EndParaChange();
  static void BeginDeferredUpdates();
  static void EndDeferredUpdates();

  // Made with the imaging root: the calculator exists and the front end is
  // held (one bracket level of its own) until the start-up probe is live.
  static void InitParamBlock();
  // Freezing opens a bracket level (scanning stops); a thaw only marks the
  // state: the caller's closes restart the front end.
  static void SetFrozen(bool frozen);
  static bool IsFrozen() { return s_frozen; }
  // Answers the slot's own value; the probes here have none (0).
  static int32_t SetProbeSlot(int32_t slot);
  static int32_t GetProbeSlot() { return s_slot; }
  // The probe's block set is selected in the probe data store and its tables
  // computed; the registers go out when the bracket closes. False when the
  // store has no data for the probe.
  static bool SetProbeAndExam(int32_t probeId, int32_t examCode);
  // A probe change alone keeps the exam.
  static bool SetProbe(int32_t probeId);
  static int32_t GetExamMode() { return s_exam; }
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
  static inline bool s_frozen = false;
  static inline int32_t s_slot = 0;
  static inline int32_t s_exam = 0;
  static inline float s_frequencies[kFrequencies] = {};
};
