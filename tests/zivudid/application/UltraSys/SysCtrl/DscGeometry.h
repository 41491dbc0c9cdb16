#pragma once
// Three probe geometries for the scan-conversion tables of an image area
// (lengths in display pixels), and for each the way back from a display
// pixel to its fractional (line, sample), straight from the fan's geometry,
// to build reference maps with.
#include <cmath>
#include <cstdint>

#include "zivudid/application/UltraSys/SysCtrl/HDscCoefCtrl.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"

enum class DscProbe { Convex, Linear, Phased };

struct DscFan {
  DscProbe probe;
  int32_t lines = 256;
  int32_t samples = 512;
  double apex = 0;        // apex distance (sector probes)
  double halfSpan = 0;    // half the angular span (sector probes)
  double faceRow = 0;     // row of the probe face's centre (convex)
  double width = 0;       // line span (linear)
  double spacing = 1.0;   // length of one sample

  static DscFan Of(DscProbe probe) {
    switch (probe) {
      case DscProbe::Convex: return {probe, 256, 512, 100.0, 0.6, 10.0, 0.0, 0.9};
      case DscProbe::Linear: return {probe, 256, 512, 0.0, 0.0, 0.0, 600.0, 0.95};
      case DscProbe::Phased: return {probe, 256, 512, 5.0, 0.7, 0.0, 0.0, 0.92};
    }
    return {probe};
  }

  // Fills the area's inputs (B and colour alike) and marks the area changed.
  void Apply(int32_t area) const {
    DscAreaParam& p = HDscCoefParam::GetInstance()->Area(area);
    p = DscAreaParam{};
    const int32_t geometry = probe == DscProbe::Convex ? 0 : (probe == DscProbe::Linear ? 1 : 2);
    p.m_BGeometry = p.m_CGeometry = geometry;
    p.m_PixelSize = 1.0f;
    p.m_BSampleSpacing = p.m_CSampleSpacing = static_cast<float>(spacing);
    p.m_BLineCount = p.m_CLineCount = static_cast<int16_t>(lines);
    p.m_CSampleCount = static_cast<int16_t>(samples);
    p.m_Radii[0] = p.m_Radii[1] = static_cast<float>(apex);
    p.m_LinePitch[0] = p.m_LinePitch[1] = static_cast<float>(2 * halfSpan / (lines - 1));
    p.m_CHalfSpan = static_cast<float>(halfSpan);
    p.m_FaceOffset = static_cast<float>(faceRow);
    p.m_BWidth = p.m_CWidth = static_cast<float>(width);
    p.m_bChanged = 1;
    HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(area);
    r->bSamplesPerLine = static_cast<uint16_t>(samples);
    r->lineRange = HLineRange{0, lines, 0.0f, static_cast<float>(lines)};
  }

  // The pixel's fractional line and sample; false outside the fan.
  bool Inverse(int32_t column, int32_t row, double& line, double& sample) const {
    return InverseCentred(column - 400.0, row, line, sample);
  }
  // The same at any place, in centred columns.
  bool InverseCentred(double c, double row, double& line, double& sample) const {
    const double column = c + 400.0;
    if (probe == DscProbe::Linear) {
      line = (column - (399.5 - width / 2)) / (width / (lines - 1));
      sample = row / spacing;
    } else {
      const double apexRow = probe == DscProbe::Convex ? faceRow - apex : -apex;
      const double R = std::hypot(c, row - apexRow);
      line = (std::asin(c / R) + halfSpan) / (2 * halfSpan / (lines - 1));
      sample = (R - apex) / spacing;
    }
    return line >= 0 && line <= lines - 1 && sample >= 0 && sample < samples - 1;
  }
};
