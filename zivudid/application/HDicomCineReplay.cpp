#include "zivudid/application/HDicomCineReplay.h"

#include <cmath>
#include <functional>
#include <vector>

#include "zivudid/application/UltraSys/UltraSys.h"
#include "zivudid/application/periapp/player/HCineExport.h"
#include "zivudid/application/periapp/player/HMediaPlayers.h"
#include "zivudid/component/patient/HSendToManagerEx.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomExamObjects.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/component/imaging/cine/HSysFileHandler.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/simulator/HDisplayDevice.h"

namespace {
// The screen area as the save took it: 24-bit in the screen's byte order,
// then top-down RGB, as the still's cover picture goes. It is composed from
// the layers at once: the frame just drawn reaches the presented picture
// only at the next present.
bool CaptureArea(const HRect& area, std::vector<uint8_t>& rgb) {
  HDisplayDevice* screen = GetDisplayDevice(0);
  const int32_t w = area.right - area.left, h = area.bottom - area.top;
  if (!screen || w < 1 || h < 1 || w > HOwnFileCover::kMaxSide || h > HOwnFileCover::kMaxSide) return false;
  std::vector<uint32_t> pixels(size_t(w) * size_t(h));
  if (!screen->ComposeScreen(pixels.data(), w, &area)) return false;
  const HOwnFileCover cover = HOwnFileCover::FromScreen(pixels.data(), w, h);
  return HDicomExamObjects::ToRgb(cover.pixels.data(), cover.pixels.size(), w, h, 3, rgb);
}
}  // namespace

namespace {
// Opens a saved cine for review, hands its player to the body while the
// review shows it, and ends the review: live imaging goes on once the file
// has been shown, a frozen screen keeps it. Opening a file puts its frames
// into the frozen cine.
bool WithReviewedCine(const std::string& path, const std::function<bool(HCinePlayer& player)>& body) {
  auto* review = dynamic_cast<HUltraPlayer*>(FindObjectById(HUltraPlayer::kId));
  auto* imaging = dynamic_cast<UltraSys*>(FindObjectById(UltraSys::kObjectId));
  if (!review || !imaging || !imaging->GetBackendControllers()) return false;
  const bool wasLive = !imaging->IsFrozen();
  if (!review->Open(path.c_str())) {
    if (wasLive && imaging->IsFrozen()) imaging->Unfreeze();
    return false;
  }
  HBCImg* image = imaging->GetBackendControllers()->GetBImage();
  auto* player = image ? dynamic_cast<HCinePlayer*>(image->GetCinePlayer()) : nullptr;
  const bool ok = player && player->GetFramePeriod() > 0.0f && player->GetFirst() >= 1 &&
                  player->GetLast() >= player->GetFirst() && body(*player);
  review->Close();
  if (wasLive) imaging->Unfreeze();
  return ok;
}

// Hands each frame to the file with the painter's drawing on a copy of it:
// the captured frame stays as the screen shows it.
class HPaintedFramesExport : public HStorageExport {
 public:
  HPaintedFramesExport(HStorageExport& to, const HClipFramePainter& paint) : m_to(to), m_paint(paint) {}
  bool Prepare(const int32_t* cineFramesPerSecond) override { return m_to.Prepare(cineFramesPerSecond); }
  bool Open(int32_t width, int32_t height, int32_t frames, int32_t framesPerSecond, int32_t a, int32_t b,
            const HFourCC& code) override {
    return m_to.Open(width, height, frames, framesPerSecond, a, b, code);
  }
  bool WriteFrame(const HImage& image) override {
    if (!m_paint || !image.GetPixels()) return m_to.WriteFrame(image);
    HImage painted(image);
    m_paint(painted.GetPixels(), painted.GetWidth(), painted.GetHeight());
    return m_to.WriteFrame(painted);
  }
  bool Finish() override { return m_to.Finish(); }
  int32_t GetError() const override { return m_to.GetError(); }

