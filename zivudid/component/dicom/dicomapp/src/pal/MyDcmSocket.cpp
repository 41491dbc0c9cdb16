#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace {
bool ParseAddress(const char* host, uint16_t port, sockaddr_in& addr) {
  if (!host) return false;
  std::memset(&addr, 0, sizeof(addr));
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  return inet_pton(AF_INET, host, &addr.sin_addr) == 1;
}

// Waits until fd is ready for events; 1 ready, 0 time-out, -1 error.
int WaitFor(int fd, short events, int timeoutMs) {
  pollfd p{fd, events, 0};
  for (;;) {
    int r = poll(&p, 1, timeoutMs);
    if (r < 0 && errno == EINTR) continue;
    return r;
  }
}

int SecondsToMs(int32_t seconds) { return seconds <= 0 ? -1 : (seconds > 2000000 ? 2000000000 : seconds * 1000); }
}  // namespace

MyDcmSocket::MyDcmSocket(int acceptedFd) : m_client(acceptedFd) { Configure(acceptedFd); }

MyDcmSocket::~MyDcmSocket() {
  Close();
  for (std::atomic<int>* r : {&m_retiredClient, &m_retiredServer}) {
    const int fd = r->exchange(-1);
    if (fd >= 0) ::close(fd);
  }
}

void MyDcmSocket::Retire(std::atomic<int>& slot, std::atomic<int>& retired) {
  const int fd = slot.exchange(-1);
  if (fd < 0) return;
  ::shutdown(fd, SHUT_RDWR);
  const int older = retired.exchange(fd);
  if (older >= 0) ::close(older);
}

void MyDcmSocket::Configure(int fd) {
  // The buffers are left to the kernel: 64 KiB was an enlargement where the
  // default was 8 KiB, but here a fixed size switches off the kernel's own
  // sizing, which grows them well past that on a fast link, and a hundred
  // images sent that way took a fifth longer.
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  // A peer that vanished must not kill the process with SIGPIPE.
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof(one));
}

bool MyDcmSocket::Fail(int32_t code, int sysErrno) {
  m_error = code;
  IDcmPALFactory* f = IDcmPALFactory::m_spPALFactory;
  if (f) {
    IDcmPALErr* e = f->GetErrorObject();
    if (e) e->SetLastError(sysErrno ? sysErrno : code);
    f->ReleaseErrorObject(e);
  }
  return false;
}

bool MyDcmSocket::Create(int32_t kind) {
  if (kind != 0 && kind != 1) return Fail(SOCK_BAD_ARGUMENT, EINVAL);
  if (kind == 0) Retire(m_client, m_retiredClient);
  else Retire(m_server, m_retiredServer);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Fail(SOCK_FAILED, errno);
  if (kind == 0) {
    Configure(fd);
    m_client = fd;
  } else {
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    m_server = fd;
  }
  m_error = SOCK_OK;
  return true;
}

bool MyDcmSocket::Close() {
  Retire(m_client, m_retiredClient);
  Retire(m_server, m_retiredServer);
  return true;
}

int32_t MyDcmSocket::GetLastErrorKind() {
  int32_t c = m_error;
  if (c >= 0 && c <= 16) return c;
  if (c >= 17 && c <= 19) return c + 1;
  return SOCK_OTHER;
}

void MyDcmSocket::GetErrorText(char* text, int32_t textSize, int32_t* code) {
  if (text && textSize > 0) std::snprintf(text, static_cast<size_t>(textSize), "%s", "PAL_SOCKET_ERROR");
  if (code) *code = m_error;
}

