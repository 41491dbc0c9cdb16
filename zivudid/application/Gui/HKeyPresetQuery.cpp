#include "zivudid/application/Gui/HKeyPresetQuery.h"

#include "zivudid/application/Gui/HKPMGenerator.h"

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HParaCtrl.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/keypresets/HInstallPresetServer.h"
#include "zivudid/application/preset/keypresets/HSoftKeyPlusMenuPresetDlg.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/views/HAnatomicMMarkLines.h"
#include "zivudid/component/imaging/views/HMarkActivation.h"
#include "zivudid/component/imaging/views/HViewImgQuery.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {

constexpr uint32_t kQueryOp = 9, kInstalledOp = 24;
constexpr int32_t kKeepDefault = 0;

// Display modes in which the colour contexts are served by the M side's image.
bool ColourOnTheMSide(int32_t displayMode) {
  switch (displayMode) {
    case 0x2001: case 0x2002: case 0x2003: case 0x2005: case 0x2006: case 0x2007: case 0x3000: case 0x3001:
      return true;
    default:
      return displayMode >= 0xC002 && displayMode <= 0xC013;
  }
}

// The image object (or parameter transmitter) that serves a context; 0 for
// the contexts that keep the current probe's type.
int32_t ServingImage(HObject& asker, int32_t context) {
  // The M side's image, the CW transmitter, the volume image and the
  // reconstruction image, which no shared header names.
  constexpr int32_t kMSide = 3795, kCw = 3812, kVolume = 3472, kReconstruct = 3745;
  switch (context) {
    case 0: case 5: case 7: case 9: case 12: case 15: case 25: case 26: return B_TRANSMITTER_ID;
    case 1: return kMSide;
    case 2: case 3: case 18: case 19: {
      const auto mode = static_cast<int32_t>(asker.SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_CODE, 0, 0));
      return ColourOnTheMSide(mode) ? kMSide : B_TRANSMITTER_ID;
    }
    case 4: case 22: return PW_TRANSMITTER_ID;
    case 6: return kCw;
    case 10: case 11: case 27: case 28: case 29: case 30: case 31: case 32: case 33: case 35: case 36: return kVolume;
    case 13: case 14: return kReconstruct;
    case 16: return AM_IMAGE_TRANSMITTER_ID;
    default: return kKeepDefault;
  }
}

}  // namespace

int32_t ProbeTypeOfShape(int32_t shape) {
  switch (shape) {
    case 0: return kProbeTypeLinear;
    case 1: return kProbeTypeConvex;
    case 2: return kProbeTypePhased;
    default: return 0;
  }
}

HKeyPresetHardware QueryKeyPresetHardware(HObject& asker) {
  HKeyPresetHardware hardware;
  hardware.volume = asker.SendMail(INSTALL_PRESET_SERVER_ID, MAIL_INSTALL_VOLUME, kInstalledOp, 0) != 0;
  hardware.physio = asker.SendMail(INSTALL_PRESET_SERVER_ID, MAIL_INSTALL_PHYSIO, kInstalledOp, 0) != 0;
  // The CW contexts only with a CW board in the front end.
  hardware.cwBoard = HFeParamFacade::GetBoardVersion("CwBoard") != HFeParamFacade::kNoBoard;
  return hardware;
}

HKeyPresetContext QueryCurrentContext(HObject& asker) {
  const bool frozen = asker.SendMail(PRESET_MANAGER_ID, MAIL_IMAGING_STOPPED, 0, 0) != 0;
  const auto scanMode = static_cast<int32_t>(asker.SendMail(SCAN_MODE_PARAMETER_ID, HParaCtrl::kScanModeMail, kQueryOp, 0));
  const auto menuState = static_cast<int32_t>(asker.SendMail(IMG_MENU_CTRL_ID, MAIL_IMG_MENU_STATE, 0, 0));
  const HKeyPresetHardware hardware = QueryKeyPresetHardware(asker);
  return CheckContextAvailable(ContextOfImagingState(menuState, scanMode, frozen, hardware.volume), hardware);
}

int32_t QueryProbeType(HObject& asker, int32_t context) {
  const auto exam = static_cast<uint32_t>(asker.SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_CURRENT, 0, 0));
  int32_t shape = HFeParamFacade::GetProbeType(static_cast<int32_t>(exam >> 16));
  if (const int32_t image = ServingImage(asker, context)) {
    if (const auto* proxy = reinterpret_cast<const HImgQueryProxy*>(asker.SendMail(image, IMG_MAIL_QUERY_PROXY, IMG_PROXY_OWN, 0)))
      shape = proxy->GetProbeType();
  }
  return ProbeTypeOfShape(shape);
}

void InstallSoftKeyMenuPresetDialog() {
  SetKPMEditDialogRunner([]() -> intptr_t {
    HObject asker;
    HKPMDialogStart start;
    start.hardware = QueryKeyPresetHardware(asker);
    start.context = QueryCurrentContext(asker);
    // The probe type the bar on the screen was built for (Setup has taken
    // the images away by now), so that the layouts edited are the ones the
    // user saw; one that cannot be told edits the linear ones.
    start.probeType = HKPMGenerator::GetInstance().LastProbeTypeBits(start.context.context);
    if (start.probeType == 0) start.probeType = QueryProbeType(asker, start.context.context);
    if (start.probeType == 0) start.probeType = kProbeTypeLinear;
    return RunSoftKeyPlusMenuPresetDialog(start);
  });
}
