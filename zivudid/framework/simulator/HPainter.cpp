/*
 * Turns drawing calls in painter coordinates into clipped writes on an output device. Runs, fills
 * and unscaled images pass through ForEachClipRect, where the device splits the clip, so that
 * pixels clear of the software cursor are written directly and the others through the UnderCursor
 * calls. Text, arcs, blended points and rounded dotted frames go to the device's point sink
 * instead, whose colour and region are shared state and must be set before points are put. Several
 * methods leave m_colour changed. The free functions at the end scale images into plain arrays,
 * draw a notice box and clip segments.
 */
#include "zivudid/framework/simulator/HPainter.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HPatternManager.h"

#include "zivudid/framework/commontool/HEllipse.h"
#include "zivudid/framework/commontool/HShape.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HShapeGenerator.h"

// Without an alternate region the clip serves for both. The default font is taken at construction,
// so a later SetDefaultFont does not reach painters that already exist.
HPainter::HPainter(HOutputDevice* device, HBackgroundSource* background, const HRegion* clip, int32_t originX,
                   int32_t originY, const HRegion* alternate)
    : m_device(device),
      m_background(background),
      m_clip(clip),
      m_alternate(alternate ? alternate : clip),
      m_savedClip(clip),
      m_originX(originX),
      m_originY(originY),
      m_font(GetDefaultFont()) {}

namespace {
// Both fonts are null until set and are not deleted here: whoever sets one must keep it alive
// while painters use it. With a null font the text methods draw nothing.
HPainterFont* g_defaultFont = nullptr;
HPainterFont* g_noticeFont = nullptr;
}  // namespace

void HPainter::SetDefaultFont(HPainterFont* font) { g_defaultFont = font; }
HPainterFont* HPainter::GetDefaultFont() { return g_defaultFont; }
void SetNoticeFont(HPainterFont* font) { g_noticeFont = font; }
HPainterFont* GetNoticeFont() { return g_noticeFont; }

