#include "zivudid/framework/arch/HTaskMsgManager.h"

#include <vector>

#include "pal/HEvent.h"
#include "pal/HPALFactory.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/arch/HBoxMails.h"

using HOperationSystem::HEvent;

namespace {


std::atomic<uint32_t> g_appThreadId{0};

// The queue outlives any one manager; before the first manager it takes
// nothing.
struct RequestQueue {
  KernelLock lock;
  HQueue<HTaskMessage*>* queue = nullptr;
  bool open = false;
  std::atomic<HTaskMsgManager::QueuedHook> hook{nullptr};

  RequestQueue() { lock.Create(); }
  ~RequestQueue() { delete queue; }
};

RequestQueue& Requests() {
  static RequestQueue requests;
  return requests;
}

class QueueGuard {
 public:
  QueueGuard() { Requests().lock.Lock(); }
  ~QueueGuard() { Requests().lock.Unlock(); }
  QueueGuard(const QueueGuard&) = delete;
  QueueGuard& operator=(const QueueGuard&) = delete;
};

// Under the lock. Removes every queued copy of the request; true when there
// was one.
bool RemoveLocked(HTaskMessage* request) {
  HQueue<HTaskMessage*>* q = Requests().queue;
  if (!q) return false;
  bool found = false;
  std::vector<HTaskMessage*> keep;
  HTaskMessage* r = nullptr;
  while (q->Pop(r)) {
    if (r == request)
      found = true;
    else
      keep.push_back(r);
  }
  for (HTaskMessage* k : keep) q->Push(k);
  return found;
}

}  // namespace

// ------------------------------------------------------------ thread identity

void RecordApplicationThread() { g_appThreadId.store(KernelCurrentThreadId(), std::memory_order_release); }
void SetApplicationThreadId(uint32_t threadId) { g_appThreadId.store(threadId, std::memory_order_release); }
uint32_t GetApplicationThreadId() { return g_appThreadId.load(std::memory_order_acquire); }
bool IsApplicationThread() {
  uint32_t id = GetApplicationThreadId();
  return id != 0 && id == KernelCurrentThreadId();
}

// ------------------------------------------------------------------- requests

HTaskMessage::HTaskMessage() : m_event(new HEvent(false, false)) {}

HTaskMessage::~HTaskMessage() { delete m_event; }

void HTaskMessage::Execute() { ShowMessageBoxUi("HTaskMessage", Translate("Warning")); }

HTaskMsgManager::HTaskMsgManager(HObject* parent, int32_t capacity) : HObject(parent, HObject::AutoId{}) {
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  QueueGuard guard;
  RequestQueue& s = Requests();
  // Whoever still waits in an older queue would wait for ever: release them.
  HTaskMessage* r = nullptr;
  while (s.queue && s.queue->Pop(r)) {
    r->OnNotExecuted();
    r->m_outcome.store(HTaskMessage::OUTCOME_CANCELLED, std::memory_order_release);
    r->m_event->Set();
  }
  delete s.queue;
  s.queue = new HQueue<HTaskMessage*>(capacity);
  s.open = true;
}

HTaskMsgManager::~HTaskMsgManager() {
  UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  CloseRequestQueue();
}

void HTaskMsgManager::OnMail(HMessage& record) {
  if (record.mailId == LOOP_MAIL_IDLE_TICKS) ExecuteNext();
}

bool HTaskMsgManager::Submit(HTaskMessage* request, bool wait) {
  if (!request) return false;
  if (IsApplicationThread()) {
    request->Execute();
    request->m_outcome.store(HTaskMessage::OUTCOME_DONE, std::memory_order_release);
    return true;
  }
  RequestQueue& s = Requests();
  bool queued = false;
  {
    QueueGuard guard;
    if (s.open && s.queue && !s.queue->IsFull()) {
      if (wait) request->m_outcome.store(HTaskMessage::OUTCOME_PENDING, std::memory_order_release);
      s.queue->Push(request);
      queued = true;
    }
  }
  if (!queued) {
    // Never carried out: the asker must not wait for it.
    if (wait) {
      request->OnNotExecuted();
      request->m_outcome.store(HTaskMessage::OUTCOME_REFUSED, std::memory_order_release);
    }
    return false;
  }
  if (QueuedHook hook = s.hook.load(std::memory_order_acquire)) hook();
  if (!wait) return true;

  while (request->m_event->Wait(HOperationSystem::PAL_WAIT_FOREVER) != HOperationSystem::PAL_OK) {
    // The wait was cut short because this thread is being stopped. A request
    // still in the queue is taken back; one being carried out right now must
    // finish before the caller may delete it.
    {
      QueueGuard guard;
      if (RemoveLocked(request)) {
        request->OnNotExecuted();
        request->m_outcome.store(HTaskMessage::OUTCOME_CANCELLED, std::memory_order_release);
        return false;
      }
    }
    HOperationSystem::SleepTicks(0);
  }
  request->m_event->Reset();
  return request->GetOutcome() == HTaskMessage::OUTCOME_DONE;
}

