#include "zivudid/peripheral/file/HDirScan.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <forward_list>
#include <vector>

#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HFileText.h"

// ---------------------------------------------------------------- folder scan

std::unique_ptr<HDirHandle> OpenDir(const char* path) {
  if (!path || !*path || std::strlen(path) > static_cast<size_t>(kMaxFilePath)) return nullptr;
  auto handle = std::make_unique<HDirHandle>();
  handle->path = path;
  return handle;
}

const char* ReadDir(HDirHandle* handle, HFindRecord& entry, HFileFind& find) {
  if (!handle) {
    errno = EBADF;
    return nullptr;
  }
  bool found;
  if (!handle->started) {
    std::string pattern = handle->path + (StrLastChLocal(handle->path.c_str()) == '\\' ? "*.*" : "\\*.*");
    handle->started = 1;
    found = find.FindFirst(pattern.c_str(), entry);
  } else {
    found = find.IsSearching() && find.FindNext(entry);
  }
  if (!found) {
    errno = EBADF;
    return nullptr;
  }
  size_t n = strnlen(entry.name, sizeof entry.name - 1);
  while (n > 0 && entry.name[n - 1] == ' ') --n;
  entry.name[n] = '\0';
  handle->name.assign(entry.name, n);
  return handle->name.c_str();
}

void CloseDir(HFileFind& find) {
  if (find.IsSearching()) find.Close();
}

namespace {

constexpr uint32_t kLargestFile = 0x80000000u;

bool TooLarge(const HFindRecord& entry) {
  return !(entry.attribute & FILE_ATTR_DIRECTORY) && entry.size > kLargestFile;
}

// The entry's MS-DOS time and date words; the seconds field goes on as found.
void FillTime(const HFindRecord& entry, HDirTime& t) {
  t = HDirTime{};
  t.second = entry.time & 0x1F;
  t.minute = (entry.time >> 5) & 0x3F;
  t.hour = (entry.time >> 11) & 0x1F;
  t.day = entry.date & 0x1F;
  t.month = ((entry.date >> 5) & 0x0F) - 1;
  t.year = ((entry.date >> 9) & 0x7F) + 80;
}

int64_t MakeTime(const HDirTime& t) {
  struct tm tm {};
  tm.tm_sec = t.second;
  tm.tm_min = t.minute;
  tm.tm_hour = t.hour;
  tm.tm_mday = t.day;
  tm.tm_mon = t.month;
  tm.tm_year = t.year;
  tm.tm_isdst = 0;
  return static_cast<int64_t>(mktime(&tm));
}

}  // namespace

int32_t EntryTime(const HFindRecord& entry, HDirTime& time) {
  if (TooLarge(entry)) return -1;
  FillTime(entry, time);
  return 0;
}

int32_t StatEntry(const HFindRecord& entry, HDirStat& status) {
  status = HDirStat{};
  if (TooLarge(entry)) return -1;
  if (entry.attribute & FILE_ATTR_DIRECTORY)
    status.type = DIR_TYPE_FOLDER;
  else if (!(entry.attribute & FILE_ATTR_VOLUME))
    status.type = DIR_TYPE_FILE;
  status.size = entry.size;
  HDirTime t;
  FillTime(entry, t);
  int64_t when = MakeTime(t);
  status.accessTime = status.modifyTime = status.changeTime = when;
  status.links = 1;
  return 0;
}

int64_t CurrentTime(int64_t* out) {
  int64_t now = static_cast<int64_t>(time(nullptr));
  if (out) *out = now;
  return now;
}

// ---------------------------------------------------------------- wildcards
//
// POSIX pattern matching with the backslash as the path separator and the
// slash as the quoting character. Each pattern token matches exactly one
// character except '*', so the matcher keeps only the last '*' to go back to
// and never backtracks further: the time is bounded by pattern x text.

