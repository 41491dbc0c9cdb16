#pragma once
// The patient archive as the patient manager uses it: one patient database
// ("PATIENTINFO.UDB") per patient-data folder with a folder per patient,
// study and series, its maintenance, the exam table that moves measurements
// between an exam's in-memory database and the history table, and the
// manager that hands archives out to threads.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "zivudid/component/patient/HExamLockMng.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/patient/HRecycleArchives.h"
#include "zivudid/component/patient/database/HDBEventNotify.h"
#include "zivudid/component/patient/database/HDBMaintenance.h"

class HDBPropertyExp;
class HInfoHandlerStrategy;
class HPatientArchives;
class HObjectReader;
class HPatientFilter;
class HPatientInfoOutput;

// The maintenance of the patient database.
class HPatientDBInit : public HDBMaintenance {
 public:
  explicit HPatientDBInit(HDBSession* session);
  // Creates, checks or upgrades the database by its version; false (with
  // the reason shown) when it cannot be used.
  bool Open(HInfoHandlerStrategy* reporter);
  // The engine's code of the failure that made Open refuse; 0 for none.
  int32_t GetOpenCode() const { return m_openCode; }
  // The steps older layouts need before a table is rebuilt: renamed
  // columns, date-times moved to their 64-bit form, copied values.
  bool UpgradeTable(int32_t oldDatabaseVersion, int32_t storedVersion, const HDBTableDef& table) override;
  // The configured archive's recycle tables go at its first upgrade step.
  void SetDefault(bool isDefault) { m_default = isDefault; }
  // The check of a database that is not written where it lies (read-only
  // file or medium): false for another machine's or a too new one. One of
  // this version or older is marked for conversion into a writable copy
  // taken from its own file; an unknown later layout (20000 and above) is
  // left as it is.
  bool CheckReadOnly();
  bool NeedsConversion() const { return m_needsConversion; }
  const std::string& GetConversionPath() const { return m_conversionPath; }
  // A damaged file (codes 11, 26) is refused without a word: the caller
  // puts a backup or an empty database in its place and opens again.
  void SetRestoreLater(bool on) { m_restoreLater = on; }

 private:
  int32_t m_openCode = 0;
  bool m_default = false;
  bool m_restoreLater = false;
  bool m_needsConversion = false;
  std::string m_conversionPath;
};

// The archive's own SQL functions on a session: "ConvertTime" (an older
// eight-byte date-time to the 64-bit millisecond count, NULL for NULL or
// short input) and "CmpHzToPy". True when both are there.
bool RegisterPatientSqlFunctions(HDBSession* session);

// Moves an exam's measurements between its in-memory database and the
// archive's history table (attached as "Hist_DB"). Loading always reads the
// stored rows again: the exam's table may have been emptied since.
class HExamDataBase {
 public:
  explicit HExamDataBase(HPatientArchives* archives) : m_archives(archives) {}
  bool LoadSeriesMeasurements(const HPatientRecord& record, HDBManage* engine, const char* table, bool notify);
  bool SaveExamMeasurementsToHistory(HDBManage* engine, const char* table, int32_t patientIndex, int32_t studyIndex,
                              int32_t seriesIndex, int32_t examStatus, bool changed, HInfoHandlerStrategy* reporter);
  // Whether the series has rows kept in the history (always for the exam
  // being performed): any row, the measurement layer's own settings rows
  // too, as the report of an ended exam opens on them; the patient is not
  // looked at.
  bool HasHistoryMeasurements(int32_t patientIndex, int32_t seriesIndex);
  // The dates of the patient's series with measured results kept, newest
  // first; the list is left alone for no patient.
  int32_t GetHistorySeriesDates(int32_t patientIndex, std::vector<int64_t>& dates);
  // The patient's measured data ids of a qualifier, each once, leaving out
  // one series (0: none).
  int32_t QueryHistoryDataIds(int32_t patientIndex, const char* qualifier, std::vector<int32_t>& ids,
                              int32_t excludedSeries);
  // One kept value of a measured item, with the date of its series.
  struct HistoryValue {
    int64_t rowId = 0;
    int32_t seriesIndex = 0;
    int32_t unit = 0;
    std::string value;
    int32_t dataItemId = 0;
    int32_t resultNo = 0;
    int64_t seriesDateTime = 0;
  };
  // Every kept value of the patient's data id under a qualifier, leaving
  // out one series (0: none), oldest series first; the rows are read to the
  // end here so no statement stays open. False when the read failed.
  bool QueryHistoryValues(int32_t patientIndex, const char* qualifier, int32_t dataId, std::vector<HistoryValue>& rows,
                          int32_t excludedSeries = 0);

