#pragma once
// Keys typed on the PC keyboard as the window hands them on: each key's
// press, then the text SDL makes of it ('\b' is the backspace key and
// '\x01' the End key, which make none), through the window's own
// translation.
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_keycode.h>

#include <string>

#include "zivudid/framework/simulator/HSdlPresenter.h"
#include "zivudid/framework/widgets/HWidget.h"

inline void TypeOnPcKeyboard(const std::string& keys) {
  for (char c : keys) {
    SDL_Event press{};
    press.type = SDL_KEYDOWN;
    press.key.keysym.sym = c == '\b' ? SDLK_BACKSPACE : c == '\x01' ? SDLK_END : static_cast<SDL_Keycode>(c);
    TranslateSdlEvent(press, ::kScreenWidth, ::kScreenHeight);
    if (c == '\b' || c == '\x01') continue;
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.text[0] = c;
    TranslateSdlEvent(text, ::kScreenWidth, ::kScreenHeight);
  }
}

// Text as a keyboard layout types it: each character's key (a layout's key
// carries its character's code point, as SDL names it) and then its text,
// UTF-8; ASCII as above. A host input method's committed text (Chinese, say)
// comes as one text event without keys: TypeComposedText.
inline void TypeLayoutText(const std::string& utf8) {
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      TypeOnPcKeyboard(std::string(1, utf8[i++]));
      continue;
    }
    const size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    uint32_t cp = lead & (0x7F >> n);
    for (size_t k = 1; k < n && i + k < utf8.size(); ++k) cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    SDL_Event press{};
    press.type = SDL_KEYDOWN;
    press.key.keysym.sym = static_cast<SDL_Keycode>(cp);
    TranslateSdlEvent(press, ::kScreenWidth, ::kScreenHeight);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    utf8.copy(text.text.text, n, i);
    TranslateSdlEvent(text, ::kScreenWidth, ::kScreenHeight);
    i += n;
  }
}

inline void TypeComposedText(const std::string& utf8) {
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  utf8.copy(text.text.text, sizeof text.text.text - 1);
  TranslateSdlEvent(text, ::kScreenWidth, ::kScreenHeight);
}
