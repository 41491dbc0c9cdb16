#include "zivudid/application/periapp/media/HOpticalDiscUI.h"

#include "src/kernel/HLoopMails.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"

HOpticalDiscUI::HOpticalDiscUI(HObject* parent) : HObject(parent, kId) {
  // A program that starts again after a power-off takes disc jobs again.
  HBurnMng::Instance()->ResetPowerState();
  SubscribeMail(POWER_MAIL_OFF, ANY_SENDER);
  SubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER);
}

HOpticalDiscUI::~HOpticalDiscUI() {
  UnsubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER);
  UnsubscribeMail(POWER_MAIL_OFF, ANY_SENDER);
}

void HOpticalDiscUI::PublishBurnNotices() {
  HBurnMng* burner = HBurnMng::Instance();
  if (!burner->HasUiNotices()) return;
  for (const HBurnUiNotice& notice : burner->TakeUiNotices())
    PublishMail(notice.mail, 0, reinterpret_cast<intptr_t>(notice.values));
}

void HOpticalDiscUI::OnMail(HMessage& record) {
  if (record.mailId == LOOP_MAIL_IDLE) {
    // The writer's notices wait in the burn manager, not in the message
    // queue: the loop's next idle turn publishes them, however full the
    // queue was when the job ended.
    PublishBurnNotices();
    return;
  }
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
