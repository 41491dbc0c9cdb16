/*
 * Keeps bitmap glyph data in a table by language and cell-size slot and builds grid drivers from
 * it. The constructor sets the cell sizes and the built-in 7x14 data; LoadGridDataFile passes
 * further data through LoadGridDataBytes to RegisterGridData. A driver is given its entry's
 * pointer and count when it is made, so data has to be registered first.
 */
#include "graphics/src/HGridFontManager.h"

#include <algorithm>

#include "zivudid/peripheral/file/HFile.h"

namespace {
#include "graphics/src/HGridFontData.inc"

// Indexed by language number, so the order must match what LanguageOfFace returns.
const HGridIndexFunc kIndexFuncs[HGridFontManager::kLanguages] = {
    GetGridIndexSingleByte, GetGridIndexSingleByte, GetGridIndexGB2312, GetGridIndexJIS, GetGridIndexSingleByte};
const int32_t kNarrowWidths[4] = {6, 7, 8, 16};
const int32_t kWideWidths[4] = {12, 14, 16, 32};
const int32_t kHeights[4] = {12, 14, 16, 32};
}  // namespace

HGridFontManager& HGridFontManager::Instance() {
  static HGridFontManager manager;
  return manager;
}

HGridFontManager::HGridFontManager() {
  for (int32_t l = 0; l < kLanguages; ++l) {
    bool wide = l == 2 || l == 3;
    for (int32_t s = 0; s < kSlots; ++s) {
      int32_t largest = wide ? 65535 : 255;
      m_table[l][s] = Entry{nullptr, largest, wide ? kWideWidths[s] : kNarrowWidths[s], kHeights[s], largest};
    }
  }
  m_table[0][1].data = kGridEnglish7x14;
  m_table[1][1].data = kGridRussian7x14;
  m_table[4][1].data = kGridPolish7x14;
}

void HGridFontManager::RegisterGridData(int32_t language, int32_t slot, const uint8_t* data, int32_t glyphCount) {
  if (language < 0 || language >= kLanguages || slot < 0 || slot >= kSlots) return;
  Entry& e = m_table[language][slot];
  e.data = data;
  // A negative count means the full code range; a larger one is cut to it, so 300 in a 255-code
  // slot becomes 255.
  e.glyphCount = glyphCount < 0 ? e.largestCode : std::min(glyphCount, e.largestCode);
}

HGridFontDriver* HGridFontManager::CreateGridDriver(int32_t language, int32_t slot) const {
  if (language < 0 || language >= kLanguages || slot < 0 || slot >= kSlots) return nullptr;
  const Entry& e = m_table[language][slot];
  // A Chinese or Japanese face gets null here until its glyphs are registered.
  if (!e.data || !kIndexFuncs[language]) return nullptr;
  return new HGridFontDriver(kIndexFuncs[language], e.data, e.glyphCount, e.cellWidth, e.cellHeight);
}

int32_t HGridFontManager::LanguageOfFace(const std::string& face) {
  if (face == "GRID_SIM_CHINESE") return 2;
  if (face == "GRID_JAPANESE") return 3;
  if (face == "GRID_RUSSIAN") return 1;
  if (face == "GRID_POLAND") return 4;
  return 0;
}

HFontDriver* HGridFontManager::CreateDriver(HFontAttribute attribute, FontLibParam) {
  return CreateGridDriver(LanguageOfFace(attribute.face), 1);
}

int32_t HGridFontManager::GridGlyphCount(int32_t language, int32_t slot, size_t bytes) const {
  if (language < 0 || language >= kLanguages || slot < 0 || slot >= kSlots) return 0;
  const Entry& e = m_table[language][slot];
  // Rows are padded to whole bytes: a 14x14 cell takes 2 * 14 = 28 bytes, so 2800 bytes give 100
  // glyphs and 2801 give 0.
  size_t glyphBytes = static_cast<size_t>((e.cellWidth + 7) / 8) * e.cellHeight;
  if (glyphBytes == 0 || bytes == 0 || bytes % glyphBytes != 0 || bytes / glyphBytes > static_cast<size_t>(e.largestCode))
    return 0;
  return static_cast<int32_t>(bytes / glyphBytes);
}

bool HGridFontManager::LoadGridDataBytes(int32_t language, int32_t slot, std::vector<uint8_t> bytes) {
  int32_t count = GridGlyphCount(language, slot, bytes.size());
  if (count == 0) return false;
  // Moving a vector keeps its heap buffer, so pointers registered earlier stay valid when m_owned
  // grows. Replaced data is kept too, as existing drivers were given its address.
  m_owned.push_back(std::move(bytes));
  RegisterGridData(language, slot, m_owned.back().data(), count);
  return true;
}

bool HGridFontManager::LoadGridDataFile(int32_t language, int32_t slot, const char* path) {
  if (!path || !*path) return false;
  HFile file;
  if (!file.Open(path, 0)) return false;
  int64_t size = file.GetSize();
  // The 16 MiB cap also keeps the size within the int32_t passed to Read.
  if (size <= 0 || size > (16 << 20)) {
    file.Close();
    return false;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  int32_t got = file.Read(bytes.data(), static_cast<int32_t>(size));
  file.Close();
  if (got != size) return false;
  return LoadGridDataBytes(language, slot, std::move(bytes));
}
