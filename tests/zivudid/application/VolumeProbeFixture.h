#pragma once
// The simulated mechanical volume probe as the program's probe: the probe
// link simulates it and the probe data knows it.
#include <cstdlib>

#include "AppFixture.h"
#include "periapp/PtyLine.h"
#include "zivudid/application/shellbase/HDeviceInterface.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"

inline void WithSimulatedVolumeProbe() {
  setenv("HALCYRA_SIM_PROBE", "216", 1);
  HProbeDataEntry probe;
  probe.id = 216;
  probe.model = "VV-216 3D4D";
  HPodProbeDirectory::GetInstance().SetProbeData({probe});
}

// The 4D board the volume probe's machine carries: its serial line a
// pseudo-terminal that the device list names as the board's port, so that
// the installation reports 4D imaging as it does on such a machine. The
// line stays open for the whole test program; the list goes back to the
// host's with WithoutFourDBoard.
inline void WithFourDBoard() {
  static PtyLine line;
  ASSERT_TRUE(line.IsReady()) << "no pseudo-terminal for the 4D board's line";
  HDeviceInterfaceTable& table = HDeviceInterfaceTable::Instance();
  table.Clear();
  table.SetSysfsRoot("");
  table.Add({kPortsClass, line.SlavePath(), "4D Board Serial Port", 7});
}
inline void WithoutFourDBoard() {
  HDeviceInterfaceTable::Instance().Clear();
  HDeviceInterfaceTable::Instance().SetSysfsRoot("/sys");
}

// The B frames the current B image's scanned-frame cine holds (what a
// hand's sweep is made of).
inline int32_t StoredBModeFrames() {
  HCineMemoryAccess cine(CINE_KIND_PRE_2D, HBaseImgParam::GetInstance()->GetCurBcSn());
  return cine ? cine->GetFrameCount() : 0;
}
