#pragma once
// Copy and delete of files and folder trees with progress and inquiry
// callbacks, and the folder walks and size queries they stand on.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/peripheral/file/HFileError.h"

class HFileUtilProgressNotify {
 public:
  virtual ~HFileUtilProgressNotify() = default;
  // 1 asks the running operation to stop.
  virtual int32_t OnProgress(uint64_t total, uint64_t done) { return 0; }
};

// Answers: 0 this one, 1 skip, 2 this and all later, 3 skip all later, 4 cancel.
class HFileUtilInquire {
 public:
  HFileUtilInquire(bool replaceExisting = false, bool deleteProtected = false)
      : m_replace(replaceExisting), m_deleteProtected(deleteProtected) {}
  virtual ~HFileUtilInquire() = default;
  virtual int32_t AskReplace(const char* target) { return m_replace ? 0 : 1; }
  virtual int32_t AskProtected(const char* path) { return m_deleteProtected ? 0 : 1; }

 private:
  bool m_replace;
  bool m_deleteProtected;
};

struct FilePath {
  uint64_t size = 0;
  std::string name;  // relative to the parent of the collected folder
  bool folder = false;
};

class HFileUtil {
 public:
  static constexpr uint32_t kCopyBlock = 262144;

  HFileUtil();
  ~HFileUtil();
  int32_t GetError() const { return m_error; }

  bool CopyFilesTo(const char* destination, const std::vector<std::string>& sources, HFileUtilProgressNotify* progress,
                   HFileUtilInquire* inquiry);
  bool CopyFolderTo(const char* destination, const char* source, HFileUtilProgressNotify* progress,
                    HFileUtilInquire* inquiry);
  bool CopyFile(const char* target, const char* source, HFileUtilProgressNotify* progress, HFileUtilInquire* inquiry);
  bool CopyOneFile(const char* target, const char* source);
  // The name a copy writes before it takes the target's, and whether a name
  // is one: a copy cut off (killed) leaves it, and what no finished copy owns
  // is removed by whoever finds it first.
  static std::string CopyTemporaryFor(const char* target);
  static bool IsCopyTemporary(const std::string& name);
  bool DeleteFiles(const std::vector<std::string>& paths, HFileUtilProgressNotify* progress, HFileUtilInquire* inquiry);
  static bool DeleteFolder(const char* folder, HFileUtilProgressNotify* progress, HFileUtilInquire* inquiry);
  bool DeleteFile(const char* path, HFileUtilInquire* inquiry);
  bool PrepareTarget(const char* target, HFileUtilInquire* inquiry, uint32_t neededKiB);

  bool CollectTree(const char* folder, std::vector<FilePath>& list, uint64_t& total);
  bool CollectSources(const std::vector<std::string>& paths, std::vector<std::vector<FilePath>>& lists, uint64_t& total);
  bool ListFiles(const char* folder, std::vector<std::string>& list);
  bool ListFilesByExtension(const char* folder, std::vector<std::string>& list, const char* filter);
  bool ListFilesInFolder(const char* folder, std::vector<std::string>& list);
  static bool ListSubFolders(const char* folder, std::vector<std::string>& list);
  static bool IsFolderEmpty(const char* folder);
  bool MakeDirs(const char* path);
  bool GetTotalSize(const char* folder, double& bytes, int32_t& depth);
  double GetTotalSizeOf(const char* path);
  bool GetPathSize(const char* path, int32_t& fileCount, uint64_t& bytes);
  static bool GetFileSizeKiB(const char* path, int32_t& kib);
  // What a data disc would take of the path, in KiB, under the disc's limits
  // (at most 256 folders counted in folderCounter, at most 6 levels below
  // baseDepth); needs two mounted disc recorders.
  bool GetDiscDataSize(const char* path, int32_t& kib, int32_t& folderCounter, bool isFile, int32_t baseDepth);
  static bool ParseExtensionFilter(char* filter, int32_t& count, char table[][8]);

 private:
  void Install(HFileUtilProgressNotify* progress, HFileUtilInquire* inquiry);
  bool Report(uint64_t amount);
  bool CollectInto(const std::string& folder, const std::string& prefix, std::vector<FilePath>& list, uint64_t& total,
                   int32_t depth);

  HFileUtilProgressNotify* m_progress;
  std::unique_ptr<HFileUtilProgressNotify> m_defaultProgress;
  HFileUtilInquire* m_inquiry;
  std::unique_ptr<HFileUtilInquire> m_defaultInquiry;
  uint64_t m_total = 0;
  uint64_t m_done = 0;
  int32_t m_error = FILE_ERR_NONE;
};

int32_t CountBackslashes(const char* path);

// Copies a file to the target path: the target's folder is made when it is
// missing and a read-only target is made writable first. True when copied.
bool CopyFileToPath(const char* target, const char* source, HFileUtilProgressNotify* progress);
