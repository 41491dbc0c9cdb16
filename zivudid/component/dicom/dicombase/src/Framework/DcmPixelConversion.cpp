/*
 * Converts a frame in place by way of a work copy wherever the output could overwrite input not
 * yet read. Grey frames are widened into a list of 64-bit values, which also records the range to
 * scale over, and are then written back as 8-bit or 16-bit grey. That shared range makes the order
 * fixed: reading must come before writing. Colour frames skip the grey steps and are reordered or
 * converted to blue, green, red according to their photometric text; 8-bit grey output of colour
 * is computed from that result.
 */
#include "zivudid/component/dicom/dicombase/src/Framework/DcmPixelConversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmToolkit.h"

namespace {

uint8_t ClampByte(double v) {
  // Cut toward zero first, then clamp.
  const auto i = static_cast<int64_t>(v);
  // 255.9 gives 255, and -3.2 is cut to -3 and then gives 0.
  return static_cast<uint8_t>(std::clamp<int64_t>(i, 0, 255));
}

// One YCbCr pixel written as blue, green, red.
void PutBGR(uint8_t* out, uint8_t y, uint8_t cb, uint8_t cr) {
  // Chroma is centred on 128, so 128 in both leaves all three outputs equal to y. With y 100, cb
  // 128 and cr 228 the result is blue 100, green 28, red 240.
  const double c = double(cb) - 128.0, r = double(cr) - 128.0;
  out[0] = ClampByte(y + 1.772 * c);
  out[1] = ClampByte(y - 0.34414 * c - 0.71414 * r);
  out[2] = ClampByte(y + 1.402 * r);
}

}  // namespace

DcmPixelConversion::DcmPixelConversion(const DcmPixelDescription& description)
    : m_d(description), m_hostBigEndian(DcmToolkit::IsHostBigEndian()) {}

bool DcmPixelConversion::IsMonochrome() const {
  // A null text counts as empty and so as not monochrome. The grey writers compare the text
  // without a null check and rely on this having answered true.
  const char* p = m_d.photometric ? m_d.photometric : "";
  return m_d.samplesPerPixel == 1 && (std::strcmp(p, "MONOCHROME1") == 0 || std::strcmp(p, "MONOCHROME2") == 0);
}

