/*
 * Reads the panel's byte stream on a thread of its own and writes commands to it through
 * short-lived descriptors. Both directions get their descriptor from OpenKeyDevice, which prefers
 * the installed source over the device node. Run sleeps in poll on the device and an eventfd;
 * Wake, the pause and resume calls and a stop request write to that eventfd so that Run looks at
 * its flags again.
 */
#include "zivudid/application/periapp/keyboard/HKeyDevice.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "zivudid/application/periapp/keyboard/HPCKeyPhy.h"

const HGuid kKeyDeviceClass = {0xA9AD74A0, 0x9A80, 0x4D65, {0x83, 0x0C, 0x5D, 0x13, 0x70, 0x65, 0x3D, 0x9C}};

namespace {
std::atomic<HKeyDeviceSource*> g_source{nullptr};
std::atomic<HKeyReadThread*> g_keyThread{nullptr};

int OpenDeviceNode() {
  int32_t error = 0;
  HDeviceInfoSet set(kKeyDeviceClass, &error);
  if (error != kDeviceErrorNone) return -1;
  HDeviceInterfacePath path(set, 0, &error);
  if (error != kDeviceErrorNone || !path.GetPath()) return -1;
  // O_NOCTTY keeps a terminal-like node from becoming the controlling terminal; O_CLOEXEC keeps
  // programs started later from inheriting the descriptor.
  return open(path.GetPath(), O_RDWR | O_NOCTTY | O_CLOEXEC);
}
}  // namespace

void InstallKeyDeviceSource(HKeyDeviceSource* source) { g_source.store(source); }

int OpenKeyDevice() {
  HKeyDeviceSource* source = g_source.load();
  return source ? source->OpenDevice() : OpenDeviceNode();
}

int32_t HVirtualKeyCom::Write(const uint8_t* bytes, int32_t count) {
  if (!bytes || count <= 0) return 0;
  HOperationSystem::HLockGuard guard(m_writeLock);
  const int fd = OpenKeyDevice();
  if (fd < 0) {
    std::printf("Create UsbKeyDevice Error!\n");
    return 0;
  }
  int32_t done = 0;
  // A short write is continued: of 9 bytes with 4 taken, the next call sends 5 from offset 4. On
  // an error the count so far is returned, so callers must compare it with count.
  while (done < count) {
    const ssize_t n = write(fd, bytes + done, static_cast<size_t>(count - done));
    if (n > 0) {
      done += static_cast<int32_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    std::printf("Write UsbKeyDevice Error:%d\n", n < 0 ? errno : 0);
    break;
  }
  close(fd);
  return done;
}

HKeyReadThread* GetKeyReadThread() { return g_keyThread.load(); }
void SetKeyReadThread(HKeyReadThread* thread) { g_keyThread.store(thread); }

HKeyReadThread::HKeyReadThread(HPCKeyPhy& receiver) : m_receiver(receiver) {}

HKeyReadThread::~HKeyReadThread() {
  // The thread is terminated before its wake-up descriptor is closed, because Run polls and drains
  // that descriptor.
  Terminate();
  if (m_wake >= 0) close(m_wake);
}

bool HKeyReadThread::Start() {
  // Non-blocking, so a drain that finds the counter at zero returns at once.
  if (m_wake < 0) m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (m_wake < 0 || !GetWaitable()) return false;
  return Resume() == 0;
}

void HKeyReadThread::Wake() {
  if (m_wake < 0) return;
  // An eventfd takes 8-byte values and adds them up: three wakes before a drain leave 3, and one
  // read clears them all.
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t w = write(m_wake, &one, sizeof one);
}

void HKeyReadThread::DrainWake() {
  uint64_t n;
  [[maybe_unused]] ssize_t r = read(m_wake, &n, sizeof n);
}

void HKeyReadThread::PauseReading() {
  m_reading.store(false);
  Wake();
  // A chunk being handed on when reading went off is the last one.
  std::lock_guard<std::mutex> wait(m_deliver);
}

void HKeyReadThread::ResumeReading() {
  m_reading.store(true);
  Wake();
}

int32_t HKeyReadThread::Run() {
  int fd = -1;
  // After a failed open or a hang-up the panel is tried again only on the
  // next message, never in a loop.
  bool waitMessage = false;
  uint8_t buffer[kChunk];
  while (!IsStopRequested()) {
    if (m_reading.load() && fd < 0 && !waitMessage) {
      fd = OpenKeyDevice();
      waitMessage = fd < 0;
    }
    // Off, or no panel: sleep until the next message.
    const bool watchDevice = m_reading.load() && fd >= 0;
    // poll ignores a negative descriptor, so with reading off only the wake-up can end the wait;
    // the device itself stays open.
    pollfd fds[2] = {{m_wake, POLLIN, 0}, {watchDevice ? fd : -1, POLLIN, 0}};
    const int ready = poll(fds, 2, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents) {
      DrainWake();
      waitMessage = false;
      continue;
    }
    if (!fds[1].revents) continue;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) {
      // The panel went away: opened again on the next message.
      close(fd);
      fd = -1;
      waitMessage = true;
      continue;
    }
    std::lock_guard<std::mutex> deliver(m_deliver);
    // Checked again under the lock: a chunk read just before a pause is dropped here.
    if (m_reading.load()) m_receiver.OnReceive(buffer, static_cast<int32_t>(n));
  }
  if (fd >= 0) close(fd);
  return 0;
}
