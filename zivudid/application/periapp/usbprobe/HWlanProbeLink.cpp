#include "zivudid/application/periapp/usbprobe/HWlanProbeLink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "pal/HEvent.h"
#include "pal/HLog.h"
#include "pal/HMonotonicClock.h"
#include "pal/HTask.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/periapp/usbprobe/HWlanProbeObject.h"

namespace {
constexpr int32_t kTcpReceives = 15;

const char* WlanSetting(const char* key) {
  const char* v = HEnvironmentConfig::Instance().GetValue(key);
  return (v && *v) ? v : nullptr;
}

// Waits for the socket to become ready for events within ms.
bool WaitFor(int fd, short events, int32_t ms) {
  pollfd p{fd, events, 0};
  int r;
  do r = ::poll(&p, 1, ms);
  while (r < 0 && errno == EINTR);
  return r > 0 && (p.revents & events);
}

bool SendAll(int fd, const uint8_t* bytes, size_t n, int32_t timeoutMs) {
  while (n) {
    if (!WaitFor(fd, POLLOUT, timeoutMs)) return false;
    ssize_t w = ::send(fd, bytes, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    bytes += w, n -= static_cast<size_t>(w);
  }
  return true;
}

int ConnectWithin(const std::string& address, uint16_t port, int32_t timeoutMs) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  if (inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1) return -1;
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  int r = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  if (r != 0 && errno == EINPROGRESS && WaitFor(fd, POLLOUT, timeoutMs)) {
    int error = 0;
    socklen_t len = sizeof error;
    r = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0 ? 0 : -1;
  }
  if (r != 0) {
    ::close(fd);
    return -1;
  }
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// 0xFE, code, type 0, length 2 (two bytes), four hexadecimal characters
// in the protocol's order (low nibble first), 0xFF: ten bytes.
std::vector<uint8_t> HexPacket(uint8_t code, uint8_t first, uint8_t second) {
  std::vector<uint8_t> packet{kWlanPacketStart, code, 0, 2, 0, 0, 0, 0, 0, kWlanPacketEnd};
  const uint8_t bytes[2] = {first, second};
  HWlanProbeObject::EncodeHex(bytes, 2, packet.data() + 5);
  return packet;
}
}  // namespace

HWlanProbeLink& HWlanProbeLink::GetInstance() {
  static HWlanProbeLink link;
  return link;
}

class HWlanProbeLink::ReceiveTask : public HOperationSystem::HTask {
 public:
  explicit ReceiveTask(HWlanProbeLink& link) : HTask(256 * 1024), m_link(link) {}
  int32_t Run() override {
    m_link.WlanProbeLinkThreadProc();
    return 0;
  }

 private:
  HWlanProbeLink& m_link;
};

// One of the USB threads: its pass, then its pause, until stopped.
class HWlanProbeLink::UsbTask : public HOperationSystem::HTask {
 public:
  explicit UsbTask(std::function<int32_t()> pass) : HTask(256 * 1024), m_pass(std::move(pass)) {}
  int32_t Run() override {
    constexpr int32_t kFirstPauseMs = 1000;
    if (m_stop.Wait(kFirstPauseMs / 10) == 0) return 0;
    for (;;) {
      const int32_t pauseMs = m_pass();
      if (pauseMs > 0 && m_stop.Wait(pauseMs / 10) == 0) return 0;
      if (IsStopRequested()) return 0;
    }
  }
  void OnStopRequested() override { m_stop.Set(); }

