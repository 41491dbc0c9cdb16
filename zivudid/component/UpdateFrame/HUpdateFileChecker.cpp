/*
 * Walks update files made of elements, each a 4-byte big-endian tag, a 4-byte length and a value,
 * and judges whether they fit this system. A Source hides whether the bytes come from a file or
 * from memory. FindTopLevel locates the wanted elements and ReadHeader turns them into m_info and
 * m_lists, which CompatibilityTest and ChecksumTest then judge, so ReadHeader has to run before
 * them. The checkers differ in which of these tests they run; HTmpUpdateFileChecker goes on to
 * unpack the files inside the payload into a folder of their own.
 */
#include "zivudid/component/UpdateFrame/HUpdateFileChecker.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "src/kernel/HObject.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/UpdateFrame/HUpdateTables.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"

namespace {
// In the length field this opens a group, whose contents follow directly; a later head with the
// same tag and length 0 closes it.
constexpr uint32_t kOpensGroup = 0xFFFFFFFFu;
constexpr uint32_t kInMemoryBelow = 10;  // shorter values are header values
// A text or list read out of the file is never larger than this.
constexpr uint32_t kMaxHeaderText = 1u << 20;

std::string TextOf(const std::string& value) { return value.substr(0, value.find('\0')); }

// A compatibility value: texts each ended by a NUL, back to back.
std::vector<std::string> SplitList(const std::string& value) {
  std::vector<std::string> texts;
  size_t start = 0;
  while (true) {
    const size_t nul = value.find('\0', start);
    texts.push_back(value.substr(start, nul == std::string::npos ? std::string::npos : nul - start));
    // The NUL that ends the value starts no further text: "a", NUL, "b", NUL gives two texts. An
    // empty value gives one empty text.
    if (nul == std::string::npos || nul + 1 >= value.size()) break;
    start = nul + 1;
  }
  return texts;
}
}  // namespace

// The file's bytes, from an open file or from memory.
class HUpdateFileChecker::Source {
 public:
  // Neither constructor copies the bytes or takes ownership, so the file or buffer must outlive
  // the Source. A negative file size counts as an empty file.
  explicit Source(HFile& file) : m_file(&file), m_size(std::max<int64_t>(file.GetSize(), 0)) {}
  Source(const uint8_t* data, size_t size) : m_data(data), m_size(static_cast<int64_t>(size)) {}
  int64_t Size() const { return m_size; }
  // Up to n bytes from the offset; how many arrived.
  uint32_t Read(int64_t offset, void* out, uint32_t n) {
    if (offset < 0 || offset >= m_size) return 0;
    if (m_data) {
      const uint32_t got = static_cast<uint32_t>(std::min<int64_t>(n, m_size - offset));
      std::memcpy(out, m_data + offset, got);
      return got;
    }
    if (m_file->Seek(offset, 0) != offset) return 0;
    uint32_t done = 0;
    while (done < n) {
      // The file's count is a signed 32-bit number, so one read asks for at most 1 GiB, and short
      // reads are continued until nothing more arrives.
      const int32_t want = static_cast<int32_t>(std::min<uint32_t>(n - done, 1u << 30));
      const int32_t got = m_file->Read(static_cast<uint8_t*>(out) + done, want);
      if (got <= 0) break;
      done += static_cast<uint32_t>(got);
    }
    return done;
  }
  bool Value(int64_t offset, uint32_t length, std::string& out) {
    // Tested before the allocation, so a length taken from the file can ask for no more than 1
    // MiB.
    if (length > kMaxHeaderText) return false;
    out.assign(length, '\0');
    return length == 0 || Read(offset, out.data(), length) == length;
  }

 private:
  HFile* m_file = nullptr;
  const uint8_t* m_data = nullptr;
  int64_t m_size = 0;
};

