// Transmit pulses and the element positions: the B pulses of the four focal
// zones (their level codes, step words and half lengths), the colour and
// Zivudid pulses, and the element table the beamformer places its channels
// by (0x9000), and the pulser's high-voltage switch table (0x12000).
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "src/kernel/HDeviceMails.h"
#include "src/kernel/HObject.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeUpdateFrame.h"
#include "zivudid/application/UltraSys/FeCtrl/HFeCtrlParams.h"
#include "zivudid/application/UltraSys/FeKernel/HFeKernels.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
constexpr int32_t kBlockTxCodes = 2;    // 0x8800
constexpr int32_t kBlockElements = 4;   // 0x9000
constexpr int32_t kBlockTxPulses = 29;  // 0x13000
constexpr int32_t kBlockHvSwitch = 28;  // 0x12000
// What the wireless probe is asked: which of the probe's two switch tables
// its pulser takes (a byte, not 0 for the second).
constexpr uint16_t kHvTableQuestion = 99;
constexpr int32_t kZones = 4;
// A pulse is at most 16 steps: its levels and lengths are 16 bytes each.
constexpr uint8_t kPulseSteps = 16;
constexpr int32_t kCodeWords = 64;   // 0x8800 words of one pulse's first 1024 levels
constexpr int32_t kPulseWords = 32;  // 0x13000 words of one pulse

// One pulse as the probe defines it. A step count beyond its 16 bytes would
// read the next pulse's bytes (or past the block): it is held at 16.
struct Pulse {
  const uint8_t* levels;
  const uint8_t* lengths;
  uint8_t steps, repeats;
};

Pulse MakePulse(const uint8_t* levels, const uint8_t* lengths, uint8_t steps, uint8_t repeats) {
  return {levels, lengths, std::min(steps, kPulseSteps), repeats};
}

// B pulse of focal zone k at a depth level and B frequency: the zones lie
// 16 bytes apart in the level and length rows, one byte apart in the step
// and repeat rows.
Pulse BZonePulse(int32_t depthLevel, int32_t freq, int32_t k) {
  return MakePulse(PodGetBTxWaveA(depthLevel, freq) + 16 * k, PodGetBTxWaveB(depthLevel, freq) + 16 * k,
                   PodGetBHalfPulseA(depthLevel, freq)[k], PodGetBHalfPulseB(depthLevel, freq)[k]);
}

// The colour or Zivudid pulse of a frequency row and focus column.
Pulse CdPulse(int32_t row, int32_t column) {
  return MakePulse(PodGetCDTxWaveA(row, column), PodGetCDTxWaveB(row, column), PodGetCDHalfPulseA(row, column)[0],
                   PodGetCDHalfPulseB(row, column)[0]);
}

// The pulse's pattern flag, its levels (first 1024) as two-bit codes,
// sixteen to a word, and its steps as step words; null tables are skipped.
void WritePulse(const Pulse& pulse, int32_t dividerMode, uint8_t* flag, uint32_t* codes, uint32_t* steps) {
  std::array<uint8_t, 2048> levels{};
  FeKernel::ExpandTxPattern(pulse.levels, pulse.lengths, pulse.steps, pulse.repeats, levels.data(), flag);
  for (int32_t w = 0; codes && w < kCodeWords; ++w) {
    uint32_t word = 0;
    for (int32_t j = 0; j < 16; ++j) word |= static_cast<uint32_t>(levels[static_cast<size_t>(16 * w + j)] & 3u) << (2 * j);
    codes[w] = word;
  }
  if (steps) FeKernel::EncodeTxPulse(pulse.levels, pulse.lengths, pulse.steps, pulse.repeats, dividerMode, steps);
}

// Half the length of one firing of the pulse (its steps, all repeats).
int32_t HalfPulse(const Pulse& pulse) { return FeKernel::CalcHalfPulse(pulse.lengths, pulse.repeats, pulse.steps); }
}  // namespace

// Called directly: each waveform defers itself.
void HFeParamCalc::UpdateTxWave() {
  UpdateBTxWave();
  UpdateCDTxWave();
}

