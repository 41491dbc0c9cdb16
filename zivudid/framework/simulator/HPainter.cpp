#include "zivudid/framework/simulator/HPainter.h"

#include <algorithm>
#include <cstdlib>

#include "zivudid/framework/commontool/HEllipse.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HShapeGenerator.h"

HPainter::HPainter(HOutputDevice* device, HBackgroundSource* background, const HRegion* clip, int32_t originX,
                   int32_t originY, const HRegion* alternate)
    : m_device(device),
      m_background(background),
      m_clip(clip),
      m_alternate(alternate ? alternate : clip),
      m_savedClip(clip),
      m_originX(originX),
      m_originY(originY) {}

// Calls plain(x1, y1, x2, y2) for the extent (device coordinates, inclusive)
// clamped to each rectangle of the open part, then cursor(...) over the
// part under the software cursor.
template <class Plain, class Cursor>
void HPainter::ForEachClipRect(const HRect& e, Plain plain, Cursor cursor) {
  if (!m_device || !m_clip || m_clip->IsEmpty()) return;
  if (!m_clip->GetExtents().Overlaps(HRect(e.left, e.top, e.right + 1, e.bottom + 1))) return;
  HRegion cursorPart, open;
  m_device->SplitClip(*m_clip, cursorPart, open);
  auto walk = [&](const HRegion& r, auto&& fn) {
    for (const HRegionNode* n = r.First(); n; n = n->next) {
      int32_t x1 = std::max(e.left, n->left), x2 = std::min(e.right, n->right - 1);
      int32_t y1 = std::max(e.top, n->top), y2 = std::min(e.bottom, n->bottom - 1);
      if (x1 <= x2 && y1 <= y2) fn(x1, y1, x2, y2);
    }
  };
  walk(open, plain);
  walk(cursorPart, cursor);
}

void HPainter::DrawPoint(int32_t x, int32_t y) {
  x += m_originX;
  y += m_originY;
  if (m_device && m_clip && m_clip->ContainsPoint(x, y)) m_device->SetPixelUnderCursor(x, y, m_colour);
}

void HPainter::BlendPoint(int32_t x, int32_t y, uint8_t coverage) {
  x += m_originX;
  y += m_originY;
  if (!m_device || !m_clip || !m_clip->ContainsPoint(x, y)) return;
  HDevExport* sink = m_device->GetPointSink();
  if (!sink) return;
  sink->SetColor(m_colour);
  sink->SetRegion(m_clip);
  sink->SetBackgroundSource(m_background);
  sink->PutCoveragePoint(x, y, coverage, true);
}

void HPainter::DrawHLine(int32_t x1, int32_t x2, int32_t y) {
  HRect e(std::min(x1, x2) + m_originX, y + m_originY, std::max(x1, x2) + m_originX, y + m_originY);
  const uint32_t c = m_colour;
  ForEachClipRect(
      e, [&](int32_t a, int32_t yy, int32_t b, int32_t) { m_device->HLine(a, b, yy, c); },
      [&](int32_t a, int32_t yy, int32_t b, int32_t) { m_device->HLineUnderCursor(a, b, yy, c); });
}

void HPainter::DrawVLine(int32_t x, int32_t y1, int32_t y2) {
  HRect e(x + m_originX, std::min(y1, y2) + m_originY, x + m_originX, std::max(y1, y2) + m_originY);
  const uint32_t c = m_colour;
  ForEachClipRect(
      e, [&](int32_t xx, int32_t a, int32_t, int32_t b) { m_device->VLine(xx, a, b, c); },
      [&](int32_t xx, int32_t a, int32_t, int32_t b) { m_device->VLineUnderCursor(xx, a, b, c); });
}

void HPainter::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (y1 == y2) {
    DrawHLine(x1, x2, y1);
  } else if (x1 == x2) {
    DrawVLine(x1, y1, y2);
  } else {
    DrawSlantLine(x1, y1, x2, y2);
  }
}

void HPainter::PlotPoint(int32_t x, int32_t y, const HRegion& open, const HRegion& cursorPart) {
  if (open.ContainsPoint(x, y)) {
    m_device->SetPixel(x, y, m_colour);
  } else if (cursorPart.ContainsPoint(x, y)) {
    m_device->SetPixelUnderCursor(x, y, m_colour);
  }
}

