#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmIOBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"

namespace {
constexpr uint64_t kCacheSize = 64 * 1024;
constexpr uint64_t kChunk = 1u << 30;  // platform reads and writes take 32-bit counts
}  // namespace

DcmIOBuffer::DcmIOBuffer(bool readMode, uint64_t length)
    : m_read(readMode), m_length(length), m_status(&DCM_NORMAL) {}

DcmIOBuffer::~DcmIOBuffer() = default;

// ---------------------------------------------------------------- file

DcmFileBuffer::DcmFileBuffer(const char* path, bool readMode)
    : DcmIOBuffer(readMode, 0), m_path(path ? path : "") {
  if (IDcmPALFactory* f = DcmPALFactory()) m_file = f->CreateFile();
}

DcmFileBuffer::~DcmFileBuffer() {
  Close();
  if (m_file && IDcmPALFactory::m_spPALFactory) IDcmPALFactory::m_spPALFactory->ReleaseFile(m_file);
}

int32_t DcmFileBuffer::GetFileError() const {
  char text[256] = {};
  int32_t code = 0;
  if (m_file) m_file->GetLastError(text, sizeof(text), &code);
  return code;
}

bool DcmFileBuffer::Open() { return OpenWith(m_read ? "rb" : "wb"); }

bool DcmFileBuffer::OpenNew() { return !m_read && OpenWith("wbx"); }

bool DcmFileBuffer::OpenWith(const char* mode) {
  if (m_path.empty() || !m_file) return false;
  if (m_handle) return true;
  m_handle = m_file->Open(m_path.c_str(), mode);
  if (!m_handle) {
    char text[256] = {};
    int32_t code = 0;
    m_file->GetLastError(text, sizeof(text), &code);
    DCM_ERR_FILE_OPEN.SetText(text, code);
    m_status = &DCM_ERR_FILE_OPEN;
    return false;
  }
  int64_t size = m_file->GetLength(m_handle);
  m_length = size > 0 ? static_cast<uint64_t>(size) : 0;
  m_pos = m_filePos = 0;
  m_cacheLength = 0;
  return true;
}

bool DcmFileBuffer::Close() {
  bool ok = Flush();
  if (m_handle && m_file) m_file->Close(m_handle);
  m_handle = nullptr;
  m_cacheLength = 0;
  return ok;
}

bool DcmFileBuffer::Sync() {
  if (m_read || !m_handle || !m_file || !Flush()) return false;
  if (m_file->Flush(m_handle)) return true;
  m_status = &DCM_ERR_WRITE_FAILED;
  return false;
}

bool DcmFileBuffer::GetAvailable(uint64_t& count) {
  count = 0;
  if (*m_status != DCM_NORMAL) return false;
  if (!m_read) {
    count = UINT64_MAX;
    return true;
  }
  if (m_pos > m_length) {
    DCM_ASSERT(m_length >= m_pos);
    return false;
  }
  count = m_length - m_pos;
  return true;
}

uint64_t DcmFileBuffer::Tell() { return m_handle ? m_pos : m_length; }

bool DcmFileBuffer::SeekFile(uint64_t position) {
  if (position == m_filePos) return true;
  bool ok;
  if (position <= 0xFFFFFFFFu) {
    ok = m_file->Seek(m_handle, static_cast<uint32_t>(position), IDcmFile::SEEK_ORIGIN_BEGIN,
                      IDcmFile::SEEK_FORWARD);
  } else {
    ok = m_file->Seek(m_handle, 0xFFFFFFFFu, IDcmFile::SEEK_ORIGIN_BEGIN, IDcmFile::SEEK_FORWARD);
    uint64_t rest = position - 0xFFFFFFFFu;
    while (ok && rest) {
      uint32_t step = static_cast<uint32_t>(std::min<uint64_t>(rest, 0xFFFFFFFFu));
      ok = m_file->Seek(m_handle, step, IDcmFile::SEEK_ORIGIN_CURRENT, IDcmFile::SEEK_FORWARD);
      rest -= step;
    }
  }
  if (ok) m_filePos = position;
  return ok;
}

bool DcmFileBuffer::Seek(uint64_t count, int32_t orientation, bool relative) {
  if (!m_read) {
    m_status = &DCM_ERR_WRONG_STREAM_MODE;
    return false;
  }
  if (!m_handle || *m_status != DCM_NORMAL) return false;
  if (orientation != FORWARD && orientation != BACKWARD) {
    DCM_ASSERT(orientation == FORWARD || orientation == BACKWARD);
    return false;
  }
  uint64_t target;
  if (relative) {
    if (orientation == FORWARD) {
      if (count > UINT64_MAX - m_pos) return false;
      target = m_pos + count;
    } else {
      target = count > m_pos ? 0 : m_pos - count;
    }
  } else {
    target = orientation == FORWARD ? count : 0;
  }
  m_pos = target;
  return true;
}

bool DcmFileBuffer::SeekToEnd() {
  if (!m_read) {
    m_status = &DCM_ERR_WRONG_STREAM_MODE;
    return false;
  }
  if (!m_handle) return false;
  m_pos = m_length;
  return true;
}

bool DcmFileBuffer::IsEnd() {
  if (!m_handle) return true;
  return m_pos >= m_length;
}

uint64_t DcmFileBuffer::ReadFile(uint8_t* buffer, uint64_t count) {
  if (!SeekFile(m_pos)) return 0;
  uint64_t done = 0;
  while (done < count) {
    int32_t want = static_cast<int32_t>(std::min(count - done, kChunk));
    int32_t got = 0;
    bool ok = m_file->Read(m_handle, buffer + done, want, &got);
    if (got > 0) done += static_cast<uint64_t>(got);
    if (!ok || got <= 0) break;
  }
  m_filePos = m_pos + done;
  return done;
}

