/*
 * Plays the device's side of a pseudo-terminal for programs that would otherwise need real
 * hardware. Start opens the master end and a wake pipe, then runs a thread that reads what the
 * program wrote and passes it to OnBytes. Send writes the other way from the caller's thread,
 * under a lock that keeps messages whole. Stop ends the thread first and closes the descriptors
 * after it.
 */
#include "zivudid/application/periapp/serial/HSimSerialDevice.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "pal/HTask.h"

class HSimSerialDevice::Thread : public HOperationSystem::HTask {
 public:
  explicit Thread(HSimSerialDevice& device) : m_device(device) {}
  ~Thread() override { Terminate(); }
  int32_t Run() override {
    uint8_t buffer[512];
    while (!IsStopRequested()) {
      pollfd fds[2] = {{m_device.m_master, POLLIN, 0}, {m_device.m_wake[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      // The wake pipe is looked at before the master, so a stop wins over data still waiting.
      if (fds[1].revents) break;
      const ssize_t n = read(m_device.m_master, buffer, sizeof buffer);
      if (n > 0) {
        m_device.OnBytes(buffer, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      // No program at the other end yet (or any more): look again shortly.
      pollfd wake = {m_device.m_wake[0], POLLIN, 0};
      // While the far end is closed, polling the master would return at once; this wait of up to
      // 50 ms avoids a busy loop and still ends early on a stop.
      poll(&wake, 1, 50);
    }
    return 0;
  }
  void OnStopRequested() override {
    // Nobody reads this byte, so the pipe stays readable and whichever poll the thread enters next
    // returns.
    uint8_t b = 1;
    [[maybe_unused]] ssize_t w = write(m_device.m_wake[1], &b, 1);
  }

 private:
  HSimSerialDevice& m_device;
};

HSimSerialDevice::HSimSerialDevice() = default;

HSimSerialDevice::~HSimSerialDevice() { Stop(); }

bool HSimSerialDevice::Start() {
  if (m_thread) return true;
  m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0 || !ptsname(m_master) ||
      pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    Stop();
    return false;
  }
  m_slavePath = ptsname(m_master);
  termios t{};
  if (tcgetattr(m_master, &t) == 0) {
    // Raw mode keeps the terminal from echoing, translating or line-buffering the binary bytes.
    cfmakeraw(&t);
    tcsetattr(m_master, TCSANOW, &t);
  }
  fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
  m_thread = std::make_unique<Thread>(*this);
  if (!m_thread->GetWaitable()) {
    Stop();
    return false;
  }
  m_thread->Resume();
  return true;
}

void HSimSerialDevice::Stop() {
  // The thread must be gone before its descriptors are closed, since Run polls and reads them.
  m_thread.reset();
  for (int* fd : {&m_master, &m_wake[0], &m_wake[1]})
    if (*fd >= 0) {
      close(*fd);
      *fd = -1;
    }
  m_slavePath.clear();
}

bool HSimSerialDevice::Send(const std::vector<uint8_t>& bytes) {
  std::lock_guard<std::mutex> g(m_writeLock);
  if (m_master < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(m_master, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      pollfd out = {m_master, POLLOUT, 0};
      // A full line gets one second to drain at each wait; on false, the first bytes may already
      // have gone out.
      if (poll(&out, 1, 1000) <= 0) return false;
    } else {
      return false;
    }
  }
  return true;
}
