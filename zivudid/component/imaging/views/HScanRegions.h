#pragma once
// Boxes over part of a scan (colour box, zoom box): where a box lies in scan
// coordinates, and its outline on the screen following the probe's scan
// geometry: an annulus sector for a sector scan, four straight sides for a
// linear or trapezoid one.
#include <cstdint>
#include <vector>

#include "zivudid/component/imaging/views/HMarkImgQuery.h"
#include "zivudid/component/imaging/views/HOverlayConvert.h"
#include "zivudid/framework/commontool/HEllipse.h"
#include "zivudid/framework/commontool/HShape.h"

// Two depths (the scan's depth coordinate: samples) and two scan lines.
class HScanRange {
 public:
  virtual ~HScanRange() = default;
  virtual int32_t GetNearDepth() const = 0;
  virtual int32_t GetFarDepth() const = 0;
  virtual float GetStartLine() const = 0;
  virtual float GetEndLine() const = 0;
};

// The colour box of a B/colour image, as the image shows it.
class HCScanRange : public HScanRange {
 public:
  explicit HCScanRange(const HMarkImgQuery* proxy) : m_proxy(proxy) {}
  int32_t GetNearDepth() const override { return Box().nearDepth; }
  int32_t GetFarDepth() const override { return Box().farDepth; }
  float GetStartLine() const override { return Box().startLine; }
  float GetEndLine() const override { return Box().endLine; }

 private:
  HScanBox Box() const { return m_proxy ? m_proxy->GetColorBox() : HScanBox{}; }
  const HMarkImgQuery* m_proxy;
};

// The zoom box of a B image.
class HZoomScanRange : public HScanRange {
 public:
  explicit HZoomScanRange(const HMarkImgQuery* proxy) : m_proxy(proxy) {}
  int32_t GetNearDepth() const override { return Box().nearDepth; }
  int32_t GetFarDepth() const override { return Box().farDepth; }
  float GetStartLine() const override { return Box().startLine; }
  float GetEndLine() const override { return Box().endLine; }

 private:
  HScanBox Box() const { return m_proxy ? m_proxy->GetZoomBox() : HScanBox{}; }
  const HMarkImgQuery* m_proxy;
};

// The zoom box as the navigation thumbnail of the whole field shows it: the
// same box, asked anew at every drawing so that the outline follows each
// trackball step.
class HZoomNaviScanRange : public HZoomScanRange {
 public:
  using HZoomScanRange::HZoomScanRange;
};

// The capture box of a volume sweep, as its adjuster (object 3503) answers
// it at every question: never kept, so the outline follows each step.
class H3dCaptureWindow : public HScanRange {
 public:
  explicit H3dCaptureWindow(const HMarkImgQuery* = nullptr) {}
  int32_t GetNearDepth() const override { return Window().top; }
  int32_t GetFarDepth() const override { return Window().bottom; }
  float GetStartLine() const override { return static_cast<float>(Window().left); }
  float GetEndLine() const override { return static_cast<float>(Window().right); }
  // {left, top, right, bottom}: first and last line, first and last sample.
  struct HWindow {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
  };
  // Zero when there is no adjuster.
  static HWindow Window();
};

// The four corners of a range on the screen: near start, near end, far
// start, far end.
struct HRangeCorners {
  HPoint p[4];
};
HRangeCorners RangeCorners(HCoordiConvert& convert, const HScanRange& range);

class HScanRegion {
 public:
  virtual ~HScanRegion() = default;
  virtual std::vector<HShape*> GetShapes() = 0;
  virtual void Build(HCoordiConvert& convert, const HScanRange& range) = 0;
  void DrawOutline(HPointExport* sink, int32_t style);
  void DrawOutlineClipped(HPointExport* sink, int16_t on, int16_t off, int16_t pen);
  // A 5 x 5 square around each point, solid.
  static void DrawHandles(HPointExport* sink, const HPoint* points, int32_t count);
};

class HArcScanRegion : public HScanRegion {
 public:
  std::vector<HShape*> GetShapes() override { return {&m_sector}; }
  // The sector whose sides run through the box's side corners to their
  // meeting point, between the near and the far corner's distances.
  void Build(HCoordiConvert& convert, const HScanRange& range) override;

 private:
  HAnnulusSector m_sector;
};

class HQuadScanRegion : public HScanRegion {
 public:
  std::vector<HShape*> GetShapes() override { return {&m_near, &m_end, &m_far, &m_start}; }
  void Build(HCoordiConvert& convert, const HScanRange& range) override;
  // The four sides through the corners: near, end, far and start.
  void Build(const HRangeCorners& corners);

 private:
  HLine m_near, m_end, m_far, m_start;
};
