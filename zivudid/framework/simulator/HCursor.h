#pragma once
// The pointer cursor that the screen holds and the mouse manager drives: a
// visible flag, a position, bounds and the shape shown. Drawing the shape
// into the frame device belongs to the graphics layer; this keeps the state
// it draws from.
#include <cstdint>

#include "zivudid/framework/simulator/HRegion.h"

class HFrameDevice;
struct HMessage;

// A picture the cursor can show. The graphics layer derives the drawn ones.
class HCursorShape {
 public:
  HCursorShape(int32_t kind = 0, int32_t value = 0) : m_kind(kind), m_value(value) {}
  virtual ~HCursorShape() = default;
  int32_t GetKind() const { return m_kind; }
  int32_t GetValue() const { return m_value; }
  void SetKind(int32_t kind, int32_t value) {
    m_kind = kind;
    m_value = value;
  }

 private:
  int32_t m_kind;
  int32_t m_value;
};

class HCursor {
 public:
  // Bounds (0, 0, width, height); the cursor starts hidden at (0, 0) with no shape.
  HCursor(HFrameDevice* device, int16_t width, int16_t height);
  virtual ~HCursor() = default;
  HCursor(const HCursor&) = delete;
  HCursor& operator=(const HCursor&) = delete;

  virtual void Show() { m_visible = true; }
  virtual void Hide() { m_visible = false; }
  bool IsVisible() const { return m_visible; }

  virtual void MoveTo(int16_t x, int16_t y) {
    m_x = x;
    m_y = y;
  }
  int16_t GetX() const { return m_x; }
  int16_t GetY() const { return m_y; }

  void SetBounds(int16_t left, int16_t top, int16_t right, int16_t bottom);
  int16_t Left() const { return m_left; }
  int16_t Top() const { return m_top; }
  int16_t Right() const { return m_right; }
  int16_t Bottom() const { return m_bottom; }

  // Replaces the record's data (relative x in the low half, y in the high
  // half) by cursor + delta, x held to [left, right - 1] and y to
  // [top, bottom - 1]. The cursor itself does not move.
  void ToAbsolute(HMessage& record) const;

  HCursorShape* CurrentShape() const { return m_shape; }
  // Shows another shape (redrawn in place when the cursor is visible).
  virtual void SetShape(HCursorShape* shape) { m_shape = shape; }
  // Shows the cursor's own built-in shape of that kind.
  void SetBuiltInShape(int32_t kind, int32_t value);
  HCursorShape* BuiltInShape() { return &m_builtIn; }

  HFrameDevice* GetDevice() const { return m_device; }
  void SetDevice(HFrameDevice* device) { m_device = device; }

  // The rectangle the drawn shape covers on the device (empty while nothing
  // is drawn), and the test of the frame device's cursor-aware writes: true
  // when the shape covers the pixel, which the cursor then keeps as the
  // colour beneath it instead of the device.
  virtual HRect GetImageRect() const { return HRect(); }
  virtual bool TakePixel(int32_t x, int32_t y, uint32_t colour) { return false; }

 private:
  HFrameDevice* m_device;
  bool m_visible = false;
  int16_t m_x = 0;
  int16_t m_y = 0;
  int16_t m_left = 0;
  int16_t m_top = 0;
  int16_t m_right;
  int16_t m_bottom;
  HCursorShape* m_shape = nullptr;
  HCursorShape m_builtIn;
};
