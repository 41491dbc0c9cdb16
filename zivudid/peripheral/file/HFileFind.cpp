/*
 * Searches folders and runs path-based file operations on medium files chosen by the drive letter.
 * HFileFind keeps one medium from a successful FindFirst until Close, while HFsObj creates a fresh
 * one for an operation and drops it afterwards. Failures of the medium pass through a fallback, so
 * they do not leave FILE_ERR_NONE in m_error. MakeParentFolders and WriteFileReplacing build on
 * these operations, the latter together with HSafeFile.
 */
#include "zivudid/peripheral/file/HFileFind.h"

#include <cassert>
#include <cstring>
#include <string>
#include <vector>

#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileText.h"
#include "zivudid/peripheral/file/HPathTool.h"
#include "zivudid/peripheral/file/HSafeFile.h"

// The owner must call Close before the object goes. A debug build stops on a search still open;
// otherwise the search is ended here.
HFileFind::~HFileFind() {
  assert(!m_medium && "!m_pMediumFile");
  if (m_medium) m_medium->FindClose();
}

bool HFileFind::FindFirst(const char* pattern, HFindRecord& record) {
  assert(!m_medium && "!m_pMediumFile");
  if (m_medium) Close();
  if (!pattern || !*pattern) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  std::unique_ptr<HMediumFile> medium(HDrvSymbol::Instance().CreateMediumFile(pattern[0]));
  if (!medium) {
    m_error = FILE_ERR_NO_DRIVE;
    return false;
  }
  if (!medium->FindFirst(pattern, record)) {
    // A medium may fail without setting a code; an unsuccessful first search then counts as
    // nothing found.
    m_error = medium->GetError() == FILE_ERR_NONE ? FILE_ERR_NOT_FOUND : medium->GetError();
    return false;
  }
  // Kept only after success, so a failed FindFirst needs no Close, and IsSearching is false after
  // it.
  m_medium = std::move(medium);
  m_error = FILE_ERR_NONE;
  return true;
}

// A false result, also at the end of the entries, leaves the search open: Close is still required.
bool HFileFind::FindNext(HFindRecord& record) {
  assert(m_medium && "m_pMediumFile");
  if (!m_medium) {
    m_error = FILE_ERR_NOT_OPEN;
    return false;
  }
  if (!m_medium->FindNext(record)) {
    m_error = m_medium->GetError() == FILE_ERR_NONE ? FILE_ERR_OPEN_FAILED : m_medium->GetError();
    return false;
  }
  m_error = FILE_ERR_NONE;
  return true;
}

// m_error is left alone, so the reason FindNext stopped can still be read afterwards.
void HFileFind::Close() {
  assert(m_medium && "m_pMediumFile");
  if (!m_medium) return;
  m_medium->FindClose();
  m_medium.reset();
}

// ---------------------------------------------------------------- HFsObj

HMediumFile* HFsObj::GetMediumForPath(const char* path, bool stripExtension) {
  // The shortest path accepted has one character after the root: "C:\a" has 4, while "C:\" has 3
  // and is refused. On success the caller owns the returned medium; on null, m_error holds the
  // reason.
  if (!path || std::strlen(path) < 4) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return nullptr;
  }
  if (StrLastChLocal(path) == '\\') {
    m_error = FILE_ERR_BAD_NAME;
    return nullptr;
  }
  // Must come before the name is copied into the fixed buffer below.
  if (std::strlen(path) > static_cast<size_t>(kMaxFilePath)) {
    m_error = FILE_ERR_PATH_TOO_LONG;
    return nullptr;
  }
  HMediumFile* medium = HDrvSymbol::Instance().CreateMediumFile(path[0]);
  if (!medium) {
    m_error = FILE_ERR_NO_DRIVE;
    return nullptr;
  }
  char name[kMaxFilePath + 1];
  HPathTool::GetFileNamePart(path, name);
  // The file operations here ask for this, the folder operations do not: a folder's name is
  // checked whole.
  if (stripExtension) HPathTool::StripSuffix(name, name);
  if (!medium->CheckName(name)) {
    // The raw pointer is still owned here, so a refused name has to free it.
    delete medium;
    m_error = FILE_ERR_BAD_NAME;
    return nullptr;
  }
  return medium;
}

namespace {
// The medium's code after an operation; a failure never reads as success.
int32_t ResultCode(bool ok, const HMediumFile& m, int32_t fallback) {
  if (ok) return FILE_ERR_NONE;
  return m.GetError() == FILE_ERR_NONE ? fallback : m.GetError();
}
}  // namespace

