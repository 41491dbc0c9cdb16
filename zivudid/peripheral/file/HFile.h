#pragma once
// The file handle the rest of the system reads and writes files through.
// Paths keep the system's drive-letter form; the drive table gives each open
// file a medium back end for its drive, which does the work.
#include <cstdint>
#include <memory>
#include <string>

#include "zivudid/peripheral/file/HFileError.h"

class HMediumFile;

class HFile {
 public:
  // Open-mode word: bits 0-1 access, bit 3 append, bits 8-9 disposition.
  enum Mode : uint32_t {
    MODE_READ = 0,
    MODE_WRITE = 1,
    MODE_READ_WRITE_EXISTING = 2,
    MODE_APPEND = 8,
    MODE_OPEN_ALWAYS = 0x100,
    MODE_TRUNCATE_EXISTING = 0x200,
    MODE_CREATE_ALWAYS = 0x300,
    MODE_CREATE_WRITE = 0x101,
    MODE_READ_WRITE = 0x102,
    MODE_CREATE_TRUNCATE = 0x301,
    MODE_CREATE_READ_WRITE = 0x302,
  };

  HFile();
  HFile(int32_t, int32_t) : HFile() {}
  virtual ~HFile();
  HFile(const HFile&) = delete;
  HFile& operator=(const HFile&) = delete;

  bool Open(const char* path, uint32_t mode);
  bool Close();
  int64_t GetSize();
  int32_t Read(void* buffer, int32_t count);
  int32_t Write(const void* buffer, int32_t count);
  int64_t Seek(int64_t offset, int32_t origin);
  int64_t SeekToBegin();
  int64_t SeekToEnd();
  bool SetLength(int64_t length);
  bool Flush();
  // An exclusive lock on the open file between processes that write it
  // (waits for it), and letting go of it.
  bool Lock() { return SetLock(true); }
  bool Unlock() { return SetLock(false); }
  // Whether the open file is still the one the path names.
  bool IsAt(const char* path);
  const char* GetPath();
  int32_t GetError() const { return m_error; }
  bool IsOpen() const { return m_medium != nullptr; }

 private:
  bool SetLock(bool lock);

  std::unique_ptr<HMediumFile> m_medium;
  bool m_writable = false;
  int32_t m_error = FILE_ERR_NONE;
};
