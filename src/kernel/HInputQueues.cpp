#include "src/kernel/HInputQueues.h"

#include <array>
#include <mutex>
#include <string>

#include "src/kernel/HObject.h"
#include "src/kernel/HInputMails.h"

namespace {

template <typename T>
HQueue<T>& Queue(int which) {
  static HQueue<T> queues[2] = {HQueue<T>(INPUT_QUEUE_CAPACITY), HQueue<T>(INPUT_QUEUE_CAPACITY)};
  return queues[which];
}

// The UI queues take records from the window thread too (keys the window
// turns into UI input at once) while the application thread drains them.
std::mutex g_uiLock;

// Copies of posted texts. A slot is reused only after as many later texts
// as both UI queues together can hold, so a record still waiting in a queue
// always points at its own text.
const char* KeepUiText(const char* text) {
  static std::array<std::string, 2 * INPUT_QUEUE_CAPACITY> ring;
  static size_t next = 0;
  std::string& slot = ring[next];
  next = (next + 1) % ring.size();
  slot = text;
  return slot.c_str();
}

}  // namespace

HQueue<HMessage>& KernelMailQueue() {
  static HQueue<HMessage> queue(INPUT_QUEUE_CAPACITY);
  return queue;
}

bool PopMail(HMessage& record) { return KernelMailQueue().Pop(record); }

void PostUiInput(int32_t itemId, int32_t action, intptr_t value) {
  std::lock_guard<std::mutex> g(g_uiLock);
  Queue<HStandardUi>(0).Push(HStandardUi{itemId, action, value});
}
void PostUiInput2(int32_t itemId, int32_t action, intptr_t value) {
  std::lock_guard<std::mutex> g(g_uiLock);
  Queue<HStandardUi>(1).Push(HStandardUi{itemId, action, value});
}
void PostUiInputText(int32_t itemId, int32_t action, const char* text) {
  std::lock_guard<std::mutex> g(g_uiLock);
  Queue<HStandardUi>(0).Push(HStandardUi{itemId, action, text ? reinterpret_cast<intptr_t>(KeepUiText(text)) : 0});
}
bool PopUiInput(HStandardUi& record) {
  std::lock_guard<std::mutex> g(g_uiLock);
  return Queue<HStandardUi>(0).Pop(record);
}
bool PopUiInput2(HStandardUi& record) {
  std::lock_guard<std::mutex> g(g_uiLock);
  return Queue<HStandardUi>(1).Pop(record);
}
bool PeekUiInput2(HStandardUi& record) {
  std::lock_guard<std::mutex> g(g_uiLock);
  return Queue<HStandardUi>(1).PeekFront(record);
}
int32_t UiInputCount(int32_t queue) {
  std::lock_guard<std::mutex> g(g_uiLock);
  return Queue<HStandardUi>(queue == 2 ? 1 : 0).Count();
}
void ClearUiInputs() {
  std::lock_guard<std::mutex> g(g_uiLock);
  Queue<HStandardUi>(0).Clear();
  Queue<HStandardUi>(1).Clear();
}

void PostKeyInput(int32_t type, int32_t value, int16_t key, uint8_t extra) {
  Queue<HStandardKio>(0).Push(HStandardKio{type, value, key, extra});
  FlushKeyInput();
}
void PostKeyInputRecord(const HStandardKio& record) { Queue<HStandardKio>(0).Push(record); }
void PostKeyInput2(int32_t type, int32_t value, int16_t key) {
  Queue<HStandardKio>(1).Push(HStandardKio{type, value, key, 0});
}
bool PopKeyInput(HStandardKio& record) { return Queue<HStandardKio>(0).Pop(record); }
bool PopKeyInput2(HStandardKio& record) { return Queue<HStandardKio>(1).Pop(record); }
void ClearKeyInputs() {
  Queue<HStandardKio>(0).Clear();
  Queue<HStandardKio>(1).Clear();
}

void FlushKeyInput() {
  // The control panel (object 10) drains key queue 1 on this mail.
  HObject sender;
  sender.SendMail(PANEL_OBJECT_ID, PANEL_MAIL_PUMP, 0, 0);
}

void ResetInputQueues() {
  KernelMailQueue().Clear();
  ClearUiInputs();
  ClearKeyInputs();
}
