// TIFF, PNG and GIF picture files. All file bytes pass through the file layer;
// the libraries code from and into memory.
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <unordered_map>

#include "zivudid/framework/Picture/others/src/Jpeg/HJpegCodec.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"

namespace {

// Equals 67,108,864 pixels, as in 8192 by 8192. A picture of exactly that many still passes in
// both the TIFF and the PNG reader.
constexpr int64_t kMaxPixels = int64_t(1) << 26;

// The most bytes one byte of a coded stream can stand for: no coding 1,
// PackBits 64 (two bytes give 128), deflate 1032; LZW strings (up to 4096
// bytes for a 12-bit code) stay under 4096. A header claiming more than its
// data could hold is refused before anything is allocated for it.
constexpr uint64_t kDeflateRatio = 1032;
constexpr uint64_t kPackBitsRatio = 64;
constexpr uint64_t kLzwRatio = 4096;

// Works on the header's claim alone, so it can run before the pixels are allocated. For example,
// 3,000 deflated bytes may claim 3,096,000 decoded bytes, so a 1000 by 1000 RGB picture
// (3,000,000) passes, while 2,900 bytes (2,992,800) are too few for it.
bool FitsCodedBytes(uint64_t decoded, uint64_t coded, uint64_t ratio) { return decoded <= coded * ratio; }

// --- TIFF over memory ---

struct TiffMemory {
  // Borrowed from the caller, which must keep the vector alive until the TIFF is closed.
  std::vector<uint8_t>* bytes;
  uint64_t pos;
};

// Gives a short count at the end of the data, which the library takes as a failed read. The
// position may lie past the end after a seek, so it is tested first; otherwise the subtraction
// below would wrap to a huge length.
tmsize_t TiffRead(thandle_t h, void* buf, tmsize_t n) {
  TiffMemory* m = static_cast<TiffMemory*>(h);
  if (m->pos >= m->bytes->size()) return 0;
  uint64_t k = std::min<uint64_t>(static_cast<uint64_t>(n), m->bytes->size() - m->pos);
  std::memcpy(buf, m->bytes->data() + m->pos, k);
  m->pos += k;
  return static_cast<tmsize_t>(k);
}
tmsize_t TiffWrite(thandle_t h, void* buf, tmsize_t n) {
  TiffMemory* m = static_cast<TiffMemory*>(h);
  // The library goes back to fill in offsets it wrote earlier, so a write may overwrite bytes in
  // place. The vector grows only when the write ends past its size, and a gap left by a seek is
  // filled with zeros.
  if (m->pos + static_cast<uint64_t>(n) > m->bytes->size()) m->bytes->resize(m->pos + static_cast<uint64_t>(n));
  std::memcpy(m->bytes->data() + m->pos, buf, static_cast<size_t>(n));
  m->pos += static_cast<uint64_t>(n);
  return n;
}
toff_t TiffSeek(thandle_t h, toff_t off, int whence) {
  TiffMemory* m = static_cast<TiffMemory*>(h);
  uint64_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->bytes->size() : 0;
  // The offset is unsigned, so a step backwards arrives as a huge number and the addition wraps to
  // the right place: position 100 plus the wrapped form of -20 gives 80. The result is not held to
  // the size; TiffRead and TiffWrite each deal with a position past the end.
  m->pos = base + off;
  return m->pos;
}
// Nothing to release: the bytes belong to the caller, who still needs them after TIFFClose when
// writing.
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return static_cast<TiffMemory*>(h)->bytes->size(); }
// Zero tells the library that mapping is not available, so it goes through TiffRead and TiffSeek.
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

// The address of m becomes the library's handle, so m must stay in place until TIFFClose. The
// handlers are set once, at the first call, and hold for the whole process, not just for this
// file.
TIFF* OpenTiff(TiffMemory& m, const char* mode) {
  // The library's own messages would go to the console; failures are reported
  // by the results instead.
  static const bool quiet = [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    return true;
  }();
  (void)quiet;
  return TIFFClientOpen("memory", mode, &m, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap, TiffUnmap);
}

// Exchanges the first and third byte of each three-byte pixel, so the same call turns RGB into BGR
// and back: 10, 20, 30 becomes 30, 20, 10.
void SwapPixels(uint8_t* p, size_t pixels) {
  for (size_t i = 0; i < pixels; ++i) std::swap(p[3 * i], p[3 * i + 2]);
}

}  // namespace

// --- TIFF ---

