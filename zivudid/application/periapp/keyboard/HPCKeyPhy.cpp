/*
 * Splits the panel's incoming chunks two ways: each byte goes into the receive ring for the
 * protocol port, and a small state machine picks complete slider frames out of the same chunk. The
 * sliders and the auxiliary queue have a lock each, so their readers may run on other threads.
 * Data is stored first and signalled afterwards.
 */
#include "zivudid/application/periapp/keyboard/HPCKeyPhy.h"

#include <algorithm>
#include <cstring>

#include "src/kernel/HInterrupt.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/periapp/keyboard/HPortNotify.h"

std::atomic<bool> KeyDeviceBusy{false};

namespace {
// The full slider frame: AA, 04, 04, length 08 00, then the 8 positions.
enum ScanState { kIdle, kStart, kCommand, kSub, kLengthLow, kAfterFrame };
}  // namespace

HPCKeyPhy& HPCKeyPhy::Instance() {
  static HPCKeyPhy port;
  return port;
}

HPCKeyPhy::HPCKeyPhy() : HGeneralPort(0, 0, 0) {
  KeyDeviceBusy.store(false);
  std::fill(std::begin(m_sliders), std::end(m_sliders), kSliderRest);
  // The callback holds this object's address, so the destructor has to take it back.
  HMultiFunDev::Instance().SetKeyboardReceiver(
      [this](const uint8_t* bytes, int32_t count) { DeliverAux(bytes, count); });
}

HPCKeyPhy::~HPCKeyPhy() { HMultiFunDev::Instance().SetKeyboardReceiver(nullptr); }

void HPCKeyPhy::OnReceive(const uint8_t* bytes, int32_t count) {
  if (!bytes || count <= 0) return;
  for (int32_t i = 0; i < count; ++i)
    if (!ReceiveRing().Push(bytes[i])) break;
  // Each chunk is scanned by itself: a slider frame cut by the chunk's end
  // is not latched (the protocol still sees it whole through the ring).
  const int32_t n = std::min(count, kScanCapacity - 1);
  int state = kIdle;
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t b = bytes[i];
    // AA restarts the match in any header position. Position bytes never reach this test, since a
    // latched frame is skipped as a whole.
    if (b == 0xAA) {
      state = kStart;
      continue;
    }
    switch (state) {
      case kStart: state = b == 0x04 ? kCommand : kIdle; break;
      case kCommand: state = b == 0x04 ? kSub : kIdle; break;
      case kSub: state = b == 0x08 ? kLengthLow : kIdle; break;
      case kLengthLow:
        if (b != 0x00) {
          state = kIdle;
          break;
        }
        // A complete frame takes 13 bytes. With AA at 0 the length ends at i = 4, so n = 13 leaves
        // exactly 8 positions, while n = 12 leaves 7 and ends the scan.
        if (n - (i + 1) < PANEL_SLIDERS) {
          i = n;
          break;
        }
        {
          HOperationSystem::HLockGuard g(m_stateLock);
          std::memcpy(m_sliders, bytes + i + 1, PANEL_SLIDERS);
        }
        i += PANEL_SLIDERS;
        state = kAfterFrame;
        break;
      default: state = kIdle; break;
    }
  }
  // Comes after the ring and the sliders are filled, so whoever is notified finds the chunk's data
  // in place.
  NotifyPortData(0);
  m_received.Set();
}

void HPCKeyPhy::GetSliderState(uint8_t out[PANEL_SLIDERS]) {
  HOperationSystem::HLockGuard g(m_stateLock);
  std::memcpy(out, m_sliders, PANEL_SLIDERS);
}

void HPCKeyPhy::ResetSliderState() {
  HOperationSystem::HLockGuard g(m_stateLock);
  std::fill(std::begin(m_sliders), std::end(m_sliders), kSliderRest);
}

int32_t HPCKeyPhy::WriteGuarded(const uint8_t* bytes, int32_t count) {
  // Looked at once, before the write; a command already being written is not cut short when the
  // flag goes up.
  if (KeyDeviceBusy.load()) return 0;
  return m_writer.Write(bytes, count);
}

int32_t HPCKeyPhy::WriteRaw(const uint8_t* bytes, int32_t count) { return m_writer.Write(bytes, count); }

void HPCKeyPhy::DeliverAux(const uint8_t* bytes, int32_t count) {
  {
    HOperationSystem::HLockGuard g(m_auxLock);
    for (int32_t i = 0; i < count && !m_aux.IsFull(); ++i) m_aux.Push(bytes[i]);
  }
  RaiseInterrupt(KEY_PORT_AUX_LINE);
}

int32_t HPCKeyPhy::DrainAux(uint8_t* out, int32_t capacity) {
  HOperationSystem::HLockGuard g(m_auxLock);
  int32_t copied = 0;
  uint8_t b;
  // Popping goes on past capacity, so what does not fit in out is discarded and the queue ends up
  // empty.
  while (m_aux.Pop(b))
    if (out && copied < capacity) out[copied++] = b;
  return copied;
}
