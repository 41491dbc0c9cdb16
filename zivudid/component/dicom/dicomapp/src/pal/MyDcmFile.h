#pragma once
// File and folder access of the DICOM library, over the program's file layer.
// Every failure keeps its message (or the general "PAL_FILE_ERROR") with the
// file layer's code and stores the code in the process-wide platform error
// object.
#include <string>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"

class MyDcmFile : public IDcmFile {
 public:
  MyDcmFile() = default;
  ~MyDcmFile() override = default;

  bool IsDirectory(const char* path) override;
  bool MakeDirectory(const char* path) override;
  bool RemoveDirectory(const char* path) override;
  bool FileExists(const char* path) override;
  bool CreateEmptyFile(const char* path) override;
  bool DeleteFile(const char* path) override;
  bool RenameNew(const char* fromPath, const char* toPath) override;
  void* FindFirst(const char* pattern, DcmFindData* entry) override;
  bool FindNext(void* search, DcmFindData* entry) override;
  bool FindClose(void* search) override;
  int64_t Tell(void* file) override;
  int64_t GetLength(void* file) override;
  void* Open(const char* path, const char* mode) override;
  bool Read(void* file, void* buffer, int32_t length, int32_t* count) override;
  bool Write(void* file, const void* buffer, int32_t length, int32_t* count) override;
  bool Seek(void* file, uint32_t offset, int32_t origin, int32_t direction) override;
  bool Close(void* file) override;
  bool Flush(void* file) override;
  void GetLastError(char* text, int32_t textSize, int32_t* code) override;

 private:
  void Record(int32_t code);
  std::string m_lastErrorText;
  int32_t m_lastErrorCode = 0;
};