bool HTaskMsgManager::ExecuteNext() {
  HTaskMessage* request = nullptr;
  {
    QueueGuard guard;
    HQueue<HTaskMessage*>* q = Requests().queue;
    if (!q || !q->Pop(request)) return false;
  }
  // Outside the lock: a box runs a nested loop whose idle mails may carry out
  // further requests.
  request->Execute();
  request->m_outcome.store(HTaskMessage::OUTCOME_DONE, std::memory_order_release);
  // The asker may delete the request as soon as the event is set.
  request->m_event->Set();
  return true;
}

void HTaskMsgManager::CloseRequestQueue() {
  // Released under the lock, so that an owner withdrawing a request it
  // submitted without waiting cannot delete it in between.
  QueueGuard guard;
  RequestQueue& s = Requests();
  s.open = false;
  HTaskMessage* r = nullptr;
  while (s.queue && s.queue->Pop(r)) {
    r->OnNotExecuted();
    r->m_outcome.store(HTaskMessage::OUTCOME_CANCELLED, std::memory_order_release);
    r->m_event->Set();
  }
}

void HTaskMsgManager::Withdraw(HTaskMessage* request) {
  QueueGuard guard;
  RemoveLocked(request);
}

int32_t HTaskMsgManager::PendingCount() {
  QueueGuard guard;
  HQueue<HTaskMessage*>* q = Requests().queue;
  return q ? q->Count() : 0;
}

bool HTaskMsgManager::IsRequestQueueOpen() {
  QueueGuard guard;
  return Requests().open;
}

HTaskMsgManager::QueuedHook HTaskMsgManager::SetQueuedHook(QueuedHook hook) {
  return Requests().hook.exchange(hook, std::memory_order_acq_rel);
}

// ---------------------------------------------------------------------- boxes

namespace {

// Sends a box record to the common-dialog manager from a temporary object.
// Without a manager nobody takes the record over, so it is released here.
intptr_t SendBox(int32_t mailId, MUFBoxInfo* info, bool takenOver) {
  if (!FindMailReceiver(COMMON_DLG_MANAGER_ID)) {
    if (takenOver) delete info;
    return 0;
  }
  HObject sender;
  return sender.SendMail(COMMON_DLG_MANAGER_ID, mailId, 0, reinterpret_cast<intptr_t>(info));
}

}  // namespace

void ShowMessageBoxUi(const char* text, const char* caption) {
  SendBox(COMMON_DLG_MAIL_WARNING, new MUFBoxInfo(caption, text, nullptr, nullptr), true);
}

void ShowErrorBoxUi(const char* text) {
  SendBox(COMMON_DLG_MAIL_ERROR, new MUFBoxInfo(nullptr, text, nullptr, nullptr), true);
}

void ShowWarningBoxUi(const char* text) { ShowMessageBoxUi(text, Translate("Information")); }

bool ShowConfirmBoxUi(const char* text, const char* caption, const char* first, const char* second) {
  MUFBoxInfo info(caption, text, first, second);
  return SendBox(COMMON_DLG_MAIL_CONFIRM, &info, false) == DLG_RESULT_OK;
}

void ShowMessageBox(const char* text, const char* caption) {
  if (IsApplicationThread()) {
    ShowMessageBoxUi(text, caption);
    return;
  }
  HTaskMessageMsg request(text, caption);
  HTaskMsgManager::Submit(&request, true);
}

void ShowWarningBox(const char* text) {
  if (IsApplicationThread()) {
    ShowWarningBoxUi(text);
    return;
  }
  HTaskWarningMsg request(text);
  HTaskMsgManager::Submit(&request, true);
}

void ShowErrorBox(const char* text) {
  if (IsApplicationThread()) {
    ShowErrorBoxUi(text);
    return;
  }
  HTaskErrorMsg request(text);
  HTaskMsgManager::Submit(&request, true);
}

bool ShowConfirmBox(const char* text, const char* caption, const char* first, const char* second) {
  if (IsApplicationThread()) return ShowConfirmBoxUi(text, caption, first, second);
  HTaskConfirmMsg request(text, caption, first, second);
  return HTaskMsgManager::Submit(&request, true) && request.GetAnswer() != 0;
}
