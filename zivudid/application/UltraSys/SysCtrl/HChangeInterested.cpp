/*
 * Turns one change-set mail into ordinary mails for the objects that asked for them. Match looks
 * up each interest of an owner in the set and calls the owner's mail handler with a mail rebuilt
 * from the change it finds. DeliverChangeSetMail does this for the object itself and then passes
 * the same record on to its children.
 */
#include "zivudid/application/UltraSys/SysCtrl/HChangeInterested.h"

#include <algorithm>

void SendChangeSetMail(int32_t receiverId, const HChangeSet* changes) {
  HObject sender;
  sender.SendMail(receiverId, CHANGE_SET_MAIL, 0, reinterpret_cast<intptr_t>(changes));
}

void HChangeInterestList::Remove(int32_t objectId, int32_t messageId) {
  const auto at = std::find(m_entries.begin(), m_entries.end(), MakeChangeId(objectId, messageId));
  if (at != m_entries.end()) m_entries.erase(at);
}

namespace {

const HIdentifiableVariant* FindInterest(const HChangeSet& changes, uint64_t interest) {
  if (ChangeObjectId(interest) != CHANGE_ANY_OBJECT) {
    const auto at = changes.find(interest);
    return at == changes.end() ? nullptr : &at->second;
  }
  const int32_t messageId = ChangeMessageId(interest);
  if (messageId < 0) return nullptr;
  // An any-object interest has no full key to look up, so the set is walked. The first hit ends
  // the walk: three objects changed under one message still give one call.
  for (const auto& entry : changes)
    if (entry.second.GetMessageId() == messageId) return &entry.second;
  return nullptr;
}

}  // namespace

void HChangeInterestList::Match(const HChangeSet* changes) const {
  if (!changes) return;
  // Handlers may add or drop interests; this pass keeps the list it began with.
  const std::vector<uint64_t> entries = m_entries;
  for (uint64_t interest : entries) {
    const HIdentifiableVariant* change = FindInterest(*changes, interest);
    if (!change) continue;
    HMessage mail(FindObjectById(change->GetObjectId()), 0, change->GetMessageId(),
                  static_cast<uint16_t>(change->GetParam()), change->GetData());
    m_owner->OnMail(mail);
  }
}

void DeliverChangeSetMail(HObject* self, const HChangeInterestList& interests, HMessage& record) {
  interests.Match(reinterpret_cast<const HChangeSet*>(record.data));
  self->ForEachChild([](HObject* child, intptr_t mail) { child->OnMail(*reinterpret_cast<HMessage*>(mail)); },
                     reinterpret_cast<intptr_t>(&record));
}
