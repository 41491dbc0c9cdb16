#include "zivudid/application/periapp/driver/HBoardDevices.h"

#include <algorithm>
#include <cstring>

#include "pal/HMonotonicClock.h"
#include "pal/HPALFactory.h"
#include "zivudid/application/periapp/serial/HSerialPort.h"
#include "zivudid/peripheral/file/HByteOrder.h"

const HGuid kMultiFunBoardClass = {0x452c0200, 0x2cf9, 0x4d90, {0xb2, 0xaa, 0x27, 0x92, 0x94, 0x1e, 0x10, 0x60}};

// ---------------------------------------------------------------- DSP board

HDspPci& HDspPci::Instance() {
  static HDspPci board;
  return board;
}

bool HDspPci::Open() {
  m_open = m_present;
  return m_open;
}

bool HDspPci::Close() {
  m_open = false;
  return true;
}

bool HDspPci::ReadReg(uint32_t address, void* buffer, uint32_t size) {
  if (!buffer || !m_open) return false;
  std::memset(buffer, 0, size);
  auto it = m_registers.find(address);
  if (it != m_registers.end()) std::memcpy(buffer, it->second.data(), std::min<size_t>(size, it->second.size()));
  return true;
}

bool HDspPci::WriteReg(uint32_t address, const void* buffer, uint32_t size) {
  if (!buffer || !m_open) return false;
  const auto* p = static_cast<const uint8_t*>(buffer);
  m_registers[address].assign(p, p + size);
  return true;
}

// ---------------------------------------------------------------- multi-function board

HMultiFunDev& HMultiFunDev::Instance() {
  static HMultiFunDev board;
  return board;
}

HMultiFunDev::HMultiFunDev() { m_simulated.BindNamedEvents(&m_powerEvent, &m_keyboardEvent); }

HMultiFunDev::~HMultiFunDev() = default;

int32_t HMultiFunDev::WaitChannelEvents(HOperationSystem::HMailbox* messages) {
  HOperationSystem::HWaitable* objects[] = {m_powerEvent.GetWaitable(), m_keyboardEvent.GetWaitable(),
                                            messages ? messages->GetWaitable() : nullptr};
  const int32_t count = messages ? 3 : 2;
  int32_t signalled = -1;
  if (HOperationSystem::WaitForObjects(objects, count, false, HOperationSystem::PAL_WAIT_FOREVER, &signalled) !=
      HOperationSystem::PAL_OK)
    return -1;
  return signalled;
}

void HMultiFunDev::SetKeyboardReceiver(LineReceiver receiver) {
  // The reader thread calls the receiver: it is stopped before it changes.
  bool wasOpen = m_keyboardLine != nullptr;
  CloseKeyboardLine();
  m_receiver = std::move(receiver);
  if (wasOpen && m_receiver) OpenKeyboardLine();
}

bool HMultiFunDev::OpenKeyboardLine() {
  if (m_keyboardLine && m_keyboardLine->IsOpen()) return true;
  int32_t error = 0;
  HDeviceInfoSet set(kMultiFunBoardClass, &error);
  HDeviceInterfacePath path(set, 0, &error);
  if (error != kDeviceErrorNone) return false;
  auto line = std::make_unique<CComPort>(0, 0, 0, path.GetPath());
  CComPort* raw = line.get();
  // The reader hands each chunk on as it came and keeps nothing itself.
  line->SetDataNotice([this, raw](int32_t) {
    uint8_t chunk[256];
    int32_t n = 0;
    uint8_t b;
    while (raw->ReceiveRing().Pop(b)) {
      chunk[n++] = b;
      if (n == static_cast<int32_t>(sizeof chunk)) {
        if (m_receiver) m_receiver(chunk, n);
        n = 0;
      }
    }
    if (n && m_receiver) m_receiver(chunk, n);
  });
  if (!line->Open(HSerialConfig{})) return false;
  m_keyboardLine = std::move(line);
  return true;
}

void HMultiFunDev::CloseKeyboardLine() { m_keyboardLine.reset(); }

bool HMultiFunDev::SerialWrite(const uint8_t* buffer, int32_t length, uint32_t* result) {
  if (result) *result = 0;
  if (!buffer || length <= 0 || !OpenKeyboardLine()) return false;
  int32_t queued = 0;
  while (queued < length && m_keyboardLine->SendRing().Push(buffer[queued])) ++queued;
  m_keyboardLine->Send();
  if (result) *result = static_cast<uint32_t>(queued);
  return queued == length;
}

