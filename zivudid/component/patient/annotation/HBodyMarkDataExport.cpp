/*
 * Turns a data server's block into a file image, a 48-byte header followed by the block, and takes
 * such an image back. On the way out SerializeBodyMarkData builds the bytes in memory and
 * ExportToFile puts them on disk. On the way in ImportFromFile reads at most kBufferBytes, and
 * DeserializeBodyMarkData checks the header, the tag and the nesting of the records before the
 * server sees a byte. The functions keep no state between calls; what changes is the caller's
 * server, vector or error text.
 */
#include "zivudid/component/patient/annotation/HBodyMarkDataExport.h"

#include <cstring>

#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/component/presetframework/HIOBuffer.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace HBodyMarkDataExport {
namespace {
constexpr uint32_t kGroupStart = 0xFFFFFFFFu;
// Deeper nesting than any store writes is taken for damage.
constexpr int32_t kMaxDepth = 16;

uint32_t LE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Walks the records of the group that starts at bytes[0]: every record lies
// inside the bytes and every group that opens is closed by its own end
// record. Answers the group's tag, or false.
bool WholeBlock(const uint8_t* bytes, int32_t length, uint32_t& tag) {
  if (length < 8) return false;
  tag = LE32(bytes);
  if (LE32(bytes + 4) != kGroupStart) return false;
  // The stack holds the tags of the groups still open. Tag 2053 with a start mark, a record 7 of 4
  // bytes and the end record 2053 take `at` through 8, 16, 20 and 28, where the stack is empty and
  // the walk ends.
  std::vector<uint32_t> open{tag};
  int64_t at = 8;
  while (!open.empty()) {
    if (at + 8 > length) return false;
    const uint32_t t = LE32(bytes + at), n = LE32(bytes + at + 4);
    at += 8;
    if (n == kGroupStart) {
      if (static_cast<int32_t>(open.size()) >= kMaxDepth) return false;
      open.push_back(t);
    } else if (n == 0) {
      // Length 0 means an end record, so a data record cannot be empty: it would be taken for a
      // close and refused here unless its tag is the innermost group's.
      if (t != open.back()) return false;
      open.pop_back();
    } else {
      // `at` is 64 bits wide, so the sum cannot wrap even when n is close to 4 GB.
      if (n > static_cast<uint32_t>(length) || at + n > length) return false;
      at += n;
    }
  }
  return true;
}
}  // namespace

void BuildHeader(uint8_t out[kHeaderBytes]) {
  // The copy below takes PsdHeader::kSize bytes into out; a header of another size stops the build
  // instead of overrunning it.
  static_assert(static_cast<size_t>(kHeaderBytes) == PsdHeader::kSize);
  PsdHeader header;
  header.SetType("BIN");
  header.SetVersion("BodyMark Exp. File");
  std::memcpy(out, header.Bytes(), PsdHeader::kSize);
}

bool SerializeBodyMarkData(HDataServerBase& server, std::vector<uint8_t>& out, int32_t capacity) {
  out.assign(static_cast<size_t>(capacity > kHeaderBytes ? capacity : kHeaderBytes), 0);
  BuildHeader(out.data());
  // One byte more than may be kept: a block that reaches it did not fit.
  std::vector<uint8_t> block(static_cast<size_t>(out.size()) - kHeaderBytes + 1);
  HMemBuffer stream(IOB_WRITE, block.data(), static_cast<uint32_t>(block.size()));
  const bool written = server.WriteData(stream);
  const uint32_t used = stream.GetDataSize();
  // With the default capacity the block may take 204752 bytes and the buffer has 204753, so a fill
  // of 204753 means it did not fit.
  if (!written || used >= block.size()) {
    out.clear();
    return false;
  }
  std::memcpy(out.data() + kHeaderBytes, block.data(), used);
  out.resize(kHeaderBytes + used);
  return true;
}

Import DeserializeBodyMarkData(HDataServerBase& server, const uint8_t* bytes, int32_t length) {
  if (!bytes || length < kHeaderBytes) return Import::kWrongFile;
  // The counts 4 and 3 take in the ending zero of each word, so a longer word that begins the same
  // way is refused.
  if (std::strncmp(reinterpret_cast<const char*>(bytes + 4), "BIN", 4) != 0 ||
      std::strncmp(reinterpret_cast<const char*>(bytes + 8), "T7", 3) != 0)
    return Import::kWrongFile;
  const uint8_t* block = bytes + kHeaderBytes;
  const int32_t blockBytes = length - kHeaderBytes;
  // Asked ahead of the structure, so that another store's block is answered as such and not as
  // damage. Fewer than 4 bytes fall through to WholeBlock, which refuses them.
  if (blockBytes >= 4 && LE32(block) != static_cast<uint32_t>(kServerId)) return Import::kOtherBlock;
  uint32_t tag = 0;
  if (!WholeBlock(block, blockBytes, tag)) return Import::kDamaged;
  // The group start is the caller's to take, as when a preset file is read.
  HMemBuffer stream(IOB_READ, const_cast<uint8_t*>(block) + 8, static_cast<uint32_t>(blockBytes - 8));
  return server.ReadData(stream) ? Import::kApplied : Import::kDamaged;
}

bool ExportToFile(HDataServerBase& server, const char* path, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!SerializeBodyMarkData(server, bytes)) {
    error = "Saving Failed";
    return false;
  }
  int32_t code = FILE_ERR_NONE;
  const bool ok = WriteFileReplacing(path, [&](HFile& f) {
    const bool whole = f.Write(bytes.data(), static_cast<int32_t>(bytes.size())) == static_cast<int32_t>(bytes.size());
    // The file's error can be read only in here. If code stays FILE_ERR_NONE, the failure lay
    // outside this write and is shown as a refused replacement.
    if (!whole) code = f.GetError();
    return whole;
  });
  if (!ok) error = HFileErrInfo::GetErrorText(code != FILE_ERR_NONE ? code : FILE_ERR_REPLACE_REFUSED);
  return ok;
}

bool ImportFromFile(HDataServerBase& server, const char* path, std::string& error) {
  HFile f;
  if (!f.Open(path, HFile::MODE_READ)) {
    error = HFileErrInfo::GetErrorText(f.GetError());
    return false;
  }
  std::vector<uint8_t> bytes(kBufferBytes);
  // A count of zero or less is passed on as length 0, which the header check answers as a wrong
  // file.
  const int32_t n = f.Read(bytes.data(), kBufferBytes);
  f.Close();
  // Another store's block, or one cut short, changes nothing either.
  if (DeserializeBodyMarkData(server, bytes.data(), n > 0 ? n : 0) == Import::kApplied) return true;
  error = "Wrong file data!";
  return false;
}

std::string DiscTemporaryPath(const char* backupFolder) {
  std::string folder = backupFolder ? backupFolder : "";
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder + "temp.dat";
}
}  // namespace HBodyMarkDataExport
