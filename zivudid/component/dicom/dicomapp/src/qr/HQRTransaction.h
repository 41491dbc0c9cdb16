#pragma once
// One query/retrieve exchange with a remote archive run by the job
// framework: the answers are gathered on the framework's threads and handed
// over, with the end of the exchange, on the thread that polls, so that the
// store and the dialog are only ever touched there.
#include <cstdint>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmConfig.h"

class DcmDataset;

// What a query or a retrieve reports to the dialog.
class QRNotify {
 public:
  enum Event : int32_t { kFailed = 0, kEnded = 1, kProgress = 2, kConflict = 3, kCancelled = 4, kImageFiled = 5 };
  virtual ~QRNotify() = default;
  // The answer matters only for the conflict question.
  virtual intptr_t OnQRNotify(int32_t event, intptr_t first, intptr_t second) = 0;
};

class HQRTransaction : public DcmFrmDataStruct::DcmInfoNotify {
 public:
  // A query keeps at most this many answers; the next one cancels the job.
  static constexpr size_t kResultLimit = 10000;

  HQRTransaction();
  ~HQRTransaction() override;
  HQRTransaction(const HQRTransaction&) = delete;
  HQRTransaction& operator=(const HQRTransaction&) = delete;

  // Starts one exchange with the identifier (an earlier one is stopped
  // first); false, with nothing started, when the framework refused it.
  bool RunTransaction(const DcmFrmDataStruct::DcmLocalConfig& local, DcmFrmDataStruct::DcmRemoteConfig remote,
                      std::unique_ptr<DcmDataset> identifier);
  // Cancels the running exchange; its answers and end are never handed over.
  virtual void StopTransaction();
  // On the polling thread: when the exchange has ended, hands its answers
  // over and reports the end, once. True when something was reported.
  virtual bool Poll();
  bool IsRunning();

  void OnJobInfo(const DcmFrmDataStruct::DcmJobInfo& info) override;

 protected:
  virtual void OnResults(const std::vector<const DcmDataset*>& answers) = 0;
  virtual void OnTransactionEnd(bool succeeded) = 0;

 private:
  void Forget();

  std::mutex m_lock;
  std::condition_variable m_changed;
  // All below under m_lock.
  DcmFrmDataStruct::DcmID m_transaction;
  DcmFrmDataStruct::DcmID m_job;
  std::vector<std::unique_ptr<DcmDataset>> m_answers;
  bool m_running = false;
  bool m_ended = false;
  bool m_succeeded = false;
  bool m_limitReached = false;
};
