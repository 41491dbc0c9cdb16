/*
 * Keeps the process's transactions in one owning list and answers every lookup, control request
 * and id cursor from it, under one lock shared with the framework. Job control is not carried out
 * here: cancels and retries go out as messages through the framework manager, which may handle
 * them inside the call in serial mode. A released transaction stays in the list until its jobs are
 * final and DeleteTrans removes it, so the methods that configure one test IsReleased as well as
 * the lookup. Save and restore move the same list to and from a file, and the job proxy at the
 * application's side only forwards to the manager.
 */
#include "zivudid/component/dicom/dicombase/src/Framework/DcmTransactionManager.h"

#include <algorithm>
#include <cstdio>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmAppDataManager.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmSerialToolkit.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmToolkit.h"

using namespace DcmFrmDataStruct;
using Locked = DcmToolkit::ScopedLock;

// With two ids, the first two calls write an id and move m_position to 2; the third returns false
// and leaves out as it was.
bool DcmTransJobQuery::Next(DcmID* out) {
  DCM_ASSERT(0 != out);
  if (!out || m_position >= m_ids.size()) return false;
  *out = m_ids[m_position++];
  return true;
}

DcmTransactionManager::DcmTransactionManager(DcmFrameworkManager* framework, IDcmCriticalSection* lock, DcmPipe* pipe)
    : m_framework(framework), m_lock(lock), m_pipe(pipe) {}

// The lock is not owned and must outlive the manager, since it is taken here once more. Cursors
// hold copies of ids, so their order against the transactions does not matter.
DcmTransactionManager::~DcmTransactionManager() {
  Locked l(m_lock);
  m_queries.clear();
  m_transactions.clear();
}

DcmID DcmTransactionManager::Create(DcmID& out, uint32_t pduSize) {
  Locked l(m_lock);
  m_transactions.push_back(std::make_unique<DcmTransaction>(pduSize));
  // The pipe is set while the lock is still held, so no other thread can find the transaction here
  // without it.
  m_transactions.back()->SetPipe(m_pipe);
  out = m_transactions.back()->GetID();
  DcmFrameworkLog::Instance().WriteLine(
      DcmFrameworkLog::LEVEL_TRACE, "DcmTransactionManager::Create, create a transaction ID: %s, num of trans is : %d\n",
      out.c_str(), static_cast<int32_t>(m_transactions.size()));
  return out;
}

// Takes the lock again when called from the methods below, which already hold it, so the critical
// section must allow re-entry by its own thread. Released transactions are found too. The pointer
// lasts only until DeleteTrans erases its owner, which is why callers here keep the lock from the
// lookup to the last use.
DcmTransaction* DcmTransactionManager::Find(const DcmID& id) {
  Locked l(m_lock);
  for (auto& t : m_transactions)
    if (t->GetID() == id) return t.get();
  return nullptr;
}

DcmJob* DcmTransactionManager::FindJob(const DcmID& id) {
  Locked l(m_lock);
  for (auto& t : m_transactions)
    for (DcmJob* j : t->Jobs())
      if (j->GetJobID() == id) return j;
  return nullptr;
}

// Compares addresses only and never reads through job, so it can be asked about a pointer whose
// job may already be deleted.
bool DcmTransactionManager::IsLiveJob(const DcmJob* job) {
  Locked l(m_lock);
  for (auto& t : m_transactions)
    for (DcmJob* j : t->Jobs())
      if (j == job) return true;
  return false;
}

// True even when there was no transaction to configure; released ones are passed over.
bool DcmTransactionManager::SetLocalConfigAll(const DcmLocalConfig& c) {
  Locked l(m_lock);
  for (auto& t : m_transactions)
    if (!t->IsReleased()) t->SetLocalConfig(c);
  return true;
}

