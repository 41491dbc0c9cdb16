/*
 * Packs messages for the supervisor program into single datagrams and sends each through a
 * short-lived local socket. The path is worked out anew for every call, so a changed override
 * takes effect with the next message. No connection or monitor state is kept between calls, and
 * failures come back as false.
 */
#include "src/kernel/HAppMonitor.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "src/kernel/HEnvironmentConfig.h"

namespace {

std::mutex g_pathLock;
std::string g_pathOverride;

// Limits the data alone; the 16 header bytes come on top.
constexpr uint32_t kMaxData = 64 * 1024;

// Lowest byte first whatever the host's byte order: 0x0402 goes out as 02 04 00 00.
void PutWord(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The monitor's socket address; false for no path or one too long to hold
// (refused rather than cut short).
bool MonitorAddress(sockaddr_un& address) {
  const std::string path = AppMonitorPath();
  address = sockaddr_un{};
  // A path exactly as long as sun_path is refused too, since the copy below needs one more byte
  // for the terminating NUL.
  if (path.empty() || path.size() >= sizeof(address.sun_path)) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Sends one datagram to the monitor; false when nobody listens (no socket
// file, a stale one left by a monitor that ended, or a path too long).
bool SendDatagram(const std::vector<uint8_t>& bytes) {
  sockaddr_un address;
  if (!MonitorAddress(address)) return false;
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const ssize_t sent = sendto(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address),
                              sizeof(address));
  close(fd);
  return sent == static_cast<ssize_t>(bytes.size());
}

bool Send(uint32_t message, uint32_t first, uint32_t second, const void* data, uint32_t size) {
  std::vector<uint8_t> bytes;
  bytes.reserve(16 + size);
  PutWord(bytes, message);
  PutWord(bytes, first);
  PutWord(bytes, second);
  PutWord(bytes, size);
  const auto* p = static_cast<const uint8_t*>(data);
  bytes.insert(bytes.end(), p, p + size);
  return SendDatagram(bytes);
}

}  // namespace

std::string AppMonitorPath() {
  {
    std::lock_guard<std::mutex> lock(g_pathLock);
    if (!g_pathOverride.empty()) return g_pathOverride;
  }
  // An empty setting counts as unset and falls through to the runtime directory.
  if (const char* configured = HEnvironmentConfig::Instance().GetValue("APP_MONITOR_SOCKET"))
    if (*configured) return configured;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return std::string();
  return std::string(runtime) + "/application-monitor.sock";
}

void SetAppMonitorPath(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_pathLock);
  g_pathOverride = path;
}

bool AppMonitorExists() {
  sockaddr_un address;
  struct stat info {};
  if (!MonitorAddress(address) || stat(address.sun_path, &info) != 0 || !S_ISSOCK(info.st_mode)) return false;
  // A socket file outlives a monitor that crashed: only a listener counts.
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Connecting a datagram socket sends nothing to the monitor, but it fails when no socket is
  // bound to the file any more.
  const bool listening = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  close(fd);
  return listening;
}

bool AppMonitorPost(uint32_t message, uint32_t first, uint32_t second) {
  return Send(message, first, second, nullptr, 0);
}

bool AppMonitorSendData(uint32_t kind, const void* data, uint32_t size) {
  if (size > kMaxData || (size && !data)) return false;
  return Send(APP_MONITOR_COPY_DATA, kind, 0, data, size);
}

bool NotifyApplicationMonitor(const char* text, uint32_t code) {
  if (!text) return false;
  const size_t length = std::strlen(text) + 1;
  if (length > kMaxData) return false;
  // The text must arrive before the message that acts on it, so a failed first send ends here.
  // False from the second send means the text was already delivered. The code is cut to its low
  // byte: 0x1FE is sent as 0xFE.
  if (!AppMonitorSendData(0, text, static_cast<uint32_t>(length))) return false;
  return AppMonitorPost(APP_MONITOR_RUN, code & 0xFFu, 0);
}
