#pragma once
// The disc burn manager: one object for the whole process. It runs one disc
// backup job at a time on its own writer thread and reports progress and the
// end of the job to the registered notice callbacks (on the writer thread).
//
// With a disc in the (simulated) writer a job is written by the burn tools
// of the disc format: a new ISO 9660 session, or a copy onto the disc's UDF
// volume. Without one, the job's files are copied into the folder of the
// recorder drive of the drive tree (a drive letter of kind DRIVE_RECORDER,
// E: unless set).
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "pal/HSemaphore.h"
#include "zivudid/peripheral/OpticalDiscFunc/discbackup/HISOWriter.h"

struct HBurnNode {
  std::string source;
  std::string target;
};
using HBurnList = std::vector<HBurnNode>;

// Answers of StartDiscBurn.
constexpr int32_t BURN_ACCEPTED = 60;
constexpr int32_t BURN_BUSY = 61;
constexpr int32_t BURN_NO_MANAGER = 37;
constexpr int32_t BURN_BAD_LIST = 46;

// The disc formats of the burns (the peripheral preset's disc option).
constexpr int32_t BURN_FORMAT_ISO = 1;
constexpr int32_t BURN_FORMAT_UDF = 2;

// Notice kinds and the values of a finished notice.
constexpr int32_t BURN_NOTICE_PROGRESS = 0;
constexpr int32_t BURN_NOTICE_FINISHED = 1;
constexpr int32_t BURN_RESULT_DONE = 0;
constexpr int32_t BURN_RESULT_FAILED = 1;
constexpr int32_t BURN_RESULT_CANCELLED = 2;

// Positions in the four values of a notice.
constexpr int BURN_VALUE_JOB = 0;
constexpr int BURN_VALUE_KIND = 1;     // DISC_JOB_BURN or DISC_JOB_ERASE
constexpr int BURN_VALUE_PROGRESS = 2;  // progress in percent, or the result
constexpr int BURN_VALUE_ERROR = 3;     // file-layer code; 60 none, 59 cancelled
constexpr int BURN_VALUE_COUNT = 4;

using HBurnNoticeCallback = void (*)(int32_t kind, const int32_t* values);

// The notices as listeners of the named form receive them: a progress
// notice (job id, job kind, the percent the progress grew by) or a finished
// one (job id, job kind, status 0 done / 1 cancelled / 2 failed, the
// file-layer result, 60 for success).
enum BM_Notice_Type : int32_t { BM_NOTICE_PROGRESS = 0, BM_NOTICE_FINISHED = 1 };
union BM_Notice {
  struct {
    int32_t jobId, jobKind, increment, unused;
  } progress;
  struct {
    int32_t jobId, jobKind, status, result;
  } finished;
};
using BM_NoticeListener = void (*)(BM_Notice_Type type, BM_Notice& notice);

// The notices as the application thread publishes them: progress (data: the
// four values of the notice, the progress grown by in percent) and the job's
// end (data: job id, job kind 1, status 0 done / 1 cancelled / 2 failed, the
// file-layer result, 60 for none).
constexpr int32_t BURN_MAIL_PROGRESS = 4507;
constexpr int32_t BURN_MAIL_FINISHED = 4508;
constexpr int32_t BURN_JOB_RESULT_NONE = 60;

// Job kinds, as the notices and GetDiscJobState carry them.
constexpr int32_t DISC_JOB_BURN = 1;
constexpr int32_t DISC_JOB_ERASE = 2;
// Answer of StartDiscErase without an optical drive.
constexpr int32_t BURN_NO_DRIVE = 47;
// What the disc keeps free of every job (KiB): 50 MiB.
constexpr uint32_t DISC_SPACE_RESERVE_KB = 51200;
// An erase's drive says nothing of its progress: one percent each 1.2 s
// (120 ticks of 10 ms) up to 99 stands for it.
constexpr uint32_t ERASE_STEP_TICKS = 120;
constexpr int32_t ERASE_PROGRESS_CEILING = 99;

// The running job: its id, kind (0: none) and progress in percent.
struct HDiscJobState {
  int32_t jobId = 0;
  int32_t kind = 0;
  int32_t progress = 0;
};

