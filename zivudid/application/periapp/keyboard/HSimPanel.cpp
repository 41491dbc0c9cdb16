/*
 * Plays the panel's side of the byte protocol over a local socket pair. A server thread waits for
 * the program's bytes and hands them to OnBytes, which logs whole frames, collects a loader image
 * and sends the answers. The send methods write to the same socket from the caller's thread. One
 * mutex guards the settings, the log and the loader state; it is released before anything is sent,
 * because SendSliders takes it again.
 */
#include "zivudid/application/periapp/keyboard/HSimPanel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "pal/HTask.h"
#include "zivudid/component/UpdateFrame/HCrc32.h"

namespace {
// A stream socket may take only part of the bytes, so the rest is sent in further rounds.
// MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE that would end the
// process. On false, some bytes may already have gone out.
bool WriteAll(int fd, const uint8_t* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = send(fd, bytes + done, count - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}
}  // namespace

class HSimPanel::Server : public HOperationSystem::HTask {
 public:
  explicit Server(HSimPanel& panel) : m_panel(panel), m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~Server() override {
    // The thread has to be finished before the event descriptor it polls is closed.
    Terminate();
    if (m_wake >= 0) close(m_wake);
  }
  int32_t Run() override {
    uint8_t buffer[256];
    while (!IsStopRequested()) {
      pollfd fds[2] = {{m_panel.m_panel, POLLIN, 0}, {m_wake, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      // The event is never read back, so it stays readable: a stop requested before the poll is
      // not lost, and it takes precedence over waiting bytes.
      if (fds[1].revents) break;
      const ssize_t n = read(m_panel.m_panel, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) break;
      m_panel.OnBytes(buffer, static_cast<size_t>(n));
    }
    return 0;
  }
  void OnStopRequested() override {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t w = write(m_wake, &one, sizeof one);
  }

 private:
  HSimPanel& m_panel;
  int m_wake;
};

HSimPanel::HSimPanel() {
  int pair[2];
  // On failure both descriptors stay -1 and no server runs; OpenDevice then gives -1 and the send
  // methods give false.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
  m_program = pair[0];
  m_panel = pair[1];
  m_server = std::make_unique<Server>(*this);
  m_server->Resume();
}

HSimPanel::~HSimPanel() {
  // The server polls m_panel, so it ends before the sockets are closed.
  m_server.reset();
  if (m_program >= 0) close(m_program);
  if (m_panel >= 0) close(m_panel);
}

// Each call returns a new duplicate, so closing it leaves m_program open and the device can be
// opened again.
int HSimPanel::OpenDevice() { return m_program >= 0 ? fcntl(m_program, F_DUPFD_CLOEXEC, 0) : -1; }

void HSimPanel::SetProgramVersion(uint8_t version) {
  std::lock_guard<std::mutex> g(m_lock);
  m_programVersion = version;
}

void HSimPanel::SetAcknowledge(bool on) {
  std::lock_guard<std::mutex> g(m_lock);
  m_acknowledge = on;
}

void HSimPanel::SetSliderPositions(const uint8_t (&positions)[8]) {
  std::lock_guard<std::mutex> g(m_lock);
  std::copy(std::begin(positions), std::end(positions), m_positions);
}

bool HSimPanel::SendBytes(const std::vector<uint8_t>& bytes) {
  return m_panel >= 0 && WriteAll(m_panel, bytes.data(), bytes.size());
}

bool HSimPanel::SendKey(uint8_t scanCode) { return SendBytes({0xAA, 0x01, 0x01, 0x01, 0x00, scanCode}); }

bool HSimPanel::SendEncoder(uint8_t index, int8_t count) {
  // The count travels as a two's complement byte: -1 is sent as FF.
  return SendBytes({0xAA, 0x03, 0x01, 0x02, 0x00, index, static_cast<uint8_t>(count)});
}

bool HSimPanel::SendSlider(uint8_t index, uint8_t position) {
  return SendBytes({0xAA, 0x04, 0x01, 0x02, 0x00, index, position});
}

bool HSimPanel::SendSliders() {
  std::vector<uint8_t> frame = {0xAA, 0x04, 0x04, 0x08, 0x00};
  {
    std::lock_guard<std::mutex> g(m_lock);
    frame.insert(frame.end(), std::begin(m_positions), std::end(m_positions));
  }
  return SendBytes(frame);
}

void HSimPanel::OnBytes(const uint8_t* bytes, size_t count) {
  std::vector<PortAppDataType> frames;
  std::vector<uint8_t> replies;  // the loader's answers
  bool acknowledge;
  uint8_t programVersion;
  {
    std::lock_guard<std::mutex> g(m_lock);
    acknowledge = m_acknowledge;
    programVersion = m_programVersion;
    // A read can end anywhere in a frame, so new bytes join the unparsed rest of earlier reads.
    m_pending.insert(m_pending.end(), bytes, bytes + count);
    int32_t offset = 0;
    const auto size = static_cast<int32_t>(m_pending.size());
    while (offset < size) {
      const uint8_t* at = m_pending.data() + offset;
      if (m_imageLeft > 0) {
        // Bytes beyond the image stay for the frame parser: with 10 left and 16 at hand, 10 go
        // into the image and 6 are parsed.
        const auto n = static_cast<int32_t>(std::min<uint32_t>(m_imageLeft, static_cast<uint32_t>(size - offset)));
        m_image.insert(m_image.end(), at, at + n);
        m_imageLeft -= static_cast<uint32_t>(n);
        offset += n;
        if (m_imageLeft == 0 && !m_loaderSilent) replies.push_back(3);
        continue;
      }
      // The loader's data header: the image's bytes follow unframed.
      if (at[0] == 0xAA && size - offset >= 2 && at[1] == 0x08 && (size - offset < 3 || at[2] == 0x02)) {
        // This header has four length bytes where a normal frame has two, so it must be caught
        // before ParsePanelFrame would misread it.
        if (size - offset < 7) break;
        // The lowest group comes first: 00 02 00 00 means 256 bytes.
        m_imageLeft = at[3] | at[4] << 7 | at[5] << 14 | static_cast<uint32_t>(at[6]) << 21;
        m_image.clear();
        m_wrote = false;
        offset += 7;
        // An empty image never reaches the branch above, so it is answered here.
        if (m_imageLeft == 0 && !m_loaderSilent) replies.push_back(3);
        continue;
      }
      PortAppDataType frame;
      int32_t resume = 0;
      const int32_t r = ParsePanelFrame(m_pending.data() + offset, size - offset, frame, resume);
      if (r == PANEL_PARSE_INCOMPLETE) break;
      if (r == PANEL_PARSE_NO_START) {
        offset = size;
        break;
      }
      offset += resume;
      if (r == PANEL_PARSE_FRAME) frames.push_back(frame);
      if (r == PANEL_PARSE_FRAME && frame.type == 0x08 && frame.subType == 0x01 && !m_loaderSilent) replies.push_back(1);
      if (r == PANEL_PARSE_FRAME && frame.type == 0x08 && frame.subType == 0x03 && frame.length == 4 && !m_loaderSilent) {
        // The checksum comes lowest byte first: 78 56 34 12 is 0x12345678. A silent loader skips
        // this check, which leaves m_wrote as it was.
        const uint32_t crc = frame.data[0] | frame.data[1] << 8 | frame.data[2] << 16 | static_cast<uint32_t>(frame.data[3]) << 24;
        m_wrote = crc == Crc32(m_image.data(), m_image.size());
        replies.push_back(m_wrote ? 6 : 7);
      }
    }
    // Only what was consumed is dropped; an incomplete frame or header waits for the next read.
    m_pending.erase(m_pending.begin(), m_pending.begin() + offset);
    m_commands.insert(m_commands.end(), frames.begin(), frames.end());
  }
  m_changed.notify_all();
  for (const PortAppDataType& f : frames) {
    if (f.type == 0x09 && f.subType == 0x06 && acknowledge) SendBytes({0xAA, 0x09, 0x07, 0x00, 0x00});
    if (f.type == 0x04 && f.subType == 0x02) SendSliders();
    if (f.type == 0x09 && f.subType == 0x02) SendBytes({0xAA, 0x09, 0x04, 0x01, 0x00, programVersion});
  }
  for (uint8_t code : replies) SendBytes({0xAA, 0x08, 0x04, 0x01, 0x00, code});
}

std::vector<uint8_t> HSimPanel::LoaderImage() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_image;
}

bool HSimPanel::LoaderWrote() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_wrote;
}

void HSimPanel::SetLoaderSilent(bool silent) {
  std::lock_guard<std::mutex> g(m_lock);
  m_loaderSilent = silent;
}

std::vector<PortAppDataType> HSimPanel::Commands() {
  std::lock_guard<std::mutex> g(m_lock);
  return m_commands;
}

bool HSimPanel::WaitForCommands(size_t count, int boundMs) {
  std::unique_lock<std::mutex> g(m_lock);
  for (;;) {
    const size_t seen = m_commands.size();
    if (seen >= count) return true;
    // The wait starts afresh after each arrival, so waiting for 3 commands with a bound of 5000
    // can take nearly 15 seconds.
    if (!m_changed.wait_for(g, std::chrono::milliseconds(boundMs), [&] { return m_commands.size() > seen; }))
      return false;
  }
}

int32_t HSimPanel::EnableCount() {
  std::lock_guard<std::mutex> g(m_lock);
  int32_t n = 0;
  for (const PortAppDataType& f : m_commands) n += f.type == 0x09 && f.subType == 0x06;
  return n;
}
