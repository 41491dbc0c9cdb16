/*
 * Runs one disc job on the calling thread and turns its reports into task states. Burn registers
 * OnBurnProgress, starts the job and loops on ReadReport, while the disc layer's thread puts each
 * report into the process-wide pipe. FinishBurn turns the job's end into the tasks' end state; a
 * confirmed cancel or an abort of all tasks stops the job from the loop. Pipe, late slot and
 * call-back are shared by the process, so the code allows for one burn at a time. The staged exams
 * are unlocked on each way out of Burn.
 */
#include "zivudid/component/patient/HBurnCDRWModel.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

#include "pal/HPALTypes.h"
#include "pal/HPipe.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/framework/commontool/HStopwatch.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/tasks/HTaskObject.h"
#include "zivudid/peripheral/file/HFileError.h"

namespace {
constexpr const char* kBurnStartFailed = "Commit burn task failed";
constexpr const char* kBurnTimeOut = "Burn task time out";
constexpr const char* kBurnStopQuestion =
    "This operation will delete all burn tasks and make disc loss data.  Continue or not?";
// A read of the pipe looks at the installed clock this often (ticks), so
// that the long wait for a report runs on that clock.
constexpr int32_t kBurnReadSliceTicks = 10;

// The burn's pipe: made by the burn, read only by it, written by the disc
// layer's thread through the call-back while it is registered.
std::atomic<HOperationSystem::HPipe*> g_burnPipe{nullptr};
// A job's end that found the pipe full (the reader busy with a question)
// waits here instead of being lost: without it the burn would wait out its
// whole time for an end that came.
std::mutex g_lateLock;
// Flag and report are touched only under g_lateLock. There is one slot: a second late end replaces
// the first.
bool g_lateSet = false;
HBurnReport g_late;

// The field order must match DecodeReport; value, for one, takes bytes 12 to 15. Both ends are in
// one process, so native byte order will do.
void EncodeReport(const HBurnReport& r, uint8_t* out) {
  const int32_t fields[5] = {r.type, r.jobId, r.jobKind, r.value, r.error};
  for (int i = 0; i < 5; ++i) std::memcpy(out + i * 4, &fields[i], 4);
}

HBurnReport DecodeReport(const uint8_t* in) {
  int32_t fields[5];
  for (int i = 0; i < 5; ++i) std::memcpy(&fields[i], in + i * 4, 4);
  return HBurnReport{fields[0], fields[1], fields[2], fields[3], fields[4]};
}
static_assert(kBurnReportBytes == 5 * sizeof(int32_t), "a report is five 32-bit values");
static_assert(kBurnPipeBytes / kBurnReportBytes == 256, "the pipe holds 256 reports");

// The disc layer's results in the model's terms.
int32_t ModelResultOf(int32_t layerResult) {
  switch (layerResult) {
    case BURN_RESULT_DONE: return BURN_MODEL_SUCCEEDED;
    case BURN_RESULT_CANCELLED: return BURN_MODEL_CANCELED;
    // A result unknown here counts as a failure, never as a success.
    default: return BURN_MODEL_FAILED;
  }
}
}  // namespace

HBurnCDRWModel::HBurnCDRWModel(const std::string& sourceFolder) : m_sourceFolder(sourceFolder) {}

HBurnCDRWModel::~HBurnCDRWModel() { ClearFiles(); }

void HBurnCDRWModel::AddStagedExam(const HExamData& exam) { m_stagedExams.push_back(exam); }

void HBurnCDRWModel::AddBurnTask(HTaskObject* task) { m_tasks.push_back(task); }

// Only takes the pointer off the list; the task itself is not deleted. A task not in the list is
// ignored.
void HBurnCDRWModel::DeleteTasks(HTaskObject* task) {
  const auto it = std::find(m_tasks.begin(), m_tasks.end(), task);
  if (it != m_tasks.end()) m_tasks.erase(it);
}

void HBurnCDRWModel::SetPathMapping(int32_t sourceStrip, const char* sourcePrefix, int32_t targetStrip,
                                    const char* targetPrefix) {
  m_sourceMap.strip = sourceStrip;
  if (sourcePrefix) m_sourceMap.prefix = sourcePrefix;
  m_targetMap.strip = targetStrip;
  if (targetPrefix) m_targetMap.prefix = targetPrefix;
}