// Runs one path operation on the medium of the path's drive and records the
// error code it leaves (never success for a failure).
template <typename Op>
bool HFsObj::OnMedium(const char* path, bool stripExtension, int32_t fallback, Op op) {
  // A null medium means GetMediumForPath has already set m_error, so the early return keeps that
  // code. After op, the code has to be read while the medium is still alive.
  std::unique_ptr<HMediumFile> m(GetMediumForPath(path, stripExtension));
  if (!m) return false;
  bool ok = op(*m);
  m_error = ResultCode(ok, *m, fallback);
  return ok;
}

bool HFsObj::DeleteFile(const char* path) {
  return OnMedium(path, true, FILE_ERR_GENERAL, [&](HMediumFile& m) { return m.DeleteFile(path); });
}

bool HFsObj::IsFileExist(const char* path) {
  // False covers both a missing file and a path that could not be checked; GetError tells them
  // apart, for example FILE_ERR_NO_DRIVE.
  return OnMedium(path, true, FILE_ERR_NOT_FOUND, [&](HMediumFile& m) { return m.IsFileExist(path); });
}

bool HFsObj::MakeDir(const char* path) {
  return OnMedium(path, false, FILE_ERR_GENERAL, [&](HMediumFile& m) { return m.MakeDir(path); });
}

bool HFsObj::RemoveDir(const char* path) {
  return OnMedium(path, false, FILE_ERR_GENERAL, [&](HMediumFile& m) { return m.RemoveDir(path); });
}

bool HFsObj::IsDirectory(const char* path) {
  assert(path && path[0] != '\0' && "path && '\\0' != path[0]");
  if (!path || !*path) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  // Roots cannot go through OnMedium, which refuses fewer than 4 characters, so the drive table
  // answers for them. "C:" and "C:\" are folders while C: is mounted; other short texts give
  // FILE_ERR_BAD_NAME.
  if (std::strlen(path) <= 3) {
    if (IsMountedDriveRoot(path)) {
      m_error = FILE_ERR_NONE;
      return true;
    }
    m_error = FILE_ERR_BAD_NAME;
    return false;
  }
  return OnMedium(path, false, FILE_ERR_NOT_FOUND, [&](HMediumFile& m) { return m.IsDirectory(path); });
}

bool HFsObj::GetAttributes(const char* fileName, int32_t& bits) {
  // Cleared first, so the early returns leave 0 rather than the caller's old value.
  bits = 0;
  if (!fileName || std::strlen(fileName) < 4) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  if (StrLastChLocal(fileName) == '\\') {
    m_error = FILE_ERR_BAD_NAME;
    return false;
  }
  std::unique_ptr<HMediumFile> m(HDrvSymbol::Instance().CreateMediumFile(fileName[0]));
  if (!m) {
    m_error = FILE_ERR_NO_DRIVE;
    return false;
  }
  bool ok = m->GetAttributes(fileName, bits);
  m_error = ResultCode(ok, *m, FILE_ERR_NOT_FOUND);
  return ok;
}

bool HFsObj::SetAttributes(const char* fileName, int32_t bits) {
  if (!fileName || std::strlen(fileName) < 4) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  if (StrLastChLocal(fileName) == '\\') {
    m_error = FILE_ERR_BAD_NAME;
    return false;
  }
  std::unique_ptr<HMediumFile> m(HDrvSymbol::Instance().CreateMediumFile(fileName[0]));
  if (!m) {
    m_error = FILE_ERR_NO_DRIVE;
    return false;
  }
  bool ok = m->SetAttributes(fileName, bits);
  m_error = ResultCode(ok, *m, FILE_ERR_GENERAL);
  return ok;
}

bool HFsObj::Rename(const char* oldName, const char* newName) {
  // One medium does the whole rename, so both names must start with the same character. The
  // comparison is exact: "c:\a" to "C:\b" is refused.
  if (!oldName || !newName || std::strlen(oldName) < 4 || std::strlen(newName) < 4 || *oldName != *newName) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  if (StrLastChLocal(oldName) == '\\' || StrLastChLocal(newName) == '\\') {
    m_error = FILE_ERR_BAD_NAME;
    return false;
  }
  // Equal names succeed without asking the medium, so this does not show that the file exists.
  // Names differing only in case go on to the medium.
  if (std::strcmp(oldName, newName) == 0) {
    m_error = FILE_ERR_NONE;
    return true;
  }
  std::unique_ptr<HMediumFile> m(HDrvSymbol::Instance().CreateMediumFile(oldName[0]));
  if (!m) {
    m_error = FILE_ERR_NO_DRIVE;
    return false;
  }
  bool ok = m->Rename(oldName, newName);
  m_error = ResultCode(ok, *m, FILE_ERR_GENERAL);
  return ok;
}

