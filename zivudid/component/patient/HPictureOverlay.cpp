/*
 * Draws a block of text lines into the top left corner of a picture or clip frame.
 * PictureOverlayLines builds the lines, and DrawPictureOverlay paints them into 32-bit screen
 * pixels; its HDIB form converts the picture to such pixels, calls the other form and writes the
 * result back. HPictureOverlayFont supplies glyphs that Snapshot copied beforehand, so drawing
 * does not go back to the default widget font. Snapshot has to be given the texts that will be
 * drawn: a double-byte character it did not meet has no entry and is later taken byte by byte.
 */
#include "zivudid/component/patient/HPictureOverlay.h"

#include "graphics/src/HCharsetCodec.h"
#include "graphics/src/Hfontdesc.h"
#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/framework/simulator/HOutputDevice.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/simulator/HRegion.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {
constexpr uint32_t kOverlayTextColour = 0x00FFFFFF;
constexpr uint32_t kOverlayShadowColour = 0x00000000;
}  // namespace

std::shared_ptr<HPictureOverlayFont> HPictureOverlayFont::Snapshot(const std::vector<std::string>& texts) {
  auto font = std::make_shared<HPictureOverlayFont>();
  const HFontDescriptor* descriptor = HWidget::GetDefaultFont();
  // Without a bound default font the caller still gets a font object, not null, with nothing
  // copied into it.
  if (!descriptor || !descriptor->IsBound()) return font;
  for (int32_t c = 0x20; c < 0x100; ++c) {
    const char text[2] = {static_cast<char>(c), 0};
    Copy(font->m_glyphs[static_cast<size_t>(c)], descriptor->GetGlyph(text));
  }
  // The texts walked as the font's codec walks them, keeping the glyph of
  // each character of two or four bytes.
  const HCharsetCodec* codec = descriptor->GetCodec();
  for (const std::string& text : texts)
    for (const char* p = text.c_str(); *p; p = codec->Next(p)) {
      if (codec->CharLength(p) == 1) continue;
      // Indexing creates the entry, so a new one is still blank and gets filled below, while a
      // character met again is left alone. The key has to equal the one Wide builds, high byte
      // first: bytes B0 A1 give 0xB0A1.
      Glyph& glyph = font->m_wide[codec->Decode(p)];
      if (glyph.grids.advance == 0 && glyph.bitmap.empty()) Copy(glyph, descriptor->GetGlyph(p));
    }
  font->m_lineHeight = descriptor->GetLineHeight();
  return font;
}

void HPictureOverlayFont::Copy(Glyph& glyph, const HFontGlyphGrids& grids) {
  glyph.grids = grids;
  glyph.bitmap.clear();
  if (grids.bitmap && grids.pitch > 0 && grids.rows > 0)
    glyph.bitmap.assign(grids.bitmap, grids.bitmap + static_cast<size_t>(grids.pitch) * static_cast<size_t>(grids.rows));
  // Until here the copied grids point at the descriptor's bitmap; now they point at this glyph's
  // own bytes and no longer depend on the source. A glyph without pixels keeps its advance and
  // gets a null bitmap.
  glyph.grids.bitmap = glyph.bitmap.empty() ? nullptr : glyph.bitmap.data();
}

const HPictureOverlayFont::Glyph* HPictureOverlayFont::Wide(const char* p, int32_t& bytes) const {
  bytes = 1;
  // Ends at the terminator before a later byte is read. On a miss bytes stays 1, so a walk still
  // moves on.
  if (!p[0] || !p[1] || m_wide.empty()) return nullptr;
  const auto* b = reinterpret_cast<const uint8_t*>(p);
  // A four-byte code's second byte is a digit, which no two-byte code has
  // there: the longer key never takes two two-byte characters for one.
  if (b[2] && b[3]) {
    const auto four = m_wide.find(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]);
    if (four != m_wide.end()) {
      bytes = 4;
      return &four->second;
    }
  }
  const auto found = m_wide.find(uint32_t(b[0]) << 8 | b[1]);
  if (found == m_wide.end()) return nullptr;
  bytes = 2;
  return &found->second;
}

HFontGlyphGrids HPictureOverlayFont::GetGlyph(const char* p) {
  int32_t bytes = 1;
  if (const Glyph* wide = Wide(p, bytes)) return wide->grids;
  // The cast gives bytes from 0x80 up the indexes 128 to 255 even where char is signed.
  return m_glyphs[static_cast<uint8_t>(*p)].grids;
}