// With strip 4 and prefix "/mnt", "/tmp/a" loses "/tmp" and becomes "/mnt/a". A path shorter than
// the strip becomes the prefix alone; without the min, substr would throw.
std::string HBurnCDRWModel::MapPath(const Mapping& mapping, const std::string& path) {
  if (mapping.strip <= 0) return path;
  return mapping.prefix + path.substr(std::min(path.size(), static_cast<size_t>(mapping.strip)));
}

HBurnNode HBurnCDRWModel::AddFile(const std::string& source, const std::string& target, bool map) {
  HBurnNode node{map ? MapPath(m_sourceMap, source) : source, map ? MapPath(m_targetMap, target) : target};
  m_files.insert(m_files.begin(), node);
  return node;
}

void HBurnCDRWModel::ClearFiles() { m_files.clear(); }

void HBurnCDRWModel::Reset() {
  m_result = BURN_MODEL_NONE;
  m_jobId = 0;
  m_stagedCount = 0;
  ClearFiles();
}

int32_t HBurnCDRWModel::SetTasksState(int32_t state, const char* text, double progress, const char* status,
                                      bool keepCancel) {
  int32_t answer = state;
  bool canceling = false;
  for (HTaskObject* task : m_tasks) {
    answer = task->SetState(state, text, progress, status, keepCancel);
    canceling = canceling || answer == TASK_CANCELING;
  }
  // Every task has been given the state by now. A pending cancel returns before the root is
  // resynced, as the caller still has to settle it. With no tasks, the state passed in comes back.
  if (canceling) return TASK_CANCELING;
  if (!m_tasks.empty()) HTaskObject::ResyncFromRoot(m_tasks.front());
  return answer;
}

bool HBurnCDRWModel::AnyTaskCanceling() {
  return std::any_of(m_tasks.begin(), m_tasks.end(),
                     [](HTaskObject* task) { return task->GetState() == TASK_CANCELING; });
}

// Unlocks but keeps the list. FinishBurn clears it afterwards, so the call at the end of Burn then
// finds nothing to unlock again.
void HBurnCDRWModel::ReleaseExams() {
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  for (const HExamData& exam : m_stagedExams) manager->UnlockExam(m_sourceFolder.c_str(), exam.SeriesIndex);
}

void HBurnCDRWModel::SetOptions(bool mayRetry) {
  for (HTaskObject* task : m_tasks) task->SetPermissions(true, false, mayRetry);
}

// Without an owner nobody can confirm: the answer is no, and a running burn goes on.
bool HBurnCDRWModel::ConfirmStop(HInfoHandlerStrategy* owner) {
  return owner && owner->Confirm(Translate(kBurnStopQuestion), Translate("Confirm"), Translate("OK"),
                                 Translate("Cancel"));
}

void HBurnCDRWModel::OnBurnProgress(int32_t type, const int32_t* record) {
  HOperationSystem::HPipe* pipe = g_burnPipe.load();
  if (!pipe || !record) return;
  const HBurnReport report{type, record[BURN_VALUE_JOB], record[BURN_VALUE_KIND], record[BURN_VALUE_PROGRESS],
                           record[BURN_VALUE_ERROR]};
  uint8_t message[kBurnReportBytes];
  EncodeReport(report, message);
  if (type == BURN_NOTICE_FINISHED) {
    // The end is offered without waiting, since the late slot catches it. A progress report has no
    // such slot and may hold the layer's thread for up to 6000 ticks, 60 s.
    if (pipe->Write(message, kBurnReportBytes, 0) == HOperationSystem::PAL_OK) return;
    std::lock_guard<std::mutex> hold(g_lateLock);
    g_late = report;
    g_lateSet = true;
    return;
  }
  // A pipe that stays full drops the progress report.
  pipe->Write(message, kBurnReportBytes, kBurnPipeWriteTicks);
}

