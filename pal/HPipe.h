#pragma once
// A bounded pipe of fixed-size messages between threads.
#include <cstdint>

#include "pal/HPALBase.h"

namespace HOperationSystem {

class HPipe {
 public:
  // Sizes in bytes; the pipe holds pipeSize / messageSize messages.
  HPipe(uint32_t pipeSize, uint32_t messageSize);
  ~HPipe();
  HPipe(const HPipe&) = delete;
  HPipe& operator=(const HPipe&) = delete;

  void* GetHandle();
  // 0 written, 1 failure, 2 timed out, 3 full (ticks 0).
  int32_t Write(const void* message, uint32_t size, int32_t ticks);
  // Copies the oldest message (message size bytes). 0 read, 1 failure,
  // 2 timed out, 4 empty (ticks 0).
  int32_t Read(void* message, int32_t ticks);
  int32_t Clear();
  uint32_t GetMessageSize() const { return m_nMsgSize; }

 private:
  HPipeBase* m_pPipeBase = nullptr;
  uint32_t m_nMsgSize;
};

}  // namespace HOperationSystem
