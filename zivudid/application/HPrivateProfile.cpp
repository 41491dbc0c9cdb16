/*
 * Reads and writes one INI value per call, loading the file anew each time. The number readers and
 * writers are thin layers that convert through a small text buffer and go through ReadProfileText
 * and WriteProfileText. Reading uses the INI parser, while writing edits the file's lines itself,
 * so other lines, comments included, keep their text and order.
 */
#include "zivudid/application/HPrivateProfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "zivudid/framework/commontool/HIniProfile.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HWinFile.h"

namespace {

// Only the first name is trimmed, so it must be the one from the file; a caller's name with blanks
// at its ends never matches. Case is ignored on both sides.
bool SameName(const std::string& a, const std::string& b) { return ToUpperString(TrimString(a)) == ToUpperString(b); }

// The section name of a "[name]" line, or false.
bool SectionOf(const std::string& line, std::string& name) {
  // Blanks around the brackets are dropped but those inside are kept for SameName to trim. A line
  // with text after the bracket, such as "[A] x", is not a section.
  const std::string t = TrimString(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  name = t.substr(1, t.size() - 2);
  return true;
}

}  // namespace

size_t ReadProfileText(const char* section, const char* key, const char* fallback, char* out, size_t capacity,
                       const char* file) {
  if (!out || capacity == 0) return 0;
  HIniProfile ini;
  const char* value = section && key && file && ini.Load(file) ? ini.GetValue(section, key) : nullptr;
  if (!value) value = fallback ? fallback : "";
  // With capacity 4 the value "12345" is copied as "123" plus the terminator, and the answer is 3.
  // The value may point into ini, so it is copied before ini goes out of scope.
  const size_t n = strnlen(value, capacity - 1);
  std::memcpy(out, value, n);
  out[n] = '\0';
  return n;
}

bool WriteProfileText(const char* section, const char* key, const char* value, const char* file) {
  if (!section || !key || !value || !file) return false;
  std::string host;
  if (!HHostPath::ToHost(file, host)) return false;
  std::vector<std::string> lines;
  {
    std::ifstream in(host);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
  }
  const std::string entry = std::string(key) + "=" + value;
  bool inSection = false, done = false;
  size_t sectionEnd = std::string::npos;  // the line after the section's last entry
  for (size_t i = 0; i < lines.size() && !done; ++i) {
    std::string name;
    if (SectionOf(lines[i], name)) {
      // Only the first section of that name is searched; the next header ends the search.
      if (inSection) break;
      inSection = SameName(name, section);
      if (inSection) sectionEnd = i + 1;
      continue;
    }
    if (!inSection) continue;
    const size_t eq = lines[i].find('=');
    if (eq != std::string::npos && SameName(lines[i].substr(0, eq), key)) {
      lines[i] = entry;
      done = true;
    } else if (!TrimString(lines[i]).empty()) {
      // Blank lines do not move the mark. For "[A]", "x=1", "", "[B]" it stays at 2, so a new key
      // of A lands right after x=1 and the blank line still separates the sections.
      sectionEnd = i + 1;
    }
  }
  if (!done) {
    if (sectionEnd != std::string::npos) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), entry);
    } else {
      lines.push_back(std::string("[") + section + "]");
      lines.push_back(entry);
    }
  }
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";

  const std::string temp = host + ".new";
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  // A short write counts as failure, and the data is flushed to disk before the new file takes the
  // old one's name.
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
  close(fd);
  if (!written || ReplaceHostFile(temp, host) != FILE_ERR_NONE) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

float ReadProfileFloat(const char* section, const char* key, float fallback, const char* file) {
  char text[64] = {};
  // The empty default makes a missing value answer 0 bytes, which selects the caller's fallback;
  // an empty value in the file does the same.
  if (ReadProfileText(section, key, "", text, sizeof text, file) == 0) return fallback;
  return static_cast<float>(std::atof(text));
}

int32_t ReadProfileInt(const char* section, const char* key, int32_t fallback, const char* file) {
  char text[64] = {};
  if (ReadProfileText(section, key, "", text, sizeof text, file) == 0) return fallback;
  return std::atoi(text);
}

void WriteProfileFloat(const char* section, const char* key, float value, const char* file) {
  char text[32] = {};
  std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  WriteProfileText(section, key, text, file);
}

int32_t WriteProfileInt(const char* section, const char* key, int32_t value, const char* file) {
  char text[16] = {};
  // The longest result, -2147483648, takes 11 characters and the terminator, so 16 bytes are
  // enough.
  std::snprintf(text, sizeof text, "%i", value);
  return WriteProfileText(section, key, text, file) ? 1 : 0;
}
