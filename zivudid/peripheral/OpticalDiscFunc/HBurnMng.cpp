#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "pal/HLog.h"
#include "pal/HTask.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/peripheral/OpticalDiscFunc/Dvdrw/HSimMmcDrive.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBackupTools.h"
#include "zivudid/peripheral/OpticalDiscFunc/HCDRWRecorder.h"
#include "zivudid/peripheral/OpticalDiscFunc/HDiscPresencePoller.h"
#include "zivudid/peripheral/OpticalDiscFunc/HDiscStatusMng.h"
#include "zivudid/peripheral/OpticalDiscFunc/discbackup/HISOWriter.h"
#include "zivudid/peripheral/OpticalDiscFunc/udffs/HUDFFile.h"
#include "zivudid/peripheral/peripheral/common/src/HPeriPal.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HFileUtil.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "zivudid/peripheral/file/HWinFile.h"

namespace {

constexpr size_t kMaxUiNotices = 256;

// Where a target of the job lands on the simulated disc: its drive part is
// replaced by the recorder's; an empty target stays empty (the disc's root).
// Targets that climb out of the disc ("..") or name only a folder are
// refused.
bool DiscPath(char recorder, const std::string& target, std::string& out) {
  if (target.empty()) {
    out.clear();
    return true;
  }
  std::string rest = target;
  if (rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':') rest.erase(0, 2);
  while (!rest.empty() && rest[0] == '\\') rest.erase(0, 1);
  if (rest.empty() || rest.back() == '\\') return false;
  size_t start = 0;
  while (start <= rest.size()) {
    size_t end = rest.find('\\', start);
    if (end == std::string::npos) end = rest.size();
    std::string part = rest.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  out = std::string(1, recorder) + ":\\" + rest;
  return true;
}

// Writes one file onto the simulated disc. The disc keeps names as the disc
// file system spells them ("IMG1." included), which the drive tree's own
// medium back end would refuse, so the disc side is written as the drive
// itself would: straight into the recorder's host folder, through a
// temporary name so that a broken write never leaves a half-written file.
int32_t CopyToDisc(const std::string& source, const std::string& target) {
  std::string host;
  if (!HHostPath::ToHost(target, host)) return FILE_ERR_BAD_NAME;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(host).parent_path(), ec);
  if (ec) return FILE_ERR_COPY_FAILED;
  HFile in;
  if (!in.Open(source.c_str(), HFile::MODE_READ)) return in.GetError();
  std::string temp = host + ".part";
  std::FILE* out = std::fopen(temp.c_str(), "wb");
  if (!out) return FILE_ERR_OPEN_FAILED;
  std::vector<uint8_t> buffer(1 << 18);
  int32_t error = FILE_ERR_NONE;
  while (true) {
    int32_t n = in.Read(buffer.data(), static_cast<int32_t>(buffer.size()));
    if (n < 0) {
      error = in.GetError();
      break;
    }
    if (n == 0) break;
    if (std::fwrite(buffer.data(), 1, static_cast<size_t>(n), out) != static_cast<size_t>(n)) {
      error = FILE_ERR_NO_SPACE;
      break;
    }
  }
  if (error == FILE_ERR_NONE) error = FlushHostFile(out);
  if (std::fclose(out) != 0 && error == FILE_ERR_NONE) error = FILE_ERR_NO_SPACE;
  if (error == FILE_ERR_NONE) error = ReplaceHostFile(temp, host);
  if (error != FILE_ERR_NONE) {
    std::remove(temp.c_str());
    return error;
  }
  return FlushHostFolder(host.substr(0, host.rfind('/')));
}

// The job's name: its start time, local.
std::string JobName() {
  char name[256];
  const PeriPal& pal = IsPeriPalInstalled() ? GetPeriPal() : HostPeriPal();
  const int64_t now = pal.Time(nullptr);
  struct tm t {};
  if (!pal.LocalTime(&now, &t)) {
    t = {};
    t.tm_mday = 1;
  }
  std::snprintf(name, sizeof(name), "%04d%02d%02d_%02d%02d%02d", (t.tm_year + 1900) % 10000, (t.tm_mon + 1) % 100,
                t.tm_mday % 100, t.tm_hour % 100, t.tm_min % 100, t.tm_sec % 100);
  return name;
}

// The writer of the disc format, or none for a format the disc cannot take.
std::unique_ptr<HBackupTools> MakeBackupTools(int32_t format, char letter, BurnProgressNotice* sink) {
  if (format == BURN_FORMAT_ISO) return std::make_unique<HISOTools>(letter, sink);
  if (format == BURN_FORMAT_UDF) return std::make_unique<HUDFTools>(letter, sink);
  return nullptr;
}

}  // namespace

