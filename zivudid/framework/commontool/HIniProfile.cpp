#include "zivudid/framework/commontool/HIniProfile.h"

#include <cstdio>
#include <memory>

#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {

constexpr int64_t kBlock = 1024;

}  // namespace

std::string ToUpperString(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string TrimString(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && IsWhiteSpace(text[b])) ++b;
  while (e > b && IsWhiteSpace(text[e - 1])) --e;
  return text.substr(b, e - b);
}

bool HIniProfile::ReadLine(HFile& file, char* block, int64_t fileSize, int64_t& position, std::string& line) {
  line.clear();
  bool consumed = false;
  // A NUL ended the file before; the read-ahead would otherwise fetch the
  // block after it when the NUL lay on a block's first byte.
  if (position >= fileSize) return false;
  for (;;) {
    if (position % kBlock == 0) {
      // The last block is the remainder of the size; a whole number of
      // blocks leaves a last read of 0 bytes, which ends the file.
      int64_t left = fileSize - position;
      int32_t want = static_cast<int32_t>(left >= kBlock ? kBlock : (left > 0 ? left : 0));
      int32_t got = want > 0 ? file.Read(block, want) : 0;
      if (got != want) return false;
      if (want < kBlock) block[want] = '\0';
    }
    char c = block[position % kBlock];
    if (c == '\0') {
      // A NUL ends the file wherever it falls.
      position = fileSize;
      return consumed;
    }
    ++position;
    consumed = true;
    if (c == '\n') return true;
    if (c != '\r') line.push_back(c);
  }
}

bool HIniProfile::Load(const char* path) {
  if (!path) return false;
  std::string p = path;
  size_t slash = p.rfind('\\');
  std::string folder = slash == std::string::npos ? std::string() : p.substr(0, slash);
  std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  const bool relocate = name == kEnvConfigName;

  HFile file;
  if (!file.Open(relocate ? kEnvConfigPath : path, HFile::MODE_READ)) return false;
  int64_t size = file.GetSize();
  if (size < 0) {
    file.Close();
    return false;
  }
  std::unique_ptr<char[]> block(new (std::nothrow) char[kBlock + 1]);
  if (!block) {
    file.Close();
    return false;
  }
  m_sections.clear();
  int64_t position = 0;
  std::string line;
  Section* current = nullptr;
  while (ReadLine(file, block.get(), size, position, line)) {
    line = TrimString(line);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      if (close == std::string::npos) continue;
      m_sections.push_back({ToUpperString(TrimString(line.substr(1, close - 1))), {}});
      current = &m_sections.back();
      continue;
    }
    size_t eq = line.find('=');
    // An entry before any section line has nowhere to belong and is dropped.
    if (eq == std::string::npos || !current) continue;
    Entry e{ToUpperString(TrimString(line.substr(0, eq))), TrimString(line.substr(eq + 1))};
    if (relocate && e.value.size() >= 2 && e.value[0] == 'D' && e.value[1] == ':')
      e.value = folder + e.value.substr(2);
    current->entries.push_back(std::move(e));
  }
  file.Close();
  return true;
}

std::vector<std::string> HIniProfile::GetSections() const {
  std::vector<std::string> out;
  for (const Section& s : m_sections) out.push_back(s.name);
  return out;
}

std::vector<std::string> HIniProfile::GetKeys(const char* section) const {
  std::vector<std::string> out;
  if (!section) return out;
  std::string want = ToUpperString(section);
  for (const Section& s : m_sections)
    if (s.name == want)
      for (const Entry& e : s.entries) out.push_back(e.key);
  return out;
}

const char* HIniProfile::GetValue(const char* section, const char* key) const {
  if (!section || !key) return nullptr;
  std::string ws = ToUpperString(section), wk = ToUpperString(key);
  for (const Section& s : m_sections) {
    if (s.name != ws) continue;
    for (const Entry& e : s.entries)
      if (e.key == wk) return e.value.c_str();
  }
  return nullptr;
}

void HIniProfile::Dump() const {
  for (const Section& s : m_sections) {
    std::printf("\n[%s]:\n\n", s.name.c_str());
    for (const Entry& e : s.entries) std::printf("%s%s%s \n", e.key.c_str(), " = ", e.value.c_str());
  }
}
