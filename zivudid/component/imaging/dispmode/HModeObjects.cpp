#include "zivudid/component/imaging/dispmode/HModeObjects.h"

#include <algorithm>
#include <cstring>

#include "zivudid/component/imaging/cine/HCineMemory.h"
#include "zivudid/component/imaging/cine/HCinePartition.h"
#include "zivudid/component/imaging/dispmode/HDispModeIds.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/cine/HCinePlayerCtrl.h"
#include "zivudid/component/imaging/cine/HCineSyncTable.h"
#include "zivudid/component/imaging/cine/HCinemaState.h"
#include "zivudid/component/imaging/cine/HLinkedCinePlayer.h"
#include "zivudid/component/imaging/dispmode/HImgParaBackup.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HAMImg.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HECGImg.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

namespace {
std::string Flag(bool on) { return on ? "1" : "0"; }
}  // namespace

// ------------------------------------------------------------- partitions

bool HModeCinePartition::IsLive() const {
  if (m_part) return m_part->IsLive();
  return m_state != State::kRecording && !(m_state == State::kFrozen && m_frames > 0);
}

HModeCinePartition::State HModeCinePartition::GetState() const {
  // The cine's own states count the same way: cleared, live, held, frozen.
  return m_part ? static_cast<State>(m_part->GetState()) : m_state;
}

int32_t HModeCinePartition::GetFrameCount() const { return m_part ? m_part->GetFrameCount() : m_frames; }

bool HModeCinePartition::TriggersFrames() const {
  const auto* trace = dynamic_cast<const HECGCinePartition*>(m_part);
  const HECGImgParaRec* record = trace ? trace->GetEcgRecord() : nullptr;
  return record && record->TriggersFrames();
}

int32_t HModeCinePartition::FindBeatBack(int32_t position, int32_t beats) const {
  return m_part ? m_part->FindBeatBack(position, beats) : 0;
}

void HModeCinePartition::ClearState() {
  m_state = State::kCleared;
  m_frames = 0;
  if (m_part) m_part->ClearState();
  Log("ClearState");
}

void HModeCinePartition::ResetToLive() {
  m_state = State::kReset;
  m_frames = 0;
  if (m_part) m_part->ResetToLive();
  Log("ResetToLive");
}

void HModeCinePartition::Restart() {
  m_state = State::kRecording;
  m_frames = 0;
  if (m_part) m_part->BeginCapture();
  Log("Restart");
}

void HModeCinePartition::Freeze() {
  m_state = State::kFrozen;
  // The cine takes its frame count from the frozen engine.
  if (m_part) m_part->Freeze();
  Log("Freeze frames=" + std::to_string(GetFrameCount()));
}

void HModeCinePartition::Hold() {
  m_state = State::kRecording;
  m_frames = 0;
  if (m_part) m_part->Hold();
  Log("Hold");
}

void HModeCinePartition::StoreRecord(int32_t slot, intptr_t data) {
  // The engine's partition keeps the record with its frames.
  if (m_part && data) m_part->StoreReviewBlock(slot, reinterpret_cast<const void*>(data));
  Log("StoreRecord " + std::to_string(slot));
}

void HModeCinePartition::Log(const std::string& op) const {
  if (m_trace) m_trace->Write(m_name + "." + op);
}

HModeCineMemory::HModeCineMemory(const HModeTraceSink* trace, std::string name, std::vector<int32_t> indexes,
                                 int32_t count)
    : m_trace(trace), m_name(std::move(name)), m_indexes(std::move(indexes)) {
  for (size_t i = 0; i < m_indexes.size(); ++i)
    m_parts.push_back(std::make_unique<HModeCinePartition>(m_trace, m_name + std::to_string(i), m_indexes[i]));
  m_count = count;
}

bool HModeCineMemory::SetPartitionCount(int32_t n) {
  if (n < 1 || n > static_cast<int32_t>(m_parts.size()) || n == m_count) return false;
  // A new split starts every partition over.
  for (auto& p : m_parts) p->ClearState();
  m_count = n;
  if (m_memory) m_memory->SetPartitionCount(n);
  if (m_trace) m_trace->Write(m_name + ".SetPartitionCount " + std::to_string(n));
  return true;
}

