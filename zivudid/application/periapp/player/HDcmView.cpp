/*
 * Shows one DICOM file at a time to the object that asks for it with MEDIA_MAIL_LOAD: Open reads
 * the file, Show picks playback or a still, and a failure in either closes the file again.
 * HDcmSource hands the player frames decoded from the HDcmFile that the view owns, so the player
 * has to go before the file. The DICOM manager gets the path by mail on opening and 0 on closing.
 * A hand-over mail with param 0 passes a checked target path on to that manager, which does the
 * saving.
 */
#include "zivudid/application/periapp/player/HDcmView.h"

#include <cstring>
#include <string>
#include <vector>

#include "zivudid/application/periapp/player/HFileManager.h"
#include "zivudid/application/periapp/player/HMediaPlayers.h"
#include "zivudid/component/dicom/dicomapp/src/HDcmFile.h"
#include "zivudid/component/dicom/dicomapp/src/HDcmMng.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/pictures/HImageResize.h"
#include "zivudid/framework/simulator/HDIB.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"

// A closed source counts zero frames, which also makes IsAtEnd true at position 0, since 0 >= 0.
int32_t HDcmSource::GetFrameCount() { return m_open && m_file ? m_file->GetFrameCount() : 0; }
int32_t HDcmSource::GetFrameRate() {
  if (!m_open || !m_file) return 0;
  return m_file->GetFrameRate() > 0 ? m_file->GetFrameRate() : kDefaultRate;
}
int32_t HDcmSource::GetWidth() { return m_open && m_file ? m_file->GetWidth() : 0; }
int32_t HDcmSource::GetHeight() { return m_open && m_file ? m_file->GetHeight() : 0; }
int32_t HDcmSource::GetBitsPerPixel() { return m_open && m_file ? m_file->GetBitCount() : 0; }

// Opening does not rewind: m_position keeps its value through Close and Open until Rewind is
// called.
bool HDcmSource::Open() {
  m_open = m_file && m_file->GetFrameCount() > 0;
  return m_open;
}

bool HDcmSource::ReadFrame(HDIB& dib) {
  if (!m_open || !m_file || IsAtEnd() || !dib.GetBits()) return false;
  dib.SetWidth(m_file->GetWidth());
  dib.SetHeight(m_file->GetHeight());
  dib.SetBitCount(m_file->GetBitCount());
  // The caller's buffer must hold GetFrameSize() bytes, because the size passed is the file's and
  // not one taken from the dib.
  if (!m_file->ReadFrame(m_position, dib.GetBits(), m_file->GetFrameSize())) return false;
  ++m_position;
  return true;
}

HDcmView::HDcmView(HObject* parent) : HObject(parent, kId) {
  SubscribeMail(HUltraPlayer::kReviewEnded, ANY_SENDER);
  SubscribeMail(HUltraPlayer::kReviewStarted, ANY_SENDER);
}

HDcmView::~HDcmView() {
  UnsubscribeMail(HUltraPlayer::kReviewEnded, ANY_SENDER);
  UnsubscribeMail(HUltraPlayer::kReviewStarted, ANY_SENDER);
  // The player's source reads the file: the player goes first.
  m_player.reset();
}

bool HDcmView::Open(const char* path) {
  // The former file goes first, so a null, empty or unreadable path leaves nothing open.
  Close();
  if (!path || !*path) return false;
  auto file = std::make_unique<HDcmFile>();
  // The file becomes m_file only once it is read and has a frame; ShowStill relies on that when it
  // reads frame 0.
  if (!file->Read(path) || file->GetFrameCount() < 1) return false;
  m_file = std::move(file);
  m_path = path;
  // A save of a DICOM file from the review writes this one.
  SendMail(HDcmMng::kObjectId, DCM_MAIL_VIEWED_FILE, 0, reinterpret_cast<intptr_t>(path));
  return true;
}

void HDcmView::Close() {
  // m_still is left alone here: the requester was sent its address, and it lives until the next
  // still or the view's end.
  m_player.reset();
  if (m_file) SendMail(HDcmMng::kObjectId, DCM_MAIL_VIEWED_FILE, 0, 0);
  m_file.reset();
  m_path.clear();
}

