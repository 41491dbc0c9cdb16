#include "zivudid/framework/simulator/HSdlPresenter.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zivudid/framework/simulator/HInputEventRing.h"

uint8_t ModifierBitsFromSdl(uint32_t mod) {
  uint8_t bits = 0;
  if (mod & KMOD_SHIFT) bits |= 1;
  if (mod & KMOD_ALT) bits |= 2;
  if (mod & KMOD_CTRL) bits |= 4;
  return bits;
}

namespace {
int32_t PackPosition(int32_t x, int32_t y, int32_t w, int32_t h) {
  x = std::clamp(x, 0, std::max(0, w - 1));
  y = std::clamp(y, 0, std::max(0, h - 1));
  return static_cast<int32_t>((static_cast<uint32_t>(y) << 16) | static_cast<uint32_t>(x));
}

// Keys that produce no text travel as the program's own key codes (the
// codes of the key mail), never as the host's: those would collide with
// characters ('%' and the left arrow share one virtual-key number).
int32_t ProgramKeyOf(SDL_Keycode k) {
  switch (k) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_ESCAPE: return 27;
    case SDLK_INSERT: return 10;
    case SDLK_DELETE: return 127;
    case SDLK_UP: return 144;
    case SDLK_DOWN: return 145;
    case SDLK_RIGHT: return 146;
    case SDLK_LEFT: return 147;
    case SDLK_PAGEUP: return 148;
    case SDLK_PAGEDOWN: return 149;
    case SDLK_HOME: return 150;
    case SDLK_END: return 151;
    default: return -1;
  }
}

// F1 to F11 are control-panel keys (F9 has none); F12 is a key only with a
// modifier.
int32_t PanelKeyOfFunctionKey(SDL_Keycode k) {
  static const int32_t kPanelKeys[] = {69, 60, 62, 70, 68, 4, 6, 71, -1, 96, 4135};
  if (k >= SDLK_F1 && k <= SDLK_F11) return kPanelKeys[k - SDLK_F1];
  return -1;
}
}  // namespace

bool TranslateSdlEvent(const SDL_Event& e, int32_t w, int32_t h) {
  switch (e.type) {
    case SDL_QUIT:
      return true;
    case SDL_WINDOWEVENT:
      return e.window.event == SDL_WINDOWEVENT_CLOSE;
    case SDL_MOUSEMOTION:
      PostInputEvent(INPUT_POINTER_ABS, PackPosition(e.motion.x, e.motion.y, w, h), 0,
                     ModifierBitsFromSdl(SDL_GetModState()));
      return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      int32_t pos = PackPosition(e.button.x, e.button.y, w, h);
      uint8_t mods = ModifierBitsFromSdl(SDL_GetModState());
      if (e.button.button == SDL_BUTTON_LEFT) {
        int32_t type = !down ? INPUT_LEFT_UP : (e.button.clicks >= 2 ? INPUT_LEFT_DOUBLE : INPUT_LEFT_DOWN);
        PostInputEvent(type, pos, 0, mods);
      } else if (e.button.button == SDL_BUTTON_RIGHT && down) {
        PostInputEvent(INPUT_RIGHT_DOWN, pos, 0, mods);
      }
      return false;
    }
    case SDL_MOUSEWHEEL:
      // Turned away from the user steps down, as the panel's encoders do.
      if (e.wheel.y != 0) PostInputEvent(INPUT_ENCODER, e.wheel.y > 0 ? -1 : 1, 0x1001, 0);
      return false;
    case SDL_TEXTINPUT: {
      // Text arrives as UTF-8; the program's texts are single bytes of the
      // code page, so Latin-1 characters pass and others are dropped.
      const auto* s = reinterpret_cast<const unsigned char*>(e.text.text);
      for (size_t i = 0; i < sizeof e.text.text && s[i];) {
        uint32_t cp = s[i];
        size_t n = 1;
        if (cp >= 0xC0 && cp < 0xE0 && i + 1 < sizeof e.text.text && (s[i + 1] & 0xC0) == 0x80) {
          cp = ((cp & 0x1F) << 6) | (s[i + 1] & 0x3F);
          n = 2;
        } else if (cp >= 0x80) {
          while (i + n < sizeof e.text.text && (s[i + n] & 0xC0) == 0x80) ++n;
          cp = 0x100;
        }
        if (cp < 0x100) PostInputEvent(INPUT_KEY, static_cast<int32_t>(cp), 0, 0);
        i += n;
      }
      return false;
    }
    case SDL_KEYDOWN: {
      const SDL_Keycode sym = e.key.keysym.sym;
      uint8_t mods = ModifierBitsFromSdl(e.key.keysym.mod);
      if (sym == SDLK_F4 && (mods & 2)) return true;  // Alt+F4 closes the window
      if (const int32_t panelKey = PanelKeyOfFunctionKey(sym); panelKey >= 0) {
        if (!e.key.repeat) PostInputEvent(INPUT_FUNCTION, 0, static_cast<int16_t>(panelKey), 0);
      } else if (sym == SDLK_F12) {
        if (mods) PostInputEvent(INPUT_KEY, 252 | (mods << 8), 0, mods);
      } else if (const int32_t key = ProgramKeyOf(sym); key >= 0) {
        PostInputEvent(INPUT_KEY, key | (mods << 8), 0, mods);
      }
      return false;
    }
    default:
      return false;
  }
}

