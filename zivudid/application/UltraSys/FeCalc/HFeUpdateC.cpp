// Colour-flow tables: the power log curve, colour persistence and the M
// log curve that shares the power curve's form on the 16-channel board.
// Probe constants of 0 that would divide skip the computation and leave the
// old tables.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "zivudid/application/UltraSys/FeCalc/HFeImgFacade.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeUpdateFrame.h"
#include "zivudid/application/UltraSys/FeCtrl/HFeCtrlParams.h"
#include "zivudid/application/UltraSys/FeKernel/HFeKernels.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
constexpr int32_t kBlockPowerLog = 20;  // 0xEC00
constexpr int32_t kBlockColourMatrix = 16;  // 0xDE00
// The control word whose low four bits name the colour matrix.
constexpr int32_t kMatrixWord = 60;
// The keyhole bytes' word and the colour threshold's.
constexpr int32_t kKeyholeWord = 49, kKeyholeThresholdWord = 51;
constexpr int32_t kBlockCurves = 19;      // 0xE800: the B gray map low, the M log curve high
constexpr int32_t kCorreWord = 74;
constexpr int32_t kBlockThresholdA = 25;   // 0xF800
constexpr int32_t kBlockThresholdB = 26;   // 0xFC00
constexpr int32_t kBlockPowerModule = 24;  // 0x11000
constexpr int32_t kBlockColourBits = 23;   // 0x10000

// Two of a probe's 256-value 16-bit curves blended, the share frac of the
// second, rounded half up.
void BlendCurves(const uint8_t* lo, const uint8_t* hi, float frac, int32_t values[256]) {
  for (int32_t j = 0; j < 256; ++j) {
    const auto at = [j](const uint8_t* c) { return static_cast<float>(c[2 * j] | c[2 * j + 1] << 8); };
    values[j] = static_cast<int32_t>(std::floor(at(lo) * (1.0f - frac) + at(hi) * frac + 0.5f));
  }
}

// exp(s / k) on the 0..255 scale, rounded up and held at the ceiling.
int32_t Persistence(float s, float k, int32_t ceiling) {
  return std::min(ceiling, static_cast<int32_t>(std::ceil(std::exp(s / k) * 255.0f)));
}
}  // namespace

bool HFeParamCalc::CalcPowerLogCurve(double out[256]) {
  const uint8_t* m = PodGetCPowMapping();
  const double p0 = m[0], p1 = m[1];
  if (p1 == 0) return false;
  // The curve spans the full 32-bit power range over the 256 display levels.
  constexpr double kTop = 4294967295.0;
  const double h = 255.0 / std::log10(kTop) * p1;
  const double g = 1.0 - p1;
  for (int32_t i = 0; i < 256; ++i) out[i] = std::round(std::min(kTop, std::pow(10.0, (i - g * p0) / h)));
  return true;
}

int32_t HFeParamCalc::ColourType() const {
  return IsColourMMode(m_info->CurScanMode) ? m_info->CM_Type : m_info->C_PowerMode;
}

void HFeParamCalc::UpdateCImgEnhance() {
  FE_FRAME(UpdateCImgEnhance);
  const FeParaInfo& p = *m_info;
  const int32_t type = ColourType();
  // Tissue Doppler and the modes without colour imaging keep what image
  // processing has.
  if (p.TDI_Mode || type < 0 || type > 1) return;
  // A set holds one record for each of the five smoothing levels.
  const int32_t smoothing = std::clamp(p.C_SmoothLevel, 0, 4);
  uint32_t state = 0;
  uint8_t record[56];
  if (!PodLookupCEnhance(type, p.C_Freq, p.C_SteerLevel != 1, smoothing, &state, record, nullptr)) return;
  HFeImgFacade::GetInstance().SendCImgEnhance(static_cast<int32_t>(state), record);
}

int32_t HFeParamCalc::ColourMatrixIndex() const {
  // The probe's matrix block holds an index for each flow state, a row of
  // three for velocity and one for power.
  const int32_t type = ColourType();
  if (type < 0 || type > 1) return -1;
  const int32_t state = std::clamp(m_info->C_FlowStatus, 0, 2);
  return PodGetCmmParaTriple(type)[state];
}

