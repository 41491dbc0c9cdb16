#pragma once
// Pixel coding of the DICOM library: translates the library's arguments into
// the coder option record of the program's picture coders (JPEG lossless,
// JPEG baseline, RLE, JPEG 2000), runs one coder per frame and hands the
// coded or decoded bytes back in a new buffer.
#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"

struct HCoderOption;

class MyDcmPixelCoder : public IDcmPixelCoder {
 public:
  // compressedPlanar: planar configuration of the coded stream (1: by plane).
  bool Encode(const uint8_t* pixels, int32_t columns, int32_t rows, int32_t bitsPerPixel, const char* photometric,
              int32_t planar, int32_t bitsStored, int32_t codec, int32_t level, const char* targetPhotometric,
              int32_t compressedPlanar, uint8_t** encoded, uint32_t* encodedLength) override;
  bool Decode(const uint8_t* coded, uint32_t codedLength, int32_t columns, int32_t rows, int32_t bitsPerPixel,
              const char* photometric, int32_t planar, int32_t codec, uint8_t** decoded, uint32_t* decodedLength,
              const char** outPhotometric, uint16_t* outPlanar) override;

  // Photometric interpretation texts and their codes (0: none matches).
  static int32_t PhotometricCode(const char* text);
  static const char* PhotometricText(int32_t code);
  // The library's level 0..3 as the coder's quality step 1..4; -1 when invalid.
  static int32_t MapLevel(int32_t level);
  // The option record a call hands its coder (exposed for the tests).
  static bool EncodeOption(HCoderOption& option, int32_t columns, int32_t rows, int32_t bitsPerPixel,
                           const char* photometric, int32_t planar, int32_t bitsStored, int32_t level,
                           const char* targetPhotometric, int32_t compressedPlanar);
  static void DecodeOption(HCoderOption& option, int32_t columns, int32_t rows, int32_t bitsPerPixel,
                           const char* photometric, int32_t planar);
};
