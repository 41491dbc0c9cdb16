#pragma once
// The factory of the grid font drivers: five scripts (0 English, 1 Russian,
// 2 simplified Chinese, 3 Japanese, 4 Polish) in four cell sizes, of which
// only the 14-pixel slot is ever asked for. English, Russian and Polish come
// built in; the Chinese glyphs are registered at start-up from the grid
// glyph data file.
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/src/HFontManager.h"
#include "graphics/src/Hgridfont.h"

class HGridFontManager : public HFontManager {
 public:
  static constexpr int32_t kLanguages = 5;
  static constexpr int32_t kSlots = 4;

  static HGridFontManager& Instance();
  ~HGridFontManager() override = default;

  // data must stay valid for the whole run; glyphCount bounds what drivers
  // read (-1: the table's nominal count).
  void RegisterGridData(int32_t language, int32_t slot, const uint8_t* data, int32_t glyphCount = -1);
  HGridFontDriver* CreateGridDriver(int32_t language, int32_t slot) const;
  HFontDriver* CreateDriver(HFontAttribute attribute, FontLibParam key) override;

  static int32_t LanguageOfFace(const std::string& face);
  // How many whole glyphs of the slot's cell size bytes hold; 0 when they are
  // not whole glyphs, none, or more than the slot's codes.
  int32_t GridGlyphCount(int32_t language, int32_t slot, size_t bytes) const;
  // Reads a grid glyph data file (whole glyphs of the slot's cell size, one
  // after another) and registers it; the manager keeps the bytes. False when
  // the file is missing, empty, too large or not made of whole glyphs.
  bool LoadGridDataFile(int32_t language, int32_t slot, const char* path);
  bool LoadGridDataBytes(int32_t language, int32_t slot, std::vector<uint8_t> bytes);

  struct Entry {
    const uint8_t* data;
    int32_t largestCode;
    int32_t cellWidth;
    int32_t cellHeight;
    int32_t glyphCount;
  };
  const Entry& GetEntry(int32_t language, int32_t slot) const { return m_table[language][slot]; }

 private:
  HGridFontManager();
  Entry m_table[kLanguages][kSlots];
  std::vector<std::vector<uint8_t>> m_owned;
};
