#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmAppDataManager.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmAppDataTransfer.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmShareDataBuilder.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmDict.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmUID.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmPDU.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmSCP.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmSCU.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPrintParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmQRSCU.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmWorkListSCU.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"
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

void CopyText(char* to, size_t size, const char* from) { std::snprintf(to, size, "%s", from ? from : ""); }

bool IsCommitmentJob(const DcmJob* job) { return job->Config().m_serviceType == StorageCommitmentSCP; }

// A storage job of the transaction that has not ended yet.
bool StoresPending(const DcmTransaction* t) {
  if (!t) return false;
  for (const DcmJob* j : t->Jobs())
    if (j->Config().m_serviceType == StorageSCP && j->Config().m_serviceKind != IncomingAssociation &&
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

bool DcmID::operator==(const DcmID& o) const { return std::strcmp(m_id, o.m_id) == 0; }

// ---------------------------------------------------------------- DcmPipe

DcmPipe::DcmPipe()
    : m_lock(DcmPALFactory()->CreateCriticalSection()), m_ready(DcmPALFactory()->CreateEvent()) {
  m_ready->Create(false, false);
}

DcmPipe::~DcmPipe() {
  m_ready->Close();
  DcmPALFactory()->ReleaseEvent(m_ready);
  DcmPALFactory()->ReleaseCriticalSection(m_lock);
}

void DcmPipe::SetDirectHandler(Handler handler, void* context) {
  m_direct = handler;
  m_context = context;
}

void DcmPipe::SendMessage(const DcmMessage& message) {
  if (m_direct) {
    m_direct(m_context, message);
    return;
  }
  {
    Locked l(m_lock);
    m_queue.push_back(message);
  }
  m_ready->Set();
}

DcmMessage DcmPipe::ReceiveMessage() {
  for (;;) {
    {
      Locked l(m_lock);
      if (!m_queue.empty()) {
        DcmMessage m = m_queue.front();
        m_queue.pop_front();
        return m;
      }
    }
    // Auto-reset: a message written after the look above leaves the event
    // set, so the wait returns at once.
    m_ready->Wait(0xFFFFFFFFu);
  }
}

// ---------------------------------------------------------------- DcmJob

DcmJob::DcmJob(DcmTransaction* owner, std::unique_ptr<DcmConfigParam> config)
    : m_jobId(DcmID::New()), m_owner(owner), m_config(std::move(config)), m_mutual(new DcmMutualParam()) {}

DcmJob::~DcmJob() {
  if (m_share) m_share->Release();
}

void DcmJob::HoldShareData(DcmShareData* images) {
  if (m_share || !images || !images->AddRef()) return;
  m_share = images;
}

int32_t DcmJob::GetState() const { return m_mutual->GetJobState(); }

bool DcmJob::IsCancelRequested() const { return GetState() == JobCancelling; }

void DcmJob::SetState(int32_t state) {
  m_mutual->SetJobState(state);
  DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_TRACE, "DcmJob::SetState, job id: %s, state: %d\n",
                                        m_jobId.c_str(), state);
  Announce(JobInfoState);
}

void DcmJob::SetProgress(double progress) {
  m_mutual->SetProgress(progress);
  Announce(JobInfoProgress);
}

void DcmJob::ClearResult() {
  m_mutual->ResetProgress();
  m_mutual->SetStatusCode(0);
  m_mutual->SetError(std::string(), 0);
  m_mutual->SetResults(nullptr);
  m_commitment.pendingFinal = -1;
  m_commitment.reportOutcome = -1;
  m_commitment.report.reset();
  m_commitment.request = DcmCommitmentRequest();
  m_config->m_serviceKind = NoService;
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
         s.WriteU32(c.m_timeout) && s.WriteU32(static_cast<uint32_t>(c.m_serviceType));
}

bool ReadConfigBase(DcmSerialToolkit& s, DcmConfigParam& c) {
  uint32_t kind = 0, type = 0;
  char unused[17] = {};
  if (!DcmSerialToolkit::ReadAssociateParam(s, c.m_local) || !DcmSerialToolkit::ReadAssociateParam(s, c.m_remote) ||
      !s.ReadU32(kind) || !s.ReadFixedString(unused, sizeof(unused)) || !s.ReadU32(c.m_timeout) || !s.ReadU32(type))
    return false;
  c.m_serviceKind = static_cast<int32_t>(kind);
  c.m_serviceType = static_cast<int32_t>(type);
  return true;
}

}  // namespace

bool DcmJob::Serialize(DcmSerialToolkit& s) const {
  const int32_t type = m_config ? m_config->m_serviceType : NoService;
  if (!m_mutual || (type != StorageSCP && type != kPrintService)) return false;
  if (!s.Write(kJobTag, 4) || !s.WriteU32(static_cast<uint32_t>(type)) || !WriteConfigBase(s, *m_config)) return false;
  if (type == StorageSCP) {
    const auto& storage = static_cast<const DcmStorageConfigParam&>(*m_config);
    const auto& offered = storage.m_transferSyntaxes;
    // The syntax it sends in, when it is one it offers; none otherwise.
    const bool named =
        std::find(offered.begin(), offered.end(), storage.m_defaultTransferSyntax) != offered.end();
    if (!s.WriteString(named ? storage.m_defaultTransferSyntax : std::string()) ||
        !s.WriteU32(static_cast<uint32_t>(storage.m_compression)))
      return false;
  } else {
    const auto* print = dynamic_cast<const DcmPrintConfigParam*>(m_config.get());
    if (!print || !print->GetPrintSession() || !DcmSerialToolkit::WritePrintParam(s, *print->GetPrintSession()))
      return false;
  }
  uint32_t position = s.Tell();
  return m_mutual->Serialize(s, position);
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
    if (!syntax.empty() && std::find(coded.m_transferSyntaxes.begin(), coded.m_transferSyntaxes.end(), syntax) ==
                               coded.m_transferSyntaxes.end())
      return nullptr;
    storage->m_compression = coded.m_compression;
    storage->m_transferSyntaxes = coded.m_transferSyntaxes;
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
  if (config->m_serviceType != static_cast<int32_t>(type)) return nullptr;
  auto job = std::make_unique<DcmJob>(owner, std::move(config));
  uint32_t position = s.Tell();
  if (!job->m_mutual->Deserialize(s, position)) return nullptr;
  return job;
}

