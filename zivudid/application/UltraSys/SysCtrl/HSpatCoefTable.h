#pragma once
// The spatial-compounding tables of an area: for every frame, where each
// position of the compounded grid (the unsteered frame's lines and samples)
// lies in that frame's own lines and samples, with bilinear weights scaled
// so that the frames, each tapered at its edges and weighted by its frame
// weight, add up to one at every position.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"

class HSpatCoefTable {
 public:
  HSpatCoefTable();
  virtual ~HSpatCoefTable() = default;

  // Convex probes.
  void BuildSector(int32_t lineCount, int32_t area);
  // Linear probes.
  void BuildLinear(int32_t lineCount, int32_t area);
  // Copies the frames the area's compounding record uses into the engine;
  // the caller holds the engine's lock.
  void Publish(int32_t area);

  const SpatCoefEntry& Entry(int32_t slot, int32_t line, int32_t sample) const {
    return m_entries[Index(slot, line, sample)];
  }

 private:
  static constexpr int32_t kLines = 256, kSamples = 512;
  static std::size_t Index(int32_t slot, int32_t line, int32_t sample) {
    return static_cast<std::size_t>(slot * SPAT_SLOT_ENTRIES + line * kSamples + sample);
  }
  // What one build works from.
  struct Inputs {
    HBSpatCompPara para;  // angles, offsets and windows zero without compounding
    int32_t frames = 0;   // built
    int32_t lines = 0;    // N
    int32_t samples = 0;  // h
    int32_t normalised = 0;
  };
  Inputs Begin(int32_t lineCount, int32_t area);
  void BuildWindows(const Inputs& in);
  void SetEntry(const Inputs& in, int32_t s, int32_t i, int32_t j, double lineF, double sampleF);
  void Normalize(const Inputs& in);

  std::vector<SpatCoefEntry> m_entries;
  // Gains in units of 1/8192, folded into the weights by Normalize.
  std::vector<uint16_t> m_gains;
  std::array<std::array<double, kLines>, DSC_B_SLOTS> m_lineWindow{};
  std::array<std::array<double, kSamples>, DSC_B_SLOTS> m_sampleWeight{};
};
