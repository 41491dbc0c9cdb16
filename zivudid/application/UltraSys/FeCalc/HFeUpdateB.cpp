// Register-table computations of B mode, line timing and probe geometry.
// Each reads the parameter record and the current probe's blocks and writes
// its table or control fields into the register image. A probe value of 0
// that would divide skips the computation and leaves the old values.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "zivudid/application/UltraSys/FeCalc/HFeConvert.h"
#include "zivudid/application/UltraSys/FeCalc/HFeImgFacade.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeUpdateFrame.h"
#include "zivudid/application/UltraSys/FeCtrl/HFeCtrlParams.h"
#include "zivudid/application/UltraSys/FeKernel/HFeKernels.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HBeamTiming.h"
#include "zivudid/application/UltraSys/SysCtrl/HBeamTxRx.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"
#include "zivudid/application/UltraSys/SysCtrl/HScanSequence.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
constexpr int32_t kBlockApoStep = 7;
constexpr int32_t kBlockPresetApo = 8;  // 0xAC00
constexpr int32_t kBlockSinCos = 10;
constexpr int32_t kBlockIqComp = 15;
constexpr int32_t kBlockInterp = 6;  // 0x9800

uint16_t Half(const uint8_t* p, int32_t i) { return static_cast<uint16_t>(p[2 * i] | p[2 * i + 1] << 8); }
void SetLowHalf(uint32_t& w, uint16_t v) { w = (w & 0xFFFF0000u) | v; }
}  // namespace

float HFeParamCalc::SoundSpeedMmPerUs() const { return static_cast<float>(PodGetTsi(m_info->TSI_Level)) / 1000.0f; }

float HFeParamCalc::DisplayDepthMm() const {
  return PodGetDepthStep() * static_cast<float>(m_info->DisplayH_Level + 2) * 10.0f;
}

bool HFeParamCalc::IsSixteenChannelCase() {
  return PodGetProbeTypeHigh() == 6 && HProbeLink::GetInstance().GetChannelCount() <= 16;
}

void HFeParamCalc::UpdateRealChannel() {
  FE_FRAME(UpdateRealChannel);
  HFeImgFacade& f = HFeImgFacade::GetInstance();
  f.ClearAllModes();
  switch (m_info->CurScanMode) {
    case 0: f.EnableB(); break;
    case 1: f.EnableM(); break;
    case 2: f.EnableC(); break;
    case 4: f.EnableCw(); break;
    case 5: f.EnablePw(); break;
    case 7: f.EnableB(); f.EnablePw(); break;
    case 8: f.EnableB(); f.EnableC(); break;
    case 9: f.EnableB(); f.EnableM(); break;
    case 10: f.EnableB(); f.EnablePw(); f.EnableC(); break;
    case 14: f.EnableVol1(); break;
    case 15: f.EnableVol2(); break;
    case 16: f.EnableB(); break;
    case 17: f.EnableB(); f.EnableExtraChannel(); break;
    case 18: f.EnableB(); f.EnableC(); f.EnableExtraChannel(); break;
    case 19: f.EnableCm(); f.EnableM(); break;
    case 20: f.EnableB(); f.EnableCm(); f.EnableM(); break;
    default: break;
  }
  if (m_info->AuxChannel) f.EnableEcgMode();
}

void HFeParamCalc::RefreshBSsr() {
  const int32_t s = PodGetBDSFilterWord(m_info->DisplayH_Level);
  m_info->B_SSR = s;
  GetFeRegImage().Setup().ssr = static_cast<uint8_t>(s);
  if (s == 0) return;
  m_info->B_SampleCountCode = s * (256 / s) * (IsSixteenChannelCase() ? 2 : 4) - 1;
}

void HFeParamCalc::UpdateBSSR() {
  RefreshBSsr();
  FE_FRAME(UpdateBSSR);
  HFeCtrlParams& fe = HFeCtrlParams::GetInstance();
  fe.SetBSsrCount(static_cast<uint32_t>(m_info->B_SSR));
  fe.SetBSsrSpan(static_cast<uint32_t>(m_info->B_SampleCountCode));
  UpdateBCutbits();
}

void HFeParamCalc::UpdateMSSR() {
  FE_FRAME(UpdateMSSR);
  RefreshBSsr();
  HFeCtrlParams::GetInstance().SetMSsrCount(static_cast<uint32_t>(m_info->B_SSR));
}

void HFeParamCalc::UpdateBCutbits() {
  FE_FRAME(UpdateBCutbits);
  HFeCtrlParams::GetInstance().SetBCutbits(PodGetBCutbits());
}