namespace {
// Where an element's value lies; the offset is already past the 8-byte head.
struct Placed {
  int64_t offset;
  uint32_t length;
};

// The top-level plain elements of the tags asked for (the first of each),
// or false when an element does not fit the file.
template <class SourceT>
bool FindTopLevel(SourceT& source, const std::vector<uint32_t>& wanted, std::map<uint32_t, Placed>& found) {
  std::vector<uint32_t> open;  // tags of the groups around the walk
  const int64_t size = source.Size();
  int64_t at = 0;
  while (at < size) {
    uint8_t head[8];
    // One to seven bytes left over after the last element are no head, and the file is refused.
    if (size - at < 8 || source.Read(at, head, 8) != 8) return false;
    const uint32_t tag = GetBE32(head), length = GetBE32(head + 4);
    at += 8;
    if (length == kOpensGroup) {
      open.push_back(tag);
      continue;
    }
    // Only the innermost open group can be closed. A zero length under any other tag is an
    // ordinary empty element, and the walk goes on behind it.
    if (length == 0 && !open.empty() && open.back() == tag) {
      open.pop_back();
      continue;
    }
    // The comparison is made in 64 bits, so a length near 4 GiB cannot wrap around and pass.
    if (length > size - at) return false;
    // Elements inside a group are passed over, so nothing packed in a payload can stand in for a
    // header value.
    if (open.empty() && std::find(wanted.begin(), wanted.end(), tag) != wanted.end()) found.emplace(tag, Placed{at, length});
    at += length;
  }
  // A group still open at the end of the file makes the whole file bad.
  return open.empty();
}

// Null until SetEcgConnectedQuery sets it; null counts as not connected.
HEcgConnectedQuery g_ecgConnected = nullptr;
}  // namespace

int32_t HUpdateFileChecker::Open(const char* path, HFile& file) {
  HFsObj fs;
  if (!path || !fs.IsFileExist(path)) return CHECK_NO_FILE;
  return file.Open(path, HFile::MODE_READ) ? CHECK_OK : CHECK_CANNOT_OPEN;
}

// Compares the type code with what follows the last dot of the path, case included: "x.abc" needs
// the code "abc". A path without a dot passes with any code, but the code itself must still be
// there.
int32_t HUpdateFileChecker::TypeTest(Source& source, const char* path) {
  std::map<uint32_t, Placed> found;
  if (!FindTopLevel(source, {1}, found)) return CHECK_BAD_HEADER;
  const auto type = found.find(1);
  std::string value;
  if (type == found.end() || type->second.length >= kInMemoryBelow || !source.Value(type->second.offset, type->second.length, value))
    return CHECK_NO_TYPE;
  const std::string code = TextOf(value);
  const char* dot = std::strrchr(path, '.');
  if (!dot) return CHECK_OK;
  return code == dot + 1 ? CHECK_OK : CHECK_WRONG_TYPE;
}

// Finds the fixed tags and those of the compatibility table in one walk. Only a broken element
// structure is an error here; a missing or unreadable value leaves its field at the default, and
// the caller judges what that means.
int32_t HUpdateFileChecker::ReadHeader(Source& source) {
  m_info = UpdateItemInfo{};
  m_lists.clear();
  std::vector<uint32_t> wanted{1, 3, 4, 5, 6, 7};
  for (const auto& [id, text] : HCompatibilityTable::Instance().Values()) wanted.push_back(static_cast<uint32_t>(id));
  std::map<uint32_t, Placed> found;
  if (!FindTopLevel(source, wanted, found)) return CHECK_BAD_HEADER;
  auto value = [&](uint32_t tag, bool inMemoryOnly, std::string& out) {
    const auto at = found.find(tag);
    // Values asked for this way count only below 10 bytes, so a version text of 10 bytes is
    // treated as absent.
    if (at == found.end() || (inMemoryOnly && at->second.length >= kInMemoryBelow)) return false;
    return source.Value(at->second.offset, at->second.length, out);
  };
  std::string v;
  if (value(1, true, v)) {
    m_info.typeTag = 1;
    m_info.typeCode = TextOf(v);
  }
  if (value(3, false, v)) {
    m_info.tag3Tag = 3;
    m_info.tag3Text = TextOf(v);
  }
  if (value(4, true, v)) {
    m_info.versionTag = 4;
    m_info.version = TextOf(v);
  }
  if (value(6, true, v)) {
    m_info.checksumTag = 6;
    m_info.checksum = v.size() >= 4 ? GetBE32(reinterpret_cast<const uint8_t*>(v.data())) : 0;
  }
  if (value(5, false, v)) m_info.destination = TextOf(v);
  const auto payload = found.find(7);
  // A plain payload is recorded by its place and not read. One that opens a group never gets into
  // found, so packed files leave these fields at their defaults.
  if (payload != found.end() && payload->second.length >= kInMemoryBelow) {
    m_info.payloadTag = 7;
    m_info.payloadOffset = static_cast<uint32_t>(payload->second.offset);
    m_info.payloadLength = payload->second.length;
  }
  for (const auto& [id, text] : HCompatibilityTable::Instance().Values()) {
    const auto at = found.find(static_cast<uint32_t>(id));
    // An empty list is left out and therefore not tested.
    if (at != found.end() && at->second.length > 0 && value(static_cast<uint32_t>(id), false, v)) m_lists[id] = SplitList(v);
  }
  return CHECK_OK;
}

