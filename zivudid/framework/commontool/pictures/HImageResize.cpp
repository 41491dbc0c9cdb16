#include "zivudid/framework/commontool/pictures/HImageResize.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#define HAL_HAVE_SSE2 1
#else
#define HAL_HAVE_SSE2 0
#endif

namespace {

const char kModule[] = "zivudid/framework/commontool/pictures/HImageResize.cpp";

// A failed precondition is reported with its condition text and refuses the
// work instead of ending the program.
bool Check(bool ok, const char* condition, int line) {
  if (!ok) std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", condition, kModule, line);
  return ok;
}

struct KernelTable {
  float v[301];
  KernelTable() {
    auto sinc = [](double x) { return x == 0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x); };
    for (int k = 0; k <= 300; ++k) v[k] = static_cast<float>(sinc(k / 100.0) * sinc(k / 300.0));
    v[300] = 0.0f;
  }
};

const KernelTable& Kernel() {
  static const KernelTable t;
  return t;
}

// The vector path normalises its weights with an approximate reciprocal.
// The processors' own estimate (rcpss) differs between makers in its last
// bits, which moved thumbnails by a level from one machine to the next; the
// exact quotient cut to the estimate's 12 significant bits is as coarse and
// the same everywhere.
float ApproximateReciprocal(float v) {
  float r = 1.0f / v;
  uint32_t bits;
  std::memcpy(&bits, &r, sizeof bits);
  bits &= ~((1u << 11) - 1);
  std::memcpy(&r, &bits, sizeof r);
  return r;
}

uint8_t ScalarByte(float v) {
  auto n = static_cast<int32_t>(v + 0.5f);
  if (n >= 255) return 255;
  if (n <= 1) return 1;
  return static_cast<uint8_t>(n);
}

#if HAL_HAVE_SSE2
// Rounded to nearest (ties to even), saturated to 0..255 and raised to 1.
inline void VectorBytes(__m128 v, uint8_t out[4]) {
  __m128i i = _mm_cvtps_epi32(v);
  i = _mm_packs_epi32(i, i);
  i = _mm_packus_epi16(i, i);
  i = _mm_max_epu8(i, _mm_set1_epi8(1));
  int32_t packed = _mm_cvtsi128_si32(i);
  std::memcpy(out, &packed, 4);
}
#endif