void DcmJob::FillJobInfo(DcmJobInfo& info) const {
  info.jobId = m_jobId;
  if (m_owner) info.transactionId = m_owner->GetID();
  CopyText(info.serviceName, sizeof(info.serviceName), m_config->m_serviceName);
  info.state = m_mutual->GetJobState();
  CopyText(info.remoteAETitle, sizeof(info.remoteAETitle), m_config->m_remote.aeTitle);
  info.remoteServiceType = m_config->m_serviceType;
  info.localServiceType = m_config->m_serviceKind;
  info.statusCode = m_mutual->GetStatusCode();
  m_mutual->GetError(info.errorText, info.errorNumber);
  info.progress = m_mutual->GetProgress();
}

void DcmJob::AnnounceResult(const DcmDataset& result) { Announce(JobInfoResult, {&result}); }

void DcmJob::Announce(int32_t interest, std::vector<const DcmDataset*> results) {
  DcmJobInfo info;
  FillJobInfo(info);
  info.interest = interest;
  info.results = std::move(results);
  if (m_owner) m_owner->OnJobInfo(info);
}

// ---------------------------------------------------------------- queues

class DcmJobQueue;

namespace {

// A connection a job uses, as the protocol layer gets it: the layer owns
// and releases it, while the queue may shut it down from another thread (a
// cancel of a served association, the framework's end). Its release and that shut-down take the
// queue's lock, so the one never meets a socket the other has freed.
class DcmGuardedSocket : public IDcmSocket {
 public:
  DcmGuardedSocket(IDcmSocket* inner, DcmJobQueue* queue) : m_inner(inner), m_queue(queue) {}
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

 private:
  IDcmSocket* m_inner;
  DcmJobQueue* m_queue;
};

}  // namespace


// One queue and the processor that serves it: jobs run one at a time in
// commit order on the queue's own thread. The processor never changes a
// job's state; it reports to the framework by message.
class DcmJobQueue : public DcmServiceProgressNotifyInterface {
 public:
  enum Kind { SCU, STORAGE, SCP };
  DcmJobQueue(DcmFrameworkManager* framework, Kind kind)
      : m_framework(framework), m_kind(kind), m_lock(DcmPALFactory()->CreateCriticalSection()),
        m_wake(DcmPALFactory()->CreateEvent()) {
    m_wake->Create(false, false);
    IDcmThread* t = DcmPALFactory()->CreateThread();
    m_thread = t->Create(&DcmJobQueue::Run, this, nullptr, 0, 0);
    DcmPALFactory()->ReleaseThread(t);
  }
  ~DcmJobQueue() override {
    Stop();
    m_wake->Close();
    DcmPALFactory()->ReleaseEvent(m_wake);
    DcmPALFactory()->ReleaseCriticalSection(m_lock);
  }
  DcmJobQueue(const DcmJobQueue&) = delete;
  DcmJobQueue& operator=(const DcmJobQueue&) = delete;

  Kind GetKind() const { return m_kind; }
  void Push(DcmJob* job) {
    {
      Locked l(m_lock);
      m_waiting.push_back(job);
    }
    m_wake->Set();
  }
  // Takes a waiting job out; false when it is not waiting here.
  bool Remove(DcmJob* job) {
    Locked l(m_lock);
    auto it = std::find(m_waiting.begin(), m_waiting.end(), job);
    if (it == m_waiting.end()) return false;
    m_waiting.erase(it);
    return true;
  }
  // A running association of a cancelled job ends at once: its socket is
  // shut down (the exchange then fails and the job reports).
  void InterruptIfRunning(DcmJob* job) {
    Locked l(m_lock);
    // A requesting job sees the cancel at its next progress point and sends
    // an A-ABORT; a served association has no such point.
    if (m_kind == SCP && m_running == job && m_socket) m_socket->Close();
  }
  void Stop() {
    if (!m_thread) return;
    {
      Locked l(m_lock);
      m_stop = true;
      if (m_socket) m_socket->Close();
    }
    m_wake->Set();
    IDcmThread* t = DcmPALFactory()->CreateThread();
    t->Close(m_thread);
    DcmPALFactory()->ReleaseThread(t);
    m_thread = nullptr;
  }

  const DcmStatus& Notify(DcmULService* service) override;
  // The guard of a served connection goes (the protocol layer released it).
  // Puts the association's connection behind a guard, so that Stop can
  // shut it down while the protocol layer may release it.
  void Guard(DcmULService& service);
  bool IsStopping();
  void ForgetSocket(IDcmSocket* socket) {
    Locked l(m_lock);
    if (m_socket == socket) m_socket = nullptr;
  }

