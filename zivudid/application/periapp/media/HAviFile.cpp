/*
 * Writes and reads AVI clips with a single video stream, using a codec picked by the four-letter
 * code to turn pixels into chunk bytes and back. To write, call Open, WriteHeader, WriteFrame once
 * per promised frame, then Finish, which adds the index and fills in the sizes unknown until then.
 * To read, call Open, ReadHeader and ReadIndex, after which ReadFrame takes frames in any order.
 * Both directions count frame offsets from the "movi" code and share the list of frame sizes.
 */
#include "zivudid/application/periapp/media/HAviFile.h"

#include <algorithm>
#include <cstring>

#include "zivudid/framework/Picture/others/src/Jpeg/HJpegCodec.h"
#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {
constexpr uint32_t kMainHeaderBytes = 56, kStreamHeaderBytes = 56, kStreamFormatBytes = 40;
constexpr uint32_t kIndexEntryBytes = 16;
// The flags have the same value but go to different fields: the first into each index entry, the
// second into the main header.
constexpr uint32_t kKeyFrame = 0x10, kHasIndex = 0x10;
constexpr uint8_t kJpegQuality = 100;
}  // namespace

// ---------------------------------------------------------------- codes

HFourCC::HFourCC(const char* name) {
  // A short name is padded with spaces, so "AVI" becomes "AVI " and null becomes four spaces.
  // Nothing past the terminator is read.
  bool ended = !name;
  for (int i = 0; i < 4; ++i) {
    if (!ended && name[i] == 0) ended = true;
    c[i] = ended ? ' ' : name[i];
  }
}

bool HFourCC::operator==(const HFourCC& o) const { return std::memcmp(c, o.c, 4) == 0; }

// The all-zero code marks uncompressed frames. It needs its own maker because the constructor
// turns zero bytes into spaces.
HFourCC HFourCC::Zero() {
  HFourCC z;
  std::memset(z.c, 0, 4);
  return z;
}

// ---------------------------------------------------------------- chunks

bool Chunk::Write(HFile& file) {
  uint8_t head[8];
  std::memcpy(head, m_code.c, 4);
  // The size covers the payload alone, not these 8 bytes.
  PutLE32(head + 4, m_size);
  return file.Write(head, 8) == 8 && WritePayload(file);
}

bool RawChunk::WritePayload(HFile& file) {
  if (!m_data || m_size == 0) return true;
  return file.Write(m_data, static_cast<int32_t>(m_size)) == static_cast<int32_t>(m_size);
}

void ListChunk::AddChunk(Chunk* child) {
  m_children.push_back(child);
  // The child's size is added once, at this moment, so a list must have all its own children
  // before it is added to another. The child is not owned and must live until the list is written.
  m_size += child->GetTotalSize();
}

bool ListChunk::WritePayload(HFile& file) {
  if (file.Write(m_type.c, 4) != 4) return false;
  for (Chunk* child : m_children)
    if (!child->Write(file)) return false;
  return true;
}

// ---------------------------------------------------------------- codecs

bool HMJPEGCompression::Compress(int32_t width, int32_t height, int32_t bitsPerPixel, const uint8_t* pixels,
                                 uint32_t pixelBytes, std::vector<uint8_t>& out) {
  // The sides must fit the 16-bit sizes the JPEG encoder takes.
  if (bitsPerPixel != 32 || !pixels || width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF) return false;
  const size_t count = size_t(width) * size_t(height);
  if (pixelBytes < count * 4) return false;
  std::vector<uint8_t> rgb(count * 3);
  for (size_t i = 0; i < count; ++i) {
    // Pixels come in as blue, green, red and a fourth byte; the encoder gets red first and the
    // fourth byte is dropped.
    rgb[3 * i] = pixels[4 * i + 2];
    rgb[3 * i + 1] = pixels[4 * i + 1];
    rgb[3 * i + 2] = pixels[4 * i];
  }
  uint8_t* stream = nullptr;
  uint32_t length = 0;
  if (!EncodeJpegPicture(stream, length, rgb.data(), static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                         true, kJpegQuality)) {
    delete[] stream;
    return false;
  }
  // The frame is as long as its stream, rounded up to whole words; the pad
  // is zeros.
  out.assign((size_t(length) + 3) & ~size_t(3), 0);
  // A stream of 1001 bytes fills a frame of 1004, the last three staying zero.
  std::memcpy(out.data(), stream, length);
  delete[] stream;
  ++m_frames;
  return true;
}

