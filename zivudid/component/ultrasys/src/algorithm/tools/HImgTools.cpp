/*
 * Carries a picture to the display and supplies the numeric and file helpers around that work.
 * ShowImage orients the picture into a private 800 x 480 buffer, Orient offers that result to the
 * mailbox, and WriteToSurface rescales it if needed and copies it into the locked surface. The
 * transforms take their factors from the twiddle tables built here, which must match them in
 * length and number format. State that outlives a call sits in the mailbox (under its lock), in
 * the output object's two work buffers and in the block counter of the simulation files.
 */
#include "zivudid/component/ultrasys/src/algorithm/tools/HImgTools.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>

#include "pal/HMonotonicClock.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace HImgTools {

namespace {
// The engine's folders are configured as system paths with drive letters;
// plain host paths (tests, tools) pass as they are. Empty when the drive
// table refuses the path, so that opening it fails.
std::string HostFile(const std::string& path) {
  // Only paths with a drive letter go through the drive table, so a plain host path never depends
  // on how the drives are set up.
  if (!HHostPath::HasDriveLetter(path)) return path;
  std::string host;
  return HHostPath::ToHost(path, host) ? host : std::string();
}
}  // namespace

// ---------------------------------------------------------------- mailbox

HDisplayImageMailbox& HDisplayImageMailbox::GetInstance() {
  static HDisplayImageMailbox box;
  return box;
}

bool HDisplayImageMailbox::Offer(const uint32_t* pixels, int32_t count) {
  // The limit is tested by dividing, so count * 4 below cannot overflow. A full 800 x 480 picture
  // is 384000 pixels, or 1536000 bytes.
  if (!pixels || count <= 0 || count > kMaxBytes / 4) return false;
  HOperationSystem::HLockGuard hold(m_lock);
  // A waiting picture is never overwritten: the new one is dropped and the older one stays until
  // Take or SetSize clears the ready mark.
  if (m_ready) return false;
  m_pixels.assign(pixels, pixels + count);
  m_bytes = count * 4;
  m_ready = true;
  return true;
}

void HDisplayImageMailbox::SetSize(int32_t width, int32_t height) {
  HOperationSystem::HLockGuard hold(m_lock);
  // A picture still waiting belongs to the old size, so it is discarded together with that size.
  m_ready = false;
  m_width = width;
  m_height = height;
  m_bytes = width * height * 4;
}

bool HDisplayImageMailbox::Take(std::vector<uint32_t>* pixels, int32_t* width, int32_t* height) {
  HOperationSystem::HLockGuard hold(m_lock);
  if (!m_ready) return false;
  // The pixel count comes from the last Offer, while width and height come from the last SetSize.
  // The three outputs are written only when a picture is waiting; otherwise the caller's values
  // stay.
  pixels->assign(m_pixels.begin(), m_pixels.begin() + m_bytes / 4);
  *width = m_width;
  *height = m_height;
  m_ready = false;
  return true;
}

bool HDisplayImageMailbox::IsReady() {
  HOperationSystem::HLockGuard hold(m_lock);
  return m_ready;
}

// ------------------------------------------------------------ orientation

HOrientation OrientationOf(bool flagA, bool flagB, float orientation) {
  // Rows: (A, B) = (1, 1), (1, 0), (0, 1), (0, 0); columns: 1, 3, 4, other.
  static constexpr HOrientation kTable[4][4] = {
      {HOrientation::Q1, HOrientation::I, HOrientation::Q4, HOrientation::R},
      {HOrientation::Q2, HOrientation::H, HOrientation::Q3, HOrientation::V},
      {HOrientation::Q3, HOrientation::V, HOrientation::Q2, HOrientation::H},
      {HOrientation::Q4, HOrientation::R, HOrientation::Q1, HOrientation::I},
  };
  // Row and column are chosen independently. With flagA false, flagB true and orientation 3.7, the
  // row is 2 + 0 = 2, the fraction is cut to 3 for column 1, and the table gives V.
  const int32_t row = (flagA ? 0 : 2) + (flagB ? 0 : 1);
  int32_t column = 3;
  // NaN and infinities skip the comparison and keep column 3, the one for any other value.
  if (std::isfinite(orientation)) {
    const double whole = std::trunc(static_cast<double>(orientation));
    if (whole == 1) column = 0;
    else if (whole == 3) column = 1;
    else if (whole == 4) column = 2;
  }
  return kTable[row][column];
}

