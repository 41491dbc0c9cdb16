#include "zivudid/os/WinEnv/HMainWindow.h"

#include <SDL2/SDL.h>

#include <cstring>

#include "src/kernel/KernelGlue.h"
#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/simulator/HPresenter.h"
#include "zivudid/os/WinEnv/HMainApp.h"

namespace {
// The whole screen of the program: the window is scaled to it.
constexpr int32_t kScreenWidth = 1368;
constexpr int32_t kScreenHeight = 768;
}  // namespace

HMainWindow::HMainWindow()
    : m_defaultWidth(kScreenWidth), m_defaultHeight(kScreenHeight), m_ticks(&GetTickCount10ms) {}

HMainWindow::~HMainWindow() {
  if (m_watching) SDL_DelEventWatch(&HMainWindow::WatchEvents, this);
  // The display device presents into the presenter; it goes first.
  if (m_displayStarted) StopDisplay();
}

bool HMainWindow::Create(int32_t x, int32_t y, int32_t width, int32_t height, const char* title) {
  if (m_created) return false;
  m_left = x;
  m_top = y;
  m_width = width;
  m_height = height;
  m_presenter.reset(MakePresenter(title ? title : "", width, height));
  if (!m_presenter) return false;
  if (!StartDisplay(m_presenter.get(), width, height)) {
    StopDisplay();
    m_presenter.reset();
    return false;
  }
  m_displayStarted = true;
  m_created = true;
  if (std::strcmp(m_presenter->Name(), "sdl") == 0) {
    // Activation and exposure reach the window while the presenter pumps.
    SDL_AddEventWatch(&HMainWindow::WatchEvents, this);
    m_watching = true;
  }
  return true;
}

HPresenter* HMainWindow::MakePresenter(const char* title, int32_t width, int32_t height) {
  return CreatePresenter(title, width, height);
}

int HMainWindow::WatchEvents(void* self, SDL_Event* event) {
  auto* w = static_cast<HMainWindow*>(self);
  if (event->type != SDL_WINDOWEVENT) return 0;
  switch (event->window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      w->OnActivate(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      w->OnActivate(false);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      // Watchers run under SDL's own event locks, and a present takes the
      // present lock and then pushes an SDL event from the tick thread: the
      // paint waits until the pump has let SDL's locks go.
      w->m_paintPending = true;
      break;
    default:
      break;
  }
  return 0;
}

// The host has no exclusive mouse device: the pointer reaches the program
// as window events, so there is nothing to acquire.
bool HMainWindow::AcquireMouse() {
  m_captured = false;
  return false;
}

bool HMainWindow::ReleaseMouse() {
  m_captured = false;
  return true;
}

uint16_t HMainWindow::ModifierMaskFrom(bool shift, bool alt, bool ctrl) {
  uint16_t mask = 0;
  if (shift) mask |= 0x0001 | 0x8000;
  if (alt) mask |= 0x0002;
  if (ctrl) mask |= 0x0004;
  return mask;
}

uint16_t HMainWindow::GetModifierMask() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
  const SDL_Keymod mod = SDL_GetModState();
  return ModifierMaskFrom(mod & KMOD_SHIFT, mod & KMOD_ALT, mod & KMOD_CTRL);
}

void HMainWindow::OnWheelDelta(int32_t delta) { WindowInputCapture().WheelStep(delta); }

bool HMainWindow::OnWndMsg(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message != kWheelMessage) return false;
  OnWheelDelta(static_cast<int32_t>(wParam ? lParam : -lParam));
  return true;
}

void HMainWindow::OnPaint() {
  if (m_displayStarted) PresentNow();
}

void HMainWindow::OnClose() {
  ReleaseMouse();
  if (HMainApp* app = HMainApp::GetApp()) app->PostQuit(0);
}

void HMainWindow::OnActivate(bool active) {
  const uint32_t now = m_ticks();
  if (active) {
    if (now - m_lastFreeDeactivation > kReacquireTicks) AcquireMouse();
  } else if (m_captured) {
    ReleaseMouse();
  } else {
    m_lastFreeDeactivation = now;
  }
}

bool HMainWindow::Pump(int32_t waitMs) {
  if (m_closed) return false;
  if (m_presenter && !m_presenter->Pump(waitMs)) {
    m_closed = true;
    OnClose();
    return false;
  }
  // A remote viewer's keys and pointer go where the window's own go.
  if (m_presenter)
    for (const HRemoteInputRecord& r : m_presenter->TakeRemoteInput()) m_remoteInput.Deliver(r);
  if (m_paintPending.exchange(false)) OnPaint();
  return true;
}
