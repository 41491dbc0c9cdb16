#pragma once
// Shape generators: turn a graph object's rectangle into its shape region.
#include <cstdint>
#include <vector>

#include "zivudid/framework/simulator/HRegion.h"

struct HPoint16 {
  int16_t x;
  int16_t y;
  friend bool operator==(const HPoint16&, const HPoint16&) = default;
};

// The integer points of the quarter ellipse from (0, ry) to (rx, 0), at
// least one per row; empty when both radii are 0.
std::vector<HPoint16> QuarterEllipsePoints(int32_t rx, int32_t ry);

class HShapeGenerator {
 public:
  virtual ~HShapeGenerator() = default;
  // Fills the region; true when it is a shaped one.
  virtual bool Generate(const HRect& rect, HRegion& out) = 0;
};

class HRectGenerator : public HShapeGenerator {
 public:
  bool Generate(const HRect& rect, HRegion& out) override;
};

class HRoundRectGenerator : public HShapeGenerator {
 public:
  HRoundRectGenerator(int32_t rx, int32_t ry, bool topLeft, bool topRight, bool bottomLeft, bool bottomRight)
      : m_rx(rx), m_ry(ry), m_corners{topLeft, topRight, bottomLeft, bottomRight} {}
  bool Generate(const HRect& rect, HRegion& out) override;
  // Corner 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
  int32_t CornerPoints(int32_t width, int32_t height, std::vector<HPoint16>& points, int32_t corner) const;

 private:
  int32_t m_rx, m_ry;
  bool m_corners[4];
};