 private:
  HPatientArchives* m_archives;
};

// Marks the default archive's backup due after each commit and notes the
// reports that may mean a damaged file. The damage check runs after the
// failing call (at the opening, or at the next lookup); what it found stays
// with the archive, beyond the session that owns this notifier.
class HPatientArchivesEventNotify : public HDBEventNotify {
 public:
  struct DamageState {
    std::atomic<bool> seen{false};
    // A damage check ran after a failed opening, and whether it mended the file.
    std::atomic<bool> checked{false}, mended{false};
  };
  // Without a state (not the default archive) nothing is noted.
  HPatientArchivesEventNotify(bool isDefault, DamageState* damage) : m_default(isDefault), m_damage(damage) {}
  void OnCommit() override;
  void OnError(int32_t code, const char* message, const char* sql) override;
  // True when a damage check ran and mended the file; false when none ran.
  bool WasDamageHandled() const { return m_damage && m_damage->checked && m_damage->mended; }

 private:
  bool m_default;
  DamageState* m_damage;
  std::atomic<int32_t> m_last{0};
};

class HPatientArchives {
 public:
  static constexpr const char* kDatabaseName = "PATIENTINFO.UDB";
  // Left in the folder when a damage was found while the program ran: the
  // next opening checks the database before anything else.
  static constexpr const char* kDamageMarkName = "PATIENTINFO_log.UDB";

  explicit HPatientArchives(const std::string& folder);
  virtual ~HPatientArchives();
  // A default database refused as damaged is restored from its newest
  // sound backup (the damaged file kept aside) and opened again. Read-only,
  // a database is taken as it is, of this version only, or not at all.
  // Opened while another thread has the folder's archive open, the file is
  // in use: its damage mark and any restore are left to the first.
  bool Open(HInfoHandlerStrategy* reporter, bool readOnly = false, bool seenElsewhere = false);
  // The archive of the configured patient-data folder.
  bool IsDefaultArchives() const;
  // A repair at open that nobody could be told about yet (the first open at
  // start-up has nobody to tell) is told to the first who asks with a
  // reporter, once.
  void TellRepair(HInfoHandlerStrategy* reporter);
  // After a failing call: when the engine called the file corrupt or no
  // database (or could not read or open it twice running), the engine's
  // own check runs. A damaged default database is marked, the reporter
  // told, and it is repaired at its next opening, when no one holds it; a
  // logical fault (rows without their parents, tables not as defined) is
  // only logged. True when damage was found.
  bool CheckDamage(HInfoHandlerStrategy* reporter);
  // The engine's whole check of the database file, run now (the
  // maintenance menu's): true when sound, else the first fault in fault.
  bool CheckIntegrity(std::string& fault) const;
  // Marks the database for the repair its next opening makes (set aside,
  // what still reads kept), as a damage seen while the program runs.
  bool MarkForRepair();
  std::atomic<bool>& DamageSeen() { return m_damage.seen; }