HImgDisplayOutput& HImgDisplayOutput::GetInstance() {
  static HImgDisplayOutput output;
  return output;
}

HImgDisplayOutput::HImgDisplayOutput() : m_work(kImagePixels) {
  // The size is announced once, when the output object is first created. Calling the static Orient
  // alone does not create the object, so it does not set the mailbox size.
  HDisplayImageMailbox::GetInstance().SetSize(kImageWidth, kImageHeight);
}

// Each case fills the destination pixel by pixel from a computed source position. Source and
// destination must be different buffers, because all cases but the unchanged one would read pixels
// already overwritten.
void HImgDisplayOutput::Orient(uint32_t* destination, const uint8_t* index, const uint32_t* tableOrImage, bool flagA,
                               bool flagB, float orientation) {
  if (!destination || !tableOrImage) return;
  // Hides the two input forms from the cases below: with an index picture each byte is looked up
  // in the colour table, without one the table pointer is read as the picture itself.
  auto S = [&](int32_t r, int32_t c) -> uint32_t {
    const size_t at = static_cast<size_t>(r) * kImageWidth + c;
    return index ? tableOrImage[index[at]] : tableOrImage[at];
  };
  auto D = [&](int32_t r, int32_t c) -> uint32_t& { return destination[static_cast<size_t>(r) * kImageWidth + c]; };
  constexpr int32_t H = kImageHeight, W = kImageWidth;
  switch (OrientationOf(flagA, flagB, orientation)) {
    case HOrientation::I:
      for (int32_t r = 0; r < H; ++r)
        for (int32_t c = 0; c < W; ++c) D(r, c) = S(r, c);
      break;
    case HOrientation::R:
      for (int32_t r = 0; r < H; ++r)
        for (int32_t c = 0; c < W; ++c) D(r, c) = S(H - 1 - r, W - 1 - c);
      break;
    case HOrientation::V:
      for (int32_t r = 0; r < H; ++r)
        for (int32_t c = 0; c < W; ++c) D(r, c) = S(H - 1 - r, c);
      break;
    case HOrientation::H:
      for (int32_t r = 0; r < H; ++r)
        for (int32_t c = 0; c < W; ++c) D(r, c) = S(r, W - 1 - c);
      break;
    case HOrientation::Q1:
      for (int32_t r = 0; r < H; ++r)
        for (int32_t c = 0; c < H; ++c) D(r, c) = S(c, 640 - r);
      break;
    // The quarter turns swap the roles of row and column. Here destination row 0 is source column
    // 160 and row 479 is column 639, so the 160 columns at each side of the source are left out.
    case HOrientation::Q2:
      for (int32_t r = 0; r < H; ++r)
        for (int32_t c = 0; c < H; ++c) D(r, c) = S(c, 160 + r);
      break;
    // The right-hand square starts at destination column 320, so k = 479 lands in column 799, the
    // last of the row.
    case HOrientation::Q3:
      for (int32_t r = 0; r < H; ++r)
        for (int32_t k = 0; k < H; ++k) D(r, 320 + k) = S(H - 1 - k, 640 - r);
      break;
    case HOrientation::Q4:
      for (int32_t r = 0; r < H; ++r)
        for (int32_t k = 0; k < H; ++k) D(r, 320 + k) = S(H - 1 - k, 160 + r);
      break;
  }
  // The answer is ignored on purpose of the flow here: when the reader has not emptied the
  // mailbox, the display still gets its picture.
  HDisplayImageMailbox::GetInstance().Offer(destination, kImagePixels);
}

void HImgDisplayOutput::ShowImage(const uint8_t* index, const HImgRect& source, const HImgRect& destination,
                                  const uint32_t* table, int32_t sourceStride, bool flagA, bool flagB,
                                  float orientation) {
  // The work picture lives here rather than on the 2-D thread's stack.
  std::fill(m_work.begin(), m_work.end(), 0u);
  // With a null table Orient returns without drawing or offering anything, and the cleared buffer
  // is what goes on to the surface.
  Orient(m_work.data(), index, table, flagA, flagB, orientation);
  WriteToSurface(m_work.data(), destination, sourceStride, source);
}

