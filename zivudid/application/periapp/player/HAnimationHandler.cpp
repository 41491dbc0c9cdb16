/*
 * Carries out the clip requests that reach this object as mail: load, save and end of review. A
 * load request replaces the current player with a new one that reports to the sender, and the end
 * of a review deletes it. A save request runs capture, AVI writer and exporter one after another
 * inside the call, so the sender gets its result when the file is finished or refused. The object
 * also lends its AVI reader to the picture factory for as long as it lives.
 */
#include "zivudid/application/periapp/player/HAnimationHandler.h"

#include "zivudid/application/periapp/media/HAnimationPlayer.h"
#include "zivudid/application/periapp/player/HCineExport.h"
#include "zivudid/application/periapp/player/HFileManager.h"
#include "zivudid/application/periapp/player/HMediaPlayers.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/cine/HCinePlayerCtrl.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/pictures/HImageFactories.h"
#include "zivudid/framework/commontool/tasks/HFileUtilDialogs.h"
#include "zivudid/peripheral/file/HFileUtil.h"

namespace {
constexpr char kPartSuffix[] = ".PART";

// The cinema reviews a recording of its own (the rendered volume's
// rotation), which stands still while the scan runs: it is saved as a
// frozen cine is.
bool CinemaReviewsARecording() {
  // With no cinema control registered, or one without a player, the answer is false and the frozen
  // state alone decides.
  const auto* cinema = dynamic_cast<const HCinePlayerCtrl*>(FindObjectById(HCinePlayerCtrl::kObjectId));
  const HCinePlayer* player = cinema ? cinema->GetPlayer() : nullptr;
  return player && player->IsRecordedClip();
}
}  // namespace

HAnimationHandler::HAnimationHandler(HObject* parent) : HObject(parent, kId) {
  HAviImageFactory::SetClipReader(&ReadAviFirstFrame);
  SubscribeMail(HUltraPlayer::kReviewEnded, ANY_SENDER);
}

// The reader hook is static, shared by the whole program, so it is cleared here. A second handler
// living at the same time would lose it too.
HAnimationHandler::~HAnimationHandler() {
  UnsubscribeMail(HUltraPlayer::kReviewEnded, ANY_SENDER);
  StopPlaying();
  HAviImageFactory::SetClipReader(nullptr);
}

bool HAnimationHandler::OpenAnimation(const char* path, int32_t requester) {
  StopPlaying();
  m_player = new HAnimationPlayer(this, HAnimationPlayer::kId, HAnimationPlayer::kBoxWidth,
                                  HAnimationPlayer::kBoxHeight, requester, MEDIA_MAIL_SHOW_IMAGE);
  // The first frame is shown (or the requester told of a clip it cannot
  // show) before the playback starts.
  if (!m_player->SetSource(new HAVISource(path))) {
    StopPlaying();
    return false;
  }
  m_player->SetPaused(false);
  return true;
}

// Deleting a null player does nothing, so this may be called at any time, also twice in a row.
void HAnimationHandler::StopPlaying() {
  delete m_player;
  m_player = nullptr;
}

void HAnimationHandler::OnMail(HMessage& record) {
  if (record.mailId == MEDIA_MAIL_LOAD) {
    const auto* path = reinterpret_cast<const char*>(record.data);
    // The sender's id becomes the address for the player's pictures, so a request without a sender
    // is answered 0, as one without a path is.
    record.result = path && record.sender && OpenAnimation(path, record.sender->GetObjectId()) ? 1 : 0;
    return;
  }
  if (record.mailId == HUltraPlayer::kReviewEnded) {
    StopPlaying();
    return;
  }
  if (record.mailId != FILE_MAIL_HAND_OVER) {
    HObject::OnMail(record);
    return;
  }
  // The result is cleared first, so a hand-over with a param other than 0 is answered as not done.
  record.result = 0;
  if (record.param == 0) record.result = SaveCineAsAvi(reinterpret_cast<const char*>(record.data)) ? 1 : 0;
}

bool HAnimationHandler::SaveCineAsAvi(const char* path) {
  m_lastError = 0;
  if (!path || !*path) {
    m_lastError = FILE_ERR_BAD_ARGUMENT;
    ShowErrorBoxUi(Translate(kFailedText));
    return false;
  }
  // An answer of 0 means that imaging still runs. The screen would change under the export, so
  // only a recorded cinema clip may pass.
  if (SendMail(IMAGING_SYSTEM_ID, MAIL_IMAGING_STOPPED, 0, 0) == 0 && !CinemaReviewsARecording()) {
    ShowWarningBoxUi(Translate(kNotFrozenText));
    return false;
  }
  HFileUtil util;
  HFileInquireDlgShow inquiry;
  if (!util.PrepareTarget(path, &inquiry, kNeededKiB)) {
    m_lastError = util.GetError();
    // A refused replacement is the user's own answer and needs no error box; the code is still
    // kept for the caller.
    if (m_lastError != FILE_ERR_REPLACE_REFUSED) ShowErrorBoxUi(HFileErrInfo::GetErrorText(m_lastError));
    return false;
  }
  // The file is written beside its place and put there whole, so that a
  // failed export never leaves a partial file under the chosen name.
  const std::string part = std::string(path) + kPartSuffix;
  const HRect screen(0, 0, HImageCapture::kScreenWidth, HImageCapture::kScreenHeight);
  HImageCapture capture(this, &screen);
  HAviExport avi(part.c_str());
  HCineExporter exporter(&capture, &avi);
  HFsObj fs;
  bool ok = exporter.Run(true, 0);
  // The exporter can fail before the writer has met an error, for example when there are no cine
  // frames. The general write error then stands in, so that a failure does not leave 0.
  if (!ok) m_lastError = avi.GetError() != 0 ? avi.GetError() : HAviFile::kWriteFailed;
  if (ok && !fs.ReplaceFile(part.c_str(), path)) {
    // The code is read before DeleteFile uses the same object below.
    m_lastError = fs.GetError();
    ok = false;
  }
  if (!ok) {
    fs.DeleteFile(part.c_str());
    ShowErrorBoxUi(Translate(kFailedText));
  }
  return ok;
}
