#pragma once
// The records of the M and the anatomical M image: acquisition values (B
// and colour values the sweep was made under, the sweep speed) and display
// values (gray map, pseudo colour, colour maps; the M trace block, the
// anatomical M lines).
#include <array>
#include <cstdint>
#include <vector>

#include "zivudid/component/imaging/image/HImgParaRecord.h"

struct MarkPoint {
  double x = 0;
  double y = 0;
  bool operator==(const MarkPoint&) const = default;
};

class HAnatomicMMarkModel;

// The anatomical M lines as they travel and are stored: up to three lines
// with their kind, state and points (as a group of the tagged data set
// under the caller's tag), so that a stored image brings back the lines
// its trace was taken along.
struct AnatomicMLineInfo {
  int32_t kind = 0;
  int32_t state = 0;
  uint8_t included = 0;
  float length = 0;
  std::vector<MarkPoint> points;
  bool operator==(const AnatomicMLineInfo&) const = default;
};
struct AnatomicMMarkInfo {
  // A stored line holds at most this many points.
  static constexpr int32_t kMaxPoints = 1024;
  uint8_t enabled = 0;
  uint8_t stale = 0;
  int32_t activeIndex = 0;
  uint8_t solo = 0;
  std::array<AnatomicMLineInfo, 3> lines{};
  void Clear() { *this = AnatomicMMarkInfo{}; }
  bool operator==(const AnatomicMMarkInfo&) const = default;
  static void FillLine(AnatomicMLineInfo& entry, const HAnatomicMMarkModel& model);
  bool WriteGroup(HElement* parent, int32_t tag) const;
  // All or nothing: a group that does not read whole leaves the record as
  // it was.
  bool ReadGroup(HElement* parent, int32_t tag);
};

struct HAMImgParaFields {
  static HImgParaFields Table();

  char probeName[17] = {};
  int16_t probeId = 0;
  uint8_t probeType = 0;
  float frameRate = 0;
  int32_t acousticPower = 0;
  int32_t bGain = 0;
  int32_t sweepSpeed = 1;
  int32_t depthLevel = 0;
  uint8_t scanZoom = 0;
  int32_t bSteer = 0;
  int32_t bDispDensity = 0;
  float bLineRange[2] = {};
  int32_t bPointRange[2] = {};
  uint8_t trapezia = 0;
  char mitiText[HMitiRecord::kTextBytes] = {};
  int32_t colorMode = 0;
  int32_t cSteer = 0;
  int32_t cDispDensity = 0;
  int32_t cMbp = 0;
  int32_t cGain = 0;
  int32_t cFreqIndex = 0;
  float cFreqValue = 1000000.0f;
  char cFreqText[9] = {};
  int32_t cWallFilter = 0;
  float wallFilterValue = 0;
  int32_t cIP = 0;
  float cLineRange[2] = {};
  int32_t cPointRange[2] = {};
  int32_t pair2002[2] = {};
  int32_t cFeLine = 0;
  int32_t cScale = 0;
  int32_t value1922 = 0;
  int32_t value1927 = 1;
  int32_t cPackSize = 0;
  int32_t cFocusIndex = 0;
  float cFocusPosition = 0;
  int32_t cFocusPosScale = 0;
  int32_t cSmooth = 0;
  int32_t cFrameCorr = 0;
  int32_t cPowerDynamic = 0;
  int32_t cPriority = 0;
  int32_t cPriorityEncode = 0;
  uint8_t sameWidth = 0;
  float cLinePitch = 0;
  int32_t cLineCount = 0;
  float cFeValue = 0;
  int32_t cBloodStatus = 0;
  int32_t cFrameInterp = 0;
  int32_t mitiValues[4] = {};  // held, not written
};

class HAMImgParaRec : public HImgParaRecordBase<HAMImgParaFields> {
 public:
  int32_t SweepTime() const { return HImgParaRecord::SweepTime(sweepSpeed); }

 protected:
  int StoreExtra(int32_t paraId, intptr_t value) override;
  std::span<const int32_t> ExtraParaIds() const override;
};

struct HAMDispParaFields {
  static HImgParaFields Table();

  uint8_t pseudoColorOn = 0;
  int32_t pseudoColorMap = 0;
  int32_t graySelection = 1;
  uint8_t grayCurve[256] = {};
  int32_t graySecond = 0;
  int32_t grayFirst = 0;
  uint8_t timeMark = 0;
  int32_t colorModeValue = 0;
  float velocity[2] = {};
  float pair2377[2] = {};
  uint8_t colorFlags[4] = {1, 1, 1, 1};
  HColorMapState maps[4];  // speed, power, TVI, TEI
  uint8_t mapName[10] = {};
};

