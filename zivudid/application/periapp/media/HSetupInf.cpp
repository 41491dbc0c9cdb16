/*
 * Parses set-up files into sections of keyed lines and works out from them which files make up a
 * printer driver. Open and Append both go through Read, which first splits the whole text into
 * lines and then replaces the %tokens% in a second pass. GetPrnDrvInfo6 chooses the install
 * section, follows its DataSection and Include lines and fills PrnDriverFiles with bare names.
 * AddCopiedFile later swaps those names for full paths, so the names must be filled in before the
 * first copied file is reported.
 */
#include "zivudid/application/periapp/media/HSetupInf.h"

#include <strings.h>

#include <algorithm>

#include "zivudid/peripheral/file/HFile.h"

namespace {

// A set-up file is a text of some kilobytes; more is no driver's.
constexpr int64_t kMaxInfBytes = 1024 * 1024;
// In bytes; longer fields are cut, once after splitting and again after the tokens are expanded.
constexpr size_t kMaxField = 255;

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::string InfTrim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The line without its comment, its fields split at commas outside quotes,
// quotes removed.
std::vector<std::string> SplitFields(const std::string& text) {
  // Starting with one empty field means the result is never an empty vector, so Read may call
  // front() on it. The text a,,"b,c" gives three fields: a, an empty one and b,c.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  // Trimming comes after the quotes are gone, so blanks just inside the quotes are lost too.
  for (std::string& f : fields) f = InfTrim(f).substr(0, kMaxField);
  return fields;
}

std::string WithoutComment(const std::string& line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == ';' && !quoted) return line.substr(0, i);
  }
  return line;
}

}  // namespace

// The folder is set here and not in Append, so included files are looked for beside the first
// file. "C:\x\a.inf" gives "C:\x\"; a path without a backslash gives an empty folder.
bool HInfFile::Open(const std::string& path) {
  m_sections.clear();
  const size_t cut = path.rfind('\\');
  m_folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  return Read(path);
}

bool HInfFile::Append(const std::string& path) { return Read(path); }

// The failing returns all come before m_sections is touched, so a failed Append leaves the earlier
// sections as they were.
bool HInfFile::Read(const std::string& path) {
  HFile file;
  if (!file.Open(path.c_str(), HFile::MODE_READ)) return false;
  const int64_t size = file.GetSize();
  if (size <= 0 || size > kMaxInfBytes) return false;
  std::string text(static_cast<size_t>(size), '\0');
  if (file.Read(text.data(), static_cast<int32_t>(size)) != size) return false;
  // A NUL byte means the file is not plain 8-bit text; UTF-16 text with ASCII letters is turned
  // away here as well.
  if (text.find('\0') != std::string::npos) return false;
  // What earlier files gave is expanded already.
  std::vector<size_t> before;
  for (const Section& s : m_sections) before.push_back(s.lines.size());
  Section* current = nullptr;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = InfTrim(WithoutComment(text.substr(at, end - at)));
    at = end + 1;
    if (line.empty()) continue;
    if (line.front() == '[') {
      const size_t close = line.find(']');
      const std::string name = InfTrim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      auto it =
          std::find_if(m_sections.begin(), m_sections.end(), [&](const Section& s) { return SameName(s.name, name); });
      if (it == m_sections.end()) {
        // push_back may move the sections, so current is taken again right after it and never kept
        // across it.
        m_sections.push_back({name, {}});
        current = &m_sections.back();
      } else {
        // A section that appears again, in this file or an appended one, goes on collecting lines
        // under its first entry.
        current = &*it;
      }
      continue;
    }
    // Lines ahead of the first section header belong nowhere and are dropped.
    if (!current) continue;
    Line l;
    // The key ends at the first '=' outside quotes.
    size_t eq = std::string::npos;
    bool quoted = false;
    for (size_t i = 0; i < line.size() && eq == std::string::npos; ++i) {
      if (line[i] == '"') quoted = !quoted;
      if (line[i] == '=' && !quoted) eq = i;
    }
    if (eq != std::string::npos) {
      l.key = SplitFields(line.substr(0, eq)).front();
      l.fields = SplitFields(line.substr(eq + 1));
    } else {
      l.fields = SplitFields(line);
    }
    current->lines.push_back(std::move(l));
  }
  // The string tokens are put in once the whole file is read.
  for (size_t i = 0; i < m_sections.size(); ++i) {
    Section& s = m_sections[i];
    // The strings stay as written, so a token inside a string's own text is not expanded further.
    if (SameName(s.name, "Strings")) continue;
    // Only lines added by this read are expanded: a section that had 3 lines and gained 2 starts
    // at index 3, a new section at 0. Expanding a line twice could turn a "%" produced by "%%"
    // into part of a token.
    for (size_t n = i < before.size() ? before[i] : 0; n < s.lines.size(); ++n) {
      Line& l = s.lines[n];
      l.key = Expand(l.key);
      for (std::string& f : l.fields) f = Expand(f).substr(0, kMaxField);
    }
  }
  return true;
}

