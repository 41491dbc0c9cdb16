#pragma once
// The back end of one open file, directory search or path operation, made
// for a drive letter by the drive table according to the drive's file system.
#include <cstdint>
#include <string>

#include "zivudid/peripheral/file/HFileError.h"

// One entry found by a directory search.
struct HFindRecord {
  char name[256] = {};
  char shortName[9] = {};
  char ext[4] = {};
  uint8_t attribute = 0;
  uint16_t time = 0;  // DOS: hour << 11 | minute << 5
  uint16_t date = 0;  // DOS: (year - 1980) << 9 | month << 5 | day
  uint32_t size = 0;
};

class HMediumFile {
 public:
  HMediumFile() = default;
  virtual ~HMediumFile() = default;
  HMediumFile(const HMediumFile&) = delete;
  HMediumFile& operator=(const HMediumFile&) = delete;

  virtual bool Mount(const char* path) { return true; }
  virtual bool Unmount(const char* path) { return true; }
  virtual bool Ignored(int32_t) { return true; }
  virtual bool GetAvailableSpace(const char* path, uint32_t& kilobytes) = 0;
  virtual bool GetTotalSpace(const char* path, uint32_t& kilobytes) = 0;
  virtual bool MakeDir(const char* path) = 0;
  virtual bool RemoveDir(const char* path) = 0;
  virtual bool FindFirst(const char* pattern, HFindRecord& record) = 0;
  virtual bool FindNext(HFindRecord& record) = 0;
  virtual bool FindClose() = 0;
  virtual bool PathOperation(const char* path, int32_t, int32_t) {
    m_error = FILE_ERR_UNSUPPORTED;
    return false;
  }
  virtual bool Open(const char* path, uint32_t mode) = 0;
  virtual bool Close() = 0;
  virtual bool Rename(const char* oldPath, const char* newPath) = 0;
  virtual bool DeleteFile(const char* path) = 0;
  virtual bool Remove(const char* path) { return false; }
  virtual int64_t GetSize() = 0;
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  virtual int32_t Write(const void* buffer, int32_t count) = 0;
  virtual int64_t Seek(int64_t offset, int32_t whence) = 0;
  virtual int64_t SeekToBegin() = 0;
  virtual int64_t SeekToEnd() = 0;
  virtual bool SetLength(int64_t length) = 0;
  virtual bool Flush() = 0;
  virtual bool SetAttributes(const char* path, int32_t bits) = 0;
  virtual bool GetAttributes(const char* path, int32_t& bits) = 0;
  virtual bool CheckName(const char* name) = 0;
  virtual bool IsFileExist(const char* path) = 0;
  virtual bool IsDirectory(const char* path) = 0;
  // Puts a file in place of another in one step (the target may exist).
  virtual bool Replace(const char* fromPath, const char* toPath) {
    m_error = FILE_ERR_UNSUPPORTED;
    return false;
  }
  // Whether two paths name the same file (device and inode on the host).
  virtual bool IsSameFile(const char* pathA, const char* pathB) { return false; }
  // Takes (or lets go of) an exclusive lock on the open file that other
  // processes writing the same file take too; waits for it. Media that
  // nobody else can write answer true.
  virtual bool LockOpenFile(bool lock) { return true; }
  // Whether the open file is still the one the path names (another writer
  // may have put a new file in its place).
  virtual bool IsOpenFileAt(const char* path) { return true; }
  virtual int32_t Reserved1() { return 0; }
  virtual int32_t Reserved2() { return 0; }

  int32_t GetError() const { return m_error; }
  const char* GetPath() const { return m_path.empty() ? nullptr : m_path.c_str(); }

 protected:
  std::string m_path;
  int32_t m_error = FILE_ERR_NONE;
  int m_handle = -1;
};
