/*
 * Draws text from Type 1 files: one language face for codes up to 255 and, for language 13,
 * segment faces of at most 256 GBK codes, opened on demand. GetGlyphIndex finds or loads the face
 * for a code and records it in m_selector; GetGlyph, DrawGlyph and GetLineHeight then work on that
 * face. An index therefore has meaning only until the next lookup, and each glyph must be fetched
 * and drawn before another code is looked up.
 */
#include "graphics/src/HPfbFontDriver.h"

#include <cstdio>

namespace {

// First code of each segment: segment k starts at the valid GBK code numbered
// 256 * k (lead bytes 0x81-0xFE, trail bytes 0x40-0x7E and 0x80-0xFE).
struct SegmentTables {
  // 126 lead bytes with 190 trails each make 23940 codes: 93 full segments and a last one of 132.
  uint16_t first[94];
  uint16_t last[94];
  SegmentTables() {
    int32_t n = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail == 0x7F) continue;
        uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
        int32_t k = n / 256;
        if (n % 256 == 0) first[k] = code;
        last[k] = code;
        ++n;
      }
    }
  }
};

const SegmentTables& Tables() {
  static const SegmentTables t;
  return t;
}

}  // namespace

const char* HPfbFontDriver::LanguageFaceName(int32_t language) {
  switch (language) {
    case 7:
      return "PfbTimesRu_Regular.pfb";
    case 8:
    case 9:
      return "PfbTimesPo_Regular.pfb";
    case 13:
      return "GB_Song00.pfb";
    default:
      return "PfbTimesEu_Regular.pfb";
  }
}

HPfbFontDriver::HPfbFontDriver(const char* folder, int32_t pixelSize, int32_t language)
    : m_folder(folder ? folder : ""), m_size(pixelSize), m_language(language),
      m_codec(MakeCodecForLanguage(language)) {
  m_face = std::make_unique<HFreeTypeFontDriver>((m_folder + LanguageFaceName(language)).c_str(), pixelSize);
  // The offset puts the language face on the segment fonts' baseline: with ascents of 14 for
  // GB_Song01 and 11 for GB_Song00, its glyphs move down 3 pixels. It must be set before the first
  // glyph is cached.
  if (language == 13) {
    m_face->SetYOffset(HFreeTypeFontDriver::GetAscentDifference((m_folder + "GB_Song01.pfb").c_str(), pixelSize,
                                                                (m_folder + "GB_Song00.pfb").c_str(), pixelSize));
  }
}

HPfbFontDriver::~HPfbFontDriver() {
  m_face.reset();
  while (!m_segments.empty()) m_segments.pop_front();
}

HFreeTypeFontDriver* HPfbFontDriver::Selected() const {
  if (m_selector >= 0 && static_cast<size_t>(m_selector) < m_segments.size()) return m_segments[m_selector].driver.get();
  return m_face.get();
}

int32_t HPfbFontDriver::SegmentOf(uint16_t code) {
  int32_t lead = code >> 8;
  if (lead < 0x81 || lead > 0xFE) return -1;
  const SegmentTables& t = Tables();
  // A lead's 190 codes touch at most two segments: those of its first and its
  // last code.
  int32_t base = (lead - 0x81) * 190;
  // Lead 0x82 starts at number 190, so its codes run from 190 to 379 and the candidates are
  // segments 0 and 1; the split falls between 0x8282 and 0x8283.
  int32_t candidates[2] = {base / 256, (base + 189) / 256};
  for (int32_t s : candidates)
    if (code >= t.first[s] && code <= t.last[s]) return s;
  return -1;
}

// Takes the distance from the segment's first code and removes the gaps: 65 values from 0xFF to
// the next lead's 0x3F, and one for each 0x7F. For 0x8240 in segment 0, which starts at 0x8140,
// that is 256 - 65 - 1 = 190.
uint32_t HPfbFontDriver::GlyphInSegment(int32_t segment, uint16_t code) {
  if (segment < 0 || segment >= 94) return 0;
  uint32_t s = Tables().first[segment];
  if (code < s) return 0;
  uint32_t a = 0, b = 0;
  for (uint32_t lead = s >> 8; lead <= (static_cast<uint32_t>(code) >> 8); ++lead) {
    uint32_t ff = lead << 8 | 0xFF, sf = lead << 8 | 0x7F;
    if (ff >= s && ff < code) ++a;
    if (sf > s && sf < code) ++b;
  }
  return (code - s) - 65 * a - b;
}

bool HPfbFontDriver::LoadSegment(int32_t segment) {
  char name[32];
  std::snprintf(name, sizeof name, "GB_Song%.2d.pfb", segment + 1);
  // The segment loaded longest ago goes, however recently it was used. Its driver removes its
  // cached bitmaps, so glyph records taken from it must not be drawn afterwards. The remaining
  // indices shift down by one, which is why both paths below set m_selector again.
  if (m_segments.size() >= kMaxSegments) m_segments.pop_front();
  auto driver = std::make_unique<HFreeTypeFontDriver>((m_folder + name).c_str(), m_size);
  // A failed segment is not stored, so the next code in it tries the file again.
  if (!driver->IsValid()) {
    m_selector = kLanguageFace;
    return false;
  }
  m_segments.push_back(HFontDriverStruct{segment, std::move(driver)});
  m_selector = static_cast<int32_t>(m_segments.size()) - 1;
  return true;
}

uint32_t HPfbFontDriver::GetGlyphIndex(uint32_t code) {
  if (code <= 255) {
    m_selector = kLanguageFace;
    // Through the face's Unicode map when it has one: the code page's own
    // conversion picks the accented and Cyrillic letters above 0xA0.
    uint32_t c = code;
    if (m_face->IsUnicode()) c = m_codec->ToDisplayCode(code);
    return m_face->GetGlyphIndex(c);
  }
  if (m_language != 13) {
    m_selector = kLanguageFace;
    return 63;
  }
  // The segment files hold the two-byte set; a four-byte letter has no glyph
  // in them.
  if (code > 0xFFFF) {
    m_selector = kLanguageFace;
    return 0;
  }
  int32_t s = SegmentOf(static_cast<uint16_t>(code));
  if (s < 0) {
    m_selector = kLanguageFace;
    return 0;
  }
  bool found = false;
  for (size_t i = 0; i < m_segments.size(); ++i) {
    if (m_segments[i].segment == s) {
      m_selector = static_cast<int32_t>(i);
      found = true;
      break;
    }
  }
  if (!found && !LoadSegment(s)) return 0;
  return GlyphInSegment(s, static_cast<uint16_t>(code));
}

HFontGlyphGrids& HPfbFontDriver::GetGlyph(HFontGlyphGrids& out, uint32_t glyph) {
  return Selected()->GetGlyph(out, glyph);
}

void HPfbFontDriver::DrawGlyph(HPointExport* target, int32_t x, int32_t y, const HFontGlyphGrids& g, int32_t a,
                               int32_t b, int32_t c, int32_t d) {
  Selected()->DrawGlyph(target, x, y, g, a, b, c, d);
}

int32_t HPfbFontDriver::GetLineHeight() {
  // The result follows the last code looked up: the ascent for the language face, the full line
  // height for a segment.
  return m_selector == kLanguageFace ? m_face->GetAscent() : Selected()->GetLineHeight();
}