  const std::string& GetFolder() const { return m_folder; }
  std::string GetDatabasePath() const {
    return m_databasePath.empty() ? m_folder + "\\" + kDatabaseName : m_databasePath;
  }
  // A medium's DICOMDIR browsed as an archive (HDicomDirArchives).
  virtual bool IsDicomDir() const { return false; }
  // The converted-database cache's hooks: the database file at path (a
  // copy, or for a DICOMDIR archive one built there when missing) opened in
  // this archive's place, older versions converted in the copy; the session
  // closed before the own file is copied; writes refused while a view.
  virtual bool OpenAt(const std::string& path, int32_t flag, HInfoHandlerStrategy* reporter);
  void CloseSession();
  void SetReadOnlyView(bool on) { m_readOnlyView = on; }
  HDBSession* GetSession() const { return m_session.get(); }
  HExamDataBase* GetExamTable() const { return m_exam.get(); }
  bool IsReadOnly() const;
  // The patient and study of the key, read from its series row unless the
  // key gives both; false for a key without a series.
  bool GetExamIndexes(HPatientQueryRecord& key);
  // Keeps the exam's in-memory measurement session for the rest of the run.
  void AdoptMeasSession(HDBSession* session) { m_measSession.reset(session); }

  int32_t FindPatientIndex(const char* patientId);
  int32_t FindStudyIndex(int32_t patientIndex, const char* studyId);
  int32_t FindSeriesIndex(int32_t studyIndex, const char* seriesId);
  // Writes the exam's rows in one transaction (patient reused or inserted,
  // study and series inserted or updated) and makes the series folder. A
  // new row's folder is made exclusively under a name no other writer of
  // the tree holds, so that two programs adding exams never share one.
  bool AddExam(HPatientRecord& record, HInfoHandlerStrategy* reporter);
  // Why the last AddExam wrote nothing (a file error code: no space, write
  // protected, ...); FILE_ERR_NONE after one that wrote. Told: the database
  // layer showed the user why already.
  int32_t GetLastAddError() const { return m_addError; }
  bool IsLastAddErrorTold() const { return m_addErrorTold; }
  // What AddExam created is remembered until forgotten, so that a save
  // that made an exam for itself and then failed can take it back: the
  // rows the last AddExam inserted for that series and the folders it made
  // (those still empty). False when the series is not one it created.
  void ForgetCreatedExam() { m_created = Created{}; }
  bool RemoveCreatedExam(int32_t seriesIndex);
  // Registers a saved file and raises the series' counters (a still's or
  // a clip's and the next instance number; other files change none); the
  // series is no longer backed up or stored.
  bool AddExamFile(HExamFileRecord& file);
  // The series' status, backed-up flag and store status, each only when
  // not negative; with own in a transaction of its own, else inside the
  // caller's.
  bool SetSeriesFlags(int32_t seriesIndex, int32_t examStatus, int32_t backedUp, int32_t storeStatus, bool own);
  // Inside the caller's transaction: one file's row (the series' counter
  // lowered), then the file itself when it is there; false when either
  // fails, so the caller's rollback keeps row and file together.
  bool DeleteExamFileRow(int32_t seriesIndex, const std::string& name);
  bool DeleteExamFileByPath(int32_t seriesIndex, const std::string& path);
  // Deletes the listed files of the key's exam and their rows, each file
  // in a transaction of its own: a file that cannot be deleted keeps its
  // row, and the files before it stay deleted. Refused for an exam another
  // thread holds, and for paths that are not files of the exam's folder.
  bool DeleteExamFiles(const HPatientQueryRecord& key, const std::vector<std::string>& paths);

