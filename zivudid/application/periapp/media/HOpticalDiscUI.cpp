#include "zivudid/application/periapp/media/HOpticalDiscUI.h"

#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"

void HOpticalDiscUI::OnMail(HMessage& record) {
  if (record.mailId != MAIL_DISC_MOUNTED) {
    HObject::OnMail(record);
    return;
  }
  // The burn manager tells of its own jobs' ends; a disc change while one
  // runs is its doing.
  if (HBurnMng::Instance()->IsBusy()) return;
  PublishMail(MAIL_DISC_MOUNTED, record.param, record.data);
}
