/*
 * Routes command mails to their targets or to registered listeners, and gathers the changes they
 * cause into batches. BeginChange and EndChange nest through a depth counter, and the outermost
 * end delivers the collected changes. Delivery calls the observers first and then publishes the
 * notification mail that the routing table assigns to a change. Queued mails are sent while the
 * batch is still open, so that their effects join it. Handlers may call back into this object at
 * nearly any point, which is why lists are copied before they are walked.
 */
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"

#include <algorithm>

#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"

namespace {

// The most recently constructed chief; an older one that is destroyed later leaves it alone.
UltraImgSysChiefCtrl* g_instance = nullptr;

// Operations that change a value and so run inside a batch.
bool IsForwardedOperation(uint8_t op) {
  switch (op) {
    case 0: case 2: case 3: case 4: case 6: case 7: case 8: case 37:
    case 76: case 77: case 78: case 79: case 80:
      return true;
    default:
      return false;
  }
}

}  // namespace

UltraImgSysChiefCtrl::UltraImgSysChiefCtrl(HObject* parent, int32_t id, const ChiefRouteRow* rows, int32_t rowCount)
    : HObject(parent, id) {
  LoadRoutingTable(rows, rowCount);
  g_instance = this;
  HChangeCollector::CreateInstance();
  // Changes bracketed below the imaging system (a tool button's hand-over)
  // are batches of the chief's.
  SetChangeBatchSteps(
      [] {
        // The steps look the chief up when they run instead of capturing it, so they do nothing
        // once it is gone.
        if (UltraImgSysChiefCtrl* chief = GetInstance()) chief->BeginChange();
      },
      [] {
        if (UltraImgSysChiefCtrl* chief = GetInstance()) chief->EndChange();
      });
}

UltraImgSysChiefCtrl::~UltraImgSysChiefCtrl() {
  if (g_instance == this) {
    g_instance = nullptr;
    HChangeCollector::DestroyInstance();
  }
}

UltraImgSysChiefCtrl* UltraImgSysChiefCtrl::GetInstance() { return g_instance; }

void UltraImgSysChiefCtrl::LoadRoutingTable(const ChiefRouteRow* rows, int32_t rowCount) {
  for (int32_t i = 0; rows && i < rowCount; ++i) {
    const ChiefRouteRow& row = rows[i];
    // A later row with the same command replaces the earlier route. Notifications are keyed by the
    // query object together with its source message.
    m_routes[row.command] = {row.targetMail, row.target, row.query};
    m_notifications[MakeChangeId(row.query, row.sourceMessage)] = row.notification;
  }
}

void UltraImgSysChiefCtrl::OnMail(HMessage& record) {
  const auto at = m_routes.find(record.mailId);
  if (at == m_routes.end()) return;
  const IdPair route = at->second;
  if (route.target == CHIEF_TO_LISTENERS) {
    // The listeners are looked up under the new mail id, so it must be set before dispatching; the
    // caller's record keeps it afterwards.
    record.mailId = route.targetMail;
    BeginChange();
    DispatchToListeners(record);
    EndChange();
    return;
  }
  // The operation is the low byte alone: a param of 0x0125 gives 0x25 = 37, which is forwarded.
  // The target still receives the whole param.
  const auto op = static_cast<uint8_t>(record.param & 0xFF);
  if (IsForwardedOperation(op)) {
    BeginChange();
    record.result = SendMail(route.target, route.targetMail, record.param, record.data);
    EndChange();
  } else if (op == kQueryOperation) {
    // A query opens no batch. A route without a query object answers 0, and any other operation
    // leaves the result as it was.
    record.result = route.query == 0 ? 0 : SendMail(route.query, route.targetMail, record.param, record.data);
  }
}

void UltraImgSysChiefCtrl::ProcessMail(HMessage& record) {
  BeginChange();
  DispatchToListeners(record);
  EndChange();
}

void UltraImgSysChiefCtrl::BeginChange() {
  // Only the step from 0 to 1 starts a collection; inner calls just count.
  if (++m_depth != 1) return;
  if (HChangeCollector* collector = HChangeCollector::GetInstance()) collector->Begin();
}

void UltraImgSysChiefCtrl::EndChange() {
  // An end without a matching begin is ignored, which keeps the depth from going negative.
  if (m_depth <= 0) return;
  // The changes the queued mails cause belong to the batch that is ending.
  FlushQueuedMails();
  // The depth drops only after the flush: a batch run by a queued mail then reaches depth 2 at
  // least and cannot deliver by itself.
  if (--m_depth != 0) return;
  DeliverChanges();
}

