/*
 * Keeps the latest value of each stored mail in per-channel holders and passes changes on to that
 * channel's receivers. Outside a batch a change goes out at once; inside one it waits in the
 * holder's pending list, which the manager flushes when the outermost batch closes. The output and
 * batch flags are shared by the holders, and the manager switches them. The B/colour holder also
 * owns the zoom snapshot and relays some of its mails through the manager to the AM holder.
 */
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"

#include <algorithm>
#include <bit>

#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HFeHolderLists.h"
#include "zivudid/application/UltraSys/Para/HFeParaTransmitter.h"
#include "zivudid/application/UltraSys/Para/HMiti.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/Para/HPostUnAdjustableParaTransmitter.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"
#include "zivudid/component/imaging/presets/HPunctureSpec.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/peripheral/file/HByteOrder.h"

HFeHolderBase::HFeHolderBase(HObject* parent, int32_t channel, const std::vector<Pair>& subscriptions,
                             const std::vector<int32_t>& extra)
    : HObject(parent, HObject::AutoId{}), m_channel(channel) {
  for (const Pair& p : subscriptions) {
    SubscribeMail(p.first, p.second);
    m_mails.insert(p.first);
  }
  // The extra mails are not subscribed here; they have to be handed to OnMail by another route, as
  // the manager does for the AM holder.
  m_mails.insert(extra.begin(), extra.end());
}

HFeHolderBase::~HFeHolderBase() { UnsubscribeAllMails(); }

void HFeHolderBase::OnMail(HMessage& record) {
  // Storing comes first because an override may rewrite record.data, and the pending entry must
  // carry the rewritten value.
  StoreValue(record);
  if (s_inBatch) AddPending(record.mailId, record.data);
}

void HFeHolderBase::AddPending(int32_t mailId, intptr_t data) {
  // One entry per mail: a repeat overwrites the data and keeps its place. Mail 1916 with 5, 1928
  // with 7, then 1916 with 9 leaves 1916 = 9 followed by 1928 = 7.
  auto it = std::find_if(m_pending.begin(), m_pending.end(), [&](const HFeChangeEntry& e) { return e.mailId == mailId; });
  if (it != m_pending.end())
    it->data = data;
  else
    m_pending.push_back({mailId, 0, data});
}

void HFeHolderBase::StoreValue(HMessage& record) {
  if (!Stores(record.mailId)) return;
  m_record.values[record.mailId] = record.data;
  // With output off the record is still updated, so a later TransmitRecord carries the value.
  if (s_outputEnabled && !s_inBatch) Transmit(record);
}

bool HFeHolderBase::ChannelHasReceivers() const {
  return HFeParaTransmitterManager::Instance().Channel(m_channel).ReceiverCount() > 0;
}

void HFeHolderBase::Transmit(HMessage& record) {
  HFeParaTransmitterManager::Instance().Channel(m_channel).Transmit(record.mailId, record.data);
}

void HFeHolderBase::TransmitPending() {
  // The block carries the address of m_pending, not a copy, and the list is emptied right after;
  // the entries can be read there only until Transmit returns.
  HMessage block(nullptr, 0, HolderMail::kPendingBlock, ParaOp::kPublish, reinterpret_cast<intptr_t>(&m_pending), 0, 0);
  Transmit(block);
  m_pending.clear();
}

void HFeHolderBase::TransmitRecord() {
  HMessage block(nullptr, 0, HolderMail::kRecordBlock, ParaOp::kPublish, reinterpret_cast<intptr_t>(&m_record), 0, 0);
  Transmit(block);
  // The full record has just gone out, so changes still waiting would only repeat it.
  m_pending.clear();
}

