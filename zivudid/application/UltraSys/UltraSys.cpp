
#include "zivudid/application/UltraSys/UltraSys.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <ctime>
#include <random>
#include <set>
#include <tuple>
#include <utility>

#include "pal/HLog.h"
#include "pal/HMonotonicClock.h"
#include "src/kernel/HMail.h"
#include "zivudid/application/UltraSys/HGlimtap.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/UltraSysIds.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/FeConsole/HPidDriver.h"
#include "zivudid/application/UltraSys/HEngineCineRecorder.h"
#include "zivudid/application/UltraSys/HEngineZoomNavi.h"
#include "zivudid/application/UltraSys/HPhysioCtrl.h"
#include "zivudid/application/UltraSys/HProbeIntManager.h"
#include "zivudid/application/UltraSys/Para/HContrastDestructer.h"
#include "zivudid/application/UltraSys/Para/HParaCtrl.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/application/UltraSys/SysCtrl/HMeasImgFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/HParaAdjustSwitch.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/application/periapp/usbprobe/HWUsbProbe.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/cine/HAsyncCineSaveCtrl.h"
#include "zivudid/component/imaging/views/HCinePlayParaTable.h"
#include "zivudid/component/imaging/cine/HCineFileLoader.h"
#include "zivudid/component/imaging/cine/HCinePlayerCtrl.h"
#include "zivudid/component/imaging/cine/HCinemaState.h"
#include "zivudid/component/imaging/cine/HReviewFileState.h"
#include "zivudid/component/imaging/cine/HSysFileHandler.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/image/HImgParaRecord.h"
#include "zivudid/application/UltraSys/HScreenVolumeSurface.h"
#include "zivudid/application/UltraSys/FeConsole/HFeConsole.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeCaptureBox.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumePreviewImage.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderFuncSelection.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderImage.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderKeyPad.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/dispmode/HDispModeState.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBeGeomTransPara.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/image/HContrastSwitches.h"
#include "zivudid/component/imaging/image/HContrastTimerCtrl.h"
#include "zivudid/component/imaging/image/HECGImg.h"
#include "zivudid/component/imaging/image/HBeImgExamMode.h"
#include "zivudid/component/imaging/marks/HAnatomicMMarkCtrl.h"
#include "zivudid/component/imaging/image/HBImgMergeCtrl.h"
#include "zivudid/component/imaging/image/HColorModeCtrl.h"
#include "zivudid/component/imaging/image/HPuncture.h"
#include "zivudid/component/imaging/image/HPunctureShelf.h"
#include "zivudid/component/imaging/image/HAMImg.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/imaging/image/HWVImg.h"
#include "zivudid/component/imaging/marks/HCDDispRange.h"
#include "zivudid/component/imaging/marks/HDImgAngleCtrl.h"
#include "zivudid/component/imaging/marks/HImgFuncEnableCtrl.h"
#include "zivudid/component/imaging/marks/HImgSteerCtrl.h"
#include "zivudid/component/imaging/marks/HECGDisplayCtrl.h"
#include "zivudid/component/imaging/marks/HModeKeyCtrl.h"
#include "zivudid/component/imaging/marks/HScanLineMarking.h"
#include "zivudid/component/imaging/marks/HViewFinding.h"
#include "zivudid/component/imaging/marks/HImgZoomCtrl.h"
#include "zivudid/component/imaging/views/HChangeInterestedViews.h"
#include "zivudid/component/imaging/views/HHeartRateMark.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/imaging/views/HScanViewFinder.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/application/colormap/HGrayTransDlg.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"

namespace {
using namespace UltraSysIds;
constexpr int32_t kVolumeView = VolumeCutMail::kViewFindingId;
// Asked whether the cuts may go (the answer 0 keeps them and the change).
constexpr int32_t kVolumeAllows = VolumeCutMail::kConfirmClear;
// The user right that lets a user change the stored gray maps.
constexpr int32_t kGrayMapStoreRight = 20;
// Keys that only hand their mail to one object: the "2B" and contrast keys
// ask the display modes for their mode (what a key means depends on the
// mode they are in); the M, PW and CW keys go to the cursor over the B
// picture, which decides whether a press shows the cursor first or enters
// the mode at once; the B and Update keys are published for the mode-key
// controller, which lets the cursor over the B picture answer first; the
// save keys ask the patient application to save a still or a cine into the
// current exam.
constexpr int32_t kZoomKeyCommand = 25412, kTdiKeyCommand = 25288;
struct MailKey {
  int32_t function;
  int32_t receiver;
  int32_t mail;
  const char* name;
  int32_t data = 0;
  uint16_t param = 0;
};
constexpr MailKey kMailKeys[] = {
    // M goes by the mode keys' controller, which keeps it from a scan that
    // holds a volume channel; CW has no check there (the controller's mail
    // of the same number is its memory dump) and goes to the cursor itself.
    {53270, HModeKeyCtrl::kObjectId, HModeKeyCtrl::kMKey, "B&M"},
    {53252, HDispModeContext::kObjectId, 25038, "2B"},
    {53279, HModeKeyCtrl::kObjectId, HModeKeyCtrl::kPwKey, "PW"},
    {53274, HScanLineMarking::kObjectId, HModeKeyCtrl::kCwKey, "CW Mode"},
    // Contrast imaging, and its tissue picture beside the contrast one.
    {53514, HDispModeContext::kObjectId, 25096, "Contrast"},
    {53517, CONTRAST_DUAL_LIVE_ID, CONTRAST_DUAL_LIVE_MAIL, "DualLive", 0, ParaOp::kToggle},
    {HContrastBImgOnLeft::kItem, HContrastBImgOnLeft::kObjectId, HContrastBImgOnLeft::kMail, "HImgPos", 0,
     ParaOp::kToggle},
    // One destruction of the contrast agent, at the power and for the time
    // its own items set.
    {53521, HContrastDestructer::kObjectId, HContrastDestructer::kMailId, "Destruct", 0, ParaOp::kOn},
    // The agent's stopwatch, started when it is given and stopped again.
    {53518, HContrastTimerCtrl::kObjectId, HContrastTimerCtrl::kSwitchMail, "Timer", 0, ParaOp::kStepUpBy},
    // The frozen contrast pictures' time-intensity review, in and out.
    {HModeKeyCtrl::kTicReviewItem, HModeKeyCtrl::kObjectId, HModeKeyCtrl::kTicReviewMail, "TIC"},
    // The dual-B pictures joined into one wide picture, and parted again.
    {53724, HBImgMergeCtrl::kObjectId, HBImgMergeCtrl::kKeyMail, "Image Merge", 0, ParaOp::kStepUpBy},
    // The other picture of the B layouts scans, with the other probe.
    {H2PQuickSwitchCtrl::kKeyItem, static_cast<int32_t>(MAIL_PUBLISH), H2PQuickSwitchCtrl::kKeyMail, "Dual Probe"},
    {HModeKeyCtrl::kBItem, static_cast<int32_t>(MAIL_PUBLISH), HModeKeyCtrl::kBKey, "B"},
    {HModeKeyCtrl::kUpdateItem, static_cast<int32_t>(MAIL_PUBLISH), HModeKeyCtrl::kUpdateKey, "Update Mode"},
    // The colour and power keys go by the mode keys' controller, which keeps
    // them from a scan that holds the second volume channel; it hands the
    // colour key to the colour-mode controller and lets the cursor of a
    // one-dimensional mode have the power key first.
    {53275, HModeKeyCtrl::kObjectId, HModeKeyCtrl::kColourKey, "color"},
    {53281, HModeKeyCtrl::kObjectId, HColorModeCtrl::kPowerKey, "power"},
    {49163, static_cast<int32_t>(MAIL_PUBLISH), SAVE_MAIL_STILL, "Save Image#01"},
    {45091, static_cast<int32_t>(MAIL_PUBLISH), SAVE_MAIL_CINE, "Save Cine"},
    // Cines recorded while scanning: the stretch before the press, or the
    // one after it (a second press ends that recording).
    {53557, static_cast<int32_t>(MAIL_PUBLISH), SAVE_MAIL_CINE, "Save Cine(Retrospective)", 1},
    {53558, static_cast<int32_t>(MAIL_PUBLISH), SAVE_MAIL_CINE, "Save Cine(Prospective)", 2},
    {HCineMail::kCineItem, UltraSys::kObjectId, HCineMail::kPlay, "Cine"},
    // The flip keys turn the current B image's flips over. The zoom key goes
    // through the chief controller to whoever listens for it: the zoom
    // controller (scan or display zoom), the rendered volume's zoom while its
    // key pad is there.
    {53317, B_TRANSMITTER_ID, HBeGeomTransPara::kFlipHMail, "HReverse", 0, ParaOp::kToggle},
    {53318, B_TRANSMITTER_ID, HBeGeomTransPara::kFlipVMail, "VReverse", 0, ParaOp::kToggle},
    {53276, UltraImgSysChiefCtrl::kObjectId, kZoomKeyCommand, "zoom"},
    // The panel's TDI key: the TDI switch, through the chief in one batch.
    {53572, UltraImgSysChiefCtrl::kObjectId, kTdiKeyCommand, "TDI"},
};
constexpr int32_t kFreezeDisplayMail = 24555;
constexpr int32_t kDirectMarkSetting = 4082, kDirectMarkPreset = DIRECT_MODE_PRESET_MAIL;
constexpr uint32_t kPresetDefaultQuery = 24;
constexpr int32_t kSwitchPreset = 31146;
constexpr int32_t kCinePlayer = HCinePlayerCtrl::kObjectId;
constexpr uint16_t kQueryOp = 9;
constexpr uint16_t kExamReset = 83;
constexpr int32_t kSelectSlot = FeNotice::kSlotSelectProbe;
constexpr int32_t kScanZoom = SCAN_ZOOM_PARAMETER_ID;
constexpr int32_t kBiopsyBracketMail = HPunctureShelf::kShownMail;
constexpr int32_t kHeartRateMark = HHeartRateMark::kObjectId, kHeartRateSet = HHeartRateMark::kRestoreMail;
constexpr int32_t kBMergeCtrl = HBImgMergeCtrl::kObjectId, kBMergeSet = HBImgMergeCtrl::kRestoreMail;
constexpr uint16_t kBMergeParam = ParaOp::kPublish;
constexpr int32_t kRulerQuery = RULER_QUERY_MAIL;
constexpr int32_t kVolumeRenderState = IMAGING_MAIL_VOLUME_RENDER_SHOWN;
constexpr uint32_t kProbeAbsent16 = 0xEEEE;
constexpr uint32_t kProbeAbsent32 = 0xEEEEEEEE;
constexpr int32_t kHardwareTries = 5;
constexpr int64_t kTickRefreshMs = 500;
// Parameters whose end of change tells the switch which item to redo, and
// those after which it rethinks everything.
constexpr int32_t kDoneSenders[] = {3579, 3580, 3606, 3633, 3637, 3667, 3669, 3691, 3696, 3697};
constexpr int32_t kRefreshSenders[] = {3630, 3668, 3711};

template <size_t N>
bool Holds(const int32_t (&ids)[N], int32_t id) {
  for (int32_t v : ids)
    if (v == id) return true;
  return false;
}

void Console(const char* line) { HLogLine(HLogLevel::Debug, line); }
}  // namespace