void HFeParamCalc::UpdateMatCInd() {
  FE_FRAME(UpdateMatCInd);
  const int32_t index = ColourMatrixIndex();
  if (index < 0) return;
  GetFeRegImage().SetCtrlField(kMatrixWord, 0, 4, static_cast<uint32_t>(index));
}

void HFeParamCalc::UpdateCKeyholeThre() {
  FE_FRAME(UpdateCKeyholeThre);
  const FeParaInfo& p = *m_info;
  HFeRegImage& image = GetFeRegImage();
  image.SetCtrlField(kKeyholeWord, 8, 8, PodGetKeyholeByte5380());
  image.SetCtrlField(kKeyholeWord, 4, 4, PodGetKeyholeByte5381());
  // Eight levels a flow state: a level past them keeps the last.
  const uint32_t threshold = p.C_PowerMode >= 0 && p.C_PowerMode < 2
                                 ? PodGetKeyholeByte(p.C_PowerMode, std::clamp(p.C_FlowStatus, 0, 2),
                                                     std::clamp(p.V_TH_Level, 0, 7))
                                 : 0u;
  image.SetCtrl(kKeyholeThresholdWord, threshold);
}

void HFeParamCalc::UpdateCNDRThreData() {
  FE_FRAME(UpdateCNDRThreData);
  const uint8_t* values = PodGetNdrThre();
  HFeCtrlParams& fe = HFeCtrlParams::GetInstance();
  fe.SetCNdrThre0(GetLE32(values));
  fe.SetCNdrThre1(GetLE32(values + 4));
  fe.SetCNdrThre2(GetLE32(values + 8));
}

void HFeParamCalc::UpdateCMatrixMultiplyCoef() {
  FE_FRAME(UpdateCMatrixMultiplyCoef);
  HFeRegImage::Block& block = GetFeRegImage().GetBlock(kBlockColourMatrix);
  std::fill_n(block.source, 128, 0u);
  const int32_t index = ColourMatrixIndex();
  if (index < 0) return;
  // A matrix of 16 rows of 32 coefficients for the ensemble; the board
  // takes the even columns of the first 16, row by row within a column,
  // two 16-bit values to a word.
  const uint8_t* matrix = PodGetCmmParaLibTable(index, std::clamp(m_info->PacketSize_Level, 0, 4));
  for (int32_t column = 0; column < 16; ++column)
    for (int32_t row = 0; row < 16; ++row) {
      const int32_t at = 2 * (32 * row + 2 * column);
      const auto value = static_cast<uint32_t>(matrix[at] | matrix[at + 1] << 8);
      const int32_t half = 16 * column + row;
      uint32_t& word = block.source[half / 2];
      word = half % 2 ? (word & 0xFFFFu) | value << 16 : (word & 0xFFFF0000u) | value;
    }
  GetFeRegImage().SetCtrlField(kMatrixWord, 0, 4, static_cast<uint32_t>(index));
}

void HFeParamCalc::UpdateCPowerLogCurveTable() {
  FE_FRAME(UpdateCPowerLogCurveTable);
  const int32_t mode = m_info->CurScanMode;
  if (!IsColourMode(mode) && !IsColourMMode(mode)) return;
  double curve[256];
  if (!CalcPowerLogCurve(curve)) return;
  // Goes out with the next full download; no flag of its own.
  HFeRegImage::Block& block = GetFeRegImage().GetBlock(kBlockPowerLog);
  for (int32_t i = 0; i < 256; ++i) block.source[i] = static_cast<uint32_t>(curve[i]);
}

void HFeParamCalc::SetCFlowStatus(int32_t state) {
  m_info->C_FlowStatus = state;
  UpdateCModuleThreInitTable();
  UpdateMatCInd();
  UpdateCMatrixMultiplyCoef();
}

void HFeParamCalc::SetCGain(int32_t level) {
  m_info->C_GainLevel = level;
  UpdateCModuleThreInitTable();
}

