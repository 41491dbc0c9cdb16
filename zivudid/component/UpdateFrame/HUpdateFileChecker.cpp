#include "zivudid/component/UpdateFrame/HUpdateFileChecker.h"

#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {
constexpr uint32_t kGroupLength = 0xFFFFFFFFu;
constexpr uint32_t kInMemoryBelow = 10;  // shorter values are header values
constexpr int64_t kMaxCheckedFile = 512LL * 1024 * 1024;

std::string TextOf(const uint8_t* value, uint32_t length) {
  uint32_t n = 0;
  while (n < length && value[n]) ++n;
  return std::string(reinterpret_cast<const char*>(value), n);
}
}  // namespace

HBufferUpdateFileChecker* CreateBufferUpdateFileChecker() { return new HBufferUpdateFileChecker; }

int32_t HBufferUpdateFileChecker::CheckBytes(const uint8_t* data, size_t size) {
  m_info = UpdateItemInfo{};
  std::vector<uint32_t> open;  // tags of the groups around the walk
  size_t at = 0;
  while (at < size) {
    if (size - at < 8) return CHECK_BAD_HEADER;
    const uint32_t tag = GetBE32(data + at), length = GetBE32(data + at + 4);
    at += 8;
    if (length == kGroupLength) {
      open.push_back(tag);
      continue;
    }
    if (length == 0 && !open.empty() && open.back() == tag) {
      open.pop_back();
      continue;
    }
    if (length > size - at) return CHECK_BAD_HEADER;
    const uint8_t* value = data + at;
    if (open.empty()) {
      if (tag == 1 && length < kInMemoryBelow) {
        m_info.typeTag = 1;
        m_info.typeCode = TextOf(value, length);
      } else if (tag == 4 && length < kInMemoryBelow) {
        m_info.versionTag = 4;
        m_info.version = TextOf(value, length);
      } else if (tag == 6 && length < kInMemoryBelow) {
        m_info.checksumTag = 6;
        m_info.checksum = length >= 4 ? GetBE32(value) : 0;
      } else if (tag == 7 && length >= kInMemoryBelow) {
        m_info.payloadTag = 7;
        m_info.payloadOffset = static_cast<uint32_t>(at);
        m_info.payloadLength = length;
      }
    }
    at += length;
  }
  if (!open.empty()) return CHECK_BAD_HEADER;
  if (m_info.checksum == 0) return CHECK_OK;
  uint32_t sum = 0;
  for (uint32_t i = 0; i < m_info.payloadLength; ++i) sum += data[m_info.payloadOffset + i];
  return sum == m_info.checksum ? CHECK_OK : CHECK_BAD_CHECKSUM;
}

int32_t HBufferUpdateFileChecker::CheckContent(const char* path) {
  m_info = UpdateItemInfo{};
  HFsObj fs;
  if (!path || !fs.IsFileExist(path)) return CHECK_NO_FILE;
  HFile file;
  if (!file.Open(path, HFile::MODE_READ)) return CHECK_CANNOT_OPEN;
  const int64_t size = file.GetSize();
  if (size < 0 || size > kMaxCheckedFile) return CHECK_BAD_HEADER;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  const int32_t got = size > 0 ? file.Read(bytes.data(), static_cast<int32_t>(size)) : 0;
  file.Close();
  if (got != size) return CHECK_BAD_CHECKSUM;
  return CheckBytes(bytes.data(), bytes.size());
}
