#pragma once
// The framework reports a send's jobs on its own threads; the send's
// worker takes them in order on its thread. The receiver copies each
// report of the transaction it waits for and wakes the worker. Nothing is
// ever dropped for want of room: a lost final state would leave its
// server's row running until the send timed out.
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "pal/HEvent.h"
#include "pal/HLock.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"

// One framework report as the worker takes it: a copy, nothing lent.
class HDicomNotifyMsg {
 public:
  static constexpr size_t kMaxErrorText = 255;

  virtual ~HDicomNotifyMsg() = default;
  void Fill(const DcmFrmDataStruct::DcmJobInfo& info);
  // Adds what the server said of the failure to the text; false (text
  // unchanged) when the report carries nothing of it.
  virtual bool AppendServerComment(std::string& text) const { return false; }

  int32_t jobState = DcmFrmDataStruct::JobIdle;
  uint16_t status = 0;
  int32_t reason = 0;  // the kind of change reported
  double progress = 0;
  DcmFrmDataStruct::DcmID jobId;
  DcmFrmDataStruct::DcmID transactionId;
  std::string errorText;  // at most kMaxErrorText bytes
  int32_t systemError = 0;
};

// A running job's percent as its row's share: the transfer fills the upper
// half, and a finished transfer stays at 0.99 until the job's own end.
// False (progress untouched) for a report without progress.
bool OnJobProgress(const HDicomNotifyMsg& message, double& progress);

// A send's report: which of its servers the job belongs to.
class HDicomSendToNotifyMsg : public HDicomNotifyMsg {
 public:
  static constexpr size_t kMaxServiceName = 64;
  static constexpr size_t kMaxServerComment = 64;

  void Fill(const DcmFrmDataStruct::DcmJobInfo& info);
  bool AppendServerComment(std::string& text) const override;

  int32_t serviceType = -1;
  std::string serviceName;  // at most kMaxServiceName bytes
  std::string serverComment;  // the peer's Error Comment, at most kMaxServerComment bytes
};

// A server's part of a send as the wait hands it its job's reports.
class HDicomSendToNotifyLeaf {
 public:
  virtual ~HDicomSendToNotifyLeaf() = default;
  // One report of the server's job, applied to its row.
  virtual void OnNotifyMessage(const HDicomSendToNotifyMsg& message) = 0;
  // While the user cancels the server's row, asks the framework to cancel
  // its job; whether it asked this time.
  virtual bool CancelJobIfRequested() = 0;
};

class HDicomSendToNotify : public DcmFrmDataStruct::DcmInfoNotify {
 public:
  // wake is set on every report kept; it outlives the receiver.
  explicit HDicomSendToNotify(HOperationSystem::HEvent& wake) : m_wake(wake) {}

  // Waits for the transaction's job states, and the progress of its
  // running jobs, from now on (empty: none);
  // what was kept of another is forgotten, and so are the leaves.
  void Reset(const std::string& transactionId);
  // Stops waiting for the transaction's reports; another awaited stays.
  void Withdraw(const std::string& transactionId);
  // The framework's callback (any thread): a copy of the report is kept
  // for the worker.
  void OnNotify(const DcmFrmDataStruct::DcmJobInfo& info);
  void OnJobInfo(const DcmFrmDataStruct::DcmJobInfo& info) override { OnNotify(info); }

  // The leaves the wait hands reports to, by server name (not owned; a
  // name already there keeps its first leaf). False for no leaf or no name.
  // All on the thread that waits.
  bool AddLeaf(const std::string& name, HDicomSendToNotifyLeaf* leaf);
  // Also forgets one cancel of the name; whether it was there.
  bool RemoveLeaf(const std::string& name);
  HDicomSendToNotifyLeaf* FindLeaf(const std::string& name);
  size_t LeafCount();
  // Whether the name's job was cancelled on request (and has not ended).
  bool IsCancelled(const std::string& name);
  // The leaf's own cancel, when the name has a leaf.
  bool TryCancel(const std::string& name);
  // Every leaf that asked its job to cancel is noted as cancelled.
  void CollectCancels();
  void DeliverProgress(const HDicomSendToNotifyMsg& message);
  // The leaf's last report: applied, and the leaf leaves the map.
  void DeliverFinal(const HDicomSendToNotifyMsg& message);
  // A failure of a job cancelled on request is applied and its leaf
  // stays, until the cancelled state ends it; any other is final.
  void OnFailedMessage(const HDicomSendToNotifyMsg& message);