UltraSys::UltraSys(HObject* parent, HParaAdjustSwitch* adjustSwitch, UltraSysEngine engine,
                   HOperationSystem::HMonotonicClock& clock)
    : HObject(parent, kObjectId), m_adjust(adjustSwitch), m_engine(std::move(engine)), m_clock(clock) {
  // The spectra's velocity scales take the frequency the front end sends.
  SetZivudidTxFreqSource(&HFeParamFacade::GetZivudidTxFreqHz);
  SetZivudidWallFilterSource(&HFeParamFacade::GetZivudidWallFilterRatio);
  // The measurement side reaches the images through the imaging system
  // control's facade alone.
  SetMeasImgFacade(&HMeasImgFacade::GetInstance());
  // Every image record knows its probe's kind: the geometry, the soft-key
  // layouts and the presets follow it. A probe without data leaves the kind
  // its record holds.
  SetImgParaProbeTypeSource(&HFeParamFacade::GetKnownProbeType);
  // A probe block tuned while frozen leaves the pictures on the screen made
  // with the old block: the cine play table keeps that for them.
  IPidDriver::SetFrozenChangeHook([] { HCinePlayParaTable::Instance().AddPending(0); });
  // A lost probe link tells the probe slots below and freezes this root.
  HProbeLink::GetInstance().SetHost(&GetImagingProbeLinkHost());
  UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance();
  m_observers = {std::make_unique<HChangeObserverForView>(), std::make_unique<HChangeObserverForImage>(),
                 std::make_unique<HChangeObserverForApp>()};
  if (chief) {
    for (auto& observer : m_observers) chief->AddObserver(observer.get());
    chief->BeginChange();
  }
  HFeParamFacade::InitParamBlock();
  m_console = std::make_unique<HFeConsole>();
  Console("UltraSys 0 \n");
  HBeImgParam::GetInstance()->SetDisplayHeight(DSC_HEIGHT);
  Console("UltraSys 1 \n");
  m_paraCtrl = new HParaCtrl(this);
  new KavrinProbe(m_paraCtrl);
  m_slots = new HProbeSlotManager(this);
  m_probeInt = std::make_unique<HProbeIntManager>();
  Console("UltraSys 2 \n");
  m_backend = new HBackendControllers(this);
  m_dispMode = new HDispModeContext(this);
  // The display modes show the back end's B images in their B slots (the
  // second for the second pair of the dual displays, the last two for the
  // quad display's third and fourth quadrants).
  for (int32_t i = 0; i < HBackendControllers::kBImageCount; ++i)
    m_dispMode->GetRes()->TakeBImage(i, m_backend->GetBImageAt(i));
  m_dispMode->GetRes()->TakeMImage(m_backend->GetMImage());
  m_dispMode->GetRes()->TakeMImage(m_backend->GetSecondMImage(), 1);
  m_dispMode->GetRes()->TakePwImage(m_backend->GetPwImage());
  m_dispMode->GetRes()->TakeCwImage(m_backend->GetCwImage());
  for (int32_t i = 0; i < HBackendControllers::kEcgImageCount; ++i)
    m_dispMode->GetRes()->TakeEcgImage(i, m_backend->GetEcgImage(i));
  // The rendered volume shows on the imaging layer, in the render display's
  // slot.
  m_volumeSurface = std::make_unique<HScreenVolumeSurface>();
  InstallVolumeSurface(m_volumeSurface.get());
  m_volumeRender = new HVolumeRenderImage(this, IVolumeRenderInterface::GetInstance(), m_clock);
  m_dispMode->GetRes()->TakeVolumeRenderImage(m_volumeRender);
  // Which function the render display serves, and so which keys it shows.
  auto* volumeFunction = new HVolumeRenderFuncSelectionCtrl(this);
  // The X, Y and Z rotation keys turn the rendered volume.
  new HVolumeRotationOnRender(this);
  // The render display's key pad and view finding, made as it is entered.
  HVolumeRenderPanelAssemblier::Install();
  // The preview holds how a volume will be captured and first rendered,
  // with the capture box it frames the sweep with.
  m_volumePreview = new HVolumePreviewImage(this);
  m_dispMode->GetRes()->GetVolumePreviewImg()->BindImage(m_volumePreview);
  // The box's view find, made as the preview or the ROI reset is entered.
  HVolumePreviewPanelAssemblier::Install(m_volumePreview->RoiAdjuster(), m_clock);
  HVolumeResetRoiPanelAssemblier::Install(m_volumePreview->RoiAdjuster(), m_clock);
  // Live, the "CW Mode" key asks for a probe that can do CW.
  m_dispMode->SetProbeTypeSource([] { return HFeParamFacade::GetProbeType(); });
  for (int32_t i = 0; i < HBackendControllers::kAMImageCount; ++i)
    m_dispMode->GetRes()->TakeAMImage(i, m_backend->GetAMImage(i));
  // A frozen wide-view sweep's panorama is an image of its own.
  m_wideView = new HWVImg(this);
  m_dispMode->GetRes()->GetWVImg()->BindImage(m_wideView);
  // A dual M/B hand-over carries the left B picture into the right area.
  m_zoomNavi = std::make_unique<HEngineZoomNavi>();
  m_dispMode->SetZoomNaviFrames(m_zoomNavi.get());
  // The cursors of the one-dimensional modes: their values beside the
  // imaging parameters, their showing and trackball among the back end's
  // controllers.
  new HCDDispRange(m_paraCtrl);
  auto* marking = new HScanLineMarking(m_backend);
  marking->SetProbeTypeSource([] { return HFeParamFacade::GetProbeType(); });
  m_backend->AddReset([marking] { marking->Reset(); });
  new HDImgAngleCtrl(m_backend);
  new HImgSteerCtrl(m_backend);
  m_funcEnable = new HImgFuncEnableCtrl(m_backend);
  new HDImgRevertCtrl(m_backend);
  new HPwBCSyncCtrl(m_backend);
  new HECGDisplayCtrl(m_backend);
  new HPhysioCtrl(m_backend);
  new HModeKeyCtrl(m_backend);
  auto* zoom = new HImgZoomCtrl(m_backend);
  m_backend->AddReset([zoom] { zoom->Reset(); });
  // The anatomical M lines over the B image and their trackball.
  auto* amLines = new HAnatomicMMarkCtrl(m_backend);
  m_backend->AddReset([amLines] { amLines->Shutdown(); });
  m_backend->AddReset([volumeFunction] { volumeFunction->Reset(); });
  // The finders of the colour box and the zoom box on the current B image.
  CreateBoxFinder(m_backend, COLOR_BOX_FINDER_ID);
  CreateBoxFinder(m_backend, ZOOM_BOX_FINDER_ID);
  m_puncture = new HPuncture(this);
  m_cineSave = new HAsyncCineSaveCtrl(this, m_dispMode, m_dispMode->GetRes()->GetBCCineStore());
  m_cineSave->SetTimeLineCines(&m_dispMode->GetRes()->GetMCineStore(), &m_dispMode->GetRes()->GetPwCineStore(),
                               &m_dispMode->GetRes()->GetCwCineStore());
  m_cineSave->SetAMCines(&m_dispMode->GetRes()->GetAMCineStore());
  m_cineSave->SetFourDCine(&m_dispMode->GetRes()->Get4DCineStore());
  m_cineSave->SetDisplaySource([this](HCineDisplayState& state) { StoreDisplayState(state); });
  m_cineSave->SetCompareSource([res = m_dispMode->GetRes()](int32_t kind, int32_t side) -> HCinePartition* {
    const HModeCinePartition* part = nullptr;
    if (kind == HCineSaveLayout::kCompareBc) part = res->GetCompareBPart(side);
    if (kind == HCineSaveLayout::kCompareAm) part = res->GetCompareCopy(HDispModeRes::kCompareAM, side);
    if (kind == HCineSaveLayout::kCompareM) part = res->GetCompareCopy(HDispModeRes::kCompareM, side);
    return part ? part->GetBound() : nullptr;
  });
  // Cines taken while scanning are recorded by the engine's save thread.
  m_liveRecorder = std::make_unique<HEngineCineRecorder>();
  m_cineSave->SetLiveRecorder(m_liveRecorder.get());
  // The modes link and step the cine that review and saving read.
  HCineReview* review = m_cineSave->Review();
  m_dispMode->GetRes()->GetCineLinkTable()->BindSyncTable(&review->SyncTable(), [review] { review->RebuildSync(); });
  m_dispMode->GetRes()->GetLinkedCinePlayer()->BindLinked(&m_cineSave->Review()->LinkedPlayer());
  // The M, PW and CW strips review in step with the B picture beside them.
  m_cineSave->Review()->AddTimeLine(m_dispMode->GetRes()->GetMCineStore().GetSlot(0));
  m_cineSave->Review()->AddTimeLine(m_dispMode->GetRes()->GetMCineStore().GetSlot(1));
  m_cineSave->Review()->AddTimeLine(m_dispMode->GetRes()->GetPwCinePartition()->GetBound());
  m_cineSave->Review()->AddTimeLine(m_dispMode->GetRes()->GetCwCinePartition()->GetBound());
  // ... and each area's ECG trace with them, and each area's anatomical M
  // trace, whose lines carry the stamps of the B frames they were sampled
  // from.
  const HDispModeRes* res = m_dispMode->GetRes();
  const HCineMemory* const traceMemories[] = {&res->GetEcgCineStore(), &res->GetAMCineStore()};
  for (const HCineMemory* traces : traceMemories)
    for (int32_t area = 0; area < traces->GetSlotCount(); ++area) m_cineSave->Review()->AddTimeLine(traces->GetSlot(area));
  // The trackball, the knob and the Cine key review what the modes freeze.
  m_cineCtrl = new HCinePlayerCtrl(m_dispMode, &m_cineSave->Review()->SyncTable());
  m_dispMode->GetRes()->GetCinePlayerCtrl()->BindCtrl(m_cineCtrl);
  Console("UltraSys 3 \n");
  // The "Dual Probe" key asks what lies above the image model.
  H2PQuickSwitchCtrl::SetEnvironment({[] { return GetReviewFileState().IsReviewing(); },
                                      [slots = m_slots] { return slots->ConnectedProbes(); }});
  StartUp();
  AddMailKeys();
  // The zoom key's lamp, now that the key is in the catalogue.
  zoom->RefreshKeyLamp();
  EnableImagingFunctions();
  if (chief) {
    chief->AddListener(kObjectId, MAIL_PACKAGE_LOST);
    chief->EndChange();
  }
  HBeImgParam::GetInstance()->SetDisplayBuffer(HDisplayBufferDesc{DSC_WIDTH, DSC_HEIGHT, 4});
  SubscribeMail(IMAGING_MAIL_FREEZE_REQUEST, ANY_SENDER);
}

