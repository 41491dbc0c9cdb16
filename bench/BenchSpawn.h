#pragma once
// Runs a reference program of a benchmark (an argument vector, no shell)
// and waits for it: its exit status, or -1.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace benchspawn {

inline int Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& s : args) argv.push_back(const_cast<char*>(s.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  int st = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0) waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// A Python reference's time: the script, run by the system's python3 (the
// one the Debian packages of numpy, scipy and scikit-image serve), writes
// its seconds per call into the file named by its first argument. -1 when
// it could not run. A launcher (a program and its arguments) runs python3
// under it when one is given.
inline double PythonSeconds(const std::string& script, const std::vector<std::string>& launcher = {}) {
  char name[] = "/tmp/bench_python_XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return -1;
  close(fd);
  double seconds = -1;
  std::vector<std::string> args = launcher;
  args.insert(args.end(), {"/usr/bin/python3", "-c", script, name});
  if (Run(args) == 0) std::ifstream(name) >> seconds;
  std::remove(name);
  return seconds;
}

// A benchmark that reports a Python reference's time as its own (manual
// time); skipped when the script could not run.
inline void TimePython(benchmark::State& state, const std::string& script) {
  const double seconds = PythonSeconds(script);
  if (seconds < 0) {
    state.SkipWithError("python3 with numpy, scipy and scikit-image is not there");
    return;
  }
  for (auto _ : state) state.SetIterationTime(seconds);
}

}  // namespace benchspawn
