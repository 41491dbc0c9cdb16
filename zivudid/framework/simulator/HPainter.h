#pragma once
// The drawing context a graph object's Paint receives: a device, a clip
// region, an origin and two colours. Every primitive translates by the
// origin, clips against the clip region (split into the part under the
// software cursor and the open part) and writes through the device.
// End points and rectangle corners are inclusive unless an HRect is taken.
#include <cstdint>

#include "zivudid/framework/simulator/HFontGlyphGrids.h"
#include "zivudid/framework/simulator/HOutputDevice.h"
#include "zivudid/framework/simulator/HRegion.h"

class HImage;
class HPointExport;

// What the painter needs of a font: glyphs, widths, the walk through a text
// in its code page and the line decorations. The font library implements it
// over its font descriptor; the painter stays free of font code.
class HPainterFont {
 public:
  virtual ~HPainterFont() = default;
  // The glyph of the character at p.
  virtual HFontGlyphGrids GetGlyph(const char* p) = 0;
  // Width of the character at p as text measuring counts it.
  virtual int32_t GetCharWidth(const char* p) = 0;
  // Width of the characters starting within the first length bytes (up to a
  // zero byte); length < 0 measures up to the terminating zero.
  virtual int32_t GetTextWidth(const char* text, int32_t length) = 0;
  virtual int32_t GetLineHeight() = 0;
  // The text walk of the font's code page.
  virtual const char* Next(const char* p) = 0;
  virtual bool IsSpace(const char* p) = 0;
  virtual const char* WordEnd(const char* p) = 0;
  // Line decorations, in pixels below the top of the text line; a font
  // that draws none need not answer for them.
  virtual bool HasUnderline() { return false; }
  virtual int32_t GetUnderlinePosition() { return 0; }
  virtual int32_t GetUnderlineThickness() { return 0; }
  virtual bool HasStrikeOut() { return false; }
  virtual int32_t GetStrikePosition() { return 0; }
  virtual int32_t GetStrikeThickness() { return 0; }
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
  // The same through the point sink in the given colour; with rounded set
  // the corners are quarter circles of the smaller radius (each clamped to
  // fit the rectangle), dotted like the edges.
  void DrawDottedRect(const HRect& rect, int32_t rx, int32_t ry, uint32_t colour, bool rounded);

  // Rectangle with quarter-ellipse corners; flags from HRoundRectFlags.
  // Corner points are blended in the edge colour when cornerPixels is set;
  // with fill set, the corner rows are spanned in the fill colour.
  void DrawRoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t rx, int32_t ry, uint32_t edgeColour,
                     uint32_t fillColour, uint32_t flags, bool cornerPixels, bool fill);

  // Arc around a centre in device coordinates (the origin is not added),
  // angles in radians, drawn with a 3-pixel square pen.
  void DrawArc(int16_t cx, int16_t cy, int16_t radius, float start, float end, uint32_t colour);

  // Text in the painter's colour through the device's point sink, the pen
  // at the top-left of the line; nothing without a text or a font. The
  // characters 0, line feed and carriage return draw nothing and do not move
  // the pen.
  HFontGlyphGrids DrawChar(int32_t x, int32_t y, const char* character);
  void DrawText(int32_t x, int32_t y, const char* text, int32_t length);
  // After character i the pen moves by advances[i]; its underline spans
  // advances[i] (the glyph's advance when that is 0).
  void DrawTextSpaced(int32_t x, int32_t y, const char* text, int32_t length, const int32_t* advances, int32_t count);
  // The whole text when it fits the width, else what fits followed by up to
  // three dots.
  void DrawTextEllipsis(int32_t x, int32_t y, int32_t width, const char* text);
  // Word-wrapped text in a width x height box; returns the height used.
  int32_t DrawTextWrapped(int32_t x, int32_t y, int32_t width, int32_t height, const char* text, int32_t lineGap);
  void SetFont(HPainterFont* font) { m_font = font; }
  HPainterFont* GetFont() const { return m_font; }
  // The font new painters start with (process-wide, not owned): the
  // application binds it to the "System" group at start-up.
  static void SetDefaultFont(HPainterFont* font);
  static HPainterFont* GetDefaultFont();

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
  // The device's point sink set up for text in the painter's colour; null
  // when there is nothing to draw into.
  HDevExport* TextSink();
  // One glyph with its underline and strike-out through the sink. An
  // underline length of 0 spans the glyph's advance.
  HFontGlyphGrids DrawGlyph(int32_t x, int32_t y, const char* character, HPointExport* sink, int32_t underlineLength);

  HOutputDevice* m_device;
  HBackgroundSource* m_background;
  const HRegion* m_clip;
  const HRegion* m_alternate;
  const HRegion* m_savedClip;
  int32_t m_originX, m_originY;
  uint32_t m_colour = 0;
  uint32_t m_backColour = 0;
  HPainterFont* m_font;
};

// Nearest-neighbour copy of a source rectangle of an image into a
// width x height block at (x, y) of a destination array.
void ScaleImageBlock(uint32_t* dst, int32_t x, int32_t y, int32_t dstRowLength, int32_t width, int32_t height,
                     const HImage& image, int32_t srcX, int32_t srcY, int32_t srcRowLength, int32_t srcWidth,
                     int32_t srcHeight);

// The same, leaving destination pixels unchanged where the source pixel
// equals the key colour.
void ScaleImageBlockTransparent(uint32_t* dst, int32_t x, int32_t y, int32_t dstRowLength, int32_t width,
                                int32_t height, const HImage& image, int32_t srcX, int32_t srcY, int32_t srcRowLength,
                                int32_t srcWidth, int32_t srcHeight, uint32_t key);
// The same into a packed destination of exactly width pixels a row; the
// source rows are the image's own.
void ScaleImageRows(uint32_t* dst, int32_t width, int32_t height, const HImage& image, int32_t srcX, int32_t srcY,
                    int32_t srcWidth, int32_t srcHeight);

// A notice drawn straight onto the main frame device (registry index 0),
// clipped to the screen, in the notice font, and flushed at once: for
// messages that must show while the normal repaint is not running. The text
// is wrapped 5 pixels inside the box and never leaves it. Nothing is drawn
// without frame device 0, a screen or a notice font.
void DrawNoticeBox(int32_t x, int32_t y, int32_t width, int32_t height, const char* text, uint32_t colour,
                   uint32_t backColour);
// The notice font (process-wide, not owned): the "Default" font group.
void SetNoticeFont(HPainterFont* font);
HPainterFont* GetNoticeFont();

// Clipping of segments against an inclusive rectangle left..right x
// top..bottom. The outcode has 1 for left of it, 2 right, 4 above, 8 below.
enum HClipOutCode : int32_t { kClipLeft = 1, kClipRight = 2, kClipAbove = 4, kClipBelow = 8 };
int32_t ClipOutCode(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom);
// Cohen-Sutherland: moves the end points onto the rectangle; false (points
// unchanged) when the segment lies wholly outside.
bool ClipSegment(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2, int32_t left, int32_t top, int32_t right,
                 int32_t bottom);
