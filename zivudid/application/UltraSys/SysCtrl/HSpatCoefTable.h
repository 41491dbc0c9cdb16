#pragma once
// The spatial-compounding tables of an area: for every frame, where each
// position of the compounded grid lies in that frame. Until the steered
// geometry is computed here, every frame maps each position onto itself
// with its full weight, so compounding leaves a frame as it was.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"

class HSpatCoefTable {
 public:
  HSpatCoefTable();
  virtual ~HSpatCoefTable() = default;

  void BuildSector(int32_t lineCount, int32_t area);
  void BuildLinear(int32_t lineCount, int32_t area);
  // Copies the frames the area's compounding record uses into the engine;
  // the caller holds the engine's lock.
  void Publish(int32_t area);

  const SpatCoefEntry& Entry(int32_t slot, int32_t line, int32_t sample) const {
    return m_entries[static_cast<std::size_t>(slot * SPAT_SLOT_ENTRIES + line * 512 + sample)];
  }

 private:
  void BuildIdentity(int32_t lineCount, int32_t area);
  std::vector<SpatCoefEntry> m_entries;
};
