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
  // The scan's images leave the screen with their parameter areas and
  // axes; the rendered volume is the one image shown.
  c.ClearAllImageStates();
  HModeImage* volume = Res().GetVolumeRenderImg();
  volume->SetInMode(true);
  ModeSteps::PlaceWindow(volume, "SingleBWin");
  volume->SetActive(true);
  // The image lays its views out in the arrangement in force.
  c.SendMail(kRenderTransmitterId, kFitOnStart, 0, 1);
  c.SendMail(kRenderTransmitterId, kStartRendering, 0, 0);
  ModeSteps::BeginModeInfo(c, kId);
  m_format.slots[0] = 9;
  m_format.slots[1] = volume->GetObjectId();
  c.AnnounceFormat(m_format);
}

void HVolumeRenderMode::OnExit(HNestedStateContext&) {
  HDispModeContext& c = Context();
  c.SendMail(kRenderTransmitterId, kStopRendering, 0, 0);
  Res().GetVolumeRenderImg()->SetActive(false);
}