namespace {

// Nearest-pixel stretch of the source rect of an 800 x 480 buffer onto a
// w x h picture at the buffer's start (rows of 800).
void StretchInPlace(uint32_t* image, const HImgRect& source, int32_t w, int32_t h, std::vector<uint32_t>& from) {
  // Clamping keeps the reads inside the buffer when the source rect reaches over the picture's
  // edge. The stretch then covers only the part that is left.
  const int32_t sl = std::clamp(source.left, 0, kImageWidth), sr = std::clamp(source.right, 0, kImageWidth);
  const int32_t st = std::clamp(source.top, 0, kImageHeight), sb = std::clamp(source.bottom, 0, kImageHeight);
  const int32_t sw = sr - sl, sh = sb - st;
  if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0) return;
  // Reads must come from a copy, since enlarging writes over pixels that later output pixels still
  // need. The scratch vector is the caller's, so its storage is reused between pictures.
  from.assign(image, image + kImagePixels);
  for (int32_t y = 0; y < h; ++y) {
    // The 64-bit product is divided last to keep precision. As y stays below h, the offset stays
    // below sh. Halving 800 columns to 400 maps x = 399 to 399 * 800 / 400 = 798.
    const int32_t fy = st + static_cast<int32_t>(static_cast<int64_t>(y) * sh / h);
    for (int32_t x = 0; x < w; ++x) {
      const int32_t fx = sl + static_cast<int32_t>(static_cast<int64_t>(x) * sw / w);
      image[static_cast<size_t>(y) * kImageWidth + x] = from[static_cast<size_t>(fy) * kImageWidth + fx];
    }
  }
}

// Locks rect of surface 1 for one drawing; the pitch comes in pixels.
class HSurfaceLock {
 public:
  explicit HSurfaceLock(const HImgRect& rect) : m_rect(rect) {
    m_tool = HRealImgTool::GetInstance();
    int32_t pitchBytes = 0;
    if (m_tool && m_tool->LockSurface(1, &m_pixels, &pitchBytes, &m_rect)) {
      // Callers step through 32-bit pixels, so the byte pitch is divided by four: 3200 bytes
      // become 800 pixels.
      m_pitch = pitchBytes / 4;
    } else {
      // A null pointer marks the failed lock and keeps the destructor from unlocking what was not
      // locked.
      m_pixels = nullptr;
    }
  }
  ~HSurfaceLock() {
    if (m_pixels) m_tool->UnlockSurface(1, &m_rect);
  }
  // A copy would unlock the same surface a second time.
  HSurfaceLock(const HSurfaceLock&) = delete;
  HSurfaceLock& operator=(const HSurfaceLock&) = delete;
  uint32_t* Pixels() const { return m_pixels; }
  int32_t Pitch() const { return m_pitch; }

 private:
  // A copy of the rect, so that unlocking names the same area as locking even if the caller's rect
  // has changed.
  HImgRect m_rect;
  HRealImgTool* m_tool = nullptr;
  uint32_t* m_pixels = nullptr;
  int32_t m_pitch = 0;
};

// Shared loop of the indexed and grey drawings; colourOf turns one byte into a colour. The input
// must hold width * height bytes without gaps, because the pointer simply runs on from row to row.
template <typename ColourOf>
void DrawBytes(const uint8_t* bytes, const HImgRect& rect, ColourOf colourOf) {
  if (!bytes || RectWidth(rect) <= 0 || RectHeight(rect) <= 0) return;
  HSurfaceLock lock(rect);
  if (!lock.Pixels()) return;
  const int32_t w = RectWidth(rect), h = RectHeight(rect);
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* row = lock.Pixels() + static_cast<size_t>(y) * lock.Pitch();
    // The surface pixel is read back so that its top byte survives; only the lower 24 bits are
    // replaced.
    for (int32_t x = 0; x < w; ++x) row[x] = (row[x] & 0xFF000000u) | (colourOf(*bytes++) & 0x00FFFFFFu);
  }
}

}  // namespace

