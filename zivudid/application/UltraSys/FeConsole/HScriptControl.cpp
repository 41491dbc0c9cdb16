// The control commands of the test scripts: waits, the network exchange's
// options, the two brackets of the front end and the scan.
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/application/UltraSys/FeConsole/HFeConsoleData.h"
#include "zivudid/application/UltraSys/FeConsole/HFeNetServer.h"
#include "zivudid/application/UltraSys/FeConsole/HTestScript.h"

namespace {

void Pause(const ScriptArgs& a) { ScriptWarning(a[0].c_str()); }

void SleepFor(const ScriptArgs& a) {
  int32_t ms = ScriptInteger(a[0]);
  // A negative wait would be taken as one without end.
  if (ms < 0) {
    ScriptWarning("time error");
    return;
  }
  ScriptSleep(ms);
}

void TestCaseEnd(const ScriptArgs&) {
  const uint8_t options[4] = {1, 1, 0, 1};
  HFeNetServer::GetInstance().SetConnectionOptions(options);
}

uint8_t Flag(const std::string& word) { return ScriptInteger(word) > 0 ? 1 : 0; }

void SetNetRunMode(const ScriptArgs& a) {
  const uint8_t options[4] = {Flag(a[1]), Flag(a[2]), Flag(a[0]), 1};
  HFeNetServer::GetInstance().SetConnectionOptions(options);
}

void ParaChangeStart(const ScriptArgs&) { HFeParamFacade::BeginDeferredUpdates(); }
void ParaChangeEnd(const ScriptArgs&) { HFeParamFacade::EndDeferredUpdates(); }

void StartScan(const ScriptArgs&) {
  HCineInterface::GetInstance().ClearAllMemories();
  HFeParamFacade::EndParaChange();
}

void StopScan(const ScriptArgs&) { HFeParamFacade::BeginParaChange(); }

// Type 0 is the digital path; the calculator keeps a running CW scan's.
void SetCwType(const ScriptArgs& a) {
  if (HFeParamCalc* calc = HFeParamCalc::GetInstance()) calc->SetCwPath(ScriptInteger(a[0]) == 0);
}

void Accepted(const ScriptArgs&) {}

const HScriptCommand kControl[] = {
    {"Pause", &Pause, 1},
    {"SleepMs", &SleepFor, 1},
    {"TestCaseEnd", &TestCaseEnd, 0},
    {"SetNetRunMode", &SetNetRunMode, 3},
    {"ParaChangeStart", &ParaChangeStart, 0},
    {"ParaChangeEnd", &ParaChangeEnd, 0},
    {"StartScan", &StartScan, 0},
    {"StopScan", &StopScan, 0},
    {"SetCwType", &SetCwType, 1},
    {"ClearProbeEvent", &Accepted, 0},
    {"SetPwSTPMode", &Accepted, 0},
    {"ClearPwSTPMode", &Accepted, 0},
};

}  // namespace

const HScriptCommand* ControlScriptCommands(size_t& count) {
  count = std::size(kControl);
  return kControl;
}
