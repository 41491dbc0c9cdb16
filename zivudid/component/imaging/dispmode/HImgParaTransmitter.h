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

// A parameter mail handed to one image as the image takes it: a value
// query (operation 9) as a value read, anything else as a parameter
// operation; the answer is the image's. An image that is not there
// answers 0.
intptr_t SendParaToImage(HObject& from, int32_t image, int32_t mailId, uint16_t param, intptr_t data);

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

// The colour keys' one address (3906): their mails go on to the transmitter
// of the image whose colour they change (the B image's, the M trace's while
// M/B or the anatomical M strip's while it is on), the four common colour
// mode mails turned into that image's own; and that image's colour values
// come back out of it, so that the keys follow whichever image it serves.
class HColorMsgTransmitter : public HObject {
 public:
  static constexpr int32_t kObjectId = 3906;
  static constexpr int32_t kB = 0, kM = 1, kAM = 9;
  explicit HColorMsgTransmitter(HObject* parent);
  const char* GetClassName() const override { return "HColorMsgTransmitter"; }
  // kB, kM or kAM; any other choice keeps the one in force.
  void SelectTarget(int32_t target);
  int32_t GetSource() const { return m_source; }
  void OnMail(HMessage& record) override;

 private:
  // The source's colour values subscribed to, or no longer.
  void Listen(bool on);
  int32_t m_source = 3794;
};
