#pragma once
// A convex B image as its parameters describe it: 8 cm deep, 0.2 mm samples,
// 129 lines over a 1 radian sector from a 40 mm face radius, every line and
// 400 samples shown.
#include "zivudid/component/imaging/image/HImgParaRecordBC.h"

inline void FillConvexBScan(HBCImgParaRec& r) {
  r.probeType = 1;
  r.depthScale = 0.2f;
  r.curvature = 200.0f;
  r.lineCount = 129;
  r.linePitch = 1.0f / 128;
  r.depthValue = 8.0f;
  r.bLineRange[0] = 0;
  r.bLineRange[1] = 128;
  r.bPointRange[0] = 0;
  r.bPointRange[1] = 400;
}
