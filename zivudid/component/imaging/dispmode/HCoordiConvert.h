#pragma once
// Moving points between the three coordinate systems of one ultrasound
// image: screen pixels, millimetres on the image (x from the left edge of the
// whole scan width, y downwards) and scan indexes (line, sample). Every
// overlay that draws on an image or picks a point from it goes through one
// converter over a geometry record that its owner fills from the image and
// refreshes when the image changes. Application thread only.
#include <cstdint>
#include <memory>

#include "zivudid/framework/commontool/HShape.h"

// Plain geometry of one scanned image. The owner zero-fills it, fills it and
// keeps it alive while a converter refers to it; a converter only reads it,
// except for SteerDeg, which a steered conversion writes.
struct HScanGeometry {
  double LinearWidth = 0;     // linear: first to last line at the image top, mm
  double SectorAngle = 0;     // fans: first to last line, radians
  int32_t ProbeType = 0;      // 0 linear, 1 convex, 2 phased
  double RadiusOffset = 0;    // convex: curvature radius minus StartDepth, mm
  double ArcHeight = 0;       // convex: radius minus apex-to-image-top, mm
  int32_t AreaLeft = 0;
  int32_t AreaTop = 0;
  int32_t AreaHeight = 0;
  int32_t AreaWidth = 0;
  double Zoom = 0;
  int32_t PanX = 0;
  int32_t PanY = 0;
  uint8_t FlipX = 0;
  uint8_t FlipY = 0;
  int32_t RotationDeg = 0;
  double PixelsPerSample = 0;  // unzoomed screen pixels per sample spacing
  double ImageScale = 0;
  double WidthExpansion = 0;   // whole scan width over displayed width
  double StartDepth = 0;       // line origin to the first sample, mm
  double TrapeziumAngle = 0;   // total opening, radians
  double SampleSpacing = 0;    // mm per sample
  int32_t LineCount = 0;
  int32_t SteerDeg = 0;        // positive turns linear lines towards +x
  double LineFirst = 0;
  double LineLast = 0;
  int32_t SampleFirst = 0;
  int32_t SampleLast = 0;
  uint8_t Trapezium = 0;
  int32_t FanTurnDeg = 0;      // convex: the B fan turned by its steer about the face's middle, towards +x
};

// The cosine and sine of a turn by degrees: exact for quarter turns, so
// that a turned picture's points do not drift with their distance from the
// turn's centre (two pictures turned alike convert alike).
struct HTurn {
  double cos = 1, sin = 0;
};
HTurn TurnOf(int32_t degrees);

// The mathematics of one kind of scan; the screen side (zoom, pan, flips,
// rotation) is shared by all kinds.
class HCoordiConvertCore {
 public:
  explicit HCoordiConvertCore(const HScanGeometry* geometry) : m_geometry(geometry) {}
  virtual ~HCoordiConvertCore() = default;
  HCoordiConvertCore(const HCoordiConvertCore&) = delete;
  HCoordiConvertCore& operator=(const HCoordiConvertCore&) = delete;

  virtual void ScanToPhysical(double line, double sample, double* x, double* y) const = 0;
  virtual void PhysicalToScan(double x, double y, double* line, double* sample) const = 0;
  virtual void ScanToScreen(double line, double sample, double* sx, double* sy) const;
  virtual void ScreenPointToScan(HPoint point, double* line, double* sample) const;
  virtual void PhysicalToScreen(double x, double y, double* sx, double* sy) const;
  virtual void ScreenToPhysical(double sx, double sy, double* x, double* y) const;
  virtual void ScreenPointToPhysical(HPoint point, double* x, double* y) const;
  virtual HPoint GetOriginPoint() const = 0;
  virtual HPoint GetLineStartPoint(HPoint point) const = 0;
  virtual double GetTopY() const = 0;

 protected:
  const HScanGeometry& G() const { return *m_geometry; }
  // Millimetres per unzoomed pixel, half the displayed width in mm, and the
  // part of the expanded width left of the display in mm.
  double MmPerPixel() const;
  double HalfWidth() const;
  double LeftExpansion() const;
  // Area-relative pixel positions into and out of the zoomed, panned,
  // flipped and rotated display.
  void ToDisplay(double& x, double& y) const;
  void FromDisplay(double& x, double& y) const;
  // The area's top centre moved up by apexAbove millimetres, through the
  // display transform when followDisplay, rounded half up.
  HPoint TopCentre(double apexAbove, bool followDisplay) const;
  // The screen point straight above point on the skin line (depth 0).
  HPoint SkinLinePoint(HPoint point) const;

 private:
  const HScanGeometry* m_geometry;
};

// Convex and phased probes: lines fan out from one apex.
class HFanCoordiConvertCore : public HCoordiConvertCore {
 public:
  using HCoordiConvertCore::HCoordiConvertCore;
  void ScanToPhysical(double line, double sample, double* x, double* y) const override;
  void PhysicalToScan(double x, double y, double* line, double* sample) const override;
  HPoint GetOriginPoint() const override;
  HPoint GetLineStartPoint(HPoint point) const override;
  double GetTopY() const override;

