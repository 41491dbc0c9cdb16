#pragma once
// A preset tree on a temporary drive root, chosen probe data and a dry-run
// network backend, on the widget tests' headless desktop.
#include <memory>
#include <vector>

#include "WidgetHarness.h"
#include "support/TempRoot.h"
#include "zivudid/application/UltraSys/probedata/HProbeData.h"
#include "zivudid/application/preset/HNetAdapter.h"
#include "zivudid/application/preset/HPresetServerMng.h"

class PagesFixture : public WidgetHarness {
 protected:
  PagesFixture() {
    HNetAdapterMng::SetBackend(std::make_unique<HDryRunNetworkBackend>());
    SetProbes({{5, "C5-2", {3, 0, 7}}, {9, "A/B 2.0", {0, 2}}});
  }
  ~PagesFixture() override {
    presets.reset();
    HNetAdapterMng::ResetInstance();
    HPodProbeDirectory::GetInstance().SetProbeData({});
  }
  struct ProbeSpec {
    int16_t id;
    const char* model;
    std::vector<int32_t> patterns;
  };
  static void SetProbes(const std::vector<ProbeSpec>& specs) {
    std::vector<HProbeDataEntry> entries;
    for (const ProbeSpec& s : specs) {
      HProbeDataEntry e;
      e.id = s.id;
      e.model = s.model;
      e.patterns = s.patterns;
      entries.push_back(e);
    }
    HPodProbeDirectory::GetInstance().SetProbeData(entries);
  }
  // Start and restart alike: the tree is made again and reads its files.
  void Start() {
    presets.reset();
    presets = std::make_unique<HPresetServerMng>(nullptr, 870, 0);
  }
  intptr_t Mail(int32_t id, int32_t mail, uint16_t param, intptr_t data) { return sender.SendMail(id, mail, param, data); }

  TempRoot root;
  HObject sender;
  std::unique_ptr<HPresetServerMng> presets;
};
