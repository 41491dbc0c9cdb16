#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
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

// A key protected by a pass phrase is refused rather than asked for on
// the terminal.
int NoPassPhrase(char*, int, int, void*) { return 0; }

// A context of TLS 1.2 or newer with this end's certificate and key, where
// given, and the CA the peer must be signed by; null when a file does not
// load (the reason stays out of every log: it may quote the key file).
SSL_CTX* MakeContext(const DcmTlsSettings& tls, bool server) {
  SSL_CTX* ctx = SSL_CTX_new(server ? TLS_server_method() : TLS_client_method());
  if (!ctx) return nullptr;
  bool ok = SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) == 1;
  SSL_CTX_set_default_passwd_cb(ctx, &NoPassPhrase);
  const bool own = !tls.certFile.empty() || !tls.keyFile.empty();
  if (ok && (own || server))
    ok = SSL_CTX_use_certificate_chain_file(ctx, tls.certFile.c_str()) == 1 &&
         SSL_CTX_use_PrivateKey_file(ctx, tls.keyFile.c_str(), SSL_FILETYPE_PEM) == 1 &&
         SSL_CTX_check_private_key(ctx) == 1;
  if (ok && !tls.caFile.empty()) ok = SSL_CTX_load_verify_locations(ctx, tls.caFile.c_str(), nullptr) == 1;
  // A client without a CA of its own trusts the system's CAs; a server
  // without one asks no certificate of its clients.
  if (ok && !server && tls.caFile.empty()) ok = SSL_CTX_set_default_verify_paths(ctx) == 1;
  if (ok) {
    const int mode = server ? (tls.caFile.empty() ? SSL_VERIFY_NONE : SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT)
                            : SSL_VERIFY_PEER;
    SSL_CTX_set_verify(ctx, mode, nullptr);
  }
  ERR_clear_error();
  if (ok) return ctx;
  SSL_CTX_free(ctx);
  return nullptr;
}

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK); }

// The handshake accepts only a certificate made out to `host`: an address
// must stand among the certificate's IP addresses, a name among its DNS
// names. A certificate the CA signed for another machine would otherwise
// let that machine pose as the archive. False when no host is given.
bool ExpectHost(SSL* ssl, const char* host) {
  if (!host || !*host) return false;
  in6_addr scratch;
  if (inet_pton(AF_INET, host, &scratch) == 1 || inet_pton(AF_INET6, host, &scratch) == 1)
    return X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host) == 1;
  SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  return SSL_set1_host(ssl, host) == 1 && SSL_set_tlsext_host_name(ssl, host) == 1;
}
}  // namespace

MyDcmSocket::MyDcmSocket(int acceptedFd) : m_client(acceptedFd) { Configure(acceptedFd); }

MyDcmSocket::MyDcmSocket(int acceptedFd, SSL_CTX* serverContext) : MyDcmSocket(acceptedFd) {
  m_ssl = SSL_new(serverContext);
  if (!m_ssl) return;
  SetNonBlocking(acceptedFd);
  SSL_set_fd(m_ssl, acceptedFd);
  SSL_set_accept_state(m_ssl);
}

MyDcmSocket::~MyDcmSocket() {
  Close();
  FreeTls();
  if (m_serverContext) SSL_CTX_free(m_serverContext);
  for (std::atomic<int>* r : {&m_retiredClient, &m_retiredServer, &m_retiredSecureServer}) {
    const int fd = r->exchange(-1);
    if (fd >= 0) ::close(fd);
  }
}