// Calls plain(x1, y1, x2, y2) for the extent (device coordinates, inclusive)
// clamped to each rectangle of the open part, then cursor(...) over the
// part under the software cursor.
template <class Plain, class Cursor>
void HPainter::ForEachClipRect(const HRect& e, Plain plain, Cursor cursor) {
  if (!m_device || !m_clip || m_clip->IsEmpty()) return;
  // The extent includes its right and bottom pixels while HRect and region rectangles exclude
  // theirs, hence the + 1 here and the - 1 in the walk below.
  if (!m_clip->GetExtents().Overlaps(HRect(e.left, e.top, e.right + 1, e.bottom + 1))) return;
  HRegion cursorPart, open;
  m_device->SplitClip(*m_clip, cursorPart, open);
  auto walk = [&](const HRegion& r, auto&& fn) {
    for (const HRegionNode* n = r.First(); n; n = n->next) {
      // An extent from 10 to 20 against a rectangle with left 15 and right 18 gives the inclusive
      // run 15 to 17. An empty overlap yields x1 > x2 and is dropped.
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
  // The clip is tested whole, not split, so the point may lie under the cursor and has to take the
  // UnderCursor path.
  if (m_device && m_clip && m_clip->ContainsPoint(x, y)) m_device->SetPixelUnderCursor(x, y, m_colour);
}

void HPainter::BlendPoint(int32_t x, int32_t y, uint8_t coverage) {
  x += m_originX;
  y += m_originY;
  if (!m_device || !m_clip || !m_clip->ContainsPoint(x, y)) return;
  HDevExport* sink = m_device->GetPointSink();
  if (!sink) return;
  // The sink is shared by whoever draws on this device, so colour, region and background are set
  // again for each point; values left by an earlier text or arc would otherwise apply.
  sink->SetColor(m_colour);
  sink->SetRegion(m_clip);
  sink->SetBackgroundSource(m_background);
  sink->PutCoveragePoint(x, y, coverage, true);
}

void HPainter::DrawHLine(int32_t x1, int32_t x2, int32_t y) {
  // The ends may come in either order and both are drawn. Sorting is needed because
  // ForEachClipRect drops an extent whose left exceeds its right.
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
  // Level and upright lines must be sorted out here, since DrawSlantLine returns at once for them.
  if (y1 == y2) {
    DrawHLine(x1, x2, y1);
  } else if (x1 == x2) {
    DrawVLine(x1, y1, y2);
  } else {
    DrawSlantLine(x1, y1, x2, y2);
  }
}

// Takes device coordinates and the two parts of a clip already split by the caller. A point in
// neither part is outside the clip and is dropped.
void HPainter::PlotPoint(int32_t x, int32_t y, const HRegion& open, const HRegion& cursorPart) {
  if (open.ContainsPoint(x, y)) {
    m_device->SetPixel(x, y, m_colour);
  } else if (cursorPart.ContainsPoint(x, y)) {
    m_device->SetPixelUnderCursor(x, y, m_colour);
  }
}

// Bresenham's line with both ends drawn. The clip is split once for the whole line, then tested
// point by point. From (0,0) to (4,2), e starts at 0 and the points are (0,0), (1,1), (2,1),
// (3,2), (4,2).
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
  // After the swap dx is the longer distance, so one step along u moves v by at most one and
  // leaves no gap.
  if (steep) std::swap(dx, dy);
  // Walking towards greater u makes a line cover the same pixels whichever end it is given first.
  if (u2 < u1) {
    std::swap(u1, u2);
    std::swap(v1, v2);
  }
  const int32_t vstep = v2 > v1 ? 1 : -1;
  // The sign of e decides whether v moves with the next step; zero counts as a move. Integer
  // arithmetic suffices because the terms are doubled.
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
  // The corners are written twice, in the same colour. The corner points may come in any order, as
  // the line methods sort their ends.
  DrawHLine(x1, x2, y1);
  DrawHLine(x1, x2, y2);
  DrawVLine(x1, y1, y2);
  DrawVLine(x2, y1, y2);
}

void HPainter::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Unlike the lines, a rectangle with swapped corners draws nothing. The fill takes the
  // background colour m_backColour, not the pen colour, and includes both corners.
  if (x2 < x1 || y2 < y1) return;
  HRect e(x1 + m_originX, y1 + m_originY, x2 + m_originX, y2 + m_originY);
  const uint32_t c = m_backColour;
  ForEachClipRect(
      e, [&](int32_t a, int32_t b, int32_t cc, int32_t d) { m_device->FillRect(a, b, cc, d, c); },
      [&](int32_t a, int32_t b, int32_t cc, int32_t d) { m_device->FillRectUnderCursor(a, b, cc, d, c); });
}

void HPainter::DrawDashedHLine(int32_t x1, int32_t x2, int32_t y, int32_t dash, int32_t periodFactor) {
  if (dash <= 0 || periodFactor <= 0) return;
  // n counts the whole dash lengths that fit; a remainder stays blank. From 0 to 20 with dash 5
  // and factor 2, n is 4 and the dashes cover 0..5 and 10..15. A factor of 1 gives a line without
  // gaps.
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
  // Direction 0 changes colour from column to column, 1 from row to row; other values draw
  // nothing.
  if (x2 < x1 || y2 < y1 || (direction != 0 && direction != 1)) return;
  float r = float((from >> 16) & 0xFF), g = float((from >> 8) & 0xFF), b = float(from & 0xFF);
  const int32_t span = direction == 0 ? x2 - x1 : y2 - y1;
  float dr = 0, dg = 0, db = 0;
  // An area one line thick has no steps to divide by; it skips the loop and gets the colour to.
  if (span > 0) {
    dr = (float((to >> 16) & 0xFF) - r) / float(span);
    dg = (float((to >> 8) & 0xFF) - g) / float(span);
    db = (float(to & 0xFF) - b) / float(span);
  }
  uint32_t current = from;
  const int32_t last = direction == 0 ? x2 : y2;
  // The last line is left out of the loop and drawn in exactly the colour to, so that rounding in
  // the float sums cannot show at the end. Red from 0 to 255 over a span of 10 steps by 25.5 and
  // gives 0, 25, 51 and so on, cut towards zero.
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
  // The pen colour stays at to after the call.
  m_colour = to;
  direction == 0 ? DrawVLine(x2, y1, y2) : DrawHLine(x1, x2, y2);
}

