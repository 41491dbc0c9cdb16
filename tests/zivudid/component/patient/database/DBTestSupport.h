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
  pid_t pid = fork();
  if (pid == 0) {
    body();
    _exit(0);  // the body did not reach its kill
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The sqlite3 shell as a second process that holds a lock until it is let go.
class SqliteShell {
 public:
  explicit SqliteShell(const std::string& file) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      execlp("sqlite3", "sqlite3", file.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    m_in = in[1];
    m_out = out[0];
  }
  ~SqliteShell() { Quit(); }
  // Sends the commands and waits until the shell has run them.
  std::string Run(const std::string& commands) {
    std::string text = commands + "\nSELECT 'done-marker';\n";
    if (write(m_in, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return {};
    std::string got;
    char buf[512];
    while (got.find("done-marker") == std::string::npos) {
      ssize_t n = read(m_out, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
  void Quit() {
    if (m_pid <= 0) return;
    close(m_in);
    close(m_out);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

 private:
  pid_t m_pid = -1;
  int m_in = -1;
  int m_out = -1;
};