namespace {
// The sender of the capture's question; nobody addresses it.
class HCaptureFrameDataBeforeScanZoom : public HObject {};

void PutWord(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t word[4];
  PutLE32(word, v);
  out.insert(out.end(), word, word + 4);
}
void HoldFloat(intptr_t data, std::vector<uint8_t>& out) {
  // The bit pattern is held, so the float comes back exactly: 1.0f is 0x3F800000 and is stored as
  // 00 00 80 3F.
  PutWord(out, std::bit_cast<uint32_t>(*reinterpret_cast<const float*>(data)));
}
void HoldTgc(intptr_t data, std::vector<uint8_t>& out) {
  const auto* levels = reinterpret_cast<const uint8_t*>(data);
  out.insert(out.end(), levels, levels + HDigitalTGC::kZones);
}
void HoldMiti(intptr_t data, std::vector<uint8_t>& out) {
  const auto& miti = *reinterpret_cast<const HMitiRecord*>(data);
  for (int32_t v : miti.values) PutWord(out, static_cast<uint32_t>(v));
  out.insert(out.end(), miti.text, miti.text + HMitiRecord::kTextBytes);
}
void HoldBracket(intptr_t data, std::vector<uint8_t>& out) {
  reinterpret_cast<const HPunctureShelfSpec*>(data)->Write(out);
}
bool IsBracket(const std::vector<uint8_t>& bytes) {
  HPunctureShelfSpec bracket;
  return bracket.Read(bytes);
}

// The B/colour mails whose data is an address, and the byte form a
// snapshot holds of what it points at: a fixed length, or 0 with a check
// of its own.
struct HHeldForm {
  int32_t mailId;
  // With 0 here check must be set, because TakeHeld then calls it without testing for null.
  size_t bytes;
  void (*hold)(intptr_t data, std::vector<uint8_t>& out);
  bool (*check)(const std::vector<uint8_t>& bytes) = nullptr;
};
// Must equal what HoldMiti writes, four words (16 bytes) and then the text, since TakeHeld accepts
// only the exact length.
constexpr size_t kMitiBytes = 4 * 4 + HMitiRecord::kTextBytes;
const HHeldForm kHeldForms[] = {
    {HDigitalTGC::kTargetMailId, HDigitalTGC::kZones, HoldTgc},
    {1942, 4, HoldFloat},                 // the frame rate
    {HMiti::kChangeId, kMitiBytes, HoldMiti},
    {2039, 0, HoldBracket, IsBracket},    // the biopsy bracket in force
    {2042, 4, HoldFloat},                 // its guide's position
    {2043, 4, HoldFloat},                 // and angle
};
const HHeldForm* HeldFormOf(int32_t mailId) {
  for (const HHeldForm& f : kHeldForms)
    if (f.mailId == mailId) return &f;
  return nullptr;
}
}  // namespace

bool HFrameDataBeforeScanZoom::HoldsAddress(int32_t mailId) { return HeldFormOf(mailId) != nullptr; }

// Replaces pointers by the bytes they point at, so the snapshot does not depend on the live
// objects afterwards. A null address stays in record.values as 0. The zoom snapshot's own mail is
// left out, so that a snapshot never refers to another one.
void HFrameDataBeforeScanZoom::Keep(const HFeModeRecord& live) {
  record.values.clear();
  held.clear();
  for (const auto& [mailId, data] : live.values) {
    if (mailId == HolderMail::kZoomSnapshot) continue;
    const HHeldForm* form = HeldFormOf(mailId);
    if (!form || data == 0)
      record.values[mailId] = form ? 0 : data;
    else
      form->hold(data, held[mailId]);
  }
}

// Puts back bytes held earlier. An unknown mail, a wrong length or a failed check returns false
// and changes nothing; on success the mail leaves record.values, so it is found in one of the two
// maps only.
bool HFrameDataBeforeScanZoom::TakeHeld(int32_t mailId, const std::vector<uint8_t>& bytes) {
  const HHeldForm* form = HeldFormOf(mailId);
  if (!form || (form->bytes ? bytes.size() != form->bytes : !form->check(bytes))) return false;
  held[mailId] = bytes;
  record.values.erase(mailId);
  return true;
}

void HFrameDataBeforeScanZoom::Capture() {
  // Cleared first, so that both buffers read as zeros when there is no source frame to take.
  std::fill(block.begin(), block.end(), uint8_t{0});
  descriptor.fill(0);
  HCaptureFrameDataBeforeScanZoom sender;
  const auto number = static_cast<int32_t>(sender.SendMail(IMG_ZOOM_CTRL_ID, IMG_MAIL_ZOOM_SOURCE, 0, 0));
  if (number <= 0) return;
  // The answer counts from 1 and the facade from 0: source 3 asks for frame 2.
  HDscParamFacade::GetInstance()->FillFrameSnapshot(number - 1, block.data(), BlockLength(), descriptor.data(),
                                                    DescriptorLength());
}

