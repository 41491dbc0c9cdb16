#include "zivudid/application/UltraSys/Image/HImagingStarter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <memory>
#include <new>
#include <utility>

#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefCtrl.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/application/UltraSys/SysCtrl/HScanZoomWindow.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"
#include "zivudid/application/UltraSys/Image/Algm/HDImgPreprocAlgm.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/application/UltraSys/Image/HDTeqProcess.h"
#include "zivudid/application/UltraSys/Image/HImgFactoryImp.h"
#include "zivudid/application/UltraSys/Image/HImgPreProcImp.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"
#include "zivudid/application/UltraSys/probedata/HPodFileSys.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/application/periapp/media/HH264LiveStream.h"
#include "zivudid/application/periapp/usbprobe/HWlanProbeLink.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/application/periapp/usbprobe/HUsbProbeMng.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgDisplayRenderer.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/component/ultrasys/src/algorithm/thread/HVirtualMachine.h"
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepPara.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"

namespace {
// The engine's pre-processed 2-D frames and M lines.
constexpr int64_t k2dBytes = 10485760;
constexpr int64_t kMBytes = 8192LL * 544;
// The M traces of the two M/B pairs, each with its own record and cine.
constexpr int32_t kMTraces = 2;
// The PW spectral lines: 2048 lines of 10 ms, about 20 s of review.
constexpr int32_t kPwLineBytes = HSpectralLine::kBytes;
constexpr int64_t kPwBytes = 2048LL * kPwLineBytes;
// The anatomical M lines: 4096 of them, about 30 s at a line every 8 ms,
// for the trace of each B area.
constexpr int32_t kAmLineBytes = 2448;
constexpr int64_t kAmBytes = 4096LL * kAmLineBytes;
// The ECG cine keeps as many samples as the ECG line buffer holds.
constexpr int32_t kEcgSampleBytes = 40;
constexpr int64_t kEcgBytes = 8192LL * kEcgSampleBytes;
constexpr uint32_t kRegisterSelector = 0x12;
// The front end's register of the ECG channel (bit 0 on).
constexpr int32_t kEcgChannelRegister = 17;
constexpr int32_t kLiveArea = 0;
// The other B areas: the picture of the second pair of a dual display, and
// the quad display's four quadrants. Each area has its own record, serial
// number and cines; the current serial number decides which one the
// scanned frames go to, the others show the last frame they were given.
constexpr int32_t kBAreas = 4;
// The B images shown through the areas, and the change that tells their
// views their geometry moved.
constexpr int32_t kBImageIds[kBAreas] = {3737, 3738, 3739, 3740};
// The display zoom's navigation: the whole picture of the area being
// scanned, drawn small into the area's window from that area's conversion.
constexpr int32_t kNavigationArea = 4;
constexpr int32_t kGeometryChange = 2337;
constexpr int32_t kValueSet = 65;
// Every received B line starts with the probe's line header, not with echo.
// A linear or phased probe takes these samples before its face; a convex
// probe's lines (colour lines as well) start on its face, so there the
// header stands in place of the first samples under the face.
constexpr float kLineHeaderSamples = 8.0f;
// What the post-processor writes back per frame: the header, the B lines
// (twice with colour: the overlay compares against the second copy) and the
// colour lines.
int32_t WriteBackBytes(const HBcFePara& fe, bool colour) {
  return 32 + fe.BLineCount * 512 * (colour ? 2 : 1) + (colour ? fe.CLineCount * 512 : 0);
}
// The colour channel's frame: the colour lines alone. Today the colour
// lines go with their B frame in the display cine; the colour channel only
// keeps its share of the colour block at this size.
int32_t ColourFrameBytes(const HBcFePara& fe) { return fe.CLineCount * 512; }

// Until the exam presets set them: the colour box over the middle half of
// the lines and the shallow part of the colour samples (where the vessel
// of a superficial exam lies), velocities within a few phase steps of zero
// left uncoloured, and flow not laid over bright tissue.
constexpr int32_t kColourBoxFirstSample = 24;
constexpr int32_t kColourBoxLastSample = 112;
constexpr int32_t kColourThreshold = 6;
constexpr float kColourPriority = 0.8f;

// The scan mode takes a 2-D picture (B, alone or under colour).
bool ScansPicture() { return g_bModeB || g_bModeC; }

// A new live period empties a 2-D display cine, except in a mode without a
// 2-D picture (a spectrum or a trace alone): there the held image still
// shows its newest picture, and a time-line cine saves it beside itself.
// A standing image's cine is left alone: it is that image's review.
void RestartDisplayCine(HRealCinePartition& cine) {
  if (cine.IsStanding()) return;
  if (ScansPicture())
    cine.Reset();
  else
    cine.KeepNewest();
}
}  // namespace

HImagingStarter& HImagingStarter::Instance() {
  static HImagingStarter starter;
  return starter;
}