bool HTiffFile::ReadFile(const char* path, HPhotoBuffer& buffer) {
  // Holds the coded file; the caller's buffer receives only decoded samples.
  HPhotoBuffer bytes;
  if (!ReadWhole(path, bytes)) return false;
  TiffMemory mem{&bytes, 0};
  TIFF* tif = OpenTiff(mem, "r");
  if (!tif) return false;
  // A file without a width or height tag leaves these at zero and fails the size test below.
  // Missing sample tags get the library's defaults; the default of one bit per sample is refused
  // too.
  uint32_t w = 0, h = 0;
  uint16_t bps = 0, spp = 0, planar = PLANARCONFIG_CONTIG;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  // Only what the picture can hold: 8-bit samples, one, three or four per
  // pixel, interleaved, one scanline the width's samples long.
  bool ok = bps == 8 && (spp == 1 || spp == 3 || spp == 4) && planar == PLANARCONFIG_CONTIG && w > 0 && h > 0 &&
            w <= 65535 && h <= 65535 && int64_t(w) * h <= kMaxPixels && !TIFFIsTiled(tif) &&
            TIFFScanlineSize64(tif) == uint64_t(w) * spp;
  // The strips must lie in the file and be able to hold the pixels claimed.
  uint64_t* counts = nullptr;
  // Sum of the strips' coded sizes, which is the evidence the claimed picture size is measured
  // against.
  uint64_t coded = 0;
  const uint32_t strips = ok ? TIFFNumberOfStrips(tif) : 0;
  ok = ok && strips > 0 && TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts) == 1 && counts;
  for (uint32_t i = 0; ok && i < strips; ++i) {
    coded += counts[i];
    // Both tests are needed. A single count near the top of 64 bits could wrap the sum to a small
    // number, but then it fails the first test by itself.
    ok = counts[i] <= bytes.size() && coded <= bytes.size();
  }
  if (ok) {
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    // The LZW ratio, the widest of the four, also serves for every compression not named here.
    const uint64_t ratio = compression == COMPRESSION_NONE        ? 1
                           : compression == COMPRESSION_PACKBITS  ? kPackBitsRatio
                           : compression == COMPRESSION_DEFLATE || compression == COMPRESSION_ADOBE_DEFLATE
                               ? kDeflateRatio
                               : kLzwRatio;
    ok = FitsCodedBytes(uint64_t(w) * h * spp, coded, ratio);
  }
  if (ok) {
    buffer.assign(size_t(w) * h * spp, 0);
    // Rows are packed without padding. This fits because the scanline size was checked to be
    // exactly the width times the samples.
    for (uint32_t row = 0; ok && row < h; ++row) ok = TIFFReadScanline(tif, buffer.data() + size_t(row) * w * spp, row, 0) >= 0;
    // Only three-sample pixels change order. One- and four-sample rows stay as they are in the
    // file, and Encode keeps to the same split.
    if (ok && spp == 3) SwapPixels(buffer.data(), size_t(w) * h);
  }
  TIFFClose(tif);
  if (!ok) {
    buffer.clear();
    return false;
  }
  // Set only after every row has been read, so a failed read leaves the object's earlier layout as
  // it was. Decode and WriteFile work from these values.
  m_width = w;
  m_height = h;
  m_bitsPerSample = bps;
  m_samplesPerPixel = spp;
  return true;
}

// Takes the buffer as ReadFile left it, along with the layout stored there. A picture 100 wide and
// 50 high with three 8-bit samples needs 100 * 50 * 24 / 8 = 15,000 bytes; a shorter buffer is
// refused before the copy.
bool HTiffFile::Decode(HPhotoBuffer& buffer) {
  int32_t bits = m_samplesPerPixel * m_bitsPerSample;
  int64_t size = int64_t(m_width) * m_height * bits / 8;
  if (size <= 0 || int64_t(buffer.size()) < size || !ReservePixels(size)) return false;
  // Must come after ReservePixels, since the picture points straight at that memory. HDIB takes
  // the height before the width.
  m_dib = HDIB(static_cast<int32_t>(m_height), static_cast<int32_t>(m_width), bits, static_cast<uint8_t*>(m_pixels.data));
  std::memcpy(m_pixels.data, buffer.data(), static_cast<size_t>(size));
  return true;
}

