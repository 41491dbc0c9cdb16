#pragma once
// Imaging end to end against the simulated probe, from a clean engine: the
// build's drive tree (which holds the generated probes' data), fresh engine
// parameters and image-area tables, the probe opened and its front end
// started. Stop undoes it, drive root included.
#include <memory>
#include <string>

#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/Image/HImagingStarter.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefCtrl.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/application/UltraSys/probedata/HPodFileSys.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

class SimImaging {
 public:
  // False when imaging did not start or found no data for the probe.
  // The probe makes its frames and lines on clock (a fake one makes them
  // only as far as the test moves it).
  bool Start(const HSimProbeConfig& config,
             HOperationSystem::HMonotonicClock& clock = HOperationSystem::GetMonotonicClock()) {
    previousRoot = HHostPath::Root();
    HHostPath::SetRoot(std::string(HALCYRA_BINARY_DIR) + "/root");
    ReleasePodStore();
    HBaseImgParam::ResetForTests();
    HFeImgParam::GetInstance().ResetForTests();
    HBeImgParam::GetInstance()->Clear();
    HDscCoefParam::GetInstance()->Reset();
    // The tables were dropped with the engine's records above: every area
    // builds them anew, not only the first (a dual display's second area
    // would otherwise take its old build for done and draw nothing).
    for (int32_t area = 0; area < HDscCoefParam::kAreas; ++area) HDscCoefCtrl::GetInstance()->ResetArea(area);
    GetFeParaInfo().Reset();
    sim = std::make_unique<HSimProbe>(config, clock);
    if (!HImagingStarter::Instance().Start(sim.get())) return false;
    HImagingStarter::Instance().StartFrontEnd(HImagingStarter::Instance().OpenedProbeId());
    return !HFeParamCalc::GetInstance()->CurPodDir().empty();
  }
  void Stop() {
    HImagingStarter::Instance().Stop();
    ClearAllModes();
    GetFeParaInfo().Reset();
    ReleasePodStore();
    HHostPath::SetRoot(previousRoot);
  }

  std::string previousRoot;
  std::unique_ptr<HSimProbe> sim;
};