 private:
  std::function<int32_t()> m_pass;
  HOperationSystem::HEvent m_stop{false, false};
};

HWlanProbeLink::~HWlanProbeLink() {
  StopUsb();
  CloseUdp();
  CloseTcp();
}

bool HWlanProbeLink::PollUsbReply(HWlanUsbSource& source) {
  if (source.LinkType() != 3) return false;
  uint8_t reply[2048];
  const int32_t n = source.ReadReply(reply, sizeof reply);
  if (n <= 0) return false;
  const size_t count = std::min(static_cast<size_t>(n), sizeof reply);
  HLogFormat(HLogLevel::Debug, "ReadWlanProbeData  %dB", n);
  PushQueueA(reply, count);
  if (count > 2 && reply[2] == 2) PushQueueB(reply, count);
  return true;
}

void HWlanProbeLink::PollUsbButtons(HWlanUsbSource& source) {
  if (source.LinkType() != 4) return;
  const int32_t flags = source.ReadProbeInfo(1);
  if (flags <= 0) return;
  const int32_t set = __builtin_popcount(static_cast<uint32_t>(flags) & 0x3Fu);
  const bool status = set == 0 || set == 6;
  const int32_t temperature = status ? source.ReadProbeInfo(2) : 0;
  const int32_t battery = status ? source.ReadProbeInfo(3) : 0;
  const auto packets = ButtonPackets(flags, temperature, battery, m_lastGroup);
  for (const auto& p : packets) PushQueueA(p.data(), p.size());
  if (packets.size() == 1) source.ButtonTaken();
}

void HWlanProbeLink::StartUsb(HWlanUsbSource* source) {
  StopUsb();
  if (!source) return;
  constexpr int32_t kReplyPauseMs = 100, kButtonPauseMs = 200;
  m_usbReply = std::make_unique<UsbTask>([this, source] { return PollUsbReply(*source) ? 0 : kReplyPauseMs; });
  m_usbButtons = std::make_unique<UsbTask>([this, source] {
    PollUsbButtons(*source);
    return kButtonPauseMs;
  });
  m_usbReply->Resume();
  m_usbButtons->Resume();
}

void HWlanProbeLink::StopUsb() {
  for (auto* task : {&m_usbReply, &m_usbButtons}) {
    if (!*task) continue;
    (*task)->Terminate();
    task->reset();
  }
}

namespace {
int BindUdp(uint16_t port, uint16_t& bound) {
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  int one = 1, size = 64 * 1024;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  socklen_t len = sizeof a;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    ::close(fd);
    return -1;
  }
  bound = ntohs(a.sin_port);
  return fd;
}
}  // namespace

bool HWlanProbeLink::OpenUdp(const std::string& probeAddress, uint16_t probePort, uint16_t commandPort,
                             uint16_t dataPort) {
  CloseUdp();
  in_addr probe{};
  if (inet_pton(AF_INET, probeAddress.c_str(), &probe) != 1) return false;
  m_command = BindUdp(commandPort, m_commandPort);
  m_data = BindUdp(dataPort, m_dataPort);
  if (m_command < 0 || m_data < 0) {
    CloseUdp();
    return false;
  }
  m_probeAddress = probe.s_addr;
  m_probePort = probePort;
  m_stopUdp = false;
  m_receiver = std::make_unique<ReceiveTask>(*this);
  m_receiver->Resume();
  return true;
}

bool HWlanProbeLink::OpenUdp() { return OpenUdp(ProbeAddress(), ProbePort(), kWlanCommandPort, kWlanDataPort); }

void HWlanProbeLink::CloseUdp() {
  if (m_receiver) {
    m_stopUdp = true;
    m_receiver->Terminate();
    m_receiver.reset();
  }
  if (m_command >= 0) ::close(m_command);
  if (m_data >= 0) ::close(m_data);
  m_command = m_data = -1;
  m_commandPort = m_dataPort = 0;
}

void HWlanProbeLink::WlanProbeLinkThreadProc() {
  uint8_t datagram[kWlanDatagramBytes];
  while (!m_stopUdp) {
    // A short wait, so that closing never waits long for this thread.
    if (!WaitFor(m_command, POLLIN, 100)) continue;
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(m_command, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n <= 0) continue;
    // Only the probe speaks on this socket; anything else on the WLAN is
    // not let into the terminal's queues.
    if (from.sin_addr.s_addr != m_probeAddress) {
      ++m_rejected;
      continue;
    }
    OnDatagram(datagram, static_cast<size_t>(n));
  }
}

