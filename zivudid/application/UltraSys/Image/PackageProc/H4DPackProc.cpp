/*
 * Splits a volume package into its sub-frames and tags each with the position read from its own
 * payload and the volume word of the package header.
 */
#include "zivudid/application/UltraSys/Image/PackageProc/H4DPackProc.h"

#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/thread/HImgThreads.h"
#include "zivudid/peripheral/file/HByteOrder.h"

bool H4DPackProc::Process(const uint8_t* package, int32_t length, HVolumeSink* sink, HBcPreProcessor* pre) {
  if (!package || length < PACKAGE_HEADER_BYTES) return false;
  const HPackageHeader h = HPackageHeader::Decode(package);
  const int32_t n = h.frames ? h.frames : 1;
  // Block lengths count 4-byte words: a blockLength of 300 puts sub-frame 2 at 2400 bytes past the
  // package header.
  const int64_t step = 4LL * h.blockLength;
  const bool live = g_bModeLiveVolume;
  bool completed = false;
  for (int32_t f = 0; f < n; ++f) {
    // Sub-frame f follows the package header at f block lengths; it is a
    // header, then its payload, and it lies inside the package.
    const int64_t at = PACKAGE_HEADER_BYTES + step * f;
    const int64_t room = length - at;
    // A single sub-frame with no block length takes all the bytes there are.
    const int64_t subBytes = n == 1 && step <= 0 ? room : step;
    // The 8 bytes past the sub-header cover the position word read below. Sub-frames before the
    // bad one have already been delivered and stay so.
    if (subBytes < PACKAGE_HEADER_BYTES + 8 || subBytes > room) {
      m_lost.CountBad(h.number);
      break;
    }
    const uint8_t* sub = package + at;
    const uint16_t position = GetLE16(sub + PACKAGE_HEADER_BYTES + 4);
    HFrameTag tag;
    // The low 14 bits are the position and the top two are flags: 0x8005 gives position 5, bit 15
    // set and bit 14 clear.
    tag.position = position & 0x3FFF;
    tag.positionBit15 = (position >> 15) & 1;
    tag.positionBit14 = (position >> 14) & 1;
    tag.volumeWord = h.volumeWord * 4;
    if (live) {
      tag.liveVolume = 1;
      if (pre && pre->Process(sub + PACKAGE_HEADER_BYTES, static_cast<int32_t>(subBytes - PACKAGE_HEADER_BYTES), tag))
        completed = true;
    }
    if (sink) sink->Take(sub, static_cast<int32_t>(subBytes), tag);
  }
  // Released once after the loop, however many sub-frames completed. Outside live volume completed
  // stays false, even though the sink got its data.
  if (live && completed) ReleaseSImgThreadSem();
  return completed;
}
