#pragma once
// The whole application object with its machine, started on the test's
// thread in a fresh drive tree, and taken down again afterwards.
#include <gtest/gtest.h>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HInputQueues.h"
#include "support/TempRoot.h"
#include "zivudid/application/HZivudidApp.h"
#include "zivudid/application/HZivudidImage.h"
#include "zivudid/application/UltraSys/probedata/HProbeData.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HInputEventRing.h"

// A fresh drive tree holds no probe data: the probe data knows the
// simulated probe for the fixture's lifetime, as a shipped tree does, so
// that start-up finds a valid probe and raises no warning box.
struct SimulatedProbeKnown {
  SimulatedProbeKnown() {
    HProbeDataEntry probe;
    probe.id = kSimulatedProbeId;
    probe.model = "CV-33 Convex";
    HPodProbeDirectory::GetInstance().SetProbeData({probe});
  }
  ~SimulatedProbeKnown() { HPodProbeDirectory::GetInstance().UseStore(); }
};

class AppFixture : public ::testing::Test {
 protected:
  AppFixture() {
    ResetObjectIds();
    ResetInputQueues();
    ResetInputRing();
    HEnvironmentConfig::Instance().Reset();
    HMsgManager::ResetQuitFlagForTests();
    ResetMachineStepTrace();
    app = new HZivudidApp;
    app->Init();
  }
  ~AppFixture() override {
    app->ReleaseUiSources();
    delete app;
    UnloadLanguage();
    HEnvironmentConfig::Instance().Reset();
    InstallCommonTimer(nullptr);
    ResetInputRing();
    ResetInputQueues();
    ResetObjectIds();
  }
  void Pump() {
    for (int i = 0; i < 60; ++i) app->RunPass();
  }
  TempRoot root;
  SimulatedProbeKnown probeData;
  HZivudidApp* app = nullptr;
};
