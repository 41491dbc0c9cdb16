#pragma once
// The machine's image part: its ultrasound phase brings the imaging engine
// up (USB link, device, image factory, imaging threads, first probe) and its
// exit takes it down again before the device goes.
#include <array>
#include <memory>

#include "zivudid/application/HZivudidApp.h"
#include "zivudid/application/UltraSys/Image/HScreenImageTarget.h"

class HChangeObserver;
class HParaCtrl;
class HUsbTransport;
class UltraImgSysChiefCtrl;

class HZivudidImage : public HMachinePart {
 public:
  explicit HZivudidImage(HObject* parent);
  ~HZivudidImage() override;
  void InitUltrasound() override;
  void ExitUltrasound() override;

 private:
  std::unique_ptr<HUsbTransport> m_transport;
  HScreenImageTarget m_screenImage;
  // Batches the changes that reach the imaging system (tool bars' trackball
  // hand-overs among them) while imaging is up.
  std::unique_ptr<UltraImgSysChiefCtrl> m_chief;
  // The views, the image side and the application side hear of each batch's
  // changes, in that order.
  std::array<std::unique_ptr<HChangeObserver>, 3> m_observers;
  // The imaging parameters and the batches their front-end changes make;
  // the imaging root will own it once it is built.
  std::unique_ptr<HParaCtrl> m_paraCtrl;
};

// The USB link to use: libusb when a probe is plugged (or HALCYRA_PROBE=usb
// asks for it), the simulated probe otherwise (or with HALCYRA_PROBE=sim).
std::unique_ptr<HUsbTransport> MakeProbeTransport();
