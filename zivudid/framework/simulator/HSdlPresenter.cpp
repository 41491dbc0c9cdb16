#include "zivudid/framework/simulator/HSdlPresenter.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zivudid/framework/simulator/HInputCapture.h"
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

// The keys Windows would have typed as characters.
int32_t CharacterOfKey(SDL_Keycode k) {
  switch (k) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    default: return -1;
  }
}

// Whether an OpenGL renderer is drawn by the processor (Mesa's llvmpipe,
// softpipe or swrast), as its driver names itself.
bool RasterisesInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
    return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  if (!name) return false;
  const char* n = reinterpret_cast<const char*>(name);
  return std::strstr(n, "llvmpipe") || std::strstr(n, "softpipe") || std::strstr(n, "swrast") ||
         std::strstr(n, "Software Rasterizer");
}

// The code point of the UTF-8 sequence at i, which it passes; a broken or
// overlong sequence is U+FFFD and passes one byte.
uint32_t NextUtf8CodePoint(const unsigned char* s, size_t length, size_t& i) {
  const unsigned char c = s[i];
  if (c < 0x80) {
    ++i;
    return c;
  }
  const size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  const uint32_t least = n == 4 ? 0x10000 : n == 3 ? 0x800 : 0x80;
  uint32_t cp = n ? c & (0x7F >> n) : 0;
  bool sound = n != 0 && i + n <= length;
  for (size_t k = 1; sound && k < n; ++k) {
    sound = (s[i + k] & 0xC0) == 0x80;
    cp = cp << 6 | (s[i + k] & 0x3F);
  }
  if (!sound || cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += n;
  return cp;
}

// Whether the last key down was a repeat: the text it typed is one too.
bool g_lastKeyRepeated = false;

// A click goes to what lies under the pointer only while the mouse points;
// as the trackball it steps the holder of the mouse. The user must see which:
// the host's arrow while it points, none while it is the trackball (the
// holder draws its own cursor, if any, into the frame).
void FollowMouseMode(bool captured) {
  SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE);
  SDL_ShowCursor(captured ? SDL_DISABLE : SDL_ENABLE);
}
}  // namespace

uint8_t TypedModifiers(uint8_t held) { return (held & 2) ? (held & 1) : (held & 5); }

