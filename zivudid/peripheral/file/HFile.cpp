/*
 * Opens a drive-letter path on a new medium file from the drive table, then forwards each
 * operation to that medium. Holding a medium is what makes the handle open: Open sets it on
 * success, and Close or the destructor releases it. Calls on a closed handle fail, most of them
 * with FILE_ERR_NOT_OPEN, and m_error keeps the outcome for GetError.
 */
#include "zivudid/peripheral/file/HFile.h"

#include <cstring>

#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HMediumFile.h"
#include "zivudid/peripheral/file/HPathTool.h"

HFile::HFile() = default;

HFile::~HFile() {
  if (m_medium) Close();
}

bool HFile::Open(const char* path, uint32_t mode) {
  if (m_medium) {
    m_error = FILE_ERR_ALREADY_OPEN;
    return false;
  }
  if (!path || !*path) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  std::unique_ptr<HMediumFile> medium(HDrvSymbol::Instance().CreateMediumFile(path[0]));
  if (!medium) {
    m_error = FILE_ERR_NO_DRIVE;
    return false;
  }
  // This check has to come before the name is taken out: it ensures that the file name part fits
  // the fixed buffer below.
  if (std::strlen(path) > static_cast<size_t>(kMaxFilePath)) {
    m_error = FILE_ERR_PATH_TOO_LONG;
    return false;
  }
  char name[kMaxFilePath + 1];
  HPathTool::GetFileNamePart(path, name);
  HPathTool::StripSuffix(name, name);
  if (!medium->CheckName(name)) {
    m_error = FILE_ERR_BAD_NAME;
    return false;
  }
  m_writable = (mode & 3) != 0;
  // The medium stays local until it has opened. On failure it is destroyed on return, so the
  // handle stays closed and Open can be tried again.
  if (!medium->Open(path, mode)) {
    m_error = medium->GetError();
    // A failing back end never leaves the success code behind.
    if (m_error == FILE_ERR_NONE) m_error = FILE_ERR_OPEN_FAILED;
    m_writable = false;
    return false;
  }
  m_medium = std::move(medium);
  m_error = FILE_ERR_NONE;
  return true;
}

// The medium is released even when its own Close fails, so the handle is closed either way and a
// second call gives FILE_ERR_NOT_OPEN.
bool HFile::Close() {
  if (!m_medium) {
    m_error = FILE_ERR_NOT_OPEN;
    return false;
  }
  bool ok = m_medium->Close();
  // The code must be fetched before the reset, which destroys the medium holding it.
  m_error = ok ? FILE_ERR_NONE : m_medium->GetError();
  m_medium.reset();
  m_writable = false;
  return ok;
}

int64_t HFile::GetSize() {
  if (!m_medium) {
    m_error = FILE_ERR_NOT_OPEN;
    return -1;
  }
  int64_t n = m_medium->GetSize();
  // A negative size means failure; an empty file gives 0 and FILE_ERR_NONE.
  m_error = n < 0 ? m_medium->GetError() : FILE_ERR_NONE;
  return n;
}

int32_t HFile::Read(void* buffer, int32_t count) {
  if (!m_medium) {
    m_error = FILE_ERR_NOT_OPEN;
    return -1;
  }
  // A count of 0 is allowed and goes on to the medium; a null buffer is refused even then.
  if (!buffer || count < 0) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return -1;
  }
  int32_t n = m_medium->Read(buffer, count);
  // The medium's code is taken whatever the count, so a caller can look at GetError after a short
  // read too.
  m_error = m_medium->GetError();
  return n;
}

int32_t HFile::Write(const void* buffer, int32_t count) {
  if (!m_medium) {
    m_error = FILE_ERR_NOT_OPEN;
    return -1;
  }
  if (!buffer || count < 0) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return -1;
  }
  int32_t n = m_medium->Write(buffer, count);
  m_error = m_medium->GetError();
  return n;
}

int64_t HFile::Seek(int64_t offset, int32_t origin) {
  if (!m_medium) {
    m_error = FILE_ERR_NOT_OPEN;
    return -1;
  }
  int64_t pos = m_medium->Seek(offset, origin);
  m_error = m_medium->GetError();
  return pos;
}

int64_t HFile::SeekToBegin() {
  if (!m_medium) {
    m_error = FILE_ERR_NOT_OPEN;
    return -1;
  }
  int64_t pos = m_medium->SeekToBegin();
  m_error = m_medium->GetError();
  return pos;
}

int64_t HFile::SeekToEnd() {
  if (!m_medium) {
    m_error = FILE_ERR_NOT_OPEN;
    return -1;
  }
  int64_t pos = m_medium->SeekToEnd();
  m_error = m_medium->GetError();
  return pos;
}

bool HFile::SetLength(int64_t length) {
  if (!m_medium) {
    m_error = FILE_ERR_NOT_OPEN;
    return false;
  }
  if (length < 0) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  bool ok = m_medium->SetLength(length);
  m_error = m_medium->GetError();
  return ok;
}

bool HFile::Flush() {
  if (!m_medium) {
    m_error = FILE_ERR_NOT_OPEN;
    return false;
  }
  bool ok = m_medium->Flush();
  m_error = m_medium->GetError();
  return ok;
}

bool HFile::SetLock(bool lock) {
  if (!m_medium) {
    m_error = FILE_ERR_NOT_OPEN;
    return false;
  }
  bool ok = m_medium->LockOpenFile(lock);
  // The medium's code is consulted only on failure, so a granted lock or unlock reads as
  // FILE_ERR_NONE.
  m_error = ok ? FILE_ERR_NONE : m_medium->GetError();
  return ok;
}

// A closed handle or null path gives false. m_error is not changed, so GetError still tells of the
// operation before.
bool HFile::IsAt(const char* path) { return m_medium && path && m_medium->IsOpenFileAt(path); }

const char* HFile::GetPath() {
  if (!m_medium) {
    m_error = FILE_ERR_NOT_OPEN;
    return nullptr;
  }
  m_error = FILE_ERR_NONE;
  // The pointer comes from the medium, which Close destroys; copy the text if it is needed after
  // that.
  return m_medium->GetPath();
}
