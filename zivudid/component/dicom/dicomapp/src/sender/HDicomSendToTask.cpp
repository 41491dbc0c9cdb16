/*
 * Shows a DICOM send as a task tree with one row per server and keeps the rows in step with the
 * background sender that does the transfers. The root builds its rows from the send's parts, and
 * each row remembers the index of its part. On every run the root's Execute empties the list of
 * leaves, the rows then enter themselves from their own Execute, and OnChildrenDone runs or awaits
 * the parts, settles each row and schedules retries. A later run goes through RetryJobs, which
 * sends again only for rows that are pending. Part indices tie rows, parts and watches together,
 * so m_parts must keep its order.
 */
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomSendToTask.h"

#include "zivudid/component/dicom/dicomapp/src/sender/HDcmAppFactory.h"
#include "zivudid/component/patient/HPatientTransfer.h"
#include <algorithm>
#include <array>
#include <cstdio>
#include <mutex>

#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/tasks/HTaskMng.h"
#include "zivudid/framework/widgets/HHelpBarResManager.h"

namespace {
// The help bar reads a published line when the application thread takes
// the mail: each line gets a slot of its own, reused only after as many
// lines again, long after the bar has shown it.
constexpr size_t kHelpBarLines = 32;
std::mutex g_linesLock;
std::array<std::array<char, 256>, kHelpBarLines> g_lines{};
// Read and advanced under g_linesLock only. It is never reset: 32 divides the range of size_t, so
// even a wrap to 0 carries on with the next slot in turn.
size_t g_nextLine = 0;
}  // namespace

std::string HDicomNotifyProcessProxy::HelpBarLine(const char* text) {
  std::string line = std::string("DICOM ") + (text ? text : "");
  // 255 bytes and the terminator fill a slot of 256; the prefix takes 6, which leaves 249 for the
  // text.
  if (line.size() > 255) line.resize(255);
  return line;
}

// A null text changes the state without a line on the help bar. Otherwise the pointer itself is
// posted, so it has to point into static storage and not at the local string, which is gone when
// the mail is read.
int32_t HDicomNotifyProcessProxy::SetTaskState(int32_t state, const char* text, double progress) {
  if (text) {
    const std::string line = HelpBarLine(text);
    const char* published = nullptr;
    {
      const std::lock_guard<std::mutex> hold(g_linesLock);
      std::array<char, 256>& slot = g_lines[g_nextLine++ % kHelpBarLines];
      std::snprintf(slot.data(), slot.size(), "%s", line.c_str());
      published = slot.data();
    }
    // A full queue drops the line; the state changes anyway.
    PostToAppThread(HELP_BAR_MAIL_TRANSIENT, 1, reinterpret_cast<intptr_t>(published));
  }
  return SetState(state, text, progress, nullptr, false);
}

HDicomSendToTransLeaf::HDicomSendToTransLeaf(HTaskObject* parent, const std::string& server,
                                             const std::string& patientId, const std::string& patientName,
                                             int32_t files)
    : HDicomNotifyProcessProxy(parent, nullptr), m_server(server) {
  SetType(kDicomStorageTaskType);
  auto* info = new HPatientTaskInfo(this, GetCreationTime());
  info->patientId = patientId;
  info->patientName = patientName;
  info->destination = server;
  info->value = files;
  SetTaskInfo(info);
  // Each file a step, and the send's own end one more.
  SetStepsTotal(files + 1);
}

namespace {
std::string PatientNameOf(const HDicomBackgroundTaskParam& request) {
  const auto& basic = request.exam.record.basic;
  std::string name = basic->TAG_PatientsLastName;
  if (!basic->TAG_PatientsFirstName.empty()) name += " " + basic->TAG_PatientsFirstName;
  return name;
}
}  // namespace

// Gives the steps of a server's row, so it has to agree with what that server is really sent.
// Types 2 and 17 count as clips, and a file without a type entry counts as an image. Take five
// files with types 0, 2, 17 and two missing: a print server gets 3, a storage server without
// multi-frame 3, or 4 with the report, and one that allows multi-frame 5, or 6 with the report.
int32_t SendFileSelector::CountForService(const DcmFrmDataStruct::DcmRemoteConfig& service, bool withReport) const {
  const bool print = service.service.serviceType == DcmFrmDataStruct::PrintSCP;
  int32_t count = 0;
  for (size_t i = 0; i < m_request.files.size(); ++i) {
    const int32_t type = i < m_request.types.size() ? m_request.types[i] : -1;
    const bool clip = type == 2 || type == 17;
    if (!clip || (service.service.allowMultiFrame && !print)) ++count;
  }
  if (withReport && !print && service.service.srEnabled && m_request.structuredReport) ++count;
  return count;
}