void HFeParamCalc::UpdateCModuleThreInitTable() {
  FE_FRAME(UpdateCModuleThreInitTable);
  const FeParaInfo& p = *m_info;
  if (p.C_PowerMode != 0 && p.C_PowerMode != 1) return;
  const int32_t type = ColourType();
  // 50 gain levels over the probe's 30 thresholds, blended between neighbours.
  const float x = static_cast<float>(p.C_GainLevel) * 29.0f / 49.0f;
  const int32_t i = static_cast<int32_t>(x);
  const float frac = x - static_cast<float>(i);
  const auto e = static_cast<float>(PodGetKeyholeThre(type, p.C_FlowStatus, i));
  const auto g = static_cast<float>(PodGetKeyholeThre(type, p.C_FlowStatus, std::min(i + 1, 29)));
  const auto value = static_cast<int32_t>(static_cast<uint32_t>(g * frac + (1.0f - frac) * e + 0.5f));
  // The curves span the probe's threshold depth; without it there is
  // nothing to place the points on.
  const float span = PodGetKeyholeScale() * 1000.0f;
  HFeRegImage& image = GetFeRegImage();
  const HFeRegImage::ScanSetup& s = image.Setup();
  if (!(span > 0) || s.cSsr <= 0) return;
  std::array<int32_t, 512> t1{}, t2{};
  std::memcpy(t1.data(), PodGetKeyholeTable48(), sizeof t1);
  std::memcpy(t2.data(), PodGetKeyholeTable2096(), sizeof t2);
  const float mmPerUs = static_cast<float>(image.GetSoundSpeed()) / 1000.0f;
  int32_t o1[256], o2[256];
  if (p.C_SampPointNum > 512) {
    FeKernel::BuildThresholdTables(t1.data(), t2.data(), value, span, s.cThresholdStart, p.C_SampPointNum, 40.0f,
                                   mmPerUs, static_cast<float>(s.cDiv4), static_cast<float>(s.cDiv),
                                   static_cast<float>(s.cSsr), o1, o2);
  } else {
    FeKernel::BuildThresholdTablesByCount(t1.data(), t2.data(), value, span, DisplayDepthMm(), 40.0f, mmPerUs,
                                          static_cast<float>(s.cDiv4), static_cast<float>(s.cDiv),
                                          static_cast<float>(s.cSsr), o1, o2,
                                          static_cast<float>(s.cThresholdPeriods));
  }
  const uint8_t* power = PodGetKeyholeTable4868();
  uint32_t* first = image.GetBlock(kBlockThresholdA).source;
  uint32_t* second = image.GetBlock(kBlockThresholdB).source;
  uint32_t* module = image.GetBlock(kBlockPowerModule).source;
  for (int32_t k = 0; k < 256; ++k) {
    first[k] = static_cast<uint32_t>(o1[k]);
    second[k] = static_cast<uint32_t>(o2[k]);
    module[k] = static_cast<uint32_t>(power[2 * k] | power[2 * k + 1] << 8);
  }
  HFeCtrlParams::GetInstance().WriteColourThresholds();
  // The priority bits do not change with the probe's settings: packed once,
  // they go out with every full download.
  if (!m_colourBitsPacked) {
    PackColourPriorityBits(PodGetPriorityLut(PodGetPriorSmthLut()), image.GetBlock(kBlockColourBits).source);
    m_colourBitsPacked = true;
  }
}

void HFeParamCalc::ReapplyPrioritySetting() {
  FE_FRAME(ReapplyPrioritySetting);
  // A new table, so the bits packed once are stale: the block goes out
  // again with the restart.
  HFeRegImage& image = GetFeRegImage();
  PackColourPriorityBits(PodGetPriorityLut(PodGetPriorSmthLut()), image.GetBlock(kBlockColourBits).source);
  image.MarkDirty(kBlockColourBits);
  m_colourBitsPacked = true;
}

void HFeParamCalc::PackColourPriorityBits(const uint8_t bytes[32768], uint32_t words[1024]) {
  for (int32_t w = 0; w < 1024; ++w) {
    uint32_t v = 0;
    for (int32_t j = 0; j < 32; ++j) v |= static_cast<uint32_t>(bytes[32 * w + j]) << j;
    words[w] = v;
  }
}