bool TranslateSdlEvent(const SDL_Event& e, int32_t w, int32_t h) {
  HInputCapture& capture = WindowInputCapture();
  switch (e.type) {
    case SDL_QUIT:
      return true;
    case SDL_WINDOWEVENT:
      return e.window.event == SDL_WINDOWEVENT_CLOSE;
    case SDL_APP_WILLENTERBACKGROUND:
      // The host is about to suspend the program: the picture freezes.
      capture.PowerBroadcast();
      return false;
    case SDL_MOUSEMOTION: {
      // Touch contacts arrive as finger events; SDL's copies are dropped.
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
      if (capture.IsCaptured()) {
        capture.MouseMoveBy(e.motion.xrel, e.motion.yrel);
        return false;
      }
      int32_t x = e.motion.x, y = e.motion.y;
      const int32_t pos = PackPosition(x, y, w, h);
      capture.MouseMove(static_cast<int16_t>(pos & 0xFFFF), pos >> 16);
      return false;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return false;
      const int32_t pos = PackPosition(e.button.x, e.button.y, w, h);
      const int32_t x = pos & 0xFFFF, y = pos >> 16;
      const uint8_t mods = ModifierBitsFromSdl(SDL_GetModState());
      HInputCapture::Button button;
      if (e.button.button == SDL_BUTTON_LEFT)
        button = HInputCapture::BUTTON_LEFT;
      else if (e.button.button == SDL_BUTTON_RIGHT)
        button = HInputCapture::BUTTON_RIGHT;
      else if (e.button.button == SDL_BUTTON_MIDDLE)
        button = HInputCapture::BUTTON_MIDDLE;
      else
        return false;
      if (e.type == SDL_MOUSEBUTTONDOWN)
        capture.ButtonDown(button, x, y, mods, e.button.clicks >= 2);
      else
        capture.ButtonUp(button, x, y, mods);
      return false;
    }
    case SDL_MOUSEWHEEL:
      // Turned away from the user is a positive amount, as the host's wheel
      // delta is.
      if (e.wheel.y != 0) capture.Wheel(e.wheel.y > 0 ? 120 : -120);
      return false;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const int32_t pos = PackPosition(static_cast<int32_t>(e.tfinger.x * static_cast<float>(w)),
                                       static_cast<int32_t>(e.tfinger.y * static_cast<float>(h)), w, h);
      const auto phase = e.type == SDL_FINGERDOWN   ? HInputCapture::TOUCH_DOWN
                         : e.type == SDL_FINGERUP ? HInputCapture::TOUCH_UP
                                                  : HInputCapture::TOUCH_MOVE;
      capture.Touch(phase, pos & 0xFFFF, pos >> 16, e.tfinger.timestamp);
      return false;
    }
    case SDL_TEXTINPUT: {
      // Text arrives as UTF-8, composed already (a layout's dead keys, the
      // host's input method): every character goes on as its code point, and
      // the application puts it into the code page of its texts or refuses
      // it. Only Shift says anything about it, and Ctrl, whose keys are
      // panel keys and type nothing (the host still sends text for some of
      // them, Ctrl+comma for one). Ctrl with Alt may be a layout's third
      // level and types.
      const uint8_t mods = TypedModifiers(ModifierBitsFromSdl(SDL_GetModState()));
      const auto* s = reinterpret_cast<const unsigned char*>(e.text.text);
      const size_t length = strnlen(e.text.text, sizeof e.text.text);
      for (size_t i = 0; i < length;) capture.Character(NextUtf8CodePoint(s, length, i), mods, g_lastKeyRepeated);
      return false;
    }
    case SDL_KEYDOWN: {
      const SDL_Keycode sym = e.key.keysym.sym;
      const uint16_t sdlMods = e.key.keysym.mod;
      const uint8_t mods = ModifierBitsFromSdl(sdlMods);
      const bool repeat = e.key.repeat != 0;
      g_lastKeyRepeated = repeat;
      if (sym == SDLK_F4 && (mods & 2) && !(mods & 4)) return true;  // Alt+F4 closes the window
      const bool systemKey = (sdlMods & KMOD_LALT) && !(sdlMods & KMOD_CTRL);
      if (const int32_t ch = CharacterOfKey(sym); ch >= 0 && !systemKey) {
        capture.Character(static_cast<uint32_t>(ch), mods, repeat);
      } else if (sym == SDLK_w && (mods & 4) && !systemKey) {
        capture.Character(23, mods, repeat);  // Ctrl+W types no text here
      } else {
        capture.KeyDown(sym, mods, repeat, systemKey);
      }
      if (capture.TakeMouseModeToggle()) FollowMouseMode(capture.IsCaptured());
      return false;
    }
    default:
      return false;
  }
}

const char* HSdlPresenter::RendererName() const {
  SDL_RendererInfo info;
  return m_renderer && SDL_GetRendererInfo(m_renderer, &info) == 0 && info.name ? info.name : "";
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
  if (m_renderer && RasterisesInSoftware(m_renderer)) {
    // OpenGL drawn by the processor (no graphics card: a virtual X server, a
    // remote session) costs several times what SDL's own software renderer
    // does, which writes straight into the window's shared-memory image.
    SDL_DestroyRenderer(m_renderer);
    m_renderer = nullptr;
  }
  if (!m_renderer) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!m_renderer) return false;
  SDL_RenderSetLogicalSize(m_renderer, width, height);
  m_softwareRenderer = std::strcmp(RendererName(), "software") == 0;
  FollowMouseMode(WindowInputCapture().IsCaptured());
  m_frameEvent = SDL_RegisterEvents(1);
  SDL_StartTextInput();
  return true;
}

namespace {
// Codes of our own event: a frame to show, or the window to minimise.
constexpr int32_t kEventFrame = 0;
constexpr int32_t kEventMinimize = 1;
constexpr int32_t kEventHide = 2, kEventShow = 3;
constexpr int32_t kEventGrabKeys = 4, kEventReleaseKeys = 5;
// Only wakes the pump: a remote viewer's input waits in the queue.
constexpr int32_t kEventRemoteInput = 6;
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

void HSdlPresenter::OnRemoteInput() { PushOwnEvent(kEventRemoteInput); }

// SDL's window calls belong to the main thread: the request travels there as
// an event and Pump minimises.
void HSdlPresenter::RequestMinimize() { PushOwnEvent(kEventMinimize); }

void HSdlPresenter::RequestHidden(bool hidden) { PushOwnEvent(hidden ? kEventHide : kEventShow); }

void HSdlPresenter::RequestKeyboardGrab(bool grab) { PushOwnEvent(grab ? kEventGrabKeys : kEventReleaseKeys); }

bool HSdlPresenter::IsWindowShown() const {
  return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_HIDDEN) == 0;
}

