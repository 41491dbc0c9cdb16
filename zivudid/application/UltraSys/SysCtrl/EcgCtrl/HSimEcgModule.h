#pragma once
// The simulated ECG module. It takes the line's bytes as they come (a
// firmware block in its pieces), checks each frame's checksum and answers
// as the module does: its version, the loader's replies to a download
// (which keeps the image it was sent), and the status of the other
// commands that ask for one; a frame whose checksum does not hold, and
// every frame while the module has no power, get no answer.
//
// HSimEcgModule stands on the control's link inside the program (its
// replies go straight into the communication buffer); HSimEcgPeer is the
// same module at the far end of a pseudo-terminal, where no module is
// configured, and is plugged in and out through the multi-function board.
#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HEcgCtrl.h"
#include "zivudid/application/periapp/serial/HSimSerialDevice.h"

class HSimEcgModule : public HEcgModuleLink {
 public:
  static constexpr uint32_t kPacket = 4096;
  // In the program: the replies of what the pieces complete are stored.
  bool Transmit(const uint8_t* bytes, size_t count) override;
  // The replies, as line frames, to the frames these bytes complete.
  std::vector<std::vector<uint8_t>> Take(const uint8_t* bytes, size_t count);

  std::vector<uint8_t> Image() const;
  bool Written() const;
  // Numbers and lengths of the packets received, in order.
  std::vector<std::pair<uint8_t, uint16_t>> Packets() const;
  uint16_t AnnouncedPackets() const;
  // The reply to the start command (1 accepts).
  void SetStartReply(uint8_t reply);
  int32_t Commands() const;
  void SetVersion(uint8_t b0, uint8_t b1, uint8_t b2);
  int32_t VersionQueries() const;
  // Whether the module has power (asked at each frame). Unset: always.
  void SetPowerSource(std::function<bool()> powered);
  // Every whole frame received, as it came on the line.
  std::vector<std::vector<uint8_t>> Frames() const;
  void ClearFrames();

 private:
  bool Awake() const { return !m_powered || m_powered(); }
  std::vector<uint8_t> Answer(const std::vector<uint8_t>& frame);
  std::vector<uint8_t> Loader(uint8_t code, const uint8_t* p);

  mutable std::mutex m_lock;
  std::function<bool()> m_powered;
  std::vector<uint8_t> m_partial;
  std::vector<std::vector<uint8_t>> m_frames;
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

class HSimEcgPeer : public HSimSerialDevice {
 public:
  static HSimEcgPeer& Instance();
  ~HSimEcgPeer() override;
  HSimEcgModule& Module() { return m_module; }
  // The module plugged in (or pulled out): the board's plug bit and its
  // interrupt. Powered by the board's switch.
  void Plug(bool in);
  // A channel value as the module reports it (command 1).
  bool SendChannelValue(uint8_t channel, uint16_t value);

 private:
  HSimEcgPeer();
  void OnBytes(const uint8_t* bytes, size_t count) override;
  HSimEcgModule m_module;
};
