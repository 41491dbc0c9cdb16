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

// The code of the last error any part of the DICOM library met, for the
// application to ask after a failure. It keeps codes only between Init and
// Uninit (the framework's own start and end); outside them stores are
// ignored and the code reads 0. The code is never cleared, only replaced.
class DcmLastErrorRecord {
 public:
  static DcmLastErrorRecord& GetInstance();
  void Init();
  void Uninit();
  int32_t GetErrorCode();
  // False without a lock (nothing stored).
  bool SetErrorCode(int32_t code);
  // Also writes "text : code " at level 1 while the code is held.
  bool SetErrorCodeWithLog(int32_t code, const char* text);

 private:
  DcmLastErrorRecord() = default;
  IDcmCriticalSection* m_lock = nullptr;
  int32_t m_errorCode = 0;
};
