/*
 * Keeps one process-wide factory pointer that handles read when they are constructed; null stands
 * for the host's factory, so callers get a usable reference before anything is installed.
 */
#include "pal/HPALFactory.h"

#include <atomic>

namespace HOperationSystem {

namespace {
std::atomic<HPALFactory*> g_installed{nullptr};
}

HPALFactory& GetPALFactory() {
  HPALFactory* f = g_installed.load(std::memory_order_acquire);
  return f ? *f : HostPALFactory();
}

HPALFactory* InstallPALFactory(HPALFactory* factory) {
  // The exchange swaps and reads in one step, so two concurrent installs cannot both get the same
  // previous factory.
  HPALFactory* previous = g_installed.exchange(factory, std::memory_order_acq_rel);
  return previous ? previous : &HostPALFactory();
}

}  // namespace HOperationSystem