  // The transaction around whole-exam deletions. The files of the exams
  // deleted in it are only set aside until it ends: a commit deletes them,
  // a rollback puts them back where they were.
  bool BeginTransaction();
  bool EndTransaction(bool commit);
  // Deletes one exam inside that transaction under a savepoint of its own:
  // its rows first, then its files are set aside one by one. An exam that
  // cannot go entirely (another thread holds it, a file cannot be moved)
  // stays as it was; the exams deleted before it are committed and a new
  // transaction is begun, so the caller still holds one.
  bool DeleteExam(const HPatientQueryRecord& key);
  // The same without the recycle bin, whether it is on or not.
  bool DeleteExamPermanently(const HPatientQueryRecord& key);
  // Inside that transaction: the exam's files set aside, then its rows.
  bool DeleteSeriesFolder(const HPatientQueryRecord& key);
  // With the recycle bin on, a deleted exam's or file's rows go into the
  // bin and its files stay where they are.
  bool HasRecycleBin() const { return m_recycle && m_recycle->IsEnabled(); }
  bool EnableRecycleBin(bool on);
  HRecycleArchives* GetRecycleBin() const { return m_recycle.get(); }
  // The rows of the exam, and its study's and patient's rows once empty.
  bool DeleteExamRows(const HPatientQueryRecord& key);
  bool LoadRecord(int32_t patientIndex, int32_t studyIndex, int32_t seriesIndex, HPatientRecord& record);
  bool LoadSeries(int32_t seriesIndex, HPatientRecord& record);
  // The patient's own row alone, into the record's basic part.
  bool LoadBasic(int32_t patientIndex, HPatientRecord& record);
  bool LoadStudyTree(int32_t patientIndex, int32_t studyIndex, HSimplePersistTree& tree);
  bool LoadRecordTrees(const HPatientQueryRecord& query, HPatientInfoEx& trees);
  // Both trees in one transaction, each under its row's index.
  bool SaveExamInfoTrees(HPatientInfoEx& trees, HInfoHandlerStrategy* reporter);
  // The study tree under its study's index, inside the caller's transaction.
  bool SaveStudyTree(HPatientInfoEx& trees);
  void SetCurrentSeries(const HPatientRecord& record);
  int32_t GetCurrentSeries() const { return m_activeSeries; }
  bool SetMppsInstanceUid(int32_t seriesIndex, const char* uid);
  // 1 once a storage commitment server reported every instance committed.
  bool SetSeriesStoreClientStatus(int32_t seriesIndex, int32_t status);
  bool GetSeriesFolder(const HPatientQueryRecord& key, std::string& folder);
  // File names are kept upper-case; the look-up upper-cases the name asked for.
  bool LoadExamFileRecord(const HPatientQueryRecord& key, const char* fileName, HExamFileRecord& file);
  // The files of the key's series in the order they were saved: their full
  // paths and, when asked, their file types; the count (0 when the series
  // has none or its folder is unknown).
  int32_t GetStudyImageFiles(const HPatientQueryRecord& key, std::vector<std::string>& paths,
                             std::vector<int32_t>* types);
  // Count the rows again and keep the count.
  int32_t CountPatients();
  int32_t CountExams();
  // The kept counts (the exam count -1 until counted) and their changes,
  // under the archive's lock: a new exam or a deletion moves them.
  int32_t GetPatientCount() const;
  int32_t GetExamCount() const;
  void AddPatientCount(int32_t delta);
  void AddExamCount(int32_t delta);
  void SetCounts(int32_t patients, int32_t exams);

