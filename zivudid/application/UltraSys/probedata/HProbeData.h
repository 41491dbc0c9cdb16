#pragma once
// The probe-data store behind the front-end parameter facade, reduced to what
// the preset stores ask of it: the installed probes in ascending id order, the
// patterns each offers, its model name and the biopsy brackets of its data.
#include <cstdint>
#include <string>
#include <vector>

// One guide channel of a bracket as the probe data describes it: for each of
// the three calibration values its default, lower and upper limit and step.
struct HProbeBracketChannel {
  struct Factor {
    float value = 0, lower = 0, upper = 0, step = 0;
  };
  Factor factors[3];
};

struct HProbeBracket {
  std::string name;
  std::vector<HProbeBracketChannel> channels;
};

struct HProbeDataEntry {
  int16_t id = 0;
  std::string model;
  std::vector<int32_t> patterns;  // in the order of the probe's pattern table
  bool hasBiopsyBlock = false;
  std::vector<HProbeBracket> brackets;
};

class HFeParamFacade {
 public:
  static HFeParamFacade& GetInstance();
  // Replaces what the store holds (the probe loader, simulated hardware, tests).
  void SetProbeData(std::vector<HProbeDataEntry> entries);
  const HProbeDataEntry* FindProbe(int32_t probeId) const;
  const std::vector<HProbeDataEntry>& Probes() const { return m_entries; }

 private:
  HFeParamFacade() = default;
  std::vector<HProbeDataEntry> m_entries;  // ascending by id
};

// Empties the vector, then appends the id of every probe with data, ascending.
void GetPodProbeList(std::vector<int32_t>& ids);
// Appends the probe's patterns; nothing for an unknown probe.
void GetProbePodPatterns(int32_t probeId, std::vector<int32_t>& patterns);
// Never empty: a fallback name stands for a probe the store does not name.
std::string GetProbeModelName(int32_t probeId);
