#pragma once
// The simulated mechanical volume probe as the program's probe: the probe
// link simulates it and the probe data knows it.
#include <cstdlib>

#include "AppFixture.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"

// The phantom holds still unless moving: every sweep gives the same volume,
// so that frames of a live 4D display compare exactly.
inline void WithSimulatedVolumeProbe(bool moving = false) {
  setenv("HALCYRA_SIM_PROBE", "216", 1);
  if (moving)
    unsetenv("HALCYRA_SIM_STILL_VOLUME");
  else
    setenv("HALCYRA_SIM_STILL_VOLUME", "1", 1);
  HProbeDataEntry probe;
  probe.id = 216;
  probe.model = "VV-216 3D4D";
  HPodProbeDirectory::GetInstance().SetProbeData({probe});
}

// The B frames the current B image's scanned-frame cine holds (what a
// hand's sweep is made of).
inline int32_t StoredBModeFrames() {
  HCineMemoryAccess cine(CINE_KIND_PRE_2D, HBaseImgParam::GetInstance()->GetCurBcSn());
  return cine ? cine->GetFrameCount() : 0;
}
