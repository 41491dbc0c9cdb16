#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmAppDataManager.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmAppDataTransfer.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFileParse.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmShareDataBuilder.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmDict.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmTransferSyntax.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmUID.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmPDU.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmSCP.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmSCU.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmMPPSSCU.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPrintParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPrintSCU.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmQRSCU.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmWorkListSCU.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmJobProcess.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmTransactionManager.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmMediaStorageJob.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmSerialToolkit.h"

using namespace DcmFrmDataStruct;

namespace {

constexpr const char* kVerificationClass = "1.2.840.10008.1.1";
// What a storage job sends: ultrasound images and cines, secondary
// captures and the exam's structured report.
constexpr const char* kStoredClasses[] = {"1.2.840.10008.5.1.4.1.1.6.1", "1.2.840.10008.5.1.4.1.1.3.1",
                                          "1.2.840.10008.5.1.4.1.1.7", "1.2.840.10008.5.1.4.1.1.88.33"};

using Locked = DcmToolkit::ScopedLock;

// The application data behind the factory's transaction data interface.
class DcmTransactionProxy : public IDcmTransactionData {
 public:
  DcmTransactionProxy() : m_lock(DcmPALFactory()->CreateCriticalSection()) {}
  ~DcmTransactionProxy() override { DcmPALFactory()->ReleaseCriticalSection(m_lock); }
  DcmTransactionProxy(const DcmTransactionProxy&) = delete;
  DcmTransactionProxy& operator=(const DcmTransactionProxy&) = delete;

  DcmID CreateNode(DcmID& id, int32_t level, DcmID parent) override {
    Locked l(m_lock);
    DcmAppDataManager* data = Data();
    id = data ? data->CreateNode(level, parent) : DcmID();
    return id;
  }
  bool AttachNode(const DcmID& parent, const DcmID& child) override {
    Locked l(m_lock);
    DcmAppDataManager* data = Data();
    return data && data->AttachNode(parent, child);
  }
  bool DeleteNode(const DcmID& id) override {
    Locked l(m_lock);
    DcmAppDataManager* data = Data();
    return data && data->DeleteNode(id);
  }
  DcmFrmDataStruct::ComplexData* CreateComplexData(uint32_t tag) override {
    Locked l(m_lock);
    DcmAppDataManager* data = Data();
    return data ? data->CreateComplexData(tag) : nullptr;
  }
  bool SetVoid(const DcmID& id, uint32_t tag) override { return SetData(id, new VoidDataImpl(tag)); }
  bool SetDoubles(const DcmID& id, uint32_t tag, const std::vector<double>& v) override {
    return SetData(id, new DoubleDataImpl(tag, v));
  }
  bool SetDouble(const DcmID& id, uint32_t tag, double v) override { return SetData(id, new DoubleDataImpl(tag, v)); }
  bool SetFloats(const DcmID& id, uint32_t tag, const std::vector<float>& v) override {
    return SetData(id, new FloatDataImpl(tag, v));
  }
  bool SetFloat(const DcmID& id, uint32_t tag, float v) override { return SetData(id, new FloatDataImpl(tag, v)); }
  bool SetShorts(const DcmID& id, uint32_t tag, const std::vector<int16_t>& v) override {
    return SetData(id, new SShortDataImpl(tag, v));
  }
  bool SetShort(const DcmID& id, uint32_t tag, int16_t v) override { return SetData(id, new SShortDataImpl(tag, v)); }
  bool SetUShorts(const DcmID& id, uint32_t tag, const std::vector<uint16_t>& v) override {
    return SetData(id, new UShortDataImpl(tag, v));
  }
  bool SetUShort(const DcmID& id, uint32_t tag, uint16_t v) override { return SetData(id, new UShortDataImpl(tag, v)); }
  bool SetLongs(const DcmID& id, uint32_t tag, const std::vector<int32_t>& v) override {
    return SetData(id, new SLongDataImpl(tag, v));
  }
  bool SetLong(const DcmID& id, uint32_t tag, int32_t v) override { return SetData(id, new SLongDataImpl(tag, v)); }
  bool SetULongs(const DcmID& id, uint32_t tag, const std::vector<uint32_t>& v) override {
    return SetData(id, new ULongDataImpl(tag, v));
  }
  bool SetULong(const DcmID& id, uint32_t tag, uint32_t v) override { return SetData(id, new ULongDataImpl(tag, v)); }
  bool SetString(const DcmID& id, uint32_t tag, const char* text) override {
    return SetData(id, new CharPtrDataImpl(tag, text ? text : ""));
  }
  bool SetData(const DcmID& id, DcmFrmDataStruct::Data* value) override {
    Locked l(m_lock);
    DcmAppDataManager* data = Data();
    if (data && value && data->AddData(id, value)) return true;
    delete value;
    return false;
  }
  bool SetTypes(const DcmID& id, uint32_t tag, const std::vector<uint32_t>& v) override {
    return SetData(id, new TypeDataImpl(tag, v));
  }
  bool SetType(const DcmID& id, uint32_t tag, uint32_t v) override { return SetData(id, new TypeDataImpl(tag, v)); }
  bool SetPixelData(const DcmID& id, const uint8_t* bytes, uint32_t count) override {
    auto* pixel = new PixelDataImpl();
    pixel->SetTag(kPixelDataTag);
    if (!pixel->SetData(bytes, count, PixelDataImpl::kBorrow)) {
      delete pixel;
      return false;
    }
    return SetData(id, pixel);
  }
  bool AppendRawData(const DcmID& id, uint32_t tag, const uint8_t* bytes, uint32_t count) override {
    Locked l(m_lock);
    DcmAppDataManager* data = Data();
    if (!data || !data->IsNodeExist(id)) return false;
    if (DcmFrmDataStruct::Data* held = data->FindData(id, tag)) {
      auto* raw = dynamic_cast<RawDataImpl*>(held);
      return raw && held->GetType() == kRaw && raw->AppendValue(bytes, bytes ? count : 0);
    }
    if (!bytes || count == 0) return false;
    auto* raw = new RawDataImpl(tag, bytes, count);
    if (data->AddData(id, raw)) return true;
    delete raw;
    return false;
  }
  DcmFrmDataStruct::Data* GetData(const DcmID& id, uint32_t tag) override {
    Locked l(m_lock);
    DcmAppDataManager* data = Data();
    return data ? data->FindData(id, tag) : nullptr;
  }
  bool NodeExists(const DcmID& id) override {
    Locked l(m_lock);
    DcmAppDataManager* data = Data();
    return data && data->IsNodeExist(id);
  }
  bool ReservedOperation(int32_t a, int32_t b, int32_t c) override {
    Locked l(m_lock);
    DcmAppDataManager* data = Data();
    return data && data->ReservedOperation(a, b, c);
  }
  DcmFrmDataStruct::Item* GetNodeReference(const DcmID& id) override {
    Locked l(m_lock);
    DcmAppDataManager* data = Data();
    return data ? data->GetNodeItem(id) : nullptr;
  }

 private:
  static DcmAppDataManager* Data() {
    DcmFrameworkManager* m = DcmFrameworkManager::GetInstance();
    return m && m->IsInitialized() ? m->GetAppDataManager() : nullptr;
  }
  IDcmCriticalSection* m_lock;
};

// Copies what fits of the text into the field; a longer one is cut.
void CopyText(char* to, size_t size, const char* from) {
  const size_t n = from ? strnlen(from, size - 1) : 0;
  if (n) std::memcpy(to, from, n);
  to[n] = 0;
}

bool IsCommitmentJob(const DcmJob* job) { return job->Config().m_RemoteServiceType == StorageCommitmentSCP; }

// A storage job of the transaction that has not ended yet.
bool StoresPending(const DcmTransaction* t) {
  if (!t) return false;
  for (const DcmJob* j : t->Jobs())
    if (j->Config().m_RemoteServiceType == StorageSCP && j->Config().m_serviceKind != IncomingAssociation &&
        !IsFinalJobState(j->GetState()))
      return true;
  return false;
}

// The commitment request for the images of a job: Referenced SOP Sequence
// with each image's class and instance. False when an image has neither.
bool MakeCommitmentRequest(DcmShareData& images, DcmDataset& request) {
  auto* sq = new DcmSequenceOfItems(DcmTag(0x0008, 0x1199), 0);
  bool ok = images.GetImageNum() > 0;
  for (int32_t i = 0; ok && i < images.GetImageNum(); ++i) {
    std::unique_ptr<DcmDataset> ds(images.GetImageDataset(i));
    std::string sopClass, sopInstance;
    ok = ds && ds->FindString(0x0008, 0x0016, sopClass) && ds->FindString(0x0008, 0x0018, sopInstance) &&
         !sopClass.empty() && !sopInstance.empty();
    if (!ok) break;
    auto* item = new DcmItem();
    item->PutString(0x0008, 0x1150, sopClass.c_str());
    item->PutString(0x0008, 0x1155, sopInstance.c_str());
    sq->Append(item);
  }
  request.Insert(sq, true);
  return ok;
}

}  // namespace

// ---------------------------------------------------------------- DcmID

DcmID DcmID::New() {
  static std::atomic<uint16_t> counter{0};
  DcmTimeRecord t;
  if (IDcmPALFactory* f = IDcmPALFactory::m_spPALFactory) {
    IDcmPALToolkit* tk = f->CreateToolkit();
    tk->GetLocalTime(&t);
    f->ReleaseToolkit(tk);
  }
  DcmID id;
  const uint16_t n = counter.fetch_add(1);
  std::snprintf(id.m_id, sizeof(id.m_id), "%04d%02d%02d%02d%02d%02d%04d%05d", t.year % 10000, t.month % 100,
                t.day % 100, t.hour % 100, t.minute % 100, t.second % 100, t.million_second % 10000, n);
  return id;
}

DcmID DcmID::FromText(const char* text) {
  DcmID id;
  if (text) std::snprintf(id.m_id, sizeof(id.m_id), "%s", text);
  return id;
}

bool DcmID::operator==(const DcmID& o) const { return std::strcmp(m_id, o.m_id) == 0; }

// ---------------------------------------------------------------- snapshots

DcmJobInfo::DcmJobInfo() = default;
DcmJobInfo::DcmJobInfo(const DcmID& job) : jobId(job) {}
DcmJobInfo::DcmJobInfo(DcmJobInfo&& o) noexcept = default;
DcmJobInfo& DcmJobInfo::operator=(DcmJobInfo&& o) noexcept = default;
DcmJobInfo::~DcmJobInfo() = default;

DcmJobInfo::DcmJobInfo(const DcmJobInfo& o) { CopyFrom(o); }

DcmJobInfo& DcmJobInfo::operator=(const DcmJobInfo& o) {
  if (this != &o) CopyFrom(o);
  return *this;
}

void DcmJobInfo::CopyFrom(const DcmJobInfo& o) {
  interest = o.interest;
  jobId = o.jobId;
  transactionId = o.transactionId;
  std::memcpy(serviceName, o.serviceName, sizeof(serviceName));
  state = o.state;
  std::memcpy(remoteAETitle, o.remoteAETitle, sizeof(remoteAETitle));
  std::memcpy(patientId, o.patientId, sizeof(patientId));
  std::memcpy(patientName, o.patientName, sizeof(patientName));
  remoteServiceType = o.remoteServiceType;
  localServiceType = o.localServiceType;
  statusCode = o.statusCode;
  errorText = o.errorText;
  errorNumber = o.errorNumber;
  errorComment = o.errorComment;
  progress = o.progress;
  // The copy may outlive the lent data sets: it holds copies of its own.
  std::vector<std::unique_ptr<DcmDataset>> owned;
  std::vector<const DcmDataset*> list;
  for (const DcmDataset* ds : o.results) {
    DCM_ASSERT(ds);
    if (!ds) continue;
    owned.push_back(std::make_unique<DcmDataset>(*ds));
    list.push_back(owned.back().get());
  }
  m_ownedResults = std::move(owned);
  results = std::move(list);
}

void DcmJobInfo::SetPatientID(const char* text) {
  if (text) CopyText(patientId, sizeof(patientId), text);
}

void DcmJobInfo::SetPatientName(const char* text) {
  if (text) CopyText(patientName, sizeof(patientName), text);
}

void DcmJobInfo::SetAETitle(const char* text) {
  DCM_ASSERT(text);
  if (text) CopyText(remoteAETitle, sizeof(remoteAETitle), text);
}

void DcmJobInfo::SetServiceName(const char* text) { CopyText(serviceName, sizeof(serviceName), text); }

void DcmJobInfo::GetServiceName(char* out) const {
  if (out) std::memcpy(out, serviceName, sizeof(serviceName));
}

void DcmJobInfo::SetResultList(std::vector<const DcmDataset*> list) {
  m_ownedResults.clear();
  results = std::move(list);
}

void DcmTransactionInfo::SetLocalConfig(const DcmLocalConfig* config) {
  DCM_ASSERT(0 == m_pLocalConfig);
  if (m_pLocalConfig || !config) return;
  m_pLocalConfig = std::make_unique<DcmLocalConfig>(*config);
}

void DcmTransactionInfo::SetRemoteConfigs(const std::vector<const DcmRemoteConfig*>& configs) {
  DCM_ASSERT(0 == m_vpRemoteConfig.size());
  for (const DcmRemoteConfig* c : configs)
    if (c) m_vpRemoteConfig.push_back(std::make_unique<DcmRemoteConfig>(*c));
}

void DcmTransactionInfo::Clear() {
  m_pLocalConfig.reset();
  m_vpRemoteConfig.clear();
  m_jobIds.clear();
}

// ---------------------------------------------------------------- DcmJob

DcmJob::DcmJob(DcmTransaction* owner)
    : m_notifyLock(DcmPALFactory()->CreateCriticalSection()),
      m_paramLock(DcmPALFactory()->CreateCriticalSection()), m_jobId(DcmID::New()), m_owner(owner) {}

