#pragma once
// The machine's image part: its ultrasound phase brings the imaging engine
// up (USB link, device, image factory, imaging threads, the probe opened)
// and then the imaging object tree, whose root brings the start-up probe
// live; its exit takes both down again before the device goes.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/application/HProbeTerminalHost.h"
#include "zivudid/application/HZivudidApp.h"
#include "zivudid/application/UltraSys/Image/HScreenImageTarget.h"

class HUsbTransport;
class UltraSysObjectTreeRoot;
class HSimWlanProbe;
class HSimWirelessStream;
class HSimUsbStreamProbe;

class HZivudidImage : public HMachinePart {
 public:
  explicit HZivudidImage(HObject* parent);
  ~HZivudidImage() override;
  void InitUltrasound() override;
  void ExitUltrasound() override;
  void Reconfigure(int32_t flag) override;
  void OnMachineNotify(HChildMessage& record) override;
  void OnMail(HMessage& record) override;

 private:
  // The simulated probe slides by itself while a wide view's sweep runs.
  void FollowSweep(bool sweeping);
  // The simulated wireless probe while it is chosen: its register port and
  // its picture stream, switched on with the ultrasound and off with it.
  void SwitchOnWirelessProbe();
  void SwitchOffWirelessProbe();
  std::unique_ptr<HUsbTransport> m_transport;
  std::unique_ptr<HSimWlanProbe> m_wlanProbe;
  std::unique_ptr<HSimWirelessStream> m_wlanStream;
  // The simulated USB bitstream probe while it is chosen: plugged before
  // the probe manager looks for probes, unplugged after it is gone.
  std::unique_ptr<HSimUsbStreamProbe> m_usbStreamProbe;
  HScreenImageTarget m_screenImage;
  // The chief controller, the imaging parameters and the frozen/live state
  // live below it while imaging is up.
  std::unique_ptr<UltraSysObjectTreeRoot> m_tree;
  // The probe's parameter terminal, while imaging is up.
  std::unique_ptr<HProbeTerminalHost> m_probeTerminal;
};

// The probe the simulated link answers with: the generated convex probe.
constexpr uint8_t kSimulatedProbeId = 33;

// The USB link to use: libusb when a probe is plugged (or HALCYRA_PROBE=usb
// asks for it), the simulated probe otherwise (or with HALCYRA_PROBE=sim);
// with HALCYRA_PROBE=wlan the simulated USB probe is not plugged, and the
// simulated wireless probe is reached over its network instead; with
// HALCYRA_PROBE=usbstream it is not plugged either, and the simulated USB
// probe whose drive hands out H.264 bitstream blocks is (with
// HALCYRA_PROBE=usbevents the same probe, raising events for its blocks).
constexpr char kSimulatedWirelessProbeAddress[] = "127.0.0.3";
std::unique_ptr<HUsbTransport> MakeProbeTransport();
bool UsbStreamProbeChosen();
// The simulated probes of the sockets from their ids, "33,5,115": at most
// three known ids, else none.
std::vector<int32_t> ParseSimulatedSockets(const char* text);
