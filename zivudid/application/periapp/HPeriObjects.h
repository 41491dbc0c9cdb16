#pragma once
// The peripheral side's managers: control-panel setup, batteries, the power
// board and the display, power save, USB, serial ports and the monitor test.
#include "src/kernel/HFixedIdObject.h"
#include "zivudid/application/periapp/HMonitorTest.h"
#include "zivudid/application/periapp/BatMonitor/HBatMonitor.h"
#include "zivudid/application/periapp/HUsbMng.h"
#include "zivudid/application/periapp/HLCDMonitor.h"
#include "zivudid/application/periapp/powersave/HPowerSaveCtrl.h"
#include "zivudid/application/periapp/serial/HOtherUsbMng.h"
#include "zivudid/application/periapp/serial/HPeriPortManager.h"
#include "zivudid/application/periapp/serial/HSwitchCom.h"

class HPanelSetup;

// The control-panel setup other components reach (none before start-up).
HPanelSetup* GetPanelSetup();
void SetPanelSetup(HPanelSetup* setup);
