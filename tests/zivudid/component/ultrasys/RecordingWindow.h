#pragma once
// Stands in for an imaging thread's mailbox on the test's own thread: a send
// to it runs the handler at once, and the handler keeps what arrived.
#include <cstdint>
#include <functional>
#include <vector>

#include "pal/HMailbox.h"
#include "zivudid/component/ultrasys/src/algorithm/thread/HImgWindow.h"

class RecordingWindow : public HOperationSystem::HMailboxHandler {
 public:
  struct Message {
    uint32_t id;
    intptr_t wparam;
    intptr_t lparam;
  };
  explicit RecordingWindow(HImgThreadSlot slot) : m_slot(slot) { CreateImgWindow(slot)->Attach(this); }
  ~RecordingWindow() override { CloseImgWindow(m_slot); }
  intptr_t OnMailboxMessage(uint32_t id, uintptr_t wparam, intptr_t lparam) override {
    messages.push_back({id, static_cast<intptr_t>(wparam), lparam});
    if (onMessage) onMessage(messages.back());
    return answer;
  }
  std::vector<Message> messages;
  std::function<void(const Message&)> onMessage;
  intptr_t answer = 1;

 private:
  HImgThreadSlot m_slot;
};
