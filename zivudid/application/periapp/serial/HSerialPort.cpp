#include "zivudid/application/periapp/serial/HSerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "pal/HTask.h"
#include "zivudid/framework/arch/HMsgManager.h"

namespace {

constexpr int32_t kReadChunk = 4096;
// How long a send may wait for the line to take more bytes.
constexpr int kSendWaitMs = 2000;

}  // namespace

int32_t ModemEventCode(int32_t event, uint32_t status) {
  const uint32_t bit = event == PORT_EVENT_CTS ? TIOCM_CTS : TIOCM_CD;
  return event | ((status & bit) ? PORT_EVENT_LINE_ON : 0);
}

uint32_t TtySpeed(uint32_t baudRate) {
  switch (baudRate) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return 0;
  }
}

// ---------------------------------------------------------------- rings

bool HByteRing::Push(uint8_t b) {
  HOperationSystem::HLockGuard g(m_lock);
  if (m_queue.IsFull()) return false;
  m_queue.Push(b);
  return true;
}

bool HByteRing::Pop(uint8_t& b) {
  HOperationSystem::HLockGuard g(m_lock);
  return m_queue.Pop(b);
}

int32_t HByteRing::Count() {
  HOperationSystem::HLockGuard g(m_lock);
  return m_queue.Count();
}

bool HByteRing::IsFull() {
  HOperationSystem::HLockGuard g(m_lock);
  return m_queue.IsFull();
}

void HByteRing::Clear() {
  HOperationSystem::HLockGuard g(m_lock);
  m_queue.Clear();
}

HGeneralPort::HGeneralPort(int32_t, int32_t, int32_t comNumber) : m_comNumber(comNumber) {}

HGeneralPort::~HGeneralPort() = default;

void HGeneralPort::ClearRings() {
  m_receive.Clear();
  m_send.Clear();
}

// ---------------------------------------------------------------- tty

class CComPort::Reader : public HOperationSystem::HTask {
 public:
  explicit Reader(CComPort& port) : m_port(port) {}
  ~Reader() override { Terminate(); }

  int32_t Run() override {
    std::vector<uint8_t> buffer(kReadChunk);
    uint32_t modem = 0;
    const bool watchModem = m_port.ReadModemStatus(modem);
    while (!IsStopRequested()) {
      pollfd fds[2] = {{m_port.m_fd, POLLIN, 0}, {m_port.m_wake[0], POLLIN, 0}};
      int n = poll(fds, 2, -1);
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (fds[1].revents) break;
      if (fds[0].revents & (POLLERR | POLLNVAL)) break;
      if (!(fds[0].revents & (POLLIN | POLLHUP))) continue;
      ssize_t got = read(m_port.m_fd, buffer.data(), buffer.size());
      if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      // The other end is gone (a pseudo-terminal whose master closed): wait
      // for it to come back rather than spin on the hang-up.
      if (got <= 0) {
        pollfd wake = {m_port.m_wake[0], POLLIN, 0};
        poll(&wake, 1, 100);
        continue;
      }
      for (ssize_t i = 0; i < got; ++i) m_port.ReceiveRing().Push(buffer[static_cast<size_t>(i)]);
      if (m_port.m_notice) m_port.m_notice(m_port.GetComNumber());
      PostToAppThread(PORT_MAIL_EVENT, PORT_EVENT_DATA, m_port.GetComNumber());
      if (watchModem) PublishModemChanges(modem);
      m_port.m_received.Set();
    }
    return 0;
  }
  void OnStopRequested() override {
    uint8_t b = 1;
    [[maybe_unused]] ssize_t w = write(m_port.m_wake[1], &b, 1);
  }

 private:
  void PublishModemChanges(uint32_t& last) {
    uint32_t now = 0;
    if (!m_port.ReadModemStatus(now)) return;
    const uint32_t changed = now ^ last;
    last = now;
    if (changed & TIOCM_CTS)
      PostToAppThread(PORT_MAIL_EVENT, static_cast<uint16_t>(ModemEventCode(PORT_EVENT_CTS, now)), m_port.GetComNumber());
    if (changed & TIOCM_CD)
      PostToAppThread(PORT_MAIL_EVENT, static_cast<uint16_t>(ModemEventCode(PORT_EVENT_CARRIER, now)),
                      m_port.GetComNumber());
  }