void HImagingStarter::MakeCineMemories() {
  HRealCineDevice& cine = HRealCineDevice::GetInstance();
  // The channels are new: no frozen range or standing picture of an earlier
  // start (a trace left standing beside the other dual pair) belongs to
  // them, and a freeze reads every one of them afresh.
  HCineInterface::GetInstance().ClearChannels();
  while (HBaseImgParam::GetBcCount() < kBAreas) HBaseImgParam::AddBcParam();
  HBaseImgParam::GetInstance()->SetCurBcSn(HBaseImgParam::GetBcSn(kLiveArea));
  // One M record per M/B pair; the first takes the lines until a display
  // makes the second pair's trace current.
  while (HBaseImgParam::GetMCount() < kMTraces) HBaseImgParam::AddMParam();
  HBaseImgParam::GetInstance()->SetCurMSn(HBaseImgParam::GetMSn(0));
  if (HBaseImgParam::GetPwCount() == 0) HBaseImgParam::AddPwParam();
  if (HBaseImgParam::GetCwCount() == 0) HBaseImgParam::AddCwParam();
  if (HBaseImgParam::GetAmCount() == 0) HBaseImgParam::AddAmParam();
  // One ECG record per image area, for the trace along its picture.
  while (HBaseImgParam::GetEcgCount() < kBAreas) HBaseImgParam::AddEcgParam();
  m_block2d = AllocateZeroedBytes(static_cast<size_t>(k2dBytes * kBAreas));
  m_blockM = AllocateZeroedBytes(static_cast<size_t>(kMBytes * kMTraces));
  m_blockPw = AllocateZeroedBytes(static_cast<size_t>(kPwBytes));
  m_blockCw = AllocateZeroedBytes(static_cast<size_t>(kPwBytes));
  m_blockAm = AllocateZeroedBytes(static_cast<size_t>(kAmBytes * kBAreas));
  m_blockEcg = AllocateZeroedBytes(static_cast<size_t>(kEcgBytes * kBAreas));
  if (!m_block2d || !m_blockM || !m_blockPw || !m_blockCw || !m_blockAm || !m_blockEcg)
    throw std::bad_alloc();
  HRealCinePartitionDesc d;
  d.storage = CINE_STORAGE_MEMORY;
  d.totalBytes = k2dBytes;
  // The first B area shows the scanned image until the display modes lay
  // out their areas; the others wait for a dual or quad display. Each has
  // its record, its place in the active list, its scanned frames' cine (by
  // its serial number) and its display cine.
  HBaseImgParam::GetInstance()->SetActiveAreas(&kLiveArea, 1);
  for (int32_t area = 0; area < kBAreas; ++area) {
    const int32_t sn = HBaseImgParam::GetBcSn(area);
    // Whatever display an earlier start ended in, every area shows again.
    HBaseImgParam::SetBcOffScreen(area, false);
    HBaseImgParam::SetBcTwin(area, 0, 0, 0, 0);
    HBaseImgParam::SetBcTwinByTrigger(area, false);
    HBaseImgParam::SetBcPlaneFrames(area, 0);
    HBaseImgParam::SetBcCineSource(area, -1);
    if (HBeImgRecord* R = HBeImgParam::GetInstance()->GetRecord(area)) {
      HBeImgParamLock lock(HBeImgParam::GetInstance());
      R->active = area == kLiveArea;
      R->imageId = sn;
      R->lineRange = HLineRange{0, DSC_MAX_LINES - 1, 0.0f, static_cast<float>(DSC_MAX_LINES - 1)};
    }
    d.kind = CINE_KIND_PRE_2D;
    d.index = static_cast<uint8_t>(sn);
    d.frameSize = 32 + 256 * 512;
    d.block = m_block2d.get() + k2dBytes * area;
    cine.CreatePartition(d);
    // The display cine and its colour channel take their places when the
    // B and colour blocks are divided among the areas below.
    d.kind = CINE_KIND_2D;
    d.index = static_cast<uint8_t>(area);
    d.frameSize = WriteBackBytes(HFeImgParam::GetInstance().m_Bc, false);
    d.block = nullptr;
    d.totalBytes = 0;
    cine.CreatePartition(d);
    d.kind = CINE_KIND_COLOUR;
    d.frameSize = ColourFrameBytes(HFeImgParam::GetInstance().m_Bc);
    cine.CreatePartition(d);
    d.totalBytes = k2dBytes;
  }
  cine.DivideBcBlocks(cine.GetBcShares());
  d.kind = CINE_KIND_M;
  d.totalBytes = kMBytes;
  d.frameSize = 544;
  for (int32_t m = 0; m < kMTraces; ++m) {
    d.index = static_cast<uint8_t>(m);
    d.block = m_blockM.get() + kMBytes * m;
    cine.CreatePartition(d);
  }
  d.index = 0;
  // The PW and CW spectra keep their lines alike.
  d.totalBytes = kPwBytes;
  d.frameSize = kPwLineBytes;
  for (auto [kind, block] : {std::pair{CINE_KIND_PW, &m_blockPw}, std::pair{CINE_KIND_CW, &m_blockCw}}) {
    d.kind = static_cast<uint8_t>(kind);
    d.block = block->get();
    cine.CreatePartition(d);
  }
  d.kind = CINE_KIND_AM;
  d.totalBytes = kAmBytes;
  d.frameSize = kAmLineBytes;
  for (int32_t area = 0; area < kBAreas; ++area) {
    d.index = static_cast<uint8_t>(area);
    d.block = m_blockAm.get() + kAmBytes * area;
    cine.CreatePartition(d);
  }
  // One ECG cine per image area: the trace frozen beside a picture stays
  // while another area scans beside its own.
  d.kind = CINE_KIND_ECG;
  d.totalBytes = kEcgBytes;
  d.frameSize = kEcgSampleBytes;
  for (int32_t area = 0; area < kBAreas; ++area) {
    d.index = static_cast<uint8_t>(area);
    d.block = m_blockEcg.get() + kEcgBytes * area;
    cine.CreatePartition(d);
  }
}

