// Send, post, publish and child mails, with the subscriber tables.
#include <vector>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HObject.h"
#include "src/kernel/HInputMails.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HUiObjectIds.h"

namespace {

// Subscription nodes live in index-linked pools that only grow, so that a
// delivery walking a list never sees a freed node. Removals during a walk
// are marked and unlinked when the last walk of that list has ended.
struct SubscriberNode {
  // Not owned. The destructor of HObject unsubscribes, so a node still marked valid points to a
  // live object.
  HObject* subscriber = nullptr;
  int32_t filter = ANY_SENDER;  // full 32 bits: dynamic ids are filters too
  int32_t next = -1;
  uint8_t valid = 0;
};

// An object's own record of one subscription, paired with a SubscriberNode. It lets
// UnsubscribeAllMails go straight to the lists concerned instead of searching all 5632.
struct OwnSubscriptionNode {
  int32_t filter = ANY_SENDER;
  int32_t mailId = 0;
  int32_t next = -1;
  uint8_t valid = 0;
};

// Free nodes are chained through next, starting at m_freeHead. Keep indices, not references,
// across Allocate: growing the vector can move the nodes.
template <typename Node>
class NodePool {
 public:
  static constexpr int32_t kInitial = 2048;
  static constexpr int32_t kStep = 1024;

  NodePool() { Grow(kInitial); }
  int32_t Allocate() {
    // Growing is allowed only with an empty free list, since Grow overwrites m_freeHead. The first
    // 2048 nodes have indices 0 to 2047; one more allocation without a release adds 2048 to 3071
    // and returns 2048.
    if (m_freeHead == -1) Grow(kStep);
    int32_t index = m_freeHead;
    m_freeHead = m_nodes[static_cast<size_t>(index)].next;
    m_nodes[static_cast<size_t>(index)] = Node{};
    return index;
  }
  void Release(int32_t index) {
    m_nodes[static_cast<size_t>(index)].next = m_freeHead;
    m_nodes[static_cast<size_t>(index)].valid = 0;
    m_freeHead = index;
  }
  Node& operator[](int32_t index) { return m_nodes[static_cast<size_t>(index)]; }
  int32_t Capacity() const { return static_cast<int32_t>(m_nodes.size()); }
  int32_t FreeCount() const {
    int32_t n = 0;
    for (int32_t i = m_freeHead; i != -1; i = m_nodes[static_cast<size_t>(i)].next) ++n;
    return n;
  }

