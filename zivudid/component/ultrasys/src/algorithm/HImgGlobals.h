#pragma once
// The imaging mode flags: which acquisition kinds run now, and whether
// imaging runs or is frozen. Written on the application thread (channel
// update, ECG switch, freeze and unfreeze), read by every imaging thread
// without a lock; each flag is a single atomic byte.
#include <atomic>
#include <cstdint>

extern std::atomic<bool> g_bModeB;
extern std::atomic<bool> g_bModeC;
extern std::atomic<bool> g_bModeM;
extern std::atomic<bool> g_bModeAM;
extern std::atomic<bool> g_bModePw;
extern std::atomic<bool> g_bModeCw;
extern std::atomic<bool> g_bModeEcg;
extern std::atomic<bool> g_bModeVolume;
extern std::atomic<bool> g_bModeLiveVolume;
extern std::atomic<bool> g_bModeCm;
extern std::atomic<bool> g_bImagingRunning;

void SetModeB();
void SetModeC();
void SetModeM();
void SetModeAM();
void SetModePw();
void SetModeCw();
void SetModeEcg();
void SetModeVolume();
void SetModeLiveVolume();
void SetModeCm();
void ClearModeB();
void ClearModeC();
void ClearModeM();
void ClearModeAM();
void ClearModePw();
void ClearModeCw();
void ClearModeEcg();
void ClearModeVolume();
void ClearModeLiveVolume();
void ClearModeCm();
// Every flag false except the ECG flag; imaging-running too.
void ClearAllModes();
bool GetModeVolume();
bool GetModeLiveVolume();
bool GetModeEcg();
bool IsZivudidOn();
bool IsTimeLineOn();
// The channel update of the front end: clears the modes, sets those of the
// scan-mode code (unknown codes set none); the ECG flag follows the switch.
void ApplyScanModeFlags(int32_t scanMode, bool ecgOn);
