#pragma once
// The records of the Zivudid images (PW and CW acquisition values, and the
// spectrum display values they share, with a second set for tissue
// Zivudid) and of the ECG image.
#include <cstdint>

#include "zivudid/component/imaging/image/HImgParaRecord.h"

// The HPRF gate value (1961): a first word, four gate positions and eight
// further bytes, as the gate parameter publishes it.
struct HPwHprfGate {
  int32_t first = 0;
  float positions[4] = {};
  uint8_t extra[8] = {};
};

// The front end's transmit frequency in Hz of a Zivudid frequency index
// (kind 4: PW, 5: CW), 0 when it has none. The imaging system installs it;
// without one a record keeps the frequency it has.
using HZivudidTxFreqSource = float (*)(int32_t kind, int32_t index);
void SetZivudidTxFreqSource(HZivudidTxFreqSource source);
// The front end's wall-filter ratio (cut-off over PRF) of a wall-filter
// level (kind 4: PW), 0 when it has none; installed the same way. The PW
// record keeps it for the "WF" row (PRF x ratio).
using HZivudidWallFilterSource = float (*)(int32_t kind, int32_t level);
void SetZivudidWallFilterSource(HZivudidWallFilterSource source);

struct HPwImgParaFields {
  static HImgParaFields Table();
  static constexpr int32_t kHprfBlockBytes = 24;

  char probeName[17] = {};
  int16_t probeId = 0;
  uint8_t probeType = 0;
  int32_t acousticPower = 0;
  int32_t steer = 0;
  int32_t prf = 0;
  int32_t freqIndex = 0;
  float txFreq = 1000000.0f;
  char freqText[7] = {};
  int32_t sweepSpeed = 1;
  int32_t filter = 0;
  float wallFilterRatio = 0;
  float scanLine = 0;
  float gatePosition = 0;
  float gateSize = 0;
  uint8_t hprfSwitch = 0;
  int32_t hprfFirst = 0;
  // The gate positions (little-endian floats) and the eight bytes after
  // them, kept as the file holds them.
  uint8_t hprfBlock[kHprfBlockBytes] = {};
  uint8_t bcSync = 0;
  int32_t scale = 0;
  int32_t mode = 0;
  int32_t resolution = 0;
  int32_t hrs = 0;
  char mitiText[HMitiRecord::kTextBytes] = {};
  int32_t mitiValues[4] = {};  // held, not written
};

class HPwImgParaRec : public HImgParaRecordBase<HPwImgParaFields> {
 public:
  int32_t SweepTime() const { return HImgParaRecord::SweepTime(sweepSpeed); }

 protected:
  int StoreExtra(int32_t paraId, intptr_t value) override;
  std::span<const int32_t> ExtraParaIds() const override;
  int QueryExtra(int32_t queryId, intptr_t& out) const override;
  void NotAnswered(intptr_t&) const override {}
};

struct HCwImgParaFields {
  static HImgParaFields Table();

  char probeName[17] = {};
  int16_t probeId = 0;
  uint8_t probeType = 0;
  int32_t acousticPower = 0;
  int32_t prf = 0;
  int32_t freqIndex = 0;
  float txFreq = 1000000.0f;
  char freqText[7] = {};
  int32_t sweepSpeed = 1;
  int32_t filter = 0;
  float wallFilterRatio = 0;
  float scanLine = 0;
  float gatePosition = 0;
  int32_t scale = 0;
  int32_t resolution = 0;
  char mitiText[HMitiRecord::kTextBytes] = {};
  int32_t mitiValues[4] = {};  // held, not written
};

class HCwImgParaRec : public HImgParaRecordBase<HCwImgParaFields> {
 public:
  int32_t SweepTime() const { return HImgParaRecord::SweepTime(sweepSpeed); }

 protected:
  int StoreExtra(int32_t paraId, intptr_t value) override;
  std::span<const int32_t> ExtraParaIds() const override;
  int QueryExtra(int32_t queryId, intptr_t& out) const override;
  void NotAnswered(intptr_t&) const override {}
};

struct HDopDispParaFields {
  static HImgParaFields Table();

  uint8_t pseudoColorOn = 0;
  int32_t pseudoColorMap = 0;
  int32_t traceRange = 0;
  uint8_t traceMax = 0;
  uint8_t traceMean = 0;
  uint8_t traceFlag = 0;
  int32_t traceThreshold = 0;
  int32_t traceSmooth = 0;
  uint8_t reverse = 0;
  uint8_t timeMark = 0;
  int32_t angle = 0;
  float velocity[2] = {};
  uint8_t spectrumAuto = 0;
  int32_t graySelection = 0;
  uint8_t grayCurve[256] = {};
  int32_t graySecond = 0;
  int32_t grayFirst = 0;
  int32_t tdiMode = 0;
  uint8_t tdiFlag = 0;
  int32_t tdiPseudoColorMap = 0;
  uint8_t tdiReverse = 0;
  uint8_t tdiTraceMax = 0;
  uint8_t tdiTraceFlag = 0;
  int32_t tdiTraceRange = 0;
  int32_t tdiTraceThreshold = 0;
  int32_t tdiTraceSmooth = 0;
  int32_t tdiGraySelection = 0;
  uint8_t tdiGrayCurve[256] = {};
  int32_t tdiGraySecond = 0;
  int32_t tdiGrayFirst = 0;
  uint8_t tdiSpectrumAuto = 0;
  int32_t baseline = 0;
  int32_t tdiBaseline = 0;
  int32_t gain = 0;
  int32_t compress = 0;
  int32_t tdiGain = 0;
  int32_t tdiCompress = 0;
  int32_t audioVolume = 0;
  int32_t tdiAudio = 0;
  uint8_t audioSwitch = 0;
  uint8_t tdiAudioSwitch = 0;
};

class HDopDispParaRec : public HImgParaRecordBase<HDopDispParaFields> {
 protected:
  int StoreExtra(int32_t paraId, intptr_t value) override;
  std::span<const int32_t> ExtraParaIds() const override;
};

struct HECGImgParaFields {
  static HImgParaFields Table();

  uint8_t scanSwitch = 0;
  int32_t sweepSpeed = 0;
  int32_t value1939 = 0;
  int32_t value1907 = 0;
  uint8_t flag1908 = 0;
  int32_t value1909 = 0;
  int32_t value1910 = 0;
  int32_t value2052 = 0;
  int32_t value1911 = 0;
  uint8_t flag2032 = 0;
};

class HECGImgParaRec : public HImgParaRecordBase<HECGImgParaFields> {
 public:
  int32_t SweepTime() const { return HImgParaRecord::SweepTime(sweepSpeed); }
  // ECG on and a trigger mode chosen: the frames scanned under it wait for
  // the heart.
  bool TriggersFrames() const { return scanSwitch != 0 && value1907 != 0; }
};

struct HECGDispParaFields {
  static HImgParaFields Table();

  uint8_t display = 0;
  int32_t windowPosition = 0;
  uint8_t physioLamp = 0;
};

class HECGDispParaRec : public HImgParaRecordBase<HECGDispParaFields> {};