 private:
  static uint32_t Run(void* self) {
    static_cast<DcmJobQueue*>(self)->Loop();
    return 0;
  }
  void Loop() {
    for (;;) {
      DcmJob* job = nullptr;
      {
        Locked l(m_lock);
        if (m_stop) break;
        if (!m_waiting.empty()) {
          job = m_waiting.front();
          m_waiting.pop_front();
          m_running = job;
        }
      }
      if (!job) {
        m_wake->Wait(0xFFFFFFFFu);
        continue;
      }
      m_framework->Post(MSG_CLAIMED, job);
      const DcmStatus& s = Process(*job);
      {
        Locked l(m_lock);
        m_running = nullptr;
        m_socket = nullptr;
      }
      if (job->IsCancelRequested()) {
        m_framework->Post(MSG_CANCELLED, job);
      } else if (s.IsGood() && IsCommitmentJob(job)) {
        // The request was taken; the job now waits for its event report.
        m_framework->Post(MSG_CHANGE_TYPE, job);
      } else if (s.IsGood()) {
        DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_ERROR, "%s Succeeded, job id: %s\n",
                                              job->Config().m_serviceName, job->GetJobID().c_str());
        m_framework->Post(MSG_SUCCEEDED, job);
      } else {
        DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_ERROR, "%s Failed, Fail Code: %d, job id: %s\n",
                                              job->Config().m_serviceName, s.GetCode(), job->GetJobID().c_str());
        job->Mutual().SetStatusCode(static_cast<uint16_t>(s.GetCode()));
        std::string text;
        int32_t code = 0;
        s.GetText(text, code);
        job->Mutual().SetError(text, code);
        m_framework->Post(MSG_FAILED, job);
      }
    }
    // Jobs still waiting at shut-down never ran.
    Locked l(m_lock);
    m_waiting.clear();
  }
  const DcmStatus& Process(DcmJob& job);
  const DcmStatus& RunSCU(DcmJob& job, DcmSCU& scu, std::initializer_list<const char*> abstractSyntaxes,
                          std::vector<uint8_t>& buffer);
  const DcmStatus& ServeConnection(DcmJob& job);
  const DcmStatus& TakeReport(DcmSCP& scp);

  DcmFrameworkManager* m_framework;
  Kind m_kind;
  IDcmCriticalSection* m_lock;
  IDcmEvent* m_wake;
  void* m_thread = nullptr;
  bool m_stop = false;
  std::deque<DcmJob*> m_waiting;
  DcmJob* m_running = nullptr;
  IDcmSocket* m_socket = nullptr;
  DcmJob* m_current = nullptr;  // only the queue's thread reads it
  // The commitment job whose event report the served association carries,
  // and that report; only the queue's thread touches them.
  DcmJob* m_reportJob = nullptr;
  std::unique_ptr<DcmDataset> m_report;
};

DcmGuardedSocket::~DcmGuardedSocket() {
  m_queue->ForgetSocket(this);
  DcmPALFactory()->ReleaseSocket(m_inner);
}

void DcmJobQueue::Guard(DcmULService& service) {
  DCM_ASSOC_PARAM& a = service.AssocParam();
  if (!a.socket) return;
  a.socket = new DcmGuardedSocket(a.socket, this);
  Locked l(m_lock);
  m_socket = a.socket;
}

bool DcmJobQueue::IsStopping() {
  Locked l(m_lock);
  return m_stop;
}

