#pragma once
// Pixel pictures: HDIB describes a bitmap in somebody else's memory (rows
// top first, no padding; 1, 8, 16 (RGB565), 24 or 32 bits per pixel); HImage
// owns 32-bit 0x00RRGGBB pixels (stride = width). Conversions from a DIB
// never produce 0: black becomes 0x010101.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/framework/simulator/HRegion.h"

class HImage {
 public:
  // Larger pictures are refused (left without pixels).
  static constexpr int64_t kMaxPixels = int64_t{1} << 26;

  HImage() = default;
  explicit HImage(const HDIB& dib);
  // Refuses (no pixels) a descriptor whose pixel bytes need more than
  // `available` bytes.
  HImage(const HDIB& dib, size_t available);
  HImage(int32_t width, int32_t height, const uint32_t* pixels) { SetImage(width, height, pixels); }
  virtual ~HImage() = default;
  HImage(const HImage& o) { SetImage(o.m_width, o.m_height, o.GetPixels()); }
  HImage& operator=(const HImage& o) {
    if (this != &o) SetImage(o.m_width, o.m_height, o.GetPixels());
    return *this;
  }

  void SetImage(int32_t width, int32_t height, const uint32_t* pixels);
  void Assign(const HImage* other);
  void CopyToDIB(HDIB& dib) const;
  uint8_t* CopyRectToRGB(uint8_t* dst, const HRect& rect) const;

  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  const uint32_t* GetPixels() const { return m_pixels.empty() ? nullptr : m_pixels.data(); }
  uint32_t* GetPixels() { return m_pixels.empty() ? nullptr : m_pixels.data(); }

 private:
  void Convert(const HDIB& dib);
  std::vector<uint32_t> m_pixels;
  int32_t m_width = 0;
  int32_t m_height = 0;
};

// Reference-counted handle to a heap image.
class HImagePtr {
 public:
  HImagePtr() = default;
  explicit HImagePtr(HImage* image);
  HImagePtr(const HImagePtr& o);
  HImagePtr& operator=(const HImagePtr& o);
  ~HImagePtr() { Drop(); }
  HImage* Get() const { return m_rec ? m_rec->image : nullptr; }
  int32_t UseCount() const { return m_rec ? m_rec->count : 0; }

 private:
  struct Record {
    int32_t count;
    HImage* image;
  };
  void Drop();
  Record* m_rec = nullptr;
};

HImagePtr MakeImagePtr(const HDIB& dib);

// Built-in picture record: format (0 grey, 1 32-bit, 2 RGB565), width,
// height (one byte each), then the pixel bytes.
class HBuiltinImageCache {
 public:
  static HBuiltinImageCache& Instance();
  // The image of the record at that address, built on first use. `size` is
  // the number of bytes the record may span; a record whose pixels would
  // reach beyond it gives an image without pixels.
  HImage* GetImage(const uint8_t* record, size_t size = SIZE_MAX);

 private:
  std::map<const uint8_t*, std::unique_ptr<HImage>> m_images;
};

// The image of a built-in record of `size` bytes (checked as above).
HImage ImageFromBuiltinRecord(const uint8_t* record, size_t size);
