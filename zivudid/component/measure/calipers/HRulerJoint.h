#pragma once
// The hip joint's angles: three joint cursors (a long line with a short
// cross line) placed one after the other, each following the trackball and
// turned by the knob; the angles between the first line and the second
// and between the first and the third.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/measure/calipers/HCrossCursor.h"
#include "zivudid/component/measure/calipers/HPersistShapes.h"
#include "zivudid/component/measure/calipers/HRuler.h"

// A joint cursor as kept with the image: its position (tag 0) and its
// direction (tag 1, a 32-bit number, stored as a point's two halves).
class HPersistJoint : public HPersistPoints<2> {
 public:
  HPersistJoint() = default;
  HPersistJoint(HPoint position, int32_t direction) {
    points = {position, HPoint(static_cast<int16_t>(direction & 0xFFFF), static_cast<int16_t>(direction >> 16))};
  }
  HPoint Position() const { return points[0]; }
  int32_t Direction() const {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(points[1].x)) |
                                static_cast<uint32_t>(static_cast<uint16_t>(points[1].y)) << 16);
  }
};

class HJointDrawer : public HShapeDrawer {
 public:
  // Shape pattern 0 the line as set, 1 the cursor while it moves.
  static constexpr int32_t kLinePattern = 0, kCursorPattern = 1;
  // Variant 1, 2 or 3 chooses the prompt.
  HJointDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks, int32_t variant);
  int32_t GetCursorKind() const override { return 13; }
  bool TakesKnob() const override { return true; }
  bool IsInside(const HRect& rect) const override;
  std::unique_ptr<HShapePersistObject> CreatePersistShape() const override;
  void RestoreShape(const HShapePersistObject& shape) override;

  void MoveJointCursor(int32_t x, int32_t y);
  void SetJointCursor(int32_t direction, int32_t x, int32_t y);
  void TurnJointCursor(int32_t delta);
  void ShowJointCursor(bool shown);
  // The cursor's long line as it was last placed.
  const HLine& GetCursorLine() const { return m_line; }
  HPoint GetCursorPosition() const { return m_cursor.GetCentre(); }
  int32_t GetDirection() const { return m_direction; }
  bool IsActive() const { return m_active; }
  void SetActive(bool active) { m_active = active; }
  int32_t Variant() const { return m_variant; }
  // The line as set, dashed; the moving cursor hidden.
  void FixLine();

 protected:
  void CreatePatterns() override;
  void CreateStates() override;

 private:
  // The cursor takes the region once the ruler has given it.
  void FitCursorToRegion();

  HJointCursor m_cursor;
  HRect m_cursorRegion;
  HLine m_line;
  int16_t m_direction = 0;
  bool m_active = false;
  int32_t m_variant;
};

class HRulerJoint : public HMultipleShapeDrawerRuler {
 public:
  HRulerJoint(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerJoint"; }
  void FillResults(std::vector<HRulerValue>& set) override;
  void OnDrawerFinished() override;
  HJointDrawer* Joint(int32_t i) const { return static_cast<HJointDrawer*>(Drawer(i)); }
  // The angle between two directions, 0 to 180 degrees; the second angle
  // is taken about the line turned over.
  static int32_t AlphaAngle(int32_t a1, int32_t a2);
  static int32_t BetaAngle(int32_t a1, int32_t a3);

 private:
  int16_t m_directions[3] = {};
};
