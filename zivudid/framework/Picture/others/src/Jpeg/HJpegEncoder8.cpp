/*
 * Turns interleaved 8-bit pixels into a JPEG stream held in memory, through libjpeg for the lossy
 * modes and through HJpegLossless for the lossless one. Both paths fill the encoder's list of
 * equal-sized blocks, which Assemble then joins into one buffer. For libjpeg, three destination
 * callbacks hand out the blocks as compression proceeds, and a fatal error jumps back into
 * Encode8Bit. Helpers at the end encode a picture in one call and alter RGB pixels in place.
 */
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


// pub must stay the first member: the callbacks get only cinfo->dest and cast that pointer back to
// reach owner.
struct BlockDestination {
  jpeg_destination_mgr pub;
  HJCompressIJG8Bit* owner;
};

void InitDestination(j_compress_ptr cinfo) {
  BlockDestination* d = reinterpret_cast<BlockDestination*>(cinfo->dest);
  d->owner->InitBlocks();
  // InitBlocks returns nothing, so a failed first allocation shows only as a missing current
  // block. ERREXIT1 does not return; it ends in the longjmp.
  if (!d->owner->CurrentBlock()) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
  d->pub.next_output_byte = d->owner->CurrentBlock();
  d->pub.free_in_buffer = HJCompressIJG8Bit::kBlockSize;
}

// libjpeg calls this when the block is full, so the whole block counts as used. Returning TRUE
// lets compression go on at once.
boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  BlockDestination* d = reinterpret_cast<BlockDestination*>(cinfo->dest);
  if (!d->owner->NextBlock()) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
  d->pub.next_output_byte = d->owner->CurrentBlock();
  d->pub.free_in_buffer = HJCompressIJG8Bit::kBlockSize;
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  BlockDestination* d = reinterpret_cast<BlockDestination*>(cinfo->dest);
  d->owner->TermBlocks(static_cast<uint32_t>(d->pub.free_in_buffer));
}

}  // namespace

HJCompressIJG8Bit::HJCompressIJG8Bit(int32_t mode, uint8_t quality)
    : m_quality(quality), m_predictor(1), m_pointTransform(0), m_mode(mode) {
  HASSERT_TEXT(mode != EJM_lossless, "mode != EJM_lossless");
}

HJCompressIJG8Bit::HJCompressIJG8Bit(int32_t mode, int32_t predictor, int32_t pointTransform)
    : m_quality(90), m_predictor(predictor), m_pointTransform(pointTransform), m_mode(mode) {
  HASSERT_TEXT(mode == EJM_lossless, "mode == EJM_lossless");
}

HJCompressIJG8Bit::~HJCompressIJG8Bit() = default;

void HJCompressIJG8Bit::InitBlocks() {
  m_blocks.clear();
  m_usedInLast = 0;
  NextBlock();
}

bool HJCompressIJG8Bit::NextBlock() {
  std::unique_ptr<uint8_t[]> b(new (std::nothrow) uint8_t[kBlockSize]);
  if (!b) return false;
  m_blocks.push_back(std::move(b));
  return true;
}

// When the last byte exactly filled a block, a fresh one has already been added; it is then wholly
// free and counts as 0 bytes used.
void HJCompressIJG8Bit::TermBlocks(uint32_t freeInLast) { m_usedInLast = kBlockSize - freeInLast; }

// On success the caller owns out, an array from new[], and the blocks are released. outLength
// includes the padding: 1001 bytes of stream give 1002, the last one zero.
bool HJCompressIJG8Bit::Assemble(uint8_t*& out, uint32_t& outLength) {
  if (m_blocks.empty()) return false;
  uint64_t length = (m_blocks.size() - 1) * uint64_t(kBlockSize) + m_usedInLast;
  uint64_t padded = length + (length & 1);
  if (padded > 0xFFFFFFFFu) return false;
  out = new (std::nothrow) uint8_t[padded];
  if (!out) return false;
  for (size_t i = 0; i + 1 < m_blocks.size(); ++i) std::memcpy(out + i * kBlockSize, m_blocks[i].get(), kBlockSize);
  std::memcpy(out + (m_blocks.size() - 1) * kBlockSize, m_blocks.back().get(), m_usedInLast);
  if (padded != length) out[length] = 0;
  outLength = static_cast<uint32_t>(padded);
  m_blocks.clear();
  return true;
}

