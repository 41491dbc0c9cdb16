#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"

#include <atomic>

#include "pal/HMailbox.h"
#include "pal/HMonotonicClock.h"
#include "pal/HPALTypes.h"

namespace {
std::atomic<HRealImgTool*> g_tool{nullptr};
}

int32_t HRealImgTool::FrameBytes(int32_t lines, int32_t, int32_t frames) {
  return GetFrameHeaderSize() + lines * frames * 512;
}

intptr_t HRealImgTool::SendToThread(HImgWindow window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (!window) return 0;
  intptr_t result = 0;
  if (window->Send(message, wparam, lparam, &result, HOperationSystem::PAL_WAIT_FOREVER) != HOperationSystem::PAL_OK)
    return 0;
  return result;
}

bool HRealImgTool::PostToThread(HImgWindow window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  return window && window->Post(message, wparam, lparam) == HOperationSystem::PAL_OK;
}

void HRealImgTool::Install(HRealImgTool* tool) { g_tool.store(tool, std::memory_order_release); }
HRealImgTool* HRealImgTool::GetInstance() { return g_tool.load(std::memory_order_acquire); }

void HPaceClock::Start() {
  m_lastUs = HOperationSystem::GetMonotonicClock().NowUs();
  m_accumulatedMs = 0;
}

bool HPaceClock::Due(int32_t periodMs, int32_t* elapsedMs) {
  int64_t now = HOperationSystem::GetMonotonicClock().NowUs();
  m_accumulatedMs += static_cast<int32_t>((now - m_lastUs) / 1000);
  m_lastUs = now;
  if (periodMs <= 0 || m_accumulatedMs < periodMs) return false;
  if (elapsedMs) *elapsedMs = m_accumulatedMs;
  m_accumulatedMs -= periodMs;
  while (m_accumulatedMs >= periodMs) m_accumulatedMs -= periodMs;
  return true;
}
