#include "zivudid/peripheral/file/HSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

int32_t MapSocketErrno(int e) {
  switch (e) {
    case ENOTSOCK: case EBADF: return SOCK_NO_SOCKET;
    case ENOBUFS: case ENOMEM: return SOCK_NO_BUFFERS;
    case ETIMEDOUT: case EAGAIN: return SOCK_TIMEOUT;
    case ENOTCONN: return SOCK_NOT_CONNECTED;
    case ECONNABORTED: return SOCK_ABORTED;
    case ECONNRESET: case EPIPE: return SOCK_RESET;
    case EINPROGRESS: return SOCK_IN_PROGRESS;
    case EALREADY: return SOCK_IN_PROGRESS;
    case EFAULT: return SOCK_FAULT;
    case EINTR: return SOCK_INTERRUPTED;
    case EINVAL: return SOCK_INVALID;
    case EHOSTUNREACH: case ENETUNREACH: case ECONNREFUSED: return SOCK_UNREACHABLE;
    case EMSGSIZE: return SOCK_MESSAGE_SIZE;
    case EOPNOTSUPP: return SOCK_NOT_SUPPORTED;
    case ENETDOWN: return SOCK_NET_DOWN;
    case EADDRINUSE: return SOCK_ADDRESS_IN_USE;
    case EADDRNOTAVAIL: return SOCK_ADDRESS_NOT_AVAILABLE;
    case EISCONN: return SOCK_IS_CONNECTED;
    case ESHUTDOWN: return SOCK_SHUT_DOWN;
    default: return SOCK_OTHER;
  }
}

bool ParseDotted(const char* text, in_addr& out) {
  unsigned a, b, c, d;
  char tail;
  if (!text || std::sscanf(text, "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4) return false;
  if (a > 255 || b > 255 || c > 255 || d > 255) return false;
  return inet_pton(AF_INET, text, &out) == 1;
}

std::mutex g_groupLock;
ip_mreq g_membership{};

}  // namespace

bool StartSockets() { return true; }
bool StopSockets() { return false; }

HSocket::~HSocket() {
  if (m_handle >= 0) {
    shutdown(m_handle, SHUT_RDWR);
    close(m_handle);
  }
}

void HSocket::SetSystemError(int e) {
  m_systemError = e;
  m_error = MapSocketErrno(e);
}

bool HSocket::Create(bool udp, int32_t, uint16_t port, const char* bindAddress, bool reuseAddress) {
  m_accepted = 0;
  if (m_handle >= 0) {
    m_error = SOCK_ALREADY_CREATED;
    return true;
  }
  int fd = socket(AF_INET, (udp ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    m_systemError = errno;
    m_error = SOCK_CREATE_FAILED;
    return false;
  }
  m_handle = fd;
  m_bindAddress = htonl(INADDR_LOOPBACK);
  if (bindAddress) {
    in_addr parsed{};
    if (!ParseDotted(bindAddress, parsed)) {
      m_error = SOCK_BAD_ADDRESS;
      return false;
    }
    m_bindAddress = parsed.s_addr;
  }
  int size = 65536;
  bool sendOk = setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size) == 0;
  bool recvOk = setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) == 0;
  (void)sendOk;
  m_error = recvOk ? SOCK_OK : SOCK_OPTION_FAILED;
  if (udp) {
    int on = 1;
    if (reuseAddress && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) m_error = SOCK_OPTION_FAILED;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = m_bindAddress;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      m_systemError = errno;
      m_error = SOCK_BIND_FAILED;
      return false;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
      m_error = SOCK_OPTION_FAILED;
      return false;
    }
  }
  m_state = SOCK_NEW;
  m_error = SOCK_OK;
  return true;
}

int32_t HSocket::Close() {
  int rc = 0;
  if (m_handle >= 0) {
    shutdown(m_handle, SHUT_RDWR);
    rc = close(m_handle);
  }
  m_handle = -1;
  m_state = SOCK_CLOSED;
  m_error = SOCK_OK;
  return rc;
}