class HAMDispParaRec : public HImgParaRecordBase<HAMDispParaFields> {
 public:
  static constexpr int32_t kLineSetTag = 8;
  AnatomicMMarkInfo lineSet;

 protected:
  void ResetExtra() override { lineSet.Clear(); }
  bool EqualExtra(const HImgParaRecordBase& o) const override {
    return lineSet == static_cast<const HAMDispParaRec&>(o).lineSet;
  }
  int StoreExtra(int32_t paraId, intptr_t value) override;
  std::span<const int32_t> ExtraParaIds() const override;
  int QueryExtra(int32_t queryId, intptr_t& out) const override;
  bool WriteExtra(HElement* group) const override { return lineSet.WriteGroup(group, kLineSetTag); }
  bool ReadExtra(HElement* group, HFile*) override { return lineSet.ReadGroup(group, kLineSetTag); }
};

struct HMImgParaFields {
  static HImgParaFields Table();

  char probeName[17] = {};
  int16_t probeId = 0;
  uint8_t probeType = 0;
  int32_t acousticPower = 0;
  int32_t depthLevel = 0;
  float depthValue = 0;
  int32_t bFreqIndex = 0;
  float bFreqValue = 1000000.0f;
  char bFreqText[7] = {};
  int32_t mGain = 0;
  int32_t mDynamic = 0;
  int32_t value1899 = 0;
  int32_t mLineCorr = 0;
  int32_t sweepSpeed = 0;
  float scanLineDepth = 0;
  int32_t bFocusIndex = 0;
  float focusPosition = 0;
  int32_t mPointRange[2] = {0, 479};
  float feScanZoom = 0;
  float scanZoomValue = 1.0f;
  int32_t feValue1966 = 0;
  int32_t colorMode = 0;
  int32_t cSteer = 0;
  int32_t cDispDensity = 0;
  int32_t cMbp = 0;
  int32_t cGain = 0;
  int32_t cFreqIndex = 0;
  float cTxFreq = 1000000.0f;
  char cFreqText[9] = {};
  int32_t cWallFilter = 0;
  float wallFilterValue = 0;
  int32_t cIP = 0;
  int32_t cPointRange[2] = {0, 479};
  int32_t cFeLine = 0;
  int32_t cScale = 0;
  int32_t value2014 = 0;
  int32_t value1927 = 1;
  int32_t cPackSize = 0;
  int32_t cFocusIndex = 0;
  float cFocusPosition = 0;
  int32_t cFocusPosScale = 0;
  int32_t cSmooth = 0;
  int32_t cFrameCorr = 0;
  int32_t cPowerDynamic = 0;
  int32_t cPriority = 0;
  int32_t cPriorityEncode = 0;
  uint8_t sameWidth = 0;
  int32_t cBloodStatus = 0;
  int32_t cFrameInterp = 0;
  int32_t value2015 = 0;
  char mitiText[HMitiRecord::kTextBytes] = {};
  // Held, not written.
  int32_t mitiValues[4] = {};
  int32_t value1903 = 0;
  int32_t value1891 = 0;
};

class HMImgParaRec : public HImgParaRecordBase<HMImgParaFields> {
 public:
  int32_t SweepTime() const { return HImgParaRecord::SweepTime(sweepSpeed); }

 protected:
  int StoreExtra(int32_t paraId, intptr_t value) override;
  std::span<const int32_t> ExtraParaIds() const override;
  int QueryExtra(int32_t queryId, intptr_t& out) const override;
};

struct HMDispParaFields {
  static HImgParaFields Table();
  static constexpr int32_t kTraceBytes = 1444;

  uint8_t pseudoColorOn = 0;
  int32_t pseudoColorMap = 0;
  int32_t graySelection = 0;
  uint8_t grayCurve[256] = {};
  int32_t graySecond = 0;
  int32_t grayFirst = 0;
  uint8_t timeMark = 0;
  uint8_t marker = 0;
  uint8_t trace[kTraceBytes] = {};
  int32_t traceValues[2] = {};
  int32_t colorModeValue = 0;
  float velocity[2] = {};
  float pair2377[2] = {};
  uint8_t colorFlags[4] = {1, 1, 1, 1};
  HColorMapState maps[4];  // speed, power, TVI, TEI
  uint8_t mapName[10] = {};
};

class HMDispParaRec : public HImgParaRecordBase<HMDispParaFields> {
 protected:
  int StoreExtra(int32_t paraId, intptr_t value) override;
  std::span<const int32_t> ExtraParaIds() const override;
  int QueryExtra(int32_t queryId, intptr_t& out) const override;
};
