#include "zivudid/application/periapp/media/HOpticalDiscUI.h"

#include "src/kernel/HUiObjectIds.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"

HOpticalDiscUI::HOpticalDiscUI(HObject* parent) : HObject(parent, kId) {
  // A program that starts again after a power-off takes disc jobs again.
  HBurnMng::Instance()->ResetPowerState();
  SubscribeMail(POWER_MAIL_OFF, ANY_SENDER);
}

HOpticalDiscUI::~HOpticalDiscUI() { UnsubscribeMail(POWER_MAIL_OFF, ANY_SENDER); }

void HOpticalDiscUI::OnMail(HMessage& record) {
  if (record.mailId == POWER_MAIL_OFF) {
    // Only the power switch's own question means the machine goes off; a
    // query user of the burn manager may still say "not yet".
    if (record.sender && record.sender->GetObjectId() == POWER_SWITCH_ID && !HBurnMng::Instance()->QueryPowerOff())
      record.result = 1;
    return;
  }
  if (record.mailId != MAIL_DISC_MOUNTED) {
    HObject::OnMail(record);
    return;
  }
  // The burn manager tells of its own jobs' ends; a disc change while one
  // runs is its doing.
  if (HBurnMng::Instance()->IsBusy()) return;
  PublishMail(MAIL_DISC_MOUNTED, record.param, record.data);
}
