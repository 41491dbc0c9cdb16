#include "zivudid/component/patient/HPictureOverlay.h"

#include "graphics/src/HPainterFontAdapter.h"
#include "graphics/src/Hfontdesc.h"
#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/framework/simulator/HOutputDevice.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/simulator/HRegion.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {
constexpr uint32_t kOverlayTextColour = 0x00FFFFFF;
constexpr uint32_t kOverlayShadowColour = 0x00000000;

HFontDescriptor* OverlayFont() {
  HFontDescriptor* font = HWidget::GetDefaultFont();
  return font && font->IsBound() ? font : nullptr;
}
}  // namespace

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

int32_t PictureOverlayLinePitch() {
  const HFontDescriptor* font = OverlayFont();
  return font ? font->GetLineHeight() + kPictureOverlayLineGap : 0;
}

int32_t DrawPictureOverlay(HDIB& picture, const std::vector<std::string>& lines) {
  HFontDescriptor* font = OverlayFont();
  const int32_t depth = picture.GetBitCount() / 8, width = picture.GetWidth(), height = picture.GetHeight();
  uint8_t* bits = picture.GetBits();
  if (lines.empty() || !font || !bits || (depth != 3 && depth != 4) || width < 1 || height < 1) return 0;
  // The painter draws into screen pixels: the picture goes there and back.
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<uint32_t> pixels(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = bits + i * static_cast<size_t>(depth);
    pixels[i] = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
  }
  HGRamDevice device(pixels.data(), width, nullptr);
  const HRegion clip(HRect(0, 0, width, height));
  HPainterFontAdapter adapter(font);
  HPainter painter(&device, nullptr, &clip, 0, 0);
  painter.SetFont(&adapter);
  const int32_t pitch = PictureOverlayLinePitch();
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
  for (size_t i = 0; i < count; ++i) {
    uint8_t* p = bits + i * static_cast<size_t>(depth);
    p[0] = static_cast<uint8_t>(pixels[i]);
    p[1] = static_cast<uint8_t>(pixels[i] >> 8);
    p[2] = static_cast<uint8_t>(pixels[i] >> 16);
  }
  return drawn;
}
