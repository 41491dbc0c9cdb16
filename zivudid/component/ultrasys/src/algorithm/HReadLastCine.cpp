/*
 * Copies frames out of a cine partition, or the frame copies a screen image shows, into a
 * retrospective part, and counts heart cycles against a target. Both readers size one scratch
 * buffer from the partition's frame size, fill it under a lock and push it to the HBackFile after
 * releasing that lock. Because the partition is locked anew for each frame, a writer can go on
 * between two reads, and a frame lost meanwhile fails the range test. The cycle counter keeps its
 * state in two atomics and ends the cine through HRealImgCmd.
 */
#include "zivudid/component/ultrasys/src/algorithm/HReadLastCine.h"

#include <algorithm>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HBackFile.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/component/ultrasys/src/algorithm/HScreenImg.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

// Reads one frame under the partition's lock; false when it is not held.
bool ReadHeld(HRealCinePartition* partition, uint8_t* destination, int32_t size, int32_t n) {
  partition->Lock();
  // The count is tested first because an empty file section still reports 0 as its last index, so
  // the range alone would let frame 0 through.
  const bool ok = partition->GetFrameCount() > 0 && n >= partition->GetFirstIndex() &&
                  n <= partition->GetLastIndex() && partition->ReadFrame(destination, size, n);
  partition->Unlock();
  return ok;
}

}  // namespace

int32_t HReadLastCine::Read(HRealCinePartition* partition, HBackFile* back, const HFrameRange& range,
                            const HFrameRange* volumes) {
  if (!partition || !back) return 0;
  const int32_t size = partition->GetFrameSize();
  if (size <= 0) return 0;
  std::vector<uint8_t> frame(static_cast<size_t>(size));
  const bool stamped = IsStampedCineKind(partition->GetKind()) && size >= 4;
  uint32_t newer = 0;
  for (int32_t n = range.last; n >= range.first; --n) {
    if (!ReadHeld(partition, frame.data(), size, n)) break;
    // A frame stamped after the newer one belongs to the live period before
    // it, and so does every older frame.
    const uint32_t stamp = stamped ? CineFrameStamp(frame.data()) : 0;
    // Example: frames 5 to 8 stamped 900, 950, 10, 20. Frames 8 and 7 are copied, then 950 > 10
    // ends the copy. The newest frame has nothing to be compared with, so it skips the test.
    if (stamped && n != range.last && stamp > newer) break;
    newer = stamp;
    if (!back->PushFrame(frame.data(), size, true, 0)) return 0;
    // Leaves before --n would overflow below the smallest int32.
    if (n == INT32_MIN) break;
  }
  ReadVolumes(partition, back, volumes);
  return back->GetPendingCount();
}

void HReadLastCine::ReadVolumes(HRealCinePartition* partition, HBackFile* back, const HFrameRange* volumes) {
  if (!partition || !back || !volumes) return;
  partition->Lock();
  if (HVolumeInfo* info = partition->GetVolumeInfo())
    for (int32_t j = volumes->first; j <= volumes->last && j >= 0 && j < info->GetCount(); ++j) {
      HImgDef::VolumeInfo v;
      info->Get(j, v);
      back->AddVolume(v);
    }
  partition->Unlock();
}

bool HReadScreenImg::Read(HRealCinePartition* partition, HBackFile* back, HScreenImg* screen, bool byNumber) {
  if (!partition || !back || !screen) return false;
  const int32_t size = partition->GetFrameSize();
  if (size <= 0) return true;
  std::vector<uint8_t> frame(static_cast<size_t>(size));
  if (byNumber) {
    std::vector<int32_t> numbers;
    // The numbers are copied out first, so this path never holds the screen's lock and the
    // partition's at once.
    screen->Lock();
    for (int32_t i = 0; i < screen->GetFrameNumberCount(); ++i) numbers.push_back(screen->GetFrameNumber(i));
    screen->Unlock();
    for (int32_t n : numbers)
      if (ReadHeld(partition, frame.data(), size, n)) back->PushFrame(frame.data(), size, false, 0);
    return true;
  }
  screen->Lock();
  const int32_t copies = screen->GetSlots();
  screen->Unlock();
  // The copies go into the part in the order they were acquired (the
  // stamp that opens each frame): the slots of a ring, or of two ECG
  // triggers, are not in time order, and review refuses stamps that go back.
  std::vector<std::vector<uint8_t>> shown;
  for (int32_t i = 0; i < copies; ++i) {
    screen->Lock();
    const bool copied = screen->CopyImage(frame.data(), size, i);
    screen->Unlock();
    if (copied) shown.push_back(frame);
  }
  // Equal stamps keep their slot order. Slots stamped 30, 10, 20 are pushed as 10, 20, 30.
  if (size >= 4)
    std::stable_sort(shown.begin(), shown.end(),
                     [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
                       return GetLE32(a.data()) < GetLE32(b.data());
                     });
  for (const std::vector<uint8_t>& f : shown) back->PushFrame(f.data(), size, false, 0);
  return true;
}

void HEcgLoopCounter::AddCycles(int32_t n) {
  const int32_t target = m_target.load();
  if (target <= 0) return;
  // With a target of 8 and one cycle per call, the third reports 37 (37.5 cut), the eighth 100,
  // and the ninth ends the cine.
  const int32_t counted = m_counted.fetch_add(n) + n;
  if (counted > target) {
    // Both are cleared before the call, so later cycles return at the target test above.
    m_counted = 0;
    m_target = 0;
    HRealImgCmd::GetInstance().FutureCine(1, false, 0, 0, 0, 0, 0);
    return;
  }
  if (HRealDevice* device = HRealDevice::GetInstance())
    device->ReportSaveStatus(3, static_cast<int32_t>(counted * 100.0 / target));
}