void HImgDisplayOutput::WriteToSurface(uint32_t* image, const HImgRect& destination, int32_t sourceStride,
                                       const HImgRect& source) {
  if (!image) return;
  const int32_t w = RectWidth(destination), h = RectHeight(destination);
  if (w <= 0 || h <= 0) return;
  const bool sameSize = w == RectWidth(source) && h == RectHeight(source);
  const bool fullSource = RectWidth(source) == kImageWidth && RectHeight(source) == kImageHeight;
  // The rescaled picture must fit the 800 x 480 buffer it is written back to.
  if (!sameSize || !fullSource) {
    if (w > kImageWidth || h > kImageHeight) return;
    // The stretched rows lie 800 pixels apart, so sourceStride has to be 800 for the copy below to
    // follow them. The caller's image is changed by this step.
    StretchInPlace(image, source, w, h, m_stretch);
  }
  HSurfaceLock lock(destination);
  if (lock.Pixels()) CopyRows(image, lock.Pixels(), lock.Pitch(), destination, sourceStride);
}

bool HImgDisplayOutput::CopyRows(const uint32_t* source, uint32_t* destination, int32_t pitch, const HImgRect& rect,
                                 int32_t sourceStride) {
  const int32_t w = RectWidth(rect), h = RectHeight(rect);
  // A rect wider than the stride would run into the next source row, so it is refused before
  // anything is copied.
  if (!source || !destination || w > sourceStride || w <= 0 || h <= 0) return false;
  for (int32_t y = 0; y < h; ++y) {
    std::memcpy(destination, source, static_cast<size_t>(w) * 4);
    destination += pitch;
    source += sourceStride;
  }
  return true;
}

void HImgDisplayOutput::DrawIndexed(const uint8_t* index, const uint32_t* table, const HImgRect& rect) {
  // Checked here because DrawBytes tests only the byte pointer, and the lambda reads the table for
  // each pixel. The table needs 256 entries, one for every byte value.
  if (!table) return;
  DrawBytes(index, rect, [table](uint8_t v) { return table[v]; });
}

void HImgDisplayOutput::DrawGrey(const uint8_t* grey, const HImgRect& rect) {
  // Multiplying repeats the byte in all three colour channels: 0x80 becomes 0x808080.
  DrawBytes(grey, rect, [](uint8_t v) { return uint32_t{v} * 0x010101u; });
}

void HImgDisplayOutput::DrawRgb(const uint32_t* image, const HImgRect& rect, int32_t sourceStride) {
  HSurfaceLock lock(rect);
  // The null and size checks of the image are left to CopyRows, which runs after the surface has
  // been locked.
  if (lock.Pixels()) CopyRows(image, lock.Pixels(), lock.Pitch(), rect, sourceStride);
}

// ---------------------------------------------------------------- kernels

void BitReverseTable(int32_t* values, int32_t count) {
  count = std::clamp(count, 0, 256);
  for (int32_t i = 0; i < count; ++i) {
    int32_t r = 0;
    // Always reverses eight bits, whatever count is: 1 gives 128 and 6 (00000110) gives 96
    // (01100000). For a table of 16 entries the result is therefore not a 4-bit reversal.
    for (int32_t j = 0; j < 8; ++j)
      if (i & (1 << j)) r |= 1 << (7 - j);
    values[i] = r;
  }
}

void TwiddleTable(float* cosTable, float* sinTable, int32_t n) {
  if (n < 4) return;
  const float twoPi = 6.283185f;
  // The factor for k = 0 is exactly 1 and is not stored, which shifts each entry down by one. For
  // n = 8 there are three entries, the first being 0.7071 and -0.7071.
  for (int32_t k = 1; k < n / 2; ++k) {
    const float angle = twoPi * static_cast<float>(k) / static_cast<float>(n);
    cosTable[k - 1] = std::cos(angle);
    sinTable[k - 1] = -std::sin(angle);
  }
}

void TwiddleTableFixed(int32_t* cosTable, int32_t* sinTable, int32_t n) {
  if (n < 4) return;
  std::vector<float> c(static_cast<size_t>(n / 2)), s(static_cast<size_t>(n / 2));
  TwiddleTable(c.data(), s.data(), n);
  for (int32_t k = 0; k < n / 2 - 1; ++k) {
    // Derived from the float table so both transforms share one layout. Rounding goes to the
    // nearest step: 0.7071 * 2048 = 1448.2 is stored as 1448.
    cosTable[k] = static_cast<int32_t>(std::lround(c[k] * 2048.0f));
    sinTable[k] = static_cast<int32_t>(std::lround(s[k] * 2048.0f));
  }
}

