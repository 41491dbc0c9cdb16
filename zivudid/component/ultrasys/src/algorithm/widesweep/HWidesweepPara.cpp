/*
 * Keeps the panorama as packed 8-bit rows and works out how it is shown. Pictures enter through
 * SetImage, SetImageWindow or SetImageBlob, which size the buffer with HoldImage and so advance
 * the serial. Rotate derives the extent, the size of the turned picture less its empty margins;
 * FitZoom, ClampPan and NavDecision measure against that extent, not the stored size. Pan is
 * stored as the negative of the offset callers pass in. UpdateNavFrame relies on m_FitZoom, so the
 * fit must be computed before the navigation frame can be right.
 */
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepPara.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zivudid/component/ultrasys/src/algorithm/definition/HAsserter.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace AuxImaging {

namespace {
constexpr const char* kParaSource = "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepPara";
constexpr double kPi = 3.1415927;
constexpr float kZoomEpsilon = 0.000001F;

// Cuts towards zero, not down: 2.9 gives 2 and -2.9 gives -2, so values between -1 and 0 land on
// 0. The value must fit 32 bits, since a larger one has no defined conversion.
int32_t TruncP(double v) { return static_cast<int32_t>(std::trunc(v)); }
}  // namespace

HAuxImagePara::HAuxImagePara() { ResetAll(); }

HAuxImagePara& HAuxImagePara::Instance() {
  static HAuxImagePara instance;
  return instance;
}

// An installed refresher survives the reset, so the wide view need not install it again.
void HAuxImagePara::ResetAll() {
  m_DotPerLine = 500;
  m_LineCount = 120;
  // Both bounds are inclusive, so this is 800 columns by 541 rows. It has to lie inside the 800 x
  // 600 given to view 0 below.
  m_RoiLeft = 0, m_RoiTop = 6, m_RoiRight = 799, m_RoiBottom = 546;
  m_ScanArea = {};
  m_ImageWidth = m_ImageHeight = 0;
  m_image.clear();
  for (HAuxPoint& p : m_Corner) p = {};
  for (HAuxScale& s : m_Scale) s = {};
  m_frameTable.clear();
  m_FrameTableSize = 0;
  std::fill(std::begin(m_BlackMap), std::end(m_BlackMap), 0U);
  m_View[0] = HAuxViewPara{256, 110, 800, 600, 1.0F, 0, 0, 0, false};
  m_View[1] = HAuxViewPara{1056, 542, 224, 168, 1.0F, 0, 0, 0, false};
  for (HAuxPoint& p : m_NavFrame) p = {};
  m_FitZoom = 0.1F;
  m_PlaceX[0] = m_PlaceX[1] = m_PlaceY[0] = m_PlaceY[1] = 0;
  m_RotOriginX[0] = m_RotOriginX[1] = m_RotOriginY[0] = m_RotOriginY[1] = 0;
  m_Status = 1;
  m_ExtentWidth = m_ExtentHeight = 0;
  m_RealTime = m_NavEnabled = m_ActualSize = false;
  m_SweepStepPx = 25;
  m_refreshCount = 0;
}

// The arguments run top, left, bottom, right. They are checked against view 0 as it is now, so
// place the view before setting the region.
void HAuxImagePara::SetRoi(int32_t top, int32_t left, int32_t bottom, int32_t right) {
  // A region outside view 0's picture would have the capture copy from
  // outside it.
  const int32_t w = m_View[0].width, h = m_View[0].height;
  if (left < 0 || top < 0 || right < left || bottom < top || right >= w || bottom >= h) return;
  m_RoiLeft = left, m_RoiTop = top, m_RoiRight = right, m_RoiBottom = bottom;
}

// The old area is dropped before the checks, so a refused one leaves none set rather than the
// previous one.
bool HAuxImagePara::SetScanArea(const HScanArea& area) {
  // At least two columns, rows, lines and samples, none before the first.
  m_ScanArea = {};
  if (area.right <= area.left || area.bottom <= area.top || area.firstLine < 0 || area.lastLine <= area.firstLine ||
      area.firstSample < 0 || area.lastSample <= area.firstSample || area.lineLead < 0)
    return false;
  m_ScanArea = area;
  // Set here because the caller's own flag is not looked at.
  m_ScanArea.set = true;
  return true;
}

void HAuxImagePara::SetLineRange(int32_t first, int32_t last, int32_t dots) {
  if (last < first || dots <= 0) return;
  m_LineCount = last - first + 1;
  m_DotPerLine = dots;
}

// ------------------------------------------------------------------ image

bool HAuxImagePara::HoldImage(int32_t w, int32_t h) {
  // The product is taken in 64 bits because 65536 x 65536 would wrap to 0 in 32 and pass. The
  // limit itself is allowed: 16384 x 4096 just fits.
  if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > kMaxPanoramaBytes) return false;
  // Resizing does not clear what was there, so a caller must overwrite all w x h bytes after this
  // succeeds.
  m_image.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  m_ImageWidth = w;
  m_ImageHeight = h;
  ++m_imageSerial;
  return true;
}

