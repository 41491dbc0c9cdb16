/*
 * Encodes interleaved pixels into a JPEG 2000 codestream and decodes such streams back, both in
 * memory through OpenJPEG. The library reads and writes through small callbacks that move a
 * position over the caller's bytes or over a growing vector. Encoding splits the pixels into one
 * plane per component; decoding checks the header first and then weaves the planes together again.
 * Samples wider than a byte are little endian in both directions. Settings made on an encoder stay
 * for its later pictures, while a decoder's precision and colour model describe the last picture
 * it decoded.
 */
#include <openjpeg.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "pal/HAssert.h"
#include "zivudid/framework/Picture/others/src/Jpeg/HJpegCodec.h"

namespace {

void ErrorHandler(const char* msg, void*) { std::printf("[ERROR] %s", msg); }
void WarningHandler(const char* msg, void*) { std::printf("[WARNING] %s", msg); }
void InfoHandler(const char* msg, void*) { std::printf("[INFO] %s", msg); }

void InstallHandlers(opj_codec_t* codec) {
  opj_set_error_handler(codec, ErrorHandler, nullptr);
  opj_set_warning_handler(codec, WarningHandler, nullptr);
  opj_set_info_handler(codec, InfoHandler, nullptr);
}

// --- memory streams ---

struct OutStream {
  // The size is the furthest point reached so far, so pos can lie behind it after a seek back.
  std::vector<uint8_t> bytes;
  size_t pos = 0;
};

// Overwrites in place and grows the vector only past its end: with 100 bytes held, 10 written at
// position 40 leave the size at 100.
OPJ_SIZE_T WriteOut(void* buffer, OPJ_SIZE_T n, void* user) {
  OutStream* s = static_cast<OutStream*>(user);
  if (s->pos + n > s->bytes.size()) s->bytes.resize(s->pos + n);
  std::memcpy(s->bytes.data() + s->pos, buffer, n);
  s->pos += n;
  return n;
}
OPJ_OFF_T SkipOut(OPJ_OFF_T n, void* user) {
  OutStream* s = static_cast<OutStream*>(user);
  if (n < 0 && static_cast<size_t>(-n) > s->pos) return -1;
  s->pos = static_cast<size_t>(static_cast<OPJ_OFF_T>(s->pos) + n);
  if (s->pos > s->bytes.size()) s->bytes.resize(s->pos);
  return n;
}
OPJ_BOOL SeekOut(OPJ_OFF_T n, void* user) {
  OutStream* s = static_cast<OutStream*>(user);
  if (n < 0) return OPJ_FALSE;
  s->pos = static_cast<size_t>(n);
  if (s->pos > s->bytes.size()) s->bytes.resize(s->pos);
  return OPJ_TRUE;
}

// Borrows the caller's bytes, which must outlive the stream. The callbacks keep pos at or below
// length, so length - pos cannot wrap.
struct InStream {
  const uint8_t* data;
  size_t length;
  size_t pos;
};

OPJ_SIZE_T ReadIn(void* buffer, OPJ_SIZE_T n, void* user) {
  InStream* s = static_cast<InStream*>(user);
  // The value -1 is OpenJPEG's mark for the end of the stream; a read that gets only part of what
  // it asked for returns the shorter count.
  if (s->pos >= s->length) return static_cast<OPJ_SIZE_T>(-1);
  size_t k = std::min<size_t>(n, s->length - s->pos);
  std::memcpy(buffer, s->data + s->pos, k);
  s->pos += k;
  return k;
}
OPJ_OFF_T SkipIn(OPJ_OFF_T n, void* user) {
  InStream* s = static_cast<InStream*>(user);
  if (n < 0) {
    if (static_cast<size_t>(-n) > s->pos) return -1;
  } else if (static_cast<size_t>(n) > s->length - s->pos) {
    // A skip past the end stops there and reports the distance really moved: at 90 of 100 bytes, a
    // skip of 20 returns 10.
    n = static_cast<OPJ_OFF_T>(s->length - s->pos);
  }
  s->pos = static_cast<size_t>(static_cast<OPJ_OFF_T>(s->pos) + n);
  return n;
}
OPJ_BOOL SeekIn(OPJ_OFF_T n, void* user) {
  InStream* s = static_cast<InStream*>(user);
  if (n < 0 || static_cast<size_t>(n) > s->length) return OPJ_FALSE;
  s->pos = static_cast<size_t>(n);
  return OPJ_TRUE;
}

// 2^26 is 67,108,864 samples, a quarter of kJpegMaxSamples; with three components that allows
// 22,369,621 pixels.
constexpr int64_t kMaxJ2kSamples = int64_t(1) << 26;
const char kComment[] = "Created by OpenJPEG version 1.3.0";

}  // namespace

