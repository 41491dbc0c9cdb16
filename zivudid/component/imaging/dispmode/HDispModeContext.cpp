
/*
 * Runs the display modes as a tree of nested states and holds what the states share: the images
 * and cines in m_res, the mode description m_modeInfo, the layout settings and the flags that
 * outlive one mode. Mails enter through OnMail, which answers from these fields or passes an event
 * to the current state. ChangeMode switches between modes and Restart begins again from cleared or
 * reset images; both announce the change before the transition and again after it. In a live
 * system ChangeMode first backs up, freezes and links the live images, and the backup has to come
 * before the freeze.
 */
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "src/kernel/HMail.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HAMOnOff.h"
#include "zivudid/application/UltraSys/Para/HParaBCSync.h"
#include "zivudid/component/imaging/dispmode/HContrastModeStates.h"
#include "zivudid/component/imaging/dispmode/HContrastPostProc.h"
#include "zivudid/application/UltraSys/Para/HDispFormatPara.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/application/UltraSys/Para/HFeParaTransmitter.h"
#include "zivudid/application/UltraSys/Para/HParaCtrl.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HSettingsPresetServers.h"
#include "zivudid/component/imaging/cine/HAsyncCineSaveCtrl.h"
#include "zivudid/component/imaging/cine/HCinePartition.h"
#include "zivudid/component/imaging/image/HSystemBodyMarkParaKeeper.h"
#include "zivudid/component/imaging/dispmode/HDispModeIds.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HECGImg.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/VolumeImaging/HVolumeCapture.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/imaging/dispmode/HVolumeModeStates.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/dispmode/HDispModeState.h"
#include "zivudid/component/imaging/dispmode/HUsRegionCollect.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/file/HNumberRange.h"

namespace {
using namespace DispModeIds;
constexpr int32_t kDefaultFormat = 31144;
constexpr int32_t kBTintQuery = 24975;

constexpr int32_t kFormatChanging = DISP_MODE_FORMAT_CHANGING, kFormatChanged = DISP_MODE_FORMAT_CHANGED;
constexpr int32_t kAllReset = DISP_MODE_MAIL_RELEASED, kZoomListener = 2248;
// The position in this list is the slot in m_settings.words. OnMail keeps the same order in its
// format slots and in its queries 25057 to 25145, so a reordering here has to be made there too.
constexpr int32_t kSettingMails[] = {25057, 25058, 25059, 25145};
constexpr int32_t kDualLiveMail = CONTRAST_DUAL_LIVE_MAIL;
// An exclusive bound: PrepareLiveModeChange links five live images but not six.
constexpr size_t kMaxLiveLinked = 6;
constexpr int32_t kDualB = 0x1211, kQuadB = 0x1301;
constexpr double kDefaultReviewSeconds = 8.0;
constexpr int32_t kEcgIndexes[] = {4, 5, 6, 7};
constexpr int32_t kAMIndexes[] = {15, 16, 17, 18};
constexpr int32_t kCwProbeType = 2;

// Gives -1 for a null image and for one without a cine. Callers that remove links or look up a
// group test for this or pass it on as an index that belongs to no cine.
int32_t IndexOf(HModeImage* image) {
  return image && image->GetCineObject() ? image->GetCineObject()->GetIndex() : -1;
}
}  // namespace

// Opens a bracket around front-end parameter changes that Resume closes. ChangeMode relies on
// PrepareLiveModeChange to open it and closes it as its last step, so the parameters the new mode
// sets fall inside.
void HModeImagingControl::Pause() { HFeParamFacade::BeginParaChange(); }
void HModeImagingControl::Resume() { HFeParamFacade::EndParaChange(); }

// One backup for the whole program, built on first use. It outlives a mode change, which is how
// the next mode finds the parameters of the images the last one showed; RestartInMode empties it
// on purpose.
HImgParaBackup& GetImgParaBackup() {
  static HImgParaBackup backup;
  return backup;
}

// With toContrast the B record is copied into both records of the contrast pair. The other way
// round the B record takes its values from index 1, the contrast picture, and the tissue record at
// index 0 has no say. Fields outside the list stay as they are on the receiving side.
void HImgParaBackup::ShareBContrastSettings(bool toContrast) {
  // Eleven settings: the transform's two flags and seven values, the
  // pseudo-colour switch and the kit.
  const auto share = [](const HBCDispParaRec& from, HBCDispParaRec& to) {
    std::copy(std::begin(from.transformFlags), std::end(from.transformFlags), std::begin(to.transformFlags));
    to.transformSixth = from.transformSixth;
    to.zoomScale = from.zoomScale;
    to.transformFourth = from.transformFourth;
    to.transformFifth = from.transformFifth;
    to.transformFirst = from.transformFirst;
    to.transformThird = from.transformThird;
    to.pseudoColorOn = from.pseudoColorOn;
    to.transformSecond = from.transformSecond;
    to.kitSelection = from.kitSelection;
  };
  if (toContrast) {
    for (HBCDispParaRec& pair : contrastDisp) share(bDisp, pair);
  } else {
    share(contrastDisp[1], bDisp);
  }
}

// The order matters: m_res has to exist before BuildStateTree, which takes it by reference, and
// the tree before the initial state is looked up in it. The context starts in the null mode; a
// mode with images comes with the first EnterState or a mode change.
HDispModeContext::HDispModeContext(HObject* parent) : HObject(parent, kObjectId) {
  ClearFields();
  // The body-mark keeper reads the shown images' records as a layout
  // changes; the images are this side's.
  HSystemBodyMarkParaKeeper::SetImageRecordsReader(
      [](const HModeImage& image, uint8_t* twoRecords) { image.QueryBodyMarks(twoRecords); });
  m_res = new HDispModeRes(this, HDispModeRes::kObjectId);
  // The split-screen formats of the time-line screens are the context's own
  // parameters: a change of one rebinds the screens through it.
  new HParaPwBDispFormat(this);
  new HParaCwBDispFormat(this);
  new HParaMBDispFormat(this);
  new HParaAMBDispFormat(this);
  new HAMOnOff(this);
  new HRTBIPOnOff(this);
  new HParaBCSync(this);
  new HContrastPostProcMsgManager(this);
  m_contrastProps[0] = new HContrastPostPropPara(this, HContrastPostPropPara::kTissueId);
  m_contrastProps[1] = new HContrastPostPropPara(this, HContrastPostPropPara::kContrastId);
  // These values hold until LoadDisplayDefaults finds a preset that answers: layout 0 in the four
  // slots, and flag 0 on.
  for (int32_t& w : m_settings.words) w = 0;
  m_settings.flags[0] = 1;
  m_settings.flags[1] = 0;
  m_root.reset(BuildStateTree(*this, *m_res));
  SetInitialState(m_root->FindState(kNullMode));
  for (int32_t mail : {2298, 2324, 2325, 2326, 2384}) SubscribeMail(mail, ANY_SENDER);
  SubscribeMail(2347, 3860);
  SubscribeMail(2386, 3908);
  SubscribeMail(2446, ANY_SENDER);
  SubscribeMail(VolumeCaptureMail::kVolumeOnOffChanged, VolumeCaptureMail::kVolumeOnOffId);
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance()) chief->AddListener(kObjectId, kZoomListener);
}

HDispModeContext::~HDispModeContext() {
  // The states go first: some hold mail endpoints among this object's children.
  SetCurrentState(nullptr);
  // The current state is a pointer into this tree, so it was cleared above before the tree is
  // destroyed.
  m_root.reset();
  if (GetApplicant()) Leave();
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance())
    chief->RemoveListener(kObjectId, kZoomListener);
}

// ------------------------------------------------------------------ queries

