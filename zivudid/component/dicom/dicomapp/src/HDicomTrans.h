#pragma once
// One framework transaction run for an application object that wants its
// outcome on the application thread. The framework reports on its own
// threads; those reports are only queued here, and every hook and every
// call back into the framework happens at the application loop's idle pass.
#include <cstdint>
#include <memory>
#include <vector>

#include "pal/HLock.h"
#include "src/kernel/HObject.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"

class DcmDataset;

using DcmResultSets = std::vector<std::unique_ptr<DcmDataset>>;

// One report crossing from a framework thread to the application thread.
struct DcmAppJobInfo {
  enum Action : int32_t { kNothing = 0, kCancelJob = 1, kCancelFirstJob = 2 };
  // Only the final report of a job (state 7) carries the collected results.
  std::unique_ptr<DcmResultSets> results;
  int32_t status = 0;
  int32_t action = kNothing;
  DcmFrmDataStruct::DcmID transactionId;
  DcmFrmDataStruct::DcmID jobId;
};

class HDicomTrans : public HObject, public DcmFrmDataStruct::DcmInfoNotify {
 public:
  explicit HDicomTrans(int32_t resultLimit, HObject* parent = nullptr);
  ~HDicomTrans() override;

  // Creates, fills and commits one transaction; one still running from
  // before is given up (released). False when the framework refused it.
  virtual bool RunTransaction(const DcmFrmDataStruct::DcmLocalConfig& localConfig,
                              const std::vector<DcmFrmDataStruct::DcmRemoteConfig>& remoteConfigs);
  // Gives the running transaction up without waiting for the framework:
  // it is released and goes once its jobs have ended.
  virtual void StopTransaction();

  void OnMail(HMessage& record) override;
  void OnJobInfo(const DcmFrmDataStruct::DcmJobInfo& info) override;

  DcmFrmDataStruct::DcmID GetTransactionId();

 protected:
  // Fills the new transaction's root node; a query puts its keys here.
  virtual void BuildRequest(const DcmFrmDataStruct::DcmID& rootNodeId) { (void)rootNodeId; }
  virtual void OnJobFailed() {}
  virtual void OnJobSucceeded() {}
  // The data sets an ended job collected; whatever is left in the vector
  // afterwards is deleted, so an override keeps one by moving it out.
  virtual void OnResults(DcmResultSets& results) { (void)results; }
  virtual void OnTransactionEnd() {}

 private:
  void Queue(const DcmFrmDataStruct::DcmJobInfo& info, int32_t action);
  void Drain();
  void CancelFirstJob(const DcmFrmDataStruct::DcmID& transactionId);
  void Abandon(const DcmFrmDataStruct::DcmID& transactionId);
  bool EndsTransaction(const DcmFrmDataStruct::DcmID& transactionId);

  const size_t m_resultLimit;
  HOperationSystem::HLock m_lock;
  // Under m_lock.
  std::unique_ptr<DcmResultSets> m_results;
  std::vector<DcmAppJobInfo> m_pending;
  DcmFrmDataStruct::DcmID m_transactionId;
  // On the application thread: the transactions already ended.
  std::vector<DcmFrmDataStruct::DcmID> m_ended;
};
