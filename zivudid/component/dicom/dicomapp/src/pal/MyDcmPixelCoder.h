#pragma once
// Pixel coding of the DICOM library: translates the library's arguments into
// the coder option record of the program's picture coders. Until those coders
// are part of the program every codec answers "not supported" (false), so
// only the native transfer syntaxes carry pixel data.
#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"

// Options a picture coder reads, in this order.
struct HDcmCoderOption {
  int32_t level = 0;
  int32_t reserved = 0;
  int32_t sourcePhotometric = 0;
  int32_t sourcePlanar = 0;
  int32_t compressedPhotometric = 0;
  int32_t compressedPlanar = 0;
  int32_t columns = 0;
  int32_t rows = 0;
  int32_t bitsPerPixel = 0;
  uint16_t bitsStored = 0;
};

class MyDcmPixelCoder : public IDcmPixelCoder {
 public:
  bool Encode(const uint8_t* pixels, int32_t columns, int32_t rows, int32_t bitsPerPixel, const char* photometric,
              int32_t planar, int32_t bitsStored, int32_t codec, int32_t level, const char* targetPhotometric,
              int32_t colourConversion, uint8_t** encoded, uint32_t* encodedLength) override;
  bool Decode(const uint8_t* coded, uint32_t codedLength, int32_t columns, int32_t rows, int32_t bitsPerPixel,
              const char* photometric, int32_t planar, int32_t codec, uint8_t** decoded, uint32_t* decodedLength,
              const char** outPhotometric, uint16_t* outPlanar) override;

  // Photometric interpretation texts and their codes (0: none matches).
  static int32_t PhotometricCode(const char* text);
  static const char* PhotometricText(int32_t code);
  // The library's level 0..3 as the coder's quality step 1..4; -1 when invalid.
  static int32_t MapLevel(int32_t level);
};
