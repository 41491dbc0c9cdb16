/*
 * Compresses and decompresses single frames as JPEG baseline, lossless JPEG and JPEG 2000, by
 * checking the option record and handing the work to a codec class. Encoding copies the input,
 * converts the copy to the sample order and photometric code wanted, and passes it on. Decoding
 * sets the data set's size as the expected one, runs the codec, then fills m_DecodedInfo. Input
 * and option must be set before either call; both return 1 with the result held in m_result, or 0.
 */
#include <cstring>
#include <vector>

#include "pal/HAssert.h"
#include "zivudid/framework/Picture/others/src/Jpeg/HJpegCodec.h"
#include "zivudid/framework/Picture/others/src/dcm/HDcmCoders.h"

namespace {

bool IsMono(int32_t code) { return code == CT_MONOCHROME1 || code == CT_MONOCHROME2; }

// The coders convert a copy: the caller's pixels stay as they were.
bool CopyInput(const uint8_t* input, int64_t inputLength, int64_t needed, std::vector<uint8_t>& copy) {
  // Input longer than needed is accepted and its tail ignored; shorter input is refused, so the
  // later steps can rely on exactly needed bytes.
  if (!input || needed <= 0 || inputLength < needed) return false;
  copy.assign(input, input + needed);
  return true;
}

}  // namespace

// Owned by this class and present for the object's whole life, which lets ClearResult use it
// without a null test.
HDcmJpegCoder::HDcmJpegCoder() { m_pMemMng = new HUltraCoderMemMng; }

HDcmJpegCoder::~HDcmJpegCoder() {
  m_pMemMng->Clear();
  delete m_pMemMng;
  m_pMemMng = nullptr;
}

int HDcmJpegCoder::TakeOutput(uint8_t* buffer, int64_t length) {
  // From here the buffer belongs to m_result and must not be deleted by the caller; failure paths
  // therefore free it themselves and never get here.
  m_result.reset(buffer);
  m_nOutputLength = length;
  return 1;
}

void HDcmJpegCoder::ClearResult() {
  // m_DecodedInfo is not reset, so it describes the current run only after Decode has returned 1.
  m_pMemMng->Clear();
  m_result.reset();
  m_nOutputLength = 0;
}

bool HDcmJpegCoder::ExpectDataSetSize(HJpegDecoder& decoder) const {
  const auto& im = m_CoderOption.uCoderType.image;
  // The data set's columns and rows are what the frame must have; without
  // them nothing can be checked, so nothing is decoded.
  if (im.nColumns <= 0 || im.nRows <= 0) return false;
  decoder.SetExpectedSize(im.nColumns, im.nRows);
  return true;
}

// --- baseline ---

int HDcmJpegBaseLineCoder::Encode() {
  ClearResult();
  const auto& im = m_CoderOption.uCoderType.image;
  // Bits of a whole pixel: 8 for grey, 24 for three interleaved or planar colour bytes.
  if (im.nBitAllocated != 8 && im.nBitAllocated != 24) return 0;
  // The codec takes 16-bit sizes; without the upper bound a width of 65536 would be cast to 0.
  if (im.nColumns <= 0 || im.nRows <= 0 || im.nColumns > 65535 || im.nRows > 65535) return 0;
  uint8_t quality = 0;
  // A higher level means a lower quality: 100, 90 and 80 for levels 2, 3 and 4.
  switch (m_CoderOption.nCompressLevel) {
    case 2: quality = 100; break;
    case 3: quality = 90; break;
    case 4: quality = 80; break;
    default: HASSERT_TEXT(false, "false"); break;
  }
  HJCompressIJG8Bit enc(EJM_baseline, quality);
  enc.SetChromaSubsampling(1);
  int32_t model, samples;
  std::vector<uint8_t> px;
  // Widened before multiplying, as 65535 x 65535 does not fit in 32 signed bits.
  const int64_t count = int64_t(im.nColumns) * im.nRows;
  if (IsMono(m_CoderOption.cSourceType)) {
    if (im.nBitAllocated != 8 || !CopyInput(m_pInput, m_nInputLength, count, px)) return 0;
    // Equal codes leave the samples alone; MONOCHROME1 against MONOCHROME2 inverts them, so 10
    // becomes 245.
    if (!ConvertPhotometric(px.data(), count, m_CoderOption.cSourceType, false, 1, 8, m_CoderOption.cCompressedType,
                            false))
      return 0;
    model = JCM_GRAY;
    samples = 1;
  } else {
    // Colour is written only as interleaved YBR_FULL_422; any other request ends here.
    if (!HASSERT_TEXT(m_CoderOption.cCompressedType == CT_YBR_FULL_422,
                      "m_CoderOption.cCompressedType == CT_YBR_FULL_422") ||
        !HASSERT_TEXT(m_CoderOption.bCompressedByPlane == false, "m_CoderOption.bCompressedByPlane == false"))
      return 0;
    if (m_CoderOption.cSourceType == CT_RGB) model = JCM_RGB;
    else if (m_CoderOption.cSourceType == CT_YBR_FULL) model = JCM_YCBCR;
    else return 0;
    if (im.nBitAllocated != 24 || !CopyInput(m_pInput, m_nInputLength, count * 3, px)) return 0;
    // Source and target code are the same on purpose of layout only: planar input becomes
    // interleaved, while the samples keep their colour space, which model tells the codec.
    if (!ConvertPhotometric(px.data(), count * 3, m_CoderOption.cSourceType, m_CoderOption.bSourceByPlane, 3, 8,
                            m_CoderOption.cSourceType, false))
      return 0;
    samples = 3;
  }
  uint8_t* out = nullptr;
  uint32_t length = 0;
  if (!enc.Encode8Bit(static_cast<uint16_t>(im.nColumns), static_cast<uint16_t>(im.nRows), model, samples, px.data(),
                      out, length)) {
    // Deleting null does nothing, so this holds whether or not the codec had allocated a buffer
    // before failing.
    delete[] out;
    return 0;
  }
  return TakeOutput(out, length);
}

