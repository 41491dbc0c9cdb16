#include "zivudid/application/periapp/media/HH264LiveStream.h"

#include <mutex>

#include "pal/HPALTypes.h"

namespace {
std::mutex g_lock;
HH264LiveStream* g_instance = nullptr;
constexpr int32_t kFrameWaitTicks = 50;
}  // namespace

HH264LiveStream* HH264LiveStream::GetInstance() {
  std::lock_guard<std::mutex> guard(g_lock);
  if (!g_instance) g_instance = new HH264LiveStream();
  return g_instance;
}

void HH264LiveStream::DestroyInstance() {
  std::lock_guard<std::mutex> guard(g_lock);
  delete g_instance;
  g_instance = nullptr;
}

void HH264LiveStream::Stop() { m_started = false; }

int32_t HH264LiveStream::ReadFrame(uint8_t*, int32_t, int32_t*, int32_t*, int32_t) {
  m_frameQueued.Wait(kFrameWaitTicks);
  return -1;
}

int32_t HH264LiveStream::ReadTimeLine(uint8_t*, int32_t, int32_t timeoutTicks) {
  m_blockQueued.Wait(timeoutTicks);
  return -1;
}