namespace {

using uchar = unsigned char;

enum TokenKind { TOKEN_STAR, TOKEN_ANY, TOKEN_SET, TOKEN_CHAR };

struct Token {
  TokenKind kind;
  uchar ch = 0;
  const char* setBegin = nullptr;  // after '[' (and before the closing ']')
  const char* setEnd = nullptr;
  const char* next = nullptr;
};

bool Quotes(int32_t flags) { return !(flags & WILD_NOESCAPE); }

// The closing ']' of a bracket expression whose body starts at p, or null.
const char* BracketClose(const char* p, const char* end, int32_t flags) {
  const char* q = p;
  if (q < end && (*q == '!' || *q == '^')) ++q;
  if (q < end && *q == ']') ++q;
  while (q < end && *q != ']') q += (Quotes(flags) && *q == '/' && q + 1 < end) ? 2 : 1;
  return q < end ? q : nullptr;
}

Token ReadToken(const char* p, const char* end, int32_t flags) {
  Token t{TOKEN_CHAR};
  if (*p == '*') {
    t.kind = TOKEN_STAR;
    t.next = p + 1;
  } else if (*p == '?') {
    t.kind = TOKEN_ANY;
    t.next = p + 1;
  } else if (*p == '[' && BracketClose(p + 1, end, flags)) {
    t.kind = TOKEN_SET;
    t.setBegin = p + 1;
    t.setEnd = BracketClose(p + 1, end, flags);
    t.next = t.setEnd + 1;
  } else if (Quotes(flags) && *p == '/' && p + 1 < end) {
    t.ch = static_cast<uchar>(p[1]);
    t.next = p + 2;
  } else {
    t.ch = static_cast<uchar>(*p);
    t.next = p + 1;
  }
  return t;
}

uchar Upper(uchar c) { return (c >= 'a' && c <= 'z') ? static_cast<uchar>(c - 32) : c; }
uchar Lower(uchar c) { return (c >= 'A' && c <= 'Z') ? static_cast<uchar>(c + 32) : c; }

bool SetMatches(const Token& t, uchar c, int32_t flags) {
  const char* b = t.setBegin;
  bool negate = *b == '!' || *b == '^';
  if (negate) ++b;
  auto readChar = [&](const char*& q) {
    uchar v;
    if (Quotes(flags) && *q == '/' && q + 1 < t.setEnd) {
      v = static_cast<uchar>(q[1]);
      q += 2;
    } else {
      v = static_cast<uchar>(*q);
      ++q;
    }
    return v;
  };
  bool hit = false;
  while (b < t.setEnd) {
    uchar lo = readChar(b);
    uchar hi = lo;
    if (b + 1 < t.setEnd && *b == '-') {
      ++b;
      hi = readChar(b);
    }
    // Without regard to case, the character and the range ends compare in
    // lower case, as the host's matcher does.
    if (flags & WILD_CASEFOLD) {
      if (Lower(lo) <= Lower(c) && Lower(c) <= Lower(hi)) hit = true;
    } else if (lo <= c && c <= hi) {
      hit = true;
    }
  }
  return hit != negate;
}

bool TokenMatches(const Token& t, uchar c, int32_t flags) {
  switch (t.kind) {
    case TOKEN_ANY:
      return true;
    case TOKEN_SET:
      return SetMatches(t, c, flags);
    case TOKEN_CHAR:
      return t.ch == c || ((flags & WILD_CASEFOLD) && Upper(t.ch) == Upper(c));
    default:
      return false;
  }
}

// Matches one stretch of pattern against one stretch of text. With
// prefixAtBackslash the text may go on after the match at a backslash.
bool MatchStretch(const char* p, const char* pEnd, const char* s, const char* sEnd, int32_t flags, bool leadingPeriod,
                  bool prefixAtBackslash) {
  if (leadingPeriod && s < sEnd && *s == '.') {
    if (p >= pEnd) return false;
    Token first = ReadToken(p, pEnd, flags);
    if (first.kind != TOKEN_CHAR || first.ch != '.') return false;
  }
  const char* starP = nullptr;
  const char* starS = nullptr;
  while (s < sEnd) {
    if (prefixAtBackslash && p >= pEnd && *s == '\\') return true;
    if (p < pEnd) {
      Token t = ReadToken(p, pEnd, flags);
      if (t.kind == TOKEN_STAR) {
        starP = p = t.next;
        starS = s;
        continue;
      }
      if (TokenMatches(t, static_cast<uchar>(*s), flags)) {
        p = t.next;
        ++s;
        continue;
      }
    }
    if (!starP) return false;
    p = starP;
    s = ++starS;
  }
  while (p < pEnd) {
    Token t = ReadToken(p, pEnd, flags);
    if (t.kind != TOKEN_STAR) return false;
    p = t.next;
  }
  return true;
}

struct Stretch {
  const char* begin;
  const char* end;
};

// The pattern's separated parts: split at backslashes (quoted ones too), but
// not inside a bracket expression.
std::vector<Stretch> SplitPattern(const char* p, const char* end, int32_t flags) {
  std::vector<Stretch> parts;
  const char* start = p;
  while (p < end) {
    if (*p == '\\') {
      parts.push_back({start, p});
      start = ++p;
    } else if (Quotes(flags) && *p == '/' && p + 1 < end && p[1] == '\\') {
      parts.push_back({start, p});
      p += 2;
      start = p;
    } else {
      p = ReadToken(p, end, flags).next;
    }
  }
  parts.push_back({start, end});
  return parts;
}

std::vector<Stretch> SplitText(const char* s, const char* end) {
  std::vector<Stretch> parts;
  const char* start = s;
  for (; s < end; ++s)
    if (*s == '\\') {
      parts.push_back({start, s});
      start = s + 1;
    }
  parts.push_back({start, end});
  return parts;
}

}  // namespace

