#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALErr.h"

#include <sys/time.h>

#include <cstdlib>
#include <ctime>

#include "pal/HPALFactory.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"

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

bool MyDcmToolkit::SaveJpeg(int32_t, int32_t, int32_t bitsPerPixel, uint8_t*, const char*) {
  if (bitsPerPixel != 8 && bitsPerPixel != 24) return false;
  return false;
}

uint64_t MyDcmTest::GetThreadId(const char*) { return HOperationSystem::CurrentThreadId(); }
