#pragma once
// Serial channels: the byte pipe under every peripheral protocol. A channel
// owns a send ring and a receive ring; protocol objects push bytes into the
// send ring and ask the channel to send, and pull what arrived from the
// receive ring. On this host a channel is a tty (termios, raw, no flow
// control) with a reader thread; the thread only fills the receive ring and
// tells the owner, which works on the application thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pal/HEvent.h"
#include "pal/HLock.h"
#include "zivudid/framework/commontool/HQueue.h"

namespace HOperationSystem {
class HTask;
}

// The settings a channel takes from its configuration.
struct HSerialConfig {
  uint32_t baudRate = 9600;
  uint8_t byteSize = 8;
  uint8_t parity = 0;    // 0 none, 1 odd, 2 even
  uint8_t stopBits = 0;  // 0 one, 2 two
};

// A ring of bytes shared by one writer thread and the application thread.
class HByteRing {
 public:
  explicit HByteRing(int32_t capacity) : m_queue(capacity) {}
  // False when the ring is full (the byte is lost).
  bool Push(uint8_t b);
  bool Pop(uint8_t& b);
  int32_t Count();
  bool IsFull();
  void Clear();

 private:
  HOperationSystem::HLock m_lock;
  HQueue<uint8_t> m_queue;
};

class HGeneralPort {
 public:
  static constexpr int32_t kRingCapacity = 8192;

  // The owner and second values of a channel are read by nothing; the port
  // number names the channel in its notices.
  HGeneralPort(int32_t owner, int32_t second, int32_t comNumber);
  virtual ~HGeneralPort();
  HGeneralPort(const HGeneralPort&) = delete;
  HGeneralPort& operator=(const HGeneralPort&) = delete;

  virtual bool SetBaudRate(const HSerialConfig& config) = 0;
  // Moves the whole send ring to the line.
  virtual void Send() = 0;
  virtual bool IsOpen() = 0;
  virtual bool Open(const HSerialConfig& config) { return false; }
  virtual bool Close() { return false; }

  HByteRing& ReceiveRing() { return m_receive; }
  HByteRing& SendRing() { return m_send; }
  void ClearRings();
  int32_t GetComNumber() const { return m_comNumber; }

 private:
  HByteRing m_receive{kRingCapacity};
  HByteRing m_send{kRingCapacity};
  int32_t m_comNumber;
};

// The port event mail every tty reader publishes: data = the port number,
// parameter = the event code (1 data, 2/18 CTS changed, 3/19 carrier
// changed; 16 added when the line is now on).
constexpr int32_t PORT_MAIL_EVENT = 4501;
enum HPortEventCode : int32_t { PORT_EVENT_DATA = 1, PORT_EVENT_CTS = 2, PORT_EVENT_CARRIER = 3 };
constexpr int32_t PORT_EVENT_LINE_ON = 16;
// The code of a modem line change from the modem status bits (TIOCM_*):
// the line's own bit decides, whatever the other lines do.
int32_t ModemEventCode(int32_t event, uint32_t status);

// A tty with its reader thread. Every chunk read goes into the receive ring
// (bytes that find it full are lost), then the data notice is called on the
// reader thread (it may only do what any thread may, like raising an
// interrupt line), the port event mail is published and the received event
// is set. Changes of CTS and carrier are published as well where the tty
// reports its modem lines.
class CComPort : public HGeneralPort {
 public:
  using DataNotice = std::function<void(int32_t comNumber)>;

  CComPort(int32_t owner, int32_t second, int32_t comNumber, std::string devicePath);
  ~CComPort() override;

  bool Open(const HSerialConfig& config) override;
  bool Close() override;
  bool SetBaudRate(const HSerialConfig& config) override;
  void Send() override;
  bool IsOpen() override { return m_open; }
  // The modem lines last seen; false where the tty has none.
  bool ReadModemStatus(uint32_t& status) const;
  // Waits, at most the bound, until the line took what was sent.
  void WaitSent(int32_t boundMs);

  void SetDataNotice(DataNotice notice) { m_notice = std::move(notice); }
  // Set after every chunk the reader put into the receive ring.
  HOperationSystem::HEvent& ReceivedEvent() { return m_received; }
  const std::string& GetDevicePath() const { return m_path; }

 private:
  class Reader;
  bool Configure(const HSerialConfig& config, bool baudOnly);
  void StopReader();

  std::string m_path;
  int m_fd = -1;
  int m_wake[2] = {-1, -1};
  bool m_open = false;
  DataNotice m_notice;
  HOperationSystem::HEvent m_received{false, true};
  std::unique_ptr<Reader> m_reader;
};

// A channel that takes everything and does nothing.
class HFakePort : public HGeneralPort {
 public:
  using HGeneralPort::HGeneralPort;
  bool SetBaudRate(const HSerialConfig&) override { return true; }
  void Send() override {}
  bool IsOpen() override { return true; }
};

// The termios speed of a baud rate, or 0 for one the host does not know.
uint32_t TtySpeed(uint32_t baudRate);
