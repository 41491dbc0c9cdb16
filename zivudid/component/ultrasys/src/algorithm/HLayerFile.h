#pragma once
// The engine's file object over the program's file layer: paths keep their
// drive-letter form and reach the host through the drive table. The image
// factory hands these out; the saver and the cine files use them.
#include <cstdint>
#include <memory>

#include "zivudid/component/ultrasys/src/algorithm/HFileInterface.h"

class HFile;
class HFsObj;

class HFileInterfaceImp : public HFileInterface {
 public:
  HFileInterfaceImp(int32_t a, int32_t b);
  ~HFileInterfaceImp() override;
  bool Open(const char* path, uint32_t mode) override;
  bool Close() override;
  int64_t GetSize() override;
  const char* GetOpenPath() override;
  int32_t Read(void* buffer, int32_t length) override;
  int32_t Write(const void* buffer, int32_t length) override;
  int64_t Seek(int64_t offset, int32_t origin) override;
  int64_t Tell() override;
  int64_t SeekToEnd() override;
  bool SetLength(int64_t length) override;
  int32_t GetError() override;
  bool IsFileExist(const char* path) override;
  bool DeleteFile(const char* path) override;
  bool IsDirectory(const char* path) override;
  bool RemoveDir(const char* path) override;
  bool Rename(const char* oldPath, const char* newPath) override;

 private:
  HFile& File();
  HFsObj& Fs();
  std::unique_ptr<HFile> m_file;
  std::unique_ptr<HFsObj> m_fs;
  int32_t m_a, m_b;
};