void HSdlPresenter::ShowLatest() {
  std::lock_guard<std::mutex> g(m_mutex);
  int32_t pitch = 0;
  const uint32_t* pixels = FramePixels(pitch);
  if (!pixels || m_width < 1 || m_height < 1) return;
  HRect changed = TakeChanged();
  if (!m_texture || m_texWidth != m_width || m_texHeight != m_height) {
    if (m_texture) SDL_DestroyTexture(m_texture);
    m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, m_width, m_height);
    m_texWidth = m_width;
    m_texHeight = m_height;
    changed = HRect(0, 0, m_width, m_height);
    m_textureBehind.Clear();
    m_shownWhole = false;
  }
  if (!m_texture) return;
  changed.IntersectWith(HRect(0, 0, m_width, m_height));
  const bool upload = changed.left < changed.right && changed.top < changed.bottom;
  // A frame that repeats the last costs nothing; only a window the host
  // lost (uncovered, resized) is drawn again from the texture as it is.
  if (!upload && !m_redraw) return;
  int32_t outW = 0, outH = 0;
  const bool sized = SDL_GetRendererOutputSize(m_renderer, &outW, &outH) == 0;
  // The software renderer draws into the window's own image, which keeps
  // what was drawn before: a window the frame's size, shown whole once and
  // not lost since, gets the changed rectangle copied straight from the
  // frame into that image and sent to the host, one copy instead of two
  // (into the texture, then from it). The texture misses that rectangle
  // until the window is next drawn whole.
  if (upload && !m_redraw && m_shownWhole && m_softwareRenderer && sized && outW == m_width && outH == m_height) {
    SDL_Surface* image = SDL_GetWindowSurface(m_window);
    if (image && image->format->format == SDL_PIXELFORMAT_RGB888 && image->w == m_width && image->h == m_height &&
        SDL_LockSurface(image) == 0) {
      const int32_t imagePitch = image->pitch / 4;
      auto* to = static_cast<uint32_t*>(image->pixels) + changed.left + static_cast<intptr_t>(changed.top) * imagePitch;
      const uint32_t* from = pixels + changed.left + static_cast<intptr_t>(changed.top) * pitch;
      const size_t rowBytes = sizeof(uint32_t) * static_cast<size_t>(changed.Width());
      for (int32_t y = 0; y < changed.Height(); ++y)
        std::memcpy(to + static_cast<intptr_t>(y) * imagePitch, from + static_cast<intptr_t>(y) * pitch, rowBytes);
      SDL_UnlockSurface(image);
      const SDL_Rect r{changed.left, changed.top, changed.Width(), changed.Height()};
      SDL_UpdateWindowSurfaceRects(m_window, &r, 1);
      m_textureBehind.UnionWith(changed);
      m_lastUpload = changed;
      ++m_uploads;
      ++m_shown;
      return;
    }
  }
  // The texture takes what changed and what went straight to the window
  // since it was last drawn from.
  HRect toTexture = upload ? changed : HRect();
  toTexture.UnionWith(m_textureBehind);
  m_textureBehind.Clear();
  if (!toTexture.IsEmpty()) {
    const SDL_Rect r{toTexture.left, toTexture.top, toTexture.Width(), toTexture.Height()};
    SDL_UpdateTexture(m_texture, &r, pixels + toTexture.left + static_cast<intptr_t>(toTexture.top) * pitch,
                      pitch * 4);
  }
  if (upload) {
    m_lastUpload = changed;
    ++m_uploads;
  }
  m_redraw = false;
  // The texture covers the whole window unless the window's shape leaves
  // bars beside it, which are cleared.
  if (!sized || static_cast<int64_t>(outW) * m_height != static_cast<int64_t>(outH) * m_width)
    SDL_RenderClear(m_renderer);
  SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
  SDL_RenderPresent(m_renderer);
  m_shownWhole = true;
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
        } else if (e.user.code == kEventHide) {
          SDL_HideWindow(m_window);
        } else if (e.user.code == kEventShow) {
          SDL_ShowWindow(m_window);
          SDL_RaiseWindow(m_window);
          m_redraw = true;
        } else if (e.user.code == kEventGrabKeys || e.user.code == kEventReleaseKeys) {
          // The grab holds while the window has the focus.
          SDL_SetWindowKeyboardGrab(m_window, e.user.code == kEventGrabKeys ? SDL_TRUE : SDL_FALSE);
        }
      } else {
        if (e.type == SDL_WINDOWEVENT &&
            (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
             e.window.event == SDL_WINDOWEVENT_RESTORED))
          m_redraw = true;
        if (TranslateSdlEvent(e, w, h)) m_quit = true;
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
