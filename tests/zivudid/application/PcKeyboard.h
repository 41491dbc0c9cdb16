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
    TranslateSdlEvent(press, kScreenWidth, kScreenHeight);
    if (c == '\b' || c == '\x01') continue;
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.text[0] = c;
    TranslateSdlEvent(text, kScreenWidth, kScreenHeight);
  }
}
