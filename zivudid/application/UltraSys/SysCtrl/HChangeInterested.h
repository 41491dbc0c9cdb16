#pragma once
// Objects that care about a few changes keep a list of them; when the change
// set reaches them as the change-set mail, their own mail handler is called
// once per change of interest, as if the changed object had mailed them, and
// then the mail goes on down their subtree. Application thread only.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeObserver.h"

// An interest whose object half is this matches the message of any object.
constexpr int32_t CHANGE_ANY_OBJECT = -20;

class HChangeInterestList {
 public:
  explicit HChangeInterestList(HObject* owner) : m_owner(owner) {}

  void Add(int32_t objectId, int32_t messageId) { m_entries.push_back(MakeChangeId(objectId, messageId)); }
  // Drops the first equal entry.
  void Remove(int32_t objectId, int32_t messageId);
  // Calls the owner's mail handler for each entry that the set holds.
  void Match(const HChangeSet* changes) const;
  const std::vector<uint64_t>& Entries() const { return m_entries; }

 private:
  HObject* m_owner;
  std::vector<uint64_t> m_entries;
};

// Own interests first, then the children from the last added to the first.
void DeliverChangeSetMail(HObject* self, const HChangeInterestList& interests, HMessage& record);

template <class Base>
class HChangeInterested : public Base {
 public:
  template <class... Args>
  explicit HChangeInterested(Args&&... args)
      : Base(std::forward<Args>(args)...), m_interests(std::make_unique<HChangeInterestList>(this)) {}

  void AddInterest(int32_t messageId, int32_t objectId) { m_interests->Add(objectId, messageId); }
  void RemoveInterest(int32_t messageId, int32_t objectId) { m_interests->Remove(objectId, messageId); }
  const HChangeInterestList& GetInterests() const { return *m_interests; }

  void OnMail(HMessage& record) override {
    if (record.mailId == CHANGE_SET_MAIL)
      DeliverChangeSetMail(this, *m_interests, record);
    else
      Base::OnMail(record);
  }

 private:
  std::unique_ptr<HChangeInterestList> m_interests;
};

class HChangeInterestedObject : public HChangeInterested<HObject> {
 public:
  HChangeInterestedObject(HObject* parent, int32_t id) : HChangeInterested<HObject>(parent, id) {}
  const char* GetClassName() const override { return "HChangeInterestedObject"; }
};
