#pragma once
// The resource pack: "Resource.bin" (every packed file's bytes back to back)
// and "Reskey.bin" (a fixed hash index of 20480 entries of 200 bytes). The
// builder writes both; the reader serves them as a read-only file system in
// memory. This module stands on the host's C library alone, so that the
// packing tool can link it without the rest of the system.
//
// Paths given to the Load/Save operations are host paths; keys are the
// system's own paths ("C:\Corbanite\res\a.bmp").
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr int32_t kResPackEntryCount = 20480;
constexpr int32_t kResPackBucketCount = 12288;
constexpr int32_t kResPackEntryBytes = 200;
constexpr int32_t kResPackKeyFileBytes = kResPackEntryCount * kResPackEntryBytes;
constexpr int32_t kResPackMaxKey = 128;
constexpr int32_t kResPackAttrFolder = 16;
constexpr int32_t kResPackAttrFile = 32;
static_assert(kResPackKeyFileBytes == 4096000, "Reskey.bin is 20480 entries of 200 bytes");

// Key byte of the reversible scrambling of the stored name fields. Kept as a
// setting (index constructor argument, SetResourcePackScrambleKey) with this
// default, which is what every shipped pack uses.
constexpr uint8_t kDefaultResourceScrambleKey = 0x5A;

struct HResourcePackEntry {
  char dir[128];
  char name[48];
  char ext[4];
  int32_t hash;
  int32_t offset;
  int32_t size;
  int32_t next;
  int32_t attribute;
};

// ELF hash of a key, bytes taken as signed chars.
uint32_t ResourcePackHash(const char* key);

class HResourcePackIndex {
 public:
  explicit HResourcePackIndex(uint8_t scrambleKey = kDefaultResourceScrambleKey);

  void Clear();
  // False when the key is refused: too long, no backslash, a part that does
  // not fit its field, a duplicate, or no overflow slot left.
  bool Insert(const char* key);
  HResourcePackEntry* Find(const char* key);
  const HResourcePackEntry* Find(const char* key) const;
  // Fills the search-result list; answers the number of results.
  int32_t FindWildcard(const char* pattern);
  // The same matches into a list of the caller's.
  int32_t FindWildcard(const char* pattern, std::vector<int32_t>& results) const;
  int32_t AllocOverflowSlot();

  bool LoadKeyFile(const char* hostPath);
  bool SaveKeyFile(const char* hostPath) const;
  // The index from the bytes of a key file (at most 4,096,000 are used).
  void LoadKeyBytes(const uint8_t* bytes, size_t size);
  // The 4,096,000 bytes of the key file.
  std::vector<uint8_t> EncodeKeyFile() const;
  // The stored form of count entries from first, 200 bytes each, into out.
  void EncodeEntries(int32_t first, int32_t count, uint8_t* out) const;

  const HResourcePackEntry& Entry(int32_t index) const { return m_entries[static_cast<size_t>(index)]; }
  HResourcePackEntry& Entry(int32_t index) { return m_entries[static_cast<size_t>(index)]; }
  int32_t GetEntryCount() const { return m_entryCount; }
  const std::vector<int32_t>& Results() const { return m_results; }
  uint8_t GetScrambleKey() const { return m_scrambleKey; }

 private:
  const HResourcePackEntry* FindConst(const char* key) const;
  // Empties the entries from first on and forgets the counts.
  void ClearFrom(size_t first);
  // Decodes count stored entries into the entries from first on.
  void DecodeEntries(size_t first, size_t count, const uint8_t* bytes);

  // Marks entry i used (its hash set) or free in the ascending list below.
  void NoteUse(int32_t i);

  std::vector<HResourcePackEntry> m_entries;
  // The entries in use, ascending: a search walks these, not the 20,480
  // slots of which a pack fills a few thousand (the file layer searches the
  // pack before every look at a folder under the program's drive).
  std::vector<int32_t> m_used;
  std::vector<int32_t> m_results;
  int32_t m_bucketCount = kResPackBucketCount;
  int32_t m_entryCount = 0;
  int32_t m_overflow = kResPackBucketCount;
  uint8_t m_scrambleKey;
};

// The find record a pack search fills, a subset of the file layer's.
struct HResourcePackFind {
  std::string name;
  std::string ext;
  uint8_t attribute = 0;
  uint32_t size = 0;
};

class HResourcePack {
 public:
  HResourcePack();

  bool LoadResourceFile(const char* hostPath);
  bool LoadKeyFile(const char* hostPath) { return m_index.LoadKeyFile(hostPath); }
  // Loads "Resource.bin" and "Reskey.bin" from a host folder.
  bool LoadFromFolder(const std::string& hostFolder);
  void LoadFromBytes(const uint8_t* data, size_t dataSize, const uint8_t* keys, size_t keySize);
  void Unload();