const char* HPictureOverlayFont::Next(const char* p) {
  // Staying on the terminator keeps a walk from running past the text.
  if (!*p) return p;
  int32_t bytes = 1;
  Wide(p, bytes);
  return p + bytes;
}

int32_t HPictureOverlayFont::GetTextWidth(const char* text, int32_t length) {
  int32_t width = 0;
  // A negative length measures up to the terminator. The limit is tested where a character starts,
  // so one that begins inside it counts whole.
  for (const char* p = text; *p && (length < 0 || p < text + length); p = Next(p)) width += GetGlyph(p).advance;
  return width;
}

const char* HPictureOverlayFont::WordEnd(const char* p) {
  while (*p && *p != ' ') p = Next(p);
  return p;
}

std::vector<std::string> PictureOverlayLines(const std::array<std::string, 4>& texts, const HDateFormat& format,
                                             const HDateTime& saved) {
  std::vector<std::string> lines;
  for (const std::string& text : texts)
    if (!text.empty()) lines.push_back(text);
  // The date only accompanies other text: if all four texts are empty, there is no block at all.
  if (!lines.empty() && saved.IsValid()) {
    const std::string date = format.FormatDate(saved.GetDate()), time = format.FormatTime(saved.GetTime());
    lines.push_back(time.empty() ? date : date.empty() ? time : date + " " + time);
  }
  return lines;
}

int32_t PictureOverlayLinePitch(HPainterFont& font) {
  return font.GetLineHeight() <= 0 ? 0 : font.GetLineHeight() + kPictureOverlayLineGap;
}

int32_t DrawPictureOverlay(uint32_t* pixels, int32_t width, int32_t height, const std::vector<std::string>& lines,
                           HPainterFont& font) {
  if (lines.empty() || font.GetLineHeight() <= 0 || !pixels || width < 1 || height < 1) return 0;
  HGRamDevice device(pixels, width, nullptr);
  const HRegion clip(HRect(0, 0, width, height));
  HPainter painter(&device, nullptr, &clip, 0, 0);
  painter.SetFont(&font);
  const int32_t pitch = PictureOverlayLinePitch(font);
  int32_t drawn = 0;
  for (const std::string& line : lines) {
    const int32_t top = kPictureOverlayMargin + drawn * pitch;
    // Only the top is tested, so a line partly below the edge is drawn, clipped and counted. With
    // a margin of 4, a pitch of 20 and a height of 50, the tops 4, 24 and 44 are drawn and 64 ends
    // the loop.
    if (top >= height) break;
    const auto length = static_cast<int32_t>(line.size());
    // The shadow goes first, one pixel right and down, so that the text covers it where they
    // overlap.
    painter.SetColor(kOverlayShadowColour);
    painter.DrawText(kPictureOverlayMargin + 1, top + 1, line.c_str(), length);
    painter.SetColor(kOverlayTextColour);
    painter.DrawText(kPictureOverlayMargin, top, line.c_str(), length);
    ++drawn;
  }
  return drawn;
}

int32_t DrawPictureOverlay(HDIB& picture, const std::vector<std::string>& lines, HPainterFont& font) {
  const int32_t depth = picture.GetBitCount() / 8, width = picture.GetWidth(), height = picture.GetHeight();
  uint8_t* bits = picture.GetBits();
  if (lines.empty() || font.GetLineHeight() <= 0 || !bits || (depth != 3 && depth != 4) || width < 1 || height < 1) return 0;
  // The painter draws into screen pixels: the picture goes there and back.
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<uint32_t> pixels(count);
  for (size_t i = 0; i < count; ++i) {
    // Pixels are addressed as one run, without padding between rows.
    const uint8_t* p = bits + i * static_cast<size_t>(depth);
    // The first byte in memory becomes the lowest: bytes 10 20 30 give 0x00302010.
    pixels[i] = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
  }
  const int32_t drawn = DrawPictureOverlay(pixels.data(), width, height, lines, font);
  // Three bytes go back per pixel, so the fourth byte of a 32-bit picture keeps its value.
  for (size_t i = 0; i < count; ++i) {
    uint8_t* p = bits + i * static_cast<size_t>(depth);
    p[0] = static_cast<uint8_t>(pixels[i]);
    p[1] = static_cast<uint8_t>(pixels[i] >> 8);
    p[2] = static_cast<uint8_t>(pixels[i] >> 16);
  }
  return drawn;
}
