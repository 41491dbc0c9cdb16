// Grid glyph data of any length: registered only when it is whole glyphs of
// the slot's cell, and every code then draws from inside the data. The
// target holds one buffer and registers it again for every input (the
// manager keeps what it loads for the whole run, as the program loads once).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/src/HGridFontManager.h"

namespace {
class NullExport : public HPointExport {
 public:
  void PutPoint(int32_t, int32_t, bool) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  auto& gm = HGridFontManager::Instance();
  const int32_t lang = data[0] % HGridFontManager::kLanguages;
  const uint16_t code = static_cast<uint16_t>(data[1] << 8 | data[2]);
  static std::vector<uint8_t> glyphs;
  const int32_t count = gm.GridGlyphCount(lang, 1, size - 3);
  if (count == 0) return 0;
  // The entry as it was, so that a later input of another length starts from it.
  const HGridFontManager::Entry before = gm.GetEntry(lang, 1);
  glyphs.assign(data + 3, data + size);
  gm.RegisterGridData(lang, 1, glyphs.data(), count);
  std::unique_ptr<HGridFontDriver> d(gm.CreateGridDriver(lang, 1));
  if (d) {
    NullExport sink;
    HFontGlyphGrids g;
    d->GetGlyph(g, d->GetGlyphIndex(code));
    d->DrawGlyph(&sink, 0, 0, g, 0, 0, 0, 0);
  }
  gm.RegisterGridData(lang, 1, before.data, before.glyphCount);
  return 0;
}
