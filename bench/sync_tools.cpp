// The simulator layer's locks and bounded queue beside the standard
// library's own mutex and a mutex-guarded deque doing the same work. The
// uncontended locks and the queue alternate with theirs, 1,000 a run, for
// their ratios.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <mutex>

#include "bench/BenchRatio.h"
#include "zivudid/framework/simulator/HLocks.h"

namespace {

void BM_SpinLockUncontended(benchmark::State& state) {
  HSpinLock lock;
  int64_t n = 0;
  for (auto _ : state) {
    lock.Lock();
    // Keeps the compiler from folding the increments into one addition, so there is real work
    // between lock and unlock.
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
  // Static, because the library runs this function once in each thread: a local lock would belong
  // to one thread and never be contended. The plain counter is shared too, and only the lock keeps
  // its increments from racing.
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

// Plain data with no pointers to own, since the queue is told only the record's size and is handed
// bare addresses. With 64-bit pointers it takes 32 bytes: 4 for id, 4 of padding and 24 for words.
struct Record {
  uint32_t id;
  uintptr_t words[3];
};

void BM_BoundedQueuePutGet(benchmark::State& state) {
  HBoundedQueue q(sizeof(Record), 32);
  Record in{1, {2, 3, 4}}, out{};
  // Each put is followed at once by its get, so at most one record waits and the costs of a full
  // or an empty queue are not measured.
  for (auto _ : state) {
    q.TryPut(&in);
    q.TryGet(&out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_BoundedQueuePutGet);

// The reference: a deque under a mutex, one record in and out.
struct GuardedDeque {
  // Takes the mutex twice, once to put and once to get, to mirror the queue's two separate calls.
  // A single lock around both would spare the reference half its locking.
  void PutGet(const Record& in, Record& out) {
    {
      std::lock_guard<std::mutex> g(lock);
      q.push_back(in);
    }
    {
      std::lock_guard<std::mutex> g(lock);
      // front() needs a deque that is not empty, which the push just above ensures.
      out = q.front();
      q.pop_front();
    }
    benchmark::DoNotOptimize(out);
  }
  std::mutex lock;
  std::deque<Record> q;
};

void BM_DequeUnderMutexPutGet(benchmark::State& state) {  // reference
  GuardedDeque d;
  Record in{1, {2, 3, 4}}, out{};
  for (auto _ : state) d.PutGet(in, out);
}
BENCHMARK(BM_DequeUnderMutexPutGet);

// A thousand lock, count, unlock of any lock.
template <class Lock, class Take, class Give>
void ThousandLocks(Lock& lock, int64_t& n, Take take, Give give) {
  // A single lock and unlock is very short beside the reading of a clock, so a run holds a
  // thousand. The caller passes take and give because the lock classes spell their methods
  // differently, Lock against lock.
  for (int32_t i = 0; i < 1000; ++i) {
    take(lock);
    benchmark::DoNotOptimize(++n);
    give(lock);
  }
}

// One of our locks beside std::mutex, alternated.
template <class Lock>
void BesideStdMutex(benchmark::State& state, const char* ours, const char* reference) {
  Lock mine;
  std::mutex standard;
  // Both sides count in the same variable, so they differ only in the lock. One thread runs them
  // in turn, and neither lock is ever waited for.
  int64_t n = 0;
  benchratio::Alternate(
      state, ours, reference,
      [&] { ThousandLocks(mine, n, [](Lock& l) { l.Lock(); }, [](Lock& l) { l.Unlock(); }); },
      [&] { ThousandLocks(standard, n, [](std::mutex& l) { l.lock(); }, [](std::mutex& l) { l.unlock(); }); });
}

void BM_SpinLockBesideStdMutex(benchmark::State& state) {
  BesideStdMutex<HSpinLock>(state, "1000 spin locks", "1000 std::mutex locks");
}
BENCHMARK(BM_SpinLockBesideStdMutex)->Unit(benchmark::kMicrosecond);

void BM_MutexLockBesideStdMutex(benchmark::State& state) {
  // The reference has a label of its own, apart from the spin lock's, so that each lock is set
  // against the std::mutex runs it alternated with.
  BesideStdMutex<HMutexLock>(state, "1000 mutex locks", "1000 std::mutex locks (beside the mutex)");
}
BENCHMARK(BM_MutexLockBesideStdMutex)->Unit(benchmark::kMicrosecond);

void BM_QueueBesideDeque(benchmark::State& state) {
  HBoundedQueue q(sizeof(Record), 32);
  GuardedDeque d;
  Record in{1, {2, 3, 4}}, out{};
  // Here the callables do one put and get each, and the count of 1000 is passed as an argument
  // instead of being looped inside them as in ThousandLocks.
  benchratio::AlternateRepeated(
      state, 1000, "1000 queue put and get", "1000 deque put and get under a mutex",
      [&] {
        q.TryPut(&in);
        q.TryGet(&out);
        benchmark::DoNotOptimize(out);
      },
      [&] { d.PutGet(in, out); });
}
BENCHMARK(BM_QueueBesideDeque)->Unit(benchmark::kMicrosecond);

}  // namespace

// The first two strings of a row are the labels used in the benchmarks above and must match them
// letter for letter; the third describes the ratio.
BENCH_RATIO_MAIN({"1000 spin locks", "1000 std::mutex locks", "spin lock beside std::mutex", 0},
                 {"1000 mutex locks", "1000 std::mutex locks (beside the mutex)", "mutex lock beside std::mutex", 0},
                 {"1000 queue put and get", "1000 deque put and get under a mutex", "bounded queue beside a deque", 0})
