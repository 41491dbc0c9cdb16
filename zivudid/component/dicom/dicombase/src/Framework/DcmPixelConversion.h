#pragma once
// One frame of DICOM pixels turned into a display form in place: 24-bit
// colour in blue, green, red order, 8-bit grey or 16-bit grey. Grey goes
// through the modality and VOI steps: stored bits, sign, rescale, a linear
// window, then scaling to the output range (MONOCHROME1 inverted).
#include <cstdint>
#include <vector>

// The pixel description a conversion works from.
struct DcmPixelDescription {
  int32_t byteOrder = 1;  // of 16-bit samples: 1 little-endian, 2 big-endian
  int32_t rows = 0;
  int32_t columns = 0;
  uint16_t pixelDepth = 8;  // bits per pixel over all samples: 8 or 16 grey, 24 colour
  uint16_t samplesPerPixel = 1;
  uint16_t highBit = 7;
  uint16_t bitsStored = 8;
  uint16_t bitsAllocated = 8;
  uint16_t pixelRepresentation = 0;  // 1 signed
  uint16_t planarConfiguration = 0;
  const char* photometric = "MONOCHROME2";
  int32_t rescaleMode = 1;  // 1 none, 2 slope and intercept
  int32_t voiMode = 1;      // 1 full range, 2 window, 3 range unchanged
  int32_t voiOutput = 0;    // with the window: 0 or 2 map into 0..2^bits stored - 1
  double windowCentre = 0;
  double windowWidth = 0;
  double rescaleIntercept = 0;
  double rescaleSlope = 1;
};

class DcmPixelConversion {
 public:
  explicit DcmPixelConversion(const DcmPixelDescription& description);
  virtual ~DcmPixelConversion() = default;
  // The buffer holds the frame (length bytes) and receives the result;
  // capacity bounds what may be written. False leaves the buffer as it was.
  bool ConvertToRGB24(uint8_t* buffer, uint32_t capacity, uint32_t& length);
  bool ConvertToGray8(uint8_t* buffer, uint32_t capacity, uint32_t& length);
  bool ConvertToGray16(uint8_t* buffer, uint32_t capacity, uint32_t& length);

 private:
  struct Range {
    int64_t minimum = 0;
    int64_t maximum = 0;
  };
  bool IsMonochrome() const;
  // The frame's grey values after the stored bits, sign, rescale and VOI
  // steps, from 8-bit or 16-bit samples.
  void ReadGray8(const uint8_t* buffer, uint32_t length, std::vector<int64_t>& values);
  void ReadGray16(const uint8_t* buffer, uint32_t length, std::vector<int64_t>& values);
  void ReadGray(const uint8_t* buffer, uint32_t length, bool wide, std::vector<int64_t>& values);
  bool ReadGrayOfDepth(const uint8_t* buffer, uint32_t length, std::vector<int64_t>& values);
  bool WriteGray8(const std::vector<int64_t>& values, uint8_t* buffer, uint32_t capacity, uint32_t& length,
                  uint32_t bytesPerPixel) const;
  bool WriteGray16(const std::vector<int64_t>& values, uint8_t* buffer, uint32_t capacity, uint32_t& length) const;
  bool ToBGR(uint8_t* buffer, uint32_t capacity, uint32_t& length) const;
  bool ConvertRGB(uint8_t* buffer, uint32_t length) const;
  bool ConvertYBRFull(uint8_t* buffer, uint32_t length) const;
  bool ConvertYBRFull422(uint8_t* buffer, uint32_t capacity, uint32_t& length) const;

  // Derived from the description before every read.
  struct PixelChangeInfo {
    Range representable;         // what the allocated bits can hold
    int64_t m_GrayMaxValue = 0;  // 2^bits stored - 1
    Range current;               // the values of the frame being converted
  };

  DcmPixelDescription m_d;
  PixelChangeInfo m_PixelChangeInfo;
  bool m_hostBigEndian = false;
};
