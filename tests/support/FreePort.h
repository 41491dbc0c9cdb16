#pragma once
// A TCP port of the loopback address that was free a moment ago, for a
// test's own server or listener; 0 if none.
//
// The port comes from below the kernel's ephemeral range: a port the kernel
// hands out for port 0 is also the source port of the next outgoing
// connection, and with many tests connecting to their peers at once one of
// those took a listener's port between choosing and binding it.
//
// Test programs run side by side, and a port is only bound some time after
// it was chosen (a peer program has to start first; some tests stop a peer
// and start another on the same port). So every port handed out stays
// reserved for the rest of the process: a record lock on the port's byte of
// one lock file shared by all test processes, which the kernel drops when
// the process ends, however it ends. Another process skips a locked port,
// and a process never hands out the same port twice.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <set>

namespace freeport_detail {

inline bool Bindable(uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

// The first port of the ephemeral range (32768 when it cannot be read).
inline unsigned EphemeralLow() {
  unsigned low = 32768, high = 0;
  if (FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
    if (std::fscanf(f, "%u %u", &low, &high) != 2) low = 32768;
    std::fclose(f);
  }
  return low;
}

// The ports this process has handed out, and the lock file holding them for
// it against other processes.
class Reservations {
 public:
  static Reservations& Instance() {
    static Reservations* r = new Reservations();  // lives until the process ends, as its locks do
    return *r;
  }
  // Reserves a port not handed out before by any running test process.
  bool Take(uint16_t port) {
    std::lock_guard<std::mutex> l(m_lock);
    if (m_taken.count(port)) return false;
    if (m_fd >= 0) {
      struct flock lk {};
      lk.l_type = F_WRLCK;
      lk.l_whence = SEEK_SET;
      lk.l_start = port;
      lk.l_len = 1;
      if (fcntl(m_fd, F_SETLK, &lk) != 0) return false;
    }
    m_taken.insert(port);
    return true;
  }

 private:
  Reservations() {
    // One fixed file, so that every test process meets the same locks; open
    // to every user of the machine, as builds of several users share ports.
    m_fd = open("/tmp/halcyra-test-ports.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd >= 0) fchmod(m_fd, 0666);
  }
  std::mutex m_lock;
  std::set<uint16_t> m_taken;
  int m_fd = -1;
};

}  // namespace freeport_detail

inline uint16_t FreeLoopbackPort() {
  constexpr unsigned kFirst = 10000;
  const unsigned low = freeport_detail::EphemeralLow();
  if (low > kFirst + 1000) {
    static std::atomic<unsigned> calls{0};
    const unsigned span = low - kFirst;
    unsigned seed = static_cast<unsigned>(getpid()) * 2654435761u ^
                    static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    calls.fetch_add(1) * 40503u;
    for (int tries = 0; tries < 200; ++tries) {
      seed = seed * 1103515245u + 12345u;
      const auto port = static_cast<uint16_t>(kFirst + (seed >> 8) % span);
      if (freeport_detail::Bindable(port) && freeport_detail::Reservations::Instance().Take(port)) return port;
    }
  }
  // Otherwise whatever the kernel gives for port 0 (machines whose
  // ephemeral range starts low; not reserved).
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  uint16_t port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
    port = ntohs(a.sin_port);
  close(fd);
  return port;
}