DcmJob::DcmJob(DcmTransaction* owner, std::unique_ptr<DcmConfigParam> config) : DcmJob(owner) {
  SetConfigParam(std::move(config));
  SetMutualParam(std::make_unique<DcmMutualParam>());
}

DcmJob::~DcmJob() {
  if (m_share) m_share->Release();
  {
    Locked l(m_notifyLock);
    m_listeners.clear();
  }
  DcmPALFactory()->ReleaseCriticalSection(m_notifyLock);
  DcmPALFactory()->ReleaseCriticalSection(m_paramLock);
}

bool DcmJob::SetConfigParam(std::unique_ptr<DcmConfigParam> config) {
  Locked l(m_paramLock);
  if (m_pConfigParam || !config) {
    DCM_ASSERT(0 == m_pConfigParam && 0 != config);
    return false;
  }
  m_pConfigParam = std::move(config);
  return true;
}

bool DcmJob::SetMutualParam(std::unique_ptr<DcmMutualParam> mutual) {
  Locked l(m_paramLock);
  if (m_pMutualParam || !mutual) {
    DCM_ASSERT(0 == m_pMutualParam && 0 != mutual);
    return false;
  }
  m_pMutualParam = std::move(mutual);
  return true;
}

void DcmJob::SetLocalAssociateParam(const DcmLocalConfig& local) {
  Locked l(m_paramLock);
  if (!m_pConfigParam) {
    DCM_ASSERT(0 != m_pConfigParam);
    return;
  }
  m_pConfigParam->m_local = local.associate;
}

DcmSCJob::DcmSCJob(DcmTransaction* owner) : DcmJob(owner), m_scuDoneEvent(DcmPALFactory()->CreateEvent()) {
  m_scuDoneEvent->Create(true, false);
  m_scuDoneEvent->Set();
}

DcmSCJob::~DcmSCJob() {
  // A requesting phase still closing its association ends first.
  m_scuDoneEvent->Wait(0xFFFFFFFFu);
  m_scuDoneEvent->Close();
  DcmPALFactory()->ReleaseEvent(m_scuDoneEvent);
}

void DcmSCJob::SetSCUDone(bool done) {
  if (done) {
    if (!m_scuDone.exchange(true)) m_scuDoneEvent->Set();
    return;
  }
  if (!m_scuDone.load()) {
    DCM_ASSERT(false);
    return;
  }
  m_scuDoneEvent->Reset();
  m_scuDone.store(false);
}

DcmID DcmJob::GetTransactionID() const { return m_owner ? m_owner->GetID() : DcmID(); }

void DcmJob::AddProgress(double delta) {
  m_pMutualParam->AddProgress(delta);
  NotifyJobInfo(JobInfoProgress);
}

void DcmJob::ResetProgress() {
  m_pMutualParam->ResetProgress();
  NotifyJobInfo(JobInfoProgress);
}

void DcmJob::UpdateStatus(const DcmStatus& status) { m_pMutualParam->MergeStatus(status); }

void DcmJob::SetPatientID(const char* text) { m_pMutualParam->SetPatientID(text); }

void DcmJob::SetPatientName(const char* text) { m_pMutualParam->SetPatientName(text); }

void DcmJob::SetInfoText(const std::string& text) { m_pMutualParam->SetMessage(text); }

void DcmJob::RegisterNotify(int32_t interest, DcmInfoNotify* listener) {
  if (!listener) return;
  Locked l(m_notifyLock);
  for (auto& [n, mask] : m_listeners)
    if (n == listener) {
      mask |= interest;
      return;
    }
  m_listeners.emplace_back(listener, interest);
}

bool DcmJob::UnregisterNotify(DcmInfoNotify* listener) {
  Locked l(m_notifyLock);
  for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it)
    if (it->first == listener) {
      m_listeners.erase(it);
      return true;
    }
  return false;
}

void DcmJob::HoldShareData(DcmShareData* images) {
  if (m_share || !images || !images->AddRef()) return;
  m_share = images;
}

int32_t DcmJob::GetState() const { return m_pMutualParam->GetJobState(); }

bool DcmJob::IsCancelRequested() const { return GetState() == JobCancelling; }

void DcmServiceProxy::CheckJobState(const DcmJob& job, const DcmStatus*& status) {
  const int32_t state = job.GetState();
  if (state == JobPausing) status = &DCM_ERR_JOB_STATE_5;
  else if (state == JobCancelling || state == JobCancelled) status = &DCM_ERR_USER_REJECTION;
}

void DcmJob::SetState(int32_t state) {
  m_pMutualParam->SetJobState(state);
  DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_TRACE, "DcmJob::SetState, job id: %s, state: %d\n",
                                        m_jobId.c_str(), state);
  NotifyJobInfo(JobInfoState);
}

void DcmJob::SetProgress(double progress) {
  m_pMutualParam->SetProgress(progress);
  NotifyJobInfo(JobInfoProgress);
}

void DcmJob::ClearResult() {
  m_pMutualParam->ResetProgress();
  m_pMutualParam->SetStatusCode(0);
  m_pMutualParam->SetError(std::string(), 0);
  m_pMutualParam->SetResults(nullptr);
  m_commitment.pendingFinal = -1;
  m_commitment.reportOutcome = -1;
  m_commitment.report.reset();
  m_commitment.request = DcmCommitmentRequest();
  m_pConfigParam->m_serviceKind = NoService;
}

namespace {

constexpr char kJobTag[] = "JOB1";
// The print service of the settings' service types.
constexpr int32_t kPrintService = 11;

// The part every job configuration writes: both ends, the local service,
// a 16-character text the settings have no field for, the first time-out
// and the remote service.
bool WriteConfigBase(DcmSerialToolkit& s, const DcmConfigParam& c) {
  return DcmSerialToolkit::WriteAssociateParam(s, c.m_local) && DcmSerialToolkit::WriteAssociateParam(s, c.m_remote) &&
         s.WriteU32(static_cast<uint32_t>(c.m_serviceKind)) && s.WriteString(std::string()) &&
         s.WriteU32(c.m_timeout) && s.WriteU32(static_cast<uint32_t>(c.m_RemoteServiceType));
}

bool ReadConfigBase(DcmSerialToolkit& s, DcmConfigParam& c) {
  uint32_t kind = 0, type = 0;
  char unused[17] = {};
  if (!DcmSerialToolkit::ReadAssociateParam(s, c.m_local) || !DcmSerialToolkit::ReadAssociateParam(s, c.m_remote) ||
      !s.ReadU32(kind) || !s.ReadFixedString(unused, sizeof(unused)) || !s.ReadU32(c.m_timeout) || !s.ReadU32(type))
    return false;
  c.m_serviceKind = static_cast<int32_t>(kind);
  c.m_RemoteServiceType = static_cast<int32_t>(type);
  return true;
}

}  // namespace

bool DcmJob::Serialize(DcmSerialToolkit& s) const {
  const int32_t type = m_pConfigParam ? m_pConfigParam->m_RemoteServiceType : NoService;
  if (!m_pMutualParam || (type != StorageSCP && type != kPrintService)) return false;
  if (!s.Write(kJobTag, 4) || !s.WriteU32(static_cast<uint32_t>(type)) || !WriteConfigBase(s, *m_pConfigParam)) return false;
  if (type == StorageSCP) {
    const auto& storage = static_cast<const DcmStorageConfigParam&>(*m_pConfigParam);
    const auto& offered = storage.m_vpLocalTransSyntax;
    // The syntax it sends in, when it is one it offers; none otherwise.
    const bool named =
        std::find(offered.begin(), offered.end(), storage.m_defaultTransferSyntax) != offered.end();
    if (!s.WriteString(named ? storage.m_defaultTransferSyntax : std::string()) ||
        !s.WriteU32(static_cast<uint32_t>(storage.m_compression)))
      return false;
  } else {
    const auto* print = dynamic_cast<const DcmPrintConfigParam*>(m_pConfigParam.get());
    if (!print || !print->GetPrintSession() || !DcmSerialToolkit::WritePrintParam(s, *print->GetPrintSession()))
      return false;
  }
  uint32_t position = s.Tell();
  return m_pMutualParam->Serialize(s, position);
}

std::unique_ptr<DcmJob> DcmJob::Deserialize(DcmSerialToolkit& s, DcmTransaction* owner) {
  uint32_t type = 0;
  if (!s.ReadTag(kJobTag) || !s.ReadU32(type)) return nullptr;
  std::unique_ptr<DcmConfigParam> config;
  if (type == StorageSCP) {
    auto storage = std::make_unique<DcmStorageConfigParam>();
    std::string syntax;
    uint32_t compression = 0;
    if (!ReadConfigBase(s, *storage) || !s.ReadString(syntax) || !s.ReadU32(compression)) return nullptr;
    // The syntax must be one the code offers (an unknown code offers none).
    DcmStorageConfigParam coded(static_cast<int32_t>(compression));
    if (!syntax.empty() && std::find(coded.m_vpLocalTransSyntax.begin(), coded.m_vpLocalTransSyntax.end(), syntax) ==
                               coded.m_vpLocalTransSyntax.end())
      return nullptr;
    storage->m_compression = coded.m_compression;
    storage->m_vpLocalTransSyntax = coded.m_vpLocalTransSyntax;
    storage->m_defaultTransferSyntax = coded.m_defaultTransferSyntax;
    config = std::move(storage);
  } else if (type == kPrintService) {
    auto print = std::make_unique<DcmPrintConfigParam>();
    if (!ReadConfigBase(s, *print) || !DcmSerialToolkit::ReadPrintParam(s, *print->GetPrintSession())) return nullptr;
    config = std::move(print);
  } else {
    return nullptr;
  }
  // The record's type decides the kind of configuration; its own field
  // must agree with it.
  if (config->m_RemoteServiceType != static_cast<int32_t>(type)) return nullptr;
  auto job = std::make_unique<DcmJob>(owner, std::move(config));
  uint32_t position = s.Tell();
  if (!job->m_pMutualParam->Deserialize(s, position)) return nullptr;
  return job;
}

void DcmJob::FillJobInfo(DcmJobInfo& info) const {
  info.jobId = m_jobId;
  if (m_owner) info.transactionId = m_owner->GetID();
  CopyText(info.serviceName, sizeof(info.serviceName), m_pConfigParam->m_serviceName);
  info.state = m_pMutualParam->GetJobState();
  CopyText(info.remoteAETitle, sizeof(info.remoteAETitle), m_pConfigParam->m_remote.aeTitle);
  info.remoteServiceType = m_pConfigParam->m_RemoteServiceType;
  info.localServiceType = m_pConfigParam->m_serviceKind;
  info.statusCode = m_pMutualParam->GetStatusCode();
  m_pMutualParam->GetError(info.errorText, info.errorNumber);
  info.progress = m_pMutualParam->GetProgress();
  info.SetPatientID(m_pMutualParam->GetPatientID().c_str());
  info.SetPatientName(m_pMutualParam->GetPatientName().c_str());
}

void DcmJob::AnnounceResult(const DcmDataset& result) { NotifyJobInfo(JobInfoResult, {&result}); }

void DcmJob::NotifyJobInfo(int32_t interest, std::vector<const DcmDataset*> results) {
  DcmJobInfo info;
  FillJobInfo(info);
  info.interest = interest;
  info.results = std::move(results);
  if (interest != 0) {
    // A copy of the list: a listener may unregister while it is told.
    Locked l(m_notifyLock);
    const auto listeners = m_listeners;
    for (const auto& [n, mask] : listeners)
      if (mask & interest) n->OnJobInfo(info);
  }
  if (m_owner) m_owner->OnJobInfo(info);
}

// ---------------------------------------------------------------- processors

class DcmServiceJobProcessor;

namespace {

// A queue's PDU buffer. Every PDU is received into it or built in it before
// it is read, so its bytes are taken as they come, not zero-filled: a large
// block comes from the system as untouched pages, paid for as the first
// associations use them. Zero-filled, the queues' buffers (4 MiB each) were
// most of the memory a start wrote before its first live picture.
class DcmPduBuffer {
 public:
  explicit DcmPduBuffer(size_t size) { resize(size); }
  // The contents do not survive a change of size.
  void resize(size_t size) {
    if (size == m_size && m_bytes) return;
    m_bytes = std::make_unique_for_overwrite<uint8_t[]>(size ? size : 1);
    m_size = size;
  }
  uint8_t* data() { return m_bytes.get(); }
  size_t size() const { return m_size; }

 private:
  std::unique_ptr<uint8_t[]> m_bytes;
  size_t m_size = 0;
};

// A connection a job uses, as the protocol layer gets it: the layer owns
// and releases it, while the processor may shut it down from another thread
// (a cancel of a served association, the framework's end). Its release and
// that shut-down take the processor's lock, so the one never meets a socket
// the other has freed.
class DcmGuardedSocket : public IDcmSocket {
 public:
  DcmGuardedSocket(IDcmSocket* inner, DcmServiceJobProcessor* owner) : m_inner(inner), m_owner(owner) {}
  ~DcmGuardedSocket() override;
  DcmGuardedSocket(const DcmGuardedSocket&) = delete;
  DcmGuardedSocket& operator=(const DcmGuardedSocket&) = delete;
  bool Create(int32_t kind) override { return m_inner->Create(kind); }
  bool Close() override { return m_inner->Close(); }
  int32_t GetLastErrorKind() override { return m_inner->GetLastErrorKind(); }
  void GetErrorText(char* text, int32_t size, int32_t* code) override { m_inner->GetErrorText(text, size, code); }
  bool Connect(const char* host, uint16_t port, int32_t timeout, int32_t mode) override {
    return m_inner->Connect(host, port, timeout, mode);
  }
  bool ReceiveExact(void* buffer, uint32_t length, uint32_t* received, int32_t timeout, int32_t mode) override {
    return m_inner->ReceiveExact(buffer, length, received, timeout, mode);
  }
  bool Send(const void* buffer, uint32_t length, uint32_t* sent, int32_t timeout, int32_t mode) override {
    return m_inner->Send(buffer, length, sent, timeout, mode);
  }
  bool Listen(const char* host, uint16_t port, int32_t backlog) override { return m_inner->Listen(host, port, backlog); }
  uint16_t GetLocalPort() override { return m_inner->GetLocalPort(); }
  IDcmSocket* Accept(int32_t timeoutMs) override { return m_inner->Accept(timeoutMs); }
  bool GetPeer(char* host, int32_t size, uint16_t* port) override { return m_inner->GetPeer(host, size, port); }
  int32_t SecureAsClient(const DcmTlsSettings& tls, const char* host, int32_t timeout) override {
    return m_inner->SecureAsClient(tls, host, timeout);
  }