bool HMultiFunDev::SetKeyboardLineBaud(uint32_t baud) {
  if (!OpenKeyboardLine()) return false;
  HSerialConfig config;
  config.baudRate = baud;
  return m_keyboardLine->SetBaudRate(config);
}

// ---------------------------------------------------------------- board registers and channels

namespace {
constexpr uint32_t kRegAdapter = 7, kRegVersion = 2, kRegAudio = 8, kRegLcdReset = 13, kReg48 = 48, kRegFlag = 61,
                   kRegLevel = 75, kRegVersionLow = 51;
constexpr uint8_t kAdapterPresent = 0x04;
constexpr uint32_t kMaxLevel = 20;
constexpr int32_t kArmPolls = 20;
constexpr int32_t kArmStartPauseMs = 100;
constexpr int32_t kArmStopPauseMs = 1;
constexpr int32_t kPiecePauseMs = 1;

void SleepBoardMs(int32_t ms) { HOperationSystem::GetMonotonicClock().SleepMs(ms); }
}  // namespace

void HMultiFunDev::SetDriver(HBoardDriver* driver) {
  m_driver = driver ? driver : &m_simulated;
  m_open = false;
}

bool HMultiFunDev::Open() {
  if (!m_open) m_open = m_driver != nullptr;
  return m_open;
}

bool HMultiFunDev::Request(uint32_t code, const void* in, uint32_t inBytes, void* out, uint32_t outBytes,
                           uint32_t* transferred) {
  // A failed open does not stop the request: it fails on its own.
  Open();
  if (transferred) *transferred = 0;
  return m_open && BoardRequest(m_driver, code, in, inBytes, out, outBytes, m_timeoutMs, transferred);
}

bool HMultiFunDev::ReadReg(uint32_t reg, uint8_t* value) {
  if (!value) return false;
  uint8_t in[4];
  PutLE32(in, reg);
  uint8_t byte = 0;
  const bool ok = Request(MFB_REG_READ, in, sizeof in, &byte, 1);
  *value = ok ? byte : 0;
  return ok;
}

bool HMultiFunDev::WriteReg(uint32_t reg, uint32_t value) {
  uint8_t in[8];
  PutLE32(in, reg);
  PutLE32(in + 4, value);
  return Request(MFB_REG_WRITE, in, sizeof in, nullptr, 0);
}

bool HMultiFunDev::ReadInterruptStatus(uint8_t* value) {
  if (!value) return false;
  uint8_t byte = 0;
  const bool ok = Request(MFB_INT_STATUS_READ, nullptr, 0, &byte, 1);
  *value = ok ? byte : 0;
  return ok;
}

bool HMultiFunDev::ReadBits(uint32_t reg, uint8_t mask, bool* set) {
  uint8_t byte = 0;
  const bool ok = ReadReg(reg, &byte);
  if (set) *set = (byte & mask) != 0;
  return ok;
}

bool HMultiFunDev::GetAdapterStatus(bool* present) { return ReadBits(kRegAdapter, kAdapterPresent, present); }

bool HMultiFunDev::ReadVersionByte(uint8_t* value) { return ReadReg(kRegVersion, value); }

bool HMultiFunDev::ReadVersionWord(uint32_t* value) {
  uint32_t word = 0;
  bool ok = true;
  for (uint32_t i = 0; i < 4; ++i) {
    uint8_t byte = 0;
    ok = ReadReg(kRegVersionLow + i, &byte) && ok;
    word |= static_cast<uint32_t>(byte) << (8 * i);
  }
  if (value) *value = ok ? word : 0;
  return ok;
}

bool HMultiFunDev::ReadRecord(uint32_t index, uint32_t* value) {
  uint8_t record[12];
  PutLE32(record, index);
  PutLE32(record + 4, 1);
  PutLE32(record + 8, 0);
  uint8_t answer[12] = {};
  const bool ok = Request(MFB_RECORD_READ, record, sizeof record, answer, sizeof answer);
  if (value) *value = ok ? GetLE32(answer + 8) : 0;
  return ok;
}

bool HMultiFunDev::ReadFlag61(bool* set) { return ReadBits(kRegFlag, 0xFF, set); }

bool HMultiFunDev::SetAudio(bool on) { return WriteReg(kRegAudio, on ? 1 : 0); }

