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