struct HJpeg2000Encoder::Params {
  opj_cparameters_t p;
};

HJpeg2000Encoder::HJpeg2000Encoder() : m_params(new Params) { opj_set_default_encoder_parameters(&m_params->p); }
HJpeg2000Encoder::~HJpeg2000Encoder() = default;

void HJpeg2000Encoder::SetFixedQuality(float dB) {
  opj_cparameters_t& p = m_params->p;
  p.tcp_numlayers = 1;
  p.tcp_distoratio[0] = dB;
  p.cp_fixed_quality = 1;
  // The other two allocation modes are switched off because Encode8Bit refuses settings with more
  // than one of the three on.
  p.cp_disto_alloc = 0;
  p.cp_fixed_alloc = 0;
  p.irreversible = 1;
}

bool HJpeg2000Encoder::Encode8Bit(uint16_t columns, uint16_t rows, int32_t colorModel, int32_t samplesPerPixel,
                                  const uint8_t* pixels, uint8_t*& out, uint32_t& outLength) {
  out = nullptr;
  outLength = 0;
  if (!pixels || columns == 0 || rows == 0) return false;
  // Works on a copy: the comment pointer set below refers to a local vector, and the level count
  // and colour transform suit this picture only. Written into m_params, they would carry over to
  // the next call.
  opj_cparameters_t p = m_params->p;
  if (p.cp_disto_alloc + p.cp_fixed_alloc + p.cp_fixed_quality > 1) {
    std::fprintf(stderr, "Error: options -r -q and -f cannot be used together !!\n");
    return false;
  }
  // No layers set means a single layer with rate 0, which puts no limit on its size.
  if (p.tcp_numlayers == 0) {
    p.tcp_rates[0] = 0;
    p.tcp_numlayers = 1;
    p.cp_disto_alloc = 1;
  }
  std::vector<char> comment(kComment, kComment + sizeof kComment);
  if (!p.cp_comment) p.cp_comment = comment.data();

  if (!HASSERT_TEXT(samplesPerPixel == 1 || samplesPerPixel == 3, "sample_pixel == 1 || sample_pixel == 3"))
    return false;
  int32_t bitsAllocated = m_bytesPerSample * 8;
  if (!HASSERT_TEXT(bitsAllocated % 8 == 0, "bits_allocated % 8 == 0")) return false;
  if (bitsAllocated != 8 && bitsAllocated != 16) {
    HASSERT_TEXT(false, "false");
    return false;
  }
  OPJ_COLOR_SPACE space = colorModel == JCM_GRAY    ? OPJ_CLRSPC_GRAY
                          : colorModel == JCM_RGB   ? OPJ_CLRSPC_SRGB
                          : colorModel == JCM_YCBCR ? OPJ_CLRSPC_SYCC
                                                    : OPJ_CLRSPC_UNKNOWN;
  opj_image_cmptparm_t cmpt[3];
  std::memset(cmpt, 0, sizeof cmpt);
  for (int32_t c = 0; c < samplesPerPixel; ++c) {
    cmpt[c].dx = static_cast<OPJ_UINT32>(p.subsampling_dx);
    cmpt[c].dy = static_cast<OPJ_UINT32>(p.subsampling_dy);
    cmpt[c].w = columns;
    cmpt[c].h = rows;
    cmpt[c].prec = m_precision;
    cmpt[c].sgnd = 0;
  }
  opj_image_t* image = opj_image_create(static_cast<OPJ_UINT32>(samplesPerPixel), cmpt, space);
  if (!image) return false;
  image->x0 = static_cast<OPJ_UINT32>(p.image_offset_x0);
  image->y0 = static_cast<OPJ_UINT32>(p.image_offset_y0);
  // The extent ends one past the last sample: 640 columns at offset 0 and step 1 give 639 + 1 =
  // 640.
  image->x1 = image->x0 + (columns - 1u) * static_cast<OPJ_UINT32>(p.subsampling_dx) + 1u;
  image->y1 = image->y0 + (rows - 1u) * static_cast<OPJ_UINT32>(p.subsampling_dy) + 1u;
  const size_t count = size_t(columns) * rows;
  for (size_t i = 0; i < count; ++i)
    for (int32_t j = 0; j < samplesPerPixel; ++j) {
      size_t k = i * samplesPerPixel + j;
      // Pixel i's component j is sample i * samplesPerPixel + j. Two-byte samples come low byte
      // first: 0x34, 0x12 becomes 0x1234.
      image->comps[j].data[i] = bitsAllocated == 8 ? pixels[k] : (pixels[2 * k] | (pixels[2 * k + 1] << 8));
    }
  p.tcp_mct = space == OPJ_CLRSPC_SRGB ? 1 : 0;
  // Small pictures cannot carry the default number of resolution levels.
  int32_t levels = 1;
  while (levels < p.numresolution && (std::min(columns, rows) >> levels) > 0) ++levels;
  // For 20 x 100 pixels the shorter side, 20, shifted by 1 to 4 gives 10, 5, 2, 1 and by 5 gives
  // 0, so levels stops at 5 and a setting of 6 drops to 5.
  p.numresolution = std::min(p.numresolution, levels);

  bool ok = false;
  OutStream sink;
  opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
  opj_stream_t* stream = opj_stream_default_create(OPJ_FALSE);
  if (codec && stream) {
    InstallHandlers(codec);
    opj_stream_set_user_data(stream, &sink, nullptr);
    opj_stream_set_write_function(stream, WriteOut);
    opj_stream_set_skip_function(stream, SkipOut);
    opj_stream_set_seek_function(stream, SeekOut);
    // Each step needs the one before it, and the chain stops at the first failure.
    // opj_end_compress must run before sink is read, as it flushes what the stream still buffers.
    ok = opj_setup_encoder(codec, &p, image) && opj_start_compress(codec, image, stream) &&
         opj_encode(codec, stream) && opj_end_compress(codec, stream);
  }
  if (stream) opj_stream_destroy(stream);
  if (codec) opj_destroy_codec(codec);
  opj_image_destroy(image);
  if (!ok || sink.bytes.empty() || sink.bytes.size() > 0xFFFFFFFFu) {
    std::fprintf(stderr, "failed to encode image\n");
    return false;
  }
  out = new (std::nothrow) uint8_t[sink.bytes.size()];
  if (!out) return false;
  std::memcpy(out, sink.bytes.data(), sink.bytes.size());
  outLength = static_cast<uint32_t>(sink.bytes.size());
  return true;
}