UltraSys::~UltraSys() {
  // A file still in review ends with the imaging that showed it: the next
  // start scans live.
  GetReviewFileState().SetKind(HReviewFileState::kNone);
  H2PQuickSwitchCtrl::SetEnvironment({});
  if (GetMeasImgFacade() == &HMeasImgFacade::GetInstance()) SetMeasImgFacade(nullptr);
  // The link's last message is answered before the objects it drives go.
  m_console.reset();
  SetZivudidTxFreqSource(nullptr);
  SetZivudidWallFilterSource(nullptr);
  SetImgParaProbeTypeSource(nullptr);
  // The box's assembliers hold the preview's box and the clock.
  SetAssemblierMaker(VolumePreviewPanel::kAssemblierId, nullptr);
  SetAssemblierMaker(VolumeResetRoiPanel::kAssemblierId, nullptr);
  IPidDriver::SetFrozenChangeHook(nullptr);
  HProbeLink::GetInstance().SetHost(nullptr);
  UnsubscribeMail(IMAGING_MAIL_FREEZE_REQUEST, ANY_SENDER);
  m_probeInt.reset();
  UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance();
  if (chief) chief->BeginChange();
  HFeParamFacade::BeginParaChange();
  HFeParamFacade::SetFrozen(true);
  if (m_engine.stop) m_engine.stop();
  UnsubscribeTick();
  GetFuncItemCatalog().RemoveItem(IMG_FUNC_FREEZE);
  for (const MailKey& key : kMailKeys) GetFuncItemCatalog().RemoveItem(key.function);
  if (chief) {
    chief->RemoveListener(kObjectId, MAIL_PACKAGE_LOST);
    for (auto& observer : m_observers) chief->RemoveObserver(observer.get());
    chief->EndChange();
  }
  delete m_adjust;
  // The back end's images go with their owner, which may go first.
  m_dispMode->GetRes()->TakeBImage(0, nullptr);
  m_dispMode->GetRes()->TakeMImage(nullptr);
  m_dispMode->GetRes()->TakeMImage(nullptr, 1);
  m_dispMode->GetRes()->TakePwImage(nullptr);
  m_dispMode->GetRes()->GetVolumeRenderImg()->BindImage(nullptr);
  m_dispMode->GetRes()->GetVolumePreviewImg()->BindImage(nullptr);
  m_dispMode->GetRes()->GetWVImg()->BindImage(nullptr);
  for (int32_t i = 0; i < HBackendControllers::kAMImageCount; ++i) m_dispMode->GetRes()->TakeAMImage(i, nullptr);
  for (int32_t i = 0; i < HBackendControllers::kEcgImageCount; ++i) m_dispMode->GetRes()->GetEcgImg(i)->BindImage(nullptr);
  m_dispMode->SetZoomNaviFrames(nullptr);
  m_dispMode->GetRes()->GetCinePlayerCtrl()->BindCtrl(nullptr);
  m_dispMode->GetRes()->GetLinkedCinePlayer()->BindLinked(nullptr);
  m_dispMode->GetRes()->GetCineLinkTable()->BindSyncTable(nullptr);
  m_cineSave->SetLiveRecorder(nullptr);
  DeleteChildren();
  if (VolumeSurface() == m_volumeSurface.get()) InstallVolumeSurface(nullptr);
}

// ------------------------------------------------------------- start-up

