#pragma once
// Point sink of the drawing code: shapes hand it their raster points one by
// one; what a point means (a pixel, a pattern bit, an array entry) is the
// sink's business.
#include <cstdint>

class HPointExport {
 public:
  virtual void Put(int16_t x, int16_t y) { Put(x, y, 1); }
  virtual void Put(int16_t x, int16_t y, int32_t flag) = 0;
  virtual void Begin() {}
  virtual void End() {}
  virtual void Clear() {}
  virtual void SetCount(int32_t) {}
  virtual int32_t GetCount() const { return 0; }
  virtual ~HPointExport() = default;
};