  // Lookups; an index below 1 finds nothing.
  // The study of that ID under another patient's ID; 0 for none.
  int32_t FindStudyOfOtherPatient(const char* patientId, const char* studyId);
  // The folder name the patient's row gives; empty for none.
  std::string GetPatientPath(int32_t patientIndex);
  // The names of the series' files, by instance number, and their types.
  int32_t GetSeriesFiles(const HPatientQueryRecord& key, std::vector<std::string>& names, std::vector<int32_t>* types);
  // The series' file rows by instance number, appended; the second also
  // gives each its full path.
  int32_t ListSeriesFileRecords(int32_t seriesIndex, std::vector<HExamFileRecord>& files);
  int32_t GetSeriesFileRecords(const HPatientQueryRecord& key, std::vector<HExamFileRecord>& files,
                               std::vector<std::string>& paths);
  // The kilobytes of the series' files as their rows record them, else as
  // their folder measures (-1 when it cannot be measured).
  double GetExamFilesSize(const HPatientQueryRecord& key);
  bool GetStoreClientStatus(int32_t seriesIndex, int32_t& status);
  bool GetImageAndClipCount(int32_t seriesIndex, int32_t& images, int32_t& clips);
  // The patient's series saved at that time (its stored form).
  bool FindSeriesAtTime(int32_t patientIndex, int64_t seriesDateTime, int32_t& studyIndex, int32_t& seriesIndex);
  // One key per series of the study, appended; the count.
  int32_t ListSeriesOfStudy(int32_t studyIndex, std::vector<HPatientQueryRecord>& keys);
  // The patient's latest series; with a series given, the latest before it.
  int32_t GetLatestSeries(int32_t patientIndex);
  bool GetPreviousSeries(int32_t patientIndex, int32_t& seriesIndex);
  int32_t CountSeriesOfStudy(int32_t studyIndex);
  int32_t CountStudiesOfPatient(int32_t patientIndex);
  // The study's row alone, into the record's study part.
  bool LoadStudy(int32_t studyIndex, HPatientRecord& record);
  // The series keys of the exams the filter selects (every exam without
  // one) across the three tables, in the tail's order, appended to an
  // emptied list; with unknownAgeLast, the exams whose animal's age is
  // unknown follow all others, each part in that order.
  // The rows the filter selects (every row without one) into the output,
  // at most maximum of them (-1: all); the number handed.
  int32_t QueryInto(HPatientFilter* filter, HPatientInfoOutput* output, int32_t maximum);
  int32_t ListSeriesOfFilter(HPatientFilter* filter, std::vector<int32_t>& list, HDBPropertyExp* tail,
                             bool unknownAgeLast);
  // The joined row of one series (none below 1) read through the reader
  // into its object; false when there is no such series.
  bool LoadSeriesRow(int32_t seriesIndex, HObjectReader& reader);
  // TAG_ExamStatus of the series (3: the exam open on the scanner); -1 when
  // it cannot be read.
  int32_t GetExamStatus(int32_t seriesIndex);
  // TAG_IsBackedUp of one series; with own in a transaction of its own,
  // else inside the caller's. False for a read-only archive.
  bool SetBackedUp(int32_t seriesIndex, bool backedUp, bool own);
  int32_t GetLatestObExam(int32_t patientIndex);
  // The patient's latest series dated before the given time; 0 for none.
  int32_t GetLatestSeriesBefore(int32_t patientIndex, int64_t seriesDateTime);

  // After a copy into these archives: "No Space Warning" once no more than
  // the reserve is free on their drive (at most one box at a time).
  void CheckSpaceAfterSave(HInfoHandlerStrategy* reporter);
  // Warns when the archive holds as many patients (or, counting exams, as
  // many exams) as the settings allow.
  void WarnOfLimits(HInfoHandlerStrategy* reporter);

 private:
  friend class HDicomDirArchives;
  int32_t CountRows(const char* table);
  // The rows of the table whose key column holds the index (above 0).
  int32_t CountRowsOf(const char* table, const char* key, int32_t index);
  // On the open session: the tables made or brought up to date and the
  // database checked; the check's code when it fails.
  bool InitDatabase(HInfoHandlerStrategy* reporter, bool mayRestore, int32_t& code);
  // Says why the database file could not be opened at all.
  void RefuseUnopened(HInfoHandlerStrategy* reporter);
  // convert: an older version is first brought up to date (a copy only).
  bool OpenReadOnly(HInfoHandlerStrategy* reporter, bool convert = false);
  bool WriteExamRows(HPatientRecord& record);
  std::string SelectText(const char* table, const char* column, const char* key, int32_t index);