bool HImagingStarter::Start(HUsbTransport* transport) {
  if (m_started) return true;
  InstallUsbTransport(transport);
  HRealDevice::Install(new HRealDeviceImp);
  auto factory = std::make_unique<HImgFactoryImp>();
  m_factory = factory.get();
  HImgFactoryCtrl::GetInstance().SetFactory(std::move(factory));
  // The conversion areas describe this start's pictures once its front end
  // has set them, and none before: the PW gate and the cursors take their
  // first places from them, which must not be the depth and lines of the
  // picture an earlier start ended on.
  HDscCoefParam::GetInstance()->Reset();
  // Nor does the wide view show what an earlier start left stitched: a start
  // after a program that ended on its panorama sweeps from the B picture.
  AuxImaging::HAuxImagePara& wide = AuxImaging::HAuxImagePara::Instance();
  wide.SetViewOn(false, 0);
  wide.ClearPanorama();
  MakeCineMemories();
  // The probe manager and the bitstream service exist before the threads.
  HUsbProbeMng* mng = HUsbProbeMng::Instance();
  HH264LiveStream::GetInstance();
  // A new wireless link restarts the bitstream transport it runs over and
  // opens the probe link's sockets again: the wireless probe's (type 5)
  // with its register port.
  HProbeLink::GetInstance().SetStreamReset([](int32_t type) {
    HH264LiveStream* stream = HH264LiveStream::GetInstance();
    stream->RebindTransports(type == 5);
    if (stream->IsStarted()) {
      stream->Stop();
      stream->Start();
    }
    HWlanProbeLink::GetInstance().Reopen(type == 5);
  });
  m_started = HVirtualMachine::GetInstance().Start();
  HFeParamCalc::SetAfterDownload([this] { FollowFrontEnd(); });
  HFeParamCalc::SetTeqProcessor(&HDTeqProcess::GetInstance());
  // The 2-D image list is in place: the 2-D thread takes its B/C stage.
  HRealImgCmd::GetInstance().SelectBcPostProc();
  if (mng->BuildProbeList() > 0 && !mng->GetProbeList().empty())
    mng->SelectProbe(mng->GetProbeList().front().descriptor->GetNumber(), "", 1);
  return m_started;
}

void HImagingStarter::StartFrontEnd(int32_t probeId) {
  // The calculator's first bracket level closes here, which writes the
  // whole register image.
  HFeParamFacade::SetProbeAndExam(probeId, 0);
  HFeParamFacade::EndParaChange();
}

int32_t HImagingStarter::OpenedProbeId() const {
  HUsbProbeMng* mng = HUsbProbeMng::Existing();
  return mng && mng->IsOpened() ? mng->GetProbeId(false) : -1;
}

void HImagingStarter::Stop() {
  if (!m_started) return;
  HFeParamCalc::SetAfterDownload(nullptr);
  HFeParamCalc::SetTeqProcessor(nullptr);
  Freeze();
  HVirtualMachine::GetInstance().Stop();
  HImgDisplayRenderer::GetInstance()->SetTarget(static_cast<HImgDisplayTarget*>(nullptr));
  m_followsBWindow = false;
  m_placedOnce = false;
  m_tablesHeld = false;
  HFeParamCalc::DeleteInstance();
  HUsbProbeMng::DestroyInstance();
  HRealDevice::Install(nullptr);
  // The channels go: their frozen ranges and any picture left standing (the
  // dual layout's other image) go with them, so that nothing started later in
  // this process reads a freeze of channels it never had.
  HCineInterface::GetInstance().ClearChannels();
  HRealCineDevice::GetInstance().RemovePartition(CINE_KIND_PRE_2D, -1);
  HRealCineDevice::GetInstance().RemovePartition(CINE_KIND_M, -1);
  HRealCineDevice::GetInstance().RemovePartition(CINE_KIND_PW, -1);
  HRealCineDevice::GetInstance().RemovePartition(CINE_KIND_CW, -1);
  HRealCineDevice::GetInstance().RemovePartition(CINE_KIND_AM, -1);
  HRealCineDevice::GetInstance().RemovePartition(CINE_KIND_ECG, -1);
  for (const int32_t kind : {CINE_KIND_2D, CINE_KIND_COLOUR})
    for (int32_t area = 0; area < kBAreas; ++area) HRealCineDevice::GetInstance().RemovePartition(kind, area);
  HImgFactoryCtrl::GetInstance().Release();
  m_factory = nullptr;
  InstallUsbTransport(nullptr);
  // The next probe's sampling is not known yet.
  HFeImgParam::GetInstance().m_M.DisplayDotCount = 0;
  m_started = false;
  m_modeFollowed = -1;
}

bool HImagingStarter::SetScanMode(int32_t code, bool ecg) {
  SizeForMode(code, ecg);
  m_modeFollowed = code;
  return HBackboneDev::Instance().WriteCtrlReg(kRegisterSelector, 1, static_cast<uint32_t>(code));
}

