#pragma once
// A stand-in application monitor: listens on a fresh socket under /tmp,
// points the program's link at it and hands back what arrived.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "src/kernel/HAppMonitor.h"

class FakeAppMonitor {
 public:
  struct Message {
    uint32_t message = 0, first = 0, second = 0;
    std::string data;
  };

  FakeAppMonitor() {
    char folder[] = "/tmp/hal-monitor-XXXXXX";
    if (mkdtemp(folder)) m_folder = folder;
    m_path = m_folder + "/monitor.sock";
    m_fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, m_path.c_str(), sizeof(address.sun_path) - 1);
    bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    SetAppMonitorPath(m_path);
  }
  ~FakeAppMonitor() {
    SetAppMonitorPath(std::string());
    Stop();
    unlink(m_path.c_str());
    rmdir(m_folder.c_str());
  }
  FakeAppMonitor(const FakeAppMonitor&) = delete;
  FakeAppMonitor& operator=(const FakeAppMonitor&) = delete;

  // The monitor ends but leaves its socket file behind, as a crash does.
  void Stop() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
  }

  // Everything received so far, in order.
  std::vector<Message> Take() {
    std::vector<Message> out;
    uint8_t buffer[70000];
    for (;;) {
      const ssize_t n = m_fd < 0 ? -1 : recv(m_fd, buffer, sizeof(buffer), 0);
      if (n < 16) break;
      auto word = [&](int i) {
        return uint32_t(buffer[4 * i]) | uint32_t(buffer[4 * i + 1]) << 8 | uint32_t(buffer[4 * i + 2]) << 16 |
               uint32_t(buffer[4 * i + 3]) << 24;
      };
      Message m{word(0), word(1), word(2), std::string()};
      const uint32_t length = word(3);
      if (16 + length == static_cast<uint32_t>(n)) m.data.assign(reinterpret_cast<char*>(buffer + 16), length);
      out.push_back(m);
    }
    return out;
  }

 private:
  std::string m_folder, m_path;
  int m_fd = -1;
};