uint64_t DcmFileBuffer::Read(void* buffer, uint64_t count) {
  if (!m_read) {
    m_status = &DCM_ERR_WRONG_STREAM_MODE;
    return 0;
  }
  if (!m_handle || !buffer || count == 0 || *m_status != DCM_NORMAL) return 0;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  uint64_t done = 0;
  while (done < count) {
    if (m_pos >= m_cacheStart && m_pos < m_cacheStart + m_cacheLength) {
      uint64_t off = m_pos - m_cacheStart;
      uint64_t n = std::min(count - done, m_cacheLength - off);
      std::memcpy(out + done, m_cache.data() + off, n);
      done += n;
      m_pos += n;
      continue;
    }
    uint64_t rest = count - done;
    if (rest >= kCacheSize) {
      uint64_t n = ReadFile(out + done, rest);
      done += n;
      m_pos += n;
      break;
    }
    m_cache.resize(kCacheSize);
    m_cacheStart = m_pos;
    m_cacheLength = ReadFile(m_cache.data(), kCacheSize);
    if (m_cacheLength == 0) break;
  }
  return done;
}

bool DcmFileBuffer::WriteFile(const uint8_t* data, uint64_t count) {
  uint64_t done = 0;
  while (done < count) {
    int32_t want = static_cast<int32_t>(std::min(count - done, kChunk));
    int32_t put = 0;
    bool ok = m_file->Write(m_handle, data + done, want, &put);
    if (put > 0) done += static_cast<uint64_t>(put);
    if (!ok || put != want) {
      m_status = &DCM_ERR_WRITE_FAILED;
      m_filePos += done;
      return false;
    }
  }
  m_filePos += done;
  return true;
}

bool DcmFileBuffer::Flush() {
  if (m_read || !m_handle || m_cacheLength == 0) return *m_status == DCM_NORMAL;
  // In a write stream the cache holds the bytes not yet written.
  uint64_t held = m_cacheLength;
  m_cacheLength = 0;
  return WriteFile(m_cache.data(), held);
}

uint64_t DcmFileBuffer::Write(const void* buffer, uint64_t count) {
  if (m_read) {
    m_status = &DCM_ERR_WRONG_STREAM_MODE;
    return 0;
  }
  if (!m_handle || !buffer || count == 0 || *m_status != DCM_NORMAL) return 0;
  const uint8_t* in = static_cast<const uint8_t*>(buffer);
  if (m_cacheLength + count > kCacheSize) {
    if (!Flush()) return 0;
  }
  if (count >= kCacheSize) {
    // Large values (pixel data) go to the file as they are.
    if (!WriteFile(in, count)) {
      m_pos = m_filePos;
      return 0;
    }
  } else {
    if (m_cache.size() < kCacheSize) m_cache.resize(kCacheSize);
    std::memcpy(m_cache.data() + m_cacheLength, in, count);
    m_cacheLength += count;
  }
  m_pos += count;
  if (m_pos > m_length) m_length = m_pos;
  return count;
}

// ---------------------------------------------------------------- memory

DcmMemBuffer::DcmMemBuffer(bool readMode, uint64_t capacity) : DcmIOBuffer(readMode, capacity) {
  m_data = capacity ? static_cast<uint8_t*>(std::malloc(capacity)) : nullptr;
  if (capacity && !m_data) {
    m_length = 0;
    m_status = &DCM_ERR_OUT_OF_MEMORY;
  }
  m_ownsData = true;
  m_end = readMode ? m_length : 0;
}

DcmMemBuffer::DcmMemBuffer(bool readMode, void* data, uint64_t length)
    : DcmIOBuffer(readMode, length), m_data(static_cast<uint8_t*>(data)), m_ownsData(false) {
  m_end = readMode ? length : 0;
}

DcmMemBuffer::~DcmMemBuffer() {
  if (m_ownsData) std::free(m_data);
}

bool DcmMemBuffer::GetAvailable(uint64_t& count) {
  uint64_t limit = m_read ? m_end : m_length;
  count = limit > m_position ? limit - m_position : 0;
  return true;
}

bool DcmMemBuffer::Seek(uint64_t count, int32_t orientation, bool) {
  if (!m_read) return false;
  if (orientation == FORWARD) m_position = count > m_end - m_position ? m_end : m_position + count;
  else m_position = count > m_position ? 0 : m_position - count;
  if (m_position > m_end) m_position = m_end;
  return true;
}

bool DcmMemBuffer::IsEnd() { return m_position >= (m_read ? m_end : m_length); }

uint64_t DcmMemBuffer::Read(void* buffer, uint64_t count) {
  if (!m_read || !buffer || m_position >= m_end) return 0;
  uint64_t n = std::min(count, m_end - m_position);
  std::memcpy(buffer, m_data + m_position, n);
  m_position += n;
  return n;
}

const uint8_t* DcmMemBuffer::ReadInPlace(uint64_t count, uint64_t& got) {
  got = 0;
  if (!m_read || !m_data || m_position >= m_end) return nullptr;
  got = std::min(count, m_end - m_position);
  const uint8_t* p = m_data + m_position;
  m_position += got;
  return p;
}

uint64_t DcmMemBuffer::Write(const void* buffer, uint64_t count) {
  if (m_read || !buffer || m_position >= m_length) return 0;
  uint64_t n = std::min(count, m_length - m_position);
  std::memcpy(m_data + m_position, buffer, n);
  m_position += n;
  if (m_position > m_end) m_end = m_position;
  return n;
}
