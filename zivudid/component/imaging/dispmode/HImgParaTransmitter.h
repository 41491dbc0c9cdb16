#pragma once
// The fixed addresses of the image roles (the current B image, the M image,
// the PW image and so on): parameter objects, views and menus mail the role,
// the transmitter hands the mail to whichever image the display mode made
// its partner, and what the partner reports comes back out under the role's
// id. Without a partner a mail is dropped and its result left as it was.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

class HDispModeRes;

class HBidirImgParaTransmitter : public HObject {
 public:
  // An image reports a changed value ({parameter id, sub-code, value}).
  static constexpr int32_t kReportMail = IMG_MAIL_LINK_VALUE;
  HBidirImgParaTransmitter(HDispModeRes* res, int32_t id);
  const char* GetClassName() const override { return "HBidirImgParaTransmitter"; }
  void OnMail(HMessage& record) override;

 private:
  HDispModeRes* m_res;
};
