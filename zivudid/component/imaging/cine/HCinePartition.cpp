/*
 * Keeps one image area's cine state, frame count, position, body-mark blocks and parameter record,
 * while the frames stay in an engine channel addressed by family and channel. Freezing takes the
 * count from the engine, and loading a stored cine enters the same frozen state. Parameter changes
 * update the record and may clear the channel; mails reach the blocks and the change routine. The
 * 4D partition shows and counts its volumes through the system facade instead, and the ECG and CW
 * ones only note the position in ShowFrame.
 */
#include "zivudid/component/imaging/cine/HCinePartition.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "zivudid/application/UltraSys/Para/HSysCtrlFacade.h"
#include "zivudid/component/imaging/cine/HCineSyncTable.h"
#include "zivudid/component/imaging/image/HFeParaValues.h"
#include "zivudid/component/imaging/image/HSystemBodyMarkParaKeeper.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/component/patient/annotation/HBodyMarkLayer.h"

namespace {
// Bytes after a block's id that a reset clears; the rest belongs to the
// body-mark keeper and is left as it is.
constexpr size_t kResetBytes = HImgIds::kReviewBlockBytes;
// Indexed by sweep speed. SweepPeriod does not reach entry 0: speed 3 gives 16, while 0 or 7 is
// read as 1 and gives 4.
constexpr float kSweepPeriods[] = {0.0f, 4.0f, 8.0f, 16.0f};
// The values a partition's record keeps: the B frame rate and the time
// lines' sweep speed.
constexpr int32_t kFrameRate = 1942, kSweepSpeed = 1981;
}  // namespace

HCinePartition::HCinePartition(int32_t objectId, int32_t index) : HObject(nullptr, objectId), m_index(index) {
  for (BodyMarkBlock& b : m_blocks) ResetBlock(b);
}

static_assert(HCinePartition::kBodyMarkBytes == HSystemBodyMarkParaKeeper::kRecordBytes, "the keeper holds the partitions' records");

void HCinePartition::ResetBlock(BodyMarkBlock& block) {
  std::memset(block.data(), 0, kResetBytes);
  // The clearing above starts at the id itself, so the -1 that marks an empty block has to go in
  // after it.
  const int32_t none = -1;
  std::memcpy(block.data(), &none, sizeof none);
}

float HCinePartition::SweepPeriod() const {
  // A sweep speed outside 1..3 is read as the slowest, never indexed blindly.
  const int32_t s = m_record.sweepSpeed >= 1 && m_record.sweepSpeed <= 3 ? m_record.sweepSpeed : 1;
  return kSweepPeriods[s];
}

// A source of another class is ignored without notice. The index is taken over along with the
// state, but the parameter record is left to CopyAllFrom, and the engine is not told of the copy.
void HCinePartition::CopyFrom(const HCinePartition& other) {
  if (typeid(other) != typeid(*this)) return;
  m_state = other.m_state;
  m_index = other.m_index;
  m_frameCount = other.m_frameCount;
  m_position = other.m_position;
  m_blocks = other.m_blocks;
}

void HCinePartition::CopyAllFrom(const HCinePartition& other) {
  if (typeid(other) != typeid(*this)) return;
  CopyFrom(other);
  m_record = other.m_record;
}

void HCinePartition::Freeze() {
  if (m_state == kFrozen) return;
  HCineInterface& cines = HCineInterface::GetInstance();
  // Frozen alone while the others scan: the frames its channel holds now.
  const bool alone = !cines.IsFrozen();
  // The channel has to be frozen before its frozen frames are counted below. When the whole engine
  // is frozen already, neither this nor the standing mark is needed.
  if (alone) cines.FreezeChannel(Family(), Channel());
  m_state = kFrozen;
  // Frames count from 1 and the newest is shown first: 120 frames give count 120 and position 120.
  m_frameCount = m_position = FrozenFrameCount();
  if (alone) Stand();
}

