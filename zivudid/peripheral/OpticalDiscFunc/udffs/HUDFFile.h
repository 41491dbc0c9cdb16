#pragma once
// The medium back end of UDF discs: every call of the file layer on a drive
// whose disc holds a mounted UDF volume goes through the UDF writer under
// one lock; UDF result codes become the file layer's error numbers.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/peripheral/OpticalDiscFunc/udffs/HUdfVolume.h"
#include "zivudid/peripheral/file/HMediumFile.h"

// The file-layer error number of a UDF result code.
int32_t UdfErrorToFileError(int32_t code);

class HUDFFile : public HMediumFile {
 public:
  HUDFFile() = default;
  ~HUDFFile() override;

  bool Mount(const char* path) override;
  bool Unmount(const char* path) override;
  bool GetAvailableSpace(const char* path, uint32_t& kilobytes) override;
  bool GetTotalSpace(const char* path, uint32_t& kilobytes) override;
  bool MakeDir(const char* path) override;
  bool RemoveDir(const char* path) override;
  bool FindFirst(const char* pattern, HFindRecord& record) override;
  bool FindNext(HFindRecord& record) override;
  bool FindClose() override;
  bool Open(const char* path, uint32_t mode) override;
  bool Close() override;
  bool Rename(const char* oldPath, const char* newPath) override;
  // The volume reaches the disc only when it is written back, and both
  // steps run under the volume's lock, so nobody sees the target missing.
  bool Replace(const char* fromPath, const char* toPath) override;
  bool DeleteFile(const char* path) override;
  bool Remove(const char* path) override;
  int64_t GetSize() override;
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, int32_t whence) override;
  int64_t SeekToBegin() override { return Seek(0, 0); }
  int64_t SeekToEnd() override { return Seek(0, 2); }
  bool SetLength(int64_t) override { return Unsupported(); }
  bool Flush() override { return true; }
  bool SetAttributes(const char*, int32_t) override { return Unsupported(); }
  bool GetAttributes(const char*, int32_t&) override { return Unsupported(); }
  bool CheckName(const char* name) override;
  bool IsFileExist(const char* path) override;
  bool IsDirectory(const char* path) override;

  // Volume-level operations of the disc status service.
  static bool MountVolume(char letter);
  static bool UnmountVolume(char letter);
  static bool MakeFileSystem(char letter, const char* label, uint16_t revision);
  static bool GetVolumeLabel(char letter, std::string& label);
  static bool IsMounted(char letter);
  static int32_t LastVolumeError();

 private:
  bool Unsupported() {
    m_error = FILE_ERR_UNSUPPORTED;
    return false;
  }
  // Whether the path names an existing file (or folder).
  bool Test(const char* path, bool directory);
  bool Result(int32_t code) {
    m_error = UdfErrorToFileError(code);
    return code == 0;
  }
  HUdfOpenFile* m_file = nullptr;
  char m_fileDrive = 0;
  uint64_t m_position = 0;
  std::vector<HFindRecord> m_listing;
  size_t m_next = 0;
};

HMediumFile* CreateUdfMediumFile();