  struct Created {
    int32_t patientIndex = 0, studyIndex = 0, seriesIndex = 0;
    std::vector<std::string> folders;  // in the order made
  };
  // A deleted exam's folder, its files renamed into a folder beside it.
  struct SetAside {
    std::string folder, aside;
    std::vector<std::pair<std::string, std::string>> moves;  // from, to
    std::vector<std::string> made;                           // folders made in aside
  };
  bool MoveAside(const std::string& from, const std::string& to, SetAside& done);
  static void PutBack(SetAside& done);
  void Purge(SetAside& done);
  std::vector<SetAside> m_setAside;
  std::unique_ptr<HRecycleArchives> m_recycle;
  void RemoveFolders(const std::vector<std::string>& folders);

 public:
  // The patient, study and series folders no row names (a registration
  // cut off inside its transaction leaves them) are removed while empty; a
  // folder that holds anything stays.
  void RemoveUnnamedFolders();

 private:

  std::string m_folder;
  std::string m_databasePath;  // empty: the folder's own
  bool m_readOnlyView = false;
  bool m_refusedAtOpen = false;  // the last open's refusal was told
  Created m_created;
  int32_t m_addError = 0;
  bool m_addErrorTold = false;
  std::unique_ptr<HDBSession> m_session;
  std::unique_ptr<HExamDataBase> m_exam;
  enum class Repair { None, FromBackup, Recovered, Empty } m_untoldRepair = Repair::None;
  // Where the last repair set the damaged file aside.
  std::string m_keptAside;
  // Set by the engine's reports, on any thread.
  HPatientArchivesEventNotify::DamageState m_damage;
  bool TakeDamageMark();
  // The closed database replaced by its latest sound backup, else by an
  // empty one, the damaged file kept aside; told at the next TellRepair.
  bool RestoreDatabase();
  std::unique_ptr<HDBSession> m_measSession;
  int32_t m_activeSeries = 0;
  mutable std::mutex m_countLock;
  int32_t m_patientCount = 0;
  int32_t m_examCount = -1;
  bool DeleteExamAs(const HPatientQueryRecord& key, bool useBin);
  void WarnOfKeptCounts(HInfoHandlerStrategy* reporter);
};

class HPatientArchivesManager {
 public:
  static HPatientArchivesManager* Instance();
  static void ReleaseInstance();

  // The archive of the configured patient-data folder, made when missing.
  HPatientArchives* GetDefaultArchives(HInfoHandlerStrategy* reporter);
  // The same, but only when the folder exists.
  HPatientArchives* GetCurrentArchives(HInfoHandlerStrategy* reporter);
  HPatientArchives* GetArchivesByPath(const char* folder, HInfoHandlerStrategy* reporter);
  // The archive of any folder, its database made when missing.
  HPatientArchives* GetArchives(const char* folder, HInfoHandlerStrategy* reporter);
  // The archive of a folder as the Patient List browses it: on a removable
  // medium (USB, disc) read-only, apart from the archive writers use.
  HPatientArchives* GetArchivesForBrowsing(const char* folder, HInfoHandlerStrategy* reporter);
  // Hands an archive back; a browsed one whose medium has left closes with
  // its last holder.
  void ReleaseArchives(HPatientArchives* archives, bool flag = false);
  // The archive of the patient-data folder on the drive, when the drive
  // has one; null otherwise.
  HPatientArchives* GetArchivesOfDrive(char letter, HInfoHandlerStrategy* reporter);
  // The drive's root holds a DICOMDIR; the second asks of a path's drive.
  static bool IsDicomDirDrive(char drive);
  static bool IsDicomDirPath(const char* path);
  // Closes every archive, whoever holds it (the end of the run).
  void CloseAllArchives();
  // Closes the calling thread's archives; run when a thread that opened
  // any ends, so that a later thread given its id starts afresh.
  void CloseThreadArchives();
  // The backup worker's end: the second asks it to stop and answers
  // whether it has; the first then joins it.
  static void StopArchiveCheck();
  static bool FinishArchiveCheck();
  // The folder holds a patient database of this machine's kind: its
  // "PATIENTINFO.UDB", or the older marker "DBFILE.DBF" (names in any case).
  static bool IsArchivesFolder(const std::string& folder);
  static bool HasOlderDatabaseMarker(const std::string& folder);
  // The archive of the DICOMDIR in the drive's root, imported once per
  // DICOMDIR content and run; null when it cannot be read. The first asks
  // only of a drive that holds one.
  HPatientArchives* GetDicomDirArchivesOfDrive(char drive, HInfoHandlerStrategy* reporter);
  HPatientArchives* GetDicomDirArchives(char drive, HInfoHandlerStrategy* reporter);
  // Another thread holds the folder's whole archive.
  static bool IsArchiveHeldByOther(const std::string& folder);

