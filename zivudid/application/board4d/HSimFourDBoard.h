#pragma once
// The simulated 4D board: where no board's tty is configured it stands at
// the far end of a pseudo-terminal that becomes the 4D board's line, so
// that the installation has its 4D board on simulated hardware too. It
// takes the frames the PC sends (the command frame, the recovery packets)
// and the firmware transfer: the start packet, then the image packet with
// its flash address, its length in four 7-bit groups, the firmware and its
// CRC-32 with every byte's high bit cleared. A transfer whose CRC matches
// is acknowledged (AA 08 04, one byte: 6); one that does not stays
// unanswered, as the board does.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "zivudid/application/periapp/serial/HSimSerialDevice.h"

class HSimFourDBoard : public HSimSerialDevice {
 public:
  // The largest firmware the board's flash takes.
  static constexpr uint32_t kMaxFirmware = 0x100000;

  static HSimFourDBoard& Instance();
  ~HSimFourDBoard() override;

  // The frames the PC sent other than the image packet, whole, in order.
  std::vector<std::vector<uint8_t>> Received();
  // The firmware of the last image packet and whether its CRC matched.
  std::vector<uint8_t> Firmware();
  bool FirmwareAccepted();
  void Clear();

 private:
  HSimFourDBoard() = default;
  void OnBytes(const uint8_t* bytes, size_t count) override;

  std::mutex m_lock;
  std::vector<uint8_t> m_partial;
  std::vector<std::vector<uint8_t>> m_received;
  std::vector<uint8_t> m_firmware;
  bool m_accepted = false;
};

// The 4D board's line in slot 11 where the present devices gave it none:
// the tty "FOUR_D_BOARD_PORT" in the environment configuration names, else
// the simulated board's pseudo-terminal; "none" there (in any case) stands
// for a machine without the board, and the slot stays empty. True when the
// slot has its line.
inline constexpr const char* kNoFourDBoard = "none";
bool EnsureFourDBoardChannel();
