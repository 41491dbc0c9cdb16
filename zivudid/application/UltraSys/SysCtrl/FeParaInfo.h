#pragma once
// The front-end parameter record: the imaging parameters the front-end
// computation works from and the values it derives. One process-wide
// instance, read and written on the application thread.
#include <cstdint>

struct FeParaInfo {
  int32_t CurScanMode = 0;
  int32_t DisplayH_Level = 5;
  int32_t SysDepth_Level = 0;
  int32_t B_Freq = 0;
  int32_t B_Density = 1;
  int32_t C_Density = 1;
  float C_FocusPosition_Rate = 0.5f;
  float FrameRate = 0.5f;
  int32_t V_TH_Level = 1;
  int32_t PW_FocusNo = 15;
  uint8_t CW_DigitalPath = 0;  // the dump writes its negation as CW_AnalogSwitch
  uint8_t Scanning = 0;
  uint8_t FrontEndRunning = 0;

  // The smallest system depth level whose limit holds the displayed depth;
  // kept when none holds it.
  void UpdateSysDepthLevel();
  // The start values.
  void Reset() { *this = FeParaInfo{}; }
};

FeParaInfo& GetFeParaInfo();

// Post-parameter transmitter: begin and end of a parameter change (it sends
// the pending tables when the count of open changes returns to zero).
void SendPostParaChangeBegin();
void SendPostParaChangeEnd();
// Scanning has stopped for a reconfiguration.
void SendScanStopped();

namespace FeMail {
constexpr int32_t kPostParaTransmitter = 3734;
constexpr int32_t kPostParaChangeBegin = 24568;
constexpr int32_t kPostParaChangeEnd = 24569;
constexpr int32_t kScanStateReceiver = 3761;
constexpr int32_t kScanStopped = 24527;
}  // namespace FeMail
