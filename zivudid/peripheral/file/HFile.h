#pragma once
// The file handle the rest of the system reads and writes files through.
// Paths keep the system's drive-letter form; the host mapping is HHostPath.
#include <cstdint>
#include <string>

enum HFileError : int32_t {
  FILE_ERR_NOT_OPEN = 3,
  FILE_ERR_NO_DRIVE = 4,
  FILE_ERR_PATH_TOO_LONG = 17,
  FILE_ERR_BAD_NAME = 18,
  FILE_ERR_ALREADY_OPEN = 37,
  FILE_ERR_BAD_ARGUMENT = 46,
  FILE_ERR_NONE = 60,
};

class HFile {
 public:
  enum Mode : uint32_t {
    MODE_READ = 0,
    MODE_CREATE_WRITE = 257,
    MODE_READ_WRITE = 258,
    MODE_CREATE_TRUNCATE = 769,
  };

  HFile() = default;
  virtual ~HFile();
  HFile(const HFile&) = delete;
  HFile& operator=(const HFile&) = delete;

  bool Open(const char* path, uint32_t mode);
  bool Close();
  int64_t GetSize();
  int32_t Read(void* buffer, int32_t count);
  int32_t Write(const void* buffer, int32_t count);
  int64_t Seek(int64_t offset, int32_t origin);
  int64_t SeekToBegin() { return Seek(0, 0); }
  int64_t SeekToEnd() { return Seek(0, 2); }
  int32_t GetError() const { return m_error; }
  bool IsOpen() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
  bool m_writable = false;
  int32_t m_error = FILE_ERR_NONE;
};
