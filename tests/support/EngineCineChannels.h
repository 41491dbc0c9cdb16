#pragma once
// Channels of the engine's own cine device (B unless told), filled with frames whose
// headers carry the given stamps (the mark byte: the stamp's low byte).
// Every channel made here goes when the object goes.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "support/MemoryCine.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/peripheral/file/HByteOrder.h"

class EngineCineChannels {
 public:
  static constexpr int32_t kFrameBytes = 64;
  ~EngineCineChannels() { HRealCineDevice::GetInstance().RemovePartition(-1, -1); }
  void Add(uint8_t index, int32_t capacity, const std::vector<uint32_t>& stamps, int32_t kind = CINE_KIND_2D) {
    m_blocks.emplace_back();
    ASSERT_TRUE(CreateMemoryCine(m_blocks.back(), kind, index, kFrameBytes, capacity));
    HCineMemoryAccess cine(kind, index);
    for (uint32_t s : stamps) {
      std::vector<uint8_t> frame(kFrameBytes, static_cast<uint8_t>(s));
      PutLE32(frame.data(), s);
      ASSERT_TRUE(cine->WriteFrame(frame.data(), kFrameBytes, -1));
    }
  }

 private:
  std::vector<std::vector<uint8_t>> m_blocks;
};
