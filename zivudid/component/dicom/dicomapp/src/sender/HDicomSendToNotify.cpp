/*
 * Carries a send's job reports from the framework's threads to the thread that waits for the send,
 * and opens and closes the framework transaction they belong to. OnNotify filters and copies a
 * report into a queue under m_lock and sets the wake event; WaitForResult empties that queue pass
 * by pass and hands each report to the leaf named after its server. Leaves and noted cancels sit
 * under m_leavesLock, which OnNotify never takes. The receiver must be reset to a transaction
 * before that one is committed, because reports of any other are dropped.
 */
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomSendToNotify.h"

#include <algorithm>
#include <cstring>

#include "zivudid/framework/commontool/HTranslate.h"

void HDicomNotifyMsg::Fill(const DcmFrmDataStruct::DcmJobInfo& info) {
  jobState = info.state;
  status = info.statusCode;
  reason = info.interest;
  progress = info.progress;
  jobId = info.jobId;
  transactionId = info.transactionId;
  // Cut by bytes: a text of 300 bytes keeps its first 255, and an empty one stays empty.
  errorText = info.errorText.substr(0, kMaxErrorText);
  systemError = info.errorNumber;
}

void HDicomSendToNotifyMsg::Fill(const DcmFrmDataStruct::DcmJobInfo& info) {
  HDicomNotifyMsg::Fill(info);
  serviceType = info.remoteServiceType;
  // strnlen looks at 64 bytes at most, so a name that fills its field without a terminator is not
  // read past that. The result is the key FindLeaf searches with, so a leaf gets its reports only
  // if it was added under a name of at most 64 bytes.
  serviceName.assign(info.serviceName, strnlen(info.serviceName, kMaxServiceName));
  serverComment = info.errorComment.substr(0, kMaxServerComment);
}

bool HDicomSendToNotifyMsg::AppendServerComment(std::string& text) const {
  if (serverComment.empty()) return false;
  text += std::string("\n") + Translate("Error Comment from the Server") + " : \n" + serverComment;
  return true;
}

void HDicomSendToNotify::Reset(const std::string& transactionId) {
  {
    // The two locks are taken one after the other, never nested, so a framework thread inside
    // OnNotify cannot be held up by work on the leaves.
    HOperationSystem::HLockGuard hold(m_lock);
    m_awaited = transactionId;
    m_messages.clear();
  }
  HOperationSystem::HLockGuard hold(m_leavesLock);
  m_leaves.clear();
  m_cancelled.clear();
}

bool HDicomSendToNotify::AddLeaf(const std::string& name, HDicomSendToNotifyLeaf* leaf) {
  if (!leaf || name.empty()) return false;
  HOperationSystem::HLockGuard hold(m_leavesLock);
  m_leaves.emplace(name, leaf);
  return true;
}

bool HDicomSendToNotify::RemoveLeaf(const std::string& name) {
  HOperationSystem::HLockGuard hold(m_leavesLock);
  const auto cancel = std::find(m_cancelled.begin(), m_cancelled.end(), name);
  if (cancel != m_cancelled.end()) m_cancelled.erase(cancel);
  return m_leaves.erase(name) != 0;
}

// The lock ends with the lookup and the pointer is not owned, so callers that go on to use the
// leaf hold m_leavesLock around both steps. That takes the lock a second time on the same thread,
// which HLock has to allow.
HDicomSendToNotifyLeaf* HDicomSendToNotify::FindLeaf(const std::string& name) {
  HOperationSystem::HLockGuard hold(m_leavesLock);
  const auto it = m_leaves.find(name);
  return it == m_leaves.end() ? nullptr : it->second;
}

size_t HDicomSendToNotify::LeafCount() {
  HOperationSystem::HLockGuard hold(m_leavesLock);
  return m_leaves.size();
}

bool HDicomSendToNotify::IsCancelled(const std::string& name) {
  HOperationSystem::HLockGuard hold(m_leavesLock);
  return std::find(m_cancelled.begin(), m_cancelled.end(), name) != m_cancelled.end();
}

bool HDicomSendToNotify::TryCancel(const std::string& name) {
  HOperationSystem::HLockGuard hold(m_leavesLock);
  HDicomSendToNotifyLeaf* leaf = FindLeaf(name);
  return leaf && leaf->CancelJobIfRequested();
}

