/*
 * Reads ISO 9660 and Joliet discs behind the medium file interface, with one mounted volume shared
 * by all HISOFile objects and a separate search and file position in each object. Mount waits for
 * the drive, picks the newest volume's track, loads the drive's tracks into the sector cache and
 * then parses the descriptors and the path table. After that a path is resolved in two steps: its
 * directories through the in-memory path table, its last part by walking the directory's blocks.
 * The parsing and walking code takes its blocks from a reader function, so the same code serves a
 * drive and an image in memory. Listing, opening and reading need a mounted volume and fail with
 * an error code in m_error without one.
 */
#include "zivudid/peripheral/OpticalDiscFunc/isofs/HISOFile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>

#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HScsiCmd.h"
#include "zivudid/peripheral/OpticalDiscFunc/isofs/HISOCacheMng.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/peripheral/common/src/HPeriPal.h"

namespace {

constexpr int32_t ERR_NO_VOLUME = 3;
constexpr int32_t ERR_DRIVE = 35;
constexpr int32_t ERR_NO_PATH_TABLE = 52;
constexpr int32_t ERR_EMPTY_DISC = 53;
constexpr int32_t ERR_READ = 55;
constexpr int32_t ERR_NOT_ISO = 56;
constexpr uint32_t kMaxPathTable = 4u << 20;      // far above 65534 directories' worth
// A directory whose "." record claims more than this is rejected as an error before its names are
// walked.
constexpr uint32_t kMaxDirectoryBytes = 64u << 20;
// Descriptors start 16 blocks into the track and run to a terminator. The limit ends the search on
// a disc that has none, so at most blocks 16 to 79 of the track are read.
constexpr int kDescriptorLimit = 64;

using SectorReader = std::function<const uint8_t*(uint32_t)>;

// Guards the mounted volume and its path below. Both belong to the process, not to an HISOFile
// object, so a mount made through one object serves the others.
std::recursive_mutex g_isoLock;
std::string g_mountedPath;
std::unique_ptr<HIsoVolume> g_volume;

// Declared early because ParseIsoVolumeImage calls it ahead of its definition.
bool FileExtentWith(const HIsoVolume& volume, const SectorReader& read, const std::string& path, uint32_t& extent);

bool Address(char drive, ScsiAddress& a) {
  int32_t packed = -1;
  if (!HDrvSymbol::Instance().GetDeviceAddress(drive, packed)) return false;
  a = UnpackScsiAddress(static_cast<uint32_t>(packed));
  return true;
}

// The returned pointer leads into the cache and holds only until the next cache call, so callers
// must copy what they keep. Null stands for a failed read.
SectorReader CacheReader(char drive) {
  return [drive](uint32_t block) -> const uint8_t* {
    const uint8_t* s = nullptr;
    return HISOCacheMng::GetInstance().ReadSector(drive, block, &s) ? s : nullptr;
  };
}

// Walks the descriptors from block start + 16 and reads the path table.
bool ParseDescriptors(const SectorReader& read, uint32_t start, HIsoVolume& v,
                      const std::function<bool(uint32_t, uint32_t, uint8_t*)>& readRun) {
  bool primary = false;
  for (int i = 0;; ++i) {
    if (i >= kDescriptorLimit) {
      v.error = ERR_NOT_ISO;
      return false;
    }
    const uint8_t* s = read(start + 16 + static_cast<uint32_t>(i));
    if (!s) {
      v.error = ERR_DRIVE;
      return false;
    }
    if (std::memcmp(s + 1, "CD001", 5) != 0) {
      v.error = ERR_NOT_ISO;
      return false;
    }
    const uint8_t type = s[0];
    if (type == 255) break;
    // Types 0 (boot record) and 3 (partition) carry nothing needed here, and 255 ends the set.
    // Types 1 and 2 both describe a directory tree, and the later one read replaces the values of
    // the earlier, so a Joliet tree after the primary one wins.
    if (type == 0 || type == 3) continue;
    if (type != 1 && type != 2) {
      v.error = ERR_NOT_ISO;
      return false;
    }
    v.pathTableSize = GetLE32(s + 132);
    const uint32_t location = GetLE32(s + 140);
    v.volumeSize = GetLE32(s + 80);
    v.rootExtent = GetLE32(s + 158);
    // Until the table itself is read, pathTable holds just the 4 bytes of its block number. Its
    // size of 4 later shows that a volume descriptor was seen.
    v.pathTable.assign(reinterpret_cast<const uint8_t*>(&location), reinterpret_cast<const uint8_t*>(&location) + 4);
    if (type == 2) {
      // Byte 90 is the third byte of the escape sequence that marks a Joliet tree. It decides how
      // identifiers are decoded from here on, both in the path table and in directory records.
      v.jolietLevel = s[90];
      if (v.Joliet()) {
        char id[40] = {};
        GetPeriPal().ToLocalString(s + 40, 32, true, id, sizeof(id));
        v.volumeId = id;
      } else {
        v.volumeId.assign(reinterpret_cast<const char*>(s + 40), 32);
      }
    } else {
      primary = true;
      v.jolietLevel = 0;
      v.volumeId.assign(reinterpret_cast<const char*>(s + 40), 32);
    }
  }
  // A primary descriptor is required even when a supplementary one supplied the values. Without it
  // the disc counts as not ISO 9660, and with it an empty path table gets its own error code.
  if (!primary || v.pathTableSize == 0 || v.pathTable.size() != 4) {
    v.error = primary ? ERR_NO_PATH_TABLE : ERR_NOT_ISO;
    return false;
  }
  // The size comes from the disc, so it is bounded before it decides an allocation.
  if (v.pathTableSize > kMaxPathTable) {
    v.error = ERR_NOT_ISO;
    return false;
  }
  uint32_t location = 0;
  std::memcpy(&location, v.pathTable.data(), 4);
  // Rounds up to whole blocks: 2048 bytes take 1 block, 2049 take 2. The bytes behind
  // pathTableSize are padding, which PathRecords leaves out.
  const uint32_t blocks = (v.pathTableSize + 2047) / 2048;
  std::vector<uint8_t> table;
  try {
    table.assign(static_cast<size_t>(blocks) * 2048, 0);
  } catch (const std::bad_alloc&) {
    v.error = 31;
    return false;
  }
  if (!readRun(location, blocks, table.data())) {
    v.error = ERR_DRIVE;
    return false;
  }
  // From here on pathTable holds the real table instead of its location.
  v.pathTable.swap(table);
  while (!v.volumeId.empty() && (v.volumeId.back() == ' ' || v.volumeId.back() == 0)) v.volumeId.pop_back();
  v.error = 60;
  return true;
}

// One directory of the path table. Its id stays in the disc's raw bytes, and parent is the 1-based
// number of another record, so record i of the vector is directory i + 1.
struct PathRecord {
  std::string id;
  uint32_t extent;
  uint16_t parent;
};

// The records of the path table, each within the table's bytes.
std::vector<PathRecord> PathRecords(const HIsoVolume& v) {
  std::vector<PathRecord> out;
  const size_t size = std::min<size_t>(v.pathTableSize, v.pathTable.size());
  size_t off = 0;
  while (off + 8 <= size) {
    const uint8_t n = v.pathTable[off];
    // An empty identifier or one that would run past the table ends the list. The records before
    // it stay usable.
    if (n == 0 || off + 8 + n > size) break;
    out.push_back({std::string(reinterpret_cast<const char*>(&v.pathTable[off + 8]), n),
                   GetLE32(&v.pathTable[off + 2]), GetLE16(&v.pathTable[off + 6])});
    // Records are padded to an even length: an identifier of 5 bytes takes 8 + 5 + 1 = 14, one of
    // 6 also takes 14.
    off += 8 + n + (n % 2);
  }
  return out;
}

// Turns one path part into the byte form of the path table, so that LookupDirectory can compare
// raw bytes. Joliet parts keep their case and must match exactly, while plain ISO parts are raised
// to upper case first.
std::string Component(const HIsoVolume& v, const std::string& part) {
  if (v.Joliet()) {
    std::vector<uint8_t> u((part.size() + 1) * 2 + 2, 0);
    int32_t written = 0;
    GetPeriPal().ToUnicodeString(part.c_str(), u.data(), static_cast<int32_t>(u.size()), true, &written);
    return std::string(reinterpret_cast<const char*>(u.data()), static_cast<size_t>(written));
  }
  std::string s = part;
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The extent of a directory path ("X:", "X:\", "X:\A\B").
bool LookupDirectory(const HIsoVolume& v, const std::string& path, uint32_t& extent, int32_t& error) {
  if (path.size() >= 256) {
    error = 17;
    return false;
  }
  if (v.pathTable.empty()) {
    error = ERR_NOT_ISO;
    return false;
  }
  std::string p = path;
  while (p.size() > 3 && p.back() == '\\') p.pop_back();
  // Nothing but the drive is left, so the answer is the root, provided the letter is that of the
  // volume.
  if (p.size() <= 3) {
    if (p.empty() || std::toupper(static_cast<unsigned char>(p[0])) != std::toupper(static_cast<unsigned char>(v.drive))) {
      error = 46;
      return false;
    }
    extent = v.rootExtent;
    return true;
  }
  const std::vector<PathRecord> records = PathRecords(v);
  size_t pos = p.find('\\');
  // Directory 1 is the root. For "E:\A\B" the loop looks for A with parent 1; if A is at index 3
  // of the records, current becomes 4 and B is looked for with parent 4. No directory block is
  // read on the way.
  uint16_t current = 1;
  extent = v.rootExtent;
  while (pos != std::string::npos) {
    size_t next = p.find('\\', pos + 1);
    const std::string want = Component(v, p.substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1));
    pos = next;
    bool found = false;
    // Starts at 1 because record 0 is the root, which names itself as its parent.
    for (size_t i = 1; i < records.size(); ++i) {
      if (records[i].parent != current) continue;
      if (records[i].id == want) {
        current = static_cast<uint16_t>(i + 1);
        extent = records[i].extent;
        found = true;
        break;
      }
    }
    if (!found) {
      error = FILE_ERR_NOT_FOUND;
      return false;
    }
  }
  return true;
}

// Case-insensitive wildcard match of an identifier (local text) and a name.
bool NameMatches(const std::string& id, const std::string& name) {
  // Taken as "everything", since the general rules below would demand a dot in the name.
  if (name == "*.*") return true;
  size_t i = 0, k = 0;
  while (k < name.size()) {
    const char c = name[k];
    if (c == '\\') return true;
    if (i >= id.size()) break;
    if (c == '?') {
      // A star runs only to the next dot or the end. "*.TXT" fits "README.TXT", but "*" alone
      // stops at the dot and fits only names without one.
      ++i, ++k;
    } else if (c == '*') {
      while (i < id.size() && id[i] != '.') ++i;
      ++k;
    } else {
      if (std::toupper(static_cast<unsigned char>(c)) != std::toupper(static_cast<unsigned char>(id[i]))) return false;
      ++i, ++k;
    }
  }
  if (i < id.size()) return false;
  for (; k < name.size(); ++k)
    if (name[k] != '*' && name[k] != '?' && name[k] != '\\') return false;
  return true;
}

// The record's identifier as a local-text name; false for names that must
// never become a path component.
bool RecordName(const HIsoVolume& v, const uint8_t* rec, std::string& name) {
  const uint8_t n = rec[32];
  const uint8_t* id = rec + 33;
  // A one-byte identifier of 0 or 1 is the directory itself or its parent. Listings skip them
  // here, and FindFirst makes up its own "..".
  if (n == 1 && (id[0] == 0 || id[0] == 1)) return false;
  if (v.Joliet()) {
    // Joliet identifiers are big-endian 16-bit units, so an odd last byte is dropped. The version
    // is cut at the semicolon: "A.TXT;1" has 14 bytes, the semicolon lies at byte 10, and 10 bytes
    // remain.
    size_t len = n & ~1u;
    for (size_t i = 0; i + 1 < len; i += 2)
      if (id[i] == 0 && id[i + 1] == ';') {
        len = i;
        break;
      }
    for (size_t i = 0; i + 1 < len; i += 2)
      if (id[i] == 0 && (id[i + 1] == 0 || id[i + 1] == '\\' || id[i + 1] == '/' || id[i + 1] == ':')) return false;
    char out[257] = {};
    GetPeriPal().ToLocalString(id, static_cast<int32_t>(len), true, out, sizeof(out));
    name = out;
  } else {
    name.assign(reinterpret_cast<const char*>(id), n);
    name = name.substr(0, name.find(';'));
    // The explicit length of 4 keeps the zero byte in the set; without it the string would end
    // before that byte.
    if (name.find_first_of(std::string("\\/:\0", 4)) != std::string::npos) return false;
  }
  return !name.empty() && name != "." && name != "..";
}

// Converts a directory record to the fields of a find record. A directory gets size 0 and no
// extension, even when its name has a dot. For files the name is split at the first dot and cut to
// 8 and 3 characters: "INDEX.HTML" gives "INDEX" and "HTM".
void FillRecord(const uint8_t* rec, const std::string& name, HFindRecord& out) {
  out = HFindRecord{};
  // The record is zero-filled, so every copy below stays terminated.
  auto copy = [](char* to, size_t room, const std::string& from) {
    std::memcpy(to, from.data(), std::min(room, from.size()));
  };
  copy(out.name, sizeof(out.name) - 1, name);
  const bool dir = (rec[25] & 2) != 0;
  out.attribute = static_cast<uint8_t>((dir ? 0x10 : 0) | ((rec[25] & 1) ? 0x02 : 0));
  std::string base = name, ext;
  if (!dir) {
    size_t dot = name.find('.');
    if (dot != std::string::npos) {
      base = name.substr(0, dot);
      ext = name.substr(dot + 1, 3);
    }
  }
  copy(out.shortName, 8, base);
  copy(out.ext, 3, ext);
  // Packs the time and date in the FAT form, with seconds halved and years counted from 1980.
  // 13:45:30 becomes 13 << 11 | 45 << 5 | 15 = 28079, and a year byte of 124 (counted from 1900)
  // becomes 44.
  out.time = static_cast<uint16_t>(rec[21] << 11 | (rec[22] & 63) << 5 | (rec[23] / 2));
  out.date = static_cast<uint16_t>(((rec[18] - 80) & 127) << 9 | (rec[19] & 15) << 5 | (rec[20] & 31));
  // The size is stored in both byte orders, little-endian at 10 and big-endian at 14. This takes
  // the second, Open takes the first.
  out.size = dir ? 0 : GetBE32(rec + 14);
}

// Walks a directory from (sector, offset) for a record whose name matches;
// the walk position is kept in the caller's fields between calls.
struct DirWalk {
  // A length of -1 means it is not known yet; the first step of a walk reads it from the "."
  // record. Only the offset's remainder by 2048 gives the place in the block, the block itself is
  // in sector.
  int64_t first, sector, length, offset;
  int32_t count;
};
enum class WalkResult { Found, End, Error };
WalkResult WalkDirectory(const HIsoVolume& v, const SectorReader& read, DirWalk& w, const std::string& name,
                         bool filesOnly, const uint8_t** recordOut, std::string& recordName, uint8_t* recordCopy) {
  while (true) {
    if (w.length >= 0 && (w.sector - w.first) * 2048 + (w.offset % 2048) >= w.length) return WalkResult::End;
    const uint8_t* s = read(static_cast<uint32_t>(w.sector));
    if (!s) return WalkResult::Error;
    if (w.length < 0) {
      if (s[0] < 34) return WalkResult::Error;  // the "." record is missing
      // The "." record describes the directory itself, so its size field is the length of the
      // whole directory.
      w.length = GetLE32(s + 10);
      if (w.length > static_cast<int64_t>(kMaxDirectoryBytes)) return WalkResult::Error;
      // The names start behind the "." and ".." records by their own lengths:
      // a system-use area (Rock Ridge writes one into both) makes them longer
      // than 34 bytes each.
      if (s[s[0]] < 34) return WalkResult::Error;
      w.offset = s[0] + s[s[0]];
    }
    while (true) {
      const int64_t at = w.offset % 2048;
      if (at + 1 > 2048 || (w.sector - w.first) * 2048 + at >= w.length) break;
      const uint8_t len = s[at];
      // A record never crosses a block border, so a zero length byte means the rest of this block
      // is unused and the walk goes on in the next one.
      if (len == 0) break;
      // These checks keep the record inside its block and the identifier inside its record.
      // RecordName and FillRecord rely on them and do no bounds checks of their own on the record.
      if (len < 34 || at + len > 2048 || 33 + static_cast<int>(s[at + 32]) > len) return WalkResult::Error;
      const uint8_t* rec = s + at;
      // Moved on before the name is tested, so that after a match the next call resumes behind the
      // record found.
      w.offset += len;
      ++w.count;
      std::string n;
      if (!RecordName(v, rec, n)) continue;
      if (filesOnly && (rec[25] & 2)) continue;
      if (NameMatches(n, name)) {
        // Copied because the block may be gone after the next cache call. The length is one byte,
        // so the callers' 256 bytes are enough.
        std::memcpy(recordCopy, rec, len);
        *recordOut = recordCopy;
        recordName = n;
        return WalkResult::Found;
      }
    }
    ++w.sector;
    // Moves to the start of the next block: an offset of 300 becomes 2048, whose remainder is 0.
    w.offset = (w.offset / 2048 + 1) * 2048;
  }
}

// Cuts at the last backslash and leaves it with the directory: "E:\A\*.TXT" gives "E:\A\" and
// "*.TXT". A pattern without a backslash is refused.
bool SplitPattern(const std::string& pattern, std::string& dir, std::string& name) {
  const size_t cut = pattern.rfind('\\');
  if (cut == std::string::npos) return false;
  dir = pattern.substr(0, cut + 1);
  name = pattern.substr(cut + 1);
  return true;
}

// ISO 9660 discs often record a file without extension with a trailing dot. The other spelling
// lets "README" find "README." and the reverse.
std::string AlternativeName(const std::string& name) {
  if (!name.empty() && name.back() == '.') return name.substr(0, name.size() - 1);
  return name + ".";
}

// Finds a name (or its alternative) in a directory.
WalkResult FindInDirectory(const HIsoVolume& v, const SectorReader& read, uint32_t extent, const std::string& name,
                           bool filesOnly, uint8_t* record, std::string& recordName) {
  // The alternative is tried only after the given name has reached the end of the directory. An
  // error stops the search at once, so a bad block is not reported as a missing file.
  for (const std::string& n : {name, AlternativeName(name)}) {
    DirWalk w{extent, extent, -1, 68, 2};
    const uint8_t* rec = nullptr;
    WalkResult r = WalkDirectory(v, read, w, n, filesOnly, &rec, recordName, record);
    if (r != WalkResult::End) return r;
    if (name == "*.*") break;
  }
  return WalkResult::End;
}

}  // namespace

// The session argument is used as a track number. Descriptors come through the sector cache, while
// the path table is read from the drive directly, one block at a time.
bool ReadIsoVolume(char drive, uint16_t session, HIsoVolume& volume) {
  volume = HIsoVolume{};
  volume.drive = drive;
  volume.session = session;
  ScsiAddress a;
  uint8_t info[32] = {};
  if (!Address(drive, a) || !scsiReadDiscInformation(&a, info)) {
    volume.error = ERR_DRIVE;
    return false;
  }
  // Disc status 0 means a blank disc, which gets its own error code instead of a failed read.
  if ((info[2] & 3) == 0) {
    volume.error = ERR_EMPTY_DISC;
    return false;
  }
  uint8_t ti[48] = {};
  if (!scsiReadTrackInformation(&a, session, ti)) {
    volume.error = ERR_DRIVE;
    return false;
  }
  const uint32_t start = GetBE32(ti + 8);
  return ParseDescriptors(CacheReader(drive), start, volume, [&](uint32_t lba, uint32_t count, uint8_t* out) {
    for (uint32_t i = 0; i < count; ++i)
      if (!scsiRead(&a, lba + i, 1, 2048, out + static_cast<size_t>(i) * 2048)) return false;
    return true;
  });
}

bool ParseIsoVolumeImage(const uint8_t* image, size_t size, HIsoVolume& volume) {
  volume = HIsoVolume{};
  volume.drive = 'E';
  const size_t blocks = size / 2048;
  SectorReader read = [&](uint32_t b) -> const uint8_t* { return b < blocks ? image + static_cast<size_t>(b) * 2048 : nullptr; };
  if (!ParseDescriptors(read, 0, volume, [&](uint32_t lba, uint32_t count, uint8_t* out) {
        // Added in 64 bits, so a block number near the 32-bit limit cannot wrap round and pass the
        // test.
        if (static_cast<uint64_t>(lba) + count > blocks) return false;
        std::memcpy(out, image + static_cast<size_t>(lba) * 2048, static_cast<size_t>(count) * 2048);
        return true;
      }))
    return false;
  // Walk every directory the path table names, as a listing would.
  uint8_t record[256];
  for (const PathRecord& p : PathRecords(volume)) {
    DirWalk w{p.extent, p.extent, -1, 68, 2};
    std::string name;
    const uint8_t* rec = nullptr;
    // Capped at 100000 records per directory. Walk errors only end that directory; the function
    // still returns true once the descriptors and the path table have been parsed.
    for (int i = 0; i < 100000 && WalkDirectory(volume, read, w, "*.*", false, &rec, name, record) == WalkResult::Found;
         ++i) {
    }
  }
  uint32_t extent = 0;
  FileExtentWith(volume, read, "E:\\A\\B.TXT", extent);
  return true;
}

namespace {
bool FileExtentWith(const HIsoVolume& volume, const SectorReader& read, const std::string& path, uint32_t& extent) {
  std::string dir, name;
  if (!SplitPattern(path, dir, name) || name.empty()) return false;
  uint32_t dirExtent = 0;
  int32_t error = 0;
  if (!LookupDirectory(volume, dir, dirExtent, error)) return false;
  uint8_t record[256];
  std::string found;
  if (FindInDirectory(volume, read, dirExtent, name, true, record, found) != WalkResult::Found) return false;
  extent = GetLE32(record + 2);
  return true;
}
}  // namespace

// Works on the volume passed in, not on the mounted one, and reads through the cache of that
// volume's drive.
bool IsoFileExtent(const HIsoVolume& volume, const std::string& path, uint32_t& extent) {
  return FileExtentWith(volume, CacheReader(volume.drive), path, extent);
}

// The volume stays mounted when an object is destroyed, because it lives in the globals;
// ReleaseAll is what drops it.
HISOFile::~HISOFile() = default;

void HISOFile::ReleaseAll() {
  g_mountedPath.clear();
  g_volume.reset();
  HISOCacheMng::GetInstance().Release(-1);
}

std::string HISOFile::MountedVolumeId() {
  std::lock_guard<std::recursive_mutex> g(g_isoLock);
  return g_volume ? g_volume->volumeId : std::string();
}

uint16_t NewestVolumeTrack(char drive) {
  ScsiAddress a;
  uint8_t info[32] = {};
  if (!Address(drive, a) || !scsiReadDiscInformation(&a, info)) return 0;
  uint16_t session = static_cast<uint16_t>(info[9] << 8 | info[4]);
  // A last session that is not complete has no finished volume, so the one before it is taken.
  // With only one session there is then nothing to mount.
  if (((info[2] >> 2) & 3) != 3) {
    if (session < 2) return 0;
    --session;
  }
  // A session holds one track unless a burn was cut off inside it: the
  // recorded part of it is then closed as a track of its own before the
  // next burn's track, and the session's volume is its last track's.
  const uint32_t tracks = static_cast<uint32_t>(info[11]) << 8 | info[6];
  // With session 2 wanted and 4 as the last track, track 4 may belong to session 3 and track 3 to
  // session 2, which gives 3. If no later track belongs to the session, its track number equals
  // the session number, as with one track each.
  for (uint32_t n = tracks; n > session; --n) {
    uint8_t ti[48] = {};
    if (scsiReadTrackInformation(&a, n, ti) && (static_cast<uint32_t>(ti[33]) << 8 | ti[3]) == session)
      return static_cast<uint16_t>(n);
  }
  return session;
}

bool HISOFile::Mount(const char* path) {
  if (!path || !*path) {
    m_error = FILE_ERR_BAD_NAME;
    return false;
  }
  std::lock_guard<std::recursive_mutex> g(g_isoLock);
  // With a volume already mounted this succeeds whatever the path says; another disc needs Unmount
  // first.
  if (g_volume) {
    m_error = FILE_ERR_NONE;
    return true;
  }
  const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
  ScsiAddress a;
  bool ready = false;
  if (Address(drive, a)) {
    for (int round = 0; round < 30 && !ready; ++round) {
      if (scsiTestUnitReady(&a)) {
        ready = true;
        break;
      }
      ScsiStatus st;
      scsiGetLastError(&st);
      // Only passing states are worth another try: sense codes 0x04 (not ready), 0x28 (medium may
      // have changed) and 0x29 (reset). Other errors end the wait early.
      if (!(st.transportError == 2 || st.asc == 0x04 || st.asc == 0x28 || st.asc == 0x29)) break;
      GetPeriPal().Sleep(10);
    }
  }
  if (!ready) {
    HISOCacheMng::GetInstance().Release(drive);
    m_error = ERR_DRIVE;
    return false;
  }
  const uint16_t track = NewestVolumeTrack(drive);
  // The tracks must be loaded before ReadIsoVolume, which reads the descriptors through the cache.
  if (!track || !HISOCacheMng::GetInstance().LoadTracks(drive)) {
    m_error = ERR_DRIVE;
    return false;
  }
  auto v = std::make_unique<HIsoVolume>();
  if (!ReadIsoVolume(drive, track, *v)) {
    HISOCacheMng::GetInstance().Release(drive);
    m_error = v->error;
    return false;
  }
  // The globals are set only after everything has succeeded, so a failed mount leaves no half-read
  // volume behind.
  g_mountedPath = path;
  g_volume = std::move(v);
  m_error = FILE_ERR_NONE;
  return true;
}

bool HISOFile::Unmount(const char* path) {
  std::lock_guard<std::recursive_mutex> g(g_isoLock);
  // Only the drive letters are compared, without regard to case. A path on another drive changes
  // nothing, and the result is still true.
  if (path && g_volume && !g_mountedPath.empty() &&
      std::toupper(static_cast<unsigned char>(path[0])) == std::toupper(static_cast<unsigned char>(g_mountedPath[0]))) {
    HISOCacheMng::GetInstance().Release(g_mountedPath[0]);
    ReleaseAll();
    m_error = FILE_ERR_NONE;
  }
  return true;
}

bool HISOFile::GetAvailableSpace(const char*, uint32_t& kilobytes) {
  kilobytes = 0;
  m_error = FILE_ERR_NONE;
  return true;
}
bool HISOFile::GetTotalSpace(const char*, uint32_t& kilobytes) {
  kilobytes = 0;
  m_error = FILE_ERR_NONE;
  return true;
}

bool HISOFile::FindFirst(const char* pattern, HFindRecord& record) {
  std::lock_guard<std::recursive_mutex> g(g_isoLock);
  if (!g_volume) {
    m_error = ERR_NO_VOLUME;
    return false;
  }
  std::string dir, name;
  if (!pattern || !SplitPattern(pattern, dir, name)) {
    m_error = FILE_ERR_BAD_NAME;
    return false;
  }
  uint32_t extent = 0;
  int32_t error = 0;
  if (!LookupDirectory(*g_volume, dir, extent, error)) {
    m_error = error;
    return false;
  }
  // Starts a new walk at the directory's first block. FindNext goes on from these fields, so an
  // object can have just one search at a time.
  m_searchFirst = m_searchSector = extent;
  m_searchLength = -1;
  m_searchCount = 2;
  m_searchOffset = 68;
  m_search = pattern;
  // Below the root a full listing begins with a made-up "..", since the walk skips the recorded
  // one. The walk has not moved yet, so FindNext delivers the first real entry.
  if (extent != g_volume->rootExtent && name == "*.*") {
    record = HFindRecord{};
    std::strcpy(record.name, "..");
    std::memcpy(record.shortName, "..      ", 8);
    std::memcpy(record.ext, "   ", 3);
    record.attribute = 0x10;
    m_error = FILE_ERR_NONE;
    return true;
  }
  if (Scan(name, &record, false, nullptr, nullptr)) return true;
  if (m_error != FILE_ERR_NOT_FOUND) return false;
  // The first scan ran to the end, so the walk is rewound before the other spelling is tried.
  m_searchSector = m_searchFirst;
  m_searchLength = -1;
  m_searchOffset = 68;
  m_searchCount = 2;
  if (name != "*.*" && Scan(AlternativeName(name), &record, false, nullptr, nullptr)) {
    // Stores the spelling that matched, so that FindNext keeps looking for it.
    m_search = dir + AlternativeName(name);
    return true;
  }
  m_search.clear();
  m_searchFirst = -1;
  m_error = FILE_ERR_NOT_FOUND;
  return false;
}

// Runs one step of the walk from the search fields and writes the new position back whatever the
// result. The caller must hold the lock and have checked g_volume; outputs that are null are
// skipped.
bool HISOFile::Scan(const std::string& name, HFindRecord* out, bool filesOnly, uint32_t* extent, uint32_t* size) {
  DirWalk w{m_searchFirst, m_searchSector, m_searchLength, m_searchOffset, m_searchCount};
  uint8_t record[256];
  const uint8_t* rec = nullptr;
  std::string found;
  WalkResult r = WalkDirectory(*g_volume, CacheReader(g_volume->drive), w, name, filesOnly, &rec, found, record);
  m_searchSector = w.sector;
  m_searchLength = w.length;
  m_searchOffset = w.offset;
  m_searchCount = w.count;
  if (r == WalkResult::Error) {
    m_error = ERR_NOT_ISO;
    return false;
  }
  if (r == WalkResult::End) {
    m_error = FILE_ERR_NOT_FOUND;
    return false;
  }
  if (out) FillRecord(rec, found, *out);
  if (extent) *extent = GetLE32(rec + 2);
  if (size) *size = GetLE32(rec + 10);
  m_error = FILE_ERR_NONE;
  return true;
}

bool HISOFile::FindNext(HFindRecord& record) {
  std::lock_guard<std::recursive_mutex> g(g_isoLock);
  if (!g_volume) {
    m_error = ERR_NO_VOLUME;
    return false;
  }
  std::string dir, name;
  if (m_search.empty() || m_searchFirst < 0 || !SplitPattern(m_search, dir, name)) {
    m_error = FILE_ERR_NOT_FOUND;
    return false;
  }
  return Scan(name, &record, false, nullptr, nullptr);
}

bool HISOFile::FindClose() {
  m_search.clear();
  m_searchFirst = m_searchSector = m_searchLength = -1;
  m_searchCount = -1;
  m_searchOffset = -1;
  return true;
}

bool HISOFile::Open(const char* path, uint32_t mode) {
  std::lock_guard<std::recursive_mutex> g(g_isoLock);
  // Modes with one of these bits are refused first, even when no volume is mounted.
  if (mode & (0x1 | 0x2 | 0x8 | 0x100 | 0x200 | 0x400)) {
    m_error = FILE_ERR_UNSUPPORTED;
    return false;
  }
  if (!g_volume) {
    m_error = ERR_NO_VOLUME;
    return false;
  }
  std::string dir, name;
  if (!path || !SplitPattern(path, dir, name)) {
    m_error = FILE_ERR_BAD_NAME;
    return false;
  }
  if (name.empty()) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  uint32_t extent = 0;
  int32_t error = 0;
  if (!LookupDirectory(*g_volume, dir, extent, error)) {
    // Each failed directory lookup is reported as not found here, whereas FindFirst passes on the
    // lookup's own code.
    m_error = FILE_ERR_NOT_FOUND;
    return false;
  }
  uint8_t record[256];
  std::string found;
  WalkResult r = FindInDirectory(*g_volume, CacheReader(g_volume->drive), extent, name, true, record, found);
  if (r != WalkResult::Found) {
    m_error = r == WalkResult::Error ? ERR_DRIVE : FILE_ERR_NOT_FOUND;
    return false;
  }
  m_path = path;
  m_fileExtent = GetLE32(record + 2);
  m_fileSize = GetLE32(record + 10);
  m_position = 0;
  m_error = FILE_ERR_NONE;
  return true;
}

bool HISOFile::Close() {
  m_path.clear();
  m_fileExtent = m_fileSize = m_position = -1;
  m_error = FILE_ERR_NONE;
  return true;
}

int64_t HISOFile::GetSize() {
  if (!g_volume || m_fileSize < 0) {
    m_error = ERR_NO_VOLUME;
    return -1;
  }
  return m_fileSize;
}

// Copies block by block up to the count or the end of the file, where it returns fewer bytes or 0.
// At position 5000 of a 10000-byte file, 4000 bytes come as 1144 from block 2 at offset 904, then
// 2048, then 808. After a read error the result is -1, even if earlier blocks were already copied.
int32_t HISOFile::Read(void* buffer, int32_t count) {
  std::lock_guard<std::recursive_mutex> g(g_isoLock);
  if (!g_volume || m_fileExtent < 0 || !buffer || count < 0) {
    m_error = ERR_NO_VOLUME;
    return -1;
  }
  uint8_t* out = static_cast<uint8_t*>(buffer);
  int32_t done = 0;
  while (done < count && m_position < m_fileSize) {
    const uint64_t sector = static_cast<uint64_t>(m_fileExtent) + static_cast<uint64_t>(m_position) / 2048;
    if (sector > 0xFFFFFFFFu) {
      m_error = ERR_READ;
      return -1;
    }
    const uint8_t* s = nullptr;
    if (!HISOCacheMng::GetInstance().ReadSector(g_volume->drive, static_cast<uint32_t>(sector), &s)) {
      m_error = ERR_READ;
      return -1;  // a read error is an error, never a short file
    }
    const int64_t at = m_position % 2048;
    const int64_t n = std::min<int64_t>({count - done, 2048 - at, m_fileSize - m_position});
    std::memcpy(out + done, s + at, static_cast<size_t>(n));
    done += static_cast<int32_t>(n);
    m_position += n;
  }
  m_error = FILE_ERR_NONE;
  return done;
}

int64_t HISOFile::Seek(int64_t offset, int32_t whence) {
  if (m_fileSize < 0) {
    m_error = ERR_NO_VOLUME;
    return -1;
  }
  int64_t base = 0;
  if (whence == 1) base = m_position;
  else if (whence == 2) base = m_fileSize;
  else if (whence != 0) {
    m_error = FILE_ERR_PARAMETER;
    return -1;
  }
  // The position stays within the file: with a size of 10000, whence 2 and offset -100 give 9900,
  // and +50 gives 10000.
  m_position = std::clamp<int64_t>(base + static_cast<int32_t>(offset), 0, m_fileSize);
  return m_position;
}

int64_t HISOFile::SeekToBegin() {
  m_position = 0;
  return 0;
}
int64_t HISOFile::SeekToEnd() {
  m_position = m_fileSize;
  return m_position;
}

// Goes through FindFirst and so uses the object's search fields; a listing in progress on the same
// object is lost. The read-only bit 0x01 is added to whatever the record gives.
bool HISOFile::GetAttributes(const char* path, int32_t& bits) {
  HFindRecord r;
  if (!FindFirst(path, r)) {
    m_error = FILE_ERR_NOT_FOUND;
    return false;
  }
  bits = r.attribute | 0x01;
  FindClose();
  return true;
}

// Refuses names that begin or end with a space or a dot, as well as those with a character from
// the list. It looks only at the text, not at the disc.
bool HISOFile::CheckName(const char* name) {
  if (!name || !*name) return false;
  const size_t n = std::strlen(name);
  if (name[0] == ' ' || name[0] == '.' || name[n - 1] == ' ' || name[n - 1] == '.') return false;
  return std::strpbrk(name, "=[\\]?*;,></+|:\"") == nullptr;
}

// Directories count as existing too, as FindFirst does not limit itself to files. Like
// GetAttributes it replaces the object's current search.
bool HISOFile::IsFileExist(const char* path) {
  if (!path) return false;
  HFindRecord r;
  if (!FindFirst(path, r)) return false;
  FindClose();
  return true;
}

bool HISOFile::IsDirectory(const char* path) {
  std::lock_guard<std::recursive_mutex> g(g_isoLock);
  if (!path || !g_volume) return false;
  uint32_t extent = 0;
  int32_t error = 0;
  // Answered from the path table in memory, without reading the disc or touching the search
  // fields.
  if (!LookupDirectory(*g_volume, path, extent, error)) {
    m_error = error;
    return false;
  }
  return true;
}

// The caller owns the new object.
HMediumFile* CreateIsoMediumFile() { return new HISOFile(); }
