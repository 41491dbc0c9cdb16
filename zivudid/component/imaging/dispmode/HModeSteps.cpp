
/*
 * Supplies free functions that display states call in sequence when they enter, freeze, unfreeze
 * or leave a mode. They keep no state of their own: what they change lives in the context, its
 * resources, the images and the transmitter manager, reached through the arguments or through
 * singletons. Parameters travel two ways, as mails to controllers by object id and as receivers
 * hung on a front-end channel. Window positions come from the layout file by keys built from a
 * prefix and a suffix. Whatever re-splits a cine memory also drops the links of its old
 * partitions, because links are held by partition index.
 */
#include "zivudid/component/imaging/dispmode/HModeSteps.h"

#include <string>
#include <vector>

#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/application/UltraSys/Para/HFeParaTransmitter.h"
#include "zivudid/application/UltraSys/Para/HParaCtrl.h"
#include "zivudid/application/UltraSys/Para/HPostUnAdjustableParaTransmitter.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/component/imaging/cine/HCinePartition.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/dispmode/HDispModeIds.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/component/imaging/dispmode/HModeObjects.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {
using namespace DispModeIds;
// Receiver and mail number that QueueMarkRelease hands to the queue.
constexpr int32_t kMarkControl = 3825, kMarkRelease = 25258;
}  // namespace

namespace ModeSteps {

// Keeps the low 16 bits and reads them as signed, so a stored 65535 comes back as -1 and 40000 as
// -25536. Windows may therefore have negative coordinates.
int32_t LayoutKey(const char* name) {
  return static_cast<int16_t>(static_cast<uint16_t>(HLayoutInfoFile::Instance().GetValue(name) & 0xFFFF));
}

namespace {
float SingleBRatio(const char* prefix, const char* side) {
  const int32_t reference = LayoutKey((std::string("SingleBWin") + side).c_str());
  // A zero reference is answered with 0 rather than divided by. With a single-B height of 600 and
  // a prefixed height of 300 the result is 0.5.
  if (reference == 0) return 0.0f;
  return static_cast<float>(LayoutKey((std::string(prefix) + side).c_str())) / static_cast<float>(reference);
}
}  // namespace

float HeightRatio(const char* prefix) { return SingleBRatio(prefix, "Height"); }
float WidthRatio(const char* prefix) { return SingleBRatio(prefix, "Width"); }

void PlaceWindow(HModeImage* image, const char* prefix) {
  const std::string p(prefix);
  image->SetWindow(LayoutKey((p + "StartX").c_str()), LayoutKey((p + "StartY").c_str()),
                   LayoutKey((p + "Width").c_str()), LayoutKey((p + "Height").c_str()));
}

// The reference returned is the context's own record, so what the caller fills in is visible to
// other readers of the context at once. Clearing comes first, which means a caller must set its
// image lists and counts after this call, or they are lost.
HDispModeInfo& BeginModeInfo(HDispModeContext& c, int32_t modeId) {
  HDispModeInfo& info = c.ModeInfo();
  info = HDispModeInfo{};
  info.frozen = 1;
  info.modeId = modeId;
  info.frozen = c.IsFrozen() ? 1 : 0;
  return info;
}

void HoldFrontEndPath(HDispModeContext& c, intptr_t open) {
  c.SendMail(HOLDER_MANAGER_ID, HolderMail::kHoldOutput, 0, open);
  c.SendMail(POST_TRANSMITTER_ID, ParaCtrlMail::kPostHoldOutput, 0, open);
}

// The hold is lifted before the resend mails go out, so that the records and the flushed
// post-processing values meet an open path.
void OpenFrontEndPath(HDispModeContext& c, bool flushPost) {
  HoldFrontEndPath(c, 1);
  c.SendMail(HOLDER_MANAGER_ID, HolderMail::kTransmitRecords, 0, 0);
  if (flushPost) c.SendMail(POST_TRANSMITTER_ID, PostParaMail::kFlush, 0, 0);
}

void SetScanMode(HDispModeContext& c, int32_t mode) { c.SendMail(SCAN_MODE_PARAMETER_ID, HParaCtrl::kScanModeMail, kSetOp, mode); }

void RouteImage(int32_t channel, const HModeImage* image) {
  // A null image passes through here harmlessly: both casts of a null pointer give null, and
  // nothing is added to the channel. The same happens to a shown image that is not a front-end
  // receiver.
  HImg* shown = image ? image->GetImage() : nullptr;
  // A twin is asked for its own image just when GetImage yields none, so an image already shown
  // has precedence.
  if (const auto* twin = dynamic_cast<const HModeTwinImage*>(image); twin && !shown) shown = twin->GetOwnImage();
  if (auto* receiver = dynamic_cast<HFeParaReceiver*>(shown))
    HFeParaTransmitterManager::Instance().Channel(channel).AddImage(receiver);
}

void Route(int32_t channel, const HModeImage* image, const HModeCinePartition* part) {
  RouteImage(channel, image);
  // A partition that is not bound to a real cine partition adds no recorder; the image alone stays
  // on the channel.
  if (HCinePartition* recording = part ? part->GetBound() : nullptr)
    HFeParaTransmitterManager::Instance().Channel(channel).AddCinePartition(recording);
}

void QueueMail(int32_t receiver, int32_t mail, uint16_t param, intptr_t data) {
  // Without a chief controller the mail is dropped silently.
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance()) chief->QueueMail(receiver, mail, param, data);
}

