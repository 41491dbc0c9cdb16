#include "zivudid/component/UpdateFrame/HUpdateFileChecker.h"

#include <cctype>

#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"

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
      } else if (tag == 3 && length < kInMemoryBelow) {
        m_info.tag3Text = TextOf(value, length);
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

namespace {
// The whole update file, or the check's code of why it cannot be had.
int32_t ReadUpdateFile(const char* path, std::vector<uint8_t>& bytes) {
  HFsObj fs;
  if (!path || !fs.IsFileExist(path)) return HUpdateFileChecker::CHECK_NO_FILE;
  HFile file;
  if (!file.Open(path, HFile::MODE_READ)) return HUpdateFileChecker::CHECK_CANNOT_OPEN;
  const int64_t size = file.GetSize();
  if (size < 0 || size > kMaxCheckedFile) return HUpdateFileChecker::CHECK_BAD_HEADER;
  bytes.resize(static_cast<size_t>(size));
  const int32_t got = size > 0 ? file.Read(bytes.data(), static_cast<int32_t>(size)) : 0;
  file.Close();
  return got == size ? HUpdateFileChecker::CHECK_OK : HUpdateFileChecker::CHECK_BAD_CHECKSUM;
}
}  // namespace

int32_t HBufferUpdateFileChecker::CheckContent(const char* path) {
  m_info = UpdateItemInfo{};
  std::vector<uint8_t> bytes;
  const int32_t read = ReadUpdateFile(path, bytes);
  return read != CHECK_OK ? read : CheckBytes(bytes.data(), bytes.size());
}

// ------------------------------------------------------------ folder images

namespace {
constexpr uint32_t kImageFolder = 1, kImageFile = 2;
constexpr size_t kMaxImageName = 240;

void PutBE32(std::string& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 0xFF);
}

// Every level a plain name: no ".", "..", drive, slash or control byte.
bool IsPlainImageName(const std::string& name) {
  if (name.empty() || name.size() > kMaxImageName) return false;
  size_t at = 0;
  while (at <= name.size()) {
    size_t end = name.find('\\', at);
    if (end == std::string::npos) end = name.size();
    const std::string level = name.substr(at, end - at);
    if (level.empty() || level == "." || level == "..") return false;
    for (unsigned char c : level)
      if (c < 0x20 || c == ':' || c == '/' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
        return false;
    at = end + 1;
  }
  return true;
}

bool IsPlainTypeCode(const std::string& code) {
  if (code.empty() || code.size() > 16) return false;
  for (unsigned char c : code)
    if (!std::isalnum(c) && c != '_') return false;
  return true;
}
}  // namespace

std::string MakeFolderImage(const std::vector<HFolderImageEntry>& entries) {
  std::string out;
  for (const HFolderImageEntry& e : entries) {
    PutBE32(out, e.folder ? kImageFolder : kImageFile);
    PutBE32(out, static_cast<uint32_t>(e.name.size()));
    out += e.name;
    PutBE32(out, static_cast<uint32_t>(e.data.size()));
    out += e.data;
  }
  return out;
}

bool ReadFolderImage(const uint8_t* data, size_t size, std::vector<HFolderImageEntry>& entries) {
  size_t at = 0;
  auto word = [&](uint32_t& v) {
    if (size - at < 4) return false;
    v = GetBE32(data + at);
    at += 4;
    return true;
  };
  while (at < size) {
    uint32_t kind = 0, nameLength = 0, dataLength = 0;
    if (!word(kind) || (kind != kImageFolder && kind != kImageFile) || !word(nameLength) || nameLength > size - at)
      return false;
    HFolderImageEntry e;
    e.folder = kind == kImageFolder;
    e.name.assign(reinterpret_cast<const char*>(data + at), nameLength);
    at += nameLength;
    if (!IsPlainImageName(e.name) || !word(dataLength) || dataLength > size - at || (e.folder && dataLength != 0))
      return false;
    e.data.assign(reinterpret_cast<const char*>(data + at), dataLength);
    at += dataLength;
    entries.push_back(std::move(e));
  }
  return true;
}

int32_t HTmpUpdateFileChecker::CheckContent(const char* path) {
  m_workFolder.clear();
  m_info = UpdateItemInfo{};
  std::vector<uint8_t> bytes;
  const int32_t read = ReadUpdateFile(path, bytes);
  if (read != CHECK_OK) return read;
  const int32_t checked = CheckBytes(bytes.data(), bytes.size());
  if (checked != CHECK_OK) return checked;
  std::vector<HFolderImageEntry> entries;
  if (!IsPlainTypeCode(m_info.typeCode) || m_info.payloadTag != 7 ||
      !ReadFolderImage(bytes.data() + m_info.payloadOffset, m_info.payloadLength, entries))
    return CHECK_BAD_IMAGE;
  // Unpacked afresh: nothing of an earlier check stays in the folder.
  const std::string folder = std::string(kWorkPrefix) + m_info.typeCode;
  HFsObj fs;
  HFileUtilInquire inquiry(false, true);
  if (fs.IsDirectory(folder.c_str()) && !HFileUtil::DeleteFolder(folder.c_str(), nullptr, &inquiry))
    return CHECK_CANNOT_UNPACK;
  HFileUtil util;
  bool ok = util.MakeDirs((folder + "\\").c_str());
  for (const HFolderImageEntry& e : entries) {
    if (!ok) break;
    const std::string target = folder + "\\" + e.name;
    if (e.folder) {
      ok = util.MakeDirs((target + "\\").c_str());
      continue;
    }
    HFile out;
    ok = fs.MakeParentFolders(target.c_str()) && out.Open(target.c_str(), HFile::MODE_CREATE_TRUNCATE) &&
         (e.data.empty() || out.Write(e.data.data(), static_cast<int32_t>(e.data.size())) == static_cast<int32_t>(e.data.size()));
    out.Close();
  }
  if (!ok) {
    HFileUtil::DeleteFolder(folder.c_str(), nullptr, &inquiry);
    return CHECK_CANNOT_UNPACK;
  }
  m_workFolder = folder;
  return CHECK_OK;
}