// The result is the id of the first list the table refuses, so callers may get a compatibility id
// where they otherwise get a CHECK_ code.
int32_t HUpdateFileChecker::CompatibilityTest() const {
  for (const auto& [id, list] : m_lists)
    if (!HCompatibilityTable::Instance().Check(id, list)) return id;
  return CHECK_OK;
}

int32_t HUpdateFileChecker::ChecksumTest(Source& source) const {
  // A sum of 0 stands for none given, and the payload is then not read.
  if (m_info.checksum == 0) return CHECK_OK;
  std::vector<uint8_t> buffer(64 * 1024);
  uint32_t sum = 0, done = 0;
  while (done < m_info.payloadLength) {
    const uint32_t want = std::min<uint32_t>(m_info.payloadLength - done, static_cast<uint32_t>(buffer.size()));
    const uint32_t got = source.Read(int64_t{m_info.payloadOffset} + done, buffer.data(), want);
    // A plain sum of the bytes that wraps at 32 bits: 01 02 FF gives 0x102.
    for (uint32_t i = 0; i < got; ++i) sum += buffer[i];
    // Also ends the loop when nothing more arrives, since done would then stand still.
    if (got < want) return CHECK_BAD_CHECKSUM;
    done += got;
  }
  return sum == m_info.checksum ? CHECK_OK : CHECK_BAD_CHECKSUM;
}

// ------------------------------------------------------------ in place

HBufferUpdateFileChecker* CreateBufferUpdateFileChecker() { return new HBufferUpdateFileChecker; }

// The tests run in a fixed order and the first failure skips the rest, so the result names the
// earliest problem. The content is summed last because that reads the whole payload.
int32_t HBufferUpdateFileChecker::Check(const char* path, bool typeTest) {
  m_info = UpdateItemInfo{};
  m_lists.clear();
  HFile file;
  int32_t r = Open(path, file);
  if (r != CHECK_OK) return r;
  Source source(file);
  // This checker reports a wrong type code as a missing one.
  if (typeTest) r = TypeTest(source, path);
  if (r == CHECK_WRONG_TYPE) r = CHECK_NO_TYPE;
  if (r == CHECK_OK) r = ReadHeader(source);
  if (r == CHECK_OK) r = CompatibilityTest();
  if (r == CHECK_OK) r = ChecksumTest(source);
  file.Close();
  return r;
}

int32_t HBufferUpdateFileChecker::CheckFile(const char* path) { return Check(path, true); }
// Leaves out the comparison with the path's ending, so the file may have any name.
int32_t HBufferUpdateFileChecker::CheckContent(const char* path) { return Check(path, false); }

// Without a path there is no type test. The bytes are read in place and must stay valid during the
// call.
int32_t HBufferUpdateFileChecker::CheckBytes(const uint8_t* data, size_t size) {
  Source source(data, size);
  int32_t r = ReadHeader(source);
  if (r == CHECK_OK) r = CompatibilityTest();
  return r == CHECK_OK ? ChecksumTest(source) : r;
}

void SetEcgConnectedQuery(HEcgConnectedQuery query) { g_ecgConnected = query; }

HEcgUpdateFileChecker* CreateEcgUpdateFileChecker() { return new HEcgUpdateFileChecker; }

int32_t HEcgUpdateFileChecker::CheckFile(const char* path) {
  // Asked before the file is touched; on this return m_info still holds what an earlier check
  // left.
  if (!g_ecgConnected || !g_ecgConnected()) return CHECK_NO_ECG;
  return HBufferUpdateFileChecker::CheckFile(path);
}

HCompabilityFileChecker* CreateCompabilityFileChecker() { return new HCompabilityFileChecker; }

