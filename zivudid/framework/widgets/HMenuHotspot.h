#pragma once
// The hot area that opens the system menu when the pointer reaches it and
// hides the menu again when the pointer has stayed away from the area and
// the menu for a while, unless the user pinned it. The area never takes a
// click or a hover itself: it watches every pointer move the mouse manager
// passes on. Two states decide: one while the pointer is free or visible,
// one while the mouse owner has captured and hidden it (the menu then hides
// after the delay whatever the pointer does). The pinned state outlives the
// run in a two-byte status file.
#include <cstdint>
#include <memory>

#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/widgets/HMenu.h"

class HMenuHotspot;

enum HMenuHotspotMail : int32_t {
  HOTSPOT_MAIL_RESET_ELAPSED = 0x402d,
  HOTSPOT_MAIL_SUSPEND = 0x402e,
  HOTSPOT_MAIL_DISABLE = 0x4059,
  HOTSPOT_MAIL_ENABLE = 0x4079,
  HOTSPOT_MAIL_AUTO_HIDE = 0x407a,
  HOTSPOT_MAIL_REGISTER = 0x407b,
};

// Starts the hot area's hiding count again, as a menu that has just taken
// the tool area needs: the count may have begun for the menu before it, or
// when the pointer was taken, and would hide the new menu before it is seen.
void RestartMenuHideCount(HObject& sender);

// The answers to the pin-state question (also the pin button's icons).
enum HMenuPinState : int32_t { MENU_PINNED = 0, MENU_UNPINNED = 1, MENU_PIN_DISABLED = 2 };

class HMouseState : public HObject {
 public:
  explicit HMouseState(HMenuHotspot* hotspot);
  ~HMouseState() override;
  void OnMail(HMessage& record) override;

  virtual void Enter() {}
  virtual void Leave();
  virtual void OnPointerMove(int32_t x, int32_t y);
  virtual void OnEnabledChanged(bool enabled);
  virtual void OnFixedChanged(bool fixed);
  void ResetElapsed() { m_elapsed = 0; }
  void SetSuspended(bool on);
  virtual void OnTick(int32_t ticks);

  bool IsTiming() const { return m_timing != 0; }
  int32_t GetElapsed() const { return m_elapsed; }

 protected:
  void StartTimer();
  void StopTimer();
  // Counts the ticks; the menu is hidden once the delay is reached.
  void CountTowardsHiding(int32_t ticks);

  HMenuHotspot* m_hotspot;  // not owned
  uint8_t m_timing = 0;
  int32_t m_elapsed = 0;
  int32_t m_delay;
  uint8_t m_suspended = 0;
};

// The mouse owner has captured and hidden the pointer.
class HUnFreeUnVisibleMouseState : public HMouseState {
 public:
  using HMouseState::HMouseState;
  void Enter() override;
  void OnPointerMove(int32_t, int32_t) override {}
  void OnTick(int32_t ticks) override;
};

class HMenuHotspot : public HGraphGroup {
 public:
  HMenuHotspot(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HMenuHotspot() override;
  const char* GetClassName() const override { return "HMenuHotspot"; }
  void OnMail(HMessage& record) override;
  bool HitTest(const HMessage&) override { return false; }

  void SetMouseState(HMouseState* state);
  HMouseState* GetMouseState() const { return m_current; }
  HMouseState* GetNormalState() const { return m_normal.get(); }
  HMouseState* GetCapturedState() const { return m_captured.get(); }
  bool IsFixed() const { return m_fixed != 0; }
  bool IsEnabled() const { return m_enabled != 0; }
  // Whether (x, y) lies in the area or in the shown menu; atHome tests the
  // menu where it would be at its home position.
  bool AreaContains(int32_t x, int32_t y, bool atHome);

 private:
  void TogglePin();

  uint8_t m_fixed = 0;
  uint8_t m_enabled = 1;
  std::unique_ptr<HMouseState> m_normal;
  std::unique_ptr<HMouseState> m_captured;
  HMouseState* m_current = nullptr;
};
