#pragma once
// A directory search over the medium of the pattern's drive, and the
// path-based file-system operations.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/peripheral/file/HMediumFile.h"

class HFileFind {
 public:
  HFileFind() = default;
  ~HFileFind();
  HFileFind(const HFileFind&) = delete;
  HFileFind& operator=(const HFileFind&) = delete;

  bool FindFirst(const char* pattern, HFindRecord& record);
  bool FindNext(HFindRecord& record);
  void Close();
  int32_t GetError() const { return m_error; }
  bool IsSearching() const { return m_medium != nullptr; }

 private:
  int32_t m_error = FILE_ERR_NONE;
  std::unique_ptr<HMediumFile> m_medium;
};

class HFsObj {
 public:
  int32_t GetError() const { return m_error; }

  // The medium for a path whose name passes the medium's naming rules.
  HMediumFile* GetMediumForPath(const char* path, bool stripExtension);
  template <typename Op>
  bool OnMedium(const char* path, bool stripExtension, int32_t fallback, Op op);
  bool DeleteFile(const char* path);
  bool IsFileExist(const char* path);
  bool MakeDir(const char* path);
  bool RemoveDir(const char* path);
  bool IsDirectory(const char* path);
  bool GetAttributes(const char* fileName, int32_t& bits);
  bool SetAttributes(const char* fileName, int32_t bits);
  static void ClearSpecialAttributes(int32_t& bits) { bits &= ~0x27; }
  bool Rename(const char* oldName, const char* newName);
  bool CheckName(const char* path, const char* name);
  // Puts fromPath in place of toPath in one step, so toPath is never missing.
  bool ReplaceFile(const char* fromPath, const char* toPath);
  // Creates every missing folder of the path's parent.
  bool MakeParentFolders(const char* path);
  bool GetDiskFreeSpace(const char* path, uint32_t& kilobytes);
  bool GetDiskTotalSpace(const char* path, uint32_t& kilobytes);

 private:
  int32_t m_error = FILE_ERR_NONE;
};

// While one lives on a thread, a file the file layer puts in place there
// under a name that did not exist yet has its folder flushed once, when the
// batch ends, rather than at once; a replaced file's folder is flushed at
// once as ever. So a power cut in a batch can lose only files that were not
// there before it (a first start's defaults, written again at the next).
class HFolderFlushBatch {
 public:
  HFolderFlushBatch();
  ~HFolderFlushBatch();
  HFolderFlushBatch(const HFolderFlushBatch&) = delete;
  HFolderFlushBatch& operator=(const HFolderFlushBatch&) = delete;
  // Host folders waiting for the batch's end (tests).
  const std::vector<std::string>& Pending() const { return m_folders; }

 private:
  bool m_owner = false;
  std::vector<std::string> m_folders;
};

class HFile;

// Writes a whole file that matters: write() fills a new file beside path,
// which then takes path's place in one step, so a failed or interrupted write
// leaves the old file as it was. A read-only path is refused (nothing is
// written). The parent folder must exist.
bool WriteFileReplacing(const char* path, const std::function<bool(HFile&)>& write);
