#pragma once
// The font groups: each named group gives a narrow (one-byte characters) and
// a wide (two-byte characters) font request, read from the font-group file;
// groups the file does not define answer the grid-font defaults.
#include <cstdint>
#include <map>
#include <string>

#include "graphics/src/HFontManager.h"

class HFontConfig {
 public:
  static HFontConfig& Instance();
  void Clear() { m_groups.clear(); }
  // Reads the font-group file and adds its groups; a missing or empty file
  // changes nothing.
  void Load(const char* path);
  // Parses file contents (the same rules as Load).
  void LoadText(const std::string& bytes);
  void AddGroup(const std::string& name, HFontAttribute narrow, const HFontAttribute& wide);
  HFontAttribute GetEnglishFont(const std::string& name) const;
  HFontAttribute GetChineseFont(const std::string& name) const;
  bool HasGroup(const std::string& name) const { return m_groups.count(name) != 0; }
  size_t GroupCount() const { return m_groups.size() / 2; }

  static HFontAttribute NarrowDefault();
  static HFontAttribute WideDefault();
  // One group line; false when the line has no name.
  static bool ParseLine(const std::string& line, std::string& name, HFontAttribute& narrow, HFontAttribute& wide);

  static constexpr size_t kMaxLine = 255;

 private:
  HFontConfig() = default;
  std::multimap<std::string, HFontAttribute> m_groups;
};
