// The transmit voltage: the probe's limit for what it fires in the current
// mode, scaled by the acoustic power, as the code the link's pulser supply
// takes, with the probe's high-voltage switch beside it. Both go to the
// link's control registers at once: the supply follows them while the
// register image waits for its next download.
#include <algorithm>
#include <cmath>

#include "zivudid/application/UltraSys/FeCalc/HFeAcoustic.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeUpdateFrame.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HVoltAdjuster.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"

namespace {
constexpr int32_t kLinkSelector = 0x12;
}  // namespace

int32_t HFeParamCalc::TxVoltageLimit() const {
  const FeParaInfo& p = *m_info;
  // The mode the register image transmits in; the Zivudid and colour
  // tables keep one limit per frequency entry and focus.
  switch (GetFeRegImage().GetScanMode()) {
    case 0: case 1: case 9: case 16: case 17: return PodGetBTxVoltage(p.SysDepth_Level, p.B_Freq, 0)[0];
    case 5: return PodGetCDTxVoltage(p.PW_Freq + 2, p.PW_FocusNo)[0];
    case 8: return PodGetCDTxVoltage(p.C_Freq, p.CFocusNo)[0];
    default: return 0;
  }
}

HFeParamCalc::TxVoltage HFeParamCalc::TxVoltageOf(int32_t limit, double factor, float reference) {
  TxVoltage t;
  // Never below the supply's floor of 30 V nor above its 60 V, and never
  // above what the probe may be driven with: a limit below the floor wins.
  t.volts = std::min(60, static_cast<int32_t>(std::max(30.0, limit * factor)));
  if (limit > 0) t.volts = std::min(t.volts, limit);
  const double v = t.volts;
  double code = 0;
  if (reference < 2.6f) code = (1.347 - v * 0.0216) / 1.7 * 255.0;
  else if (reference < 3.0f) code = (1.2372 - v * 0.0169) / reference * 255.0;
  else code = (1.2787 - v * 0.0193) / reference * 255.0;
  t.positive = static_cast<uint32_t>(std::clamp(std::floor(code), 0.0, 255.0));
  t.word = static_cast<uint32_t>(static_cast<int32_t>(v * 1.25)) << 8 | t.positive;
  return t;
}

void HFeParamCalc::SetTxVoltage(double factor) {
  const TxVoltage t = TxVoltageOf(TxVoltageLimit(), factor, m_info->FeReference);
  m_txVoltage = t;
  HBackboneDev& link = HBackboneDev::Instance();
  link.WriteCtrlReg(kLinkSelector, kTxVoltageRegister, t.word);
  link.WriteCtrlReg(kLinkSelector, kTxSwitchRegister, PodGetTxChipCtrl());
}

void HFeParamCalc::UpdateEmitVolt() {
  FE_FRAME(UpdateEmitVolt);
  SetTxVoltage(AcousticVoltageFactor(m_info->ApowerLevel));
}

void HFeParamCalc::RefreshEmitVoltage() {
  if (!m_info->Scanning) return;
  UpdateEmitVolt();
  SendBoardVoltages();
}

void HFeParamCalc::SendBoardVoltages() {
  HVoltAdjuster& board = HVoltAdjuster::GetInstance();
  board.Compute(*m_info);
  board.Apply();
}

void HFeParamCalc::BeginDestruction(int32_t power) {
  // The pulse's pressure goes with the supply's voltage, its power with the
  // square of it.
  SetTxVoltage(std::sqrt(std::clamp(power, 0, 100) / 100.0));
}
