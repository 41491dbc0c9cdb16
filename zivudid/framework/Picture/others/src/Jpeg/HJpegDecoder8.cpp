/*
 * Decodes JPEG streams held in memory to interleaved 8-bit pixels. Init builds the library object
 * with its error and source hooks, and Decode needs it: a lossless stream goes to HJpegLossless,
 * the others through libjpeg, where an error jumps back to the setjmp of the running method. A
 * failure on the libjpeg path releases the object, so Init must run again before the next Decode.
 * DecodeJpegPicture wraps both calls and widens grey to three bytes per pixel.
 */
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

#include "pal/HAssert.h"
#include "zivudid/framework/Picture/others/src/Jpeg/HJpegCodec.h"
#include "zivudid/framework/Picture/others/src/Jpeg/HJpegErrorJump.h"
#include "zivudid/framework/Picture/others/src/Jpeg/HJpegLossless.h"

namespace {


struct MemorySource {
  // Must stay first: the callbacks get cinfo->src, a pointer to this member, and cast it back to
  // the whole struct.
  jpeg_source_mgr pub;
  const uint8_t* data;
  size_t length;
  size_t pendingSkip;
  bool handedOver;
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

// The buffer starts empty, so the library's first read lands here and gets all the data at once.
// An empty stream ends in the error on that first call, as 0 >= 0; ERREXIT does not return.
boolean FillInputBuffer(j_decompress_ptr cinfo) {
  MemorySource* s = reinterpret_cast<MemorySource*>(cinfo->src);
  if (s->handedOver || s->pendingSkip >= s->length) {
    // The whole stream was handed over: a request for more means the data
    // end before the picture does.
    ERREXIT(cinfo, JERR_INPUT_EOF);
  }
  s->handedOver = true;
  s->pub.next_input_byte = s->data + s->pendingSkip;
  s->pub.bytes_in_buffer = s->length - s->pendingSkip;
  s->pendingSkip = 0;
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
  MemorySource* s = reinterpret_cast<MemorySource*>(cinfo->src);
  if (count <= 0) return;
  size_t n = static_cast<size_t>(count);
  if (n > s->pub.bytes_in_buffer) {
    // With 100 bytes left, a skip of 300 empties the buffer and keeps 200 pending; as the data was
    // handed over already, the next fill reports the early end.
    s->pendingSkip += n - s->pub.bytes_in_buffer;
    s->pub.next_input_byte += s->pub.bytes_in_buffer;
    s->pub.bytes_in_buffer = 0;
  } else {
    s->pub.next_input_byte += n;
    s->pub.bytes_in_buffer -= n;
  }
}

// YCbCr to RGB as the JPEG library does it (full range, rounded).
void YccToRgb(uint8_t* p, size_t pixels) {
  for (size_t i = 0; i < pixels; ++i, p += 3) {
    double y = p[0], cb = p[1] - 128.0, cr = p[2] - 128.0;
    auto clamp = [](double v) {
      // Rounds half away from zero, then limits: y 250 with a cr byte of 200 gives 250 + 1.402 *
      // 72 = 350.94, rounded to 351 and stored as 255.
      int i = static_cast<int>(v + (v >= 0 ? 0.5 : -0.5));
      return static_cast<uint8_t>(i < 0 ? 0 : i > 255 ? 255 : i);
    };
    p[0] = clamp(y + 1.402 * cr);
    p[1] = clamp(y - 0.34414 * cb - 0.71414 * cr);
    p[2] = clamp(y + 1.772 * cb);
  }
}

// The number of MCUs of a frame: every scan codes at least that many units
// (blocks of its components), whatever their sampling.
int64_t MinimumUnits(const jpeg_decompress_struct& cinfo) {
  int32_t h = 1, v = 1;
  for (int i = 0; i < cinfo.num_components; ++i) {
    h = std::max(h, cinfo.comp_info[i].h_samp_factor);
    v = std::max(v, cinfo.comp_info[i].v_samp_factor);
  }
  // Both sides round up to whole MCUs: 640 x 480 with factors of 2 has 16-pixel MCUs, 40 * 30 =
  // 1200 of them, so HeaderAccepted wants at least 150 bytes.
  return ((int64_t(cinfo.image_width) + 8 * h - 1) / (8 * h)) * ((int64_t(cinfo.image_height) + 8 * v - 1) / (8 * v));
}

}  // namespace

bool HJDecompressIJG8Bit::HeaderAccepted(const jpeg_decompress_struct& cinfo, uint32_t length) const {
  if (!SizeAccepted(cinfo.image_width, cinfo.image_height, cinfo.num_components)) return false;
  // A Huffman code is at least one bit, and each unit of a scan takes one:
  // a stream too short for the units its header claims is not this picture.
  // (Arithmetic coding can be shorter; its size limit bounds it.)
  return cinfo.arith_code || MinimumUnits(cinfo) <= 8 * int64_t(length);
}

struct HJDecompressIJG8Bit::State {
  jpeg_decompress_struct cinfo;
  HJpegErrorJump err;
  MemorySource src;
};

HJDecompressIJG8Bit::HJDecompressIJG8Bit() = default;
HJDecompressIJG8Bit::~HJDecompressIJG8Bit() { Release(); }

void HJDecompressIJG8Bit::Release() {
  if (m_state) {
    jpeg_destroy_decompress(&m_state->cinfo);
    m_state.reset();
  }
}

bool HJDecompressIJG8Bit::Init() {
  Release();
  m_state.reset(new (std::nothrow) State);
  if (!m_state) return false;
  std::memset(&m_state->cinfo, 0, sizeof m_state->cinfo);
  m_state->cinfo.err = jpeg_std_error(&m_state->err.pub);
  m_state->err.pub.error_exit = HJpegErrorExit;
  m_state->err.pub.output_message = HJpegOutputMessage;
  m_state->err.message[0] = 0;
  if (setjmp(m_state->err.jump)) {
    jpeg_destroy_decompress(&m_state->cinfo);
    m_state.reset();
    return false;
  }
  jpeg_create_decompress(&m_state->cinfo);
  m_state->src.pub.init_source = InitSource;
  m_state->src.pub.fill_input_buffer = FillInputBuffer;
  m_state->src.pub.skip_input_data = SkipInputData;
  m_state->src.pub.resync_to_restart = jpeg_resync_to_restart;
  m_state->src.pub.term_source = TermSource;
  m_state->src.pub.bytes_in_buffer = 0;
  m_state->src.pub.next_input_byte = nullptr;
  // Set after jpeg_create_decompress, which clears the struct but keeps its error manager.
  m_state->cinfo.src = &m_state->src.pub;
  m_stage = 0;
  return true;
}

bool HJpegDecoder::SizeAccepted(int64_t width, int64_t height, int64_t components) const {
  if (width < 1 || height < 1 || components < 1) return false;
  if ((m_expectedWidth > 0 && width != m_expectedWidth) || (m_expectedHeight > 0 && height != m_expectedHeight))
    return false;
  // Pixels and samples are limited separately: at the default limits 20000 x 10000 grey is 200
  // million samples and passes, while three components make 600 million, above 268,435,456.
  return width * height <= m_maxPixels && width * height * components <= kJpegMaxSamples;
}

bool HJDecompressIJG8Bit::DecodeLossless(const uint8_t* data, uint32_t length, uint8_t*& out, uint16_t& width,
                                         uint16_t& height) {
  HJpegLossless::Image image;
  HJpegLossless::Limits limits;
  limits.width = m_expectedWidth;
  limits.height = m_expectedHeight;
  limits.maxPixels = m_maxPixels;
  if (!HJpegLossless::Decode(data, length, image, limits)) {
    m_stage = 3;
    return false;
  }
  int32_t components = image.components;
  switch (m_requested) {
    case JCM_GRAY:
      if (components != 1) return false;
      break;
    case JCM_RGB:
    case JCM_YCBCR:
      if (components != 3) return false;
      break;
    default: break;
  }
  // The decoder's buffer is the caller's now, no copy.
  const size_t count = image.SampleCount();
  out = image.samples.release();
  if (m_requested == JCM_YCBCR) YccToRgb(out, count / 3);
  m_stage = 0;
  width = static_cast<uint16_t>(image.width);
  height = static_cast<uint16_t>(image.height);
  m_components = components;
  m_colorModel = components == 1 ? JCM_GRAY : components == 3 ? JCM_RGB : components == 4 ? JCM_CMYK : JCM_UNKNOWN;
  return true;
}

bool HJDecompressIJG8Bit::Decode(const uint8_t* data, uint32_t length, uint8_t*& out, uint16_t& width,
                                 uint16_t& height) {
  out = nullptr;
  if (!m_state || !data) return false;
  if (m_requested != 0 && m_requested != JCM_GRAY && m_requested != JCM_RGB && m_requested != JCM_YCBCR) {
    HASSERT_TEXT(false, "false");
    return false;
  }
  if (HJpegLossless::IsLossless(data, length)) return DecodeLossless(data, length, out, width, height);

  jpeg_decompress_struct& cinfo = m_state->cinfo;
  // The source is set anew on each call, so one Init serves several pictures as long as libjpeg
  // reports no error.
  m_state->src.data = data;
  m_state->src.length = length;
  m_state->src.pendingSkip = 0;
  m_state->src.handedOver = false;
  m_state->src.pub.bytes_in_buffer = 0;
  m_state->src.pub.next_input_byte = nullptr;
  // volatile because the pointer changes after setjmp: without it, its value after the jump would
  // be indeterminate and the delete could miss the buffer or hit a wrong address.
  uint8_t* volatile buffer = nullptr;
  m_stage = 1;
  // Armed anew here because Init's jump target ended when Init returned. m_stage is raised before
  // each step, so after a jump it names the step that failed.
  if (setjmp(m_state->err.jump)) {
    delete[] buffer;
    out = nullptr;
    Release();
    return false;
  }
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || !HeaderAccepted(cinfo, length)) {
    Release();
    return false;
  }
  // A request overrides the colour space the library guessed from the header; JCM_YCBCR names the
  // stream's space and still yields RGB. With no request the guess stands.
  switch (m_requested) {
    case JCM_GRAY:
      cinfo.jpeg_color_space = JCS_GRAYSCALE;
      cinfo.out_color_space = JCS_GRAYSCALE;
      break;
    case JCM_RGB:
      cinfo.jpeg_color_space = JCS_RGB;
      cinfo.out_color_space = JCS_RGB;
      break;
    case JCM_YCBCR:
      cinfo.jpeg_color_space = JCS_YCbCr;
      cinfo.out_color_space = JCS_RGB;
      break;
    default: break;
  }
  m_stage = 2;
  jpeg_start_decompress(&cinfo);
  int cs = cinfo.out_color_space;
  // libjpeg numbers grey, RGB, YCbCr and CMYK 1 to 4, as HJpegColorModel does, so the value passes
  // unchanged; others become JCM_UNKNOWN.
  m_colorModel = cs >= 1 && cs <= 4 ? cs : JCM_UNKNOWN;
  m_components = cinfo.output_components;
  width = static_cast<uint16_t>(cinfo.output_width);
  height = static_cast<uint16_t>(cinfo.output_height);
  const size_t stride = size_t(cinfo.output_width) * cinfo.output_components;
  buffer = new (std::nothrow) uint8_t[stride * cinfo.output_height];
  if (!buffer) {
    Release();
    return false;
  }
  m_stage = 3;
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = buffer + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  m_stage = 4;
  jpeg_finish_decompress(&cinfo);
  m_stage = 0;
  // Ownership passes to the caller only now, after the last step that can jump.
  out = buffer;
  return true;
}

uint8_t* DecodeJpegPicture(uint16_t& width, uint16_t& height, const uint8_t* data, uint32_t length,
                           int64_t maxPixels) {
  if (!data || length < 2) return nullptr;
  width = height = 0;
  HJDecompressIJG8Bit dec;
  if (maxPixels > 0) dec.SetMaxPixels(maxPixels);
  uint8_t* out = nullptr;
  // Decode can set the sizes before it fails, so they go through locals and the caller's stay 0 on
  // such a failure.
  uint16_t w = 0, h = 0;
  if (!dec.Init() || !dec.Decode(data, length, out, w, h)) {
    delete[] out;
    return nullptr;
  }
  int32_t comps = dec.GetComponents();
  if (comps == 3) {
    width = w;
    height = h;
    return out;
  }
  if (comps != 1) {
    delete[] out;
    return nullptr;
  }
  size_t n = size_t(w) * h;
  uint8_t* rgb = new (std::nothrow) uint8_t[n * 3];
  if (rgb)
    for (size_t i = 0; i < n; ++i) rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = out[i];
  // The grey buffer is freed whether or not the wide one could be allocated.
  delete[] out;
  if (!rgb) return nullptr;
  width = w;
  height = h;
  return rgb;
}
