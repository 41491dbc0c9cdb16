#pragma once
// Driver set-up files (INF): the reader the printer installation needs, and
// the description of a printer driver's files that an install section
// gives. A file is sections of lines, each "key = field, field" or fields
// alone; ';' starts a comment outside quotes, %name% stands for the
// [Strings] section's text. Section and key names match in any case.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class HInfFile {
 public:
  struct Line {
    std::string key;
    std::vector<std::string> fields;
  };
  // The file (a system path); false when it cannot be read or is no text
  // of a sensible size.
  bool Open(const std::string& path);
  // Another file's sections added after this one's.
  bool Append(const std::string& path);
  // The lines of the section; null when it has none.
  const std::vector<Line>* Lines(const std::string& section) const;
  bool HasLines(const std::string& section) const { return Lines(section) != nullptr; }
  // The first line of that key in the section, or null.
  const Line* Find(const std::string& section, const std::string& key) const;
  // The folder the first file lies in, with its backslash.
  const std::string& Folder() const { return m_folder; }

 private:
  struct Section {
    std::string name;
    std::vector<Line> lines;
  };
  bool Read(const std::string& path);
  std::string Expand(const std::string& text) const;
  std::vector<Section> m_sections;
  std::string m_folder;
};

// Texts in blocks, handed out by index.
class PrnStringArray {
 public:
  int32_t Add(const std::string& text);
  const std::string& At(int32_t index) const { return m_texts.at(static_cast<size_t>(index)); }
  int32_t StrCnt() const { return static_cast<int32_t>(m_texts.size()); }

 private:
  std::deque<std::string> m_texts;
};

// A printer driver's files as its install section names them; each takes
// its full path once the file is copied.
struct PrnDriverFiles {
  // Still to be matched to a copied file.
  enum : uint32_t { kDriverPath = 1, kDataFile = 2, kConfigFile = 4, kHelpFile = 8 };
  uint32_t version = 3;
  std::string name;
  std::string driverPath, dataFile, configFile, helpFile;
  // The other copied files, each ended by a NUL, the list by another.
  std::string dependentFiles;
  std::string monitorName, monitorDll;
  std::string processorName, processorDll;
  std::string manufacturer, provider, hardwareId;
  std::string driverDirectory, colourDirectory;
  PrnStringArray colourProfiles;
  uint32_t pending = 0xFF;

  // A copied (or renamed) file's target path: a colour profile, one of the
  // four main files (several may name it) or a dependent file.
  void AddCopiedFile(const std::string& path);
};

// The driver files of an install section (decorated ".ntx86", else ".nt",
// else as it is), read from its data section (or the INF files its Include
// names) and then from itself; what stays missing takes the section's
// name (driver and data file) or the driver's (config file). False, with
// the step's name, when the INF cannot give them.
bool GetPrnDrvInfo6(HInfFile& inf, const std::string& section, PrnDriverFiles& files, std::string& failedStep);