void SetListedItemsGreyed(HObject& asker, int32_t code, bool greyed) {
  HFuncItemList list;
  // The address of a local list travels in the notice, so the parent has to fill it before the
  // call returns. A list that comes back with null ids changes no item.
  asker.NotifyParent(code, ModeItemList::kAskOp, reinterpret_cast<intptr_t>(&list));
  for (int32_t i = 0; list.ids && i < list.count; ++i)
    asker.SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, greyed ? 1 : 0, list.ids[i]);
}

// The path is opened first, so that values restored afterwards are not held back. Each record is
// restored under its own present flag, while the B back end is refreshed even if nothing was
// backed up.
void RestoreBEcgAM(HDispModeContext& c, HModeImage* b, HModeImage* ecg, HModeImage* am) {
  OpenFrontEndPath(c);
  const HImgParaBackup& backup = GetImgParaBackup();
  if (backup.b.present) {
    b->RestoreBackup();
    // Back from the contrast display, whose pictures showed by their own
    // maps: the B picture shows by its own again.
    if (backup.bDispFromContrast) b->RestoreDisplay(backup.bDisp);
  }
  b->RefreshBackEnd();
  if (backup.ecg.present) ecg->RestoreBackup();
  if (backup.am.present) am->RestoreBackup();
}

void PlaceSized(HModeImage* image, const std::string& start, const std::string& size) {
  image->SetWindow(LayoutKey((start + "StartX").c_str()), LayoutKey((start + "StartY").c_str()),
                   LayoutKey((size + "Width").c_str()), LayoutKey((size + "Height").c_str()));
}

void FillTwoBLayout(HDispFormatInfo& layout, const HModeImage* left, const HModeImage* right,
                    const HModeImage* leftEcg, const HModeImage* rightEcg) {
  // Slot 0 carries the format, 1 for two pictures; the dual states store the same number as the
  // context's layout class. The other slots are read by position, so their order must stay.
  layout.slots[0] = 1;
  layout.slots[1] = left->GetObjectId();
  layout.slots[2] = right->GetObjectId();
  layout.slots[3] = M_IMAGE_ID;
  layout.slots[4] = kCwImage;
  layout.slots[5] = kPwImage;
  layout.slots[6] = leftEcg ? leftEcg->GetObjectId() : 0;
  layout.slots[7] = rightEcg ? rightEcg->GetObjectId() : 0;
  layout.activeParamsOnly = 0;
  layout.leftActive = 1;
}

