/*
 * Builds and parses RIFF wave files in memory, and puts an open, read, write and close interface
 * over them. In write mode the samples gather in m_bytes and reach the disk only in Close, when
 * the sizes in the headers are known. In read mode Open loads and parses the whole file, and Read
 * then copies from m_cursor onwards. OpenFromMemory reads the caller's block in place, so that
 * block must outlive the reading.
 */
#include "zivudid/component/ultrasys/src/algorithm/sound/CWaveFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {
// Appends by resize and copy: GCC 12 at -O2 takes vector::insert into a
// reserved vector for an overflow and warns.
void PutBytes(std::vector<uint8_t>& out, const void* bytes, size_t count) {
  const size_t at = out.size();
  out.resize(at + count);
  std::memcpy(out.data() + at, bytes, count);
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { PutBytes(out, tag, 4); }
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t b[4];
  PutLE32(b, v);
  PutBytes(out, b, 4);
}
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  uint8_t b[2];
  PutLE16(b, v);
  PutBytes(out, b, 2);
}
bool IsTag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }
}  // namespace

std::vector<uint8_t> BuildWaveFile(const HWaveFormat& format, const uint8_t* data, uint32_t bytes) {
  const bool pcm = format.tag == 1;
  const auto extra = static_cast<uint16_t>(std::min<size_t>(format.extra.size(), 0xFFFF));
  // PCM has the bare 16 bytes; other formats add a 16-bit count and that many extra bytes, so 32
  // extra bytes give a chunk of 50.
  const uint32_t fmtBytes = pcm ? 16u : 18u + extra;
  std::vector<uint8_t> out;
  out.reserve(kWaveHeaderBytes + bytes + fmtBytes);
  PutTag(out, "RIFF");
  // Holds the place of the RIFF size, which is filled in at the end.
  PutU32(out, 0);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutU32(out, fmtBytes);
  PutU16(out, format.tag);
  PutU16(out, format.channels);
  PutU32(out, format.samplesPerSec);
  PutU32(out, format.avgBytesPerSec);
  PutU16(out, format.blockAlign);
  PutU16(out, format.bitsPerSample);
  if (!pcm) {
    PutU16(out, extra);
    out.insert(out.end(), format.extra.begin(), format.extra.begin() + extra);
    // RIFF chunks are padded to an even size.
    if (fmtBytes & 1) out.push_back(0);
  }
  // The sample count of the "fact" chunk is written as 0 when the file is
  // complete.
  PutTag(out, "fact");
  PutU32(out, 4);
  PutU32(out, 0);
  PutTag(out, "data");
  PutU32(out, bytes);
  if (bytes) out.insert(out.end(), data, data + bytes);
  // RIFF chunks are padded to an even size.
  if (bytes & 1) out.push_back(0);
  // The RIFF size leaves out its own 8-byte header. Five PCM data bytes make a file of 62 bytes
  // with the pad, so 54 is stored here, while the data chunk still says 5.
  PutLE32(out.data() + 4, static_cast<uint32_t>(out.size() - 8));
  return out;
}

