#pragma once
// Backup and restore: chosen exams are copied from one patient archive into
// another (a hard disk, a USB drive or a disc) as one background task with a
// child per exam. Each exam's files go into a new series folder of the
// destination, made exclusively, and its rows (patient, study, series, their
// key/value rows, measurements and files) are copied inside one transaction
// of the destination, re-keyed to the destination's keys; an exam that is
// there already is replaced under its keys, or left, as the user answers.
// Afterwards the source exams are deleted (a move) or, from the machine's
// own archive, marked as backed up.
//
// A disc is written once per job: the exams are staged into a copy of the
// disc's database on the hard disk (their files only listed), and one burn
// job then puts the files and that database onto the disc. The source
// exams change only once the burn has succeeded.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/patient/HBurnCDRWModel.h"
#include "zivudid/component/patient/HExamListSource.h"
#include "zivudid/component/patient/HPatientVerifiers.h"
#include "zivudid/component/patient/database/HDBValue.h"
#include "zivudid/framework/commontool/tasks/HTaskObject.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"
#include "zivudid/peripheral/file/HFileUtil.h"

class HDBSession;
struct HDBTableDef;
class HInfoHandlerStrategy;
class HPatientArchives;

// Mails published on the application thread with an HPatientTransRequest
// naming the archive folder and the exams concerned.
constexpr int32_t PATIENT_MAIL_EXAMS_CHANGED = 2950;
// Exams put into an archive as a whole: a disc transfer finished (its
// whole request), or the bin restored them.
constexpr int32_t PATIENT_MAIL_EXAMS_PLACED = 2953;
constexpr int32_t PATIENT_MAIL_EXAMS_DELETED = 2954;
constexpr int32_t PATIENT_MAIL_EXAM_ADDED = 2956;

// Task kinds of the task list.
enum HPatientTransKind : int32_t {
  TRANS_KIND_BACKUP = 0,
  TRANS_KIND_DISC = 1,
  TRANS_KIND_RESTORE = 2,
  TRANS_KIND_SEND_TO = 8,
};

// The answers to "Patient&Exam already exists.": the codes of the file
// conflict question, so that every question of a copy answers alike.
enum HTransConflictAnswer : int32_t {
  TRANS_LEAVE = HFileConflictPrompt::LEAVE,
  TRANS_OVERWRITE = HFileConflictPrompt::OVERWRITE,
  TRANS_LEAVE_ALL = HFileConflictPrompt::LEAVE_ALL,
  TRANS_OVERWRITE_ALL = HFileConflictPrompt::OVERWRITE_ALL,
  TRANS_CANCEL = HFileConflictPrompt::CANCEL,
};

struct HPatientTransRequest {
  std::string folder;
  std::vector<HExamNodeData> exams;
};

// The task list's row of a patient task.
class HPatientTaskInfo : public HTaskInfo {
 public:
  HPatientTaskInfo(HTaskObject* task, const HDateTime& start) : HTaskInfo(task, start) {}
  std::string patientId, patientName;
  int32_t typeCode = 9;
  HDate date;
  HTime time;
  std::string text, destination, extra;
};

// "HD(D:)", "USB(F:)" or "Disc Drive(E:)" by the kind of the path's drive;
// empty for an empty path or another kind.
std::string DescribeDrive(const std::string& path);

// Why an exam would not fit on the destination drive: "Destination has not
// enough space", or "Commit burn task failed" for a disc whose space cannot
// be read; none when it fits, or when a disk's free space cannot be read.
// neededKiB grows by the exam's files, so that one total can count several
// exams against one disc; on the patient-data drive its reserve is not free.
const char* CheckDestinationSpace(HPatientArchives* archives, const HPatientQueryRecord& exam, char letter,
                                  uint64_t& neededKiB);


// A new empty folder of its own below the disc copies' folder of the
// patient data, named by the time given; empty when none could be made.
std::string MakeDiscStagingFolder(const HDateTime& when);

// The rows of one exam copied from the attached "source_db" into the
// session's own database, re-keyed. The destination keys below 1 are
// created and written back. Each step answers false at its first failed
// statement; the caller rolls the exam back.
class HExamRowCopy {
 public:
  struct Keys {
    int32_t patient = 0, study = 0, series = 0;
  };
  HExamRowCopy(HDBSession* db, const Keys& source, Keys& destination) : m_db(db), m_s(source), m_d(destination) {}
  // The paths are those the destination's rows name: the patient's folder,
  // the study's (patient folder "\" study folder) and the series folder name.
  bool CopyPatientRow(const std::string& patientPath);
  bool CopyStudyRows(const std::string& studyPath);
  bool CopySeriesRows(const std::string& seriesName);
  bool CopyHistMeasRows(bool existed);
  bool CopyExamFileRows(bool existed);
  bool MarkSourceBackedUp();

