#include "zivudid/framework/simulator/HImage.h"

#include <cstring>

// ------------------------------------------------------------------- HDIB

int32_t HDIB::GetImageSize() const {
  int64_t v = int64_t{m_width} * m_height * m_bitCount / 8;
  return static_cast<int32_t>(v);
}

int64_t HDIB::GetReadableSize() const {
  if (m_width <= 0 || m_height <= 0) return 0;
  switch (m_bitCount) {
    case 1: return (int64_t{m_width} + 7) / 8 * m_height;
    case 8: return int64_t{m_width} * m_height;
    case 16: return int64_t{m_width} * m_height * 2;
    case 24: return int64_t{m_width} * m_height * 3;
    case 32: return int64_t{m_width} * m_height * 4;
    default: return 0;
  }
}

void HDIB::Set(int32_t height, int32_t width, int32_t bitCount, const uint8_t* src) {
  m_height = height;
  m_width = width;
  m_bitCount = bitCount;
  CopyBits(src);
}

void HDIB::CopyBits(const uint8_t* src) {
  int32_t n = GetImageSize();
  if (n > 0 && src && m_bits) std::memmove(m_bits, src, static_cast<size_t>(n));
}

void HDIB::CopyFrom(const HDIB& o) {
  m_width = o.m_width;
  m_height = o.m_height;
  m_bitCount = o.m_bitCount;
  CopyBits(o.m_bits);
}

// ------------------------------------------------------------------ HImage

HImage::HImage(const HDIB& dib) : m_width(dib.GetWidth()), m_height(dib.GetHeight()) { Convert(dib); }

HImage::HImage(const HDIB& dib, size_t available) : m_width(dib.GetWidth()), m_height(dib.GetHeight()) {
  // Outside bytes: a bit count the converter does not know reads nothing
  // (size 0) and would still get a picture of the claimed size.
  const int64_t needed = dib.GetReadableSize();
  if (needed > 0 && needed <= static_cast<int64_t>(available)) Convert(dib);
}

void HImage::Convert(const HDIB& dib) {
  const int32_t w = m_width, h = m_height;
  if (w <= 0 || h <= 0 || int64_t{w} * h > kMaxPixels) return;
  m_pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0u);
  const uint8_t* s = dib.GetBits();
  const int32_t bpp = dib.GetBitCount();
  const bool known = bpp == 1 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
  if (!known || !s) {
    std::memset(m_pixels.data(), 1, m_pixels.size() * sizeof(uint32_t));
    return;
  }
  uint32_t* d = m_pixels.data();
  auto nz = [](uint32_t v) { return v ? v : 0x010101u; };
  switch (bpp) {
    case 1: {
      const int32_t rowBytes = (w + 7) / 8;
      for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = s + static_cast<intptr_t>(y) * rowBytes;
        for (int32_t x = 0; x < w; ++x)
          *d++ = (row[x >> 3] & (0x80 >> (x & 7))) ? 0xC8C8C8u : 0x010101u;
      }
      break;
    }
    case 8:
      for (size_t i = 0; i < m_pixels.size(); ++i) d[i] = nz(uint32_t{s[i]} * 0x010101u);
      break;
    case 16:
      for (size_t i = 0; i < m_pixels.size(); ++i) {
        uint32_t v = uint32_t{s[2 * i]} | (uint32_t{s[2 * i + 1]} << 8);
        d[i] = v == 0 ? 0x010101u
                      : (((v >> 11) & 0x1F) << 3) << 16 | (((v >> 5) & 0x3F) << 2) << 8 | ((v & 0x1F) << 3);
      }
      break;
    default: {
      const size_t step = static_cast<size_t>(bpp / 8);
      for (size_t i = 0; i < m_pixels.size(); ++i) {
        const uint8_t* p = s + i * step;
        d[i] = nz((uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0]);
      }
    }
  }
}

void HImage::SetImage(int32_t width, int32_t height, const uint32_t* pixels) {
  m_pixels.clear();
  m_width = width;
  m_height = height;
  if (width <= 0 || height <= 0 || int64_t{width} * height > kMaxPixels) return;
  if (pixels) {
    m_pixels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
  } else {
    m_pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
  }
}

void HImage::Assign(const HImage* other) {
  if (!other) {
    m_pixels.clear();
    return;
  }
  if (other != this) SetImage(other->m_width, other->m_height, other->GetPixels());
}

void HImage::CopyToDIB(HDIB& dib) const {
  uint8_t* out = dib.GetBits();
  if (!out) return;
  for (uint32_t p : m_pixels) {
    *out++ = static_cast<uint8_t>(p);
    *out++ = static_cast<uint8_t>(p >> 8);
    *out++ = static_cast<uint8_t>(p >> 16);
  }
}

uint8_t* HImage::CopyRectToRGB(uint8_t* dst, const HRect& r) const {
  uint8_t* out = dst;
  if (m_pixels.empty() || r.left < 0 || r.top < 0 || r.right > m_width || r.bottom > m_height) return dst;
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x) {
      uint32_t p = m_pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(m_width)];
      *out++ = static_cast<uint8_t>(p >> 16);
      *out++ = static_cast<uint8_t>(p >> 8);
      *out++ = static_cast<uint8_t>(p);
    }
  return dst;
}

// --------------------------------------------------------------- HImagePtr

HImagePtr::HImagePtr(HImage* image) {
  if (image) m_rec = new Record{1, image};
}
HImagePtr::HImagePtr(const HImagePtr& o) : m_rec(o.m_rec) {
  if (m_rec) ++m_rec->count;
}
HImagePtr& HImagePtr::operator=(const HImagePtr& o) {
  if (o.m_rec == m_rec) return *this;
  if (o.m_rec) ++o.m_rec->count;
  Drop();
  m_rec = o.m_rec;
  return *this;
}
void HImagePtr::Drop() {
  if (m_rec && --m_rec->count == 0) {
    delete m_rec->image;
    delete m_rec;
  }
  m_rec = nullptr;
}

HImagePtr MakeImagePtr(const HDIB& dib) { return HImagePtr(new HImage(dib)); }

// ------------------------------------------------------- built-in pictures

namespace {
int32_t BitCountOfFormat(uint8_t format) {
  switch (format) {
    case 0: return 8;
    case 1: return 32;
    case 2: return 16;
    default: return 0;
  }
}
}  // namespace

HImage ImageFromBuiltinRecord(const uint8_t* record, size_t size) {
  if (!record || size < 3) return HImage();
  HDIB dib(record[2], record[1], BitCountOfFormat(record[0]), const_cast<uint8_t*>(record + 3));
  return HImage(dib, size - 3);
}

HBuiltinImageCache& HBuiltinImageCache::Instance() {
  static HBuiltinImageCache cache;
  return cache;
}

HImage* HBuiltinImageCache::GetImage(const uint8_t* record, size_t size) {
  if (!record) return nullptr;
  auto it = m_images.find(record);
  if (it != m_images.end()) return it->second.get();
  auto image = std::make_unique<HImage>(ImageFromBuiltinRecord(record, size));
  HImage* raw = image.get();
  m_images.emplace(record, std::move(image));
  return raw;
}