void HFeParamCalc::UpdateCFrameCorreCoef() {
  FE_FRAME(UpdateCFrameCorreCoef);
  const FeParaInfo& p = *m_info;
  float k[3] = {1.0f, 1.0f, 1.0f};
  const int32_t type = ColourType();
  if (type < 2)
    for (int32_t j = 0; j < 3; ++j) k[j] = PodGetVtPtp(type, p.VTP_Average_Level, j);
  if (k[0] == 0 || k[1] == 0) return;
  HFeRegImage& image = GetFeRegImage();
  float fr = image.GetFrameRate();
  if (std::fabs(fr) < 1e-6f) fr = 1.0f;
  const float s = -1.0f / fr;
  // Lines of a weaker flow decay faster: the ramp shortens the time
  // constant along the 128 table levels.
  const float a = PodGetVtPtp(0, 3, 2), b = PodGetVtPtp(0, 4, 2);
  uint8_t table[256] = {};
  for (int32_t i = 0; i < 128; ++i) {
    const int32_t ramp = std::max(1, static_cast<int32_t>(a - static_cast<float>(i) * b));
    table[i] = static_cast<uint8_t>(Persistence(s / k[0], static_cast<float>(ramp), 200));
  }
  HFeImgFacade& f = HFeImgFacade::GetInstance();
  f.SetCFrameCorreTable(table);
  const int32_t corre = Persistence(s, k[1], 200);
  f.SetCFrameCorre(corre);
  image.SetCtrlField(kCorreWord, 8, 8, static_cast<uint32_t>(corre));
  image.SetCtrlField(kCorreWord, 0, 8, static_cast<uint32_t>(Persistence(s, k[0], 255)));
  HFeCtrlParams::GetInstance().WriteControlBlock();
}

void HFeParamCalc::UpdateMLogCoef() {
  FE_FRAME(UpdateMLogCoef);
  const FeParaInfo& p = *m_info;
  int32_t values[256];
  if (IsSixteenChannelCase() && p.CurScanMode == 8) {
    double curve[256];
    if (!CalcPowerLogCurve(curve)) return;
    for (int32_t j = 0; j < 256; ++j) values[j] = static_cast<int32_t>(std::round(std::min(65535.0, curve[j] / 2.0)));
  } else {
    // 19 user levels over the probe's 15 curves, blended between neighbours.
    const float x = static_cast<float>(p.M_DRLevel) * 0.7777777777777778f;
    const int32_t i = static_cast<int32_t>(x);
    const float frac = x - static_cast<float>(i);
    BlendCurves(PodGetMDrCurve(p.B_Freq, i), PodGetMDrCurve(p.B_Freq, std::min(i + 1, 14)), frac, values);
  }
  HFeRegImage::Block& block = GetFeRegImage().GetBlock(kBlockCurves);
  for (int32_t j = 0; j < 256; ++j)
    block.source[j] = (block.source[j] & 0xFFFFu) | static_cast<uint32_t>(values[j] & 0xFFFF) << 16;
  HFeCtrlParams::GetInstance().WriteCurveTable();
  HFeImgFacade::GetInstance().SetMLogTable(values, 256);
}

void HFeParamCalc::UpdateMGain() {
  FE_FRAME(UpdateMGain);
  HFeImgFacade::GetInstance().SetMGain(PodGetMDrGain(m_info->B_Freq));
}

void HFeParamCalc::UpdateBCurveMapTable() {
  FE_FRAME(UpdateBCurveMapTable);
  const FeParaInfo& p = *m_info;
  // The user's steps spread over the probe's 15 curves. A level outside the
  // steps would pick a curve of the next frequency: it is held to the ends.
  constexpr float kTopCurve = 14.0f;
  const float steps = m_dynamicMore ? 24.0f : 18.0f;
  const float x = std::clamp(kTopCurve / steps * static_cast<float>(BCurveDrLevel()), 0.0f, kTopCurve);
  const int32_t i = static_cast<int32_t>(x);
  // The probe keeps one set of curves for plain and one for compounded
  // frames.
  const int32_t set = p.Strovi_On != 0 ? 1 : 0;
  int32_t values[256];
  BlendCurves(PodGetDrCurve(set, p.B_Freq, i),
              PodGetDrCurve(set, p.B_Freq, std::min(static_cast<int32_t>(std::ceil(x)), 14)),
              x - static_cast<float>(i), values);
  // The contrast picture's noise resistance: the faintest echoes, where
  // the agent's speckle is lost in noise, are sent as none.
  if (p.CurScanMode == kContrastScanMode) {
    const int32_t rejected = std::clamp(p.Contrast_NoiseResist, 0, 3) * kNoiseRejectLevels;
    for (int32_t j = 0; j < rejected; ++j) values[j] = 0;
  }
  HFeRegImage::Block& block = GetFeRegImage().GetBlock(kBlockCurves);
  for (int32_t j = 0; j < 256; ++j)
    block.source[j] = (block.source[j] & 0xFFFF0000u) | static_cast<uint32_t>(values[j] & 0xFFFF);
  HFeCtrlParams::GetInstance().WriteCurveTable();
}