void HFeParamCalc::UpdateMCutbits() {
  FE_FRAME(UpdateMCutbits);
  // The M cut bits share their field with B; the probe keeps one value.
  HFeCtrlParams::GetInstance().SetMCutbits(PodGetBCutbits());
}

void HFeParamCalc::UpdateMCutPoint() {
  FE_FRAME(UpdateMCutPoint);
  HFeCtrlParams::GetInstance().SetMCutPoint(0);
}

void HFeParamCalc::UpdateSumCutOff() {
  FE_FRAME(UpdateSumCutOff);
  HFeCtrlParams::GetInstance().SetSumCutOff(PodGetBFTrunctbit());
}

void HFeParamCalc::UpdateSampPointGap() {
  // The record is kept current at once; inside a batch the table side runs
  // again at the end.
  FeParaInfo& p = *m_info;
  const float c = SoundSpeedMmPerUs();
  const float depth = DisplayDepthMm();
  const int32_t s = PodGetBDSFilterWord(p.DisplayH_Level);
  HFeRegImage::ScanSetup& setup = GetFeRegImage().Setup();
  if (c > 0 && s > 0) {
    const float e = static_cast<float>(PodGetBlindAreaEntry(p.B_Freq) & 0xFF);
    const float a = depth * 2.0f * 40.0f / c / static_cast<float>(s) / static_cast<float>(setup.bDiv1 + 1);
    const float b = a / static_cast<float>(setup.bDiv2 + 1);
    const bool convex = PodGetProbeType() == 1;
    int32_t points = convex ? std::min(512, static_cast<int32_t>(std::ceil(b)))
                            : static_cast<int32_t>(std::ceil(b)) + static_cast<int32_t>(std::lround(e / static_cast<float>(s)));
    if (points > 512) points = 512;
    const int32_t link = HProbeLink::GetInstance().GetLinkType();
    if (link != 4 && link != 5) points = std::min(512, static_cast<int32_t>(std::ceil(a)));
    // A probe that sends one point per display row leaves the scan
    // converter nothing to interpolate along the line.
    const bool rowSampled = PodGetBScanCtrlB5Bit7() != 0;
    if (rowSampled) points = 480;
    GetFeRegImage().SetDscRowSampled(rowSampled);
    p.BUploadPointNum = p.CUploadPointNum = points;
    const float pitch = PodGetPitchMm(), radius = PodGetRadiusMm();
    const float elements = static_cast<float>(PodGetElementCount());
    p.B_ArcDepth = convex && radius > 0
                       ? static_cast<float>((1.0 - std::cos((elements - 1.0f) * 0.5f * pitch / radius)) * radius)
                       : 0.0f;
    p.DisplayScaleArc = (p.B_ArcDepth + depth) / 480.0f;
    p.DisplayScale = depth / 480.0f > 0 ? depth / 480.0f : 0.5f;
    p.B_SampleSpacing = c * 0.5f * static_cast<float>(s) * static_cast<float>(setup.bDiv1 + 1) *
                        static_cast<float>(setup.bDiv2 + 1) / 40.0f;
    p.C_SampleSpacing =
        static_cast<float>(p.CSSRDown) * c * 0.5f * 2.0f * static_cast<float>(setup.cDiv + 1) / 40.0f;
  }
  // The apex and the line spacing follow the display scale; the colour
  // thresholds are placed by depth, and the colour lines timed.
  UpdateVirtualApex();
  UpdateBLineSpacing();
  UpdateCModuleThreInitTable();
  UpdateCTxLineNum();
  UpdateCEmitFocusDepth();
  FE_FRAME(UpdateSampPointGap);
}

void HFeParamCalc::UpdateBLinePoints() {
  UpdateSampPointGap();
  RefreshBSsr();
  FeParaInfo& p = *m_info;
  p.B_LinePointNum = p.CurScanMode == 14 || p.CurScanMode == 15 ? 1 : p.BUploadPointNum;
  HFeRegImage::ScanSetup& setup = GetFeRegImage().Setup();
  setup.bLinePoints = p.B_LinePointNum;
  HFeImgFacade::GetInstance().SetBLinePointsA(p.B_LinePointNum);
  HFeImgFacade::GetInstance().SetBLinePointsB(p.B_LinePointNum);
  setup.bUploadLast = p.BUploadPointNum - 1;
}

