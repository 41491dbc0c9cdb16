#pragma once
// A simulated probe on the USB link, opened by the probe manager on a fake
// clock that moves by itself when the test's thread sleeps. Fixtures that
// talk to the probe through the board device derive from it.
#include "support/AppMailQueue.h"
#include "support/FakeClock.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/application/periapp/usbprobe/HUsbProbeMng.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

class SimUsbProbeSession {
 protected:
  explicit SimUsbProbeSession(const HSimProbeConfig& config) : sim(config, *clock) {
    InstallUsbTransport(&sim);
    HProbeLink::GetInstance().SetLinkType(0);
    HBackboneDev::Instance().ResetForTests();
    clock->SetAutoAdvance(true);
    mng = HUsbProbeMng::Instance();
    opened = mng->BuildProbeList() == 1;
    mng->SelectProbe(0, "", 1);
  }
  ~SimUsbProbeSession() {
    HUsbProbeMng::DestroyInstance();
    InstallUsbTransport(nullptr);
    HProbeLink::GetInstance().SetLinkType(0);
  }

  ScopedFakeClock clock;
  HSimProbe sim;
  AppMailQueue app;
  HUsbProbeMng* mng = nullptr;
  bool opened = false;  // the manager found exactly the one probe
};
