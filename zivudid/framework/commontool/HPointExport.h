#pragma once
// The point sink of the drawing code: shapes, text and anti-aliased
// primitives hand it single points; what a point becomes (a pixel, a pattern
// bit, an array entry) is the sink's business.
#include <cstdint>

class HPointExport {
 public:
  virtual ~HPointExport() = default;
  // The coverage (0-255) is for sinks that blend; the base ignores it.
  virtual void PutCoveragePoint(int32_t x, int32_t y, uint8_t coverage, bool checkClip) { PutPoint(x, y, true); }
  virtual void PutPoint(int32_t x, int32_t y, bool checkClip) = 0;
  // Around one shape's points.
  virtual void Begin() {}
  virtual void End() {}
  // Drops what the sink collected.
  virtual void Clear() {}
  virtual void RemoveLast(int32_t count) {}
  virtual int32_t GetCount() const { return 0; }
};
