#pragma once
// A thread's mailbox: a bounded queue of messages {id, wparam, lparam} that
// other threads post to, or send to and wait for the result. The owning
// thread attaches its handler and pumps the mailbox in its loop (waiting on
// Wait or on GetWaitable together with other objects).
#include <cstdint>

#include "pal/HPALBase.h"

namespace HOperationSystem {

class HMailbox {
 public:
  explicit HMailbox(int32_t capacity);
  ~HMailbox();
  HMailbox(const HMailbox&) = delete;
  HMailbox& operator=(const HMailbox&) = delete;

  // Called on the owning thread: its handler, and the thread that pumps.
  // A Send from the owning thread itself runs the handler at once.
  int32_t Attach(HMailboxHandler* handler);
  // 0 queued, 3 full, 1 closed.
  int32_t Post(uint32_t id, uintptr_t wparam = 0, intptr_t lparam = 0);
  // Queues the message and waits up to ticks for the owner to handle it.
  // 0 with the handler's answer in *result, 2 timed out (the message is
  // withdrawn if the owner has not taken it yet), 3 full, 1 closed or the
  // sending task was asked to stop.
  int32_t Send(uint32_t id, uintptr_t wparam, intptr_t lparam, intptr_t* result, int32_t ticks);
  // Hands every message waiting now to the attached handler; answers how
  // many were handled.
  int32_t Pump();
  // 0 when messages are waiting, 2 when none came in time.
  int32_t Wait(int32_t ticks);
  int32_t Pending();
  // Refuses new messages, answers waiting senders with 1, drops the rest.
  void Close();
  HWaitable* GetWaitable();

 private:
  HMailboxBase* m_pMailbox = nullptr;
};

}  // namespace HOperationSystem