bool ProgressNotice::Step(int32_t percent) {
  if (m_mng->m_cancel) return false;
  m_done = std::clamp(m_done + percent, 0, 100);
  m_mng->Notify(BURN_NOTICE_PROGRESS, m_job, m_done, FILE_ERR_NONE);
  // A held writer (a slow drive) goes on after each step only when let.
  if (m_mng->m_hold) m_mng->m_steps.Wait(HOperationSystem::PAL_WAIT_FOREVER);
  return !m_mng->m_cancel;
}

// The simulated disc writer: one thread per job.
class HBurnWriterTask : public HOperationSystem::HTask {
 public:
  HBurnWriterTask(HBurnMng* mng, HBurnList list, int32_t job, char recorder, int32_t kind = DISC_JOB_BURN,
                  bool deleteSources = false)
      : m_mng(mng),
        m_list(std::move(list)),
        m_job(job),
        m_recorder(recorder),
        m_kind(kind),
        m_format(mng->m_format),
        m_name(JobName()),
        m_deleteSources(deleteSources) {}
  ~HBurnWriterTask() override { Terminate(); }

  int32_t Run() override {
    if (m_kind == DISC_JOB_ERASE) return RunEraseJob();
    if (HSimMmcDrive::Instance().HasMedium()) return RunBurnJob();
    const int32_t count = static_cast<int32_t>(m_list.size());
    for (int32_t i = 0; i < count; ++i) {
      if (m_mng->m_hold) m_mng->m_steps.Wait(HOperationSystem::PAL_WAIT_FOREVER);
      if (m_mng->m_cancel || IsStopRequested()) return Finish(BURN_RESULT_CANCELLED, FILE_ERR_CANCELLED);
      const HBurnNode& node = m_list[static_cast<size_t>(i)];
      std::string target;
      if (!DiscPath(m_recorder, node.target, target)) return Finish(BURN_RESULT_FAILED, FILE_ERR_BAD_NAME);
      const int32_t error = target.empty() ? CopyToDiscRoot(node.source) : CopyToDisc(node.source, target);
      if (error != FILE_ERR_NONE) return Finish(BURN_RESULT_FAILED, error);
      m_mng->Notify(BURN_NOTICE_PROGRESS, m_job, (i + 1) * 100 / count, FILE_ERR_NONE);
    }
    return Finish(BURN_RESULT_DONE, FILE_ERR_NONE);
  }

 private:
  // A source without a target: a file lands in the disc's root under its
  // name, a folder there with its whole tree.
  int32_t CopyToDiscRoot(const std::string& source) {
    const std::string root = std::string(1, m_recorder) + ":\\";
    const size_t cut = source.find_last_of('\\');
    const std::string parent = cut == std::string::npos ? std::string() : source.substr(0, cut + 1);
    if (!HFsObj().IsDirectory(source.c_str()))
      return CopyToDisc(source, root + (cut == std::string::npos ? source : source.substr(cut + 1)));
    HFileUtil util;
    std::vector<FilePath> tree;
    uint64_t total = 0;
    if (!util.CollectTree(source.c_str(), tree, total)) return util.GetError();
    for (const FilePath& entry : tree) {
      if (entry.folder) continue;
      const int32_t error = CopyToDisc(parent + entry.name, root + entry.name);
      if (error != FILE_ERR_NONE) return error;
    }
    return FILE_ERR_NONE;
  }