 private:
  // Inserts the keyed source row under a new key, then puts it in place of
  // the old destination row (same key) or gives the new key out.
  bool CopyKeyedRow(const HDBTableDef& def, const char* key, int32_t source, int32_t& destination,
                    std::vector<HDBColumnValue> assignments);
  bool CopyTreeRows(const HDBTableDef& def, int32_t source, int32_t oldDestination, int32_t destination);
  bool CopySeriesLevelRows(const HDBTableDef& def, bool withKey, bool existed);
  HDBSession* m_db;
  Keys m_s;
  Keys& m_d;
};

class HPatientTransObject;
class HPatientTransBurnCDRWImp;

// One exam of a transfer to a disk: its files into a new series folder of
// the destination, its rows into the destination's database.
class HPatientTransDiskObject : public HTaskObject {
 public:
  HPatientTransDiskObject(HTaskObject* parent, HPatientTransObject* transfer, const HExamNodeData& exam);
  ~HPatientTransDiskObject() override;
  bool Execute() override;

 protected:
  bool Fail(const char* text);
  bool CancelIfAsked();
  // Active, unless the transfer was cancelled; the exam found, held and its
  // conflict settled. False when the exam is not to be copied.
  bool StartExam();
  // Finds and holds the exam on both sides and settles a conflict; false
  // when the exam is not to be copied (the task then has its end).
  bool PrepareExam();
  bool MakeExamFolders();
  // The rows into the destination's database inside one transaction, with
  // the source marked as backed up when mark is set.
  bool CopyRows(bool mark);
  void Unlock();
  void RemoveMadeFolders();
  // Where the target of a source file lies in the new series folder, or
  // empty when the file's name may not become a path there.
  std::string TargetOf(const std::string& file) const;
  // The exam under the keys it has on either side.
  HExamNodeData SourceExam() const;
  HExamNodeData CopiedExam() const;

  HPatientTransObject* m_transfer;
  HExamNodeData m_exam;
  HExamRowCopy::Keys m_source, m_destination;
  bool m_existed = false, m_sourceLocked = false, m_destinationLocked = false;
  std::string m_sourceFolder, m_destinationFolder, m_patientPath, m_studyPath, m_seriesName;
  std::vector<std::string> m_made;

 private:
  bool CopyExamFiles();
  // The screens hear of a copied exam: the source's is deleted (a move) or
  // changed (backed up), the destination's added or changed.
  void NotifyDone();
  std::vector<std::string> m_oldFiles;
  std::string m_oldFolder;
};

// One exam staged for a disc: its rows go into the disc's database copy in
// the staging folder, its files are only listed; the burn reads them from
// where they lie. The source exam stays held until the burn has ended.
class HPatientTransTempArchivesObject : public HPatientTransDiskObject {
 public:
  HPatientTransTempArchivesObject(HTaskObject* parent, HPatientTransObject* transfer,
                                  std::shared_ptr<HPatientTransBurnCDRWImp> model, const HExamNodeData& exam);
  bool Execute() override;

 private:
  // The (source, target) pairs of the exam's files; false when one is
  // missing or the transfer is being stopped.
  bool ListExamFiles();
  std::shared_ptr<HPatientTransBurnCDRWImp> m_holder;
  std::vector<std::string> m_sourceFiles, m_targetFiles;
};

// The burn step of one exam onto a disc: its state and progress follow the
// disc's burn, which the transfer starts once every exam is staged.
class HPatientTransBurnCDRWObject : public HTaskObject {
 public:
  HPatientTransBurnCDRWObject(HTaskObject* parent, HInfoHandlerStrategy* owner,
                              std::shared_ptr<HPatientTransBurnCDRWImp> model);
  // Leaves the model's list while it still holds the model.
  ~HPatientTransBurnCDRWObject() override;

 private:
  std::shared_ptr<HPatientTransBurnCDRWImp> m_holder;
};