// Leaves the file open, because HTmpUpdateFileChecker goes on reading from it; closing it is the
// caller's part. The sum in m_info is set to 0 and the payload is not summed here.
int32_t HUpdateFileChecker::CheckUnsummed(const char* path, HFile& file) {
  m_info = UpdateItemInfo{};
  m_lists.clear();
  int32_t r = Open(path, file);
  if (r != CHECK_OK) return r;
  Source source(file);
  r = TypeTest(source, path);
  if (r == CHECK_OK) r = ReadHeader(source);
  m_info.checksum = 0;
  return r == CHECK_OK ? CompatibilityTest() : r;
}

int32_t HCompabilityFileChecker::CheckFile(const char* path) {
  HFile file;
  const int32_t r = CheckUnsummed(path, file);
  file.Close();
  return r;
}

int32_t HCompabilityFileChecker::CheckContent(const char* path) {
  m_info = UpdateItemInfo{};
  m_lists.clear();
  HFile file;
  const int32_t r = Open(path, file);
  if (r != CHECK_OK) return r;
  Source source(file);
  // Only gathers the header: once the file is open the answer is CHECK_OK, and a broken structure
  // shows as an m_info with default values.
  ReadHeader(source);
  m_info.checksum = 0;
  file.Close();
  return CHECK_OK;
}

namespace {
// Hands out a reference to the pointer itself, so that Instance can fill it and Release can reset
// it.
HTrivialFileChecker*& TrivialInstance() {
  static HTrivialFileChecker* instance = nullptr;
  return instance;
}
}  // namespace

HTrivialFileChecker* HTrivialFileChecker::Instance() {
  if (!TrivialInstance()) TrivialInstance() = new HTrivialFileChecker;
  return TrivialInstance();
}

// Pointers from Instance are invalid after this; the next call of Instance makes a new object.
void HTrivialFileChecker::Release() {
  delete TrivialInstance();
  TrivialInstance() = nullptr;
}

// ------------------------------------------------------------ packed files

namespace {
constexpr size_t kMaxPathLength = 255;
constexpr uint32_t kMaxName = 1024;

// These characters cannot form "..", a separator or a drive colon, so the code names one folder
// directly below m_workFolder.
bool IsPlainCode(const std::string& code) {
  if (code.empty() || code.size() > 16) return false;
  return std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// Does nothing when the folder is missing, and a failed deletion is not reported.
void RemoveTree(const std::string& folder) {
  HFileUtilInquire inquiry(false, true);
  if (HFsObj().IsDirectory(folder.c_str())) HFileUtil::DeleteFolder(folder.c_str(), nullptr, &inquiry);
}

// Highest byte first, as GetBE32 reads it: 7 goes out as 00 00 00 07.
void PutBE(std::string& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 0xFF);
}
void PutElement(std::string& out, uint32_t tag, const std::string& value) {
  PutBE(out, tag);
  PutBE(out, static_cast<uint32_t>(value.size()));
  out += value;
}
}  // namespace

// Accepts only relative names that stay below their folder: "a\b.txt" passes, while "..\x", "C:\x"
// and names with an empty step do not. One trailing backslash passes, because the loop ends before
// an empty last step; ExtractEntry takes such a name as a folder.
bool IsPackedNameInside(const std::string& name) {
  if (name.empty() || name[0] == '\\') return false;
  size_t at = 0;
  while (at < name.size()) {
    size_t end = name.find('\\', at);
    if (end == std::string::npos) end = name.size();
    const std::string step = name.substr(at, end - at);
    if (step.empty() || step == "." || step == "..") return false;
    for (unsigned char c : step)
      if (c < 0x20 || c == ':' || c == '/') return false;
    at = end + 1;
  }
  return true;
}

HTmpUpdateFileChecker* CreateTmpUpdateFileChecker() { return new HTmpUpdateFileChecker; }

int32_t HTmpUpdateFileChecker::CheckFile(const char* path) {
  entries.clear();
  totalLength = 0;
  extractFolder.clear();
  HFile file;
  int32_t r = CheckUnsummed(path, file);
  // The type code names a folder: only a plain one is taken.
  if (r == CHECK_OK && !IsPlainCode(m_info.typeCode)) r = CHECK_NO_TYPE;
  if (r == CHECK_OK) {
    // Has to come before Extract, which needs the entries and their total length for the space
    // test and the progress range.
    Scan(file);
    r = Extract(file);
  }
  file.Close();
  return r;
}

