#include "zivudid/framework/simulator/HLocks.h"

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cstdio>

void SpinBackOff(uint32_t attempt) {
  if (attempt < 512) {
    for (int i = 0; i < 4; ++i) {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
  } else if (attempt < 1024) {
    sched_yield();
  } else {
    timespec ts{0, 1000 * 1000};
    nanosleep(&ts, nullptr);
  }
}

void HSpinLock::Lock() {
  for (uint32_t n = 0; !TryLock(); ++n) SpinBackOff(n);
}

HFixedPool::HFixedPool(size_t objectSize, int32_t blocksPerChunk)
    : m_objectSize(std::max<size_t>(sizeof(void*), (objectSize + 3) & ~size_t{3})),
      m_blocks(std::max(4, blocksPerChunk)) {
  // Blocks hold the free-list link in their first word, so they are at least
  // pointer-sized and pointer-aligned.
  m_objectSize = (m_objectSize + alignof(void*) - 1) & ~(alignof(void*) - 1);
}

HFixedPool::~HFixedPool() {
  for (unsigned char* c : m_chunks) delete[] c;
}

void* HFixedPool::Allocate(size_t size) {
  if (((size + 3) & ~size_t{3}) > m_objectSize) return nullptr;
  if (!m_free) {
    auto* chunk = new unsigned char[m_objectSize * static_cast<size_t>(m_blocks)];
    m_chunks.push_back(chunk);
    for (int32_t i = m_blocks - 1; i >= 0; --i) {
      void* block = chunk + static_cast<size_t>(i) * m_objectSize;
      *static_cast<void**>(block) = m_free;
      m_free = block;
    }
  }
  void* block = m_free;
  m_free = *static_cast<void**>(block);
  return block;
}

void HFixedPool::Free(void* block, size_t size) {
  if (!block) return;
  *static_cast<void**>(block) = m_free;
  m_free = block;
}

void HCappedCounter::Add(int32_t n) {
  if (n <= 0) return;
  int32_t v = m_value.load();
  while (v != m_max) {
    int32_t next = static_cast<int32_t>(std::min<int64_t>(int64_t{v} + n, m_max));
    if (m_value.compare_exchange_weak(v, next)) return;
  }
}

bool HCappedCounter::TryTake() {
  int32_t v = m_value.load();
  while (v > 0)
    if (m_value.compare_exchange_weak(v, v - 1)) return true;
  return false;
}
