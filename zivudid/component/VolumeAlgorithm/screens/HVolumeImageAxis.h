#pragma once
// The distance scale beside the selected view of the rendered volume: a
// vertical axis the view's full height on its outer edge (the left edge of
// a view in the left column, the right edge otherwise), its ticks as far
// apart as the scene draws the volume's millimetres, labelled in
// centimetres from the view's top. Labels lie left of the line: in the
// margin beside a left-column view, inside a right-column one. A freehand
// volume has no known size and gets no scale. The axis follows the zoom
// (2195) and, through its owner, the volume the engine holds. Application
// thread only.
#include <cstdint>

#include "zivudid/component/imaging/views/HChangeInterestedViews.h"
#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/simulator/HRegion.h"

class HVerticalAxis;
class HVolumeRenderImgQueryProxy;

class HVolumeImageAxis : public HChangeInterestedGraphGroup {
 public:
  static constexpr int32_t kZoomChanged = 2195, kMarginLeft = 30, kMarginDown = 10;
  // area: the view's area on the screen, which the axis runs beside.
  HVolumeImageAxis(HObject* parent, int32_t id, const HGraphObject& area, const HVolumeRenderImgQueryProxy* proxy);
  ~HVolumeImageAxis() override;
  const char* GetClassName() const override { return "HVolumeImageAxis"; }
  void OnMail(HMessage& record) override;
  void SetLeftColumn(bool left) { m_leftColumn = left; }
  bool IsLeftColumn() const { return m_leftColumn; }
  void RefreshScale() { Update(); }
  void Update();
  // Whether the scale drawn is the one the volume has now.
  bool IsCurrent() const;
  // Millimetres a pixel of the scale drawn (0: none drawn).
  float PixelMm() const { return m_pixelMm; }
  HVerticalAxis* GetAxis() const { return m_axis; }
  // What the ticks and labels may cover: the area widened to the left
  // (never past the screen's edge) and downward.
  static HRect BoundsOf(const HRect& area);
  // Cleared when the axis goes, whoever deletes it (the area or the view
  // both stand under).
  void SetOwnerSlot(HVolumeImageAxis** slot) { m_slot = slot; }

 private:
  const HGraphObject& m_area;
  const HVolumeRenderImgQueryProxy* m_proxy;
  HVerticalAxis* m_axis;
  bool m_leftColumn = false;
  float m_pixelMm = 0.0F;
  HVolumeImageAxis** m_slot = nullptr;
};