bool HDispModeContext::IsFrozen() {
  // A system that has stopped but is already on its way back to live counts as live here, so a
  // mode change at that moment takes the live path.
  return SendMail(IMAGING_SYSTEM_ID, MAIL_IMAGING_STOPPED, 0, 0) != 0 && SendMail(IMAGING_SYSTEM_ID, kIsUnfreezing, 0, 0) == 0;
}

int32_t HDispModeContext::GetCurrentModeId() const {
  const HNestedState* s = GetCurrentState();
  return s ? s->GetId() : kNullMode;
}

// Returns 2 when the mode is already held, 1 when Enter grants it now and 0 when it is refused.
// The mode changes in this file go on whatever the answer; mail 16450 hands it to the sender.
int32_t HDispModeContext::ClaimRunMode() {
  if (Query() == 2) return 2;
  return Enter(this, 1) ? 1 : 0;
}

// The preset sets found through the address it gets, so an unanswered query can be told from a
// stored 0. A stored 1 gives the dual B layout, 2 the quad one, and any other value or no answer a
// single B.
int32_t HDispModeContext::GetDefaultModeId() {
  int32_t found = 0;
  const intptr_t v = SendMail(IMG_PRESET_PROXY_ID, kDefaultFormat, kDefaultQueryOp, reinterpret_cast<intptr_t>(&found));
  if (!found) return kB1;
  return v == 1 ? kDualB : v == 2 ? kQuadB : kB1;
}

// ------------------------------------------------------------- mode changes

void HDispModeContext::DispatchModeEvent(int32_t code, int32_t param, intptr_t data) {
  HMessage message;
  message.mailId = code;
  // The parameter travels as 16 bits, so a negative value wraps: -1 arrives as 65535, and a
  // receiver that wants the sign has to cast back.
  message.param = static_cast<uint16_t>(param);
  message.data = data;
  Dispatch(message);
}

void HDispModeContext::PublishModeChanging(int32_t id, intptr_t data) {
  PublishMail(DISP_MODE_MAIL_CHANGING, static_cast<uint16_t>(id), data);
}

void HDispModeContext::PublishFormatChange(bool done) {
  PublishMail(done ? kFormatChanged : kFormatChanging, 0, reinterpret_cast<intptr_t>(&m_modeInfo));
}

void HDispModeContext::PublishModeChanged() {
  PublishMail(DISP_MODE_CHANGED_MAIL, 0, reinterpret_cast<intptr_t>(&m_modeInfo));
}

// While the flag is up, OnMail answers 0 to everything except the question whether a transition
// runs, so subscribers cannot start a second change from inside this one. wholeMode matters when
// id is already the current mode: the state is then entered anew instead of being asked to change
// to itself.
void HDispModeContext::Transition(int32_t id, bool wholeMode) {
  m_inTransition = 1;
  if (HNestedState* current = GetCurrentState()) {
    if (wholeMode && current->GetId() == id)
      current->Reenter(*this);
    else
      current->ChangeTo(*this, id);
  }
  m_inTransition = 0;
  // EnterNullMode and ClearFields replace the description by an empty one, so the pointer to the
  // zoom navigation image is put back after each transition.
  m_modeInfo.zoomNaviImg = m_res->GetZoomNaviImg();
}

// A mode that stands in the tree as an HPendingModeState can be found by its id but counts as not
// built.
bool HDispModeContext::IsModeBuilt(int32_t id) const {
  const HNestedState* state = m_root->FindState(id);
  return state && !dynamic_cast<const HPendingModeState*>(state);
}

bool HDispModeContext::CanEnterMode(int32_t id) const {
  if (!IsModeBuilt(id)) return false;
  // A state that is found but is not an HDispModeState has no entry condition to ask and is let
  // in.
  const auto* target = dynamic_cast<const HDispModeState*>(m_root->FindState(id));
  return !target || target->CanEnter();
}

// A refused id leaves before the claim and before any announcement, so subscribers hear nothing
// and the current mode stays. An accepted one is announced with the description still holding the
// old mode, and again once the new one has filled it.
void HDispModeContext::ChangeMode(int32_t id) {
  if (!CanEnterMode(id)) {
    m_res->Trace()->Write("refused " + std::to_string(id));
    return;
  }
  ClaimRunMode();
  PublishModeChanging(id, reinterpret_cast<intptr_t>(&m_modeInfo));
  // Kept before the transition, since the current id is the new one afterwards. Without a current
  // state the default mode stands in. Mail 25230 reads it.
  m_previousModeId = GetCurrentState() ? GetCurrentModeId() : GetDefaultModeId();
  // In a frozen system there are no live images to back up, freeze or link, and the parameter
  // bracket was not opened. Resume therefore belongs to the live path below.
  if (IsFrozen()) {
    Transition(id);
    PublishModeChanged();
    return;
  }
  PrepareLiveModeChange();
  Transition(id);
  PublishModeChanged();
  PublishMail(ADJUST_MAIL_FINISHED, 0, 0);
  m_imaging->Resume();
}

// The hint holds just for the length of this change and goes back to -1, meaning none, even when
// ChangeMode refuses the id. The states can read it while they are entered.
void HDispModeContext::ChangeModeWithHint(int32_t id, int32_t hint) {
  m_modeChangeHint = hint;
  ChangeMode(id);
  m_modeChangeHint = -1;
}

void HDispModeContext::RestartInMode(int32_t id) {
  // The backup is cleared after the reset and before the new mode is entered, so the mode finds no
  // parameters kept from the images before.
  ResetAll();
  GetImgParaBackup().Clear();
  Restart(id);
}

void HDispModeContext::RestartInDefaultMode() { Restart(GetDefaultModeId()); }

// Unlike ChangeMode, a mode that cannot be entered is not refused here but replaced by the single
// B mode, because a restart has to end with some display. With wholeMode the current mode is
// entered again in full even when the id does not change.
void HDispModeContext::Restart(int32_t id, bool wholeMode) {
  if (!CanEnterMode(id)) id = kB1;
  CloseFrontEndPath();
  ClaimRunMode();
  // No description goes with the announcement: the old one no longer holds.
  PublishModeChanging(id, 0);
  Transition(id, wholeMode);
  PublishModeChanged();
}

// Asks both the holder manager and the post transmitter to hold their output, so that the
// parameters set while modes change do not go out one by one. The states that follow work behind
// this hold.
void HDispModeContext::CloseFrontEndPath() {
  SendMail(HOLDER_MANAGER_ID, HolderMail::kHoldOutput, 0, 0);
  SendMail(POST_TRANSMITTER_ID, ParaCtrlMail::kPostHoldOutput, 0, 0);
}

void HDispModeContext::EnterNullMode() {
  ClaimRunMode();
  CloseFrontEndPath();
  HFeParaTransmitterManager::Instance().ResetAll();
  // This calls ChangeTo directly rather than through Transition, so m_inTransition stays down and
  // mails are still served while the old mode leaves.
  if (HNestedState* current = GetCurrentState()) current->ChangeTo(*this, kNullMode);
  // The description is emptied after the old mode has left, so its states could still read it on
  // their way out. The record is assigned in place: the address that mail 25047 handed out stays
  // good.
  m_modeInfo = HDispModeInfo{};
  m_modeInfo.frozen = 1;
  m_modeInfo.modeId = kNullMode;
  m_layoutClass = -1;
}

// The steps build on each other. The mode leaves first, while its images still hold their cines;
// the cines are then detached from the images before ClearAllCine empties them. The fields follow,
// and the closing mail goes out when everything is back to its start.
void HDispModeContext::ResetAll() {
  EnterNullMode();
  DetachAllCines();
  HFeParaTransmitterManager::Instance().ResetAll();
  m_res->SetTransmitterPartner(3794, 0);
  m_res->SetTransmitterPartner(3810, 0);
  DeactivateAllImages();
  ClearAllImageStates();
  ClearFields();
  m_res->ResetCinePlayerCtrl();
  m_res->ClearAllCine();
  PublishMail(kAllReset, 0, 0);
}