void HPainter::DrawImage(int32_t x, int32_t y, int32_t w, int32_t h, const uint32_t* px) {
  if (!px || w < 1 || h < 1) return;
  // Both corners of the image in device coordinates are needed below: subtracting X and Y from a
  // clipped position gives the place in the source. With X = 10 and a clip starting at 12, reading
  // starts at source column 2. Rows are w pixels long with no padding.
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
    // The flag is captured by copy because it is a parameter of the outer lambda and is gone by
    // the time the inner one runs. The rest refers to locals of the method, which live until
    // ForEachClipRect returns.
    return [&, cursor](int32_t a, int32_t b, int32_t c, int32_t d) {
      for (int32_t yy = b; yy <= d; ++yy)
        for (int32_t xx = a; xx <= c; ++xx) {
          uint32_t p = px[(xx - X) + static_cast<intptr_t>(yy - Y) * w];
          // The comparison covers the full 32 bits, so a pixel whose top byte differs from the
          // key's is drawn.
          if (p == key) continue;
          cursor ? m_device->SetPixelUnderCursor(xx, yy, p) : m_device->SetPixel(xx, yy, p);
        }
    };
  };
  ForEachClipRect(e, each(false), each(true));
}

void HPainter::DrawImageRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint32_t* px, int32_t rowLength) {
  if (!px || x2 < x1 || y2 < y1) return;
  // px is the pixel shown at (x1, y1), and rowLength is separate from the drawn width, so a piece
  // of a wider image can be drawn by passing the address of its first pixel.
  const int32_t X = x1 + m_originX, Y = y1 + m_originY;
  HRect e(X, Y, x2 + m_originX, y2 + m_originY);
  ForEachClipRect(
      e, [&](int32_t a, int32_t b, int32_t c, int32_t d) { m_device->PutBlock(a, b, c, d, px, a - X, b - Y, rowLength); },
      [&](int32_t a, int32_t b, int32_t c, int32_t d) {
        m_device->PutBlockUnderCursor(a, b, c, d, px, a - X, b - Y, rowLength);
      });
}

