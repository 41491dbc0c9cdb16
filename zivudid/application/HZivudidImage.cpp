#include "zivudid/application/HZivudidImage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pal/HMonotonicClock.h"
#include "pal/HPALFactory.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/FeCalc/HFeRawCapture.h"
#include "zivudid/application/UltraSys/Image/HImagingStarter.h"
#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HEcgCtrl.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/preset/keypresets/HImgKPMPreset.h"
#include "zivudid/application/UltraSys/UltraSysObjectTreeRoot.h"
#include "zivudid/application/UltraSys/probedata/HProbeData.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/application/periapp/usbprobe/HUsbProbeMng.h"
#include "zivudid/component/imaging/cine/HSysFileHandler.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/dispmode/HWideViewModeStates.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepPara.h"
#include "zivudid/peripheral/usb/libusb/HLibUsbTransport.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"
#include "zivudid/peripheral/usb/simprobe/HSimWlanProbe.h"
#include "zivudid/application/periapp/h264/HSimWirelessProbe.h"
#include "zivudid/application/periapp/h264/HSimUsbStreamProbe.h"
#include "zivudid/application/periapp/media/HH264LiveStream.h"
#include "zivudid/application/periapp/usbprobe/HWlanProbeLink.h"
#include "zivudid/application/periapp/wlan/HWlanManager.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"

namespace {
// The simulated probe's channel groups as the board's raw captures for the
// channel-group gain calibration.
class HSimProbeRawCapture : public HFeRawCapture {
 public:
  explicit HSimProbeRawCapture(HSimRawChannels& raw) : m_raw(raw) {}
  void StopAcquisition() override { m_raw.SetAcquisition(false); }
  void StartAcquisition() override { m_raw.SetAcquisition(true); }
  bool Capture(Kind kind, uint8_t* out, size_t bytes) override { return m_raw.Capture(kind == kSignal, out, bytes); }

 private:
  HSimRawChannels& m_raw;
};

std::unique_ptr<HSimProbeRawCapture>& RawCapture() {
  static std::unique_ptr<HSimProbeRawCapture> capture;
  return capture;
}
}  // namespace

std::unique_ptr<HUsbTransport> MakeProbeTransport() {
  // The unit has no backbone board, so the board's register image answers
  // for it. HALCYRA_SIM_CW_BOARD=0 makes it a unit without the CW board:
  // its version register reads all ones, as a board without one reads.
  const char* cwBoard = std::getenv("HALCYRA_SIM_CW_BOARD");
  HBackboneDev::Instance().SetImageReg(HFeParamFacade::kCwBoardVersionRegister,
                                       cwBoard && std::strcmp(cwBoard, "0") == 0 ? 0xFFFFFFFFu : 0u);
  const char* choice = std::getenv("HALCYRA_PROBE");
  if (WirelessProbeChosen() || UsbStreamProbeChosen()) {
    auto unplugged = std::make_unique<HSimProbe>(HSimProbeConfig{}, HOperationSystem::GetMonotonicClock());
    unplugged->SetPlugged(false);
    return unplugged;
  }
  const bool wantSim = choice && std::strcmp(choice, "sim") == 0;
  const bool wantUsb = choice && std::strcmp(choice, "usb") == 0;
  if (!wantSim) {
    auto usb = std::make_unique<HLibUsbTransport>();
    std::vector<CyUsbDev_t> found;
    if (wantUsb || usb->Enumerate(HSimProbe::kVendorId, HSimProbe::kProductId, found) > 0) return usb;
  }
  // The simulated probe is the generated convex one, unless
  // HALCYRA_SIM_PROBE names another generated probe by its id.
  HSimProbeConfig config;
  config.probeId = kSimulatedProbeId;
  if (const char* wanted = std::getenv("HALCYRA_SIM_PROBE")) {
    const HSimProbeModel* model = FindSimulatedProbe(std::atoi(wanted));
    if (model) {
      config.probeId = model->id;
      config.probeCode = model->code;
    } else {
      std::fprintf(stderr, "HALCYRA_SIM_PROBE=%s is not a simulated probe; the convex one is used\n", wanted);
    }
  }
  // HALCYRA_SIM_STILL_VOLUME=1 holds the volume phantom at rest, so that
  // every sweep gives the same volume (frames compared exactly).
  if (const char* still = std::getenv("HALCYRA_SIM_STILL_VOLUME")) config.volumeMoves = std::strcmp(still, "1") != 0;
  // HALCYRA_SIM_PROBES fills the sockets, one generated probe id each
  // ("33,5,115"); the probe scans as the one the imaging opens.
  if (const char* sockets = std::getenv("HALCYRA_SIM_PROBES")) {
    config.socketProbes = ParseSimulatedSockets(sockets);
    if (config.socketProbes.empty())
      std::fprintf(stderr, "HALCYRA_SIM_PROBES=%s names no simulated probe; one probe is used\n", sockets);
  }
  return std::make_unique<HSimProbe>(config, HOperationSystem::GetMonotonicClock());
}