HModeCinePartition* HModeCineMemory::GetPartition(int32_t i) const {
  return i >= 0 && i < m_count ? m_parts[static_cast<size_t>(i)].get() : nullptr;
}

void HModeCineMemory::Clear() {
  for (int32_t i = 0; i < m_count; ++i) m_parts[static_cast<size_t>(i)]->ClearState();
}

void HModeCineMemory::BindMemory(HCineMemory* memory) {
  m_memory = memory;
  for (size_t i = 0; i < m_parts.size(); ++i)
    m_parts[i]->BindPartition(memory ? memory->GetSlot(static_cast<int32_t>(i)) : nullptr);
  if (memory) memory->SetPartitionCount(m_count);
}

// ---------------------------------------------------------------- players

void HModeCinePlayer::TakePartition(HModeCinePartition* part) { m_part = part; }

int32_t HModeCinePlayer::GetCurrentFrame() const {
  return m_bound && m_bound->GetCurrent() > 0 ? m_bound->GetCurrent() : m_range.second;
}

double HModeCinePlayer::GetFrameIntervalMs() const {
  const float period = m_bound ? m_bound->GetFramePeriod() : 0.0f;
  return period > 0.0f ? period : m_intervalMs;
}

void HModeCinePlayer::SetRange(int32_t start, int32_t end) {
  if (GetFrameCount() <= 0) return;
  m_range = {start, end};
  if (m_trace) m_trace->Write(m_name + ".SetRange " + std::to_string(start) + " " + std::to_string(end));
}

void HModeCinePlayer::ShowCurrentFrame() { Log("ShowCurrentFrame"); }

void HModeCinePlayer::Step(int32_t n) {
  Log("Step " + std::to_string(n));
  if (m_bound) m_bound->Step(n);
}

void HModeCinePlayer::Log(const std::string& op) const {
  if (m_trace) m_trace->Write(m_name + "." + op);
}

void HModeLinkedPlayer::SetPlayers(std::vector<HModeCinePlayer*> players) {
  m_players = std::move(players);
  PassPlayers();
  if (m_trace) m_trace->Write("Linked.SetPlayers " + std::to_string(m_players.size()));
}

void HModeLinkedPlayer::BindLinked(HLinkedCinePlayer* linked) {
  if (m_linked) m_linked->Clear();
  m_linked = linked;
  BindPlayer(linked);
  PassPlayers();
}

void HModeLinkedPlayer::PassPlayers() {
  if (!m_linked) return;
  std::vector<HCinePlayer*> own;
  for (HModeCinePlayer* p : m_players)
    if (p && p->GetBound()) own.push_back(p->GetBound());
  // A group the images' players cannot all take part in is not driven at
  // all: stepping only some of them would show frames of different times.
  if (own.size() != m_players.size() || !m_linked->SetPlayers(own)) m_linked->Clear();
}

void HModeLinkedPlayer::Step(int32_t n) {
  // The bound linked player steps the followers itself, at the master's times.
  HModeCinePlayer::Step(n);
  if (m_linked) return;
  for (HModeCinePlayer* p : m_players)
    if (p) p->Step(n);
}

void HModeLinkedPlayer::ResetRange() {
  m_players.clear();
  if (m_linked) m_linked->Clear();
  if (m_trace) m_trace->Write("Linked.ResetRange");
}

void HModeCinePlayerCtrl::SetPlayer(HModeCinePlayer* player) {
  m_player = player;
  if (m_trace) m_trace->Write(std::string("CineCtrl.SetPlayer ") + (player ? "set" : "none"));
  if (m_ctrl) m_ctrl->SetPlayer(player ? player->GetBound() : nullptr);
}

void HModeCinePlayerCtrl::EnterManual(bool play) {
  if (m_trace) m_trace->Write("CineCtrl.EnterManual " + Flag(play));
  if (m_ctrl) m_ctrl->EnterManualOrOff(play);
}

void HModeCinePlayerCtrl::EnterOff(bool play) {
  if (m_trace) m_trace->Write("CineCtrl.EnterOff " + Flag(play));
  if (m_ctrl) m_ctrl->EnterOff(play);
}

