#pragma once
// Work that must run on the application thread, asked for from any thread.
// On the application thread a request runs at once; elsewhere it waits in a
// process-wide queue that the manager serves one request per idle mail 2,
// while the asking thread sleeps on the request's completion event.
//
// A request the queue cannot take (full, or closed at shut-down) is never
// carried out, so Submit reports it at once instead of letting the asker wait
// for an event nobody will set; requests still waiting when the queue closes
// are released as cancelled.
#include <atomic>
#include <cstdint>

#include "src/kernel/HObject.h"

namespace HOperationSystem {
class HEvent;
}

// --- application-thread identity ---

// The application thread records itself when it starts; a call counts as made
// on the application thread when the calling thread's id equals the recorded
// one. Before anything was recorded no thread counts as the application thread.
void RecordApplicationThread();
void SetApplicationThreadId(uint32_t threadId);
uint32_t GetApplicationThreadId();
bool IsApplicationThread();

// --- requests ---

class HTaskMessage {
 public:
  // What became of the last submission that waited.
  enum Outcome : int32_t {
    OUTCOME_PENDING = 0,
    OUTCOME_DONE = 1,       // Execute ran
    OUTCOME_REFUSED = 2,    // the queue was full or closed; Execute never ran
    OUTCOME_CANCELLED = 3,  // released at shut-down or when the asker was stopped
  };

  HTaskMessage();
  virtual ~HTaskMessage();
  HTaskMessage(const HTaskMessage&) = delete;
  HTaskMessage& operator=(const HTaskMessage&) = delete;

  // Carries the request out on the application thread.
  virtual void Execute();
  // Called instead of Execute when the request is released without being
  // carried out (refused or cancelled), on the thread that releases it.
  virtual void OnNotExecuted() {}

  HOperationSystem::HEvent* GetCompletionEvent() const { return m_event; }
  Outcome GetOutcome() const { return m_outcome.load(std::memory_order_acquire); }

 private:
  friend class HTaskMsgManager;
  HOperationSystem::HEvent* m_event;
  std::atomic<Outcome> m_outcome{OUTCOME_PENDING};
};

// Serves the process-wide request queue on the application thread.
class HTaskMsgManager : public HObject {
 public:
  static constexpr int32_t kDefaultCapacity = 200;

  // Subscribes to idle mail 2 and (re)opens the queue with the capacity
  // (capacity - 1 requests can wait). Requests left from an earlier queue are
  // released as cancelled.
  HTaskMsgManager(HObject* parent, int32_t capacity);
  // Unsubscribes and closes the queue (waiting askers are released).
  ~HTaskMsgManager() override;

  void OnMail(HMessage& record) override;

  // On the application thread: runs Execute at once and answers true.
  // Elsewhere: queues the request; with wait, sleeps until it was carried out.
  // False when the request was refused (queue full or closed) or released
  // without being carried out; then Execute never runs and the caller may
  // delete the request at once. The caller keeps ownership in every case,
  // and deletes a request submitted without waiting only after it ran.
  static bool Submit(HTaskMessage* request, bool wait);

  // Takes the oldest waiting request and carries it out (application
  // thread); false when none was waiting. Mail 2 does this once.
  static bool ExecuteNext();
  // Closes the queue: waiting askers are released with OUTCOME_CANCELLED and
  // later submissions are refused. Any thread; call at shut-down when the
  // loop stops serving idle mails.
  static void CloseRequestQueue();
  // Drops every queued copy of a request without carrying it out (for owners
  // of requests submitted without waiting, before they delete them).
  static void Withdraw(HTaskMessage* request);
  static int32_t PendingCount();
  static bool IsRequestQueueOpen();

  // Called (outside the queue lock) on the submitting thread after a request
  // was queued, so that the loop can be woken; nullptr for none.
  using QueuedHook = void (*)();
  static QueuedHook SetQueuedHook(QueuedHook hook);
};

// --- boxes ---

// Any thread. Texts are plain byte strings, usually already translated; they
// are not copied and must stay valid until the call returns.
void ShowMessageBox(const char* text, const char* caption);
void ShowWarningBox(const char* text);
void ShowErrorBox(const char* text);
// True when the user confirmed; false when refused, or when the box could not
// be shown (queue full, or the program is shutting down).
bool ShowConfirmBox(const char* text, const char* caption, const char* first, const char* second);

// Application thread only: straight to the common-dialog manager (object 45).
void ShowMessageBoxUi(const char* text, const char* caption);
void ShowWarningBoxUi(const char* text);
void ShowErrorBoxUi(const char* text);
bool ShowConfirmBoxUi(const char* text, const char* caption, const char* first, const char* second);

// Box requests; each keeps the caller's text pointers without copying them.
class HTaskMessageMsg : public HTaskMessage {
 public:
  HTaskMessageMsg(const char* text, const char* caption) : m_text(text), m_caption(caption) {}
  void Execute() override { ShowMessageBoxUi(m_text, m_caption); }

 private:
  const char* m_text;
  const char* m_caption;
};

class HTaskWarningMsg : public HTaskMessage {
 public:
  explicit HTaskWarningMsg(const char* text) : m_text(text) {}
  void Execute() override { ShowWarningBoxUi(m_text); }

 private:
  const char* m_text;
};

class HTaskErrorMsg : public HTaskMessage {
 public:
  explicit HTaskErrorMsg(const char* text) : m_text(text) {}
  void Execute() override { ShowErrorBoxUi(m_text); }

 private:
  const char* m_text;
};

class HTaskConfirmMsg : public HTaskMessage {
 public:
  HTaskConfirmMsg(const char* text, const char* caption, const char* first, const char* second)
      : m_text(text), m_caption(caption), m_first(first), m_second(second) {}
  void Execute() override { m_answer = ShowConfirmBoxUi(m_text, m_caption, m_first, m_second) ? 1 : 0; }
  // A request that was never shown counts as refused.
  void OnNotExecuted() override { m_answer = 0; }
  uint8_t GetAnswer() const { return m_answer; }

 private:
  const char* m_text;
  const char* m_caption;
  const char* m_first;
  const char* m_second;
  uint8_t m_answer = 0;
};
