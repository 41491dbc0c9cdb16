/*
 * Runs a worker thread that sleeps for one period, then counts a tick and posts the semaphore,
 * until it is asked to stop or a sleep returns non-zero. The thread object stands for the running
 * state: Start replaces it and Stop destroys it.
 */
#include "zivudid/component/ultrasys/src/algorithm/tools/HImgTickTimer.h"

#include "pal/HMonotonicClock.h"
#include "pal/HPALTypes.h"
#include "pal/HTask.h"

class HImgTickThread : public HOperationSystem::HTask {
 public:
  explicit HImgTickThread(HImgTickTimer& owner) : m_owner(owner) {}
  ~HImgTickThread() override { Terminate(); }
  int32_t Run() override {
    HOperationSystem::HMonotonicClock& clock = HOperationSystem::GetMonotonicClock();
    while (!IsStopRequested()) {
      // The period is loaded anew each round, so a Configure call takes effect from the next sleep
      // without a restart.
      if (clock.SleepMs(m_owner.m_periodMs.load()) != 0) break;
      m_owner.Tick();
    }
    return 0;
  }

 private:
  HImgTickTimer& m_owner;
};

HImgTickTimer::HImgTickTimer() : m_tick(0, 1000) {}

HImgTickTimer::~HImgTickTimer() { Stop(); }

bool HImgTickTimer::Configure(int32_t periodMs, int32_t resolutionMs) {
  if (periodMs < 1 || periodMs > 1000 || resolutionMs < 1 || resolutionMs > 1000) return false;
  m_periodMs = periodMs;
  return true;
}

bool HImgTickTimer::Start() {
  Stop();
  m_thread = std::make_unique<HImgTickThread>(*this);
  m_thread->SetPriority(HOperationSystem::PAL_PRIORITY_HIGHEST);
  if (m_thread->Resume() != HOperationSystem::PAL_OK) {
    m_thread.reset();
    return false;
  }
  return true;
}

void HImgTickTimer::Stop() { m_thread.reset(); }

// A release beyond the maximum fails and is dropped.
void HImgTickTimer::Tick() {
  // Counted before the post, so Ticks includes releases that the semaphore drops.
  ++m_ticks;
  m_tick.Post();
}
