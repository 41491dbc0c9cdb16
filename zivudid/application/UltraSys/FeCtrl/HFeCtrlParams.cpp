#include "zivudid/application/UltraSys/FeCtrl/HFeCtrlParams.h"

#include <cstdio>
#include <cstring>

#include "pal/HMonotonicClock.h"
#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HEcgCtrl.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"

namespace {

constexpr int32_t kScanCodeReg = 1, kAfeSelectReg = 8, kAfeDataReg = 9, kRunModeReg = 15;
constexpr int32_t kSelector = 0x12;

bool Log(bool ok, const char* what, uint32_t address) {
  if (!ok) std::fprintf(stderr, "front end: %s at 0x%05X failed\n", what, address);
  return ok;
}

}  // namespace

HFeCtrlParams& HFeCtrlParams::GetInstance() {
  static HFeCtrlParams* instance = [] {
    static HFeCtrlParams p;
    p.Init();
    return &p;
  }();
  return *instance;
}

void HFeCtrlParams::Init() {
  HFeRegImage& image = GetFeRegImage();
  image.SetCtrlField(4, 0, 12, 800);
  image.SetCtrlField(9, 0, 10, 800);
  image.MarkDirty(1);
  // The back end's colour-priority setter writes its section through here.
  HFeRegImage::SetBlockWriter([](uint32_t address, const uint32_t* words, int32_t count) {
    return GetInstance().WriteRegs(address, words, count);
  });
  m_ready = 1;
}

bool HFeCtrlParams::WriteBlock(int32_t n) {
  const HFeRegImage::Block& b = GetFeRegImage().GetBlock(n);
  return Log(HBackboneDev::WriteProbeRegs(b.address, b.source, b.words), "block write", b.address);
}

bool HFeCtrlParams::WriteAll() {
  bool ok = true;
  for (int32_t n = 0; n <= 30; ++n) ok = WriteBlock(n) && ok;
  if (GetFeRegImage().Ctrl(18) & (1u << 14)) ok = WriteBlock(31) && ok;
  ClearDirtyFlags();
  return ok;
}

void HFeCtrlParams::ClearDirtyFlags() {
  HFeRegImage& image = GetFeRegImage();
  for (int32_t n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 17, 18, 19, 21, 22, 29, 30}) image.GetBlock(n).dirty = 0;
}

bool HFeCtrlParams::WriteRegs(uint32_t address, const uint32_t* words, int32_t count) {
  return Log(HBackboneDev::WriteProbeRegs(address, words, count), "register write", address);
}

bool HFeCtrlParams::WriteDspWeightTable() { return WriteBlock(18); }
bool HFeCtrlParams::WritePostDtgcTable() { return WriteBlock(18); }
bool HFeCtrlParams::WriteFocusSumTable() { return WriteBlock(27); }
bool HFeCtrlParams::WriteCurveTable() { return WriteBlock(19); }
bool HFeCtrlParams::WriteColourThresholds() {
  bool ok = WriteBlock(25);
  ok = WriteBlock(26) && ok;
  return WriteBlock(24) && ok;
}
bool HFeCtrlParams::WriteControlBlock() { return WriteBlock(1); }

bool HFeCtrlParams::SendAfeWord(uint16_t word) {
  HBackboneDev& dev = HBackboneDev::Instance();
  bool ok = dev.WriteCtrlReg(kSelector, kAfeSelectReg, 0);
  ok = dev.WriteCtrlReg(kSelector, kAfeDataReg, word) && ok;
  ok = dev.WriteCtrlReg(kSelector, kAfeSelectReg, 1) && ok;
  return Log(ok, "front-end chip word", HBackboneDev::kProbeRegisterBase + 4 * kAfeDataReg);
}

// Both words go out even when the first failed.
bool HFeCtrlParams::AfeSuspend() {
  const bool ok = SendAfeWord(0x0802);
  return SendAfeWord(0xFF01) && ok;
}
bool HFeCtrlParams::AfeResume() {
  const bool ok = SendAfeWord(0x0800);
  return SendAfeWord(0xFF01) && ok;
}

