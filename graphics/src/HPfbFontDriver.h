#pragma once
// Type 1 fonts of one folder, chosen by the UI language: one face for most
// languages; for Chinese the GBK set spread over 94 segment files of 256
// glyphs each (GB_Song01.pfb ... GB_Song94.pfb) beside a single-byte face,
// segment files opened on demand, at most 95 at a time. Each file is drawn by
// a FreeType driver this driver owns. Codes arrive in the language's code
// page; the language face is searched through its Unicode map after the code
// page's own conversion, so that accented and Cyrillic codes find their
// glyphs.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "graphics/src/HCharsetCodec.h"
#include "graphics/src/HFreeTypeFontDriver.h"

class HPfbFontDriver : public HFontDriver {
 public:
  struct HFontDriverStruct {
    int32_t segment;
    std::unique_ptr<HFreeTypeFontDriver> driver;
  };
  static constexpr int32_t kLanguageFace = 95;
  static constexpr size_t kMaxSegments = 95;

  // folder ends with a backslash (or a slash for a host folder).
  HPfbFontDriver(const char* folder, int32_t pixelSize, int32_t language);
  ~HPfbFontDriver() override;

  uint32_t GetGlyphIndex(uint32_t code) override;
  HFontGlyphGrids& GetGlyph(HFontGlyphGrids& out, uint32_t glyph) override;
  void DrawGlyph(HPointExport* target, int32_t x, int32_t y, const HFontGlyphGrids& glyph, int32_t a, int32_t b,
                 int32_t c, int32_t d) override;
  void SetSize(int32_t, int32_t) override {}
  int32_t GetLineHeight() override;
  int32_t GetAscent() override { return Selected()->GetAscent(); }
  int32_t GetDescent() override { return Selected()->GetDescent(); }
  int32_t GetUnderlinePosition() override { return 0; }
  int32_t GetUnderlineThickness() override { return 0; }
  int32_t GetStrikeOutPosition() override { return 0; }
  int32_t GetStrikeOutThickness() override { return 0; }
  bool IsUnicode() override { return false; }

  static int32_t SegmentOf(uint16_t code);
  static uint32_t GlyphInSegment(int32_t segment, uint16_t code);
  bool LoadSegment(int32_t segment);

  // The language face's file name for a language code.
  static const char* LanguageFaceName(int32_t language);
  int32_t GetSelector() const { return m_selector; }
  size_t GetSegmentCount() const { return m_segments.size(); }
  int32_t GetSegmentAt(size_t i) const { return m_segments[i].segment; }
  HFreeTypeFontDriver* GetLanguageFace() const { return m_face.get(); }

 private:
  HFreeTypeFontDriver* Selected() const;

  std::unique_ptr<HFreeTypeFontDriver> m_face;
  std::deque<HFontDriverStruct> m_segments;
  int32_t m_selector = kLanguageFace;
  std::string m_folder;
  int32_t m_size;
  int32_t m_language;
  std::unique_ptr<HCharsetCodec> m_codec;
};
