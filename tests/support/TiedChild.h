#pragma once
// Processes a test starts (peers, tools, the window side under Xvfb) end with
// the test process, also when it dies without running a destructor (a fault,
// an abort, CTest's time-out): the kernel kills them when the thread that
// started them ends. Start them from the test's own thread, which outlives
// them, never from a short-lived worker.
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <mutex>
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

// Runs file (looked up in PATH) with argv, and envp when given, as a tied
// child; inChild() runs in the child first, to set its file descriptors or
// folder. -1 when no child was made; a program that cannot be run ends at
// once with status 127.
// The child borrows this process's memory until it runs the program, as
// posix_spawn's child does, instead of a fork's copy: a test process under
// the address sanitizer maps so much that copying its page tables for each
// peer or tool it ran, only for exec to drop them again, was a tenth of the
// processor time of the whole-program tests. So inChild may only make system
// calls (dup2, close, open, chdir) and must not touch this process's data.
#if defined(__SANITIZE_THREAD__)
#define HAL_TIED_CHILD_FORKS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define HAL_TIED_CHILD_FORKS 1
#endif
#endif
#ifndef HAL_TIED_CHILD_FORKS
#define HAL_TIED_CHILD_FORKS 0
#endif

template <class InChild>
struct ExecTiedCall {
  pid_t parent;
  const char* file;
  char* const* argv;
  char* const* envp;
  const InChild* inChild;
  sigset_t mask;
};

// The child's first function runs on a stack the address sanitizer does not
// know as a thread's, so it leaves the sanitizer's stack bookkeeping alone.
template <class InChild>
__attribute__((no_sanitize("address"))) int ExecTiedChild(void* p) {
  const ExecTiedCall<InChild>& c = *static_cast<const ExecTiedCall<InChild>*>(p);
  EndWithParent(c.parent);
  (*c.inChild)();
  // The program gets the signal mask this process had.
  pthread_sigmask(SIG_SETMASK, &c.mask, nullptr);
  if (c.envp)
    execvpe(c.file, c.argv, c.envp);
  else
    execvp(c.file, c.argv);
  _exit(127);
}

template <class InChild>
pid_t ExecTied(const char* file, char* const* argv, char* const* envp, const InChild& inChild) {
  ExecTiedCall<InChild> call{getpid(), file, argv, envp, &inChild, {}};
  // The child's stack: this process waits until the child has started its
  // program, so one stack serves every child, one at a time. It is never
  // freed: the child's frames leave their marks in the sanitizer's shadow of
  // it, which memory mapped there later would inherit.
  static std::mutex one;
  std::lock_guard<std::mutex> lock(one);
  // No handler of this process may run in the child before its program does.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &call.mask);
#if HAL_TIED_CHILD_FORKS
  // The thread sanitizer's runtime refuses a child that shares its memory;
  // its own fork handling is sound.
  const pid_t pid = fork();
  if (pid == 0) ExecTiedChild<InChild>(&call);
#else
  alignas(64) static char stack[64 * 1024];
  const pid_t pid = clone(ExecTiedChild<InChild>, stack + sizeof stack, CLONE_VM | CLONE_VFORK | SIGCHLD, &call);
#endif
  pthread_sigmask(SIG_SETMASK, &call.mask, nullptr);
  return pid;
}

inline pid_t ExecTied(const char* file, char* const* argv, char* const* envp = nullptr) {
  return ExecTied(file, argv, envp, [] {});
}

// Starts args (looked up in PATH) as a tied child; with quiet, its standard
// output and error go to /dev/null. -1 when no child was made; a program that
// cannot be run ends at once with status 127.
inline pid_t SpawnTied(const std::vector<std::string>& args, bool quiet = false) {
  if (args.empty()) return -1;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return ExecTied(argv[0], argv.data(), nullptr, [quiet] {
    if (!quiet) return;
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
      if (null > 2) close(null);
    }
  });
}

// As SpawnTied, with the child's output and errors written to the file at
// path (made or emptied), for a test that reads what a peer said.
inline pid_t SpawnTiedTo(const std::vector<std::string>& args, const std::string& path) {
  if (args.empty()) return -1;
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const char* file = path.c_str();
  return ExecTied(argv[0], argv.data(), nullptr, [file] {
    const int out = open(file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
      if (out > 2) close(out);
    }
  });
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

// This test program again as a tied child that runs one case (its gtest
// filter) with the marker variable set ("NAME=value"), in this process's
// environment without the sharding variables, and the extra variables;
// inChild() as for ExecTied. The child's pid, or -1.
template <class InChild>
pid_t ExecSelfCase(const std::string& filter, const std::string& marker, const InChild& inChild,
                   const std::vector<std::string>& extraEnv = {}) {
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return -1;
  const std::string markerName = marker.substr(0, marker.find('=') + 1);
  std::vector<std::string> env{marker};
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "GTEST_SHARD_INDEX=", 18) != 0 && std::strncmp(*e, "GTEST_TOTAL_SHARDS=", 19) != 0 &&
        std::strncmp(*e, markerName.c_str(), markerName.size()) != 0)
      env.emplace_back(*e);
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string filterArgument = "--gtest_filter=" + filter;
  char* argv[] = {self, filterArgument.data(), nullptr};
  return ExecTied(self, argv, envp.data(), inChild);
}
