#pragma once
// The probe data store: it walks the probe data folder once when it is made,
// registers every probe folder whose basic blocks load (with its patterns),
// keeps one basic record per probe and loads blocks out of the probes'
// packages on request. Failures are results, never messages: a load reads
// every block it was given and lists the ones that failed.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "zivudid/application/UltraSys/probedata/HPodInfo.h"
#include "zivudid/application/UltraSys/probedata/HProbePodSet.h"

// The system variant selects the configuration key of the probe data folder.
int32_t GetSystemVariant();
constexpr const char* kDefaultPodRoot = "C:\\T7\\image\\PID\\";

class HPodFileSys {
 public:
  enum HLoadResult : int32_t { LOAD_NO_SECTION = -4, LOAD_FAILED = -2 };
  using Results = std::vector<std::pair<HLoadResult, HPod*>>;

  static HPodFileSys* GetInstance();
  static HPodFileSys* Existing();
  ~HPodFileSys();
  HPodFileSys(const HPodFileSys&) = delete;
  HPodFileSys& operator=(const HPodFileSys&) = delete;

  int32_t GetPatternCount(int32_t probeId) const { return m_registry.GetPatternCount(probeId); }
  void GetPatternNumbers(int32_t probeId, std::vector<int32_t>& numbers) const {
    m_registry.GetPatternNumbers(probeId, numbers);
  }
  const HPodInfo& Registry() const { return m_registry; }
  const HPodModeTable& ModeTable() const { return m_modes; }
  const std::map<uint16_t, std::unique_ptr<HProbeBasicInfo>>& Probes() const { return m_probes; }
  const std::string& GlobalPackageName() const { return m_globalName; }
  // The probe folders whose pattern-0 package was there but could not be
  // read: those probes have no data, and the scan named each on the console.
  const std::vector<std::string>& UnreadableProbes() const { return m_unreadable; }
  HProbeBasicInfo* FindProbe(uint16_t probeId) const;

  // --- loading ---
  void ReadBlocks(Results& results, const std::string& packageName, const std::string& prefix,
                  const std::vector<HPod*>& blocks) const;
  bool TryPattern(const std::string& folderName, int32_t kind, int32_t pattern, int32_t modeIndex) const;
  void LoadProbeSet(Results& results, std::string& packageName, HProbePodSet& set, int32_t pattern,
                    int32_t modeIndex);
  void LoadProbeBlocks(Results& results, int32_t probeId, const std::vector<HPod*>& blocks, int32_t pattern,
                       int32_t modeIndex) const;

  // Host-free helpers of the scan (tests).
  static bool ListPodRootEntries(std::vector<std::string>& names, const std::string& folder);
  static bool ListPatterns(std::vector<int32_t>& numbers, const std::string& folder);

 private:
  HPodFileSys();
  void ScanRoot();
  void TakeGlobalEntry(std::vector<std::string>& names);

  std::map<uint16_t, std::unique_ptr<HProbeBasicInfo>> m_probes;
  std::vector<std::string> m_unreadable;
  std::string m_globalName;
  HPodModeTable m_modes;
  HPodInfo m_registry;
};

// The current probe's block set (null until a probe is selected).
HProbePodSet* GetCurProbePodSet();
// Makes a new set for the probe the current one and loads it; the package
// name it was loaded from, empty when nothing was.
std::string SelectProbePodSet(int32_t probeId, int32_t pattern, int32_t modeIndex);
std::string ReloadProbePodSet(int32_t probeId, HProbePodSet& set, int32_t pattern, int32_t modeIndex);
// Copies count records of 505 bytes of the probe's puncture block; at most
// the three records the block holds are copied.
bool ReadPunctureData(uint8_t* destination, int32_t count, int32_t probeId);
// Empties the list, then the id of every registered probe, ascending.
void ListPodProbeIds(std::vector<uint16_t>& ids);
// Deletes the current set and the store.
void ReleasePodStore();
