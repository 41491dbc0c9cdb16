/*
 * Reads and edits INI text as a list of lines. Get and Set both load the whole file through
 * ReadLines and walk it with a flag that says whether the current line belongs to the wanted
 * section. Set then changes or inserts one line and writes everything back through HSafeFile,
 * where Commit has to come last. Nothing is kept between calls, so each one reads the file again.
 */
#include "zivudid/component/UpdateFrame/HPrivateProfile.h"

#include <vector>

#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HSafeFile.h"

namespace {

constexpr int64_t kMaxProfileFile = 1 << 20;

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

bool SameName(const std::string& a, const std::string& b) {
  const std::string x = Trim(a), y = Trim(b);
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(x[i])) != std::tolower(static_cast<unsigned char>(y[i]))) return false;
  return true;
}

// The file's lines without their line ends; false when it does not open.
bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  HFile f;
  if (!f.Open(path.c_str(), HFile::MODE_READ)) return false;
  const int64_t size = f.GetSize();
  if (size < 0 || size > kMaxProfileFile) {
    f.Close();
    return false;
  }
  std::string text(static_cast<size_t>(size), '\0');
  const int32_t got = size > 0 ? f.Read(text.data(), static_cast<int32_t>(size)) : 0;
  f.Close();
  if (got != size) return false;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return true;
}

bool IsSection(const std::string& line, std::string& name) {
  const std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return false;
  const size_t close = t.find(']');
  if (close == std::string::npos) return false;
  // Text after the closing bracket is ignored: "[Run] x" gives "Run".
  name = t.substr(1, close - 1);
  return true;
}

bool IsKey(const std::string& line, const std::string& key, std::string* value) {
  const std::string t = Trim(line);
  if (t.empty() || t[0] == ';') return false;
  // The first '=' splits the line, so "a=b=c" is key "a" with value "b=c".
  const size_t eq = t.find('=');
  if (eq == std::string::npos || !SameName(t.substr(0, eq), key)) return false;
  if (value) *value = Trim(t.substr(eq + 1));
  return true;
}

}  // namespace

namespace HPrivateProfile {

std::string Get(const std::string& path, const std::string& section, const std::string& key) {
  std::vector<std::string> lines;
  if (!ReadLines(path, lines)) return {};
  bool inside = false;
  for (const std::string& l : lines) {
    std::string name, value;
    if (IsSection(l, name)) {
      inside = SameName(name, section);
      continue;
    }
    // The first match wins, so a key written twice answers with its upper line.
    if (inside && IsKey(l, key, &value)) return value.substr(0, kMaxValue);
  }
  return {};
}

bool Set(const std::string& path, const std::string& section, const std::string& key, const std::string& value) {
  std::vector<std::string> lines;
  ReadLines(path, lines);
  const std::string entry = Trim(key) + "=" + value;
  bool inside = false, done = false;
  size_t sectionEnd = std::string::npos;
  for (size_t i = 0; i < lines.size() && !done; ++i) {
    std::string name;
    if (IsSection(lines[i], name)) {
      // The wanted section has ended. A new key goes into its first occurrence, which is also the
      // one Get reaches first.
      if (inside) break;
      inside = SameName(name, section);
      if (inside) sectionEnd = i + 1;
      continue;
    }
    if (!inside) continue;
    if (IsKey(lines[i], key, nullptr)) {
      lines[i] = entry;
      done = true;
    } else if (!Trim(lines[i]).empty()) {
      // Remembers the place after the last line that is not blank, so a new key lands before the
      // blank lines that separate two sections. With "[A]", "x=1", "", "[B]" the entry for A is
      // inserted at index 2.
      sectionEnd = i + 1;
    }
  }
  if (!done) {
    if (sectionEnd == std::string::npos) {
      lines.push_back("[" + Trim(section) + "]");
      lines.push_back(entry);
    } else {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), entry);
    }
  }
  std::string text;
  // ReadLines took the line ends off, so each line gets one back here.
  for (const std::string& l : lines) text += l + "\r\n";
  HSafeFile out;
  return out.Open(path.c_str()) && out.WriteAll(text.data(), static_cast<int64_t>(text.size())) && out.Commit();
}

}  // namespace HPrivateProfile
