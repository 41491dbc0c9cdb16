#pragma once
// The biopsy guide controller (object 3782). So far the guide is never on:
// it answers its state query (mail 25004, op 9) with 0 and counts the
// updates a probe change asks of it.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/image/HBCImgBiopsyParams.h"

class HPuncture : public HObject {
 public:
  static constexpr int32_t kObjectId = GUIDE_CONTROLLER_ID;
  static constexpr int32_t kGuideMail = HPuncturePilot::kShownMail;
  explicit HPuncture(HObject* parent) : HObject(parent, kObjectId) {}
  const char* GetClassName() const override { return "HPuncture"; }
  void OnMail(HMessage& record) override {
    if (record.mailId == kGuideMail && (record.param & 0xFF) == 9) {
      record.result = 0;
      return;
    }
    HObject::OnMail(record);
  }
  void Update() { ++m_updates; }
  int32_t Updates() const { return m_updates; }

 private:
  int32_t m_updates = 0;
};