bool HWlanProbeLink::SendCommandPacket(const uint8_t* bytes, int32_t length, bool second) {
  if (m_command < 0 || !bytes || length <= 0) return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = m_probeAddress;
  to.sin_port = htons(static_cast<uint16_t>(m_probePort + (second ? 1 : 0)));
  const ssize_t n = ::sendto(m_command, bytes, static_cast<size_t>(length), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  HOperationSystem::GetMonotonicClock().SleepMs(length / 1024 + 1);
  return n == length;
}

int32_t HWlanProbeLink::ReceiveData(uint8_t* buffer, size_t capacity, int32_t timeoutMs) {
  const int64_t end = HOperationSystem::GetMonotonicClock().NowMs() + timeoutMs;
  // Datagrams from anyone but the probe are read and dropped.
  for (int32_t wait = timeoutMs; m_data >= 0 && wait >= 0 && WaitFor(m_data, POLLIN, wait);
       wait = static_cast<int32_t>(end - HOperationSystem::GetMonotonicClock().NowMs())) {
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(m_data, buffer, capacity, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n > 0 && from.sin_addr.s_addr == m_probeAddress) return static_cast<int32_t>(n);
    if (n > 0) ++m_rejected;
  }
  return 0;
}

void HWlanProbeLink::FlushDataSocket() {
  uint8_t discard[kWlanDatagramBytes];
  while (m_data >= 0 && WaitFor(m_data, POLLIN, 100) && ::recv(m_data, discard, sizeof discard, 0) > 0) {
  }
}

namespace {
std::mutex g_endpointLock;
std::string g_simAddress;
uint16_t g_simPort = 0;
}  // namespace

void HWlanProbeLink::SetProbeEndpoint(const std::string& address, uint16_t port) {
  std::lock_guard<std::mutex> g(g_endpointLock);
  g_simAddress = address;
  g_simPort = port;
}

void HWlanProbeLink::Reopen(bool withTcp) {
  if (m_command >= 0) (void)OpenUdp(ProbeAddress(), ProbePort(), m_commandPort, m_dataPort);
  if (!withTcp) {
    CloseTcp();
    return;
  }
  if (!ConnectTcp(ProbeAddress(), ProbePort()))
    HLogFormat(HLogLevel::Warning, "The wireless probe's register port %s:%u did not answer", ProbeAddress().c_str(),
               static_cast<unsigned>(ProbePort()));
}

std::string HWlanProbeLink::ProbeAddress() {
  {
    std::lock_guard<std::mutex> g(g_endpointLock);
    if (!g_simAddress.empty()) return g_simAddress;
  }
  const char* v = WlanSetting("WLAN_PROBE_ADDRESS");
  in_addr a{};
  return v && inet_pton(AF_INET, v, &a) == 1 ? v : "192.168.1.10";
}

uint16_t HWlanProbeLink::ProbePort() {
  {
    std::lock_guard<std::mutex> g(g_endpointLock);
    if (!g_simAddress.empty()) return g_simPort;
  }
  const char* v = WlanSetting("WLAN_PROBE_PORT");
  const long p = v ? std::strtol(v, nullptr, 10) : 0;
  return p > 0 && p < 65536 ? static_cast<uint16_t>(p) : kWlanProbePort;
}

void HWlanProbeLink::SetInterrupt(std::function<void()> raise) {
  std::lock_guard<std::mutex> g(m_raiseLock);
  m_raise = std::move(raise);
}

void HWlanProbeLink::Raise() {
  std::lock_guard<std::mutex> g(m_raiseLock);
  if (m_raise) m_raise();
}

void HWlanProbeLink::Push(std::deque<uint8_t>& queue, std::mutex& lock, const uint8_t* bytes, size_t n) {
  std::lock_guard<std::mutex> g(lock);
  // A full queue drops what does not fit; the parser skips the broken packet.
  for (size_t i = 0; i < n && queue.size() < kWlanQueueBytes - 1; ++i) queue.push_back(bytes[i]);
}

size_t HWlanProbeLink::Drain(std::deque<uint8_t>& queue, std::mutex& lock, uint8_t* buffer, size_t capacity) {
  std::lock_guard<std::mutex> g(lock);
  const size_t n = std::min(capacity, queue.size());
  std::copy(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(n), buffer);
  queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(n));
  return n;
}

void HWlanProbeLink::PushQueueA(const uint8_t* bytes, size_t n) {
  Push(m_queueA, m_lockA, bytes, n);
  Raise();
}
void HWlanProbeLink::PushQueueB(const uint8_t* bytes, size_t n) { Push(m_queueB, m_lockB, bytes, n); }
size_t HWlanProbeLink::DrainQueueA(uint8_t* buffer, size_t capacity) { return Drain(m_queueA, m_lockA, buffer, capacity); }
size_t HWlanProbeLink::DrainQueueB(uint8_t* buffer, size_t capacity) { return Drain(m_queueB, m_lockB, buffer, capacity); }

