#pragma once
// The wireless probe link's byte paths: the two queues through which the
// probe's packets reach the terminal (queue A: every packet, for the
// parser; queue B: the replies, for a waiting reader), the packets the
// vendor-request probe's buttons and status values become, and the TCP
// exchange of the register port, whose frames are a 2-byte little-endian
// length and that many bytes.
//
// Settings (environment configuration): WLAN_PROBE_ADDRESS, the probe's
// IPv4 address on its WLAN (default 192.168.1.10); WLAN_PROBE_PORT, its
// port (default 8081).
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

constexpr uint16_t kWlanProbePort = 8081;
constexpr uint16_t kWlanCommandPort = 8082;
constexpr uint16_t kWlanDataPort = 8083;
constexpr size_t kWlanQueueBytes = 16384;
constexpr size_t kWlanDatagramBytes = 1440;
constexpr uint8_t kWlanPacketStart = 0xFE;
constexpr uint8_t kWlanPacketEnd = 0xFF;
constexpr uint8_t kWlanCodeButton = 195;
constexpr uint8_t kWlanCodeTemperature = 192;
constexpr uint8_t kWlanCodeBattery = 193;
constexpr uint8_t kWlanCodeSetAddress = 147;
constexpr uint8_t kWlanCodeMemory = 148;
constexpr int32_t kWlanRegisterChunk = 1400;

// Where the USB probes' side of the link reads from: the current probe
// link type, the mass-storage probe's replies, the vendor-request probe's
// button and status readings, and the board's acknowledgement of a button
// reading (its control register 18 := 1).
class HWlanUsbSource {
 public:
  virtual ~HWlanUsbSource() = default;
  virtual int32_t LinkType() = 0;
  virtual int32_t ReadReply(uint8_t* buffer, int32_t capacity) = 0;
  virtual int32_t ReadProbeInfo(int32_t index) = 0;
  virtual void ButtonTaken() = 0;
};

class HWlanProbeLink {
 public:
  static HWlanProbeLink& GetInstance();
  ~HWlanProbeLink();
  HWlanProbeLink(const HWlanProbeLink&) = delete;
  HWlanProbeLink& operator=(const HWlanProbeLink&) = delete;

  // A datagram of the probe (a packet without its markers) as the receive
  // thread takes it: framed into queue A, and into queue B when a reply.
  void OnDatagram(const uint8_t* bytes, size_t n);
  // Bytes that already carry their markers (the USB probes' packets).
  void PushQueueA(const uint8_t* bytes, size_t n);
  void PushQueueB(const uint8_t* bytes, size_t n);
  // Moves at most capacity waiting bytes into buffer; the rest waits for
  // the next drain.
  size_t DrainQueueA(uint8_t* buffer, size_t capacity);
  size_t DrainQueueB(uint8_t* buffer, size_t capacity);
  // Called after bytes reach queue A (the terminal's wake-up).
  void SetInterrupt(std::function<void()> raise);

  // The packets of one reading of the vendor-request probe's buttons:
  // a button event for exactly one button, the temperature and battery
  // values when no or all six buttons read. lastGroup carries over.
  static std::vector<std::vector<uint8_t>> ButtonPackets(int32_t flags, int32_t temperature, int32_t battery,
                                                         int32_t& lastGroup);

  // The command and data sockets (bound to their ports on every address;
  // 0: any free port) and the thread that takes the command socket's
  // datagrams: only those from the probe's address count.
  bool OpenUdp(const std::string& probeAddress, uint16_t probePort, uint16_t commandPort, uint16_t dataPort);
  // OpenUdp with the settings and the fixed ports.
  bool OpenUdp();
  void CloseUdp();
  uint16_t CommandPort() const { return m_commandPort; }
  // One datagram to the probe's port (or the next port up), then a pause
  // of length / 1024 + 1 ms; false when it did not go.
  bool SendCommandPacket(const uint8_t* bytes, int32_t length, bool second);
  // Reads and drops what waits on the data socket.
  void FlushDataSocket();
  // One datagram from the probe on the data socket within timeoutMs: its
  // length, 0 when none came.
  int32_t ReceiveData(uint8_t* buffer, size_t capacity, int32_t timeoutMs);
  uint16_t DataPort() const { return m_dataPort; }
  int32_t RejectedDatagrams() const { return m_rejected; }