  CComPort& m_port;
};

CComPort::CComPort(int32_t owner, int32_t second, int32_t comNumber, std::string devicePath)
    : HGeneralPort(owner, second, comNumber), m_path(std::move(devicePath)) {}

CComPort::~CComPort() { Close(); }

bool CComPort::Configure(const HSerialConfig& config, bool baudOnly) {
  termios t{};
  if (tcgetattr(m_fd, &t) != 0) return false;
  if (!baudOnly) {
    cfmakeraw(&t);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    t.c_cflag |= CLOCAL | CREAD;
    switch (config.byteSize) {
      case 5: t.c_cflag |= CS5; break;
      case 6: t.c_cflag |= CS6; break;
      case 7: t.c_cflag |= CS7; break;
      default: t.c_cflag |= CS8; break;
    }
    if (config.parity == 1) t.c_cflag |= PARENB | PARODD;
    if (config.parity == 2) t.c_cflag |= PARENB;
    if (config.stopBits == 2) t.c_cflag |= CSTOPB;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
  }
  speed_t speed = TtySpeed(config.baudRate);
  if (speed == 0 || cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0) return false;
  if (tcsetattr(m_fd, TCSANOW, &t) == 0) return true;
  // The C library reports a failure when none of the changes took, also for
  // a line that already runs as asked but for what it cannot do (a
  // pseudo-terminal has no parity): such a line is set up all the same.
  termios now{};
  return tcgetattr(m_fd, &now) == 0 && cfgetospeed(&now) == speed && (now.c_cflag & CSIZE) == (t.c_cflag & CSIZE);
}

bool CComPort::Open(const HSerialConfig& config) {
  if (m_fd >= 0) return m_open;
  if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    m_wake[0] = m_wake[1] = -1;
    return false;
  }
  m_fd = open(m_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (m_fd < 0 || !isatty(m_fd) || !Configure(config, false)) {
    Close();
    return false;
  }
  tcflush(m_fd, TCIOFLUSH);
  m_reader = std::make_unique<Reader>(*this);
  if (!m_reader->GetWaitable()) {
    Close();
    return false;
  }
  m_reader->Resume();
  m_open = true;
  return true;
}

void CComPort::StopReader() {
  if (!m_reader) return;
  m_reader->Terminate();
  m_reader.reset();
}

bool CComPort::ReadModemStatus(uint32_t& status) const {
  int bits = 0;
  if (m_fd < 0 || ioctl(m_fd, TIOCMGET, &bits) != 0) return false;
  status = static_cast<uint32_t>(bits);
  return true;
}

void CComPort::WaitSent(int32_t boundMs) {
  for (int32_t waited = 0; m_fd >= 0 && waited < boundMs; waited += 5) {
    int queued = 0;
    if (ioctl(m_fd, TIOCOUTQ, &queued) != 0 || queued <= 0) return;
    pollfd none = {-1, 0, 0};
    poll(&none, 0, 5);
  }
}

bool CComPort::Close() {
  // A closed port is not open, whatever its owner asks next.
  m_open = false;
  StopReader();
  if (m_fd >= 0) {
    // Only what a stuck line still holds is dropped, so that the close does
    // not wait on it. A flush with nothing queued is not harmless: the bytes
    // last written may not have reached the far end's buffer yet, and the
    // flush throws them away with the rest (the power board's shut-down
    // notice was lost that way).
    int queued = 0;
    if (ioctl(m_fd, TIOCOUTQ, &queued) != 0 || queued > 0) tcflush(m_fd, TCOFLUSH);
    close(m_fd);
    m_fd = -1;
  }
  for (int& w : m_wake)
    if (w >= 0) {
      close(w);
      w = -1;
    }
  ClearRings();
  return true;
}

bool CComPort::SetBaudRate(const HSerialConfig& config) {
  if (m_fd < 0) return false;
  return Configure(config, true);
}

void CComPort::Send() {
  std::vector<uint8_t> bytes;
  uint8_t b;
  while (SendRing().Pop(b)) bytes.push_back(b);
  if (bytes.empty() || m_fd < 0) return;
  // The line takes what it can; a line that stays full drops the rest, as a
  // failed write always did.
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(m_fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd out = {m_fd, POLLOUT, 0};
      if (poll(&out, 1, kSendWaitMs) > 0) continue;
    }
    break;
  }
}
