#include "zivudid/application/periapp/driver/HBoardDevices.h"

#include <algorithm>
#include <cstring>

#include "zivudid/application/periapp/serial/HSerialPort.h"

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

HMultiFunDev::~HMultiFunDev() = default;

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
