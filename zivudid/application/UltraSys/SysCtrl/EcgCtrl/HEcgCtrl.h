#pragma once
// The optional ECG module. The multi-function board says whether it is
// plugged in (register 62, bit 0 clear) and switches its power (request
// 55); commands go to it in small frames over its serial line and the
// replies come back on the same line.
//
// A frame as the program keeps it is 16 bytes: the mark 0xCC, the flags
// (0x10: a reply is expected; 1 in a reply), the command, 0, the payload's
// length (32-bit little-endian, 0..5), five payload bytes (in a reply the
// first is the status), the checksum, two zeros. On the line it goes as its
// first three bytes, the length as two bytes, the payload and the checksum.
// The checksum is the sum of every byte after the mark, inverted, low 7 bits.
//
// What the module sends is cut into frames by the monitor thread: replies
// go into the communication buffer's reply slot, which keeps only a reply
// to the request being waited for; anything else becomes data records
// (16: the module is there, 18: a channel value), each announced to the
// application thread by mail 539.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using HEcgFrame = std::array<uint8_t, 16>;

namespace EcgFrame {
constexpr uint8_t kMark = 0xCC, kExpectReply = 0x10, kNoReply = 0x00, kNoReplyToo = 0x02, kReply = 1;
constexpr size_t kFlags = 1, kCommand = 2, kLength = 4, kPayload = 8, kChecksum = 13, kMaxPayload = 5;
// Reply status: 0 success, 1..3 the module's errors, 4 no reply.
constexpr int32_t kNoAnswer = 4;
// Commands.
constexpr uint8_t kChannelByte = 0, kChannelValue = 1, kWindow = 4, kSourceMode = 6, kChannelSetting = 7,
                  kVersion = 65, kFirmwareCommand = 66, kFirmwareBlock = 67;
// A line frame: the first three bytes, the length as two, payload, checksum.
constexpr size_t kWireHeader = 5;
// A firmware block goes to the line in pieces of this many bytes.
constexpr size_t kPiece = 512;

uint8_t Checksum(const uint8_t* bytes, size_t count);
HEcgFrame Make(uint8_t flags, uint8_t command, const uint8_t* payload, uint8_t length);
std::vector<uint8_t> ToWire(const HEcgFrame& frame);
// The frame of one whole line frame (kWireHeader + length + 1 bytes, length
// at most 5); false for another size or a checksum that does not hold.
bool FromWire(const uint8_t* bytes, size_t count, HEcgFrame& frame);
// The size of the line frame that starts with these bytes (at least the
// header), or 0 when they cannot start one or it would carry more than
// maxLength bytes after the header.
size_t WireSize(const uint8_t* bytes, size_t count, size_t maxLength = kMaxPayload);
// Cuts the whole line frames at the front of what arrived and hands each to
// the taker; a frame the taker refuses, and a byte that starts none, is
// passed over one byte at a time (the next mark may start a frame). What
// does not yet make a whole frame stays.
void Cut(std::vector<uint8_t>& arrived, size_t maxLength, const std::function<bool(const uint8_t*, size_t)>& take);
}  // namespace EcgFrame

// The line to the module: one piece of bytes at a time, as it is.
class HEcgModuleLink {
 public:
  virtual ~HEcgModuleLink() = default;
  virtual bool Transmit(const uint8_t* bytes, size_t count) = 0;
};

// A data record of the communication buffer: kind and value.
struct _ECG_COM_DATA {
  int32_t kind;
  int32_t value;
};

class HEcgComBuffer {
 public:
  static constexpr int32_t kPluggedRecord = 16, kChannelByteRecord = 17, kChannelValueRecord = 18,
                           kErrorRecord = 238;
  static constexpr int32_t kRecordMail = 539;
  static HEcgComBuffer& GetInstance();
  static void DestroyInstance();

  // The request about to be sent: a reply kept from an earlier request is
  // dropped and only a reply to this one (its mark and command, flag 1) is
  // kept from now on.
  void Expect(const HEcgFrame& request);
  // The reply to the request, copied into it; false when there is none.
  bool TakeReply(HEcgFrame& request);
  // As TakeReply, waiting for the reply at most the time; false at the end
  // of the wait, which forgets the request.
  bool WaitReply(HEcgFrame& request, int32_t timeoutUs);
  void ClearReply();
  void StoreReply(const HEcgFrame& reply);
  // A frame the module sent on its own.
  void OnPacket(const HEcgFrame& frame);
  // A whole line frame from the module: a reply or a packet; false when its
  // checksum does not hold.
  bool OnLineFrame(const uint8_t* bytes, size_t count);
  bool PopRecord(_ECG_COM_DATA& record);
  void Reset();
  void OnInterrupt() {}
  // Where the records are announced; the default posts mail 539 to the
  // application thread.
  using Announcer = void (*)();
  void SetAnnouncer(Announcer announcer) { m_announce = announcer; }