void UltraSys::StartUp() {
  {
    HImagingStartUp running;
    HProbeSlotManager::Choice choice;
    m_slots->SelectStartupProbe(choice);
    LiveResume(choice, Resume::kStartUp);
  }
  uint8_t off = 0;
  SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_PARAMETER, 2, reinterpret_cast<intptr_t>(&off));
}

void UltraSys::LiveResume(const HProbeSlotManager::Choice& choice, Resume kind) {
  const bool startUp = kind == Resume::kStartUp;
  m_slots->ApplyProbe(choice);
  // Start-up goes on whatever the hardware answers.
  if (startUp) CheckProbeHardware();
  m_paraCtrl->RestorePresetValues();
  if (startUp) Console("StartUp 2 \n");
  m_frozen = 0;
  UpdateFreezeFunctions(false);
  if (startUp) Console("StartUp 3 \n");
  m_backend->Reinitialise(1);
  m_puncture->Update();
  if (startUp) Console("StartUp 4 \n");
  AnnounceLive({HOLDER_MANAGER_ID, POST_TRANSMITTER_ID, IMAGE_CLOCK_ID});
  if (startUp) Console("StartUp 5 \n");
  m_dispMode->ReloadLayout();
  m_dispMode->ReloadSettings();
  m_adjust->Refresh();
  m_dispMode->EnterState();
  if (kind == Resume::kSwitch) EnableImagingFunctions();
  ReleaseFrontEnd();
}

// ------------------------------------------------------------- machine requests

void UltraSys::ResumeLive() {
  UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance();
  if (chief) chief->BeginChange();
  if (!m_frozen) {
    HoldFrontEnd();
    m_dispMode->PrepareSwitch();
  }
  m_dispMode->PrepareSwitch();
  const bool reviewed = m_reviewing;
  if (reviewed) {
    NotifyParent(UltraSysIds::kReviewLeft, 0, 0);
    LeaveFileReview();
  }
  HProbeSlotManager::Choice choice;
  if (m_slots->SelectProbe(choice)) {
    LiveResume(choice, Resume::kResume);
  } else {
    if (reviewed) SendMail(CURRENT_EXAM_PARAM_ID, FeNotice::kFeExamModeMail, kExamReset, 0);
    m_paraCtrl->ClearModeSwitches();
    m_frozen = 0;
    UpdateFreezeFunctions(false);
    m_adjust->Refresh();
    m_backend->Reinitialise(0);
    AnnounceLive({HOLDER_MANAGER_ID, POST_TRANSMITTER_ID, POST_TRANSMITTER_ID, IMAGE_CLOCK_ID});
    m_dispMode->ReloadLayout();
    m_dispMode->EnterState();
    ReleaseFrontEnd();
  }
  if (chief) chief->EndChange();
}

void UltraSys::ReselectProbe() {
  HProbeSlotManager::Choice choice;
  if (!m_slots->SelectProbe(choice)) {
    // The same probe: only what stopped imaging has to be undone, and the
    // mode keys follow the direct setting the presets now hold.
    ResumeStoppedLive();
    if (auto* marking = dynamic_cast<HScanLineMarking*>(FindObjectById(HScanLineMarking::kObjectId)))
      marking->FollowPresets();
    return;
  }
  UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance();
  if (chief) chief->BeginChange();
  CheckProbeHardware();
  // The live resume ends by releasing the front end: a live system holds
  // it first so the release has its match.
  if (!m_frozen) HoldFrontEnd();
  m_dispMode->PrepareSwitch();
  if (m_reviewing) {
    NotifyParent(UltraSysIds::kReviewLeft, 0, 0);
    LeaveFileReview();
  }
  m_slots->SelectStartupProbe(choice);
  LiveResume(choice, Resume::kResume);
  uint8_t off = 0;
  SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_PARAMETER, 2, reinterpret_cast<intptr_t>(&off));
  EnableImagingFunctions();
  if (chief) chief->EndChange();
}

namespace {
// The images the display modes show now.
HCineFileLoader::ShownImages ShownImages(const HDispModeRes* res) {
  HCineFileLoader::ShownImages shown;
  if (!res) return shown;
  const auto image = [](const HModeImage* slot) { return slot ? slot->GetImage() : nullptr; };
  for (int32_t i = 0; i < HCineFileContent::kImages; ++i)
    shown.b[static_cast<size_t>(i)] = dynamic_cast<HBCImg*>(image(res->GetBImg(i)));
  for (int32_t i = 0; i < 2; ++i) shown.m[static_cast<size_t>(i)] = dynamic_cast<HMImg*>(image(res->GetMImg(i)));
  shown.pw = dynamic_cast<HPwImg*>(image(res->GetPwImg()));
  shown.cw = dynamic_cast<HCwImg*>(image(res->GetCwImg()));
  for (int32_t i = 0; i < HCineFileContent::kImages; ++i)
    shown.am[static_cast<size_t>(i)] = dynamic_cast<HAMImg*>(image(res->GetAMImg(i)));
  return shown;
}
}  // namespace

bool UltraSys::LoadImageState(const HOwnFileLoadRequest& request) {
  // The whole file is read and checked before anything changes: a file
  // that is not whole leaves the screen as it was.
  HGroupElement* group1 = request.dataSet ? FindIntTagGroup(request.dataSet, 1) : nullptr;
  auto loader = std::make_unique<HCineFileLoader>();
  if (!group1 || !request.file || !request.path || !loader->Read(*group1, *request.file, request.path)) return false;
  UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance();
  if (chief) chief->BeginChange();
  Freeze(0);
  // A file loaded over another keeps what live imaging had before the first.
  const bool fromLive = !m_liveImages;
  if (fromLive) {
    SaveDisplaySettings();
    m_liveImages = std::make_unique<HLiveImageRecords>();
    m_liveMode = m_dispMode->GetCurrentModeId();
    m_liveBCines = m_dispMode->GetRes()->GetBCCineMemory()->GetPartitionCount();
    m_liveAMCines = m_dispMode->GetRes()->GetAMCineMemory()->GetPartitionCount();
  }
  HReviewFileState& review = GetReviewFileState();
  review.SetKind(HReviewFileState::kNone);
  review.SetLoading(1);
  // The file is shown in the layout it was saved from, when this system
  // has that layout.
  ApplyDisplayState(loader->Content().display);
  // Before the display attaches its pictures: a dual display's loop opened
  // over a single picture's live scan needs its second partition.
  if (!loader->IsPanorama() && !loader->IsVolume())
    m_dispMode->SplitCinesForFile(loader->Content().parts.bcCount, loader->Content().parts.amCount);
  const int32_t code = loader->DisplayCode();
  const bool ownLayout = code > 0 && code != m_dispMode->GetCurrentModeId() && m_dispMode->GetRoot()->FindState(code);
  // The render display shows a kept volume as its review: it scans and
  // captures nothing then.
  if (loader->HoldsVolume()) review.SetKind(loader->FileKind());
  // The review's functions before its display: what that display greys
  // while it shows the file stays greyed.
  SetModeFunctions(true, ownLayout ? code : m_dispMode->GetCurrentModeId());
  if (ownLayout) m_dispMode->ChangeMode(code);
  // The file is shown under the exam mode it was saved in; the images'
  // colour maps are chosen by it, so it comes before their records. Files
  // written before the exam mode was stored name none and keep today's.
  const HCineFileInfo& info = loader->Content().info;
  if (!info.examModeName.empty()) {
    HExamModeRecord exam{info.examMode, info.examModeSecond, {}};
    exam.SetName(info.examModeName);
    SendMail(HBeImgExamMode::kObjectId, HBeImgExamMode::kSetRecordMail, ParaOp::kSet,
             reinterpret_cast<intptr_t>(&exam));
  }
  // The images draw the file's frames as they were drawn when it was saved.
  loader->ApplyImageRecords(ShownImages(m_dispMode->GetRes()), fromLive ? m_liveImages.get() : nullptr);
  // A panorama still has no frames: its record holds the picture. A cine
  // of the sweep brings its frames for the browse and the panorama beside.
  HDispModeRes* res = m_dispMode->GetRes();
  const auto showPanorama = [&] {
    return res && res->GetWVImg() && loader->ShowPanorama(dynamic_cast<HWVImg*>(res->GetWVImg()->GetImage()));
  };
  // A rendered volume, too: the engine takes the file's voxels. A hand's
  // volume comes with the B frames it was gathered from, for the cine.
  const auto showVolume = [&] {
    return res && res->GetVolumeRenderImg() && loader->ShowVolume(res->GetVolumeRenderImg()->GetImage());
  };
  // A 4D sweep's cine brings its volumes: the 4D cine stands at the one
  // shown, and review steps through them.
  const auto showFourDCine = [&] {
    if (res) loader->ApplyPart(res->Get4DCineStore());
    return true;
  };
  bool shown = loader->IsPanorama()    ? showPanorama()
               : loader->IsVolume()    ? showVolume()
               : loader->HoldsVolume() ? loader->PutFrames() && showVolume() && showFourDCine()
                                       : loader->PutFrames() && ShowLoadedCines(*loader);
  if (shown && !loader->IsPanorama() && loader->HoldsPanorama()) shown = showPanorama();
  if (shown)
    if (auto* state = dynamic_cast<HDispModeState*>(m_dispMode->GetRoot()->FindState(m_dispMode->GetCurrentModeId())))
      state->OnStoredFramesShown();
  if (shown) {
    // Review steps and saves by the loaded frames.
    m_cineSave->Review()->RebuildSyncForLoaded();
    ApplyLoadedMarks(loader->Content());
  }
  review.SetLoading(0);
  if (shown) {
    review.SetKind(loader->FileKind());
    m_reviewing = true;
    // The display entered its review at the freeze, before the file's
    // frames were bound to its players: a cine is reviewed by hand on its
    // own frames and links, however empty the live loop was when the open
    // froze it.
    if (HModeCinePlayerCtrl* ctrl = res ? res->GetCinePlayerCtrl() : nullptr; ctrl && review.IsKind2()) {
      if (auto* state = dynamic_cast<HDispModeState*>(m_dispMode->GetRoot()->FindState(m_dispMode->GetCurrentModeId())))
        state->ConnectStoredCine();
      ctrl->TakeLoadedCine();
    }
  } else {
    // The engine's frames are no longer the freeze's: live imaging comes back.
    m_dispMode->PrepareSwitch();
    RecoverFromReview();
  }
  if (chief) chief->EndChange();
  return shown;
}

