#pragma once
// The host's pipe: a ring of fixed-size messages under a lock, with a
// can-send event (set while there is room) and a can-receive event (set while
// messages wait) on which writers and readers block.
#include <pthread.h>

#include <cstdint>
#include <vector>

#include "pal/HPALBase.h"
#include "pel/HPosixWait.h"

namespace HOperationSystem {

class HPosixPipe : public HPipeBase {
 public:
  HPosixPipe(uint32_t pipeSize, uint32_t messageSize);
  ~HPosixPipe() override;

  void* GetHandle() override { return this; }
  int32_t Write(const void* message, uint32_t size, int32_t ticks) override;
  int32_t Read(void* message, int32_t ticks) override;
  int32_t Clear() override;

  uint32_t Capacity() const { return m_capacity; }

 private:
  pthread_mutex_t m_lock;
  HPosixEventCore m_canReceive{false, false};
  HPosixEventCore m_canSend{true, false};
  std::vector<uint8_t> m_ring;
  uint32_t m_msgSize;
  uint32_t m_capacity;
  uint32_t m_head = 0;   // oldest message
  uint32_t m_count = 0;
};

}  // namespace HOperationSystem
