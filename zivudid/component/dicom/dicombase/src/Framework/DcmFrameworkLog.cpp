#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"

#include <cstdio>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"

DcmFrameworkLog& DcmFrameworkLog::Instance() {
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
  char line[1072];
  std::snprintf(line, sizeof(line), "%d%02d%02d-%02d:%02d:%02d-%03d : %s", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.million_second, message);
  Write(line);
}

DcmLastPALError::DcmLastPALError() {
  if (IDcmPALFactory* f = IDcmPALFactory::m_spPALFactory) m_lock = f->CreateCriticalSection();
}

DcmLastPALError& DcmLastPALError::Instance() {
  static DcmLastPALError* recorder = new DcmLastPALError();
  return *recorder;
}

bool DcmLastPALError::Record(int32_t platformError, const char* text) {
  if (!m_lock) return false;
  m_lock->Enter();
  m_lastError = platformError;
  m_lock->Leave();
  DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_ERROR, "%s : %d \n", text ? text : "", platformError);
  return true;
}

int32_t DcmLastPALError::GetLastError() {
  if (!m_lock) return m_lastError;
  m_lock->Enter();
  int32_t e = m_lastError;
  m_lock->Leave();
  return e;
}