// Calling it again is harmless, since the pointer is empty by then. The twin is destroyed last
// because the mail that drops its views still needs its object id.
void DropTwin(HDispModeContext& c, std::unique_ptr<HModeTwinImage>& twin) {
  if (!twin) return;
  twin->SetActive(false);
  c.SendMail(CHANGE_IMAGE_LAYER_ID, IMAGE_LAYER_MAIL_DROP_VIEW, 0, twin->GetObjectId());
  twin.reset();
}

void QueueMarkRelease() { QueueMail(kMarkControl, kMarkRelease, 0, 0); }

// The trace and the pictures form one link group, with the trace first. Its visibility is set
// after linking, from the ECG state the strip reports.
void ShowStoredTrace(HDispModeContext& c, HModeImage* ecg, std::initializer_list<HModeImage*> pictures) {
  std::vector<HModeImage*> linked{ecg};
  linked.insert(linked.end(), pictures.begin(), pictures.end());
  c.LinkImages(linked);
  ecg->SetActive(ecg->GetEcgOn() != 0);
}

// Emptying the partition is not enough: a link left under its index would still tie the empty
// strip to a picture. A null partition is accepted and ignored.
void ResetPartition(HDispModeRes& r, HModeCinePartition* part) {
  if (!part) return;
  part->ClearState();
  part->ResetToLive();
  r.GetCineLinkTable()->RemoveIndex(part->GetIndex());
}

void ForEach(std::initializer_list<HModeImage*> images, void (HModeImage::*op)()) {
  for (HModeImage* image : images) (image->*op)();
}

// A missing partition and a live one both count as holding nothing, so callers need no null check
// of their own.
bool HoldsData(const HModeCinePartition* part) { return part && !part->IsLive(); }

void HoldPartitionsFor(HDispModeContext& c, int32_t area) {
  // Area 0 needs one partition, area 1 two, and areas 2 and 3 four. With two partitions present,
  // area 1 leaves the memory alone (2 <= 1 is false), while area 2 splits it into four.
  const int32_t count = area < 1 ? 1 : area < 2 ? 2 : 4;
  HDispModeRes& r = *c.GetRes();
  HModeCineMemory* b = r.GetBCCineMemory();
  HModeCineMemory* ecg = r.GetEcgCineMemory();
  // A split starts every partition over: only a memory without the
  // area's partition is split.
  if (b->GetPartitionCount() <= area && b->SetPartitionCount(count)) c.UnlinkBCines();
  if (ecg->GetPartitionCount() <= area && ecg->SetPartitionCount(count)) c.UnlinkEcgCines();
}

int32_t FrozenTriggerChannel(const HModeCinePartition* ecg) { return HoldsData(ecg) && ecg->TriggersFrames() ? 1 : 0; }
int32_t LiveTriggerChannel(const HModeImage* ecg) { return ecg && ecg->TriggersFrames() ? 1 : 0; }

void ResetEcgCine(HDispModeContext& c, HModeImage* ecg, int32_t index) {
  HDispModeRes& r = *c.GetRes();
  HModeCineMemory* memory = r.GetEcgCineMemory();
  // With a single partition already there, the function leaves everything untouched, including
  // which strips are shown and what they are attached to.
  if (memory->GetPartitionCount() == 1) return;
  if (memory->SetPartitionCount(1)) c.UnlinkEcgCines();
  // The strips are detached after the memory was divided anew, so none keeps a pointer to a
  // partition of the former split. Then the mode's own strip gets its partition back.
  for (int32_t i = 0; i < 4; ++i) {
    r.GetEcgImg(i)->SetActive(false);
    r.GetEcgImg(i)->SetCineObject(nullptr);
  }
  ecg->SetCineObject(memory->GetPartition(index));
}

