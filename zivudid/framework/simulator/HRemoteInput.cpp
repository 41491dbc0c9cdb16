#include "zivudid/framework/simulator/HRemoteInput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/simulator/HSdlPresenter.h"

namespace {
constexpr int32_t kFrameWidth = 1368, kFrameHeight = 768;

// Key symbols of the viewer's protocol (X11's numbering).
constexpr uint32_t kShiftL = 0xFFE1, kShiftR = 0xFFE2, kControlL = 0xFFE3, kControlR = 0xFFE4;
constexpr uint32_t kAltL = 0xFFE9, kAltR = 0xFFEA, kAltGr = 0xFE03;
constexpr uint32_t kF1 = 0xFFBE, kF12 = 0xFFC9, kKp0 = 0xFFB0, kKp9 = 0xFFB9;

struct Special {
  uint32_t keysym;
  SDL_Keycode key;
  char text;  // what it types, 0: nothing
};
constexpr Special kSpecials[] = {
    {0xFF08, SDLK_BACKSPACE, 0}, {0xFF09, SDLK_TAB, 0},       {0xFF0D, SDLK_RETURN, 0},
    {0xFF1B, SDLK_ESCAPE, 0},    {0xFFFF, SDLK_DELETE, 0},    {0xFF50, SDLK_HOME, 0},
    {0xFF51, SDLK_LEFT, 0},      {0xFF52, SDLK_UP, 0},        {0xFF53, SDLK_RIGHT, 0},
    {0xFF54, SDLK_DOWN, 0},      {0xFF55, SDLK_PAGEUP, 0},    {0xFF56, SDLK_PAGEDOWN, 0},
    {0xFF57, SDLK_END, 0},       {0xFF63, SDLK_INSERT, 0},    {0xFF67, SDLK_APPLICATION, 0},
    {0xFF61, SDLK_PRINTSCREEN, 0}, {0xFFE5, SDLK_CAPSLOCK, 0}, {0xFF8D, SDLK_KP_ENTER, 0},
    {0xFFAB, SDLK_KP_PLUS, '+'}, {0xFFAD, SDLK_KP_MINUS, '-'}, {0xFFAA, SDLK_KP_MULTIPLY, '*'},
    {0xFFAF, SDLK_KP_DIVIDE, '/'}, {0xFFAE, SDLK_KP_PERIOD, '.'},
    {kShiftL, SDLK_LSHIFT, 0},   {kShiftR, SDLK_RSHIFT, 0},   {kControlL, SDLK_LCTRL, 0},
    {kControlR, SDLK_RCTRL, 0},  {kAltL, SDLK_LALT, 0},       {kAltR, SDLK_RALT, 0},
    {kAltGr, SDLK_RALT, 0},
};

uint16_t ModifierOf(uint32_t keysym) {
  switch (keysym) {
    case kShiftL: return KMOD_LSHIFT;
    case kShiftR: return KMOD_RSHIFT;
    case kControlL: return KMOD_LCTRL;
    case kControlR: return KMOD_RCTRL;
    case kAltL: return KMOD_LALT;
    case kAltR:
    case kAltGr: return KMOD_RALT;
    default: return 0;
  }
}

// The key a viewer's symbol was typed with, and the character it types. The
// viewer sends the shifted character ("!", "A"); the keyboard's key is the
// unshifted one (the US layout's), which is what the host's key events
// carry and what the program's key bindings look for.
SDL_Keycode KeyOf(uint32_t keysym, int32_t& text) {
  text = -1;
  for (const Special& s : kSpecials)
    if (s.keysym == keysym) {
      if (s.text) text = s.text;
      return s.key;
    }
  if (keysym >= kF1 && keysym <= kF12) return SDLK_F1 + static_cast<SDL_Keycode>(keysym - kF1);
  if (keysym >= kKp0 && keysym <= kKp9) {
    text = static_cast<int32_t>('0' + (keysym - kKp0));
    return keysym == kKp0 ? SDLK_KP_0 : SDLK_KP_1 + static_cast<SDL_Keycode>(keysym - kKp0 - 1);
  }
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) {
    text = static_cast<int32_t>(keysym);
    if (keysym >= 'A' && keysym <= 'Z') return static_cast<SDL_Keycode>(keysym - 'A' + 'a');
    static const char kShifted[] = "!@#$%^&*()_+{}|:\"<>?~";
    static const char kPlain[] = "1234567890-=[]\\;',./`";
    if (keysym < 0x80)
      if (const char* at = std::strchr(kShifted, static_cast<int>(keysym)); at && *at)
        return static_cast<SDL_Keycode>(kPlain[at - kShifted]);
    return static_cast<SDL_Keycode>(keysym);
  }
  return SDLK_UNKNOWN;
}
}  // namespace

