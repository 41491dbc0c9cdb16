#pragma once
// A simulated probe on the USB link, opened by the probe manager on a fake
// clock that moves by itself when the test's thread sleeps. Fixtures that
// talk to the probe through the board device derive from it.
#include <cstdint>
#include <vector>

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

  // The serial words the front-end chip received from write `from` of the
  // probe's log on: register 9 between a select of 0 and a select of 1.
  std::vector<uint32_t> AfeWordsSince(size_t from) {
    std::vector<uint32_t> words;
    const std::vector<HSimProbe::RegisterWrite> log = sim.WriteLog();
    for (size_t i = from; i + 2 < log.size(); ++i)
      if (log[i].address == 0x1FC20 && log[i].value == 0 && log[i + 1].address == 0x1FC24 &&
          log[i + 2].address == 0x1FC20 && log[i + 2].value == 1)
        words.push_back(log[i + 1].value);
    return words;
  }

  ScopedFakeClock clock;
  HSimProbe sim;
  AppMailQueue app;
  HUsbProbeMng* mng = nullptr;
  bool opened = false;  // the manager found exactly the one probe
};
