#include "zivudid/component/imaging/dispmode/HCompareModeStates.h"

#include "zivudid/application/UltraSys/Para/HAMOnOff.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/dispmode/HDispModeIds.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/dispmode/HModeObjects.h"
#include "zivudid/component/imaging/dispmode/HModeSteps.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HECGImg.h"
#include "zivudid/framework/arch/HChangeBatch.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HHelpBarResManager.h"

namespace {
using namespace DispModeIds;
using ModeSteps::HoldsData;
constexpr const char* kComparePrompt = "Cine Compare: [Freeze] Unfreeze and exit.";

// "Dual Live" cannot run beside a compared cine.
void SetDualLiveGreyed(HDispModeContext& c, bool greyed) {
  c.SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, greyed ? 1 : 0, kDualLiveItem);
}

void SetCompareSwitch(HDispModeContext& c, bool on) {
  // The context's own state first: the switch's change then matches it and
  // raises no event.
  c.CineCompareOn() = on ? 1 : 0;
  c.SendMail(HCineCompareOnOff::kObjectId, HCineCompareOnOff::kMail, kSetOp, on ? 1 : 0);
  SetDualLiveGreyed(c, on);
}

void FillSideBySide(HDispFormatInfo& layout, HModeImage* left, HModeImage* right,
                    HModeImage* leftEcg, HModeImage* rightEcg) {
  for (HModeImage* image : {left, right}) {
    image->SetZoomScale(1.0f);
    ModeSteps::PlaceSized(image, image == left ? "BBLWin" : "BBRWin", "BBWin");
  }
  for (HModeImage* ecg : {leftEcg, rightEcg}) {
    ModeSteps::PlaceSized(ecg, ecg == leftEcg ? "BBLEcgWin" : "BBREcgWin", "BBEcgWin");
    ecg->SetScale(1.0f, 1.0f);
  }
  ModeSteps::FillTwoBLayout(layout, left, right, leftEcg, rightEcg);
}
}  // namespace

// ------------------------------------------------------------ two copies

HCompareTwoBMode::HCompareTwoBMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res)
    : HDispModeState(parent, kId, context, res) {
  MakeEndpoint(&context, kId);
}

HCompareTwoBMode::~HCompareTwoBMode() = default;

namespace {
// The trace window's records of `from` go into `to` and its engine window
// (`from` may be `to` itself: its window takes them again).
void TakeEcgRecords(HECGImg& to, const HECGImg& from) {
  to.ApplyParaRec(HECGImgParaRec(from.GetParaRec()), true);
  to.ApplyDispParaRec(HECGDispParaRec(from.GetDispParaRec()), true);
}

// A side's pictures take the records of the compared area's (B) or of the
// trace they are drawn over (ECG): they show the loop as it was shown.
void TakeMainRecords(HModeImage& side, const HModeImage& b, HModeImage& ecgSide, const HModeImage& ecg) {
  side.TakeBParaRecOf(b);
  side.TakeBDisplayOf(b);
  auto* own = dynamic_cast<HBCImg*>(side.GetImage());
  if (const auto* main = dynamic_cast<const HBCImg*>(b.GetImage()); own && main) own->TakeTransformOf(*main);
  auto* mine = dynamic_cast<HECGImg*>(ecgSide.GetImage());
  const auto* theirs = dynamic_cast<const HECGImg*>(ecg.GetImage());
  if (mine && theirs) {
    // Shown by the mode alone: the trace window shown last is the one the
    // engine draws the frozen trace in.
    TakeEcgRecords(*mine, *theirs);
    mine->SetZoom(theirs->GetZoomX(), theirs->GetZoomY());
  }
  ecgSide.SetEcgOn(ecg.GetEcgOn());
}

// The main pictures of the pair take their engine areas back as they were
// before the compare's pictures were drawn there.
void RetakeAreas(HModeImage& b, HModeImage& ecg) {
  if (auto* image = dynamic_cast<HBCImg*>(b.GetImage())) image->RetakeArea();
  if (auto* image = dynamic_cast<HECGImg*>(ecg.GetImage())) TakeEcgRecords(*image, *image);
}
}  // namespace

