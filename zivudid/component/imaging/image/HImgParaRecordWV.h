#pragma once
// The single record of a wide-view image: the B values it was built under,
// its own display values (gray map, pseudo colour, zoom, rotation, pan,
// scales), the wide-view engine's reconstruction state as opaque bytes and
// the three traces along which its curved scales are drawn.
#include <cstdint>
#include <vector>

#include "zivudid/component/imaging/image/HImgParaRecord.h"

// Where the record takes the traces from: the wide-view engine. Trace i is
// 0 to 2; the copies fill n entries of each array.
class HWVTraceSource {
 public:
  virtual ~HWVTraceSource() = default;
  virtual int32_t PointCount(int32_t trace) = 0;
  // As reconstructed.
  virtual void CopyTrace(int32_t trace, int16_t* x, int16_t* y, int32_t* distance) = 0;
  // As shown, after the engine's zoom, rotation and pan.
  virtual void CopyShownTrace(int32_t trace, int16_t* x, int16_t* y, int32_t* distance) = 0;
};

// A polyline of `length` points; the arrays may hold more.
struct HWVTrace {
  int32_t length = 0;
  std::vector<int16_t> x, y;
  std::vector<int32_t> distance;
  void Release() {
    x.clear();
    y.clear();
    distance.clear();
  }
  // Zero-filled arrays of n entries.
  void Allocate(int32_t n);
  bool HasArrays() const { return !x.empty(); }
};

struct HWVImgParaFields {
  static HImgParaFields Table();

  char probeName[17] = {};
  int16_t probeId = 0;
  uint8_t probeType = 0;
  int32_t acousticPower = 0;
  char freqText[9] = {};
  float frameRate = 0;
  float depthValue = 0;
  int32_t gain = 0;
  int32_t dynamic = 0;
  int32_t imageProcessing = 0;
  int32_t pair2001[2] = {};
  float depthScale = 0;
  uint8_t pseudoColorOn = 0;
  int32_t pseudoColorMap = 0;
  int32_t graySelection = 0;
  uint8_t grayCurve[256] = {};
  int32_t graySecond = 0;
  int32_t grayFirst = 0;
  uint8_t zoomOn = 0;
  float zoomFactor = 0;
  int32_t rotation = 0;
  int32_t pan[2] = {};
  float displayScale = 0;
  uint8_t scaleDisplay = 0;
  char mitiText[HMitiRecord::kTextBytes] = {};
  int32_t mitiValues[4] = {};  // held, not written
};

class HWVImgParaRec : public HWVImgParaFields {
 public:
  using FieldsType = HWVImgParaFields;
  static constexpr int32_t kTraces = 3;

  HWVImgParaRec() = default;
  HWVImgParaRec(const HWVImgParaRec&) = default;
  HWVImgParaRec& operator=(const HWVImgParaRec&) = default;

  // The engine the traces come from; none leaves them empty.
  static void SetTraceSource(HWVTraceSource* source);

  // Every field zero, no block, no traces.
  void Clear();
  // Drops the block and the trace arrays; the lengths stay.
  void ReleaseBuffers();
  bool SetByParaId(int32_t paraId, intptr_t value);
  // Without a curve the curve becomes the identity.
  void SetCurve(const uint8_t* curve);
  void SetEngineState(const uint8_t* bytes, int32_t length);
  void CaptureStoredTraces();
  void RefreshWorkingTraces();
  // Out is left as it was for an id the record does not answer.
  bool Query(int32_t queryId, intptr_t& out) const;
  bool WriteElement(HElement* parent, int32_t tag) const;
  // Values the data set left in the file are read from it.
  bool ReadElement(HElement* parent, int32_t tag, HFile* file = nullptr);

  int32_t StateLength() const { return m_stateLength; }
  const std::vector<uint8_t>& EngineState() const { return m_state; }
  const HWVTrace& StoredTrace(int32_t i) const { return m_stored[i]; }
  const HWVTrace& WorkingTrace(int32_t i) const { return m_working[i]; }

 private:
  bool ReadTrace(HElement* group, HFile* file, int32_t i);

  int32_t m_stateLength = 0;
  std::vector<uint8_t> m_state;
  HWVTrace m_stored[kTraces];
  HWVTrace m_working[kTraces];
};