// One exam onto a disc, the row of the task list: its staging, then its
// burn. The two depend on each other: a staging that failed or was
// cancelled ends the burn step alike.
class HPatientTransCDRWObject : public HTaskObject {
 public:
  HPatientTransCDRWObject(HPatientTransObject* transfer, std::shared_ptr<HPatientTransBurnCDRWImp> model,
                          const HExamNodeData& exam);
};

// The burn of a transfer onto a disc: the staging folder's paths become the
// disc's, and once the disc holds them the exams leave their source (a
// move) or count as backed up there, and the screens hear of both sides.
class HPatientTransBurnCDRWImp : public HBurnCDRWModel {
 public:
  HPatientTransBurnCDRWImp(const std::string& sourceFolder, const std::string& destinationFolder,
                           const std::string& tempFolder, bool deleteSource);
  ~HPatientTransBurnCDRWImp() override = default;
  void OnBurnSucceeded(HInfoHandlerStrategy* owner) override;
  // A new run's staging folder (its paths become the destination's on the
  // disc) with nothing staged yet.
  void Prepare(const std::string& tempFolder);
  // The staged exams and their copies forgotten (their burn will not run).
  void DropStaged();
  // The staged exam as the destination holds it, beside its source.
  void AddStagedCopy(const HExamNodeData& source, const HExamNodeData& copied, bool existed);
  const std::string& GetTempFolder() const { return m_tempFolder; }

 private:
  struct Copy {
    HExamNodeData source, copied;
    bool existed = false;
  };
  std::string m_destinationFolder, m_tempFolder;
  bool m_deleteSource;
  std::vector<Copy> m_copies;
};

// The whole transfer.
class HPatientTransObject : public HTaskObject {
 public:
  HPatientTransObject(const HPatientTransRequest& request, const std::string& destination, bool deleteSource,
                      HInfoHandlerStrategy* owner);
  ~HPatientTransObject() override;
  bool Execute() override;
  // A disc's burn of what was staged, then the archives' counters.
  void OnChildrenDone() override;

  // Copy (0), Leave (1) or Cancel (4) for an exam that exists or not in the
  // destination; asks the user unless an All answer or Cancel was given.
  int32_t AskTransConflict(bool exists, const std::string& patientId, int64_t examDateTime);
  bool IsCancelAll() const { return m_cancelAll; }

  const std::string& GetSourceFolder() const { return m_source; }
  const std::string& GetDestinationFolder() const { return m_destination; }
  // Where the destination's database is written: the destination, or for a
  // disc its staging folder.
  const std::string& GetArchiveFolder() const { return m_disc ? m_staging : m_destination; }
  bool IsDisc() const { return m_disc; }
  // The files of the exams staged so far, counted against the disc.
  uint64_t& StagedKiB() { return m_stagedKiB; }
  // The disc's burn (none for a disk).
  const std::shared_ptr<HPatientTransBurnCDRWImp>& GetBurnModel() const { return m_burnModel; }
  bool DeletesSource() const { return m_deleteSource; }
  HPatientArchives* GetSourceArchives() const { return m_sourceArchives; }
  HPatientArchives* GetDestinationArchives() const { return m_destinationArchives; }

 private:
  void ReleaseArchives();
  bool OpenStaging();
  void DropStaging();
  // Staged exams whose burn never ran end as cancelled.
  void CancelStaged();
  // The staged exams and the database onto the disc.
  void BurnStaged();
  std::string m_source, m_destination;
  bool m_deleteSource;
  bool m_disc = false;
  std::string m_staging;
  uint64_t m_stagedKiB = 0;
  std::shared_ptr<HPatientTransBurnCDRWImp> m_burnModel;
  bool m_cancelAll = false, m_overwriteAll = false, m_leaveAll = false;
  HPatientArchives* m_sourceArchives = nullptr;
  HPatientArchives* m_destinationArchives = nullptr;
};

// Queues the transfer on the common task worker; the owner hears of what
// cannot wait (a move refused by an exam in use). False when not queued.
bool StartPatientTransfer(const HPatientTransRequest& request, const std::string& destination, bool deleteSource,
                          HInfoHandlerStrategy* owner, HTaskObject** queued = nullptr);

// Copies of a file for a transfer's exam stop when the task is being
// cancelled or the worker is stopped.
class HPatientTransCopyFileNotify : public HFileUtilProgressNotify {
 public:
  explicit HPatientTransCopyFileNotify(HTaskObject* task) : m_task(task) {}
  int32_t OnProgress(uint64_t total, uint64_t done) override;

 private:
  HTaskObject* m_task;
};
