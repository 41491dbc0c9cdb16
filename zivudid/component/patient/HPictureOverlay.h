#pragma once
// The block of texts that a picture converted from an own image file
// carries in its top-left corner: who the exam is of and when the picture
// was saved, so that the picture still says it once it has left the
// archive.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "zivudid/framework/commontool/HDateFormat.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/simulator/HPainter.h"

class HDIB;

// The program's default font as the overlay draws with it: its glyphs of
// the one-byte characters and of the two-byte characters in the texts it is
// taken for, copied on the application thread (the fonts, their caches and
// the code page's codec are that thread's), so that a send's worker draws
// from memory nobody changes. Empty while no font is bound.
class HPictureOverlayFont : public HPainterFont {
 public:
  static std::shared_ptr<HPictureOverlayFont> Snapshot(const std::vector<std::string>& texts = {});
  HPictureOverlayFont() = default;
  HPictureOverlayFont(const HPictureOverlayFont&) = delete;  // the glyphs point into their own bitmaps
  HPictureOverlayFont& operator=(const HPictureOverlayFont&) = delete;
  bool IsEmpty() const { return m_lineHeight == 0; }

  HFontGlyphGrids GetGlyph(const char* p) override;
  int32_t GetCharWidth(const char* p) override { return GetGlyph(p).advance; }
  int32_t GetTextWidth(const char* text, int32_t length) override;
  int32_t GetLineHeight() override { return m_lineHeight; }
  // Two bytes for a two-byte character the snapshot took: only pairs the
  // codec read as one character are held, so in the texts the snapshot was
  // taken for this walks as the codec does; any other pair is two one-byte
  // characters.
  const char* Next(const char* p) override;
  bool IsSpace(const char* p) override { return *p == ' '; }
  const char* WordEnd(const char* p) override;

 private:
  struct Glyph {
    HFontGlyphGrids grids;
    std::vector<uint8_t> bitmap;
  };
  static void Copy(Glyph& glyph, const HFontGlyphGrids& grids);
  // The character of two or four bytes at p, or null; `bytes` its size.
  const Glyph* Wide(const char* p, int32_t& bytes) const;

  std::array<Glyph, 256> m_glyphs;
  std::unordered_map<uint32_t, Glyph> m_wide;  // by the two or four bytes, first byte high
  int32_t m_lineHeight = 0;
};

// The block starts this far in from the picture's top and left edges; its
// lines are the font's line height and this gap apart.
constexpr int32_t kPictureOverlayMargin = 8;
constexpr int32_t kPictureOverlayLineGap = 2;

// The block's lines, top to bottom: the texts that are not empty, in their
// order, then the saving's date and time in the format ("<date> <time>"),
// which goes only below some text and only when it is valid.
std::vector<std::string> PictureOverlayLines(const std::array<std::string, 4>& texts, const HDateFormat& format,
                                             const HDateTime& saved);
// The distance between the tops of two lines of the block in the font; 0
// for an empty one.
int32_t PictureOverlayLinePitch(HPainterFont& font);
// Draws the lines onto a picture of 24 or 32 bits (rows top first, blue
// byte first) in the font: white over a black copy one pixel down and
// right, readable on dark and light images alike. Lines below the picture
// are left out. Returns how many lines were drawn: none in an empty font
// (one of no line height), without pixels, or for another depth. Any
// thread, for a font that is the caller's alone.
int32_t DrawPictureOverlay(HDIB& picture, const std::vector<std::string>& lines, HPainterFont& font);
// The same onto screen pixels (0x00RRGGBB, rows top first without gaps), as
// a clip's frames are: each frame carries the block.
int32_t DrawPictureOverlay(uint32_t* pixels, int32_t width, int32_t height, const std::vector<std::string>& lines,
                           HPainterFont& font);
