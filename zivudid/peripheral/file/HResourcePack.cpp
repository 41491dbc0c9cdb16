#include "zivudid/peripheral/file/HResourcePack.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "zivudid/peripheral/file/HHostPath.h"

namespace {

std::atomic<uint8_t> g_scrambleKey{kDefaultResourceScrambleKey};

void PutI32(uint8_t* p, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}

int32_t GetI32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Byte offsets inside one stored entry.
constexpr int kDirAt = 0, kNameAt = 128, kExtAt = 176, kHashAt = 180, kOffsetAt = 184, kSizeAt = 188,
              kNextAt = 192, kAttrAt = 196, kNameBytes = 180;
static_assert(kAttrAt + 4 == kResPackEntryBytes, "an index entry is 200 bytes");

uint8_t Scramble(uint8_t b, uint8_t key) { return static_cast<uint8_t>(b ^ key); }

void ClearEntry(HResourcePackEntry& e) {
  std::memset(&e, 0, sizeof e);
  e.hash = -1;
  e.next = -1;
}

// dir, name and ext of a key; false when a part does not fit its field.
bool SplitKey(const char* key, HResourcePackEntry& e) {
  const char* slash = std::strrchr(key, '\\');
  if (!slash) return false;
  size_t dirLen = static_cast<size_t>(slash - key);
  const char* name = slash + 1;
  size_t nameLen = std::strlen(name);
  // The extension is taken from the name only, so a dot in a folder name does
  // not turn the rest of the key into an "extension".
  const char* dot = std::strrchr(name, '.');
  size_t extLen = dot ? std::strlen(dot + 1) : 0;
  if (dirLen >= sizeof e.dir || nameLen >= sizeof e.name || extLen >= sizeof e.ext) return false;
  std::memset(e.dir, 0, sizeof e.dir);
  std::memset(e.name, 0, sizeof e.name);
  std::memset(e.ext, 0, sizeof e.ext);
  std::memcpy(e.dir, key, dirLen);
  std::memcpy(e.name, name, nameLen);
  if (dot) std::memcpy(e.ext, dot + 1, extLen);
  return true;
}

bool SameKey(const HResourcePackEntry& e, const char* key) {
  size_t dirLen = strnlen(e.dir, sizeof e.dir);
  if (std::strncmp(e.dir, key, dirLen) != 0 || key[dirLen] != '\\') return false;
  size_t nameLen = strnlen(e.name, sizeof e.name);
  return std::strncmp(e.name, key + dirLen + 1, nameLen) == 0 && key[dirLen + 1 + nameLen] == '\0';
}

bool FieldEquals(const char* field, size_t fieldSize, const std::string& text) {
  size_t n = strnlen(field, fieldSize);
  return n == text.size() && std::memcmp(field, text.data(), n) == 0;
}

// Up to `want` bytes from fd (fewer at its end); ok false on a read error.
size_t ReadUpTo(int fd, uint8_t* to, size_t want, bool& ok) {
  size_t got = 0;
  while (got < want) {
    ssize_t n = read(fd, to + got, want - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

// The first `limit` bytes of a file (all when it is shorter), read at the
// size the file has: one allocation and one read for the whole.
bool ReadWholeFile(const char* hostPath, std::vector<uint8_t>& out, size_t limit) {
  int fd = open(hostPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0;
  std::vector<uint8_t> bytes(ok && st.st_size > 0 ? std::min(static_cast<size_t>(st.st_size), limit) : 0);
  size_t got = ReadUpTo(fd, bytes.data(), bytes.size(), ok);
  // A file that grew since its size was taken is read on to its end.
  uint8_t more[4096];
  while (ok && got == bytes.size() && got < limit) {
    size_t n = ReadUpTo(fd, more, std::min(sizeof more, limit - got), ok);
    if (n == 0) break;
    bytes.insert(bytes.end(), more, more + n);
    got += n;
  }
  close(fd);
  if (!ok) return false;
  bytes.resize(got);
  out.swap(bytes);
  return true;
}

}  // namespace

uint32_t ResourcePackHash(const char* key) {
  uint32_t h = 0;
  for (const char* p = key; *p; ++p) {
    h = (h << 4) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    uint32_t g = h & 0xF0000000u;
    if (g != 0) h ^= g >> 24;
    h &= ~g;
  }
  return h;
}

void SetResourcePackScrambleKey(uint8_t key) {
  g_scrambleKey = key;
  // The process's pack may have been made already, by a look-up of a file
  // before the key was known; until it holds an index it takes the key.
  HResourcePack& pack = ResourcePackInstance();
  if (!pack.IsLoaded()) pack.SetScrambleKey(key);
}
uint8_t GetResourcePackScrambleKey() { return g_scrambleKey; }

uint8_t ParseScrambleKey(const char* text, uint8_t fallback) {
  if (!text || !*text) return fallback;
  char* end = nullptr;
  errno = 0;
  unsigned long v = std::strtoul(text, &end, 0);
  if (errno != 0 || end == text || *end != '\0' || v > 255 || text[0] == '-') return fallback;
  return static_cast<uint8_t>(v);
}

void ApplyResourcePackScrambleKeySetting() {
  SetResourcePackScrambleKey(ParseScrambleKey(std::getenv(kResourceScrambleKeyVariable), kDefaultResourceScrambleKey));
}

// ---------------------------------------------------------------- index

namespace {
HResourcePackEntry EmptyEntry() {
  HResourcePackEntry e;
  ClearEntry(e);
  return e;
}
}  // namespace

HResourcePackIndex::HResourcePackIndex(uint8_t scrambleKey)
    : m_entries(kResPackEntryCount, EmptyEntry()), m_results(), m_scrambleKey(scrambleKey) {}

void HResourcePackIndex::Clear() { ClearFrom(0); }

void HResourcePackIndex::ClearFrom(size_t first) {
  const HResourcePackEntry empty = EmptyEntry();
  std::fill(m_entries.begin() + static_cast<std::ptrdiff_t>(std::min(first, m_entries.size())), m_entries.end(), empty);
  m_used.erase(std::lower_bound(m_used.begin(), m_used.end(), static_cast<int32_t>(std::min(first, m_entries.size()))),
               m_used.end());
  m_results.clear();
  m_bucketCount = kResPackBucketCount;
  m_entryCount = 0;
  m_overflow = kResPackBucketCount;
}

void HResourcePackIndex::NoteUse(int32_t i) {
  const auto at = std::lower_bound(m_used.begin(), m_used.end(), i);
  const bool listed = at != m_used.end() && *at == i;
  const bool used = m_entries[static_cast<size_t>(i)].hash != -1;
  if (used && !listed) m_used.insert(at, i);
  if (!used && listed) m_used.erase(at);
}

int32_t HResourcePackIndex::AllocOverflowSlot() {
  ++m_overflow;
  if (m_overflow >= kResPackEntryCount) {
    std::printf("Hash pool is full!\n");
    return -1;
  }
  // The slot handed out is the one before the raised counter: 12288 first.
  return m_overflow - 1;
}

bool HResourcePackIndex::Insert(const char* key) {
  if (!key || std::strlen(key) > static_cast<size_t>(kResPackMaxKey)) return false;
  HResourcePackEntry parts;
  ClearEntry(parts);
  if (!SplitKey(key, parts)) return false;
  uint32_t h = ResourcePackHash(key);
  int32_t bucket = static_cast<int32_t>(h % static_cast<uint32_t>(m_bucketCount));
  HResourcePackEntry* e = &m_entries[static_cast<size_t>(bucket)];
  if (e->name[0] == '\0') {
    std::memcpy(e->dir, parts.dir, sizeof e->dir);
    std::memcpy(e->name, parts.name, sizeof e->name);
    std::memcpy(e->ext, parts.ext, sizeof e->ext);
    e->hash = static_cast<int32_t>(h);
    e->next = -1;
    NoteUse(bucket);
    ++m_entryCount;
    return true;
  }
  for (int32_t steps = 0;; ++steps) {
    if (SameKey(*e, key)) return false;
    if (e->next < 0 || steps >= kResPackEntryCount) break;
    e = &m_entries[static_cast<size_t>(e->next)];
  }
  int32_t slot = AllocOverflowSlot();
  if (slot < 0) return false;
  HResourcePackEntry& n = m_entries[static_cast<size_t>(slot)];
  std::memcpy(n.dir, parts.dir, sizeof n.dir);
  std::memcpy(n.name, parts.name, sizeof n.name);
  std::memcpy(n.ext, parts.ext, sizeof n.ext);
  n.hash = static_cast<int32_t>(h);
  n.next = -1;
  NoteUse(slot);
  e->next = slot;
  ++m_entryCount;
  return true;
}

const HResourcePackEntry* HResourcePackIndex::FindConst(const char* key) const {
  if (!key) return nullptr;
  uint32_t h = ResourcePackHash(key);
  int32_t i = static_cast<int32_t>(h % static_cast<uint32_t>(kResPackBucketCount));
  // A loaded index may carry any links: the walk is bounded and checked.
  for (int32_t steps = 0; i >= 0 && i < kResPackEntryCount && steps < kResPackEntryCount; ++steps) {
    const HResourcePackEntry& e = m_entries[static_cast<size_t>(i)];
    if (e.name[0] == '\0') return nullptr;
    if (SameKey(e, key)) return &e;
    i = e.next;
  }
  return nullptr;
}

const HResourcePackEntry* HResourcePackIndex::Find(const char* key) const { return FindConst(key); }
HResourcePackEntry* HResourcePackIndex::Find(const char* key) { return const_cast<HResourcePackEntry*>(FindConst(key)); }

int32_t HResourcePackIndex::FindWildcard(const char* pattern) { return FindWildcard(pattern, m_results); }

int32_t HResourcePackIndex::FindWildcard(const char* pattern, std::vector<int32_t>& results) const {
  results.clear();
  if (!pattern) return 0;
  const char* slash = std::strrchr(pattern, '\\');
  if (!slash) return 0;
  std::string dir(pattern, static_cast<size_t>(slash - pattern));
  std::string file(slash + 1);
  std::string base = file, ext;
  size_t dot = file.rfind('.');
  if (dot != std::string::npos) {
    base = file.substr(0, dot);
    ext = file.substr(dot + 1);
  }
  for (const int32_t i : m_used) {
    const HResourcePackEntry& e = m_entries[static_cast<size_t>(i)];
    if (e.hash == -1 || !FieldEquals(e.dir, sizeof e.dir, dir)) continue;
    bool match = (base == "*" && ext == "*") || (base == "*" && FieldEquals(e.ext, sizeof e.ext, ext)) ||
                 FieldEquals(e.name, sizeof e.name, file) || (ext == "*" && FieldEquals(e.name, sizeof e.name, base));
    if (match) results.push_back(i);
  }
  return static_cast<int32_t>(results.size());
}

void HResourcePackIndex::EncodeEntries(int32_t first, int32_t count, uint8_t* out) const {
  for (int32_t i = first; i < first + count; ++i) {
    const HResourcePackEntry& e = m_entries[static_cast<size_t>(i)];
    uint8_t* p = out + static_cast<size_t>(i - first) * kResPackEntryBytes;
    std::memcpy(p + kDirAt, e.dir, sizeof e.dir);
    std::memcpy(p + kNameAt, e.name, sizeof e.name);
    std::memcpy(p + kExtAt, e.ext, sizeof e.ext);
    for (int k = 0; k < kNameBytes; ++k) p[k] = Scramble(p[k], m_scrambleKey);
    PutI32(p + kHashAt, e.hash);
    PutI32(p + kOffsetAt, e.offset);
    PutI32(p + kSizeAt, e.size);
    PutI32(p + kNextAt, e.next);
    PutI32(p + kAttrAt, e.attribute);
  }
}

std::vector<uint8_t> HResourcePackIndex::EncodeKeyFile() const {
  std::vector<uint8_t> out(static_cast<size_t>(kResPackKeyFileBytes));
  EncodeEntries(0, kResPackEntryCount, out.data());
  return out;
}

bool HResourcePackIndex::SaveKeyFile(const char* hostPath) const {
  FILE* f = std::fopen(hostPath, "wb");
  if (!f) return false;
  // A slice of entries at a time, through one small buffer.
  constexpr int32_t kSlice = 512;
  std::vector<uint8_t> bytes(static_cast<size_t>(kSlice) * kResPackEntryBytes);
  bool ok = true;
  for (int32_t i = 0; ok && i < kResPackEntryCount; i += kSlice) {
    const int32_t n = std::min(kSlice, kResPackEntryCount - i);
    EncodeEntries(i, n, bytes.data());
    const size_t length = static_cast<size_t>(n) * kResPackEntryBytes;
    ok = std::fwrite(bytes.data(), 1, length, f) == length;
  }
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

void HResourcePackIndex::DecodeEntries(size_t first, size_t count, const uint8_t* bytes) {
  for (size_t i = first; i < first + count; ++i) {
    const uint8_t* p = bytes + (i - first) * kResPackEntryBytes;
    HResourcePackEntry& e = m_entries[i];
    uint8_t names[kNameBytes];
    for (int k = 0; k < kNameBytes; ++k) names[k] = Scramble(p[k], m_scrambleKey);
    std::memcpy(e.dir, names + kDirAt, sizeof e.dir);
    std::memcpy(e.name, names + kNameAt, sizeof e.name);
    std::memcpy(e.ext, names + kExtAt, sizeof e.ext);
    // Every name field ends inside itself, whatever the file says.
    e.dir[sizeof e.dir - 1] = '\0';
    e.name[sizeof e.name - 1] = '\0';
    e.ext[sizeof e.ext - 1] = '\0';
    e.hash = GetI32(p + kHashAt);
    e.offset = GetI32(p + kOffsetAt);
    e.size = GetI32(p + kSizeAt);
    e.next = GetI32(p + kNextAt);
    e.attribute = GetI32(p + kAttrAt);
    if (e.next < -1 || e.next >= kResPackEntryCount) e.next = -1;
    if (e.hash != -1) ++m_entryCount;
    NoteUse(static_cast<int32_t>(i));
  }
}

void HResourcePackIndex::LoadKeyBytes(const uint8_t* bytes, size_t size) {
  size = std::min(size, static_cast<size_t>(kResPackKeyFileBytes));
  size_t whole = size / kResPackEntryBytes;
  // Every entry the bytes hold is written below; only the rest is cleared.
  ClearFrom(whole);
  DecodeEntries(0, whole, bytes);
}

bool HResourcePackIndex::LoadKeyFile(const char* hostPath) {
  int fd = hostPath ? open(hostPath, O_RDONLY | O_CLOEXEC) : -1;
  if (fd < 0) return false;
  // Decoded a slice at a time as it is read: the 4 MB of the file never lie
  // in memory twice. A read that fails leaves the index empty.
  constexpr size_t kSlice = 512 * kResPackEntryBytes;
  std::vector<uint8_t> slice(kSlice);
  Clear();
  size_t whole = 0;
  bool ok = true;
  for (;;) {
    const size_t want = std::min(kSlice, static_cast<size_t>(kResPackKeyFileBytes) - whole * kResPackEntryBytes);
    if (want == 0) break;
    const size_t held = ReadUpTo(fd, slice.data(), want, ok);
    const size_t entries = held / kResPackEntryBytes;
    DecodeEntries(whole, entries, slice.data());
    whole += entries;
    if (!ok || held < want) break;
  }
  close(fd);
  if (!ok) Clear();
  return ok;
}

// ---------------------------------------------------------------- pack

HResourcePack::HResourcePack() : m_index(GetResourcePackScrambleKey()) {}

HResourcePack& ResourcePackInstance() {
  static HResourcePack pack;
  return pack;
}

bool HResourcePack::LoadResourceFile(const char* hostPath) {
  std::vector<uint8_t> bytes;
  if (!hostPath || !ReadWholeFile(hostPath, bytes, static_cast<size_t>(INT32_MAX))) return false;
  m_data.swap(bytes);
  return true;
}

bool HResourcePack::LoadFromFolder(const std::string& hostFolder) {
  std::string base = hostFolder;
  if (!base.empty() && base.back() != '/') base += '/';
  bool data = LoadResourceFile((base + "Resource.bin").c_str());
  bool keys = LoadKeyFile((base + "Reskey.bin").c_str());
  return data && keys;
}

void HResourcePack::LoadFromBytes(const uint8_t* data, size_t dataSize, const uint8_t* keys, size_t keySize) {
  m_data.assign(data, data + dataSize);
  m_index.LoadKeyBytes(keys, keySize);
}

void HResourcePack::Unload() {
  m_data.clear();
  m_data.shrink_to_fit();
  m_index.Clear();
  m_remaining = 0;
  m_searching = false;
}

void HResourcePack::FillFind(int32_t entry, HResourcePackFind& record) const {
  const HResourcePackEntry& e = m_index.Entry(entry);
  record.name.assign(e.name, strnlen(e.name, sizeof e.name));
  record.ext.assign(e.ext, strnlen(e.ext, sizeof e.ext));
  record.attribute = static_cast<uint8_t>(e.attribute);
  record.size = static_cast<uint32_t>(e.size);
}

bool HResourcePack::FindFirst(const char* pattern, HResourcePackFind& record) {
  m_searching = true;
  m_remaining = m_index.FindWildcard(pattern);
  if (m_remaining == 0) return false;
  FillFind(m_index.Results()[static_cast<size_t>(--m_remaining)], record);
  return true;
}

bool HResourcePack::FindNext(HResourcePackFind& record) {
  if (m_remaining <= 0) return false;
  FillFind(m_index.Results()[static_cast<size_t>(--m_remaining)], record);
  return true;
}

const HResourcePackEntry* HResourcePack::FindFile(const char* key) const {
  const HResourcePackEntry* e = m_index.Find(key);
  if (!e || e->attribute != kResPackAttrFile || e->offset < 0 || e->size < 0) return nullptr;
  if (static_cast<uint64_t>(e->offset) + static_cast<uint64_t>(e->size) > m_data.size()) return nullptr;
  return e;
}

// ---------------------------------------------------------------- packed file

bool HResourcePackFile::Open(const char* key) {
  if (!key || std::strlen(key) > static_cast<size_t>(kResPackMaxKey)) return false;
  m_key = key;
  const HResourcePackEntry* e = m_pack.FindFile(key);
  m_size = e ? e->size : 0;
  m_position = 0;
  return m_size != 0;
}

int32_t HResourcePackFile::Read(void* buffer, int32_t count) {
  if (m_size == 0 || !buffer || count <= 0) return 0;
  const HResourcePackEntry* e = m_pack.FindFile(m_key.c_str());
  if (!e) return 0;
  int32_t n = std::min(count, m_size - m_position);
  if (n <= 0) return 0;
  std::memcpy(buffer, m_pack.Data() + e->offset + m_position, static_cast<size_t>(n));
  m_position += n;
  return n;
}

int32_t HResourcePackFile::Seek(int32_t offset, int32_t whence) {
  int64_t target = whence == 1 ? int64_t{m_position} + offset : whence == 2 ? int64_t{m_size} + offset : offset;
  target = std::clamp<int64_t>(target, 0, m_size);
  m_position = static_cast<int32_t>(target);
  return m_position;
}

// ---------------------------------------------------------------- builder

HResourcePackBuilder::~HResourcePackBuilder() {
  if (m_pack >= 0) close(m_pack);
}

bool HResourcePackBuilder::CreatePackFile(const char* hostPath) {
  if (m_pack >= 0) close(m_pack);
  m_pack = open(hostPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  m_offset = 0;
  if (m_pack < 0) return false;
  m_packName = hostPath;
  return true;
}

bool HResourcePackBuilder::AddFolderEntry(const char* key) {
  if (!m_index.Insert(key)) return false;
  HResourcePackEntry* e = m_index.Find(key);
  e->attribute = kResPackAttrFolder;
  return true;
}

bool HResourcePackBuilder::Enter(const char* key, int64_t offset, int64_t size, bool written) {
  // A refused key stores nothing in the pack.
  bool entered = m_index.Insert(key);
  if (entered) {
    HResourcePackEntry* e = m_index.Find(key);
    e->offset = static_cast<int32_t>(offset);
    e->attribute = kResPackAttrFile;
    e->size = written ? static_cast<int32_t>(size) : 0;
  }
  if (entered && written) {
    m_offset = offset + size;
    return true;
  }
  // What did reach the file is cut off again.
  (void)!ftruncate(m_pack, offset);
  return false;
}

bool HResourcePackBuilder::AppendFile(const uint8_t* bytes, size_t size, const char* key) {
  if (m_pack < 0 || size > static_cast<size_t>(INT32_MAX)) return false;
  const int64_t offset = m_offset;
  if (offset + static_cast<int64_t>(size) > INT32_MAX) return false;
  size_t done = 0;
  while (done < size) {
    ssize_t n = pwrite(m_pack, bytes + done, size - done, offset + static_cast<int64_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return Enter(key, offset, static_cast<int64_t>(size), done == size);
}

bool HResourcePackBuilder::AppendHostFile(const char* hostPath, const char* key, bool& unreadable) {
  unreadable = false;
  // The walk takes only files it could also write, as it always has.
  int in = open(hostPath, O_RDWR | O_CLOEXEC);
  if (in < 0) {
    unreadable = true;
    return false;
  }
  struct stat st;
  if (fstat(in, &st) != 0) {
    close(in);
    unreadable = true;
    return false;
  }
  const int64_t offset = m_offset;
  if (m_pack < 0 || offset + st.st_size > INT32_MAX) {
    close(in);
    return false;
  }
  // The kernel copies file to file where it can; elsewhere (or after an
  // error, which the plain reads and writes then tell apart) one buffer
  // reused for every file carries the bytes.
  int64_t copied = 0;
  bool readFailed = false, writeFailed = false, kernelCopies = true;
  for (;;) {
    if (kernelCopies) {
      // The size the file has is copied; the kernel's copy ends early only
      // at an end that came sooner (or on an error).
      if (copied >= st.st_size) break;
      loff_t to = offset + copied;
      ssize_t n = copy_file_range(in, nullptr, m_pack, &to, static_cast<size_t>(st.st_size - copied), 0);
      if (n > 0) {
        copied += n;
        continue;
      }
      if (n == 0) break;
      if (errno == EINTR) continue;
      kernelCopies = false;
    }
    if (m_buffer.empty()) m_buffer.resize(static_cast<size_t>(std::clamp<int64_t>(st.st_size, 4096, 1 << 20)));
    ssize_t n = read(in, m_buffer.data(), m_buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) readFailed = true;
    if (n <= 0) break;
    for (ssize_t put = 0; put < n && !writeFailed;) {
      ssize_t w = pwrite(m_pack, m_buffer.data() + put, static_cast<size_t>(n - put), offset + copied + put);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) writeFailed = true;
      else put += w;
    }
    if (writeFailed) break;
    copied += n;
  }
  close(in);
  if (readFailed) {
    (void)!ftruncate(m_pack, offset);
    unreadable = true;
    return false;
  }
  // A file that grew past what a pack can address is not stored.
  if (offset + copied > INT32_MAX) {
    (void)!ftruncate(m_pack, offset);
    return false;
  }
  return Enter(key, offset, copied, !writeFailed);
}

bool HResourcePackBuilder::AddFolder(const std::string& keyFolder, const std::string& hostFolder) {
  DIR* d = opendir(hostFolder.c_str());
  if (!d) {
    std::printf("Invalid File Handle. GetLastError reports %s \n", keyFolder.c_str());
    return false;
  }
  // Name order, so that two runs over the same folder give the same pack.
  std::vector<std::string> names;
  errno = 0;
  bool enumError = false;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
    errno = 0;
  }
  if (errno != 0) enumError = true;
  bool closed = closedir(d) == 0;
  std::sort(names.begin(), names.end());
  for (const std::string& hostName : names) {
    std::string hostPath = hostFolder + "/" + hostName;
    const std::string localName = HHostPath::ToLocalName(hostName);
    // A name the code page cannot spell would be packed under another name
    // (and two such names under one): it is refused, by its name.
    if (HHostPath::ToHostName(localName) != hostName) {
      std::printf("%s\\%s name outside the code page!\n", keyFolder.c_str(), hostName.c_str());
      continue;
    }
    std::string key = keyFolder + "\\" + localName;
    struct stat st;
    if (lstat(hostPath.c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) continue;  // walks stay inside the tree they walk
    if (S_ISDIR(st.st_mode)) {
      if (hostName.find(".svn") != std::string::npos) continue;
      AddFolderEntry(key.c_str());
      AddFolder(key, hostPath);
    } else if (S_ISREG(st.st_mode)) {
      bool unreadable = false;
      AppendHostFile(hostPath.c_str(), key.c_str(), unreadable);
      if (unreadable) std::printf("%s open fail!\n", key.c_str());
    }
  }
  if (enumError) std::printf("Unable to find next file.");
  if (!closed) {
    std::printf("Unable to close search handle.");
    return false;
  }
  return true;
}
