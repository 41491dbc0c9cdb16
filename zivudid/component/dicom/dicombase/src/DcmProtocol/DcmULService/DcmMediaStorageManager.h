/*
 * Declares the directory manager and the buffer that stages new files for it. The buffer owns its
 * own manager, and its calls run in order: Open, AddData for each image, Commit, then GetFileList
 * to learn what to copy. Its destructor rolls back, so the files last only as long as the object
 * does.
 */
#pragma once
// Turns images into a DICOM file-set: Part 10 files under "DCMIMG" with a
// DICOMDIR beside them.
#include <cstdint>
#include <list>
#include <string>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmDicomDir.h"

class DcmShareData;

class DcmMediaStorageManager {
 public:
  DcmMediaStorageManager();
  virtual ~DcmMediaStorageManager();
  DcmMediaStorageManager(const DcmMediaStorageManager&) = delete;
  DcmMediaStorageManager& operator=(const DcmMediaStorageManager&) = delete;

  const DcmStatus& AddFile(const char* root, const char* path);
  const DcmStatus& CheckFile(const char* path);
  const DcmStatus& RebuildDicomDir(const char* folder);
  const DcmStatus& ReadDicomDir(const char* path);
  const DcmStatus& WriteDicomDir(const char* root);
  void ResetDirectory(const char* fileSetID);
  bool ContainsFile(const DcmItem* dataset);
  std::list<std::string> GetReferencedFiles();
  DcmDirNode* GetRootNode() const;
  // depth is the recursion level; outside callers leave it at 0.
  bool ScanFolder(const std::string& folder, std::list<std::string>& files, int depth = 0);
  std::string MakeFileSetID();

 private:
  // Owned: made in the constructor and deleted in the destructor, which is why copying is ruled
  // out.
  DcmDicomDir* m_dicomDir;
};

class DcmFileSetBuffer {
 public:
  DcmFileSetBuffer();
  virtual ~DcmFileSetBuffer();
  DcmFileSetBuffer(const DcmFileSetBuffer&) = delete;
  DcmFileSetBuffer& operator=(const DcmFileSetBuffer&) = delete;

  const DcmStatus& Open(const char* root, const char* dicomDirPath);
  const DcmStatus& AddData(DcmShareData* source, int32_t index, const char* transferSyntaxUID,
                           const char* sopClassUID, std::string& name);
  const DcmStatus& Commit();
  void GetFileList(std::list<std::string>& files, bool fullPaths) const;
  void GetRoot(std::string& root) const { root = m_root; }
  void Rollback();

  // The file name number n gives inside "DCMIMG" (no folder).
  static std::string NameForNumber(int32_t n);

 private:
  const DcmStatus& MakeUniqueFileName(std::string& name);
  const DcmStatus& WriteDataToFile(DcmShareData* source, int32_t index, const char* transferSyntaxUID,
                                   const char* sopClassUID, const std::string& path);

  std::string m_root;
  // Paths below m_root with a leading backslash; Commit appends the DICOMDIR.
  std::list<std::string> m_staged;
  int32_t m_counter = 0;
  // File IDs of the directory loaded by Open, without a leading backslash.
  std::list<std::string> m_existing;
  DcmMediaStorageManager m_manager;
};
