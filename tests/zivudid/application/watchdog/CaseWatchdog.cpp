// A whole-program case that has not ended long after the slowest of them
// would have is stuck: the program's threads wait on each other. The
// runner's timeout would only say that the shard ran out of time; this
// prints which case it was and every thread's stack (by the debugger,
// where the machine has one) and aborts, so the wait can be found.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

extern char** environ;

namespace {

// The slowest case takes about two minutes on two loaded cores under the
// sanitizers; the runner gives a shard fifteen. HALCYRA_STUCK_SECONDS
// sets another limit (to see the watchdog bark).
std::chrono::seconds StuckAfter() {
  const char* set = std::getenv("HALCYRA_STUCK_SECONDS");
  const long seconds = set ? std::strtol(set, nullptr, 10) : 0;
  return std::chrono::seconds(seconds > 0 ? seconds : 7 * 60);
}

void PrintEveryStack() {
  const std::string pid = std::to_string(getpid());
  const char* argv[] = {"gdb", "-p", pid.c_str(), "-batch", "-nx", "-ex", "thread apply all bt", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The stacks go where the case's own output went.
  posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  pid_t child = 0;
  if (posix_spawnp(&child, "gdb", &actions, nullptr, const_cast<char**>(argv), environ) == 0) {
    int status = 0;
    waitpid(child, &status, 0);
  } else {
    std::fprintf(stderr, "no debugger here to print the threads' stacks\n");
  }
  posix_spawn_file_actions_destroy(&actions);
}

class CaseWatchdog : public ::testing::EmptyTestEventListener {
 public:
  CaseWatchdog() : m_stuckAfter(StuckAfter()), m_thread([this] { Watch(); }) {}
  ~CaseWatchdog() override {
    {
      std::lock_guard<std::mutex> g(m_lock);
      m_done = true;
    }
    m_changed.notify_all();
    m_thread.join();
  }
  void OnTestStart(const ::testing::TestInfo& info) override {
    std::lock_guard<std::mutex> g(m_lock);
    m_case = std::string(info.test_suite_name()) + "." + info.name();
    ++m_started;
    m_running = true;
    m_changed.notify_all();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::lock_guard<std::mutex> g(m_lock);
    m_running = false;
    m_changed.notify_all();
  }

 private:
  void Watch() {
    std::unique_lock<std::mutex> g(m_lock);
    while (!m_done) {
      if (!m_running) {
        m_changed.wait(g);
        continue;
      }
      const uint64_t watched = m_started;
      if (m_changed.wait_for(g, m_stuckAfter, [&] { return m_done || !m_running || m_started != watched; })) continue;
      std::fprintf(stderr, "\n%s has not ended after %lld s; the program's threads stand here:\n",
                   m_case.c_str(), static_cast<long long>(m_stuckAfter.count()));
      std::fflush(stderr);
      g.unlock();
      PrintEveryStack();
      std::fflush(stdout);
      std::abort();
    }
  }

  const std::chrono::seconds m_stuckAfter;
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::string m_case;
  uint64_t m_started = 0;
  bool m_running = false;
  bool m_done = false;
  std::thread m_thread;
};

// The listeners own what is appended to them and delete it after the last case.
[[maybe_unused]] const bool kWatching = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new CaseWatchdog);
  return true;
}();

}  // namespace
