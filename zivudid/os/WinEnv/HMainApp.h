#pragma once
// The application object base: start (application timer, firewall entry),
// the main thread's message pump, close and exit with an exit code. One per
// process; the shell derives its application from it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "zivudid/os/WinEnv/HMainWindow.h"
#include "zivudid/os/WinEnv/HMultimediaTimer.h"

class HMainApp {
 public:
  HMainApp();
  virtual ~HMainApp();
  HMainApp(const HMainApp&) = delete;
  HMainApp& operator=(const HMainApp&) = delete;

  // The process's application object (the latest constructed and not yet
  // destroyed), or null.
  static HMainApp* GetApp();

  // Makes the application timer and asks the firewall layer to let this
  // executable (by its path) take connections. True.
  virtual bool InitInstance();
  // Pumps the main window's events until the application is asked to end,
  // calling OnIdle after each pass; answers ExitInstance's exit code.
  virtual int32_t Run();
  // Work between pumps; the pass number counts from 0. True for more idle
  // time. The base has no mouse to poll on this host.
  virtual bool OnIdle(int32_t count);
  // Stops and deletes the application timer, closes the display devices;
  // answers the exit code.
  virtual int32_t ExitInstance();

  // Any thread: the pump ends after its current pass; the exit code is the
  // first one asked for.
  void PostQuit(int32_t exitCode);
  bool IsQuitPosted() const { return m_quit.load(); }
  int32_t GetExitCode() const { return m_exitCode.load(); }

  // The main window (owned from here on).
  void SetMainWindow(HMainWindow* window) { m_window.reset(window); }
  HMainWindow* GetMainWindow() const { return m_window.get(); }
  HMultimediaTimer* GetTimer() const { return m_timer.get(); }
  void SetExecutablePath(const std::string& path) { m_executable = path; }
  // The longest a pass of the pump waits for window events.
  void SetPumpWait(int32_t ms) { m_pumpWait = ms; }

 protected:
  std::unique_ptr<HMainWindow> m_window;
  std::unique_ptr<HMultimediaTimer> m_timer;
  std::string m_executable;
  int32_t m_pumpWait = 20;

 private:
  std::atomic<bool> m_quit{false};
  std::atomic<int32_t> m_exitCode{0};
  HMainApp* m_previous = nullptr;
};
