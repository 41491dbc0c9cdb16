#include "zivudid/framework/simulator/HSystemKeyboard.h"

#include <cstring>

#include "zivudid/framework/commontool/HStopwatch.h"
#include "zivudid/framework/simulator/HInputEventRing.h"

namespace {
HSystemKeyboard* g_installed = nullptr;

// Keys that type no character travel as the program's own key codes.
int32_t NamedKeyCode(uint8_t vk) {
  switch (vk) {
    case 8: return 8;
    case 9: return 9;
    case 13: return 13;
    case 27: return 27;
    case 33: return 148;
    case 34: return 149;
    case 35: return 151;
    case 36: return 150;
    case 37: return 147;
    case 38: return 144;
    case 39: return 146;
    case 40: return 145;
    case 45: return 10;
    case 46: return 127;
    default: return -1;
  }
}

// The punctuation keys of the US layout: {virtual key, plain, shifted}.
struct PunctuationKey {
  uint8_t vk;
  char plain, shifted;
};
constexpr PunctuationKey kPunctuation[] = {
    {186, ';', ':'}, {187, '=', '+'}, {188, ',', '<'}, {189, '-', '_'}, {190, '.', '>'},  {191, '/', '?'},
    {192, '`', '~'}, {219, '[', '{'}, {220, '\\', '|'}, {221, ']', '}'}, {222, '\'', '"'},
};
constexpr char kShiftedDigits[] = ")!@#$%^&*(";
}  // namespace

int32_t KeyCodeOfVirtualKey(uint8_t vk, bool shift, bool caps) {
  if (vk >= 'A' && vk <= 'Z') return shift != caps ? vk : vk + ('a' - 'A');
  if (vk >= '0' && vk <= '9') return shift ? kShiftedDigits[vk - '0'] : vk;
  if (vk == 32) return ' ';
  for (const PunctuationKey& key : kPunctuation)
    if (key.vk == vk) return static_cast<uint8_t>(shift ? key.shifted : key.plain);
  return NamedKeyCode(vk);
}

void HSystemKeyboard::KeyEvent(uint8_t vk, bool up) {
  auto move = [&](uint8_t key) {
    m_state[key] = up ? static_cast<uint8_t>(m_state[key] & ~KEY_DOWN)
                      : static_cast<uint8_t>((m_state[key] | KEY_DOWN) ^ KEY_TOGGLED);
  };
  move(vk);
  // The side keys also move their common key, as the system does.
  if (vk == 160 || vk == 161) move(VK_SHIFT);
  if (vk == 162 || vk == 163) move(VK_CONTROL);
  if (vk == 164 || vk == 165) move(VK_MENU);
  if (!up) Deliver(vk);
}

void HSystemKeyboard::Deliver(uint8_t vk) {
  const bool shift = m_state[VK_SHIFT] & KEY_DOWN;
  const bool caps = m_state[VK_CAPITAL] & KEY_TOGGLED;
  const int32_t code = KeyCodeOfVirtualKey(vk, shift, caps);
  if (code < 0) return;
  uint8_t mods = 0;
  if (m_state[VK_CONTROL] & KEY_DOWN) mods |= 4;
  if (m_state[VK_MENU] & KEY_DOWN) mods |= 2;
  const bool named = NamedKeyCode(vk) >= 0;
  if (named && shift) mods |= 1;
  // A character carries its Shift in itself, as typed text does.
  PostInputEvent(INPUT_KEY, code | (mods << 8), 0, mods);
}

uint32_t HSystemKeyboard::GetTickCount() const {
  uint32_t seconds = 0, microseconds = 0;
  GetCommonTimer().GetElapsed(seconds, microseconds);
  return seconds * 1000u + microseconds / 1000u;
}

void HSystemKeyboard::Reset() { std::memset(m_state, 0, sizeof m_state); }

HSystemKeyboard& GetSystemKeyboard() {
  static HSystemKeyboard builtIn;
  return g_installed ? *g_installed : builtIn;
}

void InstallSystemKeyboard(HSystemKeyboard* keyboard) { g_installed = keyboard; }
