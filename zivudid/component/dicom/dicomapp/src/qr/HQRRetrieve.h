#pragma once
// Retrieving chosen studies of a remote archive into the patient archive:
// for each study (the last chosen first) the conflict question when the
// exam exists here already, the listing of its series and images into the
// result store, then a C-MOVE of its ultrasound series to this node. The
// storage provider's reports of received instances are filed, on the
// polling thread, as exam files with the patient, study and series data
// the archive answered.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicomapp/src/qr/HQRSenders.h"

struct HExamFileRecord;
class HPatientRecord;
class HQRArchives;
class HRetrieveSenderImp;

// Files received instances into the patient archive.
class ImgSaveAgent {
 public:
  // pushed: instances the store does not list (objects a peer pushed, or
  // left from an earlier run) are filed too, by their own attributes.
  ImgSaveAgent(HQRArchives* archives, QRNotify** notify, bool pushed = false)
      : m_archives(archives), m_notify(notify), m_pushed(pushed) {}
  // An instance the store listed is filed from the archive's answers and
  // its file deleted; another one, when this agent takes pushed objects,
  // from the file's attributes, and its file deleted once filed (kept for
  // the next start otherwise). path is the storage provider's. True when
  // the image counts as filed (also a repeat).
  bool SaveImage(const std::string& sopInstanceUid, const std::string& path);
  bool TakesPushed() const { return m_pushed; }
  // Whether the result store lists the instance.
  bool Lists(const std::string& sopInstanceUid) const;

 private:
  bool SavePushedImage(const std::string& path, const std::string& name);
  // The exam (added when missing) and the file's row and copy in its
  // series' folder; repeat: the row and the copy were there already.
  static bool FileImage(HPatientRecord& record, HExamFileRecord& file, const std::string& path, bool& repeat);
  HQRArchives* m_archives;
  QRNotify** m_notify;
  bool m_pushed;
};

// Listens to the storage provider's reports and files them when polled.
class HStorageRSP : public DcmFrmDataStruct::DcmInfoNotify {
 public:
  explicit HStorageRSP(ImgSaveAgent* saver) : m_saver(saver) {}
  ~HStorageRSP() override { StopListening(); }
  bool StartListening(const DcmFrmDataStruct::DcmID& transaction);
  void StopListening();
  bool IsListening();
  // Files what arrived since the last poll; true when something was there.
  // An agent that takes pushed objects leaves what a listening retrieve
  // awaits to that retrieve.
  bool Poll();
  // A received file to file at the next poll (sopInstanceUid may be empty).
  void Add(const std::string& sopInstanceUid, const std::string& path);
  void OnJobInfo(const DcmFrmDataStruct::DcmJobInfo& info) override;

 private:
  struct Received {
    std::string sopInstanceUid, path;
  };
  bool AwaitedElsewhere(const std::string& sopInstanceUid) const;
  ImgSaveAgent* m_saver;
  std::mutex m_lock;
  // Under m_lock.
  DcmFrmDataStruct::DcmID m_transaction;
  std::vector<Received> m_queue;
};

class HRetrieveStudy : public HQRTransaction {
 public:
  explicit HRetrieveStudy(HRetrieveSenderImp* owner) : m_owner(owner) {}
  ~HRetrieveStudy() override { StopTransaction(); }
  // Moves the study's ultrasound series; false when it has none (passed
  // over) or the move could not be started.
  bool StartStudyRetrieve(const DcmAppStruct::QueryResult& study, const DcmFrmDataStruct::DcmLocalConfig& local,
                          const DcmFrmDataStruct::DcmRemoteConfig& remote, bool& passedOver);
  bool m_nonUsWarned = false;

 protected:
  void OnResults(const std::vector<const DcmDataset*>&) override {}
  void OnTransactionEnd(bool succeeded) override;

 private:
  HRetrieveSenderImp* m_owner;
};

class HRetrieveSender {
 public:
  virtual ~HRetrieveSender() = default;
  virtual void SetNotify(QRNotify* notify) { m_notify = notify; }
  virtual void StartRetrieve(const std::vector<DcmAppStruct::QueryResult>&, const DcmFrmDataStruct::DcmLocalConfig&,
                             const DcmFrmDataStruct::DcmRemoteConfig&) {}
  virtual void CancelRetrieve() {}

 protected:
  QRNotify* m_notify = nullptr;
};

class HRetrieveSenderImp : public HRetrieveSender, public HQueryNotify {
 public:
  // The identifier of the running storage provider's transaction (empty
  // when none runs); received images are filed only while there is one.
  using StorageFinder = std::function<DcmFrmDataStruct::DcmID()>;
  HRetrieveSenderImp(HQRArchives* archives, StorageFinder storage);
  ~HRetrieveSenderImp() override;

  void StartRetrieve(const std::vector<DcmAppStruct::QueryResult>& studies, const DcmFrmDataStruct::DcmLocalConfig& local,
                     const DcmFrmDataStruct::DcmRemoteConfig& remote) override;
  void CancelRetrieve() override;
  // Drives the senders and files what arrived; true when anything happened.
  bool Poll();
  void OnQueryDone(bool success) override;
  void OnStudyRetrieved(bool success);
  // The study moved now; empty when none.
  const DcmAppStruct::QueryResult& Current() const { return m_current; }
  HQRArchives* Archives() const { return m_archives; }

  // Whether the study's exam is in the current patient archive.
  static bool ExamExistsLocally(const DcmAppStruct::QueryResult& study);
  static void DeleteLocalExam(const DcmAppStruct::QueryResult& study);

 private:
  void Raise(int32_t event, intptr_t first = 0, intptr_t second = 0);
  void ResolveConflicts();
  void NextStudy();
  DcmAppStruct::QueryResult DescribeLocalExam(DcmAppStruct::QueryResult& incoming);

  HQRArchives* m_archives;
  StorageFinder m_storage;
  std::vector<DcmAppStruct::QueryResult> m_pending;
  DcmAppStruct::QueryResult m_current;
  DcmFrmDataStruct::DcmLocalConfig m_local;
  DcmFrmDataStruct::DcmRemoteConfig m_move, m_find;
  int32_t m_progressTotal = 0, m_progressDone = 0;
  bool m_answerForAll = false;
  bool m_running = false;
  std::unique_ptr<ImgSaveAgent> m_saver;
  std::unique_ptr<HStorageRSP> m_responder;
  std::unique_ptr<HSeriesQuerySender> m_series;
  std::unique_ptr<HRetrieveStudy> m_study;
};