void MyDcmSocket::FreeTls() {
  if (m_ssl) SSL_free(m_ssl);
  m_ssl = nullptr;
  ERR_clear_error();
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
  if (kind == 0) {
    Retire(m_client, m_retiredClient);
    FreeTls();
  } else {
    Retire(m_server, m_retiredServer);
  }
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
  Retire(m_secureServer, m_retiredSecureServer);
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
  if (m_ssl) {
    while (got < length) {
      const int64_t n = TlsIo(false, p + got, length - got, timeout);
      if (n < 0) return false;
      got += static_cast<uint32_t>(n);
      if (received) *received = got;
    }
    return true;
  }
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
  if (m_ssl) {
    while (done < length) {
      const int64_t n = TlsIo(true, const_cast<uint8_t*>(p) + done, length - done, timeout);
      if (n < 0) return false;
      done += static_cast<uint32_t>(n);
      if (sent) *sent = done;
    }
    return true;
  }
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
  // TLS records carry what they are given; the pair goes as two writes.
  if (m_ssl) return IDcmSocket::SendPair(head, headLength, body, bodyLength, sent, timeout, 0);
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
  const int secure = m_secureServer;
  if (server < 0 && secure < 0) {
    Fail(SOCK_NOT_CONNECTED, ENOTCONN);
    return nullptr;
  }
  pollfd p[2] = {{server, POLLIN, 0}, {secure, POLLIN, 0}};
  int w;
  do {
    w = poll(p, 2, timeoutMs < 0 ? -1 : timeoutMs);
  } while (w < 0 && errno == EINTR);
  if (w == 0) {
    Fail(SOCK_TIMEOUT, ETIMEDOUT);
    return nullptr;
  }
  // A port that was shut down (the listener stops) ends the wait too.
  const bool fromSecure = secure >= 0 && (p[1].revents & (POLLIN | POLLERR | POLLHUP)) &&
                          !(server >= 0 && (p[0].revents & (POLLIN | POLLERR | POLLHUP)));
  if (w < 0) {
    Fail(SOCK_FAILED, errno);
    return nullptr;
  }
  int fd = ::accept4(fromSecure ? secure : server, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) {
    Fail(SOCK_FAILED, errno);
    return nullptr;
  }
  MyDcmSocket* s = fromSecure ? new (std::nothrow) MyDcmSocket(fd, m_serverContext) : new (std::nothrow) MyDcmSocket(fd);
  if (!s) ::close(fd);
  if (s && fromSecure && !s->m_ssl) {
    delete s;
    Fail(SOCK_FAILED, ENOMEM);
    return nullptr;
  }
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

int64_t MyDcmSocket::TlsIo(bool write, void* buffer, uint32_t length, int32_t timeout) {
  const int chunk = static_cast<int>(std::min<uint32_t>(length, INT_MAX));
  for (;;) {
    const int fd = m_client;
    if (fd < 0) return Fail(SOCK_CLOSED, ECONNRESET), -1;
    const int n = write ? SSL_write(m_ssl, buffer, chunk) : SSL_read(m_ssl, buffer, chunk);
    if (n > 0) return n;
    const int e = SSL_get_error(m_ssl, n);
    ERR_clear_error();
    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
      const int w = WaitFor(fd, e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, SecondsToMs(timeout));
      if (w == 0) return Fail(SOCK_TIMEOUT, ETIMEDOUT), -1;
      if (w < 0) return Fail(SOCK_FAILED, errno), -1;
      continue;
    }
    if (e == SSL_ERROR_ZERO_RETURN || (e == SSL_ERROR_SYSCALL && n == 0)) return Fail(SOCK_CLOSED, ECONNRESET), -1;
    return Fail(SOCK_FAILED, EPROTO), -1;
  }
}

int32_t MyDcmSocket::SecureAsClient(const DcmTlsSettings& tls, const char* host, int32_t timeout) {
  const int fd = m_client;
  if (fd < 0) return Fail(SOCK_NOT_CONNECTED, ENOTCONN), kTlsFailed;
  FreeTls();
  SSL_CTX* ctx = MakeContext(tls, false);
  if (!ctx) return Fail(SOCK_FAILED, EINVAL), kTlsFailed;
  m_ssl = SSL_new(ctx);
  SSL_CTX_free(ctx);  // the session keeps its own reference
  if (!m_ssl) return Fail(SOCK_FAILED, ENOMEM), kTlsFailed;
  if (!ExpectHost(m_ssl, host)) {
    ERR_clear_error();
    Fail(SOCK_BAD_ARGUMENT, EINVAL);
    FreeTls();
    return kTlsFailed;
  }
  SetNonBlocking(fd);
  SSL_set_fd(m_ssl, fd);
  for (;;) {
    const int r = SSL_connect(m_ssl);
    if (r == 1) {
      m_error = SOCK_OK;
      return kTlsOk;
    }
    const int e = SSL_get_error(m_ssl, r);
    ERR_clear_error();
    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
      const int w = WaitFor(fd, e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, SecondsToMs(timeout));
      if (w > 0) continue;
      Fail(w == 0 ? SOCK_TIMEOUT : SOCK_FAILED, w == 0 ? ETIMEDOUT : errno);
      FreeTls();
      return kTlsFailed;
    }
    const long verified = SSL_get_verify_result(m_ssl);
    Fail(SOCK_FAILED, EPROTO);
    FreeTls();
    if (verified == X509_V_ERR_HOSTNAME_MISMATCH || verified == X509_V_ERR_IP_ADDRESS_MISMATCH) return kTlsWrongHost;
    return verified != X509_V_OK ? kTlsNotVerified : kTlsFailed;
  }
}

bool MyDcmSocket::ListenSecure(const char* host, uint16_t port, int32_t backlog, const DcmTlsSettings& tls) {
  sockaddr_in addr;
  if (!ParseAddress(host, port, addr)) return Fail(SOCK_BAD_ARGUMENT, EINVAL);
  SSL_CTX* ctx = MakeContext(tls, true);
  if (!ctx) return Fail(SOCK_FAILED, EINVAL);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one)) != 0 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
      ::listen(fd, backlog > 0 ? backlog : 8) != 0) {
    const int e = errno;
    if (fd >= 0) ::close(fd);
    SSL_CTX_free(ctx);
    return Fail(SOCK_FAILED, e);
  }
  Retire(m_secureServer, m_retiredSecureServer);
  if (m_serverContext) SSL_CTX_free(m_serverContext);
  m_serverContext = ctx;
  m_secureServer = fd;
  return true;
}

uint16_t MyDcmSocket::GetSecurePort() {
  const int fd = m_secureServer;
  sockaddr_in addr{};
  socklen_t len = sizeof(addr);
  if (fd < 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
  return ntohs(addr.sin_port);
}
