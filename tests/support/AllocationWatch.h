#pragma once
// The largest single heap allocation made while a watch is alive, taken from
// the sanitizer's allocation hooks (the test builds run under
// AddressSanitizer). Without a sanitizer Available() is false and a test
// skips what it would have measured.
#include <atomic>
#include <cstddef>

extern "C" __attribute__((weak)) int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void*, size_t), void (*freeHook)(const volatile void*));

class AllocationWatch {
 public:
  AllocationWatch() {
    Install();
    Largest().store(0);
    Active().store(true);
  }
  ~AllocationWatch() { Active().store(false); }
  AllocationWatch(const AllocationWatch&) = delete;
  AllocationWatch& operator=(const AllocationWatch&) = delete;

  static bool Available() { return __sanitizer_install_malloc_and_free_hooks != nullptr; }
  size_t LargestBytes() const { return Largest().load(); }

 private:
  static std::atomic<bool>& Active() {
    static std::atomic<bool> active{false};
    return active;
  }
  static std::atomic<size_t>& Largest() {
    static std::atomic<size_t> largest{0};
    return largest;
  }
  static void OnMalloc(const volatile void*, size_t size) {
    if (!Active().load(std::memory_order_relaxed)) return;
    size_t seen = Largest().load(std::memory_order_relaxed);
    while (size > seen && !Largest().compare_exchange_weak(seen, size)) {
    }
  }
  static void OnFree(const volatile void*) {}
  // The sanitizer keeps a few hooks for the life of the process: one is
  // installed, on first use.
  static void Install() {
    static const bool installed =
        Available() && __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
    (void)installed;
  }
};
