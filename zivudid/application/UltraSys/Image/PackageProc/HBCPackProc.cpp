/*
 * Turns B and colour packages into tagged frames for the pre-processor. In colour imaging Process
 * keeps state between calls: it stores one half, waits for the other, then passes on both as one
 * block. Otherwise each package is complete in itself and is cut into its frames at once. A frame
 * the pre-processor accepts as complete releases the 2-D thread's semaphore.
 */
#include "zivudid/application/UltraSys/Image/PackageProc/HBCPackProc.h"

#include <cstring>
#include <new>

#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/component/ultrasys/src/algorithm/thread/HImgThreads.h"
#include "zivudid/peripheral/file/HByteOrder.h"

HBCPackProc::HBCPackProc(int32_t) : HPackProc(0), m_combine(AllocateZeroedBytes(2 * static_cast<size_t>(kHalfBytes))) {
  if (!m_combine) throw std::bad_alloc();
}

// Forgets a waiting half, so that a B package from before the reset is not joined to a colour
// package from after it.
void HBCPackProc::Reset() {
  HPackProc::Reset();
  m_bArrived = m_cArrived = false;
  m_spare = 0;
  m_capture = 0;
}

bool HBCPackProc::ProcessPackage(const uint8_t* package, int32_t length, HBcPreProcessor* pre, uint32_t) {
  return Process(package, length, pre);
}

namespace {
// A triggered frame says in its second byte (the first line's high number
// byte) which ECG trigger it answers; anything else is no trigger.
uint8_t TriggerOf(const uint8_t* frame, int64_t bytes) {
  if (bytes < 2) return 0;
  return frame[1] == 1 || frame[1] == 2 ? frame[1] : 0;
}
}  // namespace

bool HBCPackProc::Process(const uint8_t* package, int32_t length, HBcPreProcessor* pre) {
  if (!package || length < PACKAGE_HEADER_BYTES) return false;
  const HPackageHeader h = HPackageHeader::Decode(package);
  const uint8_t* payload = package + PACKAGE_HEADER_BYTES;
  const int64_t payloadBytes = length - PACKAGE_HEADER_BYTES;
  const int32_t n = h.frames ? h.frames : 1;
  const int64_t blockBytes = 4LL * h.blockLength;
  HFrameTag tag;
  tag.packageByte = static_cast<uint8_t>(h.number);
  bool result = false;
  if (g_bModeC) {
    // Each half is at most 2 MiB, and holds no more than arrived.
    if (blockBytes > kHalfBytes || blockBytes > payloadBytes) {
      m_lost.CountBad(h.number);
      return false;
    }
    if (h.mode == 2) {
      std::memcpy(m_combine.get() + kHalfBytes, payload, static_cast<size_t>(blockBytes));
      m_cBytes = static_cast<int32_t>(blockBytes);
      m_cArrived = true;
    } else {
      // B data is placed to end exactly where the colour half begins, which makes the two
      // contiguous without another copy. With 1000 bytes of B data m_start is 2097152 - 1000 =
      // 2096152, and 600 bytes of colour then make a block of 1600 bytes from there.
      m_start = kHalfBytes - blockBytes;
      std::memcpy(m_combine.get() + m_start, payload, static_cast<size_t>(blockBytes));
      m_bBytes = static_cast<int32_t>(blockBytes);
      m_bArrived = true;
    }
    // The halves may come in either order. A second package of the same kind overwrites the one
    // waiting.
    if (!(m_bArrived && m_cArrived)) return false;
    m_bArrived = m_cArrived = false;
    // The frame number comes from the package that completed the pair.
    tag.frameNumber = UnwrapRaw(h.counter);
    tag.combined = 1;
    tag.trigger = TriggerOf(m_combine.get() + m_start, m_bBytes);
    result = pre && pre->Process(m_combine.get() + m_start, m_bBytes + m_cBytes, tag);
  } else {
    // Frames of one block length each, all inside the package.
    if (blockBytes <= 0 || blockBytes * n > payloadBytes) {
      m_lost.CountBad(h.number);
      return false;
    }
    const HFeImgParam& fe = HFeImgParam::GetInstance();
    for (int32_t f = 0; f < n; ++f) {
      const uint8_t* frame = payload + blockBytes * f;
      if (fe.m_bZoom.load()) {
        // Zoomed: the smaller counter of the first and the second-last line.
        const int32_t lineBytes = 2 * (fe.m_Bc.BDotInRect + 4);
        const int64_t at = static_cast<int64_t>(fe.m_Bc.BLineCount - 2) * lineBytes + 2;
        uint32_t a = DecodeFrameCounter(GetLE32(frame + 2));
        // With fewer than two lines, or a line count larger than the block holds, the first line's
        // counter serves alone.
        uint32_t b = at >= 0 && at + 4 <= blockBytes ? DecodeFrameCounter(GetLE32(frame + at)) : a;
        tag.frameNumber = Unwrap(a < b ? a : b);
      } else {
        tag.frameNumber = UnwrapRaw(h.counter);
      }
      tag.trigger = TriggerOf(frame, blockBytes);
      result = ProcessFrame(frame, static_cast<int32_t>(blockBytes), tag, pre);
    }
  }
  if (result) ReleaseSImgThreadSem();
  return result;
}

// Reached only outside colour imaging, as a combined block goes straight to the pre-processor.
// LinesReady is called only for a completed frame.
bool HBCPackProc::ProcessFrame(const uint8_t* frame, int32_t length, HFrameTag& tag, HBcPreProcessor* pre) {
  if (!pre || !pre->Process(frame, length, tag)) return false;
  if (g_bModeAM) {
    HRealImgCmd::GetInstance().LinesReady(0, nullptr);
    m_capture = 0;
  }
  return true;
}
