#pragma once
// The query senders: a study query of the dialog's keys that replaces the
// store's answers, and the listing of one study's series and each series'
// images that a retrieve runs first, so that every image that arrives later
// finds its patient, study and series in the store. Everything they report
// is reported on the polling thread (HQRTransaction).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicomapp/src/qr/HQRRecords.h"
#include "zivudid/component/dicom/dicomapp/src/qr/HQRTransaction.h"

class HQRArchives;

// The C-FIND identifiers of the three levels and the C-MOVE identifier of
// a study's series; the caller owns them.
std::unique_ptr<DcmDataset> BuildStudyIdentifier(const DcmAppStruct::SearchKeyWords& keys);
std::unique_ptr<DcmDataset> BuildSeriesIdentifier(const std::string& studyUid);
std::unique_ptr<DcmDataset> BuildImageIdentifier(const DcmAppStruct::SeriesRecord& series);
std::unique_ptr<DcmDataset> BuildMoveIdentifier(const std::string& studyUid, const std::vector<std::string>& seriesUids,
                                                const char* moveDestination);
// The Study Date key of a date range: one date, "from-", "-to" or
// "from-to"; empty when neither is given.
std::string StudyDateRange(const std::string& from, const std::string& to);

class HQuerySender {
 public:
  explicit HQuerySender(HQRArchives* archives) : m_archives(archives) {}
  virtual ~HQuerySender() = default;
  virtual void SetNotify(QRNotify* notify) { m_notify = notify; }
  virtual bool StartQuery(const DcmAppStruct::SearchKeyWords&, const DcmFrmDataStruct::DcmLocalConfig&,
                          const DcmFrmDataStruct::DcmRemoteConfig&) {
    return false;
  }
  virtual void CancelQuery() {}

 protected:
  QRNotify* m_notify = nullptr;
  HQRArchives* m_archives;
};

class HQuerySenderImp : public HQuerySender, public HQRTransaction {
 public:
  explicit HQuerySenderImp(HQRArchives* archives) : HQuerySender(archives) {}
  ~HQuerySenderImp() override { StopTransaction(); }
  // Empties the store and asks the archive for the studies of the keys;
  // false (and the failure reported) when it could not be started.
  bool StartQuery(const DcmAppStruct::SearchKeyWords& keys, const DcmFrmDataStruct::DcmLocalConfig& local,
                  const DcmFrmDataStruct::DcmRemoteConfig& remote) override;
  void CancelQuery() override;

 protected:
  void OnResults(const std::vector<const DcmDataset*>& answers) override;
  void OnTransactionEnd(bool succeeded) override;
};

// Told by a chained sender that it has finished.
class HQueryNotify {
 public:
  virtual ~HQueryNotify() = default;
  virtual void OnQueryDone(bool success) = 0;
};

class HImgQuerySender : public HQRTransaction {
 public:
  HImgQuerySender(HQRArchives* archives, HQueryNotify* done) : m_archives(archives), m_done(done) {}
  ~HImgQuerySender() override { StopTransaction(); }
  bool Start(const DcmAppStruct::SeriesRecord& series, const DcmFrmDataStruct::DcmLocalConfig& local,
             const DcmFrmDataStruct::DcmRemoteConfig& remote);

 protected:
  void OnResults(const std::vector<const DcmDataset*>& answers) override;
  void OnTransactionEnd(bool succeeded) override;

 private:
  HQRArchives* m_archives;
  HQueryNotify* m_done;
  DcmAppStruct::SeriesRecord m_series;
};

class HSeriesQuerySender : public HQRTransaction, public HQueryNotify {
 public:
  explicit HSeriesQuerySender(HQRArchives* archives);
  ~HSeriesQuerySender() override;
  void SetDoneNotify(HQueryNotify* done) { m_done = done; }
  // Lists the study's series again (what the store held below it goes),
  // then the images of each series, last series first.
  bool StartSeriesQuery(const DcmAppStruct::QueryResult& study, const DcmFrmDataStruct::DcmLocalConfig& local,
                        const DcmFrmDataStruct::DcmRemoteConfig& remote);
  void StopTransaction() override;
  bool Poll() override;
  void OnQueryDone(bool success) override { QueryNextSeries(success); }

 protected:
  void OnResults(const std::vector<const DcmDataset*>& answers) override;
  void OnTransactionEnd(bool succeeded) override;

 private:
  void QueryNextSeries(bool success);

  HQRArchives* m_archives;
  DcmFrmDataStruct::DcmLocalConfig m_local;
  DcmFrmDataStruct::DcmRemoteConfig m_remote;
  DcmAppStruct::QueryResult m_study;
  std::vector<DcmAppStruct::SeriesRecord> m_pending;
  std::unique_ptr<HImgQuerySender> m_images;
  bool m_succeeded = false;
  HQueryNotify* m_done = nullptr;
};
