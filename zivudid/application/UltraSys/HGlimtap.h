#pragma once
// The one-key optimisation key (object 3652): by the scan mode it toggles
// the B tissue equalisation or starts the PW scale and base-line
// optimisation, and then tells the image views that the optimisation's
// state changed. The optimisation measures through the PW TEQ switch and
// sets the scale and base line through their parameters' mails.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/Para/HRestoreDataSet.h"
#include "zivudid/component/imaging/views/HImageViews.h"

class HGlimtap : public HObject {
 public:
  static constexpr int32_t kObjectId = HRestoreDataSet::kOptimiseKeyId;
  // The key, and the restore of the B tissue equalisation's state.
  static constexpr int32_t kKeyMail = 24422, kRestoreMail = HRestoreDataSet::kEnhancementMail;
  static constexpr int32_t kStateChanged = IMG_CHANGE_OPTIMIZE;
  explicit HGlimtap(HObject* parent);
  ~HGlimtap() override;
  const char* GetClassName() const override { return "HGlimtap"; }
  void OnMail(HMessage& record) override;
};
