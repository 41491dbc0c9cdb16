
#include "zivudid/component/imaging/cine/HCinSaveTool.h"

#include "src/kernel/HInputQueues.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/cine/HAsyncCineSaveCtrl.h"
#include "zivudid/framework/arch/HMsgManager.h"

namespace {
namespace tool {
constexpr uint16_t kQueryOp = 9;
constexpr int32_t kVolumeMode = 0x7000;
}  // namespace tool
}  // namespace

HCinSaveTool::HCinSaveTool(HObject* parent) : HObject(parent, kObjectId) {}

HCinSaveTool::~HCinSaveTool() {
  if (m_busy) UnsubscribeMail(kSaveDone, ANY_SENDER);
}

void HCinSaveTool::OnMail(HMessage& record) {
  if (record.mailId != kSaveDone) {
    HObject::OnMail(record);
    return;
  }
  m_ended = 1;
  m_result = record.data != 0 ? 1 : 0;
}

bool HCinSaveTool::Save(const char* path, int32_t fileType, int32_t liveKind) {
  if (m_busy) return false;
  // A save that fails at once (nothing to save, no folder) reports its end
  // while the request is still being answered: the tool listens before it
  // asks, so that no end goes by unheard and the wait never outlives it.
  m_busy = 1;
  m_ended = 0;
  m_result = 0;
  SubscribeMail(kSaveDone, ANY_SENDER);
  const bool saved = Request(path, fileType, liveKind);
  UnsubscribeMail(kSaveDone, ANY_SENDER);
  m_busy = 0;
  return saved;
}

bool HCinSaveTool::Request(const char* path, int32_t fileType, int32_t liveKind) {
  const auto data = reinterpret_cast<intptr_t>(path);
  // In the volume display with its cine shown, a single frame is saved as
  // a frozen cine too.
  const bool volumeCine =
      SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_CODE, 0, 0) == tool::kVolumeMode &&
      SendMail(VolumeRenderMail::kRenderTransmitterId, VolumeRenderMail::kCaptureModeMail, tool::kQueryOp, 0) ==
          VolumeRenderMail::kFreehandCapture;
  if (fileType != kSingleFrame && fileType != kMultiFrame) return false;
  if (!volumeCine && fileType == kSingleFrame)
    return SendMail(HAsyncCineSaveCtrl::kObjectId, HAsyncCineSaveCtrl::kSaveImage, 0, data) != 0;
  const bool frozen = SendMail(IMAGING_SYSTEM_ID, MAIL_IMAGING_STOPPED, 0, 0) != 0;
  if (frozen || liveKind == 0) {
    const intptr_t answer = SendMail(HAsyncCineSaveCtrl::kObjectId, HAsyncCineSaveCtrl::kSaveFrozenCine, 0, data);
    if (answer == 1) return true;
    if (answer != 2) return false;
  } else if (liveKind == 1 || liveKind == 2) {
    const int32_t mail = liveKind == 1 ? HAsyncCineSaveCtrl::kSaveLastCine : HAsyncCineSaveCtrl::kSaveFutureCine;
    if (SendMail(HAsyncCineSaveCtrl::kObjectId, mail, 0, data) == 0) return false;
  } else {
    return false;
  }
  return WaitForSaveDone();
}

namespace {

// Without the program's loop, what other threads (the save thread's
// reports) queue for the application thread is waited for here, for as
// long as a save may take to report.
bool TakeOtherThreadsMail(HMessage& record) {
  constexpr int32_t kPatienceTicks = 3000;
  KernelMsgQueue* queue = GetAppMsgQueue();
  uint32_t length = 0;
  return queue && KernelReceiveMsg(queue, &record, sizeof record, &length, kPatienceTicks) == 0 &&
         length == sizeof record;
}

}  // namespace

bool HCinSaveTool::WaitForSaveDone() {
  HMsgManager* loop = HMsgManager::Instance();
  while (!m_ended && !HMsgManager::IsQuitting()) {
    HMessage record;
    if (loop) {
      if (loop->ServiceInterruptsAndTimers() || !loop->GetMessage(record)) continue;
    } else if (!PopMail(record) && !TakeOtherThreadsMail(record)) {
      // Without the program's loop nothing else can deliver the end.
      break;
    }
    if (record.mailId == kFinishRecording) {
      SendMail(HAsyncCineSaveCtrl::kObjectId, HAsyncCineSaveCtrl::kSaveFrozenCine, 0, 0);
      continue;
    }
    if (record.mailId == kDropped) continue;
    if (record.mailId == kSaveDone && record.receiver == MAIL_PUBLISH) {
      m_ended = 1;
      m_result = record.data != 0 ? 1 : 0;
      break;
    }
    // The end may reach this tool's own handler during the dispatch.
    if (loop)
      loop->DispatchMessage(record);
    else if (record.receiver == MAIL_PUBLISH)
      PublishMail(record.mailId, record.param, record.data);
    else
      SendMail(static_cast<int32_t>(record.receiver), record.mailId, record.param, record.data);
  }
  return m_ended != 0 && m_result != 0;
}
