#pragma once
// The trackball cursor of the time-line images (spectrum, M strip): a dotted
// crosshair over the whole image area through the cursor point, so that the
// user reads the velocity and the instant against the axes, and the caliper's
// mark at the point. The dp/dt variant shows the crosshair alone: its two
// velocity levels already mark the rows.
#include <cstdint>
#include <vector>

#include "zivudid/framework/commontool/HShape.h"
#include "zivudid/framework/simulator/HCursor.h"

class HSinglePtn;

class HPwMeasCursorStrategy : public HCursorStrategy {
 public:
  static constexpr int32_t kMarkBox = 25;
  static constexpr uint32_t kColour = 0xff00;
  static constexpr int32_t kGridStep = 2;
  // Takes both patterns over: the small one (kMarkBox square) shows the
  // mark, the full one (the image area) the crosshair.
  HPwMeasCursorStrategy(HSinglePtn* small, HSinglePtn* full, const HCursorShapeRecord* shape);
  ~HPwMeasCursorStrategy() override;
  HPwMeasCursorStrategy(const HPwMeasCursorStrategy&) = delete;
  HPwMeasCursorStrategy& operator=(const HPwMeasCursorStrategy&) = delete;

  virtual HRect GetBounds() const { return {}; }
  // The crosshair and the mark at the point; nothing while shown.
  virtual void ShowAt(HPoint point);
  virtual void Hide();
  virtual void MoveBy(int32_t dx, int32_t dy) {
    (void)dx;
    (void)dy;
  }
  virtual void OnRemoved();
  virtual void OnInstalled();
  virtual int32_t GetKind() const { return kCursorShapeDirect; }
  virtual bool ReplaceShape(const HCursorShapeRecord* shape) {
    (void)shape;
    return false;
  }

  // The screen's names for the same steps.
  void Draw(int16_t x, int16_t y) override { ShowAt(HPoint(x, y)); }
  void Erase() override { Hide(); }
  void Offset(int32_t dx, int32_t dy) override { MoveBy(dx, dy); }
  void OnDeactivate() override { OnRemoved(); }
  void OnActivate() override { OnInstalled(); }
  int32_t GetShape() const override { return GetKind(); }

  bool IsShown() const { return m_shown; }
  HPoint ShownAt() const { return m_at; }
  const HCursorShapeRecord* GetMarkShape() const { return m_shape; }
  const HSinglePtn* SmallPattern() const { return m_small; }
  const HSinglePtn* FullPattern() const { return m_full; }
  // The screen pixels each pattern holds now.
  std::vector<HPoint> MarkPoints() const;
  std::vector<HPoint> CrosshairPoints() const;

 protected:
  // Whether the mark is drawn beside the crosshair.
  virtual bool DrawsMark() const { return true; }

 private:
  HSinglePtn* m_small;
  HSinglePtn* m_full;
  const HCursorShapeRecord* m_shape;
  HPoint m_at;
  bool m_shown = false;
};

// The dp/dt cursor: the crosshair without the mark.
class HMRDpDtMeasCursorStrategy : public HPwMeasCursorStrategy {
 public:
  using HPwMeasCursorStrategy::HPwMeasCursorStrategy;

 protected:
  bool DrawsMark() const override { return false; }
};
