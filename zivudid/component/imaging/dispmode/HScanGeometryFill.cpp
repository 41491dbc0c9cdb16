#include "zivudid/component/imaging/dispmode/HScanGeometryFill.h"

#include <cmath>
#include <cstdlib>

#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HZoomWindow.h"
#include "zivudid/component/imaging/image/HBeGeomTransPara.h"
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
  l.steerDeg = p.GetBSteerDegrees();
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
  l.steerDeg = p.GetCSteerDegrees();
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
  g.FanTurnDeg = 0;
  g.LineFirst = lines.lineFirst;
  g.LineLast = lines.lineLast;
  g.SampleFirst = lines.sampleFirst;
  g.SampleLast = lines.sampleLast;
  g.Trapezium = lines.trapezium ? 1 : 0;
}

void FillDisplay(HScanGeometry& g) {
  g.Zoom = 1;
  g.ImageScale = 1;
  g.WidthExpansion = 1;
  g.PanX = 0;
  g.PanY = 0;
  g.FlipX = 0;
  g.FlipY = 0;
  g.RotationDeg = 0;
  g.SteerDeg = 0;
  g.FanTurnDeg = 0;
  g.Trapezium = 0;
}

// An area's steering angle (radians) in the geometry's whole degrees.
int32_t SteerDegrees(float radians) { return static_cast<int32_t>(std::lround(radians * 180.0 / 3.1415926)); }

// An area's lines (B or colour), all of them, from its first sample on.
// The picture fills its window's height: a lower window (the stacked M/B
// pairs, the quad display) shows it smaller, a screen pixel then covers more
// of it.
double AreaScale(const HScanGeometry& g) { return g.AreaHeight > 0 ? g.AreaHeight / static_cast<double>(DSC_HEIGHT) : 1.0; }

void FillAreaLines(const DscAreaParam& a, float spacing, int32_t lineCount, HScanGeometry& g) {
  g.SampleSpacing = spacing;
  g.PixelsPerSample = a.m_PixelSize > 0 ? spacing * AreaScale(g) / a.m_PixelSize : 0.0;
  g.LineCount = lineCount;
  g.LineFirst = 0;
  g.LineLast = lineCount - 1;
  g.SampleFirst = 0;
}

// The display zoom draws the engine's zoom window over the whole window:
// the picture is magnified about the window's middle, and the zoom window's
// middle, away from the picture's (a pan), is what lies there. A scan zoom
// shows its box's window so, enlarged as much again.
void FollowDisplayZoom(const DscAreaParam& a, int32_t index, HScanGeometry& g) {
  const float zoom = a.m_ZoomY > 0.0f ? a.m_ZoomY : 1.0f;
  const int32_t* box = a.m_ScanWindow;
  const bool scanZoomed = box[2] > box[0] && box[3] > box[1];
  g.Zoom = zoom;
  g.PanX = g.PanY = 0;
  if ((zoom == 1.0f && !scanZoomed) || !(g.SampleSpacing > 0.0)) return;
  HBeImgParam* block = HBeImgParam::GetInstance();
  const HBeImgRecord* r = block->GetRecord(index);
  if (!r) return;
  HZoomInput in;
  {
    HBeImgParamLock lock(block);
    in = ZoomInputOf(*r, false);
  }
  // What the window shows, against what it shows of the whole picture
  // unzoomed, each cut to the window's aspect as the engine cuts them.
  const HZoomRect shown = ZoomRectangle(in);
  in.viewShift = 0;
  in.stored = HZoomRect{};
  const HZoomRect whole = ZoomRectangle(in);
  if (scanZoomed) {
    // The box's window stands for the whole picture the display zoom
    // magnifies.
    in.stored = HZoomRect{box[0], box[1], box[2], box[3]};
    const HZoomRect boxWindow = ZoomRectangle(in);
    if (boxWindow.right > boxWindow.left)
      g.Zoom = zoom * static_cast<double>(whole.right - whole.left) / (boxWindow.right - boxWindow.left);
  }
  // A pan counts the geometry's samples (the B or the colour lines'): an
  // engine pixel is m_PixelSize of the picture.
  const double samplesPerPixel = a.m_PixelSize / g.SampleSpacing;
  const auto pan = [&](int32_t from, int32_t to, int32_t wholeFrom, int32_t wholeTo) {
    return static_cast<int32_t>(std::lround((wholeFrom + wholeTo - from - to) / 2.0 * samplesPerPixel));
  };
  g.PanX = pan(shown.left, shown.right, whole.left, whole.right);
  g.PanY = pan(shown.top, shown.bottom, whole.top, whole.bottom);
}

}  // namespace