  // Held by another thread (a thread's own hold does not count).
  bool IsSeriesInUse(HPatientArchives* archives, int32_t seriesIndex);
  // Finds the exam's keys and holds it for this thread; false when it is
  // not there or another thread holds it.
  bool FindAndLockExam(HPatientArchives* archives, const char* patientId, const char* studyId, const char* seriesId,
                       int32_t& patientIndex, int32_t& studyIndex, int32_t& seriesIndex);
  // Lets the exam go, whoever holds it.
  void UnlockExam(const char* folder, int32_t seriesIndex);
  HExamLockMng& GetExamLockMng() { return m_locks; }
  // Holds an exam by its index for this thread (a send copying its files);
  // false while another thread holds it.
  bool LockSeries(HPatientArchives* archives, int32_t seriesIndex);
  // The path lies on the drive of the configured patient-data folder.
  static bool IsOnDefaultDrive(const std::string& path);
  // After exams were copied: the destination counts its rows again, and
  // the machine's own database, when either side is it, is due for its
  // backup copy.
  void SyncCounters(HPatientArchives* source, HPatientArchives* destination);
  // Closes the writable archive of a folder (a staging database that then
  // goes elsewhere whole); false, and it stays open, while anyone holds it
  // or an exam of it is locked.
  bool CloseArchives(const std::string& folder);

 private:
  HPatientArchivesManager() = default;
  ~HPatientArchivesManager();
  HPatientArchives* Open(const std::string& folder, HInfoHandlerStrategy* reporter, bool create,
                         bool readOnly = false);

  // Archives browsed read-only are handed out counted: once no one holds
  // one whose medium has left, it is closed (a DICOMDIR's rows deleted).
  HPatientArchives* HandOutBrowsing(HPatientArchives* archives);
  void CloseLeftBrowsing();

  // Each thread reads and writes through archives of its own: one database
  // session is never stepped by two threads at once. An item holds the
  // folder's key, the thread that opened it and, for archives browsed from
  // a removable medium, how many hold it now (kNotCounted for the others,
  // which stay open until the manager ends).
  static constexpr int32_t kNotCounted = -1;
  struct PatientArchiveItem {
    int32_t references = kNotCounted;
    std::unique_ptr<HPatientArchives> archives;
    std::thread::id ownerThread;
    std::string key;
  };
  // The calling thread's item of the key; the item of the archives.
  PatientArchiveItem* FindOwnItem(const std::string& key);
  PatientArchiveItem* FindItem(const HPatientArchives* archives);
  bool IsOpenElsewhere(const std::string& key) const;
  HPatientArchives* AddItem(const std::string& key, std::unique_ptr<HPatientArchives> archives);
  // Closes the items the test picks. The list is whole again before any
  // archives ends, as an ending archives may ask the manager.
  template <typename Match>
  void CloseItems(Match match) {
    std::vector<std::unique_ptr<HPatientArchives>> closing;
    for (auto it = m_items.begin(); it != m_items.end();) {
      if (!match(*it)) {
        ++it;
        continue;
      }
      closing.push_back(std::move(it->archives));
      it = m_items.erase(it);
    }
  }

