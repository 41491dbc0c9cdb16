#pragma once
// The 4D board's line on a pseudo-terminal for a test: the Ports device
// described "4D Board Serial Port" is the pty's slave, the timers run on a
// hand-driven clock, the DSP board (the line's power) is there, and the 4D
// port application is entered again with nothing queued.
#include "src/kernel/HInterrupt.h"
#include "zivudid/application/board4d/H4DBoard.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/shellbase/HDeviceInterface.h"
#include "zivudid/framework/commontool/HStopwatch.h"

inline H4DApp* SetUpFourDPort(const std::string& slavePath, HManualCommonTimerImp& clock) {
  InstallCommonTimer(&clock);
  InitTimers();
  InitInterrupts();
  HDeviceInterfaceTable& table = HDeviceInterfaceTable::Instance();
  table.Clear();
  table.SetSysfsRoot("");
  table.Add({kPortsClass, slavePath, "4D Board Serial Port", 7});
  HPeriPortManager::Instance().BuildPortTables();
  HDspPci::Instance().SetPresent(true);
  HDspPci::Instance().Close();
  H4DApp* app = H4DApp::GetInstance();
  // The port application lives for the whole program; a test before this
  // one may have emptied the id table it is entered in.
  app->SetObjectId(H4D_APP_ID);
  // Anything a former test left queued.
  PortAppDataType r;
  while (app->ReadPacket(0, 1, r)) {
  }
  return app;
}

inline void TearDownFourDPort() {
  H4DApp::GetInstance()->ReleasePort();
  HPeriPortManager::Instance().ReleasePortTables();
  HDeviceInterfaceTable::Instance().Clear();
  HDeviceInterfaceTable::Instance().SetSysfsRoot("/sys");
  StopAllTimers();
  InitInterrupts();
  InstallCommonTimer(nullptr);
}
