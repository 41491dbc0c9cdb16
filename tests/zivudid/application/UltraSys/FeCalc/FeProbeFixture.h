#pragma once
// The front-end calculator on the simulated probe, with the linear probe
// LV-5's data written and selected, after its first set-up: what tests of
// the scan control and of the parameters that drive it start from.
#include "support/SimUsbProbeSession.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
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
    HFeParamCalc::DeleteInstance();
    GetFeParaInfo().Reset();
    GetFeRegImage().Clear();
    PodFixture::TearDown();
  }

  FeParaInfo& info = GetFeParaInfo();
  HFeRegImage& image = GetFeRegImage();
  HFeParamCalc* calc = nullptr;
};