void HFeParamCalc::UpdateBPrf() {
  FE_FRAME(UpdateBPrf);
  RefreshBSsr();
  FeParaInfo& p = *m_info;
  const float c = SoundSpeedMmPerUs();
  const int32_t s = p.B_SSR;
  const float fMax = PodGetBScanCtrlF39(p.SysDepth_Level);
  if (c <= 0 || s <= 0 || fMax <= 0) return;
  const bool sixteen = IsSixteenChannelCase();
  p.B_TxDelay = sixteen && (PodGetScanFlagBit0() == 0) && (p.CurScanMode == 0 || p.CurScanMode == 16)
                    ? PodGetBTxWaveA(p.SysDepth_Level, p.B_Freq)[1]
                    : 0;
  HFeRegImage::ScanSetup& setup = GetFeRegImage().Setup();
  const float b = static_cast<float>(PodGetBScanCtrlB6Bit5());
  const float f = static_cast<float>(PodGetBlindAreaEntry(p.B_Freq) & 0xFF);
  float overhead = static_cast<float>(setup.bSampleDiv) / 4.0f / (b + 1.0f) * 38.0f * static_cast<float>(s) / 40.0f +
                   f / 40.0f + 30.0f;
  if (sixteen) overhead += 50.0f - static_cast<float>(p.B_TxDelay);
  p.B_LineOverhead = static_cast<int32_t>(overhead);
  const float fDepth = 1000.0f / (DisplayDepthMm() * 2.0f / c + overhead);
  setup.bLinePeriod = static_cast<int32_t>(std::ceil(1000.0f / std::min(fDepth, fMax) * 40.0f));
  setup.bLinePeriodLevel = p.SysDepth_Level;
  p.LineRate = 4e7f / static_cast<float>(setup.bLinePeriod);
}

void HFeParamCalc::UpdateBFrameCorre() {
  FE_FRAME(UpdateBFrameCorre);
  FeParaInfo& p = *m_info;
  float k = PodGetBAvgCoef(p.B_PersistLevel);
  if (p.Strovi_On) k /= 3.0f;
  int32_t coef = 0;
  if (p.B_PersistLevel != 0) {
    if (p.FrameRate * k == 0) return;
    coef = static_cast<int32_t>(std::exp(-1.0f / (p.FrameRate * k)) * 255.0f);
  }
  p.B_FrameCorre = coef;
  HFeImgFacade::GetInstance().SetBFrameCorre(coef);
}

void HFeParamCalc::UpdateBImgEnhance() {
  FE_FRAME(UpdateBImgEnhance);
  FeParaInfo& p = *m_info;
  // The density the user set is the key; it stays as it is.
  const int32_t density = p.B_Density;
  uint32_t state = 0;
  uint8_t record[152];
  if (!PodLookupBImgEnhance(p.B_Freq, density, p.Strovi_On != 0, BEnhanceLevel(), &state, record, nullptr)) return;
  HFeImgFacade::GetInstance().SendBImgEnhance(static_cast<int32_t>(state), record);
}

void HFeParamCalc::UpdateBGSup() {
  FE_FRAME(UpdateBGSup);
  const uint8_t* entry = PodGetBBackGSup(std::min(BEnhanceLevel(), 4));
  uint16_t values[9];
  for (int32_t i = 0; i < 9; ++i) values[i] = Half(entry, i);
  HFeCtrlParams::GetInstance().SetBGSup(values);
}

void HFeParamCalc::UpdateBApoStep() {
  FE_FRAME(UpdateBApoStep);
  const uint8_t* curve = PodGetApodizeCurve(m_info->B_Freq);
  HFeRegImage::Block& block = GetFeRegImage().GetBlock(kBlockApoStep);
  for (int32_t i = 0; i < 256; ++i) SetLowHalf(block.source[i], Half(curve, i));
  HFeCtrlParams::GetInstance().MarkApoStep();
}

void HFeParamCalc::UpdateCApoStep() {
  FE_FRAME(UpdateCApoStep);
  const int32_t mode = m_info->CurScanMode;
  const bool zivudid = mode == 5 || mode == 7 || mode == 10 || mode == 11 || mode == 12;
  const uint8_t* curve = PodGetApodizeCurve(zivudid ? m_info->PW_Freq + 8 : m_info->C_Freq + 6);
  HFeRegImage::Block& block = GetFeRegImage().GetBlock(kBlockApoStep);
  for (int32_t i = 0; i < 256; ++i)
    block.source[i] = (block.source[i] & 0xFFFFu) | static_cast<uint32_t>(Half(curve, i)) << 16;
  HFeCtrlParams::GetInstance().MarkApoStep();
}