// The constructor calls this before m_res exists, so nothing here may reach for the images or
// cines. A -1 stands for no layout class, no previous mode and no hint, and the description starts
// out as frozen.
void HDispModeContext::ClearFields() {
  m_layoutClass = -1;
  m_previousModeId = -1;
  m_colorOffOnEntry = 0;
  m_pwAreaIndex = m_cwAreaIndex = 0;
  m_inTransition = 0;
  m_modeChangeHint = -1;
  m_activeAreaIndex = m_compareAreaIndex = m_bBaseAreaIndex = 0;
  m_cineCompareOn = 0;
  for (uint8_t& p : m_amLineInitPending) p = 1;
  m_zoomNaviKind = 10;
  m_zoomNaviBuf.clear();
  m_zoomNaviPending = 0;
  m_modeInfo = HDispModeInfo{};
  m_modeInfo.frozen = 1;
}

void HDispModeContext::LoadDisplayDefaults() {
  m_res->ResetAllImages();
  // CW is built before any exam's preset answers and is not reset with the
  // others: without this it would never start from the values the exam's
  // CW page stored.
  if (auto* cw = dynamic_cast<HCwImg*>(m_res->GetCwImg()->GetImage())) cw->TakePresetValues();
  // Remembered for EnterState, which sees from it that the current mode lost its images and has to
  // be entered again in full.
  m_imagesReset = true;
  // A preset that does not answer (found flag stays 0) keeps the value, and
  // so does one whose format is none of the three layouts: a display laid
  // out by it would show its pictures in no window.
  for (size_t i = 0; i < 4; ++i) {
    int32_t found = 0;
    const intptr_t v = SendMail(IMG_PRESET_PROXY_ID, kSettingMails[i], kDefaultQueryOp, reinterpret_cast<intptr_t>(&found));
    // The cast to unsigned lets one comparison turn away both ends: 3 is too large, and -1 becomes
    // a huge number. The slot then keeps the value it had.
    if (found && static_cast<uintptr_t>(v) <= 2) m_settings.words[i] = static_cast<int32_t>(v);
  }
  int32_t found = 0;
  const intptr_t v = SendMail(IMG_PRESET_PROXY_ID, kDualLiveMail, kDefaultQueryOp, reinterpret_cast<intptr_t>(&found));
  if (found) m_settings.flags[0] = static_cast<uint8_t>(v != 0);
  m_settings.flags[1] = 0;
  m_cineCompareOn = 0;
  for (HContrastPostPropPara* props : m_contrastProps) props->Load();
  GetImgParaBackup().DropContrastPair();
}

// The flag is set before the event so that states handling it already read the new value. On a
// return to live the states first decide which images scan again; only then can StandFrozenImages
// tell the ones left frozen. The announcement goes last, when the images match it.
void HDispModeContext::SetFrozenFlag(bool frozen) {
  m_modeInfo.frozen = frozen ? 1 : 0;
  ClaimRunMode();
  DispatchModeEvent(frozen ? ModeEvent::kFrozen : ModeEvent::kLive, 0, 0);
  if (!frozen) StandFrozenImages();
  PublishFrozenState();
}

void HDispModeContext::StandFrozenImages() {
  // What the mode left frozen as the system scans again goes on showing its
  // review: its frames stay in the engine.
  HDispModeRes& r = *m_res;
  for (HModeImage* image : {r.GetBImg(0), r.GetBImg(1), r.GetBImg(2), r.GetBImg(3), r.GetMImg(0), r.GetMImg(1),
                            r.GetPwImg(), r.GetCwImg()}) {
    // A live image has no review to keep, and one without review data has nothing to show. The
    // next line uses the cine object unchecked, so an image without one has to be caught by this
    // test.
    if (!image || image->IsLive() || image->HasNoReviewData()) continue;
    if (HCinePartition* part = image->GetCineObject()->GetBound()) part->Stand();
  }
}

// The change goes into the collector before the mail goes out. EnterState also calls this when
// nothing changed, so a listener should expect to hear the same value twice.
void HDispModeContext::PublishFrozenState() {
  HChangeCollector::Record(HIdentifiableVariant(kObjectId, FREEZE_MAIL_ANNOUNCE, 0, m_modeInfo.frozen));
  PublishMail(FREEZE_MAIL_ANNOUNCE, 0, m_modeInfo.frozen);
}

void HDispModeContext::PublishRefresh() {
  PublishMail(ADJUST_MAIL_FINISHED, 0, 0);
  m_imaging->Resume();
}

// The mail carries the address of the caller's record and m_announced keeps it, so the record has
// to live on after this call, until another one is announced.
void HDispModeContext::AnnounceFormat(const HDispFormatInfo& record) {
  m_announced = &record;
  PublishMail(DISP_FORMAT_MAIL, 0, reinterpret_cast<intptr_t>(&record));
  // The change keeps a copy of the words: the record's address means nothing
  // to a later reader of the batch.
  int32_t words[7] = {0};
  // Word 0 stays 0 and the first six slots move up by one, so the format code from slot 0 lands in
  // words[1] and slot 5 in words[6]. The later slots and the two flags are not part of the
  // recorded change.
  for (size_t i = 0; i < 6; ++i) words[i + 1] = record.slots[i];
  HChangeCollector::Record(
      HIdentifiableVariant(kObjectId, DISP_FORMAT_MAIL, HCompactVariant::FromArray<HCompactKind::Int32>(words, 7, false)));
}

// The three cases are tried in order of weight. A requested restart clears everything, so the
// other two need no look; a null mode has no images yet and goes to the default mode; otherwise a
// mode whose images were reset is entered again. With none of these the mode is left as it stands.
void HDispModeContext::EnterState() {
  if (m_restartMode != -1) {
    const int32_t id = m_restartMode;
    // Cleared before the restart, so the request is served once and a later entry does not repeat
    // it.
    m_restartMode = -1;
    RestartInMode(id);
  } else if (GetCurrentModeId() == kNullMode) {
    RestartInDefaultMode();
  } else if (m_imagesReset) {
    // The reload took every image out of its mode (a probe or exam switch
    // keeps the mode): the mode takes its images again, so that the one it
    // controls is current and reports what is shown for it. Its outer
    // states place and activate them (M/B's its trace), so the whole mode
    // is entered again.
    Restart(GetCurrentModeId(), true);
  }
  // Whichever branch ran has given the mode its images back; if none ran, the flag was already
  // down.
  m_imagesReset = false;
  // A return to live that the states did not hear of (a switch out of a
  // frozen system) reaches them as one.
  const int32_t frozen = IsFrozen() ? 1 : 0;
  // Exactly one freeze announcement comes out of either branch, since SetFrozenFlag publishes by
  // itself. In the null mode there are no image states to tell, so the state is just published.
  if (frozen != m_modeInfo.frozen && GetCurrentModeId() != kNullMode)
    SetFrozenFlag(frozen != 0);
  else
    PublishFrozenState();
}

// A frozen system may show a CW review with any probe; a live one needs the CW probe, and without
// a probe type callback it is refused. The 1 says that the key was passed to the states, not that
// the mode changed.
intptr_t HDispModeContext::RequestCw() {
  const bool allowed = IsFrozen() || (m_probeType && m_probeType() == kCwProbeType);
  if (!allowed) return 0;
  DispatchModeEvent(ModeEvent::kCwKey, 0, 0);
  return 1;
}

void HDispModeContext::RequestWideView() {
  // The CW probe is refused here even in a frozen system. Without a probe type callback there is
  // nothing to refuse on, and the event goes through.
  if (m_probeType && m_probeType() == kCwProbeType) {
    ShowWarningBox(Translate("Lorvex not available on this probe"));
    return;
  }
  DispatchModeEvent(ModeEvent::kWideView, 0, 0);
}

