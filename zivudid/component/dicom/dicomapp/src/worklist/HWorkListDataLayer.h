#pragma once
// The worklist dialog's query: its search keys become the identifier of a
// modality worklist C-FIND run by the job framework, and the answers that
// name an animal are collected, up to a limit, for the worklist store.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"
#include "zivudid/component/dicom/dicomapp/src/worklist/HWorkListArchives.h"

class DcmDataset;
class HPatientFilter;
class HPatientInfoOutput;
class HPatientRecord;
struct HPatientInfoEx;

// The search keys as the user typed them; an empty key does not restrict.
// Dates are eight digits (year, month, day).
struct WorkListQueryKeys {
  std::string animalId;
  std::string patientName;
  std::string accession;
  std::string dateFrom;
  std::string dateTo;
  std::string searchKeyName;
  std::string searchKeyValue;
};

// What a query's end hands from the framework's thread to the application
// thread. It waits in the layer rather than in the mail that wakes the
// application thread, so that a wake-up lost at a full queue loses no answer.
struct WorklistJobResult {
  std::vector<std::unique_ptr<DcmDataset>> results;
  // Tells the end of the latest query from that of one it replaced.
  std::string queryUid;
  int32_t state = 0;       // the job's final state as the framework gave it
  int32_t finalState = 8;  // 2 succeeded (or the limit reached), 3 failed, 8 neither
  DcmFrmDataStruct::DcmID transactionId;
  DcmFrmDataStruct::DcmID jobId;
  int32_t limitReached = 0;
};

class HWorkListDataLayer : public DcmFrmDataStruct::DcmInfoNotify {
 public:
  // Final states handed over with the results.
  static constexpr int32_t kSucceeded = 2, kFailed = 3, kNoFinalState = 8;
  // ended runs on a framework thread once the latest query has ended;
  // a limit of 0 or less keeps every answer. The layer's worklist store
  // lies in storeFolder, or in the patient side's temporary folder.
  HWorkListDataLayer(int32_t limit, std::function<void()> ended, std::string storeFolder = {});

  // The keys as a C-FIND identifier owned by the caller, or null when a key
  // could not be sent as the value it is: too long for its attribute, a
  // backslash (it would split the value in two), or a date that is not
  // eight digits (it would change the range asked for).
  static DcmDataset* BuildQueryKeys(const WorkListQueryKeys& keys, const char* scheduledStationAE);
  ~HWorkListDataLayer() override;
  HWorkListDataLayer(const HWorkListDataLayer&) = delete;
  HWorkListDataLayer& operator=(const HWorkListDataLayer&) = delete;

  void SetServers(std::vector<DcmFrmDataStruct::DcmRemoteConfig> servers);
  const std::vector<DcmFrmDataStruct::DcmRemoteConfig>& Servers() const { return m_servers; }
  // Starts a query of the server at index in the held list (its scheduled
  // station AE title goes into the keys); an earlier query still running is
  // cancelled and its answers are never delivered.
  bool Query(const WorkListQueryKeys& keys, const DcmFrmDataStruct::DcmLocalConfig& local, size_t serverIndex);
  bool HasEnded();
  // Waits, bounded, for the latest query's end; for callers without a
  // message loop of their own.
  bool WaitEnded(int32_t seconds);
  // Moves the answers of the ended latest query out; false when it failed.
  // Answers gathered before a failure are handed over all the same.
  bool TakeQueryResult(std::vector<std::unique_ptr<DcmDataset>>& results, int32_t* finalState = nullptr);
  // On the application thread, when woken by the end: the ended latest
  // query's answers go into the store; its final state, or -1 while no
  // end is waiting.
  int32_t OnJobResult();

  void OnJobInfo(const DcmFrmDataStruct::DcmJobInfo& info) override;

  // The worklist store, and what the dialog asks of it.
  HWorkListArchives& Store() { return *m_store; }
  // The entry of that index as a new patient of the worklist, and, when
  // trees is given, what it scheduled as the exam keeps it in its trees:
  // the requested procedure and its step, codes and referenced study.
  bool LoadItem(int32_t index, HPatientRecord& record, HPatientInfoEx* trees = nullptr);
  // The rows the filter selects into the output; false when the read failed.
  bool QueryStore(HPatientFilter* filter, HPatientInfoOutput* output);
  bool SaveStore();

  // What the current patient archive says of an entry before it is taken
  // (no archive, or an entry without a scheduled study: nothing against it).
  // The animal has the scheduled study already: the entry was taken before.
  static bool ExamExists(const std::string& patientId, const std::string& studyUid);
  // No other animal's exam is filed under the scheduled study.
  static bool IsStudyNew(const std::string& patientId, const std::string& studyUid);

 private:
  void EndLatest();
  // At the job's final state, under the lock: the answers, the final state
  // and the query's UID become the waiting end record.
  void PostJobResult(const DcmFrmDataStruct::DcmJobInfo& info, int32_t limitFlag);
  int32_t m_limit;
  std::function<void()> m_ended;
  std::unique_ptr<HWorkListArchives> m_store;
  std::vector<DcmFrmDataStruct::DcmRemoteConfig> m_servers;
  std::mutex m_lock;
  std::condition_variable m_changed;
  // All below under m_lock.
  DcmFrmDataStruct::DcmID m_transaction;
  DcmFrmDataStruct::DcmID m_job;
  std::vector<std::unique_ptr<DcmDataset>> m_results;
  bool m_running = false;  // a query's notifications may still come
  bool m_done = false;     // the latest query's final state is known
  bool m_limitReached = false;
  int32_t m_lastState = kNoFinalState;
  std::string m_queryUid;
  std::unique_ptr<WorklistJobResult> m_end;  // the latest query's, once ended
};