void HImagingStarter::SizeForMode(int32_t code, bool ecg) {
  ApplyScanModeFlags(code, ecg);
  // The probe sends the ECG channel's samples while this register says so;
  // a probe never told to send them is left as it starts, without them.
  // The trigger the ECG settings chose rides in the same register.
  if (ecg || m_ecgChannelOn)
    HBackboneDev::Instance().WriteCtrlReg(kRegisterSelector, kEcgChannelRegister,
                                          ecg ? 1u | HFeImgParam::GetInstance().m_ecgTrigger.load() : 0u);
  m_ecgChannelOn = ecg;
  // What a USB probe delivers: 256 PW or CW samples and 16 M lines a block.
  HFeImgParam& fe = HFeImgParam::GetInstance();
  fe.m_Pw.ReadDotCount = 256;
  fe.m_Cw.ReadDotCount = 256;
  fe.m_M.ReadLineCount = 16;
  for (int32_t area = 0; area < kBAreas; ++area) {
    HCineMemoryAccess cine(CINE_KIND_PRE_2D, HBaseImgParam::GetBcSn(area));
    if (cine) {
      cine->Reset();
      cine->SetFrameSize(32 + (fe.m_Bc.BLineCount + (g_bModeC ? fe.m_Bc.CLineCount : 0)) * 512);
    }
  }
  for (int32_t area = 0; area < kBAreas; ++area) {
    HBeImgRecord* R = HBeImgParam::GetInstance()->GetRecord(area);
    if (!R) continue;
    // Until the display modes switch colour on and off, the areas show
    // colour exactly in the colour modes.
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    R->colourOn = g_bModeC;
    if (g_bModeC) {
      // The kind the colour mode chose stays: a velocity-to-power switch
      // keeps the scan mode, a scan-mode change keeps the kind.
      if (!R->colourPaletteChosen) R->colourPalette = AuthoredColourPalette(R->powerDisplay);
      R->WriteDisplayMap();
      const float lines = static_cast<float>(std::max<int32_t>(fe.m_Bc.CLineCount, 1));
      R->colourWindow = HColourWindow{kColourBoxFirstSample, kColourBoxLastSample, std::floor(lines / 4),
                                      std::floor(lines * 3 / 4)};
      R->colourWindowChanged = true;
      R->colourThreshold = kColourThreshold;
      if (!R->colourPriorityChosen) R->SetColourPriority(kColourPriority);
    }
  }
  // An image that already has its colour box colours inside it.
  if (g_bModeC)
    for (int32_t area = 0; area < kBAreas; ++area) HDscParamFacade::GetInstance()->FollowColourBox(area);
  for (int32_t area = 0; area < kBAreas; ++area) {
    // The display cine keeps what the live post-processor writes back in
    // this mode; a record of another size would not be kept. A mode without
    // a 2-D picture writes nothing back, and its newest picture stays at
    // its size until a 2-D mode cuts the cine anew.
    HCineMemoryAccess display(CINE_KIND_2D, area);
    if (!display) continue;
    RestartDisplayCine(*display.Get());
    if (ScansPicture() && !display->IsStanding()) {
      display->SetFrameSize(WriteBackBytes(fe.m_Bc, g_bModeC));
      if (HCineMemoryAccess colour(CINE_KIND_COLOUR, area); colour) {
        colour->Reset();
        colour->SetFrameSize(ColourFrameBytes(fe.m_Bc));
      }
    }
  }
}

void HImagingStarter::FollowFrontEnd() {
  // The front end has already written the mode to the probe; the cines are
  // only re-cut when the mode really changed, so a depth step keeps them.
  const int32_t code = GetFeParaInfo().CurScanMode;
  // The ECG samples are taken while the front end's ECG channel is on.
  const bool ecg = GetFeParaInfo().AuxChannel != 0;
  if (code != m_modeFollowed || ecg != g_bModeEcg) {
    // The channel update leaves the engine stopped; a mode changed while
    // live (the display modes' keys) runs on at once, which starts the new
    // mode's time-line images.
    const bool running = g_bImagingRunning;
    SizeForMode(code, ecg);
    m_modeFollowed = code;
    if (running) Unfreeze();
  } else if (g_bImagingRunning) {
    // Every change bracket stops the probe and its download does not start
    // it again: a change that keeps the mode (a layout that keeps its scan
    // mode, a parameter step) would leave the live picture standing still.
    StartProbe();
  }
  if (m_followsBWindow) {
    PlaceLivePicture(BWindow());
    PlaceOtherPictures();
  }
  ApplyProbeGeometry();
}

void HImagingStarter::PlaceOnScreen(HImgDisplayTarget* target, const HViewRect& rect) {
  HViewRect before;
  if (const HBeImgRecord* R = HBeImgParam::GetInstance()->GetRecord(kLiveArea)) {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    before = R->imageRect;
  }
  PlaceLivePicture(rect);
  HImgDisplayRenderer* renderer = HImgDisplayRenderer::GetInstance();
  renderer->SetTarget(target);
  // Until the screen lent its frame, pictures went straight into the image
  // layer at their old place; nothing would draw over what the new window
  // leaves of them.
  if (target) renderer->Clear(before, rect);
}

bool HImagingStarter::PlaceLivePicture(const HViewRect& rect) {
  HBeImgRecord* R = HBeImgParam::GetInstance()->GetRecord(kLiveArea);
  if (!R) return false;
  HViewRect before;
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    if (R->imageRect == rect) return false;
    before = R->imageRect;
    R->imageRect = rect;
    // The scan conversion's output size follows the window: its tables are
    // rebuilt on the next geometry update.
    HDscCoefParam::GetInstance()->SetChanged(kLiveArea, true);
    HDscCoefParam::GetInstance()->SetDirty(kLiveArea, true);
  }
  // What the old picture covered beyond the new window belongs to the
  // layout's other windows now (or to nothing): the picture drawn there
  // last would stay on the screen, since nothing else draws over all of it.
  if (m_followsBWindow && m_placedOnce) {
    HImgDisplayRenderer::GetInstance()->Clear(before, rect);
    ClearTwinBeyond(kLiveArea, before, rect);
  }
  m_placedOnce = true;
  return true;
}

