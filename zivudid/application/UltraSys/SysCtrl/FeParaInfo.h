#pragma once
// The front-end parameter record: the imaging parameters the front-end
// computation works from and the values it derives. One process-wide
// instance, read and written on the application thread.
#include <cstdint>



// The colour gain level (0..49) colour starts at when no preset keeps one:
// at the bottom of the range the board keeps no flow at all.
constexpr int32_t kColourGainStartLevel = 30;

struct FeParaInfo {
  // --- common ---
  int32_t CurScanMode = 0;
  int32_t Expand_Mode = 0;
  int16_t TSI_Level = 0;
  int32_t DisplayH_Level = 5;
  int32_t SysDepth_Level = 0;
  int32_t ApowerLevel = 0;
  int32_t TDI_Mode = 0;
  float FrameRate = 0.5f;
  // --- B ---
  int32_t B_Density = 1;
  int32_t THI_PN = 0;
  int32_t B_Freq = 0;
  int32_t B_Changed = 0;  // set when the B frequency is set; its reader clears it
  int32_t B_SteerLevel = 0;
  int32_t B_GainIndex = 0;  // 0..53, shown through the gain table
  int32_t Contrast_GainIndex = 0;  // the same table; the depth gain takes it in contrast (scan mode 16)
  // The contrast picture's processing, in B's place while the scan mode is
  // 16: its dynamic range step (as Cur_DR_Level), enhancement level and
  // noise resistance (0..3: the echo levels the grey curve rejects).
  int32_t Contrast_DR_Level = 0;
  int32_t Contrast_EnhanceLevel = 0;
  int32_t Contrast_NoiseResist = 0;
  int32_t Strovi_On = 0;
  int32_t BUploadPointNum = 0;
  int32_t BRecvLineStart = 0;
  int32_t BRecvLineEnd = 0;
  int32_t B_LineCount = 0;      // lines the probe's density gives
  int32_t B_RecvLineFirst = 0;  // the receive range as absolute line numbers
  int32_t B_RecvLineLast = 0;
  int32_t B_BeamNum = 1;        // receive beams per transmit
  int32_t Cur_DR_Level = 0;
  int32_t DTGCLevel[8] = {};
  // Tissue equalisation: its switch and the slider positions saved when it
  // was switched on (0xFFFF: that slider moved since).
  uint8_t TEQ_On = 0;
  int32_t DTGCBackup[8] = {};
  // Set when a level changes while equalisation is on, cleared when the
  // processor has taken the levels; its two levels.
  uint8_t TEQ_Changed = 0;
  int32_t TEQ_Level1 = 0, TEQ_Level2 = 0;
  // The equalisation's adjustment (0..8) and brightness (0..4) as chosen.
  int32_t B_TeqAjust = 0, B_TeqBrightness = 0;
  // The image side's gain profile over depth, and the share (percent) of
  // the probe's frequency gain range the equalised weights take.
  float TEQ_Profile[256] = {};
  float TEQ_FreqGainShare = 0.0f;
  int32_t B_SmoothLevel = 0;
  int32_t B_PersistLevel = 0;
  int32_t B_EnhanceLevel = 0;
  int32_t B_FocusIndex = 0;  // the B transmit focus, 0..15
  // derived B values
  int32_t B_SSR = 0;
  int32_t B_SampleCountCode = 0;
  int32_t B_LineOverhead = 0;
  int32_t B_LinePointNum = 0;
  int32_t B_TxDelay = 0;
  int32_t B_TimingLimit[2] = {};  // as the facade last set them
  int32_t B_WeightSumCutNum = 0;  // bits the receive sum drops; also the gain's headroom in dB
  int32_t CUploadPointNum = 0;  // the colour timing's copy of BUploadPointNum
  float B_ArcDepth = 0.0f;      // mm
  float DisplayScale = 0.0f;    // mm per display point
  float DisplayScaleArc = 0.0f;
  float B_SampleSpacing = 0.0f;  // mm
  float C_SampleSpacing = 0.0f;  // mm
  float C_LineDistance = 0.0f;   // between colour lines, in the B line spacing's unit
  int32_t B_FrameCorre = 0;
  // --- colour ---
  int32_t C_Freq = 0;
  int32_t CFocusNo = 0;
  int32_t C_GainLevel = kColourGainStartLevel;
  int32_t C_PowerMode = 0;
  int32_t C_RecvLineStart = 0;
  int32_t C_RecvLineEnd = 0;
  int32_t C_SteerLevel = 0;
  int32_t C_Scale_Level = 0;
  int32_t C_ScalePrevious = 0;  // the level before the last scale change
  int32_t C_SmoothLevel = 0;
  int32_t VTP_Average_Level = 0;
  int32_t C_FlowStatus = 0;
  int32_t PacketSize_Level = 0;
  int32_t C_Density = 1;
  float C_FocusPosition_Rate = 0.5f;
  int32_t C_DispPointStart = 0;
  int32_t C_DispPointEnd = 0;
  int32_t CSSRUp = 0;
  int32_t CSSRDown = 0;
  int32_t V_TH_Level = 1;
  // derived colour values
  int32_t C_SampPointNum = 0;
  int32_t C_SampleCountCode = 0;
  int32_t C_SampleGap = 0;  // samples of the blind area skipped per colour line
  int32_t C_BeamNum = 1;      // colour receive beams per transmit: one here
  int32_t C_LineSetNum = 0;   // colour lines fired together
  int32_t C_PacketSize = 0;   // firings per colour line
  int32_t C_EnsembleLines = 0;
  // The colour display lines relative to the centre line.
  int32_t C_DispLineStart = 0;
  int32_t C_DispLineEnd = 63;
  float C_Prf = 0.0f;            // kHz, of the colour scale level
  float C_LineRateLimit = 0.0f;  // kHz, the fastest colour lines the depth and the probe allow
  float C_LineOverhead = 0.0f;   // us added to the round trip of a colour line
  int32_t C_ScaleTop = 0;        // highest colour scale level the limit reaches
  // The colour transmit lines (relative to the centre), colour lines fired
  // in one packet and the line groups of a frame.
  int32_t C_TxLineStart = 0;
  int32_t C_TxLineEnd = 0;
  int32_t C_LinesPerPacket = 0;
  int32_t C_LineGroups = 0;
  // --- PW, CW, M, colour M ---
  float PW_GatePos = 0.0f;   // cm
  float PW_GateSize = 0.0f;  // cm
  int32_t PW_Freq = 0;
  int32_t PW_SteerLevel = 0;
  int32_t PW_FocusNo = 15;
  int32_t D_Scale_Level = 0;
  // Zivudid PRF in kHz: the unit the PRF is computed in from microsecond
  // line times. Whatever wants Hz (register image, scan timing, the scan
  // sequence) multiplies by 1000 where it takes the value.
  float D_Prf = 0.0f;
  int32_t D_TxLineNum = 0;  // the Zivudid transmit line, PW and CW alike
  int32_t M_TxLineNum = 0;
  // derived Zivudid and M values
  int32_t D_SSR = 0;
  int32_t D_SampleCountCode = 0;
  float D_LineOverhead = 0.0f;  // us added to the round trip of a Zivudid line
  float D_Period = 0.0f;        // 1 / (round trip + 12 us)
  float PW_GateEnd = 0.0f;      // mm, far edge of the gate
  int32_t D_InterleaveMode = 0;  // 1 B lines between Zivudid lines, 2 none
  int32_t D_InterleaveBLines = 0;
  uint32_t D_PrfCode = 0;        // 40-MHz clocks per Zivudid line
  int32_t D_PointCount = 0;
  float PW_TxFreqHz = 0.0f;
  int32_t D_ScaleLimit = 0;      // first scale level the PRF cannot reach
  float D_PrfLimit = 0.0f;       // Hz, the highest PRF the B lines leave room for
  // The high-PRF gate size of each scale level (cm), in force in PW with
  // high PRF on and tissue Doppler off.
  float PW_HprfGateSize[30] = {};
  // The gates high PRF samples (cm), as the PW gate parameter last set them.
  int32_t PW_HprfGateCount = 0;
  float PW_HprfGates[6] = {};
  int32_t D_WallFilterLevel = 0;  // 0..6
  float VirtualApexBase = 0.0f;   // mm between the virtual apex and the skin line
  float VirtualApexPoints = 0.0f;  // the virtual apex's offset in display points
  int32_t B_LineDistanceCode = 0;  // B line distance in elements x 1024
  int32_t M_LineCount = 1;  // M lines sent together
  float LineRate = 0.0f;    // B lines per second the line period allows
  int32_t M_SubFrame = 0;   // B lines between M groups in B with M
  int32_t M_SubFrameLines = 0;  // M lines in one B frame's receive window
  int32_t CM_Scale_Level = 0;
  int32_t CM_Type = 0;      // colour-M type, as C_PowerMode
  int32_t M_DRLevel = 0;    // M dynamic range, 0..18
  int32_t M_GainIndex = 0;  // 0..53, through the gain table as the B gain
  int32_t CM_UserPRT = 0;
  float CW_GatePos = 0.0f;      // cm
  int32_t CW_ScaleIndex = 12;  // 0..29 of the CW scale table; 12 starts near the spectrum's value rate
  float CW_Prf = 0.0f;          // Hz
  uint8_t CW_DigitalPath = 0;  // the dump writes its negation as CW_AnalogSwitch
  uint8_t AuxChannel = 0;  // the ECG channel rides along
  // --- scan state ---
  uint8_t Scanning = 0;
  uint8_t FrontEndRunning = 0;
  uint8_t Frozen = 0;
  uint8_t HighPrf = 0;
  int32_t ExamMode = 0;
  int32_t ModeIndex = 0;  // the probe's mode folder (0 normal)
  // The probe and exam pattern the probe folder was last looked up for,
  // and whether the probe registers may be set up from it.
  int32_t FolderProbe = 0;
  int32_t FolderResult = 0;
  uint8_t FolderValid = 0;
  int32_t ProbeCode = 0;
  int32_t ProbeFamily = 0;
  float FeReference = 1.7f;  // full-scale reference of the front end
  // --- reset values of the Zivudid and colour views ---
  int32_t PW_SampleCount = 0;
  int32_t PW_BlockLength = 0;
  // The PW scale follows the gate from the start, as the reset leaves it.
  uint8_t PW_ScaleFollow = 1;
  int32_t M_SweepIndex = 0;
  uint8_t B_EqualChanged = 0;

