#pragma once
// The object tree: every manager, widget and task is an HObject with a parent,
// an ordered ring of owned children, an object id and a mail handler. Tree,
// ids and subscriptions belong to the application thread and have no lock.
#include <cstdint>

#include "src/kernel/HMail.h"
#include "zivudid/framework/commontool/HQueue.h"

class HObject;
class HObjectVisitor;

// Fixed ids 1..8192 live in a table; dynamic ids start at 0x9001.
constexpr int32_t FIXED_ID_LIMIT = 8192;
constexpr int32_t DYNAMIC_ID_BASE = 0x9000;

// One child's place in its parent's ring. Walks hold nodes by reference count
// so that a child leaving during a walk never frees the node under the walk.
struct HRingNode {
  int32_t refs = 0;
  HObject* object = nullptr;
  HRingNode* next = nullptr;
  HRingNode* prev = nullptr;
};

struct HSubscriptionList {
  int32_t head = -1;
  int16_t walkDepth = 0;
  int16_t pendingRemovals = 0;
};

class HObjectVisitor {
 public:
  virtual ~HObjectVisitor() = default;
  virtual void VisitObject(HObject* object) {}
  virtual void VisitReserved(HObject* object) {}
  virtual void VisitWidget(HObject* widget) {}
  virtual void VisitRadioButton(HObject* button) {}
};

class HObject : public HMail {
 public:
  HObject(HObject* parent, int32_t id);
  // Tags for the two other constructors.
  struct AutoId {};
  HObject(HObject* parent, AutoId);  // a dynamic id, not entered in the map
  HObject();                         // no parent, id 0, registered nowhere
  ~HObject() override;
  HObject(const HObject&) = delete;
  HObject& operator=(const HObject&) = delete;

  // --- virtual operations ---
  virtual void OnBroadcast(HMessage& record);
  virtual void Accept(HObjectVisitor& visitor) { visitor.VisitObject(this); }
  virtual const char* GetClassName() const { return "HObject"; }
  virtual int32_t GetObjectKind() const { return 0; }
  virtual bool IsGraphObject() const { return false; }
  virtual void MoveToBack();
  virtual void MoveToFront();
  virtual void OnMail(HMessage& record) {}
  virtual void OnChildMail(HChildMessage& record);
  virtual void OnChildNotify(HChildMessage& record);
  virtual void DelegateCallA(intptr_t a, intptr_t b, intptr_t c) {}
  virtual void DelegateCallB(intptr_t a, intptr_t b, intptr_t c) {}
  virtual intptr_t RouteMailA(HMessage& record) { return HandleMailA(record, 1); }
  virtual intptr_t RouteMailB(HMessage& record) { return HandleMailB(record, 1); }
  virtual intptr_t HandleMailA(HMessage& record, uint8_t phase) { return 0; }
  virtual intptr_t HandleMailB(HMessage& record, uint8_t phase) { return 0; }
  virtual HObject* GetMailTarget() { return nullptr; }
  virtual bool AskChildren();
  virtual void ProcessMail(HMessage& record) { OnMail(record); }
  virtual void SetParent(HObject* parent);
  virtual void SpareHookA(intptr_t a, intptr_t b, intptr_t c) {}
  virtual void SpareHookB(intptr_t a, intptr_t b, intptr_t c) {}

  // --- tree ---
  void AddChild(HObject* child);
  void AddChildFirst(HObject* child);
  void InsertSiblingAfter(HObject* object);
  void DetachFromParent();
  HObject* NextSibling() const;
  HObject* PrevSibling() const;
  HObject* GetParent() const { return m_parent; }
  HObject* GetFirstChild() const { return m_firstChild; }
  HObject* GetLastChild() const { return m_firstChild ? m_firstChild->PrevSibling() : nullptr; }
  bool IsFirstChild() const { return !m_parent || m_parent->m_firstChild == this; }
  bool IsLastChild() const { return !m_parent || m_parent->GetLastChild() == this; }
  bool IsOnlyChild() const {
    HObject* p = PrevSibling();
    return !p || p == this;
  }
  int32_t GetObjectId() const { return m_id; }
  bool SetObjectId(int32_t id);

