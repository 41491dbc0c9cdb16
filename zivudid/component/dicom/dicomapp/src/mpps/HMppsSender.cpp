/*
 * Reports exam events to the configured MPPS servers without blocking the caller. Send builds the
 * whole request on the calling thread, then starts an exchange that works on its own copies.
 * Exchange offers the request to each server and posts one result to the application thread, where
 * OnMail stores the instance UID of a created step. The later set request reads that UID from the
 * record, so it can only be sent once the create's result has been stored there.
 */
#include "zivudid/component/dicom/dicomapp/src/mpps/HMppsSender.h"

#include <cstdio>

#include "zivudid/application/preset/HNetAdapter.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmUID.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmMPPSSCU.h"
#include "zivudid/component/dicom/dicomapp/src/HDcmMng.h"
#include "zivudid/component/dicom/dicomapp/src/HDicomAppToolkit.h"
#include "zivudid/component/dicom/dicomapp/src/mpps/HMppsRequests.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/patient/HPatientVerifiers.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"

using namespace DcmFrmDataStruct;

namespace {

constexpr int32_t kMppsKind = 7;
// The 16384 bytes of the PDU size set in ConfigFor plus 128, so 16512; raise both together.
constexpr uint32_t kPduBuffer = 0x4000 + 128;

// Holds a pointer rather than the object itself, so that DestroyInstance can delete the sender and
// a later GetInstance can make a new one.
HMppsSender*& Instance() {
  static HMppsSender* instance = nullptr;
  return instance;
}

void StoreWithCurrentExam(int32_t seriesIndex, const std::string& uid) {
  HDicomAppToolkit::GetInstance().SetMppsSopInstanceUid(seriesIndex, uid.c_str());
}

std::unique_ptr<DcmConfigParam> ConfigFor(const DcmLocalConfig& local, const DcmRemoteConfig& remote) {
  auto cfg = std::make_unique<DcmConfigParam>();
  cfg->m_local = local.associate;
  cfg->m_remote = remote.associate;
  cfg->m_local.maxPDU = 0x4000;
  cfg->m_remote.maxPDU = 0x4000;
  // A timeout of zero or less is replaced by 15 seconds.
  cfg->m_timeout = static_cast<uint32_t>(remote.service.timeoutSeconds > 0 ? remote.service.timeoutSeconds : 15);
  cfg->m_RemoteServiceType = kMppsKind;
  return cfg;
}

}  // namespace

HMppsSender& HMppsSender::GetInstance() {
  if (!Instance()) Instance() = new HMppsSender();
  return *Instance();
}

void HMppsSender::DestroyInstance() {
  delete Instance();
  Instance() = nullptr;
}

HMppsSender::HMppsSender() : HObject(nullptr, HObject::AutoId{}), m_store(&StoreWithCurrentExam) {
  SubscribeMail(DCM_MAIL_MPPS_RESULT, ANY_SENDER);
}

HMppsSender::~HMppsSender() {
  UnsubscribeMail(DCM_MAIL_MPPS_RESULT, ANY_SENDER);
  // The exchanges run a method of this object, so they must have finished before its members go.
  WaitForExchanges();
}

void HMppsSender::WaitForExchanges() { m_exchanges.JoinAll(); }

