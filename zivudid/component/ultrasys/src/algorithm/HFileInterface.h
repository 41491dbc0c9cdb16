#pragma once
// The engine's abstract file and the fixed sizes of the cine frame records.
// The application makes the file objects (through the image factory) over
// its file layer and installs the one cine data interface.
#include <cstddef>
#include <cstdint>
#include <vector>

// File-layer result for "no error".
constexpr int32_t IMG_FILE_NO_ERROR = 60;
// Open modes the engine uses: read an existing file, read-write an existing
// file, read-write created when missing.
constexpr uint32_t IMG_FILE_READ = 0;
constexpr uint32_t IMG_FILE_READ_WRITE = 2;
constexpr uint32_t IMG_FILE_READ_WRITE_CREATE = 258;

class HFileInterface {
 public:
  virtual ~HFileInterface() = default;
  virtual bool Open(const char* path, uint32_t mode) { return false; }
  virtual bool Close() { return false; }
  virtual int64_t GetSize() { return 0; }
  virtual const char* GetOpenPath() = 0;
  virtual int32_t Read(void* buffer, int32_t length) { return 0; }
  virtual int32_t Write(const void* buffer, int32_t length) { return 0; }
  // origin 0 begin, 1 current, 2 end; the new position, -1 on error.
  virtual int64_t Seek(int64_t offset, int32_t origin) { return 0; }
  virtual int64_t Tell() { return 0; }
  virtual int64_t SeekToEnd() { return 0; }
  // Cuts (or extends) the open file to length bytes.
  virtual bool SetLength(int64_t length) { return false; }
  virtual int32_t GetError() { return 0; }
  virtual bool IsFileExist(const char* path) { return false; }
  virtual bool DeleteFile(const char* path) { return false; }
  virtual bool IsDirectory(const char* path) { return false; }
  virtual bool RemoveDir(const char* path) { return false; }
  virtual bool Rename(const char* oldPath, const char* newPath) { return false; }
};

// A read-only file over bytes held in memory (a cine file that was read or
// received whole).
class HByteFile : public HFileInterface {
 public:
  HByteFile(const uint8_t* data, size_t size, bool opens = true);
  bool Open(const char* path, uint32_t mode) override { return m_opens && mode == IMG_FILE_READ; }
  bool Close() override { return true; }
  int64_t GetSize() override { return static_cast<int64_t>(m_bytes.size()); }
  const char* GetOpenPath() override { return m_opens ? "memory" : nullptr; }
  int32_t Read(void* buffer, int32_t length) override;
  int64_t Seek(int64_t offset, int32_t origin) override;
  int64_t Tell() override { return m_pos; }

 private:
  std::vector<uint8_t> m_bytes;
  bool m_opens;
  int64_t m_pos = 0;
};

class HCineDataInterface {
 public:
  virtual ~HCineDataInterface() = default;
  virtual int32_t GetFrameHeaderSize() = 0;
  // The first 32-bit value of a frame header.
  virtual int32_t GetHeaderValue(const void* frameHeader) = 0;
  virtual int32_t GetZivudidFrameSize() = 0;
  virtual int32_t GetMFrameSize(bool withHeader) = 0;
  virtual int32_t GetAmFrameSize() = 0;
  virtual int32_t GetEcgFrameSize() = 0;
};

// The engine-wide cine data interface (installed by the image factory).
HCineDataInterface* GetCineDataInterface();
void SetCineDataInterface(HCineDataInterface* cineData);
