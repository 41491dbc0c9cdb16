#pragma once
// A thin object layer over the host's IPv4 TCP and UDP sockets. Every
// operation answers success as a bool and leaves the reason in GetError().
#include <netinet/in.h>

#include <atomic>
#include <cstdint>

enum HSocketError : int32_t {
  SOCK_OK = 0,
  SOCK_ALREADY_CREATED = 2,
  SOCK_SELECT_FAILED = 4,
  SOCK_CREATE_FAILED = 6,
  SOCK_NO_SOCKET = 7,
  SOCK_NO_BUFFERS = 8,
  SOCK_WRONG_STATE = 9,
  SOCK_BIND_FAILED = 10,
  SOCK_LISTEN_FAILED = 11,
  SOCK_ACCEPT_FAILED = 12,
  SOCK_TIMEOUT = 13,
  SOCK_PEER_CLOSED = 14,
  SOCK_BAD_ARGUMENT = 15,
  SOCK_BAD_ADDRESS = 16,
  SOCK_OPTION_FAILED = 20,
  SOCK_NOT_CONNECTED = 21,
  SOCK_ABORTED = 22,
  SOCK_RESET = 23,
  SOCK_WOULD_BLOCK = 24,
  SOCK_IN_PROGRESS = 25,
  SOCK_FAULT = 27,
  SOCK_INTERRUPTED = 28,
  SOCK_INVALID = 29,
  SOCK_UNREACHABLE = 30,
  SOCK_MESSAGE_SIZE = 31,
  SOCK_NOT_SUPPORTED = 32,
  SOCK_NET_DOWN = 33,
  SOCK_ADDRESS_IN_USE = 34,
  SOCK_ADDRESS_NOT_AVAILABLE = 35,
  SOCK_IS_CONNECTED = 36,
  SOCK_SHUT_DOWN = 37,
  SOCK_OTHER = 38,
  SOCK_UNRESOLVED = 39,
};

enum HSocketState : int32_t { SOCK_NEW = 0, SOCK_CONNECTED = 1, SOCK_CLOSED = 2, SOCK_BOUND = 3, SOCK_LISTENING = 4 };

// Nothing to start on the host; kept so that start-up and exit read alike.
bool StartSockets();
bool StopSockets();

class HSocket {
 public:
  HSocket() = default;
  virtual ~HSocket();
  HSocket(const HSocket&) = delete;
  HSocket& operator=(const HSocket&) = delete;

  virtual bool ReceiveAll(void* buffer, uint32_t length, uint32_t& total, int32_t timeout, int32_t useTimeout) { return true; }
  virtual bool Receive(void* buffer, uint32_t size, uint32_t& received, int32_t timeout, int32_t useTimeout) { return true; }
  virtual bool Send(const void* data, uint32_t length, uint32_t& sent, int32_t timeout, int32_t useTimeout, int32_t channel) {
    return true;
  }
  virtual bool SetPeer(uint32_t address, uint16_t port) { return true; }
  virtual int32_t JoinGroup(const char* address) { return 0; }
  virtual int32_t LeaveGroup() { return 0; }
  virtual bool Connect(const char* address, uint16_t port, int32_t timeout, int32_t useTimeout) { return true; }

  // bindAddress: dotted IPv4 text; null binds to the loopback address only.
  // reuseAddress off keeps a UDP port to this socket alone (a unicast
  // receiver: nobody else may bind beside it and read its datagrams).
  bool Create(bool udp, int32_t bufferSizeHint, uint16_t port, const char* bindAddress = nullptr,
              bool reuseAddress = true);
  int32_t Close();
  bool ConnectTo(const char* hostAndPort, int32_t timeout, int32_t useTimeout);
  bool WaitReadable(int32_t seconds);

  int32_t GetError() const { return m_error; }
  int32_t GetState() const { return m_state; }
  int GetHandle() const { return m_handle; }
  int32_t GetSystemError() const { return m_systemError; }

 protected:
  void SetSystemError(int e);
  bool ApplyTimeout(int option, int32_t ms, int32_t& applied);

  int32_t m_error = SOCK_OK;
  int32_t m_accepted = 0;
  int32_t m_state = SOCK_NEW;
  int m_handle = -1;
  int32_t m_systemError = 0;
  int32_t m_sendTimeout = 0;
  int32_t m_receiveTimeout = 0;
  int32_t m_timeUnit = 0;
  uint32_t m_bindAddress = 0x0100007Fu;  // 127.0.0.1 in network order
};

class HClientSocket : public HSocket {
 public:
  HClientSocket() = default;
  explicit HClientSocket(int handle);
  bool ReceiveAll(void* buffer, uint32_t length, uint32_t& total, int32_t timeout, int32_t useTimeout) override;
  bool Receive(void* buffer, uint32_t size, uint32_t& received, int32_t timeout, int32_t useTimeout) override;
  bool Send(const void* data, uint32_t length, uint32_t& sent, int32_t timeout, int32_t useTimeout, int32_t channel) override;
  bool Connect(const char* address, uint16_t port, int32_t timeout, int32_t useTimeout) override;
  // The peer's IPv4 address in network order (0 when unknown).
  uint32_t GetPeerAddress() const;
};

class HServerSocket : public HSocket {
 public:
  bool Listen(uint16_t port);
  HClientSocket* Accept();
  int32_t GetPort() const { return m_port; }

 private:
  int32_t m_port = -1;
};

class HUdpSocket : public HSocket {
 public:
  HUdpSocket();
  ~HUdpSocket() override;
  bool Receive(void* buffer, uint32_t size, uint32_t& received, int32_t timeoutMs, int32_t useTimeout) override;
  bool Send(const void* data, uint32_t length, uint32_t& sent, int32_t timeout, int32_t useTimeout, int32_t channel) override;
  bool SetPeer(uint32_t address, uint16_t port) override;
  int32_t JoinGroup(const char* address) override;
  int32_t LeaveGroup() override;
  // Datagrams dropped because they came from someone other than the peer.
  uint64_t GetDropped() const { return m_dropped.load(); }
  // Wakes a receive waiting on the socket; it answers nothing received.
  void WakeReceiver();

 private:
  std::atomic<uint64_t> m_dropped{0};
  sockaddr_in m_peerA{};
  sockaddr_in m_lastSender{};
  sockaddr_in m_peerB{};
  bool m_hasPeer = false;
};
