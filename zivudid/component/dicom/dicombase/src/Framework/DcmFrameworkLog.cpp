/*
 * Formats time-stamped log lines and keeps the last error code behind a lock made by the platform
 * factory. SetErrorCodeWithLog joins the two: it stores the code and logs it under the same lock.
 * Init has to run, with the factory in place, before a code can be stored, and Uninit gives the
 * lock back.
 */
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"

#include <cstdio>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"

DcmFrameworkLog& DcmFrameworkLog::Instance() {
  // Created on the heap and not deleted, so it can still be used while static objects are
  // destroyed at exit.
  static DcmFrameworkLog* log = new DcmFrameworkLog();
  return *log;
}

void DcmFrameworkLog::WriteLine(uint32_t level, const char* format, ...) {
  if (!IsInitialised() || !(level & m_levelMask) || !format) return;
  DcmTimeRecord t;
  if (IDcmPALFactory* f = IDcmPALFactory::m_spPALFactory) {
    if (IDcmPALToolkit* tk = f->CreateToolkit()) {
      tk->GetLocalTime(&t);
      f->ReleaseToolkit(tk);
    }
  }
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof(message), format, args);
  va_end(args);
  // Holds the longest message, 1023 characters, plus the usual 24 characters of time prefix;
  // vsnprintf cuts longer messages.
  char line[1072];
  std::snprintf(line, sizeof(line), "%d%02d%02d-%02d:%02d:%02d-%03d : %s", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.million_second, message);
  Write(line);
}

DcmLastErrorRecord& DcmLastErrorRecord::GetInstance() {
  static DcmLastErrorRecord* record = new DcmLastErrorRecord();
  return *record;
}

void DcmLastErrorRecord::Init() {
  if (!m_lock)
    if (IDcmPALFactory* f = IDcmPALFactory::m_spPALFactory) m_lock = f->CreateCriticalSection();
}

void DcmLastErrorRecord::Uninit() {
  if (!m_lock) return;
  if (IDcmPALFactory* f = IDcmPALFactory::m_spPALFactory) f->ReleaseCriticalSection(m_lock);
  m_lock = nullptr;
}

int32_t DcmLastErrorRecord::GetErrorCode() {
  if (!m_lock) return 0;
  m_lock->Enter();
  const int32_t code = m_errorCode;
  m_lock->Leave();
  return code;
}

bool DcmLastErrorRecord::SetErrorCode(int32_t code) {
  if (!m_lock) return false;
  m_lock->Enter();
  m_errorCode = code;
  m_lock->Leave();
  return true;
}

bool DcmLastErrorRecord::SetErrorCodeWithLog(int32_t code, const char* text) {
  if (!m_lock) return false;
  m_lock->Enter();
  m_errorCode = code;
  DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_ERROR, "%s : %d \n", text ? text : "", code);
  m_lock->Leave();
  return true;
}