bool UltraSys::ShowLoadedCines(const HCineFileLoader& loader) {
  HDispModeRes* res = m_dispMode->GetRes();
  if (!res) return false;
  bool shown = false;
  const auto show = [&](const HModeImage* slot) {
    if (slot && slot->GetImage() && loader.ShowOn(*slot->GetImage())) shown = true;
  };
  for (int32_t i = 0; i < HCineFileContent::kImages; ++i) show(res->GetBImg(i));
  show(res->GetMImg(0));
  show(res->GetMImg(1));
  show(res->GetPwImg());
  show(res->GetCwImg());
  for (int32_t i = 0; i < HCineFileContent::kImages; ++i) show(res->GetAMImg(i));
  // The trace goes with the pictures it was recorded beside; alone it is
  // not a file shown. A file without records shows an empty band, not the
  // live scan's trace drawn before it was opened.
  if (shown) {
    auto* state = dynamic_cast<HDispModeState*>(m_dispMode->GetRoot()->FindState(m_dispMode->GetCurrentModeId()));
    if (state) state->TakeStoredTrace();
    // Each area's trace window takes its own records.
    bool another = false;
    for (int32_t i = 0; i < HCineFileContent::kImages; ++i) {
      const HModeImage* ecg = res->GetEcgImg(i);
      if (!ecg || !ecg->GetImage() || (i > 0 && !ecg->GetCineObject())) continue;
      if (loader.ShowOn(*ecg->GetImage()))
        another = another || i > 0;
      else if (auto* trace = dynamic_cast<HECGImg*>(ecg->GetImage()); trace && i == 0)
        trace->RedrawFrozen();
    }
    // The trace of another area than the first held no frames when the
    // display linked it with its pictures: it is linked now that it has.
    if (state && another) state->TakeStoredTrace();
  }
  return shown;
}

void UltraSys::ApplyLoadedMarks(const HCineFileContent& content) {
  SendMail(kHeartRateMark, kHeartRateSet, content.marks.heartRateShown, content.marks.heartRate);
  SendMail(kBMergeCtrl, kBMergeSet, kBMergeParam, content.marks.mergeOn);
}

void UltraSys::LeaveFileReview() {
  // The B and Update keys a file blocked work again (also after one that
  // could not be shown), and the items it offered are what live imaging
  // offers (a probe without CW keeps CW greyed).
  for (int32_t item : {HModeKeyCtrl::kBItem, HModeKeyCtrl::kUpdateItem})
    SendMail(HModeKeyCtrl::kObjectId, HModeKeyCtrl::kBlockMail, 0, item);
  EnableImagingFunctions();
  m_reviewing = false;
  GetReviewFileState().SetKind(HReviewFileState::kNone);
  // Live imaging comes back in the layout and with the image settings it
  // had before the first file was loaded, under the live exam mode (which
  // the images' colour maps are chosen by, so it comes first).
  if (m_liveImages) SendMail(CURRENT_EXAM_PARAM_ID, FeNotice::kFeExamModeMail, kExamReset, 0);
  if (m_liveImages) m_liveImages->Restore();
  m_liveImages.reset();
  if (m_savedDisplay) ApplyDisplayState(*m_savedDisplay);
  // Its display comes back over the cines it was split in.
  m_dispMode->SplitCinesForFile(std::exchange(m_liveBCines, 0), std::exchange(m_liveAMCines, 0));
  const int32_t mode = std::exchange(m_liveMode, -1);
  if (mode > 0 && mode != m_dispMode->GetCurrentModeId() && m_dispMode->GetRoot()->FindState(mode))
    m_dispMode->ChangeMode(mode);
}

void UltraSys::RecoverFromReview() {
  LeaveFileReview();
  HProbeSlotManager::Choice choice;
  if (!m_slots->SelectProbe(choice)) {
    SendMail(CURRENT_EXAM_PARAM_ID, FeNotice::kFeExamModeMail, kExamReset, 0);
    choice = {m_slots->CurrentSlot(), m_slots->CurrentProbe(), m_slots->CurrentExam()};
  }
  if (!m_frozen) HoldFrontEnd();
  LiveResume(choice, Resume::kResume);
  RestoreDisplaySettings();
  const intptr_t guide = SendMail(HPuncture::kObjectId, HPuncture::kGuideMail, 9, 0);
  const intptr_t bracket = guide == 0 ? 1 : 0;
  if (SendMail(BIOPSY_BRACKET_ID, kBiopsyBracketMail, 9, 0) != bracket)
    SendMail(BIOPSY_BRACKET_ID, kBiopsyBracketMail, 4, bracket);
}

void UltraSys::SaveDisplaySettings() {
  m_savedDisplay = std::make_unique<HCineDisplayState>();
  StoreDisplayState(*m_savedDisplay);
}

namespace {
// An area a file names that is none of the four is not taken: the
// displays would look for a picture that is not there.
void TakeArea(int32_t& area, int32_t stored) {
  if (stored >= 0 && stored < 4) area = stored;
}
}  // namespace

void UltraSys::StoreDisplayState(HCineDisplayState& state) {
  HDispModeContext& c = *m_dispMode;
  const HDispModeSettings& s = c.Settings();
  state.values[HCineDisplayState::kPwAreaAt] = c.PwAreaIndex();
  state.values[HCineDisplayState::kCwAreaAt] = c.CwAreaIndex();
  state.values[HCineDisplayState::kAmAreaAt] = c.ActiveAreaIndex();
  for (size_t k = 0; k < std::size(s.words); ++k) state.values[HCineDisplayState::kFormatsAt + k] = s.words[k];
  for (size_t k = 0; k < std::size(s.flags); ++k) state.values[HCineDisplayState::kFlagsAt + k] = s.flags[k];
  state.values[HCineDisplayState::kCompareOnAt] = c.CineCompareOn();
  state.values[HCineDisplayState::kCompareSideAt] = c.BBaseAreaIndex();
}

void UltraSys::ApplyDisplayState(const HCineDisplayState& state, bool withAreas) {
  HDispModeContext& c = *m_dispMode;
  HDispModeSettings& s = c.Settings();
  for (size_t k = 0; k < std::size(s.words); ++k) s.words[k] = state.values[HCineDisplayState::kFormatsAt + k];
  for (size_t k = 0; k < std::size(s.flags); ++k)
    s.flags[k] = state.values[HCineDisplayState::kFlagsAt + k] != 0 ? 1 : 0;
  if (!withAreas) return;
  TakeArea(c.PwAreaIndex(), state.values[HCineDisplayState::kPwAreaAt]);
  TakeArea(c.CwAreaIndex(), state.values[HCineDisplayState::kCwAreaAt]);
  TakeArea(c.ActiveAreaIndex(), state.values[HCineDisplayState::kAmAreaAt]);
  c.CineCompareOn() = state.values[HCineDisplayState::kCompareOnAt] != 0 ? 1 : 0;
  TakeArea(c.BBaseAreaIndex(), state.values[HCineDisplayState::kCompareSideAt]);
}