// Compares the mode ids around the event, so a state that reacts without leaving its mode, or that
// enters the same mode again, reports false.
bool HDispModeContext::DispatchChanged(int32_t code) {
  const int32_t before = GetCurrentModeId();
  DispatchModeEvent(code, 0, 0);
  return GetCurrentModeId() != before;
}

// ------------------------------------------------------------------- images

void HDispModeContext::DeactivateAllImages() {
  SendMail(IMG_ZOOM_CTRL_ID, IMG_MAIL_ZOOM_OFF, 0, 0);
  HDispModeRes& r = *m_res;
  r.GetZoomNaviImg()->SetActive(false);
  for (int32_t i = 0; i < 4; ++i) r.GetBImg(i)->SetActive(false);
  for (int32_t i = 0; i < 4; ++i) r.GetAMImg(i)->SetActive(false);
  for (int32_t i = 0; i < 4; ++i) r.GetEcgImg(i)->SetActive(false);
  for (HModeImage* image : {r.GetMImg(0), r.GetMImg(1), r.GetPwImg(), r.GetCwImg(), r.GetVolumePreviewImg(),
                            r.GetVolumeRenderImg(), r.GetWVImg()})
    image->SetActive(false);
}

void HDispModeContext::ClearAllImageStates() {
  HDispModeRes& r = *m_res;
  std::vector<HModeImage*> images;
  for (int32_t i = 0; i < 4; ++i) images.push_back(r.GetBImg(i));
  for (int32_t i = 0; i < 4; ++i) images.push_back(r.GetAMImg(i));
  for (int32_t i = 0; i < 4; ++i) images.push_back(r.GetEcgImg(i));
  for (HModeImage* image : {r.GetZoomNaviImg(), r.GetMImg(0), r.GetMImg(1), r.GetPwImg(), r.GetCwImg(),
                            r.GetVolumePreviewImg(), r.GetVolumeRenderImg()})
    images.push_back(image);
  for (HModeImage* image : images) {
    image->SetInMode(false);
    image->SetControlled(false);
    image->SetLive(false);
  }
}

// DetachAllCines and HeldCines share this list, so a snapshot taken before a detach covers every
// image the detach empties. An image added to one has to go in here.
std::vector<HModeImage*> HDispModeContext::CineImages() const {
  HDispModeRes& r = *m_res;
  std::vector<HModeImage*> images;
  for (int32_t i = 0; i < 4; ++i) images.push_back(r.GetBImg(i));
  for (int32_t i = 0; i < 4; ++i) images.push_back(r.GetAMImg(i));
  for (int32_t i = 0; i < 4; ++i) images.push_back(r.GetEcgImg(i));
  for (HModeImage* image :
       {r.GetZoomNaviImg(), r.GetMImg(0), r.GetMImg(1), r.GetPwImg(), r.GetCwImg(), r.GetVolumeRenderImg()})
    images.push_back(image);
  return images;
}

void HDispModeContext::DetachAllCines() {
  for (HModeImage* image : CineImages()) image->SetCineObject(nullptr);
}

// The snapshot also keeps images without a cine, as a null, so AttachCines puts back the empty
// ones as well. It holds plain pointers and is of use while the partitions behind them exist.
HDispModeContext::HHeldCines HDispModeContext::HeldCines() const {
  HHeldCines held;
  for (HModeImage* image : CineImages()) held.emplace_back(image, image->GetCineObject());
  return held;
}

void HDispModeContext::AttachCines(const HHeldCines& held) {
  for (const auto& [image, cine] : held) image->SetCineObject(cine);
}

// ---------------------------------------------------------------- cine links

void HDispModeContext::UnlinkBCines() {
  for (int32_t i = 0; i < 4; ++i) m_res->GetCineLinkTable()->RemoveIndex(HCineIndex::kB0 + i);
}

void HDispModeContext::UnlinkEcgCines() {
  for (int32_t i : kEcgIndexes) m_res->GetCineLinkTable()->RemoveIndex(i);
}

void HDispModeContext::UnlinkAMCines() {
  for (int32_t i : kAMIndexes) m_res->GetCineLinkTable()->RemoveIndex(i);
}

void HDispModeContext::UnlinkMCines() {
  m_res->GetCineLinkTable()->RemoveIndex(HCineIndex::kM0);
  m_res->GetCineLinkTable()->RemoveIndex(HCineIndex::kM1);
}

// A count outside 1 to 4 leaves that memory as it is. The links go only after SetPartitionCount
// answers true: old groups would otherwise name partitions of the former split.
void HDispModeContext::SplitCinesForFile(int32_t bcCount, int32_t amCount) {
  if (bcCount >= 1 && bcCount <= 4 && m_res->GetBCCineMemory()->SetPartitionCount(bcCount)) UnlinkBCines();
  if (amCount >= 1 && amCount <= 4 && m_res->GetAMCineMemory()->SetPartitionCount(amCount)) UnlinkAMCines();
}

// Takes the cine indexes of the images that have review data and at least one frame. Of three
// images with 50, 0 and 80 frames two remain and form a group; if just one remains, the result is
// empty, as a group needs two.
std::vector<int32_t> HDispModeContext::MakeLinkGroup(const std::vector<HModeImage*>& images) {
  std::vector<int32_t> members;
  for (HModeImage* image : images) {
    if (!image || image->HasNoReviewData()) continue;
    const HModeCinePartition* part = image->GetCineObject();
    if (part && part->GetFrameCount() >= 1) members.push_back(part->GetIndex());
  }
  if (members.size() < 2) members.clear();
  return members;
}

void HDispModeContext::LinkImages(const std::vector<HModeImage*>& images) {
  // Each image first loses its old link, including those that do not make it into the new group.
  // An image left alone thus ends up unlinked rather than tied to partners of an earlier review.
  HModeLinkTable* links = m_res->GetCineLinkTable();
  for (HModeImage* image : images)
    if (IndexOf(image) >= 0) links->RemoveIndex(IndexOf(image));
  const std::vector<int32_t> group = MakeLinkGroup(images);
  if (!group.empty()) links->AddGroup(group);
}

bool HDispModeContext::AreCinesLinked(HModeImage* a, HModeImage* b) {
  // Both cines have to be frozen, whatever the table says. The test also guards the lookup:
  // IndexOf is asked below when both images have a cine.
  auto frozen = [](HModeImage* image) {
    return image && image->GetCineObject() && image->GetCineObject()->GetState() == HModeCinePartition::State::kFrozen;
  };
  return frozen(a) && frozen(b) && m_res->GetCineLinkTable()->AreLinked(IndexOf(a), IndexOf(b));
}

double HDispModeContext::ReadReviewSeconds() {
  const intptr_t v = SendMail(GENERAL_STORE_ID, MAIL_GENERAL_CINE_SECONDS, kDefaultQueryOp, 0);
  // The store answers with the address of a float, not with the number. A null address, and a
  // value that is zero, negative or not a number, gives 8 seconds.
  const float* seconds = reinterpret_cast<const float*>(v);
  return seconds && *seconds > 0.0f ? *seconds : kDefaultReviewSeconds;
}

std::pair<int32_t, int32_t> HDispModeContext::ComputeRangeByTime(HModeImage* image) {
  if (!image) return {0, 0};
  HModeCinePlayer& player = image->GetCinePlayer();
  if (player.GetIndex() < 0 || player.GetFrameCount() <= 0) return {0, 0};
  const double interval = player.GetFrameIntervalMs();
  // The seconds come from a preset and the interval from a file's frame
  // rate: any values at all.
  const int32_t n = interval > 0.0 ? ClampToInt<int32_t>(ReadReviewSeconds() * 1000.0 / interval + 0.5) : 0;
  const auto span = m_res->GetCineLinkTable()->GroupSpan(player.GetIndex());
  if (span.first >= 0 && span.second >= 0) return {std::max(span.second - n, span.first), span.second};
  const int32_t end = player.GetLastFrame();
  return {std::max(end - n, player.GetFirstFrame()), end};
}