int HDcmJpegBaseLineCoder::Decode() {
  int32_t requested;
  int32_t ct = m_CoderOption.cCompressedType;
  if (ct == CT_MONOCHROME1 || ct == CT_MONOCHROME2) requested = JCM_GRAY;
  else if (ct == CT_YBR_FULL_422) requested = JCM_YCBCR;
  else return 0;
  // The length is cast to 32 bits for the decoder, so anything larger is refused and not cut off.
  if (!m_pInput || m_nInputLength <= 0 || m_nInputLength > 0xFFFFFFFF) return 0;
  ClearResult();
  HJDecompressIJG8Bit dec;
  dec.SetColorModel(requested);
  if (!ExpectDataSetSize(dec)) return 0;
  uint8_t* out = nullptr;
  uint16_t w = 0, h = 0;
  if (!dec.Init() || !dec.Decode(m_pInput, static_cast<uint32_t>(m_nInputLength), out, w, h)) {
    delete[] out;
    return 0;
  }
  int32_t samples = dec.GetColorModel() == JCM_GRAY ? 1 : 3;
  // The output length and bits per pixel are computed from samples, so a buffer with another
  // number of components would be described wrongly.
  if (dec.GetComponents() != samples) {
    delete[] out;
    return 0;
  }
  m_DecodedInfo.nRows = h;
  m_DecodedInfo.nColumns = w;
  m_DecodedInfo.bByPlane = false;
  m_DecodedInfo.nBitsPerPixel = samples * 8;
  // Three-component output is reported as RGB whatever was requested; grey keeps the code from the
  // option record.
  m_DecodedInfo.cPhotometric = samples == 3 ? CT_RGB : ct;
  // The cast comes first so that the whole product is 64-bit: 512 x 512 x 3 = 786432 bytes.
  return TakeOutput(out, int64_t(w) * h * samples);
}

// --- lossless ---

int HDcmJpegLosslessCoder::Encode() {
  ClearResult();
  const auto& im = m_CoderOption.uCoderType.image;
  int32_t stored = im.nBitStored;
  if (stored < 8 || stored > 16) return 0;
  if (im.nColumns <= 0 || im.nRows <= 0 || im.nColumns > 65535 || im.nRows > 65535) return 0;
  HJCompressIJG8Bit enc(EJM_lossless, 1, 0);
  // Samples in two bytes need the 16-bit call even when only 8 bits are stored, because px then
  // holds two bytes per pixel.
  bool wide = stored > 8 || im.nBitAllocated == 16;
  const int64_t count = int64_t(im.nColumns) * im.nRows;
  std::vector<uint8_t> px;
  int32_t model, samples;
  if (IsMono(m_CoderOption.cSourceType)) {
    // Bytes per sample: 8 bits allocated give 1, 16 give 2; 24 gives 3 and is refused for grey.
    int32_t group = im.nBitAllocated / 8;
    if (group < 1 || group > 2 || !CopyInput(m_pInput, m_nInputLength, count * group, px)) return 0;
    if (!ConvertPhotometric(px.data(), count * group, m_CoderOption.cSourceType, false, group, stored,
                            m_CoderOption.cCompressedType, false))
      return 0;
    model = JCM_GRAY;
    samples = 1;
  } else {
    if (!HASSERT_TEXT(m_CoderOption.bCompressedByPlane == false, "m_CoderOption.bCompressedByPlane == false"))
      return 0;
    if (m_CoderOption.cSourceType == CT_RGB) model = JCM_RGB;
    else if (m_CoderOption.cSourceType == CT_YBR_FULL) model = JCM_YCBCR;
    else return 0;
    if (im.nBitAllocated != 24 || !CopyInput(m_pInput, m_nInputLength, count * 3, px)) return 0;
    // Unlike the baseline coder, this converts to the compressed type, so RGB can become YBR_FULL
    // here. Pairs that ConvertPhotometric does not know, such as RGB to YBR_RCT, fail the encode.
    if (!ConvertPhotometric(px.data(), count * 3, m_CoderOption.cSourceType, m_CoderOption.bSourceByPlane, 3, 8,
                            m_CoderOption.cCompressedType, false))
      return 0;
    samples = 3;
  }
  uint8_t* out = nullptr;
  uint32_t length = 0;
  bool ok = wide ? enc.Encode16Bit(static_cast<uint16_t>(im.nColumns), static_cast<uint16_t>(im.nRows), model, samples,
                                   px.data(), out, length)
                 : enc.Encode8Bit(static_cast<uint16_t>(im.nColumns), static_cast<uint16_t>(im.nRows), model, samples,
                                  px.data(), out, length);
  if (!ok) {
    delete[] out;
    return 0;
  }
  return TakeOutput(out, length);
}

