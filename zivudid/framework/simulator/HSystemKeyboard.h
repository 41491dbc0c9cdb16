#pragma once
// The operating system's keyboard as the on-screen keyboard drives it:
// virtual keys pressed and released as on a physical keyboard, the key-state
// array (bit 0x80 down, bit 0x01 toggled) and a millisecond tick count.
// The built-in keyboard turns every key-down into the key record a key of the
// US layout gives (Shift and Caps Lock applied) and posts it to the input
// ring, so injected keys take the program's own keyboard path and reach the
// input methods like any typed key. Tests install their own.
#include <cstdint>

class HSystemKeyboard {
 public:
  static constexpr uint8_t KEY_DOWN = 0x80;
  static constexpr uint8_t KEY_TOGGLED = 0x01;
  static constexpr uint8_t VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18, VK_CAPITAL = 20;
  static constexpr uint8_t VK_LSHIFT = 160;

  virtual ~HSystemKeyboard() = default;
  // A key goes down (up = false) or up; every key-down flips the key's
  // toggle bit, as the system's own state array does.
  virtual void KeyEvent(uint8_t vk, bool up);
  virtual uint8_t GetKeyState(uint8_t vk) const { return m_state[vk]; }
  const uint8_t* GetKeyboardState() const { return m_state; }
  // Milliseconds of the installed common timer.
  virtual uint32_t GetTickCount() const;
  // Every key up and untoggled.
  void Reset();

 protected:
  // Posts what a key-down types; the built-in keyboard's edge.
  virtual void Deliver(uint8_t vk);
  uint8_t m_state[256] = {};
};

// The installed keyboard; installing none puts the built-in one back.
HSystemKeyboard& GetSystemKeyboard();
void InstallSystemKeyboard(HSystemKeyboard* keyboard);

// The key-mail code of a virtual key of the US layout with Shift and Caps
// Lock as given: a character, or one of the program's named key codes
// (Backspace 8, Enter 13, arrows 144 to 147, ...); -1 when it types nothing.
int32_t KeyCodeOfVirtualKey(uint8_t vk, bool shift, bool caps);
