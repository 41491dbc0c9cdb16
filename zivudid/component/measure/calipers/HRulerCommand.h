#pragma once
// A placement handed to a ruler as it starts: where its drawing begins, so
// that a new caliper starts on what an earlier one measured (the head
// circumference's ellipse on the biparietal diameter's line). A command
// moves the ruler only when its point lies on the ruler's image.
#include <cstdint>

#include "zivudid/framework/commontool/HShape.h"

class HRuler;

class HRulerCommand {
 public:
  virtual ~HRulerCommand() = default;
  virtual void Apply(HRuler& ruler) const = 0;

 protected:
  // Left <= x < right and top <= y < bottom of the ruler's image.
  static bool OnImage(HRuler& ruler, HPoint point);
};

// The drawing starts at the point, the pointer a little beside it.
class HPointLocationCmd : public HRulerCommand {
 public:
  explicit HPointLocationCmd(HPoint point) : m_point(point) {}
  void Apply(HRuler& ruler) const override;
  HPoint GetPoint() const { return m_point; }

 private:
  HPoint m_point;
};

// The drawing starts at the first point and is drawn on to the second.
class HEllipseLocationCmd : public HRulerCommand {
 public:
  HEllipseLocationCmd(HPoint first, HPoint second) : m_first(first), m_second(second) {}
  void Apply(HRuler& ruler) const override;
  HPoint GetFirst() const { return m_first; }
  HPoint GetSecond() const { return m_second; }

 private:
  HPoint m_first;
  HPoint m_second;
};