 private:
  IDcmSocket* m_inner;
  DcmServiceJobProcessor* m_owner;
};

}  // namespace

// A processor with its own worker thread, which reads the processor's own
// pipe: each job its manager hands it runs there, and its outcome goes into
// the manager's pipe. The processor never changes a job's state.
class DcmServiceJobProcessor : public DcmJobProcessor,
                               public DcmServiceProgressNotifyInterface,
                               public DcmJobTypeChangeInterface {
 public:
  enum Kind { SCU, STORAGE, SCP };
  DcmServiceJobProcessor(DcmFrameworkManager* framework, DcmPipe* toManager, Kind kind)
      : m_framework(framework), m_pToFrameworkThreadPipe(toManager), m_kind(kind),
        m_lock(DcmPALFactory()->CreateCriticalSection()), m_pduBuffer(framework->GetPduBufferSize()) {}
  ~DcmServiceJobProcessor() override {
    Stop();
    DcmPALFactory()->ReleaseCriticalSection(m_lock);
  }
  DcmServiceJobProcessor(const DcmServiceJobProcessor&) = delete;
  DcmServiceJobProcessor& operator=(const DcmServiceJobProcessor&) = delete;

  bool Process(DcmJob* job) override {
    ++m_load;
    m_pipe.SendMessage(MSG_PROCESS, job);
    return true;
  }
  // Jobs handed to it whose runs have not ended.
  int32_t Load() const { return m_load.load(); }
  bool Cancel(DcmJob* job, int32_t previousState) override {
    if (previousState == JobRunning || previousState == JobPausing) {
      // In hand: a requesting job sees the cancel at its next progress
      // point and sends an A-ABORT; a served association has no such point,
      // so its connection is shut down. Either way the run's end answers.
      Locked l(m_lock);
      if (m_kind == SCP && m_running == job && m_socket) m_socket->Close();
      return true;
    }
    m_pToFrameworkThreadPipe->SendMessage(MSG_CANCELLED, job);
    return true;
  }
  bool Pause(DcmJob* job) override {
    // A served association cannot be paused.
    DCM_ASSERT(m_kind != SCP);
    (void)job;
    return m_kind != SCP;
  }
  void ProcessMessage(const DcmMessage& m) override {
    if (m.type == MSG_PROCESS) RunJob(static_cast<DcmJob*>(m.payload));
    else DCM_ASSERT(false);
  }
  void Stop() override {
    if (!m_thread) return;
    {
      Locked l(m_lock);
      m_stop = true;
      if (m_socket) m_socket->Close();
    }
    m_pipe.SendMessage(MSG_END_THREAD, nullptr);
    // The worker says it has left its loop before its handle is closed.
    DCM_ASSERT(0 != m_closeEvent);
    if (m_closeEvent) m_closeEvent->Wait(0xFFFFFFFFu);
    IDcmThread* t = DcmPALFactory()->CreateThread();
    t->Close(m_thread);
    DcmPALFactory()->ReleaseThread(t);
    m_thread = nullptr;
  }

  const DcmStatus& Notify(DcmULService* service) override;
  // Only the worker calls it, inside the job's run; the message goes when
  // the run has ended (see RunJob).
  void ChangeJobType(DcmJob* job) override {
    if (job && job->Config().m_RemoteServiceType == StorageCommitmentSCP && job == m_current) m_typeChanged = job;
  }
  // The folder C-STORE requests are written into: every folder up to its
  // last backslash exists or is made now. Refused when empty, without a
  // backslash, or when a folder cannot be made.
  static bool CheckStorageFolder(const std::string& path);
  // The guard of a served connection goes (the protocol layer released it).
  // Puts the association's connection behind a guard, so that Stop can
  // shut it down while the protocol layer may release it.
  void Guard(DcmULService& service);
  bool IsStopping();
  void ForgetSocket(IDcmSocket* socket) {
    Locked l(m_lock);
    if (m_socket == socket) m_socket = nullptr;
  }

 protected:
  // Each kind of processor owns the event its worker sets on leaving its
  // loop, made before the worker starts; it is released only after Stop.
  static IDcmEvent* MakeCloseEvent() {
    IDcmEvent* e = DcmPALFactory()->CreateEvent();
    e->Create(true, false);
    return e;
  }
  static void ReleaseCloseEvent(IDcmEvent*& e) {
    if (!e) return;
    e->Close();
    DcmPALFactory()->ReleaseEvent(e);
    e = nullptr;
  }
  void Start(IDcmEvent* closeEvent) {
    m_closeEvent = closeEvent;
    IDcmThread* t = DcmPALFactory()->CreateThread();
    m_thread = t->Create(&DcmServiceJobProcessor::JobProcessThread, this, nullptr, 0, 0);
    DcmPALFactory()->ReleaseThread(t);
  }

 private:
  static uint32_t JobProcessThread(void* self) {
    auto* p = static_cast<DcmServiceJobProcessor*>(self);
    IDcmTest* test = DcmPALFactory()->CreateTest();
    test->ThreadStarted("DcmServiceJobProcessor");
    DcmPALFactory()->ReleaseTest(test);
    p->Loop();
    p->m_closeEvent->Set();
    return 0;
  }
  void Loop() {
    for (;;) {
      DcmMessage m;
      if (!m_pipe.ReceiveMessage(m)) continue;
      if (m.type == MSG_END_THREAD) break;
      // Jobs handed over but not begun at shut-down never run.
      if (IsStopping()) continue;
      RunJob(static_cast<DcmJob*>(m.payload));
    }
  }
  void RunJob(DcmJob* job) {
    {
      Locked l(m_lock);
      m_running = job;
    }
    m_typeChanged = nullptr;
    // Cancelled before its run began: it never runs.
    const DcmStatus& s = job->IsCancelRequested() ? DCM_ERR_USER_REJECTION : ProcessJob(*job);
    {
      Locked l(m_lock);
      m_running = nullptr;
      m_socket = nullptr;
    }
    // Free for the next job before the manager hears of this one's end.
    --m_load;
    // One message ends the run, and the job is not touched after it: in
    // serial mode it is applied at once, and may end the transaction.
    if (job->IsCancelRequested()) {
      m_pToFrameworkThreadPipe->SendMessage(MSG_CANCELLED, job);
    } else if (s.IsGood() && IsCommitmentJob(job) && m_typeChanged == job) {
      // The request was taken; the job now waits for its event report.
      m_pToFrameworkThreadPipe->SendMessage(MSG_CHANGE_TYPE, job);
    } else if (s.IsGood() && IsCommitmentJob(job)) {
      // A run that never handed its request over cannot await a report.
      job->Mutual().SetStatusCode(static_cast<uint16_t>(DCM_ERR_ILLEGAL_PARAMETER.GetCode()));
      m_pToFrameworkThreadPipe->SendMessage(MSG_FAILED, job);
    } else if (job->GetState() == JobPausing && (s.IsGood() || &s == &DCM_ERR_JOB_STATE_5)) {
      m_pToFrameworkThreadPipe->SendMessage(MSG_PAUSED, job);
    } else if (s.IsGood()) {
      DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_ERROR, "%s Succeeded, job id: %s\n",
                                            job->Config().m_serviceName, job->GetJobID().c_str());
      m_pToFrameworkThreadPipe->SendMessage(MSG_SUCCEEDED, job);
    } else {
      DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_ERROR, "%s Failed, Fail Code: %d, job id: %s\n",
                                            job->Config().m_serviceName, s.GetCode(), job->GetJobID().c_str());
      job->Mutual().SetStatusCode(static_cast<uint16_t>(s.GetCode()));
      std::string text;
      int32_t code = 0;
      s.GetText(text, code);
      job->Mutual().SetError(text, code);
      m_pToFrameworkThreadPipe->SendMessage(MSG_FAILED, job);
    }
  }
  friend class DcmSCUServiceProxy;
  const DcmStatus& ProcessJob(DcmJob& job);
  // The association's set-up: the PDU buffer, the job's configuration,
  // this processor as the exchange's progress callback.
  const DcmStatus& PrepareSCU(DcmJob& job, DcmSCU& scu, uint8_t* buffer, uint32_t size);
  const DcmStatus& Associate(DcmSCU& scu);
  // What the serving processor does with a job handed to it: a connect
  // job's connection is served; the framework parks every other provider
  // job itself, so none comes here.
  const DcmStatus& HandleJob(DcmJob& job);
  // Serves the accepted connection a connect job carries, from the
  // association to its release.
  const DcmStatus& ProcessNetReceived(DcmJob& job);
  const DcmStatus& TakeReport(DcmSCP& scp);

  DcmFrameworkManager* m_framework;
  DcmPipe* m_pToFrameworkThreadPipe;  // the manager's
  Kind m_kind;
  IDcmCriticalSection* m_lock;
  DcmAsyPipe m_pipe;  // its own, read by its worker
  void* m_thread = nullptr;
  IDcmEvent* m_closeEvent = nullptr;  // the subclass's
  bool m_stop = false;
  DcmJob* m_running = nullptr;
  IDcmSocket* m_socket = nullptr;
  std::atomic<int32_t> m_load{0};
  DcmJob* m_current = nullptr;  // only the queue's thread reads it
  // The commitment job of the current run whose request was taken.
  DcmJob* m_typeChanged = nullptr;
  // Made once and lent to every association of this queue (the worker's
  // alone); grown only for a job whose PDU limit needs more.
  DcmPduBuffer m_pduBuffer;
  // The commitment job whose event report the served association carries,
  // and that report; only the queue's thread touches them.
  DcmJob* m_reportJob = nullptr;
  std::unique_ptr<DcmDataset> m_report;
};

DcmGuardedSocket::~DcmGuardedSocket() {
  m_owner->ForgetSocket(this);
  DcmPALFactory()->ReleaseSocket(m_inner);
}

void DcmServiceJobProcessor::Guard(DcmULService& service) {
  DCM_ASSOC_PARAM& a = service.AssocParam();
  if (!a.socket) return;
  a.socket = new DcmGuardedSocket(a.socket, this);
  Locked l(m_lock);
  m_socket = a.socket;
}

bool DcmServiceJobProcessor::IsStopping() {
  Locked l(m_lock);
  return m_stop;
}

const DcmStatus& DcmServiceJobProcessor::Notify(DcmULService* service) {
  DcmJob* job = m_current;
  if (!job) return DCM_NORMAL;
  // A cancelled exchange ends here, and the association is aborted.
  if (job->IsCancelRequested() || IsStopping()) return DCM_ERR_USER_REJECTION;
  if (m_kind == SCP) {
    auto* scp = static_cast<DcmSCP*>(service);
    // C-STORE requests go into the running storage provider's folder; none
    // running, the library refuses them.
    if (scp->GetNotifyKind() == 0 && scp->GetCommandField() == 0x0001) {
      const std::string folder = m_framework->GetStorageProviderPath();
      scp->SetStorePath(CheckStorageFolder(folder) ? folder.c_str() : "");
    }
    if (scp->GetNotifyKind() == 0 && scp->GetCommandField() == 0x0100) return TakeReport(*scp);
    if (scp->GetNotifyKind() == 1 && scp->GetReceivedInfo()) {
      // An object the program will not keep is refused before its sender
      // hears anything, and nobody is shown it.
      if (const uint16_t refusal = m_framework->CheckReceived(*scp->GetReceivedInfo())) scp->RefuseReceived(refusal);
      else m_framework->AnnounceReceived(*scp->GetReceivedInfo());
    }
    return DCM_NORMAL;
  }
  if (m_kind == SCP) return DCM_NORMAL;
  if (m_kind == STORAGE) job->SetProgress(static_cast<DcmStorageSCU*>(service)->GetProgress());
  if (job->Config().m_RemoteServiceType == WorklistSCP) {
    if (const DcmDataset* match = static_cast<DcmWorkListSCU*>(service)->GetResultDataset())
      job->AnnounceResult(*match);
    // A listener may have cancelled the query on this answer.
    if (job->IsCancelRequested()) return DCM_ERR_USER_REJECTION;
  }
  if (job->Config().m_RemoteServiceType == QueryRetrieveSCP) {
    const DcmDataset* answer = nullptr;
    if (auto* find = dynamic_cast<DcmQuerySCU*>(service)) answer = find->GetResultDataset();
    else if (auto* move = dynamic_cast<DcmRetrieveSCU*>(service)) answer = move->GetResultDataset();
    if (answer) job->AnnounceResult(*answer);
    if (job->IsCancelRequested()) return DCM_ERR_USER_REJECTION;
  }
  // A step's and a print's own status goes on: the exchange stops at a
  // failure the peer answered, and the job fails with it.
  if (job->Config().m_RemoteServiceType == MPPSSCP) {
    auto* mpps = static_cast<DcmMPPSSCU*>(service);
    // After a start, the step's instance UID the peer took.
    if (const DcmDataset* answer = mpps->GetResultDataset(); answer && answer->Card() > 0) job->AnnounceResult(*answer);
    return job->IsCancelRequested() ? DCM_ERR_USER_REJECTION : mpps->GetStatus();
  }
  if (job->Config().m_RemoteServiceType == PrintSCP) {
    auto* print = static_cast<DcmPrintSCU*>(service);
    // Its shares add up to 100 over the run, which is 70 of the job's.
    job->AddProgress(print->GetProgress() * 70 / 100);
    return job->IsCancelRequested() ? DCM_ERR_USER_REJECTION : print->GetStatus();
  }
  if (IsCommitmentJob(job)) {
    auto* scu = static_cast<DcmStorageCommitmentSCU*>(service);
    if (scu->GetNotifyKind() == DcmStorageCommitmentSCU::kNotifyActionSending)
      m_framework->AwaitReport(job, scu->GetRequest());
  }
  return DCM_NORMAL;
}

