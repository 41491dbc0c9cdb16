#pragma once
// What the package processors hand their decoded data to: the B/C
// pre-processor, which assembles each 2-D frame and puts it into the cine
// memory of kind 12 of the current 2-D image, the volume sink and the ECG
// cycle counter. (The pre-processing algorithms proper come with the image
// processing; these keep the data moving and in order.)
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "zivudid/application/UltraSys/Image/PreProc/HImgPreProcAlgm.h"
#include "zivudid/component/ultrasys/src/algorithm/HReadLastCine.h"

// The 16-byte frame tag built for every 2-D frame.
struct HFrameTag {
  int32_t frameNumber = 0;
  uint8_t packageByte = 0;
  uint16_t position = 0;
  uint8_t positionBit15 = 0;
  uint8_t positionBit14 = 0;
  uint8_t liveVolume = 0;
  uint8_t combined = 0;
  // The ECG trigger the frame was acquired at (1 or 2; 0: untriggered).
  uint8_t trigger = 0;
  int32_t volumeWord = 0;
  void Encode(uint8_t* out) const;
};

constexpr int32_t FRAME_HEADER_BYTES = 32;
constexpr int32_t LINE_BYTES = 512;

class HBcPreProcessor {
 public:
  virtual ~HBcPreProcessor() = default;
  // data holds length bytes: the B lines, then in colour imaging the colour
  // lines. The frame algorithm completes a copy of them in place; true when
  // a frame was completed and stored.
  virtual bool Process(const uint8_t* data, int32_t length, const HFrameTag& tag);
  HPreProcAlgmHolder& Holder() { return m_holder; }
  // Frames stored by every B/C pre-processor of the process; the wait ends
  // when there are at least n, or after timeoutMs (false then).
  static int64_t FramesStoredTotal();
  static bool WaitFramesStored(int64_t n, int32_t timeoutMs);

 private:
  HPreProcAlgmHolder m_holder;
  // The packages of one frame group, each after its header's room.
  std::vector<uint8_t> m_group;
};

class HVolumeSink {
 public:
  virtual ~HVolumeSink() = default;
  virtual void Take(const uint8_t* subFrame, int32_t length, const HFrameTag& tag) { ++m_taken; }
  int64_t Taken() const { return m_taken; }

 private:
  int64_t m_taken = 0;
};