void DcmPixelConversion::ReadGray(const uint8_t* buffer, uint32_t length, bool wide, std::vector<int64_t>& values) {
  const uint32_t allocated = m_d.bitsAllocated, stored = std::min<uint32_t>(m_d.bitsStored, allocated);
  PixelChangeInfo& info = m_PixelChangeInfo;
  // 12 stored bits give 4095. It is 0 when no bits are stored, which the writers treat as nothing
  // to scale.
  info.m_GrayMaxValue = stored > 0 && stored < 63 ? (int64_t(1) << stored) - 1 : 0;
  const bool isSigned = m_d.pixelRepresentation == 1;
  if (allocated > 0 && allocated < 63)
    info.representable = isSigned ? Range{-(int64_t(1) << (allocated - 1)), (int64_t(1) << (allocated - 1)) - 1}
                                  : Range{0, (int64_t(1) << allocated) - 1};
  info.current = isSigned ? info.representable : Range{0, info.m_GrayMaxValue};
  // Samples stored in the other byte order than the host's are swapped.
  const bool swap = (m_d.byteOrder == 2) != m_hostBigEndian;
  // A high bit or bits stored outside the allocated bits shift nothing.
  const uint32_t left = m_d.highBit < allocated ? allocated - m_d.highBit - 1 : 0;
  const uint32_t right = allocated - stored;
  const uint32_t width = wide ? 16 : 8;
  const uint32_t mask = wide ? 0xFFFFu : 0xFFu;
  // An odd last byte of 16-bit data is ignored.
  const size_t count = wide ? length / 2 : length;
  values.assign(count, 0);
  for (size_t i = count; i-- > 0;) {
    uint32_t sample = buffer[i];
    if (wide) {
      uint16_t word = 0;
      std::memcpy(&word, buffer + 2 * i, 2);
      if (swap) word = static_cast<uint16_t>(word << 8 | word >> 8);
      sample = word;
    }
    // The left shift drops the bits above the high bit, and the right shift brings the stored bits
    // down to bit 0. With 16 allocated, 12 stored and high bit 11, both shifts are 4: 0xF123
    // becomes 0x1230 and then 0x123. A shift as wide as the sample gives 0. For signed data the
    // next step turns 12 stored bits of 0xFFF, 4095, into -1.
    int64_t v = left < width && right < width ? int64_t(((sample << left) & mask) >> right) : 0;
    // The sign is that of the stored bits.
    if (isSigned && stored > 0 && v > (int64_t(1) << (stored - 1)) - 1) v -= int64_t(1) << stored;
    values[i] = v;
  }
  auto rangeOf = [&] {
    Range r;
    for (int64_t v : values) {
      r.minimum = std::min(r.minimum, v);
      r.maximum = std::max(r.maximum, v);
    }
    return r;
  };
  m_PixelChangeInfo.current = rangeOf();
  if (m_d.rescaleMode == 2) {
    // Results are cut toward zero, and the range is measured again because slope and intercept
    // move it: with slope 1 and intercept -1024 a value of 24 becomes -1000.
    for (int64_t& v : values) v = static_cast<int64_t>(double(v) * m_d.rescaleSlope + m_d.rescaleIntercept);
    m_PixelChangeInfo.current = rangeOf();
  }
  // Mode 1 keeps the values but scales them over all the stored bits can hold, so the grey of a
  // value does not depend on the rest of the frame. Modes other than 1 and 2 keep the measured
  // range.
  if (m_d.voiMode == 1) {
    m_PixelChangeInfo.current = {0, m_PixelChangeInfo.m_GrayMaxValue};
  } else if (m_d.voiMode == 2) {
    const bool mapped = m_d.voiOutput == 0 || m_d.voiOutput == 2;
    const int64_t outMax = mapped ? m_PixelChangeInfo.m_GrayMaxValue : 0;
    if (mapped) m_PixelChangeInfo.current = {0, m_PixelChangeInfo.m_GrayMaxValue};
    // Centre 40 and width 400 give c 39.5 and half 199.5: values up to -160 become 0, values above
    // 239 become the maximum, and 40 becomes 2052 of 4095. With a width of 1 or less, one of the
    // first two branches takes each value, so the division by width minus 1 is not reached.
    const double c = m_d.windowCentre - 0.5, half = (m_d.windowWidth - 1.0) / 2.0;
    for (int64_t& v : values) {
      if (double(v) <= c - half)
        v = 0;
      else if (double(v) > c + half)
        v = outMax;
      else
        v = static_cast<int64_t>(((double(v) - c) / (m_d.windowWidth - 1.0) + 0.5) * double(outMax)) & 0xFFFF;
    }
  }
}

void DcmPixelConversion::ReadGray8(const uint8_t* buffer, uint32_t length, std::vector<int64_t>& values) {
  ReadGray(buffer, length, false, values);
}

void DcmPixelConversion::ReadGray16(const uint8_t* buffer, uint32_t length, std::vector<int64_t>& values) {
  ReadGray(buffer, length, true, values);
}

bool DcmPixelConversion::ReadGrayOfDepth(const uint8_t* buffer, uint32_t length, std::vector<int64_t>& values) {
  // The pixel depth, not the allocated bits, chooses the sample width.
  if (m_d.pixelDepth == 16)
    ReadGray16(buffer, length, values);
  else if (m_d.pixelDepth == 8)
    ReadGray8(buffer, length, values);
  else
    return false;
  return true;
}