// An event report is taken only for a request this system sent to the node
// that reports; every further report of the association must answer that
// same request.
const DcmStatus& DcmServiceJobProcessor::TakeReport(DcmSCP& scp) {
  if (m_reportJob) {
    if (!m_reportJob->CommitmentState().request.Matches(scp)) return DCM_ERR_USER_REJECTION;
  } else {
    m_reportJob = m_framework->MatchAndClaim(scp);
    if (!m_reportJob) {
      DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_ERROR,
                                            "Event report refused, transaction uid: %s, calling ae: %s\n",
                                            scp.GetTransactionUID().c_str(), scp.GetCallingAETitle());
      return DCM_ERR_USER_REJECTION;
    }
  }
  if (m_reportJob->IsCancelRequested()) return DCM_ERR_USER_REJECTION;
  m_report.reset(scp.TakeReportDataset());
  return DCM_NORMAL;
}

const DcmStatus& DcmServiceJobProcessor::PrepareSCU(DcmJob& job, DcmSCU& scu, uint8_t* buffer, uint32_t size) {
  DcmConfigParam& cfg = job.Config();
  // The local parameters may be changed for the job's next association
  // while this one is set up.
  Locked params(job.ParamLock());
  if (!buffer || size < cfg.m_local.maxPDU + 128) {
    m_pduBuffer.resize(cfg.m_local.maxPDU + 128);
    buffer = m_pduBuffer.data();
    size = static_cast<uint32_t>(m_pduBuffer.size());
  }
  scu.SetPDUBuffer(buffer, size);
  scu.SetConfig(&cfg);
  return scu.InitAssocParam(&cfg);
}

bool DcmServiceJobProcessor::CheckStorageFolder(const std::string& path) {
  return !path.empty() && DcmToolkit::MakeDirectories(path.c_str());
}

const DcmStatus& DcmServiceJobProcessor::Associate(DcmSCU& scu) {
  scu.SetProgressNotify(this);
  const DcmStatus& s = scu.Associate();
  if (s.IsGood()) Guard(scu);
  return s;
}

// One requesting service, from the association's set-up to its release:
// the fixed sequence is here, what is particular to a service in each
// subclass. The processor that runs it is the exchange's progress callback
// (it sees cancels and hands on results).
class DcmSCUServiceProxy : public DcmServiceProxy {
 public:
  DcmSCUServiceProxy(DcmServiceJobProcessor& processor, const char* name) : m_processor(processor), m_name(name) {}
  const char* GetServiceName() const { return m_name; }
  // The processor's buffer, lent for one run.
  void SetPDUBuffer(uint8_t* buffer, uint32_t size) {
    m_pPDUBuf = buffer;
    m_pduBufSize = size;
  }
  const DcmStatus& DcmSCUProc(DcmJob& job) override {
    const DcmStatus* s = &PrepareServiceData(job);
    CheckJobState(job, s);
    if (s->IsError()) return *s;
    std::unique_ptr<DcmSCU> scu = CreateDcmSCU(job);
    s = &m_processor.PrepareSCU(job, *scu, m_pPDUBuf, m_pduBufSize);
    // The protocol object has it now.
    m_pPDUBuf = nullptr;
    m_pduBufSize = 0;
    if (s->IsError()) return *s;
    SetPresentationContexts(*scu);
    s = &m_processor.Associate(*scu);
    if (!s->IsGood()) return *s;
    // A cancel or pause that came while the association was made ends it
    // before the first request.
    CheckJobState(job, s);
    if (!s->IsError()) s = &DIMSE_SCU(*scu, job);
    CheckJobState(job, s);
    if (s->IsGood()) s = &scu->Release();
    else scu->Abort();
    return *s;
  }

 protected:
  // What the service needs before it connects; an error fails the job
  // without an association.
  virtual const DcmStatus& PrepareServiceData(DcmJob& job) {
    (void)job;
    return DCM_NORMAL;
  }
  virtual std::unique_ptr<DcmSCU> CreateDcmSCU(DcmJob& job) = 0;
  virtual void SetPresentationContexts(DcmSCU& scu) = 0;
  virtual const DcmStatus& DIMSE_SCU(DcmSCU& scu, DcmJob& job) = 0;
  static const DcmDataset* QueryKeys(DcmJob& job) {
    return job.GetTransaction() ? job.GetTransaction()->GetQueryKeys() : nullptr;
  }
  static DcmShareData* Images(DcmJob& job) {
    return job.GetTransaction() ? job.GetTransaction()->GetShareData() : nullptr;
  }

 private:
  DcmServiceJobProcessor& m_processor;
  const char* m_name;
  uint8_t* m_pPDUBuf = nullptr;  // not owned
  uint32_t m_pduBufSize = 0;
};

namespace {

class DcmVerifyService final : public DcmSCUServiceProxy {
 public:
  explicit DcmVerifyService(DcmServiceJobProcessor& p) : DcmSCUServiceProxy(p, "VerifyService") {}

 protected:
  std::unique_ptr<DcmSCU> CreateDcmSCU(DcmJob&) override { return std::make_unique<DcmVerifySCU>(); }
  void SetPresentationContexts(DcmSCU& scu) override { scu.AddPresentationContexts(kVerificationClass); }
  const DcmStatus& DIMSE_SCU(DcmSCU& scu, DcmJob&) override {
    return static_cast<DcmVerifySCU&>(scu).DIMSE_echoUser();
  }
};

class DcmWorklistService final : public DcmSCUServiceProxy {
 public:
  explicit DcmWorklistService(DcmServiceJobProcessor& p) : DcmSCUServiceProxy(p, "WorklistService") {}

 protected:
  const DcmStatus& PrepareServiceData(DcmJob& job) override {
    return QueryKeys(job) ? DCM_NORMAL : DCM_ERR_ILLEGAL_PARAMETER;
  }
  std::unique_ptr<DcmSCU> CreateDcmSCU(DcmJob&) override { return std::make_unique<DcmWorkListSCU>(); }
  void SetPresentationContexts(DcmSCU& scu) override { scu.AddPresentationContexts(DcmWorkListSCU::kSOPClass); }
  const DcmStatus& DIMSE_SCU(DcmSCU& scu, DcmJob& job) override {
    // The identifier asks for every attribute the registration takes; the
    // keys only give values to the ones that restrict the matches.
    DcmWorklistAttribute attribute;
    attribute.SetDataset(new DcmDataset(*QueryKeys(job)));
    std::unique_ptr<DcmDataset> identifier(DcmWorkListAttrProcessor().BuildIdentifier(attribute));
    return static_cast<DcmWorkListSCU&>(scu).ProcessWorkList(*identifier);
  }
};

// C-FIND, or C-MOVE for keys that name a Move Destination.
class DcmQueryService final : public DcmSCUServiceProxy {
 public:
  explicit DcmQueryService(DcmServiceJobProcessor& p) : DcmSCUServiceProxy(p, "Query Service") {}

 protected:
  const DcmStatus& PrepareServiceData(DcmJob& job) override {
    return QueryKeys(job) ? DCM_NORMAL : DCM_ERR_ILLEGAL_PARAMETER;
  }
  std::unique_ptr<DcmSCU> CreateDcmSCU(DcmJob&) override { return std::make_unique<DcmQuerySCU>(); }
  void SetPresentationContexts(DcmSCU& scu) override {
    scu.AddPresentationContexts(static_cast<DcmQuerySCU&>(scu).GetSOPClass().c_str());
  }
  const DcmStatus& DIMSE_SCU(DcmSCU& scu, DcmJob& job) override {
    DcmDataset identifier(*QueryKeys(job));
    return static_cast<DcmQuerySCU&>(scu).ProcessQueryInfo(identifier);
  }
};

class DcmRetrieveService final : public DcmSCUServiceProxy {
 public:
  explicit DcmRetrieveService(DcmServiceJobProcessor& p) : DcmSCUServiceProxy(p, "Retrieve Service") {}

 protected:
  const DcmStatus& PrepareServiceData(DcmJob& job) override {
    return QueryKeys(job) ? DCM_NORMAL : DCM_ERR_ILLEGAL_PARAMETER;
  }
  std::unique_ptr<DcmSCU> CreateDcmSCU(DcmJob& job) override {
    auto scu = std::make_unique<DcmRetrieveSCU>();
    scu->SetResponseWait(static_cast<int32_t>(job.Config().m_responseWaitSlice));
    return scu;
  }
  void SetPresentationContexts(DcmSCU& scu) override {
    scu.AddPresentationContexts(static_cast<DcmRetrieveSCU&>(scu).GetSOPClass().c_str());
  }
  const DcmStatus& DIMSE_SCU(DcmSCU& scu, DcmJob& job) override {
    DcmDataset identifier(*QueryKeys(job));
    return static_cast<DcmRetrieveSCU&>(scu).ProcessRetrieve(identifier);
  }
};

class DcmSCService final : public DcmSCUServiceProxy {
 public:
  explicit DcmSCService(DcmServiceJobProcessor& p) : DcmSCUServiceProxy(p, "Storage Commitment Service") {}

 protected:
  const DcmStatus& PrepareServiceData(DcmJob& job) override {
    DcmShareData* images = Images(job);
    return images && MakeCommitmentRequest(*images, m_request) ? DCM_NORMAL : DCM_ERR_ILLEGAL_PARAMETER;
  }
  std::unique_ptr<DcmSCU> CreateDcmSCU(DcmJob&) override { return std::make_unique<DcmStorageCommitmentSCU>(); }
  void SetPresentationContexts(DcmSCU& scu) override {
    scu.AddPresentationContexts(DcmStorageCommitmentSCU::kSOPClass);
  }
  const DcmStatus& DIMSE_SCU(DcmSCU& scu, DcmJob& job) override {
    const DcmStatus& s = static_cast<DcmStorageCommitmentSCU&>(scu).DIMSE_storageCommitUser(m_request);
    // The server has the request: from now on the job waits for its report.
    if (s.IsGood() && m_pJobTypeChange) m_pJobTypeChange->ChangeJobType(&job);
    return s;
  }

 public:
  void SetJobTypeChangeInterface(DcmJobTypeChangeInterface* change) override { m_pJobTypeChange = change; }

 private:
  DcmDataset m_request;
  DcmJobTypeChangeInterface* m_pJobTypeChange = nullptr;
};

class DcmStorageService final : public DcmSCUServiceProxy {
 public:
  explicit DcmStorageService(DcmServiceJobProcessor& p) : DcmSCUServiceProxy(p, "CStoreService") {}

 protected:
  const DcmStatus& PrepareServiceData(DcmJob& job) override {
    auto& storage = static_cast<DcmStorageConfigParam&>(job.Config());
    m_syntax = DcmStorageConfigParam::TransferSyntaxOfCompression(storage.m_compression);
    return Images(job) && m_syntax ? DCM_NORMAL : DCM_ERR_ILLEGAL_PARAMETER;
  }
  std::unique_ptr<DcmSCU> CreateDcmSCU(DcmJob& job) override {
    auto& storage = static_cast<DcmStorageConfigParam&>(job.Config());
    auto scu = std::make_unique<DcmStorageSCU>();
    TmpFileShareParam pixel;
    pixel.compression = storage.m_compression;
    pixel.colortype = storage.m_colourConversion;
    pixel.resize.resize = storage.m_cropEnabled;
    pixel.resize.x = storage.m_cropX;
    pixel.resize.y = storage.m_cropY;
    pixel.resize.width = storage.m_cropColumns;
    pixel.resize.height = storage.m_cropRows;
    scu->SetPixelParams(pixel);
    scu->SetAllowMultiFrame(storage.m_allowMultiFrame != 0);
    scu->SetEnableStructuredReport(storage.m_enableSR != 0);
    scu->SetResponseTimeout(static_cast<int32_t>(storage.m_responseWaitSlice));
    // A compressed syntax comes with the plain ones, which every storage
    // provider reads: one that reads no compression still gets the images.
    storage.m_vpLocalTransSyntax = {m_syntax};
    if (DcmTransferSyntax(m_syntax).IsEncapsulated())
      storage.m_vpLocalTransSyntax.insert(storage.m_vpLocalTransSyntax.end(),
                                          {"1.2.840.10008.1.2.1", "1.2.840.10008.1.2"});
    storage.m_defaultTransferSyntax = m_syntax;
    return scu;
  }
  void SetPresentationContexts(DcmSCU& scu) override {
    for (const char* c : kStoredClasses) scu.AddPresentationContexts(c);
  }
  const DcmStatus& DIMSE_SCU(DcmSCU& scu, DcmJob& job) override {
    return static_cast<DcmStorageSCU&>(scu).ProcessStorage(*Images(job), m_syntax);
  }

 private:
  const char* m_syntax = nullptr;
};

// A performed procedure step: the images' attributes (the step's record)
// are one request, a start or an end of the step.
class DcmMPPSService final : public DcmSCUServiceProxy {
 public:
  explicit DcmMPPSService(DcmServiceJobProcessor& p) : DcmSCUServiceProxy(p, "MPPSService") {}