  struct WaitHooks {
    // Every job that ended done and had its leaf.
    std::function<void(const HDicomSendToNotifyMsg&)> onStorageDone;
    // False ends the wait (the sender stops).
    std::function<bool()> keepWaiting;
    // At every pass, before the cancels are collected.
    std::function<void()> look;
    // A wait that hears nothing this long (10 ms ticks) ends.
    int32_t silentTicks = 0;
  };
  // Until every leaf's job has ended, a hook ends it or the jobs stay
  // silent too long; whether every leaf there at the start ended done (a
  // done job whose name has no leaf counts too). The map is empty after.
  bool WaitForResult(const WaitHooks& hooks);

 protected:
  // Keeps the report as the worker takes it.
  virtual void Keep(const DcmFrmDataStruct::DcmJobInfo& info, HDicomSendToNotifyMsg& message) { message.Fill(info); }

 public:
  // The reports kept since the last call, oldest first.
  std::deque<HDicomSendToNotifyMsg> Take();
  // Up to the ticks (10 ms each) for a report; false on time-out.
  bool Wait(int32_t ticks) { return m_wake.Wait(ticks) == 0; }

 private:
  HOperationSystem::HEvent& m_wake;
  HOperationSystem::HLock m_lock;
  std::string m_awaited;  // under m_lock
  std::deque<HDicomSendToNotifyMsg> m_messages;  // under m_lock
  // Apart from the reports' lock: the framework's threads never wait for a
  // leaf applying a report.
  HOperationSystem::HLock m_leavesLock;
  std::map<std::string, HDicomSendToNotifyLeaf*> m_leaves;  // under m_leavesLock
  std::list<std::string> m_cancelled;  // under m_leavesLock; a name may repeat
};

// The reports of an export to DICOMDIR media: a medium has no server to
// comment on a failure, so none is kept.
class HDicomDirInfoNotify : public HDicomSendToNotify {
 public:
  using HDicomSendToNotify::HDicomSendToNotify;

 protected:
  void Keep(const DcmFrmDataStruct::DcmJobInfo& info, HDicomSendToNotifyMsg& message) override {
    message.Fill(info);
    message.serverComment.clear();
  }
};

// Each service in order given to the transaction; false at the first
// refusal (an empty list: true).
bool AddRemoteConfigs(IDcmTransactionCtrl& ctrl, const DcmFrmDataStruct::DcmID& transaction,
                      const std::vector<DcmFrmDataStruct::DcmRemoteConfig>& services);
// The local node, then each server in order, given to the transaction;
// false at the first refusal or without a server (the framework makes a
// job per server).
bool ConfigureTransaction(IDcmTransactionCtrl& ctrl, const DcmFrmDataStruct::DcmID& transaction,
                          const DcmFrmDataStruct::DcmLocalConfig& local,
                          const std::vector<DcmFrmDataStruct::DcmRemoteConfig>& servers);

// One send's framework transaction: the local node and a remote
// configuration per server, the receiver waiting for its job states. It is
// released, and the receiver withdrawn first, on every way out of the send.
class HDicomSendToTransProxy {
 public:
  // The receiver registered for the jobs hands their reports to notify
  // (null: notify itself is registered).
  HDicomSendToTransProxy(IDcmTransactionCtrl& ctrl, HDicomSendToNotify& notify,
                         const DcmFrmDataStruct::DcmLocalConfig& local,
                         const std::vector<DcmFrmDataStruct::DcmRemoteConfig>& servers,
                         DcmFrmDataStruct::DcmInfoNotify* receiver = nullptr);
  virtual ~HDicomSendToTransProxy() { Release(); }
  HDicomSendToTransProxy(const HDicomSendToTransProxy&) = delete;
  HDicomSendToTransProxy& operator=(const HDicomSendToTransProxy&) = delete;

  // Whether the framework took the local node and every server.
  bool IsConfigured() const { return m_configured; }
  // The images are not the caller's any more, also when they are refused
  // (a transaction released or not configured deletes them here).
  bool Commit(DcmShareData* images);
  // Its receiver waits for the transaction's reports again (a retry of
  // jobs kept after the send's first wait).
  void Await() { m_notify.Reset(m_id.c_str()); }
  // Once; later calls do nothing.
  void Release();
  const DcmFrmDataStruct::DcmID& GetId() const { return m_id; }
  // A job of the send that ended done: what follows a server's store
  // (chosen files: nothing). Whether anything was asked.
  virtual bool OnStorageDone(const HDicomSendToNotifyMsg& message) { return false; }

 private:
  IDcmTransactionCtrl& m_ctrl;
  HDicomSendToNotify& m_notify;
  DcmFrmDataStruct::DcmInfoNotify* m_receiver;
  bool m_configured = false;
  DcmFrmDataStruct::DcmID m_id;
  bool m_released = false;
};
