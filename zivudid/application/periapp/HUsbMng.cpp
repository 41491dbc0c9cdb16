#include "zivudid/application/periapp/HUsbMng.h"

#include "src/kernel/HMail.h"
#include "zivudid/application/periapp/media/HOpticalDiscUI.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/peripheral/OpticalDiscFunc/HDiscPresencePoller.h"
#include "zivudid/peripheral/OpticalDiscFunc/HDiscStatusMng.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

namespace {

// The poller's thread reaches the application thread only through its queue.
void PostDriveChange(uint16_t arrived, intptr_t unitMask) { PostToAppThread(MAIL_DRIVE_CHANGE, arrived, unitMask); }

}  // namespace

HUsbMng::HUsbMng(HObject* parent) : HObject(parent, kId) {
  SubscribeMail(MAIL_DRIVE_CHANGE, ANY_SENDER);
  DiscPresencePoller& poller = DiscPresencePoller::Instance();
  poller.SetPostHook(PostDriveChange);
  poller.Init();
  poller.Start();
}

HUsbMng::~HUsbMng() {
  DiscPresencePoller& poller = DiscPresencePoller::Instance();
  poller.Stop();
  poller.SetPostHook(nullptr);
  UnsubscribeMail(MAIL_DRIVE_CHANGE, ANY_SENDER);
}

void HUsbMng::OnMail(HMessage& record) {
  if (record.mailId == MAIL_DRIVE_CHANGE) {
    OnDriveChange(static_cast<uint32_t>(record.data), record.param == 1);
    return;
  }
  HObject::OnMail(record);
}

void HUsbMng::OnDriveChange(uint32_t mask, bool arrived) {
  char letter = 0;
  for (int bit = 25; bit >= 0 && !letter; --bit)
    if (mask & (1u << bit)) letter = static_cast<char>('A' + bit);
  if (!letter) return;
  // Only the optical drive reports changes so far: its disc came or went.
  if (HDrvSymbol::Instance().GetDriveKind(letter) != DRIVE_RECORDER) return;
  HDiscStatusMng::GetInstance().SetDiscPresent(letter, arrived);
  SendMail(HOpticalDiscUI::kId, MAIL_DISC_MOUNTED, arrived ? 1 : 0, letter);
}