// What the patient side asks before a job of its own: the current job's
// id, a state that is not 0 while it runs, and its progress in percent.
struct HBurnJobStatus {
  int32_t jobId = 0;
  int32_t state = 0;
  int32_t value = 0;
};

// The drive was taken (0) or is free again (1); data: the letter. Every
// screen that shows the disc's files hears it.
constexpr int32_t MAIL_DISC_MOUNTED = 76;

struct HBurnUiNotice {
  int32_t mail = 0;
  int32_t values[BURN_VALUE_COUNT] = {};
  // Of a drive notice (mail 76): its parameter and the drive letter.
  uint16_t param = 0;
  char letter = 0;
};

class HBurnWriterTask;
class HBurnMng;

// The progress sink of a job's writers: each step the writers take (in
// percent) moves the job's progress; once the job is cancelled it answers
// false, and the writers stop at their step.
class ProgressNotice : public BurnProgressNotice {
 public:
  ProgressNotice(HBurnMng* mng, int32_t job) : m_mng(mng), m_job(job) {}
  bool Step(int32_t percent) override;

 private:
  HBurnMng* m_mng;
  int32_t m_job;
  int32_t m_done = 0;
};

// A screen that runs disc work of its own and may object to the machine
// going off or into standby while it does.
class HQueryUser {
 public:
  virtual ~HQueryUser() = default;
  virtual bool CanPowerOff() = 0;
  virtual bool CanStandby() = 0;
};

class HBurnMng {
 public:
  static HBurnMng* Instance();

  // Starts a backup job of the list; 60 with the job id written, 61 while a
  // job runs, 37 once powering off or in standby, 46 for an empty list or a
  // node without a source. A node without a target lands in the disc's root
  // (a folder with its whole tree). With deleteSources set, the sources
  // (copies the caller staged for the burn) are deleted when the job ends,
  // whatever its outcome.
  int32_t StartDiscBurn(const HBurnList& list, int32_t* jobId, int32_t deleteSources);
  // Asks the running job to stop; it then finishes with BURN_RESULT_CANCELLED.
  bool CancelDiscBurn();
  // The same for the job of that id only: false when another job, or none,
  // runs, so that a late cancel never stops the next job.
  bool StopDiscBurn(int32_t jobId);
  bool CancelDiscJob(int32_t jobId) { return StopDiscBurn(jobId); }
  bool IsBusy();

  // Starts erasing the rewritable disc in the optical drive: 60 with the
  // job id written, 61 while a job runs, 37 once powering off or in
  // standby, 47 without an optical drive.
  int32_t StartDiscErase(int32_t* jobId);
  // Steps an erase's progress by the clock (10-ms ticks of the caller's
  // clock); the application thread calls it with each idle tick.
  void StepEraseProgress(uint32_t nowTicks);
  // True with the running job filled in; false (kind 0) when none runs.
  bool GetDiscJobState(HDiscJobState& state);
  // True with the current job filled in; false (state 0) when none runs.
  bool GetBurnJobStatus(HBurnJobStatus& status);
  // Room on the disc in KiB, the reserve already taken from the free part;
  // false (both 0) while a job runs, without a drive or a readable disc.
  bool GetDiscSpace(uint32_t& totalKb, uint32_t& freeKb);
  // True when a query user does not want the machine to go off now.
  bool HasPowerOffObjection();

  // The power switch's question (mail 77): true, and no job starts from then
  // on (StartDiscBurn answers 37), when every query user agrees; false is a
  // veto. A running job does not by itself object.
  bool QueryPowerOff();
  // The standby question (mail 108) and its end (109): a running job or a
  // query user objects; while in standby no job starts.
  bool QueryStandby();
  void EndStandby();
  bool AddBurnQueryUser(HQueryUser* user);
  bool RemoveBurnQueryUser(HQueryUser* user);
  // A new start of the program: not powering off, not in standby, nobody
  // asking.
  void ResetPowerState();

  // The notices the writer left for the application thread since the last
  // call, in order; progress comes as increments that add up to 100 for a
  // job that succeeds. Kept in memory, not in the program's message queue,
  // so that a full queue never loses a job's end.
  std::vector<HBurnUiNotice> TakeUiNotices();
  bool HasUiNotices() const { return m_uiPending.load(); }

