#pragma once
// The Setup screen with the DICOM manager behind its DICOM entries: the
// manager listens on a free port of this host, so that DCMTK's tools reach
// what a page applied, while the scripted steps drive the pages.
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../DicomTestSupport.h"
#include "../dcmnet/NetTestSupport.h"
#include "SetupFixture.h"
#include "src/kernel/HLoopMails.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/component/dicom/dicomapp/src/HDcmMng.h"

class DicomSettingsFixture : public SetupFixture {
 protected:
  void SetUp() override {
    if (!dicomtest::ToolAvailable("echoscu")) GTEST_SKIP() << "DCMTK tools are not installed";
    dicomtest::InstallPlatform();
    // Boxes asked for from any thread are shown at once on this one.
    RecordApplicationThread();
    // The settings cache lives as long as the process: each test starts empty.
    HDicomPresetCache& cache = HDicomPresetCache::GetInstance();
    cache.SetServiceSettings({}, {});
    cache.ChangeDevices({});
    SetLocal("HALCYRA", nettest::FreePort());
    StartManager();
  }
  void TearDown() override {
    StopManager();
    SetApplicationThreadId(0);
  }

  void StartManager() {
    m_mng = new HDcmMng(App());
    Turn();
  }
  void StopManager() {
    delete m_mng;
    m_mng = nullptr;
  }
  // One idle turn of the manager: the listener opens, accepted
  // connections are committed.
  void Turn() {
    HMessage idle;
    idle.mailId = LOOP_MAIL_IDLE_TICKS;
    m_mng->OnMail(idle);
  }
  static void SetLocal(const char* aet, uint16_t port) {
    DcmFrmDataStruct::DcmLocalConfig local = HDicomPresetCache::GetInstance().GetLocalConfig();
    std::snprintf(local.associate.aeTitle, 17, "%s", aet);
    local.associate.port = port;
    HDicomPresetCache::GetInstance().ChangeLocalConfig(local);
  }
  static DcmFrmDataStruct::DcmLocalConfig Local() { return HDicomPresetCache::GetInstance().GetLocalConfig(); }
  // A tool run while this thread gives the manager its idle turns.
  int RunWithTurns(const std::vector<std::string>& args, std::string* out = nullptr) {
    return dicomtest::RunToolWithTurns(args, [this] { Turn(); }, out);
  }
  // Inside a step: the loop and the manager turn until done holds (bounded).
  bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 3000 && !done(); ++i) {
      Turn();
      Settle();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
  int Echo(const char* calledAE, uint16_t port, std::string* out = nullptr) {
    return RunWithTurns({"echoscu", "-aec", calledAE, "127.0.0.1", std::to_string(port)}, out);
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> t;
    for (const auto& b : boxes.boxes) t.push_back(b.text);
    return t;
  }
  // Runs the steps inside the Setup screen and leaves it.
  void InSetup(std::vector<std::function<void()>> steps) {
    steps.push_back([this] { ClickEntry("Exit"); });
    Script(steps);
    Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
    ASSERT_TRUE(ScriptDone());
  }

  HDcmMng* m_mng = nullptr;
};