void HModeCinePlayerCtrl::TakeLoadedCine() {
  SetPlayer(m_player);
  if (m_ctrl && m_ctrl->GetStateNumber() == HCinemaState::kOff) EnterManual(false);
  // The players the display linked over the loaded frames: the picture
  // stands on the frame it was saved at, and the trace beside it goes to
  // that frame's moment (it was loaded standing on its newest record).
  if (auto* linked = dynamic_cast<HLinkedCinePlayer*>(m_player ? m_player->GetBound() : nullptr))
    linked->ShowPictureCurrent();
}

void HModeCinePlayerCtrl::Step(int32_t n) {
  if (m_player) m_player->Step(n);
}

void HModeCinePlayerCtrl::Reset() {
  m_player = nullptr;
  if (m_trace) m_trace->Write("CineCtrl.Reset");
  if (m_ctrl) m_ctrl->Detach();
}

void HModeCinePlayerCtrl::BindCtrl(HCinePlayerCtrl* ctrl) {
  if (m_ctrl && m_ctrl != ctrl) m_ctrl->Detach();
  m_ctrl = ctrl;
  if (m_ctrl) m_ctrl->SetPlayer(m_player ? m_player->GetBound() : nullptr);
}

// ------------------------------------------------------------- link table

int32_t HModeLinkTable::FindGroup(int32_t index) const {
  for (size_t g = 0; g < m_groups.size(); ++g)
    if (std::find(m_groups[g].begin(), m_groups[g].end(), index) != m_groups[g].end()) return static_cast<int32_t>(g);
  return -1;
}

void HModeLinkTable::RemoveIndex(int32_t index) {
  const int32_t g = FindGroup(index);
  if (g < 0) return;
  auto& members = m_groups[static_cast<size_t>(g)];
  members.erase(std::remove(members.begin(), members.end(), index), members.end());
  if (members.size() < 2) m_groups.erase(m_groups.begin() + g);
}

void HModeLinkTable::DeleteGroupOf(int32_t index) {
  const int32_t g = FindGroup(index);
  if (g >= 0) m_groups.erase(m_groups.begin() + g);
}

void HModeLinkTable::AddGroup(const std::vector<int32_t>& members) {
  std::vector<int32_t> group;
  for (int32_t m : members) {
    if (!Valid(m) || std::find(group.begin(), group.end(), m) != group.end()) continue;
    RemoveIndex(m);
    group.push_back(m);
  }
  if (group.size() >= 2) m_groups.push_back(std::move(group));
}

bool HModeLinkTable::AreLinked(int32_t a, int32_t b) const {
  const int32_t g = FindGroup(a);
  return g >= 0 && a != b && g == FindGroup(b);
}

void HModeLinkTable::BindSyncTable(HCineSyncTable* table, std::function<void()> rebuild) {
  m_sync = table;
  m_rebuild = table ? std::move(rebuild) : nullptr;
  // The ranges chosen so far go with the table that now keeps them.
  if (m_sync)
    for (int32_t i = 0; i < HCineIndex::kCount; ++i) {
      const auto& r = m_ranges[static_cast<size_t>(i)];
      m_sync->SetStoredRange(i, r.first, r.second);
    }
}

std::pair<int32_t, int32_t> HModeLinkTable::GetRange(int32_t index) const {
  if (!Valid(index)) return {0, 0};
  std::pair<int32_t, int32_t> r{0, 0};
  if (m_sync && m_sync->GetStoredRange(index, r.first, r.second)) return r;
  return m_ranges[static_cast<size_t>(index)];
}

void HModeLinkTable::SetRange(int32_t index, int32_t start, int32_t end) {
  if (!Valid(index)) return;
  m_ranges[static_cast<size_t>(index)] = {start, end};
  if (m_sync) m_sync->SetStoredRange(index, start, end);
}

void HModeLinkTable::SetRangeAndMap(int32_t index, int32_t start, int32_t end) {
  SetRange(index, start, end);
  const int32_t g = FindGroup(index);
  if (g < 0) return;
  for (int32_t m : m_groups[static_cast<size_t>(g)])
    if (m != index) SetRange(m, MapFrame(index, m, start), MapFrame(index, m, end));
}

