#include "zivudid/component/imaging/dispmode/HDualTrigModeStates.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "zivudid/application/UltraSys/Para/HFeParaTransmitter.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/dispmode/HDispModeIds.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/dispmode/HModeObjects.h"
#include "zivudid/component/imaging/dispmode/HModeSteps.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {
using namespace DispModeIds;
constexpr int32_t kDualTrigger = 2;
constexpr int32_t kLayoutClass = 10;
// The left picture's changes the right one takes: {value mail, change
// mail}; a stored loop takes the first 27.
const std::vector<HTwinMirrorRow> kDualTrigMirror = {
    {24990, 2261}, {24991, 2262}, {24992, 2263}, {25028, 2302}, {24975, 2244}, {24980, 2251}, {24981, 2252},
    {24982, 2253}, {24986, 2259}, {2337, 2337},  {25010, 2286}, {25011, 2287}, {25133, 2373}, {25138, 2379},
    {24996, 2271}, {24998, 2273}, {25134, 2374}, {25139, 2380}, {24995, 2270}, {24997, 2272}, {25135, 2375},
    {25140, 2381}, {25215, 2299}, {25012, 2288}, {25137, 2378}, {25142, 2383}, {25046, 2312}, {25004, 2281},
    {25005, 2282}, {24537, 2041}, {24538, 2042}, {24539, 2043}, {25017, 2283}, {24536, 2039}, {24540, 2040}};
constexpr size_t kStoredLoopMirrorRows = 27;
}  // namespace

HDualTrigMode::HDualTrigMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res, int32_t id,
                             int32_t objectId)
    : HSingleBState(parent, id, context, res, 0) {
  MakeEndpoint(&context, objectId);
}

HDualTrigMode::~HDualTrigMode() = default;

HModeImage* HDualTrigMode::GetSecond() const { return m_second.get(); }

void HDualTrigMode::OnEnter(HNestedStateContext& context) {
  HDispModeContext& c = Context();
  HDispModeRes& r = Res();
  if (!m_second)
    m_second = std::make_unique<HModeTwinImage>(r.Trace(), "Trigger2", HBCSyncSlaverImg::kObjectId, *B());
  m_second->SetInMode(true);
  m_second->SetLive(!c.IsFrozen());
  const int32_t hint = c.GetModeChangeHint();
  if (!c.IsFrozen()) {
    // One loop for both triggers.
    if (r.GetBCCineMemory()->SetPartitionCount(1)) c.UnlinkBCines();
    if (r.GetEcgCineMemory()->SetPartitionCount(1)) c.UnlinkEcgCines();
    ModeSteps::SetScanMode(c, ModeSteps::kScanB);
    if (hint != -1) {
      c.SendMail(ECG_PARAMS_ID, ECG_MAIL_TRIGGER, kSetOp, hint);
      if (hint != kDualTrigger) c.SendMail(ECG_PARAMS_ID, ECG_MAIL_TRIGGER_ON, kSetOp, 1);
    }
  }
  HSingleBState::OnEnter(context);
  // Live the request says which triggers; frozen the loop's settings do.
  // Only a dual-trigger display stores a loop of its own code, and the
  // settings have turned two triggers into one by the time it is opened.
  if (GetId() == HDualTrigFrmMode::kId)
    TakeChannelsOf(kDualTrigger);
  else
    TakeChannelsOf(c.IsFrozen() || hint == -1
                       ? static_cast<int32_t>(c.SendMail(ECG_PARAMS_ID, ECG_MAIL_TRIGGER, kQueryOp, 0))
                       : hint);
  ApplyChannels(m_channels[0], m_channels[1]);
  MaskItems(true);
  const size_t rows = GetId() == HDualTrigFrmMode::kId ? kStoredLoopMirrorRows : kDualTrigMirror.size();
  m_second->Mirror({kDualTrigMirror.begin(), kDualTrigMirror.begin() + static_cast<std::ptrdiff_t>(rows)},
                   [&c, id = GetId()] { return c.ModeInfo().modeId == id; });
}

void HDualTrigMode::RouteParaTransmitters() {
  HSingleBState::RouteParaTransmitters();
  ModeSteps::RouteImage(kFeChannelBC, m_second.get());
}

void HDualTrigMode::TakeChannelsOf(int32_t triggerMode) {
  if (triggerMode == kDualTrigger) {
    m_channels[0] = 1;
    m_channels[1] = 2;
  } else if (triggerMode == 1 || triggerMode == 3 || triggerMode == 4) {
    m_channels[0] = 0;
    m_channels[1] = 1;
  }
}

void HDualTrigMode::ApplyChannels(int32_t first, int32_t second) {
  B()->SetTriggerChannel(first);
  ZN()->SetTriggerChannel(first);
  if (m_second) m_second->SetTriggerChannel(second);
}

// Neither "Dual Live" nor "Contrast" has a meaning beside two triggers.
void HDualTrigMode::MaskItems(bool masked) {
  for (int32_t item : {kDualLiveItem, kContrastItem})
    Context().SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, masked ? 1 : 0, item);
}

void HDualTrigMode::DropSecond() {
  ApplyChannels(0, 0);
  ModeSteps::DropTwin(Context(), m_second);
}