  using ChildFunction = void (*)(HObject* child, intptr_t user);
  using ChildPredicate = bool (*)(HObject* child, intptr_t user);
  void ForEachChild(ChildFunction fn, intptr_t user);   // last to first
  void ForEachChild2(ChildFunction fn, intptr_t user);  // first to last
  HObject* FindChildIf(ChildPredicate pred, intptr_t user);
  HObject* FindChildIfForward(ChildPredicate pred, intptr_t user);
  HObject* FindChildById(int32_t id);
  void DeleteChildren();
  HObject* LastDescendant();

  // --- mail (see HMailDelivery.cpp) ---
  intptr_t SendMail(int32_t receiverId, int32_t mailId, uint16_t param, intptr_t data);
  intptr_t SendMailPackBoth(int32_t receiverId, int32_t mailId, uint32_t paramHigh, uint32_t paramLow,
                            int32_t dataHigh, int32_t dataLow);
  intptr_t SendMailPackParam(int32_t receiverId, int32_t mailId, uint32_t paramHigh, uint32_t paramLow,
                             intptr_t data);
  intptr_t SendMailPackData(int32_t receiverId, int32_t mailId, uint16_t param, int32_t dataHigh,
                            int32_t dataLow);
  intptr_t SendTickMail();
  void PostMail(intptr_t receiver, int32_t mailId, uint16_t param, intptr_t data);
  void PostMailPackBoth(intptr_t receiver, int32_t mailId, uint32_t paramHigh, uint32_t paramLow,
                        int32_t dataHigh, int32_t dataLow);
  void PostMailPackParam(intptr_t receiver, int32_t mailId, uint32_t paramHigh, uint32_t paramLow,
                         intptr_t data);
  void PostMailPackData(intptr_t receiver, int32_t mailId, uint16_t param, int32_t dataHigh, int32_t dataLow);
  intptr_t PublishMail(int32_t mailId, uint16_t param, intptr_t data);
  intptr_t PublishMailPackBoth(int32_t mailId, uint32_t paramHigh, uint32_t paramLow, int32_t dataHigh,
                               int32_t dataLow);
  intptr_t PublishMailPackParam(int32_t mailId, uint32_t paramHigh, uint32_t paramLow, intptr_t data);
  intptr_t PublishMailPackData(int32_t mailId, uint16_t param, int32_t dataHigh, int32_t dataLow);
  // Subscribing to an id outside 0..5631 is refused (false).
  bool SubscribeMail(int32_t mailId, int32_t senderFilter);
  void UnsubscribeMail(int32_t mailId, int32_t senderFilter);
  void UnsubscribeAllMails();

  void CreateChildMailQueue(int32_t capacity);
  void PostChildMail(const HChildMessage& record);
  void NotifyParentAsync(int32_t mailId, uint16_t param, intptr_t data);
  void NotifyParentAsync2(int32_t mailId, intptr_t data) { NotifyParentAsync(mailId, 0, data); }
  intptr_t NotifyParent(int32_t mailId, uint16_t param, intptr_t data);
  intptr_t NotifyParentData(int32_t mailId, intptr_t data) { return NotifyParent(mailId, 0, data); }
  void NotifyTargetAsync(int32_t mailId, intptr_t data, uint16_t param);
  intptr_t NotifyTarget(int32_t mailId, intptr_t data, uint16_t param);
  HQueue<HChildMessage>* GetChildMailQueue() const { return m_childQueue; }

 private:
  friend class HObjectTreeIterator;
  friend class HObjectChildIterator;
  friend class HObjectReverseChildIterator;
  friend struct HSubscriptionAccess;

  void LinkNodeAfter(HRingNode* after, HObject* child);
  static void UnlinkNode(HRingNode* node);
  static HRingNode* NextLiveNode(HRingNode* from, bool forward);
  void Walk(ChildFunction fn, intptr_t user, bool forward);
  HObject* FindWalk(ChildPredicate pred, intptr_t user, bool forward);

