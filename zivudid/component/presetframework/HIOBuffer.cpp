/*
 * Moves bytes between its callers and either an HFile or a block of memory, one direction per
 * stream. The file stream works in chunks of m_bufferSize bytes counted from 1: m_chunk names the
 * one in m_buffer, m_valid says how much of it holds data and m_cursor is the next byte to hand
 * out. When writing, m_valid is the amount not yet in the file, so a stream goes through Open,
 * then Write, then Close. The memory stream moves m_position up to m_end when reading and up to
 * m_size when writing.
 */
#include "zivudid/component/presetframework/HIOBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

// ---------------------------------------------------------------- file

HFileBuffer::HFileBuffer(const char* path, int32_t mode)
    : HIOBuffer(mode), m_file(std::make_unique<HFile>()), m_path(path ? path : "") {}

// Writes nothing: the buffered tail of a write stream reaches the file in Close, which must have
// run by now.
HFileBuffer::~HFileBuffer() = default;

// A read stream comes back with its first chunk already loaded, so a file that opens but cannot be
// read fails here and not at the first Read.
bool HFileBuffer::Open() {
  if (m_path.empty()) return false;
  uint32_t mode = m_mode == IOB_READ ? HFile::MODE_READ : HFile::MODE_CREATE_TRUNCATE;
  if (!m_file->Open(m_path.c_str(), mode)) {
    m_state = IOB_OPEN_FAILED;
    m_lastFileError = m_file->GetError();
    return false;
  }
  if (!m_buffer && m_bufferSize > 0) {
    // Halves the request until memory is found. From 524288 the sizes run down to 8192 and a last
    // try at 4096; if that fails too, the stream goes straight to the file.
    for (uint32_t size = m_bufferSize;; size /= 2) {
      m_buffer.reset(new (std::nothrow) uint8_t[size]);
      if (m_buffer) {
        m_bufferSize = size;
        break;
      }
      if (size < 8192) {
        m_bufferSize = 0;  // unbuffered
        break;
      }
    }
  }
  // The length is taken once and bounds all later chunks. Without the seek back, an unbuffered
  // stream would start at the end of the file.
  int64_t length = m_file->SeekToEnd();
  m_file->SeekToBegin();
  m_size = length < 0 ? 0 : static_cast<uint32_t>(std::min<int64_t>(length, UINT32_MAX));
  m_ok = true;
  m_lastFileError = FILE_ERR_NONE;
  m_cursor = 0;
  m_valid = 0;
  m_chunk = 0;
  if (m_bufferSize > 0) {
    if (m_mode == IOB_READ) {
      if (!LoadChunk(1)) return false;
    } else {
      m_chunk = 1;
    }
  }
  return true;
}

// Chunk n starts at (n - 1) * m_bufferSize: with a buffer of 8 and a file of 20 bytes, chunk 3
// starts at 16 and wants 4. A start equal to m_size passes and loads nothing, which lets a seek
// land exactly on the end. Afterwards the file pointer stands at the next chunk, and Read relies
// on that.
bool HFileBuffer::LoadChunk(uint32_t chunk) {
  uint64_t start = static_cast<uint64_t>(chunk - 1) * m_bufferSize;
  if (start > m_size) return false;
  uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(m_bufferSize, m_size - start));
  if (m_file->Seek(static_cast<int64_t>(start), 0) != static_cast<int64_t>(start)) return false;
  int32_t got = want ? RawRead(m_buffer.get(), static_cast<int32_t>(want)) : 0;
  m_chunk = chunk;
  m_cursor = 0;
  m_valid = got > 0 ? static_cast<uint32_t>(got) : 0;
  return got == static_cast<int32_t>(want);
}

// Returns nothing, so a failed last write shows in IsOk and GetLastFileError. After an earlier
// failure the waiting bytes are not written.
void HFileBuffer::Close() {
  if (m_mode == IOB_WRITE && m_bufferSize > 0 && m_valid > 0 && m_ok) {
    RawWrite(m_buffer.get(), static_cast<int32_t>(m_valid));
    m_valid = 0;
  }
  // What was written reaches the disk before anyone renames the file into
  // place, so that a power cut leaves the old file or the whole new one.
  if (m_mode == IOB_WRITE && m_file->IsOpen() && m_ok && !m_file->Flush()) {
    m_ok = false;
    m_lastFileError = m_file->GetError();
  }
  // The file's Close stands before m_ok in the test, so the file is closed even after a failure
  // while the first error code is kept.
  if (m_file->IsOpen() && !m_file->Close() && m_ok) {
    m_ok = false;
    m_lastFileError = m_file->GetError();
  }
}