bool HMultiFunDev::WriteReg48(uint32_t value) { return WriteReg(kReg48, value); }

bool HMultiFunDev::SetLevel75(uint32_t level) {
  if ((level & 0xFF) > kMaxLevel) return false;
  return WriteReg(kRegLevel, level);
}

bool HMultiFunDev::PulseLcdResetA() {
  const bool first = WriteReg(kRegLcdReset, 3);
  SleepBoardMs(1);
  return WriteReg(kRegLcdReset, 2) && first;
}

bool HMultiFunDev::PulseLcdResetB() {
  const bool first = WriteReg(kRegLcdReset, 1);
  SleepBoardMs(1);
  return WriteReg(kRegLcdReset, 0) && first;
}

bool HMultiFunDev::WaitArm(bool set, int32_t pauseMs) {
  for (int32_t i = 0; i < kArmPolls; ++i) {
    SleepBoardMs(pauseMs);
    uint8_t byte = 0;
    if (ReadReg(MFB_ARM_REGISTER, &byte) && ((byte & MFB_ARM_ACK) != 0) == set) return true;
  }
  return false;
}

bool HMultiFunDev::StartArmUpdate() {
  uint8_t byte = 0;
  if (!ReadReg(MFB_ARM_REGISTER, &byte)) return false;
  if (byte & MFB_ARM_ACK) return true;
  if (!WriteReg(MFB_ARM_REGISTER, byte | MFB_ARM_REQUEST)) return false;
  return WaitArm(true, kArmStartPauseMs);
}

bool HMultiFunDev::StopArmUpdate() {
  uint8_t byte = 0;
  if (!ReadReg(MFB_ARM_REGISTER, &byte)) return false;
  if (!(byte & MFB_ARM_ACK)) return true;
  if (!WriteReg(MFB_ARM_REGISTER, byte & static_cast<uint8_t>(~MFB_ARM_REQUEST))) return false;
  return WaitArm(false, kArmStopPauseMs);
}

bool HMultiFunDev::RegisterInterruptEvent() {
  uint8_t in[4] = {};
  if (!Request(MFB_INT_EVENT_REGISTER, in, sizeof in, nullptr, 0)) return false;
  m_interruptRegistered = true;
  return true;
}

bool HMultiFunDev::UnregisterInterruptEvent() {
  if (!Request(MFB_INT_EVENT_UNREGISTER, nullptr, 0, nullptr, 0)) return false;
  m_interruptRegistered = false;
  return true;
}

bool HMultiFunDev::SetPowerBaud(uint32_t baud) {
  uint8_t in[4];
  PutLE32(in, baud);
  return Request(MFB_POWER_BAUD, in, sizeof in, nullptr, 0);
}

bool HMultiFunDev::ResetPowerChannel() { return Request(MFB_POWER_RESET, nullptr, 0, nullptr, 0); }

bool HMultiFunDev::ReadPowerChannel(uint8_t* buffer, uint32_t size, uint32_t* count) {
  if (count) *count = 0;
  if (!buffer) return false;
  return Request(MFB_POWER_READ, nullptr, 0, buffer, size, count);
}

bool HMultiFunDev::WritePieces(uint32_t code, const uint8_t* data, uint32_t length, uint32_t* written) {
  uint32_t sent = 0;
  const uint32_t whole = length / MFB_PIECE_BYTES;
  uint32_t n = 0;
  for (uint32_t i = 0; i < whole; ++i) {
    Request(code, data + i * MFB_PIECE_BYTES, MFB_PIECE_BYTES, nullptr, 0, &n);
    sent += n;
    SleepBoardMs(kPiecePauseMs);
  }
  Request(code, data + whole * MFB_PIECE_BYTES, length % MFB_PIECE_BYTES, nullptr, 0, &n);
  sent += n;
  if (written) *written = sent;
  return true;
}

bool HMultiFunDev::WritePowerChannel(const uint8_t* data, uint32_t length, uint32_t* written) {
  if (written) *written = 0;
  if (!data || length == 0) return false;
  return WritePieces(MFB_POWER_WRITE, data, length, written);
}

bool HMultiFunDev::WriteKeyboardChannel(const uint8_t* data, uint32_t length, uint32_t* written) {
  if (data && length > 0) WritePieces(MFB_KEYBOARD_WRITE, data, length, nullptr);
  if (written) *written = length;
  return true;
}