 private:
  void Grow(int32_t step) {
    auto old = static_cast<int32_t>(m_nodes.size());
    m_nodes.resize(static_cast<size_t>(old + step));
    for (int32_t i = old; i < old + step; ++i) m_nodes[static_cast<size_t>(i)].next = i + 1 < old + step ? i + 1 : -1;
    m_freeHead = old;
  }
  std::vector<Node> m_nodes;
  int32_t m_freeHead = -1;
};

HSubscriptionList g_subscriberTable[MAIL_PUBLISH_LIMIT];

NodePool<SubscriberNode>& SubscriberPool() {
  static NodePool<SubscriberNode> pool;
  return pool;
}

NodePool<OwnSubscriptionNode>& OwnPool() {
  static NodePool<OwnSubscriptionNode> pool;
  return pool;
}

// Removes the first valid node that matches; deferred while the list is walked.
template <typename Node, typename Match>
bool RemoveFromList(HSubscriptionList& list, NodePool<Node>& pool, Match match) {
  // Several nodes may match, but one call takes one. Marked nodes are passed over, so a second
  // call during the same walk takes the next duplicate.
  int32_t prev = -1;
  for (int32_t i = list.head; i != -1; prev = i, i = pool[i].next) {
    if (!pool[i].valid || !match(pool[i])) continue;
    if (list.walkDepth > 0) {
      pool[i].valid = 0;
      ++list.pendingRemovals;
    } else {
      int32_t next = pool[i].next;
      if (prev == -1) list.head = next;
      else pool[prev].next = next;
      pool.Release(i);
    }
    return true;
  }
  return false;
}

// Must run at walk depth 0, because it releases nodes that a walk could be about to step to.
void CompactList(HSubscriptionList& list) {
  auto& pool = SubscriberPool();
  int32_t prev = -1;
  for (int32_t i = list.head; i != -1;) {
    // Read before Release, which reuses next as the link of the free list.
    int32_t next = pool[i].next;
    if (!pool[i].valid) {
      if (prev == -1) list.head = next;
      else pool[prev].next = next;
      pool.Release(i);
    } else {
      prev = i;
    }
    i = next;
  }
  list.pendingRemovals = 0;
}

// All subscribers share one record, so the last result written is the one returned. The newest
// subscription comes first, as SubscribeMail links at the head; one added during a delivery is
// therefore not reached by that walk.
intptr_t DeliverToSubscribers(HObject* sender, int32_t mailId, uint16_t param, intptr_t data) {
  HMessage record(sender, 0, mailId, param, data);
  // Ids outside the table cannot have subscribers.
  if (mailId < 0 || mailId >= MAIL_PUBLISH_LIMIT) return 0;
  const int32_t senderId = sender ? sender->GetObjectId() : 0;
  HSubscriptionList& list = g_subscriberTable[mailId];
  auto& pool = SubscriberPool();
  // While the depth is above 0, RemoveFromList leaves nodes linked, which keeps the saved next
  // index usable.
  ++list.walkDepth;
  for (int32_t i = list.head; i != -1;) {
    // Copy before delivering: a handler may grow the pool.
    SubscriberNode node = pool[i];
    i = node.next;
    // The node is read at its turn, so a subscriber removed by an earlier handler of this delivery
    // gets nothing.
    if (!node.valid || (node.filter != ANY_SENDER && node.filter != senderId)) continue;
    node.subscriber->ProcessMail(record);
    if (IsHandled(record)) break;
  }
  // A handler may publish the same mail id again. The inner walk then ends at depth 1 and leaves
  // marked nodes to the outer one.
  if (--list.walkDepth == 0 && list.pendingRemovals > 0) CompactList(list);
  return record.result;
}

void BroadcastToChild(HObject* child, intptr_t record) {
  child->OnBroadcast(*reinterpret_cast<HMessage*>(record));
}

}  // namespace

// Counters for tests of the pools.
int32_t SubscriberPoolFreeCount() { return SubscriberPool().FreeCount(); }
int32_t SubscriberPoolCapacity() { return SubscriberPool().Capacity(); }
// The sender filter plays no part. A subscription removed during a walk counts as gone at once,
// although its node is still linked.
bool HasValidSubscription(int32_t mailId, const HObject* subscriber) {
  if (mailId < 0 || mailId >= MAIL_PUBLISH_LIMIT) return false;
  auto& pool = SubscriberPool();
  for (int32_t i = g_subscriberTable[mailId].head; i != -1; i = pool[i].next)
    if (pool[i].valid && pool[i].subscriber == subscriber) return true;
  return false;
}

// -------------------------------------------------------------------- send

intptr_t HObject::SendMail(int32_t receiverId, int32_t mailId, uint16_t param, intptr_t data) {
  HObject* receiver = FindMailReceiver(receiverId);
  // A caller cannot tell an unknown receiver from a handler that left the result at 0.
  if (!receiver) return 0;
  // The record lives in this call's frame and its result is read right after OnMail, so a handler
  // must answer before it returns and must not keep the record's address.
  HMessage record(this, reinterpret_cast<intptr_t>(receiver), mailId, param, data);
  receiver->OnMail(record);
  return record.result;
}

intptr_t HObject::SendMailPackBoth(int32_t receiverId, int32_t mailId, uint32_t paramHigh, uint32_t paramLow,
                                   int32_t dataHigh, int32_t dataLow) {
  // Bytes 0x12 and 0x34 give the parameter 0x1234; halves 1 and 2 give the data 0x00010002. A
  // negative high half makes the whole data word negative, as it is widened from 32 bits with its
  // sign.
  return SendMail(receiverId, mailId, PackParam(paramHigh, paramLow), PackData(dataHigh, dataLow));
}