void HImagingStarter::ClearTwinBeyond(int32_t area, const HViewRect& before, const HViewRect& now) {
  int32_t twin[4];
  if (!HBaseImgParam::GetBcTwin(area, twin)) return;
  const auto at = [&twin](const HViewRect& size) {
    return HViewRect{twin[0], twin[1], twin[0] + size.Width(), twin[1] + size.Height()};
  };
  if (!(at(before) == at(now))) HImgDisplayRenderer::GetInstance()->Clear(at(before), at(now));
}

void HImagingStarter::FollowBWindow() {
  if (!m_started || !m_followsBWindow) return;
  const bool moved = PlaceLivePicture(BWindow());
  // A display mode that shows the image at another scale in the same
  // window needs the picture's new size as much as a moved window does.
  bool rescaled = false;
  for (int32_t a = 0; a < kBAreas; ++a) {
    const HBImageSettings* s = HDscParamFacade::GetInstance()->GetBImage(a);
    const float scale = s ? s->viewScale : 1.0f;
    rescaled = rescaled || scale != m_viewScales[static_cast<size_t>(a)];
    m_viewScales[static_cast<size_t>(a)] = scale;
  }
  const bool placed = PlaceOtherPictures() || moved || rescaled;
  if (placed) ApplyProbeGeometry();
  ClearLeftStrips();
  // Frozen, no new frame or line comes to draw the pictures again: what the
  // new layout's states showed was drawn before the windows moved, at the
  // old places and sizes. (Imaging that merely has not started yet has
  // nothing frozen to draw.)
  if (!g_bImagingRunning && HCineInterface::GetInstance().IsFrozen()) {
    RedrawFrozen();
  } else if (placed && g_bImagingRunning) {
    // Nor does one come to a B picture that stands while a spectrum scans
    // alone (CW): its last frame is drawn again at its new place and size,
    // or the screen keeps the picture of the layout before cut to the new
    // window.
    RedrawPictures();
  }
}

void HImagingStarter::RedrawPictures() { HRealImgCmd::GetInstance().RedrawPictures(); }

std::vector<HImagingStarter::HStripPlace> HImagingStarter::ShownStrips() {
  std::vector<HStripPlace> shown;
  auto add = [&](int32_t kind, bool on, const HImgRect& r) {
    if (on && r.right > r.left && r.bottom > r.top) shown.push_back({kind, HViewRect{r.left, r.top, r.right, r.bottom}});
  };
  for (int32_t i = 0; i < HBaseImgParam::GetMCount(); ++i) {
    const int32_t sn = HBaseImgParam::GetMSn(i);
    add(kTimeLineM, HBaseImgParam::IsMShow(sn), HBaseImgParam::GetMRect(sn));
  }
  if (HBaseImgParam::GetPwCount() > 0) {
    const int32_t sn = HBaseImgParam::GetPwSn(0);
    add(kTimeLinePw, HBaseImgParam::IsPwShow(sn), HBaseImgParam::GetPwRect(sn));
  }
  if (HBaseImgParam::GetCwCount() > 0) {
    const int32_t sn = HBaseImgParam::GetCwSn(0);
    add(kTimeLineCw, HBaseImgParam::IsCwShow(sn), HBaseImgParam::GetCwRect(sn));
  }
  return shown;
}

void HImagingStarter::ClearLeftStrips() {
  std::vector<HStripPlace> now = ShownStrips();
  // A strip the layout took away (or moved) leaves its last lines on the
  // screen: nothing else draws over the whole of its old place.
  // Where a strip lies now, the time-line thread clears and draws it itself.
  auto overlaps = [](const HViewRect& a, const HViewRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  };
  for (const HStripPlace& before : m_shownStrips) {
    const bool covered =
        std::any_of(now.begin(), now.end(), [&](const HStripPlace& p) { return overlaps(p.rect, before.rect); });
    if (!covered) HImgDisplayRenderer::GetInstance()->Clear(before.rect, BWindow());
  }
  m_shownStrips = std::move(now);
}

void HImagingStarter::RedrawFrozen() {
  RedrawPictures();
  HRealImgCmd& cmd = HRealImgCmd::GetInstance();
  for (const HStripPlace& strip : m_shownStrips) cmd.RedrawTimeLine(static_cast<int16_t>(strip.kind), 0);
}

HViewRect HImagingStarter::BWindow(int32_t area) {
  // The display mode's layouting places the B image; its window is the one
  // place that says where the area's picture lies.
  const HBImageSettings* s = HDscParamFacade::GetInstance()->GetBImage(area);
  if (!s || s->rect[2] <= 0 || s->rect[3] <= 0) return HViewRect{};
  return HViewRect{s->rect[0], s->rect[1], s->rect[0] + s->rect[2], s->rect[1] + s->rect[3]};
}

bool HImagingStarter::PlaceOtherPictures() {
  // An area other than the first shows a picture only while a display mode
  // shows its B image in a window of its own; only shown areas are in the
  // engine's active list.
  int32_t active[kBAreas + 1] = {kLiveArea};
  int32_t count = 1;
  bool placed = false;
  for (int32_t area = kLiveArea + 1; area < kBAreas; ++area) {
    bool shown = false;
    placed = PlaceOtherPicture(area, shown) || placed;
    if (shown) active[count++] = area;
  }
  // Last: the navigation takes the picture the pass converted before it.
  bool navigation = false;
  placed = PlaceNavigation(navigation) || placed;
  if (navigation) active[count++] = kNavigationArea;
  HBeImgParamLock lock(HBeImgParam::GetInstance());
  HBaseImgParam::GetInstance()->SetActiveAreas(active, count);
  return placed;
}

