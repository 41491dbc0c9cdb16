#pragma once
// The screen object (object id 2): holds the invalid region and repaints it
// on the loop's repaint tick (mail 0x4006). The graphics layer gives it its
// frame device, cursor, layers and painter; the loop needs only the
// invalid-region test and the tick.
#include <cstdint>
#include <memory>

#include "src/kernel/HObject.h"
#include "zivudid/framework/simulator/HCursor.h"

constexpr int32_t SCREEN_OBJECT_ID = 2;
constexpr int32_t SCREEN_MAIL_REPAINT_TICK = 0x4006;
// Pointer activity (data 1 for a move, else 0), and the pointer and touch
// mails that the input managers hand to the screen in screen-dispatch mode.
constexpr int32_t SCREEN_MAIL_POINTER_ACTIVITY = 0x4020;
constexpr int32_t SCREEN_MAIL_ROUTE_POINTER = 0x402a;
constexpr int32_t SCREEN_MAIL_TOUCH_FIRST = 0x4039;
constexpr int32_t SCREEN_MAIL_TOUCH_LAST = 0x403e;
constexpr int16_t ScreenWidth = 1368;
constexpr int16_t ScreenHeight = 768;

class HAbstractScreen : public HObject {
 public:
  HAbstractScreen(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HAbstractScreen() override = default;

  void OnMail(HMessage& record) override;
  // True when nothing is invalid.
  virtual bool IsInvalidRegionEmpty() const { return !m_invalid; }
  virtual void Invalidate() { m_invalid = true; }
  // Paints the invalid region and flushes.
  virtual void Repaint();
  // Erases and draws the whole screen.
  virtual void Redraw() { Invalidate(); Repaint(); }
  int32_t GetRepaintCount() const { return m_repaints; }
  int32_t Width() const { return m_width; }
  int32_t Height() const { return m_height; }

  // --- pointer ---
  // The cursor (owned), none until the graphics layer gives one.
  HCursor* GetCursor() const { return m_cursor.get(); }
  void SetCursor(HCursor* cursor) { m_cursor.reset(cursor); }
  // The object under pointer interaction (a drag or press in progress), or none.
  HObject* GetPointerTarget() const { return m_pointerTarget; }
  void SetPointerTarget(HObject* target) { m_pointerTarget = target; }
  // Tells the pointer target to end its drag or press.
  virtual void EndPointerInteraction(HObject* target) {}
  virtual void OnPointerActivity(bool moved) {}

 private:
  std::unique_ptr<HCursor> m_cursor;
  HObject* m_pointerTarget = nullptr;
  int32_t m_x, m_y, m_width, m_height;
  bool m_invalid = false;
  int32_t m_repaints = 0;
};
