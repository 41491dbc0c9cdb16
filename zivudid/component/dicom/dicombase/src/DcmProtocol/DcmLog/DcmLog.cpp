#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmLog.h"

#include <cstring>
#include <string>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"

DcmLog::~DcmLog() {
  m_lock = nullptr;
  m_file = nullptr;
  m_handle = nullptr;
}

void DcmLog::Init() {
  if (m_lock) {
    DCM_ASSERT(false);
  } else {
    IDcmPALFactory* f = DcmPALFactory();
    if (f) {
      m_lock = f->CreateCriticalSection();
      m_file = f->CreateFile();
    }
    DCM_ASSERT(m_file);
  }
  m_initialised = 1;
}

bool DcmLog::Open(const char* path, int32_t overwrite) {
  DCM_ASSERT(0 != path);
  if (!path) return false;
  DCM_ASSERT(strlen(path) > 3);
  if (std::strlen(path) <= 3) return false;
  if (!m_lock) return false;
  m_lock->Enter();
  if (!m_file) {
    m_lock->Leave();
    return false;
  }
  // Folders below the drive ("X:\" is skipped); stop at the first that cannot be made.
  size_t len = std::strlen(path);
  for (size_t i = 3; i < len; ++i) {
    if (path[i] != '\\') continue;
    std::string prefix(path, i);
    if (!m_file->IsDirectory(prefix.c_str()) && !m_file->MakeDirectory(prefix.c_str())) break;
  }
  if (m_handle) {
    m_file->Close(m_handle);
    m_handle = nullptr;
  }
  bool exists = m_file->FileExists(path);
  m_handle = m_file->Open(path, (exists && overwrite != 1) ? "a+" : "w+");
  bool ok = false;
  if (m_handle) {
    static const char kVersion[] = "DICOM Version : 1.0 \n";
    int32_t n = 0;
    m_file->Write(m_handle, kVersion, static_cast<int32_t>(sizeof(kVersion) - 1), &n);
    m_file->Flush(m_handle);
    ok = true;
  }
  m_lock->Leave();
  return ok;
}

void DcmLog::Write(const char* text) {
  DCM_ASSERT(0 != text);
  if (!text || !m_lock) return;
  m_lock->Enter();
  if (m_file && m_handle) {
    int32_t n = 0;
    m_file->Write(m_handle, text, static_cast<int32_t>(std::strlen(text)), &n);
    m_file->Flush(m_handle);
  }
  m_lock->Leave();
}

void DcmLog::Close() {
  if (!m_lock) return;
  m_lock->Enter();
  if (m_handle && m_file) m_file->Close(m_handle);
  m_handle = nullptr;
  m_initialised = 0;
  m_lock->Leave();
}

void DcmLog::Release() {
  if (!m_lock) return;
  IDcmPALFactory* f = IDcmPALFactory::m_spPALFactory;
  m_lock->Enter();
  if (m_handle && m_file) m_file->Close(m_handle);
  m_handle = nullptr;
  if (m_file && f) f->ReleaseFile(m_file);
  m_file = nullptr;
  m_initialised = 0;
  m_lock->Leave();
  if (f) f->ReleaseCriticalSection(m_lock);
  m_lock = nullptr;
}
