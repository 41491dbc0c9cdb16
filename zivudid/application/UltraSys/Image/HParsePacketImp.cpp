/*
 * Routes one received block to the processor of its mode: Parse decodes the header, refuses a
 * block that claims more than arrived, dumps it and switches on the mode byte. Paired modes such
 * as 4 and 8 share one processor and one lock, so two threads can parse different kinds of package
 * at once. ResetProcessors and the setters take the same locks one at a time and never hold two
 * together.
 */
#include "zivudid/application/UltraSys/Image/HParsePacketImp.h"

#include <new>

#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"

HParsePacketImp::HParsePacketImp()
    : m_bc(std::make_unique<HBCPackProc>(0)),
      m_d(std::make_unique<HPwPackProc>()),
      m_m(std::make_unique<HMPackProc>(2)),
      m_4d(std::make_unique<H4DPackProc>()),
      m_ecg(std::make_unique<HEcgPackProc>(4)),
      m_buffer(AllocateZeroedBytes(kBufferBytes)) {
  // A failed allocation becomes an exception here, so GetBuffer of a constructed parser always has
  // kBufferBytes behind it.
  if (!m_buffer) throw std::bad_alloc();
}

HParsePacketImp::~HParsePacketImp() = default;

// Call with LockOf(mode) held, since the detector lives inside a processor and ResetProcessors may
// delete m_d. Volume and unknown modes give null, so their bad packages are dropped without being
// counted.
HPackageLostDetect* HParsePacketImp::DetectorOf(uint8_t mode) {
  switch (mode) {
    case 1:
    case 2: return &m_bc->Lost();
    case 4:
    case 8: return &m_m->Lost();
    case 16:
    case 32: return m_d ? &m_d->Lost() : nullptr;
    case 64: return m_ecg ? &m_ecg->Lost() : nullptr;
    default: return nullptr;
  }
}

// Must pair the modes as the switch in Parse does. Unknown modes share the volume lock, so a bad
// header can be handled whatever mode it names.
std::mutex& HParsePacketImp::LockOf(uint8_t mode) {
  switch (mode) {
    case 1:
    case 2: return m_bcLock;
    case 4:
    case 8: return m_mLock;
    case 16:
    case 32: return m_dLock;
    case 64: return m_ecgLock;
    default: return m_4dLock;
  }
}

// For B and colour packages the result is the processor's own, which is also false while a colour
// pair waits for its other half. For the other modes true says only that the package was not
// turned away here.
bool HParsePacketImp::Parse(uint8_t* block, int32_t length, intptr_t second, intptr_t third) {
  ++HFeImgParam::GetInstance().m_nPacketCount;
  if (!block || length < PACKAGE_HEADER_BYTES) return false;
  // 0x80 and 0x81 are modes 128 and 129 of the switch below. The byte is changed in the caller's
  // block before decoding, so the dump holds the new value too.
  if (g_bModeVolume) block[4] = 0x80;
  else if (g_bModeLiveVolume) block[4] = 0x81;
  const HPackageHeader h = HPackageHeader::Decode(block);
  // The header's payload must have arrived whole: a package claiming more
  // than came, or more than a buffer holds, is thrown away and counted lost.
  const int64_t claimed = h.PayloadBytes() + PACKAGE_HEADER_BYTES;
  if (claimed > length || claimed > kBufferBytes) {
    std::lock_guard<std::mutex> guard(LockOf(h.mode));
    if (HPackageLostDetect* lost = DetectorOf(h.mode)) lost->CountBad(h.number);
    return false;
  }
  // Fits, as claimed is no larger than length here. Bytes that arrived beyond the claimed size are
  // neither dumped nor parsed.
  const auto packageBytes = static_cast<int32_t>(claimed);
  {
    std::lock_guard<std::mutex> guard(m_dumpLock);
    m_dump.Dump(block, packageBytes, h.mode);
  }
  auto* pre = reinterpret_cast<HBcPreProcessor*>(second);
  switch (h.mode) {
    case 1:
    case 2: {
      if (!g_bModeB) return false;
      std::lock_guard<std::mutex> guard(m_bcLock);
      return m_bc->ProcessPackage(block, packageBytes, pre, h.number);
    }
    case 4:
    case 8: {
      std::lock_guard<std::mutex> guard(m_mLock);
      m_m->ProcessPackage(block, packageBytes, h.number);
      return true;
    }
    case 16:
    case 32: {
      if (!g_bModePw && !g_bModeCw) return false;
      std::lock_guard<std::mutex> guard(m_dLock);
      // This processor and the ECG one take the payload alone with the number passed beside it;
      // the others are given the whole package.
      if (m_d) m_d->ProcessPackage(block + PACKAGE_HEADER_BYTES, packageBytes - PACKAGE_HEADER_BYTES, h.number);
      return true;
    }
    case 64: {
      std::lock_guard<std::mutex> guard(m_ecgLock);
      if (m_ecg) m_ecg->ProcessPackage(block + PACKAGE_HEADER_BYTES, packageBytes - PACKAGE_HEADER_BYTES, h.number);
      return true;
    }
    case 128:
    case 129: {
      std::lock_guard<std::mutex> guard(m_4dLock);
      if (m_4d) m_4d->Process(block, packageBytes, reinterpret_cast<HVolumeSink*>(third), pre);
      m_flag = false;
      return true;
    }
    default:
      return true;
  }
}

void HParsePacketImp::ResetProcessors() {
  {
    std::lock_guard<std::mutex> guard(m_bcLock);
    m_bc->Reset();
  }
  {
    std::lock_guard<std::mutex> guard(m_mLock);
    m_m->Reset();
  }
  {
    std::lock_guard<std::mutex> guard(m_ecgLock);
    if (m_ecg) m_ecg->Reset();
  }
  // The Zivudid processor is replaced under its lock, so that no parse uses
  // the one being deleted.
  std::lock_guard<std::mutex> guard(m_dLock);
  // Which class serves modes 16 and 32 is decided only here, after the constructor's HPwPackProc,
  // so a change of g_bModeCw takes effect at the next reset.
  m_d.reset();
  if (g_bModeCw) m_d = std::make_unique<HCwPackProc>();
  else m_d = std::make_unique<HPwPackProc>();
  m_d->Reset();
}

void HParsePacketImp::SetDump(bool on) {
  std::lock_guard<std::mutex> guard(m_dumpLock);
  m_dump.SetEnabled(on);
}

void HParsePacketImp::SetEcgLoopCounter(void* counter) {
  std::lock_guard<std::mutex> guard(m_ecgLock);
  if (m_ecg) m_ecg->SetLoopCounter(static_cast<HEcgLoopCounter*>(counter));
}

int32_t HParsePacketImp::OnZivudidCommand(uint32_t message, int32_t kind, intptr_t value) {
  if (kind == 4 || kind == 5) {
    std::lock_guard<std::mutex> guard(m_dLock);
    return m_d ? m_d->OnCommand(message, kind, value) : 0;
  }
  return kind == 6 ? 1 : 0;
}
