// The simulator layer's locks and bounded queue beside the standard
// library's own mutex and a mutex-guarded deque doing the same work.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <mutex>

#include "zivudid/framework/simulator/HLocks.h"

namespace {

void BM_SpinLockUncontended(benchmark::State& state) {
  HSpinLock lock;
  int64_t n = 0;
  for (auto _ : state) {
    lock.Lock();
    benchmark::DoNotOptimize(++n);
    lock.Unlock();
  }
}
BENCHMARK(BM_SpinLockUncontended);

void BM_MutexLockUncontended(benchmark::State& state) {
  HMutexLock lock;
  int64_t n = 0;
  for (auto _ : state) {
    lock.Lock();
    benchmark::DoNotOptimize(++n);
    lock.Unlock();
  }
}
BENCHMARK(BM_MutexLockUncontended);

void BM_StdMutexUncontended(benchmark::State& state) {  // reference
  std::mutex lock;
  int64_t n = 0;
  for (auto _ : state) {
    lock.lock();
    benchmark::DoNotOptimize(++n);
    lock.unlock();
  }
}
BENCHMARK(BM_StdMutexUncontended);

void BM_SpinLockContended(benchmark::State& state) {
  static HSpinLock lock;
  static int64_t n = 0;
  for (auto _ : state) {
    lock.Lock();
    benchmark::DoNotOptimize(++n);
    lock.Unlock();
  }
}
BENCHMARK(BM_SpinLockContended)->Threads(2)->Threads(4);

void BM_StdMutexContended(benchmark::State& state) {  // reference
  static std::mutex lock;
  static int64_t n = 0;
  for (auto _ : state) {
    lock.lock();
    benchmark::DoNotOptimize(++n);
    lock.unlock();
  }
}
BENCHMARK(BM_StdMutexContended)->Threads(2)->Threads(4);

struct Record {
  uint32_t id;
  uintptr_t words[3];
};

void BM_BoundedQueuePutGet(benchmark::State& state) {
  HBoundedQueue q(sizeof(Record), 32);
  Record in{1, {2, 3, 4}}, out{};
  for (auto _ : state) {
    q.TryPut(&in);
    q.TryGet(&out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_BoundedQueuePutGet);

void BM_DequeUnderMutexPutGet(benchmark::State& state) {  // reference
  std::mutex lock;
  std::deque<Record> q;
  Record in{1, {2, 3, 4}}, out{};
  for (auto _ : state) {
    {
      std::lock_guard<std::mutex> g(lock);
      q.push_back(in);
    }
    {
      std::lock_guard<std::mutex> g(lock);
      out = q.front();
      q.pop_front();
    }
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_DequeUnderMutexPutGet);

}  // namespace

BENCHMARK_MAIN();
