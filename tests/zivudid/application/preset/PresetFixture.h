#pragma once
// A preset tree on a temporary drive root, with chosen probe data and a
// dry-run network backend.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HInputQueues.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/UltraSys/probedata/HProbeData.h"
#include "zivudid/application/preset/HNetAdapter.h"
#include "zivudid/application/preset/HPresetServerMng.h"
#include "zivudid/component/presetframework/HDataServerBase.h"

inline HProbeDataEntry Probe(int16_t id, std::vector<int32_t> patterns = {0}) {
  HProbeDataEntry e;
  e.id = id;
  e.model = "P" + std::to_string(id);
  e.patterns = std::move(patterns);
  return e;
}

// A probe whose data hold a biopsy block with the named brackets.
inline HProbeDataEntry BiopsyProbe(int16_t id, std::vector<std::string> brackets) {
  HProbeDataEntry e = Probe(id);
  e.hasBiopsyBlock = true;
  for (const std::string& name : brackets) {
    HProbeBracket b;
    b.name = name;
    HProbeBracketChannel c;
    for (auto& f : c.factors) f = {5.0f, 0.0f, 10.0f, 0.5f};
    b.channels = {c, c};
    e.brackets.push_back(b);
  }
  return e;
}

class PresetFixture : public ::testing::Test {
 protected:
  PresetFixture() {
    ResetObjectIds();
    ResetInputQueues();
    HEnvironmentConfig::Instance().Reset();
    HPodProbeDirectory::GetInstance().SetProbeData({});
    auto backend = std::make_unique<HDryRunNetworkBackend>();
    dryRun = backend.get();
    HNetAdapterMng::SetBackend(std::move(backend));
    // A program started by an earlier test of this process leaves its Setup
    // screen installed; these tests enter Setup without one.
    SetSetupTreeRunner(nullptr);
  }
  ~PresetFixture() override {
    presets.reset();
    HNetAdapterMng::ResetInstance();
    HPodProbeDirectory::GetInstance().SetProbeData({});
    ResetInputQueues();
    ResetObjectIds();
  }

  HPresetServerMng& Start() {
    presets.reset();
    presets = std::make_unique<HPresetServerMng>(nullptr, 870, 0);
    return *presets;
  }
  // The program's next start: the tree is made again and reads its files.
  void Restart() { Start(); }
  intptr_t Mail(int32_t id, int32_t mail, uint16_t param, intptr_t data) { return sender.SendMail(id, mail, param, data); }
  template <class T>
  intptr_t Mail(int32_t id, int32_t mail, uint16_t param, T* data) {
    return sender.SendMail(id, mail, param, reinterpret_cast<intptr_t>(data));
  }
  static std::string DataPath(HDataServerBase* s) {
    char path[kPresetPathBuffer] = {};
    s->GetDataFilePath(path, sizeof path);
    return path;
  }
  // Delivers the mails that were posted, as the application loop would.
  void DeliverPosted() {
    HMessage m;
    while (PopMail(m))
      if (HObject* o = FindObjectById(static_cast<int32_t>(m.receiver))) o->OnMail(m);
  }
  // The independent reader's account of a preset file, or its failure.
  // Some stores write texts as records of length 0 inside their groups.
  static ProgramResult ReadPsd(const std::string& host, bool emptyValues = false) {
    std::vector<std::string> args{Python3(), FormatsReader(), "psd", host, "--header"};
    if (emptyValues) args.push_back("--empty-values");
    return RunProgram(args, "", {}, true);
  }

  TempRoot root;
  HObject sender;
  HDryRunNetworkBackend* dryRun = nullptr;
  std::unique_ptr<HPresetServerMng> presets;
};
