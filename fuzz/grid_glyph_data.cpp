// Grid glyph data of any length: registered only when it is whole glyphs, and
// every code then draws from inside the data.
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
  if (size < 2) return 0;
  auto& gm = HGridFontManager::Instance();
  int lang = data[0] % HGridFontManager::kLanguages;
  uint16_t code = static_cast<uint16_t>(data[1] << 8 | (size > 2 ? data[2] : 0));
  if (!gm.LoadGridDataBytes(lang, 1, std::vector<uint8_t>(data + 2, data + size))) return 0;
  std::unique_ptr<HGridFontDriver> d(gm.CreateGridDriver(lang, 1));
  if (!d) return 0;
  NullExport sink;
  HFontGlyphGrids g;
  d->GetGlyph(g, d->GetGlyphIndex(code));
  d->DrawGlyph(&sink, 0, 0, g, 0, 0, 0, 0);
  return 0;
}