// True means that the exchange was started or that the event needs no request, not that a server
// accepted it. False means nothing was sent.
bool HMppsSender::Send(const HPatientRecord& record, HPatientInfoEx& info, int32_t event,
                       const std::vector<HMppsImage>* images) {
  if (event == EXAM_PAUSED || event == EXAM_RESUMED) return true;
  const bool create = event == EXAM_STARTED || event == EXAM_REOPENED;
  if (!create && event != EXAM_ENDED && event != EXAM_CANCELLED) return false;
  std::vector<DcmRemoteConfig> servers;
  HDicomAppToolkit::GetInstance().GetDefaultRemoteConfigs(kMppsKind, servers);
  if (servers.empty()) return false;
  HMppsContext context;
  DcmLocalConfig local;
  HDicomAppToolkit::GetInstance().GetLocalConfig(local);
  context.aeTitle = local.associate.aeTitle;
  context.stationName = HNetAdapterMng::GetInstance().StationName();
  context.stationLocation = HNetAdapterMng::GetInstance().StationLocation();
  context.languageCode = GetValidationLanguage();
  context.nowMs = DateTimeToMs(LocalDateTimeNow());
  auto data = std::make_shared<DcmDataset>();
  HMppsJobResult job;
  job.create = create;
  job.seriesIndex = record.series->TAG_SeriesIndex;
  if (create) {
    const bool startsNow = event == EXAM_REOPENED;
    // Kept for the set request that ends this step, so both describe the exam in the same mode.
    m_mode = MppsModeOf(record, startsNow);
    const std::string stepId = MppsStepId(context.nowMs);
    // A DICOM UID has at most 64 characters, plus the terminator.
    char uid[65] = {};
    if (!DcmUID::GenerateUID(uid) || !uid[0]) return false;
    if (!BuildMppsCreate(record, info, m_mode, startsNow, context, stepId, *data)) return false;
    // Written to the exam only after the request was built, so a failed build leaves the tree
    // without the new step ID.
    info.series.SetString(0x00400253, stepId.c_str(), nullptr, 0);
    data->FindString(0x0008, 0x0005, m_createdSets[job.seriesIndex]);
    job.uid = uid;
    data->PutString(0x0000, 0x1000, uid);
  } else {
    // The step the exam stored, also one created before a restart.
    job.uid = record.series->TAG_MPPSSOPInstanceUID;
    if (job.uid.empty()) return false;
    // A mode of 0 means that this sender has built no create, as after a restart; the mode is then
    // derived from the record as for a new exam.
    const int32_t mode = m_mode != 0 ? m_mode : MppsModeOf(record, false);
    if (const auto created = m_createdSets.find(job.seriesIndex); created != m_createdSets.end()) {
      context.createdSet = created->second;
      m_createdSets.erase(created);  // the step ends with this request
    }
    if (!BuildMppsSet(record, info, mode, event == EXAM_ENDED ? "COMPLETED" : "DISCONTINUED", context, images,
                      *data))
      return false;
    data->PutString(0x0000, 0x1001, job.uid.c_str());
  }
  // Everything is captured by value and the data set is shared by pointer, so the caller may
  // change or drop the record once Send returns.
  m_exchanges.Start("HMppsSender", [this, servers, local, data, job] { Exchange(servers, local, *data, job); });
  return true;
}

// The loop does not stop at the first success: every server is offered the request, a failed
// connection just moves on to the next, and one acceptance is enough for the job to succeed.
void HMppsSender::Exchange(const std::vector<DcmRemoteConfig>& servers, const DcmLocalConfig& local,
                           const DcmDataset& data, HMppsJobResult job) {
  bool succeeded = false;
  for (const DcmRemoteConfig& server : servers) {
    // Declared before the SCU that is given its raw pointer, so it is destroyed after it.
    std::unique_ptr<DcmConfigParam> cfg = ConfigFor(local, server);
    DcmMPPSSCU scu;
    scu.UseOwnPDUBuffer(kPduBuffer);
    scu.SetConfig(cfg.get());
    if (!(scu.InitAssocParam(cfg.get()) == DCM_NORMAL)) continue;
    scu.AddPresentationContexts(DcmMPPSSCU::kSOPClass);
    if (!(scu.Associate() == DCM_NORMAL)) continue;
    // Each server gets the request as it was built.
    DcmDataset request(data);
    const DcmStatus& s = job.create ? scu.DIMSE_MPPSCreateUser(request) : scu.DIMSE_MPPSSetUser(request);
    if (s == DCM_NORMAL) {
      succeeded = true;
      std::string answered;
      // A server may answer a create with an instance UID of its own, which then replaces the
      // generated one in the result.
      if (job.create && scu.GetResultDataset() && scu.GetResultDataset()->FindString(0x0000, 0x1000, answered) &&
          !answered.empty())
        job.uid = answered;
    }
    scu.Release();
  }
  job.succeeded = succeeded;
  auto* result = new HMppsJobResult(job);
  // A posted result belongs to OnMail; if posting fails, nobody else will free it.
  if (!PostToAppThread(DCM_MAIL_MPPS_RESULT, kMppsKind, reinterpret_cast<intptr_t>(result))) delete result;
}

void HMppsSender::OnMail(HMessage& record) {
  if (record.mailId != DCM_MAIL_MPPS_RESULT || record.param != kMppsKind) return;
  // Takes ownership before any further check, so the result of a failed or a set request is freed
  // as well.
  std::unique_ptr<HMppsJobResult> result(reinterpret_cast<HMppsJobResult*>(record.data));
  if (!result) return;
  // Only a step the server took is the exam's.
  if (result->create && result->succeeded && m_store) m_store(result->seriesIndex, result->uid);
}