bool DcmPixelConversion::WriteGray8(const std::vector<int64_t>& values, uint8_t* buffer, uint32_t capacity,
                                    uint32_t& length, uint32_t bytesPerPixel) const {
  // The product is taken in 64 bits so that it cannot wrap, and it is checked before the first
  // byte is written.
  if (uint64_t(values.size()) * bytesPerPixel > capacity) return false;
  const bool invert = std::strcmp(m_d.photometric, "MONOCHROME1") == 0;
  const Range& range = m_PixelChangeInfo.current;
  const int64_t span = range.maximum - range.minimum, grayMax = m_PixelChangeInfo.m_GrayMaxValue;
  DCM_ASSERT(0 != m_PixelChangeInfo.m_GrayMaxValue);
  uint8_t* out = buffer;
  for (int64_t v : values) {
    // No range to scale over (a uniform frame, no stored bits): black.
    auto grey = static_cast<uint8_t>(span > 0 && grayMax != 0 ? ((v - range.minimum) * 255 / span) & 0xFF : 0);
    if (invert) grey = static_cast<uint8_t>(255 - grey);
    // Three equal bytes a pixel make the grey a blue, green, red pixel; one byte makes plain grey.
    // Over a range of 0 to 4095 the value 2048 gives 127, or 128 when inverted.
    for (uint32_t k = 0; k < bytesPerPixel; ++k) *out++ = grey;
  }
  length = static_cast<uint32_t>(values.size() * bytesPerPixel);
  return true;
}

bool DcmPixelConversion::WriteGray16(const std::vector<int64_t>& values, uint8_t* buffer, uint32_t capacity,
                                     uint32_t& length) const {
  if (uint64_t(values.size()) * 2 > capacity) return false;
  const bool invert = std::strcmp(m_d.photometric, "MONOCHROME1") == 0;
  const Range& range = m_PixelChangeInfo.current;
  // The output spans 0 to the stored maximum, not 0 to 65535: with 12 stored bits and a range of 0
  // to 2000, 500 gives 1023, or 3072 when inverted.
  const int64_t m = m_PixelChangeInfo.m_GrayMaxValue & 0xFFFF, span = range.maximum - range.minimum;
  DCM_ASSERT(0 != m_PixelChangeInfo.m_GrayMaxValue);
  for (size_t i = 0; i < values.size(); ++i) {
    auto grey = static_cast<uint16_t>(span > 0 && m != 0 ? m * (values[i] - range.minimum) / span : 0);
    const auto out = static_cast<uint16_t>(invert ? m - grey : grey);
    // The result is in the host's byte order, whatever order the samples came in.
    std::memcpy(buffer + 2 * i, &out, 2);
  }
  length = static_cast<uint32_t>(values.size() * 2);
  return true;
}

bool DcmPixelConversion::ConvertRGB(uint8_t* buffer, uint32_t length) const {
  if (m_d.planarConfiguration == 0) {
    // Interleaved pixels only exchange their first and third bytes, so no work copy is needed.
    for (uint32_t i = 0; i + 2 < length; i += 3) std::swap(buffer[i], buffer[i + 2]);
    return true;
  }
  if (m_d.planarConfiguration != 1) return true;
  if (length % 3 != 0) {
    DCM_ASSERT(0 == (length % 3));
    return false;
  }
  // Six bytes R0 R1 G0 G1 B0 B1 have planes of two bytes and become B0 G0 R0 B1 G1 R1.
  const uint32_t p = length / 3;
  std::vector<uint8_t> work(length);
  for (uint32_t i = 0; i < p; ++i) {
    work[3 * i] = buffer[2 * p + i];
    work[3 * i + 1] = buffer[p + i];
    work[3 * i + 2] = buffer[i];
  }
  std::memcpy(buffer, work.data(), length);
  return true;
}

bool DcmPixelConversion::ConvertYBRFull(uint8_t* buffer, uint32_t length) const {
  // Takes only 8-bit samples stored as three separate planes: Y, Cb, Cr.
  if (m_d.bitsAllocated != 8 || m_d.planarConfiguration != 1) return false;
  const uint32_t p = length / 3;
  std::vector<uint8_t> work(length);
  for (uint32_t i = 0; i < p; ++i) PutBGR(&work[3 * i], buffer[i], buffer[p + i], buffer[2 * p + i]);
  std::memcpy(buffer, work.data(), length);
  return true;
}