// A write stream answers -1, which a caller must tell apart from a count before it compares
// lengths.
int32_t HFileBuffer::Remaining() {
  if (m_state != IOB_GOOD) return 0;
  if (m_mode == IOB_WRITE) return -1;
  return static_cast<int32_t>(static_cast<int64_t>(m_size) - Tell());
}

// With a buffer the file pointer is already past the whole chunk, so the position is worked out
// from m_chunk and m_cursor.
int64_t HFileBuffer::Tell() {
  if (m_bufferSize > 0 && m_chunk > 0) {
    if (m_mode == IOB_WRITE) return 0;  // not used for write streams
    return static_cast<int64_t>(m_chunk - 1) * m_bufferSize + m_cursor;
  }
  return m_file->Seek(0, 1);
}

int32_t HFileBuffer::Read(void* buffer, int32_t count) {
  if (m_mode != IOB_READ) {
    m_state = IOB_WRONG_DIRECTION;
    return 0;
  }
  if (count <= 0 || !buffer || !m_ok) return 0;
  if (m_bufferSize == 0) return RawRead(buffer, count);
  auto* out = static_cast<uint8_t*>(buffer);
  int32_t done = 0;
  while (done < count) {
    // The chunk is used up, so Tell gives the start of the next one, where the file pointer
    // already stands. With a buffer of 8, a file of 20 bytes and chunk 2 used up, pos is 16 and
    // want is 4.
    if (m_cursor >= m_valid) {
      int64_t pos = Tell();
      if (pos >= static_cast<int64_t>(m_size)) break;
      uint32_t want = static_cast<uint32_t>(std::min<int64_t>(m_bufferSize, static_cast<int64_t>(m_size) - pos));
      int32_t got = RawRead(m_buffer.get(), static_cast<int32_t>(want));
      ++m_chunk;
      m_cursor = 0;
      m_valid = got > 0 ? static_cast<uint32_t>(got) : 0;
      if (m_valid == 0) break;
      if (got != static_cast<int32_t>(want)) {
        // A short chunk ends the read after what did arrive.
        uint32_t n = std::min<uint32_t>(m_valid, static_cast<uint32_t>(count - done));
        std::memcpy(out + done, m_buffer.get(), n);
        m_cursor += n;
        done += static_cast<int32_t>(n);
        break;
      }
    }
    uint32_t n = std::min<uint32_t>(m_valid - m_cursor, static_cast<uint32_t>(count - done));
    std::memcpy(out + done, m_buffer.get() + m_cursor, n);
    m_cursor += n;
    done += static_cast<int32_t>(n);
  }
  return done;
}

int32_t HFileBuffer::Write(const void* buffer, int32_t count) {
  if (m_mode != IOB_WRITE) {
    m_state = IOB_WRONG_DIRECTION;
    return 0;
  }
  if (count <= 0 || !buffer || !m_ok) return 0;
  if (m_bufferSize == 0) return RawWrite(buffer, count);
  if (static_cast<uint64_t>(m_valid) + static_cast<uint32_t>(count) <= m_bufferSize) {
    std::memcpy(m_buffer.get() + m_valid, buffer, static_cast<size_t>(count));
    m_valid += static_cast<uint32_t>(count);
    return count;
  }
  // The new data does not fit. What is waiting goes out first to keep the order, then the new data
  // bypasses the buffer, which stays empty. With a buffer of 8 and 6 bytes waiting, a write of 4
  // makes raw writes of 6 and 4.
  int32_t last = 0;
  bool flushed = true;
  if (m_valid > 0) {
    last = RawWrite(m_buffer.get(), static_cast<int32_t>(m_valid));
    flushed = last == static_cast<int32_t>(m_valid);
  }
  m_valid = 0;
  if (flushed) last = RawWrite(buffer, count);
  return last;
}

bool HFileBuffer::Seek(int64_t offset, int32_t whence) {
  if (m_mode != IOB_READ) {
    m_state = IOB_WRONG_DIRECTION;
    return false;
  }
  if (m_state != IOB_GOOD) return false;
  return m_bufferSize > 0 ? BufferedSeek(offset, whence) : RawSeek(offset, whence);
}

