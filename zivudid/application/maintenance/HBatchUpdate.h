#pragma once
// A batch update installs the software update that the strategy file
// describes: one policy per run (from the installed version to the next),
// each policy's package script listing the update files. Every file is
// checked before the first is installed; the strategy file records the
// progress, so a chain of versions is installed run by run across restarts.
//
// Nothing from a medium is used unless it carries a valid signature of the
// trusted update key: the strategy file before it is copied or parsed, each
// package script before it is read, and each update file, which is staged
// in the work folder as checked and installed from there.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class HUpdate;
class HUpdateStrategy;

struct BatchFileList {
  std::string kind;
  std::string filePath;
};

// Result codes of a run (others come from the updaters and checkers).
enum HBatchResult : int32_t {
  BATCH_OK = 0,
  BATCH_REBOOT = 1,
  BATCH_DONE = 2,
  BATCH_NO_FILE = 7,
  BATCH_BAD_FORMAT = 8,
  BATCH_FILE_FAILED = 10,
  BATCH_CANCELLED = 20,
  BATCH_BASE_VERSION = 26,
  BATCH_EMPTY_STRATEGY = 27,
  BATCH_MIDDLE_VERSION = 29,
  BATCH_COPY_STRATEGY = 31,
  BATCH_ILLEGAL_PATH = 41,
  BATCH_REFUSED = 68,
  BATCH_UNSIGNED = 70,
};

class HBatchUpdate {
 public:
  // The version name of the installed software.
  explicit HBatchUpdate(std::string currentVersion);
  virtual ~HBatchUpdate();
  HBatchUpdate(const HBatchUpdate&) = delete;
  HBatchUpdate& operator=(const HBatchUpdate&) = delete;

  // The whole run with its messages. A run the user starts on a strategy
  // left finished, failed or unknown begins afresh with its preparation; a
  // run continued at start-up goes on only from "NO_COMPLETE".
  int32_t Run(bool userStarted);
  bool IsRebootNeeded() const { return m_reboot; }
  const std::string& GetSubject() const { return m_subject; }
  const std::vector<int32_t>& GetDeferredResults() const { return m_deferred; }

  int32_t Execute();
  int32_t FindNextPolicy(int32_t& index);
  int32_t InstallPackage(const std::string& scriptPath);
  int32_t LoadFileList(const std::string& scriptPath);
  int32_t PrepareUpdaters();
  const std::vector<BatchFileList>& GetFileList() const { return m_files; }

  // Shows the run's messages; the tests take them instead of boxes.
  using HResultSink = std::function<void(int32_t code, const std::string& subject)>;
  static void SetResultSink(HResultSink sink);

 protected:
  virtual int32_t Prepare() { return 0; }
  virtual void GetPackageScriptPath(int32_t index, std::string& path) {}

  std::string m_subject;
  std::vector<BatchFileList> m_files;
  std::vector<HUpdate*> m_updaters;
  std::string m_currentVersion;
  std::string m_tempFolder;
  bool m_reboot = false;
  HUpdateStrategy& m_strategy;
  std::vector<int32_t> m_deferred;

 private:
  void DestroyUpdaters();
  // Copies a package's update file into the work folder once its signature
  // holds; the staged path, or empty with the result code.
  std::string StageSignedFile(const std::string& path, size_t index, int32_t& result);
};

// The work folder of the updates (the setting "UpdateTempDir"), made when
// missing; empty when none is set.
std::string UpdateWorkFolder();
// Copies an update file into slot below the work folder once its signature
// holds; the staged path, or empty with the result code.
std::string StageSignedUpdateFile(const std::string& workFolder, const std::string& path, const std::string& slot,
                                  int32_t& result);
// The message of a result code, as a box.
void ShowUpdateResult(int32_t code, const std::string& subject);
// The message text of a code and whether it is an error box (tests).
std::string UpdateResultText(int32_t code, const std::string& subject, bool& error);
void MakePolicyVersionName(std::string& text);

// The batch update from a medium the user brings: the strategy file is
// picked in the file dialog, and each policy's package lies beside it.
class HLocalBatchUpdate : public HBatchUpdate {
 public:
  HLocalBatchUpdate(std::string currentVersion, const char* productWord);
  // Picks the strategy file; false when cancelled. The file dialog unless
  // replaced (tests).
  using HChooser = std::function<bool(std::string& path)>;
  static void SetChooser(HChooser chooser);
  static bool ChooseStrategyFile(std::string& path);

 protected:
  int32_t Prepare() override;
  void GetPackageScriptPath(int32_t index, std::string& path) override;
};

// The installed software's version name, as policies name their source.
std::string CurrentSoftwareVersion();
// Registers the update types and their updaters (the maintenance side does
// this once at start-up).
void RegisterUpdateTypes();
// This build's own update kinds, on component ids the scanner's table
// leaves free: the keyboard's file, the software's version file, the manuals.
constexpr int32_t kKeyboardFileId = 0xF0AB, kSoftwareVersionId = 0xF0A8, kManualsId = 0xF0AA;
