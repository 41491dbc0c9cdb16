#include "zivudid/component/imaging/dispmode/HScanGeometryFill.h"

#include "zivudid/component/imaging/image/HImgQueryProxy.h"

namespace {

// What differs between the B and the colour scan of one image.
struct HScanLines {
  double linearWidth;
  double sectorAngle;
  int32_t lineCount;
  int32_t steerDeg;
  float lineFirst;
  float lineLast;
  int32_t sampleFirst;
  int32_t sampleLast;
  bool trapezium;
};

HScanLines BLines(const HBCImgQueryProxy& p) {
  HScanLines l{};
  // A trapezium scan is still measured over the lines at the image top.
  l.linearWidth = p.GetLinearWidth();
  l.sectorAngle = p.GetScanSpan();
  l.lineCount = p.GetLineCount();
  l.steerDeg = p.GetBSteer();
  p.GetDispLineRange(l.lineFirst, l.lineLast);
  p.GetDispPointRange(l.sampleFirst, l.sampleLast);
  l.trapezium = p.IsTrapezoid();
  return l;
}

HScanLines ColorLines(const HBCImgQueryProxy& p) {
  HScanLines l{};
  l.linearWidth = p.GetColorLinearWidth();
  l.sectorAngle = p.GetColorScanSpan();
  l.lineCount = p.GetColorLineCount();
  l.steerDeg = p.GetCSteer();
  p.GetColorLineRange(l.lineFirst, l.lineLast);
  p.GetColorPointRange(l.sampleFirst, l.sampleLast);
  l.trapezium = false;
  return l;
}

void Fill(const HBCImgQueryProxy& p, const HScanLines& lines, HScanGeometry& g) {
  // The image record keeps one sample per unzoomed pixel; its start depth
  // is the geometry offset, its probe radius counted in samples.
  const double spacing = p.GetDepthScale();
  const double startDepth = p.GetGeomOffset();
  g.ProbeType = p.GetProbeType();
  switch (g.ProbeType) {
    case 0:
      g.LinearWidth = lines.linearWidth;
      g.SectorAngle = 0;
      g.RadiusOffset = 0;
      g.ArcHeight = 0;
      break;
    case 1: {
      g.LinearWidth = 0;
      g.SectorAngle = lines.sectorAngle;
      const double radius = static_cast<float>(spacing * p.GetProbeRadius());
      g.RadiusOffset = radius - startDepth;
      // The image's top row passes through the ends of the face's arc.
      g.ArcHeight = radius - spacing * p.GetArcDepth();
      break;
    }
    case 2:
      g.LinearWidth = 0;
      g.SectorAngle = lines.sectorAngle;
      g.RadiusOffset = 0;
      g.ArcHeight = 0;
      break;
    default:
      break;
  }
  g.AreaLeft = p.GetRectX();
  g.AreaTop = p.GetRectY();
  g.AreaHeight = p.GetRectHeight();
  g.AreaWidth = p.GetRectWidth();
  // A display record not yet filled has no zoom: show the image unzoomed.
  const float zoom = p.GetGeomZoomScale();
  g.Zoom = zoom > 0.0f ? zoom : 1.0;
  g.PanX = 0;
  g.PanY = 0;
  g.FlipX = 0;
  g.FlipY = 0;
  g.RotationDeg = 0;
  g.PixelsPerSample = 1.0;
  g.ImageScale = p.GetImageZoomX();
  g.WidthExpansion = 1.0;
  g.StartDepth = startDepth;
  g.TrapeziumAngle = 2.0 * p.GetDensityValue();
  g.SampleSpacing = spacing;
  g.LineCount = lines.lineCount;
  g.SteerDeg = lines.steerDeg;
  g.LineFirst = lines.lineFirst;
  g.LineLast = lines.lineLast;
  g.SampleFirst = lines.sampleFirst;
  g.SampleLast = lines.sampleLast;
  g.Trapezium = lines.trapezium ? 1 : 0;
}

}  // namespace

void FillScanGeometry(const HBCImgQueryProxy* proxy, HScanGeometry* geometry) {
  Fill(*proxy, BLines(*proxy), *geometry);
}

void FillColorScanGeometry(const HBCImgQueryProxy* proxy, HScanGeometry* geometry) {
  Fill(*proxy, ColorLines(*proxy), *geometry);
}

void FillZivudidScanGeometry(const HBCImgQueryProxy* proxy, int32_t pwSteerDeg, HScanGeometry* geometry) {
  HScanLines lines = BLines(*proxy);
  lines.steerDeg = pwSteerDeg;
  lines.trapezium = false;
  Fill(*proxy, lines, *geometry);
}
