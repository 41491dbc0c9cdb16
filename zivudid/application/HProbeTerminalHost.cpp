/*
 * Ties the wireless probe terminal's lifetime to this object and answers the link's USB threads by
 * forwarding to the probe manager and the board. Construction lends the imaging hooks, makes the
 * terminal and then starts the threads; destruction undoes this in reverse order.
 */
#include "zivudid/application/HProbeTerminalHost.h"

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/application/periapp/usbprobe/HUsbProbeMng.h"
#include "zivudid/application/periapp/usbprobe/HWlanProbeTerminal.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"

namespace {
constexpr int32_t kButtonTakenRegister = 18;

bool ColourAsPower() {
  // The colour type: 0 velocity, 1 power, 2 no colour imaging.
  return GetFeParaInfo().C_PowerMode == 1;
}
void FromProbe(bool on) { HFeParamFacade::SetProbeSync(on); }
}  // namespace

HProbeTerminalHost::HProbeTerminalHost() {
  HWlanImagingHooks hooks;
  hooks.colourAsPower = &ColourAsPower;
  hooks.fromProbe = &FromProbe;
  hooks.queryConnectedProbe = &HFeParamFacade::QueryConnectedProbe;
  // The hooks are in place before the terminal exists, so it never runs without them.
  HWlanProbeTerminal::SetImagingHooks(hooks);
  m_terminal = std::make_unique<HWlanProbeTerminal>();
  // Last, because the threads may call this object's overrides as soon as they start.
  HWlanProbeLink::GetInstance().StartUsb(this);
}

HProbeTerminalHost::~HProbeTerminalHost() {
  // The threads read through this object and the probe manager: they end
  // first.
  HWlanProbeLink::GetInstance().StopUsb();
  m_terminal.reset();
  // Withdrawn only after the terminal is gone, since it may use them until then.
  HWlanProbeTerminal::SetImagingHooks({});
}

int32_t HProbeTerminalHost::LinkType() { return HProbeLink::GetInstance().GetLinkType(); }

int32_t HProbeTerminalHost::ReadReply(uint8_t* buffer, int32_t capacity) {
  return HUsbProbeMng::ReadReplyIfExisting(buffer, capacity);
}

int32_t HProbeTerminalHost::ReadProbeInfo(int32_t index) { return HUsbProbeMng::ReadProbeInfoIfExisting(index); }

void HProbeTerminalHost::ButtonTaken() { HBackboneDev::Instance().WriteCtrlReg(0, kButtonTakenRegister, 1); }