// Rows must be tightly packed, columns * samplesPerPixel bytes each. The lossless path ignores
// colorModel.
bool HJCompressIJG8Bit::Encode8Bit(uint16_t columns, uint16_t rows, int32_t colorModel, int32_t samplesPerPixel,
                                   const uint8_t* pixels, uint8_t*& out, uint32_t& outLength) {
  out = nullptr;
  outLength = 0;
  if (!pixels || columns == 0 || rows == 0 || samplesPerPixel < 1 || samplesPerPixel > 4) return false;
  if (m_mode == EJM_lossless) {
    // The library lacks the lossless process; ours writes the same stream.
    std::vector<uint8_t> stream;
    if (!HJpegLossless::Encode8(pixels, columns, rows, samplesPerPixel, m_predictor, m_pointTransform, stream))
      return false;
    m_blocks.clear();
    for (size_t at = 0; at < stream.size(); at += kBlockSize) {
      if (!NextBlock()) return false;
      size_t n = std::min<size_t>(kBlockSize, stream.size() - at);
      std::memcpy(m_blocks.back().get(), stream.data() + at, n);
      // Overwritten on each pass, so after the loop it holds the size of the final, possibly
      // partial, piece.
      m_usedInLast = static_cast<uint32_t>(n);
    }
    return Assemble(out, outLength);
  }

  jpeg_compress_struct cinfo;
  HJpegErrorJump err;
  // Zeroed before setjmp so that jpeg_destroy_compress finds no memory manager to free if creation
  // itself fails.
  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = HJpegErrorExit;
  err.pub.output_message = HJpegOutputMessage;
  err.message[0] = 0;
  BlockDestination dest;
  // Must precede the first libjpeg call that can fail, since HJpegErrorExit jumps here.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    m_blocks.clear();
    return false;
  }
  jpeg_create_compress(&cinfo);
  // Set after jpeg_create_compress, which clears the structure apart from err.
  dest.owner = this;
  dest.pub.init_destination = InitDestination;
  dest.pub.empty_output_buffer = EmptyOutputBuffer;
  dest.pub.term_destination = TermDestination;
  cinfo.dest = &dest.pub;

  cinfo.image_width = columns;
  cinfo.image_height = rows;
  cinfo.input_components = samplesPerPixel;
  cinfo.in_color_space = static_cast<J_COLOR_SPACE>(colorModel);
  jpeg_set_defaults(&cinfo);
  if (m_mode == EJM_baseline) {
    // TRUE caps quantiser steps at 255, as baseline needs. At quality 10 the scale is 500%, so a
    // step of 99 becomes 495 and is cut to 255; with FALSE it stays 495.
    jpeg_set_quality(&cinfo, m_quality, TRUE);
  } else if (m_mode == EJM_sequential) {
    jpeg_set_quality(&cinfo, m_quality, FALSE);
  } else {
    HASSERT_TEXT(false, "false");
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  if (cinfo.jpeg_color_space == JCS_YCbCr) {
    if (!HASSERT_TEXT(cinfo.comp_info != nullptr, "cinfo.comp_info!=NULL")) {
      jpeg_destroy_compress(&cinfo);
      return false;
    }
    // Luma keeps libjpeg's default factors of 2x2, so these chroma factors work in reverse: 2x2
    // means full resolution, 1x2 halves the width, and 1x1 halves both directions.
    int h = 1, v = 1;
    if (m_subsampling == 0) h = v = 2;
    else if (m_subsampling == 1) v = 2;
    for (int c = 1; c < 3; ++c) {
      cinfo.comp_info[c].h_samp_factor = h;
      cinfo.comp_info[c].v_samp_factor = v;
    }
  }
  jpeg_start_compress(&cinfo, TRUE);
  const size_t stride = size_t(columns) * samplesPerPixel;
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels + cinfo.next_scanline * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  // Flushes the remaining data and calls TermDestination, which Assemble relies on for the last
  // block's size.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return Assemble(out, outLength);
}

bool EncodeJpegPicture(uint8_t*& out, uint32_t& outLength, const uint8_t* pixels, uint16_t width, uint16_t height,
                       bool colour, uint8_t quality) {
  if (!pixels || width == 0 || height == 0) return false;
  // The library's standard RGB-to-YCbCr tables are the only ones it has, so
  // there is nothing to switch for the duration of the call.
  HJCompressIJG8Bit enc(EJM_baseline, quality);
  return enc.Encode8Bit(width, height, colour ? JCM_RGB : JCM_GRAY, colour ? 3 : 1, pixels, out, outLength);
}

// Expects three bytes per pixel with no row padding.
bool SwapRedBlue(uint8_t* pixels, int32_t pixelsPerRow, int32_t rows) {
  if (!pixels) return false;
  int64_t n = int64_t(pixelsPerRow) * rows;
  for (int64_t i = 0; i < n; ++i) std::swap(pixels[3 * i], pixels[3 * i + 2]);
  return true;
}

bool ConvertRgbToGrey(uint8_t* pixels, int32_t pixelsPerRow, int32_t rows) {
  if (!pixels) return false;
  int64_t n = int64_t(pixelsPerRow) * rows;
  for (int64_t i = 0; i < n; ++i) {
    uint8_t* p = pixels + 3 * i;
    // The cast drops the fraction: pure red (255, 0, 0) gives 76.245, stored as 76. The pixel
    // keeps its three bytes, all equal.
    uint8_t g = static_cast<uint8_t>(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]);
    p[0] = p[1] = p[2] = g;
  }
  return true;
}
