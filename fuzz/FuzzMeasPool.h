#pragma once
// The measurement preset stores for the pool target and its seeds: the two
// file stores under a preset root in a temporary drive tree, and a small
// user-defined model (an item, a measurement of it, a study and a package)
// for the seeds to write.
#include <cstdlib>
#include <memory>

#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/presets/HMeasPoolPresetServers.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/component/presetframework/HPlainDataServer.h"
#include "zivudid/peripheral/file/HHostPath.h"

struct FuzzMeasStores {
  FuzzMeasStores() {
    char folder[] = "/tmp/fuzz-meas-pool-XXXXXX";
    if (mkdtemp(folder)) HHostPath::SetRoot(folder);
    root = std::make_unique<HPresetRootServer>(1036, "D:\\T7\\Preset\\");
    custom = new HMeasCustomPresetSvr(root.get(), 2155, 1102);
    common = new HMeasPresetCommonSvr(root.get(), 2150, 1099);
  }
  // A few user definitions, linked as the editors link them.
  static void AddSeedModel() {
    HMeasPoolDefEx& pool = *HMeasPoolDefEx::GetInstance();
    HMeasGlobalIdGenerator& g = *pool.Generator();
    const int32_t item = g.NextId(9), op = g.NextId(11);
    pool.AddItemDef(new HMeasItemDefCustomEx(item, "Seed.Len", 0, -1));
    auto* m = new HMeasOpDefCustom(op, "Seed", 1, -1);
    m->AddEntry({item, 1, 1, 0}, -1);
    pool.AddOpDef(m);
    auto* study = new HMeasStudyDefExCustom(g.NextId(4), 1, "SeedStudy", -1);
    study->AddSubOp(op, -1, false);
    HMeasDefManagerEx::Instance().AddStudyDef(study);
    auto* package = new HMeasPackDefExCustom(g.NextId(5), "SeedPack");
    package->SetModeStudy(MEAS_MODE_B, study);
    HMeasDefManagerEx::Instance().AddPackDef(package);
  }
  std::unique_ptr<HPresetRootServer> root;
  HMeasCustomPresetSvr* custom;
  HMeasPresetCommonSvr* common;
};
