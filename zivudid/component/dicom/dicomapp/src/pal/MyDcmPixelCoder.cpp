#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPixelCoder.h"

#include <cstring>
#include <memory>
#include <new>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/framework/Picture/others/src/dcm/HCoder.h"

namespace {
// Fixed texts: a decoded frame's photometric interpretation points at one of
// them, so it outlives the coder.
const char* const kPhotometric[] = {"", "MONOCHROME2", "MONOCHROME1", "RGB", "YBR_FULL", "YBR_FULL_422",
                                    "YBR_ICT", "YBR_RCT"};
constexpr int32_t kPhotometricCount = 8;

// The coder's result handed over (its own buffer where it holds one); a
// zero-length result still gets a real buffer, so the caller can tell it from
// "nothing was handed out".
uint8_t* TakeOutput(HCoder& coder) {
  int64_t length = coder.GetOutputLength();
  if (length < 0 || length > 0xFFFFFFFFll) return nullptr;
  return coder.ReleaseResult();
}
}  // namespace

int32_t MyDcmPixelCoder::PhotometricCode(const char* text) {
  if (!text) return 0;
  for (int32_t i = 1; i < kPhotometricCount; ++i)
    if (std::strcmp(text, kPhotometric[i]) == 0) return i;
  return 0;
}

const char* MyDcmPixelCoder::PhotometricText(int32_t code) {
  return (code >= 0 && code < kPhotometricCount) ? kPhotometric[code] : kPhotometric[0];
}

int32_t MyDcmPixelCoder::MapLevel(int32_t level) { return (level >= 0 && level <= 3) ? level + 1 : -1; }

bool MyDcmPixelCoder::EncodeOption(HCoderOption& option, int32_t columns, int32_t rows, int32_t bitsPerPixel,
                                   const char* photometric, int32_t planar, int32_t bitsStored, int32_t level,
                                   const char* targetPhotometric, int32_t compressedPlanar) {
  int32_t mapped = MapLevel(level);
  if (mapped < 0) return false;
  option = HCoderOption();
  option.nCompressLevel = mapped;
  option.cSourceType = PhotometricCode(photometric);
  option.bSourceByPlane = planar == 1;
  option.cCompressedType = PhotometricCode(targetPhotometric);
  option.bCompressedByPlane = compressedPlanar == 1;
  option.uCoderType.image.nColumns = columns;
  option.uCoderType.image.nRows = rows;
  option.uCoderType.image.nBitAllocated = bitsPerPixel;
  // The library hands bits stored as a 16-bit value.
  option.uCoderType.image.nBitStored = static_cast<uint16_t>(bitsStored);
  return true;
}

void MyDcmPixelCoder::DecodeOption(HCoderOption& option, int32_t columns, int32_t rows, int32_t bitsPerPixel,
                                   const char* photometric, int32_t planar) {
  option = HCoderOption();
  option.cCompressedType = PhotometricCode(photometric);
  option.bCompressedByPlane = planar == 1;
  option.uCoderType.image.nColumns = columns;
  option.uCoderType.image.nRows = rows;
  option.uCoderType.image.nBitAllocated = bitsPerPixel;
}

bool MyDcmPixelCoder::Encode(const uint8_t* pixels, int32_t columns, int32_t rows, int32_t bitsPerPixel,
                             const char* photometric, int32_t planar, int32_t bitsStored, int32_t codec,
                             int32_t level, const char* targetPhotometric, int32_t compressedPlanar,
                             uint8_t** encoded, uint32_t* encodedLength) {
  HCoderOption option;
  if (!EncodeOption(option, columns, rows, bitsPerPixel, photometric, planar, bitsStored, level, targetPhotometric,
                    compressedPlanar)) {
    DCM_ASSERT(false);
    return false;
  }
  std::unique_ptr<HCoder> coder = CreateCoder(codec);
  if (!coder) return false;
  if (!pixels || !encoded || !encodedLength || columns <= 0 || rows <= 0 || bitsPerPixel <= 0) return false;
  // Sizes in 64 bits: a large frame must not wrap into a short input.
  int64_t inputLength = static_cast<int64_t>(columns) * rows * bitsPerPixel / 8;
  coder->SetInput(pixels, inputLength);
  coder->SetOption(option);
  if (!coder->Encode()) return false;
  int64_t length = coder->GetOutputLength();
  uint8_t* out = TakeOutput(*coder);
  if (!out) return false;
  *encoded = out;
  *encodedLength = static_cast<uint32_t>(length);
  return true;
}

bool MyDcmPixelCoder::Decode(const uint8_t* coded, uint32_t codedLength, int32_t columns, int32_t rows,
                             int32_t bitsPerPixel, const char* photometric, int32_t planar, int32_t codec,
                             uint8_t** decoded, uint32_t* decodedLength, const char** outPhotometric,
                             uint16_t* outPlanar) {
  HCoderOption option;
  DecodeOption(option, columns, rows, bitsPerPixel, photometric, planar);
  std::unique_ptr<HCoder> coder = CreateCoder(codec);
  if (!coder) return false;
  bool ok = false;
  if (coded && decoded && decodedLength) {
    coder->SetOption(option);
    coder->SetInput(coded, codedLength);
    if (coder->Decode()) {
      int64_t length = coder->GetOutputLength();
      if (uint8_t* out = TakeOutput(*coder)) {
        *decoded = out;
        *decodedLength = static_cast<uint32_t>(length);
        ok = true;
      }
    }
  }
  // The coder's photometric interpretation is reported even after a failed
  // decode: the caller's data set follows what the coder made of the frame.
  const HDecodedInfo& info = coder->GetDecodedInfo();
  if (outPhotometric) *outPhotometric = PhotometricText(info.cPhotometric);
  if (outPlanar) *outPlanar = info.bByPlane ? 1 : 0;
  return ok;
}