 protected:
  std::unique_ptr<DcmSCU> CreateDcmSCU(DcmJob&) override {
    DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_TRACE, "DcmMPPSService::CreateDcmSCU\n");
    return std::make_unique<DcmMPPSSCU>();
  }
  void SetPresentationContexts(DcmSCU& scu) override { scu.AddPresentationContexts(DcmMPPSSCU::kSOPClass); }
  const DcmStatus& DIMSE_SCU(DcmSCU& scu, DcmJob& job) override {
    DcmShareData* images = Images(job);
    if (!images) return DCM_ERR_ILLEGAL_PARAMETER;
    DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_TRACE, "DcmMPPSService ::DIMSE_SCU, Get sharedata.\n");
    DcmDataset request;
    images->FillDataset(request);
    auto& mpps = static_cast<DcmMPPSSCU&>(scu);
    switch (static_cast<DcmMPPSConfigParam&>(job.Config()).m_mppsValue) {
      case 0: return mpps.DIMSE_MPPSCreateUser(request);
      case 1: return mpps.DIMSE_MPPSSetUser(request);
      default: DCM_ASSERT(false); return DCM_ERR_ILLEGAL_PARAMETER;
    }
  }
};

// A print of every image of the job: its own copy of the configured print
// settings, film boxes filled from the images, one whole print run.
class DcmPrintService final : public DcmSCUServiceProxy {
 public:
  explicit DcmPrintService(DcmServiceJobProcessor& p) : DcmSCUServiceProxy(p, "PrintService") {}

  // The print management classes asked for by the image box colour.
  static std::vector<const char*> PrintClasses(const std::string& photometric) {
    std::vector<const char*> classes;
    if (photometric == DcmPrintValueTexts::Text(PHOTOMETRIC_RGB)) classes.push_back(DcmPrintSCU::kColorMetaClass);
    else if (photometric == DcmPrintValueTexts::Text(PHOTOMETRIC_MONOCHROME2))
      classes.push_back(DcmPrintSCU::kGrayscaleMetaClass);
    classes.insert(classes.end(), {"1.2.840.10008.5.1.1.15", DcmPrintSCU::kPrinterClass, "1.2.840.10008.5.1.1.24"});
    return classes;
  }

 protected:
  std::unique_ptr<DcmSCU> CreateDcmSCU(DcmJob& job) override {
    auto scu = std::make_unique<DcmPrintSCU>();
    const auto* print = dynamic_cast<const DcmPrintConfigParam*>(&job.Config());
    m_session = print && print->GetPrintSession() ? std::make_unique<DcmPrintSessionParam>(*print->GetPrintSession())
                                                  : nullptr;
    scu->SetPrintParam(m_session.get());
    return scu;
  }
  void SetPresentationContexts(DcmSCU& scu) override {
    const DcmPrintSessionParam* session = static_cast<DcmPrintSCU&>(scu).GetPrintParam();
    const std::string photometric = session ? session->m_ConfigParam.photometricInterpretion : std::string();
    DCM_ASSERT(!photometric.empty());
    for (const char* c : PrintClasses(photometric)) scu.AddPresentationContexts(c);
  }
  const DcmStatus& DIMSE_SCU(DcmSCU& scu, DcmJob& job) override {
    static constexpr const char* kSyntax = "1.2.840.10008.1.2";
    DcmShareData* images = Images(job);
    const int32_t count = images ? images->GetImageNum() : 0;
    if (images && count == 0) return DCM_ERR_ILLEGAL_PARAMETER;
    if (!images || !m_session || !BuildFilmBox(m_session.get(), images, count, kSyntax)) {
      DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_TRACE,
                                            "DcmPrintService::DIMSE_SCU, service param error, JobID: %s\n",
                                            job.GetJobID().c_str());
      return DCM_ERR_ILLEGAL_PARAMETER;
    }
    return static_cast<DcmPrintSCU&>(scu).DIMSE_printUser(kSyntax);
  }

 private:
  std::unique_ptr<DcmPrintSessionParam> m_session;
};

}  // namespace

std::vector<const char*> DcmPrintClassesFor(const std::string& photometric) {
  return DcmPrintService::PrintClasses(photometric);
}

// The framework's own proxy for a job; null when its service has none here
// (the job then fails).
std::unique_ptr<DcmServiceProxy> CreateDcmServiceProxy(DcmServiceJobProcessor& processor, DcmJob& job) {
  switch (job.Config().m_RemoteServiceType) {
    case VerifySCP: return std::make_unique<DcmVerifyService>(processor);
    case StorageSCP: return std::make_unique<DcmStorageService>(processor);
    case StorageCommitmentSCP: {
      auto proxy = std::make_unique<DcmSCService>(processor);
      proxy->SetJobTypeChangeInterface(&processor);
      return proxy;
    }
    case WorklistSCP: return std::make_unique<DcmWorklistService>(processor);
    case MPPSSCP: return std::make_unique<DcmMPPSService>(processor);
    case PrintSCP: return std::make_unique<DcmPrintService>(processor);
    case QuerySCP: {
      const DcmDataset* keys = job.GetTransaction() ? job.GetTransaction()->GetQueryKeys() : nullptr;
      if (keys && keys->FindElement(0x0000, 0x0600)) return std::make_unique<DcmRetrieveService>(processor);
      return std::make_unique<DcmQueryService>(processor);
    }
    case RetrieveSCP: return std::make_unique<DcmRetrieveService>(processor);
    default: return nullptr;
  }
}

const DcmStatus& DcmServiceJobProcessor::ProcessJob(DcmJob& job) {
  m_current = &job;
  const DcmStatus* s = &DCM_ERR_ILLEGAL_PARAMETER;
  if (m_kind == SCP) {
    s = &HandleJob(job);
  } else if (job.Config().m_RemoteServiceType == MediaStorageSCP) {
    s = &DcmMediaStorage::Run(job, std::string(m_framework->GetMediaTempPath()) + "\\" + job.GetJobID().c_str());
  } else {
    std::unique_ptr<DcmServiceProxy> proxy = m_framework->HasServiceProxyMaker()
                                                 ? m_framework->MakeServiceProxy(job.Config().m_RemoteServiceType)
                                                 : CreateDcmServiceProxy(*this, job);
    // No proxy: the job fails as a failed exchange does.
    if (proxy) {
      if (auto* own = dynamic_cast<DcmSCUServiceProxy*>(proxy.get()))
        own->SetPDUBuffer(m_pduBuffer.data(), static_cast<uint32_t>(m_pduBuffer.size()));
      else proxy->SetJobTypeChangeInterface(this);
      // A commitment request's job is not destroyed before its requesting
      // phase (and the association) has ended.
      auto* sc = IsCommitmentJob(&job) ? dynamic_cast<DcmSCJob*>(&job) : nullptr;
      if (sc) sc->SetSCUDone(false);
      s = &proxy->DcmSCUProc(job);
      if (sc) sc->SetSCUDone(true);
    }
  }
  m_current = nullptr;
  return *s;
}

const DcmStatus& DcmServiceJobProcessor::HandleJob(DcmJob& job) {
  if (job.Config().m_serviceKind != IncomingAssociation) {
    DCM_ASSERT(false);
    return DCM_ERR_ILLEGAL_PARAMETER;
  }
  return ProcessNetReceived(job);
}

const DcmStatus& DcmServiceJobProcessor::ProcessNetReceived(DcmJob& job) {
  // The association is served on a copy: the job's local parameters may be
  // changed meanwhile, for its next association.
  DcmConnectConfigParam cfg;
  {
    Locked params(job.ParamLock());
    auto& own = static_cast<DcmConnectConfigParam&>(job.Config());
    cfg = own;
    // From here the protocol layer owns the connection.
    own.m_socket = nullptr;
  }
  if (!cfg.m_socket) return DCM_ERR_ILLEGAL_PARAMETER;
  IDcmSocket* socket = cfg.m_socket;
  cfg.m_socket = nullptr;
  const size_t room = std::max<size_t>(size_t(cfg.m_local.maxPDU) + 128, DcmSCP::kAssociationRequestLimit);
  if (m_pduBuffer.size() < room) m_pduBuffer.resize(room);
  const DcmStatus* s;
  {
    DcmSCP scp;
    scp.SetPDUBuffer(m_pduBuffer.data(), static_cast<uint32_t>(m_pduBuffer.size()));
    scp.SetConfig(&cfg);
    scp.SetSocket(socket);
    Guard(scp);
    scp.SetReceiveTimeout(cfg.m_timeout ? cfg.m_timeout : 60);
    s = &scp.InitSCPParam();
    scp.SetProgressNotify(this);
    if (s->IsGood()) s = &scp.AcceptAssociation();
    if (s->IsGood()) s = &scp.ExcuteSCPService();
  }
  // The report job this association claimed ends with it.
  if (m_reportJob) {
    m_framework->EndReport(m_reportJob, m_report.release(), *s);
    m_reportJob = nullptr;
  }
  return *s;
}

// The requesting processors: storage (with media storage) and the other
// client services.
class DcmSCUJobProcessor final : public DcmServiceJobProcessor {
 public:
  DcmSCUJobProcessor(DcmFrameworkManager* framework, DcmPipe* toManager, bool storage)
      : DcmServiceJobProcessor(framework, toManager, storage ? STORAGE : SCU),
        m_pMyThreadCloseEvent(MakeCloseEvent()) {
    Start(m_pMyThreadCloseEvent);
  }
  ~DcmSCUJobProcessor() override {
    Stop();
    ReleaseCloseEvent(m_pMyThreadCloseEvent);
  }
  DcmSCUJobProcessor(const DcmSCUJobProcessor&) = delete;
  DcmSCUJobProcessor& operator=(const DcmSCUJobProcessor&) = delete;

 private:
  IDcmEvent* m_pMyThreadCloseEvent;
};

// Serves accepted associations, one at a time: a worker of the pool below.
class DcmSCPJobProcessor final : public DcmServiceJobProcessor {
 public:
  DcmSCPJobProcessor(DcmFrameworkManager* framework, DcmPipe* toManager)
      : DcmServiceJobProcessor(framework, toManager, SCP), m_pJobProcessThreadCloseEvent(MakeCloseEvent()) {
    Start(m_pJobProcessThreadCloseEvent);
  }
  ~DcmSCPJobProcessor() override {
    Stop();
    ReleaseCloseEvent(m_pJobProcessThreadCloseEvent);
  }
  DcmSCPJobProcessor(const DcmSCPJobProcessor&) = delete;
  DcmSCPJobProcessor& operator=(const DcmSCPJobProcessor&) = delete;

 private:
  IDcmEvent* m_pJobProcessThreadCloseEvent;
};

std::unique_ptr<DcmJobProcessor> MakeSCUJobProcessor(DcmFrameworkManager* framework, DcmPipe* toManager,
                                                     bool storage) {
  return std::make_unique<DcmSCUJobProcessor>(framework, toManager, storage);
}

// Writes file-sets to a folder or a disc, one job at a time.
class DcmJobMediaStorageProcessor final : public DcmServiceJobProcessor {
 public:
  DcmJobMediaStorageProcessor(DcmFrameworkManager* framework, DcmPipe* toManager)
      : DcmServiceJobProcessor(framework, toManager, SCU), m_pMyThreadCloseEvent(MakeCloseEvent()) {
    Start(m_pMyThreadCloseEvent);
  }
  ~DcmJobMediaStorageProcessor() override {
    Stop();
    ReleaseCloseEvent(m_pMyThreadCloseEvent);
  }
  DcmJobMediaStorageProcessor(const DcmJobMediaStorageProcessor&) = delete;
  DcmJobMediaStorageProcessor& operator=(const DcmJobMediaStorageProcessor&) = delete;

 private:
  IDcmEvent* m_pMyThreadCloseEvent;
};

std::unique_ptr<DcmJobProcessor> MakeMediaStorageJobProcessor(DcmFrameworkManager* framework, DcmPipe* toManager) {
  return std::make_unique<DcmJobMediaStorageProcessor>(framework, toManager);
}

namespace {

// Serves accepted associations at once, each on a worker of its own: a peer
// that connects and says nothing holds one worker until its association
// timer runs out, never the others. A connection beyond the workers waits
// for the first one free.
class DcmSCPPoolProcessor final : public DcmJobProcessor {
 public:
  DcmSCPPoolProcessor(DcmFrameworkManager* framework, DcmPipe* toManager) {
    for (size_t i = 0; i < kWorkers; ++i) m_workers.push_back(std::make_unique<DcmSCPJobProcessor>(framework, toManager));
  }
  bool Process(DcmJob* job) override { return Freest().Process(job); }
  bool Cancel(DcmJob* job, int32_t previousState) override {
    if (previousState != JobRunning && previousState != JobPausing) return m_workers.front()->Cancel(job, previousState);
    // Only the worker that serves it cuts it off.
    for (auto& w : m_workers) w->Cancel(job, previousState);
    return true;
  }
  bool Pause(DcmJob* job) override { return m_workers.front()->Pause(job); }
  void Stop() override {
    for (auto& w : m_workers) w->Stop();
  }
  size_t Capacity() const override { return kWorkers; }
  void ProcessMessage(const DcmMessage& m) override { Freest().ProcessMessage(m); }

 private:
  static constexpr size_t kWorkers = 8;
  DcmSCPJobProcessor& Freest() {
    DcmSCPJobProcessor* best = m_workers.front().get();
    for (auto& w : m_workers)
      if (w->Load() < best->Load()) best = w.get();
    return *best;
  }
  std::vector<std::unique_ptr<DcmSCPJobProcessor>> m_workers;
};

}  // namespace

std::unique_ptr<DcmJobProcessor> MakeSCPJobProcessor(DcmFrameworkManager* framework, DcmPipe* toManager) {
  return std::make_unique<DcmSCPPoolProcessor>(framework, toManager);
}

// ---------------------------------------------------------------- DcmTransaction