bool HFeCtrlParams::ProgramAfe(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t e, uint8_t f, uint8_t g,
                               uint8_t h, uint8_t l) {
  const uint16_t words[8] = {static_cast<uint16_t>(0x1100 | (a << 2) | b),
                             static_cast<uint16_t>((0xF0 | c) << 4),
                             static_cast<uint16_t>(0x2B00 | d),
                             static_cast<uint16_t>(0x1208 + e),
                             static_cast<uint16_t>(0x1020 + f),
                             static_cast<uint16_t>((0x50 + g) << 6),
                             static_cast<uint16_t>((0x150 + h) << 4),
                             static_cast<uint16_t>(0x2101 + l)};
  bool ok = true;
  for (uint16_t w : words) {
    ok = SendAfeWord(w) && ok;
    ok = SendAfeWord(0xFF01) && ok;
  }
  return ok;
}

bool HFeCtrlParams::WriteScanCode(int32_t code) {
  return Log(HBackboneDev::Instance().WriteCtrlReg(kSelector, kScanCodeReg, static_cast<uint32_t>(code)), "scan mode",
             HBackboneDev::kProbeRegisterBase + 4 * kScanCodeReg);
}

bool HFeCtrlParams::SetRunMode(int32_t mode, bool settle) {
  uint32_t value = 2;
  if (mode == 0) m_run = 0;
  if (mode == 1 || mode == 2) {
    value = mode == 1 ? 1 : 3;
    m_run = 1;
  }
  const bool ok = Log(HBackboneDev::Instance().WriteCtrlReg(kSelector, kRunModeReg, value), "run mode",
                      HBackboneDev::kProbeRegisterBase + 4 * kRunModeReg);
  if (mode == 0 && settle) {
    // The probe finishes its frame before it stops; the short wait is for
    // the sequencer state that stops at the end of a line. How long that
    // takes is the probe's to say: a simulated one stops at once, and the
    // picture must not stand still for a wait no hardware needs.
    const bool lineStop = ((GetFeRegImage().Ctrl(18) >> 2) & 7u) == 4;
    const int32_t settleMs = HBackboneDev::StopSettleMs(lineStop);
    if (settleMs > 0) HOperationSystem::GetMonotonicClock().SleepMs(settleMs);
  }
  return ok;
}

void HFeCtrlParams::MarkTxWave() {
  GetFeRegImage().MarkDirty(2);
  GetFeRegImage().MarkDirty(29);
}
void HFeCtrlParams::MarkAtgcCodes() { GetFeRegImage().MarkDirty(3); }
void HFeCtrlParams::MarkElemCorr() { GetFeRegImage().MarkDirty(4); }
void HFeCtrlParams::MarkEmitDeltaFocus() { GetFeRegImage().MarkDirty(5); }
void HFeCtrlParams::MarkApoStep() { GetFeRegImage().MarkDirty(7); }
void HFeCtrlParams::MarkPresetApo() { GetFeRegImage().MarkDirty(8); }
void HFeCtrlParams::MarkAtgcGains() { GetFeRegImage().MarkDirty(9); }
void HFeCtrlParams::MarkTxSinCosApod() { GetFeRegImage().MarkDirty(10); }
void HFeCtrlParams::MarkDownSampleCoef() { GetFeRegImage().MarkDirty(12); }
void HFeCtrlParams::SetBEmitAperBytes(uint32_t first, uint32_t second) {
  Field(19, 0, 8, first);
  Field(19, 8, 8, second);
}
void HFeCtrlParams::SetBHalfPulseBytes(uint32_t first, uint32_t second) {
  Field(20, 0, 8, first);
  Field(20, 8, 8, second);
}
void HFeCtrlParams::SetCdEmitAperByte(int32_t byte, uint32_t v) { Field(19, 8 * byte, 8, v); }
void HFeCtrlParams::SetCdHalfPulseByte(int32_t byte, uint32_t v) { Field(20, 8 * byte, 8, v); }
void HFeCtrlParams::SetBTxLengthByte(uint32_t v) { Field(75, 0, 8, v); }

void HFeCtrlParams::Field(int32_t word, int32_t lowBit, int32_t width, uint32_t value, bool mark) {
  GetFeRegImage().SetCtrlField(word, lowBit, width, value);
  if (mark) GetFeRegImage().MarkDirty(1);
}