bool DcmPixelConversion::ConvertYBRFull422(uint8_t* buffer, uint32_t capacity, uint32_t& length) const {
  if (m_d.bitsAllocated != 8 || m_d.planarConfiguration != 0) return false;
  // Each four bytes Y0 Y1 Cb Cr become two pixels sharing one chroma pair, so the frame grows from
  // 4 to 6 bytes: 8 bytes give 12. This is why the capacity is needed here and not in the other
  // colour conversions.
  const uint64_t pixels = 2ull * (length / 4) + (length % 4 != 0 ? 1 : 0);
  if (pixels * 3 > capacity) return false;
  std::vector<uint8_t> work(static_cast<size_t>(pixels * 3));
  size_t at = 0;
  for (uint32_t i = 0; i + 3 < length; i += 4) {
    PutBGR(&work[at], buffer[i], buffer[i + 2], buffer[i + 3]);
    PutBGR(&work[at + 3], buffer[i + 1], buffer[i + 2], buffer[i + 3]);
    at += 6;
  }
  // A short last group has its luminance only.
  if (length % 4 != 0) PutBGR(&work[at], buffer[length - length % 4], 128, 128);
  std::memcpy(buffer, work.data(), work.size());
  length = static_cast<uint32_t>(work.size());
  return true;
}

bool DcmPixelConversion::ToBGR(uint8_t* buffer, uint32_t capacity, uint32_t& length) const {
  if (m_d.pixelDepth != 24) return false;
  const char* p = m_d.photometric ? m_d.photometric : "";
  if (std::strcmp(p, "RGB") == 0) return ConvertRGB(buffer, length);
  if (std::strcmp(p, "YBR_FULL") == 0) return ConvertYBRFull(buffer, length);
  if (std::strcmp(p, "YBR_FULL_422") == 0) return ConvertYBRFull422(buffer, capacity, length);
  DCM_ASSERT(false);
  return false;
}

bool DcmPixelConversion::ConvertToRGB24(uint8_t* buffer, uint32_t capacity, uint32_t& length) {
  if (!buffer) return false;
  if (!IsMonochrome()) return ToBGR(buffer, capacity, length);
  std::vector<int64_t> values;
  return ReadGrayOfDepth(buffer, length, values) && WriteGray8(values, buffer, capacity, length, 3);
}

bool DcmPixelConversion::ConvertToGray8(uint8_t* buffer, uint32_t capacity, uint32_t& length) {
  if (!buffer) return false;
  if (IsMonochrome()) {
    std::vector<int64_t> values;
    if (!ReadGrayOfDepth(buffer, length, values)) return true;
    return WriteGray8(values, buffer, capacity, length, 1);
  }
  // Colour: to blue, green, red in a work copy, then one grey byte a pixel.
  std::vector<uint8_t> work(buffer, buffer + length);
  // The work copy gets room for three bytes a pixel because 4:2:2 data grows: a 2 by 2 frame
  // arrives as 8 bytes and needs 12. Negative dimensions count as 0.
  work.resize(std::max<size_t>(length, size_t(std::max(m_d.rows, 0)) * size_t(std::max(m_d.columns, 0)) * 3));
  uint32_t workLength = length;
  if (!ToBGR(work.data(), static_cast<uint32_t>(work.size()), workLength) || workLength % 3 != 0) return false;
  const uint32_t pixels = workLength / 3;
  if (pixels > capacity) return false;
  for (uint32_t i = 0; i < pixels; ++i) {
    const uint8_t* bgr = &work[3 * i];
    // The weights apply to bytes in blue, green, red order; pure red of 255 gives 76.
    buffer[i] = static_cast<uint8_t>(0.587 * bgr[1] + 0.299 * bgr[2] + 0.114 * bgr[0]);
  }
  length = pixels;
  return true;
}

bool DcmPixelConversion::ConvertToGray16(uint8_t* buffer, uint32_t capacity, uint32_t& length) {
  if (!buffer) return false;
  if (!IsMonochrome() || m_d.pixelDepth != 16) {
    DCM_ASSERT(m_d.pixelDepth != 8 && IsMonochrome());
    return true;
  }
  std::vector<int64_t> values;
  ReadGray16(buffer, length, values);
  return WriteGray16(values, buffer, capacity, length);
}