namespace {

// One radix-2 pass structure shared by the float and fixed transforms; mul
// forms W * x for twiddle index w (W = 1 is never asked).
template <typename T, typename Mul>
void Butterflies(T* re, T* im, int32_t stages, int32_t n, Mul mul) {
  for (int32_t s = 0; s < stages; ++s) {
    const int32_t h = 1 << s, span = 2 * h, step = n / span;
    for (int32_t g = 0; g < n; g += span) {
      // The upper value is saved first, since both results need it and the first assignment
      // overwrites it. This first pair of each block has the factor 1, so it needs no
      // multiplication and no table entry.
      const T ar = re[g], ai = im[g];
      re[g] = ar + re[g + h];
      im[g] = ai + im[g + h];
      re[g + h] = ar - re[g + h];
      im[g + h] = ai - im[g + h];
    }
    for (int32_t j = 1; j < h; ++j) {
      // Turns the position in the block into a table index, less one for the factor that is not
      // stored. With n = 8 and h = 2 the step is 2, so j = 1 reads entry 1, the quarter turn.
      const int32_t w = j * step - 1;
      for (int32_t g = 0; g < n; g += span) {
        T yr, yi;
        mul(w, re[g + j + h], im[g + j + h], &yr, &yi);
        const T xr = re[g + j], xi = im[g + j];
        re[g + j] = xr + yr;
        im[g + j] = xi + yi;
        re[g + j + h] = xr - yr;
        im[g + j + h] = xi - yi;
      }
    }
  }
}

}  // namespace

int32_t Fft(double* re, double* im, const float* cosTable, const float* sinTable, int32_t stages, int32_t n) {
  // The range test comes first so that the shift is defined. A mismatch leaves the data untouched
  // and still answers n, so the return value does not tell success from refusal.
  if (stages < 0 || stages > 30 || n != (1 << stages)) return n;
  Butterflies(re, im, stages, n, [&](int32_t w, double xr, double xi, double* yr, double* yi) {
    const double c = cosTable[w], s = sinTable[w];
    *yr = c * xr - s * xi;
    *yi = c * xi + s * xr;
  });
  return n;
}

int32_t FftFixed(int32_t* re, int32_t* im, const int32_t* cosTable, const int32_t* sinTable, int32_t stages,
                 int32_t n) {
  if (stages < 0 || stages > 30 || n != (1 << stages)) return n;
  // Nothing is scaled down between passes, and a pass can double a point's magnitude. A 256-point
  // transform has 8 passes, so the input needs about 8 spare bits to stay within 32.
  Butterflies(re, im, stages, n, [&](int32_t w, int32_t xr, int32_t xi, int32_t* yr, int32_t* yi) {
    const int64_t c = cosTable[w], s = sinTable[w];
    *yr = static_cast<int32_t>((c * xr) >> 11) - static_cast<int32_t>((s * xi) >> 11);
    *yi = static_cast<int32_t>((c * xi) >> 11) + static_cast<int32_t>((s * xr) >> 11);
  });
  return n;
}

void Biquad(const float* in, float* out, const float* a, const float* b, HBiquadState* state, int32_t count) {
  // Works on a local copy of the history and stores it back after the loop, so a signal can be
  // filtered in successive blocks as if it were one.
  HBiquadState st = *state;
  for (int32_t i = 0; i < count; ++i) {
    // Read before out[i] is written, which is what lets in and out be the same array.
    const float x = in[i];
    // The feedback terms are subtracted and a[0] is not applied, so the coefficients must already
    // be divided by it. With b = {1, 0, 0}, a1 = -0.5 and a2 = 0, an input of 1, 0, 0 gives 1,
    // 0.5, 0.25.
    const float y = b[0] * x + b[1] * st.x1 + b[2] * st.x2 - a[1] * st.y1 - a[2] * st.y2;
    st.x2 = st.x1;
    st.x1 = x;
    st.y2 = st.y1;
    st.y1 = y;
    out[i] = y;
  }
  *state = st;
}