void HFeCtrlParams::SetCtrl0Byte(uint32_t v) { Field(0, 0, 8, v); }
void HFeCtrlParams::SetCtrl5Field(uint32_t v) { Field(5, 0, 12, v); }
void HFeCtrlParams::SetCtrl7Field(uint32_t v) { Field(7, 0, 14, v); }
void HFeCtrlParams::SetCtrl8Field(uint32_t v) { Field(8, 0, 13, v); }
void HFeCtrlParams::SetCtrl12Bit0(uint32_t v) { Field(12, 0, 1, v); }
void HFeCtrlParams::SetCtrl12Bit16(uint32_t v) { Field(12, 16, 1, v); }
void HFeCtrlParams::SetCtrl12Bit20(uint32_t v) { Field(12, 20, 1, v); }
void HFeCtrlParams::SetSumCutOff(uint32_t v) { Field(12, 24, 4, v); }
void HFeCtrlParams::SetCtrl13Bit0(uint32_t v) { Field(13, 0, 1, v); }
void HFeCtrlParams::SetCtrl13Bit1(uint32_t v) { Field(13, 1, 1, v); }
void HFeCtrlParams::SetCtrl13Bit4(uint32_t v) { Field(13, 4, 1, v); }
void HFeCtrlParams::SetCtrl13Bit5(uint32_t v) { Field(13, 5, 1, v); }
void HFeCtrlParams::SetBSsrCount(uint32_t v) { Field(14, 0, 6, v); }
void HFeCtrlParams::SetMSsrCount(uint32_t v) { Field(14, 0, 6, v); }
void HFeCtrlParams::SetBSsrSpan(uint32_t v) { Field(14, 6, 11, v); }
void HFeCtrlParams::SetBCutbits(uint32_t v) { Field(14, 17, 4, v); }
void HFeCtrlParams::SetMCutbits(uint32_t v) { Field(14, 17, 4, v); }
void HFeCtrlParams::SetMCutPoint(uint32_t v) { Field(14, 17, 4, v); }
void HFeCtrlParams::SetCSsrCount(uint32_t v) { Field(15, 0, 6, v); }
void HFeCtrlParams::SetCSsrSpan(uint32_t v) { Field(15, 6, 11, v); }
void HFeCtrlParams::SetCPoint512(uint32_t v) { Field(18, 9, 1, v); }
void HFeCtrlParams::SetCCutbits(uint32_t v) { Field(15, 17, 4, v); }
void HFeCtrlParams::SetDSsrCount(uint32_t v) { Field(16, 0, 6, v); }
void HFeCtrlParams::SetDSsrSpan(uint32_t v) { Field(16, 6, 11, v); }
void HFeCtrlParams::SetPwCutbits(uint32_t v) { Field(16, 17, 4, v); }
void HFeCtrlParams::SetCtrlWord17(uint32_t v) { Field(17, 0, 32, v); }
void HFeCtrlParams::SetPwGateLow(uint32_t v) { Field(44, 0, 16, v, false); }
void HFeCtrlParams::SetPwGateHigh(uint32_t v) { Field(44, 16, 16, v, false); }
void HFeCtrlParams::SetCNdrThre0(uint32_t v) { Field(46, 0, 32, v, false); }
void HFeCtrlParams::SetCNdrThre1(uint32_t v) { Field(47, 0, 32, v, false); }
void HFeCtrlParams::SetCNdrThre2(uint32_t v) { Field(48, 0, 32, v, false); }

void HFeCtrlParams::SetBGSup(const uint16_t values[9]) {
  if (!values) return;
  for (int32_t i = 0; i < 9; ++i) Field(62 + i / 2, (i % 2) * 16, 16, values[i], false);
  Field(66, 16, 1, 0, false);
}

void HFeCtrlParams::SetDspWeightTableA(const uint8_t* table) {
  if (table) std::memcpy(m_tableA, table, sizeof m_tableA);
}
void HFeCtrlParams::SetDspWeightTableB(const uint8_t* table) {
  if (table) std::memcpy(m_tableB, table, sizeof m_tableB);
}

bool HFeCtrlParams::EnableEcg(bool on) { return HEcgCtrl::GetInstance().SetPower(on); }

HFeRegImage* HFeCtrlParams::GetRegImage(int32_t flag) { return flag == 0 ? &GetFeRegImage() : nullptr; }