bool HRemoteInputQueue::Post(const HRemoteInputRecord& record) {
  std::lock_guard<std::mutex> g(m_mutex);
  if (m_records.size() >= kCapacity) return false;
  m_records.push_back(record);
  return true;
}

std::vector<HRemoteInputRecord> HRemoteInputQueue::Take() {
  std::lock_guard<std::mutex> g(m_mutex);
  std::vector<HRemoteInputRecord> out;
  out.swap(m_records);
  return out;
}

void HRemoteInputTranslator::Deliver(const HRemoteInputRecord& r) {
  switch (r.kind) {
    case HRemoteInputRecord::KEY:
      Key(r.keysym, r.down);
      return;
    case HRemoteInputRecord::POINTER:
      Pointer(r.buttons, r.x, r.y, r.ms);
      return;
    case HRemoteInputRecord::RELEASE_ALL:
      ReleaseAll();
      return;
  }
}

void HRemoteInputTranslator::Key(uint32_t keysym, bool down) {
  if (!down) {
    m_held = static_cast<uint16_t>(m_held & ~ModifierOf(keysym));
    if (keysym == m_lastDown) m_lastDown = 0;
    return;
  }
  int32_t text = -1;
  const SDL_Keycode key = KeyOf(keysym, text);
  if (key == SDLK_UNKNOWN) return;
  // A viewer repeats a held key by sending its down again.
  const bool repeat = keysym == m_lastDown;
  m_lastDown = keysym;
  m_held = static_cast<uint16_t>(m_held | ModifierOf(keysym));
  // The key goes the way the window's own key event goes.
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  e.key.keysym.mod = m_held;
  e.key.repeat = repeat ? 1 : 0;
  // A viewer's Alt+F4 does not end the scanner's program.
  TranslateSdlEvent(e, kFrameWidth, kFrameHeight);
  // Then its text, as the window's text event; a key typed with the left
  // Alt key is a system key and types nothing.
  const bool systemKey = (m_held & KMOD_LALT) && !(m_held & KMOD_CTRL);
  if (text >= 0 && !systemKey)
    WindowInputCapture().Character(static_cast<uint32_t>(text), TypedModifiers(ModifierBitsFromSdl(m_held)), repeat);
}

void HRemoteInputTranslator::Pointer(int32_t buttons, int32_t x, int32_t y, uint32_t ms) {
  HInputCapture& capture = WindowInputCapture();
  x = std::clamp(x, 0, kFrameWidth - 1);
  y = std::clamp(y, 0, kFrameHeight - 1);
  if (x != m_x || y != m_y) {
    // The viewer's pointer is absolute; while the mouse is the trackball
    // its steps are how far it moved.
    if (!capture.IsCaptured())
      capture.MouseMove(x, y);
    else if (m_x >= 0)
      capture.MouseMoveBy(x - m_x, y - m_y);
    m_x = x;
    m_y = y;
  }
  const uint8_t mods = ModifierBitsFromSdl(m_held);
  const struct {
    int32_t bit;
    HInputCapture::Button button;
  } kButtons[] = {{1, HInputCapture::BUTTON_LEFT}, {2, HInputCapture::BUTTON_MIDDLE}, {4, HInputCapture::BUTTON_RIGHT}};
  for (const auto& b : kButtons) {
    const bool was = (m_buttons & b.bit) != 0, is = (buttons & b.bit) != 0;
    if (was == is) continue;
    if (!is) {
      capture.ButtonUp(b.button, x, y, mods);
      continue;
    }
    bool doubleClick = false;
    if (b.button == HInputCapture::BUTTON_LEFT) {
      doubleClick = m_clickKept && ms - m_clickMs < kDoubleClickMs && std::abs(x - m_clickX) <= kDoubleClickSlop &&
                    std::abs(y - m_clickY) <= kDoubleClickSlop;
      // A third press starts a new pair.
      m_clickKept = !doubleClick;
      m_clickMs = ms;
      m_clickX = x;
      m_clickY = y;
    }
    capture.ButtonDown(b.button, x, y, mods, doubleClick);
  }
  // The wheel is two buttons pressed and let go for each step: turned away
  // from the user (up) is the host's positive amount.
  if ((buttons & 8) && !(m_buttons & 8)) capture.Wheel(120);
  if ((buttons & 16) && !(m_buttons & 16)) capture.Wheel(-120);
  m_buttons = buttons;
}

void HRemoteInputTranslator::ReleaseAll() {
  if (m_buttons & 7) Pointer(0, m_x, m_y, m_clickMs);
  m_buttons = 0;
  m_held = 0;
  m_lastDown = 0;
  m_clickKept = false;
}
