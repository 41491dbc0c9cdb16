#pragma once
// The multi-function board's driver face: a file of byte-wide control
// registers (audio, LCD reset and level, the ARM update handshake, adapter
// status, version bytes), the power-board channel and the keyboard channel,
// each reached by one driver request. Without a board the simulated one
// answers: a register file that keeps what is written and acknowledges the
// ARM update handshake, and channels that keep what is sent.
#include <cstdint>
#include <mutex>
#include <vector>

#include "zivudid/application/periapp/driver/HBoardDriver.h"

// The board's requests.
enum HMultiFunRequest : uint32_t {
  MFB_POWER_WRITE = 0x8000a005,
  MFB_POWER_RESET = 0x8000a009,
  MFB_POWER_EVENT_UNREGISTER = 0x8000a015,
  MFB_POWER_BAUD = 0x8000a025,
  MFB_KEYBOARD_WRITE = 0x8000a045,
  MFB_POWER_READ = 0x80006002,
  MFB_REG_READ = 0x80006402,
  MFB_INT_STATUS_READ = 0x80006422,
  MFB_REG_WRITE = 0x8000a405,
  MFB_INT_EVENT_REGISTER = 0x8000a419,
  MFB_INT_EVENT_UNREGISTER = 0x8000a41d,
};

// Register 14: bit 0 asks for the ARM update, bit 4 is the board's yes.
constexpr uint32_t MFB_ARM_REGISTER = 14;
constexpr uint8_t MFB_ARM_REQUEST = 0x01;
constexpr uint8_t MFB_ARM_ACK = 0x10;
// A channel request carries at most this many bytes.
constexpr uint32_t MFB_PIECE_BYTES = 16;

class HSimMultiFunBoard : public HBoardDriver {
 public:
  int32_t Submit(uint32_t code, const void* in, uint32_t inBytes, void* out, uint32_t outBytes,
                 HBoardRequest& request) override;
  void Cancel(HBoardRequest&) override {}

  uint8_t Register(uint32_t reg);
  void SetRegister(uint32_t reg, uint8_t value);
  // Bytes the power board is to send, read by the power channel's reads.
  void QueuePowerBytes(const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> PowerSent();
  uint32_t PowerBaud();

 private:
  std::mutex m_lock;
  uint8_t m_registers[256] = {};
  std::vector<uint8_t> m_powerSent, m_powerPending, m_keyboardSent;
  uint32_t m_powerBaud = 115200;
};