int32_t HModeLinkTable::MapFrame(int32_t from, int32_t to, int32_t frame) const {
  const int32_t mapped = m_sync ? m_sync->MapFrame(from, frame, to, 0, HCineFrameLookup::kAtOrBefore) : -1;
  return mapped >= 0 ? mapped : frame;
}

std::pair<int32_t, int32_t> HModeLinkTable::GroupSpan(int32_t index) const {
  std::pair<int32_t, int32_t> span{-1, -1};
  if (m_sync && Valid(index)) m_sync->GetRange(index, span.first, span.second);
  return span;
}

void HModeLinkTable::Clear() {
  m_groups.clear();
  m_ranges.fill({0, 0});
  if (m_sync)
    for (int32_t i = 0; i < HCineIndex::kCount; ++i) m_sync->SetStoredRange(i, 0, 0);
}

// ----------------------------------------------------------------- images

HModeImage::HModeImage(const HModeTraceSink* trace, std::string name, int32_t objectId, int32_t kind)
    : m_trace(trace), m_name(std::move(name)), m_objectId(objectId), m_kind(kind),
      m_player(trace, m_name + ".player", kind == kBC) {}

void HModeImage::BindImage(HImg* image) {
  m_image = image;
  m_player.BindPlayer(image ? dynamic_cast<HCinePlayer*>(image->GetCinePlayer()) : nullptr);
}

void HModeImage::QueryBodyMarks(uint8_t* twoRecords) const {
  if (!twoRecords) return;
  for (int32_t i = 0; i < 2; ++i) {
    uint8_t* record = twoRecords + i * HImgIds::kCineBlockBytes;
    if (m_image) {
      m_image->LoadCineBlock(i, record);
      continue;
    }
    const HCinePartition* part = m_cine ? m_cine->GetBound() : nullptr;
    if (part && part->GetBodyMarkBlock(i, record)) continue;
    const int32_t none = -1;
    std::memset(record, 0, HImgIds::kCineBlockBytes);
    std::memcpy(record, &none, sizeof none);
  }
}

void HModeImage::Log(const std::string& op) const {
  if (m_trace) m_trace->Write(m_name + "." + op);
}

void HModeImage::SetActive(bool on) {
  m_active = on;
  Log("SetActive " + Flag(on));
  if (m_image) m_image->SetActive(on);
}

void HModeImage::SetInMode(bool on) {
  m_inMode = on;
  Log("SetInMode " + Flag(on));
  if (m_image) m_image->SetShown(on);
}

void HModeImage::SetControlled(bool on) {
  m_controlled = on;
  Log("SetControlled " + Flag(on));
  if (m_image) m_image->SetCurrent(on);
}

void HModeImage::SetLive(bool on) {
  m_live = on;
  if (on) m_standing = false;
  Log("SetLive " + Flag(on));
  if (m_image) m_image->SetLive(on);
}

bool HModeImage::IsActive() const { return m_image ? m_image->IsActive() : m_active; }
bool HModeImage::IsLive() const { return m_image ? m_image->IsLive() : m_live; }
bool HModeImage::IsFrozen() const { return m_image ? m_image->IsFrozen() : m_standing; }
bool HModeImage::IsInMode() const { return m_image ? m_image->IsShown() : m_inMode; }
bool HModeImage::IsControlled() const { return m_image ? m_image->IsCurrent() : m_controlled; }

void HModeImage::Freeze() {
  if (!IsLive()) return;
  Log("Freeze");
  if (m_cine) m_cine->Freeze();
  // The ECG trace's record stays with its cine, for the review to show it.
  if (auto* ecg = dynamic_cast<HECGImg*>(m_image); ecg && m_cine)
    if (auto* part = dynamic_cast<HECGCinePartition*>(m_cine->GetBound())) part->KeepEcgRecord(ecg->GetParaRec());
  m_player.TakePartition(m_cine);
  // The image freezes its own cine and tells the engine; the flag follows.
  if (m_image) m_image->Freeze();
  SetLive(false);
}

void HModeImage::Unfreeze() {
  if (IsLive()) return;
  Log("Unfreeze");
  if (m_cine) m_cine->Restart();
  m_player.TakePartition(nullptr);
  if (m_image) m_image->Unfreeze();
  SetLive(true);
}