int32_t HBurnCDRWModel::ReadReport(HBurnReport& report) {
  HOperationSystem::HPipe* pipe = g_burnPipe.load();
  if (!pipe) return HOperationSystem::PAL_FAILED;
  // 90000 ticks of 10 ms make 900 s. The limit is on silence, not on the length of the burn, as
  // the clock starts anew with each call.
  constexpr uint32_t kWaitSeconds = kBurnReportWaitTicks / 100;
  HStopwatch waited;
  waited.Start();
  for (;;) {
    uint8_t message[kBurnReportBytes];
    const int32_t read = pipe->Read(message, kBurnReadSliceTicks);
    if (read == HOperationSystem::PAL_OK) {
      report = DecodeReport(message);
      // The pipe carries the reports of whatever job the layer runs, so job number and kind are
      // both checked.
      if (report.jobId == m_jobId && report.jobKind == DISC_JOB_BURN) return read;
      // Another job's: the wait begins anew.
      waited.Start();
      continue;
    }
    // Only an empty slice of 10 ticks goes on to the late slot and the clock; another read error
    // ends the wait at once.
    if (read != HOperationSystem::PAL_TIMEOUT) return read;
    {
      // Read only once the pipe is empty: the reports before it come first.
      std::lock_guard<std::mutex> hold(g_lateLock);
      if (g_lateSet) {
        // The slot is emptied whoever owns the report; another job's end is dropped without
        // restarting the wait.
        g_lateSet = false;
        if (g_late.jobId == m_jobId && g_late.jobKind == DISC_JOB_BURN) {
          report = g_late;
          return HOperationSystem::PAL_OK;
        }
      }
    }
    uint32_t seconds = 0, micro = 0;
    waited.Elapsed(seconds, micro);
    if (seconds >= kWaitSeconds) return HOperationSystem::PAL_TIMEOUT;
  }
}

// The call-back goes before the pipe it writes to. The exchange leaves null behind, so a repeated
// call deletes nothing.
void HBurnCDRWModel::EndWaiting() {
  HBurnMng::Instance()->RemoveBurnCallback(&HBurnCDRWModel::OnBurnProgress);
  delete g_burnPipe.exchange(nullptr);
}

void HBurnCDRWModel::Burn(HInfoHandlerStrategy* owner) {
  // Aborted before the start: no job and no listener exist yet, but the exams are already locked
  // and must be let go.
  if (IsTaskAbortAll()) {
    SetTasksState(TASK_CANCEL, nullptr, -1.0, nullptr, false);
    ReleaseExams();
    m_stagedExams.clear();
    return;
  }
  HBurnMng* burner = HBurnMng::Instance();
  // Listening before the job starts: a short job's reports are not lost.
  if (!g_burnPipe.load()) g_burnPipe = new HOperationSystem::HPipe(kBurnPipeBytes, kBurnReportBytes);
  // Pipe and late slot are emptied before the call-back is registered; emptied later, they could
  // lose a report of the new job.
  g_burnPipe.load()->Clear();
  {
    std::lock_guard<std::mutex> hold(g_lateLock);
    g_lateSet = false;
  }
  burner->AddBurnCallback(&HBurnCDRWModel::OnBurnProgress);
  m_reached = 0;
  int32_t job = 0;
  if (burner->StartDiscBurn(m_files, &job, 0) != BURN_ACCEPTED) {
    EndWaiting();
    SetTasksState(TASK_FAILED, Translate(kBurnStartFailed), 0.0, nullptr, false);
    ReleaseExams();
    m_stagedExams.clear();
    return;
  }
  // ReadReport filters on this number, so it is set before the first read. Reports the job has
  // sent meanwhile wait in the pipe.
  m_jobId = job;
  // No retry while the job runs; the loop at the end of Burn allows it again.
  SetOptions(false);
  HBurnReport report;
  int32_t read = HOperationSystem::PAL_OK;
  while ((read = ReadReport(report)) == HOperationSystem::PAL_OK) {
    if (report.type == BURN_NOTICE_FINISHED) {
      // The job ended while a cancel was pending. If the user confirms, the tasks end as cancelled
      // and FinishBurn with its hooks is skipped; if not, the job's own result counts.
      if (AnyTaskCanceling() && ConfirmStop(owner))
        SetTasksState(TASK_CANCEL, nullptr, -1.0, nullptr, false);
      else
        FinishBurn(report, owner);
      break;
    }
    // The writer tells where it stands; the tasks follow what it gained.
    m_reached += std::max(0, report.value - m_reached);
    // 37 percent gives 0.37; 100 percent would give 1.0 and is shown as 0.99.
    double progress = m_reached / 100.0;
    // Done only when the job says so.
    if (progress > 0.999999 && progress < 1.000001) progress = 0.99;
    // An abort of all tasks stops the job without a question and without waiting for its end.
    if (IsTaskAbortAll()) {
      burner->StopDiscBurn(job);
      SetTasksState(TASK_CANCEL, nullptr, -1.0, nullptr, false);
      break;
    }
    // With keepCancel true a cancel the user has asked for survives the update and comes back as
    // TASK_CANCELING.
    if (SetTasksState(TASK_ACTIVE, nullptr, progress, nullptr, true) != TASK_CANCELING) continue;
    if (ConfirmStop(owner)) {
      burner->StopDiscBurn(job);
      // Waits for the stopped job to end before the exams are unlocked below. The result is not
      // kept in read, so a timeout here does not lead to the timeout branch, and the tasks end as
      // cancelled.
      while (ReadReport(report) == HOperationSystem::PAL_OK && report.type != BURN_NOTICE_FINISHED) {
      }
      SetTasksState(TASK_CANCEL, nullptr, -1.0, nullptr, false);
      break;
    }
    // Refused: the cancel request goes.
    SetTasksState(TASK_ACTIVE, nullptr, progress, nullptr, false);
  }
  burner->RemoveBurnCallback(&HBurnCDRWModel::OnBurnProgress);
  // The breaks above leave read at PAL_OK; a timeout gets here only through the loop's condition.
  if (read == HOperationSystem::PAL_TIMEOUT) {
    if (AnyTaskCanceling() && ConfirmStop(owner))
      SetTasksState(TASK_CANCEL, nullptr, -1.0, nullptr, false);
    else
      SetTasksState(TASK_FAILED, Translate(kBurnTimeOut), 0.0, nullptr, false);
    m_result = BURN_MODEL_FAILED;
  }
  // A cancel asked for too late to stop anything still has to end, or the task would stay in
  // TASK_CANCELING. The other tasks may be retried.
  for (HTaskObject* task : m_tasks) {
    if (task->GetState() == TASK_CANCELING)
      task->SetState(TASK_CANCEL, nullptr, -1.0, nullptr, false);
    else
      task->SetPermissions(true, false, true);
  }
  EndWaiting();
  ReleaseExams();
}

