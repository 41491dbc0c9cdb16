#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPixelCoder.h"

#include <cstring>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"

namespace {
const char* const kPhotometric[] = {"", "MONOCHROME2", "MONOCHROME1", "RGB", "YBR_FULL", "YBR_FULL_422",
                                    "YBR_ICT", "YBR_RCT"};

// The picture coders (JPEG lossless, JPEG baseline, RLE, JPEG 2000) are not
// part of the program yet; a coder kind is known but cannot be made.
bool CoderAvailable(int32_t) { return false; }
}  // namespace

int32_t MyDcmPixelCoder::PhotometricCode(const char* text) {
  if (!text) return 0;
  for (int32_t i = 1; i < 8; ++i)
    if (std::strcmp(text, kPhotometric[i]) == 0) return i;
  return 0;
}

const char* MyDcmPixelCoder::PhotometricText(int32_t code) {
  return (code >= 0 && code < 8) ? kPhotometric[code] : kPhotometric[0];
}

int32_t MyDcmPixelCoder::MapLevel(int32_t level) { return (level >= 0 && level <= 3) ? level + 1 : -1; }

bool MyDcmPixelCoder::Encode(const uint8_t* pixels, int32_t columns, int32_t rows, int32_t bitsPerPixel,
                             const char* photometric, int32_t planar, int32_t bitsStored, int32_t codec,
                             int32_t level, const char* targetPhotometric, int32_t, uint8_t** encoded,
                             uint32_t* encodedLength) {
  int32_t mapped = MapLevel(level);
  if (mapped < 0) {
    DCM_ASSERT(false);
    return false;
  }
  HDcmCoderOption option;
  option.level = mapped;
  option.sourcePhotometric = PhotometricCode(photometric);
  option.sourcePlanar = planar == 1;
  option.compressedPhotometric = PhotometricCode(targetPhotometric);
  option.compressedPlanar = 0;
  option.columns = columns;
  option.rows = rows;
  option.bitsPerPixel = bitsPerPixel;
  option.bitsStored = static_cast<uint16_t>(bitsStored);
  if (codec < 0 || codec > 3 || !CoderAvailable(codec)) return false;
  (void)pixels;
  (void)encoded;
  (void)encodedLength;
  return false;
}

bool MyDcmPixelCoder::Decode(const uint8_t* coded, uint32_t codedLength, int32_t columns, int32_t rows,
                             int32_t bitsPerPixel, const char* photometric, int32_t planar, int32_t codec,
                             uint8_t** decoded, uint32_t* decodedLength, const char** outPhotometric,
                             uint16_t* outPlanar) {
  HDcmCoderOption option;
  option.compressedPhotometric = PhotometricCode(photometric);
  option.compressedPlanar = planar == 1;
  option.columns = columns;
  option.rows = rows;
  option.bitsPerPixel = bitsPerPixel;
  if (codec < 0 || codec > 3 || !CoderAvailable(codec)) return false;
  (void)coded;
  (void)codedLength;
  (void)decoded;
  (void)decodedLength;
  (void)outPhotometric;
  (void)outPlanar;
  return false;
}