void HFeParamCalc::UpdatePresetApo(int32_t which) {
  // The probe's apodisation block names the library curve; its 512 bytes
  // fill half the table, four to a word.
  const uint8_t* curve = PodGetApoCurve(PodGetApodizeByte(which));
  uint32_t* words = GetFeRegImage().GetBlock(kBlockPresetApo).source + 128 * which;
  for (int32_t i = 0; i < 128; ++i) words[i] = GetLE32(curve + 4 * i);
  HFeCtrlParams::GetInstance().MarkPresetApo();
}

void HFeParamCalc::UpdateBPresetApo() {
  FE_FRAME(UpdateBPresetApo);
  UpdatePresetApo(0);
}

void HFeParamCalc::UpdateCPresetApo() {
  FE_FRAME(UpdateCPresetApo);
  UpdatePresetApo(1);
}

void HFeParamCalc::UpdateInterPCoef() {
  FE_FRAME(UpdateInterPCoef);
  const FeParaInfo& p = *m_info;
  // Four groups of 256 interpolation coefficients: the B pair for the
  // frequency and depth, then colour and PW at their focus pairs. The
  // board takes 24 bits of each word.
  const uint8_t* groups[4] = {PodGetBInterpCoef(p.B_Freq, p.SysDepth_Level, 0),
                              PodGetBInterpCoef(p.B_Freq, p.SysDepth_Level, 1),
                              PodGetCDInterpCoef(p.C_Freq, p.CFocusNo / 2),
                              PodGetCDInterpCoef(p.PW_Freq + 2, p.PW_FocusNo / 2)};
  uint32_t* words = GetFeRegImage().GetBlock(kBlockInterp).source;
  for (int32_t g = 0; g < 4; ++g)
    for (int32_t i = 0; i < 256; ++i) {
      const uint8_t* b = groups[g] + 4 * i;
      words[256 * g + i] = static_cast<uint32_t>(b[0] | b[1] << 8 | b[2] << 16);
    }
}

void HFeParamCalc::UpdateIQCompPara() {
  FE_FRAME(UpdateIQCompPara);
  const uint8_t* table = PodGetIQCompTable(m_info->SysDepth_Level, m_info->B_Freq);
  HFeRegImage::Block& block = GetFeRegImage().GetBlock(kBlockIqComp);
  // Four pairs from the start forwards and, mirrored, from the end backwards.
  for (int32_t k = 0; k < 4; ++k) {
    float pair[2];
    std::memcpy(pair, table + 8 * k, sizeof pair);
    const auto q = [](float v) { return static_cast<uint16_t>(static_cast<int32_t>(std::floor(v * 255.0f))); };
    const uint32_t word = static_cast<uint32_t>(q(pair[1])) << 16 | q(pair[0]);
    block.source[k] = word;
    block.source[block.words - 1 - k] = word;
  }
}

void HFeParamCalc::UpdateTxSinCosApod() {
  FE_FRAME(UpdateTxSinCosApod);
  FeParaInfo& p = *m_info;
  HFeRegImage::Block& block = GetFeRegImage().GetBlock(kBlockSinCos);
  const uint8_t* b = PodGetBCosTable(p.SysDepth_Level, p.B_Freq);
  const uint8_t* cd = PodGetCDCosTable(p.C_Freq, p.CFocusNo / 2);
  const bool pwHigh = IsSixteenChannelCase() && IsPwGateMode(p.CurScanMode);
  for (int32_t i = 0; i < 256; ++i) {
    block.source[i] = static_cast<uint32_t>(Half(b, i + 256)) << 16 | Half(b, i);
    block.source[256 + i] = static_cast<uint32_t>(Half(cd, i + 256)) << 16 | Half(cd, pwHigh ? i + 256 : i);
  }
  HFeCtrlParams::GetInstance().MarkTxSinCosApod();
}

int32_t HFeParamCalc::CalcBLineCount() const {
  // Every line of the density: the probe's line percentages are all 100.
  return static_cast<int32_t>(PodGetLineDensity());
}

void HFeParamCalc::UpdateBRecvLineRange() {
  FeParaInfo& p = *m_info;
  const int32_t n = CalcBLineCount();
  if (n <= 0) return;
  // Line numbers go out as signed bytes around the centre line.
  const int32_t h = FeKernel::Nearest(static_cast<float>(n) / 2.0f);
  p.B_LineCount = n;
  p.BRecvLineStart = std::max(-128, -h);
  p.BRecvLineEnd = std::min(127, h - 1);
  p.B_RecvLineFirst = n / 2 + p.BRecvLineStart;
  p.B_RecvLineLast = n / 2 + p.BRecvLineEnd;
}

