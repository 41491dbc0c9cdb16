#pragma once
// A curve drawn dashed with the shortest dashes at one point of it and
// dashes growing toward both ends, as the volume of interest's curved edge
// shows while the capture box moves: the polyline is stepped into a chain of
// neighbouring pixels, a dash pattern is laid on each side of the point
// nearest to the point of interest, and each dash is drawn as lines between
// neighbours.
#include <cstdint>
#include <vector>

#include "zivudid/framework/commontool/HPointExport.h"
#include "zivudid/framework/commontool/HShape.h"

struct HDashedSegment {
  int32_t start = 0, length = 0, gap = 0;
  bool visible = true;
  bool operator==(const HDashedSegment&) const = default;
};

// Neighbouring pixels and the position of the input point nearest to the
// point of interest.
struct HPixelChain {
  std::vector<HPoint> points;
  int32_t split = 0;
};

class HGradualDashedCurve {
 public:
  HGradualDashedCurve(const HPixelChain& chain, int32_t minimum, int32_t maximum);
  virtual ~HGradualDashedCurve() = default;
  const std::vector<HDashedSegment>& Segments() const { return m_segments; }
  // The dashes over count positions from the first: (position × maximum +
  // (count − position) × minimum) / count, kept within the two lengths.
  static int32_t DashLength(int32_t position, int32_t count, int32_t minimum, int32_t maximum);
  static std::vector<HDashedSegment> BuildPattern(int32_t count, int32_t minimum, int32_t maximum);

 private:
  std::vector<HDashedSegment> m_segments;
};

HPixelChain BuildPixelChain(const HPoint* points, int32_t count, int32_t x, int32_t y);
// Solid, one line per pair of input points.
void DrawCurve(HPointExport* sink, const HPoint* points, int32_t count);
// Dashed about the input point nearest to (x, y), dashes 1 to 8 long.
void DrawGradualDashedCurve(HPointExport* sink, const HPoint* points, int32_t count, int32_t x, int32_t y);
