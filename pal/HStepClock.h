#pragma once
// Time that moves only when its owner moves it (sleeps return at once, the
// time they asked for passed): simulations and benchmarks that must run the
// same on every host, as fast as it goes.
#include <atomic>
#include <cstdint>

#include "pal/HMonotonicClock.h"

namespace HOperationSystem {

class HStepClock : public HMonotonicClock {
 public:
  int64_t NowMs() override { return m_us.load() / 1000; }
  int64_t NowUs() override { return m_us.load(); }
  int32_t SleepMs(int32_t ms) override {
    m_us += static_cast<int64_t>(ms) * 1000;
    return 0;
  }
  void Advance(int64_t us) { m_us += us; }

 private:
  std::atomic<int64_t> m_us{0};
};

}  // namespace HOperationSystem
