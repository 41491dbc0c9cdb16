#pragma once
// Shared pieces of the database layer's tests: a host that records what the
// layer shows and logs, a temporary folder, and the sqlite3 shell as the
// independent peer that reads and writes the files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/SqliteShell.h"
#include "support/TiedChild.h"
#include "support/TempRoot.h"
#include "zivudid/component/patient/database/HDBHost.h"

class RecordingDBHost : public HDBHost {
 public:
  const char* GetConfigValue(const char* key) override {
    auto it = config.find(key);
    return it == config.end() ? nullptr : it->second.c_str();
  }
  bool AppendToLog(const char* path, const std::string& text, int64_t maxBytes) override {
    logPath = path;
    log += text;
    return true;
  }
  void ShowError(const char* text) override { errors.emplace_back(text); }
  void ShowWarning(const char* text) override { warnings.emplace_back(text); }
  std::string FormatNow(const char*) override { return "2010-03-04 05:06:07"; }

  std::map<std::string, std::string> config;
  std::string log;
  std::string logPath;
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
};

// Installs a recording host and gives every test a temporary folder.
class DBTest : public ::testing::Test {
 protected:
  void SetUp() override { m_previous = SetDBHost(&host); }
  void TearDown() override { SetDBHost(m_previous); }
  std::string File(const char* name) const { return root.Path() + "/" + name; }

  RecordingDBHost host;
  TempRoot root;

 private:
  HDBHost* m_previous = nullptr;
};

// The sqlite3 shell's output for one command on the file.
inline std::string Sqlite(const std::string& file, const std::string& command) {
  ProgramResult r = RunProgram({"sqlite3", file, command});
  EXPECT_EQ(r.status, 0) << command;
  return r.out;
}

// A dump and an integrity answer: what must stay as it was.
inline std::string Snapshot(const std::string& file) {
  return Sqlite(file, "PRAGMA integrity_check;") + Sqlite(file, ".dump");
}

// Runs body in a child process, which is expected to end by SIGKILL (the
// body kills itself at the point under test); the parent sees how it ended.
template <class Body>
bool KilledInChild(Body body) {
  pid_t pid = ForkTied();
  if (pid == 0) {
    body();
    _exit(0);  // the body did not reach its kill
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}
