/*
 * Holds a non-blocking exclusive flock through the descriptor kept in m_fd.
 */
#include "zivudid/application/HSingleInstance.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "zivudid/peripheral/file/HHostPath.h"

HSingleInstance::Result HSingleInstance::Take(const std::string& hostLockFile) {
  // A lock already held here would refuse the new descriptor too, even within one process.
  Release();
  const int fd = open(hostLockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return UNAVAILABLE;
  int rc;
  do {
    rc = flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // Read before close, which may overwrite errno.
    const bool held = errno == EWOULDBLOCK;
    close(fd);
    return held ? HELD_ELSEWHERE : UNAVAILABLE;
  }
  m_fd = fd;
  return TAKEN;
}

void HSingleInstance::Release() {
  if (m_fd < 0) return;
  flock(m_fd, LOCK_UN);
  close(m_fd);
  m_fd = -1;
}

std::string HSingleInstance::DefaultLockFile() { return HHostPath::Root() + "/halcyra.lock"; }