HDicomSendToTransLeaf::HDicomSendToTransLeaf(HTaskObject* parent, const HDicomBackgroundTaskParam& request,
                                             const DcmFrmDataStruct::DcmRemoteConfig& service, bool withReport)
    : HDicomSendToTransLeaf(parent, service.service.serviceName, request.exam.record.basic->TAG_PatientID,
                            PatientNameOf(request), SendFileSelector(request).CountForService(service, withReport)) {
  m_maxRetries = service.service.maxRetries;
  m_retryInterval = service.service.intervalSeconds;
}

bool HDicomSendToTransLeaf::Execute() {
  // The root's ResetLeaves has just set the counts to 0, so a row that runs again as a scheduled
  // retry gets its count back here. With two retries allowed, the count goes 0, 1, 2 over three
  // failures and the third is final; without this step it would start from 0 each time and never
  // reach the limit.
  for (const HSetRetryCount& r : m_pendingRetryCounts) r.leaf->SetRetryCount(r.count);
  m_pendingRetryCounts.clear();
  const bool go = HTaskObject::Execute();
  // Under any other kind of parent the leaf is not entered, and so takes no part in the automatic
  // retries.
  if (auto* root = dynamic_cast<HDicomSendToTransObject*>(GetParent())) root->RegisterLeaf(m_server, this);
  return go;
}

bool HDicomSendToTransLeaf::ScheduleRetry() {
  // Cleared even when no retry follows, so that a row started again by other means begins with a
  // count of 0 and its full number of retries.
  m_pendingRetryCounts.clear();
  if (IsTaskAbortAll() || GetState() != TASK_FAILED || GetRetryCount() >= m_maxRetries) return false;
  // The count rises only once the retry task has been accepted; a refusal uses up no attempt.
  if (!GetTaskMng()->AddRetryTask(this)) return false;
  const int32_t count = GetRetryCount() + 1;
  SetRetryCount(count);
  m_pendingRetryCounts.push_back({this, count});
  return true;
}

bool HDicomSendToTransObject::RegisterLeaf(const std::string& server, HDicomSendToTransLeaf* leaf) {
  if (!leaf || server.empty()) return false;
  m_leaves.emplace(server, leaf);
  return true;
}

void HDicomSendToTransObject::ResetLeaves() {
  for (auto& entry : m_leaves) entry.second->SetRetryCount(0);
  m_leaves.clear();
}

// Every leaf is asked, and those that accept share one wait, the longest of their intervals: 10
// and 30 seconds give 30000 ms for both. Leaves that refuse do not lengthen it.
void HDicomSendToTransObject::ScheduleRetries(bool failed) {
  if (!failed) return;
  int32_t waitSeconds = 0;
  for (auto it = m_leaves.rbegin(); it != m_leaves.rend(); ++it)
    if (it->second->ScheduleRetry()) waitSeconds = std::max(waitSeconds, it->second->GetRetryInterval());
  GetTaskMng()->FlushRetryList(waitSeconds * 1000);
}

bool HDicomSendToTransLeaf::CancelJobIfRequested(int32_t senderTask) {
  if (GetState() != TASK_CANCELING && !IsTaskAbortAll()) return false;
  // False when there is no sender task yet or the sender does not take the cancel, so the caller
  // asks again at its next look.
  return senderTask != 0 && HBackgroundDicomSender::GetInstance().CancelServer(senderTask, m_server);
}

HDicomSendToTransObject::~HDicomSendToTransObject() {
  // A send it held and never ran is not left waiting for it.
  for (const HDicomSendPart& part : m_parts)
    if (part.senderTask != 0) HBackgroundDicomSender::GetInstance().DropHeld(part.senderTask);
}

