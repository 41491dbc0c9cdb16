#include "zivudid/framework/simulator/HInputEventRing.h"

#include <atomic>
#include <mutex>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/KernelGlue.h"

namespace {
// The ring is written by the window thread, the key thread and the
// application thread at once: producers serialise on a small lock among
// themselves, and publish the write index with a release store that the
// consumer's acquire load pairs with. The consumer alone moves the read index.
struct Ring {
  HInputEvent slots[INPUT_RING_SLOTS];
  std::atomic<int32_t> write{0};
  std::atomic<int32_t> read{0};
  std::mutex producers;
};
Ring& TheRing() {
  static Ring ring;
  return ring;
}
}  // namespace

void PostInputEvent(int32_t type, int32_t code, int16_t value, uint8_t modifiers) {
  if (value == 23) {
    if (code == 1) {
      PostUiInput(UI_ITEM_FREEZE, UI_SET_VALUE, 1);
    } else {
      PostUiInput(UI_ITEM_FREEZE, UI_CLICK, 0);
    }
  } else {
    Ring& r = TheRing();
    std::lock_guard<std::mutex> g(r.producers);
    int32_t w = r.write.load(std::memory_order_relaxed);
    int32_t next = (w + 1) % INPUT_RING_SLOTS;
    if (next != r.read.load(std::memory_order_acquire)) {
      HInputEvent& e = r.slots[w];
      e.type = type;
      e.code = code;
      e.value = value;
      e.modifiers = modifiers;
      r.write.store(next, std::memory_order_release);
    }
  }
  RaiseInterrupt(INPUT_RING_INTERRUPT);
  KernelWakeLoop();
}

namespace {
bool Peek(HInputEvent& out) {
  Ring& r = TheRing();
  int32_t rd = r.read.load(std::memory_order_relaxed);
  if (rd == r.write.load(std::memory_order_acquire)) return false;
  out = r.slots[rd];
  return true;
}
void Drop() {
  Ring& r = TheRing();
  r.read.store((r.read.load(std::memory_order_relaxed) + 1) % INPUT_RING_SLOTS, std::memory_order_release);
}
}  // namespace

bool PopInputEvent(HInputEvent& out) {
  if (!Peek(out)) return false;
  Drop();
  return true;
}

bool PopInputEventIfType(HInputEvent& out, int32_t type) {
  HInputEvent e;
  if (!Peek(e) || e.type != type) return false;
  out = e;
  Drop();
  return true;
}

int32_t InputEventCount() {
  Ring& r = TheRing();
  return (r.write.load() - r.read.load() + INPUT_RING_SLOTS) % INPUT_RING_SLOTS;
}

bool DrainInputRing() {
  bool any = false;
  HInputEvent e;
  while (PopInputEvent(e)) {
    any = true;
    if (e.type == INPUT_POINTER_REL) {
      HInputEvent more;
      while (PopInputEventIfType(more, INPUT_POINTER_REL)) {
        auto dx = static_cast<int16_t>(static_cast<uint16_t>(e.code) + static_cast<uint16_t>(more.code));
        auto dy = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(e.code) >> 16) +
                                       static_cast<uint16_t>(static_cast<uint32_t>(more.code) >> 16));
        e.code = PackRelativeMove(dx, dy);
      }
    }
    PostKeyInputRecord(HStandardKio{e.type, e.code, e.value, e.modifiers});
  }
  return any;
}

void ResetInputRing() {
  Ring& r = TheRing();
  std::lock_guard<std::mutex> g(r.producers);
  r.write.store(0);
  r.read.store(0);
}