 private:
  HStorageExport& m_to;
  const HClipFramePainter& m_paint;
};

// The clip of a saved cine: its save area, frame by frame as the review
// draws it, through the cine export.
bool WriteClipOnScreen(const std::string& source, const std::string& target, const HClipFramePainter& paint) {
  HRect area;
  if (!HSysFileHandler::ReadCoverPictureArea(source.c_str(), area) || area.right <= area.left ||
      area.bottom <= area.top)
    return false;
  return WithReviewedCine(source, [&](HCinePlayer&) {
    HImageCapture capture(nullptr, &area);
    HAviExport avi(target.c_str());
    HPaintedFramesExport painted(avi, paint);
    return HCineExporter(&capture, &painted).Run(true, 0);
  });
}

// The send's worker waits while the application thread writes the clip.
class HClipWriteRequest : public HTaskMessage {
 public:
  HClipWriteRequest(const std::string& source, const std::string& target, const HClipFramePainter& paint)
      : m_source(source), m_target(target), m_paint(paint) {}
  void Execute() override { written = WriteClipOnScreen(m_source, m_target, m_paint); }
  bool written = false;

 private:
  const std::string& m_source;
  const std::string& m_target;
  const HClipFramePainter& m_paint;
};

bool WriteClipForSend(const std::string& source, const std::string& target, const HClipFramePainter& paint) {
  if (IsApplicationThread()) return WriteClipOnScreen(source, target, paint);
  HClipWriteRequest request(source, target, paint);
  return HTaskMsgManager::Submit(&request, true) && request.GetOutcome() == HTaskMessage::OUTCOME_DONE &&
         request.written;
}
}  // namespace

namespace {
// The player's frames as the screen shows them in the area, each drawn
// when the player has moved to it; the player is left where it was.
bool TakeFrames(HCinePlayer& player, const HRect& area, HDicomCineFrames& cine) {
  if (player.GetFramePeriod() <= 0.0f || player.GetFirst() < 1 || player.GetLast() < player.GetFirst()) return false;
  const int32_t saved = player.GetCurrent();
  cine.rate = static_cast<int32_t>(std::lround(1000.0 / player.GetFramePeriod()));
  cine.width = area.right - area.left;
  cine.height = area.bottom - area.top;
  cine.originX = area.left;
  cine.originY = area.top;
  bool fits = cine.rate >= 1 &&
              HDicomExamObjects::CineFitsLimit(player.GetLast() - player.GetFirst() + 1, cine.width, cine.height);
  for (int32_t f = player.GetFirst(); fits && f <= player.GetLast(); ++f) {
    player.SetCurrent(f);
    std::vector<uint8_t> rgb;
    fits = CaptureArea(area, rgb);
    if (fits) cine.frames.push_back(std::move(rgb));
  }
  player.SetCurrent(saved);
  return fits;
}
}  // namespace

bool ReplayCineForDicom(const std::string& path, HDicomCineFrames& cine) {
  cine = HDicomCineFrames{};
  HRect area;
  if (!HSysFileHandler::ReadCoverPictureArea(path.c_str(), area)) return false;
  // A picture of a size that has no save area: nothing to send.
  if (area.right <= area.left || area.bottom <= area.top) return true;
  const bool ok = WithReviewedCine(path, [&](HCinePlayer& player) { return TakeFrames(player, area, cine); });
  if (!ok) cine = HDicomCineFrames{};
  return ok;
}

bool CaptureLiveCineForDicom(const std::string& path, HDicomCineFrames& cine) {
  cine = HDicomCineFrames{};
  HRect area;
  if (!HSysFileHandler::ReadCoverPictureArea(path.c_str(), area) || area.right <= area.left ||
      area.bottom <= area.top)
    return false;
  auto* imaging = dynamic_cast<UltraSys*>(FindObjectById(UltraSys::kObjectId));
  HBCImg* image = imaging && imaging->IsFrozen() && imaging->GetBackendControllers()
                      ? imaging->GetBackendControllers()->GetBImage()
                      : nullptr;
  auto* player = image ? dynamic_cast<HCinePlayer*>(image->GetCinePlayer()) : nullptr;
  if (!player || !TakeFrames(*player, area, cine)) {
    cine = HDicomCineFrames{};
    return false;
  }
  return true;
}

void InstallDicomCineReplay() {
  HDicomExamObjects::SetCineReplayer(&ReplayCineForDicom);
  HDicomExamObjects::SetLiveCineCapture(&CaptureLiveCineForDicom);
}
void RemoveDicomCineReplay() {
  HDicomExamObjects::SetLiveCineCapture(nullptr);
  HDicomExamObjects::SetCineReplayer(nullptr);
}
void InstallSendToClipWriter() { SetSendToClipWriter(&WriteClipForSend); }
void RemoveSendToClipWriter() { SetSendToClipWriter(nullptr); }