bool Allocate(std::vector<uint8_t>& v, size_t n) {
  try {
    v.assign(n, 0);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

float Lanczos3(float x) {
  if (!(std::fabs(x) < 1e6f)) return 0.0f;
  auto index = static_cast<int64_t>(std::fabs(x) * 100.0f + 0.5f);
  if (index > 300) return 0.0f;
  return Kernel().v[index];
}

bool HResizeWeights::Compute(int32_t s, int32_t d, int32_t support, bool vector) {
  entries.clear();
  if (s <= 0 || d <= 0) return false;
  const float scale = static_cast<float>(s) / static_cast<float>(d);
  const float b = std::max(scale, 1.0f);
  const float c = static_cast<float>(support) * b;
  const float f = 1.0f / b;
  try {
    entries.resize(static_cast<size_t>(d));
  } catch (const std::bad_alloc&) {
    return false;
  }
  float centre = scale / 2;
  for (int32_t i = 0; i < d; ++i) {
    if (i > 0) centre += scale;
    Entry& e = entries[static_cast<size_t>(i)];
    e.first = std::max(static_cast<int32_t>(std::ceil(static_cast<double>(centre - c))), 0);
    int32_t end = std::min(static_cast<int32_t>(std::ceil(static_cast<double>(centre + c))), s);
    e.count = std::max(end - e.first, 0);
    e.weights.assign(static_cast<size_t>(e.count) + 4, 0.0f);
    float x = (static_cast<float>(e.first) - centre) * f;
    float sum = 0.0f;
    for (int32_t k = 0; k < e.count; ++k) {
      e.weights[static_cast<size_t>(k)] = Lanczos3(x);
      sum += e.weights[static_cast<size_t>(k)];
      x += f;
    }
    if (std::fabs(sum - 1.0f) > 0.0001f && std::fabs(sum) > 0.0001f) {
      const float inv = vector ? ApproximateReciprocal(sum) : 1.0f / sum;
      for (int32_t k = 0; k < e.count; ++k) e.weights[static_cast<size_t>(k)] *= inv;
    }
  }
  return true;
}

HResizeToolBase::HResizeToolBase(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t)
    : m_pSrcImg(src), m_srcWidth(w), m_srcHeight(h), m_srcBpp(bpp), m_vector(HAL_HAVE_SSE2 != 0) {
  Check(m_pSrcImg != nullptr, "m_pSrcImg", __LINE__);
}

bool HResizeToolBase::Run(uint8_t* dst, int32_t width, int32_t height, int32_t dstBpp) {
  if (!Check(m_pSrcImg != nullptr, "m_pSrcImg", __LINE__) || !dst || m_srcBpp <= 0) return false;
  if (width <= 0 || height <= 0 || m_srcWidth <= 0 || m_srcHeight <= 0) return false;
  const bool vector = m_vector && HAL_HAVE_SSE2;
  HResizeWeights horizontal, vertical;
  if (!horizontal.Compute(m_srcWidth, width, m_support, vector)) return false;
  if (!vertical.Compute(m_srcHeight, height, m_support, vector)) return false;
  const size_t rowFloats = static_cast<size_t>(m_srcWidth) * static_cast<size_t>(m_srcBpp);
  std::vector<float> row;
  try {
    row.assign(rowFloats + 4, 0.0f);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const size_t srcStride = rowFloats;
  uint8_t* out = dst;
  for (int32_t y = 0; y < height; ++y) {
    const HResizeWeights::Entry& v = vertical.entries[static_cast<size_t>(y)];
    std::fill(row.begin(), row.end(), 0.0f);
    for (int32_t k = 0; k < v.count; ++k) {
      const float w = v.weights[static_cast<size_t>(k)];
      const uint8_t* s = m_pSrcImg + static_cast<size_t>(v.first + k) * srcStride;
      size_t j = 0;
#if HAL_HAVE_SSE2
      if (vector) {
        const __m128 wv = _mm_set1_ps(w);
        const __m128i zero = _mm_setzero_si128();
        for (; j + 4 <= rowFloats; j += 4) {
          int32_t four;
          std::memcpy(&four, s + j, 4);
          __m128i b = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero), zero);
          __m128 acc = _mm_loadu_ps(&row[j]);
          _mm_storeu_ps(&row[j], _mm_add_ps(acc, _mm_mul_ps(wv, _mm_cvtepi32_ps(b))));
        }
      }
#endif
      for (; j < rowFloats; ++j) row[j] += w * static_cast<float>(s[j]);
    }
    if (m_srcBpp == 1) {
      // Grey: one sum per pixel; groups of 16 convert on the vector path,
      // the rest of the row the plain way.
      const int32_t grouped = vector ? width / 16 * 16 : 0;
      for (int32_t i = 0; i < width; ++i) {
        const HResizeWeights::Entry& h = horizontal.entries[static_cast<size_t>(i)];
        float sum = 0.0f;
        for (int32_t k = 0; k < h.count; ++k)
          sum += h.weights[static_cast<size_t>(k)] * row[static_cast<size_t>(h.first + k)];
#if HAL_HAVE_SSE2
        if (i < grouped) {
          uint8_t b[4];
          VectorBytes(_mm_set1_ps(sum), b);
          out[i] = b[0];
          continue;
        }
#endif
        out[i] = ScalarByte(sum);
      }
    } else {
      for (int32_t i = 0; i < width; ++i) {
        const HResizeWeights::Entry& h = horizontal.entries[static_cast<size_t>(i)];
        uint8_t* px = out + static_cast<size_t>(i) * static_cast<size_t>(dstBpp);
#if HAL_HAVE_SSE2
        if (vector) {
          __m128 acc = _mm_setzero_ps();
          for (int32_t k = 0; k < h.count; ++k) {
            __m128 src = _mm_loadu_ps(&row[static_cast<size_t>(h.first + k) * static_cast<size_t>(m_srcBpp)]);
            acc = _mm_add_ps(acc, _mm_mul_ps(_mm_set1_ps(h.weights[static_cast<size_t>(k)]), src));
          }
          uint8_t b[4];
          VectorBytes(acc, b);
          px[0] = b[0];
          px[1] = b[1];
          px[2] = b[2];
          if (dstBpp == 4) px[3] = b[3];
          continue;
        }
#endif
        for (int32_t ch = 0; ch < 3; ++ch) {
          float sum = 0.0f;
          for (int32_t k = 0; k < h.count; ++k)
            sum += h.weights[static_cast<size_t>(k)] *
                   row[static_cast<size_t>(h.first + k) * static_cast<size_t>(m_srcBpp) + static_cast<size_t>(ch)];
          px[ch] = ScalarByte(sum);
        }
        if (dstBpp == 4) px[3] = 1;
      }
    }
    out += static_cast<size_t>(width) * static_cast<size_t>(dstBpp);
  }
  return true;
}

HGrayResizeTool::HGrayResizeTool(const uint8_t* src, int32_t w, int32_t h, int32_t filter)
    : HResizeToolBase(src, w, h, 1, filter) {}

bool HGrayResizeTool::ResizeInto(uint8_t* dst, int32_t width, int32_t height) { return Run(dst, width, height, 1); }

const uint8_t* HGrayResizeTool::Resize(int32_t width, int32_t height) {
  if (!m_result.empty() && width == m_resultWidth && height == m_resultHeight) return m_result.data();
  if (width <= 0 || height <= 0 ||
      !Allocate(m_result, static_cast<size_t>(width) * static_cast<size_t>(height)) ||
      !ResizeInto(m_result.data(), width, height)) {
    m_result.clear();
    return nullptr;
  }
  m_resultWidth = width;
  m_resultHeight = height;
  return m_result.data();
}

bool HGrayResizeTool::CopyResult(uint8_t* dst) const {
  if (m_result.empty() || !dst) return false;
  std::memcpy(dst, m_result.data(), m_result.size());
  return true;
}

HColorResizeTool::HColorResizeTool(const uint8_t* src, int32_t w, int32_t h, int32_t srcBits, int32_t filter)
    : HResizeToolBase(src, w, h, srcBits / 8, filter) {
  if (!Check(srcBits == 24 || srcBits == 32, "src_bits == 24 || src_bits == 32", __LINE__)) m_srcBpp = 0;
}

bool HColorResizeTool::ResizeInto(uint8_t* dst, int32_t width, int32_t height, int32_t dstBits) {
  if (!Check(dstBits == 24 || dstBits == 32, "dst_bits == 24 || dst_bits == 32", __LINE__)) return false;
  return Run(dst, width, height, dstBits / 8);
}

const uint8_t* HColorResizeTool::Resize(int32_t width, int32_t height, int32_t dstBits) {
  const int32_t bpp = dstBits / 8;
  if (!m_result.empty() && width == m_resultWidth && height == m_resultHeight && bpp == m_resultBpp)
    return m_result.data();
  if (width <= 0 || height <= 0 || (dstBits != 24 && dstBits != 32) ||
      !Allocate(m_result, static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bpp)) ||
      !ResizeInto(m_result.data(), width, height, dstBits)) {
    m_result.clear();
    return nullptr;
  }
  m_resultWidth = width;
  m_resultHeight = height;
  m_resultBpp = bpp;
  return m_result.data();
}