namespace {
constexpr int32_t kBlockCFir = 13;       // 0xD000
constexpr int32_t kBlockDFir = 14;       // 0xD400
constexpr int32_t kFirPhaseTaps = 15;    // taps the designer gives each phase
constexpr int32_t kFirBits = 16;

// The front end keeps half of each phase of a symmetric decimation filter:
// phase q is every n-th tap from q on. Half the phase's taps of each phase
// follow each other, packed two 16-bit values to a word.
void PackFirPhases(const int16_t* taps, int32_t n, int32_t phaseTaps, uint32_t* words) {
  std::array<int16_t, 1024> half{};
  const int32_t kept = phaseTaps / 2;
  for (int32_t q = 0; q < n; ++q)
    for (int32_t k = 0; k < kept; ++k) half[static_cast<size_t>(q * phaseTaps / 2 + k)] = taps[q + k * n];
  for (int32_t w = 0; w < n * kept / 2; ++w)
    words[w] = static_cast<uint16_t>(half[static_cast<size_t>(2 * w)]) |
               static_cast<uint32_t>(static_cast<uint16_t>(half[static_cast<size_t>(2 * w + 1)])) << 16;
}
}  // namespace

void HFeParamCalc::UpdateCDownSampleCoef() {
  FE_FRAME(UpdateCDownSampleCoef);
  const FeParaInfo& p = *m_info;
  const int32_t n = p.CSSRDown;
  // 63 phases of 15 taps fill 945 of the designer's 1024 places.
  if (n <= 0 || n > 63) return;
  RefreshBSsr();
  HFeRegImage& image = GetFeRegImage();
  const HFeRegImage::ScanSetup& setup = image.Setup();
  std::array<int16_t, 1024> taps{};
  if (!FeKernel::DesignDownSampleFir(PodGetCDSFilterByte67() != 0, PodGetCDSFilterByte(2), n, setup.cDiv4,
                                     setup.cDiv, PodGetCDSFilterCoef(p.C_Freq, p.CFocusNo / 2),
                                     PodGetCDSFilterByte(p.C_Freq), taps.data(), kFirBits, kFirPhaseTaps))
    return;
  PackFirPhases(taps.data(), n, IsSixteenChannelCase() ? 8 : 16, image.GetBlock(kBlockCFir).source);
  HFeCtrlParams::GetInstance().MarkDownSampleCoef();
}

void HFeParamCalc::UpdateDDownSampleCoef() {
  FE_FRAME(UpdateDDownSampleCoef);
  FeParaInfo& p = *m_info;
  // CW on its analog path decimates with the CW filter.
  const int32_t index = IsCwMode(p.CurScanMode) && !p.CW_DigitalPath ? 2 : p.PW_Freq;
  const int32_t n = PodGetDDSFilterWord(index);
  if (n <= 0 || n > 63) return;
  RefreshBSsr();
  UpdateDSSR();
  HFeRegImage& image = GetFeRegImage();
  std::array<int16_t, 1024> taps{};
  if (!FeKernel::DesignZivudidFir(static_cast<uint16_t>(n), PodGetDDSFilterByte(3), PodGetDDSFilterCoef(index),
                                  PodGetDDSFilterByte(index), taps.data(), kFirBits, kFirPhaseTaps))
    return;
  PackFirPhases(taps.data(), n, IsSixteenChannelCase() ? 8 : 16, image.GetBlock(kBlockDFir).source);
  HFeCtrlParams::GetInstance().MarkDownSampleCoef();
}
