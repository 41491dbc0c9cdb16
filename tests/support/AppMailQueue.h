#pragma once
// Stands in for the application thread's queue of records from worker
// threads, so that a test reads back the mails code under test queued.
#include <cstdint>
#include <vector>

#include "src/kernel/HMail.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/framework/arch/HMsgManager.h"

class AppMailQueue {
 public:
  AppMailQueue() : m_buffer(64 * sizeof(HMessage)) {
    m_queue = KernelCreateMsgQueue(m_buffer.data(), static_cast<uint32_t>(m_buffer.size()), sizeof(HMessage));
    SetAppMsgQueue(m_queue);
  }
  ~AppMailQueue() {
    SetAppMsgQueue(nullptr);
    KernelDeleteMsgQueue(m_queue);
  }
  AppMailQueue(const AppMailQueue&) = delete;
  AppMailQueue& operator=(const AppMailQueue&) = delete;
  // Takes every record queued so far.
  std::vector<HMessage> Drain() {
    std::vector<HMessage> out;
    HMessage m;
    uint32_t length = 0;
    while (KernelReceiveMsg(m_queue, &m, sizeof m, &length, 0) == 0) out.push_back(m);
    return out;
  }
  // Waits up to timeoutTicks for each next record until one of the mail
  // comes (the others are taken too); false when none came in time.
  bool Next(int32_t mailId, HMessage& out, int32_t timeoutTicks) {
    uint32_t length = 0;
    while (KernelReceiveMsg(m_queue, &out, sizeof out, &length, timeoutTicks) == 0)
      if (out.mailId == mailId) return true;
    return false;
  }
  // Takes every record queued so far and counts those of one mail.
  int32_t Count(int32_t mailId) {
    int32_t n = 0;
    for (const HMessage& m : Drain()) n += m.mailId == mailId;
    return n;
  }

 private:
  std::vector<uint8_t> m_buffer;
  KernelMsgQueue* m_queue;
};
