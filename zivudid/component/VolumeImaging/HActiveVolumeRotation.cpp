// The rotation recording of the active volume. The file, in little-endian
// 32-bit words: 0, the images a frame, the frames (written when recording
// stops), the bytes of one frame; then the frames, each the enabled ports'
// images of the port-0 size in port order, then the colour view's picture
// (4 bytes a pixel, little-endian 0x00RRGGBB) when the view is shown. It is made with mkstemp in a
// folder only the user may enter, and removed when playback closes or the
// volume stops.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "pal/HLog.h"
#include "zivudid/component/VolumeImaging/HActiveVolume.h"

namespace {
bool WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool WriteWordAt(int fd, off_t at, int32_t v) {
  uint8_t b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  return pwrite(fd, b, 4, at) == 4;
}

// The folder exists as a folder of ours that nobody else may enter.
bool PrivateFolder(const std::string& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  return (st.st_mode & 0077) == 0 || chmod(folder.c_str(), 0700) == 0;
}
}  // namespace

void HActiveVolume::CloseRotationFile(bool remove) {
  if (m_rotationFd >= 0) close(m_rotationFd);
  m_rotationFd = -1;
  if (remove && !m_rotationPath.empty()) {
    unlink(m_rotationPath.c_str());
    m_rotationPath.clear();
  }
  m_recording = m_playingBack = false;
  if (remove) m_recordedFrames = -1;
}

void HActiveVolume::BeginRotationRecording(bool* ok) {
  if (ok) *ok = false;
  if (!m_started) return;
  CloseRotationFile(true);
  std::string folder = m_rotationFolder;
  if (folder.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/halcyra-rotation-" + std::to_string(geteuid());
  }
  if (!PrivateFolder(folder)) {
    HLogFormat(HLogLevel::Error, "active volume: no private folder for the rotation file at %s\n", folder.c_str());
    return;
  }
  std::string path = folder + "/AutoRotationXXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return;
  m_rotationFd = fd;
  m_rotationPath = path;
  const HVolumeRenderPort& p0 = m_layout.Ports[0];
  m_portFrameBytes = p0.Enabled ? std::max(p0.Width(), 0) * std::max(p0.Height(), 0) : 0;
  m_imagesPerFrame = 0;
  for (const auto& p : m_layout.Ports) m_imagesPerFrame += p.Enabled ? 1 : 0;
  m_viewFrameBytes = 0;
  if (ViewShown()) {
    ++m_imagesPerFrame;
    m_viewFrameBytes = 4 * (m_layout.ViewRight - m_layout.ViewLeft) * (m_layout.ViewBottom - m_layout.ViewTop);
  }
  m_frameCounter = 0;
  m_recordedFrames = 0;
  if (!WriteWordAt(fd, 0, 0) || !WriteWordAt(fd, 4, m_imagesPerFrame) || !WriteWordAt(fd, 8, 0) ||
      !WriteWordAt(fd, 12, FrameBytes()) || lseek(fd, 16, SEEK_SET) != 16) {
    CloseRotationFile(true);
    return;
  }
  m_recording = true;
  if (ok) *ok = true;
}

void HActiveVolume::RecordFrame() {
  if (m_rotationFd < 0 || FrameBytes() <= 0) return;
  std::vector<uint8_t> image(static_cast<size_t>(m_portFrameBytes), 0);
  for (size_t i = 0; i < 4; ++i) {
    if (!m_layout.Ports[i].Enabled) continue;
    const auto& bytes = m_images[i].bytes;
    std::fill(image.begin(), image.end(), uint8_t{0});
    std::memcpy(image.data(), bytes.data(), std::min(bytes.size(), image.size()));
    if (!WriteAll(m_rotationFd, image.data(), image.size())) {
      HLogLine(HLogLevel::Error, "active volume: the rotation file could not be written\n");
      m_recording = false;
      return;
    }
  }
  if (m_viewFrameBytes > 0) {
    std::vector<uint8_t> view(static_cast<size_t>(m_viewFrameBytes), 0);
    for (size_t i = 0; i < m_viewImage.size() && 4 * i + 3 < view.size(); ++i)
      for (size_t k = 0; k < 4; ++k) view[4 * i + k] = static_cast<uint8_t>(m_viewImage[i] >> (8 * k));
    if (!WriteAll(m_rotationFd, view.data(), view.size())) {
      HLogLine(HLogLevel::Error, "active volume: the rotation file could not be written\n");
      m_recording = false;
      return;
    }
  }
  ++m_frameCounter;
}

void HActiveVolume::EndRotationRecording(int32_t* frameCount) {
  if (m_recording && m_rotationFd >= 0) {
    m_recordedFrames = m_frameCounter;
    WriteWordAt(m_rotationFd, 8, m_recordedFrames);
    fsync(m_rotationFd);
  }
  m_recording = false;
  if (frameCount) *frameCount = m_recordedFrames < 0 ? 0 : m_recordedFrames;
}

void HActiveVolume::OpenRotationPlayback() {
  if (m_rotationFd < 0 || m_recordedFrames <= 0 || m_recording) return;
  m_playingBack = true;
}

void HActiveVolume::CloseRotationPlayback() { CloseRotationFile(true); }

void HActiveVolume::ShowRotationFrame(int32_t frame) {
  if (!m_playingBack || frame <= 0 || frame > m_recordedFrames || m_rotationFd < 0) return;
  off_t at = 16 + (frame - 1) * static_cast<off_t>(FrameBytes());
  m_frameCounter = frame;
  for (size_t i = 0; i < 4; ++i) {
    if (!m_layout.Ports[i].Enabled) continue;
    PortImage& image = m_images[i];
    // Only an image of the recorded size takes the recorded bytes.
    if (image.bytes.size() == static_cast<size_t>(m_portFrameBytes) &&
        pread(m_rotationFd, image.bytes.data(), image.bytes.size(), at) != static_cast<ssize_t>(image.bytes.size()))
      return;
    at += m_portFrameBytes;
  }
  // The view's picture, when the view still has its recorded size.
  if (m_viewFrameBytes > 0 && m_viewImage.size() * 4 == static_cast<size_t>(m_viewFrameBytes)) {
    std::vector<uint8_t> view(static_cast<size_t>(m_viewFrameBytes));
    if (pread(m_rotationFd, view.data(), view.size(), at) != static_cast<ssize_t>(view.size())) return;
    for (size_t i = 0; i < m_viewImage.size(); ++i)
      m_viewImage[i] = static_cast<uint32_t>(view[4 * i]) | static_cast<uint32_t>(view[4 * i + 1]) << 8 |
                       static_cast<uint32_t>(view[4 * i + 2]) << 16 | static_cast<uint32_t>(view[4 * i + 3]) << 24;
  }
  PushImages();
  Present();
}