int32_t MatchWildcard(const char* pattern, const char* text, int32_t flags) {
  if (!pattern || !text) return 1;
  const char* pEnd = pattern + std::strlen(pattern);
  const char* sEnd = text + std::strlen(text);
  bool period = (flags & WILD_PERIOD) != 0;
  if (!(flags & WILD_PATHNAME))
    return MatchStretch(pattern, pEnd, text, sEnd, flags, period, (flags & WILD_LEADING_DIR) != 0) ? 0 : 1;
  // Wildcards stay within one name: the parts are matched one by one.
  std::vector<Stretch> pp = SplitPattern(pattern, pEnd, flags);
  std::vector<Stretch> tp = SplitText(text, sEnd);
  if (pp.size() > tp.size()) return 1;
  if (pp.size() < tp.size() && !(flags & WILD_LEADING_DIR)) return 1;
  for (size_t i = 0; i < pp.size(); ++i)
    if (!MatchStretch(pp[i].begin, pp[i].end, tp[i].begin, tp[i].end, flags, period, false)) return 1;
  return 0;
}

// ---------------------------------------------------------------- name hash

namespace {

uint32_t Step(uint32_t h, char c) {
  return (h << 15) + (h << 3) + (h >> 3) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
}

// The ISO name up to its end or its ';' version suffix.
size_t IsoKeyLength(const std::string& name) {
  size_t n = name.find(';');
  return n == std::string::npos ? name.size() : n;
}

bool SameNoCase(const std::string& entryName, const char* name, size_t length) {
  if (entryName.size() != length) return false;
  for (size_t i = 0; i < length; ++i)
    if (Upper(static_cast<uchar>(entryName[i])) != Upper(static_cast<uchar>(name[i]))) return false;
  return true;
}

struct NameHashTable {
  std::array<std::forward_list<HDiscDirEntry*>, kNameHashBuckets> buckets;
  bool caseInsensitive = false;
};

NameHashTable& Table() {
  static NameHashTable table;
  return table;
}

}  // namespace

uint32_t IsoNameHash(const char* name) {
  uint32_t h = 0;
  for (const char* p = name; p && *p && *p != ';'; ++p) h = Step(h, *p);
  return h % kNameHashBuckets;
}

uint32_t NoCaseNameHash(const char* name, size_t length) {
  uint32_t h = 0;
  for (size_t i = 0; name && i < length; ++i) {
    char c = name[i];
    if (c == '\0' && i + 1 < length && name[i + 1] == ';') break;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    h = Step(h, c);
  }
  return h % kNameHashBuckets;
}

void SetFileHashCaseInsensitive(bool on) { Table().caseInsensitive = on; }

void AddFileHash(HDiscDirEntry* entry) {
  if (entry) Table().buckets[IsoNameHash(entry->isoName.c_str())].push_front(entry);
}

HDiscDirEntry* FindFileHash(const char* name) {
  if (!name) return nullptr;
  std::string key(name);
  key.resize(IsoKeyLength(key));
  for (HDiscDirEntry* e : Table().buckets[IsoNameHash(name)])
    if (e->isoName.compare(0, IsoKeyLength(e->isoName), key) == 0 && IsoKeyLength(e->isoName) == key.size()) return e;
  return nullptr;
}

int32_t DeleteFileHash(HDiscDirEntry* entry) {
  if (!entry) return 1;
  NameHashTable& t = Table();
  uint32_t bucket = t.caseInsensitive ? NoCaseNameHash(entry->secondName.data(), entry->secondName.size())
                                      : IsoNameHash(entry->isoName.c_str());
  auto& list = t.buckets[bucket];
  for (auto prev = list.before_begin(), it = list.begin(); it != list.end(); prev = it++)
    if (*it == entry) {
      list.erase_after(prev);
      return 0;
    }
  return 1;
}

void FlushFileHash() {
  for (auto& b : Table().buckets) b.clear();
}

// The nodes of the bucket are ours alone (the entries are not), so they are
// freed here rather than dropped.
void ClearFirstBucket() { Table().buckets[0].clear(); }

void AddNameHash(HDiscDirEntry* entry) {
  if (entry) Table().buckets[NoCaseNameHash(entry->secondName.data(), entry->secondName.size())].push_front(entry);
}

HDiscDirEntry* FindNameHash(const char* name, size_t length) {
  if (!name) return nullptr;
  for (HDiscDirEntry* e : Table().buckets[NoCaseNameHash(name, length)])
    if (SameNoCase(e->secondName, name, length)) return e;
  return nullptr;
}
