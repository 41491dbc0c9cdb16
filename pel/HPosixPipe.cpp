/*
 * Moves fixed-size messages through a ring shared by writers and readers. Each side first waits on
 * its event without holding the lock, then takes the lock and checks the count again, since
 * another thread may have been quicker. Both events are changed only under the lock once the pipe
 * is in use, which keeps them in step with the count.
 */
#include "pel/HPosixPipe.h"

#include <cstring>

#include "pal/HAssert.h"

namespace HOperationSystem {

HPosixPipe::HPosixPipe(uint32_t pipeSize, uint32_t messageSize) : m_msgSize(messageSize) {
  HASSERT_TEXT(pipeSize >= messageSize && messageSize > 0, "pipe_size >= msg_size && msg_size> 0");
  // The test keeps the modulo from dividing by zero. A pipe of 64 bytes with messages of 16 gets 4
  // slots; a message size of 0 gives a pipe without slots.
  if (messageSize > 0) HASSERT_TEXT(pipeSize % messageSize == 0, "pipe_size % msg_size == 0");
  m_capacity = messageSize > 0 ? pipeSize / messageSize : 0;
  m_ring.resize(static_cast<size_t>(m_capacity) * m_msgSize);
  // The can-send event starts set, which would be untrue for a pipe that can hold nothing.
  if (m_capacity == 0) m_canSend.Reset();
  pthread_mutex_init(&m_lock, nullptr);
}

HPosixPipe::~HPosixPipe() { pthread_mutex_destroy(&m_lock); }

int32_t HPosixPipe::Write(const void* message, uint32_t size, int32_t ticks) {
  if (!HASSERT_TEXT(size == m_msgSize, "size == ((PWIN_PIPE)m_pWinPipe)->m_MsgSize")) return PAL_FAILED;
  if (!HASSERT_TEXT(nullptr != message, "NULL != msg")) return PAL_FAILED;
  HPosixWaitable* canSend = &m_canSend;
  int32_t r = WaitForPosixObjects(&canSend, 1, false, ticks, nullptr);
  // With zero ticks the caller only asked whether there is room now, so the time-out is reported
  // as a full pipe.
  if (r == PAL_TIMEOUT) return ticks != 0 ? PAL_TIMEOUT : PAL_FULL;
  if (r != PAL_OK) return PAL_FAILED;

  int32_t result = PAL_FULL;
  pthread_mutex_lock(&m_lock);
  if (m_count < m_capacity) {
    // The free slot follows the newest message and wraps round: with capacity 4, head 3 and count
    // 2 it is (3 + 2) % 4 = 1.
    uint32_t slot = (m_head + m_count) % m_capacity;
    std::memcpy(&m_ring[static_cast<size_t>(slot) * m_msgSize], message, m_msgSize);
    ++m_count;
    if (m_count == m_capacity) m_canSend.Reset();
    m_canReceive.Set();
    result = PAL_OK;
  } else {
    // Another writer filled it meanwhile.
    m_canSend.Reset();
  }
  pthread_mutex_unlock(&m_lock);
  return result;
}

int32_t HPosixPipe::Read(void* message, int32_t ticks) {
  if (!HASSERT_TEXT(nullptr != message, "msg_data")) return PAL_FAILED;
  HPosixWaitable* canReceive = &m_canReceive;
  int32_t r = WaitForPosixObjects(&canReceive, 1, false, ticks, nullptr);
  if (r == PAL_TIMEOUT) return ticks != 0 ? PAL_TIMEOUT : PAL_EMPTY;
  if (r != PAL_OK) return PAL_FAILED;

  int32_t result = PAL_EMPTY;
  pthread_mutex_lock(&m_lock);
  if (m_count > 0) {
    std::memcpy(message, &m_ring[static_cast<size_t>(m_head) * m_msgSize], m_msgSize);
    m_head = (m_head + 1) % m_capacity;
    --m_count;
    if (m_count == 0) m_canReceive.Reset();
    m_canSend.Set();
    result = PAL_OK;
  } else {
    // Another reader was faster; the event must not stay set on an empty pipe.
    m_canReceive.Reset();
  }
  pthread_mutex_unlock(&m_lock);
  return result;
}

int32_t HPosixPipe::Clear() {
  pthread_mutex_lock(&m_lock);
  // The old bytes stay in the ring; with a count of zero no reader can reach them.
  m_head = 0;
  m_count = 0;
  m_canReceive.Reset();
  if (m_capacity > 0) m_canSend.Set();
  pthread_mutex_unlock(&m_lock);
  return PAL_OK;
}

}  // namespace HOperationSystem
