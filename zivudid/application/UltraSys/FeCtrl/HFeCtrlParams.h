#pragma once
// The one path from the front-end computation to the probe: field setters
// and dirty markers on the register image, the bulk write of its blocks at
// the end of a change, direct register writes, the analog front-end chip's
// serial words and the probe's run mode. All callers run on the
// application thread.
#include <cstdint>

class HFeRegImage;

class HFeCtrlParams {
 public:
  static HFeCtrlParams& GetInstance();
  HFeCtrlParams(const HFeCtrlParams&) = delete;
  HFeCtrlParams& operator=(const HFeCtrlParams&) = delete;

  void Init();
  // Every block 0 to 30 (31 only when control word 18 bit 14 asks), dirty
  // or not, then the dirty flags of the computed blocks are cleared. False
  // when a write failed (also logged); the remaining blocks still go out.
  bool WriteAll();
  void ClearDirtyFlags();
  bool WriteRegs(uint32_t address, const uint32_t* words, int32_t count);
  bool WriteDspWeightTable();
  bool WritePostDtgcTable();
  // The second receive weight table (0x11400).
  bool WriteFocusSumTable();
  bool WriteCurveTable();
  // The two colour threshold tables and the power module table.
  bool WriteColourThresholds();
  // The control block at once, for values that must not wait for the
  // next download.
  bool WriteControlBlock();

  // Analog front-end chip: 16-bit serial words, register in the high byte.
  bool SendAfeWord(uint16_t word);
  bool AfeSuspend();
  bool AfeResume();
  bool ProgramAfe(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t e, uint8_t f, uint8_t g, uint8_t h,
                  uint8_t l);

  // 0 stop (then, with settle, waits for the probe to finish its frame
  // before registers are written under it), 1 run, 2 run with the second
  // run word; anything else stops without waiting.
  bool SetRunMode(int32_t mode, bool settle = true);
  // The probe's scan-mode register: the code of the mode it scans in.
  bool WriteScanCode(int32_t code);
  // The ECG module's power: goes to the module only while the board says
  // one is plugged in; false otherwise.
  bool EnableEcg(bool on);
  int32_t GetRunFlag() const { return m_run; }
  bool IsReady() const { return m_ready != 0; }

  // Dirty markers: the caller filled the block's table first.
  void MarkTxWave();
  void MarkAtgcCodes();
  void MarkElemCorr();
  void MarkEmitDeltaFocus();
  void MarkApoStep();
  void MarkPresetApo();
  void MarkAtgcGains();
  void MarkTxSinCosApod();
  void MarkDownSampleCoef();

  // Field setters of the control words.
  void SetCtrl0Byte(uint32_t v);
  void SetCtrl5Field(uint32_t v);
  void SetCtrl7Field(uint32_t v);
  void SetCtrl8Field(uint32_t v);
  void SetCtrl12Bit0(uint32_t v);
  void SetCtrl12Bit16(uint32_t v);
  void SetCtrl12Bit20(uint32_t v);
  void SetSumCutOff(uint32_t v);
  void SetCtrl13Bit0(uint32_t v);
  void SetCtrl13Bit1(uint32_t v);
  void SetCtrl13Bit4(uint32_t v);
  void SetCtrl13Bit5(uint32_t v);
  void SetBSsrCount(uint32_t v);
  void SetMSsrCount(uint32_t v);
  void SetBSsrSpan(uint32_t v);
  void SetBCutbits(uint32_t v);
  void SetMCutbits(uint32_t v);
  void SetMCutPoint(uint32_t v);
  void SetCSsrCount(uint32_t v);
  void SetCSsrSpan(uint32_t v);
  void SetCPoint512(uint32_t v);
  void SetCCutbits(uint32_t v);
  void SetDSsrCount(uint32_t v);
  void SetDSsrSpan(uint32_t v);
  void SetPwCutbits(uint32_t v);
  void SetCtrlWord17(uint32_t v);
  void SetPwGateLow(uint32_t v);
  void SetPwGateHigh(uint32_t v);
  void SetCNdrThre0(uint32_t v);
  void SetCNdrThre1(uint32_t v);
  void SetCNdrThre2(uint32_t v);
  void SetBGSup(const uint16_t values[9]);
  // The low bytes of the first two B transmit apertures (control word 19).
  void SetBEmitAperBytes(uint32_t first, uint32_t second);
  // Low bytes of the first two B half-pulse words (control word 20 bytes 0
  // and 1) and the B transmit length (control word 75 byte 0).
  void SetBHalfPulseBytes(uint32_t first, uint32_t second);
  // Beside B's two: byte 2 colour's, byte 3 Zivudid's aperture (word 19)
  // and half pulse (word 20).
  static constexpr int32_t kColourByte = 2;
  static constexpr int32_t kZivudidByte = 3;
  void SetCdEmitAperByte(int32_t byte, uint32_t v);
  void SetCdHalfPulseByte(int32_t byte, uint32_t v);
  void SetBTxLengthByte(uint32_t v);

  void SetDspWeightTableA(const uint8_t* table);
  void SetDspWeightTableB(const uint8_t* table);
  const uint8_t* DspWeightTableA() const { return m_tableA; }
  const uint8_t* DspWeightTableB() const { return m_tableB; }
  // The register image for flag 0, nothing otherwise.
  HFeRegImage* GetRegImage(int32_t flag);

 private:
  HFeCtrlParams() = default;
  void Field(int32_t word, int32_t lowBit, int32_t width, uint32_t value, bool mark = true);
  bool WriteBlock(int32_t n);

  uint8_t m_tableA[2048] = {};
  uint8_t m_tableB[2048] = {};
  int32_t m_run = 0;
  uint8_t m_ready = 0;
};