void BiquadFixed(const int32_t* in, int32_t* out, const int32_t* a, const int32_t* b, HBiquadStateFixed* state,
                 int32_t count) {
  HBiquadStateFixed st = *state;
  // The shift rounds towards minus infinity: 1024 (0.5) times 3 gives 1, but times -3 gives -2.
  // Shifting the sum once instead would change the low bits of the output.
  auto q = [](int32_t c, int32_t v) { return static_cast<int32_t>((int64_t{c} * v) >> 11); };
  for (int32_t i = 0; i < count; ++i) {
    const int32_t x = in[i];
    const int32_t y = q(b[0], x) + q(b[1], st.x1) + q(b[2], st.x2) - q(a[1], st.y1) - q(a[2], st.y2);
    st.x2 = st.x1;
    st.x1 = x;
    st.y2 = st.y1;
    st.y1 = y;
    out[i] = y;
  }
  *state = st;
}

void PositionTable(float* fraction, int32_t* index, float total, int32_t count) {
  if (count <= 0) return;
  const float step = total / static_cast<float>(count);
  for (int32_t i = 0; i < count; ++i) {
    // Multiplied afresh from i rather than summed up, so rounding errors do not build up along the
    // table. For total 3 and count 4 the step is 0.75, and i = 3 gives 2.25: index 2, fraction
    // 0.25.
    const float x = step * static_cast<float>(i);
    const float whole = std::floor(x);
    index[i] = static_cast<int32_t>(whole);
    fraction[i] = x - whole;
  }
}

uint32_t BinWidth(float scale, int32_t i) {
  // Both edges are rounded down in the same way, so neighbouring bins meet without gap or overlap.
  // A scale of 2.5 gives widths 2, 3, 2, 3, and the first two add up to 5.
  const double hi = std::floor(static_cast<double>(i + 1) * scale), lo = std::floor(static_cast<double>(i) * scale);
  return static_cast<uint32_t>(static_cast<int64_t>(hi) - static_cast<int64_t>(lo));
}

std::vector<HToolPoint> LinePoints(HToolPoint p1, HToolPoint p2) {
  std::vector<HToolPoint> points;
  const int32_t dx = p2.x - p1.x, dy = p2.y - p1.y;
  if (dx == 0 && dy == 0) return {p1};
  if (dx == 0 || dy == 0) {
    // Level and upright lines are stepped in whole numbers; this also keeps the slope below from
    // dividing by zero or being zero.
    const int32_t sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0), sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
    const int32_t n = std::max(std::abs(dx), std::abs(dy));
    for (int32_t k = 0; k <= n; ++k) points.push_back({p1.x + sx * k, p1.y + sy * k});
    return points;
  }
  const float m = static_cast<float>(dy) / static_cast<float>(dx);
  const float b = static_cast<float>(p1.y) - m * static_cast<float>(p1.x);
  // Stepping along the longer axis leaves no gaps. From (0, 0) to (4, 2) the slope is 0.5 and
  // halves round away from zero, giving y = 0, 1, 1, 2, 2. Exact diagonals take the other branch.
  if (std::abs(dy) < std::abs(dx)) {
    const int32_t sx = dx > 0 ? 1 : -1;
    for (int32_t x = p1.x;; x += sx) {
      points.push_back({x, static_cast<int32_t>(std::lround(m * static_cast<float>(x) + b))});
      if (x == p2.x) break;
    }
  } else {
    const int32_t sy = dy > 0 ? 1 : -1;
    for (int32_t y = p1.y;; y += sy) {
      points.push_back({static_cast<int32_t>(std::lround((static_cast<float>(y) - b) / m)), y});
      if (y == p2.y) break;
    }
  }
  return points;
}

int32_t MulShift(int32_t a, int32_t b, int32_t shift) {
  // Shifting a 64-bit value by 64 or more, or by a negative amount, is undefined, so the count is
  // held in 0..63. For 100000 * 100000 and a shift of 16 the result is 152587, though the product
  // itself exceeds 32 bits.
  shift = std::clamp(shift, 0, 63);
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>((int64_t{a} * b) >> shift)));
}

int32_t SeqDistance(int32_t a, int32_t b) {
  // Only the low 16 bits count. The result runs from -200 to 65335: a number up to 200 behind is
  // negative, and anything further behind is taken as ahead after a wrap. So a = 5, b = 65530
  // gives 11, the reverse gives -11, and a = 0, b = 1000 gives 64536.
  const int32_t c = a & 0xFFFF, d = b & 0xFFFF;
  if (c == d) return 0;
  if (c > d) {
    if (c - d <= 200) return c - d;
    if (d + 65536 - c <= 200) return c - d - 65536;
    return c - d;
  }
  if (d - c <= 200) return c - d;
  return c - d + 65536;
}

