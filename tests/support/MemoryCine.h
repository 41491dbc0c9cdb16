#pragma once
// A channel (kind, index) of the engine's cine device kept in memory that
// the caller owns: block becomes capacity frames of frameSize bytes.
#include <cstdint>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"

inline bool CreateMemoryCine(std::vector<uint8_t>& block, int32_t kind, int32_t index, int32_t frameSize,
                             int32_t capacity) {
  block.assign(static_cast<size_t>(frameSize) * static_cast<size_t>(capacity), 0);
  HRealCinePartitionDesc d;
  d.kind = static_cast<uint8_t>(kind);
  d.index = static_cast<uint8_t>(index);
  d.storage = CINE_STORAGE_MEMORY;
  d.totalBytes = static_cast<int64_t>(block.size());
  d.frameSize = frameSize;
  d.block = block.data();
  return HRealCineDevice::GetInstance().CreatePartition(d);
}