// src must hold w x h bytes and must not point into the held panorama, whose buffer may move here.
// The extent returns to the full unturned size, whatever angle the views have.
bool HAuxImagePara::SetImage(const uint8_t* src, int32_t w, int32_t h) {
  if (!src || !HoldImage(w, h)) return false;
  m_ExtentWidth = w;
  m_ExtentHeight = h;
  std::memcpy(m_image.data(), src, m_image.size());
  return true;
}

bool HAuxImagePara::SetImageWindow(const uint8_t* src, int32_t srcW, int32_t srcH, int32_t offX, int32_t offY,
                                   float scale) {
  // Written as a negated comparison so that a NaN scale is refused along with zero and negative
  // ones.
  if (!src || !(scale > 0.0F) || offX < 0 || offY < 0) return false;
  // A view 800 wide at scale 0.5 takes 1600 source columns, or fewer when the source ends first.
  // An offset at or past the source's edge gives zero or less, which HoldImage refuses.
  const int32_t w = std::min(TruncP(m_View[0].width / static_cast<double>(scale)), srcW - offX);
  const int32_t h = std::min(TruncP(m_View[0].height / static_cast<double>(scale)), srcH - offY);
  if (!HoldImage(w, h)) return false;
  for (int32_t r = 0; r < h; ++r)
    std::memcpy(m_image.data() + static_cast<size_t>(r) * w,
                src + static_cast<size_t>(offY + r) * srcW + offX, static_cast<size_t>(w));
  return true;
}

bool HAuxImagePara::SetImageBlob(const uint8_t* blob, size_t bytes) {
  if (!blob || bytes < 8) return false;
  const auto w = static_cast<int32_t>(GetLE32(blob));
  const auto h = static_cast<int32_t>(GetLE32(blob + 4));
  // A stored size of 2^31 or more turns negative in the cast and is refused here. The subtraction
  // cannot wrap, as fewer than 8 bytes were turned away above. Extra bytes after the picture are
  // accepted.
  if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > kMaxPanoramaBytes ||
      bytes - 8 < static_cast<size_t>(w) * static_cast<size_t>(h))
    return false;
  // The result can be ignored: the checks above already cover the reasons SetImage has to refuse.
  SetImage(blob + 8, w, h);
  // A 1600 x 600 panorama in an 800 x 600 view gives 0.5; small ones stop at 1. Only the
  // remembered fit changes, not the view's zoom.
  m_FitZoom = std::min(1.0F, std::min(static_cast<float>(m_View[0].height) / static_cast<float>(h),
                                      static_cast<float>(m_View[0].width) / static_cast<float>(w)));
  return true;
}

// The pointer holds only until another panorama is held or this one is cleared.
const uint8_t* HAuxImagePara::GetImage(int32_t& w, int32_t& h) const {
  w = m_ImageWidth;
  h = m_ImageHeight;
  return m_image.empty() ? nullptr : m_image.data();
}