bool HImagingStarter::PlaceNavigation(bool& shown) {
  HBeImgRecord* R = HBeImgParam::GetInstance()->GetRecord(kNavigationArea);
  shown = false;
  if (!R) return false;
  const HBImageSettings* s = HDscParamFacade::GetInstance()->GetBImage(kNavigationArea);
  const HViewRect window = BWindow(kNavigationArea);
  shown = s && s->active && window.Width() > 0 && window.Height() > 0;
  const int32_t source = HBaseImgParam::GetInstance()->GetCurBcSn();
  HViewRect before;
  bool wasShown = false;
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    wasShown = R->active;
    before = R->imageRect;
    if (wasShown == shown && (!shown || (R->imageRect == window && R->imageId == source))) return false;
    R->active = shown;
    R->imageRect = window;
    R->imageId = source;
  }
  // Put away, its last picture leaves the screen with it.
  if (wasShown) HImgDisplayRenderer::GetInstance()->Clear(before, shown ? window : kNoViewArea);
  return true;
}

bool HImagingStarter::PlaceOtherPicture(int32_t area, bool& shown) {
  HBeImgRecord* R = HBeImgParam::GetInstance()->GetRecord(area);
  shown = false;
  if (!R) return false;
  const HBImageSettings* s = HDscParamFacade::GetInstance()->GetBImage(area);
  const HViewRect window = BWindow(area);
  shown = s && s->active && window.Width() > 0 && window.Height() > 0;
  HViewRect before;
  bool wasShown = false;
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    wasShown = R->active;
    before = R->imageRect;
    if (wasShown == shown && (!shown || R->imageRect == window)) return false;
    R->active = shown;
    if (shown) {
      R->imageRect = window;
      HDscCoefParam::GetInstance()->SetChanged(area, true);
      HDscCoefParam::GetInstance()->SetDirty(area, true);
    }
  }
  // Scanned frames never go to an area that is not shown: with the area
  // gone they come to the first again, whichever image is current.
  HBaseImgParam* base = HBaseImgParam::GetInstance();
  if (!shown && base->GetCurBcSn() == HBaseImgParam::GetBcSn(area))
    base->SetCurBcSn(HBaseImgParam::GetBcSn(kLiveArea));
  // Its last picture leaves the screen with it, except where the first
  // area's picture lies now.
  if (wasShown && m_placedOnce) {
    HViewRect first;
    if (const HBeImgRecord* F = HBeImgParam::GetInstance()->GetRecord(kLiveArea)) {
      HBeImgParamLock lock(HBeImgParam::GetInstance());
      first = F->imageRect;
    }
    HImgDisplayRenderer::GetInstance()->Clear(before, shown ? window : first);
    if (shown) ClearTwinBeyond(area, before, window);
  }
  return shown;
}

void HImagingStarter::ShowOn(HImgDisplayTarget* target) {
  m_tablesHeld = false;
  if (!m_started) return;
  m_followsBWindow = true;
  PlaceOnScreen(target, BWindow());
  FollowFrontEnd();
}

bool HImagingStarter::GoLive(HImgDisplayTarget* target, const HViewRect& rect) {
  if (!m_started) return false;
  m_followsBWindow = false;
  m_placedOnce = false;
  m_tablesHeld = false;
  PlaceOnScreen(target, rect);
  ApplyProbeGeometry();
  if (!SetScanMode(0)) return false;
  Unfreeze();
  return true;
}

void HImagingStarter::ApplyProbeGeometry() {
  HFeParamCalc* calc = HFeParamCalc::GetInstance();
  if (!calc || calc->CurPodDir().empty()) return;
  const FeParaInfo& info = GetFeParaInfo();
  const HBcFePara& fe = HFeImgParam::GetInstance().m_Bc;
  HDscParamFacade& f = *HDscParamFacade::GetInstance();
  HChiefChangeScope batch;
  for (int32_t a = 0; a < kBAreas; ++a) {
    if (a != kLiveArea) {
      const HBeImgRecord* R = HBeImgParam::GetInstance()->GetRecord(a);
      HBeImgParamLock lock(HBeImgParam::GetInstance());
      if (!R || !R->active) continue;
    }
    ApplyAreaGeometry(f, a, info, fe, calc->DisplayDepthMm());
    // What is drawn over the image (axes, marks) follows the picture's new
    // geometry as it follows any other geometry change of the image.
    HChangeCollector::Record({kBImageIds[a], kGeometryChange, kValueSet, 0});
  }
}

