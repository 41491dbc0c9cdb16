#include "zivudid/component/imaging/cine/HCineReview.h"

#include <memory>

HCineReview::HCineReview(HObject* parent, HBCCineMemory& memory, int32_t imagesShown)
    : HObject(parent, AutoId{}), m_bc(memory), m_linked(new HLinkedCinePlayer(this, &m_sync)) {
  m_bc.SetPartitionCount(imagesShown);
  SubscribeMail(kFreezeAnnounce, ANY_SENDER);
}

void HCineReview::OnMail(HMessage& record) {
  if (record.mailId != kFreezeAnnounce) return;
  if (record.data == 1)
    Freeze();
  else
    Unfreeze();
}

void HCineReview::AddTimeLine(HCinePartition* partition) {
  if (partition) m_timeLines.push_back(partition);
}

void HCineReview::Freeze() {
  if (m_frozen) return;
  m_frozen = true;
  HCineInterface::GetInstance().OnFreeze();
  m_bc.FreezeAll();
  RebuildSync();
}

void HCineReview::RebuildSync() {
  BuildSyncGroup();
  // Review began on the master's frame before this group existed, so the
  // followers were handed the master's own frame number (an M line count
  // as a B frame); now that the channels are linked they take the master's
  // time.
  m_linked->ShowCurrent();
}

void HCineReview::RebuildSyncForLoaded() {
  BuildSyncGroup();
  // A file holds the frames its saved ranges named and no others: each
  // loaded cine reviews them all, not the range the freeze of the live scan
  // stored when the file was opened (the linked players take their ranges
  // from here).
  const auto reviewWhole = [this](const HCinePartition* p) {
    if (p->IsFrozen() && p->GetFrameCount() > 0 && !p->Stands())
      m_sync.SetStoredRange(p->GetKindCode(), 1, p->GetFrameCount());
  };
  for (int32_t i = 0; i < m_bc.GetActiveCount(); ++i) reviewWhole(m_bc.GetPartition(i));
  for (const HCinePartition* p : m_timeLines) reviewWhole(p);
  // The loaded pictures stand on their saved frames; a trace that leads by
  // its rate still holds a moment of the live scan.
  m_linked->ShowPictureCurrent();
}

void HCineReview::BuildSyncGroup() {
  auto group = std::make_unique<HCineSyncGroup>();
  for (int32_t i = 0; i < m_bc.GetActiveCount(); ++i) group->AddTable(m_bc.GetPartition(i)->BuildFrameTable());
  // The traces of this freeze before any ECG trace left standing beside an
  // earlier scan: that one holds another period's times, and the group's
  // first trace gives its reference stretch.
  const auto standsApart = [](const HCinePartition* p) {
    const int32_t kind = p->GetKindCode();
    return kind >= HCineKind::kEcg0 && kind < HCineKind::kEcg0 + kCineFamilyChannels && p->Stands();
  };
  for (const bool apart : {false, true})
    for (HCinePartition* p : m_timeLines)
      if (p->IsFrozen() && standsApart(p) == apart) group->AddTable(p->BuildFrameTable());
  group->SetReference();
  if (group->GetTableCount() > 0) m_sync.AddGroup(std::move(group));
}

void HCineReview::Unfreeze() {
  if (!m_frozen) return;
  m_frozen = false;
  m_linked->Clear();
  m_sync.Clear();
  // Every partition in use goes back to live, but for a picture that stands
  // frozen beside the scanning ones.
  for (int32_t i = 0; i < m_bc.GetActiveCount(); ++i) {
    HCinePartition* p = m_bc.GetPartition(i);
    if (p->Stands()) continue;
    p->ClearState();
    p->ResetToLive();
  }
}
