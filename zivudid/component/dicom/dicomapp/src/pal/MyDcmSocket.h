#pragma once
// The DICOM library's TCP socket over POSIX sockets. Small PDUs (responses,
// release and abort) must not wait for Nagle's algorithm, so every connected
// socket sets TCP_NODELAY. A connection may run over TLS (OpenSSL): as the
// client once SecureAsClient has verified the server, as the server when
// it was accepted on the secure port, where the handshake is made by the
// first read or write of the serving job, bounded by its time-out.
#include <atomic>
#include <cstdint>

struct ssl_st;
struct ssl_ctx_st;

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"

class MyDcmSocket : public IDcmSocket {
 public:
  // Error codes of GetLastErrorKind.
  enum Code : int32_t {
    SOCK_OK = 0, SOCK_FAILED = 1, SOCK_NOT_CONNECTED = 9, SOCK_TIMEOUT = 13, SOCK_CLOSED = 14,
    SOCK_BAD_ARGUMENT = 15, SOCK_OTHER = 17,
  };
  MyDcmSocket() = default;
  ~MyDcmSocket() override;
  bool Create(int32_t kind) override;
  bool Close() override;
  int32_t GetLastErrorKind() override;
  void GetErrorText(char* text, int32_t textSize, int32_t* code) override;
  bool Connect(const char* host, uint16_t port, int32_t timeout, int32_t mode) override;
  // A host by name takes its first IPv4 address.
  bool ConnectByName(const char* hostAndPort, int32_t timeout, int32_t mode) override;
  bool ReceiveExact(void* buffer, uint32_t length, uint32_t* received, int32_t timeout,
                    int32_t mode) override;
  bool Send(const void* buffer, uint32_t length, uint32_t* sent, int32_t timeout, int32_t mode) override;
  bool SendPair(const void* head, uint32_t headLength, const void* body, uint32_t bodyLength, uint32_t* sent,
                int32_t timeout, int32_t mode) override;
  bool Listen(const char* host, uint16_t port, int32_t backlog) override;
  uint16_t GetLocalPort() override;
  IDcmSocket* Accept(int32_t timeoutMs) override;
  bool GetPeer(char* host, int32_t hostSize, uint16_t* port) override;
  int32_t SecureAsClient(const DcmTlsSettings& tls, const char* host, int32_t timeout) override;
  bool ListenSecure(const char* host, uint16_t port, int32_t backlog, const DcmTlsSettings& tls) override;
  uint16_t GetSecurePort() override;

 private:
  explicit MyDcmSocket(int acceptedFd);
  // A connection accepted on the secure port: it serves TLS with the
  // listener's context.
  MyDcmSocket(int acceptedFd, ssl_ctx_st* serverContext);
  void FreeTls();
  // One TLS read or write of up to length bytes; the count, or -1 with the
  // error set. Waits while the TLS layer wants the socket.
  int64_t TlsIo(bool write, void* buffer, uint32_t length, int32_t timeout);
  bool Fail(int32_t code, int sysErrno);
  static void Configure(int fd);
  static void Retire(std::atomic<int>& slot, std::atomic<int>& retired);
  // Close may come from another thread while one waits on the socket (the
  // listener is stopped that way): it shuts the descriptor down, which wakes
  // the waiter, and closes it only at the next Close or at destruction, so
  // that the waiter never polls a number reused by another open.
  std::atomic<int> m_client{-1};
  std::atomic<int> m_server{-1};
  std::atomic<int> m_retiredClient{-1};
  std::atomic<int> m_retiredServer{-1};
  std::atomic<int32_t> m_error{0};
  // The connection's TLS session; used and freed only by the thread that
  // owns the socket (a Close from another thread only shuts the descriptor
  // down), so it is freed at the next Create or at destruction.
  ssl_st* m_ssl = nullptr;
  // The listener's secure port and the context its connections share.
  std::atomic<int> m_secureServer{-1};
  std::atomic<int> m_retiredSecureServer{-1};
  ssl_ctx_st* m_serverContext = nullptr;
};