bool HDcmView::Show(int32_t requester) {
  if (!m_file) return false;
  return m_file->IsCine() ? PlayCine(requester) : ShowStill(requester);
}

bool HDcmView::PlayCine(int32_t requester) {
  m_player = std::make_unique<HAnimationPlayer>(this, HAnimationPlayer::kId, HAnimationPlayer::kBoxWidth,
                                                HAnimationPlayer::kBoxHeight, requester, MEDIA_MAIL_SHOW_IMAGE);
  // The first frame is shown (or the requester told of a clip it cannot
  // show) before the playback starts.
  if (!m_player->SetSource(new HDcmSource(m_file.get()))) {
    m_player.reset();
    return false;
  }
  m_player->SetPaused(false);
  return true;
}

bool HDcmView::ShowStill(int32_t requester) {
  std::vector<uint8_t> pixels(m_file->GetFrameSize());
  // Height comes before width here, and the frame works on the memory of pixels, which ReadFrame
  // fills afterwards.
  HDIB frame(m_file->GetHeight(), m_file->GetWidth(), m_file->GetBitCount(), pixels.data());
  if (!m_file->ReadFrame(0, pixels.data(), pixels.size())) return false;
  std::unique_ptr<HImage> still;
  if (frame.GetWidth() <= HAnimationPlayer::kBoxWidth && frame.GetHeight() <= HAnimationPlayer::kBoxHeight) {
    still = std::make_unique<HImage>(frame);
  } else {
    // A picture larger than the screen shrinks into it, its aspect kept.
    HSimpleZoomStrategy zoom;
    int32_t zw = 0, zh = 0;
    std::unique_ptr<HDIB> fitted(zoom.Zoom(frame, HAnimationPlayer::kBoxWidth, HAnimationPlayer::kBoxHeight, zw, zh));
    if (!fitted) return false;
    still = std::make_unique<HImage>(*fitted);
    // The pixel block is freed by hand, and only after the image has been built from it.
    delete[] fitted->GetBits();
  }
  // Replaced only when the new image is complete, so a failed decode or zoom keeps the earlier
  // still.
  m_still = std::move(still);
  SendMail(requester, MEDIA_MAIL_SHOW_IMAGE, 0, reinterpret_cast<intptr_t>(m_still.get()));
  return true;
}

bool HDcmView::SaveAsDicom(const char* path) {
  const char* dot = path ? std::strrchr(path, '.') : nullptr;
  // The extension is what follows the last dot of the whole path: "scan.dcm" gives "DCM" and
  // passes, while "E:\v1.2\scan" gives "2\SCAN" and is refused.
  std::string ext = dot ? dot + 1 : "";
  for (char& c : ext) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (!path || !*path || ext != "DCM") {
    ShowErrorBoxUi(Translate("Operation failed. The path of the file or directory is illegal."));
    return false;
  }
  return SendMail(HDcmMng::kObjectId, FILE_MAIL_HAND_OVER, 0, reinterpret_cast<intptr_t>(path)) != 0;
}

void HDcmView::OnMail(HMessage& record) {
  if (record.mailId == MEDIA_MAIL_LOAD) {
    const auto* path = reinterpret_cast<const char*>(record.data);
    // Without a sender there is nobody to show to; the result is then 0, and the next line closes
    // even a file opened earlier.
    record.result = record.sender && Open(path) && Show(record.sender->GetObjectId()) ? 1 : 0;
    if (record.result == 0) Close();
    return;
  }
  if (record.mailId == HUltraPlayer::kReviewEnded) {
    Close();
    return;
  }
  if (record.mailId == HUltraPlayer::kReviewStarted) {
    // The review replaces a file without closing it: once it shows
    // another, this one is no longer what a save would write.
    const auto* review = dynamic_cast<const HUltraPlayer*>(record.sender);
    // A sender that is not an HUltraPlayer gives a null review and closes nothing.
    if (m_file && review && review->GetPath() != m_path) Close();
    return;
  }
  if (record.mailId == FILE_MAIL_HAND_OVER) {
    record.result = record.param == 0 && SaveAsDicom(reinterpret_cast<const char*>(record.data)) ? 1 : 0;
    return;
  }
  HObject::OnMail(record);
}
