/*
 * Supplies the state the package processors share: the header codec, the loss detector and the
 * frame-number unwrapping. A detector compares each package number with the last one, lists
 * missing numbers, adds to a running total and signals the device once until it is reset.
 */
#include "zivudid/application/UltraSys/Image/PackageProc/HPackProc.h"

#include <cstdio>
#include <cstring>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/component/ultrasys/src/algorithm/HModeNames.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealDevice.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
// The debug trace takes the lines and keeps none.
void DebugTrace(const char*) {}
}  // namespace

HPackageHeader HPackageHeader::Decode(const uint8_t* b) {
  HPackageHeader h;
  h.number = GetLE32(b);
  h.mode = b[4];
  h.payloadWords = GetLE32(b + 8);
  h.blockLength = static_cast<uint32_t>(b[12] | b[13] << 8 | b[14] << 16);
  h.frames = b[15];
  h.volumeWord = GetLE16(b + 16);
  h.counter = GetLE32(b + 20);
  return h;
}

// The header is cleared first, so bytes without a field go out as 0. Only the low 24 bits of
// blockLength are written.
void HPackageHeader::Encode(uint8_t* out) const {
  std::memset(out, 0, PACKAGE_HEADER_BYTES);
  PutLE32(out, number);
  out[4] = mode;
  PutLE32(out + 8, payloadWords);
  out[12] = static_cast<uint8_t>(blockLength);
  out[13] = static_cast<uint8_t>(blockLength >> 8);
  out[14] = static_cast<uint8_t>(blockLength >> 16);
  out[15] = frames;
  PutLE16(out + 16, volumeWord);
  PutLE32(out + 20, counter);
}

HPackageLostDetect::HPackageLostDetect(const char* kindName) : m_kindName(kindName) { Reset(); }

// The ten zeros are placeholders that ReportLost skips. The lost total is not cleared here.
void HPackageLostDetect::Reset() {
  m_last = 0;
  m_missing.assign(10, 0);
  m_signalled = false;
}

void HPackageLostDetect::Note(uint32_t number) {
  // The list is bounded: past the limit the oldest numbers give way; the
  // total keeps counting.
  if (m_missing.size() >= LOST_LIST_LIMIT) m_missing.erase(m_missing.begin());
  m_missing.push_back(number);
}

void HPackageLostDetect::Signal() {
  if (m_signalled) return;
  m_signalled = true;
  if (HRealDevice* d = HRealDevice::GetInstance()) d->ReportPackageLost();
}

bool HPackageLostDetect::Check(uint32_t n) {
  const uint32_t p = m_last;
  m_last = n;
  // A last number of 0 means there is nothing to compare with, as after Reset or ReportLost.
  if (p == 0) return false;
  // Only the low byte of the distance counts. A repeated number gives 0 and is no loss.
  const uint32_t step = (n - p) & 0xFF;
  if (step == 1 || step == 0) return false;
  // From 5 to 9 the step is 4 and g is 3: the list gets 6 and 8, the ends of the gap, while the
  // total grows by 3.
  const int32_t g = static_cast<int32_t>(step) - 1;
  if (g == 1) {
    Note(n - 1);
  } else {
    Note(p + 1);
    Note(n - 1);
  }
  m_lostTotal += g;
  Signal();
  char line[128];
  std::snprintf(line, sizeof line, "%s: %u\xB6\xAA\xC1\xCB\xA3\xAC\xB9\xB2%d\xB0\xFC", m_kindName.c_str(),
                p + 1, g);
  DebugTrace(line);
  return true;
}

void HPackageLostDetect::CountBad(uint32_t number) {
  Note(number);
  ++m_lostTotal;
  Signal();
}

void HPackageLostDetect::ReportLost() {
  for (uint32_t n : m_missing) {
    if (n == 0) continue;
    char line[96];
    std::snprintf(line, sizeof line, "%s package %u lost.\n", m_kindName.c_str(), n);
    DebugTrace(line);
  }
  m_missing.assign(10, 0);
  // Forgetting the last number lets the next package start a new sequence. The signal stays set
  // until Reset.
  m_last = 0;
}

// An index outside the name table uses the name at 0, though m_kindIndex keeps the value given.
HPackProc::HPackProc(int32_t kindIndex)
    : m_lost(g_PackProcModeNames[kindIndex >= 0 && kindIndex < PACK_PROC_MODE_COUNT ? kindIndex : 0]),
      m_kindIndex(kindIndex) {
  if (const char* dir = HEnvironmentConfig::Instance().GetValue("PresetTempDir"))
    m_path = std::string(dir) + g_PackProcModeNames[kindIndex >= 0 && kindIndex < PACK_PROC_MODE_COUNT ? kindIndex : 0];
}

// The wrap count and the last number are cleared together: with the old number kept, a counter
// that starts again would count as a wrap.
void HPackProc::Reset() {
  m_lost.Reset();
  m_wrap = 0;
  m_lastDecoded = 0;
}

// Any number lower than the one before counts as a wrap, so frame numbers must be passed in the
// order they were stamped. Equal numbers change nothing.
int32_t HPackProc::Unwrap(uint32_t decoded) {
  if (decoded < m_lastDecoded) ++m_wrap;
  m_lastDecoded = decoded;
  return static_cast<int32_t>(static_cast<uint32_t>(m_wrap) * 0x1FFFFFFu + decoded);
}