DcmTransaction::DcmTransaction(uint32_t pduSize) : DcmTransaction(pduSize, DcmID::New()) {}

DcmTransaction::DcmTransaction(uint32_t pduSize, const DcmID& id)
    : m_id(id), m_pduSize(pduSize), m_lock(DcmPALFactory()->CreateCriticalSection()) {}

bool DcmTransaction::Save(DcmSerialToolkit& s) const {
  Locked l(m_lock);
  if (!s.Write("TRNS", 4) || !s.WriteFlag(m_pLocalConfig != nullptr)) return false;
  if (m_pLocalConfig && !DcmSerialToolkit::WriteLocalConfig(s, *m_pLocalConfig)) return false;
  if (!s.WriteU32(static_cast<uint32_t>(m_remotes.size()))) return false;
  for (const DcmRemoteConfig& r : m_remotes)
    if (!DcmSerialToolkit::WriteRemoteConfig(s, r)) return false;
  return true;
}

bool DcmTransaction::Restore(DcmSerialToolkit& s) {
  // A remote configuration's record is far longer than this.
  static constexpr uint32_t kMaxRemotes = 1024;
  Locked l(m_lock);
  bool local = false;
  uint32_t remotes = 0;
  if (!s.ReadTag("TRNS") || !s.ReadFlag(local)) return false;
  if (local) {
    DcmLocalConfig c;
    if (!DcmSerialToolkit::ReadLocalConfig(s, c)) return false;
    m_pLocalConfig = std::make_unique<DcmLocalConfig>(c);
  }
  if (!s.ReadU32(remotes) || remotes > kMaxRemotes) return false;
  for (uint32_t i = 0; i < remotes; ++i) {
    DcmRemoteConfig r;
    if (!DcmSerialToolkit::ReadRemoteConfig(s, r)) return false;
    m_remotes.push_back(r);
  }
  return true;
}

DcmTransaction::~DcmTransaction() {
  DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_TRACE,
                                        "DcmTransaction::~DcmTransaction, transaction ID: %s\n", m_id.c_str());
  {
    Locked l(m_lock);
    while (!m_jobs.empty()) DeleteJob(m_jobs.back().get());
    if (m_pShareData) m_pShareData->Release();
    m_pShareData = nullptr;
    // A tree never committed goes with its pixel files.
    DeleteAppTree(m_pTree);
    m_pTree = nullptr;
  }
  DcmPALFactory()->ReleaseCriticalSection(m_lock);
}

bool DcmTransaction::SetPipe(DcmPipe* pipe) {
  if (!pipe) {
    DCM_ASSERT(0 != pipe);
    return false;
  }
  m_pToProcessMngPipe = pipe;
  return true;
}

DcmAssociateParam DcmTransaction::LocalAssociate() const {
  DcmAssociateParam a = m_pLocalConfig ? m_pLocalConfig->associate : DcmAssociateParam();
  a.maxPDU = std::clamp<uint32_t>(a.maxPDU, 0x1000, m_pduSize - 128);
  return a;
}

void DcmTransaction::SetLocalConfig(const DcmLocalConfig& local) {
  Locked l(m_lock);
  if (!m_pLocalConfig) {
    m_pLocalConfig = std::make_unique<DcmLocalConfig>(local);
    return;
  }
  m_pLocalConfig->associate = local.associate;
  DcmLocalConfig forJobs;
  forJobs.associate = LocalAssociate();
  for (const auto& j : m_jobs) j->SetLocalAssociateParam(forJobs);
}

bool DcmTransaction::BindTree(DcmAppTree* tree) {
  if (!tree) {
    DCM_ASSERT(0 != tree);
    return false;
  }
  Locked l(m_lock);
  if (m_pTree) {
    DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_TRACE,
                                          "DcmTransaction::BindTree, transaction ID: %s, apptree is void\n",
                                          m_id.c_str());
    return false;
  }
  const DcmAppTreeNode* root = tree->Root();
  DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_TRACE,
                                        "DcmTransaction::BindTree, transaction ID: %s, node id:%s\n", m_id.c_str(),
                                        root && root->record ? root->record->GetID().c_str() : "");
  m_pTree = tree;
  return true;
}

std::unique_ptr<DcmConfigParam> DcmTransaction::MakeLocalJobConfig() const {
  const DcmLocalConfig& local = *m_pLocalConfig;
  std::unique_ptr<DcmConfigParam> cfg;
  if (local.service.serviceType == IncomingAssociation) {
    auto c = std::make_unique<DcmConnectConfigParam>();
    c->m_socket = local.service.connection;
    c->m_timeout = local.service.idleTimeoutSeconds;
    cfg = std::move(c);
    CopyText(cfg->m_serviceName, sizeof(cfg->m_serviceName), "Incoming Association");
  } else {
    auto c = std::make_unique<DcmStorageConfigParam>();
    c->m_storePath = local.service.storageFolder;
    cfg = std::move(c);
    CopyText(cfg->m_serviceName, sizeof(cfg->m_serviceName),
             local.service.serviceType == StorageSCP ? "Storage Provider" : "Verification Provider");
  }
  cfg->UseAllTransferSyntaxes();
  cfg->m_local = LocalAssociate();
  cfg->m_remote.maxPDU = cfg->m_local.maxPDU;
  cfg->m_serviceKind = local.service.serviceType;
  cfg->m_RemoteServiceType = NoService;
  // The acceptor keeps the library's checks: the called AE title is ours.
  cfg->m_checkCalledAETitle = true;
  return cfg;
}

std::unique_ptr<DcmConfigParam> DcmTransaction::MakeRemoteJobConfig(const DcmRemoteConfig& remote) const {
  std::unique_ptr<DcmConfigParam> cfg;
  if (remote.service.serviceType == StorageSCP) {
    auto c = std::make_unique<DcmStorageConfigParam>(remote.service.compression);
    c->m_allowMultiFrame = remote.service.allowMultiFrame ? 1 : 0;
    c->m_enableSR = remote.service.srEnabled ? 1 : 0;
    c->m_colourConversion = remote.service.colorType;
    c->m_cropEnabled = remote.service.resize.resize;
    c->m_cropX = remote.service.resize.x;
    c->m_cropY = remote.service.resize.y;
    c->m_cropColumns = remote.service.resize.width;
    c->m_cropRows = remote.service.resize.height;
    cfg = std::move(c);
  } else if (remote.service.serviceType == MediaStorageSCP) {
    cfg = std::make_unique<DcmMediaStorageConfigParam>(remote.service.media);
  } else if (remote.service.serviceType == MPPSSCP) {
    auto c = std::make_unique<DcmMPPSConfigParam>();
    c->m_mppsValue = remote.service.secondServiceValue;
    cfg = std::move(c);
  } else if (remote.service.serviceType == PrintSCP) {
    auto c = std::make_unique<DcmPrintConfigParam>();
    static_cast<DcmPrintServiceParam&>(*c->GetPrintSession()) = remote.service.print;
    cfg = std::move(c);
  } else {
    cfg = std::make_unique<DcmConfigParam>();
  }
  cfg->m_local = LocalAssociate();
  cfg->m_remote = remote.associate;
  cfg->m_remote.maxPDU = std::clamp<uint32_t>(remote.associate.maxPDU, 0x1000, m_pduSize - 128);
  CopyText(cfg->m_serviceName, sizeof(cfg->m_serviceName), remote.service.serviceName);
  cfg->m_RemoteServiceType = remote.service.serviceType;
  cfg->m_serviceKind = NoService;
  cfg->m_timeout = static_cast<uint32_t>(std::max(remote.service.timeoutSeconds, 1));
  cfg->m_responseWaitSlice = static_cast<uint32_t>(std::max(remote.service.fourthTiming, 1));
  return cfg;
}

std::unique_ptr<DcmJob> DcmTransaction::MakeJob(DcmTransaction* owner, int32_t remoteServiceType) {
  if (remoteServiceType == VerifySCP || remoteServiceType == StorageCommitmentSCP || remoteServiceType == WorklistSCP)
    return std::make_unique<DcmSCJob>(owner);
  return std::make_unique<DcmJob>(owner);
}

bool DcmTransaction::CreateJobsForRemoteConfigs() {
  static constexpr int32_t kRemoteServices[] = {VerifySCP, StorageSCP, StorageCommitmentSCP, MPPSSCP,   WorklistSCP,
                                                PrintSCP,  MediaStorage, 15,                  QuerySCP, RetrieveSCP};
  bool made = false;
  for (const DcmRemoteConfig& r : m_remotes) {
    // A service no remote end offers ends the making: the jobs made so far
    // still go.
    if (std::find(std::begin(kRemoteServices), std::end(kRemoteServices), r.service.serviceType) ==
        std::end(kRemoteServices))
      break;
    std::unique_ptr<DcmJob> job = MakeJob(this, r.service.serviceType);
    job->SetConfigParam(MakeRemoteJobConfig(r));
    job->SetMutualParam(std::make_unique<DcmMutualParam>());
    DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_TRACE,
                                          "DcmTransaction::CreateJob, transaction ID: %s, create a job ID: %s\n",
                                          m_id.c_str(), job->GetJobID().c_str());
    m_jobs.push_back(std::move(job));
    made = true;
  }
  return made;
}

bool DcmTransaction::CreateJobForLocalConfig() {
  if (!m_pLocalConfig) return false;
  auto job = std::make_unique<DcmJob>(this);
  job->SetConfigParam(MakeLocalJobConfig());
  job->SetMutualParam(std::make_unique<DcmMutualParam>());
  DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_TRACE,
                                        "DcmTransaction::CreateJob, transaction ID: %s, create a job ID: %s\n",
                                        m_id.c_str(), job->GetJobID().c_str());
  m_jobs.push_back(std::move(job));
  return true;
}

bool DcmTransaction::CreateJob() {
  Locked l(m_lock);
  // Remote services need no images to be made: what needs none (an echo, a
  // query) runs, a store without images fails when it runs.
  const bool made = !m_remotes.empty() ? CreateJobsForRemoteConfigs() : CreateJobForLocalConfig();
  DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_TRACE,
                                        "DcmTransaction::CreateJob, transaction ID: %s, job num: %d\n", m_id.c_str(),
                                        static_cast<int32_t>(m_jobs.size()));
  return made;
}

void DcmTransaction::DeleteJob(DcmJob* job) {
  DCM_ASSERT(0 != job);
  Locked l(m_lock);
  for (auto it = m_jobs.begin(); it != m_jobs.end(); ++it)
    if (it->get() == job) {
      DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_TRACE,
                                            "DcmTransaction::DeleteJob, transaction ID: %s, job ID: %s\n",
                                            m_id.c_str(), job->GetJobID().c_str());
      m_jobs.erase(it);
      return;
    }
}

bool DcmTransaction::HasJobs() const {
  Locked l(m_lock);
  return !m_jobs.empty();
}

bool DcmTransaction::AllJobsCancelled() const {
  Locked l(m_lock);
  return std::all_of(m_jobs.begin(), m_jobs.end(),
                     [](const std::unique_ptr<DcmJob>& j) { return j->GetState() == JobCancelled; });
}

bool DcmTransaction::Commit(DcmShareData* images) {
  std::vector<DcmJob*> made;
  {
    Locked l(m_lock);
    // Committed once: a second commit would send everything again.
    if (!m_jobs.empty() || !m_pToProcessMngPipe || (images && m_pTree)) {
      delete images;
      return false;
    }
    DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_TRACE, "DcmTransaction::Commit, transaction ID: %s\n",
                                          m_id.c_str());
    if (m_pTree) {
      // The files the tree names or its own image nodes; a tree with
      // neither gives no images.
      images = DcmShareDataBuilder::GetInstance().CreateShareData(m_pTree);
      DeleteAppTree(m_pTree);
      m_pTree = nullptr;
    }
    if (m_pShareData) m_pShareData->Release();
    m_pShareData = nullptr;
    if (images && images->AddRef()) m_pShareData = images;
    else delete images;
    if (!CreateJob()) return false;
    for (const auto& j : m_jobs) {
      j->HoldShareData(m_pShareData);
      made.push_back(j.get());
    }
  }
  for (DcmJob* j : made) m_pToProcessMngPipe->SendMessage(MSG_NEW_JOB, j);
  return true;
}

bool DcmTransaction::SetQueryKeys(std::unique_ptr<DcmDataset> keys) {
  Locked l(m_lock);
  if (m_queryKeys || !m_jobs.empty() || !keys) return false;
  m_queryKeys = std::move(keys);
  return true;
}

bool DcmTransaction::AsksQuestions() const {
  Locked l(m_lock);
  for (const DcmRemoteConfig& r : m_remotes)
    if (r.service.serviceType == QueryRetrieveSCP || r.service.serviceType == WorklistSCP) return true;
  return false;
}

const DcmDataset* DcmTransaction::GetQueryKeys() const {
  Locked l(m_lock);
  return m_queryKeys.get();
}

std::vector<DcmJob*> DcmTransaction::Jobs() const {
  Locked l(m_lock);
  std::vector<DcmJob*> out;
  for (const auto& j : m_jobs) out.push_back(j.get());
  return out;
}

void DcmTransaction::GetTransactionInfo(DcmTransactionInfo& out) const {
  Locked l(m_lock);
  out.Clear();
  std::vector<DcmID> ids;
  for (const auto& j : m_jobs) ids.push_back(j->GetJobID());
  out.SetJobIDs(ids);
  out.SetLocalConfig(m_pLocalConfig.get());
  std::vector<const DcmRemoteConfig*> remotes;
  for (const DcmRemoteConfig& r : m_remotes) remotes.push_back(&r);
  out.SetRemoteConfigs(remotes);
}

bool DcmTransaction::AllJobsFinal() const {
  Locked l(m_lock);
  for (const auto& j : m_jobs)
    if (!IsFinalJobState(j->GetState())) return false;
  return true;
}

