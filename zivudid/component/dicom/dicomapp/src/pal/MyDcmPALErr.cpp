#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALErr.h"

#include <sys/time.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>

#include "pal/HPALFactory.h"
#include "pal/HTask.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/framework/Picture/others/src/Jpeg/HJpegCodec.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"
#include "zivudid/peripheral/file/HFileError.h"

MyDcmPALErr& MyDcmPALErr::Instance() {
  static MyDcmPALErr* instance = new MyDcmPALErr();
  return *instance;
}

int32_t MyDcmPALErr::GetLastError() {
  HOperationSystem::HLockGuard g(m_lock);
  return m_code;
}

bool MyDcmPALErr::SetLastError(int32_t code) {
  HOperationSystem::HLockGuard g(m_lock);
  m_code = code;
  return true;
}

const char* GetFileErrorText(int32_t osCode) {
  // Searched in this order; the texts are the translation keys as they
  // stand (the write-protection one included).
  static const struct {
    int32_t code;
    const char* text;
  } kTexts[] = {
      {112, "Operation failed. No enough space. Please clean the disk and retry."},
      {80, "The file exists."},
      {19, "Destination is write-protecte"},
      {32, "The process cannot access the file because it is being used by another process."},
      {39, "The disk is full."},
  };
  for (const auto& t : kTexts)
    if (t.code == osCode) return Translate(t.text);
  return nullptr;
}

int32_t OsFileErrorCode(int32_t fileError) {
  switch (fileError) {
    case FILE_ERR_NO_SPACE: return 112;
    case FILE_ERR_EXISTS: return 80;
    case FILE_ERR_WRITE_PROTECT:
    case FILE_ERR_READ_ONLY: return 19;
    default: return 0;
  }
}

std::string PalFileErrorText(int32_t fileError) {
  const char* text = GetFileErrorText(OsFileErrorCode(fileError));
  return text ? text : "PAL_FILE_ERROR";
}

void* MyDcmMemoryHandle::Alloc(uint32_t length) {
  DCM_ASSERT(length > 0);
  if (length == 0) return nullptr;
  void* p = std::malloc(length);
  DCM_ASSERT(p);
  return p;
}

void MyDcmMemoryHandle::Free(void* buffer) {
  DCM_ASSERT(buffer);
  std::free(buffer);
}

DcmTimeRecord* MyDcmToolkit::GetLocalTime(DcmTimeRecord* time) {
  if (!time) return nullptr;
  *time = DcmTimeRecord();
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  struct tm local;
  time_t secs = tv.tv_sec;
  localtime_r(&secs, &local);
  time->year = static_cast<uint16_t>(local.tm_year + 1900);
  time->month = static_cast<uint16_t>(local.tm_mon + 1);
  time->day = static_cast<uint16_t>(local.tm_mday);
  time->hour = static_cast<uint16_t>(local.tm_hour);
  time->minute = static_cast<uint16_t>(local.tm_min);
  time->second = static_cast<uint16_t>(local.tm_sec);
  time->million_second = static_cast<uint16_t>(tv.tv_usec / 1000);
  return time;
}

bool MyDcmToolkit::SaveJpeg(int32_t width, int32_t height, int32_t bitsPerPixel, uint8_t* pixels, const char* path) {
  if (bitsPerPixel != 8 && bitsPerPixel != 24) return false;
  if (!pixels || !path || width <= 0 || height <= 0) return false;
  HJpgFile jpg;
  if (bitsPerPixel == 24) {
    // The picture file takes blue-green-red pixels; the caller's buffer is
    // turned around in place rather than copied.
    SwapRedBlue(pixels, width, height);
    if (!jpg.SetPixels(width, height, 24, pixels)) return false;
  } else {
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::unique_ptr<uint8_t[]> wide(new (std::nothrow) uint8_t[count * 3]);
    if (!wide) return false;
    for (size_t i = 0; i < count; ++i) wide[3 * i] = wide[3 * i + 1] = wide[3 * i + 2] = pixels[i];
    if (!jpg.SetPixels(width, height, 24, wide.get())) return false;
  }
  return jpg.Save(path);
}

uint64_t MyDcmTest::ThreadStarted(const char* threadName) {
  if (threadName) HOperationSystem::NameCurrentThread(HOperationSystem::ThreadNameOfType(threadName).c_str());
  return HOperationSystem::CurrentThreadId();
}
