#include "zivudid/component/patient/HPictureOverlay.h"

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

std::shared_ptr<HPictureOverlayFont> HPictureOverlayFont::Snapshot() {
  auto font = std::make_shared<HPictureOverlayFont>();
  const HFontDescriptor* descriptor = HWidget::GetDefaultFont();
  if (!descriptor || !descriptor->IsBound()) return font;
  for (int32_t c = 0x20; c < 0x100; ++c) {
    const char text[2] = {static_cast<char>(c), 0};
    Glyph& glyph = font->m_glyphs[static_cast<size_t>(c)];
    glyph.grids = descriptor->GetGlyph(text);
    const HFontGlyphGrids& g = glyph.grids;
    if (g.bitmap && g.pitch > 0 && g.rows > 0)
      glyph.bitmap.assign(g.bitmap, g.bitmap + static_cast<size_t>(g.pitch) * static_cast<size_t>(g.rows));
    glyph.grids.bitmap = glyph.bitmap.empty() ? nullptr : glyph.bitmap.data();
  }
  font->m_lineHeight = descriptor->GetLineHeight();
  return font;
}

HFontGlyphGrids HPictureOverlayFont::GetGlyph(const char* p) {
  return m_glyphs[static_cast<uint8_t>(*p)].grids;
}

int32_t HPictureOverlayFont::GetTextWidth(const char* text, int32_t length) {
  int32_t width = 0;
  for (const char* p = text; *p && (length < 0 || p < text + length); ++p) width += GetGlyph(p).advance;
  return width;
}

const char* HPictureOverlayFont::WordEnd(const char* p) {
  while (*p && *p != ' ') ++p;
  return p;
}

std::vector<std::string> PictureOverlayLines(const std::array<std::string, 4>& texts, const HDateFormat& format,
                                             const HDateTime& saved) {
  std::vector<std::string> lines;
  for (const std::string& text : texts)
    if (!text.empty()) lines.push_back(text);
  if (!lines.empty() && saved.IsValid()) {
    const std::string date = format.FormatDate(saved.GetDate()), time = format.FormatTime(saved.GetTime());
    lines.push_back(time.empty() ? date : date.empty() ? time : date + " " + time);
  }
  return lines;
}

int32_t PictureOverlayLinePitch(HPictureOverlayFont& font) {
  return font.IsEmpty() ? 0 : font.GetLineHeight() + kPictureOverlayLineGap;
}

int32_t DrawPictureOverlay(uint32_t* pixels, int32_t width, int32_t height, const std::vector<std::string>& lines,
                           HPictureOverlayFont& font) {
  if (lines.empty() || font.IsEmpty() || !pixels || width < 1 || height < 1) return 0;
  HGRamDevice device(pixels, width, nullptr);
  const HRegion clip(HRect(0, 0, width, height));
  HPainter painter(&device, nullptr, &clip, 0, 0);
  painter.SetFont(&font);
  const int32_t pitch = PictureOverlayLinePitch(font);
  int32_t drawn = 0;
  for (const std::string& line : lines) {
    const int32_t top = kPictureOverlayMargin + drawn * pitch;
    if (top >= height) break;
    const auto length = static_cast<int32_t>(line.size());
    painter.SetColor(kOverlayShadowColour);
    painter.DrawText(kPictureOverlayMargin + 1, top + 1, line.c_str(), length);
    painter.SetColor(kOverlayTextColour);
    painter.DrawText(kPictureOverlayMargin, top, line.c_str(), length);
    ++drawn;
  }
  return drawn;
}

int32_t DrawPictureOverlay(HDIB& picture, const std::vector<std::string>& lines, HPictureOverlayFont& font) {
  const int32_t depth = picture.GetBitCount() / 8, width = picture.GetWidth(), height = picture.GetHeight();
  uint8_t* bits = picture.GetBits();
  if (lines.empty() || font.IsEmpty() || !bits || (depth != 3 && depth != 4) || width < 1 || height < 1) return 0;
  // The painter draws into screen pixels: the picture goes there and back.
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<uint32_t> pixels(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = bits + i * static_cast<size_t>(depth);
    pixels[i] = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
  }
  const int32_t drawn = DrawPictureOverlay(pixels.data(), width, height, lines, font);
  for (size_t i = 0; i < count; ++i) {
    uint8_t* p = bits + i * static_cast<size_t>(depth);
    p[0] = static_cast<uint8_t>(pixels[i]);
    p[1] = static_cast<uint8_t>(pixels[i] >> 8);
    p[2] = static_cast<uint8_t>(pixels[i] >> 16);
  }
  return drawn;
}