  // A disc in the writer: the job is written by the tools of the disc
  // format, a disc that carries the other file system refused, and the disc
  // mounted afresh afterwards, so that the drive table sees what it holds.
  int32_t RunBurnJob() {
    char letter = 0;
    if (!HDrvSymbol::Instance().FindFirstDriveOfKind(letter, DRIVE_RECORDER))
      return Finish(BURN_RESULT_FAILED, FILE_ERR_NO_RECORDERS);
    std::vector<BurnSource> sources;
    for (const HBurnNode& n : m_list) {
      std::string target;
      if (!DiscPath(letter, n.target, target)) return Finish(BURN_RESULT_FAILED, FILE_ERR_BAD_NAME);
      sources.push_back({n.source, target});
    }
    HDiscStatusMng& status = HDiscStatusMng::GetInstance();
    const int32_t onDisc = status.GetFSType(letter);
    if (onDisc != DISC_FS_NONE && onDisc != m_format) return Finish(BURN_RESULT_FAILED, FILE_ERR_OTHER_DISC_FS);
    std::string label;
    if (!status.GetVolumeLabel(letter, label) || label.empty()) label = m_name;
    ProgressNotice progress(m_mng, m_job);
    std::unique_ptr<HBackupTools> tools = MakeBackupTools(m_format, letter, &progress);
    if (!tools) return Finish(BURN_RESULT_FAILED, FILE_ERR_GENERAL);

    // The job owns the drive; the poller leaves it alone for the whole burn.
    status.SetExclusiveFileAccess();
    DiscPresencePoller& poller = DiscPresencePoller::Instance();
    poller.Pause();
    poller.SetBusy(true);
    status.LockTray(letter, true);
    const bool ok = tools->Burn(sources, 1, label.c_str());
    HLOG_DEBUG("BurnDisc backUp ret:%d, drv_list:%c\n", ok ? 1 : 0, letter);
    status.SetDiscPresent(letter, false);
    status.SetDiscPresent(letter, true);
    status.LockTray(letter, false);
    poller.SetBusy(false);
    poller.Resume();
    status.ClearExclusiveFileAccess();
    if (ok) return Finish(BURN_RESULT_DONE, FILE_ERR_NONE);
    const int32_t error = tools->GetError();
    if (m_mng->m_cancel || error == FILE_ERR_CANCELLED) return Finish(BURN_RESULT_CANCELLED, FILE_ERR_CANCELLED);
    return Finish(BURN_RESULT_FAILED, error == FILE_ERR_NONE ? FILE_ERR_GENERAL : error);
  }

  // Erasing a rewritable disc. The drive tells nothing while it erases;
  // the application thread's clock moves the progress meanwhile. The
  // presence poller leaves the drive alone, and the blank disc is mounted
  // afresh at the end, so that every screen sees an empty disc.
  int32_t RunEraseJob() {
    if (m_mng->m_hold) m_mng->m_steps.Wait(HOperationSystem::PAL_WAIT_FOREVER);
    if (m_mng->m_cancel || IsStopRequested()) return Finish(BURN_RESULT_CANCELLED, FILE_ERR_CANCELLED);
    HDiscStatusMng& status = HDiscStatusMng::GetInstance();
    DiscPresencePoller& poller = DiscPresencePoller::Instance();
    poller.Pause();
    poller.SetBusy(true);
    status.SetExclusiveFileAccess();
    const bool ok = status.EraseDisc(m_recorder);
    const int32_t error = status.GetError();
    status.ClearExclusiveFileAccess();
    poller.SetBusy(false);
    poller.Resume();
    status.SetDiscPresent(m_recorder, true);
    if (ok) return Finish(BURN_RESULT_DONE, FILE_ERR_NONE);
    return Finish(BURN_RESULT_FAILED, error == FILE_ERR_NONE ? FILE_ERR_GENERAL : error);
  }

  // The manager takes new jobs before the finished notice goes out, so that
  // whoever waits for it may start the next job at once.
  int32_t Finish(int32_t result, int32_t error) {
    if (m_deleteSources) DeleteSources();
    m_mng->ClearJob(m_job, result, error);
    m_mng->Notify(BURN_NOTICE_FINISHED, m_job, result, error, m_kind);
    return result;
  }

  // The copies the caller staged for the job go, whatever its outcome;
  // what cannot be deleted stays (nothing else to do about it here).
  void DeleteSources() {
    std::vector<std::string> paths;
    for (const HBurnNode& n : m_list)
      if (!n.source.empty()) paths.push_back(n.source);
    HFileUtilInquire inquiry(true, true);
    HFileUtil().DeleteFiles(paths, nullptr, &inquiry);
  }

