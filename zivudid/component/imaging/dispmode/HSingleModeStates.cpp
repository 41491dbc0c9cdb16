
#include "zivudid/component/imaging/dispmode/HSingleModeStates.h"

#include <string>

#include "zivudid/application/UltraSys/Para/HFeParaTransmitter.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/dispmode/HDispModeIds.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/dispmode/HModeSteps.h"
#include "zivudid/framework/arch/HUICenter.h"

// What tells the three displays apart.
struct HSingleModeTraits {
  int32_t scanMode;
  int32_t formatPara, formatMail;
  int32_t layoutKind, layoutClass;
  const char* window;
  const char* ecgWindow;
  // "Display Format#01" of the display: of no use without B data to return to.
  int32_t formatItem;
  int32_t channel;
  const char* route;
};

namespace {
using namespace DispModeIds;
using ModeSteps::ForEach;
using ModeSteps::HoldsData;
using Kind = HSingleTimeLineMode::Kind;

constexpr HSingleModeTraits kPwTraits{ModeSteps::kScanPw, 3834, 25057, 4, 6, "SingleDWin", "SingleDEcgWin",
                                      0xD094, kFeChannelPw, "PW"};
constexpr HSingleModeTraits kCwTraits{ModeSteps::kScanCw, 3835, 25058, 5, 8, "SingleDWin", "SingleDEcgWin",
                                      0xD0AE, kFeChannelCw, "CW"};
constexpr HSingleModeTraits kMTraits{ModeSteps::kScanM, 3836, 25059, 3, 4, "SingleMWin", "SingleMEcgWin",
                                     0xD093, kFeChannelM, "M"};
// "Duplex" and "Triplex": the spectrum alone has no B picture to share.
constexpr int32_t kDuplexItems[] = {0xD0F5, 0xD0F6};
constexpr int32_t kPwBSyncMail = PW_B_SYNC_MAIL;
constexpr int32_t kSimultaneousPwB = 0x400C;
constexpr int32_t kTwoBOfArea[] = {0x1211, 0x1212, 0x1223, 0x1224};

const HSingleModeTraits& TraitsOf(Kind kind) {
  return kind == Kind::kPw ? kPwTraits : kind == Kind::kCw ? kCwTraits : kMTraits;
}

int32_t IdOf(Kind kind, int32_t index) {
  return kind == Kind::kPw ? 0x400D : kind == Kind::kCw ? 0x500C : 0x3000 + index;
}

std::string NameOf(const HModeCinePartition* p) { return p ? p->GetName() : std::string("none"); }
}  // namespace

HSingleTimeLineMode::HSingleTimeLineMode(HNestedState* parent, HDispModeContext& context, HDispModeRes& res,
                                         Kind kind, int32_t index)
    : HDispModeState(parent, IdOf(kind, index), context, res),
      m_kind(kind),
      m_index(index),
      m_traits(TraitsOf(kind)) {}

HModeImage* HSingleTimeLineMode::Main() const {
  HDispModeRes& r = Res();
  return m_kind == Kind::kPw ? r.GetPwImg() : m_kind == Kind::kCw ? r.GetCwImg() : r.GetMImg(m_index);
}

HModeCinePartition* HSingleTimeLineMode::MainPart() const {
  HDispModeRes& r = Res();
  if (m_kind == Kind::kPw) return r.GetPwCinePartition();
  if (m_kind == Kind::kCw) return r.GetCwCinePartition();
  return r.GetMCineMemory()->GetPartition(m_index);
}

HModeImage* HSingleTimeLineMode::Ecg() const { return Res().GetEcgImg(m_index); }
HModeCinePartition* HSingleTimeLineMode::EcgPart() const { return Res().GetEcgCineMemory()->GetPartition(m_index); }

int32_t HSingleTimeLineMode::Area() const {
  HDispModeContext& c = Context();
  return m_kind == Kind::kPw ? c.PwAreaIndex() : m_kind == Kind::kCw ? c.CwAreaIndex() : m_index;
}

HModeCinePartition* HSingleTimeLineMode::BPart() const { return Res().GetBCCineMemory()->GetPartition(Area()); }
bool HSingleTimeLineMode::Frozen() const { return Context().IsFrozen(); }
bool HSingleTimeLineMode::FrozenWithB() const { return Frozen() && HoldsData(BPart()); }

// ------------------------------------------------------------------- steps

void HSingleTimeLineMode::AttachModeCines() {
  Context().DetachAllCines();
  Main()->SetCineObject(MainPart());
  Ecg()->SetCineObject(EcgPart());
}

void HSingleTimeLineMode::ApplyCineParams() {
  Main()->ApplyCineParaRec(MainPart());
  if (EcgPart()) Ecg()->ApplyCineParaRec(EcgPart());
}