intptr_t HObject::SendMailPackParam(int32_t receiverId, int32_t mailId, uint32_t paramHigh, uint32_t paramLow,
                                    intptr_t data) {
  // The data word passes through whole here, so it may carry an address; the packed forms hold
  // only 32 bits.
  return SendMail(receiverId, mailId, PackParam(paramHigh, paramLow), data);
}

intptr_t HObject::SendMailPackData(int32_t receiverId, int32_t mailId, uint16_t param, int32_t dataHigh,
                                   int32_t dataLow) {
  // Each half keeps its low 16 bits: 70000 arrives as 4464, and a low half of -1 as 65535.
  return SendMail(receiverId, mailId, param, PackData(dataHigh, dataLow));
}

intptr_t HObject::SendTickMail() { return SendMail(SCREEN_OBJECT_ID, INPUT_MAIL_POINTER_ACTIVITY, 0, 0); }

// -------------------------------------------------------------------- post

void HObject::PostMail(intptr_t receiver, int32_t mailId, uint16_t param, intptr_t data) {
  // The receiver is not looked up here, so an unknown id goes unnoticed by the caller, and no
  // result comes back.
  KernelMailQueue().Push(HMessage(this, receiver, mailId, param, data));
}

void HObject::PostMailPackBoth(intptr_t receiver, int32_t mailId, uint32_t paramHigh, uint32_t paramLow,
                               int32_t dataHigh, int32_t dataLow) {
  PostMail(receiver, mailId, PackParam(paramHigh, paramLow), PackData(dataHigh, dataLow));
}

void HObject::PostMailPackParam(intptr_t receiver, int32_t mailId, uint32_t paramHigh, uint32_t paramLow,
                                intptr_t data) {
  PostMail(receiver, mailId, PackParam(paramHigh, paramLow), data);
}

void HObject::PostMailPackData(intptr_t receiver, int32_t mailId, uint16_t param, int32_t dataHigh,
                               int32_t dataLow) {
  PostMail(receiver, mailId, param, PackData(dataHigh, dataLow));
}

// ----------------------------------------------------------------- publish

intptr_t HObject::PublishMail(int32_t mailId, uint16_t param, intptr_t data) {
  return DeliverToSubscribers(this, mailId, param, data);
}

intptr_t HObject::PublishMailPackBoth(int32_t mailId, uint32_t paramHigh, uint32_t paramLow, int32_t dataHigh,
                                      int32_t dataLow) {
  return PublishMail(mailId, PackParam(paramHigh, paramLow), PackData(dataHigh, dataLow));
}

intptr_t HObject::PublishMailPackParam(int32_t mailId, uint32_t paramHigh, uint32_t paramLow, intptr_t data) {
  return PublishMail(mailId, PackParam(paramHigh, paramLow), data);
}

intptr_t HObject::PublishMailPackData(int32_t mailId, uint16_t param, int32_t dataHigh, int32_t dataLow) {
  return PublishMail(mailId, param, PackData(dataHigh, dataLow));
}

// Duplicates are not checked: subscribing twice with the same filter delivers twice and needs two
// unsubscribes. Both nodes are made together, because UnsubscribeAllMails finds table nodes
// through the own list.
bool HObject::SubscribeMail(int32_t mailId, int32_t senderFilter) {
  if (mailId < 0 || mailId >= MAIL_PUBLISH_LIMIT) return false;
  auto& own = OwnPool();
  int32_t o = own.Allocate();
  own[o] = {senderFilter, mailId, m_ownSubscriptions.head, 1};
  m_ownSubscriptions.head = o;

  auto& pool = SubscriberPool();
  HSubscriptionList& list = g_subscriberTable[mailId];
  int32_t n = pool.Allocate();
  pool[n] = {this, senderFilter, list.head, 1};
  list.head = n;
  return true;
}