// Walks the chunks until it meets the data chunk, which must come after a format chunk. Each
// output pointer may be null. On false, failedStep names the step that failed, and format may
// already have been filled in.
bool ParseWaveFile(const uint8_t* bytes, size_t size, HWaveFormat* format, size_t* dataOffset, uint32_t* dataBytes,
                   const char** failedStep) {
  const char* unused = nullptr;
  // Binds to the caller's pointer or to a local, so the failure paths can set the step without a
  // null test.
  const char*& step = failedStep ? *failedStep : unused;
  if (size < 12) return (step = "mmioDescend"), false;
  if (!IsTag(bytes, "RIFF") || !IsTag(bytes + 8, "WAVE")) return (step = "mmioFOURCC"), false;
  // The RIFF chunk ends where it says, or at the end of the bytes present.
  const size_t end = std::min<size_t>(size, 8 + static_cast<size_t>(GetLE32(bytes + 4)));
  bool haveFormat = false;
  size_t at = 12;
  // A whole chunk header must fit before the end, which also keeps end - body below from wrapping
  // under 0.
  while (at + 8 <= end) {
    const uint32_t length = GetLE32(bytes + at + 4);
    const size_t body = at + 8;
    const size_t present = std::min<size_t>(length, end - body);
    if (IsTag(bytes + at, "fmt ")) {
      // A declared length under 16 is a malformed chunk, while fewer than 16 bytes present means
      // the file stops inside it.
      if (length < 16 || present < 16) return (step = length < 16 ? "sizeof(PCMWAVEFORMAT)" : "mmioRead"), false;
      HWaveFormat f;
      const uint8_t* p = bytes + body;
      f.tag = GetLE16(p);
      f.channels = GetLE16(p + 2);
      f.samplesPerSec = GetLE32(p + 4);
      f.avgBytesPerSec = GetLE32(p + 8);
      f.blockAlign = GetLE16(p + 12);
      f.bitsPerSample = GetLE16(p + 14);
      if (f.tag != 1) {
        if (present < 18) return (step = "mmioRead"), false;
        const uint16_t extra = GetLE16(p + 16);
        if (present < 18u + extra) return (step = "mmioRead"), false;
        f.extra.assign(p + 18, p + 18 + extra);
      }
      if (format) *format = std::move(f);
      haveFormat = true;
    } else if (IsTag(bytes + at, "data")) {
      if (!haveFormat) return (step = "mmioDescend"), false;
      if (dataOffset) *dataOffset = body;
      // A data chunk cut short holds what is present.
      if (dataBytes) *dataBytes = static_cast<uint32_t>(present);
      return true;
    }
    // Tested before the step forward, so a chunk that claims more than is left ends the walk.
    if (length > end - body) break;
    // Skips the pad byte of an odd chunk: a body at 20 with length 17 puts the next header at 38.
    at = body + length + (length & 1);
  }
  step = "mmioDescend";
  return false;
}

CWaveFile::~CWaveFile() { Close(); }

// Hands the code back so that callers can trace and return in one statement; box changes only the
// wording of the trace.
int32_t CWaveFile::Fail(int32_t line, int32_t code, const char* call, bool box) {
  // The trace names this file's step; the platform has no message box here,
  // so the steps that would show one are traced the same way.
  std::fprintf(stderr, "%s File: zivudid/component/ultrasys/src/algorithm/sound/CWaveFile Line: %d Error Code: 0x%08X Calling: %s\n",
               box ? "Unexpected error encountered." : "Trace:", line, static_cast<unsigned>(code), call);
  return code;
}

int32_t CWaveFile::Open(const char* name, const HWaveFormat* format, int32_t mode) {
  // Must come before m_name changes, since a file still open for writing is written out here under
  // its old name.
  Close();
  if (!name) return HWaveResult::kInvalidArgument;
  m_name = name;
  m_fromMemory = false;
  if (mode == kModeWrite) {
    if (!format) return Fail(__LINE__, HWaveResult::kInvalidArgument, "WriteMMIO");
    m_format = *format;
    m_hasFormat = true;
    m_mode = kModeWrite;
    m_bytes.clear();
    m_dataSize = 0;
    m_open = true;
    return HWaveResult::kOk;
  }
  if (mode != kModeRead) return HWaveResult::kInvalidArgument;
  m_hasFormat = false;
  HFile file;
  if (!file.Open(name, HFile::MODE_READ)) return Fail(__LINE__, HWaveResult::kFail, "FindResource", false);
  // Bounded before the resize, so an oversized file costs no memory.
  const int64_t size = file.GetSize();
  if (size < 0 || size > kWaveMaxFileBytes) return Fail(__LINE__, HWaveResult::kFail, "ReadMMIO", false);
  m_bytes.resize(static_cast<size_t>(size));
  if (size > 0 && file.Read(m_bytes.data(), static_cast<int32_t>(size)) != size)
    return Fail(__LINE__, HWaveResult::kFail, "mmioRead");
  const char* step = nullptr;
  if (!ParseWaveFile(m_bytes.data(), m_bytes.size(), &m_format, &m_dataOffset, &m_dataSize, &step)) {
    m_bytes.clear();
    // The step is never null here, as ParseWaveFile sets it on each false return. This trace gives
    // the detail and the next one the failed open.
    Fail(__LINE__, HWaveResult::kFail, step, std::strcmp(step, "mmioFOURCC") != 0);
    return Fail(__LINE__, HWaveResult::kFail, "ReadMMIO", false);
  }
  m_hasFormat = true;
  m_mode = kModeRead;
  m_open = true;
  m_cursor = 0;
  return HWaveResult::kOk;
}

