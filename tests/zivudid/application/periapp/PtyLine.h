#pragma once
// A simulated serial device: the master side of a pseudo-terminal pair,
// whose slave the program opens as its tty. Reads wait on the descriptor
// with poll, never longer than their bound.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pal/HEvent.h"

class PtyLine {
 public:
  PtyLine() {
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) return;
    const char* name = ptsname(m_master);
    if (name) m_slave = name;
    // The master side passes bytes as they are.
    termios t{};
    if (tcgetattr(m_master, &t) == 0) {
      cfmakeraw(&t);
      tcsetattr(m_master, TCSANOW, &t);
    }
  }
  ~PtyLine() {
    if (m_master >= 0) close(m_master);
  }
  PtyLine(const PtyLine&) = delete;
  PtyLine& operator=(const PtyLine&) = delete;

  bool IsReady() const { return m_master >= 0 && !m_slave.empty(); }
  const std::string& SlavePath() const { return m_slave; }

  bool Write(const std::vector<uint8_t>& bytes) {
    return write(m_master, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  // What the program sent: up to count bytes, waiting at most boundMs for
  // each chunk.
  std::vector<uint8_t> Read(size_t count, int boundMs = 5000) {
    std::vector<uint8_t> out;
    while (out.size() < count) {
      pollfd p = {m_master, POLLIN, 0};
      if (poll(&p, 1, boundMs) <= 0) break;
      uint8_t buf[256];
      ssize_t n = read(m_master, buf, std::min(sizeof buf, count - out.size()));
      if (n <= 0) break;
      out.insert(out.end(), buf, buf + n);
    }
    return out;
  }
  // Whether anything waits to be read, without waiting.
  bool HasInput() {
    pollfd p = {m_master, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
  }

 private:
  int m_master = -1;
  std::string m_slave;
};

// Waits until the event was set count times, each within the bound; false
// when one did not come.
inline bool WaitChunks(HOperationSystem::HEvent& event, int32_t count = 1, int32_t boundTicks = 500) {
  for (int32_t i = 0; i < count; ++i)
    if (event.Wait(boundTicks) != 0) return false;
  return true;
}
