#pragma once
// File helpers of the screens and tasks: copy with an overwrite question and
// a progress display, delete of trees and lists, folder creation, path
// splitting and the archive's file types. A failure leaves the file layer's
// code in LastFileError.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/peripheral/file/HFileUtil.h"
#include "zivudid/peripheral/file/HMediumFile.h"

class HFile;
class HStringList;

extern std::atomic<int32_t> LastFileError;

// Turns byte counts into steps of a 100-step display on the progress-bar
// manager (object 21). Without that object the steps are only handed to
// OnStep, so a caller without a screen still sees them.
class HFileCopyProgress : public HFileUtilProgressNotify {
 public:
  static constexpr int32_t kProgressBarId = PROGRESS_BAR_MANAGER_ID;

  explicit HFileCopyProgress(int32_t expectedBytes) : m_expected(expectedBytes) {}
  ~HFileCopyProgress() override = default;
  int32_t OnProgress(uint64_t total, uint64_t done) override;
  void BeginDisplay();
  void EndDisplay();

 protected:
  virtual void OnBegin(int32_t steps) {}
  virtual void OnStep(int32_t steps) {}
  virtual void OnEnd() {}

 private:
  bool DisplayExists() const;

  int64_t m_expected;
  int64_t m_reported = 0;
  HObject m_sender;
};

bool CopyFileToFolder(const char* folder, const char* source, HFileCopyProgress* progress);
bool CopyFileTo(const char* target, const char* source, HFileCopyProgress* progress);
bool CopyFileToAnswered(const char* target, const char* source, bool replace, bool goOnWithAttributes,
                        HFileCopyProgress* progress);
bool CopyNamedFileToFolder(const char* folder, const char* sourceFolder, const char* name,
                           HFileCopyProgress* progress);
bool DeleteFolderTree(const char* path);
bool DeleteFileList(const HStringList* paths);

bool IsDriveOnly(const char* path);
bool FolderExists(const char* path);
bool CreateFolderPath(const char* path);
bool CreateParentFolder(const char* path);
double GetFolderSize(const char* folder);
bool GetSpaceLeftAfterCopy(const char* destination, const std::vector<std::string>& files, int64_t& kilobytes);
bool AddFileAttributes(const char* path, int32_t bits);

// Hands every entry that the search pattern finds to visit, in the order
// found; nothing when the search finds nothing or fails.
void ForEachFoundEntry(const char* pattern, const std::function<void(const HFindRecord&)>& visit);
// "." and "..".
bool IsDotEntry(const char* name);
// True when the folder holds nothing but volume labels (or cannot be listed).
bool IsFolderEmpty(const char* folder);
// Appends folder + "\" + name of every plain file passing the file layer's
// extension filter ("JPG|BMP"; null or empty: all files). A failed search
// leaves its code in LastFileError.
bool ListFolderFiles(const char* folder, HStringList* list, const char* filter = nullptr);
// The names of the folder's subfolders ("." and ".." left out); the list is
// emptied first and stays empty when the path is not a folder.
void ListSubfolderNames(const char* path, HStringList* list);
// As above, as DupString copies; the texts already in the list are released.
void ListSubfolderNamesCopy(const char* path, std::vector<char*>& list);
// folder + "\" + name of each subfolder; a path that would not fit in 255
// characters is listed as an empty text, so the count still tells.
void ListSubfolderPaths(const char* folder, std::vector<std::string>& list);

// folder + "\" + name (the folder's own trailing backslash is not doubled);
// nothing is written when it would not fit.
bool JoinPath(const char* folder, const char* name, char* buffer, int32_t size);
std::string JoinPath(const std::string& folder, const std::string& name);
bool SplitPath(const char* path, std::string* folder, std::string* name);
std::string GetFileName(const char* path);
std::string GetFolderPart(const char* path);
std::string GetFileTitle(const char* path);
void SplitExtension(const char* path, std::string* base, std::string* extension);
// path + extension, with a dot put in front of an extension without one. The
// result is cut to size - 1 characters; false when it was cut (or no buffer).
bool AppendExtension(const char* path, const char* extension, char* buffer, int32_t size);
// "%Y%m%d%H%M%S" of now followed by four digits of a process-wide counter
// that wraps after 9999, cut to size - 1 characters. Names made within one
// second differ in the counter.
char* MakeUniqueName(char* buffer, int32_t size);
char* MakeUniqueName(char* buffer, int32_t size, const HDateTime& now);

int32_t GetFileTypeByExtension(const char* path);
const char* GetFileTypeExtension(int32_t code);
const char* GetFileTypeName(int32_t code);
bool IsStillImageFileType(int32_t code);
bool IsMovieFileType(int32_t code);

// Whole-file helpers. ReadWholeFile hands out a new[] buffer (NUL-terminated).
int64_t ReadWholeFile(const char* path, char*& text);
bool WriteWholeFile(const void* data, int64_t size, const char* path);
int32_t ReadLines(const char* path, HStringList* list);
// At most size - 1 bytes from the start of the file, terminated; the count
// read, 0 when the file cannot be opened.
int64_t ReadFileHead(const char* path, char* buffer, int64_t size);
// Each non-empty text followed by CR LF; WriteLines stops at the first short
// write. True when everything was written; a short write leaves the
// file's code in LastFileError.
bool WriteLine(HFile* file, const char* text);
bool WriteLines(HFile* file, const HStringList* texts);
