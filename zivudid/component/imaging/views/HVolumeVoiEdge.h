#pragma once
// The volume of interest inside the capture box on the preview: short ticks
// mark its corners, pointing inward along its sides, except on the side the
// volume's curved edge lies on (which the view direction picks); that side
// is drawn whole, as a curve from corner to corner through the control
// point the capture box's curve value places (the user bends it). All
// is drawn into the capture box's own pattern after its outline, in the
// outline's colour: solid while the box rests or is sized, dashed while it
// moves (the curve with dashes growing from its middle). Application thread
// only.
#include <array>
#include <cstdint>
#include <vector>

#include "zivudid/component/imaging/views/HScanViewFinder.h"

class HVolumeVoiUpEdge : public HVolumeBoxFinder::HDecorate {
 public:
  // How long a tick is, in mm.
  static constexpr double kTickMm = 3.0;
  void Decorate(HBitPattern& pattern, const H3dCaptureWindow& range, HCoordiConvert* convert,
                const HMarkImgQuery* proxy) override;
  // The corners last drawn on the screen: upper left, lower left, upper
  // right, lower right; and the ticks drawn with them.
  const std::array<HPoint, 4>& Corners() const { return m_corners; }
  int32_t Ticks() const { return m_ticks; }
  // The side last drawn as the curved edge (-1 none).
  int32_t CurvedSideDrawn() const { return m_curved; }
  // The side the curved edge lies on for a view direction (0 left, 1
  // right, 2 bottom, 3 top, -1 none); mirrored swaps left and right.
  static int32_t CurvedSide(int32_t direction, bool mirrored);
  // The pixel the curved edge last passed through at its middle.
  HPoint ControlPixel() const { return m_control; }
  // The curved edge's points from one end to the other, through the
  // control point at the middle.
  static constexpr int32_t kCurveSteps = 16;
  static std::vector<HPoint> CurvePolyline(HPoint control, HPoint a, HPoint b);
  // p mirrored across the perpendicular bisector of a-b.
  static HPoint MirroredAcross(HPoint p, HPoint a, HPoint b);

 private:
  HPoint m_control;
  std::array<HPoint, 4> m_corners{};
  int32_t m_ticks = 0;
  int32_t m_curved = -1;
};

// What the B image area shows of the volume's framing on the preview: the
// capture box's outline and, after it, the VOI inside it, both following the
// box's finding. The area makes it while the finding is on its image and
// drops it when the finding lets go.
class HVolumeRoiViewFinder : public HChangeInterestedObject {
 public:
  using HVolumeVoiUpEdge = ::HVolumeVoiUpEdge;
  HVolumeRoiViewFinder(HObject* parent, int32_t id, HGraphObject* owner, const HMarkImgQuery* proxy,
                       HCoordiConvert* convert, int32_t finderId);
  // The finder goes before the VOI edge it draws with.
  ~HVolumeRoiViewFinder() override;
  const char* GetClassName() const override { return "HVolumeRoiViewFinder"; }
  // The box and the VOI drawn anew from the box's present frame and curve.
  void Redraw();
  HVolumeBoxFinder* GetFinder() const { return m_finder; }
  const HVolumeVoiUpEdge& GetVoiEdge() const { return m_voiEdge; }

 private:
  HVolumeVoiUpEdge m_voiEdge;
  HVolumeBoxFinder* m_finder;
};
