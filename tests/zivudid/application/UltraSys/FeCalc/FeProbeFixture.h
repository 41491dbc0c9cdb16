#pragma once
// The front-end calculator on the simulated probe, with the linear probe
// LV-5's data written and selected, after its first set-up: what tests of
// the scan control and of the parameters that drive it start from.
#include <cstdint>
#include <map>
#include <vector>

#include "support/SimUsbProbeSession.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HEcgCtrl.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/probedata/PodFixture.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"

class FeProbeFixture : public PodFixture, public SimUsbProbeSession {
 protected:
  FeProbeFixture() : SimUsbProbeSession(HSimProbeConfig{}) {}
  void SetUp() override {
    PodFixture::SetUp();
    ASSERT_TRUE(opened);
    WriteProbe("LV-5", Linear(), true);
    ASSERT_FALSE(SelectProbePodSet(5, 0, 0).empty());
    GetFeRegImage().Clear();
    GetFeParaInfo().Reset();
    calc = HFeParamCalc::GetInstance();
    ASSERT_NE(calc, nullptr);
    info.DisplayH_Level = 5;
    info.SysDepth_Level = 2;
    calc->RunProbeComputations();
    calc->EndParaChange();
  }
  void TearDown() override {
    // A case that switched the ECG channel on opened the module's line; its
    // reader thread is joined here, as the program's image shut-down does,
    // not left to outlive the test program's end.
    HEcgCtrl::GetInstance().Stop();
    HFeParamCalc::DeleteInstance();
    GetFeParaInfo().Reset();
    GetFeRegImage().Clear();
    PodFixture::TearDown();
  }

  // The last value the probe received at each address since the log was
  // last taken.
  std::map<uint32_t, uint32_t> Received() {
    std::map<uint32_t, uint32_t> last;
    for (const HSimProbe::RegisterWrite& w : sim.TakeWriteLog()) last[w.address] = w.value;
    return last;
  }
  // Little-endian words of the probe data generator's bytes.
  static uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16) | static_cast<uint32_t>(b[at + 3]) << 24;
  }
  static uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
  // One batch through the facade, which writes the probe at its end.
  template <typename F>
  std::map<uint32_t, uint32_t> Batch(F change) {
    sim.TakeWriteLog();
    HFeParamFacade::BeginParaChange();
    change();
    HFeParamFacade::EndParaChange();
    return Received();
  }

  FeParaInfo& info = GetFeParaInfo();
  HFeRegImage& image = GetFeRegImage();
  HFeParamCalc* calc = nullptr;
};