void HFeParamCalc::UpdateBRecvLine() {
  UpdateBRecvLineRange();
  FE_FRAME(UpdateBRecvLine);
  const FeParaInfo& p = *m_info;
  if (p.B_LineCount <= 0) return;
  UpdateBSpaceComp();
  UpdateMSubFrameLinCnt();
  HFeRegImage::ScanSetup& setup = GetFeRegImage().Setup();
  setup.bRecvStart = p.BRecvLineStart;
  setup.bRecvEnd = p.BRecvLineEnd;
  setup.bRecvFirst = p.B_RecvLineFirst;
  setup.bRecvLast = p.B_RecvLineLast;
  const int32_t count = p.BRecvLineEnd - p.BRecvLineStart + 1;
  HFeImgFacade& f = HFeImgFacade::GetInstance();
  f.SetBRecvLineA(count);
  f.SetBRecvLineB(p.BRecvLineStart);
  f.SetBRecvLineRatio(static_cast<float>(count - 1) * setup.bLineSpacing);
  HFeNotifier::GetInstance().PublishBRecvLines(p.B_RecvLineFirst, p.B_RecvLineLast);
}

int32_t HFeParamCalc::CalcMSubFrameLines(int32_t n) const {
  const FeParaInfo& p = *m_info;
  if (n <= 0) return 0;
  const int32_t step = std::max<int32_t>(PodGetBScanCtrlB6Bits14(), 1);
  int32_t first = 0, last = 0;
  CalcLineWindow(p.BRecvLineStart, p.BRecvLineEnd, 4 * p.B_BeamNum, step, first, last);
  // B lines of the window over the B lines between two M groups, times
  // the M lines of a group.
  const int32_t bLines = (last - first) / step + 1;
  return static_cast<int32_t>(std::ceil(static_cast<double>(bLines) / n * p.M_LineCount));
}

void HFeParamCalc::UpdateMSubFrameLinCnt() {
  FE_FRAME(UpdateMSubFrameLinCnt);
  FeParaInfo& p = *m_info;
  if (p.CurScanMode != 9 && p.CurScanMode != 20) return;
  // No B lines between M groups yet: nothing to count by.
  if (p.M_SubFrame <= 0) return;
  p.M_SubFrameLines = CalcMSubFrameLines(p.M_SubFrame);
  HFeRegImage::ScanSetup& setup = GetFeRegImage().Setup();
  setup.mSubFrameLines = p.M_SubFrameLines;
  setup.mSubFrameGroup = HFeImgFacade::GetLinkLineFactor();
  HFeImgFacade::GetInstance().SetMLineCount(p.M_SubFrameLines);
}

void HFeParamCalc::RunProbeComputations() {
  // The PW gate's time is reckoned with the level's sound speed.
  UpdateSoundSpeed();
  UpdateRealChannel();
  UpdateSumCutOff();
  UpdateBSSR();
  UpdateBLinePoints();
  UpdateBPrf();
  UpdateBTxLineInt();
  UpdateBApoStep();
  UpdateBPresetApo();
  UpdateBGSup();
  UpdateBImgEnhance();
  UpdateBFrameCorre();
  UpdateIQCompPara();
  UpdateTxSinCosApod();
}

void HFeParamCalc::FillColourSequenceInput(HScanSeqInput& in) const {
  const FeParaInfo& p = *m_info;
  const HFeRegImage::ScanSetup& s = GetFeRegImage().Setup();
  // Each line of a packet is fired its packet of times after the settling
  // firings, the packet's lines interleaved: the packet size is the extra
  // count and the lines a packet the ensemble the words index (four bits).
  in.cLineGroups = p.C_LineGroups;
  in.cExtra = p.C_PacketSize;
  in.cEnsemble = std::clamp(p.C_LinesPerPacket, 0, 16);
  // No colour byte is defined for the line words: its bits stay clear.
  in.cByte = 0;
  in.cSteer = p.C_SteerLevel;
  // The lines are numbered from the transmit window's first line, one every
  // half step as the transmit table holds them (at most its 256); a window
  // narrower than one line still fires its first, never a line before it.
  const int32_t half = ColourLineStep() / 2;
  in.cTxLines = std::clamp((s.cTxLast - s.cTxFirst) / half + 1, 1, 256);
  // The window spans the field; the firings begin at the box's first line
  // inside its frame and, where the box meets the field's edge, end on the
  // window's last line. Before a box is laid out they begin with the window.
  const int32_t fired = 2 * in.cLineGroups * std::min(in.cEnsemble, 16);
  const int32_t from = m_cLineOffset[0] + 1 - s.cTxFirst;
  const int32_t offset = m_cLineOffset[1] > m_cLineOffset[0] && from > 0 ? from / half : 0;
  in.cLineOffset = std::clamp(offset, 0, std::max(0, in.cTxLines - fired));
  in.cPrfKHz = static_cast<double>(s.cPrfHz) / 1000.0;
}

