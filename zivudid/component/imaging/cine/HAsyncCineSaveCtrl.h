#pragma once
// The controller of background cine saving (object 3896). So far no save
// runs in the background: it takes the notices the imaging root passes on
// (24527, and 24560 when the image stopped arriving) and counts them.
#include <cstdint>

#include "src/kernel/HObject.h"

class HDispModeContext;

class HAsyncCineSaveCtrl : public HObject {
 public:
  static constexpr int32_t kObjectId = 3896;
  HAsyncCineSaveCtrl(HObject* parent, HDispModeContext* context)
      : HObject(parent, kObjectId), m_context(context) {}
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

 private:
  HDispModeContext* m_context;
  int32_t m_notices = 0;
};