  bool AddBurnCallback(HBurnNoticeCallback callback);
  // Once this answers, the callback is not running and will not be called.
  bool RemoveBurnCallback(HBurnNoticeCallback callback);
  // The same for listeners of the named notice form; false when already
  // registered, or (remove) when not registered.
  bool AddBurnNoticeListener(BM_NoticeListener listener);
  bool RemoveBurnNoticeListener(BM_NoticeListener listener);

  // How a disc in the writer takes the jobs: a new ISO 9660 session each, or
  // copied onto the disc's UDF volume.
  void SetDiscFormat(int32_t format);
  int32_t GetDiscFormat() const { return m_format; }
  // Where the format comes from: the program installs the question to its
  // peripheral presets (the disc option); none leaves the format as it is.
  using FormatSource = std::function<intptr_t()>;
  void SetFormatSource(FormatSource source);
  // The disc option asked again, as whenever the peripheral presets are
  // reloaded: 2 is UDF, any other answer ISO 9660.
  void ReloadBurnFormat();

  // The drive the simulated writer writes to; marked as a mounted recorder
  // in the drive table.
  void SetRecorderDrive(char letter);
  char GetRecorderDrive();

  // Simulated writer: while held, a job waits before each file for a file
  // allowed by AllowFiles and reports nothing in between, until it is
  // cancelled or the hold is lifted (a slow or stalled drive); a session on
  // a disc waits after each progress step, an erase before it begins.
  // Switching the hold on forgets earlier allowances.
  void HoldJobs(bool hold);
  void AllowFiles(int32_t count);
  // Waits until the last job's thread has ended; 0 ended, 2 timed out.
  int32_t WaitForIdle(int32_t ticks);
  // The end of a recent job (result BURN_RESULT_*, file-layer error); false
  // while it runs or when it is not among the last few jobs.
  bool GetJobResult(int32_t jobId, int32_t& result, int32_t& error);

 private:
  friend class HBurnWriterTask;
  friend class ProgressNotice;
  HBurnMng();
  // Takes the drive for a job of the kind: 60 with the id, or the refusal.
  int32_t StartJob(int32_t kind, int32_t* jobId);
  void Notify(int32_t kind, int32_t job, int32_t value, int32_t error, int32_t jobKind = DISC_JOB_BURN);
  void QueueUiNotice(int32_t kind, int32_t job, int32_t value, int32_t error, int32_t jobKind);
  void CallListeners(int32_t kind, int32_t job, int32_t value, int32_t error, int32_t jobKind);
  void ClearJob(int32_t job, int32_t result, int32_t error);

  std::recursive_mutex m_stateLock;
  HBurnWriterTask* m_task = nullptr;
  bool m_running = false;
  bool m_poweringOff = false;
  bool m_standby = false;
  int32_t m_runningJob = 0;
  std::atomic<int32_t> m_runningKind{0};
  uint32_t m_eraseTick = 0;     // clock of the erase's last step
  bool m_eraseClockSet = false;
  std::vector<HQueryUser*> m_queryUsers;
  int32_t m_nextJobId = 1;
  struct EndedJob {
    int32_t id, result, error;
  };
  std::vector<EndedJob> m_ended;  // the last few, oldest first
  char m_recorder = 'E';
  std::atomic<bool> m_cancel{false};
  std::atomic<int32_t> m_format{BURN_FORMAT_ISO};
  FormatSource m_formatSource;
  std::atomic<bool> m_hold{false};
  HOperationSystem::HSemaphore m_steps{0, 1 << 20};

  std::mutex m_noticeLock;
  std::vector<HBurnNoticeCallback> m_callbacks;
  std::vector<BM_NoticeListener> m_listeners;
  int32_t m_listenerProgress = 0;  // percent told to the named listeners
  std::mutex m_uiLock;
  std::vector<HBurnUiNotice> m_ui;
  int32_t m_uiProgress = 0;  // percent the published notices reached for the job
  std::atomic<bool> m_uiPending{false};
};