bool HJpeg2000Decoder::HeaderAccepted(const opj_image_t& image) const {
  // One or three components of the picture's full size only; other layouts
  // are refused.
  const uint32_t n = image.numcomps;
  if ((n != 1 && n != 3) || !image.comps || image.x1 <= image.x0 || image.y1 <= image.y0) return false;
  const int64_t w = int64_t(image.x1) - image.x0, h = int64_t(image.y1) - image.y0;
  for (uint32_t c = 0; c < n; ++c)
    if (image.comps[c].dx != 1 || image.comps[c].dy != 1 || image.comps[c].prec > 32) return false;
  // The sides are bounded before they are multiplied, so w * h * n stays far inside 64 bits. 65535
  // is also the most that Decode's 16-bit width and height can return.
  return w <= 65535 && h <= 65535 && w * h * n <= kMaxJ2kSamples && SizeAccepted(w, h, n);
}

// On failure out is null and width and height keep their former values, since they are written
// only at the end.
bool HJpeg2000Decoder::Decode(const uint8_t* data, uint32_t length, uint8_t*& out, uint16_t& width,
                              uint16_t& height) {
  out = nullptr;
  if (!data || length == 0) return false;
  static const uint8_t kJp2Signature[9] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D};
  bool jp2 = length >= 9 && std::memcmp(data, kJp2Signature, 9) == 0;
  opj_dparameters_t params;
  opj_set_default_decoder_parameters(&params);
  opj_codec_t* codec = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  if (!codec) return false;
  InstallHandlers(codec);
  InStream in{data, length, 0};
  opj_stream_t* stream = opj_stream_default_create(OPJ_TRUE);
  opj_image_t* image = nullptr;
  bool ok = false;
  if (stream) {
    opj_stream_set_user_data(stream, &in, nullptr);
    opj_stream_set_user_data_length(stream, length);
    opj_stream_set_read_function(stream, ReadIn);
    opj_stream_set_skip_function(stream, SkipIn);
    opj_stream_set_seek_function(stream, SeekIn);
    if (opj_setup_decoder(codec, &params) && opj_read_header(stream, codec, &image) && image) {
      // The size and layout are settled from the header, before the library
      // allocates anything for the picture.
      ok = HeaderAccepted(*image) && opj_decode(codec, stream, image) && opj_end_decompress(codec, stream);
    }
  }
  if (stream) opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  // The image belongs to this function from opj_read_header on, so a refused header or a failed
  // decode must still free it.
  if (!ok || !image) {
    if (image) opj_image_destroy(image);
    return false;
  }
  // One or three components of equal size only; other layouts are refused.
  uint32_t n = image->numcomps;
  bool shapeOk = (n == 1 || n == 3) && image->comps[0].data && image->comps[0].w > 0 && image->comps[0].h > 0 &&
                 image->comps[0].w <= 65535 && image->comps[0].h <= 65535 && image->comps[0].prec <= 32;
  // The copy loop below uses component 0's size for every plane, so a smaller plane would be read
  // past its end.
  for (uint32_t c = 1; shapeOk && c < n; ++c)
    shapeOk = image->comps[c].data && image->comps[c].w == image->comps[0].w && image->comps[c].h == image->comps[0].h;
  if (!shapeOk) {
    opj_image_destroy(image);
    return false;
  }
  m_colorModel = n == 1 ? JCM_GRAY : JCM_RGB;
  m_precision = static_cast<int32_t>(image->comps[0].prec);
  // 8 bits take one byte, 12 take two and 24 take four; there is no three-byte form.
  m_bytesPerSample = m_precision <= 8 ? 1 : m_precision <= 16 ? 2 : 4;
  uint32_t w = image->comps[0].w, h = image->comps[0].h;
  size_t count = size_t(w) * h;
  out = new (std::nothrow) uint8_t[count * n * m_bytesPerSample];
  if (!out) {
    opj_image_destroy(image);
    return false;
  }
  for (size_t i = 0; i < count; ++i)
    for (uint32_t c = 0; c < n; ++c) {
      uint32_t v = static_cast<uint32_t>(image->comps[c].data[i]);
      uint8_t* dst = out + (i * n + c) * m_bytesPerSample;
      // Low byte first: a 12-bit 0x0ABC is stored as 0xBC, 0x0A.
      for (uint16_t b = 0; b < m_bytesPerSample; ++b) dst[b] = static_cast<uint8_t>(v >> (8 * b));
    }
  width = static_cast<uint16_t>(w);
  height = static_cast<uint16_t>(h);
  opj_image_destroy(image);
  return true;
}