void HModeImage::StopAcquiring() {
  if (!m_cine) return;
  // A picture the mode change froze alone is held all the same: it stands
  // on its newest frame, not on a review of the live period.
  const HCinePartition* bound = m_cine->GetBound();
  if (!m_cine->IsLive() && !(bound && bound->Stands())) return;
  Log("StopAcquiring");
  m_cine->Hold();
  m_standing = !IsLive();
  if (m_image) m_image->StandFrozen();
}

bool HModeImage::HasNoReviewData() const { return !IsLive() && (!m_cine || m_cine->IsLive()); }

void HModeImage::SetCineObject(HModeCinePartition* part) {
  m_cine = part;
  if (m_image) m_image->SetCinePartition(part ? part->GetBound() : nullptr);
  Log("SetCineObject " + (part ? part->GetName() : std::string("none")));
}

void HModeImage::SetWindow(int32_t x, int32_t y, int32_t width, int32_t height) {
  Log("SetWindow " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
      std::to_string(height));
  // Windows are screen rectangles: 16 bits each, as the image keeps them.
  if (m_image)
    m_image->SetImageRect(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(width),
                          static_cast<int16_t>(height));
}

int32_t HModeImage::GetColorMode() const {
  if (const auto* bc = dynamic_cast<const HBCImg*>(m_image))
    if (const HBCImgQueryProxy* proxy = bc->GetQueryProxy()) return proxy->GetColorMode();
  return m_colorMode;
}

bool HModeImage::IsBSynced() const {
  if (const auto* pw = dynamic_cast<const HPwImg*>(m_image)) return pw->IsBSynced();
  return m_bSynced;
}

void HModeImage::SetHeightScale(float scale) {
  Log("SetHeightScale " + std::to_string(scale));
  if (auto* t = dynamic_cast<HTimeLineImg*>(m_image)) t->SetDisplayScale(scale);
  if (auto* am = dynamic_cast<HAMImg*>(m_image)) am->SetHeightScale(scale);
}

void HModeImage::SetOffScreen(bool off) {
  Log("SetOffScreen " + Flag(off));
  if (auto* b = dynamic_cast<HBCImg*>(m_image)) b->SetOffScreen(off);
}

void HModeImage::ReviewCineOf(int32_t area) {
  Log("ReviewCineOf " + std::to_string(area));
  if (auto* b = dynamic_cast<HBCImg*>(m_image)) b->ReviewCineOf(area);
}

