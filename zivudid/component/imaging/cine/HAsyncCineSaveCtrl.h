#pragma once
// The controller of background cine saving (object 3896). So far no save
// runs in the background: it takes the notices the imaging root passes on
// (24527, and 24560 when the image stopped arriving) and counts them. It
// keeps the review side of the shown single-B layout, whose frozen cine a
// save writes; the B cine memory is the display modes'.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/cine/HCineReview.h"

class HDispModeContext;

class HAsyncCineSaveCtrl : public HObject {
 public:
  static constexpr int32_t kObjectId = 3896;
  HAsyncCineSaveCtrl(HObject* parent, HDispModeContext* context, HBCCineMemory& bcMemory)
      : HObject(parent, kObjectId), m_context(context), m_review(new HCineReview(this, bcMemory, 1)) {}
  const char* GetClassName() const override { return "HAsyncCineSaveCtrl"; }
  void OnMail(HMessage& record) override {
    if (record.mailId == 24527 || record.mailId == 24560) {
      ++m_notices;
      return;
    }
    HObject::OnMail(record);
  }
  int32_t Notices() const { return m_notices; }
  HDispModeContext* Context() const { return m_context; }
  HCineReview* Review() const { return m_review; }

 private:
  HDispModeContext* m_context;
  HCineReview* m_review;  // a child: deleted with this object
  int32_t m_notices = 0;
};