void HWlanProbeLink::OnDatagram(const uint8_t* bytes, size_t n) {
  if (!bytes || n == 0) return;
  n = std::min(n, kWlanDatagramBytes);
  const uint8_t start = kWlanPacketStart, end = kWlanPacketEnd;
  Push(m_queueA, m_lockA, &start, 1);
  Push(m_queueA, m_lockA, bytes, n);
  Push(m_queueA, m_lockA, &end, 1);
  Raise();
  if (n > 1 && bytes[1] == 2) {
    Push(m_queueB, m_lockB, &start, 1);
    Push(m_queueB, m_lockB, bytes, n);
    Push(m_queueB, m_lockB, &end, 1);
  }
}

std::vector<std::vector<uint8_t>> HWlanProbeLink::ButtonPackets(int32_t flags, int32_t temperature, int32_t battery,
                                                                int32_t& lastGroup) {
  std::vector<std::vector<uint8_t>> packets;
  if (flags <= 0) return packets;
  int32_t set = 0, group = lastGroup;
  for (int32_t bit = 0; bit < 6; ++bit) {
    if (!(flags & (1 << bit))) continue;
    ++set;
    group = bit + 1;
  }
  if (set == 1) {
    const uint8_t action = (flags & 0x80) ? 3 : 1;
    packets.push_back(HexPacket(kWlanCodeButton, static_cast<uint8_t>(group), action));
    lastGroup = 0;
  } else if (set == 0 || set == 6) {
    packets.push_back(HexPacket(kWlanCodeTemperature, static_cast<uint8_t>(temperature), static_cast<uint8_t>(temperature >> 8)));
    packets.push_back(HexPacket(kWlanCodeBattery, static_cast<uint8_t>(battery), static_cast<uint8_t>(battery >> 8)));
  }
  return packets;
}

bool HWlanProbeLink::ConnectTcp(const std::string& address, uint16_t port) {
  std::lock_guard<std::mutex> g(m_tcpLock);
  if (m_tcp >= 0) ::close(m_tcp);
  m_tcp = ConnectWithin(address, port, 1000);
  if (m_tcp < 0) {
    HOperationSystem::GetMonotonicClock().SleepMs(50);
    m_tcp = ConnectWithin(address, port, 1000);
  }
  return m_tcp >= 0;
}

void HWlanProbeLink::CloseTcp() {
  std::lock_guard<std::mutex> g(m_tcpLock);
  if (m_tcp >= 0) ::close(m_tcp);
  m_tcp = -1;
}

bool HWlanProbeLink::TcpConnected() const { return m_tcp >= 0; }

bool HWlanProbeLink::TcpSend(const uint8_t* payload, int32_t length, int32_t timeoutMs) {
  std::lock_guard<std::mutex> g(m_tcpLock);
  if (m_tcp < 0 || length < 0 || length > 0xFFFF) return false;
  std::vector<uint8_t> frame(static_cast<size_t>(length) + 2);
  frame[0] = static_cast<uint8_t>(length), frame[1] = static_cast<uint8_t>(length >> 8);
  if (length) std::memcpy(frame.data() + 2, payload, static_cast<size_t>(length));
  return SendAll(m_tcp, frame.data(), frame.size(), timeoutMs);
}