void DcmTransaction::OnJobInfo(const DcmJobInfo& info) {
  std::vector<std::pair<DcmInfoNotify*, int32_t>> listeners;
  {
    Locked l(m_lock);
    listeners = m_listeners;
  }
  // In order of registration, outside the lock: a listener may ask the
  // framework about the job.
  for (const auto& [n, interest] : listeners)
    if (interest & info.interest) n->OnJobInfo(info);
}

void DcmTransaction::RegisterNotify(DcmInfoNotify* notify, int32_t interest) {
  Locked l(m_lock);
  for (auto& [n, mask] : m_listeners)
    if (n == notify) {
      mask |= interest;
      return;
    }
  m_listeners.emplace_back(notify, interest);
}

bool DcmTransaction::UnregisterNotify(DcmInfoNotify* notify) {
  Locked l(m_lock);
  for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it)
    if (it->first == notify) {
      m_listeners.erase(it);
      return true;
    }
  return false;
}

void DcmTransaction::ClearNotify() {
  Locked l(m_lock);
  m_listeners.clear();
}

// ---------------------------------------------------------------- manager

DcmFrameworkManager* DcmFrameworkManager::GetInstance() {
  if (!IDcmPALFactory::m_spPALFactory) {
    DCM_ASSERT(0 != IDcmPALFactory::m_spPALFactory);
    return nullptr;
  }
  static DcmFrameworkManager* manager = new DcmFrameworkManager();
  return manager;
}

DcmFrameworkManager::DcmFrameworkManager() { SetRootPath("d:"); }

bool DcmFrameworkManager::SetRootPath(const char* path) {
  if (!path) {
    DCM_ASSERT(0 != path);
    return false;
  }
  if (m_initialized) return false;
  m_root = path;
  while (!m_root.empty() && (m_root.back() == '\\' || m_root.back() == '/')) m_root.pop_back();
  // The media services share the temporary folder.
  m_work = m_root + "\\DICOM\\Work";
  m_temp = m_root + "\\DICOM\\Temp";
  m_mediaTemp = m_root + "\\DICOM\\Temp";
  return true;
}

bool DcmFrameworkManager::SetPduBufferSize(uint32_t size) {
  if (m_initialized || size < kMinPdu || size > kMaxPdu) return false;
  m_pduSize = size;
  return true;
}

int32_t DcmFrameworkManager::SetProcessMode(int32_t mode) {
  m_mode = mode;
  return mode;
}

bool DcmFrameworkManager::OpenLog(const char* path, int32_t mode) {
  return DcmFrameworkLog::Instance().Open(path, mode == 1 ? 1 : 0);
}

bool DcmFrameworkManager::SetLogLevel(uint32_t mask) {
  DcmFrameworkLog::Instance().SetLevelMask(mask);
  return true;
}

bool DcmFrameworkManager::CloseLog() {
  DcmFrameworkLog::Instance().Close();
  return true;
}

bool DcmFrameworkManager::SetServiceProxyMaker(DcmServiceProxyMaker maker, void* context) {
  // Queues read the maker without a lock: it changes only while none runs.
  if (m_initialized) return false;
  m_proxyMaker = maker;
  m_proxyContext = context;
  return true;
}

std::unique_ptr<DcmServiceProxy> DcmFrameworkManager::MakeServiceProxy(int32_t remoteServiceType) const {
  return m_proxyMaker ? m_proxyMaker(remoteServiceType, m_proxyContext) : nullptr;
}

namespace {
// The store's header: its mark and the version of its layout.
constexpr char kStoreMark[] = "DICM";
constexpr char kStoreVersion[] = "00.00.00 2008.03.11 09:13:17";
}  // namespace

bool DcmFrameworkManager::SaveTransactions() {
  if (!m_initialized || !m_pTransMng || m_storeFolder.empty() || m_storeFile.empty()) return false;
  if (!DcmToolkit::MakeDirectories((m_storeFolder + "\\").c_str())) return false;
  const std::string path = m_storeFolder + "\\" + m_storeFile;
  IDcmFile* file = DcmPALFactory()->CreateFile();
  void* h = file->Open(path.c_str(), "wb");
  bool ok = h != nullptr;
  if (ok) {
    DcmSerialToolkit s(file, h);
    ok = s.Write(kStoreMark, 4) && s.Write(kStoreVersion, sizeof(kStoreVersion) - 1) &&
         m_pTransMng->SaveTransactions(file, h);
    ok = file->Close(h) && ok;
  }
  DcmPALFactory()->ReleaseFile(file);
  return ok;
}

bool DcmFrameworkManager::RestoreTransactions() {
  if (!m_initialized || !m_pTransMng || m_storeFolder.empty() || m_storeFile.empty()) return false;
  const std::string path = m_storeFolder + "\\" + m_storeFile;
  IDcmFile* file = DcmPALFactory()->CreateFile();
  void* h = file->Open(path.c_str(), "rb");
  bool ok = h != nullptr;
  if (ok) {
    DcmSerialToolkit s(file, h);
    char version[sizeof(kStoreVersion)] = {};
    ok = s.ReadTag(kStoreMark) && s.Read(version, sizeof(version) - 1) &&
         std::memcmp(version, kStoreVersion, sizeof(version) - 1) == 0 && m_pTransMng->RestoreTransactions(file, h);
    file->Close(h);
  }
  DcmPALFactory()->ReleaseFile(file);
  return ok;
}

bool DcmFrameworkManager::SetUidDeviceType(const char* text) { return text && DcmUID::SetDeviceCode(text); }

bool DcmFrameworkManager::SetUidSerialNumber(const char* text) { return text && DcmUID::SetSerialNumber(text); }

void DcmFrameworkManager::Init() {
  if (m_initialized) {
    DCM_ASSERT(false);
    return;
  }
  // Only the parallel (0) and serial (1) process managers exist.
  if (m_mode != 0 && m_mode != 1) {
    DCM_ASSERT(false);
    return;
  }
  DcmLastErrorRecord::GetInstance().Init();
  // A log closed by CloseLog keeps its lock until it is released.
  if (!DcmFrameworkLog::Instance().IsInitialised()) {
    DcmFrameworkLog::Instance().Release();
    DcmFrameworkLog::Instance().Init();
  }
  m_lock = DcmPALFactory()->CreateCriticalSection();
  m_appData = new DcmAppDataManager();
  m_transactionData = std::make_unique<DcmTransactionProxy>();
  // The one choice that makes the framework parallel or serial: in serial
  // mode this manager takes every message at once, on its writer's thread.
  m_pJobProcessMng = DcmJobProcessMngBuilder::Build(m_mode, this, this);
  if (m_mode == 0) m_pTransMng = std::make_unique<DcmParallelTransMng>(this, m_lock, m_pJobProcessMng->GetPipe());
  else m_pTransMng = std::make_unique<DcmSeriesTransMng>(this, m_lock, m_pJobProcessMng->GetPipe());
  m_pJobProxy = std::make_unique<DcmJobProxy>(m_pTransMng.get());
  m_toolkit = std::make_unique<DcmToolkit>();
  if (m_mode == 0) {
    m_threadEnd = DcmPALFactory()->CreateEvent();
    m_threadEnd->Create(true, false);
    m_threadEnd->Reset();
    IDcmThread* t = DcmPALFactory()->CreateThread();
    m_FrmThreadHandle = t->Create(&DcmFrameworkManager::MessageThread, this, nullptr, 0, 0);
    DcmPALFactory()->ReleaseThread(t);
  }
  if (!DcmDict::Instance().IsLoaded()) DcmDict::Instance().Load(true);
  m_initialized = true;
}

void DcmFrameworkManager::Uninit() {
  if (!m_initialized) {
    DCM_ASSERT(false);
    return;
  }
  // The processors end first (a running exchange is cut off); what they
  // report on the way is still handled by the message thread.
  m_pJobProcessMng->StopProcessors();
  if (m_FrmThreadHandle) {
    Post(MSG_END_THREAD, nullptr);
    m_threadEnd->Wait(0xFFFFFFFFu);
    m_threadEnd->Close();
    DcmPALFactory()->ReleaseEvent(m_threadEnd);
    m_threadEnd = nullptr;
    IDcmThread* t = DcmPALFactory()->CreateThread();
    t->Close(m_FrmThreadHandle);
    DcmPALFactory()->ReleaseThread(t);
    m_FrmThreadHandle = nullptr;
  }
  m_pJobProcessMng.reset();
  // Connections of jobs that never ran go with their transactions.
  while (!m_pTransMng->Transactions().empty()) DeleteTransaction(m_pTransMng->Transactions().back().get());
  m_pJobProxy.reset();
  m_pTransMng.reset();
  m_toolkit.reset();
  // Trees still being built go with their temporary pixel files.
  m_transactionData.reset();
  delete m_appData;
  m_appData = nullptr;
  DcmPALFactory()->ReleaseCriticalSection(m_lock);
  m_lock = nullptr;
  m_initialized = false;
  m_proxyMaker = nullptr;
  m_proxyContext = nullptr;
  DcmFrameworkLog::Instance().Release();
  DcmLastErrorRecord::GetInstance().Uninit();
}

int32_t DcmFrameworkManager::GetLastError() { return DcmLastErrorRecord::GetInstance().GetErrorCode(); }

uint32_t DcmFrameworkManager::MessageThread(void* self) {
  auto* m = static_cast<DcmFrameworkManager*>(self);
  IDcmTest* test = DcmPALFactory()->CreateTest();
  test->ThreadStarted("DcmFrameworkManager::DcmFrameworkMessageManager");
  DcmPALFactory()->ReleaseTest(test);
  DcmPipe* pipe = m->m_pJobProcessMng->GetPipe();
  for (;;) {
    DcmMessage msg;
    if (!pipe->ReceiveMessage(msg)) continue;
    if (msg.type == MSG_END_THREAD) break;
    m->ProcessMessage(msg);
  }
  m->m_threadEnd->Set();
  return 0;
}

void DcmFrameworkManager::Post(int32_t id, void* payload) { m_pJobProcessMng->GetPipe()->SendMessage(id, payload); }

void DcmFrameworkManager::ProcessMessage(const DcmMessage& msg) {
  Locked l(m_lock);
  if (msg.type == MSG_DELETE_TRANSACTION) {
    auto* id = static_cast<DcmID*>(msg.payload);
    if (DcmTransaction* t = FindTransaction(*id)) DeleteTransaction(t);
    delete id;
    return;
  }
  // A job of a transaction deleted meanwhile is known by its address only.
  auto* job = static_cast<DcmJob*>(msg.payload);
  if (!IsLiveJob(job)) return;
  const int32_t state = job->GetState();
  const bool provider = job->Config().m_serviceKind == VerifySCP || job->Config().m_serviceKind == StorageSCP;
  if (msg.type == MSG_RETRY) {
    Retry(job);
  } else if (IsCommitmentJob(job) && msg.type != MSG_NEW_JOB) {
    HandleCommitment(job, msg.type);
  } else if (msg.type == MSG_NEW_JOB && (state == JobCancelled || state == JobCancelling)) {
    // A job is listed from its making on, so a cancel can come before its
    // commit: it stays cancelled and never runs. One still being cancelled
    // by its processor ends there too; queueing it would announce it
    // waiting again between cancelling and cancelled.
  } else if (msg.type == MSG_NEW_JOB && provider) {
    // A provider waits for peers: parked until its transaction goes.
    job->SetState(JobPaused);
  } else if (msg.type == MSG_NEW_JOB && IsCommitmentJob(job) && StoresPending(job->GetTransaction())) {
    // Storage and commitment run on different queues: a commitment sent
    // with its stores waits for them, or it would name instances the server
    // has not yet received.
    job->SetState(JobWaiting);
    job->CommitmentState().afterStores = true;
  } else if (msg.type == MSG_CANCEL && state == JobPaused && provider) {
    job->SetState(JobCancelled);
  } else {
    m_pJobProcessMng->ProcessMessage(msg);
  }
  DcmTransaction* t = job->GetTransaction();
  if (t && IsFinalJobState(job->GetState()) && job->Config().m_RemoteServiceType == StorageSCP) QueueCommitmentsAfterStores(t);
  // An accepted connection's transaction ends with its one job.
  if (t && job->Config().m_serviceKind == IncomingAssociation && IsFinalJobState(job->GetState())) t->MarkReleased();
  if (t && t->IsReleased() && t->AllJobsFinal()) DeleteTransaction(t);
}

void DcmFrameworkManager::QueueCommitmentsAfterStores(DcmTransaction* t) {
  if (StoresPending(t)) return;
  for (DcmJob* j : t->Jobs()) {
    DcmJob::Commitment& c = j->CommitmentState();
    if (!c.afterStores) continue;
    c.afterStores = false;
    // One cancelled while it waited stays as it is.
    if (j->GetState() != JobWaiting) continue;
    m_pJobProcessMng->AddJob(j);
  }
}

void DcmFrameworkManager::Retry(DcmJob* job) {
  // Only a job that failed runs again; one still held, running, parked as a
  // provider or finished well is left as it is.
  const DcmJob::Commitment& c = job->CommitmentState();
  if (job->GetState() != JobFailed || c.requesting || c.reporting) return;
  // A released transaction only waits for its jobs to end.
  if (job->GetTransaction() && job->GetTransaction()->IsReleased()) return;
  m_pJobProcessMng->Retry(job);
}

