/*
 * Forwards each call of the engine's file interface to one of two helpers, both built on first
 * use. Calls on the open file go through File(), calls that take a path to check, delete or rename
 * go through Fs(), so path queries never create or disturb the HFile.
 */
#include "zivudid/component/ultrasys/src/algorithm/HLayerFile.h"

#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"

HFileInterfaceImp::HFileInterfaceImp(int32_t a, int32_t b) : m_a(a), m_b(b) {}
// Defined here because the header only forward-declares HFile and HFsObj, and unique_ptr needs the
// complete types to delete them.
HFileInterfaceImp::~HFileInterfaceImp() = default;

HFile& HFileInterfaceImp::File() {
  // The same HFile serves every later call, so the position and open state carry over between
  // them.
  if (!m_file) m_file = std::make_unique<HFile>(m_a, m_b);
  return *m_file;
}

HFsObj& HFileInterfaceImp::Fs() {
  if (!m_fs) m_fs = std::make_unique<HFsObj>();
  return *m_fs;
}

bool HFileInterfaceImp::Open(const char* path, uint32_t mode) { return File().Open(path, mode); }
bool HFileInterfaceImp::Close() { return File().Close(); }
int64_t HFileInterfaceImp::GetSize() { return File().GetSize(); }
const char* HFileInterfaceImp::GetOpenPath() { return File().IsOpen() ? File().GetPath() : nullptr; }
int32_t HFileInterfaceImp::Read(void* buffer, int32_t length) { return File().Read(buffer, length); }
int32_t HFileInterfaceImp::Write(const void* buffer, int32_t length) { return File().Write(buffer, length); }
int64_t HFileInterfaceImp::Seek(int64_t offset, int32_t origin) { return File().Seek(offset, origin); }
// A seek by zero from origin 1, the current position, returns the offset without moving.
int64_t HFileInterfaceImp::Tell() { return File().Seek(0, 1); }
int64_t HFileInterfaceImp::SeekToEnd() { return File().SeekToEnd(); }
bool HFileInterfaceImp::SetLength(int64_t length) { return File().SetLength(length); }
int32_t HFileInterfaceImp::GetError() { return File().GetError(); }
bool HFileInterfaceImp::IsFileExist(const char* path) { return Fs().IsFileExist(path); }
bool HFileInterfaceImp::DeleteFile(const char* path) { return Fs().DeleteFile(path); }
bool HFileInterfaceImp::IsDirectory(const char* path) { return Fs().IsDirectory(path); }
bool HFileInterfaceImp::RemoveDir(const char* path) { return Fs().RemoveDir(path); }
bool HFileInterfaceImp::Rename(const char* oldPath, const char* newPath) { return Fs().Rename(oldPath, newPath); }
