#pragma once
// The process-wide last platform error of the DICOM library.
#include <cstdint>
#include <string>

#include "pal/HLock.h"
#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"

class MyDcmPALErr : public IDcmPALErr {
 public:
  // Made on first use; lives until the program ends.
  static MyDcmPALErr& Instance();

  int32_t GetLastError() override;
  bool SetLastError(int32_t code) override;

 private:
  MyDcmPALErr() = default;
  HOperationSystem::HLock m_lock;
  int32_t m_code = 0;
};

// The user's message for a failed file operation by the operating system's
// error code (the disc full, the file there, the target write-protected, the
// file in use, the disk full), in the interface's language; none for any
// other code, for which the caller has its general texts.
const char* GetFileErrorText(int32_t osCode);
// The operating system's code of a file layer error; 0 when it has none.
int32_t OsFileErrorCode(int32_t fileError);
// What a platform file object keeps as the text of its last error: the
// message of the error when it has one, else the library's general
// "PAL_FILE_ERROR".
std::string PalFileErrorText(int32_t fileError);

// A lock the holding thread may take again.
class MyDcmCriticalSection : public IDcmCriticalSection {
 public:
  void Enter() override { m_lock.Lock(); }
  void Leave() override { m_lock.Unlock(); }

 private:
  HOperationSystem::HLock m_lock;
};

// Buffers on the same heap as the library's element values.
class MyDcmMemoryHandle : public IDcmMemoryHandle {
 public:
  void* Alloc(uint32_t length) override;
  void Free(void* buffer) override;
};

class MyDcmToolkit : public IDcmPALToolkit {
 public:
  DcmTimeRecord* GetLocalTime(DcmTimeRecord* time) override;
  // Writes 8-bit grey or 24-bit red-green-blue pixels (the latter turned to
  // blue-green-red in place) as a JPEG picture file; other depths: false.
  bool SaveJpeg(int32_t width, int32_t height, int32_t bitsPerPixel, uint8_t* pixels, const char* path) override;
};

class MyDcmTest : public IDcmTest {
 public:
  uint64_t ThreadStarted(const char* threadName) override;
};
