/*
 * Keeps the process-wide mode flags as separate atomics and rebuilds them from a scan-mode code.
 * ApplyScanModeFlags clears the group through ClearAllModes and then runs the setters of the
 * matching table row one by one, so a reader on another thread can meet a combination that is only
 * partly built. The combined queries also read their flags one after another and give no common
 * snapshot.
 */
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"

std::atomic<bool> g_bModeB{false};
std::atomic<bool> g_bModeC{false};
std::atomic<bool> g_bModeM{false};
std::atomic<bool> g_bModeAM{false};
std::atomic<bool> g_bModePw{false};
std::atomic<bool> g_bModeCw{false};
std::atomic<bool> g_bModeEcg{false};
std::atomic<bool> g_bModeVolume{false};
std::atomic<bool> g_bModeLiveVolume{false};
std::atomic<bool> g_bModeCm{false};
std::atomic<bool> g_bImagingRunning{false};

void SetModeB() { g_bModeB = true; }
void SetModeC() { g_bModeC = true; }
void SetModeM() { g_bModeM = true; }
void SetModeAM() { g_bModeAM = true; }
void SetModePw() { g_bModePw = true; }
void SetModeCw() { g_bModeCw = true; }
void SetModeEcg() { g_bModeEcg = true; }
void SetModeVolume() { g_bModeVolume = true; }
void SetModeLiveVolume() { g_bModeLiveVolume = true; }
void SetModeCm() { g_bModeCm = true; }
void ClearModeB() { g_bModeB = false; }
void ClearModeC() { g_bModeC = false; }
void ClearModeM() { g_bModeM = false; }
void ClearModeAM() { g_bModeAM = false; }
void ClearModePw() { g_bModePw = false; }
void ClearModeCw() { g_bModeCw = false; }
void ClearModeEcg() { g_bModeEcg = false; }
void ClearModeVolume() { g_bModeVolume = false; }
void ClearModeLiveVolume() { g_bModeLiveVolume = false; }
void ClearModeCm() { g_bModeCm = false; }

void ClearAllModes() {
  // The ECG flag is missing from this list on purpose of the contract: turning it off takes
  // ClearModeEcg or ApplyScanModeFlags.
  for (std::atomic<bool>* f : {&g_bModeB, &g_bModeC, &g_bModeM, &g_bModeAM, &g_bModePw, &g_bModeCw, &g_bModeVolume,
                               &g_bModeLiveVolume, &g_bModeCm, &g_bImagingRunning})
    f->store(false);
}

bool GetModeVolume() { return g_bModeVolume; }
bool GetModeLiveVolume() { return g_bModeLiveVolume; }
bool GetModeEcg() { return g_bModeEcg; }
bool IsZivudidOn() { return g_bModePw || g_bModeCw; }
// Code 19 sets Cm and M and gives true; code 8 sets B and C and gives false. The ECG flag alone
// does not count.
bool IsTimeLineOn() { return g_bModePw || g_bModeCw || g_bModeM || g_bModeAM || g_bModeCm; }

void ApplyScanModeFlags(int32_t scanMode, bool ecgOn) {
  // This also stops g_bImagingRunning, and no row below sets it again.
  ClearAllModes();
  struct Row {
    int32_t code;
    // Shorter rows leave the remaining pointers null, which is why the loop tests each one before
    // calling it.
    void (*set[3])();
  };
  static const Row kRows[] = {
      {0, {SetModeB}},
      {1, {SetModeM}},
      {2, {SetModeC}},
      {4, {SetModeCw}},
      {5, {SetModePw}},
      {7, {SetModeB, SetModePw}},
      {8, {SetModeB, SetModeC}},
      {9, {SetModeB, SetModeM}},
      {10, {SetModeB, SetModePw, SetModeC}},
      {14, {SetModeLiveVolume}},
      {15, {SetModeVolume}},
      // Contrast imaging: the agent's echo is a B picture.
      {16, {SetModeB}},
      {17, {SetModeB, SetModeAM}},
      {18, {SetModeB, SetModeC, SetModeAM}},
      {19, {SetModeCm, SetModeM}},
      {20, {SetModeB, SetModeCm, SetModeM}},
  };
  // Code 10 runs three setters: B, Pw and C. Code 3 has no row, so every mode stays off.
  for (const Row& r : kRows)
    if (r.code == scanMode)
      for (auto* set : r.set)
        if (set) set();
  // The ECG flag follows the ECG switch, whatever the scan mode.
  g_bModeEcg = ecgOn;
}