  // The dump's B gain level of the gain index (0 outside 0..53).
  static int32_t BGainLevelOf(int32_t index);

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
// A record for the post-parameter transmitter, which copies the block: the
// mail's data points at it, its parameter is the block's id. kind chooses
// the transmitter's list (0 or 1); id names the block within it.
namespace FeMail {
constexpr int32_t kPostPara = 24570;
}  // namespace FeMail
struct HRealPostParaChangedInfo {
  int32_t kind;
  int32_t id;
  const void* data;
  int32_t size;
};
void SendPostPara(const void* record, int32_t size, int32_t list, int32_t id);
// Scanning has stopped for a reconfiguration.
void SendScanStopped();

namespace FeMail {
constexpr int32_t kPostParaChangeBegin = 24568;
constexpr int32_t kPostParaChangeEnd = 24569;
constexpr int32_t kScanStateReceiver = 3761;
constexpr int32_t kScanStopped = 24527;
}  // namespace FeMail

// The acoustic-output display: each index truncated to one decimal.
namespace FeMail {
constexpr int32_t kAcousticDisplay = 3685;
constexpr int32_t kAcousticOutput = 24342;
}  // namespace FeMail
// The record the mail's data points at (op 4): MI, TIS, TIB, TIC, then
// words the display keeps without reading; 17 words in all.
struct FeAcousticOutput {
  float mi = 0, tis = 0, tib = 0, tic = 0;
  int32_t further[12] = {};
  int32_t last = 0;
};
static_assert(sizeof(FeAcousticOutput) == 17 * 4);
void SendAcousticOutput(float mi, float tis, float tib, float tic);
