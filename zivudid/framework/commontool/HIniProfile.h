#pragma once
// Reader of INI-style text files: sections of key=value lines, names compared
// in upper case, values kept as written. It never writes files.
#include <cstdint>
#include <string>
#include <vector>

class HFile;

class HIniProfile {
 public:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };

  // The installation folder from which the environment configuration is
  // always read, whatever folder the caller names.
  static constexpr const char* kEnvConfigName = "envconfig.ini";
  static constexpr const char* kEnvConfigPath = "C:\\Corbanite\\app\\exe\\envconfig.ini";

  virtual ~HIniProfile() = default;
  // False when the file cannot be opened; the previous content then stays.
  virtual bool Load(const char* path);

  std::vector<std::string> GetSections() const;
  // Every section and entry as read, in file order, repeats included.
  const std::vector<Section>& GetSectionList() const { return m_sections; }
  std::vector<std::string> GetKeys(const char* section) const;
  // The first entry of that key among the sections of that name, or null.
  const char* GetValue(const char* section, const char* key) const;
  void Dump() const;

  static bool ReadLine(HFile& file, char* block, int64_t fileSize, int64_t& position, std::string& line);

 private:
  std::vector<Section> m_sections;
};

std::string ToUpperString(const std::string& text);
std::string TrimString(const std::string& text);