namespace {
// "usbevents": the same probe, raising its drive's events for its blocks
// instead of being polled for them.
bool UsbStreamProbeSignals() {
  const char* choice = std::getenv("HALCYRA_PROBE");
  return choice && std::strcmp(choice, "usbevents") == 0;
}
}  // namespace

bool UsbStreamProbeChosen() {
  const char* choice = std::getenv("HALCYRA_PROBE");
  return choice && (std::strcmp(choice, "usbstream") == 0 || UsbStreamProbeSignals());
}

std::vector<int32_t> ParseSimulatedSockets(const char* text) {
  std::vector<int32_t> ids;
  const char* p = text ? text : "";
  while (*p) {
    char* end = nullptr;
    const long id = std::strtol(p, &end, 10);
    // Anything but a list of known ids gives none: a typing error must not
    // leave a socket to a probe that was not asked for.
    if (end == p || !FindSimulatedProbe(static_cast<int32_t>(id)) || (*end != ',' && *end != 0)) return {};
    ids.push_back(static_cast<int32_t>(id));
    p = *end == ',' ? end + 1 : end;
  }
  if (ids.size() > 3) return {};
  return ids;
}

namespace {
// The display modes' announcements that a new layout is up: a mode entered,
// a format changed in place.
constexpr int32_t kLayoutMails[] = {DISP_MODE_CHANGED_MAIL, 2318};
// How far the simulated probe can slide in one wide view: 128 frames.
constexpr int32_t kSweepSpanLines = 128 * AuxImaging::HAuxImagePara::kSweepLinesPerFrame;
}  // namespace

HZivudidImage::HZivudidImage(HObject* parent) : HMachinePart(parent, HObject::AutoId{}) {}

HZivudidImage::~HZivudidImage() { ExitUltrasound(); }

void HZivudidImage::InitUltrasound() {
  // Register reads that fail close the probes only on this thread.
  HUsbProbeMng::SetApplicationThread(HOperationSystem::CurrentThreadId());
  m_transport = MakeProbeTransport();
  if (auto* sim = dynamic_cast<HSimProbe*>(m_transport.get())) {
    // Lent to the calculator while the transport lives (ExitUltrasound).
    RawCapture() = std::make_unique<HSimProbeRawCapture>(sim->RawChannels());
    HFeParamCalc::SetRawCapture(RawCapture().get());
  }
  if (WirelessProbeChosen()) SwitchOnWirelessProbe();
  if (UsbStreamProbeChosen() && !m_usbStreamProbe) {
    m_usbStreamProbe = std::make_unique<HSimUsbStreamProbe>(UsbStreamProbeSignals());
    if (!m_usbStreamProbe->IsSending()) std::fprintf(stderr, "HZivudidImage: the simulated USB stream probe makes no pictures\n");
  }
  if (!HImagingStarter::Instance().Start(m_transport.get()))
    std::fprintf(stderr, "HZivudidImage: the imaging threads did not start\n");
  if (!m_probeTerminal) m_probeTerminal = std::make_unique<HProbeTerminalHost>();
  if (m_tree) return;
  // The ECG module's line and monitor; its power when it is plugged in.
  HEcgCtrl::GetInstance().Start();
  // The tables are built once, for the window the display mode gives the
  // picture (ShowOn below), not first for the whole picture as well.
  HImagingStarter::Instance().HoldScanTablesUntilShown();
  UltraSysEngine engine;
  engine.stop = [] { HImagingStarter::Instance().Freeze(); };
  engine.run = [] { HImagingStarter::Instance().Unfreeze(); };
  engine.refresh = [] { HRealImgCmd::GetInstance().Notify2d(nullptr); };
  engine.readRegister = [](int32_t reg, int32_t width) {
    uint32_t value = 0;
    // A read that fails counts as a probe that did not answer.
    if (!HBackboneDev::Instance().ReadCtrlReg(0, reg, &value, width)) return 0xEEEEEEEEu;
    return width == 16 ? value & 0xFFFFu : value;
  };
  m_tree = std::make_unique<UltraSysObjectTreeRoot>(nullptr, std::move(engine), HOperationSystem::GetMonotonicClock());
  const HProbeSlotManager* slots = m_tree->GetUltraSys()->GetSlotManager();
  std::printf("Imaging: probe %d (%s) in slot %d, exam %d, %s\n", slots->CurrentProbe(),
              GetProbeModelName(slots->CurrentProbe()).c_str(), slots->CurrentSlot(), slots->CurrentExam(),
              m_tree->GetUltraSys()->IsFrozen() ? "frozen" : "live");
  std::fflush(stdout);
  HImagingStarter::Instance().ShowOn(&m_screenImage);
  for (int32_t mail : kLayoutMails) SubscribeMail(mail, DISP_MODE_CONTEXT_ID);
  SubscribeMail(HBCZoomNaviImg::kActiveChanged, HBCZoomNaviImg::kObjectId);
  SubscribeMail(HWideViewCaptureMode::kSweepingMail, HWideViewCaptureMode::kObjectId);
}

