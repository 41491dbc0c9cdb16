/*
 * Reads and changes single settings by loading the whole file as lines and locating the section
 * and key among them. Both public functions share the same reader and search, so a value is read
 * from the very line that a write would replace. Writing edits the list of lines, joins it again
 * and hands the text to a replacing writer. Nothing is cached between calls, so each call sees the
 * file as it is on disk.
 */
#include "zivudid/framework/commontool/HPrivateProfile.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

// Settings files are small; a larger one is not read as one.
constexpr int64_t kMaxProfileBytes = 1 << 20;

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// Folds only the ASCII letters A to Z; other bytes, such as those of accented letters, must match
// exactly.
bool SameName(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The file's lines; false when it exists but cannot be read. A missing file
// has no lines.
bool ReadLines(const char* path, std::vector<std::string>& lines, bool& exists) {
  lines.clear();
  HFsObj fs;
  exists = fs.IsFileExist(path);
  if (!exists) return true;
  HFile f;
  if (!f.Open(path, HFile::MODE_READ)) return false;
  int64_t size = f.GetSize();
  // The limit also keeps the size within the 32-bit length that Read takes.
  if (size < 0 || size > kMaxProfileBytes) return false;
  std::string text(static_cast<size_t>(size), '\0');
  if (size > 0 && f.Read(text.data(), static_cast<int32_t>(size)) != size) return false;
  size_t from = 0;
  while (from < text.size()) {
    size_t at = text.find('\n', from);
    // The last line may lack a line break. A text that ends in one yields no extra empty line.
    if (at == std::string::npos) at = text.size();
    std::string line = text.substr(from, at - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    from = at + 1;
  }
  return true;
}

bool IsSectionLine(const std::string& line, std::string& name) {
  std::string t = Trim(line);
  if (t.size() < 2 || t[0] != '[') return false;
  size_t close = t.find(']');
  if (close == std::string::npos) return false;
  // Text after the first closing bracket is ignored: "[ Main ] x" names the section "Main".
  name = Trim(t.substr(1, close - 1));
  return true;
}

bool IsKeyLine(const std::string& line, std::string& key, std::string& value) {
  std::string t = Trim(line);
  if (t.empty() || t[0] == ';' || t[0] == '#') return false;
  // The first equals sign divides the line, so "a=b=c" has the key "a" and the value "b=c".
  size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  key = Trim(t.substr(0, eq));
  value = Trim(t.substr(eq + 1));
  return true;
}

// The line of the key inside the section, and where the section ends (the
// place to add a key); section = -1 when the section is missing.
struct Place {
  int32_t section = -1;
  int32_t key = -1;
  int32_t end = -1;
};

Place Find(const std::vector<std::string>& lines, const char* section, const char* key) {
  Place p;
  bool inside = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string name, k, v;
    if (IsSectionLine(lines[i], name)) {
      // The search ends at the next section header, so only the first section of that name counts,
      // and within it the first matching key.
      if (inside) break;
      inside = SameName(name, section);
      if (inside) p.section = p.end = static_cast<int32_t>(i);
      continue;
    }
    if (!inside) continue;
    // Blank lines do not move the end. With "[A]", "x=1", a blank line and "[B]", end is 1 and a
    // new key goes in at index 2, ahead of the blank line.
    if (!Trim(lines[i]).empty()) p.end = static_cast<int32_t>(i);
    if (p.key < 0 && IsKeyLine(lines[i], k, v) && SameName(k, key)) p.key = static_cast<int32_t>(i);
  }
  return p;
}

}  // namespace

uint32_t GetPrivateProfileText(const char* section, const char* key, const char* defaultText, char* buffer,
                               uint32_t size, const char* path) {
  if (!buffer || size == 0) return 0;
  std::string value = defaultText ? defaultText : "";
  std::vector<std::string> lines;
  bool exists = false;
  if (section && key && path && ReadLines(path, lines, exists)) {
    Place p = Find(lines, section, key);
    std::string k;
    // A key with nothing after the equals sign gives an empty value here, not the default text.
    if (p.key >= 0) IsKeyLine(lines[static_cast<size_t>(p.key)], k, value);
  }
  // The test for size 0 above keeps this unsigned subtraction from wrapping. A size of 5 leaves
  // room for 4 characters and the NUL.
  size_t n = std::min<size_t>(value.size(), size - 1);
  std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  return static_cast<uint32_t>(n);
}

bool WritePrivateProfileText(const char* section, const char* key, const char* value, const char* path) {
  if (!section || !key || !path || !*section || !*key) return false;
  // One value is one line: a text that would make more lines is refused.
  for (const char* t : {section, key, value ? value : ""})
    if (std::strpbrk(t, "\r\n")) return false;
  // An equals sign in the key or a closing bracket in the section would end the name early, and
  // later searches would not find it.
  if (std::strchr(key, '=') || std::strchr(section, ']')) return false;
  std::vector<std::string> lines;
  bool exists = false;
  // Stopping here protects an existing file that could not be read from being replaced by one
  // holding only the new entry.
  if (!ReadLines(path, lines, exists)) return false;
  // A null value does not delete the key; it is stored as empty.
  std::string entry = std::string(key) + "=" + (value ? value : "");
  Place p = Find(lines, section, key);
  if (p.key >= 0) {
    lines[static_cast<size_t>(p.key)] = entry;
  } else if (p.section >= 0) {
    lines.insert(lines.begin() + p.end + 1, entry);
  } else {
    while (!lines.empty() && Trim(lines.back()).empty()) lines.pop_back();
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(entry);
  }
  std::string text;
  // Every line is written with CR LF, including those that were read with LF alone.
  for (const std::string& line : lines) text += line + "\r\n";
  HFsObj fs;
  if (!exists && !fs.MakeParentFolders(path)) return false;
  return WriteFileReplacing(path, [&](HFile& out) {
    int32_t n = static_cast<int32_t>(text.size());
    return out.Write(text.data(), n) == n;
  });
}
