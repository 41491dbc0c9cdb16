/*
 * Answers board requests from memory, and holds the start-up link that sends its own requests to
 * the driver the board device has. Submit decodes each request under the lock, changes register,
 * channel or flash state, and finishes the request before it returns, so none stays pending.
 * Register requests pass a port filter first, because some registers stand for the serial flash
 * rather than for stored bytes. Events are kept as bare pointers and must outlive their use here.
 */
#include "zivudid/application/periapp/driver/HMultiFunBoard.h"

#include <algorithm>
#include <cstring>

#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
constexpr uint32_t kStartRegister = 6;
constexpr int32_t kRequestMs = 2000;

// Copied with memcpy because a request's bytes needn't be aligned for a pointer; a missing or
// short record gives null.
HOperationSystem::HEvent* EventOf(const void* in, uint32_t inBytes) {
  HOperationSystem::HEvent* event = nullptr;
  if (in && inBytes >= sizeof event) std::memcpy(&event, in, sizeof event);
  return event;
}

void SetEach(std::initializer_list<HOperationSystem::HEvent*> events) {
  for (HOperationSystem::HEvent* e : events)
    if (e) e->Set();
}
}  // namespace

int32_t HSimMultiFunBoard::Submit(uint32_t code, const void* in, uint32_t inBytes, void* out, uint32_t outBytes,
                                  HBoardRequest& request) {
  const auto* input = static_cast<const uint8_t*>(in);
  auto* output = static_cast<uint8_t*>(out);
  bool ok = true;
  uint32_t transferred = 0;
  {
    // The lock's block ends before Finish, so a waiter wakes with the board's lock already free.
    std::lock_guard<std::mutex> g(m_lock);
    switch (code) {
      case MFB_REG_READ:
        ok = inBytes >= 4 && outBytes >= 1 && output;
        if (ok) output[0] = ReadPortRegister(GetLE32(input) & 0xFF);
        transferred = 1;
        break;
      case MFB_RECORD_READ:
        ok = inBytes >= 12 && outBytes >= 12 && output;
        if (!ok) break;
        std::memcpy(output, input, 12);
        // An index never set is created here as 0. The record's first two words are echoed ahead
        // of the value.
        PutLE32(output + 8, m_records[GetLE32(input)]);
        transferred = 12;
        break;
      case MFB_REG_WRITE: {
        ok = inBytes >= 8;
        if (!ok) break;
        const uint32_t reg = GetLE32(input) & 0xFF;
        // Only the low byte counts. In the handshake register bit 4 follows bit 0: writing 0x01
        // stores 0x11, writing 0x10 stores 0x00.
        auto value = static_cast<uint8_t>(GetLE32(input + 4));
        // The board's side of the update handshake answers at once.
        if (reg == MFB_ARM_REGISTER)
          value = static_cast<uint8_t>((value & ~MFB_ARM_ACK) | ((value & MFB_ARM_REQUEST) ? MFB_ARM_ACK : 0));
        // The pending display update is taken once the host has had the flash.
        if (reg == MFB_FLASH_HOST && value == 0 && m_registers[MFB_FLASH_HOST] != 0)
          m_registers[MFB_LCD_UPDATE_PENDING] = 0;
        // Stored after the claim check, which needs the old value, and for port registers too,
        // since the chip select looks up register 40 later.
        m_registers[reg] = value;
        // The flash port's bytes are too many to keep a record of.
        if (!WritePortRegister(reg, value)) m_writes.emplace_back(reg, value);
        break;
      }
      // The events come as their addresses, a pointer-sized word.
      case MFB_POWER_EVENT_REGISTER:
        // A record that is too short or holds null drops the event handed over earlier and fails
        // the request.
        m_handedPower = EventOf(input, inBytes);
        ok = m_handedPower != nullptr;
        break;
      case MFB_KEYBOARD_EVENT_REGISTER:
        m_handedKeyboard = EventOf(input, inBytes);
        ok = m_handedKeyboard != nullptr;
        break;
      case MFB_INT_EVENT_REGISTER:
        if (inBytes >= sizeof(HOperationSystem::HEvent*)) m_handedInterrupt = EventOf(input, inBytes);
        break;
      case MFB_INT_STATUS_READ:
        ok = outBytes >= 1 && output;
        if (ok) output[0] = 0;
        transferred = 1;
        break;
      case MFB_POWER_WRITE:
      case MFB_KEYBOARD_WRITE: {
        // A piece goes in whole or not at all: 17 bytes fail and none is kept.
        ok = inBytes <= MFB_PIECE_BYTES;
        if (!ok) break;
        std::vector<uint8_t>& sent = code == MFB_POWER_WRITE ? m_powerSent : m_keyboardSent;
        if (input) sent.insert(sent.end(), input, input + inBytes);
        transferred = inBytes;
        break;
      }
      case MFB_POWER_READ: {
        ok = output != nullptr;
        if (!ok) break;
        // With 5 bytes queued and room for 16, 5 go out and leave the queue; an empty queue
        // succeeds with a count of 0.
        const size_t n = std::min<size_t>(outBytes, m_powerPending.size());
        std::copy_n(m_powerPending.begin(), n, output);
        m_powerPending.erase(m_powerPending.begin(), m_powerPending.begin() + static_cast<std::ptrdiff_t>(n));
        transferred = static_cast<uint32_t>(n);
        break;
      }
      case MFB_POWER_BAUD:
        ok = inBytes >= 4;
        if (ok) m_powerBaud = GetLE32(input);
        break;
      case MFB_POWER_RESET:
      case MFB_POWER_EVENT_UNREGISTER:
      case MFB_INT_EVENT_UNREGISTER:
        break;
      default:
        ok = false;
        break;
    }
  }
  request.Finish(ok, ok ? transferred : 0);
  return BOARD_DONE;
}