void FillScanGeometryFromArea(const DscAreaParam& a, const HViewRect& placed, HScanGeometry* geometry) {
  HScanGeometry& g = *geometry;
  FillDisplay(g);
  g.AreaLeft = placed.left;
  g.AreaTop = placed.top;
  g.AreaWidth = placed.Width();
  g.AreaHeight = placed.Height();
  FillAreaLines(a, a.m_BSampleSpacing, a.m_BLineCount, g);
  // Samples down to the area's bottom row, whatever the probe.
  g.SampleLast = a.m_BSampleSpacing > 0
                     ? static_cast<int32_t>(g.AreaHeight / AreaScale(g) * a.m_PixelSize / a.m_BSampleSpacing)
                     : 0;
  g.LinearWidth = 0;
  g.SectorAngle = 0;
  g.RadiusOffset = 0;
  g.ArcHeight = 0;
  g.StartDepth = 0;
  switch (a.m_BGeometry) {
    case 1:  // parallel lines spread over the array, the face on the top row
      g.ProbeType = 0;
      g.LinearWidth = a.m_BWidth * a.m_PixelSize;
      // The area converts the lines along their steering: what is drawn
      // over them leans with them.
      g.SteerDeg = SteerDegrees(a.m_BSteerAngle);
      break;
    case 0:  // convex: the data starts on the face, whose ends touch the top row
      g.ProbeType = 1;
      g.SectorAngle = 2.0 * a.m_BHalfSpan;
      g.RadiusOffset = a.m_BRadius;
      g.ArcHeight = a.m_BRadius * (1.0 - std::cos(static_cast<double>(a.m_BHalfSpan)));
      // The area turns the fan by its steer: what is drawn over its lines
      // turns with them.
      g.FanTurnDeg = SteerDegrees(a.m_BSteerAngle);
      break;
    default:  // phased: lines from an apex on the face, the header below it
      g.ProbeType = 2;
      g.SectorAngle = 2.0 * a.m_BHalfSpan;
      g.StartDepth = a.m_BStartDepth;
      break;
  }
}

void FillScanGeometry(const HBCImgQueryProxy* proxy, HScanGeometry* geometry) {
  // A live image's record holds no scan geometry: its picture is drawn
  // through its scan-conversion area, which then says where everything lies.
  if (!(proxy->GetDepthScale() > 0.0f)) {
    const int32_t index = proxy->GetConversionArea();
    const DscAreaParam& a = HDscCoefParam::GetInstance()->Area(index);
    FillScanGeometryFromArea(a, proxy->GetConversionWindow(), geometry);
    FollowDisplayZoom(a, index, *geometry);
    return;
  }
  Fill(*proxy, BLines(*proxy), *geometry);
  // A stored convex image's fan is converted turned by its B steer.
  if (geometry->ProbeType == 1) geometry->FanTurnDeg = proxy->GetBSteerDegrees();
}

void FillColorScanGeometry(const HBCImgQueryProxy* proxy, HScanGeometry* geometry) {
  if (!(proxy->GetDepthScale() > 0.0f)) {
    // As the B scan: the area's colour lines, under the same image top.
    FillScanGeometry(proxy, geometry);
    const DscAreaParam& a = HDscCoefParam::GetInstance()->Area(proxy->GetConversionArea());
    HScanGeometry& g = *geometry;
    FillAreaLines(a, a.m_CSampleSpacing, a.m_CLineCount, g);
    FollowDisplayZoom(a, proxy->GetConversionArea(), g);
    g.SampleLast = a.m_CSampleCount - 1;
    switch (g.ProbeType) {
      case 0:
        g.LinearWidth = a.m_CWidth * a.m_PixelSize;
        // The area converts the colour lines along their steering, so the
        // box over them leans with them.
        g.SteerDeg = SteerDegrees(a.m_CSteerAngle);
        break;
      case 1:
        // The colour fan is converted straight.
        g.SectorAngle = 2.0 * a.m_CHalfSpan;
        g.RadiusOffset = a.m_CRadius;
        g.FanTurnDeg = 0;
        break;
      default: g.SectorAngle = 2.0 * a.m_CHalfSpan; g.StartDepth = a.m_CStartDepth; break;
    }
    return;
  }
  Fill(*proxy, ColorLines(*proxy), *geometry);
}

