/*
 * Runs a callback periodically by handing a Record to a platform timer, which calls the record's
 * OnTimer. InitTimer has to succeed once before StartTimer can. The record is shared with the
 * timer's thread, so it must outlive the platform timer.
 */
#include "zivudid/os/WinEnv/HMultimediaTimer.h"

#include <atomic>

#include "pal/HPALFactory.h"

namespace {
std::atomic<uint32_t> g_nextTimerId{1};
}  // namespace

struct HMultimediaTimer::Record : HOperationSystem::HTimerClient {
  uint32_t resolution = 0;
  uint32_t delay = 0;
  uint32_t timerId = 0;
  HMultimediaTimerCallback callback = nullptr;
  bool active = false;
  HOperationSystem::HTimerBase* timer = nullptr;

  void OnTimer() override {
    if (callback) callback();
  }
};

HMultimediaTimer::HMultimediaTimer() : m_record(new Record) {}

HMultimediaTimer::~HMultimediaTimer() {
  // The platform timer still points at the record, so it has to be gone before the record is
  // deleted.
  StopTimer();
  delete m_record;
}

bool HMultimediaTimer::InitTimer(uint32_t delay, uint32_t resolution, HMultimediaTimerCallback callback) {
  // A refused call leaves the earlier values in place.
  if (resolution < kMinPeriod || resolution > kMaxPeriod || !callback) return false;
  m_record->delay = delay;
  m_record->resolution = resolution;
  m_record->callback = callback;
  return true;
}

bool HMultimediaTimer::StartTimer() {
  StopTimer();
  // A record that was never initialised has no callback and resolution 0, and is turned down here.
  if (!m_record->callback || m_record->resolution < kMinPeriod) return false;
  m_record->active = true;
  // The callback and delay are set before the timer exists, so its thread
  // reads them only after they are written.
  m_record->timer = HOperationSystem::GetPALFactory().CreateTimer(m_record, m_record->delay, true);
  if (!m_record->timer) {
    m_record->active = false;
    return false;
  }
  m_record->timerId = g_nextTimerId.fetch_add(1);
  // Id 0 means no running timer, so when the 32-bit counter wraps to 0 the next number is drawn.
  if (m_record->timerId == 0) m_record->timerId = g_nextTimerId.fetch_add(1);
  return true;
}

void HMultimediaTimer::StopTimer() {
  if (!m_record->active) return;
  // Deleting the platform timer waits out a callback in progress.
  delete m_record->timer;
  m_record->timer = nullptr;
  m_record->timerId = 0;
  m_record->active = false;
}

bool HMultimediaTimer::IsActive() const { return m_record->active; }
uint32_t HMultimediaTimer::TimerId() const { return m_record->timerId; }