uint8_t HSimMultiFunBoard::ReadPortRegister(uint32_t reg) {
  // Always ready to send, since an exchange is complete within the write itself; 0x40 becomes 0xC0
  // while a received byte waits.
  if (reg == MFB_FLASH_STATUS) return static_cast<uint8_t>(0x40 | (m_portReceived ? 0x80 : 0));
  if (reg == MFB_FLASH_RECEIVE) {
    // Reading clears the received flag but keeps the byte, so a second read gives the same byte
    // again.
    m_portReceived = false;
    return m_portByte;
  }
  return m_registers[reg];
}

bool HSimMultiFunBoard::WritePortRegister(uint32_t reg, uint8_t value) {
  // Registers 35 to 43 belong to the port and stay out of the write record; the flash claim, 66,
  // is outside the range and is recorded.
  if (reg < MFB_FLASH_RECEIVE || reg > 43) return false;
  if (reg == MFB_FLASH_SEND) {
    m_portByte = m_flash.Exchange(value);
    m_portReceived = true;
  } else if (reg == MFB_FLASH_STATUS && value == 0) {
    m_portReceived = false;
  } else if (reg == MFB_FLASH_SELECT_B && value == 0xF8) {
    // The write of 0xF8 acts on what register 40 holds by then, so 40 must be written first;
    // values other than 5 and 1 change nothing.
    if (m_registers[MFB_FLASH_SELECT_A] == 5) m_flash.Select(true);
    if (m_registers[MFB_FLASH_SELECT_A] == 1) m_flash.Select(false);
  }
  return true;
}

HSimSpiFlashChip& HSimMultiFunBoard::FlashChip() { return m_flash; }

void HSimMultiFunBoard::SetRecordWord(uint32_t index, uint32_t value) {
  std::lock_guard<std::mutex> g(m_lock);
  m_records[index] = value;
}

