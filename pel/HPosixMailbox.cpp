/*
 * Queues messages in a fixed ring under one mutex, and lets a sender block until the owning thread
 * has handled its message. Post and Send both add through PushLocked; Pump takes entries out and
 * runs the handler without holding the mutex. A Send shares a record with its ring entry, through
 * which Pump or Close delivers the outcome. The m_pending event is changed only under the mutex,
 * to follow whether the ring holds entries.
 */
#include "pel/HPosixMailbox.h"

#include "pel/HPosixSync.h"

namespace HOperationSystem {

HPosixMailbox::HPosixMailbox(int32_t capacity) : m_ring(static_cast<size_t>(capacity > 0 ? capacity : 0)) {
  pthread_mutex_init(&m_lock, nullptr);
}

HPosixMailbox::~HPosixMailbox() {
  Close();
  pthread_mutex_destroy(&m_lock);
}

int32_t HPosixMailbox::Attach(HMailboxHandler* handler) {
  // The calling thread becomes the owner, so this must run on the thread that will pump; Send
  // compares its caller with that id.
  m_handler.store(handler, std::memory_order_release);
  m_owner.store(PosixCurrentThreadId(), std::memory_order_release);
  return PAL_OK;
}

// The caller must hold m_lock. A null send marks a plain post, for which nobody waits.
int32_t HPosixMailbox::PushLocked(const HMailboxMessage& message, std::shared_ptr<SendRecord> send) {
  if (m_closed) return PAL_FAILED;
  auto capacity = static_cast<int32_t>(m_ring.size());
  // A ring of capacity 0 returns here, before the modulo below could divide by zero.
  if (m_count >= capacity) return PAL_FULL;
  // The free slot follows the last entry and wraps: with capacity 4, head 3 and count 2 it is (3 +
  // 2) % 4 = 1.
  Entry& e = m_ring[static_cast<size_t>((m_head + m_count) % capacity)];
  e.message = message;
  e.send = std::move(send);
  ++m_count;
  m_pending.Set();
  return PAL_OK;
}

int32_t HPosixMailbox::Post(uint32_t id, uintptr_t wparam, intptr_t lparam) {
  pthread_mutex_lock(&m_lock);
  int32_t r = PushLocked(HMailboxMessage{id, wparam, lparam}, nullptr);
  pthread_mutex_unlock(&m_lock);
  return r;
}

int32_t HPosixMailbox::Send(uint32_t id, uintptr_t wparam, intptr_t lparam, intptr_t* result, int32_t ticks) {
  HMailboxHandler* handler = m_handler.load(std::memory_order_acquire);
  if (handler && m_owner.load(std::memory_order_acquire) == PosixCurrentThreadId()) {
    // The owner waiting for itself would never answer: handle it here.
    intptr_t answer = handler->OnMailboxMessage(id, wparam, lparam);
    if (result) *result = answer;
    return PAL_OK;
  }

  // Shared ownership lets a sender that timed out return while Pump still holds the record and
  // writes its answer there.
  auto record = std::make_shared<SendRecord>();
  pthread_mutex_lock(&m_lock);
  int32_t r = PushLocked(HMailboxMessage{id, wparam, lparam}, record);
  pthread_mutex_unlock(&m_lock);
  if (r != PAL_OK) return r;

  HPosixWaitable* done = &record->done;
  // The mutex is not held during the wait; otherwise the owner could never take the message.
  int32_t waited = WaitForPosixObjects(&done, 1, false, ticks, nullptr);

  pthread_mutex_lock(&m_lock);
  int32_t answer;
  // The record decides, not the wait's result: an answer that arrived between the time-out and
  // this lock still counts.
  if (record->completed) {
    answer = record->status;
    if (answer == PAL_OK && result) *result = record->result;
  } else {
    // Withdrawn unless the owner is already handling it; its answer is then
    // dropped.
    if (!record->taken) record->cancelled = true;
    answer = waited == PAL_TIMEOUT ? PAL_TIMEOUT : PAL_FAILED;
  }
  pthread_mutex_unlock(&m_lock);
  return answer;
}

int32_t HPosixMailbox::Pump() {
  HMailboxHandler* handler = m_handler.load(std::memory_order_acquire);
  if (!handler) return 0;
  pthread_mutex_lock(&m_lock);
  // The count is fixed at the start, so messages that the handler posts to its own mailbox wait
  // for the next Pump and cannot keep this loop running.
  int32_t waiting = m_count;
  pthread_mutex_unlock(&m_lock);

  int32_t handled = 0;
  for (int32_t i = 0; i < waiting; ++i) {
    pthread_mutex_lock(&m_lock);
    // Close, perhaps called by the handler, may have emptied the ring since the count was read.
    if (m_count == 0) {
      pthread_mutex_unlock(&m_lock);
      break;
    }
    Entry& front = m_ring[static_cast<size_t>(m_head)];
    HMailboxMessage message = front.message;
    std::shared_ptr<SendRecord> send = std::move(front.send);
    front.send.reset();
    m_head = (m_head + 1) % static_cast<int32_t>(m_ring.size());
    --m_count;
    if (m_count == 0) m_pending.Reset();
    bool skip = send && send->cancelled;
    // Set under the same lock as the check of cancelled, so a sender either withdraws in time or
    // finds its message taken. A withdrawn entry holds its slot until it is reached here and is
    // not counted as handled.
    if (send) send->taken = true;
    pthread_mutex_unlock(&m_lock);
    if (skip) continue;

    intptr_t answer = handler->OnMailboxMessage(message.id, message.wparam, message.lparam);
    ++handled;
    if (send) {
      pthread_mutex_lock(&m_lock);
      send->result = answer;
      send->status = PAL_OK;
      send->completed = true;
      pthread_mutex_unlock(&m_lock);
      // Signalled after completed is set, so the woken sender finds its answer in the record.
      send->done.Set();
    }
  }
  return handled;
}

int32_t HPosixMailbox::Wait(int32_t ticks) {
  HPosixWaitable* pending = &m_pending;
  return WaitForPosixObjects(&pending, 1, false, ticks, nullptr);
}

int32_t HPosixMailbox::Pending() {
  pthread_mutex_lock(&m_lock);
  int32_t n = m_count;
  pthread_mutex_unlock(&m_lock);
  return n;
}

void HPosixMailbox::Close() {
  pthread_mutex_lock(&m_lock);
  m_closed = true;
  auto capacity = static_cast<int32_t>(m_ring.size());
  // Only entries still in the ring are failed; a message Pump has already taken gets its handler's
  // answer.
  for (int32_t i = 0; i < m_count; ++i) {
    Entry& e = m_ring[static_cast<size_t>((m_head + i) % capacity)];
    if (e.send) {
      e.send->status = PAL_FAILED;
      e.send->completed = true;
      e.send->done.Set();
      e.send.reset();
    }
  }
  m_head = 0;
  m_count = 0;
  m_pending.Reset();
  pthread_mutex_unlock(&m_lock);
}

}  // namespace HOperationSystem
