#include "zivudid/application/HDicomCineReplay.h"

#include <cmath>
#include <vector>

#include "zivudid/application/UltraSys/UltraSys.h"
#include "zivudid/application/periapp/player/HMediaPlayers.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomExamObjects.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/component/imaging/cine/HSysFileHandler.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/image/HBCImg.h"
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

bool ReplayCineForDicom(const std::string& path, HDicomCineFrames& cine) {
  cine = HDicomCineFrames{};
  HRect area;
  if (!HSysFileHandler::ReadCoverPictureArea(path.c_str(), area)) return false;
  // A picture of a size that has no save area: nothing to send.
  if (area.right <= area.left || area.bottom <= area.top) return true;
  auto* review = dynamic_cast<HUltraPlayer*>(FindObjectById(HUltraPlayer::kId));
  auto* imaging = dynamic_cast<UltraSys*>(FindObjectById(UltraSys::kObjectId));
  if (!review || !imaging || !imaging->GetBackendControllers()) return false;
  // Live imaging goes on once the file has been shown; a frozen screen
  // keeps the review. Opening a file puts its frames into the frozen cine.
  const bool wasLive = !imaging->IsFrozen();
  if (!review->Open(path.c_str())) {
    if (wasLive && imaging->IsFrozen()) imaging->Unfreeze();
    return false;
  }
  bool ok = false;
  HBCImg* image = imaging->GetBackendControllers()->GetBImage();
  auto* player = image ? dynamic_cast<HCinePlayer*>(image->GetCinePlayer()) : nullptr;
  const float period = player ? player->GetFramePeriod() : 0.0f;
  if (player && period > 0.0f && player->GetFirst() >= 1 && player->GetLast() >= player->GetFirst()) {
    const int32_t saved = player->GetCurrent();
    cine.rate = static_cast<int32_t>(std::lround(1000.0 / period));
    cine.width = area.right - area.left;
    cine.height = area.bottom - area.top;
    ok = cine.rate >= 1 &&
         HDicomExamObjects::CineFitsLimit(player->GetLast() - player->GetFirst() + 1, cine.width, cine.height);
    // Each frame is drawn when the player has moved to it.
    for (int32_t f = player->GetFirst(); ok && f <= player->GetLast(); ++f) {
      player->SetCurrent(f);
      std::vector<uint8_t> rgb;
      ok = CaptureArea(area, rgb);
      if (ok) cine.frames.push_back(std::move(rgb));
    }
    player->SetCurrent(saved);
  }
  review->Close();
  if (wasLive) imaging->Unfreeze();
  if (!ok) cine = HDicomCineFrames{};
  return ok;
}

void InstallDicomCineReplay() { HDicomExamObjects::SetCineReplayer(&ReplayCineForDicom); }
void RemoveDicomCineReplay() { HDicomExamObjects::SetCineReplayer(nullptr); }
