#pragma once
// The small handles the volume boxes show at their centres and corners: each
// is one bit pattern whose points are drawn once, when it is made - a filled
// circle, a filled square, or an L-shaped corner mark - and which is placed
// by the point it marks rather than by its top-left corner. Positions are
// relative to the parent, as for every graph object; quotients truncate
// toward zero. Application thread only.
#include <cstdint>

#include "zivudid/framework/commontool/HShape.h"
#include "zivudid/framework/simulator/HBitPattern.h"

// A dot centred on a point: the base of the round and the square one.
class HCentredDot : public HSinglePtn {
 public:
  void MoveCentreTo(int32_t x, int32_t y);
  HPoint Centre() const;

 protected:
  HCentredDot(HObject* parent, int32_t id, int32_t centreX, int32_t centreY, int32_t size);
  // The pattern's rectangle in screen coordinates.
  HRect PatternRect() const { return GetRect(); }
};

class HCircleDot : public HCentredDot {
 public:
  HCircleDot(HObject* parent, int32_t id, int32_t centreX, int32_t centreY, int32_t size);
  const char* GetClassName() const override { return "HCircleDot"; }
};

class HQuadrateDot : public HCentredDot {
 public:
  HQuadrateDot(HObject* parent, int32_t id, int32_t centreX, int32_t centreY, int32_t size);
  const char* GetClassName() const override { return "HQuadrateDot"; }
};

// Two arms meeting at the marked point, reaching right or left and down or up.
class HCorner : public HSinglePtn {
 public:
  HCorner(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t size, bool right, bool down);
  const char* GetClassName() const override { return "HCorner"; }
  void MoveCornerTo(int32_t x, int32_t y);
  HPoint CornerPoint() const;
  bool ArmsRight() const { return m_right; }
  bool ArmsDown() const { return m_down; }

 private:
  bool m_right, m_down;
};