// Marks the channel as standing in the engine. A frozen cine without frames has nothing to keep
// and stays unmarked.
void HCinePartition::Stand() {
  if (m_state == kFrozen && m_frameCount > 0) HCineInterface::GetInstance().SetStanding(Family(), Channel(), true);
}

bool HCinePartition::Stands() const {
  return m_state == kFrozen && HCineInterface::GetInstance().IsStanding(Family(), Channel());
}

// Works only while the state is still frozen, because Stands tests it. ClearState, ResetToLive and
// Hold therefore call this before they change m_state; the other way round the engine's mark would
// stay set.
void HCinePartition::StopStanding() {
  if (Stands()) HCineInterface::GetInstance().SetStanding(Family(), Channel(), false);
}

int32_t HCinePartition::GetStoredFrameCount() const {
  return HCineInterface::GetInstance().GetStoredFrameCount(Family(), Channel());
}

bool HCinePartition::ShowFrame(int32_t target, int32_t position) {
  m_position = position;
  const bool shown = HCineInterface::GetInstance().ShowFrame(Family(), target, Channel(), position);
  // Only the volume family passes on the engine's answer; for the others the position counts as
  // shown whatever the engine returned.
  return Family() == HCineFamily::Volume ? shown : true;
}

// Only notes the position: drawing the trace takes a window and a mode, which ShowTraceFrame is
// given.
bool HECGCinePartition::ShowFrame(int32_t, int32_t position) {
  m_position = position;
  return true;
}

bool HECGCinePartition::ShowTraceFrame(int32_t target, int32_t position, HPhysioTraceWindow& window, int32_t mode) {
  m_position = position;
  HCineInterface::GetInstance().ShowTraceFrame(target, Channel(), position, window, mode);
  return true;
}

bool HCwCinePartition::ShowFrame(int32_t, int32_t position) {
  m_position = position;
  return true;
}

int32_t HCinePartition::FillFrameTable(HCineFrameEntry* table, int32_t count) const {
  return HCineInterface::GetInstance().FillFrameTable(Family(), Channel(), table, count);
}

void HCinePartition::ClearCine() { HCineInterface::GetInstance().ClearCine(Family(), Channel()); }

int32_t HCinePartition::FrozenFrameCount() const {
  return HCineInterface::GetInstance().GetFrozenFrameCount(Family(), Channel());
}

bool HCinePartition::RefreshesOn(int32_t id, bool) const {
  return id == 2001 || id == 2002 || id == 2011 || id == 2059;
}

// The image set's rate goes before the record's. A rate of 20 gives 50; a rate of 0 or less gives
// 0 instead of a division by zero.
float H4DCinePartition::GetFramePeriod() const {
  const float rate = m_imageSet ? m_imageSet->FrameRate() : m_record.volumeRate;
  return rate > 0 ? 1000.0f / rate : 0.0f;
}

int32_t H4DCinePartition::GetStoredFrameCount() const { return HSysCtrlFacade::GetInstance().GetVolumeCount(); }

int32_t H4DCinePartition::FrozenFrameCount() const { return GetStoredFrameCount(); }

bool H4DCinePartition::ShowFrame(int32_t, int32_t position) {
  m_position = position;
  // The facade counts its volumes from 1, as the frames count.
  return HSysCtrlFacade::GetInstance().ShowVolume(position);
}

// The volumes lie behind the facade, so after its reset the engine's frozen range and standing
// mark for this channel are emptied separately.
void H4DCinePartition::ClearCine() {
  HSysCtrlFacade::GetInstance().Reset4DCine();
  HCineInterface& cines = HCineInterface::GetInstance();
  cines.SetFrozenRange(Family(), Channel(), HFrozenRange{});
  cines.SetStanding(Family(), Channel(), false);
}

// Unlike the base version this does not stop at a frozen cine: the image set takes each value in
// any state. The clear waits until all values are in and runs once, however many ids ask for it.
void H4DCinePartition::ReceiveFeParameter(const HFeParaRecord& record) {
  bool reset = ResetsCineOn(record.mailId);
  for (const HImgParaValue& v : FeParaValues(record)) {
    if (m_imageSet) m_imageSet->Take(v.paraId, v.value);
    reset = reset || ResetsCineOn(v.paraId);
  }
  if (reset) ClearCine();
}