// Replaces each %name% by the first field of that key in [Strings]. With Abc = "Name", "%Abc% 5"
// becomes "Name 5"; "%%" becomes "%", an unknown token keeps its percent signs, and a lone "%" is
// copied with the rest of the text. When appended files repeat a key, the string read first wins.
std::string HInfFile::Expand(const std::string& text) const {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t open = text.find('%', at);
    const size_t close = open == std::string::npos ? open : text.find('%', open + 1);
    if (close == std::string::npos) {
      out += text.substr(at);
      break;
    }
    out += text.substr(at, open - at);
    const std::string token = text.substr(open + 1, close - open - 1);
    const Line* value = token.empty() ? nullptr : Find("Strings", token);
    if (token.empty())
      out += '%';
    else
      out += value && !value->fields.empty() ? value->fields[0] : text.substr(open, close - open + 1);
    at = close + 1;
  }
  return out;
}

// A section with a header but no lines counts as absent. The pointer leads into m_sections, so it
// must not be used after an Append.
const std::vector<HInfFile::Line>* HInfFile::Lines(const std::string& section) const {
  for (const Section& s : m_sections)
    if (SameName(s.name, section)) return s.lines.empty() ? nullptr : &s.lines;
  return nullptr;
}

const HInfFile::Line* HInfFile::Find(const std::string& section, const std::string& key) const {
  const std::vector<Line>* lines = Lines(section);
  if (!lines) return nullptr;
  for (const Line& l : *lines)
    if (SameName(l.key, key)) return &l;
  return nullptr;
}

int32_t PrnStringArray::Add(const std::string& text) {
  m_texts.push_back(text);
  return StrCnt() - 1;
}

// Sorts one copied path by folder, the colour folder first; a path under neither folder is
// ignored. Main files are recognised by the end of the path: with "3\abc.dll" left after the
// driver folder and "abc.dll" wanted, from is 2 and the character before it is a backslash, so it
// matches, while "xabc.dll" does not.
void PrnDriverFiles::AddCopiedFile(const std::string& path) {
  const auto under = [&path](const std::string& folder) {
    return !folder.empty() && path.size() > folder.size() &&
           strncasecmp(path.c_str(), folder.c_str(), folder.size()) == 0;
  };
  if (under(colourDirectory)) {
    colourProfiles.Add(path);
    return;
  }
  if (!under(driverDirectory)) return;
  const std::string rest = path.substr(driverDirectory.size());
  struct Slot {
    uint32_t bit;
    std::string* value;
  } slots[] = {{kDriverPath, &driverPath}, {kDataFile, &dataFile}, {kConfigFile, &configFile}, {kHelpFile, &helpFile}};
  bool matched = false;
  for (Slot& s : slots) {
    if (!(pending & s.bit) || s.value->empty() || s.value->size() > rest.size()) continue;
    const size_t from = rest.size() - s.value->size();
    if (strcasecmp(rest.c_str() + from, s.value->c_str()) != 0) continue;
    if (from != 0 && rest[from - 1] != '\\') continue;
    *s.value = path;
    pending &= ~s.bit;
    // The loop goes on after a match, because the driver and config file may carry the same name
    // and one copy then fills both.
    matched = true;
  }
  if (matched) return;
  dependentFiles += path;
  // std::string keeps one more NUL behind its contents, which closes the list.
  dependentFiles += '\0';
}

