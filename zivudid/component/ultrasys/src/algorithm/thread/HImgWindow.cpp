/*
 * Keeps one atomic mailbox pointer per thread slot, and a separate list that owns the mailboxes.
 * Lookups read the slot without a lock; the mutex guards the list alone. Closing empties the slot
 * but leaves the list untouched.
 */
#include "zivudid/component/ultrasys/src/algorithm/thread/HImgWindow.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "pal/HMailbox.h"

namespace {

constexpr int32_t kMailboxCapacity = 256;

std::atomic<HImgWindow> g_windows[IMG_WINDOW_COUNT];

// Every mailbox ever made lives to the end of the process.
std::mutex& KeptLock() {
  static std::mutex lock;
  return lock;
}
std::vector<std::unique_ptr<HOperationSystem::HMailbox>>& Kept() {
  static std::vector<std::unique_ptr<HOperationSystem::HMailbox>> kept;
  return kept;
}

}  // namespace

HImgWindow GetImgWindow(HImgThreadSlot slot) {
  return slot >= 0 && slot < IMG_WINDOW_COUNT ? g_windows[slot].load(std::memory_order_acquire) : nullptr;
}

HImgWindow CreateImgWindow(HImgThreadSlot slot) {
  if (slot < 0 || slot >= IMG_WINDOW_COUNT) return nullptr;
  auto box = std::make_unique<HOperationSystem::HMailbox>(kMailboxCapacity);
  HImgWindow w = box.get();
  {
    std::lock_guard<std::mutex> guard(KeptLock());
    Kept().push_back(std::move(box));
  }
  // Release pairs with the acquire load in GetImgWindow, so a thread that sees the pointer also
  // sees the finished mailbox.
  g_windows[slot].store(w, std::memory_order_release);
  return w;
}

void CloseImgWindow(HImgThreadSlot slot) {
  if (slot < 0 || slot >= IMG_WINDOW_COUNT) return;
  // The exchange hands the pointer to one caller; a repeated close gets null.
  HImgWindow w = g_windows[slot].exchange(nullptr, std::memory_order_acq_rel);
  if (w) w->Close();
}
