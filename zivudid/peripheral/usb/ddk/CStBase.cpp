#include "zivudid/peripheral/usb/ddk/CStBase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

CStByteArray::CStByteArray(const uint8_t* bytes, size_t count) : CStByteArray(count) {
  if (count && GetLastError() == 0) std::memcpy(m_items.data(), bytes, count);
}

uint64_t CStByteArray::ReadUnsigned(size_t offset, size_t length) const {
  uint64_t v = 0;
  for (size_t i = 0; i < length; ++i) v = v << 8 | m_items[offset + i];
  return v;
}

void CStByteArray::WriteUnsigned(uint64_t value, size_t offset, size_t length) {
  for (size_t i = 0; i < length; ++i) m_items[offset + length - 1 - i] = static_cast<uint8_t>(value >> (8 * i));
}

int32_t CStByteArray::ReadFlag(bool& out, size_t offset) const {
  if (offset >= m_items.size()) return ST_ERR_PAST_END;
  out = m_items[offset] != 0;
  return 0;
}

int32_t CStByteArray::Read16(uint16_t& out, size_t offset) const {
  if (!Fits(offset, 2)) return ST_ERR_PAST_END;
  out = static_cast<uint16_t>(ReadUnsigned(offset, 2));
  return 0;
}

int32_t CStByteArray::Read32(uint32_t& out, size_t offset) const {
  if (!Fits(offset, 4)) return ST_ERR_PAST_END;
  out = static_cast<uint32_t>(ReadUnsigned(offset, 4));
  return 0;
}

int32_t CStByteArray::Read64(uint64_t& out, size_t offset) const {
  if (!Fits(offset, 8)) return ST_ERR_PAST_END;
  out = ReadUnsigned(offset, 8);
  return 0;
}

int32_t CStByteArray::ReadBytes(uint8_t* destination, size_t length, size_t offset) const {
  if (!Fits(offset, length)) return ST_ERR_PAST_END;
  if (length) std::memcpy(destination, m_items.data() + offset, length);
  return 0;
}

int32_t CStByteArray::WriteFlag(bool value, size_t offset) {
  if (offset >= m_items.size()) return ST_ERR_PAST_END;
  m_items[offset] = value ? 1 : 0;
  return 0;
}

int32_t CStByteArray::Write16(uint16_t value, size_t offset) {
  if (!Fits(offset, 2)) return ST_ERR_PAST_END;
  WriteUnsigned(value, offset, 2);
  return 0;
}

int32_t CStByteArray::Write32(uint32_t value, size_t offset) {
  if (!Fits(offset, 4)) return ST_ERR_PAST_END;
  WriteUnsigned(value, offset, 4);
  return 0;
}

int32_t CStByteArray::Write64(uint32_t low, uint32_t high, size_t offset) {
  if (!Fits(offset, 8)) return ST_ERR_PAST_END;
  WriteUnsigned(static_cast<uint64_t>(high) << 32 | low, offset, 8);
  return 0;
}

int32_t CStByteArray::WriteBytes(const uint8_t* source, size_t length, size_t offset) {
  if (!Fits(offset, length)) return ST_ERR_PAST_END;
  if (length) std::memcpy(m_items.data() + offset, source, length);
  return 0;
}

int32_t CStByteArray::Remove(size_t start, size_t length) {
  if (!Fits(start, length)) return ST_ERR_PAST_END;
  m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(start),
                m_items.begin() + static_cast<std::ptrdiff_t>(start + length));
  return 0;
}

std::string CStByteArray::HexTextAscii() const {
  std::string text;
  char piece[8];
  for (size_t i = 0; i < m_items.size(); ++i) {
    std::snprintf(piece, sizeof piece, i + 1 < m_items.size() ? "0x%x, " : "0x%x", m_items[i]);
    text += piece;
  }
  return text;
}

std::u16string CStByteArray::HexText() const {
  std::string a = HexTextAscii();
  return std::u16string(a.begin(), a.end());
}

CStArrayOfByteArrays::CStArrayOfByteArrays(size_t count, size_t size) : CStArray<CStByteArray*>(count) {
  for (size_t i = 0; i < Count(); ++i) Set(i, new CStByteArray(size));
}

CStArrayOfByteArrays::~CStArrayOfByteArrays() {
  for (CStByteArray* a : m_items) delete a;
}

