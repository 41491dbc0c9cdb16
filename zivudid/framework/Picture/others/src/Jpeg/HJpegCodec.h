#pragma once
// Whole-picture JPEG and JPEG 2000 coding from memory into memory. The JPEG
// classes drive the JPEG library for the baseline and sequential processes
// and the program's own lossless process; the JPEG 2000 classes drive
// OpenJPEG. Output buffers are allocated with new[] and freed by the caller.
#include <cstdint>
#include <memory>
#include <vector>

struct jpeg_decompress_struct;
typedef struct opj_image opj_image_t;

// Colour models exchanged with the encoders and decoders.
enum HJpegColorModel : int32_t {
  JCM_UNKNOWN = 0,
  JCM_GRAY = 1,
  JCM_RGB = 2,
  JCM_YCBCR = 3,
  JCM_CMYK = 4,
};

enum EJpegMode : int32_t { EJM_baseline = 0, EJM_sequential = 1, EJM_lossless = 2 };

class HJpegEncoder {
 public:
  virtual ~HJpegEncoder() = default;
  virtual bool Encode8Bit(uint16_t columns, uint16_t rows, int32_t colorModel, int32_t samplesPerPixel,
                          const uint8_t* pixels, uint8_t*& out, uint32_t& outLength) = 0;
  virtual bool Encode16Bit(uint16_t columns, uint16_t rows, int32_t colorModel, int32_t samplesPerPixel,
                           const uint8_t* pixels, uint8_t*& out, uint32_t& outLength) = 0;
  virtual uint16_t GetBytesPerSample() = 0;
  virtual uint16_t GetBitsPerSample() = 0;
};

class HJCompressIJG8Bit : public HJpegEncoder {
 public:
  static constexpr uint32_t kBlockSize = 16384;

  HJCompressIJG8Bit(int32_t mode, uint8_t quality);
  HJCompressIJG8Bit(int32_t mode, int32_t predictor, int32_t pointTransform);
  ~HJCompressIJG8Bit() override;

  bool Encode8Bit(uint16_t columns, uint16_t rows, int32_t colorModel, int32_t samplesPerPixel, const uint8_t* pixels,
                  uint8_t*& out, uint32_t& outLength) override;
  bool Encode16Bit(uint16_t, uint16_t, int32_t, int32_t, const uint8_t*, uint8_t*&, uint32_t&) override {
    return false;
  }
  uint16_t GetBytesPerSample() override { return 1; }
  uint16_t GetBitsPerSample() override { return 8; }
  // 0: no chroma subsampling, 1: half horizontal (4:2:2), 2: half both (4:2:0).
  void SetChromaSubsampling(int32_t mode) { m_subsampling = mode; }

  // The destination manager's hooks (public for the library's callbacks).
  void InitBlocks();
  bool NextBlock();
  void TermBlocks(uint32_t freeInLast);
  uint8_t* CurrentBlock() { return m_blocks.empty() ? nullptr : m_blocks.back().get(); }

 private:
  bool Assemble(uint8_t*& out, uint32_t& outLength);

  uint8_t m_quality;
  int32_t m_predictor;
  int32_t m_pointTransform;
  int32_t m_mode;
  std::vector<std::unique_ptr<uint8_t[]>> m_blocks;
  uint32_t m_usedInLast = 0;
  int32_t m_subsampling = 2;
};

// Largest picture a decoder takes (samples), whatever its header claims.
constexpr int64_t kJpegMaxSamples = int64_t(1) << 28;

class HJpegDecoder {
 public:
  virtual ~HJpegDecoder() = default;
  virtual bool Init() = 0;
  virtual bool Decode(const uint8_t* data, uint32_t length, uint8_t*& out, uint16_t& width, uint16_t& height) = 0;
  virtual uint16_t GetBytesPerSample() = 0;
  virtual void SetColorModel(int32_t requested) {}
  virtual int32_t GetColorModel() = 0;
  // The size the caller knows the picture has (a data set's columns and
  // rows): a stream of another size is refused right after its header,
  // before anything is allocated for it. 0 accepts any size.
  void SetExpectedSize(int32_t width, int32_t height) {
    m_expectedWidth = width;
    m_expectedHeight = height;
  }
  // The largest picture accepted, in pixels (at most kJpegMaxSamples samples
  // are taken in any case).
  void SetMaxPixels(int64_t pixels) { m_maxPixels = pixels; }

