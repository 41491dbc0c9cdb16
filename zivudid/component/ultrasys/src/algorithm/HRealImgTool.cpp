/*
 * Keeps the automatic calculation's marks for strip kinds 4 and 5, lends process-wide buffers and
 * delivers messages to thread windows. Each change to a mark is made under m_showLock and raises
 * that kind's serial; readers take the same lock and get copies, so they never see a half-written
 * state. The per-column traces lie beside the marks under the same lock but are cleared
 * separately.
 */
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "pal/HMailbox.h"
#include "pal/HPALTypes.h"
#include "zivudid/component/ultrasys/src/algorithm/HCurveManager.h"
#include "zivudid/component/ultrasys/src/algorithm/tools/HImgTools.h"

namespace {
std::atomic<HRealImgTool*> g_tool{nullptr};
}

// The second argument is ignored. With the default 12-byte header, 128 lines and 2 frames give 12
// + 128 * 2 * 512 = 131084 bytes.
int32_t HRealImgTool::FrameBytes(int32_t lines, int32_t, int32_t frames) {
  return GetFrameHeaderSize() + lines * frames * 512;
}

// There is no time limit. A result of 0 may be the thread's own answer or a failed delivery;
// SendToThreadWithin tells the two apart.
intptr_t HRealImgTool::SendToThread(HImgWindow window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  if (!window) return 0;
  intptr_t result = 0;
  if (window->Send(message, wparam, lparam, &result, HOperationSystem::PAL_WAIT_FOREVER) != HOperationSystem::PAL_OK)
    return 0;
  return result;
}

bool HRealImgTool::SendToThreadWithin(HImgWindow window, uint32_t message, uintptr_t wparam, intptr_t lparam,
                                      int32_t ticks, intptr_t* result) {
  intptr_t answer = 0;
  const bool ok = window && window->Send(message, wparam, lparam, &answer, ticks) == HOperationSystem::PAL_OK;
  // The result is written on failure too, as 0, so the caller never reads a stale value.
  if (result) *result = ok ? answer : 0;
  return ok;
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

// Takes no lock itself: the caller must hold m_showLock for as long as it uses the pointer. Kinds
// other than 4 and 5 give null.
HSpecAutoCalcShow* HRealImgTool::Show(int16_t kind) {
  if (kind == 4) return &m_show[0];
  if (kind == 5) return &m_show[1];
  return nullptr;
}

void HRealImgTool::SetLiveTrace(int16_t kind, const int16_t values[6], int32_t column) {
  std::lock_guard<std::mutex> lock(m_showLock);
  HSpecAutoCalcShow* s = Show(kind);
  if (!s || !values) return;
  std::copy_n(values, 6, s->live.trace);
  s->live.column = column;
  ++s->serial;
  // An out-of-range column is still shown as the live position, but it is not kept and cannot grow
  // the table past kMaxTraceColumns.
  if (column < 0 || column >= kMaxTraceColumns) return;
  auto& columns = m_columnTraces[s == &m_show[0] ? 0 : 1];
  // Skipped columns are filled with -1 to mark them as not drawn: column 5 on an empty table makes
  // six entries, of which 0 to 4 hold -1.
  if (static_cast<size_t>(column) >= columns.size()) columns.resize(static_cast<size_t>(column) + 1, {-1, -1, -1});
  columns[static_cast<size_t>(column)] = {values[0], values[1], values[2]};
}

bool HRealImgTool::ReadColumnTrace(int16_t kind, int32_t column, int16_t out[3]) const {
  std::lock_guard<std::mutex> lock(m_showLock);
  const int32_t k = kind == 4 ? 0 : kind == 5 ? 1 : -1;
  if (k < 0 || column < 0 || !out) return false;
  const auto& columns = m_columnTraces[k];
  // A negative first value is the mark of a column that was skipped, so it counts as not held.
  if (static_cast<size_t>(column) >= columns.size() || columns[static_cast<size_t>(column)][0] < 0) return false;
  std::copy_n(columns[static_cast<size_t>(column)].begin(), 3, out);
  return true;
}

int32_t HRealImgTool::FirstHeldColumn(int16_t kind) const {
  std::lock_guard<std::mutex> lock(m_showLock);
  const int32_t k = kind == 4 ? 0 : kind == 5 ? 1 : -1;
  if (k < 0) return -1;
  const auto& columns = m_columnTraces[k];
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i][0] >= 0) return static_cast<int32_t>(i);
  return -1;
}

void HRealImgTool::ClearColumnTraces(int16_t kind) {
  std::lock_guard<std::mutex> lock(m_showLock);
  if (kind == 4) m_columnTraces[0].clear();
  if (kind == 5) m_columnTraces[1].clear();
}

void HRealImgTool::DrawLiveMarker(int16_t kind, const HSpecLiveMarker& marker) {
  std::lock_guard<std::mutex> lock(m_showLock);
  if (HSpecAutoCalcShow* s = Show(kind)) {
    s->live = marker;
    ++s->serial;
  }
}

void HRealImgTool::DrawCycleMark(int16_t kind, const HSpecCycleMark& mark) {
  std::lock_guard<std::mutex> lock(m_showLock);
  if (HSpecAutoCalcShow* s = Show(kind)) {
    s->mark = mark;
    ++s->serial;
  }
}

// Takes no lock here because GetAutoCalcShow does; the mutex is not recursive, so locking it twice
// on one thread must be avoided.
HSpecCycleMark HRealImgTool::GetCycleMark(int16_t kind) const { return GetAutoCalcShow(kind).mark; }

void HRealImgTool::StopAutoTrace(int16_t kind) {
  std::lock_guard<std::mutex> lock(m_showLock);
  if (HSpecAutoCalcShow* s = Show(kind)) {
    // The serial outlives the reset and moves on by one; starting again from 0 could match a count
    // a view has already seen and hide the change.
    const uint32_t serial = s->serial;
    *s = HSpecAutoCalcShow{};
    s->serial = serial + 1;
  }
}

HSpecAutoCalcShow HRealImgTool::GetAutoCalcShow(int16_t kind) const {
  std::lock_guard<std::mutex> lock(m_showLock);
  const HSpecAutoCalcShow* s = kind == 4 ? &m_show[0] : kind == 5 ? &m_show[1] : nullptr;
  return s ? *s : HSpecAutoCalcShow{};
}

void HRealImgTool::Install(HRealImgTool* tool) {
  // Another tool draws on another surface, which holds none of the
  // layer's curves.
  if (g_tool.exchange(tool, std::memory_order_acq_rel) != tool) HCurveManager::GetInstance().Reset();
}
void HRealImgTool::EraseCurveRect(const HImgRect& rect) {
  HCurveManager::GetInstance().EraseRect(rect, HCurveManager::kTraceCurve, true);
}
HRealImgTool* HRealImgTool::GetInstance() { return g_tool.load(std::memory_order_acquire); }

uint8_t* HRealImgTool::GetCaptureBuffer() {
  // Made on the first call and never resized, so the pointer handed out stays valid.
  static std::vector<uint8_t> capture(kCaptureBytes, 0);
  return capture.data();
}

void HRealImgTool::ReadSimFile(const char* name, void* record, int32_t size) {
  HImgTools::ReadDataFile(name, record, size);
}