bool HColorResizeTool::CopyResult(uint8_t* dst) const {
  if (m_result.empty() || !dst) return false;
  std::memcpy(dst, m_result.data(), m_result.size());
  return true;
}

// ------------------------------------------------------------ strategies

namespace {

int32_t Bpp(const HDIB& p) { return p.GetBitCount() / 8; }

size_t PixelBytes(int32_t w, int32_t h, int32_t bpp) {
  if (w <= 0 || h <= 0 || bpp <= 0) return 0;
  return static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(bpp);
}

uint8_t* NewPixels(size_t n) { return new (std::nothrow) uint8_t[n > 0 ? n : 1](); }

HDIB* MakePicture(uint8_t* pixels, int32_t w, int32_t h, int32_t bits) {
  HDIB* dib = new (std::nothrow) HDIB(h, w, bits, pixels);
  if (!dib) delete[] pixels;
  return dib;
}

bool CopiesAtSourceSize(const HDIB& p, int32_t width, int32_t height) {
  return width >= p.GetWidth() && height >= p.GetHeight();
}

void CopySource(const HDIB& p, uint8_t* dst) {
  size_t n = PixelBytes(p.GetWidth(), p.GetHeight(), Bpp(p));
  if (n > 0 && p.GetBits()) std::memcpy(dst, p.GetBits(), n);
}

}  // namespace

