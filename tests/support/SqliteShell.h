#pragma once
// The sqlite3 shell as a second process on a database file: it runs the
// commands it is given and holds whatever lock they take until it quits.
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/TiedChild.h"

// The sqlite3 shell as a second process that holds a lock until it is let go.
class SqliteShell {
 public:
  explicit SqliteShell(const std::string& file) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    char* argv[] = {const_cast<char*>("sqlite3"), const_cast<char*>(file.c_str()), nullptr};
    m_pid = ExecTied(argv[0], argv, nullptr, [&] {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
    });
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