// Lists where the packed contents lie without reading them. The name and the sum are carried along
// until a content element uses them, so in the file they must stand before the content they belong
// to.
void HTmpUpdateFileChecker::Scan(HFile& file) {
  entries.clear();
  totalLength = 0;
  const int64_t size = std::max<int64_t>(file.GetSize(), 0);
  int64_t at = 0;
  bool inPayload = false;
  std::string name;
  uint32_t checksum = 0;
  bool checksumUsable = true;
  while (at < size) {
    uint8_t head[8];
    // Each round seeks anew, because contents are skipped and a name or sum may have been read
    // only in part.
    if (size - at < 8 || file.Seek(at, 0) != at || file.Read(head, 8) != 8) break;
    const uint32_t tag = GetBE32(head), length = GetBE32(head + 4);
    at += 8;
    if (length == kOpensGroup) {
      inPayload = inPayload || tag == 7;
      continue;
    }
    // A value must lie within the file; the header walk already refused
    // any that does not, so this only guards against a changed file.
    if (length > size - at) break;
    if (inPayload && tag == kNameTag) {
      // At most 1024 bytes of a name are read, but the walk still steps over its full length.
      std::string value(std::min(length, kMaxName), '\0');
      if (file.Read(value.data(), static_cast<int32_t>(value.size())) != static_cast<int32_t>(value.size())) break;
      name = value.substr(0, value.find('\0'));
    } else if (inPayload && tag == kSumTag) {
      uint8_t sum[4] = {};
      // A sum shorter than 4 bytes does not stop the scan; ExtractEntry later answers
      // CHECK_BAD_CHECKSUM for the entry.
      checksumUsable = length >= 4 && file.Read(sum, 4) == 4;
      checksum = checksumUsable ? GetBE32(sum) : 0;
    } else if (inPayload && tag == kContentTag) {
      entries.push_back({name, length, static_cast<uint32_t>(at), checksum, checksumUsable});
      totalLength += length;
    }
    at += length;
  }
}

int32_t HTmpUpdateFileChecker::Extract(HFile& file) {
  extractFolder = m_workFolder + m_info.typeCode;
  // Unpacked beside the folder and put in its place at the end.
  const std::string staging = extractFolder + ".part";
  HFsObj fs;
  HFileUtilInquire inquiry(false, true);
  // The folder of an earlier run goes first. If a later step fails, there is neither an old nor a
  // new folder under this name.
  if (fs.IsDirectory(extractFolder.c_str()) && !HFileUtil::DeleteFolder(extractFolder.c_str(), nullptr, &inquiry))
    return CHECK_OLD_FOLDER;
  // Remains of a run that was cut short must not mix with the new files.
  RemoveTree(staging);
  uint32_t kib = 0;
  HFileUtil util;
  // The folder is made first because the free space is asked for at its path. Dividing by 1000
  // instead of 1024 puts the need about 2% higher: 1,024,000 bytes count as 1024, not 1000.
  if (!util.MakeDirs((staging + "\\").c_str()) || !fs.GetDiskFreeSpace(staging.c_str(), kib) || kib < totalLength / 1000) {
    RemoveTree(staging);
    return CHECK_NO_SPACE;
  }
  std::vector<uint8_t> buffer(kBlock * 128);
  std::string text = Translate("update file is checking.");
  int32_t id = 0;
  std::string code, message;
  // For a type code the table knows, the first word of its message is put before the text.
  if (HComponentTable::Instance().FindByCode(m_info.typeCode, id) && HComponentTable::Instance().FindById(id, code, message))
    text = message.substr(0, message.find(' ')) + " " + text;
  HObject sender;
  // The mail carries only a pointer, so text must stay unchanged until the release mail below.
  sender.SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_APPLY, 1, reinterpret_cast<intptr_t>(text.c_str()));
  sender.SendMail(PROGRESS_BAR_MANAGER_ID, RES_MAIL_APPLY, 0, static_cast<intptr_t>(totalLength / kBlock + 1));
  int32_t result = CHECK_OK, remembered = CHECK_OK;
  for (const HFileTagInfo& entry : entries) {
    const int32_t r = ExtractEntry(file, entry, staging, buffer, sender);
    if (r == CHECK_ILLEGAL_NAME) {
      // An illegal name does not stop the run: the other entries are still unpacked and tested,
      // and an error of another kind found later takes its place in the result.
      remembered = r;
      continue;
    }
    if (r != CHECK_OK) {
      result = r;
      break;
    }
  }
  if (result == CHECK_OK) result = remembered;
  sender.SendMail(PROGRESS_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
  sender.SendMail(HELP_BAR_MANAGER_ID, RES_MAIL_RELEASE, 0, 0);
  // Only a complete set of files gets the final name. A failed rename is reported as a short copy,
  // and the staging folder is then removed as after any other error.
  if (result == CHECK_OK && !fs.Rename(staging.c_str(), extractFolder.c_str())) result = CHECK_SHORT_COPY;
  if (result != CHECK_OK) RemoveTree(staging);
  return result;
}

