#pragma once
// The cursor values of the one-dimensional modes in a least form: the M/D
// scan line (in sixteenths of a B line), the PW gate's centre depth and its
// length (cm), the CW gate's (focus) depth (cm). The mark controls step them; each new value goes to the
// images that draw the cursor (the B image keeps the line, the M and PW
// images their own copies), which tell the mark lines. Limits follow the
// current B image's scan; values are first set once it has one.
#include <cstdint>

#include "src/kernel/HInterrupt.h"
#include "zivudid/framework/arch/HChangeBatch.h"
#include "src/kernel/HObject.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/imaging/marks/HCDLinkage.h"
#include "zivudid/component/imaging/views/HMarkActivation.h"

struct HScanGeometry;
class HCDispLineRange;
class HCDispPointRange;
class HCwGatePos;
class HMDScanLine;
class HPwSampleGatePos;
class HPwSampleGateSize;

class HCDDispRange;

// The settle timer: while the user keeps moving a cursor it is restarted,
// so it fires once the moves have paused. What the settling changes reaches
// the observers together, as one batch.
class HCDDispRangeAlarmee : public HAsyncTimerForUISC {
 public:
  explicit HCDDispRangeAlarmee(HCDDispRange& owner) : m_owner(owner) {}
  void OnTimer() override;

 private:
  HCDDispRange& m_owner;
};

class HCDDispRange : public HObject, private HCDLinkTarget {
 public:
  static constexpr int32_t kObjectId = CD_DISP_RANGE_ID;
  // Published with the adjust state as data (and parameter) at each change
  // of it, and answered to a mail of that id.
  static constexpr int32_t kAdjustStateMail = CURSOR_ADJUST_STATE_MAIL;
  static constexpr uint32_t kSettleMicroseconds = 500000;
  // The colour box finder's steps: lateral steps in the low 16 bits of the
  // data, depth steps in the high 16 bits (each signed).
  static constexpr int32_t kMoveBoxMail = 24411, kResizeBoxMail = 24412;
  // The display points the B point range can span.
  static constexpr int32_t kDisplayPoints = 480;
  // Published around a box change on the USB probe that needs it.
  static constexpr int32_t kColourSuspendedMail = 1969, kColourResumedMail = 1968;
  static constexpr int32_t kUsbLink = 4, kSuspendingProbe = 49;
  // The scan modes that show a Zivudid cursor on the colour B image: PW
  // and CW with colour flow, and B with colour flow, which the B side of
  // PW and CW scans until the spectrum starts.
  static constexpr int32_t kPwColourScanMode = 10, kCwColourScanMode = 18, kBColourScanMode = 8;
  // What the box and the cursor are linked by (an HCDLinkKind).
  static constexpr int32_t kLinkKindMail = CD_LINK_KIND_MAIL;
  enum AdjustState : int32_t { kAdjusting = 0, kSettling = 1, kIdle = 2 };
  explicit HCDDispRange(HObject* parent);
  ~HCDDispRange() override;
  const char* GetClassName() const override { return "HCDDispRange"; }
  void OnMail(HMessage& record) override;

  bool IsSet() const { return m_set; }
  AdjustState GetAdjustState() const { return m_adjustState; }
  // While the user moves the line or a gate, the cursor parameters publish
  // every new value for the display but hold it from the probe; the held
  // values reach the probe together once the moves pause (the settle timer)
  // or another part asks for them at once (mail 2003).
  void BeginAdjust();
  void Settle();
  int32_t GetLine() const { return m_line; }
  float GetGateDepth() const { return m_gateDepth; }
  float GetGateSize() const { return m_gateSize; }
  float GetCwGateDepth() const { return m_cwGateDepth; }
  // The parameters that carry the colour box, the line and the gate to the probe.
  HCDispLineRange& LineRangeParameter() const { return *m_lineRangeParam; }
  HCDispPointRange& PointRangeParameter() const { return *m_pointRangeParam; }
  HMDScanLine& LineParameter() const { return *m_lineParam; }
  HPwSampleGatePos& GatePosParameter() const { return *m_gatePosParam; }
  HPwSampleGateSize& GateSizeParameter() const { return *m_gateSizeParam; }
  HCwGatePos& CwGateParameter() const { return *m_cwGateParam; }
  const HCDLinkageAdapter& GetLinkage() const { return m_linkage; }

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
  // Idle: BeginAdjust; else the settle timer starts again.
  void StartOrProlongAdjust();
  void SetAdjustState(AdjustState state);
  void HoldChildren(bool on);
  void StepLine(uint16_t op, intptr_t count);
  void StepBox(bool resize, intptr_t data);
  // A colour box not placed yet is placed where the preset puts it, within
  // the scan as it now stands: the front end fires and keeps its lines.
  void PlaceBox();
  void BoundBox(const HScanGeometry& g);
  void NoteBoxMoved();
  static bool SuspendsColourWhileBoxMoves();
  void StepGate(HMessage& record, bool cw);
  void SendLine();
  void SendGate();
  void SendCwGate();
  void SendToImage(int32_t imageId, int32_t paraId, intptr_t value);
  int32_t BImageId() const;
  // The trackball holds a mark, or lets it go, or the scan mode changed:
  // with one Zivudid mark held in a colour scan mode the box and that
  // cursor are linked, otherwise not.
  void OnMarkActivation();
  int32_t ScanMode();
  // What the linkage reads and writes.
  HCDLinkPlaces Places() const override;
  float ImageTop() const override;
  float ImageBottom() const override;
  float PointDepth() const override;
  float LateralMargin() const override;
  bool LinkMayCentre() const override;
  void WriteBoxLines(float first, float last) override;
  void WriteBoxDepths(float top, float bottom) override;
  void WriteLine(int32_t sixteenths) override;
  void WritePwGate(float length, float centre) override;
  void WriteCwGate(float depth) override;
  void CapGateLength(float longest) override;
  float DepthOfPoint(int32_t point) const;
  // The longest table size not above length (the gate's cap, when linked).
  float FitGateSize(float length) const;

  // Children, owned through the object tree.
  HCDispLineRange* m_lineRangeParam = nullptr;
  HCDispPointRange* m_pointRangeParam = nullptr;
  HMDScanLine* m_lineParam = nullptr;
  HPwSampleGateSize* m_gateSizeParam = nullptr;
  HPwSampleGatePos* m_gatePosParam = nullptr;
  HCwGatePos* m_cwGateParam = nullptr;
  bool m_set = false;
  int32_t m_line = 0;
  float m_gateDepth = 0;
  float m_gateSize = 0;
  float m_cwGateDepth = 0;
  // The probe on whose field the user placed the CW gate; none until the
  // user moves it.
  static constexpr int32_t kNoProbe = -1;
  int32_t m_cwGateProbe = kNoProbe;
  AdjustState m_adjustState = kIdle;
  bool m_boxMoved = false;
  bool m_pwMarkActive = false, m_cwMarkActive = false, m_mMarkActive = false;
  // The gate's longest size while it must fit the colour box; 0 for none.
  float m_gateCap = 0;
  HCDDispRangeAlarmee m_settleTimer{*this};
  HCDLinkageAdapter m_linkage{*this};
};