int32_t HDispModeContext::ReadReviewCycles() {
  return static_cast<int32_t>(SendMail(GENERAL_STORE_ID, MAIL_GENERAL_CINE_CYCLES, kDefaultQueryOp, 0));
}

// The review of a trace reaches back whole heart cycles: it ends on the
// newest R wave and starts the asked cycles before it. A trace without R
// waves gives no range, and the callers take the time rule instead.
std::pair<int32_t, int32_t> HDispModeContext::ComputeRangeByFrames(HModeImage* image) {
  if (!image) return {0, 0};
  HModeCinePlayer& player = image->GetCinePlayer();
  const HModeCinePartition* trace = player.GetPartition();
  if (!trace || player.GetIndex() < 0 || player.GetFrameCount() <= 0) return {0, 0};
  const int32_t cycles = ReadReviewCycles();
  // Fewer than one cycle asks for no range by heart beats; the pair 0, 0 sends SyncCineRanges to
  // the time rule.
  if (cycles < 1) return {0, 0};
  const auto span = m_res->GetCineLinkTable()->GroupSpan(player.GetIndex());
  const bool inSpan = span.first >= 0 && span.second >= 0;
  const int32_t first = inSpan ? span.first : player.GetFirstFrame();
  const int32_t end = trace->FindBeatBack(inSpan ? span.second : player.GetLastFrame(), 1);
  if (end <= first) return {0, 0};
  // The search starts one frame before the end so that the closing R wave is not counted itself.
  // With R waves at 100, 180 and 260, a last frame of 300 and two cycles, end is 260 and the start
  // 100. If the first frame is 120, the range begins there instead.
  return {std::max(trace->FindBeatBack(end - 1, cycles), first), end};
}

void HDispModeContext::SetupImageCine(HModeImage* image) {
  if (!image) return;
  HModeCinePlayer& player = image->GetCinePlayer();
  if (player.GetIndex() < 0) return;
  if (player.GetFrameCount() <= 0) {
    // A player without frames gets the range 1 to 1, and nothing is written to the link table.
    player.SetRange(1, 1);
    return;
  }
  const auto r = ComputeRangeByTime(image);
  // The range goes to the table and to the player alike, so that ApplyCineRange, which reads the
  // table, later gives back the same one.
  m_res->GetCineLinkTable()->SetRange(player.GetIndex(), r.first, r.second);
  player.SetRange(r.first, r.second);
}

// The counterpart of SetupImageCine: it computes nothing and takes over the range the table
// already holds.
void HDispModeContext::ApplyCineRange(HModeImage* image) {
  if (!image || image->GetCinePlayer().GetIndex() < 0) return;
  const auto r = m_res->GetCineLinkTable()->GetRange(image->GetCinePlayer().GetIndex());
  image->GetCinePlayer().SetRange(r.first, r.second);
}

HModeImage* HDispModeContext::FindEcgImage(const std::vector<HModeImage*>& images) {
  for (HModeImage* image : images)
    if (image && image->GetKind() == HModeImage::kEcg) return image;
  return nullptr;
}

namespace {
// Whether the candidate's player takes over as the reference of a linked
// review: B players keep the lead among themselves, and a B player gives
// way to another kind only when their frame rates differ by a frame per
// second or more (the time-line kinds set the pace otherwise).
bool TakesReference(const HModeCinePlayer& ref, const HModeCinePlayer& cand) {
  const double ri = ref.GetFrameIntervalMs(), ci = cand.GetFrameIntervalMs();
  // Compared as frames per second, not as intervals: 40 and 41 ms are 25 and about 24.4, which is
  // close, while 40 and 50 ms are 25 and 20, which is not. An unknown interval of 0 never counts
  // as close.
  const bool close = ri > 0.0 && ci > 0.0 && std::fabs(1000.0 / ri - 1000.0 / ci) < 1.0;
  const bool bothB = ref.IsBPlayer() && cand.IsBPlayer();
  if (ri > ci) {
    if (!cand.IsBPlayer() && ref.IsBPlayer()) return !close;
    return !bothB;
  }
  if (cand.IsBPlayer() && !ref.IsBPlayer()) return close;
  // Of two B players the one that leads keeps the lead. Of two players that are both of another
  // kind the candidate takes it, so among them the later image in the list wins.
  return !bothB;
}
}  // namespace

// Linked images get one common range: it is worked out for a single reference cine, and the table
// maps it to the frame numbers of the others. Images outside a link get a range of their own by
// time.
void HDispModeContext::SyncCineRanges(const std::vector<HModeImage*>& images) {
  HModeLinkTable* links = m_res->GetCineLinkTable();
  // The ranges and the frames the linked players start on are mapped by the
  // frozen frames' times, which the review's table holds only once rebuilt.
  links->RebuildSync();
  std::vector<HModeImage*> linked, unlinked;
  for (HModeImage* image : images) {
    if (!image) continue;
    (links->IsLinked(IndexOf(image)) ? linked : unlinked).push_back(image);
  }
  if (linked.size() >= 2) {
    HModeImage* ref = linked.front();
    for (size_t i = 1; i < linked.size(); ++i) {
      const HModeCinePlayer& cand = linked[i]->GetCinePlayer();
      if (cand.GetImageValue() != 0) continue;
      if (TakesReference(ref->GetCinePlayer(), cand)) ref = linked[i];
    }
    std::pair<int32_t, int32_t> range;
    if (HModeImage* ecg = FindEcgImage(linked)) {
      // An ECG among the linked images sets the range by whole heart cycles. An empty result falls
      // back to the time rule on the reference; otherwise the two ends are mapped from the ECG's
      // frame numbers to those of the reference, because each cine counts its own frames.
      range = ComputeRangeByFrames(ecg);
      if (range.first >= range.second) {
        range = ComputeRangeByTime(ref);
      } else if (ecg != ref) {
        range = {links->MapFrame(IndexOf(ecg), IndexOf(ref), range.first),
                 links->MapFrame(IndexOf(ecg), IndexOf(ref), range.second)};
      }
    } else {
      range = ComputeRangeByTime(ref);
    }
    // The table has to map the range first; the players then read back their own version of it,
    // the reference included.
    links->SetRangeAndMap(IndexOf(ref), range.first, range.second);
    for (HModeImage* image : linked) {
      const auto r = links->GetRange(IndexOf(image));
      image->GetCinePlayer().SetRange(r.first, r.second);
    }
  } else {
    // A single linked image has no partner in this list to follow, so it is treated as unlinked.
    // Inserting it at the front keeps it ahead of the others.
    unlinked.insert(unlinked.begin(), linked.begin(), linked.end());
  }
  for (HModeImage* image : unlinked) {
    HModeCinePlayer& player = image->GetCinePlayer();
    if (player.GetIndex() < 0) continue;
    // This stays as it is for a player without frames, and then only the player gets it, not the
    // table.
    std::pair<int32_t, int32_t> r{1, 1};
    if (player.GetFrameCount() > 0) {
      r = ComputeRangeByTime(image);
      links->SetRange(player.GetIndex(), r.first, r.second);
    }
    player.SetRange(r.first, r.second);
  }
}

