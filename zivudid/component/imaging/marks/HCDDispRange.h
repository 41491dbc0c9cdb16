#pragma once
// The cursor values of the one-dimensional modes in a least form: the M/D
// scan line (in sixteenths of a B line), the PW gate's centre depth and its
// length (cm), the CW gate's (focus) depth (cm). The mark controls step them; each new value goes to the
// images that draw the cursor (the B image keeps the line, the M and PW
// images their own copies), which tell the mark lines. Limits follow the
// current B image's scan; values are first set once it has one.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/views/HMarkActivation.h"

struct HScanGeometry;
class HMDScanLine;
class HPwSampleGatePos;
class HPwSampleGateSize;

class HCDDispRange : public HObject {
 public:
  static constexpr int32_t kObjectId = CD_DISP_RANGE_ID;
  explicit HCDDispRange(HObject* parent);
  ~HCDDispRange() override;
  const char* GetClassName() const override { return "HCDDispRange"; }
  void OnMail(HMessage& record) override;

  bool IsSet() const { return m_set; }
  int32_t GetLine() const { return m_line; }
  float GetGateDepth() const { return m_gateDepth; }
  float GetGateSize() const { return m_gateSize; }
  float GetCwGateDepth() const { return m_cwGateDepth; }
  // The parameters that carry the line and the gate to the probe.
  HMDScanLine& LineParameter() const { return *m_lineParam; }
  HPwSampleGatePos& GatePosParameter() const { return *m_gatePosParam; }
  HPwSampleGateSize& GateSizeParameter() const { return *m_gateSizeParam; }

  // The gate centre kept half the gate and 1.5 samples below the top and
  // half the gate above the bottom (depths in cm, spacing in mm).
  static float ClampGate(float centre, float length, float top, float bottom, float spacingMm);
  // The table entry nearest to x between 0.05 and 2.0 (the first of equals).
  static float SnapGateSize(float x);

 private:
  // The scan of the current B image; false when it has none yet.
  // probeId, when given, takes the probe of that image.
  bool Geometry(HScanGeometry& g, int32_t* probeId = nullptr) const;
  // Defaults the first time the scan is known.
  bool EnsureSet();
  void StepLine(uint16_t op, intptr_t count);
  void StepGate(uint16_t op, intptr_t count, bool cw);
  void SendLine();
  void SendGate();
  void SendCwGate();
  void SendToImage(int32_t imageId, int32_t paraId, intptr_t value);
  int32_t BImageId() const;

  // Children, owned through the object tree.
  HMDScanLine* m_lineParam = nullptr;
  HPwSampleGateSize* m_gateSizeParam = nullptr;
  HPwSampleGatePos* m_gatePosParam = nullptr;
  bool m_set = false;
  int32_t m_line = 0;
  float m_gateDepth = 0;
  float m_gateSize = 0;
  float m_cwGateDepth = 0;
  // The probe on whose field the user placed the CW gate; none until the
  // user moves it.
  static constexpr int32_t kNoProbe = -1;
  int32_t m_cwGateProbe = kNoProbe;
};