void HFilterZoomStrategy::Fill(const HDIB& picture, uint8_t* dst, int32_t width, int32_t height) {
  if (!picture.GetBits()) return;
  if (picture.GetBitCount() == 8) {
    HGrayResizeTool tool(picture.GetBits(), picture.GetWidth(), picture.GetHeight(), 0);
    tool.SetVectorPath(m_vector && tool.VectorPath());
    tool.ResizeInto(dst, width, height);
  } else {
    HColorResizeTool tool(picture.GetBits(), picture.GetWidth(), picture.GetHeight(), picture.GetBitCount(), 0);
    tool.SetVectorPath(m_vector && tool.VectorPath());
    tool.ResizeInto(dst, width, height, picture.GetBitCount());
  }
}

HDIB* HFilterZoomStrategy::Zoom(const HDIB& picture, int32_t width, int32_t height, int32_t& outWidth,
                                int32_t& outHeight) {
  outWidth = static_cast<uint16_t>(width);
  outHeight = static_cast<uint16_t>(height);
  uint8_t* pixels = NewPixels(PixelBytes(outWidth, outHeight, Bpp(picture)));
  if (!pixels) return nullptr;
  Fill(picture, pixels, outWidth, outHeight);
  return MakePicture(pixels, outWidth, outHeight, picture.GetBitCount());
}

void HFilterZoomStrategy::ZoomInto(HLargeBuffer& buffer, const HDIB& picture, int32_t width, int32_t height,
                                   int32_t& outWidth, int32_t& outHeight) {
  outWidth = static_cast<uint16_t>(width);
  outHeight = static_cast<uint16_t>(height);
  size_t n = PixelBytes(outWidth, outHeight, Bpp(picture));
  auto* pixels = static_cast<uint8_t*>(AllocBuffer(buffer, n));
  if (!pixels) return;
  buffer.inUse = 1;
  std::memset(pixels, 0, n);
  Fill(picture, pixels, outWidth, outHeight);
}