HDicomSendToTransObject::HDicomSendToTransObject(std::vector<HDicomSendPart> parts, bool wholeExam)
    : HTaskObject(nullptr, nullptr), m_parts(std::move(parts)) {
  SetType(kDicomSendJobTaskType);
  // The total is needed before the first row is added, since AddChild gets it with each one: parts
  // with two servers and one server give 3 on all three calls.
  int32_t n = 0;
  for (const HDicomSendPart& part : m_parts) n += static_cast<int32_t>(part.request.servers.size());
  for (size_t p = 0; p < m_parts.size(); ++p)
    for (const auto& server : m_parts[p].request.servers) {
      const HDicomBackgroundTaskParam& request = m_parts[p].request;
      const bool print = server.service.serviceType == DcmFrmDataStruct::PrintSCP;
      HDicomSendToTransLeaf* leaf = nullptr;
      if (wholeExam) leaf = print ? static_cast<HDicomSendToTransLeaf*>(new HDicomSendExamToPrintTransLeaf(this, request, server))
                                  : new HDicomSendExamStorageTransLeaf(this, request, server);
      else leaf = print ? static_cast<HDicomSendToTransLeaf*>(new HDicomSendFileToPrintTransLeaf(this, request, server))
                        : new HDicomSendFileStorageTransLeaf(this, request, server);
      // The only link from a row back to its part; the sender task, the watch and the retry are
      // all found through this index.
      leaf->SetPart(p);
      AddChild(leaf, n, 0.0);
    }
  // Cancel takes a row away: its server's job is cancelled (one that has
  // stored already stays stored), and the row ends cancelled.
  SetPermissionsAndPropagate(true, false, true);
}

bool HDicomSendToTransObject::Execute() {
  const bool go = HTaskObject::Execute();
  // Has to come before the rows run and enter themselves, or their entries for this run would be
  // lost.
  ResetLeaves();
  // On the first run the parts already carry their sender tasks, so nothing is queued here; doing
  // so would send them twice.
  if (!m_ranOnce) {
    m_ranOnce = true;
    return go;
  }
  RetryJobs();
  return go;
}

bool HDicomSendToTransObject::HasAnyJob() const {
  HBackgroundDicomSender& sender = HBackgroundDicomSender::GetInstance();
  for (const HDicomSendPart& part : m_parts)
    if (part.senderTask != 0 && sender.HasAnyJob(part.senderTask)) return true;
  return false;
}

void HDicomSendToTransObject::RetryJobs() {
  const std::shared_ptr<const HDcmAppFactoryInterface> factory = GetDicomAppFactory();
  HBackgroundDicomSender* sender = factory ? factory->GetBackgroundSender() : nullptr;
  for (size_t p = 0; p < m_parts.size(); ++p) {
    // A copy, because the part has to keep its full list of servers for further retries, while the
    // copy is narrowed and then moved into the queue.
    HDicomBackgroundTaskParam again = m_parts[p].request;
    // The commitment servers stay: a server that stores the exam now asks
    // them, as at the first send.
    again.servers.clear();
    for (int32_t i = 0; i < GetChildCount(); ++i) {
      auto* leaf = static_cast<HDicomSendToTransLeaf*>(GetChild(i));
      // Rows that succeeded or were cancelled are no longer pending, so their servers are not sent
      // to again.
      if (leaf->GetPart() != p || leaf->GetState() != TASK_PENDING) continue;
      for (const auto& server : m_parts[p].request.servers)
        if (server.service.serviceName == leaf->GetServer()) again.servers.push_back(server);
    }
    std::vector<std::string> names;
    for (const auto& server : again.servers) names.emplace_back(server.service.serviceName);
    const int32_t kept = m_parts[p].senderTask;
    // If the earlier sender task still has jobs and takes the retry, its number stays valid and no
    // new send is queued.
    if (sender && kept != 0 && sender->HasAnyJob(kept) && sender->RetryServers(kept, names)) continue;
    // The 0 marks a part with nothing to wait for: OnChildrenDone neither runs nor watches it, and
    // a row of it that is still pending ends as failed.
    m_parts[p].senderTask = again.servers.empty() || !sender ? 0 : sender->Queue(std::move(again));
  }
}

void HDicomSendToTransObject::FollowProgress(const std::vector<Watch>& watches) {
  // Each row follows its server's transfer meanwhile.
  for (int32_t i = 0; i < GetChildCount(); ++i) {
    auto* leaf = static_cast<HDicomSendToTransLeaf*>(GetChild(i));
    const Watch& w = watches[leaf->GetPart()];
    if (w.ended) continue;
    // The state check on the row keeps a late progress value from turning a row that is being
    // cancelled, or has ended, active again.
    for (const HDicomSendLeaf& l : w.task.leaves)
      if (l.server == leaf->GetServer() && l.progress > 0 && l.state <= HDicomSendLeaf::Running &&
          (leaf->GetState() == TASK_PENDING || leaf->GetState() == TASK_ACTIVE))
        leaf->SetState(TASK_ACTIVE, nullptr, l.progress, nullptr, false);
  }
}