HModeImage* HCompareTwoBMode::Side(int32_t side) const { return Res().GetCompareBImg(side); }
HModeImage* HCompareTwoBMode::SideEcg(int32_t side) const { return Res().GetCompareEcgImg(side); }

void HCompareTwoBMode::SelectSide(int32_t side) {
  HDispModeContext& c = Context();
  c.ClearAllImageStates();
  for (int32_t s = 0; s < 2; ++s)
    for (HModeImage* image : {Side(s), SideEcg(s)}) {
      image->SetControlled(false);
      image->SetInMode(false);
    }
  m_side = side;
  c.BBaseAreaIndex() = m_first + side;
  for (HModeImage* image : {Side(side), SideEcg(side)}) {
    image->SetInMode(true);
    image->SetControlled(true);
  }
  Res().SetTransmitterPartner(3794, Side(side)->GetObjectId());
  Res().SetTransmitterPartner(3810, SideEcg(side)->GetObjectId());
}

std::vector<std::pair<int32_t, HModeImage*>> HCompareTwoBMode::TraceImages() const {
  HDispModeRes& r = Res();
  std::vector<std::pair<int32_t, HModeImage*>> images;
  for (const auto& [kind, image] : {std::pair{HDispModeRes::kCompareAM, r.GetAMImg(m_area)},
                                    std::pair{HDispModeRes::kComparePw, r.GetPwImg()},
                                    std::pair{HDispModeRes::kCompareM, r.GetMImg(m_area)}})
    if (image) images.emplace_back(kind, image);
  return images;
}

void HCompareTwoBMode::TakeSideTraces(int32_t side) {
  for (const auto& [kind, image] : TraceImages()) {
    HModeCinePartition* copy = Res().GetCompareCopy(kind, side);
    if (!copy) continue;
    image->SetCineObject(copy);
    image->GetCinePlayer().TakePartition(copy);
  }
}

bool HCompareTwoBMode::ShowsSideEcg(int32_t side) const {
  const HModeCinePartition* ecg = Res().GetCompareCopy(HDispModeRes::kCompareEcg, side);
  const HModeCinePartition* b = Res().GetCompareBPart(side);
  return ecg && b && SideEcg(side)->GetCineObject() == ecg &&
         Res().GetCineLinkTable()->AreLinked(ecg->GetIndex(), b->GetIndex());
}

void HCompareTwoBMode::ChoosePlayer(int32_t side) {
  // Each side reviews on players of its own: two moments of one loop never
  // step together. The traces recorded with the side's B frames step with
  // them, so that each side's trace stands at that side's moment.
  HDispModeRes& r = Res();
  HModeImage* image = Side(side);
  std::vector<HModeCinePlayer*> players{&image->GetCinePlayer()};
  const HModeCinePartition* b = r.GetCompareBPart(side);
  for (const auto& [kind, trace] : TraceImages()) {
    const HModeCinePartition* copy = r.GetCompareCopy(kind, side);
    if (b && copy && trace->GetCineObject() == copy && r.GetCineLinkTable()->AreLinked(copy->GetIndex(), b->GetIndex()))
      players.push_back(&trace->GetCinePlayer());
  }
  if (ShowsSideEcg(side)) players.push_back(&SideEcg(side)->GetCinePlayer());
  if (players.size() >= 2) {
    r.GetLinkedCinePlayer()->SetPlayers(players);
    r.GetCinePlayerCtrl()->SetPlayer(r.GetLinkedCinePlayer());
    return;
  }
  Context().ApplyCineRange(image);
  r.GetCinePlayerCtrl()->SetPlayer(&image->GetCinePlayer());
}