  // The pack's directory search; results come last entry first.
  bool FindFirst(const char* pattern, HResourcePackFind& record);
  bool FindNext(HResourcePackFind& record);
  void SetSearchFlag(bool on) { m_searching = on; }
  bool IsSearching() const { return m_searching; }
  void FillFind(int32_t entry, HResourcePackFind& record) const;

  // The entry of a key whose bytes lie wholly inside the loaded data, or null.
  const HResourcePackEntry* FindFile(const char* key) const;
  const uint8_t* Data() const { return m_data.data(); }
  size_t DataSize() const { return m_data.size(); }
  bool IsLoaded() const { return !m_data.empty() || m_index.GetEntryCount() > 0; }
  HResourcePackIndex& Index() { return m_index; }
  void SetScrambleKey(uint8_t key) { m_index = HResourcePackIndex(key); }

 private:
  std::vector<uint8_t> m_data;
  HResourcePackIndex m_index;
  int32_t m_remaining = 0;
  // Every thread's file search sets it.
  std::atomic<bool> m_searching{false};
};

// The process-wide pack, made on first use.
HResourcePack& ResourcePackInstance();
// The key byte used by packs made afterwards, and by the process's pack
// (ResourcePackInstance) while it holds nothing.
void SetResourcePackScrambleKey(uint8_t key);
uint8_t GetResourcePackScrambleKey();

// A key byte given as a setting's text (decimal, or hexadecimal after "0x");
// the fallback for no text or one that is not a byte.
uint8_t ParseScrambleKey(const char* text, uint8_t fallback);
// The pack is read before any configuration file (the configuration is in
// it), so its key comes from the environment of the program and of the
// packing tool alike; the default when the variable is not set.
constexpr const char* kResourceScrambleKeyVariable = "HALCYRA_RESOURCE_KEY";
void ApplyResourcePackScrambleKeySetting();

class HResourcePackFile {
 public:
  explicit HResourcePackFile(const HResourcePack& pack = ResourcePackInstance()) : m_pack(pack) {}
  // False for a key longer than 128 characters, absent, or of size 0.
  bool Open(const char* key);
  int32_t Read(void* buffer, int32_t count);
  int32_t Seek(int32_t offset, int32_t whence);
  void Rewind() { m_position = 0; }
  int32_t SeekToEnd() { return m_position = m_size; }
  int32_t GetSize() const { return m_size; }
  int32_t GetPosition() const { return m_position; }

 private:
  const HResourcePack& m_pack;
  int32_t m_position = 0;
  std::string m_key;
  int32_t m_size = 0;
};

// Builds a pack: appends files to the pack file and enters their keys. The
// pack file stays open from its creation to the builder's end, and each file
// is copied into it at the running offset by the kernel (or through one
// buffer reused for all), so that two thousand files cost two thousand
// copies and nothing more.
class HResourcePackBuilder {
 public:
  explicit HResourcePackBuilder(uint8_t scrambleKey = kDefaultResourceScrambleKey) : m_index(scrambleKey) {}
  ~HResourcePackBuilder();
  HResourcePackBuilder(const HResourcePackBuilder&) = delete;
  HResourcePackBuilder& operator=(const HResourcePackBuilder&) = delete;

  // Creates or empties the pack file (a host path) and remembers its name.
  bool CreatePackFile(const char* hostPath);
  // Walks a folder: keyFolder is the folder as the keys name it, hostFolder
  // where it lies on the host. Entries go in name order; links are skipped.
  bool AddFolder(const std::string& keyFolder, const std::string& hostFolder);
  bool AppendFile(const uint8_t* bytes, size_t size, const char* key);
  // Appends the file at a host path under the key. unreadable: the file
  // could not be opened (for reading and writing) or read; nothing of it is
  // in the pack then.
  bool AppendHostFile(const char* hostPath, const char* key, bool& unreadable);
  bool AddFolderEntry(const char* key);
  HResourcePackIndex& Index() { return m_index; }

 private:
  // Enters a key for the bytes now at [offset, offset + size) of the pack:
  // refused, they are cut off again; when writing them failed (written
  // false) the entry stays empty and they are cut off too.
  bool Enter(const char* key, int64_t offset, int64_t size, bool written);

  std::string m_packName;
  int m_pack = -1;        // the open pack file
  int64_t m_offset = 0;   // where the next file's bytes go
  std::vector<uint8_t> m_buffer;  // the copy buffer where the kernel cannot copy
  HResourcePackIndex m_index;
};
