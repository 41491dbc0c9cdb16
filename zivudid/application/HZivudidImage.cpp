#include "zivudid/application/HZivudidImage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pal/HMonotonicClock.h"
#include "pal/HPALFactory.h"
#include "zivudid/application/UltraSys/Image/HImagingStarter.h"
#include "zivudid/application/UltraSys/Para/HParaCtrl.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/application/periapp/usbprobe/HUsbProbeMng.h"
#include "zivudid/component/imaging/views/HChangeInterestedViews.h"
#include "zivudid/peripheral/usb/libusb/HLibUsbTransport.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

std::unique_ptr<HUsbTransport> MakeProbeTransport() {
  const char* choice = std::getenv("HALCYRA_PROBE");
  const bool wantSim = choice && std::strcmp(choice, "sim") == 0;
  const bool wantUsb = choice && std::strcmp(choice, "usb") == 0;
  if (!wantSim) {
    auto usb = std::make_unique<HLibUsbTransport>();
    std::vector<CyUsbDev_t> found;
    if (wantUsb || usb->Enumerate(HSimProbe::kVendorId, HSimProbe::kProductId, found) > 0) return usb;
  }
  return std::make_unique<HSimProbe>(HSimProbeConfig{}, HOperationSystem::GetMonotonicClock());
}

HZivudidImage::HZivudidImage(HObject* parent) : HMachinePart(parent, HObject::AutoId{}) {}

HZivudidImage::~HZivudidImage() { ExitUltrasound(); }

void HZivudidImage::InitUltrasound() {
  // Register reads that fail close the probes only on this thread.
  HUsbProbeMng::SetApplicationThread(HOperationSystem::CurrentThreadId());
  if (!m_chief) {
    m_chief = std::make_unique<UltraImgSysChiefCtrl>(nullptr);
    m_observers = {std::make_unique<HChangeObserverForView>(), std::make_unique<HChangeObserverForImage>(),
                   std::make_unique<HChangeObserverForApp>()};
    for (auto& observer : m_observers) m_chief->AddObserver(observer.get());
  }
  if (!m_paraCtrl) m_paraCtrl = std::make_unique<HParaCtrl>(nullptr);
  m_transport = MakeProbeTransport();
  if (!HImagingStarter::Instance().Start(m_transport.get()))
    std::fprintf(stderr, "HZivudidImage: the imaging threads did not start\n");
  // The live picture sits under the title band, left of the thumbnail
  // column, at the scan converter's own size.
  else if (!HImagingStarter::Instance().GoLive(&m_screenImage, HViewRect{0, 100, 800, 580}))
    std::fprintf(stderr, "HZivudidImage: live imaging did not start\n");
}

void HZivudidImage::ExitUltrasound() {
  HImagingStarter::Instance().Stop();
  m_transport.reset();
  m_paraCtrl.reset();
  m_chief.reset();
  for (auto& observer : m_observers) observer.reset();
}
