/*
 * Converts the table of frame counts per kind and area to and from short text lines, and moves
 * that text through a file. Reading loads the whole file, deletes it, then parses line by line
 * into a table reset to -1; one bad line fails the whole read. Writing commits the safe file only
 * once all of the text has gone in.
 */
#include "zivudid/component/imaging/cine/HCinePageCounts.h"

#include <cstring>
#include <vector>

#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HSafeFile.h"

namespace HCinePageCounts {

namespace {

// Indexed by Row, so the order must follow the enum: kM is written as BMCM and kVolume as 4D.
constexpr const char* kKeys[kRows] = {"BC", "ECG", "BMCM", "AM", "PW", "CW", "4D"};
// Longest file taken in: seven keys by four areas of short lines leave
// plenty of room; anything larger is not a page file.
constexpr int64_t kMaxFileBytes = 64 * 1024;

// Takes one line without its LF. "PW2=30" has a key length of 3, area digit 2 and key "PW" (row
// 4), so 30 goes to table[4][2]. A repeated key and area overwrites the earlier count.
bool ParseLine(const char* p, size_t n, Table& table) {
  if (n > 0 && p[n - 1] == '\r') --n;
  const char* eq = static_cast<const char*>(std::memchr(p, '=', n));
  if (!eq) return false;
  const size_t keyLength = static_cast<size_t>(eq - p);
  if (keyLength < 2 || keyLength > 7) return false;
  const char digit = p[keyLength - 1];
  if (digit < '0' || digit >= '0' + kAreas) return false;
  int32_t row = -1;
  for (int32_t r = 0; r < kRows; ++r)
    if (std::strlen(kKeys[r]) == keyLength - 1 && std::memcmp(kKeys[r], p, keyLength - 1) == 0) row = r;
  if (row < 0) return false;
  // A plain decimal count: digits only, within 32 bits, above 0.
  const char* v = eq + 1;
  const char* end = p + n;
  if (v == end) return false;
  int64_t value = 0;
  for (; v < end; ++v) {
    if (*v < '0' || *v > '9') return false;
    value = value * 10 + (*v - '0');
    // Tested after every digit, so the 64-bit value cannot overflow however many digits follow.
    if (value > INT32_MAX) return false;
  }
  if (value <= 0) return false;
  table[static_cast<size_t>(row)][static_cast<size_t>(digit - '0')] = static_cast<int32_t>(value);
  return true;
}

}  // namespace

Table Empty() {
  Table t;
  for (auto& row : t) row.fill(-1);
  return t;
}

std::string PathIn(const std::string& folder) {
  std::string path = folder;
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path + kFileName;
}

std::string Format(const Table& table) {
  std::string text;
  for (int32_t r = 0; r < kRows; ++r)
    for (int32_t a = 0; a < kAreas; ++a) {
      const int32_t n = table[static_cast<size_t>(r)][static_cast<size_t>(a)];
      if (n > 0) text += std::string(kKeys[r]) + std::to_string(a) + "=" + std::to_string(n) + "\n";
    }
  return text;
}

bool Parse(const char* text, size_t size, Table& table) {
  table = Empty();
  size_t at = 0;
  while (at < size) {
    const char* nl = static_cast<const char*>(std::memchr(text + at, '\n', size - at));
    const size_t n = nl ? static_cast<size_t>(nl - (text + at)) : size - at;
    if (n > kMaxLine) return false;
    // An empty line (the end of the last one) says nothing.
    if (n > 0 && !(n == 1 && text[at] == '\r') && !ParseLine(text + at, n, table)) return false;
    // Steps over the line and its LF; after a last line without LF this gives size + 1, which ends
    // the loop as well.
    at += n + 1;
  }
  return true;
}

bool Write(const std::string& path, const Table& table) {
  const std::string text = Format(table);
  HSafeFile f;
  return f.Open(path.c_str()) && f.WriteAll(text.data(), static_cast<int64_t>(text.size())) && f.Commit();
}

bool ReadAndDelete(const std::string& path, Table& table) {
  table = Empty();
  HFile f;
  bool ok = f.Open(path.c_str(), HFile::MODE_READ);
  std::vector<char> text;
  if (ok) {
    const int64_t size = f.GetSize();
    ok = size >= 0 && size <= kMaxFileBytes;
    if (ok) {
      text.resize(static_cast<size_t>(size));
      ok = f.Read(text.data(), static_cast<int32_t>(size)) == static_cast<int32_t>(size);
    }
    f.Close();
  }
  // Comes after the close, since Windows may refuse to delete an open file. Its outcome is not
  // looked at: the result tells only of reading and parsing.
  HFsObj().DeleteFile(path.c_str());
  return ok && Parse(text.data(), text.size(), table);
}

}  // namespace HCinePageCounts
