#include "zivudid/os/WinEnv/HMainApp.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "zivudid/framework/simulator/HDisplayStartup.h"
#include "zivudid/framework/simulator/HPresenter.h"

namespace {
std::mutex g_appLock;
HMainApp* g_app = nullptr;
// Wakes a pump that waits without a window to wait on.
std::mutex g_wakeLock;
std::condition_variable g_wake;
}  // namespace

HMainApp::HMainApp() {
  std::lock_guard<std::mutex> g(g_appLock);
  m_previous = g_app;
  g_app = this;
}

HMainApp::~HMainApp() {
  // The timer presents into the window's display: it stops first.
  m_timer.reset();
  m_window.reset();
  std::lock_guard<std::mutex> g(g_appLock);
  if (g_app == this) g_app = m_previous;
}

HMainApp* HMainApp::GetApp() {
  std::lock_guard<std::mutex> g(g_appLock);
  return g_app;
}

bool HMainApp::InitInstance() {
  m_timer = std::make_unique<HMultimediaTimer>();
  AuthorizeInFirewall(m_executable.empty() ? nullptr : m_executable.c_str());
  return true;
}

bool HMainApp::OnIdle(int32_t count) { return true; }

void HMainApp::PostQuit(int32_t exitCode) {
  {
    std::lock_guard<std::mutex> g(g_wakeLock);
    bool expected = false;
    if (m_quit.compare_exchange_strong(expected, true)) m_exitCode = exitCode;
  }
  g_wake.notify_all();
}

int32_t HMainApp::Run() {
  int32_t pass = 0;
  while (!m_quit.load()) {
    HPresenter* presenter = m_window ? m_window->GetPresenter() : nullptr;
    const bool pumped = m_window && m_window->Pump(m_pumpWait);
    // Only a window's pump waits for its events; without one (headless, or
    // closed and waiting for the program to end) the pass waits for a quit
    // instead, so it still takes its time.
    if (!pumped || !presenter || std::strcmp(presenter->Name(), "sdl") != 0) {
      std::unique_lock<std::mutex> g(g_wakeLock);
      g_wake.wait_for(g, std::chrono::milliseconds(m_pumpWait), [this] { return m_quit.load(); });
    }
    if (m_quit.load()) break;
    OnIdle(pass++);
  }
  return ExitInstance();
}

int32_t HMainApp::ExitInstance() {
  m_timer.reset();  // stops it
  StopDisplay();
  return m_exitCode.load();
}
