#pragma once
// The helpers the disc image builder lays out a directory with: folder
// enumeration over HFileFind, a stat-like view of a found entry, the current
// time, a wildcard matcher and a 128-bucket hash of directory entries by name.
// Used by the builder's thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "zivudid/peripheral/file/HFileFind.h"

// An open folder enumeration (from OpenDir; the caller frees it).
struct HDirHandle {
  int32_t started = 0;
  std::string path;
  std::string name;  // the last entry found
};

// Broken-down time of a found entry (month 0-11, year since 1900).
struct HDirTime {
  int32_t second = 0;
  int32_t minute = 0;
  int32_t hour = 0;
  int32_t day = 0;
  int32_t month = 0;
  int32_t year = 0;
  int32_t weekday = 0;
  int32_t yearDay = 0;
  int32_t daylight = 0;
};

constexpr uint32_t DIR_TYPE_FOLDER = 0x4000;
constexpr uint32_t DIR_TYPE_FILE = 0x8000;

struct HDirStat {
  uint32_t type = 0;  // DIR_TYPE_FOLDER, DIR_TYPE_FILE, or 0 for a volume label
  uint32_t size = 0;
  int64_t accessTime = 0;
  int64_t modifyTime = 0;
  int64_t changeTime = 0;
  int32_t links = 0;
};

// Null for a missing path or one longer than the file layer takes.
std::unique_ptr<HDirHandle> OpenDir(const char* path);
// The next entry's name (trailing blanks removed, also in the record), or
// null with errno set to EBADF when the folder has no more entries.
const char* ReadDir(HDirHandle* handle, HFindRecord& entry, HFileFind& find);
void CloseDir(HFileFind& find);
// 0, or -1 for a file larger than 0x80000000 bytes.
int32_t EntryTime(const HFindRecord& entry, HDirTime& time);
int32_t StatEntry(const HFindRecord& entry, HDirStat& status);
int64_t CurrentTime(int64_t* out);

enum HWildcardFlags : int32_t {
  WILD_PATHNAME = 1,     // wildcards do not match a backslash
  WILD_NOESCAPE = 2,     // the slash is an ordinary character, not a quote
  WILD_PERIOD = 4,       // a leading '.' must be matched by a literal '.'
  WILD_LEADING_DIR = 8,  // the pattern may match a leading part ending at a backslash
  WILD_CASEFOLD = 16,    // ASCII letters compare without regard to case
};
// 0 when the text matches the pattern, 1 otherwise.
int32_t MatchWildcard(const char* pattern, const char* text, int32_t flags);

// A directory entry of the disc image builder as the name hash sees it: its
// ISO name (possibly with a ";1" version suffix) and its second name, which
// the builder's case-insensitive mode compares over its explicit length.
struct HDiscDirEntry {
  std::string isoName;
  std::string secondName;
};

constexpr uint32_t kNameHashBuckets = 128;

// Hashes of a key (exposed for tests): the ISO-name key ends at the end of
// the text or at ';'; the case-insensitive key runs over length bytes.
uint32_t IsoNameHash(const char* name);
uint32_t NoCaseNameHash(const char* name, size_t length);

void SetFileHashCaseInsensitive(bool on);
void AddFileHash(HDiscDirEntry* entry);
HDiscDirEntry* FindFileHash(const char* name);
// 0 when removed, 1 when not found.
int32_t DeleteFileHash(HDiscDirEntry* entry);
void FlushFileHash();
void ClearFirstBucket();
void AddNameHash(HDiscDirEntry* entry);
HDiscDirEntry* FindNameHash(const char* name, size_t length);
