#pragma once
// The job framework's process-wide log (time-stamped lines, level mask) and
// its error recorder.
#include <cstdarg>
#include <cstdint>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmLog.h"

class IDcmCriticalSection;

class DcmFrameworkLog : public DcmLog {
 public:
  enum Level : uint32_t { LEVEL_ERROR = 1, LEVEL_TRACE = 2 };

  // Made on first use.
  static DcmFrameworkLog& Instance();

  void SetLevelMask(uint32_t mask) { m_levelMask = mask; }
  uint32_t GetLevelMask() const { return m_levelMask; }
  // One line "yyyymmdd-hh:mm:ss-mmm : " + message, written only when the log is
  // initialised and the level has a bit in the mask.
  void WriteLine(uint32_t level, const char* format, ...) __attribute__((format(printf, 3, 4)));

 private:
  DcmFrameworkLog() = default;
  uint32_t m_levelMask = LEVEL_ERROR | LEVEL_TRACE;
};

class DcmLastPALError {
 public:
  static DcmLastPALError& Instance();
  // Keeps the number and writes "text : number" at level 1; false without a lock.
  bool Record(int32_t platformError, const char* text);
  int32_t GetLastError();

 private:
  DcmLastPALError();
  IDcmCriticalSection* m_lock = nullptr;
  int32_t m_lastError = 0;
};
