#pragma once
// The streams the preset framework reads and writes its files through: a file
// with a large read-ahead and write-behind buffer, or a block of memory. A
// stream is opened for reading or for writing, never both.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/peripheral/file/HFile.h"

enum HIOBufferState : int32_t { IOB_GOOD = 0, IOB_NO_MEMORY = 1, IOB_OPEN_FAILED = 2, IOB_WRONG_DIRECTION = 3 };
enum HIOBufferMode : int32_t { IOB_WRITE = 0, IOB_READ = 1 };

class HIOBuffer {
 public:
  explicit HIOBuffer(int32_t mode) : m_mode(mode) {}
  virtual ~HIOBuffer() = default;
  HIOBuffer(const HIOBuffer&) = delete;
  HIOBuffer& operator=(const HIOBuffer&) = delete;

  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual int32_t Remaining() = 0;
  virtual int64_t Tell() = 0;
  // whence 0 from the start, anything else from the current position.
  virtual bool Seek(int64_t offset, int32_t whence) = 0;
  virtual bool AtEnd() = 0;
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  virtual int32_t Write(const void* buffer, int32_t count) = 0;

  int32_t GetMode() const { return m_mode; }
  uint32_t GetSize() const { return m_size; }
  bool IsOk() const { return m_ok; }
  int32_t GetLastFileError() const { return m_lastFileError; }
  int32_t GetState() const { return m_state; }

 protected:
  int32_t m_mode;
  uint32_t m_size = 0;
  bool m_ok = true;
  int32_t m_lastFileError = FILE_ERR_NONE;
  int32_t m_state = IOB_GOOD;
};

class HFileBuffer : public HIOBuffer {
 public:
  static constexpr uint32_t kDefaultBufferSize = 0x80000;

  HFileBuffer(const char* path, int32_t mode);
  ~HFileBuffer() override;

  bool Open() override;
  void Close() override;
  int32_t Remaining() override;
  int64_t Tell() override;
  bool Seek(int64_t offset, int32_t whence) override;
  bool AtEnd() override { return Tell() >= static_cast<int64_t>(m_size); }
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;

  virtual bool RawSeek(int64_t offset, int32_t whence, int32_t = 0);
  virtual bool BufferedSeek(int64_t offset, int32_t whence, int32_t = 0);
  virtual int32_t RawRead(void* buffer, int32_t count, int32_t = 0);
  virtual int32_t RawWrite(const void* buffer, int32_t count, int32_t = 0);

  // Tests: how many reads and writes reached the file.
  int32_t GetRawReads() const { return m_rawReads; }
  int32_t GetRawWrites() const { return m_rawWrites; }
  // Tests: a smaller buffer (before Open).
  void SetBufferSize(uint32_t size) { m_bufferSize = size; }
  const std::string& GetPath() const { return m_path; }

 private:
  bool LoadChunk(uint32_t chunk);

  std::unique_ptr<HFile> m_file;
  std::string m_path;
  uint32_t m_valid = 0;
  uint32_t m_cursor = 0;
  // Left uninitialised: a read fills what it uses, and zeroing half a
  // megabyte at every open of a small preset file was most of its cost.
  std::unique_ptr<uint8_t[]> m_buffer;
  uint32_t m_bufferSize = kDefaultBufferSize;
  uint32_t m_chunk = 0;
  int32_t m_rawReads = 0;
  int32_t m_rawWrites = 0;
};

class HMemBuffer : public HIOBuffer {
 public:
  HMemBuffer(int32_t mode, uint32_t size);
  HMemBuffer(int32_t mode, void* block, uint32_t size);
  ~HMemBuffer() override;

  bool Open() override { return true; }
  void Close() override;
  int32_t Remaining() override;
  int64_t Tell() override { return m_position; }
  bool Seek(int64_t offset, int32_t whence) override;
  bool AtEnd() override;
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;

  const uint8_t* GetData() const { return m_block; }
  uint32_t GetDataSize() const { return m_end; }

 private:
  uint32_t m_end = 0;
  uint32_t m_position = 0;
  uint8_t* m_block = nullptr;
  bool m_owned = false;
};