void HCineParaRecord::ApplyChange(const HCineParaChange& change) {
  // The frame rate travels as the address of a float, the sweep speed as the number itself. A null
  // address leaves the rate as it was.
  if (change.paraId == kFrameRate) {
    if (const auto* rate = reinterpret_cast<const float*>(change.value)) frameRate = *rate;
  } else if (change.paraId == kSweepSpeed) {
    sweepSpeed = static_cast<int32_t>(change.value);
  }
}

void HCinePartition::ReceiveFeParameter(const HFeParaRecord& record) {
  // A frozen cine keeps the record its frames were taken under, so later values are dropped.
  if (IsFrozen()) return;
  for (const HImgParaValue& v : FeParaValues(record)) m_record.ApplyChange(v);
}

void HECGCinePartition::ReceiveFeParameter(const HFeParaRecord& record) {
  // Tested here too, so that the ECG record also stays as it was at the freeze.
  if (IsFrozen()) return;
  HTimeLineCinePartition::ReceiveFeParameter(record);
  for (const HImgParaValue& v : FeParaValues(record)) m_ecgRecord.SetByParaId(v.paraId, v.value);
  m_hasEcgRecord = true;
}

bool H4DCinePartition::ResetsCineOn(int32_t id) const {
  static constexpr int32_t kIds[] = {2197, 2155, 2156, 2198, 2196, 2001, 1913, 1967, 2059, kWholeRecord};
  return std::find(std::begin(kIds), std::end(kIds), id) != std::end(kIds);
}

// Takes a whole record, a list of changes or a single change, told apart by the id, and does so in
// any state, frozen included. A null record or list changes no values.
void HCinePartition::ApplyParameterChange(const HCineParaChange& change) {
  bool reset = ResetsCineOn(change.paraId);
  if (change.paraId == kWholeRecord) {
    if (const auto* r = reinterpret_cast<const HCineParaRecord*>(change.value)) m_record = *r;
  } else if (change.paraId == kChangeList) {
    const auto* list = reinterpret_cast<const ChangeList*>(change.value);
    // For a list its items decide on the reset, not the list's own id.
    reset = false;
    for (int32_t i = 0; list && list->items && i < list->count; ++i) {
      const HCineParaChange& item = list->items[i];
      m_record.ApplyChange(item);
      // Runs for each item that asks for it, so two such items clear and fetch twice; the reset
      // below is gathered and runs once.
      if (RefreshesOn(item.paraId, true)) RefreshAfterChange();
      reset = reset || ResetsCineOn(item.paraId);
    }
  } else {
    m_record.ApplyChange(change);
    if (RefreshesOn(change.paraId, false)) RefreshAfterChange();
  }
  if (reset) ClearCine();
}

// Without frozen frames in the engine nothing is changed. Otherwise the position is brought into
// range: with 50 frames, 0 becomes 1 and 80 becomes 50.
bool HCinePartition::LoadFrozen(int32_t position, const std::array<BodyMarkBlock, 2>& blocks) {
  const int32_t frames = FrozenFrameCount();
  if (frames <= 0) return false;
  m_state = kFrozen;
  m_frameCount = frames;
  m_position = std::clamp(position, 1, frames);
  m_blocks = blocks;
  return true;
}

void HCinePartition::ClearState() {
  StopStanding();
  m_state = kClear;
}

void HCinePartition::ResetToLive() {
  StopStanding();
  m_state = kLive;
  for (BodyMarkBlock& b : m_blocks) ResetBlock(b);
  ClearFrames();
}

void HCinePartition::StoreReviewBlock(int32_t index, const void* block) {
  if (index < 0 || index > 1 || !block) return;
  std::memcpy(m_blocks[static_cast<size_t>(index)].data(), block, kBodyMarkBytes);
}