void UnlinkImage(HDispModeRes& r, HModeImage* image) {
  if (const HModeCinePartition* p = image->GetCineObject()) r.GetCineLinkTable()->RemoveIndex(p->GetIndex());
}

// Two or more players found for the main partition are driven together through the linked player.
// With fewer, the image's own player is used if ownPlayer is set, after its cine range is applied;
// otherwise the control is given null and drives nothing.
void ConnectPlayer(HDispModeContext& c, HModeImage* main, bool ownPlayer) {
  HDispModeRes& r = *c.GetRes();
  const HModeCinePartition* part = main->GetCineObject();
  std::vector<HModeCinePlayer*> players;
  if (part) players = c.CollectModeCinePlayers(part->GetIndex());
  HModeCinePlayer* player = nullptr;
  if (players.size() >= 2) {
    r.GetLinkedCinePlayer()->SetPlayers(players);
    player = r.GetLinkedCinePlayer();
  } else if (ownPlayer) {
    c.ApplyCineRange(main);
    player = &main->GetCinePlayer();
  }
  r.GetCinePlayerCtrl()->SetPlayer(player);
}

// The images learn that review begins before the control enters manual mode. The strip is brought
// to its current frame last, and is skipped when it is null or has no review data.
void StartReview(HDispModeContext& c, HModeImage* const* images, int32_t count, HModeImage* ecg, bool play) {
  for (int32_t i = 0; i < count; ++i) images[i]->NotifyCinePlay(true);
  c.GetRes()->GetCinePlayerCtrl()->EnterManual(play);
  if (ecg && !ecg->HasNoReviewData()) ecg->GetCinePlayer().ShowCurrentFrame();
}

void StopReview(HDispModeContext& c, HModeImage* const* images, int32_t count) {
  for (int32_t i = 0; i < count; ++i) images[i]->NotifyCinePlay(false);
  HModeCinePlayerCtrl* ctrl = c.GetRes()->GetCinePlayerCtrl();
  // The control is switched off while it still has its player; the player is taken away
  // afterwards.
  ctrl->EnterOff(false);
  ctrl->SetPlayer(nullptr);
}

// Live, the change is made at once. Frozen, M partition 0 decides: if it holds data the mode is
// 0x2002, otherwise the key has no effect.
void MKeyToMB(HDispModeContext& c) {
  if (!c.IsFrozen())
    c.ChangeMode(0x2001);
  else if (HoldsData(c.GetRes()->GetMCineMemory()->GetPartition(0)))
    c.ChangeMode(0x2002);
}

void PwKeyToPwB(HDispModeContext& c) {
  HDispModeRes& r = *c.GetRes();
  if (!c.IsFrozen())
    c.ChangeMode(r.GetPwImg()->IsBSynced() ? 0x400C : 0x4004);
  else if (HoldsData(r.GetPwCinePartition()))
    c.ChangeMode(0x4004);
}

void CwKeyToCwB(HDispModeContext& c) {
  // Live and frozen lead to the same mode here; being frozen merely adds the condition that the CW
  // partition holds data.
  if (!c.IsFrozen() || HoldsData(c.GetRes()->GetCwCinePartition())) c.ChangeMode(0x5004);
}

// The array is passed by address and filled in place. FollowColourRecord relies on the answer
// being there when this returns, since its rule changes the record immediately.
void ReadColourRecord(HDispModeContext& c, int32_t (&record)[4]) {
  c.SendMail(COLOUR_MODE_PARAMETER_ID, ColorModeMail::kBlock, kQueryOp, reinterpret_cast<intptr_t>(record));
}

void WriteColourRecord(HDispModeContext& c, int32_t (&record)[4]) {
  c.SendMail(COLOUR_MODE_PARAMETER_ID, ColorModeMail::kBlock, kSetOp, reinterpret_cast<intptr_t>(record));
}

}  // namespace ModeSteps