void HPainter::DrawSlantLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 == x2 || y1 == y2 || !m_device || !m_clip) return;
  x1 += m_originX;
  x2 += m_originX;
  y1 += m_originY;
  y2 += m_originY;
  HRegion cursorPart, open;
  m_device->SplitClip(*m_clip, cursorPart, open);
  int32_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const bool steep = dx < dy;
  // Walk along u (x, or y for steep lines); v is the other coordinate.
  int32_t u1 = steep ? y1 : x1, v1 = steep ? x1 : y1, u2 = steep ? y2 : x2, v2 = steep ? x2 : y2;
  if (steep) std::swap(dx, dy);
  if (u2 < u1) {
    std::swap(u1, u2);
    std::swap(v1, v2);
  }
  const int32_t vstep = v2 > v1 ? 1 : -1;
  int32_t e = 2 * dy - dx;
  int32_t u = u1, v = v1;
  auto plot = [&] { steep ? PlotPoint(v, u, open, cursorPart) : PlotPoint(u, v, open, cursorPart); };
  plot();
  while (u < u2) {
    if (e < 0) {
      e += 2 * dy;
    } else {
      e += 2 * dy - 2 * dx;
      v += vstep;
    }
    ++u;
    plot();
  }
}

void HPainter::DrawRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  DrawHLine(x1, x2, y1);
  DrawHLine(x1, x2, y2);
  DrawVLine(x1, y1, y2);
  DrawVLine(x2, y1, y2);
}

void HPainter::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x2 < x1 || y2 < y1) return;
  HRect e(x1 + m_originX, y1 + m_originY, x2 + m_originX, y2 + m_originY);
  const uint32_t c = m_backColour;
  ForEachClipRect(
      e, [&](int32_t a, int32_t b, int32_t cc, int32_t d) { m_device->FillRect(a, b, cc, d, c); },
      [&](int32_t a, int32_t b, int32_t cc, int32_t d) { m_device->FillRectUnderCursor(a, b, cc, d, c); });
}

void HPainter::DrawDashedHLine(int32_t x1, int32_t x2, int32_t y, int32_t dash, int32_t periodFactor) {
  if (dash <= 0 || periodFactor <= 0) return;
  int32_t n = std::abs(x2 - x1) / dash;
  if (n < 1) return;
  for (int32_t a = x1, k = 0; k < n; a += dash * periodFactor, k += periodFactor) DrawHLine(a, a + dash, y);
}

void HPainter::DrawDashedVLine(int32_t x, int32_t y1, int32_t y2, int32_t dash, int32_t periodFactor) {
  if (dash <= 0 || periodFactor <= 0) return;
  int32_t n = std::abs(y2 - y1) / dash;
  if (n < 1) return;
  for (int32_t a = y1, k = 0; k < n; a += dash * periodFactor, k += periodFactor) DrawVLine(x, a, a + dash);
}

void HPainter::GradientFill(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint32_t from, uint32_t to,
                            int32_t direction) {
  if (x2 < x1 || y2 < y1 || (direction != 0 && direction != 1)) return;
  float r = float((from >> 16) & 0xFF), g = float((from >> 8) & 0xFF), b = float(from & 0xFF);
  const int32_t span = direction == 0 ? x2 - x1 : y2 - y1;
  float dr = 0, dg = 0, db = 0;
  if (span > 0) {
    dr = (float((to >> 16) & 0xFF) - r) / float(span);
    dg = (float((to >> 8) & 0xFF) - g) / float(span);
    db = (float(to & 0xFF) - b) / float(span);
  }
  uint32_t current = from;
  const int32_t last = direction == 0 ? x2 : y2;
  for (int32_t i = direction == 0 ? x1 : y1; i < last; ++i) {
    m_colour = current;
    direction == 0 ? DrawVLine(i, y1, y2) : DrawHLine(x1, x2, i);
    r += dr;
    g += dg;
    b += db;
    current = ((static_cast<uint32_t>(static_cast<int32_t>(r)) << 16) & 0xFF0000) |
              ((static_cast<uint32_t>(static_cast<int32_t>(g)) << 8) & 0xFF00) |
              (static_cast<uint32_t>(static_cast<int32_t>(b)) & 0xFF);
  }
  m_colour = to;
  direction == 0 ? DrawVLine(x2, y1, y2) : DrawHLine(x1, x2, y2);
}

void HPainter::DrawImage(int32_t x, int32_t y, int32_t w, int32_t h, const uint32_t* px) {
  if (!px || w < 1 || h < 1) return;
  const int32_t X = x + m_originX, Y = y + m_originY;
  HRect e(X, Y, X + w - 1, Y + h - 1);
  ForEachClipRect(
      e,
      [&](int32_t a, int32_t b, int32_t c, int32_t d) {
        for (int32_t yy = b; yy <= d; ++yy)
          m_device->WriteSpan(a, yy, c - a + 1, px + (a - X) + static_cast<intptr_t>(yy - Y) * w);
      },
      [&](int32_t a, int32_t b, int32_t c, int32_t d) {
        for (int32_t yy = b; yy <= d; ++yy)
          m_device->WriteSpanUnderCursor(a, yy, c - a + 1, px + (a - X) + static_cast<intptr_t>(yy - Y) * w);
      });
}

