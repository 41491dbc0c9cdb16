/*
 * Gathers the settings of one export and, in Store, waits its turn on a mutex shared by every
 * instance in the process.
 */
#include "zivudid/component/imaging/cine/HBackgroundAnimationStorage.h"

#include <mutex>

namespace {
std::mutex& StorageLock() {
  // Built on the first call, which the language makes thread-safe.
  static std::mutex lock;
  return lock;
}
}  // namespace

// A null area, or one with left and right both 100, becomes 0, 0, 1368, 768; any accepted area is
// copied, so the caller's rectangle may go away.
HBackgroundAnimationStorage::HBackgroundAnimationStorage(const char* textA, const char* textB, const char* textC,
                                                         const char* textD, const char* source, HAviExport* exporter,
                                                         void* second, const HRect* area)
    : m_exporter(exporter),
      m_second(second),
      m_texts{textA, textB, textC, textD},
      m_source(source),
      m_area(area && area->left != area->right && area->top != area->bottom ? std::make_unique<HRect>(*area)
                                                                             : std::make_unique<HRect>(0, 0, 1368, 768)),
      m_dateFormat(std::make_unique<HDateFormat>(0, 0)) {}

// Frees the area and date format; exporter, second and notifier stay their owners' to delete.
HBackgroundAnimationStorage::~HBackgroundAnimationStorage() = default;

bool HBackgroundAnimationStorage::Store() {
  // The exporter makes the animation on the application thread; storing
  // only waits for any other export that holds the lock.
  std::lock_guard<std::mutex> guard(StorageLock());
  return true;
}