int32_t HDcmJpegLosslessCoder::FindPrecision(const uint8_t* data, int64_t length) {
  if (!data) return 0;
  int64_t pos = 0;
  // Five bytes must be left: two of marker, two of segment length and the precision byte at pos +
  // 4.
  while (pos + 5 <= length) {
    if (data[pos] != 0xFF) return 0;
    uint8_t m = data[pos + 1];
    // The frame headers are C0 to CF without C4, C8 and CC, which are other segments and are
    // skipped below.
    if ((m >= 0xC0 && m <= 0xC3) || (m >= 0xC5 && m <= 0xC7) || (m >= 0xC9 && m <= 0xCB) || (m >= 0xCD && m <= 0xCF))
      return data[pos + 4];
    if (m == 0xC4 || m == 0xC8 || m == 0xCC || (m >= 0xDA && m <= 0xFE)) {
      // The stored length includes its own two bytes but not the marker: 00 43 is 67, so pos moves
      // by 69. Even a length of 0 moves it by 2, so the loop ends.
      pos += 2 + (int64_t(data[pos + 2]) << 8 | data[pos + 3]);
    } else if (m >= 0x01 && m <= 0xD9) {
      // Markers treated as having no length field, such as the start of image (D8), are stepped
      // over alone.
      pos += 2;
    } else {
      return 0;
    }
  }
  return 0;
}

int HDcmJpegLosslessCoder::Decode() {
  if (!m_pInput || m_nInputLength <= 0 || m_nInputLength > 0xFFFFFFFF) return 0;
  int32_t precision = FindPrecision(m_pInput, m_nInputLength);
  // A precision of 0, meaning no frame header was found, passes on to the decoder, which has the
  // final say.
  if (precision > 16) return 0;
  int32_t ct = m_CoderOption.cCompressedType;
  int32_t requested;
  if (ct == CT_MONOCHROME1 || ct == CT_MONOCHROME2) requested = JCM_GRAY;
  else if (ct == CT_RGB) requested = JCM_RGB;
  else if (ct == CT_YBR_FULL) requested = JCM_YCBCR;
  else return 0;
  ClearResult();
  HJDecompressIJG8Bit dec;
  dec.SetColorModel(requested);
  if (!ExpectDataSetSize(dec)) return 0;
  uint8_t* out = nullptr;
  uint16_t w = 0, h = 0;
  if (!dec.Init() || !dec.Decode(m_pInput, static_cast<uint32_t>(m_nInputLength), out, w, h)) {
    delete[] out;
    return 0;
  }
  // Deeper samples take two bytes each, which has to count in both the bits per pixel and the
  // length: a 512 x 512 grey frame at 2 bytes is 16 bits per pixel and 524288 bytes.
  int32_t bytes = dec.GetBytesPerSample();
  int32_t samples = dec.GetColorModel() == JCM_GRAY ? 1 : 3;
  if (dec.GetComponents() != samples) {
    delete[] out;
    return 0;
  }
  m_DecodedInfo.nRows = h;
  m_DecodedInfo.nColumns = w;
  m_DecodedInfo.bByPlane = false;
  m_DecodedInfo.nBitsPerPixel = bytes * samples * 8;
  m_DecodedInfo.cPhotometric = samples == 3 ? CT_RGB : ct;
  return TakeOutput(out, int64_t(w) * h * bytes * samples);
}

// --- JPEG 2000 ---