int32_t CWaveFile::OpenFromMemory(const uint8_t* data, uint32_t size, const HWaveFormat* format, int32_t mode) {
  Close();
  m_memory = data;
  m_memorySize = size;
  m_cursor = 0;
  m_memoryFormat = format;
  m_fromMemory = true;
  // In another mode m_open stays false but m_fromMemory stays set, so a later Write also answers
  // kNotImplemented.
  if (mode != kModeRead) return HWaveResult::kNotImplemented;
  m_mode = kModeRead;
  m_open = true;
  return HWaveResult::kOk;
}

int32_t CWaveFile::ResetFile() {
  if (!m_open) return HWaveResult::kNotInitialized;
  m_cursor = 0;
  // In write mode going back to the start discards the samples gathered so far; the format and
  // name stay.
  if (m_mode == kModeWrite) {
    m_bytes.clear();
    m_dataSize = 0;
  }
  return HWaveResult::kOk;
}

int32_t CWaveFile::Read(uint8_t* buffer, uint32_t bytes, uint32_t* bytesRead) {
  if (!m_open || m_mode != kModeRead) return HWaveResult::kNotInitialized;
  if (!buffer || !bytesRead) return HWaveResult::kInvalidArgument;
  const uint8_t* data = m_fromMemory ? m_memory : m_bytes.data() + m_dataOffset;
  const size_t total = m_fromMemory ? m_memorySize : m_dataSize;
  if (m_fromMemory && !data) return HWaveResult::kNotInitialized;
  // The cursor never passes the total, so the subtraction cannot wrap. With 100 bytes and the
  // cursor at 90, a request for 32 gets 10 and still kOk; at the end it gets 0 bytes, which is how
  // a caller sees the end.
  const size_t n = std::min<size_t>(bytes, total - m_cursor);
  if (n) std::memcpy(buffer, data + m_cursor, n);
  m_cursor += n;
  *bytesRead = static_cast<uint32_t>(n);
  return HWaveResult::kOk;
}

int32_t CWaveFile::Write(uint32_t bytes, const uint8_t* data, uint32_t* bytesWritten) {
  if (m_fromMemory) return HWaveResult::kNotImplemented;
  if (!m_open || m_mode != kModeWrite) return HWaveResult::kNotInitialized;
  if (!data || !bytesWritten) return HWaveResult::kInvalidArgument;
  // The data chunk's size is a 32-bit field.
  const uint32_t n = std::min<uint32_t>(bytes, 0xFFFFFFF0u - kWaveHeaderBytes - m_dataSize);
  m_bytes.insert(m_bytes.end(), data, data + n);
  m_dataSize += n;
  *bytesWritten = n;
  // A request over the limit keeps the part that fits and reports its count, but answers kFail.
  return n == bytes ? HWaveResult::kOk : Fail(__LINE__, HWaveResult::kFail, "mmioAdvance");
}

int32_t CWaveFile::Close() {
  if (!m_open) return HWaveResult::kOk;
  // Cleared first, so a second Close, such as the destructor's, does nothing and the file is
  // written once.
  m_open = false;
  int32_t result = HWaveResult::kOk;
  if (m_mode == kModeWrite) {
    // A write session without samples still produces a file, with a data chunk of length 0.
    const std::vector<uint8_t> file = BuildWaveFile(m_format, m_bytes.data(), m_dataSize);
    const bool written = WriteFileReplacing(m_name.c_str(), [&](HFile& f) {
      // A short write counts as a failure.
      return f.Write(file.data(), static_cast<int32_t>(file.size())) == static_cast<int32_t>(file.size());
    });
    if (!written) result = Fail(__LINE__, HWaveResult::kFail, "mmioOpen");
  }
  m_bytes.clear();
  m_bytes.shrink_to_fit();
  m_mode = 0;
  return result;
}
