/*
 * Turns the wide-view panorama into two 32-bit view pictures and hands them to the output. Render
 * with new data runs ZoomRotate, ClipCopy and Colourize in turn; without it, the 8-bit picture
 * kept from before is only coloured again. View 0 has to be rendered ahead of view 1, because that
 * call settles whether either view shows. Each view caches its zoomed and rotated picture, which
 * is reused only outside real-time running. Placement and rotation origins are written back into
 * the shared parameters.
 */
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWideViewRender.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zivudid/component/ultrasys/src/algorithm/tools/HImgTools.h"

namespace AuxImaging {

namespace {
constexpr double kEdge = 0.0001;
// The renderer's rotation takes this pi; the extent's trimming a finer one.
constexpr double kRenderPi = 3.1415;
int32_t TruncR(double v) { return static_cast<int32_t>(std::trunc(v)); }
}  // namespace

// Every status other than 0 and 2 shares the default colour, negative ones included.
uint32_t HWideViewRender::StatusColour(int32_t status) {
  switch (status) {
    case 0: return 0x0000FF;
    case 2: return 0xFF0000;
    default: return 0x00FF00;
  }
}

// px counts columns from the left and py rows from the bottom, so r1 is the row above r0. With w
// 4, h 3, px 1.25 and py 0.5, rows 2 and 1 of columns 1 and 2 are blended with weights 0.375,
// 0.125, 0.375 and 0.125. A point outside the picture gives 0.
uint8_t HWideViewRender::SampleBilinear(const uint8_t* src, int32_t w, int32_t h, double px, double py) {
  if (px < 0 || px > w - 1 || py < 0 || py > h - 1) return 0;
  const int32_t r0 = h - 1 - TruncR(py), r1 = r0 - 1, c0 = TruncR(px);
  const double fx = px - c0, fy = py - std::trunc(py);
  auto at = [&](int32_t r, int32_t c) { return static_cast<double>(src[static_cast<size_t>(r) * w + c]); };
  // On the last column or the top row the next neighbour would lie outside src, so the branches
  // below leave it out of the blend.
  const bool lastColumn = std::fabs(px - (w - 1)) <= kEdge, topRow = std::fabs(py - (h - 1)) <= kEdge;
  double v;
  if (lastColumn && topRow)
    v = at(r0, c0);
  else if (lastColumn)
    v = (1 - fy) * at(r0, c0) + fy * at(r1, c0);
  else if (topRow)
    v = (1 - fx) * at(r0, c0) + fx * at(r0, c0 + 1);
  else
    v = (1 - fx) * (1 - fy) * at(r0, c0) + fx * (1 - fy) * at(r0, c0 + 1) + (1 - fx) * fy * at(r1, c0) +
        fx * fy * at(r1, c0 + 1);
  // The weights add up to 1, so v stays within 0 to 255; the fraction is cut, not rounded.
  return static_cast<uint8_t>(TruncR(v));
}

void HWideViewRender::ZoomBilinear(uint8_t* dst, int32_t zw, int32_t zh, const uint8_t* src, int32_t w, int32_t h,
                                   float z) {
  const double zd = z;
  // Rows are turned to count from the bottom, as the sampler expects: with zh 6 and z 2, row 5
  // samples py 0 and row 3 samples py 1.
  for (int32_t i = 0; i < zh; ++i)
    for (int32_t j = 0; j < zw; ++j)
      dst[static_cast<size_t>(i) * zw + j] = SampleBilinear(src, w, h, j / zd, (zh - 1 - i) / zd);
}

void HWideViewRender::RotateSample(uint8_t* dst, int32_t rw, int32_t rh, const uint8_t* src, int32_t w, int32_t h,
                                   double a) {
  const double c = std::cos(a), s = std::sin(a);
  // These offsets make the centre of dst sample the centre of src: j = (rw - 1) / 2 and i = (rh -
  // 1) / 2 land on (w - 1) / 2 and (h - 1) / 2 whatever the angle. Working back from dst to src
  // gives every output pixel a value.
  const double mx = ((1 - rw) * c - (rh - 1) * s + (w - 1)) * 0.5;
  const double my = ((rw - 1) * s - (rh - 1) * c + (h - 1)) * 0.5;
  // Rows counted from the bottom in both pictures.
  for (int32_t i = 0; i < rh; ++i) {
    uint8_t* row = dst + static_cast<size_t>(rh - 1 - i) * rw;
    for (int32_t j = 0; j < rw; ++j) row[j] = SampleBilinear(src, w, h, j * c + i * s + mx, i * c - j * s + my);
  }
}

void HWideViewRender::DecideShown() {
  m_shown[0] = m_para.View(0).on;
  // The navigation frame is worked out whether or not the main view shows.
  const bool nav = m_para.UpdateNavFrame();
  // The thumbnail never shows without the main view.
  m_shown[1] = m_shown[0] && nav;
}

void HWideViewRender::Render(int32_t view, bool newData) {
  const int32_t v = Idx(view);
  if (v == 0) DecideShown();
  if (!m_shown[v]) {
    if (!OverShownMainView(v)) ShowBlack(v);
    return;
  }
  if (newData) {
    int32_t w = 0, h = 0;
    const uint8_t* pano = m_para.GetImage(w, h);
    // Without a panorama the last 8-bit picture stays and nothing is handed to the output.
    if (!pano || w <= 0 || h <= 0) return;
    const HAuxViewPara& vp = m_para.View(v);
    // Cleared first, because ClipCopy writes only the part of the view that the picture covers.
    m_view8[v].assign(static_cast<size_t>(vp.width) * vp.height, 0);
    int32_t x, y, rw, rh;
    if (!ZoomRotate(v, pano, w, h, x, y, rw, rh)) return;
    ClipCopy(x, y, rw, rh, v);
  }
  Colourize(v);
}

bool HWideViewRender::ZoomRotate(int32_t v, const uint8_t* pano, int32_t w, int32_t h, int32_t& x, int32_t& y,
                                 int32_t& rw, int32_t& rh) {
  Cache& c = m_cache[v];
  const HAuxViewPara& vp = m_para.View(v);
  // A new panorama drops the cached picture: the review shows what was set.
  const bool reuse = !m_para.m_RealTime && std::fabs(c.zoom - vp.zoom) < 0.0001F && c.angle == vp.angle &&
                     c.serial == m_para.ImageSerial() && !c.rotated.empty();
  // A real-time run rebuilds on each call. Otherwise zoom, angle and panorama serial must all
  // match the cached picture's.
  if (!reuse) {
    const uint8_t* pic = pano;
    int32_t pw = w, ph = h;
    if (std::fabs(vp.zoom - 1.0F) > 0.0001F) {
      // Adding 0.5 before truncating rounds to the nearest pixel: a width of 333 at zoom 1.5 gives
      // 500.
      const int32_t zw = TruncR(w * static_cast<double>(vp.zoom) + 0.5), zh = TruncR(h * static_cast<double>(vp.zoom) + 0.5);
      // The product is taken in 64 bits so that a large zoom cannot overflow before it is compared
      // with the limit.
      if (zw <= 0 || zh <= 0 || static_cast<int64_t>(zw) * zh > HAuxImagePara::kMaxPanoramaBytes) return false;
      c.zoomed.resize(static_cast<size_t>(zw) * zh);
      ZoomBilinear(c.zoomed.data(), zw, zh, pano, w, h, vp.zoom);
      pic = c.zoomed.data();
      pw = zw;
      ph = zh;
    }
    c.zoom = vp.zoom;
    c.zoomWidth = pw;
    c.zoomHeight = ph;
    if (vp.angle == 0) {
      // Copied even at zoom 1, where pic points at the panorama itself, so the cache holds its own
      // pixels.
      c.rotated.assign(pic, pic + static_cast<size_t>(pw) * ph);
      c.rotWidth = pw;
      c.rotHeight = ph;
    } else {
      int32_t tw, th;
      HAuxImagePara::GetRotatedSize(tw, th, pw, ph, vp.angle);
      if (tw <= 0 || th <= 0 || static_cast<int64_t>(tw) * th > HAuxImagePara::kMaxPanoramaBytes) return false;
      const double a = vp.angle * kRenderPi / 180.0;
      const double cs = std::cos(a), sn = std::sin(a);
      // Written only when a turned picture is built; a reused one relies on the values left from
      // then.
      m_para.m_RotOriginX[v] = static_cast<float>(((1 - pw) * cs - (ph - 1) * sn + (tw - 1)) * 0.5);
      m_para.m_RotOriginY[v] = static_cast<float>(((pw - 1) * sn - (ph - 1) * cs + (th - 1)) * 0.5);
      c.rotated.resize(static_cast<size_t>(tw) * th);
      RotateSample(c.rotated.data(), tw, th, pic, pw, ph, a);
      c.rotWidth = tw;
      c.rotHeight = th;
    }
    c.angle = vp.angle;
    c.serial = m_para.ImageSerial();
  }
  rw = c.rotWidth;
  rh = c.rotHeight;
  Place(rw, rh, v, x, y);
  m_para.m_PlaceX[v] = x;
  m_para.m_PlaceY[v] = y;
  return true;
}

void HWideViewRender::Place(int32_t w, int32_t h, int32_t v, int32_t& x, int32_t& y) const {
  const HAuxViewPara& vp = m_para.View(v);
  // Centres the picture, adds the pan, then limits the result. In a view of 400, a size of 300
  // with pan 80 starts at 130 and is held at 100; a size of 500 with pan -80 starts at -130 and is
  // held at -100.
  auto axis = [](int32_t size, int32_t view, int32_t pan) {
    const int32_t f = (view - size) / 2;
    int32_t p = f + pan;
    if (f > 0) {
      // Narrower than the view: kept inside it.
      if (p < 0) p = 0;
      if (p + size > view) p = view - size;
    } else if (f < 0) {
      // Wider: covers it.
      if (p > 0) p = 0;
      if (p + size < view) p = view - size;
    } else {
      // The halving truncates, so a difference of one pixel also lands here and the pan has no
      // effect.
      p = 0;
    }
    return p;
  };
  x = axis(w, vp.width, vp.panX);
  y = axis(h, vp.height, vp.panY);
}

void HWideViewRender::ClipCopy(int32_t x, int32_t y, int32_t rw, int32_t rh, int32_t v) {
  const HAuxViewPara& vp = m_para.View(v);
  const Cache& c = m_cache[v];
  // A negative x skips that many source columns: x -100 and rw 500 in a view 400 wide copy source
  // columns 100 to 399 + 100.
  const int32_t left = std::max(x, 0), right = std::min(x + rw, vp.width);
  const int32_t top = std::max(y, 0), bottom = std::min(y + rh, vp.height);
  if (left >= right || top >= bottom) return;
  for (int32_t r = top; r < bottom; ++r)
    std::memcpy(m_view8[v].data() + static_cast<size_t>(r) * vp.width + left,
                c.rotated.data() + static_cast<size_t>(r - y) * rw + (left - x), static_cast<size_t>(right - left));
}

void HWideViewRender::Colourize(int32_t v) {
  // Nothing is drawn for a view that has had no picture yet.
  if (m_view8[v].empty()) return;
  const HAuxViewPara& vp = m_para.View(v);
  // A view resized since its picture was made draws black until the next.
  if (m_view8[v].size() != static_cast<size_t>(vp.width) * vp.height) m_view8[v].assign(static_cast<size_t>(vp.width) * vp.height, 0);
  // Rebuilt from the 8-bit picture each time, so overlays of an earlier draw do not pile up.
  // Overlays must follow the colouring, which would overwrite them.
  m_view32[v].assign(static_cast<size_t>(vp.width) * (vp.height + kSpareRows), 0);
  const uint32_t* map = m_para.BlackMap();
  for (size_t k = 0; k < m_view8[v].size(); ++k) m_view32[v][k] = map[m_view8[v][k]];
  if (v == 1) DrawNavFrame();
  if (v == 0 && m_para.m_RealTime) DrawCorners(StatusColour(m_para.GetStatus()));
  Hand(v);
}

void HWideViewRender::Hand(int32_t v) {
  const HAuxViewPara& vp = m_para.View(v);
  // The rectangle takes in the spare rows, so it is kSpareRows taller than the view. The pixels
  // remain the renderer's and are refilled by the next draw of this view.
  m_output.Show(m_view32[v].data(), vp.x, vp.y, vp.x + vp.width, vp.y + vp.height + kSpareRows, vp.width);
}

bool HWideViewRender::OverShownMainView(int32_t v) const {
  // A thumbnail laid over the main view's corner, hidden, leaves the main
  // view's picture there rather than a black box.
  const HAuxViewPara& a = m_para.View(0);
  const HAuxViewPara& b = m_para.View(v);
  // Shared edges count as inside; a thumbnail reaching even one pixel beyond the main view is
  // blacked out when hidden.
  return v == 1 && m_shown[0] && b.x >= a.x && b.y >= a.y && b.x + b.width <= a.x + a.width &&
         b.y + b.height <= a.y + a.height;
}

void HWideViewRender::ShowBlack(int32_t v) {
  const HAuxViewPara& vp = m_para.View(v);
  m_view32[v].assign(static_cast<size_t>(vp.width) * (vp.height + kSpareRows), 0);
  Hand(v);
}

// Needs m_view32 already sized with its spare rows, as Colourize does before drawing overlays.
void HWideViewRender::DrawLine(HAuxPoint a, HAuxPoint b, int32_t v, uint32_t colour) {
  const HAuxViewPara& vp = m_para.View(v);
  for (const HImgTools::HToolPoint& p : HImgTools::LinePoints({a.x, a.y}, {b.x, b.y}))
    // The spare rows below the view take points on its bottom edge.
    if (p.x >= 0 && p.x <= vp.width && p.y >= 0 && p.y <= vp.height)
      m_view32[v][static_cast<size_t>(p.x) + static_cast<size_t>(p.y) * vp.width] = colour;
}

void HWideViewRender::DrawCorners(uint32_t colour) {
  // Mapped in a local copy, so the shared corners keep their unmapped values. The pairs below
  // trace the outline: 0-3 and 1-2 are the diagonals and are not drawn.
  HAuxPoint c[4] = {m_para.m_Corner[0], m_para.m_Corner[1], m_para.m_Corner[2], m_para.m_Corner[3]};
  m_para.MapCorners(c);
  DrawLine(c[0], c[1], 0, colour);
  DrawLine(c[0], c[2], 0, colour);
  DrawLine(c[1], c[3], 0, colour);
  DrawLine(c[2], c[3], 0, colour);
}

void HWideViewRender::DrawNavFrame() {
  const HAuxViewPara& vp = m_para.View(1);
  const int32_t w = vp.width, h = vp.height;
  const HAuxPoint* f = m_para.m_NavFrame;
  DrawLine({0, 0}, {0, h - 1}, 1, kNavBorder);
  DrawLine(f[0], f[2], 1, kNavFrame);
  DrawLine({0, 0}, {w - 1, 0}, 1, kNavBorder);
  DrawLine(f[0], f[1], 1, kNavFrame);
  DrawLine({0, h - 1}, {w - 1, h - 1}, 1, kNavBorder);
  DrawLine(f[2], f[3], 1, kNavFrame);
  DrawLine({w - 1, 0}, {w - 1, h - 1}, 1, kNavBorder);
  // Where lines share pixels the later one stays, so no border covers this last frame side, while
  // earlier sides can lose pixels to the borders drawn after them.
  DrawLine(f[1], f[3], 1, kNavFrame);
}

// Blanks the 8-bit pictures but keeps their sizes, so a shown view is still coloured and gets its
// overlays on black. The zoom and rotation caches are left alone.
void HWideViewRender::ClearViews() {
  for (std::vector<uint8_t>& p : m_view8) std::fill(p.begin(), p.end(), 0);
  DecideShown();
  for (int32_t v = 0; v < 2; ++v) {
    if (m_shown[v] && !m_view8[v].empty())
      Colourize(v);
    else if (!OverShownMainView(v))
      ShowBlack(v);
  }
}

}  // namespace AuxImaging