  HRingNode* m_node = nullptr;
  HSubscriptionList m_ownSubscriptions;
  HQueue<HChildMessage>* m_childQueue = nullptr;
  int32_t m_id = 0;
  HObject* m_firstChild = nullptr;
  HObject* m_parent = nullptr;
};

// --- identifiers ---
namespace HObjectIdTable {
bool Register(int32_t id, HObject* object);
bool Unregister(int32_t id);
// Clears the entry only while it holds this object, so that an object whose
// id was refused cannot take the holder's entry with it.
bool UnregisterIfOwner(int32_t id, const HObject* object);
HObject* Find(int32_t id);
void Clear();
}  // namespace HObjectIdTable

int32_t AllocateDynamicObjectId();
void RegisterDynamicObject(int32_t id, HObject* object);
HObject* FindDynamicObject(int32_t id);
bool IsDynamicObjectRegistered(int32_t id);
void ReleaseDynamicObjectId(int32_t id, HObject* object);
HObject* FindObjectById(int32_t id);
HObject* FindMailReceiver(int32_t id);
bool IsObjectIdRegistered(int32_t id);
// Back to the state at program start (tests): empty table, map and stack.
void ResetObjectIds();

// a precedes b when b is drawn after a: b lies on a later branch, or below a.
bool PrecedesInTree(HObject* a, HObject* b, HObject* root);

// --- iterators: a walk runs from a begin position while it differs from the end ---
class HObjectTreeIterator {
 public:
  explicit HObjectTreeIterator(HObject* at) : m_at(at) {}
  HObject* operator*() const { return m_at; }
  HObjectTreeIterator& operator++() { m_at = Next(m_at); return *this; }
  bool operator!=(const HObjectTreeIterator& o) const { return m_at != o.m_at; }
  bool operator==(const HObjectTreeIterator& o) const { return m_at == o.m_at; }
  static HObject* Next(HObject* at);

 private:
  HObject* m_at;
};

class HObjectReverseTreeIterator {
 public:
  explicit HObjectReverseTreeIterator(HObject* at) : m_at(at) {}
  HObject* operator*() const { return m_at; }
  HObjectReverseTreeIterator& operator++() { m_at = Next(m_at); return *this; }
  bool operator!=(const HObjectReverseTreeIterator& o) const { return m_at != o.m_at; }
  static HObject* Next(HObject* at);

 private:
  HObject* m_at;
};

class HObjectChildIterator {
 public:
  HObjectChildIterator(HObject* at, HObject* bound) : m_at(at), m_bound(bound) {}
  HObject* operator*() const { return m_at; }
  HObjectChildIterator& operator++();
  bool operator!=(const HObjectChildIterator& o) const { return m_at != o.m_at; }

 private:
  HObject* m_at;
  HObject* m_bound;
};

class HObjectReverseChildIterator {
 public:
  HObjectReverseChildIterator(HObject* at, bool flag) : m_at(at), m_flag(flag) {}
  HObject* operator*() const { return m_at; }
  HObjectReverseChildIterator& operator++();
  // The walk ends on the object itself; the flag tells that it climbed there.
  bool operator!=(const HObjectReverseChildIterator& o) const { return m_at != o.m_at; }
  bool ClimbedToParent() const { return m_flag; }

 private:
  HObject* m_at;
  bool m_flag;
};

HObjectTreeIterator TreeBegin(HObject* o);
HObjectTreeIterator TreeEnd(HObject* o);
HObjectReverseTreeIterator ReverseTreeBegin(HObject* o);
HObjectReverseTreeIterator ReverseTreeEnd(HObject* o);
HObjectChildIterator ChildrenBegin(HObject* o);
HObjectChildIterator ChildrenEnd(HObject* o);
HObjectReverseChildIterator ReverseChildrenBegin(HObject* o);
HObjectReverseChildIterator ReverseChildrenEnd(HObject* o);