size_t HAuxImagePara::CopyImage(uint8_t* out, size_t capacity) const {
  // With no panorama held the sizes are 0, so the blob is just its 8-byte header, which
  // SetImageBlob will refuse.
  const size_t n = GetImageBlobSize();
  if (!out || capacity < n) return 0;
  PutLE32(out, static_cast<uint32_t>(m_ImageWidth));
  PutLE32(out + 4, static_cast<uint32_t>(m_ImageHeight));
  if (m_image.empty())
    std::memset(out + 8, 0, n - 8);
  else
    std::memcpy(out + 8, m_image.data(), n - 8);
  return n;
}

void HAuxImagePara::ClearPanorama() {
  for (HAuxViewPara& v : m_View) {
    v.zoom = 1.0F;
    v.angle = 0;
    v.panX = v.panY = 0;
  }
  m_image.clear();
  // Clearing alone would keep the capacity, up to 64 MB; this asks for it to be given back.
  m_image.shrink_to_fit();
  m_ImageWidth = m_ImageHeight = 0;
  // Advanced here too, so that whoever compares serials notices that the picture has gone.
  ++m_imageSerial;
}

// ----------------------------------------------------------------- rulers

void HAuxImagePara::ResizeScale(int32_t count, int32_t row) {
  if (row < 0 || row > 2 || count < 0 || count > kMaxScalePoints) return;
  HAuxScale& s = m_Scale[row];
  // The arrays are never shorter than count. Growing zeroes the old points as well; shrinking only
  // lowers count and leaves the arrays long.
  if (s.count < count) {
    s.x.assign(static_cast<size_t>(count), 0);
    s.y.assign(static_cast<size_t>(count), 0);
    s.value.assign(static_cast<size_t>(count), 0);
  }
  s.count = count;
}

void HAuxImagePara::SetScale(int32_t row, int32_t count, const int16_t* x, const int16_t* y, const int32_t* value) {
  // Null arrays are accepted when count is 0, which empties the ruler.
  if (row < 0 || row > 2 || count < 0 || count > kMaxScalePoints || (count > 0 && (!x || !y || !value))) return;
  HAuxScale& s = m_Scale[row];
  if (count != s.count) ResizeScale(count, row);
  std::copy(x, x + count, s.x.begin());
  std::copy(y, y + count, s.y.begin());
  std::copy(value, value + count, s.value.begin());
}

int32_t HAuxImagePara::GetScaleCount(int32_t row) const { return row < 0 || row > 2 ? 0 : m_Scale[row].count; }

// The caller's arrays need room for GetScaleCount(row) points; no capacity is passed to check
// against.
void HAuxImagePara::GetScaleRaw(int32_t row, int16_t* x, int16_t* y, int32_t* value) const {
  if (row < 0 || row > 2) return;
  const HAuxScale& s = m_Scale[row];
  std::copy(s.x.begin(), s.x.begin() + s.count, x);
  std::copy(s.y.begin(), s.y.begin() + s.count, y);
  std::copy(s.value.begin(), s.value.begin() + s.count, value);
}