void HSingleTimeLineMode::MarkModeImages() {
  HDispModeRes& r = Res();
  Context().ClearAllImageStates();
  for (HModeImage* image : {Main(), Ecg()}) image->SetInMode(true);
  for (HModeImage* image : {Main(), Ecg()}) image->SetControlled(true);
  r.SetTransmitterPartner(3794, r.GetBImg(m_index)->GetObjectId());
  r.SetTransmitterPartner(3810, Ecg()->GetObjectId());
  if (m_kind == Kind::kM) r.SetTransmitterPartner(3795, Main()->GetObjectId());
}

void HSingleTimeLineMode::PlaceModeImages() {
  Context().DeactivateAllImages();
  if (m_kind == Kind::kM) Main()->SetHeightScale(1.0f);
  ModeSteps::PlaceWindow(Main(), m_traits.window);
  Main()->SetActive(true);
  ModeSteps::PlaceWindow(Ecg(), m_traits.ecgWindow);
  Ecg()->SetScale(1.0f, 1.0f);
  // The strip shows only while ECG is on.
  Ecg()->SetActive(Ecg()->GetEcgOn() != 0);
}

void HSingleTimeLineMode::AnnounceLayout() {
  HDispModeContext& c = Context();
  m_layout.slots[0] = m_traits.layoutKind;
  m_layout.slots[1] = Main()->GetObjectId();
  m_layout.slots[5] = 0;
  c.AnnounceFormat(m_layout);
  c.LayoutClass() = m_traits.layoutClass;
}

void HSingleTimeLineMode::ConnectCinePlayer() {
  HDispModeRes& r = Res();
  const HModeCinePartition* main = MainPart();
  // The B side the strip was taken with comes back with it, so that a
  // linked review still moves the B picture.
  if (m_kind != Kind::kCw && main) {
    const int32_t x = Area();
    HModeLinkTable* links = r.GetCineLinkTable();
    HModeCinePartition* b = BPart();
    HModeCinePartition* am = r.GetAMCineMemory()->GetPartition(x);
    if (b && links->AreLinked(main->GetIndex(), b->GetIndex())) r.GetBImg(x)->SetCineObject(b);
    if (am && links->AreLinked(main->GetIndex(), am->GetIndex())) r.GetAMImg(x)->SetCineObject(am);
  }
  ModeSteps::ConnectPlayer(Context(), Main(), true);
}

void HSingleTimeLineMode::StartModeReview() {
  HModeImage* const images[] = {Main()};
  ModeSteps::StartReview(Context(), images, 1, Ecg(), true);
}

void HSingleTimeLineMode::FillModeInfo() {
  HDispModeInfo& info = ModeSteps::BeginModeInfo(Context(), GetId());
  if (m_kind == Kind::kPw) {
    info.pwShown = info.pwActive = 1;
    info.pwImg = Main();
  } else if (m_kind == Kind::kCw) {
    info.cwShown = info.cwActive = 1;
    info.cwImg = Main();
  } else {
    info.shownMCount = info.activeMCount = 1;
    info.shownM[0] = info.activeM[0] = Main();
  }
  info.shownEcgCount = info.activeEcgCount = 1;
  info.shownEcg[0] = info.activeEcg[0] = Ecg();
}

void HSingleTimeLineMode::ResumeLiveImages() {
  for (HModeImage* image : {Main(), Ecg()}) ModeSteps::UnlinkImage(Res(), image);
  ForEach({Main(), Ecg()}, &HModeImage::Unfreeze);
}

void HSingleTimeLineMode::RouteParaTransmitters() {
  HFeParaTransmitterManager::Instance().ResetAll();
  HDispModeRes& r = Res();
  ModeSteps::Route(m_traits.channel, Main(), MainPart());
  r.Trace()->Write(std::string("Route ") + m_traits.route + ": " + Main()->GetName() + " " + NameOf(MainPart()));
  ModeSteps::Route(kFeChannelEcg, Ecg(), EcgPart());
  r.Trace()->Write("Route ECG: " + Ecg()->GetName() + " " + NameOf(EcgPart()));
}

void HSingleTimeLineMode::RestoreLiveParams() {
  ModeSteps::OpenFrontEndPath(Context());
  const HImgParaBackup& backup = GetImgParaBackup();
  // The spectra keep the display values they show now over the backed-up
  // ones; the image carries them over itself.
  const HImgParaBackup::Entry& own = m_kind == Kind::kPw ? backup.pw : m_kind == Kind::kCw ? backup.cw : backup.m;
  if (own.present) Main()->RestoreBackup();
  if (backup.ecg.present) Ecg()->RestoreBackup();
}

void FollowSinglePwColorRecord(int32_t (&v)[4]) {
  v[2] = v[0] == 1 ? 1 : 0;
  v[3] = 0;
}

