#pragma once
// The coordinates of a probe's data: the pattern registry (folder name,
// pattern numbers and, per pattern, whether each mode folder loads) and the
// mode folder table that turns a probe kind, a pattern and a mode index into
// "pattern<n>\<mode folder>".
#include <cstdint>
#include <string>
#include <vector>

class HPodInfo {
 public:
  static constexpr int32_t kUntried = 0;
  static constexpr int32_t kLoads = 1;
  static constexpr int32_t kFails = 2;

  struct HPattern {
    int32_t modeCount = 0;
    std::vector<int32_t> modeStates;
    int32_t pattern = 0;
  };
  struct HOneProbeInfo {
    int32_t probeId = 0;
    std::string name;
    std::vector<HPattern> patterns;
    // Position of the pattern number in the list, -1 when absent.
    int32_t FindPattern(int32_t pattern) const;
  };

  void AddProbe(int32_t probeId, const std::string& name);
  void SetProbeName(int32_t probeId, const std::string& name);
  std::string GetProbeName(int32_t probeId) const;
  void AddPattern(int32_t probeId, int32_t pattern, int32_t modeCount);
  int32_t GetPatternCount(int32_t probeId) const;
  void GetPatternNumbers(int32_t probeId, std::vector<int32_t>& numbers) const;
  // A pattern the probe lacks stands for its first one; -1 when the probe
  // is not registered; a mode index outside the pattern answers -1.
  int32_t GetModeCount(int32_t probeId, int32_t pattern) const;
  int32_t GetModeState(int32_t probeId, int32_t pattern, int32_t modeIndex) const;
  void SetModeState(int32_t probeId, int32_t pattern, int32_t modeIndex, bool loads);
  int32_t GetProbeCount() const { return static_cast<int32_t>(m_probes.size()); }

 private:
  HOneProbeInfo* Find(int32_t probeId);
  const HOneProbeInfo* Find(int32_t probeId) const;
  static const HPattern* PatternOf(const HOneProbeInfo& p, int32_t pattern);
  std::vector<HOneProbeInfo> m_probes;
};

class HPodModeTable {
 public:
  static constexpr int32_t kRows = 3;
  static constexpr int32_t kModes = 4;
  // 2 for the volume probes 216, 231 and 232, else 1.
  static int32_t GetProbeKind(int32_t probeId);
  static bool IsVolumeProbeId(int32_t probeId);
  std::string GetPathOfKind(int32_t kind, int32_t pattern, int32_t modeIndex) const;
  std::string GetPath(int32_t probeId, int32_t pattern, int32_t modeIndex) const {
    return GetPathOfKind(GetProbeKind(probeId), pattern, modeIndex);
  }
  int32_t GetModeCount(int32_t kind) const { return kModes; }
};