  std::recursive_mutex m_lock;
  std::vector<PatientArchiveItem> m_items;
  // Keyed by the folder upper-cased: one folder's spellings share its locks.
  HExamLockMng m_locks;
};

// At shut-down or when asked: the configured database is compacted when at
// least half its pages are unused, then backed up. A call while one runs
// returns at once; the wait box shows only on the application thread.
void CompactAndBackUp(HInfoHandlerStrategy* reporter, bool showWait);

// The patient-data folder of the archive on a drive.
std::string GetArchivesFolderOfDrive(char letter);

// Whether a folder lies on a removable medium (a USB drive or a disc).
bool IsRemovableFolder(const std::string& folder);

// A name the archive's rows may give a folder or a file: one path step,
// not "." or "..", without a drive or a separator.
bool IsPlainArchiveName(const std::string& name);
// The folder of a DICOMDIR series below the medium's root: each step of
// the stored path plain; an empty path is the root itself.
bool DicomDirSeriesFolder(const std::string& root, const std::string& series, std::string& folder);
// A study's path in the rows: the patient's folder "\" the study's, each plain.
bool IsArchiveStudyPath(const std::string& path);
// A new series folder's name: the local date and time "%Y%m%d%H%M%S" and
// a four-digit counter of this run, which wraps after 9999.
std::string MakeSeriesFolderName();
// A fresh folder under parent (made when missing), made exclusively under a
// name no other writer holds; its path is appended to made.
bool ClaimArchiveFolder(const std::string& parent, std::string& name, std::vector<std::string>& made);

// Reads the key's patient, study and series rows into the record.
bool LoadPatientRecord(HPatientArchives* archives, const HPatientQueryRecord& key, HPatientRecord& record);

// The limits of the patient-data drive: megabytes kept free, and the
// shares of the drive below which the start and a new exam warn.
struct HPatientDiskLimits {
  float deadLineMB = 1.0f;
  float startWarning = 0.1f;
  float newExamWarning = 0.01f;
};
// From the configuration texts (null: missing): the leading number of each,
// taken only in its range (the dead line above 0, the shares between 0 and
// 1, both excluded); anything else keeps the default.
HPatientDiskLimits ReadPatientDiskLimits(const char* deadLine, const char* startWarning, const char* newExamWarning);
// As "PatDiskDeadLine", "PatDiskStartWarning" and "PatDiskNewExamWarning"
// of the configuration give them.
HPatientDiskLimits PatientDiskLimits();
// The space kept free on the patient-data drive, in kilobytes.
int64_t PatientDiskReserveKiB();
// The total and available space of a drive ("D", "D:", "D:\\..."), in
// kilobytes, as the screens show it before they write there: a disc's
// space is the burner's (none while it burns); the patient-data drive keeps
// back a tenth of its reserve. Drive S answers 0 and 0. False when either
// figure cannot be read (both are then written, 0 for what failed).
bool GetDriveSpace(const char* drive, uint32_t& totalKb, uint32_t& availableKb);

// Whether the patient-data drive has room: its free space less the
// reserve above the share ratio of its total less the reserve. A drive
// whose space cannot be read has none. When it is low and warn is set, the
// handler is told the share in percent.
bool CheckDiskFreeSpace(double ratio, HInfoHandlerStrategy* handler, bool warn);
// The same at the start-up and at a new exam, with their shares.
bool CheckStartupDiskSpace(HInfoHandlerStrategy* handler);
bool CheckNewExamDiskSpace(HInfoHandlerStrategy* handler);
// The drive is full once no more than the reserve is free: the first warns
// ("No Space Warning"), the second refuses with an error and answers false.
// Neither shows a second message while its first is up.
void WarnIfDiskFull(HInfoHandlerStrategy* handler);
bool RefuseIfDiskFull(HInfoHandlerStrategy* handler);

// The folder of the current patient archive; empty when there is none.
std::string CurrentArchivesFolder();