void HZivudidImage::OnMail(HMessage& record) {
  for (int32_t mail : kLayoutMails)
    if (record.mailId == mail) HImagingStarter::Instance().FollowBWindow();
  // The display zoom's navigation picture shown or put away.
  if (record.mailId == HBCZoomNaviImg::kActiveChanged) HImagingStarter::Instance().FollowBWindow();
  if (record.mailId == HWideViewCaptureMode::kSweepingMail) FollowSweep(record.data != 0);
}

void HZivudidImage::FollowSweep(bool sweeping) {
  // The simulated probe has no hand to slide it: while a sweep runs it
  // slides by itself, as far as the stitching expects a frame, from where
  // the sweep starts. Sliding from the moment the capture display showed,
  // it would have left the tissue under the B picture (and, after a few
  // seconds, reached the tissue's end) before the user started the sweep.
  auto* sim = dynamic_cast<HSimProbe*>(m_transport.get());
  if (!sim) return;
  sim->SetSliding(sweeping ? AuxImaging::HAuxImagePara::kSweepLinesPerFrame : 0, kSweepSpanLines);
}

void HZivudidImage::Reconfigure(int32_t) {
  if (m_tree) m_tree->ReapplyImaging();
  // Layouts changed in Setup reach the bar once imaging runs again.
  PostMail(IMG_MENU_CTRL_ID, MAIL_KPM_LAYOUTS_CHANGED, 1, 0);
}

void HZivudidImage::OnMachineNotify(HChildMessage& record) {
  if (!m_tree) return;
  if (record.mailId == MACHINE_NOTIFY_RELOAD_EXAM_SETUP) {
    m_tree->ResetImaging();
  } else if (record.mailId == MACHINE_NOTIFY_LOAD_IMAGE_PARAMS) {
    const auto* request = reinterpret_cast<const HOwnFileLoadRequest*>(record.data);
    record.result = request && m_tree->RestoreImagingState(*request) ? 1 : 0;
  }
}

void HZivudidImage::ExitUltrasound() {
  for (int32_t mail : kLayoutMails) UnsubscribeMail(mail, DISP_MODE_CONTEXT_ID);
  UnsubscribeMail(HBCZoomNaviImg::kActiveChanged, HBCZoomNaviImg::kObjectId);
  UnsubscribeMail(HWideViewCaptureMode::kSweepingMail, HWideViewCaptureMode::kObjectId);
  m_probeTerminal.reset();
  m_tree.reset();
  HEcgCtrl::GetInstance().Stop();
  HImagingStarter::Instance().Stop();
  HFeParamCalc::SetRawCapture(nullptr);
  RawCapture().reset();
  m_transport.reset();
  SwitchOffWirelessProbe();
  m_usbStreamProbe.reset();
}

void HZivudidImage::SwitchOnWirelessProbe() {
  if (m_wlanProbe) return;
  // No USB probe is plugged with this choice: a USB link still recorded
  // (an earlier program of the process) would keep the wireless one out.
  HProbeLink& link = HProbeLink::GetInstance();
  if (HProbeLink::IsUsbLink(link.GetLinkType())) link.SetLinkType(0);
  m_wlanProbe = std::make_unique<HSimWlanProbe>(0, kSimulatedWirelessProbeAddress);
  if (!m_wlanProbe->Listening()) {
    std::fprintf(stderr, "HZivudidImage: the simulated wireless probe's register port did not open\n");
    m_wlanProbe.reset();
    return;
  }
  // The link and the picture service reach the probe where it listens.
  HWlanProbeLink::SetProbeEndpoint(kSimulatedWirelessProbeAddress, m_wlanProbe->Port());
  HH264LiveStream::SetProbeAddress(kSimulatedWirelessProbeAddress);
  m_wlanStream = std::make_unique<HSimWirelessStream>(kSimulatedWirelessProbeAddress);
  if (!m_wlanStream->IsSending()) std::fprintf(stderr, "HZivudidImage: the simulated wireless probe sends no pictures\n");
}

void HZivudidImage::SwitchOffWirelessProbe() {
  if (!m_wlanProbe) return;
  m_wlanStream.reset();
  // The probe is gone: so is its link, and the next program finds none.
  HWlanProbeLink::GetInstance().CloseTcp();
  HProbeLink& link = HProbeLink::GetInstance();
  if (HProbeLink::IsWirelessLink(link.GetLinkType())) link.SetLinkType(0);
  m_wlanProbe.reset();
  HWlanProbeLink::SetProbeEndpoint("", 0);
  HH264LiveStream::SetProbeAddress("");
}