bool DcmTransactionManager::SetLocalConfig(const DcmID& id, const DcmLocalConfig& c) {
  Locked l(m_lock);
  DcmTransaction* t = Find(id);
  if (!t || t->IsReleased()) return false;
  t->SetLocalConfig(c);
  return true;
}

bool DcmTransactionManager::AddRemoteConfig(const DcmID& id, const DcmRemoteConfig& c) {
  Locked l(m_lock);
  DcmTransaction* t = Find(id);
  if (!t || t->IsReleased()) return false;
  t->AddRemoteConfig(c);
  return true;
}

bool DcmTransactionManager::BindTree(const DcmID& id, DcmAppTree* tree) {
  Locked l(m_lock);
  DcmTransaction* t = Find(id);
  // The tests run left to right, so the tree is offered only to a transaction that can still take
  // it.
  return t && !t->IsReleased() && !t->HasJobs() && t->BindTree(tree);
}

bool DcmTransactionManager::Exists(const DcmID& id) {
  Locked l(m_lock);
  DcmTransaction* t = Find(id);
  return t && !t->IsReleased();
}

// Counts released transactions that are still waiting to be deleted, for which Exists already
// answers false.
int32_t DcmTransactionManager::Count() {
  Locked l(m_lock);
  return static_cast<int32_t>(m_transactions.size());
}

int32_t DcmTransactionManager::TotalJobCount() {
  Locked l(m_lock);
  size_t n = 0;
  for (auto& t : m_transactions) n += t->Jobs().size();
  return static_cast<int32_t>(n);
}

// The ids are copied under the lock, so transactions that come or go later do not disturb the
// walk, but an id handed out may by then name nothing.
DcmTransJobQuery* DcmTransactionManager::CreateQuery(DcmID* out, int16_t kind) {
  if (!out) return nullptr;
  Locked l(m_lock);
  std::vector<DcmID> ids;
  if (kind == kTransactionIds) {
    for (auto& t : m_transactions) ids.push_back(t->GetID());
  } else if (kind == kJobIds) {
    for (auto& t : m_transactions)
      for (DcmJob* j : t->Jobs()) ids.push_back(j->GetJobID());
  } else {
    DCM_ASSERT(false);
    return nullptr;
  }
  auto query = std::make_unique<DcmTransJobQuery>(std::move(ids));
  // Writes the first id. With no ids this fails and the cursor is destroyed here, so the caller
  // gets null and has nothing to close.
  if (!query->Next(out)) return nullptr;
  // The manager owns the cursor from here on; it stays in the list until ReleaseQuery or the
  // destructor.
  m_queries.push_back(std::move(query));
  return m_queries.back().get();
}

bool DcmTransactionManager::QueryNext(DcmTransJobQuery* query, DcmID* out) {
  if (!query || !out) return false;
  Locked l(m_lock);
  // The pointer is matched against the held cursors before it is used, so one that was already
  // released gives false instead of being read.
  for (auto& q : m_queries)
    if (q.get() == query) return q->Next(out);
  return false;
}

bool DcmTransactionManager::ReleaseQuery(DcmTransJobQuery* query) {
  if (!query) return false;
  Locked l(m_lock);
  auto it = std::find_if(m_queries.begin(), m_queries.end(),
                         [query](const std::unique_ptr<DcmTransJobQuery>& q) { return q.get() == query; });
  if (it == m_queries.end()) return false;
  m_queries.erase(it);
  return true;
}

bool DcmTransactionManager::GetJobInfo(const DcmID& jobId, DcmJobInfo* out) {
  if (!out) return false;
  Locked l(m_lock);
  DcmJob* j = FindJob(jobId);
  if (!j) return false;
  j->FillJobInfo(*out);
  return true;
}

bool DcmTransactionManager::GetTransactionInfo(const DcmID& id, DcmTransactionInfo* out) {
  if (!out) return false;
  Locked l(m_lock);
  DcmTransaction* t = Find(id);
  if (!t) return false;
  t->GetTransactionInfo(*out);
  return true;
}