// Each point is zoomed, then turned about the renderer's origin, then moved to the renderer's
// place, in that order. At most the ruler's own count is written, so entries beyond it stay as the
// caller left them.
void HAuxImagePara::GetScalePoints(int32_t row, int32_t count, int16_t* x, int16_t* y, int32_t* value) const {
  if (row < 0 || row > 2) return;
  const HAuxScale& s = m_Scale[row];
  count = std::min(count, s.count);
  const HAuxViewPara& v = m_View[0];
  const double a = v.angle * kPi / 180.0;
  const double c = std::cos(a), sn = std::sin(a);
  for (int32_t i = 0; i < count; ++i) {
    value[i] = s.value[static_cast<size_t>(i)];
    auto px = static_cast<int16_t>(TruncP(s.x[static_cast<size_t>(i)] * static_cast<double>(v.zoom)));
    auto py = static_cast<int16_t>(TruncP(s.y[static_cast<size_t>(i)] * static_cast<double>(v.zoom)));
    if (v.angle != 0) {
      // Screen y grows downwards, so a positive angle turns anticlockwise: at 90 degrees a point
      // 10 to the right of the origin goes about 10 above it.
      const auto rx = static_cast<int16_t>(TruncP(px * c + py * sn + m_RotOriginX[0]));
      const auto ry = static_cast<int16_t>(TruncP(py * c - px * sn + m_RotOriginY[0]));
      px = rx;
      py = ry;
    }
    // The place is cut to 16 bits and read back signed: -3 masks to 65533 and returns as -3.
    x[i] = static_cast<int16_t>(px + static_cast<int16_t>(m_PlaceX[0] & 0xFFFF));
    y[i] = static_cast<int16_t>(py + static_cast<int16_t>(m_PlaceY[0] & 0xFFFF));
  }
}

// ------------------------------------------------------------------ views

void HAuxImagePara::SetViewRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t view) {
  if (width <= 0 || height <= 0) return;
  HAuxViewPara& v = m_View[Clamp(view)];
  v.x = x, v.y = y, v.width = width, v.height = height;
}

void HAuxImagePara::PlaceViews(int32_t x, int32_t y, int32_t width, int32_t height) {
  SetViewRect(x, y, width, height, 0);
}

void HAuxImagePara::SetNaviArea(bool on, int32_t x, int32_t y, int32_t width, int32_t height) {
  SetViewRect(x, y, width, height, 1);
  // Taken even when the rectangle was refused, so an empty place can still switch the thumbnail on
  // or off.
  m_NavEnabled = on;
}

void HAuxImagePara::CurrentOffset(int32_t& ox, int32_t& oy) const {
  ox = -m_View[0].panX;
  oy = -m_View[0].panY;
}

void HAuxImagePara::ClampPan(int32_t& ox, int32_t& oy) const {
  const HAuxViewPara& v = m_View[0];
  // Half of what overhangs the view: an extent of 2000 at zoom 1 in a view 800 wide may move 600
  // either way. A picture that fits gets 0 and stays centred.
  const int32_t maxX = std::max(0, TruncP((m_ExtentWidth * static_cast<double>(v.zoom) - v.width) * 0.5));
  const int32_t maxY = std::max(0, TruncP((m_ExtentHeight * static_cast<double>(v.zoom) - v.height) * 0.5));
  ox = std::clamp(ox, -maxX, maxX);
  oy = std::clamp(oy, -maxY, maxY);
}

// No range is applied here; ZoomStep does that for user steps. The zoom must be above zero,
// because UpdateNavFrame divides by it.
bool HAuxImagePara::SetZoom(float zoom, int32_t view) {
  HAuxViewPara& v = m_View[Clamp(view)];
  // The negated test also turns away NaN, which would otherwise be stored.
  if (!(std::fabs(zoom - v.zoom) > kZoomEpsilon)) return false;
  v.zoom = zoom;
  // A smaller zoom tightens the pan limits, so the pan is pulled in again. With an extent of 2000
  // and a view 800 wide, an offset of 600 at zoom 1 becomes 100 at 0.5.
  if (Clamp(view) == 0 && !m_RealTime) {
    int32_t ox, oy;
    CurrentOffset(ox, oy);
    ClampPan(ox, oy);
    m_View[0].panX = -ox;
    m_View[0].panY = -oy;
  }
  return true;
}

// The answer compares the clamped offset with the old one, so pushing on against a limit gives
// false.
bool HAuxImagePara::Pan(int32_t ox, int32_t oy) {
  ClampPan(ox, oy);
  int32_t cx, cy;
  CurrentOffset(cx, cy);
  const bool changed = ox != cx || oy != cy;
  m_View[0].panX = -ox;
  m_View[0].panY = -oy;
  return changed;
}