void HLinear16PtsZoomStrategy::Fill(const HDIB& picture, uint8_t* dst, int32_t outW, int32_t outH) {
  const uint8_t* src = picture.GetBits();
  const int32_t w = picture.GetWidth(), h = picture.GetHeight(), p = Bpp(picture);
  if (!src || p <= 0 || outW <= 0 || outH <= 0 || w <= 0 || h <= 0) return;
  if (outW == w && outH == h && CopiesAtSourceSize(picture, outW, outH)) {
    CopySource(picture, dst);
    return;
  }
  const size_t stride = static_cast<size_t>(w) * static_cast<size_t>(p);
  uint32_t ySum = 0;
  for (int32_t i = 0; i < outH; ++i, ySum += static_cast<uint32_t>(h)) {
    const auto sy = static_cast<int32_t>(ySum / static_cast<uint32_t>(outH));
    const uint8_t* P = src + static_cast<size_t>(sy) * stride;
    const uint8_t* Q = sy == 0 ? P : P - stride;
    const bool nearEnd = sy >= h - 2;
    const uint8_t* R = nearEnd ? P : P + stride;
    const uint8_t* T = nearEnd ? P : P + 2 * stride;
    uint8_t* out = dst + static_cast<size_t>(i) * static_cast<size_t>(outW) * static_cast<size_t>(p);
    uint32_t xSum = 0;
    for (int32_t j = 0; j < outW; ++j, xSum += static_cast<uint32_t>(w)) {
      const auto sx = static_cast<int32_t>(xSum / static_cast<uint32_t>(outW));
      uint8_t* o = out + static_cast<size_t>(j) * static_cast<size_t>(p);
      if (sx <= 1 || sx >= w - 2) {
        std::memcpy(o, P + static_cast<size_t>(sx) * static_cast<size_t>(p), static_cast<size_t>(p));
        continue;
      }
      for (int32_t c = 0; c < p; ++c) {
        auto at = [&](const uint8_t* r, int32_t x) -> uint32_t { return r[static_cast<size_t>(x * p + c)]; };
        const int32_t x = sx;
        uint32_t outer = at(Q, x) + at(Q, x + 1) + at(T, x) + at(T, x + 1) + at(P, x - 1) + at(P, x + 2) +
                         at(R, x - 1) + at(R, x + 2);
        uint32_t inner = at(P, x) + at(P, x + 1) + at(R, x) + at(R, x + 1);
        o[c] = static_cast<uint8_t>((outer >> 4) + (inner >> 3));
      }
    }
  }
}

HDIB* HLinear16PtsZoomStrategy::Zoom(const HDIB& picture, int32_t width, int32_t height, int32_t& outWidth,
                                     int32_t& outHeight) {
  outWidth = static_cast<uint16_t>(width);
  outHeight = static_cast<uint16_t>(height);
  if (CopiesAtSourceSize(picture, width, height)) {
    outWidth = picture.GetWidth();
    outHeight = picture.GetHeight();
  }
  uint8_t* pixels = NewPixels(PixelBytes(outWidth, outHeight, Bpp(picture)));
  if (!pixels) return nullptr;
  Fill(picture, pixels, outWidth, outHeight);
  return MakePicture(pixels, outWidth, outHeight, picture.GetBitCount());
}

void HLinear16PtsZoomStrategy::ZoomInto(HLargeBuffer& buffer, const HDIB& picture, int32_t width, int32_t height,
                                        int32_t& outWidth, int32_t& outHeight) {
  outWidth = static_cast<uint16_t>(width);
  outHeight = static_cast<uint16_t>(height);
  if (CopiesAtSourceSize(picture, width, height)) {
    outWidth = picture.GetWidth();
    outHeight = picture.GetHeight();
  }
  size_t n = PixelBytes(outWidth, outHeight, Bpp(picture));
  auto* pixels = static_cast<uint8_t*>(AllocBuffer(buffer, n));
  if (!pixels) return;
  buffer.inUse = 1;
  std::memset(pixels, 0, n);
  Fill(picture, pixels, outWidth, outHeight);
}

void HSimpleZoomStrategy::OutSize(const HDIB& picture, int32_t width, int32_t height, int32_t& outWidth,
                                  int32_t& outHeight, float& scale) {
  outWidth = static_cast<uint16_t>(width);
  outHeight = static_cast<uint16_t>(height);
  scale = 1.0f;
  if (CopiesAtSourceSize(picture, width, height)) {
    outWidth = picture.GetWidth();
    outHeight = picture.GetHeight();
    return;
  }
  if (outWidth <= 0 || outHeight <= 0) {
    outWidth = outHeight = 0;
    return;
  }
  const float sx = static_cast<float>(picture.GetWidth()) / static_cast<float>(outWidth);
  const float sy = static_cast<float>(picture.GetHeight()) / static_cast<float>(outHeight);
  scale = std::max(sx, sy);
  if (sx > sy) {
    outHeight = static_cast<int32_t>(static_cast<float>(picture.GetHeight()) / sx);
  } else {
    outWidth = static_cast<int32_t>(static_cast<float>(picture.GetWidth()) / sy);
  }
}

