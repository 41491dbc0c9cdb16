// The receive path's digital gain along depth: the weight sums of the
// receive lines and the gain curves the depth-gain sliders shape, for B
// (low halves of 0xE400) and M (high halves); the tissue equalisation that
// reshapes the B gain through the image side's processor.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeRawCapture.h"
#include "zivudid/application/UltraSys/FeCalc/HFeTeqProcessor.h"
#include "zivudid/application/UltraSys/FeCalc/HFeUpdateFrame.h"
#include "zivudid/application/UltraSys/FeCtrl/HFeCtrlParams.h"
#include "zivudid/application/UltraSys/FeKernel/HFeKernels.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "src/kernel/HObject.h"
#include "zivudid/framework/arch/HLogicalPanel.h"

namespace {
constexpr int32_t kBlockWeightSums = 17;  // 0xE000
constexpr int32_t kBlockDtgc = 18;        // 0xE400
constexpr int32_t kBlockFocusSums = 27;   // 0x11400

void ReadFloats(const uint8_t* bytes, float* out, int32_t n) { std::memcpy(out, bytes, sizeof(float) * n); }

// 256 byte pairs as the low 16 bits of a table's words, the high ones kept.
// While tissue equalisation shapes the gain, a slider still where it was
// when equalisation began stands at the middle; one the user moved since
// keeps its place, and its saved position no longer counts.
void ResetTeqSliders(FeParaInfo& p) {
  if (!p.TEQ_On) return;
  for (int32_t i = 0; i < 8; ++i) {
    if (p.DTGCLevel[i] == p.DTGCBackup[i]) p.DTGCLevel[i] = 50;
    else p.DTGCBackup[i] = FeKernel::kTeqSliderMoved;
  }
}

void PutPairs(const uint8_t pairs[512], uint32_t* words) {
  for (int32_t i = 0; i < 256; ++i)
    words[i] = (words[i] & 0xFFFF0000u) | static_cast<uint32_t>(pairs[2 * i]) | static_cast<uint32_t>(pairs[2 * i + 1]) << 8;
}
}  // namespace

void HFeParamCalc::CalcDtgcCurve(int32_t gainLevel, uint32_t out[256]) const {
  const FeParaInfo& p = *m_info;
  int8_t gainRange[2], sliderRange[2];
  std::memcpy(gainRange, PodGetBGainList(p.B_Freq), 2);
  std::memcpy(sliderRange, PodGetBGainList6(p.B_Freq), 2);
  uint16_t sliders[8];
  for (int32_t i = 0; i < 8; ++i) sliders[i] = static_cast<uint16_t>(std::clamp(p.DTGCLevel[i], 0, 100));
  float gain = 0.0f, nodes[8];
  FeKernel::InterpDbGains(gainRange, static_cast<uint16_t>(std::clamp(gainLevel, 0, 100)), sliderRange, sliders, 8,
                          &gain, nodes);
  // The sum's cut bits leave this much headroom above unity gain.
  const int8_t ceilingDb = static_cast<int8_t>(std::clamp(p.B_WeightSumCutNum, 0, 36));
  FeKernel::ResampleGainCurve(gain, nodes, 8, out, ceilingDb);
}

void HFeParamCalc::UpdateBWeightSumCutNum() {
  RefreshBSsr();
  FeParaInfo& p = *m_info;
  if (p.B_SSR > 0)
    p.B_WeightSumCutNum = FeKernel::CalcWeightSumCutNum(
        GetFeRegImage().Setup().bSampleDiv, static_cast<uint8_t>(PodGetBlindAreaEntry(p.B_Freq) & 0xFF),
        static_cast<uint16_t>(p.B_SSR), PodGetBScanCtrlB6Bit5());
  FE_FRAME(UpdateBWeightSumCutNum);
}

