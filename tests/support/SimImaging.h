#pragma once
// Imaging end to end against the simulated probe, from a clean engine: the
// build's drive tree (which holds the generated probes' data), fresh engine
// parameters and image-area tables, the probe opened and its front end
// started. Stop undoes it, drive root included.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Image/HImagingStarter.h"
#include "zivudid/application/UltraSys/Para/HBFocus.h"
#include "zivudid/application/UltraSys/Para/HCScanPara.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefCtrl.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/application/UltraSys/probedata/HPodFileSys.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/imaging/marks/HCDDispRange.h"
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
    if (HFeParamCalc::GetInstance()->CurPodDir().empty()) return false;
    SetProgramsFocus();
    SetPlainEchoPath();
    SetPlainColourPath();
    return true;
  }
  void Stop() {
    HImagingStarter::Instance().Stop();
    ClearAllModes();
    GetFeParaInfo().Reset();
    ReleasePodStore();
    HHostPath::SetRoot(previousRoot);
  }

  // The program starts colour at smoothing level 0, whose record reaches
  // the areas' post-processing switches through the application's post
  // parameters; this harness has none of those, so the areas would keep
  // the record's start (smoothing on). The flow is taken as acquired, as
  // the program shows it until the user asks for smoothing.
  static void SetPlainColourPath() {
    for (int32_t area = 0; area < HDscCoefParam::kAreas; ++area) {
      HBePostParams::Block4 block = HBeImgParam::GetDscPostBlock4(area);
      block[0] = 0;
      HBeImgParam::SetDscPostBlock4(area, block.data());
    }
  }

  // The program scans with the focus its preset gives, or with one zone at
  // the fifth position without one; the parameters zeroed above would scan
  // at the shallowest, where the program never starts.
  static void SetProgramsFocus() { HFeParamFacade::SetBFocus(1 << HBFocus::kUnsetFirstZone); }

  // The probe applies the front end's digital gain and grey curve to what
  // it sends: the pictures are taken at unity gain (the depth-gain sliders
  // in the middle and the B and M gain indexes whose depth-gain entries come
  // nearest to 1024) and at a dynamic range of 65 dB, just wider than the
  // echo's 64 dB: nothing is clipped, the greys stay nearly as they are.
  static void SetPlainEchoPath() {
    const int32_t middle[8] = {50, 50, 50, 50, 50, 50, 50, 50};
    HFeParamFacade::SetDtgcLevels(middle);
    const uint32_t* gains = GetFeRegImage().GetBlock(kDepthGainBlock).source;
    int32_t best = 0;
    int64_t bestOff = INT64_MAX;
    for (int32_t index = 0; index < 54; ++index) {
      HFeParamFacade::SetBGain(index);
      const int64_t off = std::abs(static_cast<int64_t>(gains[0] & 0xFFFFu) - 1024);
      if (off < bestOff) {
        bestOff = off;
        best = index;
      }
    }
    HFeParamFacade::SetBGain(best);
    HFeParamFacade::SetMGain(best);
    HFeParamFacade::SetBDynamicRange(65);
    HFeParamFacade::SetMDynamic(65);
  }
  static constexpr int32_t kDepthGainBlock = 18;

  // What the program does as colour is shown: the box's outline puts the
  // box where a preset without one of its own does (half the B lines and
  // half the points, about the middle; a case may ask for other fractions),
  // and the front end fires its lines and samples its depth. Colour starts
  // at the medium blood-flow state's scale, whose velocities hold the
  // phantom's vessel (at the slowest, 0, its flow wraps). Inside the
  // caller's change of parameters, after the scan mode.
  static constexpr int32_t kMediumFlowScale = 19;
  static void PlaceColourBox(float height = 0.5f, float width = 0.5f, int32_t scale = kMediumFlowScale,
                             float centre = 0.5f) {
    // The box's lines are the B image's displayed lines.
    const auto lines = static_cast<float>(HFeImgParam::GetInstance().m_Bc.BLineCount);
    const int32_t box = HCDispLineRange::DefaultBox(0.0f, lines - 1, width);
    const float first = HCDispLineRange::FirstOf(box), last = HCDispLineRange::LastOf(box);
    HFeParamFacade::SetCDispLineRange(static_cast<int32_t>(std::lround(first)), static_cast<int32_t>(std::lround(last)));
    const HCDispPointRange::Image image{0, HCDDispRange::kDisplayPoints - 1, GetFeParaInfo().DisplayScale, 0.0f};
    const int32_t points = HCDispPointRange::DefaultBox(image, height, centre);
    const auto top = static_cast<int16_t>(points & 0xFFFF), bottom = static_cast<int16_t>(points >> 16 & 0xFFFF);
    HFeParamFacade::SetCDispPointRange(top, bottom);
    HFeParamFacade::SetCScale(scale);
  }

  std::string previousRoot;
  std::unique_ptr<HSimProbe> sim;
};
