// pod_tool: the probe data store from the command line.
//   pod_tool list <drive tree root>
//     the probes the store registered, with their patterns and mode states
//   pod_tool load <drive tree root> <probe id> [pattern [mode index]]
//     selects the probe's block set and prints the package it came from,
//     the blocks that failed and each block's size, state and MD5 sum
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "src/kernel/HMd5.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/application/UltraSys/probedata/HPodPackage.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

std::string Md5(const HPod& block) { return Md5BytesHexLower(block.Data(), block.GetSize()); }

int List() {
  HPodFileSys* store = HPodFileSys::GetInstance();
  std::printf("root %s\n", GetPodRoot().c_str());
  std::printf("global %s\n", store->GlobalPackageName().empty() ? "-" : store->GlobalPackageName().c_str());
  std::vector<uint16_t> ids;
  ListPodProbeIds(ids);
  for (uint16_t id : ids) {
    HProbeBasicInfo* record = store->FindProbe(id);
    std::printf("probe %u folder %s name %s model %s type %u elements %u\n", id,
                store->Registry().GetProbeName(id).c_str(), ReadTextField(record->m_GenInfo, 0, 12, false).c_str(),
                ReadTextField(record->m_GenInfo, 47, 16, false).c_str(), record->m_GenInfo.Data()[43] & 0x0F,
                PodField<uint16_t>(record->m_GenInfo, 34));
    std::vector<int32_t> patterns;
    store->GetPatternNumbers(id, patterns);
    for (int32_t p : patterns) {
      std::printf("  pattern %d modes", p);
      for (int32_t m = 0; m < store->Registry().GetModeCount(id, p); ++m)
        std::printf(" %s:%d", store->ModeTable().GetPath(id, p, m).c_str(), store->Registry().GetModeState(id, p, m));
      std::printf("\n");
    }
  }
  return 0;
}

int Load(int32_t probeId, int32_t pattern, int32_t modeIndex) {
  const std::string package = SelectProbePodSet(probeId, pattern, modeIndex);
  HProbePodSet* set = GetCurProbePodSet();
  std::printf("probe %d pattern %d mode %d package %s\n", probeId, pattern, modeIndex,
              package.empty() ? "-" : package.c_str());
  int32_t loaded = 0;
  for (HPod* b : set->AllBlocks()) {
    loaded += b->IsLoaded() ? 1 : 0;
    std::printf("block %5u %-18s %7u %s %s\n", b->GetId(), HPodNameTable::GetInstance().IdToName(b->GetId()).c_str(),
                b->GetSize(), b->IsLoaded() ? "loaded" : "absent", Md5(*b).c_str());
  }
  std::printf("loaded %d of %zu\n", loaded, set->AllBlocks().size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: pod_tool list <root> | load <root> <probe id> [pattern [mode]]\n");
    return 2;
  }
  HHostPath::SetRoot(argv[2]);
  const std::string command = argv[1];
  int rc = 2;
  if (command == "list") rc = List();
  else if (command == "load" && argc >= 4)
    rc = Load(std::atoi(argv[3]), argc >= 5 ? std::atoi(argv[4]) : 0, argc >= 6 ? std::atoi(argv[5]) : 0);
  ReleasePodStore();
  return rc;
}