void HPainter::DrawImageTransparent(int32_t x, int32_t y, int32_t w, int32_t h, const uint32_t* px, uint32_t key) {
  if (!px || w < 1 || h < 1) return;
  const int32_t X = x + m_originX, Y = y + m_originY;
  HRect e(X, Y, X + w - 1, Y + h - 1);
  auto each = [&](bool cursor) {
    return [&, cursor](int32_t a, int32_t b, int32_t c, int32_t d) {
      for (int32_t yy = b; yy <= d; ++yy)
        for (int32_t xx = a; xx <= c; ++xx) {
          uint32_t p = px[(xx - X) + static_cast<intptr_t>(yy - Y) * w];
          if (p == key) continue;
          cursor ? m_device->SetPixelUnderCursor(xx, yy, p) : m_device->SetPixel(xx, yy, p);
        }
    };
  };
  ForEachClipRect(e, each(false), each(true));
}

void HPainter::DrawImageRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint32_t* px, int32_t rowLength) {
  if (!px || x2 < x1 || y2 < y1) return;
  const int32_t X = x1 + m_originX, Y = y1 + m_originY;
  HRect e(X, Y, x2 + m_originX, y2 + m_originY);
  ForEachClipRect(
      e, [&](int32_t a, int32_t b, int32_t c, int32_t d) { m_device->PutBlock(a, b, c, d, px, a - X, b - Y, rowLength); },
      [&](int32_t a, int32_t b, int32_t c, int32_t d) {
        m_device->PutBlockUnderCursor(a, b, c, d, px, a - X, b - Y, rowLength);
      });
}

void HPainter::ScaledImpl(const HRect& dst, const HImage& image, const HRect& src, bool keyed, uint32_t key) {
  if (!image.GetPixels() || !m_device || !m_clip) return;
  const int32_t dw = dst.Width(), dh = dst.Height(), sw = src.Width(), sh = src.Height();
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  // The source must lie inside the image; an outside part is not read.
  if (src.left < 0 || src.top < 0 || src.right > image.GetWidth() || src.bottom > image.GetHeight()) return;
  for (int32_t i = 0; i < dh; ++i) {
    const uint32_t* row = image.GetPixels() + static_cast<intptr_t>(src.top + int64_t(i) * sh / dh) * image.GetWidth();
    for (int32_t j = 0; j < dw; ++j) {
      uint32_t p = row[src.left + int64_t(j) * sw / dw];
      if (keyed && p == key) continue;
      m_colour = p;
      int32_t x = dst.left + m_originX + j, y = dst.top + m_originY + i;
      if (m_clip->ContainsPoint(x, y)) m_device->SetPixelUnderCursor(x, y, p);
    }
  }
}

void HPainter::DrawImageScaled(const HRect& dst, const HImage& image, const HRect& src) {
  ScaledImpl(dst, image, src, false, 0);
}

void HPainter::DrawImageScaledTransparent(const HRect& dst, const HImage& image, const HRect& src, uint32_t key) {
  ScaledImpl(dst, image, src, true, key);
}

void HPainter::DrawDottedRect(const HRect& rect, uint32_t colour) {
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  const uint32_t saved = m_colour;
  m_colour = colour;
  const int32_t X = rect.left, Y = rect.top, w = rect.Width(), h = rect.Height();
  for (int32_t i = 0; i < w; i += 2) {
    DrawPoint(X + i, Y);
    DrawPoint(X + i, Y + h - 1);
  }
  for (int32_t j = 2; j <= h - 2; j += 2) {
    DrawPoint(X, Y + j);
    DrawPoint(X + w - 1, Y + j);
  }
  m_colour = saved;
}