void UltraImgSysChiefCtrl::FlushQueuedMails() {
  while (!m_queue.empty()) {
    const MSG mail = m_queue.front();
    // Removed before it is sent, since its handler may end an inner batch and flush the same
    // queue; the mail would otherwise go out twice. Mails queued meanwhile are sent by this loop
    // too.
    m_queue.pop_front();
    SendMail(mail.receiver, mail.mailId, mail.param, mail.data);
  }
}

void UltraImgSysChiefCtrl::DeliverChanges() {
  HChangeCollector* collector = HChangeCollector::GetInstance();
  if (!collector) return;
  collector->End();
  // Observers and notification handlers may run batches of their own, which
  // start new collections: this delivery keeps the set it took.
  const uint32_t collection = collector->GetCollection();
  HChangeSet changes = collector->TakeChangeSet();
  // The copy keeps the loop valid when an observer adds or removes others. One removed meanwhile
  // is skipped by the check against the live list, and one added waits for the next delivery.
  const std::vector<HChangeObserver*> observers = m_observers;
  for (HChangeObserver* observer : observers)
    if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end()) observer->OnChange(&changes);
  PublishChangeNotifications(changes);
  // The collector may have been replaced by a handler; ask again.
  if (HChangeCollector* now = HChangeCollector::GetInstance(); now == collector)
    collector->PutBackChangeSet(std::move(changes), collection);
}

void UltraImgSysChiefCtrl::PublishChangeNotifications(const HChangeSet& changes) {
  for (const auto& [changeId, change] : changes) {
    const auto at = m_notifications.find(changeId);
    // 0 is a row without a notification of its own.
    if (at == m_notifications.end() || at->second == 0) continue;
    // Mails carry a 16-bit param, so higher bits are dropped: 65537 would go out as 1.
    PublishMail(at->second, static_cast<uint16_t>(change.GetParam()), change.GetData());
  }
}

// Sends nothing by itself: the mail waits for the next EndChange that has a matching begin. If the
// data is an address, what it points to must live until then.
void UltraImgSysChiefCtrl::QueueMail(int32_t receiver, int32_t mailId, uint16_t param, intptr_t data) {
  m_queue.push_back({receiver, mailId, param, data});
}

void UltraImgSysChiefCtrl::AddObserver(HChangeObserver* observer) { m_observers.push_back(observer); }

void UltraImgSysChiefCtrl::RemoveObserver(HChangeObserver* observer) {
  // Removes one entry; an observer added twice stays registered once.
  const auto at = std::find(m_observers.begin(), m_observers.end(), observer);
  if (at != m_observers.end()) m_observers.erase(at);
}

bool UltraImgSysChiefCtrl::IsListening(int32_t listener, int32_t mailId) const {
  const auto list = m_listeners.find(mailId);
  return list != m_listeners.end() &&
         std::find(list->second.begin(), list->second.end(), listener) != list->second.end();
}

void UltraImgSysChiefCtrl::DispatchToListeners(HMessage& record) {
  const auto list = m_listeners.find(record.mailId);
  if (list == m_listeners.end()) return;
  // Listeners removed by a handler are not called; those added hear the next delivery.
  const std::vector<int32_t> listeners = list->second;
  for (int32_t listener : listeners) {
    if (!IsListening(listener, record.mailId)) continue;
    // A listener id that no longer belongs to an object is passed over.
    if (HObject* object = FindObjectById(listener)) object->ProcessMail(record);
  }
}

// The mail is subscribed once, with its first listener. Duplicates are not filtered, so a listener
// added twice is called twice for each mail.
void UltraImgSysChiefCtrl::AddListener(int32_t listener, int32_t mailId) {
  const auto list = m_listeners.find(mailId);
  if (list != m_listeners.end()) {
    list->second.push_back(listener);
    return;
  }
  m_listeners[mailId].push_back(listener);
  SubscribeMail(mailId, ANY_SENDER);
}

void UltraImgSysChiefCtrl::RemoveListener(int32_t listener, int32_t mailId) {
  const auto list = m_listeners.find(mailId);
  if (list == m_listeners.end()) return;
  const auto at = std::find(list->second.begin(), list->second.end(), listener);
  if (at == list->second.end()) return;
  list->second.erase(at);
  // The subscription ends with the last entry. Erasing the empty list makes the next AddListener
  // subscribe again.
  if (!list->second.empty()) return;
  m_listeners.erase(list);
  UnsubscribeMail(mailId, ANY_SENDER);
}
