#pragma once
// A virtual X server for tests that drive a real window (Xvfb), ended with
// the test, and the close request a window manager sends when the user
// closes a window.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <string>
#include <vector>

#include "support/TiedChild.h"

class XvfbServer {
 public:
  // Starts the server and waits until it takes connections; Display() is
  // empty when it could not start.
  XvfbServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    // A key the server sees held past its autorepeat delay repeats: on a
    // loaded machine a key's release from xdotool can come that late, and a
    // toggle (Freeze, Cine) would then act twice. No test holds a key.
    m_pid = SpawnTied({"Xvfb", "-displayfd", fd, "-screen", "0", "1400x800x24", "-nolisten", "tcp", "-ardelay", "30000"});
    close(fds[1]);
    char buf[32] = {};
    // The server writes its display number when it is ready.
    const ssize_t n = m_pid > 0 ? read(fds[0], buf, sizeof buf - 1) : -1;
    close(fds[0]);
    if (n > 0) m_display = ":" + std::to_string(std::atoi(buf));
  }
  ~XvfbServer() {
    if (m_pid > 0) StopChild(m_pid);
  }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  const std::string& Display() const { return m_display; }

 private:
  pid_t m_pid = -1;
  std::string m_display;
};

// Sends WM_DELETE_WINDOW to the top-level window of that title, as a window
// manager does when the user closes it; false when there is no such window.
bool AskWindowToClose(const std::string& display, const char* title);

// The window's pixels as the X server holds them (0xRRGGBB, rows top down);
// false when there is no such window on the screen.
bool GrabWindow(const std::string& display, const char* title, std::vector<uint32_t>& pixels, int32_t& width,
                int32_t& height);
