/*
 * Draws points and blocks of 32-bit pixels into a pixel array, keeping a cursor image intact where
 * one is bound. The point sinks turn a coverage into a colour and pass it to SetPixelUnderCursor,
 * which offers each write to the cursor first. The block methods come in pairs: the plain one
 * writes memory directly and reports the area once through Touched, while the UnderCursor one goes
 * pixel by pixel. SplitClip tells a caller where each kind applies. The pixel methods skip empty
 * areas but do no clipping, so coordinates must already lie inside the array.
 */
#include "zivudid/framework/simulator/HOutputDevice.h"

#include <algorithm>
#include <cstring>

#include "zivudid/framework/simulator/HCursor.h"

// ------------------------------------------------------------ point sinks

uint32_t BlendCoverage(uint32_t b, uint32_t c, uint8_t coverage) {
  // Each of the three low bytes is blended on its own and the top byte of the result is 0. The
  // signed difference lets a channel fall as well as rise: from 200 to 0 at coverage 128 gives 200
  // - 100 = 100. Coverage 0 returns b's channels and 255 returns c's.
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    int32_t bc = static_cast<int32_t>((b >> shift) & 0xFF);
    int32_t cc = static_cast<int32_t>((c >> shift) & 0xFF);
    int32_t v = bc + coverage * (cc - bc) / 255;
    out |= static_cast<uint32_t>(v & 0xFF) << shift;
  }
  return out;
}

void HDevExport::PutPoint(int32_t x, int32_t y, bool checkClip) {
  // Narrowed before the clip test, so that the point tested is the point written: 65541 becomes 5
  // in both.
  x = static_cast<int16_t>(x);
  y = static_cast<int16_t>(y);
  if (!Admits(x, y, checkClip)) return;
  m_device->SetPixelUnderCursor(x, y, m_colour);
}

void HScreenLikeDevExport::PutCoveragePoint(int32_t x, int32_t y, uint8_t coverage, bool checkClip) {
  // Without a background nothing is drawn, even at full coverage.
  if (coverage == 0 || !m_background || !Admits(x, y, checkClip)) return;
  if (coverage == 255) {
    m_device->SetPixelUnderCursor(x, y, m_colour);
    return;
  }
  // The base colour comes from m_background and not from m_device.
  m_device->SetPixelUnderCursor(x, y, BlendCoverage(m_background->GetColorAt(x, y), m_colour, coverage));
}

// A RAM-like device does not blend: a point is the sink's colour or the
// background's. Only whole points in the sink's colour would leave a
// scalable font's small text as a few stems and dots, so a point at least
// half covered counts as whole.
void HGramDevExport::PutCoveragePoint(int32_t x, int32_t y, uint8_t coverage, bool checkClip) {
  if (coverage == 0 || !Admits(x, y, checkClip)) return;
  if (coverage >= 128) {
    m_device->SetPixelUnderCursor(x, y, m_colour);
  } else if (m_background) {
    // A point less than half covered, such as 127, is set to the background's colour; with no
    // background the pixel stays as it is.
    m_device->SetPixelUnderCursor(x, y, m_background->GetColorAt(x, y));
  }
}

void HPrinterLikeDevExport::PutCoveragePoint(int32_t x, int32_t y, uint8_t coverage, bool checkClip) {
  x = static_cast<int16_t>(x);
  y = static_cast<int16_t>(y);
  if (coverage == 0) return;
  // Blends with the fixed m_backColour, so no background object is needed. The clip is not
  // consulted here.
  m_device->SetPixelUnderCursor(x, y, coverage == 255 ? m_colour : BlendCoverage(m_backColour, m_colour, coverage));
}

// ------------------------------------------------------ pixel-array device

bool HPixelArrayDevice::CursorTakes(int32_t x, int32_t y, uint32_t colour) {
  // True means that the cursor took the colour and the caller must not write the pixel itself.
  return m_cursor && m_cursor->CaptureWrite(x, y, colour);
}

// Packs the rows without gaps and returns the position after the last pixel, so calls can be
// chained: a 3 x 2 block returns out + 6, an empty one out itself.
uint32_t* HPixelArrayDevice::ReadBlock(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* out) {
  if (w < 1 || h < 1) return out;
  for (int32_t j = 0; j < h; ++j, out += w) std::memcpy(out, At(x, y + j), sizeof(uint32_t) * static_cast<size_t>(w));
  return out;
}

void HPixelArrayDevice::ReadBlockEx(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* dst, int32_t dstPitch) {
  if (w < 1 || h < 1) return;
  // The pitch counts pixels, not bytes, and 0 or less means packed rows. With w of 3 and a pitch
  // of 8, row 2 starts at dst + 16 and the gaps are left alone.
  if (dstPitch <= 0) dstPitch = w;
  for (int32_t j = 0; j < h; ++j)
    std::memcpy(dst + static_cast<intptr_t>(j) * dstPitch, At(x, y + j), sizeof(uint32_t) * static_cast<size_t>(w));
}

void HPixelArrayDevice::SetPixel(int32_t x, int32_t y, uint32_t colour) {
  *At(x, y) = colour;
  // Touched takes the right and bottom edges as exclusive, hence the + 1.
  Touched(x, y, x + 1, y + 1);
}

void HPixelArrayDevice::SetPixelUnderCursor(int32_t x, int32_t y, uint32_t colour) {
  if (!CursorTakes(x, y, colour)) SetPixel(x, y, colour);
}

void HPixelArrayDevice::HLine(int32_t x1, int32_t x2, int32_t y, uint32_t colour) {
  // Both ends are inclusive, so x1 = 2 and x2 = 5 write four pixels. A reversed pair must stop
  // here, or Touched would get an inverted area.
  if (x2 < x1) return;
  std::fill_n(At(x1, y), x2 - x1 + 1, colour);
  Touched(x1, y, x2 + 1, y + 1);
}