CStVersionInfoPtrArray::CStVersionInfoPtrArray(size_t count) : CStArray<CStVersionInfo*>(count) {
  for (size_t i = 0; i < Count(); ++i) Set(i, new CStVersionInfo());
}

CStVersionInfoPtrArray::~CStVersionInfoPtrArray() {
  for (CStVersionInfo* v : m_items) delete v;
}

std::string CStVersionInfo::Text() const {
  char text[32];
  std::snprintf(text, sizeof text, "%03d.%03d.%03d", m_major, m_minor, m_revision);
  return text;
}

void CStError::SetFrom(const CStBase& object, uint8_t driveIndex, std::u16string message) {
  m_name = object.ObjectName();
  m_lastError = object.GetLastError();
  m_systemError = object.GetSystemError();
  m_drive = driveIndex;
  m_message = std::move(message);
}

void CStGlobals::ZeroBlock(void* block, size_t length) {
  if (length) std::memset(block, 0, length);
}

std::string CStGlobals::SpacesToUnderscores(std::string text) {
  for (char& c : text)
    if (c == ' ') c = '_';
  return text;
}

int32_t CStGlobals::ClassifySystem(uint32_t major, uint32_t minor) {
  if (major == 4) {
    if (minor <= 10) return 0;
    return minor >= 90 ? 1 : 6;
  }
  if (major == 5) return minor == 0 ? 2 : 3;
  return 6;
}

namespace {
std::mutex g_printLock;
std::function<void(const std::string&)>& PrintSink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}
}  // namespace

void CStGlobals::Print(const std::string& line) {
  std::lock_guard<std::mutex> guard(g_printLock);
  if (PrintSink()) {
    PrintSink()(line);
  } else {
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
  }
}

void CStGlobals::SetPrintSink(std::function<void(const std::string&)> sink) {
  std::lock_guard<std::mutex> guard(g_printLock);
  PrintSink() = std::move(sink);
}

namespace {
bool WriteAll(int fd, const uint8_t* bytes, size_t n) {
  while (n) {
    ssize_t w = ::write(fd, bytes, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    bytes += w, n -= static_cast<size_t>(w);
  }
  return true;
}
}  // namespace

int32_t CopyFileWithProgress(const char* source, const char* destination, StCopyProgress progress, void* context,
                             const int32_t* cancel, uint32_t flags, int32_t* systemError) {
  int32_t error = 0;
  auto fail = [&](int32_t e) {
    if (systemError) *systemError = e;
    return 0;
  };
  if (!source || !destination) return fail(EINVAL);
  if ((flags & ST_COPY_FAIL_IF_EXISTS) && ::access(destination, F_OK) == 0) return fail(EEXIST);
  int in = ::open(source, O_RDONLY | O_CLOEXEC);
  if (in < 0) return fail(errno);
  struct stat st {};
  if (::fstat(in, &st) != 0) {
    error = errno;
    ::close(in);
    return fail(error);
  }
  std::string temp = std::string(destination) + ".copy-XXXXXX";
  int out = ::mkstemp(temp.data());
  if (out < 0) {
    error = errno;
    ::close(in);
    return fail(error);
  }
  const uint64_t total = static_cast<uint64_t>(st.st_size);
  uint64_t done = 0;
  std::vector<uint8_t> buffer(1 << 16);
  bool ok = true;
  for (;;) {
    if (cancel && *cancel) {
      ok = false, error = ECANCELED;
      break;
    }
    ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || (n > 0 && !WriteAll(out, buffer.data(), static_cast<size_t>(n)))) {
      ok = false, error = errno;
      break;
    }
    done += static_cast<uint64_t>(n);
    if (progress && progress(context, static_cast<uint32_t>(total), static_cast<uint32_t>(total >> 32),
                             static_cast<uint32_t>(done), static_cast<uint32_t>(done >> 32)) != 0) {
      ok = false, error = ECANCELED;
      break;
    }
    if (n == 0) break;
  }
  ::close(in);
  if (ok && (::fchmod(out, st.st_mode & 0777) != 0 || ::fsync(out) != 0)) ok = false, error = errno;
  if (::close(out) != 0 && ok) ok = false, error = errno;
  if (ok && ::rename(temp.c_str(), destination) != 0) ok = false, error = errno;
  if (!ok) {
    ::unlink(temp.c_str());
    return fail(error);
  }
  if (systemError) *systemError = 0;
  return 1;
}
