/*
 * Copies each B/C package into a slot of a group buffer and has the holder's algorithm complete
 * that copy, so the caller's data stays untouched. When the algorithm reports a frame stored, a
 * counter shared by the whole process goes up under a lock and the threads waiting for a given
 * count are woken. The lock covers the counter alone, not the buffer or the holder.
 */
#include "zivudid/application/UltraSys/Image/PreProc/HPreProcessing.h"

#include <algorithm>
#include <cstring>

#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
std::mutex g_storedLock;
std::condition_variable g_storedChanged;
int64_t g_stored = 0;
}  // namespace

int64_t HBcPreProcessor::FramesStoredTotal() {
  std::lock_guard<std::mutex> guard(g_storedLock);
  return g_stored;
}

bool HBcPreProcessor::WaitFramesStored(int64_t n, int32_t timeoutMs) {
  std::unique_lock<std::mutex> guard(g_storedLock);
  // The predicate is tested before sleeping too, so a count already reached returns true at once.
  return g_storedChanged.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return g_stored >= n; });
}

void HFrameTag::Encode(uint8_t* out) const {
  std::memset(out, 0, 16);
  PutLE32(out, static_cast<uint32_t>(frameNumber));
  out[5] = packageByte;
  PutLE16(out + 6, position);
  out[8] = positionBit15;
  out[9] = positionBit14;
  out[10] = liveVolume;
  out[11] = combined;
  PutLE32(out + 12, static_cast<uint32_t>(volumeWord));
}

bool HBcPreProcessor::Process(const uint8_t* data, int32_t length, const HFrameTag& tag) {
  const HBcFePara& bc = HFeImgParam::GetInstance().m_Bc;
  // Only geometry the frame algorithms hold is taken.
  if (bc.BLineCount > PREPROC_MAX_LINES || bc.BDotInRect > LINE_BYTES || bc.CLineCount > PREPROC_MAX_LINES ||
      bc.CDotInRect > LINE_BYTES)
    return false;
  const int32_t bBytes = bc.BLineCount * LINE_BYTES;
  const int32_t cBytes = m_holder.Colour() ? bc.CLineCount * LINE_BYTES : 0;
  // A frame that does not hold its lines is no frame.
  if (!data || length < bBytes + cBytes) return false;
  const int32_t groupSize = bc.ScanMode == 1 ? std::clamp(bc.GroupSize, 1, PREPROC_DISPLAY_SLOTS) : 1;
  const size_t slotBytes = static_cast<size_t>(FRAME_HEADER_BYTES + bBytes);
  // The colour part is reserved once, behind the last slot; from an earlier slot it reaches into
  // the room of the next. Three slots of 128 B lines with 64 colour lines need 3 * 65568 + 32768 =
  // 229472 bytes.
  const size_t need = slotBytes * static_cast<size_t>(groupSize) + static_cast<size_t>(cBytes);
  if (m_group.size() < need) m_group.resize(need);
  const int32_t slot = std::clamp(m_holder.Algorithm().GroupCounter(), 0, groupSize - 1);
  uint8_t* frame = m_group.data() + slotBytes * static_cast<size_t>(slot) + FRAME_HEADER_BYTES;
  std::memcpy(frame, data, static_cast<size_t>(bBytes + cBytes));
  // The layout differs from Encode's: the trigger goes into byte 4 and liveVolume into byte 11.
  uint8_t record[PACKAGE_RECORD_BYTES] = {};
  PutLE32(record, static_cast<uint32_t>(tag.frameNumber));
  record[4] = tag.trigger;
  record[5] = tag.packageByte;
  record[8] = tag.positionBit15;
  record[9] = tag.positionBit14;
  record[11] = tag.liveVolume;
  PutLE32(record + 12, static_cast<uint32_t>(tag.volumeWord));
  if (!m_holder.PreProcess(frame, record)) return false;
  std::lock_guard<std::mutex> guard(g_storedLock);
  ++g_stored;
  g_storedChanged.notify_all();
  return true;
}