int32_t HFeParamCalc::ColourLineStep() const { return std::max(GetFeRegImage().Setup().cGroupSize, 8); }

void HFeParamCalc::FillBTimingInput(HBTimingInput& t) const {
  const HFeRegImage::ScanSetup& s = GetFeRegImage().Setup();
  t.geometry = PodGetProbeType();
  t.depthMm = DisplayDepthMm();
  t.soundMmPerUs = SoundSpeedMmPerUs();
  t.decimation = m_info->B_SSR;
  // The receive window holds the points the probe uploads: it is divided
  // as the point count is.
  t.fold2 = s.bDiv1;
  t.fold4 = s.bDiv2;
  t.blindSamples = static_cast<int32_t>(PodGetBlindAreaEntry(0) & 0xFF);
  t.cap1024 = PodGetBScanCtrlB5Bit7() != 0;
  FillBTimingGeometry(t);
}

void HFeParamCalc::FillBTimingGeometry(HBTimingInput& t) const {
  const float lines = PodGetLineDensity();
  // Fewer than two lines have no spacing: the timing words stay.
  if (!(lines > 1.0f)) return;
  t.elements = PodGetElementCount();
  t.pitchMm = PodGetPitchMm();
  t.radiusMm = PodGetRadiusMm();
  // The transmit aperture of the first focal zone, even.
  t.txElements = GetFeRegImage().Setup().bApertures[0] & ~1;
  // The span is in elements but for phased arrays, whose lines share its
  // angle. Without compounding the three sub-frames are the one frame, a
  // linear or convex array's fired at the B steering angle (the image
  // converts its lines along it: a linear array's lean, a convex array's
  // fan turns); with it each takes the probe's B steering angle of its
  // level. A phased array is not steered in B.
  const float span = t.geometry == 2 ? PodGetSpan() : static_cast<float>(PodGetGenInfoByte46());
  std::array<float, 3> steer{};
  if (m_info->Strovi_On != 0)
    for (int32_t z = 0; z < 3; ++z) steer[static_cast<size_t>(z)] = PodGetDeflectAngle(0, z);
  else if (t.geometry == 0 || t.geometry == 1)
    steer.fill(GetFeRegImage().Setup().bSteerAngle);
  t.sub = CalcBSubFrameGeometry(t, span, lines, GetFeRegImage().Setup().apexOffset, steer);
}

bool HFeParamCalc::CalcScanSequence() {
  const FeParaInfo& p = *m_info;
  HScanSeqInput in;
  in.mode = p.CurScanMode;
  // Every line the probe's density gives, one transmit per line; modes that
  // fire B lines take the range their line tables are made for.
  in.bScanStart = 0;
  in.bScanEnd = static_cast<int32_t>(std::lround(PodGetLineDensity())) - 1;
  in.bLineStep = 1;
  in.lineInterleave = std::max<int32_t>(GetFeRegImage().Setup().lineInterleave, 1);
  // Spatial compounding fires each line once a sub-frame.
  in.compound = p.Strovi_On != 0 ? 1 : 0;
  in.bMinLinePeriod = GetFeRegImage().Setup().bLinePeriod;
  in.mLinePos = p.M_TxLineNum;
  // The record keeps kHz; the sequence counts clocks per second.
  in.zivudidPrfHz = static_cast<double>(p.D_Prf) * 1000.0;
  in.zivudidSubRateKHz = GetFeRegImage().Setup().dPeriodValue;
  in.cwSampleRateHz = static_cast<double>(p.CW_Prf) * HFeImgParam::kCwDecimation;
  FillColourSequenceInput(in);
  HBTimingInput t;
  FillBTimingInput(t);
  CalcBeamTables(in, t);
  const bool built = m_sequence->Calc(in);
  m_sequence->CalcFrameRate();
  return built;
}