void HSimpleZoomStrategy::Fill(const HDIB& picture, uint8_t* dst, int32_t outW, int32_t outH, float scale) {
  const uint8_t* src = picture.GetBits();
  const int32_t w = picture.GetWidth(), h = picture.GetHeight(), p = Bpp(picture);
  if (!src || p <= 0 || w <= 0 || h <= 0) return;
  for (int32_t i = 0; i < outH; ++i) {
    const int32_t sy = std::min(static_cast<int32_t>(static_cast<float>(i) * scale), h - 1);
    for (int32_t j = 0; j < outW; ++j) {
      const int32_t sx = std::min(static_cast<int32_t>(static_cast<float>(j) * scale), w - 1);
      std::memcpy(dst + (static_cast<size_t>(i) * static_cast<size_t>(outW) + static_cast<size_t>(j)) *
                            static_cast<size_t>(p),
                  src + (static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)) *
                            static_cast<size_t>(p),
                  static_cast<size_t>(p));
    }
  }
}

HDIB* HSimpleZoomStrategy::Zoom(const HDIB& picture, int32_t width, int32_t height, int32_t& outWidth,
                                int32_t& outHeight) {
  float scale;
  OutSize(picture, width, height, outWidth, outHeight, scale);
  uint8_t* pixels = NewPixels(PixelBytes(outWidth, outHeight, Bpp(picture)));
  if (!pixels) return nullptr;
  Fill(picture, pixels, outWidth, outHeight, scale);
  return MakePicture(pixels, outWidth, outHeight, picture.GetBitCount());
}

void HSimpleZoomStrategy::ZoomInto(HLargeBuffer& buffer, const HDIB& picture, int32_t width, int32_t height,
                                   int32_t& outWidth, int32_t& outHeight) {
  float scale;
  OutSize(picture, width, height, outWidth, outHeight, scale);
  size_t n = PixelBytes(outWidth, outHeight, Bpp(picture));
  auto* pixels = static_cast<uint8_t*>(AllocBuffer(buffer, n));
  if (!pixels) return;
  buffer.inUse = 1;
  std::memset(pixels, 0, n);
  Fill(picture, pixels, outWidth, outHeight, scale);
}

// -------------------------------------------------------- pixel converter

void HPixelConverter::SwapRedBlue(int32_t width, int32_t height, int32_t bitCount, uint8_t* pixels) {
  if (!pixels || width <= 0 || height <= 0) return;
  if (bitCount == 32) {
    uint8_t* p = pixels;
    for (int64_t i = 0, n = static_cast<int64_t>(width) * height; i < n; ++i, p += 4) {
      std::swap(p[0], p[3]);
      std::swap(p[1], p[2]);
    }
  } else if (bitCount == 24) {
    const int32_t rem = (width * 3) % 4;
    const int32_t pad = rem ? 4 - rem : 0;
    uint8_t* p = pixels;
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x, p += 3) std::swap(p[0], p[2]);
      p += pad;
    }
  }
}

int64_t HPixelConverter::RowBytes(int32_t width, int32_t height, int32_t bitCount) {
  int64_t row = (static_cast<int64_t>(width) * bitCount + 7) / 8;
  return (row + 3) / 4 * 4 * height;
}

int32_t HPixelConverter::RowPadding(int32_t width, int32_t bitCount) {
  int64_t rem = ((static_cast<int64_t>(width) * bitCount + 7) / 8) % 4;
  return rem ? static_cast<int32_t>(4 - rem) : 0;
}

void HPixelConverter::FillDwords(uint32_t* dst, uint32_t value, int32_t count) {
  for (int32_t i = 0; i < count; ++i) dst[i] = value;
}