bool HTiffFile::Encode(HPhotoBuffer& buffer) {
  // The samples written are the object's layout; a picture of another bit
  // count has nothing to give it.
  if (!m_dib.GetBits() || m_dib.GetBitCount() != m_samplesPerPixel * m_bitsPerSample) return false;
  // WriteFile computes its rows from these two fields, so they have to follow the picture before
  // the buffer is handed on.
  m_width = m_dib.GetWidth();
  m_height = m_dib.GetHeight();
  buffer.assign(m_dib.GetBits(), m_dib.GetBits() + PictureSize());
  // Swaps the copy, not the picture, which keeps its own order and can be encoded again.
  if (m_dib.GetBitCount() == 24) SwapPixels(buffer.data(), size_t(m_width) * m_height);
  return true;
}

// Expects the buffer that Encode filled. The file is built whole in memory, and the disk is
// touched only once every row has been coded.
bool HTiffFile::WriteFile(const char* path, HPhotoBuffer& buffer) {
  const size_t rowBytes = size_t(m_width) * m_samplesPerPixel * m_bitsPerSample / 8;
  if (m_width == 0 || m_height == 0 || buffer.size() < rowBytes * m_height) return false;
  HPhotoBuffer bytes;
  TiffMemory mem{&bytes, 0};
  TIFF* tif = OpenTiff(mem, "w");
  if (!tif) return false;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, m_width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, m_height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, m_bitsPerSample);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, m_samplesPerPixel);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // RGB needs three samples; a grey picture read from a file keeps grey.
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, m_samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
  if (m_samplesPerPixel == 4) {
    uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  // The library works this out from the scanline size, so the width and sample tags must already
  // be set.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
  m_notify->Begin(static_cast<int32_t>(m_height));
  bool ok = true;
  for (uint32_t row = 0; ok && row < m_height; ++row) {
    ok = TIFFWriteScanline(tif, buffer.data() + row * rowBytes, row, 0) >= 0;
    if (ok) m_notify->Step(static_cast<int32_t>(row + 1));
  }
  // Closing writes out the last strip and the directory through TiffWrite. Before this the vector
  // is not a complete TIFF, so WriteWhole has to wait for it.
  TIFFClose(tif);
  if (ok) ok = WriteWhole(path, bytes.data(), static_cast<int64_t>(bytes.size()), false);
  // Reached on success and failure alike, so each Begin is matched; the early returns all come
  // before Begin.
  m_notify->End();
  return ok;
}

// --- PNG ---

