#pragma once
// A file server of the test's own: smbd in the foreground as the current
// user, on a free port of the loopback address only, with its configuration,
// password database, locks, state and logs in a folder of its own under
// /tmp. It serves one share, "share", over Folder() + "/share", to one user
// (the current user, with a password made for this server), and, when asked,
// one printer share of that name to the same user. The server, its
// RPC helpers and every process they started end with the fixture, also
// when the test fails, and the folder goes with it.
#include <sys/types.h>

#include <cstdint>
#include <string>

class PrivateSmbd {
 public:
  explicit PrivateSmbd(const std::string& printerShare = std::string());
  ~PrivateSmbd();
  PrivateSmbd(const PrivateSmbd&) = delete;
  PrivateSmbd& operator=(const PrivateSmbd&) = delete;

  // Whether smbd is installed at all (a test skips without it).
  static bool Installed();
  // Whether the server takes connections; Problem() says why not.
  bool Running() const { return m_pid > 0 && m_problem.empty(); }
  const std::string& Problem() const { return m_problem; }
  uint16_t Port() const { return m_port; }
  const std::string& User() const { return m_user; }
  const std::string& Password() const { return m_password; }
  // The host folder the share serves.
  std::string ShareFolder() const { return m_folder + "/share"; }

 private:
  void Stop();
  void Fail(const std::string& why);
  std::string m_folder, m_problem, m_user, m_password;
  uint16_t m_port = 0;
  pid_t m_pid = -1, m_rpcPid = -1;
};