void HCompareTwoBMode::StartSideReview(int32_t side) {
  Side(side)->NotifyCinePlay(true);
  Res().GetCinePlayerCtrl()->EnterManual(true);
  // The frame a side's player drew before its picture was shown never
  // reached the screen; the ECG trace is drawn in the controlled side's
  // window, at that side's moment.
  HModeImage* ecg = SideEcg(side);
  const bool trace = !ecg->HasNoReviewData();
  if (trace) ecg->NotifyCinePlay(true);
  for (HModeImage* image : {Side(side), trace ? ecg : nullptr}) {
    HCinePlayer* player = image ? image->GetCinePlayer().GetBound() : nullptr;
    if (!player) continue;
    player->ForceRedraw();
    player->ShowCurrent();
  }
}

void HCompareTwoBMode::SaveRanges(int32_t side) {
  const HModeLinkTable* links = Res().GetCineLinkTable();
  for (int32_t i = 0; i < kRanges; ++i) m_ranges[static_cast<size_t>(side)][static_cast<size_t>(i)] = links->GetRange(i);
}

void HCompareTwoBMode::RestoreRanges(int32_t side) {
  HModeLinkTable* links = Res().GetCineLinkTable();
  for (int32_t i = 0; i < kRanges; ++i) {
    const auto& r = m_ranges[static_cast<size_t>(side)][static_cast<size_t>(i)];
    links->SetRange(i, r.first, r.second);
  }
}

void HCompareTwoBMode::FillModeInfo() {
  HDispModeInfo& info = ModeSteps::BeginModeInfo(Context(), GetId());
  info.activeShownIndex = m_side;
  info.shown2DCount = info.shownEcgCount = 2;
  for (int32_t s = 0; s < 2; ++s) {
    info.shown2D[s] = Side(s);
    info.shownEcg[s] = SideEcg(s);
  }
  info.active2DCount = info.activeEcgCount = 1;
  info.active2D[0] = Side(m_side);
  info.activeEcg[0] = SideEcg(m_side);
  info.zoomNaviImg = Res().GetZoomNaviImg();
}

bool HCompareTwoBMode::CanEnter() const {
  return HoldsData(Res().GetBCCineMemory()->GetPartition(Context().CompareAreaIndex()));
}

void HCompareTwoBMode::OnEnter(HNestedStateContext&) {
  // One batch for the whole hand-over: the reviews' notices start outside
  // any other, and would be forgotten with their bars.
  HChangeBatchScope batch;
  HDispModeContext& c = Context();
  HDispModeRes& r = Res();
  c.DeactivateAllImages();
  m_previous = c.GetPreviousModeId();
  m_area = c.CompareAreaIndex();
  m_first = m_area & ~1;
  // Without a partition of that area there is nothing to compare.
  if (!r.MakeCompareSet(m_area)) return;
  m_ownCines.clear();
  for (const auto& entry : TraceImages())
    m_ownCines.emplace_back(entry.second, entry.second->GetCinePlayer().GetPartition());
  // Marked first: an image takes a frozen cine for review only while it is
  // not live.
  SelectSide(0);
  c.DetachAllCines();
  for (int32_t s = 0; s < 2; ++s) {
    HModeImage* image = Side(s);
    HModeCinePartition* copy = r.GetCompareBPart(s);
    image->SetTriggerChannel(0);
    image->SetCineObject(copy);
    image->GetCinePlayer().TakePartition(copy);
    // The side that is not the compared area shows that area's frames as
    // that area converts them, at its depth.
    image->ReviewCineOf(m_first + s == m_area ? -1 : m_area);
    // What is drawn over it (axes, marks) lies where that area's conversion
    // puts the lines.
    if (auto* own = dynamic_cast<HBCImg*>(image->GetImage())) own->SetConversionArea(m_first + s == m_area ? -1 : m_area);
    TakeMainRecords(*image, *r.GetBImg(m_area), *SideEcg(s), *r.GetEcgImg(m_first + s));
    // Each side's ECG window reviews that side's copy of the area's trace.
    if (HModeCinePartition* ecg = r.GetCompareCopy(HDispModeRes::kCompareEcg, s)) {
      SideEcg(s)->SetCineObject(ecg);
      SideEcg(s)->GetCinePlayer().TakePartition(ecg);
    }
  }
  r.GetZoomNaviImg()->SetCineObject(r.GetCompareBPart(0));
  FillSideBySide(m_layout, Side(0), Side(1), SideEcg(0), SideEcg(1));
  // The last word names the ids as the compare set's.
  m_layout.slots[9] = 1;
  // The controlled side's trace window shown last: the engine draws the
  // frozen trace in the window shown last.
  for (const int32_t s : {1, 0}) {
    Side(s)->RefreshBackEnd();
    Side(s)->SetActive(true);
    SideEcg(s)->SetActive(SideEcg(s)->GetEcgOn() != 0 && ShowsSideEcg(s));
  }
  c.AnnounceFormat(m_layout);
  c.LayoutClass() = 1;
  for (const int32_t s : {1, 0}) {
    TakeSideTraces(s);
    ChoosePlayer(s);
    StartSideReview(s);
  }
  SaveRanges(1);
  FillModeInfo();
  SetCompareSwitch(c, true);
  ShowHelpBarPrompt(&c, Translate(kComparePrompt));
}

