#pragma once
// Runs a host program for a test: an argument vector (never a shell; the
// program is looked up in PATH when it has no slash), an optional working
// folder and extra environment, its standard output captured (and its
// standard error too, when asked).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/FreePort.h"
#include "support/TiedChild.h"

extern char** environ;

struct ProgramResult {
  int status = -1;  // exit code, or -1 when it could not run or was killed
  std::string out;
};

// Told of the child and its output so far after each piece it writes (a test
// that signals the program once it shows it is running).
using ProgramWatch = std::function<void(pid_t child, const std::string& outSoFar)>;

inline ProgramResult RunProgram(const std::vector<std::string>& args, const std::string& cwd = "",
                                const std::vector<std::string>& extraEnv = {}, bool withStderr = false,
                                const ProgramWatch& watch = nullptr) {
  ProgramResult r;
  if (args.empty()) return r;
  int pipefd[2];
  if (pipe(pipefd) != 0) return r;
  std::vector<std::string> envStore;
  // A test program run as a shard (see hal_test) passes its share on to no
  // child: a test that runs its own program again picks its cases itself.
  // A variable the caller gives replaces the inherited one of that name.
  auto given = [&](const char* e) {
    for (const std::string& x : extraEnv) {
      const size_t eq = x.find('=');
      if (eq != std::string::npos && std::strncmp(e, x.c_str(), eq + 1) == 0) return true;
    }
    return false;
  };
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "GTEST_SHARD_", 12) != 0 && std::strncmp(*e, "GTEST_TOTAL_SHARDS=", 19) != 0 && !given(*e))
      envStore.emplace_back(*e);
  for (const std::string& e : extraEnv) envStore.push_back(e);
  // Programs started side by side would all listen on the local node's one
  // DICOM port: each gets a free port of its own unless the caller names one.
  if (!given("HALCYRA_DICOM_PORT=")) envStore.push_back("HALCYRA_DICOM_PORT=" + std::to_string(FreeLoopbackPort()));
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (std::string& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = ExecTied(argv[0], argv.data(), envp.data(), [&] {
    dup2(pipefd[1], 1);
    if (withStderr) dup2(pipefd[1], 2);
    close(pipefd[0]);
    close(pipefd[1]);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
  });
  close(pipefd[1]);
  if (pid < 0) {
    close(pipefd[0]);
    return r;
  }
  char buf[65536];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof buf)) > 0) {
    r.out.append(buf, static_cast<size_t>(n));
    if (watch) watch(pid, r.out);
  }
  close(pipefd[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// Whether a program of that name can be run (found in PATH).
inline bool ProgramAvailable(const std::string& name) {
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Debian's interpreter, which has the packages the tests install (PIL).
inline std::string Python3() {
  for (const char* p : {"/usr/bin/python3", "/usr/local/bin/python3"})
    if (access(p, X_OK) == 0) return p;
  return "python3";
}

#ifdef HALCYRA_SOURCE_DIR
// The independent reader of our file formats (tests/tools/formats_reader.py).
inline std::string FormatsReader() { return std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/formats_reader.py"; }
#endif