const DcmStatus& DcmJobQueue::Notify(DcmULService* service) {
  DcmJob* job = m_current;
  if (!job) return DCM_NORMAL;
  // A cancelled exchange ends here, and the association is aborted.
  if (job->IsCancelRequested() || IsStopping()) return DCM_ERR_USER_REJECTION;
  if (m_kind == SCP) {
    auto* scp = static_cast<DcmSCP*>(service);
    // C-STORE requests go into the running storage provider's folder; none
    // running, the library refuses them.
    if (scp->GetNotifyKind() == 0 && scp->GetCommandField() == 0x0001)
      scp->SetStorePath(m_framework->GetStorageProviderPath().c_str());
    if (scp->GetNotifyKind() == 0 && scp->GetCommandField() == 0x0100) return TakeReport(*scp);
    if (scp->GetNotifyKind() == 1 && scp->GetReceivedInfo()) m_framework->AnnounceReceived(*scp->GetReceivedInfo());
    return DCM_NORMAL;
  }
  if (m_kind == SCP) return DCM_NORMAL;
  if (m_kind == STORAGE) job->SetProgress(static_cast<DcmStorageSCU*>(service)->GetProgress());
  if (job->Config().m_serviceType == WorklistSCP) {
    if (const DcmDataset* match = static_cast<DcmWorkListSCU*>(service)->GetResultDataset())
      job->AnnounceResult(*match);
    // A listener may have cancelled the query on this answer.
    if (job->IsCancelRequested()) return DCM_ERR_USER_REJECTION;
  }
  if (job->Config().m_serviceType == QueryRetrieveSCP) {
    const DcmDataset* answer = nullptr;
    if (auto* find = dynamic_cast<DcmQuerySCU*>(service)) answer = find->GetResultDataset();
    else if (auto* move = dynamic_cast<DcmRetrieveSCU*>(service)) answer = move->GetResultDataset();
    if (answer) job->AnnounceResult(*answer);
    if (job->IsCancelRequested()) return DCM_ERR_USER_REJECTION;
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
const DcmStatus& DcmJobQueue::TakeReport(DcmSCP& scp) {
  if (m_reportJob) {
    if (!m_reportJob->CommitmentState().request.Matches(scp)) return DCM_ERR_USER_REJECTION;
  } else {
    m_reportJob = m_framework->ClaimReport(scp);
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

const DcmStatus& DcmJobQueue::RunSCU(DcmJob& job, DcmSCU& scu, std::initializer_list<const char*> abstractSyntaxes,
                                     std::vector<uint8_t>& buffer) {
  DcmConfigParam& cfg = job.Config();
  buffer.resize(std::max<uint32_t>(m_framework->GetPduBufferSize(), cfg.m_local.maxPDU + 128));
  scu.SetPDUBuffer(buffer.data(), static_cast<uint32_t>(buffer.size()));
  scu.SetConfig(&cfg);
  const DcmStatus* s = &scu.InitAssocParam(&cfg);
  if (s->IsError()) return *s;
  for (const char* a : abstractSyntaxes) scu.AddPresentationContexts(a);
  scu.SetProgressNotify(this);
  s = &scu.Associate();
  if (s->IsGood()) Guard(scu);
  return *s;
}

const DcmStatus& DcmJobQueue::Process(DcmJob& job) {
  m_current = &job;
  DcmConfigParam& cfg = job.Config();
  const DcmStatus* s = &DCM_ERR_ILLEGAL_PARAMETER;
  std::vector<uint8_t> buffer;
  if (m_kind == SCP) {
    s = &ServeConnection(job);
  } else if (m_framework->HasServiceProxyMaker()) {
    std::unique_ptr<DcmServiceProxy> proxy = m_framework->MakeServiceProxy(cfg.m_serviceType);
    if (proxy) s = &proxy->DcmSCUProc(job);
  } else if (cfg.m_serviceType == VerifySCP) {
    DcmVerifySCU scu;
    s = &RunSCU(job, scu, {kVerificationClass}, buffer);
    if (s->IsGood()) {
      s = &scu.DIMSE_echoUser();
      if (s->IsGood()) s = &scu.Release();
      else scu.Abort();
    }
  } else if (cfg.m_serviceType == WorklistSCP) {
    const DcmDataset* keys = job.GetTransaction() ? job.GetTransaction()->GetQueryKeys() : nullptr;
    if (keys) {
      // The identifier asks for every attribute the registration takes; the
      // keys only give values to the ones that restrict the matches.
      DcmWorklistAttribute attribute;
      attribute.SetDataset(new DcmDataset(*keys));
      std::unique_ptr<DcmDataset> identifier(DcmWorkListAttrProcessor().BuildIdentifier(attribute));
      DcmWorkListSCU scu;
      s = &RunSCU(job, scu, {DcmWorkListSCU::kSOPClass}, buffer);
      if (s->IsGood()) {
        s = &scu.ProcessWorkList(*identifier);
        if (s->IsGood() && !job.IsCancelRequested()) s = &scu.Release();
        else scu.Abort();
      }
    }
  } else if (cfg.m_serviceType == QueryRetrieveSCP) {
    const DcmDataset* keys = job.GetTransaction() ? job.GetTransaction()->GetQueryKeys() : nullptr;
    if (keys) {
      DcmDataset identifier(*keys);
      if (identifier.FindElement(0x0000, 0x0600)) {
        DcmRetrieveSCU scu;
        scu.SetResponseWait(static_cast<int32_t>(cfg.m_responseWaitSlice));
        s = &RunSCU(job, scu, {scu.GetSOPClass().c_str()}, buffer);
        if (s->IsGood()) {
          s = &scu.ProcessRetrieve(identifier);
          if (s->IsGood() && !job.IsCancelRequested()) s = &scu.Release();
          else scu.Abort();
        }
      } else {
        DcmQuerySCU scu;
        s = &RunSCU(job, scu, {scu.GetSOPClass().c_str()}, buffer);
        if (s->IsGood()) {
          s = &scu.ProcessQueryInfo(identifier);
          if (s->IsGood() && !job.IsCancelRequested()) s = &scu.Release();
          else scu.Abort();
        }
      }
    }
  } else if (cfg.m_serviceType == StorageCommitmentSCP) {
    DcmShareData* images = job.GetTransaction() ? job.GetTransaction()->GetShareData() : nullptr;
    DcmDataset request;
    if (images && MakeCommitmentRequest(*images, request)) {
      DcmStorageCommitmentSCU scu;
      s = &RunSCU(job, scu, {DcmStorageCommitmentSCU::kSOPClass}, buffer);
      if (s->IsGood()) {
        s = &scu.DIMSE_storageCommitUser(request);
        if (s->IsGood() && !job.IsCancelRequested()) s = &scu.Release();
        else scu.Abort();
      }
    }
  } else if (cfg.m_serviceType == MediaStorageSCP) {
    s = &DcmMediaStorage::Run(job, std::string(m_framework->GetMediaTempPath()) + "\\" + job.GetJobID().c_str());
  } else if (cfg.m_serviceType == StorageSCP) {
    DcmShareData* images = job.GetTransaction() ? job.GetTransaction()->GetShareData() : nullptr;
    auto& storage = static_cast<DcmStorageConfigParam&>(cfg);
    const char* ts = DcmStorageConfigParam::TransferSyntaxOfCompression(storage.m_compression);
    if (images && ts) {
      DcmStorageSCU scu;
      TmpFileShareParam pixel;
      pixel.compression = storage.m_compression;
      pixel.colortype = storage.m_colourConversion;
      pixel.resize.resize = storage.m_cropEnabled;
      pixel.resize.x = storage.m_cropX;
      pixel.resize.y = storage.m_cropY;
      pixel.resize.width = storage.m_cropColumns;
      pixel.resize.height = storage.m_cropRows;
      scu.SetPixelParams(pixel);
      scu.SetAllowMultiFrame(storage.m_allowMultiFrame != 0);
      scu.SetEnableStructuredReport(storage.m_enableSR != 0);
      scu.SetResponseTimeout(static_cast<int32_t>(cfg.m_responseWaitSlice));
      cfg.m_transferSyntaxes = {ts};
      cfg.m_defaultTransferSyntax = ts;
      s = &RunSCU(job, scu, {kStoredClasses[0], kStoredClasses[1], kStoredClasses[2], kStoredClasses[3]}, buffer);
      if (s->IsGood()) {
        s = &scu.ProcessStorage(*images, ts);
        if (s->IsGood() && !job.IsCancelRequested()) s = &scu.Release();
        else scu.Abort();
      }
    }
  }
  m_current = nullptr;
  return *s;
}

const DcmStatus& DcmJobQueue::ServeConnection(DcmJob& job) {
  auto& cfg = static_cast<DcmConnectConfigParam&>(job.Config());
  if (!cfg.m_socket) return DCM_ERR_ILLEGAL_PARAMETER;
  IDcmSocket* socket = cfg.m_socket;
  // From here the protocol layer owns the connection.
  cfg.m_socket = nullptr;
  std::vector<uint8_t> buffer(cfg.m_local.maxPDU + 128);
  const DcmStatus* s;
  {
    DcmSCP scp;
    scp.SetPDUBuffer(buffer.data(), static_cast<uint32_t>(buffer.size()));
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

// ---------------------------------------------------------------- DcmTransaction

DcmTransaction::DcmTransaction(DcmFrameworkManager* framework, uint32_t pduSize)
    : m_id(DcmID::New()), m_framework(framework), m_pduSize(pduSize),
      m_lock(DcmPALFactory()->CreateCriticalSection()) {}

DcmTransaction::~DcmTransaction() {
  m_jobs.clear();
  if (m_images) m_images->Release();
  DcmPALFactory()->ReleaseCriticalSection(m_lock);
}

std::unique_ptr<DcmConfigParam> DcmTransaction::MakeLocalJobConfig() const {
  std::unique_ptr<DcmConfigParam> cfg;
  if (m_local.service.serviceType == IncomingAssociation) {
    auto c = std::make_unique<DcmConnectConfigParam>();
    c->m_socket = m_local.service.connection;
    cfg = std::move(c);
    CopyText(cfg->m_serviceName, sizeof(cfg->m_serviceName), "Incoming Association");
  } else {
    auto c = std::make_unique<DcmStorageConfigParam>();
    c->m_storePath = m_local.service.storageFolder;
    cfg = std::move(c);
    CopyText(cfg->m_serviceName, sizeof(cfg->m_serviceName),
             m_local.service.serviceType == StorageSCP ? "Storage Provider" : "Verification Provider");
  }
  cfg->UseAllTransferSyntaxes();
  cfg->m_local = m_local.associate;
  cfg->m_local.maxPDU = std::clamp<uint32_t>(m_local.associate.maxPDU, 0x1000, m_pduSize - 128);
  cfg->m_remote.maxPDU = cfg->m_local.maxPDU;
  cfg->m_serviceKind = m_local.service.serviceType;
  cfg->m_serviceType = NoService;
  // The acceptor keeps the library's checks: the called AE title is ours.
  cfg->m_checkCalledAETitle = true;
  return cfg;
}

std::unique_ptr<DcmConfigParam> DcmTransaction::MakeRemoteJobConfig(const DcmRemoteConfig& remote) const {
  std::unique_ptr<DcmConfigParam> cfg;
  if (remote.service.serviceType == StorageSCP) {
    auto c = std::make_unique<DcmStorageConfigParam>(remote.service.compression);
    c->m_allowMultiFrame = remote.service.allowMultiFrame ? 1 : 0;
    c->m_enableSR = remote.service.structuredReporting ? 1 : 0;
    c->m_colourConversion = remote.service.colorType;
    c->m_cropEnabled = remote.service.resize.resize;
    c->m_cropX = remote.service.resize.x;
    c->m_cropY = remote.service.resize.y;
    c->m_cropColumns = remote.service.resize.width;
    c->m_cropRows = remote.service.resize.height;
    cfg = std::move(c);
  } else if (remote.service.serviceType == MediaStorageSCP) {
    cfg = std::make_unique<DcmMediaStorageConfigParam>(remote.service.media);
  } else {
    cfg = std::make_unique<DcmConfigParam>();
  }
  cfg->m_local = m_local.associate;
  cfg->m_remote = remote.associate;
  const uint32_t limit = m_pduSize - 128;
  cfg->m_local.maxPDU = std::clamp<uint32_t>(m_local.associate.maxPDU, 0x1000, limit);
  cfg->m_remote.maxPDU = std::clamp<uint32_t>(remote.associate.maxPDU, 0x1000, limit);
  CopyText(cfg->m_serviceName, sizeof(cfg->m_serviceName), remote.service.serviceName);
  cfg->m_serviceType = remote.service.serviceType;
  cfg->m_serviceKind = NoService;
  cfg->m_timeout = static_cast<uint32_t>(std::max(remote.service.timeoutSeconds, 1));
  cfg->m_responseWaitSlice = static_cast<uint32_t>(std::max(remote.service.fourthTiming, 1));
  return cfg;
}

bool DcmTransaction::Commit(DcmShareData* images) {
  std::vector<DcmJob*> made;
  {
    Locked l(m_lock);
    if (m_images) m_images->Release();
    m_images = nullptr;
    if (images && images->AddRef()) m_images = images;
    else delete images;
    if (!m_remotes.empty()) {
      for (const DcmRemoteConfig& r : m_remotes) {
        m_jobs.push_back(std::make_unique<DcmJob>(this, MakeRemoteJobConfig(r)));
        made.push_back(m_jobs.back().get());
      }
    } else {
      m_jobs.push_back(std::make_unique<DcmJob>(this, MakeLocalJobConfig()));
      made.push_back(m_jobs.back().get());
    }
    for (DcmJob* j : made) j->HoldShareData(m_images);
  }
  for (DcmJob* j : made) m_framework->Post(MSG_NEW_JOB, j);
  return !made.empty();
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
  m_pipe = std::make_unique<DcmPipe>();
  m_appData = new DcmAppDataManager();
  m_transactionData = std::make_unique<DcmTransactionProxy>();
  m_queues.push_back(std::make_unique<DcmJobQueue>(this, DcmJobQueue::SCU));
  m_queues.push_back(std::make_unique<DcmJobQueue>(this, DcmJobQueue::STORAGE));
  m_queues.push_back(std::make_unique<DcmJobQueue>(this, DcmJobQueue::SCP));
  if (m_mode == 0) {
    m_threadEnd = DcmPALFactory()->CreateEvent();
    m_threadEnd->Create(true, false);
    m_threadEnd->Reset();
    IDcmThread* t = DcmPALFactory()->CreateThread();
    m_thread = t->Create(&DcmFrameworkManager::MessageThread, this, nullptr, 0, 0);
    DcmPALFactory()->ReleaseThread(t);
  } else {
    m_pipe->SetDirectHandler(&DcmFrameworkManager::HandleDirect, this);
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
  for (auto& q : m_queues) q->Stop();
  if (m_thread) {
    Post(MSG_END_THREAD, nullptr);
    m_threadEnd->Wait(0xFFFFFFFFu);
    m_threadEnd->Close();
    DcmPALFactory()->ReleaseEvent(m_threadEnd);
    m_threadEnd = nullptr;
    IDcmThread* t = DcmPALFactory()->CreateThread();
    t->Close(m_thread);
    DcmPALFactory()->ReleaseThread(t);
    m_thread = nullptr;
  }
  m_queues.clear();
  // Connections of jobs that never ran go with their transactions.
  while (!m_transactions.empty()) DeleteTransaction(m_transactions.back().get());
  // Trees still being built go with their temporary pixel files.
  m_transactionData.reset();
  delete m_appData;
  m_appData = nullptr;
  m_pipe.reset();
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
  for (;;) {
    DcmMessage msg = m->m_pipe->ReceiveMessage();
    if (msg.id == MSG_END_THREAD) break;
    m->Handle(msg);
  }
  m->m_threadEnd->Set();
  return 0;
}

void DcmFrameworkManager::HandleDirect(void* self, const DcmMessage& m) {
  static_cast<DcmFrameworkManager*>(self)->Handle(m);
}

void DcmFrameworkManager::Post(int32_t id, void* payload) {
  DcmMessage m;
  m.id = id;
  m.payload = payload;
  m_pipe->SendMessage(m);
}

DcmJobQueue* DcmFrameworkManager::QueueOf(DcmJob* job) {
  const DcmConfigParam& c = job->Config();
  DcmJobQueue::Kind kind;
  if (c.m_serviceKind == IncomingAssociation) kind = DcmJobQueue::SCP;
  else if (c.m_serviceType == StorageSCP || c.m_serviceType == MediaStorageSCP) kind = DcmJobQueue::STORAGE;
  else if (c.m_serviceType == VerifySCP || c.m_serviceType == StorageCommitmentSCP || c.m_serviceType == WorklistSCP ||
           c.m_serviceType == QueryRetrieveSCP)
    kind = DcmJobQueue::SCU;
  else return nullptr;
  for (auto& q : m_queues)
    if (q->GetKind() == kind) return q.get();
  return nullptr;
}

void DcmFrameworkManager::Handle(const DcmMessage& msg) {
  Locked l(m_lock);
  if (msg.id == MSG_DELETE_TRANSACTION) {
    auto* id = static_cast<DcmID*>(msg.payload);
    if (DcmTransaction* t = FindTransaction(*id)) DeleteTransaction(t);
    delete id;
    return;
  }
  // A job of a transaction deleted meanwhile is known by its address only.
  auto* job = static_cast<DcmJob*>(msg.payload);
  if (!IsLiveJob(job)) return;
  if (msg.id == MSG_RETRY) {
    Retry(job);
  } else if (IsCommitmentJob(job) && msg.id != MSG_NEW_JOB) {
    HandleCommitment(job, msg.id);
  } else {
    switch (msg.id) {
      case MSG_NEW_JOB: {
        // A job is listed from its making on, so a cancel can come before
        // its commit: it stays cancelled and never runs.
        if (job->GetState() == JobCancelled) break;
        const int32_t local = job->Config().m_serviceKind;
        if (local == VerifySCP || local == StorageSCP) {
          // A provider waits for peers: parked until its transaction goes.
          job->SetState(JobPaused);
        } else if (DcmJobQueue* q = QueueOf(job)) {
          job->SetState(JobWaiting);
          // Storage and commitment run on different queues: a commitment
          // sent with its stores waits for them, or it would name instances
          // the server has not yet received.
          if (IsCommitmentJob(job) && StoresPending(job->GetTransaction())) job->CommitmentState().afterStores = true;
          else q->Push(job);
        } else {
          job->SetState(JobFailed);
        }
        break;
      }
      case MSG_CANCEL:
        if (job->GetState() == JobWaiting || job->GetState() == JobIdle) {
          DcmJobQueue* q = QueueOf(job);
          // A job its queue has already taken, but not yet claimed, runs:
          // it ends when its processor lets go of it, never before.
          if (q && !q->Remove(job) && job->GetState() == JobWaiting) job->SetState(JobCancelling);
          else job->SetState(JobCancelled);
        } else if (job->GetState() == JobRunning) {
          job->SetState(JobCancelling);
          if (DcmJobQueue* q = QueueOf(job)) q->InterruptIfRunning(job);
        } else if (job->GetState() == JobPaused && job->Config().m_serviceKind != NoService) {
          job->SetState(JobCancelled);
        } else if (job->GetState() == JobSucceeded || job->GetState() == JobFailed) {
          // A finished job is ended by a cancel: its last report tells the
          // application that nothing more will come of it.
          job->SetState(JobCancelled);
        }
        break;
      case MSG_CLAIMED:
        if (job->GetState() == JobWaiting) job->SetState(JobRunning);
        break;
      case MSG_SUCCEEDED: job->SetState(JobSucceeded); break;
      case MSG_FAILED: job->SetState(JobFailed); break;
      case MSG_CANCELLED: job->SetState(JobCancelled); break;
      default: DCM_ASSERT(false); break;
    }
  }
  DcmTransaction* t = job->GetTransaction();
  if (t && IsFinalJobState(job->GetState()) && job->Config().m_serviceType == StorageSCP) QueueCommitmentsAfterStores(t);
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
    if (DcmJobQueue* q = QueueOf(j)) q->Push(j);
  }
}

void DcmFrameworkManager::Retry(DcmJob* job) {
  // Only a job that failed runs again; one still held, running, parked as a
  // provider or finished well is left as it is.
  const DcmJob::Commitment& c = job->CommitmentState();
  if (job->GetState() != JobFailed || c.requesting || c.reporting) return;
  // A released transaction only waits for its jobs to end.
  if (job->GetTransaction() && job->GetTransaction()->IsReleased()) return;
  DcmJobQueue* q = QueueOf(job);
  if (!q) return;
  DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_TRACE, "Retry, job id: %s\n", job->GetJobID().c_str());
  job->ClearResult();
  job->SetState(JobWaiting);
  q->Remove(job);
  q->Push(job);
}

void DcmFrameworkManager::HandleCommitment(DcmJob* job, int32_t message) {
  DcmJob::Commitment& c = job->CommitmentState();
  const int32_t state = job->GetState();
  switch (message) {
    case MSG_CLAIMED:
      if (state == JobWaiting) {
        c.requesting = true;
        job->SetState(JobRunning);
      } else if (state == JobPaused && c.reporting) {
        job->SetState(JobRunning);
      }
      break;
    case MSG_CHANGE_TYPE:
      c.requesting = false;
      if (state == JobCancelling) {
        c.awaited = false;
        if (c.pendingFinal < 0) c.pendingFinal = JobCancelled;
      } else if (!c.reporting && c.pendingFinal < 0) {
        // Parked until its report comes or it is cancelled.
        job->Config().m_serviceKind = StorageCommitmentSCU;
        job->SetState(JobPaused);
      }
      break;
    case MSG_FAILED:
    case MSG_CANCELLED:
      // Only the requesting processor ends a commitment job with these.
      c.requesting = false;
      c.awaited = false;
      if (c.pendingFinal < 0) c.pendingFinal = message == MSG_FAILED ? JobFailed : JobCancelled;
      break;
    case MSG_REPORT_ENDED:
      c.reporting = false;
      if (state == JobCancelling) c.pendingFinal = JobCancelled;
      else if (c.pendingFinal < 0 || c.pendingFinal == JobFailed) c.pendingFinal = c.reportOutcome;
      break;
    case MSG_CANCEL:
      if (state == JobWaiting) {
        if (DcmJobQueue* q = QueueOf(job)) q->Remove(job);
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

DcmJob* DcmFrameworkManager::ClaimReport(const DcmSCP& scp) {
  Locked l(m_lock);
  for (auto& t : m_transactions)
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

std::unique_ptr<DcmDataset> DcmFrameworkManager::GetJobReport(const DcmID& jobId) {
  if (!m_initialized) return nullptr;
  Locked l(m_lock);
  DcmJob* j = FindJob(jobId);
  if (!j || !j->CommitmentState().report) return nullptr;
  return std::unique_ptr<DcmDataset>(j->CommitmentState().report->CloneAsDataset());
}

bool DcmFrameworkManager::IsLiveJob(const DcmJob* job) {
  for (auto& t : m_transactions)
    for (DcmJob* j : t->Jobs())
      if (j == job) return true;
  return false;
}

void DcmFrameworkManager::DeleteTransaction(DcmTransaction* t) {
  // The connections the transaction's jobs served go with it.
  for (DcmJob* j : t->Jobs())
    if (j->Config().m_serviceKind == IncomingAssociation) {
      auto& c = static_cast<DcmConnectConfigParam&>(j->Config());
      if (c.m_socket) DcmPALFactory()->ReleaseSocket(c.m_socket);
      c.m_socket = nullptr;
    }
  m_transactions.erase(std::remove_if(m_transactions.begin(), m_transactions.end(),
                                      [t](const std::unique_ptr<DcmTransaction>& p) { return p.get() == t; }),
                       m_transactions.end());
}

DcmTransaction* DcmFrameworkManager::FindTransaction(const DcmID& id) {
  for (auto& t : m_transactions)
    if (t->GetID() == id) return t.get();
  return nullptr;
}

DcmJob* DcmFrameworkManager::FindJob(const DcmID& id) {
  for (auto& t : m_transactions)
    for (DcmJob* j : t->Jobs())
      if (j->GetJobID() == id) return j;
  return nullptr;
}

DcmID DcmFrameworkManager::CreateTransaction(DcmID& id) {
  if (!m_initialized) {
    id.Clear();
    return id;
  }
  Locked l(m_lock);
  m_transactions.push_back(std::make_unique<DcmTransaction>(this, m_pduSize));
  id = m_transactions.back()->GetID();
  return id;
}

bool DcmFrameworkManager::SetLocalConfig(const DcmID& id, const DcmLocalConfig& c) {
  if (!m_initialized) return false;
  Locked l(m_lock);
  DcmTransaction* t = FindTransaction(id);
  if (!t || t->IsReleased()) return false;
  t->SetLocalConfig(c);
  return true;
}

bool DcmFrameworkManager::AddRemoteConfig(const DcmID& id, const DcmRemoteConfig& c) {
  if (!m_initialized) return false;
  Locked l(m_lock);
  DcmTransaction* t = FindTransaction(id);
  if (!t || t->IsReleased()) return false;
  t->AddRemoteConfig(c);
  return true;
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
  if (!tree) return false;
  if (query) {
    DcmDataset* keys = TreeKeys(*tree);
    DeleteAppTree(tree);
    return CommitQuery(id, keys);
  }
  // The files the tree names or its own image nodes; a tree with neither
  // has no images: what needs none (an echo) runs, a store of nothing fails.
  DcmShareData* images = DcmShareDataBuilder::GetInstance().CreateShareData(tree);
  DeleteAppTree(tree);
  return Commit(id, images);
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

bool DcmFrameworkManager::Exists(const DcmID& id) {
  if (!m_initialized) return false;
  Locked l(m_lock);
  DcmTransaction* t = FindTransaction(id);
  return t && !t->IsReleased();
}

bool DcmFrameworkManager::ReleaseTransaction(const DcmID& id) {
  if (!m_initialized) return false;
  Locked l(m_lock);
  DcmTransaction* t = FindTransaction(id);
  if (!t || t->IsReleased()) return false;
  t->MarkReleased();
  t->ClearNotify();
  // Its unfinished jobs are cancelled; it goes once they all are final. In
  // serial mode a cancel is handled at once and may end the transaction.
  std::vector<DcmJob*> cancels;
  for (DcmJob* j : t->Jobs())
    if (!IsFinalJobState(j->GetState()) || j->GetState() == JobPaused) cancels.push_back(j);
  for (DcmJob* j : cancels) Post(MSG_CANCEL, j);
  t = FindTransaction(id);
  if (!t) return true;
  if (t->AllJobsFinal()) {
    for (DcmJob* j : t->Jobs())
      if (j->GetState() == JobPaused) return true;  // the cancels above end it
    Post(MSG_DELETE_TRANSACTION, new DcmID(id));
  }
  return true;
}

bool DcmFrameworkManager::RegisterNotify(const DcmID& id, int32_t interest, DcmInfoNotify* n) {
  if (!m_initialized || !n) return false;
  Locked l(m_lock);
  DcmTransaction* t = FindTransaction(id);
  if (!t) return false;
  t->RegisterNotify(n, interest);
  return true;
}

bool DcmFrameworkManager::UnregisterNotify(const DcmID& id, DcmInfoNotify* n) {
  if (!m_initialized || !n) return false;
  Locked l(m_lock);
  DcmTransaction* t = FindTransaction(id);
  return t && t->UnregisterNotify(n);
}

bool DcmFrameworkManager::CancelJob(const DcmID& jobId) {
  if (!m_initialized) return false;
  Locked l(m_lock);
  DcmJob* j = FindJob(jobId);
  if (!j) return false;
  Post(MSG_CANCEL, j);
  return true;
}

bool DcmFrameworkManager::RetryJob(const DcmID& jobId) {
  if (!m_initialized) return false;
  Locked l(m_lock);
  DcmJob* j = FindJob(jobId);
  if (!j) return false;
  Post(MSG_RETRY, j);
  return true;
}

std::vector<DcmJobInfo> DcmFrameworkManager::GetAllJobInfo() {
  std::vector<DcmJobInfo> out;
  if (!m_initialized) return out;
  Locked l(m_lock);
  for (auto& t : m_transactions)
    for (DcmJob* j : t->Jobs()) {
      out.emplace_back();
      j->FillJobInfo(out.back());
    }
  return out;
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
  if (!m_initialized) return false;
  Locked l(m_lock);
  DcmJob* j = FindJob(jobId);
  if (!j) return false;
  j->FillJobInfo(out);
  return true;
}

std::string DcmFrameworkManager::GetStorageProviderPath() {
  Locked l(m_lock);
  for (auto& t : m_transactions) {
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
  for (auto& t : m_transactions) {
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
  for (auto& t : m_transactions)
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
IDcmJobCtrl* DcmInterfaceFactory::GetJobCtrl() { return Running(); }
IDcmJobQuery* DcmInterfaceFactory::GetJobQuery() { return Running(); }
