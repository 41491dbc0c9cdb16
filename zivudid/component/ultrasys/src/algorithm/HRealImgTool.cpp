#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"

#include <atomic>
#include <vector>

#include "pal/HMailbox.h"
#include "pal/HPALTypes.h"
#include "zivudid/component/ultrasys/src/algorithm/tools/HImgTools.h"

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

uint32_t* HRealImgTool::GetStripImage() {
  static std::vector<uint32_t> canvas(800 * 480);
  return canvas.data();
}

uint32_t* HRealImgTool::GetColumnBuffer() {
  // A column as tall as the tallest strip area.
  static std::vector<uint32_t> column(1024);
  return column.data();
}

void HRealImgTool::Install(HRealImgTool* tool) { g_tool.store(tool, std::memory_order_release); }
HRealImgTool* HRealImgTool::GetInstance() { return g_tool.load(std::memory_order_acquire); }

void HRealImgTool::ReadSimFile(const char* name, void* record, int32_t size) {
  HImgTools::ReadDataFile(name, record, size);
}