bool HFsObj::CheckName(const char* path, const char* name) {
  if (!path || !*path) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  std::unique_ptr<HMediumFile> m(HDrvSymbol::Instance().CreateMediumFile(path[0]));
  if (!m) {
    m_error = FILE_ERR_NO_DRIVE;
    return false;
  }
  // The verdict on the name is in the return value alone; m_error is set just for a missing path
  // or drive.
  return m->CheckName(name);
}

bool HFsObj::GetDiskFreeSpace(const char* path, uint32_t& kilobytes) {
  kilobytes = 0;
  // Only the first character picks the medium, so a bare root such as "C:\" is accepted here,
  // unlike in the operations on files. Null and empty paths end as FILE_ERR_NO_DRIVE.
  std::unique_ptr<HMediumFile> m(path && *path ? HDrvSymbol::Instance().CreateMediumFile(path[0]) : nullptr);
  if (!m) {
    m_error = FILE_ERR_NO_DRIVE;
    return false;
  }
  bool ok = m->GetAvailableSpace(path, kilobytes);
  m_error = ResultCode(ok, *m, FILE_ERR_GENERAL);
  return ok;
}

bool HFsObj::GetDiskTotalSpace(const char* path, uint32_t& kilobytes) {
  kilobytes = 0;
  std::unique_ptr<HMediumFile> m(path && *path ? HDrvSymbol::Instance().CreateMediumFile(path[0]) : nullptr);
  if (!m) {
    m_error = FILE_ERR_NO_DRIVE;
    return false;
  }
  bool ok = m->GetTotalSpace(path, kilobytes);
  m_error = ResultCode(ok, *m, FILE_ERR_GENERAL);
  return ok;
}

bool HFsObj::ReplaceFile(const char* fromPath, const char* toPath) {
  // The same exact first-character rule as in Rename, since a single medium does the replacing.
  if (!fromPath || !toPath || std::strlen(fromPath) < 4 || std::strlen(toPath) < 4 || *fromPath != *toPath) {
    m_error = FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  return OnMedium(toPath, true, FILE_ERR_GENERAL, [&](HMediumFile& m) { return m.Replace(fromPath, toPath); });
}

// The last part of the path is taken as the file name and not created. Folders made before a
// failure stay in place.
bool HFsObj::MakeParentFolders(const char* path) {
  if (!path || std::strlen(path) < 4 || std::strlen(path) > static_cast<size_t>(kMaxFilePath)) {
    m_error = path && std::strlen(path) > static_cast<size_t>(kMaxFilePath) ? FILE_ERR_PATH_TOO_LONG : FILE_ERR_BAD_ARGUMENT;
    return false;
  }
  std::string p(path);
  // The separators, stepping over double-byte characters (whose second
  // byte may be a backslash).
  std::vector<size_t> separators;
  // Starting at 3 skips the root. For "C:\a\b\f.txt" the separators are at 4 and 6, which give the
  // prefixes "C:\a" and then "C:\a\b".
  for (size_t i = 3; i < p.size();) {
    size_t step = static_cast<size_t>(CharSize(p.c_str() + i));
    if (step == 1 && p[i] == '\\') separators.push_back(i);
    // A step of 0 counts as 1, or the loop would not end.
    i += step ? step : 1;
  }
  // Mostly the parent is there already: one look rather than one a level.
  if (!separators.empty() && IsDirectory(p.substr(0, separators.back()).c_str())) separators.clear();
  // Runs from the shortest prefix to the longest, as a folder needs its parent first. The list is
  // empty when the parent was found above.
  for (size_t i : separators) {
    std::string prefix = p.substr(0, i);
    // FILE_ERR_EXISTS is let through because another process may create the folder between the
    // look and MakeDir. On any other failure m_error keeps MakeDir's reason.
    if (!IsDirectory(prefix.c_str()) && !MakeDir(prefix.c_str()) && m_error != FILE_ERR_EXISTS) return false;
  }
  // Needed because a look at a folder that was missing has left its failure code behind.
  m_error = FILE_ERR_NONE;
  return true;
}

bool WriteFileReplacing(const char* path, const std::function<bool(HFile&)>& write) {
  if (!path) return false;
  HFsObj fs;
  int32_t bits = 0;
  // An existing file whose attributes cannot be read is refused just like a read-only one. A path
  // with no file yet goes straight on.
  if (fs.IsFileExist(path) && (!fs.GetAttributes(path, bits) || (bits & FILE_ATTR_READONLY))) return false;
  // A temporary left by a failed write goes with the safe file.
  HSafeFile out;
  // The order carries the guarantee: write runs only once the new file is open, and Commit only if
  // write returned true, so a false from write leaves the old file in place.
  return out.Open(path) && write(out.GetFile()) && out.Commit();
}
