/*
 * Turns text in the current charset into glyphs, extents and pixels through two borrowed faces.
 * Lookup is the shared step: the codec decodes one character, its byte length picks the narrow or
 * the wide face, and that face supplies the glyph record whose advance moves the pen. The
 * measuring and drawing loops step with the codec's Next, and MeasureWrapped builds on the
 * measuring methods to lay out words. A character whose face is missing is reported and adds no
 * width.
 */
#include "graphics/src/Hfontdesc.h"

#include <algorithm>
#include <cstdio>

namespace {

// A missing face is a caller's error: it is reported with the condition and
// the source, and the character then counts as an empty glyph.
bool CheckFace(const HFontDriver* face, int line) {
  if (face) return true;
  std::fprintf(stderr, "Assertion failed: font_drv, file ..\\..\\graphics\\src\\Hfontdesc, line %d\n", line);
  return false;
}

int16_t Trunc16(int32_t v) { return static_cast<int16_t>(v); }

}  // namespace

// Without a codec of its own the descriptor asks the registry on each call, so it uses whichever
// codec the registry answers at that moment.
HCharsetCodec* HFontDescriptor::GetCodec() const {
  return m_codec ? m_codec : HCharsetCodecRegistry::Instance().GetCodec();
}

HFontDriver* HFontDescriptor::Lookup(const char* p, uint32_t& code, bool tabAsSpace) const {
  HCharsetCodec* c = GetCodec();
  code = c->Decode(p);
  bool narrow = c->CharLength(p) == 1;
  HFontDriver* face = narrow ? m_narrow : m_wide;
  bool unicode = narrow ? m_narrowUnicode : m_wideUnicode;
  if (tabAsSpace && code == 9) code = 32;
  // The tab is replaced before this conversion, so a Unicode face is asked for the display code of
  // the space.
  if (unicode) code = c->ToDisplayCode(code);
  return face;
}

// The bitmap in the record may point into the face's own table, as with the grid driver, so it is
// usable only while that table lives.
HFontGlyphGrids HFontDescriptor::GetGlyph(const char* p) const {
  HFontGlyphGrids rec;
  if (*p == 0 || *p == 10 || *p == 13) return rec;
  uint32_t code;
  HFontDriver* face = Lookup(p, code, true);
  if (!CheckFace(face, __LINE__)) return rec;
  face->GetGlyph(rec, face->GetGlyphIndex(code));
  return rec;
}

HTextExtent HFontDescriptor::GetCharExtent(const char* p) const {
  uint32_t code;
  HFontDriver* face = Lookup(p, code, false);
  if (!CheckFace(face, __LINE__)) return {};
  HFontGlyphGrids rec;
  face->GetGlyph(rec, face->GetGlyphIndex(code));
  return {rec.advance, rec.height};
}

HTextExtent HFontDescriptor::GetTextExtent(const char* text) const {
  if (!text) return {};
  HCharsetCodec* c = GetCodec();
  int32_t w = 0, h = 0;
  for (const char* p = text; *p != 0; p = c->Next(p)) {
    uint32_t code;
    HFontDriver* face = Lookup(p, code, false);
    if (!CheckFace(face, __LINE__)) continue;
    HFontGlyphGrids rec;
    face->GetGlyph(rec, face->GetGlyphIndex(code));
    w += rec.advance;
    h = std::max<int32_t>(h, rec.height);
  }
  return {Trunc16(w), Trunc16(h)};
}

HTextExtent HFontDescriptor::GetTextExtent(const char* text, int32_t length) const {
  if (!text) return {};
  HCharsetCodec* c = GetCodec();
  int32_t w = 0, h = 0;
  // The limit is tested where a character starts, so a two-byte character that begins on the last
  // byte is still measured whole.
  for (const char* p = text; p < text + length && *p != 0; p = c->Next(p)) {
    uint32_t code;
    HFontDriver* face = Lookup(p, code, false);
    if (!CheckFace(face, __LINE__)) continue;
    HFontGlyphGrids rec;
    face->GetGlyph(rec, face->GetGlyphIndex(code));
    w += rec.advance;
    h = std::max<int32_t>(h, rec.height);
  }
  return {Trunc16(w), Trunc16(h)};
}

