#pragma once
// A child killed with SIGKILL once a watch has seen `changes` file changes
// (inotify events), so that a crash lands at a chosen step of what the child
// writes, not at a chosen time a loaded machine would spend elsewhere.
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "support/TiedChild.h"

// True when the watch saw that many changes before the child was killed and
// the kill ended it; the child is reaped and `pid` set to -1 either way.
inline bool KillAfterChanges(pid_t& pid, int watch, int32_t changes) {
  int32_t seen = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  alignas(inotify_event) char buffer[4096];
  while (seen < changes && std::chrono::steady_clock::now() < until) {
    pollfd p{watch, POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) continue;
    const ssize_t n = read(watch, buffer, sizeof buffer);
    for (ssize_t at = 0; at < n; ++seen)
      at += static_cast<ssize_t>(sizeof(inotify_event) + reinterpret_cast<inotify_event*>(buffer + at)->len);
  }
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  pid = -1;
  return seen >= changes && WIFSIGNALED(status);
}

// A case of this test program run as a child that says "READY ..." on its
// standard output once it is set up, then waits for a line on its standard
// input before it starts the work the parent kills it in. Ended (killed)
// with its pipes and watch when it goes.
class ChildKilledAtAChange {
 public:
  ChildKilledAtAChange() = default;
  ChildKilledAtAChange(const ChildKilledAtAChange&) = delete;
  ChildKilledAtAChange& operator=(const ChildKilledAtAChange&) = delete;
  ~ChildKilledAtAChange() {
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
    for (int fd : {m_in, m_out, m_watch})
      if (fd >= 0) close(fd);
  }
  // Starts the case (its gtest filter) with the marker variable set; the
  // words after "READY " of its first such line, or false when it did not
  // get ready.
  bool Start(const std::string& filter, const std::string& marker, std::string* ready = nullptr) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return false;
    m_pid = ExecSelfCase(filter, marker, [&] {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
    });
    close(toChild[0]);
    close(fromChild[1]);
    m_in = toChild[1];
    m_out = fromChild[0];
    if (m_pid < 0) return false;
    std::string line;
    char c;
    while (read(m_out, &c, 1) == 1)
      if (c != '\n') {
        line += c;
      } else if (line == "READY" || line.rfind("READY ", 0) == 0) {
        if (ready) *ready = line.size() > 6 ? line.substr(6) : std::string();
        return true;
      } else {
        line.clear();
      }
    return false;
  }
  // Lets the child go and kills it once a watch of the folders saw k
  // changes of the kinds in mask (inotify's IN_* bits).
  bool KillAt(int32_t k, const std::vector<std::string>& folders, uint32_t mask) {
    if (m_watch >= 0) close(m_watch);
    m_watch = inotify_init1(IN_CLOEXEC);
    if (m_watch < 0) return false;
    for (const std::string& f : folders)
      if (inotify_add_watch(m_watch, f.c_str(), mask) < 0) return false;
    if (write(m_in, "go\n", 3) != 3) return false;
    return KillAfterChanges(m_pid, m_watch, k);
  }

 private:
  pid_t m_pid = -1;
  int m_in = -1, m_out = -1, m_watch = -1;
};