HFeBCHolder::HFeBCHolder(HObject* parent) : HFeHolderBase(parent, kFeChannelBC, FeHolderLists::BC()) {}

void HFeBCHolder::StoreValue(HMessage& record) {
  // The record and the receivers hold the holder's own snapshot, never the
  // sender's, and never one that is gone: a released snapshot leaves the
  // record and the changes still to go out.
  if (record.mailId == HolderMail::kZoomSnapshot && Stores(record.mailId)) {
    // Built completely before it replaces m_snapshot, so the data may even point at the snapshot
    // now held: that one is freed only after it has been copied.
    auto snapshot = std::make_unique<HFrameDataBeforeScanZoom>();
    if (record.data != 0) {
      *snapshot = *reinterpret_cast<const HFrameDataBeforeScanZoom*>(record.data);
    } else {
      // Data 0 asks for a snapshot of the present state, taken from the holder's own record.
      snapshot->Capture();
      snapshot->Keep(m_record);
    }
    snapshot->record.values.erase(HolderMail::kZoomSnapshot);
    // Rewriting the message lets the base store, the pending list and the relay all see the
    // holder's copy.
    record.data = reinterpret_cast<intptr_t>(snapshot.get());
    m_snapshot = std::move(snapshot);
  } else if (record.mailId == HolderMail::kZoomSnapshotRelease && Stores(record.mailId)) {
    m_snapshot.reset();
    m_record.values.erase(HolderMail::kZoomSnapshot);
    std::erase_if(m_pending, [](const HFeChangeEntry& e) { return e.mailId == HolderMail::kZoomSnapshot; });
  }
  // Runs after the snapshot handling, and the relay after this, so the AM holder receives the same
  // data as the B/colour record.
  HFeHolderBase::StoreValue(record);
  const auto& relayed = FeHolderLists::Relayed();
  if (std::find(relayed.begin(), relayed.end(), record.mailId) != relayed.end())
    NotifyParent(HolderMail::kRelayNotice, 1, reinterpret_cast<intptr_t>(&record));
}

HFeMHolder::HFeMHolder(HObject* parent) : HFeHolderBase(parent, kFeChannelM, FeHolderLists::M()) {}

HFeZivudidHolder::HFeZivudidHolder(HObject* parent, int32_t channel, const std::vector<Pair>& subscriptions,
                                   std::vector<int32_t> direct, int32_t imageId, int32_t cineId)
    : HFeHolderBase(parent, channel, subscriptions), m_direct(std::move(direct)), m_imageId(imageId), m_cineId(cineId) {}

void HFeZivudidHolder::Transmit(HMessage& record) {
  if (ChannelHasReceivers()) {
    HFeHolderBase::Transmit(record);
    return;
  }
  // Nobody shows the mode yet: its image and cine partition still learn
  // where the line and the gate are.
  if (record.mailId != HolderMail::kPendingBlock) AddPending(record.mailId, record.data);
  for (HFeChangeEntry& e : m_pending) {
    if (std::find(m_direct.begin(), m_direct.end(), e.mailId) == m_direct.end()) continue;
    SendMail(m_imageId, HolderMail::kZivudidDirect, 0, reinterpret_cast<intptr_t>(&e));
    SendMail(m_cineId, HolderMail::kZivudidDirect, 0, reinterpret_cast<intptr_t>(&e));
  }
}

HFePwHolder::HFePwHolder(HObject* parent)
    : HFeZivudidHolder(parent, kFeChannelPw, FeHolderLists::Pw(), {1916, 1917, 1918, 1928, 1961, 2045}, 3813, 3815) {}

HFeCwHolder::HFeCwHolder(HObject* parent)
    : HFeZivudidHolder(parent, kFeChannelCw, FeHolderLists::Cw(), {1916, 1984}, 3814, 3816) {}

HFeECGHolder::HFeECGHolder(HObject* parent) : HFeHolderBase(parent, kFeChannelEcg, FeHolderLists::Ecg()) {}

