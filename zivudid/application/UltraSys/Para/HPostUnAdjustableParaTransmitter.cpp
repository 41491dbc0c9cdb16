/*
 * Collects blocks in one list per kind and sends them on when no change is open and output is
 * enabled. OnMail drives it: mails move the nesting count and the enable flag, queue a block or
 * force a flush. The pending count equals the records in both lists, since Queue raises it for
 * added records and Flush lowers it by those sent.
 */
#include "zivudid/application/UltraSys/Para/HPostUnAdjustableParaTransmitter.h"

#include <cstring>

#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/application/UltraSys/Para/HFeParaTransmitter.h"
#include "zivudid/application/UltraSys/Para/HParaCtrl.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"

namespace {
std::unique_ptr<uint8_t[]> CopyOf(const HRealPostParaChangedInfo& record) {
  auto copy = std::make_unique<uint8_t[]>(static_cast<size_t>(record.size));
  // Queue lets a block of size 0 come with null data, so nothing is read then.
  if (record.size > 0) std::memcpy(copy.get(), record.data, static_cast<size_t>(record.size));
  return copy;
}
}  // namespace

bool HPostParaList::Put(const HRealPostParaChangedInfo& record) {
  for (size_t i = 0; i < m_records.size(); ++i) {
    HRealPostParaChangedInfo& kept = m_records[i];
    if (kept.kind != record.kind || kept.id != record.id) continue;
    // A block of another size gets a copy of its own: comparing or copying
    // over the old one would run past its end.
    if (kept.size != record.size) {
      m_copies[i] = CopyOf(record);
      kept.size = record.size;
      kept.data = m_copies[i].get();
    } else if (record.size > 0 && std::memcmp(m_copies[i].get(), record.data, static_cast<size_t>(record.size)) != 0) {
      std::memcpy(m_copies[i].get(), record.data, static_cast<size_t>(record.size));
    }
    return false;
  }
  m_copies.push_back(CopyOf(record));
  HRealPostParaChangedInfo kept = record;
  // Points at the heap block, which stays put when either vector grows.
  kept.data = m_copies.back().get();
  m_records.push_back(kept);
  return true;
}

void HPostParaList::Clear() {
  m_records.clear();
  m_copies.clear();
}

void HPostUnAdjustableParaTransmitter::OnMail(HMessage& record) {
  switch (record.mailId) {
    case PostParaMail::kChangeBegin:
      // With begin, begin, end, end the count runs 1, 2, 1, 0 and the second end flushes.
      ++m_nesting;
      break;
    case PostParaMail::kChangeEnd:
      // An end without its begin goes below 0; only a forced flush mends it.
      if (m_nesting-- == 1 && m_enabled && m_pending > 0) Flush();
      break;
    case FeMail::kPostPara:
      Queue(reinterpret_cast<const HRealPostParaChangedInfo*>(record.data));
      if (CanFlush()) Flush();
      break;
    case PostParaMail::kFlush:
      if (m_pending > 0) {
        // A forced flush ignores the enable flag as well as open changes.
        m_nesting = 0;
        Flush();
      }
      break;
    case ParaCtrlMail::kPostHoldOutput:
      // Enabling sends nothing by itself; queued blocks wait for the next outermost end, block or
      // forced flush.
      m_enabled = record.data != 0 ? 1 : 0;
      break;
    case HolderMail::kFreeze:
      m_enabled = record.data == 0 ? 1 : 0;
      break;
    default:
      break;
  }
}

void HPostUnAdjustableParaTransmitter::Queue(const HRealPostParaChangedInfo* record) {
  // A block the bytes of which are not there is refused.
  if (!record || (record->kind != 0 && record->kind != 1) || record->size < 0 || (record->size > 0 && !record->data))
    return;
  if (m_lists[static_cast<size_t>(record->kind)].Put(*record)) ++m_pending;
}

void HPostUnAdjustableParaTransmitter::Flush() {
  HFeParaTransmitterManager& manager = HFeParaTransmitterManager::Instance();
  static constexpr int32_t kChannels[2] = {kFeChannelBC, kFeChannelM};
  for (size_t kind = 0; kind < m_lists.size(); ++kind) {
    HPostParaList& list = m_lists[kind];
    if (list.Size() == 0) continue;
    const auto* records = &list.Records();
    // The receiver gets the list's own vector, emptied right after a successful transmit; bytes
    // needed later must be copied. After a failure the list and its pending count stay for the
    // next flush.
    if (manager.Channel(kChannels[kind]).Transmit(PostParaMail::kBlocks, reinterpret_cast<intptr_t>(records))) {
      m_pending -= list.Size();
      list.Clear();
    }
  }
}