bool HAuxImagePara::Rotate(int32_t angle) {
  // The offset turns with the picture, weighted (3, 4) by the aspect of the
  // view, by a fixed 5 degrees.
  int32_t ox, oy;
  CurrentOffset(ox, oy);
  const double t = -5.0 * kPi / 180.0;
  // The offset (100, 0) becomes (300, 0) weighted, turns to about (298.9, 26.1) and comes back as
  // (99, 6).
  const double X = ox * 3.0, Y = oy * 4.0;
  ox = TruncP((X * std::cos(t) + Y * std::sin(t)) / 3.0);
  oy = TruncP((-X * std::sin(t) + Y * std::cos(t)) / 4.0);
  ClampPan(ox, oy);
  m_View[0].panX = -ox;
  m_View[0].panY = -oy;
  if (angle == m_View[0].angle) return false;
  // Must be stored before TrimExtent, which reads the angle from view 0.
  m_View[0].angle = m_View[1].angle = angle;
  int32_t W, H;
  GetRotatedSize(W, H, m_ImageWidth, m_ImageHeight, angle);
  TrimExtent(W, H);
  return true;
}

// Measures between the centres of the outermost pixels, hence the minus ones: 801 x 601 gives 800
// x 600 at 0 degrees and 600 x 800 at 90. Absolute values make it hold in all four quadrants.
void HAuxImagePara::GetRotatedSize(int32_t& rw, int32_t& rh, int32_t w, int32_t h, int32_t angle) {
  const double a = angle * kPi / 180.0;
  const double c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
  rw = TruncP((w - 1) * c + (h - 1) * s);
  rh = TruncP((h - 1) * c + (w - 1) * s);
}

void HAuxImagePara::TrimExtent(int32_t W, int32_t H) {
  const int32_t w = m_ImageWidth, h = m_ImageHeight;
  // With no panorama the sizes come in negative, since 0 - 1 is turned; the extent then becomes 0.
  if (W <= 0 || H <= 0 || m_image.empty()) {
    m_ExtentWidth = std::max(W, 0);
    m_ExtentHeight = std::max(H, 0);
    return;
  }
  const double a = m_View[0].angle * kPi / 180.0;
  const double s = std::sin(a), c = std::cos(a);
  // These shifts put the centre of the turned picture on the centre of the stored one: j = (W-1)/2
  // and i = (H-1)/2 give column (w-1)/2 and row (h-1)/2.
  const double cx = ((1 - W) * c + (H - 1) * s + (w - 1)) * 0.5;
  const double cy = (-(W - 1) * s - (H - 1) * c + (h - 1)) * 0.5;
  std::vector<uint8_t> rowFilled(static_cast<size_t>(H), 0), colFilled(static_cast<size_t>(W), 0);
  for (int32_t i = 0; i < H; ++i)
    for (int32_t j = 0; j < W; ++j) {
      // Works backwards, from each turned pixel to the stored one it shows, so the turned picture
      // needs no buffer of its own. The cost is W x H steps for each new angle.
      const int32_t col = TruncP(j * c - i * s + cx);
      const int32_t row = TruncP(i * c + j * s + cy);
      if (col < 0 || col >= w || row < 0 || row >= h) continue;
      // Black counts as empty, so only non-zero pixels hold the extent open.
      if (m_image[static_cast<size_t>(row) * w + col] == 0) continue;
      rowFilled[static_cast<size_t>(i)] = colFilled[static_cast<size_t>(j)] = 1;
    }
  auto first = [](const std::vector<uint8_t>& f) {
    for (size_t k = 0; k < f.size(); ++k)
      if (f[k]) return static_cast<int32_t>(k);
    return 0;
  };
  // With nothing filled, this answers the full size and first answers 0, so an all-black picture
  // is not trimmed.
  auto last = [](const std::vector<uint8_t>& f) {
    for (auto k = static_cast<int32_t>(f.size()) - 1; k >= 1; --k)
      if (f[static_cast<size_t>(k)]) return k;
    return static_cast<int32_t>(f.size());
  };
  const int32_t top = first(rowFilled), bottom = last(rowFilled);
  const int32_t left = first(colFilled), right = last(colFilled);
  // The smaller margin is taken off both sides, so the centre that panning is measured from stays
  // put: W = 1000 with left 100 and right 950 leaves 1000 - 2 x 50 = 900.
  m_ExtentWidth = W - 2 * std::min(left, W - right);
  m_ExtentHeight = H - 2 * std::min(top, H - bottom);
}