// After the live resume: the displays it entered chose their areas, and
// only the formats and flags come back.
void UltraSys::RestoreDisplaySettings() {
  if (!m_savedDisplay) return;
  ApplyDisplayState(*m_savedDisplay, false);
  m_savedDisplay.reset();
}

void UltraSys::SelectSlotFor(int32_t restoreMail, int32_t probe, const HImageStateRecord& state) {
  HFeParamFacade::BeginParaChange();
  SendMail(HParaCtrl::kObjectId, restoreMail, 0, 0);
  SendMail(HProbeSlotManager::kObjectId, kSelectSlot, 0, probe);
  SendMail(HParaCtrl::kObjectId, restoreMail, 0, 1);
  HFeParamFacade::EndParaChange();
  if (state.zoomState) {
    SendMail(HOLDER_MANAGER_ID, HolderMail::kHoldOutput, 0, 0);
    SendMail(POST_TRANSMITTER_ID, ParaCtrlMail::kPostHoldOutput, 0, 0);
    SendMail(kScanZoom, HolderMail::kZoomSnapshot, 0, reinterpret_cast<intptr_t>(state.zoomState));
  }
}

// A picture's kept state brought back: its probe, with the settings it was
// last scanned with (the exam switch's restore phase gives back the values
// the previous switch kept), and the record then keeps the other picture.
void UltraSys::OnImageRestore(HImageStateRecord* state) {
  if (!state) return;
  SelectSlotFor(ParaCtrlMail::kExamSwitchRestore, state->probe, *state);
  H2PQuickSwitchCtrl* quick = m_backend->GetQuickSwitch();
  HBCImg* current = quick->CurrentImage();
  for (int32_t i = 0; current && i < 2; ++i) {
    if (m_backend->GetBImageAt(i) != current) continue;
    HBCImg* partner = m_backend->GetBImageAt((i + 1) % 2);
    H2PQuickSwitchCtrl::Fill(*state, *partner, partner->GetProbe());
  }
}

namespace {
// The picture the "Dual Probe" key makes the scanning one, by the layout.
struct DualSwitch {
  int32_t from, to;
};
constexpr DualSwitch kDualSwitches[] = {{0x1101, 0x1102}, {0x1102, 0x1101}, {0x1211, 0x1212}, {0x1212, 0x1211}};
constexpr int32_t kChooseSlot = FeNotice::kSlotChooseProbe;
constexpr int32_t kZoomCtrlRefresh = 25225;
}  // namespace

// The other picture of the layout becomes the scanning one, with the probe
// the record keeps (quick) or, with none kept or its probe gone, the one
// the user chooses (full). The record then keeps the picture left.
bool UltraSys::SwitchDualImage(HImageStateRecord* record) {
  if (!record) return false;
  const int32_t code = m_dispMode->GetCurrentModeId();
  const DualSwitch* row = nullptr;
  for (const DualSwitch& r : kDualSwitches)
    if (r.from == code) row = &r;
  if (!row || !m_dispMode->CanEnterMode(row->to)) return false;
  H2PQuickSwitchCtrl* quick = m_backend->GetQuickSwitch();
  HBCImg* leaving = quick->CurrentImage();
  if (!leaving) return false;
  // Taken before anything switches: a scanning picture names the probe in use.
  const int32_t leftProbe = leaving->GetProbe();
  if (HProbeLink::IsVolumeProbeId(leftProbe)) return false;
  int32_t probe = record->probe;
  const bool quickSwitch = probe != 0 && SendMail(HProbeSlotManager::kObjectId, H2PQuickSwitchCtrl::kProbeInSlotMail, 0, probe) != 0;
  if (!quickSwitch) {
    int32_t slot = -1;
    if (SendMail(HProbeSlotManager::kObjectId, kChooseSlot, 0, reinterpret_cast<intptr_t>(&slot)) == 0) return false;
    probe = m_slots->SlotProbe(slot);
    if (probe == 0) return false;
  }
  const bool hold = m_frozen == 0 && m_switching == 0;
  if (hold) m_dispMode->HoldImaging(true);
  m_dispMode->PrepareSwitch();
  if (quickSwitch) {
    SelectSlotFor(ParaCtrlMail::kExamSwitchRestore, probe, *record);
    H2PQuickSwitchCtrl::Fill(*record, *leaving, leftProbe);
  } else {
    H2PQuickSwitchCtrl::Fill(*record, *leaving, leftProbe);
    SelectSlotFor(ParaCtrlMail::kProbeSwitchRestore, probe, HImageStateRecord{});
  }
  m_dispMode->ChangeMode(row->to);
  // It stopped scanning after the probe had switched.
  leaving->KeepProbe(leftProbe);
  record->layout = row->to;
  record->images = {leaving->GetObjectId(), quick->CurrentImage() ? quick->CurrentImage()->GetObjectId() : 0};
  if (hold) m_dispMode->HoldImaging(false);
  // Frozen, by the user or by the link, which drops a USB probe as another
  // socket's opens: the new picture scans.
  if (m_frozen != 0) {
    SendMail(H2PQuickSwitchCtrl::kObjectId, H2PQuickSwitchCtrl::kEnableMail, 0, 0);
    Unfreeze();
    SendMail(H2PQuickSwitchCtrl::kObjectId, H2PQuickSwitchCtrl::kEnableMail, 0, 1);
  }
  SendMail(HImgZoomCtrl::kObjectId, kZoomCtrlRefresh, 0, 1);
  if (quickSwitch) SendMail(RESTORE_DATA_SET_ID, HGlimtap::kRestoreMail, 0, 0);
  m_puncture->Update();
  if (SendMail(BIOPSY_BRACKET_ID, kBiopsyBracketMail, 9, 0) != 0) SendMail(BIOPSY_BRACKET_ID, kBiopsyBracketMail, 4, 1);
  PublishMail(PROBE_EXAM_MAIL_APPLIED, 1, 1);
  return true;
}

// ------------------------------------------------------------- freeze

bool UltraSys::Freeze(uint16_t mode) {
  (void)mode;  // the run-mode register belongs to the engine's stop
  if (m_frozen) return true;
  SubscribeTick();
  PublishMail(ADJUST_MAIL_FINISHED, 0, 0);
  if (m_engine.stop) m_engine.stop();
  m_engineStopped = true;
  HFeParamFacade::BeginParaChange();
  HFeParamFacade::SetFrozen(true);
  m_frozen = 1;
  m_stoppedLive = false;  // frozen by the user: it stays frozen
  UpdateFreezeFunctions(true);
  m_adjust->Refresh();
  // The stopped engine's frozen ranges come first: the display modes freeze
  // the shown partitions with the counts read here.
  HCineInterface::GetInstance().OnFreeze();
  SendFreezeState(1, {IMAGE_CLOCK_ID, HOLDER_MANAGER_ID, POST_TRANSMITTER_ID, HDispModeContext::kObjectId});
  const int32_t link = HProbeLink::GetInstance().GetLinkType();
  if (link == 4 || link == 5) {
    uint8_t on = 1;
    SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_PARAMETER, 130, reinterpret_cast<intptr_t>(&on));
  }
  return true;
}

void UltraSys::Unfreeze() {
  m_tickMs = m_clock.NowMs();
  if (!m_frozen) return;
  // Scanning again ends the review of a loaded file.
  if (m_reviewing) LeaveFileReview();
  UnsubscribeTick();
  m_switching = 1;
  HProbeSlotManager::Choice choice;
  if (m_slots->SelectProbe(choice)) {
    SwitchProbeAndExam(choice.slot, choice.probe, choice.exam);
  } else {
    if (!CheckProbeHardware()) {
      // Nothing switches any more: a later request must not be taken for
      // one still under way.
      m_switching = 0;
      return;
    }
    const int32_t link = HProbeLink::GetInstance().GetLinkType();
    if (link == 4 || link == 5) {
      uint8_t off = 0;
      SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_PARAMETER, 130, reinterpret_cast<intptr_t>(&off));
    }
    if (!FindObjectById(kVolumeView) || SendMail(kVolumeView, kVolumeAllows, 0, 0) != 0) {
      const intptr_t quick = SendMail(H2PQuickSwitchCtrl::kObjectId, HolderMail::kFreeze, 0, 0);
      m_frozen = 0;
      AnnounceLive({HOLDER_MANAGER_ID, POST_TRANSMITTER_ID, HDispModeContext::kObjectId, IMAGE_CLOCK_ID});
      UpdateFreezeFunctions(false);
      m_adjust->Refresh();
      ReleaseFrontEnd();
      if (quick != 0) {
        SendMail(RESTORE_DATA_SET_ID, HGlimtap::kRestoreMail, 0, 0);
        m_puncture->Update();
      }
    }
  }
  m_switching = 0;
  m_slots->ShowAbnormalConnection(false);
}

