#pragma once
// Reports the course of each exam to the default MPPS servers: an N-CREATE
// "IN PROGRESS" when an exam starts or reopens, an N-SET "COMPLETED" when it
// ends and "DISCONTINUED" when it is cancelled. Each request is exchanged
// on a thread of its own; the answer comes back to the application thread,
// where the step's UID is stored with the exam's series. An N-SET names the
// UID stored with the exam, so that it also follows a restart; an exam
// without one gets no N-SET.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/dicom/dicomapp/src/HExchangeThreads.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmConfig.h"

class DcmDataset;
class HPatientRecord;
struct HMppsImage;
struct HPatientInfoEx;

// One request's outcome, handed to the application thread with the mail.
struct HMppsJobResult {
  bool create = false;
  bool succeeded = false;
  int32_t seriesIndex = 0;
  std::string uid;  // the step's UID as the server answered it (or as sent)
};

class HMppsSender : public HObject {
 public:
  enum Event : int32_t {
    EXAM_PAUSED = 1, EXAM_CANCELLED = 2, EXAM_REOPENED = 3, EXAM_RESUMED = 4, EXAM_STARTED = 5, EXAM_ENDED = 7,
  };
  // Where a step's UID goes; the patient manager's current exam by default.
  using UidStore = std::function<void(int32_t seriesIndex, const std::string& uid)>;

  static HMppsSender& GetInstance();
  static void DestroyInstance();
  ~HMppsSender() override;
  HMppsSender(const HMppsSender&) = delete;
  HMppsSender& operator=(const HMppsSender&) = delete;
  const char* GetClassName() const override { return "HMppsSender"; }
  void OnMail(HMessage& record) override;

  // False when nothing was sent: no default MPPS server, an event that
  // sends nothing, no stored UID for an N-SET, or a request that could not
  // be built. The info's series tree takes the performed step's ID.
  // images: the exam's saved files for a completed or discontinued step,
  // none when the archive could not list them.
  bool Send(const HPatientRecord& record, HPatientInfoEx& info, int32_t event,
            const std::vector<HMppsImage>* images = nullptr);
  void SetUidStore(UidStore store) { m_store = std::move(store); }
  // Waits for the running exchanges to end (each is bounded by its server's
  // time-out).
  void WaitForExchanges();
  int32_t CurrentMode() const { return m_mode; }

 private:
  HMppsSender();
  void Exchange(const std::vector<DcmFrmDataStruct::DcmRemoteConfig>& servers,
                const DcmFrmDataStruct::DcmLocalConfig& local, const DcmDataset& data, HMppsJobResult job);

  int32_t m_mode = 0;
  // The set each exam's step was created under, by series.
  std::map<int32_t, std::string> m_createdSets;
  UidStore m_store;
  // Last, so that the exchanges are joined before the rest goes.
  HExchangeThreads m_exchanges;
};