bool DcmTransactionManager::RegisterNotify(const DcmID& id, int32_t mask, DcmInfoNotify* n) {
  if (!n) return false;
  Locked l(m_lock);
  DcmTransaction* t = Find(id);
  if (!t) return false;
  t->RegisterNotify(n, mask);
  return true;
}

bool DcmTransactionManager::UnregisterNotify(const DcmID& id, DcmInfoNotify* n) {
  if (!n) return false;
  Locked l(m_lock);
  DcmTransaction* t = Find(id);
  return t && t->UnregisterNotify(n);
}

bool DcmTransactionManager::JobCtrl(const DcmID& jobId, int32_t type) {
  Locked l(m_lock);
  DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_TRACE,
                                        "DcmTransactionManager::JobCtrl, job ID: %s, control type: %d\n",
                                        jobId.c_str(), type);
  DcmJob* j = FindJob(jobId);
  // Types outside 0 to 2 are refused. Of those left only 1 is a retry; 0 and 2 both post a cancel.
  if (!j || type < kCancel || type > kCancelToo) return false;
  m_framework->Post(type == kRetry ? MSG_RETRY : MSG_CANCEL, j);
  // True means the message was posted, not that the job has changed state.
  return true;
}

bool DcmTransactionManager::Finish(const DcmID& id) {
  Locked l(m_lock);
  DcmTransaction* t = Find(id);
  if (!t) return false;
  std::vector<DcmJob*> succeeded;
  for (DcmJob* j : t->Jobs())
    if (j->GetState() == JobSucceeded) succeeded.push_back(j);
  DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_TRACE,
                                        "DcmTransaction::Finish, transaction ID: %s, job num: %d\n", id.c_str(),
                                        static_cast<int>(t->Jobs().size()));
  // Collected first: in serial mode a cancel is handled at once.
  for (DcmJob* j : succeeded) m_framework->Post(MSG_CANCEL, j);
  return true;
}

bool DcmTransactionManager::SetJobNotify(const DcmID& jobId, int32_t mask, DcmInfoNotify* n) {
  DCM_ASSERT(0 != n);
  if (!n) return false;
  Locked l(m_lock);
  DcmJob* j = FindJob(jobId);
  if (!j) return false;
  j->RegisterNotify(mask, n);
  return true;
}

bool DcmTransactionManager::UnsetJobNotify(const DcmID& jobId, DcmInfoNotify* n) {
  DCM_ASSERT(0 != n);
  if (!n) return false;
  Locked l(m_lock);
  DcmJob* j = FindJob(jobId);
  if (!j) return false;
  j->UnregisterNotify(n);
  return true;
}

// One lock spans the whole walk, so the entries describe all jobs at the same moment.
std::vector<DcmJobInfo> DcmTransactionManager::AllJobInfo() {
  std::vector<DcmJobInfo> out;
  Locked l(m_lock);
  for (auto& t : m_transactions)
    for (DcmJob* j : t->Jobs()) {
      out.emplace_back();
      j->FillJobInfo(out.back());
    }
  return out;
}

std::unique_ptr<DcmDataset> DcmTransactionManager::GetJobReport(const DcmID& jobId) {
  Locked l(m_lock);
  DcmJob* j = FindJob(jobId);
  if (!j || !j->CommitmentState().report) return nullptr;
  // The job keeps its own report and the caller owns the clone, which therefore stays usable after
  // the job is gone.
  return std::unique_ptr<DcmDataset>(j->CommitmentState().report->CloneAsDataset());
}