// The exams are unlocked first, but the list is cleared only at the end, so the hooks can still
// read which exams were staged.
void HBurnCDRWModel::FinishBurn(const HBurnReport& report, HInfoHandlerStrategy* owner) {
  ReleaseExams();
  m_result = ModelResultOf(report.value);
  switch (m_result) {
    case BURN_MODEL_SUCCEEDED:
      OnBurnSucceeded(owner);
      SetTasksState(TASK_SUCCESS, nullptr, 1.0, nullptr, false);
      break;
    case BURN_MODEL_FAILED: {
      // Retrying one exam burns the whole disc again.
      if (!m_tasks.empty()) GetRootTask(m_tasks.front())->SetRetryWithParent(true);
      OnBurnFailed();
      const char* text = Translate(HFileErrInfo::GetErrorText(report.error));
      // A bare "Failed" says no more than the state does, so no text is passed. Both sides are
      // translated, which keeps the comparison valid in any language.
      if (text && std::strcmp(text, Translate("Failed")) == 0) text = nullptr;
      SetTasksState(TASK_FAILED, text, -1.0, nullptr, false);
      break;
    }
    default:
      OnBurnCanceled();
      SetTasksState(TASK_CANCEL, nullptr, -1.0, nullptr, false);
      break;
  }
  m_stagedExams.clear();
}

HDiscBurnStepObject::HDiscBurnStepObject(HTaskObject* parent, HInfoHandlerStrategy* owner, Burn burn,
                                         HBurnCDRWModel* model)
    : HTaskObject(parent, owner), m_burn(std::move(burn)), m_model(model) {
  if (m_model) m_model->AddBurnTask(this);
}

// A model that ends earlier must be unbound first, or this call would reach a dead object. A step
// that ends first leaves no dangling pointer in the model's task list.
HDiscBurnStepObject::~HDiscBurnStepObject() {
  if (m_model) m_model->DeleteTasks(this);
}

// Returns false on every path, so the return value does not tell how the burn went. A step that
// has already failed, been cancelled or succeeded does not burn again.
bool HDiscBurnStepObject::Execute() {
  const int32_t state = GetState();
  if (state == TASK_FAILED || state == TASK_CANCEL || state == TASK_SUCCESS) return false;
  HTaskObject::Execute();
  if (m_burn) m_burn(this);
  return false;
}
