#pragma once
// The biopsy guide controller (object 3782): the "Biopsy" function's guide
// display switch (live: the bracket parameter's; frozen: the image's own),
// and the bracket and channel choices passed on to the bracket parameter.
// After a probe, exam or preset switch it has the bracket parameter take the
// probe's brackets again. The biopsy and verify modes with their dialogs,
// the reminder and the help-bar notices are not built here.
// Application thread only.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/image/HBCImgBiopsyParams.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

class HPuncture : public HObject {
 public:
  static constexpr int32_t kObjectId = GUIDE_CONTROLLER_ID;
  static constexpr int32_t kGuideMail = HPuncturePilot::kShownMail;
  explicit HPuncture(HObject* parent) : HObject(parent, kObjectId) {}
  const char* GetClassName() const override { return "HPuncture"; }
  void OnMail(HMessage& record) override;
  // The probe's brackets afresh (the probe, exam or preset switched).
  void Update();
  int32_t Updates() const { return m_updates; }

 private:
  intptr_t SwitchGuide(HMessage& record);
  int32_t m_updates = 0;
};