 protected:
  // Whether a header's size is one the caller accepts.
  bool SizeAccepted(int64_t width, int64_t height, int64_t components) const;

  int32_t m_expectedWidth = 0;
  int32_t m_expectedHeight = 0;
  int64_t m_maxPixels = kJpegMaxSamples;
};

class HJDecompressIJG8Bit : public HJpegDecoder {
 public:
  HJDecompressIJG8Bit();
  ~HJDecompressIJG8Bit() override;

  bool Init() override;
  bool Decode(const uint8_t* data, uint32_t length, uint8_t*& out, uint16_t& width, uint16_t& height) override;
  uint16_t GetBytesPerSample() override { return 1; }
  void SetColorModel(int32_t requested) override { m_requested = requested; }
  int32_t GetColorModel() override { return m_colorModel; }
  // 0 running; 1 header, 2 start, 3 scan lines, 4 finish failed.
  int32_t GetStage() const { return m_stage; }
  int32_t GetComponents() const { return m_components; }

 private:
  struct State;
  void Release();
  // Whether the header's size is accepted and the data can hold it.
  bool HeaderAccepted(const jpeg_decompress_struct& cinfo, uint32_t length) const;
  bool DecodeLossless(const uint8_t* data, uint32_t length, uint8_t*& out, uint16_t& width, uint16_t& height);

  std::unique_ptr<State> m_state;
  int32_t m_stage = 0;
  int32_t m_colorModel = JCM_UNKNOWN;
  int32_t m_requested = 0;
  int32_t m_components = 0;
};

class HJpeg2000Encoder : public HJpegEncoder {
 public:
  HJpeg2000Encoder();
  ~HJpeg2000Encoder() override;

  bool Encode8Bit(uint16_t columns, uint16_t rows, int32_t colorModel, int32_t samplesPerPixel, const uint8_t* pixels,
                  uint8_t*& out, uint32_t& outLength) override;
  bool Encode16Bit(uint16_t columns, uint16_t rows, int32_t colorModel, int32_t samplesPerPixel, const uint8_t* pixels,
                   uint8_t*& out, uint32_t& outLength) override {
    return Encode8Bit(columns, rows, colorModel, samplesPerPixel, pixels, out, outLength);
  }
  uint16_t GetBytesPerSample() override { return m_bytesPerSample; }
  uint16_t GetBitsPerSample() override { return m_precision; }
  void SetBytesPerSample(uint16_t bytes) { m_bytesPerSample = bytes; }
  void SetPrecision(uint16_t bits) { m_precision = bits; }
  // One quality layer at the PSNR with the irreversible wavelet.
  void SetFixedQuality(float dB);

 private:
  struct Params;
  std::unique_ptr<Params> m_params;
  uint16_t m_bytesPerSample = 1;
  uint16_t m_precision = 8;
};

class HJpeg2000Decoder : public HJpegDecoder {
 public:
  bool Init() override { return true; }
  bool Decode(const uint8_t* data, uint32_t length, uint8_t*& out, uint16_t& width, uint16_t& height) override;
  uint16_t GetBytesPerSample() override { return m_bytesPerSample; }
  int32_t GetColorModel() override { return m_colorModel; }
  int32_t GetPrecision() const { return m_precision; }

 private:
  bool HeaderAccepted(const opj_image_t& image) const;

  int32_t m_colorModel = JCM_UNKNOWN;
  int32_t m_precision = 0;
  uint16_t m_bytesPerSample = 1;
};

// Baseline JPEG of an interleaved picture: RGB with three samples when
// colour, else grey with one. False at once for no pixels or a zero size.
bool EncodeJpegPicture(uint8_t*& out, uint32_t& outLength, const uint8_t* pixels, uint16_t width, uint16_t height,
                       bool colour, uint8_t quality);
// Three bytes per pixel whatever the stream (grey widened); null on failure,
// also for a picture of more than maxPixels pixels (0: the decoder's limit),
// which is refused before anything is allocated for it.
uint8_t* DecodeJpegPicture(uint16_t& width, uint16_t& height, const uint8_t* data, uint32_t length,
                           int64_t maxPixels = 0);
bool SwapRedBlue(uint8_t* pixels, int32_t pixelsPerRow, int32_t rows);
bool ConvertRgbToGrey(uint8_t* pixels, int32_t pixelsPerRow, int32_t rows);