 private:
  bool Matches(const HEcgFrame& reply) const;
  void Append(int32_t kind, int32_t value);

  std::mutex m_lock;
  std::condition_variable m_arrived;
  HEcgFrame m_reply{};
  bool m_valid = false;
  bool m_waiting = false;
  uint8_t m_awaitedMark = 0, m_awaitedCommand = 0;
  bool m_firstPending = true;
  std::deque<_ECG_COM_DATA> m_records;
  Announcer m_announce = nullptr;
};

class HEcgDevice {
 public:
  // The result of a command: 0 success, 1..3 the module's status, 4 none.
  int32_t Send(HEcgFrame& frame, uint8_t record[3]);
  int32_t SendBlock(uint16_t length, uint8_t sequence, const uint8_t* data, uint8_t record[3]);
  bool SetPower(bool on);
  void SetLink(HEcgModuleLink* link) { m_link = link; }
  HEcgModuleLink* GetLink() const { return m_link; }
  std::atomic<uint32_t> replyTimeoutUs{50000};
  std::atomic<bool> powered{false};
  // The pause after each piece of a firmware block, in ticks of 10 ms.
  std::atomic<int32_t> piecePauseTicks{5};

 private:
  int32_t Reply(HEcgFrame& request, uint8_t record[3]);
  std::atomic<HEcgModuleLink*> m_link{nullptr};
};

class HEcgMonitor;
class CComPort;

class HEcgCtrl {
 public:
  static constexpr uint32_t kStatusRegister = 62, kPowerRegister = 55, kModeRegister = 0x37;
  static constexpr uint8_t kVersionCommand = EcgFrame::kVersion;
  static HEcgCtrl& GetInstance();
  static void DestroyInstance();

  // The monitor thread on the module's line (the configured ECG_MODULE_PORT,
  // or the simulated module on a pseudo-terminal), then the module's power
  // when it is plugged in; false when it is not.
  bool Start();
  void Stop();
  bool IsStarted() const { return m_monitor != nullptr; }
  // The board says a module is plugged in.
  bool IsPresent();
  // Plugged in, and a line to it.
  bool IsConnected() { return m_device.GetLink() && IsPresent(); }
  bool IsPowered() const { return m_device.powered; }

  // Operations that send nothing and answer false unless the module is in.
  bool ReadVersion(uint8_t record[3]);
  bool ApplySettings();
  bool ApplyMode();
  bool ResetMode();
  bool SetChannelValue(uint8_t channel, uint16_t value);
  bool SetChannelByte(uint8_t channel, uint8_t value);
  void SetWindowValue(uint32_t value);
  // Switched on, the module is asked for its version every 50 ms until it
  // answers or 0.5 s have passed; the result is the switch's.
  bool SetPower(bool on);
  void SetReplyTimeout(int32_t microseconds) { m_device.replyTimeoutUs = static_cast<uint32_t>(microseconds); }
  int32_t GetReplyTimeout() const { return static_cast<int32_t>(m_device.replyTimeoutUs.load()); }
  bool SendFirmwareCommand(uint8_t code, const uint8_t data[4], uint8_t record[3]);
  bool SendFirmwareBlock(uint16_t length, uint8_t sequence, const uint8_t* data, uint8_t record[3]);
  bool ConfigureSource(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return false; }

  // The firmware download's names: a command with its loader's reply byte
  // and a block of the image; true when the module answered.
  bool SendCommand(uint8_t code, const uint8_t parameters[4], uint8_t& reply);
  bool SendPacket(uint16_t length, uint8_t number, const uint8_t* data, uint8_t& reply);
  bool SetUpdateMode(int32_t mode);

  // Where the module is; null: none. Start installs its own line.
  void SetLink(HEcgModuleLink* link) { m_device.SetLink(link); }
  HEcgDevice& Device() { return m_device; }
  uint32_t GetWindowValue() const { return m_window; }
  // The pause after each piece of a firmware block (the tests take 0).
  void SetPiecePause(int32_t ticks) { m_device.piecePauseTicks = ticks; }

 private:
  HEcgCtrl() = default;
  ~HEcgCtrl();
  int32_t Command(uint8_t flags, uint8_t command, std::initializer_list<uint8_t> payload, uint8_t record[3] = nullptr);

  HEcgDevice m_device;
  std::unique_ptr<CComPort> m_port;
  std::unique_ptr<HEcgModuleLink> m_portLink;
  std::unique_ptr<HEcgMonitor> m_monitor;
  uint32_t m_window = 0;
  uint8_t m_modeA = 0, m_modeB = 2, m_channel0 = 10, m_channel1 = 10;
  int32_t m_mode = 0;
};