void HDicomSendToNotify::CollectCancels() {
  HOperationSystem::HLockGuard hold(m_leavesLock);
  // A leaf must not remove itself from the map inside this call, as that would invalidate the
  // iterator. The noted name is what later makes OnFailedMessage keep the leaf.
  for (const auto& [name, leaf] : m_leaves)
    if (leaf->CancelJobIfRequested()) m_cancelled.push_back(name);
}

void HDicomSendToNotify::DeliverProgress(const HDicomSendToNotifyMsg& message) {
  HOperationSystem::HLockGuard hold(m_leavesLock);
  if (HDicomSendToNotifyLeaf* leaf = FindLeaf(message.serviceName)) leaf->OnNotifyMessage(message);
}

void HDicomSendToNotify::DeliverFinal(const HDicomSendToNotifyMsg& message) {
  HOperationSystem::HLockGuard hold(m_leavesLock);
  if (HDicomSendToNotifyLeaf* leaf = FindLeaf(message.serviceName)) leaf->OnNotifyMessage(message);
  RemoveLeaf(message.serviceName);
}

void HDicomSendToNotify::OnFailedMessage(const HDicomSendToNotifyMsg& message) {
  HOperationSystem::HLockGuard hold(m_leavesLock);
  if (!IsCancelled(message.serviceName)) {
    DeliverFinal(message);
    return;
  }
  // Cancelled on request: only the cancelled state ends it; its job is
  // asked again at the next pass.
  if (HDicomSendToNotifyLeaf* leaf = FindLeaf(message.serviceName)) leaf->OnNotifyMessage(message);
}

bool HDicomSendToNotify::WaitForResult(const WaitHooks& hooks) {
  // The result is measured against the leaves present now: with three leaves, two done and one
  // failed give 2 of 3, hence false. With no leaf at all the loop is skipped and the result is
  // true.
  const size_t leaves = LeafCount();
  size_t done = 0;
  int32_t quietTicks = 0;
  constexpr int32_t kPassTicks = 10;
  while (LeafCount() > 0 && (!hooks.keepWaiting || hooks.keepWaiting())) {
    if (hooks.look) hooks.look();
    CollectCancels();
    // The whole queue is taken at once, so reports that arrive while these are handled wait for
    // the next pass and keep their order.
    const std::deque<HDicomSendToNotifyMsg> reports = Take();
    for (const HDicomSendToNotifyMsg& message : reports) {
      if (message.reason == DcmFrmDataStruct::JobInfoProgress) {
        // A job cancelled on request moves its row no more.
        if (message.jobState == DcmFrmDataStruct::JobRunning && !TryCancel(message.serviceName) &&
            !IsCancelled(message.serviceName))
          DeliverProgress(message);
        continue;
      }
      if (message.reason != DcmFrmDataStruct::JobInfoState) continue;
      switch (message.jobState) {
        case DcmFrmDataStruct::JobSucceeded:
          // A done job whose leaf has gone asks for no second commitment.
          if (hooks.onStorageDone && FindLeaf(message.serviceName)) hooks.onStorageDone(message);
          // Comes after the storage hook, since it removes the leaf the hook's condition looks
          // for.
          DeliverFinal(message);
          ++done;
          break;
        case DcmFrmDataStruct::JobFailed:
        case DcmFrmDataStruct::JobPaused:
          OnFailedMessage(message);
          break;
        case DcmFrmDataStruct::JobCancelled:
          DeliverFinal(message);
          break;
        default:
          // Under way: the row says so.
          DeliverProgress(message);
          break;
      }
    }
    // Without this check the end of the last job would be followed by one more idle wait.
    if (LeafCount() == 0) break;
    // Counts passes without a report, not measured time. With silentTicks at 30, three empty
    // passes in a row give 10, 20, 30 and end the wait; one report in between starts again from 0.
    quietTicks = reports.empty() ? quietTicks + kPassTicks : 0;
    if (hooks.silentTicks > 0 && quietTicks >= hooks.silentTicks) break;
    Wait(kPassTicks);
  }
  // Leaves still here after a stop or a silent time-out get no last report. Their pointers are
  // dropped so that nothing reaches them once the caller has moved on.
  HOperationSystem::HLockGuard hold(m_leavesLock);
  m_leaves.clear();
  m_cancelled.clear();
  return done == leaves;
}

