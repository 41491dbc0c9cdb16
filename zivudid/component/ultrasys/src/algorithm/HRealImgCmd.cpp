/*
 * Turns imaging requests into numbered messages for one thread's window and delivers them through
 * HRealImgTool. Sent requests block the caller until they are answered; posted ones only report
 * whether they were queued. Save requests also share one record: arguments, ticket and counter are
 * written in that order before delivery, and the message carries the counter's address.
 */
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"

#include "pal/HMonotonicClock.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"

HRealImgCmd& HRealImgCmd::GetInstance() {
  static HRealImgCmd cmd;
  return cmd;
}

intptr_t HRealImgCmd::To2d(uint32_t msg, int32_t w, void* record) {
  return HRealImgTool::SendToThread(GetImgWindow(IMG_WINDOW_2D), msg, W(w), reinterpret_cast<intptr_t>(record));
}

// The thread's own answer is dropped, so true says only that the request was handled, not what the
// redraw returned.
bool HRealImgCmd::RedrawAll2dWithin(int32_t ticks) {
  return HRealImgTool::SendToThreadWithin(GetImgWindow(IMG_WINDOW_2D), 1067, W(1), 0, ticks, nullptr);
}

bool HRealImgCmd::FreeRedrawWithin(int32_t ticks) {
  return HRealImgTool::SendToThreadWithin(GetImgWindow(IMG_WINDOW_2D), 1068, W(1), 0, ticks, nullptr);
}

intptr_t HRealImgCmd::To2dValue(uint32_t msg, int32_t w, intptr_t value) {
  return HRealImgTool::SendToThread(GetImgWindow(IMG_WINDOW_2D), msg, W(w), value);
}

intptr_t HRealImgCmd::ToRead(uint32_t msg, int32_t w, intptr_t value) {
  return HRealImgTool::SendToThread(GetImgWindow(IMG_WINDOW_READ), msg, W(w), value);
}

intptr_t HRealImgCmd::ToTimeLine(uint32_t msg, int32_t w, intptr_t value) {
  return HRealImgTool::SendToThread(GetImgWindow(IMG_WINDOW_TIMELINE), msg, W(w), value);
}

bool HRealImgCmd::ReadOp1033(int16_t first, uint16_t second) {
  return HRealImgTool::PostToThread(GetImgWindow(IMG_WINDOW_READ), 1033, W(first), second);
}

bool HRealImgCmd::PostRunTimeLine() { return HRealImgTool::PostToThread(GetImgWindow(IMG_WINDOW_TIMELINE), 1028, 0, 0); }

intptr_t HRealImgCmd::SetPrf(int16_t kind, float* value) {
  intptr_t r = ToTimeLine(1064, kind, reinterpret_cast<intptr_t>(value));
  HOperationSystem::GetMonotonicClock().SleepMs(10);
  return r;
}

// Both sends wait, the ECG thread first; only its answer goes back to the caller.
intptr_t HRealImgCmd::SetEcgBuffer(void* buffer) {
  intptr_t l = reinterpret_cast<intptr_t>(buffer);
  intptr_t r = HRealImgTool::SendToThread(GetImgWindow(IMG_WINDOW_ECG), 1037, 0, l);
  HRealImgTool::SendToThread(GetImgWindow(IMG_WINDOW_READ), 1037, 0, l);
  return r;
}

intptr_t HRealImgCmd::SaveRequest(uint32_t message, int16_t wparam, bool send, const intptr_t (&r)[6]) {
  // Arguments first, then the counter: the save thread reads the record
  // when it takes the last of the queued requests.
  for (int32_t i = 0; i < 6; ++i) m_save.r[i].store(r[i]);
  // Message 1046 with a nonzero wparam goes on with a save already begun, so it keeps the current
  // ticket; the other requests take a new one.
  const bool starts = message != 1046 || wparam == 0;
  if (starts) {
    // Ticket 0 stays free for reports that belong to no save.
    uint32_t next = m_save.ticket.load() + 1;
    // After ticket 4294967295 the sum wraps to 0 and is moved on to 1.
    if (next == 0) next = 1;
    m_save.ticket.store(next);
  }
  // Raised before delivery, so the thread finds the new count when it takes this message. The
  // count stays raised even if delivery fails.
  m_save.counter.fetch_add(1);
  HImgWindow w = GetImgWindow(IMG_WINDOW_SAVE);
  auto l = reinterpret_cast<intptr_t>(&m_save.counter);
  // A sent request returns the thread's own result, a posted one 1 when queued and 0 when not.
  if (send) return HRealImgTool::SendToThread(w, message, W(wparam), l);
  return HRealImgTool::PostToThread(w, message, W(wparam), l) ? 1 : 0;
}

intptr_t HRealImgCmd::SaveLastCine(int16_t wparam, bool send, intptr_t r1, intptr_t r2, intptr_t r3, intptr_t r4,
                                   intptr_t r5) {
  return SaveRequest(1045, wparam, send, {r1, r2, r3, r4, r5, 0});
}

intptr_t HRealImgCmd::FutureCine(int16_t wparam, bool send, intptr_t r1, intptr_t r2, intptr_t r3, intptr_t r4,
                                 intptr_t r5) {
  return SaveRequest(1046, wparam, send, {r1, r2, r3, r4, r5, 0});
}

intptr_t HRealImgCmd::SaveCineRanges(int16_t wparam, bool send, intptr_t r1, intptr_t r2, intptr_t r3, intptr_t r4) {
  // Four arguments come from the caller; the fixed -1 and 0 overwrite the last two slots, so
  // nothing of an earlier request stays in them.
  return SaveRequest(1047, wparam, send, {r1, r2, r3, r4, -1, 0});
}

intptr_t HRealImgCmd::SaveScreenImages(int16_t wparam, bool send, intptr_t r1, intptr_t r2, intptr_t r3, intptr_t r4,
                                       intptr_t r5, intptr_t r6) {
  return SaveRequest(1048, wparam, send, {r1, r2, r3, r4, r5, r6});
}

bool HRealImgCmd::CancelSave() {
  // True means the message was queued, not that the save has already ended.
  return HRealImgTool::PostToThread(GetImgWindow(IMG_WINDOW_SAVE), 1049, 0, reinterpret_cast<intptr_t>(&m_save.counter));
}
