#pragma once
// Biopsy brackets (needle holders), their guide channels and the calibration
// values of a channel, and the biopsy guide settings of all probes.
#include <cstdint>
#include <string>
#include <vector>

class HPunctureShelfSpec {
 public:
  class HThimble {
   public:
    class HFactor {
     public:
      // A limit that is not a number is taken as 0 (the upper one as the
      // lower one when that is positive); the value is kept within the range.
      void SetRange(float lower, float upper);
      void SetValue(float v);
      float value = 0, lower = 0, upper = 0, step = 0;
      uint8_t flag = 0;
    };
    HFactor factors[3];
  };
  std::string name;
  std::vector<HThimble> thimbles;
};

class HPuncturePresetSpec {
 public:
  struct HProbeSpec {
    uint16_t probeId = 0;
    int16_t selectedShelf = 0;
    std::vector<HPunctureShelfSpec> shelves;
  };

  HPuncturePresetSpec() = default;
  // Copies carry the settings only; key, format word and built state stay.
  HPuncturePresetSpec(const HPuncturePresetSpec& o) : guideShown(o.guideShown), lineStyle(o.lineStyle), probes(o.probes) {}
  HPuncturePresetSpec& operator=(const HPuncturePresetSpec& o) {
    if (this != &o) {
      guideShown = o.guideShown;
      lineStyle = o.lineStyle;
      probes = o.probes;
    }
    return *this;
  }
  // The first probe whose id equals the low 16 bits of the given id.
  HProbeSpec* FindProbe(int32_t probeId);

  char keyName[20] = "PUNCTURE_PRESET";
  uint16_t formatWord = 1;
  uint8_t guideShown = 0;
  int32_t lineStyle = 1;
  std::vector<HProbeSpec> probes;
  bool built = false;
};

// The probe's brackets built from its probe data; false (the list untouched)
// when its data have no biopsy block.
bool GetProbeShelfSpecs(std::vector<HPunctureShelfSpec>& list, int32_t probeId);

namespace HPunctureShelf {
const HPunctureShelfSpec* FindSpec(const std::vector<HPunctureShelfSpec>& list, const std::string& name);
}
