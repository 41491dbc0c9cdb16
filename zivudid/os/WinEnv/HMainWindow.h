#pragma once
// The main window base: a window over the whole frame (an SDL window, or
// none when headless) whose painting presents display device 0, whose close
// ends the application and whose activation decides the mouse capture.
// Everything here runs on the main thread.
#include <atomic>
#include <cstdint>
#include <memory>

#include "zivudid/framework/simulator/HRemoteInput.h"

class HPresenter;
union SDL_Event;

class HMainWindow {
 public:
  // The mail the mouse layer sends for the wheel: wParam says the direction
  // of lParam.
  static constexpr uint32_t kWheelMessage = 0x4013;
  // Ticks (10 ms) after a deactivation that found the mouse free before an
  // activation takes the mouse again.
  static constexpr uint32_t kReacquireTicks = 8;

  HMainWindow();
  virtual ~HMainWindow();
  HMainWindow(const HMainWindow&) = delete;
  HMainWindow& operator=(const HMainWindow&) = delete;

  // Makes the window (title in UTF-8 at the host's edge; here the system
  // text, which is ASCII) and display device 0 on it; false when either
  // fails. Called once.
  virtual bool Create(int32_t x, int32_t y, int32_t width, int32_t height, const char* title);
  virtual bool AcquireMouse();
  virtual bool ReleaseMouse();
  // One step of the window's current wheel function.
  virtual void OnWheelDelta(int32_t delta);

  // Bit 0 Shift, bit 1 Alt, bit 2 Ctrl; bits 8-15 the Shift key's state
  // byte (0x80 while held).
  static uint16_t GetModifierMask();
  static uint16_t ModifierMaskFrom(bool shift, bool alt, bool ctrl);

  // Window events. OnWndMsg answers true for the messages it handled.
  virtual bool OnWndMsg(uint32_t message, uintptr_t wParam, intptr_t lParam);
  virtual void OnPaint();
  // The user asked to close: the mouse is given back, then the application
  // is asked to end.
  virtual void OnClose();
  void OnActivate(bool active);

  // Handles the window's events for at most waitMs; false once the user has
  // asked to close (OnClose has then run once).
  bool Pump(int32_t waitMs);

  HPresenter* GetPresenter() const { return m_presenter.get(); }
  int32_t GetDefaultWidth() const { return m_defaultWidth; }
  int32_t GetDefaultHeight() const { return m_defaultHeight; }
  bool IsMouseCaptured() const { return m_captured; }
  bool IsCreated() const { return m_created; }
  // The 10-ms tick source (tests drive it by hand).
  using TickSource = uint32_t (*)();
  void SetTickSource(TickSource source) { m_ticks = source; }

 protected:
  // The presenter the window shows its frames through (the host's choice:
  // SDL window or headless); owned by the window.
  virtual HPresenter* MakePresenter(const char* title, int32_t width, int32_t height);

  int32_t m_left = 0, m_top = 0, m_width = 0, m_height = 0;
  int32_t m_defaultWidth, m_defaultHeight;
  bool m_captured = false;

 private:
  static int WatchEvents(void* self, SDL_Event* event);
  std::unique_ptr<HPresenter> m_presenter;
  HRemoteInputTranslator m_remoteInput;
  TickSource m_ticks;
  uint32_t m_lastFreeDeactivation = 0;
  bool m_created = false;
  bool m_displayStarted = false;
  bool m_closed = false;
  bool m_watching = false;
  // An exposure seen by the event watcher, painted by the next Pump.
  std::atomic<bool> m_paintPending{false};
};