bool DcmTransactionManager::Release(const DcmID& id) {
  Locked l(m_lock);
  DcmTransaction* t = Find(id);
  if (!t || t->IsReleased()) return false;
  DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_TRACE,
                                        "DcmTransactionManager::Release, release Transaction ID: %s\n", id.c_str());
  // Marked before any cancel is posted: from here configuration and tree binding are refused and a
  // second Release returns false.
  t->MarkReleased();
  t->ClearNotify();
  // Its unfinished jobs are cancelled; it goes once they all are final. In
  // serial mode a cancel is handled at once and may end the transaction.
  std::vector<DcmJob*> cancels;
  for (DcmJob* j : t->Jobs())
    if (!IsFinalJobState(j->GetState()) || j->GetState() == JobPaused) cancels.push_back(j);
  for (DcmJob* j : cancels) m_framework->Post(MSG_CANCEL, j);
  // The old pointer may be dangling, because the cancels may have deleted the transaction. It is
  // looked up again by id, and not finding it counts as success.
  t = Find(id);
  if (!t) return true;
  // While cancels are still queued the jobs are not final, and no delete message is posted from
  // here.
  if (t->AllJobsFinal()) {
    for (DcmJob* j : t->Jobs())
      if (j->GetState() == JobPaused) return true;  // the cancels above end it
    // Once: the message carries the id, and the message thread deletes it.
    m_framework->Post(MSG_DELETE_TRANSACTION, new DcmID(id));
  }
  return true;
}

// Matches by address, so a pointer the list does not hold is refused without being read.
bool DcmTransactionManager::DeleteTrans(DcmTransaction* t) {
  Locked l(m_lock);
  auto it = std::find_if(m_transactions.begin(), m_transactions.end(),
                         [t](const std::unique_ptr<DcmTransaction>& p) { return p.get() == t; });
  if (it == m_transactions.end()) return false;
  DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_TRACE,
                                        "DcmParallelTransMng::DeleteTrans, release Transaction ID: %s\n",
                                        t->GetID().c_str());
  // Destroys the transaction, so the log line that reads its id has to come first and t must not
  // be used afterwards.
  m_transactions.erase(it);
  return true;
}

bool DcmJobProxy::CancelJob(const DcmID& jobId) { return m_pTransMng->JobCtrl(jobId, DcmTransactionManager::kCancel); }

bool DcmJobProxy::RetryJob(const DcmID& jobId) { return m_pTransMng->JobCtrl(jobId, DcmTransactionManager::kRetry); }

int32_t DcmJobProxy::GetJobCount() { return m_pTransMng->TotalJobCount(); }

DcmTransJobQuery* DcmJobProxy::FindFirstJob(DcmID* out) {
  return m_pTransMng->CreateQuery(out, DcmTransactionManager::kJobIds);
}

bool DcmJobProxy::FindNextJob(DcmTransJobQuery* query, DcmID* out) { return m_pTransMng->QueryNext(query, out); }

bool DcmJobProxy::FindClose(DcmTransJobQuery* query) { return m_pTransMng->ReleaseQuery(query); }

std::vector<DcmJobInfo> DcmJobProxy::GetAllJobInfo() { return m_pTransMng->AllJobInfo(); }

bool DcmJobProxy::GetJobInfo(const DcmID& jobId, DcmJobInfo& out) { return m_pTransMng->GetJobInfo(jobId, &out); }

std::unique_ptr<DcmDataset> DcmJobProxy::GetJobReport(const DcmID& jobId) { return m_pTransMng->GetJobReport(jobId); }

bool DcmJobProxy::RegisterNotify(const DcmID& jobId, int32_t interest, DcmInfoNotify* listener) {
  return m_pTransMng->SetJobNotify(jobId, interest, listener);
}

bool DcmJobProxy::UnregisterNotify(const DcmID& jobId, DcmInfoNotify* listener) {
  return m_pTransMng->UnsetJobNotify(jobId, listener);
}

namespace {
// An index entry takes 24 + 4 = 28 bytes. The second value stands in place of an offset for a
// record that was not written.
constexpr uint32_t kIdBytes = 24, kNoRecord = 0xFFFFFFFFu;
}  // namespace

