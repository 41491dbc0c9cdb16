#include "zivudid/component/imaging/dispmode/HVolumeModeStates.h"

#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/dispmode/HModeSteps.h"

namespace {
using namespace VolumeRenderMail;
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
  // The image lays its views out in the arrangement in force.
  c.SendMail(kRenderTransmitterId, kFitOnStart, 0, 1);
  c.SendMail(kRenderTransmitterId, kStartRendering, 0, 0);
  ModeSteps::BeginModeInfo(c, kId);
}

void HVolumeRenderMode::OnExit(HNestedStateContext&) {
  HDispModeContext& c = Context();
  c.SendMail(kRenderTransmitterId, kStopRendering, 0, 0);
  Res().GetVolumeRenderImg()->SetActive(false);
}
