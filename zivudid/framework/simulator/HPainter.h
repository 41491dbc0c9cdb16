#pragma once
// The drawing context a graph object's Paint receives: a device, a clip
// region, an origin and two colours. Every primitive translates by the
// origin, clips against the clip region (split into the part under the
// software cursor and the open part) and writes through the device.
// End points and rectangle corners are inclusive unless an HRect is taken.
#include <cstdint>

#include "zivudid/framework/simulator/HOutputDevice.h"
#include "zivudid/framework/simulator/HRegion.h"

class HImage;
class HPointExport;

// What the painter needs of a font: draw the first length bytes of a text
// with the pen at (x, y) through a point sink. The font library implements
// it over its font descriptor; the painter stays free of font code.
class HPainterFont {
 public:
  virtual ~HPainterFont() = default;
  virtual void DrawText(HPointExport* sink, int32_t x, int32_t y, const char* text, int32_t length) = 0;
};

// The eight flags of DrawRoundRect, in order.
enum HRoundRectFlags : uint32_t {
  kRoundTopEdge = 1u << 0,
  kRoundBottomEdge = 1u << 1,
  kRoundLeftEdge = 1u << 2,
  kRoundRightEdge = 1u << 3,
  kRoundTopLeft = 1u << 4,
  kRoundTopRight = 1u << 5,
  kRoundBottomLeft = 1u << 6,
  kRoundBottomRight = 1u << 7,
  kRoundAll = 0xFFu,
};

class HPainter {
 public:
  HPainter(HOutputDevice* device, HBackgroundSource* background, const HRegion* clip, int32_t originX,
           int32_t originY, const HRegion* alternate = nullptr);

  void SetColor(uint32_t colour) { m_colour = colour; }
  void SetBackColor(uint32_t colour) { m_backColour = colour; }
  uint32_t GetColor() const { return m_colour; }
  uint32_t GetBackColor() const { return m_backColour; }

  void DrawPoint(int32_t x, int32_t y);
  void BlendPoint(int32_t x, int32_t y, uint8_t coverage);
  void DrawHLine(int32_t x1, int32_t x2, int32_t y);
  void DrawVLine(int32_t x, int32_t y1, int32_t y2);
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void DrawSlantLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void DrawRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void DrawDashedHLine(int32_t x1, int32_t x2, int32_t y, int32_t dash, int32_t periodFactor);
  void DrawDashedVLine(int32_t x, int32_t y1, int32_t y2, int32_t dash, int32_t periodFactor);
  void GradientFill(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint32_t from, uint32_t to, int32_t direction);
  void DrawImage(int32_t x, int32_t y, int32_t width, int32_t height, const uint32_t* pixels);
  void DrawImageTransparent(int32_t x, int32_t y, int32_t width, int32_t height, const uint32_t* pixels,
                            uint32_t key);
  void DrawImageRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint32_t* pixels, int32_t rowLength);
  void DrawImageScaled(const HRect& dst, const HImage& image, const HRect& src);
  void DrawImageScaledTransparent(const HRect& dst, const HImage& image, const HRect& src, uint32_t key);
  // Every second pixel of the outline of a half-open rectangle.
  void DrawDottedRect(const HRect& rect, uint32_t colour);

  // Rectangle with quarter-ellipse corners; flags from HRoundRectFlags.
  // Corner points are blended in the edge colour when cornerPixels is set;
  // with fill set, the corner rows are spanned in the fill colour.
  void DrawRoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t rx, int32_t ry, uint32_t edgeColour,
                     uint32_t fillColour, uint32_t flags, bool cornerPixels, bool fill);

  // Arc around a centre in device coordinates (the origin is not added),
  // angles in radians, drawn with a 3-pixel square pen.
  void DrawArc(int16_t cx, int16_t cy, int16_t radius, float start, float end, uint32_t colour);

  // Text in the painter's colour through the device's point sink; nothing
  // without a text or a font.
  void DrawText(int32_t x, int32_t y, const char* text, int32_t length);
  void SetFont(HPainterFont* font) { m_font = font; }
  HPainterFont* GetFont() const { return m_font; }

  HOutputDevice* GetDevice() const { return m_device; }
  HBackgroundSource* GetBackgroundSource() const { return m_background; }
  const HRegion* GetClipRegion() const { return m_clip; }
  void SetClipRegion(const HRegion* clip) { m_clip = clip; }
  const HRegion* GetAlternateRegion() const { return m_alternate; }
  const HRegion* GetSavedClip() const { return m_savedClip; }
  int32_t OriginX() const { return m_originX; }
  int32_t OriginY() const { return m_originY; }
  void SetOrigin(int32_t x, int32_t y) {
    m_originX = x;
    m_originY = y;
  }

 private:
  template <class Plain, class Cursor>
  void ForEachClipRect(const HRect& extent, Plain plain, Cursor cursor);
  void PlotPoint(int32_t x, int32_t y, const HRegion& open, const HRegion& cursorPart);
  void ScaledImpl(const HRect& dst, const HImage& image, const HRect& src, bool keyed, uint32_t key);

  HOutputDevice* m_device;
  HBackgroundSource* m_background;
  const HRegion* m_clip;
  const HRegion* m_alternate;
  const HRegion* m_savedClip;
  int32_t m_originX, m_originY;
  uint32_t m_colour = 0;
  uint32_t m_backColour = 0;
  HPainterFont* m_font = nullptr;
};

// Nearest-neighbour copy of a source rectangle of an image into a
// width x height block at (x, y) of a destination array.
void ScaleImageBlock(uint32_t* dst, int32_t x, int32_t y, int32_t dstRowLength, int32_t width, int32_t height,
                     const HImage& image, int32_t srcX, int32_t srcY, int32_t srcRowLength, int32_t srcWidth,
                     int32_t srcHeight);