  // The register port's connection (1000 ms, one retry after 50 ms).
  bool ConnectTcp(const std::string& address, uint16_t port);
  void CloseTcp();
  bool TcpConnected() const;
  // One frame out (100 ms); then up to 15 receives of 200 ms. The last
  // whole frame's payload is copied behind the request (at most capacity
  // bytes in all) and its length returned; 0 when none came.
  int32_t TcpExchange(uint8_t* request, int32_t length, int32_t capacity);
  // One frame out without a reply (200 ms); false when it did not go.
  bool TcpSend(const uint8_t* payload, int32_t length, int32_t timeoutMs);

  // One pass of the USB reply thread: with link type 3 the mass-storage
  // probe's reply (its packets carry their markers) into queue A, and into
  // queue B when it is a reply (byte 2 is 2). True when bytes came.
  bool PollUsbReply(HWlanUsbSource& source);
  // One pass of the USB button thread: with link type 4 the vendor-request
  // probe's reading as packets into queue A; a button event is
  // acknowledged to the board. The status values are read only when the
  // reading asks for them.
  void PollUsbButtons(HWlanUsbSource& source);
  // The two threads over source (not owned; it outlives StopUsb): each
  // waits 1000 ms first, then the reply thread 100 ms after a pass that
  // brought nothing, the button thread 200 ms after every pass. StopUsb
  // wakes and joins them.
  void StartUsb(HWlanUsbSource* source);
  void StopUsb();

  // A new wireless link: the register port's connection is made again
  // when withTcp (link type 5), else closed; command and data sockets that
  // are open are opened again on the same ports.
  void Reopen(bool withTcp);

  // The probe's address and port: the simulated probe's while one is
  // switched on (SetProbeEndpoint; an empty address gives the settings
  // back), else the settings'.
  static std::string ProbeAddress();
  static uint16_t ProbePort();
  static void SetProbeEndpoint(const std::string& address, uint16_t port);

 private:
  class ReceiveTask;
  class UsbTask;
  HWlanProbeLink() = default;
  void WlanProbeLinkThreadProc();
  void Push(std::deque<uint8_t>& queue, std::mutex& lock, const uint8_t* bytes, size_t n);
  size_t Drain(std::deque<uint8_t>& queue, std::mutex& lock, uint8_t* buffer, size_t capacity);
  void Raise();

  std::mutex m_lockA, m_lockB, m_tcpLock, m_raiseLock;
  std::deque<uint8_t> m_queueA, m_queueB;
  std::function<void()> m_raise;
  int m_tcp = -1;
  int m_command = -1, m_data = -1;
  uint16_t m_commandPort = 0, m_dataPort = 0;
  uint32_t m_probeAddress = 0;  // network order
  uint16_t m_probePort = kWlanProbePort;
  std::atomic<bool> m_stopUdp{false};
  std::atomic<int32_t> m_rejected{0};
  std::unique_ptr<ReceiveTask> m_receiver;
  int32_t m_lastGroup = 0;  // the button thread's only
  std::unique_ptr<UsbTask> m_usbReply, m_usbButtons;
};

// The probe's registers over the link's TCP connection (link type 5).
class HWlanRegisterPort {
 public:
  static HWlanRegisterPort& GetInstance();
  // Reads in chunks of at most 1400 bytes after one set-address packet; a
  // chunk whose reply does not come leaves its part of destination as it
  // was. The bytes read, or -1 without a connection.
  int32_t ReadRegs(uint32_t address, uint8_t* destination, int32_t bytes);
  // Writes are not confirmed. The bytes sent, or -1 without a connection.
  int32_t WriteRegs(uint32_t address, const uint8_t* source, int32_t bytes);

 private:
  HWlanRegisterPort() = default;
  void SendAddress(HWlanProbeLink& link, uint32_t address);
  std::mutex m_lock;
};