  HBurnMng* m_mng;
  HBurnList m_list;
  int32_t m_job;
  char m_recorder;
  int32_t m_kind;
  int32_t m_format;  // the disc format when the job started
  std::string m_name;
  bool m_deleteSources;
};

HBurnMng* HBurnMng::Instance() {
  // Lives until the program ends, so that a job still writing at exit never
  // outlives its manager.
  static HBurnMng* mng = new HBurnMng();
  return mng;
}

HBurnMng::HBurnMng() { SetRecorderDrive('E'); }

void HBurnMng::SetDiscFormat(int32_t format) {
  m_format = format == BURN_FORMAT_UDF ? BURN_FORMAT_UDF : BURN_FORMAT_ISO;
}

void HBurnMng::SetFormatSource(FormatSource source) {
  std::lock_guard<std::recursive_mutex> g(m_stateLock);
  m_formatSource = std::move(source);
}

void HBurnMng::ReloadBurnFormat() {
  FormatSource source;
  {
    std::lock_guard<std::recursive_mutex> g(m_stateLock);
    source = m_formatSource;
  }
  if (source) SetDiscFormat(static_cast<int32_t>(source()));
}

void HBurnMng::SetRecorderDrive(char letter) {
  std::lock_guard<std::recursive_mutex> g(m_stateLock);
  m_recorder = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  HDrvSymbol::Instance().SetDriveKind(m_recorder, DRIVE_RECORDER);
  HDrvSymbol::Instance().SetMounted(m_recorder, true);
}

char HBurnMng::GetRecorderDrive() {
  std::lock_guard<std::recursive_mutex> g(m_stateLock);
  return m_recorder;
}

int32_t HBurnMng::StartDiscBurn(const HBurnList& list, int32_t* jobId, int32_t deleteSources) {
  if (list.empty()) return BURN_BAD_LIST;
  for (const HBurnNode& n : list)
    if (n.source.empty()) return BURN_BAD_LIST;
  std::lock_guard<std::recursive_mutex> g(m_stateLock);
  int32_t id = 0;
  const int32_t taken = StartJob(DISC_JOB_BURN, &id);
  if (taken != BURN_ACCEPTED) return taken;
  m_task = new HBurnWriterTask(this, list, id, m_recorder, DISC_JOB_BURN, deleteSources != 0);
  if (jobId) *jobId = id;
  m_task->Resume();
  return BURN_ACCEPTED;
}

int32_t HBurnMng::StartDiscErase(int32_t* jobId) {
  std::lock_guard<std::recursive_mutex> g(m_stateLock);
  if (m_running) return BURN_BUSY;
  if (m_poweringOff || m_standby) return BURN_NO_MANAGER;
  char letter = 0;
  if (!HDrvSymbol::Instance().FindFirstDriveOfKind(letter, DRIVE_RECORDER)) return BURN_NO_DRIVE;
  int32_t id = 0;
  const int32_t taken = StartJob(DISC_JOB_ERASE, &id);
  if (taken != BURN_ACCEPTED) return taken;
  m_eraseClockSet = false;
  m_task = new HBurnWriterTask(this, {}, id, m_recorder, DISC_JOB_ERASE);
  if (jobId) *jobId = id;
  m_task->Resume();
  return BURN_ACCEPTED;
}

int32_t HBurnMng::StartJob(int32_t kind, int32_t* jobId) {
  if (m_running) return BURN_BUSY;
  if (m_poweringOff || m_standby) return BURN_NO_MANAGER;
  if (m_task) {
    // The last job has reported its end; its thread is only returning.
    m_task->Wait(HOperationSystem::PAL_WAIT_FOREVER);
    delete m_task;
    m_task = nullptr;
  }
  // The drive table may have been rebuilt since the recorder was set.
  SetRecorderDrive(m_recorder);
  const int32_t id = m_nextJobId;
  // Ids stay positive: after the largest the count starts again at 1.
  m_nextJobId = m_nextJobId == INT32_MAX ? 1 : m_nextJobId + 1;
  m_runningJob = id;
  m_runningKind = kind;
  m_cancel = false;
  m_running = true;
  *jobId = id;
  return BURN_ACCEPTED;
}