int32_t HWlanProbeLink::TcpExchange(uint8_t* request, int32_t length, int32_t capacity) {
  if (!request || length < 0 || capacity < length) return 0;
  if (!TcpSend(request, length, 100)) return 0;
  std::lock_guard<std::mutex> g(m_tcpLock);
  if (m_tcp < 0) return 0;
  std::vector<uint8_t> received;
  uint8_t chunk[kWlanDatagramBytes];
  const uint8_t* lastPayload = nullptr;
  size_t lastLength = 0, lastOffset = 0;
  for (int32_t i = 0; i < kTcpReceives; ++i) {
    if (!WaitFor(m_tcp, POLLIN, 200)) break;
    ssize_t n = ::recv(m_tcp, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    received.insert(received.end(), chunk, chunk + n);
    // Whole frames only: a length that runs past what arrived is not a
    // frame yet, and perhaps never one.
    size_t at = lastOffset;
    while (received.size() - at >= 2) {
      const size_t l = static_cast<size_t>(received[at] | received[at + 1] << 8);
      if (received.size() - at - 2 < l) break;
      lastPayload = received.data() + at + 2, lastLength = l;
      at += 2 + l;
    }
    lastOffset = at;
    if (lastPayload && lastOffset == received.size()) break;  // everything that came is read
  }
  if (!lastPayload) return 0;
  const size_t room = static_cast<size_t>(capacity - length);
  const size_t n = std::min(lastLength, room);
  // The payload pointer may have moved with the vector: find it again.
  const size_t offset = static_cast<size_t>(lastPayload - received.data());
  if (n) std::memcpy(request + length, received.data() + offset, n);
  return static_cast<int32_t>(n);
}

HWlanRegisterPort& HWlanRegisterPort::GetInstance() {
  static HWlanRegisterPort port;
  return port;
}

void HWlanRegisterPort::SendAddress(HWlanProbeLink& link, uint32_t address) {
  // 0xFE, code 147, type 0, length 4 (two bytes), the address's four bytes
  // little-endian; no end marker.
  const uint8_t packet[9] = {kWlanPacketStart,
                             kWlanCodeSetAddress,
                             0,
                             4,
                             0,
                             static_cast<uint8_t>(address),
                             static_cast<uint8_t>(address >> 8),
                             static_cast<uint8_t>(address >> 16),
                             static_cast<uint8_t>(address >> 24)};
  if (!link.TcpSend(packet, sizeof packet, 200)) HOperationSystem::GetMonotonicClock().SleepMs(1);
}

int32_t HWlanRegisterPort::ReadRegs(uint32_t address, uint8_t* destination, int32_t bytes) {
  std::lock_guard<std::mutex> g(m_lock);
  HWlanProbeLink& link = HWlanProbeLink::GetInstance();
  if (!link.TcpConnected() || !destination || bytes < 0) return -1;
  SendAddress(link, address);
  int32_t done = 0;
  uint8_t buffer[8 + kWlanRegisterChunk];
  for (int32_t remaining = bytes; remaining > 0;) {
    const int32_t chunk = std::min(remaining, kWlanRegisterChunk);
    // 0xFE, code 148, type 1 (read), the chunk's length; no payload.
    buffer[0] = kWlanPacketStart, buffer[1] = kWlanCodeMemory, buffer[2] = 1;
    buffer[3] = static_cast<uint8_t>(chunk), buffer[4] = static_cast<uint8_t>(chunk >> 8);
    const int32_t got = link.TcpExchange(buffer, 5, 5 + chunk);
    if (got > 0) {
      std::memcpy(destination + (bytes - remaining), buffer + 5, static_cast<size_t>(std::min(got, chunk)));
      done += std::min(got, chunk);
    }
    remaining -= chunk;
  }
  return done;
}

int32_t HWlanRegisterPort::WriteRegs(uint32_t address, const uint8_t* source, int32_t bytes) {
  std::lock_guard<std::mutex> g(m_lock);
  HWlanProbeLink& link = HWlanProbeLink::GetInstance();
  if (!link.TcpConnected() || !source || bytes < 0) return -1;
  SendAddress(link, address);
  std::vector<uint8_t> packet(5 + kWlanRegisterChunk);
  int32_t sent = 0;
  for (int32_t done = 0; done < bytes;) {
    const int32_t chunk = std::min(bytes - done, kWlanRegisterChunk);
    packet[0] = kWlanPacketStart, packet[1] = kWlanCodeMemory, packet[2] = 0;
    packet[3] = static_cast<uint8_t>(chunk), packet[4] = static_cast<uint8_t>(chunk >> 8);
    std::memcpy(packet.data() + 5, source + done, static_cast<size_t>(chunk));
    if (link.TcpSend(packet.data(), 5 + chunk, 200)) sent += chunk;
    else HOperationSystem::GetMonotonicClock().SleepMs(1);
    done += chunk;
  }
  return sent;
}