HSdlPresenter::~HSdlPresenter() {
  if (m_texture) SDL_DestroyTexture(m_texture);
  if (m_renderer) SDL_DestroyRenderer(m_renderer);
  if (m_window) SDL_DestroyWindow(m_window);
  if (m_window || m_frameEvent) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool HSdlPresenter::Create(const char* title, int32_t width, int32_t height) {
  // Ctrl-C stays with the program's own signal handling.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  m_window = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (!m_window) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  m_renderer = SDL_CreateRenderer(m_window, -1, 0);
  if (!m_renderer) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
  if (!m_renderer) return false;
  SDL_RenderSetLogicalSize(m_renderer, width, height);
  SDL_ShowCursor(SDL_DISABLE);
  m_frameEvent = SDL_RegisterEvents(1);
  SDL_StartTextInput();
  return true;
}

namespace {
// Codes of our own event: a frame to show, or the window to minimise.
constexpr int32_t kEventFrame = 0;
constexpr int32_t kEventMinimize = 1;
}  // namespace

void HSdlPresenter::PushOwnEvent(int32_t code) {
  if (m_frameEvent == 0 || m_frameEvent == static_cast<uint32_t>(-1)) return;
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = m_frameEvent;
  e.user.code = code;
  SDL_PushEvent(&e);
}

void HSdlPresenter::OnFramePresented() { PushOwnEvent(kEventFrame); }

// SDL's window calls belong to the main thread: the request travels there as
// an event and Pump minimises.
void HSdlPresenter::RequestMinimize() { PushOwnEvent(kEventMinimize); }

void HSdlPresenter::ShowLatest() {
  std::lock_guard<std::mutex> g(m_mutex);
  int32_t pitch = 0;
  const uint32_t* pixels = FramePixels(pitch);
  if (m_frames == m_lastShownFrame || !pixels || m_width < 1 || m_height < 1) return;
  if (!m_texture || m_texWidth != m_width || m_texHeight != m_height) {
    if (m_texture) SDL_DestroyTexture(m_texture);
    m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, m_width, m_height);
    m_texWidth = m_width;
    m_texHeight = m_height;
  }
  if (!m_texture) return;
  SDL_UpdateTexture(m_texture, nullptr, pixels, pitch * 4);
  m_lastShownFrame = m_frames;
  SDL_RenderClear(m_renderer);
  SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
  SDL_RenderPresent(m_renderer);
  ++m_shown;
}

bool HSdlPresenter::Pump(int32_t waitMs) {
  if (!m_window) return !m_quit;
  SDL_Event e;
  int32_t w, h;
  {
    std::lock_guard<std::mutex> g(m_mutex);
    w = m_width ? m_width : 1368;
    h = m_height ? m_height : 768;
  }
  if (SDL_WaitEventTimeout(&e, waitMs)) {
    do {
      if (e.type == m_frameEvent) {
        if (e.user.code == kEventMinimize) {
          SDL_MinimizeWindow(m_window);
          ++m_minimized;
        }
      } else if (TranslateSdlEvent(e, w, h)) {
        m_quit = true;
      }
    } while (SDL_PollEvent(&e));
  }
  ShowLatest();
  return !m_quit;
}

HPresenter* CreatePresenter(const char* title, int32_t width, int32_t height) {
  const char* choice = std::getenv("HALCYRA_DISPLAY");
  bool wantSdl;
  if (choice && std::strcmp(choice, "headless") == 0) {
    wantSdl = false;
  } else if (choice && std::strcmp(choice, "sdl") == 0) {
    wantSdl = true;
  } else {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    wantSdl = (x && *x) || (wl && *wl);
  }
  if (wantSdl) {
    auto* sdl = new HSdlPresenter;
    if (sdl->Create(title, width, height)) return sdl;
    std::fprintf(stderr, "Halcyra: no window (%s); presenting headless\n", SDL_GetError());
    delete sdl;
  }
  return new HHeadlessPresenter;
}