void UltraSys::HandleFreeze(HMessage& record) {
  UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance();
  if (chief) chief->BeginChange();
  if (record.data != 0)
    Freeze(record.param);
  else
    Unfreeze();
  record.result = m_frozen;
  if (chief) chief->EndChange();
}

void UltraSys::HoldFrontEnd() {
  HFeParamFacade::BeginParaChange();
  HFeParamFacade::SetFrozen(true);
  SubscribeTick();
}

// The front end held by HoldFrontEnd (or by Freeze) opened two levels: the
// change bracket and the frozen state's own.
void UltraSys::ReleaseFrontEnd() {
  UnsubscribeTick();
  HFeParamFacade::SetFrozen(false);
  HFeParamFacade::EndParaChange();
  HFeParamFacade::EndParaChange();
  if (m_engineStopped && !m_frozen) {
    if (m_engine.run) m_engine.run();
    m_engineStopped = false;
  }
}

void UltraSys::SubscribeTick() {
  if (m_tickSubscribed) return;
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  m_tickSubscribed = 1;
}

void UltraSys::UnsubscribeTick() {
  if (!m_tickSubscribed) return;
  UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  m_tickSubscribed = 0;
}

void UltraSys::OnTick() {
  const int64_t now = m_clock.NowMs();
  if (!m_tickTimed) {
    m_tickTimed = true;
    m_tickMs = now;
    return;
  }
  if (now - m_tickMs <= kTickRefreshMs) return;
  if (m_engine.refresh) m_engine.refresh();
  m_tickMs = now;
}

void UltraSys::SendFreezeState(int32_t data, std::initializer_list<int32_t> receivers) {
  for (int32_t r : receivers) SendMail(r, HolderMail::kFreeze, 0, data);
}

void UltraSys::AnnounceLive(std::initializer_list<int32_t> receivers) {
  SendFreezeState(0, receivers);
  // Scanning again, by whichever way (unfreeze, probe or exam switch,
  // restart, start-up), ends the frozen cine. A live mode change freezes
  // the shown images on its way and counts their frames from these ranges:
  // left over, they would give a held B picture another period's frames,
  // which a later save asks the engine for in vain.
  HCineInterface::GetInstance().OnUnfreeze();
}

void UltraSys::SetModeFunctions(bool enabled, int32_t layout) {
  constexpr int32_t kVolumeRender = 28672, kVolumeCapture = 28675;
  // The mode keys' parameter is their block flag: on while the functions
  // of a shown file are.
  const auto block = [this](int32_t item, bool on) {
    SendMail(HModeKeyCtrl::kObjectId, HModeKeyCtrl::kBlockMail, on ? 1 : 0, item);
  };
  block(HModeKeyCtrl::kBItem, enabled);
  if (!enabled || layout != kVolumeCapture) block(HModeKeyCtrl::kUpdateItem, enabled);
  if (!enabled || layout != kVolumeRender)
    for (int32_t item : {53252, 53253}) SetFunction(item, enabled);
  for (int32_t item : {53270, 53279, 53274, 53254, 53395, 53396, 53422, 53571, 53435, 53441, 53436, 53733, 53734, 36918})
    SetFunction(item, enabled);
  const bool sideBySide = layout >= 5121 && layout <= 5124;
  if (!enabled || sideBySide) {
    SetFunction(53275, enabled);
    SetFunction(53281, enabled);
    SetFunction(53394, enabled);
  }
  for (int32_t item : {53385, 53386, 53387}) SetFunction(item, enabled);
}

// The UI centre's parameter is the disabled bit.
void UltraSys::SetFunction(int32_t id, bool enabled) { SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, enabled ? 0 : 1, id); }

void UltraSys::UpdateFreezeFunctions(bool frozen) {
  int32_t item = IMG_FUNC_FREEZE;
  SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, frozen ? 1 : 257, reinterpret_cast<intptr_t>(&item));
  // "Freeze#03" (53383) is left to the image menu's key rules, which
  // offer the frozen image's menu while frozen only.
  SetFunction(53507, frozen);
  SendMail(FREEZE_DISPLAY_ID, kFreezeDisplayMail, 0, frozen ? 0 : 1);
  // The freeze key (panel and soft key) asks for the other state.
  HFuncItem key;
  key.id = IMG_FUNC_FREEZE;
  key.kind = 6;
  key.receiver = kObjectId;
  key.mail = IMAGING_MAIL_FREEZE;
  key.data = frozen ? 0 : 1;
  key.name = "Freeze";
  GetFuncItemCatalog().AddItem(key);
}

void UltraSys::AddMailKeys() {
  for (const MailKey& entry : kMailKeys) {
    HFuncItem key;
    key.id = entry.function;
    key.kind = 6;
    key.receiver = entry.receiver;
    key.mail = entry.mail;
    key.data = entry.data;
    key.param = entry.param;
    key.name = entry.name;
    GetFuncItemCatalog().AddItem(key);
  }
}

static_assert(HImgFuncEnableCtrl::kLorvexOffered == UltraSysIds::kWideViewOffered &&
              HImgFuncEnableCtrl::kTissueOffered == UltraSysIds::kTdiOffered);

void UltraSys::EnableImagingFunctions() {
  const intptr_t a = NotifyParent(4104, 0, 0), c = NotifyParent(4078, 0, 0), d = NotifyParent(4078, 0, 0),
                 e = NotifyParent(4077, 0, 0), volume = NotifyParent(4097, 0, 0);
  SetFunction(53428, a != 0);
  SetFunction(53281, c != 0);
  SetFunction(53275, d != 0);
  SetFunction(53274, e != 0);
  SetFunction(53250, true);
  SetFunction(53559, volume == 0);
  // The wide view and the tissue items hang on the scan as well as on what
  // the system offers: their controller decides them.
  if (m_funcEnable) m_funcEnable->Refresh();
}

// ------------------------------------------------------------- hardware

bool UltraSys::CheckProbeHardware() {
  const int32_t link = HProbeLink::GetInstance().GetLinkType();
  if (link != 4 && link != 5) return true;
  if (!m_engine.readRegister) return true;
  if (link == 5) {
    int32_t zero = 0;
    SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_READ, 100, reinterpret_cast<intptr_t>(&zero));
    SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_READ, 161, reinterpret_cast<intptr_t>(&zero));
  }
  for (int32_t attempt = 0; attempt < kHardwareTries; ++attempt) {
    if (attempt > 0) m_clock.SleepMs(500);
    const uint32_t probe = link == 4 ? m_engine.readRegister(0, 16) : m_engine.readRegister(14, 32);
    if ((link == 4 && probe == kProbeAbsent16) || (link == 5 && probe == kProbeAbsent32)) continue;
    if (link == 4 || probe == 0 || probe == 0xFFFFFFFF) {
      uint8_t off = 0;
      SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_PARAMETER, 2, reinterpret_cast<intptr_t>(&off));
      m_clock.SleepMs(50);
      m_engine.readRegister(0, 16);
    }
    m_engine.readRegister(5, 16);
    return true;
  }
  return false;
}

// ------------------------------------------------------------- switches

void UltraSys::SwitchProbeAndExam(int32_t slot, int32_t probe, int32_t exam) {
  if (!CheckProbeHardware()) return;
  const bool examChanged = SendMail(CURRENT_EXAM_PARAM_ID, FeNotice::kFeExamModeMail, 9, 0) != exam;
  const bool probeChanged = SendMail(KavrinProbe::kObjectId, KavrinProbe::kMail, 9, 0) != probe;
  // The display keeps one B area so far: every switch is the full one.
  if (!m_frozen) HoldFrontEnd();
  m_dispMode->PrepareSwitch();
  LiveResume(HProbeSlotManager::Choice{slot, probe, exam}, Resume::kSwitch);
  const int32_t data = (examChanged ? 65536 : 0) + 1;
  PublishMail(PROBE_EXAM_MAIL_APPLIED, probeChanged ? 1 : 0, data);
  HChangeCollector::Record(HIdentifiableVariant(kObjectId, PROBE_EXAM_MAIL_APPLIED, probeChanged ? 1 : 0, data));
}