void HImagingStarter::ApplyAreaGeometry(HDscParamFacade& f, int32_t a, const FeParaInfo& info, const HBcFePara& fe,
                                        float displayDepthMm) {
  const uint8_t type = PodGetProbeType();
  // A convex face bulges into the picture: its edges sit on the top row, so
  // the picture holds the arc's depth above the display depth.
  const bool convex = type == 1;
  const float arc = convex ? info.B_ArcDepth : 0.0f;
  HViewRect window;
  if (const HBeImgRecord* R = HBeImgParam::GetInstance()->GetRecord(a)) {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    window = R->imageRect;
  }
  const HBImageSettings* settings = f.GetBImage(a);
  const float viewScale = settings ? settings->viewScale : 1.0f;
  const int32_t samples = std::min<int32_t>(info.BUploadPointNum > 0 ? info.BUploadPointNum : fe.BDotInRect, DSC_LINE_PITCH);
  // The lines reach as far as their samples do, which may be beyond the
  // display depth.
  const float lineMm = std::max(displayDepthMm, static_cast<float>(samples) * info.B_SampleSpacing);
  ScanShape shape;
  shape.type = type;
  shape.span = convex ? PodGetTotalAngle() : PodGetSpan();
  shape.radiusMm = convex ? PodGetRadiusMm() : 0.0f;
  shape.lineMm = lineMm;
  // The picture's top row holds the convex face's edges.
  shape.topMm = convex ? std::max(0.0f, shape.radiusMm - arc) : 0.0f;
  const float pixel = ViewPixelSize((displayDepthMm + arc) / static_cast<float>(DSC_HEIGHT), window.Width(),
                                    window.Height(), viewScale, shape);
  const int32_t lines = fe.BLineCount;
  if (HBeImgRecord* R = HBeImgParam::GetInstance()->GetRecord(a)) {
    // The lines the probe scans: the frame's B lines, and where a second
    // copy of them starts.
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    R->lineRange.first = 0;
    R->lineRange.last = std::max(lines - 1, 0);
  }
  f.SetPixelSize(a, pixel);
  f.SetScale(a, pixel);
  f.SetBLineCount(a, static_cast<int16_t>(lines));
  f.SetCLineCount(a, static_cast<int16_t>(fe.CLineCount));
  f.SetBSampleCount(a, samples);
  f.SetCSampleCount(a, static_cast<int16_t>(fe.CDotInRect));
  f.SetBSampleSpacing(a, info.B_SampleSpacing);
  // An M line is sampled as a B line is: the strip shows the samples that
  // the displayed depth covers.
  HFeImgParam::GetInstance().m_M.DisplayDotCount =
      info.B_SampleSpacing > 0
          ? std::clamp(static_cast<int32_t>(std::lround(displayDepthMm / info.B_SampleSpacing)), 1, DSC_LINE_PITCH)
          : 0;
  // Until the front end has worked out its colour sampling, a colour line
  // covers the depth of a B line.
  const float colourSpacing = info.C_SampleSpacing > 0 ? info.C_SampleSpacing
                              : fe.CDotInRect > 0 ? info.B_SampleSpacing * static_cast<float>(fe.BDotInRect) / fe.CDotInRect
                                                  : 0.0f;
  f.SetCSampleSpacing(a, colourSpacing);
  const float header = kLineHeaderSamples * info.B_SampleSpacing;
  if (type == 0) {
    // Linear: the lines are spread evenly over the array, in display pixels.
    const float width = PodGetSpan() / pixel;
    f.SetBGeometry(a, 1);
    f.SetCGeometry(a, 1);
    f.SetBStartDepth(a, header);
    f.SetFaceOffset(a, 0.0f);
    f.SetBWidth(a, width);
    f.SetCWidth(a, width);
  } else {
    // Sectors: the lines fan out evenly over the span from the apex, which
    // lies at the centre of curvature (convex) or on the face (phased).
    const float span = convex ? PodGetTotalAngle() : PodGetSpan();
    const float apex = convex ? PodGetRadiusMm() : 0.0f;
    // Convex: B and colour lines alike start on the face (the colour's
    // first sample lies where the B's does), and a start circle the
    // header's depth under the face leaves the header out; phased: the
    // apex moves up by the header, which lies before the face.
    const float radii[3] = {apex, apex, 0.0f};
    const float pitch = lines > 1 ? span / static_cast<float>(lines - 1) : 0.0f;
    const float pitches[3] = {pitch, pitch, 0.0f};
    f.SetBGeometry(a, convex ? 0 : 2);
    f.SetCGeometry(a, convex ? 0 : 2);
    f.SetBStartDepth(a, header);
    f.SetFaceOffset(a, arc);
    f.SetStartCircleShift(a, apex);
    f.SetRadius(a, apex);
    f.SetRadii(a, radii);
    f.SetLinePitch(a, pitches);
    f.SetBHalfSpan(a, span);
    f.SetCHalfSpan(a, span);
  }
  // The live picture shows the scan zoom's box filled out, its frames'
  // lines fired across the box alone.
  int32_t scanWindow[4] = {};
  const HFeParamFacade::ZoomView& zoom = HFeParamFacade::GetZoomView();
  const bool scanZoomed = zoom.on && a == kLiveArea;
  if (scanZoomed)
    ScanZoomWindow(shape, pixel, lines, arc, header, displayDepthMm, zoom.lines, zoom.boxPoints, scanWindow);
  f.SetScanWindow(a, scanWindow);
  f.SetBFrameLines(a, scanZoomed ? static_cast<int16_t>(zoom.lines & 0xFFFF) / 16.0f : 0.0f,
                   scanZoomed ? static_cast<int16_t>(zoom.lines >> 16) / 16.0f : 0.0f);
  // The live picture's compounding tables are built for the front end's
  // compounding settings: new settings have them built anew.
  if (a == kLiveArea) {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    if (HBeImgParam::GetInstance()->SetBSpatCompPara(a, HFeImgParam::GetInstance().GetCompounding(nullptr)))
      HDscCoefParam::GetInstance()->SetChanged(a, true);
  }
  if (!m_tablesHeld) HDscCoefCtrl::GetInstance()->UpdateArea(a);
}

void HImagingStarter::ScanZoomWindow(const ScanShape& shape, float pixel, int32_t lines, float arcMm, float headerMm,
                                     float depthMm, uint32_t boxLines, uint32_t boxPoints, int32_t window[4]) {
  const HScanZoomPlace place = PlaceScanZoomBox({shape.type, shape.span, shape.radiusMm}, pixel, lines, arcMm,
                                                headerMm, depthMm, boxLines, boxPoints);
  std::copy(place.window, place.window + 4, window);
}