// The first half of a live mode change; ChangeMode carries on with the transition and closes the
// parameter bracket. The old mode's pictures are left frozen, and up to five of them get a review
// range.
void HDispModeContext::PrepareLiveModeChange() {
  PublishMail(ADJUST_MAIL_FINISHED, 0, 0);
  m_imaging->Pause();
  CloseFrontEndPath();
  // This has to run before the images freeze below: apart from the contrast pair,
  // BackupImageParams takes an entry from images that are live, and would find none afterwards.
  BackupImageParams();
  HDispModeRes& r = *m_res;
  std::vector<HModeImage*> live;
  auto collect = [&live](HModeImage* image) {
    if (image && image->IsLive()) live.push_back(image);
  };
  // The order of collection counts, since SyncCineRanges starts with the front image as its
  // reference and goes through the rest in turn.
  for (int32_t i = 0; i < 4; ++i) collect(r.GetEcgImg(i));
  for (int32_t i = 0; i < 4; ++i) {
    collect(r.GetBImg(i));
    collect(r.GetAMImg(i));
  }
  collect(r.GetMImg(0));
  collect(r.GetMImg(1));
  collect(r.GetPwImg());
  collect(r.GetCwImg());
  // The zoom navigation image freezes on its own and is not collected, so it takes no place in the
  // links and does not count towards the limit.
  if (r.GetZoomNaviImg()->IsLive()) r.GetZoomNaviImg()->Freeze();
  // Every live image freezes; links are made for one to five of them, as
  // many as a review can follow together.
  for (HModeImage* image : live) image->Freeze();
  if (live.size() == 1) {
    HModeImage* image = live.front();
    // A lone image may still be in a group from an earlier review. Without this its range would be
    // cut to the span of that group instead of its own frames.
    r.GetCineLinkTable()->DeleteGroupOf(IndexOf(image));
    SetupImageCine(image);
  } else if (live.size() >= 2 && live.size() < kMaxLiveLinked) {
    LinkImages(live);
    SyncCineRanges(live);
  }
}

bool HDispModeContext::IsLinkedToAMCine(HModeImage* image) {
  if (!image) return false;
  const int32_t index = image->GetCinePlayer().GetIndex();
  for (int32_t am : kAMIndexes)
    if (m_res->GetCineLinkTable()->AreLinked(index, am)) return true;
  return false;
}

bool HDispModeContext::IsLinkedToEcgCine(HModeImage* image) {
  if (!image) return false;
  const int32_t index = IndexOf(image);
  for (int32_t ecg : kEcgIndexes)
    if (m_res->GetCineLinkTable()->AreLinked(index, ecg)) return true;
  return false;
}

// Collects the player that has this index and those linked to it. The player of the index itself
// is included even when it is in no group, so the list is empty just when no image here plays that
// cine.
std::vector<HModeCinePlayer*> HDispModeContext::CollectModeCinePlayers(int32_t index) {
  HDispModeRes& r = *m_res;
  std::vector<HModeImage*> images;
  for (int32_t i = 0; i < 4; ++i) images.push_back(r.GetBImg(i));
  for (int32_t i = 0; i < 4; ++i) images.push_back(r.GetEcgImg(i));
  for (int32_t i = 0; i < 4; ++i) images.push_back(r.GetAMImg(i));
  for (HModeImage* image : {r.GetMImg(0), r.GetMImg(1), r.GetPwImg(), r.GetCwImg()}) images.push_back(image);
  std::vector<HModeCinePlayer*> players;
  HModeLinkTable* links = r.GetCineLinkTable();
  for (HModeImage* image : images) {
    const int32_t own = image->GetCinePlayer().GetIndex();
    if (own >= 0 && (own == index || links->AreLinked(own, index))) players.push_back(&image->GetCinePlayer());
  }
  return players;
}

// Stores a record with the cine of the target image and with the cines reviewed beside it, so that
// both still carry it when one is shown without the other. A target that matches none of the
// images is dropped without a result.
void HDispModeContext::RouteCineCommand(const HCineCommandRecord* record) {
  if (!record) return;
  HDispModeRes& r = *m_res;
  const int32_t target = record->targetId;
  auto store = [record](HModeCinePartition* part) {
    if (part) part->StoreRecord(record->slot, record->data);
  };
  auto holdsData = [](HModeCinePartition* part) { return part && !part->IsLive(); };
  HModeCineMemory* b = r.GetBCCineMemory();
  // M trace 0 goes with B partition 0 and trace 1 with partition 1. The PW and CW traces below
  // have no fixed partner and use the B area they were set to.
  for (int32_t m = 0; m < 2; ++m) {
    if (target != r.GetMImg(m)->GetObjectId()) continue;
    store(r.GetMCineMemory()->GetPartition(m));
    store(b->GetPartition(m));
    return;
  }
  if (target == r.GetPwImg()->GetObjectId()) {
    store(r.GetPwCinePartition());
    store(b->GetPartition(m_pwAreaIndex));
    return;
  }
  if (target == r.GetCwImg()->GetObjectId()) {
    store(r.GetCwCinePartition());
    store(b->GetPartition(m_cwAreaIndex));
    return;
  }
  // These two images keep the record themselves, with no B partition beside them.
  for (HModeImage* own : {r.GetWVImg(), r.GetVolumeRenderImg()}) {
    if (target == own->GetObjectId()) {
      own->StoreRecord(record->slot, record->data);
      return;
    }
  }
  for (int32_t i = 0; i < 4; ++i) {
    if (target != r.GetBImg(i)->GetObjectId() && target != r.GetAMImg(i)->GetObjectId()) continue;
    // B and AM partitions of the same area get the record whichever of the two was the target. A
    // missing partition is passed over by store.
    store(b->GetPartition(i));
    store(r.GetAMCineMemory()->GetPartition(i));
    // The time-line review shown with this B image, when it holds frames.
    HModeCinePartition* m = r.GetMCineMemory()->GetPartition(0);
    if (i == 0 && holdsData(m))
      store(m);
    else if (i == m_pwAreaIndex && holdsData(r.GetPwCinePartition()))
      store(r.GetPwCinePartition());
    else if (i == m_cwAreaIndex && holdsData(r.GetCwCinePartition()))
      store(r.GetCwCinePartition());
    return;
  }
}

namespace {
// The 2-D images the controls act on, else those shown; images with
// nothing to show do not count.
std::vector<HModeImage*> ColourImages(const HDispModeInfo& info) {
  // The shown images are a fallback for when no image is active; active images that turn out empty
  // do not bring it in. The count is clamped to 0 to 4 before it is used to index the
  // description's arrays.
  const bool active = info.active2DCount > 0;
  const int32_t n = std::clamp(active ? info.active2DCount : info.shown2DCount, 0, 4);
  std::vector<HModeImage*> images;
  for (int32_t i = 0; i < n; ++i) {
    HModeImage* image = active ? info.active2D[i] : info.shown2D[i];
    if (image && !image->HasNoReviewData()) images.push_back(image);
  }
  return images;
}
bool ModeIn(const HModeImage* image, std::initializer_list<int32_t> modes) {
  if (!image) return false;
  for (int32_t m : modes)
    if (image->GetColorMode() == m) return true;
  return false;
}
constexpr int32_t kSinglePw = 0x400D, kSingleCw = 0x500C;
}  // namespace

bool HDispModeContext::AnyPowerColorShown() {
  for (HModeImage* image : ColourImages(m_modeInfo))
    if (ModeIn(image, {2, 4})) return true;
  // In the single PW display, and in the single CW one below, the B image of the sample area is
  // asked as well, even when it is not among the images listed in the description.
  if (m_modeInfo.modeId == kSinglePw && ModeIn(m_res->GetBImg(m_pwAreaIndex), {2, 4})) return true;
  return m_modeInfo.modeId == kSingleCw && ModeIn(m_res->GetBImg(m_cwAreaIndex), {2, 4});
}

