#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmFile.h"

#include <cstdio>
#include <cstring>

#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALErr.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

// An open file and where it stands; the file layer has no tell of its own.
struct OpenFile {
  HFile file;
  int64_t position = 0;
};

bool FillEntry(const HFindRecord& r, DcmFindData* entry) {
  size_t len = strnlen(r.name, sizeof(r.name));
  if (len > 254) {
    DCM_ASSERT(false);
    return false;
  }
  std::memcpy(entry->name, r.name, len);
  entry->name[len] = 0;
  if (r.attribute & FILE_ATTR_DIRECTORY) {
    if (std::strcmp(r.name, ".") == 0) entry->kind = DcmFindData::KIND_DOT;
    else if (std::strcmp(r.name, "..") == 0) entry->kind = DcmFindData::KIND_DOTDOT;
    else entry->kind = DcmFindData::KIND_FOLDER;
  } else {
    entry->kind = DcmFindData::KIND_FILE;
  }
  return true;
}

}  // namespace

void MyDcmFile::Record(int32_t code) {
  m_lastErrorText = PalFileErrorText(code);
  m_lastErrorCode = code;
  MyDcmPALErr::Instance().SetLastError(code);
}

bool MyDcmFile::IsDirectory(const char* path) {
  if (!path) return false;
  HFsObj fs;
  return fs.IsDirectory(path);
}

bool MyDcmFile::MakeDirectory(const char* path) {
  HFsObj fs;
  if (path && fs.MakeDir(path)) return true;
  Record(path ? fs.GetError() : FILE_ERR_BAD_ARGUMENT);
  return false;
}

bool MyDcmFile::RemoveDirectory(const char* path) {
  HFsObj fs;
  if (path && fs.RemoveDir(path)) return true;
  Record(path ? fs.GetError() : FILE_ERR_BAD_ARGUMENT);
  return false;
}

bool MyDcmFile::FileExists(const char* path) {
  HFsObj fs;
  if (path && fs.IsFileExist(path)) return true;
  Record(path ? fs.GetError() : FILE_ERR_BAD_ARGUMENT);
  return false;
}

bool MyDcmFile::CreateEmptyFile(const char* path) {
  if (!path) return false;
  HFsObj fs;
  if (fs.IsFileExist(path)) {
    Record(FILE_ERR_BAD_ARGUMENT);
    return false;
  }
  HFile f;
  if (!f.Open(path, HFile::MODE_OPEN_ALWAYS)) {
    Record(f.GetError());
    return false;
  }
  bool ok = f.Close();
  if (!ok) Record(f.GetError());
  return ok;
}

bool MyDcmFile::DeleteFile(const char* path) {
  HFsObj fs;
  if (path && fs.DeleteFile(path)) return true;
  Record(path ? fs.GetError() : FILE_ERR_BAD_ARGUMENT);
  return false;
}

bool MyDcmFile::RenameNew(const char* fromPath, const char* toPath) {
  HFsObj fs;
  if (fromPath && toPath && fs.Rename(fromPath, toPath)) return true;
  Record(fromPath && toPath ? fs.GetError() : FILE_ERR_BAD_ARGUMENT);
  return false;
}

void* MyDcmFile::FindFirst(const char* pattern, DcmFindData* entry) {
  if (!pattern || !entry) return nullptr;
  HFileFind* find = new HFileFind();
  DCM_ASSERT(find);
  HFindRecord r;
  if (!find->FindFirst(pattern, r)) {
    Record(find->GetError());
    delete find;
    return nullptr;
  }
  if (!FillEntry(r, entry)) {
    find->Close();
    delete find;
    return nullptr;
  }
  return find;
}

bool MyDcmFile::FindNext(void* search, DcmFindData* entry) {
  if (!search || !entry) return false;
  HFileFind* find = static_cast<HFileFind*>(search);
  if (!find->IsSearching()) return false;
  HFindRecord r;
  if (!find->FindNext(r)) return false;
  if (!FillEntry(r, entry)) {
    find->Close();
    return false;
  }
  return true;
}

bool MyDcmFile::FindClose(void* search) {
  if (!search) return false;
  HFileFind* find = static_cast<HFileFind*>(search);
  if (find->IsSearching()) find->Close();
  delete find;
  return true;
}

int64_t MyDcmFile::Tell(void* file) {
  if (!file) return -1;
  return static_cast<OpenFile*>(file)->position;
}