void HPixelArrayDevice::HLineUnderCursor(int32_t x1, int32_t x2, int32_t y, uint32_t colour) {
  for (int32_t x = x1; x <= x2; ++x) SetPixelUnderCursor(x, y, colour);
}

void HPixelArrayDevice::VLine(int32_t x, int32_t y1, int32_t y2, uint32_t colour) {
  if (y2 < y1) return;
  for (int32_t y = y1; y <= y2; ++y) *At(x, y) = colour;
  // Reported once for the whole column, where a SetPixel for each point would report every pixel.
  Touched(x, y1, x + 1, y2 + 1);
}

void HPixelArrayDevice::VLineUnderCursor(int32_t x, int32_t y1, int32_t y2, uint32_t colour) {
  for (int32_t y = y1; y <= y2; ++y) SetPixelUnderCursor(x, y, colour);
}

// The corners are inclusive and srcPitch counts pixels. With srcX 2, srcY 1 and a pitch of 8, the
// second row is read from src + 2 + 2 * 8 = src + 18. The source must not overlap the rows
// written, since memcpy does not allow it.
void HPixelArrayDevice::PutBlock(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint32_t* src, int32_t srcX,
                                 int32_t srcY, int32_t srcPitch) {
  if (y2 < y1 || x2 < x1) return;
  for (int32_t y = y1; y <= y2; ++y)
    std::memcpy(At(x1, y), src + srcX + static_cast<intptr_t>(srcY + (y - y1)) * srcPitch,
                sizeof(uint32_t) * static_cast<size_t>(x2 - x1 + 1));
  Touched(x1, y1, x2 + 1, y2 + 1);
}

void HPixelArrayDevice::PutBlockUnderCursor(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint32_t* src,
                                            int32_t srcX, int32_t srcY, int32_t srcPitch) {
  // Reversed corners need no test, because the loops then do not run.
  for (int32_t y = y1; y <= y2; ++y)
    for (int32_t x = x1; x <= x2; ++x)
      SetPixelUnderCursor(x, y, src[srcX + (x - x1) + static_cast<intptr_t>(srcY + (y - y1)) * srcPitch]);
}

void HPixelArrayDevice::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
  if (y2 < y1 || x2 < x1) return;
  for (int32_t y = y1; y <= y2; ++y) std::fill_n(At(x1, y), x2 - x1 + 1, colour);
  Touched(x1, y1, x2 + 1, y2 + 1);
}

void HPixelArrayDevice::FillRectUnderCursor(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
  for (int32_t y = y1; y <= y2; ++y)
    for (int32_t x = x1; x <= x2; ++x) SetPixelUnderCursor(x, y, colour);
}

void HPixelArrayDevice::WriteSpan(int32_t x, int32_t y, int32_t n, const uint32_t* src) {
  if (n < 1) return;
  std::memcpy(At(x, y), src, sizeof(uint32_t) * static_cast<size_t>(n));
  Touched(x, y, x + n, y + 1);
}

void HPixelArrayDevice::WriteSpanUnderCursor(int32_t x, int32_t y, int32_t n, const uint32_t* src) {
  for (int32_t i = 0; i < n; ++i) SetPixelUnderCursor(x + i, y, src[i]);
}

// Takes a width and height, unlike PutBlock's corners, and src holds packed rows of w pixels.
void HPixelArrayDevice::WriteBlock(int32_t x, int32_t y, int32_t w, int32_t h, const uint32_t* src) {
  if (w < 1 || h < 1) return;
  for (int32_t j = 0; j < h; ++j)
    std::memcpy(At(x, y + j), src + static_cast<intptr_t>(j) * w, sizeof(uint32_t) * static_cast<size_t>(w));
  Touched(x, y, x + w, y + h);
}

void HPixelArrayDevice::WriteBlockUnderCursor(int32_t x, int32_t y, int32_t w, int32_t h, const uint32_t* src) {
  for (int32_t j = 0; j < h; ++j)
    for (int32_t i = 0; i < w; ++i) SetPixelUnderCursor(x + i, y + j, src[i + static_cast<intptr_t>(j) * w]);
}

// Splits clip into two parts that do not overlap: cursorPart for the UnderCursor methods and
// openPart for the faster direct ones. With no cursor shown, all of clip is open.
void HPixelArrayDevice::SplitClip(const HRegion& clip, HRegion& cursorPart, HRegion& openPart) {
  if (m_cursor && m_cursor->IsShown()) {
    HRect r = m_cursor->GetRect();
    HRegion cr(r);
    HRegion::Intersect(cursorPart, clip, cr);
    // Reads clip again after cursorPart was written, so the two must not be the same object.
    HRegion::Subtract(openPart, clip, cr);
    return;
  }
  cursorPart.Clear();
  openPart.Assign(clip);
}

// Negative sizes are raised to 0 before the cast, which would otherwise turn -1 into a huge count.
HBufferDevice::HBufferDevice(uint32_t fill, int32_t width, int32_t height)
    : m_storage(static_cast<size_t>(std::max(0, width)) * static_cast<size_t>(std::max(0, height)), fill),
      m_width(width),
      m_height(height) {
  // The device draws into the vector's own memory, so m_storage must not be resized while bound.
  Bind(m_storage.data(), width);
  SetPointSink(new HScreenLikeDevExport(this));
}

HGRamDevice::HGRamDevice(uint32_t* pixels, int32_t pitch, HCursor* cursor) {
  Bind(pixels, pitch);
  // With a cursor set, the UnderCursor methods can hand it pixels; a null one makes them write
  // directly.
  m_cursor = cursor;
  SetPointSink(new HGramDevExport(this));
}