void DcmFrameworkManager::HandleCommitment(DcmJob* job, int32_t message) {
  DcmJob::Commitment& c = job->CommitmentState();
  const int32_t state = job->GetState();
  switch (message) {
    case MSG_CLAIMED:
      // A provider has claimed the parked job for its report.
      if (state == JobPaused && c.reporting) job->SetState(JobRunning);
      break;
    case MSG_CHANGE_TYPE:
      c.requesting = false;
      if (state == JobCancelling) {
        c.awaited = false;
        if (c.pendingFinal < 0) c.pendingFinal = JobCancelled;
        m_pJobProcessMng->LeaveQueue(job);
      } else if (!c.reporting && c.pendingFinal < 0 && m_pJobProcessMng->ChangeJob(job)) {
        // Parked until its report comes or it is cancelled.
        job->SetState(JobPaused);
      } else {
        m_pJobProcessMng->LeaveQueue(job);
      }
      break;
    case MSG_FAILED:
    case MSG_CANCELLED:
      // Only the requesting processor ends a commitment job with these.
      c.requesting = false;
      c.awaited = false;
      if (c.pendingFinal < 0) c.pendingFinal = message == MSG_FAILED ? JobFailed : JobCancelled;
      m_pJobProcessMng->LeaveQueue(job);
      break;
    case MSG_REPORT_ENDED:
      c.reporting = false;
      if (state == JobCancelling) c.pendingFinal = JobCancelled;
      else if (c.pendingFinal < 0 || c.pendingFinal == JobFailed) c.pendingFinal = c.reportOutcome;
      break;
    case MSG_CANCEL:
      if (state == JobWaiting) {
        DcmJobQueue* q;
        DcmJobProcessor* p;
        m_pJobProcessMng->RemoveJobFromQueues(job, q, p);
        job->SetState(JobCancelled);
      } else if (state == JobRunning || (state == JobPaused && c.reporting)) {
        // A holder still runs: it ends the job when it lets go.
        job->SetState(JobCancelling);
      } else if (state == JobPaused) {
        c.awaited = false;
        job->SetState(JobCancelled);
      } else if ((state == JobSucceeded || state == JobFailed) && !c.requesting && !c.reporting) {
        job->SetState(JobCancelled);
      }
      break;
    default: DCM_ASSERT(false); break;
  }
  SettleCommitment(job);
}

void DcmFrameworkManager::SettleCommitment(DcmJob* job) {
  DcmJob::Commitment& c = job->CommitmentState();
  const int32_t state = job->GetState();
  if (c.requesting || c.reporting || c.pendingFinal < 0 || (IsFinalJobState(state) && state != JobPaused)) return;
  c.awaited = false;
  job->SetState(c.pendingFinal);
}

void DcmFrameworkManager::AwaitReport(DcmJob* job, const DcmCommitmentRequest& request) {
  Locked l(m_lock);
  if (!IsLiveJob(job)) return;
  DcmJob::Commitment& c = job->CommitmentState();
  c.request = request;
  c.awaited = !job->IsCancelRequested();
}

DcmJob* DcmFrameworkManager::MatchAndClaim(const DcmSCP& scp) {
  Locked l(m_lock);
  for (auto& t : m_pTransMng->Transactions())
    for (DcmJob* j : t->Jobs()) {
      DcmJob::Commitment& c = j->CommitmentState();
      if (!IsCommitmentJob(j) || !c.awaited || c.reporting || !c.request.Matches(scp)) continue;
      c.awaited = false;
      c.reporting = true;
      Post(MSG_CLAIMED, j);
      return j;
    }
  return nullptr;
}

void DcmFrameworkManager::EndReport(DcmJob* job, DcmDataset* report, const DcmStatus& s) {
  {
    Locked l(m_lock);
    DcmJob::Commitment& c = job->CommitmentState();
    c.report.reset(report);
    c.reportOutcome = s.IsGood() && report ? JobSucceeded : JobFailed;
    if (c.reportOutcome == JobFailed) job->Mutual().SetStatusCode(static_cast<uint16_t>(s.GetCode()));
  }
  DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_ERROR, "%s report received, job id: %s, code: %d\n",
                                        job->Config().m_serviceName, job->GetJobID().c_str(), s.GetCode());
  Post(MSG_REPORT_ENDED, job);
}

bool DcmFrameworkManager::IsLiveJob(const DcmJob* job) { return m_pTransMng && m_pTransMng->IsLiveJob(job); }

void DcmFrameworkManager::DeleteTransaction(DcmTransaction* t) {
  // Its jobs leave the queues that still list them (finished ones stay
  // listed until then).
  if (m_pJobProcessMng)
    for (DcmJob* j : t->Jobs()) {
      DcmJobQueue* q;
      DcmJobProcessor* p;
      m_pJobProcessMng->RemoveJobFromQueues(j, q, p);
    }
  // The connections the transaction's jobs served go with it.
  for (DcmJob* j : t->Jobs())
    if (j->Config().m_serviceKind == IncomingAssociation) {
      auto& c = static_cast<DcmConnectConfigParam&>(j->Config());
      if (c.m_socket) DcmPALFactory()->ReleaseSocket(c.m_socket);
      c.m_socket = nullptr;
    }
  m_pTransMng->DeleteTrans(t);
}

DcmTransaction* DcmFrameworkManager::FindTransaction(const DcmID& id) {
  return m_pTransMng ? m_pTransMng->Find(id) : nullptr;
}

DcmJob* DcmFrameworkManager::FindJob(const DcmID& id) { return m_pTransMng ? m_pTransMng->FindJob(id) : nullptr; }

DcmID DcmFrameworkManager::CreateTransaction(DcmID& id) {
  if (!m_initialized) {
    id.Clear();
    return id;
  }
  return m_pTransMng->Create(id, m_pduSize);
}

bool DcmFrameworkManager::SetLocalConfig(const DcmID& id, const DcmLocalConfig& c) {
  return m_initialized && m_pTransMng->SetLocalConfig(id, c);
}

bool DcmFrameworkManager::AddRemoteConfig(const DcmID& id, const DcmRemoteConfig& c) {
  return m_initialized && m_pTransMng->AddRemoteConfig(id, c);
}

bool DcmFrameworkManager::CommitUnbound(const DcmID& id) { return Commit(id, nullptr); }

bool DcmFrameworkManager::Commit(const DcmID& id, DcmShareData* images) {
  if (!m_initialized) {
    delete images;
    return false;
  }
  DcmTransaction* t;
  {
    Locked l(m_lock);
    t = FindTransaction(id);
    if (!t || t->IsReleased()) {
      delete images;
      return false;
    }
  }
  return t->Commit(images);
}

namespace {

// A query's search keys: the attributes of every node of its tree, the
// root's first, an attribute given twice kept where it was met first.
DcmDataset* TreeKeys(DcmAppTree& tree) {
  auto* keys = new DcmDataset();
  DcmAppDataTransfer transfer;
  for (DcmAppTreeNode* n = tree.Root(); n; n = DcmAppTree::PreOrderNext(n)) {
    if (n->record) transfer.AddMissing(*keys, n->record->GetDataset());
  }
  return keys;
}

}  // namespace

bool DcmFrameworkManager::CommitTree(const DcmID& id, const DcmID& rootNode) {
  if (!m_initialized || !m_appData) return false;
  bool query = false;
  {
    Locked l(m_lock);
    DcmTransaction* t = FindTransaction(id);
    if (!t || t->IsReleased()) return false;
    query = t->AsksQuestions();
  }
  DcmAppTree* tree = m_appData->DetachTree(rootNode);
  if (!tree) {
    DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_TRACE,
                                          "DcmTransactionManager::Commit, don't find apptree\n");
    return false;
  }
  if (query) {
    DcmDataset* keys = TreeKeys(*tree);
    DeleteAppTree(tree);
    return CommitQuery(id, keys);
  }
  // The tree becomes the images at commit, outside the framework's lock
  // (its files are read then). One the transaction refuses goes at once,
  // with its pixel files: nothing else holds it once detached.
  if (!m_pTransMng->BindTree(id, tree)) {
    DeleteAppTree(tree);
    return false;
  }
  DcmTransaction* t;
  {
    Locked l(m_lock);
    t = FindTransaction(id);
  }
  return t && t->Commit(nullptr);
}

bool DcmFrameworkManager::CommitQuery(const DcmID& id, DcmDataset* keys) {
  std::unique_ptr<DcmDataset> owned(keys);
  if (!m_initialized || !keys) return false;
  DcmTransaction* t;
  {
    Locked l(m_lock);
    t = FindTransaction(id);
    if (!t || t->IsReleased()) return false;
  }
  if (!t->SetQueryKeys(std::move(owned))) return false;
  return t->Commit(nullptr);
}

bool DcmFrameworkManager::Exists(const DcmID& id) { return m_initialized && m_pTransMng->Exists(id); }

bool DcmFrameworkManager::ReleaseTransaction(const DcmID& id) { return m_initialized && m_pTransMng->Release(id); }

bool DcmFrameworkManager::FinishTransaction(const DcmID& id) { return m_initialized && m_pTransMng->Finish(id); }

bool DcmFrameworkManager::RegisterNotify(const DcmID& id, int32_t interest, DcmInfoNotify* n) {
  return m_initialized && m_pTransMng->RegisterNotify(id, interest, n);
}

bool DcmFrameworkManager::UnregisterNotify(const DcmID& id, DcmInfoNotify* n) {
  return m_initialized && m_pTransMng->UnregisterNotify(id, n);
}

bool DcmFrameworkManager::CancelJob(const DcmID& jobId) {
  return m_initialized && m_pTransMng->JobCtrl(jobId, DcmTransactionManager::kCancel);
}

bool DcmFrameworkManager::RetryJob(const DcmID& jobId) {
  return m_initialized && m_pTransMng->JobCtrl(jobId, DcmTransactionManager::kRetry);
}

std::vector<DcmID> DcmFrameworkManager::GetJobIDs(const DcmID& transactionId) {
  std::vector<DcmID> out;
  if (!m_initialized) return out;
  Locked l(m_lock);
  if (DcmTransaction* t = FindTransaction(transactionId))
    for (DcmJob* j : t->Jobs()) out.push_back(j->GetJobID());
  return out;
}

bool DcmFrameworkManager::GetJobInfo(const DcmID& jobId, DcmJobInfo& out) {
  return m_initialized && m_pTransMng->GetJobInfo(jobId, &out);
}

int32_t DcmFrameworkManager::GetTransactionCount() { return m_initialized ? m_pTransMng->Count() : 0; }

DcmTransJobQuery* DcmFrameworkManager::CreateTransactionQuery(DcmID* out) {
  return m_initialized ? m_pTransMng->CreateQuery(out, DcmTransactionManager::kTransactionIds) : nullptr;
}

bool DcmFrameworkManager::QueryNextTransaction(DcmTransJobQuery* query, DcmID* out) {
  return m_initialized && m_pTransMng->QueryNext(query, out);
}

bool DcmFrameworkManager::ReleaseTransactionQuery(DcmTransJobQuery* query) {
  return m_initialized && m_pTransMng->ReleaseQuery(query);
}

bool DcmFrameworkManager::GetTransactionInfo(const DcmID& id, DcmTransactionInfo* out) {
  return m_initialized && m_pTransMng->GetTransactionInfo(id, out);
}

std::string DcmFrameworkManager::GetStorageProviderPath() {
  Locked l(m_lock);
  for (auto& t : m_pTransMng->Transactions()) {
    if (t->IsReleased()) continue;
    for (DcmJob* j : t->Jobs())
      if (j->Config().m_serviceKind == StorageSCP && j->GetState() == JobPaused)
        return static_cast<DcmStorageConfigParam&>(j->Config()).m_storePath;
  }
  return std::string();
}

void DcmFrameworkManager::AnnounceReceived(const DcmDataset& info) {
  // Under the lock, so the provider's job cannot go meanwhile; listeners
  // only take what they are shown.
  Locked l(m_lock);
  for (auto& t : m_pTransMng->Transactions()) {
    if (t->IsReleased()) continue;
    for (DcmJob* j : t->Jobs())
      if (j->Config().m_serviceKind == StorageSCP && j->GetState() == JobPaused) {
        j->AnnounceResult(info);
        return;
      }
  }
}

bool DcmFrameworkManager::IsVerificationProvided() {
  Locked l(m_lock);
  for (auto& t : m_pTransMng->Transactions())
    for (DcmJob* j : t->Jobs())
      if (j->Config().m_serviceKind == VerifySCP && j->GetState() == JobPaused) return true;
  return false;
}

// ---------------------------------------------------------------- factory

DcmInterfaceFactory& DcmInterfaceFactory::GetInstance() {
  static DcmInterfaceFactory factory;
  return factory;
}

IDcmFrameworkModule* DcmInterfaceFactory::GetFrameworkModule() { return DcmFrameworkManager::GetInstance(); }

namespace {
// The manager, for the getters that hand out nothing outside Init..Uninit.
DcmFrameworkManager* Running() {
  DcmFrameworkManager* m = DcmFrameworkManager::GetInstance();
  return m && m->IsInitialized() ? m : nullptr;
}
}  // namespace

IDcmTransactionCtrl* DcmInterfaceFactory::GetTransactionCtrl() { return Running(); }


IDcmTransactionData* DcmInterfaceFactory::GetTransactionData() {
  DcmFrameworkManager* m = Running();
  return m ? m->GetTransactionData() : nullptr;
}
IDcmJobCtrl* DcmInterfaceFactory::GetJobCtrl() {
  DcmFrameworkManager* m = Running();
  return m ? m->GetJobProxy() : nullptr;
}
IDcmJobQuery* DcmInterfaceFactory::GetJobQuery() {
  DcmFrameworkManager* m = Running();
  return m ? m->GetJobProxy() : nullptr;
}
IDcmTransactionQuery* DcmInterfaceFactory::GetTransactionQuery() { return Running(); }

IDcmFileParse* DcmInterfaceFactory::CreateFileParse(const char* path, int32_t type) {
  DcmFrameworkManager* m = Running();
  return m && path ? new DcmFileParse(m->GetAppDataManager(), path, type) : nullptr;
}

IDcmToolkit* DcmInterfaceFactory::GetToolkit() {
  DcmFrameworkManager* m = Running();
  return m ? m->GetToolkit() : nullptr;
}