void HDualTrigMode::OnExit(HNestedStateContext&) {
  HDispModeContext& c = Context();
  DropSecond();
  // Leaving always ends the second trigger: two triggers become one, a
  // single trigger that was on goes off.
  const auto mode = static_cast<int32_t>(c.SendMail(ECG_PARAMS_ID, ECG_MAIL_TRIGGER, kQueryOp, 0));
  if (mode == kDualTrigger)
    c.SendMail(ECG_PARAMS_ID, ECG_MAIL_TRIGGER, kSetOp, 1);
  else if (mode != 0 && c.SendMail(ECG_PARAMS_ID, ECG_MAIL_TRIGGER_ON, kQueryOp, 0) != 0)
    c.SendMail(ECG_PARAMS_ID, ECG_MAIL_TRIGGER_ON, kSetOp, 0);
  MaskItems(false);
}

void HDualTrigMode::OnStoredFramesShown() { ShowFramesUpToCurrent(false); }

void HDualTrigMode::ShowFramesUpToCurrent(bool whole) {
  auto* player = dynamic_cast<HCinePlayer*>(B()->GetImage()->GetCinePlayer());
  if (!player || !m_second) return;
  // The engine draws a frame into the window of its trigger and leaves the
  // other window as it stood: the frames before the one the loop stands on
  // give the other window the last frame of its trigger. The triggers take
  // turns, so a few frames back are enough for a loop of any length.
  constexpr int32_t kFramesBack = 7;
  const int32_t last = whole ? player->GetLast() : player->GetCurrent();
  const int32_t first = whole ? player->GetFirst() : std::max(player->GetFirst(), last - kFramesBack);
  for (int32_t f = first; f <= last; ++f) {
    player->ForceRedraw();
    player->SetCurrent(f);
  }
}

void HDualTrigMode::PlaceModeImages() {
  B()->SetZoomScale(1.0f);
  ModeSteps::PlaceSized(B(), "BBLWin", "BBWin");
  ModeSteps::PlaceSized(m_second.get(), "BBRWin", "BBWin");
  ModeSteps::PlaceWindow(Ecg(), "BBDREcgWin");
  Ecg()->SetScale(1.0f, 1.0f);
}

void HDualTrigMode::ActivateModeImages() {
  HSingleBState::ActivateModeImages();
  // Before its views are made: they read its values as they start.
  m_second->TakeMasterRecords();
  m_second->SetActive(true);
}

void HDualTrigMode::AnnounceLayout() {
  ModeSteps::FillTwoBLayout(m_layout, B(), m_second.get(), Ecg(), nullptr);
  Context().AnnounceFormat(m_layout);
  Context().LayoutClass() = kLayoutClass;
}

void HDualTrigMode::FillModeInfo() {
  HDispModeInfo& info = ModeSteps::BeginModeInfo(Context(), GetId());
  info.shown2DCount = info.active2DCount = 2;
  info.shown2D[0] = info.active2D[0] = B();
  info.shown2D[1] = info.active2D[1] = m_second.get();
  info.shownEcgCount = info.activeEcgCount = 1;
  info.shownEcg[0] = info.activeEcg[0] = Ecg();
}

bool HDualTrigMode::HandleEvent(HDispModeContext& c, const HModeEvent& event) {
  const bool frozen = c.IsFrozen();
  // Every key but freeze and live waits for live imaging.
  const auto live = [&](int32_t mode) {
    if (!frozen) c.ChangeMode(mode);
    return true;
  };
  switch (event.code) {
    case ModeEvent::kReevaluate:
      if (!frozen) {
        c.ColorOffOnEntry() = 1;
        c.ChangeMode(HDispModeContext::kB1);
        c.ColorOffOnEntry() = 0;
      }
      return true;
    case ModeEvent::kDualKey: return live(0x1211);
    case ModeEvent::kQuadKey: return live(0x1301);
    case ModeEvent::kMKey: return live(0x2001);
    case ModeEvent::kPwKey: return live(Res().GetPwImg()->IsBSynced() ? 0x400C : 0x4004);
    case ModeEvent::kCwKey: return live(0x5004);
    case ModeEvent::kBCSync: return live(0x1401);
    case ModeEvent::kFrozen:
      m_second->Freeze();
      FreezeModeImages();
      return true;
    case ModeEvent::kLive:
      StopModeReview();
      if (Res().GetBCCineMemory()->GetPartitionCount() != 1) {
        c.ChangeMode(HDispModeContext::kB1);
        return true;
      }
      m_second->Unfreeze();
      ResumeLive();
      m_second->TakeMasterRecords();
      // The live steps give the left picture the plain ECG channel.
      ApplyChannels(m_channels[0], m_channels[1]);
      m_second->BroadcastUpdate();
      return true;
    default:
      return false;
  }
}

// ----------------------------------------------------------- stored loop

bool HDualTrigFrmMode::HandleEvent(HDispModeContext&, const HModeEvent& event) {
  return event.code == ModeEvent::kLive;
}

void HDualTrigFrmMode::MaskItems(bool masked) {
  Context().SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, masked ? 1 : 0, kDualLiveItem);
}

void HDualTrigFrmMode::OnStoredFramesShown() { ShowFramesUpToCurrent(true); }

void HDualTrigFrmMode::OnExit(HNestedStateContext&) {
  // The trigger settings stay as the live display left them.
  DropSecond();
  MaskItems(false);
}