HTextExtent HFontDescriptor::DrawText(HPointExport* sink, int32_t x, int32_t y, const char* text) const {
  if (!text || *text == 0) return {};
  // Taken once as the larger of both faces' values, so narrow and wide characters of one run are
  // given the same line positions.
  int32_t u1 = GetUnderlinePosition(), u2 = GetUnderlineThickness();
  int32_t s1 = GetStrikePosition(), s2 = GetStrikeThickness();
  HCharsetCodec* c = GetCodec();
  int32_t pen = x, h = 0;
  for (const char* p = text; *p != 0; p = c->Next(p)) {
    if (*p == 10 || *p == 13) continue;
    uint32_t code;
    HFontDriver* face = Lookup(p, code, true);
    if (!CheckFace(face, __LINE__)) continue;
    HFontGlyphGrids rec;
    face->GetGlyph(rec, face->GetGlyphIndex(code));
    face->DrawGlyph(sink, pen, y, rec, u1, u2, s1, s2);
    pen += rec.advance;
    h = std::max<int32_t>(h, rec.height);
  }
  return {Trunc16(pen - x), Trunc16(h)};
}

// Fills lines greedily: y is the top of the current line, w its width so far, W the widest line.
// With maxWidth 50, gap 2, L 16 and characters 10 wide, "AAAA BBB" reaches w = 50 with the space;
// BBB would make 80, so y becomes 18 and the result is 50 by 34. Empty text measures 0 by L.
void HFontDescriptor::MeasureWrapped(int32_t maxWidth, int32_t maxHeight, const char* text, int32_t gap,
                                     int16_t& outWidth, int16_t& outHeight) const {
  const int32_t L = GetLineHeight();
  int32_t y = 0, w = 0, h = 0, W = 0;
  HCharsetCodec* c = GetCodec();
  const char* p = text ? text : "";
  auto wrap = [&] {
    y += h + gap;
    W = std::max(W, w);
    w = 0;
    h = 0;
  };
  // The last line's L is added after the loop, so the height can exceed maxHeight.
  while (*p != 0 && y <= maxHeight) {
    if (c->IsSpace(p)) {
      if (*p == 10) {
        y += h + gap;
        // An empty line has h = 0, so L gives it its height.
        if (w == 0) {
          y += L;
        } else {
          W = std::max(W, w);
          w = 0;
        }
        h = 0;
      } else if (*p != 13) {
        int32_t cw = GetCharExtent(p).width;
        if (w + cw > maxWidth) {
          y += h + gap;
          W = std::max(W, w);
          w = 0;
        }
        w += cw;
        h = L;
      }
      p = c->Next(p);
      continue;
    }
    const char* e = c->WordEnd(p);
    int32_t ww = GetTextExtent(p, static_cast<int32_t>(e - p)).width;
    if (w + ww <= maxWidth) {
      w += ww;
      h = L;
      p = e;
    } else if (w > 0) {
      // p stays on the word, which is tried again on the fresh line and there fits whole or is
      // split.
      wrap();
    } else {
      while (p < e) {
        int32_t cw = GetCharExtent(p).width;
        // Testing w > 0 lets a character wider than maxWidth stand alone on a line; otherwise p
        // would never advance.
        if (w + cw > maxWidth && w > 0) {
          wrap();
          break;
        }
        w += cw;
        h = L;
        p = c->Next(p);
      }
    }
  }
  W = std::max(W, w);
  outWidth = Trunc16(W);
  outHeight = Trunc16(y + L);
}

// Calls the given metric on the bound faces; a missing face is left out, and with neither bound
// the answer is 0.
int32_t HFontDescriptor::LargerMetric(int32_t (HFontDriver::*metric)()) const {
  if (!m_narrow && !m_wide) return 0;
  if (!m_narrow) return (m_wide->*metric)();
  if (!m_wide) return (m_narrow->*metric)();
  return std::max((m_narrow->*metric)(), (m_wide->*metric)());
}

int32_t HFontDescriptor::GetLineHeight() const { return LargerMetric(&HFontDriver::GetLineHeight); }
int32_t HFontDescriptor::GetUnderlinePosition() const { return LargerMetric(&HFontDriver::GetUnderlinePosition); }
int32_t HFontDescriptor::GetUnderlineThickness() const { return LargerMetric(&HFontDriver::GetUnderlineThickness); }
int32_t HFontDescriptor::GetStrikePosition() const { return LargerMetric(&HFontDriver::GetStrikeOutPosition); }
int32_t HFontDescriptor::GetStrikeThickness() const { return LargerMetric(&HFontDriver::GetStrikeOutThickness); }

int32_t HFontDescriptor::GetMaxCharWidth() const {
  if (!m_narrowUnicode && !m_wideUnicode) return GetCharExtent("M").width;
  static const char kGuo[] = "\xB9\xFA";
  return std::max<int32_t>(GetCharExtent("W").width, GetCharExtent(kGuo).width);
}
