#include "src/kernel/HProgramEnd.h"

#include <iterator>
#include <mutex>
#include <vector>

namespace {

struct Step {
  void (*release)(void*);
  void* context;
};

// Never destroyed, so that steps can be registered and run at any time,
// static destruction included.
struct Registry {
  std::mutex lock;
  std::vector<Step> steps;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

}  // namespace

void AtProgramEnd(void (*release)(void*), void* context) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.lock);
  r.steps.push_back({release, context});
}

void CancelAtProgramEnd(void (*release)(void*), void* context) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.lock);
  for (auto it = r.steps.rbegin(); it != r.steps.rend(); ++it) {
    if (it->release == release && it->context == context) {
      r.steps.erase(std::next(it).base());
      return;
    }
  }
}

void EndProgramObjects() {
  Registry& r = TheRegistry();
  for (;;) {
    Step step;
    {
      std::lock_guard<std::mutex> hold(r.lock);
      if (r.steps.empty()) return;
      step = r.steps.back();
      r.steps.pop_back();
    }
    // Run outside the lock: a destructor may fill or empty other slots.
    step.release(step.context);
  }
}

size_t PendingProgramEndSteps() {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> hold(r.lock);
  return r.steps.size();
}
