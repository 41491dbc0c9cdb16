#include "zivudid/application/UltraSys/SysCtrl/HScanZoomWindow.h"

#include <algorithm>
#include <cmath>

#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"

HScanZoomPlace PlaceScanZoomBox(const HScanZoomShape& shape, float pixel, int32_t lines, float arcMm, float headerMm,
                                float depthMm, uint32_t boxLines, uint32_t boxPoints) {
  HScanZoomPlace place;
  if (!(pixel > 0) || lines < 2) return place;
  const double firstLine = static_cast<int16_t>(boxLines & 0xFFFF) / 16.0;
  const double lastLine = static_cast<int16_t>(boxLines >> 16) / 16.0;
  const double near = static_cast<int16_t>(boxPoints & 0xFFFF) * depthMm / 479.0;
  const double far = static_cast<int16_t>(boxPoints >> 16) * depthMm / 479.0;
  // Where a line and a depth under the face fall on the scan image, as the
  // scan tables place them: the picture's middle column at 400, the face on
  // the top row (a convex face's edges; a phased apex above it by the
  // header).
  auto at = [&](double line, double depth, double& x, double& y) {
    if (shape.type == 0) {
      const double width = shape.span / pixel;
      x = 399.5 - width / 2 + line * width / (lines - 1);
      y = depth / pixel;
      return;
    }
    const double theta = (line / (lines - 1) - 0.5) * shape.span;
    const bool convex = shape.type == 1;
    const double apexRow = convex ? (arcMm - shape.radiusMm) / pixel : -headerMm / pixel;
    const double radius = convex ? (shape.radiusMm + depth) / pixel : (headerMm + depth) / pixel;
    x = 400.0 + radius * std::sin(theta);
    y = apexRow + radius * std::cos(theta);
  };
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
  for (double line : {firstLine, (firstLine + lastLine) / 2, lastLine})
    for (double depth : {near, far}) {
      double x = 0, y = 0;
      at(line, depth, x, y);
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  if (!(right > left) || !(bottom > top)) return place;
  // The window keeps the picture's proportions and holds the whole box.
  const double factor = std::clamp(std::min(DSC_WIDTH / (right - left), DSC_HEIGHT / (bottom - top)), 1.0, 4.0);
  const double w = DSC_WIDTH / factor, h = DSC_HEIGHT / factor;
  const double x0 = std::clamp((left + right) / 2 - w / 2, 0.0, DSC_WIDTH - w);
  const double y0 = std::clamp((top + bottom) / 2 - h / 2, 0.0, DSC_HEIGHT - h);
  int32_t* window = place.window;
  window[0] = static_cast<int32_t>(std::lround(x0));
  window[1] = static_cast<int32_t>(std::lround(y0));
  window[2] = window[0] + static_cast<int32_t>(std::lround(w));
  window[3] = window[1] + static_cast<int32_t>(std::lround(h));
  place.box[0] = static_cast<int32_t>(std::lround(left));
  place.box[1] = static_cast<int32_t>(std::lround(top));
  place.box[2] = static_cast<int32_t>(std::lround(right));
  place.box[3] = static_cast<int32_t>(std::lround(bottom));
  return place;
}

HScanZoomPlace PlaceScanZoomBoxOn(const DscAreaParam& a, float depthMm, uint32_t boxLines, uint32_t boxPoints) {
  // The engine's geometry codes: 1 parallel lines, 0 convex, 2 phased.
  HScanZoomShape shape;
  if (a.m_BGeometry == 1) {
    shape.type = 0;
    shape.span = a.m_BWidth * a.m_PixelSize;
  } else {
    shape.type = a.m_BGeometry == 0 ? 1 : 2;
    shape.span = 2.0f * a.m_BHalfSpan;
    shape.radiusMm = a.m_BRadius;
  }
  const float arc = shape.type == 1 ? a.m_FaceOffset : 0.0f;
  return PlaceScanZoomBox(shape, a.m_PixelSize, a.m_BLineCount, arc, a.m_BStartDepth, depthMm, boxLines, boxPoints);
}
