#pragma once
// Keeps a copy of the default patient database: a worker of lowest priority
// copies PATIENTINFO.UDB with the engine's online backup into a folder per
// weekday ("1" Monday .. "7" Sunday) under the backup path, through a
// temporary file that replaces the day's copy only after it passed the file
// check. An idle listener asks for a copy at an interval; a copy is made
// only when the database changed since the last one. The same module holds
// the file check and the restore from a copy.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pal/HLock.h"
#include "src/kernel/HObject.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/tasks/HTaskMng.h"

class HDBSession;
class HInfoHandlerStrategy;
struct HDBTableDef;

// The idle mail's listener: asks for a copy every interval seconds.
class HArchivesCheckListener : public HObject {
 public:
  explicit HArchivesCheckListener(HObject* parent);
  ~HArchivesCheckListener() override;
  const char* GetClassName() const override { return "HArchivesCheckListener"; }
  void OnMail(HMessage& record) override;
  void SetInterval(int32_t seconds);
  int32_t GetInterval() const { return m_interval; }

 private:
  HDateTime m_last;
  int32_t m_interval = -1;
};

class HHostPatientArchivesCheck {
 public:
  static constexpr const char* kTemporaryName = "temporary.UDB";
  // The engine's own name of the temporary copy's rollback journal.
  static constexpr const char* kJournalName = "temporary.UDB-journal";
  static constexpr const char* kBackupName = "PATIENTINFO_BAK.UDB";

  // A copy's path and the day its directory entry gives (packed as the
  // file system keeps it: years since 1980, month, day).
  struct HFileTimePair {
    std::string path;
    uint16_t date = 0;
  };

  static HHostPatientArchivesCheck* GetInstance();
  static void DestroyInstance();

  // The database of the patient-data folder; the listener is a child of
  // the given object (none: no interval requests).
  void Start(HObject* listenerParent);
  void SetInterval(int32_t seconds);
  void RequestBackup();
  // Asks the worker to stop; true once it has left its loop.
  bool Stop();
  // Joins the worker and drops the listener and the queue.
  void Shutdown();

  bool IsBackupPaused();
  void SetBackupPaused(bool on);
  bool IsBackupDue();
  void SetBackupDue(bool on);
  bool IsBackupBusy();
  void SetPagesPerStep(int32_t pages) { m_pagesPerStep = pages; }
  const std::string& GetMainPath() const { return m_mainPath; }

  // The copy, on the worker; also callable directly. True when a new copy
  // replaced the day's.
  bool BackupPatientDatabase();
  // The worker's loop: a copy per request until the stop request (0).
  void ArchivesCheckThreadProc();
  // The backup path + "\" + today's weekday digit; empty without a path.
  static std::string GetBackupFolder();
  // The copies there are, newest first.
  static int32_t ListPatientDatabaseBackups(std::vector<std::string>& paths);

 private:
  class Worker;
  HHostPatientArchivesCheck() = default;
  ~HHostPatientArchivesCheck();
  bool Flag(const bool& flag);
  void SetFlag(bool& flag, bool on);

  HArchivesCheckListener* m_listener = nullptr;
  std::unique_ptr<Worker> m_worker;
  // The worker's requests: 1 a copy, 0 leave.
  KernelLock m_queueLock;
  std::unique_ptr<HThreadData<int32_t>> m_queue;
  std::string m_mainPath;
  HOperationSystem::HLock m_flagLock;
  bool m_busy = false, m_paused = false, m_due = false, m_ended = false;
  std::atomic<bool> m_stopRequested{false};
  std::atomic<int32_t> m_pagesPerStep{-1};
};

// The engine's codes that may mean a damaged or unreadable file: a general
// error (1), I/O (10), corrupt (11), cannot open (14), not a database (26).
bool IsDamageResultCode(int32_t code);

// Whether a file is a sound patient database: every table with exactly its
// columns, every study with its patient and every series with its study,
// and, when asked, the engine's integrity check. The first fault is told.
bool CheckPatientDatabaseFile(const char* path, bool integrity, std::string* fault = nullptr);
// Every row of the child table has its row in the parent table.
bool CheckChildRowsHaveParents(HDBSession& session, const HDBTableDef& child, const HDBTableDef& parent);
// Whether the engine finds the file damaged: it cannot be opened, or its
// integrity check fails. Rows without their parents are no damage.
bool IsPatientDatabaseDamaged(const char* path, std::string* fault = nullptr);
// Puts a copy of the source in place of the target; a copy that fails the
// check is removed again. The source stays read-only.
bool CopyPatientDatabaseFile(const char* source, const char* target);
// A new database with every table at the current version, the recycle
// bin's among them, made aside as "TempCopy.PID" in the folder given (the
// target's own when none) and copied into the target's place only after it
// passed the file check. The temporary file is gone either way.
// With recoverFrom, the rows that still read from that (damaged) database
// are copied into it first (CopyReadablePatientRows), their count told.
bool CreateEmptyPatientDatabase(const char* target, HInfoHandlerStrategy* sink, const char* temporaryFolder = nullptr,
                                const char* recoverFrom = nullptr, int64_t* recovered = nullptr);
// Copies into the target session's tables every row of the damaged
// database's tables of the same names that still reads, row by row, past
// what fails; studies and series whose parents were lost are dropped.
// Answers the number of rows copied.
int64_t CopyReadablePatientRows(HDBSession& target, const char* damagedPath);
// The damaged database moves aside (to the next free name with ".damaged")
// and the newest copy that passes the check takes its place; when none
// does, a new database with the rows that still read from the damaged one
// does (recovered counts them; madeEmpty when there were none). False, with
// the file as it was, when neither can be put there.
bool RestorePatientDatabase(const char* databasePath, std::string* keptAside = nullptr, bool* madeEmpty = nullptr,
                            int64_t* recovered = nullptr);
// The backup folder and all in it, as the program exits: only a folder
// that is set, absolute ("X:\..."), not a drive's root, neither the data
// folder nor one above it, and no link. False when refused or not removed.
bool DeleteBackupFolder(const char* folder, const char* dataFolder);