int64_t MyDcmFile::GetLength(void* file) {
  if (!file) return -1;
  return static_cast<OpenFile*>(file)->file.GetSize();
}

void* MyDcmFile::Open(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  const char* m = mode;
  while (*m && *m != 'r' && *m != 'w' && *m != 'a') ++m;
  char kind = *m;
  if (!kind) {
    DCM_ASSERT(false);
    kind = 'r';
  }
  bool update = kind && m[1] == '+';
  // "x" after "w" (as in C's fopen): create the file, refusing one that is
  // already there, in one step.
  bool exclusive = kind == 'w' && std::strchr(m, 'x') != nullptr;
  uint32_t flags = 0;
  switch (kind) {
    case 'r': flags = update ? HFile::MODE_READ_WRITE_EXISTING : HFile::MODE_READ; break;
    case 'w': flags = (update ? HFile::MODE_READ_WRITE_EXISTING : HFile::MODE_WRITE) | HFile::MODE_CREATE_ALWAYS; break;
    default: flags = (update ? HFile::MODE_READ_WRITE_EXISTING : HFile::MODE_WRITE) | HFile::MODE_APPEND | HFile::MODE_OPEN_ALWAYS; break;
  }
  if (exclusive) flags |= HFile::MODE_CREATE_NEW;
  OpenFile* f = new OpenFile();
  DCM_ASSERT(f);
  if (!f->file.Open(path, flags)) {
    Record(f->file.GetError());
    delete f;
    return nullptr;
  }
  if (kind == 'a') {
    int64_t end = f->file.SeekToEnd();
    f->position = end < 0 ? 0 : end;
  }
  return f;
}

bool MyDcmFile::Read(void* file, void* buffer, int32_t length, int32_t* count) {
  DCM_ASSERT(!(length & 0x80000000));
  if (count) *count = -1;
  if (!file || length < 0) return false;
  OpenFile* f = static_cast<OpenFile*>(file);
  int32_t n = f->file.Read(buffer, length);
  if (count) *count = n;
  if (n > 0) f->position += n;
  if (n != length) {
    Record(n < 0 ? f->file.GetError() : FILE_ERR_NONE);
    return false;
  }
  return true;
}

bool MyDcmFile::Write(void* file, const void* buffer, int32_t length, int32_t* count) {
  DCM_ASSERT(!(length & 0x80000000));
  if (count) *count = -1;
  if (!file || length < 0) return false;
  OpenFile* f = static_cast<OpenFile*>(file);
  int32_t n = f->file.Write(buffer, length);
  if (count) *count = n;
  if (n > 0) f->position += n;
  if (n != length) {
    Record(f->file.GetError());
    return false;
  }
  return true;
}

bool MyDcmFile::Seek(void* file, uint32_t offset, int32_t origin, int32_t direction) {
  if (!file) return false;
  if (origin < 0 || origin > 2 || direction < 0 || direction > 1) return false;
  OpenFile* f = static_cast<OpenFile*>(file);
  // The library's origins: 0 current, 1 end, 2 beginning; the file layer's:
  // 0 beginning, 1 current, 2 end.
  int32_t layerOrigin = origin == 0 ? 1 : origin == 1 ? 2 : 0;
  int64_t delta = direction == 0 ? static_cast<int64_t>(offset) : -static_cast<int64_t>(offset);
  int64_t pos = f->file.Seek(delta, layerOrigin);
  if (pos == -1) {
    Record(f->file.GetError());
    return false;
  }
  f->position = pos;
  return true;
}

bool MyDcmFile::Close(void* file) {
  if (!file) return false;
  OpenFile* f = static_cast<OpenFile*>(file);
  bool ok = f->file.Close();
  if (!ok) Record(f->file.GetError());
  delete f;
  return ok;
}

bool MyDcmFile::Flush(void* file) {
  if (!file) return false;
  OpenFile* f = static_cast<OpenFile*>(file);
  if (f->file.Flush()) return true;
  Record(f->file.GetError());
  return false;
}

void MyDcmFile::GetLastError(char* text, int32_t textSize, int32_t* code) {
  if (text && textSize > 0) std::snprintf(text, static_cast<size_t>(textSize), "%s", m_lastErrorText.c_str());
  if (code) *code = m_lastErrorCode;
}