bool HMJPEGCompression::Decompress(int32_t width, int32_t height, int32_t bitsPerPixel, const uint8_t* data,
                                   uint32_t dataSize, uint8_t* pixels, uint32_t expectedSize) {
  if (bitsPerPixel != 24 || !data || !pixels || width < 1 || height < 1) return false;
  // Compared in 64 bits, so a large picture cannot wrap round to a matching size.
  if (uint64_t(width) * uint64_t(height) * 3 != expectedSize) return false;
  uint16_t w = 0, h = 0;
  uint8_t* rgb = DecodeJpegPicture(w, h, data, dataSize, int64_t(width) * height);
  if (!rgb) return false;
  // The stream carries its own size. It must equal the clip's, or the copy below would not match
  // the decoded buffer.
  const bool ok = w == width && h == height;
  if (ok) {
    // The decoder gives red first, while the DIB's pixels are stored blue first.
    SwapRedBlue(rgb, w, h);
    std::memcpy(pixels, rgb, expectedSize);
  }
  delete[] rgb;
  return ok;
}

bool HUncompression::Compress(int32_t width, int32_t height, int32_t bitsPerPixel, const uint8_t* pixels,
                              uint32_t pixelBytes, std::vector<uint8_t>& out) {
  if (!pixels || width < 1 || height < 1 || bitsPerPixel % 8 != 0 || bitsPerPixel < 8) return false;
  const size_t row = size_t(width) * size_t(bitsPerPixel / 8);
  if (pixelBytes < row * size_t(height)) return false;
  out.resize(row * size_t(height));
  // Rows are stored bottom up: with a height of 480, row 0 goes to place 479. Decompress applies
  // the same flip to undo it.
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(out.data() + size_t(height - 1 - y) * row, pixels + size_t(y) * row, row);
  return true;
}

bool HUncompression::Decompress(int32_t width, int32_t height, int32_t bitsPerPixel, const uint8_t* data,
                                uint32_t dataSize, uint8_t* pixels, uint32_t expectedSize) {
  if (!data || !pixels || width < 1 || height < 1 || bitsPerPixel % 8 != 0 || dataSize != expectedSize) return false;
  const size_t row = size_t(width) * size_t(bitsPerPixel / 8);
  if (row * size_t(height) != expectedSize) return false;
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(pixels + size_t(y) * row, data + size_t(height - 1 - y) * row, row);
  return true;
}

// An unknown code gives null, which WriteHeader and ReadHeader both refuse.
std::unique_ptr<HAviCodec> CreateAviCodec(const HFourCC& code) {
  if (code == HFourCC("MJPG")) return std::make_unique<HMJPEGCompression>();
  if (code.IsZero()) return std::make_unique<HUncompression>();
  return nullptr;
}