// The relayed mails are extras without a subscription: they come from the B/colour holder by way
// of the manager.
HFeAMHolder::HFeAMHolder(HObject* parent)
    : HFeHolderBase(parent, kFeChannelAM, FeHolderLists::AM(), FeHolderLists::Relayed()) {}

HFeVolumeRenderHolder::HFeVolumeRenderHolder(HObject* parent)
    : HFeHolderBase(parent, kFeChannelVolume, FeHolderLists::VolumeRender()) {}

// Fills the record with the B/colour values this holder does not store itself, so its receivers
// get both in one block. Its own mails are never overwritten.
void HFeVolumeRenderHolder::TransmitRecord() {
  if (auto* manager = dynamic_cast<HFeHolderManager*>(GetParent()))
    for (const auto& [mail, value] : manager->BC()->Record().values)
      if (!Stores(mail)) m_record.values[mail] = value;
  HFeHolderBase::TransmitRecord();
}

HFeHolderManager::HFeHolderManager(HObject* parent, int32_t id) : HObject(parent, id) {
  HFeHolderBase::SetOutputEnabled(true);
  HFeHolderBase::SetInBatch(false);
  m_bc = new HFeBCHolder(this);
  m_holders[kFeChannelBC] = m_bc;
  m_holders[kFeChannelM] = new HFeMHolder(this);
  m_holders[kFeChannelPw] = new HFePwHolder(this);
  m_holders[kFeChannelCw] = new HFeCwHolder(this);
  m_holders[kFeChannelEcg] = new HFeECGHolder(this);
  m_holders[kFeChannelAM] = new HFeAMHolder(this);
  m_holders[kFeChannelVolume] = new HFeVolumeRenderHolder(this);
  new HPostUnAdjustableParaTransmitter(this);
}

void HFeHolderManager::OnMail(HMessage& record) {
  switch (record.mailId) {
    case HolderMail::kBatchOpen:
      // Only the outermost open starts the batch. Open, open, close, close counts 1, 2, 1, 0, and
      // the flush comes with the last close.
      if (m_nesting++ == 0) HFeHolderBase::SetInBatch(true);
      break;
    case HolderMail::kBatchOpened:
    case HolderMail::kBatchClosed:
      if (HFeHolderBase::IsOutputEnabled()) ForEachHolder([&](HFeHolderBase& h) { h.Transmit(record); });
      break;
    case HolderMail::kBatchClose:
      // Held at 0, so a surplus close cannot make the next open miss the start of a batch.
      m_nesting = std::max(m_nesting - 1, 0);
      if (m_nesting == 0) {
        HFeHolderBase::SetInBatch(false);
        // With output off the pending lists are kept and wait for a later close or for the full
        // records.
        if (HFeHolderBase::IsOutputEnabled())
          ForEachHolder([](HFeHolderBase& h) {
            if (!h.Pending().empty()) h.TransmitPending();
          });
      }
      break;
    case HolderMail::kTransmitRecords:
      // Sends the records whatever the output flag says.
      ForEachHolder([](HFeHolderBase& h) { h.TransmitRecord(); });
      break;
    case HolderMail::kFreeze:
      HFeHolderBase::SetOutputEnabled(record.data == 0);
      // A freeze counts as one level without setting the batch flag. A batch opened and closed
      // while frozen counts 1, 2, 1, so it neither collects nor flushes; its values reach the
      // records only.
      m_nesting = record.data != 0 ? m_nesting + 1 : std::max(m_nesting - 1, 0);
      break;
    case HolderMail::kHoldOutput:
      // The sense is opposite to kFreeze: here nonzero turns output on. The nesting count is left
      // alone.
      HFeHolderBase::SetOutputEnabled(record.data != 0);
      break;
    default:
      HObject::OnMail(record);
      break;
  }
}

void HFeHolderManager::OnChildNotify(HChildMessage& record) {
  if (record.mailId == HolderMail::kRelayNotice && record.param == 1) {
    // The data is the address of the message the B/colour holder is still handling, so it is
    // passed on within this call and not kept.
    if (auto* relayed = reinterpret_cast<HMessage*>(record.data)) m_holders[kFeChannelAM]->OnMail(*relayed);
    return;
  }
  HObject::OnChildNotify(record);
}