int32_t ScaleCode(int32_t group, int32_t factor) {
  if (group < 1 || group > 3) return 0;
  int32_t step = 0;
  if (factor == 1) step = 0;
  else if (factor == 2) step = 1;
  else if (factor == 4) step = 2;
  else return 0;
  // Each group spans three powers of two. Group 2 with factor 4 gives 1 << (3 + 2) = 32, and group
  // 3 with factor 4 gives 256.
  return 1 << (3 * (group - 1) + step);
}

// -------------------------------------------------------------- stopwatch

namespace {
int64_t CounterNow() { return HOperationSystem::GetMonotonicClock().NowUs(); }
constexpr int64_t kCounterFrequency = 1000000;
}  // namespace

HPerfClock::HPerfClock() : frequency(kCounterFrequency) {}

// The frequency is a public field and is used as the divisor, so it must not be set to zero.
int64_t HPerfClock::NowMs() const { return CounterNow() * 1000 / frequency; }

HTimeLog::HTimeLog(const char* name) : m_frequency(kCounterFrequency) {
  // Names longer than 80 characters are cut to fit, and the cut name is also the one used for the
  // log file.
  std::snprintf(m_name, sizeof m_name, "%s", name ? name : "");
  HRealImgTool* tool = HRealImgTool::GetInstance();
  const char* dir = tool ? tool->GetBaseTempDir() : nullptr;
  if (dir && *dir) {
    const std::string path = HostFile(std::string(dir) + m_name + ".txt");
    if (!path.empty()) m_log = std::fopen(path.c_str(), "a+");
  }
  // Taken last, so that finding and opening the log file is not part of the measured time.
  m_start = CounterNow();
}

HTimeLog::~HTimeLog() {
  // Guarantees one log line for a stopwatch that simply goes out of scope, and no extra one after
  // an explicit StopAndLog. The mark is not cleared by Start.
  if (!m_stopped) StopAndLog();
  if (m_log) std::fclose(m_log);
}

void HTimeLog::Start() { m_start = CounterNow(); }

int32_t HTimeLog::ElapsedUs() {
  if (m_start == 0) return -1;
  m_stop = CounterNow();
  // The result is a 32-bit count of microseconds, which covers about 2147 seconds.
  return static_cast<int32_t>((m_stop - m_start) * 1000000 / m_frequency);
}

int32_t HTimeLog::StopAndLog() {
  const int32_t us = ElapsedUs();
  if (m_log) {
    // 1234 microseconds are written as 1.234. Without a log file the time is still measured and
    // returned.
    std::fprintf(m_log, "%.3f\n", us / 1000.0);
    std::fflush(m_log);
  }
  m_stopped = true;
  return us;
}

// ------------------------------------------------------------- data files

namespace {

std::string SimDataPath(const char* name) {
  HRealImgTool* tool = HRealImgTool::GetInstance();
  const char* dir = tool ? tool->GetImgSimData() : nullptr;
  // Folder and name are joined as they are, so the folder has to end with its own separator.
  return std::string(dir ? dir : "") + (name ? name : "");
}

int64_t g_nextBlock = 0;

// A file that cannot be opened is reported on the console, as the engine's
// developers read it there.
std::FILE* OpenSimFile(const char* name) {
  const std::string path = SimDataPath(name);
  const std::string host = HostFile(path);
  std::FILE* f = host.empty() ? nullptr : std::fopen(host.c_str(), "rb");
  if (!f) std::printf("%sopen failed\n", path.c_str());
  return f;
}

}  // namespace

void ReadDataFile(const char* name, void* buffer, int32_t bytes) {
  std::FILE* f = OpenSimFile(name);
  if (!f) return;
  if (bytes > 0) {
    // A file shorter than the request fills only the front of the buffer, and the rest keeps its
    // earlier content.
    const size_t got = std::fread(buffer, 1, static_cast<size_t>(bytes), f);
    (void)got;
  }
  std::fclose(f);
}

