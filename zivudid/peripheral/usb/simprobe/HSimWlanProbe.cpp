#include "zivudid/peripheral/usb/simprobe/HSimWlanProbe.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pal/HTask.h"

class HSimWlanProbe::Task : public HOperationSystem::HTask {
 public:
  explicit Task(HSimWlanProbe& owner) : HTask(256 * 1024), m_owner(owner) {}
  int32_t Run() override {
    m_owner.Serve();
    return 0;
  }

 private:
  HSimWlanProbe& m_owner;
};

HSimWlanProbe::HSimWlanProbe(uint16_t port, const char* address) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Only the loopback network: the simulated probe is never reachable from
  // outside the machine.
  if (address && (inet_pton(AF_INET, address, &a.sin_addr) != 1 || (ntohl(a.sin_addr.s_addr) >> 24) != 127)) return;
  m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  socklen_t len = sizeof a;
  if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listen, 1) != 0 ||
      ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    if (m_listen >= 0) ::close(m_listen);
    m_listen = -1;
    return;
  }
  m_port = ntohs(a.sin_port);
  m_task = std::make_unique<Task>(*this);
  m_task->Resume();
}

HSimWlanProbe::~HSimWlanProbe() {
  if (m_listen < 0) return;
  m_stopping = true;
  // Wake the thread from its accept or receive, then wait for it.
  if (int c = m_client.load(); c >= 0) ::shutdown(c, SHUT_RDWR);
  ::shutdown(m_listen, SHUT_RDWR);
  m_task->Terminate();
  m_task.reset();
  ::close(m_listen);
}

uint8_t HSimWlanProbe::Memory(uint32_t address) const {
  std::lock_guard<std::mutex> g(m_lock);
  auto it = m_memory.find(address);
  return it == m_memory.end() ? 0 : it->second;
}

void HSimWlanProbe::SetMemory(uint32_t address, const uint8_t* bytes, size_t n) {
  std::lock_guard<std::mutex> g(m_lock);
  for (size_t i = 0; i < n; ++i) m_memory[address + static_cast<uint32_t>(i)] = bytes[i];
}

std::vector<int32_t> HSimWlanProbe::ReadChunks() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_reads;
}

std::vector<int32_t> HSimWlanProbe::WriteChunks() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_writes;
}

void HSimWlanProbe::Serve() {
  while (!m_stopping) {
    int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      if (errno == EINTR) continue;
      return;
    }
    m_client = client;
    if (m_stopping) ::shutdown(client, SHUT_RDWR);
    std::vector<uint8_t> pending;
    uint8_t chunk[4096];
    for (;;) {
      ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      pending.insert(pending.end(), chunk, chunk + n);
      size_t at = 0;
      while (pending.size() - at >= 2) {
        const size_t l = static_cast<size_t>(pending[at] | pending[at + 1] << 8);
        if (pending.size() - at - 2 < l) break;
        Answer(client, pending.data() + at + 2, l);
        at += 2 + l;
      }
      pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(at));
    }
    m_client = -1;
    ::close(client);
  }
}

void HSimWlanProbe::Answer(int client, const uint8_t* p, size_t n) {
  if (n < 5 || p[0] != 0xFE) return;
  const uint8_t code = p[1], type = p[2];
  const size_t length = static_cast<size_t>(p[3] | p[4] << 8);
  std::lock_guard<std::mutex> g(m_lock);
  if (code == 147 && n >= 9) {
    m_address = static_cast<uint32_t>(p[5] | p[6] << 8 | p[7] << 16) | static_cast<uint32_t>(p[8]) << 24;
    ++m_addressPackets;
    return;
  }
  if (code != 148) return;
  if (type == 1) {
    m_reads.push_back(static_cast<int32_t>(length));
    std::vector<uint8_t> frame(2 + length);
    frame[0] = static_cast<uint8_t>(length), frame[1] = static_cast<uint8_t>(length >> 8);
    for (size_t i = 0; i < length; ++i) {
      auto it = m_memory.find(m_address + static_cast<uint32_t>(i));
      frame[2 + i] = it == m_memory.end() ? 0 : it->second;
    }
    m_address += static_cast<uint32_t>(length);
    for (size_t sent = 0; sent < frame.size();) {
      ssize_t w = ::send(client, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
      if (w <= 0) return;
      sent += static_cast<size_t>(w);
    }
  } else if (type == 0) {
    const size_t bytes = std::min(length, n - 5);
    m_writes.push_back(static_cast<int32_t>(bytes));
    for (size_t i = 0; i < bytes; ++i) m_memory[m_address + static_cast<uint32_t>(i)] = p[5 + i];
    m_address += static_cast<uint32_t>(bytes);
  }
}
