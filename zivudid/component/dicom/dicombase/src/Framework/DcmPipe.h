#pragma once
// Framework messages and the pipes that carry them between the framework's
// parts. A pipe has one consumer. A synchronous pipe hands each message to
// its consumer at once, on the writer's thread; an asynchronous pipe queues
// it for the one thread that reads it. Every writer is written against the
// common interface, so that choosing the pipes makes the framework serial or
// parallel.
#include <cstdint>
#include <atomic>
#include <deque>
#include <type_traits>

class IDcmCriticalSection;
class IDcmEvent;

// One framework message: its type and the one pointer it carries (a job, a
// heap copy of a job id, a transaction, or nothing). Records are copied into
// a pipe by value, so they hold nothing but plain words.
struct DcmMessage {
  int32_t type = 0;
  void* payload = nullptr;
  int16_t second = 0;   // carried, never read
  uint32_t third = 0;   // carried, never read
};
static_assert(std::is_trivially_copyable_v<DcmMessage>, "pipe records are copied as bytes");

enum DcmMessageId : int32_t {
  // Into a processor's own pipe: run this job; cancel or pause it once the
  // job in hand is done.
  MSG_PROCESS = 1, MSG_PAUSE = 3,
  // MSG_CANCEL: into the manager's pipe a cancel by id (the payload a heap
  // job id), into a processor's pipe the request to answer a cancel.
  MSG_CANCEL = 2, MSG_RETRY = 4, MSG_NEW_JOB = 5, MSG_CLAIMED = 6, MSG_CHANGE_TYPE = 7,
  MSG_SUCCEEDED = 16, MSG_FAILED = 17, MSG_CANCELLED = 18,
  MSG_REPORT_ENDED = 19, MSG_PAUSED = 20, MSG_DELETE_TRANSACTION = 32, MSG_END_THREAD = 48,
};

// The consumer of a pipe.
class DcmPipeSynMsgProcessor {
 public:
  virtual ~DcmPipeSynMsgProcessor() = default;
  virtual void ProcessMessage(const DcmMessage& message) = 0;
};

class DcmPipe {
 public:
  virtual ~DcmPipe() = default;
  // The next message, false when none came within the wait time.
  virtual bool ReceiveMessage(DcmMessage& out) = 0;
  virtual void RemoveFirstMessage() = 0;
  virtual void ClearMessages() = 0;
  virtual void SendMessage(const DcmMessage& message) = 0;
  void SendMessage(int32_t type, void* payload) {
    DcmMessage m;
    m.type = type;
    m.payload = payload;
    SendMessage(m);
  }
};

// Everything the consumer does, further messages into this same pipe
// included, happens inside SendMessage: the consumer must take being
// re-entered.
class DcmSynPipe : public DcmPipe {
 public:
  explicit DcmSynPipe(DcmPipeSynMsgProcessor* consumer) : m_consumer(consumer) {}
  ~DcmSynPipe() override { m_consumer = nullptr; }
  DcmSynPipe(const DcmSynPipe&) = delete;
  DcmSynPipe& operator=(const DcmSynPipe&) = delete;
  // A synchronous pipe is never read: these only report the misuse.
  bool ReceiveMessage(DcmMessage& out) override;
  void RemoveFirstMessage() override;
  void ClearMessages() override;
  void SendMessage(const DcmMessage& message) override;
  using DcmPipe::SendMessage;

 private:
  DcmPipeSynMsgProcessor* m_consumer;
};

// Any number of writers, one reader. The manual-reset event is set exactly
// while messages are queued; writer and reader change it under the list's
// lock, so that no message is missed.
class DcmAsyPipe : public DcmPipe {
 public:
  DcmAsyPipe();
  ~DcmAsyPipe() override;
  DcmAsyPipe(const DcmAsyPipe&) = delete;
  DcmAsyPipe& operator=(const DcmAsyPipe&) = delete;
  bool ReceiveMessage(DcmMessage& out) override;
  void RemoveFirstMessage() override;
  void ClearMessages() override;
  void SendMessage(const DcmMessage& message) override;
  using DcmPipe::SendMessage;
  // How long ReceiveMessage waits, in milliseconds; 0xFFFFFFFF without limit.
  void SetTimeout(uint32_t milliseconds) { m_timeout = milliseconds; }
  // Queued messages (for checks).
  size_t GetCount();

 private:
  std::deque<DcmMessage> m_messages;
  IDcmCriticalSection* m_lock;
  IDcmEvent* m_ready;
  std::atomic<uint32_t> m_timeout{0xFFFFFFFFu};
};