bool GetFrameChunkId(const HFourCC& code, HFourCC& id) {
  // XVID has a chunk id here but no codec in CreateAviCodec, so such clips are neither written nor
  // read. The ids name stream 00, with "dc" for compressed and "db" for uncompressed frames.
  if (code == HFourCC("MJPG") || code == HFourCC("XVID")) {
    id = HFourCC("00dc");
    return true;
  }
  if (code.IsZero()) {
    id = HFourCC("00db");
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- the file

HAviFile::HAviFile(int32_t width, int32_t height, int32_t frames, int32_t framesPerSecond, int32_t, int32_t,
                   const HFourCC& code)
    : m_width(width),
      m_height(height),
      m_frameCount(frames),
      m_framesPerSecond(framesPerSecond),
      m_code(code),
      m_codec(CreateAviCodec(code)) {
  GetFrameChunkId(code, m_chunkId);
  // The count only sizes the reservation: -1 becomes 0 and 500000 becomes 100000, and the list can
  // still grow past that.
  m_frameSizes.reserve(static_cast<size_t>(std::clamp(frames, 0, 100000)));
}

HAviFile::HAviFile() = default;

HAviFile::~HAviFile() { Close(); }

bool HAviFile::Open(const char* path, bool forReading) {
  if (!path || !m_file.Open(path, forReading ? HFile::MODE_READ : HFile::MODE_CREATE_READ_WRITE)) {
    m_error = kOpenFailed;
    return false;
  }
  // Kept for HasSpace, which asks about the medium this path is on.
  m_path = path;
  return true;
}

// Closing a file that is not open succeeds, so the destructor may follow an explicit Close. No
// index or size is written here; Finish must come first.
bool HAviFile::Close() { return !m_file.IsOpen() || m_file.Close(); }

bool HAviFile::HasSpace(uint64_t bytes) {
  uint32_t kilobytes = 0;
  // A medium that cannot tell goes on: its write reports a full medium.
  if (!m_fs.GetDiskFreeSpace(m_path.c_str(), kilobytes)) return true;
  // Bytes are rounded up to whole kilobytes: 1025 bytes need 2.
  if ((bytes + 1023) / 1024 <= kilobytes) return true;
  m_error = kNoSpace;
  return false;
}

// Reads the file's last error, so it must run right after the failed write, before another file
// operation.
void HAviFile::SetWriteError() { m_error = m_file.GetError() == FILE_ERR_NO_SPACE ? kNoSpace : kWriteFailed; }

bool HAviFile::WriteBytes(const void* data, uint32_t count) {
  if (m_file.Write(data, static_cast<int32_t>(count)) == static_cast<int32_t>(count)) return true;
  SetWriteError();
  return false;
}

bool HAviFile::WriteWord(uint32_t value) {
  uint8_t b[4];
  PutLE32(b, value);
  return WriteBytes(b, 4);
}

void HAviFile::BuildHeaders(uint8_t* avih, uint8_t* strh, uint8_t* strf) const {
  const uint32_t bytesPerPixel = m_codec ? static_cast<uint32_t>(m_codec->GetBytesPerPixel()) : 4;
  const auto w = static_cast<uint32_t>(m_width), h = static_cast<uint32_t>(m_height);
  const auto fps = static_cast<uint32_t>(m_framesPerSecond);
  std::memset(avih, 0, kMainHeaderBytes);
  // Microseconds per frame: 30 frames per second gives 33333, which ReadHeader turns back into 30.
  // A rate of 0 is written as 0, and ReadHeader refuses such a clip.
  PutLE32(avih + 0, fps > 0 ? 1000000 / fps : 0);
  PutLE32(avih + 4, fps * w * h * bytesPerPixel);
  PutLE32(avih + 12, kHasIndex);
  PutLE32(avih + 16, static_cast<uint32_t>(m_frameCount));
  PutLE32(avih + 24, 1);
  PutLE32(avih + 32, w);
  PutLE32(avih + 36, h);
  std::memset(strh, 0, kStreamHeaderBytes);
  std::memcpy(strh, "vids", 4);
  std::memcpy(strh + 4, m_code.c, 4);
  // The rate is the second of these fields divided by the first, so a scale of 1 leaves the frames
  // per second as they are.
  PutLE32(strh + 20, 1);
  PutLE32(strh + 24, fps);
  PutLE32(strh + 32, static_cast<uint32_t>(m_frameCount));
  PutLE32(strh + 40, 0xFFFFFFFFu);
  std::memset(strf, 0, kStreamFormatBytes);
  PutLE32(strf, kStreamFormatBytes);
  PutLE32(strf + 4, w);
  PutLE32(strf + 8, h);
  PutLE16(strf + 12, 1);
  PutLE16(strf + 14, static_cast<uint16_t>(bytesPerPixel * 8));
  // The code stands in the stream header too, but ReadHeader picks the codec from this copy.
  std::memcpy(strf + 16, m_code.c, 4);
  PutLE32(strf + 20, w * h * bytesPerPixel);
}

bool HAviFile::WriteHeader() {
  if (!m_file.IsOpen() || !m_codec) {
    m_error = kWriteFailed;
    return false;
  }
  if (!HasSpace(kHeaderBytes)) return false;
  uint8_t avih[kMainHeaderBytes], strh[kStreamHeaderBytes], strf[kStreamFormatBytes];
  BuildHeaders(avih, strh, strf);
  ListChunk riff("RIFF", "AVI"), hdrl("LIST", "hdrl"), strl("LIST", "strl"), movi("LIST", "movi");
  RawChunk mainHeader("avih", kMainHeaderBytes, avih), streamHeader("strh", kStreamHeaderBytes, strh),
      streamFormat("strf", kStreamFormatBytes, strf);
  // The order matters because AddChunk takes sizes at once: strl is filled before it joins hdrl,
  // and hdrl before it joins riff. The movi list stays empty, and Finish corrects its size and
  // that of riff.
  hdrl.AddChunk(&mainHeader);
  strl.AddChunk(&streamHeader);
  strl.AddChunk(&streamFormat);
  hdrl.AddChunk(&strl);
  riff.AddChunk(&hdrl);
  riff.AddChunk(&movi);
  m_file.SeekToBegin();
  if (!riff.Write(m_file)) {
    SetWriteError();
    return false;
  }
  // The base is the "movi" code, just past the list's size field. That field lies at byte 216: 12
  // for RIFF, 76 up to the end of avih, 12 for the strl head, 64 for strh, 48 for strf and 4 for
  // "LIST". A change to the header chunks must change kMoviSizeOffset too.
  m_moviBase = kMoviSizeOffset + 4;
  m_frameBytes = 0;
  m_frameSizes.clear();
  return true;
}

bool HAviFile::WriteFrame(const HImage& image) {
  if (!m_file.IsOpen() || !m_codec || image.GetWidth() != m_width || image.GetHeight() != m_height ||
      !image.GetPixels()) {
    m_error = kWriteFailed;
    return false;
  }
  std::vector<uint8_t> data;
  // Pictures have 4 bytes per pixel; the product is made in 64 bits so the limit below can catch
  // one too large for 32.
  const uint64_t pixelBytes = uint64_t(m_width) * uint64_t(m_height) * 4;
  if (pixelBytes > 0xFFFFFFFFu ||
      !m_codec->Compress(m_width, m_height, 32, reinterpret_cast<const uint8_t*>(image.GetPixels()),
                         static_cast<uint32_t>(pixelBytes), data) ||
      data.size() > 0x7FFFFFF0u) {
    m_error = kWriteFailed;
    return false;
  }
  const auto size = static_cast<uint32_t>(data.size());
  if (!HasSpace(uint64_t(size) + 8)) return false;
  if (!WriteBytes(m_chunkId.c, 4) || !WriteWord(size) || !WriteBytes(data.data(), size)) return false;
  // Recorded only once the whole chunk is written, since Finish builds the index from this list.
  m_frameSizes.push_back(size);
  m_frameBytes += uint64_t(size) + 8;
  return true;
}

bool HAviFile::Finish() {
  // The headers already state the frame count, so exactly that many frames must have been written.
  if (!m_file.IsOpen() || m_frameCount < 0 || m_frameSizes.size() != static_cast<size_t>(m_frameCount)) return false;
  const uint64_t indexBytes = uint64_t(kIndexEntryBytes) * m_frameSizes.size();
  if (!HasSpace(indexBytes + 8)) return false;
  // The RIFF size leaves out its own 8-byte head but includes the 8-byte head of the index, so the
  // two cancel out.
  const uint64_t riffSize = kHeaderBytes + m_frameBytes + indexBytes;
  // Size fields have 32 bits; this limit also keeps the index offsets below from wrapping.
  if (riffSize > 0xFFFFFFFFu) {
    m_error = kWriteFailed;
    return false;
  }
  // The index goes right behind the last frame, where the writes left the file position and where
  // ReadIndex looks for it.
  if (!WriteBytes("idx1", 4) || !WriteWord(static_cast<uint32_t>(indexBytes))) return false;
  std::vector<uint8_t> index(indexBytes);
  // Offsets count from the 4-byte "movi" code, so the first frame is at 4. If it holds 1004 bytes,
  // the next is at 4 + 1004 + 8 = 1016.
  uint32_t offset = 4;
  for (size_t i = 0; i < m_frameSizes.size(); ++i) {
    uint8_t* e = index.data() + i * kIndexEntryBytes;
    std::memcpy(e, m_chunkId.c, 4);
    // Both codecs store each frame as a whole picture, so every entry is a key frame.
    PutLE32(e + 4, kKeyFrame);
    PutLE32(e + 8, offset);
    PutLE32(e + 12, m_frameSizes[i]);
    offset += m_frameSizes[i] + 8;
  }
  if (!index.empty() && !WriteBytes(index.data(), static_cast<uint32_t>(index.size()))) return false;
  // The list's size includes its 4-byte code as well as the frames with their heads.
  if (m_file.Seek(kMoviSizeOffset, 0) != kMoviSizeOffset || !WriteWord(static_cast<uint32_t>(4 + m_frameBytes)))
    return false;
  if (m_file.Seek(4, 0) != 4 || !WriteWord(static_cast<uint32_t>(riffSize))) return false;
  m_file.SeekToEnd();
  return true;
}

// ---------------------------------------------------------------- reading

bool HAviFile::ReadBytes(void* data, uint32_t count) {
  return m_file.Read(data, static_cast<int32_t>(count)) == static_cast<int32_t>(count);
}

bool HAviFile::ReadWord(uint32_t& value) {
  uint8_t b[4];
  if (!ReadBytes(b, 4)) return false;
  value = GetLE32(b);
  return true;
}

bool HAviFile::Expect(const char* code) {
  char c[4];
  // The bytes read pass through the same padding as the name, so a code ending in a zero byte
  // matches one ending in a space.
  return ReadBytes(c, 4) && HFourCC(code) == HFourCC(std::string(c, 4).c_str());
}

bool HAviFile::ReadHeader() {
  if (!m_file.IsOpen()) return false;
  // Later bounds are checked against the real file length; the size the RIFF head claims is
  // ignored.
  m_fileSize = m_file.GetSize();
  m_file.SeekToBegin();
  uint32_t ignored = 0, hdrlSize = 0, avihSize = 0;
  if (!Expect("RIFF") || !ReadWord(ignored) || !Expect("AVI ") || !Expect("LIST") || !ReadWord(hdrlSize) ||
      !Expect("hdrl") || !Expect("avih") || !ReadWord(avihSize) || avihSize < kMainHeaderBytes ||
      int64_t(hdrlSize) + 20 > m_fileSize)
    return false;
  uint8_t avih[kMainHeaderBytes];
  if (!ReadBytes(avih, kMainHeaderBytes)) return false;
  const uint32_t microseconds = GetLE32(avih);
  const uint32_t frames = GetLE32(avih + 16);
  const uint32_t width = GetLE32(avih + 32), height = GetLE32(avih + 36);
  // Without a time per frame the rate means nothing.
  if (microseconds == 0 || frames > 0x7FFFFFFFu) return false;
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || int64_t(width) * height > kMaxPixels)
    return false;
  m_frameCount = static_cast<int32_t>(frames);
  // Whole frames per second, rounded down; more than a second per frame gives 0.
  m_framesPerSecond = static_cast<int32_t>(1000000 / microseconds);
  m_width = static_cast<int32_t>(width);
  m_height = static_cast<int32_t>(height);
  uint32_t strhSize = 0, strfSize = 0;
  // The stream list starts after 12 bytes of RIFF head, 12 of hdrl head and 8 of avih head, then
  // the avih payload with its pad byte if odd: 32 + 56 = 88 for the usual size.
  if (m_file.Seek(32 + int64_t(avihSize) + (avihSize & 1), 0) < 0 || !Expect("LIST") || !ReadWord(ignored) ||
      !Expect("strl") || !Expect("strh") || !ReadWord(strhSize) || strhSize < 8 || strhSize > hdrlSize)
    return false;
  uint8_t strh[kStreamHeaderBytes] = {};
  // A shorter stream header leaves the rest zero. A longer one is cut and its tail skipped below:
  // of 64 bytes, 56 are read and 8 passed over.
  const uint32_t strhTaken = std::min(strhSize, kStreamHeaderBytes);
  if (!ReadBytes(strh, strhTaken) || std::memcmp(strh, "vids", 4) != 0) return false;
  const int64_t afterStrh = m_file.Seek(int64_t(strhSize - strhTaken) + (strhSize & 1), 1);
  // The format needs at least 20 bytes, because the code read from it ends there.
  if (afterStrh < 0 || !Expect("strf") || !ReadWord(strfSize) || strfSize < 20 || strfSize > hdrlSize) return false;
  uint8_t strf[kStreamFormatBytes] = {};
  if (!ReadBytes(strf, std::min(strfSize, kStreamFormatBytes))) return false;
  const uint16_t bits = GetLE16(strf + 14);
  if ((bits != 8 && bits != 24 && bits != 32) || GetLE32(strf + 4) != width || GetLE32(strf + 8) != height)
    return false;
  m_bitsPerPixel = bits;
  // Copied raw, not built by the constructor, which would turn an all-zero code into spaces and
  // lose the uncompressed case.
  std::memcpy(m_code.c, strf + 16, 4);
  m_codec = CreateAviCodec(m_code);
  if (!m_codec || !GetFrameChunkId(m_code, m_chunkId)) return false;
  // Past the header lists, over any padding chunks, to the frames.
  int64_t at = 20 + int64_t(hdrlSize);
  for (;;) {
    if (m_file.Seek(at, 0) != at) return false;
    char code[4];
    uint32_t size = 0;
    if (!ReadBytes(code, 4) || !ReadWord(size)) return false;
    if (std::memcmp(code, "JUNK", 4) != 0) {
      if (std::memcmp(code, "LIST", 4) != 0) return false;
      m_moviSize = size;
      break;
    }
    // An odd chunk is followed by a pad byte: a size of 5 moves on by 14. Each step is at least 8
    // bytes, so the loop must end at the frame list or the end of the file.
    at += 8 + int64_t(size) + (size & 1);
    if (at >= m_fileSize) return false;
  }
  // Points at the "movi" code, from which both the list's size and the index offsets count.
  m_moviPosition = at + 8;
  if (!Expect("movi") || m_moviSize < 4 || m_moviPosition + int64_t(m_moviSize) > m_fileSize) return false;
  m_moviBase = m_moviPosition;
  if (m_frameCount > 0) {
    char first[4];
    if (!ReadBytes(first, 4) || HFourCC(std::string(first, 4).c_str()) != m_chunkId) return false;
  }
  return true;
}

bool HAviFile::ReadIndex() {
  if (!m_file.IsOpen() || !m_codec) return false;
  const int64_t at = m_moviPosition + int64_t(m_moviSize);
  uint32_t size = 0;
  if (m_file.Seek(at, 0) != at || !Expect("idx1") || !ReadWord(size)) return false;
  // The index must have one entry per frame the header states and lie inside the file, which also
  // bounds the allocation below.
  if (size % kIndexEntryBytes != 0 || size / kIndexEntryBytes != static_cast<uint32_t>(m_frameCount) ||
      at + 8 + int64_t(size) > m_fileSize)
    return false;
  std::vector<uint8_t> index(size);
  if (size > 0 && !ReadBytes(index.data(), size)) return false;
  m_offsets.clear();
  m_frameSizes.clear();
  for (uint32_t i = 0; i < size; i += kIndexEntryBytes) {
    // Only the offset and length of an entry are used; ReadFrame checks the chunk's id at the
    // frame itself.
    const uint32_t offset = GetLE32(index.data() + i + 8), length = GetLE32(index.data() + i + 12);
    // Every frame lies wholly inside the frame list.
    if (offset < 4 || uint64_t(offset) + 8 + length > m_moviSize) return false;
    m_offsets.push_back(offset);
    m_frameSizes.push_back(length);
  }
  return true;
}

bool HAviFile::ReadFrame(HDIB& dib, int32_t index) {
  if (!m_file.IsOpen() || !m_codec || index < 0 || static_cast<size_t>(index) >= m_offsets.size()) return false;
  // The pixels are decoded straight into the caller's DIB, so its size and depth must be the
  // clip's own.
  if (dib.GetWidth() != m_width || dib.GetHeight() != m_height || dib.GetBitCount() != m_bitsPerPixel ||
      !dib.GetBits())
    return false;
  const int64_t at = m_moviBase + m_offsets[size_t(index)];
  char code[4];
  uint32_t length = 0;
  if (m_file.Seek(at, 0) != at || !ReadBytes(code, 4) || !ReadWord(length)) return false;
  // The chunk's head must agree with the index. As ReadIndex kept that length within the frame
  // list, the buffer below is bounded too.
  if (HFourCC(std::string(code, 4).c_str()) != m_chunkId || length != m_frameSizes[size_t(index)]) return false;
  std::vector<uint8_t> data(length);
  if (length > 0 && !ReadBytes(data.data(), length)) return false;
  ++m_framesRead;
  // For 640 by 480 at 24 bits this is 921600 bytes; the codec refuses a frame that does not come
  // to this size.
  const uint64_t expected = uint64_t(m_width) * uint64_t(m_height) * uint64_t(m_bitsPerPixel) / 8;
  return m_codec->Decompress(m_width, m_height, m_bitsPerPixel, data.data(), length, dib.GetBits(),
                             static_cast<uint32_t>(expected));
}