void HCompareTwoBMode::OnExit(HNestedStateContext&) {
  HDispModeContext& c = Context();
  HDispModeRes& r = Res();
  // Entered without a set (nothing to compare), there is nothing to take
  // down.
  const bool made = Side(0) != nullptr;
  for (int32_t s = 0; s < 2 && made; ++s) {
    Side(s)->NotifyCinePlay(false);
    SideEcg(s)->NotifyCinePlay(false);
    Side(s)->ReviewCineOf(-1);
  }
  r.SetTransmitterPartner(3794, 0);
  c.DeactivateAllImages();
  for (int32_t s = 0; s < 2 && made; ++s) {
    Side(s)->SetActive(false);
    SideEcg(s)->SetActive(false);
  }
  // No player may hold a picture or a copy once the set goes.
  r.GetCinePlayerCtrl()->SetPlayer(nullptr);
  r.GetLinkedCinePlayer()->SetPlayers({});
  c.DetachAllCines();
  // The trace players review the main partitions again, which the next
  // display links as the freeze did.
  for (const auto& [image, part] : m_ownCines) image->GetCinePlayer().TakePartition(part);
  m_ownCines.clear();
  // The compared area's picture is shown as the kept side was.
  HModeImage* main = r.GetBImg(m_area);
  if (made && main) main->TakeBDisplayOf(*Side(m_side));
  // The main partition now stands where the kept side stood.
  r.DropCompareSet(m_side);
  if (made)
    for (int32_t s = 0; s < 2; ++s) RetakeAreas(*r.GetBImg(m_first + s), *r.GetEcgImg(m_first + s));
  if (main) main->RefreshBackEnd();
  m_previous = -1;
  SetCompareSwitch(c, false);
  ClearHelpBarText(&c);
}

void HCompareTwoBMode::SwitchSide() {
  HDispModeContext& c = Context();
  c.ClaimRunMode();
  const int32_t next = 1 - m_side;
  SaveRanges(m_side);
  SelectSide(next);
  // Shown again, the side's trace window is the one the engine draws the
  // frozen trace in; the other keeps the trace of its own moment.
  if (HModeImage* ecg = SideEcg(next); ecg->IsActive()) {
    ecg->SetActive(false);
    ecg->SetActive(true);
  }
  RestoreRanges(next);
  Res().GetZoomNaviImg()->SetCineObject(Res().GetCompareBPart(next));
  TakeSideTraces(next);
  ChoosePlayer(next);
  StartSideReview(next);
  FillModeInfo();
  c.RepublishModeInfo();
}

void HCompareTwoBMode::LeaveToLive() {
  HDispModeContext& c = Context();
  HModeCinePlayerCtrl* ctrl = Res().GetCinePlayerCtrl();
  ctrl->EnterOff(false);
  ctrl->SetPlayer(nullptr);
  if (Res().GetBCCineMemory()->GetPartitionCount() == 1) {
    c.ChangeMode(HDispModeContext::kB1 + c.CompareAreaIndex());
    return;
  }
  c.EnterNullMode();
  c.ChangeMode(HDispModeContext::kB1);
}

