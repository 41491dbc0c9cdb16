#pragma once
// Processes a test starts (peers, tools, the window side under Xvfb) end with
// the test process, also when it dies without running a destructor (a fault,
// an abort, CTest's time-out): the kernel kills them when the thread that
// started them ends. Start them from the test's own thread, which outlives
// them, never from a short-lived worker.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// In the child of a fork, first thing: parent is getpid() taken before the
// fork. A parent that is already gone ends the child at once.
inline void EndWithParent(pid_t parent) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
}

// fork() whose child ends with this process.
inline pid_t ForkTied() {
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) EndWithParent(parent);
  return pid;
}

// Starts args (looked up in PATH) as a tied child; with quiet, its standard
// output and error go to /dev/null. -1 when no child was made; a program that
// cannot be run ends at once with status 127.
inline pid_t SpawnTied(const std::vector<std::string>& args, bool quiet = false) {
  if (args.empty()) return -1;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ForkTied();
  if (pid == 0) {
    if (quiet) {
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0) {
        dup2(null, 1);
        dup2(null, 2);
        if (null > 2) close(null);
      }
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// Runs args as a tied child to its end (quiet as for SpawnTied); true when
// it ended with status 0.
inline bool RunTied(const std::vector<std::string>& args, bool quiet = false) {
  const pid_t pid = SpawnTied(args, quiet);
  if (pid < 0) return false;
  int status = -1;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Asks a child to end (SIGTERM), waits for it a bounded time and kills it
// after that; true when it ended when asked.
inline bool StopChild(pid_t pid, std::chrono::milliseconds grace = std::chrono::seconds(5)) {
  if (pid <= 0) return true;
  kill(pid, SIGTERM);
  int st = 0;
  const auto deadline = std::chrono::steady_clock::now() + grace;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &st, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &st, 0);
  return false;
}