void HBurnMng::StepEraseProgress(uint32_t nowTicks) {
  int32_t job = 0, reached = 0;
  {
    std::lock_guard<std::recursive_mutex> g(m_stateLock);
    if (!m_running || m_runningKind != DISC_JOB_ERASE) return;
    if (!m_eraseClockSet) {
      m_eraseClockSet = true;
      m_eraseTick = nowTicks;
      return;
    }
    if (nowTicks - m_eraseTick <= ERASE_STEP_TICKS) return;
    {
      std::lock_guard<std::mutex> u(m_uiLock);
      if (m_uiProgress >= ERASE_PROGRESS_CEILING) return;
      reached = m_uiProgress + 1;
    }
    m_eraseTick = nowTicks;
    job = m_runningJob;
    // Queued while the job is known to run: its end cannot come between.
    QueueUiNotice(BURN_NOTICE_PROGRESS, job, reached, FILE_ERR_NONE, DISC_JOB_ERASE);
  }
  CallListeners(BURN_NOTICE_PROGRESS, job, reached, FILE_ERR_NONE, DISC_JOB_ERASE);
}

bool HBurnMng::GetBurnJobStatus(HBurnJobStatus& status) {
  HDiscJobState job;
  status.state = 0;
  if (!GetDiscJobState(job)) return false;
  status.jobId = job.jobId;
  status.state = job.kind;
  status.value = job.progress;
  return true;
}

bool HBurnMng::GetDiscJobState(HDiscJobState& state) {
  std::lock_guard<std::recursive_mutex> g(m_stateLock);
  if (!m_running) {
    state.kind = 0;
    return false;
  }
  state.jobId = m_runningJob;
  state.kind = m_runningKind;
  std::lock_guard<std::mutex> u(m_uiLock);
  state.progress = std::min(m_uiProgress, 100);
  return true;
}

bool HBurnMng::GetDiscSpace(uint32_t& totalKb, uint32_t& freeKb) {
  std::lock_guard<std::recursive_mutex> g(m_stateLock);
  totalKb = freeKb = 0;
  char letter = 0;
  if (m_running || !HDrvSymbol::Instance().FindFirstDriveOfKind(letter, DRIVE_RECORDER)) return false;
  uint32_t total = 0, free = 0;
  if (!HDiscStatusMng::GetInstance().GetDiscCapacity(letter, total, free)) return false;
  // A mounted file system knows better what is left than the bare disc.
  const int32_t fs = HDrvSymbol::Instance().GetFsType(letter);
  if (fs == Fs_ISO9660) {
    uint32_t sessionTotal = 0;
    if (!HCDRWRecorder(letter).QuerySpace(true, sessionTotal, free)) return false;
  } else if (fs == Fs_UDF) {
    HUDFFile volume;
    const char path[] = {letter, ':', '\\', 0};
    if (!volume.GetAvailableSpace(path, free)) return false;
  }
  totalKb = total;
  freeKb = free > DISC_SPACE_RESERVE_KB ? free - DISC_SPACE_RESERVE_KB : 0;
  return true;
}

bool HBurnMng::HasPowerOffObjection() {
  std::lock_guard<std::recursive_mutex> g(m_stateLock);
  for (HQueryUser* user : m_queryUsers)
    if (!user->CanPowerOff()) return true;
  return false;
}

bool HBurnMng::CancelDiscBurn() {
  std::lock_guard<std::recursive_mutex> g(m_stateLock);
  if (!m_running) return false;
  m_cancel = true;
  m_steps.Post();
  return true;
}

bool HBurnMng::StopDiscBurn(int32_t jobId) {
  std::lock_guard<std::recursive_mutex> g(m_stateLock);
  if (!m_running || jobId != m_runningJob) return false;
  return CancelDiscBurn();
}

bool HBurnMng::QueryPowerOff() {
  std::lock_guard<std::recursive_mutex> g(m_stateLock);
  for (HQueryUser* user : m_queryUsers)
    if (!user->CanPowerOff()) return false;
  m_queryUsers.clear();
  m_poweringOff = true;
  return true;
}

bool HBurnMng::QueryStandby() {
  std::lock_guard<std::recursive_mutex> g(m_stateLock);
  if (m_standby) return true;
  if (m_running) return false;
  for (HQueryUser* user : m_queryUsers)
    if (!user->CanStandby()) return false;
  m_standby = true;
  return true;
}