float HAuxImagePara::FitZoom(int32_t view) {
  const HAuxViewPara& v = m_View[Clamp(view)];
  float z = 1.0F;
  if (m_ExtentWidth > 0 && m_ExtentHeight > 0)
    z = std::min(1.0F, std::min(static_cast<float>(v.width) / static_cast<float>(m_ExtentWidth),
                                static_cast<float>(v.height) / static_cast<float>(m_ExtentHeight)));
  // Not a pure query: for view 0 the result is remembered for UpdateNavFrame.
  if (Clamp(view) == 0) m_FitZoom = z;
  return z;
}

void HAuxImagePara::ClampToView(HAuxPoint& p, int32_t view) const {
  const HAuxViewPara& v = m_View[Clamp(view)];
  // SetViewRect refuses empty sizes, which keeps the upper bound from falling below 0.
  p.x = std::clamp(p.x, 0, v.width - 1);
  p.y = std::clamp(p.y, 0, v.height - 1);
}

// Switches the thumbnail and sets its zoom as well as answering. The answer is only whether the
// frame should be updated, so the thumbnail can be on while this returns false, as after
// FitToView.
bool HAuxImagePara::NavDecision() {
  const HAuxViewPara& v0 = m_View[0];
  HAuxViewPara& v1 = m_View[1];
  if (TruncP(m_ExtentWidth * static_cast<double>(v0.zoom)) <= v0.width &&
      TruncP(m_ExtentHeight * static_cast<double>(v0.zoom)) <= v0.height) {
    v1.on = false;
    return false;
  }
  v1.on = m_NavEnabled;
  const float z = std::min(1.0F, std::min(static_cast<float>(v1.width) / static_cast<float>(m_ExtentWidth),
                                          static_cast<float>(v1.height) / static_cast<float>(m_ExtentHeight)));
  if (std::fabs(z - v1.zoom) > kZoomEpsilon) v1.zoom = z;
  return !m_RealTime && m_ActualSize;
}

bool HAuxImagePara::UpdateNavFrame() {
  if (!m_NavEnabled || !NavDecision()) return false;
  const HAuxViewPara& v0 = m_View[0];
  const HAuxViewPara& v1 = m_View[1];
  // The part of the panorama in sight, as a share of the thumbnail: a fit of 0.4 at zoom 1 in a
  // 224 x 168 thumbnail makes a frame of 90 x 67.
  const double r = static_cast<double>(m_FitZoom) / v0.zoom;
  const int32_t navW = TruncP(v1.width * r + 0.5), navH = TruncP(v1.height * r + 0.5);
  // Dividing by the main zoom turns the pan into panorama pixels, and the thumbnail's zoom scales
  // those down. The frame moves against the pan: at zoom 1 and thumbnail zoom 0.1, a panX of 100
  // shifts it 10 to the left.
  const int32_t x0 = (v1.width - navW) / 2 - TruncP(v0.panX * static_cast<double>(v1.zoom) / v0.zoom);
  const int32_t y0 = (v1.height - navH) / 2 + TruncP(-v0.panY * static_cast<double>(v1.zoom) / v0.zoom);
  m_NavFrame[0] = {x0, y0};
  m_NavFrame[1] = {x0 + navW, y0};
  m_NavFrame[2] = {x0, y0 + navH};
  m_NavFrame[3] = {x0 + navW, y0 + navH};
  // Corners are clamped one by one, so a frame reaching past the edge shrinks instead of sliding
  // back.
  for (HAuxPoint& p : m_NavFrame) ClampToView(p, 1);
  return true;
}