// The filter must equal the one subscribed with. ANY_SENDER is no wildcard here: it leaves a
// subscription for sender 7 in place.
void HObject::UnsubscribeMail(int32_t mailId, int32_t senderFilter) {
  if (mailId < 0 || mailId >= MAIL_PUBLISH_LIMIT) return;
  RemoveFromList(g_subscriberTable[mailId], SubscriberPool(), [&](const SubscriberNode& n) {
    return n.subscriber == this && n.filter == senderFilter;
  });
  RemoveFromList(m_ownSubscriptions, OwnPool(), [&](const OwnSubscriptionNode& n) {
    return n.mailId == mailId && n.filter == senderFilter;
  });
}

// Each own node takes one matching table node with it, so duplicates all go. During a delivery the
// table nodes are only marked, and the walk skips them without touching this object, which may be
// on its way out.
void HObject::UnsubscribeAllMails() {
  auto& own = OwnPool();
  while (m_ownSubscriptions.head != -1) {
    int32_t o = m_ownSubscriptions.head;
    // Copied because Release overwrites next, which is still needed for the new head.
    OwnSubscriptionNode node = own[o];
    RemoveFromList(g_subscriberTable[node.mailId], SubscriberPool(), [&](const SubscriberNode& n) {
      return n.subscriber == this && n.filter == node.filter;
    });
    m_ownSubscriptions.head = node.next;
    own.Release(o);
  }
}

// ------------------------------------------------------------- child mails

void HObject::CreateChildMailQueue(int32_t capacity) {
  // A capacity of 0 or less keeps the present queue. Otherwise the old queue is deleted together
  // with any records still in it.
  if (capacity <= 0) return;
  delete m_childQueue;
  m_childQueue = new HQueue<HChildMessage>(capacity);
}

// The record climbs to the nearest object with a queue, starting with this one. If there is none
// up to the root, it is dropped.
void HObject::PostChildMail(const HChildMessage& record) {
  if (m_childQueue) {
    m_childQueue->Push(record);
    // The queue is emptied in OnBroadcast, so a broadcast is posted after the push. OnBroadcast
    // does not look at the mail id; other broadcasts drain the queue as well.
    PostMail(MAIL_BROADCAST, LOOP_MAIL_CHILD_DRAIN, 0, 0);
  } else if (m_parent) {
    m_parent->PostChildMail(record);
  }
}

void HObject::NotifyParentAsync(int32_t mailId, uint16_t param, intptr_t data) {
  if (!m_parent) return;
  HChildMessage record{m_id, mailId, param, data, 0};
  m_parent->PostChildMail(record);
}

// Runs at once on the caller's stack. The default OnChildNotify hands the same record upward, so
// an ancestor's answer comes back here, and 0 if nobody answers.
intptr_t HObject::NotifyParent(int32_t mailId, uint16_t param, intptr_t data) {
  if (!m_parent) return 0;
  HChildMessage record{m_id, mailId, param, data, 0};
  m_parent->OnChildNotify(record);
  return record.result;
}

// Data comes before param here, the reverse of NotifyParentAsync. Without an override of
// GetMailTarget there is no target and nothing is posted.
void HObject::NotifyTargetAsync(int32_t mailId, intptr_t data, uint16_t param) {
  if (HObject* target = GetMailTarget()) {
    HChildMessage record{m_id, mailId, param, data, 0};
    target->PostChildMail(record);
  }
}

intptr_t HObject::NotifyTarget(int32_t mailId, intptr_t data, uint16_t param) {
  HObject* target = GetMailTarget();
  if (!target) return 0;
  HChildMessage record{m_id, mailId, param, data, 0};
  target->OnChildNotify(record);
  return record.result;
}

// By default a drained record moves on to the next queue above; an override that handles it ends
// the climb.
void HObject::OnChildMail(HChildMessage& record) {
  if (m_parent) m_parent->PostChildMail(record);
}

void HObject::OnChildNotify(HChildMessage& record) {
  if (m_parent) m_parent->OnChildNotify(record);
}

// Children come before the own queue, so records that their drains pass up to this queue are
// handled in the same broadcast. The stop flag is not consulted: every child gets the record.
void HObject::OnBroadcast(HMessage& record) {
  ForEachChild(BroadcastToChild, reinterpret_cast<intptr_t>(&record));
  if (!m_childQueue) return;
  HChildMessage child;
  while (m_childQueue->Pop(child)) OnChildMail(child);
}
