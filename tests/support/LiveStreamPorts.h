#pragma once
// The live stream's fixed ports (8080, 8090, 8084) belong to one test at a
// time across every test process of the machine: a test that binds them, or
// starts a program that does, holds this lock for as long as it uses them
// and waits for it when another test holds it. A lock on a file of its own
// (flock), which the kernel drops when the process ends, however it ends.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

class LiveStreamPorts {
 public:
  LiveStreamPorts() {
    m_fd = open("/tmp/halcyra-test-live-stream-ports.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0) return;
    fchmod(m_fd, 0666);
    while (flock(m_fd, LOCK_EX) != 0) {
    }
  }
  ~LiveStreamPorts() {
    if (m_fd >= 0) close(m_fd);
  }
  LiveStreamPorts(const LiveStreamPorts&) = delete;
  LiveStreamPorts& operator=(const LiveStreamPorts&) = delete;

 private:
  int m_fd = -1;
};