void FillZivudidScanGeometry(const HBCImgQueryProxy* proxy, int32_t pwSteerDeg, HScanGeometry* geometry) {
  // Live, the record holds no geometry (see FillScanGeometry): the Doppler
  // line lies on the picture the scan-conversion area draws, steered.
  if (!(proxy->GetDepthScale() > 0.0f)) {
    FillScanGeometry(proxy, geometry);
    geometry->SteerDeg = pwSteerDeg;
    // The Doppler line is fired along its own steer, the fan's turn aside.
    geometry->FanTurnDeg = 0;
    geometry->Trapezium = 0;
    return;
  }
  HScanLines lines = BLines(*proxy);
  lines.steerDeg = pwSteerDeg;
  lines.trapezium = false;
  Fill(*proxy, lines, *geometry);
}

void FillShownPlacement(const HBCImgQueryProxy* proxy, HScanGeometry* g) {
  // The engine mirrors the picture in its area; what is drawn over it
  // (boxes, lines, marks) mirrors with it.
  intptr_t flip = 0;
  g->FlipX = proxy->QueryPara(HBeGeomTransPara::kFlipHMail, flip) && flip != 0 ? 1 : 0;
  flip = 0;
  g->FlipY = proxy->QueryPara(HBeGeomTransPara::kFlipVMail, flip) && flip != 0 ? 1 : 0;
  // And it turns the picture by quarter turns after the flips.
  intptr_t turn = 0;
  g->RotationDeg = proxy->QueryPara(HBeGeomTransPara::kRotationMail, turn) ? static_cast<int32_t>(turn) : 0;
  // A picture moved across the screen takes its overlays along. The shift
  // is a screen move, after the flips and the turn; the pan is in samples
  // before both: the shift turned and flipped back. A picture lying turned
  // a quarter moves along its depth.
  const int32_t shift = proxy->GetScreenShift();
  const double perShift = g->PixelsPerSample * g->ImageScale * g->Zoom;
  if (shift != 0 && perShift > 0) {
    const HTurn turn = TurnOf(g->RotationDeg);
    const double across = shift * turn.cos / perShift, down = -shift * turn.sin / perShift;
    if (std::fabs(across) >= std::fabs(down))
      g->PanX = static_cast<int32_t>(std::lround(g->FlipX ? -across : across));
    else
      g->PanY = static_cast<int32_t>(std::lround(g->FlipY ? -down : down));
  }
}

bool AdjustDirectionFlag(bool flag, HScanGeometry geometry) {
  const HScanGeometry& g = geometry;
  if (g.LineCount < 2 || !(g.SampleSpacing > 0) || !(g.ImageScale > 0) || !(g.Zoom > 0) || !(g.PixelsPerSample > 0))
    return flag;
  constexpr int32_t kSteerDeg = 10;
  HCoordiConvert convert(&geometry);
  HPoint straight, steered;
  convert.ScanToScreenSteered(g.LineCount / 2, g.SampleLast, 0, &straight);
  convert.ScanToScreenSteered(g.LineCount / 2, g.SampleLast, flag ? -kSteerDeg : kSteerDeg, &steered);
  const int32_t dx = steered.x - straight.x, dy = steered.y - straight.y;
  if (std::abs(dx) >= std::abs(dy)) return flag;
  if (!flag && dy > 0) return true;
  if (flag && dy < 0) return false;
  return flag;
}

bool AdjustDirectionFlag(bool flag, const HBCImgQueryProxy* proxy) {
  if (!proxy) return flag;
  HScanGeometry g;
  FillScanGeometry(proxy, &g);
  FillShownPlacement(proxy, &g);
  return AdjustDirectionFlag(flag, g);
}
