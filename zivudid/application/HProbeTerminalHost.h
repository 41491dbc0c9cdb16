#pragma once
// The wireless probe terminal in the running program: made when imaging
// comes up, with the USB probes' side of its link reading the probe
// manager (the mass-storage probe's replies, the vendor-request probe's
// buttons and status words), and the imaging's colour state and the front
// end's from-the-probe flag lent to it. It goes before the probe manager.
#include <memory>

#include "zivudid/application/periapp/usbprobe/HWlanProbeLink.h"

class HWlanProbeTerminal;

class HProbeTerminalHost : public HWlanUsbSource {
 public:
  HProbeTerminalHost();
  ~HProbeTerminalHost() override;
  HProbeTerminalHost(const HProbeTerminalHost&) = delete;
  HProbeTerminalHost& operator=(const HProbeTerminalHost&) = delete;

  // On the link's USB threads:
  int32_t LinkType() override;
  int32_t ReadReply(uint8_t* buffer, int32_t capacity) override;
  int32_t ReadProbeInfo(int32_t index) override;
  // The board takes the button reading back: its control register 18.
  void ButtonTaken() override;

 private:
  std::unique_ptr<HWlanProbeTerminal> m_terminal;
};
