/*
 * Keeps simulated registers in one file per address window and parameter lines in a listing file.
 * Construction settles the folder, builds the paths, writes the windows full of zeros and then
 * opens them for use. A register access finds its window and byte offset through Locate and
 * transfers four little-endian bytes at that position. The block and masked calls are loops over
 * the single-word ones, so they share the same checks and failure results. A descriptor of -1
 * stands for a file that is not open.
 */
#include "zivudid/application/UltraSys/SysCtrl/SimHrdIO.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/UltraSys/SysCtrl/HMemSimIO.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HFileUtil.h"
#include "zivudid/peripheral/file/HHostPath.h"

namespace {

constexpr uint32_t kWindowBytes = HMemSimIO::kWindowBytes;

// Host files are opened through the drive tree only, never through a link.
int OpenSystemPath(const std::string& systemPath, int flags) {
  // A path that does not map to the host gives -1, the same result as a failed open. The mode 0644
  // matters only when the flags ask for creation.
  std::string host;
  if (!HHostPath::ToHost(systemPath, host)) return -1;
  int fd;
  do {
    fd = ::open(host.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0644);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// A negative position writes at the descriptor's own file position, as the zero fill and the
// listing do; otherwise the bytes go to the given offset. A short write continues with the rest,
// and an interrupted one is repeated.
bool WriteAll(int fd, const void* data, size_t size, off_t at) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = at < 0 ? ::write(fd, p, size) : ::pwrite(fd, p, size, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
    if (at >= 0) at += n;
  }
  return true;
}

// Resetting to -1 makes a second close harmless and marks the file as not open.
void Close(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

SimHrdIO& SimHrdIO::GetInstance() {
  static SimHrdIO io;
  return io;
}

std::string SimHrdIO::WindowFileName(int32_t window) {
  if (window < 0 || window > 5) return {};
  const uint32_t first = HMemSimIO::kWindowBase[window], last = first + kWindowBytes - 1;
  char name[40];
  std::snprintf(name, sizeof name, "0x%04X_%04X-0x%04X_%04X.hrd", first >> 16, first & 0xFFFF, last >> 16, last & 0xFFFF);
  return name;
}

int32_t SimHrdIO::WindowOf(uint32_t address) {
  for (int32_t w = 0; w < 6; ++w) {
    const uint32_t first = HMemSimIO::kWindowBase[w];
    // The lower bound is tested first, because the unsigned difference would wrap for a smaller
    // address. In a 2 MiB window the last accepted offset is 0x1FFFFC; a word at 0x1FFFFD would
    // run over the end.
    if (address >= first && address - first <= kWindowBytes - 4) return w;
  }
  return -1;
}

// The descriptors are set to -1 first, since opening may stop early and leave some unassigned.
// File names are joined directly to the folder text, so a configured folder must end with its
// separator, as the default does.
SimHrdIO::SimHrdIO() {
  m_windows.fill(-1);
  const char* configured = HEnvironmentConfig::Instance().GetValue("SIM_HRD_IO_PATH");
  m_folder = configured && *configured ? configured : kDefaultFolder;
  HFileUtil().MakeDirs(m_folder.c_str());
  for (int32_t w = 0; w < 6; ++w) m_windowPaths[w] = m_folder + WindowFileName(w);
  m_listingPath = m_folder + kListingName;
  CreateFiles();
  OpenFiles();
}

SimHrdIO::~SimHrdIO() {
  for (int& fd : m_windows) Close(fd);
  Close(m_listing);
}

// A window that cannot be made zeroed leaves it and the later ones without
// a file, so that no window keeps the registers of an earlier run.
void SimHrdIO::CreateFiles() {
  const std::vector<uint8_t> zeros(1024, 0);
  for (const std::string& path : m_windowPaths) {
    int fd = OpenSystemPath(path, O_RDWR | O_CREAT | O_TRUNC);
    if (fd < 0) return;
    bool ok = true;
    // 2048 blocks of 1024 bytes make the 2 MiB of one window.
    for (int32_t block = 0; ok && block < 2048; ++block) ok = WriteAll(fd, zeros.data(), zeros.size(), -1);
    Close(fd);
    if (!ok) return;
  }
}

void SimHrdIO::OpenFiles() {
  for (size_t w = 0; w < m_windows.size(); ++w) {
    // Opened without truncation, which keeps the zeros just written. After the first failure the
    // later windows stay at -1.
    m_windows[w] = OpenSystemPath(m_windowPaths[w], O_RDWR);
    if (m_windows[w] < 0) break;
  }
  OpenListing();
}

bool SimHrdIO::OpenListing() {
  // Closing first keeps a restart from leaking the old descriptor. The open then empties the file,
  // and append mode puts each line at its end.
  Close(m_listing);
  m_listing = OpenSystemPath(m_listingPath, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND);
  return m_listing >= 0;
}

bool SimHrdIO::IsWindowOpen(int32_t window) const { return window >= 0 && window < 6 && m_windows[window] >= 0; }

// Gives -1 both for an address outside the windows and for a window whose file is not open, so
// callers need a single test.
int SimHrdIO::Locate(uint32_t address, off_t& offset) const {
  const int32_t w = WindowOf(address);
  if (w < 0) return -1;
  offset = static_cast<off_t>(address - HMemSimIO::kWindowBase[w]);
  return m_windows[w];
}

bool SimHrdIO::ReadWord(uint32_t address, uint32_t* word) {
  off_t offset = 0;
  const int fd = Locate(address, offset);
  if (fd < 0 || !word) return false;
  uint8_t bytes[4];
  ssize_t n;
  do {
    n = ::pread(fd, bytes, sizeof bytes, offset);
  } while (n < 0 && errno == EINTR);
  if (n != static_cast<ssize_t>(sizeof bytes)) return false;  // a file cut short from outside
  *word = GetLE32(bytes);
  return true;
}

bool SimHrdIO::ReadWords(uint32_t address, uint32_t* words, uint32_t count) {
  if (!words) return false;
  bool all = true;
  // The read stands before the &&, so later words are still tried after one has failed. Each word
  // looks up its own window.
  for (uint32_t k = 0; k < count; ++k) all = ReadWord(address + 4 * k, &words[k]) && all;
  return all;
}

bool SimHrdIO::WriteWord(uint32_t address, uint32_t word) {
  off_t offset = 0;
  const int fd = Locate(address, offset);
  if (fd < 0) return false;
  uint8_t bytes[4];
  PutLE32(bytes, word);
  return WriteAll(fd, bytes, sizeof bytes, offset);
}

bool SimHrdIO::WriteWords(uint32_t address, const uint32_t* words, uint32_t count) {
  if (!words) return false;
  bool all = true;
  for (uint32_t k = 0; k < count; ++k) all = WriteWord(address + 4 * k, words[k]) && all;
  return all;
}

// A word that cannot be read is not written: merging into an unknown word
// would put bits there that were never set.
bool SimHrdIO::WriteWordMasked(uint32_t address, uint32_t word, uint32_t mask) {
  uint32_t old = 0;
  if (!ReadWord(address, &old)) return false;
  // With old 0x12345678, word 0xFF and mask 0x0F, the kept part is 0x12345670 and the new part
  // 0x0F, giving 0x1234567F.
  return WriteWord(address, (old & ~mask) | (word & mask));
}

bool SimHrdIO::WriteWordsMasked(uint32_t address, const uint32_t* words, uint32_t count, uint32_t mask) {
  if (!words) return false;
  bool all = true;
  for (uint32_t k = 0; k < count; ++k) all = WriteWordMasked(address + 4 * k, words[k], mask) && all;
  return all;
}

bool SimHrdIO::AppendListing(const std::string& line) {
  return m_listing >= 0 && WriteAll(m_listing, line.data(), line.size(), -1);
}

bool SimHrdIO::AppendParaSection(const char* caption) { return AppendListing(HMemSimIO::SectionLine(caption)); }

bool SimHrdIO::AppendParaLine(const char* name, uint32_t value, const char* caption) {
  // A double holds every 32-bit value exactly, so the conversion loses nothing.
  return AppendListing(HMemSimIO::ValueLine(name, static_cast<double>(value), caption));
}

bool SimHrdIO::RestartListing() { return OpenListing(); }
