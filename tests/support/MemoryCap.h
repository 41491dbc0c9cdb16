#pragma once
// Runs a piece of work in a child process whose heap may grow by at most a
// cap. Under the sanitizers (which reserve far more address space than they
// use) the child counts what it allocates through their hooks and ends as
// soon as the count passes the cap; without them the child runs under an
// address-space limit of what it had plus the cap, so an allocation beyond
// it fails. Either way a reader that would take gigabytes stops early
// instead of taking the machine's memory.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>

extern "C" __attribute__((weak)) int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void*, size_t), void (*freeHook)(const volatile void*));
extern "C" __attribute__((weak)) size_t __sanitizer_get_allocated_size(const volatile void* p);

namespace memorycap {

enum Outcome { kDone = 0, kWorkFailed = 1, kOverCap = 2, kNoChild = 3, kCrashed = 4 };

inline std::atomic<int64_t>& Held() {
  static std::atomic<int64_t> held{0};
  return held;
}
inline int64_t& Cap() {
  static int64_t cap = 0;
  return cap;
}
inline void OnMalloc(const volatile void*, size_t size) {
  if (Held().fetch_add(static_cast<int64_t>(size)) + static_cast<int64_t>(size) > Cap()) _exit(kOverCap);
}
inline void OnFree(const volatile void* p) {
  if (p) Held().fetch_sub(static_cast<int64_t>(__sanitizer_get_allocated_size(p)));
}

// The process's address space now, in bytes (0 when unknown).
inline uint64_t AddressSpace() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long pages = 0;
  const bool read = std::fscanf(f, "%lu", &pages) == 1;
  std::fclose(f);
  return read ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// What became of work() run in a child whose heap may grow by capBytes.
inline Outcome RunWithin(int64_t capBytes, const std::function<bool()>& work) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return kNoChild;
  if (child == 0) {
    if (__sanitizer_install_malloc_and_free_hooks && __sanitizer_get_allocated_size) {
      Cap() = capBytes;
      if (!__sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree)) _exit(kNoChild);
    } else {
      const uint64_t now = AddressSpace();
      const rlimit limit{now + static_cast<uint64_t>(capBytes), now + static_cast<uint64_t>(capBytes)};
      if (now == 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(kNoChild);
    }
    bool ok = false;
    try {
      ok = work();
    } catch (...) {
      _exit(kOverCap);  // std::bad_alloc under the address-space limit
    }
    _exit(ok ? kDone : kWorkFailed);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return kNoChild;
  return WIFEXITED(status) ? static_cast<Outcome>(WEXITSTATUS(status)) : kCrashed;
}

}  // namespace memorycap
