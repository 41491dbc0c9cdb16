#pragma once
// The ECG module's firmware ("ECG"): the payload collected, then downloaded
// into the module through the ECG control: a start command with the length
// (answered 1), the packet count (3), the image in numbered packets of 4096
// bytes (3 each) and the image's CRC-32 (6).
//
// The ECG control is here in the form the download needs: command and data
// frames (CC 10, the kind, the bytes, a 7-bit checksum) to the module's
// link and its one-byte replies. A module is connected when the board says
// so (register 0x3E, bit 0 clear) and a link to it is installed.
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "zivudid/component/UpdateFrame/HUpdaters.h"

// The link to the module: one frame out, the reply byte of the same kind back.
class HEcgModuleLink {
 public:
  virtual ~HEcgModuleLink() = default;
  virtual bool Exchange(const std::vector<uint8_t>& frame, int32_t timeoutUs, uint8_t& reply) = 0;
  // A query whose reply is a status and a three-byte record; a link that
  // knows none answers nothing.
  virtual bool Query(const std::vector<uint8_t>&, int32_t, uint8_t& status, uint8_t record[3]) {
    status = 4;
    record[0] = record[1] = record[2] = 0;
    return false;
  }
};

class HEcgCtrl {
 public:
  static constexpr uint32_t kStatusRegister = 0x3E, kModeRegister = 0x37;
  static HEcgCtrl& GetInstance();
  bool IsConnected();
  bool SetUpdateMode(int32_t mode);
  void SetReplyTimeout(int32_t microseconds) { m_timeoutUs = microseconds; }
  int32_t GetReplyTimeout() const { return m_timeoutUs; }
  bool SendCommand(uint8_t code, const uint8_t parameters[4], uint8_t& reply);
  bool SendPacket(uint16_t length, uint8_t number, const uint8_t* data, uint8_t& reply);
  // The module's version record (command 65); false when the module is not
  // connected or its status is not 0.
  bool ReadVersion(uint8_t record[3]);
  static constexpr uint8_t kVersionCommand = 65;
  // The module's power switch, a request of the multi-function board; only
  // while the module is connected. Switched on, the module is asked for its
  // version every 50 ms until it answers or 0.5 s have passed; the result
  // is the switch's. The powered flag follows the switch's successes.
  bool SetPower(bool on);
  bool IsPowered() const { return m_powered; }
  static constexpr uint32_t kPowerRegister = 55;
  // Where the module is; null: none.
  void SetLink(HEcgModuleLink* link) { m_link = link; }

  static uint8_t Checksum(const uint8_t* bytes, size_t count);

 private:
  std::atomic<HEcgModuleLink*> m_link{nullptr};
  std::atomic<int32_t> m_timeoutUs{50000};
  std::atomic<bool> m_powered{false};
  int32_t m_mode = 0;
};
// Installs the control's connection test for the ECG file checker.
void InstallEcgConnectionQuery();

class HEcgUpdate : public HImageBufferUpdate {
 public:
  static constexpr uint32_t kPacket = 4096, kMaxPackets = 256;
  int32_t Finish() override;
  // 0 downloaded, 1 no module, 2 failed.
  int32_t ProgramModule(const uint8_t* image, uint32_t length);
  bool SendPacketCount(uint16_t count);
  bool SendPackets(const uint8_t* image, uint32_t length, uint16_t count);
  bool SendCrc(uint32_t crc);
  // The pause after each packet, in ticks of 10 ms (the tests take 0).
  static void SetPacketPause(int32_t ticks);
};
HUpdate* CreateEcgUpdate();

// A simulated ECG module on the far end of the link: it checks each frame's
// checksum and answers the download as the module's loader does, keeping
// the image it was sent.
class HSimEcgModule : public HEcgModuleLink {
 public:
  bool Exchange(const std::vector<uint8_t>& frame, int32_t timeoutUs, uint8_t& reply) override;
  std::vector<uint8_t> Image() const { return m_image; }
  bool Written() const { return m_written; }
  // Numbers and lengths of the packets received, in order.
  std::vector<std::pair<uint8_t, uint16_t>> Packets() const { return m_packets; }
  uint16_t AnnouncedPackets() const { return m_count; }
  // The reply to the start command (1 accepts).
  void SetStartReply(uint8_t reply) { m_startReply = reply; }
  int32_t Commands() const { return m_commands; }
  bool Query(const std::vector<uint8_t>& frame, int32_t timeoutUs, uint8_t& status, uint8_t record[3]) override;
  void SetVersion(uint8_t b0, uint8_t b1, uint8_t b2) { m_version[0] = b0, m_version[1] = b1, m_version[2] = b2; }
  int32_t VersionQueries() const { return m_versionQueries; }
  // Whether the module has power (asked at each frame); without it, an
  // unpowered module answers nothing. Unset: always powered.
  void SetPowerSource(std::function<bool()> powered) { m_powered = std::move(powered); }

 private:
  bool Awake() const { return !m_powered || m_powered(); }
  std::function<bool()> m_powered;
  uint8_t m_version[3] = {0x12, 0x35, 0x21};
  int32_t m_versionQueries = 0;
  std::vector<uint8_t> m_image;
  std::vector<std::pair<uint8_t, uint16_t>> m_packets;
  uint32_t m_length = 0;
  uint16_t m_count = 0;
  uint8_t m_startReply = 1;
  bool m_written = false;
  int32_t m_commands = 0;
};
