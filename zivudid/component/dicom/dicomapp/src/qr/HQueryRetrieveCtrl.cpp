/*
 * Keeps one control for the dialog and passes its calls to a query sender and a retrieve sender
 * that share one result store. Answers are read back from that store, not returned by the call
 * that starts a query. Poll must be called repeatedly, as it drives both senders.
 */
#include "zivudid/component/dicom/dicomapp/src/qr/HQueryRetrieveCtrl.h"

#include "zivudid/component/dicom/dicomapp/src/qr/HQRArchives.h"

using namespace DcmAppStruct;
using namespace DcmFrmDataStruct;

namespace {
HQueryRetrieveCtrlImp* g_control = nullptr;
HRetrieveSenderImp::StorageFinder& Finder() {
  static HRetrieveSenderImp::StorageFinder finder;
  return finder;
}
}  // namespace

HQueryRetrieveCtrl* HQueryRetrieveCtrl::Instance() {
  if (!g_control) g_control = new HQueryRetrieveCtrlImp(Finder());
  return g_control;
}

// Pointers taken from Instance dangle afterwards; a repeated call deletes null, which does
// nothing.
void HQueryRetrieveCtrl::Release() {
  delete g_control;
  g_control = nullptr;
}

// A control already made keeps its own copy; the new finder counts from the next one made.
void HQueryRetrieveCtrl::SetStorageFinder(HRetrieveSenderImp::StorageFinder finder) { Finder() = std::move(finder); }

HQueryRetrieveCtrlImp::HQueryRetrieveCtrlImp(HRetrieveSenderImp::StorageFinder finder) {
  // Made first because both senders receive its raw pointer.
  m_archives = std::make_unique<HQRArchives>();
  m_querySender = std::make_unique<HQuerySenderImp>(m_archives.get());
  m_retrieveSender = std::make_unique<HRetrieveSenderImp>(m_archives.get(), std::move(finder));
}

HQueryRetrieveCtrlImp::~HQueryRetrieveCtrlImp() {
  // The senders go before the store they write.
  m_retrieveSender.reset();
  m_querySender.reset();
}

bool HQueryRetrieveCtrlImp::Query(const SearchKeyWords& keys, const DcmLocalConfig& local,
                                  const DcmRemoteConfig& remote) {
  return m_querySender->StartQuery(keys, local, remote);
}

void HQueryRetrieveCtrlImp::GetQueryResults(const SearchKeyWords& keys, std::vector<QueryResult>& results) {
  m_archives->QueryStudies(keys, results, 0);
}

void HQueryRetrieveCtrlImp::Retrieve(const std::vector<QueryResult>& studies, const DcmLocalConfig& local,
                                     const DcmRemoteConfig& remote) {
  m_retrieveSender->StartRetrieve(studies, local, remote);
}

void HQueryRetrieveCtrlImp::Cancel() {
  m_querySender->CancelQuery();
  m_retrieveSender->CancelRetrieve();
}

void HQueryRetrieveCtrlImp::GetRetrievedResults(std::vector<QueryResult>& results) {
  m_archives->QueryStudies(SearchKeyWords(), results, 1);
}

bool HQueryRetrieveCtrlImp::Poll() {
  // Polled into a variable first, since || would skip the query's poll whenever the retrieve
  // returned true.
  const bool query = m_querySender->Poll();
  return m_retrieveSender->Poll() || query;
}