void HBurnMng::EndStandby() {
  std::lock_guard<std::recursive_mutex> g(m_stateLock);
  m_standby = false;
}

bool HBurnMng::AddBurnQueryUser(HQueryUser* user) {
  std::lock_guard<std::recursive_mutex> g(m_stateLock);
  if (!user || std::find(m_queryUsers.begin(), m_queryUsers.end(), user) != m_queryUsers.end()) return false;
  m_queryUsers.push_back(user);
  return true;
}

bool HBurnMng::RemoveBurnQueryUser(HQueryUser* user) {
  std::lock_guard<std::recursive_mutex> g(m_stateLock);
  auto it = std::find(m_queryUsers.begin(), m_queryUsers.end(), user);
  if (it == m_queryUsers.end()) return false;
  m_queryUsers.erase(it);
  return true;
}

void HBurnMng::ResetPowerState() {
  std::lock_guard<std::recursive_mutex> g(m_stateLock);
  m_poweringOff = false;
  m_standby = false;
  m_queryUsers.clear();
}

bool HBurnMng::IsBusy() {
  std::lock_guard<std::recursive_mutex> g(m_stateLock);
  return m_running;
}

void HBurnMng::HoldJobs(bool hold) {
  if (hold) {
    while (m_steps.Wait(HOperationSystem::PAL_NO_WAIT) == HOperationSystem::PAL_OK) {
    }
  }
  m_hold = hold;
  if (!hold) m_steps.Post();
}

void HBurnMng::AllowFiles(int32_t count) {
  for (int32_t i = 0; i < count; ++i) m_steps.Post();
}

int32_t HBurnMng::WaitForIdle(int32_t ticks) {
  HBurnWriterTask* task;
  {
    std::lock_guard<std::recursive_mutex> g(m_stateLock);
    task = m_task;
  }
  return task ? task->Wait(ticks) : HOperationSystem::PAL_OK;
}

bool HBurnMng::GetJobResult(int32_t jobId, int32_t& result, int32_t& error) {
  std::lock_guard<std::recursive_mutex> g(m_stateLock);
  for (const EndedJob& e : m_ended)
    if (e.id == jobId) {
      result = e.result;
      error = e.error;
      return true;
    }
  return false;
}

void HBurnMng::ClearJob(int32_t job, int32_t result, int32_t error) {
  std::lock_guard<std::recursive_mutex> g(m_stateLock);
  // A few are kept: whoever waits for a job may read its end a little late.
  constexpr size_t kKept = 8;
  if (m_ended.size() >= kKept) m_ended.erase(m_ended.begin());
  m_ended.push_back({job, result, error});
  m_running = false;
  m_runningJob = 0;
  m_runningKind = 0;
}

bool HBurnMng::AddBurnCallback(HBurnNoticeCallback callback) {
  if (!callback) return false;
  std::lock_guard<std::mutex> g(m_noticeLock);
  if (std::find(m_callbacks.begin(), m_callbacks.end(), callback) != m_callbacks.end()) return false;
  m_callbacks.push_back(callback);
  return true;
}

bool HBurnMng::AddBurnNoticeListener(BM_NoticeListener listener) {
  if (!listener) return false;
  std::lock_guard<std::mutex> g(m_noticeLock);
  if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end()) return false;
  m_listeners.push_back(listener);
  return true;
}

bool HBurnMng::RemoveBurnNoticeListener(BM_NoticeListener listener) {
  std::lock_guard<std::mutex> g(m_noticeLock);
  auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
  if (it == m_listeners.end()) return false;
  m_listeners.erase(it);
  return true;
}

bool HBurnMng::RemoveBurnCallback(HBurnNoticeCallback callback) {
  std::lock_guard<std::mutex> g(m_noticeLock);
  auto it = std::find(m_callbacks.begin(), m_callbacks.end(), callback);
  if (it == m_callbacks.end()) return false;
  m_callbacks.erase(it);
  return true;
}

std::vector<HBurnUiNotice> HBurnMng::TakeUiNotices() {
  std::lock_guard<std::mutex> g(m_uiLock);
  std::vector<HBurnUiNotice> taken;
  taken.swap(m_ui);
  m_uiPending = false;
  return taken;
}

