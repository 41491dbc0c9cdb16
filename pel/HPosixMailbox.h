#pragma once
// The host's thread mailbox: a ring of messages under a lock, an event set
// while messages wait, and for each Send a shared record on which the sender
// waits for the owner's answer.
#include <pthread.h>

#include <atomic>
#include <memory>
#include <vector>

#include "pal/HPALBase.h"
#include "pel/HPosixWait.h"

namespace HOperationSystem {

class HPosixMailbox : public HMailboxBase {
 public:
  explicit HPosixMailbox(int32_t capacity);
  ~HPosixMailbox() override;

  int32_t Attach(HMailboxHandler* handler) override;
  int32_t Post(uint32_t id, uintptr_t wparam, intptr_t lparam) override;
  int32_t Send(uint32_t id, uintptr_t wparam, intptr_t lparam, intptr_t* result, int32_t ticks) override;
  int32_t Pump() override;
  int32_t Wait(int32_t ticks) override;
  int32_t Pending() override;
  void Close() override;
  HWaitable* GetWaitable() override { return &m_pending; }

 private:
  // Fields other than the event are under the mailbox lock.
  struct SendRecord {
    HPosixEventCore done{false, false};
    intptr_t result = 0;
    int32_t status = PAL_FAILED;
    bool taken = false;
    bool completed = false;
    bool cancelled = false;
  };
  struct Entry {
    HMailboxMessage message;
    std::shared_ptr<SendRecord> send;
  };

  int32_t PushLocked(const HMailboxMessage& message, std::shared_ptr<SendRecord> send);

  pthread_mutex_t m_lock;
  std::vector<Entry> m_ring;
  int32_t m_head = 0;
  int32_t m_count = 0;
  bool m_closed = false;
  HPosixEventCore m_pending{false, false};
  std::atomic<HMailboxHandler*> m_handler{nullptr};
  std::atomic<uint32_t> m_owner{0};
};

}  // namespace HOperationSystem