int HDcmJpeg2000Coder::Encode() {
  ClearResult();
  const auto& im = m_CoderOption.uCoderType.image;
  if (im.nColumns <= 0 || im.nRows <= 0 || im.nColumns > 65535 || im.nRows > 65535) return 0;
  HJpeg2000Encoder enc;
  const int64_t count = int64_t(im.nColumns) * im.nRows;
  std::vector<uint8_t> px;
  int32_t model, samples;
  if (IsMono(m_CoderOption.cSourceType)) {
    if (im.nBitAllocated != 8 && im.nBitAllocated != 16) return 0;
    if (im.nBitAllocated == 16) {
      enc.SetBytesPerSample(2);
      // A stored depth of 8 in two-byte samples is declared as 9; other depths go through as they
      // are, 12 as 12.
      enc.SetPrecision(static_cast<uint16_t>(im.nBitStored == 8 ? 9 : im.nBitStored));
    }
    int32_t group = im.nBitAllocated / 8;
    if (!CopyInput(m_pInput, m_nInputLength, count * group, px)) return 0;
    if (!ConvertPhotometric(px.data(), count * group, m_CoderOption.cSourceType, false, group, im.nBitStored,
                            m_CoderOption.cCompressedType, false))
      return 0;
    model = JCM_GRAY;
    samples = 1;
  } else {
    // Only 24-bit colour for interleaved YBR_ICT or YBR_RCT output is accepted.
    if (!HASSERT_TEXT(im.nBitAllocated == 24, "m_CoderOption.uCoderType.image.nBitAllocated == 24") ||
        !HASSERT_TEXT(m_CoderOption.cCompressedType == CT_YBR_ICT || m_CoderOption.cCompressedType == CT_YBR_RCT,
                      "m_CoderOption.cCompressedType == CT_YBR_ICT || m_CoderOption.cCompressedType == CT_YBR_RCT") ||
        !HASSERT_TEXT(m_CoderOption.bCompressedByPlane == false, "m_CoderOption.bCompressedByPlane == false"))
      return 0;
    if (!CopyInput(m_pInput, m_nInputLength, count * 3, px)) return 0;
    if (m_CoderOption.cSourceType == CT_RGB) {
      model = JCM_RGB;
    } else if (m_CoderOption.cSourceType == CT_YBR_FULL) {
      // A YBR_FULL source goes through the RGB conversion below, which truncates and so alters
      // values; level 1 does not take such a source.
      if (m_CoderOption.nCompressLevel == 1) return 0;
      model = JCM_YCBCR;
    } else {
      return 0;
    }
    // The target is RGB whatever the compressed type is: an RGB source is at most reordered, a
    // YBR_FULL one is computed anew.
    if (!ConvertPhotometric(px.data(), count * 3, m_CoderOption.cSourceType, m_CoderOption.bSourceByPlane, 3, 8, CT_RGB,
                            false))
      return 0;
    samples = 3;
  }
  // Levels 2 to 4 lower the fixed quality step by step; any other level leaves the encoder's own
  // setting.
  switch (m_CoderOption.nCompressLevel) {
    case 2: enc.SetFixedQuality(65.0f); break;
    case 3: enc.SetFixedQuality(55.0f); break;
    case 4: enc.SetFixedQuality(45.0f); break;
    default: break;
  }
  uint8_t* out = nullptr;
  uint32_t length = 0;
  // Grey frames of 16 bits use this call too; their sample width and precision were set on the
  // encoder above.
  if (!enc.Encode8Bit(static_cast<uint16_t>(im.nColumns), static_cast<uint16_t>(im.nRows), model, samples, px.data(),
                      out, length)) {
    delete[] out;
    return 0;
  }
  return TakeOutput(out, length);
}

int HDcmJpeg2000Coder::Decode() {
  if (!m_pInput || m_nInputLength <= 0 || m_nInputLength > 0xFFFFFFFF) return 0;
  ClearResult();
  HJpeg2000Decoder dec;
  if (!ExpectDataSetSize(dec)) return 0;
  uint8_t* out = nullptr;
  uint16_t w = 0, h = 0;
  if (!dec.Init() || !dec.Decode(m_pInput, static_cast<uint32_t>(m_nInputLength), out, w, h)) {
    delete[] out;
    return 0;
  }
  int32_t bytes = dec.GetBytesPerSample();
  // No colour model is requested for this format, so the decoder's own model after decoding
  // decides between one and three samples.
  int32_t samples = dec.GetColorModel() == JCM_GRAY ? 1 : 3;
  m_DecodedInfo.nRows = h;
  m_DecodedInfo.nColumns = w;
  m_DecodedInfo.bByPlane = false;
  m_DecodedInfo.nBitsPerPixel = bytes * samples * 8;
  // Grey output takes the compressed type of the option record unchecked, so the caller's code is
  // passed straight back.
  m_DecodedInfo.cPhotometric = samples == 3 ? CT_RGB : m_CoderOption.cCompressedType;
  return TakeOutput(out, int64_t(w) * h * bytes * samples);
}