// The lock is held throughout because the count, the offsets and the index entries written last
// must all describe the same list in the same order.
bool DcmTransactionManager::SaveTransactions(IDcmFile* file, void* handle) {
  Locked l(m_lock);
  DcmSerialToolkit s(file, handle);
  const uint32_t count = static_cast<uint32_t>(m_transactions.size());
  if (!s.WriteU32(count)) return false;
  const uint32_t index = s.Tell();
  // Reserves the index, as the offsets are known only once the records are written. With two
  // transactions and the count at offset 8, the index covers 12 to 67 and the first record starts
  // at 68.
  if (!s.WritePadding(count * (kIdBytes + 4))) return false;
  std::vector<uint32_t> offsets;
  bool all = true;
  for (const auto& t : m_transactions) {
    // A record that fails lets go of its own serializer only; the next one
    // starts after whatever it wrote.
    DcmSerialToolkit record(file, handle);
    // Pads to the next multiple of 4: at 70 it adds (4 - 2) % 4 = 2 bytes, and at 72 the outer
    // remainder turns 4 into 0.
    const bool placed = record.Seek(DcmSerialToolkit::kFromEnd, 0) && record.WritePadding((4 - record.Tell() % 4) % 4);
    const uint32_t at = record.Tell();
    const bool written = placed && t->Save(record);
    offsets.push_back(written ? at : kNoRecord);
    all = all && written;
  }
  if (!s.Seek(DcmSerialToolkit::kFromStart, index)) return false;
  for (size_t i = 0; i < m_transactions.size(); ++i) {
    char id[kIdBytes] = {};
    // Holds at most 23 characters and a terminator; the rest of the field stays zero.
    std::snprintf(id, sizeof(id), "%s", m_transactions[i]->GetID().c_str());
    if (!s.Write(id, kIdBytes) || !s.WriteU32(offsets[i])) return false;
  }
  // Leaves the position behind the last record for whatever is written next. The result is false
  // if one record failed, although the others are in the file.
  return s.Seek(DcmSerialToolkit::kFromEnd, 0) && all;
}

bool DcmTransactionManager::RestoreTransactions(IDcmFile* file, void* handle) {
  Locked l(m_lock);
  DcmSerialToolkit s(file, handle);
  uint32_t count = 0;
  // The length bounds the count: with 100 bytes and the position at 12, 88 remain, so 3 entries
  // (84 bytes) pass and 4 (112) are refused. The product is taken in 64 bits so that a large count
  // cannot wrap round.
  const int64_t length = file->GetLength(handle);
  if (!s.ReadU32(count) || length < 0) return false;
  // The index must be there in full before anything is made from it.
  if (uint64_t(count) * (kIdBytes + 4) > uint64_t(length) - s.Tell()) return false;
  std::vector<std::pair<DcmID, uint32_t>> entries;
  for (uint32_t i = 0; i < count; ++i) {
    // The extra zero byte ends the text even when all 24 bytes are filled.
    char id[kIdBytes + 1] = {};
    uint32_t offset = 0;
    if (!s.Read(id, kIdBytes) || !s.ReadU32(offset)) return false;
    entries.emplace_back(DcmID::FromText(id), offset);
  }
  bool all = true;
  for (const auto& [id, offset] : entries) {
    // A record the save had marked as missing is skipped without making the result false.
    if (offset == kNoRecord) continue;
    DcmSerialToolkit record(file, handle);
    auto t = std::make_unique<DcmTransaction>(m_framework->GetPduBufferSize(), id);
    // An empty id, or one already held, including one restored earlier in this loop, is refused
    // before its record is read. A failure drops only this transaction; the next record is reached
    // by its own offset.
    if (id.IsEmpty() || Find(id) || !record.Seek(DcmSerialToolkit::kFromStart, offset) || !t->Restore(record)) {
      all = false;
      continue;
    }
    t->SetPipe(m_pipe);
    m_transactions.push_back(std::move(t));
  }
  return all;
}