namespace {

// The keys still wanted, read from one section; a monitor or processor
// value without its comma does not count.
void ReadWantedKeys(const HInfFile& inf, const std::string& section, PrnDriverFiles& files, uint32_t& wanted) {
  struct Key {
    uint32_t bit;
    const char* name;
    std::string* value;
    std::string* second;
  } keys[] = {{1, "DriverFile", &files.driverPath, nullptr},
              {2, "DataFile", &files.dataFile, nullptr},
              {4, "ConfigFile", &files.configFile, nullptr},
              {8, "HelpFile", &files.helpFile, nullptr},
              {0x10, "LanguageMonitor", &files.monitorName, &files.monitorDll},
              {0x20, "PrintProcessor", &files.processorName, &files.processorDll}};
  for (const Key& k : keys) {
    if (!(wanted & k.bit)) continue;
    const HInfFile::Line* line = inf.Find(section, k.name);
    if (!line || line->fields.empty()) continue;
    if (k.second) {
      // "name,file": the line's two fields.
      if (line->fields.size() < 2) continue;
      *k.value = line->fields[0];
      *k.second = line->fields[1];
    } else {
      *k.value = line->fields[0];
    }
    // A bit is cleared once its key is read, so the section read first wins; a later section only
    // fills what is still missing.
    wanted &= ~k.bit;
  }
}

}  // namespace

bool GetPrnDrvInfo6(HInfFile& inf, const std::string& section, PrnDriverFiles& files, std::string& failedStep) {
  std::string install = section + ".ntx86";
  if (!inf.HasLines(install)) install = section + ".nt";
  if (!inf.HasLines(install)) install = section;
  uint32_t wanted = 0x3F;
  if (const HInfFile::Line* data = inf.Find(install, "DataSection")) {
    if (data->fields.empty() || data->fields[0].empty()) {
      failedStep = "SetupGetStringField";
      return false;
    }
    // Copied, because Append below may move the lines that data points into.
    const std::string dataSection = data->fields[0];
    if (!inf.HasLines(dataSection)) {
      const HInfFile::Line* include = inf.Find(install, "Include");
      if (!include) {
        failedStep = "Search Include Section";
        return false;
      }
      // Appending moves the sections the line lies in: its names are copied first.
      const std::vector<std::string> names = include->fields;
      // The names are appended last to first. For "a.inf,b.inf" the lines of b.inf come ahead of
      // those of a.inf, and Find gives b.inf's where both have the same key in a section.
      for (auto it = names.rbegin(); it != names.rend(); ++it) {
        // An included file is one of the INF's own folder, a plain name.
        if (it->empty() || it->find_first_of("\\/:") != std::string::npos || !inf.Append(inf.Folder() + *it)) {
          failedStep = "SetupOpenAppendInfFile";
          return false;
        }
      }
    }
    ReadWantedKeys(inf, dataSection, files, wanted);
  }
  ReadWantedKeys(inf, install, files, wanted);
  // The driver's default must be set before the config file's, which copies it. A section "ABC"
  // that names no files gives "ABC" for driver, data and config file, while the help file stays
  // empty.
  if (files.driverPath.empty()) files.driverPath = section;
  if (files.dataFile.empty()) files.dataFile = section;
  if (files.configFile.empty()) files.configFile = files.driverPath;
  return true;
}