void HCinePartition::LoadReviewBlock(int32_t index, void* out) const {
  if (index < 0 || index > 1 || !out) return;
  std::memcpy(out, m_blocks[static_cast<size_t>(index)].data(), kBodyMarkBytes);
}

void HCinePartition::Hold() {
  // A second call must not clear again what is already held.
  if (m_state == kHeld) return;
  StopStanding();
  m_state = kHeld;
  ClearFrames();
  ClearCineForHold();
  FetchBodyMarks();
}

void HCinePartition::RefreshAfterChange() {
  // A held picture still shows, and is saved beside the time line, as it
  // stood: a change of the set-up it no longer scans in leaves it so.
  if (m_state == kHeld)
    ClearCineForHold();
  else
    ClearCine();
  FetchBodyMarks();
}

void HCinePartition::FetchBodyMarks() {
  // The keeper fills both blocks; it is asked with blocks in reset form.
  uint8_t blocks[2 * kBodyMarkBytes] = {};
  for (int32_t i = 0; i < 2; ++i) {
    BodyMarkBlock b{};
    ResetBlock(b);
    std::memcpy(blocks + i * kBodyMarkBytes, b.data(), kBodyMarkBytes);
  }
  // The mail carries the address of a local buffer, so the keeper has to fill it before the call
  // returns. What it leaves alone comes back in reset form, with id -1.
  SendMail(kBodyMarkKeeper, HSystemBodyMarkParaKeeper::kReadMail, 0, reinterpret_cast<intptr_t>(blocks));
  for (int32_t i = 0; i < 2; ++i) std::memcpy(m_blocks[static_cast<size_t>(i)].data(), blocks + i * kBodyMarkBytes, kBodyMarkBytes);
}

bool HCinePartition::GetBodyMarkBlock(int32_t i, uint8_t* out) const {
  if ((i != 0 && i != 1) || !out) return false;
  std::memcpy(out, m_blocks[static_cast<size_t>(i)].data(), kBodyMarkBytes);
  return true;
}

bool HCinePartition::SetBodyMarkBlock(int32_t i, const uint8_t* in) {
  if ((i != 0 && i != 1) || !in) return false;
  std::memcpy(m_blocks[static_cast<size_t>(i)].data(), in, kBodyMarkBytes);
  return true;
}

// Null when there are no frames, which callers have to test for. The table is sized by the count
// noted at the freeze or load; the engine is not asked again.
std::unique_ptr<HCineFrameTable> HCinePartition::BuildFrameTable() const {
  if (m_frameCount < 1) return nullptr;
  auto table = std::make_unique<HCineFrameTable>(GetKindCode(), m_frameCount);
  FillFrameTable(table->Entries(), table->GetCount());
  return table;
}

void HCinePartition::OnMail(HMessage& record) {
  auto* bytes = reinterpret_cast<uint8_t*>(record.data);
  switch (record.mailId) {
    case BODYMARK_MAIL_STORE_BLOCK: SetBodyMarkBlock(record.param, bytes); break;
    case BODYMARK_MAIL_LOAD_BLOCK: GetBodyMarkBlock(record.param, bytes); break;
    case HolderMail::kZivudidDirect:
      // The mail's data is the address of a change, read during this call only.
      if (record.data) ApplyParameterChange(*reinterpret_cast<const HCineParaChange*>(record.data));
      break;
    default: break;
  }
}

void HBCCinePartition::OnMail(HMessage& record) {
  // Asks for both blocks at once: data must point to 2 * kBodyMarkBytes, and block 1 follows
  // straight after block 0. With null data the mail ends here and does not go on to the base.
  if (record.mailId == 25056) {
    if (auto* out = reinterpret_cast<uint8_t*>(record.data)) {
      GetBodyMarkBlock(0, out);
      GetBodyMarkBlock(1, out + kBodyMarkBytes);
    }
    return;
  }
  HCinePartition::OnMail(record);
}
