#pragma once
// AVI files with one video stream: written frame by frame (Motion-JPEG, or
// uncompressed) with an idx1 index, and read back frame by frame. The header
// lists are built as a small RIFF chunk tree whose list sizes follow from
// their children. Every number is little-endian, written field by field; all
// file access goes through the file layer.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"

class HDIB;
class HImage;

// A four-character code; a NUL in the name is written as a blank.
struct HFourCC {
  char c[4] = {' ', ' ', ' ', ' '};
  HFourCC() = default;
  explicit HFourCC(const char* name);
  bool operator==(const HFourCC& o) const;
  bool operator!=(const HFourCC& o) const { return !(*this == o); }
  bool IsZero() const { return c[0] == 0 && c[1] == 0 && c[2] == 0 && c[3] == 0; }
  static HFourCC Zero();
};

class Chunk {
 public:
  Chunk(const char* code, uint32_t size) : m_code(code), m_size(size) {}
  virtual ~Chunk() = default;
  virtual bool WritePayload(HFile& file) = 0;
  // Code, size, payload; false on a short write.
  bool Write(HFile& file);
  uint32_t GetSize() const { return m_size; }
  uint32_t GetTotalSize() const { return m_size + 8; }

 protected:
  HFourCC m_code;
  uint32_t m_size;
};

// Payload bytes that it does not own; without bytes only the header goes.
class RawChunk : public Chunk {
 public:
  RawChunk(const char* code, uint32_t size, const uint8_t* data) : Chunk(code, size), m_data(data) {}
  bool WritePayload(HFile& file) override;

 private:
  const uint8_t* m_data;
};

class ListChunk : public Chunk {
 public:
  ListChunk(const char* code, const char* type) : Chunk(code, 4), m_type(type) {}
  void AddChunk(Chunk* child);
  bool WritePayload(HFile& file) override;

 private:
  HFourCC m_type;
  std::vector<Chunk*> m_children;  // not owned
};

class HAviCodec {
 public:
  virtual ~HAviCodec() = default;
  virtual int32_t GetBytesPerPixel() const { return 4; }
  virtual bool IsStreaming() const { return false; }
  // The pixels (width x height, bitsPerPixel) as one frame's data.
  virtual bool Compress(int32_t width, int32_t height, int32_t bitsPerPixel, const uint8_t* pixels,
                        uint32_t pixelBytes, std::vector<uint8_t>& out) = 0;
  // One frame's data into exactly expectedSize bytes of pixels.
  virtual bool Decompress(int32_t /*width*/, int32_t /*height*/, int32_t /*bitsPerPixel*/, const uint8_t* /*data*/,
                          uint32_t /*dataSize*/, uint8_t* /*pixels*/, uint32_t /*expectedSize*/) {
    return false;
  }
};

// 32-bit blue-green-red pixels to baseline JPEG at quality 100 (4:2:0), the
// frame padded to a multiple of four bytes; frames decode to 24-bit
// blue-green-red rows, top row first.
class HMJPEGCompression : public HAviCodec {
 public:
  int32_t GetBytesPerPixel() const override { return 3; }
  bool Compress(int32_t width, int32_t height, int32_t bitsPerPixel, const uint8_t* pixels, uint32_t pixelBytes,
                std::vector<uint8_t>& out) override;
  bool Decompress(int32_t width, int32_t height, int32_t bitsPerPixel, const uint8_t* data, uint32_t dataSize,
                  uint8_t* pixels, uint32_t expectedSize) override;
  int32_t GetFramesCompressed() const { return m_frames; }

 private:
  int32_t m_frames = 0;
};

// Rows stored bottom-up, as a bitmap keeps them.
class HUncompression : public HAviCodec {
 public:
  bool Compress(int32_t width, int32_t height, int32_t bitsPerPixel, const uint8_t* pixels, uint32_t pixelBytes,
                std::vector<uint8_t>& out) override;
  bool Decompress(int32_t width, int32_t height, int32_t bitsPerPixel, const uint8_t* data, uint32_t dataSize,
                  uint8_t* pixels, uint32_t expectedSize) override;
};

// "MJPG" and a zero code have codecs; any other, none.
std::unique_ptr<HAviCodec> CreateAviCodec(const HFourCC& code);
// "00dc" for "MJPG" and "XVID", "00db" for a zero code; false for others.
bool GetFrameChunkId(const HFourCC& code, HFourCC& id);

class HAviFile {
 public:
  enum Error : int32_t { kNone = 0, kOpenFailed = 2, kNoSpace = 3, kWriteFailed = 6 };
  static constexpr uint32_t kHeaderBytes = 224;
  static constexpr uint32_t kMoviSizeOffset = 216;
  // What a reader takes: no side longer, no picture larger.
  static constexpr int32_t kMaxSide = 8192;
  static constexpr int64_t kMaxPixels = int64_t{1} << 24;

  // For writing; the two ignored integers keep the callers' argument order.
  HAviFile(int32_t width, int32_t height, int32_t frames, int32_t framesPerSecond, int32_t, int32_t,
           const HFourCC& code);
  // For reading.
  HAviFile();
  ~HAviFile();
  HAviFile(const HAviFile&) = delete;
  HAviFile& operator=(const HAviFile&) = delete;

  bool Open(const char* path, bool forReading);
  bool Close();
  bool WriteHeader();
  // A picture of the file's width and height.
  bool WriteFrame(const HImage& image);
  bool Finish();
  bool ReadHeader();
  bool ReadIndex();
  bool ReadFrame(HDIB& dib, int32_t index);

  int32_t GetError() const { return m_error; }
  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  int32_t GetFrameCount() const { return m_frameCount; }
  int32_t GetFramesPerSecond() const { return m_framesPerSecond; }
  int32_t GetBitsPerPixel() const { return m_bitsPerPixel; }
  int32_t GetFramesWritten() const { return static_cast<int32_t>(m_frameSizes.size()); }
  int32_t GetFramesRead() const { return m_framesRead; }
  const HFourCC& GetCodecCode() const { return m_code; }

 private:
  bool HasSpace(uint64_t bytes);
  bool WriteBytes(const void* data, uint32_t count);
  bool WriteWord(uint32_t value);
  void SetWriteError();
  bool ReadBytes(void* data, uint32_t count);
  bool ReadWord(uint32_t& value);
  bool Expect(const char* code);
  void BuildHeaders(uint8_t* avih, uint8_t* strh, uint8_t* strf) const;

  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_frameCount = 0;
  int32_t m_framesPerSecond = 0;
  int32_t m_bitsPerPixel = 0;
  int64_t m_moviBase = 0;
  HFsObj m_fs;
  HFile m_file;
  std::string m_path;
  uint64_t m_frameBytes = 0;
  int64_t m_moviPosition = 0;
  uint32_t m_moviSize = 0;
  int64_t m_fileSize = 0;
  std::vector<uint32_t> m_offsets;
  std::vector<uint32_t> m_frameSizes;
  HFourCC m_code;
  HFourCC m_chunkId;
  std::unique_ptr<HAviCodec> m_codec;
  int32_t m_framesRead = 0;
  int32_t m_error = kNone;
};