bool HCompareTwoBMode::HandleEvent(HDispModeContext& c, const HModeEvent& event) {
  // Nothing reaches the root while the two copies are shown.
  switch (event.code) {
    case ModeEvent::kRestart: SwitchSide(); return true;
    case ModeEvent::kLive: LeaveToLive(); return true;
    case ModeEvent::kCineCompare:
      c.ChangeMode(m_previous >= 0 && c.IsModeBuilt(m_previous) ? m_previous : HDispModeContext::kB1 + m_area);
      return true;
    default:
      return true;
  }
}

// ------------------------------------------------------ two partitions

void HCompareTwoBFrmMode::OnEnter(HNestedStateContext&) {
  HDispModeContext& c = Context();
  HDispModeRes& r = Res();
  const int32_t a = c.BBaseAreaIndex() == 1 ? 1 : 0;
  c.DeactivateAllImages();
  c.DetachAllCines();
  // The two pictures review two partitions of each memory (else a file's
  // second picture has no cine and its display changes are never drawn).
  ModeSteps::HoldPartitionsFor(c, 1);
  HModeCineMemory* b = r.GetBCCineMemory();
  HModeCineMemory* ecg = r.GetEcgCineMemory();
  for (int32_t i = 0; i < 2; ++i) {
    r.GetBImg(i)->SetTriggerChannel(0);
    r.GetBImg(i)->SetCineObject(b->GetPartition(i));
    r.GetEcgImg(i)->SetCineObject(ecg->GetPartition(i));
  }
  r.GetZoomNaviImg()->SetTriggerChannel(0);
  r.GetZoomNaviImg()->SetCineObject(b->GetPartition(a));
  FillSideBySide(m_layout, r.GetBImg(0), r.GetBImg(1), r.GetEcgImg(0), r.GetEcgImg(1));
  c.ClearAllImageStates();
  for (HModeImage* image : {r.GetBImg(a), r.GetEcgImg(a)}) {
    image->SetInMode(true);
    image->SetControlled(true);
  }
  r.SetTransmitterPartner(3794, r.GetBImg(a)->GetObjectId());
  r.SetTransmitterPartner(3810, r.GetEcgImg(a)->GetObjectId());
  for (int32_t i = 0; i < 2; ++i) {
    HModeCinePartition* part = b->GetPartition(i);
    if (!HoldsData(part)) continue;
    r.GetBImg(i)->ApplyCineParaRec(part);
    if (HoldsData(ecg->GetPartition(i))) r.GetEcgImg(i)->ApplyCineParaRec(ecg->GetPartition(i));
    r.GetBImg(i)->RefreshBackEnd();
  }
  for (int32_t i = 0; i < 2; ++i) {
    r.GetBImg(i)->RefreshBackEnd();
    r.GetBImg(i)->SetActive(true);
  }
  c.AnnounceFormat(m_layout);
  c.LayoutClass() = 1;
  for (int32_t i = 0; i < 2; ++i) {
    r.GetBImg(i)->NotifyCinePlay(true);
    r.GetBImg(i)->GetCinePlayer().ShowCurrentFrame();
    if (!r.GetEcgImg(i)->HasNoReviewData()) r.GetEcgImg(i)->NotifyCinePlay(true);
  }
  HDispModeInfo& info = ModeSteps::BeginModeInfo(c, GetId());
  info.shown2DCount = info.shownEcgCount = 2;
  for (int32_t i = 0; i < 2; ++i) {
    info.shown2D[i] = r.GetBImg(i);
    info.shownEcg[i] = r.GetEcgImg(i);
  }
  info.activeShownIndex = a;
  info.active2DCount = info.activeEcgCount = 1;
  info.active2D[0] = r.GetBImg(a);
  info.activeEcg[0] = r.GetEcgImg(a);
  info.zoomNaviImg = r.GetZoomNaviImg();
  SetCompareSwitch(c, true);
}

void HCompareTwoBFrmMode::OnExit(HNestedStateContext&) { SetCompareSwitch(Context(), false); }
