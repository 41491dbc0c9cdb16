#include "zivudid/component/imaging/dispmode/HVolumeModeStates.h"

#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/imaging/dispmode/HDispModeIds.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/dispmode/HModeSteps.h"
#include "zivudid/framework/simulator/HRegion.h"

namespace {
using DispModeIds::kSetOp;
using namespace VolumeRenderMail;
constexpr uint8_t kSetOnOp = 7, kClearOp = 6;
}  // namespace

bool HVolumeRenderMode::HandleEvent(HDispModeContext& c, const HModeEvent& event) {
  if (event.code == ModeEvent::kVolumeOnOff && event.data == 0) {
    c.ChangeMode(HDispModeContext::kB1);
    return true;
  }
  // A second on while rendering changes nothing.
  return event.code == ModeEvent::kVolumeOnOff;
}

void HVolumeRenderMode::OnEnter(HNestedStateContext&) {
  HDispModeContext& c = Context();
  c.DeactivateAllImages();
  HModeImage* volume = Res().GetVolumeRenderImg();
  ModeSteps::PlaceWindow(volume, "SingleBWin");
  volume->SetActive(true);
  // Single layout: the 3D view over the whole area, no sections.
  const HRect whole(0, 0, ModeSteps::LayoutKey("SingleBWinWidth"), ModeSteps::LayoutKey("SingleBWinHeight"));
  for (uint8_t view = 0; view < 4; ++view) {
    const HRect rect = view == 0 ? whole : HRect();
    c.SendMail(kRenderTransmitterId, kViewRect, static_cast<uint16_t>(view * 256 + kSetOp),
               reinterpret_cast<intptr_t>(&rect));
    c.SendMail(kRenderTransmitterId, kViewValid, static_cast<uint16_t>(view * 256 + (view == 0 ? kSetOnOp : kClearOp)),
               0);
  }
  c.SendMail(kRenderTransmitterId, kFitOnStart, 0, 1);
  c.SendMail(kRenderTransmitterId, kStartRendering, 0, 0);
  ModeSteps::BeginModeInfo(c, kId);
}

void HVolumeRenderMode::OnExit(HNestedStateContext&) {
  HDispModeContext& c = Context();
  c.SendMail(kRenderTransmitterId, kStopRendering, 0, 0);
  Res().GetVolumeRenderImg()->SetActive(false);
}