int32_t HTmpUpdateFileChecker::ExtractEntry(HFile& file, const HFileTagInfo& entry, const std::string& folder,
                                            std::vector<uint8_t>& buffer, HObject& sender) {
  const std::string target = folder + "\\" + entry.name;
  // The name's length is counted against the folder it finally lies in.
  if (!IsPackedNameInside(entry.name) || extractFolder.size() + 1 + entry.name.size() > kMaxPathLength)
    return CHECK_ILLEGAL_NAME;
  HFileUtil util;
  if (!util.MakeDirs(target.substr(0, target.rfind('\\') + 1).c_str())) return CHECK_ILLEGAL_NAME;
  // A name ending in a backslash is a folder, which MakeDirs has just made, so it may not carry
  // content.
  if (target.back() == '\\') return entry.length == 0 ? CHECK_OK : CHECK_ILLEGAL_NAME;
  HFile out;
  if (!out.Open(target.c_str(), HFile::MODE_READ_WRITE)) return CHECK_CANNOT_OPEN;
  // Moved in runs of whole blocks, one progress step per block (and one for
  // the last part block), each run summed from the buffer it went through.
  uint32_t sum = 0;
  bool whole = file.Seek(entry.offset, 0) == static_cast<int64_t>(entry.offset);
  for (uint32_t done = 0; whole && done < entry.length;) {
    const int32_t n = static_cast<int32_t>(std::min<uint32_t>(entry.length - done, static_cast<uint32_t>(buffer.size())));
    // The write is reached only after a full read, so a partly filled buffer never gets into the
    // target.
    whole = file.Read(buffer.data(), n) == n && out.Write(buffer.data(), n) == n;
    // Rounded up: kBlock + 1 bytes make 2 steps.
    const int32_t steps = (n + kBlock - 1) / kBlock;
    if (whole)
      for (int32_t k = 0; k < n; ++k) sum += buffer[static_cast<size_t>(k)];
    for (int32_t k = 0; k < steps; ++k) sender.SendMail(PROGRESS_BAR_MANAGER_ID, PROGRESS_MAIL_STEP, 1, 0);
    done += static_cast<uint32_t>(n);
  }
  // Close stands first so that it runs even after a failed copy, and its own failure counts as
  // well.
  whole = out.Close() && whole;
  if (!whole) return CHECK_SHORT_COPY;
  return entry.checksumUsable && sum == entry.checksum ? CHECK_OK : CHECK_BAD_CHECKSUM;
}

// Builds the layout the checkers read: header elements, then a payload group with name, sum and
// content for each file, in the order Scan relies on. An empty version or destination is left out.
// With the code "abc" and no files the result is 11 + 8 + 8 = 27 bytes.
std::string MakePackedUpdateFile(const std::string& typeCode, const std::string& version,
                                 const std::vector<HPackedFile>& files, const std::string& destination) {
  std::string out;
  PutElement(out, 1, typeCode);
  if (!version.empty()) PutElement(out, 4, version);
  if (!destination.empty()) PutElement(out, 5, destination);
  PutBE(out, 7);
  PutBE(out, kOpensGroup);
  for (const HPackedFile& f : files) {
    uint32_t sum = 0;
    for (unsigned char c : f.content) sum += c;
    std::string be;
    PutBE(be, sum);
    PutElement(out, HTmpUpdateFileChecker::kNameTag, f.name);
    PutElement(out, HTmpUpdateFileChecker::kSumTag, be);
    PutElement(out, HTmpUpdateFileChecker::kContentTag, f.content);
  }
  // Closes the payload group; without this head FindTopLevel would end inside the group and refuse
  // the file.
  PutBE(out, 7);
  PutBE(out, 0);
  return out;
}
