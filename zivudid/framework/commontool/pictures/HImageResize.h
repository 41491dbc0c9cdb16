#pragma once
// Shrinking and enlarging pictures: a separable Lanczos3 resampler for grey
// (8-bit) and colour (24/32-bit) pictures with a plain and an SSE2 path, the
// exchangeable zoom strategies of the zoomed picture views, and the channel
// reordering done before pictures go to the DICOM encoder.
#include <cstdint>
#include <vector>

#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/framework/commontool/HTranslate.h"

float Lanczos3(float x);

// Contributions of the source positions to each destination position.
struct HResizeWeights {
  struct Entry {
    int32_t first;
    int32_t count;
    std::vector<float> weights;
  };
  std::vector<Entry> entries;
  // vector: normalise with the approximate reciprocal of the vector path.
  bool Compute(int32_t srcLength, int32_t dstLength, int32_t support, bool vector);
};

class HResizeToolBase {
 public:
  virtual ~HResizeToolBase() = default;
  // Chooses the path; by default the SSE2 one where the processor has it.
  void SetVectorPath(bool on) { m_vector = on; }
  bool VectorPath() const { return m_vector; }

 protected:
  HResizeToolBase(const uint8_t* src, int32_t srcWidth, int32_t srcHeight, int32_t srcBpp, int32_t filter);
  bool Run(uint8_t* dst, int32_t width, int32_t height, int32_t dstBpp);

  const uint8_t* m_pSrcImg;
  int32_t m_srcWidth;
  int32_t m_srcHeight;
  int32_t m_srcBpp;
  int32_t m_support = 3;
  bool m_vector;
  std::vector<uint8_t> m_result;
  int32_t m_resultWidth = -1;
  int32_t m_resultHeight = -1;
  int32_t m_resultBpp = -1;
};

class HGrayResizeTool : public HResizeToolBase {
 public:
  HGrayResizeTool(const uint8_t* src, int32_t srcWidth, int32_t srcHeight, int32_t filter = 0);
  bool ResizeInto(uint8_t* dst, int32_t width, int32_t height);
  const uint8_t* Resize(int32_t width, int32_t height);
  bool CopyResult(uint8_t* dst) const;
};

class HColorResizeTool : public HResizeToolBase {
 public:
  HColorResizeTool(const uint8_t* src, int32_t srcWidth, int32_t srcHeight, int32_t srcBits, int32_t filter = 0);
  bool ResizeInto(uint8_t* dst, int32_t width, int32_t height, int32_t dstBits);
  const uint8_t* Resize(int32_t width, int32_t height, int32_t dstBits);
  bool CopyResult(uint8_t* dst) const;
};

class HAbstractZoomStrategy {
 public:
  virtual ~HAbstractZoomStrategy() = default;
  // A new picture (record and pixels owned by the caller: delete[] GetBits()).
  virtual HDIB* Zoom(const HDIB& picture, int32_t width, int32_t height, int32_t& outWidth, int32_t& outHeight) = 0;
  // The pixels go into a block taken for the handle; no record is made.
  virtual void ZoomInto(HLargeBuffer& buffer, const HDIB& picture, int32_t width, int32_t height,
                        int32_t& outWidth, int32_t& outHeight) = 0;
};

class HFilterZoomStrategy : public HAbstractZoomStrategy {
 public:
  explicit HFilterZoomStrategy(bool vector = true) : m_vector(vector) {}
  HDIB* Zoom(const HDIB& picture, int32_t width, int32_t height, int32_t& outWidth, int32_t& outHeight) override;
  void ZoomInto(HLargeBuffer& buffer, const HDIB& picture, int32_t width, int32_t height, int32_t& outWidth,
                int32_t& outHeight) override;

 private:
  void Fill(const HDIB& picture, uint8_t* dst, int32_t width, int32_t height);
  bool m_vector;
};

class HLinear16PtsZoomStrategy : public HAbstractZoomStrategy {
 public:
  HDIB* Zoom(const HDIB& picture, int32_t width, int32_t height, int32_t& outWidth, int32_t& outHeight) override;
  void ZoomInto(HLargeBuffer& buffer, const HDIB& picture, int32_t width, int32_t height, int32_t& outWidth,
                int32_t& outHeight) override;
  static void Fill(const HDIB& picture, uint8_t* dst, int32_t outWidth, int32_t outHeight);
};

class HSimpleZoomStrategy : public HAbstractZoomStrategy {
 public:
  HDIB* Zoom(const HDIB& picture, int32_t width, int32_t height, int32_t& outWidth, int32_t& outHeight) override;
  void ZoomInto(HLargeBuffer& buffer, const HDIB& picture, int32_t width, int32_t height, int32_t& outWidth,
                int32_t& outHeight) override;
  static void OutSize(const HDIB& picture, int32_t width, int32_t height, int32_t& outWidth, int32_t& outHeight,
                      float& scale);
  static void Fill(const HDIB& picture, uint8_t* dst, int32_t outWidth, int32_t outHeight, float scale);
};

class HPixelConverter {
 public:
  HPixelConverter() = default;
  // 32 bits: every pixel reversed; 24 bits: bytes 0 and 2 swapped, rows
  // padded to 4 bytes; other depths unchanged.
  void SwapRedBlue(int32_t width, int32_t height, int32_t bitCount, uint8_t* pixels);
  static int64_t RowBytes(int32_t width, int32_t height, int32_t bitCount);
  static int32_t RowPadding(int32_t width, int32_t bitCount);
  static void FillDwords(uint32_t* dst, uint32_t value, int32_t count);

 private:
  std::vector<uint8_t> m_buffer;
};