void HFeParamCalc::UpdateBDspWeightSumCoef() {
  FE_FRAME(UpdateBDspWeightSumCoef);
  RefreshBSsr();
  FeParaInfo& p = *m_info;
  const float c = SoundSpeedMmPerUs();
  const float depth = DisplayDepthMm();
  const int32_t s = p.B_SSR;
  const float q = static_cast<float>(GetFeRegImage().Setup().bSampleDiv) / 4.0f /
                  static_cast<float>(PodGetBScanCtrlB6Bit5() + 1);
  if (c <= 0 || s <= 0 || q <= 0 || depth <= 0) return;
  // Samples of one line before the upload, and the weight pairs they take.
  const float v = depth * 2.0f * 40.0f / c / q;
  int32_t n = static_cast<int32_t>(std::ceil(v / static_cast<float>(s) * 0.5f));
  n = std::min(n, 256);
  HFeRegImage& image = GetFeRegImage();
  HFeCtrlParams& fe = HFeCtrlParams::GetInstance();
  uint8_t pairs[2048] = {};
  float table[256];
  ReadFloats(PodGetWeightSumTable(p.B_Freq), table, 256);
  FeKernel::ResampleWeightPairs(table, PodGetWeightSumScale(), depth, n, pairs, true);
  PutPairs(pairs, image.GetBlock(kBlockWeightSums).source);
  fe.SetDspWeightTableA(pairs);
  ReadFloats(PodGetFocusSumTable(p.SysDepth_Level, p.B_Freq), table, 256);
  std::memset(pairs, 0, sizeof pairs);
  FeKernel::ResampleWeightPairs(table, PodGetFocusSumScale(), depth, n, pairs, false);
  PutPairs(pairs, image.GetBlock(kBlockFocusSums).source);
  fe.SetDspWeightTableB(pairs);
  fe.WriteFocusSumTable();
  ResetTeqSliders(p);
  uint32_t curve[256];
  CalcDtgcCurve(FeParaInfo::BGainLevelOf(BCurveGainIndex()), curve);
  uint32_t* words = image.GetBlock(kBlockDtgc).source;
  for (int32_t i = 0; i < 256; ++i) words[i] = (words[i] & 0xFFFF0000u) | (curve[i] & 0xFFFFu);
  fe.WriteDspWeightTable();
}

void HFeParamCalc::UpdateMPostDTGC() {
  FE_FRAME(UpdateMPostDTGC);
  RefreshBSsr();
  uint32_t curve[256];
  CalcDtgcCurve(FeParaInfo::BGainLevelOf(m_info->M_GainIndex), curve);
  uint32_t* words = GetFeRegImage().GetBlock(kBlockDtgc).source;
  for (int32_t i = 0; i < 256; ++i) words[i] = (words[i] & 0x0000FFFFu) | (curve[i] & 0xFFFFu) << 16;
  HFeCtrlParams::GetInstance().WritePostDtgcTable();
}

HFeTeqProcessor*& HFeParamCalc::TeqProcessor() {
  static HFeTeqProcessor* processor = nullptr;
  return processor;
}

void HFeParamCalc::UpdateBTeqProcess() {
  FE_FRAME(UpdateBTeqProcess);
  FeParaInfo& p = *m_info;
  HFeTeqProcessor* teq = TeqProcessor();
  if (!p.TEQ_On || !teq) return;
  teq->SetLevel1(p.TEQ_Level1);
  teq->SetLevel2(p.TEQ_Level2);
  p.TEQ_Changed = 0;
  teq->ApplyStep();
  // The processor reshapes the gains: every table goes out again.
  HFeCtrlParams::GetInstance().WriteAll();
}

void HFeParamCalc::SetTeqLevel1(int32_t level) {
  FeParaInfo& p = *m_info;
  if (level == p.TEQ_Level1) return;
  p.TEQ_Level1 = level;
  p.TEQ_Changed = 1;
  HFeTeqProcessor* teq = TeqProcessor();
  if (!teq) return;
  teq->SetLevel1(level);
  // Switched off, the processor keeps both levels for when it comes on.
  if (p.TEQ_On)
    teq->UpdateProfile(teq->OverallGain());
  else
    teq->SetLevel2(p.TEQ_Level2);
}

