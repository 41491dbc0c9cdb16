// A whole-program run whose heap runs away is otherwise ended by the
// kernel's OOM killer, which names no allocation. Under AddressSanitizer a
// watchdog thread reads the heap in use four times a second; past the limit
// (HALCYRA_TEST_HEAP_LIMIT_MB, 6000 when unset, 0 for none) it prints the
// allocation stacks that hold most of it and aborts, while the runaway is
// still there to be seen. Without the sanitizer nothing runs.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

extern "C" __attribute__((weak)) size_t __sanitizer_get_current_allocated_bytes();
extern "C" __attribute__((weak)) void __sanitizer_print_memory_profile(size_t top_percent, size_t max_contexts);

namespace {

class HeapWatchdog {
 public:
  HeapWatchdog() {
    if (!__sanitizer_get_current_allocated_bytes || !__sanitizer_print_memory_profile) return;
    const char* set = std::getenv("HALCYRA_TEST_HEAP_LIMIT_MB");
    const unsigned long long mb = set ? std::strtoull(set, nullptr, 10) : 6000;
    if (mb == 0) return;
    m_limit = static_cast<size_t>(mb) << 20;
    m_thread = std::thread([this] { Watch(); });
  }
  ~HeapWatchdog() {
    if (!m_thread.joinable()) return;
    {
      std::lock_guard<std::mutex> g(m_lock);
      m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
  }
  HeapWatchdog(const HeapWatchdog&) = delete;
  HeapWatchdog& operator=(const HeapWatchdog&) = delete;

 private:
  void Watch() {
    std::unique_lock<std::mutex> g(m_lock);
    while (!m_wake.wait_for(g, std::chrono::milliseconds(250), [this] { return m_stop; })) {
      const size_t held = __sanitizer_get_current_allocated_bytes();
      if (held <= m_limit) continue;
      const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
      std::fprintf(stderr, "heap watchdog: %zu MB in use (limit %zu MB) during %s.%s; largest holders:\n", held >> 20,
                   m_limit >> 20, test ? test->test_suite_name() : "-", test ? test->name() : "-");
      __sanitizer_print_memory_profile(90, 20);
      std::fflush(stderr);
      std::abort();
    }
  }

  size_t m_limit = 0;
  std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_stop = false;
  std::thread m_thread;
};

HeapWatchdog g_heapWatchdog;

}  // namespace