void UltraSys::ReportImageInactive() {
  SendMail(HAsyncCineSaveCtrl::kObjectId, HAsyncCineSaveCtrl::kImageInactive, 0, 0);
  ShowMessageBoxUi(Translate("Warning: The Image got inactive! Please freeze and unfreeze the machine, then check if "
                             "the image is active. If this dialog appears again, restart the machine please."),
                   Translate("Warning"));
}

void UltraSys::HoldImaging(bool release) {
  UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance();
  if (release) {
    if (!m_heldByMail) return;
    if (chief) chief->BeginChange();
    SendMail(HOLDER_MANAGER_ID, HolderMail::kBatchClosed, 0, 0);
    ReleaseFrontEnd();
    m_heldByMail = false;
  } else {
    if (m_frozen || m_heldByMail) return;
    if (chief) chief->BeginChange();
    HoldFrontEnd();
    SendMail(HOLDER_MANAGER_ID, HolderMail::kBatchOpened, 0, 0);
    m_heldByMail = true;
  }
  if (chief) chief->EndChange();
}

void UltraSys::StopForWireless() {
  if (m_frozen) return;
  uint8_t on = 1;
  SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_PARAMETER, 2, reinterpret_cast<intptr_t>(&on));
  SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_PARAMETER, 142, reinterpret_cast<intptr_t>(&on));
  HoldFrontEnd();
  if (m_engine.stop) m_engine.stop();
  m_engineStopped = true;
  m_frozen = 1;
  m_stoppedLive = true;
}

void UltraSys::ResumeStoppedLive() {
  if (!m_stoppedLive || !m_frozen) return;
  m_stoppedLive = false;
  UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance();
  if (chief) chief->BeginChange();
  uint8_t off = 0;
  SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_PARAMETER, 142, reinterpret_cast<intptr_t>(&off));
  SendMail(WIRELESS_PROBE_ID, MAIL_PROBE_PARAMETER, 2, reinterpret_cast<intptr_t>(&off));
  m_frozen = 0;
  ReleaseFrontEnd();
  if (chief) chief->EndChange();
}

// ------------------------------------------------------------- mails

void UltraSys::OnMail(HMessage& record) {
  switch (record.mailId) {
    case LOOP_MAIL_IDLE_TICKS:
      if (m_tickSubscribed) OnTick();
      return;
    case IMAGING_MAIL_FREEZE_REQUEST:
    case IMAGING_MAIL_FREEZE:
      HandleFreeze(record);
      return;
    case MAIL_PACKAGE_LOST:
      ReportImageInactive();
      HoldFrontEnd();
      SendMail(HOLDER_MANAGER_ID, HolderMail::kBatchOpened, 0, 0);
      SendMail(HOLDER_MANAGER_ID, HolderMail::kBatchClosed, 0, 0);
      ReleaseFrontEnd();
      return;
    case FeNotice::kProbeExamRequest:
      if (const auto* c = reinterpret_cast<const int32_t*>(record.data)) SwitchProbeAndExam(c[0], c[1], c[2]);
      return;
    case HAsyncCineSaveCtrl::kScanStopped:
      SendMail(HAsyncCineSaveCtrl::kObjectId, HAsyncCineSaveCtrl::kScanStopped, record.param, record.data);
      return;
    case HAsyncCineSaveCtrl::kImageInactive:
      ReportImageInactive();
      return;
    case 24565:
      HoldImaging(record.data != 0);
      return;
    case VolumeRenderMail::kDescribeHandSweepMail:
      StopForWireless();
      return;
    case MAIL_IMAGING_STOPPED:
      record.result = m_frozen;
      return;
    case HCineMail::kPlay: {
      // The Cine key plays a still cine and stops a playing one.
      const bool playing = SendMail(kCinePlayer, HCineMail::kSpeed, kQueryOp, 0) != 0;
      record.result = SendMail(kCinePlayer, HCineMail::kPlay, 0, playing ? 0 : 1);
      return;
    }
    case HCineMail::kFreeze:
      record.result = SendMail(HDispModeContext::kObjectId, HCineMail::kFreeze, record.param, record.data);
      if (record.result != 1) record.result = SendMail(kCinePlayer, HCineMail::kFreeze, record.param, record.data);
      return;
    case H2PQuickSwitchCtrl::kKeyMail:
      record.result = SwitchDualImage(reinterpret_cast<HImageStateRecord*>(record.data)) ? 1 : 0;
      return;
    case kRulerQuery:
      // A service tool's question for the velocity scale's values.
      if (!m_rulerQuery) m_rulerQuery = std::make_unique<HRulerParamQuery>(&m_dispMode->ModeInfo());
      record.result = reinterpret_cast<intptr_t>(m_rulerQuery->Run(reinterpret_cast<const char*>(record.data)));
      return;
    case DispModeIds::kIsUnfreezing:
      record.result = m_switching;
      return;
    case kVolumeRenderState:
      // The volume render display entered (data 1) or left.
      m_adjust->SetVolumeMode(record.data != 0);
      return;
    case HGrayTransDlg::kStoreRightQuery:
      // The gray-map store's keys are for the users who may change the
      // stored maps.
      record.result = SendMail(LOGIN_MANAGER_ID, SESSION_MAIL_HAS_RIGHT, 0, kGrayMapStoreRight) != 0 ? 1 : 0;
      return;
    case DispModeIds::kRestartInMode:
      m_switching = 1;
      {
        HProbeSlotManager::Choice choice;
        if (m_slots->SelectProbe(choice)) {
          SwitchProbeAndExam(choice.slot, choice.probe, choice.exam);
        } else {
          m_frozen = 0;
          AnnounceLive({HOLDER_MANAGER_ID, POST_TRANSMITTER_ID, IMAGE_CLOCK_ID});
          m_dispMode->TakeProbeEvent(static_cast<int32_t>(record.data));
          UpdateFreezeFunctions(false);
          m_adjust->Refresh();
          ReleaseFrontEnd();
          m_dispMode->EnterState();
        }
      }
      m_switching = 0;
      return;
    default:
      return;
  }
}

void UltraSys::OnChildNotify(HChildMessage& record) {
  switch (record.mailId) {
    case NOTIFY_OPEN_MODE_PANEL:
      return;
    case NOTIFY_SAVE_AS:
      if (Holds(kDoneSenders, record.senderId)) m_adjust->OnParaObjectChanged(record.senderId);
      if (Holds(kRefreshSenders, record.senderId)) m_adjust->Refresh();
      return;
    case H2PQuickSwitchCtrl::kRestoreNotice:
      OnImageRestore(reinterpret_cast<HImageStateRecord*>(record.data));
      return;
    case 4063:
      record.result = 0;  // no image objects yet
      return;
    case kDirectMarkSetting: {
      // Whether a mode key enters its mode at once (the preset's choice).
      int32_t found = 0;
      const intptr_t direct = SendMailPackParam(IMG_PRESET_PROXY_ID, kDirectMarkPreset, 0, kPresetDefaultQuery,
                                                reinterpret_cast<intptr_t>(&found));
      record.result = found != 0 && direct != 0 ? 1 : 0;
      return;
    }
    default:
      HObject::OnChildNotify(record);
  }
}

// ------------------------------------------------------------- image names

std::string UltraSys::MakeImageName(const char* prefix) {
  static std::set<std::string> issued;
  // 64 bytes with the terminator; the prefix leaves room for the number
  // (up to 5 digits, twice) and the 14-digit time.
  constexpr size_t kMaxName = 63, kMaxPrefix = kMaxName - 24;
  auto append = [](std::string& text, const std::string& part) {
    text += part;
    while (!text.empty() && text.back() == '.') text.pop_back();
  };
  char stamp[32] = {};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%S%M%H%d%m%Y", &local);
  std::mt19937 random(static_cast<uint32_t>(std::strtoull(stamp, nullptr, 10)));
  std::string head = prefix ? std::string(prefix).substr(0, kMaxPrefix) : std::string();
  // Names asked for within one second draw on from the same seed, so they
  // differ in the number.
  for (;;) {
    const std::string number = std::to_string(random() % 32768);
    std::string name;
    append(name, head);
    append(name, number);
    append(name, number + stamp);
    if (issued.insert(name).second) return name;
  }
}