bool HSocket::ApplyTimeout(int option, int32_t ms, int32_t& applied) {
  if (ms == applied) return true;
  timeval tv{ms / 1000, (ms % 1000) * 1000};
  if (setsockopt(m_handle, SOL_SOCKET, option, &tv, sizeof tv) != 0) return false;
  applied = ms;
  return true;
}

bool HSocket::ConnectTo(const char* hostAndPort, int32_t timeout, int32_t useTimeout) {
  char host[65] = {};
  int port = 0;
  if (!hostAndPort || std::sscanf(hostAndPort, "%64[^:]:%d", host, &port) != 2 || port < 0 || port > 65535) {
    m_error = SOCK_BAD_ARGUMENT;
    return false;
  }
  in_addr a{};
  std::string dotted = host;
  if (!ParseDotted(host, a)) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* res = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &res) != 0 || !res) {
      m_error = SOCK_UNRESOLVED;
      return false;
    }
    char buf[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr, buf, sizeof buf);
    freeaddrinfo(res);
    dotted = buf;
  }
  m_error = SOCK_OK;
  return Connect(dotted.c_str(), static_cast<uint16_t>(port), timeout, useTimeout);
}

bool HSocket::WaitReadable(int32_t seconds) {
  if (m_handle < 0) {
    m_error = SOCK_NO_SOCKET;
    return false;
  }
  if (m_state != SOCK_CONNECTED) {
    m_error = SOCK_WRONG_STATE;
    return false;
  }
  fd_set set;
  FD_ZERO(&set);
  FD_SET(m_handle, &set);
  timeval tv{seconds, 0};
  int rc = select(m_handle + 1, &set, nullptr, nullptr, &tv);
  if (rc < 0) m_error = SOCK_SELECT_FAILED;
  else if (rc == 0) m_error = SOCK_TIMEOUT;
  return true;
}

// ---------------------------------------------------------------- client

HClientSocket::HClientSocket(int handle) {
  m_handle = handle;
  m_accepted = 1;
  m_state = SOCK_CONNECTED;
  int size = 65536;
  if (setsockopt(handle, SOL_SOCKET, SO_SNDBUF, &size, sizeof size) != 0 ||
      setsockopt(handle, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) != 0)
    m_error = SOCK_OPTION_FAILED;
}

