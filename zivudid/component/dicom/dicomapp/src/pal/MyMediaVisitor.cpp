#include "zivudid/component/dicom/dicomapp/src/pal/MyMediaVisitor.h"

#include <cstdio>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALErr.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {
constexpr int32_t kCancelled = 59;

// Copies source to target through a temporary name, so that an interrupted
// copy never leaves a half-written file under the target's name.
int32_t CopyFile(const char* source, const char* target) {
  HFile in;
  if (!in.Open(source, HFile::MODE_READ)) return in.GetError();
  std::string temp = std::string(target) + ".TMP";
  HFile out;
  if (!out.Open(temp.c_str(), HFile::MODE_CREATE_TRUNCATE)) return out.GetError();
  std::vector<uint8_t> buffer(1 << 20);
  int32_t error = FILE_ERR_NONE;
  while (true) {
    int32_t n = in.Read(buffer.data(), static_cast<int32_t>(buffer.size()));
    if (n < 0) {
      error = in.GetError();
      break;
    }
    if (n == 0) break;
    if (out.Write(buffer.data(), n) != n) {
      error = out.GetError();
      break;
    }
  }
  if (!out.Close() && error == FILE_ERR_NONE) error = out.GetError();
  HFsObj fs;
  if (error != FILE_ERR_NONE) {
    fs.DeleteFile(temp.c_str());
    return error;
  }
  if (fs.IsFileExist(target)) fs.DeleteFile(target);
  if (!fs.Rename(temp.c_str(), target)) {
    error = fs.GetError();
    fs.DeleteFile(temp.c_str());
    return error;
  }
  return FILE_ERR_NONE;
}
}  // namespace

MyMagneticDiskVisitor::MyMagneticDiskVisitor(const char*) {}

void MyMagneticDiskVisitor::Record(int32_t code) {
  m_lastErrorText = "PAL_FILE_ERROR";
  m_lastErrorCode = code;
  MyDcmPALErr::Instance().SetLastError(code);
}

bool MyMagneticDiskVisitor::QueryValues(int64_t* first, int64_t* second) {
  if (first) *first = 0;
  if (second) *second = 0;
  return true;
}

void MyMagneticDiskVisitor::GetLastError(char* text, int32_t textSize, int32_t* code) {
  if (text && textSize > 0) std::snprintf(text, static_cast<size_t>(textSize), "%s", m_lastErrorText.c_str());
  if (code) *code = m_lastErrorCode;
}

bool MyMagneticDiskVisitor::MakeDirectoriesOfPath(const char* path) {
  DCM_ASSERT(0 != path);
  if (!path) return false;
  std::string p(path);
  size_t first = p.find('\\');
  if (first == std::string::npos) return false;
  HFsObj fs;
  for (size_t i = first + 1; i < p.size(); ++i) {
    if (p[i] != '\\') continue;
    if (i + 1 < p.size() && p[i + 1] == '\\') {
      DCM_ASSERT(p[i + 1] != '\\');
      return false;
    }
    std::string prefix = p.substr(0, i);
    if (!fs.IsDirectory(prefix.c_str()) && !fs.MakeDir(prefix.c_str())) return false;
  }
  return true;
}

bool MyMagneticDiskVisitor::Backup(DcmMediaFileEntry* files, IMediaVisitorProgressNotify* notify) {
  int32_t count = 0;
  for (DcmMediaFileEntry* e = files; e; e = e->next) ++count;
  if (count == 0) return false;
  for (DcmMediaFileEntry* e = files; e; e = e->next) {
    if (!e->source || !e->target) {
      Record(FILE_ERR_BAD_ARGUMENT);
      return false;
    }
    int32_t error = MakeDirectoriesOfPath(e->target) ? CopyFile(e->source, e->target) : FILE_ERR_BAD_NAME;
    if (error != FILE_ERR_NONE) {
      Record(error);
      return false;
    }
    if (notify && !notify->Notify(100.0 / count)) {
      Record(kCancelled);
      return false;
    }
  }
  return true;
}