void HBurnMng::QueueUiNotice(int32_t kind, int32_t job, int32_t value, int32_t error, int32_t jobKind) {
  const char letter = kind == BURN_NOTICE_FINISHED ? GetRecorderDrive() : 0;
  {
    std::lock_guard<std::mutex> g(m_uiLock);
    auto add = [&](int32_t mail, int32_t third, int32_t fourth) {
      HBurnUiNotice n;
      n.mail = mail;
      n.values[0] = job;
      n.values[1] = jobKind;
      n.values[2] = third;
      n.values[3] = fourth;
      m_ui.push_back(n);
    };
    if (kind == BURN_NOTICE_PROGRESS) {
      // The writer tells where it stands; the notices tell how far it moved.
      const int32_t to = std::clamp(value, 0, 100);
      if (to > m_uiProgress) add(BURN_MAIL_PROGRESS, to - m_uiProgress, 0);
      m_uiProgress = std::max(m_uiProgress, to);
    } else {
      if (value == BURN_RESULT_DONE && m_uiProgress < 100) add(BURN_MAIL_PROGRESS, 100 - m_uiProgress, 0);
      if (jobKind == DISC_JOB_ERASE) {
        // The erased disc is free again before its end is told, so that a
        // screen hearing both keeps the outcome.
        HBurnUiNotice drive;
        drive.mail = MAIL_DISC_MOUNTED;
        drive.param = 1;
        drive.letter = letter;
        m_ui.push_back(drive);
      }
      const int32_t status = value == BURN_RESULT_DONE ? 0 : value == BURN_RESULT_CANCELLED ? 1 : 2;
      add(BURN_MAIL_FINISHED, status, value == BURN_RESULT_DONE ? BURN_JOB_RESULT_NONE : error);
      m_uiProgress = 0;
    }
    // Nobody has taken them for long (no screen runs): the oldest progress
    // goes, a job's end never does.
    while (m_ui.size() > kMaxUiNotices) {
      auto progress = std::find_if(m_ui.begin(), m_ui.end(),
                                   [](const HBurnUiNotice& n) { return n.mail == BURN_MAIL_PROGRESS; });
      if (progress == m_ui.end()) break;
      m_ui.erase(progress);
    }
    m_uiPending = true;
  }
  KernelWakeLoop();
}

void HBurnMng::Notify(int32_t kind, int32_t job, int32_t value, int32_t error, int32_t jobKind) {
  QueueUiNotice(kind, job, value, error, jobKind);
  CallListeners(kind, job, value, error, jobKind);
}

void HBurnMng::CallListeners(int32_t kind, int32_t job, int32_t value, int32_t error, int32_t jobKind) {
  int32_t values[BURN_VALUE_COUNT] = {};
  values[BURN_VALUE_JOB] = job;
  values[BURN_VALUE_KIND] = jobKind;
  values[BURN_VALUE_PROGRESS] = value;
  values[BURN_VALUE_ERROR] = error;
  // Held while calling, so that an unregistered callback is never running.
  std::lock_guard<std::mutex> g(m_noticeLock);
  for (HBurnNoticeCallback cb : m_callbacks) cb(kind, values);
  if (m_listeners.empty()) {
    if (kind == BURN_NOTICE_FINISHED) m_listenerProgress = 0;
    return;
  }
  // The named form tells increments, as the published notices do: a job
  // that succeeds adds up to 100 before its end.
  auto progress = [&](int32_t to) {
    BM_Notice n{};
    n.progress = {job, jobKind, to - m_listenerProgress, 0};
    m_listenerProgress = to;
    for (BM_NoticeListener l : m_listeners) l(BM_NOTICE_PROGRESS, n);
  };
  if (kind == BURN_NOTICE_PROGRESS) {
    const int32_t to = std::clamp(value, 0, 100);
    if (to > m_listenerProgress) progress(to);
    return;
  }
  if (value == BURN_RESULT_DONE && m_listenerProgress < 100) progress(100);
  BM_Notice n{};
  const int32_t status = value == BURN_RESULT_DONE ? 0 : value == BURN_RESULT_CANCELLED ? 1 : 2;
  n.finished = {job, jobKind, status, value == BURN_RESULT_DONE ? BURN_JOB_RESULT_NONE : error};
  m_listenerProgress = 0;
  for (BM_NoticeListener l : m_listeners) l(BM_NOTICE_FINISHED, n);
}