void HDicomSendToNotify::Withdraw(const std::string& transactionId) {
  HOperationSystem::HLockGuard hold(m_lock);
  if (m_awaited != transactionId) return;
  m_awaited.clear();
  m_messages.clear();
}

bool OnJobProgress(const HDicomNotifyMsg& message, double& progress) {
  if (!(message.progress > 0)) return false;
  // 40 percent becomes 70 and is stored as 0.70; 100 percent stays 100, is caught by the next line
  // and stored as 0.99. The narrow range stands in for an exact comparison of doubles.
  double shown = message.progress * 0.5 + 50;
  if (shown > 99.999999 && shown < 100.000001) shown = 99;
  progress = shown / 100;
  return true;
}

void HDicomSendToNotify::OnNotify(const DcmFrmDataStruct::DcmJobInfo& info) {
  const bool progress = info.interest == DcmFrmDataStruct::JobInfoProgress && info.state == DcmFrmDataStruct::JobRunning;
  if (info.interest != DcmFrmDataStruct::JobInfoState && !progress) return;
  HDicomSendToNotifyMsg message;
  // The copy is made before the lock is taken, so the lock covers no more than the comparison and
  // the push.
  Keep(info, message);
  {
    HOperationSystem::HLockGuard hold(m_lock);
    if (m_awaited.empty() || m_awaited != info.transactionId.c_str()) return;
    m_messages.push_back(std::move(message));
  }
  // The worker is woken outside the lock: it takes the lock to read.
  m_wake.Set();
}

std::deque<HDicomSendToNotifyMsg> HDicomSendToNotify::Take() {
  std::deque<HDicomSendToNotifyMsg> taken;
  HOperationSystem::HLockGuard hold(m_lock);
  taken.swap(m_messages);
  return taken;
}

bool AddRemoteConfigs(IDcmTransactionCtrl& ctrl, const DcmFrmDataStruct::DcmID& transaction,
                      const std::vector<DcmFrmDataStruct::DcmRemoteConfig>& services) {
  for (const DcmFrmDataStruct::DcmRemoteConfig& service : services)
    if (!ctrl.AddRemoteConfig(transaction, service)) return false;
  return true;
}

bool ConfigureTransaction(IDcmTransactionCtrl& ctrl, const DcmFrmDataStruct::DcmID& transaction,
                          const DcmFrmDataStruct::DcmLocalConfig& local,
                          const std::vector<DcmFrmDataStruct::DcmRemoteConfig>& servers) {
  return ctrl.SetLocalConfig(transaction, local) && !servers.empty() && AddRemoteConfigs(ctrl, transaction, servers);
}

HDicomSendToTransProxy::HDicomSendToTransProxy(IDcmTransactionCtrl& ctrl, HDicomSendToNotify& notify,
                                               const DcmFrmDataStruct::DcmLocalConfig& local,
                                               const std::vector<DcmFrmDataStruct::DcmRemoteConfig>& servers,
                                               DcmFrmDataStruct::DcmInfoNotify* receiver)
    : m_ctrl(ctrl), m_notify(notify), m_receiver(receiver ? receiver : &notify) {
  // Fills m_id, which each later call needs. A refused configuration is only remembered here: the
  // receiver is registered all the same, Commit refuses the images, and Release undoes both.
  m_ctrl.CreateTransaction(m_id);
  m_configured = ConfigureTransaction(m_ctrl, m_id, local, servers);
  // Waiting before the commit: the first job states come at once.
  m_notify.Reset(m_id.c_str());
  m_ctrl.RegisterNotify(m_id, DcmFrmDataStruct::JobInfoState | DcmFrmDataStruct::JobInfoProgress, m_receiver);
}

bool HDicomSendToTransProxy::Commit(DcmShareData* images) {
  if (m_released || !m_configured) {
    delete images;
    return false;
  }
  return m_ctrl.Commit(m_id, images);
}

void HDicomSendToTransProxy::Release() {
  if (m_released) return;
  // Set before the calls below, so that the destructor after an explicit Release does nothing.
  m_released = true;
  m_ctrl.UnregisterNotify(m_id, m_receiver);
  // A transaction kept for a retry may go while another send is awaited.
  m_notify.Withdraw(m_id.c_str());
  m_ctrl.ReleaseTransaction(m_id);
}