void HFeParamCalc::SetTeqLevel2(int32_t level) {
  FeParaInfo& p = *m_info;
  p.TEQ_Level2 = level;
  HFeTeqProcessor* teq = TeqProcessor();
  if (!p.TEQ_On) return;
  p.TEQ_Changed = 1;
  if (!teq) return;
  teq->SetLevel2(level);
  teq->UpdateProfile(teq->OverallGain());
}

HFeRawCapture*& HFeParamCalc::RawCapture() {
  static HFeRawCapture* capture = nullptr;
  return capture;
}

void HFeParamCalc::ReadPanelSliders() {
  // The panel answers with its whole slider block; the first eight bytes
  // are the depth-gain sliders. No panel: the levels stay.
  uint8_t block[256] = {};
  HObject sender;
  if (sender.SendMail(PANEL_OBJECT_ID, PANEL_MAIL_SLIDER_BLOCK, 8, reinterpret_cast<intptr_t>(block)) != 1) return;
  for (int32_t i = 0; i < 8; ++i) m_info->DTGCLevel[i] = block[i];
}

void HFeParamCalc::SetTeqOn(bool on) {
  FeParaInfo& p = *m_info;
  if (p.TEQ_On && on) {
    p.TEQ_Changed = 0;
    return;
  }
  if (!p.TEQ_On && on) {
    std::copy(std::begin(p.DTGCLevel), std::end(p.DTGCLevel), std::begin(p.DTGCBackup));
    p.TEQ_Changed = 1;
  } else {
    ReadPanelSliders();
  }
  p.TEQ_On = on ? 1 : 0;
  UpdateBDspWeightSumCoef();
  UpdateMPostDTGC();
  HFeTeqProcessor* teq = TeqProcessor();
  if (teq) teq->SetEnhance(on);
  if (!on) return;
  HFeCtrlParams::GetInstance().WriteAll();
  CalibrateChannelGain();
}

void HFeParamCalc::ApplyTeqGain(float gain) {
  FeParaInfo& p = *m_info;
  float curve[256];
  FeKernel::TeqSliderCurve(p.DTGCLevel, p.DTGCBackup, curve);
  int8_t range[2];
  GetBGainRange(range[0], range[1]);
  uint16_t weights[256];
  FeKernel::TeqWeights(p.TEQ_Profile, gain, curve, FeKernel::TeqFrequencyGain(range, p.TEQ_FreqGainShare), weights);
  uint32_t* words = GetFeRegImage().GetBlock(kBlockDtgc).source;
  for (int32_t i = 0; i < 256; ++i) words[i] = (words[i] & 0xFFFF0000u) | weights[i];
  HFeCtrlParams::GetInstance().WriteDspWeightTable();
}

void HFeParamCalc::GetBGainRange(int8_t& low, int8_t& high) const {
  int8_t range[2];
  std::memcpy(range, PodGetBGainList(m_info->B_Freq), 2);
  low = range[0];
  high = range[1];
}

void HFeParamCalc::CalibrateChannelGain() {
  HFeRawCapture* capture = RawCapture();
  if (!capture) return;
  // A capture that fails keeps its starting bytes: a reference of ones and
  // a silent signal give every group unity gain.
  std::vector<uint8_t> reference(FeKernel::kRawCaptureBytes, 1), signal(FeKernel::kRawCaptureBytes, 0);
  capture->StopAcquisition();
  capture->Capture(HFeRawCapture::kReference, reference.data(), reference.size());
  capture->Capture(HFeRawCapture::kSignal, signal.data(), signal.size());
  float gains[FeKernel::kChannelGroups];
  FeKernel::ChannelGroupGains(reference.data(), signal.data(), gains);
  uint32_t* words = GetFeRegImage().GetBlock(kBlockDtgc).source;
  uint16_t weights[256];
  for (int32_t i = 0; i < 256; ++i) weights[i] = static_cast<uint16_t>(words[i] & 0xFFFFu);
  FeKernel::ScaleByGroupGain(weights, gains);
  for (int32_t i = 0; i < 256; ++i) words[i] = (words[i] & 0xFFFF0000u) | weights[i];
  HFeCtrlParams::GetInstance().WriteDspWeightTable();
  capture->StartAcquisition();
}