// At once, never deferred: the members after it reckon times with it.
void HFeParamCalc::UpdateSoundSpeed() {
  if (PodGetTsi(m_info->TSI_Level) > 0) GetFeRegImage().SetSoundSpeed(PodGetTsi(m_info->TSI_Level));
}

void HFeParamCalc::UpdateBTxWave() {
  FE_FRAME(UpdateBTxWave);
  const FeParaInfo& p = *m_info;
  HFeRegImage& image = GetFeRegImage();
  HFeRegImage::ScanSetup& setup = image.Setup();
  uint32_t* codes = image.GetBlock(kBlockTxCodes).source;
  uint32_t* steps = image.GetBlock(kBlockTxPulses).source;
  // Every zone's pattern flag is kept; the tables hold the first two zones.
  for (int32_t k = 0; k < kZones; ++k) {
    const bool tabled = k < 2;
    WritePulse(BZonePulse(p.SysDepth_Level, p.B_Freq, k), setup.bPulseMode, &setup.bTxFlags[k],
               tabled ? codes + kCodeWords * k : nullptr, tabled ? steps + kPulseWords * k : nullptr);
  }
  const Pulse first = BZonePulse(p.SysDepth_Level, p.B_Freq, 0);
  // A pulse without steps fires nothing: no length to count back from.
  setup.bTxLength = std::max(first.steps * first.repeats - 1, 0);
  HFeCtrlParams& fe = HFeCtrlParams::GetInstance();
  fe.SetBTxLengthByte(static_cast<uint32_t>(setup.bTxLength) & 0xFFu);
  fe.MarkTxWave();
}

void HFeParamCalc::UpdateBHalfPulse() {
  FE_FRAME(UpdateBHalfPulse);
  const FeParaInfo& p = *m_info;
  if (!IsBLineMode(p.CurScanMode)) return;
  HFeRegImage::ScanSetup& setup = GetFeRegImage().Setup();
  for (int32_t k = 0; k < kZones; ++k) setup.bHalfPulses[k] = HalfPulse(BZonePulse(p.SysDepth_Level, p.B_Freq, k));
  HFeCtrlParams::GetInstance().SetBHalfPulseBytes(static_cast<uint32_t>(setup.bHalfPulses[0]) & 0xFFu,
                                                  static_cast<uint32_t>(setup.bHalfPulses[1]) & 0xFFu);
}

void HFeParamCalc::UpdateCDTxWave() {
  FE_FRAME(UpdateCDTxWave);
  const FeParaInfo& p = *m_info;
  HFeRegImage& image = GetFeRegImage();
  HFeRegImage::ScanSetup& setup = image.Setup();
  struct Target {
    int32_t row, column, pulseWord, codeWord;
  };
  const Target targets[2] = {{p.C_Freq, p.CFocusNo / 2, 64, 128}, {p.PW_Freq + 2, p.PW_FocusNo / 2, 96, 192}};
  for (const Target& t : targets) {
    WritePulse(CdPulse(t.row, t.column), setup.cdPulseMode, &setup.cdTxFlag, image.GetBlock(kBlockTxCodes).source + t.codeWord,
               image.GetBlock(kBlockTxPulses).source + t.pulseWord);
  }
  HFeCtrlParams::GetInstance().MarkTxWave();
}

void HFeParamCalc::UpdateCTxHalfPulse() {
  FE_FRAME(UpdateCTxHalfPulse);
  const FeParaInfo& p = *m_info;
  const int32_t half = HalfPulse(CdPulse(p.C_Freq, p.CFocusNo / 2));
  HFeCtrlParams::GetInstance().SetCdHalfPulseByte(HFeCtrlParams::kColourByte, static_cast<uint32_t>(half) & 0xFFu);
}

void HFeParamCalc::UpdateDHalfPulse() {
  FE_FRAME(UpdateDHalfPulse);
  const FeParaInfo& p = *m_info;
  if (!IsPwMode(p.CurScanMode)) return;
  const int32_t half = HalfPulse(CdPulse(p.PW_Freq + 2, p.PW_FocusNo / 2));
  HFeCtrlParams::GetInstance().SetCdHalfPulseByte(HFeCtrlParams::kZivudidByte, static_cast<uint32_t>(half) & 0xFFu);
}

