#pragma once
// The automatic cavity traces keep a border contour and let the imaging side
// find the boundary in it; editing the found border works on the same
// contour through the geometry here (rays from the contour's centre).
#include <cstdint>
#include <vector>

#include "zivudid/component/measure/presets/HBorderContour.h"
#include "zivudid/framework/commontool/HShape.h"

// Degrees (0 to 180) between the directions (ax, ay) and (bx, by); 0 when
// either has no length.
float LineAngleDegrees(int32_t ax, int32_t ay, int32_t bx, int32_t by);

class HEndocardiumImgInterface {
 public:
  static constexpr int32_t kPoints = 180;
  // flag: 0 end-systolic, 1 end-diastolic; it only seeds the centre.
  explicit HEndocardiumImgInterface(int32_t flag) : m_flag(static_cast<uint8_t>(flag)) {}
  virtual ~HEndocardiumImgInterface() = default;
  HEndocardiumImgInterface(const HEndocardiumImgInterface&) = delete;
  HEndocardiumImgInterface& operator=(const HEndocardiumImgInterface&) = delete;
  virtual void InitContour() = 0;

  HPoint GetCentre() const { return HPoint(m_contour.centreX, m_contour.centreY); }
  // The point on the ray from the centre towards rayPoint at from's
  // distance from the centre.
  HPoint ProjectOntoRay(HPoint from, HPoint rayPoint) const;
  // 10 pixels further from the centre in x and in y.
  HPoint OffsetFromCentre(int32_t x, int32_t y) const;
  // The found point whose ray from the centre turns least (below 0.1047
  // radians) from the cursor's; out keeps what it held when none does.
  bool FindPointByAngle(HPoint cursor, HPoint& out) const;
  // The edited contour smoothed by the imaging side.
  void InterpolateContour();
  // A found point closer than 5 pixels.
  bool IsNearContour(int32_t x, int32_t y) const;
  // The first found point at old takes now's place.
  void ReplaceContourPoint(HPoint old, HPoint now);

  const HBorderContour& Contour() const { return m_contour; }
  HBorderContour& Contour() { return m_contour; }
  int32_t PointCount() const { return m_count; }
  int32_t Flag() const { return m_flag; }

 protected:
  // A zero-filled contour of count entries, its centre seeded with the flag.
  void AllocContour(int32_t count);
  // After a detection: enough found points to be measured.
  bool HoldsABorder() const;
  void ReleaseContour() { m_contour = HBorderContour(); }

  HBorderContour m_contour;
  int32_t m_count = kPoints;
  uint8_t m_flag;
};

// The left ventricle's contour from the two annulus ends and the apex.
class HEndocardiumTraceImgInterface : public HEndocardiumImgInterface {
 public:
  explicit HEndocardiumTraceImgInterface(int32_t flag);
  ~HEndocardiumTraceImgInterface() override;
  void InitContour() override;
  // The entry nearest point (the found flags do not count); 0 when every
  // entry is 1000 pixels or more away.
  int32_t NearestPointIndex(HPoint point) const;
  // The cavity's border from the three points; false when the imaging side
  // found none (the contour then holds what it did find, or the seeds).
  bool DetectBorder(HPoint p0, HPoint p1, HPoint apex);
  // The apex the imaging side offers for this annulus.
  void SearchApex(HPoint p0, HPoint p1, HPoint& apex);
  // (0, 0) outside the contour.
  HPoint GetContourPoint(int32_t index) const;
  HPoint GetBasePoint() const { return GetContourPoint(0); }
  int32_t Phase() const { return Flag(); }
};

// The contour of the other automatic traces, by kind: 0 and 1 a cavity
// seeded from points, 2 a band of two parallel lines a vessel's walls are
// found in, 3 a cavity of another shape; any other kind is empty.
class HEndocardiumTraceImgCommunicator {
 public:
  HEndocardiumTraceImgCommunicator(int32_t flag, int32_t kind);
  ~HEndocardiumTraceImgCommunicator();
  HEndocardiumTraceImgCommunicator(const HEndocardiumTraceImgCommunicator&) = delete;
  HEndocardiumTraceImgCommunicator& operator=(const HEndocardiumTraceImgCommunicator&) = delete;
  void InitContour(int32_t kind);
  void ResetContour(int32_t kind);
  // Seeds 0 to 2; the third fills the rest of the contour and prepares the
  // working image. Another index does nothing.
  void SetSeedPoint(int32_t x, int32_t y, int32_t index);
  void GetSeedPoint(int32_t index, HPoint& out) const;
  // Every entry moves by the centre's move to (x, y).
  void MoveContourTo(int32_t x, int32_t y);
  // The front end's angle and distance limits (90 degrees and 500 pixels
  // when it sets none).
  void GetDetectionLimits(float& angle, int32_t& distance) const;
  void OnContourEdited() {}
  const HBorderContour& Contour() const { return m_contour; }
  int32_t PointCount() const { return m_count; }

 private:
  // The band: the upper line left to right, then the lower right to left.
  void InitBandContour(int32_t n, int32_t h);

  HBorderContour m_contour;
  int32_t m_count = HEndocardiumImgInterface::kPoints;
  int32_t m_step = 30;
  uint8_t m_flag;
};

// The cursor's way between two moves about the centre: one point for about
// every 3 degrees swept from last (none when last has a zero coordinate),
// then now itself.
std::vector<HPoint> FillCursorPath(HPoint now, HPoint last, HPoint centre);
// Every found point near in angle to the cursor's way is pulled along its
// ray to the cursor's distance from the centre.
void DragContourAlong(HEndocardiumImgInterface& image, HPoint now, HPoint last);
