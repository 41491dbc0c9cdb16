// Font files as the font library finds them on media and in font folders,
// through the drivers that read them: byte 0 picks the kind (0 TrueType or
// OpenType, 1 PCF, 2 BDF, 3 Type 1 through the Type 1 driver's folder); the
// rest is the file. The metrics are asked for and a few glyphs of each
// script are taken and drawn, at two sizes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/FuzzRoot.h"
#include "zivudid/framework/simulator/HFontGlyphGrids.h"
#include "graphics/src/HFreeTypeFontDriver.h"
#include "graphics/src/HPfbFontDriver.h"
#include "zivudid/framework/commontool/HPointExport.h"

namespace {
class CountSink : public HPointExport {
 public:
  void PutPoint(int32_t, int32_t, bool) override { ++points; }
  int64_t points = 0;
};

void Exercise(HFontDriver& driver) {
  CountSink sink;
  driver.GetLineHeight();
  driver.GetAscent();
  driver.GetDescent();
  driver.GetUnderlinePosition();
  driver.GetUnderlineThickness();
  for (uint16_t code : {uint16_t('A'), uint16_t('g'), uint16_t(0xE9), uint16_t(0x20AC), uint16_t(0xB0A1)}) {
    HFontGlyphGrids glyph;
    driver.GetGlyph(glyph, driver.GetGlyphIndex(code));
    driver.DrawGlyph(&sink, 0, 0, glyph, 0, 0, 0, 0);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const int kind = data[0] % 4;
  static const char* const kNames[] = {"font.ttf", "font.pcf", "font.bdf", "PfbTimesEu_Regular.pfb"};
  FuzzWriteFile(std::string("D/fonts/") + kNames[kind], data + 1, size - 1);
  const std::string folder = FuzzDriveRoot() + "/D/fonts/";
  const std::string path = folder + kNames[kind];
  if (kind == 3) {
    HPfbFontDriver driver(folder.c_str(), 14, 1);
    Exercise(driver);
    return 0;
  }
  HFreeTypeFontDriver driver(path.c_str(), 14);
  if (!driver.IsValid()) return 0;
  Exercise(driver);
  driver.SetSize(9, 9);
  Exercise(driver);
  return 0;
}