void HSingleTimeLineMode::SetColorFollowB() {
  ModeSteps::FollowColourRecord(Context(), FollowSinglePwColorRecord);
  // The spectrum's tissue mode follows.
  Main()->SyncColorMode();
}

void HSingleTimeLineMode::ResetTimeLineCines() {
  HDispModeRes& r = Res();
  HModeCinePartition* m0 = r.GetMCineMemory()->GetPartition(0);
  HModeCinePartition* pw = r.GetPwCinePartition();
  HModeCinePartition* cw = r.GetCwCinePartition();
  // The other time-line displays' cines start empty.
  for (HModeCinePartition* p : {m_kind == Kind::kM ? pw : m0, m_kind == Kind::kCw ? pw : cw})
    ModeSteps::ResetPartition(r, p);
}

void HSingleTimeLineMode::SetBSyncOff() { Context().SendMail(PW_B_SYNC_ID, kPwBSyncMail, kSetOp, 0); }

void HSingleTimeLineMode::EnableDuplexItems(bool enable, bool queued) {
  for (int32_t item : kDuplexItems) {
    if (queued)
      ModeSteps::QueueMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, enable ? 0 : 1, item);
    else
      Context().SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, enable ? 0 : 1, item);
  }
}

// ------------------------------------------------------------ entry, exit

void HSingleTimeLineMode::EnterFrozen() {
  AttachModeCines();
  if (m_kind == Kind::kM) FollowMTrace(Res(), Main());
  ApplyCineParams();
  MarkModeImages();
  PlaceModeImages();
  AnnounceLayout();
  ConnectCinePlayer();
  StartModeReview();
}

void HSingleTimeLineMode::EnterLive() {
  HDispModeContext& c = Context();
  HDispModeRes& r = Res();
  ModeSteps::SetScanMode(c, m_traits.scanMode);
  if (m_kind == Kind::kM && r.GetMCineMemory()->SetPartitionCount(1)) c.UnlinkMCines();
  if (r.GetEcgCineMemory()->SetPartitionCount(1)) c.UnlinkEcgCines();
  if (m_kind == Kind::kPw) SetBSyncOff();
  AttachModeCines();
  ResetTimeLineCines();
  MarkModeImages();
  ResumeLiveImages();
  RouteParaTransmitters();
  if (m_kind == Kind::kM) FollowMTrace(r, Main());
  RestoreLiveParams();
  if (m_kind == Kind::kPw) SetColorFollowB();
  PlaceModeImages();
  AnnounceLayout();
}

void HSingleTimeLineMode::OnEnter(HNestedStateContext&) {
  HDispModeContext& c = Context();
  if (Frozen())
    EnterFrozen();
  else
    EnterLive();
  FillModeInfo();
  // The B display's own format comes back from the context when it is entered.
  c.SendMail(m_traits.formatPara, m_traits.formatMail, kSetOp, 3);
  if (!HoldsData(BPart())) c.SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, 1, m_traits.formatItem);
  if (m_kind == Kind::kPw) EnableDuplexItems(false, false);
  if (m_kind == Kind::kM) m_mask.Register(c, this);
}

void HSingleTimeLineMode::OnExit(HNestedStateContext&) {
  HDispModeContext& c = Context();
  if (m_kind == Kind::kM) m_mask.Release(c);
  c.SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, 0, m_traits.formatItem);
  if (m_kind == Kind::kPw && !Frozen()) EnableDuplexItems(true, false);
  if (m_kind == Kind::kM) LeaveMTrace(Res());
}

// ---------------------------------------------------------- freeze, live

void HSingleTimeLineMode::FreezeModeImages() {
  HDispModeContext& c = Context();
  HFeParaTransmitterManager::Instance().ResetAll();
  c.BackupImageParams();
  ForEach({Main(), Ecg()}, &HModeImage::Freeze);
  c.LinkImages({Ecg(), Main()});
  c.SyncCineRanges({Ecg(), Main()});
  ConnectCinePlayer();
  StartModeReview();
}

void HSingleTimeLineMode::UnfreezeModeImages() {
  HDispModeContext& c = Context();
  HModeImage* const images[] = {Main()};
  ModeSteps::StopReview(c, images, 1);
  ModeSteps::HoldFrontEndPath(c, 0);
  ModeSteps::ResetEcgCine(c, Ecg(), m_index);
  if (m_kind == Kind::kPw) SetBSyncOff();
  ModeSteps::SetScanMode(c, m_traits.scanMode);
  if (m_kind == Kind::kM) AttachModeCines();
  ResumeLiveImages();
  RouteParaTransmitters();
  RestoreLiveParams();
  if (m_kind == Kind::kPw) SetColorFollowB();
  ForEach({Main(), Ecg()}, &HModeImage::BroadcastUpdate);
  if (m_kind == Kind::kPw) EnableDuplexItems(false, true);
}

// ------------------------------------------------------------------ events