 private:
  double AngleStep() const;
  double ApexToFirstSample() const;
  double ApexToTopRow() const;
  // A steered convex fan turns as a whole about the face's middle: a
  // physical point turned with it (way 1) or back (way -1).
  void TurnWithSteer(double& x, double& y, double way) const;
};

// Linear probes: parallel lines, all steered by the same angle.
class HParallelogramCoordiConvertCore : public HCoordiConvertCore {
 public:
  using HCoordiConvertCore::HCoordiConvertCore;
  void ScanToPhysical(double line, double sample, double* x, double* y) const override;
  void PhysicalToScan(double x, double y, double* line, double* sample) const override;
  HPoint GetOriginPoint() const override;
  HPoint GetLineStartPoint(HPoint point) const override;
  double GetTopY() const override;
};

// Linear probes with trapezium imaging: lines from a virtual apex behind
// the array. The opening angle is taken once, when the core is made.
class HTrapeziumCoordiConvertCore : public HCoordiConvertCore {
 public:
  explicit HTrapeziumCoordiConvertCore(const HScanGeometry* geometry);
  void ScanToPhysical(double line, double sample, double* x, double* y) const override;
  void PhysicalToScan(double x, double y, double* line, double* sample) const override;
  HPoint GetOriginPoint() const override;
  HPoint GetLineStartPoint(HPoint point) const override;
  double GetTopY() const override;

 private:
  double ApexAboveTop() const;
  double LineSpacingAtTop() const;
  double m_angle;
};

// The converter an owner keeps per overlay kind. It picks its core from the
// geometry before every operation, so a probe change or trapezium switch in
// the record takes effect with the next call.
class HCoordiConvert {
 public:
  explicit HCoordiConvert(HScanGeometry* geometry);
  virtual ~HCoordiConvert();
  HCoordiConvert(const HCoordiConvert&) = delete;
  HCoordiConvert& operator=(const HCoordiConvert&) = delete;

  virtual void ScanToPhysical(int32_t line, int32_t sample, double* x, double* y);
  virtual void ScanToPhysical(double line, double sample, double* x, double* y);
  // Clamped: -1 for a line or sample outside the scan, and for both when
  // the record cannot be converted (see CanConvert).
  virtual void PhysicalToScan(double x, double y, double* line, double* sample);
  // Converts with parallel lines steered by steerDeg; the steered core stays
  // in use until the geometry's kind changes.
  virtual void ScanToScreenSteered(int32_t line, int32_t sample, int32_t steerDeg, HPoint* out);
  virtual void ScanToScreenPoint(int32_t line, int32_t sample, HPoint* out);
  virtual void ScanToScreenPoint(double line, double sample, HPoint* out);
  virtual void ScanToScreen(double line, double sample, double* sx, double* sy);
  virtual void ScreenToScanIndex(HPoint point, int32_t* line, int32_t* sample);
  virtual void ScreenToScan(HPoint point, double* line, double* sample);
  virtual void PhysicalToScreenPoint(double x, double y, HPoint* out);
  virtual void PhysicalToScreen(double x, double y, double* sx, double* sy);
  virtual void ScreenToPhysical(double sx, double sy, double* x, double* y);
  virtual void ScreenPointToPhysical(HPoint point, double* x, double* y);
  virtual HPoint GetOriginPoint();
  virtual HPoint GetLineStartPoint(HPoint point);
  virtual double PixelsToDistance(double pixels);
  virtual double DistanceToSamples(double mm);

  double DepthToSample(double depth);
  double SampleToDepth(double sample);
  bool IsInsideScan(HPoint point);
  // 0 fan, 1 parallelogram, 2 trapezium.
  int32_t GetCoreType();
  // The physical x of the area's centre column. The AM lines keep their x
  // from there, so that they stay where they are on the scan when the
  // window they are shown in changes its width.
  double ModelShift() const;
  const HScanGeometry* GetGeometry() const { return m_geometry; }

  // Half-up rounding with a small bias, so 10.4999 lands on 11.
  static int16_t RoundCoordinate(double v);
  // -1 for a value 0.5 or more outside [first, last]; a value within 0.5 of
  // an end snaps to it.
  static double ClampToRange(double v, double first, double last);

 private:
  static int32_t CoreTypeOf(const HScanGeometry& geometry);
  static std::unique_ptr<HCoordiConvertCore> CreateCore(int32_t type, const HScanGeometry* geometry);
  void EnsureCore();
  // False for a record that has fewer than two lines or a zero sample
  // spacing, pixel size, zoom or image scale: its scan results are -1.
  bool CanConvert() const;
  void ClampScan(double* line, double* sample) const;

  HScanGeometry* m_geometry;
  std::unique_ptr<HCoordiConvertCore> m_core;
  int32_t m_coreType = -1;
};

// Sets the flag it is given and returns it.
bool* SetFlagTrue(bool* flag);
