#pragma once
// The one entry through which the query/retrieve dialog drives the client:
// study queries into the result store, the stored answers filtered, the
// retrieval of chosen studies, and a cancel of whatever runs. It lives as
// long as one opening of the dialog; the store's answers outlive it in
// their saved file.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/dicom/dicomapp/src/qr/HQRRetrieve.h"

class HQueryRetrieveCtrl {
 public:
  // Made at the first call after the start or after a release.
  static HQueryRetrieveCtrl* Instance();
  static void Release();
  // How received images are found: the storage provider's transaction.
  static void SetStorageFinder(HRetrieveSenderImp::StorageFinder finder);

  virtual void SetQueryNotify(QRNotify* notify) = 0;
  virtual bool Query(const DcmAppStruct::SearchKeyWords& keys, const DcmFrmDataStruct::DcmLocalConfig& local,
                     const DcmFrmDataStruct::DcmRemoteConfig& remote) = 0;
  virtual void GetQueryResults(const DcmAppStruct::SearchKeyWords& keys,
                               std::vector<DcmAppStruct::QueryResult>& results) = 0;
  virtual void SetRetrieveNotify(QRNotify* notify) = 0;
  virtual void Retrieve(const std::vector<DcmAppStruct::QueryResult>& studies,
                        const DcmFrmDataStruct::DcmLocalConfig& local,
                        const DcmFrmDataStruct::DcmRemoteConfig& remote) = 0;
  virtual void Cancel() = 0;
  virtual void GetRetrievedResults(std::vector<DcmAppStruct::QueryResult>& results) = 0;
  // The application's idle pass: reports and files what arrived.
  virtual bool Poll() = 0;

 protected:
  virtual ~HQueryRetrieveCtrl() = default;
};

class HQueryRetrieveCtrlImp : public HQueryRetrieveCtrl {
 public:
  explicit HQueryRetrieveCtrlImp(HRetrieveSenderImp::StorageFinder finder);
  ~HQueryRetrieveCtrlImp() override;

  void SetQueryNotify(QRNotify* notify) override { m_querySender->SetNotify(notify); }
  bool Query(const DcmAppStruct::SearchKeyWords& keys, const DcmFrmDataStruct::DcmLocalConfig& local,
             const DcmFrmDataStruct::DcmRemoteConfig& remote) override;
  void GetQueryResults(const DcmAppStruct::SearchKeyWords& keys, std::vector<DcmAppStruct::QueryResult>& results) override;
  void SetRetrieveNotify(QRNotify* notify) override { m_retrieveSender->SetNotify(notify); }
  void Retrieve(const std::vector<DcmAppStruct::QueryResult>& studies, const DcmFrmDataStruct::DcmLocalConfig& local,
                const DcmFrmDataStruct::DcmRemoteConfig& remote) override;
  void Cancel() override;
  void GetRetrievedResults(std::vector<DcmAppStruct::QueryResult>& results) override;
  bool Poll() override;
  HQRArchives* Archives() const { return m_archives.get(); }

 private:
  std::unique_ptr<HQRArchives> m_archives;
  std::unique_ptr<HQuerySenderImp> m_querySender;
  std::unique_ptr<HRetrieveSenderImp> m_retrieveSender;
};
