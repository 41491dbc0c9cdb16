#pragma once
// The multi-function board's driver face: a file of byte-wide control
// registers (audio, LCD reset and level, the ARM update handshake, adapter
// status, version bytes), the power-board channel and the keyboard channel,
// each reached by one driver request. Without a board the simulated one
// answers: a register file that keeps what is written and acknowledges the
// ARM update handshake, and channels that keep what is sent.
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "pal/HEvent.h"
#include "zivudid/application/periapp/driver/HBoardDriver.h"
#include "zivudid/application/periapp/driver/HSimSpiFlash.h"

struct HGuid;

// The board's requests.
enum HMultiFunRequest : uint32_t {
  MFB_POWER_WRITE = 0x8000a005,
  MFB_POWER_RESET = 0x8000a009,
  MFB_POWER_EVENT_UNREGISTER = 0x8000a015,
  MFB_POWER_BAUD = 0x8000a025,
  MFB_KEYBOARD_WRITE = 0x8000a045,
  MFB_POWER_READ = 0x80006002,
  // A record {index, count, value} of 32-bit words; the board fills in the
  // value of the numbered word (the board's version words).
  MFB_RECORD_READ = 0x8000601D,
  MFB_REG_READ = 0x80006402,
  MFB_INT_STATUS_READ = 0x80006422,
  MFB_REG_WRITE = 0x8000a405,
  MFB_INT_EVENT_REGISTER = 0x8000a419,
  MFB_INT_EVENT_UNREGISTER = 0x8000a41d,
  // The start-up link hands the board its channel events with these.
  MFB_POWER_EVENT_REGISTER = 0x8000a011,
  MFB_KEYBOARD_EVENT_REGISTER = 0x8000a051,
};

// Register 14: bit 0 asks for the ARM update, bit 4 is the board's yes.
constexpr uint32_t MFB_ARM_REGISTER = 14;
constexpr uint8_t MFB_ARM_REQUEST = 0x01;
constexpr uint8_t MFB_ARM_ACK = 0x10;
// Register 61 is 1 while the board holds a display controller firmware
// update not yet put in; the simulated board clears it when the host gives
// its flash claim (66) back.
constexpr uint32_t MFB_LCD_UPDATE_PENDING = 61;
// The built-in display's mode (0 or 1).
constexpr uint32_t MFB_LCD_MODE = 94;
// A channel request carries at most this many bytes.
constexpr uint32_t MFB_PIECE_BYTES = 16;
// The byte-wide port to the board's configuration flash: the byte received
// (35), the byte to send (37, writing clocks it), the port's status (39:
// 0x40 ready to send, 0x80 a byte received; writing 0 clears the latter),
// the chip select pair (5 then 0xF8 selects, 1 then 0xF8 deselects) and the
// host's claim on the flash (66).
enum HMultiFunFlashPort : uint32_t {
  MFB_FLASH_RECEIVE = 35,
  MFB_FLASH_SEND = 37,
  MFB_FLASH_SETUP = 38,
  MFB_FLASH_STATUS = 39,
  MFB_FLASH_SELECT_A = 40,
  MFB_FLASH_SELECT_B = 41,
  MFB_FLASH_SETUP_2 = 42,
  MFB_FLASH_SETUP_3 = 43,
  MFB_FLASH_HOST = 66,
};

class HSimMultiFunBoard : public HBoardDriver {
 public:
  // Register 62's bit 0 is set while no ECG module is plugged in; the
  // simulated module plugs itself in.
  static constexpr uint32_t kEcgStatusRegister = 62;
  HSimMultiFunBoard() { m_registers[kEcgStatusRegister] = 1; }
  int32_t Submit(uint32_t code, const void* in, uint32_t inBytes, void* out, uint32_t outBytes,
                 HBoardRequest& request) override;
  void Cancel(HBoardRequest&) override {}

  uint8_t Register(uint32_t reg);
  void SetRegister(uint32_t reg, uint8_t value);
  // The word a record read of that index answers (0 when never set).
  void SetRecordWord(uint32_t index, uint32_t value);
  // Every register write in order: register and value.
  std::vector<std::pair<uint32_t, uint8_t>> RegisterWrites();
  // Bytes the power board is to send, read by the power channel's reads;
  // the power channel's events are set.
  void QueuePowerBytes(const std::vector<uint8_t>& bytes);
  // Something came in on the keyboard channel: its events are set.
  void SignalKeyboardChannel();
  std::vector<uint8_t> PowerSent();
  uint32_t PowerBaud();
  // The events the board's driver finds by their names (the device's own
  // channel events); those handed over by request come on top.
  void BindNamedEvents(HOperationSystem::HEvent* power, HOperationSystem::HEvent* keyboard);
  // The configuration flash behind the port registers.
  HSimSpiFlashChip& FlashChip();

 private:
  // The port registers' own answers; false for a register of the file.
  uint8_t ReadPortRegister(uint32_t reg);
  bool WritePortRegister(uint32_t reg, uint8_t value);
  std::mutex m_lock;
  HSimSpiFlashChip m_flash{0x100000, 0x13};
  uint8_t m_portByte = 0xFF;
  bool m_portReceived = false;
  std::map<uint32_t, uint32_t> m_records;
  uint8_t m_registers[256] = {};
  std::vector<std::pair<uint32_t, uint8_t>> m_writes;
  std::vector<uint8_t> m_powerSent, m_powerPending, m_keyboardSent;
  uint32_t m_powerBaud = 115200;
  // Named and handed-over events of each channel.
  HOperationSystem::HEvent* m_namedPower = nullptr;
  HOperationSystem::HEvent* m_namedKeyboard = nullptr;
  HOperationSystem::HEvent* m_handedPower = nullptr;
  HOperationSystem::HEvent* m_handedKeyboard = nullptr;
  HOperationSystem::HEvent* m_handedInterrupt = nullptr;
};

// The board as application start-up and exit reach it: opened with its
// three events handed to the driver, a register written, closed. It talks
// to the same driver as the board device.
class HMultiFunBoard {
 public:
  static HMultiFunBoard& Instance();
  // True when open already; false when no board of the class is there.
  bool Open(const HGuid& interfaceClass, bool overlapped);
  // Opens the board's class first when it is closed.
  bool WriteReg(uint32_t reg, uint32_t value);
  void Close();
  bool IsOpen() const { return m_driver != nullptr; }
  HOperationSystem::HEvent& InterruptEvent() { return m_interrupt; }
  HOperationSystem::HEvent& PowerEvent() { return m_power; }
  HOperationSystem::HEvent& KeyboardEvent() { return m_keyboard; }

 private:
  HMultiFunBoard() = default;
  void HandOverEvents();

  HBoardDriver* m_driver = nullptr;
  HOperationSystem::HEvent m_interrupt{false, true};
  HOperationSystem::HEvent m_power{false, true};
  HOperationSystem::HEvent m_keyboard{false, true};
};

// Start-up's pulse on register 6; exit closes the link.
void StartMultiFunBoard();
void StopMultiFunBoard();