bool HDispModeContext::AnyTissueZivudidShown() {
  for (HModeImage* image : ColourImages(m_modeInfo))
    if (ModeIn(image, {3, 4})) return true;
  // The M images and the PW image have lists of their own in the description, so they are tested
  // apart from the 2-D images and against fewer colour modes.
  for (int32_t i = 0; i < std::clamp(m_modeInfo.shownMCount, 0, 4); ++i)
    if (ModeIn(m_modeInfo.shownM[i], {3})) return true;
  if (m_modeInfo.pwShown && ModeIn(m_modeInfo.pwImg, {1})) return true;
  return m_modeInfo.modeId == kSinglePw && ModeIn(m_res->GetBImg(m_pwAreaIndex), {3, 4});
}

// ------------------------------------------------------------------- backup

namespace {
// The display record of the ECG image a slot holds, copied into the backup.
void KeepEcgDisplay(HImgParaBackup& backup, const HModeImage* slot) {
  // A slot without an ECG image leaves an empty record and source 0, so the record of an earlier
  // image is not taken for this one's.
  const auto* ecg = slot ? dynamic_cast<const HECGImg*>(slot->GetImage()) : nullptr;
  backup.ecgDisp = ecg ? ecg->GetDispParaRec() : HECGDispParaRec{};
  backup.ecgDispFrom = ecg ? ecg->GetObjectId() : 0;
}
}  // namespace

// Notes which image each kind of picture was last live on, together with the display records. A
// kind with no active live image keeps its older entry, so a mode can still find the parameters
// from two changes ago.
void HDispModeContext::BackupImageParams() {
  HImgParaBackup& backup = GetImgParaBackup();
  HDispModeRes& r = *m_res;
  // The result tells the caller whether the image was taken, which lets the loops below stop at
  // the first active and live one.
  auto keep = [](HImgParaBackup::Entry& entry, HModeImage* image) {
    if (!image || !image->IsActive() || !image->IsLive()) return false;
    entry.present = 1;
    entry.from = image;
    return true;
  };
  // The display record of a picture a slot shows (none: the record kept
  // stays as it was).
  auto keepDisplay = [](HBCDispParaRec& into, const HModeImage* slot) {
    // The tissue picture of the contrast display is a twin with its own image.
    const auto* twin = dynamic_cast<const HModeTwinImage*>(slot);
    const HImg* shown = twin ? twin->GetOwnImage() : slot ? slot->GetImage() : nullptr;
    if (const auto* b = dynamic_cast<const HBCImg*>(shown)) into = b->GetDispParaRec();
  };
  if (m_modeInfo.modeId == HContrastMode::kId) {
    // The tissue picture's record first, the contrast picture's second; the
    // B entry takes back only what the pictures share.
    for (int32_t i = 0; i < 2; ++i) {
      backup.contrast[i].present = 1;
      backup.contrast[i].from = m_modeInfo.contrastImg[i];
      keepDisplay(backup.contrastDisp[i], m_modeInfo.contrastImg[i]);
    }
    // Both contrast records have to be filled before this, as the B record takes its shared
    // settings from the second one.
    backup.ShareBContrastSettings(false);
    backup.bDispFromContrast = 1;
  } else {
    for (int32_t i = 0; i < 4; ++i)
      if (keep(backup.b, r.GetBImg(i))) {
        keepDisplay(backup.bDisp, r.GetBImg(i));
        backup.bDispFromContrast = 0;
        // Passing the fresh B settings on to the contrast pair means a contrast display entered
        // next starts with them.
        backup.ShareBContrastSettings(true);
        break;
      }
  }
  // The second M image is tried when the first is not active and live.
  if (!keep(backup.m, r.GetMImg(0))) keep(backup.m, r.GetMImg(1));
  keep(backup.pw, r.GetPwImg());
  keep(backup.cw, r.GetCwImg());
  for (int32_t i = 0; i < 4; ++i)
    if (keep(backup.ecg, r.GetEcgImg(i))) {
      KeepEcgDisplay(backup, r.GetEcgImg(i));
      break;
    }
  for (int32_t i = 0; i < 4; ++i)
    if (keep(backup.am, r.GetAMImg(i))) break;
}

// Drops the note that the zoom was off, but only when a B image is backed up; without one there is
// nothing it could refer to.
void HDispModeContext::ResetBackupBRecord() {
  HImgParaBackup& backup = GetImgParaBackup();
  if (backup.b.present) backup.bZoomOff = 0;
}

// First half of a pair with ApplyZoomNavi: keeps a copy of the B frame now on view, so that it can
// be written back after the mode has changed. The kind is noted for other images too, but a frame
// is read for B images alone, and pending is raised just when the read succeeded.
void HDispModeContext::PrepareZoomNavi(HModeImage* image) {
  if (!image || image->HasNoReviewData()) return;
  m_zoomNaviKind = image->GetKind();
  if (m_zoomNaviKind != HModeImage::kBC || !m_zoomNaviFrames) return;
  const HModeCinePartition* part = image->GetCineObject();
  const int32_t area = part ? part->GetIndex() : 0;
  std::vector<uint8_t> frame;
  if (!m_zoomNaviFrames->ReadFrame(area, image->GetCinePlayer().GetCurrentFrame(), frame)) return;
  m_zoomNaviBuf = std::move(frame);
  m_zoomNaviPending = 1;
}

void HDispModeContext::ApplyZoomNavi(HModeImage* image) {
  if (image && image->GetKind() == HModeImage::kBC && m_zoomNaviPending) {
    HModeImage* zn = m_res->GetZoomNaviImg();
    // The parameters stored with the cine go to the image and to the navigation image first, so
    // both show the kept frame with the settings it was taken under.
    image->ApplyCineParaRec(image->GetCineObject());
    zn->ApplyCineParaRec(image->GetCineObject());
    HModeCinePartition* part = image->GetCineObject();
    const int32_t area = part ? part->GetIndex() : 0;
    HModeImage* am = m_res->GetAMImg(area);
    // The B image and the AM image of the same area are opened together, the kept frame is
    // written, and both are frozen again. Writing has to stay between the two steps so that the
    // freeze closes over the frame.
    image->Unfreeze();
    if (am) am->Unfreeze();
    if (m_zoomNaviFrames) m_zoomNaviFrames->WriteFrame(area, m_zoomNaviBuf);
    image->Freeze();
    if (am) am->Freeze();
    // Linking comes after the freeze, because it takes in only cines that already hold a frame and
    // have review data. The range is set last, as it depends on the group's span.
    LinkImages({am, image});
    SetupImageCine(image);
    zn->SetCineObject(part);
  }
  // The kept frame is good for one use: it is dropped here even when the image was not a B image
  // or nothing was pending.
  m_zoomNaviBuf.clear();
  m_zoomNaviPending = 0;
}

// Gives each kind that has no entry yet the first image of that kind, live or not. Entries that
// BackupImageParams made are left alone, and no default is set for AM.
void HDispModeContext::FillImageParamBackup() {
  HImgParaBackup& backup = GetImgParaBackup();
  HDispModeRes& r = *m_res;
  auto fill = [](HImgParaBackup::Entry& entry, HModeImage* image) {
    if (entry.present) return;
    entry.present = 1;
    entry.from = image;
  };
  fill(backup.b, r.GetBImg(0));
  fill(backup.m, r.GetMImg(0));
  fill(backup.pw, r.GetPwImg());
  fill(backup.cw, r.GetCwImg());
  // This has to stand before the fill of the same entry, which sets present and would make the
  // test fail.
  if (!backup.ecg.present) KeepEcgDisplay(backup, r.GetEcgImg(0));
  fill(backup.ecg, r.GetEcgImg(0));
}

// -------------------------------------------------------------------- mails

