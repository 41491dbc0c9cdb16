#pragma once
// The disc presence poller: a thread that asks the disc status service
// about once a second whether a disc sits in the first optical drive (the
// host CD-ROM driver's drive status), stores the answer as the service's
// disc-present flag and, when the answer changes, posts the drive's unit
// mask (bit letter - 'A') with 1 (a disc came) or 0 (it went) through the
// hook the application installs, which turns it into mail 94 on the
// application thread.
//
// A burn pauses it and marks it busy for its whole run; while it is busy,
// pausing and resuming change nothing.
#include <atomic>
#include <cstdint>
#include <mutex>

struct KernelMsgQueue;
struct KernelObject;

class DiscPresencePoller {
 public:
  enum State : int32_t { STOPPED = 0, POLLING = 1, PAUSED = 2 };
  using PostHook = void (*)(uint16_t arrived, intptr_t unitMask);

  static DiscPresencePoller& Instance();

  void SetPostHook(PostHook hook);
  // Takes the present answer of the first optical drive as the one last
  // seen, so that a disc already in at start is no change.
  void Init();
  bool Start();
  void Stop();
  void Pause();
  void Resume();
  void SetBusy(bool busy);
  State GetState();
  // One check, as the thread makes it on every timeout.
  void Check();

 private:
  DiscPresencePoller() = default;
  void Send(int32_t code);
  static void Run(void* self);

  std::mutex m_controlLock;
  std::mutex m_checkLock;
  State m_state = STOPPED;
  std::atomic<bool> m_busy{false};
  bool m_lastSeen = false;
  std::atomic<PostHook> m_post{nullptr};
  KernelMsgQueue* m_queue = nullptr;
  KernelObject* m_thread = nullptr;
  alignas(8) uint8_t m_queueBuffer[16 * 24] = {};
};