// Gives the stored byte, not the port's answer: for 39 that is the last value written, not the
// live status.
uint8_t HSimMultiFunBoard::Register(uint32_t reg) {
  std::lock_guard<std::mutex> g(m_lock);
  return m_registers[reg & 0xFF];
}

void HSimMultiFunBoard::SetRegister(uint32_t reg, uint8_t value) {
  std::lock_guard<std::mutex> g(m_lock);
  m_registers[reg & 0xFF] = value;
}

std::vector<std::pair<uint32_t, uint8_t>> HSimMultiFunBoard::RegisterWrites() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_writes;
}

void HSimMultiFunBoard::QueuePowerBytes(const std::vector<uint8_t>& bytes) {
  std::lock_guard<std::mutex> g(m_lock);
  m_powerPending.insert(m_powerPending.end(), bytes.begin(), bytes.end());
  // Set once the bytes are queued and under the same lock, so a woken reader finds them.
  SetEach({m_namedPower, m_handedPower});
}

void HSimMultiFunBoard::SignalKeyboardChannel() {
  std::lock_guard<std::mutex> g(m_lock);
  SetEach({m_namedKeyboard, m_handedKeyboard});
}

void HSimMultiFunBoard::BindNamedEvents(HOperationSystem::HEvent* power, HOperationSystem::HEvent* keyboard) {
  std::lock_guard<std::mutex> g(m_lock);
  m_namedPower = power;
  m_namedKeyboard = keyboard;
}

std::vector<uint8_t> HSimMultiFunBoard::PowerSent() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_powerSent;
}

uint32_t HSimMultiFunBoard::PowerBaud() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_powerBaud;
}

// ---------------------------------------------------------------- start-up link

HMultiFunBoard& HMultiFunBoard::Instance() {
  static HMultiFunBoard board;
  return board;
}

bool HMultiFunBoard::Open(const HGuid& interfaceClass, bool) {
  if (m_driver) return true;
  // The board's driver serves its own class only; there is no device file
  // to open on this host.
  if (!(interfaceClass == kMultiFunBoardClass)) return false;
  // The pointer is taken once: a driver set on the board device later is used here only after
  // Close and a new Open.
  m_driver = HMultiFunDev::Instance().GetDriver();
  if (!m_driver) return false;
  HandOverEvents();
  return true;
}

void HMultiFunBoard::HandOverEvents() {
  // Each request's input is the address of the pointer, so the record's bytes are the event's
  // address, as EventOf reads it.
  const struct {
    uint32_t code;
    HOperationSystem::HEvent* event;
  } handed[] = {{MFB_INT_EVENT_REGISTER, &m_interrupt},
                {MFB_POWER_EVENT_REGISTER, &m_power},
                {MFB_KEYBOARD_EVENT_REGISTER, &m_keyboard}};
  // What the driver makes of them is its own affair: the results are not looked at.
  for (const auto& h : handed)
    BoardRequest(m_driver, h.code, &h.event, sizeof h.event, nullptr, 0, kRequestMs);
}

bool HMultiFunBoard::WriteReg(uint32_t reg, uint32_t value) {
  if (!m_driver && !Open(kMultiFunBoardClass, true)) return false;
  uint8_t in[8];
  // Both words are little-endian: register 6 with value 1 is 06 00 00 00 01 00 00 00.
  PutLE32(in, reg);
  PutLE32(in + 4, value);
  return BoardRequest(m_driver, MFB_REG_WRITE, in, sizeof in, nullptr, 0, kRequestMs);
}

void HMultiFunBoard::Close() { m_driver = nullptr; }

void StartMultiFunBoard() {
  HMultiFunBoard& board = HMultiFunBoard::Instance();
  // The result can be ignored: WriteReg tries to open a closed link itself and returns false when
  // there is still no driver.
  board.Open(kMultiFunBoardClass, true);
  board.WriteReg(kStartRegister, 1);
  board.WriteReg(kStartRegister, 0);
}

void StopMultiFunBoard() { HMultiFunBoard::Instance().Close(); }