void HModeImage::SetZoomScale(float scale) {
  Log("SetZoomScale " + std::to_string(scale));
  // The scale the layout shows the B image at: its picture is made to it
  // when the window is placed.
  if (auto* b = dynamic_cast<HBCImg*>(m_image)) b->SetViewScale(scale);
}
void HModeImage::SetScale(float x, float y) {
  Log("SetScale " + std::to_string(x) + " " + std::to_string(y));
  if (auto* ecg = dynamic_cast<HECGImg*>(m_image)) ecg->SetZoom(x, y);
}
bool HModeImage::TriggersFrames() const {
  const auto* ecg = dynamic_cast<const HECGImg*>(m_image);
  return ecg && ecg->GetParaRec().TriggersFrames();
}
uint8_t HModeImage::GetEcgOn() const {
  if (const auto* ecg = dynamic_cast<const HECGImg*>(m_image)) return ecg->GetDisplayFlag() ? 1 : 0;
  return m_ecgOn;
}
void HModeImage::SetTriggerChannel(int32_t value) { Log("SetTriggerChannel " + std::to_string(value)); }
void HModeImage::SetDualRole(int32_t role) {
  Log("SetDualRole " + std::to_string(role));
  if (auto* bc = dynamic_cast<HBCImg*>(m_image)) bc->SetDualRole(role);
}
void HModeImage::FollowImage(int32_t objectId) { Log("FollowImage " + std::to_string(objectId)); }
void HModeImage::NotifyCinePlay(bool on) {
  Log("NotifyCinePlay " + Flag(on));
  if (m_image) m_image->NotifyCinePlayer(on ? 1 : 0);
}
void HModeImage::BroadcastUpdate() {
  Log("BroadcastUpdate");
  if (m_image) m_image->BroadcastUpdate();
}
void HModeImage::RefreshBackEnd() { Log("RefreshBackEnd"); }
void HModeImage::SyncColorMode() { Log("SyncColorMode"); }
void HModeImage::ApplyCineParaRec(const HModeCinePartition* from) {
  Log("ApplyCineParaRec " + (from ? from->GetName() : std::string("none")));
  // A frozen ECG cine gives its trace the record it was acquired with; the
  // trace shows by that record's scan switch and the image's display flag.
  auto* ecg = dynamic_cast<HECGImg*>(m_image);
  const auto* part = from ? dynamic_cast<const HECGCinePartition*>(from->GetBound()) : nullptr;
  if (const HECGImgParaRec* record = part ? part->GetEcgRecord() : nullptr; ecg && record)
    ecg->ApplyParaRec(*record, false);
}
void HModeImage::TakeMParaRecOf(const HModeImage& other) {
  auto* mine = dynamic_cast<HMImg*>(m_image);
  const auto* theirs = dynamic_cast<const HMImg*>(other.m_image);
  if (!mine || !theirs || mine == theirs) return;
  mine->ApplyParaRec(theirs->GetParaRec());
}
void HModeImage::TakeBParaRecOf(const HModeImage& other) {
  auto* mine = dynamic_cast<HBCImg*>(m_image);
  const auto* theirs = dynamic_cast<const HBCImg*>(other.m_image);
  if (!mine || !theirs || mine == theirs) return;
  mine->ApplyParaRec(&theirs->GetParaRec());
}
void HModeImage::TakeBDisplayOf(const HModeImage& other) {
  Log("TakeBDisplayOf " + other.GetName());
  auto* mine = dynamic_cast<HBCImg*>(m_image);
  const auto* theirs = dynamic_cast<const HBCImg*>(other.m_image);
  if (!mine || !theirs || mine == theirs) return;
  mine->ApplyDispParaRec(theirs->GetDispParaRec());
}
void HModeImage::RestoreBackup() {
  Log("RestoreBackup");
  auto* ecg = dynamic_cast<HECGImg*>(m_image);
  if (!ecg) return;
  // The trace of the mode left hands over its display record: where the
  // trace stood in its window, whether it showed and the lamp go on in this
  // mode's trace, which may be another area's image.
  const HImgParaBackup& backup = GetImgParaBackup();
  if (backup.ecg.present && backup.ecgDispFrom != 0 && backup.ecgDispFrom != ecg->GetObjectId())
    ecg->ApplyDispParaRec(HECGDispParaRec(backup.ecgDisp), true);
  // The ECG image takes its record again: the trace shows by its scan
  // switch and display flag in the mode that restores it.
  ecg->ApplyParaRec(HECGImgParaRec(ecg->GetParaRec()), false);
}
void HModeImage::RestoreDisplay(const HBCDispParaRec& record) {
  Log("RestoreDisplay");
  if (auto* b = dynamic_cast<HBCImg*>(m_image)) b->ApplyDispParaRec(record);
}
void HModeImage::ResetImage() {
  Log("Reset");
  if (m_image) m_image->ResetImage();
}
void HModeImage::StoreRecord(int32_t slot, intptr_t data) {
  (void)data;
  Log("StoreRecord " + std::to_string(slot));
}

// Sets the master's listed changes on the twin's own image.
class HModeTwinImage::Follower : public HObject {
 public:
  Follower(HBCImg& own, std::vector<HTwinMirrorRow> rows, std::function<bool()> current)
      : HObject(nullptr, HObject::AutoId{}), m_own(own), m_rows(std::move(rows)), m_current(std::move(current)) {}
  void Follow(int32_t masterId) {
    m_masterId = masterId;
    for (const HTwinMirrorRow& row : m_rows) SubscribeMail(row.changeMail, masterId);
  }
  void OnMail(HMessage& record) override {
    // A change heard while another display stands (one on its way in or
    // out) is not this display's.
    if (m_current && !m_current()) return;
    const auto row = std::find_if(m_rows.begin(), m_rows.end(),
                                  [&](const HTwinMirrorRow& r) { return r.changeMail == record.mailId; });
    if (row == m_rows.end()) return;
    if (row->handsTable) {
      // A master without the table answers none: the twin keeps its own.
      HImgParaQuery asked{DispModeIds::kQueryOp, row->valueMail, 0, 0};
      SendMail(m_masterId, IMG_MAIL_QUERY, 0, reinterpret_cast<intptr_t>(&asked));
      m_own.GetMapTables().SelectTable(static_cast<int32_t>(record.data),
                                       reinterpret_cast<const uint8_t*>(asked.result));
      return;
    }
    HImgParaQuery query{DispModeIds::kSetOp, row->valueMail, record.data, record.result};
    record.result = SendMail(m_own.GetObjectId(), IMG_MAIL_QUERY, 0, reinterpret_cast<intptr_t>(&query));
  }

