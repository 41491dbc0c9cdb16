#include "zivudid/component/imaging/views/HChangeInterestedViews.h"

#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HBPseudoColor.h"
#include "zivudid/component/imaging/views/HCinePlayParaTable.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

namespace {

// Changes of a B image's display tables: its grey map (number, whole set,
// curve, rejection, gamma, a band of levels in colour) and its tint (index,
// switch). A picture on the screen that no longer scans shows them only
// when drawn again.
bool ChangesThePalette(int32_t messageId) {
  switch (messageId) {
    case HPostProcess::kNumberTarget:
    case HPostProcess::kSetTarget:
    case HBPseudoColor::kIndexTarget:
    case HBPseudoColor::kSwitchTarget:
    case IMG_CHANGE_GRAY_CURVE:
    case IMG_CHANGE_GRAY_REJECTION:
    case IMG_CHANGE_GRAY_GAMMA:
    case IMG_MAIL_GRAY_BAND:
      return true;
    default:
      return false;
  }
}

}  // namespace

void HChangeObserverForImage::OnChange(const HChangeSet* changes) {
  HCinePlayParaTable& table = HCinePlayParaTable::Instance();
  if (changes)
    for (const auto& [key, change] : *changes) {
      if (!ChangesThePalette(change.GetMessageId())) continue;
      // Told once by the image and once more by the current image's
      // transmitter: only the image itself counts, and the table asks once.
      auto* image = dynamic_cast<HBCImg*>(FindObjectById(change.GetObjectId()));
      if (image && !image->IsLive()) table.Add2DImage(image->GetImgIndex());
    }
  table.Apply();
}
