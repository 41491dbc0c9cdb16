#pragma once
// The plain log file writer of the DICOM library. Several job threads may
// write to one log; Open, Write, Close and Release take the log's own lock.
#include <cstdint>

class IDcmCriticalSection;
class IDcmFile;

class DcmLog {
 public:
  DcmLog() = default;
  // Forgets lock, file object and handle without closing them (Release does).
  virtual ~DcmLog();
  DcmLog(const DcmLog&) = delete;
  DcmLog& operator=(const DcmLog&) = delete;

  // Opens the log file (drive-letter path), creating missing folders; appends
  // unless overwrite is 1. Writes the version line on success.
  virtual bool Open(const char* path, int32_t overwrite);
  // Creates the lock and the file object; must run before other threads use the log.
  virtual void Init();
  virtual void Release();
  virtual void Close();

  // Appends the text unchanged and flushes.
  void Write(const char* text);
  bool IsInitialised() const { return m_initialised != 0; }

 protected:
  uint8_t m_initialised = 0;
  IDcmCriticalSection* m_lock = nullptr;
  void* m_handle = nullptr;
  IDcmFile* m_file = nullptr;
};
