#pragma once
// The updaters that install one update file each and the registry that
// makes an updater for a component id (the component table, HUpdateTables.h,
// names each id's extension and refusal message). The batch run checks every file with
// its updater before the first is installed.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/UpdateFrame/HRestartJournal.h"
#include "zivudid/component/UpdateFrame/HUpdateFileChecker.h"
#include "zivudid/component/UpdateFrame/HUpdateTables.h"
#include "zivudid/peripheral/file/HSafeFile.h"

// Result codes of the updaters (the batch run shows their messages).
enum HUpdateResult : int32_t {
  UPDATE_OK = 0,
  UPDATE_NO_TYPE = 19,
  UPDATE_BUFFER_FAILED = 37,
  UPDATE_ILLEGAL_PATH = 41,
  UPDATE_DEPLOY_FAILED = 44,
  UPDATE_VERSION_FAILED = 64,
  UPDATE_REFUSED = 67,
};

// Where the updaters' information boxes go (the application installs them).
using HUpdateWarningSink = void (*)(const char* text);
void SetUpdateWarningSink(HUpdateWarningSink sink);

// Only paths below the installation's own folders may be update targets.
bool IsInsideUpdateRoots(const std::string& path);
// False only when the drive of the path is not there: the path's folders
// are walked up to the first that exists.
bool IsPathReachable(const std::string& path);

class HUpdate {
 public:
  virtual ~HUpdate() = default;
  // Installs what the check unpacked or found (the directory family's first
  // step); the updaters that stream their payload have nothing to do here.
  virtual bool DoUpdate() { return true; }
  // Applies the checked file: 0 or a result code.
  virtual int32_t Run() = 0;
  // The batch run's and the maintenance screen's names for the same steps.
  bool Deploy() { return DoUpdate(); }
  int32_t Update() { return Run(); }

  void SetId(int32_t id) { m_settingId = id; }
  void SetSettingId(int32_t id) { SetId(id); }
  void SetFilePath(const std::string& path) { m_filePath = path; }
  void SetChecker(HUpdateFileChecker* checker) { m_checker = checker; }
  int32_t GetSettingId() const { return m_settingId; }
  const std::string& GetFilePath() const { return m_filePath; }
  const std::string& GetTargetPath() const { return m_targetPath; }
  const UpdateItemInfo& GetInfo() const { return m_info; }
  // 0 when the file is this component's and its checker accepts it; the
  // target and the header record are then taken from the checker.
  int32_t Check();
  int32_t CheckFile() { return Check(); }
  std::string GetFileName() const;
  // The version (tag 4) of the checked file; empty before a check.
  const std::string& GetVersionText() const { return m_info.version; }
  bool NeedsReboot() const { return m_reboot; }
  bool IsRebootNeeded() const { return NeedsReboot(); }

 protected:
  // The help bar's text while a file of this type installs.
  std::string HelpText() const;
  int32_t m_settingId = 0;
  std::string m_filePath;
  std::string m_targetPath;
  HUpdateFileChecker* m_checker = nullptr;
  UpdateItemInfo m_info;
  bool m_reboot = false;
};

// Streams the data part of the update file in blocks of 2,048 bytes.
class HBufferUpdate : public HUpdate {
 public:
  static constexpr int32_t kBlock = 2048;
  int32_t Run() override;
  // Takes the next block of the payload; false refuses it and ends the run.
  virtual bool PutBlock(const uint8_t* data, int32_t length) = 0;
  bool WriteBlock(const uint8_t* data, int32_t length) { return PutBlock(data, length); }
  virtual int32_t Finish() = 0;
};

// Collects the blocks in memory, up to the payload's length, for a Finish
// that hands the whole image to a device. The busy flag is set while a
// block is copied and while the image is handed over.
class HImageBufferUpdate : public HBufferUpdate {
 public:
  bool PutBlock(const uint8_t* data, int32_t length) override;
  bool IsBusy() const { return m_busy.load(); }

 protected:
  // Nothing was collected (no block came).
  bool Collected() const { return m_started; }
  void DropImage();
  std::vector<uint8_t> m_image;
  std::atomic<bool> m_busy{false};

 private:
  bool m_started = false;
};

// Writes the blocks into the target file. The file is written afresh
// through a temporary that replaces it only once every block is in.
class HFileBufferUpdate : public HBufferUpdate {
 public:
  bool PutBlock(const uint8_t* data, int32_t length) override;
  int32_t Finish() override;

 private:
  HSafeFile m_target;
  bool m_open = false;
};

HUpdate* CreateFileBufferUpdate();

// Puts the folder the checker unpacked in place of the target folder and
// writes "Version.txt" into it. The new folder is built beside the target
// and swapped in by renames; the old one is kept aside until the version
// file is written, and put back when anything before that fails.
class HDirUpdate : public HUpdate {
 public:
  ~HDirUpdate() override;
  bool DoUpdate() override;
  int32_t Run() override;
  virtual bool WriteVersionFile();

 protected:
  // The new folder goes, the old one comes back.
  void RollBack();
  std::string m_sourceFolder;

 private:
  void DropKeptFolder();
  std::string m_keptFolder;  // the old target while the swap is not final
  bool m_swapped = false;    // the new folder stands at the target
};

HUpdate* CreateDirUpdate();

// Replaces a folder the running program holds (its images, its programs):
// the unpacked folder takes the installed folder's place at the next start,
// through the restart journal, with its "Version.txt" written into it first.
// Until then the installed folder stays as it is. The requests join the
// journal only once the version file is written: a failure before that
// leaves nothing to happen at the next start.
class HAlgDllUpdate : public HDirUpdate {
 public:
  bool DoUpdate() override;
  bool WriteVersionFile() override;
  // The deletion of every file under the folder, then of its folders,
  // children before parents, the folder itself last.
  static void ScheduleFolderRemoval(HRestartJournal& journal, const std::string& folder);
  // The folder's sub-folders at every depth, each level before the next.
  static void CollectSubFolders(const std::string& folder, std::vector<std::string>& list);

 private:
  HRestartJournal m_journal;
};

HUpdate* CreateAlgDllUpdate();

// The battery's packages are applied from the maintenance menu's battery
// item, never through the registry: one that reaches it is refused and
// nothing is touched.
// The maintenance menu's battery item makes one and calls Start: the
// packs' upgrade program runs outside the program, handed to the
// application monitor from the first USB disk that holds the whole set
// (the two methods are defined with the maintenance updates, which may
// show boxes).
class HBatteryUpdate : public HUpdate {
 public:
  int32_t Run() override { return UPDATE_REFUSED; }
  // The set, in the disk's root, in this order.
  static constexpr const char* kFiles[3] = {"BatteryUpgrade.exe", "ArmBatteryUpgrade.HEX", "PowerControl.hex"};
  // The first USB disk with every file of the set becomes the update disk.
  bool FindUpdateDisk();
  // False (with a box) without such a disk; else the upgrade program's path
  // goes to the application monitor with the flag 1.
  bool Start();
  const std::string& UpdateDisk() const { return m_disk; }

 private:
  std::string m_disk;  // "X:"
};
HUpdate* CreateBatteryUpdate();

// The registry of updater factories and their shared checkers.
using HUpdateFactory = HUpdate* (*)();
using HCheckerFactory = HUpdateFileChecker* (*)();
void RegisterUpdateSettingData(int32_t settingId, HUpdateFactory updater, HCheckerFactory checker);
// A new updater for the file, owned by the caller; null for an id nobody registered.
HUpdate* FindUpdateSettingData(int32_t settingId, const std::string& filePath);
void ClearUpdateSettingData();
