/*
 * Keeps the values of one B/colour image in two plain structs, each paired with a static table of
 * its fields, and turns each struct into a record class through HImgParaRecordBase. The classes
 * override the Extra hooks for what goes beyond a table, such as storing by parameter id,
 * answering a query id or reading from an element group. The acquisition record overrides more of
 * them because it also owns a bracket and an optional frame snapshot, which lie outside its field
 * struct and need their own copying, comparing and writing.
 */
#pragma once
// The two records of a B/colour image: the values it was acquired under
// (probe, front end, B and colour acquisition, the biopsy bracket in force)
// and the values it is displayed with (gray map, pseudo colours, colour
// maps, geometric transform, guide line).
#include <cstdint>
#include <memory>

#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/component/imaging/image/HImgParaRecord.h"
#include "zivudid/component/imaging/presets/HPunctureSpec.h"

// Each member has an initialiser, so a fresh record holds defined values before anything is
// stored. Fixed arrays keep the struct free of heap memory and let it be copied by value.
struct HBCImgParaFields {
  static HImgParaFields Table();

  char probeName[17] = {};
  int16_t probeId = 0;
  uint8_t probeType = 0;  // 0 linear, 1 convex, 2 phased array
  uint8_t convex = 0;
  float frameRate = 0;
  int32_t depthLevel = 0;
  float depthValue = 0;
  int32_t acousticPower = 0;
  int32_t tsi = 0;
  float curvature = 0;
  float geomOffset = 0;
  float depthScale = 0;  // mm per pixel at zoom 1
  uint8_t scanZoom = 0;
  float scanZoomValue = 1.0f;
  int32_t feScan[4] = {};
  uint8_t feRegister[3][12] = {};
  int32_t feTable[2] = {};
  int32_t feValue[3] = {};
  int32_t bFreqIndex = 0;
  // Starts at 1000000 and not at zero, so a record that never had a frequency stored still gives a
  // positive value.
  float bFreqValue = 1000000.0f;
  char bFreqText[9] = {};
  uint8_t thi = 0;
  int32_t bSteer = 0;
  int32_t bFocusMask = 0;
  // The focus table's float32 entries (cm) of the set zones, their bytes as
  // they are, lowest zone first.
  int32_t focusPositions[4] = {};
  int32_t bGain = 0;
  int32_t bDynamic = 0;
  int32_t bDispDensity = 0;
  int32_t bScanRange = 0;
  int32_t bIP = 0;
  int32_t bSmooth = 0;
  int32_t bImgEnhance = 0;
  int32_t bFrameCorre = 0;
  int32_t bNoiseResist = 0;
  float bLineRange[2] = {};
  int32_t bPointRange[2] = {};
  int32_t pair2001[2] = {};
  int32_t feLine = 0;
  uint8_t trapezia = 0;
  float linePitch = 0;
  int32_t lineCount = 0;
  float density = 0;
  float zoomLineRange[2] = {};
  int32_t zoomPointRange[2] = {};
  int32_t bFrameComp = 0;
  uint8_t bTeq = 0;
  int32_t hemoGain = 0;
  int32_t contrastMaxFrameRate = 0;
  int32_t bFrameInterp = 0;
  int32_t hemo[5] = {};  // dynamic, smooth, noise resist, IP, enhance
  int32_t volumeProbeAngle = 0;
  uint8_t thiHighFrameRate = 0;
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
  uint8_t flag2044 = 0;
  float scanLineDepth = 0;
  char mitiText[HMitiRecord::kTextBytes] = {};
  int32_t teeProbeAngle = 0;
  // Held but not written.
  int32_t mitiValues[4] = {};
  float depthValue2 = 0;
  float cUnwritten = 0;
  int32_t teqAdjust = 0;
  int32_t teqBrightness = 0;
  // The scan mode it was acquired in (16: contrast, whose gain is its own).
  int32_t scanMode = 0;
};

class HBCImgParaRec : public HImgParaRecordBase<HBCImgParaFields> {
 public:
  // Bracket and snapshot are not members of the field struct, so they have tags of their own here.
  static constexpr int32_t kBracketTag = 87;
  static constexpr int32_t kSnapshotTag = 88;

  // The field initialisers do not reach the bracket, so it is cleared here; the snapshot starts as
  // null.
  HBCImgParaRec() { m_bracket.Clear(0); }
  // The unique_ptr member rules out an implicit copy, so both copy operations are written by hand.
  // Declaring them also suppresses the implicit move: moving a record runs the copy.
  HBCImgParaRec(const HBCImgParaRec& o) : HImgParaRecordBase(o) { CopyOwned(o); }
  HBCImgParaRec& operator=(const HBCImgParaRec& o);

  HPunctureShelfSpec& Bracket() { return m_bracket; }
  const HPunctureShelfSpec& Bracket() const { return m_bracket; }
  // Null while the record has no snapshot, so test it before use. The record keeps ownership, and
  // the pointer goes stale once the record is destroyed or its snapshot replaced.
  const HFrameDataBeforeScanZoom* Snapshot() const { return m_snapshot.get(); }

 protected:
  void ResetExtra() override;
  bool EqualExtra(const HImgParaRecordBase& o) const override;
  int StoreExtra(int32_t paraId, intptr_t value) override;
  std::span<const int32_t> ExtraParaIds() const override;
  int QueryExtra(int32_t queryId, intptr_t& out) const override;
  bool WriteExtra(HElement* group) const override;
  bool ReadExtra(HElement* group, HFile* file) override;

 private:
  void CopyOwned(const HBCImgParaRec& o);

  HPunctureShelfSpec m_bracket;
  std::unique_ptr<HFrameDataBeforeScanZoom> m_snapshot;
};

struct HBCDispParaFields {
  static HImgParaFields Table();

  uint8_t transformFlags[2] = {};
  int32_t transformSixth = 0;
  float zoomScale = 0;
  int32_t transformFourth = 0;
  int32_t transformFifth = 0;
  int32_t transformFirst = 0;
  int32_t transformThird = 0;
  uint8_t pseudoColorOn = 0;
  int32_t pseudoColorMap = 0;
  int32_t graySelection = 0;
  uint8_t grayCurve[256] = {};
  int32_t graySecond = 0;
  int32_t grayFirst = 0;
  int32_t colorMapIndex = 0;
  float velocity[2] = {};
  float pair2377[2] = {};
  uint8_t modeBytes[4] = {1, 1, 1, 1};
  uint8_t guideShown = 0;
  int32_t guideStyle = 0;
  int32_t validRegion = 0;
  HColorMapState maps[4];  // speed, power, TVI, TEI
  uint8_t mapName[10] = {};
  int32_t transformSecond = 0;
  int32_t kitSelection = 0;
};

// Adds no members outside the field struct, so unlike the acquisition record it declares no copy
// operations.
class HBCDispParaRec : public HImgParaRecordBase<HBCDispParaFields> {
 public:
  // The member initialiser leaves grayCurve all zero, so it is filled here. Inside a constructor
  // the virtual call resolves to this class's own ResetExtra; the base constructor could not have
  // reached it.
  HBCDispParaRec() { ResetExtra(); }

 protected:
  void ResetExtra() override { HImgParaRecord::IdentityCurve(grayCurve); }
  int StoreExtra(int32_t paraId, intptr_t value) override;
  std::span<const int32_t> ExtraParaIds() const override;
  int QueryExtra(int32_t queryId, intptr_t& out) const override;
  bool ReadExtra(HElement* group, HFile* file) override;
};