void HPainter::DrawRoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t rx, int32_t ry,
                             uint32_t edgeColour, uint32_t fillColour, uint32_t flags, bool cornerPixels, bool fill) {
  if (x2 < x1 || y2 < y1) return;
  const bool tl = flags & kRoundTopLeft, tr = flags & kRoundTopRight;
  const bool bl = flags & kRoundBottomLeft, br = flags & kRoundBottomRight;
  rx = std::max(rx, 0);
  ry = std::max(ry, 0);
  const int32_t height = y2 - y1 + 1, width = x2 - x1 + 1;
  if (((tl && bl) || (tr && br)) && height < 2 * ry) ry = height / 2;
  if (((tl && tr) || (bl && br)) && width < 2 * rx) rx = width / 2;
  const std::vector<HPoint16> pts = QuarterEllipsePoints(rx, ry);

  if (fill && !pts.empty()) {
    m_colour = fillColour;
    const int32_t widen = 2 + (rx != ry ? 1 : 0);
    int32_t k = 1;  // the first run counts its first point twice
    for (size_t i = 0; i < pts.size(); ++i) {
      ++k;
      const bool last = i + 1 == pts.size();
      if (!last && pts[i + 1].y == pts[i].y) continue;
      const int32_t px = pts[i].x, py = pts[i].y;
      const int32_t w = last ? 0 : std::min(k / 2 - 1, widen);
      k = 0;
      auto span = [&](int32_t a, int32_t b, int32_t y) {
        if (b >= a) DrawHLine(a, b, y);
      };
      const int32_t top = y1 + ry - py, bottom = y2 - ry + py;
      if (tl) span(x1, x1 + rx - px + w, top);
      if (tr) span(x2 - rx + px - w, x2, top);
      if (bl) span(x1, x1 + rx - px + w, bottom);
      if (br) span(x2 - rx + px - w, x2, bottom);
    }
  }

  m_colour = edgeColour;
  const int32_t v = edgeColour == fillColour ? 0 : rx;
  if (flags & kRoundTopEdge) DrawHLine(tl ? x1 + v + 1 : x1, tr ? x2 - v - 1 : x2 - 1, y1);
  if (flags & kRoundBottomEdge) DrawHLine(bl ? x1 + v + 1 : x1, br ? x2 - v - 1 : x2 - 1, y2);
  if (flags & kRoundLeftEdge) DrawVLine(x1, tl ? y1 + ry : y1, bl ? y2 - ry : y2);
  if (flags & kRoundRightEdge) DrawVLine(x2, tr ? y1 + ry : y1, br ? y2 - ry : y2);

  if (cornerPixels) {
    // The rasteriser gives one point per pixel of the curve, each fully covered.
    constexpr uint8_t kCoverage = 255;
    for (const HPoint16& p : pts) {
      const int32_t top = y1 + ry - p.y, bottom = y2 - ry + p.y;
      if (edgeColour == fillColour && (top <= y1 || bottom > y2)) continue;
      if (tl) BlendPoint(x1 + rx - p.x, top, kCoverage);
      if (tr) BlendPoint(x2 - rx + p.x, top, kCoverage);
      if (bl) BlendPoint(x1 + rx - p.x, bottom, kCoverage);
      if (br) BlendPoint(x2 - rx + p.x, bottom, kCoverage);
    }
  }
}

void HPainter::DrawArc(int16_t cx, int16_t cy, int16_t radius, float start, float end, uint32_t colour) {
  if (!m_device || !m_clip) return;
  HDevExport* sink = m_device->GetPointSink();
  if (!sink) return;
  sink->SetColor(colour);
  sink->SetRegion(m_clip);
  HArc arc(HPoint(cx, cy), radius, start, end);  // brings the angles into 0..2 pi
  arc.ExportFiltered(sink, 100, 1, 3);
}

void HPainter::DrawText(int32_t x, int32_t y, const char* text, int32_t length) {
  if (!text || length <= 0 || !m_font || !m_device || !m_clip) return;
  HDevExport* sink = m_device->GetPointSink();
  if (!sink) return;
  sink->SetColor(m_colour);
  sink->SetRegion(m_clip);
  sink->SetBackgroundSource(m_background);
  m_font->DrawText(sink, x + m_originX, y + m_originY, text, length);
}

void ScaleImageBlock(uint32_t* dst, int32_t x, int32_t y, int32_t dstRowLength, int32_t width, int32_t height,
                     const HImage& image, int32_t srcX, int32_t srcY, int32_t srcRowLength, int32_t srcWidth,
                     int32_t srcHeight) {
  if (dstRowLength <= 0 || !dst || !image.GetPixels() || width <= 0 || height <= 0) return;
  for (int32_t i = 0; i < height; ++i) {
    const uint32_t* srow = image.GetPixels() + static_cast<intptr_t>(srcY + int64_t(i) * srcHeight / height) * srcRowLength;
    uint32_t* drow = dst + x + static_cast<intptr_t>(y + i) * dstRowLength;
    for (int32_t j = 0; j < width; ++j) drow[j] = srow[srcX + int64_t(j) * srcWidth / width];
  }
}
