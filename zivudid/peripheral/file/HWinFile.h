#pragma once
// The hard-disk and USB back end of the file layer on the host's POSIX file
// API (drive type 4). Paths under "C:\Corbanite" are served from the resource
// pack when the pack holds them; the files of the user-data preset folder are
// stored scrambled.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/peripheral/file/HMediumFile.h"

class HResourcePackFile;

// Key byte of the preset-folder scrambling. A setting with this default; the
// start-up may set another from the environment configuration.
constexpr uint8_t kDefaultPresetScrambleKey = 0xA7;
// Its name in the environment configuration.
constexpr const char* kPresetScrambleKeySetting = "PresetScrambleKey";
void SetPresetScrambleKey(uint8_t key);
uint8_t GetPresetScrambleKey();

// A drive's size in KiB from its block count and block size, clamped at the
// 32-bit KiB interface (4 TiB and beyond read as its largest value); the
// product is never allowed to wrap.
uint32_t ClampedKiB(uint64_t blocks, uint64_t blockSize);

class HWinFile : public HMediumFile {
 public:
  HWinFile();
  ~HWinFile() override;

  bool GetAvailableSpace(const char* path, uint32_t& kilobytes) override;
  bool GetTotalSpace(const char* path, uint32_t& kilobytes) override;
  bool MakeDir(const char* path) override;
  bool RemoveDir(const char* path) override;
  bool FindFirst(const char* pattern, HFindRecord& record) override;
  bool FindNext(HFindRecord& record) override;
  bool FindClose() override;
  bool Open(const char* path, uint32_t mode) override;
  bool Close() override;
  bool Rename(const char* oldPath, const char* newPath) override;
  bool DeleteFile(const char* path) override;
  bool Replace(const char* fromPath, const char* toPath) override;
  bool IsSameFile(const char* pathA, const char* pathB) override;
  bool LockOpenFile(bool lock) override;
  bool IsOpenFileAt(const char* path) override;
  int64_t GetSize() override;
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, int32_t whence) override;
  int64_t SeekToBegin() override;
  int64_t SeekToEnd() override;
  bool SetLength(int64_t length) override;
  bool Flush() override;
  bool SetAttributes(const char* path, int32_t bits) override;
  bool GetAttributes(const char* path, int32_t& bits) override;
  bool CheckName(const char* name) override;
  bool IsFileExist(const char* path) override;
  bool IsDirectory(const char* path) override;

  // Whether a path is routed to the pack, and whether a path's files are scrambled.
  static bool IsPackPath(const char* path);
  static bool IsScrambledPath(const char* path);

 protected:
  // Puts a folder's entries (a rename in it) on disk.
  virtual bool FlushFolder(const std::string& hostFolder);

 private:
  bool DriveSpace(const char* path, bool total, uint32_t& kilobytes);
  bool HostPath(const char* path, std::string& host);
  bool FillFromDisk(HFindRecord& record);

  std::unique_ptr<HResourcePackFile> m_packed;
  bool m_scrambled = false;
  bool m_writable = false;
  // The running search: either the pack's results or a folder listing.
  bool m_packSearch = false;
  bool m_searchOpen = false;
  std::vector<int32_t> m_packResults;
  std::vector<std::string> m_diskNames;
  std::string m_diskFolder;
  std::string m_diskPattern;
  size_t m_next = 0;
};

// The host steps of writing a file through a temporary, for writers that
// work on host paths; each answers a file-layer error code. Replacing refuses
// a read-only target (leaving it as it is) and gives the new file the mode
// of the one it replaces.
int32_t ReplaceHostFile(const std::string& fromHost, const std::string& toHost);
int32_t FlushHostFolder(const std::string& hostFolder);
int32_t FlushHostFile(std::FILE* file);
// Writes a file that holds secrets or requests nobody else may change: a
// fresh temporary beside it, readable and writable by the owner only from
// its creation, flushed and renamed over it (its folder made when missing).
int32_t WriteOwnerOnlyHostFile(const std::string& hostPath, const std::string& bytes);

// Why a host folder takes no new file for want of its disk, read as a
// refused folder is: FILE_ERR_WRITE_PROTECT on a read-only disk,
// FILE_ERR_NO_SPACE on a full one, FILE_ERR_NONE when its disk would take it.
int32_t HostFolderDiskError(const std::string& hostFolder);

// What the host back end shares with other back ends over host-like file
// systems: the file-layer code of an errno value, the system's search
// pattern match ("*.*", "name.*" also finding "name", without regard to case),
// a found entry from a file's status, and the names the system accepts.
int32_t HostErrnoToFileError(int e);
bool MatchesFindPattern(const std::string& pattern, const std::string& name);
void FillFindRecord(HFindRecord& record, const std::string& localName, const struct stat& st);
bool IsValidMediumName(const char* name);

HMediumFile* CreateWin32MediumFile();
void RegisterWin32MediumFile();
// Loads the resource pack from the program folder (a system path such as
// "C:\Corbanite\app\exe\"); false when either file is missing.
bool LoadResourcePackFrom(const char* systemFolder);