float HImagingStarter::ScanWidthMm(int32_t probeType, float span, float radiusMm, float lineMm) {
  if (probeType == 0) return span;
  // Sectors are widest where their outer lines end: beyond a half turn of
  // 180 degrees the widest is the whole circle across.
  const double half = std::min<double>(span * 0.5, 3.14159265358979 / 2);
  return static_cast<float>(2.0 * (radiusMm + lineMm) * std::sin(half));
}

float HImagingStarter::ViewPixelSize(float pixelSize, int32_t width, int32_t height, float viewScale,
                                     float scanWidthMm) {
  ScanShape flat;
  flat.span = scanWidthMm;
  return ViewPixelSize(pixelSize, width, height, viewScale, flat);
}

float HImagingStarter::ViewPixelSize(float pixelSize, int32_t width, int32_t height, float viewScale,
                                     const ScanShape& shape) {
  if (!(pixelSize > 0) || width <= 0 || height <= 0 || !(viewScale > 0)) return pixelSize;
  // The window shows the picture's rows at this many screen pixels each.
  const float rows = static_cast<float>(height) / static_cast<float>(DSC_HEIGHT);
  const bool reduced = viewScale < rows;
  const float pixel = reduced ? pixelSize * rows / viewScale : pixelSize;
  // The picture's pixels are square: the window shows a middle as wide as
  // its own aspect gives (the whole width at most). Without a view scale
  // the picture is made for a window at least of the single display's
  // shape (4:3): a window beside a time-line strip shows the middle of the
  // picture the single display shows, at its scale.
  // A column is kept free on either side, so that the outer lines are
  // seen inside the window rather than on its edges.
  float across = static_cast<float>(width) / rows;
  if (!reduced) across = std::max(across, DSC_HEIGHT * 4.0f / 3.0f);
  const float shown = std::min<float>(DSC_WIDTH, across) - 2.0f;
  if (!(shown > 0)) return pixel;
  // A convex face wider than the window at the depth's scale: the user's
  // shallow depth magnifies the face, and the window shows its middle; the
  // deep ends of a fan whose face fits are brought inside.
  if (!reduced && shape.type == 1) {
    const double half = std::min<double>(shape.span * 0.5, 3.14159265358979 / 2);
    if (2.0 * shape.radiusMm * std::sin(half) / pixel > shown) return pixel;
  }
  return FitPixelSize(pixel, shown, shape);
}

float HImagingStarter::FitPixelSize(float pixel, float columns, const ScanShape& shape) {
  if (!(pixel > 0) || !(columns > 0) || !(shape.span > 0)) return pixel;
  if (shape.type == 0) return std::max(pixel, shape.span / columns);
  const double half = std::min<double>(shape.span * 0.5, 3.14159265358979 / 2);
  const double s = std::sin(half), c = std::cos(half);
  // Scaled far enough, the whole scan is inside: its outer lines end above
  // the bottom row and it is as wide as their ends.
  double fit = 2.0 * (shape.radiusMm + shape.lineMm) * s / columns;
  // Before that, while the outer lines run past the bottom row, the scan
  // is as wide as they are there: 2 tan(half) (top + rows x pixel). That
  // fits from the pixel where it is `columns` wide, if there is one.
  if (c > 1e-6) {
    const double room = columns / (2.0 * s / c) - DSC_HEIGHT;
    if (room > 0) fit = std::min(fit, static_cast<double>(shape.topMm) / room);
  }
  return std::max(pixel, static_cast<float>(fit));
}

void HImagingStarter::Unfreeze() {
  // Scanning again starts a new cine: the frames of the period before the
  // freeze leave the channels, so that the next freeze never mixes two live
  // periods (whose stamps need not follow each other).
  for (int32_t i = 0; i < 4; ++i)
    if (HCineMemoryAccess cine(CINE_KIND_2D, i); cine) RestartDisplayCine(*cine.Get());
  for (const auto& [kind, channels] : {std::pair{CINE_KIND_M, 2}, std::pair{CINE_KIND_PW, 1}, std::pair{CINE_KIND_CW, 1},
                                  std::pair{CINE_KIND_ECG, kBAreas}})
    for (int32_t i = 0; i < channels; ++i)
      if (HCineMemoryAccess cine(kind, i); cine && !cine->IsStanding()) cine->Reset();
  HVirtualMachine::GetInstance().Unfreeze();
  StartProbe();
}

void HImagingStarter::StartProbe() {
  // The front end's own start: the run word, the module of ECG in use, the
  // power board told the pulser runs, the scanning flag that lets the
  // supply follow the gate between downloads, and the watchdog that warns
  // when the image stops arriving.
  if (HFeParamCalc* calc = HFeParamCalc::GetInstance()) {
    calc->StartScanning();
    return;
  }
  HBackboneDev::Instance().WriteCtrlReg(kRegisterSelector, 15, 1);
}

void HImagingStarter::Freeze() {
  // Nothing is written to the probe after a freeze's stop, so it does not
  // wait for the probe's frame to end: the picture stands at once.
  if (HFeParamCalc* calc = HFeParamCalc::GetInstance()) calc->StopScanning(false);
  else HBackboneDev::Instance().WriteCtrlReg(kRegisterSelector, 15, 2);
  HVirtualMachine::GetInstance().Freeze();
}

int32_t HImagingStarter::FramesStored2d() {
  HCineMemoryAccess cine(CINE_KIND_PRE_2D, 0);
  return cine && cine->GetFrameCount() > 0 ? cine->GetLastWritten() + 1 : 0;
}