// Negative offsets are refused, also relative ones, so going back needs an absolute offset. A
// target beyond the end fails and leaves the position alone.
bool HFileBuffer::BufferedSeek(int64_t offset, int32_t whence, int32_t) {
  if (offset < 0) return false;
  // The whole file sits in chunk 1, so moving the cursor is enough.
  if (m_size <= m_bufferSize) {
    if (whence > 1) return false;
    int64_t target = whence == 1 ? offset + m_cursor : offset;
    if (target > static_cast<int64_t>(m_valid)) return false;
    m_cursor = static_cast<uint32_t>(target);
    return true;
  }
  int64_t target = whence == 1 ? offset + Tell() : offset;
  if (target > static_cast<int64_t>(m_size)) return false;
  // With a buffer of 8, target 20 gives chunk 3 and cursor 4. Staying inside the loaded chunk
  // costs no file access.
  uint32_t chunk = static_cast<uint32_t>(target / m_bufferSize) + 1;
  if (chunk != m_chunk && !LoadChunk(chunk)) return false;
  m_cursor = static_cast<uint32_t>(target % m_bufferSize);
  return true;
}

bool HFileBuffer::RawSeek(int64_t offset, int32_t whence, int32_t) {
  if (m_mode != IOB_READ) return false;
  return m_file->Seek(offset, whence == 0 ? 0 : 1) != -1;
}

// A short count clears m_ok, after which Read delivers nothing until the next Open.
int32_t HFileBuffer::RawRead(void* buffer, int32_t count, int32_t) {
  ++m_rawReads;
  int32_t n = m_file->Read(buffer, count);
  if (n != count) {
    m_ok = false;
    m_lastFileError = m_file->GetError();
  }
  return n < 0 ? 0 : n;
}

int32_t HFileBuffer::RawWrite(const void* buffer, int32_t count, int32_t) {
  ++m_rawWrites;
  int32_t n = m_file->Write(buffer, count);
  if (n != count) {
    m_ok = false;
    m_lastFileError = m_file->GetError();
  }
  return n < 0 ? 0 : n;
}

// ---------------------------------------------------------------- memory

HMemBuffer::HMemBuffer(int32_t mode, uint32_t size) : HIOBuffer(mode) {
  // A failed allocation shows in GetState; m_block is then null and Write takes nothing.
  m_block = new (std::nothrow) uint8_t[size ? size : 1];
  if (!m_block) {
    m_state = IOB_NO_MEMORY;
    m_size = 0;
    return;
  }
  m_owned = true;
  m_size = size;
}

// The block stays the caller's and must outlive its use here. For reading all of it counts as
// data, for writing none does yet.
HMemBuffer::HMemBuffer(int32_t mode, void* block, uint32_t size) : HIOBuffer(mode) {
  m_block = static_cast<uint8_t*>(block);
  m_size = block ? size : 0;
  m_end = mode == IOB_READ ? m_size : 0;
}

HMemBuffer::~HMemBuffer() {
  if (m_owned) delete[] m_block;
}

// Frees an owned block and forgets a borrowed one, so GetData and GetDataSize must be used before
// this. Clearing m_owned keeps the destructor from freeing the block again.
void HMemBuffer::Close() {
  m_size = m_end = m_position = 0;
  if (m_owned) delete[] m_block;
  m_owned = false;
  m_block = nullptr;
}

int32_t HMemBuffer::Remaining() {
  return static_cast<int32_t>(m_mode == IOB_READ ? m_end - m_position : m_size - m_position);
}

bool HMemBuffer::AtEnd() { return m_position >= (m_mode == IOB_READ ? m_end : m_size); }

// Clamps where the file stream refuses: at position 90 of 100, a relative seek of 20 ends at 100
// and still returns true.
bool HMemBuffer::Seek(int64_t offset, int32_t whence) {
  if (m_mode != IOB_READ) return false;
  int64_t target = whence == 0 ? std::max<int64_t>(offset, 0) : static_cast<int64_t>(m_position) + offset;
  m_position = static_cast<uint32_t>(std::clamp<int64_t>(target, 0, m_end));
  return true;
}

int32_t HMemBuffer::Read(void* buffer, int32_t count) {
  if (m_mode != IOB_READ || !buffer || count <= 0 || !m_block) return 0;
  uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(count), m_end - m_position);
  std::memcpy(buffer, m_block + m_position, n);
  m_position += n;
  return static_cast<int32_t>(n);
}

// Data that does not fit is cut off, and the short count is the one sign of it, as m_ok stays set.
int32_t HMemBuffer::Write(const void* buffer, int32_t count) {
  if (m_mode != IOB_WRITE || !buffer || count <= 0 || !m_block) return 0;
  uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(count), m_size - m_position);
  std::memcpy(m_block + m_position, buffer, n);
  m_position += n;
  m_end = std::max(m_end, m_position);
  return static_cast<int32_t>(n);
}