void ReadNextBlock(const char* name, void* buffer, int32_t bytes) {
  std::FILE* f = OpenSimFile(name);
  if (!f) return;
  if (bytes > 0) {
    const size_t want = static_cast<size_t>(bytes);
    // A block counts only when it is complete. With 1000-byte blocks and a 2500-byte file, the
    // third call finds 500 bytes, goes back to the start and delivers block 0 again.
    bool read = std::fseek(f, static_cast<long>(int64_t{bytes} * g_nextBlock), SEEK_SET) == 0 &&
                std::fread(buffer, 1, want, f) == want;
    if (!read) {
      g_nextBlock = 0;
      std::rewind(f);
      const size_t got = std::fread(buffer, 1, want, f);
      (void)got;
    }
    // Also advanced after a restart, so the following call goes on with block 1. As the position
    // is counter times bytes, changing the block size between calls moves the place that is read.
    ++g_nextBlock;
  }
  std::fclose(f);
}

void ResetNextBlock() { g_nextBlock = 0; }

bool WriteFile(const char* path, const void* data, int32_t bytes, bool binary) {
  const std::string host = HostFile(path ? path : "");
  std::FILE* f = host.empty() ? nullptr : std::fopen(host.c_str(), binary ? "wb" : "w");
  if (!f) return false;
  // Writing the data as a single item makes a partial write count as failure. With bytes at zero
  // or below the file is still created, or emptied if it exists.
  const bool ok = bytes <= 0 || std::fwrite(data, static_cast<size_t>(bytes), 1, f) == 1;
  // The close comes first in the expression, so it happens even after a failed write; buffered
  // data may reach the file only then, so its result counts too.
  return std::fclose(f) == 0 && ok;
}

bool WriteStreamFile(const char* path, const void* data, int32_t bytes) {
  const std::string host = HostFile(path ? path : "");
  if (host.empty()) return false;
  // Opened for appending, so repeated calls add to the file where WriteFile replaces it.
  std::ofstream out(host, std::ios::binary | std::ios::app);
  if (!out) return false;
  if (bytes > 0) out.write(static_cast<const char*>(data), bytes);
  return static_cast<bool>(out);
}

// ------------------------------------------------------------------ other

std::string ModuleDirectory() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  // readlink adds no terminating zero, so the string is built from the returned length.
  const std::string full(path, static_cast<size_t>(n));
  const size_t slash = full.find_last_of('/');
  return slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
}

std::string TimeStamp(int64_t unixSeconds) {
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  if (!gmtime_r(&t, &tm)) return {};
  char text[64];
  // Without padding the text is a label and not a key: month 1, day 11 and month 11, day 1 both
  // give 111.
  std::snprintf(text, sizeof text, "%d%d%d%d%d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min);
  return text;
}

std::string TimeStamp() { return TimeStamp(static_cast<int64_t>(std::time(nullptr))); }

// The count is in 8-byte units, not bytes, and the two areas must not overlap.
void StreamCopy(void* destination, const void* source, int64_t count) {
  if (count <= 0) return;
  auto* d = static_cast<int64_t*>(destination);
  const auto* s = static_cast<const int64_t*>(source);
#if defined(__x86_64__)
  // One block is 1024 units, or 8 KiB. For a count of 2500 two blocks are streamed and the
  // remaining 452 units go through memcpy.
  constexpr int64_t kBlock = 1024;
  int64_t done = 0;
  // Streaming stores need 8-byte aligned targets; others are copied plainly.
  const bool aligned = reinterpret_cast<uintptr_t>(d) % 8 == 0;
  for (; aligned && done + kBlock <= count; done += kBlock) {
    // Touch the block once per 64 bytes so the stores below find it loaded.
    for (int64_t k = 0; k < kBlock; k += 8) __builtin_prefetch(s + done + k);
    for (int64_t k = 0; k < kBlock; ++k) {
      long long v;
      // Loading through memcpy allows a source address that is not a multiple of 8.
      std::memcpy(&v, s + done + k, sizeof v);
      _mm_stream_si64(reinterpret_cast<long long*>(d + done + k), v);
    }
  }
  if (done < count) std::memcpy(d + done, s + done, static_cast<size_t>(count - done) * 8);
  // Streaming stores are weakly ordered; the fence makes them visible before any store that
  // follows, such as a flag telling another thread that the data is ready.
  _mm_sfence();
#else
  std::memcpy(d, s, static_cast<size_t>(count) * 8);
#endif
}

}  // namespace HImgTools