// Overwrites the points in place, with zoom and placement but no rotation.
void HAuxImagePara::MapCorners(HAuxPoint (&corners)[4]) const {
  const double z = m_View[0].zoom;
  for (HAuxPoint& p : corners) p = {TruncP(p.x * z + m_PlaceX[0]), TruncP(p.y * z + m_PlaceY[0])};
}

bool HAuxImagePara::ZoomStep(float factor) {
  // A fit can lie below kMinZoom, as 800 / 16384 is about 0.049; the next step from there lands on
  // 0.1 even when it zooms out.
  const float z = std::clamp(m_View[0].zoom * factor, kMinZoom, kMaxZoom);
  m_ActualSize = true;
  return SetZoom(z, 0);
}

void HAuxImagePara::FitToView() {
  SetZoom(FitZoom(0), 0);
  // Also stops UpdateNavFrame from moving the frame, as NavDecision answers false without this
  // flag.
  m_ActualSize = false;
  Pan(0, 0);
}

void HAuxImagePara::ActualSize() {
  // m_FitZoom is left alone, because the navigation frame's size is the fit relative to this zoom.
  SetZoom(1.0F, 0);
  m_ActualSize = true;
  Pan(0, 0);
}

// ------------------------------------------------ colours and frame table

bool HAuxImagePara::SetBlackMap(const uint32_t* map, int32_t len) {
  HIMG_ASSERT(len == 256, "len == (sizeof(m_BlackMap) / sizeof(m_BlackMap[0]))", kParaSource);
  // A shorter table would be read past its end.
  if (!map || len < 256) return false;
  // Only every second entry is kept, so the table is unchanged when those
  // are: comparing the whole map would redraw for a map given again.
  bool changed = false;
  // The 256 entries given fill places 0..127, the last from map[254]; places 128..255 keep the
  // zeros of ResetAll.
  for (int32_t i = 0; i < 128; ++i) {
    changed = changed || m_BlackMap[i] != map[2 * i];
    m_BlackMap[i] = map[2 * i];
  }
  // The map is taken even without a panorama, but there is then nothing to redraw.
  return changed && !m_image.empty();
}

void HAuxImagePara::SetFrameTableSize(int32_t n) {
  // The bound keeps n x 16 bytes below 2^32, so the size cannot wrap even where size_t has 32
  // bits.
  if (n < 0 || n >= (1 << 28)) return;
  // Growing zeroes all the places held so far; an equal or smaller size keeps them.
  if (m_frameTable.empty() || n > m_FrameTableSize) m_frameTable.assign(static_cast<size_t>(n) * kFrameEntryBytes, 0);
  m_FrameTableSize = n;
}

bool HAuxImagePara::SetFramePlace(int32_t i, int32_t frame, int32_t x) {
  if (i < 0 || i >= m_FrameTableSize) return false;
  uint8_t* entry = m_frameTable.data() + static_cast<size_t>(i) * kFrameEntryBytes;
  // The frame number sits at byte 0 and the column at byte 4, in the machine's own byte order.
  std::memcpy(entry, &frame, 4);
  std::memcpy(entry + 4, &x, 4);
  return true;
}

// When the index is refused, frame and x are left untouched.
bool HAuxImagePara::GetFramePlace(int32_t i, int32_t& frame, int32_t& x) const {
  if (i < 0 || i >= m_FrameTableSize) return false;
  const uint8_t* entry = m_frameTable.data() + static_cast<size_t>(i) * kFrameEntryBytes;
  std::memcpy(&frame, entry, 4);
  std::memcpy(&x, entry + 4, 4);
  return true;
}

// The request is counted even with no refresher installed. An installed one runs here, on the
// caller's thread, before this returns.
void HAuxImagePara::Refresh() {
  ++m_refreshCount;
  if (m_refresher) m_refresher();
}

}  // namespace AuxImaging