bool HSingleTimeLineMode::HandleSpectrumKeys(HDispModeContext& c, const HModeEvent& event) {
  HDispModeRes& r = Res();
  const bool frozen = Frozen();
  const bool withB = FrozenWithB();
  const int32_t x = Area();
  const bool pw = m_kind == Kind::kPw;
  switch (event.code) {
    case ModeEvent::kDualKey:
      if (!frozen)
        c.ChangeMode(x == 1 ? 0x1212 : 0x1211);
      else if (withB && x >= 0 && x < 4)
        c.ChangeMode(kTwoBOfArea[x]);
      return true;
    case ModeEvent::kQuadKey:
      if (!frozen)
        c.ChangeMode(r.GetBCCineMemory()->GetPartitionCount() == 4 ? 0x1301 + x : 0x1301);
      else if (withB)
        c.ChangeMode(0x1301 + x);
      return true;
    case ModeEvent::kMKey:
      ModeSteps::MKeyToMB(c);
      return true;
    case ModeEvent::kPwKey:
      if (pw) {
        if (!frozen)
          c.ChangeMode(Main()->IsBSynced() ? kSimultaneousPwB : 0x4004 + x);
        else if (withB)
          c.ChangeMode(r.GetCineLinkTable()->AreLinked(HCineIndex::kPw, HCineIndex::kB0) ? kSimultaneousPwB
                                                                                          : 0x4004 + x);
      } else {
        ModeSteps::PwKeyToPwB(c);
      }
      return true;
    case ModeEvent::kCwKey:
      if (pw)
        ModeSteps::CwKeyToCwB(c);
      else if (!frozen || withB)
        c.ChangeMode(0x5004 + x);
      return true;
    case ModeEvent::kContrastKey:
      if (!pw) return false;
      if (!frozen) c.ChangeMode(0x9001);
      return true;
    default:
      return false;
  }
}

bool HSingleTimeLineMode::HandleTraceKeys(HDispModeContext& c, const HModeEvent& event) {
  HDispModeRes& r = Res();
  const bool frozen = Frozen();
  const bool withB = FrozenWithB();
  const int32_t pairBase = 0x2000 + 4 * m_index;
  switch (event.code) {
    case ModeEvent::kDualKey:
      if (!frozen || withB) c.ChangeMode(0x1211);
      return true;
    case ModeEvent::kQuadKey:
      if (!frozen || withB) c.ChangeMode(0x1301);
      return true;
    case ModeEvent::kMKey:
    case ModeEvent::kMBFormat:
      if (!frozen) {
        // Back to the M/B state the user came from, else to the trace live.
        c.ChangeMode(c.GetPreviousModeId() == pairBase + 1 ? pairBase + 1 : pairBase + 2);
      } else if (withB) {
        const HModeCinePartition* m = MainPart();
        const bool linked = m && r.GetCineLinkTable()->AreLinked(BPart()->GetIndex(), m->GetIndex());
        c.ChangeMode(linked ? pairBase + 1 : pairBase + 2);
      }
      return true;
    case ModeEvent::kPwKey:
      ModeSteps::PwKeyToPwB(c);
      return true;
    case ModeEvent::kCwKey:
      ModeSteps::CwKeyToCwB(c);
      return true;
    case ModeEvent::kContrastKey:
      if (!frozen) c.ChangeMode(0x9001);
      return true;
    case ModeEvent::kAMSwitch:
      c.ActiveAreaIndex() = 0;
      if (withB && HoldsData(r.GetAMCineMemory()->GetPartition(m_index))) c.ChangeMode(0xA000);
      return true;
    default:
      return false;
  }
}

bool HSingleTimeLineMode::HandleEvent(HDispModeContext& c, const HModeEvent& event) {
  switch (event.code) {
    case ModeEvent::kReevaluate:
      if (!Frozen()) {
        c.ColorOffOnEntry() = 1;
        c.ChangeMode(0x1101);
        c.ColorOffOnEntry() = 0;
      } else if (FrozenWithB()) {
        c.ChangeMode(m_kind == Kind::kM ? 0x1101 : 0x1101 + Area());
      }
      return true;
    case ModeEvent::kFrozen:
      FreezeModeImages();
      return true;
    case ModeEvent::kLive:
      UnfreezeModeImages();
      return true;
    case ModeEvent::kPwBFormat:
      if (m_kind != Kind::kPw) return false;
      return HandleSpectrumKeys(c, HModeEvent{ModeEvent::kPwKey, event.param, event.data});
    case ModeEvent::kCwBFormat:
      if (m_kind != Kind::kCw) return false;
      return HandleSpectrumKeys(c, HModeEvent{ModeEvent::kCwKey, event.param, event.data});
    default:
      return m_kind == Kind::kM ? HandleTraceKeys(c, event) : HandleSpectrumKeys(c, event);
  }
}