// Nearest-pixel scaling behind both DrawImageScaled methods; dst and src exclude their right and
// bottom. Nothing is interpolated, which keeps comparison with the key exact.
void HPainter::ScaledImpl(const HRect& dst, const HImage& image, const HRect& src, bool keyed, uint32_t key) {
  if (!image.GetPixels() || !m_device || !m_clip) return;
  const int32_t dw = dst.Width(), dh = dst.Height(), sw = src.Width(), sh = src.Height();
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  // The source must lie inside the image; an outside part is not read.
  if (src.left < 0 || src.top < 0 || src.right > image.GetWidth() || src.bottom > image.GetHeight()) return;
  for (int32_t i = 0; i < dh; ++i) {
    // The product is formed in 64 bits before dividing. As i stays below dh, the quotient stays
    // below sh and the read stays inside src; 2 source rows over 4 target rows give 0, 0, 1, 1.
    const uint32_t* row = image.GetPixels() + static_cast<intptr_t>(src.top + int64_t(i) * sh / dh) * image.GetWidth();
    for (int32_t j = 0; j < dw; ++j) {
      uint32_t p = row[src.left + int64_t(j) * sw / dw];
      if (keyed && p == key) continue;
      // The pen colour ends as the last pixel taken, so set it again before drawing in another
      // colour.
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
  // Dots lie on even offsets from the left and top: a width of 5 gives 0, 2 and 4.
  for (int32_t i = 0; i < w; i += 2) {
    DrawPoint(X + i, Y);
    DrawPoint(X + i, Y + h - 1);
  }
  // The sides begin at 2, since the top row has already set the corner, and stop above the bottom
  // row, which was dotted with the top one.
  for (int32_t j = 2; j <= h - 2; j += 2) {
    DrawPoint(X, Y + j);
    DrawPoint(X + w - 1, Y + j);
  }
  m_colour = saved;
}

void HPainter::DrawDottedRect(const HRect& rect, int32_t rx, int32_t ry, uint32_t colour, bool rounded) {
  const int32_t w = rect.Width(), h = rect.Height();
  if (w <= 0 || h <= 0 || !m_device || !m_clip) return;
  HDevExport* sink = m_device->GetPointSink();
  if (!sink) return;
  sink->SetColor(colour);
  sink->SetRegion(m_clip);
  // Both radii are held below half the size and then made equal, so the corners are circular: a
  // width of 10 turns a radius of 8 into 4. This leaves room for a straight run between two
  // corners.
  if (rx != 0) {
    if (2 * rx >= w) rx = (w - 1) / 2;
    if (2 * ry >= h) ry = (h - 1) / 2;
    rx = ry = std::min(rx, ry);
  }
  // The sink takes device coordinates, so the origin is added here and not by a line method.
  const int32_t X = rect.left + m_originX, Y = rect.top + m_originY;
  const int32_t R = X + w - 1, B = Y + h - 1;
  if (!rounded) {
    auto dotted = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
      HLine(x1, y1, x2, y2).ExportFiltered(sink, 1, 1, 1);
    };
    dotted(X, Y, R, Y);
    dotted(X, B, R, B);
    // The sides start below the top row's dots; a rectangle too low for
    // them has none (their runs would leave it).
    if (h >= 4) {
      dotted(X, Y + 2, X, Y + h - 2);
      dotted(R, Y + 2, R, Y + h - 2);
    }
    return;
  }
  // If either radius is 0 or less, r is 0: the quarter stays empty and the four runs draw a
  // square-cornered frame.
  const int32_t r = std::max(0, std::min(rx, ry));
  // One quarter circle by Bresenham's three-way stepping, from the point on
  // the side (r, 0) towards the one on the top (0, r), both ends left to the
  // straight runs.
  std::vector<HPoint> quarter;
  // x climbs from -r to 0 while y grows. For r = 2 the stored points are (2,1) and (1,2); the y >
  // 0 test drops (2,0), and the loop ends before (0,2).
  for (int32_t x = -r, y = 0, err = 2 - 2 * r; x < 0;) {
    if (y > 0) quarter.emplace_back(-x, y);
    const int32_t e = err;
    if (e <= y) err += ++y * 2 + 1;
    if (e > x || err > y) err += ++x * 2 + 1;
  }
  // Every second point of each corner and each run, counted afresh.
  auto corner = [&](int32_t cx, int32_t cy, int32_t sx, int32_t sy) {
    // The signs mirror the one quarter into the corner wanted. Starting from index 0 each time
    // makes the four corners mirror images of each other.
    for (size_t i = 0; i < quarter.size(); i += 2) sink->PutPoint(cx + sx * quarter[i].x, cy + sy * quarter[i].y, true);
  };
  auto run = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // The coordinate that differs between the ends is stepped. For a run of a single point both
    // conditions hold, both coordinates move and the loop ends after one dot.
    for (int32_t k = 0, x = x1, y = y1; x <= x2 && y <= y2; k += 2, x = x1 + (y1 == y2 ? k : 0), y = y1 + (x1 == x2 ? k : 0))
      sink->PutPoint(x, y, true);
  };
  corner(X + r, Y + r, -1, -1);
  corner(R - r, Y + r, 1, -1);
  corner(X + r, B - r, -1, 1);
  corner(R - r, B - r, 1, 1);
  run(X + r, Y, R - r, Y);
  run(X + r, B, R - r, B);
  run(X, Y + r, X, B - r);
  run(R, Y + r, R, B - r);
}