void HFeParamCalc::UpdateCEmitAper() {
  FE_FRAME(UpdateCEmitAper);
  const FeParaInfo& p = *m_info;
  HFeCtrlParams::GetInstance().SetCdEmitAperByte(HFeCtrlParams::kColourByte, PodGetCDEmitAper(p.C_Freq, p.CFocusNo) & 0xFFu);
}

void HFeParamCalc::UpdateDEmitAper() {
  FE_FRAME(UpdateDEmitAper);
  const FeParaInfo& p = *m_info;
  HFeCtrlParams::GetInstance().SetCdEmitAperByte(HFeCtrlParams::kZivudidByte,
                                                 PodGetCDEmitAper(p.PW_Freq + 2, p.PW_FocusNo) & 0xFFu);
}

float HFeParamCalc::SteerAngleOfMode() const {
  const FeParaInfo& p = *m_info;
  switch (p.CurScanMode) {
    case 0:
    case 9:
    case 16:
      return GetFeRegImage().Setup().bSteerAngle;
    case 8:
      return PodGetDeflectAngle(1, p.C_SteerLevel);
    case 5:
    case 7:
    case 10:
    case 11:
    case 12:
      return PodGetDeflectAngle(2, p.PW_SteerLevel);
    default:
      return 0.0f;
  }
}

void HFeParamCalc::UpdateProbeElemCorr() {
  FE_FRAME(UpdateProbeElemCorr);
  const FeParaInfo& p = *m_info;
  HFeRegImage::Block& block = GetFeRegImage().GetBlock(kBlockElements);
  const int32_t kind = PodGetProbeType();
  const int32_t n = PodGetElementCount();
  const int32_t speed = PodGetTsi(p.TSI_Level);
  const float pitch = PodGetPitchMm(), radius = PodGetRadiusMm();
  // An array the kernel cannot place (no speed, pitch or, on a convex
  // array, radius; more elements than the table holds) keeps the old table.
  if (kind < 0 || kind > 2 || n <= 0 || n > block.words || speed <= 0 || speed > 32767 || !(pitch > 0) ||
      (kind == 1 && !(radius > 0)))
    return;
  std::vector<float> xz(2 * static_cast<size_t>(n));
  FeKernel::CalcElementPositions(kind, static_cast<int16_t>(n), pitch, radius, static_cast<int16_t>(speed), xz.data());
  // Words past the probe's elements must not keep another probe's.
  std::fill(block.source, block.source + block.words, 0u);
  for (int32_t i = 0; i < n; ++i)
    block.source[i] = FeKernel::ElementPositionWord(xz[2 * static_cast<size_t>(i)], xz[2 * static_cast<size_t>(i) + 1]);
  // The 16-channel board with 80 elements also takes the array turned by
  // the mode's steering, one group each way.
  constexpr int32_t kRotatedElements = 80;
  if (IsSixteenChannelCase() && n == kRotatedElements) {
    const float angle = SteerAngleOfMode();
    for (int32_t g = 1; g <= 2; ++g) {
      const double a = g == 1 ? -angle : angle;
      const auto c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
      for (int32_t i = 0; i < n; ++i) {
        const float x = xz[2 * static_cast<size_t>(i)], z = xz[2 * static_cast<size_t>(i) + 1];
        block.source[kRotatedElements * g + i] = FeKernel::ElementPositionWord(x * c + z * s, z * c - x * s);
      }
    }
  }
  HFeCtrlParams::GetInstance().MarkElemCorr();
}

void HFeParamCalc::SelectTable12000() {
  uint8_t second = 0;
  HObject sender;
  sender.SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_READ, kHvTableQuestion, reinterpret_cast<intptr_t>(&second));
  const uint8_t* table = second ? PodGetHvSwitch1000() : PodGetHvSwitch();
  HFeRegImage::Block& block = GetFeRegImage().GetBlock(kBlockHvSwitch);
  for (int32_t i = 0; i < block.words; ++i) block.source[i] = GetLE32(table + 4 * i);
}