uint32_t HClientSocket::GetPeerAddress() const {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (m_handle < 0 || getpeername(m_handle, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
  return a.sin_addr.s_addr;
}

bool HClientSocket::Connect(const char* address, uint16_t port, int32_t timeout, int32_t useTimeout) {
  if (m_handle < 0) {
    m_error = SOCK_NO_SOCKET;
    return false;
  }
  if (m_accepted) {
    m_error = SOCK_BAD_ARGUMENT;
    return false;
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  if (!ParseDotted(address, a.sin_addr)) {
    m_error = SOCK_BAD_ADDRESS;
    return false;
  }
  auto closeNow = [&] {
    shutdown(m_handle, SHUT_WR);
    close(m_handle);
    m_handle = -1;
    m_state = SOCK_CLOSED;
  };
  if (useTimeout == 1) {
    int flags = fcntl(m_handle, F_GETFL);
    fcntl(m_handle, F_SETFL, flags | O_NONBLOCK);
    if (connect(m_handle, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
      SetSystemError(errno);
      closeNow();
      return false;
    }
    fd_set set;
    FD_ZERO(&set);
    FD_SET(m_handle, &set);
    timeval tv{timeout, 0};
    int rc = select(m_handle + 1, nullptr, &set, nullptr, &tv);
    int soError = 0;
    socklen_t len = sizeof soError;
    if (rc > 0) getsockopt(m_handle, SOL_SOCKET, SO_ERROR, &soError, &len);
    if (rc <= 0 || soError != 0) {
      if (rc < 0) m_error = SOCK_SELECT_FAILED;
      else if (rc == 0) m_error = SOCK_TIMEOUT;
      else SetSystemError(soError);
      closeNow();
      return false;
    }
    fcntl(m_handle, F_SETFL, flags);
  } else if (connect(m_handle, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    SetSystemError(errno);
    closeNow();
    return false;
  }
  m_state = SOCK_CONNECTED;
  m_error = SOCK_OK;
  return true;
}

bool HClientSocket::Receive(void* buffer, uint32_t size, uint32_t& received, int32_t timeout, int32_t useTimeout) {
  if (m_handle < 0) {
    m_error = SOCK_NO_SOCKET;
    return false;
  }
  if (m_state != SOCK_CONNECTED) {
    m_error = SOCK_WRONG_STATE;
    return false;
  }
  if (!buffer || size == 0) {
    m_error = SOCK_BAD_ARGUMENT;
    return false;
  }
  received = 0;
  if (useTimeout == 1) ApplyTimeout(SO_RCVTIMEO, timeout * 1000, m_receiveTimeout);
  ssize_t n;
  do n = recv(m_handle, buffer, size, 0);
  while (n < 0 && errno == EINTR);
  if (n > 0) {
    received = static_cast<uint32_t>(n);
    m_error = SOCK_OK;
    return true;
  }
  if (n == 0) m_error = SOCK_PEER_CLOSED;
  else SetSystemError(errno);
  return false;
}

bool HClientSocket::ReceiveAll(void* buffer, uint32_t length, uint32_t& total, int32_t timeout, int32_t useTimeout) {
  if (m_state != SOCK_CONNECTED) {
    m_error = SOCK_WRONG_STATE;
    return false;
  }
  if (!buffer || length == 0) {
    m_error = SOCK_BAD_ARGUMENT;
    return false;
  }
  total = 0;
  while (total < length) {
    uint32_t got = 0;
    if (!Receive(static_cast<char*>(buffer) + total, length - total, got, timeout, useTimeout)) return false;
    total += got;
  }
  return true;
}

bool HClientSocket::Send(const void* data, uint32_t length, uint32_t& sent, int32_t timeout, int32_t useTimeout, int32_t) {
  if (m_handle < 0) {
    m_error = SOCK_NO_SOCKET;
    return false;
  }
  if (m_state != SOCK_CONNECTED) {
    m_error = SOCK_WRONG_STATE;
    return false;
  }
  if (!data || length == 0) {
    m_error = SOCK_BAD_ARGUMENT;
    return false;
  }
  sent = 0;
  m_error = SOCK_OK;
  if (useTimeout == 1 && timeout != 0) ApplyTimeout(SO_SNDTIMEO, timeout * 1000, m_sendTimeout);
  while (sent < length) {
    ssize_t n = send(m_handle, static_cast<const char*>(data) + sent, length - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      SetSystemError(errno);
      return false;
    }
    sent += static_cast<uint32_t>(n);
  }
  return true;
}

// ---------------------------------------------------------------- server

bool HServerSocket::Listen(uint16_t port) {
  if (m_state != SOCK_NEW || m_handle < 0) {
    m_error = m_handle < 0 ? SOCK_NO_SOCKET : SOCK_WRONG_STATE;
    return false;
  }
  m_port = port;
  int on = 1;
  setsockopt(m_handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  socklen_t len = sizeof a;
  // Bound where Create was told (loopback by default), with the given port.
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = m_bindAddress;
  if (bind(m_handle, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    m_systemError = errno;
    m_error = SOCK_BIND_FAILED;
    return false;
  }
  if (getsockname(m_handle, reinterpret_cast<sockaddr*>(&a), &len) == 0) m_port = ntohs(a.sin_port);
  m_state = SOCK_BOUND;
  if (listen(m_handle, 10) != 0) {
    m_systemError = errno;
    m_error = SOCK_LISTEN_FAILED;
    return false;
  }
  m_state = SOCK_LISTENING;
  m_error = SOCK_OK;
  return true;
}

HClientSocket* HServerSocket::Accept() {
  if (m_handle < 0) {
    m_error = SOCK_NO_SOCKET;
    return nullptr;
  }
  if (m_state != SOCK_LISTENING) {
    m_error = SOCK_WRONG_STATE;
    return nullptr;
  }
  int fd;
  do fd = accept4(m_handle, nullptr, nullptr, SOCK_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    m_systemError = errno;
    m_error = SOCK_ACCEPT_FAILED;
    return nullptr;
  }
  m_error = SOCK_OK;
  return new HClientSocket(fd);
}

// ---------------------------------------------------------------- UDP

HUdpSocket::HUdpSocket() = default;

HUdpSocket::~HUdpSocket() {
  if (m_handle >= 0) {
    shutdown(m_handle, SHUT_RD);
    close(m_handle);
    m_handle = -1;
  }
}

bool HUdpSocket::SetPeer(uint32_t address, uint16_t port) {
  m_peerA = sockaddr_in{};
  m_peerA.sin_family = AF_INET;
  m_peerA.sin_addr.s_addr = address;
  m_peerA.sin_port = htons(port);
  m_peerB = m_peerA;
  m_peerB.sin_port = htons(static_cast<uint16_t>(port + 1));
  m_hasPeer = true;
  return true;
}

bool HUdpSocket::Send(const void* data, uint32_t length, uint32_t& sent, int32_t, int32_t, int32_t channel) {
  sent = 0;
  if (m_handle < 0) {
    m_error = SOCK_NO_SOCKET;
    return false;
  }
  if (!data || length == 0) {
    m_error = SOCK_BAD_ARGUMENT;
    return false;
  }
  const sockaddr_in& to = channel == 1 ? m_peerB : m_peerA;
  while (sent < length) {
    ssize_t n = sendto(m_handle, static_cast<const char*>(data) + sent, length - sent, MSG_NOSIGNAL,
                       reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) {
      m_systemError = errno;
      m_error = SOCK_NO_SOCKET;
      if (errno == ECONNRESET) Close();
      return false;
    }
    sent += static_cast<uint32_t>(n);
  }
  m_error = SOCK_OK;
  return true;  // success reads as success
}

bool HUdpSocket::Receive(void* buffer, uint32_t size, uint32_t& received, int32_t timeoutMs, int32_t) {
  received = 0;
  if (m_handle < 0 || !buffer || size == 0) return true;
  fd_set set;
  FD_ZERO(&set);
  FD_SET(m_handle, &set);
  timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  if (select(m_handle + 1, &set, nullptr, nullptr, timeoutMs > 0 ? &tv : nullptr) <= 0) return true;
  sockaddr_in from{};
  socklen_t len = sizeof from;
  ssize_t n = recvfrom(m_handle, buffer, size, 0, reinterpret_cast<sockaddr*>(&from), &len);
  if (n <= 0) return true;
  // Only the configured peer is heard; datagrams from anyone else are dropped.
  if (!m_hasPeer || from.sin_addr.s_addr != m_peerA.sin_addr.s_addr) {
    ++m_dropped;
    return true;
  }
  m_lastSender = from;
  m_peerB.sin_addr = from.sin_addr;
  received = static_cast<uint32_t>(n);
  return true;
}

void HUdpSocket::WakeReceiver() {
  if (m_handle >= 0) shutdown(m_handle, SHUT_RDWR);
}

int32_t HUdpSocket::JoinGroup(const char* address) {
  std::lock_guard<std::mutex> g(g_groupLock);
  g_membership = ip_mreq{};
  if (!ParseDotted(address, g_membership.imr_multiaddr)) return -1;
  g_membership.imr_interface.s_addr = htonl(INADDR_ANY);
  return setsockopt(m_handle, IPPROTO_IP, IP_ADD_MEMBERSHIP, &g_membership, sizeof g_membership);
}

int32_t HUdpSocket::LeaveGroup() {
  std::lock_guard<std::mutex> g(g_groupLock);
  return setsockopt(m_handle, IPPROTO_IP, IP_DROP_MEMBERSHIP, &g_membership, sizeof g_membership);
}
