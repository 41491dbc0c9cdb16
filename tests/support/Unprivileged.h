#pragma once
// File access of the calling thread with an ordinary user's rights, so that a
// file mode that forbids reading holds even when the tests run as the
// super-user (whose rights would pass over it). Nothing changes for a test
// run by an ordinary user. Folders the test wants writable must be opened to
// everybody (0777) by the test itself.
#include <sys/fsuid.h>
#include <unistd.h>

class UnprivilegedFiles {
 public:
  static constexpr uid_t kNobody = 65534;
  UnprivilegedFiles() : m_active(geteuid() == 0) {
    if (m_active) setfsuid(kNobody);
  }
  ~UnprivilegedFiles() {
    if (m_active) setfsuid(0);
  }
  UnprivilegedFiles(const UnprivilegedFiles&) = delete;
  UnprivilegedFiles& operator=(const UnprivilegedFiles&) = delete;

 private:
  bool m_active;
};