// Draws a frame with chosen rounded corners and edges, both corner points included. The fill
// colours the corner areas between the rectangle's sides and the curve, not the body. The pen
// colour ends as edgeColour.
void HPainter::DrawRoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t rx, int32_t ry,
                             uint32_t edgeColour, uint32_t fillColour, uint32_t flags, bool cornerPixels, bool fill) {
  if (x2 < x1 || y2 < y1) return;
  const bool tl = flags & kRoundTopLeft, tr = flags & kRoundTopRight;
  const bool bl = flags & kRoundBottomLeft, br = flags & kRoundBottomRight;
  rx = std::max(rx, 0);
  ry = std::max(ry, 0);
  const int32_t height = y2 - y1 + 1, width = x2 - x1 + 1;
  // A radius is reduced only where two rounded corners share a side and would overlap: height 10
  // with ry = 8 gives 5. A corner alone on its side keeps its radius.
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
      // Neighbouring points with equal y form one run, and just its last point draws, giving one
      // span per row.
      if (!last && pts[i + 1].y == pts[i].y) continue;
      const int32_t px = pts[i].x, py = pts[i].y;
      // w carries the span past the curve point, so that the fill reaches under the edge pixels of
      // a flat run. With equal radii a run of 6 counted points gives min(2, 2) = 2, while one
      // counted point gives -1 and stops short of the curve. The final row is not widened.
      const int32_t w = last ? 0 : std::min(k / 2 - 1, widen);
      k = 0;
      auto span = [&](int32_t a, int32_t b, int32_t y) {
        // An empty span must be dropped here: DrawHLine sorts its ends and would draw it
        // backwards, outside the rectangle.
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
  // With different colours the straight edges begin beyond the curve: x1 = 0 and rx = 4 start the
  // top at 5. With equal colours they run on through the corner area, which has the same colour
  // anyway.
  const int32_t v = edgeColour == fillColour ? 0 : rx;
  if (flags & kRoundTopEdge) DrawHLine(tl ? x1 + v + 1 : x1, tr ? x2 - v - 1 : x2 - 1, y1);
  if (flags & kRoundBottomEdge) DrawHLine(bl ? x1 + v + 1 : x1, br ? x2 - v - 1 : x2 - 1, y2);
  // The side edges begin and end at the rows of the corner centres, where the curve meets the
  // side; a square corner takes the edge to the end.
  if (flags & kRoundLeftEdge) DrawVLine(x1, tl ? y1 + ry : y1, bl ? y2 - ry : y2);
  if (flags & kRoundRightEdge) DrawVLine(x2, tr ? y1 + ry : y1, br ? y2 - ry : y2);

  if (cornerPixels) {
    // The rasteriser gives one point per pixel of the curve, each fully covered.
    constexpr uint8_t kCoverage = 255;
    // The curve comes after the corner fill, which would otherwise cover it. BlendPoint takes the
    // edge colour from m_colour, set above.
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
  // The colour goes to the sink alone; the pen colour is untouched.
  sink->SetColor(colour);
  sink->SetRegion(m_clip);
  HArc arc(HPoint(cx, cy), radius, start, end);  // brings the angles into 0..2 pi
  arc.ExportFiltered(sink, 100, 1, 3);
}

// Prepares the shared sink once for a whole text, so DrawGlyph need not do it per character. Null
// means that font, device, clip or sink is missing, and callers then draw nothing. Later drawing
// through the same sink may change these settings, so the result should not be kept for another
// call.
HDevExport* HPainter::TextSink() {
  if (!m_font || !m_device || !m_clip) return nullptr;
  HDevExport* sink = m_device->GetPointSink();
  if (!sink) return nullptr;
  sink->SetColor(m_colour);
  sink->SetRegion(m_clip);
  sink->SetBackgroundSource(m_background);
  return sink;
}

namespace {
bool IsEmptyCharacter(const char* p) { return *p == 0 || *p == '\n' || *p == '\r'; }
}  // namespace

// Puts one character at the pen position and returns its metrics, from which DrawText moves the
// pen. The sink must come from TextSink, as no font check is made here. An underlineLength of 0
// means the glyph's own advance.
HFontGlyphGrids HPainter::DrawGlyph(int32_t x, int32_t y, const char* character, HPointExport* sink,
                                  int32_t underlineLength) {
  if (IsEmptyCharacter(character)) return {};
  const HFontGlyphGrids g = m_font->GetGlyph(character);
  // Without a bitmap nothing is put, but the metrics still go back, so the caller's pen can move.
  if (g.pitch <= 0 || g.rows <= 0 || !g.bitmap) return g;
  const int32_t bx = x + m_originX + g.left, by = y + m_originY + g.top;
  for (int32_t r = 0; r < g.rows; ++r) {
    const uint8_t* row = g.bitmap + static_cast<intptr_t>(r) * g.pitch;
    // Grey glyphs have one coverage byte per pixel, so pitch counts columns. Otherwise a byte
    // holds eight pixels, the highest bit leftmost: 0xA0 sets columns 0 and 2.
    if (g.grays) {
      for (int32_t c = 0; c < g.pitch; ++c)
        if (row[c]) sink->PutCoveragePoint(bx + c, by + r, row[c], true);
    } else {
      for (int32_t k = 0; k < g.pitch; ++k)
        for (int32_t b = 0; b < 8; ++b)
          if (row[k] & (0x80u >> b)) sink->PutPoint(bx + 8 * k + b, by + r, true);
    }
  }
  // The line runs from the bitmap's left column over the length, both ends
  // included, so that the lines of neighbouring glyphs join.
  const int32_t length = underlineLength ? underlineLength : g.advance;
  // The row is measured from the text position y, not from the bitmap's top, so lines under glyphs
  // of different heights stay level.
  auto line = [&](int32_t position, int32_t thickness) {
    for (int32_t t = 0; t < thickness; ++t)
      for (int32_t c = 0; c <= length; ++c) sink->PutPoint(bx + c, y + m_originY + position + t, true);
  };
  if (m_font->HasUnderline()) line(m_font->GetUnderlinePosition(), m_font->GetUnderlineThickness());
  if (m_font->HasStrikeOut()) line(m_font->GetStrikePosition(), m_font->GetStrikeThickness());
  return g;
}

HFontGlyphGrids HPainter::DrawChar(int32_t x, int32_t y, const char* character) {
  HDevExport* sink = character ? TextSink() : nullptr;
  if (!sink) return {};
  return DrawGlyph(x, y, character, sink, 0);
}

void HPainter::DrawText(int32_t x, int32_t y, const char* text, int32_t length) {
  HDevExport* sink = text ? TextSink() : nullptr;
  if (!sink) return;
  int32_t pen = 0;
  // length counts bytes, while Next moves by whole characters, so p may advance by more than one.
  // A length of 0 or less draws nothing.
  for (const char* p = text; p < text + length; p = m_font->Next(p)) pen += DrawGlyph(x + pen, y, p, sink, 0).advance;
}

void HPainter::DrawTextSpaced(int32_t x, int32_t y, const char* text, int32_t length, const int32_t* advances,
                              int32_t count) {
  if (!advances) {
    DrawText(x, y, text, length);
    return;
  }
  HDevExport* sink = text ? TextSink() : nullptr;
  if (!sink) return;
  int32_t pen = 0;
  const char* p = text;
  // Ends at whichever runs out first, the advances or the text.
  for (int32_t i = 0; i < count && p < text + length; ++i, p = m_font->Next(p)) {
    // The given advance also serves as the line length, so that underlines still join when
    // characters are spread apart.
    DrawGlyph(x + pen, y, p, sink, advances[i]);
    pen += advances[i];
  }
}

// Draws the text whole if it fits the width, otherwise as many leading characters as leave room
// for three dots.
void HPainter::DrawTextEllipsis(int32_t x, int32_t y, int32_t width, const char* text) {
  HDevExport* sink = text ? TextSink() : nullptr;
  if (!sink) return;
  static const char kDot[] = ".";
  const int32_t dot = m_font->GetCharWidth(kDot);
  int32_t pen = 0;
  const char* p = text;
  if (m_font->GetTextWidth(text, -1) <= width) {
    for (; *p; p = m_font->Next(p)) {
      DrawGlyph(x + pen, y, p, sink, 0);
      pen += m_font->GetCharWidth(p);
    }
    return;
  }
  for (; *p; p = m_font->Next(p)) {
    const int32_t cw = m_font->GetCharWidth(p);
    // With width 100 and dots 4 wide, characters may fill up to 88.
    if (pen + cw > width - 3 * dot) break;
    DrawGlyph(x + pen, y, p, sink, 0);
    pen += cw;
  }
  // The dots are checked against the width as well: a width of 10 with dots 4 wide shows two dots
  // and no characters.
  for (int32_t i = 0; i < 3 && pen + dot <= width; ++i) {
    DrawGlyph(x + pen, y, kDot, sink, 0);
    pen += dot;
  }
}

// Wraps text at words and returns the height used, counted to the bottom of the last line. Text
// that is null or empty returns one line height, and a missing font returns 0.
int32_t HPainter::DrawTextWrapped(int32_t x, int32_t y, int32_t width, int32_t height, const char* text,
                                  int32_t lineGap) {
  if (!m_font) return 0;
  const int32_t L = m_font->GetLineHeight();
  HDevExport* sink = text ? TextSink() : nullptr;
  if (!sink || !*text) return L;
  // c is the pen column, r the top of the current line, and h that line's height: 0 until
  // something is drawn on it, then L.
  int32_t c = 0, r = 0, h = 0;
  const char* p = text;
  auto wrap = [&] {
    r += lineGap + h;
    h = 0;
    c = 0;
  };
  // The test is on a line's top, so the last line may reach below height; a caller that must not
  // overrun has to clip, as DrawNoticeBox does.
  while (r <= height && *p) {
    if (m_font->IsSpace(p)) {
      if (*p == '\n') {
        r += lineGap + h;
        // An empty line has h = 0 and needs L added to take up space. With L = 16 and no gap, the
        // b of "a\\n\\nb" lands at row 32.
        if (c == 0) r += L;
        h = 0;
        c = 0;
      } else if (*p != '\r') {
        const int32_t cw = m_font->GetCharWidth(p);
        // A space that does not fit moves to the next line and is drawn there, not swallowed.
        // Carriage returns are skipped without drawing.
        if (c + cw > width) {
          r += lineGap + h;
          c = 0;
        }
        DrawGlyph(x + c, y + r, p, sink, 0);
        h = L;
        c += cw;
      }
      p = m_font->Next(p);
      continue;
    }
    const char* e = m_font->WordEnd(p);
    // A codec that finds no word still moves on by one character.
    if (e <= p) e = m_font->Next(p);
    const int32_t ww = m_font->GetTextWidth(p, static_cast<int32_t>(e - p));
    if (c + ww <= width) {
      DrawText(x + c, y + r, p, static_cast<int32_t>(e - p));
      h = L;
      c += ww;
      p = e;
    } else if (c > 0) {
      // p stays where it is, so the next pass tries the same word from column 0, where it either
      // fits or is split.
      wrap();
    } else {
      // A word wider than a whole line is split by characters.
      while (p < e) {
        const int32_t cw = m_font->GetCharWidth(p);
        // The c > 0 test lets a character wider than the line be drawn at column 0; without it p
        // would not move and the loop would go on wrapping.
        if (c + cw > width && c > 0) {
          wrap();
          break;
        }
        DrawGlyph(x + c, y + r, p, sink, 0);
        c += cw;
        h = L;
        p = m_font->Next(p);
      }
    }
  }
  return r + L;
}

// Nearest-pixel scaling into a plain array, with no clipping and no cursor. The target and source
// rectangles are not checked against their arrays, so the caller must keep them inside. Shrinking
// 6 source columns to 3 takes columns 0, 2 and 4.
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

void ScaleImageBlockTransparent(uint32_t* dst, int32_t x, int32_t y, int32_t dstRowLength, int32_t width,
                                int32_t height, const HImage& image, int32_t srcX, int32_t srcY, int32_t srcRowLength,
                                int32_t srcWidth, int32_t srcHeight, uint32_t key) {
  if (dstRowLength <= 0 || !dst || !image.GetPixels() || width <= 0 || height <= 0) return;
  for (int32_t i = 0; i < height; ++i) {
    const uint32_t* srow = image.GetPixels() + static_cast<intptr_t>(srcY + int64_t(i) * srcHeight / height) * srcRowLength;
    uint32_t* drow = dst + x + static_cast<intptr_t>(y + i) * dstRowLength;
    for (int32_t j = 0; j < width; ++j) {
      const uint32_t p = srow[srcX + int64_t(j) * srcWidth / width];
      // Skipped pixels keep what the target held, so the target must be filled beforehand.
      if (p != key) drow[j] = p;
    }
  }
}

// The target is packed, width pixels to a row, and the source rows have the image's own length.
void ScaleImageRows(uint32_t* dst, int32_t width, int32_t height, const HImage& image, int32_t srcX, int32_t srcY,
                    int32_t srcWidth, int32_t srcHeight) {
  ScaleImageBlock(dst, 0, 0, width, width, height, image, srcX, srcY, image.GetWidth(), srcWidth, srcHeight);
}

// Draws straight on frame device 0, within the screen's region. If the device, the screen object,
// its region or the notice font is missing, nothing appears.
void DrawNoticeBox(int32_t x, int32_t y, int32_t width, int32_t height, const char* text, uint32_t colour,
                   uint32_t backColour) {
  HFrameDevice* device = GetFrameDeviceRegistry().Get(0);
  auto* screen = dynamic_cast<HAbstractScreen*>(FindObjectById(SCREEN_OBJECT_ID));
  const HRegion* clip = screen ? screen->GetScreenRegion() : nullptr;
  if (!device || !clip || !g_noticeFont) return;
  // The box's corner becomes the origin, so the fill and text below use box coordinates, while the
  // clip regions stay in device coordinates.
  HPainter painter(device, HAbstractScreen::FrameBackground(), clip, x, y);
  painter.SetFont(g_noticeFont);
  painter.SetBackColor(backColour);
  painter.FillRect(0, 0, width - 1, height - 1);
  painter.SetColor(colour);
  // The text keeps its 5-pixel margin on the right too and stays inside the
  // box, so that it never writes over what lies beside the notice.
  HRegion inside(*clip);
  // Narrowing a copy leaves the screen's own region unchanged. The copy has to outlive the text
  // call, because the painter is given its address.
  inside.IntersectWith(HRect(x, y, x + width, y + height));
  painter.SetClipRegion(&inside);
  painter.DrawTextWrapped(5, 4, width - 10, height - 4, text, 0);
  // Flushing comes after the last write, so that fill and text go out together.
  device->Flush();
}

// Zero means inside, edges included. At most one horizontal and one vertical flag are set: for
// bounds 0..9 on both axes, (12, -1) gives right and above.
int32_t ClipOutCode(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  int32_t code = 0;
  if (x < left) {
    code |= kClipLeft;
  } else if (x > right) {
    code |= kClipRight;
  }
  if (y < top) {
    code |= kClipAbove;
  } else if (y > bottom) {
    code |= kClipBelow;
  }
  return code;
}

// Cohen-Sutherland clipping to an inclusive rectangle. From (0,-10) to (20,10) in 0..15 on both
// axes, the first end moves to (10,0) and the second to (15,5). On false the caller's coordinates
// are unchanged.
bool ClipSegment(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2, int32_t left, int32_t top, int32_t right,
                 int32_t bottom) {
  if (right < left || bottom < top) return false;
  // Differences between 32-bit coordinates can exceed 32 bits, so the working values are wider.
  int64_t ax = x1, ay = y1, bx = x2, by = y2;
  int32_t ca = ClipOutCode(x1, y1, left, top, right, bottom);
  int32_t cb = ClipOutCode(x2, y2, left, top, right, bottom);
  // Every pass puts one end point on the line of one edge, which clears that
  // edge's bit for good; eight passes cover both ends on all four edges.
  for (int pass = 0; pass < 8 && (ca | cb); ++pass) {
    // A shared flag puts both ends beyond the same edge, so nothing is visible. Passing this test
    // also means the ends differ in the coordinate divided by below, so the divisor is not zero.
    if (ca & cb) return false;
    const bool first = ca != 0;
    const int32_t code = first ? ca : cb;
    int64_t x, y;
    if (code & kClipAbove) {
      y = top;
      x = ax + (bx - ax) * (top - ay) / (by - ay);
    } else if (code & kClipBelow) {
      y = bottom;
      x = ax + (bx - ax) * (bottom - ay) / (by - ay);
    } else if (code & kClipLeft) {
      x = left;
      y = ay + (by - ay) * (left - ax) / (bx - ax);
    } else {
      x = right;
      y = ay + (by - ay) * (right - ax) / (bx - ax);
    }
    const int32_t nx = static_cast<int32_t>(x), ny = static_cast<int32_t>(y);
    if (first) {
      ax = nx;
      ay = ny;
      // The moved end needs a fresh code, as it may now be beyond an edge of the other axis.
      ca = ClipOutCode(nx, ny, left, top, right, bottom);
    } else {
      bx = nx;
      by = ny;
      cb = ClipOutCode(nx, ny, left, top, right, bottom);
    }
  }
  // An end still outside after the last pass counts as not visible.
  if (ca | cb) return false;
  x1 = static_cast<int32_t>(ax);
  y1 = static_cast<int32_t>(ay);
  x2 = static_cast<int32_t>(bx);
  y2 = static_cast<int32_t>(by);
  return true;
}