 private:
  HBCImg& m_own;
  int32_t m_masterId = 0;
  std::vector<HTwinMirrorRow> m_rows;
  std::function<bool()> m_current;
};

HModeTwinImage::HModeTwinImage(const HModeTraceSink* trace, std::string name, int32_t objectId, HModeImage& master)
    : HModeImage(trace, std::move(name), objectId, kBC), m_master(master) {
  if (const auto* shown = dynamic_cast<const HBCImg*>(master.GetImage())) {
    m_own = std::make_unique<HBCSyncSlaverImg>(nullptr, objectId);
    m_own->SetConversionArea(shown->GetImgIndex());
  }
}

// The follower goes before the image it sets.
HModeTwinImage::~HModeTwinImage() { m_follower.reset(); }

void HModeTwinImage::TakeMasterRecords() {
  const auto* master = dynamic_cast<const HBCImg*>(m_master.GetImage());
  if (!m_own || !master) return;
  m_own->ApplyParaRec(&master->GetParaRec());
  m_own->ApplyDispParaRec(master->GetDispParaRec());
}

void HModeTwinImage::Mirror(std::vector<HTwinMirrorRow> rows, std::function<bool()> current) {
  m_follower.reset();
  if (!m_own || !m_master.GetImage()) return;
  TakeMasterRecords();
  m_follower = std::make_unique<Follower>(*m_own, std::move(rows), std::move(current));
  m_follower->Follow(m_master.GetImage()->GetObjectId());
}

void HModeTwinImage::DrawThroughOwnMaps(bool on) {
  m_ownMaps = on;
  Apply();
}

void HModeTwinImage::SetActive(bool on) {
  HModeImage::SetActive(on);
  if (m_own) m_own->SetActive(on);
  Apply();
}

void HModeTwinImage::SetInMode(bool on) {
  HModeImage::SetInMode(on);
  if (m_own) m_own->SetShown(on);
}

void HModeTwinImage::SetLive(bool on) {
  HModeImage::SetLive(on);
  if (m_own) m_own->SetLive(on);
}

void HModeTwinImage::SetWindow(int32_t x, int32_t y, int32_t width, int32_t height) {
  HModeImage::SetWindow(x, y, width, height);
  m_window[0] = x;
  m_window[1] = y;
  m_window[2] = width;
  m_window[3] = height;
  if (m_own)
    m_own->SetImageRect(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(width),
                        static_cast<int16_t>(height));
  Apply();
}

void HModeTwinImage::SetTriggerChannel(int32_t value) {
  HModeImage::SetTriggerChannel(value);
  m_secondTrigger = value == 2;
  Apply();
}

void HModeTwinImage::RestoreDisplay(const HBCDispParaRec& record) {
  HModeImage::RestoreDisplay(record);
  if (m_own) m_own->ApplyDispParaRec(record);
}

void HModeTwinImage::Apply() {
  auto* master = dynamic_cast<HBCImg*>(m_master.GetImage());
  if (!master) return;
  const bool shown = IsActive();
  master->SetTwinByTrigger(shown && m_secondTrigger);
  master->SetTwinLook(shown && m_ownMaps && m_own ? m_own->GetImgIndex() : -1);
  // Windows are screen rectangles: 16 bits each, as the image keeps them.
  master->SetTwinWindow(static_cast<int16_t>(shown ? m_window[0] : 0), static_cast<int16_t>(shown ? m_window[1] : 0),
                        static_cast<int16_t>(shown ? m_window[2] : 0), static_cast<int16_t>(shown ? m_window[3] : 0));
}