bool MyDcmSocket::Connect(const char* host, uint16_t port, int32_t timeout, int32_t mode) {
  sockaddr_in addr;
  if (m_client < 0) return Fail(SOCK_NOT_CONNECTED, ENOTCONN);
  if (!ParseAddress(host, port, addr)) {
    Close();
    return Fail(SOCK_BAD_ARGUMENT, EINVAL);
  }
  if (mode != 1) {
    if (::connect(m_client, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
      int e = errno;
      Close();
      return Fail(SOCK_FAILED, e);
    }
    return true;
  }
  int flags = fcntl(m_client, F_GETFL, 0);
  fcntl(m_client, F_SETFL, flags | O_NONBLOCK);
  int r = ::connect(m_client, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  if (r != 0 && errno != EINPROGRESS) {
    int e = errno;
    Close();
    return Fail(SOCK_FAILED, e);
  }
  if (r != 0) {
    int w = WaitFor(m_client, POLLOUT, SecondsToMs(timeout));
    if (w == 0) {
      Close();
      return Fail(SOCK_TIMEOUT, ETIMEDOUT);
    }
    int soError = 0;
    socklen_t len = sizeof(soError);
    if (w < 0 || getsockopt(m_client, SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0) {
      int e = soError ? soError : errno;
      Close();
      return Fail(SOCK_FAILED, e);
    }
  }
  fcntl(m_client, F_SETFL, flags & ~O_NONBLOCK);
  m_error = SOCK_OK;
  return true;
}

bool MyDcmSocket::ConnectByName(const char* hostAndPort, int32_t timeout, int32_t mode) {
  char host[256];
  uint16_t port = 0;
  if (!SplitHostAndPort(hostAndPort, host, sizeof(host), port)) return Fail(SOCK_BAD_ARGUMENT, EINVAL);
  in_addr dotted{};
  if (inet_pton(AF_INET, host, &dotted) == 1) return Connect(host, port, timeout, mode);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) {
    if (found) freeaddrinfo(found);
    return Fail(SOCK_FAILED, EHOSTUNREACH);
  }
  char address[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, address, sizeof(address));
  freeaddrinfo(found);
  return Connect(address, port, timeout, mode);
}

bool MyDcmSocket::ReceiveExact(void* buffer, uint32_t length, uint32_t* received, int32_t timeout, int32_t) {
  if (received) *received = 0;
  if (m_client < 0) return Fail(SOCK_NOT_CONNECTED, ENOTCONN);
  if (!buffer && length) return Fail(SOCK_BAD_ARGUMENT, EINVAL);
  uint8_t* p = static_cast<uint8_t*>(buffer);
  uint32_t got = 0;
  // The read is tried first and the wait made only when nothing is there:
  // most reads of a PDU find their bytes already queued, and a wait before
  // each of them was a system call for nothing.
  bool wait = false;
  while (got < length) {
    if (wait) {
      int w = WaitFor(m_client, POLLIN, SecondsToMs(timeout));
      if (w == 0) return Fail(SOCK_TIMEOUT, ETIMEDOUT);
      if (w < 0) return Fail(SOCK_FAILED, errno);
    }
    // Acknowledge at once: a peer that writes a PDU in two pieces without
    // TCP_NODELAY would otherwise wait for our delayed acknowledgement
    // (about 40 ms) before sending the second piece. Linux clears the flag
    // after use, so it is set before every read.
    int one = 1;
    setsockopt(m_client, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof(one));
    ssize_t n = ::recv(m_client, p + got, length - got, MSG_DONTWAIT);
    if (n == 0) return Fail(SOCK_CLOSED, ECONNRESET);
    if (n < 0) {
      wait = errno == EAGAIN || errno == EWOULDBLOCK;
      if (wait || errno == EINTR) continue;
      return Fail(SOCK_FAILED, errno);
    }
    wait = false;
    got += static_cast<uint32_t>(n);
    if (received) *received = got;
  }
  return true;
}

bool MyDcmSocket::Send(const void* buffer, uint32_t length, uint32_t* sent, int32_t timeout, int32_t) {
  if (sent) *sent = 0;
  if (m_client < 0) return Fail(SOCK_NOT_CONNECTED, ENOTCONN);
  if (!buffer && length) return Fail(SOCK_BAD_ARGUMENT, EINVAL);
  const uint8_t* p = static_cast<const uint8_t*>(buffer);
  uint32_t done = 0;
  // As in ReceiveExact: the write first, the wait only when the send
  // buffer is full.
  bool wait = false;
  while (done < length) {
    if (wait) {
      int w = WaitFor(m_client, POLLOUT, SecondsToMs(timeout));
      if (w == 0) return Fail(SOCK_TIMEOUT, ETIMEDOUT);
      if (w < 0) return Fail(SOCK_FAILED, errno);
    }
    ssize_t n = ::send(m_client, p + done, length - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      wait = errno == EAGAIN || errno == EWOULDBLOCK;
      if (wait || errno == EINTR) continue;
      return Fail(errno == EPIPE ? SOCK_CLOSED : SOCK_FAILED, errno);
    }
    wait = false;
    done += static_cast<uint32_t>(n);
    if (sent) *sent = done;
  }
  return true;
}

bool MyDcmSocket::SendPair(const void* head, uint32_t headLength, const void* body, uint32_t bodyLength,
                           uint32_t* sent, int32_t timeout, int32_t) {
  if (sent) *sent = 0;
  if (m_client < 0) return Fail(SOCK_NOT_CONNECTED, ENOTCONN);
  if ((!head && headLength) || (!body && bodyLength)) return Fail(SOCK_BAD_ARGUMENT, EINVAL);
  // One gathered write: the header goes out with its data, not as a tiny
  // segment of its own.
  const uint64_t total = uint64_t(headLength) + bodyLength;
  uint64_t done = 0;
  bool wait = false;
  while (done < total) {
    if (wait) {
      int w = WaitFor(m_client, POLLOUT, SecondsToMs(timeout));
      if (w == 0) return Fail(SOCK_TIMEOUT, ETIMEDOUT);
      if (w < 0) return Fail(SOCK_FAILED, errno);
    }
    iovec parts[2];
    int count = 0;
    if (done < headLength) {
      parts[count++] = {const_cast<uint8_t*>(static_cast<const uint8_t*>(head)) + done, size_t(headLength - done)};
      parts[count++] = {const_cast<void*>(body), bodyLength};
    } else {
      const uint64_t into = done - headLength;
      parts[count++] = {const_cast<uint8_t*>(static_cast<const uint8_t*>(body)) + into, size_t(bodyLength - into)};
    }
    msghdr m{};
    m.msg_iov = parts;
    m.msg_iovlen = static_cast<size_t>(count);
    ssize_t n = ::sendmsg(m_client, &m, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      wait = errno == EAGAIN || errno == EWOULDBLOCK;
      if (wait || errno == EINTR) continue;
      return Fail(errno == EPIPE ? SOCK_CLOSED : SOCK_FAILED, errno);
    }
    wait = false;
    done += static_cast<uint64_t>(n);
    if (sent) *sent = static_cast<uint32_t>(done);
  }
  return true;
}

bool MyDcmSocket::Listen(const char* host, uint16_t port, int32_t backlog) {
  sockaddr_in addr;
  if (m_server < 0 && !Create(1)) return false;
  if (!ParseAddress(host, port, addr)) return Fail(SOCK_BAD_ARGUMENT, EINVAL);
  if (::bind(m_server, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) return Fail(SOCK_FAILED, errno);
  if (::listen(m_server, backlog > 0 ? backlog : 8) != 0) return Fail(SOCK_FAILED, errno);
  return true;
}

uint16_t MyDcmSocket::GetLocalPort() {
  int fd = m_server >= 0 ? m_server : m_client;
  sockaddr_in addr{};
  socklen_t len = sizeof(addr);
  if (fd < 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
  return ntohs(addr.sin_port);
}

IDcmSocket* MyDcmSocket::Accept(int32_t timeoutMs) {
  const int server = m_server;
  if (server < 0) {
    Fail(SOCK_NOT_CONNECTED, ENOTCONN);
    return nullptr;
  }
  int w = WaitFor(server, POLLIN, timeoutMs < 0 ? -1 : timeoutMs);
  if (w == 0) {
    Fail(SOCK_TIMEOUT, ETIMEDOUT);
    return nullptr;
  }
  if (w < 0) {
    Fail(SOCK_FAILED, errno);
    return nullptr;
  }
  int fd = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) {
    Fail(SOCK_FAILED, errno);
    return nullptr;
  }
  MyDcmSocket* s = new (std::nothrow) MyDcmSocket(fd);
  if (!s) ::close(fd);
  return s;
}

bool MyDcmSocket::GetPeer(char* host, int32_t hostSize, uint16_t* port) {
  sockaddr_in addr{};
  socklen_t len = sizeof(addr);
  if (m_client < 0 || getpeername(m_client, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return false;
  if (host && hostSize > 0 && !inet_ntop(AF_INET, &addr.sin_addr, host, static_cast<socklen_t>(hostSize)))
    return false;
  if (port) *port = ntohs(addr.sin_port);
  return true;
}
