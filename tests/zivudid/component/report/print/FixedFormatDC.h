#pragma once
// A measuring device with fixed metrics for the layout's tests, fuzz target
// and benchmark.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/src/HCharsetCodec.h"
#include "zivudid/component/report/print/HGlyphFormatDC.h"

namespace printtest {

// Device units are layout units (1200 dpi): one-byte characters are 100
// units wide, two-byte characters 200, every text 240 tall.
class FixedFormatDC : public HGlyphFormatDC {
 public:
  FixedFormatDC() { dpiX = dpiY = 1200; }
  bool Prepare() override { return ready; }
  bool SetFonts(const HFontAttribute& s, const HFontAttribute& d) override {
    if (record) fontsSet.push_back(s.face + "/" + d.face);
    return fontsOk;
  }
  bool SelectSingleByteFont() override {
    selected = 'S';
    return true;
  }
  bool SelectDoubleByteFont() override {
    selected = 'D';
    return true;
  }
  bool GetCharMetrics(int32_t& w, int32_t& h) override {
    w = 100;
    h = kHeight;
    return true;
  }
  bool GetTextExtent(const char* bytes, int32_t length, int32_t& w, int32_t& h) override {
    if (record) measured.push_back(std::string(1, selected) + ":" + std::string(bytes, static_cast<size_t>(length)));
    w = 0;
    const HCharsetCodec& c = *HCharsetCodecRegistry::Instance().GetCodec();
    // Only the bytes given count: a cut two-byte character is one byte wide.
    for (const char* p = bytes; p < bytes + length && *p;) {
      const int32_t n = std::min<int32_t>(c.CharLength(p), static_cast<int32_t>(bytes + length - p));
      w += n == 1 ? 100 : 200;
      p += n;
    }
    h = kHeight;
    return true;
  }
  static constexpr int32_t kHeight = 240;
  bool ready = true;
  // Whether fonts and measured texts are logged (tests read them).
  bool record = false;
  bool fontsOk = true;
  std::vector<std::string> fontsSet;
  // Every measured text with the font selected for it (S or D).
  std::vector<std::string> measured;
  char selected = 'S';
};

}  // namespace printtest
