#pragma once
// Threads that each carry one exchange with DICOM servers and end by
// themselves (every exchange is bounded by its servers' time-outs). Their
// owner joins those that have ended before it starts another, and all of
// them when it asks or goes; it starts and joins from one thread, or under
// a lock of its own.
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "pal/HPALFactory.h"

class HExchangeThreads {
 public:
  HExchangeThreads() = default;
  ~HExchangeThreads() { JoinAll(); }
  HExchangeThreads(const HExchangeThreads&) = delete;
  HExchangeThreads& operator=(const HExchangeThreads&) = delete;

  // name: the thread's name for the host's tools (top -H, perf, /proc), a
  // literal or another string that outlives the thread's start.
  void Start(const char* name, std::function<void()> exchange) {
    JoinEnded();
    auto done = std::make_shared<std::atomic<bool>>(false);
    m_threads.push_back({std::thread([name, exchange = std::move(exchange), done] {
                           HOperationSystem::NameCurrentThread(name);
                           exchange();
                           *done = true;
                         }),
                         done});
  }
  void JoinEnded() {
    for (auto it = m_threads.begin(); it != m_threads.end();) {
      if (*it->done) {
        it->thread.join();
        it = m_threads.erase(it);
      } else {
        ++it;
      }
    }
  }
  void JoinAll() {
    for (Running& r : m_threads)
      if (r.thread.joinable()) r.thread.join();
    m_threads.clear();
  }

 private:
  struct Running {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Running> m_threads;
};