void HDispModeContext::OnMail(HMessage& record) {
  const int32_t mail = record.mailId;
  // Answered ahead of the guard below, because a subscriber can ask it in the middle of a
  // transition and has to get a true answer then.
  if (mail == 25256) {
    record.result = m_inTransition;
    return;
  }
  // A subscriber that answers a mode announcement by mail reaches nothing.
  if (m_inTransition) {
    record.result = 0;
    return;
  }
  const int32_t p = record.param;
  const intptr_t d = record.data;
  auto format = [&](int32_t slot, int32_t code) {
    // The slot is updated before the event, so a state that rebuilds its layout reads the new
    // value. A value outside 0 to 2 is not stored, yet the event still goes out with it.
    if (static_cast<uintptr_t>(d) <= 2) m_settings.words[slot] = static_cast<int32_t>(d);
    DispatchModeEvent(code, 0, d);
  };
  auto query = [&](intptr_t value) {
    // For any op other than a query the result is left untouched.
    if (record.param == kQueryOp) record.result = value;
  };
  switch (mail) {
    case 2045: DispatchModeEvent(13, 0, d); return;
    case 2162: DispatchModeEvent(25, p, d); return;
    case 2163: DispatchModeEvent(26, p, d); return;
    case 2206: DispatchModeEvent(31, p, d); return;
    case IMG_FUNC_MAIL_VOLUME_LEFT: DispatchModeEvent(ModeEvent::kExit, p, d); return;
    case 2298: DispatchModeEvent(12, 0, d); return;
    case 2324: format(0, 15); return;
    case 2325: format(1, 16); return;
    case 2326: format(2, 14); return;
    case 2384: format(3, 22); return;
    case 2347: DispatchModeEvent(18, 0, d); return;
    case 2386: DispatchModeEvent(23, 0, d); return;
    case 2446:
      // Repeating the present setting is ignored. m_cineCompareOn is not set here: the state that
      // takes the event does so, and the test after the dispatch depends on that.
      if (m_cineCompareOn == (d != 0 ? 1 : 0)) return;
      DispatchModeEvent(27, p, d);
      // A switch no display took (live, or nothing frozen to compare) goes
      // off again rather than stay on beside a display that is not one.
      if (d != 0 && m_cineCompareOn == 0) PostMail(HCineCompareOnOff::kObjectId, HCineCompareOnOff::kMail, kSetOp, 0);
      return;
    // The sender learns whether the mode id changed, not whether the event was handled.
    case 2455: record.result = DispatchChanged(1) ? 1 : 0; return;
    case 2466: DispatchModeEvent(32, 0, 0); return;
    case VolumeCaptureMail::kVolumeOnOffChanged:
      // A volume capture is framed on the preview first; the freehand
      // sweep goes on over the B scan, and a frozen system stays as it is.
      if (d != 0 && !IsFrozen() && IsModeBuilt(HVolumePreviewMode::kId) &&
          m_modeInfo.modeId != HVolumeRenderDisplayMode::kId && m_modeInfo.modeId != HVolumePreviewMode::kId &&
          SendMail(VolumeRenderMail::kCaptureModeId, VolumeRenderMail::kCaptureModeMail, kQueryOp, 0) !=
              VolumeRenderMail::kFreehandCapture)
        ChangeMode(HVolumePreviewMode::kId);
      else
        DispatchModeEvent(ModeEvent::kVolumeOnOff, 0, d);
      return;
    case 1314: record.result = DispatchChanged(5) ? 1 : 0; return;
    case 16450: record.result = ClaimRunMode(); return;
    case 24875: DispatchModeEvent(28, p, d); return;
    case VolumeRenderMail::kRestartImagingMail: DispatchModeEvent(5, p, d); return;
    case VolumeRenderMail::kReturnToPreviewMail: DispatchModeEvent(31, p, d); return;
    case VolumeRenderMail::kResetRoiMail: DispatchModeEvent(8, p, d); return;
    case 24967: DispatchModeEvent(24, p, d); return;
    case 24968: DispatchModeEvent(33, p, d); return;
    case 24969: DispatchModeEvent(21, 0, d); return;
    case 24979:
      // The cine key; it always goes on to the cine control as well (no
      // result).
      DispatchModeEvent(ModeEvent::kCineKey, 0, 0);
      return;
    case 25038: DispatchModeEvent(2, 0, 0); return;
    case 25039: DispatchModeEvent(3, 0, 0); return;
    case 25040: DispatchModeEvent(4, 0, 0); return;
    case 25042: DispatchModeEvent(6, 0, 0); return;
    case 25045: record.result = RequestCw(); return;
    case 25063:
      // A key that shows the wide view's state asks it (the value query);
      // any other op is the key itself.
      if ((p & 0xFF) == kQueryOp)
        record.result = m_modeInfo.modeId >= 0x8000 && m_modeInfo.modeId <= 0x8002 ? 1 : 0;
      else
        RequestWideView();
      return;
    // The answer is the address of the context's own record, so a reader sees it change as the
    // modes do and needs a copy to compare before and after.
    case 25047: record.result = reinterpret_cast<intptr_t>(&m_modeInfo); return;
    case DISP_MODE_MAIL_US_REGIONS: record.result = WriteUsRegions(reinterpret_cast<HElement*>(d)) ? 1 : 0; return;
    case 25048: record.result = m_modeInfo.modeId; return;
    case 25052: DispatchModeEvent(17, 0, 0); return;
    case kBTintQuery: {
      // The tint the B picture shows when it is shown again: over the
      // contrast display the B transmitter serves the contrast picture,
      // whose tint is the contrast pair's own. -1 while no B picture's
      // record is kept.
      const HImgParaBackup& backup = GetImgParaBackup();
      query(backup.b.present ? backup.bDisp.pseudoColorMap : -1);
      return;
    }
    case 25057: query(m_settings.words[0]); return;
    case 25058: query(m_settings.words[1]); return;
    case 25059: query(m_settings.words[2]); return;
    case 25145: query(m_settings.words[3]); return;
    case 25075: record.result = IsLinkedToEcgCine(reinterpret_cast<HModeImage*>(d)) ? 1 : 0; return;
    // The sign that was lost when the parameter became 16 bits comes back through this cast: 65535
    // turns into -1, which means no hint.
    case 25091: ChangeModeWithHint(static_cast<int32_t>(d), static_cast<int16_t>(record.param)); return;
    case 25096: DispatchModeEvent(20, 0, 0); return;
    case 25097: query(m_settings.flags[0]); return;
    case 25150: query(m_settings.flags[1]); return;
    case 25220: query(m_cineCompareOn); return;
    case 25101: DispatchModeEvent(19, 0, d); return;
    case 25105: case 25106: case 25107: case 25108: case 25109: case 25110:
    case 25111: case 25112: case 25113: case 25114: case 25115: case 25116:
      // The queries alternate between the two pictures: an even distance from kFirstQuery goes to
      // the tissue properties at index 0, an odd one to the contrast properties at index 1.
      m_contrastProps[(mail - HContrastPostPropPara::kFirstQuery) % 2]->Answer(record, m_modeInfo.modeId);
      return;
    case 24961: RouteCineCommand(reinterpret_cast<const HCineCommandRecord*>(d)); return;
    case 25187: record.result = AnyTissueZivudidShown() ? 1 : 0; return;
    case 25188: record.result = AnyPowerColorShown() ? 1 : 0; return;
    case kZoomListener:
      // The zoom state is taken from the first active 2-D image. With none active the last known
      // state stays in the backup.
      if (m_modeInfo.active2DCount > 0 && m_modeInfo.active2D[0])
        GetImgParaBackup().bZoomOff = m_modeInfo.active2D[0]->IsZoomed() ? 0 : 1;
      return;
    case 25131: record.result = m_modeInfo.contrastFlag2; return;
    case 25230: record.result = m_previousModeId; return;
    case 25242: record.result = IsLinkedToAMCine(reinterpret_cast<HModeImage*>(d)) ? 1 : 0; return;
    case 25252: SetFrozenFlag(d != 0); return;
    default: HObject::OnMail(record);
  }
}