namespace {

struct PngReadState {
  const uint8_t* data;
  size_t length;
  size_t pos;
};

// The library requires that its error handler does not return. The jump lands at the setjmp of
// DecodePng or EncodePng, which frees the structures and returns false.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

void PngReadData(png_structp png, png_bytep out, png_size_t n) {
  PngReadState* s = static_cast<PngReadState*>(png_get_io_ptr(png));
  // The position never passes the length, so the subtraction cannot wrap. png_error jumps away, so
  // the copy below runs only when enough bytes are left.
  if (n > s->length - s->pos) png_error(png, "truncated");
  std::memcpy(out, s->data + s->pos, n);
  s->pos += n;
}

struct PngPicture {
  uint32_t width = 0, height = 0;
  int channels = 0;
  // The rows below point into this vector, so it must not be resized once they are set.
  std::vector<uint8_t> samples;  // RGB or RGBA rows
  std::vector<png_bytep> rows;
};

// Plain locals only: a library error jumps back here.
bool DecodePng(const uint8_t* data, size_t length, PngPicture* pic) {
  // The length is tested first because the signature check reads eight bytes.
  if (length < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  PngReadState state{data, length, 0};
  // From here on an error in any library call comes back to this branch. The vectors live in the
  // caller's PngPicture, so the jump skips no destructor and their memory is freed there.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_user_limits(png, 65535, 65535);
  // Holds each chunk the library stores to 8 MiB, whatever length the file gives.
  png_set_chunk_malloc_max(png, 8u << 20);
  png_set_read_fn(png, &state, PngReadData);
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  int colorType = png_get_color_type(png, info), depth = png_get_bit_depth(png, info);
  if (int64_t(w) * h > kMaxPixels) png_error(png, "too large");
  // Every row is deflated with its filter byte; the file must be able to
  // hold that much.
  if (!FitsCodedBytes(uint64_t(h) * (png_get_rowbytes(png, info) + 1), length, kDeflateRatio))
    png_error(png, "larger than its data");
  // These steps bring palette, grey and 16-bit files to 8-bit RGB, with a fourth channel where
  // there is alpha. They only register the conversions; png_read_update_info puts them into
  // effect, so channels and row size are asked for after it.
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (depth == 16) png_set_strip_16(png);
  // A background colour in the file is only a suggestion for viewers: the
  // picture keeps its alpha and its own colours.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  int channels = png_get_channels(png, info);
  if (channels != 3 && channels != 4) png_error(png, "channels");
  // The row pointers are spaced by exactly this many bytes; a longer row would run into the next
  // one and, at the end, past the vector.
  if (png_get_rowbytes(png, info) != size_t(w) * channels) png_error(png, "row size");
  pic->samples.assign(size_t(w) * h * channels, 0);
  pic->rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) pic->rows[y] = pic->samples.data() + size_t(y) * w * channels;
  png_read_image(png, pic->rows.data());
  pic->width = w;
  pic->height = h;
  pic->channels = channels;
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

void PngWriteData(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
void PngFlush(png_structp) {}

// Expects h row pointers, each to w * channels bytes of RGB or RGBA. On failure out may already
// hold part of a file, so the caller must drop it.
bool EncodePng(uint32_t w, uint32_t h, int channels, std::vector<png_bytep>* rows, std::vector<uint8_t>* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, PngWriteData, PngFlush);
  png_set_IHDR(png, info, w, h, 8, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows->data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool HPngFile::ReadFile(const char* path, HPhotoBuffer& buffer) {
  HPhotoBuffer bytes;
  if (!ReadWhole(path, bytes)) return false;
  PngPicture pic;
  if (!DecodePng(bytes.data(), bytes.size(), &pic)) return false;
  const size_t count = size_t(pic.width) * pic.height;
  // The picture itself is always 24-bit BGR. Alpha is split off into m_alpha, one byte per pixel,
  // and joined again by WriteFile.
  m_channels = static_cast<uint8_t>(pic.channels);
  // Keeps the old pixel pointer for now; Decode replaces it once memory for the new size is
  // reserved.
  m_dib = HDIB(static_cast<int32_t>(pic.height), static_cast<int32_t>(pic.width), 24, m_dib.GetBits());
  buffer.resize(count * 3);
  if (pic.channels == 4) m_alpha.assign(count, 0);
  else m_alpha.clear();
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* s = pic.samples.data() + i * pic.channels;
    buffer[3 * i] = s[2];
    buffer[3 * i + 1] = s[1];
    buffer[3 * i + 2] = s[0];
    if (pic.channels == 4) m_alpha[i] = s[3];
  }
  return true;
}

bool HPngFile::Decode(HPhotoBuffer& buffer) {
  int64_t size = PictureSize();
  if (size <= 0 || int64_t(buffer.size()) < size || !ReservePixels(size)) return false;
  m_dib.SetBits(static_cast<uint8_t*>(m_pixels.data));
  std::memcpy(m_pixels.data, buffer.data(), static_cast<size_t>(size));
  return true;
}

bool HPngFile::Encode(HPhotoBuffer& buffer) {
  // Only 24-bit pictures have rows the writer can take.
  if (!m_dib.GetBits() || m_dib.GetBitCount() != 24) return false;
  buffer.assign(m_dib.GetBits(), m_dib.GetBits() + PictureSize());
  return true;
}

bool HPngFile::WriteFile(const char* path, HPhotoBuffer& buffer) {
  const uint32_t w = m_dib.GetWidth(), h = m_dib.GetHeight();
  const size_t count = size_t(w) * h;
  if (count == 0 || buffer.size() < count * 3) return false;
  // Alpha is written only when it has exactly one byte per pixel. If the picture now has 400
  // pixels and m_alpha still has 100, the file becomes plain RGB.
  const int channels = m_alpha.size() == count ? 4 : 3;
  std::vector<uint8_t> samples(count * channels);
  for (size_t i = 0; i < count; ++i) {
    uint8_t* d = samples.data() + i * channels;
    d[0] = buffer[3 * i + 2];
    d[1] = buffer[3 * i + 1];
    d[2] = buffer[3 * i];
    if (channels == 4) d[3] = m_alpha[i];
  }
  std::vector<png_bytep> rows(h);
  for (uint32_t y = 0; y < h; ++y) rows[y] = samples.data() + size_t(y) * w * channels;
  std::vector<uint8_t> bytes;
  if (!EncodePng(w, h, channels, &rows, &bytes)) return false;
  return WriteWhole(path, bytes.data(), static_cast<int64_t>(bytes.size()), false);
}

// --- GIF ---

struct HGifFrame {
  size_t dataOffset = 0;  // the LZW minimum code size byte
  int32_t left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  std::vector<uint8_t> palette;  // RGB triplets
  // Palette index drawn as transparent, or -1 for none.
  int32_t transparent = -1;
};

// Keeps the whole file in memory so that a frame can be decoded when it is asked for; dataOffset
// of each frame points into bytes, which must therefore not change. The indices, palette and
// transparent index describe the current frame only and are replaced together by DecodeFrame.
struct HGifImage {
  std::vector<uint8_t> bytes;
  int32_t width = 0, height = 0;
  std::vector<HGifFrame> frames;
  int32_t current = 0;
  std::vector<uint8_t> indices;  // of the current frame, logical screen size
  std::vector<uint8_t> palette;
  int32_t transparent = -1;
};

namespace {

// Reads the block structure; false when there is no frame to show.
bool ParseGif(HGifImage& g) {
  const std::vector<uint8_t>& b = g.bytes;
  if (b.size() < 13 || (std::memcmp(b.data(), "GIF87a", 6) != 0 && std::memcmp(b.data(), "GIF89a", 6) != 0)) return false;
  g.width = b[6] | b[7] << 8;
  g.height = b[8] | b[9] << 8;
  // Every frame shown is drawn on the whole logical screen, so the screen's
  // own size bounds it, as it does a JPEG's: a small file with a huge canvas
  // would cost that canvas for each frame.
  if (g.width == 0 || g.height == 0 || g.width > HJpgFile::kMaxWidth || g.height > HJpgFile::kMaxHeight)
    return false;
  // Six signature bytes and seven of the screen descriptor.
  size_t pos = 13;
  std::vector<uint8_t> global;
  if (b[10] & 0x80) {
    // The low three bits give the table size as a power of two: 7 means 3 << 8 = 768 bytes, or 256
    // colours.
    size_t n = size_t(3) << ((b[10] & 7) + 1);
    if (pos + n > b.size()) return false;
    global.assign(b.begin() + static_cast<long>(pos), b.begin() + static_cast<long>(pos + n));
    pos += n;
  }
  // Walks length-prefixed blocks up to the zero length that ends them, and reports whether that
  // end was found. A length may carry the position past the data; the loop test then stops it.
  auto skipBlocks = [&](size_t& p) {
    while (p < b.size()) {
      uint8_t n = b[p++];
      if (n == 0) return true;
      p += n;
    }
    return false;
  };
  int32_t transparent = -1;
  // Damage from here on ends the loop instead of failing the file, so frames found before it can
  // still be shown.
  while (pos < b.size()) {
    uint8_t kind = b[pos++];
    if (kind == 0x3B) break;
    if (kind == 0x21) {
      if (pos >= b.size()) break;
      uint8_t label = b[pos++];
      if (label == 0xF9 && pos + 5 < b.size() && b[pos] == 4) {
        // Bit 0 says whether the index, the last of the four bytes, counts. The position is not
        // moved, since skipBlocks steps over this same block.
        transparent = (b[pos + 1] & 1) ? b[pos + 4] : -1;
      }
      if (!skipBlocks(pos)) break;
    } else if (kind == 0x2C) {
      if (pos + 9 > b.size()) break;
      HGifFrame f;
      f.left = b[pos] | b[pos + 1] << 8;
      f.top = b[pos + 2] | b[pos + 3] << 8;
      f.width = b[pos + 4] | b[pos + 5] << 8;
      f.height = b[pos + 6] | b[pos + 7] << 8;
      uint8_t flags = b[pos + 8];
      pos += 9;
      f.interlaced = flags & 0x40;
      if (flags & 0x80) {
        size_t n = size_t(3) << ((flags & 7) + 1);
        if (pos + n > b.size()) break;
        f.palette.assign(b.begin() + static_cast<long>(pos), b.begin() + static_cast<long>(pos + n));
        pos += n;
      } else {
        f.palette = global;
      }
      f.transparent = transparent;
      // The setting holds for one image only, so the next frame starts without it.
      transparent = -1;
      if (pos >= b.size()) break;
      f.dataOffset = pos++;
      bool complete = skipBlocks(pos);
      // A frame whose data is cut short is still kept: DecodeFrame stops at the end of the bytes
      // and leaves the rest of the indices at zero.
      g.frames.push_back(std::move(f));
      if (!complete) break;
    } else {
      break;
    }
  }
  return !g.frames.empty();
}

// LZW-decodes a frame into the logical screen's index buffer (zeroed first).
void DecodeFrame(HGifImage& g, const HGifFrame& f) {
  // Each frame starts from an empty screen; nothing of the frame before shows through.
  g.indices.assign(size_t(g.width) * g.height, 0);
  g.palette = f.palette;
  g.transparent = f.transparent;
  const std::vector<uint8_t>& b = g.bytes;
  int32_t minCode = b[f.dataOffset];
  // Codes start one bit wider than this and may have at most 12 bits, so 11 is the largest that
  // fits the tables. On return the screen stays all index 0.
  if (minCode < 2 || minCode > 11 || f.width == 0 || f.height == 0) return;
  // The sub-blocks joined.
  std::vector<uint8_t> data;
  // Codes may run across sub-block borders, so the length bytes have to be removed before bits are
  // read.
  for (size_t p = f.dataOffset + 1; p < b.size();) {
    uint8_t n = b[p++];
    if (n == 0) break;
    size_t k = std::min<size_t>(n, b.size() - p);
    data.insert(data.end(), b.begin() + static_cast<long>(p), b.begin() + static_cast<long>(p + k));
    p += k;
  }
  const int64_t total = int64_t(f.width) * f.height;
  int64_t produced = 0;
  // Places the next index in stream order. Rows and columns that fall outside the logical screen
  // are counted but not stored.
  auto put = [&](uint8_t index) {
    int64_t seq = produced++;
    int32_t row = static_cast<int32_t>(seq / f.width), col = static_cast<int32_t>(seq % f.width);
    if (f.interlaced) {
      // Passes: every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
      int32_t h = f.height, r = row;
      // Rows in the first three passes. With a height of 10 they are 2, 1 and 2, so the fifth row
      // in the stream (4) gives 4 - 2 - 1 = 1 and lands on 2 + 1 * 4 = row 6.
      int32_t n1 = (h + 7) / 8, n2 = (h + 3) / 8, n3 = (h + 1) / 4;
      if (r < n1) row = r * 8;
      else if ((r -= n1) < n2) row = 4 + r * 8;
      else if ((r -= n2) < n3) row = 2 + r * 4;
      else row = 1 + (r - n3) * 2;
    }
    int32_t x = f.left + col, y = f.top + row;
    if (x < g.width && y < g.height) g.indices[size_t(y) * g.width + x] = index;
  };
  const int32_t clear = 1 << minCode, eoi = clear + 1;
  // Each table entry is a string: its last index plus the code of the string before it. The tables
  // are not cleared between frames, as codes above next are refused and so no stale entry is
  // reached.
  static thread_local uint16_t prefix[4096];
  static thread_local uint8_t suffix[4096];
  static thread_local uint8_t stack[4097];
  for (int32_t i = 0; i < clear; ++i) {
    prefix[i] = 0;
    suffix[i] = static_cast<uint8_t>(i);
  }
  int32_t codeSize = minCode + 1, next = clear + 2, old = -1;
  uint8_t first = 0;
  uint64_t bitPos = 0;
  const uint64_t bitEnd = uint64_t(data.size()) * 8;
  while (produced < total && bitPos + codeSize <= bitEnd) {
    int32_t code = 0;
    // Bits are taken lowest first, as EncodeGif packs them: the 3-bit codes 4 and 1 share the byte
    // 0x0C.
    for (int32_t i = 0; i < codeSize; ++i, ++bitPos) code |= ((data[bitPos >> 3] >> (bitPos & 7)) & 1) << i;
    if (code == clear) {
      codeSize = minCode + 1;
      next = clear + 2;
      old = -1;
      continue;
    }
    if (code == eoi) break;
    // The first code after a clear must be a plain index. It adds no entry, because there is no
    // earlier string to extend.
    if (old < 0) {
      if (code >= clear) break;
      put(static_cast<uint8_t>(code));
      old = code;
      first = static_cast<uint8_t>(code);
      continue;
    }
    int32_t in = code, sp = 0;
    if (code > next || (code == next && next >= 4096)) break;
    // The code for the entry about to be made: its string is the previous one plus that string's
    // own first index. Indices 1, 1, 1 with a minimum size of 2 are coded as 1 then 6, and 6
    // arrives here before it is in the table.
    if (code == next) {
      stack[sp++] = first;
      code = old;
    }
    // Following the prefixes yields the string from its end, so it is stacked and then put out in
    // reverse. The limit leaves room for the final push in the 4,097 slots.
    while (code >= clear && sp < 4096) {
      stack[sp++] = suffix[code];
      code = prefix[code];
    }
    if (code >= clear) break;
    first = static_cast<uint8_t>(code);
    stack[sp++] = first;
    while (sp > 0 && produced < total) put(stack[--sp]);
    // A full table is kept as it is, at 12 bits, until a clear code comes.
    if (next < 4096) {
      prefix[next] = static_cast<uint16_t>(old);
      suffix[next] = first;
      ++next;
      // With a minimum size of 2, codes start at 3 bits; once entry 7 is stored, next is 8 and the
      // following code is read with 4 bits.
      if (next == (1 << codeSize) && codeSize < 12) ++codeSize;
    }
    // The code as read, since the walk above has reduced code to a plain index.
    old = in;
  }
}

void RenderIndices(const HGifImage& g, uint8_t* out) {
  const size_t count = size_t(g.width) * g.height;
  const size_t entries = g.palette.size() / 3;
  for (size_t i = 0; i < count; ++i) {
    uint8_t idx = g.indices[i];
    uint8_t* d = out + 3 * i;
    // Transparent pixels and indices beyond the palette both come out black; the palette's RGB is
    // turned into BGR for the rest.
    if (int32_t(idx) == g.transparent || idx >= entries) {
      d[0] = d[1] = d[2] = 0;
    } else {
      d[0] = g.palette[3 * idx + 2];
      d[1] = g.palette[3 * idx + 1];
      d[2] = g.palette[3 * idx];
    }
  }
}

// GIF89a of one frame: the logical screen, its palette and indices.
std::vector<uint8_t> EncodeGif(const HGifImage& g) {
  std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
  auto put16 = [&](uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  int32_t entries = std::max<int32_t>(2, static_cast<int32_t>(g.palette.size() / 3));
  // Finds the smallest power of two that holds the palette. Five colours give 3 bits, hence a
  // table of 8 entries or 24 bytes, with the unused ones black.
  int32_t bits = 1;
  while ((1 << bits) < entries) ++bits;
  put16(static_cast<uint32_t>(g.width));
  put16(static_cast<uint32_t>(g.height));
  out.push_back(static_cast<uint8_t>(0x80 | ((bits - 1) << 4) | (bits - 1)));
  out.push_back(0);
  out.push_back(0);
  std::vector<uint8_t> table(size_t(3) << bits, 0);
  std::copy(g.palette.begin(), g.palette.begin() + static_cast<long>(std::min(g.palette.size(), table.size())),
            table.begin());
  out.insert(out.end(), table.begin(), table.end());
  if (g.transparent >= 0) out.insert(out.end(), {0x21, 0xF9, 4, 1, 0, 0, static_cast<uint8_t>(g.transparent), 0});
  out.push_back(0x2C);
  put16(0);
  put16(0);
  put16(static_cast<uint32_t>(g.width));
  put16(static_cast<uint32_t>(g.height));
  out.push_back(0);
  // GIF allows no minimum code size below 2, even for two colours.
  const int32_t minCode = std::max(2, bits);
  out.push_back(static_cast<uint8_t>(minCode));

  std::vector<uint8_t> codes;
  uint32_t acc = 0;
  int32_t accBits = 0;
  int32_t codeSize = minCode + 1;
  // At most 7 bits wait here and a code adds up to 12, so the 32-bit accumulator cannot overflow.
  auto emit = [&](int32_t code) {
    acc |= uint32_t(code) << accBits;
    accBits += codeSize;
    while (accBits >= 8) {
      codes.push_back(static_cast<uint8_t>(acc));
      acc >>= 8;
      accBits -= 8;
    }
  };
  const int32_t clear = 1 << minCode, eoi = clear + 1;
  std::unordered_map<uint32_t, int32_t> dict;
  int32_t next = clear + 2;
  emit(clear);
  const std::vector<uint8_t>& idx = g.indices;
  if (!idx.empty()) {
    int32_t prefix = idx[0];
    for (size_t i = 1; i < idx.size(); ++i) {
      // The string so far and the next index in one number; codes stay below 4096, so 20 bits are
      // enough.
      uint32_t key = uint32_t(prefix) << 8 | idx[i];
      auto it = dict.find(key);
      if (it != dict.end()) {
        prefix = it->second;
        continue;
      }
      emit(prefix);
      dict[key] = next++;
      // The decoder adds each entry one code later than this side, so the width grows one entry
      // after the table reaches the power of two. With 3-bit codes that is when entry 8 is added,
      // just as DecodeFrame reaches next == 8.
      if (next - 1 == (1 << codeSize) && codeSize < 12) ++codeSize;
      if (next == 4096) {
        // Must go out before codeSize is reset, since the decoder still reads it at the old width.
        emit(clear);
        dict.clear();
        next = clear + 2;
        codeSize = minCode + 1;
      }
      prefix = idx[i];
    }
    emit(prefix);
  }
  emit(eoi);
  if (accBits > 0) codes.push_back(static_cast<uint8_t>(acc));
  // A sub-block's length is a single byte, so 600 code bytes are split into 255, 255 and 90.
  for (size_t at = 0; at < codes.size(); at += 255) {
    size_t n = std::min<size_t>(255, codes.size() - at);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), codes.begin() + static_cast<long>(at), codes.begin() + static_cast<long>(at + n));
  }
  out.push_back(0);
  out.push_back(0x3B);
  return out;
}

}  // namespace

HGifFile::HGifFile() = default;
HGifFile::~HGifFile() = default;

int32_t HGifFile::GetFrameCount() const { return m_gif ? static_cast<int32_t>(m_gif->frames.size()) : 0; }
int32_t HGifFile::GetTransparentIndex() const { return m_gif ? m_gif->transparent : -1; }
// The reference stays good only until another GIF is read, and its contents change with each
// rendered frame.
const std::vector<uint8_t>& HGifFile::GetIndices() const {
  static const std::vector<uint8_t> none;
  return m_gif ? m_gif->indices : none;
}

// Makes the frame current as well as drawing it, so the index getters and WriteFile follow it. The
// buffer is sized from m_width and m_height but filled by the GIF's own size; the two must agree,
// as ReadFile sets them.
bool HGifFile::RenderFrame(int32_t frame, HPhotoBuffer& buffer) {
  if (!m_gif || frame < 0 || frame >= GetFrameCount()) return false;
  DecodeFrame(*m_gif, m_gif->frames[static_cast<size_t>(frame)]);
  m_gif->current = frame;
  buffer.resize(size_t(m_width) * m_height * 3);
  RenderIndices(*m_gif, buffer.data());
  return true;
}

bool HGifFile::ReadFile(const char* path, HPhotoBuffer& buffer) {
  // Parsed apart and moved in only when it is good, so a failed read keeps the GIF already loaded.
  auto gif = std::make_unique<HGifImage>();
  if (!ReadWhole(path, gif->bytes)) return false;
  if (!ParseGif(*gif)) return false;
  m_gif = std::move(gif);
  m_width = m_indexWidth = m_gif->width;
  m_height = m_indexHeight = m_gif->height;
  m_dib = HDIB(m_height, m_width, 24, m_dib.GetBits());
  return RenderFrame(0, buffer);
}

bool HGifFile::Decode(HPhotoBuffer& buffer) {
  int64_t size = PictureSize();
  if (size <= 0 || int64_t(buffer.size()) < size || !ReservePixels(size)) return false;
  m_dib.SetBits(static_cast<uint8_t*>(m_pixels.data));
  std::memcpy(m_pixels.data, buffer.data(), static_cast<size_t>(size));
  return true;
}

bool HGifFile::Encode(HPhotoBuffer& buffer) {
  if (!m_dib.GetBits() || m_dib.GetBitCount() != 24) return false;
  buffer.assign(m_dib.GetBits(), m_dib.GetBits() + PictureSize());
  return true;
}

// The buffer is not used: what is written is the current frame's indices and palette, as a GIF
// with a single frame. Changes made to the 24-bit pixels do not reach the file.
bool HGifFile::WriteFile(const char* path, HPhotoBuffer&) {
  // The loaded GIF writes itself; a picture that was not read from a GIF has
  // no palette to write with.
  if (!m_gif) return false;
  std::vector<uint8_t> bytes = EncodeGif(*m_gif);
  return WriteWhole(path, bytes.data(), static_cast<int64_t>(bytes.size()), false);
}

int32_t HGifFile::ShowNextFrame() {
  if (!m_gif) return -1;
  // Wraps to the start: with three frames, frame 2 is followed by 3 % 3 = 0.
  int32_t frame = (m_gif->current + 1) % std::max(1, GetFrameCount());
  HPhotoBuffer buffer;
  if (!RenderFrame(frame, buffer) || !Decode(buffer)) return 0;
  return frame;
}