void HDicomSendToTransObject::OnChildrenDone() {
  HBackgroundDicomSender& sender = HBackgroundDicomSender::GetInstance();
  std::vector<Watch> watches(m_parts.size());
  // Remembers per row that the sender has taken the cancel, so that it is not asked for again on
  // every look.
  std::vector<bool> cancelAsked(size_t(GetChildCount()), false);
  const auto open = [&] {
    for (size_t p = 0; p < m_parts.size(); ++p)
      if (m_parts[p].senderTask != 0 && !watches[p].ended) return true;
    return false;
  };
  bool lost = false;
  // The rows' cancels go to the sender, and each row follows its server's
  // send.
  const auto look = [&] {
    for (int32_t i = 0; i < GetChildCount(); ++i) {
      auto* leaf = static_cast<HDicomSendToTransLeaf*>(GetChild(i));
      if (!cancelAsked[size_t(i)])
        cancelAsked[size_t(i)] = leaf->CancelJobIfRequested(m_parts[leaf->GetPart()].senderTask);
    }
    for (size_t p = 0; p < m_parts.size() && !lost; ++p) {
      Watch& w = watches[p];
      if (m_parts[p].senderTask == 0 || w.ended) continue;
      // Once a task is unknown to the sender, lost stays set: the remaining parts are not queried,
      // and the rows no longer follow.
      lost = !sender.GetTask(m_parts[p].senderTask, w.task);
      w.ended = !lost && (w.task.state == HDicomSendTask::Done || w.task.state == HDicomSendTask::Failed);
    }
    if (!lost) FollowProgress(watches);
  };
  // The parts this tree holds are sent here, on the task worker, one after
  // the other; the rows are looked at between their steps.
  for (const HDicomSendPart& part : m_parts)
    if (part.senderTask != 0 && !IsTaskAbortAll()) sender.RunHeld(part.senderTask, look);
  // Then the wait for what the sender's worker sends: a stop of the worker
  // or of the sender ends it, and so does a part the sender no longer knows.
  while (!lost && open() && !IsTaskAbortAll() && sender.IsRunning()) {
    look();
    if (lost || !open()) break;
    // The wait is limited because a cancel on a row is no change of a sender task; a look after at
    // most kLookTicks picks it up.
    sender.WaitForTaskChange(kLookTicks);
  }
  for (int32_t i = 0; i < GetChildCount(); ++i) {
    auto* leaf = static_cast<HDicomSendToTransLeaf*>(GetChild(i));
    const int32_t state = leaf->GetState();
    // Checked before the sender's result, so a row being cancelled ends as cancelled whatever its
    // server reported.
    if (state == TASK_CANCELING) {
      leaf->SetState(TASK_CANCEL, nullptr, -1.0, nullptr, false);
      continue;
    }
    // Rows that have already ended keep their state.
    if (state != TASK_PENDING && state != TASK_ACTIVE) continue;
    const Watch& w = watches[leaf->GetPart()];
    const HDicomSendLeaf* result = nullptr;
    for (const HDicomSendLeaf& l : w.task.leaves)
      if (l.server == leaf->GetServer()) result = &l;
    if (w.ended && result && result->state == HDicomSendLeaf::Success) {
      leaf->SetState(TASK_SUCCESS, nullptr, 1.0, nullptr, false);
      continue;
    }
    // A server's own failure is said on the help bar too; one of the send
    // before any job ran only on the row.
    const bool own = w.ended && result && !result->text.empty();
    // The reason is chosen in steps: the server's own text, else the text of the whole send, else
    // plain "Failed". A part that did not end overrides all of these, since its last copied texts
    // say nothing final.
    std::string why = own ? result->text : w.task.text;
    if (!w.ended) why = "The send did not end";
    const char* text = Translate(why.empty() ? "Failed" : why.c_str());
    if (own) leaf->SetTaskState(TASK_FAILED, text, -1.0);
    else leaf->SetState(TASK_FAILED, text, -1.0, nullptr, false);
  }
  bool failed = false;
  // Looks only at rows entered in this run, and only after the loop above has settled them, since
  // ScheduleRetry accepts nothing but the failed state.
  for (const auto& entry : m_leaves) failed = failed || entry.second->GetState() == TASK_FAILED;
  ScheduleRetries(failed);
}
